#pragma once
// A bitmap font for texts in the scene (the names above the cars): a glyph picture with one
// rectangle and one width a character, for the characters 32..255 of Windows-1252 in order
// (224 of them: index = character - 32). Fonts come from a prepared font file (".glf"), or,
// until one is read, from a sheet the program draws itself from one of its bitmap fonts.
//
// The font file, little-endian:
//   a whole BMP file (file header, info header, palette, pixel rows), the glyph picture;
//   CharWidth, CharHeight: 32-bit signed, the cell of a character in pixels;
//   RectCount: 32-bit signed, 0..65536, then that many rectangles of four 32-bit floats:
//     texture left, top, right, bottom of character 32 + i in the glyph picture, as
//     fractions of its width and height, the top measured from the picture's top row;
//   WidthCount: 32-bit signed, read and not used;
//   one 32-bit signed width in pixels for each of the 224 characters, whatever WidthCount
//   says.
// The tables follow the BMP's last pixel row directly. A glyph's brightness is its cover: the
// renderer takes the picture's luminance as the text's alpha.
//
// Pure: the font knows nothing of GL; the renderer reads it as it stands.
#include "scene/Picture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TCharRect {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TCharRect&) const = default;
};

// How the font reaches its file: whether it exists, and its bytes (the opener throws when it
// cannot read them).
struct TFontFileHook {
    std::function<bool(const std::string& name)> Exists;
    std::function<std::vector<std::uint8_t>(const std::string& name)> Open;
};

// Everything a font draws from.
struct TGlyphSheet {
    static constexpr int kFirstChar = 32;
    static constexpr int kLastChar = 255;
    static constexpr int kCharCount = kLastChar - kFirstChar + 1;

    std::shared_ptr<const TPicture> Glyphs;
    std::int32_t CharWidth = 0, CharHeight = 0;
    std::vector<TCharRect> CharRects;
    std::array<std::int32_t, kCharCount> CharWidths{};
};

class TGLStoredBitmapFont {
public:
    static constexpr std::int32_t kMaxRects = 65536;

    // Set once a font file has been read.
    bool Loaded() const { return loaded_; }

    // Reads the font file through the hook. A file that does not exist changes nothing. A file
    // that cannot be read whole raises ESceneFileError naming it and changes nothing either:
    // the font takes a file's content only once all of it has been read.
    void LoadFromFile(const std::string& fileName, const TFontFileHook& hook);
    // The same from the file's bytes.
    void LoadFromBytes(std::span<const std::uint8_t> bytes, const std::string& fileName);

    // A sheet drawn by the program. Ignored once a font file is loaded: the stored glyphs are
    // never replaced by a drawn set.
    void SetGlyphSheet(TGlyphSheet sheet);

    const TGlyphSheet& Sheet() const { return sheet_; }
    // Whether character c has a rectangle to draw.
    bool HasGlyph(unsigned char c) const;
    // Character c's width in pixels (0 outside the range, never negative).
    std::int32_t Width(unsigned char c) const;
    // The sum of the widths of the text's characters.
    std::int32_t TextWidth(std::string_view cp1252) const;

private:
    TGlyphSheet sheet_;
    bool loaded_ = false;
};
