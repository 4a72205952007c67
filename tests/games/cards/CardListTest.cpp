#include "games/cards/CardTypes.h"

#include "core/MyPack.h"
#include "tests/games/cards/CardFixture.h"

#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator serves the heap then; it says what it holds.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace card_list_test {

namespace {

class CardList : public test::CardPackGfx {};

std::string FrameName(TMyimagelist& list, std::int32_t frame) {
    TMybitmap* b = list.GetFrame(frame - 1);
    return b ? b->Name() : std::string("(none)");
}

std::uint32_t CentrePixel(TMyimagelist& list, std::int32_t frame) {
    TMybitmap* b = list.GetFrame(frame - 1);
    b->EnsureLoaded();
    return b->Pixel(b->Width() / 2, b->Height() / 2);
}

TEST_F(CardList, EighteenBacksGiveTheFrameCountsAndNumbers) {
    OpenCardPack(18, 56);
    BuildCardList(8);
    ASSERT_NE(CardPictures, nullptr);
    EXPECT_EQ(CardAngleStep, 5);
    EXPECT_EQ(CardPictures->FrameCount(), 40 * 18 + 116);
    EXPECT_EQ(CardPicturesMedium->FrameCount(), 37);
    EXPECT_EQ(CardPicturesSmall->FrameCount(), 18);
    EXPECT_EQ(CardBackStart, 0);
    EXPECT_EQ(CardRotationCount, 72);
    EXPECT_EQ(CardMediumCount, 37);
    EXPECT_EQ(CardSmallShrinkCount, 6);
    EXPECT_EQ(CardSmallFadeEnd, 12);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(CardSizeStart[k], (k - 1) * 72) << "size step " << k;
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(CardSuitStart[j], 720 + (j - 1) * 29) << "suit " << j;
    EXPECT_EQ(CardPicturesMedium->Width(), 80);
    EXPECT_EQ(CardPicturesSmall->Height(), 55);

    // Each frame is the entry the cache names it by, drawn from the right source.
    struct Row {
        TMyCardList* list;
        std::int32_t frame;
        std::string name;
        std::uint32_t centre;
    };
    const std::vector<Row> rows = {
        {CardPictures, 1, "8_Back_01.r32", test::BackPixel(0)},
        {CardPictures, 19, "8Card_Rot090_0_00.r32", test::BackPixel(0)},
        {CardPictures, 72, "8Card_Rot270_0_17.r32", test::BackPixel(17)},
        {CardPictures, 73, "8Card_Shrink_1_00.r32", test::BackPixel(0)},
        {CardPictures, 91, "8Card_Rot090_1_00.r32", test::BackPixel(0)},
        {CardPictures, 720, "8Card_Rot270_9_17.r32", test::BackPixel(17)},
        {CardPictures, 721, "8_1b_01.r32", test::FacePixel(1, 1)},
        {CardPictures, 740, "8Card_Rot090_s1_06.r32", test::FacePixel(1, 7)},
        {CardPictures, 747, "8Card_Rot270_s1_10.r32", test::FacePixel(1, 11)},
        {CardPictures, 836, "8Card_Rot270_s4_12.r32", test::FacePixel(4, 13)},
        {CardPicturesMedium, 1, "8Card_M_Shrink_54.r32", test::BackPixel(0)},
        {CardPicturesMedium, 19, "8Card_M_Shrink_0.r32", test::BackPixel(0)},
        {CardPicturesMedium, 37, "8Card_M_Shrink_18.r32", test::BackPixel(0)},
        {CardPicturesSmall, 1, "8Card_S_Shrink_71.r32", test::BackPixel(17)},
        {CardPicturesSmall, 5, "8Card_S_Shrink_18.r32", test::BackPixel(0)},
        {CardPicturesSmall, 7, "8Card_S_Fade_00.r32", test::BackPixel(17)},
        {CardPicturesSmall, 18, "8Card_S_Over_05.r32", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(FrameName(*r.list, r.frame), r.name);
        if (r.centre) {
            EXPECT_EQ(CentrePixel(*r.list, r.frame), r.centre);
        }
    }
}

TEST_F(CardList, ASecondBuildChangesNothing) {
    OpenCardPack(2, 56);
    BuildCardList(8);
    TMyCardList* full = CardPictures;
    const auto sizes = CardSizeStart;
    const auto suits = CardSuitStart;
    const std::int32_t frames = full->FrameCount();
    BuildCardList(8);
    BuildCardList(3);  // another game's number too: the lists are built once
    EXPECT_EQ(CardPictures, full);
    EXPECT_EQ(CardPictures->FrameCount(), frames);
    EXPECT_EQ(CardSizeStart, sizes);
    EXPECT_EQ(CardSuitStart, suits);
    EXPECT_EQ(CardAngleStep, 45);
}

TEST_F(CardList, AStartWithTheCacheInPlaceRendersNothing) {
    OpenCardPack(3, 56);
    BuildCardList(8);
    const std::int32_t frames = CardPictures->FrameCount();
    FreeCardList();
    CloseCache();
    ASSERT_TRUE(std::filesystem::exists(CachePath()));
    const test::Bytes written = test::ReadFile(CachePath());

    BuildCardList(8);
    EXPECT_EQ(CardPictures->FrameCount(), frames);
    TMypack& cache = Mypacks().GetPack(CachePath(), "8Card");
    EXPECT_FALSE(cache.SavePending()) << "nothing was drawn, so nothing is to be written";
    EXPECT_EQ(cache.GetCount(), 3 * 39 + 4 * 16 + 7 + 18);
    CloseCache();
    EXPECT_EQ(test::ReadFile(CachePath()), written);
}

// Bytes of heap in use, from whichever allocator serves this build.
std::int64_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 now = mallinfo2();
    return static_cast<std::int64_t>(now.uordblks + now.hblkhd);
#endif
}

// A first start draws every picture once and writes the cache; what stays afterwards is
// the cache pack in memory and the lists, whose frames load from it when shown, as on a
// later start. While it draws, it never holds the pictures twice over (as pixels beside
// their packed bodies) nor all of them at once. (Every unloaded frame's mask once kept an
// empty page of its own: some 3.6 MB on this pack.)
TEST_F(CardList, AFirstBuildGivesBackWhatItDrewWith) {
    OpenCardPack(18, 56);
    const std::int64_t before = HeapInUse();
    std::int64_t peak = before;
    EnsureGreatBitmap().OnProgress = [&peak](TGreatBitmap*, std::int32_t) { peak = std::max(peak, HeapInUse()); };
    BuildCardList(8);
    GreatBitmap->OnProgress = nullptr;
    const std::int64_t after = HeapInUse();

    // What the lists show as pixels: every frame, with its plane.
    std::int64_t pictures = 0;
    std::int32_t frames = 0, loaded = 0;
    for (TMyCardList* list : {CardPictures, CardPicturesMedium, CardPicturesSmall})
        for (std::int32_t i = 0; i < list->FrameCount(); ++i) {
            const TMybitmap* frame = list->GetFrame(i);
            pictures += std::int64_t(frame->Width()) * frame->Height() * 5;
            ++frames;
            if (frame->HasPixels()) ++loaded;
        }
    EXPECT_EQ(loaded, 0) << "no frame keeps the pixels it was drawn or read with";
    TMypack& cache = Mypacks().GetPack(CachePath(), "8Card");
    EXPECT_FALSE(cache.SavePending()) << "written at the end of the build";
    const std::int64_t packed = static_cast<std::int64_t>(std::filesystem::file_size(CachePath()));
    // A frame without pixels is a record of some hundred bytes (its bitmap, name and plane's
    // bookkeeping); a kilobyte each leaves room for the allocator's rounding.
    const std::int64_t records = std::int64_t(frames) * 1024;
    EXPECT_LT(after - before, packed + records) << "the cache in memory and the lists; " << pictures
                                                << " bytes of pictures were drawn";
    EXPECT_LT(peak - before, pictures / 4) << "drawing holds a few pictures at a time, not the set";

    // Shown later, a frame reads its pixels from the cache.
    TMybitmap* rotated = CardPictures->GetFrame(18);
    rotated->EnsureLoaded();
    EXPECT_EQ(rotated->Pixel(28, 28), test::BackPixel(0));
}

// The demo data's card pack as the build draws it makes the lists a first start makes.
TEST_F(CardList, TheDemoCardPackMakesTheFullLists) {
    const std::string demo = TAV_BINARY_DIR "/data/Data8.pac";
    ASSERT_TRUE(std::filesystem::exists(demo)) << "made by the build";
    Mypacks().Open(demo, "8");
    BuildCardList(8);
    EXPECT_EQ(CardAngleStep, 5);
    EXPECT_EQ(CardPictures->FrameCount(), 40 * 18 + 116);
    EXPECT_EQ(CardPicturesSmall->FrameCount(), 18);
    // The back's corners are clear and its middle opaque, at every angle it is drawn at.
    for (const std::int32_t frame : {1, 10, 19, 46, 720}) {
        SCOPED_TRACE(frame);
        TMybitmap* b = CardPictures->GetFrame(frame - 1);
        b->EnsureLoaded();
        EXPECT_TRUE(b->IsTransparentAt(0, 0));
        EXPECT_FALSE(b->IsTransparentAt(b->Width() / 2, b->Height() / 2));
    }
    FreeCardList();
    CloseCache();
    Mypacks().Close(demo);
}

}  // namespace

}  // namespace card_list_test
