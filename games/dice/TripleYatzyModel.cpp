/*
 * Scores TripleYatzy cells as the column number times the Yatzy row score, keeps one player's
 * three columns in a TSheet, and runs the automatic player. Each write to the sheet is followed by
 * Update, which recomputes every column's upper sum, bonus and total, so those rows are always
 * derived and never written directly. ScoreRow writes one cell and decides that column's bonus
 * once its six upper rows are done. After each roll, AutoMove asks ChooseTarget for the free cell
 * with the best AimOf estimate and holds dice for it; after the last roll, or once every die is
 * held, ChooseFinalCell picks the cell to write. PlayAutomaticTurn repeats this with the generator
 * until a cell is written.
 */
#include "games/dice/TripleYatzyModel.h"

#include <initializer_list>
#include <utility>

using DiceModel::TFaceCounts;
using DiceModel::THoldMask;
using DiceModel::TSheetCell;

namespace TripleYatzyModel {

namespace {

// Rows 1..6 make up a column's upper half; UpperFilled, UpperSum and the par text all count over
// exactly these rows.
constexpr std::int32_t kUpperRows = 6;
// The par for an upper cell is four dice of its face, scaled by the column. For example, column 2,
// row 3 has a par of 4 * 3 * 2 = 24.
constexpr std::int32_t kParDice = 4;

bool ValidColumn(std::int32_t column) { return column >= 1 && column <= Columns; }
bool ValidRow(std::int32_t row) { return row >= 1 && row <= RowCount; }

// Copies the mask's first DiceCount flags into a plain array, which is the form TAim and TAutoMove
// carry.
std::array<bool, DiceCount> MarksOf(const THoldMask& mask) {
    std::array<bool, DiceCount> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = mask[i];
    return out;
}

// The faces shown exactly once, highest first (0 when none is left).
std::int32_t Single(const TFaceCounts& c, std::int32_t except = 0) { return c.HighestExactly(1, except); }

}  // namespace

// For example, column 3 with a Yatzy score of 24 gives 72. A column outside 1..Columns scores 0
// before YatzyModel is asked at all.
std::int32_t ScoreOf(std::int32_t column, std::int32_t row, std::span<const std::int32_t> dice) {
    if (!ValidColumn(column)) return 0;
    return column * YatzyModel::ScoreOf(row, dice);
}

// Both the threshold and the bonus scale with the column, so column 3 needs three times column 1's
// upper sum to earn three times its bonus.
std::int32_t BonusThreshold(std::int32_t column) { return column * YatzyModel::BonusThreshold; }
std::int32_t BonusValue(std::int32_t column) { return column * YatzyModel::BonusValue; }

// ---- TSheet ----------------------------------------------------------------------------

void TSheet::Reset() {
    // Resets the cells with YatzyModel::IsComputedRow as the predicate that tells the store which
    // rows are computed; Update then sets those rows from the empty sheet.
    cells_.Reset(&YatzyModel::IsComputedRow);
    Update();
}

bool TSheet::CellFree(std::int32_t column, std::int32_t row) const { return cells_.Free(column, row); }

bool TSheet::RowFree(std::int32_t row) const {
    for (std::int32_t k = 1; k <= Columns; ++k)
        if (CellFree(k, row)) return true;
    return false;
}

const TSheetCell& TSheet::Cell(std::int32_t column, std::int32_t row) const { return cells_.Cell(column, row); }

void TSheet::SetValue(std::int32_t column, std::int32_t row, std::int32_t value) {
    // Update runs only when the store accepts the write, so a rejected or out-of-range write
    // leaves the sums as they were.
    if (cells_.Write(column, row, value)) Update();
}

void TSheet::DecideBonus(std::int32_t column, std::int32_t value) {
    // Works like SetValue, but for the bonus row's decided flag, which ScoreRow and the table use
    // to decide the bonus only once.
    if (cells_.Decide(column, BonusRow, value)) Update();
}

std::int32_t TSheet::UpperFilled(std::int32_t column) const { return cells_.Filled(column, 1, kUpperRows); }

std::int32_t TSheet::UpperSum(std::int32_t column) const { return cells_.Sum(column, 1, kUpperRows); }

// For each column this sets the upper sum, then the bonus from that sum (the column's bonus value,
// or 0 below the threshold), then the total as upper sum + bonus + every row after BonusRow and
// before TotalRow.
void TSheet::Update() {
    for (std::int32_t k = 1; k <= Columns; ++k) {
        DiceModel::TRowCells<RowCount>& column = cells_.Column(k);
        const std::int32_t upper = UpperSum(k);
        column[UpperSumRow].Value = upper;
        column[BonusRow].Value = upper >= BonusThreshold(k) ? BonusValue(k) : 0;
        std::int32_t total = upper + column[BonusRow].Value;
        for (std::int32_t row = BonusRow + 1; row < TotalRow; ++row) total += column[row].Value;
        column[TotalRow].Value = total;
    }
}

std::string TSheet::CellText(std::int32_t column, std::int32_t row) const {
    if (!ValidColumn(column) || !ValidRow(row)) return {};
    const TSheetCell& cell = Cell(column, row);
    // Shows the plain sum only when all six upper cells are written. Before that it shows how far
    // the written cells stand from par: in column 1, threes scored 12 and fives scored 15 give (12
    // - 12) + (15 - 20) = -5, which goes to ParText.
    if (row == UpperSumRow) {
        if (UpperFilled(column) == kUpperRows) return std::to_string(cell.Value);
        std::int32_t difference = 0;
        for (std::int32_t r = 1; r <= kUpperRows; ++r)
            if (Cell(column, r).Filled) difference += Cell(column, r).Value - kParDice * r * column;
        return DiceModel::ParText(difference);
    }
    // Shows the bonus once the sum reaches the threshold; "X" once all six upper cells are written
    // without reaching it; blank while the bonus is still open.
    if (row == BonusRow) {
        if (UpperSum(column) >= BonusThreshold(column)) return std::to_string(BonusValue(column));
        return UpperFilled(column) == kUpperRows ? "X" : "";
    }
    if (row == TotalRow) return std::to_string(cell.Value);
    return DiceModel::CellText(cell);
}

// Adds the TotalRow values, which Update keeps current after every write.
std::int32_t TSheet::Total() const {
    std::int32_t total = 0;
    for (std::int32_t k = 1; k <= Columns; ++k) total += ColumnTotal(k);
    return total;
}

// The sheet is full when no row has a free cell in any column.
bool TSheet::Full() const {
    for (std::int32_t row = 1; row <= RowCount; ++row)
        if (RowFree(row)) return false;
    return true;
}

// ---- Scoring ----------------------------------------------------------------------------

TScoreResult ScoreRow(TSheet& sheet, std::int32_t column, std::int32_t row, std::span<const std::int32_t> dice,
                      bool automatic) {
    // A cell that is not free returns an empty result with no messages. The Yatzy sound is only
    // for a user's positive score in YatzyRow, never an automatic one.
    TScoreResult result;
    if (!sheet.CellFree(column, row)) return result;
    result.Score = ScoreOf(column, row, dice);
    result.YatzySound = !automatic && row == YatzyRow && result.Score > 0;
    sheet.SetValue(column, row, result.Score);
    // SetValue has already counted the new cell, so this fires on the write that completes the
    // sixth upper row. The test on BonusDecided keeps the bonus from being decided twice, and its
    // message is queued before the cell's own.
    if (row < UpperSumRow && !sheet.BonusDecided(column) && sheet.UpperFilled(column) == kUpperRows) {
        const std::int32_t bonus = sheet.UpperSum(column) >= BonusThreshold(column) ? BonusValue(column) : 0;
        sheet.DecideBonus(column, bonus);
        result.Messages.push_back({column, BonusRow, bonus});
    }
    result.Messages.push_back({column, row, result.Score});
    return result;
}

// ---- The automatic player -----------------------------------------------------------------

TAim AimOf(std::int32_t row, std::span<const std::int32_t> dice) {
    // Aim is a rough value used only to compare rows in ChooseTarget; Hold marks the dice worth
    // keeping for that row. Rows this switch does not handle give aim 0 and no holds.
    const TFaceCounts c(dice);
    THoldMask mask(dice);
    std::int32_t aim = 0;
    switch (row) {
        // The upper rows aim at 6 * row and hold every die showing that face; row 4, for example,
        // aims at 24.
        case 1: case 2: case 3: case 4: case 5: case 6:
            aim = 6 * row;
            mask.MarkAll(row);
            break;
        case 9: {
            // Keeps the highest face with a pair (aim 2f). Without a pair it keeps one die of the
            // highest face shown, e.g. 6,5,3,1 with no pair gives aim 12 and holds one six.
            const std::int32_t f = c.HighestAtLeast(2);
            if (f) {
                aim = 2 * f;
                mask.Mark(2, f);
            } else {
                const std::int32_t g = c.HighestShown();
                aim = 2 * g;
                mask.Mark(1, g);
            }
            break;
        }
        case 10: {
            const std::int32_t m = c.HighestAtLeast(2);
            const std::int32_t n = m ? c.HighestAtLeast(2, m) : 0;
            const std::int32_t o = Single(c);
            // Enough dice of one face to fill every die gives aim 22 with nothing held, so
            // HoldForTarget falls back to its default hold.
            if (c.AnyAtLeast(DiceCount)) {
                aim = 22;
            } else if (m && n) {
                aim = 2 * m + 2 * n;
                mask.Mark(2, m);
                mask.Mark(2, n);
            } else if (m) {
                // One pair plus the highest single. For 4,4,4,4,1 with no other pair, m = 4 and o
                // = 1, so aim = 10, holding two fours and the one.
                aim = 2 * m + 2 * o;
                mask.Mark(2, m);
                mask.Mark(1, o);
            } else {
                const std::int32_t u = Single(c, o);
                aim = 2 * o + 2 * u;
                mask.Mark(1, o);
                mask.Mark(1, u);
            }
            break;
        }
        case 11: {
            const std::int32_t m = c.HighestAtLeast(2);
            const std::int32_t t = m ? c.HighestAtLeast(2, m) : 0;
            const std::int32_t third = t ? c.HighestAtLeast(2, m, t) : 0;
            const std::int32_t o = Single(c);
            // Three faces that each show at least twice give aim 100 and hold two of each. With no
            // single and no such third face, the row aims at 30 and holds nothing.
            if (third) {
                aim = 100;
                for (const std::int32_t f : {m, t, third}) mask.Mark(2, f);
            } else if (!o) {
                aim = 30;
            } else if (t) {
                aim = 2 * (m + t + o);
                mask.Mark(2, m);
                mask.Mark(2, t);
                mask.Mark(1, o);
            } else if (m) {
                aim = 2 * m + 2 * o + 6;
                mask.Mark(2, m);
                mask.Mark(1, o);
            } else {
                // No pair at all: keeps the highest single, and the constant 18 stands in for the
                // rest of the estimate.
                aim = 2 * o + 18;
                mask.Mark(1, o);
            }
            break;
        }
        case 12: {
            // The best set of one face there is: three, two or one of it.
            std::int32_t k = 3, f = c.HighestAtLeast(3);
            // Once no face has three or more, any face with at least two has exactly two, so
            // HighestExactly(2) finds the best pair. For 5,5,2,2,1 this gives k = 2, f = 5 and aim
            // 15.
            if (!f) k = 2, f = c.HighestExactly(2);
            if (!f) k = 1, f = c.HighestShown();
            aim = 3 * f;
            mask.Mark(k, f);
            break;
        }
        case 13: {
            std::int32_t k = 4, f = c.HighestAtLeast(4);
            if (!f) k = 3, f = c.HighestExactly(3);
            if (!f) k = 2, f = c.HighestExactly(2);
            if (!f) k = 1, f = c.HighestShown();
            aim = 4 * f;
            mask.Mark(k, f);
            break;
        }
        case 14: {
            const std::int32_t w = c.HighestAtLeast(3);
            const std::int32_t w2 = w ? c.HighestAtLeast(3, w) : 0;
            const std::int32_t o = Single(c);
            // Two different faces with three or more give aim 100. One such face keeps three of it
            // plus a pair or a single from another face, and without either, sixes aim at 33 and
            // any other face at 3w + 18.
            if (w2) {
                aim = 100;
                mask.Mark(3, w);
                mask.Mark(3, w2);
            } else if (w) {
                const std::int32_t m = c.HighestAtLeast(2, w);
                mask.Mark(3, w);
                if (m) {
                    aim = 3 * w + 3 * m;
                    mask.Mark(2, m);
                } else if (o) {
                    aim = 3 * w + 3 * o;
                    mask.Mark(1, o);
                } else {
                    aim = w == 6 ? 33 : 3 * w + 18;
                }
            } else if (const std::int32_t m = c.HighestAtLeast(2)) {
                aim = 3 * m + 3 * o;
                mask.Mark(2, m);
                mask.Mark(1, o);
            } else {
                aim = o == 6 ? 33 : 3 * o + 18;
                mask.Mark(1, o);
            }
            break;
        }
        case 15:
            // Aims at 101 to 103 when every face in the range shows, else at 15, 20 or 30, and
            // holds one die of each face in the range either way.
            aim = c.AllPresent(1, 5) ? 101 : 15;
            for (std::int32_t f = 1; f <= 5; ++f) mask.Mark(1, f);
            break;
        case 16:
            aim = c.AllPresent(2, 6) ? 102 : 20;
            for (std::int32_t f = 2; f <= 6; ++f) mask.Mark(1, f);
            break;
        case 17:
            aim = c.AllPresent(1, 6) ? 103 : 30;
            for (std::int32_t f = 1; f <= 6; ++f) mask.Mark(1, f);
            break;
        case 18: {
            // From the sixes down: a triple after a pair, or a pair (or second triple)
            // after a triple, makes the house at once.
            std::int32_t w = 0, m = 0, t = 0;
            bool found = false;
            // Stops at the first face that completes a triple-plus-pair, counted from six down.
            // For 6,6,4,4,4, the pair six is seen first, then the triple four: aim = 3 * 4 + 2 * 6
            // = 24.
            for (std::int32_t f = DiceModel::Faces; f >= 1 && !found; --f) {
                if (c[f] >= 3) {
                    if (m) {
                        aim = 3 * f + 2 * m;
                        mask.Mark(3, f);
                        mask.Mark(2, m);
                        found = true;
                    } else if (w) {
                        aim = 3 * w + 2 * f;
                        mask.Mark(3, w);
                        mask.Mark(2, f);
                        found = true;
                    } else {
                        w = f;
                    }
                } else if (c[f] == 2) {
                    if (w) {
                        aim = 3 * w + 2 * f;
                        mask.Mark(3, w);
                        mask.Mark(2, f);
                        found = true;
                    } else if (!m) {
                        m = f;
                    } else if (!t) {
                        t = f;
                    }
                }
            }
            if (found) break;
            // No house was found: keeps the triple plus the best single, or the two best pairs, or
            // one pair plus a single, or just the highest single.
            const std::int32_t o = Single(c);
            if (w) {
                mask.Mark(3, w);
                if (o) {
                    aim = 3 * w + 2 * o;
                    mask.Mark(1, o);
                } else {
                    aim = w == 6 ? 28 : 3 * w + 12;
                }
            } else if (m && t) {
                aim = 3 * m + 2 * t;
                mask.Mark(2, m);
                mask.Mark(2, t);
            } else if (m) {
                aim = 3 * m + 2 * o;
                mask.Mark(2, m);
                mask.Mark(1, o);
            } else {
                aim = o == 6 ? 28 : 2 * o + 18;
                mask.Mark(1, o);
            }
            break;
        }
        case 19:
            aim = 36;
            // Aims at a fixed 36, whatever the dice, and marks faces 4 to 6.
            mask.MarkRange(4, 6);
            break;
        case 20: {
            // Keeps every die of the most frequent face: three fives give aim 6 * 5 + 50 = 80.
            const std::int32_t f = c.MostOften();
            aim = 6 * f + 50;
            mask.MarkAll(f);
            break;
        }
        default:
            break;
    }
    return {aim, MarksOf(mask)};
}

TCell ChooseTarget(const TSheet& sheet, std::span<const std::int32_t> dice) {
    TCell best;
    std::int32_t bestAim = 0;
    // Each row's aim is worked out once and is the same for every column. The first free cell is
    // taken even at aim 0, and the strict > keeps the earliest row and lowest column on a tie;
    // with no free cell, Row stays 0.
    for (std::int32_t row = 1; row < TotalRow; ++row) {
        if (row == UpperSumRow || row == BonusRow) continue;
        const std::int32_t aim = AimOf(row, dice).Aim;
        for (std::int32_t k = 1; k <= Columns; ++k) {
            if (!sheet.CellFree(k, row)) continue;
            if (best.Row == 0 || aim > bestAim) {
                best = {k, row};
                bestAim = aim;
            }
        }
    }
    // Four dice or more of a high face go to its upper row while one is free.
    const TFaceCounts c(dice);
    // The four-of-a-kind rule overrides any aim. For example, four fives go to the lowest free
    // column of row 5 as long as one is free.
    for (std::int32_t f = 4; f <= 6; ++f) {
        if (c[f] < 4) continue;
        for (std::int32_t k = 1; k <= Columns; ++k)
            if (sheet.CellFree(k, f)) return {k, f};
    }
    return best;
}

std::array<bool, DiceCount> HoldForTarget(const TCell& target, std::span<const std::int32_t> dice) {
    // When the target's row holds nothing, every die of the highest face shown is held instead.
    std::array<bool, DiceCount> hold = AimOf(target.Row, dice).Hold;
    for (const bool h : hold)
        if (h) return hold;
    THoldMask mask(dice);
    mask.MarkAll(TFaceCounts(dice).HighestShown());
    return MarksOf(mask);
}

namespace {

// The highest free column of the row (3, then 2, then 1), or the lowest (1, 2, 3); 0 when
// none is free.
std::int32_t HighestFree(const TSheet& sheet, std::int32_t row) {
    for (std::int32_t k = Columns; k >= 1; --k)
        if (sheet.CellFree(k, row)) return k;
    return 0;
}

std::int32_t LowestFree(const TSheet& sheet, std::int32_t row) {
    for (std::int32_t k = 1; k <= Columns; ++k)
        if (sheet.CellFree(k, row)) return k;
    return 0;
}

// The highest free column of an upper row whose par text starts with Sign; else the
// highest free column.
std::int32_t ByPar(const TSheet& sheet, std::int32_t row, char sign) {
    // Scans from column 3 down for a free cell in a column whose upper-sum text starts with the
    // sign. That sign appears only while the column's par text is showing, i.e. while its upper
    // half is not yet full.
    for (std::int32_t k = Columns; k >= 1; --k)
        if (sheet.CellFree(k, row) && sheet.CellText(k, UpperSumRow).starts_with(sign)) return k;
    return HighestFree(sheet, row);
}

std::int32_t ColumnFor(const TSheet& sheet, std::int32_t row, const TFaceCounts& c) {
    const auto highIf = [&](bool high) { return high ? HighestFree(sheet, row) : LowestFree(sheet, row); };
    switch (row) {
        case 1: case 2: case 3: case 4: case 5: case 6:
            // Five or more dice of the face go to a column now under par, exactly four to one over
            // par, and fewer to the lowest free column, so weak upper scores land where they count
            // once.
            if (c[row] >= 5) return ByPar(sheet, row, '-');
            if (c[row] == 4) return ByPar(sheet, row, '+');
            return LowestFree(sheet, row);
        case 9:
            // For these rows, the highest column (worth three times) is used only for the best
            // pattern, such as exactly two sixes here; weaker dice go to the lowest free column.
            return highIf(c[6] == 2);
        case 10:
            return highIf(c[6] == 2 && c[5] == 2);
        case 12:
            return highIf(c[6] == 3);
        case 13:
            return highIf(c[6] == 4);
        case 18:
            return LowestFree(sheet, row);
        case 19:
            return highIf(c[6] == 3 && c[5] == 2);
        default:
            return HighestFree(sheet, row);
    }
}

}  // namespace

TCell ChooseFinalCell(const TSheet& sheet, std::span<const std::int32_t> dice) {
    // raw holds the single-column Yatzy score, indexed by row; the column multiplier does not
    // affect which row is chosen.
    const auto raw = YatzyModel::ScoreAll(dice);
    const TFaceCounts c(dice);
    using TEntry = std::pair<std::int32_t, std::int32_t>;
    // The steps are tried in order, and within a step the entries in listed order. Each entry
    // pairs a row with the least raw score it needs. The upper rows need four of their face (row 6
    // needs 24), and step 4 takes any positive score.
    const std::initializer_list<TEntry> steps[] = {
        {{20, 1}, {17, 1}, {16, 1}, {15, 1}, {14, 1}, {11, 1}},
        {{6, 24}, {5, 20}, {4, 16}, {3, 12}, {2, 8}, {1, 4}},
        {{13, 16}, {18, 22}, {12, 12}, {10, 18}, {9, 8}, {19, 27}},
        {{13, 1}, {18, 1}, {12, 1}, {10, 1}, {9, 1}, {19, 1}, {6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}},
    };
    for (const auto& step : steps)
        for (const auto& [row, minimum] : step) {
            const std::int32_t score = raw[static_cast<std::size_t>(row)];
            // RowFree has just been checked, so ColumnFor always finds a free column here.
            if (sheet.RowFree(row) && score > 0 && score >= minimum) return {ColumnFor(sheet, row, c), row};
        }
    // Nothing scores: the first free row in this fixed order takes a zero in its lowest free
    // column.
    for (const std::int32_t row : {20, 17, 14, 16, 15, 11, 13, 18, 12, 10, 9, 19, 1, 2, 3, 4, 5, 6})
        if (sheet.RowFree(row)) return {LowestFree(sheet, row), row};
    return {};
}

TAutoMove AutoMove(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls) {
    TAutoMove move;
    move.Hold = HoldForTarget(ChooseTarget(sheet, dice), dice);
    bool all = true;
    for (const bool h : move.Hold) all = all && h;
    // The turn ends after the last roll or when every die is held, since there is nothing left to
    // reroll. The hold is still returned on a scoring move.
    if (rolls >= RollsPerTurn || all) {
        move.Score = true;
        move.Cell = ChooseFinalCell(sheet, dice);
    }
    return move;
}

TTurn PlayAutomaticTurn(TSheet& sheet, TDiceValues& dice, TGameRandom& random) {
    TTurn turn;
    // Nothing is held at first, so the first roll rolls every die.
    std::array<bool, DiceCount> held{};
    for (;;) {
        DiceModel::RollFree(dice, held, random);
        ++turn.Rolls;
        const TAutoMove move = AutoMove(sheet, dice, turn.Rolls);
        held = move.Hold;
        // Rolls rises with each pass and AutoMove scores at RollsPerTurn, so the loop ends within
        // three rolls.
        if (!move.Score) continue;
        turn.Cell = move.Cell;
        // A row of 0 means the sheet was full: nothing is written and Result stays empty.
        if (move.Cell.Row) turn.Result = ScoreRow(sheet, move.Cell.Column, move.Cell.Row, dice, true);
        return turn;
    }
}

}  // namespace TripleYatzyModel
