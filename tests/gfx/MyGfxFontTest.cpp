#include "gfx/MyGfx.h"

#include "core/Exception.h"
#include "platform/SystemMessage.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/support/GfxFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace my_gfx_font_test {

namespace {

// A font 6 wide and 2 high: 'A' is 3 columns, 'B' 2, '!' 1, every other character
// none. Each strip pixel names its column and row (0x0100 * (row + 1) + column + 1);
// column 2 (the middle of 'A') is transparent, so keyed drawing shows through it.
constexpr int kW = 6, kH = 2, kSpace = 4;
std::vector<std::uint32_t> stripPixels() {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) px.push_back(x == 2 ? 0u : 0x0100u * (y + 1) + x + 1);
    return px;
}
const std::map<unsigned char, int> kAdvances{{'!', 1}, {'A', 3}, {'B', 2}};
// '!' is 33 and comes first in the strip: '!' column 0, 'A' columns 1..3, 'B' 4..5.
std::uint32_t stripAt(int x, int y) { return stripPixels()[std::size_t(y * kW + x)]; }

std::unique_ptr<TMyfont> testFont(const std::vector<std::uint8_t>& plane = {}) {
    return TMyfont::FromEntry("Test", kW, kH, test::F32Body(kSpace, kAdvances, stripPixels(), plane));
}

constexpr std::uint32_t kBg = 0x0A0A0A0A;

std::vector<std::uint32_t> row(const TMybitmap& b, int y) {
    return {b.Pixels() + std::ptrdiff_t(y) * b.Width(), b.Pixels() + std::ptrdiff_t(y + 1) * b.Width()};
}

BitmapRef canvas(int w, int h) {
    BitmapRef b = TMybitmap::Create(w, h);
    for (int i = 0; i < w * h; ++i) b->Pixels()[i] = kBg;
    return b;
}

TEST(TMyfont, AdvancesAndOffsetsFollowTheEntry) {
    auto f = testFont();
    EXPECT_EQ("test", f->Name());
    EXPECT_EQ(kH, f->Height());
    EXPECT_EQ(kSpace, f->SpaceAdvance());
    EXPECT_EQ(0, f->GlyphOffset('!'));
    EXPECT_EQ(1, f->GlyphOffset('A'));
    EXPECT_EQ(4, f->GlyphOffset('B'));
    EXPECT_EQ(6, f->GlyphOffset('C'));
    EXPECT_EQ(0, f->Advance('C'));
    EXPECT_EQ(nullptr, f->Strip().Mask());
}

TEST(TMyfont, TextWidthCountsSpacesButNotControlsOrMissingGlyphs) {
    auto f = testFont();
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {{"", 0}, {"A", 3}, {"A B", 3 + kSpace + 2}, {"A\tB", 5}, {"ACB", 5}, {"\xFF!", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.width, f->TextWidth(c.text));
    }
}

TEST(TMyfont, DrawsKeyedGlyphsAndMovesThePen) {
    auto f = testFont();
    BitmapRef b = canvas(16, 3);
    // A tab moves by a space although it measures 0; the missing 'C' neither draws nor moves.
    const int advance = f->DrawText(*b, {0, 0, 16, 3}, 1, 1, "A\tCB");
    EXPECT_EQ(3 + kSpace + 2, advance);
    const std::vector<std::uint32_t> expected1{kBg, stripAt(1, 0), kBg /* transparent column */, stripAt(3, 0),
                                               kBg, kBg, kBg, kBg, stripAt(4, 0), stripAt(5, 0), kBg, kBg, kBg, kBg,
                                               kBg, kBg};
    EXPECT_EQ(std::vector<std::uint32_t>(16, kBg), row(*b, 0));
    EXPECT_EQ(expected1, row(*b, 1));
    EXPECT_EQ(stripAt(1, 1), b->Pixel(1, 2));
    EXPECT_EQ(0, f->DrawText(*b, {0, 0, 16, 3}, 0, 0, ""));
}

TEST(TMyfont, ClipsEveryGlyphToTheClipRectangle) {
    auto f = testFont();
    // The text starts two columns left of the clip: only the right column of 'A' shows,
    // taken from the right of its strip cell. The pen passes the right side of the clip
    // and keeps counting.
    BitmapRef b = canvas(8, 2);
    const int advance = f->DrawText(*b, {2, 1, 5, 2}, 0, 0, "AB!B");
    EXPECT_EQ(3 + 2 + 1 + 2, advance);
    EXPECT_EQ(std::vector<std::uint32_t>(8, kBg), row(*b, 0));
    EXPECT_EQ((std::vector<std::uint32_t>{kBg, kBg, stripAt(3, 1), stripAt(4, 1), stripAt(5, 1), kBg, kBg, kBg}),
              row(*b, 1));
    // A clip rectangle beyond the destination draws nothing outside it.
    BitmapRef small = canvas(2, 1);
    EXPECT_EQ(5, f->DrawText(*small, {-10, -10, 100, 100}, -1, -1, "AB"));
    EXPECT_EQ((std::vector<std::uint32_t>{kBg, stripAt(3, 1)}), row(*small, 0));
}

TEST(TMyfont, SelectedTextDrawsAsASolidInvertedBlock) {
    auto f = testFont();
    constexpr TColor kSel = 0x00112233;
    const std::uint32_t p = ColorToPixel(kSel);
    f->Strip().SetBackColor(kSel);
    BitmapRef b = canvas(10, 2);
    f->DrawText(*b, {0, 0, 9, 2}, 0, 0, "A B");
    f->Strip().SetBackColor(0);
    // Glyph cells: pixels inverted, empty ones the background pixel; the space filled
    // with the colour (as a bitmap fill, the same pixel); the column outside the clip
    // untouched.
    EXPECT_EQ((std::vector<std::uint32_t>{~stripAt(1, 0), p, ~stripAt(3, 0), p, p, p, p, ~stripAt(4, 0),
                                          ~stripAt(5, 0), kBg}),
              row(*b, 0));

    TPBitmap back;
    back.SetSize(10, 2);
    f->Strip().SetBackColor(kSel);
    f->DrawTextToPBitmap(back, {0, 0, 10, 2}, 0, 0, "A B");
    f->Strip().SetBackColor(0);
    // On a back buffer the space is a brush fill: 0x00RRGGBB.
    EXPECT_EQ(~stripAt(1, 0), back.Pixel(0, 0));
    EXPECT_EQ(p, back.Pixel(1, 0));
    EXPECT_EQ(0x00332211u, back.Pixel(3, 0));
    EXPECT_EQ(~stripAt(5, 1), back.Pixel(8, 1));
}

TEST(TMyfont, EntryExactlyItsPixelsIsUnmaskedAndOneByteMoreIsMasked) {
    auto plain = testFont();
    EXPECT_EQ(nullptr, plain->Strip().Mask());
    auto masked = testFont({40});
    ASSERT_NE(nullptr, masked->Strip().Mask());
    std::vector<std::uint8_t> plane(masked->Strip().Mask()->PlaneData(), masked->Strip().Mask()->PlaneData() + kW * kH);
    std::vector<std::uint8_t> expected(kW * kH, 0);
    expected[0] = 32;  // clamped; the bytes the entry lacks are 0
    EXPECT_EQ(expected, plane);
}

TEST(TMyfont, BodyShorterThanItsPixelsNamesTheEntry) {
    auto body = test::F32Body(kSpace, kAdvances, stripPixels());
    body.pop_back();
    try {
        (void)TMyfont::FromEntry("font7", kW, kH, body);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("font7")) << e.what();
    }
    EXPECT_THROW((void)TMyfont::FromEntry("font7", 0, 0, std::vector<std::uint8_t>(225)), Exception);
    EXPECT_NO_THROW((void)TMyfont::FromEntry("font7", 0, 0, std::vector<std::uint8_t>(226)));
}

TEST(TFonts, LoadsEachFontOnceWhateverTheCase) {
    test::WorkFolder folder;
    test::WriteFile("font1.f32", test::F32File(kW, kH, test::F32Body(kSpace, kAdvances, stripPixels())));
    TFonts fonts;
    TMyfont* a = fonts.GetFont("Font1");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ("font1", a->Name());
    EXPECT_EQ(0, a->Index());
    EXPECT_EQ(a, fonts.GetFont("font1"));
    EXPECT_EQ(a, fonts.FindFont("FONT1"));
    EXPECT_EQ(1, fonts.Count());
    EXPECT_EQ(3, a->Advance('A'));
}

TEST(TFonts, MissingFontEndsTheProgramOnlyWhenTheProgramNamesIt) {
    test::WorkFolder folder;
    test::WriteFile("font3.f32", test::F32File(kW, kH, test::F32Body(kSpace, kAdvances, stripPixels())));
    TFonts fonts;
    try {
        (void)fonts.GetFont("font9");
        FAIL() << "loaded";
    } catch (const platform::FatalExitRequested& e) {
        EXPECT_EQ("error", e.caption);
        EXPECT_EQ("File not found font9.f32", e.text);
    }
    test::TakeGfxMessages();
    EXPECT_EQ(0, fonts.Count());
    // Markup in a line from another user names font numbers at will.
    EXPECT_EQ(nullptr, fonts.FindFont("font9"));
    TMyfont* current = fonts.GetFont("font3");
    EXPECT_EQ(current, fonts.FontByNumber(9, current));
    EXPECT_EQ(current, fonts.FontByNumber(3, nullptr));
    EXPECT_EQ(current, fonts.FontByNumber(-1, current));
    EXPECT_TRUE(test::TakeGfxMessages().empty());
}

TEST(TFonts, BrokenFontFileRaisesAndIsNotRegistered) {
    test::WorkFolder folder;
    test::WriteFile("font4.f32", test::F32File(kW, kH, std::vector<std::uint8_t>(230)));
    TFonts fonts;
    EXPECT_THROW((void)fonts.GetFont("font4"), Exception);
    EXPECT_THROW((void)fonts.FindFont("font4"), Exception);
    EXPECT_EQ(0, fonts.Count());
}

}  // namespace

}  // namespace my_gfx_font_test
