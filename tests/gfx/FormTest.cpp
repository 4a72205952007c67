/*
 * Checks that each event slot of a form can clear itself from inside its own handler and still run
 * to the end. Every case puts a handler into one slot that sets the slot to nullptr, calls the
 * counting callback, then reads a string copied into its closure. The matching event is then fired
 * through the window's event callbacks, or through Show and Hide. If the form called the slot in
 * place, clearing it would free the running closure, and the read of the string would be a use
 * after free that the sanitizer reports.
 */
#include "gfx/Form.h"

#include "platform/VirtualKeys.h"
#include "tests/gfx/HeadlessGfx.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace form_test {

namespace {

using FormSlots = test::HeadlessGfx;

// What a handler of the painter keeps in its closure; long enough that the closure lives
// on the heap, where the sanitizer sees a use after it was freed.
const std::string kClosureText(200, 'c');

// Runs on the headless gfx fixture, whose WindowOf gives each form's window and its event
// callbacks.
TEST_F(FormSlots, HandlerThatClearsItsOwnSlotRunsToItsEnd) {
    // A handler that waits in a nested loop can see the painter that set it go, and the
    // painter clears the form's slots as it goes. The slots were called in place, so the
    // rest of the handler ran on a closure that had been freed under it.
    struct Case {
        const char* name;
        // Puts a handler into one slot that clears the slot, then reads its closure.
        std::function<void(TForm&, std::function<void()> clearThenRead)> set;
        // Fires the event that the handler installed by set answers, either through the window
        // events or through the form itself.
        std::function<void(TForm&, platform::WindowEvents&)> fire;
    };
    using platform::MouseEvent;
    using platform::MouseKind;
    // Builds a mouse event at window point (5, 5). Only Down and Up carry the left button; move
    // and wheel carry none.
    const auto mouse = [](MouseKind kind) {
        MouseEvent e;
        e.kind = kind;
        e.button = kind == MouseKind::Down || kind == MouseKind::Up ? platform::MouseButton::Left
                                                                    : platform::MouseButton::None;
        e.window = {5, 5};
        return e;
    };
    const std::vector<Case> cases{
        {"paint", [](TForm& f, auto run) { f.OnPaint = [&f, run, t = kClosureText](TForm*, int, int, int, int) {
             f.OnPaint = nullptr;
             run();
             EXPECT_EQ(t.size(), 200u);
         }; },
         [](TForm&, platform::WindowEvents& e) { e.paint({0, 0, 10, 10}); }},
        {"mouse down", [](TForm& f, auto run) {
             f.OnMouseDown = [&f, run, t = kClosureText](TForm*, TMouseButton, std::uint32_t, int, int, platform::Point) {
                 f.OnMouseDown = nullptr;
                 run();
                 EXPECT_EQ(t.size(), 200u);
             };
         },
         [&](TForm&, platform::WindowEvents& e) { e.mouse(mouse(MouseKind::Down)); }},
        {"mouse up", [](TForm& f, auto run) {
             f.OnMouseUp = [&f, run, t = kClosureText](TForm*, TMouseButton, std::uint32_t, int, int, platform::Point) {
                 f.OnMouseUp = nullptr;
                 run();
                 EXPECT_EQ(t.size(), 200u);
             };
         },
         [&](TForm&, platform::WindowEvents& e) { e.mouse(mouse(MouseKind::Up)); }},
        {"mouse move", [](TForm& f, auto run) {
             f.OnMouseMove = [&f, run, t = kClosureText](TForm*, std::uint32_t, int, int, platform::Point) {
                 f.OnMouseMove = nullptr;
                 run();
                 EXPECT_EQ(t.size(), 200u);
             };
         },
         [&](TForm&, platform::WindowEvents& e) { e.mouse(mouse(MouseKind::Move)); }},
        {"wheel", [](TForm& f, auto run) {
             f.OnMouseWheel = [&f, run, t = kClosureText](TForm*, std::uint32_t, int, platform::Point, bool&) {
                 f.OnMouseWheel = nullptr;
                 run();
                 EXPECT_EQ(t.size(), 200u);
             };
         },
         [&](TForm&, platform::WindowEvents& e) { e.mouse(mouse(MouseKind::Wheel)); }},
        {"key down", [](TForm& f, auto run) {
             f.OnKeyDown = [&f, run, t = kClosureText](TForm*, std::uint16_t&, std::uint32_t) {
                 f.OnKeyDown = nullptr;
                 run();
                 EXPECT_EQ(t.size(), 200u);
             };
         },
         [](TForm&, platform::WindowEvents& e) { e.keyDown(platform::vk::Return, 0); }},
        {"key up", [](TForm& f, auto run) {
             f.OnKeyUp = [&f, run, t = kClosureText](TForm*, std::uint16_t&, std::uint32_t) {
                 f.OnKeyUp = nullptr;
                 run();
                 EXPECT_EQ(t.size(), 200u);
             };
         },
         [](TForm&, platform::WindowEvents& e) { e.keyUp(platform::vk::Return, 0); }},
        {"activate", [](TForm& f, auto run) { f.OnActivate = [&f, run, t = kClosureText](TForm*) {
             f.OnActivate = nullptr;
             run();
             EXPECT_EQ(t.size(), 200u);
         }; },
         [](TForm&, platform::WindowEvents& e) { e.activated(); }},
        {"deactivate", [](TForm& f, auto run) { f.OnDeactivate = [&f, run, t = kClosureText](TForm*) {
             f.OnDeactivate = nullptr;
             run();
             EXPECT_EQ(t.size(), 200u);
         }; },
         [](TForm&, platform::WindowEvents& e) { e.deactivated(); }},
        {"show", [](TForm& f, auto run) { f.OnShow = [&f, run, t = kClosureText](TForm*) {
             f.OnShow = nullptr;
             run();
             EXPECT_EQ(t.size(), 200u);
         }; },
         [](TForm& f, platform::WindowEvents&) { f.Show(); }},
        {"hide", [](TForm& f, auto run) { f.OnHide = [&f, run, t = kClosureText](TForm*) {
             f.OnHide = nullptr;
             run();
             EXPECT_EQ(t.size(), 200u);
         }; },
         [](TForm& f, platform::WindowEvents&) { f.Hide(); }},
        {"close query", [](TForm& f, auto run) {
             f.OnCloseQuery = [&f, run, t = kClosureText](TForm*, bool& canClose) {
                 f.OnCloseQuery = nullptr;
                 run();
                 // The close query hands its result back through canClose, and that result depends
                 // on the closure read.
                 canClose = t.size() == 200u;
             };
         },
         [](TForm&, platform::WindowEvents& e) { e.closeRequested(); }},
        {"close", [](TForm& f, auto run) {
             f.OnClose = [&f, run, t = kClosureText](TForm*, TCloseAction& action) {
                 f.OnClose = nullptr;
                 run();
                 // The close action also depends on the closure read; caHide is chosen only when
                 // the read gives 200.
                 action = t.size() == 200u ? TCloseAction::caHide : TCloseAction::caNone;
             };
         },
         [](TForm&, platform::WindowEvents& e) { e.closeRequested(); }},
    };
    NewForm(0, 0, 20, 20);  // the main form, so that closing the others ends nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm* form = NewForm(0, 0, 20, 20);
        // The show case fires its event by calling Show, so its form stays hidden until then.
        // Every other form is shown first.
        if (std::string(c.name) != "show") form->Show();
        int ran = 0;
        // ran counts the calls of run, so 1 means the handler reached its middle exactly once.
        c.set(*form, [&] { ++ran; });
        // events() gives the callbacks the platform would call, so the event takes the form's own
        // dispatch path.
        c.fire(*form, WindowOf(form).events());
        EXPECT_EQ(ran, 1);
    }
}

}  // namespace

}  // namespace form_test
