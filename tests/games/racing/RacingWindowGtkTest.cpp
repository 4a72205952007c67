// The offline race in a real window on the test run's X server: the game area shows what the
// race's view drew, and the Up arrow typed on the keyboard (through the X server's test
// extension) drives my car.
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/GameRegistry.h"
#include "games/racing/Racing.h"
#include "games/racing/UnitEngine.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "platform/GtkWindowBackend.h"
#include "scene/Cadencer.h"
#include "scene/gl/SceneViewer.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/support/DemoDataGraphics.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace racing_window_gtk_test {

namespace {

// The share of pixels whose channels differ by more than 24.
double Differing(const platform::PixelImage& a, const platform::PixelImage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1;
    int off = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF)) >
                24) {
                ++off;
                break;
            }
    return static_cast<double>(off) / static_cast<double>(a.pixels.size());
}

// The race's clock is the game test program's virtual one: the loop is served and the clock
// moved on until Done holds.
bool RunUntil(const std::function<bool()>& done, int steps = 3000) {
    for (int i = 0; i < steps; ++i) {
        if (done()) return true;
        (void)test::PumpUntil([] { return false; }, std::chrono::milliseconds(2));
        test::GameClock().AdvanceMilliseconds(40);
        MainTimer().Tick();
    }
    return done();
}

TEST(RacingWindowGtk, TheOfflineRaceShowsInItsWindowAndTheUpArrowDrivesMyCar) {
    test::RealDisplay display;
    if (!display.Open({.trueColour = true, .fakeInput = true})) GTEST_SKIP() << display.Missing();
    const std::string pack = test::DemoDataGraphics::Pack();
    ASSERT_TRUE(std::filesystem::exists(pack)) << pack << " is made by the build";
    const test::DemoDataGraphics graphics(display.System(), test::DemoDataGraphics::Folder());
    SetGlViewMaker(platform::MakeGtkGlView);
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();

    auto* race = dynamic_cast<TRacing*>(hall->StartTestGame(*hall->FindGame(TRacing::Number)));
    ASSERT_TRUE(race);
    const bool ok = race->Engine != nullptr;
    EXPECT_TRUE(ok) << race->BuildError;
    if (ok) {
        TSceneViewer& viewer = *race->Engine->Viewer;
        ASSERT_TRUE(viewer.Available()) << viewer.View().failure();
        ASSERT_TRUE(RunUntil([&] { return viewer.FramesDrawn() >= 3; })) << "no frames";
        // The scene held still: the screen shows the view's last picture.
        race->Engine->Cadencer->SetEnabled(false);
        const platform::Rect at = race->Form->Window().bounds();
        const TRect& area = race->GameArea->AbsRect();
        double off = 1;
        EXPECT_TRUE(RunUntil(
            [&] {
                platform::PixelImage drawn;
                if (!viewer.View().readPixels(drawn)) return false;
                off = Differing(platform::CaptureScreen({at.x + area.Left, at.y + area.Top, area.Right - area.Left,
                                                         area.Bottom - area.Top}),
                                drawn);
                return off < 0.03;
            },
            60))
            << off * 100 << "% of the pixels differ";
        race->Engine->Cadencer->SetEnabled(true);

        // The race starts 7 s after the test game's start: the clock jumps there (no frames
        // drawn meanwhile); then Up is held until my car has moved.
        test::GameClock().AdvanceMilliseconds(8100);
        MainTimer().Tick();
        ASSERT_TRUE(RunUntil([&] { return race->Started; }, 50));
        ASSERT_TRUE(platform::InjectPointerMove({at.x + area.Left + 50, at.y + area.Top + 50}));
        platform::InjectButton(1, true);
        platform::InjectButton(1, false);
        ASSERT_TRUE(RunUntil([&] { return race->Form->Active(); }, 500)) << "the window never had the keyboard";
        TRacer& mine = *race->Engine->Racer(race->CarOfSeat(1));
        const TVector from = mine.Position();
        ASSERT_TRUE(platform::InjectKey(0xFF52, true));  // Up
        EXPECT_TRUE(RunUntil([&] { return Distance3(mine.Position(), from) > 5; }, 150)) << "my car stood still";
        ASSERT_TRUE(platform::InjectKey(0xFF52, false));
        (void)RunUntil([] { return false; }, 3);
        FreeObject(race);
    }
    test::PumpPending();
    hall.reset();
    SetGlViewMaker({});
}

}  // namespace

}  // namespace racing_window_gtk_test
