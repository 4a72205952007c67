#pragma once
#include <atomic>
#include <cstdint>

namespace platform {

// A time counter: a count of ticks that only grows, and how many ticks make a second.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t Counter() const = 0;
    virtual std::int64_t Frequency() const = 0;
};

// CLOCK_MONOTONIC in nanoseconds (frequency 1000000000). Never jumps with the wall clock.
class MonotonicClock final : public Clock {
public:
    std::int64_t Counter() const override;
    std::int64_t Frequency() const override { return 1000000000; }
};

// The process-wide monotonic clock.
MonotonicClock& SystemClock();

// A clock that stands still until a test moves it. It starts at a non-zero count so that no
// reading is ever taken for "no time" by code that uses 0 that way. Reading it is safe from
// any thread; moving it belongs to the test.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::int64_t frequency = 1000000000, std::int64_t start = 1000000000)
        : frequency_(frequency), counter_(start) {}
    std::int64_t Counter() const override { return counter_.load(); }
    std::int64_t Frequency() const override { return frequency_; }

    void Advance(std::int64_t ticks) { counter_ += ticks; }
    // Whole milliseconds at this clock's frequency (truncated to whole ticks).
    void AdvanceMilliseconds(std::int64_t ms);
    void Set(std::int64_t counter) { counter_ = counter; }

private:
    std::int64_t frequency_;
    std::atomic<std::int64_t> counter_;
};

// Rounds to the nearest integer, halves to the even neighbour (the rounding of every
// converted time value in the program).
std::int64_t RoundHalfEven(double value);

// A counter reading in milliseconds: counter / (frequency / 1000) in floating point, rounded
// half to even.
std::int64_t CounterToMilliseconds(std::int64_t counter, std::int64_t frequency);

// ms x frequency div 1000, truncating, without overflowing for long spans.
std::int64_t MillisecondsToTicks(std::int64_t ms, std::int64_t frequency);

}  // namespace platform
