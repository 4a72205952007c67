#include "games/cards/HallTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hall_table_test {
namespace {

using TOutList = TGameTable::TOutList;

std::string Msg(std::uint8_t code, const std::string& body = {}) {
    return std::string(1, static_cast<char>(code)) + body + '\x01';
}
std::string Fields(std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : "\x08") + f;
    return out;
}
std::vector<std::string> Payloads(const TOutList& out) {
    std::vector<std::string> payloads;
    for (const auto& o : out) {
        EXPECT_EQ(o.Seat, 1);
        payloads.push_back(o.Payload);
    }
    return payloads;
}
std::vector<std::string> OfCode(const TOutList& out, std::uint8_t code) {
    std::vector<std::string> payloads;
    for (const std::string& p : Payloads(out))
        if (static_cast<std::uint8_t>(p[0]) == code) payloads.push_back(p);
    return payloads;
}

// A hall of the user Anna and two bystanders on short clocks; no bystander scores unless a
// test asks for them.
struct Hall {
    explicit Hall(THallTable::TTimes times = {10, 60, 2000, 0}) : table(14, 5, times) {
        table.SetName(1, "Anna");
        table.AddBystander("Bob", 0);
        table.AddBystander("Cid", 1);
    }
    TOutList Send(const std::string& payload) { return table.Receive(1, payload); }
    THallTable table;
};

TEST(HallTable, TheUserComesInToTheUsersTheLastStandingsTheWaitAndTheCount) {
    Hall hall;
    const std::vector<std::string> out = Payloads(hall.table.Start());
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], Msg(234, Fields({"Anna", "0", "0", "Bob", "0", "0", "Cid", "0", "1"})));
    EXPECT_EQ(static_cast<std::uint8_t>(out[1][0]), 235);
    EXPECT_NE(out[1].find("Bob\x08"), std::string::npos);
    EXPECT_NE(out[1].find("Cid\x08"), std::string::npos);
    // Price 5, phase 1, 0:10 to the start, then the last round's top three at once: Anna
    // did not play it, so her place is 0.
    ASSERT_EQ(out[2].substr(0, 7), std::string("\xE9\x05\x01") + "0010");
    EXPECT_EQ(out[2].substr(7, 6), Fields({"0", "0", "0"}) + "\x08");
    EXPECT_EQ(out[2].back(), '\x01');
    EXPECT_EQ(out[3], Msg(243, "3,0"));
    EXPECT_TRUE(hall.table.Start().empty());
    EXPECT_EQ(hall.table.Phase(), THallTable::TPhase::Waiting);
}

TEST(HallTable, ARoundBoughtIntoRunsToItsScoresAndTheNextWait) {
    Hall hall;
    (void)hall.table.Start();
    (void)hall.table.Advance(3000);
    EXPECT_EQ(Payloads(hall.Send("\xF7")), (std::vector<std::string>{Msg(236, "\x01" "0007")}));
    EXPECT_TRUE(hall.Send("\xF7").empty());
    EXPECT_TRUE(hall.table.Bought());

    const TOutList start = hall.table.Advance(7000);
    EXPECT_EQ(Payloads(start), (std::vector<std::string>{Msg(237, "\x01" "0100"), Msg(243, "3,3")}));
    EXPECT_EQ(hall.table.Phase(), THallTable::TPhase::Running);

    // Progress and final scores come back as the user's line of the standings; nothing
    // after the final.
    EXPECT_EQ(Payloads(hall.Send("\xF8" "120\x01")), (std::vector<std::string>{Msg(241, "\x01" "Anna\x08" "120")}));
    EXPECT_EQ(Payloads(hall.Send("\xF8" "90\x01")), (std::vector<std::string>{Msg(241, "\x01" "Anna\x08" "120")}));
    EXPECT_TRUE(hall.Send("\xF8" "12x\x01").empty());
    EXPECT_EQ(Payloads(hall.Send("\xF9" "150\x01")), (std::vector<std::string>{Msg(241, "\x01" "Anna\x08" "150")}));
    EXPECT_TRUE(hall.Send("\xF8" "999\x01").empty());
    EXPECT_TRUE(hall.table.FinalReceived());

    EXPECT_EQ(Payloads(hall.table.Advance(60000)), (std::vector<std::string>{Msg(238)}));
    const std::vector<std::string> scores = Payloads(hall.table.Advance(2000));
    ASSERT_EQ(scores.size(), 2u);
    // No bystander scored: Anna won the round and its 30 points.
    EXPECT_EQ(scores[0], Msg(239, std::string(1, '\0') + "0010" + Fields({"1", "150", "30", "Anna", "150", "30", "Bob", "0", "20",
                                                          "Cid", "0", "10"})));
    EXPECT_EQ(scores[1], Msg(243, "3,0"));
    EXPECT_FALSE(hall.table.Bought());
    // The next round is not bought: the wait begins again, and no score is taken.
    EXPECT_EQ(Payloads(hall.table.Advance(10000)), (std::vector<std::string>{Msg(236, std::string(1, '\0') + "0010")}));
    EXPECT_TRUE(hall.Send("\xF8" "10\x01").empty());
}

// A round starts only when the user bought into it: a wait that ends without the buy begins
// again (236, not bought, the wait's whole time), however often; the wait the buy comes in
// ends with the round.
TEST(HallTable, ARoundStartsOnlyWhenBought) {
    struct Case {
        const char* name;
        std::int32_t waitsBefore;  // waits that end before the buy
        std::int32_t buyAfterMs;   // into the wait the buy comes in
    };
    const Case cases[] = {
        {"bought in the first wait", 0, 4000},
        {"bought in the second wait", 1, 9000},
        {"bought in the fourth wait", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hall hall;
        (void)hall.table.Start();
        for (std::int32_t k = 0; k < c.waitsBefore; ++k) {
            EXPECT_EQ(Payloads(hall.table.Advance(10000)), (std::vector<std::string>{Msg(236, std::string(1, '\0') + "0010")}));
            EXPECT_EQ(hall.table.Phase(), THallTable::TPhase::Waiting);
        }
        EXPECT_TRUE(hall.Send("\xF8" "40\x01").empty()) << "no score before a round";
        (void)hall.table.Advance(c.buyAfterMs);
        EXPECT_EQ(OfCode(hall.Send("\xF7"), 236).size(), 1u);
        const TOutList start = hall.table.Advance(10000 - c.buyAfterMs);
        EXPECT_EQ(OfCode(start, 237), (std::vector<std::string>{Msg(237, "\x01" "0100")}));
        EXPECT_TRUE(OfCode(start, 236).empty());
        EXPECT_EQ(hall.table.Round(), 1);
    }
}

TEST(HallTable, ABuyAsARoundEndsIsForTheNextAndScoresAreTakenOnlyFromPlayers) {
    Hall hall;
    (void)hall.table.Start();
    EXPECT_TRUE(hall.Send("\xF8" "40\x01").empty());
    (void)hall.Send("\xF7");
    (void)hall.table.Advance(10000 + 60000);
    ASSERT_EQ(hall.table.Phase(), THallTable::TPhase::Over);
    EXPECT_TRUE(hall.Send("\xF7").empty());
    EXPECT_TRUE(hall.table.BoughtNext());
    const std::vector<std::string> scores = OfCode(hall.table.Advance(2000), 239);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].substr(0, 6), std::string("\xEF\x01") + "0010");
    EXPECT_TRUE(hall.table.Bought());
    EXPECT_EQ(OfCode(hall.table.Advance(10000), 237), (std::vector<std::string>{Msg(237, "\x01" "0100")}));
}

TEST(HallTable, OneLongStepPassesThroughEveryPhaseInOrderAndBystandersScoreOnTheirBeat) {
    Hall hall({5, 20, 1000, 4000});
    (void)hall.table.Start();
    (void)hall.Send("\xF7");
    const TOutList out = hall.table.Advance(5000 + 20000 + 1000 + 5000);
    std::vector<std::uint8_t> codes;
    for (const std::string& p : Payloads(out)) codes.push_back(static_cast<std::uint8_t>(p[0]));
    // 237 and its count, a bystander's score at 4, 8, 12, 16 and 20 s of the round (the
    // last as the clock runs out), 238, 239 and its count, and the next wait, not bought,
    // begins again.
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{237, 243, 241, 241, 241, 241, 241, 238, 239, 243, 236}));
    // A bystander's score only rises.
    std::int32_t bob = -1, cid = -1;
    for (const std::string& p : OfCode(out, 241)) {
        const std::string name = p.substr(2, 3);
        const std::int32_t score = std::stoi(p.substr(6, p.size() - 7));
        std::int32_t& last = name == "Bob" ? bob : cid;
        EXPECT_GT(score, last);
        last = score;
    }
    EXPECT_EQ(hall.table.Round(), 1);
}

TEST(HallTable, PingsChatLinesLeavingAndTheGamesOwnParts) {
    struct Bingoish : THallTable {
        Bingoish() : THallTable(13, 3, TTimes{1, 1, 1000, 0}) {}
        std::string InitPart() override { return "\x0A" "5,10\x08"; }
        std::string RoundPart() override { return "\x07"; }
        void ReceiveOwn(std::uint8_t code, std::string_view rest, TOutList& out) override {
            if (code == 0xFC) ToUser(out, Message(Deal, std::string(rest)));
        }
    } table;
    table.SetName(1, "Anna");
    const std::vector<std::string> start = OfCode(table.Start(), 233);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].substr(0, 13), std::string("\xE9\x0A" "5,10\x08\x05\x01") + "0001");
    (void)table.Receive(1, "\xF7");
    EXPECT_EQ(OfCode(table.Advance(1000), 237), (std::vector<std::string>{Msg(237, std::string("\x07\x01" "0001", 6))}));

    EXPECT_EQ(Payloads(table.Receive(1, "\xFA")), (std::vector<std::string>{Msg(246)}));
    EXPECT_EQ(Payloads(table.Receive(1, "\xFC\x02")), (std::vector<std::string>{Msg(252, "\x02")}));
    EXPECT_EQ(Payloads(table.Receive(1, "\x08hi all\x01")),
              (std::vector<std::string>{std::string("\x09\x01\x01\x02\x01") + "Anna: hi all\x01"}));
    EXPECT_TRUE(table.Receive(1, "\x08\x01").empty());
    EXPECT_TRUE(table.Receive(2, "\xFA").empty());
    EXPECT_TRUE(table.Receive(1, ">").empty());
    EXPECT_FALSE(table.Over());
    EXPECT_TRUE(table.Receive(1, "\x19").empty());
    EXPECT_TRUE(table.Over());
    EXPECT_TRUE(table.Receive(1, "\xFA").empty());
    EXPECT_TRUE(table.Advance(100000).empty());
}

TEST(HallTable, TimesAreFourDigitsOfMinutesAndSeconds) {
    struct Case {
        std::int32_t seconds;
        const char* time;
    };
    for (const Case c : {Case{0, "0000"}, Case{9, "0009"}, Case{90, "0130"}, Case{3599, "5959"}, Case{5999, "9959"},
                         Case{7000, "9959"}, Case{-5, "0000"}})
        EXPECT_EQ(THallTable::Time(c.seconds), c.time) << c.seconds;
}

}  // namespace
}  // namespace hall_table_test
