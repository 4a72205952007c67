#include "scene/AnimatedSprite.h"
#include "scene/ShadowPlane.h"
#include "scene/SkyBox.h"
#include "scene/WaterPlane.h"
#include "scene/gl/SceneRenderer.h"
#include "tests/scene/gl/GlFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace scene_layers_test {

namespace {

using scenegltest::Face;
using scenegltest::Near;
using scenegltest::Solid;

class SceneLayers : public scenegltest::OffscreenScene {
protected:
    // The view sees 39.6 degrees across, as a program's view of any width does.
    SceneLayers() { camera_->FocalLength = static_cast<float>(width_) / 800 * 50; }
    std::uint32_t Middle(const platform::PixelImage& p) const { return p.at(width_ / 2, height_ / 2); }
    std::uint32_t At(const platform::PixelImage& image, const TVector& p) const {
        float x = 0, y = 0;
        Project(p, x, y);
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        EXPECT_TRUE(ix >= 0 && iy >= 0 && ix < width_ && iy < height_) << ix << "," << iy;
        return ix >= 0 && iy >= 0 && ix < width_ && iy < height_ ? image.at(ix, iy) : 0x123456u;
    }
    TMaterialLibrary library_;
};

TEST_F(SceneLayers, TheSkyShowsItsFacesRoundTheEyeBehindEverything) {
    struct Side {
        TSkyBox::TFace face;
        const char* name;
        std::uint32_t colour;
        TVector look;
    };
    const Side sides[] = {
        {TSkyBox::Back, "_BK", 0xFF0000, {0, 0, -1}},  {TSkyBox::Front, "_FR", 0x00FF00, {0, 0, 1}},
        {TSkyBox::Left, "_LF", 0x0000FF, {-1, 0, 0}},  {TSkyBox::Right, "_RT", 0xFFFF00, {1, 0, 0}},
        {TSkyBox::Top, "_UP", 0x00FFFF, {0, 1, 0.01f}}, {TSkyBox::Bottom, "_DN", 0xFF00FF, {0, -1, 0.01f}},
    };
    auto& sky = root_.Add<TSkyBox>();
    sky.Library = &library_;
    for (const Side& s : sides) {
        TSceneMaterial& m = library_.Add(s.name);
        m.SetPicture(Solid(2, 2, s.colour));
        sky.MatName(s.face) = s.name;
    }
    // Light and fog leave the sky alone.
    auto& sun = root_.Add<TSceneLight>();
    sun.SetSpotDirection({1, 0, 0});
    viewer_->Buffer.Fog = {true, 1, 2, {0.5f, 0.5f, 0.5f, 1}};
    for (const TVector eye : {TVector(0, 0, 0), TVector(300, -40, 900)}) {
        camera_->SetPosition(eye);
        for (const Side& s : sides) {
            SCOPED_TRACE(s.name);
            camera_->SetDirection(s.look);
            EXPECT_TRUE(Near(Middle(Frame()), s.colour));
        }
    }
    // The box turns with its node: its back now lies along -x.
    camera_->SetPosition(0, 0, 0);
    sky.SetDirection({1, 0, 0});
    camera_->SetDirection({-1, 0, 0});
    EXPECT_TRUE(Near(Middle(Frame()), 0xFF0000));

    // The back face's picture stands upright as seen: its top-left quarter at the top left.
    sky.ResetRotations();
    camera_->SetDirection({0, 0, -1});
    auto quarters = std::make_shared<TPicture>();
    quarters->Width = quarters->Height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) quarters->Pixels.push_back(y < 32 ? (x < 32 ? 0xFF0000u : 0x00FF00u) : (x < 32 ? 0x0000FFu : 0xFFFFFFu));
    library_.Find("_BK")->Wrap = false;
    library_.Find("_BK")->SetPicture(quarters);
    viewer_->Buffer.Fog.Enabled = false;
    auto image = Frame();
    EXPECT_TRUE(Near(image.at(width_ / 2 - 8, height_ / 2 - 8), 0xFF0000, 8));
    EXPECT_TRUE(Near(image.at(width_ / 2 + 8, height_ / 2 - 8), 0x00FF00, 8));
    EXPECT_TRUE(Near(image.at(width_ / 2 - 8, height_ / 2 + 8), 0x0000FF, 8));
    EXPECT_TRUE(Near(image.at(width_ / 2 + 8, height_ / 2 + 8), 0xFFFFFF, 8));

    // Drawn without depth: a wall far beyond the box still shows, and a face without its
    // material shows the background.
    library_.Find("_BK")->SetPicture(Solid(2, 2, 0xFF0000));
    auto& wall = root_.Add<TMeshNode>();
    wall.Mesh = scenegltest::Square(10);
    wall.Material.Own.NoLighting = true;
    wall.Material.Own.Diffuse = {0.2f, 0.4f, 0.6f, 1};
    wall.SetPosition(0, 0, -450);
    image = Frame();
    EXPECT_TRUE(Near(Middle(image), 0x336699));
    EXPECT_TRUE(Near(image.at(2, 2), 0xFF0000));
    wall.Visible = false;
    sky.MatName(TSkyBox::Back) = "missing";
    EXPECT_TRUE(Near(Middle(Frame()), 0x000000));
}

TEST_F(SceneLayers, WaterReflectsTheCubeOrShowsItsPictureAndRipplesBendTheReflection) {
    // The eye above the water, looking straight down on it.
    camera_->SetDirection({0, -1, 0});
    auto& water = root_.Add<TWaterPlane>();
    water.RainTimeInterval = 0;
    water.SetPosition(0, -10, 0);
    water.SetScale(30);
    TSceneMaterial& m = water.Material.Own;
    m.NoLighting = true;
    // Without reflections: the picture times the water's colour.
    m.SetPicture(Solid(2, 2, 0xFFFFFF));
    m.Diffuse = {0.5f, 0.5f, 1, 1};
    m.TextureScale = {10, 10, 10, 0};
    EXPECT_TRUE(Near(Middle(Frame()), 0x8080FF));
    // With them: the view mirrored off still water goes straight up, into the top face.
    m.Mapping = TTextureMapping::CubeReflection;
    m.TextureMode = TTextureMode::Replace;
    m.Cube = {Face(0xFF0000), Face(0x00FF00), Face(0x0000FF), Face(0xFFFF00), Face(0x00FFFF), Face(0xFF00FF)};
    auto image = Frame();
    int blue = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) blue += Near(image.at(x, y), 0x0000FF) ? 1 : 0;
    EXPECT_EQ(blue, width_ * height_);
    // A drop's rings tilt the surface: round them the mirrored view reaches the side faces.
    water.Drop(64, 64, 4000);
    for (int i = 0; i < 6; ++i) water.Simulate();
    image = Frame();
    blue = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) blue += Near(image.at(x, y), 0x0000FF) ? 1 : 0;
    EXPECT_LT(blue, width_ * height_ * 9 / 10);
    EXPECT_GT(blue, width_ * height_ / 4) << "the water away from the rings stays still";
}

TEST_F(SceneLayers, APlaneRepeatsItsPictureByItsTilesAndFollowsTheMovingOffset) {
    auto stripes = std::make_shared<TPicture>();
    stripes->Width = 2;
    stripes->Height = 1;
    stripes->Pixels = {0xFF0000, 0x00FF00};
    auto& plane = root_.Add<TPlane>();
    plane.Width = 6;
    plane.Height = 4;
    plane.XTiles = 2;
    plane.SetPosition(0, 0, -10);
    plane.Material.Own.NoLighting = true;
    plane.Material.Own.SetPicture(stripes);
    struct Case {
        float offset;
        std::array<std::uint32_t, 4> bands;  // left to right, at the middle of each quarter
    };
    for (const Case c : {Case{0, {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}}, {0.5f, {0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000}}}) {
        SCOPED_TRACE(c.offset);
        plane.Material.Own.TextureOffset = {c.offset, 0, 0, 0};
        const auto image = Frame();
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(Near(At(image, {-3 + 0.75f + 1.5f * static_cast<float>(q), 0, -10}), c.bands[static_cast<std::size_t>(q)], 24))
                << q;
    }
}

TEST_F(SceneLayers, AShadowDarkensEachPixelOnceAndStaysOnItsPlane) {
    // A white ground across the view, the shadow plane just over it, two casters 5 units above
    // it; the sun up and to the right throws their shadows 5 units to the left.
    auto& ground = root_.Add<TMeshNode>();
    ground.Mesh = scenegltest::Square(20);
    ground.Material.Own.NoLighting = true;
    ground.SetPosition(0, 0, -20);
    auto& sun = root_.Add<TSceneLight>();
    sun.SetSpotDirection({1, 0, 1});
    sun.Shining = true;
    auto& layer = root_.Add<TSceneNode>();
    layer.DepthTest = false;
    auto& shadow = layer.Add<TShadowPlane>();
    shadow.SetPosition(-1, 0, -19.9f);
    shadow.Width = 4;  // x -3 .. 1
    shadow.Height = 10;
    shadow.Light = &sun;
    auto& car = root_.Add<TSceneNode>();
    car.SetPosition(0, 0, -14.9f);
    for (const float x : {3.0f, 4.0f}) {
        auto& box = car.Add<TMeshNode>();
        box.Mesh = scenegltest::Square(1);
        box.SetPosition(x, x - 3.5f, 0);
        box.Material.Own.NoLighting = true;
        box.Material.Own.Diffuse = {0, 0, 1, 1};
    }
    shadow.Casters = &car;
    // The shadows: x -3..-1 at y -1.5..0.5 and -2..0 at y -0.5..1.5; the plane ends at x 1.
    const auto image = Frame();
    struct Spot {
        const char* what;
        TVector at;
        std::uint32_t expected;
    };
    for (const Spot s : {Spot{"one caster", {-2.5f, -1, -19.9f}, 0x999999}, {"two casters, once", {-1.5f, 0, -19.9f}, 0x999999},
                         {"the other", {-0.5f, 1, -19.9f}, 0x999999}, {"open ground", {-2.5f, 1.2f, -19.9f}, 0xFFFFFF},
                         {"a caster itself", {3, -0.5f, -14.9f}, 0x0000FF}}) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(Near(At(image, s.at), s.expected, 3));
    }
    // Off the plane's side nothing falls: a plane 1 unit wide keeps only its strip.
    shadow.Width = 1;  // x -1.5 .. -0.5
    const auto narrow = Frame();
    EXPECT_TRUE(Near(At(narrow, {-2.5f, -1, -19.9f}), 0xFFFFFF, 3));
    EXPECT_TRUE(Near(At(narrow, {-1, 0, -19.9f}), 0x999999, 3));
    // A light from below casts nothing.
    sun.SetSpotDirection({0, 0, -1});
    EXPECT_TRUE(Near(At(Frame(), {-1, 0, -19.9f}), 0xFFFFFF, 3));
}

TEST_F(SceneLayers, SpritesFaceTheEyeShowTheirFrameAndAddWhereTheMaterialSays) {
    viewer_->Buffer.BackgroundColour = {0.25f, 0.25f, 0.25f, 1};
    // A sheet of three frames: red, green, blue, 32 pixels each.
    auto sheet = std::make_shared<TPicture>();
    sheet->Width = 96;
    sheet->Height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x) sheet->Pixels.push_back(x < 32 ? 0x800000u : x < 64 ? 0x008000u : 0x000080u);
    TSceneMaterial& fx = library_.Add("fx");
    fx.Blending = TBlendingMode::Additive;
    fx.TextureMode = TTextureMode::Replace;
    fx.Wrap = false;
    fx.SetPicture(sheet);
    auto& sprite = root_.Add<TAnimatedSprite>();
    sprite.Material.Library = &library_;
    sprite.Material.LibMaterialName = "fx";
    sprite.FrameWidth = sprite.FrameHeight = 32;
    sprite.EndFrame = 2;
    sprite.PixelRatio = 16;  // 2 units a side
    sprite.SetPosition(0, 0, -10);
    // Additive: the frame's colour adds to what lies behind.
    EXPECT_TRUE(Near(Middle(Frame()), 0xC04040));
    sprite.DoProgress(0.04, 0);
    EXPECT_TRUE(Near(Middle(Frame()), 0x40C040));
    // Seen from the side it still faces the eye, as wide as before.
    camera_->SetPosition(10, 0, -10);
    camera_->SetDirection({-1, 0, 0});
    auto image = Frame();
    EXPECT_TRUE(Near(Middle(image), 0x40C040));
    EXPECT_TRUE(Near(At(image, {0, 0, -10 + 0.8f}), 0x40C040)) << "inside its width";
    EXPECT_TRUE(Near(At(image, {0, 0, -10 + 1.3f}), 0x404040)) << "beyond it";
    // Two add on one another; a transparent sprite before them mixes over both.
    camera_->SetPosition(0, 0, 0);
    camera_->SetDirection({0, 0, -1});
    auto& near = root_.Add<TAnimatedSprite>();
    near.Material.Own.Blending = TBlendingMode::Transparency;
    near.Material.Own.Diffuse = {1, 1, 1, 0.5f};
    near.Material.Own.TextureMode = TTextureMode::Modulate;
    near.Material.Own.NoLighting = true;
    near.Material.Own.SetPicture(Solid(32, 32, 0xFFFFFF));
    near.PixelRatio = 32;
    near.SetPosition(0, 0, -5);  // first in no list: the tree has it last, the eye nearest
    auto& second = root_.Add<TAnimatedSprite>();
    second.Material.Library = &library_;
    second.Material.LibMaterialName = "fx";
    second.FrameWidth = second.FrameHeight = 32;
    second.PixelRatio = 16;
    second.SetPosition(0, 0, -20);
    near.Visible = false;
    EXPECT_TRUE(Near(Middle(Frame()), 0xC0C040));  // background + red + green
    near.Visible = true;
    EXPECT_TRUE(Near(Middle(Frame()), 0xDFDF9F, 3));  // half white over that
}

TEST_F(SceneLayers, ASpriteTurnsCounterClockwiseAsSeen) {
    auto halves = std::make_shared<TPicture>();
    halves->Width = 2;
    halves->Height = 1;
    halves->Pixels = {0xFF0000, 0x00FF00};
    auto& sprite = root_.Add<TAnimatedSprite>();
    sprite.Material.Own.TextureMode = TTextureMode::Replace;
    sprite.Material.Own.Wrap = false;
    sprite.Material.Own.SetPicture(halves);
    sprite.SetScale(2);  // 4 x 2 units: the frame's two pixels, twice
    sprite.SetPosition(0, 0, -10);
    auto image = Frame();
    EXPECT_TRUE(Near(At(image, {-1.5f, 0, -10}), 0xFF0000, 8));
    EXPECT_TRUE(Near(At(image, {1.5f, 0, -10}), 0x00FF00, 8));
    sprite.Rotation = 90;  // the left end goes down
    image = Frame();
    EXPECT_TRUE(Near(At(image, {0, -1.5f, -10}), 0xFF0000, 8));
    EXPECT_TRUE(Near(At(image, {0, 1.5f, -10}), 0x00FF00, 8));
    EXPECT_TRUE(Near(At(image, {-1.5f, 0, -10}), 0x000000, 8));
}

TEST_F(SceneLayers, TheSkyFillsWhatTheOpaqueWorldLeavesAndLiesUnderTheShadowLayerAndBlendedThings) {
    auto& sky = root_.Add<TSkyBox>();
    sky.Library = &library_;
    library_.Add("blue").SetPicture(Solid(2, 2, 0x0000FF));
    for (int face = 0; face < TSkyBox::kFaceCount; ++face) sky.MaterialNames[static_cast<std::size_t>(face)] = "blue";
    const auto square = [&](TSceneNode& parent, float x, float y, float z) -> TSceneMaterial& {
        auto& mesh = parent.Add<TMeshNode>();
        mesh.Mesh = scenegltest::Square(1);
        mesh.SetPosition(x, y, z);
        mesh.Material.Own.NoLighting = true;
        return mesh.Material.Own;
    };
    // A cut-out: its black left half is cut away and shows the sky, its white half stands.
    auto halves = std::make_shared<TPicture>();
    halves->Width = 2;
    halves->Height = 1;
    halves->Pixels = {0x000000, 0xFFFFFF};
    TSceneMaterial& cut = square(root_, 0, 0, -10);
    cut.Blending = TBlendingMode::AlphaTest50;
    cut.SetImageAlpha(TImageAlpha::SuperBlackTransparent);
    cut.TextureMode = TTextureMode::Replace;
    cut.Wrap = false;
    cut.SetPicture(halves);
    // Half red over the sky, once in the shadow layer and once among the blended things.
    auto& layer = root_.Add<TSceneNode>();
    layer.DepthTest = false;
    for (TSceneMaterial* m : {&square(layer, -3, 2, -10), &square(root_, 3, 2, -10)}) {
        m->Blending = TBlendingMode::Transparency;
        m->Diffuse = {1, 0, 0, 0.5f};
    }
    const auto image = Frame();
    EXPECT_TRUE(Near(At(image, {-0.5f, 0, -10}), 0x0000FF, 8)) << "through the cut";
    EXPECT_TRUE(Near(At(image, {0.5f, 0, -10}), 0xFFFFFF, 8));
    EXPECT_TRUE(Near(At(image, {-3, 2, -10}), 0x800080, 3)) << "the shadow layer over the sky";
    EXPECT_TRUE(Near(At(image, {3, 2, -10}), 0x800080, 3)) << "a blended square over the sky";
    EXPECT_TRUE(Near(image.at(2, height_ - 3), 0x0000FF));
}

// A picture of one-texel squares, black and white: seen whole it is grey, and only the mip
// levels show it so when it is small.
std::shared_ptr<const TPicture> FineChecker(int size) {
    auto p = std::make_shared<TPicture>();
    p->Width = p->Height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) p->Pixels.push_back((x + y) % 2 ? 0xFFFFFFu : 0x000000u);
    return p;
}

// The darkest and brightest red across the pixels of a square of the picture.
std::pair<int, int> RedRange(const platform::PixelImage& image, int left, int top, int side) {
    int low = 255, high = 0;
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x) {
            low = std::min(low, scenegltest::Red(image.at(x, y)));
            high = std::max(high, scenegltest::Red(image.at(x, y)));
        }
    return {low, high};
}

TEST_F(SceneLayers, SmallSpritesAndSkiesKeepTheirMipLevelsWhereLargeOnesShowTheirTexels) {
    auto& sprite = root_.Add<TAnimatedSprite>();
    sprite.Material.Own.TextureMode = TTextureMode::Replace;
    sprite.Material.Own.SetPicture(FineChecker(64));
    sprite.PixelRatio = 1;  // 64 units a side
    struct Case {
        float z;
        bool grey;
    };
    // At 50 units the sprite spans the view, about 2.7 pixels a texel; at 1,400 it is under
    // nine pixels, seven texels to one.
    for (const Case c : {Case{-50, false}, Case{-1400, true}}) {
        SCOPED_TRACE(c.z);
        camera_->DepthOfView = 2000;
        sprite.SetPosition(0, 0, c.z);
        const auto [low, high] = RedRange(Frame(), width_ / 2 - 3, height_ / 2 - 3, 6);
        if (c.grey) {
            EXPECT_GT(low, 100);
            EXPECT_LT(high, 156);
        } else {
            EXPECT_LT(low, 40);
            EXPECT_GT(high, 215);
        }
    }
    // A sky of 1,024 texels a face shows several to a pixel even face on.
    sprite.Visible = false;
    auto& sky = root_.Add<TSkyBox>();
    sky.Library = &library_;
    library_.Add("fine").SetPicture(FineChecker(1024));
    sky.MatName(TSkyBox::Back) = "fine";
    const auto [low, high] = RedRange(Frame(), width_ / 2 - 8, height_ / 2 - 8, 16);
    EXPECT_GT(low, 100);
    EXPECT_LT(high, 156);
}

TEST_F(SceneLayers, AWideWaterShowsWithoutGapsWhereverItLiesInView) {
    auto& water = root_.Add<TWaterPlane>();
    water.RainTimeInterval = 0;
    water.SetScale(400);
    water.Material.Own.NoLighting = true;
    water.Material.Own.Diffuse = {0, 0.5f, 1, 1};
    water.Drop(30, 90, 4000);
    for (int i = 0; i < 4; ++i) water.Simulate();
    camera_->SetPosition(0, 5, 0);
    // Across the plane, along it, from near its edge and out over it.
    const TVector looks[] = {{0, -0.3f, -1}, {1, -0.3f, -1}, {-1, -0.5f, 0.2f}, {0.3f, -1, 0.4f}};
    for (const TVector& look : looks) {
        SCOPED_TRACE(testing::Message() << look.X << "," << look.Y << "," << look.Z);
        camera_->SetDirection(look);
        const auto image = Frame();
        int gaps = 0;
        for (int y = height_ / 2; y < height_; ++y)
            for (int x = 0; x < width_; ++x) gaps += Near(image.at(x, y), 0x0080FF, 3) ? 0 : 1;
        EXPECT_EQ(gaps, 0);
    }
    // Wholly behind the eye it draws nothing.
    camera_->SetPosition(0, 5, 300);
    camera_->SetDirection({0, 0.2f, 1});
    EXPECT_EQ(viewer_->Renderer().Counts().DrawCalls, 1);
    Frame();
    EXPECT_EQ(viewer_->Renderer().Counts().DrawCalls, 0);
}

TEST_F(SceneLayers, SpritesOfOneMaterialStillBlendInTheirOrderWithOthersBetween) {
    // Farthest first: half red, half green, half red again over black.
    for (const auto& [name, colour] : {std::pair{"red", TVector{1, 0, 0, 0.5f}}, std::pair{"green", TVector{0, 1, 0, 0.5f}}}) {
        TSceneMaterial& m = library_.Add(name);
        m.Blending = TBlendingMode::Transparency;
        m.NoLighting = true;
        m.Diffuse = colour;
        m.SetPicture(Solid(32, 32, 0xFFFFFF));
    }
    for (const auto& [name, z] : {std::pair{"red", -20.0f}, std::pair{"red", -10.0f}, std::pair{"green", -15.0f}}) {
        auto& sprite = root_.Add<TAnimatedSprite>();
        sprite.Material.Library = &library_;
        sprite.Material.LibMaterialName = name;
        sprite.PixelRatio = 8;
        sprite.SetPosition(0, 0, z);
    }
    EXPECT_TRUE(Near(Middle(Frame()), 0xA04000, 3));
}

}  // namespace

}  // namespace scene_layers_test
