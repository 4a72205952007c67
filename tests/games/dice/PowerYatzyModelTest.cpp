/*
 * Tests the Power Yatzy model functions that work on a TSheet and six dice values: five normal
 * dice and a power die. They cover row scoring, the power face's multiplier and the score,
 * multiplier and product a sheet stores per row. They also check the upper bonus steps, the
 * roll-count rules the power die sets, and the automatic player's choices of target, holds and
 * final row. Sheets are built directly with SetRow or through SheetWithFree, and seeded whole
 * games check that a sheet fills in 21 turns.
 */
#include "games/dice/PowerYatzyModel.h"

#include "tests/games/dice/DiceCases.h"

#include <gtest/gtest.h>

#include <tuple>

namespace power_yatzy_model_test {

using namespace PowerYatzyModel;

namespace {

// A sheet with every row written (score 0) except the rows kept.
TSheet SheetWithFree(std::initializer_list<std::int32_t> free) {
    // Every row not kept is written with score 0 and multiplier 1, and rows RowFree rejects are
    // skipped. SheetWithFree({}) leaves no free row, and SheetWithFree({12}) leaves only row 12.
    TSheet sheet;
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        bool keep = false;
        for (const std::int32_t f : free) keep |= f == row;
        if (!keep && sheet.RowFree(row)) sheet.SetRow(row, 0, 1);
    }
    return sheet;
}

using THolds = std::array<bool, DiceCount>;

TEST(PowerYatzyScore, RowsOfTheFiveNormalDice) {
    // The sixes here carry a power face of 1. Each case pairs a row, six values and the score
    // before any multiplier.
    const TDiceValues sixes{6, 6, 6, 6, 6, 1};
    const std::tuple<std::int32_t, TDiceValues, std::int32_t> cases[] = {
        {21, sixes, 50}, {22, sixes, 100}, {23, sixes, 150}, {7, sixes, 30}, {6, sixes, 30},
        {4, {4, 4, 4, 1, 2, 2}, 12},
        {7, {2, 2, 2, 2, 6, 1}, 8},
        {10, {5, 5, 3, 3, 3, 1}, 16},
        {10, {5, 5, 5, 5, 1, 1}, 0},
        {11, {2, 2, 2, 6, 6, 4}, 6},
        {12, {2, 2, 1, 6, 6, 4}, 0},
        {13, {3, 3, 3, 3, 1, 5}, 12},
        {15, {3, 3, 3, 1, 1, 2}, 25},
        {15, {3, 3, 3, 3, 3, 2}, 0},
        {16, {1, 2, 3, 4, 5, 5}, 30},
        {18, {6, 2, 3, 4, 5, 1}, 40},
        {19, {1, 2, 3, 4, 5, 1}, 0},
        {20, {1, 2, 3, 4, 6, 5}, 16},
        {21, {6, 6, 6, 6, 5, 6}, 0},  // the power die is not a sixth die
    };
    // ScoreOf reads only the five normal dice: in the last case the fifth die is a 5, and the
    // power die's 6 does not complete the Yatzy.
    for (const auto& [row, dice, score] : cases) EXPECT_EQ(score, ScoreOf(row, dice)) << "row " << row;
    // Rows 0 and 25 are out of range and rows 8, 9 and 24 are computed, so ScoreOf gives them 0
    // even for five sixes.
    for (const std::int32_t row : {0, 8, 9, 24, 25}) EXPECT_EQ(0, ScoreOf(row, sixes)) << row;
    // Faces 1 to 3 multiply by themselves, 4 by 1 and 5 by 3; faces outside 1 to 5 fall back to 1.
    const std::pair<std::int32_t, std::int32_t> multipliers[] = {{1, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 3}, {0, 1}, {6, 1}};
    for (const auto& [face, m] : multipliers) EXPECT_EQ(m, Multiplier(face)) << face;
}

TEST(PowerYatzyScore, ARowHoldsScoreMultiplierAndProduct) {
    TSheet sheet;
    // Three fours score 12 and power face 2 doubles it. The message carries row, multiplier and
    // score {4, 2, 12}, and the stored product is 24.
    const TScoreResult result = ScoreRow(sheet, 4, TDiceValues{4, 4, 4, 1, 2, 2}, false);
    EXPECT_EQ((std::vector<TScoreMessage>{{4, 2, 12}}), result.Messages);
    EXPECT_EQ(24, sheet.Row(4).Product);
    EXPECT_EQ("12", sheet.ScoreText(4));
    EXPECT_EQ("2", sheet.MultiplierText(4));
    EXPECT_EQ("24", sheet.ProductText(4));
    ScoreRow(sheet, 15, TDiceValues{1, 2, 3, 4, 6, 3}, false);
    // A zero shows as X with no multiplier and a product of 0.
    EXPECT_EQ("X", sheet.ScoreText(15));
    EXPECT_EQ("", sheet.MultiplierText(15));
    EXPECT_EQ("0", sheet.ProductText(15));
    // Row 16 is unwritten. Row 8 sums the upper products (24) and row 24 holds the total, while
    // row 9, the bonus, stays empty until decided.
    EXPECT_EQ("", sheet.ProductText(16));
    EXPECT_EQ("24", sheet.ProductText(8));
    EXPECT_EQ("", sheet.ProductText(9));
    EXPECT_EQ("24", sheet.ProductText(24));
    // A written row refuses a second score and yields no message.
    EXPECT_TRUE(ScoreRow(sheet, 4, TDiceValues{4, 4, 4, 4, 4, 3}, false).Messages.empty()) << "written once";
    // For these Yatzy rows, YatzySound is set when the last argument is false; with it true, the
    // same dice give no sound.
    EXPECT_TRUE(ScoreRow(sheet, 22, TDiceValues{4, 4, 4, 4, 4, 1}, false).YatzySound);
    EXPECT_FALSE(ScoreRow(sheet, 23, TDiceValues{4, 4, 4, 4, 4, 1}, true).YatzySound);
}

// BonusFor steps to 50, 100 and 150 at upper sums of 150, 200 and 250, with 0 below 150.
TEST(PowerYatzyScore, TheBonusStepsOnTheUpperProducts) {
    const std::pair<std::int32_t, std::int32_t> sums[] = {
        {149, 0}, {150, 50}, {199, 50}, {200, 100}, {249, 100}, {250, 150}};
    for (const auto& [sum, bonus] : sums) EXPECT_EQ(bonus, BonusFor(sum)) << sum;
    // Rows 1..6 give 170; the last upper row, written by a score, adds 30 for 200 and
    // decides the bonus, which goes out first.
    for (const auto& [power, bonus] : {std::pair{1, 100}, std::pair{4, 100}}) {
        TSheet sheet;
        sheet.SetRow(1, 5, 3);
        sheet.SetRow(2, 10, 3);
        sheet.SetRow(3, 15, 3);
        sheet.SetRow(4, 20, 1);
        sheet.SetRow(5, 15, 2);
        sheet.SetRow(6, 30, 1);
        EXPECT_EQ("", sheet.ProductText(9));
        const TScoreResult result = ScoreRow(sheet, 7, TDiceValues{6, 6, 6, 6, 6, power}, true);
        // The bonus message comes before row 7's, both with multiplier 1.
        EXPECT_EQ((std::vector<TScoreMessage>{{9, 1, bonus}, {7, 1, 30}}), result.Messages);
        EXPECT_EQ("200", sheet.ProductText(8));
        EXPECT_EQ(std::to_string(bonus), sheet.ProductText(9));
        EXPECT_EQ(300, sheet.Total());
    }
    TSheet low;
    // Rows 1 to 5 at 24 and row 6 at 23 make 143 before row 7.
    for (std::int32_t row = 1; row <= 6; ++row) low.SetRow(row, row == 6 ? 23 : 24, 1);
    ScoreRow(low, 7, TDiceValues{1, 2, 3, 4, 6, 1}, true);  // 6 more: 149
    EXPECT_EQ(149, low.Row(8).Product);
    // A bonus of 0 still counts as decided and shows "0" rather than an empty cell.
    EXPECT_EQ("0", low.ProductText(9));
    EXPECT_TRUE(low.BonusDecided());
}

TEST(PowerYatzyRolling, ThePowerDieEndsOrExtendsTheRolling) {
    // A power 4 ends the rolling at once. Three rolls end it unless the third shows a 5, which
    // grants exactly one fourth roll, and four rolls always end it.
    const std::tuple<std::int32_t, std::int32_t, bool, bool> cases[] = {
        // rolls, power, over, fourth roll granted
        {1, 4, true, false}, {2, 4, true, false}, {1, 5, false, false}, {2, 1, false, false},
        {3, 1, true, false}, {3, 3, true, false}, {3, 5, false, true}, {4, 5, true, false},
        {4, 1, true, false},
    };
    for (const auto& [rolls, power, over, extra] : cases) {
        EXPECT_EQ(over, RollingOver(rolls, power)) << rolls << "/" << power;
        EXPECT_EQ(extra, ExtraRoll(rolls, power)) << rolls << "/" << power;
    }
    // A roll draws the normal dice from six faces and the power die from five.
    TGameRandom random(12345);
    TDiceValues dice{};
    for (int i = 0; i < 200; ++i) {
        Roll(dice, {}, random);
        for (std::size_t d = 0; d < 5; ++d) ASSERT_TRUE(dice[d] >= 1 && dice[d] <= 6);
        ASSERT_TRUE(dice[5] >= 1 && dice[5] <= 5);
    }
    const TDiceValues before = dice;
    // With all six dice held, Roll changes nothing.
    Roll(dice, {true, true, true, true, true, true}, random);
    EXPECT_EQ(before, dice);
}

TEST(PowerYatzyAuto, TargetsAndHolds) {
    // Five sixes with power 2 on the first roll: every die held, row 23 written.
    const TAutoMove fives = AutoMove(TSheet{}, TDiceValues{6, 6, 6, 6, 6, 2}, 1);
    EXPECT_FALSE(fives.Score) << "the power die 2 is released, so it rolls on";
    EXPECT_EQ((THolds{true, true, true, true, true, false}), fives.Hold);
    // On roll 3 with power 2 the rolling is over, so AutoMove scores, choosing row 23, which
    // ScoreOf values at 150 for five sixes.
    const TAutoMove written = AutoMove(TSheet{}, TDiceValues{6, 6, 6, 6, 6, 2}, 3);
    EXPECT_TRUE(written.Score);
    EXPECT_EQ(23, written.Row);
    // With power 3, the highest multiplier, AutoMove holds all six dice and scores at once.
    const TAutoMove held = AutoMove(TSheet{}, TDiceValues{6, 6, 6, 6, 6, 3}, 1);
    EXPECT_TRUE(held.Score) << "all six held ends the rolling";
    EXPECT_EQ(23, held.Row);

    // Each case gives a sheet, the dice, the roll count, the expected target and the holds that
    // target implies; an empty hold array releases every die.
    const std::tuple<TSheet, TDiceValues, std::int32_t, TTarget, THolds> cases[] = {
        {TSheet{}, {1, 2, 3, 4, 6, 1}, 1, {18, 0}, {false, true, true, true, true, false}},
        {TSheet{}, {6, 6, 6, 2, 1, 3}, 1, {6, 0}, {true, true, true, false, false, true}},
        {SheetWithFree({7, 10}), {6, 6, 6, 2, 1, 1}, 1, {7, 6}, {true, true, true, false, false, false}},
        {SheetWithFree({10, 20}), {5, 5, 3, 3, 1, 5}, 2, {10, 0}, {true, true, true, true, false, true}},
        {SheetWithFree({15, 20}), {2, 2, 4, 4, 1, 1}, 2, {15, 0}, {true, true, true, true, false, false}},
        {SheetWithFree({20, 19}), {1, 1, 2, 2, 3, 1}, 2, {20, 0}, {}},
        {SheetWithFree({19}), {1, 1, 2, 2, 3, 1}, 2, {19, 0}, {false, false, true, false, true, false}},
    };
    // HoldForTarget is given ChooseTarget's own result, so a wrong target also fails the hold
    // check.
    for (const auto& [sheet, dice, rolls, target, hold] : cases) {
        EXPECT_EQ(target, ChooseTarget(sheet, dice, rolls)) << dice[0] << dice[1] << dice[2] << dice[3] << dice[4];
        EXPECT_EQ(hold, HoldForTarget(ChooseTarget(sheet, dice, rolls), dice));
    }
}

TEST(PowerYatzyAuto, FinalRowOrderDependsOnThePowerFace) {
    // Three sixes: power 1 takes the three of a kind, power 3 the sixes.
    EXPECT_EQ(11, ChooseFinalRow(TSheet{}, TDiceValues{6, 6, 6, 2, 1, 1}));
    EXPECT_EQ(6, ChooseFinalRow(TSheet{}, TDiceValues{6, 6, 6, 2, 1, 3}));
    // With only row 12 free, ChooseFinalRow takes it; with no free row, it returns 0.
    EXPECT_EQ(12, ChooseFinalRow(SheetWithFree({12}), TDiceValues{1, 1, 2, 2, 3, 4}));
    EXPECT_EQ(0, ChooseFinalRow(SheetWithFree({}), TDiceValues{1, 1, 2, 2, 3, 4}));
}

TEST(PowerYatzyAuto, WholeGamesFillTheSheet) {
    // Each seed plays a whole game that must end in 21 turns, one per writable row, with the bonus
    // decided.
    for (const std::uint32_t seed : {3u, 99u, 424242u}) {
        TSheet sheet;
        // The callback runs after each turn: every turn writes a row (Row is never 0) within at
        // most four rolls.
        const std::int32_t turns = dice_test::PlayUntilFull<TDiceValues>(sheet, seed, [](const TTurn& turn, auto&, auto) {
            ASSERT_NE(0, turn.Row);
            ASSERT_LE(turn.Rolls, 4);
        });
        EXPECT_EQ(21, turns);
        EXPECT_TRUE(sheet.BonusDecided());
    }
}

TEST(PowerYatzyScore, RowsOutOfRangeAreIgnored) {
    TSheet sheet;
    const TSheet before = sheet;
    // For each out-of-range row, SetRow and ScoreRow are ignored, ProductText is empty and RowFree
    // is false, so the sheet still equals the copy taken before.
    for (const std::int32_t row : {0, -1, 25, 255}) {
        sheet.SetRow(row, 50, 3);
        EXPECT_TRUE(ScoreRow(sheet, row, TDiceValues{6, 6, 6, 6, 6, 3}, false).Messages.empty());
        EXPECT_EQ("", sheet.ProductText(row));
        EXPECT_FALSE(sheet.RowFree(row));
    }
    EXPECT_EQ(before, sheet);
    // A power face out of range multiplies by one.
    EXPECT_EQ((std::vector<TScoreMessage>{{6, 1, 30}}), ScoreRow(sheet, 6, TDiceValues{6, 6, 6, 6, 6, 9}, true).Messages);
}

}  // namespace

}  // namespace power_yatzy_model_test
