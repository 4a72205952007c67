#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ==== Font markup and the text edit ===================================================

// ---- Font markup ---------------------------------------------------------------------

// The byte codes with which the edit, the chat view and the list carry fonts, pixel skips
// and icons inside one 8-bit string. Byte 1 never stands in plain text:
//   1, 252, n          switch to the font "font" + n (n = 255: back to the default font)
//   1, 253, digits, 1  skip that many pixels to the right
//   1, 255             at the start of a list cell: the rest is rich text
//   1, k (k < 255)     at the start of a list cell: icon k (1-based), then the text
// Text comes from other users through the server, so readers never trust it: a sequence
// cut off by the end of the text ends the reading, and a pixel skip whose number is not
// closed by byte 1 or is wider than any window is skipped.
namespace FontMarkup {

inline constexpr char Escape = '\x01';
inline constexpr std::uint8_t SwitchCode = 252;
inline constexpr std::uint8_t SkipCode = 253;
inline constexpr std::uint8_t RichCellCode = 255;
// The font number of a switch back to the default font.
inline constexpr std::uint8_t DefaultFont = 255;
// The chat's symbol (emoticon) font.
inline constexpr std::uint8_t SymbolFont = 99;
// The widest pixel skip taken; wider ones are skipped.
inline constexpr std::int32_t MaxSkip = 4096;

enum class TokenKind : std::uint8_t {
    Char,        // Byte: a character of the text
    FontSwitch,  // Byte: the font number, DefaultFont for the switch back
    PixelSkip,   // Pixels
    Other,       // Byte: the code after a byte 1 that is none of the above
};

struct Token {
    TokenKind Kind = TokenKind::Char;
    std::uint8_t Byte = 0;
    std::int32_t Pixels = 0;
    friend bool operator==(const Token&, const Token&) = default;
};

// Reads a text one character or markup sequence at a time.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    // False at the end of the text and at a sequence cut off by it.
    [[nodiscard]] bool Next(Token& token);
    // Where the next token starts.
    std::size_t Position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The bytes of a font switch and of a pixel skip.
std::string FontSwitch(std::uint8_t font);
std::string PixelSkip(std::int32_t pixels);

enum class CellKind : std::uint8_t { Plain, Rich, Icon };
struct Cell {
    CellKind Kind = CellKind::Plain;
    // The icon number for an icon cell (0 names no icon).
    std::uint8_t Icon = 0;
    // The text after the prefix: rich text, the icon's text, or the whole plain text.
    std::string_view Body;
};
// What the first two bytes of a list cell make of it. A cell of byte 1 alone is plain
// text whose reading stops at once.
Cell ReadCell(std::string_view text);

// The decimal number that ends a font name ("font2" gives 2), 0 when the name ends in no
// digit; a number beyond 32 bits gives the largest 32-bit value.
std::int32_t FontNumberOfName(std::string_view name);

}  // namespace FontMarkup
