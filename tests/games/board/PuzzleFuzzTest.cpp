// Odd, cut-short and out-of-range game messages fed to Puzzle's window (running, paused, with
// a shot in flight, between games, watched) and to its table, with the clock going on between
// them: nothing may crash or trip the sanitizers, and a shot still flies afterwards.
#include "games/board/Puzzle.h"
#include "games/board/PuzzleTable.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "platform/VirtualKeys.h"
#include "tests/games/board/ArcadeFuzz.h"
#include "tests/support/OddMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace puzzle_fuzz_test {

using namespace PuzzleModel;
using test::odd::Below;
using Rng = test::odd::TRandom;

namespace {

constexpr std::int32_t kFieldEdges[] = {0, 1, 2, 6, 7, 8, 9, 19, 20, 21, 42, 43, 44, 126, 127, 128, 255};
constexpr std::int32_t kSpoilEdges[] = {0, 1, 2, 7, 8, 20, 127, 128, 254, 255};

std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) { return Bytes(code, values); }

template <class Templates>
std::vector<std::string> Stream(Rng& r, Templates make, std::int32_t count) {
    return test::odd::Stream(r, make, count, {.FieldEdges = kFieldEdges, .SpoilEdges = kSpoilEdges, .Fields = 6, .MaxTail = 10});
}

// Every code the window reads, its fields drawn around their ranges; Board, when not 0, goes
// before the fields of a shot, placed garbage and a loss as a watcher gets them.
std::vector<std::string> WindowTemplates(Rng& r, std::int32_t board) {
    const auto with = test::arcade::ForBoard(board);
    const std::int32_t row = Below(r, 21), column = Below(r, 9);
    static const char* const kSeeds[] = {"12345", "-7", "0", "99999999999", "", "x1", "4294967295"};
    return {
        with(ShotCode, {1 + Below(r, 8), Below(r, 128), column, row}),
        with(PlacedCode, {1 + Below(r, 7), column, row}),
        Msg(FallenCode, {1 + Below(r, 7)}),
        Msg(LevelCode, {Below(r, 11)}),
        Msg(PauseCode),
        Msg(Ready),
        Msg(Won, {1 + Below(r, 9), 1 + Below(r, 9), Below(r, 10)}) + kSeeds[Below(r, 7)] + "\x01",
        with(Defeated, {1 + Below(r, 9), 1 + Below(r, 9), Below(r, 10)}) + kSeeds[Below(r, 7)] + "\x01",
    };
}

// Codes the window leaves the table for: it does so on purpose, tested elsewhere.
bool Leaves(const std::string& m) {
    if (m.empty()) return false;
    const auto code = static_cast<std::uint8_t>(m[0]);
    for (const std::uint8_t known : {Won, Defeated, LevelCode, PauseCode, Ready, ShotCode, FallenCode, PlacedCode})
        if (code == known) return false;
    return true;
}

class PuzzleFuzz : public test::arcade::FuzzWindow<TPuzzle> {
protected:
    // A shot of my own on its way.
    void PlayMyOwn() override {
        Armed();
        windows.pressKey(platform::vk::Left);
        game->LastShot = -1000000;
        windows.pressKey(platform::vk::Space);
    }
};

TEST_F(PuzzleFuzz, OddMessagesNeverCrashThePlayingWindowAndAShotStillFlies) {
    Started();
    Rng r(20261218);
    std::int32_t fed = 0;
    for (const std::string& m : Stream(r, [](Rng& g) { return WindowTemplates(g, 0); }, 1500)) {
        if (Leaves(m)) continue;
        if (fed % 37 == 0) EnterState(r);
        Feed(m);
        if (++fed % 7 == 0) Advance(10 + 10 * Below(r, 30));
        ASSERT_EQ(game, hall->ActiveGame) << "message " << fed;
        ASSERT_LE(game->Fields[0]->Model.Moving(), kRows * kColumns + 1);
    }
    // A new game, and my shot flies and lands.
    for (int s = 0; s < 61; ++s) Advance(1000);
    Feed(Msg(Ready));
    ASSERT_TRUE(game->Running);
    Tick(kShotGapMs);
    TakeSent();
    Armed();
    windows.pressKey(platform::vk::Space);
    ASSERT_EQ(TakeSent(ShotCode).size(), 1u);
    ASSERT_TRUE(game->Fields[0]->Shot->Flying());
    Tick(1500);
    EXPECT_FALSE(game->Fields[0]->Shot->Flying());
    std::int32_t bubbles = 0;
    for (std::int32_t c = 0; c < kColumns; ++c) bubbles += game->Fields[0]->Model.At(c, 0).Colour != 0;
    EXPECT_EQ(bubbles, 1);
}

TEST_F(PuzzleFuzz, OddMessagesNeverCrashAWatchedTablesWindow) {
    ASSERT_NE(nullptr, Watched());
    game->Start();
    Rng r(4243);
    std::int32_t fed = 0;
    const auto templates = [](Rng& g) {
        std::vector<std::string> out = WindowTemplates(g, 1 + Below(g, 2));
        // Now and then a board byte out of range.
        out.push_back(WindowTemplates(g, 3 + Below(g, 250))[static_cast<std::size_t>(Below(g, 2))]);
        return out;
    };
    for (const std::string& m : Stream(r, templates, 2000)) {
        if (Leaves(m)) continue;
        Feed(m);
        if (++fed % 7 == 0) Run(10 + 10 * Below(r, 30));
    }
    // It still follows a field: a new game and board 2's shot.
    Feed(Msg(Ready));
    Feed(Msg(ShotCode, {2, 4, 63, 3, 0}));
    Run(1500);
    EXPECT_EQ(game->Fields[1]->Model.At(3, 0).Colour, 4);
    EXPECT_TRUE(sent.empty()) << "a watcher sends nothing";
    StopWatching();
}

// The table takes anything from its person (seat 1) against its computer seat, and from both
// persons at a table of two, the clock going on between; the match still plays afterwards.
TEST(PuzzleTableFuzz, OddMessagesNeverCrashTheTableAndAGameStillPlays) {
    test::arcade::AgainstComputerAndPersons<TPuzzleTable>(9101, [](TPuzzleTable& table, Rng& r, bool computer) {
        const auto templates = [](Rng& g) {
            std::vector<std::string> out = WindowTemplates(g, 0);
            out.push_back(Msg(Lost));
            out.push_back(Msg(Ready, {Below(g, 5)}));
            out.push_back(Msg(8) + "hello");
            return out;
        };
        ASSERT_NO_FATAL_FAILURE(test::arcade::FeedTable(table, Stream(r, templates, 3000), r, computer, 1));
        // Out of any pause, between games or in one: a new game, and the computer's shots.
        for (int s = 0; s < 61; ++s) (void)table.Advance(1000);
        if (computer) {
            ASSERT_NO_FATAL_FAILURE(test::arcade::ComputerPlaysOn(table, ShotCode));
        } else {
            // Lost now, or between games already: both ready start the next one.
            (void)table.Receive(2, Msg(Lost));
            TGameTable::TOutList out = table.Receive(1, Msg(Ready));
            for (TGameTable::TOut& o : table.Receive(2, Msg(Ready))) out.push_back(std::move(o));
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(static_cast<std::uint8_t>(out.front().Payload[0]), Ready);
            ASSERT_TRUE(table.Playing());
            EXPECT_EQ(table.Receive(1, Msg(ShotCode, {2, 63, 3, 0})).front().Seat, 2);
        }
    });
}

}  // namespace

}  // namespace puzzle_fuzz_test
