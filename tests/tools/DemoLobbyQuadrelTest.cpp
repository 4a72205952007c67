// Quadrel over the protocol against the demo lobby: a user's table gets a computer seat, the
// level and every later ready reach the table, the computer's well comes relayed as it plays
// by the clock, a pause is answered, and a match runs to its end, paced or not.
#include "core/MyTimer.h"
#include "games/board/QuadrelModel.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/Clock.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/PumpUntil.h"
#include "tools/demolobby/DemoLobby.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace demo_lobby_quadrel_test {

namespace {

using namespace LobbyMessages;
using namespace QuadrelModel;

std::uint8_t CodeOf(const std::string& payload) { return payload.empty() ? 0 : static_cast<std::uint8_t>(payload[0]); }

// The demo lobby in this process on its own server, and a lobby connection as the client
// makes it.
class DemoLobbyQuadrel : public testing::Test {
protected:
    void SetUp() override {
        ResetMainTimer({&clock, false});
        MainTimer().Tick();
        settings = test::LoadConnectionSettings();
    }
    void TearDown() override {
        if (client) FreeObject(client);
        client = nullptr;
        test::PumpPending();
        if (lobby) lobby->Stop();
        server.reset();
        lobby.reset();
        ResetMainTimer();
    }
    void Start(std::int32_t paceMs) {
        demolobby::Settings demo;
        demo.paceMs = paceMs;
        demo.seed = 5;
        lobby = std::make_unique<demolobby::DemoLobby>(demo, [this](const std::string& line) {
            std::lock_guard lock(recordMutex);
            record.push_back(line);
        });
        server = std::make_unique<lobbyserver::LobbyServer>(settings, lobbyserver::LobbyServer::Options{}, lobby.get());
        client = new TClient();
        client->SetHost("127.0.0.1");
        client->SetPort(server->Port());
        client->SetHandshakeConstant(settings.handshakeConstant);
        client->SetVariant(2);
        client->SetAcknowledged(true);
        client->OnMessage = [this](TMyclientsocket*, const std::string& m) {
            received.push_back(m);
            if (!m.empty() && static_cast<std::uint8_t>(m[0]) == Code::CurrentGame) Game(m.substr(1));
        };
        client->Open(true, false);
        ASSERT_TRUE(test::PumpUntil([&] { return client->GetState() == TClient::Connected; }));
        Say(Out::Init{});
        ASSERT_TRUE(Wait(Code::CompareDone));
        Say(Out::CompareVersion{.Component = "tavaline", .Version = "7.07.01"});
        Say(Out::Connect{.Name = "bob", .Password = "secret", .Gotfrom = 0, .ComputerId = 1234, .FirstLogon = 1});
        ASSERT_TRUE(Wait(Code::Done));
    }
    template <class M>
    void Say(const M& message) {
        client->SendText(Build(message));
        client->FlushNow();
    }
    void Play(const std::string& payload) { Say(Out::CurrentGame{.GameNumber = demolobby::kQuadrel, .Payload = payload}); }
    std::size_t IndexOf(std::uint8_t code, std::size_t from = 0) const {
        for (std::size_t i = from; i < received.size(); ++i)
            if (!received[i].empty() && static_cast<std::uint8_t>(received[i][0]) == code) return i;
        return std::string::npos;
    }
    bool Wait(std::uint8_t code) {
        return test::PumpUntil([&] { return IndexOf(code) != std::string::npos; });
    }
    template <class M>
    std::vector<M> All() const {
        std::vector<M> out;
        for (const std::string& m : received)
            if (!m.empty() && static_cast<std::uint8_t>(m[0]) == M::kCode) out.push_back(Read<M>(std::string_view(m).substr(1)));
        return out;
    }
    bool Recorded(const std::string& line) {
        std::lock_guard lock(recordMutex);
        return std::find(record.begin(), record.end(), line) != record.end();
    }

    // Opens a table of Quadrel, takes the joiner and starts the match; the seed its pieces
    // come from.
    void OpenTable(std::int32_t playTo) {
        Say(Out::AddGame{.Game = demolobby::kQuadrel, .PlayToChoice = std::to_string(playTo)});
        ASSERT_TRUE(test::PumpUntil([&] { return All<In::Join>().size() == 1; }));
        Say(Out::Accept{.Game = demolobby::kQuadrel, .Joiners = {All<In::Join>()[0].Joiner}});
        ASSERT_TRUE(Wait(Code::StartGame));
        const auto start = All<In::StartGame>()[0];
        ASSERT_EQ(start.Players, 2);
        ASSERT_EQ(start.PlayerNo, 1);
        // The joiner sits as a computer seat, named by one byte.
        ASSERT_EQ(start.Seats[1].Name, ComputerSeatName(2));
        Reseed(static_cast<std::int32_t>(start.Seed));
        well.Hooks.Send = [this](const std::string& p) { Play(p); };
    }
    void Reseed(std::int32_t seed) {
        pieces.Init(seed, seed);
        garbage.Init(seed, seed);
    }

    // My client's side of the game messages: the own well started, garbage rows and
    // level-ups taken, the computer's well drawn, results answered with a ready.
    void Game(const std::string& p) {
        ++codes[CodeOf(p)];
        switch (CodeOf(p)) {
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

    platform::VirtualClock clock;
    test::ConnectionSettings settings;
    std::unique_ptr<demolobby::DemoLobby> lobby;
    std::unique_ptr<lobbyserver::LobbyServer> server;
    TClient* client = nullptr;
    std::vector<std::string> received;
    std::mutex recordMutex;
    std::vector<std::string> record;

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
    ASSERT_TRUE(Wait(Code::DelGamerunning));
    EXPECT_TRUE(Recorded("game over: lost"));
    EXPECT_TRUE(Recorded("game started: bob, CPU 2, play to 2"));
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
