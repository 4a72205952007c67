/*
 * Checks TCadencer against a virtual clock. It counts time only while enabled, splits each gap
 * between Progress calls into equal slices no longer than kMaxSlice, and steps the tree under its
 * root once per slice, parent before children. The fixture hands the cadencer its clock and root.
 * Logged nodes append their name and slice length to one shared log, so each test reads step order
 * and sizes back from that log.
 */
#include "scene/Cadencer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cadencer_test {

namespace {

struct Step {
    std::string node;
    double dt;
};

class Cadencer : public testing::Test {
protected:
    // A node that writes its name and each step into the log.
    TSceneNode& Logged(TSceneNode& parent, const std::string& name) {
        auto& n = parent.Add<TSceneNode>();
        n.Name = name;
        // The lambda copies the name, so each node logs its own name; the second argument is
        // ignored.
        n.OnProgress = [this, name](double dt, double) { log.push_back({name, dt}); };
        return n;
    }
    std::vector<double> StepsOf(const std::string& name) const {
        std::vector<double> out;
        for (const Step& s : log)
            if (s.node == name) out.push_back(s.dt);
        return out;
    }

    platform::VirtualClock clock;
    TSceneNode root;
    // Declared after clock and root so both are built before the cadencer that takes them, since
    // members are initialised in declaration order.
    TCadencer cadencer{clock, root};
    std::vector<Step> log;
};

TEST_F(Cadencer, GivesNothingUntilEnabledNorForTimeSpentOff) {
    Logged(root, "car");
    clock.AdvanceMilliseconds(100);
    // The 100 ms before enabling is not counted, and no node is stepped.
    EXPECT_EQ(cadencer.Progress(), 0);
    EXPECT_TRUE(log.empty());
    cadencer.SetEnabled(true);
    clock.AdvanceMilliseconds(40);
    EXPECT_DOUBLE_EQ(cadencer.Progress(), 0.04);
    cadencer.SetEnabled(false);
    clock.AdvanceMilliseconds(500);
    EXPECT_EQ(cadencer.Progress(), 0);
    cadencer.SetEnabled(true);
    clock.AdvanceMilliseconds(20);
    // The 500 ms spent disabled is dropped, so this slice is only the 20 ms after re-enabling; the
    // total is 0.04 + 0.02 = 0.06 s.
    EXPECT_DOUBLE_EQ(cadencer.Progress(), 0.02);
    EXPECT_EQ(StepsOf("car"), (std::vector<double>{0.04, 0.02}));
    EXPECT_DOUBLE_EQ(cadencer.CurrentTime(), 0.06);
}

TEST_F(Cadencer, CutsLongFramesIntoEqualBoundedSlices) {
    Logged(root, "car");
    cadencer.SetEnabled(true);
    struct Case {
        int gapMs;
        int slices;
        double each;
    };
    // A 1.2 s stall counts as 0.25 s, in five slices: the camera's approach and the car's speed
    // factor (1 - Dt) stay in range.
    for (const Case c : {Case{1200, 5, 0.05}, {250, 5, 0.05}, {120, 3, 0.04}, {50, 1, 0.05}, {51, 2, 0.0255},
                         {16, 1, 0.016}, {0, 0, 0}}) {
        SCOPED_TRACE(c.gapMs);
        // The clock keeps running across cases, so each case measures only its own gap and clears
        // what the previous case logged.
        log.clear();
        clock.AdvanceMilliseconds(c.gapMs);
        // Slice counts are the fewest equal slices of at most 0.05 s: 120 ms needs 3 of 0.04, 51
        // ms needs 2 of 0.0255, and a zero gap steps nothing.
        EXPECT_NEAR(cadencer.Progress(), c.slices * c.each, 1e-12);
        const auto steps = StepsOf("car");
        ASSERT_EQ(steps.size(), static_cast<std::size_t>(c.slices));
        for (const double dt : steps) {
            EXPECT_NEAR(dt, c.each, 1e-12);
            EXPECT_LE(dt, TCadencer::kMaxSlice + 1e-12);
        }
    }
}

TEST_F(Cadencer, StepsParentsBeforeChildrenInOrder) {
    auto& track = Logged(root, "track");
    Logged(track, "car0");
    Logged(Logged(track, "car1"), "wheel");
    Logged(root, "camera");
    cadencer.SetEnabled(true);
    clock.AdvanceMilliseconds(20);
    cadencer.Progress();
    std::vector<std::string> order;
    for (const Step& s : log) order.push_back(s.node);
    // Depth first: a node, then its whole subtree, then its next sibling in the order added.
    EXPECT_EQ(order, (std::vector<std::string>{"track", "car0", "car1", "wheel", "camera"}));
}

TEST_F(Cadencer, NodesMayComeAndGoDuringAStep) {
    auto& first = Logged(root, "first");
    auto& doomed = Logged(root, "doomed");
    Logged(doomed, "doomed child");
    Logged(root, "last");
    // The first frees its sibling (with its child) and adds a node of its own, once.
    first.OnProgress = [&, done = false](double dt, double) mutable {
        log.push_back({"first", dt});
        if (done) return;
        done = true;
        // At this moment the root's children are first, doomed, last, so index 1 is doomed;
        // freeing it takes its child too.
        root.Child(1).Free();
        Logged(root, "newcomer");
    };
    cadencer.SetEnabled(true);
    clock.AdvanceMilliseconds(100);  // two slices
    cadencer.Progress();
    // Doomed is freed before its turn in the first slice, so neither it nor its child is ever
    // stepped, while last still gets both slices.
    EXPECT_TRUE(StepsOf("doomed").empty());
    EXPECT_TRUE(StepsOf("doomed child").empty());
    EXPECT_EQ(StepsOf("last").size(), 2u);
    EXPECT_EQ(StepsOf("newcomer").size(), 1u);  // from the next slice on
    EXPECT_EQ(StepsOf("first").size(), 2u);
}

TEST_F(Cadencer, ANodeMayFreeItselfAndTheRootMayGo) {
    auto& self = root.Add<TSceneNode>();
    int steps = 0;
    self.OnProgress = [&](double, double) {
        ++steps;
        self.Free();  // the last thing it does
    };
    auto branch = std::make_unique<TSceneNode>();
    TCadencer other(clock, *branch);
    other.SetEnabled(true);
    cadencer.SetEnabled(true);
    // 100 ms is two slices, but a node gone after the first slice gets no second step.
    clock.AdvanceMilliseconds(100);
    cadencer.Progress();
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(root.Count(), 0u);
    // The other cadencer's root is destroyed under it; its next Progress must still return without
    // a fatal failure.
    branch.reset();
    EXPECT_NO_FATAL_FAILURE(other.Progress());
}

}  // namespace

}  // namespace cadencer_test
