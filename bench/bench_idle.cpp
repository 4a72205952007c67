// What an idle client costs: the main loop with one enabled timer and nothing else to do,
// on the real clock and the real timer thread, for a few seconds. Counters: the process's
// wake-ups per second (context switches of all its threads), its CPU time as a share of
// one core, and how often the timer fired. A lobby left open keeps a 60-second keep-alive
// and a few slow timers enabled, so the 1000 ms case is the one a laptop lives with.

#include "core/MyTimer.h"
#include "platform/EventLoop.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace {

constexpr auto kSpan = std::chrono::seconds(4);

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

void BM_IdleLoopWithOneTimer(benchmark::State& state) {
    ResetMainTimer();
    auto* timer = new TMyTimer();
    timer->SetInterval(state.range(0));
    std::int64_t fired = 0;
    timer->OnTimer = [&fired](TMyTimer*) { ++fired; };
    timer->SetEnabled(true);
    platform::EventLoop& loop = platform::MainLoop();
    for (auto _ : state) {
        fired = 0;
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto began = std::chrono::steady_clock::now();
        // The loop blocks as the program's does; a helper ends it from outside, costing one
        // wake-up of its own.
        std::thread stopper([&loop] {
            std::this_thread::sleep_for(kSpan);
            loop.Quit();
        });
        loop.Run();
        stopper.join();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const double switches = static_cast<double>((after.ru_nvcsw - before.ru_nvcsw) + (after.ru_nivcsw - before.ru_nivcsw));
        const double cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
        state.SetIterationTime(wall);
        state.counters["wakeups_per_s"] = switches / wall;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["fired_per_s"] = static_cast<double>(fired) / wall;
    }
    timer->SetEnabled(false);
    FreeObject(timer);
    ResetMainTimer();
}

}  // namespace

BENCHMARK(BM_IdleLoopWithOneTimer)->Arg(1000)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
