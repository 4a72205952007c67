/*
 * A window system kept wholly in memory for tests, with no display behind it. The system keeps
 * every live window in a stack whose back is the top. It simulates the pointer, held buttons,
 * mouse capture, the active window, application activation, and monitors with display modes. Each
 * window keeps the image it shows, a pending invalid area and its child views. Tests drive input
 * through mouseMove, click, keyDown and typeText; hit testing routes it to a window's sink, or
 * records it in a child view's mouseEvents_. Paints run only when paintAll or update calls
 * paintPending, and destroyed windows and views unregister themselves through forget and
 * forgetView.
 */
#include "platform/HeadlessWindowBackend.h"

#include "platform/VirtualKeys.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace platform {
namespace {

// Bounding box of both rectangles; an empty one yields the other. Example: {0,0,10,10} and
// {20,5,5,5} give {0,0,25,10}.
Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

// False for an empty list.
bool inAny(const std::vector<Rect>& parts, Point p) {
    return std::any_of(parts.begin(), parts.end(), [&](const Rect& r) { return r.contains(p); });
}

// Bit used in heldButtons_; MouseButton::None has no bit and throws.
unsigned buttonBit(MouseButton b) {
    switch (b) {
        case MouseButton::Left: return LeftButton;
        case MouseButton::Right: return RightButton;
        case MouseButton::Middle: return MiddleButton;
        case MouseButton::None: break;
    }
    throw std::invalid_argument("no button in mouse button injection");
}

// Only Shift, Control and Menu (Alt) have a bit; every other key gives 0, so it leaves heldKeys_
// unchanged.
unsigned modifierBit(int virtualKey) {
    switch (virtualKey) {
        case vk::Shift: return ShiftKey;
        case vk::Control: return CtrlKey;
        case vk::Menu: return AltKey;
        default: return 0;
    }
}

// Virtual key for a typed character, or 0 when it has none. Capitals also set ShiftKey in keys:
// 'C' gives vk::KeyA + 2 with ShiftKey.
int keyOfCharacter(char c, unsigned& keys) {
    keys = 0;
    if (c >= 'a' && c <= 'z') return vk::KeyA + (c - 'a');
    if (c >= 'A' && c <= 'Z') {
        keys = ShiftKey;
        return vk::KeyA + (c - 'A');
    }
    if (c >= '0' && c <= '9') return vk::Key0 + (c - '0');
    switch (c) {
        case ' ': return vk::Space;
        case '\r': return vk::Return;
        case '\b': return vk::Back;
        case '\t': return vk::Tab;
        case '\x1B': return vk::Escape;
        default: return 0;
    }
}

}  // namespace

// ---- window ----

HeadlessWindow::HeadlessWindow(HeadlessWindowSystem& system, WindowEvents& sink) : system_(system), sink_(sink) {}

// Nulling each view's parent makes its later destructor skip the vector that dies with this
// window.
HeadlessWindow::~HeadlessWindow() {
    // Views that outlive their window are left hidden and parentless.
    for (HeadlessChildView* v : views_) {
        v->parent_ = nullptr;
        v->visible_ = false;
        system_.forgetView(v);
    }
    system_.forget(this);
}

// Copies the overlapping top-left part row by row at 4 bytes a pixel; the rest starts zero.
// Growing 100x50 to 120x60 invalidates {100,0,20,60} and {0,50,120,10}, whose union is the whole
// {0,0,120,60}.
void HeadlessWindow::resizeShown(Size size) {
    PixelImage next;
    next.width = size.w;
    next.height = size.h;
    next.pixels.assign(static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h), 0);
    const int w = std::min(size.w, shown_.width), h = std::min(size.h, shown_.height);
    for (int y = 0; y < h; ++y)
        std::memcpy(next.pixels.data() + static_cast<std::size_t>(y) * size.w,
                    shown_.pixels.data() + static_cast<std::size_t>(y) * shown_.width,
                    static_cast<std::size_t>(w) * 4);
    // What the window never showed waits for a paint.
    if (size.w > shown_.width) invalid_ = unite(invalid_, Rect{shown_.width, 0, size.w - shown_.width, size.h});
    if (size.h > shown_.height) invalid_ = unite(invalid_, Rect{0, shown_.height, size.w, size.h - shown_.height});
    // When shrinking, trims invalid parts that now lie outside the window.
    invalid_ = Intersect(invalid_, Rect{0, 0, size.w, size.h});
    shown_ = std::move(next);
}

// Negative sizes clamp to 0. A move alone keeps the shown image; only a size change reallocates
// it.
void HeadlessWindow::setBounds(const Rect& bounds) {
    const Rect next{bounds.x, bounds.y, std::max(0, bounds.w), std::max(0, bounds.h)};
    bounds_ = next;
    if (next.w != shown_.width || next.h != shown_.height) resizeShown({next.w, next.h});
}

// Repeating the current state does nothing, so an already visible window is not raised again.
void HeadlessWindow::setVisible(bool on) {
    if (on == visible_) return;
    visible_ = on;
    if (on) {
        system_.toTop(this);  // mapping a window puts it on top
        return;
    }
    // Hiding drops the press capture and the focus held by this window.
    if (system_.capture_.window == this) system_.capture_ = {};
    if (system_.active_ == this) system_.setActive(nullptr);
}

// Like hiding, this drops capture and focus; visible_ stays set, but hit and paintPending skip
// minimized windows.
void HeadlessWindow::minimize() {
    if (minimized_) return;
    minimized_ = true;
    if (system_.capture_.window == this) system_.capture_ = {};
    if (system_.active_ == this) system_.setActive(nullptr);
}

void HeadlessWindow::raise() { system_.toTop(this); }

// Ignored for hidden or minimized windows; the window is raised before activation handlers run.
void HeadlessWindow::activate() {
    if (!visible_ || minimized_) return;
    system_.toTop(this);
    system_.setActive(this);
}

bool HeadlessWindow::active() const { return system_.active_ == this; }

// Area is in window coordinates and is clipped to the window's size, so invalid_ never reaches
// outside it.
void HeadlessWindow::invalidate(const Rect& area) {
    invalid_ = unite(invalid_, Intersect(area, Rect{0, 0, bounds_.w, bounds_.h}));
}

// invalid_ is cleared before the sink paints, so anything invalidated during the paint waits for
// the next call. Returns whether a paint ran.
bool HeadlessWindow::paintPending() {
    if (!visible_ || minimized_ || invalid_.empty()) return false;
    const Rect area = invalid_;
    invalid_ = {};
    sink_.paint(area);
    return true;
}

void HeadlessWindow::update() { (void)paintPending(); }

// rows is how many whole rows pixels holds. The area is clipped to that source and to the shown
// image, and the count and last area are recorded even when the clip is empty. Example: stride 100
// and 950 pixels give 9 rows, so {0,0,100,20} copies {0,0,100,9}.
void HeadlessWindow::present(std::span<const std::uint32_t> pixels, int stride, const Rect& area) {
    if (stride <= 0) throw std::invalid_argument("stride " + std::to_string(stride) + " in present");
    const int rows = static_cast<int>(std::min<std::size_t>(pixels.size() / static_cast<std::size_t>(stride),
                                                            static_cast<std::size_t>(std::numeric_limits<int>::max())));
    const Rect r = Intersect(Intersect(area, Rect{0, 0, stride, rows}), Rect{0, 0, shown_.width, shown_.height});
    ++presentCount_;
    lastPresented_ = r;
    for (int y = r.y; y < r.y + r.h; ++y)
        std::memcpy(shown_.pixels.data() + static_cast<std::size_t>(y) * shown_.width + r.x,
                    pixels.data() + static_cast<std::size_t>(y) * stride + r.x, static_cast<std::size_t>(r.w) * 4);
}

std::unique_ptr<ChildView> HeadlessWindow::createChildView(ChildLayer layer) {
    return std::make_unique<HeadlessChildView>(*this, layer);
}

// Inside the window's size and, when an outline is set, inside one of its rectangles.
bool HeadlessWindow::inOutline(Point p) const {
    return Rect{0, 0, bounds_.w, bounds_.h}.contains(p) && (!outline_ || inAny(*outline_, p));
}

// The window's own content shows at p unless p is outside the outline or shape, or a visible
// OverContent view covers it; views of other layers do not hide it.
bool HeadlessWindow::contentAt(Point p) const {
    if (!inOutline(p) || (shape_ && !inAny(*shape_, p))) return false;
    return std::none_of(views_.begin(), views_.end(), [&](const HeadlessChildView* v) {
        return v->visible_ && v->layer_ == ChildLayer::OverContent && v->bounds_.contains(p);
    });
}

// Walks the views from the back of views_, which is the topmost; the first visible view containing
// p wins.
HeadlessChildView* HeadlessWindow::childViewAt(Point p) const {
    if (!inOutline(p)) return nullptr;
    for (auto it = views_.rbegin(); it != views_.rend(); ++it)
        if ((*it)->visible_ && (*it)->bounds_.contains(p)) return *it;
    return nullptr;
}

// True where either the window's content or a child view shows.
bool HeadlessWindow::showsAt(Point p) const { return contentAt(p) || childViewAt(p) != nullptr; }

// ---- child view ----

HeadlessChildView::HeadlessChildView(HeadlessWindow& parent, ChildLayer layer) : parent_(&parent), layer_(layer) {
    // A new view goes on top of its window's views.
    parent.views_.push_back(this);
}

// An orphaned view has nothing to unregister from.
HeadlessChildView::~HeadlessChildView() {
    if (!parent_) return;
    auto& views = parent_->views_;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    parent_->system_.forgetView(this);
}

// Once the window is gone, bounds no longer change.
void HeadlessChildView::setBounds(const Rect& bounds) {
    if (parent_) bounds_ = Rect{bounds.x, bounds.y, std::max(0, bounds.w), std::max(0, bounds.h)};
}

// Hiding releases a capture held by this view.
void HeadlessChildView::setVisible(bool on) {
    if (!parent_ || on == visible_) return;
    visible_ = on;
    if (!on) parent_->system_.forgetView(this);
}

// The front of views_ is the bottom, so this view is hit last.
void HeadlessChildView::sendToBack() {
    if (!parent_) return;
    auto& views = parent_->views_;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    views.insert(views.begin(), this);
}

// Throws for a window that is not headless, or that belongs to another system. Does nothing for an
// orphaned view or the same parent. The moved view loses any capture and lands on top of its new
// window.
void HeadlessChildView::setParent(Window& window) {
    HeadlessWindow& next = HeadlessWindowSystem::of(window);
    if (!parent_ || &next == parent_) return;
    if (&next.system_ != &parent_->system_)
        throw std::invalid_argument("a window of another window system in set child view parent");
    auto& views = parent_->views_;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    parent_->system_.forgetView(this);
    parent_ = &next;
    next.views_.push_back(this);
}

Window* HeadlessChildView::parent() const { return parent_; }

// ---- system ----

HeadlessWindowSystem::HeadlessWindowSystem() {
    // One primary 1024x768 monitor whose work area leaves 40 rows at the bottom.
    monitors_.push_back(Monitor{Rect{0, 0, 1024, 768}, Rect{0, 0, 1024, 728}, true});
}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

// A new window is on top of the stack but stays hidden until setVisible.
std::unique_ptr<Window> HeadlessWindowSystem::createWindow(WindowEvents& sink) {
    auto w = std::make_unique<HeadlessWindow>(*this, sink);
    stack_.push_back(w.get());
    return w;
}

// Primary monitor first, else the first monitor, else a zero size.
Size HeadlessWindowSystem::screenSize() const {
    for (const Monitor& m : monitors_)
        if (m.primary) return {m.bounds.w, m.bounds.h};
    return monitors_.empty() ? Size{} : Size{monitors_.front().bounds.w, monitors_.front().bounds.h};
}

Rect HeadlessWindowSystem::workArea() const {
    for (const Monitor& m : monitors_)
        if (m.primary) return m.workArea;
    return monitors_.empty() ? Rect{} : monitors_.front().workArea;
}

// One primary monitor whose work area is the whole screen.
void HeadlessWindowSystem::setScreen(Size size) { monitors_ = {Monitor{Rect{0, 0, size.w, size.h}, Rect{0, 0, size.w, size.h}, true}}; }

void HeadlessWindowSystem::setWorkArea(const Rect& area) {
    for (Monitor& m : monitors_)
        if (m.primary) {
            m.workArea = area;
            return;
        }
    if (!monitors_.empty()) monitors_.front().workArea = area;
}

// Every request is recorded; only modes in acceptedModes_ succeed. The first accepted change saves
// the desktop's monitors and depth, and later changes keep that save, so restoring returns to the
// desktop. Example: bounds 1024x768 with work area {0,0,1024,728} give a bottom margin of 40, so
// 800x600 gets work area {0,0,800,560}.
bool HeadlessWindowSystem::setDisplayMode(const DisplayMode& mode) {
    modeRequests_.push_back(mode);
    if (std::find(acceptedModes_.begin(), acceptedModes_.end(), mode) == acceptedModes_.end()) return false;
    if (!changedMode_) {
        savedMonitors_ = monitors_;
        savedColourDepth_ = colourDepth_;
    }
    // The work area keeps the margins (task bars) it had on the desktop's own screen.
    Monitor old = savedMonitors_.empty() ? Monitor{} : savedMonitors_.front();
    for (const Monitor& m : savedMonitors_)
        if (m.primary) old = m;
    const int left = old.workArea.x - old.bounds.x, top = old.workArea.y - old.bounds.y;
    const int right = (old.bounds.x + old.bounds.w) - (old.workArea.x + old.workArea.w);
    const int bottom = (old.bounds.y + old.bounds.h) - (old.workArea.y + old.workArea.h);
    const Rect bounds{0, 0, mode.width, mode.height};
    const Rect work{left, top, std::max(0, mode.width - left - right), std::max(0, mode.height - top - bottom)};
    monitors_ = {Monitor{bounds, work, true}};
    colourDepth_ = mode.bitsPerPixel;
    changedMode_ = mode;
    return true;
}

// Does nothing when no mode was changed.
void HeadlessWindowSystem::restoreDisplayMode() {
    if (!changedMode_) return;
    monitors_ = savedMonitors_;
    colourDepth_ = savedColourDepth_;
    changedMode_.reset();
}

void HeadlessWindowSystem::setMonitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }

// Throws for windows of another backend.
HeadlessWindow& HeadlessWindowSystem::of(Window& w) {
    auto* h = dynamic_cast<HeadlessWindow*>(&w);
    if (!h) throw std::invalid_argument("not a headless window in headless window lookup");
    return *h;
}

const HeadlessWindow& HeadlessWindowSystem::of(const Window& w) { return of(const_cast<Window&>(w)); }

// Every live window is in stack_, so this tells whether a handler destroyed one.
bool HeadlessWindowSystem::isLive(const HeadlessWindow* w) const {
    return std::find(stack_.begin(), stack_.end(), w) != stack_.end();
}

// active_ is cleared before setActive, so the dying window gets no deactivated call while the
// application still hears that it lost focus.
void HeadlessWindowSystem::forget(HeadlessWindow* w) {
    stack_.erase(std::remove(stack_.begin(), stack_.end(), w), stack_.end());
    if (capture_.window == w) capture_ = {};
    if (active_ == w) {
        // The window is going: it hears nothing more, the application loses the focus.
        active_ = nullptr;
        setActive(nullptr);
    }
}

// Windows not in the stack are ignored.
void HeadlessWindowSystem::toTop(HeadlessWindow* w) {
    auto it = std::find(stack_.begin(), stack_.end(), w);
    if (it == stack_.end()) return;
    stack_.erase(it);
    stack_.push_back(w);
}

// Order: the old window hears deactivated, then the application hears activated or deactivated,
// then the new window hears activated. After each handler the code checks whether active_ changed
// and stops if it did. Activating the current window again does nothing, and the application
// deactivation fires only once.
void HeadlessWindowSystem::setActive(HeadlessWindow* w) {
    if (w && active_ == w) return;
    HeadlessWindow* old = active_;
    active_ = w;
    if (old && old != w) {
        old->sink_.deactivated();
        if (active_ != w) return;  // the handler moved the focus itself
    }
    if (!w) {
        if (appActive_) {
            appActive_ = false;
            if (appSink_) appSink_->applicationDeactivated();
        }
        return;
    }
    if (!appActive_) {
        appActive_ = true;
        if (appSink_) appSink_->applicationActivated();
        if (active_ != w) return;
    }
    w->sink_.activated();
}

// Clears both the window and the view, so events while buttons stay held go nowhere until the
// release.
void HeadlessWindowSystem::forgetView(HeadlessChildView* v) {
    // The window keeps the press; the view that got it hears no more.
    if (capture_.view == v) capture_.view = nullptr, capture_.window = nullptr;
}

// Searches windows top-down, skipping hidden and minimized ones. Content is tested before child
// views, and a point where neither shows falls through to lower windows.
HeadlessWindowSystem::MouseTarget HeadlessWindowSystem::hit(Point screen) const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        HeadlessWindow* w = *it;
        if (!w->visible_ || w->minimized_) continue;
        const Point local{screen.x - w->bounds_.x, screen.y - w->bounds_.y};
        if (w->contentAt(local)) return {w, nullptr};
        if (HeadlessChildView* v = w->childViewAt(local)) return {w, v};
    }
    return {};
}

HeadlessWindow* HeadlessWindowSystem::windowAt(Point screen) const { return hit(screen).window; }

// While any button is held, every mouse event goes to the captured target, wherever the pointer
// is.
HeadlessWindowSystem::MouseTarget HeadlessWindowSystem::mouseTarget() const {
    return heldButtons_ ? capture_ : hit(pointer_);
}

// wheelSteps uses integer division: 240 gives 2, 60 gives 0, -120 gives -1. Events for a view are
// only recorded, and their window coordinates are still relative to the window's bounds.
void HeadlessWindowSystem::sendMouse(MouseTarget to, MouseKind kind, MouseButton button, unsigned keys, int delta) {
    HeadlessWindow* target = to.window;
    if (!target) return;
    MouseEvent e;
    e.kind = kind;
    e.button = button;
    e.shift = shiftState(keys);
    e.wheelDelta = delta;
    e.wheelSteps = delta / 120;
    e.screen = pointer_;
    e.window = Point{pointer_.x - target->bounds_.x, pointer_.y - target->bounds_.y};
    if (to.view) {
        to.view->mouseEvents_.push_back(e);
        return;
    }
    target->sink_.mouse(e);
}

void HeadlessWindowSystem::moveMouse(Point screen, unsigned keys) {
    pointer_ = screen;
    sendMouse(mouseTarget(), MouseKind::Move, MouseButton::None, keys, 0);
}

// A button already held is ignored. The first button captures what lies under the pointer and
// activates it; if activation destroys that window, the press is dropped.
void HeadlessWindowSystem::pressButton(MouseButton button, unsigned keys) {
    const unsigned bit = buttonBit(button);
    if (heldButtons_ & bit) return;
    if (!heldButtons_) {
        capture_ = hit(pointer_);
        if (capture_.window && active_ != capture_.window) {
            HeadlessWindow* target = capture_.window;
            target->activate();
            if (!isLive(target)) return;  // an activation handler closed it
        }
    }
    heldButtons_ |= bit;
    sendMouse(capture_, MouseKind::Down, button, keys, 0);
}

// Capture ends with the last held button, but its Up event still goes to the captured target.
void HeadlessWindowSystem::releaseButton(MouseButton button, unsigned keys) {
    const unsigned bit = buttonBit(button);
    if (!(heldButtons_ & bit)) return;
    heldButtons_ &= ~bit;
    const MouseTarget target = capture_;
    if (!heldButtons_) capture_ = {};
    sendMouse(target, MouseKind::Up, button, keys, 0);
}

void HeadlessWindowSystem::turnWheel(int delta, unsigned keys) {
    sendMouse(mouseTarget(), MouseKind::Wheel, MouseButton::None, keys, delta);
}

// at is window-local and becomes a screen point through the window's bounds.
void HeadlessWindowSystem::mouseMove(const Window& w, Point at, unsigned keys) {
    const Rect b = w.bounds();
    moveMouse(Point{b.x + at.x, b.y + at.y}, keys);
}

void HeadlessWindowSystem::mouseDown(const Window& w, Point at, MouseButton button, unsigned keys) {
    const Rect b = w.bounds();
    pointer_ = Point{b.x + at.x, b.y + at.y};
    pressButton(button, keys);
}

void HeadlessWindowSystem::mouseUp(const Window& w, Point at, MouseButton button, unsigned keys) {
    const Rect b = w.bounds();
    pointer_ = Point{b.x + at.x, b.y + at.y};
    releaseButton(button, keys);
}

// Press and release at the same point; the release goes to whatever the press captured.
void HeadlessWindowSystem::click(const Window& w, Point at, MouseButton button, unsigned keys) {
    const Rect b = w.bounds();
    pointer_ = Point{b.x + at.x, b.y + at.y};
    pressButton(button, keys);
    releaseButton(button, keys);
}

void HeadlessWindowSystem::wheel(const Window& w, Point at, int delta, unsigned keys) {
    const Rect b = w.bounds();
    pointer_ = Point{b.x + at.x, b.y + at.y};
    turnWheel(delta, keys);
}

// The key goes only to the active window; keys, not heldKeys_, gives the event's shift state.
void HeadlessWindowSystem::keyDown(int virtualKey, unsigned keys) {
    heldKeys_ |= modifierBit(virtualKey);
    if (active_) active_->sink_.keyDown(virtualKey, shiftState(keys));
}

void HeadlessWindowSystem::keyUp(int virtualKey, unsigned keys) {
    heldKeys_ &= ~modifierBit(virtualKey);
    if (active_) active_->sink_.keyUp(virtualKey, shiftState(keys));
}

// Dropped when no window is active.
void HeadlessWindowSystem::keyPress(char cp1252) {
    if (active_) active_->sink_.keyPress(cp1252);
}

// Down, then the typed character if any, then up.
void HeadlessWindowSystem::pressKey(int virtualKey, std::optional<char> typed, unsigned keys) {
    keyDown(virtualKey, keys);
    if (typed) keyPress(*typed);
    keyUp(virtualKey, keys);
}

// A character with a key gets down, press and up; others, such as punctuation, get only keyPress.
// "H!" sends KeyH down with ShiftKey, 'H', KeyH up, then only '!'.
void HeadlessWindowSystem::typeText(const std::string& cp1252) {
    for (const char c : cp1252) {
        unsigned keys = 0;
        const int key = keyOfCharacter(c, keys);
        if (key) {
            pressKey(key, c, keys);
        } else {
            keyPress(c);
        }
    }
}

// Throws for a window of another backend.
void HeadlessWindowSystem::activate(Window& w) { of(w).activate(); }

// The active window hears deactivated first, then the application.
void HeadlessWindowSystem::deactivateApplication() { setActive(nullptr); }

// Paints from bottom to top over a copy of the stack, since paint handlers may create or destroy
// windows; destroyed ones are skipped.
void HeadlessWindowSystem::paintAll() {
    const std::vector<HeadlessWindow*> windows = stack_;
    for (HeadlessWindow* w : windows)
        if (isLive(w)) (void)w->paintPending();
}

}  // namespace platform
