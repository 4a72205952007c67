// Quadrel over the protocol against the demo lobby: a user's table gets a computer seat, the
// level and every later ready reach the table, the computer's well comes relayed as it plays
// by the clock, a pause is answered, and a match runs to its end, paced or not.
#include "core/MyTimer.h"
#include "games/board/QuadrelModel.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/Clock.h"
#include "tests/support/PumpUntil.h"
#include "tests/tools/DemoLobbyConnection.h"
#include "tools/demolobby/DemoLobby.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace demo_lobby_quadrel_test {

namespace {

using namespace LobbyMessages;
using namespace QuadrelModel;

// The demo lobby in this process on its own server, and a lobby connection as the client
// makes it.
class DemoLobbyQuadrel : public test::DemoLobbyTable {
protected:
    DemoLobbyQuadrel() : DemoLobbyTable(demolobby::kQuadrel, 5) {}

    // Opens a table of Quadrel, takes the joiner and starts the match; the seed its pieces
    // come from.
    void OpenTable(std::int32_t playTo) {
        In::StartGame start;
        openTableAgainstComputer(demolobby::kQuadrel, playTo, start);
        Reseed(static_cast<std::int32_t>(start.Seed));
        well.Hooks.Send = [this](const std::string& p) { Play(p); };
    }
    void Reseed(std::int32_t seed) {
        pieces.Init(seed, seed);
        garbage.Init(seed, seed);
    }

    // My client's side of the game messages: the own well started, garbage rows and
    // level-ups taken, the computer's well drawn, results answered with a ready.
    void Game(const std::string& p) override {
        ++codes[test::PayloadCode(p)];
        switch (test::PayloadCode(p)) {
            case Ready:
                opponent.Clear();
                well.Start(true);
                well.SetRunning(true);
                break;
            case AddGarbage:
                if (!well.Stopped) well.Garbage();
                break;
            case LevelUpCode:
                well.LevelUp();
                break;
            case Won:
            case Defeated: {
                well.Halt();
                results.push_back(p);
                Reseed(std::stoi(p.substr(4, p.find('\x01', 4) - 4)));
                Play(Bytes(Ready, {3}));
                break;
            }
            case Lost:
                closed = true;
                break;
            case QuadrelModel::Pause:
            case PauseReady:
                pauseMessages.push_back(p);
                break;
            default:
                if (!opponent.Apply(p)) unread.push_back(p);
                break;
        }
    }
    // Real time for the own well: a tick each 30 ms, and a hard drop of each piece a while
    // after it came in, straight down where it appeared.
    void Idle() {
        const auto now = std::chrono::steady_clock::now();
        while (now - lastTick >= std::chrono::milliseconds(30)) {
            lastTick += std::chrono::milliseconds(30);
            if (well.Stopped) continue;
            well.Tick();
            if (++ticks % 3 == 0 && well.Current != kNone) well.HardDrop();
        }
    }
    bool PlayUntil(const std::function<bool()>& done) {
        lastTick = std::chrono::steady_clock::now();
        return test::PumpUntil(done, std::chrono::seconds(90), [this] { Idle(); });
    }

    TRandom pieces, garbage;
    TOwnWell well{pieces, garbage};
    TMirrorWell opponent;
    std::map<std::uint8_t, std::int32_t> codes;
    std::vector<std::string> results, pauseMessages, unread;
    bool closed = false;
    std::chrono::steady_clock::time_point lastTick;
    std::int32_t ticks = 0;
};

// The level comes with the first ready; the computer plays its well by the lobby's clock and
// every one of its messages draws its well here; my pause is answered by the computer's
// ready and ended by mine; each game I lose is told with the next seed, and after my ready
// to the second result the match closes.
TEST_F(DemoLobbyQuadrel, AUsersTablePlaysAWholeMatchAgainstTheComputerSeat) {
    Start(0);
    OpenTable(2);
    Play(Bytes(Ready, {3}));
    ASSERT_TRUE(PlayUntil([&] { return codes[NewPieceCode] >= 3; })) << "the computer's pieces come by the clock";
    // A pause: the computer is ready at once, my ready ends it.
    Play(Bytes(QuadrelModel::Pause, {2}));
    ASSERT_TRUE(PlayUntil([&] { return !pauseMessages.empty(); }));
    EXPECT_EQ(pauseMessages[0], Bytes(PauseReady, {1}));
    Play(Bytes(PauseReady, {1}));
    ASSERT_TRUE(PlayUntil([&] { return pauseMessages.size() == 2; }));
    EXPECT_EQ(pauseMessages[1], Bytes(PauseReady, {2}));
    ASSERT_TRUE(PlayUntil([&] { return closed; }));
    EXPECT_TRUE(unread.empty()) << "every relayed message reads";
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].substr(0, 4), Bytes(Defeated, {1, 2, 2}));
    EXPECT_EQ(results[1].substr(0, 4), Bytes(Defeated, {1, 3, 2}));
    EXPECT_GT(codes[Position], 0);
    EXPECT_GE(codes[Ready], 2);
    ASSERT_TRUE(waitForCode(Code::DelGamerunning));
    EXPECT_TRUE(recorded("game over: lost"));
    EXPECT_TRUE(recorded("game started: bob, CPU 2, play to 2"));
}

// The demo as the run script starts it paces the dice games' computer seats; a Quadrel
// table's messages wait for nothing and its computer still plays by the clock.
TEST_F(DemoLobbyQuadrel, APacedLobbyStillRunsTheTableByItsClock) {
    Start(300);
    OpenTable(1);
    Play(Bytes(Ready, {3}));
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_TRUE(PlayUntil([&] { return codes[NewPieceCode] >= 4; }));
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(20));
    ASSERT_TRUE(PlayUntil([&] { return closed; }));
    EXPECT_EQ(results.size(), 1u);
    EXPECT_TRUE(unread.empty());
}

}  // namespace

}  // namespace demo_lobby_quadrel_test
