/*
 * Connects a lobby client to a loopback test server and pumps the main loop until the handshake
 * ends.
 */
#include "tests/support/LoopbackLobbyServer.h"

#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

namespace test {

void ConnectLobbyNet(Tnet& net, const ConnectionSettings& settings, std::uint16_t port) {
    AimAtLoopback(net, settings, port);
    LobbyNet = &net;
    net.Open(true, false);
    // On time-out, ASSERT_TRUE returns only from this function, so the caller must check for a
    // fatal failure.
    ASSERT_TRUE(PumpUntil([&] { return net.GetState() == TClient::Connected && net.SessionNumber() != 0; }));
}

}  // namespace test
