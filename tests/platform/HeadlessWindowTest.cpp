/*
 * Tests the headless window system. It is a simulated desktop that keeps windows in stacking
 * order, merges invalid areas and routes the mouse to the topmost window showing at the pointer,
 * with a capture while a button is down. It also sends keys to the active window, tracks
 * application activation, and holds settable desktop facts, clipboard and display modes. The
 * fixture Desk drives the desktop through its simulation calls and records every callback of two
 * windows and the application into one shared log. take() hands that log over and empties it, so
 * each step can be compared on its own.
 */
#include "platform/HeadlessWindowBackend.h"

#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace headless_window_test {

using platform::HeadlessWindow;
using platform::HeadlessWindowSystem;
using platform::MouseButton;
using platform::MouseEvent;
using platform::Point;
using platform::Rect;
using platform::Window;

namespace {

// Formats a rectangle as "x,y wxh", the form the log uses for paint areas.
std::string text(const Rect& r) {
    std::ostringstream out;
    out << r.x << "," << r.y << " " << r.w << "x" << r.h;
    return out.str();
}

// Writes every event into one log shared by all windows and the application, so the order
// across windows shows.
struct Recorder : platform::WindowEvents, platform::ApplicationEvents {
    // Keeps only a reference to the log, so the log must outlive the recorder; Desk declares log
    // before its recorders for that.
    Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}

    void paint(const Rect& area) override {
        log.push_back(name + " paint " + text(area));
        if (onPaint) onPaint(area);
    }
    void mouse(const MouseEvent& e) override {
        // Indexed by MouseKind's value, so the order here must follow that enum's.
        static const char* const kinds[] = {"move", "down", "up", "wheel"};
        std::ostringstream out;
        out << name << " " << kinds[static_cast<int>(e.kind)] << " " << e.window.x << "," << e.window.y << " shift "
            << e.shift;
        if (e.kind == platform::MouseKind::Wheel) out << " delta " << e.wheelDelta << " steps " << e.wheelSteps;
        log.push_back(out.str());
        if (onMouse) onMouse(e);
    }
    void keyDown(int key, unsigned shift) override {
        log.push_back(name + " keyDown " + std::to_string(key) + " shift " + std::to_string(shift));
    }
    void keyUp(int key, unsigned shift) override {
        log.push_back(name + " keyUp " + std::to_string(key) + " shift " + std::to_string(shift));
    }
    void keyPress(char c) override {
        // The cast logs bytes above 127 as 128..255 rather than as negative numbers.
        log.push_back(name + " keyPress " + std::to_string(static_cast<unsigned char>(c)));
    }
    void activated() override { log.push_back(name + " activated"); }
    void deactivated() override { log.push_back(name + " deactivated"); }
    void applicationActivated() override { log.push_back("app activated"); }
    void applicationDeactivated() override { log.push_back("app deactivated"); }

    std::vector<std::string>& log;
    std::string name;
    std::function<void(const Rect&)> onPaint;
    std::function<void(const MouseEvent&)> onMouse;
};

struct Desk : ::testing::Test {
    // Makes app the system's application sink, so app activation lines land in the same log as the
    // windows'.
    Desk() { system.setApplicationEvents(&app); }
    std::unique_ptr<Window> open(Recorder& sink, Rect bounds) {
        auto w = system.createWindow(sink);
        w->setBounds(bounds);
        w->setVisible(true);
        return w;
    }
    // Returns the log so far and leaves it empty.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    Recorder app{log, "app"};
    Recorder a{log, "A"};
    Recorder b{log, "B"};
    // Declared after the recorders, so it is destroyed before them.
    HeadlessWindowSystem system;
};

using Log = std::vector<std::string>;

TEST_F(Desk, PresentCopiesTheAreaClippedToBufferAndWindow) {
    auto w = open(a, {0, 0, 6, 4});
    HeadlessWindow& hw = HeadlessWindowSystem::of(*w);
    // A buffer 8 wide (wider than the window) and 3 rows (lower than it).
    std::vector<std::uint32_t> buffer(8 * 3);
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = 0x1000 + static_cast<std::uint32_t>(i);

    // The area 4,1 10x10 is cut to the 6-wide window (x 4..5) and to the 3-row buffer (y 1..2),
    // leaving 4,1 2x2.
    w->present(buffer, 8, Rect{4, 1, 10, 10});
    EXPECT_EQ(hw.lastPresented(), (Rect{4, 1, 2, 2}));
    EXPECT_EQ(hw.presentCount(), 1);
    const platform::PixelImage& px = hw.shown();
    ASSERT_EQ(px.width, 6);
    ASSERT_EQ(px.height, 4);
    // Pixel (x,y) comes from buffer index y*8+x with the given stride 8, so (4,1) is 0x1000+12.
    EXPECT_EQ(px.at(4, 1), 0x1000u + 1 * 8 + 4);
    EXPECT_EQ(px.at(5, 2), 0x1000u + 2 * 8 + 5);
    EXPECT_EQ(px.at(3, 1), 0u);  // left of the area
    EXPECT_EQ(px.at(4, 0), 0u);  // above it
    EXPECT_EQ(px.at(4, 3), 0u);  // below the buffer's last row

    // A stride of zero is refused with invalid_argument.
    EXPECT_THROW(w->present(buffer, 0, Rect{0, 0, 1, 1}), std::invalid_argument);
}

TEST_F(Desk, ANewWindowIsPaintedWholeOnceItShowsAndInvalidationsMerge) {
    auto w = system.createWindow(a);
    w->setBounds({10, 10, 40, 30});
    system.paintAll();
    EXPECT_EQ(take(), Log{}) << "a hidden window is not painted";

    w->setVisible(true);
    system.paintAll();
    EXPECT_EQ(take(), (Log{"A paint 0,0 40x30"}));
    // The first paint cleared the invalid area, so a second pass paints nothing.
    system.paintAll();
    EXPECT_EQ(take(), Log{});

    w->invalidate({0, 0, 10, 10});
    w->invalidate({20, 20, 10, 10});
    w->invalidate({35, 25, 100, 100});  // cut to the window
    // Invalid rectangles merge into their bounding box: 0,0 10x10, 20,20 10x10 and the clipped
    // 35,25 5x5 span the whole 40x30.
    EXPECT_EQ(HeadlessWindowSystem::of(*w).invalidArea(), (Rect{0, 0, 40, 30}));
    w->update();  // paints now, not at the next idle
    EXPECT_EQ(take(), (Log{"A paint 0,0 40x30"}));

    w->setBounds({10, 10, 50, 30});  // only what it gains waits for a paint
    // Widening from 40 to 50 leaves only the new strip x 40..49 invalid.
    EXPECT_EQ(HeadlessWindowSystem::of(*w).invalidArea(), (Rect{40, 0, 10, 30}));

    w->minimize();
    system.paintAll();
    EXPECT_EQ(take(), Log{}) << "a minimised window is not painted";
    w->restore();
    system.paintAll();
    // The strip invalidated while visible waits through the minimisation and is painted on
    // restore.
    EXPECT_EQ(take(), (Log{"A paint 40,0 10x30"}));
}

TEST_F(Desk, PaintedPixelsReachTheWindow) {
    auto w = open(a, {0, 0, 4, 4});
    std::vector<std::uint32_t> buffer(16, 0x00112233);
    a.onPaint = [&](const Rect& area) { w->present(buffer, 4, area); };
    w->invalidate({1, 1, 2, 2});
    system.paintAll();
    const platform::PixelImage& px = HeadlessWindowSystem::of(*w).shown();
    EXPECT_EQ(px.at(0, 0), 0x00112233u);  // the first paint covered the whole new window
    EXPECT_EQ(px.at(3, 3), 0x00112233u);
}

TEST_F(Desk, MouseGoesToTheTopmostWindowThatShowsAtThePointer) {
    auto wa = open(a, {0, 0, 100, 100});
    auto wb = open(b, {50, 50, 100, 100});  // on top, overlapping A's lower right quarter
    system.moveMouse({60, 60});
    system.moveMouse({20, 20});
    // Positions are in the receiving window's coordinates: screen 60,60 is 10,10 in B at 50,50.
    EXPECT_EQ(take(), (Log{"B move 10,10 shift 0", "A move 20,20 shift 0"}));

    // A hole in B's shape lets the mouse reach A below it; so does B's outline.
    const Rect bParts[] = {{20, 0, 80, 100}};
    // The shape 20,0 80x100 in B's coordinates leaves out screen x 50..69, so (60,60) falls
    // through to A.
    wb->setShape(bParts);
    system.moveMouse({60, 60});
    EXPECT_EQ(take(), (Log{"A move 60,60 shift 0"}));
    wb->clearShape();
    const Rect bOutline[] = {{0, 20, 100, 80}};
    // An outline also limits where B takes the mouse. B's rows 20..99 lie at screen y 70..149, so
    // (60,60), at B's y 10, goes to A, and (60,80), at y 30, goes to B.
    wb->setOutline(bOutline);
    system.moveMouse({60, 60});
    system.moveMouse({60, 80});
    EXPECT_EQ(take(), (Log{"A move 60,60 shift 0", "B move 10,30 shift 0"}));

    wb->setVisible(false);
    system.moveMouse({60, 80});
    EXPECT_EQ(take(), (Log{"A move 60,80 shift 0"}));
}

TEST_F(Desk, APressCapturesTheMouseUntilTheLastButtonIsUp) {
    auto wa = open(a, {0, 0, 100, 100});
    auto wb = open(b, {200, 0, 100, 100});
    wa->activate();
    take();
    // The press captures the mouse for A: every event goes to A, in A's coordinates, until no
    // button is down.
    system.mouseDown(*wa, {10, 10});
    system.moveMouse({250, 50});                  // over B, still A's
    system.pressButton(MouseButton::Right);       // a second button joins
    system.releaseButton(MouseButton::Left);
    system.moveMouse({260, 50});
    system.releaseButton(MouseButton::Right);
    system.moveMouse({270, 50});                  // free again: B's
    // In the shift bits the left button adds 8 and the right 16, so both held give 24 and each
    // release drops its own bit.
    EXPECT_EQ(take(), (Log{
                          "A down 10,10 shift 8",
                          "A move 250,50 shift 8",
                          "A down 250,50 shift 24",
                          "A up 250,50 shift 16",
                          "A move 260,50 shift 16",
                          "A up 260,50 shift 0",
                          "B move 70,50 shift 0",
                      }));

    // A press on the bare desktop is nobody's, even when the pointer then crosses a window.
    system.moveMouse({150, 300});
    // A press over no window sets no capture, and the moves while it is held go nowhere; only the
    // move after the release reaches A.
    system.pressButton(MouseButton::Left);
    system.moveMouse({50, 50});
    system.releaseButton(MouseButton::Left);
    system.moveMouse({51, 50});
    EXPECT_EQ(take(), (Log{"A move 51,50 shift 0"}));
}

TEST_F(Desk, ShiftBitsAndWheelStepsOfMouseEvents) {
    auto wa = open(a, {0, 0, 100, 100});
    wa->activate();
    take();
    // Control held adds 4 to every event's shift; mouseMove's ShiftKey adds 1, giving 5.
    system.keyDown(platform::vk::Control);
    system.mouseMove(*wa, {5, 5}, platform::ShiftKey);
    // Wheel steps count whole multiples of 120: -240 gives -2, and 60, under one step, gives 0.
    system.wheel(*wa, {5, 5}, -240);
    system.wheel(*wa, {5, 5}, 60);
    system.keyUp(platform::vk::Control);
    // The middle button adds 32.
    system.mouseDown(*wa, {5, 5}, MouseButton::Middle);
    system.mouseUp(*wa, {5, 5}, MouseButton::Middle);
    EXPECT_EQ(take(), (Log{
                          "A keyDown 17 shift 4",
                          "A move 5,5 shift 5",
                          "A wheel 5,5 shift 4 delta -240 steps -2",
                          "A wheel 5,5 shift 4 delta 60 steps 0",
                          "A keyUp 17 shift 0",
                          "A down 5,5 shift 32",
                          "A up 5,5 shift 0",
                      }));
}

TEST_F(Desk, ClickingAnInactiveWindowActivatesAndRaisesItFirst) {
    auto wa = open(a, {0, 0, 100, 100});
    auto wb = open(b, {50, 0, 100, 100});
    wb->activate();
    take();
    // The click deactivates B, then activates and raises A before the press, so A becomes the
    // last, topmost entry of windows().
    system.click(*wa, {10, 10});
    EXPECT_EQ(take(), (Log{"B deactivated", "A activated", "A down 10,10 shift 8", "A up 10,10 shift 0"}));
    EXPECT_TRUE(wa->active());
    EXPECT_EQ(system.windows().back(), &HeadlessWindowSystem::of(*wa));
    system.moveMouse({60, 10});  // where both lie: A is on top now
    EXPECT_EQ(take(), (Log{"A move 60,10 shift 0"}));
}

TEST_F(Desk, TheApplicationStaysActiveWhileTheFocusMovesBetweenItsWindows) {
    auto wa = open(a, {0, 0, 10, 10});
    auto wb = open(b, {20, 0, 10, 10});
    EXPECT_FALSE(system.applicationActive()) << "showing does not take the focus";
    system.activate(*wa);
    system.activate(*wb);
    // Focus moving between the application's own windows changes only the windows; the application
    // is activated once and deactivated once.
    system.deactivateApplication();
    EXPECT_EQ(take(), (Log{"app activated", "A activated", "A deactivated", "B activated", "B deactivated",
                           "app deactivated"}));
    EXPECT_FALSE(wb->active());

    wa->activate();
    wa->setVisible(false);  // the focus leaves with the window
    EXPECT_EQ(take(), (Log{"app activated", "A activated", "A deactivated", "app deactivated"}));

    wb->activate();
    take();
    wb.reset();  // a destroyed window hears nothing more
    // Destroying the active window deactivates the application but sends the window itself nothing
    // more.
    EXPECT_EQ(take(), (Log{"app deactivated"}));
    EXPECT_EQ(system.activeWindow(), nullptr);

    wa->activate();
    EXPECT_EQ(take(), Log{}) << "a hidden window cannot be activated";
}

TEST_F(Desk, KeysGoToTheActiveWindowOnly) {
    auto wa = open(a, {0, 0, 10, 10});
    auto wb = open(b, {20, 0, 10, 10});
    system.pressKey(platform::vk::Return, '\r');
    EXPECT_EQ(take(), Log{}) << "no window has the focus";

    wb->activate();
    take();
    system.pressKey(platform::vk::Return, '\r');
    // Each character becomes keyDown, keyPress and keyUp. An uppercase letter adds Shift (1), and
    // a lowercase one uses the uppercase virtual key 66 with byte 98 as its press. A byte with no
    // key gets only a keyPress.
    system.typeText("Ab1\x80");
    EXPECT_EQ(take(), (Log{
                          "B keyDown 13 shift 0",
                          "B keyPress 13",
                          "B keyUp 13 shift 0",
                          "B keyDown 65 shift 1",
                          "B keyPress 65",
                          "B keyUp 65 shift 1",
                          "B keyDown 66 shift 0",
                          "B keyPress 98",
                          "B keyUp 66 shift 0",
                          "B keyDown 49 shift 0",
                          "B keyPress 49",
                          "B keyUp 49 shift 0",
                          "B keyPress 128",  // the euro sign has no key of its own
                      }));
}

TEST_F(Desk, AHandlerMayDestroyTheWindowItWasCalledFor) {
    auto wa = open(a, {0, 0, 100, 100});
    wa->activate();
    take();
    a.onMouse = [&](const MouseEvent& e) {
        // Destroys the window from inside its own handler while the system is still delivering the
        // press.
        if (e.kind == platform::MouseKind::Down) wa.reset();
    };
    system.mouseDown(*wa, {10, 10});
    ASSERT_EQ(wa, nullptr);
    system.moveMouse({20, 20});  // the press's capture went with the window
    system.releaseButton(MouseButton::Left);
    system.pressKey('A', 'a');
    system.paintAll();
    // Only the press and the application's deactivation appear: the move, release, key and paint
    // that follow find no window.
    EXPECT_EQ(take(), (Log{"A down 10,10 shift 8", "app deactivated"}));
    EXPECT_TRUE(system.windows().empty());
}

TEST_F(Desk, WindowStateIsReadable) {
    auto w = system.createWindow(a);
    HeadlessWindow& hw = HeadlessWindowSystem::of(*w);
    EXPECT_EQ(w->bounds(), Rect{});
    EXPECT_FALSE(w->visible());
    w->setBounds({5, 6, 70, 80});
    w->setTitle("Caf\xE9");
    const Rect parts[] = {{0, 0, 70, 40}, {0, 50, 70, 30}};
    w->setShape(parts);
    w->setVisible(true);
    w->minimize();
    EXPECT_EQ(w->bounds(), (Rect{5, 6, 70, 80}));
    EXPECT_EQ(hw.title(), "Caf\xE9");
    ASSERT_TRUE(hw.shape().has_value());
    EXPECT_EQ(hw.shape()->size(), 2u);
    EXPECT_FALSE(hw.outline().has_value());
    // showsAt takes window coordinates and the shape: (1,45) lies between the parts covering y
    // 0..39 and 50..79, and x 70 is one past the width.
    EXPECT_TRUE(hw.showsAt({1, 1}));
    EXPECT_FALSE(hw.showsAt({1, 45}));  // in the gap
    EXPECT_FALSE(hw.showsAt({70, 1}));  // just outside
    EXPECT_TRUE(w->visible());
    EXPECT_TRUE(w->minimized());
    EXPECT_EQ(system.windowAt({6, 7}), nullptr) << "a minimised window is not on the screen";
    w->restore();
    EXPECT_EQ(system.windowAt({6, 7}), &hw);
}

TEST_F(Desk, DesktopFactsClipboardAndPointerAreSettable) {
    EXPECT_EQ(system.screenSize(), (platform::Size{1024, 768}));
    // By default the work area is the screen less its bottom 40 rows: 768 gives 728.
    EXPECT_EQ(system.workArea(), (Rect{0, 0, 1024, 728}));
    EXPECT_EQ(system.colourDepth(), 32);
    system.setScreen({800, 600});
    // Setting the screen resets the work area to the whole new screen.
    EXPECT_EQ(system.workArea(), (Rect{0, 0, 800, 600}));
    system.setWorkArea({0, 30, 800, 570});
    EXPECT_EQ(system.workArea(), (Rect{0, 30, 800, 570}));
    // Each monitor has bounds, a work area and a flag; screenSize then follows the flagged one,
    // 1920x1080 here.
    system.setMonitors({{{-1280, 0, 1280, 1024}, {-1280, 0, 1280, 984}, false},
                        {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}});
    EXPECT_EQ(system.screenSize(), (platform::Size{1920, 1080}));
    EXPECT_EQ(system.monitors().size(), 2u);
    system.setColourDepth(16);
    EXPECT_EQ(system.colourDepth(), 16);

    // The clipboard gives back every byte as set, CR LF and high bytes included.
    const std::string bytes = "a\r\nb\x81\x8D\x8F\x90\x9D\x80";
    system.setClipboardText(bytes);
    EXPECT_EQ(system.clipboardText(), bytes);

    auto w = open(a, {0, 0, 100, 100});
    take();
    system.setPointerPosition({40, 50});
    EXPECT_EQ(system.pointerPosition(), (Point{40, 50}));
    EXPECT_EQ(take(), Log{}) << "setting the pointer sends no mouse event";
}

TEST_F(Desk, ChildViewsShowThroughHolesOrOverTheContentAndTakeTheMouseThere) {
    auto w = open(a, {100, 100, 100, 80});
    HeadlessWindow& hw = HeadlessWindowSystem::of(*w);
    auto behind = w->createChildView(platform::ChildLayer::BehindContent);
    auto over = w->createChildView(platform::ChildLayer::OverContent);
    EXPECT_FALSE(behind->visible());
    EXPECT_EQ(behind->parent(), w.get());
    behind->setBounds({10, 10, 30, 20});
    over->setBounds({60, 10, 30, 20});
    behind->setVisible(true);
    over->setVisible(true);
    take();

    // Without a hole the content covers the view behind it; the view over the content
    // shows whatever the shape says.
    system.moveMouse({115, 115});
    system.moveMouse({165, 115});
    EXPECT_EQ(take(), (Log{"A move 15,15 shift 0"}));
    EXPECT_EQ(static_cast<platform::HeadlessChildView&>(*over).mouseEvents().size(), 1u);
    EXPECT_FALSE(hw.contentAt({65, 15}));

    // The window minus the behind view's rectangle: the view gets the mouse in the hole.
    const Rect parts[] = {{0, 0, 100, 10}, {0, 10, 10, 20}, {40, 10, 60, 20}, {0, 30, 100, 50}};
    w->setShape(parts);
    system.mouseDown(*w, {15, 15});
    system.moveMouse({150, 150});  // the press keeps the mouse with the view
    system.mouseUp(*w, {50, 50});
    const auto& got = static_cast<platform::HeadlessChildView&>(*behind).mouseEvents();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, platform::MouseKind::Down);
    EXPECT_EQ(got[0].window, (Point{15, 15}));
    // The captured move to screen 150,150 reaches the view as window point 50,50.
    EXPECT_EQ(got[1].window, (Point{50, 50}));
    EXPECT_TRUE(w->active()) << "a press in a view activates its window";
    // The press activates the application and the window, while A itself logs no mouse event,
    // since each went to the view.
    EXPECT_EQ(take(), (Log{"app activated", "A activated"}));

    // A hidden view leaves a hole that shows the desktop.
    behind->setVisible(false);
    // With its view hidden the hole shows neither view nor window, so windowAt finds nothing at
    // screen 115,115.
    EXPECT_FALSE(hw.showsAt({15, 15}));
    EXPECT_EQ(system.windowAt({115, 115}), nullptr);
}

TEST_F(Desk, ChildViewsStackMoveBetweenWindowsAndOutliveTheirWindow) {
    auto wa = open(a, {0, 0, 100, 100});
    auto wb = open(b, {200, 0, 100, 100});
    HeadlessWindow& ha = HeadlessWindowSystem::of(*wa);
    auto first = wa->createChildView(platform::ChildLayer::OverContent);
    auto second = wa->createChildView(platform::ChildLayer::OverContent);
    for (auto* v : {first.get(), second.get()}) {
        v->setBounds({0, 0, 50, 50});
        v->setVisible(true);
    }
    // Both views cover (5,5), and the newer one is found first.
    EXPECT_EQ(ha.childViewAt({5, 5}), second.get()) << "the newer view lies on top";
    second->sendToBack();
    EXPECT_EQ(ha.childViewAt({5, 5}), first.get());

    // setParent keeps the view's bounds and visibility and takes it out of A's stack.
    first->setParent(*wb);
    EXPECT_EQ(first->parent(), wb.get());
    EXPECT_EQ(first->bounds(), (Rect{0, 0, 50, 50}));
    EXPECT_TRUE(first->visible());
    EXPECT_EQ(ha.childViewAt({5, 5}), second.get());
    EXPECT_EQ(HeadlessWindowSystem::of(*wb).childViewAt({5, 5}), first.get());

    wb.reset();
    // Destroying a window orphans its views: their parent becomes null and they are hidden.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_FALSE(first->visible());
    first->setVisible(true);  // harmless on an orphan
    first->setBounds({1, 2, 3, 4});
    // An orphan stays hidden even when asked to show, while its other setters are still accepted.
    EXPECT_FALSE(first->visible());
    first.reset();
}

TEST_F(Desk, DisplayModesAreAcceptedFromTheListAndRestored) {
    system.setWorkArea({0, 0, 1024, 728});
    EXPECT_FALSE(system.setDisplayMode({800, 600, 32})) << "no mode is accepted at first";
    system.setAcceptedModes({{800, 600, 32}, {1024, 768, 16}});
    EXPECT_FALSE(system.setDisplayMode({800, 600, 16}));
    EXPECT_TRUE(system.setDisplayMode({800, 600, 32}));
    EXPECT_EQ(system.screenSize(), (platform::Size{800, 600}));
    // The work area keeps the 40 rows that 768 minus 728 left, so a 600-row screen gives 560.
    EXPECT_EQ(system.workArea(), (Rect{0, 0, 800, 560})) << "the task bar keeps its height";
    EXPECT_TRUE(system.setDisplayMode({1024, 768, 16}));
    EXPECT_EQ(system.colourDepth(), 16);
    // Every request is kept, refused ones too: two refused and two accepted make 4.
    EXPECT_EQ(system.modeRequests().size(), 4u);
    ASSERT_TRUE(system.changedMode().has_value());

    system.restoreDisplayMode();  // back to the desktop's own mode, not the one before
    EXPECT_EQ(system.screenSize(), (platform::Size{1024, 768}));
    EXPECT_EQ(system.workArea(), (Rect{0, 0, 1024, 728}));
    EXPECT_EQ(system.colourDepth(), 32);
    EXPECT_FALSE(system.changedMode().has_value());
    // A second restore, with no mode changed, leaves the screen as it is.
    system.restoreDisplayMode();
    EXPECT_EQ(system.screenSize(), (platform::Size{1024, 768}));
}

}  // namespace

}  // namespace headless_window_test
