/*
 * Tests pictures and fonts read from pack files. TestPack writes its entries into gfx.pac in a
 * work folder and keeps that pack open in the global registry while it lives. That lets
 * TMybitmap::CreateNamed, TFonts and TGreatBitmap's lobby queries find the entries by name. The
 * checks cover the point where trailing bytes turn into a mask plane, errors that name a truncated
 * entry, pack entries taking precedence over loose files, and a saved picture reading back
 * unchanged.
 */
#include "gfx/MyGfx.h"

#include "core/Exception.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "platform/SystemMessage.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/support/GfxFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace my_gfx_pack_test {

namespace {

// A pack written in the test folder and open in the registry while the object lives.
class TestPack {
public:
    // Holds the name inside the pack, the body without the 4 leading file bytes, and the width and
    // height stored with the entry.
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> body;
        int width = 0, height = 0;
    };
    // The writer lives in an inner scope, so it has been saved and destroyed before the registry
    // opens the same path.
    TestPack(const test::WorkFolder& folder, const std::vector<Entry>& entries) : path_(folder.path() + "/gfx.pac") {
        {
            TMypack pack("", path_);
            for (const Entry& e : entries) {
                TMymem mem;
                mem.WriteBuffer(e.body.data(), static_cast<std::int32_t>(e.body.size()));
                pack.AddFile(e.name, mem, e.width, e.height);
            }
            pack.Save();
        }
        Mypacks().Open(path_);
    }
    // Closes the pack again, so its entries do not leak into later tests.
    ~TestPack() { Mypacks().Close(path_); }
    TestPack(const TestPack&) = delete;
    TestPack& operator=(const TestPack&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Drops the first 4 bytes of a file image, the size bytes mentioned in the test below, which
// leaves a pack entry body.
std::vector<std::uint8_t> body(const std::vector<std::uint8_t>& file) { return {file.begin() + 4, file.end()}; }

// A 3x2 picture in row order: the last value is the pixel at (2,1).
std::vector<std::uint32_t> sixPixels() { return {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x00665544}; }

// Copies width*height bytes of the mask plane; the bitmap must already have a mask.
std::vector<std::uint8_t> planeOf(const TMybitmap& b) {
    const std::uint8_t* p = b.Mask()->PlaneData();
    return {p, p + std::ptrdiff_t(b.Width()) * b.Height()};
}

TEST(PackPicture, BodyFourBytesLongerThanItsPixelsIsStillUnmaskedAndFiveAreMasked) {
    // A pack entry's size is its body, yet the masked test adds the 4 size bytes of a
    // file: so the plane shows only from the fifth byte beyond the pixels.
    test::WorkFolder folder;
    const std::vector<std::uint8_t> plane{10, 20, 30, 31, 32, 5};
    // Four plane bytes give no mask. Five give a mask whose sixth byte reads 0. full carries all
    // six.
    auto four = body(test::R32File(3, 2, sixPixels(), {10, 20, 30, 31}));
    auto five = body(test::R32File(3, 2, sixPixels(), {10, 20, 30, 31, 32}));
    auto full = body(test::R32File(3, 2, sixPixels(), plane));
    TestPack pack(folder, {{"four.r32", four, 3, 2}, {"five.r32", five, 3, 2}, {"full.r32", full, 3, 2}});
    // Names match without the extension, in any letter case, or with ".r32". The mask is known
    // before the pixels are loaded.
    BitmapRef a = TMybitmap::CreateNamed("four");
    BitmapRef b = TMybitmap::CreateNamed("Five");
    BitmapRef c = TMybitmap::CreateNamed("full.r32");
    EXPECT_EQ(nullptr, a->Mask());
    ASSERT_NE(nullptr, b->Mask());
    ASSERT_NE(nullptr, c->Mask());
    EXPECT_FALSE(c->HasPixels());
    c->EnsureLoaded();
    b->EnsureLoaded();
    EXPECT_EQ(sixPixels(), std::vector<std::uint32_t>(c->Pixels(), c->Pixels() + 6));
    EXPECT_EQ(plane, planeOf(*c));
    EXPECT_EQ((std::vector<std::uint8_t>{10, 20, 30, 31, 32, 0}), planeOf(*b));
}

TEST(PackPicture, TruncatedBodyNamesTheEntry) {
    test::WorkFolder folder;
    auto cut = body(test::R32File(3, 2, sixPixels()));
    // Three bytes short of the pixels, so loading fails and the exception names "cut.r32".
    cut.resize(cut.size() - 3);
    TestPack pack(folder, {{"cut.r32", cut, 3, 2}});
    BitmapRef b = TMybitmap::CreateNamed("cut");
    try {
        b->EnsureLoaded();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("cut.r32")) << e.what();
    }
}

TEST(PackPicture, PackEntriesWinOverPlainFilesAndRoundTripThroughSave) {
    test::WorkFolder folder;
    test::WriteFile("pic.r32", test::R32File(1, 1, {0x777777}));
    TestPack pack(folder, {{"pic.r32", body(test::R32File(3, 2, sixPixels())), 3, 2}});
    // The loose 1x1 pic.r32 loses to the 3x2 pack entry of the same name.
    BitmapRef b = TMybitmap::CreateNamed("pic");
    EXPECT_EQ(3, b->Width());

    // A rendered picture saved into a cache pack reads back the same, plane and all.
    BitmapRef made = TMybitmap::Create(3, 2);
    std::copy_n(sixPixels().begin(), 6, made->Pixels());
    made->AddEmptyMask();
    for (int i = 0; i < 6; ++i) made->Mask()->PlaneData()[i] = static_cast<std::uint8_t>(5 * i);
    const std::string cachePath = folder.path() + "/cache.pac";
    {
        TMypack cache("", cachePath);
        SaveBitmapToPack(*made, cache, "Made");
        EXPECT_EQ(1, cache.GetCount());
        EXPECT_EQ("Made.r32", cache.GetFilename(0));
        // Five bytes per pixel: four of colour and one of plane, so 3*2*5 = 30.
        EXPECT_EQ(3 * 2 * 5, cache.Getsize(0));
        cache.Save();
    }
    Mypacks().Open(cachePath);
    {
        BitmapRef back = TMybitmap::CreateNamed("made");
        back->EnsureLoaded();
        EXPECT_EQ(sixPixels(), std::vector<std::uint32_t>(back->Pixels(), back->Pixels() + 6));
        EXPECT_EQ(planeOf(*made), planeOf(*back));
    }
    Mypacks().Close(cachePath);
}

TEST(PackPicture, LobbyQueriesReadSizeNameAndPixels) {
    test::WorkFolder folder;
    TestPack pack(folder, {{"flag.r32", body(test::R32File(3, 2, sixPixels())), 3, 2}});
    const std::int32_t index = Mypacks().IndexOf("flag.r32");
    ASSERT_GE(index, 0);
    TGreatBitmap& g = EnsureGreatBitmap();
    EXPECT_EQ(3, g.PackGfxWidth(index));
    EXPECT_EQ(2, g.PackGfxHeight(index));
    EXPECT_EQ("flag", g.PackEntryBaseName(index));
    // Pixels are addressed by column and row, so (2,1) is the last one; column 3 is beyond the
    // width of 3 and throws.
    EXPECT_EQ(0x00665544u, g.PackGfxPixel(index, 2, 1));
    EXPECT_EQ(0x00010101u, g.PackGfxPixel(index, 0, 0));
    EXPECT_THROW((void)g.PackGfxPixel(index, 3, 0), Exception);
    EXPECT_TRUE(GfxExists("flag"));
    EXPECT_FALSE(GfxExists("nothing"));
}

TEST(PackFont, BodyExactlyItsPixelsIsUnmaskedAndOneByteMoreIsMasked) {
    test::WorkFolder folder;
    const std::vector<std::uint32_t> strip{1, 2, 3, 4};
    const std::map<unsigned char, int> adv{{'a', 2}, {'b', 2}};
    TestPack pack(folder, {{"font1.f32", test::F32Body(3, adv, strip), 4, 1},
                           {"font2.f32", test::F32Body(3, adv, strip, {99}), 4, 1}});
    EXPECT_TRUE(GfxExists("font1"));
    TFonts fonts;
    TMyfont* plain = fonts.GetFont("FONT1");
    TMyfont* masked = fonts.FindFont("font2");
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, masked);
    EXPECT_EQ(nullptr, plain->Strip().Mask());
    ASSERT_NE(nullptr, masked->Strip().Mask());
    // The extra 99 reads back as 32, and the plane bytes the body lacks are 0.
    EXPECT_EQ((std::vector<std::uint8_t>{32, 0, 0, 0}), planeOf(masked->Strip()));
    // The offset gap equals the advance of 'a', 2.
    EXPECT_EQ(2, plain->GlyphOffset('b') - plain->GlyphOffset('a'));
    // Number 1 finds font1; number 7 is not loaded, so FontByNumber returns the font it was given.
    EXPECT_EQ(plain, fonts.FontByNumber(1, masked));
    EXPECT_EQ(masked, fonts.FontByNumber(7, masked));
}

}  // namespace

}  // namespace my_gfx_pack_test
