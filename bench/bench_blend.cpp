// The blend and mask kernels on a 1024x768 back buffer beside pixman's OVER of the same
// size, in one run; the closing table gives each kernel's speed relative to pixman.
#include "bench/RatioTable.h"
#include "gfx/kernels/BlendKernels.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

struct Buffers {
    std::vector<std::uint32_t> src, dst, start;
    std::vector<std::uint8_t> levels, alpha8;
    Buffers() : src(kW * kH), dst(kW * kH), start(kW * kH), levels(kW * kH), alpha8(kW * kH) {
        std::mt19937 rng(7);
        for (int i = 0; i < kW * kH; ++i) {
            // Mostly opaque pictures with some transparent pixels, as the program's are.
            src[i] = rng() % 8 == 0 ? 0u : static_cast<std::uint32_t>(rng()) | 0xFF000000u;
            start[i] = static_cast<std::uint32_t>(rng()) | 0xFF000000u;
            levels[i] = static_cast<std::uint8_t>(1 + rng() % 31);
            alpha8[i] = static_cast<std::uint8_t>(levels[i] * 255 / 32);
        }
        dst = start;
    }
};

Buffers& buffers() {
    static Buffers b;
    return b;
}

void setRate(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

KernelSet kernelsNamed(const std::string& name) {
    return name == "avx2" ? avx2Kernels() : name == "sse2" ? sse2Kernels() : scalarKernels();
}

// The kernels of Set, the destination back at its start; false (the run skipped) where the
// CPU lacks them.
bool readyKernels(benchmark::State& state, const std::string& set, KernelSet& k) {
    if (set == "avx2" && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("CPU lacks AVX2");
        return false;
    }
    k = kernelsNamed(set);
    buffers().dst = buffers().start;
    return true;
}

void BM_Blend(benchmark::State& state, const std::string& set) {
    KernelSet k{};
    if (!readyKernels(state, set, k)) return;
    Buffers& b = buffers();
    for (auto _ : state) {
        k.blend({b.dst.data(), kW}, {b.src.data(), kW}, kW, kH, 18);
        benchmark::DoNotOptimize(b.dst.data());
    }
    setRate(state);
}

void BM_Mask(benchmark::State& state, const std::string& set) {
    KernelSet k{};
    if (!readyKernels(state, set, k)) return;
    Buffers& b = buffers();
    for (auto _ : state) {
        k.maskBlend({b.dst.data(), kW}, {b.src.data(), kW}, {b.levels.data(), kW}, kW, kH);
        benchmark::DoNotOptimize(b.dst.data());
    }
    setRate(state);
}

// pixman's OVER: a translucent source image, and an opaque source through an a8 mask,
// each onto an x8r8g8b8 buffer of the same size.
void BM_PixmanOver(benchmark::State& state, bool withMask) {
    Buffers& b = buffers();
    std::vector<std::uint32_t> src(b.src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        // Premultiplied at a constant alpha of 18/32, the same weight as BM_Blend.
        const std::uint32_t p = b.src[i];
        const std::uint32_t a = withMask ? 255 : 143;
        auto ch = [&](int shift) { return (((p >> shift) & 0xFF) * a / 255) << shift; };
        src[i] = p == 0 ? 0 : (a << 24 | ch(16) | ch(8) | ch(0));
    }
    b.dst = b.start;
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, b.dst.data(), kW * 4);
    pixman_image_t* m =
        withMask ? pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<std::uint32_t*>(b.alpha8.data()), kW)
                 : nullptr;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(b.dst.data());
    }
    if (m) pixman_image_unref(m);
    pixman_image_unref(d);
    pixman_image_unref(s);
    setRate(state);
}

BENCHMARK_CAPTURE(BM_Blend, scalar, std::string("scalar"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Blend, sse2, std::string("sse2"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Blend, avx2, std::string("avx2"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixmanOver, image, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Mask, scalar, std::string("scalar"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Mask, sse2, std::string("sse2"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Mask, avx2, std::string("avx2"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PixmanOver, a8_mask, true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatioTable(argc, argv, "Mpixel/s", [](const RatioReporter& reporter) {
        std::printf("\n");
        reporter.PrintRatio("BM_Blend/scalar", "BM_PixmanOver/image");
        reporter.PrintRatio("BM_Blend/sse2", "BM_PixmanOver/image");
        reporter.PrintRatio("BM_Blend/avx2", "BM_PixmanOver/image");
        reporter.PrintRatio("BM_Mask/scalar", "BM_PixmanOver/a8_mask");
        reporter.PrintRatio("BM_Mask/sse2", "BM_PixmanOver/a8_mask");
        reporter.PrintRatio("BM_Mask/avx2", "BM_PixmanOver/a8_mask");
    });
}
