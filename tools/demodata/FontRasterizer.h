#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Renders one bitmap font for the client from a TrueType face: the glyphs of the
// characters 33..255 side by side in one strip, one advance a character.
struct FontSpec {
    std::string entryName;                    // "font1"
    std::string faceFile;                     // a .ttf file
    int pixelSize = 12;                       // the em size in pixels
    std::uint32_t colour = 0x00FFFFFF;        // 0x00RRGGBB of the glyph pixels
    bool antialiased = false;                 // with an alpha plane of the coverage
    // Characters 33..255 in order: what each one shows. Empty: the Windows-1252 meaning
    // of the byte. A code point 0 leaves the character without a glyph.
    std::vector<char32_t> codePoints;
};

struct RenderedFont {
    int width = 0, height = 0;
    int spaceAdvance = 0;
    std::array<std::uint8_t, 223> advances{};
    std::vector<std::uint32_t> pixels;  // width * height, rows top first
    std::vector<std::uint8_t> plane;    // empty, or width * height levels 0..32
    // The entry body: reserved word, space advance, advances, pixels, plane.
    std::vector<std::uint8_t> Body() const;
};

RenderedFont RenderFont(const FontSpec& spec);
