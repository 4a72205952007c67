#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// The bytes every board game's messages are made of: a code, then each value as one byte.
namespace BoardMessages {

// The wire bytes of a message: the code and each value as one byte.
inline std::string Bytes(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) {
    std::string out(1, static_cast<char>(code));
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

// The byte at I of a message's rest as a window reads it; 0 past its end, so a message cut
// short reads as zeros.
inline std::uint8_t ByteAt(std::string_view rest, std::size_t i) {
    return i < rest.size() ? static_cast<std::uint8_t>(rest[i]) : 0;
}

// The byte at I of a payload as a table reads it; -1 past its end, so a field cut short
// matches no value.
inline std::int32_t FieldAt(std::string_view payload, std::size_t i) {
    return i < payload.size() ? static_cast<std::uint8_t>(payload[i]) : -1;
}

// A game message taken out of the payload the lobby hands over, which is left empty: its code
// and the rest. None for an empty payload.
struct TTaken {
    std::uint8_t Code;
    std::string Rest;
};
inline std::optional<TTaken> Take(std::string& payload) {
    if (payload.empty()) return std::nullopt;
    TTaken taken{static_cast<std::uint8_t>(payload[0]), payload.substr(1)};
    payload.clear();
    return taken;
}

}  // namespace BoardMessages
