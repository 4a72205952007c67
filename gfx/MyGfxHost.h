#pragma once
#include "gfx/MyGfxElement.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>

class TPaint;

// ---- Window hosts ---------------------------------------------------------------------

// Keeps a native view of its own (a GL view) in step with the element: shown while the
// element shows, at its absolute position and size, over the form's content.
class TMygfxControl : public TMygfx {
public:
    // On the painter's form, with a plain view of its own; attached to a parent later.
    explicit TMygfxControl(TPaint* painter);

    // The view that is the control's: its own plain one, or one made for it.
    platform::ChildView* Window() const { return view_; }
    // A view made for the control in its form's window (a GL view's) takes the plain one's
    // place and is placed, shown and moved as the control is. Borrowed: whoever made it sets
    // none (or another) before it goes. None leaves the control without a view.
    void SetView(platform::ChildView* view);

    void ShowHook() override;
    void HideHook() override;
    void UpdateBounds() override;
    // A preview moves the real view: the control becomes a child of its overlay target at
    // the destination rectangle, its view in the target's window.
    void AddOverlay(std::unique_ptr<TShrinkRect> overlay) override;

protected:
    ~TMygfxControl() override;

private:
    void PlaceWindow();
    std::unique_ptr<platform::ChildView> own_;
    platform::ChildView* view_ = nullptr;
};

// Hosts a native view that someone else owns (a web view) behind the form's content, and
// cuts the view's rectangle out of the content's shape so it shows.
class TMygfxContainer : public TMygfx {
public:
    TMygfxContainer() = default;

    // Sends the view to the back of the form's views and places it on the element.
    void SetControl(platform::ChildView* control);
    platform::ChildView* Control() const { return control_; }

    void UpdateBounds() override;
    void ShowHook() override;
    void HideHook() override;
    void ShapeWindowRegion(bool& holeCut, TRegion& region) override;

protected:
    ~TMygfxContainer() override = default;

private:
    void PlaceControl();
    platform::ChildView* control_ = nullptr;
};

// ---- Display mode and start-up ----------------------------------------------------------

// The folder of the program file, with its trailing "/"; set by InitGraphics.
extern std::string AppFolder;

// Whether the screen is narrower than Width or lower than Height.
bool ScreenTooSmall(std::int32_t width, std::int32_t height);
// Tries 15, 16, 24 and 32 bits per pixel at that size, once each; true on the first
// success.
[[nodiscard]] bool SetDisplayMode(std::int32_t width, std::int32_t height);
void RestoreDisplayMode();

// The graphics layer's start-up: AppFolder, Fonts, the application object on the window
// system, then MyApplication. The client ends without undoing it; DoneGraphics does, for
// tests and tools (forms and painters must be gone first).
void InitGraphics(platform::WindowSystem& windows);
void DoneGraphics();
