/*
 * Tests animated sprites and shadow planes without drawing anything. The sprite tests cover the
 * frame number as a virtual clock and a cadencer advance it, how a sheet is cut into frames and
 * texture rectangles, and the size that comes from the pixel ratio. The shadow tests cover the
 * matrix that flattens points along the light onto the plane, the cases where no matrix is
 * produced, and which meshes under the Casters subtree are collected. The ShadowPlane fixture puts
 * the plane under a holder node, so moving the holder tests the plane's absolute placement.
 */
#include "scene/AnimatedSprite.h"
#include "scene/Cadencer.h"
#include "scene/ShadowPlane.h"

#include "platform/Clock.h"
#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace sprite_shadow_test {

namespace {

using scenetest::ExpectNear;

// A white picture of the given size; the sprite tests only need its size to cut frames from.
std::shared_ptr<const TPicture> Sheet(int w, int h) {
    auto p = std::make_shared<TPicture>();
    p->Width = w;
    p->Height = h;
    p->Pixels.assign(static_cast<std::size_t>(w) * h, 0xFFFFFF);
    return p;
}

TEST(AnimatedSprite, BouncesForwardAt25FramesASecondOnTheCadencersTime) {
    struct Case {
        int end, sheetFrames;
        std::vector<int> frames;  // one a frame of the display, 40 ms apart, from the start
    };
    // Each 40 ms tick moves one frame, and the direction turns at EndFrame, so EndFrame 3 runs
    // 0,1,2,3,2,1,0. EndFrame 0 stays on frame 0, and an EndFrame of 7 on a three-frame sheet
    // turns at frame 2.
    const Case cases[] = {
        {0, 4, {0, 0, 0, 0, 0, 0}},
        {1, 4, {0, 1, 0, 1, 0, 1}},
        {3, 4, {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2}},
        {7, 3, {0, 1, 2, 1, 0, 1}},  // held to the three frames of the sheet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        platform::VirtualClock clock;
        TSceneNode root;
        TCadencer cadencer(clock, root);
        auto& sprite = root.Add<TAnimatedSprite>();
        sprite.Material.Own.SetPicture(Sheet(32 * c.sheetFrames, 32));
        sprite.FrameWidth = sprite.FrameHeight = 32;
        sprite.EndFrame = c.end;
        cadencer.SetEnabled(true);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // The frame is read before the clock moves, so each list starts with the frame shown
            // at the start.
            seen.push_back(sprite.Frame());
            clock.AdvanceMilliseconds(40);
            cadencer.Progress();
        }
        EXPECT_EQ(seen, c.frames);
    }
    // Frames that do not fall on the sprite's own ticks show the frame of the last tick.
    TAnimatedSprite sprite;
    sprite.Material.Own.SetPicture(Sheet(128, 32));
    sprite.FrameWidth = sprite.FrameHeight = 32;
    sprite.EndFrame = 3;
    // No single 30 ms step reaches a 40 ms tick, so frame 2 is reached only if the sprite carries
    // the leftover time from one call to the next.
    for (const double dt : {0.03, 0.03, 0.03}) sprite.DoProgress(dt, 0);  // 90 ms: tick 2
    EXPECT_EQ(sprite.Frame(), 2);
}

TEST(AnimatedSprite, CutsItsSheetIntoFramesLeftToRightThenDown) {
    TAnimatedSprite sprite;
    struct Case {
        const char* what;
        int sheetW, sheetH, frameW, frameH;
        int columns, rows, width, height;
    };
    // Columns and rows are whole frames only: 100 / 32 gives 3 columns, and the 4 pixels left over
    // are dropped. A frame size of zero, or one larger than the sheet, gives one frame that is the
    // whole picture.
    const Case cases[] = {
        {"a strip of three", 96, 32, 32, 32, 3, 1, 32, 32},
        {"two by two", 64, 64, 32, 32, 2, 2, 32, 32},
        {"no frame width: the whole picture", 96, 32, 0, 0, 1, 1, 96, 32},
        {"frames larger than the sheet", 20, 10, 32, 32, 1, 1, 20, 10},
        {"a ragged edge is left out", 100, 32, 32, 32, 3, 1, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sprite.Material.Own.SetPicture(Sheet(c.sheetW, c.sheetH));
        sprite.FrameWidth = c.frameW;
        sprite.FrameHeight = c.frameH;
        const TAnimatedSprite::TLayout l = sprite.Layout();
        EXPECT_EQ(l.Columns, c.columns);
        EXPECT_EQ(l.Rows, c.rows);
        EXPECT_EQ(l.Width, c.width);
        EXPECT_EQ(l.Height, c.height);
    }
    // Frame 3 of a 2 x 2 sheet is its bottom-right quarter; 25 frames a second, so frame n
    // shows n / 25 s in.
    sprite.Material.Own.SetPicture(Sheet(64, 64));
    sprite.FrameWidth = sprite.FrameHeight = 32;
    sprite.EndFrame = 3;
    // Each rectangle is {u0, v0, u1, v1} as fractions of the sheet. Frame f sits at column f % 2
    // and row f / 2, so frame 2 is {0, 0.5, 0.5, 1}.
    const std::array<std::array<float, 4>, 4> rects{
        {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}}};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(sprite.Frame(), f);
        EXPECT_EQ(sprite.FrameRect(), rects[static_cast<std::size_t>(f)]) << f;
        // 0.04 s is exactly one tick at 25 frames a second, so each pass moves one frame on.
        sprite.DoProgress(0.04, 0);
    }
}

TEST(AnimatedSprite, SizeComesFromTheFrameOverThePixelRatio) {
    TAnimatedSprite sprite;
    EXPECT_EQ(sprite.DrawPass(), TDrawPass::None) << "no picture";
    TVector centre;
    float radius = 0;
    EXPECT_FALSE(sprite.LocalBounds(centre, radius));
    sprite.Material.Own.SetPicture(Sheet(96, 32));
    sprite.FrameWidth = sprite.FrameHeight = 32;
    struct Case {
        int ratio;
        float size;
    };
    // The size is the frame's pixels divided by PixelRatio, so 32 / 16 = 2. Ratios of 1, 0 and -4
    // all give the full 32, which means a ratio below 1 counts as 1.
    for (const Case c : {Case{16, 2}, {1, 32}, {0, 32}, {-4, 32}}) {
        sprite.PixelRatio = c.ratio;
        EXPECT_FLOAT_EQ(sprite.SpriteWidth(), c.size) << c.ratio;
        EXPECT_FLOAT_EQ(sprite.SpriteHeight(), c.size) << c.ratio;
    }
    sprite.PixelRatio = 16;
    ASSERT_TRUE(sprite.LocalBounds(centre, radius));
    // A 2 x 2 sprite has half-sides of 1, so its bounding radius is sqrt(1 + 1).
    EXPECT_NEAR(radius, std::sqrt(2.0f), 1e-5f);
    EXPECT_EQ(sprite.DrawPass(), TDrawPass::Opaque);
    // Additive blending moves the sprite out of the opaque pass into the transparent one.
    sprite.Material.Own.Blending = TBlendingMode::Additive;
    EXPECT_EQ(sprite.DrawPass(), TDrawPass::Transparent);
}

// ---- Shadows ----

std::shared_ptr<const TMeshData> Tile() {
    // A flat 1 x 1 grid at height 0; the caster tests only need some mesh to be present.
    return std::make_shared<TMeshData>(scenetest::Grid(1, 1, [](float, float) { return 0.0f; }));
}

// The light and the holder are both children of root, and the plane is the holder's child with its
// Light set, so every test starts with a plane facing +y lit by the sun.
class ShadowPlane : public testing::Test {
protected:
    ShadowPlane() {
        sun = &root.Add<TSceneLight>();
        holder = &root.Add<TSceneNode>();
        plane = &holder->Add<TShadowPlane>();
        // Facing up, as a car's shadow lies.
        plane->SetDirection({0, 1, 0});
        plane->Light = sun;
    }
    // Fails the test if ShadowMatrix reports no shadow; otherwise returns the point carried onto
    // the plane.
    TVector Flattened(const TVector& p) {
        TMatrix m;
        EXPECT_TRUE(plane->ShadowMatrix(m));
        return m.TransformPoint(p);
    }
    TSceneNode root;
    TSceneLight* sun = nullptr;
    TSceneNode* holder = nullptr;
    TShadowPlane* plane = nullptr;
};

TEST_F(ShadowPlane, CarriesPointsAlongTheLightOntoThePlane) {
    sun->SetSpotDirection({1, 1, 0});  // the sun stands up and to the right
    // Along the light direction (1, 1, 0), the point (0, 2, 0) moves back 2 units to reach y = 0,
    // ending at (-2, 0, 0). In the same way (1, 4, -1) moves back 4 units to (-3, 0, -1).
    ExpectNear(Flattened({0, 2, 0}), {-2, 0, 0});
    ExpectNear(Flattened({3, 0, 5}), {3, 0, 5});  // on the plane already
    ExpectNear(Flattened({1, 4, -1}), {-3, 0, -1});
    // The plane's absolute place counts: raised by 1 and tilted about z.
    holder->SetPosition(0, 1, 0);
    sun->SetSpotDirection({0, 1, 0});
    // With the holder raised, the plane lies at absolute y = 1, and a light straight down drops
    // (5, 7, 2) onto it.
    ExpectNear(Flattened({5, 7, 2}), {5, 1, 2});
    plane->SetDirection({1, 1, 0});  // through the holder's origin (0, 1, 0): x + y = 1 absolute
    ExpectNear(Flattened({0, 6, 0}), {0, 1, 0});
    // With the light along y, (3, 6, 0) moves until x + y = 1, which gives y = -2.
    ExpectNear(Flattened({3, 6, 0}), {3, -2, 0});
    // A turned light counts by its absolute direction.
    plane->SetDirection({0, 1, 0});
    holder->SetPosition(0, 0, 0);
    sun->SetSpotDirection({0, 0, -1});
    // After the pitch the light falls straight down, so only y changes.
    sun->SetPitchAngle(90);  // the nose lifted: its -z axis now points up
    ExpectNear(Flattened({2, 3, 4}), {2, 0, 4});
}

TEST_F(ShadowPlane, CastsNothingWithoutALightThatReachesIt) {
    TMatrix m;
    m.At(0, 3) = 42;
    const TMatrix untouched = m;
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"from below", [&] { sun->SetSpotDirection({0, -1, 0}); }},
        {"along the plane", [&] { sun->SetSpotDirection({1, 0, 0}); }},
        {"switched off", [&] { sun->Shining = false; }},
        {"hidden", [&] { sun->Visible = false; }},
        {"gone", [&] { sun->Free(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The light is freed by the last case only.
        sun->SetSpotDirection({0, 1, 0});
        sun->Shining = sun->Visible = true;
        ASSERT_TRUE(plane->ShadowMatrix(m));
        // m is reset to the marked matrix (42 at row 0, column 3) before each case, so the final
        // check shows that a failing ShadowMatrix writes nothing.
        m = untouched;
        c.set();
        EXPECT_FALSE(plane->ShadowMatrix(m));
        EXPECT_EQ(m, untouched);
    }
}

// The body sits at car (10, 0, 0) plus (0, 1, 0), which is (10, 1, 0). The wheel proxy is placed
// at the body plus (2, 0, 0), which is (12, 1, 0), and it is reported by its master's mesh. The
// hidden part and the node without a mesh are not collected. The expected order puts the body
// before the wheel.
TEST_F(ShadowPlane, CastersAreTheMeshesShownUnderTheSubtree) {
    EXPECT_EQ(plane->DrawPass(), TDrawPass::None) << "no casters";
    auto& car = root.Add<TSceneNode>();
    car.SetPosition(10, 0, 0);
    auto& body = car.Add<TMeshNode>();
    body.Mesh = Tile();
    body.SetPosition(0, 1, 0);
    auto& models = root.Add<TSceneNode>();
    models.Visible = false;
    auto& wheelMaster = models.Add<TMeshNode>();
    wheelMaster.Mesh = Tile();
    auto& wheel = body.Add<TProxyNode>();  // a copy of a hidden master casts
    wheel.Master = &wheelMaster;
    wheel.SetPosition(2, 0, 0);
    auto& hiddenPart = car.Add<TMeshNode>();
    hiddenPart.Mesh = Tile();
    hiddenPart.Visible = false;
    car.Add<TMeshNode>();  // no mesh: nothing to cast
    plane->Casters = &car;
    EXPECT_EQ(plane->DrawPass(), TDrawPass::Shadow);

    std::vector<TShadowPlane::TCaster> casters;
    plane->CollectCasters(casters);
    ASSERT_EQ(casters.size(), 2u);
    EXPECT_EQ(casters[0].Mesh, &body);
    ExpectNear(casters[0].Matrix.TransformPoint({0, 0, 0, 1}), {10, 1, 0});
    EXPECT_EQ(casters[1].Mesh, &wheelMaster);
    ExpectNear(casters[1].Matrix.TransformPoint({0, 0, 0, 1}), {12, 1, 0});
    car.Visible = false;
    // The vector still holds the two earlier casters here, so its being empty shows that
    // CollectCasters clears its output first.
    plane->CollectCasters(casters);
    EXPECT_TRUE(casters.empty());
    // Freeing the Casters node must leave the plane with nothing to draw.
    car.Free();
    EXPECT_EQ(plane->DrawPass(), TDrawPass::None);
}

}  // namespace

}  // namespace sprite_shadow_test
