// The car step one piece at a time, on the test track made level at the start points' height:
// keys through a remote car's frame, contacts written into the boxes as the track's collision
// check writes them.
#include "games/racing/UnitEngine.h"
#include "games/racing/UnitEngineEffects.h"
#include "scene/Cadencer.h"
#include "scene/ShadowPlane.h"
#include "tests/games/racing/RaceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace racer_step_test {

namespace {

using racetest::RaceFiles;

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Fixture for single `TRacer` steps on a small test track, so a test can set one car's fields,
// call `Step` and check the result. The constructor edits the default files before any race is
// built, `Start` builds the race, and `Touch` writes a box's contact tag by hand in place of the
// track's collision check.
class RacerStep : public racetest::RaceFixture {
protected:
    // The car edits make the expected numbers easy to work out. Length 4 and height 1 put the
    // boxes at ±2 on z and 0.5 on y, and ACCEL 10 and STEER_SPEED 100 scale simply with a step of
    // 0.01.
    RacerStep() {
        // A 4 x 2 x 1 body, round numbers for the formulas, no weight on the slope.
        std::string& cars = files.texts["cars.ini"];
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"BODY_LENGTH=4,2", "BODY_LENGTH=4"},
                 {"BODY_HEIGHT=1,2", "BODY_HEIGHT=1"},
                 {"ACCEL=30", "ACCEL=10"},
                 {"STEER_SPEED=90", "STEER_SPEED=100"},
                 {"WEIGHT=2", "WEIGHT=0"}})
            Replace(cars, from, to);
        // The flat ground reaches to 512 on x and z, so every test position up to (400, 400) has
        // ground under it; the fall test later shortens it to 300.
        files.files["ground.3ds"] = RaceFiles::FlatMesh(0, 512, 2);
        files.pictures["map"] = {513, 513, 0x00FFFFFF};  // road everywhere
        // Four checkpoints.
        Replace(files.texts["Test.trk"], "AIPATH\r\n",
                RaceFiles::Lines({"CHECKPOINT", "C3", "4", "4", "4", "250", "0", "100", "0", "0", "0", "0", "no",
                                  "CHECKPOINT", "C4", "4", "4", "4", "300", "0", "100", "0", "0", "0", "0", "no"}) +
                    "AIPATH\r\n");
    }

    // The test track with cars of these kinds on start points 0, 1, ..., the race started.
    void Start(std::initializer_list<TCarKind> kinds, std::int32_t laps = 3) {
        // Each kind takes the next start point in list order, so `At(0)` is the first kind given,
        // `At(1)` the second, and so on.
        Race();
        std::int32_t slot = 0;
        for (const TCarKind k : kinds) {
            ASSERT_TRUE(engine->AddCar(Car(k, "P" + std::to_string(slot)), slot));
            ++slot;
        }
        // `StartRace` must report every car that was added; a refused car would shift the slot
        // numbers the tests rely on.
        ASSERT_EQ(engine->StartRace(laps), slot);
    }
    // Indexes the engine's racers by slot, which matches the order of the kinds passed to `Start`.
    TRacer& At(std::int32_t i) { return *engine->Racer(i); }
    // What the track's collision check writes when box i touches something of that tag.
    void Touch(TRacer& car, std::size_t box, std::int32_t tag) {
        car.CollisionBoxes[box]->TagFloat = static_cast<float>(tag);
        if (tag >= 100) car.CollisionBoxes[box]->TagObject = engine->Track->HitMarker();
    }
    // Matches any recorded call that starts with "play " and contains the sample name anywhere, so
    // a name that is part of a longer one also counts.
    bool Played(const std::string& sample) const {
        const auto& calls = sound->Calls();
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& c) { return c.rfind("play ", 0) == 0 && c.find(sample) != std::string::npos; });
    }
};

TEST_F(RacerStep, TheBoxesSitOnTheBodyAsItsTableSays) {
    Start({TCarKind::Local});
    const TRacer& car = At(0);
    struct Box {
        std::size_t i;
        TVector position, scale;
    };
    // Box 0 sits front left at z −2 and box 3 rear right at z +2, half the length of 4 either way.
    // Box 5 runs along the right side, scaled 3.8 along z. Every box is centred at half the
    // height, 0.5.
    const Box boxes[] = {{0, {-0.55f, 0.5f, -2, 1}, {0.6f, 1, 0.1f, 0}}, {3, {0.55f, 0.5f, 2, 1}, {0.6f, 1, 0.1f, 0}},
                         {5, {0.55f, 0.5f, 0, 1}, {1, 1, 3.8f, 0}}};
    for (const Box& b : boxes) {
        const TSceneNode& box = *car.CollisionBoxes[b.i];
        EXPECT_EQ(box.Parent(), car.Body);
        for (int k = 0; k < 3; ++k) {
            // Reads X, Y and Z as three consecutive floats of `TVector`, so k 0..2 walks the
            // components.
            EXPECT_NEAR((&box.Position().X)[k], (&b.position.X)[k], 1e-6) << b.i << " " << k;
            EXPECT_NEAR((&box.Scale().X)[k], (&b.scale.X)[k], 1e-6) << b.i << " " << k;
        }
        EXPECT_EQ(box.Tag, 100);
    }
    // The meshes: the hood in the seat's colour, the same wheel on all four, no flag without
    // a flag picture.
    ASSERT_TRUE(car.HoodProxy->Master);
    EXPECT_EQ(static_cast<const TMeshNode*>(car.HoodProxy->Master.Get())->Material.Own.Diffuse, TVector(1, 0, 0, 1));
    EXPECT_TRUE(car.Body->Master);
    EXPECT_EQ(car.WheelFL->Master.Get(), car.WheelRR->Master.Get());
    EXPECT_FALSE(car.FlagProxy->Master);
    EXPECT_NEAR(car.WheelSpin, 50.26548245743669f * 0.5f, 1e-5);
}

TEST_F(RacerStep, SteeringSpeedAndTheEnginesPitchFollowTheirFormulas) {
    Start({TCarKind::Remote});
    TRacer& car = At(0);
    struct Case {
        const char* what;
        std::int32_t key;
        float steer, speed;
        std::int32_t freq;
        float wantSteer, wantSpeed;
        std::int32_t wantFreq;
    };
    // All cases use Dt 0.01. Steering from straight gives ±0.98. Beyond 10 the turn toward that
    // side is halved (20 becomes 20.5). With nothing held, 5 eases back to 4.9. Accelerating from
    // rest gives −0.099, and the pitch rises 300 per step but stops at 11025. With no key held,
    // 11025 falls back by 100.
    const Case cases[] = {
        {"left from straight", 2, 0, 0, 10000, 0.98f, 0, 10000},
        {"left beyond 10 returns by half", 2, 20, 0, 10000, 20.5f, 0, 10000},
        {"right from straight", 3, 0, 0, 10000, -0.98f, 0, 10000},
        {"nothing held", -1, 5, 0, 11025, 4.9f, 0, 10925},
        {"accelerating", 0, 0, 0, 10000, 0, -0.099f, 10300},
        {"at the top of the engine", 0, 0, 0, 11000, 0, -0.099f, 11025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every key of the remote frame is set each case, so a key held by the previous case
        // cannot leak into this one; −1 holds none.
        for (std::int32_t k = 0; k < TEngine::kKeyCount; ++k) ASSERT_TRUE(engine->SetRemoteKey(0, k, k == c.key));
        // `PrevSteer` and `PrevSpeed` are set together with the current values, so the step starts
        // from a settled state and the result depends only on the formulas.
        car.Steer = car.PrevSteer = c.steer;
        car.Speed = car.PrevSpeed = c.speed;
        car.EngineFreq = c.freq;
        car.Step(0.01f);
        EXPECT_NEAR(car.Steer, c.wantSteer, 1e-4);
        EXPECT_NEAR(car.Speed, c.wantSpeed, 1e-5);
        EXPECT_EQ(car.EngineFreq, c.wantFreq);
    }
}

TEST_F(RacerStep, CheckpointsCountToALapAndRespawnsGoTwoBack) {
    Start({TCarKind::Computer, TCarKind::Local});
    TRacer& car = At(0);
    std::vector<std::int32_t> laps;
    engine->OnLap = [&](std::int32_t n) { laps.push_back(n); };
    std::vector<int> passed;
    // The first step touches nothing: 0 counts as the checkpoint before the first.
    for (const std::int32_t touched : {0, 1, 1, 2, 5, 3}) {
        // Touch 0 is skipped, so that step sees the box as it was left.
        if (touched > 0) Touch(car, 2, touched);
        car.Step(0.01f);
        passed.push_back(car.Passed);
    }
    EXPECT_EQ(passed, (std::vector<int>{1, 2, 2, 3, 3, 0})) << "checkpoint 3 of four ends the lap";
    EXPECT_EQ(car.Lap, 2);
    EXPECT_EQ(laps, (std::vector<std::int32_t>{1}));

    // A blinking car counts nothing it touches.
    car.Passed = 1;
    // With `Blink` above zero the checkpoint on box 0 and the pick-up on box 1 are ignored. The
    // nitro charges and `Recorded` stay unchanged.
    car.Blink = 4;
    const std::uint8_t charges = car.CarSetup.NitroCount;
    Touch(car, 0, 1);
    Touch(car, 1, TLevel::kPickupActive);
    car.Step(0.01f);
    EXPECT_EQ(car.Passed, 1);
    EXPECT_EQ(car.CarSetup.NitroCount, charges);
    EXPECT_EQ(car.Recorded, (std::array<std::int32_t, 6>{}));

    const TSceneNode& checkpoints = *engine->Track->Checkpoints;
    const TSceneNode& start = engine->Track->StartPoints->Child(0);
    struct Case {
        std::uint8_t passed;
        TVector at;
    };
    // A respawn goes to checkpoint `Passed` − 2: 3 goes to child 1 and 4 to child 2. When that
    // would be below 1 (`Passed` 2 or 0), it goes to the start point instead.
    const Case cases[] = {{3, checkpoints.Child(1).Position()}, {2, start.Position()}, {0, start.Position()},
                          {4, checkpoints.Child(2).Position()}};
    for (const Case& c : cases) {
        car.Passed = c.passed;
        // A large speed and a far-off position make sure `Respawn` both zeroes the speed and moves
        // the car, rather than the checks passing by chance.
        car.Speed = -20;
        car.SetPosition(400, 2.5f, 400);
        car.Respawn();
        EXPECT_NEAR(car.Position().X, c.at.X, 1e-4) << int(c.passed);
        EXPECT_NEAR(car.Position().Z, c.at.Z, 1e-4) << int(c.passed);
        EXPECT_EQ(car.Speed, 0);
        EXPECT_EQ(car.Blink, TRacer::kBlinks);
    }
    // Blinking: twelve flips of 0.15 s, the boxes counting nothing meanwhile.
    int flips = 0;
    bool shown = car.Visible;
    // Twelve flips of 0.15 s take 1.8 s, about 90 steps of 0.02. The 200 cap only stops an endless
    // loop if `Blink` never runs out.
    for (int i = 0; i < 200 && car.Blink > 0; ++i) {
        car.Step(0.02f);
        // While blinking, box 0 carries `kBlinkingBoxTag` instead of 100, which is why a blinking
        // car neither counts nor is counted in contacts.
        EXPECT_EQ(car.CollisionBoxes[0]->Tag, TRacer::kBlinkingBoxTag);
        if (car.Visible != shown) ++flips;
        shown = car.Visible;
    }
    EXPECT_EQ(car.Blink, 0);
    EXPECT_EQ(flips, 12);
    // One more step after the blink ends restores visibility and the normal box tag 100.
    car.Step(0.02f);
    EXPECT_TRUE(car.Visible);
    EXPECT_EQ(car.CollisionBoxes[0]->Tag, 100);

    car.SetPosition(11, 0, 0);
    // An out-of-range path index is set on purpose: the search must choose the path as well as the
    // point, giving path 0, point 2 for x = 11.
    car.AIPath = 5;
    car.FindNearestPathPoint();
    EXPECT_EQ(car.AIPath, 0);
    EXPECT_EQ(car.AIPoint, 2);
}

TEST_F(RacerStep, RubberBandAndNitro) {
    // 100 laps keeps the bot from finishing while each step touches a checkpoint.
    Start({TCarKind::Computer, TCarKind::Local}, 100);
    engine->RubberBand = true;
    TRacer& bot = At(0);
    TRacer& me = At(1);
    // Behind the viewed car: up 0.1 a checkpoint, never beyond 1.5; ahead: down to 0.5.
    for (const float ahead : {1e9f, -1e9f}) {
        std::vector<float> bands;
        for (int i = 0; i < 14; ++i) {
            me.Progress = bot.Progress + ahead;
            // Touching the tag equal to `Passed` makes each step pass a checkpoint, which is what
            // moves the band.
            Touch(bot, 0, bot.Passed);
            bot.Step(0.01f);
            bands.push_back(bot.RubberBand);
        }
        EXPECT_NEAR(bands.front(), ahead > 0 ? 1.1f : 1.4f, 1e-5);
        EXPECT_NEAR(bands.back(), ahead > 0 ? 1.5f : 0.5f, 1e-5);
        EXPECT_TRUE(std::all_of(bands.begin(), bands.end(), [](float b) { return b >= 0.5f - 1e-6f && b <= 1.5f + 1e-6f; }));
    }

    // Nitro: a second press while one burns does nothing.
    me.CarSetup.NitroCount = 2;
    // A burn sets `NitroTime` to 1 and spends one charge. The second call fails while the burn
    // lasts, so two charges become one, not zero.
    EXPECT_TRUE(me.UseNitro());
    EXPECT_FALSE(me.UseNitro());
    EXPECT_EQ(me.CarSetup.NitroCount, 1);
    EXPECT_EQ(me.NitroTime, 1);
    // Pick-ups: one more charge with a signal; at the most a check and nothing more.
    me.CarSetup.NitroMax = 2;
    Touch(me, 4, TLevel::kPickupActive);
    me.Step(0.01f);
    EXPECT_EQ(me.CarSetup.NitroCount, 2);
    EXPECT_TRUE(Played("Signal202"));
    EXPECT_FALSE(Played("Check"));
    Touch(me, 4, TLevel::kPickupActive);
    me.Step(0.01f);
    EXPECT_EQ(me.CarSetup.NitroCount, 2);
    EXPECT_TRUE(Played("Check"));
}

TEST_F(RacerStep, FrontContactsTradeSpeedsAndWallsBounce) {
    Start({TCarKind::Local, TCarKind::Remote});
    TRacer& me = At(0);
    TRacer& other = At(1);
    struct Case {
        const char* what;
        std::size_t box;
        std::int32_t tag;
        float mine, theirs;
        float wantMine, wantTheirs;
    };
    // Dt 0.1: F = 0.9, and the step damps the speed by F before the contacts; a wall's bounce
    // is held to half the top reverse speed (15).
    const Case cases[] = {
        {"car 0 hits car 1", 0, 101, -10, -20, -18, -20.9f},
        {"car 1 hits car 0", 1, 100, -20, -10, -9, -11.8f},
        {"a wall ahead", 0, TLevel::kCollisionBoxTag, -10, 0, 7.5f, 0},
        {"a car that is not there is a wall", 1, 105, -5, 0, 4.5f, 0},
        {"a wall behind when reversing", 2, TLevel::kCollisionBoxTag, 4, 0, 3.6f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tag 100 names car 0, so in that case the remote car is the one that touches.
        TRacer& hitter = c.tag == 100 ? other : me;
        TRacer& hit = c.tag == 100 ? me : other;
        for (TRacer* car : {&me, &other}) {
            car->Steer = car->PrevSteer = 0;
            // Blinking is cleared because a blinking car's boxes ignore contacts, as the
            // checkpoint test shows.
            car->Blink = 0;
        }
        hitter.Speed = hitter.PrevSpeed = c.mine;
        hit.Speed = hit.PrevSpeed = c.theirs;
        Touch(hitter, c.box, c.tag);
        hitter.Step(0.1f);
        EXPECT_NEAR(hitter.Speed, c.wantMine, 1e-4);
        EXPECT_NEAR(hit.Speed, c.wantTheirs, 1e-4);
        // `Hit` records which box took the contact in that step.
        EXPECT_TRUE(hitter.Hit[c.box]);
    }
}

TEST_F(RacerStep, KeysAndHitsMoveTheCarToTheirSide) {
    Start({TCarKind::Remote});
    TRacer& car = At(0);
    struct Case {
        const char* what;
        std::int32_t key;   // held with the accelerator; -1 none
        std::size_t box;    // hit on that side; 6 none
        float wantDx;       // the sign of the sideways move
    };
    // Box 6 means no box: the key cases drive 50 steps with the accelerator held. The hit cases
    // start from rest, touch a wall once on box 4 (left) or 5 (right), and expect a move away from
    // that side.
    const Case cases[] = {{"left key", 2, 6, -1}, {"right key", 3, 6, 1}, {"hit on the left", -1, 4, 1},
                          {"hit on the right", -1, 5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car.SetPosition(256, 2.5f, 256);
        // The nose points along −z, so left is −x and right is +x, which fixes the expected signs.
        car.ResetRotations();  // the nose along -z
        car.Speed = car.PrevSpeed = c.box < 6 ? 0 : -10;
        car.Steer = car.PrevSteer = 0;
        for (std::int32_t k = 0; k < TEngine::kKeyCount; ++k)
            ASSERT_TRUE(engine->SetRemoteKey(0, k, (c.box == 6 && k == 0) || k == c.key));
        const TVector from = car.Position();
        for (int i = 0; i < (c.box < 6 ? 1 : 50); ++i) {
            if (c.box < 6) Touch(car, c.box, TLevel::kCollisionBoxTag);
            car.Step(0.02f);
        }
        const float dx = car.Position().X - from.X;
        EXPECT_GT(dx * c.wantDx, 0.05f) << dx;
        if (c.box == 6) {
            EXPECT_LT(car.Position().Z, from.Z - 1) << "forward is -z";
        }
    }
}

TEST_F(RacerStep, ARemoteCarIsCorrectedTowardsItsStateAndSpendsOneChargeAPress) {
    Start({TCarKind::Remote});
    TRacer& car = At(0);
    const TVector at = car.Position();
    // 16 units off: there at once.
    ASSERT_TRUE(engine->ApplyCarState(0, State(at + TVector(16, 0, 0), {0, 0, -1, 0}, 0, 0)));
    EXPECT_NEAR(car.Position().X, at.X + 16, 1e-4);
    // 10 units off: the step takes it there, a share at a time.
    const TVector from = car.Position();
    // A gap of 10 is not placed at once. It is kept as `Correction` and paid out during the steps,
    // so the position is unchanged right after the call.
    ASSERT_TRUE(engine->ApplyCarState(0, State(from + TVector(10, 0, 0), {0, 0, -1, 0}, 0, 0)));
    EXPECT_EQ(car.Position(), from);
    car.Step(0.02f);
    // After one step of 0.02 the correction is 9.8 and the car has moved 0.196. Each later step
    // shrinks it by 0.98, so 10 × 0.98ⁿ falls to 0.01 after about 342 steps, well inside the 1000
    // cap.
    EXPECT_NEAR(car.Correction.X, 9.8f, 1e-4);
    EXPECT_NEAR(car.Position().X - from.X, 0.196f, 1e-4);
    float last = car.Correction.X;
    int steps = 1;
    for (; steps < 1000 && Length3(car.Correction) > 0.01f; ++steps) {
        car.Step(0.02f);
        ASSERT_NEAR(car.Correction.X, last * 0.98f, 1e-5);
        last = car.Correction.X;
    }
    EXPECT_LT(steps, 1000);
    const float settled = car.Position().X;
    car.Step(0.02f);
    EXPECT_EQ(car.Position().X, settled) << "a correction of 0.01 or less is left";

    // The nitro key held in the frame fires once, not once a second until the charges are gone.
    car.CarSetup.NitroCount = 3;
    // The nitro key is held in the remote frame for 3 s. It must burn once and clear `Keys[5]` in
    // the frame, so the held key cannot fire again when the burn ends.
    ASSERT_TRUE(engine->SetRemoteKey(0, 5, true));
    for (int i = 0; i < 150; ++i) car.Step(0.02f);
    EXPECT_EQ(car.CarSetup.NitroCount, 2);
    EXPECT_EQ(engine->Frames[0].Keys[5], 0);
}

TEST_F(RacerStep, TheDriversFrameStaysWithinItsFrames) {
    struct Case {
        const char* frames;
        std::size_t want;
    };
    // Each animation group has 8 children, 0 to 7. The frame count from the file caps the frame
    // shown, so 20 is held to 7.
    const Case cases[] = {{"1", 1}, {"3", 3}, {"7", 7}, {"20", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // Each case rebuilds the files and reopens the engine, so the added `ANIM_FRAMES` line is
        // the only change from the defaults.
        files = RaceFiles::Default();
        files.texts["Drivers.ini"] += "ANIM_FRAMES=" + std::string(c.frames) + "\r\n";
        Close();
        Open();
        engine->HighDetail = true;
        InitScene();
        engine->LoadTrack("Test.trk");
        ASSERT_TRUE(engine->AddCar(Car(TCarKind::Remote), 0));
        ASSERT_EQ(engine->StartRace(1), 1);
        TRacer& car = At(0);
        const TSceneNode& group = engine->Track->DriverAnimations->Child(static_cast<std::size_t>(car.DriverAnimation));
        ASSERT_EQ(group.Count(), 8u);
        EXPECT_EQ(car.DriverProxy->Master.Get(), &group.Child(0));
        std::vector<std::size_t> shown;
        for (int i = 0; i < 10; ++i) {
            // −200 is set before each step so the formula's frame stays above every cap; the
            // maximum shown is therefore the cap itself.
            car.Speed = -200;  // frame 40 by the formula
            car.Step(0.021f);
            shown.push_back(car.DriverProxy->Master.Get()->Index());
        }
        EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), c.want);
        EXPECT_EQ(*std::min_element(shown.begin(), shown.end()), 0u) << "every other change shows frame 0";
    }
}

TEST_F(RacerStep, AComputerCarWithoutAPathOfTwoPointsPressesNothing) {
    // Both replacements cut the path down to a single point, which `Paths.at(0).size()` then
    // confirms.
    Replace(files.texts["Test.trk"], RaceFiles::Lines({"AIPATH", "3"}), RaceFiles::Lines({"AIPATH", "0"}));
    Replace(files.texts["Test.trk"], RaceFiles::Lines({"10", "0", "0", "20", "0", "0", "30", "0", "0"}), "");
    Start({TCarKind::Computer});
    TRacer& car = At(0);
    ASSERT_EQ(engine->Track->Paths.at(0).size(), 1u);
    const TVector from = car.Position();
    for (int i = 0; i < 100; ++i) car.Step(0.02f);
    EXPECT_EQ(car.Keys, (std::array<bool, TCarFrame::kKeyCount>{}));
    // With fewer than two points the computer holds no key, so over 2 s the car drifts less than
    // 0.1 from where it stood.
    EXPECT_NEAR(Distance3(car.Position(), from), 0, 0.1);
}

TEST_F(RacerStep, ALongFrameReachesTheCarInSlices) {
    Start({TCarKind::Local});
    TRacer& car = At(0);
    // 50 ms of ordinary frames come first, so the camera is already placed before the long frame
    // is measured.
    Step(50);
    car.Speed = -20;
    const TVector from = car.Position();
    const float seatBefore = Distance3(engine->Camera->Position(), engine->CameraSeat->AbsolutePosition());
    // A frame of 1.2 s counts for at most 0.25 s of driving. At speed 20 the car moves less than 5
    // units (plus a 0.5 margin) and keeps its sign.
    Step(1200);
    EXPECT_LT(car.Speed, 0) << "a step of 1.2 s would turn the speed round";
    EXPECT_LT(Distance3(car.Position(), from), 20 * 0.25f + 0.5f) << "a frame counts a quarter second at most";
    EXPECT_GT(Distance3(car.Position(), from), 1);
    EXPECT_LT(Distance3(engine->Camera->Position(), engine->CameraSeat->AbsolutePosition()), seatBefore)
        << "the camera closes in on its seat";
}

TEST_F(RacerStep, TheShadowAndTheFlameFollowTheCar) {
    Open();
    engine->Shadows = engine->Effects = true;
    InitScene();
    engine->LoadTrack("Test.trk");
    ASSERT_TRUE(engine->AddCar(Car(TCarKind::Remote), 0));
    ASSERT_EQ(engine->StartRace(1), 1);
    TRacer& car = At(0);
    ASSERT_TRUE(car.ShadowHolder && car.ShadowPlane && car.NitroEmitter);
    EXPECT_EQ(car.ShadowHolder->Parent(), engine->Track->ShadowLayer);
    EXPECT_EQ(car.ShadowPlane->Casters.Get(), car.CarRoot);
    EXPECT_EQ(car.NitroEmitter->Parent(), &car);
    // The flame sits 4/3 along +z, the car's rear, since its nose points along −z.
    EXPECT_NEAR(car.NitroEmitter->Position().Z, 4.0f / 3, 1e-5);
    // Near the camera's target the shadow lies on the ground under the car; far off it goes.
    engine->CameraTarget->SetPosition(car.Position());
    car.SetPosition(130, 2.5f, 120);
    car.Step(0.02f);
    EXPECT_TRUE(car.ShadowPlane->Visible);
    EXPECT_NEAR(car.ShadowHolder->Position().X, car.Position().X, 1e-4);
    EXPECT_NEAR(car.ShadowHolder->Position().Y, 2, 1e-4);
    car.SetPosition(300, 2.5f, 300);
    car.Step(0.02f);
    EXPECT_FALSE(car.ShadowPlane->Visible);
    // The flame burns exactly while the nitro does; blinking hides the shadow with the car.
    car.CarSetup.NitroCount = 1;
    ASSERT_TRUE(car.UseNitro());
    // The burn started by `UseNitro` lasts 1 s: it is still lit after 0.5 s and out after 1.1 s.
    car.Step(0.5f);
    EXPECT_TRUE(car.NitroEmitter->Active);
    car.Step(0.6f);
    EXPECT_FALSE(car.NitroEmitter->Active);
    car.Blink = 2;
    // With `BlinkTime` primed, the next step flips to hidden, and the shadow holder hides with the
    // car.
    car.BlinkTime = 0.2f;
    car.Step(0.01f);
    EXPECT_FALSE(car.Visible);
    EXPECT_FALSE(car.ShadowHolder->Visible);
}

TEST_F(RacerStep, TheLocalCarReadsItsKeysAndButtonsOnlyWithTheFocus) {
    Start({TCarKind::Local});
    TRacer& car = At(0);
    std::vector<std::string> events;
    engine->OnKeyDown = [&](TRacer&, std::int32_t k) { events.push_back("down " + std::to_string(k)); };
    engine->OnKeyUp = [&](TRacer&, std::int32_t k) { events.push_back("up " + std::to_string(k)); };
    const auto key = [&](std::int32_t k, bool down) { engine->KeyEvent(engine->KeyCodes[static_cast<std::size_t>(k)], down); };
    // The accelerator goes down while the window lacks focus. It reaches the car only after
    // activation, which is why the first case reports "down 0" though it presses only key 2.
    key(0, true);
    car.Step(0.01f);
    EXPECT_FALSE(car.Keys[0]) << "a window in the background drives nothing";
    EXPECT_TRUE(events.empty());
    game->Form->Show();
    windows.activate(game->Form->Window());
    ASSERT_TRUE(engine->HasFocus());

    car.CarSetup.NitroCount = 1;
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, bool>> keys;
        bool nitroButton, hornButton;
        std::vector<std::string> want;
    };
    // Cases run in order on the same car. The nitro button fires the one charge, so pressing key 5
    // later reports nothing. The horn (key 6) reports "down 6" on every step it is held, from the
    // key or the button. The requests are cleared by each step.
    const Case cases[] = {
        {"accelerate and steer", {{2, true}}, false, false, {"down 0", "down 2"}},
        {"held keys tell nothing new", {}, false, false, {}},
        {"released", {{0, false}, {2, false}}, false, false, {"up 0", "up 2"}},
        {"the nitro button fires the last charge", {}, true, false, {"down 5"}},
        {"no charge left: the key tells nothing", {{5, true}}, false, false, {}},
        {"the horn is told every step it sounds", {{5, false}, {6, true}}, false, false, {"down 6"}},
        {"and its button", {{6, false}}, false, true, {"down 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [k, down] : c.keys) key(k, down);
        engine->NitroRequest = c.nitroButton;
        engine->HornRequest = c.hornButton;
        events.clear();
        car.Step(0.01f);
        EXPECT_EQ(events, c.want);
        EXPECT_FALSE(engine->NitroRequest);
        EXPECT_FALSE(engine->HornRequest);
        EXPECT_FALSE(car.Keys[6]) << "the horn sounds once a step";
    }
    EXPECT_EQ(car.CarSetup.NitroCount, 0);
    EXPECT_TRUE(Played("Nitro"));
    EXPECT_TRUE(Played("Horn_3"));
    // The camera zooms out while the nitro burns and back in after, within 0.5..1.
    std::vector<float> zoom;
    // Sixty steps of 0.05 give 3 s, long enough to cover the one-second burn and the camera's
    // return to scale 1.
    for (int i = 0; i < 60; ++i) {
        car.Step(0.05f);
        zoom.push_back(engine->Camera->SceneScale);
    }
    EXPECT_LT(*std::min_element(zoom.begin(), zoom.end()), 1);
    EXPECT_GE(*std::min_element(zoom.begin(), zoom.end()), 0.5f);
    EXPECT_FLOAT_EQ(zoom.back(), 1);
}

TEST_F(RacerStep, FallsLandAndCarsOffTheGroundOrStuckComeBack) {
    // The ground ends at 300, so the bot's test position (400, 400) has nothing under it.
    files.files["ground.3ds"] = RaceFiles::FlatMesh(0, 300, 2);  // nothing beyond 300
    Start({TCarKind::Remote, TCarKind::Computer});
    TRacer& car = At(0);
    // Dropped from 4 units up: it falls ever faster and lands on its wheels, with a crash.
    car.SetPosition(150, 6.5f, 150);
    // `PrevY` is set together with the position so the first step does not read the drop as motion
    // already under way.
    car.PrevY = 6.5f;
    std::vector<float> heights;
    for (int i = 0; i < 100; ++i) {
        car.Step(0.02f);
        heights.push_back(car.Position().Y);
    }
    // The heights must never rise, the fall must speed up, and the car must end at 2.5 with no
    // wheel airborne. Any of the crash samples counts as the landing sound.
    EXPECT_TRUE(std::is_sorted(heights.rbegin(), heights.rend()));
    EXPECT_LT(heights[1] - heights[2], heights[10] - heights[11]) << "it falls faster";
    EXPECT_NEAR(heights.back(), 2.5f, 1e-4);
    EXPECT_EQ(car.Airborne, (std::array<bool, 3>{}));
    EXPECT_TRUE(Played("Carcr222") || Played("Crash") || Played("Krtcrsh3") || Played("Metlcrs1") ||
                Played("Metlcrs5") || Played("Truckcrash"));

    // A computer car off the ground goes back to its start point and blinks.
    TRacer& bot = At(1);
    // The bot was added second, so its respawn point is start point 1.
    const TVector start = engine->Track->StartPoints->Child(1).Position();
    bot.SetPosition(400, 2.5f, 400);
    bot.Step(0.02f);
    EXPECT_EQ(bot.Blink, TRacer::kBlinks);
    EXPECT_NEAR(bot.Position().X, start.X, 1e-4);
    // Held within 10 units for five seconds, it is stuck: back to the start as well.
    for (int i = 0; i < 200; ++i) bot.Step(0.02f);  // done blinking
    ASSERT_EQ(bot.Blink, 0);
    bot.SetPosition(50, 2.5f, 250);
    bot.StuckPos = bot.Position();
    bot.StuckTime = 0;
    int steps = 0;
    for (; steps < 400 && bot.Blink == 0; ++steps) {
        // The bot is pinned at the same spot with zero speed every step, so it never leaves the
        // 10-unit circle around `StuckPos`. Five seconds at 0.02 per step is about 250 steps,
        // under the 400 cap.
        bot.SetPosition(50, 2.5f, 250);
        bot.Speed = 0;
        bot.Step(0.02f);
    }
    EXPECT_EQ(bot.Blink, TRacer::kBlinks);
    EXPECT_NEAR(steps * 0.02f, 5, 0.05f);
    EXPECT_NEAR(bot.Position().X, start.X, 1e-4);
}

TEST_F(RacerStep, TheComputerDriverHeadsForItsPoint) {
    Start({TCarKind::Computer});
    TRacer& car = At(0);
    // The path runs (0, 0, 0) .. (30, 0, 0); the cars stand 200 units off it on z.
    struct Case {
        const char* what;
        float x, turn;
        std::uint16_t point;
        std::uint16_t wantPoint;
        bool accelerate, reverse, left, right;
    };
    // With the nose along −z and the path along +x, a point at a larger x is to the right. Past
    // the last point the index wraps to 0, which lies to the left. Turned 180°, the point is
    // behind, so it reverses and steers either way.
    const Case cases[] = {
        {"ahead to the right", 2, 0, 1, 1, true, false, false, true},
        {"on to the next point, round to the first, ahead to the left", 40, 0, 3, 0, true, false, true, false},
        {"behind: back up", 2, 180, 1, 1, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car.SetPosition(c.x, 2.5f, 200);
        car.ResetRotations();
        car.SetTurnAngle(c.turn);
        car.AIPath = 0;
        car.AIPoint = c.point;
        car.Speed = car.PrevSpeed = 0;
        car.Passed = 0;
        car.Step(0.01f);
        EXPECT_EQ(car.AIPoint, c.wantPoint);
        EXPECT_EQ(car.Keys[0], c.accelerate);
        EXPECT_EQ(car.Keys[1], c.reverse);
        if (c.reverse) {
            EXPECT_NE(car.Keys[2], car.Keys[3]) << "either way round";
        } else {
            EXPECT_EQ(car.Keys[2], c.left);
            EXPECT_EQ(car.Keys[3], c.right);
        }
    }
    // After the checkpoint that allows it, a chance of Dt a second to burn a charge.
    car.Passed = 1;
    car.CarSetup.NitroCount = 1;
    car.Step(1);
    EXPECT_TRUE(car.Keys[5]);
    EXPECT_EQ(car.CarSetup.NitroCount, 0);
}

}  // namespace

}  // namespace racer_step_test
