#pragma once
#include "platform/Clock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {
// The clock behind the timers of test_gfx; the purge timer ticks only when a test calls
// MainTimer().Tick() after moving it.
platform::VirtualClock& GfxClock();
// Captions and texts of the system messages shown since the last call.
std::vector<std::string> TakeGfxMessages();

// One entry of a test pack: a plain file, or a picture or font with its size.
struct PackEntry {
    std::string name;
    std::vector<std::uint8_t> body;
    int width = 0, height = 0;
};
// Writes a pack of those entries at Path and opens it among the packs.
void OpenPackOf(const std::string& path, const std::vector<PackEntry>& entries);
}  // namespace test
