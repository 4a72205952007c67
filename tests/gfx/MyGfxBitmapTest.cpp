/*
 * Tests the bitmap layer: blits between TMybitmap and TPBitmap back buffers, clipping and rect
 * checks, mask planes and their fade levels, rotation, block-average shrinking, picture-file
 * loading, idle purging and the shared TGreatBitmap tables. Blit tests are parameterised, so each
 * runs under both kernel sets; SetUp installs the set on the global GreatBitmap and TearDown
 * restores the old one. Helpers build bitmaps from pixel vectors and read pixels and planes back
 * as vectors for whole-array comparison. File tests write .r32 pictures into a test::WorkFolder
 * and open them by name with TMybitmap::CreateNamed. Rects are Left, Top, Right, Bottom, with
 * Right and Bottom exclusive.
 */
#include "gfx/MyGfx.h"

#include "core/Exception.h"
#include "core/MyTimer.h"
#include "platform/SystemMessage.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/support/GfxFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace my_gfx_bitmap_test {

namespace {

// Copies the first w*h entries of px into a new bitmap as one packed array; px must hold at least
// that many, since the indexing is unchecked.
BitmapRef bitmapOf(int w, int h, const std::vector<std::uint32_t>& px) {
    BitmapRef b = TMybitmap::Create(w, h);
    for (int i = 0; i < w * h; ++i) b->Pixels()[i] = px[static_cast<std::size_t>(i)];
    return b;
}

std::vector<std::uint32_t> pixelsOf(const TMybitmap& b) {
    // Reads Width*Height pixels as one packed array, the same layout bitmapOf writes.
    return {b.Pixels(), b.Pixels() + std::ptrdiff_t(b.Width()) * b.Height()};
}

std::vector<std::uint8_t> planeOf(const TMybitmap& b) {
    // Precondition: the bitmap has a mask. Tests ASSERT_NE on Mask() first wherever the mask may
    // be absent.
    const std::uint8_t* p = b.Mask()->PlaneData();
    return {p, p + std::ptrdiff_t(b.Width()) * b.Height()};
}

void setPlane(TMybitmap& b, const std::vector<std::uint8_t>& plane) {
    // Adds an empty mask only when none exists, so an existing plane is overwritten in place.
    if (!b.Mask()) b.AddEmptyMask();
    std::copy(plane.begin(), plane.end(), b.Mask()->PlaneData());
}

// Every blit test runs once with the scalar kernels and once with the fastest set.
class Blits : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // EnsureGreatBitmap creates the global if needed before GreatBitmap is dereferenced.
        // saved_ lets TearDown put the original kernels back, so later tests are unaffected.
        saved_ = EnsureGreatBitmap().Kernels();
        GreatBitmap->UseKernels(selectKernels(GetParam()));
    }
    void TearDown() override { GreatBitmap->UseKernels(saved_); }
    KernelSet saved_{};
};

// Names the instances Scalar and Fastest instead of 0 and 1 in test output.
INSTANTIATE_TEST_SUITE_P(Kernels, Blits, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("Fastest") : std::string("Scalar");
});

// Pixels with distinct bytes and none zero, since a zero pixel is transparent to the keyed and
// mask blits.
constexpr std::uint32_t A = 0x40404040, B = 0x20202020, C = 0xFF00FF00;
constexpr std::uint32_t D = 0x80808080, E = 0x12345678, F = 0x00FF00FF;
constexpr TColor kBackColour = 0x00336699;  // red 0x99, green 0x66, blue 0x33
constexpr std::uint32_t P = 0x33996633;     // its pixel: blue, green, red, blue

// Worked case: 0x00FF00FF has red FF, green 00 and blue FF. Reading the pixel bytes from low to
// high gives blue FF, green 00, red FF, blue FF, which is 0xFFFF00FF.
TEST(ColorToPixel, MovesRedUpAndRepeatsBlueInTheFourthByte) {
    EXPECT_EQ(P, ColorToPixel(kBackColour));
    EXPECT_EQ(0u, ColorToPixel(0));
    EXPECT_EQ(0xFFFF00FFu, ColorToPixel(0x00FF00FF));
}

TEST_P(Blits, EveryKindWritesExactlyItsPixelsAndNeverASourceZero) {
    // Source row A 0 B C over destination row D E 0 F: position 1 has a transparent
    // source, position 2 a transparent destination.
    struct Row {
        const char* kind;
        std::function<void(TMybitmap& src, TMybitmap& dst)> blit;
        std::vector<std::uint32_t> expected;
    };
    // Per-column plane levels out of 32: full, 5 (under a transparent source, so never seen),
    // half, none.
    const std::vector<std::uint8_t> plane{32, 5, 16, 0};
    // The "onto opaque" variants write only where the destination is nonzero: keyed gives A E B C,
    // but onto opaque gives A E 0 C. Blends at 16 match src*16/32 + dst*16/32 per byte, truncated.
    // So 0x40 over 0x80 gives 0x20+0x40=0x60, and 0xFF over 0x00 gives 0x7F.
    const Row rows[] = {
        {"copy", [](TMybitmap& s, TMybitmap& d) { s.CopyRectTo(0, 0, 4, 1, d, 0, 0); }, {A, 0, B, C}},
        {"keyed", [](TMybitmap& s, TMybitmap& d) { s.KeyedRectTo(0, 0, 4, 1, d, 0, 0); }, {A, E, B, C}},
        {"keyed onto opaque", [](TMybitmap& s, TMybitmap& d) { s.KeyedRectOntoOpaque(0, 0, 4, 1, d, 0, 0); },
         {A, E, 0, C}},
        {"text background",
         [](TMybitmap& s, TMybitmap& d) {
             // With a back colour set, keyed drawing writes the inverted source where it is
             // nonzero and the colour's pixel P where it is zero.
             s.SetBackColor(kBackColour);
             s.KeyedRectTo(0, 0, 4, 1, d, 0, 0);
         },
         {~A, P, ~B, ~C}},
        {"text background onto opaque",
         [](TMybitmap& s, TMybitmap& d) {
             // Onto opaque, a zero destination pixel also receives P, even under the nonzero
             // source B.
             s.SetBackColor(kBackColour);
             s.KeyedRectOntoOpaque(0, 0, 4, 1, d, 0, 0);
         },
         {~A, P, P, ~C}},
        {"back colour cleared",
         [](TMybitmap& s, TMybitmap& d) {
             s.SetBackColor(kBackColour);
             // Setting 0 turns the back colour off again, so the result matches plain keyed
             // drawing.
             s.SetBackColor(0);
             s.KeyedRectTo(0, 0, 4, 1, d, 0, 0);
         },
         {A, E, B, C}},
        {"blend 32", [](TMybitmap& s, TMybitmap& d) { s.BlendRectTo(0, 0, 4, 1, d, 0, 0, 32); }, {A, E, B, C}},
        {"blend 0", [](TMybitmap& s, TMybitmap& d) { s.BlendRectTo(0, 0, 4, 1, d, 0, 0, 0); }, {D, E, 0, F}},
        {"blend 16", [](TMybitmap& s, TMybitmap& d) { s.BlendRectTo(0, 0, 4, 1, d, 0, 0, 16); },
         {0x60606060, E, 0x10101010, 0x7F7F7F7F}},
        {"blend 16 onto opaque", [](TMybitmap& s, TMybitmap& d) { s.BlendRectOntoOpaque(0, 0, 4, 1, d, 0, 0, 16); },
         {0x60606060, E, 0, 0x7F7F7F7F}},
        {"mask",
         [&](TMybitmap& s, TMybitmap& d) {
             // Column 0 at 32 is a plain copy. Column 2 at 16 turns B's 0x20 bytes over 0 into
             // 0x10. Column 3 at 0 leaves F.
             setPlane(s, plane);
             s.AlphaRectTo(0, 0, 4, 1, d, 0, 0);
         },
         {A, E, 0x10101010, F}},
        {"mask onto opaque",
         [&](TMybitmap& s, TMybitmap& d) {
             setPlane(s, plane);
             s.AlphaRectOntoOpaque(0, 0, 4, 1, d, 0, 0);
         },
         {A, E, 0, F}},
        {"mask faded to 16",
         [&](TMybitmap& s, TMybitmap& d) {
             setPlane(s, plane);
             s.Mask()->SetLevel(16);  // 32 16 -> 16, 16 -> 8
             // After fading, column 0 draws at 16 (A over D gives 0x60) and column 2 at 8
             // (0x20*8/32 = 0x08).
             s.AlphaRectTo(0, 0, 4, 1, d, 0, 0);
         },
         {0x60606060, E, 0x08080808, F}},
        {"mask without a plane draws keyed", [](TMybitmap& s, TMybitmap& d) { s.AlphaRectTo(0, 0, 4, 1, d, 0, 0); },
         {A, E, B, C}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // A fresh source and destination for each row, so back colours and planes set by one row
        // cannot leak into the next.
        BitmapRef src = bitmapOf(4, 1, {A, 0, B, C});
        BitmapRef dst = bitmapOf(4, 1, {D, E, 0, F});
        r.blit(*src, *dst);
        EXPECT_EQ(r.expected, pixelsOf(*dst));
    }
}

TEST_P(Blits, ClipsAtEveryEdgeOfTheDestination) {
    // FillRect takes a colour: ColorToPixel(0x00010101) repeats the blue byte on top, giving this
    // pixel.
    constexpr std::uint32_t kBg = 0x01010101;
    std::vector<std::uint32_t> px;
    // Pixels 0x101 to 0x909, all nonzero, so keyed, full blend and the plane-less mask draw
    // exactly like a copy.
    for (std::uint32_t i = 1; i <= 9; ++i) px.push_back(0x100 * i + i);
    BitmapRef src = bitmapOf(3, 3, px);
    struct Pos {
        int x, y;
    };
    // Covers fully inside, partial overlap on each edge and corner, and placements past each edge
    // or far away that must change nothing.
    const Pos positions[] = {{1, 1}, {-1, 0}, {0, -1}, {-1, -1}, {3, 0}, {0, 2}, {3, 2}, {-2, 3},
                             {-3, 0}, {5, 0}, {0, -3}, {0, 4}, {-100, -100}};
    using Blit = std::function<void(TMybitmap&, int, int)>;
    const std::pair<const char*, Blit> kinds[] = {
        {"copy", [&](TMybitmap& d, int x, int y) { src->CopyRectTo(0, 0, 3, 3, d, x, y); }},
        {"keyed", [&](TMybitmap& d, int x, int y) { src->KeyedRectTo(0, 0, 3, 3, d, x, y); }},
        {"blend", [&](TMybitmap& d, int x, int y) { src->BlendRectTo(0, 0, 3, 3, d, x, y, 32); }},
        {"mask", [&](TMybitmap& d, int x, int y) { src->AlphaRectTo(0, 0, 3, 3, d, x, y); }},
    };
    for (const auto& [kind, blit] : kinds)
        for (const Pos p : positions) {
            SCOPED_TRACE(testing::Message() << kind << " at " << p.x << "," << p.y);
            BitmapRef dst = TMybitmap::Create(5, 4);
            dst->FillRect({0, 0, 5, 4}, 0x00010101);
            blit(*dst, p.x, p.y);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    // Maps each destination pixel back to source coordinates. At position (-1,0),
                    // destination (0,0) shows source (1,0), pixel 0x202.
                    const int sx = x - p.x, sy = y - p.y;
                    const bool covered = sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
                    // ASSERT stops at the first mismatch, so one bad placement does not flood the
                    // output.
                    ASSERT_EQ(covered ? px[std::size_t(sy * 3 + sx)] : kBg, dst->Pixel(x, y)) << "at " << x << "," << y;
                }
        }
}

TEST_P(Blits, BackBufferTargetsHonourTheirStrideTopDownAndBottomUp) {
    BitmapRef src = bitmapOf(2, 2, {1, 0, 3, 4});
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        TPBitmap back;
        // The flag requests bottom-up rows. The stride is the byte step between rows: 3 pixels of
        // 4 bytes, negative when rows run upward in memory.
        back.SetSize(3, 3, bottomUp);
        EXPECT_EQ(bottomUp ? -12 : 12, back.Stride());
        // Writes 1 at (1,1), 3 at (1,2) and 4 at (2,2), and skips the source zero bound for (2,1).
        src->KeyedRectToPBitmap(0, 0, 2, 2, back, 1, 1);
        src->CopyRectToPBitmap(0, 0, 1, 1, back, -1, -1);  // fully outside: nothing
        // Source rect (1,1)-(2,2) is the single pixel 4, drawn at full level at (0,0).
        src->BlendRectToPBitmap(1, 1, 2, 2, back, 0, 0, 32);
        // Without a plane this draws keyed, placing 1 at (2,0).
        src->AlphaRectToPBitmap(0, 0, 1, 1, back, 2, 0);
        const std::vector<std::uint32_t> expected{4, 0, 1, 0, 1, 0, 0, 3, 4};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(expected[std::size_t(y * 3 + x)], back.Pixel(x, y)) << x << "," << y;
        // ScanLine(1) is row 1 as Pixel sees it in both orders. The 9 proves the next draw really
        // writes a zero there.
        back.ScanLine(1)[2] = 9;
        src->DrawToPBitmap(back, 1, 1);  // the whole bitmap, zeros included
        // Source (1,0) is 0 and lands on (2,1).
        EXPECT_EQ(0u, back.Pixel(2, 1));
    }
}

TEST_P(Blits, BlackFilledPixelsAreTransparentForLaterDrawing) {
    BitmapRef src = bitmapOf(2, 1, {A, B});
    // Colour 0 maps to pixel 0, so the filled pixel turns transparent.
    src->FillRect({0, 0, 1, 1}, 0);  // black
    BitmapRef dst = bitmapOf(2, 1, {D, D});
    src->KeyedRectTo(0, 0, 2, 1, *dst, 0, 0);
    src->BlendRectTo(0, 0, 2, 1, *dst, 0, 0, 16);
    // Neither the keyed pass nor the blend pass touches the destination where the source is 0.
    EXPECT_EQ(D, dst->Pixel(0, 0));
    EXPECT_TRUE(src->IsTransparentAt(0, 0));
}

TEST(TMybitmap, CheckRectAcceptsTheWholeBitmapAndNamesBadRects) {
    BitmapRef b = TMybitmap::Create(4, 3);
    EXPECT_NO_THROW(b->CheckRect(0, 0, 4, 3));
    EXPECT_NO_THROW(b->CheckRect(3, 2, 4, 3));
    // Zero width, zero height, negative left, negative top, right or bottom past the size, and
    // right before left.
    const TRect bad[] = {{1, 0, 1, 3}, {0, 1, 4, 1}, {-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 5, 3}, {0, 0, 4, 4}, {3, 0, 2, 1}};
    for (const TRect& r : bad) {
        SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom);
        EXPECT_THROW(b->CheckRect(r.Left, r.Top, r.Right, r.Bottom), Exception);
    }
    try {
        BitmapRef d = TMybitmap::Create(4, 3);
        b->CopyRectTo(2, 0, 2, 3, *d, 0, 0);
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The message shows the rect as Left,Top,Right,Bottom plus the bitmap size; here the width
        // 2-2 is zero.
        EXPECT_STREQ("Incorrect rect (2,0,2,3) w=4,h=3", e.what());
    }
}

TEST(TMybitmap, BlankCopyClearAndHitTest) {
    int filled = 0;
    // The callback runs once on the new bitmap during Create, before it is returned.
    BitmapRef b = TMybitmap::Create(2, 2, [&](TMybitmap& me) {
        ++filled;
        me.SetPixel(1, 1, 7);
    });
    EXPECT_EQ(1, filled);
    EXPECT_EQ(1, b->RefCount());
    EXPECT_EQ((std::vector<std::uint32_t>{0, 0, 0, 7}), pixelsOf(*b));
    setPlane(*b, {1, 2, 3, 0});
    b->Mask()->SetLevel(16);  // the copy takes the plane in use
    BitmapRef c = TMybitmap::CreateCopy(*b);
    EXPECT_EQ(pixelsOf(*b), pixelsOf(*c));
    ASSERT_NE(nullptr, c->Mask());
    // Fading by 16 halves and truncates 1,2,3,0 to 0,1,1,0. The copy keeps these as its own full
    // plane at level 0.
    EXPECT_EQ((std::vector<std::uint8_t>{0, 1, 1, 0}), planeOf(*c));
    EXPECT_EQ(0, c->Mask()->Level());
    // Pixel 7 with plane 0 is transparent; a pixel 0 always is.
    EXPECT_TRUE(c->IsTransparentAt(1, 1));
    EXPECT_TRUE(c->IsTransparentAt(0, 0));
    // Pixel 5 over plane value 1 counts as visible.
    c->SetPixel(1, 0, 5);
    EXPECT_FALSE(c->IsTransparentAt(1, 0));
    EXPECT_TRUE(c->IsTransparentAt(2, 0));  // outside
    // Clear zeros the plane as well as the pixels.
    c->Clear();
    EXPECT_EQ((std::vector<std::uint32_t>{0, 0, 0, 0}), pixelsOf(*c));
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 0}), planeOf(*c));
}

TEST(TMybitmap, CopyFromBackBufferTakesTheAreaAtTheOffset) {
    TPBitmap back;
    back.SetSize(3, 2, true);
    back.FillRect({0, 0, 3, 2}, 0x000000FF);  // a canvas brush: 0x00RRGGBB
    // The rect is clipped to the 3x2 buffer.
    back.FillRect({1, 1, 9, 9}, 0x00FF0000);
    // The brush swaps red and blue: colour 0x000000FF lands as 0xFF0000 and 0x00FF0000 as 0xFF. So
    // the whole buffer reads 0xFF0000, except (1,1) and (2,1), which read 0xFF.
    EXPECT_EQ(0x00FF0000u, back.Pixel(0, 0));
    EXPECT_EQ(0x000000FFu, back.Pixel(2, 1));
    BitmapRef b = bitmapOf(2, 2, {9, 9, 9, 9});
    // Takes the 2x2 area whose top-left corner is (1,0) in the buffer.
    b->CopyFromPBitmap(back, 1, 0);
    EXPECT_EQ((std::vector<std::uint32_t>{0xFF0000, 0xFF0000, 0xFF, 0xFF}), pixelsOf(*b));
    b->CopyFromPBitmap(back, 2, 1);  // only the top-left pixel lies inside
    // Pixels whose source falls outside the buffer keep their old values.
    EXPECT_EQ((std::vector<std::uint32_t>{0xFF, 0xFF0000, 0xFF, 0xFF}), pixelsOf(*b));
}

TEST(TMymask, FadeLevelsScaleThePlaneAndComeBack) {
    TMymask m(3, 1);
    std::copy_n(std::vector<std::uint8_t>{32, 16, 1}.begin(), 3, m.PlaneData());
    // Each plane byte is scaled by level/32 and truncated: 32,16,1 at level 16 become 16,8,0.
    m.SetLevel(16);
    EXPECT_EQ(16, m.Level());
    EXPECT_EQ((std::vector<std::uint8_t>{16, 8, 0}), std::vector<std::uint8_t>(m.PlaneData(), m.PlaneData() + 3));
    const std::uint8_t* faded = m.PlaneData();
    // Level 0 shows the unscaled plane again, so the original is kept alongside the faded copy.
    m.SetLevel(0);
    EXPECT_EQ((std::vector<std::uint8_t>{32, 16, 1}), std::vector<std::uint8_t>(m.PlaneData(), m.PlaneData() + 3));
    m.SetLevel(16);
    EXPECT_EQ(faded, m.PlaneData());  // built once, kept
    m.SetLevel(40);                   // out of range: the full plane
    EXPECT_EQ(0, m.Level());
    m.SetLevel(31);
    // At 31: 32 becomes 31, 16*31/32=15.5 becomes 15, and 1 becomes 0.
    EXPECT_EQ((std::vector<std::uint8_t>{31, 15, 0}), std::vector<std::uint8_t>(m.PlaneData(), m.PlaneData() + 3));
    m.Reset();
    EXPECT_EQ(0, m.Level());
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0}), std::vector<std::uint8_t>(m.PlaneData(), m.PlaneData() + 3));
    // Unload frees the plane, leaving a size of 0.
    m.Unload();
    EXPECT_EQ(0, m.Plane().GetSize());
}

TEST(TMybitmap, RotatesByQuarterTurnsWithThePlane) {
    BitmapRef two = bitmapOf(2, 1, {1, 2});
    BitmapRef tall = TMybitmap::Create(1, 2);
    // 90 turns clockwise.
    two->RotateInto(*tall, 90);
    EXPECT_EQ((std::vector<std::uint32_t>{1, 2}), pixelsOf(*tall));  // the top pixel is the left one

    // 1 2 3
    // 4 5 6
    BitmapRef src = bitmapOf(3, 2, {1, 2, 3, 4, 5, 6});
    // Each plane value is its pixel plus 10, so the expected plane follows from the expected
    // pixels.
    setPlane(*src, {11, 12, 13, 14, 15, 16});
    struct Turn {
        int degrees, w, h;
        std::vector<std::uint32_t> expected;
    };
    // At 90 the new top row is the old left column read upward (4,1). 180 reverses the order, and
    // 270 turns counterclockwise.
    const Turn turns[] = {
        {90, 2, 3, {4, 1, 5, 2, 6, 3}},
        {180, 3, 2, {6, 5, 4, 3, 2, 1}},
        {270, 2, 3, {3, 6, 2, 5, 1, 4}},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.degrees);
        BitmapRef dst = TMybitmap::Create(t.w, t.h);
        // Gives the destination a plane so the rotated plane can be read back.
        dst->AddEmptyMask();
        src->RotateInto(*dst, t.degrees);
        EXPECT_EQ(t.expected, pixelsOf(*dst));
        std::vector<std::uint8_t> plane;
        for (const std::uint32_t v : t.expected) plane.push_back(static_cast<std::uint8_t>(v + 10));
        EXPECT_EQ(plane, planeOf(*dst));
    }
    BitmapRef wrong = TMybitmap::Create(3, 2);
    // A 90-degree turn needs a 2x3 target; a 3x2 one throws.
    EXPECT_THROW(src->RotateInto(*wrong, 90), Exception);

    // Drains earlier messages, so the next check sees only this call's.
    test::TakeGfxMessages();
    BitmapRef same = bitmapOf(3, 2, {9, 9, 9, 9, 9, 9});
    // The sizes match, so only the angle is wrong: the call reports it and leaves the target
    // untouched.
    src->RotateInto(*same, 45);
    EXPECT_EQ((std::vector<std::string>{"Error: Degree must be 90,180,270"}), test::TakeGfxMessages());
    EXPECT_EQ((std::vector<std::uint32_t>{9, 9, 9, 9, 9, 9}), pixelsOf(*same));
}

TEST(ShrinkPixels, HundredColumnsIntoFiftyAveragePairsAndKeepTheFourthByte) {
    std::vector<std::uint32_t> src;
    // Pixel j has bytes j, 2j and 255-j from low to high, with 0xAA on top.
    for (std::uint32_t j = 0; j < 100; ++j) src.push_back(0xAA000000u | (255 - j) << 16 | (2 * j) << 8 | j);
    std::vector<std::uint32_t> dst(50, 0x55000000u);
    // Arguments: source, target, source width and height, target width and height, bytes per
    // pixel, source and target strides (0 here for packed rows), and the skip-zero flag.
    ShrinkPixels(reinterpret_cast<const std::uint8_t*>(src.data()), reinterpret_cast<std::uint8_t*>(dst.data()), 100, 1,
                 50, 1, 4, 0, 0, false);
    for (std::uint32_t i = 0; i < 50; ++i)
        ASSERT_EQ(0x55000000u | (254 - 2 * i) << 16 | (4 * i + 1) << 8 | 2 * i, dst[i]) << "column " << i;
}

TEST(ShrinkPixels, ThreeIntoTwoPutsTheFirstPairTogether) {
    const std::vector<std::uint8_t> src{10, 20, 90};
    std::vector<std::uint8_t> dst(2, 0);
    ShrinkPixels(src.data(), dst.data(), 3, 1, 2, 1, 1, 0, 0, false);
    // The first target column averages 10 and 20; the second takes 90 alone.
    EXPECT_EQ((std::vector<std::uint8_t>{15, 90}), dst);
}

TEST(ShrinkPixels, BlocksOfRowsAndColumnsWithStrides) {
    // 4x4 plane in rows of 5 bytes into 2x2 in rows of 3; the padding stays.
    const std::vector<std::uint8_t> src{0, 2, 4, 6, 99, 2, 4, 6, 8, 99, 10, 10, 20, 20, 99, 10, 10, 20, 24, 99};
    std::vector<std::uint8_t> dst(6, 77);
    ShrinkPixels(src.data(), dst.data(), 4, 4, 2, 2, 1, 5, 3, false);
    // Each 2x2 block averages: 0,2,2,4 to 2; 4,6,6,8 to 6; four 10s to 10; 20,20,20,24 to 21. The
    // 99 padding is never read and the 77 padding never written.
    EXPECT_EQ((std::vector<std::uint8_t>{2, 6, 77, 10, 21, 77}), dst);
}

TEST(ShrinkPixels, SkipZeroLeavesEmptyBlocksAlone) {
    const std::vector<std::uint32_t> src{0, 0x00303030, 0, 0};
    std::vector<std::uint32_t> dst{0x11111111, 0x22222222};
    ShrinkPixels(reinterpret_cast<const std::uint8_t*>(src.data()), reinterpret_cast<std::uint8_t*>(dst.data()), 4, 1,
                 2, 1, 4, 0, 0, true);
    // With skip set, zero pixels drop out of the average, so block 0 is 0x303030 under the kept
    // 0x11. The all-zero block 1 is not written.
    EXPECT_EQ((std::vector<std::uint32_t>{0x11303030, 0x22222222}), dst);
    ShrinkPixels(reinterpret_cast<const std::uint8_t*>(src.data()), reinterpret_cast<std::uint8_t*>(dst.data()), 4, 1,
                 2, 1, 4, 0, 0, false);
    // Without skip the zero counts: 0x30/2 = 0x18, and block 1 becomes 0 under its kept top byte.
    EXPECT_EQ((std::vector<std::uint32_t>{0x11181818, 0x22000000}), dst);
}

TEST(ShrinkPixels, NeverEnlarges) {
    const std::vector<std::uint8_t> src{5, 6};
    std::vector<std::uint8_t> dst(8, 1);  // 4x2 from 2x1
    ShrinkPixels(src.data(), dst.data(), 2, 1, 4, 2, 1, 0, 0, false);
    // A larger target gets the source bytes unscaled at its start, and the rest stays as it was.
    EXPECT_EQ((std::vector<std::uint8_t>{5, 6, 1, 1, 1, 1, 1, 1}), dst);
}

TEST(TMybitmap, StretchDrawGivesTheTargetAShrunkPlane) {
    BitmapRef src = bitmapOf(4, 2, {0x10, 0x30, 0, 0x08, 0x10, 0x30, 0x04, 0x08});
    setPlane(*src, {32, 0, 8, 8, 16, 16, 4, 4});
    BitmapRef dst = bitmapOf(3, 1, {0x55000000, 0x66000000, 0x77000000});
    // The 4x2 source shrinks into target columns 1 and 2. With true, the zero pixel drops out of
    // the colour average: 8,4,8 gives 6 rather than 20/4=5. The target's top bytes stay.
    src->StretchDrawTo({0, 0, 4, 2}, {1, 0, 3, 1}, *dst, true);
    EXPECT_EQ((std::vector<std::uint32_t>{0x55000000, 0x66000020, 0x77000006}), pixelsOf(*dst));
    ASSERT_NE(nullptr, dst->Mask());
    // Plane averages keep zeros: 32,0,16,16 gives 16 and 8,8,4,4 gives 6. The target gains a mask,
    // and column 0, outside the rect, reads 0.
    EXPECT_EQ((std::vector<std::uint8_t>{0, 16, 6}), planeOf(*dst));
    // A rect ending at 4 overruns the 3-wide target.
    EXPECT_THROW(src->StretchDrawTo({0, 0, 4, 2}, {2, 0, 4, 1}, *dst, true), Exception);
}

// ---- Reading pictures ---------------------------------------------------------------

std::vector<std::uint32_t> fourPixels() { return {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10}; }

TEST(PictureFile, ExactlyItsPixelsIsUnmaskedAndOneByteMoreIsMasked) {
    test::WorkFolder folder;
    test::WriteFile("plain.r32", test::R32File(2, 2, fourPixels()));
    // {20} is one plane byte beyond the pixel data.
    test::WriteFile("masked.r32", test::R32File(2, 2, fourPixels(), {20}));
    BitmapRef plain = TMybitmap::CreateNamed("plain");
    // Name keeps the spelling given plus .r32, while matching ignores case.
    BitmapRef masked = TMybitmap::CreateNamed("Masked");
    EXPECT_EQ("plain.r32", plain->Name());
    EXPECT_EQ("Masked.r32", masked->Name());
    EXPECT_EQ(nullptr, plain->Mask());
    ASSERT_NE(nullptr, masked->Mask());
    // The size is known while the pixels are still unread.
    EXPECT_EQ(2, masked->Width());
    EXPECT_EQ(2, masked->Height());
    // Opened, not read: no pixel memory until the first use.
    EXPECT_FALSE(plain->HasPixels());
    EXPECT_FALSE(masked->HasPixels());
    masked->EnsureLoaded();
    EXPECT_EQ(fourPixels(), pixelsOf(*masked));
    // The plane holds one byte of four: the rest counts as 0.
    EXPECT_EQ((std::vector<std::uint8_t>{20, 0, 0, 0}), planeOf(*masked));
    // FindNamed finds the registered picture regardless of case.
    EXPECT_EQ(masked.get(), GreatBitmap->FindNamed("masked"));
}

TEST(PictureFile, PlaneValuesAboveThirtyTwoAreClamped) {
    test::WorkFolder folder;
    // 33 and 255 are stored as 32; 32 and 7 pass unchanged.
    test::WriteFile("hot.r32", test::R32File(2, 2, fourPixels(), {33, 255, 32, 7}));
    BitmapRef b = TMybitmap::CreateNamed("hot");
    b->EnsureLoaded();
    EXPECT_EQ((std::vector<std::uint8_t>{32, 32, 32, 7}), planeOf(*b));
}

TEST(PictureFile, BadEntriesRaiseErrorsThatNameThem) {
    test::WorkFolder folder;
    auto cut = test::R32File(2, 2, fourPixels());
    // Drops the last byte, so the pixel data comes up short.
    cut.pop_back();
    test::WriteFile("cut.r32", cut);
    test::WriteFile("flat.r32", test::R32File(3, 0, {}));
    test::WriteFile("tiny.r32", {1, 0});
    // Opening succeeds; the shortfall appears only on loading. That error names the file, and no
    // pixels stay behind.
    BitmapRef b = TMybitmap::CreateNamed("cut");
    try {
        b->EnsureLoaded();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("cut.r32")) << e.what();
    }
    EXPECT_FALSE(b->HasPixels());
    try {
        (void)TMybitmap::CreateNamed("flat");
        FAIL() << "no error";
    } catch (const Exception& e) {
        // A zero height is rejected at open, and the message gives both sizes.
        EXPECT_STREQ("Error in gfx file: flat.r32 - Width: 3,Height: 0", e.what());
    }
    EXPECT_THROW((void)TMybitmap::CreateNamed("tiny"), Exception);
    // A failed open leaves nothing registered behind.
    EXPECT_EQ(nullptr, GreatBitmap->FindNamed("flat"));
}

TEST(PictureFile, MissingPictureEndsTheProgram) {
    test::WorkFolder folder;
    test::WriteFile("outside.r32", test::R32File(2, 2, fourPixels()));
    // Each fails with FatalExitRequested, not Exception. ".r32" is added only to names without a
    // dot, so "../outside" is reported as given.
    for (const char* name : {"nothere", "../outside", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        try {
            (void)TMybitmap::CreateNamed(name);
            FAIL() << "opened";
        } catch (const platform::FatalExitRequested& e) {
            EXPECT_EQ("error", e.caption);
            EXPECT_EQ(std::string("File not found ") + (std::string(name).find('.') == std::string::npos
                                                            ? std::string(name) + ".r32"
                                                            : std::string(name)),
                      e.text);
        }
    }
    // Discards messages these failures logged, so later tests start empty.
    test::TakeGfxMessages();
}

TEST(PictureFile, NamesMatchFilesWithoutRegardToCase) {
    test::WorkFolder folder;
    std::filesystem::create_directory("Pics");
    test::WriteFile("Pics/Button.R32", test::R32File(2, 2, fourPixels()));
    // Directory, file name and extension all match across case.
    BitmapRef b = TMybitmap::CreateNamed("pics/button");
    b->EnsureLoaded();
    EXPECT_EQ(fourPixels(), pixelsOf(*b));
}

TEST(PictureFile, IdlePixelsArePurgedAndReloadedOnNextUse) {
    test::WorkFolder folder;
    test::WriteFile("idle.r32", test::R32File(2, 2, fourPixels(), {1, 2, 3, 4}));
    BitmapRef b = TMybitmap::CreateNamed("idle");
    BitmapRef unnamed = TMybitmap::Create(1, 1);
    b->EnsureLoaded();
    MainTimer().Tick();  // the first tick after a reset only starts the count
    // 19,999 seconds idle keeps the pixels.
    test::GfxClock().AdvanceMilliseconds(19999 * 1000);
    MainTimer().Tick();
    EXPECT_TRUE(b->HasPixels());
    // 21 more seconds and the next tick purges the named picture, plane included. The unnamed
    // bitmap keeps its pixels.
    test::GfxClock().AdvanceMilliseconds(1000 + 20000);
    MainTimer().Tick();
    EXPECT_FALSE(b->HasPixels());
    EXPECT_TRUE(unnamed->HasPixels());
    EXPECT_EQ(0, b->Mask()->Plane().GetSize());
    BitmapRef dst = TMybitmap::Create(2, 2);
    // Drawing reloads the pixels and plane from the file.
    b->CopyRectTo(0, 0, 2, 2, *dst, 0, 0);
    EXPECT_EQ(fourPixels(), pixelsOf(*dst));
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 4}), planeOf(*b));
    // The idle span counts within the day only.
    GreatBitmap->PurgeUnusedAt(b->LastUse() + (86400 + 10) * 1000LL);
    EXPECT_TRUE(b->HasPixels());
    // 20,000 seconds past the last use is enough to purge.
    GreatBitmap->PurgeUnusedAt(b->LastUse() + 20000 * 1000LL);
    EXPECT_FALSE(b->HasPixels());
}

TEST(TPBitmap, LoadsANamedPictureIntoItsRows) {
    test::WorkFolder folder;
    test::WriteFile("bg.r32", test::R32File(2, 2, fourPixels()));
    TPBitmap back;
    // The name resolves like CreateNamed's, so "bg" reads bg.r32.
    back.LoadFromFile("bg");
    EXPECT_EQ(2, back.Width());
    EXPECT_EQ(fourPixels()[3], back.Pixel(1, 1));
    EXPECT_EQ(nullptr, GreatBitmap->FindNamed("bg"));  // the picture was released again
}

TEST(TGreatBitmap, TablesAndProgress) {
    TGreatBitmap& g = EnsureGreatBitmap();
    g.BuildBlendTable();
    g.BuildMaskLevelTable();
    // 8448 = 33 levels x 256 byte values, and 1089 = 33 x 33 plane values. Byte 255 at level 16
    // gives 255*16/32 = 127; plane 16 at level 16 gives 8.
    ASSERT_EQ(8448, g.BlendTable()->GetSize());
    ASSERT_EQ(1089, g.MaskLevelTable()->GetSize());
    EXPECT_EQ(127, g.BlendTable()->GetByte(16 * 256 + 255));
    EXPECT_EQ(8, g.MaskLevelTable()->GetByte(16 * 33 + 16));
    std::vector<std::int32_t> seen;
    g.OnProgress = [&](TGreatBitmap*, std::int32_t amount) { seen.push_back(amount); };
    const std::int32_t before = g.Progress();
    g.AddProgress(50);
    {
        test::WorkFolder folder;
        test::WriteFile("p.r32", test::R32File(2, 2, fourPixels()));
        // Opening a named picture adds 10 to the progress.
        BitmapRef b = TMybitmap::CreateNamed("p");
    }
    // Cleared before seen leaves scope, because the global keeps the callback and it captures seen
    // by reference.
    g.OnProgress = nullptr;
    EXPECT_EQ((std::vector<std::int32_t>{50, 10}), seen);
    EXPECT_EQ(before + 60, g.Progress());
    // Sets the PixelBits and PixelBytes globals checked below.
    g.DetectPixelFormat();
    EXPECT_EQ(32, PixelBits);
    EXPECT_EQ(4, PixelBytes);
}

}  // namespace

}  // namespace my_gfx_bitmap_test
