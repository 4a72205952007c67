/*
 * Implements the Yamb rules and automatic player declared in YambModel.h. Row scores come from
 * face counts, and TSheet recomputes its computed rows (upper sum, bonus, difference, lower sum,
 * total) whenever a write or decision takes effect. The file also decides which cell may be
 * written now and scores a cell. The automatic player works from four cell tables parsed once from
 * text: ChooseTarget picks a cell to roll toward, HoldForRow turns its row into holds, and
 * ChooseFinalCell picks the cell to write. AutoMove joins these after each roll, and
 * PlayAutomaticTurn loops roll and AutoMove until AutoMove says to write, then scores through
 * ScoreRow.
 */
#include "games/dice/YambModel.h"

#include <charconv>
#include <string_view>

using DiceModel::TFaceCounts;
using DiceModel::THoldMask;
using DiceModel::TSheetCell;

namespace YambModel {

namespace {

// The upper rows are 1..6; UpperFilled, UpperSum, the bonus and the par text all use this span.
constexpr std::int32_t kUpperRows = 6;
// The par of an upper row is three of its face: six rows at par make the bonus's 63.
constexpr std::int32_t kParDice = 3;

// Columns and rows are 1-based: valid columns are 1..4 and valid rows 1..19.
bool ValidColumn(std::int32_t column) { return column >= 1 && column <= Columns; }
bool ValidRow(std::int32_t row) { return row >= 1 && row <= RowCount; }

// A row's score from the counts of each face, the same in every column. Example: dice 4,4,4,4,2,6
// give 4 * 4 = 16 on row 4, and the sum 24 on row 9 or 10.
std::int32_t ScoreWith(std::int32_t row, const TFaceCounts& c) {
    switch (row) {
        case 1: case 2: case 3: case 4: case 5: case 6:
            return row * c[row];
        case MaxRow:
        case MinRow:
            return c.Sum();
        // Row 12 uses the face HighestAtLeast(3) returns: three 5s give 3 * 5 + 10 = 25, and no
        // such face gives 0.
        case 12: {
            const std::int32_t f = c.HighestAtLeast(3);
            return f ? 3 * f + 10 : 0;
        }
        case 13:
            return c.AllPresent(1, 5) ? 35 : 0;
        case 14:
            return c.AllPresent(2, 6) ? 45 : 0;
        // Row 15 needs a face with at least three and a second face found by HighestAtLeast(2, j);
        // j = 5 and k = 2 give 15 + 4 + 30 = 49, and either one missing scores 0.
        case 15: {
            const std::int32_t j = c.HighestAtLeast(3);
            const std::int32_t k = j ? c.HighestAtLeast(2, j) : 0;
            return j && k ? 3 * j + 2 * k + 30 : 0;
        }
        case 16: {
            const std::int32_t f = c.HighestAtLeast(4);
            return f ? 4 * f + 40 : 0;
        }
        // Every die of the face counts, so five 4s give 20 + 50 = 70 and six 4s give 24 + 50 + 50
        // = 124.
        case YambRow: {
            const std::int32_t f = c.HighestAtLeast(5);
            if (!f) return 0;
            return c[f] * f + 50 + (c[f] == DiceCount ? 50 : 0);
        }
        default:
            return 0;
    }
}

// Copies the mask's per-die marks into a plain array, where index i is die i.
std::array<bool, DiceCount> MarksOf(const THoldMask& mask) {
    std::array<bool, DiceCount> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = mask[i];
    return out;
}

// The tables as the rules write them: a pass is a list of groups "condition: cells", the
// condition "> t", "a..b" or "any score", a cell "column/row".
struct TPassText {
    std::int32_t Pass;
    std::string_view Text;
};

// Reads an integer after any leading spaces and consumes its digits. On a parse failure from_chars
// leaves end at the start, so nothing is consumed and 0 is returned.
std::int32_t Number(std::string_view& s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    std::int32_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return ec == std::errc() ? n : 0;
}

// Each cell named in a group becomes its own entry carrying the group's pass and condition, in
// text order. That order is the priority FirstMatch follows later.
std::vector<TListEntry> Parse(std::initializer_list<TPassText> passes) {
    std::vector<TListEntry> out;
    for (const TPassText& pass : passes) {
        std::string_view rest = pass.Text;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            std::string_view group = rest.substr(0, end);
            // The last group has no ';', so rest is emptied and the loop ends.
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            const std::size_t colon = group.find(':');
            std::string_view condition = group.substr(0, colon);
            std::string_view cells = group.substr(colon + 1);
            TListEntry entry;
            entry.Pass = pass.Pass;
            while (!condition.empty() && condition.front() == ' ') condition.remove_prefix(1);
            // A condition with neither '>' nor '..' (the "any score" text) keeps the default Kind
            // Any.
            if (condition.starts_with(">")) {
                condition.remove_prefix(1);
                entry.Kind = TListEntry::TKind::Above;
                entry.Low = Number(condition);
            } else if (condition.find("..") != std::string_view::npos) {
                entry.Kind = TListEntry::TKind::Between;
                entry.Low = Number(condition);
                condition.remove_prefix(2);
                entry.High = Number(condition);
            }
            while (true) {
                while (!cells.empty() && cells.front() == ' ') cells.remove_prefix(1);
                if (cells.empty()) break;
                entry.Cell.Column = Number(cells);
                // Skips the single separator character between column and row.
                cells.remove_prefix(1);  // '/'
                entry.Cell.Row = Number(cells);
                out.push_back(entry);
            }
        }
    }
    return out;
}

const std::vector<TListEntry>& ListA() {
    // Parsed on the first call and kept in a function-local static. The same cell can appear in
    // several groups with different thresholds, and the first group whose condition holds wins.
    static const std::vector<TListEntry> list = Parse({
        {1, "> 0: 4/14 3/14 1/14 2/14 4/13 3/13 1/13 2/13 4/17 3/17 1/17 2/17; > 3: 4/1 1/1 3/1 2/1;"
            "> 7: 4/2 1/2 3/2 2/2; > 11: 4/3 1/3 3/3 2/3; > 15: 4/4 1/4 3/4 2/4; > 19: 4/5 1/5 3/5 2/5;"
            "> 23: 4/6 1/6 3/6 2/6; > 0: 4/16 3/16 1/16 2/16 4/15 3/15 1/15; > 26: 4/9 1/9 3/9;"
            "1..12: 4/10 1/10 3/10; > 17: 4/6 1/6 3/6; > 14: 4/5 1/5 3/5; > 11: 4/4 1/4 3/4;"
            "> 8: 4/3 1/3 3/3; > 5: 4/2 1/2 3/2; > 2: 4/1 1/1 3/1; 1..14: 4/10 1/10 3/10;"
            "> 0: 4/12 1/12 3/12 2/15; > 17: 2/6; > 14: 2/5; > 11: 2/4; > 8: 2/3; > 5: 2/2; > 2: 2/1;"
            "> 26: 2/9; 1..14: 2/10; > 0: 2/12; 1..16: 4/10 1/10 3/10 2/10"},
        {2, "> 3: 1/2 3/2; > 5: 1/3 3/3; > 7: 1/4 3/4; > 9: 1/5 3/5; > 11: 1/6 3/6; > 1: 1/1 3/1"},
        {3, "> 3: 2/2; > 5: 2/3; > 7: 2/4; > 9: 2/5; > 11: 2/6; > 1: 2/1"},
        {4, "> 1: 1/2 3/2 2/2; > 2: 1/3 3/3 2/3; > 3: 1/4 3/4 2/4; > 4: 1/5 3/5 2/5; > 5: 1/6 3/6 2/6;"
            "> 0: 1/1 3/1 2/1; > 18: 1/9 3/9 2/9; 1..21: 1/10 3/10 2/10"},
        {5, "any score: 3/12 1/12 2/12 3/15 1/15 2/15 3/16 1/16 2/16 3/17 1/17 2/17 3/14 1/14 2/14 3/13 1/13 2/13"},
    });
    return list;
}

const std::vector<TListEntry>& ListB() {
    // Table B is consulted only for a forced call, and every entry is in column 4, so a match
    // names the row to call.
    static const std::vector<TListEntry> list = Parse({
        {1, "> 0: 4/17 4/14 4/13; > 3: 4/1; > 0: 4/16; > 7: 4/2; > 11: 4/3; > 15: 4/4; > 19: 4/5; > 23: 4/6;"
            "> 0: 4/15; > 28: 4/9; 1..14: 4/10; > 17: 4/6; > 14: 4/5; > 11: 4/4; > 8: 4/3; > 5: 4/2;"
            "> 2: 4/1; > 0: 4/12; > 26: 4/9; 1..17: 4/10; > 3: 4/2; > 5: 4/3; > 7: 4/4; > 9: 4/5;"
            "> 11: 4/6; > 1: 4/1; > 0: 4/2 4/3 4/4 4/5 4/6; > 22: 4/9; 1..20: 4/10; > 0: 4/1 4/9 4/10"},
        {2, "any score: 4/17 4/14 4/13 4/16 4/15 4/12 4/2 4/3 4/4 4/5 4/6 4/1 4/9 4/10"},
    });
    return list;
}

const std::vector<TListEntry>& ListC() {
    // ChooseFinalCell reads table C pass by pass, alternating with table D.
    static const std::vector<TListEntry> list = Parse({
        {1, "> 0: 3/17 1/17 2/17 3/14 1/14 2/14 3/13 1/13 2/13; > 3: 3/1 1/1 2/1; > 0: 3/16 1/16;"
            "> 7: 1/2 3/2; > 11: 1/3 3/3; > 15: 1/4 3/4; > 19: 1/5 3/5; > 23: 1/6 3/6; > 0: 3/15 1/15;"
            "> 28: 1/9 3/9; 1..10: 1/10 3/10; > 7: 2/2; > 11: 2/3; > 15: 2/4; > 19: 2/5; > 23: 2/6;"
            "> 0: 2/16; > 50: 2/15; > 28: 2/9; 1..10: 2/10; > 17: 1/6 3/6; > 14: 1/5 3/5; > 11: 1/4 3/4;"
            "> 8: 1/3 3/3; > 5: 1/2 3/2; > 2: 1/1 3/1; > 0: 1/12 3/12 2/15; > 17: 2/6; > 14: 2/5;"
            "> 11: 2/4; > 8: 2/3; > 5: 2/2; > 2: 2/1; > 0: 2/12; > 26: 1/9 3/9 2/9; 1..15: 1/10 3/10 2/10;"
            "> 3: 1/2 3/2 2/2; > 5: 1/3 3/3 2/3; > 7: 1/4 3/4 2/4; > 9: 1/5 3/5 2/5; > 11: 1/6 3/6 2/6;"
            "> 1: 1/1 3/1 2/1; > 0: 1/2 3/2 2/2 1/3 3/3 2/3 1/4 3/4 2/4 1/5 3/5 2/5 1/6 3/6 2/6;"
            "> 24: 1/9 3/9 2/9; 1..17: 1/10 3/10 2/10"},
        {2, "> 22: 1/9 3/9 2/9; 1..19: 1/10 3/10 2/10; > 0: 1/1 3/1 2/1"},
        {3, "any score: 1/9 3/9 2/9 1/10 3/10 2/10"},
    });
    return list;
}

const std::vector<TListEntry>& ListD() {
    // Table D has only "any score" groups, so within a pass its first allowed cell always matches.
    static const std::vector<TListEntry> list = Parse({
        {1, "any score: 3/17 1/17 2/17 3/14 1/14 2/14 3/13 1/13 2/13"},
        {2, "any score: 3/16 1/16 2/16 3/15 1/15 2/15 1/12 3/12 2/12"},
        {3, "any score: 1/2 3/2 2/2 1/3 3/3 2/3 1/4 3/4 2/4 1/5 3/5 2/5 1/6 3/6 2/6 1/1 3/1 2/1 1/9 3/9 2/9"
            " 1/12 3/12 2/12"},
    });
    return list;
}

}  // namespace

// No player writes these five rows; Update fills them.
bool IsComputedRow(std::int32_t row) {
    return row == UpperSumRow || row == BonusRow || row == DifferenceRow || row == LowerSumRow || row == TotalRow;
}

bool IsCallableRow(std::int32_t row) { return ValidRow(row) && !IsComputedRow(row); }

// Range checks come first, so a computed or out-of-range row scores 0 whatever the dice.
std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> dice) {
    if (!ValidRow(row) || IsComputedRow(row)) return 0;
    return ScoreWith(row, TFaceCounts(dice));
}

// ---- TSheet ----------------------------------------------------------------------------

void TSheet::Reset() {
    // IsComputedRow tells the cells which rows are computed. Update runs straight after so the
    // sums and total match the reset cells.
    cells_.Reset(&IsComputedRow);
    Update();
}

bool TSheet::CellFree(std::int32_t column, std::int32_t row) const { return cells_.Free(column, row); }

const TSheetCell& TSheet::Cell(std::int32_t column, std::int32_t row) const { return cells_.Cell(column, row); }

void TSheet::SetValue(std::int32_t column, std::int32_t row, std::int32_t value) {
    // Update runs only when the write took effect, so an ignored write leaves the sums as they
    // were.
    if (cells_.Write(column, row, value)) Update();
}

void TSheet::Decide(std::int32_t column, std::int32_t row, std::int32_t value) {
    if (cells_.Decide(column, row, value)) Update();
}

std::int32_t TSheet::UpperFilled(std::int32_t column) const { return cells_.Filled(column, 1, kUpperRows); }

std::int32_t TSheet::UpperSum(std::int32_t column) const { return cells_.Sum(column, 1, kUpperRows); }

bool TSheet::DifferenceKnown(std::int32_t column) const {
    return Cell(column, 1).Filled && Cell(column, MaxRow).Filled && Cell(column, MinRow).Filled;
}

// Example: ones row at 3, max 28 and min 9 give (28 - 9) * 3 = 57. A min that is not below the max
// gives 0.
std::int32_t TSheet::Difference(std::int32_t column) const {
    if (!DifferenceKnown(column)) return 0;
    const std::int32_t max = Value(column, MaxRow), min = Value(column, MinRow);
    return min < max ? (max - min) * Value(column, 1) : 0;
}

// Recomputes every column. A Decided bonus or difference keeps the value ScoreRow fixed, and the
// other computed rows follow the cells; the lower sum covers rows 12..17.
void TSheet::Update() {
    for (std::int32_t k = 1; k <= Columns; ++k) {
        DiceModel::TRowCells<RowCount>& column = cells_.Column(k);
        const std::int32_t upper = UpperSum(k);
        column[UpperSumRow].Value = upper;
        // Until the bonus is decided, it shows 30 as soon as the partial upper sum reaches 63.
        if (!column[BonusRow].Decided) column[BonusRow].Value = upper >= BonusThreshold ? BonusValue : 0;
        if (!column[DifferenceRow].Decided) column[DifferenceRow].Value = Difference(k);
        std::int32_t lower = 0;
        for (std::int32_t row = 12; row <= YambRow; ++row) lower += column[row].Value;
        column[LowerSumRow].Value = lower;
        column[TotalRow].Value =
            upper + column[BonusRow].Value + column[DifferenceRow].Value + column[LowerSumRow].Value;
    }
}

std::string TSheet::CellText(std::int32_t column, std::int32_t row) const {
    if (!ValidColumn(column) || !ValidRow(row)) return {};
    const TSheetCell& cell = Cell(column, row);
    switch (row) {
        // Before all six upper rows are written, shows via ParText how far the written rows stand
        // from par (three of the face each). Example: row 4 at 16 and row 2 at 2 give (16 - 12) +
        // (2 - 6) = 0.
        case UpperSumRow: {
            if (UpperFilled(column) == kUpperRows) return std::to_string(cell.Value);
            std::int32_t difference = 0;
            for (std::int32_t r = 1; r <= kUpperRows; ++r)
                if (Cell(column, r).Filled) difference += Cell(column, r).Value - kParDice * r;
            return DiceModel::ParText(difference);
        }
        // Shows "30" once the upper sum reaches 63, even with rows left; shows "X" when all six
        // are written and short of 63; shows nothing otherwise.
        case BonusRow:
            if (UpperSum(column) >= BonusThreshold) return std::to_string(BonusValue);
            return UpperFilled(column) == kUpperRows ? "X" : "";
        case DifferenceRow:
            return DifferenceKnown(column) ? std::to_string(cell.Value) : "";
        case LowerSumRow:
        case TotalRow:
            return std::to_string(cell.Value);
        default:
            return DiceModel::CellText(cell);
    }
}

std::int32_t TSheet::Total() const {
    std::int32_t total = 0;
    for (std::int32_t k = 1; k <= Columns; ++k) total += ColumnTotal(k);
    return total;
}

bool TSheet::OpenColumnsFull() const {
    // Checks only columns 1..3; column 4 stays open, which is what forces a call.
    for (std::int32_t k = 1; k < CallColumn; ++k)
        for (std::int32_t row = 1; row <= RowCount; ++row)
            if (CellFree(k, row)) return false;
    return true;
}

bool TSheet::Full() const {
    for (std::int32_t k = 1; k <= Columns; ++k)
        for (std::int32_t row = 1; row <= RowCount; ++row)
            if (CellFree(k, row)) return false;
    return true;
}

bool CellAllowed(const TSheet& sheet, std::int32_t column, std::int32_t row, std::int32_t calledRow,
                 std::int32_t rolls) {
    // A written cell is never allowed, and under a call only the called row of column 4 is.
    if (!sheet.CellFree(column, row)) return false;
    if (calledRow >= 1) return column == CallColumn && row == calledRow;
    switch (column) {
        case DownColumn:
            // Down column: every row above must be written. Example: row 3 needs rows 1 and 2 not
            // free.
            for (std::int32_t r = 1; r < row; ++r)
                if (sheet.CellFree(column, r)) return false;
            return true;
        case FreeColumn:
            return true;
        case UpColumn:
            // Up column: every row below, down to row 18, must not be free.
            for (std::int32_t r = row + 1; r <= LowerSumRow; ++r)
                if (sheet.CellFree(column, r)) return false;
            return true;
        default:
            // Column 4 without a call is open only right after the first roll.
            return rolls == 1;
    }
}

bool NeedToCall(const TSheet& sheet, std::int32_t calledRow, std::int32_t rolls) {
    // With columns 1..3 full, column 4 is the only place left, and it can be entered only by a
    // call after the first roll.
    return calledRow < 1 && rolls == 1 && sheet.OpenColumnsFull();
}

// ---- Scoring ----------------------------------------------------------------------------

TScoreResult ScoreRow(TSheet& sheet, std::int32_t column, std::int32_t row, std::span<const std::int32_t> dice,
                      bool automatic) {
    TScoreResult result;
    // A cell that isn't free returns Score 0 with no messages and leaves the sheet unchanged.
    if (!sheet.CellFree(column, row)) return result;
    result.Score = ScoreOf(row, dice);
    // The sound plays only for a user's positive yamb, never for the automatic player.
    result.YambSound = !automatic && row == YambRow && result.Score > 0;
    sheet.SetValue(column, row, result.Score);
    // Writing the sixth upper row decides the bonus once: 30 for 63 or more, else 0. The check
    // follows SetValue so UpperFilled counts the new cell.
    if (row < UpperSumRow && !sheet.Decided(column, BonusRow) && sheet.UpperFilled(column) == kUpperRows) {
        const std::int32_t bonus = sheet.UpperSum(column) >= BonusThreshold ? BonusValue : 0;
        sheet.Decide(column, BonusRow, bonus);
        result.Messages.push_back({column, BonusRow, bonus});
    }
    // Only rows 1, 9 and 10 can complete the difference, so it is decided once, when the last of
    // the three is written.
    if ((row == 1 || row == MaxRow || row == MinRow) && !sheet.Decided(column, DifferenceRow) &&
        sheet.DifferenceKnown(column)) {
        const std::int32_t difference = sheet.Difference(column);
        sheet.Decide(column, DifferenceRow, difference);
        result.Messages.push_back({column, DifferenceRow, difference});
    }
    // The cell's own message goes last, after any bonus or difference it decided.
    result.Messages.push_back({column, row, result.Score});
    return result;
}

// ---- The automatic player -----------------------------------------------------------------

const std::vector<TListEntry>& List(TList list) {
    switch (list) {
        case TList::A: return ListA();
        case TList::B: return ListB();
        case TList::C: return ListC();
        default: return ListD();
    }
}

std::optional<TCell> FirstMatch(TList list, std::int32_t pass, const TSheet& sheet, std::span<const std::int32_t> dice,
                                std::int32_t calledRow, std::int32_t rolls) {
    const TFaceCounts c(dice);
    for (const TListEntry& entry : List(list)) {
        // Entries of other passes, and cells not allowed now, are skipped before the condition is
        // tested.
        if (entry.Pass != pass || !CellAllowed(sheet, entry.Cell.Column, entry.Cell.Row, calledRow, rolls)) continue;
        // The condition is tested against the score of the entry's row; the column doesn't change
        // the score.
        const std::int32_t s = ScoreWith(entry.Cell.Row, c);
        // Above is strict: "> 3" on row 1 needs at least four 1s (score 4). Between includes both
        // ends.
        const bool holds = entry.Kind == TListEntry::TKind::Any ||
                           (entry.Kind == TListEntry::TKind::Above && s > entry.Low) ||
                           (entry.Kind == TListEntry::TKind::Between && s >= entry.Low && s <= entry.High);
        if (holds) return entry.Cell;
    }
    return std::nullopt;
}

TTarget ChooseTarget(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t calledRow,
                     std::int32_t rolls) {
    TTarget target;
    // A forced call tries table B pass 1, then pass 2, and the matched row becomes the call. With
    // no match, Found stays false.
    if (NeedToCall(sheet, calledRow, rolls)) {
        for (const std::int32_t pass : {1, 2})
            if (const auto cell = FirstMatch(TList::B, pass, sheet, dice, calledRow, rolls)) {
                target = {true, *cell, cell->Row};
                return target;
            }
        return target;
    }
    // Once a row is called, the target is the called cell; Call stays 0 because the call has
    // already been made.
    if (calledRow >= 1) return {true, {CallColumn, calledRow}, 0};

    const TFaceCounts c(dice);
    const auto allowed = [&](TCell cell) { return CellAllowed(sheet, cell.Column, cell.Row, calledRow, rolls); };
    const auto first = [&](std::initializer_list<TCell> cells) -> std::optional<TCell> {
        for (const TCell& cell : cells)
            if (allowed(cell)) return cell;
        return std::nullopt;
    };
    const auto list = [&](std::int32_t pass) { return FirstMatch(TList::A, pass, sheet, dice, calledRow, rolls); };
    // Counts the faces 3..6 that show exactly twice.
    std::int32_t highPairs = 0;
    for (std::int32_t f = 3; f <= DiceModel::Faces; ++f)
        if (c[f] == 2) ++highPairs;
    const bool twoPairs = c.FacesExactly(2) >= 2;
    const bool three = c.AnyAtLeast(3);
    const bool threeAndOther = three && c.HighestAtLeast(1, c.HighestAtLeast(3)) != 0;
    const bool nearLarge = c.Missing(2, 6) == 1;
    const bool nearSmall = c.Missing(1, 5) == 1;

    std::optional<TCell> found;
    // The checks run in a fixed priority, each only if nothing earlier found a cell; first() takes
    // the first allowed cell of its list, in order.
    if (c.AnyAtLeast(4)) found = first({{3, 17}, {1, 17}, {2, 17}});
    if (!found) found = list(1);
    if (!found && three) found = first({{3, 16}, {1, 16}, {2, 16}});
    if (!found && threeAndOther) found = first({{3, 15}, {1, 15}, {2, 14}});
    if (!found && highPairs >= 2) found = first({{3, 15}, {1, 15}});
    if (!found) found = list(2);
    if (!found && twoPairs) found = first({{3, 15}, {1, 15}});
    if (!found && nearLarge) found = first({{3, 14}, {1, 14}});
    if (!found && nearSmall) found = first({{3, 13}, {1, 13}});
    if (!found && c.AnyAtLeast(2)) found = first({{3, 12}, {1, 12}});
    if (!found) found = list(3);
    if (!found) {
        if ((twoPairs || nearLarge) && allowed({2, 14})) found = TCell{2, 14};
        else if (nearSmall && allowed({2, 13})) found = TCell{2, 13};
        else if (c.AnyAtLeast(2) && allowed({2, 12})) found = TCell{2, 12};
    }
    if (!found) found = list(4);
    if (!found) found = list(5);
    // As a last resort on the first roll, the target is yamb in column 4.
    if (!found && rolls == 1) found = first({{CallColumn, YambRow}});
    if (!found) return target;
    target.Found = true;
    target.Cell = *found;
    // A target in column 4 found here, rather than by a forced call, means calling its row.
    if (found->Column == CallColumn) target.Call = found->Row;
    return target;
}

// Marks the dice worth keeping for the target row; any other row, such as a computed one, holds
// nothing.
std::array<bool, DiceCount> HoldForRow(std::int32_t row, std::span<const std::int32_t> dice) {
    const TFaceCounts c(dice);
    THoldMask mask(dice);
    switch (row) {
        case 1: case 2: case 3: case 4: case 5: case 6:
            mask.MarkAll(row);
            break;
        case MaxRow:
            mask.MarkRange(4, 6);
            break;
        case MinRow:
            mask.MarkRange(1, 2);
            break;
        case 12: case 16: case YambRow:
            // Rows 12, 16 and 17 keep every die of the face MostOften returns.
            mask.MarkAll(c.MostOften());
            break;
        // The straights mark with Mark(1, f) for each face they need: 1..5 for row 13 and 2..6 for
        // row 14.
        case 13:
            for (std::int32_t f = 1; f <= 5; ++f) mask.Mark(1, f);
            break;
        case 14:
            for (std::int32_t f = 2; f <= 6; ++f) mask.Mark(1, f);
            break;
        case 15:
            mask.MarkFullHouse(c);
            break;
        default:
            break;
    }
    return MarksOf(mask);
}

TCell ChooseFinalCell(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t calledRow,
                      std::int32_t rolls) {
    if (calledRow >= 1) return {CallColumn, calledRow};
    // Tries C pass 1, D pass 1, C pass 2, D pass 2, C pass 3, then D pass 3, and stops at the
    // first match.
    for (const std::int32_t pass : {1, 2, 3})
        for (const TList list : {TList::C, TList::D})
            if (const auto cell = FirstMatch(list, pass, sheet, dice, calledRow, rolls)) return *cell;
    // What the tables leave out (the called column after the first roll, say): the first cell
    // that may be written at all.
    for (std::int32_t k = 1; k <= Columns; ++k)
        for (std::int32_t row = 1; row <= RowCount; ++row)
            if (CellAllowed(sheet, k, row, calledRow, rolls)) return {k, row};
    // When nothing is allowed it returns a default cell; PlayAutomaticTurn scores only when the
    // cell's row is nonzero.
    return {};
}

TAutoMove AutoMove(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t calledRow,
                   std::int32_t rolls) {
    TAutoMove move;
    // No target is sought on the third roll, because the turn must write.
    if (rolls < RollsPerTurn) {
        const TTarget target = ChooseTarget(sheet, dice, calledRow, rolls);
        if (target.Call) {
            move.Call = target.Call;
            // The call applies at once, so a write in this same move goes to the called cell.
            calledRow = target.Call;
        }
        // With no target, every die stays unheld and all of them roll again.
        if (target.Found) move.Hold = HoldForRow(target.Cell.Row, dice);
        bool all = true;
        for (const bool h : move.Hold) all = all && h;
        // If every die is held, another roll would change nothing, so the move writes now instead.
        if (!all) return move;
    }
    move.Score = true;
    move.Cell = ChooseFinalCell(sheet, dice, calledRow, rolls);
    return move;
}

TTurn PlayAutomaticTurn(TSheet& sheet, TDiceValues& dice, TGameRandom& random) {
    TTurn turn;
    std::int32_t called = NoCall;
    std::array<bool, DiceCount> held{};
    for (;;) {
        // held comes from the previous move; on the first roll it is all false, so every die
        // rolls.
        DiceModel::RollFree(dice, held, random);
        ++turn.Rolls;
        const TAutoMove move = AutoMove(sheet, dice, called, turn.Rolls);
        if (move.Call) called = turn.Call = move.Call;
        held = move.Hold;
        // AutoMove always writes at the third roll, so the loop ends after at most three rolls.
        if (!move.Score) continue;
        turn.Cell = move.Cell;
        // A zero row means nothing could be written, so Result stays empty and the sheet
        // unchanged.
        if (move.Cell.Row) turn.Result = ScoreRow(sheet, move.Cell.Column, move.Cell.Row, dice, true);
        return turn;
    }
}

}  // namespace YambModel
