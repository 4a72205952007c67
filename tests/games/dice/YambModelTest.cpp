/*
 * These tests cover the Yamb model's pure rules. They check how ScoreOf scores each row, how a
 * sheet fills its derived rows (7, 8, 11, 18 and 19), which cells CellAllowed opens for a given
 * column, call and roll count, the automatic player's lists, and the choices made by AutoMove,
 * ChooseTarget, HoldForRow and ChooseFinalCell. Sheets are built either with SetValue or with
 * SheetWithFree, and are then written through ScoreRow, whose messages list each derived cell
 * before the written cell. The last tests play whole seeded games and feed cells that lie outside
 * the sheet.
 */
#include "games/dice/YambModel.h"

#include "tests/games/dice/DiceCases.h"

#include <gtest/gtest.h>

#include <tuple>

namespace yamb_model_test {

using namespace YambModel;

namespace {

// A sheet with every cell of the columns given written (with 0) except the cells kept.
TSheet SheetWithFree(std::initializer_list<TCell> free, std::initializer_list<std::int32_t> columns = {1, 2, 3, 4}) {
    // The shared helper takes the sheet type and row count as template arguments. Columns left out
    // of the list stay empty, so passing {1, 2, 3} leaves column 4 wholly free.
    return dice_test::ColumnSheetWithFree<TSheet, RowCount>(free, columns);
}

// Each case gives a row, the six dice and the expected score. For example, row 6 with six sixes
// gives 6 x 6 = 36, and row 9 with 1..6 gives their sum, 21.
TEST(YambScore, RowsScoreTheirPatterns) {
    const TDiceValues sixes{6, 6, 6, 6, 6, 6};
    const std::tuple<std::int32_t, TDiceValues, std::int32_t> cases[] = {
        {17, sixes, 136},
        {16, sixes, 64},
        {12, sixes, 28},
        {6, sixes, 36},
        {17, {5, 5, 2, 5, 5, 5}, 75},
        {17, {5, 5, 2, 5, 5, 1}, 0},
        {15, {3, 3, 3, 3, 5, 5}, 49},
        {15, {4, 4, 4, 2, 2, 2}, 46},  // two triples: the lower gives the pair
        {15, {4, 4, 4, 1, 2, 3}, 0},
        {13, {1, 2, 3, 4, 5, 5}, 35},
        {13, {2, 3, 4, 5, 6, 6}, 0},
        {14, {2, 3, 4, 5, 6, 6}, 45},
        {14, {1, 2, 3, 4, 5, 1}, 0},
        {12, {2, 2, 2, 5, 5, 1}, 16},
        {12, {2, 2, 5, 5, 1, 3}, 0},
        {16, {3, 3, 3, 3, 6, 6}, 52},
        {9, {1, 2, 3, 4, 5, 6}, 21},
        {10, {1, 1, 1, 2, 2, 2}, 9},
        {2, {2, 2, 1, 1, 1, 1}, 4},
    };
    for (const auto& [row, dice, score] : cases) EXPECT_EQ(score, ScoreOf(row, dice)) << "row " << row;
    // Rows 7, 8, 11, 18 and 19 are computed, and rows 0 and 20 lie outside the sheet, so none of
    // them score even six sixes.
    for (const std::int32_t row : {0, 7, 8, 11, 18, 19, 20}) EXPECT_EQ(0, ScoreOf(row, sixes)) << row;
}

TEST(YambSheet, DifferenceBonusAndTotalsOfAColumn) {
    // Ones 3, maximum 27, minimum 12: (27 - 12) x 3 = 45; the minimum at the maximum gives 0.
    for (const auto& [min, difference] : {std::pair{12, 45}, std::pair{27, 0}, std::pair{28, 0}}) {
        TSheet sheet;
        sheet.SetValue(2, 1, 3);
        sheet.SetValue(2, 9, 27);
        // Row 11 stays blank while the minimum in row 10 is still missing.
        EXPECT_EQ("", sheet.CellText(2, 11));
        sheet.SetValue(2, 10, min);
        // A minimum above the maximum (28 against 27) also gives 0, so the difference never turns
        // negative here.
        EXPECT_EQ(difference, sheet.Value(2, 11)) << min;
        EXPECT_EQ(std::to_string(difference), sheet.CellText(2, 11));
    }
    TSheet sheet;
    sheet.SetValue(1, 1, 3);
    sheet.SetValue(1, 9, 27);
    // Six twos put a minimum of 12 into row 10. Row 11 becomes (27 - 12) x 3 = 45, and its message
    // goes out before the cell's own.
    const TScoreResult result = ScoreRow(sheet, 1, 10, TDiceValues{2, 2, 2, 2, 2, 2}, false);
    EXPECT_EQ((std::vector<TScoreMessage>{{1, 11, 45}, {1, 10, 12}}), result.Messages);
    EXPECT_EQ(3 + 45, sheet.ColumnTotal(1)) << "rows 9 and 10 count only through the difference";

    // Three of each face is par; 63 decides the bonus before the last upper row is written.
    TSheet upper;
    // Rows 1..5 get 3, 6, 9, 12 and 15, which is three of each face and 45 in all.
    for (std::int32_t row = 1; row <= 5; ++row) upper.SetValue(3, row, 3 * row);
    // Before row 6 is written, row 7 shows how far the column stands from par, and row 8 (the
    // bonus) is still undecided.
    EXPECT_EQ("+ 0", upper.CellText(3, 7));
    EXPECT_EQ("", upper.CellText(3, 8));
    // Four sixes give 24 in row 6, so the upper sum is 45 + 24 = 69, which reaches 63. The bonus
    // of 30 is therefore sent first, and the column total becomes 69 + 30 = 99.
    const TScoreResult last = ScoreRow(upper, 3, 6, TDiceValues{6, 6, 6, 6, 1, 1}, true);
    EXPECT_EQ((std::vector<TScoreMessage>{{3, 8, 30}, {3, 6, 24}}), last.Messages);
    EXPECT_EQ("69", upper.CellText(3, 7));
    EXPECT_EQ("30", upper.CellText(3, 8));
    EXPECT_EQ(99, upper.ColumnTotal(3));
    TSheet low;
    // Here row 6 gets only two sixes, 12, so the upper sum is 57, below 63. The bonus is decided
    // as 0 and shows as "X".
    for (std::int32_t row = 1; row <= 5; ++row) low.SetValue(1, row, 3 * row);
    EXPECT_EQ((std::vector<TScoreMessage>{{1, 8, 0}, {1, 6, 12}}),
              ScoreRow(low, 1, 6, TDiceValues{6, 6, 1, 1, 1, 2}, true).Messages);
    EXPECT_EQ("X", low.CellText(1, 8));
    EXPECT_EQ("57", low.CellText(1, 7));

    TSheet lower;
    ScoreRow(lower, 2, 17, TDiceValues{6, 6, 6, 6, 6, 6}, false);
    ScoreRow(lower, 2, 13, TDiceValues{1, 2, 3, 4, 5, 5}, false);
    // Column 2 now holds 136 + 35 = 171, and both row 18 and row 19 show that figure.
    EXPECT_EQ("171", lower.CellText(2, 18));
    EXPECT_EQ("171", lower.CellText(2, 19));
    // Column 4's large straight adds 45, and Total sums every column.
    ScoreRow(lower, 4, 14, TDiceValues{1, 2, 3, 4, 5, 6}, false);
    EXPECT_EQ(171 + 45, lower.Total());
    // ScoreRow on a cell that is already written returns no messages.
    EXPECT_TRUE(ScoreRow(lower, 2, 17, TDiceValues{6, 6, 6, 6, 6, 6}, false).Messages.empty()) << "written once";
}

// CellAllowed takes the sheet, the column, the row, the called row (or NoCall) and the number of
// rolls made so far.
TEST(YambSheet, WhichCellsMayBeWritten) {
    TSheet sheet;
    // Column 1 from the top, column 3 from the bottom (the computed rows never block).
    EXPECT_TRUE(CellAllowed(sheet, 1, 1, NoCall, 2));
    EXPECT_FALSE(CellAllowed(sheet, 1, 2, NoCall, 2));
    EXPECT_TRUE(CellAllowed(sheet, 3, 17, NoCall, 2));
    EXPECT_FALSE(CellAllowed(sheet, 3, 1, NoCall, 2));
    EXPECT_FALSE(CellAllowed(sheet, 3, 16, NoCall, 2));
    sheet.SetValue(1, 1, 3);
    EXPECT_TRUE(CellAllowed(sheet, 1, 2, NoCall, 2));
    // Once rows 1..6 are written, the next cell from the top is row 9.
    for (std::int32_t row = 1; row <= 6; ++row) sheet.SetValue(1, row, 0);
    EXPECT_TRUE(CellAllowed(sheet, 1, 9, NoCall, 2)) << "rows 7 and 8 are skipped";
    // Column 3 is full except rows 1 and 2, so working from the bottom, only row 2 is open.
    TSheet up = SheetWithFree({{3, 1}, {3, 2}}, {3});
    EXPECT_TRUE(CellAllowed(up, 3, 2, NoCall, 2));
    EXPECT_FALSE(CellAllowed(up, 3, 1, NoCall, 2));
    // Column 2 always; column 4 only after the first roll, without a call.
    for (const std::int32_t row : {1, 9, 17}) EXPECT_TRUE(CellAllowed(sheet, 2, row, NoCall, 3));
    // Column 4 without a call opens only when the roll count is 1.
    EXPECT_TRUE(CellAllowed(sheet, 4, 5, NoCall, 1));
    EXPECT_FALSE(CellAllowed(sheet, 4, 5, NoCall, 2));
    // With a call only the called cell, whatever the roll.
    for (const std::int32_t rolls : {1, 2, 3}) {
        EXPECT_TRUE(CellAllowed(sheet, 4, 12, 12, rolls));
        EXPECT_FALSE(CellAllowed(sheet, 4, 13, 12, rolls));
        EXPECT_FALSE(CellAllowed(sheet, 2, 12, 12, rolls));
    }
    // Computed rows, rows outside 1..19 and column 5 never open.
    for (const std::int32_t row : {0, 7, 8, 11, 18, 19, 20}) EXPECT_FALSE(CellAllowed(sheet, 2, row, NoCall, 1));
    EXPECT_FALSE(CellAllowed(sheet, 5, 1, NoCall, 1));

    // With columns 1..3 full and only column 4 free, a call is needed after the first roll. It is
    // not needed once a call is made, after the second roll, or when column 2 still has a free
    // cell.
    const TSheet open = SheetWithFree({{4, 1}}, {1, 2, 3});
    EXPECT_TRUE(NeedToCall(open, NoCall, 1));
    EXPECT_FALSE(NeedToCall(open, 1, 1));
    EXPECT_FALSE(NeedToCall(open, NoCall, 2));
    EXPECT_FALSE(NeedToCall(SheetWithFree({{2, 5}}, {1, 2, 3}), NoCall, 1));
}

TEST(YambTables, HoldTheirCountsAndOnlySheetCells) {
    EXPECT_EQ(147u, List(TList::A).size());
    EXPECT_EQ(52u, List(TList::B).size());
    EXPECT_EQ(121u, List(TList::C).size());
    EXPECT_EQ(42u, List(TList::D).size());
    for (const TList list : {TList::A, TList::B, TList::C, TList::D})
        for (const TListEntry& e : List(list)) {
            EXPECT_TRUE(e.Cell.Column >= 1 && e.Cell.Column <= Columns) << e.Cell.Column;
            EXPECT_FALSE(IsComputedRow(e.Cell.Row)) << e.Cell.Row;
            EXPECT_TRUE(e.Cell.Row >= 1 && e.Cell.Row <= RowCount) << e.Cell.Row;
            if (list == TList::B) {
                EXPECT_EQ(CallColumn, e.Cell.Column);
            }
            if (list == TList::C || list == TList::D) {
                EXPECT_NE(CallColumn, e.Cell.Column);
            }
        }
    // The conditions read as written: "1..12" on the minimum, "> 26" on the maximum.
    const TListEntry& between = List(TList::A)[std::size_t{12 + 4 + 4 + 4 + 4 + 4 + 4 + 7 + 3}];
    EXPECT_EQ((TCell{4, 10}), between.Cell);
    EXPECT_EQ(TListEntry::TKind::Between, between.Kind);
    EXPECT_EQ(1, between.Low);
    EXPECT_EQ(12, between.High);
    // List D ends with an Any entry on pass 3, which is the last fallback.
    EXPECT_EQ(TListEntry::TKind::Any, List(TList::D).back().Kind);
    EXPECT_EQ(3, List(TList::D).back().Pass);
}

TEST(YambAuto, FirstRollsAndCalls) {
    // Six sixes: held, written at once in column 3's Yamb.
    {
        const TSheet sheet;
        const TAutoMove move = AutoMove(sheet, TDiceValues{6, 6, 6, 6, 6, 6}, NoCall, 1);
        // A Call of 0 means this move makes no call.
        EXPECT_EQ(0, move.Call);
        EXPECT_TRUE(move.Score);
        EXPECT_EQ((TCell{3, 17}), move.Cell);
    }
    // 1..6: the large straight is called, 2..6 held; later rolls keep to the call and the
    // third writes it.
    {
        const TSheet sheet;
        const TDiceValues dice{1, 2, 3, 4, 5, 6};
        const TAutoMove first = AutoMove(sheet, dice, NoCall, 1);
        EXPECT_EQ(14, first.Call);
        EXPECT_FALSE(first.Score);
        // Only the 1 is rolled again.
        EXPECT_EQ((std::array<bool, 6>{false, true, true, true, true, true}), first.Hold);
        const TAutoMove second = AutoMove(sheet, TDiceValues{3, 2, 3, 4, 5, 6}, 14, 2);
        // A turn that is already called makes no new call on later rolls.
        EXPECT_EQ(0, second.Call);
        EXPECT_FALSE(second.Score);
        const TAutoMove third = AutoMove(sheet, TDiceValues{1, 2, 3, 4, 5, 6}, 14, 3);
        EXPECT_TRUE(third.Score);
        EXPECT_EQ((TCell{4, 14}), third.Cell);
    }
    // Columns 1..3 full: the call list picks the row before anything else.
    {
        // The default columns 1..4 are full except cells (4, 2) and (4, 16), so only column 4 is
        // left and any writing there needs a call.
        const TSheet sheet = SheetWithFree({{4, 2}, {4, 16}});
        const TTarget target = ChooseTarget(sheet, TDiceValues{4, 4, 4, 4, 1, 2}, NoCall, 1);
        EXPECT_EQ(16, target.Call);
        EXPECT_EQ((TCell{4, 16}), target.Cell);
        const TTarget any = ChooseTarget(SheetWithFree({{4, 13}}), TDiceValues{6, 6, 6, 6, 1, 2}, NoCall, 1);
        EXPECT_EQ(13, any.Call) << "the second pass takes any free row";
    }
}

TEST(YambAuto, HoldsForEachRow) {
    const TDiceValues dice{2, 6, 1, 6, 4, 2};
    using H = std::array<bool, 6>;
    const std::pair<std::int32_t, H> cases[] = {
        {6, {false, true, false, true, false, false}},
        {9, {false, true, false, true, true, false}},
        {10, {true, false, true, false, false, true}},
        {12, {false, true, false, true, false, false}},  // tie of 2 and 6: the higher
        {13, {true, false, true, false, true, false}},
        {14, {true, true, false, false, true, false}},
        {15, {true, true, false, true, false, true}},
        {7, {}},
    };
    // Against dice 2, 6, 1, 6, 4, 2, row 6 keeps the sixes, row 9 keeps the high dice 6, 6, 4, row
    // 10 keeps the low dice 2, 1, 2, and the computed row 7 keeps nothing.
    for (const auto& [row, hold] : cases) EXPECT_EQ(hold, HoldForRow(row, dice)) << row;
    // In row 15, the triple of 3s and the pair of 5s are kept, and the lone 1 is rolled again.
    EXPECT_EQ((H{true, true, true, true, true, false}), HoldForRow(15, TDiceValues{3, 5, 3, 3, 5, 1}));
}

TEST(YambAuto, FinalCellFallsBackThroughTheLists) {
    // Nothing scores in column 1's only free row: list D's last pass still writes it.
    const TSheet sheet = SheetWithFree({{1, 12}}, {1, 2, 3});
    EXPECT_EQ((TCell{1, 12}), ChooseFinalCell(sheet, TDiceValues{1, 2, 3, 4, 6, 6}, NoCall, 3));
    // A call of row 9 sends the final cell to (4, 9) even on an empty sheet.
    EXPECT_EQ((TCell{4, 9}), ChooseFinalCell(TSheet{}, TDiceValues{1, 2, 3, 4, 6, 6}, 9, 3));
    // An empty sheet and a small straight: column 3 writes from the bottom, so the straight
    // goes to column 2.
    EXPECT_EQ((TCell{2, 13}), ChooseFinalCell(TSheet{}, TDiceValues{1, 2, 3, 4, 5, 5}, NoCall, 3));
}

TEST(YambAuto, WholeGamesFillEverySheet) {
    for (const std::uint32_t seed : {1u, 77u, 20260u}) {
        TSheet sheet;
        const std::int32_t turns =
            dice_test::PlayUntilFull<TDiceValues>(sheet, seed, [seed](const TTurn& turn, auto&, std::int32_t before) {
                ASSERT_NE(0, turn.Cell.Row) << "seed " << seed << " turn " << before;
                ASSERT_FALSE(turn.Result.Messages.empty());
                if (turn.Call) {
                    EXPECT_EQ((TCell{4, turn.Call}), turn.Cell);
                }
            });
        // Four columns of 14 writable rows each take 56 turns.
        EXPECT_EQ(4 * 14, turns) << "one cell a turn";
        EXPECT_TRUE(sheet.Full());
        for (std::int32_t k = 1; k <= Columns; ++k) {
            // Each column's bonus row and difference row must end up decided.
            EXPECT_TRUE(sheet.Decided(k, 8));
            EXPECT_TRUE(sheet.Decided(k, 11));
        }
        EXPECT_GT(sheet.Total(), 0);
    }
}

TEST(YambSheet, CellsOutOfRangeAreIgnored) {
    TSheet sheet;
    const TSheet before = sheet;
    // Each pair lies outside columns 1..4 or rows 1..19.
    for (const auto& [column, row] : {std::pair{0, 1}, {5, 1}, {1, 0}, {1, 20}, {-1, -1}, {255, 255}}) {
        sheet.SetValue(column, row, 99);
        sheet.Decide(column, row, 99);
        EXPECT_TRUE(ScoreRow(sheet, column, row, TDiceValues{6, 6, 6, 6, 6, 6}, false).Messages.empty());
        EXPECT_FALSE(CellAllowed(sheet, column, row, NoCall, 1));
        EXPECT_FALSE(CellAllowed(sheet, column, row, row, 1));
        EXPECT_EQ("", sheet.CellText(column, row));
    }
    // After all the writes, the sheet must still equal its untouched copy.
    EXPECT_EQ(before, sheet);
    // A called row outside the sheet calls nothing that could be written.
    for (const std::int32_t called : {0, 20, 255})
        for (std::int32_t row = 1; row <= RowCount; ++row) EXPECT_FALSE(CellAllowed(sheet, 4, row, called, 2)) << called;
}

}  // namespace

}  // namespace yamb_model_test
