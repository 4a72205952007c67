/*
 * Drives the painter behind a form through the fixture's headless `windows`, which injects
 * presses, moves, wheel turns and activations. The tests then read back the shown pixels,
 * presents, bounds and outlines. Pad is a child element that can claim the mouse, logs moves and
 * wheel steps, and runs test hooks from inside event dispatch. Elements are ended through Release.
 * Two plain TESTs cover the activation hub and display modes without the fixture.
 */
#include "core/MyError.h"
#include "tests/gfx/HeadlessGfx.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace painter_test {

using platform::MouseButton;
using platform::Point;
using platform::Rect;

namespace {

// An element that claims the mouse over it when told to, and logs what it sees.
class Pad : public TMygfx {
public:
    // The pad is placed in its parent's coordinates. claims decides whether presses and moves
    // inside it are marked handled, which is what keeps the painter from starting a form drag.
    Pad(TMygfx* parent, TRect r, bool claims) : claims_(claims) {
        SetPosition(r.Left, r.Top);
        SetSize(r.Width(), r.Height());
        SetParent(parent);
        Show();
    }
    // The hooks run inside event dispatch, so a test can free the form and painter mid-event. log
    // keeps moves and wheel steps in arrival order.
    std::function<void()> onDown, onMove;
    std::vector<std::string> log;

    void MouseDown(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, bool inside, bool& handled) override {
        if (inside && claims_) handled = true;
        if (inside && onDown) onDown();
    }
    // Every move is logged, inside the pad or not, so the pad also sees the (-1,-1) moves sent on
    // deactivation. onMove likewise runs for moves outside the pad.
    void MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t x, std::int32_t y, std::int32_t,
                   std::int32_t, bool inside, bool& handled) override {
        log.push_back(std::to_string(x) + "," + std::to_string(y));
        if (inside && claims_) handled = true;
        if (onMove) onMove();
    }
    // Wheel turns are never claimed, so the wheel also reaches the painter's OnMouseWheel.
    void MouseWheel(TMygfx*, TMouseEventKind, TShiftState, std::int32_t steps, std::int32_t, std::int32_t,
                    std::int32_t, std::int32_t, bool, bool&) override {
        log.push_back("wheel " + std::to_string(steps));
    }

protected:
    // Protected, so a pad cannot be deleted directly and is ended through Release.
    ~Pad() override = default;

private:
    bool claims_;
};

class Painter : public test::HeadlessGfx {};

// Areas are right and bottom exclusive. (0,0,10,10) united with (20,20,30,30) gives (0,0,30,30),
// and (5,5,5,9) has no width. The repaint presents that 30 by 30 rectangle once, then clears it.
TEST_F(Painter, InvalidationsUniteIntoOneDirtyRectangleThatARepaintPresents) {
    OpenPictures("paint.pac", {Solid("back.r32", 40, 30, 0x00102030)});
    TForm* form = NewForm();
    TPaint* painter = NewPainter(form, "back");
    EXPECT_EQ(form->Width(), 40) << "the form takes the background's size";
    form->Show();
    windows.paintAll();  // the first paint covers the new window
    EXPECT_EQ(WindowOf(form).shown().at(39, 29), 0x00102030u);
    EXPECT_TRUE(painter->DirtyRect().IsEmpty());

    painter->InvalidateArea(0, 0, 10, 10);
    painter->InvalidateArea(20, 20, 30, 30);
    painter->InvalidateArea(5, 5, 5, 9);  // empty: adds nothing
    EXPECT_EQ(painter->DirtyRect(), (TRect{0, 0, 30, 30}));
    const int before = WindowOf(form).presentCount();
    windows.paintAll();
    EXPECT_EQ(WindowOf(form).presentCount(), before + 1) << "one present per repaint";
    EXPECT_EQ(WindowOf(form).lastPresented(), (Rect{0, 0, 30, 30}));
    EXPECT_TRUE(painter->DirtyRect().IsEmpty());
}

// Red covers 2..5 and blue covers 4..7 on both axes. (5,5) is red only because of red's higher z,
// and (8,8) lies just past blue's exclusive edge.
TEST_F(Painter, ElementsDrawOverTheBackgroundInZOrder) {
    OpenPictures("paint.pac", {Solid("back.r32", 20, 10, 0x00AAAAAA), Solid("red.r32", 4, 4, 0x00FF0000),
                               Solid("blue.r32", 4, 4, 0x000000FF)});
    TForm* form = NewForm();
    TPaint* painter = NewPainter(form, "back");
    TMyImage* red = TMyImage::CreateNamed(painter, "red");
    TMyImage* blue = TMyImage::CreateNamed(painter, "blue");
    red->SetPosition(2, 2);
    blue->SetPosition(4, 4);
    red->SetZOrder(1);  // above blue although made first
    red->Show();
    blue->Show();
    form->Show();
    windows.paintAll();
    const platform::PixelImage& px = WindowOf(form).shown();
    EXPECT_EQ(px.at(1, 1), 0x00AAAAAAu);
    EXPECT_EQ(px.at(2, 2), 0x00FF0000u);
    EXPECT_EQ(px.at(5, 5), 0x00FF0000u) << "the higher z covers the overlap";
    EXPECT_EQ(px.at(7, 7), 0x000000FFu);
    EXPECT_EQ(px.at(8, 8), 0x00AAAAAAu);

    red->Hide();  // uncovering repaints the background and what lies below
    windows.paintAll();
    EXPECT_EQ(WindowOf(form).shown().at(2, 2), 0x00AAAAAAu);
    EXPECT_EQ(WindowOf(form).shown().at(5, 5), 0x000000FFu);
    red->Release();
    blue->Release();
}

// Presses the pad claims start nothing. Elsewhere, except on the left edge, DragX records the
// press's window x. The form moves by the pointer's total screen movement since the press: press
// at start+(100,80), pointer last at start+(135,110), so the form ends 35 right and 30 down.
TEST_F(Painter, APressOnBareBackgroundDragsTheFormByThePointersMovement) {
    TForm* form = NewForm(100, 100, 200, 150);
    TPaint* painter = NewPainter(form);
    Pad* pad = new Pad(painter, {10, 10, 50, 50}, true);
    form->Show();
    const Rect start = form->Window().bounds();

    // A press that an element claims starts no drag.
    windows.mouseDown(form->Window(), {20, 20});
    windows.moveMouse({start.x + 60, start.y + 60});
    windows.mouseUp(form->Window(), {40, 40});
    EXPECT_EQ(form->Window().bounds(), start);

    // The form's left edge is no place to grab it.
    windows.mouseDown(form->Window(), {0, 80});
    EXPECT_EQ(painter->DragX(), -1);
    windows.mouseUp(form->Window(), {0, 80});

    windows.mouseDown(form->Window(), {100, 80});
    EXPECT_EQ(painter->DragX(), 100);
    windows.moveMouse({start.x + 130, start.y + 100});
    windows.moveMouse({start.x + 135, start.y + 110});
    EXPECT_EQ(form->Window().bounds(), (Rect{start.x + 35, start.y + 30, 200, 150}));
    windows.mouseUp(form->Window(), {100, 80});
    EXPECT_EQ(painter->DragX(), 100) << "the release leaves the origin";
    // The drag ends only on a later move made without the left button, and that move does not
    // shift the form.
    windows.moveMouse({start.x + 100, start.y + 100});
    EXPECT_EQ(painter->DragX(), -1) << "a move without the left button ends the drag";
    EXPECT_EQ(form->Window().bounds(), (Rect{start.x + 35, start.y + 30, 200, 150}));
    pad->Release();
}

TEST_F(Painter, DeactivationEndsADragAndLetsElementsSeeTheMouseLeave) {
    TForm* form = NewForm(0, 0, 100, 100);
    TPaint* painter = NewPainter(form);
    // The pad covers only 0..9 and never claims, so the press at (50,50) starts a drag.
    Pad* pad = new Pad(painter, {0, 0, 10, 10}, false);
    std::vector<std::string> calls;
    form->Show();
    form->OnDeactivate = [&](TForm*) { calls.push_back("deactivate"); };  // set after the painter: replaces its own
    painter->FormDeactivate(form);
    EXPECT_TRUE(calls.empty()) << "the painter's handler was replaced";
    form->OnDeactivate = [painter](TForm* f) { painter->FormDeactivate(f); };

    windows.mouseDown(form->Window(), {50, 50});
    ASSERT_EQ(painter->DragX(), 50);
    pad->log.clear();
    windows.deactivateApplication();
    EXPECT_EQ(painter->DragX(), -1);
    // Once as the window loses the focus, once as the application does.
    EXPECT_EQ(pad->log, (std::vector<std::string>{"-1,-1", "-1,-1"}));
    pad->Release();
}

// Wheel deltas become steps by dividing by 120 and dropping the remainder toward zero: -240 gives
// -2, and 60 gives 0. A zero step is still delivered. The unclaimed wheel reaches both the pad and
// OnMouseWheel with the window point (5,6), and no move is reported.
TEST_F(Painter, WheelStepsAreWholeNotchesAndUnclaimedWheelsReachTheWheelEvent) {
    TForm* form = NewForm(30, 40, 100, 100);
    TPaint* painter = NewPainter(form);
    Pad* pad = new Pad(painter, {0, 0, 100, 100}, false);
    std::vector<std::string> events;
    painter->OnMouseWheel = [&](TMygfx*, TMouseEventKind, TShiftState, std::int32_t steps, std::int32_t x,
                                std::int32_t y, std::int32_t, std::int32_t, bool, bool&) {
        events.push_back("wheel " + std::to_string(steps) + " at " + std::to_string(x) + "," + std::to_string(y));
    };
    painter->OnMouseMove = [&](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, std::int32_t, bool, bool&) { events.push_back("move"); };
    form->Show();
    const Rect b = form->Window().bounds();
    windows.wheel(form->Window(), {5, 6}, -240);
    windows.wheel(form->Window(), {5, 6}, 60);
    EXPECT_EQ(pad->log, (std::vector<std::string>{"wheel -2", "wheel 0"}));
    EXPECT_EQ(events, (std::vector<std::string>{"wheel -2 at 5,6", "wheel 0 at 5,6"}));
    (void)b;
    pad->Release();
}

// Without a main form, the 301 by 101 form goes to the centre of the work area: (1024-301)/2 = 361
// and 20+(700-101)/2 = 319. Once MainForm is set, a 300 by 200 dialog centres on it at 100+250 =
// 350 and 50+200 = 250. The main form's own painter still uses the work area: (1024-800)/2 = 112.
TEST_F(Painter, NewFormsAreCentredOnTheMainFormOrInTheWorkArea) {
    windows.setWorkArea({0, 20, 1024, 700});
    TForm* main = NewForm(100, 50, 800, 600);
    TForm* alone = NewForm(0, 0, 301, 101);
    NewPainter(alone);
    EXPECT_EQ(alone->Left(), (1024 - 301) / 2);
    EXPECT_EQ(alone->Top(), 20 + (700 - 101) / 2);

    MyApplication->MainForm = main;
    TForm* dialog = NewForm(0, 0, 300, 200);
    NewPainter(dialog);
    EXPECT_EQ(dialog->Left(), 100 + 250);
    EXPECT_EQ(dialog->Top(), 50 + 200);
    NewPainter(main);
    EXPECT_EQ(main->Left(), (1024 - 800) / 2) << "the main form itself goes to the work area";
}

// The outline is a set of rectangles, and a point is inside if any of them contains it. With
// radius 11, the corner pixels and (1,1) drop out while (3,3) stays in.
TEST_F(Painter, RoundCornersBecomeTheFormsOutline) {
    TForm* form = NewForm(0, 0, 40, 30);
    TPaint* painter = NewPainter(form);
    painter->SetRoundCorners(11);
    const auto& outline = WindowOf(form).outline();
    ASSERT_TRUE(outline.has_value());
    auto in = [&](int x, int y) {
        for (const Rect& r : *outline)
            if (r.contains({x, y})) return true;
        return false;
    };
    EXPECT_FALSE(in(0, 0));
    EXPECT_FALSE(in(39, 29));
    EXPECT_FALSE(in(1, 1));
    EXPECT_TRUE(in(5, 0)) << "the middle of the top edge";
    EXPECT_TRUE(in(0, 15));
    EXPECT_TRUE(in(3, 3));
    EXPECT_TRUE(in(20, 15));
    EXPECT_TRUE(in(36, 26));
    // The shape is symmetric.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(in(x, y), in(39 - x, 29 - y)) << x << "," << y;
}

// Painters are registered in the order b, a, hidden. a is shown through the form and b through its
// window, and both count as visible. hidden is never shown and gets no call. Calls follow
// registration order, not creation order.
TEST_F(Painter, ApplicationActivationReachesEveryVisiblePainterInOrder) {
    std::vector<std::string> calls;
    TForm* a = NewForm(0, 0, 50, 50);
    TForm* b = NewForm(100, 0, 50, 50);
    TForm* hidden = NewForm(200, 0, 50, 50);
    a->OnActivate = [&](TForm*) { calls.push_back("a"); };
    b->OnActivate = [&](TForm*) { calls.push_back("b"); };
    hidden->OnActivate = [&](TForm*) { calls.push_back("hidden"); };
    NewPainter(b);
    NewPainter(a);
    NewPainter(hidden);
    a->SetVisible(true);
    b->Window().setVisible(true);
    calls.clear();
    MyApplication->AppActivate(Application);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"})) << "registration order; hidden forms are left out";
    windows.deactivateApplication();
    calls.clear();
    windows.activate(a->Window());  // the window system's own activation takes the same road
    // Activating a's window brings the same b, a run, followed by one more a.
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a", "a"}));
}

// Handlers are kept by owner and run in the order they were added, then the application's previous
// OnActivate runs. Removal by owner takes only the first entry for that owner, so "first" goes and
// "second" stays.
TEST(MyApplicationHub, HandlersRunInOrderThenThePreviousEventAndRemovalTakesTheFirstEntry) {
    platform::HeadlessWindowSystem windows;
    TApplication app(windows);
    std::vector<std::string> calls;
    app.OnActivate = [&](TApplication*) { calls.push_back("previous"); };
    {
        TMyApplication hub(app);
        int owner = 0, other = 0;
        hub.AddActivateHandler(&owner, [&](TApplication*) { calls.push_back("first"); });
        hub.AddActivateHandler(&other, [&](TApplication*) { calls.push_back("other"); });
        hub.AddActivateHandler(&owner, [&](TApplication*) { calls.push_back("second"); });
        windows.setApplicationEvents(nullptr);
        hub.AppActivate(&app);
        EXPECT_EQ(calls, (std::vector<std::string>{"first", "other", "second", "previous"}));
        calls.clear();
        hub.RemoveActivateHandler(&owner);
        hub.AppActivate(&app);
        EXPECT_EQ(calls, (std::vector<std::string>{"other", "second", "previous"}));

        // A handler that removes a later one: that one is not called on its way out.
        calls.clear();
        // After these three lines the list is second, remover, late. The remover takes out second
        // after it has already run, and late is still called, so a removal during dispatch does
        // not skip the following entry.
        hub.AddActivateHandler(&calls, [&](TApplication*) { hub.RemoveActivateHandler(&owner); });
        hub.RemoveActivateHandler(&other);
        hub.AddActivateHandler(&other, [&](TApplication*) { calls.push_back("late"); });
        hub.AppActivate(&app);
        EXPECT_EQ(calls, (std::vector<std::string>{"second", "late", "previous"}));
    }
    calls.clear();
    app.OnActivate(&app);
    EXPECT_EQ(calls, (std::vector<std::string>{"previous"})) << "the hub put the previous event back";
}

TEST_F(Painter, AMouseHandlerMayFreeTheFormAndPainterUnderAPressOrADrag) {
    // The painter locks itself for every kind of mouse event: a handler that closes the
    // window frees form and painter only once the event is over.
    TForm* form = new TForm();
    form->SetBounds(0, 0, 100, 100);
    auto* painter = new TPaint(form, "");
    Pad* pad = new Pad(painter, {0, 0, 20, 20}, false);
    form->Show();
    auto closeAll = [&] {
        pad->SetParent(nullptr);
        pad->Release();
        painter->Release();
        form->Release();
    };
    pad->onDown = closeAll;
    windows.mouseDown(form->Window(), {5, 5});
    // The windows are already gone when mouseDown returns, so the deferred frees ran at the end of
    // the press.
    EXPECT_TRUE(windows.windows().empty());
    windows.releaseButton(MouseButton::Left);

    // The same during a drag, from a move.
    form = new TForm();
    form->SetBounds(0, 0, 100, 100);
    painter = new TPaint(form, "");
    pad = new Pad(painter, {0, 0, 100, 100}, false);
    form->Show();
    windows.mouseDown(form->Window(), {50, 50});
    ASSERT_EQ(painter->DragX(), 50);
    pad->onMove = closeAll;
    windows.moveMouse({60, 60});
    EXPECT_TRUE(windows.windows().empty());
    windows.moveMouse({70, 70});
    windows.releaseButton(MouseButton::Left);
}

TEST_F(Painter, ADragEndsWhenTheFormIsHiddenUnderIt) {
    TForm* form = NewForm(0, 0, 100, 100);
    TPaint* painter = NewPainter(form);
    form->Show();
    const Rect start = form->Window().bounds();
    windows.mouseDown(form->Window(), {50, 50});
    form->Hide();
    painter->AreaMouseMove(ssLeft, 60, 60, {start.x + 60, start.y + 60});
    EXPECT_EQ(painter->DragX(), -1);
    EXPECT_EQ(form->Window().bounds(), start);
}

// A 0 by 0 form's back buffer has no pixels, so presenting throws EPaintError. Its record names
// the painter and the form's size. The caption does not become Painter.Name, which stays empty.
// The dirty rectangle survives the failure, so a later repaint still covers it.
TEST_F(Painter, AFailedPresentRaisesAnErrorRecordAndKeepsTheDirtyArea) {
    TForm* form = NewForm(0, 0, 0, 0);
    form->SetCaption("x");
    TPaint* painter = NewPainter(form);
    painter->InvalidateArea(0, 0, 5, 5);  // beyond a buffer of no pixels
    try {
        painter->Present();
        FAIL() << "present of an empty back buffer succeeded";
    } catch (const EPaintError& e) {
        const auto& names = e.Record().ParameterNames();
        const auto& values = e.Record().ParameterValues();
        ASSERT_EQ(names, (std::vector<std::string>{"Painter.Name", "Painter.Form.Width", "Painter.Form.Height"}));
        EXPECT_EQ(values, (std::vector<std::string>{"", "0", "0"}));
        EXPECT_FALSE(e.Record().Description.empty());
    }
    EXPECT_EQ(painter->DirtyRect(), (TRect{0, 0, 5, 5}));
}

// With the form released first, Form() is null. Invalidation then leaves the dirty rectangle
// alone, and Present returns without throwing.
TEST_F(Painter, APainterWithoutAFormDrawsNowhereAndOutlivesItsForm) {
    auto* form = new TForm();
    form->SetBounds(0, 0, 30, 30);
    auto* painter = new TPaint(form, "");
    form->Release();  // the form goes first
    EXPECT_EQ(painter->Form(), nullptr);
    const TRect dirty = painter->DirtyRect();
    painter->InvalidateArea(40, 40, 50, 50);
    EXPECT_EQ(painter->DirtyRect(), dirty) << "invalidation without a form does nothing";
    painter->Present();
    painter->Release();
}

// ScreenTooSmall is true when either dimension exceeds the screen, so 800 by 601 fails on height
// alone. SetDisplayMode asks for 15, 16, 24 and 32 bits in turn and records the accepted depth in
// PixelBits. modeRequests accumulates across calls, so the fully refused second attempt brings it
// to 4 + 4 = 8 and leaves the screen at 800 by 600.
TEST(DisplayMode, DepthsAreTriedFrom15To32OnceEach) {
    platform::HeadlessWindowSystem windows;
    InitGraphics(windows);
    windows.setScreen({800, 600});
    EXPECT_TRUE(ScreenTooSmall(1024, 768));
    EXPECT_TRUE(ScreenTooSmall(800, 601));
    EXPECT_FALSE(ScreenTooSmall(800, 600));

    windows.setAcceptedModes({{1024, 768, 32}});
    EXPECT_TRUE(SetDisplayMode(1024, 768));
    EXPECT_EQ(windows.modeRequests(), (std::vector<platform::DisplayMode>{
                                          {1024, 768, 15}, {1024, 768, 16}, {1024, 768, 24}, {1024, 768, 32}}));
    EXPECT_FALSE(ScreenTooSmall(1024, 768));
    EXPECT_EQ(PixelBits, 32);
    RestoreDisplayMode();
    EXPECT_TRUE(ScreenTooSmall(1024, 768));

    windows.setAcceptedModes({});
    EXPECT_FALSE(SetDisplayMode(1280, 1024));
    EXPECT_EQ(windows.modeRequests().size(), 8u) << "four refusals, no retry";
    EXPECT_EQ(windows.screenSize(), (platform::Size{800, 600}));
    DoneGraphics();
}

}  // namespace

}  // namespace painter_test
