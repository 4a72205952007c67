#include "core/MyPack.h"
#include "gfx/MyGfx.h"
#include "platform/GtkWindowBackend.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace paint_window_test {

namespace {

constexpr auto kTimeout = std::chrono::seconds(30);

bool pumpUntil(const std::function<bool()>& done) { return test::PumpUntil(done, kTimeout); }

// The first pixel where the screen at the form differs from the painter's back buffer.
std::string mismatch(TForm& form, TPaint& painter) {
    const platform::Rect at = form.Window().bounds();
    const platform::PixelImage screen = platform::CaptureScreen(at);
    const TPBitmap& buffer = *painter.BackBufferIfMade();
    for (int y = 0; y < at.h; ++y)
        for (int x = 0; x < at.w; ++x)
            if (screen.at(x, y) != (buffer.Pixel(x, y) & 0xFFFFFF)) {
                std::ostringstream out;
                out << "at " << x << "," << y << std::hex << ": screen 0x" << screen.at(x, y) << ", drawn 0x"
                    << (buffer.Pixel(x, y) & 0xFFFFFF);
                return out.str();
            }
    return "";
}

// A painter window on the demo pictures, on a real X server: what the screen shows is what
// the painter drew, and a drag on its background moves it with the pointer.
TEST(PaintWindow, ShowsTheDemoPicturesAndFollowsADragOnItsBackground) {
    test::RealDisplay display;
    if (!display.Open({.trueColour = true, .fakeInput = true})) GTEST_SKIP() << display.Missing();
    const std::string pack = TAV_BINARY_DIR "/data/data.pac";
    ASSERT_TRUE(std::filesystem::exists(pack)) << pack << " is made by the build";
    Mypacks().Open(pack);

    InitGraphics(display.System());
    auto* form = new TForm();
    auto* painter = new TPaint(form, "paintdemo");
    TMyImage* ball = TMyImage::CreateNamed(painter, "ball");
    ball->SetPosition(40, 50);
    ball->Show();
    TMyimagelist* star = TMyimagelist::Create(painter, 150, 60);
    ASSERT_EQ(star->AddSequence("star").Added, 4);
    star->Transparent = true;
    star->ShowFrame(3);
    star->Show();
    ASSERT_EQ(form->Width(), 240);
    form->Show();

    std::string last = "nothing drawn";
    ASSERT_TRUE(pumpUntil([&] { return painter->BackBufferIfMade() && (last = mismatch(*form, *painter)).empty(); }))
        << last;
    // The ball's alpha edge blended into the background; the star keyed over it.
    EXPECT_NE(painter->BackBufferIfMade()->Pixel(56, 66), painter->Background()->Pixel(56, 66));

    // Press on bare background, move the pointer by (30, 20), release.
    const platform::Rect start = form->Window().bounds();
    const platform::Point grab{start.x + 200, start.y + 20};
    ASSERT_TRUE(platform::InjectPointerMove(grab));
    ASSERT_TRUE(pumpUntil([&] { return display.System().pointerPosition() == grab; }));
    platform::InjectButton(1, true);
    ASSERT_TRUE(pumpUntil([&] { return painter->DragX() == 200; })) << "the press reached the painter";
    platform::InjectPointerMove({grab.x + 15, grab.y + 10});
    platform::InjectPointerMove({grab.x + 30, grab.y + 20});
    const platform::Rect moved{start.x + 30, start.y + 20, start.w, start.h};
    EXPECT_TRUE(pumpUntil([&] { return form->Window().bounds() == moved; }));
    platform::InjectButton(1, false);
    last = "not compared";
    EXPECT_TRUE(pumpUntil([&] { return (last = mismatch(*form, *painter)).empty(); })) << last;

    star->Release();
    ball->Release();
    painter->Release();
    form->Release();
    DoneGraphics();
    Mypacks().Close(pack);
}

}  // namespace

}  // namespace paint_window_test
