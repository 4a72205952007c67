/*
 * Implements a drawn single-line edit whose text is kept beside a second string of equal length
 * holding one font number per character, plus the focus control that links it to the platform's
 * keyboard focus. Keys reach TMyeditComp first, pass through the edit's OnKeyDown or OnKeyPress
 * under a CallGuard, then go to HandleKeyDown or HandleKeyPress. Those change text_ and
 * fontString_ together and finish with ScrollToCaret and Redraw. Text enters and leaves through
 * the font markup, where the edit's default font is written as FontMarkup::DefaultFont. All
 * positions are 1-based, so every string index subtracts one.
 */
#include "gfx/ComponentsEdit.h"

#include "gfx/ComponentsMarkup.h"
#include "gfx/ComponentsTexts.h"
#include "gfx/Form.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

#include <algorithm>
#include <limits>

// ---- Text edit -----------------------------------------------------------------------

namespace {

// The window system's clipboard, once the application is there.
platform::WindowSystem* Clipboard() { return Application ? &Application->Windows() : nullptr; }

}  // namespace

TMyeditComp::TMyeditComp(platform::FocusScope& scope, TMyedit& edit) : platform::FocusControl(scope), edit_(&edit) {}

// The key is narrowed to 16 bits for the handler, and whatever the handler leaves is written back
// to virtualKey for the platform; a key set to 0 skips HandleKeyDown.
void TMyeditComp::keyDown(int& virtualKey, unsigned shift) {
    TMyedit* edit = edit_;
    auto key = static_cast<std::uint16_t>(virtualKey);
    if (edit->OnKeyDown) {
        // The handler may free the edit (and with it this control): the lock defers that.
        CallGuard guard(*edit);
        edit->OnKeyDown(edit, key, shift);
        // A true result means the edit must not be touched again, so the method returns before
        // writing the key back.
        if (guard.unlock()) return;
    }
    virtualKey = key;
    if (key != 0) edit->HandleKeyDown(key, shift);
}

// Unlike keyDown there is no zero check: HandleKeyPress itself drops anything below 32, which is
// how a handler discards a character.
void TMyeditComp::keyPress(char& cp1252) {
    TMyedit* edit = edit_;
    char key = cp1252;
    if (edit->OnKeyPress) {
        CallGuard guard(*edit);
        edit->OnKeyPress(edit, key);
        if (guard.unlock()) return;
    }
    cp1252 = key;
    edit->HandleKeyPress(key);
}

void TMyeditComp::focusGained() { edit_->FocusGained(); }

void TMyeditComp::focusLost(platform::FocusControl*) { edit_->FocusLost(this); }

TMyedit::TMyedit(TMygfx* owner, const std::string& section, const std::string& key, std::int32_t maxLength)
    : MaxLength(maxLength) {
    // The focus scope is that of the form of the owner's painter, when the painter is a TPaint
    // with a form; otherwise the edit owns a scope, so focusControl_ always has one.
    auto* painter = owner ? dynamic_cast<TPaint*>(owner->Painter()) : nullptr;
    platform::FocusScope* scope = painter && painter->Form() ? &painter->Form()->Focus() : nullptr;
    if (!scope) {
        ownScope_ = std::make_unique<platform::FocusScope>();
        scope = ownScope_.get();
    }
    focusControl_ = std::make_unique<TMyeditComp>(*scope, *this);
    SetParent(owner);

    // Layout fields are read in order: font name, left, top, width, selection colour; a missing
    // number takes the default given to NextInt.
    TLayoutEntry entry(section, key);
    const std::string fontName = entry.NextText();
    font_ = EnsureFonts().GetFont(fontName);
    const std::int32_t left = entry.NextInt(0);
    const std::int32_t top = entry.NextInt(0);
    const std::int32_t width = entry.NextInt(100);
    SelColor = static_cast<TColor>(entry.NextInt(0));
    SetPosition(left, top);
    SetSize(width, font_->Height());
    // Fixed from the loaded font's name; InsertChar, PasteFromClipboard and DefaultByte all
    // compare against it.
    defaultFontNo_ = FontMarkup::FontNumberOfName(font_->Name());

    // The caret picture is made in the owner, not under the edit, and given the edit's z-order so
    // it draws at the same level.
    caretImage_ = TMyimagelist::Create(owner, 0, 0);
    caretImage_->AddSequence("cur");
    caretImage_->Transparent = true;
    caretImage_->FrameInterval = 100;
    caretImage_->Animate(0, 0, 0);
    caretImage_->SetZOrder(ZOrder());
    // With no text yet, caret_ and firstChar_ are both 1, so this places the caret picture at
    // Left(), Top().
    ScrollToCaret();
}

// The caret picture belongs to the owner's tree, so the edit frees it itself.
TMyedit::~TMyedit() {
    FreeObject(caretImage_);
    focusControl_.reset();
}

// The default number returns font_ without touching the cache; the cache has 256 slots, so any
// byte indexes it.
TMyfont* TMyedit::FontOf(std::uint8_t fontNo) const {
    if (fontNo == DefaultByte()) return font_;
    TMyfont*& cached = fontCache_[fontNo];
    // A font number that names no font (markup pasted from elsewhere) draws in the
    // default font rather than ending the program.
    if (!cached) cached = EnsureFonts().FontByNumber(fontNo, font_);
    return cached;
}

std::int32_t TMyedit::CharWidth(std::int32_t index) const {
    // With a PasswordChar every character is measured as that character, but still in its own font
    // number's font.
    const char ch = PasswordChar ? PasswordChar : text_[static_cast<std::size_t>(index - 1)];
    return FontOf(static_cast<std::uint8_t>(fontString_[static_cast<std::size_t>(index - 1)]))
        ->TextWidth(std::string_view(&ch, 1));
}

void TMyedit::Redraw() {
    // Nothing is invalidated while the edit is hidden; showing it later paints it anyway.
    if (IsShowing()) Invalidate(AbsRect());
}

// Example: markup switching to font 3 before "ab", then to DefaultFont before "c", gives text
// "abc" and font bytes 3, 3, default.
void TMyedit::SetText(std::string_view s) {
    text_.clear();
    fontString_.clear();
    std::uint8_t font = DefaultByte();
    FontMarkup::Reader reader(s);
    FontMarkup::Token t;
    while (reader.Next(t)) {
        if (t.Kind == FontMarkup::TokenKind::FontSwitch) {
            // The markup's default marker is stored as the edit's own default byte, so GetText
            // writes it back as the marker.
            font = t.Byte == FontMarkup::DefaultFont ? DefaultByte() : t.Byte;
        } else if (t.Kind == FontMarkup::TokenKind::Char) {
            text_ += static_cast<char>(t.Byte);
            fontString_ += static_cast<char>(font);
        }
    }
    selStart_ = selEnd_ = selAnchor_ = 0;
    caret_ = Length() + 1;
    firstChar_ = 1;
    ScrollToCaret();
    Redraw();
}

// Covers from .. to - 1. Because previous starts at the default byte, all-default text has no
// switches; font bytes default, 3, 3, default give a switch to 3 before the second character and
// DefaultFont before the fourth.
std::string TMyedit::Markup(std::int32_t from, std::int32_t to) const {
    std::string out;
    std::uint8_t previous = DefaultByte();
    for (std::int32_t i = from; i < to; ++i) {
        const auto font = static_cast<std::uint8_t>(fontString_[static_cast<std::size_t>(i - 1)]);
        if (font != previous) {
            out += FontMarkup::FontSwitch(font == DefaultByte() ? FontMarkup::DefaultFont : font);
            previous = font;
        }
        out += text_[static_cast<std::size_t>(i - 1)];
    }
    return out;
}

std::string TMyedit::GetText() const { return Markup(1, Length() + 1); }

std::string TMyedit::GetSelText() const { return HasSelection() ? Markup(selStart_, selEnd_) : std::string(); }

// Removes from .. to - 1 from both strings, keeping them the same length.
void TMyedit::DeleteRange(std::int32_t from, std::int32_t to) {
    const auto at = static_cast<std::size_t>(from - 1), count = static_cast<std::size_t>(to - from);
    text_.erase(at, count);
    fontString_.erase(at, count);
}

void TMyedit::InsertChar(std::int32_t fontNo, char ch) {
    if (static_cast<std::uint8_t>(ch) < 32) return;
    if (fontNo != defaultFontNo_ && !AllowFonts) return;
    if (selStart_ != 0) DeleteSelection();
    // When the edit is full the selection is still deleted and the edit redrawn, but nothing is
    // inserted.
    if (MaxLength == 0 || Length() < MaxLength) {
        const auto at = static_cast<std::size_t>(caret_ - 1);
        text_.insert(at, 1, ch);
        fontString_.insert(at, 1, static_cast<char>(static_cast<std::uint8_t>(fontNo)));
        ++caret_;
        ScrollToCaret();
    }
    Redraw();
}

void TMyedit::DeleteSelection() {
    if (selStart_ == 0) return;
    // std::max turns a selection whose end lies before its start into an empty range rather than a
    // negative count.
    DeleteRange(selStart_, std::max(selStart_, selEnd_));
    if (selStart_ < firstChar_) firstChar_ = selStart_;
    caret_ = selStart_;
    selStart_ = selEnd_ = selAnchor_ = 0;
    Redraw();
    ScrollToCaret();
}

bool TMyedit::MoveCaret(std::int32_t pos, TShiftState shift) {
    pos = std::clamp(pos, 1, Length() + 1);
    bool redrew = false;
    if (shift & ssShift) {
        // The first shifted move anchors the selection at the old caret. Example: caret 5,
        // Shift+Left to 4 gives anchor 5 and SelStart 4, SelEnd 5, covering character 4.
        if (selStart_ == 0) selStart_ = selEnd_ = selAnchor_ = caret_;
        selStart_ = std::min(selAnchor_, pos);
        selEnd_ = std::max(selAnchor_, pos);
        Redraw();
        redrew = true;
    } else if (selStart_ != 0) {
        selStart_ = selEnd_ = selAnchor_ = 0;
        Redraw();
        redrew = true;
    }
    if (pos != caret_) {
        caret_ = pos;
        // A scroll redraws only if the selection code has not already done so, so the edit is
        // invalidated at most once.
        if (ScrollToCaret() && !redrew) {
            Redraw();
            redrew = true;
        }
    }
    return redrew;
}

void TMyedit::SelectAll() {
    // Empty text leaves SelStart 0, since the range 1 .. 1 would select nothing.
    if (text_.empty()) return;
    selStart_ = selAnchor_ = 1;
    selEnd_ = Length() + 1;
    caret_ = Length() + 1;
    firstChar_ = 1;
    ScrollToCaret();
    Redraw();
}

void TMyedit::SetFocus() {
    platform::FocusScope* scope = FocusScope();
    if (!scope || !scope->enabled()) return;
    // Refused for a hidden edit, where the system raised an error that nobody wanted.
    if (scope->setActiveControl(focusControl_.get())) (void)focusControl_->setFocus();
}

bool TMyedit::ScrollToCaret() {
    bool changed = false;
    if (caret_ < firstChar_) {
        firstChar_ = caret_;
        changed = true;
    }
    const std::int32_t caretWidth = caretImage_ ? caretImage_->Width() : 0;
    const std::int32_t right = Left() + Width();
    std::int32_t x = Left();
    // Example: Left 10, Width 50, a caret 2 wide, characters 8 wide, caret 8, FirstChar 1: x is 66
    // and 66 + 2 > 60, so one character scrolls out, giving x 58 and FirstChar 2, and 58 + 2 fits.
    for (std::int32_t i = firstChar_; i < caret_; ++i) x += CharWidth(i);
    // Stops with the caret at the left edge: a caret picture wider than the edit never
    // fits, and scrolling on would run past the caret for ever.
    while (x + caretWidth > right && firstChar_ < caret_) {
        x -= CharWidth(firstChar_);
        ++firstChar_;
        changed = true;
    }
    if (caretImage_) caretImage_->SetPosition(x, Top());
    return changed;
}

void TMyedit::CopyToClipboard() {
    platform::WindowSystem* clipboard = Clipboard();
    // Clipboard() is null until the application exists; then copying silently does nothing.
    if (PasswordChar || !HasSelection() || !clipboard) return;
    clipboard->setClipboardText(GetSelText());
}

void TMyedit::CutToClipboard() {
    platform::WindowSystem* clipboard = Clipboard();
    if (PasswordChar || !HasSelection() || !clipboard) return;
    clipboard->setClipboardText(GetSelText());
    DeleteSelection();
}

void TMyedit::PasteFromClipboard() {
    platform::WindowSystem* clipboard = Clipboard();
    if (!clipboard) return;
    const std::string clip = clipboard->clipboardText();
    if (clip.empty()) return;
    if (selStart_ != 0) DeleteSelection();
    // What InsertChar would take one character at a time, inserted at once: a long
    // clipboard text into an unlimited edit would otherwise cost a copy per character.
    std::string chars, fonts;
    std::int32_t font = defaultFontNo_;
    // Room is measured after the selection is deleted: MaxLength 10 with 8 characters takes 2. A
    // room of 0 or less takes nothing.
    const std::int32_t room = MaxLength == 0 ? std::numeric_limits<std::int32_t>::max() : MaxLength - Length();
    FontMarkup::Reader reader(clip);
    FontMarkup::Token t;
    while (reader.Next(t) && static_cast<std::int64_t>(chars.size()) < room) {
        if (t.Kind == FontMarkup::TokenKind::FontSwitch) {
            font = t.Byte == FontMarkup::DefaultFont ? defaultFontNo_ : t.Byte;
        } else if (t.Kind == FontMarkup::TokenKind::Char) {
            // Characters skipped here do not use up the room, so later acceptable characters can
            // still fill it.
            if (t.Byte < 32 || (font != defaultFontNo_ && !AllowFonts)) continue;
            chars += static_cast<char>(t.Byte);
            fonts += static_cast<char>(static_cast<std::uint8_t>(font));
        }
    }
    if (!chars.empty()) {
        const auto at = static_cast<std::size_t>(caret_ - 1);
        text_.insert(at, chars);
        fontString_.insert(at, fonts);
        caret_ += static_cast<std::int32_t>(chars.size());
        ScrollToCaret();
    }
    Redraw();
}

void TMyedit::HandleKeyDown(std::uint16_t key, TShiftState shift) {
    const bool control = shift & ssCtrl, withShift = shift & ssShift;
    const std::int32_t length = Length();
    switch (key) {
    case platform::vk::Back:
        if (HasSelection()) {
            DeleteSelection();
        } else {
            // Backspace without a selection also clears an empty selection's marks, then deletes
            // the character before the caret: caret 3 removes character 2.
            selStart_ = selEnd_ = selAnchor_ = 0;
            if (caret_ > 1) {
                DeleteRange(caret_ - 1, caret_);
                --caret_;
                ScrollToCaret();
            }
            Redraw();
        }
        break;
    case platform::vk::Insert:
        // Ctrl+Insert copies and Shift+Insert pastes; Ctrl wins when both are held.
        if (control)
            CopyToClipboard();
        else if (withShift)
            PasteFromClipboard();
        break;
    case 'C':
        if (control) CopyToClipboard();
        break;
    case 'X':
        if (control) CutToClipboard();
        break;
    case 'V':
        if (control) PasteFromClipboard();
        break;
    case 'A':
        if (control) SelectAll();
        break;
    case platform::vk::Delete:
        // Shift+Delete cuts; without a selection Delete removes the character at the caret, which
        // stays where it is.
        if (withShift) {
            CutToClipboard();
        } else if (HasSelection()) {
            DeleteSelection();
        } else {
            selStart_ = selEnd_ = selAnchor_ = 0;
            if (caret_ <= length) DeleteRange(caret_, caret_ + 1);
            Redraw();
        }
        break;
    case platform::vk::Left: {
        // Example: in "ab cd" with the caret at 6, Ctrl+Left stops at the blank at 3 and moves to
        // 4, before "c"; from caret 1 the position becomes 0 and MoveCaret raises it to 1.
        std::int32_t pos = caret_ - 1;
        if (control) {
            // Just after the nearest blank, looking from two characters left of the caret.
            std::int32_t i = caret_ - 2;
            while (i > 0 && text_[static_cast<std::size_t>(i - 1)] != ' ') --i;
            pos = i + 1;
        }
        if (!MoveCaret(pos, shift)) Redraw();
        break;
    }
    case platform::vk::Right: {
        // Example: in "ab cd" with the caret at 1, Ctrl+Right stops at the blank at 3, before it;
        // at the end, position 7 is lowered to 6 by MoveCaret.
        std::int32_t pos = caret_ + 1;
        if (control) {
            // Before the first blank at least two characters right of the caret.
            std::int32_t i = caret_ + 1;
            while (i < length && text_[static_cast<std::size_t>(i - 1)] != ' ') ++i;
            pos = i;
        }
        if (!MoveCaret(pos, shift)) Redraw();
        break;
    }
    case platform::vk::Home:
        if (!MoveCaret(1, shift)) Redraw();
        break;
    case platform::vk::End:
        if (!MoveCaret(length + 1, shift)) Redraw();
        break;
    default:
        break;
    }
}

void TMyedit::HandleKeyPress(char ch) {
    if (static_cast<std::uint8_t>(ch) < 32) return;
    // Typed characters are in the default font, whatever AllowFonts says.
    InsertChar(defaultFontNo_, ch);
}

void TMyedit::FocusGained() { ShowCaret(IsShowing()); }

void TMyedit::FocusLost(TMyeditComp* sender) {
    ShowCaret(false);
    if (OnExit) {
        CallGuard guard(*this);
        // Nothing follows the handler, so the result of unlock needs no check.
        OnExit(sender);
        (void)guard.unlock();
    }
}

void TMyedit::ShowCaret(bool on) {
    if (!caretImage_) return;
    if (on)
        caretImage_->Show();
    else
        caretImage_->Hide();
}

void TMyedit::SetZOrder(std::int32_t z) {
    TMygfx::SetZOrder(z);
    // The caret follows, over the edit.
    if (caretImage_) caretImage_->SetZOrder(z);
}

void TMyedit::ShowHook() {
    TMygfx::ShowHook();
    // The caret is not shown here; it appears only when the focus control gains the focus.
    focusControl_->setVisible(true);
}

void TMyedit::HideHook() {
    TMygfx::HideHook();
    ShowCaret(false);
    // Last: taking the focus fires OnExit.
    focusControl_->setVisible(false);
}

void TMyedit::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t, bool inside, bool&) {
    // Focus only: the caret does not move to the pointer, and the press stays unhandled.
    if ((shift & ssLeft) && inside && IsShowing() && FocusOnClick) (void)focusControl_->setFocus();
}

void TMyedit::Paint(const TRect& rect) {
    TMygfx::Paint(rect);
    TPBitmap* dest = Painter() ? Painter()->BackBuffer() : nullptr;
    if (!dest) return;
    const std::int32_t y = OriginY();
    std::int32_t x = OriginX();
    const bool selection = HasSelection();
    // Drawing stops once x passes the right edge of the rectangle being painted.
    for (std::int32_t i = firstChar_; i <= Length() && x < rect.Right; ++i) {
        TMyfont* font = FontOf(static_cast<std::uint8_t>(fontString_[static_cast<std::size_t>(i - 1)]));
        const char ch = PasswordChar ? PasswordChar : text_[static_cast<std::size_t>(i - 1)];
        const bool selected = selection && i >= selStart_ && i < selEnd_;
        if (selected) font->Strip().SetBackColor(SelColor);
        x += font->DrawTextToPBitmap(*dest, rect, x, y, std::string_view(&ch, 1));
        // The background is set back to 0 after each selected character, so later text drawn in
        // the same font is not highlighted.
        if (selected) font->Strip().SetBackColor(0);
    }
}
