// Expansion through InflateBuffer against zlib's bare one-shot uncompress of the same
// stream: the wrapper should cost next to nothing (target: within 1.1x).
#include "core/MyMem.h"
#include "core/MyZip.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

// One test stream: the expanded bytes, and the same bytes deflated, which both runners expand into
// a buffer of exactly plain.size().
struct Sample {
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> packed;
};

// Picture-like data: runs of repeated pixels with some noise, packed at level 9 as the packs are.
Sample makeSample(std::size_t size) {
    Sample s;
    s.plain.resize(size);
    // Seeding with the size makes each size yield the same bytes on every run, so results stay
    // comparable between runs.
    std::mt19937 rng(static_cast<std::uint32_t>(size));
    std::uint8_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // On average one byte in 16 starts a new value, so runs average about 16 equal bytes.
        if (rng() % 16 == 0) value = static_cast<std::uint8_t>(rng());
        s.plain[i] = value;
    }
    TMymem m;
    const int n = DeflateToMem(s.plain.data(), static_cast<std::int32_t>(size), m, 9);
    // A failed deflate aborts, because timing an empty or partial stream would mean nothing.
    if (n <= 0) std::abort();
    s.packed.assign(m.GetMemory(), m.GetMemory() + n);
    return s;
}

// Each size is built and deflated once, on its first request, and later requests reuse it, so
// sample setup stays out of every timed loop.
const Sample& sampleOf(std::size_t size) {
    static std::vector<std::pair<std::size_t, Sample>> cache;
    for (const auto& [n, s] : cache)
        if (n == size) return s;
    cache.emplace_back(size, makeSample(size));
    return cache.back().second;
}

void runInflateBuffer(const Sample& s, std::vector<std::uint8_t>& out) {
    const int rc = InflateBuffer(s.packed.data(), static_cast<std::int32_t>(s.packed.size()), out.data(),
                                 static_cast<std::int32_t>(out.size()));
    // The whole stream must end inside the buffer; any other result aborts instead of timing a
    // failure.
    if (rc != kZipStreamEnd) std::abort();
}

void runUncompress(const Sample& s, std::vector<std::uint8_t>& out) {
    // On entry n is the output capacity; uncompress replaces it with the length it wrote.
    uLongf n = out.size();
    if (uncompress(out.data(), &n, s.packed.data(), static_cast<uLong>(s.packed.size())) != Z_OK) std::abort();
}

void setBytes(benchmark::State& state, std::size_t size) {
    // The byte count is iterations times plain size, so throughput counts expanded bytes, not
    // packed bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_InflateBuffer(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const Sample& s = sampleOf(size);
    std::vector<std::uint8_t> out(size);
    for (auto _ : state) {
        runInflateBuffer(s, out);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, size);
}

void BM_ZlibUncompress(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const Sample& s = sampleOf(size);
    std::vector<std::uint8_t> out(size);
    for (auto _ : state) {
        runUncompress(s, out);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, size);
}

// Both in one loop, interleaved so that clock and cache drift hit them alike; the counter
// "ratio" is InflateBuffer's time over uncompress's.
void BM_InflateBufferOverUncompress(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto size = static_cast<std::size_t>(state.range(0));
    const Sample& s = sampleOf(size);
    std::vector<std::uint8_t> out(size);
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        runInflateBuffer(s, out);
        const auto t1 = Clock::now();
        runUncompress(s, out);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
        benchmark::DoNotOptimize(out.data());
    }
    // ratio > 1 means InflateBuffer was slower; if no time was measured for uncompress the counter
    // is 0 rather than a division by zero.
    state.counters["ratio"] = bare.count() > 0 ? static_cast<double>(ours.count()) / bare.count() : 0.0;
    // Each iteration expands the stream twice, so twice the bytes are counted.
    setBytes(state, 2 * size);
}

}  // namespace

// Each benchmark runs at every size listed here, and the 30001-byte case is not a power of two.
#define TAV_ZIP_SIZES Arg(1 << 10)->Arg(30001)->Arg(256 << 10)->Arg(4 << 20)
BENCHMARK(BM_InflateBuffer)->TAV_ZIP_SIZES;
BENCHMARK(BM_ZlibUncompress)->TAV_ZIP_SIZES;
BENCHMARK(BM_InflateBufferOverUncompress)->TAV_ZIP_SIZES;

BENCHMARK_MAIN();
