#include "games/cards/SpadesTable.h"

#include "games/common/TableMessages.h"
#include "lobby/hall/BaseGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace spades_table_test {

namespace {

using namespace SpadesModel;
using TOutList = TGameTable::TOutList;

std::string Bytes(std::initializer_list<std::int32_t> values) {
    std::string out;
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

// The payloads of Out for Seat (or for everyone) with that code.
std::vector<std::string> For(const TOutList& out, std::int32_t seat, std::uint8_t code) {
    std::vector<std::string> found;
    for (const TGameTable::TOut& o : out)
        if ((o.Seat == 0 || o.Seat == seat) && !o.Payload.empty() && static_cast<std::uint8_t>(o.Payload[0]) == code)
            found.push_back(o.Payload);
    return found;
}

std::int32_t Byte(const std::string& payload, std::size_t i) { return static_cast<std::uint8_t>(payload.at(i)); }

class SpadesTableFixture : public testing::Test {
protected:
    // Seat 1 a person, the others computer seats unless People says otherwise.
    TOutList Started(std::int32_t people = 1, std::int32_t matchlength = 300, std::uint32_t seed = 5) {
        table = std::make_unique<TSpadesTable>(4, matchlength, seed);
        for (std::int32_t seat = 1; seat <= 4; ++seat) {
            table->SetName(seat, "P" + std::to_string(seat));
            table->SetComputer(seat, seat > people);
        }
        return table->Start();
    }
    // A person's card as the rules' computer would choose it.
    TCard Choice(std::int32_t seat) const {
        return TSpadesTable::ChooseCard(table->Cards(seat), onTable, table->TrickState(), true);
    }
    TOutList Play(std::int32_t seat, const TCard& card) { return Track(table->Receive(seat, CardMessage(seat, card))); }
    // Keeps the cards of the trick under way, as a client sees them.
    TOutList Track(TOutList out) {
        for (const TGameTable::TOut& o : out) {
            if (o.Seat != 1 || o.Payload.empty()) continue;
            const auto code = static_cast<std::uint8_t>(o.Payload[0]);
            if (code == Played) onTable.push_back({Byte(o.Payload, 3), Byte(o.Payload, 4)});
            if (code == TrickWon) onTable.clear();
        }
        return out;
    }

    std::unique_ptr<TSpadesTable> table;
    std::vector<TCard> onTable;
};

TEST_F(SpadesTableFixture, TheDealAndTheBidding) {
    const TOutList out = Started(2);
    // Each person gets its own thirteen cards and a proposed bid; nobody else's.
    for (std::int32_t seat = 1; seat <= 2; ++seat) {
        const auto deals = For(out, seat, Deal);
        ASSERT_EQ(deals.size(), 1u) << seat;
        ASSERT_EQ(deals[0].size(), 1 + kDealBytes);
        std::vector<TCard> dealt;
        for (std::size_t at = 1; at < deals[0].size(); at += 2) dealt.push_back({Byte(deals[0], at), Byte(deals[0], at + 1)});
        EXPECT_EQ(dealt, table->Cards(seat));
        const auto bids = For(out, seat, Ready);
        ASSERT_EQ(bids.size(), 1u);
        EXPECT_EQ(Byte(bids[0], 1), TSpadesTable::SuggestBid(table->Cards(seat)));
    }
    for (const TGameTable::TOut& o : out) EXPECT_TRUE(o.Seat == 1 || o.Seat == 2) << "a computer seat has no client";
    // Fifty-two different cards.
    std::set<std::pair<std::int32_t, std::int32_t>> all;
    for (std::int32_t seat = 1; seat <= 4; ++seat)
        for (const TCard& c : table->Cards(seat)) all.insert({c.Suit, c.Value});
    EXPECT_EQ(all.size(), 52u);
    // The computer seats bid at once; the people's bids are awaited.
    EXPECT_EQ(For(out, 1, BidMade).size(), 2u);
    EXPECT_EQ(table->Phase(), TSpadesTable::TPhase::Bidding);
    // A bid out of range, twice, or a card now: dropped.
    EXPECT_TRUE(table->Receive(1, BidMessage(14)).empty());
    EXPECT_TRUE(table->Receive(1, CardMessage(1, table->Cards(1).front())).empty());
    EXPECT_EQ(For(table->Receive(1, BidMessage(0)), 2, BidMade), (std::vector<std::string>{Bytes({BidMade, 1, 0})}));
    EXPECT_TRUE(table->Receive(1, BidMessage(3)).empty());
    // The last bid opens the play at the two of clubs.
    const TOutList played = table->Receive(2, BidMessage(4));
    std::int32_t holder = 0;
    for (std::int32_t seat = 1; seat <= 4; ++seat)
        for (const TCard& c : table->Cards(seat))
            if (c == TCard{SuitClubs, 2}) holder = seat;
    const auto turns = For(played, 1, Turn);
    ASSERT_FALSE(turns.empty());
    EXPECT_EQ(Byte(turns.front(), 1), holder);
}

TEST_F(SpadesTableFixture, OnlyTheSeatOnTurnPlaysAndOnlyWhatTheRulesAllow) {
    Started(4);
    for (std::int32_t seat = 1; seat <= 4; ++seat) table->Receive(seat, BidMessage(3));
    ASSERT_EQ(table->Phase(), TSpadesTable::TPhase::Playing);
    const std::int32_t leader = table->SeatOnTurn();
    const std::int32_t other = leader % 4 + 1;
    const std::vector<TCard> hand = table->Cards(leader);
    const auto notTwo = std::find_if(hand.begin(), hand.end(), [](const TCard& c) { return !(c == TCard{SuitClubs, 2}); });
    // Another seat, a card not of the hand, a card the rules refuse, a seat byte not the sender's.
    EXPECT_TRUE(Play(other, table->Cards(other).front()).empty());
    EXPECT_TRUE(Play(leader, table->Cards(other).front()).empty());
    EXPECT_TRUE(Play(leader, *notTwo).empty());
    EXPECT_TRUE(table->Receive(leader, Bytes({PlayCard, other, SuitClubs, 2})).empty());
    EXPECT_TRUE(table->Receive(leader, Bytes({PlayCard, leader, SuitClubs})).empty());
    // The two of clubs goes to every person, with the slot it had in the hand.
    const std::size_t slot = std::find(hand.begin(), hand.end(), TCard{SuitClubs, 2}) - hand.begin() + 1;
    const TOutList out = Play(leader, {SuitClubs, 2});
    for (std::int32_t seat = 1; seat <= 4; ++seat)
        EXPECT_EQ(For(out, seat, Played), (std::vector<std::string>{PlayedMessage(leader, static_cast<std::int32_t>(slot), {SuitClubs, 2})}));
    EXPECT_EQ(Byte(For(out, 1, Turn).at(0), 1), other);
    EXPECT_EQ(table->Cards(leader).size(), 12u);
    // Played once: the same card again is refused even on a later turn.
    EXPECT_TRUE(Play(leader, {SuitClubs, 2}).empty());
    // The trick goes round; its winner leads the next.
    for (std::int32_t n = 0; n < 3; ++n) {
        const std::int32_t seat = table->SeatOnTurn();
        const TOutList next = Play(seat, Choice(seat));
        ASSERT_FALSE(For(next, seat, Played).empty()) << "a legal card is taken";
        if (n == 2) {
            const auto won = For(next, 1, TrickWon);
            ASSERT_EQ(won.size(), 1u);
            EXPECT_EQ(table->Taken(Byte(won[0], 1)), 1);
            EXPECT_EQ(table->SeatOnTurn(), Byte(won[0], 1));
        }
    }
}

TEST_F(SpadesTableFixture, AHandIsScoredAndTheNextWaitsForEveryPerson) {
    Started(2, 300);
    table->Receive(1, BidMessage(1));
    Track(table->Receive(2, BidMessage(2)));
    TOutList scored;
    for (std::int32_t n = 0; n < 100 && table->Phase() == TSpadesTable::TPhase::Playing; ++n) {
        const std::int32_t seat = table->SeatOnTurn();
        ASSERT_TRUE(seat == 1 || seat == 2) << "the computer seats play at once";
        scored = Play(seat, Choice(seat));
        ASSERT_FALSE(scored.empty());
    }
    ASSERT_EQ(table->Phase(), TSpadesTable::TPhase::Scored);
    const auto score = For(scored, 1, HandScored);
    ASSERT_EQ(score.size(), 1u);
    // A made bid wins its points, a missed one loses them; the field of each seat in order.
    std::string fields = score[0].substr(2);
    std::int32_t total = 0;
    for (std::int32_t seat = 1; seat <= 4; ++seat) {
        const std::int32_t bid = table->Bid(seat), taken = table->Taken(seat);
        const bool made = bid == 0 ? taken == 0 : taken >= bid;
        const std::int32_t expected = made ? BidPoints(bid) : -BidPoints(bid);
        const std::size_t end = fields.find('\x01');
        EXPECT_EQ(PointsField(fields.substr(0, end)), expected) << seat;
        EXPECT_EQ(table->Score(seat), expected);
        fields.erase(0, end + 1);
        total += taken;
    }
    EXPECT_EQ(total, 13);
    // One ready is not enough; each shows the others that seat's countdown stops.
    const TOutList first = table->Receive(1, ReadyMessage());
    EXPECT_EQ(For(first, 2, CountdownOff), (std::vector<std::string>{SeatMessage(CountdownOff, 1)}));
    EXPECT_TRUE(For(first, 1, Deal).empty());
    EXPECT_TRUE(table->Receive(1, ReadyMessage()).empty()) << "ready twice counts once";
    const TOutList second = table->Receive(2, ReadyMessage());
    EXPECT_EQ(For(second, 1, Deal).size(), 1u);
    EXPECT_EQ(table->Hand(), 2);
}

// The person plays with the computer's own choice against three computer seats until the
// match is decided: every card taken, the table closes with 21 and names the winner.
TEST_F(SpadesTableFixture, AMatchAgainstThreeComputerSeatsIsPlayedToItsEnd) {
    TOutList out = Track(Started(1, 100, 17));
    std::int32_t hands = 0, cards = 0;
    bool closed = false;
    for (std::int32_t step = 0; step < 5000 && !closed; ++step) {
        for (const auto& o : out) ASSERT_EQ(o.Seat, 1) << "only the person hears";
        if (!For(out, 1, Closed).empty()) {
            closed = true;
            break;
        }
        ASSERT_FALSE(table->Over()) << "over without 21";
        switch (table->Phase()) {
            case TSpadesTable::TPhase::Bidding:
                out = Track(table->Receive(1, BidMessage(TSpadesTable::SuggestBid(table->Cards(1)))));
                break;
            case TSpadesTable::TPhase::Playing:
                ASSERT_EQ(table->SeatOnTurn(), 1);
                out = Play(1, Choice(1));
                ++cards;
                break;
            case TSpadesTable::TPhase::Scored:
                ++hands;
                out = Track(table->Receive(1, ReadyMessage()));
                break;
            default:
                FAIL() << "a phase with nothing to do";
        }
    }
    ASSERT_TRUE(closed);
    EXPECT_TRUE(table->Over());
    EXPECT_EQ(cards, 13 * hands);
    std::int32_t winner = 0, best = -100000;
    for (std::int32_t seat = 1; seat <= 4; ++seat)
        if (table->Score(seat) > best) {
            best = table->Score(seat);
            winner = seat;
        }
    EXPECT_GE(best, 100);
    EXPECT_EQ(table->RoundsWon(winner), 1);
    EXPECT_TRUE(table->Receive(1, ReadyMessage()).empty()) << "nothing after the close";
}

TEST_F(SpadesTableFixture, APersonWhoLeavesIsPlayedOnByTheComputer) {
    Started(2);
    table->Receive(1, BidMessage(2));
    // Seat 2 leaves while its bid is awaited: the others see its new name, a computer bids.
    const TOutList out = table->Receive(2, LeaveMessage());
    EXPECT_EQ(For(out, 1, DroppedOut), (std::vector<std::string>{Bytes({DroppedOut, 2}) + ComputerSeatName(2) + '\x01'}));
    EXPECT_EQ(table->Bid(2), TSpadesTable::SuggestBid(table->Cards(2)));
    EXPECT_EQ(table->Phase(), TSpadesTable::TPhase::Playing);
    for (const auto& o : out) EXPECT_NE(o.Seat, 2);
    EXPECT_FALSE(table->Over());
    // The last person leaving ends the table without a word.
    EXPECT_TRUE(table->Receive(1, LeaveMessage()).empty());
    EXPECT_TRUE(table->Over());
}

TEST_F(SpadesTableFixture, ChatLinesGoToEveryPerson) {
    Started(2);
    const TOutList out = table->Receive(2, Bytes({ChatOut}) + "hello\x01");
    EXPECT_EQ(For(out, 1, ChatIn), (std::vector<std::string>{TableMessages::BuildChatLine("P2: hello")}));
    EXPECT_EQ(For(out, 2, ChatIn).size(), 1u);
}

TEST(SpadesTableComputer, ChoosesLegalCardsThatTakeTricksOnlyWhenWanted) {
    const std::vector<TCard> hand{{SuitHearts, 3}, {SuitHearts, 12}, {SuitSpades, 5}, {SuitDiamonds, 9}};
    const TTrickState following{1, SuitHearts, 3, true, false};
    const std::vector<TCard> led{{SuitHearts, 10}};
    EXPECT_EQ(TSpadesTable::ChooseCard(hand, led, following, true), (TCard{SuitHearts, 12}));
    EXPECT_EQ(TSpadesTable::ChooseCard(hand, led, following, false), (TCard{SuitHearts, 3}));
    // Void in the led suit: a cheap trump when tricks are wanted, else a side card thrown away.
    const std::vector<TCard> noHearts{{SuitSpades, 5}, {SuitSpades, 11}, {SuitDiamonds, 9}};
    EXPECT_EQ(TSpadesTable::ChooseCard(noHearts, led, following, true), (TCard{SuitSpades, 5}));
    EXPECT_EQ(TSpadesTable::ChooseCard(noHearts, led, following, false), (TCard{SuitDiamonds, 9}));
    // Leading before spades are broken: never a spade while another suit is left.
    const TTrickState leading{0, 0, 4, false, false};
    EXPECT_EQ(TSpadesTable::ChooseCard(noHearts, {}, leading, true), (TCard{SuitDiamonds, 9}));
    EXPECT_EQ(TSpadesTable::SuggestBid({{SuitSpades, 14}, {SuitSpades, 13}, {SuitSpades, 12}, {SuitSpades, 2}, {SuitSpades, 3},
                                        {SuitHearts, 14}, {SuitClubs, 13}, {SuitClubs, 4}}),
              7)
        << "three high spades, two long ones, an ace and half a king: six and a half, rounded up";
}

}  // namespace

}  // namespace spades_table_test
