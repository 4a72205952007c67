// Odd, cut-short and out-of-range game messages fed to the Spades window while it deals, while
// it bids, mid-trick, while a trick is collected, while the score box is open, and watched live
// and not; and to its table between moves played as usual. Nothing may crash or trip the
// sanitizers, the queue never stalls, and a trick still plays afterwards.
#include "games/cards/Spades.h"
#include "games/cards/SpadesTable.h"
#include "tests/games/cards/SpadesFixture.h"
#include "tests/support/OddMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace spades_fuzz_test {

using namespace SpadesModel;
using test::odd::Below;
using test::odd::TRandom;
using test::SpadesMsg;

namespace {

constexpr std::int32_t kFieldEdges[] = {0, 1, 2, 3, 4, 5, 9, 12, 13, 14, 15, 26, 127, 128, 255};
constexpr std::int32_t kSpoilEdges[] = {0, 1, 2, 4, 5, 8, 13, 14, 15, 18, 21, 62, 217, 221, 223, 255};

template <class Templates>
std::vector<std::string> Stream(TRandom& r, Templates make, std::int32_t count) {
    return test::odd::Stream(r, make, count, {.FieldEdges = kFieldEdges, .SpoilEdges = kSpoilEdges, .Fields = 5, .MaxTail = 30});
}

std::string RandomDeal(TRandom& r) {
    std::array<TCard, kHand> hand{};
    for (TCard& c : hand) c = {1 + Below(r, 4), 2 + Below(r, 13)};
    return DealMessage(hand);
}

// Every code the window reads, well-formed, its fields drawn around their ranges.
std::vector<std::string> WindowTemplates(TRandom& r) {
    const std::int32_t seat = 1 + Below(r, 4), slot = 1 + Below(r, 13);
    const TCard card{1 + Below(r, 4), 1 + Below(r, 14)};
    return {
        SpadesMsg(ChatIn, {0, 0, 0, 0}) + "Ann: hello" + SpadesMsg(0),
        RandomDeal(r),
        SpadesMsg(Ready, {Below(r, 14)}),
        SpadesMsg(Banner, {1 + Below(r, 3)}) + "http://127.0.0.1/banner\x01",
        SpadesMsg(DroppedOut, {seat}) + "Zed\x01",
        PlayedMessage(seat, slot, card),
        SpadesMsg(BidMade, {seat, Below(r, 14)}),
        ScoredMessage(seat, {Below(r, 300) - 150, 40, -60, 250}),
        SeatMessage(TrickWon, seat),
        SeatMessage(CountdownOff, seat),
        SeatMessage(Turn, seat),
    };
}

class SpadesFuzz : public test::SpadesWindowBase {
protected:
    // The stream, with the window's timers moving now and then; the table's close and a
    // countdown run out end my own window (Mine) on purpose: a new one goes on with the stream.
    void FeedStream(TRandom& r, const std::vector<std::string>& stream, bool mine) {
        std::int32_t fed = 0;
        for (const std::string& m : stream) {
            if (!m.empty() && static_cast<std::uint8_t>(m[0]) == Closed) continue;
            // A box a message opens may run the next score box in its wait: the answerer
            // stays queued while boxes are open, so the outer one finds its answer too.
            PostAnswerer(4);
            Feed(m);
            if (++fed % 9 == 0) Tick(10 + 10 * Below(r, 30));
            if (mine && hall->ActiveGame != game) {
                ASSERT_NE(nullptr, Table());
            }
        }
    }
    // A fresh hand plays its first trick to the end: the queue runs dry and the trick lands.
    void ATrickStillPlays() {
        ASSERT_EQ(hall->ActiveGame, game);
        CloseMsgform(game->Screen->CurrentMsgform);
        Dealt();
        Feed(Msg(Ready, {4}));
        game->BidPanel->SetValue(4);
        Click(game->BidButton);
        Feed(SeatMessage(Turn, 1));
        Settle();
        TakeSent();
        game->CardClicked(Mine(8));
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{CardMessage(1, {SuitClubs, 2})}));
        Feed(PlayedMessage(2, 1, {SuitClubs, 9}));
        Feed(PlayedMessage(3, 1, {SuitClubs, 10}));
        Feed(PlayedMessage(4, 1, {SuitClubs, 14}));
        Feed(SeatMessage(TrickWon, 4));
        Settle(10000);
        EXPECT_TRUE(game->Queue.Empty());
        EXPECT_EQ(game->Seat(4)->Tricks->Taken, 1);
    }
};

TEST_F(SpadesFuzz, OddMessagesNeverCrashMyWindowInAnyStateOfAHandAndATrickStillPlays) {
    ASSERT_NE(nullptr, Table());
    TRandom r(20261217);
    // Dealing.
    Feed(DealMessage(MyHand()));
    FeedStream(r, Stream(r, WindowTemplates, 150), true);
    // Bidding, the board up.
    Dealt();
    Feed(Msg(Ready, {3}));
    FeedStream(r, Stream(r, WindowTemplates, 150), true);
    // Mid-trick: my card and another on their way.
    Dealt();
    Bid();
    Feed(SeatMessage(Turn, 1));
    Settle();
    game->CardClicked(Mine(8));
    Feed(PlayedMessage(2, 1, {SuitClubs, 9}));
    FeedStream(r, Stream(r, WindowTemplates, 150), true);
    // Collecting: the trick's cards on their way to the winner.
    Dealt();
    Bid();
    for (std::int32_t seat = 2; seat <= 4; ++seat) Feed(PlayedMessage(seat, 2, {SuitHearts, seat}));
    Feed(SeatMessage(TrickWon, 3));
    Settle(4000);
    Tick(2100);
    FeedStream(r, Stream(r, WindowTemplates, 150), true);
    // The score box open: the messages come inside its wait.
    Dealt();
    std::vector<std::string> inBox = Stream(r, WindowTemplates, 150);
    bool fed = false;
    OnBox = [&] {
        if (fed) return;
        fed = true;
        for (const std::string& m : inBox)
            if (hall->ActiveGame == game && !(m.size() && static_cast<std::uint8_t>(m[0]) == Closed)) Feed(m);
    };
    Feed(ScoredMessage(1, {40, 40, 40, 40}));
    Tick(100);
    OnBox = nullptr;
    if (hall->ActiveGame != game) {
        ASSERT_NE(nullptr, Table());
    }
    EXPECT_TRUE(fed);
    Tick(500);
    ATrickStillPlays();
}

TEST_F(SpadesFuzz, OddMessagesNeverCrashAWatchedTableLiveOrNot) {
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live" : "not live");
        ASSERT_NE(nullptr, Watched(live));
        TRandom r(live ? 31337 : 7331);
        FeedStream(r, Stream(r, WindowTemplates, 500), false);
        // A hand from its deal: every card lands and the queue runs dry.
        Feed(RandomDeal(r));
        Feed(PlayedMessage(1, 1, {SuitHearts, 4}));
        Feed(PlayedMessage(2, 1, {SuitHearts, 5}));
        Feed(SeatMessage(TrickWon, 2));
        Tick(live ? 12000 : 10);
        EXPECT_TRUE(game->Queue.Empty());
        EXPECT_FALSE(game->Seat(2)->Hand->Card(1)->InHand);
        EXPECT_TRUE(sent.empty()) << "a watcher sends nothing";
        game->LeaveGame();
        game = nullptr;
        hall->Previews.clear();
    }
}

// ---- The table ---------------------------------------------------------------------------

std::vector<std::string> SeatTemplates(TRandom& r) {
    const std::int32_t seat = 1 + Below(r, 4);
    return {
        SpadesMsg(ChatOut) + "hi\x01",
        BidMessage(Below(r, 15)),
        CardMessage(seat, {1 + Below(r, 4), 1 + Below(r, 14)}),
        ReadyMessage(),
        SpadesMsg(PlayCard, {seat}),
    };
}

// One move as a person plays it: a bid, a legal card, or the ready after a hand.
void PlayStep(TSpadesTable& table) {
    for (std::int32_t seat = 1; seat <= 4; ++seat) {
        if (table.Computer(seat)) continue;
        switch (table.Phase()) {
            case TSpadesTable::TPhase::Bidding:
                if (table.Bid(seat) < 0) (void)table.Receive(seat, BidMessage(2));
                break;
            case TSpadesTable::TPhase::Playing:
                if (table.SeatOnTurn() == seat)
                    (void)table.Receive(seat, CardMessage(seat, TSpadesTable::ChooseCard(table.Cards(seat), {}, table.TrickState(), true)));
                break;
            case TSpadesTable::TPhase::Scored:
                (void)table.Receive(seat, ReadyMessage());
                break;
            default:
                break;
        }
    }
}

TEST(SpadesTableFuzz, OddSeatMessagesNeverCrashTheTableAndPlayGoesOn) {
    for (const std::int32_t people : {1, 3}) {
        SCOPED_TRACE(people);
        const auto make = [&](std::uint32_t seed) {
            auto table = std::make_unique<TSpadesTable>(4, 200, seed);
            for (std::int32_t seat = people + 1; seat <= 4; ++seat) table->SetComputer(seat, true);
            (void)table->Start();
            return table;
        };
        auto table = make(77);
        TRandom r(static_cast<std::uint32_t>(people));
        std::int32_t fed = 0;
        const auto check = [](const TGameTable::TOutList& out) {
            for (const auto& o : out) {
                ASSERT_FALSE(o.Payload.empty());
                ASSERT_TRUE(o.Seat >= 1 && o.Seat <= 4);
            }
        };
        for (const std::string& m : Stream(r, SeatTemplates, 3000)) {
            if (++fed % 3 == 0) PlayStep(*table);
            check(table->Receive(Below(r, 6), m));
            if (fed % 401 == 0) check(table->Receive(1 + Below(r, 4), LeaveMessage()));
            if (table->Over()) table = make(77u + static_cast<std::uint32_t>(fed));
            // The cards in the hands and on the table always make the deck.
            std::int32_t held = 0;
            for (std::int32_t seat = 1; seat <= 4; ++seat) held += static_cast<std::int32_t>(table->Cards(seat).size());
            ASSERT_LE(held, 52);
        }
        // Play goes on: the hand moves within a few steps.
        const std::int32_t hand = table->Hand();
        const std::int32_t left = static_cast<std::int32_t>(table->Cards(1).size() + table->Cards(2).size());
        for (std::int32_t step = 0; step < 20; ++step) PlayStep(*table);
        EXPECT_TRUE(table->Hand() != hand || table->Over() ||
                    static_cast<std::int32_t>(table->Cards(1).size() + table->Cards(2).size()) < left);
    }
}

}  // namespace

}  // namespace spades_fuzz_test
