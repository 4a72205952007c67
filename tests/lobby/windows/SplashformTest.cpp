/*
 * Tests the splash window's progress bar. Its maximum comes from the Splash Count saved by the
 * last start, and each AddProgress on GreatBitmap moves its position. A maximum of 0 reveals
 * nothing. With DebugStart set, each step first writes the position reached so far to debug.ini.
 * The destructor frees the splash and clears DebugStart, and DebugTick reads Startup Tick from
 * debug.ini, giving -1 when it is absent.
 */
#include "lobby/windows/Splashform.h"

#include "core/MyIni.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/net/LobbyGlobals.h"
#include "tests/lobby/windows/ChatformFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace splashform_test {

namespace {

class SplashformTest : public test::ChatformFixture {
protected:
    ~SplashformTest() override {
        if (Splashform) FreeObject(Splashform);
        DebugStart = false;
    }
    TSplashform* ShowSplash() {
        CreateSplashform();
        Splashform->Show();
        windows.activate(Splashform->Window());
        return Splashform;
    }
    std::int32_t DebugTick() const { return TInifile(scratch / "debug.ini").ReadInteger("Startup", "Tick", -1); }
};

TEST_F(SplashformTest, TheBarTakesItsMaximumFromTheLastStartAndMovesWithTheRegistrysProgress) {
    Options("[Splash]\r\nCount=4\r\n");
    ShowSplash();
    ASSERT_NE(Progress, nullptr);
    EXPECT_EQ(Progress->Max, 4);
    EXPECT_EQ(Progress->Position(), 0);
    EXPECT_EQ(Progress->Shown(), 0);
    GreatBitmap->AddProgress(1);
    GreatBitmap->AddProgress(2);
    EXPECT_EQ(Progress->Position(), 3);
    // The revealed length is ProgressLength over the bar's width for position 1 + 2 = 3 of maximum
    // 4.
    EXPECT_EQ(Progress->Shown(), ProgressLength(Progress->Width(), 3, 4));
    EXPECT_GT(Progress->Shown(), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch / "debug.ini"));  // only with the debug switch
}

TEST_F(SplashformTest, ACountOfZeroRevealsNothingHoweverFarTheStartGoes) {
    ShowSplash();
    EXPECT_EQ(Progress->Max, 0);
    for (int i = 0; i < 5; ++i) GreatBitmap->AddProgress(7);
    // Five steps of 7 reach 35 even though the maximum is 0, yet the shown length stays 0.
    EXPECT_EQ(Progress->Position(), 35);
    EXPECT_EQ(Progress->Shown(), 0);
    windows.paintAll();
    // Where the bar would start, the splash's own picture shows.
    const platform::PixelImage& shown = platform::HeadlessWindowSystem::of(Splashform->Window()).shown();
    const TRect bar = Progress->AbsRect();
    EXPECT_EQ(shown.at(bar.Left + 1, bar.Top + 5), Splashform->Painter->Background()->Pixel(bar.Left + 1, bar.Top + 5));
}

TEST_F(SplashformTest, WithTheDebugSwitchEachStepWritesThePositionReachedBeforeIt) {
    Options("[Splash]\r\nCount=10\r\n");
    DebugStart = true;
    ShowSplash();
    GreatBitmap->AddProgress(3);
    // Before the first step of 3 the position was 0, so 0 is written; the step of 4 then writes 3
    // and brings the position to 7.
    EXPECT_EQ(DebugTick(), 0);
    GreatBitmap->AddProgress(4);
    EXPECT_EQ(DebugTick(), 3);
    EXPECT_EQ(Progress->Position(), 7);
}

TEST_F(SplashformTest, AnotherActiveWindowSendsTheSplashAway) {
    ShowSplash();
    ASSERT_TRUE(Splashform->Visible());
    TForm* other = new TForm();
    other->SetBounds(0, 0, 50, 50);
    other->Show();
    windows.activate(other->Window());
    EXPECT_FALSE(Splashform->Visible());
    FreeObject(other);
}

}  // namespace

}  // namespace splashform_test
