#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

// What the two arcade games, Quadrel and Puzzle, and their tables say alike around their
// play: a game's end and its result, my leaving, and ">" with the level, ready for the
// next game. Each game's model names its own codes besides these.
namespace ArcadeMessages {

enum Code : std::uint8_t {
    Lost = 21,
    Won = 22,
    Leave = 25,
    Ready = 62,
    Defeated = 168,
};

// 1 easy, 2 medium, 3 hard.
constexpr bool ValidLevel(std::int32_t level) { return level >= 1 && level <= 3; }

// The wire bytes of a message: the code and each value as one byte.
std::string Bytes(std::uint8_t code, std::initializer_list<std::int32_t> values = {});

}  // namespace ArcadeMessages
