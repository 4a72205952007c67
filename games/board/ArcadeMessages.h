#pragma once
#include "games/board/BoardMessages.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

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

using BoardMessages::ByteAt;
using BoardMessages::Bytes;

// The decimal seed of a result: digits (with a sign) up to the field's end; none when it is
// not a number of the generator's kind T.
template <class T>
std::optional<T> SeedOf(std::string_view text) {
    text = text.substr(0, text.find('\x01'));
    T value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace ArcadeMessages
