#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The game messages that every kind of table sends and reads alike: the start, the close and
// the chat a table relays. Each game's own messages keep their codes in the game's catalogue.
namespace TableMessages {

enum Code : std::uint8_t {
    Chat = 8,      // out: the line, ended by byte 1
    ChatLine = 9,  // in: two bytes, name font, text font, the line and one byte more
    Closed = 21,   // in: the table was closed
    Ready = 62,    // out: ">" (my screen is built); in: 1 = the game started
};

std::string BuildStarted();
std::string BuildClosed();
// A relayed chat line as a table sends it: the speaker's name, ": " and the text.
std::string BuildChatLine(const std::string& line, std::uint8_t nameFont = 0, std::uint8_t textFont = 0);

// The line of a seat's chat message (8): what follows the code up to byte 1 or the end.
std::string ChatText(std::string_view payload);

}  // namespace TableMessages
