#pragma once
#include "core/MyObject.h"
#include "gfx/MyGfxBitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMyImage;

// ---- The drawn-element tree ---------------------------------------------------------

enum class TMouseEventKind : std::int32_t { Move = 0, Down = 1, Up = 2, Wheel = 3 };
// Shift state bits as the platform reports them.
using TShiftState = std::uint32_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

class TMygfx;
// Sender, Kind, Shift, WheelSteps, X, Y (painter coordinates), LocalX, LocalY (from the
// element's origin), Inside, Handled (shared by every element that sees the event).
using TMygfxMouseEvent =
    std::function<void(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                       bool& handled)>;

// A union of rectangles; window shapes are built from it. The rectangles never overlap.
class TRegion {
public:
    TRegion() = default;
    explicit TRegion(const TRect& r) { Add(r); }
    void Add(const TRect& r);
    void Subtract(const TRect& r);
    bool Contains(std::int32_t x, std::int32_t y) const;
    std::int64_t Area() const;
    const std::vector<TRect>& Rects() const { return rects_; }

private:
    std::vector<TRect> rects_;
};

// What the elements of a tree need of the painter at its root.
class TPainterLink {
public:
    // Adds the rectangle (painter coordinates) to what must be repainted.
    virtual void InvalidateArea(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
    // The window shape is rebuilt at the next present.
    virtual void ShapeChanged() = 0;
    // The timer that renders pending areas while the window is off the screen.
    virtual void StartRenderTimer() = 0;
    virtual void RenderPending() = 0;
    // The back buffer the elements draw into, made when missing; none where the root
    // draws nowhere.
    virtual TPBitmap* BackBuffer() { return nullptr; }

protected:
    ~TPainterLink() = default;
};

// One scaled preview: a source area of an element shrunk into a target image.
struct TShrinkRect {
    // A destination Right of 0 follows the source's proportions from the destination's
    // height, then a Bottom of 0 from its width.
    static std::unique_ptr<TShrinkRect> Create(const TRect& sourceRect, const TRect& destRect, bool skipTransparent);

    TRect DestRect;
    TRect SourceRect;
    bool SkipTransparent = false;
    bool Dirty = false;
    std::int32_t DestWidth() const { return DestRect.Width(); }
    std::int32_t DestHeight() const { return DestRect.Height(); }
    std::int32_t SourceWidth() const { return SourceRect.Width(); }
    std::int32_t SourceHeight() const { return SourceRect.Height(); }
};

// Base of every drawn element: position relative to the parent, size, clip rectangle,
// z order among its siblings, visibility, and the four mouse operations. Elements are
// freed with Release (deferred while locked); freeing one detaches its children
// without freeing them.
class TMygfx : public TMyObject {
public:
    TMygfx();

    virtual void Show();
    virtual void Hide();
    virtual void SetPosition(std::int32_t left, std::int32_t top);
    virtual void SetSize(std::int32_t width, std::int32_t height);
    virtual void AddOverlay(std::unique_ptr<TShrinkRect> overlay);
    // Draws this element into the painter's back buffer for Rect (painter
    // coordinates, already clipped); the base only marks overlays dirty.
    virtual void Paint(const TRect& rect);
    virtual void UpdateBounds();
    virtual void ShapeWindowRegion(bool& holeCut, TRegion& region);
    virtual void SetLeft(std::int32_t left);
    virtual void SetTop(std::int32_t top);
    virtual void SetHeight(std::int32_t height);
    virtual void SetWidth(std::int32_t width);
    virtual void SetClipRect(const TRect& rect);
    virtual void SetParent(TMygfx* parent);
    virtual void SetZOrder(std::int32_t z);
    virtual void DrawOverlay(TMyImage* target, TShrinkRect& overlay);
    virtual void ShowHook();
    virtual void HideHook();
    virtual void MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                           std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                           bool& handled);
    virtual void MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                           std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                           bool& handled);
    virtual void MouseUp(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                         std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                         bool& handled);
    virtual void MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                            std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                            bool& handled);

    bool IsShowing() const { return visible_ && !hiddenByParent_; }
    // Rect in painter coordinates, cut to the absolute clipped rectangle.
    void Invalidate(const TRect& rect);
    // Rect relative to the element, unclipped; raises without a painter.
    void InvalidateLocal(const TRect& rect);
    void ShapeChanged();
    void SetPainter(TPainterLink* painter);

    void PaintTree(const TRect& rect);
    void CollectWindowRegion(bool& holeCut, TRegion& region);
    // Offers one mouse event to the element's subtree, topmost first, then to the
    // element. True when a handler released an element on the way, which ends the
    // whole dispatch: the caller must not touch that element again.
    static bool DispatchMouse(TMygfx* element, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                              std::int32_t y, bool& handled, TMouseEventKind kind);

    void SetOverlayTarget(TMyImage* image);
    void ClearOverlays();
    void RenderPending();

    bool Visible() const { return visible_; }
    bool HiddenByParent() const { return hiddenByParent_; }
    TPainterLink* Painter() const { return painter_; }
    const TRect& AbsRect() const { return absRect_; }
    const TRect& ClipRect() const { return clipRect_; }
    const std::vector<TMygfx*>& Children() const { return children_; }
    std::int32_t ZOrder() const { return z_; }
    TMyImage* OverlayTarget() const { return overlayTarget_; }
    const std::vector<std::unique_ptr<TShrinkRect>>& Overlays() const { return overlays_; }
    std::int32_t Left() const { return left_; }
    std::int32_t Top() const { return top_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t OriginX() const { return originX_; }
    std::int32_t OriginY() const { return originY_; }
    TMygfx* Parent() const { return parent_; }
    // The absolute clipped rectangle as the element's part of a window shape.
    const TRect& Region() const { return absRect_; }

protected:
    ~TMygfx() override;
    // A painter names itself here: it is its own painter wherever its parent has none.
    void SetSelfPainter(TPainterLink* self) { selfPainter_ = self; }

private:
    void Move(std::int32_t left, std::int32_t top);
    void Resize(std::int32_t width, std::int32_t height);
    void HideByParent();
    void InsertChild(TMygfx* child);
    void RemoveChild(TMygfx* child);

    bool visible_ = false;
    bool hiddenByParent_ = false;
    TPainterLink* painter_ = nullptr;
    TRect absRect_;
    TRect clipRect_;
    std::vector<TMygfx*> children_;
    std::int32_t z_ = 0;
    TMyImage* overlayTarget_ = nullptr;
    std::vector<std::unique_ptr<TShrinkRect>> overlays_;
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t originX_ = 0;
    std::int32_t originY_ = 0;
    TMygfx* parent_ = nullptr;
    TPainterLink* selfPainter_ = nullptr;
};
