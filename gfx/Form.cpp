/*
 * Runs the program's windows: the application object takes the system's activation events, keeps
 * the list of forms with its main form, and starts or stops the main loop. Each form makes its own
 * platform window, adds itself to the application, and turns the window's callbacks into its event
 * slots. A CallGuard covers each callback, and after each handler the form checks for a requested
 * release. Keys go to the focused control first, or to the form first when KeyPreview is set.
 * ShowModal pumps the loop until the window hides or the form is released.
 */
#include "gfx/Form.h"

#include "core/Exception.h"
#include "platform/EventLoop.h"

#include <algorithm>
#include <utility>

TApplication* Application = nullptr;

// ---- TApplication -------------------------------------------------------------------

TApplication::TApplication(platform::WindowSystem& windows) : windows_(windows) {
    // The destructor clears this registration again, so the window system never calls an
    // application that is gone.
    windows_.setApplicationEvents(this);
}

TApplication::~TApplication() { windows_.setApplicationEvents(nullptr); }

void TApplication::applicationActivated() {
    if (OnActivate) {
        const TApplicationEvent handler = OnActivate;  // a copy, as for the forms' slots
        handler(this);
    }
}

void TApplication::applicationDeactivated() {
    if (OnDeactivate) {
        const TApplicationEvent handler = OnDeactivate;
        handler(this);
    }
}

// Only the first form added becomes the main form. Removing it leaves the application with no main
// form rather than choosing another.
void TApplication::AddForm(TForm* form) {
    forms_.push_back(form);
    if (!mainForm_) mainForm_ = form;
}

void TApplication::RemoveForm(TForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Minimize() {
    // The loop runs over a copy, and each form is looked up again, because minimizing one form can
    // remove others from the list.
    for (TForm* f : std::vector<TForm*>(forms_))
        if (std::find(forms_.begin(), forms_.end(), f) != forms_.end() && f->Visible()) f->Minimize();
}

void TApplication::Run() {
    // A Terminate before Run makes Run return at once.
    if (terminated_) return;
    running_ = true;
    platform::MainLoop().Run();
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    // The loop is told to quit only while it runs; otherwise the flag alone stops a later Run.
    if (running_) platform::MainLoop().Quit();
}

// ---- TForm --------------------------------------------------------------------------

namespace {
TApplication& globalApplication() {
    // The default form constructor needs the global Application set before any form is made.
    if (!Application) throw Exception("No application object in create a form");
    return *Application;
}

// Every event slot is called through a copy: a handler may clear or replace its own slot,
// and a nested wait inside it may free the painter that set it; the running closure must
// stay alive to the end of the call either way.
template <class Slot, class... Args>
void callSlot(const Slot& slot, Args&&... args) {
    if (!slot) return;
    const Slot handler = slot;
    handler(std::forward<Args>(args)...);
}

// Edges become a size: 10, 20, 30, 50 gives x 10, y 20, w 20, h 30.
platform::Rect boxToRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    return {l, t, r - l, b - t};
}

std::vector<platform::Rect> rectsOf(std::span<const TForm::Box> parts) {
    std::vector<platform::Rect> out;
    out.reserve(parts.size());
    for (const TForm::Box& p : parts)
        if (p.Right > p.Left && p.Bottom > p.Top) out.push_back(boxToRect(p.Left, p.Top, p.Right, p.Bottom));
    return out;
}

TMouseButton buttonOf(platform::MouseButton b) {
    switch (b) {
        case platform::MouseButton::Right: return TMouseButton::mbRight;
        case platform::MouseButton::Middle: return TMouseButton::mbMiddle;
        // Any other button counts as the left one.
        default: return TMouseButton::mbLeft;
    }
}
}  // namespace

TForm::TForm() : TForm(globalApplication()) {}

TForm::TForm(TApplication& application)
    : application_(application), window_(application.Windows().createWindow(*this)), focus_(window_.get()) {
    application_.AddForm(this);
}

TForm::~TForm() {
    // Those that keep a pointer to the form forget it before the window goes.
    const auto notifications = std::move(freeNotifications_);
    for (const auto& [owner, gone] : notifications) gone(this);
    application_.RemoveForm(this);
    window_.reset();
}

void TForm::AddFreeNotification(const void* owner, std::function<void(TForm*)> gone) {
    // Owners are not deduplicated, and RemoveFreeNotification removes only the first match.
    freeNotifications_.emplace_back(owner, std::move(gone));
}

void TForm::RemoveFreeNotification(const void* owner) {
    const auto it = std::find_if(freeNotifications_.begin(), freeNotifications_.end(),
                                 [owner](const auto& n) { return n.first == owner; });
    if (it != freeNotifications_.end()) freeNotifications_.erase(it);
}

void TForm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    // Negative sizes are clamped to 0.
    window_->setBounds({left, top, std::max(0, width), std::max(0, height)});
}

void TForm::SetCaption(const std::string& cp1252) {
    caption_ = cp1252;
    window_->setTitle(cp1252);
}

void TForm::Show() {
    CallGuard guard(*this);
    // OnShow fires only when the window was hidden; a handler that releases the form stops the
    // showing.
    if (!window_->visible()) callSlot(OnShow, this);
    if (ReleaseRequested()) return;
    window_->setVisible(true);
    window_->raise();
    window_->activate();
}

void TForm::Hide() {
    CallGuard guard(*this);
    if (!window_->visible()) return;
    callSlot(OnHide, this);
    if (ReleaseRequested()) return;
    window_->setVisible(false);
}

void TForm::Close() {
    CallGuard guard(*this);
    bool canClose = true;
    // canClose starts true, so only an OnCloseQuery handler that sets it false can veto.
    callSlot(OnCloseQuery, this, canClose);
    if (!canClose || ReleaseRequested()) return;
    TCloseAction action = TCloseAction::caHide;
    callSlot(OnClose, this, action);
    if (action == TCloseAction::caNone || ReleaseRequested()) return;
    TApplication& application = application_;
    // Any action but caNone on the main form ends the application, even caHide or caMinimize.
    const bool main = application.MainForm() == this;
    switch (action) {
        case TCloseAction::caHide: Hide(); break;
        case TCloseAction::caMinimize: Minimize(); break;
        case TCloseAction::caFree:
            Hide();
            Release();  // done when the guard lets go
            break;
        case TCloseAction::caNone: break;
    }
    if (main) application.Terminate();
}

std::int32_t TForm::ShowModal() {
    CallGuard guard(*this);
    ModalResult = 0;
    modal_ = true;
    Show();
    // Every change that can end the wait comes from an event of the loop.
    while (!ReleaseRequested() && window_->visible()) platform::MainLoop().PumpOnce(true);
    modal_ = false;
    // A released form returns 0 whatever ModalResult holds.
    return ReleaseRequested() ? 0 : ModalResult;
}

void TForm::BringToFront() {
    window_->raise();
    if (window_->visible()) window_->activate();
}

void TForm::Invalidate(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // Empty or inverted areas are ignored.
    if (right <= left || bottom <= top) return;
    window_->invalidate(boxToRect(left, top, right, bottom));
}

void TForm::Present(std::span<const std::uint32_t> pixels, std::int32_t stride, std::int32_t left, std::int32_t top,
                    std::int32_t right, std::int32_t bottom) {
    if (right <= left || bottom <= top) return;
    window_->present(pixels, stride, boxToRect(left, top, right, bottom));
}

void TForm::SetOutline(std::span<const Box> parts) {
    const std::vector<platform::Rect> rects = rectsOf(parts);
    window_->setOutline(rects);
}

void TForm::SetContentShape(std::span<const Box> parts) {
    const std::vector<platform::Rect> rects = rectsOf(parts);
    window_->setShape(rects);
}

void TForm::paint(const platform::Rect& area) {
    CallGuard guard(*this);
    // The area goes back to edges: x 5, y 5, w 10, h 10 reaches the slot as 5, 5, 15, 15.
    callSlot(OnPaint, this, area.x, area.y, area.x + area.w, area.y + area.h);
}

void TForm::mouse(const platform::MouseEvent& e) {
    CallGuard guard(*this);
    switch (e.kind) {
        case platform::MouseKind::Down:
            callSlot(OnMouseDown, this, buttonOf(e.button), e.shift, e.window.x, e.window.y, e.screen);
            break;
        case platform::MouseKind::Up:
            callSlot(OnMouseUp, this, buttonOf(e.button), e.shift, e.window.x, e.window.y, e.screen);
            break;
        case platform::MouseKind::Move:
            callSlot(OnMouseMove, this, e.shift, e.window.x, e.window.y, e.screen);
            break;
        case platform::MouseKind::Wheel:
            if (OnMouseWheel) {
                bool handled = false;
                callSlot(OnMouseWheel, this, e.shift, e.wheelDelta, e.screen, handled);
            }
            break;
    }
}

void TForm::keyDown(int virtualKey, unsigned shift) {
    CallGuard guard(*this);
    auto key = static_cast<std::uint16_t>(virtualKey);
    // With KeyPreview the form sees the key first and can set it to 0, which stops it before the
    // focused control.
    if (KeyPreview) callSlot(OnKeyDown, this, key, shift);
    // Without KeyPreview the form gets the key only when the focused control did not take it.
    if (key == 0 || focus_.keyDown(key, shift)) return;
    if (!KeyPreview) callSlot(OnKeyDown, this, key, shift);
}

void TForm::keyUp(int virtualKey, unsigned shift) {
    CallGuard guard(*this);
    auto key = static_cast<std::uint16_t>(virtualKey);
    if (KeyPreview) callSlot(OnKeyUp, this, key, shift);
    if (key == 0 || focus_.keyUp(key, shift)) return;
    if (!KeyPreview) callSlot(OnKeyUp, this, key, shift);
}

void TForm::keyPress(char cp1252) {
    CallGuard guard(*this);
    char key = cp1252;
    // A handler that opens a message box has the box take this slot over (and give it
    // back) while the handler still runs.
    if (KeyPreview) callSlot(OnKeyPress, this, key);
    // Same order as keyDown: a preview handler that zeroes the character keeps it from the focused
    // control.
    if (key == 0 || focus_.keyPress(key)) return;
    if (!KeyPreview) callSlot(OnKeyPress, this, key);
}

void TForm::activated() {
    CallGuard guard(*this);
    callSlot(OnActivate, this);
    // Then the active control gets its focus back, as the system gave it after activation.
    focus_.windowActivated();
}

void TForm::deactivated() {
    CallGuard guard(*this);
    callSlot(OnDeactivate, this);
    focus_.windowDeactivated();
}

// A close from the window system goes through Close, so OnCloseQuery can still veto it.
void TForm::closeRequested() { Close(); }
