#pragma once
#include "platform/Window.h"

#include <optional>
#include <string>
#include <vector>

// Windows held in memory, for the tests and the headless tools: what the program asked of
// its windows is readable, and input and activation are injected as the user would cause
// them. Input follows the rules of the real window system: mouse events go to the window
// that shows at the pointer (its shape and outline count) or, while a button is held, to the
// window that got the press; key events go to the active window. Repaints happen when the
// test asks for them (paintAll), as the window system would do when the loop is idle.
namespace platform {

class HeadlessWindowSystem;
class HeadlessWindow;

// A child view held in memory: where it is, whether it shows, and the mouse events that
// reached it.
class HeadlessChildView final : public ChildView {
public:
    HeadlessChildView(HeadlessWindow& parent, ChildLayer layer);
    ~HeadlessChildView() override;

    void setBounds(const Rect& bounds) override;
    Rect bounds() const override { return bounds_; }
    void setVisible(bool on) override;
    bool visible() const override { return visible_; }
    ChildLayer layer() const override { return layer_; }
    void sendToBack() override;
    void setParent(Window& window) override;
    Window* parent() const override;

    // In the coordinates of the window the view was in when each came.
    const std::vector<MouseEvent>& mouseEvents() const { return mouseEvents_; }

private:
    friend class HeadlessWindow;
    friend class HeadlessWindowSystem;

    HeadlessWindow* parent_;
    ChildLayer layer_;
    Rect bounds_;
    bool visible_ = false;
    std::vector<MouseEvent> mouseEvents_;
};

class HeadlessWindow final : public Window {
public:
    HeadlessWindow(HeadlessWindowSystem& system, WindowEvents& sink);
    ~HeadlessWindow() override;

    void setBounds(const Rect& bounds) override;
    Rect bounds() const override { return bounds_; }
    void setTitle(const std::string& cp1252) override { title_ = cp1252; }
    void setVisible(bool on) override;
    bool visible() const override { return visible_; }
    void minimize() override;
    void restore() override { minimized_ = false; }
    bool minimized() const override { return minimized_; }
    void raise() override;
    void activate() override;
    bool active() const override;
    void setOutline(std::span<const Rect> parts) override { outline_.emplace(parts.begin(), parts.end()); }
    void clearOutline() override { outline_.reset(); }
    void setShape(std::span<const Rect> parts) override { shape_.emplace(parts.begin(), parts.end()); }
    void clearShape() override { shape_.reset(); }
    void invalidate(const Rect& area) override;
    void update() override;
    void present(std::span<const std::uint32_t> pixels, int stride, const Rect& area) override;
    std::unique_ptr<ChildView> createChildView(ChildLayer layer) override;

    const std::string& title() const { return title_; }
    const std::optional<std::vector<Rect>>& outline() const { return outline_; }
    const std::optional<std::vector<Rect>>& shape() const { return shape_; }
    // What the window shows: the pixels presented so far, 0 where nothing was.
    const PixelImage& shown() const { return shown_; }
    Rect lastPresented() const { return lastPresented_; }
    int presentCount() const { return presentCount_; }
    // The bounding box of what waits for a paint event; empty when nothing does. A new
    // window, and what a window gains by growing, wait for one.
    Rect invalidArea() const { return invalid_; }
    // Whether the window shows at p (window coordinates): inside its bounds and outline,
    // with its content or a child view there.
    bool showsAt(Point p) const;
    // Whether the presented content shows at p: inside bounds, outline and shape, and not
    // under a shown view that lies over the content.
    bool contentAt(Point p) const;
    // The topmost shown child view at p inside the outline, or none.
    HeadlessChildView* childViewAt(Point p) const;
    // The window's child views, bottom first.
    const std::vector<HeadlessChildView*>& childViews() const { return views_; }
    // Runs the paint event for the invalid area when the window is on the screen; tells
    // whether it did.
    bool paintPending();
    WindowEvents& events() { return sink_; }

private:
    friend class HeadlessWindowSystem;
    friend class HeadlessChildView;
    void resizeShown(Size size);
    bool inOutline(Point p) const;

    HeadlessWindowSystem& system_;
    WindowEvents& sink_;
    Rect bounds_;
    std::string title_;
    bool visible_ = false;
    bool minimized_ = false;
    std::optional<std::vector<Rect>> outline_;
    std::optional<std::vector<Rect>> shape_;
    PixelImage shown_;
    Rect lastPresented_;
    int presentCount_ = 0;
    Rect invalid_;
    std::vector<HeadlessChildView*> views_;
};

class HeadlessWindowSystem final : public WindowSystem {
public:
    // One primary monitor of 1024x768 whose work area leaves a 40-pixel task bar at the
    // bottom, 32 bits per pixel, the pointer at (0, 0), an empty clipboard.
    HeadlessWindowSystem();
    ~HeadlessWindowSystem() override;

    std::unique_ptr<Window> createWindow(WindowEvents& sink) override;
    void setApplicationEvents(ApplicationEvents* sink) override { appSink_ = sink; }
    bool applicationActive() const override { return appActive_; }
    Size screenSize() const override;
    Rect workArea() const override;
    std::vector<Monitor> monitors() const override { return monitors_; }
    int colourDepth() const override { return colourDepth_; }
    // Accepts exactly the modes of setAcceptedModes; the screen then becomes one primary
    // monitor of the mode's size, its work area keeping the old one's margins.
    bool setDisplayMode(const DisplayMode& mode) override;
    void restoreDisplayMode() override;
    Point pointerPosition() const override { return pointer_; }
    // Only moves the pointer: no mouse event follows.
    void setPointerPosition(Point screen) override { pointer_ = screen; }
    std::string clipboardText() override { return clipboard_; }
    void setClipboardText(const std::string& cp1252) override { clipboard_ = cp1252; }

    // The desktop. setScreen makes one primary monitor of that size with the whole screen
    // as its work area; setWorkArea changes the primary monitor's.
    void setScreen(Size size);
    void setWorkArea(const Rect& area);
    void setMonitors(std::vector<Monitor> monitors);
    void setColourDepth(int bitsPerPixel) { colourDepth_ = bitsPerPixel; }
    // The modes the display can be switched to; none at first.
    void setAcceptedModes(std::vector<DisplayMode> modes) { acceptedModes_ = std::move(modes); }
    // Every mode asked for, accepted or not, in order.
    const std::vector<DisplayMode>& modeRequests() const { return modeRequests_; }
    // The mode in force since the last accepted change, or none while the desktop's own
    // mode holds.
    const std::optional<DisplayMode>& changedMode() const { return changedMode_; }

    // The live windows, bottom of the stack first.
    const std::vector<HeadlessWindow*>& windows() const { return stack_; }
    // The headless window behind w; throws std::invalid_argument for any other window.
    static HeadlessWindow& of(Window& w);
    static const HeadlessWindow& of(const Window& w);
    HeadlessWindow* windowAt(Point screen) const;
    HeadlessWindow* activeWindow() const { return active_; }
    // Runs every pending paint event, bottom window first.
    void paintAll();

    // The mouse, at screen positions. keys adds Shift, Alt and Ctrl bits to those that
    // injected key downs hold. A press on an inactive window activates and raises it first,
    // as clicking does.
    void moveMouse(Point screen, unsigned keys = 0);
    void pressButton(MouseButton button, unsigned keys = 0);
    void releaseButton(MouseButton button, unsigned keys = 0);
    void turnWheel(int delta, unsigned keys = 0);  // 120 a notch, positive away from the user
    // The same at a position in w: the pointer moves there first.
    void mouseMove(const Window& w, Point at, unsigned keys = 0);
    void mouseDown(const Window& w, Point at, MouseButton button = MouseButton::Left, unsigned keys = 0);
    void mouseUp(const Window& w, Point at, MouseButton button = MouseButton::Left, unsigned keys = 0);
    void click(const Window& w, Point at, MouseButton button = MouseButton::Left, unsigned keys = 0);
    void wheel(const Window& w, Point at, int delta, unsigned keys = 0);

    // The keyboard, to the active window (nothing happens without one). Key downs of Shift,
    // Control and Alt hold their shift bits until the key up.
    void keyDown(int virtualKey, unsigned keys = 0);
    void keyUp(int virtualKey, unsigned keys = 0);
    void keyPress(char cp1252);
    // A key down, its character when it has one, and the key up.
    void pressKey(int virtualKey, std::optional<char> typed = std::nullopt, unsigned keys = 0);
    // Each character with its key down and up around it (letters, digits, space, Enter,
    // Backspace, Tab and Escape have keys; other characters come as key presses alone).
    void typeText(const std::string& cp1252);

    // The user switching windows: activates w (and the application), or leaves the program.
    void activate(Window& w);
    void deactivateApplication();

private:
    friend class HeadlessWindow;
    friend class HeadlessChildView;
    struct MouseTarget {
        HeadlessWindow* window = nullptr;
        HeadlessChildView* view = nullptr;  // set when the event goes to a child view
    };
    void forget(HeadlessWindow* w);
    void forgetView(HeadlessChildView* v);
    MouseTarget hit(Point screen) const;
    void toTop(HeadlessWindow* w);
    void setActive(HeadlessWindow* w);
    void sendMouse(MouseTarget target, MouseKind kind, MouseButton button, unsigned keys, int delta);
    MouseTarget mouseTarget() const;
    unsigned shiftState(unsigned keys) const { return heldKeys_ | keys | heldButtons_; }
    bool isLive(const HeadlessWindow* w) const;

    std::vector<Monitor> monitors_;
    int colourDepth_ = 32;
    Point pointer_;
    std::string clipboard_;
    ApplicationEvents* appSink_ = nullptr;
    bool appActive_ = false;
    std::vector<HeadlessWindow*> stack_;
    HeadlessWindow* active_ = nullptr;
    // While a button is held, the window that got the press (none when the press fell
    // outside every window: then no window sees the mouse until all buttons are up).
    MouseTarget capture_;
    unsigned heldButtons_ = 0;
    unsigned heldKeys_ = 0;
    std::vector<DisplayMode> acceptedModes_;
    std::vector<DisplayMode> modeRequests_;
    std::optional<DisplayMode> changedMode_;
    // The desktop as it was before the first accepted change.
    std::vector<Monitor> savedMonitors_;
    int savedColourDepth_ = 0;
};

}  // namespace platform
