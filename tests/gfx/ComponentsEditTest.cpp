#include "gfx/Components.h"

#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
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

namespace components_edit_test {

namespace vk = platform::vk;

namespace {

// The default font of the test edits: every character 33..126 is 4 pixels wide and 6
// high, the space 3. Each glyph's first column is empty; its other pixels hold 0x100000
// plus the character, so a pixel tells which character was drawn there.
constexpr int kAdvance = 4, kSpace = 3, kHeight = 6;
constexpr std::uint32_t kGlyph = 0x100000;

TMyfont* TestFont(const std::string& name, int advance) {
    if (TMyfont* f = EnsureFonts().FindFont(name)) return f;
    std::map<unsigned char, int> advances;
    for (int c = 33; c <= 126; ++c) advances[static_cast<unsigned char>(c)] = advance;
    const int width = 94 * advance;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * kHeight, 0);
    for (int c = 33; c <= 126; ++c)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 1; x < advance; ++x)
                pixels[static_cast<std::size_t>(y * width + (c - 33) * advance + x)] = kGlyph + std::uint32_t(c);
    EnsureFonts().Add(TMyfont::FromEntry(name, width, kHeight, test::F32Body(kSpace, advances, pixels)));
    return EnsureFonts().FindFont(name);
}

// Edits on a painter of a headless form, with the layout entries below, the caret
// pictures "cur1" and "cur2" (2 x 6) and the window's clipboard.
class EditTest : public test::HeadlessGfx {
protected:
    EditTest() {
        font = TestFont("editfont7", kAdvance);
        const std::string ini =
            "[Edit]\r\n"
            "Edit=editfont7,10,5,60,255\r\n"
            "Narrow=editfont7,0,20,1,0\r\n"
            "Missing=editfont7\r\n";
        layout = TInifile::CreateFromStream(test::ToBytes(ini));
        LayoutFile = layout.get();
        OpenPictures("edit.pac", {Solid("cur1.r32", 2, kHeight, 0x00FFFFFF), Solid("cur2.r32", 2, kHeight, 0x00C0C0C0)});
        form = NewForm(0, 0, 120, 40);
        painter = NewPainter(form);
        form->Show();
        windows.activate(form->Window());
    }
    ~EditTest() override {
        for (TMyedit* e : edits) FreeObject(e);
        LayoutFile = nullptr;
    }

    TMyedit* NewEdit(const std::string& key = "Edit", std::int32_t maxLength = 0) {
        auto* e = new TMyedit(painter, "Edit", key, maxLength);
        edits.push_back(e);
        e->Show();
        return e;
    }
    // An edit that has the keyboard focus.
    TMyedit* FocusedEdit(const std::string& key = "Edit", std::int32_t maxLength = 0) {
        TMyedit* e = NewEdit(key, maxLength);
        e->SetFocus();
        EXPECT_TRUE(e->Focused());
        return e;
    }
    void Press(int key, unsigned shift = 0) { windows.pressKey(key, std::nullopt, shift); }

    TMyfont* font = nullptr;
    std::unique_ptr<TInifile> layout;
    TForm* form = nullptr;
    TPaint* painter = nullptr;
    std::vector<TMyedit*> edits;
};

const std::string kSymbols = "\x01\xFC\x63\"#";         // two symbols in font 99
const std::string kBack = "\x01\xFC\xFF";               // back to the default font
const std::string kMixed = kSymbols + kBack + "ab";     // "\"#ab", fonts 99 99 7 7

TEST_F(EditTest, LayoutPlacesTheEditAndItsCaret) {
    TMyedit* e = NewEdit();
    EXPECT_EQ(10, e->Left());
    EXPECT_EQ(5, e->Top());
    EXPECT_EQ(60, e->Width());
    EXPECT_EQ(kHeight, e->Height());
    EXPECT_EQ(255u, e->SelColor);
    EXPECT_EQ(7, e->DefaultFontNo());
    EXPECT_EQ(font, e->Font());
    EXPECT_EQ(1, e->Caret());
    EXPECT_EQ(1, e->FirstChar());
    ASSERT_NE(nullptr, e->CaretImage());
    EXPECT_EQ(2, e->CaretImage()->FrameCount());
    EXPECT_EQ(10, e->CaretImage()->Left());
    EXPECT_EQ(5, e->CaretImage()->Top());
    // Shown only while the edit has the focus.
    EXPECT_FALSE(e->CaretImage()->Visible());
    TMyedit* d = NewEdit("Missing");
    EXPECT_EQ(0, d->Left());
    EXPECT_EQ(100, d->Width());
    EXPECT_EQ(0u, d->SelColor);
}

TEST_F(EditTest, TypingInsertsAtTheCaretUpToMaxLength) {
    TMyedit* e = FocusedEdit("Edit", 16);
    windows.typeText("abcdefghijklmnopq");
    EXPECT_EQ("abcdefghijklmnop", e->Text());
    EXPECT_EQ(17, e->Caret());
    EXPECT_EQ(std::string(16, '\x07'), e->FontString());
    // Control characters never go in: Enter, Tab and Escape type 13, 9 and 27.
    e->SetText("ab");
    windows.typeText("\r\x1b");
    EXPECT_EQ("ab", e->Text());
}

TEST_F(EditTest, CaretKeysMoveAndShiftSelects) {
    TMyedit* e = FocusedEdit();
    e->SetText("abc");
    EXPECT_EQ(4, e->Caret());
    // Shift+Left twice from the end selects the last two letters.
    Press(vk::Left, platform::ShiftKey);
    Press(vk::Left, platform::ShiftKey);
    EXPECT_EQ(2, e->SelStart());
    EXPECT_EQ(4, e->SelEnd());
    EXPECT_EQ(4, e->SelAnchor());
    EXPECT_EQ(2, e->Caret());
    EXPECT_EQ("bc", e->GetSelText());
    // A Right without Shift drops the selection and moves one right.
    Press(vk::Right);
    EXPECT_EQ(0, e->SelStart());
    EXPECT_EQ(3, e->Caret());
    // The selection runs from its anchor either way.
    Press(vk::Home, platform::ShiftKey);
    EXPECT_EQ("ab", e->GetSelText());
    Press(vk::End, platform::ShiftKey);
    EXPECT_EQ("c", e->GetSelText());
    Press(vk::Home);
    EXPECT_EQ(1, e->Caret());
    EXPECT_FALSE(e->HasSelection());
    Press(vk::Left);
    EXPECT_EQ(1, e->Caret());
    // Delete takes the character at the caret, Backspace the one before it.
    Press(vk::Delete);
    EXPECT_EQ("bc", e->Text());
    Press(vk::End);
    Press(vk::Back);
    EXPECT_EQ("b", e->Text());
    EXPECT_EQ(2, e->Caret());
    // Either of them removes a selection instead.
    e->SetText("abcd");
    e->SelectAll();
    EXPECT_EQ("abcd", e->GetSelText());
    Press(vk::Back);
    EXPECT_EQ("", e->Text());
    EXPECT_EQ(1, e->Caret());
}

TEST_F(EditTest, ControlArrowsJumpByWords) {
    TMyedit* e = FocusedEdit();
    e->SetText("one two  three");  // blanks at 4, 8 and 9
    struct Case {
        int key, from, to;
    };
    const Case cases[] = {
        {vk::Left, 15, 10},  // after the nearest blank
        {vk::Left, 10, 9},   // the blank right before the caret is skipped, not the one before it
        {vk::Left, 9, 5},
        {vk::Left, 5, 1},    // no blank further left: the start
        {vk::Left, 1, 1},
        {vk::Right, 1, 4},   // before the first blank
        {vk::Right, 4, 8},   // the blank at the caret is skipped
        {vk::Right, 8, 9},
        {vk::Right, 10, 14}, // no blank: before the last character
        {vk::Right, 14, 15}, // fewer than two follow: the end
        {vk::Right, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.key == vk::Left ? "left" : "right") << " from " << c.from);
        e->MoveCaret(c.from, 0);
        Press(c.key, platform::CtrlKey);
        EXPECT_EQ(c.to, e->Caret());
    }
    // With Shift the jump selects.
    e->MoveCaret(1, 0);
    Press(vk::Right, platform::CtrlKey | platform::ShiftKey);
    EXPECT_EQ("one", e->GetSelText());
}

TEST_F(EditTest, SetTextThenGetTextGivesTheSameBytes) {
    TMyedit* e = NewEdit();
    e->SetText(kMixed);
    EXPECT_EQ("\"#ab", e->Text());
    EXPECT_EQ((std::string{99, 99, 7, 7}), e->FontString());
    EXPECT_EQ(kMixed, e->GetText());
    EXPECT_EQ(5, e->Caret());
    // Default-font text carries no markup; a switch to the default font's own number is
    // the default font.
    e->SetText("plain");
    EXPECT_EQ("plain", e->GetText());
    e->SetText("\x01\xFC\x07x");
    EXPECT_EQ("x", e->GetText());
    // Markup the edit does not keep goes; a cut-off switch ends the text.
    e->SetText("a\x01\xFD" "35\x01" "b\x01\x05" "c\x01\xFC");
    EXPECT_EQ("abc", e->Text());
    // A selection starting in the symbol font carries its switch.
    e->SetText(kMixed);
    e->MoveCaret(2, 0);
    e->MoveCaret(4, platform::ShiftKey);
    EXPECT_EQ("\x01\xFC\x63#" + kBack + "a", e->GetSelText());
}

TEST_F(EditTest, ClipboardKeysCopyCutAndPasteWithMarkup) {
    TMyedit* e = FocusedEdit();
    e->AllowFonts = true;
    e->SetText(kMixed);
    e->SelectAll();
    Press('C', platform::CtrlKey);
    EXPECT_EQ(kMixed, windows.clipboardText());
    // Control+Shift+Insert copies: the control combination comes first.
    windows.setClipboardText("");
    Press(vk::Insert, platform::CtrlKey | platform::ShiftKey);
    EXPECT_EQ(kMixed, windows.clipboardText());
    EXPECT_EQ(kMixed, e->GetText());
    // Cut: Control+X and Shift+Delete.
    Press('X', platform::CtrlKey);
    EXPECT_EQ("", e->Text());
    Press('V', platform::CtrlKey);
    Press(vk::Insert, platform::ShiftKey);
    EXPECT_EQ(kMixed + kSymbols + kBack + "ab", e->GetText());
    e->MoveCaret(1, 0);
    e->MoveCaret(3, platform::ShiftKey);
    Press(vk::Delete, platform::ShiftKey);
    EXPECT_EQ(kSymbols, windows.clipboardText());
    EXPECT_EQ("ab\"#ab", e->Text());
    // Nothing selected: copy and cut leave the clipboard alone.
    windows.setClipboardText("kept");
    Press('C', platform::CtrlKey);
    Press('X', platform::CtrlKey);
    EXPECT_EQ("kept", windows.clipboardText());
}

TEST_F(EditTest, PasswordNeverReachesTheClipboard) {
    TMyedit* e = FocusedEdit();
    e->PasswordChar = '*';
    windows.typeText("secret");
    e->SelectAll();
    windows.setClipboardText("before");
    Press('C', platform::CtrlKey);
    Press(vk::Insert, platform::CtrlKey);
    Press('X', platform::CtrlKey);
    Press(vk::Delete, platform::ShiftKey);
    EXPECT_EQ("before", windows.clipboardText());
    EXPECT_EQ("secret", e->GetText());
    // Pasting into it still works.
    Press('V', platform::CtrlKey);
    EXPECT_EQ("before", e->GetText());
}

TEST_F(EditTest, PasteKeepsToMaxLengthFontsAndPrintableCharacters) {
    TMyedit* e = FocusedEdit("Edit", 16);
    windows.setClipboardText("abcdefghijklmnopqrst");
    Press('V', platform::CtrlKey);
    EXPECT_EQ("abcdefghijklmnop", e->Text());
    // After deleting the selection there is room for as many as it held.
    e->MoveCaret(3, 0);
    e->MoveCaret(6, platform::ShiftKey);
    windows.setClipboardText("123456");
    Press('V', platform::CtrlKey);
    EXPECT_EQ("ab123fghijklmnop", e->Text());
    EXPECT_EQ(6, e->Caret());

    // Line ends and other control characters are dropped; so are symbols while fonts are
    // not allowed, which typing puts in the default font instead.
    TMyedit* f = FocusedEdit();
    windows.setClipboardText("x\r\ny\t" + kSymbols + kBack + "z");
    Press('V', platform::CtrlKey);
    EXPECT_EQ("xyz", f->GetText());
    windows.keyPress('"');
    EXPECT_EQ("xyz\"", f->GetText());
    f->InsertChar(99, '#');
    EXPECT_EQ("xyz\"", f->GetText());
    f->AllowFonts = true;
    f->InsertChar(99, '#');
    f->InsertChar(7, '\x1f');
    EXPECT_EQ("xyz\"\x01\xFC\x63#", f->GetText());
    // Text pasted in a font that does not exist is measured and drawn in the default one.
    f->SetText("\x01\xFC\x4D" "ab");
    EXPECT_EQ((std::string{77, 77}), f->FontString());
    EXPECT_EQ(f->Left() + 2 * kAdvance, f->CaretImage()->Left());
}

TEST_F(EditTest, TypingIntoAFullEditScrollsSoTheCaretShows) {
    TMyedit* e = FocusedEdit();  // 60 wide: 14 characters and the 2-pixel caret fit
    windows.typeText("abcdefghijklmnopqrst");
    EXPECT_EQ(21, e->Caret());
    EXPECT_EQ(7, e->FirstChar());
    EXPECT_EQ(e->Left() + 14 * kAdvance, e->CaretImage()->Left());
    Press(vk::Home);
    EXPECT_EQ(1, e->FirstChar());
    EXPECT_EQ(e->Left(), e->CaretImage()->Left());
    Press(vk::End);
    EXPECT_EQ(7, e->FirstChar());
}

TEST_F(EditTest, CaretWiderThanTheEditStopsScrollingAtTheCaret) {
    // The caret picture (2 wide) never fits an edit 1 pixel wide; scrolling must stop
    // with the caret at the left edge instead of running past it for ever.
    TMyedit* e = FocusedEdit("Narrow");
    windows.typeText("abc");
    EXPECT_EQ("abc", e->Text());
    EXPECT_EQ(4, e->FirstChar());
    EXPECT_EQ(e->Left(), e->CaretImage()->Left());
    Press(vk::Left);
    EXPECT_EQ(3, e->FirstChar());
}

TEST_F(EditTest, ClickFocusesAndTheCaretFollowsTheFocus) {
    TMyedit* a = NewEdit();
    TMyedit* b = NewEdit("Narrow");
    std::vector<std::string> exits;
    a->OnExit = [&](TMyeditComp* sender) { exits.push_back(&sender->Edit() == a ? "a" : "other"); };
    windows.click(form->Window(), {12, 7});
    EXPECT_TRUE(a->Focused());
    EXPECT_TRUE(a->CaretImage()->IsShowing());
    // The press does not move the caret.
    a->SetText("abc");
    windows.click(form->Window(), {11, 7});
    EXPECT_EQ(4, a->Caret());

    b->SetFocus();
    EXPECT_FALSE(a->CaretImage()->Visible());
    EXPECT_EQ((std::vector<std::string>{"a"}), exits);
    // Leaving the program takes the focus away; coming back brings it again.
    a->SetFocus();
    windows.deactivateApplication();
    EXPECT_FALSE(a->CaretImage()->Visible());
    windows.activate(form->Window());
    EXPECT_TRUE(a->CaretImage()->Visible());
    // Hiding the edit hides its caret and takes its focus; a hidden edit takes none.
    a->Hide();
    EXPECT_FALSE(a->Focused());
    EXPECT_FALSE(a->CaretImage()->Visible());
    a->SetFocus();
    EXPECT_FALSE(a->Focused());
    // Without FocusOnClick a click leaves the focus where it is.
    a->Show();
    b->SetFocus();
    a->FocusOnClick = false;
    windows.click(form->Window(), {12, 7});
    EXPECT_TRUE(b->Focused());
}

// The caret blinks only where it shows: without the focus its timer sleeps, and with the
// focus it blinks on the beat it has had since the edit was made.
TEST_F(EditTest, TheCaretsTimerRunsOnlyWhileTheEditHasTheFocus) {
    TMyedit* e = NewEdit();
    TMyimagelist* caret = e->CaretImage();
    EXPECT_FALSE(caret->AnimationTimer()->GetEnabled());
    Advance(250);
    EXPECT_EQ(caret->CurrentFrame(), 1) << "two frames, two steps: round to the first";
    e->SetFocus();
    EXPECT_TRUE(caret->AnimationTimer()->GetEnabled());
    Advance(60);
    EXPECT_EQ(caret->CurrentFrame(), 2) << "the step at 300 ms";
    windows.deactivateApplication();
    EXPECT_FALSE(caret->AnimationTimer()->GetEnabled());
    windows.activate(form->Window());
    EXPECT_TRUE(caret->AnimationTimer()->GetEnabled());
    e->Hide();
    EXPECT_FALSE(caret->AnimationTimer()->GetEnabled());
}

TEST_F(EditTest, KeyDownHandlerSeesKeysFirstAndMayChangeOrEatThem) {
    TMyedit* e = FocusedEdit();
    e->SetText("abc");
    e->OnKeyDown = [&](TMyedit*, std::uint16_t& key, TShiftState) {
        if (key == vk::Left) key = vk::Home;
        if (key == vk::Back) key = 0;
    };
    Press(vk::Left);
    EXPECT_EQ(1, e->Caret());
    Press(vk::End);
    Press(vk::Back);
    EXPECT_EQ("abc", e->Text());
    e->OnKeyPress = [](TMyedit*, char& key) { key = key == 'x' ? 0 : char(key - 32); };
    windows.typeText("xyz");
    EXPECT_EQ("abcYZ", e->Text());
    // A handler may free the edit: an Enter that closes a dialog.
    e->OnKeyDown = [&](TMyedit* sender, std::uint16_t&, TShiftState) {
        edits.clear();
        FreeObject(sender);
    };
    Press(vk::Return);
    EXPECT_EQ(nullptr, form->Focus().activeControl());
}

TEST_F(EditTest, PaintDrawsCharactersSelectionAndPassword) {
    TMyedit* e = NewEdit();
    e->SetText("ab c");
    e->MoveCaret(2, 0);
    e->MoveCaret(4, platform::ShiftKey);  // "b " selected
    windows.paintAll();
    const platform::PixelImage& shown = WindowOf(form).shown();
    const int x = e->Left(), y = e->Top();
    EXPECT_EQ(kGlyph + 'a', shown.at(x + 1, y));
    EXPECT_EQ(0u, shown.at(x, y));  // the glyph's empty column
    // Selected: glyph pixels inverted, empty ones and the blank in the selection colour.
    const std::uint32_t sel = ColorToPixel(255);
    EXPECT_EQ(sel, shown.at(x + kAdvance, y));
    EXPECT_EQ(~(kGlyph + 'b'), shown.at(x + kAdvance + 1, y + kHeight - 1));
    EXPECT_EQ(sel, shown.at(x + 2 * kAdvance + kSpace - 1, y));
    EXPECT_EQ(kGlyph + 'c', shown.at(x + 2 * kAdvance + kSpace + 1, y));
    EXPECT_EQ(0u, shown.at(x + 3 * kAdvance + kSpace + 1, y));
    EXPECT_EQ(0u, shown.at(x + 1, y + kHeight));  // below the edit

    // A password edit draws and measures a star for every character.
    e->PasswordChar = '*';
    e->SetText("ab c");
    painter->InvalidateArea(0, 0, 120, 40);
    windows.paintAll();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kGlyph + '*', WindowOf(form).shown().at(x + i * kAdvance + 1, y + 2));
    EXPECT_EQ(x + 4 * kAdvance, e->CaretImage()->Left());
    EXPECT_EQ("ab c", e->GetText());
}

TEST_F(EditTest, FormSeesKeysTheFocusedEditDoesNotTakeAndTabMovesBetweenEdits) {
    std::vector<std::string> formKeys;
    form->OnKeyDown = [&](TForm*, std::uint16_t& key, std::uint32_t) {
        formKeys.push_back(std::to_string(key));
        if (key == vk::Escape) key = 0;
    };
    form->OnKeyPress = [&](TForm*, char& key) { formKeys.push_back(std::string("'") + key + "'"); };
    TMyedit* name = NewEdit("Edit", 16);
    TMyedit* password = NewEdit("Narrow", 20);
    password->PasswordChar = '*';
    // No edit has the focus: the form gets the keys.
    windows.typeText("a");
    EXPECT_EQ((std::vector<std::string>{"65", "'a'"}), formKeys);
    formKeys.clear();
    // A focused edit takes them; Tab moves to the next edit, Shift+Tab back.
    name->SetFocus();
    windows.typeText("ann");
    windows.pressKey(vk::Tab, '\t');
    EXPECT_TRUE(password->Focused());
    windows.typeText("pw");
    windows.pressKey(vk::Tab, '\t', platform::ShiftKey);
    EXPECT_TRUE(name->Focused());
    EXPECT_EQ("ann", name->GetText());
    EXPECT_EQ("pw", password->GetText());
    EXPECT_TRUE(formKeys.empty());
    // With key preview the form sees every key first and may keep it from the edit.
    form->KeyPreview = true;
    windows.typeText("s");
    windows.pressKey(vk::Escape, '\x1b');
    EXPECT_EQ((std::vector<std::string>{"83", "'s'", "27", "'\x1b'"}), formKeys);
    EXPECT_EQ("anns", name->GetText());
}

// The demo pack that the build makes: the logon's edits find their font, place and caret.
// Its fonts load into a registry of the test's own, so later tests do not find them.
class DemoEditTest : public test::HeadlessGfx {
protected:
    DemoEditTest() : saved_(Fonts) { Fonts = &fonts_; }
    ~DemoEditTest() override { Fonts = saved_; }

private:
    TFonts* saved_;
    TFonts fonts_;
};

TEST_F(DemoEditTest, LogonEditsComeFromTheDemoPackWithABlinkingCaret) {
    const std::string path = TAV_BINARY_DIR "/data/data.pac";
    Mypacks().Open(path);
    const std::unique_ptr<TMymem> settings = Mypacks().LoadToStream("settings.ini");
    const auto ini = TInifile::CreateFromStream({settings->GetMemory(), std::size_t(settings->GetSize())});
    LayoutFile = ini.get();
    TForm* form = NewForm(0, 0, 400, 200);
    TPaint* painter = NewPainter(form);
    auto* edit = new TMyedit(painter, "Logon", "Nameedit", 16);
    EXPECT_EQ("font1", edit->Font()->Name());
    EXPECT_EQ(1, edit->DefaultFontNo());
    EXPECT_EQ(160, edit->Width());
    EXPECT_EQ(10, edit->CaretImage()->FrameCount());
    // 100 ms a frame: lit for the first five, dark for the next five, then round again.
    EXPECT_EQ(1, edit->CaretImage()->CurrentFrame());
    Advance(500);
    EXPECT_EQ(6, edit->CaretImage()->CurrentFrame());
    Advance(500);
    EXPECT_EQ(1, edit->CaretImage()->CurrentFrame());
    FreeObject(edit);
    LayoutFile = nullptr;
    Mypacks().Close(path);
}

}  // namespace

}  // namespace components_edit_test
