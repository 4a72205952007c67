#pragma once
#include "tests/support/ConnectionSettings.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <cstdint>

class Tnet;

namespace test {

// The lobby server of the tools on a port the system picks, scripted by the test: it sends
// what the test hands it and records everything (see lobbyserver::LobbyServer).
class LoopbackLobbyServer : public lobbyserver::LobbyServer {
public:
    explicit LoopbackLobbyServer(const ConnectionSettings& settings) : LoopbackLobbyServer(settings, Options()) {}
    LoopbackLobbyServer(const ConnectionSettings& settings, Options options) : LobbyServer(settings, options) {}
};

// A server that sends only what the test asks for: no keep-alive or clock answers mixing
// into the messages it records.
inline lobbyserver::LobbyServer::Options QuietServerOptions() {
    lobbyserver::LobbyServer::Options o;
    o.answerKeepAlive = false;
    o.answerClock = false;
    return o;
}

// Makes Net the hall's lobby connection (LobbyNet), aimed at Port on this machine, and opens
// it up to the handshake and its session number. Net stays the caller's to free.
void ConnectLobbyNet(Tnet& net, const ConnectionSettings& settings, std::uint16_t port);

}  // namespace test
