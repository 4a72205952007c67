#pragma once
#include <cstdint>

namespace test {

// A non-blocking listening socket on 127.0.0.1 at a port the system picks, written to
// Port; Who names the fixture in the error raised when it cannot listen.
int ListenOnLoopback(std::uint16_t& port, const char* who);

// A port on 127.0.0.1 that nobody listens on: bound once, then given up.
std::uint16_t ClosedLoopbackPort();

}  // namespace test
