/*
 * Tests the symbol chooser, which lists each glyph of a font as one row and hands the chosen
 * character to a callback given at construction, then closes. The fixture makes test fonts, loads
 * a layout for the plain and prefix-8 chooser lists and the chat edit, and provides their
 * pictures. It also builds an owner form whose chat edit receives each reported character in the
 * symbol font. The tests cover picking by click, arrows, page keys, Enter and typed codes, closing
 * on Escape and outside clicks, a font without glyphs, and a callback that frees the chooser.
 */
#include "gfx/Components.h"

#include "core/MyIni.h"
#include "gfx/Form.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/VirtualKeys.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace components_symbols_test {

namespace vk = platform::vk;

namespace {

// The symbol font of these tests has glyphs for 33..40 and 42..60 only, each 4 pixels wide
// and 6 high; every pixel of a glyph but its first column holds 0x200000 plus the
// character, so a pixel tells which symbol was drawn there. The empty font has none; the
// chat edit's own font (number 5) has the same glyphs.
constexpr int kAdvance = 4, kHeight = 6;
constexpr std::uint32_t kGlyph = 0x200000;

// Registers the font only once per name and returns the registered one on later calls, so each
// fixture construction reuses the fonts made by the first.
TMyfont* SymbolFont(const std::string& name, bool withGlyphs) {
    if (TMyfont* f = EnsureFonts().FindFont(name)) return f;
    std::map<unsigned char, int> advances;
    std::vector<unsigned char> chars;
    if (withGlyphs)
        for (int c = 33; c <= 60; ++c)
            if (c != 41) chars.push_back(static_cast<unsigned char>(c));
    for (const unsigned char c : chars) advances[c] = kAdvance;
    // With no glyphs the width is clamped to 1, so the pixel buffer handed to the font is never
    // empty.
    const int width = std::max<int>(1, static_cast<int>(chars.size()) * kAdvance);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * kHeight, 0);
    // Column 0 of each glyph stays 0, so a glyph's pixels start one column into its 4-pixel slot.
    for (std::size_t i = 0; i < chars.size(); ++i)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 1; x < kAdvance; ++x)
                pixels[static_cast<std::size_t>(y * width) + i * kAdvance + static_cast<std::size_t>(x)] =
                    kGlyph + chars[i];
    EnsureFonts().Add(TMyfont::FromEntry(name, width, kHeight, test::F32Body(3, advances, pixels)));
    return EnsureFonts().FindFont(name);
}

// An owner form with a chat edit, and choosers on headless forms of their own. The plain
// chooser's list (rows 10 pixels high: the font's 6 and 4 for the bevelled bar) holds
// every row at once; the one with prefix 8 shows 6 rows.
class CharselectTest : public test::HeadlessGfx {
protected:
    CharselectTest() {
        SymbolFont("symtest99", true);
        SymbolFont("symempty99", false);
        SymbolFont("symedit5", true);
        const std::string ini =
            "[Charselect]\r\n"
            "List=2,3,20,280,255\r\n"
            "8_List=2,3,20,60,255\r\n"
            "[Chat]\r\n"
            "Edit=symedit5,0,0,100,0\r\n";
        layout = TInifile::CreateFromStream(test::ToBytes(ini));
        // The chooser and the edit read their geometry through this global; the destructor clears
        // it because layout dies with the fixture.
        LayoutFile = layout.get();
        // The picture heights 290 and 70 become the choosers' PaintHeight, as the tests check.
        std::vector<Picture> pictures{Solid("symbol.r32", 40, 290, 0x00101010), Solid("8_symbol.r32", 40, 70, 0x00101010),
                                      Solid("cur1.r32", 2, kHeight, 0x00FFFFFF), Solid("cur2.r32", 2, kHeight, 0x00C0C0C0)};
        // Each list prefix gets its own arrow and bar pictures, named prefix plus part.
        for (const std::string prefix : {"list", "8_list"}) {
            for (const char* part : {"upon", "upof", "doon", "doof"})
                pictures.push_back(Solid(prefix + part + ".r32", 8, 8, 0x00707070));
            pictures.push_back(Solid(prefix + "bar.r32", 8, 8, 0x00A0A0A0));
        }
        OpenPictures("symbols.pac", pictures);
        owner = NewForm(300, 300, 120, 40);
        ownerPainter = NewPainter(owner);
        owner->Show();
        edit = new TMyedit(ownerPainter, "Chat", "Edit", 0);
        edit->AllowFonts = true;
        edit->Show();
    }
    ~CharselectTest() override {
        // Only choosers made through NewChooser are freed here; the one that frees itself in its
        // callback was never added.
        for (TCharselect* c : choosers) FreeObject(c);
        FreeObject(edit);
        LayoutFile = nullptr;
    }

    // A chooser whose choices go into the chat edit in the symbol font, as the chat does.
    TCharselect* NewChooser(const std::string& font = "symtest99", const std::string& prefix = "") {
        // The callback records the raw code and inserts it into the chat edit behind a switch to
        // the symbol font.
        auto* c = new TCharselect(
            font,
            [this](TCharselect*, std::int32_t ch) {
                reported.push_back(ch);
                edit->InsertChar(FontMarkup::SymbolFont, static_cast<char>(ch));
            },
            prefix);
        choosers.push_back(c);
        return c;
    }
    TCharselect* OpenChooser(const std::string& font = "symtest99", const std::string& prefix = "") {
        TCharselect* c = NewChooser(font, prefix);
        c->ShowAt(50, 60);
        EXPECT_TRUE(c->Form()->Active());
        return c;
    }
    // The window point over the middle of the glyph in row Row of a chooser's list.
    static platform::Point RowPoint(TCharselect* c, int row) {
        // Adding 5 to a row's top lands in the middle of a 10-pixel row: row 8 gives the list's
        // top plus 85.
        return {c->List()->Left() + 4, c->List()->Top() + row * c->List()->RowHeight() + 5};
    }

    std::unique_ptr<TInifile> layout;
    TForm* owner = nullptr;
    TPaint* ownerPainter = nullptr;
    TMyedit* edit = nullptr;
    std::vector<TCharselect*> choosers;
    std::vector<std::int32_t> reported;
};

TEST_F(CharselectTest, ListsEveryGlyphOfTheFontInOrderAndDrawsEachInItsRow) {
    TCharselect* c = OpenChooser();
    EXPECT_EQ(c->PaintWidth(), 40);
    EXPECT_EQ(c->PaintHeight(), 290);
    EXPECT_EQ(c->Form()->Width(), 40);
    // Codes 33..60 are 28 characters; 41 has no glyph, leaving 27, so index 7 is 40 and index 8 is
    // 42.
    ASSERT_EQ(c->Chars().size(), 27u);
    EXPECT_EQ(c->List()->RowCount(), 27);
    EXPECT_EQ(c->List()->RowHeight(), kHeight + 4);
    EXPECT_EQ(c->Chars()[7], '(');  // 40
    EXPECT_EQ(c->Chars()[8], '*');  // 42: 41 has no glyph
    EXPECT_EQ(c->List()->GetCell(0, 8), "*");

    windows.paintAll();
    const platform::PixelImage& shown = WindowOf(c->Form()).shown();
    for (int row = 0; row < 27; ++row) {
        SCOPED_TRACE(row);
        const std::uint32_t glyph = kGlyph + static_cast<unsigned char>(c->Chars()[static_cast<std::size_t>(row)]);
        bool found = false;
        const int top = c->List()->Top() + row * c->List()->RowHeight();
        for (int y = top; y < top + c->List()->RowHeight() && !found; ++y)
            for (int x = c->List()->Left(); x < c->List()->Left() + 20 && !found; ++x)
                found = (shown.at(x, y) & 0x00FFFFFF) == glyph || (~shown.at(x, y) & 0x00FFFFFF) == glyph;
        EXPECT_TRUE(found);
    }
}

TEST_F(CharselectTest, ClickingARowReportsItsCharacterClosesAndTheChatInsertsItInTheSymbolFont) {
    TCharselect* c = OpenChooser();
    windows.paintAll();
    // Row 8 holds '*' (42). The edit's Text shows the plain character, while GetText also carries
    // the font switch before it.
    windows.click(c->Form()->Window(), RowPoint(c, 8));
    EXPECT_EQ(reported, std::vector<std::int32_t>{42});
    EXPECT_FALSE(c->IsShown());
    EXPECT_EQ(edit->Text(), "*");
    EXPECT_EQ(edit->GetText(), FontMarkup::FontSwitch(FontMarkup::SymbolFont) + "*");

    // A right click picks nothing.
    c->ShowAt(50, 60);
    windows.click(c->Form()->Window(), RowPoint(c, 2), platform::MouseButton::Right);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(c->IsShown());
}

TEST_F(CharselectTest, ArrowsMoveTheBarAndEnterReportsTheSelectedRowIgnoringItsKeyPress) {
    TCharselect* c = OpenChooser();
    // From row 0, three downs and one up end on row 2, whose character is 35.
    windows.keyDown(vk::Down);
    windows.keyDown(vk::Down);
    windows.keyDown(vk::Down);
    windows.keyDown(vk::Up);
    EXPECT_EQ(c->List()->Selected(), 2);
    EXPECT_TRUE(c->IsShown());
    std::uint16_t enter = vk::Return;
    // FormKeyDown is called directly so the key variable's zeroing can be observed.
    c->FormKeyDown(c->Form(), enter, 0);
    EXPECT_EQ(enter, 0);  // consumed
    EXPECT_EQ(reported, std::vector<std::int32_t>{35});
    EXPECT_FALSE(c->IsShown());
    // The Enter's own character (13, a row number here) must not pick a second symbol.
    char typed = '\r';
    // The chooser is already closed, and the press must not report a second character.
    c->FormKeyPress(c->Form(), typed);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(CharselectTest, TypedCharacterCodePicksTheRowOfThatPlace) {
    struct Case {
        const char* name;
        char typed;
        std::vector<std::int32_t> reported;
        bool open;
    };
    // A typed code n picks row n counting from 1: 9 gives index 8, which is 42, and 27 gives the
    // last row, 60. 28 is past the 27 rows.
    const Case cases[] = {
        {"code 1: the first row", '\x01', {33}, false},
        {"code 9: the ninth row", '\x09', {42}, false},
        {"code 27: the last row", '\x1B', {60}, false},
        {"code 28: beyond the rows", '\x1C', {}, true},
        {"code 65: beyond the rows", 'A', {}, true},
        {"code 0: no row", '\0', {}, true},
        {"code 200: no row", '\xC8', {}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reported.clear();
        // Each case opens a fresh chooser; the earlier ones stay in choosers until the destructor.
        TCharselect* c = OpenChooser();
        windows.keyDown(vk::KeyA);  // a key the chooser leaves alone
        windows.keyPress(k.typed);
        EXPECT_EQ(reported, k.reported);
        EXPECT_EQ(c->IsShown(), k.open);
    }
}

TEST_F(CharselectTest, PageKeysMoveTheSelectionAPageAtATime) {
    // Prefix "8" selects the 8_List layout and the 8_ pictures, whose list shows fewer rows than
    // it holds, so paging has room to move.
    TCharselect* c = OpenChooser("symtest99", "8");
    EXPECT_EQ(c->PaintHeight(), 70);
    windows.keyDown(vk::Next);
    const std::int32_t page = c->List()->Selected();
    // One Page Down from row 0 moves the selection by exactly the number of visible rows.
    EXPECT_EQ(page, c->List()->VisibleRows());
    windows.keyDown(vk::Next);
    EXPECT_EQ(c->List()->Selected(), 2 * page);
    windows.keyDown(vk::Prior);
    EXPECT_EQ(c->List()->Selected(), page);
    windows.keyDown(vk::Return);
    EXPECT_EQ(reported, std::vector<std::int32_t>{static_cast<unsigned char>(c->Chars()[static_cast<std::size_t>(page)])});
}

TEST_F(CharselectTest, EscapeAndClickingElsewhereCloseWithoutReporting) {
    TCharselect* c = OpenChooser();
    windows.keyDown(vk::Escape);
    EXPECT_FALSE(c->IsShown());
    c->ShowAt(50, 60);
    windows.click(owner->Window(), {5, 5});
    EXPECT_FALSE(c->IsShown());
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(CharselectTest, ShowAtPlacesTheWindowOnTopWithTheFocus) {
    TCharselect* c = NewChooser();
    EXPECT_FALSE(c->IsShown());
    c->ShowAt(210, 120);
    EXPECT_TRUE(c->IsShown());
    EXPECT_EQ(c->Form()->Left(), 210);
    EXPECT_EQ(c->Form()->Top(), 120);
    EXPECT_EQ(windows.activeWindow(), &WindowOf(c->Form()));
    // The chooser's window is last in the window list, which the test takes as on top.
    EXPECT_EQ(windows.windows().back(), &WindowOf(c->Form()));
}

// A font without a single glyph gave a chooser with no rows whose choosing keys read past
// them; now they pick nothing.
TEST_F(CharselectTest, ChooserWithoutGlyphsPicksNothing) {
    // A font without glyphs gives zero rows, and each choosing input below must report nothing.
    TCharselect* c = OpenChooser("symempty99");
    EXPECT_TRUE(c->Chars().empty());
    EXPECT_EQ(c->List()->RowCount(), 0);
    windows.paintAll();
    windows.keyDown(vk::Down);
    windows.keyDown(vk::KeyA);
    windows.keyPress('\x01');
    windows.click(c->Form()->Window(), RowPoint(c, 0));
    windows.keyDown(vk::Return);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(CharselectTest, OwnerMayFreeTheChooserWhenItReportsAChoice) {
    // This chooser is not put in choosers, so the destructor does not free it a second time after
    // the callback does.
    auto* c = new TCharselect(
        "symtest99",
        [this](TCharselect* sender, std::int32_t ch) {
            reported.push_back(ch);
            FreeObject(sender);
        },
        "");
    c->ShowAt(50, 60);
    windows.keyDown(vk::Return);
    // Enter with the selection still on row 0 reports 33, and returning from the callback after
    // the chooser was freed must not fail.
    EXPECT_EQ(reported, std::vector<std::int32_t>{33});
}

}  // namespace

}  // namespace components_symbols_test
