/*
 * Turns the markup byte strings into tokens and back. Reader::Next walks a text one character or
 * one sequence at a time, FontSwitch and PixelSkip build the sequences it reads, ReadCell splits a
 * list cell's prefix from its body, and FontNumberOfName gives the number that ends a font name.
 */
#include "gfx/ComponentsMarkup.h"


#include <algorithm>
#include <limits>

// ==== Font markup and the text edit ===================================================

namespace FontMarkup {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool Reader::Next(Token& token) {
    const std::size_t size = text_.size();
    while (pos_ < size) {
        const auto b = static_cast<std::uint8_t>(text_[pos_]);
        if (b != static_cast<std::uint8_t>(Escape)) {
            token = {TokenKind::Char, b, 0};
            ++pos_;
            return true;
        }
        // A byte 1 as the last byte, or a switch without its font byte, ends the reading: pos_
        // goes to the end and Next returns false.
        if (size - pos_ < 2) break;
        const auto code = static_cast<std::uint8_t>(text_[pos_ + 1]);
        if (code == SwitchCode) {
            if (size - pos_ < 3) break;
            token = {TokenKind::FontSwitch, static_cast<std::uint8_t>(text_[pos_ + 2]), 0};
            pos_ += 3;
            return true;
        }
        if (code != SkipCode) {
            token = {TokenKind::Other, code, 0};
            pos_ += 2;
            return true;
        }
        // A pixel skip: digits closed by byte 1. Without digits only the two code bytes
        // go, so a byte 1 that follows them still starts a sequence of its own.
        std::size_t i = pos_ + 2;
        std::int32_t value = 0;
        while (i < size && isDigit(text_[i])) {
            // Clamping at MaxSkip + 1 keeps the sum from overflowing and still marks the number as
            // too wide: "99999" stays at 4097, and the whole sequence is passed over without a
            // token.
            value = std::min(value * 10 + (text_[i] - '0'), MaxSkip + 1);
            ++i;
        }
        const bool digits = i > pos_ + 2;
        const bool closed = digits && i < size && text_[i] == Escape;
        pos_ = closed ? i + 1 : i;
        if (closed && value <= MaxSkip) {
            token = {TokenKind::PixelSkip, 0, value};
            return true;
        }
    }
    pos_ = size;
    return false;
}

std::string FontSwitch(std::uint8_t font) { return {Escape, static_cast<char>(SwitchCode), static_cast<char>(font)}; }

std::string PixelSkip(std::int32_t pixels) {
    return std::string{Escape, static_cast<char>(SkipCode)} + std::to_string(pixels) + Escape;
}

Cell ReadCell(std::string_view text) {
    // Any second byte other than 255 is taken as an icon number, so the body always starts after
    // two bytes.
    if (text.size() < 2 || text[0] != Escape) return {CellKind::Plain, 0, text};
    const auto code = static_cast<std::uint8_t>(text[1]);
    if (code == RichCellCode) return {CellKind::Rich, 0, text.substr(2)};
    return {CellKind::Icon, code, text.substr(2)};
}

std::int32_t FontNumberOfName(std::string_view name) {
    std::size_t start = name.size();
    while (start > 0 && isDigit(name[start - 1])) --start;
    std::int64_t value = 0;
    // Clamping at each step keeps value within 32 bits before the next multiply, which an int64
    // always holds: "font12" scans back to the '1' and gives 12.
    for (std::size_t i = start; i < name.size(); ++i)
        value = std::min<std::int64_t>(value * 10 + (name[i] - '0'), std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value);
}

}  // namespace FontMarkup
