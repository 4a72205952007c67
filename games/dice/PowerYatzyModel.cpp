/*
 * The rules of PowerYatzy as functions over dice values and one sheet. A row is scored from the
 * normal dice, the power die's face sets the multiplier, the upper products set the bonus, and the
 * power face and roll count decide when rolling ends. TSheet stores each row's score, multiplier
 * and product and recomputes the sum, bonus and total after every write. The automatic player
 * calls ChooseTarget and HoldForTarget while rolling goes on, and ChooseFinalRow once it is over.
 * PlayAutomaticTurn loops Roll and AutoMove until a row is chosen.
 */
#include "games/dice/PowerYatzyModel.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

using DiceModel::TFaceCounts;
using DiceModel::THoldMask;

namespace PowerYatzyModel {

namespace {

// Rows 1..7 form the upper section: they feed UpperSum and must all be written before the bonus is
// decided.
constexpr std::int32_t kUpperRows = 7;
// "Row r free" in the final lists: any score will do.
constexpr std::int32_t kFree = -1;

// Returned by Row for an invalid row, so the reference stays valid.
const TRow kNoRow{};

bool ValidRow(std::int32_t row) { return row >= 1 && row <= RowCount; }
std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

// The first NormalDice values, or all of them when fewer are given.
std::span<const std::int32_t> Normal(std::span<const std::int32_t> dice) {
    return dice.first(std::min<std::size_t>(dice.size(), NormalDice));
}
// PowerDie is 1-based. With too few dice the power is 0, which gives a multiplier of 1.
std::int32_t Power(std::span<const std::int32_t> dice) {
    return dice.size() >= At(PowerDie) ? dice[At(PowerDie - 1)] : 0;
}

// Examples: row 4 with three 4s scores 12. Row 7 with 6,6,2,2,2 takes max(12, 6) = 12. Rows 21, 22
// and 23 score 50, 100 and 150 for five of a kind.
std::int32_t ScoreWith(std::int32_t row, const TFaceCounts& c) {
    switch (row) {
        case 1: case 2: case 3: case 4: case 5: case 6:
            return row * c[row];
        case BestFaceRow: {
            std::int32_t best = 0;
            for (std::int32_t f = 1; f <= DiceModel::Faces; ++f) best = std::max(best, f * c[f]);
            return best;
        }
        case 10: {
            const std::int32_t j = c.HighestAtLeast(2);
            const std::int32_t k = j ? c.HighestAtLeast(2, j) : 0;
            return j && k ? 2 * j + 2 * k : 0;
        }
        case 11: case 12:
            return 3 * c.HighestAtLeast(3);
        case 13: case 14:
            return 4 * c.HighestAtLeast(4);
        case 15: {
            const std::int32_t j = c.HighestAtLeast(3);
            return j && c.HighestAtLeast(2, j) ? 25 : 0;
        }
        case 16: case 17:
            return c.AllPresent(1, 5) ? 30 : 0;
        case 18: case 19:
            return c.AllPresent(2, 6) ? 40 : 0;
        case 20:
            return c.Sum();
        case 21: case 22: case 23:
            return c.AnyAtLeast(NormalDice) ? 50 * (row - 20) : 0;
        default:
            return 0;
    }
}

// The rules' "row r > t": the row is free and scores more than T.
class TRules : public DiceModel::TRowRules<TSheet, RowCount> {
public:
    TRules(const TSheet& sheet, std::span<const std::int32_t> dice)
        : TRowRules(sheet, TFaceCounts(Normal(dice)), &ScoreWith) {}
    // Row 7 aimed at one face: that face's own points decide.
    bool BestFace(std::int32_t face, std::int32_t t) const { return Free(BestFaceRow) && face * c_[face] > t; }
};

}  // namespace

bool IsComputedRow(std::int32_t row) { return row == UpperSumRow || row == BonusRow || row == TotalRow; }

// Power faces 2, 3 and 5 give multipliers 2, 3 and 3. Every other value, including 0, gives 1.
std::int32_t Multiplier(std::int32_t powerFace) {
    switch (powerFace) {
        case 2: return 2;
        case 3: case 5: return 3;
        default: return 1;
    }
}

std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> dice) {
    if (!ValidRow(row) || IsComputedRow(row)) return 0;
    return ScoreWith(row, TFaceCounts(Normal(dice)));
}

// An upper sum of 180 gives 50, 249 gives 100 and 250 or more gives 150.
std::int32_t BonusFor(std::int32_t upperSum) {
    if (upperSum >= 250) return 150;
    if (upperSum >= 200) return 100;
    if (upperSum >= 150) return 50;
    return 0;
}

// Rolling stops on StopFace at once and at MostRolls in every case. At RollsPerTurn or more it
// goes on only with the power die on ExtraRollFace.
bool RollingOver(std::int32_t rolls, std::int32_t power) {
    return power == StopFace || rolls >= MostRolls || (rolls >= RollsPerTurn && power != ExtraRollFace);
}

bool ExtraRoll(std::int32_t rolls, std::int32_t power) { return rolls == RollsPerTurn && power == ExtraRollFace; }

// ---- TSheet ----------------------------------------------------------------------------

void TSheet::Reset() {
    // The fill also clears Decided. The computed rows are marked filled so they are never free.
    rows_.fill({});
    for (const std::int32_t row : {UpperSumRow, BonusRow, TotalRow}) rows_[At(row)].Filled = true;
    Update();
}

bool TSheet::RowFree(std::int32_t row) const { return ValidRow(row) && !rows_[At(row)].Filled; }

const TRow& TSheet::Row(std::int32_t row) const { return ValidRow(row) ? rows_[At(row)] : kNoRow; }

// Overwrites without checking Filled, so callers must check RowFree first.
void TSheet::SetRow(std::int32_t row, std::int32_t score, std::int32_t multiplier) {
    if (!ValidRow(row)) return;
    TRow& r = rows_[At(row)];
    r.Score = score;
    r.Multiplier = multiplier;
    r.Product = score * multiplier;
    r.Filled = true;
    Update();
}

// Decided is set before SetRow, so the Update that SetRow runs no longer replaces the bonus.
void TSheet::DecideBonus(std::int32_t bonus) {
    rows_[BonusRow].Decided = true;
    SetRow(BonusRow, bonus, 1);
}

bool TSheet::UpperFull() const {
    for (std::int32_t row = 1; row <= kUpperRows; ++row)
        if (RowFree(row)) return false;
    return true;
}

// Products are summed, so multipliers raise the bonus.
std::int32_t TSheet::UpperSum() const {
    std::int32_t sum = 0;
    for (std::int32_t row = 1; row <= kUpperRows; ++row) sum += rows_[At(row)].Product;
    return sum;
}

bool TSheet::Full() const {
    for (std::int32_t row = 1; row <= RowCount; ++row)
        if (RowFree(row)) return false;
    return true;
}

// While the bonus is undecided, it previews BonusFor once rows 1..7 are written, and 0 before
// that. The total adds the upper sum, the bonus and the products of rows 10 up to the total row.
void TSheet::Update() {
    TRow& sum = rows_[UpperSumRow];
    sum.Score = sum.Product = UpperSum();
    TRow& bonus = rows_[BonusRow];
    if (!bonus.Decided) bonus.Score = bonus.Product = UpperFull() ? BonusFor(sum.Product) : 0;
    std::int32_t total = sum.Product + bonus.Product;
    for (std::int32_t row = 10; row < TotalRow; ++row) total += rows_[At(row)].Product;
    rows_[TotalRow].Score = rows_[TotalRow].Product = total;
}

std::string TSheet::ScoreText(std::int32_t row) const {
    if (!ValidRow(row) || IsComputedRow(row)) return {};
    const TRow& r = rows_[At(row)];
    if (!r.Filled) return {};
    return r.Score == 0 ? "X" : std::to_string(r.Score);
}

std::string TSheet::MultiplierText(std::int32_t row) const {
    if (!ValidRow(row) || IsComputedRow(row)) return {};
    const TRow& r = rows_[At(row)];
    return r.Filled && r.Score != 0 ? std::to_string(r.Multiplier) : "";
}

// The bonus product shows only once the upper section is full. The sum and total rows always show.
std::string TSheet::ProductText(std::int32_t row) const {
    if (!ValidRow(row)) return {};
    const TRow& r = rows_[At(row)];
    if (row == BonusRow) return UpperFull() ? std::to_string(r.Product) : "";
    if (row == UpperSumRow || row == TotalRow) return std::to_string(r.Product);
    return r.Filled ? std::to_string(r.Product) : "";
}

// ---- Scoring ----------------------------------------------------------------------------

TScoreResult ScoreRow(TSheet& sheet, std::int32_t row, std::span<const std::int32_t> dice, bool automatic) {
    // An invalid or written row returns an empty result. Writing the last free upper row decides
    // the bonus at once, so the bonus message goes ahead of the row's own message.
    TScoreResult result;
    if (!sheet.RowFree(row)) return result;
    result.Multiplier = Multiplier(Power(dice));
    result.Score = ScoreOf(row, dice);
    // Only a person's positive score on rows 21..23 plays the sound.
    result.YatzySound = !automatic && row >= 21 && row <= 23 && result.Score > 0;
    sheet.SetRow(row, result.Score, result.Multiplier);
    if (row < UpperSumRow && !sheet.BonusDecided() && sheet.UpperFull()) {
        const std::int32_t bonus = BonusFor(sheet.UpperSum());
        sheet.DecideBonus(bonus);
        result.Messages.push_back({BonusRow, 1, bonus});
    }
    result.Messages.push_back({row, result.Multiplier, result.Score});
    return result;
}

// ---- The automatic player -----------------------------------------------------------------

TTarget ChooseTarget(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls) {
    const TRules r(sheet, dice);
    const TFaceCounts& c = r.C();
    const std::int32_t power = Power(dice);
    const auto row = [](std::int32_t n) { return TTarget{n, 0}; };
    // Picks a free row among 23, 22 and 21 only when the condition holds, else 0.
    const auto fives = [&](bool when) { return when ? r.FirstFree({23, 22, 21}) : 0; };

    if (const std::int32_t n = r.First({{23, 0}, {22, 0}, {21, 0}, {18, 0}, {19, 0}, {16, 0}, {17, 0}})) return row(n);
    if (const std::int32_t n = r.First({{1, 2}, {2, 5}, {3, 8}, {4, 11}, {5, 14}, {6, 17}})) return row(n);
    if (r.BestFace(6, 17)) return {BestFaceRow, 6};
    if (r.BestFace(5, 14)) return {BestFaceRow, 5};
    if (const std::int32_t n = fives(c.AnyAtLeast(4))) return row(n);
    if (const std::int32_t n = fives(rolls <= 1 && c.AnyAtLeast(3))) return row(n);
    if (const std::int32_t n = r.First({{15, 0}, {13, 0}, {14, 0}, {11, 0}, {12, 0}, {20, 23}, {10, 0}})) return row(n);
    if (const std::int32_t n = fives((power == 3 || power == 5) && rolls <= 2 && c.AnyAtLeast(3))) return row(n);
    if (const std::int32_t n = r.First({{1, 1}, {2, 3}, {3, 5}, {4, 7}, {5, 9}, {6, 11}})) return row(n);
    if (r.BestFace(6, 11)) return {BestFaceRow, 6};
    if (r.BestFace(5, 9)) return {BestFaceRow, 5};
    if (r.Above(20, 18)) return row(20);
    if (c.AnyAtLeast(3))
        if (const std::int32_t n = r.FirstFree({13, 14})) return row(n);
    if (c.AnyAtLeast(3) && c.HighestAtLeast(1, c.HighestAtLeast(3)) && r.Free(15)) return row(15);
    if (c.FacesExactly(2) >= 2 && r.Free(15)) return row(15);
    if (c.Missing(2, 6) == 1)
        if (const std::int32_t n = r.FirstFree({18, 19})) return row(n);
    if (c.Missing(1, 5) == 1)
        if (const std::int32_t n = r.FirstFree({16, 17})) return row(n);
    if (c.AnyAtLeast(2))
        if (const std::int32_t n = r.FirstFree({11, 12, 10})) return row(n);
    if ((c[6] == 2) + (c[5] == 2) + (c[4] == 2) >= 2 && r.Free(20)) return row(20);
    if (const std::int32_t n = r.First({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}})) return row(n);
    if (r.BestFace(6, 0)) return {BestFaceRow, 6};
    if (const std::int32_t n = r.FirstFree({10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 16, 17, 18})) return row(n);
    // The last resort, returned without checking that row 19 is free.
    return row(19);
}

// The normal dice are held by the target's pattern. The power die is held on 3 or 5, the faces
// that give multiplier 3.
std::array<bool, DiceCount> HoldForTarget(const TTarget& target, std::span<const std::int32_t> dice) {
    const std::span<const std::int32_t> normal = Normal(dice);
    const TFaceCounts c(normal);
    THoldMask mask(normal);
    switch (target.Row) {
        case 1: case 2: case 3: case 4: case 5: case 6:
            mask.MarkAll(target.Row);
            break;
        case BestFaceRow:
            mask.MarkAll(target.Face);
            break;
        case 10: {
            const std::int32_t j = c.HighestAtLeast(2);
            mask.Mark(2, j);
            if (j) mask.Mark(2, c.HighestAtLeast(2, j));
            break;
        }
        case 11: case 12: case 13: case 14: case 21: case 22: case 23:
            mask.MarkAll(c.MostOften());
            break;
        case 15:
            mask.MarkFullHouse(c);
            break;
        case 16: case 17:
            for (std::int32_t f = 1; f <= 5; ++f) mask.Mark(1, f);
            break;
        case 18: case 19:
            for (std::int32_t f = 2; f <= 6; ++f) mask.Mark(1, f);
            break;
        case 20:
            mask.MarkRange(4, 6);
            break;
        default:
            break;
    }
    std::array<bool, DiceCount> hold{};
    for (std::size_t i = 0; i < At(NormalDice); ++i) hold[i] = mask[i];
    const std::int32_t power = Power(dice);
    hold[At(PowerDie - 1)] = power == 3 || power == 5;
    return hold;
}

// The first list is used when the power gives multiplier 3, and it ranks the upper rows and row 7
// higher. Each list ends with {r, -1} for every row 1..23.
std::int32_t ChooseFinalRow(const TSheet& sheet, std::span<const std::int32_t> dice) {
    const TRules r(sheet, dice);
    const std::int32_t power = Power(dice);
    const std::int32_t f = kFree;
    const std::int32_t n = (power == 3 || power == 5)
        ? r.First({{23, 0}, {22, 0}, {21, 0}, {18, 0}, {19, 0}, {16, 0}, {17, 0}, {1, 2}, {2, 5}, {3, 8}, {4, 11},
                   {5, 14}, {6, 17}, {7, 17}, {7, 14}, {15, 0}, {13, 0}, {14, 0}, {11, 0}, {12, 0}, {20, 25},
                   {10, 0}, {20, 15}, {1, 1}, {2, 3}, {3, 5}, {20, 0}, {16, f}, {18, f}, {1, 0}, {4, 7}, {2, 0},
                   {17, f}, {19, f}, {21, f}, {5, 9}, {6, 11}, {7, 11}, {7, 9}, {3, 0}, {22, f}, {13, f}, {4, 0},
                   {5, 0}, {6, 0}, {7, 0}, {15, f}, {14, f}, {11, f}, {12, f}, {10, f}, {20, f}, {23, f}, {1, f},
                   {2, f}, {3, f}, {4, f}, {5, f}, {6, f}, {7, f}})
        : r.First({{23, 0}, {22, 0}, {21, 0}, {18, 0}, {19, 0}, {16, 0}, {17, 0}, {15, 0}, {13, 0}, {14, 0},
                   {11, 0}, {12, 0}, {20, 25}, {10, 0}, {20, 0}, {16, f}, {18, f}, {21, f}, {17, f}, {19, f},
                   {13, f}, {22, f}, {1, 2}, {1, 1}, {1, 0}, {2, 5}, {2, 3}, {2, 0}, {15, f}, {14, f}, {3, 8},
                   {3, 5}, {3, 0}, {4, 11}, {5, 14}, {6, 17}, {7, 17}, {7, 14}, {4, 7}, {5, 9}, {6, 11}, {7, 11},
                   {7, 9}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {11, f}, {12, f}, {10, f}, {20, f}, {23, f}, {1, f},
                   {2, f}, {3, f}, {4, f}, {5, f}, {6, f}, {7, f}});
    if (n) return n;
    // Both lists end with every row a player writes, so this is only a guard.
    for (std::int32_t row = 1; row <= RowCount; ++row)
        if (sheet.RowFree(row)) return row;
    return 0;
}

// Holding every die leaves nothing to roll, so the move scores at once.
TAutoMove AutoMove(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls) {
    TAutoMove move;
    bool over = RollingOver(rolls, Power(dice));
    if (!over) {
        move.Hold = HoldForTarget(ChooseTarget(sheet, dice, rolls), dice);
        bool all = true;
        for (const bool h : move.Hold) all = all && h;
        over = all;
    }
    if (over) {
        move.Score = true;
        move.Row = ChooseFinalRow(sheet, dice);
    }
    return move;
}

// Only unheld dice change. The power die draws from PowerFaces.
void Roll(TDiceValues& dice, const std::array<bool, DiceCount>& held, TGameRandom& random) {
    for (std::size_t i = 0; i < dice.size(); ++i)
        if (!held[i]) dice[i] = random.Face(i + 1 == At(PowerDie) ? PowerFaces : DiceModel::Faces);
}

// The loop ends only when AutoMove scores, which RollingOver forces by MostRolls rolls. A row of 0
// leaves Result empty.
TTurn PlayAutomaticTurn(TSheet& sheet, TDiceValues& dice, TGameRandom& random) {
    TTurn turn;
    std::array<bool, DiceCount> held{};
    for (;;) {
        Roll(dice, held, random);
        ++turn.Rolls;
        const TAutoMove move = AutoMove(sheet, dice, turn.Rolls);
        held = move.Hold;
        if (!move.Score) continue;
        turn.Row = move.Row;
        if (move.Row) turn.Result = ScoreRow(sheet, move.Row, dice, true);
        return turn;
    }
}

}  // namespace PowerYatzyModel
