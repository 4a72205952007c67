#pragma once
#include <array>
#include <cstdint>

// The random generator both clients of a falling-blocks table draw from: the lagged
// subtract-with-borrow generator of Marsaglia and Zaman over 97 fractions of 24 bits,
// combined with an arithmetic sequence. Everything is done in doubles whose values are
// exact multiples of 2^-24, so every client gets the same numbers from the same seeds and
// the same count of calls, whatever its platform's own random source.
class TRandom {
public:
    static constexpr std::int32_t Seed1Range = 31328;
    static constexpr std::int32_t Seed2Range = 30081;

    // Seeded with (1, 1).
    TRandom();

    // Restarts the sequence. Seeds beyond their range fold into it: the first into
    // 0..31328, the second into 0..30081, as many whole ranges added or taken away as it
    // needs.
    void Init(std::int32_t seed1, std::int32_t seed2);
    // The next value in [0, 1).
    double Uniform();
    // trunc(Uniform * N): 0 .. N-1 for N >= 1.
    std::int32_t RandomInt(std::int32_t n);

    // The folding Init applies.
    static std::int32_t FoldSeed1(std::int32_t seed);
    static std::int32_t FoldSeed2(std::int32_t seed);

private:
    // u_[1..97]; u_[0] is not used, so the lags read as the published algorithm writes them.
    std::array<double, 98> u_{};
    double c_ = 0, cd_ = 0, cm_ = 0;
    std::int32_t i97_ = 97, j97_ = 33;
};
