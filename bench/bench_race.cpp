// Loading a race track, as a race starts: the demo track Harbour of Data7.pac read by the race
// engine (the track file, its meshes, the ground's octree, its pictures and road map), beside
// only reading the pack entries that load takes, unpacked into memory. Aim: the load at most
// 10x the reading, so a race starts quickly.
#include "bench/RatioTable.h"
#include "core/MyMem.h"
#include "core/MyObject.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/racing/UnitEngine.h"
#include "gfx/MyGfx.h"
#include "lobby/BaseGame.h"
#include "platform/Clock.h"
#include "platform/GlView.h"
#include "platform/HeadlessWindowBackend.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TBenchGame final : public TBaseGame {
public:
    explicit TBenchGame(const TGameParams& params) : TBaseGame(params) {}
    void BuildGameScreen() override {}
    void HandleNetMessage(std::string&) override {}

protected:
    ~TBenchGame() override = default;
};

struct Setup {
    Setup() {
        ResetMainTimer({&clock, false});
        InitGraphics(windows);
        SetExeFolder(TAV_DATA_DIR "/");
        TGameParams params;
        params.GameNumber = 7;
        params.Players = 1;
        params.PlayerNo = 1;
        params.Seed = 1;
        params.Matchlength = 1;
        game = new TBenchGame(params);
        area = new TMygfxControl(game->Screen);
        area->SetParent(game->Screen);
        area->SetSize(640, 480);
        engine = std::make_unique<TEngine>(*area, false, *game);
        engine->HighDetail = engine->AnimatedObjects = true;
        engine->InitScene(platform::MakeNeverDrawingGlView);
    }
    ~Setup() {
        engine.reset();
        FreeObject(area);
        FreeObject(game);
        DoneGraphics();
    }

    platform::VirtualClock clock;
    platform::HeadlessWindowSystem windows;
    TBenchGame* game = nullptr;
    TMygfxControl* area = nullptr;
    std::unique_ptr<TEngine> engine;
};

Setup& Bench() {
    static Setup setup;
    return setup;
}

// The entries a load of Harbour reads.
const std::vector<std::string>& Entries() {
    static const std::vector<std::string> entries = {
        "7_Harbour.trk",       "7_HarbourGround.3ds", "7_HarbourGround.r32", "7_HarbourMap.r32", "7_HarbourTree.r32",
        "7_Tree.3ds",          "7_Flag.3ds",          "7_Flag0.3DS",         "7_Flag1.3DS",      "7_Flag2.3DS",
        "7_Flag3.3DS",         "7_FlagCloth.r32",     "7_nitro.3ds",         "7_nitro1.r32",     "7_nitro2.r32",
        "7_nitro3.r32",        "7_nitro4.r32",        "7_nitro5.r32",        "7_0.r32",          "7_1.r32",
        "7_2.r32",             "7_3.r32",             "7_HUDhud.r32",        "7_Arrow.r32",      "7_Nitro.r32"};
    return entries;
}

void BM_LoadHarbour(benchmark::State& state) {
    Setup& s = Bench();
    for (auto _ : state) {
        s.engine->LoadTrack("Harbour.trk");
        benchmark::DoNotOptimize(s.engine->Track->RoadMap.data());
    }
    state.counters["loads"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadHarbourEntries(benchmark::State& state) {
    (void)Bench();
    for (auto _ : state) {
        for (const std::string& name : Entries()) {
            TMymem stream;
            if (!Mypacks().AppendToStream(name, stream)) state.SkipWithError(("no " + name).c_str());
            benchmark::DoNotOptimize(stream.GetMemory());
        }
    }
    state.counters["loads"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LoadHarbour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHarbourEntries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("loads");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("BM_ReadHarbourEntries", "BM_LoadHarbour");
    std::printf("(reads of the entries per load: the load takes that many times the reading)\n");
    benchmark::Shutdown();
    return 0;
}
