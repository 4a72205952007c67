/*
 * Checks the Yatzy rules model by its observable results: ScoreOf and ScoreAll on six-dice rolls,
 * how a TSheet shows and totals its rows, how ScoreRow writes a row and emits score messages with
 * the upper bonus, and how the automatic player picks targets, holds and final rows. SheetWithFree
 * builds nearly full sheets, so the choice tests see only a few free rows. The last test plays
 * whole sheets through PlayAutomaticTurn with a seeded TGameRandom, so its outcome depends on the
 * seed alone.
 */
#include "games/dice/YatzyModel.h"

#include "tests/games/dice/DiceCases.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace yatzy_model_test {

using namespace YatzyModel;

namespace {

using dice_test::DiceName;

// A sheet with every row written (with 0) except the rows given.
TSheet SheetWithFree(std::initializer_list<std::int32_t> free) {
    TSheet sheet;
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        bool keep = false;
        for (const std::int32_t f : free) keep |= f == row;
        // Computed rows report not free, so the RowFree check leaves them untouched. Every other
        // row outside the list gets a written 0, which counts as taken and shows as X.
        if (!keep && sheet.RowFree(row)) sheet.SetRowValue(row, 0);
    }
    return sheet;
}

TEST(YatzyScore, RowsScoreTheExampleRolls) {
    struct Case {
        TDiceValues dice;
        std::int32_t row, score;
    };
    // Each case is one roll scored on one row. The yatzy row adds 50 to the dice sum: six threes
    // give 18 + 50 = 68 and six sixes 36 + 50 = 86. Full house takes a triple plus a pair of
    // another face, so 2,2,2,5,5,5 gives 15 + 4 = 19. Two pairs needs two different faces, so six
    // threes score 0 there.
    const Case cases[] = {
        {{3, 3, 3, 3, 3, 3}, 20, 68}, {{3, 3, 3, 3, 3, 3}, 13, 12}, {{3, 3, 3, 3, 3, 3}, 12, 9},
        {{3, 3, 3, 3, 3, 3}, 18, 0},  {{3, 3, 3, 3, 3, 3}, 3, 18},  {{3, 3, 3, 3, 3, 3}, 9, 6},
        {{3, 3, 3, 3, 3, 3}, 10, 0},  {{3, 3, 3, 3, 3, 3}, 11, 0},  {{3, 3, 3, 3, 3, 3}, 14, 0},
        {{2, 2, 2, 5, 5, 5}, 14, 21}, {{2, 2, 2, 5, 5, 5}, 18, 19}, {{2, 2, 2, 5, 5, 5}, 11, 0},
        {{2, 2, 2, 5, 5, 5}, 10, 14}, {{2, 2, 2, 5, 5, 5}, 12, 15}, {{2, 2, 2, 5, 5, 5}, 9, 10},
        {{1, 2, 3, 4, 5, 6}, 15, 15}, {{1, 2, 3, 4, 5, 6}, 16, 20}, {{1, 2, 3, 4, 5, 6}, 17, 30},
        {{1, 2, 3, 4, 5, 6}, 19, 21}, {{1, 2, 3, 4, 5, 6}, 9, 0},   {{1, 2, 3, 4, 5, 6}, 4, 4},
        {{6, 6, 5, 5, 4, 4}, 11, 30}, {{6, 6, 5, 5, 4, 4}, 10, 22}, {{6, 6, 5, 5, 4, 4}, 9, 12},
        {{6, 6, 5, 5, 4, 4}, 18, 0},  {{6, 6, 5, 5, 4, 4}, 12, 0},  {{6, 6, 5, 5, 4, 4}, 16, 0},
        {{6, 6, 6, 6, 5, 5}, 13, 24}, {{6, 6, 6, 6, 5, 5}, 18, 28}, {{6, 6, 6, 6, 5, 5}, 10, 22},
        {{6, 6, 6, 6, 5, 5}, 12, 18}, {{6, 6, 6, 6, 5, 5}, 14, 0},  {{6, 6, 6, 6, 5, 5}, 11, 0},
        {{6, 6, 6, 6, 5, 5}, 20, 0},  {{6, 6, 6, 6, 5, 5}, 6, 24},
        {{1, 2, 3, 4, 5, 5}, 15, 15}, {{1, 2, 3, 4, 5, 5}, 16, 0},  {{1, 2, 3, 4, 5, 5}, 17, 0},
        {{2, 3, 4, 5, 6, 6}, 16, 20}, {{2, 3, 4, 5, 6, 6}, 15, 0},  {{1, 1, 1, 1, 1, 2}, 20, 0},
        {{6, 6, 6, 6, 6, 6}, 20, 86}, {{4, 4, 4, 1, 1, 2}, 18, 14},
        // Rows the sheet computes, and rows that do not exist, score nothing.
        {{6, 6, 6, 6, 6, 6}, 7, 0},   {{6, 6, 6, 6, 6, 6}, 8, 0},   {{6, 6, 6, 6, 6, 6}, 21, 0},
        {{6, 6, 6, 6, 6, 6}, 0, 0},   {{6, 6, 6, 6, 6, 6}, 22, 0},  {{6, 6, 6, 6, 6, 6}, -1, 0},
        // Dice not rolled yet show no face.
        {{0, 0, 0, 0, 0, 0}, 19, 0},  {{0, 0, 0, 0, 0, 0}, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << DiceName(c.dice) << " row " << c.row);
        EXPECT_EQ(ScoreOf(c.row, c.dice), c.score);
        // ScoreAll is indexed directly by row, so it is only looked up for rows 0 through
        // RowCount. Rows below 0 or past RowCount are checked through ScoreOf alone.
        if (c.row >= 0 && c.row <= RowCount) {
            EXPECT_EQ(ScoreAll(c.dice)[static_cast<std::size_t>(c.row)], c.score);
        }
    }
}

TEST(YatzySheet, UpperSumShowsParUntilFullAndTheBonusAtEightyFour) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> rows;
        std::string sumText, bonusText;
        std::int32_t bonus, total;
    };
    // Until all six upper rows are written, the sum cell shows the difference from par, four of
    // each written face. Rows 1 to 3 at 4, 8 and 9 against par 4 + 8 + 12 = 24 give "- 3". Once
    // written upper rows reach 84 the bonus shows 50 before the section is complete: 30 + 25 + 20
    // + 12 = 87 gives a total of 137. A full section below 84 shows X.
    const Case cases[] = {
        {"nothing written", {}, "+ 0", "", 0, 0},
        {"4, 8 and 9 in rows 1..3", {{1, 4}, {2, 8}, {3, 9}}, "- 3", "", 0, 21},
        {"above par", {{6, 30}}, "+ 6", "", 0, 30},
        {"four of each face", {{1, 4}, {2, 8}, {3, 12}, {4, 16}, {5, 20}, {6, 24}}, "84", "50", 50, 134},
        {"one point short", {{1, 3}, {2, 8}, {3, 12}, {4, 16}, {5, 20}, {6, 24}}, "83", "X", 0, 83},
        {"84 before the last upper row", {{6, 30}, {5, 25}, {4, 20}, {3, 12}}, "+ 15", "50", 50, 137},
        {"written zeros count", {{1, 0}, {19, 20}}, "- 4", "", 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSheet sheet;
        for (const auto& [row, value] : c.rows) sheet.SetRowValue(row, value);
        EXPECT_EQ(sheet.CellText(UpperSumRow), c.sumText);
        EXPECT_EQ(sheet.CellText(BonusRow), c.bonusText);
        EXPECT_EQ(sheet.Value(BonusRow), c.bonus);
        // Total adds the decided bonus to the written rows, and the total cell shows the same
        // number as text.
        EXPECT_EQ(sheet.Total(), c.total);
        EXPECT_EQ(sheet.CellText(TotalRow), std::to_string(c.total));
    }
}

TEST(YatzySheet, CellsShowNothingWhileFreeAndXForAWrittenZero) {
    TSheet sheet;
    for (std::int32_t row : {1, 9, 20}) EXPECT_EQ(sheet.CellText(row), "") << row;
    sheet.SetRowValue(1, 0);
    sheet.SetRowValue(9, 0);
    sheet.SetRowValue(20, 86);
    EXPECT_EQ(sheet.CellText(1), "X");
    EXPECT_EQ(sheet.CellText(9), "X");
    EXPECT_EQ(sheet.CellText(20), "86");
    EXPECT_EQ(sheet.CellText(0), "");
    EXPECT_EQ(sheet.CellText(22), "");
    // The computed rows never take a score.
    for (std::int32_t row : {UpperSumRow, BonusRow, TotalRow, 0, 22}) EXPECT_FALSE(sheet.RowFree(row)) << row;
    sheet.SetRowValue(99, 5);  // ignored, nothing written anywhere
    // Only row 20's 86 counts: the written zeros add nothing and no bonus has been decided.
    EXPECT_EQ(sheet.Total(), 86);
}

TEST(YatzyScoreRow, TheBonusGoesOutOnceAndBeforeTheRowThatDecidedIt) {
    TSheet sheet;
    for (std::int32_t row = 1; row <= 5; ++row) sheet.SetRowValue(row, 4 * row);  // 60, at par
    const TDiceValues sixes{6, 6, 6, 6, 1, 2};
    // Four sixes add 24 to the 60 already written, reaching 84 exactly.
    const TScoreResult result = ScoreRow(sheet, 6, sixes, false);
    EXPECT_EQ(result.Score, 24);
    // The bonus message comes before the row's own score message, and Total is 60 + 24 + 50 = 134.
    EXPECT_EQ(result.Messages, (std::vector<TScoreMessage>{{BonusRow, 50}, {6, 24}}));
    EXPECT_TRUE(sheet.BonusDecided());
    EXPECT_EQ(sheet.Total(), 134);

    // Reached early: given once, never sent again by later upper rows.
    TSheet early;
    early.SetRowValue(6, 36);
    early.SetRowValue(5, 30);
    const TDiceValues fours{4, 4, 4, 4, 4, 1};
    // 36 + 30 + 20 = 86 passes 84 while three upper rows are still free, so the bonus is decided
    // on this call.
    EXPECT_EQ(ScoreRow(early, 4, fours, true).Messages, (std::vector<TScoreMessage>{{BonusRow, 50}, {4, 20}}));
    const TDiceValues threes{3, 3, 1, 1, 2, 2};
    EXPECT_EQ(ScoreRow(early, 3, threes, true).Messages, (std::vector<TScoreMessage>{{3, 6}}));

    // Missed: decided as 0 with the sixth upper row.
    TSheet missed;
    for (std::int32_t row = 1; row <= 5; ++row) missed.SetRowValue(row, 0);
    // With 24 the finished section ends far below 84, so the bonus is decided as 0 and its cell
    // shows X.
    EXPECT_EQ(ScoreRow(missed, 6, sixes, false).Messages, (std::vector<TScoreMessage>{{BonusRow, 0}, {6, 24}}));
    EXPECT_EQ(missed.CellText(BonusRow), "X");
}

TEST(YatzyScoreRow, OnlyAPersonsYatzyPlaysTheSoundAndAWrittenRowStaysAsItIs) {
    TSheet sheet;
    const TDiceValues yatzy{5, 5, 5, 5, 5, 5};
    // With the flag true, the same yatzy plays no sound.
    EXPECT_FALSE(ScoreRow(sheet, YatzyRow, yatzy, true).YatzySound);
    TSheet person;
    EXPECT_TRUE(ScoreRow(person, YatzyRow, yatzy, false).YatzySound);
    TSheet noYatzy;
    const TDiceValues mixed{5, 5, 5, 5, 5, 1};
    const TScoreResult zero = ScoreRow(noYatzy, YatzyRow, mixed, false);
    EXPECT_FALSE(zero.YatzySound);
    // A failed yatzy still writes the row with 0 and sends that score.
    EXPECT_EQ(zero.Messages, (std::vector<TScoreMessage>{{YatzyRow, 0}}));

    // A second score for the same row, or a computed row, writes and sends nothing.
    EXPECT_TRUE(ScoreRow(person, YatzyRow, mixed, false).Messages.empty());
    // The row keeps the 80 of six fives (30 + 50) from the first call.
    EXPECT_EQ(person.Value(YatzyRow), 80);
    EXPECT_TRUE(ScoreRow(person, TotalRow, mixed, false).Messages.empty());
    EXPECT_TRUE(ScoreRow(person, 0, mixed, false).Messages.empty());
}

TEST(YatzyAutomaticPlayer, FinalRowsOnTheExampleRolls) {
    struct Case {
        const char* name;
        TSheet sheet;
        TDiceValues dice;
        std::int32_t row;
    };
    // The first two sheets differ only in whether row 6 is open. Four sixes score 24 in both row 6
    // and row 13, and row 6 is taken when it is free. When every free row scores 0, row 20 is
    // taken before row 9; a full sheet yields 0.
    const Case cases[] = {
        {"four sixes with rows 6 and 13 free take row 6", SheetWithFree({6, 13}), {6, 6, 6, 6, 2, 1}, 6},
        {"four sixes with row 13 free", SheetWithFree({13, 9}), {6, 6, 6, 6, 2, 1}, 13},
        {"a full straight", TSheet(), {1, 2, 3, 4, 5, 6}, 17},
        {"a yatzy first", TSheet(), {2, 2, 2, 2, 2, 2}, 20},
        {"a chance above 23", SheetWithFree({19, 1}), {2, 3, 4, 5, 6, 6}, 19},
        {"every free row scores 0: the fallback order", SheetWithFree({20, 9}), {1, 2, 3, 4, 5, 6}, 20},
        {"only an upper row left", SheetWithFree({4}), {1, 1, 2, 2, 3, 3}, 4},
        {"a full sheet has no row", SheetWithFree({}), {1, 1, 2, 2, 3, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseFinalRow(c.sheet, c.dice), c.row);
    }
}

TEST(YatzyAutomaticPlayer, TargetsAndHolds) {
    struct Case {
        const char* name;
        TSheet sheet;
        TDiceValues dice;
        std::int32_t rolls, target;
        std::array<bool, 6> hold;
    };
    // o and _ make the expected hold arrays read like the dice: o marks a die to hold in that
    // position.
    const bool o = true, _ = false;
    // The rolls field is the number of rolls already made. The same four fives aim at yatzy, row
    // 20, after one roll, but at four of a kind, row 13, after two.
    const Case cases[] = {
        {"four sixes aim at the sixes", TSheet(), {6, 6, 6, 6, 2, 1}, 1, 6, {o, o, o, o, _, _}},
        {"four fives with their row taken: a yatzy after one roll", SheetWithFree({1, 2, 3, 4, 6, 9, 10, 11, 12, 13, 20}),
         {5, 1, 5, 2, 5, 5}, 1, 20, {o, _, o, _, o, o}},
        {"the same after two rolls: four of a kind", SheetWithFree({1, 2, 3, 4, 6, 9, 10, 11, 12, 13, 20}),
         {5, 1, 5, 2, 5, 5}, 2, 13, {o, _, o, _, o, o}},
        {"two triples", TSheet(), {2, 5, 2, 5, 2, 5}, 2, 14, {o, o, o, o, o, o}},
        {"one missing for the large straight", SheetWithFree({16, 19}), {2, 3, 4, 6, 6, 1}, 1, 16,
         {o, o, o, o, _, _}},
        {"a pair and singles for three pairs", SheetWithFree({11}), {6, 6, 5, 3, 2, 1}, 2, 11,
         {o, o, _, _, _, _}},
        {"two pairs and a single for three pairs", SheetWithFree({11}), {6, 6, 5, 5, 3, 1}, 2, 11,
         {o, o, o, o, o, _}},
        {"full house from a triple and a pair", SheetWithFree({18, 12}), {2, 5, 2, 5, 2, 1}, 2, 18,
         {o, o, o, o, o, _}},
        {"a tie goes to the higher face", SheetWithFree({18}), {4, 4, 6, 6, 1, 3}, 2, 18, {o, o, o, o, _, _}},
        {"chance holds the high dice", SheetWithFree({19}), {1, 4, 5, 6, 2, 3}, 1, 19, {_, o, o, o, _, _}},
        {"the first free row when nothing fits", SheetWithFree({15, 16, 17}), {1, 1, 3, 3, 6, 6}, 2, 15,
         {o, _, o, _, _, _}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseTarget(c.sheet, c.dice, c.rolls), c.target);
        // HoldForTarget gets only the target row and the dice, so the holds do not depend on the
        // sheet.
        EXPECT_EQ(HoldForTarget(c.target, c.dice).Marks(), c.hold);
    }
}

TEST(YatzyAutomaticPlayer, HoldsEverythingAndScoresAtOnceWhenTheFirstRollCompletesTheTarget) {
    struct Case {
        const char* name;
        TDiceValues dice;
        std::int32_t row, score;
    };
    const Case cases[] = {
        {"a full straight", {1, 2, 3, 4, 5, 6}, 17, 30},
        {"one face on all six dice", {4, 4, 4, 4, 4, 4}, 20, 74},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSheet sheet;
        // The rolls argument is 1, and that roll already completes the target, so the move both
        // holds all six dice and scores.
        const TAutoMove move = AutoMove(sheet, c.dice, 1);
        EXPECT_TRUE(move.SetHolds);
        EXPECT_EQ(move.Hold, (std::array<bool, 6>{true, true, true, true, true, true}));
        EXPECT_TRUE(move.Score);
        EXPECT_EQ(move.Row, c.row);
        EXPECT_EQ(ScoreOf(move.Row, c.dice), c.score);
    }
    // After the last roll the player only writes.
    const TAutoMove last = AutoMove(TSheet(), TDiceValues{1, 1, 2, 3, 5, 6}, RollsPerTurn);
    EXPECT_FALSE(last.SetHolds);
    EXPECT_TRUE(last.Score);
}

TEST(YatzyAutomaticPlayer, AWholeSheetFillsInEighteenTurnsTheSameWayForOneSeed) {
    // play runs turns until the sheet is full and records the row each turn wrote. The break past
    // 18 rows keeps a sheet that never fills from looping forever; the size check below then
    // fails.
    auto play = [](std::uint32_t seed) {
        TGameRandom random(seed);
        TSheet sheet;
        TDiceValues dice{};
        std::vector<std::int32_t> rows;
        while (!sheet.Full()) {
            const TTurn turn = PlayAutomaticTurn(sheet, dice, random);
            EXPECT_GE(turn.Rolls, 1);
            EXPECT_LE(turn.Rolls, RollsPerTurn);
            EXPECT_FALSE(turn.Result.Messages.empty());
            // The last message of each turn is the chosen row's score, after any bonus message.
            EXPECT_EQ(turn.Result.Messages.back(), (TScoreMessage{turn.Row, turn.Result.Score}));
            rows.push_back(turn.Row);
            if (rows.size() > 18) break;
        }
        return std::make_pair(sheet, rows);
    };
    const auto [sheet, rows] = play(20240601);
    // Eighteen turns match the scorable rows, 1 to 6 and 9 to 20; rows 7, 8 and 21 are computed by
    // the sheet.
    EXPECT_EQ(rows.size(), 18u);
    EXPECT_TRUE(sheet.Full());
    EXPECT_TRUE(sheet.BonusDecided());
    std::int32_t sum = 0;
    // The upper-sum row is left out and the bonus row kept, so this sum should equal Total.
    for (std::int32_t row = 1; row <= 20; ++row) sum += row == UpperSumRow ? 0 : sheet.Value(row);
    EXPECT_EQ(sheet.Total(), sum);
    // A repeat with the same seed gives an equal sheet; a different seed changes the order of rows
    // written.
    EXPECT_EQ(play(20240601).first, sheet);
    EXPECT_NE(play(20240602).second, rows);
}

}  // namespace

}  // namespace yatzy_model_test
