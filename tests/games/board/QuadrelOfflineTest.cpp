// A whole Quadrel match headless: the window against the offline table's computer seat,
// the pieces steered by the keys.
#include "games/board/Quadrel.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "platform/VirtualKeys.h"
#include "tests/games/GameWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quadrel_offline_test {

using namespace QuadrelModel;
namespace vk = platform::vk;

namespace {

class QuadrelOffline : public test::DiceWindow<TQuadrel> {
protected:
    void Tap(int key) {
        Armed();
        windows.keyDown(key);
        windows.keyUp(key);
    }
    // One key towards where ChoosePlacement puts the falling piece; a careless player puts
    // every second piece where it comes in.
    void Steer() {
        TOwnWell& own = *game->Own;
        if (own.Current == kNone || !game->TickRunning()) return;
        if (pieceSeen_ != pieces_) {
            pieceSeen_ = pieces_;
            TWell stack = own.Well;
            stack.Remove(own.Current, own.X, own.Y);
            target_ = careless && pieces_ % 2 ? TPlacement{own.Current, own.X, 0} : ChoosePlacement(stack, own.Current);
            keys_ = 0;
        }
        if (own.Current != target_.Shape && keys_++ < 4)
            Tap(vk::Up);
        else if (own.X != target_.X && keys_++ < 20)
            Tap(own.X < target_.X ? vk::Right : vk::Left);
        else
            Tap(vk::Space);
    }
    std::int32_t pieces_ = 0;
    bool careless = false;

private:
    std::int32_t pieceSeen_ = -1;
    TPlacement target_;
    std::int32_t keys_ = 0;
};


TEST_F(QuadrelOffline, AMatchAgainstTheComputerSeatIsPlayedToItsEnd) {
    ASSERT_NE(nullptr, Open(2, 1, 2, {"Me", std::string(1, '\x02')}, 5));
    game->Pace = [](std::int64_t due) {
        const std::int64_t now = GetMilliseconds();
        if (due > now) test::GameClock().AdvanceMilliseconds(due - now);
    };
    windows.activate(game->Form->Window());
    game->OnSent = [this](const std::string& payload) {
        if (static_cast<std::uint8_t>(payload[0]) == NewPieceCode) ++pieces_;
    };
    game->StartTestGame();
    ASSERT_NE(nullptr, game->TestTable);
    ASSERT_TRUE(game->LevelDialogShown());
    Click(game->LevelButtons[0]);
    std::int32_t results = 0;
    OnBox = [&] { ++results; };
    // What the table says, read while the window (which owns it) is still there.
    bool over = false;
    std::int32_t mine = 0, theirs = 0, games = 0, tick = 0;
    for (; tick < 200000 && hall->ActiveGame; ++tick) {
        const TQuadrelTable& table = *game->TestTable;
        over = table.Over();
        mine = table.RoundsWon(1);
        theirs = table.RoundsWon(2);
        games = table.Games();
        // Careless in the first game, careful after it: each side wins a game.
        careless = results == 0;
        Steer();
        Tick(30);
    }
    // The table closed the match and the window left with it.
    EXPECT_EQ(nullptr, hall->ActiveGame) << "ticks " << tick;
    game = nullptr;
    EXPECT_TRUE(over);
    EXPECT_EQ(std::max(mine, theirs), 2);
    EXPECT_GE(std::min(mine, theirs), 1);
    EXPECT_EQ(mine + theirs, games);
    EXPECT_EQ(results, games);
    EXPECT_GT(pieces_, 10);
}

}  // namespace

}  // namespace quadrel_offline_test
