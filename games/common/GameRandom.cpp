/*
 * Draws one bounded value per call, advancing the state before scaling it.
 */
#include "games/common/GameRandom.h"

std::uint32_t TGameRandom::Below(std::uint32_t n) {
    state_ = state_ * 134775813u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * n) >> 32);
}
