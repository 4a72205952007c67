/*
 * Checks the update pack reader in updater: the word checksum, the byte-code patch program that
 * rebuilds a file from its old copy, the expansion of a pack file (a declared length and a zlib
 * stream) into its content, and the splitting of that content into entries. Each test builds its
 * input byte by byte with the updtest helpers, so the place of every field is known. The fault
 * tests expect PackError for every malformed case. Patch programs run through RunPatchProgram with
 * an old file, or through CheckPatchProgram without one.
 */
#include "updater/UpdatePack.h"

#include "UpdateTestSupport.h"
#include "core/MyMem.h"

#include <gtest/gtest.h>

#include <memory>

namespace update_pack_test {

using namespace updtest;
using updater::PackEntry;
using updater::PackError;

namespace {

// Runs a patch program against old text and returns what it wrote as a string, so expectations
// read as text; a PackError from RunPatchProgram passes straight out to the test.
std::string run(const Bytes& program, const std::string& old, std::uint32_t newLength) {
    TMymem out;
    const Bytes oldBytes = bytesOf(old);
    updater::RunPatchProgram(program, oldBytes, newLength, out);
    return {reinterpret_cast<const char*>(out.GetMemory()), static_cast<std::size_t>(out.GetSize())};
}

// Copies the bytes into a memory stream and leaves it positioned at its first byte, ready to be
// read from the start.
std::unique_ptr<TMymem> memOf(const Bytes& b) {
    auto m = std::make_unique<TMymem>();
    m->WriteBuffer(b.data(), static_cast<std::int32_t>(b.size()));
    m->SetPosition(0);
    return m;
}

// Here 1 + 2 = 3 and the odd fifth byte is dropped; three bytes alone make no word, so the sum is
// 0.
TEST(UpdatePack, WordSumAddsWholeLittleEndianWordsOnly) {
    EXPECT_EQ(updater::WordSum(Bytes{1, 0, 0, 0, 2, 0, 0, 0, 5}), 3u);
    EXPECT_EQ(updater::WordSum(Bytes{9, 9, 9}), 0u);
    EXPECT_EQ(updater::WordSum(Bytes{}), 0u);
    EXPECT_EQ(updater::WordSum(Bytes{0xff, 0xff, 0xff, 0xff, 2, 0, 0, 0}), 1u);  // wraps modulo 2^32
}

TEST(UpdatePack, PatchCodesCopyInsertAndReplace) {
    // 200 with a long length (m < 128: m * 256 + next byte), 200 with a short one, 201
    // escaping the code values, a plain literal, and 202 with runs and replacements.
    std::string old(300, '.');
    old.replace(10, 4, "wxyz");
    old.replace(260, 5, "12345");
    // A code of 128 or more is a short length, the code less 128, so 132 gives 4; the offset
    // follows in three little-endian bytes, here 10, 0, 0.
    const Bytes program = {200, 132, 10, 0, 0,   // 4 bytes from offset 10
                           201, 200,             // the byte 200 itself
                           65,                   // literal "A"
                           200, 0, 3, 4, 1, 0,   // 0*256+3 = 3 bytes from offset 260
                           201, 202};
    const std::string expected = std::string("wxyz") + char(200) + "A" + "123" + char(202);
    EXPECT_EQ(run(program, old, static_cast<std::uint32_t>(expected.size())), expected);

    // 202 reads an item count (3) and a three-byte offset (0), then alternates runs and
    // replacements: run 2 copies "ab", 88 writes "X" over "c", run 3 copies "def".
    EXPECT_EQ(run({202, 3, 0, 0, 0, 2, 88, 3}, "abcdefgh", 6), "abXdef");
    // A replacement passes over the old byte; an empty run copies nothing.
    EXPECT_EQ(run({202, 4, 2, 0, 0, 1, 'Q', 0, 'R', 200, 129, 7, 0, 0}, "abcdefgh", 4), "cQRh");
}

TEST(UpdatePack, PatchProgramFaultsAreRefused) {
    struct Case {
        const char* name;
        Bytes program;
        std::uint32_t newLength;
    };
    // Each case meets the 8-byte old file "abcdefgh": 6 + 4 = 10 and 5 + 4 = 9 pass its end, and
    // offset 9 lies beyond it even for an empty copy.
    const Case cases[] = {
        {"copy beyond the old file", {200, 132, 6, 0, 0}, 4},
        {"offset beyond the old file", {200, 128, 9, 0, 0}, 0},
        {"run beyond the old file", {202, 1, 5, 0, 0, 4}, 4},
        {"200 without its operands", {200, 130}, 2},
        {"201 without its byte", {65, 201}, 2},
        {"202 with fewer items than counted", {202, 3, 0, 0, 0, 1}, 3},
        {"writes more than promised", {65, 66, 67}, 2},
        {"writes less than promised", {65}, 2},
        {"promise beyond a buffer", {65}, 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(run(c.program, "abcdefgh", c.newLength), PackError);
    }
    // Without the old file only the operands and the length can be checked.
    EXPECT_NO_THROW(updater::CheckPatchProgram(Bytes{200, 132, 200, 0, 0, 65}, 5));
    // The offset has only two of its three bytes.
    EXPECT_THROW(updater::CheckPatchProgram(Bytes{200, 132, 200, 0}, 4), PackError);
    // Two literals against a promised length of 1.
    EXPECT_THROW(updater::CheckPatchProgram(Bytes{65, 66}, 1), PackError);
}

TEST(UpdatePack, ExpandsExactlyTheDeclaredLength) {
    PackBuilder b;
    b.whole("a.txt", "hello");
    const auto file = memOf(b.file());
    TMymem content;
    updater::ExpandUpdatePack(*file, content);
    EXPECT_EQ(content.GetSize(), static_cast<std::int32_t>(b.content().size()));
    const auto entries = updater::ReadPackEntries(content);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "a.txt");
    EXPECT_EQ(entries[0].kind, PackEntry::Kind::WholeFile);
    EXPECT_EQ(std::string(entries[0].data.begin(), entries[0].data.end()), "hello");

    // The same stream through zlib's own compressor expands the same way.
    TMymem deflated;
    // A real level-9 deflate stream, unlike the stored blocks PackBuilder writes, preceded by the
    // length field that the pack file puts first.
    deflated.WriteInt(static_cast<std::uint32_t>(b.content().size()));
    Bytes z(compressBound(static_cast<uLong>(b.content().size())));
    uLongf zn = z.size();
    ASSERT_EQ(compress2(z.data(), &zn, b.content().data(), static_cast<uLong>(b.content().size()), 9), Z_OK);
    deflated.WriteBuffer(z.data(), static_cast<std::int32_t>(zn));
    TMymem again;
    updater::ExpandUpdatePack(deflated, again);
    EXPECT_EQ(again.GetSize(), content.GetSize());
}

TEST(UpdatePack, MalformedPackFilesAreRefused) {
    PackBuilder b;
    b.whole("a.txt", "hello");
    // n is the true content length; the declared lengths below fall one either side of it.
    const std::int32_t n = static_cast<std::int32_t>(b.content().size());
    Bytes damaged = b.file();
    damaged.back() ^= 0x01;  // the Adler-32 trailer no longer fits
    Bytes cut = b.file();
    // Drops the 4-byte Adler-32 trailer and the last 2 bytes of the stored data.
    cut.resize(cut.size() - 6);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"shorter than the length field", {5, 0, 0}},
        {"negative length", b.fileDeclaring(-1)},
        {"declares more than it holds", b.fileDeclaring(n + 1)},
        {"declares less than it holds", b.fileDeclaring(n - 1)},
        {"declares far more than deflate can pack", b.fileDeclaring(0x7fffff00)},
        {"damaged stream", damaged},
        {"stream cut short", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = memOf(c.file);
        TMymem content;
        EXPECT_THROW(updater::ExpandUpdatePack(*file, content), PackError);
    }
}

TEST(UpdatePack, EntriesThatRunPastTheContentAreRefused) {
    struct Case {
        const char* name;
        Bytes content;
    };
    // Each content loses bytes from its end, so a length inside it promises more than remains;
    // cutting 5 bytes from the patch takes its 3-byte program and 2 bytes of the newLength field.
    Bytes wholeTooLong = PackBuilder().whole("a", "xyz").content();
    wholeTooLong.pop_back();
    Bytes patchCut = PackBuilder().patch("a", 1, 2, 3, {65, 66, 67}).content();
    patchCut.resize(patchCut.size() - 5);
    Bytes iniTooLong = PackBuilder().ini("a.ini", {"s", "k", "v"}).content();
    iniTooLong.pop_back();
    // {9, 'a', 'b'} claims a 9-byte path with only 2 bytes left; the last case is a whole-file
    // entry of length 0xFFFFFFFF with no data after its second field.
    const Case cases[] = {
        {"path longer than the rest", {9, 'a', 'b'}},
        {"no kind after the path", {1, 'a'}},
        {"whole file shorter than its length", wholeTooLong},
        {"whole file without its second length", {1, 'a', 0, 3, 0, 0, 0}},
        {"patch header cut", patchCut},
        {"ini text shorter than its length", iniTooLong},
        {"length near 2^32", {1, 'a', 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto content = memOf(c.content);
        EXPECT_THROW((void)updater::ReadPackEntries(*content), PackError);
    }
}

TEST(UpdatePack, EveryKindButZeroAndTwoIsAPatch) {
    PackBuilder b;
    // Kinds 1 and 7 both read as patches with their sums and length; kind 0 is a whole file and
    // kind 2 an ini update.
    b.patch("p1", 1, 2, 1, {65}, 1).patch("p7", 3, 4, 1, {66}, 7).whole("w", "x").ini("i", {"s", "k", "v"});
    const auto content = memOf(b.content());
    const auto entries = updater::ReadPackEntries(*content);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].kind, PackEntry::Kind::Patch);
    EXPECT_EQ(entries[1].kind, PackEntry::Kind::Patch);
    EXPECT_EQ(entries[1].oldSum, 3u);
    EXPECT_EQ(entries[1].newSum, 4u);
    EXPECT_EQ(entries[1].newLength, 1u);
    EXPECT_EQ(entries[2].kind, PackEntry::Kind::WholeFile);
    EXPECT_EQ(entries[3].kind, PackEntry::Kind::IniUpdate);
}

}  // namespace

}  // namespace update_pack_test
