// Working out which dice each checker may use after a roll or a move: every legal play is
// walked, so a double with the checkers spread over many open points is the costly case
// (about fifteen sources at each of four steps). ComputeMoves runs after every drop, so it
// has to stay well below a frame.
#include "games/board/GammonModel.h"

#include <benchmark/benchmark.h>

namespace {

using namespace GammonModel;

TBoardModel Start(std::int32_t d1, std::int32_t d2) {
    TBoardModel b;
    b.SetDice(d1, d2);
    return b;
}

// White's fifteen checkers one to a point on 1..15, black all borne off: nothing blocks.
TBoardModel Spread(std::int32_t d) {
    TBoardModel b;
    b.Clear();
    for (std::int32_t i = 0; i < kCheckers; ++i) (void)b.Place(true, i, 1 + i);
    b.SetDice(d, d);
    return b;
}

void BM_ComputeMovesStartSixFive(benchmark::State& state) {
    TBoardModel b = Start(6, 5);
    for (auto _ : state) {
        b.ComputeMoves();
        benchmark::DoNotOptimize(b.Checkers[0].Can1);
    }
}

void BM_ComputeMovesStartDouble(benchmark::State& state) {
    TBoardModel b = Start(3, 3);
    for (auto _ : state) {
        b.ComputeMoves();
        benchmark::DoNotOptimize(b.Checkers[0].Can1);
    }
}

void BM_ComputeMovesSpreadOneOne(benchmark::State& state) {
    TBoardModel b = Spread(1);
    for (auto _ : state) {
        b.ComputeMoves();
        benchmark::DoNotOptimize(b.Checkers[0].Can1);
    }
}

void BM_LegalPlaysSpreadOneOne(benchmark::State& state) {
    const TBoardModel b = Spread(1);
    for (auto _ : state) benchmark::DoNotOptimize(b.LegalPlays(true).size());
}

}  // namespace

BENCHMARK(BM_ComputeMovesStartSixFive);
BENCHMARK(BM_ComputeMovesStartDouble);
BENCHMARK(BM_ComputeMovesSpreadOneOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegalPlaysSpreadOneOne)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
