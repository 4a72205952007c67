#pragma once
#include "core/MyObject.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {
class Clock;
class EventLoop;
}  // namespace platform

class TMyTimer;
class TMaintimer;

// A handler slot of a timer. Besides the call it keeps a code address that identifies the
// handler (the function itself, or the code that calls a lambda), which error reports name.
template <class... Args>
class TTimerEvent {
public:
    TTimerEvent() = default;
    TTimerEvent(std::nullptr_t) {}
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, TTimerEvent> && std::is_invocable_v<std::decay_t<F>&, Args...>)
    TTimerEvent(F&& f) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Fn> && std::is_function_v<std::remove_pointer_t<Fn>>) {
            if constexpr (std::is_pointer_v<std::remove_reference_t<F>>) {
                if (!f) return;
            }
            code_ = reinterpret_cast<std::uintptr_t>(static_cast<Fn>(f));
        } else {
            code_ = reinterpret_cast<std::uintptr_t>(&Invoke<Fn>);
        }
        call_ = std::make_shared<const std::function<void(Args...)>>(
            [fn = Fn(std::forward<F>(f))](Args... args) mutable { Invoke<Fn>(fn, args...); });
    }

    explicit operator bool() const { return call_ != nullptr; }
    // The handler may replace this slot while it runs; the running call stays alive.
    void operator()(Args... args) const {
        const auto keep = call_;
        (*keep)(args...);
    }
    std::uintptr_t CodeAddress() const { return code_; }

private:
    template <class Fn>
    static void Invoke(Fn& fn, Args... args) {
        fn(args...);
    }
    std::shared_ptr<const std::function<void(Args...)>> call_;
    std::uintptr_t code_ = 0;
};

using TTimerNotifyEvent = TTimerEvent<TMyTimer*>;
using TTimerCountEvent = TTimerEvent<TMyTimer*, std::int32_t>;

// A timer on the main thread. Create with new, set the interval and a handler, then enable;
// free with FreeObject (a timer freed inside its own handler goes once the handler returns).
// The schedule is kept in counter ticks of the timer clock (TimerFrequency per second).
class TMyTimer : public TMyObject {
public:
    TMyTimer();  // makes the global main timer when there is none yet

    // Called once per elapsed interval; a timer that fell behind is called for every
    // interval missed, in one tick.
    TTimerNotifyEvent OnTimer;
    // Called once per tick with the number of whole intervals elapsed; when set, OnTimer is
    // not used.
    TTimerCountEvent OnTimerCount;

    bool GetEnabled() const { return enabled_; }
    // Enabling an enabled timer keeps its schedule; enabling with interval 0 leaves it off.
    void SetEnabled(bool value);
    // Enables a disabled timer on the beat of the schedule it had when it was disabled: its
    // next call falls where it would have fallen had the timer run all along, and the calls
    // it missed are not made up. For a timer that sleeps while it has nothing to do and must
    // keep its beat when work comes. A timer that never ran starts a plain schedule; an
    // enabled one is left as it is.
    void Resume();
    // Milliseconds; 0 (or anything under one counter tick) disables the timer. A running
    // timer keeps counting from its last call.
    void SetInterval(std::int64_t milliseconds);
    std::int64_t GetInterval() const;  // milliseconds, rounded
    // One-shot delay before the schedule starts, used at the next enabling.
    void SetFirstDelay(std::int32_t milliseconds) { firstDelay_ = milliseconds; }
    std::int32_t GetFirstDelay() const { return firstDelay_; }

    // The schedule in counter ticks, for tests and diagnostics.
    std::int64_t IntervalTicks() const { return interval_; }
    std::int64_t FirstFire() const { return firstFire_; }
    std::int64_t LastFire() const { return lastFire_; }
    std::int64_t StartTime() const { return startTime_; }

protected:
    ~TMyTimer() override;

private:
    friend class TMaintimer;
    void Tick(std::int64_t now);
    // The first clock reading at which a tick would call a handler (for a timer without one:
    // the next interval after now, when one may have been set meanwhile).
    std::int64_t NextDue(std::int64_t now) const;
    // Whether the timer's turn in a tick is under way (its handler may be waiting in a
    // nested loop); a nested tick passes it over.
    bool running_ = false;
    // Calls one handler locked and under the error capture; true when a release was asked.
    template <class Call>
    bool CallHandler(std::uintptr_t code, Call&& call);

    bool enabled_ = false;
    bool scheduled_ = false;  // enabled at least once: LastFire holds a schedule to resume
    std::int32_t firstDelay_ = 0;
    std::int64_t interval_ = 0;
    std::int64_t firstFire_ = 0;
    std::int64_t lastFire_ = 0;
    std::int64_t startTime_ = 0;
};

// The tick source. It needs no thread of its own: the main loop watches a kernel timer
// (timerfd) set for the next tick, so a tick wakes the main thread once and no other thread.
// Following the schedule, the timer is set for the earliest enabled timer whenever the
// schedule changes, never sooner than 3 ms after the last tick; without one (a clock that
// cannot be read in real time) it ticks every 3 ms. Expirations that come while the main
// thread is busy merge into one tick. Nested loops serve the watch too, so a handler that
// waits in a nested loop (a modal box) still gets ticks for the other timers. Main thread
// only; starts suspended.
class TTimerThread {
public:
    static constexpr std::chrono::nanoseconds kPeriod = std::chrono::milliseconds(3);
    static constexpr std::int64_t kNever = INT64_MAX;

    TTimerThread(TMaintimer& owner, platform::EventLoop& loop, bool followSchedule);
    // Stops watching; a tick already under way goes on. Not from inside a tick.
    ~TTimerThread();
    TTimerThread(const TTimerThread&) = delete;
    TTimerThread& operator=(const TTimerThread&) = delete;

    void Suspend();
    void Resume();
    bool Suspended() const { return suspended_; }
    // Nothing is set to tick: the source waits to be resumed.
    bool Parked() const { return suspended_; }
    // The earliest timer is due at this CLOCK_MONOTONIC reading in nanoseconds (kNever: no
    // timer can fire until the schedule changes).
    void WakeAt(std::int64_t monotonicNs);
    // When the next tick comes as things stand: kNever while it waits for a change, 0 while
    // suspended.
    std::int64_t PlannedWake() const { return planned_; }

private:
    // Sets the kernel timer for the next tick as the schedule and the last tick allow.
    void Arm();
    void Expired();

    TMaintimer& owner_;
    platform::EventLoop& loop_;
    const bool followSchedule_;
    int timerFd_ = -1;
    std::uint64_t watch_ = 0;
    bool suspended_ = true;
    std::int64_t due_ = 0;  // ticks at once until the first schedule comes
    std::int64_t lastTick_ = 0;
    std::int64_t planned_ = 0;
};

// Runs every enabled timer at each tick. One global instance, made at first use.
class TMaintimer {
public:
    // With tickThread false nothing ticks by itself: the owner calls Tick.
    TMaintimer(platform::Clock& clock, bool tickThread);
    ~TMaintimer();
    TMaintimer(const TMaintimer&) = delete;
    TMaintimer& operator=(const TMaintimer&) = delete;

    // Reports a handler's failure; called inside the catch block, so the exception is also
    // the one being handled. While it is not set, failures go to the platform's callback
    // error hook.
    std::function<void(TMyTimer* sender, const std::exception_ptr& error)> OnError;
    // Told of every handler call just before it is made, with the handler's code address:
    // for counting calls by timer in benchmarks and diagnostics.
    std::function<void(const TMyTimer& timer, std::uintptr_t code)> OnCall;

    void Add(TMyTimer* timer);
    void Remove(TMyTimer* timer);

    // One tick: runs each enabled timer against one reading of the clock. The first tick
    // after construction does nothing. Ticks nest: a tick that comes while a handler waits
    // in a nested loop runs the other timers with its own reading of the clock, passing
    // over every timer whose turn is still under way.
    void Tick();

    // The first clock reading at which a tick would call a handler of a timer that may run
    // now, or TTimerThread::kNever. Nothing ticks before then.
    std::int64_t NextDue() const;

    std::size_t Count() const { return timers_.size(); }
    TMyTimer* Item(std::size_t index) const { return timers_.at(index); }
    // Whether a tick is under way; Depth counts the nested ones too.
    bool Ticking() const { return !running_.empty(); }
    std::size_t Depth() const { return running_.size(); }
    platform::Clock& Clock() const { return clock_; }
    TTimerThread* Thread() const { return thread_.get(); }  // none when ticked by hand

    // Tells the tick source when the schedule is next due; called whenever it may have changed.
    void Reschedule();

private:
    bool MayRun(const TMyTimer& timer) const;
    void RemoveAt(std::size_t index);

    platform::Clock& clock_;
    std::vector<TMyTimer*> timers_;
    // The running index of each tick under way, the outermost first.
    std::vector<std::ptrdiff_t> running_;
    bool skipFirstTick_ = true;
    std::unique_ptr<TTimerThread> thread_;
};

// The global main timer, made at first use (by the first TMyTimer, or by whoever sets its
// OnError first). Lives until the process ends.
TMaintimer& MainTimer();
// The global main timer, or none when it was not made yet.
TMaintimer* MainTimerIfAny();

// Counter ticks per second of the timer clock.
std::int64_t TimerFrequency();
// The timer clock in milliseconds, rounded.
std::int64_t GetMilliseconds();

// Test seam: frees the global main timer and sets how the next one is made. Free every timer
// first. With a clock given (say a platform::VirtualClock that the test advances), that clock
// stands behind TimerFrequency, GetMilliseconds and every schedule; with tickThread false no
// tick source runs, and the test calls MainTimer().Tick() itself after moving the clock (the first
// call after a reset only uses up the skipped first tick). ResetMainTimer() restores the
// system clock and the real tick source. Not from inside a tick.
struct TimerSetup {
    platform::Clock* clock = nullptr;  // none: the system's monotonic clock
    bool tickThread = true;
};
void ResetMainTimer(TimerSetup setup = {});
