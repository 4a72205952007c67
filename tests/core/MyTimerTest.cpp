#include "core/MyTimer.h"

#include "core/MyError.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace my_timer_test {

namespace {

constexpr auto kTimeout = std::chrono::seconds(30);

template <class Pred>
bool pumpMainLoopUntil(Pred done) {
    platform::EventLoop& loop = platform::MainLoop();
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!loop.PumpOnce(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A timer that says when it is gone.
struct ProbeTimer : TMyTimer {
    explicit ProbeTimer(bool* gone) : gone_(gone) {}
    ~ProbeTimer() override {
        if (gone_) *gone_ = true;
    }
    bool* gone_;
};

void failingHandler(TMyTimer*) { throw std::runtime_error("handler failed"); }

// Timers on a virtual clock, ticked by hand.
class MyTimerTest : public testing::Test {
protected:
    void SetUp() override {
        ErrorLines.clear();
        ResetMainTimer({&clock, false});
        MainTimer().Tick();  // the first tick after construction is skipped
    }
    void TearDown() override {
        for (TMyTimer* t : owned) FreeObject(t);
        ResetMainTimer();
        ErrorLines.clear();
    }

    // A timer the fixture frees, counting its calls into calls[name].
    TMyTimer* make(std::int64_t intervalMs) {
        auto* t = new TMyTimer();
        t->SetInterval(intervalMs);
        owned.push_back(t);
        return t;
    }
    TMyTimer* counting(std::int64_t intervalMs, std::string name) {
        TMyTimer* t = make(intervalMs);
        t->OnTimer = [this, name](TMyTimer*) { order.push_back(name); };
        return t;
    }
    void disown(TMyTimer* t) { owned.erase(std::find(owned.begin(), owned.end(), t)); }
    int calls(const std::string& name) const { return static_cast<int>(std::count(order.begin(), order.end(), name)); }

    void advanceMs(std::int64_t ms) { clock.AdvanceMilliseconds(ms); }
    void tick() { MainTimer().Tick(); }

    platform::VirtualClock clock;
    std::vector<TMyTimer*> owned;
    std::vector<std::string> order;
};

TEST_F(MyTimerTest, FiresAtTheFirstTickStrictlyAfterEachInterval) {
    TMyTimer* t = counting(100, "t");
    t->SetEnabled(true);
    advanceMs(100);
    tick();
    EXPECT_EQ(calls("t"), 0) << "exactly one interval is not yet after it";
    clock.Advance(1);
    tick();
    EXPECT_EQ(calls("t"), 1);
    advanceMs(100);  // the next interval counts from the scheduled time, not from the call
    tick();
    EXPECT_EQ(calls("t"), 2);
    tick();
    EXPECT_EQ(calls("t"), 2);
}

TEST_F(MyTimerTest, FirstTickAfterTheMainTimerIsMadeDoesNothing) {
    ResetMainTimer({&clock, false});
    TMyTimer* t = counting(10, "t");
    t->SetEnabled(true);
    advanceMs(50);
    tick();
    EXPECT_EQ(calls("t"), 0);
    tick();
    EXPECT_EQ(calls("t"), 4);  // 10, 20, 30, 40 ms are strictly before 50
}

TEST_F(MyTimerTest, CatchUpAfterAStallCallsOncePerMissedInterval) {
    TMyTimer* plain = counting(100, "plain");
    TMyTimer* counted = make(100);
    std::vector<std::int32_t> counts;
    counted->OnTimerCount = [&](TMyTimer*, std::int32_t n) { counts.push_back(n); };
    counted->OnTimer = [&](TMyTimer*) { order.push_back("unused"); };
    plain->SetEnabled(true);
    counted->SetEnabled(true);
    advanceMs(1050);
    tick();
    EXPECT_EQ(calls("plain"), 10);
    EXPECT_EQ(counts, std::vector<std::int32_t>{10});
    EXPECT_EQ(calls("unused"), 0);
    EXPECT_EQ(counted->LastFire(), plain->LastFire());  // both caught up to the 1000 ms mark
    advanceMs(51);
    tick();
    EXPECT_EQ(calls("plain"), 11);
    EXPECT_EQ(counts, (std::vector<std::int32_t>{10, 1}));
}

TEST_F(MyTimerTest, RestartInsideACountHandlerKeepsTheNewSchedule) {
    TMyTimer* t = make(100);
    std::vector<std::int32_t> counts;
    t->OnTimerCount = [&](TMyTimer* self, std::int32_t n) {
        counts.push_back(n);
        self->SetEnabled(false);
        self->SetEnabled(true);  // counts from now
    };
    t->SetEnabled(true);
    advanceMs(350);
    tick();
    const std::int64_t restartedAt = clock.Counter();
    EXPECT_EQ(t->LastFire(), restartedAt);
    advanceMs(101);
    tick();
    EXPECT_EQ(counts, (std::vector<std::int32_t>{3, 1}));
}

TEST_F(MyTimerTest, FirstDelayMovesTheStartOfTheSchedule) {
    TMyTimer* t = counting(100, "t");
    t->SetFirstDelay(500);
    t->SetEnabled(true);
    struct Step { std::int64_t ms; int expected; };
    const Step steps[] = {{500, 0}, {600, 0}, {601, 1}, {700, 1}, {701, 2}};
    std::int64_t at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        advanceMs(s.ms - at);
        at = s.ms;
        tick();
        EXPECT_EQ(calls("t"), s.expected);
    }
}

TEST_F(MyTimerTest, EnableAndDisableRules) {
    TMyTimer* t = counting(100, "t");
    t->SetFirstDelay(500);
    t->SetEnabled(true);
    EXPECT_NE(t->FirstFire(), 0);
    t->SetEnabled(false);  // cancels the pending delay, and the delay itself
    EXPECT_EQ(t->FirstFire(), 0);
    EXPECT_EQ(t->StartTime(), 0);
    EXPECT_EQ(t->GetFirstDelay(), 0);
    advanceMs(1000);
    t->SetEnabled(true);  // a plain schedule from this enabling
    advanceMs(101);
    tick();
    EXPECT_EQ(calls("t"), 1);

    // Enabling again does not restart the schedule; disabling and enabling does.
    advanceMs(60);
    t->SetEnabled(true);
    advanceMs(40);
    tick();
    EXPECT_EQ(calls("t"), 2);
    advanceMs(60);
    t->SetEnabled(false);
    t->SetEnabled(true);
    advanceMs(60);
    tick();
    EXPECT_EQ(calls("t"), 2);
    advanceMs(41);
    tick();
    EXPECT_EQ(calls("t"), 3);
}

TEST_F(MyTimerTest, IntervalZeroOrNegativeMeansOff) {
    TMyTimer* t = counting(100, "t");
    t->SetEnabled(true);
    EXPECT_EQ(MainTimer().Count(), 1u);
    t->SetInterval(0);
    EXPECT_FALSE(t->GetEnabled());
    EXPECT_EQ(MainTimer().Count(), 0u);
    t->SetEnabled(true);
    EXPECT_FALSE(t->GetEnabled());
    t->SetInterval(-5);  // would otherwise count backwards for ever in the catch-up loop
    t->SetEnabled(true);
    EXPECT_FALSE(t->GetEnabled());
    advanceMs(1000);
    tick();
    EXPECT_EQ(calls("t"), 0);
}

TEST_F(MyTimerTest, NewIntervalCountsFromTheLastCall) {
    TMyTimer* t = counting(100, "t");
    t->SetEnabled(true);
    advanceMs(150);
    tick();  // call for 100 ms; the schedule now stands at 100
    t->SetInterval(20);
    EXPECT_TRUE(t->GetEnabled());
    advanceMs(1);
    tick();  // 120, 140 are before 151
    EXPECT_EQ(calls("t"), 3);
}

TEST_F(MyTimerTest, IntervalIsKeptInWholeCounterTicks) {
    // 400 ticks a second: 2.5 ms a tick. Intervals truncate to whole ticks, and read back
    // rounded half to even.
    platform::VirtualClock coarse(400);
    ResetMainTimer({&coarse, false});
    EXPECT_EQ(TimerFrequency(), 400);
    struct Case { std::int64_t set; std::int64_t ticks; std::int64_t reads; };
    const Case cases[] = {{3, 1, 2}, {5, 2, 5}, {8, 3, 8}, {1000, 400, 1000}, {2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        TMyTimer* t = make(c.set);
        EXPECT_EQ(t->IntervalTicks(), c.ticks);
        EXPECT_EQ(t->GetInterval(), c.reads);
    }
    coarse.Set(1);
    EXPECT_EQ(GetMilliseconds(), 2);
    coarse.Set(3);
    EXPECT_EQ(GetMilliseconds(), 8);
}

TEST_F(MyTimerTest, HandlerDisablingItsTimerStopsTheCatchUp) {
    TMyTimer* t = make(100);
    int n = 0;
    t->OnTimer = [&](TMyTimer* self) {
        if (++n == 3) self->SetEnabled(false);
    };
    t->SetEnabled(true);
    advanceMs(1050);
    tick();
    EXPECT_EQ(n, 3);
    EXPECT_EQ(MainTimer().Count(), 0u);
}

TEST_F(MyTimerTest, TimerReleasingItselfGoesAfterItsHandlerAndTheTickGoesOn) {
    // The first timer in the list frees itself: the index must not fall to -1, which used
    // to end the tick before the timers behind it ran.
    for (int position = 0; position < 3; ++position) {
        SCOPED_TRACE(position);
        order.clear();
        std::vector<TMyTimer*> timers;
        bool gone = false;
        bool aliveDuringHandler = false;
        for (int i = 0; i < 3; ++i) {
            TMyTimer* t;
            if (i == position) {
                t = new ProbeTimer(&gone);
                t->SetInterval(10);
                t->OnTimer = [&](TMyTimer* self) {
                    order.push_back("self");
                    FreeObject(self);
                    aliveDuringHandler = !gone;
                };
            } else {
                t = counting(10, "other" + std::to_string(i));
            }
            t->SetEnabled(true);
            timers.push_back(t);
        }
        advanceMs(55);
        tick();
        EXPECT_TRUE(gone);
        EXPECT_TRUE(aliveDuringHandler);
        EXPECT_EQ(calls("self"), 1);
        for (int i = 0; i < 3; ++i) {
            if (i == position) continue;
            EXPECT_EQ(calls("other" + std::to_string(i)), 5) << i;
        }
        EXPECT_EQ(MainTimer().Count(), 2u);
        for (int i = 0; i < 3; ++i) {
            if (i != position) timers[i]->SetEnabled(false);
        }
    }
}

TEST_F(MyTimerTest, TimerRemovedBeforeTheRunningOneDoesNotMakeTheTickSkipItsFollower) {
    TMyTimer* a = counting(10, "a");
    TMyTimer* b = make(10);
    TMyTimer* c = counting(10, "c");
    b->OnTimer = [&](TMyTimer*) {
        order.push_back("b");
        a->SetEnabled(false);
    };
    for (TMyTimer* t : {a, b, c}) t->SetEnabled(true);
    advanceMs(11);
    tick();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(MyTimerTest, FailingHandlerIsReportedAndTheTickGoesOn) {
    std::vector<TMyTimer*> reported;
    std::string message;
    MainTimer().OnError = [&](TMyTimer* sender, const std::exception_ptr& error) {
        reported.push_back(sender);
        message = CurrentExceptionMessage();  // the exception is the one being handled
        EXPECT_TRUE(error);
    };
    TMyTimer* bad = make(100);
    bad->OnTimer = failingHandler;
    TMyTimer* good = counting(100, "good");
    bad->SetEnabled(true);
    good->SetEnabled(true);
    advanceMs(101);
    tick();
    ASSERT_EQ(ErrorLines.size(), 2u);
    EXPECT_EQ(ErrorLines[0], "Ontimer event: " + std::to_string(reinterpret_cast<std::uintptr_t>(&failingHandler)));
    EXPECT_EQ(ErrorLines[1], "Timer interval: 100");
    EXPECT_EQ(reported, std::vector<TMyTimer*>{bad});
    EXPECT_EQ(message, "handler failed");
    EXPECT_EQ(calls("good"), 1);
    EXPECT_TRUE(bad->GetEnabled());

    // Still scheduled: it fails again at its next interval.
    advanceMs(100);
    tick();
    EXPECT_EQ(ErrorLines.size(), 4u);
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(MyTimerTest, FailingHandlerWithNoErrorHandlerGoesToTheCallbackHook) {
    std::vector<std::string> hook;
    platform::SetCallbackErrorHook([&](const std::string& where, const std::string& m) { hook.push_back(where + ": " + m); });
    TMyTimer* bad = make(100);
    bad->OnTimer = [](TMyTimer*) { throw std::runtime_error("nobody listens"); };
    bad->SetEnabled(true);
    advanceMs(101);
    tick();
    platform::SetCallbackErrorHook({});
    EXPECT_EQ(hook, std::vector<std::string>{"timer handler: nobody listens"});
    EXPECT_EQ(ErrorLines.size(), 2u);
}

TEST_F(MyTimerTest, FailingTicksWithNobodyTakingTheReportsKeepOnlyTheLatestErrorLines) {
    // Two lines went onto the list at every failing call, and with no error handler set
    // no record ever took them off: a timer failing for hours grew it without bound.
    int reported = 0;
    platform::SetCallbackErrorHook([&](const std::string&, const std::string&) { ++reported; });
    TMyTimer* bad = make(10);
    int call = 0;
    bad->OnTimer = [&](TMyTimer*) { throw std::runtime_error("failure " + std::to_string(++call)); };
    bad->SetEnabled(true);
    advanceMs(10 * 300 + 1);  // 300 failing calls in one catch-up
    tick();
    platform::SetCallbackErrorHook({});
    EXPECT_EQ(reported, 300);
    ASSERT_EQ(ErrorLines.size(), TErrorLines::kMaxLines);
    EXPECT_EQ(ErrorLines[0].rfind("Ontimer event: ", 0), 0u) << "whole pairs are kept";
    EXPECT_EQ(ErrorLines[TErrorLines::kMaxLines - 1], "Timer interval: 10");
}

TEST_F(MyTimerTest, FailingErrorHandlerIsReportedAndTheTickGoesOn) {
    std::vector<std::string> hook;
    platform::SetCallbackErrorHook([&](const std::string& where, const std::string& m) { hook.push_back(where + ": " + m); });
    MainTimer().OnError = [](TMyTimer*, const std::exception_ptr&) { throw std::runtime_error("report failed"); };
    TMyTimer* bad = make(100);
    bad->OnTimer = failingHandler;
    TMyTimer* good = counting(100, "good");
    bad->SetEnabled(true);
    good->SetEnabled(true);
    advanceMs(101);
    tick();
    platform::SetCallbackErrorHook({});
    EXPECT_EQ(calls("good"), 1);
    EXPECT_EQ(hook, std::vector<std::string>{"timer error handler: report failed"});
    EXPECT_TRUE(bad->IsUnlocked());
}

TEST_F(MyTimerTest, TickInsideAWaitingHandlerRunsTheOtherTimersButNotTheWaitingOne) {
    // A handler that waits modally lets the loop deliver further ticks: the other timers
    // go on inside the wait, with the clock read anew, while the waiting handler is not
    // entered again.
    TMyTimer* waiting = make(100);
    TMyTimer* other = counting(100, "other");
    int depth = 0;
    int maxDepth = 0;
    bool wait = true;
    waiting->OnTimer = [&](TMyTimer*) {
        maxDepth = std::max(maxDepth, ++depth);
        order.push_back("waiting");
        if (wait) {
            wait = false;
            advanceMs(500);
            tick();  // what a nested wait would deliver
            order.push_back("waited");
        }
        --depth;
    };
    waiting->SetEnabled(true);
    other->SetEnabled(true);
    advanceMs(101);
    tick();
    EXPECT_EQ(maxDepth, 1);
    // Inside the wait 'other' caught up to the nested tick's time (600 ms: 6 calls); the
    // outer tick's own, older reading then finds nothing more due for it.
    EXPECT_EQ(order, (std::vector<std::string>{"waiting", "other", "other", "other", "other", "other", "other",
                                               "waited"}));
    EXPECT_FALSE(MainTimer().Ticking());
    tick();  // the waiting timer catches up on what it missed meanwhile
    EXPECT_EQ(calls("waiting"), 6);
    EXPECT_EQ(calls("other"), 6);
}

TEST_F(MyTimerTest, TimerThreadKeepsTickingWhileAHandlerWaitsInANestedLoop) {
    // With the real worker: a handler pumps the loop until another timer has fired twice.
    // Had the worker waited for the outer tick to finish, no tick would come and the wait
    // would run into its time-out.
    ResetMainTimer({&clock, true});
    TMyTimer* waiting = make(100);
    TMyTimer* other = counting(100, "other");
    bool waited = false;
    int reentered = 0;
    bool inside = false;
    waiting->OnTimer = [&](TMyTimer*) {
        if (inside) ++reentered;
        inside = true;
        waited = pumpMainLoopUntil([&] {
            advanceMs(100);
            return calls("other") >= 2;
        });
        inside = false;
        waiting->SetEnabled(false);
    };
    waiting->SetEnabled(true);
    advanceMs(101);
    other->SetEnabled(true);
    ASSERT_TRUE(pumpMainLoopUntil([&] { return !waiting->GetEnabled(); }));
    EXPECT_TRUE(waited);
    EXPECT_EQ(reentered, 0);
    other->SetEnabled(false);
}

// A timer that sleeps while it has nothing to do comes back on the beat it had: its calls
// fall where an always-enabled timer's would, and what it slept through is not made up.
TEST_F(MyTimerTest, ResumeKeepsTheBeatWithoutMakingUpTheSleep) {
    struct Case {
        const char* name;
        bool count;
        std::int64_t resumeAt;  // ms after the start; the beat is at 0, 100, 200, ...
        std::int64_t firstCallAt;
        std::int32_t firstCount;
    };
    const Case cases[] = {
        {"a call, woken between beats", false, 250, 301, 1},
        {"a call, woken on a beat", false, 300, 301, 1},
        {"a count, woken between beats", true, 250, 300, 1},
        {"a count, woken on a beat", true, 300, 400, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t start = GetMilliseconds();
        TMyTimer* t = make(100);
        std::vector<std::int64_t> at;
        std::vector<std::int32_t> counts;
        if (c.count)
            t->OnTimerCount = [&](TMyTimer*, std::int32_t n) {
                at.push_back(GetMilliseconds() - start);
                counts.push_back(n);
            };
        else
            t->OnTimer = [&](TMyTimer*) { at.push_back(GetMilliseconds() - start); };
        t->SetEnabled(true);
        advanceMs(101);
        tick();
        t->SetEnabled(false);
        EXPECT_FALSE(t->GetEnabled());
        advanceMs(c.resumeAt - 101);
        t->Resume();
        EXPECT_TRUE(t->GetEnabled());
        t->Resume();  // an enabled timer keeps its schedule
        for (std::int64_t now = c.resumeAt; now < c.firstCallAt + 1; ++now) {
            tick();
            advanceMs(1);
        }
        ASSERT_EQ(at.size(), 2u);
        EXPECT_EQ(at[1], c.firstCallAt);
        if (c.count) {
            EXPECT_EQ(counts[1], c.firstCount);
        }
        t->SetEnabled(false);
    }
    // One that never ran starts a plain schedule.
    TMyTimer* fresh = counting(100, "fresh");
    advanceMs(30);
    fresh->Resume();
    advanceMs(100);
    tick();
    EXPECT_EQ(calls("fresh"), 0);
    advanceMs(1);
    tick();
    EXPECT_EQ(calls("fresh"), 1);
}

TEST_F(MyTimerTest, TimerThreadRunsOnlyWhileATimerIsEnabled) {
    ResetMainTimer({&clock, true});
    TTimerThread* thread = MainTimer().Thread();
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->Suspended());
    ASSERT_TRUE(pumpMainLoopUntil([&] { return thread->Parked(); }));

    TMyTimer* t = counting(100, "t");
    t->SetEnabled(true);
    EXPECT_FALSE(thread->Suspended());
    ASSERT_TRUE(pumpMainLoopUntil([&] { return !thread->Parked(); }));

    TMyTimer* u = counting(100, "u");
    u->SetEnabled(true);
    t->SetEnabled(false);
    EXPECT_FALSE(thread->Suspended());  // one is still enabled
    FreeObject(u);
    disown(u);
    EXPECT_TRUE(thread->Suspended());
    ASSERT_TRUE(pumpMainLoopUntil([&] { return thread->Parked(); }));
}

TEST_F(MyTimerTest, ScheduleIsDueAtTheFirstReadingThatCallsAHandler) {
    // The worker sleeps until the schedule is due; a reading one tick too late would make
    // a timer miss its turn, one too early would only cost a wake-up. Each case checks the
    // reading just before (no call) and the reading itself (the call).
    struct Case {
        const char* name;
        std::int32_t firstDelay;
        bool count;
    };
    const Case cases[] = {
        {"OnTimer", 0, false},
        {"OnTimerCount", 0, true},
        {"OnTimer after a first delay", 500, false},
        {"OnTimerCount after a first delay", 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyTimer* t = make(100);
        int called = 0;
        if (c.count)
            t->OnTimerCount = [&](TMyTimer*, std::int32_t n) { called += n; };
        else
            t->OnTimer = [&](TMyTimer*) { ++called; };
        t->SetFirstDelay(c.firstDelay);
        t->SetEnabled(true);
        for (int call = 1; call <= 2; ++call) {
            const std::int64_t due = MainTimer().NextDue();
            ASSERT_GT(due, clock.Counter());
            clock.Set(due - 1);
            tick();
            EXPECT_EQ(called, call - 1) << "call " << call;
            clock.Set(due);
            tick();
            EXPECT_EQ(called, call) << "call " << call;
        }
        t->SetEnabled(false);
        EXPECT_EQ(MainTimer().NextDue(), TTimerThread::kNever);
    }
}

TEST_F(MyTimerTest, ScheduleSkipsATimerWhoseHandlerWaitsAndOneWithoutHandler) {
    TMyTimer* waiting = make(100);
    TMyTimer* other = counting(300, "other");
    TMyTimer* bare = make(50);  // no handler: looked at once an interval, not at every tick
    std::int64_t dueInside = 0;
    waiting->OnTimer = [&](TMyTimer*) { dueInside = MainTimer().NextDue(); };
    const std::int64_t start = clock.Counter();
    waiting->SetEnabled(true);
    other->SetEnabled(true);
    bare->SetEnabled(true);
    const std::int64_t ms = TimerFrequency() / 1000;
    EXPECT_EQ(MainTimer().NextDue(), start + 50 * ms + 1);
    clock.Set(start + 120 * ms);
    tick();
    // Inside its handler the waiting timer is passed over; the bare one looks again after
    // its next interval.
    EXPECT_EQ(dueInside, start + 150 * ms + 1);
    EXPECT_EQ(MainTimer().NextDue(), start + 150 * ms + 1);
    bare->SetEnabled(false);
    EXPECT_EQ(MainTimer().NextDue(), start + 200 * ms + 1);  // the waiting timer's next turn
}

TEST_F(MyTimerTest, TimerThreadSleepsUntilTheEarliestTimerIsDue) {
    // With any timer enabled the worker used to post a tick every 3 ms, some 330 wake-ups
    // of the main thread a second for a program that only keeps a slow keep-alive.
    ResetMainTimer();
    TTimerThread* thread = MainTimer().Thread();
    ASSERT_NE(thread, nullptr);
    TMyTimer* slow = counting(60000, "slow");
    slow->SetEnabled(true);
    ASSERT_TRUE(pumpMainLoopUntil([&] { return thread->PlannedWake() == MainTimer().NextDue(); }));
    const std::int64_t slowDue = thread->PlannedWake();
    EXPECT_GT(slowDue, platform::SystemClock().Counter() + std::int64_t(59) * 1000000000);

    TMyTimer* fast = counting(20, "fast");
    fast->SetEnabled(true);  // the worker wakes at once to plan for it
    ASSERT_TRUE(pumpMainLoopUntil([&] { return calls("fast") >= 3; }));
    EXPECT_LT(thread->PlannedWake(), slowDue);
    fast->SetEnabled(false);
    ASSERT_TRUE(pumpMainLoopUntil([&] { return thread->PlannedWake() == slowDue; }));
    EXPECT_EQ(calls("slow"), 0);
}

TEST_F(MyTimerTest, RealTimerThreadDrivesATimerOnTheMainLoop) {
    ResetMainTimer();
    TMyTimer* t = make(5);
    std::thread::id ranOn;
    int fired = 0;
    t->OnTimer = [&](TMyTimer*) {
        ranOn = std::this_thread::get_id();
        ++fired;
    };
    t->SetEnabled(true);
    ASSERT_TRUE(pumpMainLoopUntil([&] { return fired >= 2; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace

}  // namespace my_timer_test
