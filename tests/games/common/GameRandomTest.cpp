/*
 * Tests the seeded dice generator: a fixed sequence and final state from a known seed, 32-bit
 * wraparound of its multiplication, faces kept between 1 and 6 with each face drawn often, and
 * Below(0) returning 0.
 */
#include "games/common/GameRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace game_random_test {

TEST(TGameRandom, FollowsItsOwnArithmeticFromTheSeed) {
    TGameRandom random(12345);
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(random.Below(6));
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{2, 1, 0, 3, 3, 2, 2, 0}));
    EXPECT_EQ(random.State(), 340655249u);

    // The multiplication wraps at 32 bits and the draw uses the new state.
    TGameRandom wrap(0xFFFFFFFFu);
    EXPECT_EQ(wrap.Below(1000), 968u);
    EXPECT_EQ(wrap.State(), 4160191484u);
}

TEST(TGameRandom, FacesStayInRangeAndEveryFaceComesUp) {
    TGameRandom random(7);
    std::array<int, 7> seen{};
    for (int i = 0; i < 6000; ++i) {
        const std::int32_t f = random.Face();
        ASSERT_GE(f, 1);
        ASSERT_LE(f, 6);
        ++seen[static_cast<std::size_t>(f)];
    }
    // 6000 faces give about 1000 per face on average, so 800 leaves room for normal spread.
    for (int f = 1; f <= 6; ++f) EXPECT_GT(seen[static_cast<std::size_t>(f)], 800) << "face " << f;
    EXPECT_EQ(TGameRandom(1).Below(0), 0u);
}

}  // namespace game_random_test
