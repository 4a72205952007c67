#pragma once
#include "platform/Clock.h"

#include <string>
#include <vector>

namespace test {
// The clock behind the timers of test_gfx; the purge timer ticks only when a test calls
// MainTimer().Tick() after moving it.
platform::VirtualClock& GfxClock();
// Captions and texts of the system messages shown since the last call.
std::vector<std::string> TakeGfxMessages();
}  // namespace test
