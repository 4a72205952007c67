#pragma once
#include "tests/support/ConnectionSettings.h"
#include "tools/lobbyserver/LobbyServer.h"

namespace test {

// The lobby server of the tools on a port the system picks, scripted by the test: it sends
// what the test hands it and records everything (see lobbyserver::LobbyServer).
class LoopbackLobbyServer : public lobbyserver::LobbyServer {
public:
    explicit LoopbackLobbyServer(const ConnectionSettings& settings) : LoopbackLobbyServer(settings, Options()) {}
    LoopbackLobbyServer(const ConnectionSettings& settings, Options options) : LobbyServer(settings, options) {}
};

}  // namespace test
