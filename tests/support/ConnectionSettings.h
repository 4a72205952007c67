#pragma once
#include <cstdint>
#include <string>

namespace test {

// The values a lobby client and its server must share: the handshake constant and the
// scrambling keys. They live in tests/data/lobby/connection-settings.ini, read by both the
// test client and the scripted server, so neither side carries one in its code.
struct ConnectionSettings {
    std::uint32_t handshakeConstant = 0;
    std::uint32_t clientSendKey = 0;
    std::uint32_t clientReceiveKey = 0;
};

// Throws when the file is missing or lacks a key.
ConnectionSettings LoadConnectionSettings(const std::string& path = {});

}  // namespace test
