/*
 * Checks how TStandardCard chooses the cache entry it shows and how it moves over time. Before
 * each test the fixture opens a six-back pack, builds the lists and opens one game, so angles come
 * in 15 degree steps and every card is made on that game. The frame tests set suit, value, face,
 * angle and size and read back the entry name. The motion tests start AnimateTo, MoveTo, the raise
 * and lower moves or Spin, then step time with Advance, so each position checked is elapsed
 * milliseconds times speed.
 */
#include "games/cards/CardTypes.h"

#include "core/MyTimer.h"
#include "gfx/Form.h"
#include "gfx/MyGfxPainter.h"
#include "tests/games/cards/CardFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace card_sprite_test {

namespace {

// Six backs: turns in steps of 15 degrees.
class CardSprite : public test::CardPackGfx {
protected:
    // The pack must be open before the lists are built from it, and the game is opened after both.
    CardSprite() {
        OpenCardPack(6, 56);
        BuildCardList(8);
        game = OpenGame();
    }
    // The entry the card shows now.
    static std::string Shown(const TStandardCard* card) {
        const TMybitmap* b = card->Bitmap();
        return b ? b->Name() : "(none)";
    }
    // Every card is shown and kept, and the destructor frees the cards before the base fixture
    // frees the game they were made on.
    TStandardCard* NewCard(std::int32_t suit, std::int32_t value) {
        TStandardCard* card = TStandardCard::Create(game, suit, value);
        cards_.push_back(card);
        card->Show();
        return card;
    }
    ~CardSprite() override {
        for (TStandardCard* c : cards_) FreeObject(c);
    }

    TBaseGame* game = nullptr;

private:
    std::vector<TStandardCard*> cards_;
};

TEST_F(CardSprite, FaceUpCardsShowTheirFaceAtEveryQuarterTurn) {
    struct Case {
        int suit, value, angle;
        const char* shown;
    };
    // Upright faces are named by value from 01, and half a turn shows the same picture. Rotated
    // faces count from 00 by value minus one, so 7 gives s1_06 and 12 gives s2_11, while both 1
    // and 14 map to index 00.
    const Case cases[] = {
        {1, 7, 0, "8_1b_07.r32"},
        {1, 7, 180, "8_1b_07.r32"},
        {1, 7, 90, "8Card_Rot090_s1_06.r32"},
        {1, 7, 270, "8Card_Rot090_s1_06.r32"},  // number cards read the same both ways
        {2, 12, 270, "8Card_Rot270_s2_11.r32"},  // court cards have a picture of their own
        {2, 12, 90, "8Card_Rot090_s2_11.r32"},
        {3, 13, 270, "8Card_Rot270_s3_12.r32"},
        {4, 11, 270, "8Card_Rot270_s4_10.r32"},
        {4, 14, 0, "8_4b_01.r32"},  // 14 is the ace
        {4, 14, 90, "8Card_Rot090_s4_00.r32"},
        {3, 1, 270, "8Card_Rot090_s3_00.r32"},
    };
    TStandardCard* card = NewCard(1, 1);
    card->SetFaceUp(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.suit << "/" << c.value << " at " << c.angle);
        card->SetSuit(c.suit);
        card->SetValue(c.value);
        card->SetAngle(c.angle);
        EXPECT_EQ(Shown(card), c.shown);
    }
}

TEST_F(CardSprite, BacksShowTheAngleAndSizeAndTurningFacesShowTheBack) {
    TStandardCard* card = NewCard(2, 5);
    EXPECT_EQ(Shown(card), "8_Back_01.r32");
    struct Case {
        bool faceUp;
        int angle, size;
        const char* shown;
    };
    // Six backs step 15 degrees, so angle 15 shows Back_02. Past a quarter turn the name holds the
    // quarter, the size minus one and the leftover angle divided by 15. So 345 is Rot270 at size
    // index 0 with index 75 / 15 = 5, and 195 at size 10 is Rot180_9_01.
    const Case cases[] = {
        {false, 0, 1, "8_Back_01.r32"},
        {false, 15, 1, "8_Back_02.r32"},
        {false, 90, 1, "8Card_Rot090_0_00.r32"},
        {false, 345, 1, "8Card_Rot270_0_05.r32"},
        {false, -15, 1, "8Card_Rot270_0_05.r32"},  // folded into 0..359
        {false, 375, 1, "8_Back_02.r32"},
        {false, 0, 2, "8Card_Shrink_1_00.r32"},
        {false, 195, 10, "8Card_Rot180_9_01.r32"},
        {true, 30, 1, "8_Back_03.r32"},  // a face up card between quarter turns shows its back
        {true, 180, 4, "8_2b_05.r32"},   // faces come in one size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.faceUp << " at " << c.angle << " size " << c.size);
        card->SetFaceUp(c.faceUp);
        card->SetSize(c.size);
        card->SetAngle(c.angle);
        EXPECT_EQ(Shown(card), c.shown);
    }
    // The wire form is the suit byte then the value byte, unchanged by face, angle or size.
    EXPECT_EQ(card->ToWire(), std::string("\x02\x05", 2));
}

TEST_F(CardSprite, AnimateToStepsByTheElapsedTimeAndEndsOnTheTarget) {
    TStandardCard* card = NewCard(1, 12);
    card->SetFaceUp(true);
    int ended = 0;
    card->EndCallback = [&](TStandardCard* c) {
        ++ended;
        EXPECT_EQ(c, card);
    };
    // 100 pixels at 0.5 px/ms: 200 steps of half a pixel, a quarter turn and size 1 to 4.
    card->AnimateTo(100, 0, 90, 0.5, 0, 4);
    EXPECT_TRUE(card->IsAnimating());
    EXPECT_EQ(Shown(card), "8_Back_01.r32") << "on its way to a quarter turn it shows its back";
    Advance(20);
    EXPECT_EQ(card->Left(), 10);
    EXPECT_EQ(card->Angle, 15) << "9 degrees on, snapped to the nearest frame";
    Advance(80);
    EXPECT_EQ(card->Left(), 50);
    EXPECT_EQ(card->Angle, 45);
    EXPECT_EQ(card->SizeStep, 2) << "halfway from 1 to 4 is 2.5, rounded to the even 2";
    EXPECT_EQ(ended, 0);
    // In all, 250 ms at 0.5 px/ms would cover 125 pixels; the card is held at 100 instead, and the
    // callback fires once.
    Advance(150);  // a late timer catches up: the card stops on the target, not past it
    EXPECT_EQ(card->Left(), 100);
    EXPECT_EQ(card->Top(), 0);
    EXPECT_EQ(card->Angle, 90);
    EXPECT_EQ(card->SizeStep, 4);
    EXPECT_FALSE(card->IsAnimating());
    EXPECT_EQ(ended, 1);
    // Value 12 at rest at 90 degrees shows its own rotated picture, index 11.
    EXPECT_EQ(Shown(card), "8Card_Rot090_s1_11.r32") << "at rest the face shows";
    Advance(50);
    EXPECT_EQ(ended, 1) << "called once";
}

TEST_F(CardSprite, TurnsTheShortWayRound) {
    struct Case {
        int from, to;
        bool (*onShortArc)(int angle);
    };
    // From 330 to 30 is 60 degrees forwards through 0, and from 30 to 330 is the same arc
    // backwards; every angle seen must stay on that arc.
    const Case cases[] = {
        {330, 30, [](int a) { return a >= 330 || a <= 30; }},
        {30, 330, [](int a) { return a >= 330 || a <= 30; }},
        {90, 270, [](int a) { return a >= 90 && a <= 270; }},  // half a turn goes forwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        TStandardCard* card = NewCard(3, 3);
        card->SetAngle(c.from);
        // Standing still, the turn is spread over 200 / speed = 200 ms.
        card->AnimateTo(0, 0, c.to, 1.0, 0, 1);
        // Holds the distinct angles in the order they appear; a 60 degree turn in 15 degree frames
        // passes through at least four.
        std::vector<int> seen;
        // The 300 ms limit leaves room past the 200 ms the turn should take.
        for (int t = 0; t < 300 && card->IsAnimating(); t += 10) {
            Advance(10);
            if (seen.empty() || seen.back() != card->Angle) seen.push_back(card->Angle);
        }
        EXPECT_FALSE(card->IsAnimating());
        ASSERT_GE(seen.size(), 4u) << "it turns in frame steps";
        EXPECT_EQ(seen.back(), c.to);
        for (const int a : seen) {
            EXPECT_TRUE(c.onShortArc(a)) << a;
            EXPECT_EQ(a % CardAngleStep, 0) << a;
        }
    }
}

TEST_F(CardSprite, AnAnimationToWhereTheCardIsDoesNothing) {
    TStandardCard* card = NewCard(1, 2);
    card->SetPosition(30, 40);
    card->SetAngle(90);
    card->SetSize(3);
    bool ended = false;
    card->EndCallback = [&](TStandardCard*) { ended = true; };
    card->AnimateTo(30, 40, 90, 0.5, 0, 3);
    // -270 is 90 degrees a turn less, so it also counts as already there and starts nothing.
    card->AnimateTo(30, 40, -270, 0.5, 0, 3);  // the same angle, a turn less
    EXPECT_FALSE(card->IsAnimating());
    Advance(500);
    EXPECT_FALSE(ended);
    EXPECT_EQ(card->RestX, 30);
    EXPECT_EQ(card->RestY, 40);
}

TEST_F(CardSprite, AHiddenCardOrASpeedOfZeroJumpsAndEndsARunningFlight) {
    TStandardCard* card = NewCard(1, 2);
    // The pending z-order is applied when the jump ends the flight, then reset to 0.
    card->PendingZOrder = 7;
    card->MoveTo(200, 100, 0, 0.5);
    Advance(10);
    // Speed 0 jumps at once and cancels the flight started just above.
    card->MoveTo(20, 30, 90, 0);
    EXPECT_EQ(card->Left(), 20);
    EXPECT_EQ(card->Top(), 30);
    EXPECT_EQ(card->Angle, 90);
    EXPECT_FALSE(card->IsAnimating()) << "the flight it replaced must not carry it off again";
    EXPECT_EQ(card->ZOrder(), 7);
    EXPECT_EQ(card->PendingZOrder, 0);
    Advance(500);
    EXPECT_EQ(card->Left(), 20);

    card->Hide();
    // A hidden card jumps even at a non-zero speed.
    card->MoveTo(60, 70, 0, 0.5);
    EXPECT_EQ(card->Left(), 60);
}

TEST_F(CardSprite, TheRaiseKeepsThePointerOnTheRisingCard) {
    auto& pointer = windows;
    TStandardCard* card = NewCard(1, 9);
    card->MoveTo(100, 200, 0, 0);
    pointer.setPointerPosition({0, 0});
    // The pointer goes to the card's left plus 40 and its bottom less 25, turned into screen terms
    // by adding the form's origin.
    card->RaiseSelect();
    const TForm& form = *game->Form;
    const int height = card->Height();
    EXPECT_EQ(pointer.pointerPosition().x, form.Left() + 100 + 40);
    EXPECT_EQ(pointer.pointerPosition().y, form.Top() + 200 + height - 25);
    EXPECT_EQ(card->RestY, 200) << "the rest place stays where the card is lowered to";
    pointer.setPointerPosition({555, 0});
    Advance(100);  // 0.2 px/ms: 20 pixels up
    // At 0.2 px/ms, 100 ms lift the card 20 pixels from 200; the full raise is 50 pixels, reached
    // at 300 ms.
    EXPECT_EQ(card->Top(), 180);
    EXPECT_EQ(pointer.pointerPosition().x, 555) << "only the height follows the card";
    EXPECT_EQ(pointer.pointerPosition().y, form.Top() + 180 + height - 25);
    Advance(200);
    EXPECT_EQ(card->Top(), 150);
    EXPECT_EQ(pointer.pointerPosition().y, form.Top() + 150 + height - 25);

    card->Lower();  // the next animation ends the following
    Advance(100);
    // Once the card starts down, the pointer stays where the raise left it.
    EXPECT_GT(card->Top(), 150);
    EXPECT_EQ(pointer.pointerPosition().y, form.Top() + 150 + height - 25);
    Advance(2000);
    EXPECT_EQ(card->Top(), 200);

    // A hover raise lifts the card only 15 pixels, to 185.
    card->RaiseHover();
    Advance(1000);
    EXPECT_EQ(card->Top(), 185);
}

TEST_F(CardSprite, ASpinTurnsOnceRoundAndEnds) {
    TStandardCard* card = NewCard(1, 9);
    card->SetAngle(90);
    int ended = 0;
    card->EndCallback = [&](TStandardCard*) { ++ended; };
    // Spin waits the given 100 ms before turning, and one 15 degree frame step shows by 126 ms.
    // After a full turn it stops at 90 and calls back once.
    card->Spin(100);
    Advance(100);
    EXPECT_EQ(card->Angle, 90) << "not before the delay";
    Advance(26);
    EXPECT_EQ(card->Angle, 105);
    for (int i = 0; i < 30; ++i) Advance(25);
    EXPECT_EQ(card->Angle, 90);
    EXPECT_FALSE(card->IsSpinning());
    EXPECT_EQ(ended, 1);
}

}  // namespace

}  // namespace card_sprite_test
