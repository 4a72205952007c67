#include "core/MyTimer.h"

#include "core/MyError.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <cerrno>
#include <cstring>
#include <sys/timerfd.h>
#include <unistd.h>
#include <stdexcept>
#include <string>

namespace {

platform::Clock* gClock = nullptr;  // none: the system clock
bool gTickThread = true;
TMaintimer* gMainTimer = nullptr;  // never freed by the program, like the loop it ticks on

platform::Clock& timerClock() { return gClock ? *gClock : platform::SystemClock(); }

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

// ---- global clock ----

std::int64_t TimerFrequency() { return timerClock().Frequency(); }

std::int64_t GetMilliseconds() {
    platform::Clock& clock = timerClock();
    return platform::CounterToMilliseconds(clock.Counter(), clock.Frequency());
}

TMaintimer& MainTimer() {
    if (!gMainTimer) gMainTimer = new TMaintimer(timerClock(), gTickThread);
    return *gMainTimer;
}

TMaintimer* MainTimerIfAny() { return gMainTimer; }

void ResetMainTimer(TimerSetup setup) {
    if (gMainTimer && gMainTimer->Ticking()) throw std::logic_error("main timer reset inside a tick");
    delete gMainTimer;
    gMainTimer = nullptr;
    gClock = setup.clock;
    gTickThread = setup.tickThread;
}

// ---- TMyTimer ----

TMyTimer::TMyTimer() { (void)MainTimer(); }

TMyTimer::~TMyTimer() {
    if (TMaintimer* main = MainTimerIfAny()) main->Remove(this);
}

void TMyTimer::SetInterval(std::int64_t milliseconds) {
    const std::int64_t ticks = platform::MillisecondsToTicks(milliseconds, TimerFrequency());
    // A negative interval would make the catch-up loop run for ever; it means "off" like 0.
    interval_ = ticks > 0 ? ticks : 0;
    if (interval_ == 0) {
        SetEnabled(false);
    } else if (enabled_) {
        MainTimer().Reschedule();
    }
}

std::int64_t TMyTimer::GetInterval() const {
    return platform::RoundHalfEven(static_cast<double>(interval_) * 1000.0 / static_cast<double>(TimerFrequency()));
}

void TMyTimer::SetEnabled(bool value) {
    if (value == enabled_) return;
    if (value && interval_ != 0) {
        enabled_ = true;
        lastFire_ = MainTimer().Clock().Counter();
        startTime_ = lastFire_;
        scheduled_ = true;
        if (firstDelay_ > 0) firstFire_ = startTime_ + platform::MillisecondsToTicks(firstDelay_, TimerFrequency());
        MainTimer().Add(this);
        return;
    }
    if (TMaintimer* main = MainTimerIfAny()) main->Remove(this);
    startTime_ = 0;
    firstDelay_ = 0;
    firstFire_ = 0;
    enabled_ = false;
}

void TMyTimer::Resume() {
    if (enabled_ || interval_ == 0) return;
    if (!scheduled_) {
        SetEnabled(true);
        return;
    }
    const std::int64_t now = MainTimer().Clock().Counter();
    // The last point of the old beat that a tick now would have passed: a count takes whole
    // intervals up to now, a call waits for strictly more than one.
    const std::int64_t behind = now - lastFire_ - (OnTimerCount ? 0 : 1);
    if (behind > 0) lastFire_ += behind / interval_ * interval_;
    enabled_ = true;
    startTime_ = now;
    MainTimer().Add(this);
}

template <class Call>
bool TMyTimer::CallHandler(std::uintptr_t code, Call&& call) {
    CallGuard guard(*this);
    if (TMaintimer* main = MainTimerIfAny(); main && main->OnCall) main->OnCall(*this, code);
    try {
        call();
    } catch (...) {
        ErrorLines.push_back("Ontimer event: " + std::to_string(code));
        ErrorLines.push_back("Timer interval: " + std::to_string(GetInterval()));
        TMaintimer* main = MainTimerIfAny();
        if (main && main->OnError)
            main->OnError(this, std::current_exception());
        else  // nobody has taken the reports yet: not dropped unseen
            platform::ReportCallbackError("timer handler", std::current_exception());
    }
    return guard.unlock();
}

std::int64_t TMyTimer::NextDue(std::int64_t now) const {
    if (!enabled_ || interval_ <= 0) return TTimerThread::kNever;
    // A pending first delay moves the start of the schedule, as Tick does when it runs out.
    const std::int64_t start = firstFire_ > 0 ? firstFire_ : lastFire_;
    if (OnTimerCount) return start + interval_;  // one whole interval makes a count of 1
    const std::int64_t due = start + interval_ + 1;  // OnTimer waits for strictly more
    if (OnTimer || due > now) return due;
    // No handler: nothing moves the schedule on, so look again one interval later in case
    // one has been set meanwhile, rather than at every tick.
    return start + ((now - start) / interval_ + 1) * interval_ + 1;
}

void TMyTimer::Tick(std::int64_t now) {
    if (firstFire_ > 0) {
        if (firstFire_ >= now) return;
        lastFire_ = firstFire_;  // the schedule starts where the delay ran out
        firstFire_ = 0;
    }
    if (interval_ <= 0) return;
    if (OnTimerCount) {
        const std::int64_t elapsed = (now - lastFire_) / interval_;
        if (elapsed <= 0) return;
        const std::int32_t count =
            static_cast<std::int32_t>(std::min<std::int64_t>(elapsed, std::numeric_limits<std::int32_t>::max()));
        const std::int64_t before = lastFire_;
        const TTimerCountEvent handler = OnTimerCount;
        if (CallHandler(handler.CodeAddress(), [&] { handler(this, count); })) return;
        // A handler that restarted its timer keeps the new schedule.
        if (lastFire_ == before) lastFire_ += count * interval_;
        return;
    }
    if (!OnTimer) return;
    while (enabled_ && lastFire_ + interval_ < now) {
        const std::int64_t before = lastFire_;
        const TTimerNotifyEvent handler = OnTimer;
        if (CallHandler(handler.CodeAddress(), [&] { handler(this); })) return;
        if (lastFire_ != before || !enabled_) return;
        lastFire_ += interval_;
    }
}

// ---- TMaintimer ----

TMaintimer::TMaintimer(platform::Clock& clock, bool tickThread) : clock_(clock) {
    // The loop is made here, on the main thread, so that it belongs to the main thread. The
    // tick source follows the schedule only on the system clock, whose readings are the
    // kernel timer's.
    if (tickThread)
        thread_ = std::make_unique<TTimerThread>(*this, platform::MainLoop(), &clock_ == &platform::SystemClock());
}

TMaintimer::~TMaintimer() { thread_.reset(); }

void TMaintimer::RemoveAt(std::size_t index) {
    timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(index));
    // Every tick under way, nested ones too, goes on with the timer that followed.
    for (std::ptrdiff_t& running : running_)
        if (static_cast<std::ptrdiff_t>(index) <= running) --running;
}

void TMaintimer::Add(TMyTimer* timer) {
    const auto it = std::find(timers_.begin(), timers_.end(), timer);
    if (it != timers_.end()) RemoveAt(static_cast<std::size_t>(it - timers_.begin()));
    timers_.push_back(timer);
    if (thread_) thread_->Resume();
    Reschedule();
}

void TMaintimer::Remove(TMyTimer* timer) {
    const auto it = std::find(timers_.begin(), timers_.end(), timer);
    if (it == timers_.end()) return;
    RemoveAt(static_cast<std::size_t>(it - timers_.begin()));
    if (timers_.empty() && thread_) thread_->Suspend();
    Reschedule();
}

std::int64_t TMaintimer::NextDue() const {
    const std::int64_t now = clock_.Counter();
    std::int64_t earliest = TTimerThread::kNever;
    // A timer whose handler is running (waiting in a nested loop) is passed over by every
    // tick until it returns; the tick it returns into looks again.
    for (const TMyTimer* timer : timers_)
        if (MayRun(*timer)) earliest = std::min(earliest, timer->NextDue(now));
    return earliest;
}

void TMaintimer::Reschedule() {
    if (!thread_ || timers_.empty()) return;
    // The first tick after construction calls nothing; it is due at once.
    thread_->WakeAt(skipFirstTick_ ? clock_.Counter() : NextDue());
}

// The one place that decides what a nested tick may run. A modal wait inside a handler
// keeps the program's other timers going (animations, the connection's keep-alive), but a
// handler is never entered again while it runs: its own schedule resumes once it returns.
bool TMaintimer::MayRun(const TMyTimer& timer) const { return !timer.running_; }

void TMaintimer::Tick() {
    if (skipFirstTick_) {
        skipFirstTick_ = false;
        Reschedule();
        return;
    }
    const std::size_t frame = running_.size();
    running_.push_back(0);
    const std::int64_t now = clock_.Counter();
    while (running_[frame] >= 0 && static_cast<std::size_t>(running_[frame]) < timers_.size()) {
        TMyTimer* timer = timers_[static_cast<std::size_t>(running_[frame])];
        if (MayRun(*timer)) {
            CallGuard guard(*timer);
            timer->running_ = true;
            try {
                timer->Tick(now);
            } catch (...) {
                // Only OnError itself can get here; the tick goes on all the same.
                platform::ReportCallbackError("timer error handler", std::current_exception());
            }
            timer->running_ = false;
            (void)guard.unlock();
        }
        // Past the timer whose turn it was: a timer that left the list during its turn
        // (disabled or released) has already moved the index back onto its follower.
        ++running_[frame];
    }
    running_.pop_back();
    Reschedule();
}

// ---- TTimerThread ----

TTimerThread::TTimerThread(TMaintimer& owner, platform::EventLoop& loop, bool followSchedule)
    : owner_(owner), loop_(loop), followSchedule_(followSchedule) {
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timerFd_ < 0)
        throw std::runtime_error("The timers' kernel timer cannot be made: " + std::string(std::strerror(errno)));
    lastTick_ = monotonicNs() - kPeriod.count();
    watch_ = loop_.AddWatch(timerFd_, platform::IoReadable, [this](int, unsigned) { Expired(); });
}

TTimerThread::~TTimerThread() {
    loop_.RemoveWatch(watch_);
    ::close(timerFd_);
}

void TTimerThread::Suspend() {
    if (suspended_) return;
    suspended_ = true;
    planned_ = 0;
    const itimerspec off{};
    (void)::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &off, nullptr);
}

void TTimerThread::Resume() {
    if (!suspended_) return;
    suspended_ = false;
    Arm();
}

void TTimerThread::WakeAt(std::int64_t monotonicNs) {
    if (!followSchedule_ || due_ == monotonicNs) return;
    due_ = monotonicNs;
    if (!suspended_) Arm();
}

void TTimerThread::Arm() {
    // Never sooner than one period after the last tick: late ticks merge, and a timer that
    // is always due costs one tick a period, as it always did.
    const std::int64_t period = kPeriod.count();
    const std::int64_t target = followSchedule_ ? std::max(due_, lastTick_ + period) : lastTick_ + period;
    planned_ = target;
    itimerspec when{};  // all zero: not set, nothing ticks until a change sets it
    if (target != kNever) {
        const std::int64_t at = std::max<std::int64_t>(target, 1);
        when.it_value.tv_sec = static_cast<time_t>(at / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(at % 1000000000);
    }
    (void)::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &when, nullptr);
}

void TTimerThread::Expired() {
    std::uint64_t expirations = 0;
    // Set again since it fired, the read finds nothing: that time is gone.
    if (::read(timerFd_, &expirations, sizeof expirations) != sizeof expirations || suspended_) return;
    const std::int64_t now = monotonicNs();
    if (now < planned_) {
        Arm();
        return;
    }
    lastTick_ = now;
    // Until the tick's end tells the new schedule: one period on, as a busy loop allows.
    Arm();
    owner_.Tick();
}
