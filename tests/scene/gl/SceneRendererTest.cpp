#include "scene/gl/SceneRenderer.h"

#include "scene/RenderList.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneWriters.h"
#include "scene/StoredBitmapFont.h"
#include "tests/scene/gl/GlFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace scene_renderer_test {

namespace {

using scenegltest::Face;
using scenegltest::Near;
using scenegltest::Solid;

class SceneRenderer : public scenegltest::OffscreenScene {
protected:
    // A square filling the view, facing the camera at that distance.
    TMeshNode& Wall(float distance, float half = 100) {
        auto& wall = root_.Add<TMeshNode>();
        wall.Mesh = scenegltest::Square(half);
        wall.SetPosition(0, 0, -distance);
        return wall;
    }
    std::uint32_t Middle(const platform::PixelImage& p) const { return p.at(width_ / 2, height_ / 2); }
};

TEST_F(SceneRenderer, FogMixesTowardsItsColourByDepthFromStartToEnd) {
    viewer_->Buffer.Fog = {true, 10, 30, {0, 0, 1, 1}};
    auto& wall = Wall(0);
    wall.Material.Own.NoLighting = true;
    struct Case {
        float depth;
        std::uint32_t expected;
    };
    // White fades into blue: untouched before the start, half way at 20, all fog from the end.
    for (const Case c : {Case{5, 0xFFFFFF}, {10, 0xFFFFFF}, {15, 0xBFBFFF}, {20, 0x8080FF}, {25, 0x4040FF},
                         {30, 0x0000FF}, {60, 0x0000FF}}) {
        SCOPED_TRACE(c.depth);
        wall.SetPosition(0, 0, -c.depth);
        EXPECT_TRUE(Near(Middle(Frame()), c.expected));
    }
    viewer_->Buffer.Fog.Enabled = false;
    EXPECT_TRUE(Near(Middle(Frame()), 0xFFFFFF));
}

TEST_F(SceneRenderer, TextureModesLightAndReflection) {
    auto& wall = Wall(10);
    TSceneMaterial& m = wall.Material.Own;
    auto& sun = root_.Add<TSceneLight>();
    sun.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    sun.Ambient = {0.25f, 0.25f, 0.25f, 1};
    TCubeFaces cube{Face(0xFF0000), Face(0x00FF00), Face(0x0000FF), Face(0xFFFF00), Face(0x00FFFF), Face(0xFF00FF)};
    struct Case {
        const char* what;
        std::function<void()> set;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"unlit diffuse", [&] { m.NoLighting = true; }, 0x80FFFF},
        {"modulate", [&] { m.SetPicture(Solid(4, 4, 0xC86432)); }, 0x646432},
        {"replace ignores colour", [&] { m.TextureMode = TTextureMode::Replace; }, 0xC86432},
        // Blend: the texture's brightness mixes the colour towards the environment colour.
        {"blend", [&] {
             m.TextureMode = TTextureMode::Blend;
             m.EnvColour = {0, 0, 1, 1};
         }, 0x1B9BFF},
        {"lit facing the light", [&] {
             m.SetPicture(nullptr);
             m.NoLighting = false;
             m.Diffuse = {1, 1, 1, 1};
             sun.SetSpotDirection({0, 0, 1});
         }, 0xBFBFBF},
        {"lit from the side: ambient alone", [&] { sun.SetSpotDirection({1, 0, 0}); }, 0x404040},
        {"a hidden light lights nothing", [&] { sun.Visible = false; }, 0xFFFFFF},
        // The view's direction mirrored about a wall facing the eye goes back along +z.
        {"cube reflection", [&] {
             m.Mapping = TTextureMapping::CubeReflection;
             m.Cube = cube;
             m.TextureMode = TTextureMode::Replace;
         }, 0x00FFFF},
        {"cube reflection as a second texture", [&] {
             m.Mapping = TTextureMapping::Uv;
             m.Diffuse = {1, 0.5f, 1, 1};
             m.SecondCubeReflection = true;
             m.SecondCube = cube;
             m.SecondMode = TTextureMode::Modulate;
         }, 0x0080FF},
    };
    m.Diffuse = {0.5f, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_TRUE(Near(Middle(Frame()), c.expected));
    }
}

TEST_F(SceneRenderer, AlphaTestCutsAtHalfWithoutBlendingTheEdge) {
    viewer_->Buffer.BackgroundColour = {1, 0, 0, 1};
    auto& wall = Wall(10, 0.5f);
    // Seen at 10 units the square spans about 43 pixels: left half black, so transparent.
    auto picture = std::make_shared<TPicture>();
    picture->Width = 8;
    picture->Height = 1;
    picture->Pixels = {0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    TSceneMaterial& m = wall.Material.Own;
    m.NoLighting = true;
    m.Wrap = false;
    m.Blending = TBlendingMode::AlphaTest50;
    m.SetImageAlpha(TImageAlpha::SuperBlackTransparent);
    m.SetPicture(picture);
    float left, right, y;
    Project({-0.5f, 0, -10}, left, y);
    Project({0.5f, 0, -10}, right, y);
    const auto image = Frame();
    const int row = height_ / 2;
    // Each row changes from the background to the texture once, at the middle.
    int changes = 0, at = -1;
    for (int x = static_cast<int>(left) + 2; x < static_cast<int>(right) - 2; ++x) {
        const bool before = Near(image.at(x - 1, row), 0xFF0000, 0), now = Near(image.at(x, row), 0xFF0000, 0);
        if (before && !now) ++changes, at = x;
        EXPECT_FALSE(!before && now) << "back to the background at " << x;
    }
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(at, width_ / 2, 2);
    EXPECT_TRUE(Near(image.at(static_cast<int>(right) - 4, row), 0xFFFFFF));
    // Without the test the black half draws black.
    m.Blending = TBlendingMode::Opaque;
    EXPECT_TRUE(Near(Frame().at(static_cast<int>(left) + 4, row), 0x000000));
}

TEST_F(SceneRenderer, AdditiveAddsAndTransparencyMixesFarthestFirst) {
    viewer_->Buffer.BackgroundColour = {100 / 255.0f, 50 / 255.0f, 0, 1};
    auto& near = Wall(10, 0.5f);
    auto& far = Wall(20, 0.5f);
    for (TMeshNode* w : {&near, &far}) {
        w->Material.Own.NoLighting = true;
        w->Material.Own.Blending = TBlendingMode::Additive;
        w->Material.Own.Diffuse = {0.2f, 0.2f, 0.2f, 1};
    }
    far.Visible = false;
    EXPECT_TRUE(Near(Middle(Frame()), 0x976533));  // 100 + 51, 50 + 51, 0 + 51
    far.Visible = true;
    EXPECT_TRUE(Near(Middle(Frame()), 0xCA9866));  // both add
    // Half-transparent red over opaque-ish blue: drawn farthest first, the red lies on top.
    near.Material.Own.Blending = far.Material.Own.Blending = TBlendingMode::Transparency;
    near.Material.Own.Diffuse = {1, 0, 0, 0.5f};
    far.Material.Own.Diffuse = {0, 0, 1, 0.5f};
    EXPECT_TRUE(Near(Middle(Frame()), 0x980C40));  // ((100, 50, 0) / 2 + blue / 2) / 2 + red / 2
}

TEST_F(SceneRenderer, HudSpritesSitAtTheirPixelCentreAndTurnCounterClockwise) {
    // A picture red on its left half, green on its right.
    auto picture = std::make_shared<TPicture>();
    picture->Width = 2;
    picture->Height = 1;
    picture->Pixels = {0xFF0000, 0x00FF00};
    auto& sprite = root_.Add<THudSprite>();
    sprite.X = 40;
    sprite.Y = 30;
    sprite.Width = 20;
    sprite.Height = 10;
    sprite.Material.Own.NoLighting = true;
    sprite.Material.Own.TextureMode = TTextureMode::Replace;
    sprite.Material.Own.Wrap = false;
    sprite.Material.Own.SetPicture(picture);
    // The HUD lies over the world, whatever is near.
    auto& wall = Wall(1);
    wall.Material.Own.NoLighting = true;

    auto image = Frame();
    EXPECT_TRUE(Near(image.at(32, 30), 0xFF0000, 8)) << "left";
    EXPECT_TRUE(Near(image.at(47, 30), 0x00FF00, 8)) << "right";
    EXPECT_TRUE(Near(image.at(40, 26), 0x808000, 40)) << "inside at the top";
    EXPECT_TRUE(Near(image.at(28, 30), 0xFFFFFF)) << "beside it";
    EXPECT_TRUE(Near(image.at(40, 36), 0xFFFFFF)) << "below it";
    // 270 counter-clockwise is a quarter turn clockwise: the left edge goes to the top.
    sprite.Rotation = 270;
    image = Frame();
    EXPECT_TRUE(Near(image.at(40, 22), 0xFF0000, 8)) << "top";
    EXPECT_TRUE(Near(image.at(40, 37), 0x00FF00, 8)) << "bottom";
    EXPECT_TRUE(Near(image.at(32, 30), 0xFFFFFF)) << "where the left end was";
    // The sprite's colour multiplies its material's.
    sprite.Rotation = 0;
    sprite.Material.Own.TextureMode = TTextureMode::Modulate;
    sprite.Colour = {0.5f, 0.5f, 0.5f, 1};
    EXPECT_TRUE(Near(Frame().at(32, 30), 0x800000, 8));
}

TEST_F(SceneRenderer, ObjectsAreMadeAgainAfterEveryRealise) {
    auto& wall = Wall(10);
    wall.Material.Own.NoLighting = true;
    wall.Material.Own.SetPicture(Solid(2, 2, 0x336699));
    EXPECT_TRUE(Near(Middle(Frame()), 0x336699));
    (void)Frame();
    const TSceneRenderer::TCounts first = viewer_->Renderer().Counts();
    EXPECT_EQ(first.Realizes, 1);
    EXPECT_EQ(first.MeshUploads, 1);
    EXPECT_EQ(first.TextureUploads, 1);
    View().realizeAgain();
    EXPECT_TRUE(Near(Middle(Frame()), 0x336699));
    const TSceneRenderer::TCounts second = viewer_->Renderer().Counts();
    EXPECT_EQ(second.Realizes, 2);
    EXPECT_EQ(second.MeshUploads, 2);
    EXPECT_EQ(second.TextureUploads, 2);
    // A new picture is a new texture; the mesh stays.
    wall.Material.Own.SetPicture(Solid(2, 2, 0x996633));
    EXPECT_TRUE(Near(Middle(Frame()), 0x996633));
    EXPECT_EQ(viewer_->Renderer().Counts().TextureUploads, 3);
    EXPECT_EQ(viewer_->Renderer().Counts().MeshUploads, 2);
}

TEST_F(SceneRenderer, DrawsOnlyWhatTheListHolds) {
    auto& wall = Wall(10);
    wall.Material.Own.NoLighting = true;
    auto& holder = root_.Add<TSceneNode>();
    holder.Culling = true;
    auto& aside = holder.Add<TMeshNode>();
    aside.Mesh = scenegltest::Square(1);
    aside.SetPosition(500, 0, -10);  // far outside the view: culled
    (void)Frame();
    EXPECT_EQ(viewer_->Renderer().List().Items().size(), 1u);
    EXPECT_EQ(viewer_->Renderer().Counts().DrawCalls, 1);
    wall.Visible = false;
    EXPECT_TRUE(Near(Middle(Frame()), 0x000000));
    EXPECT_EQ(viewer_->Renderer().Counts().DrawCalls, 0);
}


TEST_F(SceneRenderer, ANameInAStoredFontStandsCentredOnItsNode) {
    // Glyph "I" a white cell, every other character an empty one, all 8 pixels wide.
    TGlyphSheet sheet;
    auto picture = std::make_shared<TPicture>();
    picture->Width = 16;
    picture->Height = 8;
    for (int i = 0; i < 16 * 8; ++i) picture->Pixels.push_back(i % 16 < 8 ? 0xFFFFFF : 0);
    sheet.Glyphs = picture;
    sheet.CharWidth = sheet.CharHeight = 8;
    sheet.CharRects.assign(TGlyphSheet::kCharCount, {0.5f, 0, 1, 1});
    sheet.CharRects['I' - 32] = {0, 0, 0.5f, 1};
    sheet.CharWidths.fill(8);
    TGLStoredBitmapFont font;
    font.LoadFromBytes(WriteGlf(sheet), "PlayerFont.glf");

    auto& label = root_.Add<TFlatText>();
    label.Text = "I I";
    label.Font = &font;
    label.Alignment = THorizontalAlign::Centre;
    label.Layout = TVerticalAlign::Bottom;
    label.Colour = {1, 0, 0, 1};
    label.SetScale(0.02f);  // 24 x 8 units: about 53 x 18 pixels at 10 units
    label.SetPosition(0, -0.05f, -10);
    const auto image = Frame();
    // In the label's own units: "I" over x -12..-4 and 4..12, the space between, all on y 0..8.
    const auto at = [&](float x, float y) {
        float px, py;
        Project({x * 0.02f, -0.05f + y * 0.02f, -10}, px, py);
        const int ix = static_cast<int>(px), iy = static_cast<int>(py);
        EXPECT_TRUE(ix >= 0 && iy >= 0 && ix < width_ && iy < height_) << ix << "," << iy;
        return ix >= 0 && iy >= 0 && ix < width_ && iy < height_ ? image.at(ix, iy) : 0x123456u;
    };
    struct Spot {
        const char* what;
        float x, y;
        std::uint32_t expected;
    };
    for (const Spot s : {Spot{"first I", -8, 4, 0xFF0000}, {"second I", 8, 4, 0xFF0000}, {"the space", 0, 4, 0},
                         {"left of the name", -16, 4, 0}, {"right of the name", 16, 4, 0}, {"below it", -8, -3, 0},
                         {"above it", 8, 11, 0}}) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(Near(at(s.x, s.y), s.expected, 12));
    }
    // A text without a font, or without a picture in its font, draws nothing.
    label.Font = nullptr;
    EXPECT_TRUE(Near(Frame().at(width_ / 2 - 3, height_ / 2), 0));
}

}  // namespace

}  // namespace scene_renderer_test
