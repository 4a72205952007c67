#pragma once
#include "core/MyTimer.h"
#include "platform/Clock.h"

#include <cstdint>

namespace test {

// Main-thread timers on a virtual clock that the test moves and ticks by hand. Derive a
// fixture from it: the main timer is set up before the fixture's members are made and put
// back after they are gone, so every timer they own is freed in between.
class VirtualTimers {
protected:
    VirtualTimers() {
        ResetMainTimer({&clock_, false});
        MainTimer().Tick();  // the first tick after a reset only uses up the skipped one
    }
    ~VirtualTimers() { ResetMainTimer(); }
    VirtualTimers(const VirtualTimers&) = delete;
    VirtualTimers& operator=(const VirtualTimers&) = delete;

    // Moves the clock on and runs one tick.
    void Advance(std::int64_t milliseconds) {
        clock_.AdvanceMilliseconds(milliseconds);
        MainTimer().Tick();
    }

    platform::VirtualClock clock_;
};

}  // namespace test
