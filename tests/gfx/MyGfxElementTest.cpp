/*
 * Tests the TMygfx element tree: clipping to parents, z-sorted child lists, paint and mouse order,
 * visibility passed down from parents, repaint requests, clip rectangles, releasing elements
 * during a dispatch, overlays, window-region holes and TRegion arithmetic. Probe elements append
 * every paint, press, wheel and overlay call to one shared log. FakePainter is the root, and it
 * counts the repaints, shape changes and render requests that its descendants ask for. Each
 * fixture test starts from a shown 100x80 painter. Expected logs are compared as whole vectors, so
 * both the calls and their order are checked.
 */
#include "gfx/MyGfx.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace my_gfx_element_test {

namespace {

// Writes a rectangle as "(Left,Top,Right,Bottom)" so a failing expectation prints readable edges;
// for example {90, 70, 100, 80} becomes "(90,70,100,80)".
std::string str(const TRect& r) {
    std::ostringstream s;
    s << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
    return s.str();
}

using Log = std::vector<std::string>;

// An element that writes what happens to it into a shared log.
class Probe : public TMygfx {
public:
    // Holds the log by reference, so the log must outlive the probe; the fixture declares its log
    // before the painter for this reason.
    Probe(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    // Runs after the press has been logged, so a test can set handled or release elements in the
    // middle of a dispatch.
    std::function<void(Probe& self, bool& handled)> onDown;
    // When set, the destructor writes true through it, which lets a test see that Release really
    // freed the element.
    bool* gone = nullptr;

    // Calls the base paint first and then logs the rectangle it received; in these tests PaintTree
    // passes painter coordinates.
    void Paint(const TRect& r) override {
        TMygfx::Paint(r);
        log_.push_back(name_ + " paint " + str(r));
    }
    // Logs the kind as a number, the shift state, the absolute and local point, the inside flag
    // and whether an earlier recipient already set handled; the hook runs afterwards, so a change
    // it makes shows only in later entries.
    void MouseDown(TMygfx*, TMouseEventKind kind, TShiftState shift, std::int32_t, std::int32_t x, std::int32_t y,
                   std::int32_t localX, std::int32_t localY, bool inside, bool& handled) override {
        std::ostringstream s;
        s << name_ << " down " << static_cast<int>(kind) << " shift " << shift << " at " << x << "," << y << " local "
          << localX << "," << localY << (inside ? " inside" : " outside") << (handled ? " handled" : "");
        log_.push_back(s.str());
        if (onDown) onDown(*this, handled);
    }
    void MouseWheel(TMygfx*, TMouseEventKind, TShiftState, std::int32_t steps, std::int32_t, std::int32_t,
                    std::int32_t, std::int32_t, bool, bool&) override {
        log_.push_back(name_ + " wheel " + std::to_string(steps));
    }
    void DrawOverlay(TMyImage*, TShrinkRect& o) override { log_.push_back(name_ + " overlay " + str(o.SourceRect)); }

protected:
    // Protected, so tests cannot delete a probe directly and must free it through Release, as
    // Owned does.
    ~Probe() override {
        if (gone) *gone = true;
    }

private:
    std::string name_;
    Log& log_;
};

// The root of a tree, recording what its elements ask of it.
class FakePainter : public Probe, public TPainterLink {
public:
    // Makes itself both the painter link and the tree's painter, then sizes and shows itself; it
    // clears the records last so that its own setup never counts in a test's expectations.
    FakePainter(Log& log, int w, int h) : Probe("painter", log) {
        SetSelfPainter(this);
        SetPainter(this);
        SetSize(w, h);
        Show();
        invalidated.clear();
        shapeChanges = 0;
    }
    // Each entry is a rectangle in painter coordinates, already cut to whatever the element code
    // cut it to.
    void InvalidateArea(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
        invalidated.push_back(str({l, t, r, b}));
    }
    void ShapeChanged() override { ++shapeChanges; }
    void StartRenderTimer() override { ++renderTimers; }
    void RenderPending() override { ++renders; }

    std::vector<std::string> invalidated;
    int shapeChanges = 0;
    int renderTimers = 0;
    int renders = 0;
};

// Frees an element at the end of a scope, as its owner would (children before parents:
// declare them after).
template <class T>
class Owned {
public:
    // Takes one reference; the destructor releases it unless leak() has emptied the wrapper, and a
    // null pointer is ignored.
    explicit Owned(T* p) : p_(p) {}
    ~Owned() {
        if (p_) p_->Release();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Gives up ownership: returns the pointer and nulls the member, so the destructor releases
    // nothing.
    T* leak() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    T* p_;
};

// Sets z, position and size before attaching, so the element joins its parent's sorted list at its
// final z; show=false attaches it hidden, and a null parent leaves it loose, with no painter.
Probe* child(const std::string& name, Log& log, TMygfx* parent, TRect bounds, std::int32_t z = 0, bool show = true) {
    auto* p = new Probe(name, log);
    p->SetZOrder(z);
    p->SetPosition(bounds.Left, bounds.Top);
    p->SetSize(bounds.Width(), bounds.Height());
    if (show) p->Show();
    if (parent) p->SetParent(parent);
    return p;
}

// Sends a left-button press. In the logs this appears as kind 1 and shift 8. The tests expect true
// only where a handler released its own element.
bool dispatchDown(TMygfx* root, int x, int y, bool& handled) {
    return TMygfx::DispatchMouse(root, ssLeft, 0, x, y, handled, TMouseEventKind::Down);
}

class ElementTree : public testing::Test {
protected:
    Log log;
    Owned<FakePainter> painter{new FakePainter(log, 100, 80)};
};

// box spans (90,70)-(110,90) and is cut to the painter's 100x80 edge. inner's origin is 90+15=105,
// which lies beyond that cut, so its rectangle is empty and PaintTree skips it. A press at
// (107,87) still reaches all three, innermost first. Each gets its own local point, 107-105=2 and
// 107-90=17, and each is marked outside.
TEST_F(ElementTree, ChildrenAreClippedToTheirParent) {
    Owned<Probe> box(child("box", log, painter.get(), {90, 70, 110, 90}));
    Owned<Probe> inner(child("inner", log, box.get(), {15, 15, 20, 20}));
    EXPECT_EQ(str({90, 70, 100, 80}), str(box->AbsRect()));
    EXPECT_EQ(90, box->OriginX());
    EXPECT_EQ(105, inner->OriginX());
    EXPECT_EQ(str({}), str(inner->AbsRect()));  // wholly outside: the empty rectangle
    log.clear();
    painter->PaintTree({0, 0, 100, 80});
    EXPECT_EQ((Log{"painter paint (0,0,100,80)", "box paint (90,70,100,80)"}), log);
    log.clear();
    bool handled = false;
    dispatchDown(painter.get(), 107, 87, handled);
    EXPECT_EQ((Log{"inner down 1 shift 8 at 107,87 local 2,2 outside", "box down 1 shift 8 at 107,87 local 17,17 outside",
                   "painter down 1 shift 8 at 107,87 local 107,87 outside"}),
              log);
}

// low (z -1) comes first in the list but does not cover (45,45). a and b share z 0, and b was
// attached later, so b paints after a and hears the press first. b sets handled, and a, low and
// the painter still get the press with handled set; nothing was released, so the result is false.
TEST_F(ElementTree, LaterSiblingOfEqualZPaintsOnTopAndHearsTheMouseFirst) {
    Owned<Probe> a(child("a", log, painter.get(), {0, 0, 50, 50}));
    Owned<Probe> b(child("b", log, painter.get(), {40, 40, 60, 60}));
    Owned<Probe> low(child("low", log, painter.get(), {0, 0, 10, 10}, -1));
    b->onDown = [](Probe&, bool& handled) { handled = true; };
    log.clear();
    painter->PaintTree({45, 45, 46, 46});
    EXPECT_EQ((Log{"painter paint (45,45,46,46)", "a paint (45,45,46,46)", "b paint (45,45,46,46)"}), log);
    log.clear();
    bool handled = false;
    EXPECT_FALSE(dispatchDown(painter.get(), 45, 45, handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ((Log{"b down 1 shift 8 at 45,45 local 5,5 inside", "a down 1 shift 8 at 45,45 local 45,45 inside handled",
                   "low down 1 shift 8 at 45,45 local 45,45 outside handled",
                   "painter down 1 shift 8 at 45,45 local 45,45 inside handled"}),
              log);
}

// Children stay sorted by ascending z, and ties keep attach order. Setting a's z to its current
// value moves it to the end of its z group and repaints its area once. Lowering high to 0 moves it
// below both z-1 elements.
TEST_F(ElementTree, ZOrderKeepsChildrenSortedAndReinsertsOnTopOfEquals) {
    Owned<Probe> high(child("high", log, painter.get(), {0, 0, 5, 5}, 5));
    Owned<Probe> a(child("a", log, painter.get(), {0, 0, 5, 5}, 1));
    Owned<Probe> b(child("b", log, painter.get(), {0, 0, 5, 5}, 1));
    auto order = [&] {
        std::vector<TMygfx*> v = painter->Children();
        return v;
    };
    EXPECT_EQ((std::vector<TMygfx*>{a.get(), b.get(), high.get()}), order());
    painter->invalidated.clear();
    a->SetZOrder(1);  // the same z: it becomes the topmost of its z
    EXPECT_EQ((std::vector<TMygfx*>{b.get(), a.get(), high.get()}), order());
    EXPECT_EQ((std::vector<std::string>{"(0,0,5,5)"}), painter->invalidated);
    high->SetZOrder(0);
    EXPECT_EQ((std::vector<TMygfx*>{high.get(), b.get(), a.get()}), order());
}

// hidden is hidden before parent, so hiding parent repaints parent's area and then, once each, the
// absolute areas of shown (10,10,20,20) and grand (11,11,15,15). Each child keeps Visible as it
// set it, while HiddenByParent and IsShowing follow the parent.
TEST_F(ElementTree, HidingAParentKeepsWhatEachChildWantedForItself) {
    Owned<Probe> parent(child("parent", log, painter.get(), {10, 10, 60, 60}));
    Owned<Probe> shown(child("shown", log, parent.get(), {0, 0, 10, 10}));
    Owned<Probe> hidden(child("hidden", log, parent.get(), {20, 0, 30, 10}));
    Owned<Probe> grand(child("grand", log, shown.get(), {1, 1, 5, 5}));
    hidden->Hide();
    painter->invalidated.clear();
    parent->Hide();
    EXPECT_FALSE(shown->IsShowing());
    EXPECT_TRUE(shown->Visible());
    EXPECT_TRUE(shown->HiddenByParent());
    EXPECT_TRUE(grand->HiddenByParent());
    // The parent's area and each visible descendant's once.
    EXPECT_EQ((std::vector<std::string>{"(10,10,60,60)", "(10,10,20,20)", "(11,11,15,15)"}), painter->invalidated);
    painter->invalidated.clear();
    parent->Show();
    EXPECT_TRUE(shown->IsShowing());
    EXPECT_TRUE(grand->IsShowing());
    EXPECT_FALSE(hidden->IsShowing());
    EXPECT_FALSE(hidden->HiddenByParent());
    // Showing the parent repaints the same areas in the same order, and hidden stays hidden by its
    // own choice.
    EXPECT_EQ((std::vector<std::string>{"(10,10,60,60)", "(10,10,20,20)", "(11,11,15,15)"}), painter->invalidated);

    // A visible child attached to a hidden parent waits for the parent.
    parent->Hide();
    Owned<Probe> late(child("late", log, parent.get(), {0, 0, 5, 5}));
    EXPECT_TRUE(late->Visible());
    EXPECT_TRUE(late->HiddenByParent());
    parent->Show();
    EXPECT_TRUE(late->IsShowing());
}

// The first block repaints (10,10,20,20) on Show, then the old and new areas (10,10,20,20) and
// (30,40,40,50) on the move. The resize adds nothing. Hide repaints the resized area
// (30,40,45,55).
TEST_F(ElementTree, ShowingHidingAndMovingInvalidateOldAndNewAreas) {
    Owned<Probe> e(child("e", log, painter.get(), {10, 10, 20, 20}, 0, false));
    EXPECT_TRUE(painter->invalidated.empty());  // attached hidden: nothing to repaint
    e->Show();
    e->SetPosition(30, 40);
    e->SetSize(15, 15);  // resizing alone repaints nothing
    e->Hide();
    e->SetPosition(0, 0);  // hidden: nothing
    EXPECT_EQ((std::vector<std::string>{"(10,10,20,20)", "(10,10,20,20)", "(30,40,40,50)", "(30,40,45,55)"}),
              painter->invalidated);
    painter->invalidated.clear();
    e->Show();
    // The new area (90,0,105,15) is logged cut to the painter as (90,0,100,15). SetTop then logs
    // that as the old area and (90,70,100,80) as the new one.
    e->SetLeft(90);  // the new area is cut to the painter
    e->SetTop(70);
    EXPECT_EQ((std::vector<std::string>{"(0,0,15,15)", "(0,0,15,15)", "(90,0,100,15)", "(90,0,100,15)",
                                        "(90,70,100,80)"}),
              painter->invalidated);
    painter->invalidated.clear();
    // Absolute rectangles are cut to the element's clipped area (90,70,100,80), giving
    // (90,70,95,80). The local rectangle is only shifted by the origin (90,70), giving
    // (85,65,91,71), and is not cut.
    e->Invalidate({0, 0, 95, 200});
    e->InvalidateLocal({-5, -5, 1, 1});
    e->Invalidate({0, 0, 10, 10});  // outside the element: nothing
    EXPECT_EQ((std::vector<std::string>{"(90,70,95,80)", "(85,65,91,71)"}), painter->invalidated);
}

// Without a painter, Invalidate does nothing but InvalidateLocal throws. Attaching to the painter
// gives the element that painter, and detaching takes it away again.
TEST_F(ElementTree, ElementsWithoutAPainterInvalidateNothing) {
    Owned<Probe> loose(child("loose", log, nullptr, {0, 0, 10, 10}));
    EXPECT_NO_THROW(loose->Invalidate({0, 0, 5, 5}));
    EXPECT_THROW(loose->InvalidateLocal({0, 0, 5, 5}), Exception);
    loose->SetParent(painter.get());
    EXPECT_EQ(painter.get(), loose->Painter());
    loose->SetParent(nullptr);
    EXPECT_EQ(nullptr, loose->Painter());
}

// The clip starts as the whole element and grows with SetSize while it equals the whole element.
TEST_F(ElementTree, ClipRectangleFollowsGrowthOnlyWhenItWasFull) {
    Owned<Probe> full(child("full", log, painter.get(), {0, 0, 10, 10}));
    EXPECT_EQ(str({0, 0, 10, 10}), str(full->ClipRect()));
    full->SetSize(20, 30);
    EXPECT_EQ(str({0, 0, 20, 30}), str(full->ClipRect()));
    // Intersected with the 20x30 element, (-5,2,50,8) becomes (0,2,20,8), and AbsRect now shows
    // the clip as well.
    full->SetClipRect({-5, 2, 50, 8});  // limited to the element
    EXPECT_EQ(str({0, 2, 20, 8}), str(full->ClipRect()));
    EXPECT_EQ(str({0, 2, 20, 8}), str(full->AbsRect()));
    full->SetWidth(40);
    full->SetHeight(50);
    EXPECT_EQ(str({0, 2, 40, 8}), str(full->ClipRect()));  // its right side was the edge
}

// top has no Owned because its own handler frees it. Nothing after top is offered the press,
// neither below nor the painter, and the dispatch returns true. The element is freed only once the
// dispatch has unwound.
TEST_F(ElementTree, HandlerThatReleasesItsElementEndsTheWholeDispatch) {
    bool gone = false;
    Probe* top = child("top", log, painter.get(), {0, 0, 50, 50});
    Owned<Probe> below(child("below", log, painter.get(), {0, 0, 50, 50}, -1));
    top->gone = &gone;
    int seenLeft = -1;
    top->onDown = [&](Probe& self, bool&) {
        self.Release();
        seenLeft = self.Left();  // still alive until its dispatch is over
    };
    log.clear();
    bool handled = false;
    EXPECT_TRUE(dispatchDown(painter.get(), 5, 5, handled));
    EXPECT_TRUE(gone);
    EXPECT_EQ(0, seenLeft);
    EXPECT_EQ((Log{"top down 1 shift 8 at 5,5 local 5,5 inside"}), log);
    EXPECT_EQ(1u, painter->Children().size());
}

// third's handler frees second, which is not on third's path, so second and first are skipped. The
// walk still goes up to parent and the painter, and the result is false.
TEST_F(ElementTree, HandlerThatRemovesASiblingEndsTheWalkButNotTheParent) {
    Owned<Probe> parent(child("parent", log, painter.get(), {0, 0, 50, 50}));
    Owned<Probe> first(child("first", log, parent.get(), {0, 0, 50, 50}));
    bool siblingGone = false;
    Probe* second = child("second", log, parent.get(), {0, 0, 50, 50});
    second->gone = &siblingGone;
    Probe* third = child("third", log, parent.get(), {0, 0, 50, 50});
    Owned<Probe> thirdOwner(third);
    third->onDown = [&](Probe&, bool&) { second->Release(); };
    log.clear();
    bool handled = false;
    EXPECT_FALSE(dispatchDown(painter.get(), 5, 5, handled));
    EXPECT_TRUE(siblingGone);
    EXPECT_EQ((Log{"third down 1 shift 8 at 5,5 local 5,5 inside", "parent down 1 shift 8 at 5,5 local 5,5 inside",
                   "painter down 1 shift 8 at 5,5 local 5,5 inside"}),
              log);
}

// The button frees itself and its window, then still reads its width; both are freed once the
// dispatch is over.
TEST_F(ElementTree, HandlerThatFreesItsWindowIsSafe) {
    // A window element owning its controls frees them and itself from a click handler,
    // as closing a dialog does.
    bool windowGone = false, buttonGone = false;
    Probe* window = child("window", log, painter.get(), {0, 0, 50, 50});
    Probe* button = child("button", log, window, {5, 5, 20, 20});
    window->gone = &windowGone;
    button->gone = &buttonGone;
    button->onDown = [&](Probe& self, bool& handled) {
        handled = true;
        self.Release();
        window->Release();
        (void)self.Width();
    };
    bool handled = false;
    EXPECT_TRUE(dispatchDown(painter.get(), 10, 10, handled));
    EXPECT_TRUE(windowGone);
    EXPECT_TRUE(buttonGone);
    EXPECT_TRUE(painter->Children().empty());
}

// The exception leaves DispatchMouse. Later Release calls still free both elements, so the
// dispatch does not keep either one held.
TEST_F(ElementTree, AHandlerThatThrowsLeavesEveryElementOnItsPathFreeable) {
    bool windowGone = false, buttonGone = false;
    Probe* window = child("window", log, painter.get(), {0, 0, 50, 50});
    Probe* button = child("button", log, window, {5, 5, 20, 20});
    window->gone = &windowGone;
    button->gone = &buttonGone;
    button->onDown = [](Probe&, bool&) { throw std::runtime_error("handler failed"); };
    bool handled = false;
    EXPECT_THROW(dispatchDown(painter.get(), 10, 10, handled), std::runtime_error);
    button->Release();
    window->Release();
    EXPECT_TRUE(buttonGone) << "the element whose handler threw is no longer locked";
    EXPECT_TRUE(windowGone) << "nor is its parent";
    EXPECT_TRUE(painter->Children().empty());
}

// The wheel at (50,50) lies outside a's 5x5 area, yet a still gets the -2 steps before the painter
// does.
TEST_F(ElementTree, WheelReachesEveryElementWithItsSteps) {
    Owned<Probe> a(child("a", log, painter.get(), {0, 0, 5, 5}));
    log.clear();
    bool handled = false;
    TMygfx::DispatchMouse(painter.get(), 0, -2, 50, 50, handled, TMouseEventKind::Wheel);
    EXPECT_EQ((Log{"a wheel -2", "painter wheel -2"}), log);
}

// The two entries are e's press and the painter's press. A paint request wholly outside the
// painter logs nothing, not even the painter itself.
TEST_F(ElementTree, HiddenElementsAreNotPaintedButStillOfferedTheMouse) {
    Owned<Probe> e(child("e", log, painter.get(), {0, 0, 10, 10}, 0, false));
    log.clear();
    painter->PaintTree({0, 0, 100, 80});
    EXPECT_EQ((Log{"painter paint (0,0,100,80)"}), log);
    log.clear();
    bool handled = false;
    dispatchDown(painter.get(), 1, 1, handled);
    EXPECT_EQ(2u, log.size());  // each slot decides itself whether a hidden element reacts
    painter->PaintTree({200, 200, 300, 300});  // outside: nothing at all
    EXPECT_EQ(2u, log.size());
}

// Setting the overlay target starts the render timer once. Painting (15,15,25,25) is local
// (5,5,15,15) in game, which overlaps only the first overlay. That overlay is drawn after game and
// after its child cover, and its Dirty flag is cleared.
TEST_F(ElementTree, ChangedOverlaysAreDeliveredAfterTheirElementPaints) {
    Owned<Probe> game(child("game", log, painter.get(), {10, 10, 60, 60}));
    char targetStandIn = 0;  // only handed through to DrawOverlay, never used as an image
    auto* target = reinterpret_cast<TMyImage*>(&targetStandIn);
    auto overlay = [](TRect src) {
        auto o = std::make_unique<TShrinkRect>();
        o->SourceRect = src;
        return o;
    };
    game->AddOverlay(overlay({0, 0, 10, 10}));
    game->AddOverlay(overlay({20, 20, 30, 30}));
    game->SetOverlayTarget(target);
    EXPECT_EQ(1, painter->renderTimers);
    Owned<Probe> cover(child("cover", log, game.get(), {0, 0, 50, 50}));
    log.clear();
    painter->PaintTree({15, 15, 25, 25});  // local (5,5,15,15): only the first overlaps
    EXPECT_EQ((Log{"painter paint (15,15,25,25)", "game paint (15,15,25,25)", "cover paint (15,15,25,25)",
                   "game overlay (0,0,10,10)"}),
              log);
    EXPECT_FALSE(game->Overlays()[0]->Dirty);
    log.clear();
    // Only the three element paints are logged; neither overlay is drawn.
    painter->PaintTree({20, 20, 30, 30});  // touches the first only at its edge
    EXPECT_EQ(3u, log.size());
    // Forwards to the painter, whose render count goes up by one.
    game->RenderPending();
    EXPECT_EQ(1, painter->renders);
    game->ClearOverlays();
    EXPECT_TRUE(game->Overlays().empty());
}

// The host subtracts its absolute area (10,10,50,50) from the region and reports a hole. before (z
// -1) comes ahead of the host in child order and does not refill the hole. over (z 1) comes after
// and adds its 5x5 back. hiddenOver is hidden and adds nothing. That gives 8000 - 1600 + 25.
TEST_F(ElementTree, HostedWindowsCutHolesThatLaterElementsFillAgain) {
    class Host : public Probe {
    public:
        using Probe::Probe;
        void ShapeWindowRegion(bool& holeCut, TRegion& region) override {
            region.Subtract(AbsRect());
            holeCut = true;
        }
    };
    auto* host = new Host("host", log);
    host->SetSize(40, 40);
    host->SetPosition(10, 10);
    host->Show();
    host->SetParent(painter.get());
    Owned<Probe> hostOwner(host);
    Owned<Probe> before(child("before", log, painter.get(), {0, 0, 20, 20}, -1));
    Owned<Probe> over(child("over", log, painter.get(), {30, 30, 35, 35}, 1));
    Owned<Probe> hiddenOver(child("hiddenOver", log, painter.get(), {40, 40, 45, 45}, 1, false));
    TRegion region({0, 0, 100, 80});
    bool holeCut = false;
    painter->CollectWindowRegion(holeCut, region);
    EXPECT_TRUE(holeCut);
    EXPECT_EQ(100 * 80 - 40 * 40 + 5 * 5, region.Area());
    EXPECT_FALSE(region.Contains(15, 15));  // covered before the host: still a hole
    EXPECT_TRUE(region.Contains(32, 32));
    EXPECT_FALSE(region.Contains(42, 42));
    EXPECT_TRUE(region.Contains(5, 5));
}

// Releasing the parent detaches kid without freeing it: kid loses its parent and painter, and
// kid's Owned still frees it later. Only the parent's area is repainted; kid gets no separate
// entry.
TEST_F(ElementTree, FreeingAnElementDetachesItsChildrenWithoutFreeingThem) {
    bool childGone = false;
    Probe* parent = child("parent", log, painter.get(), {0, 0, 10, 10});
    Owned<Probe> kid(child("kid", log, parent, {0, 0, 5, 5}));
    kid->gone = &childGone;
    painter->invalidated.clear();
    parent->Release();
    EXPECT_FALSE(childGone);
    EXPECT_EQ(nullptr, kid->Parent());
    EXPECT_EQ(nullptr, kid->Painter());
    EXPECT_TRUE(painter->Children().empty());
    EXPECT_EQ((std::vector<std::string>{"(0,0,10,10)"}), painter->invalidated);
}

// A size change asks the painter for at least one new window shape. Setting the same size again
// asks for none.
TEST_F(ElementTree, BoundsChangesAskForANewWindowShape) {
    Owned<Probe> e(child("e", log, painter.get(), {0, 0, 10, 10}));
    painter->shapeChanges = 0;
    e->SetSize(12, 12);
    EXPECT_GE(painter->shapeChanges, 1);
    painter->shapeChanges = 0;
    e->SetSize(12, 12);
    EXPECT_EQ(0, painter->shapeChanges);
}

// The two squares overlap in a 5x5 square, so the union is 100 + 100 - 25 = 175.
TEST(TRegion, UnionAndCutsStayDisjoint) {
    TRegion r;
    r.Add({0, 0, 10, 10});
    r.Add({5, 5, 15, 15});
    EXPECT_EQ(175, r.Area());
    // (2,2,12,12) sticks out of the union at (10,2)-(12,5) and (2,10)-(5,12), 6 each. So the cut
    // removes 100 - 12 = 88 and leaves 87, which the empty Add does not change.
    r.Subtract({2, 2, 12, 12});
    EXPECT_EQ(175 - (100 - 2 * 6), r.Area());  // the cut square sticks out of the union at two corners
    EXPECT_FALSE(r.Contains(5, 5));
    EXPECT_TRUE(r.Contains(1, 1));
    EXPECT_TRUE(r.Contains(14, 14));
    r.Add({});
    EXPECT_EQ(87, r.Area());
}

}  // namespace

}  // namespace my_gfx_element_test
