/*
 * Turns a FontSpec into a RenderedFont. Face opens and sizes the TrueType file. Each of the 223
 * characters 33..255 is mapped to a code point, from the spec's list or from Windows-1252, and
 * renderGlyph turns it into a coverage bitmap. RenderFont copies each coverage into its own cell
 * of one strip: cells run left to right in character order, each as wide as its advance, with the
 * baseline at the ascender's row. Body then writes the result little-endian through put.
 */
#include "tools/demodata/FontRasterizer.h"

#include "platform/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>

namespace {

// Decodes only the first character, of one, two or three UTF-8 bytes. An empty string, a four-byte
// sequence or a cut-short one gives 0, which later means no glyph.
char32_t decodeUtf8(const std::string& s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty()) return 0;
    if (b(0) < 0x80) return b(0);
    if ((b(0) & 0xE0) == 0xC0 && s.size() >= 2) return char32_t(b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if ((b(0) & 0xF0) == 0xE0 && s.size() >= 3)
        return char32_t(b(0) & 0x0F) << 12 | char32_t(b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return 0;
}

char32_t cp1252CodePoint(unsigned char c) {
    const char32_t u = decodeUtf8(platform::Cp1252ToUtf8(std::string(1, static_cast<char>(c))));
    // The five unassigned bytes come back as C1 controls: no glyph.
    return (u >= 0x80 && u < 0xA0) ? 0 : u;
}

// Holds the FreeType library and one face, sized in pixels, for as long as RenderFont runs; any
// failing step throws. Copying is deleted so each handle is released once.
struct Face {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    Face(const std::string& file, int pixelSize) {
        if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType did not start");
        if (FT_New_Face(lib, file.c_str(), 0, &face)) throw std::runtime_error("cannot open font face " + file);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)))
            throw std::runtime_error("cannot size font face " + file);
    }
    ~Face() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
};

struct Glyph {
    int advance = 0, left = 0, top = 0, w = 0, h = 0;
    std::vector<std::uint8_t> coverage;  // w * h
};

// Returns an empty Glyph (advance 0) for code point 0, for a character the face lacks, and when
// loading or rendering fails, so such a character gets a zero-width cell.
Glyph renderGlyph(FT_Face face, char32_t cp, bool antialiased) {
    Glyph g;
    if (cp == 0) return g;
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) return g;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) ||
        FT_Render_Glyph(face->glyph, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO))
        return g;
    const FT_GlyphSlot slot = face->glyph;
    // The advance is 26.6 fixed point rounded to whole pixels: 456 (7.125 px) gives (456 + 32) >>
    // 6 = 7.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.w = static_cast<int>(slot->bitmap.width);
    g.h = static_cast<int>(slot->bitmap.rows);
    g.coverage.assign(std::size_t(g.w) * g.h, 0);
    for (int y = 0; y < g.h; ++y) {
        const unsigned char* row = slot->bitmap.buffer + std::ptrdiff_t(y) * slot->bitmap.pitch;
        for (int x = 0; x < g.w; ++x) {
            const bool mono = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
            // A mono bitmap packs eight pixels a byte, the leftmost in the high bit; each set bit
            // becomes full coverage 255.
            const int v = mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
            g.coverage[std::size_t(y) * g.w + x] = static_cast<std::uint8_t>(v);
        }
    }
    return g;
}

// Little-endian: v = 0x0102 with bytes 2 gives 0x02, then 0x01.
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// Width and height are not part of this body. The space advance goes as one byte, its low 8 bits.
std::vector<std::uint8_t> RenderedFont::Body() const {
    std::vector<std::uint8_t> out;
    put(out, 0, 2);
    out.push_back(static_cast<std::uint8_t>(spaceAdvance));
    out.insert(out.end(), advances.begin(), advances.end());
    for (const std::uint32_t p : pixels) put(out, p, 4);
    out.insert(out.end(), plane.begin(), plane.end());
    return out;
}

RenderedFont RenderFont(const FontSpec& spec) {
    Face f(spec.faceFile, spec.pixelSize);
    const int ascender = static_cast<int>((f.face->size->metrics.ascender + 32) >> 6);
    // Subtracting 32 before the shift rounds the negative descender down: -160 (-2.5 px) gives -3,
    // so ascender 9 makes height 12.
    const int descender = static_cast<int>((f.face->size->metrics.descender - 32) >> 6);
    RenderedFont font;
    font.height = ascender - descender;
    // A space is at least 1 pixel wide, even when the face has no space glyph.
    font.spaceAdvance = std::max(1, renderGlyph(f.face, U' ', spec.antialiased).advance);

    std::vector<Glyph> glyphs;
    for (int c = 33; c <= 255; ++c) {
        const std::size_t i = static_cast<std::size_t>(c - 33);
        // With a list, character c takes entry c - 33; characters past its end get 0 and stay
        // blank.
        const char32_t cp = spec.codePoints.empty() ? cp1252CodePoint(static_cast<unsigned char>(c))
                            : i < spec.codePoints.size() ? spec.codePoints[i]
                                                         : 0;
        Glyph g = renderGlyph(f.face, cp, spec.antialiased);
        // Advances are stored one byte each, so they are clamped to 0..255.
        g.advance = std::clamp(g.advance, 0, 255);
        font.advances[i] = static_cast<std::uint8_t>(g.advance);
        font.width += g.advance;
        glyphs.push_back(std::move(g));
    }
    if (font.width > 0xFFFF) throw std::runtime_error("font strip too wide: " + spec.entryName);
    font.pixels.assign(std::size_t(font.width) * font.height, 0);
    if (spec.antialiased) font.plane.assign(font.pixels.size(), 0);

    // Pixels carry the colour; a glyph pixel must never be 0, which means transparent.
    const std::uint32_t colour = (spec.colour & 0x00FFFFFF) ? (spec.colour & 0x00FFFFFF) : 0x00010101;
    int cellLeft = 0;
    for (const Glyph& g : glyphs) {
        for (int y = 0; y < g.h; ++y) {
            // Row ascender is the baseline, so a glyph whose top is 9 starts at row ascender - 9.
            // Rows above 0 or below height are dropped.
            const int sy = ascender - g.top + y;
            if (sy < 0 || sy >= font.height) continue;
            for (int x = 0; x < g.w; ++x) {
                // Ink outside the glyph's own cell would belong to its neighbour.
                const int cx = g.left + x;
                if (cx < 0 || cx >= g.advance) continue;
                const int v = g.coverage[std::size_t(y) * g.w + x];
                if (v == 0) continue;
                const std::size_t at = std::size_t(sy) * font.width + cellLeft + cx;
                if (spec.antialiased) {
                    // Scales coverage 0..255 to plane levels 0..32, rounded: 255 gives 32 and 4
                    // gives 1, while 3 gives 0 and leaves the pixel transparent.
                    const int level = (v * 32 + 127) / 255;
                    if (level == 0) continue;
                    font.pixels[at] = colour;
                    font.plane[at] = static_cast<std::uint8_t>(level);
                } else if (v >= 128) {
                    font.pixels[at] = colour;
                }
            }
        }
        // The next cell starts after this advance, even for an empty glyph.
        cellLeft += g.advance;
    }
    return font;
}
