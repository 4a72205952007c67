#include "platform/KeyFocus.h"

#include "platform/HeadlessWindowBackend.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace key_focus_test {

using platform::FocusControl;
using platform::FocusScope;

namespace {

struct Log {
    std::vector<std::string> lines;
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

struct Probe : FocusControl {
    Probe(FocusScope& scope, Log& log, std::string name, bool show = true)
        : FocusControl(scope), log(log), name(std::move(name)) {
        setVisible(show);
    }
    void keyDown(int& key, unsigned shift) override {
        log.lines.push_back(name + " down " + std::to_string(key) + "/" + std::to_string(shift));
        if (onKeyDown) onKeyDown(key);
    }
    void keyUp(int& key, unsigned) override { log.lines.push_back(name + " up " + std::to_string(key)); }
    void keyPress(char& c) override { log.lines.push_back(name + " press " + std::to_string(int(c))); }
    void focusGained() override { log.lines.push_back(name + " gained"); }
    void focusLost(FocusControl* next) override {
        log.lines.push_back(name + " lost to " + (next ? static_cast<Probe*>(next)->name : std::string("none")));
        if (onLost) onLost();
    }
    bool wantsArrows() const override { return arrows; }
    bool wantsTab() const override { return tab; }

    Log& log;
    std::string name;
    bool arrows = false;
    bool tab = false;
    std::function<void(int&)> onKeyDown;
    std::function<void()> onLost;
};

// A window whose activation reaches its scope, as a form host routes it.
struct Host final : platform::WindowEvents {
    explicit Host(platform::HeadlessWindowSystem& system) : window(system.createWindow(*this)), scope(window.get()) {
        window->setBounds({0, 0, 50, 50});
        window->setVisible(true);
    }
    void activated() override { scope.windowActivated(); }
    void deactivated() override { scope.windowDeactivated(); }
    void keyDown(int key, unsigned shift) override { scope.keyDown(key, shift); }
    void keyUp(int key, unsigned shift) override { scope.keyUp(key, shift); }
    void keyPress(char c) override { scope.keyPress(c); }
    std::unique_ptr<platform::Window> window;
    FocusScope scope;
};

TEST(FocusScope, ActiveControlHoldsTheFocusOnlyWhileItsWindowIsActive) {
    platform::HeadlessWindowSystem system;
    Host host(system);
    Log log;
    Probe a(host.scope, log, "a"), b(host.scope, log, "b");
    EXPECT_FALSE(host.scope.windowActive());

    // Focusing a control of an inactive window activates the window, which brings the focus.
    EXPECT_TRUE(a.setFocus());
    EXPECT_TRUE(host.window->active());
    EXPECT_TRUE(a.focused());
    EXPECT_EQ((std::vector<std::string>{"a gained"}), log.take());

    EXPECT_TRUE(b.setFocus());
    EXPECT_EQ((std::vector<std::string>{"a lost to b", "b gained"}), log.take());
    EXPECT_TRUE(b.setFocus());  // already there: nothing happens
    EXPECT_TRUE(log.take().empty());

    system.deactivateApplication();
    EXPECT_FALSE(b.focused());
    EXPECT_EQ(&b, host.scope.activeControl());
    EXPECT_EQ((std::vector<std::string>{"b lost to none"}), log.take());
    system.activate(*host.window);
    EXPECT_EQ((std::vector<std::string>{"b gained"}), log.take());
}

TEST(FocusScope, HiddenDisabledControlsAndDisabledWindowsTakeNoFocus) {
    platform::HeadlessWindowSystem system;
    Host host(system);
    system.activate(*host.window);
    Log log;
    Probe hidden(host.scope, log, "hidden", false), shown(host.scope, log, "shown");
    EXPECT_FALSE(hidden.setFocus());
    shown.setEnabled(false);
    EXPECT_FALSE(shown.setFocus());
    EXPECT_FALSE(host.scope.setActiveControl(&shown));
    shown.setEnabled(true);
    host.scope.setEnabled(false);
    EXPECT_FALSE(shown.setFocus());
    host.scope.setEnabled(true);
    EXPECT_TRUE(shown.setFocus());
    log.take();

    // Hiding the focused control takes the focus away; nothing is active afterwards.
    shown.setVisible(false);
    EXPECT_EQ((std::vector<std::string>{"shown lost to none"}), log.take());
    EXPECT_EQ(nullptr, host.scope.activeControl());
    EXPECT_FALSE(host.scope.keyDown('A', 0));
}

TEST(FocusScope, KeysGoToTheFocusedControlAndTabMovesThroughTheTabStops) {
    platform::HeadlessWindowSystem system;
    Host host(system);
    system.activate(*host.window);
    Log log;
    Probe a(host.scope, log, "a"), skipped(host.scope, log, "skipped"), hidden(host.scope, log, "hidden", false),
        c(host.scope, log, "c");
    skipped.setTabStop(false);
    // No control is active yet: keys are the window's, Tab picks the first tab stop.
    EXPECT_FALSE(host.scope.keyDown('A', 0));
    system.pressKey(platform::vk::Tab, '\t');
    EXPECT_EQ((std::vector<std::string>{"a gained", "a up 9"}), log.take());

    system.pressKey('A', 'a', platform::ShiftKey);
    EXPECT_EQ((std::vector<std::string>{"a down 65/1", "a press 97", "a up 65"}), log.take());
    // Tab skips the control that is no tab stop and the hidden one, and its tab character
    // reaches nobody (its key up goes to the control focused now); Shift+Tab goes back,
    // wrapping around.
    system.pressKey(platform::vk::Tab, '\t');
    EXPECT_EQ((std::vector<std::string>{"a lost to c", "c gained", "c up 9"}), log.take());
    system.pressKey(platform::vk::Tab, '\t');
    EXPECT_EQ((std::vector<std::string>{"c lost to a", "a gained", "a up 9"}), log.take());
    system.pressKey(platform::vk::Tab, '\t', platform::ShiftKey);
    EXPECT_EQ((std::vector<std::string>{"a lost to c", "c gained", "c up 9"}), log.take());

    // A control that wants Tab and the arrows gets them; one that does not, moves the focus.
    c.tab = true;
    system.pressKey(platform::vk::Tab, '\t');
    EXPECT_EQ((std::vector<std::string>{"c down 9/0", "c press 9", "c up 9"}), log.take());
    c.arrows = true;
    system.pressKey(platform::vk::Left);
    EXPECT_EQ((std::vector<std::string>{"c down 37/0", "c up 37"}), log.take());
    c.arrows = false;
    system.pressKey(platform::vk::Right);
    EXPECT_EQ((std::vector<std::string>{"c lost to a", "a gained", "a up 39"}), log.take());
}

TEST(FocusScope, HandlersMayDestroyTheControlOrTheScope) {
    platform::HeadlessWindowSystem system;
    Log log;
    {
        Host host(system);
        system.activate(*host.window);
        auto a = std::make_unique<Probe>(host.scope, log, "a");
        Probe b(host.scope, log, "b");
        a->setFocus();
        // A key handler that frees its own control (a dialog closing on Enter).
        a->onKeyDown = [&](int&) { a.reset(); };
        EXPECT_TRUE(host.scope.keyDown(platform::vk::Return, 0));
        EXPECT_EQ(nullptr, host.scope.activeControl());
        EXPECT_EQ(1u, host.scope.controls().size());
        b.setFocus();
        log.take();
    }
    auto host = std::make_unique<Host>(system);
    system.activate(*host->window);
    Probe a(host->scope, log, "a"), b(host->scope, log, "b");
    a.setFocus();
    // A focus-loss handler that ends the whole window: b is not told about a gone window.
    a.onLost = [&] { host.reset(); };
    log.take();
    b.setFocus();
    EXPECT_EQ((std::vector<std::string>{"a lost to b"}), log.take());
    EXPECT_EQ(nullptr, a.scope());
    EXPECT_FALSE(b.focused());
}

}  // namespace

}  // namespace key_focus_test
