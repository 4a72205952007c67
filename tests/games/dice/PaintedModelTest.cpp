#include "games/dice/PaintedModel.h"

#include "tests/games/dice/DiceCases.h"

#include <gtest/gtest.h>


namespace painted_model_test {

using namespace PaintedModel;

namespace {

using dice_test::DiceName;

TEST(PaintedColours, EachDieHasItsOwnColourTable) {
    EXPECT_EQ(4, ColourOf(1, 1));
    EXPECT_EQ(1, ColourOf(4, 2));
    EXPECT_EQ(2, ColourOf(5, 6));
    EXPECT_EQ(3, ColourOf(2, 6));
    // Nothing shown, or a die or value out of range, has no colour.
    for (const auto& [die, value] : {std::pair{0, 1}, {6, 1}, {1, 0}, {1, 7}}) EXPECT_EQ(0, ColourOf(die, value));
    // Every die shows each colour on at least one face.
    for (std::int32_t die = 1; die <= DiceCount; ++die)
        for (std::int32_t colour = 1; colour <= Colours; ++colour) {
            bool seen = false;
            for (std::int32_t v = 1; v <= 6; ++v) seen = seen || ColourOf(die, v) == colour;
            EXPECT_TRUE(seen) << "die " << die << " colour " << colour;
        }
}

TEST(PaintedScore, RowsScoreFacesAndColours) {
    struct Case {
        TDiceValues faces, colours;
        std::int32_t row, score;
    };
    const TDiceValues allOne{1, 1, 1, 1, 1};
    const Case cases[] = {
        // Five dice of colour 1.
        {{4, 5, 6, 1, 3}, allOne, 9, 19},  {{4, 5, 6, 1, 3}, allOne, 24, 45}, {{4, 5, 6, 1, 3}, allOne, 17, 18},
        {{4, 5, 6, 1, 3}, allOne, 19, 0},  {{4, 5, 6, 1, 3}, allOne, 20, 0},  {{4, 5, 6, 1, 3}, allOne, 21, 0},
        {{4, 5, 6, 1, 3}, allOne, 10, 0},  {{4, 5, 6, 1, 3}, allOne, 22, 19}, {{4, 5, 6, 1, 3}, allOne, 4, 4},
        // All five colours, one face.
        {{1, 1, 1, 1, 1}, {4, 5, 2, 1, 3}, 21, 35}, {{1, 1, 1, 1, 1}, {4, 5, 2, 1, 3}, 23, 50},
        {{1, 1, 1, 1, 1}, {4, 5, 2, 1, 3}, 1, 5},   {{1, 1, 1, 1, 1}, {4, 5, 2, 1, 3}, 16, 4},
        {{1, 1, 1, 1, 1}, {4, 5, 2, 1, 3}, 18, 0},  {{1, 1, 1, 1, 1}, {4, 5, 2, 1, 3}, 24, 0},
        {{1, 1, 1, 1, 1}, {4, 5, 2, 1, 3}, 13, 1},
        // Straights whatever the colours.
        {{2, 3, 4, 5, 6}, {1, 1, 2, 2, 3}, 20, 40}, {{1, 2, 3, 4, 5}, {5, 5, 5, 5, 5}, 20, 40},
        {{1, 2, 3, 4, 6}, {1, 2, 3, 4, 5}, 20, 0},
        // Four of one colour: their sum; full houses of faces and of colours.
        {{6, 2, 3, 6, 5}, {2, 2, 2, 2, 4}, 17, 17}, {{6, 2, 3, 6, 5}, {2, 2, 2, 2, 4}, 12, 5},
        {{3, 3, 3, 5, 5}, {1, 2, 3, 4, 5}, 18, 25}, {{3, 3, 3, 3, 5}, {1, 2, 3, 4, 5}, 18, 0},
        {{3, 3, 3, 3, 5}, {1, 2, 3, 4, 5}, 16, 12}, {{1, 2, 3, 4, 6}, {3, 3, 3, 5, 5}, 19, 25},
        {{1, 2, 3, 4, 6}, {3, 3, 3, 3, 5}, 19, 0},
        // The computed rows and rows that do not exist score nothing.
        {{6, 6, 6, 6, 6}, {1, 1, 1, 1, 1}, 7, 0}, {{6, 6, 6, 6, 6}, {1, 1, 1, 1, 1}, 8, 0},
        {{6, 6, 6, 6, 6}, {1, 1, 1, 1, 1}, 14, 0}, {{6, 6, 6, 6, 6}, {1, 1, 1, 1, 1}, 15, 0},
        {{6, 6, 6, 6, 6}, {1, 1, 1, 1, 1}, 25, 0}, {{6, 6, 6, 6, 6}, {1, 1, 1, 1, 1}, 0, 0},
        {{6, 6, 6, 6, 6}, {1, 1, 1, 1, 1}, 26, 0},
        // Dice not rolled yet.
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 22, 0}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 21, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << DiceName(c.faces) << " in " << DiceName(c.colours) << " row " << c.row);
        EXPECT_EQ(c.score, ScoreOf(c.row, c.faces, c.colours));
    }
    // With the dice's own colours: die 1 showing 1 is colour 4, die 4 showing 2 colour 1.
    EXPECT_EQ(1, ScoreOf(12, TDiceValues{1, 0, 0, 0, 0}));
    EXPECT_EQ(2, ScoreOf(9, TDiceValues{0, 0, 0, 2, 0}));
}

TEST(PaintedSheet, TheTwoSectionsShowTheirParAndDecideTheirBonus) {
    TSheet sheet;
    EXPECT_EQ("+ 0", sheet.CellText(7));
    EXPECT_EQ("+ 0", sheet.CellText(14));
    EXPECT_EQ("", sheet.CellText(8));
    EXPECT_EQ("", sheet.CellText(15));
    EXPECT_EQ("0", sheet.CellText(25));
    for (const std::int32_t row : {7, 8, 14, 15, 25}) EXPECT_FALSE(sheet.RowFree(row));
    sheet.SetRowValue(1, 2);
    sheet.SetRowValue(2, 8);
    sheet.SetRowValue(9, 10);
    EXPECT_EQ("+ 1", sheet.CellText(7));
    EXPECT_EQ("- 5", sheet.CellText(14));
    // The upper sum passes 62: the bonus shows before the section is full.
    sheet.SetRowValue(6, 30);
    sheet.SetRowValue(5, 25);
    EXPECT_EQ("35", sheet.CellText(8));
    EXPECT_EQ(35, sheet.Value(8));
    EXPECT_EQ(2 + 8 + 30 + 25 + 35 + 10, sheet.Total());
    // Colour rows written to 74 with all five: "X".
    sheet.SetRowValue(10, 20);
    sheet.SetRowValue(11, 20);
    sheet.SetRowValue(12, 20);
    EXPECT_EQ("", sheet.CellText(15));
    sheet.SetRowValue(13, 4);
    EXPECT_EQ("74", sheet.CellText(14));
    EXPECT_EQ("X", sheet.CellText(15));
    EXPECT_EQ(0, sheet.Value(15));
}

TEST(PaintedScoring, BonusesGoOutBeforeTheRowAtTheirThresholds) {
    // Three sixes on top of 45 make exactly 63 and the bonus 35; on top of 44 they make 62
    // with all six rows written: 0, shown as "X".
    for (const auto& [ones, bonus, text] : {std::tuple{3, 35, "35"}, std::tuple{2, 0, "X"}}) {
        SCOPED_TRACE(text);
        TSheet sheet;
        const std::int32_t upper[] = {ones, 6, 9, 12, 15};
        for (std::int32_t row = 1; row <= 5; ++row) sheet.SetRowValue(row, upper[row - 1]);
        EXPECT_FALSE(sheet.BonusDecided(8));
        const TScoreResult result = ScoreRow(sheet, 6, TDiceValues{6, 6, 6, 1, 1});
        EXPECT_EQ(18, result.Score);
        EXPECT_EQ((std::vector<TScoreMessage>{{8, bonus}, {6, 18}}), result.Messages);
        EXPECT_EQ(text, sheet.CellText(8));
        EXPECT_EQ(bonus, sheet.Value(8));
        EXPECT_TRUE(sheet.BonusDecided(8));
    }
    // A colour section of exactly 75 gives 50, decided by the row that reached it.
    TSheet sheet;
    const std::int32_t colourRows[] = {20, 20, 16, 0};
    for (std::int32_t row = 10; row <= 13; ++row) sheet.SetRowValue(row, colourRows[row - 10]);
    // 4,5,6,1,3 are all colour 1 on dice 1..5.
    const TScoreResult result = ScoreRow(sheet, 9, TDiceValues{4, 5, 6, 1, 3});
    EXPECT_EQ((std::vector<TScoreMessage>{{15, 50}, {9, 19}}), result.Messages);
    EXPECT_EQ("50", sheet.CellText(15));
    EXPECT_EQ("75", sheet.CellText(14));
    EXPECT_EQ(75 + 50, sheet.Total());
    // 72 with all five written: decided as 0.
    TSheet low;
    for (std::int32_t row = 10; row <= 13; ++row) low.SetRowValue(row, colourRows[row - 10]);
    EXPECT_EQ((std::vector<TScoreMessage>{{15, 0}, {9, 16}}), ScoreRow(low, 9, TDiceValues{4, 5, 6, 1, 2}).Messages);
    EXPECT_EQ("X", low.CellText(15));
}

TEST(PaintedScoring, TheExtraYatzyRaisesRow23UpTo150) {
    TSheet sheet;
    const TDiceValues fives{5, 5, 5, 5, 5};
    TScoreResult first = ScoreRow(sheet, 23, fives);
    EXPECT_EQ(50, first.Score);
    EXPECT_TRUE(first.YatzySound);
    EXPECT_EQ((std::vector<TScoreMessage>{{23, 50}}), first.Messages) << "the first Yatzy is no extra";
    // Each further Yatzy, written into any row, adds 50 while row 23 is below 150.
    const std::int32_t rows[] = {5, 22, 16};
    const std::int32_t expected[] = {100, 150, 150};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i]);
        const TScoreResult r = ScoreRow(sheet, rows[i], fives);
        EXPECT_EQ(expected[i], sheet.Value(23));
        if (i < 2) {
            ASSERT_GE(r.Messages.size(), 2u);
            EXPECT_EQ((TScoreMessage{23, expected[i]}), r.Messages.front());
            EXPECT_TRUE(r.YatzySound);
        } else {
            EXPECT_EQ((std::vector<TScoreMessage>{{16, 20}}), r.Messages) << "no extra at 150";
        }
        EXPECT_EQ((TScoreMessage{rows[i], ScoreOf(rows[i], fives)}), r.Messages.back());
    }
    // A row 23 written with 0 gets no extra.
    TSheet crossed;
    crossed.SetRowValue(23, 0);
    EXPECT_EQ((std::vector<TScoreMessage>{{22, 25}}), ScoreRow(crossed, 22, fives).Messages);
    EXPECT_EQ(0, crossed.Value(23));
    // A written row is not written again.
    EXPECT_TRUE(ScoreRow(crossed, 22, fives).Messages.empty());
}

TEST(PaintedScoring, TheTableAppliesScoreMessagesAsTheyMayCome) {
    TSheet sheet;
    EXPECT_EQ(TApplied::Row, ApplyScore(sheet, 23, 50));
    EXPECT_EQ(TApplied::ExtraYatzy, ApplyScore(sheet, 23, 100));
    EXPECT_EQ(TApplied::Refused, ApplyScore(sheet, 23, 120)) << "an extra adds 50 exactly";
    EXPECT_EQ(TApplied::ExtraYatzy, ApplyScore(sheet, 23, 150));
    EXPECT_EQ(TApplied::Refused, ApplyScore(sheet, 23, 200));
    EXPECT_EQ(150, sheet.Value(23));
    EXPECT_EQ(TApplied::Bonus, ApplyScore(sheet, 15, 50));
    EXPECT_EQ(TApplied::Refused, ApplyScore(sheet, 15, 50)) << "a bonus is decided once";
    EXPECT_EQ(TApplied::Row, ApplyScore(sheet, 4, 8));
    EXPECT_EQ(TApplied::Refused, ApplyScore(sheet, 4, 12));
    EXPECT_EQ(8, sheet.Value(4));
    EXPECT_EQ(1, FirstFreeRow(sheet));
    TSheet full;
    for (std::int32_t row = FirstFreeRow(full); row; row = FirstFreeRow(full)) full.SetRowValue(row, 0);
    EXPECT_TRUE(full.Full());
}

}  // namespace

}  // namespace painted_model_test
