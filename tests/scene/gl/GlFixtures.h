#pragma once
// A scene drawn offscreen: a headless window of the test's size with an offscreen GL view in
// it, a viewer drawing root as camera sees it, and what the frame shows.
#include "platform/GlViewOffscreen.h"
#include "platform/HeadlessWindowBackend.h"
#include "scene/Picture.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneNode.h"
#include "scene/gl/SceneViewer.h"
#include "tests/support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace scenegltest {

using OffscreenMaker = platform::OffscreenGlViewMaker;

struct NoEvents final : platform::WindowEvents {};

// 0x00RRGGBB of a pixel of the program's form (the fourth byte dropped).
inline std::uint32_t Rgb(std::uint32_t pixel) { return pixel & 0x00FFFFFFu; }
inline int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
// Channel by channel within tolerance.
inline ::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    if (std::abs(Red(actual) - Red(expected)) <= tolerance && std::abs(Green(actual) - Green(expected)) <= tolerance &&
        std::abs(Blue(actual) - Blue(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "%06X, %06X wanted", Rgb(actual), Rgb(expected));
    return ::testing::AssertionFailure() << text;
}

class OffscreenScene : public ::testing::Test, protected test::VirtualTimers {
protected:
    explicit OffscreenScene(int width = 128, int height = 96) : width_(width), height_(height) {
        window_ = windows_.createWindow(events_);
        window_->setBounds({0, 0, width, height});
        window_->setVisible(true);
        viewer_ = std::make_unique<TSceneViewer>(*window_, clock_, platform::GlViewOptions{true}, maker_.Maker());
        viewer_->View().view().setBounds({0, 0, width, height});
        viewer_->View().view().setVisible(true);
        camera_ = &root_.Add<TSceneCamera>();
        camera_->SetDirection({0, 0, -1});
        camera_->DepthOfView = 500;
        viewer_->Root = &root_;
        viewer_->Camera = camera_;
        viewer_->Buffer.BackgroundColour = {0, 0, 0, 1};
    }
    ~OffscreenScene() override { viewer_.reset(); }

    platform::OffscreenGlView& View() { return *maker_.last; }
    // One frame of the display, then what it shows.
    platform::PixelImage Frame() {
        EXPECT_TRUE(View().drawFrame());
        platform::PixelImage out;
        EXPECT_TRUE(View().readPixels(out));
        return out;
    }
    // Where an absolute point lands in the picture, in pixels from the top-left corner.
    void Project(const TVector& p, float& x, float& y) const {
        const TVector clip = camera_->ProjectionMatrix(width_, height_) * (camera_->ViewMatrix() * TVector(p.X, p.Y, p.Z, 1));
        x = (clip.X / clip.W * 0.5f + 0.5f) * static_cast<float>(width_);
        y = (0.5f - clip.Y / clip.W * 0.5f) * static_cast<float>(height_);
    }

    int width_, height_;
    platform::HeadlessWindowSystem windows_;
    NoEvents events_;
    std::unique_ptr<platform::Window> window_;
    OffscreenMaker maker_;
    std::unique_ptr<TSceneViewer> viewer_;
    TSceneNode root_;
    TSceneCamera* camera_ = nullptr;
};

// A square of side 2 x half in the xy plane about the origin, facing +z, with texture
// coordinates over the whole picture (v up, as model files count).
std::shared_ptr<const TMeshData> Square(float half = 1);
// A W x H picture all of 0x00RRGGBB.
std::shared_ptr<const TPicture> Solid(int w, int h, std::uint32_t rgb);
// A 2 x 2 cube face all of 0x00RRGGBB, opaque.
std::shared_ptr<const TImageRGBA> Face(std::uint32_t rgb);

}  // namespace scenegltest
