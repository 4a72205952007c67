/*
 * Tests how the racing engine builds its 3D scene, fonts, file access and pictures, all on the
 * RaceFixture's in-memory game pack. Each test calls Open() to make the engine and, where it needs
 * the viewer, InitScene() afterwards; the order matters because the scene is built on top of an
 * engine that has already read its tables. The fixture's fakes (area, files, sound, ErrorLines,
 * soundsMade) let each test check what the engine did to the window, the pack and the sound
 * output. Resetting engine ends the engine early so its clean-up can be checked.
 */
#include "core/Exception.h"
#include "core/MyError.h"
#include "games/racing/UnitEngine.h"
#include "gfx/MyGfx.h"
#include "scene/Cadencer.h"
#include "scene/SceneWriters.h"
#include "scene/gl/SceneViewer.h"
#include "tests/games/racing/RaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace race_scene_test {

namespace {

using racetest::RaceFiles;

class RaceScene : public racetest::RaceFixture {};

TEST_F(RaceScene, TheSceneIsSetUpAroundTheCameraSeat) {
    TEngine& e = Open();
    InitScene();
    ASSERT_TRUE(e.Viewer && e.Scene && e.Cadencer);
    // The cadencer drives the per-frame steps, so it stays off while there is no track to step.
    EXPECT_FALSE(e.Cadencer->Enabled()) << "until a track has loaded";
    EXPECT_EQ(area->Window(), &e.Viewer->View().view()) << "the view is the game area's";
    // This matches the width rule checked below (width × 50 / 800) for a width of 950: 950 × 50 /
    // 800 = 59.375.
    EXPECT_FLOAT_EQ(e.Camera->FocalLength, 59.375f);
    EXPECT_EQ(e.Camera->Target.Get(), e.CameraTarget);
    EXPECT_EQ(e.CameraSeat->Parent(), e.CameraTarget);
    EXPECT_EQ(e.CameraSeat->Position(), TVector(0, 4, 6, 1));
    EXPECT_EQ(e.CameraPoint->Parent(), e.World);
    const TVector sun = e.Sun->SpotDirection();
    // The expected sun direction is (2, 10, 2) normalised: 4 + 100 + 4 = 108, so each component is
    // divided by √108.
    const float len = std::sqrt(108.f);
    EXPECT_NEAR(sun.X, 2 / len, 1e-6);
    EXPECT_NEAR(sun.Y, 10 / len, 1e-6);
    EXPECT_NEAR(sun.Z, 2 / len, 1e-6);
    // The background is mid grey, 128 out of 255 in each channel; only the red channel is checked.
    EXPECT_NEAR(e.Viewer->Buffer.BackgroundColour.X, 128 / 255.f, 1e-6);
    EXPECT_EQ(e.Viewer->Root.Get(), e.Scene.get());
    EXPECT_EQ(e.Viewer->Camera.Get(), e.Camera);
    ASSERT_TRUE(e.NameFont);
    EXPECT_TRUE(e.FramesPerSecondText().empty()) << "no track yet";

    // A view of no size keeps one pixel; the focal length follows the width.
    e.SetViewSize(0, 0);
    EXPECT_EQ(area->Width(), 1);
    EXPECT_EQ(area->Height(), 1);
    EXPECT_FLOAT_EQ(e.Camera->FocalLength, 1 / 800.f * 50);
    e.SetViewSize(1600, 900);
    EXPECT_FLOAT_EQ(e.Camera->FocalLength, 100);
}

TEST_F(RaceScene, TheViewDepthSetsTheFog) {
    struct Case {
        bool quality;
        bool fog;
        float start, end, depth;
    };
    // Low quality fogs from 192 to 256 and sees 256 far. High quality turns the fog off and sees
    // 2000 far, with colour depth 0 in place of 16.
    for (const Case c : {Case{false, true, 192, 256, 256}, Case{true, false, 0, 0, 2000}}) {
        TEngine& e = Open();
        e.SetQuality(c.quality);
        InitScene();
        const TFogEnvironment& fog = e.Viewer->Buffer.Fog;
        EXPECT_EQ(fog.Enabled, c.fog);
        if (c.fog) {
            EXPECT_FLOAT_EQ(fog.Start, c.start);
            EXPECT_FLOAT_EQ(fog.End, c.end);
            EXPECT_EQ(fog.Colour, TVector(0.5f, 0.5f, 0.5f, 1));
        }
        EXPECT_FLOAT_EQ(e.Camera->DepthOfView, c.depth);
        EXPECT_EQ(e.Viewer->Buffer.ColourDepth, c.quality ? 0 : 16);
        // Close() drops this engine so that the next case's Open() starts from nothing.
        Close();
    }
}

TEST_F(RaceScene, WithoutOpenGLTheSetUpFailsAndLeavesNothingBehind) {
    TEngine& e = Open();
    const platform::ChildView* plain = area->Window();
    try {
        // The view maker is swapped for one whose GL view reports it is unavailable, which makes
        // InitScene throw.
        InitScene([](platform::Window& w, platform::GlViewEvents&, const platform::GlViewOptions&) {
            return platform::MakeUnavailableGlView(w, "no GL here");
        });
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "OpenGL is not available!");
    }
    EXPECT_FALSE(e.Viewer);
    EXPECT_FALSE(e.Scene);
    // On failure the game area must get its plain child view back and no sound may have been made.
    EXPECT_EQ(area->Window(), plain);
    EXPECT_EQ(soundsMade, 0);
    engine.reset();  // a half-made engine goes cleanly
}

TEST_F(RaceScene, TheNamesFontComesFromItsFileOrIsDrawnFromAClientFont) {
    TEngine& drawn = Open();
    InitScene();
    // With no PlayerFont.glf in the pack, the font is drawn from a client font and is not
    // Loaded().
    EXPECT_FALSE(drawn.NameFont->Loaded());
    const TGlyphSheet& sheet = drawn.NameFont->Sheet();
    ASSERT_TRUE(sheet.Glyphs);
    EXPECT_EQ(sheet.CharRects.size(), static_cast<std::size_t>(TGlyphSheet::kCharCount));
    EXPECT_GT(drawn.NameFont->TextWidth("Player"), 0);
    bool lit = false;
    // The low byte of some pixel must be above 128, so at least one glyph pixel is drawn bright.
    for (const std::uint32_t p : sheet.Glyphs->Pixels) lit = lit || (p & 0xFF) > 128;
    EXPECT_TRUE(lit) << "the glyphs show";
    Close();

    TGlyphSheet stored;
    stored.Glyphs = std::make_shared<TPicture>(TPicture{2, 2, {0xFFFFFF, 0, 0, 0xFFFFFF}});
    stored.CharWidth = 2;
    stored.CharHeight = 2;
    stored.CharRects.assign(TGlyphSheet::kCharCount, {0, 0, 1, 1});
    // Every character is 3 wide, so "ab" must measure 3 + 3 = 6 once the stored font is read back.
    stored.CharWidths.fill(3);
    // Once PlayerFont.glf is in the pack, the second engine loads it in place of drawing one.
    files.files["PlayerFont.glf"] = WriteGlf(stored);
    TEngine& e = Open();
    InitScene();
    EXPECT_TRUE(e.NameFont->Loaded());
    EXPECT_EQ(e.NameFont->TextWidth("ab"), 6);
}

TEST_F(RaceScene, TheFileHookServesPackEntriesOnly) {
    files.texts["plain.txt"] = "bytes";
    TEngine& e = Open();
    EXPECT_TRUE(e.FileIO.Exists("plain.txt"));
    EXPECT_FALSE(e.FileIO.Exists("missing.txt"));
    const std::vector<std::uint8_t> bytes = e.FileIO.Open("plain.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes");
    // A disk file is never reached, even one that exists.
    test::WriteFile(scratch / "outside.txt", test::ToBytes("secret"));
    // These cover a real disk path, a drive-relative name and a path into a subfolder. Each must
    // fail through every way the engine opens files.
    for (const std::string& name : {scratch / "outside.txt", std::string("C:outside.txt"), std::string("x/plain.txt")}) {
        EXPECT_FALSE(e.FileIO.Exists(name)) << name;
        EXPECT_THROW((void)e.FileIO.Open(name), Exception) << name;
        EXPECT_THROW((void)e.LoadStream(name), Exception) << name;
        EXPECT_FALSE(e.FileExists(name)) << name;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.LoadStream("plain.txt").GetMemory()), 5), "bytes");
    // A stream loaded from the pack starts at position 0 and holds the entry's bytes.
    EXPECT_EQ(e.LoadStream("plain.txt").GetPosition(), 0);
}

TEST_F(RaceScene, PicturesComeIn15BitColourAndTellTheErrorLog) {
    files.pictures["sky_UP"] = {64, 32, 0x00FF8040};
    TEngine& e = Open();
    // The log is cleared so that only the lines written by this load are compared.
    ErrorLines.clear();
    const TPBitmap& b = e.LoadBitmap("sky_UP");
    // The log gets the picture's name, then its width by height by 4.
    EXPECT_EQ(ErrorLines.Lines(), (std::vector<std::string>{"sky_UP", "64x32x4"}));
    EXPECT_EQ(b.Width(), 64);
    EXPECT_EQ(b.Height(), 32);
    // Five bits a channel: 0x80 keeps 0x80 >> 3 = 16, widened to 0x84; 0x40 to 0x42.
    EXPECT_EQ(b.Pixel(63, 31), 0x00FF8442u);
    const auto copy = e.LoadPicture("sky_UP");
    EXPECT_EQ(copy->Width, 64);
    EXPECT_EQ(copy->At(0, 0), 0x00FF8442u);
    // LoadBitmap returns the same bitmap object for any name, so loading "Arrow" reuses b. The
    // picture from LoadPicture is a separate copy whose pixels stay as they were.
    EXPECT_EQ(&e.LoadBitmap("Arrow"), &b) << "one shared bitmap";
    EXPECT_EQ(copy->Width, 64) << "the copy keeps its own pixels";
    engine.reset();
    // Destroying the engine must clear the error log it filled.
    EXPECT_TRUE(ErrorLines.empty()) << "the engine's end empties them";
}

TEST_F(RaceScene, TheEngineGoesWithItsScene) {
    TEngine& e = Race();
    TSceneNode* seat = e.CameraSeat;
    // A node link to the camera seat must turn null once the scene that owns the seat is
    // destroyed.
    const TNodeLink link(seat);
    ErrorLines.push_back("loading");
    engine.reset();
    EXPECT_EQ(link.Get(), nullptr);
    EXPECT_TRUE(ErrorLines.empty());
    // The GL view belongs to the viewer, so the game area is left with no window.
    EXPECT_EQ(area->Window(), nullptr) << "the GL view went with the viewer";
}

TEST_F(RaceScene, TheDemoDataServesTheEngine) {
    demoPack = true;
    TEngine& e = Open();
    InitScene();
    ASSERT_EQ(e.Cars.size(), 1u);
    EXPECT_EQ(e.Cars[0].Name, "RovantCar");
    EXPECT_FLOAT_EQ(e.Cars[0].WheelRadius, 0.45f);
    // The demo driver's animation has 7 frames, where the default table test sees 1.
    EXPECT_EQ(e.Drivers.at(0).AnimFrames, 7);
    EXPECT_TRUE(e.NameFont->Loaded());
    // The twenty samples come from the lobby's pack, each a mono 11025 Hz wave.
    EXPECT_EQ(sound->Loaded().size(), 20u);
    EXPECT_EQ(e.Sound->Group(0).size(), 6u);
    for (const std::string& name : sound->Loaded()) {
        e.Sound->PlayNamed(7, name, 1, 1, *e.CameraPoint);
        e.Sound->SetFrequency(*e.CameraPoint, 11025);
        // Each demo sample is 11025 Hz, so asking for 11025 Hz must give a pitch of exactly 1.
        EXPECT_FLOAT_EQ(sound->Live().back().Pitch, 1) << name;
    }
    // The HUD's pictures are there, the lights square.
    for (const char* name : {"0", "1", "2", "3", "nitro1", "nitro5", "HUDhud", "Nitro", "Arrow"}) {
        const TPBitmap& b = e.LoadBitmap(name);
        EXPECT_GT(b.Width(), 0) << name;
    }
    // Only the "3" light picture is checked for being square.
    EXPECT_EQ(e.LoadBitmap("3").Width(), e.LoadBitmap("3").Height());
}

}  // namespace

}  // namespace race_scene_test
