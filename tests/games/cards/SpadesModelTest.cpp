#include "games/cards/SpadesModel.h"

#include "lobby/net/LobbyMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spades_model_test {

namespace {

using namespace SpadesModel;

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(SpadesModel, BidPointsAndRelativeSeats) {
    const std::int32_t points[] = {60, 40, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 150, 250};
    for (std::int32_t bid = 0; bid <= 13; ++bid) EXPECT_EQ(BidPoints(bid), points[bid]) << bid;
    // Seen from seat 3, seats 1..4 sit at 3, 4, 1, 2; from seat 1 each sits where it is.
    const std::int32_t fromThree[] = {3, 4, 1, 2};
    for (std::int32_t seat = 1; seat <= 4; ++seat) {
        EXPECT_EQ(RelativeSeat(seat, 3), fromThree[seat - 1]);
        EXPECT_EQ(RelativeSeat(seat, 1), seat);
        EXPECT_EQ(RelativeSeat(seat, seat), 1);
    }
}

TEST(SpadesModel, ScoresAndPointFields) {
    EXPECT_EQ(ScoreText(120, 300), "120 / 300");
    EXPECT_EQ(ScoreText(-40, 100), "-40 / 100");
    EXPECT_EQ(TrickText(3, 5), "3 / 5");
    const std::pair<const char*, std::int32_t> fields[] = {
        {"70", 70}, {"-250", -250}, {"0", 0}, {"", 0}, {"-", 0}, {"7x", 0}, {" 7", 0}, {"1.5", 0}, {"99999999999", 0},
    };
    for (const auto& [text, value] : fields) EXPECT_EQ(PointsField(text), value) << '"' << text << '"';
}

TEST(SpadesModel, HandTableNameAndArrowPlaces) {
    // A table centred at (500, 400) with cards of 72 x 96.
    EXPECT_EQ(HandPlace(1, 1, 500, 400, 72, 96), (TPlace{330, 593, 0}));
    EXPECT_EQ(HandPlace(1, 7, 500, 400, 72, 96), (TPlace{464, 542, 0}));
    EXPECT_EQ(HandPlace(1, 13, 500, 400, 72, 96), (TPlace{598, 593, 0}));
    // The other hands fan round the cloth turned towards the middle.
    EXPECT_EQ(HandPlace(2, 7, 500, 400, 72, 96), (TPlace{500 + 200 - 36 - 390, 352, 90}));
    EXPECT_EQ(HandPlace(3, 7, 500, 400, 72, 96), (TPlace{464, 400 + 200 - 48 - 390, 180}));
    EXPECT_EQ(HandPlace(4, 1, 500, 400, 72, 96).Angle, 228);
    EXPECT_EQ(TablePlace(1, 500, 400, 72, 96), (TPlace{464, 402, 0}));
    EXPECT_EQ(TablePlace(2, 500, 400, 72, 96), (TPlace{414, 352, 90}));
    EXPECT_EQ(TablePlace(3, 500, 400, 72, 96), (TPlace{464, 302, 0}));
    EXPECT_EQ(TablePlace(4, 500, 400, 72, 96), (TPlace{514, 352, 270}));
    EXPECT_EQ(NamePoint(1, 500, 400), (TPoint{500, 675}));
    EXPECT_EQ(NamePoint(2, 500, 400), (TPoint{225, 400}));
    EXPECT_EQ(SelectorPoint(3, 500, 400), (TPoint{500, 100}));
    EXPECT_EQ(SelectorPoint(4, 500, 400), (TPoint{800, 400}));
}

TEST(SpadesModel, BidArcFramesAndPlaces) {
    // Eighteen backs: a step of 5 degrees and 37 medium frames, the middle one upright.
    const std::int32_t frames[] = {5, 7, 10, 12, 15, 17, 19, 21, 23, 26, 28, 31, 33};
    for (std::int32_t i = 1; i <= 13; ++i) EXPECT_EQ(BidFrame(i, 5, 37), frames[i - 1]) << i;
    // The middle bid stands at the top of the arc, the outer ones lower and to the sides.
    const TPoint middle = BidPosition(7, 360, 300, 80, 80);
    EXPECT_EQ(middle, (TPoint{140, 10}));
    const TPoint first = BidPosition(1, 360, 300, 80, 80), last = BidPosition(13, 360, 300, 80, 80);
    EXPECT_EQ(first.Y, last.Y);
    EXPECT_EQ(first.X + last.X, 2 * middle.X);
    EXPECT_GT(first.Y, middle.Y);
}

TEST(SpadesModel, TrickRowsShowTheBidAndTheTricksBeyondIt) {
    struct Case {
        std::int32_t bid, taken;
        const char* looks;  // a trick each: '.' hidden, 'f' faded, 's' solid, 'o' solid with the mark
    };
    const Case cases[] = {
        {0, 0, "............."},
        {4, 0, "ffff........."},
        {4, 2, "ssff........."},
        {4, 4, "ssss........."},
        // Taken beyond the bid: shown, with the mark, not hidden.
        {3, 5, "sssoo........"},
        {0, 2, "oo..........."},
        {13, 13, "sssssssssssss"},
    };
    for (const Case& c : cases) {
        std::string got;
        for (std::int32_t i = 1; i <= 13; ++i) {
            const TTrickLook look = TrickLook(i, c.bid, c.taken);
            got += !look.Visible ? '.' : look.Faded ? 'f' : look.Over ? 'o' : 's';
        }
        EXPECT_EQ(got, c.looks) << c.bid << " " << c.taken;
    }
    // Frames of the small list: six plain, six faded, six marked.
    EXPECT_EQ(TrickFrame(1, false, false, 6, 12), 2);
    EXPECT_EQ(TrickFrame(1, true, false, 6, 12), 8);
    EXPECT_EQ(TrickFrame(4, false, true, 6, 12), 17);
    EXPECT_EQ(TrickFrame(3, true, true, 6, 12), 10) << "a faded trick shows no mark";
    // Odd tricks upright a third of a small card apart, even ones sideways a quarter.
    EXPECT_FALSE(TrickTurned(1));
    EXPECT_TRUE(TrickTurned(2));
    EXPECT_EQ(TrickOffsetX(1, 55), 0);
    EXPECT_EQ(TrickOffsetX(2, 55), 18);
    EXPECT_EQ(TrickOffsetX(3, 55), 31);
    EXPECT_EQ(TrickOffsetX(13, 55), 6 * 18 + 6 * 13);
}

TEST(SpadesModel, TheDealsOrder) {
    EXPECT_EQ(DealZ(1, 1), 151);
    EXPECT_EQ(DealDelay(1, 1), 100);
    EXPECT_EQ(DealZ(1, 4), 148);
    EXPECT_EQ(DealDelay(2, 1), 500);
    EXPECT_EQ(DealZ(13, 4), 100);
    EXPECT_EQ(DealDelay(13, 4), 5200);
}

TEST(SpadesModel, TheRules) {
    const std::vector<TCard> mixed{{SuitSpades, 14}, {SuitSpades, 3}, {SuitHearts, 10}, {SuitClubs, 2}, {SuitClubs, 9}, {SuitDiamonds, 5}};
    const std::vector<TCard> spadesOnly{{SuitSpades, 14}, {SuitSpades, 3}};
    const std::vector<TCard> noClubs{{SuitSpades, 4}, {SuitHearts, 10}, {SuitDiamonds, 5}};
    struct Case {
        const char* what;
        const std::vector<TCard>* hand;
        TCard card;
        TTrickState state;
        bool allowed;
    };
    const Case cases[] = {
        {"the two of clubs opens the hand", &mixed, {SuitClubs, 2}, {0, 0, 0, false, false}, true},
        {"no other card opens it", &mixed, {SuitClubs, 9}, {0, 0, 0, false, false}, false},
        {"in the test game any card opens it", &mixed, {SuitHearts, 10}, {0, 0, 0, false, true}, true},
        {"following suit", &mixed, {SuitClubs, 9}, {1, SuitClubs, 0, false, false}, true},
        {"another suit while holding the led one", &mixed, {SuitHearts, 10}, {2, SuitClubs, 0, false, false}, false},
        {"trumping while holding the led one", &mixed, {SuitSpades, 3}, {1, SuitClubs, 3, true, false}, false},
        {"void in the led suit: any card", &noClubs, {SuitHearts, 10}, {1, SuitClubs, 0, false, false}, true},
        {"void in the led suit: a spade too, even unbroken", &noClubs, {SuitSpades, 4}, {3, SuitClubs, 0, false, false}, true},
        {"a spade lead before spades are broken", &mixed, {SuitSpades, 14}, {0, 0, 2, false, false}, false},
        {"a side-suit lead then", &mixed, {SuitDiamonds, 5}, {0, 0, 2, false, false}, true},
        {"a spade lead once broken", &mixed, {SuitSpades, 3}, {0, 0, 2, true, false}, true},
        {"a spade lead from a hand of spades only", &spadesOnly, {SuitSpades, 3}, {0, 0, 5, false, false}, true},
        {"a card the hand does not hold", &mixed, {SuitHearts, 11}, {0, 0, 2, true, false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(MayPlay(*c.hand, c.card, c.state), c.allowed) << c.what;
    EXPECT_EQ(PlayableCards(mixed, {1, SuitClubs, 0, false, false}), (std::vector<TCard>{{SuitClubs, 2}, {SuitClubs, 9}}));
}

TEST(SpadesModel, TheTricksWinner) {
    struct Case {
        std::vector<TCard> played;
        std::size_t winner;
    };
    const Case cases[] = {
        {{{SuitHearts, 5}, {SuitHearts, 12}, {SuitHearts, 9}, {SuitHearts, 2}}, 1},
        // Off-suit cards never win, however high.
        {{{SuitHearts, 5}, {SuitClubs, 14}, {SuitDiamonds, 13}, {SuitHearts, 6}}, 3},
        // A spade trumps the led suit; the highest spade wins.
        {{{SuitHearts, 14}, {SuitSpades, 2}, {SuitHearts, 13}, {SuitSpades, 3}}, 3},
        {{{SuitSpades, 10}, {SuitSpades, 14}, {SuitHearts, 14}, {SuitSpades, 12}}, 1},
        // An ace read as 1 still ranks highest.
        {{{SuitClubs, 13}, {SuitClubs, 1}, {SuitClubs, 12}, {SuitClubs, 2}}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(TrickWinner(c.played), c.winner);
    EXPECT_FALSE(TrickWinner({}).has_value());
}

TEST(SpadesModel, TheQueueEndsEachEntryOnceAndInOrder) {
    TMessageQueue q;
    // Next on an empty queue does nothing.
    q.Next();
    q.Finish(7);
    EXPECT_TRUE(q.Empty());
    std::uint64_t marker = 0, card = 0, turn = 0;
    EXPECT_TRUE(q.Enqueue("", &marker)) << "the only entry";
    EXPECT_FALSE(q.Enqueue("\xD9" "a", &card));
    EXPECT_FALSE(q.Enqueue("\xDF" "b", &turn));
    // A marker is nothing to handle: it holds the queue until its animation ends.
    EXPECT_FALSE(q.StartHead().has_value());
    // An entry that ends before the one ahead of it waits at its place.
    q.Finish(turn);
    EXPECT_EQ(q.Size(), 3u);
    q.Finish(marker);
    const auto head = q.StartHead();
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->Serial, card);
    EXPECT_EQ(head->Payload, "\xD9" "a");
    // Handled once: asked again, the head is under way.
    EXPECT_FALSE(q.StartHead().has_value());
    // Ending it lets the one behind it go too, since it ended already.
    q.Finish(card);
    EXPECT_TRUE(q.Empty());
    // An entry that ended is not ended twice: a stale finish leaves a new entry alone.
    std::uint64_t fresh = 0;
    q.Enqueue("x", &fresh);
    q.Finish(card);
    EXPECT_EQ(q.Size(), 1u);
    q.Next();
    EXPECT_TRUE(q.Empty());
}

TEST(SpadesModel, TheMessagesOnTheWire) {
    namespace lm = LobbyMessages;
    const auto game = [](const std::string& payload) { return Hex(lm::Build(lm::Out::CurrentGame{8, payload})); };
    // My seat 2: the queen of hearts, a bid of 7, ready, leaving; the first banner shown.
    EXPECT_EQ(game(CardMessage(2, {SuitHearts, 12})), "47 08 D9 02 02 0C");
    EXPECT_EQ(game(BidMessage(7)), "47 08 DA 07");
    EXPECT_EQ(game(ReadyMessage()), "47 08 3E");
    EXPECT_EQ(game(LeaveMessage()), "47 08 19");
    EXPECT_EQ(Hex(lm::Build(lm::Out::Bannerhit{14})), "61 0E");
    // What the table sends.
    EXPECT_EQ(Hex(PlayedMessage(3, 13, {SuitSpades, 14})), "D9 03 0D 01 0E");
    EXPECT_EQ(ScoredMessage(2, {70, -40, 0, 250}), "\xDC\x02" "70\x01-40\x01" "0\x01" "250\x01");
    std::array<TCard, kHand> hand{};
    for (std::int32_t i = 0; i < kHand; ++i) hand[static_cast<std::size_t>(i)] = {SuitDiamonds, i + 2};
    const std::string deal = DealMessage(hand);
    ASSERT_EQ(deal.size(), 1 + kDealBytes);
    EXPECT_EQ(Hex(deal.substr(0, 5)), "12 04 02 04 03");
}

}  // namespace

}  // namespace spades_model_test
