/*
 * Reads a font file by parsing its leading BMP with ReadBmp and the tables after it with a byte
 * cursor, building a whole sheet locally before storing it. The accessors read the stored sheet,
 * whether it was loaded or set by the program.
 */
#include "scene/StoredBitmapFont.h"

#include "scene/BmpImage.h"
#include "scene/ByteCursor.h"

#include <algorithm>

void TGLStoredBitmapFont::LoadFromFile(const std::string& fileName, const TFontFileHook& hook) {
    // A hook that lacks either function, or a file that does not exist, leaves the font unchanged.
    if (!hook.Exists || !hook.Open || !hook.Exists(fileName)) return;
    const std::vector<std::uint8_t> bytes = hook.Open(fileName);
    LoadFromBytes(bytes, fileName);
}

void TGLStoredBitmapFont::LoadFromBytes(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    TBmpImage bmp = ReadBmp(bytes, fileName);
    TByteCursor c(bytes, fileName, "TGLStoredBitmapFont.LoadFromFile");
    // The tables start exactly where the BMP reader stopped.
    c.Seek(bmp.Consumed, "character cell");
    TGlyphSheet sheet;
    sheet.CharWidth = c.I32("character width");
    sheet.CharHeight = c.I32("character height");
    const std::int32_t rectCount = c.I32("rectangle count");
    // Checked before anything is made of it: a count near 2^31 would ask for 32 GiB.
    if (rectCount < 0 || rectCount > kMaxRects)
        c.Fail("Count out of range", "rectangle count " + std::to_string(rectCount) + ", 0.." +
                                         std::to_string(kMaxRects) + " wanted");
    // Each rectangle is four 4-byte floats, so 224 rectangles need 3584 bytes.
    if (static_cast<std::size_t>(rectCount) * 16 > c.Remaining())
        c.Fail("Data cut short", std::to_string(rectCount) + " rectangles need " +
                                     std::to_string(static_cast<std::size_t>(rectCount) * 16) + " bytes, " +
                                     std::to_string(c.Remaining()) + " left");
    sheet.CharRects.resize(static_cast<std::size_t>(rectCount));
    for (TCharRect& r : sheet.CharRects) {
        r.Left = c.F32("rectangle");
        r.Top = c.F32("rectangle");
        r.Right = c.F32("rectangle");
        r.Bottom = c.F32("rectangle");
    }
    (void)c.I32("width count");  // the widths follow the character ranges, not this
    // Exactly 224 widths are read, one for each array slot.
    for (std::int32_t& w : sheet.CharWidths) w = c.I32("character widths");
    sheet.Glyphs = std::make_shared<const TPicture>(std::move(bmp.Picture));
    // The sheet and the flag are replaced only here, at the end of parsing; from then on
    // SetGlyphSheet changes nothing.
    sheet_ = std::move(sheet);
    loaded_ = true;
}

void TGLStoredBitmapFont::SetGlyphSheet(TGlyphSheet sheet) {
    if (loaded_) return;
    sheet_ = std::move(sheet);
}

bool TGLStoredBitmapFont::HasGlyph(unsigned char c) const {
    if (c < TGlyphSheet::kFirstChar || !sheet_.Glyphs) return false;
    // A glyph exists only where there is a rectangle: 'A' (65) has index 33, so it needs at least
    // 34 rectangles.
    return static_cast<std::size_t>(c - TGlyphSheet::kFirstChar) < sheet_.CharRects.size();
}

std::int32_t TGLStoredBitmapFont::Width(unsigned char c) const {
    if (c < TGlyphSheet::kFirstChar) return 0;
    // Characters 32..255 map to indices 0..223, all inside the array; a negative stored width
    // reads as 0.
    return std::max<std::int32_t>(0, sheet_.CharWidths[static_cast<std::size_t>(c - TGlyphSheet::kFirstChar)]);
}

std::int32_t TGLStoredBitmapFont::TextWidth(std::string_view cp1252) const {
    std::int64_t sum = 0;
    for (const char ch : cp1252) sum += Width(static_cast<unsigned char>(ch));
    // Summed in 64 bits and capped at INT32_MAX, so a long text cannot wrap to a negative width.
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}
