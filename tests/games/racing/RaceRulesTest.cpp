/*
 * Tests the racing engine's rules through RaceFixture on its default files. The tests cover track
 * loading and its errors, cars on start points, the race start, end and clock, positions, lap
 * counting and finishing, remote states and keys, local car frames, key handling through the game
 * form, and the countdown lights and beeps. Most tests open a race with Race, add cars through
 * Cars or AddCar, then set racer fields directly or move the virtual clock with Advance. Racer(i)
 * is the i-th car added, whatever its start point.
 */
#include "core/Exception.h"
#include "core/MyError.h"
#include "games/racing/UnitEngine.h"
#include "gfx/Form.h"
#include "gfx/MyGfx.h"
#include "platform/VirtualKeys.h"
#include "scene/Cadencer.h"
#include "scene/gl/SceneViewer.h"
#include "tests/games/racing/RaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace race_rules_test {

namespace {

using racetest::RaceFiles;

// Fixture with a helper that adds one car per kind.
class RaceRules : public racetest::RaceFixture {
protected:
    // Cars of these kinds on start points 0, 1, 2, ...
    void Cars(std::initializer_list<TCarKind> kinds) {
        // The slot is both the start point and the number in the player name, so Cars({Local,
        // Computer}) gives P0 on point 0 and P1 on point 1.
        std::int32_t slot = 0;
        for (const TCarKind k : kinds) {
            ASSERT_TRUE(engine->AddCar(Car(k, "P" + std::to_string(slot)), slot));
            ++slot;
        }
    }
};

TEST_F(RaceRules, ATrackFileFillsTheHoldersAndTheRaceWaitsForItsStart) {
    TEngine& e = Open();
    InitScene();
    // A stale error line is left before loading; a good load must leave ErrorLines empty.
    ErrorLines.push_back("before");
    e.LoadTrack("Test.trk");
    TLevel* t = e.Track;
    ASSERT_TRUE(t && t->Loaded);
    EXPECT_EQ(t->Parent(), e.World);
    EXPECT_EQ(t->State, TLevel::kLoaded);
    EXPECT_TRUE(ErrorLines.empty()) << "a track that loaded leaves no trace";
    EXPECT_TRUE(e.Cadencer->Enabled());
    EXPECT_EQ(t->TrackName, "Test");
    // "9,5" and "0,25" read as 9.5 and 0.25 because the files use comma decimals.
    EXPECT_FLOAT_EQ(t->Gravity, 9.5f);
    EXPECT_FLOAT_EQ(t->BounceFactor, 0.25f);
    ASSERT_EQ(t->StartPoints->Count(), 7u);
    // S1 lies at x = 100 + 10·1.
    EXPECT_EQ(t->StartPoints->Child(1).Position(), TVector(110, 2, 100, 1));
    EXPECT_FLOAT_EQ(t->StartPoints->Child(1).TurnAngle(), 90);
    ASSERT_EQ(t->Checkpoints->Count(), 2u);
    const TSceneNode& c1 = t->Checkpoints->Child(0);
    EXPECT_EQ(c1.Tag, 1);
    EXPECT_EQ(t->Checkpoints->Child(1).Tag, 2);
    EXPECT_EQ(c1.Scale(), TVector(4, 4, 4, 0));
    EXPECT_EQ(c1.Child(0).Position(), TVector(0, 5, 10, 1));
    // C1's AI_CAN_GO_NITRO gives the hit marker; C2's "no" gives the no-hit marker.
    EXPECT_EQ(c1.Child(0).TagObject, t->HitMarker()) << "AI_CAN_GO_NITRO";
    EXPECT_EQ(t->Checkpoints->Child(1).Child(0).TagObject, t->NoHitMarker());
    // One collision entry per checkpoint.
    EXPECT_EQ(t->CollisionManager.Count(), 2u);
    ASSERT_EQ(t->Paths.size(), 1u);
    EXPECT_EQ(t->Paths[0].size(), 4u) << "n = 3 is the last point's index";
    EXPECT_EQ(t->Paths[0][3], TVector(30, 0, 0, 0));
    EXPECT_EQ(t->ViewPositions->Child(0).Position(), TVector(10, 20, 30, 1));
    EXPECT_EQ(t->ViewTargets->Child(0).Name, "VT");
    // The fog's colour is the background; the sun shines from over the middle.
    EXPECT_EQ(e.Viewer->Buffer.BackgroundColour, TVector(64 / 255.f, 128 / 255.f, 1, 1));
    // The sun's x of 266 is 10 past the ground's middle at 256, and its y is 10, so the normalised
    // X is 10/√200, about 0.707.
    EXPECT_NEAR(e.Sun->SpotDirection().X, 10 / std::sqrt(200.f), 1e-6);
    // The HUD waits, the start light stands at 3, centred on the view.
    for (const THudSprite* s : {t->HudPanel, t->HudArrow, t->HudNitroBar, t->HudNitroCount, t->HudLights})
        EXPECT_FALSE(s->Visible) << s->Name;
    EXPECT_EQ(t->HudLights->Material.LibMaterialName, "CountDown3");
    // 475 and 300 are halves of the 950 x 600 view.
    EXPECT_FLOAT_EQ(t->HudLights->X, 475);
    EXPECT_FLOAT_EQ(t->HudLights->Height, 300);
    ASSERT_NE(t->MaterialLibrary.Find("Nitros5"), nullptr);
    EXPECT_TRUE(t->MaterialLibrary.Find("CountDown0")->HasTexture());
    EXPECT_FALSE(e.FramesPerSecondText().empty());

    // A new track replaces the old one.
    const TNodeLink old(t);
    e.LoadTrack("Test.trk");
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(e.World->Count(), 2u) << "the track and CameraPoint";
}

TEST_F(RaceRules, BrokenTrackFilesSayWhere) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* says;
    };
    const Case cases[] = {
        {"a dot", {"GRAVITY", "9.5"}, "line 2 (GRAVITY)"},
        {"cut short", {"START_POINT", "S0", "1", "2"}, "ends inside START_POINT"},
        {"a path longer than the file", {"AIPATH", "1000000", "0", "0", "0"}, "AIPATH with the last index 1000000"},
    };
    for (const Case& c : cases) {
        files.texts["Bad.trk"] = RaceFiles::Lines(c.lines);
        // Each case opens a fresh game and engine and closes it at the end of the loop.
        TEngine& e = Open();
        InitScene();
        try {
            e.LoadTrack("Bad.trk");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << c.what << ": " << error.what();
        }
        // After a failed load, the track stays unloaded and no car can be added.
        EXPECT_FALSE(e.Track->Loaded) << c.what;
        EXPECT_FALSE(e.AddCar(Car(TCarKind::Local), 0)) << c.what;
        Close();
    }
}

TEST_F(RaceRules, CarsTakeFreeStartPointsAndOneLocalCarAtMost) {
    TEngine& e = Open();
    InitScene();
    // No car can be added before a track is loaded.
    EXPECT_FALSE(e.AddCar(Car(TCarKind::Local), 0)) << "no track";
    e.LoadTrack("Test.trk");
    // The bot on point 3 is added first, so it becomes Racer(0).
    ASSERT_TRUE(e.AddCar(Car(TCarKind::Computer, "Bot"), 3));
    ASSERT_TRUE(e.AddCar(Car(TCarKind::Local, "Me"), 1));
    EXPECT_FALSE(e.AddCar(Car(TCarKind::Local), 0)) << "a second local car";
    EXPECT_FALSE(e.AddCar(Car(TCarKind::Remote), 1)) << "a taken start point";
    // Only points 0..6 exist.
    EXPECT_FALSE(e.AddCar(Car(TCarKind::Remote), 7)) << "no such start point";
    EXPECT_FALSE(e.AddCar(Car(TCarKind::Remote), -1));
    for (std::int32_t slot : {0, 2, 4, 5}) ASSERT_TRUE(e.AddCar(Car(TCarKind::Remote, "R"), slot));
    EXPECT_EQ(e.RacerCount(), 6);
    // Point 6 is still free, but six cars is the limit.
    EXPECT_FALSE(e.AddCar(Car(TCarKind::Remote), 6)) << "six cars at most, one frame each";

    TRacer* me = e.Racer(1);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->Index, 1);
    EXPECT_EQ(me->StartSlot, 1);
    EXPECT_EQ(me->ConfigIndex, 2);
    EXPECT_EQ(me->DriverIndex, 0);
    // The start height 2 plus the wheel radius 0.5.
    EXPECT_EQ(me->Position(), TVector(110, 2.5f, 100, 1)) << "raised by the wheel radius";
    EXPECT_FLOAT_EQ(me->TurnAngle(), 90);
    EXPECT_EQ(me->Lap, 1);
    EXPECT_EQ(me->Passed, 0);
    EXPECT_EQ(e.Track->ViewedCar, 1);
    // A taken start point has tag 1, a free one tag 0.
    EXPECT_EQ(e.Track->StartPoints->Child(1).Tag, 1);
    EXPECT_EQ(e.Track->StartPoints->Child(6).Tag, 0);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(me->CollisionBoxes[i]->Tag, 101);
        EXPECT_EQ(me->CollisionBoxes[i]->TagObject, e.Track->NoHitMarker());
    }
    // Two checkpoint entries plus six boxes for each of six cars: 2 + 36 = 38.
    EXPECT_EQ(e.Track->CollisionManager.Count(), 2u + 6 * 6);
    // The wheels where the table puts them; names above the other cars only.
    EXPECT_EQ(me->CarRoot->Position(), TVector(0, 0, -1.25f, 1));
    EXPECT_EQ(me->SteerFL->Position(), TVector(-0.8f, 0, -1.5f, 1));
    EXPECT_EQ(me->CollisionBoxes[0]->Position(), TVector(-0.55f, 0.6f, -2.1f, 1));
    EXPECT_NEAR(me->CollisionBoxes[5]->Scale().Z, 4.0f, 1e-5);
    EXPECT_FLOAT_EQ(me->CollisionBoxes[5]->Scale().X, 1);
    EXPECT_NEAR(me->WheelSpin, 25.1327412f, 1e-5);
    // The local car shows no name label; other cars show their player name.
    EXPECT_TRUE(me->NameLabel->Text.empty());
    EXPECT_NE(me->AITarget, nullptr);
    const TRacer* bot = e.Racer(0);
    EXPECT_EQ(bot->NameLabel->Text, "Bot");
    EXPECT_EQ(bot->NameLabel->Font, e.NameFont.get());
    EXPECT_EQ(bot->NameLabel->Colour, TVector(1, 0, 0, 1));
    // The local car has an AI target; a remote car has none.
    EXPECT_EQ(e.Racer(2)->AITarget, nullptr) << "a remote car has none";
}

TEST_F(RaceRules, TheRaceStartsOnceAndItsClockRunsWhileItRuns) {
    TEngine& e = Race();
    // StartRace returns the number of cars, so with none it returns 0.
    EXPECT_EQ(e.StartRace(2), 0) << "no cars";
    Cars({TCarKind::Local, TCarKind::Computer});
    EXPECT_EQ(e.RaceTime(), 0);
    EXPECT_EQ(e.StartRace(2), 2);
    EXPECT_EQ(e.Track->State, TLevel::kRunning);
    EXPECT_FALSE(e.Track->Spectator);
    for (const THudSprite* s : {e.Track->HudPanel, e.Track->HudArrow, e.Track->HudNitroBar, e.Track->HudNitroCount})
        EXPECT_TRUE(s->Visible) << s->Name;
    Advance(1500);
    // RaceTime counts in days: 1500 ms is 1.5 s, so the test multiplies by 86400.
    EXPECT_NEAR(e.RaceTime() * 86400.0, 1.5, 1e-9);
    const std::int64_t start = e.Track->RaceStartMs;
    // A second start returns 0 and changes neither the start time nor the lap count.
    EXPECT_EQ(e.StartRace(5), 0) << "a second start";
    EXPECT_EQ(e.Track->RaceStartMs, start);
    EXPECT_EQ(e.Track->Laps, 2);
    EXPECT_EQ(e.CurrentLap(), 1);
    e.EndRace();
    EXPECT_EQ(e.Track->State, TLevel::kOver);
    Advance(2000);
    // After EndRace, the clock stays at 1.5 s while time moves on.
    EXPECT_NEAR(e.RaceTime() * 86400.0, 1.5, 1e-9) << "the time stops with the race and keeps its value";
}

TEST_F(RaceRules, AWatchedRaceHasASpectatorAndNoHud) {
    // Table 1 makes a watched race.
    TEngine& e = Race(true, 1);
    Cars({TCarKind::Remote, TCarKind::Computer});
    EXPECT_EQ(e.StartRace(1), 2);
    EXPECT_TRUE(e.Track->Spectator);
    EXPECT_FALSE(e.Track->HudPanel->Visible);
    EXPECT_EQ(e.CurrentLap(), 0) << "no viewed car";
}

TEST_F(RaceRules, PositionsComeFromProgressAndTiesShareAPlace) {
    TEngine& e = Race();
    Cars({TCarKind::Local, TCarKind::Computer, TCarKind::Remote});
    // CarPosition takes car numbers from 1, so CarPosition(1) is Racer(0).
    EXPECT_EQ(e.CarPosition(1), 1) << "all level at the start";
    EXPECT_EQ(e.CarPosition(3), 1);
    e.Racer(0)->Passed = 1;
    e.Racer(1)->Lap = 2;
    e.Racer(2)->Passed = 1;
    // Progress is only recomputed by UpdateProgress, so the fields set above count only after
    // this.
    for (std::int32_t i = 0; i < 3; ++i) e.Racer(i)->UpdateProgress();
    // Racer(1) on lap 2 leads the two cars that have passed one checkpoint on lap 1, and those two
    // share second place.
    EXPECT_EQ(e.CarPosition(2), 1);
    EXPECT_EQ(e.CarPosition(1), 2);
    EXPECT_EQ(e.CarPosition(3), 2);
    // Numbers outside 1..3 give 0.
    for (std::int32_t n : {0, 4, -1}) EXPECT_EQ(e.CarPosition(n), 0) << n;
    // From the second checkpoint on, the way from the last one counts too.
    TRacer& car = *e.Racer(2);
    car.Passed = 2;
    car.SetPosition(160, 0, 100);
    car.UpdateProgress();
    // Lap 1, two checkpoints passed, and the car placed at (160, 0, 100) give 100000 + 2000 + 10.
    EXPECT_FLOAT_EQ(car.Progress, 100000 + 2000 + 10);
}

TEST_F(RaceRules, LapsAreCountedAndTheFirstCarHomeEndsTheRace) {
    TEngine& e = Race();
    Cars({TCarKind::Computer, TCarKind::Local});
    std::vector<std::int32_t> laps;
    int finished = 0;
    e.OnLap = [&](std::int32_t car) { laps.push_back(car); };
    e.OnFinish = [&](TEngine& sender) {
        EXPECT_EQ(&sender, &e);
        ++finished;
    };
    TRacer& bot = *e.Racer(0);
    TRacer& me = *e.Racer(1);
    bot.Passed = 2;
    // CountLap does nothing before StartRace, so Lap and Passed stay as set.
    EXPECT_FALSE(bot.CountLap());
    EXPECT_EQ(bot.Lap, 1) << "nothing counts before the start";
    EXPECT_EQ(bot.Passed, 2);
    ASSERT_EQ(e.StartRace(2), 2);
    bot.Passed = 1;
    // A lap needs both checkpoints passed.
    EXPECT_FALSE(bot.CountLap()) << "a checkpoint short";
    bot.Passed = 2;
    // A counted lap that is not the last moves Lap to 2, clears Passed and returns false.
    EXPECT_FALSE(bot.CountLap());
    EXPECT_EQ(bot.Lap, 2);
    EXPECT_EQ(bot.Passed, 0);
    Advance(61000);
    bot.Passed = 2;
    // With Laps 2, passing both checkpoints on lap 2 finishes the car; its finish time is 61 s
    // after the start.
    EXPECT_TRUE(bot.CountLap()) << "beyond the last lap";
    EXPECT_NEAR(bot.FinishTime * 86400, 61, 1e-6);
    EXPECT_EQ(finished, 0) << "only the local car's finish is told";
    // The first car home ends the race.
    EXPECT_EQ(e.Track->State, TLevel::kOver);
    Advance(1000);
    // Set after the cars' steps: the car's own step would count the lap.
    me.Lap = 2;
    me.Passed = 2;
    EXPECT_TRUE(me.CountLap());
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(me.FinishTime * 86400, 62, 1e-6);
    // OnLap's record after the bot's and the local car's laps.
    EXPECT_EQ(laps, (std::vector<std::int32_t>{1, 1}));
}

TEST_F(RaceRules, ARemoteStateSnapsFromFarAwayAndIsLeftToTheStepFromNear) {
    TEngine& e = Race();
    Cars({TCarKind::Local, TCarKind::Remote, TCarKind::Computer});
    TRacer& remote = *e.Racer(1);
    // Start point 1 at height 2 plus the wheel radius.
    const TVector at = remote.Position();  // (110, 2.5, 100)

    ASSERT_TRUE(e.ApplyCarState(1, State(at + TVector(14, 0, 0), {1, 0, 0}, -7, 3)));
    // At 14 units away the state only becomes the target, and the car's own steps close the gap.
    EXPECT_EQ(remote.Position(), at) << "14 units: corrected by the car's steps";
    EXPECT_EQ(remote.TargetPos, TVector(124, 2.5f, 100, 0));
    EXPECT_EQ(remote.TargetSpeed, -7);
    EXPECT_EQ(e.Frames[1].Full, 1);
    EXPECT_EQ(e.Frames[1].Position, remote.TargetPos);

    ASSERT_TRUE(e.ApplyCarState(1, State(at + TVector(0, 0, -15.5f), {0, 0, 1}, -9, -4)));
    // At 15.5 units away the car is moved at once and takes the speed, steer and direction.
    EXPECT_EQ(remote.Position(), TVector(110, 2.5f, 84.5f, 1)) << "15.5 units: at once";
    EXPECT_NEAR(remote.Direction().Z, 1, 1e-6);
    EXPECT_EQ(remote.Speed, -9);
    EXPECT_EQ(remote.Steer, -4);
    EXPECT_EQ(e.Frames[1].Full, 0) << "a snap takes the state over";

    // Refused, changing nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TCarFrame before = e.Frames[1];
    struct Case {
        const char* what;
        std::int32_t car;
        TCarFrame frame;
    };
    const Case cases[] = {
        {"the local car", 0, State({0, 0, 0})},
        {"a computer car", 2, State({0, 0, 0})},
        {"no car", 3, State({0, 0, 0})},
        {"a NaN place", 1, State({nan, 0, 0})},
        {"no direction", 1, State({0, 0, 0}, {0, 0, 0})},
        {"an endless speed", 1, State({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity())},
    };
    // Each of these is refused: a car that is not remote, a missing car, a NaN place, a zero
    // direction or an infinite speed.
    for (const Case& c : cases) EXPECT_FALSE(e.ApplyCarState(c.car, c.frame)) << c.what;
    // The refused states leave the frame and the car as they were.
    EXPECT_EQ(e.Frames[1], before);
    EXPECT_EQ(remote.Position(), TVector(110, 2.5f, 84.5f, 1));
}

TEST_F(RaceRules, RemoteKeysAreTakenForRemoteCarsOnly) {
    TEngine& e = Race();
    Cars({TCarKind::Local, TCarKind::Remote});
    EXPECT_TRUE(e.SetRemoteKey(1, 6, true));
    EXPECT_TRUE(e.SetRemoteKey(1, 0, true));
    EXPECT_TRUE(e.SetRemoteKey(1, 0, false));
    // Keys 0..6 fill a seven-slot array: key 6 is still held, and key 0 was pressed and let go.
    EXPECT_EQ(e.Frames[1].Keys, (std::array<std::uint8_t, 7>{0, 0, 0, 0, 0, 0, 1}));
    // Keys outside 0..6 are refused.
    for (const std::int32_t key : {7, 255, -1}) EXPECT_FALSE(e.SetRemoteKey(1, key, true)) << key;
    EXPECT_FALSE(e.SetRemoteKey(0, 1, true)) << "the local car";
    EXPECT_FALSE(e.SetRemoteKey(2, 1, true)) << "no car";
    // Refusing the local car left its keys alone.
    EXPECT_EQ(e.Frames[0].Keys, (std::array<std::uint8_t, 7>{}));
}

TEST_F(RaceRules, ACarFrameCarriesKeysAndOnlyWithTheStateItsPlace) {
    TEngine& e = Race();
    Cars({TCarKind::Computer, TCarKind::Local});
    TRacer& me = *e.Racer(1);
    me.Keys[0] = me.Keys[5] = true;
    me.Speed = -12.5f;
    me.Steer = 7;
    me.Blink = 3;
    TCarFrame f;
    f.Position = {9, 9, 9, 0};
    e.GetLocalCarFrame(false, f);
    EXPECT_EQ(f.Keys, (std::array<std::uint8_t, 7>{1, 0, 0, 0, 0, 1, 0}));
    // Blink 3 is reported as Respawning 1.
    EXPECT_EQ(f.Respawning, 1);
    EXPECT_EQ(f.Full, 0);
    // Without the state, only keys and flags are written, and Position keeps what the caller put
    // there.
    EXPECT_EQ(f.Position, TVector(9, 9, 9, 0)) << "untouched without the state";
    e.GetLocalCarFrame(true, f);
    EXPECT_EQ(f.Full, 1);
    // With the state, the place is copied with w = 0.
    EXPECT_EQ(f.Position, TVector(110, 2.5f, 100, 0));
    EXPECT_EQ(f.Speed, -12.5f);
    EXPECT_EQ(f.Steer, 7);
    const auto bytes = f.Pack();
    EXPECT_EQ(bytes[39], 0xC1);
    TCarFrame none;
    // A car number with no racer leaves a default frame.
    e.GetCarFrame(5, true, none);
    EXPECT_EQ(none, TCarFrame{});
}

TEST_F(RaceRules, HeldKeysFollowTheGameFormAndAreForgottenWhenItLosesTheFocus) {
    int passedOn = 0;
    Race();
    // A handler the game set before the engine still hears its keys.
    engine.reset();
    game->Form->OnKeyDown = [&](TForm*, std::uint16_t&, std::uint32_t) { ++passedOn; };
    engine = std::make_unique<TEngine>(*area, true, *game);
    TEngine* e = engine.get();

    game->Form->Show();
    windows.activate(game->Form->Window());
    EXPECT_TRUE(e->HasFocus());
    // Up is key 0 and Shift key 4 on the default key codes.
    windows.keyDown(platform::vk::Up);
    windows.keyDown(platform::vk::Shift);
    EXPECT_TRUE(e->KeyDown(0));
    EXPECT_TRUE(e->KeyDown(4));
    EXPECT_FALSE(e->KeyDown(1));
    EXPECT_FALSE(e->KeyDown(7));
    // Both key presses still reach the game's own handler.
    EXPECT_EQ(passedOn, 2);
    windows.keyUp(platform::vk::Up);
    EXPECT_FALSE(e->KeyDown(0));
    EXPECT_TRUE(e->KeyDown(4));
    // The key-up of Shift goes to another window.
    TForm* other = NewForm(300, 0, 50, 50);
    other->Show();
    windows.activate(other->Window());
    // Losing the focus forgets every held key, even though Shift's key-up never arrived.
    EXPECT_FALSE(e->HasFocus());
    EXPECT_FALSE(e->KeyDown(4));
    // Remapping slot 6 makes that code drive key 6.
    e->KeyCodes[6] = static_cast<std::uint8_t>(platform::vk::KeyA + 1);
    e->KeyEvent(static_cast<std::uint16_t>(platform::vk::KeyA + 1), true);
    EXPECT_TRUE(e->KeyDown(6)) << "the key codes can be changed";
}

TEST_F(RaceRules, TheStartLightsShowAndBeep) {
    TEngine& e = Open();
    InitScene();
    // Without a track, ShowCountdown does nothing.
    e.ShowCountdown(3);  // no track: nothing
    e.LoadTrack("Test.trk");
    THudSprite& lights = *e.Track->HudLights;
    // Only the sound calls made after this point are checked.
    const std::size_t before = sound->Calls().size();
    e.ShowCountdown(2);
    EXPECT_TRUE(lights.Visible);
    EXPECT_EQ(lights.Material.LibMaterialName, "CountDown2");
    // The counting light beeps at the camera target, and "go" beeps at the camera point.
    EXPECT_TRUE(e.Sound->HasEmitter(*e.CameraTarget));
    EXPECT_FALSE(e.Sound->HasEmitter(*e.CameraPoint));
    e.ShowCountdown(0);
    EXPECT_EQ(lights.Material.LibMaterialName, "CountDown0");
    EXPECT_TRUE(e.Sound->HasEmitter(*e.CameraPoint));
    const std::vector<std::string> calls(sound->Calls().begin() + static_cast<std::ptrdiff_t>(before),
                                         sound->Calls().end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "play 1 Futurebeep3 x1"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "play 2 Computerbeep3 x1"), calls.end());
    // "Go" is shown every tick of its second: it beeps once.
    for (int i = 0; i < 100; ++i) e.ShowCountdown(0);
    EXPECT_EQ(sound->Sources()[1].Plays, 1);
    // A light above 3 is ignored and the shown light stays.
    e.ShowCountdown(4);
    EXPECT_EQ(lights.Material.LibMaterialName, "CountDown0") << "no such light";
    // A negative value hides the lights.
    e.ShowCountdown(-1);
    EXPECT_FALSE(lights.Visible);
}

}  // namespace

}  // namespace race_rules_test
