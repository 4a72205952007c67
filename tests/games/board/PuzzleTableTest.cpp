// The bubble-shooter table: relaying shots and placed garbage, turning falls into the other
// seat's garbage, the speed levels, results with their seeds and the match's end, pauses, the
// computer seat's play at the chosen pace, leaving, and what no seat may send.
#include "games/board/PuzzleTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace puzzle_table_test {

using namespace PuzzleModel;
using TOut = TGameTable::TOut;
using TOutList = TGameTable::TOutList;

namespace {

std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) { return Bytes(code, values); }

std::uint8_t CodeOf(const TOut& o) { return static_cast<std::uint8_t>(o.Payload[0]); }

std::vector<TOut> WithCode(const TOutList& out, std::uint8_t code) {
    std::vector<TOut> found;
    for (const TOut& o : out)
        if (CodeOf(o) == code) found.push_back(o);
    return found;
}

// The clock moved on by Ms in steps of a second, as a lobby's pacer moves it.
TOutList Play(TPuzzleTable& table, std::int32_t ms) {
    TOutList got;
    for (std::int32_t t = 0; t < ms; t += 1000)
        for (TOut& o : table.Advance(std::min(1000, ms - t))) got.push_back(std::move(o));
    return got;
}

// Two persons, the first game under way.
struct TTwo {
    TTwo() {
        const TOutList start = table.Start();
        EXPECT_EQ(start, (TOutList{{1, Msg(Ready)}, {2, Msg(Ready)}}));
    }
    TPuzzleTable table{3, 41};
};

// A person against the computer seat 2.
struct TAgainstComputer {
    explicit TAgainstComputer(std::int32_t level = 1, std::int32_t matchlength = 2) : table(matchlength, 77) {
        table.SetComputer(2, true);
        (void)table.Receive(1, Msg(Ready, {level}));
        start = table.Start();
    }
    // Plays the clock on until the seat's game result, collecting what the person got.
    TOutList Until(std::uint8_t code, std::int32_t maxMs = 600000) {
        TOutList got;
        for (std::int32_t t = 0; t < maxMs; t += 50) {
            for (TOut& o : table.Advance(50)) got.push_back(std::move(o));
            if (!WithCode(got, code).empty()) break;
        }
        return got;
    }
    TPuzzleTable table;
    TOutList start;
};


TEST(TPuzzleTable, ShotsAndPlacedGarbageGoToTheOtherSeatAndFallsBecomeItsGarbage) {
    TTwo two;
    struct Case {
        std::int32_t from;
        std::string sent;
        TOutList expected;
    };
    const Case cases[] = {
        {1, Msg(ShotCode, {3, 63, 3, 0}), {{2, Msg(ShotCode, {3, 63, 3, 0})}}},
        {2, Msg(ShotCode, {7, 0, 6, 19}) + "tail", {{1, Msg(ShotCode, {7, 0, 6, 19})}}},
        {1, Msg(PlacedCode, {2, 6, 1}), {{2, Msg(PlacedCode, {2, 6, 1})}}},
        {2, Msg(FallenCode, {6}), {{1, Msg(FallenCode, {6})}}},
        // What no field can hold goes nowhere.
        {1, Msg(ShotCode, {0, 63, 3, 0}), {}},
        {1, Msg(ShotCode, {8, 63, 3, 0}), {}},
        {1, Msg(ShotCode, {3, 127, 3, 0}), {}},
        {1, Msg(ShotCode, {3, 63, 7, 1}), {}},
        {1, Msg(ShotCode, {3, 63, 3, 20}), {}},
        {1, Msg(ShotCode, {3, 63, 3}), {}},
        {1, Msg(PlacedCode, {7, 6, 0}), {}},
        {1, Msg(PlacedCode, {2, 8, 0}), {}},
        {1, Msg(FallenCode, {7}), {}},
        {1, Msg(FallenCode), {}},
        {1, Msg(99, {1}), {}},
        {3, Msg(ShotCode, {3, 63, 3, 0}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sent));
        EXPECT_EQ(two.table.Receive(c.from, c.sent), c.expected);
    }
}

TEST(TPuzzleTable, ResultsNameTheGamesWonAndANewSeedAndTheMatchEnds) {
    TTwo two;
    TOutList out = two.table.Receive(2, Msg(Lost));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Seat, 1);
    EXPECT_EQ(out[0].Payload.substr(0, 4), Msg(Won, {2, 1, 3}));
    EXPECT_EQ(out[1].Seat, 2);
    EXPECT_EQ(out[1].Payload.substr(0, 4), Msg(Defeated, {1, 2, 3}));
    const std::string seed = out[0].Payload.substr(4);
    ASSERT_GE(seed.size(), 2u);
    EXPECT_EQ(seed.back(), '\x01');
    EXPECT_EQ(seed, out[1].Payload.substr(4));
    EXPECT_GT(std::stoi(seed), 0);
    // Between games nothing is relayed, and a second loss counts nothing.
    EXPECT_TRUE(two.table.Receive(1, Msg(ShotCode, {3, 63, 3, 0})).empty());
    EXPECT_TRUE(two.table.Receive(1, Msg(Lost)).empty());
    // The next game once both are ready.
    EXPECT_TRUE(two.table.Receive(1, Msg(Ready, {1})).empty());
    EXPECT_EQ(two.table.Receive(2, Msg(Ready, {1})), (TOutList{{1, Msg(Ready)}, {2, Msg(Ready)}}));
    (void)two.table.Receive(2, Msg(Lost));
    (void)two.table.Receive(1, Msg(Ready, {1}));
    (void)two.table.Receive(2, Msg(Ready, {1}));
    out = two.table.Receive(2, Msg(Lost));
    EXPECT_EQ(out[0].Payload.substr(0, 4), Msg(Won, {4, 1, 3}));
    EXPECT_EQ(two.table.RoundsWon(1), 3);
    EXPECT_FALSE(two.table.Over());
    // Decided: once both saw it the table closes.
    (void)two.table.Receive(1, Msg(Ready, {1}));
    EXPECT_EQ(two.table.Receive(2, Msg(Ready, {1})), (TOutList{{1, Msg(Lost)}, {2, Msg(Lost)}}));
    EXPECT_TRUE(two.table.Over());
    EXPECT_EQ(two.table.Games(), 3);
}

TEST(TPuzzleTable, TheSpeedRisesWithTheGamesTimeAndPausesStopTheClock) {
    TTwo two;
    EXPECT_TRUE(Play(two.table, TPuzzleTable::LevelMs - 100).empty());
    EXPECT_EQ(two.table.Advance(200), (TOutList{{1, Msg(LevelCode, {2})}, {2, Msg(LevelCode, {2})}}));
    // A pause goes to the other seat; its minute does not count towards the next level.
    EXPECT_EQ(two.table.Receive(1, Msg(PauseCode)), (TOutList{{2, Msg(PauseCode)}}));
    EXPECT_TRUE(two.table.Paused());
    EXPECT_TRUE(two.table.Receive(2, Msg(PauseCode)).empty()) << "one pause at a time";
    EXPECT_TRUE(Play(two.table, TPuzzleTable::PauseMs - 100).empty());
    EXPECT_TRUE(two.table.Paused());
    (void)two.table.Advance(200);
    EXPECT_FALSE(two.table.Paused());
    EXPECT_TRUE(Play(two.table, TPuzzleTable::LevelMs - 1000).empty());
    EXPECT_EQ(two.table.Advance(2000), (TOutList{{1, Msg(LevelCode, {3})}, {2, Msg(LevelCode, {3})}}));
    EXPECT_TRUE(Play(two.table, TPuzzleTable::LevelMs).empty()) << "3 is the fastest";
    // Two pauses a seat a table.
    (void)two.table.Receive(1, Msg(PauseCode));
    (void)Play(two.table, TPuzzleTable::PauseMs);
    EXPECT_TRUE(two.table.Receive(1, Msg(PauseCode)).empty());
    EXPECT_FALSE(two.table.Paused());
    // A new game starts slow again.
    (void)two.table.Receive(1, Msg(Lost));
    (void)two.table.Receive(1, Msg(Ready, {1}));
    (void)two.table.Receive(2, Msg(Ready, {1}));
    EXPECT_EQ(two.table.Level(), 1);
}

TEST(TPuzzleTable, TheComputerShootsAtItsLevelsPaceAndItsFallsBecomeGarbage) {
    for (const std::int32_t level : {1, 3}) {
        SCOPED_TRACE(level);
        TAgainstComputer c(level);
        EXPECT_EQ(c.start, (TOutList{{1, Msg(Ready)}}));
        EXPECT_EQ(c.table.ChosenLevel(), level);
        // Nothing before its first shot is due.
        EXPECT_TRUE(c.table.Advance(TPuzzleTable::ShotMs(level) - 50).empty());
        const TOutList first = c.table.Advance(100);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(CodeOf(first[0]), ShotCode);
        EXPECT_EQ(first[0].Seat, 1);
        ASSERT_EQ(first[0].Payload.size(), 5u);
        EXPECT_TRUE(ValidColour(first[0].Payload[1]));
        EXPECT_TRUE(ValidAim(first[0].Payload[2]));
        EXPECT_TRUE(ValidCell(first[0].Payload[3], first[0].Payload[4]));
        // Its shots go on at the level's pace.
        std::int32_t shots = 0;
        for (std::int32_t t = 0; t < 10000; t += 50) shots += static_cast<std::int32_t>(WithCode(c.table.Advance(50), ShotCode).size());
        EXPECT_GE(shots, 10000 / TPuzzleTable::ShotMs(level) - 3);
        EXPECT_LE(shots, 10000 / TPuzzleTable::ShotMs(level) + 1);
    }
    // My falls are its garbage: it places them at once when its field rests, and says where.
    TAgainstComputer c(2);
    for (const std::int32_t colour : {4, 5}) {
        const TOutList placed = c.table.Receive(1, Msg(FallenCode, {colour}));
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].Seat, 1);
        EXPECT_EQ(placed[0].Payload.substr(0, 2), Msg(PlacedCode, {colour}));
        const std::int32_t column = placed[0].Payload[2], row = placed[0].Payload[3];
        EXPECT_EQ(c.table.ComputerField(2)->At(column, row).Colour, colour);
        // An empty field takes it in its top row, the next one there or under it.
        EXPECT_LE(row, colour == 4 ? 0 : 1);
    }
}

TEST(TPuzzleTable, AComputerThatOverflowsLosesAndAMatchAgainstItEnds) {
    TAgainstComputer c(3, 2);
    // The person never shoots: the computer's own shots fill its field.
    TOutList got = c.Until(Won);
    ASSERT_EQ(WithCode(got, Won).size(), 1u);
    EXPECT_EQ(WithCode(got, Won)[0].Payload.substr(0, 4), Msg(Won, {2, 1, 2}));
    // While the result shows the computer is still.
    EXPECT_TRUE(c.table.Advance(5000).empty());
    EXPECT_EQ(c.table.Receive(1, Msg(Ready, {3})), (TOutList{{1, Msg(Ready)}}));
    EXPECT_TRUE(c.table.ComputerField(2)->At(3, 0).Colour == 0) << "a new game, an empty field";
    got = c.Until(Won);
    ASSERT_EQ(WithCode(got, Won).size(), 1u);
    EXPECT_EQ(c.table.RoundsWon(1), 2);
    EXPECT_EQ(c.table.Receive(1, Msg(Ready, {3})), (TOutList{{1, Msg(Lost)}}));
    EXPECT_TRUE(c.table.Over());
}

TEST(TPuzzleTable, APausedComputerStandsStillAndLeavingClosesTheTable) {
    TAgainstComputer c(3);
    (void)c.table.Advance(5000);
    EXPECT_TRUE(c.table.Receive(1, Msg(PauseCode)).empty()) << "no person to tell";
    EXPECT_TRUE(Play(c.table, TPuzzleTable::PauseMs - 100).empty());
    EXPECT_FALSE(WithCode(c.table.Advance(3000), ShotCode).empty());
    // The person leaves: the table is over, without a word to anyone.
    EXPECT_TRUE(c.table.Receive(1, Msg(Leave)).empty());
    EXPECT_TRUE(c.table.Over());
    EXPECT_TRUE(c.table.Advance(5000).empty());
    // Between two persons the one who stays is told the table closed.
    TTwo two;
    EXPECT_EQ(two.table.Receive(2, Msg(Leave)), (TOutList{{1, Msg(Lost)}}));
    EXPECT_TRUE(two.table.Over());
    EXPECT_TRUE(two.table.Receive(1, Msg(ShotCode, {3, 63, 3, 0})).empty());
}

}  // namespace

}  // namespace puzzle_table_test
