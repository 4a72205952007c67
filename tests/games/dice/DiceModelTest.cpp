#include "games/dice/DiceModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace dice_model_test {

using namespace DiceModel;

TEST(TDiceRandom, FollowsItsOwnArithmeticFromTheSeed) {
    TDiceRandom random(12345);
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(random.Below(6));
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{2, 1, 0, 3, 3, 2, 2, 0}));
    EXPECT_EQ(random.State(), 340655249u);

    // The multiplication wraps at 32 bits and the draw uses the new state.
    TDiceRandom wrap(0xFFFFFFFFu);
    EXPECT_EQ(wrap.Below(1000), 968u);
    EXPECT_EQ(wrap.State(), 4160191484u);
}

TEST(TDiceRandom, FacesStayInRangeAndEveryFaceComesUp) {
    TDiceRandom random(7);
    std::array<int, 7> seen{};
    for (int i = 0; i < 6000; ++i) {
        const std::int32_t f = random.Face();
        ASSERT_GE(f, 1);
        ASSERT_LE(f, 6);
        ++seen[static_cast<std::size_t>(f)];
    }
    for (int f = 1; f <= 6; ++f) EXPECT_GT(seen[static_cast<std::size_t>(f)], 800) << "face " << f;
    EXPECT_EQ(TDiceRandom(1).Below(0), 0u);
}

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
    EXPECT_EQ(c.HighestAtLeast(2, 6), 2);
    EXPECT_EQ(c.HighestAtLeast(2, 6, 2), 0);
    EXPECT_EQ(c.HighestAtLeast(4), 0);
    EXPECT_EQ(c.HighestExactly(1), 5);
    EXPECT_EQ(c.MostOften(), 6);
    EXPECT_EQ(c.MostOften(6), 2);
    EXPECT_EQ(c.FacesExactly(2), 1);
    EXPECT_EQ(c.Missing(1, 6), 3);
    EXPECT_FALSE(c.AllPresent(2, 6));
}

TEST(TFaceCounts, TiesGoToTheHigherFaceAndEmptyDiceCountNowhere) {
    const std::vector<std::int32_t> tie{3, 5, 3, 5, 1, 0};
    const TFaceCounts c(tie);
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
