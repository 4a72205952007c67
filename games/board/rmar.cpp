/*
 * Seeds and draws a portable random sequence. Init folds the two seeds into range, derives four
 * small counters from them and fills the lag table with 24-bit fractions. Uniform combines two
 * lagged entries with a subtracted carry sequence, and RandomInt scales the result to an integer.
 */
#include "games/board/rmar.h"

namespace {

// Repeated adding or taking away of whole ranges, done in one step: below 0 lands in
// 0 .. range-1, above range in 1 .. range, anything between stays.
std::int32_t Fold(std::int32_t seed, std::int32_t range) {
    const std::int64_t s = seed;
    // Example: with range 31328, -1 gives 31327; on the other side, 31329 gives 1 and 62656 gives
    // 31328.
    if (s < 0) return static_cast<std::int32_t>(((s % range) + range) % range);
    if (s > range) return static_cast<std::int32_t>((s - 1) % range + 1);
    return seed;
}

}  // namespace

TRandom::TRandom() { Init(1, 1); }

std::int32_t TRandom::FoldSeed1(std::int32_t seed) { return Fold(seed, Seed1Range); }
std::int32_t TRandom::FoldSeed2(std::int32_t seed) { return Fold(seed, Seed2Range); }

void TRandom::Init(std::int32_t seed1, std::int32_t seed2) {
    seed1 = FoldSeed1(seed1);
    seed2 = FoldSeed2(seed2);
    std::int32_t i = (seed1 / 177) % 177 + 2;
    std::int32_t j = seed1 % 177 + 2;
    std::int32_t k = (seed2 / 169) % 178 + 1;
    std::int32_t l = seed2 % 169;
    for (std::size_t n = 1; n <= 97; ++n) {
        double s = 0.0, t = 0.5;
        for (int bit = 0; bit < 24; ++bit) {
            const std::int32_t m = (((i * j) % 179) * k) % 179;
            i = j;
            j = k;
            k = m;
            l = (53 * l + 1) % 169;
            // Each fraction gets 24 bits, most significant first, so it is a multiple of 2^-24
            // below 1.
            if ((l * m) % 64 >= 32) s += t;
            t *= 0.5;
        }
        u_[n] = s;
    }
    c_ = 362436.0 / 16777216.0;
    cd_ = 7654321.0 / 16777216.0;
    cm_ = 16777213.0 / 16777216.0;
    i97_ = 97;
    j97_ = 33;
}

double TRandom::Uniform() {
    // The difference is wrapped into [0, 1) and stored back. Both indices then step down, wrapping
    // from 0 to 97, so they stay in 1..97.
    double x = u_[static_cast<std::size_t>(i97_)] - u_[static_cast<std::size_t>(j97_)];
    if (x < 0.0) x += 1.0;
    u_[static_cast<std::size_t>(i97_)] = x;
    if (--i97_ == 0) i97_ = 97;
    if (--j97_ == 0) j97_ = 97;
    c_ -= cd_;
    if (c_ < 0.0) c_ += cm_;
    x -= c_;
    if (x < 0.0) x += 1.0;
    return x;
}

std::int32_t TRandom::RandomInt(std::int32_t n) { return static_cast<std::int32_t>(Uniform() * n); }
