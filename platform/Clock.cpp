/*
 * Reads the monotonic clock in nanoseconds and converts between clock ticks and milliseconds,
 * rounding floating results half to even and saturating integer ones at the int64 range.
 */
#include "platform/Clock.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace platform {

std::int64_t MonotonicClock::Counter() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

MonotonicClock& SystemClock() {
    static MonotonicClock clock;
    return clock;
}

void VirtualClock::AdvanceMilliseconds(std::int64_t ms) { Advance(MillisecondsToTicks(ms, frequency_)); }

// For example, 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
std::int64_t RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which nothing in the program changes
    // from round-to-nearest-even.
    const double r = std::nearbyint(value);
    // Results outside the int64 range saturate at its limits; NaN fails both comparisons and gives
    // the maximum.
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        return r < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r);
}

std::int64_t CounterToMilliseconds(std::int64_t counter, std::int64_t frequency) {
    const double ticksPerMs = static_cast<double>(frequency) / 1000.0;
    return RoundHalfEven(static_cast<double>(counter) / ticksPerMs);
}

std::int64_t MillisecondsToTicks(std::int64_t ms, std::int64_t frequency) {
    // The 128-bit product cannot overflow: 10^16 ms at frequency 10^9 would already exceed int64
    // before the division.
    const __int128 product = static_cast<__int128>(ms) * frequency / 1000;  // truncates toward zero
    if (product > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (product < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(product);
}

}  // namespace platform
