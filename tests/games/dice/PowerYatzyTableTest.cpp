/*
 * Tests the Power Yatzy table and the message limits it reads with. A TPowerYatzyTable takes each
 * seat's payloads through Receive and returns an out list of messages addressed to seats, and
 * PayloadsFor picks out those for one seat. The tests check which payloads read within the
 * two-seat limits, how the power die governs the number of rolls, and that power-die messages are
 * relayed only from the seat on turn. They also check that a row and the bonus are each written
 * once, and, across 40 seeds, that a computer seat played by the table follows the same rules.
 */
#include "games/dice/PowerYatzyTable.h"

#include "games/dice/DiceMessages.h"
#include "tests/games/dice/DiceCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace power_yatzy_table_test {

namespace dm = DiceMessages;
using namespace std::string_literals;
using TOutList = TGameTable::TOutList;

namespace {

using dice_test::PayloadsFor;

std::string Values(std::vector<std::int32_t> v) { return dm::BuildValues(v); }

// Seat 1 rolls once and the dice show Dice.
void RollTo(TPowerYatzyTable& table, std::int32_t seat, const std::vector<std::int32_t>& dice) {
    // The roll goes first, then the six values it produced.
    table.Receive(seat, dm::BuildRolled());
    table.Receive(seat, Values(dice));
}

TEST(PowerYatzyMessages, ValuesAndScoresAreReadInRange) {
    // Limits are taken for a two-seat table, so a turn for seat 3 is out of range.
    const dm::TLimits& limits = TPowerYatzyTable::Limits(2);
    // Values need all six bytes, with normal dice up to 6 and the power die up to 5 (0 for a held
    // die). A score needs a multiplier of 1 to 3 and a numeric value, and is refused for the sum
    // and total rows but not for the bonus row.
    const dice_test::TReadCase kCases[] = {
        {"six values", "\xB7\x01\x02\x03\x04\x06\x05"s, true},
        {"held dice as 0", "\xB7\x00\x02\x00\x00\x00\x00"s, true},
        {"power die 6", "\xB7\x01\x02\x03\x04\x06\x06"s, false},
        {"a normal die 7", "\xB7\x07\x02\x03\x04\x06\x01"s, false},
        {"five bytes", "\xB7\x01\x02\x03\x04\x05"s, false},
        {"row, multiplier, score", "\xB9\x04\x02" "12\x01"s, true},
        {"the bonus", "\xB9\x09\x01" "100\x01"s, true},
        {"multiplier 3", "\xB9\x17\x03" "150\x01"s, true},
        {"multiplier 0", "\xB9\x04\x00" "12\x01"s, false},
        {"multiplier 4", "\xB9\x04\x04" "12\x01"s, false},
        {"the sum row", "\xB9\x08\x01" "12\x01"s, false},
        {"the total row", "\xB9\x18\x01" "12\x01"s, false},
        {"no multiplier", "\xB9\x04"s, false},
        {"no score", "\xB9\x04\x02"s, false},
        {"a score that is no number", "\xB9\x04\x02" "1x\x01"s, false},
        {"seat 3", dm::BuildTurn(3), false},
    };
    dice_test::ExpectReads(kCases, limits);
    // A built score reads back with its row, multiplier and value and column 0, and its bytes
    // match those in the case list.
    const auto score = dm::Read(dm::BuildPowerScore(4, 2, 12), limits);
    ASSERT_TRUE(score);
    EXPECT_EQ(4, score->Index);
    EXPECT_EQ(2, score->Multiplier);
    EXPECT_EQ(12, score->Value);
    EXPECT_EQ(0, score->Column);
    EXPECT_EQ("\xB9\x04\x02" "12\x01"s, dm::BuildPowerScore(4, 2, 12));
    // ReadPowerShown accepts only its own code followed by state 0 or 1.
    EXPECT_EQ((std::optional<bool>{true}), dm::ReadPowerShown("\xE2\x01"s));
    EXPECT_EQ((std::optional<bool>{false}), dm::ReadPowerShown("\xE2\x00"s));
    for (const std::string& bad : {"\xE2\x02"s, "\xE2"s, "\xE3\x01"s}) EXPECT_FALSE(dm::ReadPowerShown(bad));
}

// The seat on turn may roll three times, once more after a 5 on the third roll, and no more
// once a 4 shows; the table relays the power die's messages of the seat on turn only.
TEST(PowerYatzyTable, RollsFollowThePowerDieAndItsMessagesAreRelayed) {
    // Each case rolls the listed dice for seat 1, then asks for one more roll. A granted roll
    // yields out messages and raises Rolls by one; a refused one yields none.
    const struct {
        const char* name;
        std::vector<std::vector<std::int32_t>> rolls;
        bool another;
    } kCases[] = {
        {"after three", {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 3}}, false},
        {"a five on the third", {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 5}}, true},
        {"after the fourth", {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 1, 5}, {1, 1, 1, 1, 1, 5}}, false},
        {"a four on the first", {{1, 1, 1, 1, 1, 4}}, false},
        {"a five on the second", {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 5}}, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TPowerYatzyTable table(2, 1, 1);
        table.Start();
        for (const auto& dice : c.rolls) RollTo(table, 1, dice);
        ASSERT_EQ(static_cast<std::int32_t>(c.rolls.size()), table.Rolls());
        const TOutList out = table.Receive(1, dm::BuildRolled());
        // An empty out list is how a refused roll shows.
        EXPECT_EQ(c.another, !out.empty());
        EXPECT_EQ(static_cast<std::int32_t>(c.rolls.size()) + (c.another ? 1 : 0), table.Rolls());
    }

    TPowerYatzyTable table(2, 1, 1);
    table.Start();
    // Seat 1 is on turn, so its power messages reach seat 2 unchanged.
    RollTo(table, 1, {5, 5, 2, 1, 3, 5});
    EXPECT_EQ((std::vector<std::string>{dm::BuildPowerShown(true)}), PayloadsFor(table.Receive(1, dm::BuildPowerShown(true)), 2));
    EXPECT_EQ((std::vector<std::string>{dm::BuildExtraRoll()}), PayloadsFor(table.Receive(1, dm::BuildExtraRoll()), 2));
    // A message from the seat not on turn, an out-of-range state and another game's code are each
    // dropped with nothing sent.
    EXPECT_TRUE(table.Receive(2, dm::BuildPowerShown(true)).empty()) << "not on turn";
    EXPECT_TRUE(table.Receive(1, "\xE2\x07"s).empty()) << "a state out of range";
    EXPECT_TRUE(table.Receive(1, dm::BuildCall(3)).empty()) << "another game's code";
}

TEST(PowerYatzyTable, ARowIsWrittenOnceWithItsMultiplierAndTheBonusOnce) {
    TPowerYatzyTable table(2, 1, 1);
    table.Start();
    RollTo(table, 1, {4, 4, 4, 1, 2, 2});
    // Row 9 is the bonus. Its score is accepted mid-turn and relayed while the turn stays with
    // seat 1, but only the first bonus counts.
    EXPECT_EQ(1u, table.Receive(1, dm::BuildPowerScore(9, 1, 50)).size()) << "a bonus goes on, the turn stays";
    EXPECT_TRUE(table.Receive(1, dm::BuildPowerScore(9, 1, 100)).empty()) << "decided once";
    EXPECT_EQ(1, table.CurrentSeat());
    // A row score is relayed, then the turn passes to seat 2, and seat 2 receives both.
    EXPECT_EQ((std::vector<std::string>{dm::BuildPowerScore(4, 2, 12), dm::BuildTurn(2)}),
              PayloadsFor(table.Receive(1, dm::BuildPowerScore(4, 2, 12)), 2));
    // The sheet keeps the product 12 × 2 = 24 and the bonus of 50 at multiplier 1.
    EXPECT_EQ(24, table.Sheet(1).Row(4).Product);
    EXPECT_EQ(50, table.Sheet(1).Row(9).Product);
    RollTo(table, 2, {1, 1, 1, 1, 1, 1});
    table.Receive(2, dm::BuildPowerScore(1, 1, 5));
    RollTo(table, 1, {4, 4, 4, 1, 2, 2});
    // Row 4 is already written, so a second score with another multiplier is refused, and neither
    // the product nor the turn changes.
    EXPECT_TRUE(table.Receive(1, dm::BuildPowerScore(4, 3, 12)).empty()) << "row 4 is written";
    EXPECT_EQ(24, table.Sheet(1).Row(4).Product);
    EXPECT_EQ(1, table.CurrentSeat());
}

// Without a client to ask, the table plays its computer seat itself: the power die rolled on
// five faces, a fourth roll told (227) only after a 5 on the third roll, holds only while
// the rolling goes on, and a row written with the power die's multiplier.
TEST(PowerYatzyTable, TheTablePlaysItsComputerSeatByThePowerDiesRules) {
    // extras counts granted fourth rolls and fourthRolls the fourth rolls actually made, across
    // all 40 seeds.
    std::int32_t extras = 0, fourthRolls = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        TPowerYatzyTable table(2, 1, seed);
        // Seat 2 is a computer, so after seat 1 scores, the table plays seat 2's whole turn and
        // returns it in the same out list.
        table.SetComputer(2, true);
        table.Start();
        RollTo(table, 1, {1, 2, 3, 4, 6, 1});
        const TOutList out = table.Receive(1, dm::BuildPowerScore(20, 1, 16));
        const dm::TLimits& limits = TPowerYatzyTable::Limits(2);
        std::int32_t rolls = 0, scores = 0, power = 0;
        bool overSeen = false;
        for (const auto& o : out) {
            // Extra-roll messages are counted by their first byte and skipped before reading; each
            // must come after three rolls with the power die on 5.
            const auto code = static_cast<std::uint8_t>(o.Payload[0]);
            if (code == dm::ExtraRoll) {
                ++extras;
                EXPECT_EQ(3, rolls);
                EXPECT_EQ(5, power);
                continue;
            }
            const auto m = dm::Read(o.Payload, limits);
            ASSERT_TRUE(m) << "every message reads";
            if (m->Code == dm::Rolled) {
                EXPECT_FALSE(overSeen) << "no roll after the rolling is over";
                ++rolls;
                if (rolls == 4) ++fourthRolls;
            }
            // Values[5] is the power die; a 0 there, meaning a held die, keeps the last power
            // seen.
            if (m->Code == dm::Value && m->Values[5]) power = m->Values[5];
            // After each set of values, overSeen records whether the rolling is over, so any later
            // roll message fails the test.
            if (m->Code == dm::Value) overSeen = PowerYatzyModel::RollingOver(rolls, power);
            // The bonus row is skipped; the row score must carry the multiplier of the last power
            // face.
            if (m->Code == dm::Score && m->Index != 9) {
                ++scores;
                EXPECT_EQ(PowerYatzyModel::Multiplier(power), m->Multiplier);
            }
        }
        EXPECT_EQ(1, scores);
        EXPECT_LE(rolls, 4);
        // The computer's turn ends by handing the turn back to seat 1.
        EXPECT_EQ(dm::BuildTurn(1), out.back().Payload);
        std::int32_t free = 0;
        // A fresh sheet has 21 free rows, so one written row leaves 20.
        for (std::int32_t row = 1; row <= PowerYatzyModel::RowCount; ++row) free += table.Sheet(2).RowFree(row);
        EXPECT_EQ(20, free) << "one of its 21 rows written";
    }
    EXPECT_GT(extras, 0) << "some seed grants a fourth roll";
    // A granted roll may go unused: with all six dice held the rolling is over.
    EXPECT_GT(fourthRolls, 0);
    // Every fourth roll needs a grant, but a grant may go unused.
    EXPECT_LE(fourthRolls, extras) << "no fourth roll without a grant";
}

}  // namespace

}  // namespace power_yatzy_table_test
