#include "scene/Cadencer.h"
#include "scene/RenderList.h"
#include "scene/SkyBox.h"
#include "scene/WaterPlane.h"

#include "platform/Clock.h"
#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sky_water_test {

namespace {

using scenetest::ExpectNear;

TEST(SkyBox, FacesInTheirOrderEachUprightAsSeenFromInside) {
    // Each face seen from the middle: looking along Look with Up above, its picture's top-left
    // corner lies up and to the left, and so on round. The back face is what an eye looking
    // along -z sees ahead; top and bottom join the back face's top and bottom edges.
    struct Face {
        TSkyBox::TFace face;
        TVector look, up;
    };
    const Face expected[] = {
        {TSkyBox::Back, {0, 0, -1}, {0, 1, 0}},  {TSkyBox::Bottom, {0, -1, 0}, {0, 0, -1}},
        {TSkyBox::Front, {0, 0, 1}, {0, 1, 0}},  {TSkyBox::Left, {-1, 0, 0}, {0, 1, 0}},
        {TSkyBox::Right, {1, 0, 0}, {0, 1, 0}},  {TSkyBox::Top, {0, 1, 0}, {0, 0, 1}},
    };
    const auto& faces = TSkyBox::Faces();
    for (int i = 0; i < TSkyBox::kFaceCount; ++i) {
        const Face& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(faces[static_cast<std::size_t>(i)].Face, e.face);
        const TVector right = Cross3(e.look, e.up);
        const auto& c = faces[static_cast<std::size_t>(i)].Corners;
        ExpectNear(c[0], e.look + e.up - right);
        ExpectNear(c[1], e.look + e.up + right);
        ExpectNear(c[2], e.look - e.up + right);
        ExpectNear(c[3], e.look - e.up - right);
    }
}

TEST(SkyBox, TakesItsFacesFromTheLibraryByNameAndDrawsFirst) {
    TMaterialLibrary library;
    library.Add("sky_BK");
    library.Add("sky_UP");
    TSceneNode root;
    auto& camera = root.Add<TSceneCamera>();
    camera.SetDirection({0, 0, -1});
    auto& wall = root.Add<TMeshNode>();
    wall.Mesh = std::make_shared<TMeshData>(scenetest::Grid(1, 1, [](float, float) { return 0.0f; }));
    wall.SetPosition(0, 0, -10);
    // Added last, under a holder that culls: the sky still comes first, never culled.
    auto& holder = root.Add<TSceneNode>();
    holder.Culling = true;
    auto& sky = holder.Add<TSkyBox>();
    sky.Library = &library;
    sky.MatName(TSkyBox::Back) = "sky_BK";
    sky.MatName(TSkyBox::Top) = "sky_UP";
    sky.MatName(TSkyBox::Front) = "sky_FR";  // not in the library
    EXPECT_EQ(sky.FaceMaterial(TSkyBox::Back), library.Find("sky_BK"));
    EXPECT_EQ(sky.FaceMaterial(TSkyBox::Top), library.Find("sky_UP"));
    EXPECT_EQ(sky.FaceMaterial(TSkyBox::Front), nullptr);
    EXPECT_EQ(sky.FaceMaterial(TSkyBox::Left), nullptr);  // no name
    sky.Library = nullptr;
    EXPECT_EQ(sky.FaceMaterial(TSkyBox::Back), nullptr);

    TRenderList list;
    list.Build(root, camera, 64, 48);
    ASSERT_EQ(list.Items().size(), 2u);
    EXPECT_EQ(list.Items()[0].Node, &sky);
    EXPECT_EQ(list.Items()[0].Pass, TDrawPass::Sky);
    EXPECT_EQ(list.Items()[1].Node, &wall);
}

// ---- Water ----

constexpr int kMiddle = 64;

// The radius along +x where the field swings furthest from still, and how far.
void Crest(const TWaterPlane& w, int& radius, float& height) {
    radius = 0;
    height = 0;
    for (int r = 1; kMiddle + r < w.Resolution() - 1; ++r) {
        const float h = std::fabs(w.Wave(kMiddle + r, kMiddle));
        if (h > height) height = h, radius = r;
    }
}

TEST(WaterPlane, ADropsRingSpreadsAndFades) {
    TWaterPlane water;
    water.RainTimeInterval = 0;
    EXPECT_EQ(water.Resolution(), 128);
    water.Drop(kMiddle, kMiddle, 100);
    EXPECT_FLOAT_EQ(water.Wave(kMiddle, kMiddle), -100);  // the hollow's middle takes the whole force
    int lastRadius = 0;
    float lastHeight = 1e9f;
    for (const int steps : {8, 16, 24, 32}) {
        SCOPED_TRACE(steps);
        while (water.Steps() < static_cast<std::uint64_t>(steps)) water.Simulate();
        int radius = 0;
        float height = 0;
        Crest(water, radius, height);
        EXPECT_GT(radius, lastRadius) << "the ring spreads";
        EXPECT_LT(height, lastHeight) << "and fades";
        lastRadius = radius;
        lastHeight = height;
        // A ring: the same at the same distance every way round.
        EXPECT_NEAR(water.Wave(kMiddle - radius, kMiddle), water.Wave(kMiddle + radius, kMiddle), 1e-3f);
        EXPECT_NEAR(water.Wave(kMiddle, kMiddle + radius), water.Wave(kMiddle + radius, kMiddle), 1e-3f);
    }
    EXPECT_GT(lastRadius, 16);
    // The edges never move.
    for (int i = 0; i < water.Resolution(); ++i) {
        EXPECT_EQ(water.Wave(i, 0), 0);
        EXPECT_EQ(water.Wave(0, i), 0);
        EXPECT_EQ(water.Wave(i, water.Resolution() - 1), 0);
    }
}

TEST(WaterPlane, HeightsAndNormalsFollowTheField) {
    TWaterPlane water;
    water.RainTimeInterval = 0;
    ExpectNear(water.Normal(kMiddle, kMiddle), {0, 1, 0});  // still water faces up
    water.Drop(kMiddle, kMiddle, 100);
    EXPECT_FLOAT_EQ(water.Height(kMiddle, kMiddle), -100 * water.WaveHeight);
    // On the hollow's rim the normals lean in towards its middle, and stay unit length.
    struct Case {
        int di, dj;
        TVector lean;
    };
    for (const Case c : {Case{1, 0, {-1, 0, 0}}, {-1, 0, {1, 0, 0}}, {0, 1, {0, 0, -1}}, {0, -1, {0, 0, 1}}}) {
        const TVector n = water.Normal(kMiddle + c.di, kMiddle + c.dj);
        EXPECT_NEAR(Length3(n), 1, 1e-5f);
        EXPECT_GT(Dot3(n, c.lean), 0.05f) << c.di << "," << c.dj;
        EXPECT_GT(n.Y, 0.5f);
    }
    // Outside the field nothing is read.
    EXPECT_EQ(water.Wave(-1, 5), 0);
    EXPECT_EQ(water.Wave(5, 128), 0);
    // A drop on the edge changes nothing; a new resolution is still water, held to its range.
    const std::vector<float> before = water.Field();
    water.Drop(0, 10, 100);
    water.Drop(127, 127, 100);
    EXPECT_EQ(water.Field(), before);
    water.SetResolution(1);
    EXPECT_EQ(water.Resolution(), TWaterPlane::kMinResolution);
    water.SetResolution(100000);
    EXPECT_EQ(water.Resolution(), TWaterPlane::kMaxResolution);
    water.SetResolution(16);
    EXPECT_EQ(water.Field(), std::vector<float>(16 * 16, 0.0f));
}

TEST(WaterPlane, RainFallsEvery400MsOfItsOwnTime) {
    TWaterPlane water;
    const auto still = [&] {
        for (const float f : water.Field())
            if (f != 0) return false;
        return true;
    };
    // 25 steps a second: the first drop falls with the tenth step.
    for (int i = 0; i < 9; ++i) water.Simulate();
    EXPECT_TRUE(still());
    water.Simulate();
    EXPECT_FALSE(still());
    // The same seed gives the same rain; another seed, other places.
    TWaterPlane same, other;
    other.Seed(7);
    for (int i = 0; i < 10; ++i) same.Simulate(), other.Simulate();
    EXPECT_EQ(same.Field(), water.Field());
    EXPECT_NE(other.Field(), water.Field());
    TWaterPlane dry;
    dry.RainTimeInterval = 0;
    for (int i = 0; i < 30; ++i) dry.Simulate();
    EXPECT_EQ(dry.Field(), std::vector<float>(128 * 128, 0.0f));
}

TEST(WaterPlane, TheSameTimeGivesTheSameWaterAt30And144FramesASecond) {
    // Each plane under its own cadencer on its own virtual clock, frames as the display gives
    // them (whole nanoseconds), for two seconds with the rain on.
    struct Run {
        platform::VirtualClock clock;
        TSceneNode root;
        TCadencer cadencer{clock, root};
        TWaterPlane* water = nullptr;
        explicit Run(int fps) {
            water = &root.Add<TWaterPlane>();
            cadencer.SetEnabled(true);
            std::int64_t shown = 0;
            for (int frame = 1; frame <= 2 * fps; ++frame) {
                const std::int64_t due = frame * 1000000000LL / fps;
                clock.Advance(due - shown);
                shown = due;
                cadencer.Progress();
                if (frame == fps) afterOneSecond = water->Field();
            }
        }
        std::vector<float> afterOneSecond;
    };
    const Run slow(30), fast(144);
    EXPECT_EQ(slow.water->Steps(), 50u);
    EXPECT_EQ(fast.water->Steps(), 50u);
    EXPECT_EQ(slow.afterOneSecond, fast.afterOneSecond);
    EXPECT_EQ(slow.water->Field(), fast.water->Field());
    EXPECT_NE(slow.water->Field(), std::vector<float>(128 * 128, 0.0f)) << "it rained";
}

TEST(WaterPlane, AStallCatchesUpOneSecondAtMost) {
    TWaterPlane water;
    water.Advance(0.039);
    EXPECT_EQ(water.Steps(), 0u);
    water.Advance(0.001);
    EXPECT_EQ(water.Steps(), 1u);
    const std::uint64_t revision = water.Revision();
    water.Advance(10);
    EXPECT_EQ(water.Steps(), 251u);
    EXPECT_GT(water.Revision(), revision);
    water.Advance(-1);
    water.SimulationFrequency = 0;
    water.Advance(1);
    EXPECT_EQ(water.Steps(), 251u);
}

TEST(Plane, DrawsAsItsMaterialBlends) {
    TPlane plane;
    plane.Width = 6;
    plane.Height = 8;
    EXPECT_EQ(plane.DrawPass(), TDrawPass::Opaque);
    TVector centre;
    float radius = 0;
    ASSERT_TRUE(plane.LocalBounds(centre, radius));
    EXPECT_FLOAT_EQ(radius, 5);
    plane.Material.Own.Blending = TBlendingMode::Transparency;
    EXPECT_EQ(plane.DrawPass(), TDrawPass::Transparent);
    plane.Width = 0;
    EXPECT_EQ(plane.DrawPass(), TDrawPass::None);
}

}  // namespace

}  // namespace sky_water_test
