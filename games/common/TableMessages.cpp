/*
 * Builds and reads the byte strings of the table messages that every game shares: one code byte,
 * then the fields, with byte 1 closing a chat line.
 */
#include "games/common/TableMessages.h"

namespace TableMessages {

namespace {

constexpr char kEnd = '\x01';

}  // namespace

std::string BuildStarted() { return {static_cast<char>(Ready), '\x01'}; }
std::string BuildClosed() { return std::string(1, static_cast<char>(Closed)); }

std::string BuildChatLine(const std::string& line, std::uint8_t nameFont, std::uint8_t textFont) {
    std::string out{static_cast<char>(ChatLine), '\x01', '\x01'};
    out += static_cast<char>(nameFont);
    out += static_cast<char>(textFont);
    return out + line + kEnd;
}

std::string ChatText(std::string_view payload) {
    // An empty payload stays empty because substr(1) on it would throw; with no byte 1, find gives
    // npos and the whole rest is kept.
    const std::string_view rest = payload.substr(payload.empty() ? 0 : 1);
    return std::string(rest.substr(0, rest.find(kEnd)));
}

}  // namespace TableMessages
