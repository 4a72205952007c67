// The painter's repaint of a 1024x768 window with a few dozen elements of every drawing
// mode, whole and in a small dirty area, beside a plain memcpy of the back buffer.
#include "bench/RatioTable.h"
#include "core/MyTimer.h"
#include "gfx/MyGfx.h"
#include "platform/Clock.h"
#include "platform/HeadlessWindowBackend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;

// One painter window on headless windows: a full-size backdrop and 40 sprites of 64x64
// in turn copied, colour-keyed, blended at level 20 and drawn through an alpha plane.
struct Scene {
    Scene() {
        ResetMainTimer({&clock, false});
        InitGraphics(windows);
        form = new TForm();
        form->SetBounds(0, 0, kW, kH);
        painter = new TPaint(form, "");
        BitmapRef back = TMybitmap::Create(kW, kH);
        for (int i = 0; i < kW * kH; ++i) back->Pixels()[i] = 0x00204060u + static_cast<std::uint32_t>(i % 97);
        elements.push_back(TMyImage::CreateFromBitmap(painter, back.get(), false));
        BitmapRef sprite = TMybitmap::Create(64, 64);
        sprite->AddEmptyMask();
        for (int i = 0; i < 64 * 64; ++i) {
            sprite->Pixels()[i] = (i % 7) ? 0x00C08040u + static_cast<std::uint32_t>(i) : 0;
            sprite->Mask()->PlaneData()[i] = static_cast<std::uint8_t>(i % 33);
        }
        for (int n = 0; n < 40; ++n) {
            TMyImage* e = TMyImage::CreateFromBitmap(painter, sprite.get(), false);
            e->SetMasked(n % 4 == 3);
            e->Transparent = n % 4 == 1;
            if (n % 4 == 2) e->SetAlphaLevel(20);
            e->SetPosition((n * 97) % (kW - 64), (n * 53) % (kH - 64));
            elements.push_back(e);
        }
        for (TMyImage* e : elements) e->Show();
        form->Show();
        windows.paintAll();
    }
    ~Scene() {
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) (*it)->Release();
        painter->Release();
        form->Release();
        DoneGraphics();
    }
    void Repaint(int l, int t, int r, int b) {
        painter->InvalidateArea(l, t, r, b);
        windows.paintAll();
    }

    platform::VirtualClock clock;
    platform::HeadlessWindowSystem windows;
    TForm* form = nullptr;
    TPaint* painter = nullptr;
    std::vector<TMyImage*> elements;
};

Scene& scene() {
    static Scene* s = new Scene();  // lives to the end: the benchmarks share it
    return *s;
}

void setRate(benchmark::State& state, double pixels) {
    state.counters["Mpixel/s"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_FullRepaint(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.Repaint(0, 0, kW, kH);
    setRate(state, double(kW) * kH);
}

void BM_SmallRepaint(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.Repaint(100, 100, 164, 164);  // over one sprite and the backdrop
    setRate(state, 64.0 * 64);
}

void BM_MemcpyBackBuffer(benchmark::State& state) {
    std::vector<std::uint32_t> from(std::size_t(kW) * kH, 0x00112233), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    setRate(state, double(kW) * kH);
}

BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyBackBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatioTable(argc, argv, "Mpixel/s", [](const RatioReporter& reporter) {
        std::printf("\n");
        reporter.PrintRatio("BM_FullRepaint", "BM_MemcpyBackBuffer", 3);
        reporter.PrintRatio("BM_SmallRepaint", "BM_MemcpyBackBuffer", 3);
    });
}
