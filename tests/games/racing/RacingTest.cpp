// The racing game's window on the demo data: its start lights on the virtual clock, the
// messages of my car's keys, the remote cars' keys and states, the HUD's positions, lap and
// best lap, the finish, leaving, odd messages, a watched race, and the screens it refuses.
#include "core/MyTimer.h"
#include "games/racing/Racing.h"
#include "games/racing/UnitEngine.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/windows/Optionsform.h"
#include "platform/GlView.h"
#include "platform/PositionalSoundRecording.h"
#include "scene/Cadencer.h"
#include "scene/gl/SceneViewer.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/games/racing/RaceDriver.h"
#include "tests/support/OddMessages.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

namespace racing_test {

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (const int b : bytes) out += static_cast<char>(b);
    return out;
}

// A track of two start points and two checkpoints on Harbour's ground and road, its pictures
// and files as named, with More after them: lines joined with CR LF.
std::string TrackText(const std::string& name, const std::string& map, const std::string& groundFile,
                      const std::string& groundTexture, const std::vector<std::string>& more = {}) {
    std::vector<std::string> lines = {"TRACK_NAME", name,       "TRACK_MAP",      map,
                                      "GROUND_FILE", groundFile, "GROUND_TEXTURE", groundTexture};
    for (const std::string x : {"230", "240"}) lines.insert(lines.end(), {"START_POINT", "S" + x, x, "1", "200", "90"});
    for (const std::string x : {"250", "300"})
        lines.insert(lines.end(), {"CHECKPOINT", "C" + x, "4", "4", "4", x, "0", "200", "0", "0", "0", "0", "-"});
    lines.insert(lines.end(), more.begin(), more.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class RacingWindow : public test::DiceWindow<TRacing> {
protected:
    RacingWindow() {
        // The program's folder is the test's own, with the game's pack: a record of the error
        // log lands there.
        std::filesystem::copy_file(TAV_BINARY_DIR "/data/Data7.pac", scratch / "Data7.pac");
        SetExeFolder(scratch.Path());
        SetGlViewMaker(platform::MakeNeverDrawingGlView);
        SoundEnabled = true;
        SetPositionalSoundMaker([this] {
            auto made = std::make_unique<platform::PositionalRecording>();
            sound = made.get();
            return std::unique_ptr<platform::PositionalSound>(std::move(made));
        });
    }
    ~RacingWindow() override {
        if (TRacing* left = link.Get()) FreeObject(left);
        game = nullptr;
        hall->Previews.clear();
        hall.reset();
        SetPositionalSoundMaker({});
        SetGlViewMaker({});
    }

    // A race on Level with these seats (a byte below 10 makes a computer seat), mine PlayerNo.
    TRacing* Race(std::vector<std::string> names, std::int32_t playerNo = 1, std::int32_t laps = 6,
                  const std::string& level = "Harbour", std::int32_t table = 0) {
        TGame& type = *hall->FindGame(TRacing::Number);
        const auto players = static_cast<std::int32_t>(names.size());
        watching = table >= 1;
        hall->Previews.clear();
        if (watching) {
            preview.Table = table;
            hall->Previews.push_back(&preview);
        }
        game = dynamic_cast<TRacing*>(hall->CreateGame(type, players, playerNo, 1, laps, level, table));
        link = game;
        if (!game) return nullptr;
        for (std::int32_t seat = 1; seat <= players; ++seat) game->GetPlayer(seat)->SetName(names[seat - 1]);
        game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
        Armed();
        game->Start();
        return game;
    }

    // The hall's offline test race, started as the hall starts it: the window's game.
    TRacing* TestRace() {
        game = dynamic_cast<TRacing*>(hall->StartTestGame(*hall->FindGame(TRacing::Number)));
        link = game;
        return game;
    }

    // The clock moved to At (ms) and the lights looked at once, as the timer does.
    void LightsAt(std::int64_t at) {
        test::GameClock().AdvanceMilliseconds(at - GetMilliseconds());
        game->StartLights();
    }
    int Plays(const std::string& sample) const {
        if (!sound) return 0;
        const auto& calls = sound->Calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.rfind("play ", 0) == 0 && c.find(" " + sample + " x") != std::string::npos;
        }));
    }
    // The records of the error log, one a line, taken: the log is empty afterwards.
    std::vector<std::string> TakeErrorRecords() {
        std::vector<std::string> records;
        std::ifstream log(scratch / "Errorlog.txt", std::ios::binary);
        for (std::string line; std::getline(log, line);) records.push_back(line.substr(0, line.find('\r')));
        log.close();
        std::filesystem::remove(scratch / "Errorlog.txt");
        return records;
    }
    TLevel& Track() const { return *game->Engine->Track; }
    TRacer& Car(std::int32_t seat) const { return *game->Engine->Racer(game->CarOfSeat(seat)); }
    bool Left() const { return !link || link->ReleaseRequested(); }
    void Close() {
        if (TRacing* open = link.Get()) FreeObject(open);
        game = nullptr;
    }

    platform::PositionalRecording* sound = nullptr;
    TGamePreview preview;
    TMyLink<TRacing> link;
};

// ---- The start ------------------------------------------------------------------------------

TEST_F(RacingWindow, TheLightsComeOnOnTheGameClockEachWithOneBeepAndTheRaceStartsAtSevenSeconds) {
    ASSERT_TRUE(Race({"Anna", "\x02"}));
    EXPECT_EQ(TakeSent(), std::vector<std::string>{Bytes({62})});
    // The start field as the server writes it; the lights run 4 s to 8 s after it.
    const std::int64_t t = std::max<std::int64_t>(12345, GetMilliseconds());
    Feed(Bytes({62}) + std::to_string(t) + "\x01");
    ASSERT_TRUE(game->LightTimer->GetEnabled());
    LightsAt(t + 4000);
    EXPECT_EQ(game->Light, -2);
    EXPECT_FALSE(Track().HudLights->Visible);
    LightsAt(t + 4001);
    EXPECT_EQ(game->Light, 3);
    EXPECT_TRUE(Track().HudLights->Visible);
    EXPECT_EQ(Track().HudLights->Material.LibMaterialName, "CountDown3");
    // Every tick of the second looks again: the beep is the light's, not the tick's (the
    // beep over, another would sound).
    sound->FinishAll();
    for (int i = 1; i <= 20; ++i) LightsAt(t + 4001 + 10 * i);
    EXPECT_EQ(Plays("Futurebeep3"), 1);
    LightsAt(t + 5001);
    EXPECT_EQ(game->Light, 2);
    sound->FinishAll();
    LightsAt(t + 6001);
    EXPECT_EQ(game->Light, 1);
    LightsAt(t + 7000);
    EXPECT_EQ(Track().State, TLevel::kLoaded);
    EXPECT_FALSE(game->Started);
    LightsAt(t + 7001);
    EXPECT_EQ(game->Light, 0);
    EXPECT_EQ(Track().State, TLevel::kRunning);
    EXPECT_TRUE(game->HudTimer->GetEnabled());
    LightsAt(t + 7500);
    EXPECT_EQ(Plays("Futurebeep3"), 3);
    EXPECT_EQ(Plays("Computerbeep3"), 1);
    LightsAt(t + 8000);
    EXPECT_TRUE(Track().HudLights->Visible);
    LightsAt(t + 8001);
    EXPECT_FALSE(Track().HudLights->Visible);
    EXPECT_FALSE(game->LightTimer->GetEnabled());
    EXPECT_EQ(Track().State, TLevel::kRunning);
}

TEST_F(RacingWindow, TheStartFieldIsReadAsSixtyFourBitsAndANonNumberStartsAtTheNextTick) {
    ASSERT_TRUE(Race({"Anna", "\x02"}));
    // Beyond 2^31: a 32-bit reading would lose the lights after 24.8 days of uptime.
    Feed(Bytes({62}) + "3000000000123\x01");
    EXPECT_EQ(game->StartTime, 3000000000123);
    Feed(Bytes({62}) + "-25\x01");
    EXPECT_EQ(game->StartTime, -25);
    Feed(Bytes({62}) + "12x\x01");
    EXPECT_EQ(game->StartTime, 0);
    Run(50, 10);
    EXPECT_TRUE(game->Started);
    EXPECT_EQ(Track().State, TLevel::kRunning);
}

// The lights add 4 to 8 s to the start time, which overflowed for a time near the end of 64
// bits. A start the clock never reaches (its lights would go out after the clock's last time,
// or 64 bits cannot hold it) is ignored, as other fields out of range are; the times at both
// ends that the clock can reach are taken.
TEST_F(RacingWindow, AStartTimeTheClockNeverReachesIsIgnored) {
    ASSERT_TRUE(Race({"Anna", "\x02"}));
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::string field;
        bool taken;
        std::int64_t time;
    };
    const Case cases[] = {
        {"9223372036854775807", false, 0},
        {"9223372036854767808", false, 0},  // out one millisecond after the clock's last
        {"+9223372036854775000", false, 0},
        {"9223372036854775808", false, 0},  // beyond 64 bits
        {"-9223372036854775809", false, 0},
        {"99999999999999999999999", false, 0},
        {"9223372036854767807", true, kMax - 8000},
        {"-9223372036854775808", true, kMin},  // long past: the race starts at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::int64_t before = game->GetTime();
        game->StartTime = before;
        game->LightTimer->SetEnabled(false);
        Feed(Bytes({62}) + c.field + "\x01");
        game->StartLights();
        EXPECT_EQ(game->StartTime, c.taken ? c.time : before);
        EXPECT_EQ(game->LightTimer->GetEnabled(), c.taken && c.time > 0);
        EXPECT_EQ(game->Started, c.taken && c.time < 0);
    }
}

TEST_F(RacingWindow, TheTestGameStartsItselfWithItsPanelInTheDebugFont) {
    TRacing* test = TestRace();
    ASSERT_TRUE(test);
    EXPECT_TRUE(test->IsTest);
    EXPECT_EQ(test->Players, 2);
    EXPECT_EQ(test->Level, "Harbour");
    ASSERT_TRUE(test->LightTimer->GetEnabled());
    EXPECT_NEAR(static_cast<double>(test->StartTime), static_cast<double>(test->GetTime()), 1.0);
    ASSERT_TRUE(test->DebugCounter);
    EXPECT_EQ(test->DebugCounter->Text(), "0");
    EXPECT_EQ(test->DebugCounter->Font(), EnsureFonts().GetFont("Fontyz4"));
    Run(8100, 10);
    EXPECT_TRUE(test->Started);
    EXPECT_EQ(test->Lapcount->Text(), "Lap 1 / 1");
    EXPECT_EQ(test->DebugCars[0][0]->Text().rfind("X: ", 0), 0u);
}

// The test game's panel was painted by the window at its places taken in the window, so its
// first rows lay over the title bar and the rest under the race's view, which covers the game
// area. Now its texts lie in the game area and are drawn over the race: the view's overlay is
// a picture of the texts, each where it lies in the area, and nothing else.
TEST_F(RacingWindow, TheTestGamesPanelLiesInTheGameAreaAndIsDrawnOverTheRace) {
    TRacing* test = TestRace();
    ASSERT_TRUE(test && test->Engine);
    Run(8100, 10);  // past the start: the HUD has written the panel
    ASSERT_TRUE(test->Started);
    std::vector<const TText*> texts(test->DebugCars[0].begin(), test->DebugCars[0].end());
    texts.insert(texts.end(), test->DebugCars[1].begin(), test->DebugCars[1].end());
    texts.insert(texts.end(), {test->DebugTime, test->DebugCounter, test->DebugFps});
    const TRect area = test->GameArea->AbsRect();
    const THudSprite* overlay = test->Engine->Overlay;
    ASSERT_TRUE(overlay && overlay->Visible);
    ASSERT_TRUE(overlay->Material.Own.Picture());
    const TPicture& panel = *overlay->Material.Own.Picture();
    EXPECT_EQ(overlay->X - overlay->Width / 2, 0);
    EXPECT_EQ(overlay->Y - overlay->Height / 2, 0);
    EXPECT_EQ(overlay->Width, panel.Width);
    EXPECT_EQ(overlay->Height, panel.Height);
    std::vector<bool> covered(panel.Pixels.size(), false);
    for (const TText* t : texts) {
        SCOPED_TRACE(t->Text());
        ASSERT_FALSE(t->Text().empty());
        const TMyfont& font = *t->Font();
        const TRect at{t->Left(), t->Top(), t->Left() + font.TextWidth(t->Text()), t->Top() + font.Height()};
        EXPECT_GE(at.Left, area.Left);
        EXPECT_GE(at.Top, area.Top);
        EXPECT_LE(at.Right, area.Right);
        EXPECT_LE(at.Bottom, area.Bottom);
        int lit = 0;
        for (std::int32_t y = at.Top - area.Top; y < at.Bottom - area.Top && y < panel.Height; ++y)
            for (std::int32_t x = at.Left - area.Left; x < at.Right - area.Left && x < panel.Width; ++x) {
                lit += (panel.At(x, y) & 0xFFFFFF) != 0;
                covered[static_cast<std::size_t>(y) * panel.Width + x] = true;
            }
        EXPECT_GT(lit, 0) << "the text is not in the picture where it lies";
    }
    for (std::size_t i = 0; i < covered.size(); ++i)
        if (!covered[i]) {
            ASSERT_EQ(panel.Pixels[i] & 0xFFFFFF, 0u) << "a pixel beside the texts at " << i;
        }
}

// The offline test race on the demo track, driven from the keyboard to its end, and on a while
// after it as a player would: the first car home ends it, whichever it was. The lap counter
// never runs past the race's one lap, the time stops at the time the race took, the result
// shows my place and the finish order that went out, and the camera stays with my car; my
// laps went out while the race ran, and leaving after the end says nothing.
TEST_F(RacingWindow, TheOfflineTestRaceIsDrivenToItsEnd) {
    TRacing* race = TestRace();
    ASSERT_TRUE(race);
    race->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
    windows.activate(game->Form->Window());
    racetest::KeyboardDriver driver;
    racetest::RaceEndWatch end;
    std::int64_t ms = 0, after = 0;
    for (; ms < 8 * 60 * 1000 && after < 6000; ms += 20) {
        ASSERT_TRUE(ms < 8000 || driver.Steer(*race->Engine));
        Advance(20);
        end.Look(*race);
        if (end.Over()) after += 20;
    }
    ASSERT_TRUE(race->RaceFinished) << "after " << ms << " ms, lap " << race->Engine->CurrentLap() << ", passed "
                                    << int(Car(1).Passed) << " at " << Car(1).Position().X << ","
                                    << Car(1).Position().Z;
    end.Ended(*race);
    driver.Release(*race->Engine);
    // My one lap is reported while the race runs: not when the computer came first.
    const bool first = race->FinishOrder.front() == 1;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Bytes({212})), first ? 1 : 0);
    const auto finishes = std::count_if(sent.begin(), sent.end(), [](const std::string& p) { return p[0] == '\x16'; });
    EXPECT_EQ(finishes, 1);
    EXPECT_NE(std::find(sent.begin(), sent.end(), Bytes({TRacing::FinishCode, first ? 2 : 1})), sent.end());
    EXPECT_NE(race->BestRound->Text(), "Best: ?");
    // Keys went out with the car's state before them.
    const auto keys = std::count_if(sent.begin(), sent.end(), [](const std::string& p) { return p[0] == '\xD3'; });
    EXPECT_GT(keys, 0);
    Run(1000, 20);
    sent.clear();
    race->LeaveGame();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(Left());
    game = nullptr;
}

// The demo's three tracks are roads of their own: no two share their road map or their
// checkpoints. On each a race of one lap is driven from the keyboard against a computer car:
// both get round and finish, each well within what a lap of that road takes.
TEST_F(RacingWindow, EachDemoTrackHasARoadOfItsOwnAndARaceFinishesOnIt) {
    struct Drive {
        std::string name;
        std::vector<std::uint8_t> road{};
        std::vector<TVector> checkpoints{};
        double mine = 0, computer = 0;  // finish times, seconds
    };
    std::vector<Drive> tracks{{"Harbour"}, {"Tropico"}, {"Canyon"}};
    for (Drive& t : tracks) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(Race({"Anna", "\x02"}, 1, 1, t.name));
        ASSERT_TRUE(game->Engine) << game->BuildError;
        t.road = Track().RoadMap;
        for (std::size_t i = 0; i < Track().Checkpoints->Count(); ++i)
            t.checkpoints.push_back(Track().Checkpoints->Child(i).Position());
        windows.activate(game->Form->Window());
        Feed(Bytes({62}) + std::to_string(GetMilliseconds() - 7100) + "\x01");
        racetest::KeyboardDriver driver;
        for (std::int64_t ms = 0; ms < 4 * 60 * 1000 && (Car(1).FinishTime == 0 || Car(2).FinishTime == 0); ms += 20) {
            if (game->Started) driver.Steer(*game->Engine);
            Advance(20);
        }
        driver.Release(*game->Engine);
        t.mine = Car(1).FinishTime * 86400;
        t.computer = Car(2).FinishTime * 86400;
        EXPECT_GT(t.mine, 0) << "my car: lap " << int(Car(1).Lap) << " passed " << int(Car(1).Passed) << " at "
                             << Car(1).Position().X << "," << Car(1).Position().Z;
        EXPECT_GT(t.computer, 0) << "the computer's car: lap " << int(Car(2).Lap) << " passed " << int(Car(2).Passed)
                                 << " at " << Car(2).Position().X << "," << Car(2).Position().Z;
        Close();
    }
    for (std::size_t a = 0; a < tracks.size(); ++a)
        for (std::size_t b = a + 1; b < tracks.size(); ++b) {
            SCOPED_TRACE(tracks[a].name + " and " + tracks[b].name);
            const auto differ = std::inner_product(tracks[a].road.begin(), tracks[a].road.end(), tracks[b].road.begin(),
                                                   std::size_t{0}, std::plus<>(), std::not_equal_to<>());
            // Of the some 30 000 cells of a road, most lie elsewhere on another track.
            EXPECT_GT(differ, 20000u);
            EXPECT_NE(tracks[a].checkpoints, tracks[b].checkpoints);
            EXPECT_GT(std::fabs(tracks[a].computer - tracks[b].computer), 3.0) << "a lap takes its own time";
        }
}

TEST_F(RacingWindow, AWatchedRaceStartsAtOnceWithoutLightsAndSendsNothing) {
    ASSERT_TRUE(Race({"Anna", "Bob"}, 1, 2, "Harbour", 1));
    EXPECT_EQ(game->LightTimer, nullptr);
    EXPECT_EQ(game->HudTimer, nullptr);
    Feed(Bytes({62}) + "12345\x01");
    EXPECT_EQ(Track().State, TLevel::kRunning);
    EXPECT_TRUE(Track().Spectator);
    EXPECT_FALSE(Track().HudLights->Visible);
    for (std::int32_t seat = 1; seat <= 2; ++seat) EXPECT_EQ(Car(seat).CarKind(), TCarKind::Remote);
    game->LeaveGame();
    EXPECT_TRUE(sent.empty());
}

// ---- The cars -------------------------------------------------------------------------------

TEST_F(RacingWindow, TheSeatsGetTheirCarsColoursAndKindsAndEveryClientDrawsTheSameSlots) {
    ASSERT_TRUE(Race({"Anna", "Bob", "\x03", "Dan"}, 2));
    struct Seat {
        TCarKind kind;
        float r, g, b;
    };
    const Seat seats[] = {{TCarKind::Remote, 1, 0, 0},
                          {TCarKind::Local, 0, 1, 0},
                          {TCarKind::Computer, 0, 0, 1},
                          {TCarKind::Remote, 1, 1, 0}};
    std::vector<int> slots;
    for (std::int32_t seat = 1; seat <= 4; ++seat) {
        const TCarSetup& s = Car(seat).CarSetup;
        EXPECT_EQ(s.Kind, seats[seat - 1].kind) << seat;
        EXPECT_EQ(s.ColourRed, seats[seat - 1].r);
        EXPECT_EQ(s.ColourGreen, seats[seat - 1].g);
        EXPECT_EQ(s.ColourBlue, seats[seat - 1].b);
        EXPECT_EQ(s.CarName, "RovantCar");
        EXPECT_EQ(s.NitroBoost, 2);
        EXPECT_EQ(s.NitroCount, 1);
        EXPECT_EQ(s.NitroMax, 5);
        slots.push_back(Car(seat).StartSlot);
    }
    EXPECT_EQ(Car(1).CarSetup.PlayerName, "Anna");
    std::vector<int> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
    // Another client of the same table, another seat: the same slots.
    Close();
    ASSERT_TRUE(Race({"Anna", "Bob", "\x03", "Dan"}, 4));
    for (std::int32_t seat = 1; seat <= 4; ++seat) EXPECT_EQ(Car(seat).StartSlot, slots[seat - 1]) << seat;
}

// Every client drives every computer car itself, from the table's seed. The particles and the
// sound's picks took their numbers from the drivers' source, so a client with the graphics or
// the sound option on drove the computer car elsewhere than one without. The same race with
// every option on and with every option off: the computer car is in the same place all along.
TEST_F(RacingWindow, TheComputerCarDrivesAlikeWhateverTheGraphicsAndSoundOptions) {
    const std::int32_t options = OptionBits;
    const auto drive = [&](bool high) {
        OptionBits = high ? TOptionsform::GfxOption : 0;
        SoundEnabled = high;
        std::vector<TVector> places;
        if (!Race({"Anna", "\x02"}, 1, 2)) return places;
        EXPECT_EQ(game->Engine->Effects, high);
        EXPECT_EQ(game->Engine->Sound != nullptr, high);
        Feed(Bytes({62}) + std::to_string(game->GetTime()) + "\x01");
        for (int step = 1; step <= 4000; ++step) {
            Advance(20);
            if (step % 100 == 0) places.push_back(Car(2).Position());
        }
        Close();
        return places;
    };
    const std::vector<TVector> high = drive(true);
    const std::vector<TVector> low = drive(false);
    OptionBits = options;
    SoundEnabled = true;
    ASSERT_EQ(high.size(), 40u);
    ASSERT_EQ(low.size(), high.size());
    float farthest = 0;
    for (const TVector& at : high) farthest = std::max(farthest, Distance3(high.front(), at));
    EXPECT_GT(farthest, 100.0f) << "the computer car hardly moved";
    for (std::size_t i = 0; i < high.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "after " << (i + 1) * 2 << " s");
        EXPECT_EQ(high[i].X, low[i].X);
        EXPECT_EQ(high[i].Y, low[i].Y);
        EXPECT_EQ(high[i].Z, low[i].Z);
    }
}

TEST_F(RacingWindow, MyKeysSendTheCarStateFirstAndTheHornOnlyItsKey) {
    ASSERT_TRUE(Race({"Anna", "Bob"}));
    TakeSent();
    TCarFrame frame;
    game->Engine->GetLocalCarFrame(true, frame);
    const auto state = frame.PackState();
    const std::string stateMessage = Bytes({0xD2}) + std::string(state.begin(), state.end());
    ASSERT_EQ(stateMessage.size(), 33u);
    struct Case {
        bool down;
        int key;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {true, 2, {stateMessage, Bytes({0xD3, 2})}},
        {false, 2, {stateMessage, Bytes({0xD3, 102})}},
        {true, 6, {Bytes({0xD3, 6})}},
        {false, 6, {stateMessage, Bytes({0xD3, 106})}},
        {true, 0, {stateMessage, Bytes({0xD3, 0})}},
    };
    for (const Case& c : cases) {
        if (c.down)
            game->KeyDown(Car(1), c.key);
        else
            game->KeyUp(Car(1), c.key);
        EXPECT_EQ(TakeSent(), c.sent) << c.down << " " << c.key;
    }
}

TEST_F(RacingWindow, RemoteKeysAndStatesReachOnlyRemoteCarsAndShortOnesAreIgnored) {
    ASSERT_TRUE(Race({"Anna", "Bob", "\x03"}));
    const TCarFrame& bob = game->Engine->Frames[static_cast<std::size_t>(game->CarOfSeat(2))];
    const int car = game->CarOfSeat(2);
    struct Case {
        std::string message;
        int key;
        int held;  // of Bob's key
    };
    const Case cases[] = {
        {Bytes({211, car, 5}), 5, 1},
        {Bytes({211, car, 105}), 5, 0},
        {Bytes({211, car, 3}), 3, 1},
        {Bytes({211, car, 7}), 3, 1},    // no key 7: nothing changes
        {Bytes({211, car}), 3, 1},       // too short
        {Bytes({211, car, 103}), 3, 0},
    };
    for (const Case& c : cases) {
        Feed(c.message);
        EXPECT_EQ(bob.Keys[static_cast<std::size_t>(c.key)], c.held) << static_cast<int>(c.message.back());
    }
    // My car and the computer's take no keys from the network.
    for (const int seat : {1, 3}) {
        Feed(Bytes({211, game->CarOfSeat(seat), 1}));
        EXPECT_EQ(game->Engine->Frames[static_cast<std::size_t>(game->CarOfSeat(seat))].Keys[1], 0);
    }
    // A state 15.5 units away puts Bob's car there at once; one byte short is no state.
    TCarFrame target;
    target.Position = Car(2).Position() + TVector(15.5f, 0, 0);
    target.Direction = {0, 0, -1, 0};
    target.Speed = -3;
    const auto bytes = target.PackState();
    const std::string full = Bytes({210, car}) + std::string(bytes.begin(), bytes.end());
    const TVector before = Car(2).Position();
    Feed(full.substr(0, 33));
    EXPECT_EQ(Car(2).Position().X, before.X);
    Feed(full);
    EXPECT_FLOAT_EQ(Car(2).Position().X, target.Position.X);
    EXPECT_EQ(game->StatesReceived, 0);  // counted in a test game only
}

// ---- The HUD and the finish -----------------------------------------------------------------

TEST_F(RacingWindow, TiedCarsTakeTheNextLinesAndTheFinishSendsTheLaterPlacesInSeatOrder) {
    ASSERT_TRUE(Race({"Anna", "Bob", "Cid"}));
    game->StartRaceNow();
    Car(1).Progress = 100;
    Car(2).Progress = 200;
    Car(3).Progress = 100;
    game->UpdateHud();
    const std::vector<std::string> lines = {"1.   Bob", "2.   Anna", "3.   Cid", "", "", ""};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(game->Position[i]->Text(), lines[i]) << i;
    TakeSent();
    game->Finished();
    EXPECT_EQ(TakeSent(), std::vector<std::string>{Bytes({22, 1, 3})});
    // Finished, leaving tells nobody.
    game->LeaveGame();
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(RacingWindow, TheLapAndTheBestLapShowWithTheLowerSeatOnTiesAndOnlyMyLapIsSent) {
    ASSERT_TRUE(Race({"Anna", "Bob"}, 1, 6));
    EXPECT_EQ(game->BestRound->Text(), "Best: ?");
    game->StartRaceNow();
    EXPECT_EQ(game->Lapcount->Text(), "Lap 1 / 6");
    TakeSent();
    test::GameClock().AdvanceMilliseconds(65000);
    game->LapDone(game->CarOfSeat(2) + 1);
    EXPECT_EQ(game->BestRound->Text(), "Best: Bob 01:05");
    EXPECT_TRUE(TakeSent().empty());
    // My first lap as long as Bob's: the lower seat is named.
    game->LapDone(game->CarOfSeat(1) + 1);
    EXPECT_EQ(game->BestRound->Text(), "Best: Anna 01:05");
    EXPECT_EQ(TakeSent(), std::vector<std::string>{Bytes({212})});
    // A slower second lap of Bob's changes nothing.
    test::GameClock().AdvanceMilliseconds(70000);
    game->LapDone(game->CarOfSeat(2) + 1);
    EXPECT_EQ(game->BestRound->Text(), "Best: Anna 01:05");
    EXPECT_NEAR(game->Player(2)->BestLap * 86400, 65, 0.01);
    EXPECT_NEAR(game->Player(2)->LapStart * 86400, 135, 0.01);
    game->UpdateHud();
    EXPECT_EQ(game->Time->Text(), "02:15");
}

TEST(RacingLapTime, IsMinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"}, {65.0 / 86400, "01:05"}, {59.999 / 86400, "00:59"}, {6000.0 / 86400, "100:00"}, {-1, "00:00"}};
    for (const auto& [days, text] : cases) EXPECT_EQ(Racing::LapTimeText(days), text) << days;
}

// ---- Leaving and odd messages ---------------------------------------------------------------

TEST_F(RacingWindow, LeavingSendsItsMessageOnlyBeforeTheFinishAndTheServersCloseLeavesToo) {
    ASSERT_TRUE(Race({"Anna", "Bob"}));
    TakeSent();
    game->CloseButton->OnClick(game->CloseButton);
    EXPECT_EQ(TakeSent(), std::vector<std::string>{Bytes({25})});
    EXPECT_TRUE(Left());
    game = nullptr;
    ASSERT_TRUE(Race({"Anna", "Bob"}));
    TakeSent();
    Feed(Bytes({21, 'x'}));
    EXPECT_EQ(TakeSent(), std::vector<std::string>{Bytes({25})});
    EXPECT_TRUE(Left());
    game = nullptr;
}

TEST_F(RacingWindow, AnUnknownCodeShowsTheWrongControlBox) {
    ASSERT_TRUE(Race({"Anna", "Bob"}));
    Feed("\x63" "ab");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], WrongControlText(99, "ab", TWrongControlSpelling::Subcontrol));
    EXPECT_NE(boxes[0].find("Wrong control: 99"), std::string::npos);
    EXPECT_NE(boxes[0].find("Subcontrol: 97"), std::string::npos);
    EXPECT_NE(boxes[0].find("Netstring: ab"), std::string::npos);
    EXPECT_FALSE(Left());
}

TEST_F(RacingWindow, OddMessagesInEveryStateLeaveEveryCarFinite) {
    const std::int32_t fieldEdges[] = {0, 1, 2, 5, 6, 7, 99, 100, 105, 106, 127, 128, 255};
    const std::int32_t spoilEdges[] = {0, 1, 6, 100, 255, 0x7F, 0xC0};
    test::odd::TRandom random(55);
    const auto templates = [](test::odd::TRandom& r) {
        std::string state;
        for (int i = 0; i < 8; ++i) {
            // Floats at their edges now and then: NaN, infinity, huge.
            const std::uint32_t bits = test::odd::Below(r, 4) == 0 ? 0x7FC00000u
                                       : test::odd::Below(r, 3) == 0 ? 0x7F800000u
                                                                      : static_cast<std::uint32_t>(r());
            for (int b = 0; b < 4; ++b) state += static_cast<char>(bits >> (8 * b));
        }
        return std::vector<std::string>{Bytes({210, test::odd::Below(r, 8)}) + state,
                                        Bytes({211, test::odd::Below(r, 8), test::odd::Below(r, 256)}),
                                        Bytes({62}) + std::to_string(test::odd::Below(r, 100000)) + "\x01"};
    };
    // Waiting, during the lights, racing, finished, watched.
    for (int phase = 0; phase < 5; ++phase) {
        ASSERT_TRUE(Race({"Anna", "Bob", "\x03"}, 1, 2, "Harbour", phase == 4 ? 1 : 0));
        if (phase == 1) Feed(Bytes({62}) + std::to_string(GetMilliseconds() - 4500) + "\x01");
        if (phase >= 2) game->StartRaceNow();
        if (phase == 3) game->Finished();
        for (std::string m : test::odd::Stream(random, templates, 60, {fieldEdges, spoilEdges, 34, 8})) {
            // The server's close ends the game; the rest is for the game to bear.
            if (!m.empty() && static_cast<std::uint8_t>(m[0]) == 21) continue;
            Feed(m);
            ASSERT_FALSE(Left()) << phase;
        }
        Run(100, 10);
        for (std::int32_t i = 0; i < game->Engine->RacerCount(); ++i) {
            const TRacer& car = *game->Engine->Racer(i);
            for (const float v : {car.Position().X, car.Position().Y, car.Position().Z, car.Direction().X,
                                  car.Direction().Y, car.Direction().Z, car.Speed, car.Steer})
                EXPECT_TRUE(std::isfinite(v)) << phase << " car " << i;
        }
        Close();
    }
}

// ---- Screens it refuses ---------------------------------------------------------------------

TEST_F(RacingWindow, AScreenThatCannotBeBuiltIsReportedOnceAndTheGameLeavesItsTable) {
    // A track with one start point, in a pack of its own beside the demo's.
    test::PackBuilder extra;
    extra.Stored("7_Lonely.trk", "TRACK_NAME\r\nLonely\r\nTRACK_MAP\r\nHarbourMap\r\nGROUND_FILE\r\n"
                                 "HarbourGround.3ds\r\nGROUND_TEXTURE\r\nHarbourGround\r\nSTART_POINT\r\nS1\r\n"
                                 "230\r\n1\r\n200\r\n90\r\n"
                                 "CHECKPOINT\r\nC1\r\n4\r\n4\r\n4\r\n250\r\n0\r\n200\r\n0\r\n0\r\n0\r\n0\r\n-\r\n"
                                 "CHECKPOINT\r\nC2\r\n4\r\n4\r\n4\r\n300\r\n0\r\n200\r\n0\r\n0\r\n0\r\n0\r\n-\r\n");
    OpenPack("Lonely.pac", extra);
    struct Case {
        std::vector<std::string> seats;
        std::string level;
        std::string why;
    };
    const Case cases[] = {
        {{"Anna", "Bob"}, "Nowhere", "Unknown track"},
        {{"Anna", "Bob"}, "../Harbour", "Unknown track"},
        {{"Anna", "Bob"}, "/etc/passwd", "Unknown track"},
        {{"Anna", "Bob"}, "C:Harbour", "Unknown track"},
        {{"Anna", "Bob"}, "Harbour.trk", "Unknown track"},
        {{"Anna", "Bob"}, "", "Unknown track"},
        {{"Anna", "Bob"}, "Lonely", "1 start points for 2 players"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        sent.clear();
        TRacing* made = Race(c.seats, 1, 2, c.level);
        ASSERT_TRUE(made) << c.level;
        ASSERT_EQ(boxes.size(), 1u) << c.level;
        EXPECT_NE(boxes[0].find(c.why), std::string::npos) << boxes[0];
        EXPECT_EQ(sent.back(), Bytes({25})) << c.level;
        EXPECT_EQ(std::count(sent.begin(), sent.end(), Bytes({62})), 0) << c.level;
        EXPECT_TRUE(Left()) << c.level;
        game = nullptr;
        test::PumpPending();
    }
}

// A picture that a track names and the pack lacks, while a lobby message is handled (where a
// missing picture stands in as a transparent square): the race loaded all the same, with no
// cell of its road map on the road, no ground or no sky. Now the screen is refused as any
// other that cannot be built: one box names the picture, the game leaves its table, and one
// record of the error log names it.
TEST_F(RacingWindow, ATrackPictureThePackLacksRefusesTheScreenInsteadOfStandingIn) {
    struct Case {
        std::string level;
        std::string track;
        bool highQuality;  // the sky is loaded only then
        std::string picture;
    };
    const Case cases[] = {
        {"NoRoad", TrackText("NoRoad", "NoSuchMap", "HarbourGround.3ds", "HarbourGround"), false, "7_NoSuchMap.r32"},
        {"NoGround", TrackText("NoGround", "HarbourMap", "HarbourGround.3ds", "NoSuchGround"), false,
         "7_NoSuchGround.r32"},
        {"NoSky", TrackText("NoSky", "HarbourMap", "HarbourGround.3ds", "HarbourGround", {"CUBEMAPS", "NoSuchSky"}),
         true, "7_NoSuchSky_RT.r32"},
        {"NoCrate",
         TrackText("NoCrate", "HarbourMap", "HarbourGround.3ds", "HarbourGround",
                   {"OBJECT", "HarbourGround", "NoSuchCrate", "-", "-", "OPAQUE", "-"}),
         false, "7_NoSuchCrate.r32"},
    };
    test::PackBuilder extra;
    for (const Case& c : cases) extra.Stored("7_" + c.level + ".trk", c.track);
    OpenPack("Missing.pac", extra);
    const std::int32_t options = OptionBits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        boxes.clear();
        sent.clear();
        OptionBits = c.highQuality ? TOptionsform::GfxOption : 0;
        TRacing* made = nullptr;
        {
            // As the lobby builds the screen: inside the handling of the start message.
            const TMissingPictureStandIn standIn;
            made = Race({"Anna", "Bob"}, 1, 2, c.level);
        }
        OptionBits = options;
        ASSERT_TRUE(made);
        ASSERT_EQ(boxes.size(), 1u) << "the race was set up without " << c.picture;
        EXPECT_NE(boxes[0].find("Picture not found: " + c.picture), std::string::npos) << boxes[0];
        EXPECT_EQ(sent.back(), Bytes({25}));
        EXPECT_EQ(std::count(sent.begin(), sent.end(), Bytes({62})), 0);
        EXPECT_TRUE(Left());
        const std::vector<std::string> records = TakeErrorRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].find("<Description>Picture not found: " + c.picture + "</Description>"), std::string::npos)
            << records[0];
        game = nullptr;
        test::PumpPending();
    }
}

// A race screen that cannot be built showed its box and left, and the error log heard nothing
// of it; the engine then emptied the lines that told how far the track had loaded. Now each
// failure is one record: what failed and, when it came while the track loaded, the pictures
// loaded so far with their sizes.
TEST_F(RacingWindow, AScreenThatCannotBeBuiltLeavesOneErrorRecordWithThePicturesLoadedSoFar) {
    test::PackBuilder extra;
    extra.Stored("7_BadGround.trk", TrackText("BadGround", "HarbourMap", "Broken.3ds", "HarbourGround"));
    extra.Stored("7_Broken.3ds", "no mesh at all");
    std::string lonely = TrackText("Lonely", "HarbourMap", "HarbourGround.3ds", "HarbourGround");
    lonely.erase(lonely.find("START_POINT\r\nS240"), std::string("START_POINT\r\nS240\r\n240\r\n1\r\n200\r\n90\r\n").size());
    extra.Stored("7_Lonely.trk", lonely);
    OpenPack("Failing.pac", extra);
    struct Case {
        std::string level;
        std::string why;
        std::vector<std::string> lines;  // the Errorlog parameters; "size" stands for "<w>x<h>x4"
    };
    const Case cases[] = {
        {"Nowhere", "Unknown track: Nowhere", {}},
        {"BadGround", "Broken.3ds", {"HarbourGround", "size"}},
        {"Lonely", "1 start points for 2 players", {}},
    };
    TakeErrorRecords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        boxes.clear();
        ASSERT_TRUE(Race({"Anna", "Bob"}, 1, 2, c.level));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(Left());
        const std::vector<std::string> records = TakeErrorRecords();
        ASSERT_EQ(records.size(), 1u);
        const std::string& record = records[0];
        const std::size_t description = record.find("<Description>");
        ASSERT_NE(description, std::string::npos) << record;
        EXPECT_NE(record.find(c.why, description), std::string::npos) << record;
        EXPECT_NE(record.find("<Stack>"), std::string::npos);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const std::string name = "Errorlog" + std::to_string(i + 1);
            const std::size_t at = record.find("<Parameter:" + name + ">");
            ASSERT_NE(at, std::string::npos) << record;
            const std::size_t from = at + name.size() + 12;
            const std::string value = record.substr(from, record.find("</Parameter:", from) - from);
            if (c.lines[i] == "size")
                EXPECT_TRUE(std::regex_match(value, std::regex("[0-9]+x[0-9]+x4"))) << value;
            else
                EXPECT_EQ(value, c.lines[i]);
        }
        EXPECT_EQ(record.find("<Parameter:Errorlog" + std::to_string(c.lines.size() + 1) + ">"), std::string::npos)
            << record;
        game = nullptr;
        test::PumpPending();
    }
}

TEST_F(RacingWindow, MoreThanSixPlayersAreRefused) {
    // The hall gives a type no more seats than it has; a game made with more refuses them.
    TGame& type = *hall->FindGame(TRacing::Number);
    TGameParams params;
    params.GameType = &type;
    params.GameNumber = TRacing::Number;
    params.PlayerClass = type.PlayerClass;
    params.Players = 7;
    params.PlayerNo = 1;
    params.Seed = 1;
    params.Matchlength = 2;
    params.Level = "Harbour";
    game = dynamic_cast<TRacing*>(type.GameClass(params));
    link = game;
    ASSERT_TRUE(game);
    game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
    watching = true;  // not the hall's game: its box is answered all the same
    Armed();
    game->Start();
    // It went with the call that built it.
    EXPECT_TRUE(Left());
    game = nullptr;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("1 to 6 players"), std::string::npos) << boxes[0];
    EXPECT_EQ(sent, std::vector<std::string>{Bytes({25})});
}

}  // namespace

}  // namespace racing_test
