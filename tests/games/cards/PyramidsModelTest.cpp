// The solitaires' rules without a window: the places and what covers them, what plays onto
// the waste, streaks and their points, the bonuses, draws and the progress score, the end of
// the user's round, and the deals (the client's random one, the hall's listed one).
#include "core/Exception.h"
#include "games/cards/PyramidsModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace pyramids_model_test {
namespace {

using namespace PyramidsModel;

constexpr std::int32_t kJokerCard = 53;

// A card number of suit S and value V.
constexpr std::int32_t C(std::int32_t s, std::int32_t v) { return 13 * (s - 1) + v; }

// Scripts a pyramid's deal: the cards come out in Order (places 1..28, then with a full deal
// the stock 1..25 and the waste), drawn from the candidates the board offers, which start as
// Candidates in ascending order.
void Script(TPyramidsBoard& board, std::vector<std::int32_t> candidates, std::vector<std::int32_t> order) {
    board.Random = [candidates, order, k = std::size_t(0)](std::int32_t n) mutable {
        EXPECT_EQ(n, static_cast<std::int32_t>(candidates.size()));
        const auto at = std::find(candidates.begin(), candidates.end(), order.at(k++));
        EXPECT_NE(at, candidates.end());
        const auto index = static_cast<std::int32_t>(at - candidates.begin());
        candidates.erase(at);
        return index;
    };
}
std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}
// A board dealt in card order: place i holds card i, stock place j card 28 + j, the waste 54.
TPyramidsBoard Ordered() {
    TPyramidsBoard board([](std::int32_t) { return 0; });
    board.SetBonuses("10,50,200");
    board.NewRound();
    board.Deal(true);
    return board;
}

TEST(PyramidsModel, PlacesStockAndWasteLieWhereTheBoardDrawsThem) {
    const TPyramidsBoard board;
    EXPECT_EQ(board.Place(1).Rect, (TRect{117, 160, 185, 252}));
    EXPECT_EQ(board.Place(28).Rect, (TRect{627, 298, 695, 390}));
    EXPECT_EQ(board.Place(10).Rect, (TRect{49, 252, 117, 344}));
    EXPECT_EQ(StockRect(25), (TRect{517, 524, 585, 616}));
    EXPECT_EQ(StockRect(1), (TRect{253, 524, 321, 616}));
    EXPECT_EQ(WasteRect, (TRect{607, 524, 675, 616}));
    // Who covers whom: the peaks by row 1, row 1 by row 2, row 2 by the two below it.
    const std::pair<std::int32_t, std::array<std::int32_t, 2>> covers[] = {
        {1, {4, 5}}, {3, {8, 9}}, {4, {10, 11}}, {7, {14, 15}}, {9, {17, 18}}, {10, {19, 20}}, {18, {27, 28}},
        {19, {0, 0}}};
    for (const auto& [place, by] : covers) EXPECT_EQ(board.Place(place).CoveredBy, by) << place;
    const TPyramidsPlusBoard plus;
    EXPECT_EQ(plus.Place(8, 5).Rect, (TRect{596, 280, 664, 372}));
    EXPECT_EQ(plus.Place(1, 1).Rect, (TRect{50, 160, 118, 252}));
}

TEST(PyramidsModel, WhatPlaysOntoTheWaste) {
    struct Case {
        std::int32_t card, waste;
        bool plays;
    };
    const Case cases[] = {
        {C(1, 13), C(2, 1), true},  {C(3, 1), C(4, 13), true}, {C(1, 5), C(1, 7), false}, {C(2, 6), C(1, 7), true},
        {C(2, 8), C(4, 7), true},   {C(1, 12), C(1, 1), false}, {C(1, 7), C(2, 7), false}, {53, C(1, 4), true},
        {C(3, 9), 54, true},        {54, 53, true},             {C(1, 2), NoCard, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TPyramidsBoard::Plays(c.card, c.waste), c.plays) << c.card << " on " << c.waste;
        EXPECT_EQ(TPyramidsPlusBoard::Plays(c.card, c.waste), c.plays) << c.card << " on " << c.waste;
    }
    // On the hearts' joker exactly the hearts and the jokers play; every joker plays anywhere.
    for (std::int32_t card = 1; card <= 58; ++card)
        EXPECT_EQ(TPyramidsPlusBoard::Plays(card, 57), (card >= 14 && card <= 26) || card >= 53) << card;
    const std::pair<std::int32_t, std::int32_t> suitJokers[] = {{58, 1}, {57, 2}, {55, 3}, {56, 4}};
    for (const auto& [joker, suit] : suitJokers) {
        EXPECT_EQ(SuitOf(joker), -1);
        EXPECT_EQ(ValueOf(joker), 21 + suit);
        EXPECT_TRUE(TPyramidsPlusBoard::Plays(C(suit, 7), joker));
        EXPECT_FALSE(TPyramidsPlusBoard::Plays(C(suit % 4 + 1, 7), joker));
        EXPECT_TRUE(TPyramidsPlusBoard::Plays(joker, C(suit % 4 + 1, 7)));
    }
}

TEST(PyramidsModel, APlayTurnsWhatItUncoversAndScoresByTheStreak) {
    TPyramidsBoard board = Ordered();
    EXPECT_EQ(board.Waste(), 54);
    EXPECT_EQ(board.StockCount(), 25);
    EXPECT_EQ(board.StockCard(25), 53);
    for (std::int32_t i = 1; i <= 28; ++i) {
        EXPECT_EQ(board.Place(i).Card, i);
        EXPECT_EQ(board.Place(i).Open, i > 18) << i;
    }
    // Not open, or not playable: nothing happens.
    EXPECT_FALSE(board.Play(10).Made);
    // A 6 on the joker, then the 7: a streak of two scoring 6 + 2 x 7.
    TPlay play = board.Play(19);
    ASSERT_TRUE(play.Made);
    EXPECT_TRUE(play.Opened.empty());
    EXPECT_EQ(board.Score(), 6);
    play = board.Play(20);
    EXPECT_EQ(play.Opened, (std::vector<std::int32_t>{10}));
    EXPECT_TRUE(play.NewBest);
    EXPECT_EQ(board.Score(), 20);
    EXPECT_EQ(board.Streak(), 2);
    EXPECT_TRUE(board.Place(10).Open);
    EXPECT_FALSE(board.Place(11).Open);
    EXPECT_FALSE(board.Play(19).Made) << "a removed place plays no more";
    // The waste is the 7 of hearts: the 8 at place 21 plays, place 10's 10 of spades not.
    EXPECT_EQ(board.PlaceAt(103, 338), 0) << "place 10 is open but does not follow";
    EXPECT_EQ(board.PlaceAt(160, 330), 21) << "the 8 lies over the covered place 11";
    EXPECT_EQ(board.PlaceAt(15 + 5, 298 + 40), 0) << "a removed place";
    // The end: the best streak times the streak bonus, once.
    EXPECT_TRUE(board.Finish());
    EXPECT_EQ(board.Score(), 40);
    EXPECT_FALSE(board.Finish());
    EXPECT_FALSE(board.EndCheck());
    EXPECT_EQ(board.Score(), 40);
    EXPECT_FALSE(board.Play(10).Made) << "a finished round takes no plays";
    EXPECT_FALSE(board.Draw().Made) << "nor draws";
}

TEST(PyramidsModel, DrawsEndTheStreakAndCarryTheProgressScoreOnceItMoved) {
    TPyramidsBoard board = Ordered();
    // At score 0 a draw sends nothing.
    TDraw draw = board.Draw();
    ASSERT_TRUE(draw.Made);
    EXPECT_EQ(draw.Place, 25);
    EXPECT_EQ(draw.Card, 53);
    EXPECT_FALSE(draw.SendProgress);
    EXPECT_EQ(board.Waste(), 53);
    EXPECT_TRUE(board.IsStockTop(24));
    ASSERT_TRUE(board.Play(28).Made);  // the 2 of clubs on the joker
    EXPECT_EQ(board.Streak(), 1);
    draw = board.Draw();
    EXPECT_TRUE(draw.SendProgress);
    EXPECT_EQ(board.LastProgress(), 2);
    EXPECT_EQ(board.Streak(), 0);
    EXPECT_FALSE(board.Draw().SendProgress) << "two draws after a play send once";
    // The stock runs out; a draw from it then does nothing.
    while (board.StockCount() > 0) ASSERT_TRUE(board.Draw().Made);
    EXPECT_FALSE(board.IsStockTop(0));
    const std::int32_t waste = board.Waste();
    EXPECT_FALSE(board.Draw().Made);
    EXPECT_EQ(board.Waste(), waste);
    EXPECT_EQ(board.StockCount(), 0);
}

TEST(PyramidsModel, TheEndCheckComesWhenTheStockIsOutAndNothingPlays) {
    TPyramidsBoard board = Ordered();
    while (board.StockCount() > 1) board.Draw();
    // The last stock card is the 3 of clubs (card 29): the 2 of clubs at 28 still plays on it.
    EXPECT_FALSE(board.EndCheck());
    board.Draw();
    EXPECT_EQ(board.Waste(), 29);
    EXPECT_FALSE(board.EndCheck()) << "the 2 plays";
    ASSERT_TRUE(board.Play(28).Made);
    // Down the bottom row: the ace of clubs, the king of hearts on it, the queen, ...
    ASSERT_TRUE(board.Play(27).Made);
    ASSERT_TRUE(board.Play(26).Made);
    ASSERT_TRUE(board.Play(25).Made);
    ASSERT_TRUE(board.Play(24).Made);
    ASSERT_TRUE(board.Play(23).Made);
    ASSERT_TRUE(board.Play(22).Made);
    ASSERT_TRUE(board.Play(21).Made);
    ASSERT_TRUE(board.Play(20).Made);
    ASSERT_TRUE(board.Play(19).Made);
    // The waste is the 6 of hearts; open now: places 10..18 (cards 10..18: spades 10..K, hearts
    // ace..5): the 5 of hearts (18) plays, then the 4 (17), ...
    const std::int32_t score = board.Score();
    EXPECT_EQ(board.StreakBonus, 10);
    EXPECT_TRUE(board.AnyPlayable());
    EXPECT_FALSE(board.EndCheck());
    EXPECT_EQ(board.Score(), score);
    for (std::int32_t i = 18; i >= 14; --i) ASSERT_TRUE(board.Play(i).Made) << i;
    // The waste is the ace of hearts (14): the king of spades at 13 plays, then the queen...
    for (std::int32_t i = 13; i >= 10; --i) ASSERT_TRUE(board.Play(i).Made) << i;
    // ... down to the 10 of spades; the row above shows spades 4..9: the 9 plays, and so on.
    for (const std::int32_t i : {9, 8, 7, 6, 5, 4, 3, 2, 1}) ASSERT_TRUE(board.Play(i).Made) << i;
    EXPECT_TRUE(board.Cleared());
    EXPECT_EQ(board.BestStreak(), 28);
    EXPECT_FALSE(board.AnyPlayable());
    const std::int32_t before = board.Score();
    EXPECT_TRUE(board.EndCheck());
    EXPECT_EQ(board.Score(), before + 28 * 10);
    EXPECT_FALSE(board.EndCheck());
    EXPECT_EQ(board.Score(), before + 28 * 10);
}

TEST(PyramidsModel, PeaksAndAClearedPyramidBringTheirBonusesAndADealAgainKeepsStockAndWaste) {
    // An ascending run over the board: the bottom row first, then rows 2, 1 and the peaks,
    // values 1..13 of spades, then of hearts, then the ace and the 2 of clubs; the waste a joker.
    const std::vector<std::int32_t> playOrder = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 10, 11, 12, 13,
                                                 14, 15, 16, 17, 18, 4,  5,  6,  7,  8,  9,  1,  2,  3};
    std::vector<std::int32_t> atPlace(29, 0);
    for (std::size_t k = 0; k < playOrder.size(); ++k) atPlace[static_cast<std::size_t>(playOrder[k])] = static_cast<std::int32_t>(k) + 1;
    std::vector<std::int32_t> order;
    for (std::int32_t i = 1; i <= 28; ++i) order.push_back(atPlace[static_cast<std::size_t>(i)]);
    for (std::int32_t card = 29; card <= 52; ++card) order.push_back(card);
    order.push_back(54);
    order.push_back(kJokerCard);
    TPyramidsBoard board;
    board.SetBonuses("10,50,200");
    Script(board, Range(1, 54), order);
    board.NewRound();
    EXPECT_EQ(board.Deal(true), Range(1, 54));
    EXPECT_EQ(board.Waste(), kJokerCard);
    std::int32_t expected = 0;
    for (std::size_t k = 0; k < playOrder.size(); ++k) {
        const TPlay play = board.Play(playOrder[k]);
        ASSERT_TRUE(play.Made) << playOrder[k];
        expected += ValueOf(play.Card) * static_cast<std::int32_t>(k + 1) + (playOrder[k] <= 3 ? 50 : 0);
        EXPECT_EQ(board.Score(), expected);
    }
    EXPECT_TRUE(board.Cleared());
    // The pyramid again: from the cards neither in the stock nor on the waste (the 2 of
    // clubs): the other 27 played and the first waste, the joker.
    std::vector<std::int32_t> again = Range(1, 27);
    again.push_back(kJokerCard);
    std::vector<std::int32_t> againOrder = again;
    std::reverse(againOrder.begin(), againOrder.end());
    Script(board, again, againOrder);
    EXPECT_EQ(board.Deal(false), again);
    EXPECT_EQ(board.Waste(), 28);
    EXPECT_EQ(board.StockCount(), 25);
    for (std::int32_t j = 1; j <= 25; ++j) EXPECT_EQ(board.StockCard(j), j <= 24 ? 28 + j : 54);
    for (std::int32_t i = 1; i <= 28; ++i) {
        EXPECT_EQ(board.Place(i).Card, againOrder[static_cast<std::size_t>(i - 1)]);
        EXPECT_FALSE(board.Place(i).Removed);
        EXPECT_EQ(board.Place(i).Open, i > 18);
    }
    EXPECT_EQ(board.Score(), expected) << "the clear bonus is the window's to add";
    EXPECT_EQ(board.Streak(), 28) << "a new pyramid keeps the streak going";
}

TEST(PyramidsModel, TheBonusesComeAsThreeNumbers) {
    TPyramidsBoard board;
    board.SetBonuses("7,0,1234");
    EXPECT_EQ(board.StreakBonus, 7);
    EXPECT_EQ(board.PeakBonus, 0);
    EXPECT_EQ(board.ClearBonus, 1234);
    for (const char* bad : {"", "10,50", "10,,200", "10,50,x", "10,50,200,", "-1,2,3", "10;50;200", "99999999999,1,1"}) {
        EXPECT_THROW(board.SetBonuses(bad), Exception) << bad;
        EXPECT_EQ(board.StreakBonus, 7) << bad;
        EXPECT_EQ(board.ClearBonus, 1234) << bad;
    }
}

TEST(PyramidsModel, PlusDealsItsListInOrderAndOpensTheColumnsFromBelow) {
    std::string bytes;
    for (std::int32_t c = 1; c <= 58; ++c) bytes += static_cast<char>(c);
    const std::vector<std::int32_t> list = TPyramidsPlusBoard::ReadDeal(bytes);
    TPyramidsPlusBoard board;
    board.NewRound();
    board.StartCounting();
    EXPECT_EQ(board.Deal(list, true), list);
    for (std::int32_t i = 1; i <= 5; ++i)
        for (std::int32_t j = 1; j <= 8; ++j) {
            EXPECT_EQ(board.Place(j, i).Card, 8 * (i - 1) + j);
            EXPECT_EQ(board.Place(j, i).Open, i == 5);
        }
    for (std::int32_t j = 1; j <= 17; ++j) EXPECT_EQ(board.StockCard(j), 40 + j);
    EXPECT_EQ(board.Waste(), 58);
    EXPECT_EQ(board.BoardCounter(), 1);
    // The spades' joker is on the waste: only spades (and jokers) play, and row 5 holds the
    // clubs 7..K and the ace of diamonds (33..40).
    EXPECT_FALSE(board.AnyPlayable());
    std::int32_t j = 0, i = 0;
    EXPECT_FALSE(board.PlaceAt(50 + 10, 280 + 50, j, i));
    // The hearts' joker off the stock changes nothing; the diamonds' one lets the ace play.
    EXPECT_EQ(board.Draw().Card, 57);
    EXPECT_FALSE(board.AnyPlayable());
    EXPECT_EQ(board.Draw().Card, 56);
    ASSERT_TRUE(board.PlaceAt(600, 370, j, i));
    EXPECT_EQ(j, 8);
    EXPECT_EQ(i, 5);
    const TPlay play = board.Play(8, 5);
    ASSERT_TRUE(play.Made);
    EXPECT_EQ(play.Opened, (std::vector<std::int32_t>{32}));
    EXPECT_TRUE(board.Place(8, 4).Open);
    EXPECT_FALSE(board.Place(7, 4).Open);
    // The king of clubs on the ace, the queen on the king: three in a row score 1 + 2 + 3.
    EXPECT_TRUE(board.Play(7, 5).Made);
    EXPECT_TRUE(board.Play(6, 5).Made);
    EXPECT_EQ(board.Score(), 6);
    // Column 8's row 4 (the 6 of clubs) is open now but does not follow the queen.
    EXPECT_FALSE(board.PlaceAt(600, 300, j, i));
    // Its end adds nothing.
    EXPECT_TRUE(board.Finish());
    EXPECT_EQ(board.Score(), 6);
}

TEST(PyramidsModel, PlusDealsAgainFromTheListWithoutTheStockAndTheWaste) {
    std::string bytes;
    for (std::int32_t c = 1; c <= 58; ++c) bytes += static_cast<char>(c);
    TPyramidsPlusBoard board;
    board.NewRound();
    board.Deal(TPyramidsPlusBoard::ReadDeal(bytes), true);
    board.Draw();
    board.Draw();  // the stock keeps 41..55, the waste is 56
    std::string reversed(bytes.rbegin(), bytes.rend());
    const std::vector<std::int32_t> hidden = board.Deal(TPyramidsPlusBoard::ReadDeal(reversed), false);
    // 58, 57 and then 54..1: the first 40 go to the board in list order.
    std::vector<std::int32_t> expected{58, 57};
    for (std::int32_t c = 54; c >= 1; --c)
        if (c < 41) expected.push_back(c);
    EXPECT_EQ(hidden, expected);
    for (std::int32_t k = 1; k <= 40; ++k) {
        const std::int32_t j = (k - 1) % 8 + 1, i = (k - 1) / 8 + 1;
        EXPECT_EQ(board.Place(j, i).Card, expected[static_cast<std::size_t>(k - 1)]) << k;
    }
    EXPECT_EQ(board.Waste(), 56);
    EXPECT_EQ(board.StockCount(), 15);
    for (std::int32_t j = 1; j <= 15; ++j) EXPECT_EQ(board.StockCard(j), 40 + j);
}

TEST(PyramidsModel, PlusListsMustHoldEachCardOnce) {
    std::string good;
    for (std::int32_t c = 1; c <= 58; ++c) good += static_cast<char>(c);
    EXPECT_NO_THROW(TPyramidsPlusBoard::ReadDeal(good));
    std::string twice = good;
    twice[5] = twice[6];
    std::string zero = good;
    zero[0] = '\0';
    std::string high = good;
    high[57] = static_cast<char>(59);
    for (const std::string& bad : {std::string(), good.substr(0, 57), good + '\x01', twice, zero, high,
                                   std::string(58, '\x01'), std::string(58, '\xFF')})
        EXPECT_THROW(TPyramidsPlusBoard::ReadDeal(bad), Exception) << bad.size();
}

}  // namespace
}  // namespace pyramids_model_test
