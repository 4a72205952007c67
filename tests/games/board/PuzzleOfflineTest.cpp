// A whole Puzzle match headless: the window against the offline table's computer seat. In the
// first game I shoot straight up as fast as the rules let me and lose; in the second I only
// turn the launcher and let the shot-clock fire, and the computer overflows first.
#include "games/board/Puzzle.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "platform/VirtualKeys.h"
#include "tests/games/GameWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace puzzle_offline_test {

using namespace PuzzleModel;
namespace vk = platform::vk;

namespace {

class PuzzleOffline : public test::DiceWindow<TPuzzle> {
protected:
    void Press(int key) {
        Armed();
        windows.keyDown(key);
        windows.keyUp(key);
    }
};

TEST_F(PuzzleOffline, AMatchAgainstTheComputerSeatIsPlayedToItsEnd) {
    ASSERT_NE(nullptr, Open(2, 1, 2, {"Me", std::string(1, '\x02')}, 5));
    windows.activate(game->Form->Window());
    std::int32_t shots = 0;
    std::string last;
    game->OnSent = [&](const std::string& payload) {
        shots += static_cast<std::uint8_t>(payload[0]) == ShotCode;
        last = payload;
    };
    game->StartTestGame();
    ASSERT_NE(nullptr, game->TestTable);
    ASSERT_TRUE(game->LevelDialogShown());
    Click(game->LevelButtons[2]);
    // Each result as the table has it when its box shows.
    std::int32_t results = 0, mine = 0, theirs = 0, games = 0;
    OnBox = [&] {
        ++results;
        mine = game->TestTable->RoundsWon(1);
        theirs = game->TestTable->RoundsWon(2);
        games = game->TestTable->Games();
    };
    std::int32_t tick = 0, opponentBubbles = 0, next = 0;
    const std::int32_t frames[] = {6, 30, 14, 38, 22, 10, 34, 18, 42, 2, 26};
    for (; tick < 40000 && hall->ActiveGame; ++tick) {
        // The computer's field as its shots and garbage draw it here.
        std::int32_t shown = 0;
        for (std::int32_t r = 0; r < kRows; ++r)
            for (std::int32_t c = 0; c < ColumnsIn(r); ++c) shown += game->Fields[1]->Model.At(c, r).Colour != 0;
        opponentBubbles = std::max(opponentBubbles, shown);
        if (results == 0) {
            Press(vk::Space);
        } else if (tick % 20 == 0) {
            // The launcher somewhere else for each shot the clock fires.
            const std::int32_t frame = frames[next++ % 11];
            while (game->Launchers[0]->Frame() != frame && game->Running)
                Press(game->Launchers[0]->Frame() < frame ? vk::Right : vk::Left);
        }
        Tick(50);
    }
    // The table closed the match (21) and the window left with it, saying so (25).
    EXPECT_EQ(nullptr, hall->ActiveGame) << "ticks " << tick;
    game = nullptr;
    EXPECT_EQ(std::max(mine, theirs), 2);
    EXPECT_GE(mine, 1) << "the second game is mine";
    EXPECT_GE(theirs, 1) << "the first is the computer's";
    EXPECT_EQ(mine + theirs, games);
    EXPECT_EQ(results, games);
    EXPECT_EQ(last, Bytes(Leave));
    EXPECT_GT(shots, 20);
    EXPECT_GT(opponentBubbles, 10);
}

}  // namespace

}  // namespace puzzle_offline_test
