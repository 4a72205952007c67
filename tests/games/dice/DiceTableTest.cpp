/*
 * Drives the dice tables through their message protocol. DiceMessages builds payloads and reads
 * them back against a table's limits. TTripleYatzyTable and TPaintedTable take each seat's message
 * through Receive and answer with an out-list. The tests check which moves a table accepts, what
 * goes out to the other seats, who is on turn, and what each seat's sheet ends up holding.
 */
#include "games/dice/DiceMessages.h"
#include "games/dice/PaintedTable.h"
#include "games/dice/TripleYatzyTable.h"
#include "tests/games/dice/DiceCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dice_table_test {

namespace dm = DiceMessages;
using namespace std::string_literals;
using TOutList = TGameTable::TOutList;

namespace {

using dice_test::PayloadsFor;

// The first byte of a payload is its message code, so the Painted test can count kinds of message
// whatever their order.
std::vector<std::uint8_t> CodesOf(const TOutList& out) {
    std::vector<std::uint8_t> codes;
    for (const auto& o : out) codes.push_back(static_cast<std::uint8_t>(o.Payload[0]));
    return codes;
}

// Each case is named by what its bytes hold; ExpectReads checks that Read accepts exactly the
// cases marked true under TTripleYatzyTable::Limits(2).
TEST(DiceMessagesNewer, SixValuesAndColumnsAreReadInRange) {
    const dm::TLimits& limits = TTripleYatzyTable::Limits(2);
    const dice_test::TReadCase kCases[] = {
        {"six values", "\xB7\x01\x02\x03\x04\x05\x06"s, true},
        {"held dice as 0", "\xB7\x00\x02\x00\x00\x00\x06"s, true},
        {"a value of 7", "\xB7\x00\x07\x00\x00\x00\x06"s, false},
        {"five bytes", "\xB7\x01\x02\x03\x04\x05"s, false},
        {"column 3", "\xB9\x03\x11" "90\x01"s, true},
        {"column 0", "\xB9\x00\x11" "90\x01"s, false},
        {"column 4", "\xB9\x04\x11" "90\x01"s, false},
        {"row 21", "\xB9\x01\x15" "90\x01"s, false},
        {"row 7", "\xB9\x01\x07" "90\x01"s, false},
        {"no row", "\xB9\x01"s, false},
        {"no value", "\xB9\x01\x11"s, false},
        {"bonus row", "\xB9\x02\x08" "100\x01"s, true},
    };
    dice_test::ExpectReads(kCases, limits);
    // Building and then reading gives back the same fields, with held dice still carried as 0.
    const auto values = dm::Read(dm::BuildValues(std::vector<std::int32_t>{0, 2, 0, 0, 0, 6}), limits);
    ASSERT_TRUE(values);
    EXPECT_EQ((std::array<std::int32_t, 6>{0, 2, 0, 0, 0, 6}), values->Values);
    const auto score = dm::Read(dm::BuildScore(3, 17, 90), limits);
    ASSERT_TRUE(score);
    EXPECT_EQ(3, score->Column);
    EXPECT_EQ(17, score->Index);
    EXPECT_EQ(90, score->Value);
    // Painted's rows: the bonuses and row 24 are sent, the sums never.
    const dm::TLimits& painted = TPaintedTable::Limits(4);
    for (const std::int32_t row : {1, 8, 15, 23, 24}) EXPECT_TRUE(dm::Read(dm::BuildScore(row, 5), painted)) << row;
    for (const std::int32_t row : {0, 7, 14, 25, 26}) EXPECT_FALSE(dm::Read(dm::BuildScore(row, 5), painted)) << row;
    EXPECT_FALSE(dm::Read(dm::BuildValue(6, 1), painted)) << "five dice";
}

TEST(DiceSeatTable, MovesCountOnlyFromTheSeatOnTurnAndACellIsWrittenOnce) {
    TTripleYatzyTable table(2, 1, 1);
    table.SetName(1, "Ann");
    table.SetName(2, "Bo");
    // Start announces the start and then seat 1's turn.
    EXPECT_EQ((std::vector<std::string>{dm::BuildStarted(), dm::BuildTurn(1)}), PayloadsFor(table.Start(), 2));
    EXPECT_TRUE(table.Receive(2, dm::BuildRolled()).empty()) << "not on turn";
    // The seat on turn cannot score before it has rolled, and a refused move sends nothing.
    EXPECT_TRUE(table.Receive(1, dm::BuildScore(1, 20, 80)).empty()) << "no score before a roll";
    EXPECT_EQ((std::vector<std::string>{dm::BuildRolled()}), PayloadsFor(table.Receive(1, dm::BuildRolled()), 2));
    const std::string values = dm::BuildValues(std::vector<std::int32_t>{4, 4, 4, 4, 4, 4});
    EXPECT_EQ((std::vector<std::string>{values}), PayloadsFor(table.Receive(1, values), 2));
    EXPECT_EQ((std::vector<std::int32_t>{4, 4, 4, 4, 4, 4}), table.Dice());
    // A bonus goes on without ending the turn; the cell ends it.
    EXPECT_EQ(1u, table.Receive(1, dm::BuildScore(1, 8, 50)).size());
    // Row 8 is a bonus row: after the first score there, seat 1 is still on turn and may not
    // decide the bonus again.
    EXPECT_TRUE(table.Receive(1, dm::BuildScore(1, 8, 50)).empty()) << "a bonus is decided once";
    EXPECT_EQ(1, table.CurrentSeat());
    // Row 20 is an ordinary cell, so its score is echoed and the turn passes to seat 2 in the same
    // out-list.
    const TOutList scored = table.Receive(1, dm::BuildScore(1, 20, 74));
    EXPECT_EQ((std::vector<std::string>{dm::BuildScore(1, 20, 74), dm::BuildTurn(2)}), PayloadsFor(scored, 2));
    EXPECT_EQ(74, table.Sheet(1).Value(1, 20));
    EXPECT_TRUE(table.Sheet(1).BonusDecided(1));
    // Bo writes the same cell twice: the second changes nothing.
    table.Receive(2, dm::BuildRolled());
    // Seat 2's score ends its turn, so seat 1 is on turn again and may roll.
    table.Receive(2, dm::BuildScore(2, 9, 4));
    table.Receive(1, dm::BuildRolled());
    EXPECT_TRUE(table.Receive(1, dm::BuildScore(1, 20, 80)).empty());
    EXPECT_EQ(74, table.Sheet(1).Value(1, 20));
}

TEST(DiceSeatTable, LeavingIsAnnouncedOnlyWhereTheGameHasTheMessage) {
    TPaintedTable painted(3, 1, 1);
    TTripleYatzyTable triple(2, 1, 1);
    painted.Start();
    triple.Start();
    // Painted tells the remaining seat through a dropped-out message and stops counting seat 2 as
    // present.
    EXPECT_EQ((std::vector<std::string>{dm::BuildDroppedOut(1)}), PayloadsFor(painted.Receive(2, dm::BuildLeave()), 1));
    EXPECT_FALSE(painted.Present(2));
    // Seat 1 was on turn and keeps it; seat 2's leaving tells TripleYatzy's others nothing.
    EXPECT_TRUE(PayloadsFor(triple.Receive(2, dm::BuildLeave()), 1).empty());
    EXPECT_FALSE(triple.Over());
    triple.Receive(1, dm::BuildLeave());
    EXPECT_TRUE(triple.Over()) << "no person is left";
}

TEST(DiceSeatTable, ComputerTurnsAreAskedOfTheAutomaticPlayerOnlyWhereTheGameHasOne) {
    TTripleYatzyTable triple(2, 1, 3);
    triple.SetComputer(2, true);
    // AutoPlayer names the seat whose client plays computer seats: when seat 2's turn comes, seat
    // 1 gets the turn message followed by a request to play automatically.
    triple.AutoPlayer = 1;
    triple.Start();
    triple.Receive(1, dm::BuildRolled());
    const TOutList asked = triple.Receive(1, dm::BuildScore(1, 19, 20));
    EXPECT_EQ((std::vector<std::string>{dm::BuildTurn(2), dm::BuildPlayAuto()}), PayloadsFor(asked, 1));
    // The asked client's moves count for the computer seat.
    triple.Receive(1, dm::BuildRolled());
    // The roll comes from seat 1's client while seat 2 is on turn, and it still counts.
    EXPECT_EQ(1, triple.Rolls());

    // Painted plays its computer seat at once: the dice freed, one roll, the first free row.
    TPaintedTable painted(2, 1, 3);
    painted.SetComputer(2, true);
    painted.AutoPlayer = 1;
    painted.Start();
    painted.Receive(1, dm::BuildRolled());
    // Seat 1's score ends its turn. Painted then plays seat 2 within the same Receive, so this
    // out-list holds the computer's whole turn.
    const TOutList played = painted.Receive(1, dm::BuildScore(3, 6));
    const std::vector<std::uint8_t> codes = CodesOf(played);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), dm::PlayAuto), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), dm::Rolled), 1);
    // Five dice give five Value and five Hold messages for the single roll.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), dm::Value), 5);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), dm::Hold), 5);
    EXPECT_EQ(dm::BuildTurn(1), played.back().Payload) << "the computer's turn is over";
    EXPECT_FALSE(painted.Sheet(2).RowFree(1));
    EXPECT_TRUE(painted.Sheet(2).RowFree(2));
}

TEST(DiceSeatTable, PaintedTakesTheExtraYatzyWithoutEndingTheTurn) {
    TPaintedTable table(2, 1, 1);
    table.Start();
    table.Receive(1, dm::BuildRolled());
    // Seat 1's first Yatzy puts 50 in row 23 and ends its turn; seat 2's score in row 1 hands the
    // turn back.
    table.Receive(1, dm::BuildScore(23, 50));
    table.Receive(2, dm::BuildRolled());
    table.Receive(2, dm::BuildScore(1, 1));
    table.Receive(1, dm::BuildRolled());
    // With 50 already in row 23, only 100 counts as the extra Yatzy, so 90 is refused and the row
    // keeps its 50.
    EXPECT_TRUE(table.Receive(1, dm::BuildScore(23, 90)).empty()) << "an extra adds 50 exactly";
    EXPECT_EQ(50, table.Sheet(1).Value(23));
    // The accepted extra goes out to seat 2 but ends no turn; seat 1's score in row 5 is what ends
    // it.
    EXPECT_EQ((std::vector<std::string>{dm::BuildScore(23, 100)}), PayloadsFor(table.Receive(1, dm::BuildScore(23, 100)), 2));
    EXPECT_EQ(1, table.CurrentSeat());
    table.Receive(1, dm::BuildScore(5, 25));
    EXPECT_EQ(2, table.CurrentSeat());
    EXPECT_EQ(100, table.Sheet(1).Value(23));
}

}  // namespace

}  // namespace dice_table_test
