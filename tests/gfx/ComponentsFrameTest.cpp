#include "gfx/Components.h"

#include "platform/SystemMessage.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/support/GfxFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace components_frame_test {

namespace {

// Pixel (x, y) of a test picture: a value no other pixel has, never 0.
constexpr std::uint32_t Px(int x, int y) { return 0x01000000u | static_cast<std::uint32_t>(y) << 8 | x; }

std::vector<std::uint32_t> Numbered(int w, int h) {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(Px(x, y));
    return px;
}

BitmapRef Picture(int w, int h) {
    BitmapRef b = TMybitmap::Create(w, h);
    const auto px = Numbered(w, h);
    std::copy(px.begin(), px.end(), b->Pixels());
    return b;
}

std::vector<std::uint32_t> PixelsOf(const TMybitmap& b) {
    return {b.Pixels(), b.Pixels() + std::ptrdiff_t(b.Width()) * b.Height()};
}

TEST(WindowFrame, IsCopiedFromTheFourCornerQuartersOfItsPicture) {
    BitmapRef picture = Picture(4, 4);
    BitmapRef frame = MakeFrameFromQuarters(*picture, 5, 3);
    ASSERT_EQ(frame->Width(), 5);
    ASSERT_EQ(frame->Height(), 3);
    // Left 2 columns from the picture's left, right 3 from its right; the top row from
    // its top, the lower 2 rows from its bottom. Columns 1 and rows 2..3 show twice.
    const std::vector<std::uint32_t> expected = {
        Px(0, 0), Px(1, 0), Px(1, 0), Px(2, 0), Px(3, 0),  //
        Px(0, 2), Px(1, 2), Px(1, 2), Px(2, 2), Px(3, 2),  //
        Px(0, 3), Px(1, 3), Px(1, 3), Px(2, 3), Px(3, 3),
    };
    EXPECT_EQ(PixelsOf(*frame), expected);
    EXPECT_EQ(frame->RefCount(), 1);  // the caller's own bitmap
    EXPECT_EQ(frame->Name(), "");
}

TEST(WindowFrame, AnOddSizeGivesTheRightAndLowerBlocksTheExtraPixel) {
    // 101 x 31 from a 60 x 20 picture: blocks of 50 x 15, 51 x 15, 50 x 16 and 51 x 16.
    BitmapRef picture = Picture(60, 20);
    BitmapRef frame = MakeFrameFromQuarters(*picture, 101, 31);
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    const Probe probes[] = {
        {0, 0, Px(0, 0)},     {49, 14, Px(49, 14)},                         // top left, 50 x 15
        {50, 0, Px(9, 0)},    {100, 14, Px(59, 14)},                        // top right, 51 x 15
        {0, 15, Px(0, 4)},    {49, 30, Px(49, 19)},                         // bottom left, 50 x 16
        {50, 15, Px(9, 4)},   {100, 30, Px(59, 19)},                        // bottom right, 51 x 16
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(frame->Pixel(p.x, p.y), p.expected);
    }
}

TEST(WindowFrame, AFrameOfTwiceThePictureUsesItWholeAndALargerOneIsRefused) {
    BitmapRef picture = Picture(3, 2);
    BitmapRef whole = MakeFrameFromQuarters(*picture, 6, 4);
    EXPECT_EQ(whole->Pixel(0, 0), Px(0, 0));
    EXPECT_EQ(whole->Pixel(2, 1), Px(2, 1));
    EXPECT_EQ(whole->Pixel(3, 0), Px(0, 0));
    EXPECT_EQ(whole->Pixel(5, 3), Px(2, 1));
    try {
        (void)MakeFrameFromQuarters(*picture, 8, 4);
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Incorrect rect (", 0), 0u) << e.what();
    }
}

TEST(WindowFrame, AFrameOnePixelWideTakesOnlyThePicturesRightCorners) {
    // The left blocks are empty and left out; the right ones are one pixel each.
    BitmapRef picture = Picture(4, 4);
    BitmapRef frame = MakeFrameFromQuarters(*picture, 1, 2);
    EXPECT_EQ(PixelsOf(*frame), (std::vector<std::uint32_t>{Px(3, 0), Px(3, 3)}));
}

TEST(WindowFrame, TheStandardFramePictureIsOpenedOnceAndKept) {
    test::WorkFolder folder;
    test::WriteFile("Stdwindow.r32", test::R32File(4, 4, Numbered(4, 4)));
    BitmapRef frame = MakeStdwindowFrame(5, 3);
    ASSERT_TRUE(Stdwindow);
    TMybitmap* picture = Stdwindow.get();
    EXPECT_EQ(picture->Name(), "Stdwindow.r32");
    EXPECT_EQ(frame->Pixel(2, 0), Px(1, 0));
    EXPECT_EQ(frame->Pixel(4, 2), Px(3, 3));

    BitmapRef again = MakeStdwindowFrame(2, 2);
    LoadStdwindowFrame();
    EXPECT_EQ(Stdwindow.get(), picture);
    EXPECT_EQ(again->Pixel(1, 1), Px(3, 3));
    ResetWindowFrames();
}

TEST(WindowFrame, AMissingFramePictureEndsTheProgram) {
    test::WorkFolder folder;  // empty: no picture anywhere
    try {
        LoadWebwindowFrame();
        ADD_FAILURE() << "no exit";
    } catch (const platform::FatalExitRequested& e) {
        EXPECT_EQ(e.text, "File not found Webwindow.r32");
        EXPECT_NE(e.code, 0);
    }
    EXPECT_FALSE(Webwindow);
    (void)test::TakeGfxMessages();
}

}  // namespace

}  // namespace components_frame_test
