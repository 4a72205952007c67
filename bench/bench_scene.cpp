// Downward ray casts, as the cars ask for the ground under their wheels: 10,000 casts on a hilly
// ground of 8,192 triangles (a 64 x 64 grid over 512 x 512 units) through the mesh's octree of
// depth 3, beside the same casts testing every triangle. Target: the octree at least 10x faster.
#include "bench/RatioTable.h"
#include "scene/MeshData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kCells = 64;
constexpr float kSize = 512;
constexpr int kCasts = 10000;

const TMeshData& Ground() {
    static const TMeshData ground = [] {
        TMeshData m;
        const float step = kSize / kCells;
        for (int j = 0; j <= kCells; ++j)
            for (int i = 0; i <= kCells; ++i) {
                const float x = static_cast<float>(i) * step, z = static_cast<float>(j) * step;
                const float y = 12 * std::sin(x * 0.021f) * std::cos(z * 0.017f) + 3 * std::sin(x * 0.13f + z * 0.09f);
                m.Positions.push_back({x, y, z, 1});
            }
        AddGridTriangles(m, kCells);
        m.Finish(3);
        return m;
    }();
    return ground;
}

struct Probe {
    float x, z;
};

// Points over the ground and a little beyond its edge, as cars near the border cast.
const std::vector<Probe>& Probes() {
    static const std::vector<Probe> probes = [] {
        std::vector<Probe> p;
        std::mt19937 rng(2024);
        std::uniform_real_distribution<float> where(-4, kSize + 4);
        for (int i = 0; i < kCasts; ++i) p.push_back({where(rng), where(rng)});
        return p;
    }();
    return probes;
}

template <class Cast>
void RunCasts(benchmark::State& state, Cast cast) {
    const TMeshData& ground = Ground();
    const auto& probes = Probes();
    for (auto _ : state) {
        float sum = 0;
        for (const Probe& p : probes)
            if (const auto hit = cast(ground, p)) sum += hit->Point.Y;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["casts/s"] = benchmark::Counter(double(kCasts) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RayCastDownOctree(benchmark::State& state) {
    RunCasts(state, [](const TMeshData& g, const Probe& p) { return g.RayCastDown(p.x, 100, p.z); });
}

void BM_RayCastDownEveryTriangle(benchmark::State& state) {
    RunCasts(state, [](const TMeshData& g, const Probe& p) { return g.RayCastDownEveryTriangle(p.x, 100, p.z); });
}

BENCHMARK(BM_RayCastDownOctree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayCastDownEveryTriangle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatioTable(argc, argv, "casts/s", [](const RatioReporter& reporter) {
        std::printf("\n");
        reporter.PrintRatio("BM_RayCastDownOctree", "BM_RayCastDownEveryTriangle", 1);
    });
}
