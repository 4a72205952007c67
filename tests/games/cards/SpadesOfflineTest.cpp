#include "games/cards/Spades.h"

#include "games/cards/SpadesTable.h"
#include "tests/games/cards/SpadesFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace spades_offline_test {

namespace {

using namespace SpadesModel;

class SpadesMatch : public test::SpadesWindowBase {};

// My window against the table with three computer seats, as the lobby server would run it:
// what the window sends goes to the table, what the table answers comes back from the main
// loop. I bid what the table proposes and play the first card of my hand the rules allow,
// by a click on it, until the table closes at the play-to value and the window leaves.
TEST_F(SpadesMatch, AMatchAgainstTheTablesThreeComputerSeatsIsPlayedToItsEnd) {
    ASSERT_NE(nullptr, Table(1, {"Me", "Olek", "Ines", "Tarmo"}, 100));
    TSpadesTable table(4, 100, 31);
    for (std::int32_t seat = 2; seat <= 4; ++seat) table.SetComputer(seat, true);
    std::deque<std::string> inbox;
    const auto post = [&](const TGameTable::TOutList& out) {
        for (const auto& o : out)
            if (o.Seat == 0 || o.Seat == 1) inbox.push_back(o.Payload);
    };
    game->OnSent = [&](const std::string& payload) {
        sent.push_back(payload);
        post(table.Receive(1, payload));
    };
    post(table.Start());
    std::int32_t bids = 0, cards = 0, refused = 0;
    for (std::int64_t t = 0; t < 3000000 && hall->ActiveGame; t += 10) {
        while (!inbox.empty() && hall->ActiveGame) {
            const std::string payload = inbox.front();
            inbox.pop_front();
            Feed(payload);
        }
        if (!hall->ActiveGame) break;
        if (game->BidBoard->IsShowing() && game->Queue.Empty()) {
            game->BidPanel->SetValue(TSpadesTable::SuggestBid(game->HandCards(1)));
            Click(game->BidButton);
            ++bids;
        } else if (game->SeatToPlay == 1 && !game->Seat(1)->Hand->LastPlayed && game->Queue.Empty()) {
            for (std::int32_t slot = 1; slot <= 13; ++slot) {
                TStandardCard* card = Mine(slot);
                if (!card->InHand) continue;
                if (!game->MayPlayOwn(*card)) {
                    ++refused;
                    continue;
                }
                const std::size_t before = sent.size();
                game->CardClicked(card);
                ASSERT_EQ(sent.size(), before + 1) << "an allowed card goes out";
                ASSERT_EQ(sent.back(), CardMessage(1, {card->Suit, card->Value}));
                ++cards;
                break;
            }
        }
        Tick(10);
    }
    ASSERT_EQ(hall->ActiveGame, nullptr) << "the window left at the table's close";
    game = nullptr;
    EXPECT_TRUE(table.Over());
    EXPECT_GE(bids, 1);
    EXPECT_EQ(cards, 13 * table.Hand());
    EXPECT_EQ(boxes.size(), static_cast<std::size_t>(table.Hand())) << "a score box a hand";
    EXPECT_GT(refused, 0) << "the rules held some cards back";
    std::int32_t best = -1000000;
    for (std::int32_t seat = 1; seat <= 4; ++seat) best = std::max(best, table.Score(seat));
    EXPECT_GE(best, 100);
    // Every box named the hand's points, the last one the table's scores.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Me:  "), std::string::npos);
}

}  // namespace

}  // namespace spades_offline_test
