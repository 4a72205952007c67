// Puzzle over the protocol against the demo lobby: a user's table gets a computer seat that
// shoots by the lobby's clock at the level chosen, my falls reach its field as garbage and
// come back placed, and a match runs to its end.
#include "core/MyTimer.h"
#include "games/board/PuzzleModel.h"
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

namespace demo_lobby_puzzle_test {

namespace {

using namespace LobbyMessages;
using namespace PuzzleModel;

std::uint8_t CodeOf(const std::string& payload) { return payload.empty() ? 0 : static_cast<std::uint8_t>(payload[0]); }

// The demo lobby in this process on its own server, and a lobby connection as the client
// makes it.
class DemoLobbyPuzzle : public testing::Test {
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
    void Play(const std::string& payload) { Say(Out::CurrentGame{.GameNumber = demolobby::kPuzzle, .Payload = payload}); }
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

    // Opens a table of Puzzle and takes the joiner, who sits as a computer seat.
    void OpenTable(std::int32_t playTo) {
        Say(Out::AddGame{.Game = demolobby::kPuzzle, .PlayToChoice = std::to_string(playTo)});
        ASSERT_TRUE(test::PumpUntil([&] { return All<In::Join>().size() == 1; }));
        Say(Out::Accept{.Game = demolobby::kPuzzle, .Joiners = {All<In::Join>()[0].Joiner}});
        ASSERT_TRUE(Wait(Code::StartGame));
        const auto start = All<In::StartGame>()[0];
        ASSERT_EQ(start.Players, 2);
        ASSERT_EQ(start.PlayerNo, 1);
        ASSERT_EQ(start.Seats[1].Name, ComputerSeatName(2));
    }
    // My client's side: the computer's shots and placed garbage read as a window reads them,
    // results answered with a ready.
    void Game(const std::string& p) {
        ++codes[CodeOf(p)];
        const auto at = [&](std::size_t i) { return i < p.size() ? static_cast<std::uint8_t>(p[i]) : 0; };
        switch (CodeOf(p)) {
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

    platform::VirtualClock clock;
    test::ConnectionSettings settings;
    std::unique_ptr<demolobby::DemoLobby> lobby;
    std::unique_ptr<lobbyserver::LobbyServer> server;
    TClient* client = nullptr;
    std::vector<std::string> received;
    std::mutex recordMutex;
    std::vector<std::string> record;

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
    ASSERT_TRUE(Wait(Code::DelGamerunning));
    EXPECT_TRUE(Recorded("game over: lost"));
    EXPECT_TRUE(Recorded("game started: bob, CPU 2, play to 2"));
}

}  // namespace

}  // namespace demo_lobby_puzzle_test
