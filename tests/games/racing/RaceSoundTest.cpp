/*
 * Tests the race's positional sound: which samples load into which groups, how gain, pitch and
 * loop counts are worked out, and how emitters follow scene objects. The fixture's fake output
 * (sound) records loaded buffers, sources, calls and the listener, so each test compares what the
 * engine sent to it. Race() opens the engine with a loaded track. AddCar then creates a car's
 * emitters, and the race's volume of 0.8 scales every gain. The last tests check that a sound
 * output that is off, or fails to start, or a broken sample, leaves no sound and no listener
 * behind.
 */
#include "core/Exception.h"
#include "games/racing/UnitEngine.h"
#include "scene/Cadencer.h"
#include "tests/games/racing/RaceFixture.h"
#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace race_sound_test {

namespace {

using Source = platform::PositionalRecording::Source;

// SourceOf takes the output's 1-based source id, so source 1 is index 0; at() throws on an id that
// was never made. Playing() keeps only the live sources that are still playing.
class RaceSound : public racetest::RaceFixture {
protected:
    const Source& SourceOf(int id) const { return sound->Sources().at(static_cast<std::size_t>(id - 1)); }
    std::vector<Source> Playing() const {
        std::vector<Source> out;
        for (const Source& s : sound->Live())
            if (s.Playing) out.push_back(s);
        return out;
    }
};

TEST_F(RaceSound, TheSamplesLoadInTheirOrderIntoTheirGroups) {
    TEngine& e = Open();
    InitScene();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(e.Sound);
    // Samples load in this fixed order; the group numbers used below index into them.
    EXPECT_EQ(sound->Loaded(),
              (std::vector<std::string>{"Carcr222", "Crash", "Krtcrsh3", "Metlcrs1", "Metlcrs5", "Truckcrash", "Skids",
                                        "Screech", "Carskid", "Car_skids_1", "Signal202", "Check", "Nitro",
                                        "Futurebeep3", "Computerbeep3", "Startengine", "Bolinder2", "Horn_1",
                                        "Horn_3", "Horn_8"}));
    EXPECT_EQ(e.Sound->Group(8), (std::vector<std::string>{"Horn_1", "Horn_3", "Horn_8"}));
    EXPECT_EQ(e.Sound->Group(9), (std::vector<std::string>{"Computerbeep3"}));
    // Group 10 holds nothing, so it is past the last group.
    EXPECT_TRUE(e.Sound->Group(10).empty());
    // The engine sets the master volume to 1 once; any other volume is left to the desktop.
    EXPECT_EQ(sound->Calls().front(), "master 1") << "the desktop's mixer does the rest";
    EXPECT_FLOAT_EQ(e.Sound->Volume, 0.8f);
}

TEST_F(RaceSound, ACarsEngineSkidAndHornSoundTogetherWithTheRightGainAndPitch) {
    TEngine& e = Race();
    ASSERT_TRUE(e.AddCar(Car(TCarKind::Local), 0));
    TRacer& car = *e.Racer(0);
    // The start sound on the body, the engine loop on the car.
    ASSERT_EQ(Playing().size(), 2u);
    EXPECT_EQ(SourceOf(1).Buffer, "Startengine");
    EXPECT_EQ(SourceOf(1).Loops, 1);
    EXPECT_EQ(SourceOf(2).Buffer, "Bolinder2");
    // The engine loop is asked for 100000 loops, so in practice it never runs out.
    EXPECT_EQ(SourceOf(2).Loops, 100000);
    EXPECT_FLOAT_EQ(SourceOf(2).Gain, 0.8f) << "volume 1 x the race's 0.8";
    e.Sound->SetFrequency(car, 10300);
    // Pitch is the asked frequency over the sample's rate: 10300 / 11025 ≈ 0.93424.
    EXPECT_NEAR(SourceOf(2).Pitch, 0.93424f, 1e-5) << "10300 Hz of a sample at 11025";

    e.Sound->SetLoopVolume(1, *car.CarRoot, 0.5f);
    e.PlaySample(8, car.Config.SoundHorn, 1, 1, *car.SteerFL);
    const std::vector<Source> now = Playing();
    ASSERT_EQ(now.size(), 4u) << "start, engine, skid and horn on four objects";
    // The skid loop volume of 0.5 times the race's 0.8 gives 0.4. A loop started by SetLoopVolume
    // asks for 99 loops.
    EXPECT_FLOAT_EQ(SourceOf(3).Gain, 0.4f);
    EXPECT_EQ(SourceOf(3).Loops, 99);
    EXPECT_EQ(SourceOf(4).Buffer, "Horn_3");
    // The horn held down asks every step: it goes on, once started.
    for (int i = 0; i < 100; ++i) e.PlaySample(8, "Horn_3", 1, 1, *car.SteerFL);
    EXPECT_EQ(SourceOf(4).Plays, 1);
    sound->FinishAll();
    e.PlaySample(8, "Horn_3", 1, 1, *car.SteerFL);
    EXPECT_EQ(SourceOf(4).Plays, 2) << "over: it sounds again";
}

TEST_F(RaceSound, ASecondCrashOnABoxReplacesTheFirst) {
    TEngine& e = Race();
    ASSERT_TRUE(e.AddCar(Car(TCarKind::Remote), 0));
    TSceneNode& box = *e.Racer(0)->CollisionBoxes[2];
    const std::size_t before = sound->Sources().size();
    e.PlaySound(0, box, 1, 1);
    const std::string first = sound->Sources().back().Buffer;
    EXPECT_NE(std::find(e.Sound->Group(0).begin(), e.Sound->Group(0).end(), first), e.Sound->Group(0).end());
    for (int i = 0; i < 8; ++i) e.PlaySound(0, box, 1, 1);
    // Each collision box keeps one emitter, so further crashes reuse it instead of adding sources.
    // With a random pick from group 0, at least one later crash starts a second play.
    EXPECT_EQ(sound->Sources().size(), before + 1) << "one emitter a box";
    EXPECT_GE(sound->Sources().back().Plays, 2) << "different crashes replace each other";
}

TEST_F(RaceSound, ALoopVolumeOfNothingStartsTheLoopSilentThenStopsIt) {
    TEngine& e = Race();
    TSceneNode& root = *e.CameraPoint;
    e.Sound->SetLoopVolume(1, root, 0);
    ASSERT_EQ(sound->Live().size(), 1u);
    // Volume 0 still starts the loop, silent, so that a later volume can raise it.
    EXPECT_EQ(sound->Live()[0].Gain, 0);
    EXPECT_EQ(sound->Live()[0].Loops, 99);
    e.Sound->SetLoopVolume(1, root, 0.25f);
    // 0.25 × 0.8 = 0.2.
    EXPECT_FLOAT_EQ(sound->Live()[0].Gain, 0.2f);
    e.Sound->SetLoopVolume(1, root, 0);
    // Going back to 0 stops the loop and removes the node's emitter.
    EXPECT_TRUE(sound->Live().empty()) << "the emitter is freed";
    EXPECT_FALSE(e.Sound->HasEmitter(root));
}

TEST_F(RaceSound, UnknownGroupsAndEmptyNamesPlayNothingAndANewNameJoinsItsGroup) {
    // A 22050 Hz horn sample that is not in the loaded list; asking for it by name must load it on
    // demand.
    files.files["Horn_9.wav"] = test::PcmWave(1, 22050, 16, 50);
    TEngine& e = Race();
    TSceneNode& at = *e.CameraTarget;
    const std::size_t calls = sound->Calls().size();
    // -1, 10 and 255 are all outside the groups, so nothing may reach the output.
    for (const std::int32_t group : {-1, 10, 255}) {
        e.PlaySound(group, at, 1, 1);
        e.PlaySample(group, "Horn_1", 1, 1, at);
    }
    e.PlaySample(8, "", 1, 1, at);  // a car without a horn
    e.Sound->SetFrequency(at, 11025);
    // SetFrequency on a node without an emitter must also make no call.
    EXPECT_EQ(sound->Calls().size(), calls);
    e.PlaySample(8, "Horn_9", 1, 1, at);
    EXPECT_EQ(sound->Loaded().back(), "Horn_9");
    EXPECT_EQ(e.Sound->Group(8).back(), "Horn_9");
    e.Sound->SetFrequency(at, 11025);
    // 11025 Hz on a 22050 Hz sample gives 11025 / 22050 = 0.5.
    EXPECT_FLOAT_EQ(sound->Live().back().Pitch, 0.5f);
}

TEST_F(RaceSound, TheListenerFollowsTheCameraSeatAndEmittersTheirObjects) {
    TEngine& e = Race();
    ASSERT_TRUE(e.AddCar(Car(TCarKind::Remote), 0));
    TRacer& car = *e.Racer(0);
    // The track's own view targets are removed so that the camera stays on CameraTarget.
    e.Track->ViewTargets->FreeChildren();  // no camera of its own before the start
    e.CameraTarget->SetPosition(50, 1, 60);
    car.SetPosition(70, 3, 80);
    Step(20);
    const auto& listener = sound->ListenerState();
    // The listener sits at the target (50, 1, 60) plus the seat offset (0, 4, 6). It faces back
    // along (0, -4, -6), whose length is √(16 + 36) = √52.
    EXPECT_EQ(listener.Position, (platform::SoundPoint{50, 5, 66}));
    EXPECT_NEAR(listener.At.y, -4 / std::sqrt(52.f), 1e-6);
    EXPECT_NEAR(listener.At.z, -6 / std::sqrt(52.f), 1e-6);
    EXPECT_EQ(listener.Up, (platform::SoundPoint{0, 1, 0}));
    EXPECT_EQ(SourceOf(1).Position, (platform::SoundPoint{70, 3, 80})) << "the engine loop on the car";
    EXPECT_GE(sound->Updates(), 1);
    // A car that goes takes its sound with it.
    car.Free();
    Step(20);
    // Freeing the car must remove its emitters by the next steps.
    EXPECT_TRUE(sound->Live().empty());
}

TEST_F(RaceSound, WithTheSoundOffNothingAtAllReachesTheOutput) {
    struct Case {
        const char* what;
        bool allowed;
        std::int32_t table;
        float volume;
    };
    // Sound stays off in three cases: the user's option forbids it, the player only watches (table
    // 1, a remote car), or the volume is zero. The sound object is then never made, and a whole
    // start, countdown and crash must produce no sound.
    for (const Case& c : {Case{"the user's option", false, 0, 0.8f}, Case{"watching", true, 1, 0.8f},
                          Case{"no volume", true, 0, 0}}) {
        TEngine& e = Open(c.allowed, c.table);
        e.SoundVolume = c.volume;
        e.InitScene(platform::MakeNeverDrawingGlView);
        EXPECT_FALSE(e.SoundOn()) << c.what;
        EXPECT_FALSE(e.Sound) << c.what;
        e.LoadTrack("Test.trk");
        ASSERT_TRUE(e.AddCar(Car(c.table ? TCarKind::Remote : TCarKind::Local), 0)) << c.what;
        e.ShowCountdown(0);
        e.PlaySound(0, *e.CameraPoint, 1, 1);
        EXPECT_EQ(soundsMade, 0) << c.what;
        Close();
    }
}

TEST_F(RaceSound, AnOutputThatCannotStartStopsTheSetUp) {
    // The output maker throws on creation, as if the sound output could not start.
    SetPositionalSoundMaker([]() -> std::unique_ptr<platform::PositionalSound> {
        throw std::runtime_error(platform::kSoundOutputFailed);
    });
    TEngine& e = Open();
    try {
        InitScene();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "BASS DLL is not present");
    }
    // The failed start must leave the engine without a sound object.
    EXPECT_FALSE(e.Sound);
}

TEST_F(RaceSound, ABrokenSampleStopsTheSetUpAndLeavesNoListenerBehind) {
    // A RIFF header cut short after eight bytes, which the wave reader rejects with WaveError.
    files.files["Check.wav"] = test::Bytes{'R', 'I', 'F', 'F', 1, 0, 0, 0};
    TEngine& e = Open();
    EXPECT_THROW(InitScene(), platform::WaveError);
    EXPECT_FALSE(e.Sound);
    ASSERT_TRUE(e.Scene);
    // The scene itself stays, but the listener node added for sound must have been removed again.
    EXPECT_EQ(e.Scene->FindChild("SoundListener"), nullptr);
}

}  // namespace

}  // namespace race_sound_test
