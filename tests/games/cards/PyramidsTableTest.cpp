// The solitaires' halls: Pyramids' init with its bonuses; PyramidsPlus' rounds with their
// deal of the 58 cards and a new one for each cleared board the user reports while playing.
#include "games/cards/PyramidsModel.h"
#include "games/cards/PyramidsTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pyramids_table_test {
namespace {

using TOutList = TGameTable::TOutList;

std::vector<std::string> OfCode(const TOutList& out, std::uint8_t code) {
    std::vector<std::string> payloads;
    for (const auto& o : out)
        if (static_cast<std::uint8_t>(o.Payload[0]) == code) payloads.push_back(o.Payload);
    return payloads;
}

TEST(PyramidsTable, TheInitNamesTheBonusesBeforeTheCommonPart) {
    TPyramidsTable table(3, {10, 60, 2000, 1000});
    table.SetName(1, "Anna");
    table.AddBystander("Bob");
    const std::vector<std::string> init = OfCode(table.Start(), THallTable::Init);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].substr(0, 17), std::string("\xE9") + "10,50,200\x08" "\x05\x01" "0010");
    // No game part in the round's start; the bystander climbs by a few cards' worth.
    (void)table.Receive(1, "\xF7");
    TOutList round = table.Advance(10000);
    EXPECT_EQ(OfCode(round, THallTable::RoundStart), (std::vector<std::string>{std::string("\xED\x01") + "0100\x01"}));
    const std::vector<std::string> scores = OfCode(table.Advance(5000), THallTable::Top10Add);
    ASSERT_FALSE(scores.empty());
    EXPECT_EQ(scores[0].substr(0, 5), "\xF1\x01" "Bob");
}

TEST(PyramidsTable, PlusDealsEachRoundAndEachClearedBoardOfTheUsersRound) {
    TPyramidsPlusTable table(7, {10, 60, 2000, 0});
    table.SetName(1, "Anna");
    (void)table.Start();
    // A cleared board before the round runs gets nothing.
    EXPECT_TRUE(table.Receive(1, "\xFC\x02").empty());
    (void)table.Receive(1, "\xF7");
    const std::vector<std::string> start = OfCode(table.Advance(10000), THallTable::RoundStart);
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(start[0].size(), 1u + 58 + 5 + 1);
    const std::string order = start[0].substr(1, 58);
    EXPECT_EQ(order, table.RoundOrder());
    EXPECT_NO_THROW(PyramidsModel::TPyramidsPlusBoard::ReadDeal(order));
    EXPECT_EQ(start[0].substr(59), std::string("\x01") + "0100\x01");
    // Each cleared board: a new order, each a deal of the 58.
    std::string last = order;
    for (const char counter : {'\x02', '\x03'}) {
        const std::vector<std::string> deal = OfCode(table.Receive(1, std::string("\xFC") + counter), THallTable::Deal);
        ASSERT_EQ(deal.size(), 1u);
        ASSERT_EQ(deal[0].size(), 60u);
        EXPECT_EQ(deal[0].back(), '\x01');
        const std::string next = deal[0].substr(1, 58);
        EXPECT_NO_THROW(PyramidsModel::TPyramidsPlusBoard::ReadDeal(next));
        EXPECT_NE(next, last);
        last = next;
    }
    EXPECT_EQ(table.BoardsCleared(), 2);
    EXPECT_TRUE(table.Receive(1, "\xFC").empty()) << "no counter";
    // The round's end: no more boards; the next round deals anew and counts from none.
    (void)table.Advance(60000);
    EXPECT_TRUE(table.Receive(1, "\xFC\x04").empty());
    (void)table.Advance(2000);
    EXPECT_TRUE(table.Receive(1, "\xFC\x02").empty()) << "no board while waiting";
    (void)table.Receive(1, "\xF7");
    const std::vector<std::string> next = OfCode(table.Advance(10000), THallTable::RoundStart);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next[0].substr(1, 58), order);
    EXPECT_EQ(table.BoardsCleared(), 0);
}

}  // namespace
}  // namespace pyramids_table_test
