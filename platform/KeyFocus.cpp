#include "platform/KeyFocus.h"

#include "platform/VirtualKeys.h"
#include "platform/Window.h"

#include <algorithm>

namespace platform {

FocusControl::FocusControl(FocusScope& scope) : scope_(&scope) { scope.add(*this); }

FocusControl::~FocusControl() {
    if (scope_) scope_->remove(*this);
}

void FocusControl::setVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    if (!on && scope_) scope_->lose(*this);
}

void FocusControl::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on && scope_) scope_->lose(*this);
}

bool FocusControl::focused() const { return scope_ && scope_->focusedControl() == this; }

bool FocusControl::setFocus() {
    FocusScope* scope = scope_;
    if (!scope || !scope->enabled_ || !visible_ || !enabled_) return false;
    LifeGuard::Scope guard(scope->life_);
    if (!scope->moveFocus(this) || guard.gone()) return true;
    if (!scope->windowActive_ && scope->window_) scope->window_->activate();
    return true;
}

FocusScope::FocusScope(Window* window) : window_(window), windowActive_(window && window->active()) {}

FocusScope::~FocusScope() {
    for (FocusControl* c : controls_) c->scope_ = nullptr;
}

void FocusScope::add(FocusControl& control) { controls_.push_back(&control); }

void FocusScope::remove(FocusControl& control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
    if (active_ == &control) active_ = nullptr;
}

void FocusScope::lose(FocusControl& control) {
    if (active_ != &control) return;
    active_ = nullptr;
    if (windowActive_) control.focusLost(nullptr);
}

bool FocusScope::moveFocus(FocusControl* control) {
    FocusControl* old = active_;
    if (old == control) return true;
    active_ = control;
    if (!windowActive_) return true;
    LifeGuard::Scope guard(life_);
    if (old) {
        old->focusLost(control);
        if (guard.gone()) return false;
    }
    // The old control's handler may have moved the focus elsewhere or destroyed control.
    if (control && active_ == control) {
        control->focusGained();
        if (guard.gone()) return false;
    }
    return true;
}

bool FocusScope::setActiveControl(FocusControl* control) {
    if (control && (control->scope_ != this || !control->visible_ || !control->enabled_)) return false;
    moveFocus(control);
    return true;
}

void FocusScope::windowActivated() {
    if (windowActive_) return;
    windowActive_ = true;
    if (active_) active_->focusGained();
}

void FocusScope::windowDeactivated() {
    if (!windowActive_) return;
    windowActive_ = false;
    swallowTab_ = false;
    if (active_) active_->focusLost(nullptr);
}

FocusControl* FocusScope::nextTabStop(FocusControl* from, bool forward) const {
    const auto n = static_cast<std::ptrdiff_t>(controls_.size());
    if (n == 0) return nullptr;
    const auto at = std::find(controls_.begin(), controls_.end(), from);
    std::ptrdiff_t i = at == controls_.end() ? (forward ? -1 : n) : at - controls_.begin();
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        FocusControl* c = controls_[static_cast<std::size_t>(i)];
        if (c->visible_ && c->enabled_ && c->tabStop_) return c;
    }
    return nullptr;
}

bool FocusScope::keyDown(int virtualKey, unsigned shift) {
    swallowTab_ = false;
    if (!windowActive_) return false;
    FocusControl* focused = active_;
    bool forward = true;
    bool navigation = false;
    if (virtualKey == vk::Tab && !(shift & (CtrlKey | AltKey))) {
        navigation = !(focused && focused->wantsTab());
        forward = !(shift & ShiftKey);
    } else if (virtualKey == vk::Left || virtualKey == vk::Up || virtualKey == vk::Right ||
               virtualKey == vk::Down) {
        navigation = focused && !focused->wantsArrows();
        forward = virtualKey == vk::Right || virtualKey == vk::Down;
    }
    if (!navigation) {
        if (!focused) return false;
        focused->keyDown(virtualKey, shift);
        return true;
    }
    FocusControl* next = nextTabStop(focused, forward);
    if (!next) return false;
    if (!moveFocus(next)) return true;
    swallowTab_ = virtualKey == vk::Tab;
    return true;
}

bool FocusScope::keyUp(int virtualKey, unsigned shift) {
    FocusControl* focused = focusedControl();
    if (!focused) return false;
    focused->keyUp(virtualKey, shift);
    return true;
}

bool FocusScope::keyPress(char cp1252) {
    if (swallowTab_ && cp1252 == '\t') {
        swallowTab_ = false;
        return true;
    }
    swallowTab_ = false;
    FocusControl* focused = focusedControl();
    if (!focused) return false;
    focused->keyPress(cp1252);
    return true;
}

}  // namespace platform
