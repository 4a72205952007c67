/*
 * Drives the platform main loop from test code.
 */
#include "tests/support/PumpUntil.h"

#include "platform/EventLoop.h"

#include <thread>

namespace test {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               const std::function<void()>& idle) {
    platform::EventLoop& loop = platform::MainLoop();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // While work keeps coming, the loop pumps again at once; idle and the sleep run only when
        // nothing was ready.
        if (loop.PumpOnce(false)) continue;
        if (idle) idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PumpPending() {
    platform::EventLoop& loop = platform::MainLoop();
    // The 1000-step cap ends the loop even if each pump makes new work ready.
    for (int i = 0; i < 1000 && loop.PumpOnce(false); ++i) {
    }
}

}  // namespace test
