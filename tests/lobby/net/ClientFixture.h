#pragma once
#include "core/MyTimer.h"
#include "lobby/net/Client.h"
#include "lobby/net/MySocket.h"
#include "platform/Clock.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A message as the connection puts it on the wire: its frame header, then the message or its
// compressed block.
inline std::string framed(const std::string& message) {
    TMymem buffer;
    WriteFrame(buffer, message.data(), static_cast<std::int32_t>(message.size()));
    return std::string(reinterpret_cast<const char*>(buffer.GetMemory()), static_cast<std::size_t>(buffer.GetSize()));
}

// A lobby connection against the scripted server. Timers run on a virtual clock that only
// the test moves; socket I/O is real loopback I/O, waited for by condition.
class ClientFixture : public testing::Test {
protected:
    void SetUp() override {
        ResetMainTimer({&clock, false});
        MainTimer().Tick();  // the first tick after a reset is skipped
        settings = test::LoadConnectionSettings();
    }

    void TearDown() override {
        if (client) FreeObject(client);
        client = nullptr;
        test::PumpPending();
        ResetMainTimer();
    }

    static test::LoopbackLobbyServer::Options quiet() { return test::QuietServerOptions(); }

    void startServer(test::LoopbackLobbyServer::Options options = quiet()) {
        server = std::make_unique<test::LoopbackLobbyServer>(settings, options);
    }

    TClient* makeClient(std::uint16_t port) {
        client = new TClient();
        test::AimAtLoopback(*client, settings, port);
        client->OnMessage = [this](TMyclientsocket*, const std::string& m) {
            messages.push_back(m);
            events.push_back("message " + m.substr(0, 40));
            if (onMessage) onMessage(m);
        };
        client->OnConnected = [this](TMyclientsocket*) { events.push_back("connected"); };
        client->OnDisconnected = [this](TMyclientsocket*) { events.push_back("disconnected"); };
        client->OnError = [this](TMyclientsocket*, const std::string& t) { events.push_back("error " + t); };
        client->OnDataError = [this](TMyclientsocket*, const std::string& e, const std::string& m) {
            events.push_back("dataerror " + e + " | " + m);
        };
        client->OnReconnecting = [this](TMyclientsocket*) { events.push_back("reconnecting"); };
        client->OnResumed = [this](TMyclientsocket*) { events.push_back("resumed"); };
        return client;
    }

    // Server and client, handshake done, session number in.
    void connect(test::LoopbackLobbyServer::Options options = quiet()) {
        startServer(options);
        makeClient(server->Port());
        client->Open(true, false);
        ASSERT_TRUE(waitFor([&] { return client->GetState() == TClient::Connected && client->SessionNumber() != 0; }))
            << "state " << int(client->GetState());
    }

    bool waitFor(const std::function<bool()>& done) { return test::PumpUntil(done); }

    // Moves the virtual clock and runs the timers that are due.
    void advance(std::int64_t ms) {
        clock.AdvanceMilliseconds(ms);
        MainTimer().Tick();
    }

    int count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
    }

    std::uint64_t socketBytesSent() const { return client->Socket() ? client->Socket()->BytesSent() : 0; }

    platform::VirtualClock clock;
    test::ConnectionSettings settings;
    std::unique_ptr<test::LoopbackLobbyServer> server;
    TClient* client = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::function<void(const std::string&)> onMessage;
};

// A message of n pseudo-random bytes that begins with a capital letter, so that it is never
// taken for one of the connection's own texts.
inline std::string pattern(std::size_t n, std::uint32_t seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s[i] = static_cast<char>(seed >> 24);
    }
    if (n > 0) s[0] = 'A' + static_cast<char>(seed % 26);  // never a code the connection keeps for itself
    return s;
}
