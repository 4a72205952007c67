#pragma once
#include <chrono>
#include <functional>

namespace test {

// Runs the main loop until done() holds or the time-out passes; answers done(). While
// nothing is ready it calls idle (say, to move a virtual clock and tick the timers), then
// waits a millisecond before looking again. For real loopback I/O, whose timing no
// test controls: the condition, not the time, decides.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30),
               const std::function<void()>& idle = {});

// Runs the main loop for whatever is ready now, without waiting.
void PumpPending();

}  // namespace test
