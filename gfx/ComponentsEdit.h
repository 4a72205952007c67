#pragma once
#include "gfx/MyGfx.h"
#include "platform/KeyFocus.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TMyimagelist;

// ---- Text edit -----------------------------------------------------------------------

class TMyedit;

// The holder of an edit's keyboard focus: the stand-in for the hidden, zero-size windowed
// control on the painter's form. It takes the arrow keys itself; its key and focus events
// go to its edit.
class TMyeditComp final : public platform::FocusControl {
public:
    TMyeditComp(platform::FocusScope& scope, TMyedit& edit);
    TMyedit& Edit() const { return *edit_; }

    void keyDown(int& virtualKey, unsigned shift) override;
    void keyPress(char& cp1252) override;
    void focusGained() override;
    void focusLost(platform::FocusControl* next) override;
    bool wantsArrows() const override { return true; }

private:
    TMyedit* edit_;
};

// The drawn single-line text edit (chat inputs, the logon name and password). Every
// character carries its own font number, so symbols of the symbol font can stand between
// ordinary letters; the text goes in and out with the font markup. Positions are 1-based:
// the caret stands before character Caret (1 .. length + 1), and a selection covers
// SelStart .. SelEnd - 1 (SelStart 0: none).
class TMyedit : public TMygfx {
public:
    using TExitEvent = std::function<void(TMyeditComp* sender)>;
    using TKeyDownEvent = std::function<void(TMyedit* sender, std::uint16_t& key, TShiftState shift)>;
    using TKeyPressEvent = std::function<void(TMyedit* sender, char& key)>;

    // Joins Owner's tree, hidden, placed by the layout entry Key of Section: font (which
    // must exist), left (0), top (0), width (100), selection colour (0); the height is the
    // font's. The caret animation (pictures "cur1", "cur2", ... or zero-padded numbers,
    // 100 ms a frame) is a sibling in Owner, shown only while the edit has the focus.
    // MaxLength 0 is unlimited.
    TMyedit(TMygfx* owner, const std::string& section, const std::string& key, std::int32_t maxLength);

    // The edit lost the keyboard focus; Sender is the focus control.
    TExitEvent OnExit;
    // Before the edit handles a key; Key may be changed, 0 = handled.
    TKeyDownEvent OnKeyDown;
    // Before a typed character is inserted; Key may be changed, below 32 = dropped.
    TKeyPressEvent OnKeyPress;
    // 0: none; else drawn and measured in place of every character. A password edit
    // never gives its text to the clipboard.
    char PasswordChar = 0;
    // False: only characters in the default font can be inserted (typing always is).
    bool AllowFonts = false;
    // Platform colour behind selected characters.
    TColor SelColor = 0;
    // 0: unlimited; else the most characters typing and pasting accept.
    std::int32_t MaxLength = 0;
    // A left click on the edit gives it the focus.
    bool FocusOnClick = true;

    TMyfont* Font() const { return font_; }
    // The characters, without markup, and one font number a character.
    const std::string& Text() const { return text_; }
    const std::string& FontString() const { return fontString_; }
    std::int32_t Length() const { return static_cast<std::int32_t>(text_.size()); }
    std::int32_t Caret() const { return caret_; }
    std::int32_t FirstChar() const { return firstChar_; }
    std::int32_t SelStart() const { return selStart_; }
    std::int32_t SelEnd() const { return selEnd_; }
    std::int32_t SelAnchor() const { return selAnchor_; }
    bool HasSelection() const { return selStart_ > 0 && selEnd_ > selStart_; }
    // The number that ends the default font's name (font2 gives 2).
    std::int32_t DefaultFontNo() const { return defaultFontNo_; }
    TMyimagelist* CaretImage() const { return caretImage_; }
    TMyeditComp& FocusControl() const { return *focusControl_; }
    // The scope the focus control belongs to: its painter's form's, or for a painter
    // without a form the edit's own, which no window routes keys to; none once the form
    // has gone.
    platform::FocusScope* FocusScope() const { return focusControl_->scope(); }
    bool Focused() const { return focusControl_->focused(); }

    // Reads S with the font markup: characters get the current font number, which starts
    // as the default one. No length or character check. Then no selection, the caret at
    // the end, the first character visible.
    void SetText(std::string_view s);
    // The whole text with the markup: a switch before each character whose font differs
    // from the one before (the first one from the default), 255 for the default font.
    std::string GetText() const;
    // The same for the selected characters; empty without a selection.
    std::string GetSelText() const;
    // Ignored for a character below 32, and for a font other than the default one unless
    // AllowFonts. Deletes the selection, then inserts at the caret while MaxLength allows.
    void InsertChar(std::int32_t fontNo, char ch);
    void DeleteSelection();
    // Pos is kept to 1 .. length + 1. With the Shift bit the selection runs from where it
    // started to Pos; without, a selection is dropped. True when it redrew.
    bool MoveCaret(std::int32_t pos, TShiftState shift);
    void SelectAll();
    // Gives the edit the keyboard focus when its window can give it; nothing otherwise.
    void SetFocus();
    // Moves FirstChar so that the caret and its picture fit in the edit, and places the
    // caret picture. True when FirstChar changed.
    bool ScrollToCaret();

    // The clipboard keys; a password edit neither copies nor cuts.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // The key events of the focus control (after OnKeyDown and OnKeyPress).
    void HandleKeyDown(std::uint16_t key, TShiftState shift);
    void HandleKeyPress(char ch);

    void Paint(const TRect& rect) override;
    void SetZOrder(std::int32_t z) override;
    void ShowHook() override;
    void HideHook() override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

protected:
    ~TMyedit() override;

private:
    friend class TMyeditComp;
    void FocusGained();
    void FocusLost(TMyeditComp* sender);
    // The font that draws and measures font number n.
    TMyfont* FontOf(std::uint8_t fontNo) const;
    std::int32_t CharWidth(std::int32_t index) const;
    std::string Markup(std::int32_t from, std::int32_t to) const;
    void DeleteRange(std::int32_t from, std::int32_t to);
    void ShowCaret(bool on);
    std::uint8_t DefaultByte() const { return static_cast<std::uint8_t>(defaultFontNo_); }
    void Redraw();

    TMyfont* font_ = nullptr;
    std::string text_;
    std::string fontString_;
    std::int32_t caret_ = 1;
    TMyimagelist* caretImage_ = nullptr;
    std::int32_t firstChar_ = 1;
    std::unique_ptr<platform::FocusScope> ownScope_;
    std::unique_ptr<TMyeditComp> focusControl_;
    std::int32_t selStart_ = 0;
    std::int32_t selEnd_ = 0;
    std::int32_t selAnchor_ = 0;
    std::int32_t defaultFontNo_ = 0;
    // Fonts never go once loaded, so each number is looked up once.
    mutable std::array<TMyfont*, 256> fontCache_{};
};
