#pragma once
#include "tools/lobbyserver/LobbyServer.h"

#include <cstdint>
#include <string>

namespace test {

// The values a lobby client and its server must share: the handshake constant and the
// scrambling keys. They live in tests/data/lobby/connection-settings.ini, read by both the
// test client and the scripted server, so neither side carries one in its code.
using ConnectionSettings = lobbyserver::ConnectionSettings;

// Throws when the file is missing or lacks a key.
ConnectionSettings LoadConnectionSettings(const std::string& path = {});

}  // namespace test
