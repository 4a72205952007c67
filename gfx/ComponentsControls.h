#pragma once
#include "gfx/MyGfx.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMyimagelist;

// ==== Labels, progress bar and countdown ==============================================

// An event that names only its sender.
using TNotifyEvent = std::function<void(TMyObject* sender)>;

// Calls a copy of Event with Sender, when one is set: the handler may replace the event or
// free the object that holds it.
inline void Notify(const TNotifyEvent& event, TMyObject* sender) {
    if (!event) return;
    const TNotifyEvent handler = event;
    handler(sender);
}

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
    // Stops counting at Seconds (nothing warned yet): the text shows them.
    void Reset(std::int32_t seconds);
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
    virtual void SetCaption(const std::string& text);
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

    // The start of every SetCaption: Text becomes the caption; false when there is nothing to
    // lay out (the caption it had, or no font to measure it with).
    bool TakeCaption(const std::string& text);
    // The caption's label of Kind made at X, Y and Width, or the one there is moved there, and
    // given the caption.
    void PlaceCaptionText(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t kind);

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
