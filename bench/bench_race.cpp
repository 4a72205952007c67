// Loading a race track, as a race starts: the demo track Harbour of Data7.pac read by the race
// engine (the track file, its meshes, the ground's octree, its pictures and road map), beside
// only reading the pack entries that load takes, unpacked into memory. Aim: the load at most
// 10x the reading, so a race starts quickly.
// The race itself: one simulation step of six computer cars on Harbour (the track's step with
// its collisions, then the six car steps) beside the 18 bare ground casts those steps make, aim
// at most 4x; and a whole race of 120 s at 60 frames a second through the cadencer, aim at
// least 100x faster than real time.
#include "bench/RatioTable.h"
#include "core/MyMem.h"
#include "core/MyObject.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/racing/UnitEngine.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/BaseGame.h"
#include "platform/Clock.h"
#include "platform/GlView.h"
#include "platform/HeadlessWindowBackend.h"
#include "scene/Cadencer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <memory>
#include <string>
#include <vector>

namespace {

// A bare racing game of Players seats, the user in seat 1, and a game area of W x H on its
// screen.
void OpenBareRace(std::int32_t players, std::int32_t matchlength, int w, int h, TBareGame*& game, TMygfxControl*& area) {
    TGameParams params;
    params.GameNumber = 7;
    params.Players = players;
    params.PlayerNo = 1;
    params.Seed = 1;
    params.Matchlength = matchlength;
    game = new TBareGame(params);
    area = new TMygfxControl(game->Screen);
    area->SetParent(game->Screen);
    area->SetSize(w, h);
}

struct Setup {
    Setup() {
        ResetMainTimer({&clock, false});
        InitGraphics(windows);
        SetExeFolder(TAV_DATA_DIR "/");
        OpenBareRace(1, 1, 640, 480, game, area);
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
    TBareGame* game = nullptr;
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

// ---- The race ----

// The best rate each race benchmark reached, per second of real time.
double gStepRate = 0, gCastRate = 0, gRaceSpeed = 0;

// Harbour with six computer cars, the race started and a second driven, so the cars are
// spread over the start and moving.
void SixCars(Setup& s) {
    s.engine->LoadTrack("Harbour.trk");
    s.engine->Random.Seed(5);
    for (std::int32_t i = 0; i < 6; ++i) {
        TCarSetup car;
        car.PlayerName = "Bot" + std::to_string(i + 1);
        car.CarName = "RovantCar";
        car.DriverName = "Rovant";
        car.Kind = TCarKind::Computer;
        car.NitroCount = 2;
        car.NitroMax = 5;
        car.NitroBoost = 1.5f;
        (void)s.engine->AddCar(car, i);
    }
    (void)s.engine->StartRace(1);
}

void StepRace(Setup& s, float dt) {
    s.engine->Track->Step(dt);
    for (std::int32_t i = 0; i < s.engine->RacerCount(); ++i) s.engine->Racer(i)->Step(dt);
}

template <typename Body>
double TimedRate(benchmark::State& state, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
}

void BM_RaceStepSixCars(benchmark::State& state) {
    Setup& s = Bench();
    SixCars(s);
    for (int i = 0; i < 60; ++i) StepRace(s, 1 / 60.0f);
    gStepRate = std::max(gStepRate, TimedRate(state, [&] { StepRace(s, 1 / 60.0f); }));
}

void BM_GroundCasts18(benchmark::State& state) {
    Setup& s = Bench();
    SixCars(s);
    for (int i = 0; i < 60; ++i) StepRace(s, 1 / 60.0f);
    // Where the cars' wheel probes stand now: front left, rear left, rear right.
    std::vector<TVector> probes;
    for (std::int32_t i = 0; i < s.engine->RacerCount(); ++i) {
        const TRacer& car = *s.engine->Racer(i);
        for (const TSceneNode* p : {car.SteerFL, static_cast<TSceneNode*>(car.WheelRL), static_cast<TSceneNode*>(car.WheelRR)})
            probes.push_back(p->AbsolutePosition());
    }
    const TLevel& track = *s.engine->Track;
    gCastRate = std::max(gCastRate, TimedRate(state, [&] {
        for (const TVector& p : probes) {
            TVector hit, normal;
            benchmark::DoNotOptimize(track.GroundAt(p, 5, hit, normal));
            benchmark::DoNotOptimize(hit);
        }
    }));
}

void BM_HeadlessRace120s(benchmark::State& state) {
    Setup& s = Bench();
    constexpr std::int64_t frames = 120 * 60;
    double best = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SixCars(s);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::int64_t given = 0;
        for (std::int64_t f = 1; f <= frames; ++f) {
            const std::int64_t now = f * s.clock.Frequency() / 60;
            s.clock.Advance(now - given);
            given = now;
            (void)s.engine->Cadencer->Progress();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > 0) best = std::max(best, 120 / seconds);
        std::int32_t finished = 0;
        for (std::int32_t i = 0; i < s.engine->RacerCount(); ++i) finished += s.engine->Racer(i)->FinishTime > 0;
        state.counters["finished"] = finished;
    }
    gRaceSpeed = std::max(gRaceSpeed, best);
    state.counters["x_real_time"] = best;
}

BENCHMARK(BM_RaceStepSixCars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundCasts18)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessRace120s)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("loads");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("BM_ReadHarbourEntries", "BM_LoadHarbour");
    std::printf("(reads of the entries per load: the load takes that many times the reading)\n");
    if (gStepRate > 0 && gCastRate > 0)
        std::printf("race step of six cars %.0f/s, 18 ground casts %.0f/s: the step takes %.2fx the casts (aim <= 4)\n",
                    gStepRate, gCastRate, gCastRate / gStepRate);
    if (gRaceSpeed > 0) std::printf("the 120 s race of six cars runs %.0fx faster than real time (aim >= 100)\n", gRaceSpeed);
    benchmark::Shutdown();
    return 0;
}

// ---- One frame of the race as the racing game draws it ----------------------------------------
// The race of six computer cars on Harbour at 800 x 600 offscreen: a cadencer step of 16 ms, the
// frame drawn and read back; beside a frame of the same size that only clears and draws one flat
// triangle, in the same run. Aim: the race's frame at most 5x the plain one (llvmpipe, Release).
#include "bench/OneTriangle.h"
#include "platform/GlViewOffscreen.h"
#include "scene/gl/SceneViewer.h"

namespace {

constexpr int kFrameW = 800, kFrameH = 600;
double gPlainFrameMs = 0;

struct FrameView {
    explicit FrameView(bool race) {
        Setup& s = Bench();
        (void)s;
        OpenBareRace(6, 3, kFrameW, kFrameH, game, area);
        area->Show();
        game->Form->SetBounds(0, 0, kFrameW, kFrameH);
        game->Form->Show();
        if (!race) {
            viewer = std::make_unique<TSceneViewer>(game->Form->Window(), MainTimer().Clock(), platform::GlViewOptions{},
                                                    maker.Maker());
            auto& camera = AddOneTriangle(root);
            viewer->Root = &root;
            viewer->Camera = &camera;
            viewer->View().view().setBounds({0, 0, kFrameW, kFrameH});
            viewer->View().view().setVisible(true);
            return;
        }
        engine = std::make_unique<TEngine>(*area, false, *game);
        engine->SetQuality(false);
        engine->InitScene(maker.Maker());
        engine->SetViewSize(kFrameW, kFrameH);
        engine->LoadTrack("Harbour.trk");
        for (std::int32_t seat = 0; seat < 6; ++seat) {
            TCarSetup setup;
            setup.PlayerName = "Car " + std::to_string(seat + 1);
            setup.CarName = "RovantCar";
            setup.DriverName = "Rovant";
            setup.Kind = TCarKind::Computer;
            setup.NitroBoost = 2;
            setup.NitroCount = 1;
            setup.NitroMax = 5;
            (void)engine->AddCar(setup, seat);
        }
        (void)engine->StartRace(3);
    }
    ~FrameView() {
        engine.reset();
        viewer.reset();
        FreeObject(area);
        FreeObject(game);
    }
    bool Frame() {
        Bench().clock.AdvanceMilliseconds(16);
        if (engine) (void)engine->Cadencer->Progress();
        if (!maker.last || !maker.last->drawFrame()) return false;
        return maker.last->readPixels(pixels);
    }

    TBareGame* game = nullptr;
    TMygfxControl* area = nullptr;
    std::unique_ptr<TEngine> engine;
    std::unique_ptr<TSceneViewer> viewer;
    TSceneNode root;
    platform::OffscreenGlViewMaker maker;
    platform::PixelImage pixels;
};

void RunFrames(benchmark::State& state, bool race) {
    if (!platform::OffscreenGlAvailable()) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    FrameView v(race);
    if (!v.Frame()) {
        state.SkipWithError("the view drew nothing");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (race && v.engine) v.engine->Viewer->Invalidate();
        benchmark::DoNotOptimize(v.Frame());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (!race) gPlainFrameMs = ms;
    if (race && gPlainFrameMs > 0) state.counters["x_plain_frame"] = ms / gPlainFrameMs;
}

void BM_PlainFrame800x600(benchmark::State& state) { RunFrames(state, false); }
void BM_RaceFrameSixCars800x600(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_PlainFrame800x600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RaceFrameSixCars800x600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
