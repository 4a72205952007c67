/*
 * Builds a message from its code byte plus each value cut to one byte, so 300 becomes 44.
 */
#include "games/board/ArcadeMessages.h"

namespace ArcadeMessages {

std::string Bytes(std::uint8_t code, std::initializer_list<std::int32_t> values) {
    std::string out(1, static_cast<char>(code));
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

}  // namespace ArcadeMessages
