/*
 * Checks each drawing step of TMyCardList on tiny hand-made frames whose pixel and plane values
 * all differ, so any misplaced value shows: rotation, shrinking into a centred target, fading the
 * plane, blending an overlay mark and scaling from a source list. ListOf builds a one-frame list
 * and keeps it for the destructor. PixelsOf and PlaneOf flatten a result row by row for
 * comparison. The last two tests go through BuildCardList on the fixture's pack: an unusable pack
 * must be refused with no state left behind, and a truncated cache must be redrawn in full.
 */
#include "games/cards/CardTypes.h"

#include "core/MyPack.h"
#include "tests/games/cards/CardFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace card_render_test {

namespace {

class CardRender : public test::CardPackGfx {
protected:
    // Runs before the CardPackGfx destructor, so these lists are freed before the fixture's games,
    // card lists and packs.
    ~CardRender() override {
        for (TMyCardList* l : lists_) FreeObject(l);
    }
    // A list whose first frame is W x H with the given pixels and plane.
    TMyCardList* ListOf(int w, int h, const std::vector<std::uint32_t>& pixels, const std::vector<std::uint8_t>& plane) {
        TMyCardList* list = TMyCardList::Create();
        lists_.push_back(list);
        BitmapRef b = TMybitmap::Create(w, h);
        // Index i is y * w + x, the same row order PixelsOf reads back.
        for (int i = 0; i < w * h; ++i) b->Pixels()[i] = pixels[std::size_t(i)];
        // An empty plane leaves the frame without a mask, which the fade test uses for a frame
        // with no plane of its own.
        if (!plane.empty()) {
            b->AddEmptyMask();
            for (int i = 0; i < w * h; ++i) b->Mask()->PlaneData()[i] = plane[std::size_t(i)];
        }
        list->AddFrame(b.get());
        return list;
    }
    static std::vector<std::uint32_t> PixelsOf(TMybitmap& b) {
        return {b.Pixels(), b.Pixels() + std::size_t(b.Width()) * b.Height()};
    }
    static std::vector<std::uint8_t> PlaneOf(TMybitmap& b) {
        const std::uint8_t* p = b.Mask()->PlaneData();
        return {p, p + std::size_t(b.Width()) * b.Height()};
    }

private:
    std::vector<TMyCardList*> lists_;
};

// 1 2 3       a quarter turn clockwise: 4 1    half a turn: 6 5 4    three quarters: 3 6
// 4 5 6                                 5 2                 3 2 1                    2 5
//                                       6 3                                          1 4
TEST_F(CardRender, RotationsTurnPixelsAndPlaneTogether) {
    TMyCardList* list = ListOf(3, 2, {1, 2, 3, 4, 5, 6}, {11, 12, 13, 14, 15, 16});
    struct Case {
        int degrees, w, h;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint8_t> plane;
    };
    const Case cases[] = {
        {90, 2, 3, {4, 1, 5, 2, 6, 3}, {14, 11, 15, 12, 16, 13}},
        {180, 3, 2, {6, 5, 4, 3, 2, 1}, {16, 15, 14, 13, 12, 11}},
        {270, 2, 3, {3, 6, 2, 5, 1, 4}, {13, 16, 12, 15, 11, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        BitmapRef out = list->RenderRotate(0, c.degrees);
        ASSERT_EQ(out->Width(), c.w);
        ASSERT_EQ(out->Height(), c.h);
        EXPECT_EQ(PixelsOf(*out), c.pixels);
        ASSERT_NE(out->Mask(), nullptr);
        EXPECT_EQ(PlaneOf(*out), c.plane);
    }
}

// Four quarters of one colour each, shrunk into the middle 2 x 2 of a 4 x 4 canvas: each
// quarter becomes one pixel, the rim stays transparent.
TEST_F(CardRender, ShrinkDrawsIntoTheCentredTargetAndLeavesTheRimClear) {
    // Each 2 x 2 quarter of the 4 x 4 source is one colour, so a 2 x 2 target turns each quarter
    // into one pixel.
    const std::uint32_t a = 0x00100000, b = 0x00200000, c = 0x00300000, d = 0x00400000;
    TMyCardList* list = ListOf(4, 4, {a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d},
                               std::vector<std::uint8_t>(16, 32));
    list->TargetWidth = 2;
    list->TargetHeight = 2;
    BitmapRef out = list->RenderShrink(0);
    ASSERT_EQ(out->Width(), 4);
    // The 2 x 2 result sits at offset (1, 1) on a canvas that stays 4 x 4.
    EXPECT_EQ(PixelsOf(*out), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, a, b, 0, 0, c, d, 0, 0, 0, 0, 0}));
    EXPECT_EQ(PlaneOf(*out), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 32, 32, 0, 0, 32, 32, 0, 0, 0, 0, 0}));

    // Transparent pixels do not darken the colour; the plane averages the coverage.
    TMyCardList* edge = ListOf(2, 2, {0, a, a, a}, {0, 32, 32, 32});
    edge->TargetWidth = 1;
    edge->TargetHeight = 1;
    // One of the four pixels is clear, so the colour averages only the three covered ones and
    // stays a. The plane gives (0 + 32 + 32 + 32) / 4 = 24, and the 1 x 1 target lands at (0, 0)
    // of the 2 x 2 canvas, leaving (1, 1) clear.
    BitmapRef small = edge->RenderShrink(0);
    EXPECT_EQ(small->Pixel(0, 0), a);
    EXPECT_EQ(small->Mask()->PlaneData()[0], 24);
    EXPECT_EQ(small->Pixel(1, 1), 0u);
}

TEST_F(CardRender, FadeWeighsThePlaneAtTheTargetLevel) {
    TMyCardList* list = ListOf(2, 2, {7, 8, 0, 9}, {32, 20, 0, 1});
    // TargetWidth carries the fade level here. Each plane value v becomes (v * 5) >> 5, so 32
    // gives 5, 20 gives 3 and 1 gives 0, while the pixels are copied unchanged.
    list->TargetWidth = 5;
    BitmapRef out = list->RenderFade(0);
    EXPECT_EQ(PixelsOf(*out), (std::vector<std::uint32_t>{7, 8, 0, 9}));
    EXPECT_EQ(PlaneOf(*out), (std::vector<std::uint8_t>{5, 3, 0, 0}));  // (v * 5) >> 5
    EXPECT_EQ(list->GetFrame(0)->Mask()->Level(), 0) << "the source's plane is left alone";

    // Drawn at any level later, the faded copy stays faded: its full plane is the faded one.
    out->Mask()->SetLevel(0);
    EXPECT_EQ(out->Mask()->PlaneData()[0], 5);

    // Without a plane, a non-zero pixel counts as 32 and fades to 5, while a zero pixel gives 0.
    TMyCardList* bare = ListOf(2, 1, {7, 0}, {});
    bare->TargetWidth = 5;
    EXPECT_EQ(PlaneOf(*bare->RenderFade(0)), (std::vector<std::uint8_t>{5, 0})) << "opaque pixels count as full";
}

TEST_F(CardRender, OverlayBlendsTheMarkThroughItsPlane) {
    // Both card pixels are fully covered. Only the mark's first pixel has plane 16, half of 32, so
    // it blends (0x20 + 0xA0) / 2 = 0x60 per channel; the second keeps its empty plane and leaves
    // the card colour.
    TMyCardList* list = ListOf(2, 1, {0x00202020, 0x00202020}, {32, 32});
    TMyImage* mark = TMyImage::Create(nullptr, 2, 1);
    mark->Bitmap()->AddEmptyMask();
    mark->Bitmap()->Pixels()[0] = 0x00A0A0A0;
    mark->Bitmap()->Pixels()[1] = 0x00A0A0A0;
    mark->Bitmap()->Mask()->PlaneData()[0] = 16;
    mark->SetMasked(true);
    list->OverlayImage = mark;
    BitmapRef out = list->RenderOverlay(0);
    EXPECT_EQ(out->Pixel(0, 0), 0x00606060u) << "half of each";
    EXPECT_EQ(out->Pixel(1, 0), 0x00202020u) << "a clear part of the mark leaves the card";
    EXPECT_EQ(list->GetFrame(0)->Pixel(0, 0), 0x00202020u) << "drawn on a copy";
    // The list's pointer is cleared before the mark is freed, so the list never refers to a freed
    // image.
    list->OverlayImage = nullptr;
    FreeObject(mark);
}

TEST_F(CardRender, FromSourceScalesAWholeFrameOfTheSourceList) {
    const std::uint32_t a = 0x00100000, b = 0x00200000;
    TMyCardList* source = ListOf(4, 2, {a, a, b, b, a, a, b, b}, std::vector<std::uint8_t>(8, 32));
    // This list is made directly rather than through ListOf, so it is freed here; the result is
    // checked afterwards, so it must outlive its list.
    TMyCardList* list = TMyCardList::Create();
    list->Masked = true;
    // A 4 x 2 source goes into 2 x 1, so each 2 x 2 block of one colour averages to that colour
    // with a full plane.
    list->SetSize(2, 1);
    list->SourceList = source;
    BitmapRef out = list->RenderFromSource(0);
    FreeObject(list);
    EXPECT_EQ(PixelsOf(*out), (std::vector<std::uint32_t>{a, b}));
    EXPECT_EQ(PlaneOf(*out), (std::vector<std::uint8_t>{32, 32}));
}

// Frames are found by angle div step, so only counts that divide a quarter turn make the
// lists line up; none at all would divide by zero.
TEST_F(CardRender, PacksThatCannotMakeTheListsAreRefusedNamingThePack) {
    struct Case {
        const char* name;
        int backs, faces;
    };
    // Elsewhere 18 backs give a step of 5, 6 give 15 and 2 give 45, a quarter turn divided by the
    // back count; seven backs leave a remainder. Twelve faces a suit are refused as well.
    const Case cases[] = {{"no back", 0, 13}, {"seven backs", 7, 13}, {"twelve faces", 2, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenCardPack(c.backs, 56, c.faces);
        try {
            BuildCardList(8);
            ADD_FAILURE() << "built";
        } catch (const CardPackError& e) {
            EXPECT_NE(std::string(e.what()).find("Data8.pac"), std::string::npos) << e.what();
        }
        // A refused build leaves the lists empty and the step at 0, as it was before the build
        // started.
        EXPECT_EQ(CardPictures, nullptr);
        EXPECT_EQ(CardPicturesSmall, nullptr);
        EXPECT_EQ(CardAngleStep, 0);
        EXPECT_FALSE(std::filesystem::exists(CachePath())) << "nothing half-made is stored";
        // Each case closes its pack so the next one writes and opens a fresh Data8.pac.
        CloseCardPack();
    }
}

// A cache cut short by an interrupted first start is drawn anew, whole.
TEST_F(CardRender, ATornCacheIsDrawnAgainAndWrittenWhole) {
    OpenCardPack(2, 56);
    BuildCardList(8);
    // This is the entry count of the whole cache, compared with what is reread after the redraw.
    const std::int32_t entries = Mypacks().GetPack(CachePath(), "8Card").GetCount();
    FreeCardList();
    CloseCache();
    test::Bytes whole = test::ReadFile(CachePath());
    // Keeps only the first half of the saved cache, as if writing stopped midway.
    test::WriteFile(CachePath(), test::Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)));
    test::WriteFile(CachePath() + ".Xy12Zq", test::Bytes(100, 7));  // what a cut-short save leaves

    BuildCardList(8);
    // Two backs give 40 * 2 back frames plus the 116 others.
    EXPECT_EQ(CardPictures->FrameCount(), 40 * 2 + 116);
    CloseCache();
    // Read straight from the file rather than through Mypacks(), so the count reflects what was
    // written to disk.
    TMypack reread("8Card", CachePath());
    EXPECT_EQ(reread.GetCount(), entries);
}

}  // namespace

}  // namespace card_render_test
