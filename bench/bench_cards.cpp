// A first start's card pictures: BuildCardList on the demo Data8.pac from an empty cache,
// the cache written, beside plain copies of bitmaps of the same number and sizes as the
// frames it makes; and a later start's, with the cache in place. The ratios say how many
// times longer building takes than copying. Memory counters, in MB of heap in use over
// what was in use before: the build's peak (sampled at every frame it adds) and what it
// leaves; the copies' one set of the cards as pixels is the yardstick.
#include "bench/RatioTable.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "games/cards/CardTypes.h"
#include "gfx/MyGfx.h"
#include "platform/Clock.h"
#include "platform/HeadlessWindowBackend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Setup {
    Setup() {
        ResetMainTimer({&clock, false});
        InitGraphics(windows);
        folder = fs::temp_directory_path() / ("bench_cards." + std::to_string(::getpid()));
        fs::create_directories(folder);
        AppFolder = folder.string() + "/";
        Mypacks().Open(TAV_DATA_DIR "/Data8.pac", "8");
    }
    ~Setup() {
        FreeCardList();
        CloseCache();
        Mypacks().Close(TAV_DATA_DIR "/Data8.pac");
        DoneGraphics();
        fs::remove_all(folder);
    }
    std::string CachePath() const { return AppFolder + "Data8Card.pac"; }
    void CloseCache() {
        for (std::int32_t i = 0; i < Mypacks().PackCount(); ++i)
            if (Mypacks().PackAt(i).GetPath() == CachePath()) {
                Mypacks().Close(CachePath());
                break;
            }
    }
    // The first start again: no lists, no cache pack open, no cache file.
    void Forget() {
        FreeCardList();
        CloseCache();
        fs::remove(CachePath());
    }

    platform::VirtualClock clock;
    platform::HeadlessWindowSystem windows;
    fs::path folder;
};

Setup& setup() {
    static Setup* s = new Setup();  // shared by the benchmarks, freed at the end of main
    return *s;
}

double heapInUse() {
    const struct mallinfo2 now = mallinfo2();
    return static_cast<double>(now.uordblks + now.hblkhd);
}

constexpr double kMB = 1024.0 * 1024.0;

void setRate(benchmark::State& state) {
    state.counters["sets/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BuildCardListFromEmptyCache(benchmark::State& state) {
    Setup& s = setup();
    double peak = 0, left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Forget();
        malloc_trim(0);
        const double before = heapInUse();
        double highest = before;
        EnsureGreatBitmap().OnProgress = [&highest](TGreatBitmap*, std::int32_t) {
            highest = std::max(highest, heapInUse());
        };
        state.ResumeTiming();
        BuildCardList(8);
        state.PauseTiming();
        GreatBitmap->OnProgress = nullptr;
        peak = std::max(peak, highest - before);
        left = std::max(left, heapInUse() - before);
        state.ResumeTiming();
        // The cache is on the disk once the build has returned.
        s.CloseCache();
    }
    setRate(state);
    state.counters["heap_peak_MB"] = peak / kMB;
    state.counters["heap_left_MB"] = left / kMB;
}

// A later start: the cache is on the disk, so the lists only open its entries.
void BM_BuildCardListFromTheCache(benchmark::State& state) {
    Setup& s = setup();
    s.Forget();
    BuildCardList(8);
    s.CloseCache();
    for (auto _ : state) {
        state.PauseTiming();
        FreeCardList();
        s.CloseCache();
        state.ResumeTiming();
        BuildCardList(8);
    }
    setRate(state);
}

void BM_PlainCopiesOfTheSameFrames(benchmark::State& state) {
    Setup& s = setup();
    s.Forget();
    BuildCardList(8);
    malloc_trim(0);
    const double before = heapInUse();
    std::vector<BitmapRef> sources;
    for (TMyCardList* list : {CardPictures, CardPicturesMedium, CardPicturesSmall})
        for (std::int32_t i = 0; i < list->FrameCount(); ++i) {
            TMybitmap* frame = list->GetFrame(i);
            BitmapRef b = TMybitmap::Create(frame->Width(), frame->Height());
            if (frame->Mask()) b->AddEmptyMask();
            for (std::int32_t p = 0; p < b->Width() * b->Height(); ++p) b->Pixels()[p] = 0x00103050u + p;
            sources.push_back(std::move(b));
        }
    state.counters["heap_of_one_set_MB"] = (heapInUse() - before) / kMB;
    for (auto _ : state) {
        for (const BitmapRef& b : sources) {
            BitmapRef copy = TMybitmap::CreateCopy(*b);
            benchmark::DoNotOptimize(copy->Pixels());
        }
    }
    state.counters["copies"] = double(sources.size());
    setRate(state);
}

BENCHMARK(BM_BuildCardListFromEmptyCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCardListFromTheCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopiesOfTheSameFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatioTable(argc, argv, "sets/s", [](const RatioReporter& reporter) {
        std::printf("\nHow many times longer the build takes than the copies:\n");
        reporter.PrintRatio("BM_PlainCopiesOfTheSameFrames", "BM_BuildCardListFromEmptyCache", 1);
        reporter.PrintRatio("BM_PlainCopiesOfTheSameFrames", "BM_BuildCardListFromTheCache", 1);
        delete &setup();
    });
}
