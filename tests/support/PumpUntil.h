#pragma once
#include <chrono>
#include <functional>

namespace test {

// Runs the main loop until done() holds or the time-out passes; answers done(). While
// nothing is ready it calls idle (say, to move a virtual clock and tick the timers), then
// waits a millisecond before looking again. For real loopback I/O and real windows, whose
// timing no test controls: the condition, not the time, decides, so the time-out is only a
// backstop, long enough for a web engine under a sanitizer on a loaded two-core machine.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(90),
               const std::function<void()>& idle = {});

// Runs the main loop for whatever is ready now, without waiting.
void PumpPending();

}  // namespace test
