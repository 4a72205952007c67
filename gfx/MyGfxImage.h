#pragma once
#include "gfx/MyGfxElement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMypack;

// ---- Images and frame lists -------------------------------------------------------------

// Draws the picture of a render-cache entry; Sender is the element being made, the
// result a new bitmap.
using TRenderHandler = std::function<BitmapRef(TMygfx* sender, std::intptr_t argument)>;

// An element that draws one bitmap: through its alpha plane (masked), blended at a
// constant level, colour-keyed (transparent) or copied, in that order of precedence.
// Parts of the element beyond its bitmap draw nothing.
class TMyAbstractImage : public TMygfx {
public:
    bool Transparent = false;
    TAlphaLevel AlphaLevelField = 0;
    bool Masked = false;

    // Masked only when the bitmap has a mask.
    virtual void SetMasked(bool flag);
    virtual void SetAlphaLevel(TAlphaLevel level);

    // The bitmap shown now (for a frame element, its current frame, read from the frame
    // list each time, so a frame replaced under it is never drawn stale).
    virtual TMybitmap* Bitmap() const { return bitmap_.get(); }
    void Paint(const TRect& rect) override;
    // That rectangle of the bitmap into another bitmap at (X, Y), in the mode Paint uses.
    void DrawRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, TMybitmap& dest, std::int32_t x,
                    std::int32_t y);
    void DrawOverlay(TMyImage* target, TShrinkRect& overlay) override;
    // Over a hole, a masked or keyed picture covers it only where it shows: row by row from
    // its first to its last pixel of more than half cover, so a rounded box lets the view
    // behind show at its corners instead of the content under the hole.
    void ShapeWindowRegion(bool& holeCut, TRegion& region) override;

protected:
    TMyAbstractImage() = default;
    ~TMyAbstractImage() override = default;
    // The element shows bitmap and holds its reference.
    void HoldBitmap(BitmapRef bitmap) { bitmap_ = std::move(bitmap); }

private:
    BitmapRef bitmap_;
};

// The everyday picture element, with click and move events inside and outside it.
class TMyImage : public TMyAbstractImage {
public:
    // A new blank bitmap of that size.
    static TMyImage* Create(TMygfx* parent, std::int32_t width, std::int32_t height);
    // The picture of that name, shared with every element showing it.
    static TMyImage* CreateNamed(TMygfx* parent, const std::string& name);
    // The game's picture GameId + "_" + Name.
    static TMyImage* CreateForGame(TMygfx* parent, const std::string& name, std::int32_t gameId);
    // The render-cache picture Prefix + "_" + Name, drawn by the handler when the cache
    // lacks it.
    static TMyImage* CreateCached(TMygfx* parent, const std::string& prefix, const std::string& name,
                                  const TRenderHandler& handler, std::intptr_t argument);
    static TMyImage* CreateRendered(TMygfx* parent, const std::string& prefix, const std::string& name,
                                    const TRenderHandler& handler) {
        return CreateCached(parent, prefix, name, handler, 0);
    }
    // Bitmap with one more reference, or with Copy a copy of its pixels without its mask.
    static TMyImage* CreateFromBitmap(TMygfx* parent, TMybitmap* bitmap, bool copy);

    std::function<void(TMyImage* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnClick;
    std::function<void(TMyImage* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnMouseMove;
    std::function<void(TMyImage* sender, std::int32_t x, std::int32_t y, bool& handled)> OnMouseMoveOutside;
    std::function<void(TMyImage* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnClickOutside;

    const std::string& Name() const { return name_; }
    // A private copy of the bitmap, to draw on.
    void MakeUnique();
    void StretchDrawTo(const TRect& sourceRect, const TRect& destRect, TMybitmap& dest);
    // The part under Rect (painter coordinates) into Dest at (Rect.Left, Rect.Top), onto
    // its non-zero pixels only: for composing pictures.
    virtual void DrawTo(const TRect& rect, TMybitmap& dest);

    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

    // The shared picture of that lower-case name: the registered one with a reference
    // more, or a newly opened one. For elements derived from this one.
    static BitmapRef NamedBitmap(const std::string& name);

protected:
    // Joins Parent's tree showing bitmap (size and mask flag from it).
    TMyImage(TMygfx* parent, BitmapRef bitmap, const std::string& name);
    ~TMyImage() override = default;

private:
    std::string name_;
};

// What a numbered sequence added to a frame list: the number of the first frame added,
// how many were added and the frame count after.
struct TFrameRange {
    std::int32_t First = 0;
    std::int32_t Added = 0;
    std::int32_t Count = 0;
};

// Frames shared by several frame elements; reference counted (1 at first), each frame
// holding one reference of its bitmap.
class TMybitmaplist {
public:
    static TMybitmaplist* Create() { return new TMybitmaplist(); }
    TMybitmaplist(const TMybitmaplist&) = delete;
    TMybitmaplist& operator=(const TMybitmaplist&) = delete;

    void AddRef() { ++refCount_; }
    std::int32_t RefCount() const { return refCount_; }
    friend void ReleaseBitmapList(TMybitmaplist* list);

    std::int32_t Count() const { return static_cast<std::int32_t>(frames_.size()); }
    // 0-based; none out of range.
    TMybitmap* Get(std::int32_t index) const;
    // Puts bitmap (with the reference given) at index, dropping the frame there; out of
    // range the bitmap is dropped instead.
    void Replace(std::int32_t index, BitmapRef bitmap);
    void Add(BitmapRef bitmap) { frames_.push_back(std::move(bitmap)); }
    // The registered picture of exactly that name with a reference more, or a newly
    // opened one.
    TMybitmap* AddNamed(const std::string& name);
    // Base + "1", "2", ... with the digit count of the first name that exists among
    // Base + "1", "01", "001", "0001", "00001"; up to the first number missing.
    TFrameRange AddSequence(const std::string& base);

private:
    TMybitmaplist() = default;
    ~TMybitmaplist() = default;
    std::vector<BitmapRef> frames_;
    std::int32_t refCount_ = 1;
};

void ReleaseBitmapList(TMybitmaplist* list);

// An element showing one frame (1-based; 0 none) of a frame list, with animation, fade-in
// and hit tests on the frame's opaque pixels.
class TMyimagelist : public TMyAbstractImage {
public:
    // An empty frame list of its own.
    static TMyimagelist* Create(TMygfx* parent, std::int32_t left, std::int32_t top);
    // Source's frame list, masked and transparent flags and, while it has no width, the
    // size of frame 1.
    static TMyimagelist* CreateShared(TMygfx* parent, std::int32_t left, std::int32_t top, TMyimagelist& source);

    // Mouse events count as inside only over opaque pixels of the frame shown.
    bool PixelHitTest = false;
    std::function<void(TMyimagelist* sender)> OnAnimationEnd;
    std::function<void(TMyimagelist* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnClick;
    // Setting Handled marks the element entered: it then keeps claiming moves over it.
    std::function<void(TMyimagelist* sender, std::int32_t localX, std::int32_t localY, bool& handled)> OnMouseEnter;
    std::function<void(TMyimagelist* sender)> OnMouseLeave;
    // Milliseconds between animation steps; 0 leaves an animation on its first frame.
    std::int32_t FrameInterval = 0;

    // While an endless animation sleeps (below), the frame it has reached by now.
    std::int32_t CurrentFrame() const;
    TMybitmaplist& Frames() const { return *frames_; }
    bool Entered() const { return entered_; }

    // Each appends with one more reference; the first frame gives the size of an element
    // without one.
    void AddFrame(TMybitmap* bitmap);
    TMybitmap* AddFrameNamed(const std::string& name);
    TFrameRange AddSequence(const std::string& base);
    // The render-cache picture Prefix + "_" + Name as a frame.
    TMybitmap* AddCachedFrame(const std::string& prefix, const std::string& name, const TRenderHandler& handler,
                              std::intptr_t argument);
    // A new blank frame of the element's size (masked elements get an empty plane).
    TMybitmap* AddBlankFrame();
    TMybitmap* GetFrame(std::int32_t index) const { return frames_->Get(index); }
    void ReplaceFrame(std::int32_t index, BitmapRef bitmap);
    std::int32_t FrameCount() const { return frames_->Count(); }

    // Ignored above the frame count or when N is shown already.
    void ShowFrame(std::int32_t n);
    // Frames First..Last (0 for either: all), Loops times (0 endless), one step each
    // FrameInterval; OnAnimationEnd after the last loop.
    void Animate(std::int32_t first, std::int32_t last, std::int32_t loops);
    // Shows Frame and raises its alpha level from 1 to fully opaque.
    void FadeIn(std::int32_t frame);
    // Ends a running animation on its last frame, with its end event.
    void FinishAnimation();
    // Stops where it stands, without the event.
    void StopAnimation();
    // An endless animation counts as running while it sleeps (below).
    bool IsAnimating() const;
    void AnimationTick(TMyTimer* sender, std::int32_t ticks);
    // The animation's timer, none before the first animation. An endless animation has
    // nothing to show while the list is not showing or plays a single frame, and no end to
    // report: its timer sleeps then, and the frame is counted from the beat instead, so it
    // is at every moment the one the running timer would have reached; once the list shows
    // again the timer wakes on that beat.
    TMyTimer* AnimationTimer() const { return timer_; }

    // True where no frame is shown or the frame is transparent (also outside it).
    bool IsTransparentAt(std::int32_t x, std::int32_t y) const;
    // Whatever the frames have.
    void SetMasked(bool flag) override { Masked = flag; }
    TMybitmap* Bitmap() const override {
        const std::int32_t frame = CurrentFrame();
        return frame > 0 ? frames_->Get(frame - 1) : nullptr;
    }

    void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;
    void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                   std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override;

protected:
    TMyimagelist(TMygfx* parent, std::int32_t left, std::int32_t top);
    TMyimagelist(TMygfx* parent, std::int32_t left, std::int32_t top, TMyimagelist& source);
    ~TMyimagelist() override;

    void ShowHook() override;
    void HideHook() override;

private:
    void Added();
    void StartTimer();
    void EndAnimation();
    bool Endless() const { return loops_ == 0 && last_ != -2; }
    // The frame an endless animation reaches Steps steps after frame From.
    std::int64_t Stepped(std::int64_t from, std::int64_t steps) const;
    // Whole steps of the animation's beat since the sleeping frame was current.
    std::int64_t StepsSlept() const;
    void Sleep();
    void Wake();
    bool InsideFrame(bool inside, std::int32_t localX, std::int32_t localY) const;

    std::int32_t currentFrame_ = 0;
    TMyTimer* timer_ = nullptr;
    bool sleeping_ = false;
    std::int64_t sleptFrom_ = 0;  // the beat at which the sleeping frame was current
    std::int32_t first_ = 0, last_ = 0, loops_ = 0;
    TMybitmaplist* frames_ = nullptr;
    bool entered_ = false;
};

// The element Prefix + "_" + Name of the render cache: the pack "Data" + Prefix + ".pac"
// in the program folder gets the handler's picture when it lacks it. The global name of
// the entry, for showing it.
std::string RenderCached(TMygfx* sender, const std::string& prefix, const std::string& name,
                         const TRenderHandler& handler, std::intptr_t argument);

// While one is open, the render cache holds back the saves of the packs it draws into:
// each picture goes into its pack's memory, compressed, as it is drawn, and Commit writes
// each of those packs once. For drawing many pictures in one go (a first start's card
// pictures): nothing of them reaches the disk until the whole set is there, and only the
// last few pictures drawn keep their pixels (the next ones are often drawn from them); the
// others give theirs back and load from the pack like pictures a later start finds there.
// A batch that ends without Commit takes its pictures out of the packs again (they are
// drawn again next time); pictures still shown keep their pixels. One batch at a time.
class TRenderBatch {
public:
    TRenderBatch();
    ~TRenderBatch();
    TRenderBatch(const TRenderBatch&) = delete;
    TRenderBatch& operator=(const TRenderBatch&) = delete;

    void Commit();
    // Pictures drawn in this batch so far.
    std::size_t Pending() const { return drawn_.size(); }

private:
    friend std::string RenderCached(TMygfx* sender, const std::string& prefix, const std::string& name,
                                    const TRenderHandler& handler, std::intptr_t argument);
    static constexpr std::size_t kKeptPictures = 8;
    void Drew(TMypack& pack, const std::string& key, BitmapRef picture);
    void GiveUp();

    std::vector<TMypack*> packs_;     // held by this batch
    std::vector<std::string> drawn_;  // the keys of the pictures drawn
    std::vector<BitmapRef> kept_;     // the latest pictures, with their pixels, oldest first
};
