#pragma once
#include "gfx/MyGfx.h"
#include "platform/KeyFocus.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The drawn controls of the client and the services every one of them uses.
// Main thread only.

class TInifile;
class TMyimagelist;
class TMymem;
namespace platform {
class Sound;
class WindowSystem;
}

// ==== Language texts, layout entries, sounds and window frames =======================

// ---- Language texts ------------------------------------------------------------------

// The language file ("text-" + language code + ".ini") and the layout file
// ("settings.ini"), both read only. The start-up makes them and keeps them to the end;
// until then every text is its default and every layout entry empty.
extern TInifile* LanguageFile;
extern TInifile* LayoutFile;

// The value of Key in Section (an empty Section is "Message") of the language file, or
// Default when there is none; an empty Key is the empty text without a lookup. Callers
// that show literal words pass the key as Default, so an untranslated key shows itself.
std::string GetLangTextDef(const std::string& section, const std::string& key, const std::string& def);
std::string GetLangText(const std::string& section, const std::string& key);
// The per-game text: key Number + "_" + Key, so several games can share one section.
std::string GetGameLangText(const std::string& section, const std::string& key, std::int32_t number);
// Number + "_" + Key: the per-game form of layout keys and picture names.
std::string GameKey(std::int32_t number, const std::string& key);

// ---- Layout entries ------------------------------------------------------------------

// The value of Key in Section of the layout file; empty when absent.
std::string GetLayoutEntry(const std::string& section, const std::string& key);

// A layout entry cut from the left one comma field at a time. Numeric fields take their
// default when absent, empty or not a decimal integer, so a missing entry gives a
// control with all defaults; boolean fields are true only for "true" in any case.
class TLayoutEntry {
public:
    explicit TLayoutEntry(std::string entry) : rest_(std::move(entry)) {}
    TLayoutEntry(const std::string& section, const std::string& key) : rest_(GetLayoutEntry(section, key)) {}

    std::string NextText();
    std::int32_t NextInt(std::int32_t def);
    bool NextBool();
    // What is left: some controls take it whole as a font name.
    const std::string& Rest() const { return rest_; }
    bool AtEnd() const { return rest_.empty(); }

private:
    std::string rest_;
};

// A layout field as a number: optional leading blanks and sign, then decimal digits to
// the end, within 32 bits; anything else gives Default.
std::int32_t LayoutInt(std::string_view field, std::int32_t def);
bool LayoutBool(std::string_view field);
// The first comma field of the language text of Section and Key: a control's caption.
std::string GetCaption(const std::string& section, const std::string& key);

// ---- Sounds ----------------------------------------------------------------------------

// False: no sound is played or loaded at all.
extern bool SoundEnabled;

// Where sounds go; the program's main sets it and owns the backend. Without one,
// sounds are loaded and cached but not heard.
void SetSoundOutput(platform::Sound* sound);
platform::Sound* SoundOutput();

// The sounds loaded so far, each once, by name in any letter case, in case-insensitive
// order. Made by the first sound played.
class TSoundCache {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
    const std::string& Name(std::int32_t index) const { return entries_.at(static_cast<std::size_t>(index)).name; }
    const TMymem& Data(std::int32_t index) const { return *entries_.at(static_cast<std::size_t>(index)).data; }
    // Index of the name in any letter case, or -1.
    std::int32_t IndexOf(std::string_view name) const;
    std::int32_t Add(const std::string& name, std::unique_ptr<TMymem> data);
    void Delete(std::int32_t index);

private:
    friend void PlaySoundByName(const std::string& name);
    struct Entry {
        std::string name;
        std::unique_ptr<TMymem> data;
        // The output refused the image once; it is not offered again.
        bool refused = false;
    };
    // First index whose name does not sort before Name.
    std::size_t LowerBound(std::string_view name) const;
    std::vector<Entry> entries_;
};

// The cache, or none before the first sound was played.
TSoundCache* SoundCache();

// Plays the sound entry Name of the packs in the background, loading it on first use.
// Nothing happens while sounds are off or for an empty name. A name no pack holds
// raises the pack layer's "File not found in Load3" to the caller; an empty entry shows
// "Failed to load sound " + Name each time and is not cached. A sound asked for while
// another plays is not played (callers that must be heard call StopAllSounds first).
void PlaySoundByName(const std::string& name);
void StopAllSounds();
// Frees the cached sound of that name (any letter case); unknown names and a cache not
// made yet are left alone. Games free theirs ("13_...") when they end.
void FreeSoundByName(const std::string& name);
// Drops the cache and the output, for tests.
void ResetSounds();

// ---- Window frames -------------------------------------------------------------------

// The frame pictures of the web windows ("Webwindow") and of the drawn pop-up banners
// ("Stdwindow"), opened on first use and kept to the end. A missing picture ends the
// program through the named-picture loader.
extern BitmapRef Webwindow;
extern BitmapRef Stdwindow;
void LoadWebwindowFrame();
void LoadStdwindowFrame();
// A new Width x Height bitmap made of the four corner blocks of Frame, nothing
// stretched: the top-left Width div 2 x Height div 2 block, and the other three
// filling the rest from the picture's other corners. Width and Height may be at most
// twice the picture's; larger ones raise the rectangle check's "Incorrect rect".
BitmapRef MakeFrameFromQuarters(TMybitmap& frame, std::int32_t width, std::int32_t height);
// The same from the "Stdwindow" picture, loaded first when needed.
BitmapRef MakeStdwindowFrame(std::int32_t width, std::int32_t height);
// Lets go of both frame pictures, for tests.
void ResetWindowFrames();

// ==== Font markup and the text edit ===================================================

// ---- Font markup ---------------------------------------------------------------------

// The byte codes with which the edit, the chat view and the list carry fonts, pixel skips
// and icons inside one 8-bit string. Byte 1 never stands in plain text:
//   1, 252, n          switch to the font "font" + n (n = 255: back to the default font)
//   1, 253, digits, 1  skip that many pixels to the right
//   1, 255             at the start of a list cell: the rest is rich text
//   1, k (k < 255)     at the start of a list cell: icon k (1-based), then the text
// Text comes from other users through the server, so readers never trust it: a sequence
// cut off by the end of the text ends the reading, and a pixel skip whose number is not
// closed by byte 1 or is wider than any window is skipped.
namespace FontMarkup {

inline constexpr char Escape = '\x01';
inline constexpr std::uint8_t SwitchCode = 252;
inline constexpr std::uint8_t SkipCode = 253;
inline constexpr std::uint8_t RichCellCode = 255;
// The font number of a switch back to the default font.
inline constexpr std::uint8_t DefaultFont = 255;
// The chat's symbol (emoticon) font.
inline constexpr std::uint8_t SymbolFont = 99;
// The widest pixel skip taken; wider ones are skipped.
inline constexpr std::int32_t MaxSkip = 4096;

enum class TokenKind : std::uint8_t {
    Char,        // Byte: a character of the text
    FontSwitch,  // Byte: the font number, DefaultFont for the switch back
    PixelSkip,   // Pixels
    Other,       // Byte: the code after a byte 1 that is none of the above
};

struct Token {
    TokenKind Kind = TokenKind::Char;
    std::uint8_t Byte = 0;
    std::int32_t Pixels = 0;
    friend bool operator==(const Token&, const Token&) = default;
};

// Reads a text one character or markup sequence at a time.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    // False at the end of the text and at a sequence cut off by it.
    [[nodiscard]] bool Next(Token& token);
    // Where the next token starts.
    std::size_t Position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The bytes of a font switch and of a pixel skip.
std::string FontSwitch(std::uint8_t font);
std::string PixelSkip(std::int32_t pixels);

enum class CellKind : std::uint8_t { Plain, Rich, Icon };
struct Cell {
    CellKind Kind = CellKind::Plain;
    // The icon number for an icon cell (0 names no icon).
    std::uint8_t Icon = 0;
    // The text after the prefix: rich text, the icon's text, or the whole plain text.
    std::string_view Body;
};
// What the first two bytes of a list cell make of it. A cell of byte 1 alone is plain
// text whose reading stops at once.
Cell ReadCell(std::string_view text);

// The decimal number that ends a font name ("font2" gives 2), 0 when the name ends in no
// digit; a number beyond 32 bits gives the largest 32-bit value.
std::int32_t FontNumberOfName(std::string_view name);

}  // namespace FontMarkup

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

// ==== Labels, progress bar and countdown ==============================================

// An event that names only its sender.
using TNotifyEvent = std::function<void(TMyObject* sender)>;

class TScrollbar;

// A drawn text label in one bitmap font: one line, a marquee that scrolls a text wider
// than the label while the pointer is over it, or word-wrapped lines.
class TText : public TMygfx {
public:
    static constexpr std::int32_t KindPlain = 0, KindMarquee = 1, KindMultiLine = 2, KindMarqueeCentred = 3,
                                  KindMarqueeRight = 4;
    static constexpr std::uint8_t AlignLeft = 0, AlignRight = 1, AlignCentre = 2;

    // Right 0: the label is as wide as its text and follows it. Bottom 0: one line
    // high. The label is not shown yet.
    TText(TMygfx* owner, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
          const std::string& text, TMyfont* font, std::int32_t kind);
    // Placed by the layout entry Section/Key (left, top, right, bottom, kind, font),
    // with the language text of the same key, and shown.
    static TText* Create2(TMygfx* owner, const std::string& section, const std::string& key);

    void SetText(const std::string& text);
    void SetWidth(std::int32_t width) override;
    // The N-th (1-based) word-wrapped line; empty beyond the last.
    std::string GetLine(std::int32_t n) const;
    // Draws the text again.
    void Refresh();

    void Paint(const TRect& rect) override;
    void DrawOverlay(TMyImage*, TShrinkRect&) override {}
    void ShowHook() override;
    void HideHook() override;
    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    const std::string& Text() const { return text_; }
    std::int32_t TextWidth() const { return textWidth_; }
    std::uint8_t Align() const { return align_; }
    bool AutoWidth() const { return autoWidth_; }
    bool Marquee() const { return marquee_; }
    bool MultiLine() const { return multiLine_; }
    std::int32_t VisibleLines() const { return visibleLines_; }
    std::int32_t LineCount() const { return lineCount_; }
    std::int32_t MarqueeOffset() const { return marqueeOffset_; }
    bool MarqueeRunning() const;
    std::int32_t TextTop() const { return textTop_; }
    TMyfont* Font() const { return font_; }
    std::int32_t LineHeight() const { return lineHeight_; }
    // The first wrapped line shown (0-based): the scroll bar's position.
    std::int32_t FirstLine() const;
    // Multi-line labels only; in the owner, right of the label.
    TScrollbar* ScrollBar() const { return scrollBar_; }

protected:
    ~TText() override;

private:
    std::vector<std::string> WrapLines() const;
    void MarqueeTick();

    std::int32_t textWidth_ = 0;
    std::uint8_t align_ = AlignLeft;
    bool autoWidth_ = false;
    std::int32_t pauseTicks_ = 0;
    bool marquee_ = false;
    bool multiLine_ = false;
    std::int32_t visibleLines_ = 1;
    std::int32_t lineCount_ = 1;
    std::uint8_t marqueeForward_ = 1;
    TMyTimer* marqueeTimer_ = nullptr;
    std::string text_;
    std::int32_t marqueeOffset_ = 0;
    std::int32_t textTop_ = 0;
    TMyfont* font_ = nullptr;
    std::int32_t lineHeight_ = 0;
    TScrollbar* scrollBar_ = nullptr;
};

// round(Size * Value / Max) in 64 bits, halves to the even neighbour; Max must not be 0.
std::int32_t ProgressLength(std::int32_t size, std::int32_t value, std::int32_t max);

// Reveals a picture in proportion to Position / Max: the splash screen's bar, meters.
// The part not yet reached lies outside the element's clip rectangle.
class TProgress : public TMyAbstractImage {
public:
    static constexpr std::uint8_t GrowRight = 0, GrowDown = 1, GrowLeft = 2, GrowUp = 3;

    // The named picture at (Left, Top), nothing of it revealed yet.
    TProgress(TMygfx* owner, std::int32_t left, std::int32_t top, const std::string& image, std::int32_t direction);

    using TMyAbstractImage::SetPosition;
    // Reveals the part for Value; a showing bar is painted at once, so it moves during
    // long loads that keep the main loop busy.
    void SetPosition(std::int32_t value);

    std::int32_t Max = 1;
    std::int32_t Position() const { return position_; }
    std::int32_t Shown() const { return shown_; }
    std::uint8_t Direction() const { return direction_; }

protected:
    ~TProgress() override = default;

private:
    std::int32_t position_ = 0;
    std::int32_t shown_ = 0;
    std::uint8_t direction_ = GrowRight;
};

// A seconds countdown shown in a label, with a warning and an expiry event: the turn
// timer of the games.
class TCountdown : public TMyObject {
public:
    // The label comes from the layout entry Section/Key and shows at once; Template
    // (empty: minutes and seconds) turns the seconds into text, "{1}" standing for them.
    TCountdown(TMygfx* owner, const std::string& section, const std::string& key, TNotifyEvent onExpire,
               std::string templ);

    // Seconds > 0 starts again from there; WarnAt > 0 sets the warning point; zeros
    // resume with what was left.
    void Start(std::int32_t seconds, std::int32_t warnAt);
    // Stops counting; the text stays.
    void Stop();
    void StopAndHide();
    void Show();
    void UpdateText();
    // Count whole seconds have gone by: a stalled process catches up in one step.
    void Tick(std::int32_t count);

    TNotifyEvent OnWarning;
    TNotifyEvent OnExpire;

    std::int32_t Remaining() const { return remaining_; }
    std::int32_t WarnAt() const { return warnAt_; }
    bool Warned() const { return warned_; }
    bool Visible() const { return visible_; }
    bool Running() const;
    TText* Label() const { return label_; }
    TMyTimer* Timer() const { return timer_; }

protected:
    ~TCountdown() override;

private:
    TMyTimer* timer_ = nullptr;
    bool visible_ = false;
    std::int32_t warnAt_ = 0;
    bool warned_ = false;
    std::string template_;
    TText* label_ = nullptr;
    std::int32_t remaining_ = 0;
};

// ==== Buttons and check boxes =========================================================

// The drawn push button: a normal and a hover picture ("on" and "of" after the picture
// name), an optional caption under it, hover and press sounds.
class TRollover : public TMygfx {
public:
    // Number > 0 makes a per-game button: the key and the picture become Number + "_" +
    // Key. A picture the packs do not hold ends the program. Not shown yet.
    TRollover(TMygfx* owner, const std::string& section, const std::string& key, const std::string& image,
              TNotifyEvent onClick, std::int32_t number);

    // Position, transparency and caption font from the layout, the caption from the
    // language file.
    void LoadLayout(const std::string& section, const std::string& key);
    void SetCaption(const std::string& text);
    void SetMaxCaptionWidth(std::int32_t width);
    void SetDown(bool value);
    void SetEnabled(bool value) { enabled_ = value; }
    virtual void ShowNormal();
    virtual void ShowHover();
    void SetHoverAlpha(TAlphaLevel level);
    void SetNormalAlpha(TAlphaLevel level);
    TMybitmap* GetHoverBitmap() const { return images_->GetFrame(0); }
    TMybitmap* GetNormalBitmap() const { return images_->GetFrame(1); }
    // The button takes over the reference and the bitmap's size.
    void SetHoverBitmap(BitmapRef bitmap);
    void SetNormalBitmap(BitmapRef bitmap);
    void SetTransparent(bool value);

    void DrawOverlay(TMyImage*, TShrinkRect&) override {}
    void ShowHook() override;
    void HideHook() override;
    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseUp(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                 std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

    std::string HoverSound = "Rollover.wav";
    std::string ClickSound = "Rolldown.wav";
    std::int32_t Tag = 0;
    TNotifyEvent OnRelease;
    TNotifyEvent OnClick;
    TMyfont* CaptionFont = nullptr;

    // The frames: 1 the hover (and down) picture, 2 the normal one; a check box has one
    // such pair a state.
    TMyimagelist* Images() const { return images_; }
    bool Down() const { return down_; }
    const std::string& Caption() const { return caption_; }
    TText* CaptionText() const { return captionText_; }
    bool Enabled() const { return enabled_; }
    std::int32_t MaxCaptionWidth() const { return maxCaptionWidth_; }
    TAlphaLevel HoverAlpha() const { return hoverAlpha_; }
    TAlphaLevel NormalAlpha() const { return normalAlpha_; }
    bool Pressed() const { return pressed_; }
    bool Transparent() const { return transparent_; }
    bool Hovered() const { return hovered_; }

protected:
    ~TRollover() override;

private:
    void AdoptFrame(std::int32_t index, BitmapRef bitmap);
    // Frame at blend level Alpha; a new level on the frame shown is drawn at once.
    void ShowFrameAt(std::int32_t frame, TAlphaLevel alpha);

    TMyimagelist* images_ = nullptr;
    bool down_ = false;
    std::string caption_;
    TText* captionText_ = nullptr;
    bool enabled_ = true;
    std::int32_t maxCaptionWidth_ = 0;
    TAlphaLevel hoverAlpha_ = 0;
    TAlphaLevel normalAlpha_ = 0;
    bool pressed_ = false;
    bool transparent_ = false;
    bool hovered_ = false;
};

// A check box or switch of any number of states, each with its own pair of pictures;
// a click moves to the next state and wraps to the first.
class TCheck : public TRollover {
public:
    // Images: comma list of picture prefixes, one per state (empty: unchecked and
    // checked). Starts in state 0 without an OnChange.
    TCheck(TMygfx* owner, const std::string& section, const std::string& key, const std::string& images,
           TNotifyEvent onChange);

    // Fires OnChange on every change, also when the program sets it.
    void SetState(std::int32_t index);
    void SetChecked(bool value);
    void ShowNormal() override;
    void ShowHover() override;

    TNotifyEvent OnChange;
    bool Checked() const { return checked_; }
    std::int32_t State() const { return state_; }
    std::int32_t StateCount() const { return Images()->FrameCount() / 2; }
    TText* CaptionLabel() const { return captionLabel_; }

protected:
    ~TCheck() override;

private:
    void Click();

    bool checked_ = false;
    std::int32_t state_ = 0;
    TText* captionLabel_ = nullptr;
};

// ---- Blinking button ----------------------------------------------------------------
// A button that can blink: an animated overlay over its picture, for tabs whose room
// has news and the tab bar's arrows.
class TBlink : public TRollover {
public:
    TBlink(TMygfx* owner, const std::string& section, const std::string& key, const std::string& image,
           TNotifyEvent onClick, std::int32_t number);

    // Plays the overlay "Blinkon", "Blinkof" endlessly, centred on the picture; the
    // overlay is made on first use. A blink already running starts again.
    void StartBlink();
    void StopBlink();

    const std::string& BlinkImage() const { return blinkImage_; }
    // None until the first blink.
    TMyimagelist* Overlay() const { return overlay_; }
    bool Blinking() const { return blinking_; }

protected:
    ~TBlink() override;

private:
    std::string blinkImage_;
    TMyimagelist* overlay_ = nullptr;
    bool blinking_ = false;
};


// ==== Multi-column list and scroll bar ===============================================

// The drawn vertical scroll bar of lists and multi-line labels: an arrow button at each
// end, a thumb between them, Count positions 0 .. Count - 1.
class TScrollbar : public TMygfx {
public:
    // The buttons are the pictures Prefix + "up" and Prefix + "do" (a missing one ends
    // the program), the thumb Prefix + "bar" (none: an empty thumb); all colour-keyed.
    // The bar is as wide as its down button. Not shown yet.
    TScrollbar(TMygfx* owner, std::int32_t left, std::int32_t top, std::int32_t height, TNotifyEvent onChange,
               const std::string& prefix);

    // Step of a click on the track; 0 steps by 1 (a list sets its visible row count).
    std::int32_t PageStep = 0;
    // Step of the arrow buttons and of one wheel notch.
    std::int32_t Step = 1;
    // Wheel events the bar does not use.
    TMygfxMouseEvent OnMouseWheel;
    TNotifyEvent OnChange;

    using TMygfx::SetPosition;
    // Kept to 0 .. Count - 1; fires OnChange when it changed, unless a suppression was
    // asked for. While the thumb is dragged the pointer is put back onto its grab point.
    void SetPosition(std::int32_t position);
    // A new count puts the position back to 0; the thumb shows only for more than one.
    void SetCount(std::int32_t count);
    // The next position change fires no OnChange.
    void SuppressChange() { suppressChange_ = true; }
    // The arrow buttons' presses: a step, then repeats every 50 ms while held.
    void StepUp();
    void StepDown();
    void RepeatTick();

    std::int32_t Position() const { return position_; }
    std::int32_t Count() const { return count_; }
    // Travel of the thumb in pixels; the thumb's offset in it.
    std::int32_t Track() const { return track_; }
    std::int32_t ThumbLeft() const { return thumbLeft_; }
    std::int32_t ThumbTop() const { return thumbTop_; }
    bool Dragging() const { return dragging_; }
    std::int32_t DragOffsetX() const { return dragOffsetX_; }
    std::int32_t DragOffsetY() const { return dragOffsetY_; }
    bool ChangeSuppressed() const { return suppressChange_; }
    TMyImage* Thumb() const { return thumb_; }
    TRollover* UpButton() const { return upButton_; }
    TRollover* DownButton() const { return downButton_; }
    TMyTimer* RepeatTimer() const { return repeatTimer_; }
    // The field of the control that made the bar: the bar lives in that control's owner,
    // and whoever frees the owner's children may free it first; the field is then
    // cleared, so the control does not free it again.
    void SetHolder(TScrollbar** holder) { holder_ = holder; }

    void SetZOrder(std::int32_t z) override;
    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseUp(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                 std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                    std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

protected:
    ~TScrollbar() override;

private:
    // The thumb's top within the bar.
    std::int32_t ThumbY() const;
    bool InThumbColumn(std::int32_t localX) const;
    void PlacePointerOnThumb();

    TMyImage* thumb_ = nullptr;
    std::int32_t track_ = 0;
    std::int32_t thumbLeft_ = 0;
    std::int32_t thumbTop_ = 0;
    bool dragging_ = false;
    std::int32_t dragOffsetY_ = 0, dragOffsetX_ = 0;
    TRollover* upButton_ = nullptr;
    TRollover* downButton_ = nullptr;
    TMyTimer* repeatTimer_ = nullptr;
    std::int32_t position_ = 0;
    std::int32_t count_ = 0;
    bool suppressChange_ = false;
    TScrollbar** holder_ = nullptr;
};

// What a list keeps with each cell beside its text.
struct TMultiListObj {
    // None: the list's font.
    TMyfont* Font = nullptr;
    // The owner's; the list never looks at it.
    void* Data = nullptr;
};

// The list's store of cell texts and cell objects: ColCount columns with their widths,
// an optional fixed header row at the top, then the data rows.
class TListGrid {
public:
    explicit TListGrid(std::int32_t colCount);

    std::int32_t ColCount() const { return colCount_; }
    // Rows with the fixed one.
    std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::int32_t FixedRows() const { return fixedRows_; }
    // Adds the fixed header row (at most one).
    void AddFixedRow();
    std::int32_t ColWidth(std::int32_t col) const { return widths_.at(std::size_t(col)); }
    void SetColWidth(std::int32_t col, std::int32_t width) { widths_.at(std::size_t(col)) = width; }

    // Empty and none outside the grid.
    const std::string& Cell(std::int32_t col, std::int32_t row) const;
    TMultiListObj* Object(std::int32_t col, std::int32_t row) const;
    // Ignored outside the grid.
    void SetCell(std::int32_t col, std::int32_t row, std::string text);
    // A row of fresh cell objects at Row (fixed rows count), its texts from Cells.
    void InsertRow(std::int32_t row, std::vector<std::string> cells);
    void DeleteRow(std::int32_t row);

private:
    struct GridCell {
        std::string text;
        std::unique_ptr<TMultiListObj> object;
    };
    std::int32_t colCount_;
    std::int32_t fixedRows_ = 0;
    std::vector<std::int32_t> widths_;
    std::vector<std::vector<GridCell>> rows_;
};

// The drawn multi-column list: user, table and tournament lists, chat views, the symbol
// chooser. Rows are drawn into a bitmap of its own, shown colour-keyed; an optional
// header row, sorting by a column, a selection bar, smooth scrolling, cell texts wider
// than their column that slide under the pointer, and icon and rich-text cells. Rows
// and columns are 0-based; a grid row counts the header row.
class TMultilist : public TMyAbstractImage {
public:
    // From the layout entries Key, Key + "colwidths" and Key + "head" of Section and the
    // titles in the language text Key + "head".
    TMultilist(TMygfx* owner, std::int32_t colCount, const std::string& section, const std::string& key,
               TMygfxMouseEvent onMouseDown = {});
    // Layout: font (must exist), left, top, height (100), row height (10; 0 = the font's,
    // 4 more with a bar style), bar colour, slide under the pointer ("TRUE"), bar style
    // ("UP", "DOWN", a picture name, "FALSE" or none), unused, the scroll bar's picture
    // prefix ("List"). ColWidths: one width a column (10). HeadLayout: font, line colour
    // (white), height (20; 0 = the head font's + 5); HeadTitles one a column.
    static TMultilist* Create2(TMygfx* owner, std::int32_t colCount, const std::string& layout,
                               const std::string& colWidths, const std::string& headLayout,
                               const std::string& headTitles, TMygfxMouseEvent onMouseDown = {});

    // True: clicks select rows and the scroll bar moves the selection; false: the scroll
    // bar moves the view.
    bool Selectable = true;
    // The selection changed.
    TNotifyEvent OnChange;
    // Icon pictures of icon cells, frame k for icon k; the owner's.
    TMyimagelist* Icons = nullptr;
    bool ShowScrollbar = true;
    // A row added just below a view that shows the last row scrolls the view to it.
    bool FollowNew = false;
    // After a click on a row has been handled; Sender is the list.
    TMygfxMouseEvent OnMouseDown;

    // Fills the next cell of the row being built: -1 until the row's last cell, then
    // the new row's index (where the sort put it).
    std::int32_t AddCell(const std::string& text);
    // Ignored beyond the last row.
    void DeleteRow(std::int32_t row);
    void Clear();
    // The raw text with its markup; empty beyond the last row.
    std::string GetCell(std::int32_t col, std::int32_t row) const;
    // The text without markup: no font switches (a switch to the symbol font takes the
    // symbols with it), pixel skips or icon prefixes.
    std::string GetCellText(std::int32_t col, std::int32_t row) const;
    // These take rows 0 .. RowCount - 1 and ignore others.
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text);
    // None: the list's font.
    void SetCellFont(std::int32_t col, std::int32_t row, TMyfont* font);
    void SetCellData(std::int32_t col, std::int32_t row, void* data);
    void* GetCellData(std::int32_t col, std::int32_t row) const;
    TMultiListObj* GetCellObj(std::int32_t col, std::int32_t gridRow) const;
    // The first row whose raw cell is exactly Text; -1 when none.
    std::int32_t FindRow(std::int32_t col, const std::string& text) const;

    void SetSelected(std::int32_t row);
    // Scrolls so that row N comes first, the last row sliding in; at once when hidden.
    void SetFirstVisible(std::int32_t n);
    std::int32_t GetFirstVisible() const { return firstVisible_; }
    void PageUp();
    void PageDown();
    // 1-based; 0 unsorted. A new column sorts the rows again (their fonts and data go).
    void SetSortColumn(std::int32_t col);
    std::int32_t TextWidth(const std::string& s) const;
    std::int32_t FontHeight() const;

    // One call of the 20 ms timer: Count intervals elapsed.
    void ScrollTick(std::int32_t count);
    void ScrollbarChange();
    void DrawRows();
    void DrawRow(std::int32_t gridRow);
    void DrawCell(std::int32_t col, std::int32_t gridRow);
    void DrawFrame();
    void RenderSelectionBar(TMybitmap& bar);

    std::int32_t VisibleRows() const { return visibleRows_; }
    std::int32_t ColCount() const { return colCount_; }
    std::int32_t RowCount() const { return rowCount_; }
    std::int32_t RowHeight() const { return rowHeight_; }
    std::int32_t CellsInRow() const { return cellsInRow_; }
    std::int32_t Selected() const { return selected_; }
    std::int32_t SortColumn() const { return sortColumn_; }
    std::int32_t FirstVisible() const { return firstVisible_; }
    TMyfont* Font() const { return font_; }
    TMyfont* HeadFont() const { return headFont_; }
    TColor BarColour() const { return barColour_; }
    std::uint8_t HoverSlide() const { return hoverSlide_; }
    std::int32_t HeadHeight() const { return headHeight_; }
    std::int32_t BodyHeight() const { return bodyHeight_; }
    std::int32_t BodyTop() const { return bodyTop_; }
    const TListGrid& Grid() const { return grid_; }
    TColor HeadColour() const { return headColour_; }
    std::int32_t BarRow() const { return barRow_; }
    TMyTimer* Timer() const { return timer_; }
    std::int32_t ScrollOffset() const { return scrollOffset_; }
    std::int32_t SlideOffset() const { return slideOffset_; }
    bool Sliding() const { return sliding_; }
    std::int32_t SlideCol() const { return slideCol_; }
    std::int32_t SlideRow() const { return slideRow_; }
    bool SlideForward() const { return slideForward_; }
    bool ScrollUp() const { return scrollUp_; }
    std::int32_t PauseTicks() const { return pauseTicks_; }
    TScrollbar* ScrollBar() const { return scrollBar_; }
    TMybitmap* BarBitmap() const { return barBitmap_.get(); }
    const std::string& BarStyle() const { return barStyle_; }
    // A smooth scroll is under way.
    bool Scrolling() const;
    // Where column Col starts and how wide it is.
    std::int32_t ColumnLeft(std::int32_t col) const;
    std::int32_t ColumnWidth(std::int32_t col) const { return grid_.ColWidth(col); }

    void SetParent(TMygfx* parent) override;
    void SetZOrder(std::int32_t z) override;
    void ShowHook() override;
    void HideHook() override;
    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                    std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

protected:
    TMultilist(TMygfx* owner, std::int32_t colCount, const std::string& layout, const std::string& colWidths,
               const std::string& headLayout, const std::string& headTitles, TMygfxMouseEvent onMouseDown);
    ~TMultilist() override;

private:
    std::int32_t HeadRows() const { return headHeight_ > 0 ? 1 : 0; }
    // The data row under a point of the body, or -1.
    std::int32_t RowAt(std::int32_t localY) const;
    std::int32_t ColumnAt(std::int32_t localX) const;
    // The band a cell fills: from the gap before its column to the next column (the last
    // one to the right edge).
    std::int32_t BandLeft(std::int32_t col) const;
    std::int32_t BandRight(std::int32_t col) const;
    std::int32_t CellTextWidth(std::int32_t col, std::int32_t gridRow) const;
    bool CanSlide(const std::string& text) const;
    void StopSlide();
    // Count and position of the scroll bar, without events.
    void SyncScrollbar();
    // Takes the bar's change handler off while the list moves it itself.
    TNotifyEvent DetachBar();
    void AttachBar(TNotifyEvent change);
    TMyfont* MarkupFont(std::uint8_t number, TMyfont* current) const;
    // Draws Text from X in the cell's font or the rich-text runs, clipped.
    std::int32_t DrawCellText(const std::string& text, TMyfont* font, std::int32_t x, std::int32_t y,
                              const TRect& clip);
    std::int32_t MeasureRich(std::string_view body, TMyfont* font) const;
    void InvalidateBand(const TRect& local);

    std::int32_t visibleRows_ = 0;
    std::int32_t colCount_ = 0;
    std::int32_t rowCount_ = 0;
    std::int32_t rowHeight_ = 10;
    bool drawingRows_ = false;
    std::int32_t cellsInRow_ = 0;
    std::vector<std::string> building_;
    std::int32_t selected_ = 0;
    std::int32_t sortColumn_ = 0;
    std::int32_t firstVisible_ = 0;
    TMyfont* font_ = nullptr;
    TMyfont* headFont_ = nullptr;
    TColor barColour_ = 0;
    std::uint8_t hoverSlide_ = 0;
    std::int32_t headHeight_ = 0, bodyHeight_ = 0, bodyTop_ = 0;
    TListGrid grid_;
    TColor headColour_ = 0x00FFFFFF;
    std::int32_t barRow_ = -1;
    TMyTimer* timer_ = nullptr;
    std::int32_t scrollOffset_ = 0;
    std::int32_t slideOffset_ = 0;
    bool sliding_ = false;
    std::int32_t slideCol_ = 0, slideRow_ = 0;
    bool slideForward_ = true;
    bool scrollUp_ = false;
    std::int32_t pauseTicks_ = 0;
    TScrollbar* scrollBar_ = nullptr;
    BitmapRef barBitmap_;
    std::string barStyle_;
    bool barOnCell_ = false;
    // Markup fonts by number once looked up; fonts never go once loaded.
    mutable std::array<TMyfont*, 256> fontCache_{};
    mutable std::array<bool, 256> fontLooked_{};
};


// ==== Tab bar ========================================================================
// A row of tabs between a left and a right arrow: at most VisibleCount tabs show at a
// time and the arrows scroll through the rest. Each tab is a blinking button with a
// caption and the caller's Tag; one tab is selected (held down). Indexes are 1-based.
class TBar : public TMygfx {
public:
    // Placed by the layout entry Key of Section: left (0), top (0), width (10), visible
    // tabs (10), caption font (when named, it must exist). The bar takes its height
    // from its first tab. Not shown yet.
    TBar(TMygfx* owner, const std::string& section, const std::string& key, TNotifyEvent onSelect);

    // A new tab at the end with the picture Image. The very first tab ever added is
    // selected without an OnSelect.
    TBlink* AddTab(const std::string& image, const std::string& caption, std::int32_t tag);
    // A new tab in the place of tab Index, with its Tag, visibility and held-down state;
    // it does not blink.
    void ReplaceTab(std::int32_t index, const std::string& image, const std::string& caption);
    // Ignored out of range. Deleting the selected tab selects the one before it, with an
    // OnSelect; none when it was the first.
    void DeleteTab(std::int32_t index);
    void DeleteTabByTag(std::int32_t tag);
    // None out of range.
    TBlink* GetTab(std::int32_t index) const;
    TBlink* GetTabByTag(std::int32_t tag) const;
    std::int32_t TabCount() const { return static_cast<std::int32_t>(tabs_.size()); }
    // -1 when no tab has it; captions compare exactly.
    std::int32_t IndexOfTag(std::int32_t tag) const;
    std::int32_t IndexOfCaption(const std::string& text) const;
    // As a click on the tab, with UserClick false; out of range selects none.
    void SelectTab(std::int32_t index);
    // Accepted for 0 .. TabCount - VisibleCount only.
    void SetFirstShown(std::int32_t n);
    void ScrollLeft();
    void ScrollRight();
    // The click of every tab: re-clicking the selected tab fires OnSelect again.
    void TabClick(TBlink* tab);
    // Shows the tabs from FirstShown in their slots, the arrows where tabs are hidden,
    // and makes an arrow blink while a tab hidden on its side blinks.
    void Arrange();
    void UpdateArrowBlink();

    // Sender: the selected tab.
    TNotifyEvent OnSelect;

    // False while the program selects a tab, so OnSelect can tell a user's click.
    bool UserClick() const { return userClick_; }
    std::int32_t VisibleCount() const { return visibleCount_; }
    std::int32_t TabWidth() const { return tabWidth_; }
    TBlink* RightArrow() const { return rightArrow_; }
    TBlink* LeftArrow() const { return leftArrow_; }
    // 0: none.
    std::int32_t Selected() const { return selected_; }
    // 0-based.
    std::int32_t FirstShown() const { return firstShown_; }
    TMyfont* Font() const { return font_; }

protected:
    ~TBar() override;

private:
    TBlink* NewTab(const std::string& image, const std::string& caption, std::int32_t tag);
    // 1-based; 0 when the tab is not in the bar.
    std::int32_t IndexOf(const TBlink* tab) const;

    bool userClick_ = true;
    std::vector<TBlink*> tabs_;
    std::int32_t visibleCount_ = 10;
    std::int32_t tabWidth_ = 0;
    TBlink* rightArrow_ = nullptr;
    TBlink* leftArrow_ = nullptr;
    std::int32_t selected_ = 0;
    std::int32_t firstShown_ = 0;
    TMyfont* font_ = nullptr;
    bool tabAdded_ = false;
};


// ==== Chat view ======================================================================

// ---- Chat lines ----------------------------------------------------------------------

// How one incoming chat line becomes the rows of a chat view: the speaker's name and the
// text in their fonts, wrapped to the view's width. Lines come from other users, so the
// markup in them is never trusted: switches to fonts that do not exist fall back to the
// line's text font, and every other markup sequence and control byte (but LF) is
// dropped, so a line can only ever make rows of its own.
namespace ChatLine {

// Rows a view keeps and raw lines a room keeps; the oldest goes first.
inline constexpr std::int32_t MaxRows = 500;
// Pixels the rows after the first of a spoken line are moved in by.
inline constexpr std::int32_t Indent = 35;
// A longer speaker prefix only counts for whispers ("~>" in it).
inline constexpr std::size_t MaxPrefix = 30;

// The font number of a view's font for lines: the decimal number after the first four
// characters of its name ("font2" gives 2); 1 when there is none.
std::int32_t ViewFontNumber(std::string_view fontName);

// The length of the speaker prefix of Text (up to and including the first ": "), 0 when
// it has none. A ": " at the very start is taken out of Text and there is no prefix.
std::size_t TakeSpeakerPrefix(std::string& text);

// A character of a line and the number of the font it is shown in.
struct TChatChar {
    char Ch = 0;
    std::uint8_t Font = 0;
    friend bool operator==(const TChatChar&, const TChatChar&) = default;
};

// The fonts a line is measured in, by number: "font" + n, or the view's font for
// numbers no font has.
class TChatFonts {
public:
    explicit TChatFonts(TMyfont* viewFont);
    TMyfont* ViewFont() const { return viewFont_; }
    std::int32_t ViewNumber() const { return viewNumber_; }
    // N itself when "font" + N exists and N fits a switch (0..254), else the view's.
    std::int32_t Resolve(std::int32_t n);
    bool Exists(std::int32_t n);
    TMyfont* Font(std::uint8_t n);
    std::int32_t Width(const TChatChar& c);

private:
    TMyfont* viewFont_;
    std::int32_t viewNumber_;
    // 0 not looked up, 1 missing, 2 there.
    std::array<std::uint8_t, 256> known_{};
    std::array<TMyfont*, 256> fonts_{};
};

// The characters of marked-up text with their fonts: Start until the first switch; a
// switch to 255 or to a font that does not exist means Fallback (the line's text font).
std::vector<TChatChar> FontedChars(std::string_view text, std::uint8_t start, std::uint8_t fallback,
                                   TChatFonts& fonts);

// One row cut from a line: the characters From .. To - 1, indented or not.
struct TChatRow {
    std::size_t From = 0, To = 0;
    bool Indented = false;
    friend bool operator==(const TChatRow&, const TChatRow&) = default;
};

// Cuts the characters into rows at most Width pixels wide (an indented row counting its
// indent). Blanks from PrefixChars on are the places to break at (the blank itself is
// not shown); a row with none ends before the character that does not fit, and takes at
// least one character. LF ends a row and is not shown. With a prefix (PrefixChars > 0)
// the rows after the first are indented.
std::vector<TChatRow> WrapRows(const std::vector<TChatChar>& chars, std::size_t prefixChars, std::int32_t width,
                               TChatFonts& fonts);

// The rich list cell of a row: byte 1, 255, the indent's pixel skip, then the characters
// with a font switch before the first and wherever the font changes.
std::string RowCell(const std::vector<TChatChar>& chars, const TChatRow& row);

// A line as list cells for a view ViewWidth pixels wide: the speaker prefix in NameFont,
// the rest in TextFont (each resolved first), wrapped to ViewWidth - 4.
std::vector<std::string> LineRows(std::int32_t nameFont, std::int32_t textFont, std::string text,
                                  std::int32_t viewWidth, TChatFonts& fonts);

// The raw form a room keeps of a line: NameFont, byte 1, TextFont, byte 1, Text.
std::string RawLine(std::int32_t nameFont, std::int32_t textFont, std::string_view text);

}  // namespace ChatLine

// ---- Chat rooms ----------------------------------------------------------------------

// The user-state icons, set by the lobby window before rooms are made; every user list
// shows them through an image list of its own that shares these frames.
extern TMyimagelist* UserIcons;

// One room of a chat: its text view and, for most kinds, its user list.
class TChatroom : public TMyObject {
public:
    // The kind whose rooms have no user list.
    static constexpr std::int32_t KindNoUsers = 5;

    // Given at creation and kept for the owner.
    std::int32_t Extra = 0;
    // Rooms of a kind below 2 blink on news; the lobby uses further kinds for its
    // special tabs.
    std::int32_t Kind = 0;
    std::string Caption;
    // One column, not selectable, following new rows.
    TMultilist* View = nullptr;
    // One column, selectable, sorted; none for kind 5. Rows are byte 1, the icon and the
    // name.
    TMultilist* Users = nullptr;
    bool UsersFrozen = false;
    std::int32_t RoomId = 0;
    // The names of users who left this private room; the lobby fills and reads them.
    std::vector<std::string> GoneUsers;
    // The lines as they came, at most ChatLine::MaxRows: NameFont, byte 1, TextFont,
    // byte 1, Text.
    std::vector<std::string> RawLines;

    // Adds a row to the view, dropping its oldest row when it holds 500.
    void AddLine(const std::string& row);
    // Keeps a line as it came, dropping the oldest of 500.
    void AddRawLine(std::string raw);
    // Empties the view and the raw lines.
    void Clear();

    // The row of the user list whose name is exactly Name, -1 when none.
    std::int32_t FindUser(std::string_view name) const;
    // The first row whose name is Name in any letter case, -1 when none.
    std::int32_t FindUserAnyCase(std::string_view name) const;

protected:
    ~TChatroom() override;

private:
    friend class TChat;
    // The user list's icons, sharing the frames of UserIcons.
    TMyimagelist* icons_ = nullptr;
};

// The name of a user row: the cell after its two icon bytes.
std::string_view UserRowName(std::string_view cell);

// The multi-room chat: rooms with a view and a user list each, of which only the current
// room's show, and the tab bar with one tab per room (tagged with the room id). Lines
// are wrapped to the view's width; a line in a room that is not shown makes its tab
// blink.
class TChat : public TMyObject {
public:
    // No rooms yet. The views and user lists go into Owner, placed by the layout
    // entries Key (Key + "big" in big mode) and Key + "users" of Section. The chat owns
    // Bar, which may be none.
    TChat(TMygfx* owner, TBar* bar, std::string section, std::string key, TMygfxMouseEvent onUserClick);

    // Views made from now on use the layout key with "big" appended.
    bool BigMode = false;

    // False when Image (not empty) has no picture Image + "on" and the "forum" picture is
    // missing too; else the room is appended (with a tab when there is a bar), the first
    // one becoming current. Its view and user list are not shown here.
    bool AddRoom(std::int32_t roomId, std::int32_t kind, const std::string& caption, std::string image,
                 std::int32_t extra);
    void DeleteRoom(std::int32_t roomId);
    // Shows the room at Index (1-based) instead of the current one; an index out of range
    // shows the current room again.
    void ShowRoom(std::int32_t index);
    void ShowRoomById(std::int32_t roomId);
    // 1-based index of the last room with that id; -1 when none or for id 0.
    std::int32_t IndexOfRoom(std::int32_t roomId) const;
    // RoomId when such a room exists, else 0.
    std::int32_t HasRoom(std::int32_t roomId) const;
    std::int32_t RoomCount() const { return static_cast<std::int32_t>(rooms_.size()); }
    // 0-based; none out of range.
    TChatroom* GetRoom(std::int32_t index) const;
    // The current room, the first one when Current is out of range, none without rooms.
    TChatroom* CurrentRoom() const;
    std::int32_t Current() const { return current_; }

    // Absolute left, absolute top and width of the first room's view; -1 without rooms.
    std::int32_t ViewLeft() const;
    std::int32_t ViewTop() const;
    std::int32_t ViewWidth() const;

    // Every room's view and the views made later get Z.
    void SetZOrder(std::int32_t z);
    std::int32_t ZOrder() const { return zOrder_; }

    // Later AddUser calls for that room are ignored.
    void FreezeUsers(std::int32_t roomId);
    // Adds the user (or gives the row the new font when name and icon are the same),
    // sorted; a row of that name with another icon is replaced.
    void AddUser(std::int32_t roomId, const std::string& name, std::uint8_t icon, TMyfont* font);
    // Deletes the first row whose name is Name in any letter case.
    void RemoveUser(std::int32_t roomId, const std::string& name);
    // Wraps the line into the room with that id, or the current one (see ChatLine);
    // an empty text does nothing.
    void AddLine(std::int32_t roomId, std::int32_t nameFont, std::int32_t textFont, const std::string& text);

    TBar* Bar() const { return bar_; }
    TMygfx* Owner() const { return owner_; }
    const std::string& Section() const { return section_; }
    const std::string& Key() const { return key_; }
    const TMygfxMouseEvent& OnUserClick() const { return onUserClick_; }

protected:
    ~TChat() override;

private:
    // The room with that id, or the current one.
    TChatroom* RoomOrCurrent(std::int32_t roomId) const;
    TChatroom* RoomById(std::int32_t roomId) const;

    TBar* bar_ = nullptr;
    std::int32_t zOrder_ = 0;
    std::vector<TChatroom*> rooms_;
    TMygfx* owner_ = nullptr;
    std::string section_;
    std::string key_;
    std::int32_t current_ = 0;
    TMygfxMouseEvent onUserClick_;
};


// ==== Glide menu =====================================================================

// The pop-up menu: a framed panel with a grid of buttons and an optional title that grows
// open from its centre at a point of its owner, with a sound, and closes on a click on an
// item, a click outside it, or when the pointer moves away from it.
class TGlide : public TMyObject {
public:
    // Item is the button clicked, Column and Row its cell (0-based).
    using TSelectEvent = std::function<void(TRollover* item, std::int32_t column, std::int32_t row)>;
    static constexpr std::uint8_t AlignBefore = 0, AlignCentre = 1, AlignAfter = 2;
    // Steps of the opening, 10 ms each.
    static constexpr std::int32_t GrowSteps = 24;

    // An empty Image is "Glide", an empty Section the Image. Rows 0: Columns is the
    // number of items to come, and the grid is chosen for it. The frame width and the
    // default font come from the layout section named after the Image.
    TGlide(TMygfx* owner, const std::string& section, const std::string& titleKey, const std::string& image,
           std::int32_t columns, std::int32_t rows, TSelectEvent onSelect, std::uint8_t hAlign, std::uint8_t vAlign);

    // A button with the picture ItemImage, captioned by the language text Key of the
    // section (the key itself when there is none) with Params filled in; Params is
    // emptied. Its font is the first field of the layout entry Key, else the menu's.
    // Items added after the first Popup are not placed.
    TRollover* AddItem(const std::string& itemImage, const std::string& key);
    // 0-based; none out of range.
    TRollover* GetItem(std::int32_t index) const;
    std::int32_t ItemCount() const { return static_cast<std::int32_t>(items_.size()); }

    // Opens the menu at (X, Y) of the owner; -1 for either takes the pointer's. A menu
    // without items or cells stays closed.
    void Popup(std::int32_t x = -1, std::int32_t y = -1);
    void Close();
    // One step of the opening.
    void AnimateTick();
    bool IsOpen() const;
    bool IsOpening() const;

    std::string Sound = "Glide.wav";
    // Comma list of the values of "{1}", "{2}", ... in the caption of the next item.
    std::string Params;
    std::uint8_t VAlign = AlignCentre;
    std::uint8_t HAlign = AlignCentre;
    TSelectEvent OnSelect;

    TMygfx* Owner() const { return owner_; }
    TMyImage* Frame() const { return frame_; }
    TText* Title() const { return title_; }
    TMyfont* Font() const { return font_; }
    TMyTimer* Timer() const { return timer_; }
    const std::string& Section() const { return section_; }
    const std::string& TitleKey() const { return titleKey_; }
    const std::string& Image() const { return image_; }
    std::int32_t PanelWidth() const { return panelWidth_; }
    std::int32_t PanelHeight() const { return panelHeight_; }
    std::int32_t CellWidth() const { return cellWidth_; }
    std::int32_t CellHeight() const { return cellHeight_; }
    std::int32_t Columns() const { return columns_; }
    std::int32_t Rows() const { return rows_; }
    std::int32_t AnchorX() const { return anchorX_; }
    std::int32_t AnchorY() const { return anchorY_; }
    std::int32_t GrowWidth() const { return growWidth_; }
    std::int32_t GrowHeight() const { return growHeight_; }
    std::int32_t PanelLeft() const { return panelLeft_; }
    std::int32_t PanelTop() const { return panelTop_; }
    std::int32_t FrameWidth() const { return frameWidth_; }
    std::int32_t TitleHeight() const { return titleHeight_; }
    std::int32_t OpenDistance() const { return openDistance_; }
    std::int32_t CentreX() const { return centreX_; }
    std::int32_t CentreY() const { return centreY_; }
    // The pointer when the menu opened, in the coordinates of the owner's window.
    std::int32_t CursorX() const { return cursorX_; }
    std::int32_t CursorY() const { return cursorY_; }

protected:
    ~TGlide() override;

private:
    void Build();
    BitmapRef RenderFrame() const;
    void ItemClick(TRollover* item);
    void DistanceTest(std::int32_t x, std::int32_t y);

    std::vector<TRollover*> items_;
    TMyTimer* timer_ = nullptr;
    std::int32_t panelWidth_ = 0, panelHeight_ = 0;
    std::int32_t cellWidth_ = 0, cellHeight_ = 0;
    std::int32_t columns_ = 0, rows_ = 0;
    std::int32_t anchorX_ = 0, anchorY_ = 0;
    std::int32_t growWidth_ = 0, growHeight_ = 0;
    std::int32_t panelLeft_ = 0, panelTop_ = 0;
    TMygfx* owner_ = nullptr;
    TMyImage* frame_ = nullptr;
    std::int32_t frameWidth_ = 0;
    std::int32_t cursorX_ = 0, cursorY_ = 0;
    TMyfont* font_ = nullptr;
    TText* title_ = nullptr;
    std::int32_t titleHeight_ = 0;
    std::string section_, titleKey_, image_;
    std::int32_t openDistance_ = 0;
    std::int32_t centreX_ = 0, centreY_ = 0;
};


// ==== Symbol chooser and key repeat ==================================================

// A key held on a form with a key handler: its virtual key, the timer ticks since it was
// last reported, and the ticks until the next report.
struct TKey {
    std::uint16_t KeyCode = 0;
    std::int32_t Count = 0;
    std::int32_t Delay = 0;
};

// A form's own key repeat, whatever the system's keyboard repeat does: a held key reaches
// the form's key-down handler once when pressed, then again every Delay ticks of a timer
// (FirstDelay ticks for the first repeat, one tick after that). The system's own repeats
// are dropped. Held keys are forgotten when the application loses the focus, since their
// key-ups then go to another program. Create with new after the form's key-down handler is
// set; free with FreeObject.
class TKeyhandler : public TMyObject {
public:
    using TKeyEvent = std::function<void(TForm* sender, std::uint16_t& key, std::uint32_t shift)>;

    // Takes over the form's key-down and key-up handlers; the timer runs at once.
    TKeyhandler(TForm* form, std::int32_t intervalMs);

    // Ticks before a held key's first repeat.
    std::uint32_t FirstDelay = 1;

    // Forgets every held key.
    void ClearKeys();

    const std::vector<TKey>& Keys() const { return keys_; }
    TMyTimer* Timer() const { return timer_; }
    // None once the form has gone.
    TForm* Form() const { return form_; }
    const TKeyEvent& PreviousKeyDown() const { return hook_->previousKeyDown; }

    // The form's key events as the handler takes them.
    void FormKeyDown(TForm* sender, std::uint16_t& key, std::uint32_t shift);
    void FormKeyUp(TForm* sender, std::uint16_t& key, std::uint32_t shift);
    void RepeatTick();

protected:
    ~TKeyhandler() override;

private:
    // What the form's handlers reach; it stays with the form when the key handler goes, so
    // a form that outlives its key handler still gets its key-downs, only without repeats.
    struct Hook {
        TKeyhandler* owner = nullptr;
        TKeyEvent previousKeyDown;
    };
    std::vector<TKey> keys_;
    // One a held key: tells it apart from a key pressed later with the same code.
    std::vector<std::uint64_t> serials_;
    std::uint64_t nextSerial_ = 0;
    TMyTimer* timer_ = nullptr;
    TForm* form_ = nullptr;
    std::shared_ptr<Hook> hook_;
};

class TMultilist;
class TCharselect;

// The symbol chooser: a borderless window listing every glyph of a bitmap font (the chat's
// emoticon font), one a row, from which the user picks one with the mouse or the keyboard.
// The window is an ordinary one that takes the focus, so that it hears the keys and closes
// when the user clicks elsewhere. Create with new, free with FreeObject.
class TCharselect : public TMyObject {
public:
    using TSelectEvent = std::function<void(TCharselect* sender, std::int32_t ch)>;

    // FontName names the font whose glyphs are listed; with a Prefix the background
    // picture and the list's layout key are Prefix + "_Symbol" and Prefix + "_List",
    // else "Symbol" and "List". The list's place comes from [Charselect] of the list key:
    // left, top, column width, height, bar colour. The window stays hidden until ShowAt.
    TCharselect(const std::string& fontName, TSelectEvent onSelect, const std::string& prefix);

    // Puts the window's top-left corner at the screen position, shows it and brings it to
    // the front.
    void ShowAt(std::int32_t x, std::int32_t y);
    bool IsShown() const;

    // Told the character of the chosen row, after the window has closed.
    TSelectEvent OnSelect;

    TMyfont* Font() const { return font_; }
    TMultilist* List() const { return list_; }
    TPaint* Painter() const { return painter_; }
    TForm* Form() const { return form_; }
    std::int32_t PaintWidth() const { return paintWidth_; }
    std::int32_t PaintHeight() const { return paintHeight_; }
    // The characters of the rows, top first.
    const std::string& Chars() const { return chars_; }
    // The last key-down was one of the chooser's keys, so the key press that follows it
    // picks nothing.
    bool HandledByKeyDown() const { return handledByKeyDown_; }

    // The window's key events and the list's clicks as the chooser takes them.
    void FormKeyDown(TForm* sender, std::uint16_t& key, std::uint32_t shift);
    void FormKeyPress(TForm* sender, char& key);
    void FormDeactivate(TForm* sender);
    void ListMouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                       bool& handled);

protected:
    ~TCharselect() override;

private:
    // Closes the window and reports the character of Row; a row the list does not hold
    // (a font without glyphs gives none) reports nothing.
    void Choose(std::int32_t row);

    bool handledByKeyDown_ = false;
    TMyfont* font_ = nullptr;
    TMultilist* list_ = nullptr;
    TPaint* painter_ = nullptr;
    TForm* form_ = nullptr;
    std::int32_t paintWidth_ = 0;
    std::int32_t paintHeight_ = 0;
    std::string chars_;
};
