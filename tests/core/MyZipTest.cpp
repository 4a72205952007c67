/*
 * Checks the zlib-format packing helpers against each other and against zlib itself. DeflateToMem
 * writes a stream at a TMymem's cursor and returns its length, or a negative value on failure.
 * InflateBuffer expands a raw buffer into a destination of a given length, and InflateMem expands
 * from one TMymem's cursor into another. Streams are also checked with zlib's uncompress and
 * adler32, so the bytes must follow the zlib format wherever it fixes them. Expansion reports
 * kZipStreamEnd only when a complete stream fills the destination exactly.
 */
#include "core/MyZip.h"

#include "core/MyMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace my_zip_test {

namespace {

// The data alternates in blocks of 64 bytes. For example, sample(100, s) holds 64 bytes of the
// repeating text, then 36 bytes drawn from the generator seeded with s, so the same seed always
// gives the same data.
std::vector<std::uint8_t> sample(std::size_t n, std::uint32_t seed) {
    // Half text-like, half noise, so every size exercises both literal and match paths.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = (i / 64) % 2 ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>("game hall "[i % 10]);
    return v;
}

// The memory is fresh, so its cursor starts at 0 and the copy from GetMemory holds the stream and
// nothing else.
std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t>& data, int level) {
    TMymem m;
    const int n = DeflateToMem(data.data(), static_cast<std::int32_t>(data.size()), m, level);
    EXPECT_GT(n, 0);
    return {m.GetMemory(), m.GetMemory() + m.GetSize()};
}

// Narrows a vector's size to the 32-bit length the packing functions take.
std::int32_t len(const std::vector<std::uint8_t>& v) { return static_cast<std::int32_t>(v.size()); }

// The sizes 65535 and 65536 sit on either side of the largest stored block, and 1 and 2 are the
// smallest inputs. Level 0 stores the bytes, while levels 1, 6 and 9 compress.
TEST(MyZip, RoundTripsEverySizeAndLevel) {
    const std::size_t sizes[] = {1, 2, 100, 4096, 65535, 65536, 200000};
    const int levels[] = {0, 1, 6, 9};
    for (const std::size_t size : sizes) {
        // Seeding with the size gives each size its own noise, the same on every run.
        const auto data = sample(size, static_cast<std::uint32_t>(size));
        for (const int level : levels) {
            SCOPED_TRACE(testing::Message() << size << " bytes at level " << level);
            TMymem packed;
            const int n = DeflateToMem(data.data(), len(data), packed, level);
            ASSERT_GT(n, 0);
            EXPECT_EQ(packed.GetSize(), n);
            // After packing, the cursor stands just past the written stream.
            EXPECT_EQ(packed.GetPosition(), n);
            EXPECT_EQ(packed.GetByte(0), 0x78);  // zlib header, not raw deflate or gzip

            std::vector<std::uint8_t> out(size);
            // The destination is exactly the original length, which is the only length that
            // InflateBuffer accepts.
            ASSERT_EQ(InflateBuffer(packed.GetMemory(), n, out.data(), len(out)), kZipStreamEnd);
            EXPECT_EQ(out, data);

            // zlib's own one-shot expansion must read our stream too.
            std::vector<std::uint8_t> ref(size);
            // The value of refLen goes in as the room available and comes back as the number of
            // bytes uncompress wrote.
            uLongf refLen = size;
            ASSERT_EQ(uncompress(ref.data(), &refLen, packed.GetMemory(), static_cast<uLong>(n)), Z_OK);
            EXPECT_EQ(ref, data);
        }
    }
}

// The 8 bytes are the 2-byte zlib header, the 4-byte Adler-32 trailer and 2 bytes for the empty
// final block.
TEST(MyZip, EmptyInputGivesEightByteStreamThatExpandsWithNoRoom) {
    TMymem packed;
    const int n = DeflateToMem(nullptr, 0, packed, 9);
    ASSERT_EQ(n, 8);
    EXPECT_EQ(packed.GetSize(), 8);
    // No destination at all: zlib must still be given a usable output pointer.
    EXPECT_EQ(InflateBuffer(packed.GetMemory(), n, nullptr, 0), kZipStreamEnd);
    // A real pointer with zero length must be left untouched, so its old value has to survive.
    std::uint8_t one = 0xAA;
    EXPECT_EQ(InflateBuffer(packed.GetMemory(), n, &one, 0), kZipStreamEnd);
    EXPECT_EQ(one, 0xAA);
}

TEST(MyZip, LevelZeroIsStoredBytesBehindZlibHeader) {
    const auto data = sample(40000, 7);
    TMymem packed;
    // The four bytes before the cursor must stay, and the stream must follow them.
    packed.WriteString("head");
    const int n = DeflateToMem(data.data(), len(data), packed, 0);
    // Header, one final stored block (type byte, LEN, NLEN), the bytes, Adler-32 big-endian.
    std::vector<std::uint8_t> expected = {0x78, 0x01, 0x01, 0x40, 0x9C, 0xBF, 0x63};
    expected.insert(expected.end(), data.begin(), data.end());
    // The inner call gives adler32's starting value, and the outer call sums all 40000 bytes.
    const uLong sum = adler32(adler32(0, nullptr, 0), data.data(), 40000);
    // Shifts of 24, 16, 8 and 0 put the checksum's bytes in big-endian order.
    for (int shift = 24; shift >= 0; shift -= 8) expected.push_back(static_cast<std::uint8_t>(sum >> shift));
    ASSERT_EQ(n, len(expected));
    // The size and cursor count the 4-byte prefix, while n counts only the stream.
    EXPECT_EQ(packed.GetSize(), 4 + n);
    EXPECT_EQ(packed.GetPosition(), 4 + n);
    EXPECT_EQ(std::memcmp(packed.GetMemory(), "head", 4), 0);
    EXPECT_EQ(std::memcmp(packed.GetMemory() + 4, expected.data(), expected.size()), 0);
}

TEST(MyZip, LargeStoredInputFitsBeyondFixedSlack) {
    // Stored blocks cost 5 bytes each 64 KiB, so 8 MiB of noise at level 0 needs more than
    // the input plus 500 bytes; the stream must still be finished and complete.
    std::vector<std::uint8_t> data(8 << 20);
    std::mt19937 rng(3);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    TMymem packed;
    const int n = DeflateToMem(data.data(), len(data), packed, 0);
    // 8 MiB over blocks of at most 65535 bytes needs at least 129 blocks, or 645 bytes, plus 6
    // bytes of header and trailer: 651 bytes over the input, which is more than 500.
    ASSERT_GT(n, len(data) + 500);
    std::vector<std::uint8_t> out(data.size());
    ASSERT_EQ(InflateBuffer(packed.GetMemory(), n, out.data(), len(out)), kZipStreamEnd);
    EXPECT_EQ(out, data);
}

TEST(MyZip, DeflateAtCursorOverwritesAndCutsTheTail) {
    const auto data = sample(3000, 11);
    TMymem packed;
    packed.WriteString(std::string(10000, 'x'));
    // The cursor at 100 of 10000 bytes makes the stream overwrite from there.
    packed.SetPosition(100);
    const int n = DeflateToMem(data.data(), len(data), packed, 9);
    ASSERT_GT(n, 0);
    // Staying under 10000 − 100 means the stream ends before the old data did, so the cut of the
    // tail shows in the size.
    ASSERT_LT(n, 9900);
    EXPECT_EQ(packed.GetPosition(), 100 + n);
    EXPECT_EQ(packed.GetSize(), 100 + n);
    EXPECT_EQ(packed.GetByte(99), 'x');
    std::vector<std::uint8_t> out(data.size());
    EXPECT_EQ(InflateBuffer(packed.GetMemory() + 100, n, out.data(), len(out)), kZipStreamEnd);
    EXPECT_EQ(out, data);
}

TEST(MyZip, DeflateFailureLeavesDestinationAsItWas) {
    const auto data = sample(100, 1);
    TMymem packed;
    packed.WriteString("keep");
    packed.SetPosition(2);
    // The level 10 is above zlib's 0 to 9, and -2 is below its -1 default. A negative length and a
    // null source with 5 bytes must fail too, each without touching the size or the cursor.
    for (const int level : {10, -2}) {
        SCOPED_TRACE(level);
        EXPECT_LT(DeflateToMem(data.data(), len(data), packed, level), 0);
        EXPECT_EQ(packed.GetSize(), 4);
        EXPECT_EQ(packed.GetPosition(), 2);
    }
    EXPECT_LT(DeflateToMem(data.data(), -1, packed, 9), 0);
    EXPECT_LT(DeflateToMem(nullptr, 5, packed, 9), 0);
    EXPECT_EQ(packed.GetSize(), 4);
}

TEST(MyZip, InflateRefusesEverythingButACompleteStreamOfTheKnownSize) {
    const auto data = sample(20000, 5);
    const auto good = compressed(data, 9);
    std::vector<std::uint8_t> garbage = good;
    // The flips start at index 2 so the two header bytes stay valid and the failure comes from the
    // body.
    for (std::size_t i = 2; i < garbage.size(); i += 7) garbage[i] ^= 0x5A;
    std::vector<std::uint8_t> badHeader = good;
    // 0x79 has 9 where the method nibble must be 8 for deflate, and the header check no longer
    // holds.
    badHeader[0] = 0x79;
    std::vector<std::uint8_t> badTrailer = good;
    // The last byte belongs to the Adler-32 trailer, so only the checksum is wrong.
    badTrailer.back() ^= 1;
    const std::vector<std::uint8_t> noise = sample(500, 99);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        std::int32_t destLength;
    };
    const Case cases[] = {
        {"stream cut in the middle", {good.begin(), good.begin() + len(good) / 2}, len(data)},
        {"stream without its checksum", {good.begin(), good.end() - 4}, len(data)},
        {"stream missing its last byte", {good.begin(), good.end() - 1}, len(data)},
        {"corrupted body", garbage, len(data)},
        {"bad header", badHeader, len(data)},
        {"bad checksum", badTrailer, len(data)},
        {"not a stream at all", noise, len(data)},
        {"empty source", {}, len(data)},
        {"destination one byte short", good, len(data) - 1},
        {"destination one byte long", good, len(data) + 1},
        {"zero destination for data", good, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One spare byte keeps a valid pointer even for length 0, and it catches a write past
        // destLength inside the vector.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(c.destLength) + 1);
        const int rc = InflateBuffer(c.stream.data(), len(c.stream), out.data(), c.destLength);
        EXPECT_NE(rc, kZipStreamEnd);
        // A refusal is never reported as a positive count.
        EXPECT_LE(rc, 0);
    }
}

TEST(MyZip, InflateIgnoresBytesAfterTheStream) {
    // The connection hands over exactly the block; packs may be followed by other entries.
    const auto data = sample(1000, 2);
    auto stream = compressed(data, 6);
    // The stray 0xEE after a complete stream must not turn success into failure.
    stream.push_back(0xEE);
    std::vector<std::uint8_t> out(data.size());
    EXPECT_EQ(InflateBuffer(stream.data(), len(stream), out.data(), len(out)), kZipStreamEnd);
    EXPECT_EQ(out, data);
}

TEST(MyZip, InflateMemExpandsFromCursorAndLeavesSourceCursor) {
    const auto data = sample(5000, 8);
    const auto stream = compressed(data, 9);
    TMymem source;
    // A 4-byte length comes before the stream, and the cursor is set past it, where the stream
    // starts.
    source.WriteInt(static_cast<std::uint32_t>(data.size()));
    source.WriteBuffer(stream.data(), len(stream));
    source.SetPosition(4);

    TMymem dest;
    dest.WriteString("ab");  // cursor at 2, dest not sized for the output: it must grow
    ASSERT_EQ(InflateMem(source, dest, len(data)), kZipStreamEnd);
    // Expanding reads from the cursor but leaves it where it was.
    EXPECT_EQ(source.GetPosition(), 4);
    EXPECT_EQ(dest.GetPosition(), 2 + len(data));
    ASSERT_GE(dest.GetSize(), 2 + len(data));
    EXPECT_EQ(std::memcmp(dest.GetMemory() + 2, data.data(), data.size()), 0);

    TMymem small;
    EXPECT_NE(InflateMem(source, small, len(data) - 1), kZipStreamEnd);
    // Although it fails, the call still advances the destination's cursor by the bytes it had room
    // for.
    EXPECT_EQ(small.GetPosition(), len(data) - 1);

    // The source is cut to the prefix plus half the stream. Then the cursor at the end leaves no
    // stream at all to read.
    source.SetSize(4 + len(stream) / 2);
    TMymem cut;
    EXPECT_NE(InflateMem(source, cut, len(data)), kZipStreamEnd);
    source.SetPosition(source.GetSize());
    EXPECT_NE(InflateMem(source, cut, len(data)), kZipStreamEnd);
}

}  // namespace

}  // namespace my_zip_test
