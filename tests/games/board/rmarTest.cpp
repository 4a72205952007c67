#include "games/board/rmar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace rmar_test {

namespace {

// A value as the 24-bit whole number it stands for.
std::int64_t Scaled(double v) { return std::llround(v * 16777216.0); }

std::vector<std::int64_t> Take(TRandom& r, std::size_t n) {
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(Scaled(r.Uniform()));
    return out;
}

}  // namespace

TEST(TRandom, PublishedCheckValuesAfterTwentyThousandCalls) {
    TRandom r;
    r.Init(1802, 9373);
    for (int i = 0; i < 20000; ++i) (void)r.Uniform();
    EXPECT_EQ(Take(r, 6), (std::vector<std::int64_t>{6533892, 14220222, 7275067, 6172232, 8354498, 10633180}));
}

TEST(TRandom, CreateStartsFromSeedsOneAndOne) {
    TRandom made;
    EXPECT_EQ(Take(made, 5), (std::vector<std::int64_t>{3196532, 5802284, 16032146, 12573928, 9581590}));
    TRandom again;
    again.Init(1, 1);
    TRandom fresh;
    EXPECT_EQ(Take(again, 50), Take(fresh, 50));
}

TEST(TRandom, SeedsFoldIntoTheirRanges) {
    struct Case {
        std::int32_t seed, first, second;
    };
    const Case cases[] = {
        {31329, 1, 1248},      // one range over the first, and over the second
        {-1, 31327, 30080},    // one range under both
        {0, 0, 0},
        {31328, 31328, 1247},  // the first's top stays
        {30081, 30081, 30081},
        {62656, 31328, 2494},
        {-31328, 0, 30081 - 31328 % 30081},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(TRandom::FoldSeed1(c.seed), c.first);
        EXPECT_EQ(TRandom::FoldSeed2(c.seed), c.second);
    }
    // The extremes of a 32-bit seed fold in one step, into range.
    for (const std::int32_t seed : {INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(seed);
        EXPECT_GE(TRandom::FoldSeed1(seed), 0);
        EXPECT_LE(TRandom::FoldSeed1(seed), TRandom::Seed1Range);
        EXPECT_GE(TRandom::FoldSeed2(seed), 0);
        EXPECT_LE(TRandom::FoldSeed2(seed), TRandom::Seed2Range);
    }
    // A folded seed gives the sequence of the seed it folded to.
    TRandom over, one;
    over.Init(31329, 5);
    one.Init(1, 5);
    EXPECT_EQ(Take(over, 30), Take(one, 30));
    TRandom under, top;
    under.Init(-1, 7);
    top.Init(31327, 7);
    EXPECT_EQ(Take(under, 30), Take(top, 30));
}

TEST(TRandom, EqualSeedsGiveEqualValuesAndRandomIntStaysBelowN) {
    TRandom a, b;
    a.Init(4711, 4711);
    b.Init(4711, 4711);
    bool sawSix = false;
    for (int i = 0; i < 5000; ++i) {
        const double u = a.Uniform();
        ASSERT_EQ(u, b.Uniform());
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const std::int32_t n = a.RandomInt(7);
        ASSERT_EQ(n, b.RandomInt(7));
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7);
        sawSix = sawSix || n == 6;
    }
    EXPECT_TRUE(sawSix);
}

}  // namespace rmar_test
