/*
 * Tests the dice model's helpers: TFaceCounts answers count, sum and highest or most frequent face
 * questions about a row of dice, THoldMask marks dice to hold by count and face, and ParText and
 * CellText format sheet cells.
 */
#include "games/dice/DiceModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace dice_model_test {

using namespace DiceModel;

TEST(TFaceCounts, AnswersTheRulesQuestions) {
    const std::vector<std::int32_t> dice{6, 2, 6, 5, 2, 6};
    const TFaceCounts c(dice);
    EXPECT_EQ(c[6], 3);
    EXPECT_EQ(c[2], 2);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[7], 0);
    EXPECT_EQ(c.Sum(), 27);
    EXPECT_EQ(c.HighestAtLeast(2), 6);
    // With 6 passed, the highest other face shown at least twice is 2, since 5 shows once; with 2
    // passed as well, no face is left, so 0.
    EXPECT_EQ(c.HighestAtLeast(2, 6), 2);
    EXPECT_EQ(c.HighestAtLeast(2, 6, 2), 0);
    EXPECT_EQ(c.HighestAtLeast(4), 0);
    EXPECT_EQ(c.HighestExactly(1), 5);
    EXPECT_EQ(c.MostOften(), 6);
    EXPECT_EQ(c.MostOften(6), 2);
    EXPECT_EQ(c.FacesExactly(2), 1);
    // Of faces 1 to 6, the dice lack 1, 3 and 4.
    EXPECT_EQ(c.Missing(1, 6), 3);
    EXPECT_FALSE(c.AllPresent(2, 6));
}

TEST(TFaceCounts, TiesGoToTheHigherFaceAndEmptyDiceCountNowhere) {
    const std::vector<std::int32_t> tie{3, 5, 3, 5, 1, 0};
    const TFaceCounts c(tie);
    // A 0 is a die showing no face: six entries but five dice.
    EXPECT_EQ(c.Dice(), 5);
    EXPECT_EQ(c.MostOften(), 5);
    EXPECT_EQ(c.MostOften(5), 3);
    const std::vector<std::int32_t> none{0, 0, 0};
    EXPECT_EQ(TFaceCounts(none).MostOften(), 0);
    EXPECT_EQ(TFaceCounts(none).HighestShown(), 0);
}

TEST(THoldMask, KOfAFaceCountsDiceMarkedBefore) {
    const std::vector<std::int32_t> dice{6, 6, 6, 5, 5, 6};
    THoldMask mask(dice);
    // The first three dice take these marks; the two fives then mark dice 4 and 5, so the last six
    // stays unmarked.
    mask.Mark(3, 6);
    mask.Mark(2, 6);  // three sixes are marked already: nothing more
    mask.Mark(2, 5);
    EXPECT_EQ(mask.Marks(), (std::array<bool, MaxDice>{true, true, true, true, true, false}));
    mask.Mark(1, 4);  // no die shows it
    mask.Mark(5, 0);  // no face at all
    EXPECT_EQ(mask.Count(), 5);
    EXPECT_FALSE(mask.All());
    EXPECT_FALSE(mask[6]);
}

TEST(SheetTexts, ParAndCellTexts) {
    EXPECT_EQ(ParText(0), "+ 0");
    EXPECT_EQ(ParText(7), "+ 7");
    EXPECT_EQ(ParText(-3), "- 3");
    EXPECT_EQ(CellText({}), "");
    EXPECT_EQ(CellText({0, true, false}), "X");
    EXPECT_EQ(CellText({12, true, false}), "12");
}

}  // namespace dice_model_test
