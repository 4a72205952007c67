#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

namespace test::board {

// The wire bytes of a board game's message: the code and then each value as one byte.
inline std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) {
    std::string out(1, static_cast<char>(code));
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

}  // namespace test::board
