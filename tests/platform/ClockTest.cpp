#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace clock_test {

using namespace platform;

TEST(Clock, MonotonicCountsNanosecondsAndNeverGoesBack) {
    MonotonicClock& clock = SystemClock();
    EXPECT_EQ(clock.Frequency(), 1000000000);
    const std::int64_t a = clock.Counter();
    std::this_thread::yield();
    const std::int64_t b = clock.Counter();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
}

TEST(Clock, VirtualClockMovesOnlyWhenTold) {
    VirtualClock clock(400);
    const std::int64_t start = clock.Counter();
    EXPECT_NE(start, 0);  // 0 means "no time" to the timers
    EXPECT_EQ(clock.Counter(), start);
    clock.AdvanceMilliseconds(8);  // 3.2 ticks, truncated
    EXPECT_EQ(clock.Counter(), start + 3);
    clock.Advance(1);
    clock.Set(77);
    EXPECT_EQ(clock.Counter(), 77);
    EXPECT_EQ(clock.Frequency(), 400);
}

TEST(Clock, RoundingGoesHalfToEven) {
    struct Case { double in; std::int64_t out; };
    const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {2.5000001, 3}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {7.49, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RoundHalfEven(c.in), c.out);
    }
}

TEST(Clock, ConversionsBetweenTicksAndMilliseconds) {
    // 400 ticks a second: one tick is 2.5 ms, so readings land on halves.
    EXPECT_EQ(CounterToMilliseconds(1, 400), 2);
    EXPECT_EQ(CounterToMilliseconds(3, 400), 8);
    EXPECT_EQ(CounterToMilliseconds(1234567891, 1000000000), 1235);
    EXPECT_EQ(MillisecondsToTicks(3, 400), 1);  // 1.2 truncated
    EXPECT_EQ(MillisecondsToTicks(-3, 400), -1);
    // 20 million seconds in nanoseconds: the product passes 64 bits, the result does not.
    EXPECT_EQ(MillisecondsToTicks(20000000000, 1000000000), 20000000000000000);
}

}  // namespace clock_test
