// The automatic player's choice for one roll of a Yatzy turn (target, holds and, when it
// writes, the final row) beside the plain scoring of every row for the same dice: the
// choice scores each row once and then walks its rule lists, so it should stay within a
// small multiple of the plain scoring (the counter "ratio").
#include "games/dice/YatzyModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace YatzyModel;

struct Position {
    TSheet sheet;
    TDiceValues dice{};
    std::int32_t rolls = 1;
};

// Sheets from every stage of a game (played by the automatic player itself) with fresh
// rolls, so the rule lists are walked as far as real turns walk them.
const std::vector<Position>& Positions() {
    static const std::vector<Position> positions = [] {
        std::vector<Position> out;
        TGameRandom random(20240601);
        for (int game = 0; game < 16; ++game) {
            TSheet sheet;
            TDiceValues dice{};
            while (!sheet.Full()) {
                Position p;
                p.sheet = sheet;
                for (auto& d : p.dice) d = random.Face();
                p.rolls = 1 + static_cast<std::int32_t>(random.Below(3));
                out.push_back(p);
                (void)PlayAutomaticTurn(sheet, dice, random);
            }
        }
        return out;
    }();
    return positions;
}

std::int32_t Choose(const Position& p) {
    const TAutoMove move = AutoMove(p.sheet, p.dice, p.rolls);
    return move.Row + (move.Hold[0] ? 1 : 0);
}

std::int32_t ScorePlain(const Position& p) { return ScoreAll(p.dice)[YatzyRow]; }

void BM_AutoMove(benchmark::State& state) {
    const auto& positions = Positions();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Choose(positions[i]));
        if (++i == positions.size()) i = 0;
    }
}

void BM_ScoreAllRows(benchmark::State& state) {
    const auto& positions = Positions();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScorePlain(positions[i]));
        if (++i == positions.size()) i = 0;
    }
}

// Both over the same positions in one loop, so clock and cache drift hit them alike; "ratio"
// is the choice's time over the plain scoring's.
void BM_AutoMoveOverScoreAllRows(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto& positions = Positions();
    Clock::duration choice{}, plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const Position& p : positions) benchmark::DoNotOptimize(Choose(p));
        const auto t1 = Clock::now();
        for (const Position& p : positions) benchmark::DoNotOptimize(ScorePlain(p));
        const auto t2 = Clock::now();
        choice += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["ratio"] = plain.count() > 0 ? static_cast<double>(choice.count()) / plain.count() : 0.0;
}

// A whole automatic turn (up to three rolls, holds and the score) for scale.
void BM_AutomaticTurn(benchmark::State& state) {
    const auto& positions = Positions();
    TGameRandom random(1);
    std::size_t i = 0;
    for (auto _ : state) {
        TSheet sheet = positions[i].sheet;
        TDiceValues dice{};
        benchmark::DoNotOptimize(PlayAutomaticTurn(sheet, dice, random).Row);
        if (++i == positions.size()) i = 0;
    }
}

}  // namespace

BENCHMARK(BM_AutoMove);
BENCHMARK(BM_ScoreAllRows);
BENCHMARK(BM_AutoMoveOverScoreAllRows);
BENCHMARK(BM_AutomaticTurn);

BENCHMARK_MAIN();
