/*
 * Computes Yatzy's row scores from face counts through ScoreWith, which ScoreOf, ScoreAll and the
 * automatic player's rules all share. TSheet stores the written rows and keeps the upper sum,
 * bonus and total consistent in Update, which runs after each bonus decision. ScoreRow writes a
 * row and settles the bonus once the upper rows allow it. Before the last roll, the automatic
 * player picks a target row (ChooseTarget) and the dice to keep (HoldForTarget). ChooseFinalRow
 * picks the row to write, AutoMove joins these steps per roll, and PlayAutomaticTurn repeats
 * AutoMove until a row is written.
 */
#include "games/dice/YatzyModel.h"

#include <initializer_list>
#include <utility>

using DiceModel::TFaceCounts;
using DiceModel::THoldMask;
using DiceModel::TSheetCell;

namespace YatzyModel {

namespace {

// Rows 1..6 form the upper part, and every upper-part loop and range runs over them.
constexpr std::int32_t kUpperRows = 6;
// The par of an upper row is four of its face; six rows at par make the bonus's 84.
constexpr std::int32_t kParDice = 4;

std::int32_t ScoreWith(std::int32_t row, const TFaceCounts& c) {
    switch (row) {
    // An upper row counts its own face. For example, three 4s on row 4 give 12.
    case 1: case 2: case 3: case 4: case 5: case 6:
        return row * c[row];
    // The highest face shown at least twice, doubled. Dice 2,2,5,5,5,1 give 10.
    case 9: {
        const std::int32_t f = c.HighestAtLeast(2);
        return 2 * f;
    }
    case 10: {
        const std::int32_t f1 = c.HighestAtLeast(2);
        const std::int32_t f2 = c.HighestAtLeast(2, f1);
        // Two different faces each shown twice are needed. Dice 6,6,3,3,3,1 give 12 + 6 = 18, and
        // one pair alone gives 0.
        return f1 && f2 ? 2 * f1 + 2 * f2 : 0;
    }
    case 11: {
        const std::int32_t f1 = c.HighestAtLeast(2);
        const std::int32_t f2 = c.HighestAtLeast(2, f1);
        // The third face is looked for only after a second was found, so all three faces must
        // differ.
        const std::int32_t f3 = f2 ? c.HighestAtLeast(2, f1, f2) : 0;
        return f1 && f2 && f3 ? 2 * (f1 + f2 + f3) : 0;
    }
    case 12:
        // A face count of 0 means none was found, so the row scores 0.
        return 3 * c.HighestAtLeast(3);
    case 13:
        return 4 * c.HighestAtLeast(4);
    case 14: {
        const std::int32_t f1 = c.HighestAtLeast(3);
        const std::int32_t f2 = c.HighestAtLeast(3, f1);
        // With six dice this needs two different faces three times each. Dice 2,2,2,5,5,5 give 6 +
        // 15 = 21.
        return f1 && f2 ? 3 * f1 + 3 * f2 : 0;
    }
    case 15:
        // The three sequences need faces 1..5, 2..6 and all six, and score 15, 20 and 30.
        return c.AllPresent(1, 5) ? 15 : 0;
    case 16:
        return c.AllPresent(2, 6) ? 20 : 0;
    case 17:
        return c.AllPresent(1, 6) ? 30 : 0;
    case 18: {
        // Two triples count: the lower one gives the pair.
        const std::int32_t j = c.HighestAtLeast(3);
        const std::int32_t k = j ? c.HighestAtLeast(2, j) : 0;
        // For example, dice 4,4,4,6,6,6 give j = 6 and k = 4, so 18 + 8 = 26.
        return j && k ? 3 * j + 2 * k : 0;
    }
    case 19:
        // Every die counts, whatever its face.
        return c.Sum();
    case 20: {
        const std::int32_t f = c.HighestAtLeast(DiceCount);
        // All six dice on one face. Six 3s give 18 + 50 = 68.
        return f ? DiceCount * f + 50 : 0;
    }
    default:
        // Computed rows and rows outside 1..20 score 0 here.
        return 0;
    }
}

// The rules' "row r > t": the row is free and scores more than T (and less than 1000).
class TRules : public DiceModel::TRowRules<TSheet, RowCount> {
public:
    // The counts are made once per rules object, and the 1000 is the upper bound on a score the
    // rules accept.
    TRules(const TSheet& sheet, std::span<const std::int32_t> dice)
        : TRowRules(sheet, TFaceCounts(dice), &ScoreWith, 1000) {}
    // 4·c(4) + 5·c(5) + 6·c(6).
    std::int32_t HighSum() const { return 4 * c_[4] + 5 * c_[5] + 6 * c_[6]; }
};

}  // namespace

bool IsComputedRow(std::int32_t row) { return row == UpperSumRow || row == BonusRow || row == TotalRow; }

std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> dice) {
    // Out-of-range and computed rows give 0 before any dice are counted.
    if (row < 1 || row > RowCount || IsComputedRow(row)) return 0;
    return ScoreWith(row, TFaceCounts(dice));
}

std::array<std::int32_t, RowCount + 1> ScoreAll(std::span<const std::int32_t> dice) {
    const TFaceCounts c(dice);
    std::array<std::int32_t, RowCount + 1> out{};
    // Index 0 and the computed rows stay 0 from the value-initialised array.
    for (std::int32_t row = 1; row <= RowCount; ++row)
        if (!IsComputedRow(row)) out[static_cast<std::size_t>(row)] = ScoreWith(row, c);
    return out;
}

// ---- TSheet ----------------------------------------------------------------------------

void TSheet::DecideBonus(std::int32_t value) {
    // Update follows so that the bonus, the upper sum and the total all show the decided value.
    rows_.Decide(BonusRow, value);
    Update();
}

std::int32_t TSheet::UpperFilled() const { return rows_.Filled(1, kUpperRows); }

std::int32_t TSheet::UpperSum() const { return rows_.Sum(1, kUpperRows); }

void TSheet::Update() {
    const std::int32_t upper = UpperSum();
    rows_[UpperSumRow].Value = upper;
    // The bonus shows 50 as soon as the upper sum reaches 84, even with upper rows still open.
    // Below 84 it stays 0 until all six upper rows are filled.
    const bool bonusKnown = UpperFilled() == kUpperRows || upper >= BonusThreshold;
    rows_[BonusRow].Value = bonusKnown && upper >= BonusThreshold ? BonusValue : 0;
    std::int32_t total = rows_[UpperSumRow].Value + rows_[BonusRow].Value;
    // The total adds the rows between the bonus and the total. For example, an upper sum of 90
    // with 150 in rows 9..20 gives 90 + 50 + 150 = 290.
    for (std::int32_t row = BonusRow + 1; row < TotalRow; ++row) total += rows_[row].Value;
    rows_[TotalRow].Value = total;
}

std::string TSheet::CellText(std::int32_t row) const {
    if (row < 1 || row > RowCount) return {};
    const TSheetCell& cell = rows_[row];
    if (row == UpperSumRow) {
        if (UpperFilled() == kUpperRows) return std::to_string(cell.Value);
        // Until all six upper rows are filled, the cell shows each filled row's distance from four
        // of its face. For example, 9 on row 3 and 25 on row 5 give -3 + 5 = 2.
        std::int32_t difference = 0;
        for (std::int32_t r = 1; r <= kUpperRows; ++r) {
            const TSheetCell& upper = rows_[r];
            if (upper.Filled) difference += upper.Value - kParDice * r;
        }
        return DiceModel::ParText(difference);
    }
    if (row == BonusRow) {
        const std::int32_t upper = UpperSum();
        // The cell stays empty while the bonus is still open, and shows X once all six rows are
        // filled below 84.
        if (UpperFilled() != kUpperRows && upper < BonusThreshold) return {};
        return upper >= BonusThreshold ? std::to_string(BonusValue) : "X";
    }
    if (row == TotalRow) return std::to_string(cell.Value);
    return DiceModel::CellText(cell);
}

// ---- Scoring ----------------------------------------------------------------------------

TScoreResult ScoreRow(TSheet& sheet, std::int32_t row, std::span<const std::int32_t> dice, bool automatic) {
    TScoreResult result;
    // A written row returns an empty result with no messages and leaves the sheet untouched.
    if (!sheet.RowFree(row)) return result;
    result.Score = ScoreOf(row, dice);
    // Only a person's nonzero score on row 20 gets the sound.
    result.YatzySound = !automatic && row == YatzyRow && result.Score > 0;
    sheet.SetRowValue(row, result.Score);
    // Only an upper-row score can settle the bonus, and only while it is still undecided. The
    // bonus is decided either when the sum first reaches 84 or, failing that, when the sixth upper
    // row is filled.
    if (row < UpperSumRow && !sheet.BonusDecided()) {
        if (sheet.UpperSum() >= BonusThreshold) {
            sheet.DecideBonus(BonusValue);
            result.Messages.push_back({BonusRow, BonusValue});
        } else if (sheet.UpperFilled() == kUpperRows) {
            sheet.DecideBonus(0);
            result.Messages.push_back({BonusRow, 0});
        }
    }
    result.Messages.push_back({row, result.Score});
    return result;
}

// ---- The automatic player -----------------------------------------------------------------

std::int32_t ChooseTarget(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls) {
    const TRules r(sheet, dice);
    const TFaceCounts& c = r.C();
    std::int32_t row = 0;
    // These rows take a score at once; First returns the first listed row that is free and scores
    // more than its bound.
    if ((row = r.First({{20, 0}, {17, 0}, {16, 0}, {15, 0}, {14, 0}, {11, 0}}))) return row;
    // Each bound is one below par, 4·r − 1, so row 4 needs more than 15, meaning four 4s or more.
    if ((row = r.First({{1, 3}, {2, 7}, {3, 11}, {4, 15}, {5, 19}, {6, 23}}))) return row;
    if (r.Free(20) && c.AnyAtLeast(5)) return 20;
    // Four of a kind is chased for row 20 only right after the first roll, while five of a kind is
    // chased at any roll.
    if (r.Free(20) && rolls <= 1 && c.AnyAtLeast(4)) return 20;
    if (r.Above(18, 21)) return 18;
    // From row 1 on, each upper bound is 3·r − 1, meaning three dice of the row's face.
    if ((row = r.First({{13, 0}, {1, 2}, {2, 5}, {3, 8}, {4, 11}, {5, 14}, {6, 17}, {18, 0}}))) return row;
    if (r.Above(12, 0)) return 12;
    if (r.Free(17) && (r.Above(16, 0) || r.Above(15, 0))) return 17;
    if (r.Free(16) && c.Missing(2, 6) == 1) return 16;
    if (r.Free(15) && c.Missing(1, 5) == 1) return 15;
    if (r.Above(10, 21)) return 10;
    if (r.Free(19) && r.HighSum() >= 20) return 19;
    if (r.Above(10, 17)) return 10;
    // Right after the first roll, two dice of a face (2·r − 1) already make a target.
    if (rolls == 1 && (row = r.First({{1, 1}, {2, 3}, {3, 5}, {4, 7}, {5, 9}, {6, 11}}))) return row;
    if (r.Above(10, 0)) return 10;
    if (r.Free(13) && c.AnyAtLeast(3)) return 13;
    // Needs a triple plus some other face to build the pair on.
    if (r.Free(18) && c.AnyAtLeast(3) && c.HighestAtLeast(1, c.HighestAtLeast(3))) return 18;
    if (r.Free(18) && c.FacesExactly(2) >= 2) return 18;
    if (r.Free(12) && c.AnyAtLeast(2)) return 12;
    if (r.Free(10) && c.AnyAtLeast(2)) return 10;
    if (r.Free(14) && r.Above(18, 0)) return 14;
    if (r.Free(11) && r.Above(10, 0)) return 11;
    if (r.Above(9, 9)) return 9;
    if (r.Free(19) && r.HighSum() >= 15) return 19;
    if ((row = r.First({{1, 1}, {2, 3}, {3, 5}, {4, 7}, {5, 9}, {6, 11}, {9, 0}}))) return row;
    if (r.Free(19) && r.HighSum() >= 10) return 19;
    if ((row = r.First({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}))) return row;
    // When no rule fires, the first free lower row is the target, and 20 when none is free.
    for (row = 9; row <= 20; ++row)
        if (r.Free(row)) return row;
    return 20;
}

THoldMask HoldForTarget(std::int32_t target, std::span<const std::int32_t> dice) {
    const TFaceCounts c(dice);
    // The mask starts from the dice, and the cases below mark the dice the target keeps.
    THoldMask mask(dice);
    switch (target) {
    case 1: case 2: case 3: case 4: case 5: case 6:
        mask.MarkAll(target);
        break;
    case 9:
        mask.Mark(2, c.HighestAtLeast(2));
        break;
    case 10: {
        const std::int32_t f1 = c.HighestAtLeast(2);
        mask.Mark(2, f1);
        if (f1) mask.Mark(2, c.HighestAtLeast(2, f1));
        break;
    }
    case 11: {
        const std::int32_t f1 = c.HighestAtLeast(2);
        const std::int32_t f2 = f1 ? c.HighestAtLeast(2, f1) : 0;
        const std::int32_t f3 = f2 ? c.HighestAtLeast(2, f1, f2) : 0;
        for (const std::int32_t f : {f1, f2, f3}) mask.Mark(2, f);
        // Once two pairs are kept, one single die is also kept, for the third pair.
        if (f2) mask.Mark(1, c.HighestExactly(1));
        break;
    }
    case 12: case 13: case 20:
        // Rows of a kind keep the face shown most often.
        mask.MarkAll(c.MostOften());
        break;
    case 14: {
        const std::int32_t t1 = c.HighestAtLeast(3);
        const std::int32_t t2 = t1 ? c.HighestAtLeast(3, t1) : 0;
        mask.Mark(3, t1);
        mask.Mark(3, t2);
        const std::int32_t p1 = c.HighestAtLeast(2);
        const std::int32_t p2 = p1 ? c.HighestAtLeast(2, p1) : 0;
        mask.Mark(2, p1);
        mask.Mark(2, p2);
        break;
    }
    case 15:
        // Each sequence keeps one die of every face it needs.
        for (std::int32_t f = 1; f <= 5; ++f) mask.Mark(1, f);
        break;
    case 16:
        for (std::int32_t f = 2; f <= 6; ++f) mask.Mark(1, f);
        break;
    case 17:
        for (std::int32_t f = 1; f <= 6; ++f) mask.Mark(1, f);
        break;
    case 18: {
        const std::int32_t j = c.MostOften();
        mask.Mark(3, j);
        // A full house keeps three of the most frequent face and two of the next.
        if (j) mask.Mark(2, c.MostOften(j));
        break;
    }
    case 19:
        // Chance keeps the high faces 4 to 6.
        mask.MarkRange(4, 6);
        break;
    default:
        // Other targets keep nothing, so every die is rolled again.
        break;
    }
    return mask;
}

std::int32_t ChooseFinalRow(const TSheet& sheet, std::span<const std::int32_t> dice) {
    const TRules r(sheet, dice);
    std::int32_t row = 0;
    if ((row = r.First({{20, 0}, {17, 0}, {16, 0}, {15, 0}, {14, 0}, {11, 0}}))) return row;
    if ((row = r.First({{1, 3}, {2, 7}, {3, 11}, {4, 15}, {5, 19}, {6, 23}}))) return row;
    // The bounds trade a row's score against what it usually gives. For example, row 18 is taken
    // above 22 here, while lower down it is taken at any score.
    if ((row = r.First({{18, 22}, {13, 15}, {19, 29}, {12, 12}, {10, 9}, {19, 27},
                        {9, 11}, {18, 12}, {13, 11}, {12, 8}, {10, 7}, {9, 8}})))
        return row;
    if ((row = r.First({{1, 2}, {2, 5}, {18, 0}, {13, 0}, {12, 0}, {10, 0}, {9, 0}, {19, 23}}))) return row;
    if ((row = r.First({{3, 8}, {4, 11}, {5, 14}, {6, 17}, {1, 1}, {1, 0}, {2, 3}, {2, 0}}))) return row;
    if ((row = r.First({{3, 5}, {3, 0}, {4, 7}, {5, 9}, {4, 0}, {6, 11}, {5, 0}, {6, 0}}))) return row;
    // With nothing worth writing, a 0 or low score goes into the first free row in this order.
    for (const std::int32_t free : {19, 17, 20, 14, 15, 16, 11, 13, 18, 12, 10, 9, 1, 2, 3, 4, 5, 6})
        if (r.Free(free)) return free;
    return 0;
}

TAutoMove AutoMove(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls) {
    TAutoMove move;
    // After the third roll nothing can change, so the move is always a write.
    if (rolls >= RollsPerTurn) {
        move.Score = true;
        move.Row = ChooseFinalRow(sheet, dice);
        return move;
    }
    const THoldMask mask = HoldForTarget(ChooseTarget(sheet, dice, rolls), dice);
    move.SetHolds = true;
    for (std::size_t i = 0; i < move.Hold.size(); ++i) move.Hold[i] = mask[i];
    // With every die held another roll would change nothing, so the row is written now.
    if (mask.Count() == DiceCount) {
        move.Score = true;
        move.Row = ChooseFinalRow(sheet, dice);
    }
    return move;
}

TTurn PlayAutomaticTurn(TSheet& sheet, TDiceValues& dice, TGameRandom& random) {
    TTurn turn;
    // No die starts held, so the first roll throws all six.
    std::array<bool, DiceCount> held{};
    for (;;) {
        DiceModel::RollFree(dice, held, random);
        ++turn.Rolls;
        const TAutoMove move = AutoMove(sheet, dice, turn.Rolls);
        // Holds carry over unchanged when a move sets none.
        if (move.SetHolds) held = move.Hold;
        if (move.Score) {
            turn.Row = move.Row;
            // Row 0 writes nothing, so the result stays empty. The loop always ends, because
            // AutoMove writes by the third roll.
            if (move.Row) turn.Result = ScoreRow(sheet, move.Row, dice, true);
            return turn;
        }
    }
}

}  // namespace YatzyModel
