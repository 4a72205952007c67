#pragma once
#include <cstdint>

// The games' own generator: state := state * 134775813 + 1 (mod 2^32), and a draw below N is
// the high 32 bits of the new state times N. One object per game or table, so its draws
// depend on its own seed only.
class TGameRandom {
public:
    explicit TGameRandom(std::uint32_t seed = 0) : state_(seed) {}

    // 0 .. N - 1 (0 for N = 0; the state moves on either way).
    std::uint32_t Below(std::uint32_t n);
    // A die's face 1 .. Faces.
    std::int32_t Face(std::int32_t faces = 6) { return 1 + static_cast<std::int32_t>(Below(faces)); }

    std::uint32_t State() const { return state_; }
    void SetState(std::uint32_t state) { state_ = state; }

private:
    std::uint32_t state_;
};
