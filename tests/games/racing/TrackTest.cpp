/*
 * Tests TLevel, the racing engine's track, on the RaceFixture's test track with scenery added. The
 * Track fixture appends SceneryLines to Test.trk and places flat meshes and pictures among the
 * fixture's files. Load then opens the engine, sets the animation and detail flags before
 * InitScene, and reads the track. Tests advance time with Step, or with Run in 50 ms frames. They
 * cover placing scenery, sharing models, the road map, ground heights, pick-ups, collisions, the
 * HUD, animated frames, load failures, mutated files, sky and water, and the demo tracks.
 */
#include "core/MyError.h"
#include "games/racing/UnitEngine.h"
#include "games/racing/UnitEngineEffects.h"
#include "platform/SystemMessage.h"
#include "platform/VirtualKeys.h"
#include "scene/ByteCursor.h"
#include "scene/Cadencer.h"
#include "scene/SkyBox.h"
#include "scene/WaterPlane.h"
#include "scene/gl/SceneViewer.h"
#include "tests/games/racing/RaceFixture.h"
#include "tests/gfx/GfxTestSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace track_test {
namespace {

using racetest::RaceFiles;

// The test track with scenery: a master tree and copies of it (one of high detail), a copy of
// nothing, a flag of four frames, two nitros, a collision box, the sun and the fog.
std::vector<std::string> SceneryLines() {
    // Fog 255/128/0 and the sun at (356, 100, 256). Tree is a see-through master with three
    // copies: T1 at (10, 0, 10) with scale (1, 2, 1), T2 marked HIGH_DETAIL, and R1 of a rock no
    // OBJECT defines. Flag is opaque and looped. Two nitros have a respawn of 5 in their last
    // line, plus one collision box.
    return {"SUN_POS_X", "356", "SUN_POS_Y", "100", "SUN_POS_Z", "256", "FOG_RED", "255", "FOG_GREEN", "128",
            "FOG_BLUE", "0",
            "OBJECT", "tree", "leaves", "IS_MASTER", "no", "no", "no",
            "PROXY", "T1", "tree", "1", "2", "1", "10", "0", "10", "0", "no",
            "PROXY", "T2", "tree", "1", "1", "1", "20", "0", "10", "0", "HIGH_DETAIL",
            "PROXY", "R1", "rock", "1", "1", "1", "30", "0", "10", "0", "no",
            "OBJECT", "flag", "cloth", "no", "no", "OPAQUE", "LOOPED",
            "PROXY", "F1", "flag", "1", "1", "1", "40", "0", "10", "0", "no",
            "NITRO", "N1", "2", "2", "2", "300", "1", "300", "0", "5",
            "NITRO", "N2", "2", "2", "2", "320", "1", "300", "0", "5",
            "COLL_BOX", "B1", "4", "4", "4", "400", "0", "400", "0"};
}

class Track : public racetest::RaceFixture {
protected:
    // The flag gets frames flag0 to flag3 whose mesh height is the frame number, so a frame can be
    // told apart later by its lowest Y (3 for flag3). The empty pictures give the textures
    // something to resolve to.
    Track() {
        std::string& trk = files.texts["Test.trk"];
        trk += RaceFiles::Lines(SceneryLines());
        files.files["nitro.3ds"] = RaceFiles::FlatMesh(-0.5f, 0.5f, 0);
        files.files["tree.3ds"] = RaceFiles::FlatMesh(-1, 1, 0);
        files.files["flag.3ds"] = RaceFiles::FlatMesh(-1, 1, 0);
        for (int n = 0; n < 4; ++n) files.files["flag" + std::to_string(n) + ".3DS"] = RaceFiles::FlatMesh(-1, 1, float(n));
        files.pictures["leaves"] = {};
        files.pictures["cloth"] = {};
    }

    // The engine with these settings, the scene and the track.
    TLevel& Load(bool animated = false, bool highDetail = false) {
        // The flags are set after Open creates the engine and before InitScene and LoadTrack,
        // which read them.
        Open();
        engine->AnimatedObjects = animated;
        engine->HighDetail = highDetail;
        InitScene();
        engine->LoadTrack("Test.trk");
        return *engine->Track;
    }

    // Pick-up i's bottle is its child 0.
    TSceneNode& Pickup(TLevel& t, std::size_t i) { return t.Pickups->Child(i); }
    // Time in frames of 50 ms, as a running view gives it.
    void Run(std::int64_t ms) {
        // Run(130) steps 50, 50 and then 30 ms.
        for (; ms > 0; ms -= 50) Step(std::min<std::int64_t>(ms, 50));
    }
};

TEST_F(Track, LoadingPlacesTheSceneryAndTakesTheFileValues) {
    TLevel& t = Load();
    ASSERT_TRUE(t.Loaded);
    EXPECT_TRUE(ErrorLines.empty());
    // FOG 255, 128, 0: the fog and the background.
    const TVector fog{1, 128 / 255.0f, 0, 1};
    EXPECT_NEAR(t.FogColour.Y, 0.50196f, 1e-5);
    EXPECT_EQ(engine->Viewer->Buffer.BackgroundColour, fog);
    EXPECT_EQ(engine->Viewer->Buffer.Fog.Colour, fog);
    // The sun at (356, 100, 256) shines from over the middle of the map.
    EXPECT_NEAR(engine->Sun->SpotDirection().X, 0.7071f, 1e-4);
    EXPECT_NEAR(engine->Sun->SpotDirection().Y, 0.7071f, 1e-4);
    EXPECT_NEAR(engine->Sun->SpotDirection().Z, 0, 1e-6);

    // The master is hidden and drawn only through its copies; the high-detail copy and the copy
    // of nothing are not there.
    ASSERT_EQ(t.Objects->Count(), 2u);
    auto& tree = dynamic_cast<TBObject&>(t.Objects->Child(0));
    EXPECT_TRUE(tree.Master);
    EXPECT_FALSE(tree.Visible);
    EXPECT_FALSE(tree.Opaque);
    EXPECT_EQ(tree.Material.LibMaterialName, "leaves");
    // Leaves get AlphaTest50 because the tree's OPAQUE slot reads "no"; the flag's cloth is
    // OPAQUE.
    EXPECT_EQ(t.MaterialLibrary.Find("leaves")->Blending, TBlendingMode::AlphaTest50) << "not OPAQUE: see-through";
    EXPECT_EQ(t.MaterialLibrary.Find("cloth")->Blending, TBlendingMode::Opaque);
    EXPECT_FALSE(dynamic_cast<TBObject&>(t.Objects->Child(1)).Animated) << "scenery stands still unless asked";
    ASSERT_EQ(t.Proxies->Count(), 2u);
    auto& t1 = dynamic_cast<TProxy&>(t.Proxies->Child(0));
    EXPECT_EQ(t1.Name, "T1");
    EXPECT_EQ(t1.Master.Get(), &tree);
    EXPECT_EQ(t1.Scale(), TVector(1, 2, 1, 0));
    EXPECT_EQ(t1.Frame, -1);
    EXPECT_EQ(t.Proxies->Child(1).Name, "F1");

    // Nitros: a copy of the shared bottle, away for the respawn time from the start.
    ASSERT_EQ(t.Pickups->Count(), 2u);
    TSceneNode& n1 = Pickup(t, 0);
    EXPECT_EQ(n1.Tag, TLevel::kPickupTaken);
    auto& bottle = dynamic_cast<TProxyNode&>(n1.Child(0));
    // The 5 from the NITRO line is kept both as TagFloat and as Tag.
    EXPECT_FLOAT_EQ(bottle.TagFloat, 5);
    EXPECT_EQ(bottle.Tag, 5);
    ASSERT_NE(bottle.Master.Get(), nullptr);
    EXPECT_EQ(bottle.Master->Name, "M126160228nitro");
    // The two nitros share one bottle model.
    EXPECT_EQ(bottle.Master.Get(), dynamic_cast<TProxyNode&>(Pickup(t, 1).Child(0)).Master.Get());
    EXPECT_EQ(t.CollisionBoxes->Child(0).Tag, TLevel::kCollisionBoxTag);
    // Every checkpoint, pick-up and collision box is registered with the collision manager.
    EXPECT_EQ(t.CollisionManager.Count(), 5u) << "two checkpoints, two nitros, one box";

    // The ground and its material.
    ASSERT_TRUE(t.Ground->Mesh);
    EXPECT_EQ(t.Ground->Mesh->Octree().Depth(), 3);
    EXPECT_EQ(t.Ground->Material.LibMaterialName, "ground");
}

// LoadModel shares one node for each file and colour. Its name is "M", each channel times 255
// rounded, then the file's stem: (0.494, 0.627, 0.894) gives 126, 160 and 228, so M126160228nitro;
// red (1, 0, 0) gives M25500nitro.
TEST_F(Track, ModelsAreSharedByFileAndColour) {
    TLevel& t = Load();
    const std::size_t before = t.Models->Count();
    TMeshNode& blue = t.LoadModel("nitro.3ds", "NOTEXTURE", 0.494f, 0.627f, 0.894f);
    EXPECT_EQ(blue.Name, "M126160228nitro");
    EXPECT_EQ(&t.LoadModel("nitro.3ds", "NOTEXTURE", 0.494f, 0.627f, 0.894f), &blue);
    EXPECT_EQ(blue.Material.Own.Diffuse, TVector(0.494f, 0.627f, 0.894f, 1));
    TMeshNode& red = t.LoadModel("nitro.3ds", "NOTEXTURE", 1, 0, 0);
    EXPECT_NE(&red, &blue);
    EXPECT_EQ(red.Name, "M25500nitro");
    // The repeated blue call added nothing, so only red counts.
    EXPECT_EQ(t.Models->Count(), before + 1);
    TMeshNode& textured = t.LoadModel("tree.3ds", "leaves", 1, 1, 1, true);
    EXPECT_EQ(textured.Material.LibMaterialName, "leaves");
    EXPECT_EQ(textured.Material.Resolve().Blending, TBlendingMode::AlphaTest50);
    EXPECT_EQ(t.Models->Count(), before + 2);

    // Driver animations: one group a name, made once, its frames name + n + ".3ds".
    const std::int32_t flag = t.LoadAnimation("flag", "cloth", 3);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(t.LoadAnimation("flag", "other", 7), 0) << "made once";
    ASSERT_EQ(t.DriverAnimations->Child(0).Count(), 4u);
    const auto& last = dynamic_cast<const TMeshNode&>(t.DriverAnimations->Child(0).Child(3));
    EXPECT_FLOAT_EQ(last.Mesh->BoundsMin().Y, 3) << "flag3";
    EXPECT_EQ(last.Material.LibMaterialName, "cloth");
}

// The road map picture is indexed the wrong way round from the world. The column is 512 minus x
// and the row is 512 minus z, each rounded with halves going up and held to 0 to 512. So (500, 12)
// lands on column 12, row 500, and so does (499.5, 11.5), while 500.5 rounds to 501 and lands on
// column 11.
TEST_F(Track, TheRoadMapIsReadAsTheCarsLookItUp) {
    struct Case {
        int width, height;
        int column, row;  // the one white pixel
        std::vector<std::pair<float, float>> road, offRoad;
    };
    const Case cases[] = {
        {513, 513, 12, 500, {{500, 12}, {499.5f, 11.5f}}, {{500.5f, 12}, {499, 12}, {500, 13}, {12, 500}}},
        // The far corner, and points beyond the map held to its edge.
        {513, 513, 512, 512, {{0, 0}, {-40, -3}}, {{1, 1}}},
        {513, 513, 0, 0, {{512, 512}, {900, 600}}, {{511, 511}}},
        // A picture smaller than the map: column and row 512 lie outside it, off the road.
        {512, 512, 511, 511, {{1, 1}}, {{0, 0}, {0, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        // One white dot on an otherwise black picture, so exactly one map cell is road.
        files.pictures["map"] = {c.width, c.height, 0, {{{c.column, c.row}, 0x00FFFFFF}}};
        // A picture smaller than 513 is made white throughout, so the only thing that can put a
        // point off the road is lying outside the picture: (0, 0) maps to column 512.
        if (c.width < 513) files.pictures["map"].pixel = 0x00FFFFFF, files.pictures["map"].dots.clear();
        // The engine is closed so that the next Load reads the new map.
        Close();
        TLevel& t = Load();
        for (const auto& [x, z] : c.road) EXPECT_TRUE(t.OnRoad(x, z)) << c.column << "," << c.row << ": " << x << "," << z;
        for (const auto& [x, z] : c.offRoad)
            EXPECT_FALSE(t.OnRoad(x, z)) << c.column << "," << c.row << ": " << x << "," << z;
    }
}

TEST_F(Track, GroundHeightsAndMissesBeforeAndAfterLoading) {
    Open();
    InitScene();
    // A level that has read no track answers every GroundAt with a miss and writes nothing.
    TLevel level(*engine);
    TVector hit{1, 2, 3, 1}, normal{9, 9, 9, 0};
    EXPECT_FALSE(level.GroundAt({10, 0, 10, 1}, 10, hit, normal));
    EXPECT_EQ(hit, TVector(1, 2, 3, 1)) << "nothing is written before the track is read";
    engine->LoadTrack("Test.trk");
    TLevel& t = *engine->Track;
    // The test ground is flat at height 0, so a hit returns the asked point with Y = 0 and an
    // upward normal.
    EXPECT_TRUE(t.GroundAt({100, 0, 200, 1}, 10, hit, normal));
    EXPECT_EQ(hit, TVector(100, 0, 200, 1));
    EXPECT_NEAR(normal.Y, 1, 1e-6);
    // (600, 200) is off the ground: a miss still writes kNoGround into hit.Y.
    EXPECT_FALSE(t.GroundAt({600, 0, 200, 1}, 10, hit, normal));
    EXPECT_EQ(hit, TVector(600, TLevel::kNoGround, 200, 1));
    EXPECT_NEAR(normal.Y, 1, 1e-6) << "a miss leaves the normal";
}

TEST_F(Track, ANitroIsAwayForItsRespawnTimeAfterACarTakesIt) {
    TLevel& t = Load();
    ASSERT_TRUE(engine->AddCar(Car(TCarKind::Local), 0));
    TRacer& car = *engine->Racer(0);
    TSceneNode& nitro = Pickup(t, 0);
    TSceneNode& bottle = nitro.Child(0);
    Run(100);
    // The pick-up starts taken, but its timer does not count before StartRace, so its bottle is
    // still shown.
    EXPECT_TRUE(bottle.Visible) << "nothing runs before the start";
    // One car added, one car started.
    ASSERT_EQ(engine->StartRace(1), 1);
    // Away for the first five seconds of the race.
    Run(4800);
    EXPECT_FALSE(bottle.Visible);
    EXPECT_EQ(nitro.Tag, TLevel::kPickupTaken);
    // 4800 ms is still inside the five seconds of respawn and 5200 ms is past it.
    Run(400);
    EXPECT_TRUE(bottle.Visible);
    EXPECT_EQ(nitro.Tag, TLevel::kPickupActive);
    // The bottle's Y follows the sine of its X turn, so it bobs as it turns.
    EXPECT_NEAR(bottle.Position().Y, (std::sin(bottle.Direction().X) + 0.5f) * 0.1f, 1e-6) << "it bobs";
    const float turned = bottle.Direction().X;
    Run(100);
    EXPECT_NE(bottle.Direction().X, turned) << "it turns";

    // The car drives through it and on.
    const TVector start = car.Position();
    car.SetPosition(nitro.Position());
    Run(50);
    // The pick-up took the car box's tag, 100, as its TagFloat.
    EXPECT_FLOAT_EQ(nitro.TagFloat, 100) << "the pick-up saw the car's box";
    EXPECT_EQ(car.Recorded[4], TLevel::kPickupActive) << "the car saw an active pick-up";
    EXPECT_FALSE(car.Hit[4]) << "a pick-up is no obstacle";
    car.SetPosition(start);
    Run(50);
    // Driven through at about 5350 ms, the pick-up is taken and its bottle hides once the car has
    // left.
    EXPECT_FALSE(bottle.Visible);
    // Back while it is away: it counts nothing and its time runs on.
    Run(2400);
    car.SetPosition(nitro.Position());
    Run(50);
    EXPECT_EQ(car.Recorded[4], TLevel::kPickupTaken);
    car.SetPosition(start);
    // At about 10200 ms it is still hidden; at 10500 ms it is back, five seconds after it was
    // taken at about 5350 to 5400 ms.
    Run(2300);
    EXPECT_FALSE(bottle.Visible);
    Run(300);
    EXPECT_TRUE(bottle.Visible) << "five seconds after it was taken";
    EXPECT_TRUE(Pickup(t, 1).Child(0).Visible) << "the other one was never taken";
}

TEST_F(Track, CollisionsMarkHitsAndSkipEqualTagsAndHiddenBoxes) {
    TLevel& t = Load();
    TSceneNode a, b;
    // Each touch resets both nodes' TagFloat and hit markers, so every check below sees only what
    // OnCollision wrote.
    const auto touch = [&](std::int32_t tagA, std::int32_t tagB, bool visibleB) {
        a.Tag = tagA;
        b.Tag = tagB;
        b.Visible = visibleB;
        a.TagFloat = b.TagFloat = 0;
        a.TagObject = b.TagObject = t.NoHitMarker();
        t.OnCollision(a, b);
    };
    // Each node records the other's tag, and both are marked hit.
    touch(100, 200, true);
    EXPECT_FLOAT_EQ(a.TagFloat, 200);
    EXPECT_FLOAT_EQ(b.TagFloat, 100);
    EXPECT_EQ(a.TagObject, t.HitMarker());
    EXPECT_EQ(b.TagObject, t.HitMarker());
    // Against a node tagged 1 the box records the tag but is not marked hit; only the checkpoint
    // is.
    touch(101, 1, true);  // a car's box in a checkpoint
    EXPECT_FLOAT_EQ(a.TagFloat, 1);
    EXPECT_EQ(a.TagObject, t.NoHitMarker());
    EXPECT_EQ(b.TagObject, t.HitMarker());
    // Equal tags are one car's own boxes and are skipped entirely, as is a hidden second node.
    touch(101, 101, true);
    EXPECT_FLOAT_EQ(a.TagFloat, 0) << "one car's own boxes";
    touch(100, 200, false);
    EXPECT_FLOAT_EQ(a.TagFloat, 0) << "a hidden box";
}

TEST_F(Track, TheArrowPointsToTheNextCheckpointInItsColour) {
    TLevel& t = Load();
    ASSERT_TRUE(engine->AddCar(Car(TCarKind::Local), 0));
    TRacer& car = *engine->Racer(0);
    car.ResetRotations();
    struct Case {
        TVector direction;  // of the car's aim, in the car's own space
        bool offRoad;
        float angle;
        TVector colour;
    };
    const float d = std::sqrt(0.5f);
    // The angle runs from straight ahead (-z) toward the left (-x) and lies in (0, 360], with
    // ahead as 360: (-1, 0, 0.01) gives 90 + atan(0.01) in degrees, about 90.57. The arrow is
    // green while the aim's z is at most 0, red when z is above 0, and yellow when the car is off
    // the road.
    const Case cases[] = {
        {{-d, 0, -d, 0}, false, 45, {0, 1, 0, 1}},   // ahead and to the left
        {{0, 0, 1, 0}, false, 180, {1, 0, 0, 1}},    // behind
        {{d, 0, -d, 0}, false, 315, {0, 1, 0, 1}},
        {{1, 0, 0, 0}, false, 270, {0, 1, 0, 1}},
        {{-1, 0, 0.01f, 0}, false, 90.57f, {1, 0, 0, 1}},
        {{0, 0, -1, 0}, true, 360, {1, 1, 0, 1}},    // ahead, but off the road
    };
    car.Passed = 0;  // before the first checkpoint the aim stays where it is
    for (const Case& c : cases) {
        car.AITarget->SetDirection(c.direction);
        car.OffRoad = c.offRoad;
        t.UpdateArrow(car);
        EXPECT_NEAR(t.HudArrow->Rotation, c.angle, 0.01f) << c.angle;
        EXPECT_EQ(t.HudArrow->Material.Own.EnvColour, c.colour) << c.angle;
    }
    // With one checkpoint passed the aim turns to the one tagged 1.
    car.OffRoad = false;
    // From (150, 0, 150) toward C1 at (150, 0, 100) the aim is (0, 0, -1), straight ahead, so the
    // arrow reads 360.
    car.SetPosition(150, 0, 150);
    car.Passed = 1;
    t.UpdateArrow(car);
    const TVector aim = car.AITarget->AbsoluteDirection();
    EXPECT_NEAR(aim.X, 0, 1e-5);
    EXPECT_NEAR(aim.Z, -1, 1e-5) << "C1 lies at (150, 0, 100)";
    EXPECT_NEAR(t.HudArrow->Rotation, 360, 0.01f);
}

TEST_F(Track, TheNitroHudShowsTheBurnAndTheCharges) {
    TLevel& t = Load();
    ASSERT_TRUE(engine->AddCar(Car(TCarKind::Local), 0));
    TRacer& car = *engine->Racer(0);
    struct Case {
        std::uint8_t count;
        float time;
        bool bar;
        float width, height;
        const char* charges;  // none: hidden
    };
    // The bar shows whenever a charge is left or a burn is running. Its width is 256 times
    // NitroTime, or the full 256 when NitroTime is 0, and its height is a quarter of that: 0.5
    // gives 128 by 32. The count's material is "Nitros" plus the charges, held at 5, and it is
    // hidden at 0.
    const Case cases[] = {
        {2, 0.5f, true, 128, 32, "Nitros2"}, {1, 0, true, 256, 64, "Nitros1"}, {0, 0.25f, true, 64, 16, nullptr},
        {0, 0, false, 256, 64, nullptr},     {5, 0, true, 256, 64, "Nitros5"}, {9, 0, true, 256, 64, "Nitros5"},
    };
    for (const Case& c : cases) {
        car.CarSetup.NitroCount = c.count;
        car.NitroTime = c.time;
        t.UpdateNitroHud(car);
        const std::string what = std::to_string(c.count) + " / " + std::to_string(c.time);
        EXPECT_EQ(t.HudNitroBar->Visible, c.bar) << what;
        if (c.bar) {
            EXPECT_FLOAT_EQ(t.HudNitroBar->Width, c.width) << what;
            EXPECT_FLOAT_EQ(t.HudNitroBar->Height, c.height) << what;
        }
        EXPECT_EQ(t.HudNitroCount->Visible, c.charges != nullptr) << what;
        if (c.charges) {
            EXPECT_EQ(t.HudNitroCount->Material.LibMaterialName, c.charges) << what;
            EXPECT_NE(t.HudNitroCount->Material.Resolve().Name, "") << what;
        }
    }
}

// Four frames, 0 to 3, starting from 0.
TEST(TrackFrames, LoopedCopiesWrapAfterTheLastFrameAndOthersTurnAtBothEnds) {
    TBObject source;
    for (int i = 0; i < 4; ++i) source.Add<TMeshNode>();
    const auto run = [&](bool looped, int steps) {
        TProxy copy;
        copy.Animated = true;
        copy.Looped = looped;
        copy.Source = &source;
        copy.Master = &source;
        copy.Frame = 0;
        std::vector<int> frames;
        for (int i = 0; i < steps; ++i) {
            copy.NextFrame();
            frames.push_back(copy.Frame);
        }
        return frames;
    };
    // Looped copies wrap from 3 to 0.
    EXPECT_EQ(run(true, 9), (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1}));
    // Other copies turn back at each end, each end frame shown once.
    EXPECT_EQ(run(false, 9), (std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2, 3}));
}

TEST_F(Track, AnimatedSceneryPlaysItsFramesWhenTheMachineAnimates) {
    // true: AnimatedObjects, so looped scenery plays.
    TLevel& t = Load(true);
    auto& flag = dynamic_cast<TBObject&>(t.Objects->Child(1));
    ASSERT_TRUE(flag.Animated);
    EXPECT_TRUE(flag.Looped);
    ASSERT_EQ(flag.Count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(flag.Child(i).Visible) << "frames show through the copies";
    auto& copy = dynamic_cast<TProxy&>(t.Proxies->Child(1));
    ASSERT_TRUE(copy.Animated);
    EXPECT_EQ(copy.Source.Get(), &flag);
    EXPECT_GE(copy.Frame, 0);
    // The start frame is drawn from 0 to 2.
    EXPECT_LE(copy.Frame, 2) << "a start frame before the last";
    const int first = copy.Frame;
    // A 50 ms step is at least one 0.04 s frame, and here it advances exactly one.
    Step(50);  // one frame every 0.04 s
    EXPECT_EQ(copy.Frame, first + 1);
    // T1 copies the still tree and is not animated.
    EXPECT_FALSE(dynamic_cast<TProxy&>(t.Proxies->Child(0)).Animated);
}

TEST_F(Track, AnimationsNeedTwoFramesAndTheirFirstFile) {
    // One frame only: the scenery stands.
    for (int n = 1; n < 4; ++n) files.files.erase("flag" + std::to_string(n) + ".3DS");
    TLevel& t = Load(true);
    auto& flag = dynamic_cast<TBObject&>(t.Objects->Child(1));
    EXPECT_FALSE(flag.Animated);
    EXPECT_EQ(flag.Count(), 0u);
    EXPECT_FALSE(dynamic_cast<TProxy&>(t.Proxies->Child(1)).Animated);
    Step(100);
    EXPECT_EQ(t.Proxies->Child(1).Kind(), TNodeKind::Proxy);
    // No first frame: a broken installation.
    Close();
    // Without flag0 the load ends the program through platform::FatalExitRequested, with the
    // message shown on the graphics channel.
    files.files.erase("flag0.3DS");
    (void)test::TakeGfxMessages();
    EXPECT_THROW(Load(true), platform::FatalExitRequested);
    EXPECT_EQ(test::TakeGfxMessages(), (std::vector<std::string>{"Error: Animation flag not found!"}));
}

TEST_F(Track, ACopyOfNothingIsLeftOutWithANoteForALaterFault) {
    // A ground file of three bytes cannot be read as a mesh, so LoadTrack throws after the proxies
    // have been placed.
    files.files["ground.3ds"] = {1, 2, 3};
    Open();
    InitScene();
    EXPECT_THROW(engine->LoadTrack("Test.trk"), ESceneFileError);
    const std::vector<std::string> lines = ErrorLines.Lines();
    // The note about R1 was written before the fault and remains in the error lines.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PROXY R1 left out: no OBJECT rock"), lines.end());
    EXPECT_FALSE(engine->Track->Loaded);
}

TEST_F(Track, ASpectatorSwitchesCarsAndWatchesFromTheCheckpointCameras) {
    // The first checkpoint's camera stands aside; the second's is none.
    std::string& trk = files.texts["Test.trk"];
    // The first checkpoint's camera offset is changed from (0, 5, 10) to (3, 5, 10).
    const std::string from = RaceFiles::Lines({"0", "5", "10", "AI_CAN_GO_NITRO"});
    ASSERT_NE(trk.find(from), std::string::npos);
    trk.replace(trk.find(from), from.size(), RaceFiles::Lines({"3", "5", "10", "AI_CAN_GO_NITRO"}));
    TLevel& t = Load();
    ASSERT_TRUE(engine->AddCar(Car(TCarKind::Computer, "A"), 0));
    ASSERT_TRUE(engine->AddCar(Car(TCarKind::Computer, "B"), 3));
    ASSERT_TRUE(engine->AddCar(Car(TCarKind::Computer, "C"), 5));
    // Before the start the camera stands at the view position.
    Step(50);
    // Before StartRace the camera and its target stand at the track's view position and view
    // target.
    EXPECT_EQ(engine->Camera->Position(), TVector(10, 20, 30, 1));
    EXPECT_EQ(engine->CameraTarget->Position(), TVector(40, 50, 60, 1));
    // All three computer cars start and the track turns to spectating, as no car is driven
    // locally.
    ASSERT_EQ(engine->StartRace(2), 3);
    ASSERT_TRUE(t.Spectator);
    game->Form->Show();
    // The window must have the keyboard, or the Up and Down keys would not reach the spectator.
    windows.activate(game->Form->Window());
    ASSERT_TRUE(engine->HasFocus());

    Step(50);
    EXPECT_EQ(t.SpectatorCar, 0);
    // The track steps before its cars: the target is where the car was before its step.
    EXPECT_LT(Distance3(engine->CameraTarget->Position(), engine->Racer(0)->Position()), 2);
    // No checkpoint yet: the first one's camera, in the checkpoint's space (its scale is 4).
    EXPECT_EQ(engine->Camera->Position(), TVector(162, 20, 140, 1));
    windows.keyDown(platform::vk::Down);
    // Down switches after 250 ms, from car 0 back to the last car, 2.
    Step(250);
    EXPECT_EQ(t.SpectatorCar, 2) << "Down goes back, round to the last car";
    Step(100);
    EXPECT_EQ(t.SpectatorCar, 2) << "held: once in 0.2 s";
    Step(150);
    EXPECT_EQ(t.SpectatorCar, 1);
    windows.keyUp(platform::vk::Down);
    windows.keyDown(platform::vk::Up);
    Step(250);
    EXPECT_EQ(t.SpectatorCar, 2);
    Step(250);
    EXPECT_EQ(t.SpectatorCar, 0) << "Up goes on, round to the first";
    windows.keyUp(platform::vk::Up);
    // The track steps before its cars: the target is where the car was before its step.
    EXPECT_LT(Distance3(engine->CameraTarget->Position(), engine->Racer(0)->Position()), 2);

    // Two checkpoints: the camera is the first one's whatever was passed; without one there
    // (x = 0) the camera closes in on the seat behind the car.
    TRacer& car = *engine->Racer(0);
    car.Passed = 200;
    Step(50);
    EXPECT_EQ(engine->Camera->Position(), TVector(162, 20, 140, 1));
    // The first checkpoint's camera child is moved to x = 0.
    t.Checkpoints->Child(0).Child(0).SetPosition(0, 5, 10);
    // For passed 0, 2 and 200, each step brings the camera closer to the seat behind the car.
    for (const std::uint8_t passed : {std::uint8_t(0), std::uint8_t(2), std::uint8_t(200)}) {
        car.Passed = passed;
        const TVector before = engine->Camera->Position();
        Step(50);
        const TVector seat = engine->CameraSeat->AbsolutePosition();
        EXPECT_LT(Distance3(engine->Camera->Position(), seat), Distance3(before, seat)) << int(passed);
    }
}

// Mutated track files: a load error or a track, never a crash, a sanitizer report or a
// half-loaded track taken for a whole one.
TEST_F(Track, MutatedTrackFilesLoadOrFailCleanly) {
    // The fixture's Test.trk is split into lines at each CRLF.
    const std::string base = files.texts["Test.trk"];
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < base.size();) {
        const std::size_t end = base.find("\r\n", at);
        lines.push_back(base.substr(at, end - at));
        at = end + 2;
    }
    // Edge values: the ends of the int and float ranges and the values just past them, a decimal
    // comma, text, an empty line, negative zero, the smallest float and a long digit string.
    const char* const edges[] = {"0", "-1", "65534", "65535", "2147483647", "-2147483648", "2147483648",
                                 "3,4e38", "-3,4e38", "1e39", "1,5", "x", "", "-0", "1e-45", "99999999999"};
    // A fixed seed, so every run mutates the same 60 files.
    std::mt19937 random(53);
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::string> m = lines;
        // Three mutations per file: drop a line, halve it, double it, or replace it with an edge
        // value. A file emptied by dropping keeps one empty line, so m.size() is never 0 for the
        // next index.
        for (int k = 0; k < 3; ++k) {
            const std::size_t i = random() % m.size();
            switch (random() % 4) {
                case 0: m.erase(m.begin() + static_cast<std::ptrdiff_t>(i)); break;
                case 1: m[i] = m[i].substr(0, m[i].size() / 2); break;
                case 2: m.insert(m.begin() + static_cast<std::ptrdiff_t>(i), m[i]); break;
                default: m[i] = edges[random() % std::size(edges)]; break;
            }
            if (m.empty()) m.push_back("");
        }
        files.texts["Fuzz" + std::to_string(round) + ".trk"] = RaceFiles::Lines(m);
    }
    Open();
    InitScene();
    int loaded = 0, refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        try {
            engine->LoadTrack("Fuzz" + std::to_string(round) + ".trk");
            // A file that loads must be complete and keep at least two checkpoints.
            ASSERT_TRUE(engine->Track->Loaded);
            EXPECT_GE(engine->Track->Checkpoints->Count(), 2u);
            ++loaded;
        } catch (const platform::FatalExitRequested&) {
            ++refused;  // a file the pack lacks, named by a cut line
        } catch (const Exception&) {
            ++refused;
            EXPECT_FALSE(engine->Track->Loaded);
        }
    }
    // Both counts above zero show that the mutations reach both outcomes.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(Track, TheSkyIsCrossedFrontToBackAndTheWaterTakesItsMaterial) {
    files.texts["Test.trk"] += RaceFiles::Lines({"CUBEMAPS", "sky", "WATER_LEVEL", "1,5", "WATER_RED", "0,25",
                                                 "WATER_GREEN", "0,5", "WATER_BLUE", "0,75"});
    // _FR, _BK and the remaining faces each get a colour of their own, so each face's picture
    // shows which file it came from; the smaller "r" pictures are used for the reflection cube.
    for (const char* face : {"_RT", "_LF", "_UP", "_DN", "_BK", "_FR"}) {
        const std::string f = face;
        const std::uint32_t colour = f == "_FR" ? 0x00FF0000 : f == "_BK" ? 0x000000FF : 0x0000FF00;
        files.pictures["sky" + f] = {4, 4, colour};
        files.pictures["sky" + f + "r"] = {2, 2, colour};
    }
    files.pictures["Water"] = {};
    struct Case {
        bool ripples, reflections;
    };
    // One pass with plain water, one with ripples and reflections; each reopens the engine so the
    // flags are read before InitScene.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        Close();
        Open();
        engine->SkyBox = true;
        engine->WaterRipples = c.ripples;
        engine->Reflections = c.reflections;
        InitScene();
        engine->LoadTrack("Test.trk");
        TLevel& t = *engine->Track;
        ASSERT_NE(t.SkyBox, nullptr);
        EXPECT_EQ(&t.Child(0), t.SkyBox) << "the sky is the track's first child";
        // The sky faces +z, so its back face shows sky_FR and its front face shows sky_BK.
        EXPECT_EQ(t.SkyBox->Direction(), TVector(0, 0, 1, 0));
        const TSceneMaterial* back = t.SkyBox->FaceMaterial(TSkyBox::Back);
        ASSERT_TRUE(back && back->Picture());
        EXPECT_EQ(back->Name, "_BK");
        EXPECT_EQ(back->Picture()->At(0, 0) & 0xFFFFFF, 0x00FF0000u) << "the back face shows sky_FR";
        EXPECT_EQ(t.SkyBox->FaceMaterial(TSkyBox::Front)->Picture()->At(0, 0) & 0xFFFFFF, 0x000000FFu);
        EXPECT_EQ(t.SkyBox->MatName(TSkyBox::Top), "_UP");
        ASSERT_NE(t.Water, nullptr);
        // The water lies at WATER_LEVEL 1.5 over the map's middle (256, 256).
        EXPECT_EQ(t.Water->Position(), TVector(256, 1.5f, 256, 1));
        if (!c.reflections) {
            auto& plane = dynamic_cast<TPlane&>(*t.Water);
            EXPECT_EQ(plane.Direction(), TVector(0, 1, 0, 0));
            EXPECT_FLOAT_EQ(plane.Width, 2048);
            EXPECT_EQ(plane.XTiles, 4);
            const TSceneMaterial& m = plane.Material.Resolve();
            EXPECT_EQ(m.Name, "waterMAT");
            // The diffuse comes from the WATER_RED, WATER_GREEN and WATER_BLUE lines.
            EXPECT_EQ(m.Diffuse, TVector(0.25f, 0.5f, 0.75f, 1));
            EXPECT_EQ(m.TextureScale, TVector(10, 10, 10, 0));
            // The water moves while the race runs.
            ASSERT_TRUE(engine->AddCar(Car(TCarKind::Local), 0));
            ASSERT_EQ(engine->StartRace(1), 1);
            Run(500);
            // After 500 ms of race WaterTime has passed 0.4, and the texture sways by 0.02 times
            // its sine.
            EXPECT_NEAR(m.TextureOffset.X, 0.02f * std::sin(t.WaterTime), 1e-6);
            EXPECT_GT(t.WaterTime, 0.4f);
            // Plain water builds no cube map.
            EXPECT_EQ(t.MaterialLibrary.Find("MATcubemap"), nullptr);
        } else {
            auto& water = dynamic_cast<TWaterPlane&>(*t.Water);
            EXPECT_EQ(water.Resolution(), 128);
            EXPECT_EQ(water.Scale(), TVector(2048, 2048, 2048, 0));
            EXPECT_EQ(water.RainTimeInterval, 400);
            const TSceneMaterial& m = water.Material.Resolve();
            EXPECT_EQ(m.Name, "MATcubemap");
            EXPECT_EQ(m.Mapping, TTextureMapping::CubeReflection);
            ASSERT_TRUE(m.HasTexture());
            // The cube is built from the sky's "r" pictures, front and back crossed as on the sky
            // box.
            EXPECT_EQ(m.Cube[5]->Pixels[0], 255) << "-z is sky_FRr";
            EXPECT_EQ(m.Cube[4]->Pixels[2], 255) << "+z is sky_BKr";
            // Painted models reflect the same sky.
            const TMeshNode& bottle = t.LoadModel("nitro.3ds", "NOTEXTURE", 1, 1, 1);
            // With reflections on, a model loaded with NOTEXTURE gets the water's cube as its
            // second reflection.
            EXPECT_TRUE(bottle.Material.Own.SecondCubeReflection);
            EXPECT_EQ(bottle.Material.Own.SecondCube[0], m.Cube[0]);
        }
    }
}

TEST_F(Track, WithEffectsTheDustEmitterWaitsInItsHolder) {
    Open();
    engine->Effects = true;
    InitScene();
    engine->LoadTrack("Test.trk");
    TLevel& t = *engine->Track;
    // With Effects on, the level holds one dust emitter in its holder.
    ASSERT_NE(t.DustHolder, nullptr);
    ASSERT_NE(t.DustEmitter, nullptr);
    EXPECT_EQ(t.DustEmitter->Parent(), t.DustHolder);
    EXPECT_FALSE(t.DustEmitter->Active) << "a car's wheels start it";
    EXPECT_EQ(t.DustEmitter->Info.FXName, "Dust");
}

TEST_F(Track, TheDemoTracksLoadWithTheirRoadOnTheGround) {
    // The demo pack's real track files and pictures are read instead of the fixture's files.
    demoPack = true;
    // Each road its own: how many checkpoints and points of the computers' line it has, and
    // how many trees stand clear of it (the flag besides).
    struct Case {
        const char* name;
        std::size_t checkpoints, pathPoints, proxies;
    };
    // The expected checkpoints, AI path points and placed proxies for each demo track.
    const Case cases[] = {{"Harbour", 8, 32, 11}, {"Tropico", 9, 40, 10}, {"Canyon", 13, 56, 11}};
    for (const Case& c : cases) {
        const char* name = c.name;
        Close();
        Open();
        engine->SetQuality(true);  // sky, reflections, rippling water, effects, every object
        InitScene();
        engine->LoadTrack(std::string(name) + ".trk");
        TLevel& t = *engine->Track;
        ASSERT_TRUE(t.Loaded) << name;
        EXPECT_EQ(t.TrackName, name);
        EXPECT_EQ(t.StartPoints->Count(), 6u) << name;
        EXPECT_EQ(t.Checkpoints->Count(), c.checkpoints) << name;
        ASSERT_EQ(t.Paths.size(), 1u) << name;
        EXPECT_EQ(t.Paths[0].size(), c.pathPoints) << name;
        EXPECT_EQ(t.Pickups->Count(), 2u) << name;
        EXPECT_EQ(t.CollisionBoxes->Count(), 4u) << name;
        EXPECT_FLOAT_EQ(t.Gravity, 20) << name;
        EXPECT_FLOAT_EQ(t.BounceFactor, 0.3f) << name;
        // Each demo ground mesh has 8192 triangles.
        EXPECT_EQ(t.Ground->Mesh->Triangles.size(), 8192u) << name;
        auto& flag = dynamic_cast<TBObject&>(*t.Objects->FindChild("Flag"));
        EXPECT_TRUE(flag.Animated && flag.Looped) << name;
        EXPECT_EQ(flag.Count(), 4u) << name;
        // Only Tropico has water, and with the reflections of SetQuality it is a rippling
        // TWaterPlane.
        EXPECT_EQ(std::string(name) == "Tropico", t.WaterLevel != 0) << name;
        EXPECT_EQ(std::string(name) == "Tropico", dynamic_cast<TWaterPlane*>(t.Water) != nullptr) << name;
        ASSERT_NE(t.SkyBox, nullptr) << name;
        // The sky's back face shows a 128-pixel picture.
        EXPECT_EQ(t.SkyBox->FaceMaterial(TSkyBox::Back)->Picture()->Width, 128) << name;
        EXPECT_NE(t.DustEmitter, nullptr) << name;
        EXPECT_EQ(t.Proxies->Count(), c.proxies) << name << ": the trees off the road and out of the lagoon, and the flag";
        // Every start point and checkpoint lies on the road, on the ground.
        for (TSceneNode* holder : {t.StartPoints, t.Checkpoints})
            for (std::size_t i = 0; i < holder->Count(); ++i) {
                const TVector p = holder->Child(i).Position();
                EXPECT_TRUE(t.OnRoad(p.X, p.Z)) << name << " " << holder->Child(i).Name;
                TVector hit, normal;
                ASSERT_TRUE(t.GroundAt(p, 10, hit, normal)) << name << " " << holder->Child(i).Name;
                // Each start point and checkpoint sits on the ground within 0.01 of its own
                // height.
                EXPECT_NEAR(hit.Y, p.Y, 0.01f) << name << " " << holder->Child(i).Name;
                EXPECT_NEAR(normal.Y, 1, 1e-4) << "the road is flat";
            }
        // Every point of the computers' line lies on the road.
        for (const TVector& p : t.Paths[0]) EXPECT_TRUE(t.OnRoad(p.X, p.Z)) << name;
        EXPECT_FALSE(t.OnRoad(256, 256)) << "the infield";
        TVector hit, normal{0, 1, 0, 0};
        // (20, 20) lies off the road, where the ground rises above 2.5.
        ASSERT_TRUE(t.GroundAt({20, 0, 20, 1}, 100, hit, normal));
        EXPECT_GT(hit.Y, 2.5f) << name << ": hills round the road";
        // x = -5 is off the map, so GroundAt misses and writes kNoGround.
        EXPECT_FALSE(t.GroundAt({-5, 0, 20, 1}, 100, hit, normal));
        EXPECT_FLOAT_EQ(hit.Y, TLevel::kNoGround);
    }
}

}  // namespace
}  // namespace track_test
