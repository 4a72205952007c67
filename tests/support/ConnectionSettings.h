#pragma once
#include "tools/lobbyserver/LobbyServer.h"

#include <cstdint>
#include <string>

class TClient;

namespace test {

// The values a lobby client and its server must share: the handshake constant and the
// scrambling keys. They live in tests/data/lobby/connection-settings.ini, read by both the
// test client and the scripted server, so neither side carries one in its code.
using ConnectionSettings = lobbyserver::ConnectionSettings;

// Throws when the file is missing or lacks a key.
ConnectionSettings LoadConnectionSettings(const std::string& path = {});

// Sets a lobby connection up as the client sets up its own for a server on this machine:
// 127.0.0.1 and the port, the shared handshake constant, and the protocol variant whose
// frames are acknowledged.
void AimAtLoopback(TClient& client, const ConnectionSettings& settings, std::uint16_t port);

}  // namespace test
