/*
 * Checks that a scene viewer hosted in a real on-screen window shows the same picture its
 * offscreen view draws, and still does after its GL view moves under another window. The expected
 * image is made first, with a headless window system and an offscreen maker. Then two real windows
 * are opened, and the view is placed at the same bounds in the first. The screen is captured and
 * compared with Differing until fewer than 2% of the pixels differ. Scene builds the content and
 * Show wires it into either viewer, while Backdrop fills each host window with a flat colour
 * around the view.
 */
#include "scene/gl/SceneViewer.h"

#include "platform/Clock.h"
#include "platform/GlViewOffscreen.h"
#include "platform/GtkWindowBackend.h"
#include "platform/HeadlessWindowBackend.h"
#include "scene/SceneMaterials.h"
#include "tests/scene/gl/GlFixtures.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace scene_viewer_gtk_test {

using platform::PixelImage;
using platform::Rect;

namespace {

// Paints the whole host area one colour, sized for the 160 x 120 windows made here; window must be
// set after createWindow and before any paint.
struct Backdrop final : platform::WindowEvents {
    void paint(const Rect& area) override {
        std::vector<std::uint32_t> pixels(160 * 120, 0x203040);
        window->present(pixels, 160, area);
    }
    platform::Window* window = nullptr;
};

// A lit, fogged scene: a grey floor going into the distance, a red block on it, a HUD square.
struct Scene {
    // camera refers into root's children, so root must be declared first: members are initialised
    // in declaration order.
    TSceneNode root;
    TSceneCamera& camera = root.Add<TSceneCamera>();
    Scene() {
        camera.SetPosition(0, 2, 6);
        camera.SetDirection({0, -0.25f, -1});
        camera.DepthOfView = 100;
        auto& sun = root.Add<TSceneLight>();
        sun.SetSpotDirection({0.3f, 1, 0.5f});
        sun.Diffuse = {0.8f, 0.8f, 0.8f, 1};
        sun.Ambient = {0.2f, 0.2f, 0.2f, 1};
        auto& floor = root.Add<TMeshNode>();
        floor.Mesh = scenegltest::Square(30);
        floor.SetUp({0, 0, -1});  // the square's face, +z, turned up
        floor.SetDirection({0, 1, 0});
        floor.Material.Own.Diffuse = {0.7f, 0.7f, 0.7f, 1};
        auto& block = root.Add<TMeshNode>();
        block.Mesh = scenegltest::Square(1);
        block.SetPosition(0, 1, -4);
        block.Material.Own.Diffuse = {0.9f, 0.1f, 0.1f, 1};
        auto& hud = root.Add<THudSprite>();
        hud.X = 20;
        hud.Y = 16;
        hud.Width = 24;
        hud.Height = 16;
        hud.Material.Own.Diffuse = {0.1f, 0.9f, 0.2f, 1};
    }
    void Show(TSceneViewer& viewer) const {
        // Show is const, so the root's address is cast to the non-const pointer that Root takes.
        viewer.Root = const_cast<TSceneNode*>(&root);
        viewer.Camera = &camera;
        viewer.Buffer.BackgroundColour = {0.5f, 0.5f, 0.5f, 1};
        // Fog from 6 to 40 in the background's grey, so the far floor fades into the backdrop.
        viewer.Buffer.Fog = {true, 6, 40, {0.5f, 0.5f, 0.5f, 1}};
    }
};

// The share of pixels whose channels differ by more than 24.
double Differing(const PixelImage& a, const PixelImage& b) {
    // Images of different sizes count as wholly different instead of being compared pixel by
    // pixel.
    if (a.width != b.width || a.height != b.height) return 1;
    int off = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const std::uint32_t p = a.pixels[i], q = b.pixels[i];
        // Only the three low bytes are compared, and a pixel counts once however many channels
        // differ; 0x203040 against 0x203059 differs by 25 in the low byte, so it counts.
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 24) {
                ++off;
                break;
            }
    }
    return static_cast<double>(off) / static_cast<double>(a.pixels.size());
}

TEST(SceneViewerGtk, AHostedAreaShowsWhatTheOffscreenViewDrawsAlsoAfterAMove) {
    // The offscreen picture of the scene, 128 x 96.
    PixelImage expected;
    {
        platform::HeadlessWindowSystem headless;
        Backdrop events;
        auto window = headless.createWindow(events);
        events.window = window.get();
        window->setBounds({0, 0, 160, 120});
        window->setVisible(true);
        scenegltest::OffscreenMaker maker;
        TSceneViewer viewer(*window, platform::SystemClock(), {true}, maker.Maker());
        Scene scene;
        scene.Show(viewer);
        // The view sits at (16, 12) inside its window and is 128 x 96, the size of the expected
        // image.
        viewer.View().view().setBounds({16, 12, 128, 96});
        viewer.View().view().setVisible(true);
        ASSERT_TRUE(maker.last->drawFrame());
        ASSERT_TRUE(maker.last->readPixels(expected));
    }

    test::RealDisplay display;
    if (!display.Open({.trueColour = true})) GTEST_SKIP() << display.Missing();  // it reads the screen

    Backdrop firstEvents, secondEvents;
    auto first = display.System().createWindow(firstEvents);
    auto second = display.System().createWindow(secondEvents);
    firstEvents.window = first.get();
    secondEvents.window = second.get();
    // Window origin plus the view's offset gives the screen rectangles captured below: (40 + 16,
    // 40 + 12) = (56, 52) here, (300 + 16, 60 + 12) = (316, 72) for the second window.
    first->setBounds({40, 40, 160, 120});
    second->setBounds({300, 60, 160, 120});
    Scene scene;
    TSceneViewer viewer(*first, platform::SystemClock(), {true}, platform::MakeGtkGlView);
    ASSERT_TRUE(viewer.Available()) << viewer.View().failure();
    // Realised before its window shows.
    EXPECT_TRUE(viewer.View().realized());
    const platform::GlContextInfo info = viewer.View().info();
    // major * 10 + minor of at least 33 means a context of version 3.3 or later; a core profile is
    // also required.
    EXPECT_GE(info.major * 10 + info.minor, 33);
    EXPECT_TRUE(info.core);
    scene.Show(viewer);
    viewer.View().view().setBounds({16, 12, 128, 96});
    viewer.View().view().setVisible(true);
    first->setVisible(true);
    second->setVisible(true);

    const auto shows = [&](const Rect& at, int framesBefore) {
        double off = 1;
        const bool done = test::PumpUntil(
            [&] {
                // A capture is compared only once three frames past framesBefore have been drawn;
                // the check then repeats until under 2% differ or 60 seconds pass.
                if (viewer.FramesDrawn() < framesBefore + 3) return false;
                off = Differing(platform::CaptureScreen(at), expected);
                return off < 0.02;
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(done) << off * 100 << "% of the pixels differ";
    };
    shows({56, 52, 128, 96}, 0);
    EXPECT_GE(viewer.View().info().depthBits, 16);
    EXPECT_EQ(viewer.View().info().stencilBits, 8);
    PixelImage read;
    // The view's own read-back must match the offscreen picture as the screen capture does.
    ASSERT_TRUE(viewer.View().readPixels(read));
    EXPECT_LT(Differing(read, expected), 0.02);

    // Into the other window: a new context, everything made again, the same picture there.
    const int drawn = viewer.FramesDrawn();
    // Reparenting into the second window needs a new realise; waiting for the second one makes
    // sure the later capture shows the rebuilt objects.
    viewer.View().view().setParent(*second);
    ASSERT_TRUE(test::PumpUntil([&] { return viewer.Renderer().Counts().Realizes >= 2; }, std::chrono::seconds(60)));
    shows({316, 72, 128, 96}, drawn);
    // The upload count runs on across both realises, so it is not reset by the move.
    EXPECT_EQ(viewer.Renderer().Counts().MeshUploads, 4);
}

}  // namespace

}  // namespace scene_viewer_gtk_test
