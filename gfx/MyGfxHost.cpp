/*
 * Keeps native child views in step with drawn elements. TMygfxControl owns or borrows a view laid
 * over the form's content. TMygfxContainer places a borrowed view behind the content and cuts a
 * hole for it in the window shape. Both follow their element through UpdateBounds and the show and
 * hide hooks, placing the view at OriginX and OriginY. The rest of the code starts and ends the
 * graphics layer in a fixed order and tries display depths.
 */
#include "gfx/MyGfxHost.h"
#include "core/Exception.h"
#include "core/MyStrings.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfxFont.h"
#include "gfx/MyGfxImage.h"
#include "gfx/MyGfxPainter.h"

// ---- TMygfxControl --------------------------------------------------------------------------

TMygfxControl::TMygfxControl(TPaint* painter) {
    SetPainter(painter);
    // Without a painter or a form the control has no view at all, and every view call below is
    // skipped.
    if (painter && painter->Form()) own_ = painter->Form()->CreateChildView(platform::ChildLayer::OverContent);
    view_ = own_.get();
}

TMygfxControl::~TMygfxControl() = default;

void TMygfxControl::PlaceWindow() {
    if (view_) view_->setBounds({OriginX(), OriginY(), Width(), Height()});
}

void TMygfxControl::SetView(platform::ChildView* view) {
    if (view == view_) return;
    if (view_) view_->setVisible(false);
    view_ = view;
    // Once another view is set, the plain view is destroyed and cannot be set back. From then on
    // Window returns the borrowed view or none.
    if (view_ != own_.get()) own_.reset();
    if (!view_) return;
    PlaceWindow();
    // A new view takes the element's current place and visibility at once, not at the next show.
    view_->setVisible(IsShowing());
}

void TMygfxControl::ShowHook() {
    TMygfx::ShowHook();
    if (view_) view_->setVisible(true);
}

void TMygfxControl::HideHook() {
    TMygfx::HideHook();
    if (view_) view_->setVisible(false);
}

void TMygfxControl::UpdateBounds() {
    // Every move and resize, the element's own or an ancestor's, comes through here: the
    // view stays where the element is.
    TMygfx::UpdateBounds();
    PlaceWindow();
}

void TMygfxControl::AddOverlay(std::unique_ptr<TShrinkRect> overlay) {
    TMyImage* target = OverlayTarget();
    // Without a target, the base keeps the preview as an overlay. With a target, the overlay
    // object is read only for its destination and then dropped.
    if (!target || !overlay) {
        TMygfx::AddOverlay(std::move(overlay));
        return;
    }
    const TRect dest = overlay->DestRect;
    // The parent is set first, so that the size and position are taken relative to the target.
    SetParent(target);
    SetSize(dest.Width(), dest.Height());
    SetPosition(dest.Left, dest.Top);
    auto* painter = dynamic_cast<TPaint*>(target->Painter());
    // The view moves into the target painter's window only when that painter is a TPaint with a
    // form.
    if (view_ && painter && painter->Form()) view_->setParent(painter->Form()->Window());
    PlaceWindow();
}

// ---- TMygfxContainer ------------------------------------------------------------------------

void TMygfxContainer::PlaceControl() {
    if (control_) control_->setBounds({OriginX(), OriginY(), Width(), Height()});
}

void TMygfxContainer::SetControl(platform::ChildView* control) {
    control_ = control;
    if (!control_) return;
    control_->sendToBack();
    PlaceControl();
    control_->setVisible(IsShowing());
    // The window shape is rebuilt so that the hole for the new view is cut at the next present.
    ShapeChanged();
}

// The view sits at the element's absolute position, where its hole is cut, also when the
// container lies inside another element: every move and resize, its own or an ancestor's,
// comes through here.
void TMygfxContainer::UpdateBounds() {
    TMygfx::UpdateBounds();
    PlaceControl();
}

void TMygfxContainer::ShowHook() {
    TMygfx::ShowHook();
    if (control_) control_->setVisible(true);
}

void TMygfxContainer::HideHook() {
    TMygfx::HideHook();
    if (control_) control_->setVisible(false);
}

void TMygfxContainer::ShapeWindowRegion(bool& holeCut, TRegion& region) {
    // Marks that a hole is cut, for the elements shaped after this one. It subtracts the view's
    // bounds, or the element's own rectangle when no view is set, and adds nothing.
    holeCut = true;
    if (control_) {
        const platform::Rect b = control_->bounds();
        region.Subtract({b.x, b.y, b.x + b.w, b.y + b.h});
    } else {
        region.Subtract({OriginX(), OriginY(), OriginX() + Width(), OriginY() + Height()});
    }
}

// ---- Display mode and start-up ----------------------------------------------------------------

std::string AppFolder;

bool ScreenTooSmall(std::int32_t width, std::int32_t height) {
    if (!Application) return false;
    const platform::Size screen = Application->Windows().screenSize();
    return screen.w < width || screen.h < height;
}

bool SetDisplayMode(std::int32_t width, std::int32_t height) {
    EnsureGreatBitmap();
    if (!Application) return false;
    for (const int bits : {15, 16, 24, 32})
        if (Application->Windows().setDisplayMode({width, height, bits})) {
            // The pixel format is read again after the switch, because the new mode's depth may
            // differ.
            GreatBitmap->DetectPixelFormat();
            return true;
        }
    return false;
}

void RestoreDisplayMode() {
    if (Application) Application->Windows().restoreDisplayMode();
}

void InitGraphics(platform::WindowSystem& windows) {
    // A second start raises rather than replacing the existing objects.
    if (Application) throw Exception("The graphics layer is started already in InitGraphics");
    AppFolder = ExeFolder();
    EnsureFonts();
    Application = new TApplication(windows);
    MyApplication = new TMyApplication(*Application);
}

void DoneGraphics() {
    // MyApplication is built on the application object, so it is deleted first.
    delete MyApplication;
    MyApplication = nullptr;
    delete Application;
    Application = nullptr;
}
