/*
 * Runs the demo lobby behind a loopback lobby server and drives one client connection to it for
 * the tests. DemoLobbyLoopback owns the conversation and its server and keeps the conversation's
 * record lines under a mutex. DemoLobbyConnection's SetUp puts the main timer on the fixture's
 * virtual clock and loads the connection settings; connect then starts the lobby and opens a
 * client on its port. Each received message is stored in order before onMessage sees it. logOn,
 * openTableAgainstComputer and playUntilClosed build on send and the waits, so connect must come
 * first.
 */
#include "tests/tools/DemoLobbyConnection.h"

#include "core/MyObject.h"
#include "core/MyTimer.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/net/Client.h"
#include "tests/support/PumpUntil.h"

#include <algorithm>
#include <utility>

namespace test {

std::uint8_t PayloadCode(const std::string& payload) { return payload.empty() ? 0 : static_cast<std::uint8_t>(payload[0]); }

// -1 past the end keeps it apart from every real byte (0 to 255): for a one-byte payload, i = 1
// gives -1.
std::int32_t PayloadByte(const std::string& payload, std::size_t i) {
    return i < payload.size() ? static_cast<std::int32_t>(static_cast<std::uint8_t>(payload[i])) : -1;
}

void DemoLobbyLoopback::Start(const ConnectionSettings& settings, const demolobby::Settings& demo,
                              const lobbyserver::LobbyServer::Options& options) {
    // The conversation calls this from the server's thread, so every read of record_ takes the
    // same lock.
    lobby_ = std::make_unique<demolobby::DemoLobby>(demo, [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        record_.push_back(line);
    });
    // The server keeps a raw pointer to the conversation, so Stop drops the server before the
    // conversation.
    server_ = std::make_unique<lobbyserver::LobbyServer>(settings, options, lobby_.get());
}

void DemoLobbyLoopback::Stop() {
    if (lobby_) lobby_->Stop();
    server_.reset();
    lobby_.reset();
}

std::vector<std::string> DemoLobbyLoopback::Record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

bool DemoLobbyLoopback::Recorded(const std::string& line) const {
    std::lock_guard lock(mutex_);
    return std::find(record_.begin(), record_.end(), line) != record_.end();
}

void DemoLobbyLoopback::ClearRecord() {
    std::lock_guard lock(mutex_);
    record_.clear();
}

void DemoLobbyConnection::SetUp() {
    ResetMainTimer({&clock, false});
    MainTimer().Tick();
    settings = LoadConnectionSettings();
}

void DemoLobbyConnection::TearDown() {
    // Cleared first, so messages pumped while tearing down reach no handler of a finished test.
    onMessage = nullptr;
    if (client) FreeObject(client);
    client = nullptr;
    // Pending loop events run while the lobby still serves, before it stops.
    PumpPending();
    demoLobby.Stop();
    ResetMainTimer();
}

void DemoLobbyConnection::connect(std::uint32_t seed, std::int32_t paceMs, demolobby::Settings demoSettings) {
    demoSettings.paceMs = paceMs;
    demoSettings.seed = seed;
    demoLobby.Start(settings, demoSettings);
    client = new TClient();
    AimAtLoopback(*client, settings, demoLobby.Port());
    client->OnMessage = [this](TMyclientsocket*, const std::string& m) {
        received.push_back(m);
        if (onMessage) onMessage(m);
    };
    client->Open(true, false);
    ASSERT_TRUE(PumpUntil([&] { return client->GetState() == TClient::Connected; }));
}

void DemoLobbyConnection::logOn() {
    using namespace LobbyMessages;
    send(Out::Init{});
    ASSERT_TRUE(waitForCode(Code::CompareDone));
    send(Out::CompareVersion{.Component = "tavaline", .Version = "7.07.01"});
    send(Out::Connect{.Name = "bob", .Password = "secret", .Gotfrom = 0, .ComputerId = 1234, .FirstLogon = 1});
    ASSERT_TRUE(waitForCode(Code::Done));
}

void DemoLobbyConnection::openTableAgainstComputer(std::uint8_t game, std::int32_t playTo,
                                                   LobbyMessages::In::StartGame& start) {
    using namespace LobbyMessages;
    send(Out::AddGame{.Game = game, .PlayToChoice = std::to_string(playTo)});
    // The Accept below names that one joiner, so exactly one Join must have come.
    ASSERT_TRUE(PumpUntil([&] { return all<In::Join>().size() == 1; }));
    send(Out::Accept{.Game = game, .Joiners = {all<In::Join>()[0].Joiner}});
    ASSERT_TRUE(waitForCode(Code::StartGame));
    start = all<In::StartGame>()[0];
    ASSERT_EQ(start.Players, 2);
    ASSERT_EQ(start.PlayerNo, 1);
    // The joiner sits as a computer seat, named by one byte.
    ASSERT_EQ(start.Seats[1].Name, ComputerSeatName(2));
}

void DemoLobbyConnection::onGame(std::function<void(const std::string& payload)> handler) {
    // Only the game code's messages pass, without their first byte; other messages are still kept
    // in received.
    onMessage = [handler = std::move(handler)](const std::string& m) {
        if (!m.empty() && static_cast<std::uint8_t>(m[0]) == LobbyMessages::Code::CurrentGame) handler(m.substr(1));
    };
}

void DemoLobbyConnection::playUntilClosed(std::uint8_t game, const std::string& first, const bool& closed) {
    send(LobbyMessages::Out::CurrentGame{.GameNumber = game, .Payload = first});
    // Closed is read by reference on each pump, so the game handler's setting of it ends the wait.
    ASSERT_TRUE(PumpUntil([&] { return closed; }));
    onMessage = nullptr;
}

void DemoLobbyConnection::sendText(const std::string& message) {
    client->SendText(message);
    client->FlushNow();
}

std::size_t DemoLobbyConnection::indexOf(std::uint8_t code, std::size_t from) const {
    // Empty messages have no code and are skipped.
    for (std::size_t i = from; i < received.size(); ++i)
        if (!received[i].empty() && static_cast<std::uint8_t>(received[i][0]) == code) return i;
    return std::string::npos;
}

bool DemoLobbyConnection::waitForCode(std::uint8_t code, std::size_t from) {
    return PumpUntil([&] { return indexOf(code, from) != std::string::npos; });
}

void DemoLobbyTable::Start(std::int32_t paceMs) {
    // The handler is set before connect, so it is in place before any message can arrive.
    onGame([this](const std::string& payload) { Game(payload); });
    connect(seed_, paceMs);
    logOn();
}

void DemoLobbyTable::Play(const std::string& payload) {
    send(LobbyMessages::Out::CurrentGame{.GameNumber = gameNumber_, .Payload = payload});
}

}  // namespace test
