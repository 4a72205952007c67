/*
 * Ties a form to a tree of graphic elements: TDrawArea routes the form's paint and mouse callbacks
 * into TPaint, which paints rectangles of the tree into a back buffer and presents them to the
 * form. Invalidations grow a single dirty rectangle and wake a render timer that paints it on a 50
 * ms beat, while a paint the form asks for repaints that rectangle and then presents it through
 * OnAfterPaint. Mouse events pass through Dispatch under a CallGuard, and callers stop once it
 * reports the painter must not be touched again; unclaimed left-button drags move the form. The
 * window's content shape is rebuilt from the holes hosted windows cut, only when shapeChanged_ is
 * set.
 */
#include "gfx/MyGfxPainter.h"
#include "core/Exception.h"
#include "core/MyError.h"
#include "core/MyTimer.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfxDetail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace MyGfxDetail;

// ---- TDrawArea ------------------------------------------------------------------------

TDrawArea::TDrawArea(TForm& form, TPaint& painter) : form_(form), painter_(painter) {
    // The guard keeps the painter whole while the tree is painted into the back buffer;
    // OnAfterPaint (Present, set by TPaint) then copies that rectangle to the window.
    form.OnPaint = [this](TForm*, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        CallGuard guard(painter_);
        painter_.AreaPaint(l, t, r, b);
        if (OnAfterPaint) OnAfterPaint(this);
    };
    form.OnMouseDown = [this](TForm*, TMouseButton button, std::uint32_t shift, std::int32_t x, std::int32_t y,
                              platform::Point screen) { painter_.AreaMouseDown(button, shift, x, y, screen); };
    form.OnMouseUp = [this](TForm*, TMouseButton button, std::uint32_t shift, std::int32_t x, std::int32_t y,
                            platform::Point) { painter_.AreaMouseUp(button, shift, x, y); };
    form.OnMouseMove = [this](TForm*, std::uint32_t shift, std::int32_t x, std::int32_t y, platform::Point screen) {
        painter_.AreaMouseMove(shift, x, y, screen);
    };
    form.OnMouseWheel = [this](TForm*, std::uint32_t shift, std::int32_t delta, platform::Point pos, bool& handled) {
        painter_.FormMouseWheel(shift, delta, pos, handled);
    };
}

// Clears every handler the constructor installed, so the form cannot call into a destroyed area or
// through it into the painter.
TDrawArea::~TDrawArea() {
    form_.OnPaint = nullptr;
    form_.OnMouseDown = nullptr;
    form_.OnMouseUp = nullptr;
    form_.OnMouseMove = nullptr;
    form_.OnMouseWheel = nullptr;
}

// ---- TPaint ---------------------------------------------------------------------------

EPaintError::EPaintError(std::shared_ptr<const TMyError> record)
    : Exception(record->Description), record_(std::move(record)) {}

namespace {
// The render timer's beat: a pending dirty rectangle is painted at most once per tick.
constexpr std::int64_t kRenderIntervalMs = 50;

// A rounded rectangle as rows of boxes: a pixel belongs to it when its centre lies inside.
std::vector<TForm::Box> roundRectBoxes(std::int32_t w, std::int32_t h, std::int32_t diameter) {
    std::vector<TForm::Box> out;
    if (w <= 0 || h <= 0) return out;
    // The radius is clamped to half the smaller side; e.g. w=100, h=40, diameter=60 gives r=20, so
    // 20 rows at top and bottom are curved.
    const double r = std::min({diameter / 2.0, w / 2.0, h / 2.0});
    const std::int32_t band = r > 0 ? static_cast<std::int32_t>(std::ceil(r)) : 0;
    auto inset = [r](std::int32_t y) {
        // dy is how far the row's centre lies above the corner circle's centre; rows at or below
        // it are not inset. E.g. r=4, y=0: dy=3.5, sqrt(16-12.25)=1.94, ceil(4-1.94-0.5)=2, so row
        // 0 runs from x=2 to w-2.
        const double dy = r - (y + 0.5);
        if (dy <= 0) return 0;
        return std::max(0, static_cast<std::int32_t>(std::ceil(r - std::sqrt(std::max(0.0, r * r - dy * dy)) - 0.5)));
    };
    auto addRow = [&](std::int32_t y, std::int32_t in) {
        // A row with the same span as the box just above extends that box instead of adding one,
        // so equal rows merge.
        if (!out.empty() && out.back().Bottom == y && out.back().Left == in && out.back().Right == w - in) {
            out.back().Bottom = y + 1;
            return;
        }
        // A row whose insets meet or cross (in*2 >= w) adds nothing.
        if (in * 2 < w) out.push_back({in, y, w - in, y + 1});
    };
    // The curved band is capped at half the height so the top and bottom bands never overlap.
    const std::int32_t top = std::min(band, h / 2);
    for (std::int32_t y = 0; y < top; ++y) addRow(y, inset(y));
    // The straight middle as one full-width box, only when rows remain between the bands; e.g.
    // h=5, top=2 gives row 2 alone.
    if (h - top > top) out.push_back({0, top, w, h - top});
    // Bottom rows mirror the top ones: row y takes the inset of row h-1-y; starting at max(h-top,
    // top) skips rows the top band already covered.
    for (std::int32_t y = std::max(h - top, top); y < h; ++y) addRow(y, inset(h - 1 - y));
    return out;
}
}  // namespace

TPaint::TPaint(TForm* form, const std::string& backgroundName) : form_(form), name_(backgroundName) {
    EnsureGreatBitmap();
    if (!backgroundName.empty()) background_ = TMybitmap::CreateNamed(backgroundName);
    SetSelfPainter(this);
    SetPainter(this);
    if (form_) {
        // If the form is destroyed before the painter, FormGone drops every reference to it, and
        // later calls see form_ null.
        form_->AddFreeNotification(this, [this](TForm*) { FormGone(); });
        drawArea_ = std::make_unique<TDrawArea>(*form_, *this);
        drawArea_->OnAfterPaint = [this](TDrawArea*) { Present(); };
        form_->SetCaption(form_->Owner().Title());
        // The form's own activate and deactivate handlers are kept and chained from FormActivate
        // and FormDeactivate.
        previousActivate_ = std::move(form_->OnActivate);
        previousDeactivate_ = std::move(form_->OnDeactivate);
        form_->OnActivate = [this](TForm* sender) { FormActivate(sender); };
        form_->OnDeactivate = [this](TForm* sender) { FormDeactivate(sender); };
        // The form has no frame to resize by and never erases, so it is fixed in size and
        // opaque as it stands.
        if (background_) form_->SetClientSize(background_->Width(), background_->Height());
        // The painter takes the client size, after the background may have set it.
        SetSize(form_->ClientWidth(), form_->ClientHeight());
        // Centred over the lobby's main form, or in the desktop's work area.
        const std::int32_t w = form_->Width(), h = form_->Height();
        std::int32_t left = 0, top = 0;
        TForm* main = MyApplication ? MyApplication->MainForm : nullptr;
        if (main && main != form_) {
            left = main->Left() + (main->Width() - w) / 2;
            top = main->Top() + (main->Height() - h) / 2;
        } else {
            const platform::Rect work = form_->Owner().Windows().workArea();
            left = work.x + (work.w - w) / 2;
            top = work.y + (work.h - h) / 2;
        }
        form_->SetBounds(left, top, w, h);
    } else if (background_) {
        // Without a form the background alone gives the painter's size.
        SetSize(background_->Width(), background_->Height());
    }
    Show();
    if (MyApplication) {
        // Application activation is replayed to the form's handlers while the form is visible.
        MyApplication->AddActivateHandler(this, [this](TApplication* sender) { AppActivated(sender); });
        MyApplication->AddDeactivateHandler(this, [this](TApplication* sender) { AppDeactivated(sender); });
    }
    GreatBitmap->AddProgress(50);
}

TPaint::~TPaint() {
    // The timer goes first so no tick paints during teardown.
    FreeObject(renderTimer_);
    renderTimer_ = nullptr;
    if (MyApplication) {
        MyApplication->RemoveActivateHandler(this);
        MyApplication->RemoveDeactivateHandler(this);
    }
    // Unhooks the form in reverse of the constructor; the draw area clears its own form handlers.
    if (form_) {
        form_->OnActivate = nullptr;
        form_->OnDeactivate = nullptr;
        form_->RemoveFreeNotification(this);
        drawArea_.reset();
        form_ = nullptr;
    }
    // Elements still attached are let go while the painter is whole: they tell it what
    // they uncover, and it no longer has a window to tell.
    while (!Children().empty()) Children().back()->SetParent(nullptr);
    backBuffer_.reset();
    background_.reset();
}

// The drag ends because its form is gone; the chained handlers belonged to that form.
void TPaint::FormGone() {
    drawArea_.reset();
    previousActivate_ = nullptr;
    previousDeactivate_ = nullptr;
    form_ = nullptr;
    dragX_ = dragY_ = -1;
}

// Made on first use. With a background the buffer keeps the background's size and is never remade;
// without one a resize copies the rows both sizes share, 4 bytes per pixel: 200x100 to 150x120
// copies 150 pixels of the first 100 rows.
void TPaint::EnsureBackBuffer() {
    if (backBuffer_) {
        // A painter without a background that was resized keeps what it drew.
        if (background_ || (backBuffer_->Width() == Width() && backBuffer_->Height() == Height())) return;
        auto next = std::make_unique<TPBitmap>();
        next->SetSize(Width(), Height());
        const std::int32_t w = std::min(Width(), backBuffer_->Width()), h = std::min(Height(), backBuffer_->Height());
        for (std::int32_t y = 0; y < h; ++y)
            std::memcpy(next->ScanLine(y), backBuffer_->ScanLine(y), std::size_t(std::max(w, 0)) * 4);
        backBuffer_ = std::move(next);
        return;
    }
    backBuffer_ = std::make_unique<TPBitmap>();
    if (background_) {
        backBuffer_->SetSize(background_->Width(), background_->Height());
        background_->DrawToPBitmap(*backBuffer_, 0, 0);
    } else {
        backBuffer_->SetSize(Width(), Height());
    }
}

TPBitmap* TPaint::BackBuffer() {
    EnsureBackBuffer();
    return backBuffer_.get();
}

// Without a form nothing is recorded. Rectangles accumulate into their bounding box: {0,0,10,10}
// then {20,5,30,15} gives {0,0,30,15}, which the timer paints as one.
void TPaint::InvalidateArea(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (!form_) return;
    const TRect r{left, top, right, bottom};
    if (r.IsEmpty()) return;
    if (dirty_.IsEmpty())
        dirty_ = r;
    else
        dirty_ = {std::min(dirty_.Left, r.Left), std::min(dirty_.Top, r.Top), std::max(dirty_.Right, r.Right),
                  std::max(dirty_.Bottom, r.Bottom)};
    WakeRenderTimer();
    form_->Invalidate(left, top, right, bottom);
}

// Enabling then disabling at once starts its beat now; WakeRenderTimer resumes it only when
// something is pending.
void TPaint::StartRenderTimer() {
    if (renderTimer_) return;
    renderTimer_ = new TMyTimer();
    renderTimer_->SetInterval(kRenderIntervalMs);
    renderTimer_->OnTimer = [this](TMyTimer*) { RenderPending(); };
    renderTimer_->SetEnabled(true);
    // Its beat starts now; it sleeps until something is invalidated.
    if (dirty_.IsEmpty()) renderTimer_->SetEnabled(false);
}

void TPaint::WakeRenderTimer() {
    if (renderTimer_ && !renderTimer_->GetEnabled()) renderTimer_->Resume();
}

// Paints the accumulated rectangle into the back buffer under the guard and clears it, so an empty
// rectangle is simply skipped.
void TPaint::RenderPending() {
    // Once the rectangle is painted nothing is pending: the timer sleeps until the next
    // invalidation wakes it on its beat.
    if (renderTimer_) renderTimer_->SetEnabled(false);
    if (dirty_.IsEmpty()) return;
    CallGuard guard(*this);
    PaintTree(dirty_);
    dirty_ = {};
}

void TPaint::Update() {
    if (form_) form_->Update();
}

// A form paint replaces the dirty rectangle rather than widening it, so the Present that follows
// sends exactly the area the form asked for.
void TPaint::AreaPaint(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    dirty_ = {left, top, right, bottom};
    WakeRenderTimer();
    PaintTree(dirty_);
}

// The shape work runs only after shapeChanged_ is set; the region starts as the whole painter and
// CollectWindowRegion cuts and refills it.
void TPaint::Present() {
    try {
        if (shapeChanged_ && form_) {
            // Hosted windows cut holes; elements met after them fill them again.
            TRegion region(TRect{0, 0, Width(), Height()});
            bool holeCut = false;
            CollectWindowRegion(holeCut, region);
            if (holeCut) {
                std::vector<TForm::Box> parts;
                parts.reserve(region.Rects().size());
                for (const TRect& r : region.Rects()) parts.push_back({r.Left, r.Top, r.Right, r.Bottom});
                form_->SetContentShape(parts);
            } else {
                form_->ClearContentShape();
            }
            shapeChanged_ = false;
        }
        if (!dirty_.IsEmpty() && form_) {
            EnsureBackBuffer();
            // Stride is in bytes, so Stride/4 is the row length in pixels.
            form_->Present(backBuffer_->Storage(), static_cast<std::int32_t>(backBuffer_->Stride() / 4), dirty_.Left,
                           dirty_.Top, dirty_.Right, dirty_.Bottom);
        }
    } catch (const std::exception& e) {
        // Any failure is rethrown as EPaintError carrying the painter's name and client size; the
        // dirty rectangle is then left as it stands, since only the normal path clears it.
        auto record = std::make_shared<TMyError>();
        record->CaptureStack();
        record->Description = e.what();
        record->AddParameter("Painter.Name", name_);
        record->AddParameter("Painter.Form.Width", std::to_string(form_ ? form_->ClientWidth() : 0));
        record->AddParameter("Painter.Form.Height", std::to_string(form_ ? form_->ClientHeight() : 0));
        throw EPaintError(std::move(record));
    }
    dirty_ = {};
}

// The outline uses the form's outer size, not its client size; without a form it does nothing.
void TPaint::SetRoundCorners(std::int32_t diameter) {
    if (!form_) return;
    roundCorners_ = roundRectBoxes(form_->Width(), form_->Height(), diameter);
    form_->SetOutline(roundCorners_);
}

// After the base paint, the background is copied into the buffer, clipped to the background's
// bounds.
void TPaint::Paint(const TRect& rect) {
    TMygfx::Paint(rect);
    EnsureBackBuffer();
    if (!background_) return;
    const TRect r = IntersectRect(rect, {0, 0, background_->Width(), background_->Height()});
    if (!r.IsEmpty()) background_->CopyRectToPBitmap(r.Left, r.Top, r.Right, r.Bottom, *backBuffer_, r.Left, r.Top);
}

void TPaint::DrawOverlay(TMyImage* target, TShrinkRect& overlay) {
    EnsureBackBuffer();
    shrinkInto(backBuffer_->ScanLine0(), backBuffer_->Stride(), backBuffer_->Width(), backBuffer_->Height(), target,
               overlay);
}

void TPaint::MouseMove(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                       bool& handled) {
    // Each mouse handler forwards an event only while no element has claimed it.
    if (!handled && OnMouseMove) OnMouseMove(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
}

void TPaint::MouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                       bool& handled) {
    if (!handled && OnMouseDown) OnMouseDown(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
}

void TPaint::MouseUp(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps, std::int32_t x,
                     std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    if (!handled && OnMouseUp) OnMouseUp(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
}

void TPaint::MouseWheel(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                        std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                        bool& handled) {
    if (!handled && OnMouseWheel) OnMouseWheel(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
}

bool TPaint::Dispatch(TShiftState shift, std::int32_t wheelSteps, std::int32_t x, std::int32_t y, bool& handled,
                      TMouseEventKind kind) {
    // Any handler may close the window or free the painter; the painter stays whole until
    // the dispatch is over and is then not looked at again.
    CallGuard guard(*this);
    (void)DispatchMouse(this, shift, wheelSteps, x, y, handled, kind);
    // False when the guard reports the painter must not be used after the dispatch; callers then
    // return without touching it.
    return !guard.unlock();
}

void TPaint::AreaMouseDown(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y,
                           platform::Point screen) {
    bool handled = false;
    if (!Dispatch(shift, 0, x, y, handled, TMouseEventKind::Down)) return;
    // A drag starts only on an unclaimed left press strictly inside the form (edges excluded),
    // with no drag running and the form visible; any other press cancels one.
    if (!handled && button == TMouseButton::mbLeft && dragX_ == -1 && form_ && 0 < x && x < form_->Width() && 0 < y &&
        y < form_->Height() && form_->Visible()) {
        dragX_ = x;
        dragY_ = y;
        dragScreen_ = screen;
        dragFormLeft_ = form_->Left();
        dragFormTop_ = form_->Top();
    } else {
        dragX_ = dragY_ = -1;
    }
}

void TPaint::AreaMouseUp(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y) {
    switch (button) {
        // The released button is added to the shift state so handlers can tell which one went up.
        case TMouseButton::mbLeft: shift |= ssLeft; break;
        case TMouseButton::mbRight: shift |= ssRight; break;
        case TMouseButton::mbMiddle: shift |= ssMiddle; break;
    }
    bool handled = false;
    (void)Dispatch(shift, 0, x, y, handled, TMouseEventKind::Up);
}

void TPaint::AreaMouseMove(TShiftState shift, std::int32_t x, std::int32_t y, platform::Point screen) {
    bool handled = false;
    if (!Dispatch(shift, 0, x, y, handled, TMouseEventKind::Move)) return;
    // Without the left button held any drag ends.
    if (!(shift & ssLeft)) {
        dragX_ = dragY_ = -1;
        return;
    }
    if (handled || dragX_ == -1) return;
    // A form that went from the screen (or away) under the drag ends it.
    if (!form_ || !form_->Visible()) {
        dragX_ = dragY_ = -1;
        return;
    }
    // The form moves by the screen distance the mouse travelled from the press: pressed at
    // (500,300) with the form at (100,50), a move to (520,290) puts it at (120,40).
    form_->SetBounds(dragFormLeft_ + (screen.x - dragScreen_.x), dragFormTop_ + (screen.y - dragScreen_.y),
                     form_->Width(), form_->Height());
}

void TPaint::FormMouseWheel(TShiftState shift, std::int32_t wheelDelta, platform::Point mousePos, bool& handled) {
    // The wheel is always marked handled for the form, whether or not an element claims it.
    handled = true;
    if (!form_) return;
    bool claimed = false;
    (void)Dispatch(shift, wheelDelta / 120, mousePos.x - form_->Left(), mousePos.y - form_->Top(), claimed,
                   TMouseEventKind::Wheel);
}

void TPaint::FormActivate(TForm* sender) {
    if (previousActivate_) previousActivate_(sender);
}

void TPaint::FormDeactivate(TForm* sender) {
    CallGuard guard(*this);
    // Ends a drag and lets the elements see the mouse leave.
    AreaMouseMove(0, -1, -1, {-1, -1});
    // If that move asked for the painter's release, the chained handler is skipped.
    if (ReleaseRequested()) return;
    if (previousDeactivate_) previousDeactivate_(sender);
}

void TPaint::AppActivated(TApplication*) {
    // The form's OnActivate is FormActivate, so this reaches the chained handler too.
    if (form_ && form_->Visible() && form_->OnActivate) form_->OnActivate(form_);
}

void TPaint::AppDeactivated(TApplication*) {
    if (form_ && form_->Visible() && form_->OnDeactivate) form_->OnDeactivate(form_);
}
