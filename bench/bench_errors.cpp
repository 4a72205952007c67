// What the stack capture adds to a throw: the same throw and catch, ten frames deep,
// without the watcher and with it recording every raise.
#include "core/MyError.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// Each call adds one real frame: noinline and the DoNotOptimize on below keep the compiler from
// folding the recursion, so nested(10) has eleven frames of nested on the stack when depth 0
// throws, and the unwind crosses them all.
[[gnu::noinline]] int nested(int depth) {
    if (depth == 0) throw std::runtime_error("bench");
    const int below = nested(depth - 1);
    benchmark::DoNotOptimize(below);
    return below + 1;
}

void throwAndCatch(benchmark::State& state) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(nested(10));
        } catch (const std::runtime_error& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}

void BM_ThrowWithoutCapture(benchmark::State& state) {
    // Called before timing so this case runs with the capture off, whatever an earlier case left
    // on.
    DoneExceptionCapture();
    throwAndCatch(state);
}

void BM_ThrowWithCapture(benchmark::State& state) {
    InitExceptionCapture();
    throwAndCatch(state);
    DoneExceptionCapture();
}

void BM_RecordWithStackToText(benchmark::State& state) {
    InitExceptionCapture();
    // One throw under capture before the loop; the loop itself times only building a record,
    // capturing its stack and turning it into text.
    try {
        nested(10);
    } catch (const std::exception&) {
    }
    for (auto _ : state) {
        TMyError error;
        error.Description = "bench<1>\r\n";
        error.CaptureStack();
        error.AddParameter("ComputerID", "123");
        std::string line;
        error.GetText(line);
        benchmark::DoNotOptimize(line);
    }
    DoneExceptionCapture();
}

}  // namespace

BENCHMARK(BM_ThrowWithoutCapture);
BENCHMARK(BM_ThrowWithCapture);
BENCHMARK(BM_RecordWithStackToText);

BENCHMARK_MAIN();
