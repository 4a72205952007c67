#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Top-level windows, input and the desktop, in plain types. Coordinates are pixels; a
// window's own coordinates have (0, 0) at its top-left corner (the windows have no frame,
// so the client area is the whole window). Texts are Windows-1252.
namespace platform {

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int w = 0, h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The part of a that lies in b; all zero when they do not meet.
inline Rect Intersect(const Rect& a, const Rect& b) {
    const int left = a.x > b.x ? a.x : b.x;
    const int top = a.y > b.y ? a.y : b.y;
    const long long ar = static_cast<long long>(a.x) + a.w, br = static_cast<long long>(b.x) + b.w;
    const long long ab = static_cast<long long>(a.y) + a.h, bb = static_cast<long long>(b.y) + b.h;
    const long long right = ar < br ? ar : br, bottom = ab < bb ? ab : bb;
    if (a.empty() || b.empty() || right <= left || bottom <= top) return {};
    return {left, top, static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

// 32-bit pixels, bytes blue, green, red and a fourth byte that the screen ignores; rows
// follow each other without padding.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

enum class MouseKind { Move = 0, Down = 1, Up = 2, Wheel = 3 };
enum class MouseButton { None, Left, Right, Middle };

// Shift state bits of mouse and key events.
enum ShiftState : unsigned {
    ShiftKey = 1,
    AltKey = 2,
    CtrlKey = 4,
    LeftButton = 8,
    RightButton = 16,
    MiddleButton = 32,
};

struct MouseEvent {
    MouseKind kind = MouseKind::Move;
    // The button that went down or up; None for moves and the wheel.
    MouseButton button = MouseButton::None;
    // Keys and buttons held after the event: a press includes its own button, a release
    // no longer does.
    unsigned shift = 0;
    // Wheel turn, 120 a notch, positive away from the user; wheelSteps is whole notches.
    int wheelDelta = 0;
    int wheelSteps = 0;
    Point window;  // relative to the window that gets the event (may lie outside it while captured)
    Point screen;
};

// What a window tells its owner. Handlers run on the main thread, one at a time; a handler
// may destroy the window it was called for. Every handler does nothing unless overridden.
class WindowEvents {
public:
    // The window system wants area (the bounding box of what became invalid) repainted:
    // the owner renders and calls present for it before returning.
    virtual void paint(const Rect& area) { (void)area; }
    // While a button is held every mouse event goes to the window that got the press.
    virtual void mouse(const MouseEvent& event) { (void)event; }
    // The program's virtual-key numbers (see VirtualKeys.h);
    // the system's own repeats come as further key downs.
    virtual void keyDown(int virtualKey, unsigned shift) { (void)virtualKey, (void)shift; }
    virtual void keyUp(int virtualKey, unsigned shift) { (void)virtualKey, (void)shift; }
    // A typed character, including the control characters 8, 9, 13, 27 and Ctrl+letter
    // (1 to 26); comes after the key down that typed it.
    virtual void keyPress(char cp1252) { (void)cp1252; }
    virtual void activated() {}
    virtual void deactivated() {}
    // The user asked the window manager to close the window; it stays open unless the owner
    // closes it.
    virtual void closeRequested() {}

protected:
    ~WindowEvents() = default;
};

// Activation of the application as a whole: active while one of its windows has the focus.
class ApplicationEvents {
public:
    virtual void applicationActivated() {}
    virtual void applicationDeactivated() {}

protected:
    ~ApplicationEvents() = default;
};

class Window;

// Where a native child view (a web view, a GL view) lies against the window's presented
// content. Either way it shows only inside the window's outline.
enum class ChildLayer {
    // Behind the content: it shows through the holes of the window's shape (setShape),
    // and content drawn over a hole covers it again.
    BehindContent,
    // Over the content: the window keeps its content out of the view's rectangle while the
    // view shows, whatever the shape says.
    OverContent,
};

// A native view inside a window, at a rectangle in the window's coordinates. It takes the
// mouse where it shows. New views are hidden, at (0, 0) with size 0, on top of the other
// views of their window. A view may outlive its window: it is then hidden, has no parent,
// and every call but parent() does nothing.
class ChildView {
public:
    virtual ~ChildView() = default;

    virtual void setBounds(const Rect& bounds) = 0;
    virtual Rect bounds() const = 0;
    virtual void setVisible(bool on) = 0;
    virtual bool visible() const = 0;
    virtual ChildLayer layer() const = 0;
    // Below every other view of its window.
    virtual void sendToBack() = 0;
    // Moves the view into another window of the same system, on top of that window's
    // views, keeping its bounds (now in the new window's coordinates) and visibility.
    virtual void setParent(Window& window) = 0;
    virtual Window* parent() const = 0;
};

class Window {
public:
    virtual ~Window() = default;

    // Screen position and size. Takes effect at once as far as bounds() is concerned.
    virtual void setBounds(const Rect& bounds) = 0;
    virtual Rect bounds() const = 0;
    virtual void setTitle(const std::string& cp1252) = 0;

    // Showing does not take the focus by itself; activate does.
    virtual void setVisible(bool on) = 0;
    virtual bool visible() const = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    virtual bool minimized() const = 0;
    virtual void raise() = 0;
    virtual void activate() = 0;
    virtual bool active() const = 0;

    // Outline: the window's shape as the desktop sees it, as a union of rectangles in the
    // window's coordinates (for example rounded corners); outside it nothing of the window
    // shows and clicks go to what lies below.
    virtual void setOutline(std::span<const Rect> parts) = 0;
    virtual void clearOutline() = 0;
    // Shape: where the presented pixels show and take the mouse. The holes are meant for
    // native child views that lie behind the presented content; where no such view lies, a
    // hole shows the desktop.
    virtual void setShape(std::span<const Rect> parts) = 0;
    virtual void clearShape() = 0;

    // Marks area for repainting: a later paint event covers it.
    virtual void invalidate(const Rect& area) = 0;
    // Runs the paint event for what is invalid now and puts the result on the screen
    // before returning.
    virtual void update() = 0;
    // Copies area of a B,G,R,X buffer whose (0, 0) is the window's top-left corner to the
    // window. stride is in pixels; the buffer holds pixels.size() / stride rows. Parts of
    // area outside the buffer or the window are left out.
    virtual void present(std::span<const std::uint32_t> pixels, int stride, const Rect& area) = 0;

    // A plain native view in this window; what it shows is up to whoever draws into it.
    [[nodiscard]] virtual std::unique_ptr<ChildView> createChildView(ChildLayer layer) = 0;
};

struct DisplayMode {
    int width = 0, height = 0;
    int bitsPerPixel = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

struct Monitor {
    Rect bounds;
    Rect workArea;  // bounds without panels and task bars
    bool primary = false;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // A new window, hidden, at (0, 0) with size 0. sink outlives the window.
    [[nodiscard]] virtual std::unique_ptr<Window> createWindow(WindowEvents& sink) = 0;

    // nullptr stops the application events; the sink outlives the window system or is
    // removed first.
    virtual void setApplicationEvents(ApplicationEvents* sink) = 0;
    virtual bool applicationActive() const = 0;

    // The primary monitor's size and work area.
    virtual Size screenSize() const = 0;
    virtual Rect workArea() const = 0;
    virtual std::vector<Monitor> monitors() const = 0;
    // Bits per pixel of the screen.
    virtual int colourDepth() const = 0;

    // Switches the screen to the mode for as long as the program runs (the desktop gets its
    // own mode back when the window system goes). False, with nothing changed, when the
    // system refuses the mode.
    [[nodiscard]] virtual bool setDisplayMode(const DisplayMode& mode) = 0;
    // The desktop's own mode again; nothing when no mode was set.
    virtual void restoreDisplayMode() = 0;

    virtual Point pointerPosition() const = 0;
    virtual void setPointerPosition(Point screen) = 0;

    // Empty when the clipboard holds no text. Another program owning the clipboard is
    // asked for it, and other events are served while it answers.
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(const std::string& cp1252) = 0;
};

}  // namespace platform
