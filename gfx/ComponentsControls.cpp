/*
 * Provides the on-screen controls built on TMygfx: text labels, a clipped progress bar, a
 * countdown, picture buttons, check boxes and a blinking button. A TText label draws one line, or
 * wraps its text into lines scrolled by a TScrollbar, or, as a marquee, slides text wider than
 * itself back and forth on a timer while the mouse is over it. TProgress shows a fraction of its
 * picture by moving a clip rectangle, and TCountdown feeds a TText from a timer and calls handlers
 * at a warning threshold and at zero. TRollover switches between a hover frame 1 and a normal
 * frame 2 on mouse moves, fires OnClick on the press, and can carry a TText caption under its
 * picture. TCheck and TBlink reuse TRollover: TCheck cycles through pairs of frames, and TBlink
 * animates an overlay image list on top of the button picture.
 */
#include "gfx/ComponentsControls.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/ComponentsList.h"
#include "gfx/ComponentsTexts.h"
#include "platform/SystemMessage.h"
#include "platform/Text.h"

#include <algorithm>
#include <limits>

// ==== Labels, progress bar and countdown ==============================================

namespace {

// A named picture shared with whoever opened it first.
BitmapRef NamedPicture(const std::string& name) {
    // The lookup uses the name lowered with platform::LowerCp1252, while a new bitmap is created
    // under the name as given.
    if (TMybitmap* found = EnsureGreatBitmap().FindNamed(platform::LowerCp1252(name))) return BitmapRef::Share(found);
    return TMybitmap::CreateNamed(name);
}

// One word cut from the front of a text to be wrapped.
struct Word {
    std::string text;
    bool lineBreak = false;  // a CR (with its LF) ends the line
    bool lostBlank = false;  // the blank that ended it was taken off
};

// Requires a non-empty rest, because front() is read first. A word ends just after the first blank
// or hyphen, or just before a CR. For example, "ab cd" yields "ab" with lostBlank set and leaves
// "cd", while "re-do" yields "re-", which keeps its hyphen and has lostBlank clear.
Word TakeWord(std::string_view& rest) {
    Word w;
    if (rest.front() == '\r') {
        rest.remove_prefix(rest.size() > 1 && rest[1] == '\n' ? 2 : 1);
        w.lineBreak = true;
        return w;
    }
    // With no blank, hyphen or CR ahead, the word runs to the end of the text.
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
    // The size check keeps a word made of a single blank from turning into an empty string.
    if (w.text.size() > 1 && w.text.back() == ' ') {
        w.text.pop_back();
        w.lostBlank = true;
    }
    return w;
}

}  // namespace

// A right edge of 0 takes the width from the text and turns on autoWidth_, and a bottom of 0 makes
// the label one font line high. The centred and right marquee kinds become KindMarquee with an
// alignment.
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
        // For example, a height of 50 with a 16-pixel font gives 3 visible lines; a font of height
        // 0 still counts one line.
        visibleLines_ = lineHeight_ > 0 ? std::max<std::int32_t>(1, (bottom - top) / lineHeight_) : 1;
        lineCount_ = 0;
        // The scroll bar sits 2 pixels right of the label's right edge, and each change of it
        // repaints the label through Refresh.
        scrollBar_ = new TScrollbar(owner, right + 2, top, bottom - top, [this](TMyObject*) { Refresh(); }, "List");
        scrollBar_->SetHolder(&scrollBar_);
    }
    // A single line is centred vertically: a height of 30 and a line height of 16 put the text at
    // 7.
    textTop_ = multiLine_ ? 0 : (Height() - lineHeight_) / 2;
    if (!text.empty()) SetText(text);
    EnsureGreatBitmap().AddProgress(1);
}

TText::~TText() {
    if (scrollBar_) {
        scrollBar_->SetHolder(nullptr);
        FreeObject(scrollBar_);
    }
    FreeObject(marqueeTimer_);
}

// The scroll bar position is the index of the first wrapped line drawn.
std::int32_t TText::FirstLine() const { return scrollBar_ ? scrollBar_->Position() : 0; }

// The layout entry gives left, top, right, bottom (each defaulting to 10) and a kind (defaulting
// to 0). Any remaining text names the font, with "font1" when it is empty. The new label is
// already shown.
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

// When a multi-line label gets text equal to its current text, as from Refresh after scrolling, it
// takes the else branch, so the scroll position stays where it is. The scroll count is lines minus
// visible plus one: 10 lines with 3 visible gives 8.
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
    // An auto-width label takes the measured text width, and it is hidden while resized if it was
    // showing.
    if (autoWidth_) {
        const bool showing = IsShowing();
        if (showing) Hide();
        TMygfx::SetWidth(textWidth_);
        if (showing) Show();
    } else if (IsShowing()) {
        Invalidate(AbsRect());
    }
}

// An explicit width stops later SetText calls from resizing the label to its text.
void TText::SetWidth(std::int32_t width) {
    TMygfx::SetWidth(width);
    autoWidth_ = false;
}

// Wraps greedily against the current Width, recomputed from text_ on every call. With room for
// "one two" but not "one two three", the words one, two and three give the lines "one two" and
// "three".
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
            // An empty line between two CRs is stored as a single blank, so it still counts as a
            // line.
            lines.push_back(current.empty() ? std::string(" ") : current);
            current.clear();
            joinBlank = false;
            continue;
        }
        // joinBlank puts back the blank TakeWord removed. After a hyphen it is false, so "re-" and
        // "do" join as "re-do".
        std::string candidate = current.empty() ? w.text : current + (joinBlank ? " " : "") + w.text;
        // A word wider than the label on a line of its own takes the line, cut at the
        // edge, rather than leaving an empty line before it.
        if (current.empty() || width(candidate) <= Width()) {
            current = std::move(candidate);
        } else {
            lines.push_back(current);
            current = w.text;
        }
        joinBlank = w.lostBlank;
    }
    // Text ending in a CR adds no extra empty line here, because current was just cleared.
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// Lines are numbered from 1, and any number outside the wrapped lines gives an empty string.
std::string TText::GetLine(std::int32_t n) const {
    if (n < 1) return {};
    const std::vector<std::string> lines = WrapLines();
    return std::size_t(n) <= lines.size() ? lines[std::size_t(n) - 1] : std::string();
}

void TText::Refresh() { SetText(text_); }

// A multi-line label draws only the wrapped lines from FirstLine on, at most visibleLines_ of
// them. marqueeOffset_ moves the text left, so the label shows a later part of it.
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
    // Alignment applies only to a single line narrower than the label. With a width of 100 and a
    // text width of 60, centring gives 20 and right alignment gives 40.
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

// Hiding stops the marquee and rewinds it, so the text shows from its start when the label appears
// again.
void TText::HideHook() {
    TMygfx::HideHook();
    if (marqueeTimer_) marqueeTimer_->SetEnabled(false);
    marqueeOffset_ = 0;
    if (scrollBar_) scrollBar_->Hide();
}

// A marquee starts only when the text is wider than the label, and it starts from offset 0 moving
// forward. Leaving the label stops it and repaints the text at its start.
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

// Each tick moves 2 pixels. At either end the offset is clamped, the direction flips and the next
// 10 ticks are skipped. With a width of 100 and a text width of 150, the tick from 48 hits
// 48+100+2 >= 150, so the offset becomes 50, which puts the text's right edge at the label's edge.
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

// Returns size*value/max rounded to the nearest integer, with ties going to the even result,
// computed on 64-bit magnitudes and clamped to the 32-bit range. max must not be 0. With size 100
// and max 8, value 1 gives 12 (12.5 rounds down to even) and value 3 gives 38 (37.5 rounds up).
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

// The bar takes the size of its picture and starts with an empty clip rectangle, so nothing of it
// shows until a position is set.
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

// With Max at 0 the bar is emptied. Otherwise the shown length runs along the height for GrowDown
// and GrowUp and along the width for the rest. With a width of 200, a value of 25 and Max of 100,
// the length is 50, and GrowLeft clips to 150..200. An unchanged length returns before touching
// the clip rectangle.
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

// The label comes from the layout entry through TText::Create2. OnTimerCount passes how many
// intervals have elapsed, so Tick can subtract more than one at a time.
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

// A seconds value of 0 or less resumes from the remaining time, and a warnAt of 0 or less keeps
// the earlier threshold. Only a new time clears warned_.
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

// Stops and rewinds without hiding the label, and a negative time becomes 0.
void TCountdown::Reset(std::int32_t seconds) {
    timer_->SetEnabled(false);
    remaining_ = std::max(seconds, 0);
    warned_ = false;
    UpdateText();
}

void TCountdown::StopAndHide() {
    timer_->SetEnabled(false);
    visible_ = false;
    label_->Hide();
}

void TCountdown::Show() {
    visible_ = true;
    label_->Show();
}

// A template gets the remaining seconds through FillPlaceholders. Without a template the text
// reads minutes:seconds, so 125 shows as "2:05".
void TCountdown::UpdateText() {
    if (!template_.empty()) {
        label_->SetText(FillPlaceholders(std::to_string(remaining_), template_));
        return;
    }
    const std::int32_t seconds = remaining_ % 60;
    label_->SetText(std::to_string(remaining_ / 60) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds));
}

// The warning fires once, when the time first reaches warnAt while still above 0. A jump from
// above warnAt straight to 0 or below goes to OnExpire with no warning. At expiry the label is not
// updated and keeps its last value. Remaining 3 with count 5 gives -2, which is stored as 0.
void TCountdown::Tick(std::int32_t count) {
    // A handler may free the countdown; it goes once this tick is done with it.
    CallGuard guard(*this);
    remaining_ -= count;
    if (remaining_ > 0) {
        if (!warned_ && warnAt_ > 0 && remaining_ <= warnAt_) {
            warned_ = true;
            if (OnWarning) {
                // The handler is copied before the call, so the handler may replace OnWarning
                // while it runs.
                const TNotifyEvent handler = OnWarning;
                handler(this);
                if (ReleaseRequested()) return;
            }
        }
        UpdateText();
    } else {
        timer_->SetEnabled(false);
        remaining_ = 0;
        Notify(OnExpire, this);
    }
}

// ==== Buttons and check boxes =========================================================

TRollover::TRollover(TMygfx* owner, const std::string& section, const std::string& key, const std::string& image,
                     TNotifyEvent onClick, std::int32_t number) {
    // A positive number replaces both the layout key and the picture prefix with GameKey(number,
    // key). The prefix plus "on" becomes frame 1, used for hover, and plus "of" becomes frame 2,
    // used for normal.
    std::string layoutKey = key;
    std::string picture = image;
    if (number > 0) {
        layoutKey = GameKey(number, key);
        picture = layoutKey;
    }
    SetParent(owner);
    // A missing "on" picture ends the program unless TMissingPictureStandIn is active.
    if (!picture.empty() && !GfxExists(picture + "on") && !TMissingPictureStandIn::Active())
        platform::FatalExit("error", "File not found " + picture + "on");
    images_ = TMyimagelist::Create(this, 0, 0);
    if (!picture.empty()) {
        images_->AddFrameNamed(picture + "on");
        images_->AddFrameNamed(picture + "of");
        SetSize(images_->Width(), images_->Height());
    }
    images_->Show();
    OnClick = std::move(onClick);
    // An empty section skips the layout, as TCheck does when it builds its base.
    if (!section.empty()) LoadLayout(section, layoutKey);
    EnsureGreatBitmap().AddProgress(10);
}

TRollover::~TRollover() {
    FreeObject(captionText_);
    FreeObject(images_);
}

// The entry gives left and top (each defaulting to 0) and a transparency flag. Any remaining text
// is used as the caption font only when GfxExists finds it. A caption is set only when the
// language text for the key is non-empty.
void TRollover::LoadLayout(const std::string& section, const std::string& key) {
    TLayoutEntry entry(section, key);
    const std::int32_t left = entry.NextInt(0), top = entry.NextInt(0);
    const bool transparent = entry.NextBool();
    if (!entry.Rest().empty() && GfxExists(entry.Rest())) CaptionFont = EnsureFonts().GetFont(entry.Rest());
    SetPosition(left, top);
    SetTransparent(transparent);
    if (!GetLangText(section, key).empty()) SetCaption(GetCaption(section, key));
}

// Returns whether the caption layout must be redone. An unchanged caption returns false, and the
// old area is invalidated before the caption changes.
bool TRollover::TakeCaption(const std::string& text) {
    if (text == caption_) return false;
    if (IsShowing()) Invalidate(AbsRect());
    caption_ = text;
    // Without a font there is nothing to measure or draw the caption with.
    return CaptionFont != nullptr;
}

// A new caption label gets the given kind. An existing one is hidden while moved and resized, and
// shown again if it was showing.
void TRollover::PlaceCaptionText(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t kind) {
    if (!captionText_) {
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
    captionText_->SetText(caption_);
}

// The button becomes the picture height plus the font height plus 2. Its width is the larger of
// the picture and the capped caption. With a 40-wide picture, a 100-wide caption and a maximum of
// 60, the button is 60 wide, the picture sits at left 10, and the caption label is a marquee.
void TRollover::SetCaption(const std::string& text) {
    if (!TakeCaption(text)) return;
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
    // The kind counts only for a new label: an existing one keeps its own.
    PlaceCaptionText(x, y, width, maxCaptionWidth_ < textWidth ? TText::KindMarquee : TText::KindPlain);
}

// The caption is cleared and then restored, because setting the same caption again returns early
// from TakeCaption and would not redo the layout.
void TRollover::SetMaxCaptionWidth(std::int32_t width) {
    if (width == maxCaptionWidth_) return;
    maxCaptionWidth_ = width;
    const std::string caption = caption_;
    SetCaption({});
    SetCaption(caption);
}

// A button held down keeps showing its hover frame whatever the mouse does.
void TRollover::SetDown(bool value) {
    if (value == down_) return;
    down_ = value;
    if (down_)
        ShowHover();
    else
        ShowNormal();
}

// When the target frame is already shown, the image list is invalidated so the new alpha level
// gets painted.
void TRollover::ShowFrameAt(std::int32_t frame, TAlphaLevel alpha) {
    if (images_->AlphaLevelField != alpha) {
        images_->SetAlphaLevel(alpha);
        if (images_->CurrentFrame() == frame && images_->IsShowing()) images_->Invalidate(images_->AbsRect());
    }
    images_->ShowFrame(frame);
}

void TRollover::ShowHover() { ShowFrameAt(1, hoverAlpha_); }
void TRollover::ShowNormal() { ShowFrameAt(2, normalAlpha_); }

// The new alpha takes effect at once only while the hover frame is shown.
void TRollover::SetHoverAlpha(TAlphaLevel level) {
    hoverAlpha_ = level;
    if (images_->CurrentFrame() == 1) ShowFrameAt(1, level);
}

void TRollover::SetNormalAlpha(TAlphaLevel level) {
    normalAlpha_ = level;
    if (images_->CurrentFrame() == 2) ShowFrameAt(2, level);
}

// index is 1-based, as ShowFrame uses it, while ReplaceFrame counts from 0. Blank frames are added
// first so both slots exist. The button itself is resized only when it has no caption layout to
// keep.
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

// Clearing hovered_ lets the next move inside show hover and play the hover sound again.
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

// Moves made with the left button held are ignored. Hover is entered once per visit, and setting
// handled keeps later receivers of this move from also taking the hover. A button held down plays
// no sound and does not set handled.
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

// The click fires on the press, not the release. The handler is copied first, so OnClick may be
// reassigned or the button changed during the call.
void TRollover::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t, std::int32_t, bool inside, bool& handled) {
    if (!OnClick || !inside || handled || !IsShowing() || !enabled_ || !(shift & ssLeft)) return;
    PlaySoundByName(ClickSound);
    pressed_ = true;
    handled = true;
    const TNotifyEvent handler = OnClick;
    handler(this);
}

// A release without the left button flag only clears pressed_. OnRelease fires only for a release
// inside a showing, enabled button.
void TRollover::MouseUp(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t, bool inside, bool&) {
    if (!(shift & ssLeft)) {
        pressed_ = false;
        return;
    }
    if (!inside || !IsShowing() || !enabled_) return;
    pressed_ = false;
    Notify(OnRelease, this);
}

// The base is built with empty names and number -1, so it loads no frames and no layout. Each
// comma item adds an on/of pair, and state i uses frames 2i+1 for hover and 2i+2 for normal. With
// the default list, state 0 shows the Chekof pair and state 1 the Chekon pair. Empty items are
// skipped.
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
    // A layout width of 0 takes the width of the first frame.
    if (width == 0) width = frameWidth;
    SetPosition(left, top);
    SetSize(width, frameHeight);
    SetTransparent(true);
    // A layout without a font field gives a check box without a caption.
    if (!fontName.empty()) CaptionFont = EnsureFonts().GetFont(fontName);
    // The caption starts 10 pixels right of the frame. Its right edge is at least its left, so its
    // width is never negative, and it is centred vertically on the frame.
    const std::int32_t labelLeft = frameWidth + 10;
    captionLabel_ = new TText(this, labelLeft, 0, std::max(width, labelLeft), 0, GetCaption(section, key),
                              CaptionFont, TText::KindMarquee);
    captionLabel_->SetTop((frameHeight - captionLabel_->Height()) / 2);
    captionLabel_->Show();
}

TCheck::~TCheck() { FreeObject(captionLabel_); }

// A negative index, or one at or beyond StateCount(), falls back to 0, so Click cycles through the
// states: with two states it goes 0, 1, 0. The hover frame is shown because the state changes
// under the pointer, and checked_ is true for any state other than 0.
void TCheck::SetState(std::int32_t index) {
    if (index == state_) return;
    state_ = index >= StateCount() || index < 0 ? 0 : index;
    checked_ = state_ != 0;
    Images()->ShowFrame(2 * state_ + 1);
    Notify(OnChange, this);
}

// True maps to state 1 and false to state 0, and nothing happens unless the checked flag changes.
void TCheck::SetChecked(bool value) {
    if (value != checked_) SetState(value ? 1 : 0);
}

void TCheck::ShowHover() { Images()->ShowFrame(2 * state_ + 1); }
void TCheck::ShowNormal() { Images()->ShowFrame(2 * state_ + 2); }

void TCheck::Click() { SetState(state_ + 1); }

// ---- Blinking button ----------------------------------------------------------------
TBlink::TBlink(TMygfx* owner, const std::string& section, const std::string& key, const std::string& image,
               TNotifyEvent onClick, std::int32_t number)
    : TRollover(owner, section, key, image, std::move(onClick), number) {}

TBlink::~TBlink() { FreeObject(overlay_); }

// The overlay is created once, as a child of the button's image list, from the "Blink" on/of
// frames with a frame interval of 200. It is re-centred on the picture at every start.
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

// Does nothing unless StartBlink ran, which also guarantees overlay_ exists here.
void TBlink::StopBlink() {
    if (!blinking_) return;
    blinking_ = false;
    overlay_->StopAnimation();
    overlay_->Hide();
}
