// Puzzle over the protocol against the demo lobby: a user's table gets a computer seat that
// shoots by the lobby's clock at the level chosen, my falls reach its field as garbage and
// come back placed, and a match runs to its end.
#include "core/MyTimer.h"
#include "games/board/PuzzleModel.h"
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

namespace demo_lobby_puzzle_test {

namespace {

using namespace LobbyMessages;
using namespace PuzzleModel;

// The demo lobby in this process on its own server, and a lobby connection as the client
// makes it.
class DemoLobbyPuzzle : public test::DemoLobbyTable {
protected:
    DemoLobbyPuzzle() : DemoLobbyTable(demolobby::kPuzzle, 5) {}

    // Opens a table of Puzzle and takes the joiner, who sits as a computer seat.
    void OpenTable(std::int32_t playTo) {
        In::StartGame start;
        openTableAgainstComputer(demolobby::kPuzzle, playTo, start);
    }
    // My client's side: the computer's shots and placed garbage read as a window reads them,
    // results answered with a ready.
    void Game(const std::string& p) override {
        ++codes[test::PayloadCode(p)];
        const auto at = [&](std::size_t i) { return i < p.size() ? static_cast<std::uint8_t>(p[i]) : 0; };
        switch (test::PayloadCode(p)) {
            case ShotCode:
                if (p.size() != 5 || !ValidColour(at(1)) || !ValidAim(at(2)) || !ValidCell(at(3), at(4))) unread.push_back(p);
                break;
            case PlacedCode:
                if (p.size() != 4 || !ValidGarbage(at(1)) || !ValidCell(at(2), at(3))) unread.push_back(p);
                placed.push_back(at(1));
                break;
            case FallenCode:
                if (p.size() != 2 || !ValidGarbage(at(1))) unread.push_back(p);
                break;
            case Won:
            case Defeated:
                results.push_back(p);
                Play(Bytes(Ready, {3}));
                break;
            case Lost:
                closed = true;
                break;
            case Ready:
            case LevelCode:
                break;
            default:
                unread.push_back(p);
                break;
        }
    }
    bool PlayUntil(const std::function<bool()>& done) { return test::PumpUntil(done, std::chrono::seconds(60)); }

    std::map<std::uint8_t, std::int32_t> codes;
    std::vector<std::string> results, unread;
    std::vector<std::int32_t> placed;
    bool closed = false;
};


// The level comes with the first ready; the computer's shots come by the lobby's clock, the
// bubbles that fall off my field are placed into its field and told back; each game I lose is
// told with the next seed, and after my ready to the second result the match closes.
TEST_F(DemoLobbyPuzzle, AUsersTablePlaysAWholeMatchAgainstTheComputerSeat) {
    Start(0);
    OpenTable(2);
    Play(Bytes(Ready, {3}));
    ASSERT_TRUE(PlayUntil([&] { return codes[ShotCode] >= 2; })) << "the computer shoots by the clock";
    Play(Bytes(FallenCode, {4}));
    Play(Bytes(FallenCode, {6}));
    ASSERT_TRUE(PlayUntil([&] { return placed.size() == 2; }));
    EXPECT_EQ(placed, (std::vector<std::int32_t>{4, 6}));
    // My field overflows, twice.
    Play(Bytes(Lost));
    ASSERT_TRUE(PlayUntil([&] { return results.size() == 1 && codes[Ready] >= 2; }));
    EXPECT_EQ(results[0].substr(0, 4), Bytes(Defeated, {1, 2, 2}));
    EXPECT_EQ(results[0].back(), '\x01');
    const std::int32_t shots = codes[ShotCode];
    ASSERT_TRUE(PlayUntil([&] { return codes[ShotCode] > shots; })) << "the second game plays";
    Play(Bytes(Lost));
    ASSERT_TRUE(PlayUntil([&] { return closed; }));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].substr(0, 4), Bytes(Defeated, {1, 3, 2}));
    EXPECT_TRUE(unread.empty()) << "every relayed message reads";
    ASSERT_TRUE(waitForCode(Code::DelGamerunning));
    EXPECT_TRUE(recorded("game over: lost"));
    EXPECT_TRUE(recorded("game started: bob, CPU 2, play to 2"));
}

}  // namespace

}  // namespace demo_lobby_puzzle_test
