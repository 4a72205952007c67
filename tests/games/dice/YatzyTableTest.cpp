/*
 * Drives TYatzyTable through its Start and Receive calls and checks each returned TOut: a target
 * seat with a payload, where seat 0 reaches every client. Listener plays a client: it decodes
 * payloads with DiceMessages::Read and rebuilds turn, dice and sheets from them. That lets the
 * all-computer match be compared with the table's own sheets. The other tests cover turn order,
 * relaying to the other seats, computer seats played by an auto-player client, giving up, leaving,
 * and the range checks of Read.
 */
#include "games/dice/YatzyTable.h"

#include "games/dice/DiceMessages.h"
#include "games/dice/YatzyModel.h"
#include "tests/games/dice/DiceCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yatzy_table_test {

namespace dm = DiceMessages;
using namespace std::string_literals;
using TOut = TYatzyTable::TOut;

namespace {

// What a client makes of a table's messages, by the rules alone: whose turn it is, the
// dice, each seat's sheet from the score messages, and the rounds won.
struct Listener {
    // Keeps one sheet and one win counter per seat, indexed by seat minus 1.
    explicit Listener(std::int32_t players) : sheets(static_cast<std::size_t>(players)), won(sheets.size()) {}

    void Hear(const std::string& payload) {
        // Limits come from the player count, so a seat or row outside this table's range fails to
        // read.
        const auto m = dm::Read(payload, TYatzyTable::Limits(static_cast<std::int32_t>(sheets.size())));
        ASSERT_TRUE(m.has_value()) << "a table sends nothing malformed";
        switch (m->Code) {
            // Turn carries a 1-based seat, and later Score messages are filed under it.
            case dm::Turn: seat = m->Index; break;
            // Value carries a 1-based die index and its face.
            case dm::Value: dice[static_cast<std::size_t>(m->Index - 1)] = m->Value; break;
            case dm::Score: {
                YatzyModel::TSheet& sheet = sheets[static_cast<std::size_t>(seat - 1)];
                // The bonus arrives as its own Score message before the row that decided it. It is
                // therefore set with DecideBonus rather than checked against the dice.
                if (m->Index == YatzyModel::BonusRow) {
                    sheet.DecideBonus(m->Value);
                } else {
                    // The computer's score is the rules' score of the dice it announced.
                    EXPECT_EQ(YatzyModel::ScoreOf(m->Index, dice), m->Value) << "row " << m->Index;
                    EXPECT_TRUE(sheet.RowFree(m->Index));
                    sheet.SetRowValue(m->Index, m->Value);
                    // Only row scores are counted, not bonus messages, so a full round adds 18 per
                    // seat.
                    ++scores;
                }
                break;
            }
            case dm::RoundWon:
                ++won[static_cast<std::size_t>(m->Index - 1)];
                // The sheets are copied before the reset, so the finished round can be compared
                // with the table's LastRoundSheets.
                lastRound = sheets;
                for (auto& s : sheets) s.Reset();
                break;
            case dm::Closed: closed = true; break;
            default: break;
        }
    }
    void Hear(const std::vector<TOut>& out, std::int32_t me) {
        for (const TOut& o : out)
            if (o.Seat == 0 || o.Seat == me) Hear(o.Payload);
    }

    std::vector<YatzyModel::TSheet> sheets, lastRound;
    std::vector<std::int32_t> won;
    YatzyModel::TDiceValues dice{};
    std::int32_t seat = 0;
    std::int32_t scores = 0;
    bool closed = false;
};

using dice_test::PayloadsFor;

// A table of three computer seats plays its whole match on its own; what it sends lets a
// listener rebuild every sheet, with each score the rules' score of the dice it rolled.
TEST(YatzyTable, ComputerSeatsPlayAWholeMatchThatAListenerCanFollow) {
    // All three seats are played by the computer, so Start plays the whole match and returns every
    // message at once.
    TYatzyTable table(3, 2, 7);
    for (std::int32_t seat = 1; seat <= 3; ++seat) table.SetComputer(seat, true);
    Listener listener(3);
    listener.Hear(table.Start(), 1);
    EXPECT_TRUE(table.Over());
    EXPECT_TRUE(listener.closed);
    // When the match is over, one seat must have won 2 rounds.
    EXPECT_TRUE(listener.won[0] == 2 || listener.won[1] == 2 || listener.won[2] == 2);
    // Each seat's sheet takes 18 scores per round, so the count is a multiple of 18.
    EXPECT_EQ(0, listener.scores % 18) << "every round fills every sheet";
    ASSERT_EQ(3u, table.LastRoundSheets().size());
    for (std::int32_t seat = 1; seat <= 3; ++seat) {
        SCOPED_TRACE(seat);
        EXPECT_TRUE(table.LastRoundSheets()[seat - 1].Full());
        EXPECT_EQ(table.LastRoundSheets()[seat - 1], listener.lastRound[seat - 1]);
        EXPECT_EQ(listener.won[seat - 1], table.RoundsWon(seat));
    }
    // The same seed plays the same match.
    TYatzyTable again(3, 2, 7);
    for (std::int32_t seat = 1; seat <= 3; ++seat) again.SetComputer(seat, true);
    Listener second(3);
    second.Hear(again.Start(), 1);
    EXPECT_EQ(listener.lastRound, second.lastRound);
}

TEST(YatzyTable, OnlyTheSeatOnTurnMovesAndARowIsWrittenOnce) {
    TYatzyTable table(2, 3, 1);
    table.SetName(1, "Ann");
    table.SetName(2, "Bob");
    // Start broadcasts the game start and seat 1's turn.
    EXPECT_EQ((std::vector<TOut>{{0, dm::BuildStarted()}, {0, dm::BuildTurn(1)}}), table.Start());
    EXPECT_TRUE(table.Receive(2, dm::BuildRolled()).empty()) << "not Bob's turn";
    EXPECT_TRUE(table.Receive(1, dm::BuildScore(1, 4)).empty()) << "no score before a roll";
    // Moves of the seat on turn are relayed only to the other seat, not echoed back.
    EXPECT_EQ((std::vector<TOut>{{2, dm::BuildRolled()}}), table.Receive(1, dm::BuildRolled()));
    EXPECT_EQ((std::vector<TOut>{{2, dm::BuildValue(3, 4)}}), table.Receive(1, dm::BuildValue(3, 4)));
    EXPECT_EQ((std::vector<TOut>{{2, dm::BuildHold(3, true)}}), table.Receive(1, dm::BuildHold(3, true)));
    // Scoring ends the turn: the score goes to seat 2, and the next turn goes to everyone.
    EXPECT_EQ((std::vector<TOut>{{2, dm::BuildScore(4, 4)}, {0, dm::BuildTurn(2)}}),
              table.Receive(1, dm::BuildScore(4, 4)));
    EXPECT_EQ(4, table.Sheet(1).Value(4));
    EXPECT_TRUE(table.Receive(1, dm::BuildScore(5, 5)).empty()) << "the turn has passed";
    (void)table.Receive(2, dm::BuildRolled());
    (void)table.Receive(2, dm::BuildScore(9, 2));
    (void)table.Receive(1, dm::BuildRolled());
    // Seat 1 is on turn again and has rolled, but row 4 already holds 4, so the score is dropped.
    EXPECT_TRUE(table.Receive(1, dm::BuildScore(4, 20)).empty()) << "a written row stays";
    EXPECT_EQ(4, table.Sheet(1).Value(4));
    // Malformed or out of range: dropped.
    for (const std::string& bad : {"\xB7\x09\x03"s, "\xB9\x07" "5\x01"s, "\xB9\x09" "x\x01"s, ""s})
        EXPECT_TRUE(table.Receive(1, bad).empty());
    // A chat is broadcast as a line prefixed with the sender's name.
    EXPECT_EQ((std::vector<TOut>{{0, dm::BuildChatLine("Bob: hi")}}), table.Receive(2, dm::BuildChat("hi")));
}

TEST(YatzyTable, AComputerSeatsTurnIsAskedOfTheAutoPlayersClientAndCountsForTheComputer) {
    TYatzyTable table(2, 1, 1);
    table.SetComputer(2, true);
    // Seat 2 is a computer, and client 1 is asked to play its turns.
    table.AutoPlayer = 1;
    (void)table.Start();
    (void)table.Receive(1, dm::BuildRolled());
    // After seat 1 scores chance, client 1 gets seat 2's turn followed by a request to play it
    // automatically.
    EXPECT_EQ((std::vector<std::string>{dm::BuildTurn(2), dm::BuildPlayAuto()}),
              PayloadsFor(table.Receive(1, dm::BuildScore(19, 20)), 1));
    (void)table.Receive(1, dm::BuildRolled());
    (void)table.Receive(1, dm::BuildScore(17, 30));
    // Client 1's next roll and score are filed on seat 2's sheet, not on its own.
    EXPECT_EQ(30, table.Sheet(2).Value(17));
    EXPECT_TRUE(table.Sheet(1).RowFree(17));
    EXPECT_EQ(1, table.CurrentSeat());
}

TEST(YatzyTable, GivingUpHandsTheRoundToTheOthersAndLeavingIsADropOut) {
    TYatzyTable table(3, 2, 1);
    for (std::int32_t seat = 1; seat <= 3; ++seat) table.SetName(seat, "P" + std::to_string(seat));
    (void)table.Start();
    (void)table.Receive(1, dm::BuildRolled());
    (void)table.Receive(1, dm::BuildScore(19, 25));
    const std::vector<TOut> out = table.Receive(3, dm::BuildGiveUp());
    // Seat 3 giving up ends the round. Seat 1, the only seat with a score, is named winner, and
    // seat 2 opens the next round.
    EXPECT_EQ((std::vector<std::string>{dm::BuildGaveUp("P3"), dm::BuildRoundWon(1), dm::BuildTurn(2)}),
              PayloadsFor(out, 1));
    EXPECT_EQ(1, table.RoundsWon(1));
    EXPECT_TRUE(table.Sheet(1).RowFree(19)) << "a new round";

    // DroppedOut carries a 0-based seat: 1 here means seat 2, and the turn passes to seat 3.
    EXPECT_EQ((std::vector<std::string>{dm::BuildDroppedOut(1), dm::BuildTurn(3)}),
              PayloadsFor(table.Receive(2, dm::BuildLeave()), 1));
    EXPECT_FALSE(table.Present(2));
    EXPECT_TRUE(table.Receive(2, dm::BuildRolled()).empty());
}

TEST(DiceMessages, ReadTakesWhatIsInRange) {
    const dm::TLimits& limits = TYatzyTable::Limits(4);
    // Fields a message does not carry read as 0 or empty. BuildDroppedOut(0) reads back with index
    // 1, Started reads as Ready with value 1, and a code outside the named ones is still accepted.
    const struct {
        std::string payload;
        std::uint8_t code;
        std::int32_t index, value;
        std::string text;
    } kGood[] = {
        {dm::BuildValue(6, 6), dm::Value, 6, 6, ""},
        {dm::BuildHold(1, false), dm::Hold, 1, 0, ""},
        {dm::BuildScore(8, 50), dm::Score, 8, 50, ""},
        {dm::BuildScore(20, 0), dm::Score, 20, 0, ""},
        {dm::BuildTurn(4), dm::Turn, 4, 0, ""},
        {dm::BuildDroppedOut(0), dm::DroppedOut, 1, 0, ""},
        {dm::BuildGaveUp("Ann"), dm::GaveUp, 0, 0, "Ann"},
        {dm::BuildBanner(2, "http://x/b"), dm::Banner, 2, 0, "http://x/b"},
        {dm::BuildChatLine("Ann: hi", 3, 4), dm::ChatLine, 0, 0, "Ann: hi"},
        {dm::BuildStarted(), dm::Ready, 0, 1, ""},
        {"\xC8\x01"s, 200, 0, 0, ""},
    };
    for (const auto& c : kGood) {
        SCOPED_TRACE(testing::PrintToString(c.payload));
        const auto m = dm::Read(c.payload, limits);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(c.code, m->Code);
        EXPECT_EQ(c.index, m->Index);
        EXPECT_EQ(c.value, m->Value);
        EXPECT_EQ(c.text, m->Text);
    }
    EXPECT_FALSE(dm::Read("\xBB\x04"s, limits)) << "0-based seat 4 of four";
    EXPECT_FALSE(dm::Read("\xB9\x15" "1\x01"s, limits)) << "the total is never sent";
    EXPECT_FALSE(dm::Read("\xB9\x09" "99999999999\x01"s, limits)) << "beyond 32 bits";
    EXPECT_FALSE(dm::Read("\x09\x01\x01\x00"s, limits)) << "a chat line cut before its text font";
}

}  // namespace

}  // namespace yatzy_table_test
