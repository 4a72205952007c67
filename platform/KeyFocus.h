#pragma once
#include "platform/LifeGuard.h"

#include <vector>

// Keyboard focus inside one window. Every control that takes keys has a focus of its own,
// and one of them at a time is focused; our windows are single drawn surfaces, so a window's
// owner keeps a FocusScope and routes the window's key and activation events through it.
//
// Routing, as the owner of a window does it:
//   keyDown:  a form that previews keys handles them first; then FocusScope::keyDown, which
//             gives the key to the focused control or, when no control wants it, uses Tab
//             (and the arrows) to move the focus between controls; a key that no control
//             took goes to the form's own handler.
//   keyUp, keyPress: FocusScope::keyUp and keyPress the same way.
//   activated / deactivated: FocusScope::windowActivated / windowDeactivated; the active
//             control holds the focus only while its window is active.
// Main thread only.
namespace platform {

class FocusScope;
class Window;

// A control that can hold the keyboard focus of its window. New controls are hidden,
// enabled and tab stops, in the tab order after the scope's other controls.
class FocusControl {
public:
    explicit FocusControl(FocusScope& scope);
    // Leaves the scope; a control that held the focus goes without a focusLost call.
    virtual ~FocusControl();
    FocusControl(const FocusControl&) = delete;
    FocusControl& operator=(const FocusControl&) = delete;

    FocusScope* scope() const { return scope_; }
    // Hiding or disabling the focused control takes the focus from it (focusLost with no
    // next control) and leaves the window without an active control.
    void setVisible(bool on);
    bool visible() const { return visible_; }
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    void setTabStop(bool on) { tabStop_ = on; }
    bool tabStop() const { return tabStop_; }
    // The window's active control while its window is active.
    bool focused() const;
    // Makes this the window's active control and, when the window is not active, asks for
    // its activation. False, with nothing changed, for a hidden or disabled control or a
    // disabled window.
    bool setFocus();

    // Called by the scope. The key may be changed; 0 means handled.
    virtual void keyDown(int& virtualKey, unsigned shift) { (void)virtualKey, (void)shift; }
    virtual void keyUp(int& virtualKey, unsigned shift) { (void)virtualKey, (void)shift; }
    virtual void keyPress(char& cp1252) { (void)cp1252; }
    virtual void focusGained() {}
    // next is the control that takes the focus, or none when the window loses it or no
    // control does.
    virtual void focusLost(FocusControl* next) { (void)next; }
    // Whether the control takes the arrow keys and Tab itself; the scope uses the keys the
    // control does not want to move the focus.
    virtual bool wantsArrows() const { return false; }
    virtual bool wantsTab() const { return false; }

private:
    friend class FocusScope;
    FocusScope* scope_;
    bool visible_ = false;
    bool enabled_ = true;
    bool tabStop_ = true;
};

class FocusScope {
public:
    // window, when given, is activated by setFocus on a control of an inactive window;
    // it must outlive the scope. The scope starts as active as the window is.
    explicit FocusScope(Window* window = nullptr);
    // Forgets its controls, which then belong to no scope.
    ~FocusScope();
    FocusScope(const FocusScope&) = delete;
    FocusScope& operator=(const FocusScope&) = delete;

    // A disabled window gives no control the focus through setFocus.
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    bool windowActive() const { return windowActive_; }
    FocusControl* activeControl() const { return active_; }
    // The active control while the window is active, else none.
    FocusControl* focusedControl() const { return windowActive_ ? active_ : nullptr; }
    // The controls in tab order.
    const std::vector<FocusControl*>& controls() const { return controls_; }

    // Makes control (or none) the active control; the focus moves with it when the
    // window is active. A hidden or disabled control is refused (false).
    bool setActiveControl(FocusControl* control);

    // The window's events, from its owner. keyDown and keyPress tell whether a control or
    // the focus navigation took the key; a handler may destroy the scope or the control.
    void windowActivated();
    void windowDeactivated();
    bool keyDown(int virtualKey, unsigned shift);
    bool keyUp(int virtualKey, unsigned shift);
    bool keyPress(char cp1252);

    // The next control after from (none: from the start) that can take the focus, in tab
    // order or backwards, wrapping around; none when there is no such control.
    FocusControl* nextTabStop(FocusControl* from, bool forward) const;

private:
    friend class FocusControl;
    void add(FocusControl& control);
    void remove(FocusControl& control);
    void lose(FocusControl& control);
    // Moves the focus from active_ to control; false when a handler destroyed the scope.
    bool moveFocus(FocusControl* control);

    Window* window_;
    std::vector<FocusControl*> controls_;
    FocusControl* active_ = nullptr;
    bool enabled_ = true;
    bool windowActive_ = false;
    // A Tab that moved the focus also typed a tab character, which nobody should get.
    bool swallowTab_ = false;
    LifeGuard life_;
};

}  // namespace platform
