/*
 * Tests ReadBmp on files WriteBmp makes from a 5 × 3 sample picture, at 8, 24 and 32 bits and in
 * both row orders. A read must give back the pixels, the bits per pixel and Consumed, the byte
 * count up to the end of the last pixel row. A table of broken files, mostly one patched field in
 * a good file, must each be refused with an ESceneFileError naming the fault and the file. A fuzz
 * test cuts, patches and scrambles good files and accepts only a picture of consistent size or
 * that error.
 */
#include "scene/BmpImage.h"

#include "scene/SceneWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace bmp_image_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Five by three (rows of odd length, so 24-bit rows carry padding), no two rows alike.
TPicture Sample(bool withFourthByte) {
    TPicture p{5, 3, {}};
    // Pixel i is 0x10203 × (i + 1): i = 0 gives 0x010203 and i = 14 gives 0x0F1E2D. When
    // withFourthByte is set, the top byte holds i.
    for (std::uint32_t i = 0; i < 15; ++i) p.Pixels.push_back(0x10203u * (i + 1) | (withFourthByte ? (i << 24) : 0));
    return p;
}

TEST(ReadBmp, EightTwentyFourAndThirtyTwoBitsInBothRowOrdersGiveTheSamePixels) {
    for (const int bits : {8, 24, 32})
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << (topDown ? "top row first" : "bottom row first"));
            const Bytes file = WriteBmp(Sample(true), bits, topDown);
            const TBmpImage image = ReadBmp(file, "sample.bmp");
            // Files of 8 and 24 bits cannot carry the top byte, so they are compared with the
            // picture that has none.
            EXPECT_EQ(image.Picture, Sample(bits == 32));  // only 32 bits keep the fourth byte
            EXPECT_EQ(image.BitsPerPixel, bits);
            // With nothing after the pixels, Consumed covers the whole file.
            EXPECT_EQ(image.Consumed, file.size());
        }
}

TEST(ReadBmp, ConsumedEndsAtTheLastRowWhateverFollows) {
    Bytes file = WriteBmp(Sample(false), 24);
    const std::size_t size = file.size();
    // Consumed must stop at the last row, so a caller can read the bytes that follow.
    file.insert(file.end(), {8, 0, 0, 0, 16, 0, 0, 0});  // a font's tables behind its picture
    EXPECT_EQ(ReadBmp(file, "font.glf").Consumed, size);
}

// Overwrites four bytes at the offset with v in host byte order, on a copy, so the caller's bytes
// stay unchanged.
Bytes Patch32(Bytes b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
    return b;
}
Bytes Patch16(Bytes b, std::size_t at, std::uint16_t v) {
    std::memcpy(b.data() + at, &v, 2);
    return b;
}

// Offsets in the file: 10 pixel offset, 14 header size, 18 width, 22 height, 28 bits, 30
// compression, 46 colours used, 54 the palette of an 8-bit picture.
Bytes Eight() { return WriteBmp(Sample(false), 8); }
Bytes TwentyFour() { return WriteBmp(Sample(false), 24); }

struct Broken {
    const char* name;
    std::function<Bytes()> bytes;
    const char* fault;
};

// Each fault text must appear in the message. Read as signed, 0xFFFFFFFB is -5 and 0x80000000 is
// the lowest 32-bit value, whose negation overflows. A width of 2^31 − 1 must come out as rows
// beyond the file, not as a size that wraps.
const Broken kBroken[] = {
    {"an empty file", [] { return Bytes{}; }, "Data cut short"},
    {"no signature", [] { Bytes b = TwentyFour(); b[0] = 'X'; return b; }, "Not a BMP file"},
    {"an old 12-byte header", [] { return Patch32(TwentyFour(), 14, 12); }, "Unsupported bitmap header"},
    {"16 bits a pixel", [] { return Patch16(TwentyFour(), 28, 16); }, "Unsupported colour depth"},
    {"run-length compression", [] { return Patch32(Eight(), 30, 1); }, "Compressed bitmap"},
    {"a width of 0", [] { return Patch32(TwentyFour(), 18, 0); }, "Bad picture size"},
    {"a negative width", [] { return Patch32(TwentyFour(), 18, 0xFFFFFFFBu); }, "Bad picture size"},
    {"a height of 0", [] { return Patch32(TwentyFour(), 22, 0); }, "Bad picture size"},
    {"the lowest height", [] { return Patch32(TwentyFour(), 22, 0x80000000u); }, "Bad picture size"},
    {"a palette of 300", [] { return Patch32(Eight(), 46, 300); }, "Palette too large"},
    {"a palette cut short", [] { Bytes b = Eight(); b.resize(60); return b; }, "Data cut short"},
    {"a header beyond the file", [] { return Patch32(TwentyFour(), 14, 4000); }, "Data cut short"},
    {"pixels starting inside the headers", [] { return Patch32(TwentyFour(), 10, 20); }, "Pixel data out of place"},
    {"pixels starting beyond the file", [] { return Patch32(TwentyFour(), 10, 9000); }, "Pixel data out of place"},
    {"the last row cut by a byte", [] { Bytes b = TwentyFour(); b.pop_back(); return b; }, "Pixel rows beyond the file"},
    {"a width of 2^31 - 1 in a small file", [] { return Patch32(TwentyFour(), 18, 0x7FFFFFFFu); },
     "Pixel rows beyond the file"},
    {"a colour index beyond the palette",
     [] {
         // Entries are 4 bytes from offset 54, so with 2 colours the pixels now start at 62.
         Bytes b = Patch32(Eight(), 46, 2);  // two colours; the pixels still name up to 14
         // The palette shrank by 13 entries: move the pixel offset to where they begin now.
         return Patch32(b, 10, 54 + 2 * 4);
     },
     "Index beyond its count"},
};

TEST(ReadBmp, BrokenFilesAreRefusedNamingTheFile) {
    for (const Broken& c : kBroken) {
        SCOPED_TRACE(c.name);
        try {
            (void)ReadBmp(c.bytes(), "sky_UP.bmp");
            ADD_FAILURE() << "read";
        } catch (const ESceneFileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.fault), std::string::npos) << what;
            EXPECT_NE(what.find("ReadBmp (sky_UP.bmp"), std::string::npos) << what;
        }
    }
}

// Either outcome passes. A returned picture must hold width × height pixels and claim no more
// bytes than were given.
bool Reads(const Bytes& b) {
    try {
        const TBmpImage image = ReadBmp(b, "fuzz.bmp");
        EXPECT_EQ(image.Picture.Pixels.size(),
                  static_cast<std::size_t>(image.Picture.Width) * static_cast<std::size_t>(image.Picture.Height));
        EXPECT_LE(image.Consumed, b.size());
        return true;
    } catch (const ESceneFileError&) {
        return false;
    }
}

TEST(ReadBmpFuzz, CutsHeaderEdgesAndNoiseGiveAPictureOrAnError) {
    for (const int bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        const Bytes file = WriteBmp(Sample(false), bits);
        // Every proper prefix of a good file, empty included, must be refused.
        for (std::size_t n = 0; n < file.size(); ++n) EXPECT_FALSE(Reads(Bytes(file.begin(), file.begin() + n))) << n;
        for (const std::size_t at : {10u, 14u, 18u, 22u, 30u, 46u})
            for (const std::uint32_t v : {0u, 1u, 2u, 255u, 256u, 257u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
                (void)Reads(Patch32(file, at, v));
        for (const std::uint16_t v : {0, 1, 4, 8, 24, 32, 0xFFFF}) (void)Reads(Patch16(file, 28, v));
        // Seeded by the bit depth, so each run makes the same changes.
        std::mt19937 rng(static_cast<unsigned>(bits));
        for (int round = 0; round < 1000; ++round) {
            Bytes b = file;
            const int changes = 1 + static_cast<int>(rng() % 3);
            // One to three random bytes are changed within the first 60 bytes, where the headers
            // lie.
            for (int k = 0; k < changes; ++k) b[rng() % 60] = static_cast<std::uint8_t>(rng());
            (void)Reads(b);
        }
    }
}

}  // namespace

}  // namespace bmp_image_test
