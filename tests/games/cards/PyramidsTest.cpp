// Pyramids' window on the demo data: the init's bonuses, the deal shown a card a tick, plays
// by the pointer with their flight, streak texts and sounds, draws with their slide and the
// progress score, the peaks, a cleared pyramid dealt again, the end check and the round's
// end sending the final score once, the pressed areas, leaving mid-flight, and a round played
// against its hall to the scores.
#include "core/Exception.h"
#include "core/MyTimer.h"
#include "games/cards/Pyramids.h"
#include "games/cards/PyramidsTable.h"
#include "gfx/Components.h"
#include "tests/games/cards/PyramidsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pyramids_test {
namespace {

using namespace test::hall_messages;
using namespace PyramidsModel;

std::string Init(const std::string& bonuses = "10,50,200", std::uint8_t phase = 1) {
    return HallMsg(233, bonuses + "\x08" "\x05" + static_cast<char>(phase) + "0030" + HallFields({"0", "0", "0"}));
}

// The places in the order an ascending run can clear them: the bottom row, rows 2 and 1, the
// peaks.
const std::vector<std::int32_t> kRunOrder = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 10, 11, 12, 13,
                                             14, 15, 16, 17, 18, 4,  5,  6,  7,  8,  9,  1,  2,  3};

class Pyramids : public test::SolitaireWindow<TPyramids> {
protected:
    // In the hall, a round bought and its deal shown, the cards dealt by Random.
    TPyramids* Playing(PyramidsModel::TRandom random = [](std::int32_t) { return 0; }) {
        TPyramids* g = Enter();
        Feed(Init());
        g->Board.Random = std::move(random);
        Feed(HallRoundStart());
        EXPECT_EQ(Settle(), 54);
        EXPECT_TRUE(g->InputActive);
        (void)TakeSent();
        return g;
    }
    // A deal that lays the cards so that kRunOrder is one run: place kRunOrder[k] holds card
    // k + 1 (spades, hearts, then the ace and 2 of clubs); the stock 29..52 and 54, the waste
    // the joker 53.
    static PyramidsModel::TRandom RunDeal() {
        std::vector<std::int32_t> order(28);
        for (std::size_t k = 0; k < kRunOrder.size(); ++k) order[static_cast<std::size_t>(kRunOrder[k] - 1)] = static_cast<std::int32_t>(k) + 1;
        for (std::int32_t c = 29; c <= 52; ++c) order.push_back(c);
        order.push_back(54);
        order.push_back(53);
        std::vector<std::int32_t> candidates;
        for (std::int32_t c = 1; c <= 54; ++c) candidates.push_back(c);
        return [candidates, order, k = std::size_t(0)](std::int32_t) mutable {
            if (k >= order.size()) return 0;
            const auto at = std::find(candidates.begin(), candidates.end(), order[k++]);
            const auto index = static_cast<std::int32_t>(at - candidates.begin());
            candidates.erase(at);
            return index;
        };
    }
    void Play(std::int32_t place) {
        PressCard(game->Board.Place(place).Rect);
        ASSERT_TRUE(game->Flying()) << "place " << place;
        Settle();
    }
    std::string Text(TText* t) const { return t->Text(); }
};

TEST_F(Pyramids, TheInitNamesTheBonusesAndABadOneEndsTheStay) {
    TPyramids* g = Enter();
    Feed(Init("7,40,150"));
    EXPECT_EQ(g->State(), THallGame::Waiting);
    EXPECT_EQ(g->Board.StreakBonus, 7);
    EXPECT_EQ(g->Board.PeakBonus, 40);
    EXPECT_EQ(g->Board.ClearBonus, 150);
    EXPECT_EQ(Text(g->ScoreText), "Score: 0");
    EXPECT_EQ(Text(g->BonusText), "Streak bonus: 0");
    // Nothing of the board shows before a round is bought.
    EXPECT_FALSE(g->PlaceBack(1)->Visible());
    EXPECT_FALSE(g->StockBack(25)->Visible());
    EXPECT_TRUE(boxes.empty());
    // Bonuses that are none, or good ones before a common part that is none: the stay ends
    // at once, and the bonuses were not taken.
    for (const std::string& bad : {HallMsg(233, std::string("10,50,200") + "\x05\x01" "0030"),
                                   HallMsg(233, std::string("10,50\x08") + "\x05\x01" "0030"),
                                   HallMsg(233, std::string("10,x,200\x08") + "\x05\x01" "0030"), HallMsg(233),
                                   HallMsg(233, std::string("10,50,200\x08") + "\x05\x07" "0030")}) {
        boxes.clear();
        TPyramids* h = Enter();
        std::int32_t streakBonus = -1;
        OnBox = [&] { streakBonus = h->Board.StreakBonus; };
        Armed();
        EXPECT_THROW(h->ReceiveGameMessage(bad), Exception);
        OnBox = nullptr;
        EXPECT_EQ(boxes, (std::vector<std::string>{"The hall no longer answers: you leave it."}));
        EXPECT_EQ(hall->ActiveGame, nullptr);
        EXPECT_EQ(streakBonus, 0);
    }
}

TEST_F(Pyramids, TheDealShowsAnItemATickAndLaysThePlaces) {
    TPyramids* g = Enter();
    Feed(Init());
    g->Board.Random = [](std::int32_t) { return 0; };
    Feed(HallRoundStart());
    EXPECT_EQ(sounds.Asked("NewRound.wav"), 1);
    EXPECT_TRUE(g->Dealing());
    EXPECT_FALSE(g->InputActive);
    EXPECT_TRUE(g->GameTimer->Visible());
    EXPECT_FALSE(g->MessageText->Visible());
    // Places 1..28 first (backs for the covered ones), then the stock's backs, then the waste.
    Step();
    EXPECT_TRUE(g->PlaceBack(1)->Visible());
    EXPECT_FALSE(g->PlaceBack(2)->Visible());
    Steps(17);
    EXPECT_TRUE(g->PlaceBack(18)->Visible());
    EXPECT_FALSE(g->CardPicture(19)->Visible());
    Step();
    EXPECT_TRUE(g->CardPicture(19)->Visible());
    EXPECT_FALSE(g->PlaceBack(19)->Visible());
    Steps(9);
    EXPECT_TRUE(g->CardPicture(28)->Visible());
    EXPECT_FALSE(g->StockBack(1)->Visible());
    Steps(25);
    EXPECT_TRUE(g->StockBack(25)->Visible());
    EXPECT_FALSE(g->CardPicture(54)->Visible());
    EXPECT_FALSE(g->InputActive);
    Step();
    EXPECT_TRUE(g->CardPicture(54)->Visible());
    EXPECT_FALSE(g->Dealing());
    EXPECT_TRUE(g->InputActive);
    // Where the pictures lie.
    EXPECT_EQ(At(g->PlaceBack(1)), (TRect{117, 160, 185, 252}));
    EXPECT_EQ(At(g->CardPicture(28)), (TRect{627, 298, 695, 390}));
    EXPECT_EQ(At(g->StockBack(25)), (TRect{517, 524, 585, 616}));
    EXPECT_EQ(At(g->StockBack(1)), (TRect{253, 524, 321, 616}));
    EXPECT_EQ(At(g->CardPicture(54)), (TRect{607, 524, 675, 616}));
    // The cards in the stock stay hidden.
    EXPECT_FALSE(g->CardPicture(53)->Visible());
    EXPECT_EQ(Text(g->CurrentStreakText), "Streak: 0");
}

TEST_F(Pyramids, PlaysFlyToTheWasteAndScoreByTheStreakTheFinalWithItsBonus) {
    TPyramids* g = Playing();
    // The 6 of hearts at place 19 on the joker: its flight takes (524 - 298) / 20 + 1 ticks.
    PressCard(g->Board.Place(19).Rect);
    EXPECT_EQ(sounds.Asked("RollDown.wav"), 1);
    EXPECT_TRUE(g->Flying());
    EXPECT_FALSE(g->InputActive);
    EXPECT_FALSE(g->Board.Place(19).Open);
    EXPECT_EQ(g->FlightStepX(), (607 - 15) / 12);
    Step();
    EXPECT_EQ(At(g->CardPicture(19)), (TRect{15 + 49, 318, 15 + 49 + 68, 410}));
    // A press meanwhile does nothing.
    PressCard(g->Board.Place(20).Rect);
    EXPECT_TRUE(g->Board.Place(20).Open);
    EXPECT_EQ(Settle(), 11);
    EXPECT_EQ(At(g->CardPicture(19)), (TRect{607, 524, 675, 616}));
    EXPECT_EQ(g->CardPicture(19)->ZOrder(), 2);
    EXPECT_EQ(g->CardPicture(54)->ZOrder(), 1);
    EXPECT_TRUE(g->InputActive);
    EXPECT_EQ(Text(g->ScoreText), "Score: 6");
    // The 7 on it: a streak of two scoring 20; place 10 turns.
    EXPECT_TRUE(g->PlaceBack(10)->Visible());
    Play(20);
    EXPECT_EQ(g->Board.Score(), 20);
    EXPECT_FALSE(g->PlaceBack(10)->Visible());
    EXPECT_TRUE(g->CardPicture(10)->Visible());
    EXPECT_EQ(Text(g->CurrentStreakText), "Streak: 2");
    EXPECT_EQ(Text(g->BestStreakText), "Best streak: 2");
    EXPECT_EQ(Text(g->BonusText), "Streak bonus: 20");
    // A press on a card that does not play (the 10 of spades at place 10) does nothing.
    PressCard(g->Board.Place(10).Rect);
    EXPECT_FALSE(g->Animating());
    EXPECT_TRUE(TakeSent().empty());
    // The round's end: the best streak times 10 goes on top, once.
    Feed(HallRoundEnd());
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{FinalScore(40)}));
    EXPECT_EQ(Text(g->ScoreText), "Score: 40");
    EXPECT_FALSE(g->InputActive);
    PressCard(g->Board.Place(21).Rect);
    EXPECT_FALSE(g->Animating());
}

TEST_F(Pyramids, DrawsSlideOntoTheWasteAndReportTheScoreWhenItMoved) {
    TPyramids* g = Playing();
    // A draw at score 0: the joker of the stock's top, by the right button; no progress score.
    RightClickAt(400, 300);
    EXPECT_EQ(sounds.Asked("NewCard.wav"), 1);
    EXPECT_TRUE(g->Sliding());
    EXPECT_FALSE(g->StockBack(25)->Visible());
    EXPECT_TRUE(g->Board.IsStockTop(24));
    EXPECT_EQ(At(g->CardPicture(53)), (TRect{517, 524, 585, 616}));
    // 517 -> 607 at 20 a tick.
    EXPECT_EQ(Settle(), 5);
    EXPECT_EQ(At(g->CardPicture(53)), (TRect{607, 524, 675, 616}));
    EXPECT_TRUE(TakeSent().empty());
    // A play, then two draws (the waste, the stock's top card): the progress goes once.
    Play(28);
    ClickAt(640, 570);
    EXPECT_TRUE(g->Sliding());
    Settle();
    EXPECT_EQ(Text(g->CurrentStreakText), "Streak: 0");
    const TRect top = StockRect(g->Board.StockCount());
    ClickAt(top.Left + 60, top.Top + 40);
    EXPECT_TRUE(g->Sliding());
    Settle();
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{ProgressScore(2)}));
    // A press on a stock card under the top one draws nothing.
    ClickAt(StockRect(1).Left + 3, 560);
    EXPECT_FALSE(g->Animating());
    EXPECT_EQ(g->Board.StockCount(), 22);
}

TEST_F(Pyramids, PeaksAndAClearedPyramidAndTheFlightFromTheTop) {
    TPyramids* g = Playing(RunDeal());
    for (std::size_t k = 0; k + 3 < kRunOrder.size(); ++k) Play(kRunOrder[k]);
    ASSERT_TRUE(g->Board.Place(1).Open);
    const std::int32_t before = g->Board.Score();
    // The flight from a peak: (524 - 160) / 20 + 1 = 19 ticks.
    PressCard(g->Board.Place(1).Rect);
    EXPECT_EQ(Settle(), 19);
    // The king of hearts, 26th of the streak, and the peak's bonus.
    EXPECT_EQ(g->Board.Score(), before + 13 * 26 + 50);
    Play(2);
    // The last peak clears the board: the clear bonus, then a new pyramid from the 27 others
    // played and the first waste, a card a tick; the stock and the waste stay.
    sounds.output.ClearRequests();
    PressCard(g->Board.Place(3).Rect);
    const std::int32_t scored = g->Board.Score();
    Settle();
    EXPECT_FALSE(g->Animating());
    EXPECT_EQ(g->Board.Score(), scored + 200);
    EXPECT_EQ(sounds.Asked("NewRound.wav"), 1);
    EXPECT_EQ(g->Board.Waste(), 28);
    EXPECT_TRUE(g->CardPicture(28)->Visible());
    EXPECT_EQ(At(g->CardPicture(28)), (TRect{607, 524, 675, 616}));
    EXPECT_EQ(g->Board.StockCount(), 25);
    for (std::int32_t j = 1; j <= 25; ++j) EXPECT_TRUE(g->StockBack(j)->Visible());
    std::vector<std::int32_t> dealt;
    for (std::int32_t i = 1; i <= 28; ++i) {
        dealt.push_back(g->Board.Place(i).Card);
        EXPECT_EQ(g->CardPicture(g->Board.Place(i).Card)->Visible(), i > 18) << i;
        EXPECT_EQ(g->PlaceBack(i)->Visible(), i <= 18) << i;
    }
    std::sort(dealt.begin(), dealt.end());
    std::vector<std::int32_t> expected;
    for (std::int32_t c = 1; c <= 27; ++c) expected.push_back(c);
    expected.push_back(53);
    EXPECT_EQ(dealt, expected);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Pyramids, TheEndCheckEndsTheRoundOnceAndTheRoundsEndAddsNothingMore) {
    TPyramids* g = Playing();
    // In card order the bottom row runs down from the 2 of clubs on the joker to the 6 of
    // hearts, row 2 on from the 5 of hearts to the king of spades: a streak of 16.
    const std::int32_t run[] = {28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13};
    for (const std::int32_t i : run) Play(i);
    // 2x1 + 1x2 + 13x3 + 12x4 + ... + 1x15 + 13x16.
    EXPECT_EQ(g->Board.Score(), 849);
    EXPECT_EQ(g->Board.BestStreak(), 16);
    // The whole stock, the last card the 3 of clubs: the spades 6..Q left open do not follow.
    while (g->Board.StockCount() > 1) {
        RightClickAt(400, 300);
        Settle();
        EXPECT_FALSE(g->FinalSent());
    }
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{ProgressScore(849)}));
    RightClickAt(400, 300);
    Settle();
    EXPECT_EQ(g->Board.Waste(), 29);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{FinalScore(849 + 16 * 10)}));
    EXPECT_FALSE(g->InputActive);
    EXPECT_TRUE(g->MessageText->Visible());
    EXPECT_EQ(g->MessageText->Text(), "Your round is over. The others play on for");
    EXPECT_EQ(Text(g->ScoreText), "Score: 1009");
    // Presses do nothing more; the round's end later sends no second final, adds no bonus.
    RightClickAt(400, 300);
    PressCard(g->Board.Place(12).Rect);
    EXPECT_FALSE(g->Animating());
    Feed(HallRoundEnd());
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(g->Board.Score(), 1009);
    EXPECT_EQ(Text(g->ScoreText), "Score: 1009");
}

TEST_F(Pyramids, TheRoundsEndStopsFlightsSlidesAndDealsWithoutWhatTheirEndWouldDo) {
    struct Case {
        const char* name;
        std::int32_t ticks;     // after the round's start; 0: the deal's end
        bool play, draw;        // then
        std::int32_t after;     // ticks before the round's end
    };
    const Case cases[] = {
        {"mid-deal", 20, false, false, 0},
        {"mid-flight", 0, true, false, 3},
        {"mid-slide", 0, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPyramids* g = Enter();
        Feed(Init());
        g->Board.Random = [](std::int32_t) { return 0; };
        Feed(HallRoundStart());
        if (c.ticks)
            Tick(10 * c.ticks);
        else
            Settle();
        if (c.play) PressCard(g->Board.Place(28).Rect);
        if (c.draw) RightClickAt(400, 300);
        Tick(10 * c.after);
        ASSERT_TRUE(g->Animating());
        (void)TakeSent();
        Feed(HallRoundEnd());
        EXPECT_FALSE(g->Animating());
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{FinalScore(g->Board.Score())}));
        EXPECT_EQ(At(g->WastePicture()), (TRect{607, 524, 675, 616}));
        EXPECT_TRUE(g->WastePicture()->Visible());
        // Every item of the deal shows; nothing more is sent when the timers would have ended.
        EXPECT_TRUE(g->StockBack(1)->Visible() || c.draw);
        EXPECT_TRUE(g->CardPicture(20)->Visible());
        Tick(1000);
        EXPECT_TRUE(TakeSent().empty());
        EXPECT_FALSE(g->InputActive);
        g->LeaveGame();
    }
}

TEST_F(Pyramids, PressesOnTheBoardAreItsOwnWhileTheBoxIsHidden) {
    Playing();
    ExpectBoardPresses({{11, 151, true}, {689, 439, true}, {10, 300, false}, {300, 150, false}, {246, 441, true},
                        {689, 629, true}, {245, 500, false}, {690, 300, false}, {200, 500, false}, {300, 630, false}},
                       300, 300);
}

TEST_F(Pyramids, LeavingMidFlightStopsTheTimers) {
    TPyramids* g = Playing();
    PressCard(g->Board.Place(25).Rect);
    ASSERT_TRUE(g->Flying());
    g->BeforeClose();
    EXPECT_FALSE(g->Animating());
    RightClickAt(400, 300);
    EXPECT_FALSE(g->Animating()) << "input stays off";
    // Nothing of the hall runs on once it is left.
    LeaveByTheCloseButton();
    Tick(500);
}

TEST_F(Pyramids, ARoundAgainstItsHallToTheScores) {
    TPyramidsTable table(3, {30, 60, 2000, 4000});
    TPyramids* g = EnterAgainst(table);
    EXPECT_EQ(g->Board.StreakBonus, 10);
    EXPECT_EQ(g->Board.PeakBonus, 50);
    EXPECT_EQ(g->Board.ClearBonus, 200);
    Click(g->BuyButton);
    Run(30000);
    ASSERT_EQ(g->State(), THallGame::Running);
    ASSERT_TRUE(g->Bought);
    // Play: every card that plays, else a draw, until the user's round or the hall's is over.
    std::int32_t draws = 0, plays = 0;
    while (g->State() == THallGame::Running && !g->FinalSent()) {
        Run(10);
        if (!g->InputActive) continue;
        bool played = false;
        for (std::int32_t i = 28; i >= 1 && !played; --i) {
            const TPyramidsBoard::TPlace& p = g->Board.Place(i);
            if (!p.Open || !g->Board.CanPlay(p.Card)) continue;
            PressCard(p.Rect);
            played = true;
            ++plays;
        }
        if (!played) {
            RightClickAt(400, 300);
            ++draws;
        }
        ASSERT_TRUE(g->Animating() || g->FinalSent());
    }
    EXPECT_GT(plays, 0);
    EXPECT_GT(draws, 0);
    ExpectTheFinalThenTheNextWait(table);
}

}  // namespace
}  // namespace pyramids_test
