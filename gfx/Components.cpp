/*
 * Interface widgets on the TMygfx tree, with the look-ups they share: language texts and layout
 * entries from ini files, a cache of sound data played by name, window frames cut from corner
 * pictures, and a font markup of an escape byte, a code and its data, which the text edit, the
 * list and the chat rows read and write. Widgets are placed from comma-separated layout entries
 * read field by field through TLayoutEntry, with a default for each missing or bad number. The
 * multi-column list draws into its own bitmap and is moved through its scroll bar, whose OnChange
 * it detaches while it moves rows itself. Handlers are copied before they are called, and widgets
 * whose handlers may free them hold a CallGuard and stop once a release is requested.
 */
#include "gfx/Components.h"

#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Form.h"
#include "gfx/MyApplication.h"
#include "platform/Sound.h"
#include "platform/SystemMessage.h"
#include "platform/Text.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// ==== Language texts, layout entries, sounds and window frames =======================

// ---- Language texts ------------------------------------------------------------------

TInifile* LanguageFile = nullptr;
// While LayoutFile is null, every layout entry reads as empty, so each widget falls back to the
// defaults of its NextInt calls.
TInifile* LayoutFile = nullptr;

// An empty key gives an empty text even when a default is passed. With no language file the
// default comes back unread, and an empty section is read as "Message".
std::string GetLangTextDef(const std::string& section, const std::string& key, const std::string& def) {
    if (key.empty()) return {};
    if (!LanguageFile) return def;
    return LanguageFile->ReadString(section.empty() ? "Message" : section, key, def);
}

std::string GetLangText(const std::string& section, const std::string& key) {
    return GetLangTextDef(section, key, {});
}

// Builds the numbered form of a key: number 3 and key "Start" give "3_Start".
std::string GameKey(std::int32_t number, const std::string& key) { return std::to_string(number) + "_" + key; }

std::string GetGameLangText(const std::string& section, const std::string& key, std::int32_t number) {
    return GetLangTextDef(section, GameKey(number, key), {});
}

// ---- Layout entries ------------------------------------------------------------------

std::string GetLayoutEntry(const std::string& section, const std::string& key) {
    // An entry that is missing, or a missing layout file, gives an empty string, which
    // TLayoutEntry turns into default values.
    if (!LayoutFile) return {};
    return LayoutFile->ReadString(section, key, {});
}

// Takes leading blanks and one sign, then digits only. Anything else gives def: an empty field, a
// lone sign, a trailing blank or a value outside int32. For example, "  -12" gives -12, while "12
// " and "-" give def.
std::int32_t LayoutInt(std::string_view field, std::int32_t def) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    if (i == field.size()) return def;
    std::int64_t value = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c < '0' || c > '9') return def;
        value = value * 10 + (c - '0');
        // The running value may reach one past the int32 maximum, so "-2147483648" can still be
        // negated into range. The same magnitude without a sign is refused after the loop.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return def;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return def;
    return static_cast<std::int32_t>(value);
}

// Only a field that CompareTextCp1252 finds equal to "true" counts. Every other field, the empty
// one included, is false.
bool LayoutBool(std::string_view field) { return platform::CompareTextCp1252(field, "true") == 0; }

// Each call takes one comma item off the front of rest_, so the fields come back in the order the
// layout lists them.
std::string TLayoutEntry::NextText() {
    std::string item;
    NextCommaItem(rest_, item);
    return item;
}

// A field that is missing or not a whole number gives def.
std::int32_t TLayoutEntry::NextInt(std::int32_t def) { return LayoutInt(NextText(), def); }

bool TLayoutEntry::NextBool() { return LayoutBool(NextText()); }

// The language text may hold several comma items; a caption uses only the first, and the rest are
// dropped.
std::string GetCaption(const std::string& section, const std::string& key) {
    std::string text = GetLangText(section, key);
    std::string first;
    NextCommaItem(text, first);
    return first;
}

// ---- Sounds ----------------------------------------------------------------------------

bool SoundEnabled = true;

namespace {

platform::Sound* gSoundOutput = nullptr;
std::unique_ptr<TSoundCache> gSoundCache;

}  // namespace

// The output is only remembered here. PlaySoundByName fills the cache whether an output is set or
// not, and plays only while one is set.
void SetSoundOutput(platform::Sound* sound) { gSoundOutput = sound; }
platform::Sound* SoundOutput() { return gSoundOutput; }
TSoundCache* SoundCache() { return gSoundCache.get(); }

// A binary search over entries_, which Add keeps sorted by CompareTextCp1252. It returns the first
// index whose name does not sort before name, or the size when none does.
std::size_t TSoundCache::LowerBound(std::string_view name) const {
    std::size_t lo = 0, hi = entries_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (platform::CompareTextCp1252(entries_[mid].name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A name is found only at its LowerBound place and only when it compares equal there. Otherwise
// the result is -1.
std::int32_t TSoundCache::IndexOf(std::string_view name) const {
    const std::size_t i = LowerBound(name);
    if (i < entries_.size() && platform::CompareTextCp1252(entries_[i].name, name) == 0)
        return static_cast<std::int32_t>(i);
    return -1;
}

// A name already cached gets its new data and a fresh chance to play, because refused is reset. A
// new name is inserted at its sorted place. Either way the result is the entry's index.
std::int32_t TSoundCache::Add(const std::string& name, std::unique_ptr<TMymem> data) {
    const std::size_t i = LowerBound(name);
    if (i < entries_.size() && platform::CompareTextCp1252(entries_[i].name, name) == 0) {
        entries_[i].data = std::move(data);
        entries_[i].refused = false;
    } else {
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i), Entry{name, std::move(data), false});
    }
    return static_cast<std::int32_t>(i);
}

// The index must come from IndexOf. Entries after it move down by one, so indices taken before the
// call no longer hold.
void TSoundCache::Delete(std::int32_t index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Sound data is loaded from the pack on first use and kept. Data that loads empty is reported and
// not cached, so each later call tries the pack again. An entry whose playing once raised stays
// silent until Add replaces it.
void PlaySoundByName(const std::string& name) {
    if (!SoundEnabled || name.empty()) return;
    if (!gSoundCache) gSoundCache = std::make_unique<TSoundCache>();

    std::int32_t index = gSoundCache->IndexOf(name);
    if (index < 0) {
        auto data = std::make_unique<TMymem>();
        Mypacks().Load3(name, *data);  // a missing entry raises to the caller
        if (data->GetSize() == 0) {
            platform::ShowSystemMessage("Error", "Failed to load sound " + name);
            return;
        }
        index = gSoundCache->Add(name, std::move(data));
    }
    // The sound is cached even without an output, so an output set later plays it from the cache.
    if (!gSoundOutput) return;

    // The index comes from IndexOf or Add just above, and nothing has changed the cache since, so
    // it is valid.
    TSoundCache::Entry& entry = gSoundCache->entries_[static_cast<std::size_t>(index)];
    if (entry.refused) return;
    try {
        (void)gSoundOutput->PlayWave(entry.data->Bytes(), entry.name);
    } catch (const std::exception& e) {
        // A sound is never worth failing its caller: a click or a game event goes on
        // without it. Said once, so a bad entry in a hover sound does not flood stderr.
        entry.refused = true;
        std::fprintf(stderr, "Sound not played: %s\n", platform::Cp1252ToUtf8(e.what()).c_str());
    }
}

void StopAllSounds() {
    if (gSoundOutput) gSoundOutput->StopAll();
}

// Frees the cached data of one name; the next play of that name loads it again from the pack.
void FreeSoundByName(const std::string& name) {
    if (!gSoundCache) return;
    const std::int32_t index = gSoundCache->IndexOf(name);
    if (index >= 0) gSoundCache->Delete(index);
}

// Drops every cached sound and forgets the output without calling StopAll on it.
void ResetSounds() {
    gSoundCache.reset();
    gSoundOutput = nullptr;
}

// ---- Window frames -------------------------------------------------------------------

BitmapRef Webwindow;
// Both frames are loaded by name on first need and kept until ResetWindowFrames.
BitmapRef Stdwindow;

void LoadWebwindowFrame() {
    if (!Webwindow) Webwindow = TMybitmap::CreateNamed("Webwindow");
}

void LoadStdwindowFrame() {
    if (!Stdwindow) Stdwindow = TMybitmap::CreateNamed("Stdwindow");
}

// Builds a width by height frame from the four corners of frame. The left and top parts come from
// frame's top-left corner, and the right and bottom parts from its right and bottom edges. For
// example, a 100x80 picture and a 31x21 target give w2 15 and h2 10: the top-right block is x
// 84..100 at (15, 0), and the bottom-left block is y 69..80 at (0, 10).
BitmapRef MakeFrameFromQuarters(TMybitmap& frame, std::int32_t width, std::int32_t height) {
    const std::int32_t w2 = width / 2, h2 = height / 2;
    const std::int32_t sw = frame.Width(), sh = frame.Height();
    BitmapRef result = TMybitmap::Create(width, height);
    // A block with nothing in it (a frame 1 pixel wide or high) is left out rather than
    // handed to the rectangle check, which refuses empty rectangles.
    const auto block = [&](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t x,
                           std::int32_t y) {
        if (r > l && b > t) frame.CopyRectTo(l, t, r, b, *result, x, y);
    };
    block(0, 0, w2, h2, 0, 0);
    block(sw - (width - w2), 0, sw, h2, w2, 0);
    block(0, sh - (height - h2), w2, sh, 0, h2);
    block(sw - (width - w2), sh - (height - h2), sw, sh, w2, h2);
    return result;
}

// Loads the standard frame picture if needed, then cuts a frame of the given size from its
// corners.
BitmapRef MakeStdwindowFrame(std::int32_t width, std::int32_t height) {
    LoadStdwindowFrame();
    return MakeFrameFromQuarters(*Stdwindow, width, height);
}

// The next Load or MakeStdwindowFrame call loads the pictures again by name.
void ResetWindowFrames() {
    Webwindow.reset();
    Stdwindow.reset();
}

// ==== Font markup and the text edit ===================================================

namespace FontMarkup {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Returns one token per call. A plain byte is Char. Escape, SwitchCode and a font byte make
// FontSwitch. Escape, SkipCode, digits and a closing escape make PixelSkip. Escape and any other
// code make Other. A sequence cut off at the end of the text ends the reading. A skip that is
// unclosed or larger than MaxSkip yields no token, and reading goes on after it.
bool Reader::Next(Token& token) {
    const std::size_t size = text_.size();
    while (pos_ < size) {
        const auto b = static_cast<std::uint8_t>(text_[pos_]);
        if (b != static_cast<std::uint8_t>(Escape)) {
            token = {TokenKind::Char, b, 0};
            ++pos_;
            return true;
        }
        // An escape as the last byte, or one followed only by its code, cannot start a token, so
        // the reader stops there.
        if (size - pos_ < 2) break;
        const auto code = static_cast<std::uint8_t>(text_[pos_ + 1]);
        if (code == SwitchCode) {
            if (size - pos_ < 3) break;
            token = {TokenKind::FontSwitch, static_cast<std::uint8_t>(text_[pos_ + 2]), 0};
            pos_ += 3;
            return true;
        }
        if (code != SkipCode) {
            token = {TokenKind::Other, code, 0};
            pos_ += 2;
            return true;
        }
        // A pixel skip: digits closed by byte 1. Without digits only the two code bytes
        // go, so a byte 1 that follows them still starts a sequence of its own.
        std::size_t i = pos_ + 2;
        std::int32_t value = 0;
        while (i < size && isDigit(text_[i])) {
            // The value is held at MaxSkip + 1, so a long run of digits never overflows and still
            // counts as too large.
            value = std::min(value * 10 + (text_[i] - '0'), MaxSkip + 1);
            ++i;
        }
        const bool digits = i > pos_ + 2;
        const bool closed = digits && i < size && text_[i] == Escape;
        // A closed skip also consumes its closing escape. An unclosed one stops on the byte after
        // the digits, which is read next as a token of its own.
        pos_ = closed ? i + 1 : i;
        if (closed && value <= MaxSkip) {
            token = {TokenKind::PixelSkip, 0, value};
            return true;
        }
    }
    pos_ = size;
    return false;
}

// Gives three bytes: the escape, SwitchCode and the font byte. Reader::Next reads them back as one
// FontSwitch token.
std::string FontSwitch(std::uint8_t font) { return {Escape, static_cast<char>(SwitchCode), static_cast<char>(font)}; }

// For example, 12 pixels give the escape, SkipCode, the digits '1' and '2' and a closing escape.
std::string PixelSkip(std::int32_t pixels) {
    return std::string{Escape, static_cast<char>(SkipCode)} + std::to_string(pixels) + Escape;
}

// A text shorter than two bytes, or one not starting with the escape, is plain. RichCellCode marks
// a rich cell whose body follows. Any other code byte is taken as an icon number, with the text
// after it.
Cell ReadCell(std::string_view text) {
    if (text.size() < 2 || text[0] != Escape) return {CellKind::Plain, 0, text};
    const auto code = static_cast<std::uint8_t>(text[1]);
    if (code == RichCellCode) return {CellKind::Rich, 0, text.substr(2)};
    return {CellKind::Icon, code, text.substr(2)};
}

// Reads the digits at the end of the name: "font12" gives 12, and a name without trailing digits
// gives 0. The value is capped at the int32 maximum.
std::int32_t FontNumberOfName(std::string_view name) {
    std::size_t start = name.size();
    while (start > 0 && isDigit(name[start - 1])) --start;
    std::int64_t value = 0;
    for (std::size_t i = start; i < name.size(); ++i)
        value = std::min<std::int64_t>(value * 10 + (name[i] - '0'), std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value);
}

}  // namespace FontMarkup

// ---- Text edit -----------------------------------------------------------------------

namespace {

// The window system's clipboard, once the application is there.
platform::WindowSystem* Clipboard() { return Application ? &Application->Windows() : nullptr; }

}  // namespace

TMyeditComp::TMyeditComp(platform::FocusScope& scope, TMyedit& edit) : platform::FocusControl(scope), edit_(&edit) {}

// The handler sees the key as a 16-bit copy it may change; whatever it leaves is written back to
// virtualKey. A key set to 0 stops the edit's own handling. A true from unlock ends the call
// before the edit is touched again.
void TMyeditComp::keyDown(int& virtualKey, unsigned shift) {
    TMyedit* edit = edit_;
    auto key = static_cast<std::uint16_t>(virtualKey);
    if (edit->OnKeyDown) {
        // The handler may free the edit (and with it this control): the lock defers that.
        CallGuard guard(*edit);
        edit->OnKeyDown(edit, key, shift);
        if (guard.unlock()) return;
    }
    virtualKey = key;
    if (key != 0) edit->HandleKeyDown(key, shift);
}

// Works like keyDown. A handler that sets the key to 0 still reaches HandleKeyPress, which ignores
// bytes below 32.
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

// Focus goes through the form of the owner's TPaint painter when there is one; otherwise the edit
// makes a scope of its own. The layout gives font, left, top, width (100 by default) and the
// selection colour, and the height is one line of the font. The caret picture is made before
// ScrollToCaret, which positions it.
TMyedit::TMyedit(TMygfx* owner, const std::string& section, const std::string& key, std::int32_t maxLength)
    : MaxLength(maxLength) {
    auto* painter = owner ? dynamic_cast<TPaint*>(owner->Painter()) : nullptr;
    platform::FocusScope* scope = painter && painter->Form() ? &painter->Form()->Focus() : nullptr;
    if (!scope) {
        ownScope_ = std::make_unique<platform::FocusScope>();
        scope = ownScope_.get();
    }
    focusControl_ = std::make_unique<TMyeditComp>(*scope, *this);
    SetParent(owner);

    TLayoutEntry entry(section, key);
    const std::string fontName = entry.NextText();
    font_ = EnsureFonts().GetFont(fontName);
    const std::int32_t left = entry.NextInt(0);
    const std::int32_t top = entry.NextInt(0);
    const std::int32_t width = entry.NextInt(100);
    SelColor = static_cast<TColor>(entry.NextInt(0));
    SetPosition(left, top);
    SetSize(width, font_->Height());
    defaultFontNo_ = FontMarkup::FontNumberOfName(font_->Name());

    caretImage_ = TMyimagelist::Create(owner, 0, 0);
    caretImage_->AddSequence("cur");
    caretImage_->Transparent = true;
    caretImage_->FrameInterval = 100;
    caretImage_->Animate(0, 0, 0);
    caretImage_->SetZOrder(ZOrder());
    ScrollToCaret();
}

TMyedit::~TMyedit() {
    FreeObject(caretImage_);
    focusControl_.reset();
}

// Any font number other than DefaultByte is looked up once and kept in fontCache_, so later calls
// cost an array access.
TMyfont* TMyedit::FontOf(std::uint8_t fontNo) const {
    if (fontNo == DefaultByte()) return font_;
    TMyfont*& cached = fontCache_[fontNo];
    // A font number that names no font (markup pasted from elsewhere) draws in the
    // default font rather than ending the program.
    if (!cached) cached = EnsureFonts().FontByNumber(fontNo, font_);
    return cached;
}

// index is 1-based. With a PasswordChar, each position is measured as that character, but still in
// the font stored for that position.
std::int32_t TMyedit::CharWidth(std::int32_t index) const {
    const char ch = PasswordChar ? PasswordChar : text_[static_cast<std::size_t>(index - 1)];
    return FontOf(static_cast<std::uint8_t>(fontString_[static_cast<std::size_t>(index - 1)]))
        ->TextWidth(std::string_view(&ch, 1));
}

void TMyedit::Redraw() {
    if (IsShowing()) Invalidate(AbsRect());
}

// Parses markup into two parallel strings with one byte per character: text_ for the text and
// fontString_ for its font. A switch to DefaultFont is stored as DefaultByte. Skips and other
// codes are dropped, while control bytes are kept here, unlike in InsertChar. The caret ends up
// after the last character with no selection.
void TMyedit::SetText(std::string_view s) {
    text_.clear();
    fontString_.clear();
    std::uint8_t font = DefaultByte();
    FontMarkup::Reader reader(s);
    FontMarkup::Token t;
    while (reader.Next(t)) {
        if (t.Kind == FontMarkup::TokenKind::FontSwitch) {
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

// The inverse of SetText for 1-based positions from up to, but not including, to. A switch is
// written only where the font changes from the one before. Because the start counts as the default
// font, plain text comes out with no markup; "ab" with b in font 3 gives 'a', a FontSwitch(3) and
// 'b'.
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

// Returns an empty string when nothing is selected; otherwise the selection is returned with its
// font markup.
std::string TMyedit::GetSelText() const { return HasSelection() ? Markup(selStart_, selEnd_) : std::string(); }

// Deletes 1-based positions from up to, but not including, to in both strings, so text_ and
// fontString_ stay the same length.
void TMyedit::DeleteRange(std::int32_t from, std::int32_t to) {
    const auto at = static_cast<std::size_t>(from - 1), count = static_cast<std::size_t>(to - from);
    text_.erase(at, count);
    fontString_.erase(at, count);
}

// Bytes below 32 are refused, and so is a font other than the default unless AllowFonts is set. A
// selection is replaced. MaxLength 0 means no limit; at the limit nothing is inserted, but the
// edit still redraws. For example, MaxLength 5 with 5 characters keeps the text as it is.
void TMyedit::InsertChar(std::int32_t fontNo, char ch) {
    if (static_cast<std::uint8_t>(ch) < 32) return;
    if (fontNo != defaultFontNo_ && !AllowFonts) return;
    if (selStart_ != 0) DeleteSelection();
    if (MaxLength == 0 || Length() < MaxLength) {
        const auto at = static_cast<std::size_t>(caret_ - 1);
        text_.insert(at, 1, ch);
        fontString_.insert(at, 1, static_cast<char>(static_cast<std::uint8_t>(fontNo)));
        ++caret_;
        ScrollToCaret();
    }
    Redraw();
}

// selStart_ 0 means nothing is selected. The end is taken as at least the start, and the caret
// lands where the selection began.
void TMyedit::DeleteSelection() {
    if (selStart_ == 0) return;
    DeleteRange(selStart_, std::max(selStart_, selEnd_));
    if (selStart_ < firstChar_) firstChar_ = selStart_;
    caret_ = selStart_;
    selStart_ = selEnd_ = selAnchor_ = 0;
    Redraw();
    ScrollToCaret();
}

// pos is first held to 1..Length+1. With Shift, the first move fixes the anchor at the old caret
// and the selection spans anchor to pos: caret 4 and Shift+Left give anchor 4 and the selection
// 3..4. The result tells the caller whether a redraw already happened.
bool TMyedit::MoveCaret(std::int32_t pos, TShiftState shift) {
    pos = std::clamp(pos, 1, Length() + 1);
    bool redrew = false;
    if (shift & ssShift) {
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
        if (ScrollToCaret() && !redrew) {
            Redraw();
            redrew = true;
        }
    }
    return redrew;
}

// Does nothing on an empty text. Otherwise the whole text is selected, with the anchor at 1 and
// the caret after the last character.
void TMyedit::SelectAll() {
    if (text_.empty()) return;
    selStart_ = selAnchor_ = 1;
    selEnd_ = Length() + 1;
    caret_ = Length() + 1;
    firstChar_ = 1;
    ScrollToCaret();
    Redraw();
}

// A scope that is missing or disabled takes no focus. The control gets the focus only after the
// scope has accepted it as its active control.
void TMyedit::SetFocus() {
    platform::FocusScope* scope = FocusScope();
    if (!scope || !scope->enabled()) return;
    // Refused for a hidden edit, where the system raised an error that nobody wanted.
    if (scope->setActiveControl(focusControl_.get())) (void)focusControl_->setFocus();
}

// Keeps the caret in view. A caret left of the view moves the view to it. The code then measures
// from firstChar_ to the caret and drops characters off the left until the caret picture fits
// inside the edit. The result is whether firstChar_ changed, so the caller knows whether the text
// must be redrawn.
bool TMyedit::ScrollToCaret() {
    bool changed = false;
    if (caret_ < firstChar_) {
        firstChar_ = caret_;
        changed = true;
    }
    const std::int32_t caretWidth = caretImage_ ? caretImage_->Width() : 0;
    const std::int32_t right = Left() + Width();
    std::int32_t x = Left();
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

// A password edit never puts its text on the clipboard. Copy and cut hand over the selection with
// its font markup, which paste reads back.
void TMyedit::CopyToClipboard() {
    platform::WindowSystem* clipboard = Clipboard();
    if (PasswordChar || !HasSelection() || !clipboard) return;
    clipboard->setClipboardText(GetSelText());
}

void TMyedit::CutToClipboard() {
    platform::WindowSystem* clipboard = Clipboard();
    if (PasswordChar || !HasSelection() || !clipboard) return;
    clipboard->setClipboardText(GetSelText());
    DeleteSelection();
}

// Reads the clipboard's markup the way SetText does, but keeps InsertChar's limits: no bytes below
// 32, and other fonts only with AllowFonts. Text is inserted at the caret.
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
    // The room is measured after the selection was deleted. With a limit of 10 and 7 characters
    // left, at most 3 characters are pasted and the rest of the clipboard is dropped.
    const std::int32_t room = MaxLength == 0 ? std::numeric_limits<std::int32_t>::max() : MaxLength - Length();
    FontMarkup::Reader reader(clip);
    FontMarkup::Token t;
    while (reader.Next(t) && static_cast<std::int64_t>(chars.size()) < room) {
        if (t.Kind == FontMarkup::TokenKind::FontSwitch) {
            font = t.Byte == FontMarkup::DefaultFont ? defaultFontNo_ : t.Byte;
        } else if (t.Kind == FontMarkup::TokenKind::Char) {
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

// Backspace and Delete remove the selection, or otherwise one character. Ctrl+Insert copies and
// Shift+Insert pastes. Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste. Left, Right, Home and End
// move the caret, and Shift extends the selection. Each move redraws when MoveCaret did not.
void TMyedit::HandleKeyDown(std::uint16_t key, TShiftState shift) {
    const bool control = shift & ssCtrl, withShift = shift & ssShift;
    const std::int32_t length = Length();
    switch (key) {
    case platform::vk::Back:
        if (HasSelection()) {
            DeleteSelection();
        } else {
            selStart_ = selEnd_ = selAnchor_ = 0;
            // With the caret at 1 there is nothing before it, so only the selection is cleared and
            // the edit redraws.
            if (caret_ > 1) {
                DeleteRange(caret_ - 1, caret_);
                --caret_;
                ScrollToCaret();
            }
            Redraw();
        }
        break;
    case platform::vk::Insert:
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
    case platform::vk::Delete:
        if (withShift) {
            CutToClipboard();
        } else if (HasSelection()) {
            DeleteSelection();
        } else {
            selStart_ = selEnd_ = selAnchor_ = 0;
            // A caret at Length+1 has no character after it to delete.
            if (caret_ <= length) DeleteRange(caret_, caret_ + 1);
            Redraw();
        }
        break;
    case platform::vk::Left: {
        std::int32_t pos = caret_ - 1;
        if (control) {
            // Just after the nearest blank, looking from two characters left of the caret.
            std::int32_t i = caret_ - 2;
            while (i > 0 && text_[static_cast<std::size_t>(i - 1)] != ' ') --i;
            // For example, "ab cd" with the caret at 6 looks from position 4, stops on the blank
            // at 3 and puts the caret at 4, before "cd".
            pos = i + 1;
        }
        if (!MoveCaret(pos, shift)) Redraw();
        break;
    }
    case platform::vk::Right: {
        std::int32_t pos = caret_ + 1;
        if (control) {
            // Before the first blank at least two characters right of the caret.
            std::int32_t i = caret_ + 1;
            while (i < length && text_[static_cast<std::size_t>(i - 1)] != ' ') ++i;
            // For example, "ab cd" with the caret at 1 starts at 2, stops on the blank at 3 and
            // puts the caret at 3, before that blank.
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
    // Bytes below 32 (Enter, Tab, Backspace) are handled by HandleKeyDown or nowhere, never
    // inserted.
    if (static_cast<std::uint8_t>(ch) < 32) return;
    // Typed characters are in the default font, whatever AllowFonts says.
    InsertChar(defaultFontNo_, ch);
}

// A hidden edit that gains the focus does not show its caret.
void TMyedit::FocusGained() { ShowCaret(IsShowing()); }

// The caret goes before OnExit runs. Nothing follows the handler, so the guard's answer is not
// needed.
void TMyedit::FocusLost(TMyeditComp* sender) {
    ShowCaret(false);
    if (OnExit) {
        CallGuard guard(*this);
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

// Without this call the caret would stay at its old z order when the edit moves up or down.
void TMyedit::SetZOrder(std::int32_t z) {
    TMygfx::SetZOrder(z);
    // The caret follows, over the edit.
    if (caretImage_) caretImage_->SetZOrder(z);
}

// Making the focus control visible lets SetFocus and clicks reach the edit again.
void TMyedit::ShowHook() {
    TMygfx::ShowHook();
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

// Draws one character at a time from firstChar_ until x passes the right side of the rect. A
// selected character is drawn on SelColor through the font's strip, and the back colour is set
// back to 0 right after, because the same font draws other text too.
void TMyedit::Paint(const TRect& rect) {
    TMygfx::Paint(rect);
    TPBitmap* dest = Painter() ? Painter()->BackBuffer() : nullptr;
    if (!dest) return;
    const std::int32_t y = OriginY();
    std::int32_t x = OriginX();
    const bool selection = HasSelection();
    for (std::int32_t i = firstChar_; i <= Length() && x < rect.Right; ++i) {
        TMyfont* font = FontOf(static_cast<std::uint8_t>(fontString_[static_cast<std::size_t>(i - 1)]));
        const char ch = PasswordChar ? PasswordChar : text_[static_cast<std::size_t>(i - 1)];
        const bool selected = selection && i >= selStart_ && i < selEnd_;
        if (selected) font->Strip().SetBackColor(SelColor);
        x += font->DrawTextToPBitmap(*dest, rect, x, y, std::string_view(&ch, 1));
        if (selected) font->Strip().SetBackColor(0);
    }
}

// ==== Labels, progress bar and countdown ==============================================

namespace {

// A named picture shared with whoever opened it first.
BitmapRef NamedPicture(const std::string& name) {
    // The name is looked up in lower case; when no picture of that name is loaded yet, one is
    // created.
    if (TMybitmap* found = EnsureGreatBitmap().FindNamed(platform::LowerCp1252(name))) return BitmapRef::Share(found);
    return TMybitmap::CreateNamed(name);
}

// One word cut from the front of a text to be wrapped.
struct Word {
    // A word holds its text with its trailing hyphen, but without the blank that ended it.
    std::string text;
    bool lineBreak = false;  // a CR (with its LF) ends the line
    bool lostBlank = false;  // the blank that ended it was taken off
};

// rest must not be empty. A CR, with an LF after it, gives a line break. Otherwise the word runs
// through the first blank or hyphen, or up to a CR, or to the end. "ab cd" gives "ab" with
// lostBlank and leaves "cd"; "x-y" gives "x-".
Word TakeWord(std::string_view& rest) {
    Word w;
    if (rest.front() == '\r') {
        rest.remove_prefix(rest.size() > 1 && rest[1] == '\n' ? 2 : 1);
        w.lineBreak = true;
        return w;
    }
    std::size_t end = rest.size();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == ' ' || rest[i] == '-') {
            end = i + 1;
            break;
        }
        if (rest[i] == '\r') {
            end = i;
            break;
        }
    }
    w.text = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
    // A word made of one blank alone keeps it, so blanks that follow one another are not lost.
    if (w.text.size() > 1 && w.text.back() == ' ') {
        w.text.pop_back();
        w.lostBlank = true;
    }
    return w;
}

}  // namespace

// right 0 sizes the label to its text and keeps it so (autoWidth_); bottom 0 makes it one line
// high. The centred and right marquee kinds become a marquee with that alignment. A multi-line
// label gets a scroll bar two pixels right of it, and a single line is centred in the height.
TText::TText(TMygfx* owner, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
             const std::string& text, TMyfont* font, std::int32_t kind)
    : font_(font), lineHeight_(font ? font->Height() : 0) {
    SetParent(owner);
    TMygfx::SetPosition(left, top);
    std::int32_t width = 0;
    if (right != 0) {
        width = right - left;
    } else {
        width = font_ ? font_->TextWidth(text) : 0;
        autoWidth_ = true;
    }
    if (bottom == 0) bottom = top + lineHeight_;
    TMygfx::SetSize(width, bottom - top);
    if (kind == KindMarqueeCentred) {
        kind = KindMarquee;
        align_ = AlignCentre;
    } else if (kind == KindMarqueeRight) {
        kind = KindMarquee;
        align_ = AlignRight;
    }
    marquee_ = kind == KindMarquee;
    multiLine_ = kind == KindMultiLine;
    if (marquee_) {
        marqueeTimer_ = new TMyTimer;
        marqueeTimer_->SetInterval(15);
        marqueeTimer_->OnTimer = [this](TMyTimer*) { MarqueeTick(); };
    }
    if (multiLine_) {
        visibleLines_ = lineHeight_ > 0 ? std::max<std::int32_t>(1, (bottom - top) / lineHeight_) : 1;
        lineCount_ = 0;
        scrollBar_ = new TScrollbar(owner, right + 2, top, bottom - top, [this](TMyObject*) { Refresh(); }, "List");
        // The bar writes null into scrollBar_ when it is freed, so the label never reaches a freed
        // bar.
        scrollBar_->SetHolder(&scrollBar_);
    }
    textTop_ = multiLine_ ? 0 : (Height() - lineHeight_) / 2;
    if (!text.empty()) SetText(text);
    EnsureGreatBitmap().AddProgress(1);
}

// The holder is cleared first, so the bar's destructor does not write into the label being
// destroyed.
TText::~TText() {
    if (scrollBar_) {
        scrollBar_->SetHolder(nullptr);
        FreeObject(scrollBar_);
    }
    FreeObject(marqueeTimer_);
}

std::int32_t TText::FirstLine() const { return scrollBar_ ? scrollBar_->Position() : 0; }

// Layout fields: left, top, right and bottom (10 each by default), then the kind, with the rest of
// the entry as the font name ("font1" when empty). The text is the language text of the same
// section and key.
TText* TText::Create2(TMygfx* owner, const std::string& section, const std::string& key) {
    TLayoutEntry entry(section, key);
    const std::int32_t left = entry.NextInt(10), top = entry.NextInt(10), right = entry.NextInt(10),
                       bottom = entry.NextInt(10), kind = entry.NextInt(0);
    const std::string fontName = entry.Rest().empty() ? std::string("font1") : entry.Rest();
    auto* label = new TText(owner, left, top, right, bottom, GetLangText(section, key),
                            EnsureFonts().GetFont(fontName), kind);
    label->Show();
    return label;
}

bool TText::MarqueeRunning() const { return marqueeTimer_ && marqueeTimer_->GetEnabled(); }

// A changed multi-line text is wrapped once to count its lines, and the bar starts at the top with
// one position per first line: 12 lines with 5 visible give 8 positions. The same text takes the
// other branch, so Refresh on a multi-line label keeps the scroll position and only measures the
// width.
void TText::SetText(const std::string& text) {
    if (multiLine_ && text != text_) {
        text_ = text;
        lineCount_ = static_cast<std::int32_t>(WrapLines().size());
        if (scrollBar_) {
            scrollBar_->SetPosition(0);
            scrollBar_->SetCount(lineCount_ > visibleLines_ ? lineCount_ - visibleLines_ + 1 : 0);
        }
    } else {
        text_ = text;
        textWidth_ = font_ ? font_->TextWidth(text_) : 0;
    }
    if (autoWidth_) {
        const bool showing = IsShowing();
        if (showing) Hide();
        TMygfx::SetWidth(textWidth_);
        if (showing) Show();
    } else if (IsShowing()) {
        Invalidate(AbsRect());
    }
}

// After an explicit width, later texts no longer resize the label.
void TText::SetWidth(std::int32_t width) {
    TMygfx::SetWidth(width);
    autoWidth_ = false;
}

// Greedy wrapping: words are added to the current line while the line fits Width. With room for
// "ab cd" but not for "ab cd ef", the text "ab cd ef" gives "ab cd" and "ef".
std::vector<std::string> TText::WrapLines() const {
    std::vector<std::string> lines;
    std::string current;
    // Words go back together with the blank they lost; a hyphen keeps its word joined.
    bool joinBlank = false;
    std::string_view rest = text_;
    const auto width = [this](const std::string& s) { return font_ ? font_->TextWidth(s) : 0; };
    while (!rest.empty()) {
        Word w = TakeWord(rest);
        if (w.lineBreak) {
            // An empty line is kept as a single blank, so it still takes a row.
            lines.push_back(current.empty() ? std::string(" ") : current);
            current.clear();
            joinBlank = false;
            continue;
        }
        std::string candidate = current.empty() ? w.text : current + (joinBlank ? " " : "") + w.text;
        // A word wider than the label on a line of its own takes the line, cut at the
        // edge, rather than leaving an empty line before it.
        if (current.empty() || width(candidate) <= Width()) {
            current = std::move(candidate);
        } else {
            lines.push_back(current);
            current = w.text;
        }
        // The flag comes from the word just placed: after "x-" nothing was lost, so "x-" and "y"
        // join as "x-y".
        joinBlank = w.lostBlank;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// n is 1-based. The text is wrapped again on each call, so the line follows the current width.
std::string TText::GetLine(std::int32_t n) const {
    if (n < 1) return {};
    const std::vector<std::string> lines = WrapLines();
    return std::size_t(n) <= lines.size() ? lines[std::size_t(n) - 1] : std::string();
}

void TText::Refresh() { SetText(text_); }

// A multi-line label draws visibleLines_ lines from FirstLine. A single line is moved right by its
// alignment only when it is narrower than the label, and left by the marquee offset.
void TText::Paint(const TRect& rect) {
    TMygfx::Paint(rect);
    TPBitmap* dest = Painter() ? Painter()->BackBuffer() : nullptr;
    if (!dest || !font_) return;
    std::vector<std::string> lines;
    if (multiLine_) {
        const std::vector<std::string> all = WrapLines();
        const std::int32_t first = FirstLine();
        for (std::int32_t i = 0; i < visibleLines_ && std::size_t(first + i) < all.size(); ++i)
            lines.push_back(all[std::size_t(first + i)]);
    } else {
        lines.push_back(text_);
    }
    std::int32_t offset = 0;
    // Wrapped lines are always drawn from the left edge.
    if (!multiLine_ && textWidth_ < Width()) {
        if (align_ == AlignCentre) offset = (Width() - textWidth_) / 2;
        if (align_ == AlignRight) offset = Width() - textWidth_;
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        font_->DrawTextToPBitmap(*dest, rect, OriginX() + offset - marqueeOffset_,
                                 OriginY() + textTop_ + static_cast<std::int32_t>(i) * lineHeight_, lines[i]);
}

void TText::ShowHook() {
    TMygfx::ShowHook();
    if (scrollBar_) scrollBar_->Show();
}

// Hiding stops the marquee and puts the text back at its start for the next show.
void TText::HideHook() {
    TMygfx::HideHook();
    if (marqueeTimer_) marqueeTimer_->SetEnabled(false);
    marqueeOffset_ = 0;
    if (scrollBar_) scrollBar_->Hide();
}

// Hovering starts the marquee only for text wider than the label. Leaving stops it and repaints
// the text at offset 0.
void TText::MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, bool inside, bool&) {
    if (!IsShowing() || !marqueeTimer_) return;
    if (inside) {
        if (!marqueeTimer_->GetEnabled() && textWidth_ > Width()) {
            pauseTicks_ = 0;
            marqueeForward_ = 1;
            marqueeOffset_ = 0;
            marqueeTimer_->SetEnabled(true);
            MarqueeTick();
        }
    } else if (marqueeTimer_->GetEnabled()) {
        marqueeTimer_->SetEnabled(false);
        marqueeOffset_ = 0;
        Invalidate(AbsRect());
    }
}

// Moves 2 pixels a tick until the text's right end shows, pauses 10 ticks, returns to 0 and pauses
// again. With width 100 and text 150, the tick from 48 reaches 48 + 100 + 2 = 150, so the offset
// is held at 50 and the direction turns.
void TText::MarqueeTick() {
    if (pauseTicks_ > 0) {
        --pauseTicks_;
        return;
    }
    if (marqueeForward_) {
        const std::int32_t old = marqueeOffset_;
        marqueeOffset_ += 2;
        if (old + Width() + 2 >= textWidth_) {
            marqueeOffset_ = textWidth_ - Width();
            marqueeForward_ = 0;
            pauseTicks_ = 10;
        }
    } else {
        marqueeOffset_ -= 2;
        if (marqueeOffset_ <= 0) {
            marqueeOffset_ = 0;
            marqueeForward_ = 1;
            pauseTicks_ = 10;
        }
    }
    Invalidate(AbsRect());
}

// Computes size * value / max in 64 bits, rounded to nearest with ties to even, and clamps the
// result to int32. For size 100 and max 8, value 1 gives 12.5, which rounds to 12, and value 3
// gives 37.5, which rounds to 38. max must not be 0; SetPosition checks that first.
std::int32_t ProgressLength(std::int32_t size, std::int32_t value, std::int32_t max) {
    const std::int64_t num = std::int64_t(size) * value;
    const bool negative = (num < 0) != (max < 0);
    const std::uint64_t a = num < 0 ? std::uint64_t(-num) : std::uint64_t(num);
    const std::uint64_t b = max < 0 ? std::uint64_t(-std::int64_t(max)) : std::uint64_t(max);
    std::uint64_t q = a / b;
    const std::uint64_t twiceRest = 2 * (a % b);
    if (twiceRest > b || (twiceRest == b && (q & 1))) ++q;
    const std::int64_t signedQ = negative ? -std::int64_t(q) : std::int64_t(q);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(signedQ, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The bar takes the picture's size. With an empty clip it shows nothing until SetPosition.
TProgress::TProgress(TMygfx* owner, std::int32_t left, std::int32_t top, const std::string& image,
                     std::int32_t direction)
    : direction_(static_cast<std::uint8_t>(direction)) {
    HoldBitmap(NamedPicture(image));
    SetMasked(true);
    SetParent(owner);
    TMygfx::SetPosition(left, top);
    TMygfx::SetSize(Bitmap()->Width(), Bitmap()->Height());
    SetClipRect({});
}

// Shows the part of the picture that matches the value, growing from the side the direction names;
// the default grows from the left. Width 200, Max 50 and value 20 give a length of 80: clip {0, 0,
// 80, h}, or {120, 0, 200, h} for GrowLeft. An unchanged length skips the repaint.
void TProgress::SetPosition(std::int32_t value) {
    position_ = value;
    if (Max == 0) {
        SetClipRect({});
        shown_ = 0;
        return;
    }
    const std::int32_t w = Width(), h = Height();
    const std::int32_t length = ProgressLength(direction_ == GrowDown || direction_ == GrowUp ? h : w, value, Max);
    if (length == shown_) return;
    switch (direction_) {
        case GrowDown: SetClipRect({0, 0, w, length}); break;
        case GrowLeft: SetClipRect({w - length, 0, w, h}); break;
        case GrowUp: SetClipRect({0, h - length, w, h}); break;
        default: SetClipRect({0, 0, length, h}); break;
    }
    shown_ = length;
    // The new clip rectangle invalidated the bar; a painter without a window has
    // nothing to update.
    if (IsShowing())
        if (auto* painter = dynamic_cast<TPaint*>(Painter())) painter->Update();
}

// The label comes from the layout. The one-second timer reports how many intervals passed, and
// Tick subtracts all of them at once.
TCountdown::TCountdown(TMygfx* owner, const std::string& section, const std::string& key, TNotifyEvent onExpire,
                       std::string templ)
    : OnExpire(std::move(onExpire)), template_(std::move(templ)) {
    label_ = TText::Create2(owner, section, key);
    timer_ = new TMyTimer;
    timer_->SetInterval(1000);
    timer_->OnTimerCount = [this](TMyTimer*, std::int32_t count) { Tick(count); };
}

TCountdown::~TCountdown() {
    FreeObject(timer_);
    FreeObject(label_);
}

bool TCountdown::Running() const { return timer_->GetEnabled(); }

// seconds of 0 or less resumes from the time left and keeps the warned state. warnAt of 0 or less
// keeps the earlier warning point.
void TCountdown::Start(std::int32_t seconds, std::int32_t warnAt) {
    if (seconds > 0) {
        remaining_ = seconds;
        warned_ = false;
    }
    if (warnAt > 0) warnAt_ = warnAt;
    UpdateText();
    timer_->SetEnabled(true);
    if (!visible_) Show();
}

void TCountdown::Stop() { timer_->SetEnabled(false); }

void TCountdown::StopAndHide() {
    timer_->SetEnabled(false);
    visible_ = false;
    label_->Hide();
}

void TCountdown::Show() {
    visible_ = true;
    label_->Show();
}

// A template gets the plain number of seconds. Without one the text is m:ss: 125 gives "2:05".
void TCountdown::UpdateText() {
    if (!template_.empty()) {
        label_->SetText(FillPlaceholders(std::to_string(remaining_), template_));
        return;
    }
    const std::int32_t seconds = remaining_ % 60;
    label_->SetText(std::to_string(remaining_ / 60) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds));
}

// The warning fires once, on the tick that first reaches warnAt or less. At 0 the timer stops and
// OnExpire runs, and the label keeps the last time it showed.
void TCountdown::Tick(std::int32_t count) {
    // A handler may free the countdown; it goes once this tick is done with it.
    CallGuard guard(*this);
    remaining_ -= count;
    if (remaining_ > 0) {
        if (!warned_ && warnAt_ > 0 && remaining_ <= warnAt_) {
            warned_ = true;
            if (OnWarning) {
                const TNotifyEvent handler = OnWarning;
                handler(this);
                // The warning handler asked for the countdown to be freed, so it is not touched
                // again.
                if (ReleaseRequested()) return;
            }
        }
        UpdateText();
    } else {
        timer_->SetEnabled(false);
        remaining_ = 0;
        if (OnExpire) {
            const TNotifyEvent handler = OnExpire;
            handler(this);
        }
    }
}

// ==== Buttons and check boxes =========================================================

TRollover::TRollover(TMygfx* owner, const std::string& section, const std::string& key, const std::string& image,
                     TNotifyEvent onClick, std::int32_t number) {
    // A number above 0 turns both the layout key and the picture name into the numbered key. Frame
    // 1 is the picture's "on" form, shown on hover or when down, and frame 2 is its "of" form. A
    // picture without its "on" form ends the program.
    std::string layoutKey = key;
    std::string picture = image;
    if (number > 0) {
        layoutKey = GameKey(number, key);
        picture = layoutKey;
    }
    SetParent(owner);
    if (!picture.empty() && !GfxExists(picture + "on"))
        platform::FatalExit("error", "File not found " + picture + "on");
    images_ = TMyimagelist::Create(this, 0, 0);
    if (!picture.empty()) {
        images_->AddFrameNamed(picture + "on");
        images_->AddFrameNamed(picture + "of");
        SetSize(images_->Width(), images_->Height());
    }
    images_->Show();
    OnClick = std::move(onClick);
    if (!section.empty()) LoadLayout(section, layoutKey);
    EnsureGreatBitmap().AddProgress(10);
}

TRollover::~TRollover() {
    FreeObject(captionText_);
    FreeObject(images_);
}

// Layout fields: left, top and the transparency flag. The rest is the caption font when a graphic
// of that name exists. The caption is the first comma item of the language text.
void TRollover::LoadLayout(const std::string& section, const std::string& key) {
    TLayoutEntry entry(section, key);
    const std::int32_t left = entry.NextInt(0), top = entry.NextInt(0);
    const bool transparent = entry.NextBool();
    if (!entry.Rest().empty() && GfxExists(entry.Rest())) CaptionFont = EnsureFonts().GetFont(entry.Rest());
    SetPosition(left, top);
    SetTransparent(transparent);
    if (!GetLangText(section, key).empty()) SetCaption(GetCaption(section, key));
}

// The button becomes the picture's height plus one caption line plus 2. Its width is the wider of
// the picture and the caption, the caption capped by maxCaptionWidth_. A 40-wide picture with a
// 70-wide caption gives width 70 and the picture at 15; with a cap of 50 it gives width 50, the
// picture at 5 and a marquee caption.
void TRollover::SetCaption(const std::string& text) {
    if (text == caption_) return;
    if (IsShowing()) Invalidate(AbsRect());
    caption_ = text;
    // Without a font there is nothing to measure or draw the caption with.
    if (!CaptionFont) return;
    const std::int32_t pictureWidth = images_->Width(), pictureHeight = images_->Height();
    SetHeight(pictureHeight + CaptionFont->Height() + 2);
    const std::int32_t textWidth = CaptionFont->TextWidth(text);
    const std::int32_t width = maxCaptionWidth_ != 0 ? std::min(textWidth, maxCaptionWidth_) : textWidth;
    if (pictureWidth < width) {
        images_->SetLeft((width - pictureWidth) / 2);
        SetWidth(width);
    } else {
        images_->SetLeft(0);
        SetWidth(pictureWidth);
    }
    const std::int32_t x = (Width() - width) / 2, y = pictureHeight + 2;
    if (!captionText_) {
        // The kind is fixed when the label is first made. With no cap (0), any caption wider than
        // 0 gets the marquee kind, which never moves, because the label is as wide as its text.
        const std::int32_t kind = maxCaptionWidth_ < textWidth ? TText::KindMarquee : TText::KindPlain;
        // Right 0 would make an automatic width; an empty caption is 0 wide either way.
        captionText_ = new TText(this, x, y, x + width, 0, "", CaptionFont, kind);
        captionText_->SetWidth(width);
        captionText_->Show();
    } else {
        const bool showing = captionText_->IsShowing();
        if (showing) captionText_->Hide();
        captionText_->SetPosition(x, y);
        captionText_->SetWidth(width);
        if (showing) captionText_->Show();
    }
    captionText_->SetText(text);
}

// The caption is cleared and set again, because SetCaption returns early for an unchanged text and
// would skip the new layout.
void TRollover::SetMaxCaptionWidth(std::int32_t width) {
    if (width == maxCaptionWidth_) return;
    maxCaptionWidth_ = width;
    const std::string caption = caption_;
    SetCaption({});
    SetCaption(caption);
}

// A button that is down shows its hover frame whether the pointer is over it or not.
void TRollover::SetDown(bool value) {
    if (value == down_) return;
    down_ = value;
    if (down_)
        ShowHover();
    else
        ShowNormal();
}

// When frame is already the current one, only the alpha changed, so the image is invalidated here
// to repaint it.
void TRollover::ShowFrameAt(std::int32_t frame, TAlphaLevel alpha) {
    if (images_->AlphaLevelField != alpha) {
        images_->SetAlphaLevel(alpha);
        if (images_->CurrentFrame() == frame && images_->IsShowing()) images_->Invalidate(images_->AbsRect());
    }
    images_->ShowFrame(frame);
}

void TRollover::ShowHover() { ShowFrameAt(1, hoverAlpha_); }
void TRollover::ShowNormal() { ShowFrameAt(2, normalAlpha_); }

// The level takes effect now only if the hover frame is the one showing; otherwise it waits for
// the next ShowHover.
void TRollover::SetHoverAlpha(TAlphaLevel level) {
    hoverAlpha_ = level;
    if (images_->CurrentFrame() == 1) ShowFrameAt(1, level);
}

void TRollover::SetNormalAlpha(TAlphaLevel level) {
    normalAlpha_ = level;
    if (images_->CurrentFrame() == 2) ShowFrameAt(2, level);
}

// index 1 is the hover frame and 2 the normal one. Missing frames are added blank first. The
// button takes the bitmap's size unless a caption sizes it.
void TRollover::AdoptFrame(std::int32_t index, BitmapRef bitmap) {
    images_->SetSize(bitmap->Width(), bitmap->Height());
    if (caption_.empty() || !CaptionFont) SetSize(bitmap->Width(), bitmap->Height());
    while (images_->FrameCount() < 2) images_->AddBlankFrame();
    images_->ReplaceFrame(index - 1, std::move(bitmap));
}

void TRollover::SetHoverBitmap(BitmapRef bitmap) { AdoptFrame(1, std::move(bitmap)); }
void TRollover::SetNormalBitmap(BitmapRef bitmap) { AdoptFrame(2, std::move(bitmap)); }

void TRollover::SetTransparent(bool value) {
    images_->Transparent = value;
    transparent_ = value;
}

// Showing again starts from the not-hovered state, so the next move over the button plays the
// hover sound again.
void TRollover::ShowHook() {
    TMygfx::ShowHook();
    if (down_)
        ShowHover();
    else
        ShowNormal();
    hovered_ = false;
}

void TRollover::HideHook() {
    TMygfx::HideHook();
    hovered_ = false;
    pressed_ = false;
}

// Moves with the left button held are ignored. Entering shows the hover frame, plays HoverSound
// and marks the move handled, so controls under it do not hover as well. A move that something
// else already handled counts as leaving.
void TRollover::MouseMove(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, std::int32_t, bool inside, bool& handled) {
    if (!IsShowing() || !enabled_ || (shift & ssLeft)) return;
    if (inside && !handled) {
        if (hovered_) return;
        hovered_ = true;
        if (!down_) {
            ShowHover();
            PlaySoundByName(HoverSound);
            handled = true;
        }
    } else if (hovered_) {
        hovered_ = false;
        pressed_ = false;
        if (!down_) ShowNormal();
    }
}

// OnClick fires on the press, not on the release. pressed_ stays set while the button is held, and
// the scroll bar reads it for repeats.
void TRollover::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, std::int32_t, bool inside, bool& handled) {
    if (!OnClick || !inside || handled || !IsShowing() || !enabled_ || !(shift & ssLeft)) return;
    PlaySoundByName(ClickSound);
    pressed_ = true;
    handled = true;
    const TNotifyEvent handler = OnClick;
    handler(this);
}

// A release reported without the left button only clears pressed_. OnRelease runs only for a
// release inside a showing, enabled button.
void TRollover::MouseUp(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t, bool inside, bool&) {
    if (!(shift & ssLeft)) {
        pressed_ = false;
        return;
    }
    if (!inside || !IsShowing() || !enabled_) return;
    pressed_ = false;
    if (OnRelease) {
        const TNotifyEvent handler = OnRelease;
        handler(this);
    }
}

// The base is built with no picture or layout. Each comma prefix in images adds one state of two
// frames, its "on" and "of" forms. Layout fields: left, top, width (0 takes the picture's width)
// and the font. The caption sits 10 pixels right of the picture.
TCheck::TCheck(TMygfx* owner, const std::string& section, const std::string& key, const std::string& images,
               TNotifyEvent onChange)
    : TRollover(owner, "", "", "", {}, -1), OnChange(std::move(onChange)) {
    OnClick = [this](TMyObject*) { Click(); };
    TLayoutEntry entry(section, key);
    const std::int32_t left = entry.NextInt(10), top = entry.NextInt(10);
    std::int32_t width = entry.NextInt(10);
    const std::string fontName = entry.NextText();
    ClickSound = "Switch.wav";
    std::string prefixes = images.empty() ? std::string("Chekof,Chekon") : images;
    while (!prefixes.empty()) {
        std::string prefix;
        NextCommaItem(prefixes, prefix);
        if (prefix.empty()) continue;
        Images()->AddFrameNamed(prefix + "on");
        Images()->AddFrameNamed(prefix + "of");
    }
    const TMybitmap* first = Images()->GetFrame(0);
    const std::int32_t frameWidth = first ? first->Width() : 0, frameHeight = first ? first->Height() : 0;
    if (width == 0) width = frameWidth;
    SetPosition(left, top);
    SetSize(width, frameHeight);
    SetTransparent(true);
    // A layout without a font field gives a check box without a caption.
    if (!fontName.empty()) CaptionFont = EnsureFonts().GetFont(fontName);
    const std::int32_t labelLeft = frameWidth + 10;
    captionLabel_ = new TText(this, labelLeft, 0, std::max(width, labelLeft), 0, GetCaption(section, key),
                              CaptionFont, TText::KindMarquee);
    captionLabel_->SetTop((frameHeight - captionLabel_->Height()) / 2);
    captionLabel_->Show();
}

TCheck::~TCheck() { FreeObject(captionLabel_); }

// An index out of range wraps to state 0, so Click on the last state goes back to the first: with
// two prefixes, 0, 1, 0 and so on. Every state but 0 counts as checked. The hover frame is shown,
// since the pointer is over a clicked box.
void TCheck::SetState(std::int32_t index) {
    if (index == state_) return;
    state_ = index >= StateCount() || index < 0 ? 0 : index;
    checked_ = state_ != 0;
    Images()->ShowFrame(2 * state_ + 1);
    if (OnChange) {
        const TNotifyEvent handler = OnChange;
        handler(this);
    }
}

void TCheck::SetChecked(bool value) {
    if (value != checked_) SetState(value ? 1 : 0);
}

// State s shows frame 2s+1 (its prefix's "on" picture) on hover and 2s+2 (its "of" picture)
// otherwise.
void TCheck::ShowHover() { Images()->ShowFrame(2 * state_ + 1); }
void TCheck::ShowNormal() { Images()->ShowFrame(2 * state_ + 2); }

void TCheck::Click() { SetState(state_ + 1); }

// ---- Blinking button ----------------------------------------------------------------
TBlink::TBlink(TMygfx* owner, const std::string& section, const std::string& key, const std::string& image,
               TNotifyEvent onClick, std::int32_t number)
    : TRollover(owner, section, key, image, std::move(onClick), number) {}

TBlink::~TBlink() { FreeObject(overlay_); }

// The overlay is made once from "Blinkon" and "Blinkof", centred on the button's picture and
// animated every 200 ms.
void TBlink::StartBlink() {
    if (!overlay_) {
        blinkImage_ = "Blink";
        overlay_ = TMyimagelist::Create(Images(), 0, 0);
        overlay_->Transparent = true;
        overlay_->AddFrameNamed(blinkImage_ + "on");
        overlay_->AddFrameNamed(blinkImage_ + "of");
        overlay_->FrameInterval = 200;
    }
    overlay_->SetPosition((Images()->Width() - overlay_->Width()) / 2, (Images()->Height() - overlay_->Height()) / 2);
    overlay_->Animate(0, 0, 0);
    overlay_->Show();
    blinking_ = true;
}

// Does nothing unless blinking, so the overlay is never reached before StartBlink has made it.
void TBlink::StopBlink() {
    if (!blinking_) return;
    blinking_ = false;
    overlay_->StopAnimation();
    overlay_->Hide();
}


// ==== Multi-column list and scroll bar ===============================================

namespace {

// The window system, once the application is there: the clipboard and the pointer.
platform::WindowSystem* ListWindows() { return Application ? &Application->Windows() : nullptr; }

// The bar style is only compared with fixed words and names pictures, whose names match in
// any case, so folding the ASCII letters is enough.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// ---- Scroll bar ------------------------------------------------------------------------

TScrollbar::TScrollbar(TMygfx* owner, std::int32_t left, std::int32_t top, std::int32_t height,
                       TNotifyEvent onChange, const std::string& prefix)
    : OnChange(std::move(onChange)) {
    // The buttons use the pictures prefix+"up" and prefix+"do", and the bar is as wide as the down
    // button. track_ is how far the thumb can travel: height 200, 16-high buttons and a 20-high
    // thumb give 200 - 32 - 20 - 4 = 144. A press repeats every 50 ms while held.
    SetParent(owner);
    TMygfx::SetPosition(left, top);
    upButton_ = new TRollover(this, "", "", prefix + "up", [this](TMyObject*) { StepUp(); }, 0);
    downButton_ = new TRollover(this, "", "", prefix + "do", [this](TMyObject*) { StepDown(); }, 0);
    upButton_->SetTransparent(true);
    downButton_->SetTransparent(true);
    const std::int32_t width = downButton_->Width();
    TMygfx::SetSize(width, height);
    upButton_->SetPosition(0, 0);
    downButton_->SetPosition(0, height - downButton_->Height());
    if (GfxExists(prefix + "bar"))
        thumb_ = TMyImage::CreateNamed(this, prefix + "bar");
    else
        thumb_ = TMyImage::Create(this, 0, 0);
    thumb_->Transparent = true;
    thumbLeft_ = (width - thumb_->Width()) / 2;
    track_ = height - upButton_->Height() - downButton_->Height() - thumb_->Height() - 4;
    thumb_->SetPosition(thumbLeft_, ThumbY());
    repeatTimer_ = new TMyTimer;
    repeatTimer_->SetInterval(50);
    repeatTimer_->OnTimerCount = [this](TMyTimer*, std::int32_t) { RepeatTick(); };
}

// Clears the owner's pointer to the bar first, so the owner does not keep it after the bar is
// freed.
TScrollbar::~TScrollbar() {
    if (holder_) *holder_ = nullptr;
    FreeObject(repeatTimer_);
    FreeObject(thumb_);
    FreeObject(downButton_);
    FreeObject(upButton_);
}

// The thumb sits 2 pixels below the up button at the start of its track.
std::int32_t TScrollbar::ThumbY() const { return thumbTop_ + upButton_->Height() + 2; }

bool TScrollbar::InThumbColumn(std::int32_t localX) const {
    return localX >= thumbLeft_ && localX < thumbLeft_ + thumb_->Width();
}

// The position is held to 0..count-1. The buttons hide at the ends. The thumb is placed in
// proportion: with track 144 and 10 positions, position 3 puts it at 3 * 144 / 9 = 48. OnChange is
// skipped for an unchanged position and, once, after SuppressChange.
void TScrollbar::SetPosition(std::int32_t position) {
    position = std::max(std::min(position, count_ - 1), 0);
    if (position == position_) suppressChange_ = true;
    position_ = position;
    if (position_ == 0)
        upButton_->Hide();
    else
        upButton_->Show();
    if (position_ + 1 >= count_)
        downButton_->Hide();
    else
        downButton_->Show();
    if (count_ > 1) {
        // A bar too short for its thumb has no track: the thumb stays at the top.
        thumbTop_ = track_ > 0 ? static_cast<std::int32_t>(std::int64_t(position_) * track_ / (count_ - 1)) : 0;
        thumb_->SetPosition(thumbLeft_, ThumbY());
        if (dragging_) PlacePointerOnThumb();
    }
    if (suppressChange_) {
        suppressChange_ = false;
    } else if (OnChange) {
        const TNotifyEvent handler = OnChange;
        handler(this);
    }
}

// The screen point is the form's corner, plus the bar's origin, plus the thumb's place, plus where
// it was grabbed, so the pointer stays on the thumb while it snaps.
void TScrollbar::PlacePointerOnThumb() {
    platform::WindowSystem* windows = ListWindows();
    auto* painter = dynamic_cast<TPaint*>(Painter());
    if (!windows || !painter || !painter->Form()) return;
    const TForm* form = painter->Form();
    windows->setPointerPosition({form->Left() + OriginX() + thumbLeft_ + dragOffsetX_,
                                 form->Top() + OriginY() + dragOffsetY_ + thumbTop_ + upButton_->Height()});
}

// A new count always resets the position to 0. The suppression is cleared afterwards, so a
// SuppressChange requested before this call is lost.
void TScrollbar::SetCount(std::int32_t count) {
    if (count == count_) return;
    count_ = count;
    if (count_ > 1)
        thumb_->Show();
    else
        thumb_->Hide();
    SetPosition(0);
    suppressChange_ = false;
}

// The repeat timer is started only while the up button is still shown, so it stops at the top.
void TScrollbar::StepUp() {
    SetPosition(position_ - Step);
    if (upButton_->IsShowing()) repeatTimer_->SetEnabled(true);
}

void TScrollbar::StepDown() {
    SetPosition(position_ + Step);
    if (downButton_->IsShowing()) repeatTimer_->SetEnabled(true);
}

// Repeats the step of the button that is still held; once neither is held, the timer stops.
void TScrollbar::RepeatTick() {
    if (downButton_->Pressed())
        StepDown();
    else if (upButton_->Pressed())
        StepUp();
    else
        repeatTimer_->SetEnabled(false);
}

void TScrollbar::SetZOrder(std::int32_t z) {
    TMygfx::SetZOrder(z);
    upButton_->SetZOrder(z);
    downButton_->SetZOrder(z);
}

// Only presses in the thumb's column count. A press on the thumb starts a drag and remembers where
// it was grabbed; one above or below it pages by PageStep, with 0 taken as 1. Presses on the
// buttons stay unhandled for them.
void TScrollbar::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    if (!IsShowing() || handled || !(shift & ssLeft) || !inside || !InThumbColumn(localX)) return;
    const std::int32_t thumbY = ThumbY();
    const std::int32_t page = PageStep == 0 ? 1 : PageStep;
    if (count_ > 1 && localY >= thumbY && localY < thumbY + thumb_->Height()) {
        dragging_ = true;
        dragOffsetX_ = localX - thumbLeft_;
        dragOffsetY_ = localY - upButton_->Height() - thumbTop_;
    } else if (localY >= upButton_->Height() && localY < thumbY) {
        SetPosition(position_ - page);
    } else if (localY >= thumbY + thumb_->Height() && localY < Height() - downButton_->Height()) {
        SetPosition(position_ + page);
    } else {
        return;  // the buttons answer their own presses
    }
    handled = true;
}

// A drag ends as soon as the button state is not exactly the left button. A pointer more than 10
// pixels to either side of the thumb's column is ignored without ending the drag. With track 144
// and 10 positions, a new top of 100 gives 100 * 9 / 144 = 6.
void TScrollbar::MouseMove(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t localX, std::int32_t localY, bool, bool& handled) {
    if (shift != ssLeft) dragging_ = false;
    if (!dragging_) return;
    if (localX < thumbLeft_ - 10 || localX >= thumbLeft_ + thumb_->Width() + 10) return;
    handled = true;
    // Without a track there is nothing to drag along.
    if (track_ <= 0 || count_ <= 1) return;
    const std::int32_t newTop = localY - upButton_->Height() - dragOffsetY_;
    // When there are fewer positions than track pixels, moves under 2 pixels are ignored.
    if (count_ < track_ && std::abs(newTop - thumbTop_) < 2) return;
    if (newTop > thumbTop_) {
        std::int32_t p =
            static_cast<std::int32_t>(std::int64_t(std::min(track_, newTop)) * (count_ - 1) / track_);
        p = std::min(p, count_ - 1);
        // Truncation may give the current position again; a move down always advances at least
        // one.
        if (p == position_) ++p;
        if (p < count_ && p > position_) SetPosition(p);
    } else if (newTop < thumbTop_) {
        const std::int32_t p =
            static_cast<std::int32_t>(std::int64_t(std::max(0, newTop)) * (count_ - 1) / track_);
        if (p < position_) SetPosition(p);
    }
}

void TScrollbar::MouseUp(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t, std::int32_t, bool, bool&) {
    dragging_ = false;
}

// Wheel turns over the track, between the buttons in the thumb column, move by Step per notch, and
// a positive count moves up. Everything else goes to OnMouseWheel.
void TScrollbar::MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                            std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                            bool& handled) {
    if (!handled && IsShowing() && inside && InThumbColumn(localX) && localY >= upButton_->Height() &&
        localY < Height() - downButton_->Height()) {
        SetPosition(position_ - wheelSteps * Step);
        handled = true;
    }
    if (!handled && OnMouseWheel) {
        const TMygfxMouseEvent handler = OnMouseWheel;
        handler(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
    }
}

// ---- The list's cell store -------------------------------------------------------------

namespace {
// The empty text that Cell returns by reference for a cell out of range; it must outlive every
// call.
const std::string kNoText;
}

// A negative count gives a grid of no columns; every width starts at 0.
TListGrid::TListGrid(std::int32_t colCount)
    : colCount_(std::max(colCount, 0)), widths_(std::size_t(std::max(colCount, 0)), 0) {}

// Adds the header once, as row 0; a second call does nothing.
void TListGrid::AddFixedRow() {
    if (fixedRows_ > 0) return;
    InsertRow(0, {});
    fixedRows_ = 1;
}

// An out-of-range cell gives the empty text, and Object gives nullptr. SetCell ignores it.
const std::string& TListGrid::Cell(std::int32_t col, std::int32_t row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return kNoText;
    return rows_[std::size_t(row)][std::size_t(col)].text;
}

TMultiListObj* TListGrid::Object(std::int32_t col, std::int32_t row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return nullptr;
    return rows_[std::size_t(row)][std::size_t(col)].object.get();
}

void TListGrid::SetCell(std::int32_t col, std::int32_t row, std::string text) {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return;
    rows_[std::size_t(row)][std::size_t(col)].text = std::move(text);
}

// row is held between the fixed rows and the end, so the header stays on top. Missing texts are
// empty, and extra ones are dropped. Every cell gets an object of its own.
void TListGrid::InsertRow(std::int32_t row, std::vector<std::string> cells) {
    row = std::clamp(row, fixedRows_, RowCount());
    std::vector<GridCell> r(static_cast<std::size_t>(colCount_));
    for (std::size_t c = 0; c < r.size(); ++c) {
        if (c < cells.size()) r[c].text = std::move(cells[c]);
        r[c].object = std::make_unique<TMultiListObj>();
    }
    rows_.insert(rows_.begin() + row, std::move(r));
}

// Fixed rows are never deleted.
void TListGrid::DeleteRow(std::int32_t row) {
    if (row < fixedRows_ || row >= RowCount()) return;
    rows_.erase(rows_.begin() + row);
}

// ---- Multi-column list -------------------------------------------------------------------

TMultilist::TMultilist(TMygfx* owner, std::int32_t colCount, const std::string& section, const std::string& key,
                       TMygfxMouseEvent onMouseDown)
    : TMultilist(owner, colCount, GetLayoutEntry(section, key), GetLayoutEntry(section, key + "colwidths"),
                 GetLayoutEntry(section, key + "head"), GetLangText(section, key + "head"), std::move(onMouseDown)) {}

// Builds the list from layout strings given directly rather than read from a section and key.
TMultilist* TMultilist::Create2(TMygfx* owner, std::int32_t colCount, const std::string& layout,
                                const std::string& colWidths, const std::string& headLayout,
                                const std::string& headTitles, TMygfxMouseEvent onMouseDown) {
    return new TMultilist(owner, colCount, layout, colWidths, headLayout, headTitles, std::move(onMouseDown));
}

// Layout fields: font, left, top, height (100), row height (10; 0 takes the font height, plus 4
// with a bar), bar colour, hover slide, bar style, a field not used, and the scroll bar's picture
// prefix ("List"). Each column is stored 2 pixels narrower than its layout width, the last one 4:
// "60,40" gives 58 and 36 in a list 100 wide.
TMultilist::TMultilist(TMygfx* owner, std::int32_t colCount, const std::string& layout,
                       const std::string& colWidths, const std::string& headLayout, const std::string& headTitles,
                       TMygfxMouseEvent onMouseDown)
    : OnMouseDown(std::move(onMouseDown)), colCount_(std::max(colCount, 1)), grid_(std::max(colCount, 1)) {
    Transparent = true;
    TMyAbstractImage::SetParent(owner);

    TLayoutEntry entry(layout);
    font_ = EnsureFonts().GetFont(entry.NextText());
    const std::int32_t left = entry.NextInt(0), top = entry.NextInt(0);
    const std::int32_t height = entry.NextInt(100);
    std::int32_t rowHeight = entry.NextInt(10);
    barColour_ = static_cast<TColor>(entry.NextInt(0));
    hoverSlide_ = entry.NextBool() ? 1 : 0;
    barStyle_ = UpperAscii(entry.NextText());
    entry.NextText();
    std::string prefix = entry.NextText();
    if (prefix.empty()) prefix = "List";
    const bool withBar = !barStyle_.empty() && barStyle_ != "FALSE";
    if (rowHeight == 0) rowHeight = font_->Height() + (withBar ? 4 : 0);
    // A broken entry's negative height gives a list without rows rather than one that
    // draws upwards.
    rowHeight_ = std::max(rowHeight, 0);

    TLayoutEntry widths(colWidths);
    std::int32_t width = 0;
    for (std::int32_t c = 0; c < colCount_; ++c) {
        const std::int32_t w = widths.NextInt(10);
        width += w;
        grid_.SetColWidth(c, w - 2);
    }
    grid_.SetColWidth(colCount_ - 1, grid_.ColWidth(colCount_ - 1) - 2);

    // Header fields: font, colour (16777215 by default), and height (20; 0 takes the font height
    // plus 5). The titles are the comma items of the language text. The body starts below the
    // header.
    if (!headLayout.empty()) {
        TLayoutEntry head(headLayout);
        headFont_ = EnsureFonts().GetFont(head.NextText());
        headColour_ = static_cast<TColor>(head.NextInt(16777215));
        headHeight_ = head.NextInt(20);
        if (headHeight_ == 0) headHeight_ = headFont_->Height() + 5;
        grid_.AddFixedRow();
        TLayoutEntry titles(headTitles);
        for (std::int32_t c = 0; c < colCount_; ++c) grid_.SetCell(c, 0, titles.NextText());
        bodyTop_ = headHeight_;
        bodyHeight_ = height - headHeight_;
    } else {
        bodyTop_ = 0;
        bodyHeight_ = height;
    }
    visibleRows_ = rowHeight_ > 0 ? bodyHeight_ / rowHeight_ : 0;
    TMygfx::SetPosition(left, top);
    TMygfx::SetSize(width, height);
    if (withBar)
        barBitmap_ = TMybitmap::Create(std::max(width, 0), rowHeight_,
                                       [this](TMybitmap& bar) { RenderSelectionBar(bar); });
    HoldBitmap(TMybitmap::Create(std::max(width, 0), std::max(height, 0)));

    scrollBar_ = new TScrollbar(owner, left + width + 4, top + bodyTop_, bodyHeight_,
                                [this](TMyObject*) { ScrollbarChange(); }, prefix);
    // One page of the bar is one screen of rows.
    scrollBar_->PageStep = visibleRows_;
    scrollBar_->SetHolder(&scrollBar_);
    timer_ = new TMyTimer;
    timer_->SetInterval(20);
    timer_->OnTimerCount = [this](TMyTimer*, std::int32_t count) { ScrollTick(count); };
    SetSelected(0);
    SetFirstVisible(0);
    EnsureGreatBitmap().AddProgress(20);
}

TMultilist::~TMultilist() {
    FreeObject(timer_);
    if (scrollBar_) {
        scrollBar_->SetHolder(nullptr);
        FreeObject(scrollBar_);
    }
}

// True only while the timer moves the rows; a sliding cell also runs the timer but is not a
// scroll.
bool TMultilist::Scrolling() const { return timer_ && timer_->GetEnabled() && !sliding_; }

// Each column starts 2 pixels after the one before; column 0 starts at 2. Widths 58 and 36 put
// column 1 at 62.
std::int32_t TMultilist::ColumnLeft(std::int32_t col) const {
    std::int32_t x = 2;
    for (std::int32_t c = 0; c < col && c < colCount_; ++c) x += grid_.ColWidth(c) + 2;
    return x;
}

// The band is the column plus the 2-pixel gap before it; the last one reaches the list's right
// edge.
std::int32_t TMultilist::BandLeft(std::int32_t col) const { return ColumnLeft(col) - 2; }

std::int32_t TMultilist::BandRight(std::int32_t col) const {
    return col >= colCount_ - 1 ? Width() : ColumnLeft(col) + grid_.ColWidth(col);
}

// Gives a data row, header not counted, or -1 outside the body or past the last row. With bodyTop
// 20, rows 16 high and a scroll of 32, y 40 gives (20 + 32) / 16 = 3.
std::int32_t TMultilist::RowAt(std::int32_t localY) const {
    if (rowHeight_ <= 0 || localY < bodyTop_ || localY >= bodyTop_ + bodyHeight_) return -1;
    const std::int32_t row = (localY - bodyTop_ + scrollOffset_) / rowHeight_;
    return row < rowCount_ ? row : -1;
}

// Any point right of all columns counts as the last column.
std::int32_t TMultilist::ColumnAt(std::int32_t localX) const {
    for (std::int32_t c = 0; c < colCount_ - 1; ++c)
        if (localX < ColumnLeft(c) + grid_.ColWidth(c) + 2) return c;
    return colCount_ - 1;
}

std::int32_t TMultilist::TextWidth(const std::string& s) const { return font_->TextWidth(s); }
std::int32_t TMultilist::FontHeight() const { return font_->Height(); }

// Each number is looked up once as "font"+n; a number without a font keeps the current font.
TMyfont* TMultilist::MarkupFont(std::uint8_t number, TMyfont* current) const {
    if (!fontLooked_[number]) {
        fontLooked_[number] = true;
        fontCache_[number] = EnsureFonts().FindFont("font" + std::to_string(number));
    }
    return fontCache_[number] ? fontCache_[number] : current;
}

// ---- Rows and cells

std::int32_t TMultilist::AddCell(const std::string& text) {
    // Cells are collected until a full row is there. Before that the result is -1; afterwards it
    // is the row index used. With a sort column (1-based), the row goes before the first row whose
    // lower-case text is greater, so equal texts keep the order they came in.
    building_.push_back(text);
    if (++cellsInRow_ < colCount_) return -1;
    cellsInRow_ = 0;
    std::vector<std::string> cells = std::move(building_);
    building_.clear();

    std::int32_t row = rowCount_;
    if (sortColumn_ > 0 && sortColumn_ <= colCount_) {
        const std::string key = platform::LowerCp1252(cells[std::size_t(sortColumn_ - 1)]);
        for (std::int32_t r = 0; r < rowCount_; ++r)
            if (platform::LowerCp1252(GetCell(sortColumn_ - 1, r)) > key) {
                row = r;
                break;
            }
    }
    // slideRow_ is a grid row; a sliding cell at or after the new row would move under its
    // coordinates, so the slide stops.
    if (sliding_ && slideRow_ - HeadRows() >= row) StopSlide();
    grid_.InsertRow(row + HeadRows(), std::move(cells));
    ++rowCount_;

    // The bar's OnChange is kept away while rows move, since SetSelected moves the bar and would
    // call back into the selection.
    TNotifyEvent barChange = DetachBar();
    if (Selectable && selected_ >= row && selected_ < firstVisible_) {
        ++selected_;
        if (barRow_ >= 0) ++barRow_;
    } else if (Selectable && selected_ >= row && selected_ < firstVisible_ + visibleRows_) {
        SetSelected(selected_ + 1);
        if (timer_->GetEnabled() && !sliding_) timer_->SetEnabled(false);
        // The view snaps to its row at once instead of finishing the scroll, so the shifted
        // selection is drawn in place.
        scrollOffset_ = firstVisible_ * rowHeight_;
    } else if (FollowNew && rowCount_ == firstVisible_ + visibleRows_ + 1) {
        SetFirstVisible(firstVisible_ + 1);
    }
    // A row added above the view shifts the view down one row with it, so the same rows stay on
    // screen.
    if (row < firstVisible_) {
        ++firstVisible_;
        scrollOffset_ += rowHeight_;
    } else if (row < firstVisible_ + visibleRows_ + 1 && !FollowNew) {
        DrawRows();
    }
    SyncScrollbar();
    AttachBar(std::move(barChange));
    return row;
}

// Hands back the bar's OnChange and leaves null in its place; AttachBar restores it.
TNotifyEvent TMultilist::DetachBar() {
    if (!scrollBar_) return {};
    TNotifyEvent change = std::move(scrollBar_->OnChange);
    scrollBar_->OnChange = nullptr;
    return change;
}

void TMultilist::AttachBar(TNotifyEvent change) {
    if (scrollBar_) scrollBar_->OnChange = std::move(change);
}

// A selectable list has one bar position per row. Otherwise each position is a first visible row:
// 25 rows with 10 visible give 16 positions.
void TMultilist::SyncScrollbar() {
    if (!scrollBar_) return;
    TNotifyEvent barChange = DetachBar();
    scrollBar_->SetCount(Selectable ? rowCount_ : rowCount_ - visibleRows_ + 1);
    // Requested after SetCount, which clears any suppression, so the SetPosition below does not
    // call OnChange.
    scrollBar_->SuppressChange();
    scrollBar_->SetPosition(Selectable ? selected_ : firstVisible_);
    AttachBar(std::move(barChange));
}

// A selection at or after the deleted row moves up one, except under FollowNew. The view moves up
// when the row was above it, or when the rows from firstVisible_ no longer fill it. A row in view
// is redrawn.
void TMultilist::DeleteRow(std::int32_t row) {
    if (row < 0 || row >= rowCount_) return;
    if (sliding_ && slideRow_ - HeadRows() >= row) StopSlide();
    grid_.DeleteRow(row + HeadRows());
    --rowCount_;
    if (Selectable && !FollowNew && (selected_ >= row || selected_ >= rowCount_) && selected_ > 0) {
        if (selected_ < firstVisible_) {
            // A selection above the view moves with its row and leaves the view alone.
            --selected_;
            if (barRow_ > 0) --barRow_;
        } else {
            SetSelected(selected_ - 1);
        }
    }
    if (row < firstVisible_ || (rowCount_ >= visibleRows_ && rowCount_ < visibleRows_ + firstVisible_)) {
        if (firstVisible_ > 0) {
            --firstVisible_;
            scrollOffset_ = std::max(0, scrollOffset_ - rowHeight_);
        }
        DrawRows();
    } else if (row < firstVisible_ + visibleRows_ + 1) {
        DrawRows();
    }
    SyncScrollbar();
}

// Deletes from the last row up, so the rows not yet deleted keep their indices.
void TMultilist::Clear() {
    for (std::int32_t r = rowCount_ - 1; r >= 0; --r) DeleteRow(r);
}

std::string TMultilist::GetCell(std::int32_t col, std::int32_t row) const {
    if (row < 0 || row >= rowCount_) return {};
    return grid_.Cell(col, row + HeadRows());
}

// Removes markup. Font switches go, and a switch to SymbolFont drops its text up to the next
// escape. Pixel skips go with their digits and closing escape. Any other code goes with its code
// byte, so an icon cell gives its bare text.
std::string TMultilist::GetCellText(std::int32_t col, std::int32_t row) const {
    const std::string raw = GetCell(col, row);
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    const std::size_t n = raw.size();
    while (i < n) {
        if (raw[i] != FontMarkup::Escape) {
            out += raw[i++];
            continue;
        }
        if (i + 1 >= n) break;
        const auto code = static_cast<std::uint8_t>(raw[i + 1]);
        if (code == FontMarkup::SwitchCode) {
            if (i + 2 >= n) break;
            const auto font = static_cast<std::uint8_t>(raw[i + 2]);
            i += 3;
            if (font == FontMarkup::SymbolFont)
                while (i < n && raw[i] != FontMarkup::Escape) ++i;
        } else if (code == FontMarkup::SkipCode) {
            i += 2;
            while (i < n && raw[i] != FontMarkup::Escape) ++i;
            if (i < n) ++i;
        } else {
            i += 2;
        }
    }
    return out;
}

// Only data rows can be set here; the cell is redrawn at once.
void TMultilist::SetCell(std::int32_t col, std::int32_t row, const std::string& text) {
    if (row < 0 || row >= rowCount_ || col < 0 || col >= colCount_) return;
    grid_.SetCell(col, row + HeadRows(), text);
    DrawCell(col, row + HeadRows());
}

void TMultilist::SetCellFont(std::int32_t col, std::int32_t row, TMyfont* font) {
    if (row < 0 || row >= rowCount_) return;
    if (TMultiListObj* obj = grid_.Object(col, row + HeadRows())) {
        obj->Font = font;
        DrawCell(col, row + HeadRows());
    }
}

// Data rows only; the list only keeps the pointer and draws nothing for it.
void TMultilist::SetCellData(std::int32_t col, std::int32_t row, void* data) {
    if (row < 0 || row >= rowCount_) return;
    if (TMultiListObj* obj = grid_.Object(col, row + HeadRows())) obj->Data = data;
}

void* TMultilist::GetCellData(std::int32_t col, std::int32_t row) const {
    if (row < 0 || row >= rowCount_) return nullptr;
    const TMultiListObj* obj = grid_.Object(col, row + HeadRows());
    return obj ? obj->Data : nullptr;
}

// gridRow counts the header rows, unlike the other cell methods.
TMultiListObj* TMultilist::GetCellObj(std::int32_t col, std::int32_t gridRow) const {
    return grid_.Object(col, gridRow);
}

// The text must match exactly, markup included.
std::int32_t TMultilist::FindRow(std::int32_t col, const std::string& text) const {
    for (std::int32_t r = 0; r < rowCount_; ++r)
        if (grid_.Cell(col, r + HeadRows()) == text) return r;
    return -1;
}

// ---- Selection and scrolling

void TMultilist::SetSelected(std::int32_t row) {
    // The row is held to the rows there are (0 for an empty list). A row outside the view scrolls
    // it just enough: with 10 visible from 0, row 14 makes 5 the first visible. A row in view
    // redraws the old bar row and the new one. The bar is moved, and OnChange runs.
    row = rowCount_ == 0 ? 0 : std::clamp(row, 0, rowCount_ - 1);
    if (row == selected_) return;
    selected_ = row;
    if (row < firstVisible_) {
        SetFirstVisible(row);
    } else if (row >= firstVisible_ + visibleRows_) {
        SetFirstVisible(std::max(0, row + 1 - visibleRows_));
    } else {
        if (barRow_ >= 0) DrawRow(barRow_ + HeadRows());
        DrawRow(row + HeadRows());
    }
    if (scrollBar_) scrollBar_->SetPosition(selected_);
    if (OnChange) {
        const TNotifyEvent handler = OnChange;
        handler(this);
    }
}

// A showing list starts one row away from the target on the side it came from, and the timer
// slides the last row in. Going from row 3 to row 8 with 16-high rows starts at 112, for a target
// of 128. A hidden list jumps.
void TMultilist::SetFirstVisible(std::int32_t n) {
    if (n == firstVisible_) return;
    if (n < 0) throw Exception("FirstVisible must be greater than 0 - " + std::to_string(n));
    // A sliding cell would keep the timer from finishing the scroll.
    if (sliding_) StopSlide();
    slideOffset_ = 0;
    const bool down = n > firstVisible_;
    firstVisible_ = n;
    if (IsShowing()) {
        scrollUp_ = !down;
        scrollOffset_ = (down ? n - 1 : n + 1) * rowHeight_;
        pauseTicks_ = 0;
        timer_->SetEnabled(true);
        DrawRows();
    } else {
        scrollOffset_ = n * rowHeight_;
    }
}

// Paging goes through the bar, whose OnChange moves the selection or the view.
void TMultilist::PageUp() {
    if (scrollBar_) scrollBar_->SetPosition(scrollBar_->Position() - scrollBar_->PageStep);
}

void TMultilist::PageDown() {
    if (scrollBar_) scrollBar_->SetPosition(scrollBar_->Position() + scrollBar_->PageStep);
}

// A selectable list follows the bar with its selection; otherwise with its first visible row.
void TMultilist::ScrollbarChange() {
    if (!scrollBar_) return;
    if (Selectable)
        SetSelected(scrollBar_->Position());
    else
        SetFirstVisible(scrollBar_->Position());
}

// Column 0 turns sorting off without reordering. Otherwise the rows are taken out directly and
// added again through AddCell, which sorts them. The view and selection restart at row 0 without
// OnChange, and a row being built is dropped.
void TMultilist::SetSortColumn(std::int32_t col) {
    if (col == sortColumn_) return;
    sortColumn_ = col;
    if (col == 0 || rowCount_ == 0) return;
    if (sliding_) StopSlide();
    timer_->SetEnabled(false);
    selected_ = 0;
    barRow_ = -1;
    firstVisible_ = 0;
    scrollOffset_ = 0;
    slideOffset_ = 0;
    std::vector<std::string> texts;
    const std::int32_t rows = rowCount_;
    texts.reserve(std::size_t(rows) * std::size_t(colCount_));
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < colCount_; ++c) texts.push_back(GetCell(c, r));
    while (rowCount_ > 0) {
        grid_.DeleteRow(HeadRows());
        --rowCount_;
    }
    cellsInRow_ = 0;
    building_.clear();
    for (const std::string& text : texts) AddCell(text);
    DrawRows();
}

// count is the number of intervals that passed. A pause uses them up first, and any left over go
// on: a pause of 5 and 7 ticks leave 2. Scrolling moves 2 pixels a tick and stops on the target. A
// slide shifts the cell 2 pixels a tick, pausing 5 ticks at each end.
void TMultilist::ScrollTick(std::int32_t count) {
    if (pauseTicks_ > 0) {
        pauseTicks_ -= count;
        if (pauseTicks_ >= 0) return;
        count = -pauseTicks_;
        pauseTicks_ = 0;
    }
    if (!sliding_) {
        const std::int32_t target = firstVisible_ * rowHeight_;
        const std::int32_t stepBy = 2 * count;
        if (scrollOffset_ < target)
            scrollOffset_ = std::min(target, scrollOffset_ + stepBy);
        else if (scrollOffset_ > target)
            scrollOffset_ = std::max(target, scrollOffset_ - stepBy);
        if (scrollOffset_ == target) timer_->SetEnabled(false);
        DrawRows();
        return;
    }
    const std::int32_t width = grid_.ColWidth(slideCol_);
    const std::int32_t textWidth = CellTextWidth(slideCol_, slideRow_);
    if (slideForward_) {
        if (width + slideOffset_ >= textWidth) {
            slideForward_ = false;
            pauseTicks_ = 5;
        } else {
            slideOffset_ = std::min(slideOffset_ + 2 * count, textWidth - width);
        }
    } else {
        if (slideOffset_ <= 0) {
            slideForward_ = true;
            pauseTicks_ = 5;
        } else {
            slideOffset_ = std::max(0, slideOffset_ - 2 * count);
        }
    }
    DrawCell(slideCol_, slideRow_);
}

// A cell whose text starts with the escape and a code byte of 100 or more never slides.
bool TMultilist::CanSlide(const std::string& text) const {
    return !(text.size() >= 2 && text[0] == FontMarkup::Escape && static_cast<std::uint8_t>(text[1]) >= 100);
}

// Walks the cell like DrawCellText without drawing. DefaultFont goes back only one level, to the
// font before the last switch: starting in A and switching to B and then C, DefaultFont gives B.
std::int32_t TMultilist::MeasureRich(std::string_view body, TMyfont* font) const {
    TMyfont* previous = font;
    std::int32_t width = 0;
    std::string run;
    FontMarkup::Reader reader(body);
    FontMarkup::Token token;
    while (reader.Next(token)) {
        if (token.Kind == FontMarkup::TokenKind::Char) {
            run += static_cast<char>(token.Byte);
            continue;
        }
        width += font->TextWidth(run);
        run.clear();
        if (token.Kind == FontMarkup::TokenKind::FontSwitch) {
            TMyfont* next = token.Byte == FontMarkup::DefaultFont ? previous : MarkupFont(token.Byte, font);
            previous = font;
            font = next;
        } else if (token.Kind == FontMarkup::TokenKind::PixelSkip) {
            width += token.Pixels;
        }
    }
    return width + font->TextWidth(run);
}

// Header cells use the header font; a cell's own font overrides the list font. An icon cell
// measures its text, plus the icon, plus 2.
std::int32_t TMultilist::CellTextWidth(std::int32_t col, std::int32_t gridRow) const {
    const std::string& text = grid_.Cell(col, gridRow);
    const TMultiListObj* obj = grid_.Object(col, gridRow);
    TMyfont* font = gridRow < HeadRows() ? headFont_ : (obj && obj->Font ? obj->Font : font_);
    const FontMarkup::Cell cell = FontMarkup::ReadCell(text);
    switch (cell.Kind) {
        case FontMarkup::CellKind::Rich: return MeasureRich(cell.Body, font);
        case FontMarkup::CellKind::Icon: {
            const TMybitmap* icon = Icons && cell.Icon > 0 ? Icons->GetFrame(cell.Icon - 1) : nullptr;
            return font->TextWidth(cell.Body) + (icon ? icon->Width() : 0) + 2;
        }
        case FontMarkup::CellKind::Plain: break;
    }
    return font->TextWidth(text);
}

// The cell is redrawn at offset 0 so its text starts at the column again.
void TMultilist::StopSlide() {
    if (!sliding_) return;
    sliding_ = false;
    slideOffset_ = 0;
    pauseTicks_ = 0;
    timer_->SetEnabled(false);
    DrawCell(slideCol_, slideRow_);
}

// ---- Drawing

void TMultilist::InvalidateBand(const TRect& local) {
    // Converts a rectangle from list coordinates to the painter's, so only that band repaints.
    Invalidate({local.Left + OriginX(), local.Top + OriginY(), local.Right + OriginX(), local.Bottom + OriginY()});
}

// Clears the body and draws each row that overlaps it, with one more when the offset is not a
// whole row. Offset 40 with 16-high rows and 10 visible draws rows 2 to 12. The flag keeps
// DrawCell from clearing each cell again.
void TMultilist::DrawRows() {
    if (!IsShowing() || !Bitmap() || rowHeight_ <= 0) return;
    const TRect body{0, bodyTop_, Width(), bodyTop_ + bodyHeight_};
    Bitmap()->FillRect(body, 0);
    drawingRows_ = true;
    const std::int32_t first = scrollOffset_ / rowHeight_;
    const std::int32_t rows = visibleRows_ + (scrollOffset_ % rowHeight_ != 0 ? 1 : 0);
    for (std::int32_t r = first; r < first + rows; ++r) DrawRow(r + HeadRows());
    drawingRows_ = false;
    InvalidateBand(body);
}

// gridRow counts the header rows; each column of the row is drawn.
void TMultilist::DrawRow(std::int32_t gridRow) {
    if (gridRow < 0) throw Exception("Row must be greater than 0 - " + std::to_string(gridRow));
    for (std::int32_t c = 0; c < colCount_; ++c) DrawCell(c, gridRow);
}

// The header band ends 3 pixels above the body, leaving room for its rule. A body row is placed by
// the scroll offset and clipped to the body. The selected row gets the bar picture copied in row
// coordinates, and barRow_ remembers where, so SetSelected can redraw it away. Text is clipped to
// its column and shifted left by a slide.
void TMultilist::DrawCell(std::int32_t col, std::int32_t gridRow) {
    TMybitmap* bitmap = Bitmap();
    if (!IsShowing() || !bitmap || col < 0 || col >= colCount_ || gridRow < 0) return;
    const bool header = gridRow < HeadRows();
    std::int32_t rowTop = 0, rowBottom = 0, textY = 0;
    TRect clip;
    if (header) {
        rowTop = bodyTop_ - headHeight_;
        rowBottom = bodyTop_ - 3;
        textY = rowTop + (headHeight_ - 3 - font_->Height()) / 2;
        clip = {BandLeft(col), rowTop, BandRight(col), rowBottom};
    } else {
        if (rowHeight_ <= 0) return;
        const std::int32_t row = gridRow - HeadRows();
        rowTop = bodyTop_ + row * rowHeight_ - scrollOffset_;
        rowBottom = rowTop + rowHeight_;
        // Out of view: nothing of it lies in the body band.
        if (rowBottom <= bodyTop_ || rowTop >= bodyTop_ + bodyHeight_) return;
        textY = rowTop + (rowHeight_ - font_->Height()) / 2;
        clip = {BandLeft(col), std::max(rowTop, bodyTop_), BandRight(col),
                std::min(rowBottom, bodyTop_ + bodyHeight_)};
    }
    clip = IntersectRect(clip, {0, 0, bitmap->Width(), bitmap->Height()});
    if (clip.IsEmpty()) return;

    const std::int32_t dataRow = gridRow - HeadRows();
    barOnCell_ = !header && Selectable && barBitmap_ && dataRow == selected_;
    if (barOnCell_) {
        barBitmap_->CopyRectTo(clip.Left, clip.Top - rowTop, clip.Right, clip.Bottom - rowTop, *bitmap, clip.Left,
                               clip.Top);
        barRow_ = dataRow;
    } else if (!drawingRows_) {
        bitmap->FillRect(clip, 0);
    }

    const std::string& text = grid_.Cell(col, gridRow);
    const TMultiListObj* obj = grid_.Object(col, gridRow);
    TMyfont* font = header ? headFont_ : (obj && obj->Font ? obj->Font : font_);
    const std::int32_t columnLeft = ColumnLeft(col);
    // Text stays inside its column (the last one reaches the edge).
    const TRect textClip = IntersectRect(clip, {columnLeft, clip.Top, std::min(BandRight(col), columnLeft +
                                                                        std::max(grid_.ColWidth(col), 0)),
                                                clip.Bottom});
    if (font && !textClip.IsEmpty()) {
        const std::int32_t slide = sliding_ && col == slideCol_ && gridRow == slideRow_ ? slideOffset_ : 0;
        std::int32_t x = columnLeft - slide;
        const FontMarkup::Cell cell = FontMarkup::ReadCell(text);
        if (cell.Kind == FontMarkup::CellKind::Icon) {
            TMybitmap* icon = Icons && cell.Icon > 0 ? Icons->GetFrame(cell.Icon - 1) : nullptr;
            std::int32_t iconWidth = 0;
            if (icon) {
                iconWidth = icon->Width();
                const std::int32_t iconY = rowTop + (rowBottom - rowTop - icon->Height()) / 2;
                const TRect ir = IntersectRect(textClip, {x, iconY, x + icon->Width(), iconY + icon->Height()});
                if (!ir.IsEmpty()) {
                    icon->EnsureLoaded();
                    const std::int32_t l = ir.Left - x, t = ir.Top - iconY, r = ir.Right - x, b = ir.Bottom - iconY;
                    if (icon->Mask())
                        icon->AlphaRectTo(l, t, r, b, *bitmap, ir.Left, ir.Top);
                    else
                        icon->KeyedRectTo(l, t, r, b, *bitmap, ir.Left, ir.Top);
                }
            }
            font->DrawText(*bitmap, textClip, x + iconWidth + 2, textY, cell.Body);
        } else if (cell.Kind == FontMarkup::CellKind::Rich) {
            // A rich cell draws its body with font switches and skips, starting in the cell's
            // font.
            DrawCellText(std::string(cell.Body), font, x, textY, textClip);
        } else {
            font->DrawText(*bitmap, textClip, x, textY, text);
        }
    }
    barOnCell_ = false;
    InvalidateBand(clip);
}

// Draws run by run and returns the x after the text. Font switching works as in MeasureRich.
std::int32_t TMultilist::DrawCellText(const std::string& body, TMyfont* font, std::int32_t x, std::int32_t y,
                                      const TRect& clip) {
    TMybitmap* bitmap = Bitmap();
    TMyfont* previous = font;
    std::string run;
    FontMarkup::Reader reader(body);
    FontMarkup::Token token;
    const auto flush = [&] {
        if (!run.empty()) x += font->DrawText(*bitmap, clip, x, y, run);
        run.clear();
    };
    while (reader.Next(token)) {
        if (token.Kind == FontMarkup::TokenKind::Char) {
            run += static_cast<char>(token.Byte);
            continue;
        }
        flush();
        if (token.Kind == FontMarkup::TokenKind::FontSwitch) {
            TMyfont* next = token.Byte == FontMarkup::DefaultFont ? previous : MarkupFont(token.Byte, font);
            previous = font;
            font = next;
        } else if (token.Kind == FontMarkup::TokenKind::PixelSkip) {
            x += token.Pixels;
        }
        // A pixel skip far past the cell leaves nothing more to draw.
        if (x >= clip.Right) return x;
    }
    flush();
    return x;
}

// Clears what lies below the last full row and the gaps between columns. The header is drawn with
// its rule: a dark line, a line in the header colour, and another dark line.
void TMultilist::DrawFrame() {
    TMybitmap* bitmap = Bitmap();
    if (!bitmap) return;
    const std::int32_t rowsBottom = bodyTop_ + visibleRows_ * std::max(rowHeight_, 0);
    bitmap->FillRect({0, rowsBottom, Width(), Height()}, 0);
    for (std::int32_t c = 0; c < colCount_; ++c) {
        const std::int32_t left = ColumnLeft(c);
        bitmap->FillRect({left - 2, bodyTop_, left, bodyTop_ + bodyHeight_}, 0);
    }
    if (headHeight_ > 0) {
        bitmap->FillRect({0, 0, Width(), headHeight_}, 0);
        DrawRow(0);
        const TColor dark = DarkenColor(headColour_, 80);
        bitmap->FillRect({0, headHeight_ - 3, Width(), headHeight_ - 2}, dark);
        bitmap->FillRect({0, headHeight_ - 2, Width(), headHeight_ - 1}, headColour_);
        bitmap->FillRect({0, headHeight_ - 1, Width(), headHeight_}, dark);
    }
    InvalidateBand({0, 0, Width(), Height()});
}

// "UP" is a raised bevel with light top and left edges and dark bottom and right edges; "DOWN"
// swaps them. Any other style names a picture, copied from its top-left corner and cut to the
// bar's size.
void TMultilist::RenderSelectionBar(TMybitmap& bar) {
    const std::int32_t w = bar.Width(), h = bar.Height();
    if (w <= 0 || h <= 0) return;
    if (barStyle_ == "UP" || barStyle_ == "DOWN") {
        TColor light = LightenColor(barColour_, 180), dark = DarkenColor(barColour_, 180);
        if (barStyle_ == "DOWN") std::swap(light, dark);
        bar.FillRect({0, 0, w, h}, barColour_);
        bar.FillRect({0, 0, 1, h}, light);
        bar.FillRect({0, 0, w, 1}, light);
        bar.FillRect({0, h - 1, w, h}, dark);
        bar.FillRect({w - 1, 0, w, h}, dark);
        return;
    }
    BitmapRef picture = TMyImage::NamedBitmap(barStyle_);
    picture->EnsureLoaded();
    const std::int32_t cw = std::min(w, picture->Width()), ch = std::min(h, picture->Height());
    if (cw > 0 && ch > 0) picture->CopyRectTo(0, 0, cw, ch, bar, 0, 0);
}

// ---- Showing and the mouse

void TMultilist::SetParent(TMygfx* parent) {
    // The scroll bar sits beside the list in the same parent, so it moves with it.
    TMyAbstractImage::SetParent(parent);
    if (scrollBar_) scrollBar_->SetParent(parent);
}

void TMultilist::SetZOrder(std::int32_t z) {
    TMyAbstractImage::SetZOrder(z);
    if (scrollBar_) scrollBar_->SetZOrder(z);
}

// The frame is drawn before the rows, so the rows are drawn over the cleared bands.
void TMultilist::ShowHook() {
    TMyAbstractImage::ShowHook();
    DrawFrame();
    if (ShowScrollbar && scrollBar_) scrollBar_->Show();
    DrawRows();
}

// The slide stops while the list is still showing, so the cell is redrawn unshifted before it
// hides.
void TMultilist::HideHook() {
    StopSlide();
    TMyAbstractImage::HideHook();
    if (scrollBar_) scrollBar_->Hide();
}

// Hover sliding starts on a cell whose text is wider than its column, unless the rows are
// scrolling. ScrollTick(1) makes the first step at once.
void TMultilist::MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t localX, std::int32_t localY, bool inside, bool&) {
    if (!hoverSlide_ || !IsShowing() || Scrolling()) return;
    const std::int32_t row = inside ? RowAt(localY) : -1;
    if (row < 0) {
        StopSlide();
        return;
    }
    const std::int32_t col = ColumnAt(localX);
    const std::int32_t gridRow = row + HeadRows();
    if (sliding_ && slideCol_ == col && slideRow_ == gridRow) return;
    StopSlide();
    if (!CanSlide(grid_.Cell(col, gridRow)) || CellTextWidth(col, gridRow) <= grid_.ColWidth(col)) return;
    sliding_ = true;
    slideForward_ = true;
    slideOffset_ = 0;
    pauseTicks_ = 0;
    slideCol_ = col;
    slideRow_ = gridRow;
    timer_->SetEnabled(true);
    ScrollTick(1);
}

// The press selects through the bar, whose OnChange sets the selection. A right press also copies
// the selected row's first cell, without markup and in quotes, to the clipboard.
void TMultilist::MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                           std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                           bool& handled) {
    if (!inside || !IsShowing() || !Selectable || handled) return;
    const std::int32_t row = RowAt(localY);
    if (row < 0 || !scrollBar_) return;
    scrollBar_->SetPosition(row);
    if (shift & ssRight)
        if (platform::WindowSystem* windows = ListWindows())
            windows->setClipboardText("\"" + GetCellText(0, selected_) + "\"");
    if (OnMouseDown) {
        const TMygfxMouseEvent handler = OnMouseDown;
        handler(this, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
    }
    (void)sender;
}

// The wheel works over the header and the body but not below them; each notch moves one position,
// and a positive count moves up.
void TMultilist::MouseWheel(TMygfx*, TMouseEventKind, TShiftState, std::int32_t wheelSteps, std::int32_t,
                            std::int32_t, std::int32_t, std::int32_t localY, bool inside, bool& handled) {
    if (!inside || handled || !IsShowing() || !scrollBar_ || localY >= bodyTop_ + bodyHeight_) return;
    scrollBar_->SetPosition(scrollBar_->Position() - wheelSteps);
    handled = true;
}


// ==== Tab bar ========================================================================
TBar::TBar(TMygfx* owner, const std::string& section, const std::string& key, TNotifyEvent onSelect)
    : OnSelect(std::move(onSelect)) {
    // Layout fields: left, top, width, the number of tabs shown and the font. The room between the
    // arrows is shared among the tabs: width 300 with 20-wide arrows and 4 tabs gives 65 each.
    SetParent(owner);
    TLayoutEntry entry(section, key);
    const std::int32_t left = entry.NextInt(0), top = entry.NextInt(0), width = entry.NextInt(10);
    // A bar that shows no tab at all still stands, with its arrows.
    visibleCount_ = std::max(entry.NextInt(10), 0);
    const std::string fontName = entry.NextText();
    if (!fontName.empty()) font_ = EnsureFonts().GetFont(fontName);
    SetPosition(left, top);
    SetWidth(width);
    leftArrow_ = new TBlink(this, "", "", "Barle", [this](TMyObject*) { ScrollLeft(); }, -1);
    rightArrow_ = new TBlink(this, "", "", "Barrig", [this](TMyObject*) { ScrollRight(); }, -1);
    leftArrow_->SetLeft(0);
    rightArrow_->SetLeft(width - rightArrow_->Width());
    const std::int32_t room = width - rightArrow_->Width() - leftArrow_->Width();
    tabWidth_ = visibleCount_ > 0 ? std::max(room / visibleCount_, 0) : 0;
}

TBar::~TBar() {
    for (TBlink* tab : tabs_) FreeObject(tab);
    FreeObject(rightArrow_);
    FreeObject(leftArrow_);
}

// The caption is capped at the slot minus 4 pixels, so long captions scroll as marquees.
TBlink* TBar::NewTab(const std::string& image, const std::string& caption, std::int32_t tag) {
    auto* tab = new TBlink(this, "", "", image, [this](TMyObject* sender) { TabClick(static_cast<TBlink*>(sender)); },
                           -1);
    // A slot narrower than the margin still gets a caption of one pixel: 0 would lift
    // the limit and a negative one make no sense.
    tab->SetMaxCaptionWidth(std::max(tabWidth_ - 4, 1));
    tab->CaptionFont = font_;
    tab->Tag = tag;
    tab->SetCaption(caption);
    return tab;
}

// The first tab added is put down and selected without calling OnSelect. The first tab's height
// also sets the bar's, and a top of 0 on the left arrow shows that this is still to do.
TBlink* TBar::AddTab(const std::string& image, const std::string& caption, std::int32_t tag) {
    TBlink* tab = NewTab(image, caption, tag);
    tabs_.push_back(tab);
    if (!tabAdded_) {
        tabAdded_ = true;
        tab->SetDown(true);
        selected_ = 1;
    }
    if (leftArrow_->Top() == 0) {
        SetHeight(tab->Height());
        leftArrow_->SetTop((Height() - leftArrow_->Height()) / 2);
        rightArrow_->SetTop((Height() - rightArrow_->Height()) / 2);
    }
    Arrange();
    return tab;
}

// index is 1-based. The new tab takes the old one's place, tag, down state and visibility before
// the old one is freed.
void TBar::ReplaceTab(std::int32_t index, const std::string& image, const std::string& caption) {
    TBlink* old = GetTab(index);
    if (!old) return;
    TBlink* tab = NewTab(image, caption, old->Tag);
    tab->SetPosition(old->Left(), old->Top());
    tab->SetDown(old->Down());
    if (old->Visible()) tab->Show();
    tabs_[std::size_t(index) - 1] = tab;
    FreeObject(old);
    Arrange();
}

// Deleting the selected tab selects the one before it (from 3, tab 2), or none when the first tab
// goes. Afterwards the view shifts left if the shown slots would no longer be full.
void TBar::DeleteTab(std::int32_t index) {
    TBlink* tab = GetTab(index);
    if (!tab) return;
    CallGuard guard(*this);
    tabs_.erase(tabs_.begin() + (index - 1));
    FreeObject(tab);
    if (index < selected_) {
        --selected_;
    } else if (index == selected_) {
        selected_ = 0;
        SelectTab(index - 1);
        if (ReleaseRequested()) return;
    }
    const std::int32_t first = firstShown_;
    if (firstShown_ > 0 && TabCount() - firstShown_ < visibleCount_) SetFirstShown(firstShown_ - 1);
    // A changed firstShown_ means SetFirstShown has already arranged the tabs.
    if (firstShown_ == first) Arrange();
}

void TBar::DeleteTabByTag(std::int32_t tag) { DeleteTab(IndexOfTag(tag)); }

// Tabs are numbered from 1; index 0 and indices out of range give nullptr.
TBlink* TBar::GetTab(std::int32_t index) const {
    if (index < 1 || index > TabCount()) return nullptr;
    return tabs_[std::size_t(index) - 1];
}

TBlink* TBar::GetTabByTag(std::int32_t tag) const { return GetTab(IndexOfTag(tag)); }

// -1 when no tab has the tag; IndexOf gives 0 instead.
std::int32_t TBar::IndexOfTag(std::int32_t tag) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->Tag == tag) return static_cast<std::int32_t>(i) + 1;
    return -1;
}

std::int32_t TBar::IndexOfCaption(const std::string& text) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->Caption() == text) return static_cast<std::int32_t>(i) + 1;
    return -1;
}

std::int32_t TBar::IndexOf(const TBlink* tab) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i] == tab) return static_cast<std::int32_t>(i) + 1;
    return 0;
}

// userClick_ is false while a program selection runs and true after it, even if a handler raises,
// so handlers can tell the two kinds of click apart.
void TBar::SelectTab(std::int32_t index) {
    CallGuard guard(*this);
    struct ProgramClick {
        bool& flag;
        explicit ProgramClick(bool& f) : flag(f) { flag = false; }
        ~ProgramClick() { flag = true; }
    } programClick(userClick_);
    TabClick(GetTab(index));
}

// Clicking the selected tab only calls OnSelect again. Otherwise every tab goes up, the new one is
// selected and the handler runs. The tab is put down afterwards unless the handler freed it or
// took it out of the bar.
void TBar::TabClick(TBlink* tab) {
    // The select handler may free the tab or the whole bar; both go once it returns.
    CallGuard barGuard(*this);
    if (tab && selected_ > 0 && GetTab(selected_) == tab) {
        if (OnSelect) {
            const TNotifyEvent handler = OnSelect;
            handler(tab);
        }
        return;
    }
    for (TBlink* each : tabs_) each->SetDown(false);
    if (!tab) {
        selected_ = 0;
        return;
    }
    const std::int32_t index = IndexOf(tab);
    if (index == 0) return;
    selected_ = index;
    CallGuard tabGuard(*tab);
    if (OnSelect) {
        const TNotifyEvent handler = OnSelect;
        handler(tab);
    }
    // Unless the handler took the tab out of the bar.
    if (!tab->ReleaseRequested() && IndexOf(tab) != 0) tab->SetDown(true);
}

// firstShown_ stays in 0..TabCount-visibleCount_: 7 tabs with 4 shown allow 0 to 3. Other values
// are ignored.
void TBar::SetFirstShown(std::int32_t n) {
    if (n < 0 || n > TabCount() - visibleCount_) return;
    firstShown_ = n;
    Arrange();
}

void TBar::ScrollLeft() {
    if (firstShown_ > 0) SetFirstShown(firstShown_ - 1);
}

void TBar::ScrollRight() { SetFirstShown(firstShown_ + 1); }

// Shows the tabs from firstShown_, one per slot and centred in it. Each arrow shows only while
// tabs are hidden on its side.
void TBar::Arrange() {
    for (TBlink* tab : tabs_) tab->Hide();
    const std::int32_t last = std::min(TabCount(), firstShown_ + visibleCount_);
    for (std::int32_t i = firstShown_; i < last; ++i) {
        TBlink* tab = tabs_[std::size_t(i)];
        const std::int32_t slotLeft = leftArrow_->Width() + (i - firstShown_) * tabWidth_;
        tab->SetLeft(slotLeft + (tabWidth_ - tab->Width()) / 2);
        tab->Show();
    }
    if (firstShown_ + visibleCount_ < TabCount())
        rightArrow_->Show();
    else
        rightArrow_->Hide();
    if (firstShown_ > 0)
        leftArrow_->Show();
    else
        leftArrow_->Hide();
    UpdateArrowBlink();
}

// An arrow blinks while some tab hidden on its side blinks.
void TBar::UpdateArrowBlink() {
    const auto anyBlinking = [this](std::int32_t from, std::int32_t to) {
        for (std::int32_t i = std::max(from, 0); i < std::min(to, TabCount()); ++i)
            if (tabs_[std::size_t(i)]->Blinking()) return true;
        return false;
    };
    // The arrows' own flags: a bar not shown yet keeps them right for when it is.
    if (rightArrow_->Visible()) {
        if (anyBlinking(firstShown_ + visibleCount_, TabCount()))
            rightArrow_->StartBlink();
        else
            rightArrow_->StopBlink();
    }
    if (leftArrow_->Visible()) {
        if (anyBlinking(0, firstShown_))
            leftArrow_->StartBlink();
        else
            leftArrow_->StopBlink();
    }
}


// ==== Chat view ======================================================================

// ---- Chat lines ----------------------------------------------------------------------

namespace ChatLine {

namespace {

constexpr char kLf = '\n';

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Reads the part after the first 4 characters: "font12" gives 12. A shorter name, or one not all
// digits there, gives 1.
std::int32_t ViewFontNumber(std::string_view fontName) {
    if (fontName.size() <= 4) return 1;
    const std::string_view digits = fontName.substr(4);
    if (!allDigits(digits)) return 1;
    return LayoutInt(digits, 1);
}

// Returns the length of a "name: " prefix, separator included: "Ann: hi" gives 5. A ": " at the
// very start is removed and gives 0. A prefix longer than MaxPrefix counts only when it holds
// "~>".
std::size_t TakeSpeakerPrefix(std::string& text) {
    const std::size_t at = text.find(": ");
    if (at == std::string::npos) return 0;
    if (at == 0) {
        text.erase(0, 2);
        return 0;
    }
    const std::size_t length = at + 2;
    if (length > MaxPrefix && std::string_view(text).substr(0, length).find("~>") == std::string_view::npos)
        return 0;
    return length;
}

TChatFonts::TChatFonts(TMyfont* viewFont)
    : viewFont_(viewFont), viewNumber_(viewFont ? ViewFontNumber(viewFont->Name()) : 1) {}

// known_ keeps one answer per number: 0 not looked up yet, 1 no font, 2 a font, so each number is
// looked up once.
bool TChatFonts::Exists(std::int32_t n) {
    // 255 is the switch back, so no line font can have that number.
    if (n < 0 || n > 254) return false;
    std::uint8_t& known = known_[static_cast<std::size_t>(n)];
    if (known == 0) {
        TMyfont* font = EnsureFonts().FindFont("font" + std::to_string(n));
        fonts_[static_cast<std::size_t>(n)] = font;
        known = font ? 2 : 1;
    }
    return known == 2;
}

// A number without a font falls back to the view's own font number.
std::int32_t TChatFonts::Resolve(std::int32_t n) { return Exists(n) ? n : viewNumber_; }

TMyfont* TChatFonts::Font(std::uint8_t n) { return Exists(n) ? fonts_[n] : viewFont_; }

std::int32_t TChatFonts::Width(const TChatChar& c) {
    TMyfont* font = Font(c.Font);
    return font ? font->TextWidth(std::string_view(&c.Ch, 1)) : 0;
}

// start is the font of the first characters. A switch to DefaultFont, or to a number without a
// font, gives fallback. Skips and other codes draw nothing here.
std::vector<TChatChar> FontedChars(std::string_view text, std::uint8_t start, std::uint8_t fallback,
                                   TChatFonts& fonts) {
    std::vector<TChatChar> chars;
    chars.reserve(text.size());
    std::uint8_t font = start;
    FontMarkup::Reader reader(text);
    FontMarkup::Token token;
    while (reader.Next(token)) {
        switch (token.Kind) {
        case FontMarkup::TokenKind::Char:
            // Control bytes other than LF have no glyph and would measure otherwise than
            // they draw; they are not shown at all.
            if (token.Byte >= 32 || token.Byte == static_cast<std::uint8_t>(kLf))
                chars.push_back({static_cast<char>(token.Byte), font});
            break;
        case FontMarkup::TokenKind::FontSwitch:
            font = token.Byte != FontMarkup::DefaultFont && fonts.Exists(token.Byte) ? token.Byte : fallback;
            break;
        case FontMarkup::TokenKind::PixelSkip:
        case FontMarkup::TokenKind::Other:
            break;
        }
    }
    return chars;
}

// Rows are index ranges [From, To). Continuation rows of a line with a speaker prefix are indented
// by Indent. A row breaks at its last blank, which is dropped, or mid-word when it has none. An LF
// ends a row and is consumed. Every row holds at least one character, so a character wider than
// the row cannot stall the loop.
std::vector<TChatRow> WrapRows(const std::vector<TChatChar>& chars, std::size_t prefixChars, std::int32_t width,
                               TChatFonts& fonts) {
    std::vector<TChatRow> rows;
    const std::size_t n = chars.size();
    std::size_t pos = 0;
    while (pos < n) {
        const bool indented = prefixChars > 0 && !rows.empty();
        std::int32_t w = indented ? Indent : 0;
        std::size_t breakAt = 0;  // 0: no place to break found yet (a break never stands at the row's start)
        std::size_t i = pos, end = n, next = n;
        for (; i < n; ++i) {
            const TChatChar& c = chars[i];
            if (c.Ch == kLf) {
                end = i;
                next = i + 1;
                break;
            }
            // Blanks inside the speaker prefix never break a row, so the name stays on the first
            // row.
            if (c.Ch == ' ' && i >= prefixChars && i > pos) breakAt = i;
            const std::int32_t cw = fonts.Width(c);
            if (i > pos && w + cw > width) {
                if (breakAt > pos) {
                    end = breakAt;
                    next = breakAt + 1;
                } else {
                    end = i;
                    next = i;
                }
                break;
            }
            w += cw;
        }
        rows.push_back({pos, end, indented});
        pos = next;
    }
    return rows;
}

// Makes a rich cell: the escape, RichCellCode, an indent skip for continuation rows, and a font
// switch wherever the font changes. The first character always gets one, because font starts at
// -1.
std::string RowCell(const std::vector<TChatChar>& chars, const TChatRow& row) {
    std::string cell{FontMarkup::Escape, static_cast<char>(FontMarkup::RichCellCode)};
    if (row.Indented) cell += FontMarkup::PixelSkip(Indent);
    std::int32_t font = -1;
    for (std::size_t i = row.From; i < row.To; ++i) {
        if (chars[i].Font != font) {
            font = chars[i].Font;
            cell += FontMarkup::FontSwitch(chars[i].Font);
        }
        cell += chars[i].Ch;
    }
    return cell;
}

// The name is read in the name font, and switches inside it fall back to the text font. The rows
// are wrapped 4 pixels narrower than the view.
std::vector<std::string> LineRows(std::int32_t nameFont, std::int32_t textFont, std::string text,
                                  std::int32_t viewWidth, TChatFonts& fonts) {
    nameFont = fonts.Resolve(nameFont);
    textFont = fonts.Resolve(textFont);
    const std::size_t prefix = TakeSpeakerPrefix(text);
    const std::string_view all(text);
    const auto name = static_cast<std::uint8_t>(nameFont), body = static_cast<std::uint8_t>(textFont);
    std::vector<TChatChar> chars = FontedChars(all.substr(0, prefix), name, body, fonts);
    // Counted in characters, not bytes: markup in the name takes no room in a row.
    const std::size_t prefixChars = prefix > 0 ? chars.size() : 0;
    // Switches in the name end with it: the text starts in its own font.
    const std::vector<TChatChar> rest = FontedChars(all.substr(prefix), body, body, fonts);
    chars.insert(chars.end(), rest.begin(), rest.end());

    std::vector<std::string> cells;
    for (const TChatRow& row : WrapRows(chars, prefixChars, viewWidth - 4, fonts)) cells.push_back(RowCell(chars, row));
    return cells;
}

// Stores the two font numbers with the text, each closed by the escape: 2, 5 and "hi" give "2",
// escape, "5", escape, "hi".
std::string RawLine(std::int32_t nameFont, std::int32_t textFont, std::string_view text) {
    std::string raw = std::to_string(nameFont);
    raw += FontMarkup::Escape;
    raw += std::to_string(textFont);
    raw += FontMarkup::Escape;
    raw += text;
    return raw;
}

}  // namespace ChatLine

// ---- Chat rooms ----------------------------------------------------------------------

TMyimagelist* UserIcons = nullptr;

// A user cell is the escape, an icon byte and then the name, so the name starts at byte 2.
std::string_view UserRowName(std::string_view cell) {
    if (cell.size() >= 2 && cell[0] == FontMarkup::Escape) return cell.substr(2);
    return cell;
}

// The users list drops its pointer to the icons before they are freed, so it never holds a freed
// list.
TChatroom::~TChatroom() {
    if (icons_) {
        Users->Icons = nullptr;
        FreeObject(icons_);
    }
    FreeObject(Users);
    FreeObject(View);
}

// Keeps at most MaxRows rows by dropping the oldest first.
void TChatroom::AddLine(const std::string& row) {
    if (View->RowCount() > ChatLine::MaxRows - 1) View->DeleteRow(0);
    View->AddCell(row);
}

void TChatroom::AddRawLine(std::string raw) {
    if (static_cast<std::int32_t>(RawLines.size()) > ChatLine::MaxRows - 1) RawLines.erase(RawLines.begin());
    RawLines.push_back(std::move(raw));
}

void TChatroom::Clear() {
    View->Clear();
    RawLines.clear();
}

// FindUser needs the exact name; FindUserAnyCase compares with CompareTextCp1252.
std::int32_t TChatroom::FindUser(std::string_view name) const {
    if (!Users) return -1;
    for (std::int32_t row = 0; row < Users->RowCount(); ++row)
        if (UserRowName(Users->GetCell(0, row)) == name) return row;
    return -1;
}

std::int32_t TChatroom::FindUserAnyCase(std::string_view name) const {
    if (!Users) return -1;
    for (std::int32_t row = 0; row < Users->RowCount(); ++row)
        if (platform::CompareTextCp1252(UserRowName(Users->GetCell(0, row)), name) == 0) return row;
    return -1;
}

TChat::TChat(TMygfx* owner, TBar* bar, std::string section, std::string key, TMygfxMouseEvent onUserClick)
    : bar_(bar), owner_(owner), section_(std::move(section)), key_(std::move(key)),
      onUserClick_(std::move(onUserClick)) {}

// The chat owns its rooms and the tab bar and frees both.
TChat::~TChat() {
    for (TChatroom* room : rooms_) FreeObject(room);
    FreeObject(bar_);
}

// An image without its "on" picture falls back to "forum"; when that is missing too, no room is
// made and the result is false. The view takes the "big" layout in BigMode. Users are sorted by
// their whole cell, so by icon byte first and then name.
bool TChat::AddRoom(std::int32_t roomId, std::int32_t kind, const std::string& caption, std::string image,
                    std::int32_t extra) {
    if (!image.empty() && !GfxExists(image + "on")) {
        image = "forum";
        if (!GfxExists(image + "on")) return false;
    }
    auto* room = new TChatroom;
    room->Extra = extra;
    room->Kind = kind;
    room->Caption = caption;
    room->RoomId = roomId;
    rooms_.push_back(room);
    if (bar_) bar_->AddTab(image, caption, roomId);

    room->View = new TMultilist(owner_, 1, section_, BigMode ? key_ + "big" : key_, {});
    room->View->SetZOrder(zOrder_);
    room->View->Selectable = false;
    room->View->FollowNew = true;
    if (kind != TChatroom::KindNoUsers) {
        room->Users = new TMultilist(owner_, 1, section_, key_ + "users", onUserClick_);
        room->Users->Selectable = true;
        room->Users->SetSortColumn(1);
        if (UserIcons) {
            room->icons_ = TMyimagelist::CreateShared(room->Users, 0, 0, *UserIcons);
            room->icons_->Transparent = true;
            room->Users->Icons = room->icons_;
        }
    }
    if (rooms_.size() == 1) current_ = 1;
    return true;
}

// An earlier room going moves current_ down, so it keeps pointing at the same room.
void TChat::DeleteRoom(std::int32_t roomId) {
    const std::int32_t index = IndexOfRoom(roomId);
    if (index < 1) return;
    if (bar_) bar_->DeleteTabByTag(roomId);
    if (index < current_) --current_;
    TChatroom* room = rooms_[static_cast<std::size_t>(index - 1)];
    rooms_.erase(rooms_.begin() + (index - 1));
    FreeObject(room);
}

// The current room is hidden, the new one is shown and its tab stops blinking. An index out of
// range shows the current room again.
void TChat::ShowRoom(std::int32_t index) {
    if (TChatroom* room = CurrentRoom(); room && room->View->Visible()) {
        room->View->Hide();
        if (room->Users) room->Users->Hide();
    }
    if (index >= 1 && index <= RoomCount()) current_ = index;
    TChatroom* room = CurrentRoom();
    if (!room) return;
    if (!room->View->Visible()) {
        room->View->Show();
        if (room->Users) room->Users->Show();
    }
    if (room->Kind < 2 && bar_)
        if (TBlink* tab = bar_->GetTabByTag(room->RoomId)) tab->StopBlink();
}

void TChat::ShowRoomById(std::int32_t roomId) { ShowRoom(IndexOfRoom(roomId)); }

// Room id 0 is never found. The search runs from the end, so the last room with the id wins.
// Indices are 1-based.
std::int32_t TChat::IndexOfRoom(std::int32_t roomId) const {
    if (roomId == 0) return -1;
    for (std::int32_t i = RoomCount(); i >= 1; --i)
        if (rooms_[static_cast<std::size_t>(i - 1)]->RoomId == roomId) return i;
    return -1;
}

std::int32_t TChat::HasRoom(std::int32_t roomId) const { return IndexOfRoom(roomId) > 0 ? roomId : 0; }

// Takes a 0-based index, unlike IndexOfRoom and ShowRoom.
TChatroom* TChat::GetRoom(std::int32_t index) const {
    if (index < 0 || index >= RoomCount()) return nullptr;
    return rooms_[static_cast<std::size_t>(index)];
}

// A current_ out of range falls back to the first room.
TChatroom* TChat::CurrentRoom() const {
    if (rooms_.empty()) return nullptr;
    if (current_ >= 1 && current_ <= RoomCount()) return rooms_[static_cast<std::size_t>(current_ - 1)];
    return rooms_.front();
}

TChatroom* TChat::RoomById(std::int32_t roomId) const {
    const std::int32_t index = IndexOfRoom(roomId);
    return index > 0 ? rooms_[static_cast<std::size_t>(index - 1)] : nullptr;
}

TChatroom* TChat::RoomOrCurrent(std::int32_t roomId) const {
    TChatroom* room = RoomById(roomId);
    return room ? room : CurrentRoom();
}

// The view geometry of the first room; -1 when there are no rooms.
std::int32_t TChat::ViewLeft() const { return rooms_.empty() ? -1 : rooms_.front()->View->OriginX(); }
std::int32_t TChat::ViewTop() const { return rooms_.empty() ? -1 : rooms_.front()->View->OriginY(); }
std::int32_t TChat::ViewWidth() const { return rooms_.empty() ? -1 : rooms_.front()->View->Width(); }

// Rooms added later take zOrder_ in AddRoom. The users lists keep their own order.
void TChat::SetZOrder(std::int32_t z) {
    zOrder_ = z;
    for (TChatroom* room : rooms_) room->View->SetZOrder(z);
}

// After this call AddUser leaves the room's users alone; RemoveUser still works.
void TChat::FreezeUsers(std::int32_t roomId) {
    if (TChatroom* room = RoomById(roomId)) room->UsersFrozen = true;
}

// A row with the same cell only gets the new font. A changed icon means the row is deleted and
// added again, so it is sorted anew.
void TChat::AddUser(std::int32_t roomId, const std::string& name, std::uint8_t icon, TMyfont* font) {
    TChatroom* room = RoomById(roomId);
    if (!room || room->UsersFrozen || !room->Users) return;
    const std::string cell = std::string{FontMarkup::Escape, static_cast<char>(icon)} + name;
    // Only the row of exactly this name is replaced: a user whose name differs in case is
    // somebody else and keeps his row.
    const std::int32_t row = room->FindUser(name);
    if (row >= 0) {
        if (room->Users->GetCell(0, row) == cell) {
            room->Users->SetCellFont(0, row, font);
            return;
        }
        room->Users->DeleteRow(row);
    }
    const std::int32_t added = room->Users->AddCell(cell);
    if (added >= 0) room->Users->SetCellFont(0, added, font);
}

void TChat::RemoveUser(std::int32_t roomId, const std::string& name) {
    TChatroom* room = RoomById(roomId);
    if (!room || !room->Users) return;
    const std::int32_t row = room->FindUserAnyCase(name);
    if (row >= 0) room->Users->DeleteRow(row);
}

// The raw line is kept even when wrapping gives no rows. The tab of a room of kind below 2 blinks
// when both fonts differ from the view font and the tab is not selected. RenderPending shows the
// rows at once.
void TChat::AddLine(std::int32_t roomId, std::int32_t nameFont, std::int32_t textFont, const std::string& text) {
    TChatroom* room = RoomOrCurrent(roomId);
    if (!room || text.empty()) return;
    room->AddRawLine(ChatLine::RawLine(nameFont, textFont, text));

    TMultilist* view = room->View;
    ChatLine::TChatFonts fonts(view->Font());
    nameFont = fonts.Resolve(nameFont);
    textFont = fonts.Resolve(textFont);
    std::vector<std::string> rows = ChatLine::LineRows(nameFont, textFont, text, view->Width(), fonts);
    // Rows beyond what a view keeps would only be dropped again one by one.
    const std::size_t skip = rows.size() > std::size_t(ChatLine::MaxRows) ? rows.size() - ChatLine::MaxRows : 0;
    for (std::size_t i = skip; i < rows.size(); ++i) room->AddLine(rows[i]);

    if (nameFont != fonts.ViewNumber() && textFont != fonts.ViewNumber() && room->Kind < 2 && bar_) {
        TBlink* tab = bar_->GetTabByTag(room->RoomId);
        if (tab && tab != bar_->GetTab(bar_->Selected())) {
            tab->StartBlink();
            bar_->UpdateArrowBlink();
        }
    }
    view->DrawRows();
    if (view->IsShowing() && view->Painter()) view->Painter()->RenderPending();
}


// ==== Glide menu =====================================================================

namespace {

// Rows x columns for a menu of Count items whose grid is left to the menu; Rows stays 0
// for counts beyond the table.
void ChooseGlideGrid(std::int32_t count, std::int32_t& columns, std::int32_t& rows) {
    // Takes the first entry that holds count: 5 items give 2 rows by 3 columns, and 7 give 3 by 3.
    // A count below 1 leaves both values as they were.
    struct Grid {
        std::int32_t upTo, rows, columns;
    };
    static constexpr Grid grids[] = {{1, 1, 1},  {2, 1, 2},  {3, 1, 3},   {4, 2, 2},   {6, 2, 3},
                                     {9, 3, 3},  {12, 3, 4}, {16, 4, 4}, {20, 4, 5}};
    if (count < 1) return;
    for (const Grid& g : grids)
        if (count <= g.upTo) {
            rows = g.rows;
            columns = g.columns;
            return;
        }
}

// The pointer on the screen as the window of Element sees it: relative to that
// window's top-left corner.
platform::Point PointerInWindowOf(TMygfx* element) {
    // Without an application the point is (0, 0).
    if (!Application) return {};
    platform::Point p = Application->Windows().pointerPosition();
    if (auto* painter = dynamic_cast<TPaint*>(element->Painter()))
        if (TForm* form = painter->Form()) {
            p.x -= form->Left();
            p.y -= form->Top();
        }
    return p;
}

// Where a panel of Size starts on one axis of an owner of Extent, for an anchor and an
// alignment: before the anchor, centred on it, or after it; kept inside the owner.
std::int32_t GlidePlace(std::uint8_t align, std::int32_t anchor, std::int32_t size, std::int32_t extent) {
    // Before the anchor: the start is held at 0 or more. Centred: the start is pulled back inside
    // the owner and then held at 0 or more; anchor 110, size 60 and extent 130 give 80, which is
    // pulled back to 70. After the anchor: the start is pulled back inside but not held at 0.
    std::int32_t start = 0;
    switch (align) {
        case TGlide::AlignBefore:
            start = std::max(anchor - size, 0);
            break;
        case TGlide::AlignCentre:
            start = anchor - size / 2;
            if (start + size > extent) start = extent - size;
            start = std::max(start, 0);
            break;
        default:
            start = anchor;
            if (start + size > extent) start = extent - size;
            break;
    }
    return start;
}

}  // namespace

// rows 0 means columns holds the item count, and the grid is chosen from it. The frame width and
// font come from the image's layout section. The timer runs every 10 ms while the menu opens.
TGlide::TGlide(TMygfx* owner, const std::string& section, const std::string& titleKey, const std::string& image,
               std::int32_t columns, std::int32_t rows, TSelectEvent onSelect, std::uint8_t hAlign,
               std::uint8_t vAlign)
    : VAlign(vAlign),
      HAlign(hAlign),
      OnSelect(std::move(onSelect)),
      columns_(columns),
      rows_(rows),
      owner_(owner),
      titleKey_(titleKey),
      image_(image.empty() ? "Glide" : image) {
    section_ = section.empty() ? image_ : section;
    if (rows_ == 0) ChooseGlideGrid(columns, columns_, rows_);
    timer_ = new TMyTimer;
    timer_->SetInterval(10);
    timer_->OnTimer = [this](TMyTimer*) { AnimateTick(); };
    frameWidth_ = LayoutInt(GetLayoutEntry(image_, "Framewidth"), 0);
    const std::string fontName = GetLayoutEntry(image_, "Font");
    if (!fontName.empty()) font_ = EnsureFonts().GetFont(fontName);
}

TGlide::~TGlide() {
    FreeObject(timer_);
    for (TRollover* item : items_) FreeObject(item);
    FreeObject(title_);
    FreeObject(frame_);
}

// Items are made under the owner and moved into the panel by Build. The caption is the language
// text, or the key itself when there is none, with Params filled in; Params is then cleared for
// the next item.
TRollover* TGlide::AddItem(const std::string& itemImage, const std::string& key) {
    auto* item = new TRollover(owner_, "", "", itemImage, [this](TMyObject* sender) {
        ItemClick(static_cast<TRollover*>(sender));
    }, -1);
    items_.push_back(item);
    TLayoutEntry entry(section_, key);
    const std::string fontName = entry.NextText();
    item->CaptionFont = fontName.empty() ? font_ : EnsureFonts().GetFont(fontName);
    item->SetCaption(FillPlaceholders(Params, GetLangTextDef(section_, key, key)));
    Params.clear();
    return item;
}

TRollover* TGlide::GetItem(std::int32_t index) const {
    if (index < 0 || index >= ItemCount()) return nullptr;
    return items_[static_cast<std::size_t>(index)];
}

bool TGlide::IsOpen() const { return frame_ && frame_->Visible(); }
bool TGlide::IsOpening() const { return timer_->GetEnabled(); }

BitmapRef TGlide::RenderFrame() const {
    const BitmapRef picture = TMyImage::NamedBitmap(image_);
    return MakeFrameFromQuarters(*picture, panelWidth_, panelHeight_);
}

// Runs once, with cellWidth_ 0 as the sign that it has not yet run. Each cell is the largest item
// plus 4. Two rows by three columns of 40x30 items with frame 8 give a 148x84 panel before the
// title. Items added after the first Popup are not laid out.
void TGlide::Build() {
    if (cellWidth_ != 0) return;
    std::int32_t w = 0, h = 0;
    for (const TRollover* item : items_) {
        w = std::max(w, item->Width());
        h = std::max(h, item->Height());
    }
    panelWidth_ = 2 * frameWidth_ + (w + 4) * columns_;
    titleHeight_ = !titleKey_.empty() && font_ ? font_->Height() : 0;
    panelHeight_ = 2 * frameWidth_ + (h + 4) * rows_ + titleHeight_;
    cellWidth_ = w + 4;
    cellHeight_ = h + 4;
    // A grid of no rows and no border is a panel of no area: there is no picture to make.
    if (panelWidth_ <= 0 || panelHeight_ <= 0) return;

    frame_ = TMyImage::CreateCached(owner_, image_, std::to_string(panelWidth_) + "x" + std::to_string(panelHeight_),
                                    [this](TMygfx*, std::intptr_t) { return RenderFrame(); }, 0);
    frame_->Transparent = true;
    frame_->SetZOrder(65000);
    // Nothing under an open menu reacts to the pointer over it.
    frame_->OnMouseMove = [](TMyImage*, std::int32_t, std::int32_t, bool& handled) { handled = true; };
    frame_->OnClick = [](TMyImage*, std::int32_t, std::int32_t, bool& handled) { handled = true; };
    frame_->OnClickOutside = [this](TMyImage*, std::int32_t, std::int32_t, bool&) { Close(); };
    frame_->OnMouseMoveOutside = [this](TMyImage*, std::int32_t x, std::int32_t y, bool&) { DistanceTest(x, y); };

    if (!titleKey_.empty()) {
        title_ = new TText(frame_, frameWidth_, frameWidth_, panelWidth_ - 2 * frameWidth_, 0,
                           GetLangText(section_, titleKey_), font_, TText::KindPlain);
        title_->Show();
        // The title's real height replaces the font height estimated above.
        titleHeight_ = title_->Height();
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        TRollover* item = items_[i];
        const auto n = static_cast<std::int32_t>(i);
        item->SetParent(frame_);
        // Item n goes to column n % columns_ and row n / columns_, centred in its cell.
        item->SetPosition((n % columns_) * cellWidth_ + frameWidth_ + (cellWidth_ - item->Width()) / 2,
                          (n / columns_) * cellHeight_ + frameWidth_ + (cellHeight_ - item->Height()) / 2 +
                              titleHeight_);
        item->Show();
    }
}

// x or y of -1 opens at the pointer, 16 pixels lower when the menu opens above it. A move outside
// each item clears any hover left from before. The panel starts at its size modulo GrowSteps and
// grows by size / GrowSteps per tick, so it is exactly full after GrowSteps ticks.
void TGlide::Popup(std::int32_t x, std::int32_t y) {
    // A menu with nothing to show has no panel to build: it stays closed.
    if (items_.empty() || columns_ <= 0) return;
    Build();
    if (!frame_) return;
    frame_->SetPosition(0, 0);
    frame_->Show();
    for (TRollover* item : items_) {
        bool handled = false;
        item->MouseMove(item, TMouseEventKind::Move, 0, 0, -1, -1, -1 - item->OriginX(), -1 - item->OriginY(), false,
                        handled);
    }
    const platform::Point pointer = PointerInWindowOf(owner_);
    cursorX_ = pointer.x;
    cursorY_ = pointer.y;
    anchorX_ = x == -1 ? cursorX_ - owner_->OriginX() : x;
    anchorY_ = y == -1 ? cursorY_ - owner_->OriginY() + (VAlign == AlignBefore ? 16 : 0) : y;
    growWidth_ = panelWidth_ % GrowSteps;
    growHeight_ = panelHeight_ % GrowSteps;
    StopAllSounds();
    timer_->SetEnabled(true);
    PlaySoundByName(Sound);
    AnimateTick();
}

// The pointer test and outside clicks call this too; the panel stays built for the next Popup.
void TGlide::Close() {
    timer_->SetEnabled(false);
    if (frame_) frame_->Hide();
}

// The place is computed again on each tick. The clip grows from the centre of the panel.
// openDistance_ is the pointer's distance from the centre, plus 1, used by DistanceTest.
void TGlide::AnimateTick() {
    if (!frame_) return;
    growWidth_ = std::min(growWidth_ + panelWidth_ / GrowSteps, panelWidth_);
    growHeight_ = std::min(growHeight_ + panelHeight_ / GrowSteps, panelHeight_);
    panelLeft_ = GlidePlace(HAlign, anchorX_, panelWidth_, owner_->Width());
    panelTop_ = GlidePlace(VAlign, anchorY_, panelHeight_, owner_->Height());
    centreX_ = panelLeft_ + panelWidth_ / 2;
    centreY_ = panelTop_ + panelHeight_ / 2;
    // The pointer was taken in the window's coordinates, the centre in the owner's.
    const double dx = double(cursorX_) - (owner_->OriginX() + centreX_);
    const double dy = double(cursorY_) - (owner_->OriginY() + centreY_);
    openDistance_ = static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy)) + 1;
    frame_->SetPosition(panelLeft_, panelTop_);
    frame_->Hide();
    const std::int32_t left = (panelWidth_ - growWidth_) / 2, top = (panelHeight_ - growHeight_) / 2;
    frame_->SetClipRect({left, top, left + growWidth_, top + growHeight_});
    frame_->Show();
    if (growWidth_ >= panelWidth_) timer_->SetEnabled(false);
}

// Closes once the pointer is more than 10 pixels farther from the centre than it was at opening.
void TGlide::DistanceTest(std::int32_t x, std::int32_t y) {
    const double dx = double(x) - (owner_->OriginX() + centreX_);
    const double dy = double(y) - (owner_->OriginY() + centreY_);
    if (std::sqrt(dx * dx + dy * dy) > openDistance_ + 10) Close();
}

// The handler gets the item's column and row, found from its index; the menu closes first.
void TGlide::ItemClick(TRollover* item) {
    const auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end()) return;
    const auto i = static_cast<std::int32_t>(found - items_.begin());
    Close();
    if (OnSelect) {
        const TSelectEvent handler = OnSelect;
        handler(item, i % columns_, i / columns_);
    }
}


// ==== Symbol chooser and key repeat ==================================================

// ---- Key repeat ----------------------------------------------------------------------

TKeyhandler::TKeyhandler(TForm* form, std::int32_t intervalMs) : form_(form), hook_(std::make_shared<Hook>()) {
    // The hook is shared with the form's handlers, so they outlive the handler object. They pass
    // keys to it while it exists and go straight to the earlier OnKeyDown afterwards. A freed form
    // is forgotten, and deactivation clears the held keys, so none repeats after a release the
    // form never saw.
    if (!form_) throw Exception("No form in create a key handler");
    timer_ = new TMyTimer;
    timer_->SetInterval(intervalMs);
    timer_->OnTimer = [this](TMyTimer*) { RepeatTick(); };
    timer_->SetEnabled(true);
    hook_->owner = this;
    hook_->previousKeyDown = std::move(form_->OnKeyDown);
    form_->OnKeyDown = [hook = hook_](TForm* sender, std::uint16_t& key, std::uint32_t shift) {
        if (hook->owner) {
            hook->owner->FormKeyDown(sender, key, shift);
        } else if (hook->previousKeyDown) {
            const TKeyEvent call = hook->previousKeyDown;
            call(sender, key, shift);
        }
    };
    form_->OnKeyUp = [hook = hook_](TForm* sender, std::uint16_t& key, std::uint32_t shift) {
        if (hook->owner) hook->owner->FormKeyUp(sender, key, shift);
    };
    form_->AddFreeNotification(this, [this](TForm*) {
        form_ = nullptr;
        ClearKeys();
    });
    if (MyApplication) MyApplication->AddDeactivateHandler(this, [this](TApplication*) { ClearKeys(); });
}

// Clearing owner makes the form's handlers skip this object from now on; OnKeyDown is not
// restored.
TKeyhandler::~TKeyhandler() {
    if (MyApplication) MyApplication->RemoveDeactivateHandler(this);
    if (form_) form_->RemoveFreeNotification(this);
    hook_->owner = nullptr;
    FreeObject(timer_);
}

void TKeyhandler::ClearKeys() {
    keys_.clear();
    serials_.clear();
}

// A new press is recorded with count 0 and delay FirstDelay, and the earlier handler gets the
// first press. Later presses of a held key are ignored, so repeats come only from RepeatTick.
void TKeyhandler::FormKeyDown(TForm* sender, std::uint16_t& key, std::uint32_t shift) {
    CallGuard guard(*this);
    const std::uint16_t code = key;
    // A key already held comes again only as the system's repeat.
    if (std::any_of(keys_.begin(), keys_.end(), [code](const TKey& k) { return k.KeyCode == code; })) return;
    keys_.push_back({code, 0, static_cast<std::int32_t>(FirstDelay)});
    serials_.push_back(nextSerial_++);
    if (hook_->previousKeyDown) {
        const TKeyEvent call = hook_->previousKeyDown;
        call(sender, key, shift);
    }
}

// A release forgets the key and its serial together, keeping the two lists in step.
void TKeyhandler::FormKeyUp(TForm*, std::uint16_t& key, std::uint32_t) {
    const auto it = std::find_if(keys_.begin(), keys_.end(), [code = key](const TKey& k) { return k.KeyCode == code; });
    if (it == keys_.end()) return;
    serials_.erase(serials_.begin() + (it - keys_.begin()));
    keys_.erase(it);
}

// Each tick counts every held key. A key fires on its FirstDelay-th tick and then on every tick,
// because its delay becomes 1. Repeats are sent with no shift state.
void TKeyhandler::RepeatTick() {
    CallGuard guard(*this);
    // A handler may release or press keys (a message box serves the loop meanwhile) or
    // free the handler. Serials grow with each press and the list keeps press order, so
    // the round goes on after the key it reported, wherever that now stands; keys pressed
    // during the round wait for the next tick.
    const std::uint64_t newest = nextSerial_;
    std::size_t i = 0;
    while (i < keys_.size() && serials_[i] < newest) {
        TKey& k = keys_[i];
        // Counted without overflow however long a key with delay 0 is held.
        k.Count = static_cast<std::int32_t>(static_cast<std::uint32_t>(k.Count) + 1u);
        if (k.Count != k.Delay) {
            ++i;
            continue;
        }
        k.Count = 0;
        k.Delay = 1;
        const std::uint64_t serial = serials_[i];
        std::uint16_t code = k.KeyCode;
        if (form_ && hook_->previousKeyDown) {
            const TKeyEvent call = hook_->previousKeyDown;
            call(form_, code, 0);
            if (ReleaseRequested()) return;
        }
        // Serials ascend in list order, so upper_bound finds the key after the one just reported,
        // wherever the handler left it.
        i = static_cast<std::size_t>(std::upper_bound(serials_.begin(), serials_.end(), serial) - serials_.begin());
    }
}

// ---- Symbol chooser --------------------------------------------------------------------

TCharselect::TCharselect(const std::string& fontName, TSelectEvent onSelect, const std::string& prefix)
    : OnSelect(std::move(onSelect)) {
    // The form's background is "Symbol" or prefix+"_Symbol". The list layout is built from the
    // Charselect entry with row height 0 (the font height), no hover slide and an "up" bar. Every
    // code from 33 to 255 that has an advance in the font becomes one row, and chars_ keeps the
    // same order, so row n is chars_[n].
    font_ = EnsureFonts().GetFont(fontName);
    form_ = new TForm();
    form_->OnKeyDown = [this](TForm* sender, std::uint16_t& key, std::uint32_t shift) { FormKeyDown(sender, key, shift); };
    form_->OnKeyPress = [this](TForm* sender, char& key) { FormKeyPress(sender, key); };
    // Set before the painter comes, which keeps it behind its own deactivation handling.
    form_->OnDeactivate = [this](TForm* sender) { FormDeactivate(sender); };
    const std::string background = prefix.empty() ? "Symbol" : prefix + "_Symbol";
    const std::string listKey = prefix.empty() ? "List" : prefix + "_List";
    painter_ = new TPaint(form_, background);
    paintWidth_ = painter_->Width();
    paintHeight_ = painter_->Height();

    TLayoutEntry entry("Charselect", listKey);
    const std::int32_t left = entry.NextInt(0);
    const std::int32_t top = entry.NextInt(0);
    const std::int32_t colWidth = entry.NextInt(0);
    const std::int32_t height = entry.NextInt(0);
    const std::int32_t barColour = entry.NextInt(0);
    const std::string layout = fontName + "," + std::to_string(left) + "," + std::to_string(top) + "," +
                               std::to_string(height) + ",0," + std::to_string(barColour) + ",false,up,false," + listKey;
    list_ = TMultilist::Create2(painter_, 1, layout, std::to_string(colWidth), "", "",
                                [this](TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY,
                                       bool inside, bool& handled) {
                                    ListMouseDown(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
                                });
    for (int c = 33; c <= 255; ++c) {
        const auto ch = static_cast<std::uint8_t>(c);
        if (font_->Advance(ch) <= 0) continue;
        chars_ += static_cast<char>(ch);
        (void)list_->AddCell(std::string(1, static_cast<char>(ch)));
    }
    list_->Show();
}

TCharselect::~TCharselect() {
    FreeObject(list_);
    FreeObject(painter_);
    FreeObject(form_);
}

void TCharselect::ShowAt(std::int32_t x, std::int32_t y) {
    form_->SetBounds(x, y, form_->Width(), form_->Height());
    form_->Show();
    form_->BringToFront();
}

bool TCharselect::IsShown() const { return form_->Visible(); }

// The form closes first, and closing may free the chooser. A valid row sends its character code to
// OnSelect.
void TCharselect::Choose(std::int32_t row) {
    CallGuard guard(*this);
    form_->Close();
    if (ReleaseRequested()) return;
    if (row < 0 || row >= static_cast<std::int32_t>(chars_.size())) return;
    const std::int32_t ch = static_cast<std::uint8_t>(chars_[static_cast<std::size_t>(row)]);
    if (OnSelect) OnSelect(this, ch);
}

// Handled keys are zeroed and flagged, so the key press that follows is not taken as a choice.
void TCharselect::FormKeyDown(TForm*, std::uint16_t& key, std::uint32_t) {
    CallGuard guard(*this);
    handledByKeyDown_ = false;
    switch (key) {
        case platform::vk::Prior: list_->PageUp(); break;
        case platform::vk::Next: list_->PageDown(); break;
        case platform::vk::Down: list_->SetSelected(list_->Selected() + 1); break;
        case platform::vk::Up: list_->SetSelected(list_->Selected() - 1); break;
        case platform::vk::Escape: form_->Close(); break;
        case platform::vk::Return: Choose(list_->Selected()); break;
        default: return;
    }
    key = 0;
    handledByKeyDown_ = true;
}

void TCharselect::FormKeyPress(TForm*, char& key) {
    CallGuard guard(*this);
    if (handledByKeyDown_) return;
    // The keyboard picks a symbol by its place in the list: character code k is row k.
    const std::int32_t k = static_cast<std::uint8_t>(key);
    // Key byte 3, for example, chooses row 2; bytes past the list are ignored.
    if (k < 1 || k > static_cast<std::int32_t>(chars_.size())) return;
    Choose(k - 1);
}

// The chooser closes as soon as its form is no longer the active one.
void TCharselect::FormDeactivate(TForm*) {
    CallGuard guard(*this);
    form_->Close();
}

void TCharselect::ListMouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t, std::int32_t, bool, bool&) {
    if (!(shift & ssLeft)) return;
    // The list has already selected the row under the pointer.
    Choose(list_->Selected());
}
