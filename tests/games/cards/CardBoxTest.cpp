/*
 * Tests the thirteen-card hand of TCardBox on game 8 under a stepped timer: Reset parks every card
 * face down on the deck, two-byte wire entries fill cards in order, PlaceCard flies a card to its
 * place after a delay, and PlayCard sends one card to the table while neighbours close the gap
 * from one side. The fixture sets places, deck and table before calling Reset, and Advance drives
 * every animation. On a watched table not shown live, cards move at once and callbacks fire inside
 * the call.
 */
#include "games/cards/CardTypes.h"

#include "core/MyTimer.h"
#include "tests/games/cards/CardFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace card_box_test {

namespace {

// Place p lies at x = 20 * p on row 200, so place 4 is at x 80; the table place is at (150, 60).
constexpr int kPlaceX = 20, kPlaceY = 200, kTableX = 150, kTableY = 60;

// A hand of game 8 with places 20 pixels apart along a row, the deck at the top left and
// the table place in the middle.
class CardBox : public test::CardPackGfx {
protected:
    void Open(std::int32_t table = 0) {
        OpenCardPack(2, 56);
        BuildCardList(8);
        // The card pack and game 8's card list are built before the game and box; table 1 gives a
        // watched, not live table, as the preview test asserts.
        game = OpenGame(table);
        box = std::make_unique<TCardBox>(game);
        for (int p = 1; p <= 13; ++p) box->Places[p] = {kPlaceX * p, kPlaceY, 0, 0};
        box->DeckX = 5;
        box->DeckY = 6;
        box->DeckAngle = 90;
        box->TableX = kTableX;
        box->TableY = kTableY;
        box->TableAngle = 0;
        // Reset comes last because it parks the cards at the deck position and angle set above.
        box->Reset();
    }
    // The box goes in this class's destructor, before the base fixture's destructor runs.
    ~CardBox() override { box.reset(); }

    // Deals the thirteen cards of a 26-byte hand to their places and lets them land.
    void DealFullHand() {
        std::string wire;
        // Suit then value: v=1 gives suit 2, value 1; v=4 gives suit 1, value 4, so suits cycle 2,
        // 3, 4, 1.
        for (int v = 1; v <= 13; ++v) wire += std::string{char(1 + v % 4), char(v)};
        box->FillFromWire(wire);
        // Each card flies with no delay above the rest (z order 101 to 113); twenty 50 ms steps
        // then give every card time to land.
        for (int i = 1; i <= 13; ++i) box->PlaceCard(i, 100 + i, 0);
        for (int t = 0; t < 1000; t += 50) Advance(50);
    }
    std::vector<int> Slots() const {
        std::vector<int> s;
        for (int p = 1; p <= 13; ++p) s.push_back(box->Places[p].Slot);
        return s;
    }

    TBaseGame* game = nullptr;
    std::unique_ptr<TCardBox> box;
};

TEST_F(CardBox, ResetParksEveryCardFaceDownOnTheDeck) {
    Open();
    for (int i = 1; i <= 13; ++i) {
        SCOPED_TRACE(i);
        TStandardCard* card = box->Card(i);
        EXPECT_EQ(card->Slot, i);
        EXPECT_EQ(card->ZOrder(), i);
        EXPECT_EQ(card->Left(), 5);
        EXPECT_EQ(card->Top(), 6);
        EXPECT_EQ(card->Angle, 90);
        EXPECT_FALSE(card->FaceUp);
        EXPECT_EQ(card->Suit, 0);
        EXPECT_TRUE(card->IsShowing());
        EXPECT_FALSE(card->IsAnimating());
    }
    EXPECT_EQ(box->Card(0), nullptr);
    EXPECT_EQ(box->Card(14), nullptr);
}

TEST_F(CardBox, TheWireFillsTheHandInOrder) {
    Open();
    // Three cards: suit 1 value 14, suit 2 value 5, suit 4 value 12.
    box->FillFromWire(std::string("\x01\x0E\x02\x05\x04\x0C", 6));
    EXPECT_EQ(box->Count, 3);
    EXPECT_EQ(box->Card(1)->Suit, 1);
    EXPECT_EQ(box->Card(1)->Value, 14);
    EXPECT_EQ(box->Card(3)->ToWire(), std::string("\x04\x0C", 2));
    box->AddCardFromWire(std::string("\x03", 1));  // half a card is not one
    EXPECT_EQ(box->Count, 3);
    box->SetCardFromWire(std::string("\x03\x07", 2), 9);
    EXPECT_EQ(box->Card(9)->ToWire(), std::string("\x03\x07", 2));
    box->FillFromWire(std::string(26, '\x02'));
    EXPECT_EQ(box->Count, 13);
    box->AddCard(1, 1);
    EXPECT_EQ(box->Count, 13) << "a hand holds thirteen";
}

TEST_F(CardBox, DealtCardsFlyAboveTheOthersAndTakeTheirZOrderBackOnLanding) {
    Open();
    box->FillFromWire(std::string("\x01\x02\x01\x03", 4));
    box->PlaceCard(2, 500, 40);
    TStandardCard* card = box->Card(2);
    EXPECT_TRUE(card->InHand);
    EXPECT_EQ(box->Places[2].Slot, 2);
    EXPECT_EQ(card->ZOrder(), 500);
    // Exactly the 40 ms delay has passed, so the card has not left the deck.
    Advance(40);
    EXPECT_EQ(card->Left(), 5) << "not before its delay";
    for (int t = 0; t < 400; t += 20) Advance(20);
    EXPECT_EQ(card->Left(), 2 * kPlaceX);
    EXPECT_EQ(card->Top(), kPlaceY);
    EXPECT_EQ(card->Angle, 0);
    EXPECT_EQ(card->ZOrder(), 2);
    EXPECT_EQ(card->RestY, kPlaceY);
}

TEST_F(CardBox, PlayingFromAFullHandClosesTheGapFromTheLeftOneCardAfterAnother) {
    Open();
    DealFullHand();
    int landed = 0;
    box->PlayCard(4, 900, [&](TStandardCard* c) {
        ++landed;
        EXPECT_EQ(c, box->Card(4));
    });
    TStandardCard* played = box->Card(4);
    EXPECT_EQ(box->LastPlayed, played);
    EXPECT_FALSE(played->InHand);
    EXPECT_TRUE(played->FaceUp);
    EXPECT_EQ(played->ZOrder(), 900);
    // The gap at place 4 is closed from the left: places 2 to 4 now hold slots 1 to 3 and place 1
    // is empty.
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // Delays grow by 50 ms outward from the gap, so the nearest card starts first.
    EXPECT_EQ(box->Card(3)->MoveTimer()->GetFirstDelay(), 50);
    EXPECT_EQ(box->Card(2)->MoveTimer()->GetFirstDelay(), 100);
    EXPECT_EQ(box->Card(1)->MoveTimer()->GetFirstDelay(), 150);
    EXPECT_FALSE(box->Card(5)->IsAnimating()) << "the right side stays";

    // 20 pixels at 0.1 px/ms: each card is under way for 200 ms, from its delay on.
    const auto x = [&](int slot) { return box->Card(slot)->Left(); };
    // At 75 ms card 3 has moved for 25 ms, while card 2 waits until 100 ms; each later check is
    // likewise 25 ms past one start and before the next.
    Advance(75);
    EXPECT_GT(x(3), 3 * kPlaceX);
    EXPECT_EQ(x(2), 2 * kPlaceX);
    Advance(50);
    EXPECT_GT(x(2), 2 * kPlaceX);
    EXPECT_EQ(x(1), 1 * kPlaceX);
    Advance(50);
    EXPECT_GT(x(1), 1 * kPlaceX);
    for (int t = 0; t < 1000; t += 50) Advance(50);
    EXPECT_EQ(x(3), 4 * kPlaceX);
    EXPECT_EQ(x(2), 3 * kPlaceX);
    EXPECT_EQ(x(1), 2 * kPlaceX);
    EXPECT_EQ(played->Left(), kTableX);
    EXPECT_EQ(played->Top(), kTableY);
    EXPECT_EQ(landed, 1);
}

TEST_F(CardBox, TheSideWithMoreRoomDecidesWhichCardsMove) {
    Open();
    DealFullHand();
    // Place 12: a tie goes to the right half, so the cards to its right move left.
    box->PlayCard(12, 900, nullptr);
    EXPECT_EQ(Slots(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 0}));
    // Now the right has room: place 2's gap is closed from the left.
    box->PlayCard(2, 900, nullptr);
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 0}));
    // Left and right even again and the place on the right: the right closes in.
    box->PlayCard(9, 900, nullptr);
    // Slots 10, 11 and 13 each shift one place left into places 9 to 11, leaving place 12 empty.
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 10, 11, 13, 0, 0}));
}

TEST_F(CardBox, AWatchedTableNotShownLiveJumpsAndCallsBackAtOnce) {
    Open(1);
    ASSERT_TRUE(game->IsPreview());
    ASSERT_FALSE(game->IsPreviewLive());
    DealFullHand();
    EXPECT_EQ(box->Card(7)->Left(), 7 * kPlaceX) << "dealt without flying";
    int landed = 0;
    box->PlayCard(7, 900, [&](TStandardCard*) { ++landed; });
    // The callback ran inside PlayCard itself, with no time advanced.
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(box->Card(7)->Left(), kTableX);
    EXPECT_EQ(box->Card(6)->Left(), 7 * kPlaceX) << "the gap closed at once";
    for (int i = 1; i <= 13; ++i) EXPECT_FALSE(box->Card(i)->IsAnimating()) << i;
    // Time passing afterwards brings no second callback.
    Advance(1000);
    EXPECT_EQ(landed, 1);
}

TEST_F(CardBox, HideAllHidesTheHand) {
    Open();
    box->HideAll();
    for (int i = 1; i <= 13; ++i) EXPECT_FALSE(box->Card(i)->IsShowing()) << i;
}

}  // namespace

}  // namespace card_box_test
