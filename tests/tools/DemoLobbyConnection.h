#pragma once
#include "lobby/net/LobbyMessages.h"
#include "platform/Clock.h"
#include "tests/support/ConnectionSettings.h"
#include "tools/demolobby/DemoLobby.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TClient;

namespace test {

// A game message's code (its first byte; 0 for an empty one) and its byte I (-1 past its end).
std::uint8_t PayloadCode(const std::string& payload);
std::int32_t PayloadByte(const std::string& payload, std::size_t i);

// The demo lobby's conversation in this process, served on a loopback port of its own. The
// lines of its record are kept for the test to read while the object lives, over every run
// of the lobby it starts.
class DemoLobbyLoopback {
public:
    DemoLobbyLoopback() = default;
    ~DemoLobbyLoopback() { Stop(); }
    DemoLobbyLoopback(const DemoLobbyLoopback&) = delete;
    DemoLobbyLoopback& operator=(const DemoLobbyLoopback&) = delete;

    // Starts the conversation with those settings on a server of its own.
    void Start(const ConnectionSettings& settings, const demolobby::Settings& demo,
               const lobbyserver::LobbyServer::Options& options = {});
    // The conversation stops before its server goes, so its pacer sends to no closed server.
    void Stop();

    std::uint16_t Port() const { return server_->Port(); }
    demolobby::DemoLobby& Conversation() { return *lobby_; }
    lobbyserver::LobbyServer& Server() { return *server_; }
    // Whether the server still works on what a client sent (false while it is not started).
    bool Busy() const { return server_ && server_->Busy(); }
    // The record so far: the conversation writes it from the server's thread.
    std::vector<std::string> Record() const;
    bool Recorded(const std::string& line) const;
    void ClearRecord();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> record_;
    std::unique_ptr<demolobby::DemoLobby> lobby_;
    std::unique_ptr<lobbyserver::LobbyServer> server_;
};

// A lobby connection as the client makes it, talking to the demo lobby in this process. The
// timers run on a virtual clock that only the test moves; the sockets are real loopback ones,
// waited for by condition. Every message received is kept in order, and onMessage, where set,
// sees each as it comes.
class DemoLobbyConnection : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The demo lobby with those settings, its computer seats' dice on Seed and each of its
    // sends Pace ms after the one before, and the connection to it, up to the handshake.
    void connect(std::uint32_t seed, std::int32_t paceMs = 0, demolobby::Settings demoSettings = {});
    // The logon as the client takes it, as bob: Init, the version answer once the server has
    // compared, Connect, and the wait for the reply.
    void logOn();
    // Opens a table of Game to PlayTo and takes its one joiner, who sits as the computer seat 2;
    // Start is the table's start.
    void openTableAgainstComputer(std::uint8_t game, std::int32_t playTo, LobbyMessages::In::StartGame& start);
    // Hands the payload of each game message to Handler; the lobby's other messages pass by.
    void onGame(std::function<void(const std::string& payload)> handler);
    // Sends First to Game's table and pumps until Closed is set; then the handler goes.
    void playUntilClosed(std::uint8_t game, const std::string& first, const bool& closed);

    template <class M>
    void send(const M& message) {
        sendText(LobbyMessages::Build(message));
    }
    void sendText(const std::string& message);
    // The first message of that code from index From on; npos where none came.
    std::size_t indexOf(std::uint8_t code, std::size_t from = 0) const;
    bool waitForCode(std::uint8_t code, std::size_t from = 0);
    // The first message of M's code from index From on, read; an empty one where none came.
    template <class M>
    M first(std::size_t from = 0) const {
        const std::size_t at = indexOf(M::kCode, from);
        return at == std::string::npos ? M{} : LobbyMessages::Read<M>(std::string_view(received[at]).substr(1));
    }
    // Every message of M's code from index From on, read.
    template <class M>
    std::vector<M> all(std::size_t from = 0) const {
        std::vector<M> out;
        for (std::size_t i = from; i < received.size(); ++i)
            if (!received[i].empty() && static_cast<std::uint8_t>(received[i][0]) == M::kCode)
                out.push_back(LobbyMessages::Read<M>(std::string_view(received[i]).substr(1)));
        return out;
    }
    std::vector<std::string> Record() const { return demoLobby.Record(); }
    bool recorded(const std::string& line) const { return demoLobby.Recorded(line); }

    platform::VirtualClock clock;
    ConnectionSettings settings;
    DemoLobbyLoopback demoLobby;
    TClient* client = nullptr;
    std::vector<std::string> received;
    std::function<void(const std::string&)> onMessage;
};

// A connection, logged on as bob, whose test plays one game's table: each game message's
// payload goes to Game, and Play sends one to the table.
class DemoLobbyTable : public DemoLobbyConnection {
protected:
    // The demo lobby's computer seats play on Seed.
    DemoLobbyTable(std::uint8_t gameNumber, std::uint32_t seed) : gameNumber_(gameNumber), seed_(seed) {}

    // The demo lobby with each of its sends Pace ms after the one before, and the logon.
    void Start(std::int32_t paceMs);
    void Play(const std::string& payload);
    virtual void Game(const std::string& payload) = 0;

private:
    std::uint8_t gameNumber_;
    std::uint32_t seed_;
};

}  // namespace test
