/*
 * Tests loading glf fonts. Bytes made by WriteGlf hold a BMP picture followed by tables, and the
 * test's offsets put 8 bytes of cell size first, a 4-byte rectangle count at the tables' start
 * plus 8, 16 bytes per rectangle after that, and then a width count and the widths. Loading goes
 * through LoadFromBytes, or through LoadFromFile with a hook that checks and opens files. A
 * refused file throws ESceneFileError naming the file and leaves the font as it was. A sheet set
 * in code gives way to a loaded file.
 */
#include "scene/StoredBitmapFont.h"

#include "scene/ByteCursor.h"
#include "scene/SceneWriters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace stored_bitmap_font_test {

namespace {

// A sheet with rectangles for the first three characters (32, 33, 34) side by side in a 24 x 8
// picture, and a width for every character.
TGlyphSheet Sheet() {
    TGlyphSheet s;
    auto picture = std::make_shared<TPicture>();
    picture->Width = 24;
    picture->Height = 8;
    // The first 8 columns are white and the rest grey, so the glyph picture is not uniform and a
    // mismatch in how it was read would show.
    for (int i = 0; i < 24 * 8; ++i) picture->Pixels.push_back(i % 24 < 8 ? 0xFFFFFF : 0x404040);
    s.Glyphs = picture;
    s.CharWidth = 8;
    s.CharHeight = 8;
    s.CharRects = {{0, 0, 1 / 3.0f, 1}, {1 / 3.0f, 0, 2 / 3.0f, 1}, {2 / 3.0f, 0, 1, 1}};
    // The widths vary as i % 7, so a width read into the wrong slot fails the comparison.
    for (std::size_t i = 0; i < s.CharWidths.size(); ++i) s.CharWidths[i] = static_cast<std::int32_t>(i % 7);
    return s;
}

// Where the tables start: behind the picture's last row.
std::size_t TablesAt() {
    // The BMP of the same picture, written on its own, is exactly as long as the part of the file
    // before the tables.
    const std::vector<std::uint8_t> bmp = WriteBmp(*Sheet().Glyphs, 24);
    return bmp.size();
}

void PutI32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    // Copies the value in host byte order, which matches the file only on a little-endian machine.
    std::memcpy(bytes.data() + at, &value, 4);  // little-endian, as the machine is
}

TEST(TGLStoredBitmapFont, ReadsRectanglesInOrderAndAWidthForEveryCharacter) {
    for (const std::int32_t widthCount : {224, 0, 3, 1000}) {
        SCOPED_TRACE(widthCount);
        const TGlyphSheet sheet = Sheet();
        TGLStoredBitmapFont font;
        font.LoadFromBytes(WriteGlf(sheet, widthCount), "PlayerFont.glf");
        EXPECT_TRUE(font.Loaded());
        EXPECT_EQ(font.Sheet().CharWidth, 8);
        EXPECT_EQ(font.Sheet().CharHeight, 8);
        EXPECT_EQ(font.Sheet().CharRects, sheet.CharRects);
        // For each width count passed to WriteGlf, the loaded widths must equal the sheet's.
        EXPECT_EQ(font.Sheet().CharWidths, sheet.CharWidths);
        EXPECT_EQ(*font.Sheet().Glyphs, *sheet.Glyphs);
    }
}

TEST(TGLStoredBitmapFont, AMissingFileChangesNothingAndADrawnSheetNeverReplacesAFile) {
    TGLStoredBitmapFont font;
    TGlyphSheet drawn = Sheet();
    drawn.CharWidth = 5;
    font.SetGlyphSheet(drawn);
    int opened = 0;
    const TFontFileHook none{[](const std::string&) { return false; },
                             [&](const std::string&) {
                                 ++opened;
                                 return std::vector<std::uint8_t>();
                             }};
    font.LoadFromFile("PlayerFont.glf", none);
    EXPECT_FALSE(font.Loaded());
    // LoadFromFile asks the existence check first and does not open a file that is reported
    // missing.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(font.Sheet().CharWidth, 5);  // the drawn sheet stays

    const std::vector<std::uint8_t> file = WriteGlf(Sheet());
    const TFontFileHook there{[](const std::string& name) { return name == "PlayerFont.glf"; },
                              [&](const std::string&) { return file; }};
    font.LoadFromFile("PlayerFont.glf", there);
    EXPECT_TRUE(font.Loaded());
    EXPECT_EQ(font.Sheet().CharWidth, 8);
    font.SetGlyphSheet(drawn);
    // Once a file has loaded, SetGlyphSheet no longer replaces its sheet.
    EXPECT_EQ(font.Sheet().CharWidth, 8);
}

TEST(TGLStoredBitmapFont, BrokenFilesAreRefusedWholeNamingTheFile) {
    const std::vector<std::uint8_t> good = WriteGlf(Sheet());
    const std::size_t tables = TablesAt();
    const std::size_t rects = tables + 12, widthCount = rects + 3 * 16;
    struct Bad {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Keeps only the first n bytes of the good file.
    const auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)); };
    const auto count = [&](std::int32_t n) {
        std::vector<std::uint8_t> b = good;
        // Overwrites only the rectangle count and leaves the rest of the bytes as they are.
        PutI32(b, tables + 8, n);
        return b;
    };
    std::vector<std::uint8_t> badBmp = good;
    badBmp[0] = 'X';
    // cut(rects + 20) stops inside the second rectangle. count(40) claims 40 rectangles while only
    // 3 are written, so the bytes run out.
    const Bad cases[] = {
        {"empty", {}},
        {"no BMP signature", badBmp},
        {"cut in the picture's rows", cut(tables - 5)},
        {"nothing behind the picture", cut(tables)},
        {"cut in the cell", cut(tables + 6)},
        {"no rectangle count", cut(tables + 8)},
        {"cut in the rectangles", cut(rects + 20)},
        {"no width count", cut(widthCount)},
        {"223 widths", cut(good.size() - 4)},
        {"a negative rectangle count", count(-1)},
        {"more rectangles than a font has room for", count(TGLStoredBitmapFont::kMaxRects + 1)},
        // 2^31 - 1 rectangles would be 32 GiB: refused before anything is made of them.
        {"2^31 - 1 rectangles", count(std::numeric_limits<std::int32_t>::max())},
        {"more rectangles than the file holds", count(40)},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        TGLStoredBitmapFont font;
        // Each case starts from a sheet with CharWidth 3, so any partial change made by a refused
        // load would show.
        TGlyphSheet before = Sheet();
        before.CharWidth = 3;
        font.SetGlyphSheet(before);
        try {
            font.LoadFromBytes(c.bytes, "PlayerFont.glf");
            ADD_FAILURE() << "read";
        } catch (const ESceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find("PlayerFont.glf"), std::string::npos) << e.what();
        }
        // Half a file leaves the font as it was.
        EXPECT_FALSE(font.Loaded());
        EXPECT_EQ(font.Sheet().CharWidth, 3);
    }
    // At the edge: 65536 rectangles with their bytes there read.
    TGlyphSheet many = Sheet();
    // kMaxRects + 1 is refused above, so this checks the largest count that is accepted.
    many.CharRects.assign(TGLStoredBitmapFont::kMaxRects, {0, 0, 1, 1});
    TGLStoredBitmapFont font;
    font.LoadFromBytes(WriteGlf(many), "many.glf");
    EXPECT_EQ(font.Sheet().CharRects.size(), static_cast<std::size_t>(TGLStoredBitmapFont::kMaxRects));
}

TEST(TGLStoredBitmapFont, WidthsAndGlyphsByCharacter) {
    TGLStoredBitmapFont font;
    TGlyphSheet sheet = Sheet();
    sheet.CharWidths.fill(0);
    sheet.CharWidths['A' - 32] = 7;
    sheet.CharWidths['B' - 32] = 9;
    sheet.CharWidths['C' - 32] = -4;  // a negative width takes no room
    font.SetGlyphSheet(sheet);
    // TextWidth sums the widths: A + B + B + A = 7 + 9 + 9 + 7 = 32.
    EXPECT_EQ(font.TextWidth("ABBA"), 32);
    // A is 7, C adds nothing because its width is negative, and 0x01 adds nothing because it lies
    // below the first character, 32.
    EXPECT_EQ(font.TextWidth("AC\x01"), 7);  // below the first character: nothing
    EXPECT_TRUE(font.HasGlyph(' '));         // the first three characters have rectangles
    EXPECT_TRUE(font.HasGlyph('"'));
    // '#' is character 35, the first one without a rectangle; characters 32 to 34 have one.
    EXPECT_FALSE(font.HasGlyph('#'));
    EXPECT_FALSE(font.HasGlyph('\x1F'));
}

}  // namespace

}  // namespace stored_bitmap_font_test
