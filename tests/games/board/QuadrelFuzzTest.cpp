// Odd, cut-short and out-of-range game messages fed to Quadrel's window (playing, paused,
// between games, watched) and to its table, with the clock going on between them: nothing may
// crash or trip the sanitizers, and a game still plays afterwards.
#include "games/board/Quadrel.h"
#include "games/board/QuadrelTable.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "platform/VirtualKeys.h"
#include "tests/games/board/ArcadeFuzz.h"
#include "tests/support/OddMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quadrel_fuzz_test {

using namespace QuadrelModel;
using test::odd::Below;
using Rng = test::odd::TRandom;

namespace {

constexpr std::int32_t kFieldEdges[] = {0, 1, 2, 3, 4, 11, 12, 13, 14, 15, 25, 26, 27, 28, 29, 35, 36, 37, 38, 127, 128, 255};
constexpr std::int32_t kSpoilEdges[] = {0, 1, 2, 3, 14, 15, 26, 27, 28, 36, 37, 64, 127, 128, 254, 255};

std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) { return Bytes(code, values); }

template <class Templates>
std::vector<std::string> Stream(Rng& r, Templates make, std::int32_t count) {
    return test::odd::Stream(r, make, count, {.FieldEdges = kFieldEdges, .SpoilEdges = kSpoilEdges, .Fields = 16, .MaxTail = 18});
}

// A garbage row's tiles as sent: tile + 2 a column.
std::string Row(Rng& r) {
    std::string row;
    for (std::int32_t x = 0; x < kColumns; ++x) row += static_cast<char>(2 + Below(r, 10));
    return row;
}

// Every well message of a seat, its fields drawn around their ranges; Board, when not 0,
// goes before the fields as a watcher gets them.
std::vector<std::string> WellTemplates(Rng& r, std::int32_t board) {
    const auto with = test::arcade::ForBoard(board);
    const std::int32_t shape = 1 + Below(r, kShapes), x = 1 + Below(r, 14), y = 2 + Below(r, 27);
    std::string garbage = with(GarbageRow, {}) + Row(r) + "\x01";
    garbage += static_cast<char>(x);
    garbage += static_cast<char>(y);
    garbage += static_cast<char>(Below(r, kShapes + 1));
    return {
        with(NewPieceCode, {shape, x, y}),
        with(FirstNext, {shape}),
        with(Position, {x, y, shape}),
        with(RowRemoved, {1 + Below(r, kRows)}),
        with(AddGarbage, {}),
        garbage,
        with(LevelUpCode, {}),
        with(Exploded, {2 + Below(r, kColumns), 2 + Below(r, kRows)}),
        with(WeightLanded, {2 + Below(r, kColumns), 2 + Below(r, kRows)}),
    };
}

// Every code the window reads, as a playing window gets them (or a watcher, Board 1 or 2).
std::vector<std::string> WindowTemplates(Rng& r, std::int32_t board) {
    std::vector<std::string> out = WellTemplates(r, board);
    static const char* const kSeeds[] = {"12345", "-7", "0", "99999999999", "", "x1", "2147483647"};
    for (const std::uint8_t code : {Won, Defeated})
        out.push_back(Msg(code, {1 + Below(r, 9), 1 + Below(r, 9), Below(r, 10)}) + kSeeds[Below(r, 7)] + "\x01");
    out.push_back(Msg(QuadrelModel::Pause, {Below(r, 10)}));
    out.push_back(Msg(Ready));
    out.push_back(Msg(PauseReady, {1 + Below(r, 2)}));
    return out;
}

// Codes the window leaves the table for: it does so on purpose, tested elsewhere.
bool Leaves(const std::string& m) {
    if (m.empty()) return false;
    const auto code = static_cast<std::uint8_t>(m[0]);
    if (code == Lost) return true;
    const bool known = code == Won || code == Defeated || code == QuadrelModel::Pause || code == Ready ||
                       code == PauseReady || (code >= NewPieceCode && code <= WeightLanded);
    return !known;
}

class QuadrelFuzz : public test::arcade::FuzzWindow<TQuadrel> {
protected:
    void Opened() override { game->Pace = [](std::int64_t) {}; }
    // Keys and time.
    void PlayMyOwn() override {
        Armed();
        windows.keyDown(platform::vk::Left);
        Advance(200);
        windows.keyUp(platform::vk::Left);
        windows.pressKey(platform::vk::Up);
        windows.pressKey(platform::vk::Space);
    }
    void Feed(const std::string& m) { test::DiceWindow<TQuadrel>::Feed(m); }
};


TEST_F(QuadrelFuzz, OddMessagesNeverCrashThePlayingWindowAndAGameStillPlays) {
    Started();
    Rng r(20261217);
    std::int32_t fed = 0;
    for (const std::string& m : Stream(r, [](Rng& g) { return WindowTemplates(g, 0); }, 1500)) {
        if (Leaves(m)) continue;
        if (fed % 37 == 0) EnterState(r);
        Feed(m);
        if (++fed % 7 == 0) Advance(10 + 10 * Below(r, 30));
        ASSERT_EQ(game, hall->ActiveGame) << "message " << fed;
    }
    // A new game starts from the seed it was last given and my piece moves.
    Feed(Msg(PauseReady, {2}));
    Feed(Msg(Ready));
    ASSERT_TRUE(game->TickRunning());
    const std::vector<std::string> sent = TakeSent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(static_cast<std::uint8_t>(sent[0][0]), FirstNext);
    EXPECT_EQ(static_cast<std::uint8_t>(sent[1][0]), NewPieceCode);
    const std::int32_t x = game->Own->X;
    Armed();
    windows.pressKey(platform::vk::Right);
    EXPECT_EQ(game->Own->X, x + 1);
}

TEST_F(QuadrelFuzz, OddMessagesNeverCrashAWatchedTablesWindow) {
    ASSERT_NE(nullptr, Watched());
    game->Pace = [](std::int64_t) {};
    game->Start();
    Rng r(4242);
    std::int32_t fed = 0;
    const auto templates = [](Rng& g) {
        std::vector<std::string> out = WindowTemplates(g, 1 + Below(g, 2));
        // Now and then a board byte out of range, or none.
        out.push_back(WellTemplates(g, Below(g, 4) == 0 ? 3 : 0)[static_cast<std::size_t>(Below(g, 9))]);
        return out;
    };
    for (const std::string& m : Stream(r, templates, 2000)) {
        if (Leaves(m)) continue;
        Feed(m);
        if (++fed % 7 == 0) Advance(10 + 10 * Below(r, 30));
    }
    // It still draws a board: a new game and board 2's first piece.
    Feed(Msg(Ready));
    Feed(Msg(FirstNext, {2, 1}));
    Feed(Msg(NewPieceCode, {2, 2, 7, 2}));
    EXPECT_EQ(game->BoardWell(2).At(5, 1), 1);
    EXPECT_TRUE(sent.empty()) << "a watcher sends nothing";
    StopWatching();
}

// The table takes anything from its person (seat 1) against its computer seat, and from both
// persons at a table of two, the clock going on between; the match still plays afterwards.
TEST(QuadrelTableFuzz, OddMessagesNeverCrashTheTableAndAGameStillPlays) {
    test::arcade::AgainstComputerAndPersons<TQuadrelTable>(9001, [](TQuadrelTable& table, Rng& r, bool computer) {
        const auto templates = [](Rng& g) {
            std::vector<std::string> out = WellTemplates(g, 0);
            out.push_back(Msg(Lost));
            out.push_back(Msg(Ready, {Below(g, 5)}));
            out.push_back(Msg(QuadrelModel::Pause, {2}));
            out.push_back(Msg(PauseReady, {Below(g, 4)}));
            out.push_back(Msg(8) + "hello");
            return out;
        };
        ASSERT_NO_FATAL_FAILURE(test::arcade::FeedTable(table, Stream(r, templates, 3000), r, computer, 0));
        // Out of the pause, between games or in one: a new game, and the computer's pieces.
        (void)table.Receive(1, Msg(PauseReady, {2}));
        if (computer) {
            ASSERT_NO_FATAL_FAILURE(test::arcade::ComputerPlaysOn(table, NewPieceCode));
        } else {
            (void)table.Receive(2, Msg(Lost));
            (void)table.Receive(1, Msg(Ready));
            const TGameTable::TOutList out = table.Receive(2, Msg(Ready));
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(static_cast<std::uint8_t>(out.front().Payload[0]), Ready);
            EXPECT_EQ(table.Receive(1, Msg(RowRemoved, {26})).front().Seat, 2);
        }
    });
}

}  // namespace

}  // namespace quadrel_fuzz_test
