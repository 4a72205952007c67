/*
 * Tests the Triple Yatzy rules model. ScoreOf scores one cell for a column and a row. TSheet keeps
 * each column's cells, its par text, its bonus and its totals. ScoreRow writes a cell and returns
 * the messages to send. The automatic player is tested in layers: AimOf rates a row and picks
 * holds, ChooseTarget and HoldForTarget pick the cell to roll for, ChooseFinalCell picks where to
 * write, and AutoMove decides between rolling on and writing. A seeded whole game then checks that
 * together they fill the sheet one cell per turn.
 */
#include "games/dice/TripleYatzyModel.h"

#include "tests/games/dice/DiceCases.h"

#include <gtest/gtest.h>


namespace triple_yatzy_model_test {

using namespace TripleYatzyModel;

namespace {

using dice_test::DiceName;

using THolds = std::array<bool, DiceCount>;

// A sheet with every cell written (with 0) except the cells given.
TSheet SheetWithFree(std::initializer_list<TCell> free) {
    // The next line names the columns 1, 2 and 3 by hand, so the assert fails the build if the
    // column count changes and a column would go unfilled.
    static_assert(Columns == 3);
    // Every cell of the three columns is written except those in free, so the choosers below can
    // only pick among the free cells.
    return dice_test::ColumnSheetWithFree<TSheet, RowCount>(free, {1, 2, 3});
}

TEST(TripleYatzyScore, AColumnCountsYatzysScoreItsNumberOfTimes) {
    const TDiceValues fives{5, 5, 5, 5, 5, 5};
    // Row 20 on six fives scores 6 x 5 + 50 = 80 in column 1, then doubles in column 2 and triples
    // in column 3.
    EXPECT_EQ(80, ScoreOf(1, 20, fives));
    EXPECT_EQ(160, ScoreOf(2, 20, fives));
    EXPECT_EQ(240, ScoreOf(3, 20, fives));
    // Row 17 with all six faces is worth 30 per column, so 90 in column 3. Two triples on row 14
    // sum to 21, doubled to 42.
    EXPECT_EQ(90, ScoreOf(3, 17, TDiceValues{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(42, ScoreOf(2, 14, TDiceValues{2, 2, 2, 5, 5, 5}));
    // Columns 0 and 4 lie outside the three columns. Rows 7, 8 and 21 hold the par text, the bonus
    // and the total, and rows 0 and 22 are off the sheet, so each scores 0 even for a Yatzy.
    for (const auto& [column, row] : {std::pair{0, 20}, {4, 20}, {2, 7}, {2, 8}, {2, 21}, {2, 0}, {2, 22}})
        EXPECT_EQ(0, ScoreOf(column, row, fives)) << column << "/" << row;
}

TEST(TripleYatzySheet, EachColumnHasItsOwnParBonusAndTotal) {
    // Four of each face in every upper row of column 3: 252 = 84 x 3 gives 150; one point
    // less gives 0 and "X".
    for (const auto& [last, bonus, text] : {std::tuple{72, 150, "150"}, std::tuple{71, 0, "X"}}) {
        SCOPED_TRACE(text);
        TSheet sheet;
        // Rows 1 to 5 at 12 x row are four of each face: 12 + 24 + 36 + 48 + 60 = 180. That is
        // exactly those rows' par in column 3, so row 7 reads "+ 0" and row 8 stays empty.
        for (std::int32_t row = 1; row <= 5; ++row) sheet.SetValue(3, row, 12 * row);
        EXPECT_EQ("+ 0", sheet.CellText(3, 7));
        EXPECT_EQ("", sheet.CellText(3, 8));
        EXPECT_EQ("+ 0", sheet.CellText(1, 7)) << "the other columns stay as they were";
        // The last upper row written by a score decides the bonus and sends it first.
        sheet.SetValue(3, 6, last);
        EXPECT_EQ(text, sheet.CellText(3, 8));
        // With all six upper rows written, row 7 shows the plain sum. 180 + 72 = 252 earns 150,
        // while 180 + 71 = 251 falls short and scores 0.
        EXPECT_EQ(std::to_string(180 + last), sheet.CellText(3, 7));
        EXPECT_EQ(180 + last + bonus, sheet.ColumnTotal(3));
        EXPECT_EQ(180 + last + bonus, sheet.Total());
    }
    TSheet sheet;
    for (std::int32_t row = 1; row <= 5; ++row) sheet.SetValue(3, row, 12 * row);
    const TScoreResult result = ScoreRow(sheet, 3, 6, TDiceValues{6, 6, 6, 6, 1, 2}, false);
    EXPECT_EQ(72, result.Score);
    // The bonus message {3, 8, 150} comes before the row 6 score that triggered it.
    EXPECT_EQ((std::vector<TScoreMessage>{{3, 8, 150}, {3, 6, 72}}), result.Messages);
    EXPECT_TRUE(sheet.BonusDecided(3));
    // Column 2 below par: "- n"; the bonus waits for all six rows even past 168.
    sheet.SetValue(2, 1, 2);
    // Par for row 1 in column 2 is 4 x 1 x 2 = 8, so a written 2 shows "- 6".
    EXPECT_EQ("- 6", sheet.CellText(2, 7));
    TSheet early;
    for (std::int32_t row = 2; row <= 6; ++row) early.SetValue(1, row, 6 * row);
    // Rows 2 to 6 at 6 x row sum to 120, already past column 1's par of 84. The bonus text shows
    // while row 1 is still free.
    EXPECT_EQ("50", early.CellText(1, 8));
    // A lower-row score sends only its own message. The bonus message {1, 8, 50} goes out only
    // with the last upper row, row 1.
    EXPECT_EQ((std::vector<TScoreMessage>{{1, 9, 12}}), ScoreRow(early, 1, 9, TDiceValues{6, 6, 1, 2, 3, 4}, false).Messages);
    EXPECT_EQ((std::vector<TScoreMessage>{{1, 8, 50}, {1, 1, 1}}),
              ScoreRow(early, 1, 1, TDiceValues{6, 6, 1, 2, 3, 4}, false).Messages);
    // A written cell is not written again; a Yatzy by a person plays its sound.
    EXPECT_TRUE(ScoreRow(early, 1, 1, TDiceValues{1, 1, 1, 1, 1, 1}, false).Messages.empty());
    EXPECT_TRUE(ScoreRow(early, 2, 20, TDiceValues{5, 5, 5, 5, 5, 5}, false).YatzySound);
    // The Yatzy is also written into the sheet: 80 doubled in column 2.
    EXPECT_EQ(160, early.Value(2, 20));
    // The same Yatzy with the last argument true plays no sound.
    EXPECT_FALSE(ScoreRow(early, 3, 20, TDiceValues{5, 5, 5, 5, 5, 5}, true).YatzySound);
}

TEST(TripleYatzyAuto, AimsAndHoldsFollowTheDice) {
    struct Case {
        std::int32_t row;
        TDiceValues dice;
        std::int32_t aim;
        THolds hold;
    };
    // Each case gives the aim and holds AimOf returns for a row. A made combination aims at 100 or
    // more: rows 11 and 14 at 100, 15 at 101, 16 at 102 and 17 at 103. Otherwise the aim is what
    // the row would score if the held faces were completed. Row 9 on a pair of fives aims at 10,
    // and row 20 on a pair of fives aims at 6 x 5 + 50 = 80.
    const Case cases[] = {
        {4, {4, 1, 4, 2, 3, 5}, 24, {1, 0, 1, 0, 0, 0}},
        {9, {1, 3, 3, 5, 5, 2}, 10, {0, 0, 0, 1, 1, 0}},
        {9, {1, 3, 2, 5, 6, 4}, 12, {0, 0, 0, 0, 1, 0}},
        {10, {6, 6, 3, 3, 5, 5}, 22, {1, 1, 0, 0, 1, 1}},
        {10, {4, 4, 1, 6, 2, 3}, 20, {1, 1, 0, 1, 0, 0}},
        {10, {1, 2, 3, 4, 5, 6}, 22, {0, 0, 0, 0, 1, 1}},
        {10, {2, 2, 2, 2, 2, 2}, 22, {0, 0, 0, 0, 0, 0}},
        {11, {1, 1, 4, 4, 6, 6}, 100, {1, 1, 1, 1, 1, 1}},
        {11, {3, 3, 3, 3, 2, 2}, 30, {0, 0, 0, 0, 0, 0}},
        {11, {3, 3, 2, 2, 5, 1}, 20, {1, 1, 1, 1, 1, 0}},
        {11, {3, 3, 1, 4, 5, 6}, 24, {1, 1, 0, 0, 0, 1}},
        {11, {1, 2, 3, 4, 5, 6}, 30, {0, 0, 0, 0, 0, 1}},
        {12, {2, 5, 2, 5, 2, 5}, 15, {0, 1, 0, 1, 0, 1}},
        {12, {2, 5, 2, 1, 3, 4}, 6, {1, 0, 1, 0, 0, 0}},
        {13, {6, 6, 6, 6, 6, 1}, 24, {1, 1, 1, 1, 0, 0}},
        {13, {3, 3, 3, 6, 6, 1}, 12, {1, 1, 1, 0, 0, 0}},
        {14, {2, 2, 2, 5, 5, 5}, 100, {1, 1, 1, 1, 1, 1}},
        {14, {4, 4, 4, 6, 6, 1}, 30, {1, 1, 1, 1, 1, 0}},
        {14, {4, 4, 4, 4, 4, 4}, 30, {1, 1, 1, 0, 0, 0}},
        {14, {6, 6, 6, 6, 6, 6}, 33, {1, 1, 1, 0, 0, 0}},
        {14, {4, 4, 4, 1, 2, 3}, 21, {1, 1, 1, 0, 0, 1}},
        {14, {1, 2, 3, 4, 5, 6}, 33, {0, 0, 0, 0, 0, 1}},
        {14, {5, 5, 1, 2, 3, 4}, 27, {1, 1, 0, 0, 0, 1}},
        {15, {1, 2, 3, 4, 5, 5}, 101, {1, 1, 1, 1, 1, 0}},
        {15, {1, 1, 3, 4, 6, 6}, 15, {1, 0, 1, 1, 0, 0}},
        {16, {6, 2, 3, 4, 5, 5}, 102, {1, 1, 1, 1, 1, 0}},
        {17, {1, 2, 3, 4, 5, 6}, 103, {1, 1, 1, 1, 1, 1}},
        {17, {1, 1, 3, 4, 5, 6}, 30, {1, 0, 1, 1, 1, 1}},
        {18, {5, 5, 3, 3, 3, 1}, 19, {1, 1, 1, 1, 1, 0}},
        {18, {6, 6, 6, 2, 2, 2}, 22, {1, 1, 1, 1, 1, 0}},
        {18, {4, 4, 4, 6, 5, 1}, 24, {1, 1, 1, 1, 0, 0}},
        {18, {6, 6, 6, 6, 6, 6}, 28, {1, 1, 1, 0, 0, 0}},
        {18, {4, 4, 4, 4, 4, 4}, 24, {1, 1, 1, 0, 0, 0}},
        {18, {6, 6, 4, 4, 1, 2}, 26, {1, 1, 1, 1, 0, 0}},
        {18, {3, 3, 1, 2, 5, 6}, 21, {1, 1, 0, 0, 0, 1}},
        {18, {1, 2, 3, 4, 5, 6}, 28, {0, 0, 0, 0, 0, 1}},
        {18, {1, 2, 3, 4, 5, 5}, 23, {0, 0, 0, 1, 1, 1}},
        {19, {1, 4, 6, 2, 5, 3}, 36, {0, 1, 1, 0, 1, 0}},
        {20, {2, 2, 5, 5, 1, 3}, 80, {0, 0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << DiceName(c.dice) << " row " << c.row);
        // AimOf takes no sheet and no column, so an aim depends on the row and the dice alone.
        const TAim aim = AimOf(c.row, c.dice);
        EXPECT_EQ(c.aim, aim.Aim);
        EXPECT_EQ(c.hold, aim.Hold);
    }
}

TEST(TripleYatzyAuto, TheTargetIsTheHighestAimUnlessFourHighDiceShow) {
    struct Case {
        const char* name;
        TSheet sheet;
        TDiceValues dice;
        TCell target;
        THolds hold;
    };
    // Each case pairs a sheet and dice with the cell ChooseTarget should pick and the holds
    // HoldForTarget gives for that cell.
    const Case cases[] = {
        // A fresh sheet: row 20's 6f + 50 beats everything below 100.
        {"pair of fives", TSheet(), {5, 5, 1, 2, 3, 6}, {1, 20}, {1, 1, 0, 0, 0, 0}},
        {"full straight", TSheet(), {1, 2, 3, 4, 5, 6}, {1, 17}, {1, 1, 1, 1, 1, 1}},
        {"three pairs", TSheet(), {1, 1, 2, 2, 3, 3}, {1, 11}, {1, 1, 1, 1, 1, 1}},
        {"two triples", TSheet(), {2, 2, 2, 3, 3, 3}, {1, 14}, {1, 1, 1, 1, 1, 1}},
        {"four fours", TSheet(), {4, 4, 2, 4, 4, 1}, {1, 4}, {1, 1, 0, 1, 1, 0}},
        {"four threes stay on row 20", TSheet(), {3, 3, 2, 3, 3, 1}, {1, 20}, {1, 1, 0, 1, 1, 0}},
        // Four sixes with row 6 free in column 2 only.
        {"four sixes", SheetWithFree({{2, 6}, {1, 20}, {3, 20}}), {6, 1, 6, 6, 2, 6}, {2, 6}, {1, 0, 1, 1, 0, 1}},
        // Equal aims: the first row, the first column.
        {"later columns need a higher aim", SheetWithFree({{2, 20}, {3, 20}}), {5, 5, 1, 2, 3, 6}, {2, 20},
         {1, 1, 0, 0, 0, 0}},
        // An empty hold set holds the highest face present.
        {"row 10 on six twos", SheetWithFree({{3, 10}}), {2, 2, 2, 2, 2, 2}, {3, 10}, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // HoldForTarget sees only the chosen cell and the dice, so the holds follow from the
        // target and not from the sheet.
        const TCell target = ChooseTarget(c.sheet, c.dice);
        EXPECT_EQ(c.target.Column, target.Column);
        EXPECT_EQ(c.target.Row, target.Row);
        EXPECT_EQ(c.hold, HoldForTarget(target, c.dice));
    }
}

TEST(TripleYatzyAuto, TheFinalCellFollowsTheStepsAndTheColumnRules) {
    struct Case {
        const char* name;
        TSheet sheet;
        TDiceValues dice;
        TCell cell;
    };
    // behind has column 2's row 1 at 0, below par. ahead has column 1 above par and column 3 at
    // par, while column 2 is left untouched at "+ 0".
    TSheet behind;
    behind.SetValue(2, 1, 0);  // column 2 below par
    TSheet ahead;
    ahead.SetValue(1, 1, 10);  // column 1 above par, columns 2 and 3 at "+ 0"
    ahead.SetValue(3, 1, 0);
    // Each case gives the cell ChooseFinalCell should write for the sheet and dice, which decides
    // between columns by their par state.
    const Case cases[] = {
        {"a full straight, tripled", TSheet(), {1, 2, 3, 4, 5, 6}, {3, 17}},
        {"a Yatzy", TSheet(), {2, 2, 2, 2, 2, 2}, {3, 20}},
        {"four sixes and a pair go to row 6 in the top column at par", TSheet(), {6, 6, 6, 6, 1, 1}, {3, 6}},
        {"three fives are short of 20: the lowest column of the highest step", TSheet(), {5, 5, 5, 1, 2, 3}, {1, 12}},
        {"five twos behind par", behind, {2, 2, 2, 2, 2, 3}, {2, 2}},
        {"four ones, only a column at par", ahead, {1, 1, 1, 1, 2, 3}, {2, 1}},
        {"pairs of sixes and fives", SheetWithFree({{1, 10}, {3, 10}}), {6, 6, 5, 5, 1, 2}, {3, 10}},
        {"a low house falls to the pair of sixes, high", TSheet(), {1, 1, 1, 6, 6, 3}, {3, 9}},
        {"a house goes low", TSheet(), {5, 5, 5, 6, 6, 3}, {1, 18}},
        {"chance of 27 only", SheetWithFree({{2, 19}, {3, 19}}), {6, 6, 6, 5, 3, 1}, {2, 19}},
        // Nothing scores: the first free row of the order, its lowest column.
        {"a zero when nothing scores", SheetWithFree({{2, 15}, {3, 15}, {1, 2}}), {1, 1, 3, 3, 4, 6}, {2, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCell cell = ChooseFinalCell(c.sheet, c.dice);
        EXPECT_EQ(c.cell.Column, cell.Column);
        EXPECT_EQ(c.cell.Row, cell.Row);
    }
    // 1..6: row 17 in column 3, 90.
    TSheet sheet;
    // The third argument is the roll count. A full straight holds all six dice, so AutoMove writes
    // on the first roll.
    const TAutoMove move = AutoMove(sheet, TDiceValues{1, 2, 3, 4, 5, 6}, 1);
    EXPECT_TRUE(move.Score) << "all six held";
    EXPECT_EQ((TCell{3, 17}), move.Cell);
    // Writing row 17 in column 3 with the last argument true gives 30 x 3 = 90.
    EXPECT_EQ(90, ScoreRow(sheet, move.Cell.Column, move.Cell.Row, TDiceValues{1, 2, 3, 4, 5, 6}, true).Score);
    // After the third roll it writes even when it would roll on.
    EXPECT_FALSE(AutoMove(TSheet(), TDiceValues{1, 1, 2, 3, 5, 6}, 2).Score);
    // On roll 2 the same dice roll on. Roll 3 is the last, so AutoMove must write.
    EXPECT_TRUE(AutoMove(TSheet(), TDiceValues{1, 1, 2, 3, 5, 6}, 3).Score);
    // A sheet with no free cell leaves ChooseFinalCell nothing to pick, and it returns a default
    // TCell.
    EXPECT_EQ((TCell{}), ChooseFinalCell(SheetWithFree({}), TDiceValues{1, 2, 3, 4, 5, 6}));
}

TEST(TripleYatzyAuto, WholeTurnsFillTheSheetOneCellEach) {
    // Each seed plays a full game. The callback checks that every turn names a real row, took at
    // most three rolls, and wrote a value matching both the sheet and ScoreOf.
    for (const std::uint32_t seed : {1u, 1000u, 20240601u}) {
        SCOPED_TRACE(seed);
        TSheet sheet;
        const std::int32_t turns =
            dice_test::PlayUntilFull<TDiceValues>(sheet, seed, [&sheet](const TTurn& turn, const TDiceValues& dice, auto) {
                ASSERT_NE(0, turn.Cell.Row);
                EXPECT_LE(turn.Rolls, 3);
                EXPECT_EQ(turn.Result.Score, sheet.Value(turn.Cell.Column, turn.Cell.Row));
                EXPECT_EQ(ScoreOf(turn.Cell.Column, turn.Cell.Row, dice), turn.Result.Score);
            });
        // 54 turns means three columns of 18 writable rows, one cell per turn, so no turn writes
        // twice or skips a cell.
        EXPECT_EQ(3 * 18, turns);
        // Once the sheet is full, every column's bonus has been decided, whether earned or not.
        for (std::int32_t k = 1; k <= Columns; ++k) EXPECT_TRUE(sheet.BonusDecided(k));
        EXPECT_GT(sheet.Total(), 0);
    }
}

}  // namespace

}  // namespace triple_yatzy_model_test
