// Zarvo's window on the demo data: the init's spins, the round's six cards fading in and the
// first spin, marks by the pointer with their hover frames and points, a spin with nothing left
// to mark bringing the progress score, a board change and the next spin, a stopped spin ending
// a change at once, the last spin and the round's end sending the final once, the reserved
// area, leaving mid-spin, the share's leader, and a round played against its hall.
#include "core/Exception.h"
#include "core/MyTimer.h"
#include "games/cards/Zarvo.h"
#include "games/cards/ZarvoTable.h"
#include "gfx/Components.h"
#include "tests/games/cards/PyramidsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zarvo_test {
namespace {

using namespace test::hall_messages;
using namespace ZarvoModel;

std::string Init(std::uint8_t spins = 5, std::uint8_t phase = 1) {
    return HallMsg(233, std::string(1, static_cast<char>(spins)) + "\x05" + static_cast<char>(phase) + "0030" +
                            HallFields({"0", "0", "0"}));
}

class Zarvo : public test::HallWindow<TZarvo> {
protected:
    // In the hall with a round of Spins spins bought: every draw 0, so the round's cards are
    // small kinds 1..6 on places 1..6 with the numbers 1, 1 2, 1 2, 1 2 3, 1 2 3, 1 2 3, and
    // each spin shows 1..6. Ends with the first spin's result shown.
    TZarvo* Playing(std::uint8_t spins = 5) {
        TZarvo* g = Enter();
        Feed(Init(spins));
        g->Board.Random = [](std::int32_t) { return 0; };
        Feed(HallRoundStart());
        Tick(1420);
        EXPECT_FALSE(g->Spinning());
        EXPECT_TRUE(g->InputActive);
        (void)TakeSent();
        return g;
    }
    // A press on a cell of the card on Place.
    void PressCell(std::int32_t place, std::int32_t cell) {
        const TCardData* view = ViewAt(place);
        ASSERT_NE(view, nullptr) << "place " << place;
        const TRect& hit = view->Cells[static_cast<std::size_t>(cell)].Hit;
        ClickAt(hit.Left + 16, hit.Top + 17);
    }
    const TCardData* ViewAt(std::int32_t place) const {
        const TCard* card = game->Board.At(place);
        return card ? game->Cards->View(card->Id) : nullptr;
    }
    // Marks every cell the spins let the user mark, the first open one each time, until the
    // board asks for none.
    std::int32_t MarkAll() {
        std::int32_t marks = 0;
        for (bool again = true; again && game->InputActive;) {
            again = false;
            for (const TCard& card : game->Board.Cards()) {
                if (card.State != TState::Idle) continue;
                for (std::size_t k = 0; k < card.Cells.size() && !again; ++k)
                    if (!card.Cells[k].Marked && (card.Cells[k].Markable || game->Board.AnyCell())) {
                        PressCell(card.Place, static_cast<std::int32_t>(k));
                        again = true;
                        ++marks;
                    }
                if (again) break;
            }
        }
        return marks;
    }
    test::RecordedSounds sounds;
};

TEST_F(Zarvo, TheRoundsCardsFadeInWhileTheFirstSpinTurns) {
    TZarvo* g = Enter();
    Feed(Init(7));
    EXPECT_EQ(g->Board.SpinsPerRound, 7);
    g->Board.Random = [](std::int32_t) { return 0; };
    Feed(HallRoundStart());
    ASSERT_EQ(g->Board.Cards().size(), 6u);
    for (std::int32_t place = 1; place <= 6; ++place) {
        const TCard* card = g->Board.At(place);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->Small);
        EXPECT_EQ(card->Kind, place);
        EXPECT_EQ(card->State, TState::Coming);
        // Places in two columns of three, from the layout's 16,124 by 188.
        const TRect r = g->Cards->PlaceRect(place);
        EXPECT_EQ(r.Left, 16 + (place - 1) / 3 * 188);
        EXPECT_EQ(r.Top, 124 + (place - 1) % 3 * 188);
        EXPECT_EQ(ViewAt(place)->Picture->Left(), r.Left);
    }
    EXPECT_EQ(g->Cards->Phase(), TCardList::FadingIn);
    EXPECT_EQ(g->SpinCount->Text(), "Spins left: 6");
    EXPECT_EQ(g->ScoreText->Text(), "Score: 0");
    EXPECT_TRUE(g->Spinning());
    EXPECT_EQ(g->SpinTimer->GetInterval(), TZarvo::SpinChangeMs) << "a change runs beside it";
    EXPECT_EQ(sounds.Asked("SpinStart.wav"), 1);
    EXPECT_FALSE(g->InputActive);
    // 31 steps of 15 ms and the cards stand.
    Tick(700);
    EXPECT_EQ(g->Cards->Phase(), TCardList::Idle);
    for (const TCard& card : g->Board.Cards()) EXPECT_EQ(card.State, TState::Idle);
    EXPECT_TRUE(g->Spinning());
    Tick(720);
    EXPECT_FALSE(g->Spinning());
    EXPECT_EQ(sounds.Asked("SpinStop.wav"), 1);
    for (std::int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(g->Spins->Cell(i).Number->Text(), std::to_string(i));
        EXPECT_TRUE(g->Spins->Cell(i).Number->Visible());
        EXPECT_FALSE(g->Spins->Cell(i).StarPicture->Visible());
    }
    EXPECT_TRUE(g->InputActive);
    // Number 1 on every card, 2 and 3 where they are: each card's cells markable.
    for (std::int32_t place = 1; place <= 6; ++place)
        EXPECT_TRUE(ViewAt(place)->Cells[0].Mark->Visible()) << place;
    EXPECT_TRUE(TakeSent(THallGame::Progress).empty()) << "no score before the first spin is marked";
}

TEST_F(Zarvo, MarksByThePointerScoreAndUseTheirSpinner) {
    TZarvo* g = Playing();
    // Over a markable cell: its mark's third frame in place of its number.
    const TRect hit = ViewAt(2)->Cells[1].Hit;
    g->PointerMove(hit.Left + 5, hit.Top + 5);
    EXPECT_FALSE(ViewAt(2)->Cells[1].Number->Visible());
    EXPECT_EQ(ViewAt(2)->Cells[1].Mark->CurrentFrame(), 3);
    g->PointerMove(5, 5);
    EXPECT_TRUE(ViewAt(2)->Cells[1].Number->Visible());
    EXPECT_EQ(ViewAt(2)->Cells[1].Mark->CurrentFrame(), 1);
    // Card 1's only cell: 5 for the mark and the card's 8.
    PressCell(1, 0);
    EXPECT_EQ(g->Board.Score(), 13);
    EXPECT_EQ(g->ScoreText->Text(), "Score: 13");
    EXPECT_TRUE(g->Board.At(1)->Complete());
    EXPECT_FALSE(g->Spins->Cell(1).Number->Visible()) << "the spinner that paid hides";
    // The 1 is spent: no other card's 1 may be marked now, and a press on one does nothing.
    EXPECT_FALSE(ViewAt(2)->Cells[0].Mark->Visible());
    g->PointerMove(ViewAt(2)->Cells[0].Hit.Left + 5, ViewAt(2)->Cells[0].Hit.Top + 5);
    EXPECT_TRUE(ViewAt(2)->Cells[0].Number->Visible());
    PressCell(2, 0);
    EXPECT_EQ(g->Board.Score(), 13);
    EXPECT_FALSE(g->Board.At(2)->Cells[0].Marked);
    // The right button marks nothing.
    const TRect two = ViewAt(2)->Cells[1].Hit;
    windows.click(g->Form->Window(), {two.Left + 5, two.Top + 5}, platform::MouseButton::Right);
    EXPECT_EQ(g->Board.Score(), 13);
}

TEST_F(Zarvo, NothingLeftToMarkSendsTheScoreAndTheNextSpinComesWithAChange) {
    TZarvo* g = Playing(5);
    // Card 3 (1 2) complete, and the 3 of card 4: the spin's 4, 5 and 6 mark nothing.
    const std::int32_t two = g->Board.At(2)->Id, one = g->Board.At(1)->Id, three = g->Board.At(3)->Id;
    PressCell(3, 0);
    PressCell(3, 1);
    EXPECT_TRUE(g->InputActive);
    PressCell(4, 2);
    EXPECT_FALSE(g->InputActive);
    EXPECT_EQ(g->Board.Score(), 3 * 5 + 20);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{ProgressScore(35)}));
    EXPECT_EQ(g->SpinCount->Text(), "Spins left: 3");
    EXPECT_TRUE(g->Spinning());
    EXPECT_EQ(g->SpinTimer->GetInterval(), TZarvo::SpinChangeMs);
    EXPECT_EQ(g->Cards->Phase(), TCardList::FadingOut);
    EXPECT_EQ(sounds.Asked("SpinStart.wav"), 2);
    // Card 3 fades away; the cards above it fall, 2 to 3 and 1 to 2.
    for (std::int32_t t = 0; t < 100 && g->Cards->Phase() == TCardList::FadingOut; ++t) Tick(10);
    ASSERT_EQ(g->Cards->Phase(), TCardList::Falling);
    EXPECT_EQ(g->Board.Find(three), nullptr);
    EXPECT_EQ(g->Board.Find(two)->Place, 3);
    EXPECT_EQ(g->Board.Find(one)->Place, 2);
    Tick(100);
    const std::int32_t midway = g->Cards->View(two)->Picture->Top();
    EXPECT_GT(midway, g->Cards->PlaceRect(2).Top);
    EXPECT_LT(midway, g->Cards->PlaceRect(3).Top);
    ASSERT_TRUE(g->Spinning());
    // The spin stops mid-fall: the change ends at once, the board full and standing.
    g->SpinTimer->OnTimer(g->SpinTimer);
    EXPECT_EQ(g->Cards->Phase(), TCardList::Idle);
    for (std::int32_t place = 1; place <= 6; ++place) {
        const TCard* card = g->Board.At(place);
        ASSERT_NE(card, nullptr) << place;
        EXPECT_EQ(card->State, TState::Idle);
        const TCardData* view = g->Cards->View(card->Id);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Picture->Top(), g->Cards->PlaceRect(card->Place).Top);
        EXPECT_TRUE(view->Picture->Visible());
    }
    EXPECT_TRUE(g->Board.At(1)->Small) << "no free pair for a big card";
    EXPECT_TRUE(g->InputActive) << "the new spin's 1 marks";
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Zarvo, TheLastSpinAndTheRoundsEndSendTheFinalOnce) {
    {
        TZarvo* g = Playing(1);
        MarkAll();
        EXPECT_FALSE(g->InputActive);
        EXPECT_FALSE(g->Spinning());
        EXPECT_TRUE(g->MessageText->Visible()) << "the wait for the round's end";
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{FinalScore(g->Board.Score())}));
        Feed(HallRoundEnd());
        Tick(3000);
        EXPECT_TRUE(TakeSent(THallGame::Final).empty());
        g->LeaveGame();
    }
    {
        // The round ends mid-spin: the spin stops without a sound and the score so far goes.
        TZarvo* g = Playing(5);
        PressCell(1, 0);
        MarkAll();
        (void)TakeSent();
        ASSERT_TRUE(g->Spinning());
        const std::int32_t stops = sounds.Asked("SpinStop.wav");
        Feed(HallRoundEnd());
        EXPECT_FALSE(g->Spinning());
        EXPECT_EQ(sounds.Asked("SpinStop.wav"), stops);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{FinalScore(g->Board.Score())}));
        Tick(3000);
        EXPECT_TRUE(TakeSent().empty()) << "no spin after the round's end";
        g->LeaveGame();
    }
}

TEST_F(Zarvo, PressesInTheReservedAreaAreTheBoardsWhileTheBoxIsHidden) {
    Playing();
    ExpectBoardPresses({{11, 121, true}, {701, 689, true}, {10, 300, false}, {702, 300, false}, {300, 120, false},
                        {300, 690, false}, {800, 300, false}, {400, 400, true}},
                       400, 400);
}

TEST_F(Zarvo, TheSharesLeaderIsTheTopTenTablesFirstOrNone) {
    TZarvo* g = Playing();
    EXPECT_EQ(g->LeaderScore(), 0) << "the round's start emptied the table";
    Feed(HallMsg(241, "\x01" "Olek\x08" "1000"));
    Feed(HallMsg(241, "\x01" "Maja\x08" "30"));
    EXPECT_EQ(g->LeaderScore(), 1000);
}

TEST_F(Zarvo, LeavingMidSpinStopsItSilently) {
    TZarvo* g = Playing();
    MarkAll();
    ASSERT_TRUE(g->Spinning());
    ASSERT_TRUE(g->Cards->Running());
    (void)TakeSent();
    const std::int32_t stops = sounds.Asked("SpinStop.wav");
    g->BeforeClose();
    EXPECT_FALSE(g->Spinning());
    EXPECT_FALSE(g->Cards->FadeOutTimer->GetEnabled());
    EXPECT_EQ(sounds.Asked("SpinStop.wav"), stops);
    LeaveByTheCloseButton();
    Tick(2000);
}

// A card's word says what the card does; the demo's cards write it in dark red. Nothing the
// game lays on the card may hide it: the cells with their rings, the countdown, the cycling
// numbers, the share, the points and the digit spinners.
TEST_F(Zarvo, EveryCardsWordLiesClearOfWhatTheCardHolds) {
    TZarvo* g = Playing();
    const std::uint32_t ink = 0x6E2828;
    for (const bool small : {true, false})
        for (std::int32_t kind = 1; kind <= (small ? SmallKinds : BigKinds); ++kind) {
            SCOPED_TRACE((small ? "small " : "big ") + std::to_string(kind));
            TCard card;
            card.Id = 1000;
            card.Small = small;
            card.Kind = kind;
            for (std::int32_t k = 0; k < card.Info().Cells; ++k) card.Cells.push_back({k + 1});
            card.Countdown = card.Info().CountFrom;
            TCardData view(*g, card, 0, 0);
            std::vector<TRect> held;
            for (const TCellData& cell : view.Cells) {
                held.push_back(cell.Hit);
                held.push_back(cell.Mark->AbsRect());
            }
            for (TText* text : {view.CountdownText, view.BigNumber, view.ShareText})
                if (text) held.push_back(text->AbsRect());
            for (TText* text : view.CycleTexts)
                if (text) held.push_back(text->AbsRect());
            if (!view.PointsText->Text().empty()) held.push_back(view.PointsText->AbsRect());
            if (view.Spinners)
                for (const auto& spinner : view.Spinners->Spinners) held.push_back(spinner->Number->AbsRect());
            TMybitmap* picture = view.Picture->GetFrame(kind - 1);
            ASSERT_NE(picture, nullptr);
            picture->EnsureLoaded();
            std::int32_t inked = 0, hidden = 0;
            for (std::int32_t y = 0; y < picture->Height(); ++y)
                for (std::int32_t x = 0; x < picture->Width(); ++x) {
                    if ((picture->Pixel(x, y) & 0xFFFFFF) != ink) continue;
                    ++inked;
                    hidden += std::any_of(held.begin(), held.end(), [&](const TRect& r) {
                        return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                    });
                }
            EXPECT_EQ(inked > 0, card.Info().Effect != TEffect::None) << "the effect's word is on the card";
            EXPECT_EQ(hidden, 0) << "of " << inked << " pixels of the word";
        }
}

TEST_F(Zarvo, ARoundAgainstItsHallToTheScores) {
    TZarvoTable table(3, {30, 60, 2000, 4000});
    table.Spins = 12;
    TZarvo* g = EnterAgainst(table);
    EXPECT_EQ(g->Board.SpinsPerRound, 12);
    Click(g->BuyButton);
    Run(30000);
    ASSERT_EQ(g->State(), THallGame::Running);
    ASSERT_TRUE(g->Bought);
    // Mark whatever the spins allow until the user's round is over.
    std::int32_t marks = 0, spins = 0;
    bool wasSpinning = false;
    while (g->State() == THallGame::Running && !g->FinalSent()) {
        Run(10);
        if (wasSpinning && !g->Spinning()) ++spins;
        wasSpinning = g->Spinning();
        if (g->InputActive) marks += MarkAll();
    }
    EXPECT_GT(marks, 0);
    EXPECT_GE(spins, 12);
    EXPECT_EQ(g->Board.SpinsUsed(), g->Board.SpinsAllowed());
    ExpectTheFinalThenTheNextWait(table);
}

}  // namespace
}  // namespace zarvo_test
