#include "games/cards/Spades.h"
#include "games/cards/SpadesTable.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "tests/games/cards/SpadesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spades_test {

using namespace SpadesModel;

namespace {

// The topmost element under a point among Parent's children, by their opaque pixels.
TMygfx* TopAt(TMygfx* parent, std::int32_t x, std::int32_t y) {
    const auto& children = parent->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TMygfx* child = *it;
        const TRect& r = child->AbsRect();
        if (!child->IsShowing() || x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) continue;
        if (auto* list = dynamic_cast<TMyimagelist*>(child);
            list && list->IsTransparentAt(x - list->OriginX(), y - list->OriginY()))
            continue;
        return child;
    }
    return nullptr;
}

// A point where Element is the topmost of its parent's children.
std::optional<std::pair<std::int32_t, std::int32_t>> PointOn(TMygfx* element) {
    const TRect& r = element->AbsRect();
    for (std::int32_t y = r.Top; y < r.Bottom; y += 2)
        for (std::int32_t x = r.Left; x < r.Right; x += 2)
            if (TopAt(element->Parent(), x, y) == element) return std::pair{x, y};
    return std::nullopt;
}

class SpadesWindow : public test::SpadesWindowBase {
protected:
    void ClickOn(TMygfx* element) {
        const auto at = PointOn(element);
        ASSERT_TRUE(at.has_value());
        ClickAt(at->first, at->second);
    }
    void PointAt(TMygfx* element) {
        const auto at = PointOn(element);
        ASSERT_TRUE(at.has_value());
        MoveTo(at->first, at->second);
    }
    // The table after the bidding, my turn to lead the hand.
    void MyLead(std::int32_t bid = 4) {
        ASSERT_NE(nullptr, Table());
        Dealt();
        Bid(bid);
        Feed(SeatMessage(Turn, 1));
        TakeSent();
    }
    std::vector<std::string> Cards(std::initializer_list<TCard> cards) {
        std::vector<std::string> out;
        for (const TCard& c : cards) out.push_back(CardMessage(1, c));
        return out;
    }
};

TEST_F(SpadesWindow, TheTableIsLaidOutRoundTheClothSeenFromMySeat) {
    ASSERT_NE(nullptr, Table(3));
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{ReadyMessage()}));
    EXPECT_EQ(game->Cloth->Left(), 10);
    EXPECT_EQ(game->Cloth->Top() + game->Cloth->Height(), game->Screen->Height() - 10);
    EXPECT_EQ(game->Field->Left() + game->Field->Width(), game->Screen->Width() - 10);
    EXPECT_EQ(game->CentreX, game->Cloth->Left() + game->Cloth->Width() / 2);
    // From seat 3, seats 1..4 sit at 3, 4, 1, 2.
    const std::int32_t relative[] = {3, 4, 1, 2};
    for (std::int32_t seat = 1; seat <= 4; ++seat) {
        const Spades::TPlayer& p = *game->Seat(seat);
        ASSERT_EQ(p.RelativeSeat, relative[seat - 1]);
        for (std::int32_t i : {1, 7, 13}) {
            const TPlace place = HandPlace(p.RelativeSeat, i, game->CentreX, game->CentreY, game->CardWidth, game->CardHeight);
            const TCardBox::Place& at = p.Hand->Places[static_cast<std::size_t>(i)];
            EXPECT_EQ((TPlace{at.X, at.Y, at.Angle}), place) << seat << " " << i;
        }
        // The name is centred on its point round the cloth and written into the score board.
        const TPoint name = NamePoint(p.RelativeSeat, game->CentreX, game->CentreY);
        EXPECT_EQ(p.NamePicture->Left() + p.NamePicture->Width() / 2, name.X);
        EXPECT_EQ(p.ScoreNameText->Text(), p.Name);
        EXPECT_EQ(p.ScoreText->Text(), "0 / 300");
        // The cards wait face down on the deck.
        EXPECT_EQ(p.Hand->Card(5)->Left(), 10);
        EXPECT_FALSE(p.Hand->Card(5)->FaceUp);
    }
    // The sideways seats' names are turned.
    EXPECT_GT(game->Seat(2)->NamePicture->Height(), game->Seat(2)->NamePicture->Width());
    EXPECT_FALSE(game->BidBoard->IsShowing());
}

TEST_F(SpadesWindow, TheDealFliesOutAndTwoCardsPlayedMeanwhileWaitForIt) {
    ASSERT_NE(nullptr, Table());
    Feed(DealMessage(MyHand()));
    // Each card flies above the others, a tenth of a second after the one before.
    for (const auto& [i, seat] : {std::pair{1, 1}, {1, 4}, {2, 1}, {13, 4}}) {
        const TStandardCard* card = game->Seat(seat)->Hand->Card(i);
        EXPECT_EQ(card->ZOrder(), DealZ(i, seat));
        EXPECT_EQ(card->MoveTimer()->GetFirstDelay(), DealDelay(i, seat));
        EXPECT_TRUE(card->IsAnimating());
    }
    EXPECT_TRUE(Mine(1)->FaceUp);
    EXPECT_EQ(Mine(8)->Suit, SuitClubs);
    EXPECT_FALSE(game->Seat(2)->Hand->Card(1)->FaceUp);
    // Two cards played during the deal wait behind it, in their order.
    Feed(PlayedMessage(2, 3, {SuitHearts, 5}));
    Feed(PlayedMessage(3, 1, {SuitHearts, 9}));
    TStandardCard* second = game->Seat(2)->Hand->Card(3);
    TStandardCard* third = game->Seat(3)->Hand->Card(1);
    Tick(3000);
    EXPECT_TRUE(second->InHand) << "still dealing";
    std::int64_t t = 3000;
    while (second->InHand && t < 8000) {
        Tick(10);
        t += 10;
    }
    ASSERT_FALSE(second->InHand);
    EXPECT_GT(t, DealDelay(13, 4));
    EXPECT_TRUE(third->InHand) << "the second card waits for the first to land";
    EXPECT_EQ(game->Leader, 2);
    Settle();
    EXPECT_FALSE(third->InHand);
    const Spades::TPlayer& ines = *game->Seat(3);
    EXPECT_EQ(third->Left(), ines.Hand->TableX);
    EXPECT_EQ(game->CardsOnTable, 2);
    // The last deal's card is back on its place when it rests.
    EXPECT_EQ(Mine(13)->ZOrder(), 13);
}

TEST_F(SpadesWindow, TheBidBoardShowsTheBidsAndTheirPoints) {
    ASSERT_NE(nullptr, Table({}, {"Me", "\x02", "Ines", "Tarmo"}));
    Dealt();
    Feed(Msg(Ready, {5}));
    ASSERT_TRUE(game->BidBoard->IsShowing());
    EXPECT_EQ(game->BidBoardBid->Text(), "Your bid: 5");
    EXPECT_EQ(game->BidBoardPoint->Text(), "Worth 50 points");
    // Every person's countdown runs; the computer seat's does not.
    EXPECT_TRUE(game->Seat(1)->Countdown->Visible());
    EXPECT_FALSE(game->Seat(2)->Countdown->Visible());
    EXPECT_TRUE(game->Seat(3)->Countdown->Visible());
    // Bids above the chosen one fade down.
    Tick(1000);
    EXPECT_EQ(game->BidPanel->Bids[5]->FadeLevel, 0);
    EXPECT_EQ(game->BidPanel->Bids[6]->FadeLevel, TBid::DimLevel);
    // The pointer on a bid shows what it is worth; off the bids the choice shows again.
    PointAt(game->BidPanel->Bids[13]);
    EXPECT_EQ(game->BidBoardPoint->Text(), "Worth 250 points");
    MoveTo(game->CentreX, game->Cloth->Top() + 5);
    EXPECT_EQ(game->BidBoardBid->Text(), "Your bid: 5");
    // A click chooses a bid, a second click on it a nil bid, and so does the board itself.
    ClickOn(game->BidPanel->Bids[7]);
    EXPECT_EQ(game->BidPanel->Value, 7);
    EXPECT_EQ(game->BidBoardPoint->Text(), "Worth 70 points");
    ClickOn(game->BidPanel->Bids[7]);
    EXPECT_EQ(game->BidPanel->Value, 0);
    EXPECT_EQ(game->BidBoardPoint->Text(), "Worth 60 points");
    game->BidPanel->SetValue(3);
    ClickAt(game->BidBoard->AbsRect().Left + 8, game->BidBoard->AbsRect().Bottom - 8);
    EXPECT_EQ(game->BidPanel->Value, 0);
    // Cards do not move while the board shows.
    game->SeatToPlay = 1;
    game->CardClicked(Mine(8));
    EXPECT_TRUE(Mine(8)->InHand);
    ClickOn(game->BidPanel->Bids[3]);
    TakeSent();
    Click(game->BidButton);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{BidMessage(3)}));
    EXPECT_FALSE(game->BidBoard->IsShowing());
    EXPECT_FALSE(game->Seat(1)->Countdown->Visible());
    EXPECT_TRUE(game->Seat(1)->Tricks->Shown);
    // The bids come back from the server into each seat's row.
    Feed(Msg(BidMade, {1, 3}));
    Feed(Msg(BidMade, {3, 6}));
    EXPECT_EQ(game->Seat(1)->ScoreTrickText->Text(), "0 / 3");
    EXPECT_EQ(game->Seat(3)->ScoreTrickText->Text(), "0 / 6");
    EXPECT_FALSE(game->Seat(3)->Countdown->Visible());
    EXPECT_TRUE(game->Seat(1)->Tricks->Trick(3)->IsShowing());
    EXPECT_FALSE(game->Seat(1)->Tricks->Trick(4)->IsShowing());
}

TEST_F(SpadesWindow, MyCardsLeaveTheHandOnlyAsTheRulesAllow) {
    MyLead();
    // The hand opens with the two of clubs and nothing else.
    ClickCard(13);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(Mine(13)->InHand);
    ClickCard(8);
    EXPECT_EQ(TakeSent(), Cards({{SuitClubs, 2}}));
    EXPECT_FALSE(Mine(8)->InHand);
    EXPECT_EQ(game->SeatToPlay, -1);
    EXPECT_FALSE(game->Seat(1)->Countdown->Visible());
    // A second card is not mine to play now.
    ClickCard(9);
    EXPECT_TRUE(TakeSent().empty());
    Tick(300);
    // The server's echo of my card does not move it again.
    const std::int32_t x = Mine(8)->TargetX;
    Feed(PlayedMessage(1, 8, {SuitClubs, 2}));
    EXPECT_EQ(Mine(8)->TargetX, x);
    EXPECT_EQ(game->CardsOnTable, 1);
    Feed(PlayedMessage(2, 3, {SuitClubs, 9}));
    Feed(PlayedMessage(3, 3, {SuitClubs, 10}));
    Feed(PlayedMessage(4, 3, {SuitSpades, 2}));
    Feed(SeatMessage(TrickWon, 4));
    Settle();
    EXPECT_EQ(game->CardsOnTable, 0);
    EXPECT_TRUE(game->SpadesBroken) << "a discarded spade breaks spades";
    EXPECT_EQ(game->Seat(4)->Tricks->Taken, 1);
    // Olek leads a club: I hold clubs, so a heart is refused and a club goes.
    Feed(SeatMessage(Turn, 2));
    Feed(PlayedMessage(2, 4, {SuitClubs, 5}));
    Feed(SeatMessage(Turn, 1));
    Settle();
    TakeSent();
    ClickCard(5);
    EXPECT_TRUE(TakeSent().empty());
    ClickCard(9);
    EXPECT_EQ(TakeSent(), Cards({{SuitClubs, 7}}));
}

TEST_F(SpadesWindow, SpadesAreLedOnlyOnceBrokenOrWhenNothingElseIsLeft) {
    MyLead();
    // Past the first trick (tricks played 1), spades not broken.
    game->TricksPlayed = 1;
    ClickCard(4);
    EXPECT_TRUE(TakeSent().empty());
    ClickCard(6);
    EXPECT_EQ(TakeSent(), Cards({{SuitHearts, 10}}));
    // A hand of nothing but spades leads one.
    Settle();
    game->CardsOnTable = 0;
    game->SeatToPlay = 1;
    game->Seat(1)->Hand->LastPlayed = nullptr;
    for (std::int32_t slot = 5; slot <= 13; ++slot) Mine(slot)->InHand = false;
    ClickCard(1);
    EXPECT_EQ(TakeSent(), Cards({{SuitSpades, 4}}));
}

TEST_F(SpadesWindow, ACardChosenBeforeMyTurnIsPlayedWhenItComes) {
    ASSERT_NE(nullptr, Table());
    Dealt();
    Bid();
    Feed(SeatMessage(Turn, 3));
    TakeSent();
    // Not my turn: a click raises the card and keeps it; a second click lowers it again.
    ClickCard(9);
    EXPECT_EQ(game->Preselected, Mine(9));
    EXPECT_EQ(Mine(9)->TargetY, Mine(9)->RestY - 50);
    ClickCard(9);
    EXPECT_EQ(game->Preselected, nullptr);
    ClickCard(8);
    EXPECT_EQ(game->Preselected, Mine(8));
    EXPECT_TRUE(TakeSent().empty());
    // My turn plays it at once, by the rules.
    Feed(SeatMessage(Turn, 1));
    EXPECT_EQ(TakeSent(), Cards({{SuitClubs, 2}}));
    EXPECT_EQ(game->Preselected, nullptr);
    // A hovered card rises a little and goes down when the pointer leaves it.
    Settle();
    Tick(1000);
    TStandardCard* card = Mine(12);
    PointAt(card);
    EXPECT_EQ(game->Hovered, card);
    Tick(400);
    EXPECT_EQ(card->Top(), card->RestY - 15);
    MoveTo(game->CentreX, game->CentreY - 100);
    EXPECT_EQ(game->Hovered, nullptr);
    Tick(800);
    EXPECT_EQ(card->Top(), card->RestY);
    // Left before it had moved at all, it stays down: the rise does not go on alone.
    PointAt(card);
    MoveTo(game->CentreX, game->CentreY - 100);
    Tick(400);
    EXPECT_EQ(card->Top(), card->RestY);
    EXPECT_FALSE(card->IsAnimating());
}

TEST_F(SpadesWindow, ATrickFliesToItsWinnerAndAMadeBidSpins) {
    MyLead(1);
    ClickCard(8);
    Feed(PlayedMessage(1, 8, {SuitClubs, 2}));
    Feed(PlayedMessage(2, 3, {SuitClubs, 9}));
    Feed(PlayedMessage(3, 3, {SuitClubs, 10}));
    Feed(PlayedMessage(4, 3, {SuitClubs, 3}));
    Feed(SeatMessage(TrickWon, 1));
    Feed(SeatMessage(Turn, 1));
    // The cards lie on the table for two seconds once the last has landed, then fly together
    // to my first trick.
    for (std::int32_t t = 0; t < 5000 && !game->CollectTimer->GetEnabled(); t += 10) Tick(10);
    ASSERT_TRUE(game->CollectTimer->GetEnabled());
    EXPECT_EQ(game->CardsOnTable, 0);
    Tick(1900);
    EXPECT_EQ(game->CardsInFlight, 0);
    EXPECT_EQ(game->Seat(1)->Tricks->Taken, 0);
    EXPECT_EQ(game->SeatToPlay, -1) << "the turn waits for the trick";
    Tick(150);
    EXPECT_EQ(game->CardsInFlight, 4);
    for (std::int32_t seat = 1; seat <= 4; ++seat) EXPECT_FALSE(game->Seat(seat)->Hand->LastPlayed->FaceUp);
    Tick(1500);
    const TTrickBox& row = *game->Seat(1)->Tricks;
    EXPECT_EQ(row.Taken, 1);
    EXPECT_EQ(game->Seat(1)->ScoreTrickText->Text(), "1 / 1");
    EXPECT_EQ(game->SeatToPlay, 1);
    EXPECT_EQ(game->TricksPlayed, 1);
    for (std::int32_t seat = 1; seat <= 4; ++seat) EXPECT_EQ(game->Seat(seat)->Hand->LastPlayed, nullptr);
    // The bid is made: the trick's card spins once in its place, then the trick shows again.
    TTrick* first = row.Trick(1);
    ASSERT_NE(first->SpinCard, nullptr);
    EXPECT_TRUE(first->SpinCard->IsSpinning());
    EXPECT_EQ(first->SpinCard->SizeStep, 10);
    EXPECT_FALSE(first->IsShowing());
    Tick(2500);
    EXPECT_FALSE(first->SpinCard->IsSpinning());
    EXPECT_FALSE(first->SpinCard->IsShowing());
    EXPECT_TRUE(first->IsShowing());
    EXPECT_FALSE(first->Faded);
}

TEST_F(SpadesWindow, TheHandsScoreBoxOpensAfterTheMessageAndReadiesMeWhenClosed) {
    MyLead();
    Feed(Msg(HandScored, {2}) + "70\x01-40\x01" "abc\x01" "250\x01");
    Feed(SeatMessage(Turn, 2));
    // Nothing opens inside the message's handling; the scores are in.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(game->Seat(1)->ScoreText->Text(), "70 / 300");
    EXPECT_EQ(game->Seat(2)->ScoreText->Text(), "-40 / 300");
    EXPECT_EQ(game->Seat(3)->ScoreText->Text(), "0 / 300") << "a field that is no number counts 0";
    EXPECT_TRUE(game->Seat(3)->Countdown->Visible()) << "the people's countdowns run for their ready";
    std::string shown;
    OnBox = [&] {
        shown = boxes.back();
        // While the box is open the next turn waits in the queue.
        EXPECT_NE(game->SeatToPlay, 2);
        EXPECT_TRUE(TakeSent().empty());
    };
    Tick(50);
    EXPECT_EQ(shown, "The hand is over; Olek did best.\r\n\r\nMe:  70\r\nOlek:  -40\r\nInes:  0\r\nTarmo:  250\r\n");
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{ReadyMessage()}));
    EXPECT_EQ(game->SeatToPlay, 2);
    EXPECT_FALSE(game->Seat(1)->Countdown->Visible());
    EXPECT_TRUE(game->Queue.Empty());
}

TEST_F(SpadesWindow, AGameLeftWhileItsScoreBoxIsOpenSendsNoReady) {
    MyLead();
    Feed(Msg(HandScored, {1}) + "40\x01" "40\x01" "40\x01" "40\x01");
    OnBox = [&] { game->LeaveGame(); };
    Tick(50);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(hall->ActiveGame, nullptr);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{LeaveMessage()}));
    game = nullptr;
}

// The table's close waits behind the last score box; a deal that comes meanwhile is dealt,
// and the close waits on behind the box: the box's ready goes, then the close ends the game.
TEST_F(SpadesWindow, TheTablesCloseWaitsBehindTheScoreBoxAndOutlivesADeal) {
    MyLead();
    Feed(Msg(HandScored, {1}) + "40\x01" "40\x01" "40\x01" "40\x01");
    Feed(Msg(Closed));
    EXPECT_EQ(hall->ActiveGame, game) << "the close waits";
    OnBox = [&] {
        Feed(DealMessage(MyHand()));
        EXPECT_EQ(hall->ActiveGame, game) << "the close still waits behind the box";
        EXPECT_TRUE(Mine(13)->IsAnimating()) << "the deal flies out";
    };
    Tick(50);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(hall->ActiveGame, nullptr);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{ReadyMessage(), LeaveMessage()}));
    game = nullptr;
}

// A deal that comes while messages wait in the queue keeps every one of them: the last
// hand's animations end with it, and what waited is handled in its turn, before the new
// hand's messages. A card of the last hand moves nothing of the new one; its scores count,
// and on my table their box opens and readies me.
TEST_F(SpadesWindow, ADealKeepsEveryMessageThatWaitsInTheQueue) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "a watched table shown live" : "my table");
        ASSERT_NE(nullptr, watched ? Watched(true) : Table());
        Dealt();
        Feed(Msg(Ready, {4}));
        for (std::int32_t seat = 1; seat <= 4; ++seat) Feed(Msg(BidMade, {seat, 3}));
        Feed(SeatMessage(Turn, 2));
        Feed(PlayedMessage(2, 5, {3, 9}));
        Feed(PlayedMessage(3, 2, {3, 13}));
        Feed(Msg(HandScored, {2}) + "70\x01-40\x01" "0\x01" "10\x01");
        ASSERT_TRUE(game->Seat(2)->Hand->Card(5)->IsAnimating()) << "the first card still flies";
        TakeSent();
        Feed(DealMessage(MyHand()));
        EXPECT_EQ(game->Seat(1)->ScoreText->Text(), "70 / 300") << "the last hand's scores count";
        EXPECT_EQ(game->Seat(2)->ScoreText->Text(), "-40 / 300");
        EXPECT_EQ(game->Seat(4)->ScoreText->Text(), "10 / 300");
        EXPECT_EQ(game->HandCards(3).size(), 13u) << "the last hand's card left nothing of the new hand";
        EXPECT_EQ(game->CardsOnTable, 0);
        for (std::int64_t t = 0; t < 8000 && !game->Queue.Empty(); t += 10) Tick(10);
        EXPECT_TRUE(game->Queue.Empty()) << "nothing is left waiting";
        EXPECT_EQ(boxes.size(), watched ? 0u : 1u);
        EXPECT_EQ(TakeSent(), watched ? std::vector<std::string>{} : std::vector<std::string>{ReadyMessage()});
        if (!watched) {
            game->LeaveGame();
            Tick(10);
            boxes.clear();
            TakeSent();
        }
    }
}

// The hand's box holds the hand's line and every seat's line at once, above its button.
TEST_F(SpadesWindow, TheHandsScoreBoxHoldsEverySeatsLine) {
    ASSERT_NE(nullptr, Table(1, {"Tester1", "Konstantin", "Ines", "Tarmo"}));
    Dealt();
    Bid();
    Feed(Msg(HandScored, {2}) + "-250\x01" "130\x01" "60\x01" "-40\x01");
    bool seen = false;
    OnBox = [&] {
        const TMsgform* box = game->Screen->CurrentMsgform;
        ASSERT_NE(nullptr, box);
        const TText* text = box->Text();
        EXPECT_LE(text->LineCount(), text->VisibleLines()) << "no line scrolls out of sight";
        std::vector<std::string> lines;
        for (std::int32_t n = 1; n <= text->VisibleLines(); ++n) lines.push_back(text->GetLine(n));
        for (const char* line : {"Tester1:  -250", "Konstantin:  130", "Ines:  60", "Tarmo:  -40"})
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        EXPECT_LE(text->AbsRect().Bottom, box->Button(mbOk)->AbsRect().Top);
        EXPECT_LE(box->Button(mbOk)->AbsRect().Bottom, box->AbsRect().Bottom);
        seen = true;
    };
    Tick(50);
    EXPECT_TRUE(seen);
}

TEST_F(SpadesWindow, RenamesChatLinesBannersAndUnknownCodes) {
    ASSERT_NE(nullptr, Table());
    Feed(Msg(DroppedOut, {2}) + "\x03\x01");
    EXPECT_TRUE(game->Seat(2)->IsComputer);
    const std::string computer = game->Seat(2)->Name;
    EXPECT_EQ(game->Seat(2)->ScoreNameText->Text(), computer);
    const std::vector<std::string> rows = ChatRows();
    std::string chat;
    for (const std::string& row : rows) chat += row + " ";
    EXPECT_NE(chat.find("Olek left the table; " + computer), std::string::npos) << chat;
    Feed(Msg(ChatIn, {0, 0, 2, 1}) + "Ines: hi all" + Msg(0));
    EXPECT_EQ(ChatRows().size(), rows.size() + 1);
    Feed(Msg(Banner, {2}) + "http://127.0.0.1/b.gif\x01");
    EXPECT_EQ(game->Banners[1]->Url(), "http://127.0.0.1/b.gif");
    EXPECT_TRUE(game->Banners[0]->Url().empty());
    Feed(Msg(Banner, {4}) + "http://127.0.0.1/c.gif\x01");
    Feed(Msg(99, {1}) + "xyz");
    Tick(20);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], WrongControlText(99, "\x01xyz", TWrongControlSpelling::Subcontrol));
    EXPECT_NE(boxes[0].find("Subcontrol: 1"), std::string::npos);
}

TEST_F(SpadesWindow, MyTurnsCountdownWarnsAtTwentySecondsAndLeavesTheGameWhenItRunsOut) {
    std::vector<std::string> afterGame;
    DispatcherLinks.ShowAfterGame = [&](const std::string& text) { afterGame.push_back(text); };
    MyLead();
    ASSERT_TRUE(game->Seat(1)->Countdown->Visible());
    const auto chat = [&] {
        std::string text;
        for (const std::string& row : ChatRows()) text += row + " ";
        return text;
    };
    // Nothing moves meanwhile: the clock goes on in half seconds.
    Run(98000, 500);
    EXPECT_EQ(chat().find("Hurry up"), std::string::npos);
    Run(3000, 500);
    EXPECT_NE(chat().find("Hurry up: 20 seconds left"), std::string::npos) << chat();
    ASSERT_EQ(hall->ActiveGame, game);
    Run(17000, 500);
    ASSERT_EQ(hall->ActiveGame, game);
    EXPECT_TRUE(afterGame.empty());
    Run(3000, 500);
    DispatcherLinks.ShowAfterGame = nullptr;
    EXPECT_EQ(hall->ActiveGame, nullptr);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{LeaveMessage()}));
    // The lobby tells why the window went.
    ASSERT_EQ(afterGame.size(), 1u);
    EXPECT_NE(afterGame[0].find("ran out"), std::string::npos) << afterGame[0];
    game = nullptr;
}

// Bytes from the server used as indexes are checked first: a message that fails changes
// nothing and leaves nothing waiting in the queue.
TEST_F(SpadesWindow, ServerBytesOutOfRangeChangeNothing) {
    MyLead();
    const std::vector<std::string> odd = {
        PlayedMessage(0, 3, {SuitHearts, 5}), PlayedMessage(5, 3, {SuitHearts, 5}), PlayedMessage(2, 0, {SuitHearts, 5}),
        PlayedMessage(2, 14, {SuitHearts, 5}), PlayedMessage(2, 3, {5, 5}), PlayedMessage(2, 3, {0, 5}),
        PlayedMessage(2, 3, {SuitHearts, 15}), PlayedMessage(2, 3, {SuitHearts, 0}), Msg(Played, {2, 3, 2}),
        SeatMessage(TrickWon, 0), SeatMessage(TrickWon, 9), SeatMessage(Turn, 5), Msg(Turn), Msg(HandScored),
        Msg(HandScored, {7}) + "10\x01", Msg(Ready, {14}), Msg(BidMade, {2, 14}), Msg(BidMade, {0, 3}),
        Msg(Banner, {0}) + "x\x01", Msg(Banner, {4}) + "x\x01", Msg(DroppedOut, {6}) + "Zed\x01",
        Msg(CountdownOff, {9}), std::string(),
        DealMessage(MyHand()).substr(0, 25), DealMessage(MyHand()) + "\x01", Msg(Deal) + std::string(26, '\x00'),
        Msg(Deal) + std::string(24, '\x02') + "\x02\x0F",
    };
    for (const std::string& m : odd) Feed(m);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(game->Queue.Empty());
    EXPECT_TRUE(game->Seat(2)->Hand->Card(3)->InHand);
    EXPECT_EQ(game->SeatToPlay, 1);
    EXPECT_EQ(game->Seat(1)->Bid, 4);
    EXPECT_EQ(Mine(8)->Suit, SuitClubs) << "no deal took the hand";
    // A card of a slot played already never flies again; nor does a fifth card, or a trick
    // past the thirteenth.
    Feed(PlayedMessage(2, 3, {SuitHearts, 5}));
    Settle();
    TStandardCard* played = game->Seat(2)->Hand->Card(3);
    const std::int32_t x = played->Left();
    Feed(PlayedMessage(2, 3, {SuitHearts, 6}));
    EXPECT_EQ(played->Value, 5);
    EXPECT_FALSE(played->IsAnimating());
    EXPECT_EQ(played->Left(), x);
    EXPECT_TRUE(game->Queue.Empty());
    game->Seat(3)->Tricks->SetTaken(13);
    Feed(SeatMessage(TrickWon, 3));
    EXPECT_TRUE(game->Queue.Empty());
    EXPECT_EQ(game->Seat(3)->Tricks->Taken, 13);
    EXPECT_EQ(game->CardsOnTable, 1);
    // An empty message is no signal: it handles nothing twice.
    Feed(PlayedMessage(3, 4, {SuitHearts, 9}));
    Feed(std::string());
    Feed(std::string());
    game->Next();
    game->Next();
    game->Next();
    Settle();
    EXPECT_EQ(game->CardsOnTable, 2);
    // And a trick still plays after it all.
    Feed(PlayedMessage(4, 4, {SuitHearts, 10}));
    Feed(SeatMessage(Turn, 1));
    Settle();
    TakeSent();
    ClickCard(6);
    EXPECT_EQ(TakeSent(), Cards({{SuitHearts, 10}}));
}

// A watched table's backlog comes all at once while it is not shown live: everything jumps, so
// the whole hand is replayed to its end without waiting for a single animation.
TEST_F(SpadesWindow, AWatchedBacklogIsReplayedToItsEndWithoutStalling) {
    ASSERT_NE(nullptr, Watched(false));
    TSpadesTable table(4, 300, 21);
    for (std::int32_t seat = 1; seat <= 4; ++seat) table.SetComputer(seat, seat > 1);
    // The person's messages, as a watcher of its table gets them.
    std::vector<std::string> backlog;
    const auto take = [&](const TGameTable::TOutList& out) {
        for (const auto& o : out)
            if (o.Seat == 1) backlog.push_back(o.Payload);
    };
    take(table.Start());
    take(table.Receive(1, BidMessage(2)));
    for (std::int32_t n = 0; n < 13 && table.Phase() == TSpadesTable::TPhase::Playing; ++n)
        take(table.Receive(1, CardMessage(1, TSpadesTable::ChooseCard(table.Cards(1), {}, table.TrickState(), true))));
    ASSERT_EQ(table.Phase(), TSpadesTable::TPhase::Scored) << "the person's own choices played the hand";
    for (const std::string& m : backlog) Feed(m);
    EXPECT_TRUE(game->Queue.Empty());
    std::int32_t taken = 0;
    for (std::int32_t seat = 1; seat <= 4; ++seat) {
        taken += game->Seat(seat)->Tricks->Taken;
        EXPECT_EQ(game->Seat(seat)->Tricks->Taken, table.Taken(seat));
        EXPECT_EQ(game->Seat(seat)->ScoreText->Text(), ScoreText(table.Score(seat), 300));
    }
    EXPECT_EQ(taken, 13);
    EXPECT_TRUE(boxes.empty()) << "a watcher sees no score box";
    EXPECT_TRUE(sent.empty()) << "a watcher sends nothing";
}

TEST_F(SpadesWindow, AWatchedTableShownLivePlaysItsCardsOnTheClock) {
    ASSERT_NE(nullptr, Watched(true));
    ASSERT_TRUE(game->IsPreviewLive());
    Feed(DealMessage(MyHand()));
    EXPECT_FALSE(game->Queue.Empty()) << "the deal flies";
    Feed(PlayedMessage(1, 8, {SuitClubs, 2}));
    Tick(6000);
    EXPECT_FALSE(game->Seat(1)->Hand->Card(8)->InHand);
    EXPECT_EQ(game->Leader, 1);
    Feed(SeatMessage(TrickWon, 1));
    Feed(Msg(HandScored, {1}) + "40\x01" "0\x01" "0\x01" "0\x01");
    Tick(4000);
    EXPECT_TRUE(game->Queue.Empty());
    EXPECT_EQ(game->Seat(1)->Tricks->Taken, 1);
    EXPECT_EQ(game->Seat(1)->ScoreText->Text(), "40 / 300");
    EXPECT_TRUE(boxes.empty());
}

// The offline test game as the hall's Alone starts it: every seat has its name (mine the
// tester's, the three others computer players) on the cloth and in the score rows; the test
// deal is bid, my card is answered by a card of each other hand, the trick goes to the
// highest card (the lowest seat of a tie) and the marker points there at once. Once the
// trick has landed in its winner's row, and no lead comes back to me, the hand's box names
// that seat and gives no seat points; after it the table closes and the window goes.
TEST_F(SpadesWindow, TheOfflineTestGameNamesEverySeatPlaysItsTrickAndEndsWithItsResult) {
    game = dynamic_cast<TSpadesGame*>(hall->StartTestGame(*hall->FindGame(TSpadesGame::Number)));
    ASSERT_NE(nullptr, game);
    game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
    std::array<std::string, 4> names;
    for (std::int32_t seat = 1; seat <= 4; ++seat) {
        SCOPED_TRACE(seat);
        const Spades::TPlayer* p = game->Seat(seat);
        names[static_cast<std::size_t>(seat - 1)] = p->Name;
        EXPECT_EQ(p->Name, seat == 1 ? std::string("Tester1") : GetLangText("Games", "AIName") + " " + std::to_string(seat));
        EXPECT_EQ(p->IsComputer, seat != 1);
        EXPECT_EQ(p->ScoreNameText->Text(), p->Name);
        ASSERT_NE(nullptr, p->NamePicture);
        EXPECT_TRUE(p->NamePicture->IsShowing());
        EXPECT_EQ(game->HandCards(seat).size(), 13u);
    }
    EXPECT_TRUE(game->BidBoard->IsShowing());
    EXPECT_EQ(game->BidPanel->Value, 5);
    Tick(6000);
    Click(game->BidButton);
    EXPECT_EQ(game->Seat(1)->ScoreTrickText->Text(), "0 / 5");
    ASSERT_EQ(game->SeatToPlay, 1);
    // My two of spades, the lowest card of the deal.
    game->CardClicked(Mine(1));
    std::int32_t winner = 0, best = 0;
    for (std::int32_t seat = 1; seat <= 4; ++seat) {
        const TStandardCard* card = game->Seat(seat)->Hand->LastPlayed;
        ASSERT_NE(nullptr, card) << "seat " << seat << " played no card";
        if (card->Value > best) {
            best = card->Value;
            winner = seat;
        }
    }
    EXPECT_EQ(game->Selector->Current, game->Seat(winner)->RelativeSeat) << "the marker points at the trick's winner";
    std::string shown;
    OnBox = [&] {
        shown = boxes.back();
        EXPECT_EQ(game->TrickWinner, winner);
        EXPECT_EQ(game->Seat(winner)->Tricks->Taken, 1) << "the trick landed before the box";
        EXPECT_NE(game->SeatToPlay, 1) << "no lead comes back to me";
        EXPECT_EQ(game->HandCards(1).size(), 12u);
        EXPECT_EQ(game->Selector->Current, game->Seat(winner)->RelativeSeat);
    };
    for (std::int64_t t = 0; t < 20000 && hall->ActiveGame; t += 10) Tick(10);
    ASSERT_EQ(boxes.size(), 1u);
    std::string expected = FillPlaceholders(names[static_cast<std::size_t>(winner - 1)], GetLangText("Spades", "Scoring")) + "\r\n\r\n";
    for (const std::string& name : names) expected += name + ":  0\r\n";
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(hall->ActiveGame, nullptr) << "after its result the table closes";
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{BidMessage(5), CardMessage(1, {1, 2}), ReadyMessage(), LeaveMessage()}));
    EXPECT_FALSE(std::filesystem::exists(ExeFolder() + "Errorlog.txt"));
    game = nullptr;
}

}  // namespace

}  // namespace spades_test
