/*
 * Implements a set of rectangles, the tree of screen elements and the scaled previews drawn into
 * image elements. TRegion keeps its rectangles disjoint: adding one first cuts it out of the
 * others. Each element holds an offset from its parent, a clip rectangle and children sorted by z,
 * and derives from these an absolute origin and a clipped absolute rectangle, recomputed down the
 * tree on every move, resize, clip change or reparenting. Visibility is two flags, the element's
 * own wish and whether an ancestor hides it, and changes reach the shared painter as invalidated
 * areas and shape changes. Painting and mouse dispatch walk the tree, and dirty preview overlays
 * are shrunk into a target image after each paint.
 */
#include "gfx/MyGfxElement.h"
#include "core/Exception.h"
#include "gfx/MyGfxDetail.h"
#include "gfx/MyGfxImage.h"

#include <algorithm>

// ---- TRegion ------------------------------------------------------------------------

void TRegion::Subtract(const TRect& cut) {
    if (cut.IsEmpty()) return;
    std::vector<TRect> out;
    // Each overlapping rectangle yields at most four pieces; the reserve only sizes the first
    // allocation.
    out.reserve(rects_.size() + 4);
    for (const TRect& r : rects_) {
        // RectsOverlap is strict, so a rectangle that only touches the cut's edge is kept whole.
        if (!RectsOverlap(r, cut)) {
            out.push_back(r);
            continue;
        }
        // Bands above and below the cut, then the pieces left and right of it.
        if (r.Top < cut.Top) out.push_back({r.Left, r.Top, r.Right, cut.Top});
        if (cut.Bottom < r.Bottom) out.push_back({r.Left, cut.Bottom, r.Right, r.Bottom});
        // The side pieces span only the rows the cut covers, so they never overlap the bands.
        // Example: r (0,0,10,10), cut (3,3,6,6) gives (0,0,10,3), (0,6,10,10), (0,3,3,6) and
        // (6,3,10,6).
        const std::int32_t t = std::max(r.Top, cut.Top), b = std::min(r.Bottom, cut.Bottom);
        if (r.Left < cut.Left) out.push_back({r.Left, t, cut.Left, b});
        if (cut.Right < r.Right) out.push_back({cut.Right, t, r.Right, b});
    }
    rects_ = std::move(out);
}

void TRegion::Add(const TRect& r) {
    if (r.IsEmpty()) return;
    // Cutting the new rectangle out first keeps every rectangle disjoint, so Area counts each
    // pixel once.
    Subtract(r);
    rects_.push_back(r);
}

bool TRegion::Contains(std::int32_t x, std::int32_t y) const {
    for (const TRect& r : rects_)
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return true;
    return false;
}

std::int64_t TRegion::Area() const {
    std::int64_t a = 0;
    // 64-bit products keep large rectangles from overflowing the sum.
    for (const TRect& r : rects_) a += std::int64_t(r.Width()) * r.Height();
    return a;
}

// ---- TMygfx -------------------------------------------------------------------------

TMygfx::TMygfx() = default;

TMygfx::~TMygfx() {
    // Detaches from the parent; each child's SetParent(nullptr) removes it from children_, so the
    // loop ends once the list is empty.
    TMygfx::SetParent(nullptr);
    while (!children_.empty()) children_.back()->SetParent(nullptr);
}

void TMygfx::Show() {
    if (visible_) return;
    // The flag is set even under a hidden ancestor, so the element appears once that ancestor
    // shows.
    visible_ = true;
    if (hiddenByParent_) return;
    ShowHook();
    for (std::size_t i = 0; i < children_.size(); ++i) {
        TMygfx* child = children_[i];
        child->hiddenByParent_ = false;
        if (child->visible_) {
            // Clearing the flag first lets the child's Show pass its early return; children that
            // wish to stay hidden only lose the ancestor flag.
            child->visible_ = false;
            child->Show();
        }
    }
    ShapeChanged();
}

void TMygfx::Hide() {
    if (!visible_) return;
    visible_ = false;
    // Hook and shape change only when the element was actually on screen; children keep their own
    // flag and are marked hidden by their parent.
    if (!hiddenByParent_) {
        HideHook();
        ShapeChanged();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->HideByParent();
}

void TMygfx::HideByParent() {
    if (hiddenByParent_) return;
    // The hook runs only when the element was on screen until now.
    if (visible_) HideHook();
    hiddenByParent_ = true;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->HideByParent();
}

void TMygfx::Move(std::int32_t left, std::int32_t top) {
    if (left == left_ && top == top_) return;
    const bool wasShowing = IsShowing();
    // Hiding first invalidates the old area through HideHook; showing afterwards invalidates the
    // new one.
    if (wasShowing) Hide();
    left_ = left;
    top_ = top;
    UpdateBounds();
    if (wasShowing) Show();
}

void TMygfx::SetPosition(std::int32_t left, std::int32_t top) { Move(left, top); }
void TMygfx::SetLeft(std::int32_t left) { Move(left, top_); }
void TMygfx::SetTop(std::int32_t top) { Move(left_, top); }

void TMygfx::Resize(std::int32_t width, std::int32_t height) {
    if (width == width_ && height == height_) return;
    // A clip rectangle that reached the old edge keeps reaching the new one.
    if (clipRect_.Right == width_) clipRect_.Right = width;
    if (clipRect_.Bottom == height_) clipRect_.Bottom = height;
    width_ = width;
    height_ = height;
    UpdateBounds();
}

void TMygfx::SetSize(std::int32_t width, std::int32_t height) { Resize(width, height); }
void TMygfx::SetWidth(std::int32_t width) { Resize(width, height_); }
void TMygfx::SetHeight(std::int32_t height) { Resize(width_, height); }

void TMygfx::AddOverlay(std::unique_ptr<TShrinkRect> overlay) {
    if (overlay) overlays_.push_back(std::move(overlay));
}

void TMygfx::Paint(const TRect& rect) {
    if (overlays_.empty()) return;
    // Overlay source rectangles are in the element's own coordinates, so the painted area is
    // shifted by the absolute origin.
    const TRect local{rect.Left - originX_, rect.Top - originY_, rect.Right - originX_, rect.Bottom - originY_};
    for (auto& o : overlays_)
        if (RectsOverlap(o->SourceRect, local)) o->Dirty = true;
}

void TMygfx::UpdateBounds() {
    // Example: parent origin (10,20), left 5, top 5, clip (0,0,30,30) gives origin (15,25) and
    // rectangle (15,25,45,55) before the parent's rectangle clips it.
    originX_ = parent_ ? parent_->originX_ + left_ : left_;
    originY_ = parent_ ? parent_->originY_ + top_ : top_;
    TRect r{clipRect_.Left + originX_, clipRect_.Top + originY_, clipRect_.Right + originX_, clipRect_.Bottom + originY_};
    if (parent_) {
        const TRect& p = parent_->absRect_;
        r = {std::max(r.Left, p.Left), std::max(r.Top, p.Top), std::min(r.Right, p.Right), std::min(r.Bottom, p.Bottom)};
    }
    // An empty result becomes all zeros, which PaintTree's test for Right or Bottom equal to 0
    // skips.
    if (r.Left >= r.Right || r.Top >= r.Bottom) r = {};
    absRect_ = r;
    ShapeChanged();
    // Parents update before children, since each child reads its parent's fresh origin and
    // rectangle.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateBounds();
}

void TMygfx::ShapeWindowRegion(bool& holeCut, TRegion& region) {
    // Only adds the rectangle once the walk has set the flag; nothing here sets it.
    if (holeCut) region.Add(absRect_);
}

void TMygfx::SetClipRect(const TRect& rect) {
    if (rect == clipRect_) return;
    // The clip is kept within 0..width and 0..height of the element.
    clipRect_ = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, width_),
                 std::min(rect.Bottom, height_)};
    const bool wasShowing = IsShowing();
    // Hide and Show around the change invalidate both the old and the new area.
    if (wasShowing) Hide();
    UpdateBounds();
    if (wasShowing) Show();
}

void TMygfx::InsertChild(TMygfx* child) {
    // After the last sibling of lower or equal z: among equals the newest is on top.
    std::size_t at = children_.size();
    while (at > 0 && children_[at - 1]->z_ > child->z_) --at;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), child);
}

void TMygfx::RemoveChild(TMygfx* child) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void TMygfx::SetParent(TMygfx* parent) {
    if (parent == parent_) return;
    if (parent_) {
        // The old area is invalidated while the old painter is still attached.
        if (IsShowing()) Invalidate(absRect_);
        parent_->RemoveChild(this);
    }
    parent_ = parent;
    if (parent) {
        parent->InsertChild(this);
        // A child takes its parent's painter when the parent has one, else keeps its own.
        SetPainter(parent->painter_ ? parent->painter_ : selfPainter_);
    } else {
        // A detached subtree forgets the painter, which may go before it does.
        SetPainter(selfPainter_);
    }
    UpdateBounds();
    if (!parent) return;
    // The new parent's visibility decides: under a hidden parent the subtree is marked hidden by
    // its parent; a child hidden only by a former parent is shown again through the same flag
    // trick as Show.
    if (parent->hiddenByParent_ || !parent->visible_) {
        HideByParent();
    } else if (hiddenByParent_) {
        hiddenByParent_ = false;
        if (visible_) {
            visible_ = false;
            Show();
        }
    } else if (IsShowing()) {
        Invalidate(absRect_);
    }
}

void TMygfx::SetZOrder(std::int32_t z) {
    z_ = z;
    if (parent_) {
        // Removing and inserting again re-sorts the child; among equal z it lands on top.
        parent_->RemoveChild(this);
        parent_->InsertChild(this);
    }
    if (IsShowing()) Invalidate(absRect_);
}

void TMygfx::DrawOverlay(TMyImage*, TShrinkRect&) {}

void TMygfx::ShowHook() { Invalidate(absRect_); }
void TMygfx::HideHook() { Invalidate(absRect_); }

void TMygfx::MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, bool, bool&) {}
void TMygfx::MouseDown(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, bool, bool&) {}
void TMygfx::MouseUp(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, bool, bool&) {}
void TMygfx::MouseWheel(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, bool, bool&) {}

void TMygfx::Invalidate(const TRect& rect) {
    // Takes absolute coordinates and clips them to the element; with no painter nothing happens.
    const TRect r = IntersectRect(rect, absRect_);
    if (r.IsEmpty() || !painter_) return;
    painter_->InvalidateArea(r.Left, r.Top, r.Right, r.Bottom);
}

void TMygfx::InvalidateLocal(const TRect& rect) {
    // Takes local coordinates, shifts them by the origin and does not clip.
    if (!painter_) throw Exception("InvalidateLocal: the element is on no painter");
    painter_->InvalidateArea(rect.Left + originX_, rect.Top + originY_, rect.Right + originX_, rect.Bottom + originY_);
}

void TMygfx::ShapeChanged() {
    if (painter_) painter_->ShapeChanged();
}

void TMygfx::SetPainter(TPainterLink* painter) {
    painter_ = painter;
    // The painter goes to the whole subtree.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->SetPainter(painter);
}

void TMygfx::PaintTree(const TRect& rect) {
    if (absRect_.Right == 0 || absRect_.Bottom == 0) return;
    const TRect r = IntersectRect(rect, absRect_);
    if (r.IsEmpty()) return;
    Paint(r);
    // Children paint in list order, lower z first, so higher ones are drawn over them.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->IsShowing()) children_[i]->PaintTree(r);
    // Overlays marked dirty by Paint are shrunk into the target and marked clean; without a target
    // they stay dirty.
    if (overlayTarget_)
        for (auto& o : overlays_)
            if (o->Dirty) {
                DrawOverlay(overlayTarget_, *o);
                o->Dirty = false;
            }
}

void TMygfx::CollectWindowRegion(bool& holeCut, TRegion& region) {
    ShapeWindowRegion(holeCut, region);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->IsShowing()) children_[i]->CollectWindowRegion(holeCut, region);
}

bool TMygfx::DispatchMouse(TMygfx* element, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                           std::int32_t y, bool& handled, TMouseEventKind kind) {
    // The element stays alive for its whole dispatch: a handler that releases it (or
    // the window it belongs to) has that done at the unlock below, or when a throw leaves.
    CallGuard guard(*element);
    bool ended = false;
    // Children are tried from the end of the list, the top-most first; the element's own handler
    // runs only if none of them ended the dispatch.
    for (std::size_t i = element->children_.size(); i-- > 0;) {
        TMygfx* child = element->children_[i];
        if (DispatchMouse(child, shift, wheelSteps, x, y, handled, kind) || element->ReleaseRequested()) {
            ended = true;
            break;
        }
        // A handler that changed the child list leaves index i on another child, so the walk stops
        // rather than skip or repeat one.
        if (i >= element->children_.size() || element->children_[i] != child) break;
    }
    if (!ended) {
        const TRect& a = element->absRect_;
        const bool inside = x >= a.Left && x < a.Right && y >= a.Top && y < a.Bottom;
        // lx and ly are local coordinates; inside tells whether the point lies in the clipped
        // absolute rectangle.
        const std::int32_t lx = x - element->originX_, ly = y - element->originY_;
        switch (kind) {
            case TMouseEventKind::Move:
                element->MouseMove(element, kind, shift, wheelSteps, x, y, lx, ly, inside, handled);
                break;
            case TMouseEventKind::Down:
                element->MouseDown(element, kind, shift, wheelSteps, x, y, lx, ly, inside, handled);
                break;
            case TMouseEventKind::Up:
                element->MouseUp(element, kind, shift, wheelSteps, x, y, lx, ly, inside, handled);
                break;
            case TMouseEventKind::Wheel:
                element->MouseWheel(element, kind, shift, wheelSteps, x, y, lx, ly, inside, handled);
                break;
        }
    }
    // A true result, from the unlock or from a child, stops the walk of every caller up the tree.
    return guard.unlock() || ended;
}

void TMygfx::SetOverlayTarget(TMyImage* image) {
    overlayTarget_ = image;
    // The render timer starts so the overlays get drawn into the new target.
    if (painter_) painter_->StartRenderTimer();
}

void TMygfx::ClearOverlays() { overlays_.clear(); }

void TMygfx::RenderPending() {
    if (painter_) painter_->RenderPending();
}

// ---- Scaled previews ------------------------------------------------------------------

std::unique_ptr<TShrinkRect> TShrinkRect::Create(const TRect& sourceRect, const TRect& destRect, bool skipTransparent) {
    auto r = std::make_unique<TShrinkRect>();
    r->SourceRect = sourceRect;
    r->DestRect = destRect;
    r->SkipTransparent = skipTransparent;
    // Integer division truncates towards zero, as the proportions are meant to.
    if (r->DestRect.Right == 0 && r->SourceHeight() != 0)
        r->DestRect.Right = static_cast<std::int32_t>(
            r->DestRect.Left + std::int64_t(r->SourceWidth()) * r->DestHeight() / r->SourceHeight());
    if (r->DestRect.Bottom == 0 && r->SourceWidth() != 0)
        r->DestRect.Bottom = static_cast<std::int32_t>(
            r->DestRect.Top + std::int64_t(r->SourceHeight()) * r->DestWidth() / r->SourceWidth());
    return r;
}
namespace MyGfxDetail {
// Shrinks a source area into the target image's bitmap and lets the target's window show
// it. Both rectangles are kept inside their pictures, so a layout that names an area
// beyond them cannot read or write past the pixels.
void shrinkInto(const std::uint8_t* sourceOrigin, std::ptrdiff_t sourceStride, std::int32_t sourceWidth,
                std::int32_t sourceHeight, TMyImage* target, const TShrinkRect& overlay) {
    TMybitmap* dest = target ? target->Bitmap() : nullptr;
    // A target without a bitmap, or no source, leaves everything as it is.
    if (!dest || !sourceOrigin) return;
    // A named picture may have been unloaded, and Pixels is null until it is loaded again.
    dest->EnsureLoaded();
    const TRect src = IntersectRect(overlay.SourceRect, {0, 0, sourceWidth, sourceHeight});
    const TRect dst = IntersectRect(overlay.DestRect, {0, 0, dest->Width(), dest->Height()});
    if (src.IsEmpty() || dst.IsEmpty()) return;
    // The source offset uses the given byte stride; the destination's rows are packed, so its
    // stride is width times 4.
    ShrinkPixels(sourceOrigin + std::ptrdiff_t(src.Top) * sourceStride + std::ptrdiff_t(src.Left) * 4,
                 reinterpret_cast<std::uint8_t*>(dest->Pixels() + std::ptrdiff_t(dst.Top) * dest->Width() + dst.Left),
                 src.Width(), src.Height(), dst.Width(), dst.Height(), 4, sourceStride, std::ptrdiff_t(dest->Width()) * 4,
                 overlay.SkipTransparent);
    // InvalidateLocal throws without a painter, so it is only called when the target shows and has
    // one.
    if (target->IsShowing() && target->Painter()) target->InvalidateLocal(dst);
}
}  // namespace MyGfxDetail
