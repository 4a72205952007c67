/*
 * Tests how a scene viewer steps a cadencer from drawn frames and lets a timer step it while no
 * frames come, how its frames-per-second text is counted, and what happens with a view that never
 * draws or with no GL view maker. The last test covers a scene root destroyed while the viewer
 * still points at it. The fixture attaches a cadencer to the viewer and records each progress
 * step, so the tests can sum the time the scene was given.
 */
#include "scene/gl/SceneViewer.h"

#include "scene/Cadencer.h"
#include "tests/scene/gl/GlFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace scene_viewer_test {

namespace {

class SceneViewer : public scenegltest::OffscreenScene {
protected:
    SceneViewer() {
        viewer_->Cadencer = &cadencer_;
        auto& car = root_.Add<TSceneNode>();
        car.OnProgress = [this](double dt, double) { steps_.push_back(dt); };
        cadencer_.SetEnabled(true);
    }
    // The body runs before cadencer_ is destroyed and before the base's viewer, so the viewer
    // never keeps a pointer to a destroyed cadencer.
    ~SceneViewer() override { viewer_->Cadencer = nullptr; }
    double Given() const {
        double sum = 0;
        for (const double dt : steps_) sum += dt;
        return sum;
    }
    TCadencer cadencer_{clock_, root_};
    std::vector<double> steps_;
};

TEST_F(SceneViewer, FramesStepTheCadencerAndATimerTakesOverWhenTheyStop) {
    // Frames of the display step the race, the timer stays out of it.
    for (int i = 0; i < 3; ++i) {
        // Three 16 ms frames give three steps, 0.048 s in all.
        Advance(16);
        ASSERT_TRUE(View().drawFrame());
    }
    EXPECT_EQ(steps_.size(), 3u);
    EXPECT_NEAR(Given(), 0.048, 1e-9);
    EXPECT_EQ(viewer_->FramesDrawn(), 3);
    // The window is minimised: no frames. From 50 ms on the timer steps every 20 ms.
    window_->minimize();
    EXPECT_FALSE(View().drawFrame());
    Advance(20);
    Advance(20);
    EXPECT_EQ(steps_.size(), 3u) << "40 ms without a frame";
    Advance(20);
    // No step at 40 ms without frames; at 60 ms one step covers the whole gap: 0.048 + 0.060 =
    // 0.108.
    EXPECT_NEAR(Given(), 0.108, 1e-9) << "60 ms without a frame";
    for (int i = 0; i < 10; ++i) Advance(20);
    // The race went on the whole time, to the millisecond.
    EXPECT_NEAR(Given(), 0.048 + 0.26, 1e-9);
    EXPECT_EQ(viewer_->FramesDrawn(), 3);
    // Frames again: the timer stands back.
    window_->restore();
    Advance(16);
    ASSERT_TRUE(View().drawFrame());
    const std::size_t before = steps_.size();
    Advance(20);
    // Once frames come again, a 20 ms advance adds no timer step.
    EXPECT_EQ(steps_.size(), before);
}

TEST_F(SceneViewer, FramesPerSecondCountsWhatWasDrawnSinceTheLastAsking) {
    for (int i = 0; i < 30; ++i) {
        Advance(16);
        ASSERT_TRUE(View().drawFrame());
    }
    Advance(20);  // 500 ms in all
    // 30 frames in 500 ms is 60 per second, printed with two decimals and a comma; asking again at
    // once gives 0 because the count restarts at each asking.
    EXPECT_EQ(viewer_->FramesPerSecondText(), "60,00 FPS");
    EXPECT_EQ(viewer_->FramesPerSecondText(), "0,00 FPS");
    Advance(1000);
    ASSERT_TRUE(View().drawFrame());
    EXPECT_EQ(viewer_->FramesPerSecondText(), "1,00 FPS");
}

TEST_F(SceneViewer, AViewThatNeverDrawsStillRunsTheRaceAndAMissingOneSaysWhy) {
    auto never = std::make_unique<TSceneViewer>(*window_, clock_, platform::GlViewOptions{},
                                                platform::MakeNeverDrawingGlView);
    EXPECT_TRUE(never->Available());
    TSceneNode other;
    TCadencer cadencer(clock_, other);
    int steps = 0;
    other.Add<TSceneNode>().OnProgress = [&](double, double) { ++steps; };
    cadencer.SetEnabled(true);
    never->Cadencer = &cadencer;
    for (int i = 0; i < 10; ++i) Advance(20);
    EXPECT_GT(steps, 0);
    // Ten 20 ms ticks give 0.2 s of cadencer time although the view draws nothing.
    EXPECT_NEAR(cadencer.CurrentTime(), 0.2, 1e-9);  // from 60 ms on, every tick
    never->Cadencer = nullptr;

    const platform::GlViewMaker before = GlViewMaker();
    // With an empty maker the viewer has no view and says why; the maker is restored at once for
    // the fixture's own viewer.
    SetGlViewMaker({});
    TSceneViewer none(*window_, clock_);
    SetGlViewMaker(before);
    EXPECT_FALSE(none.Available());
    EXPECT_EQ(none.View().failure(), "OpenGL is not available!");
}

TEST_F(SceneViewer, AGoneSceneShowsTheBackground) {
    auto scene = std::make_unique<TSceneNode>();
    auto& camera = scene->Add<TSceneCamera>();
    auto& wall = scene->Add<TMeshNode>();
    wall.Mesh = scenegltest::Square(100);
    wall.Material.Own.NoLighting = true;
    wall.SetPosition(0, 0, -10);
    camera.SetDirection({0, 0, -1});
    viewer_->Root = scene.get();
    viewer_->Camera = &camera;
    viewer_->Buffer.BackgroundColour = {0, 0.5f, 0, 1};
    EXPECT_TRUE(scenegltest::Near(Frame().at(10, 10), 0xFFFFFF));
    // The viewer's Root still names the destroyed node; the frame shows only the background, 0.5
    // green being 0x80.
    scene.reset();
    EXPECT_TRUE(scenegltest::Near(Frame().at(10, 10), 0x008000));
}

}  // namespace

}  // namespace scene_viewer_test
