/*
 * Tests TMypack and its registry TMypacks. A pack file starts with an 8-byte header giving the
 * compressed and expanded lengths of a zlib-compressed directory of records; a data area of stored
 * or deflated entries follows. A graphic entry keeps its width and height as 16-bit words in front
 * of its body. The tests cover sorted lookup ignoring case, adding, replacing and saving entries,
 * held additions, and loose files in a folder named after the pack. Damaged files are refused with
 * PackError. TMypacks joins open packs into one global index, reaches a prefixed pack only through
 * "prefix_name", and counts opens. Saves run 100 ms after the first addition, driven by
 * VirtualTimers.
 */
#include "core/MyPack.h"

#include "core/MyError.h"
#include "core/MyMem.h"
#include "core/MyStrings.h"
#include "core/MyZip.h"
#include "platform/EventLoop.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <zlib.h>

namespace my_pack_test {

using test::Bytes;
using test::PackBuilder;
using test::ToBytes;

namespace {

// Load appends at the cursor of a new empty buffer, so the result is the whole expanded entry.
Bytes loaded(TMypack& pack, std::int32_t index) {
    TMymem m;
    pack.Load(index, m);
    return Bytes(m.GetMemory(), m.GetMemory() + m.GetSize());
}

// Looks the entry up by name across every pack the registry has open.
Bytes loaded(TMypacks& packs, std::string_view name) {
    TMymem m;
    packs.Load3(name, m);
    return Bytes(m.GetMemory(), m.GetMemory() + m.GetSize());
}

// Wraps bytes in a TMymem for AddFile.
std::unique_ptr<TMymem> memOf(const Bytes& b) {
    auto m = std::make_unique<TMymem>();
    m->WriteBuffer(b.data(), static_cast<std::int32_t>(b.size()));
    return m;
}

// A fixed seed gives the same bytes every time, so a test can rebuild the expected body with
// another noise call.
Bytes noise(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// The directory of a pack file as written, expanded by zlib itself.
Bytes directoryOf(const Bytes& file) {
    // The header is two little-endian 32-bit values: c, the compressed directory length, then u,
    // its expanded length; the directory stream starts at byte 8.
    const std::uint32_t c = file[0] | file[1] << 8 | file[2] << 16 | static_cast<std::uint32_t>(file[3]) << 24;
    const std::uint32_t u = file[4] | file[5] << 8 | file[6] << 16 | static_cast<std::uint32_t>(file[7]) << 24;
    Bytes dir(u);
    uLongf len = u;
    // The stream must expand to exactly u bytes.
    EXPECT_EQ(uncompress(dir.data(), &len, file.data() + 8, c), Z_OK);
    EXPECT_EQ(len, u);
    return dir;
}

class PackFiles : public testing::Test, protected test::VirtualTimers {
protected:
    // Writes the builder's file into the scratch folder and returns its path.
    std::string write(std::string_view name, const PackBuilder& b) {
        const std::string path = dir / name;
        test::WriteFile(path, b.File());
        return path;
    }
    test::ScratchFolder dir;
};

TEST_F(PackFiles, StoredEntryLoadsAndIsWrittenBackWithTheSameRecord) {
    const std::string path = write("one.pac", PackBuilder().Stored("a.txt", "abc"));
    TMypack pack("", path);
    ASSERT_EQ(pack.GetCount(), 1);
    EXPECT_EQ(pack.GetFilename(0), "a.txt");
    EXPECT_EQ(pack.Getsize(0), 3);
    EXPECT_FALSE(pack.IsCompressed(0));
    EXPECT_FALSE(pack.GetIsGfx(0));
    EXPECT_EQ(loaded(pack, 0), ToBytes("abc"));
    // The single Load above counts once.
    EXPECT_EQ(pack.Getloadcount(0), 1);

    pack.Save();
    const Bytes file = test::ReadFile(path);
    // The record holds type byte 0, a one-byte name length 5, the name, then packed size and size
    // as little-endian 32-bit values, both 3 because the entry is stored.
    const Bytes record = {0x00, 0x05, 'a', '.', 't', 'x', 't', 3, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(directoryOf(file), record);
    // The data area ends the file, and a stored entry's bytes appear there as they are.
    EXPECT_EQ(Bytes(file.end() - 3, file.end()), ToBytes("abc"));  // the data area, stored
}

TEST_F(PackFiles, LoadAppendsAtTheCursorAndLeavesItWhereTheKindSays) {
    const std::string path =
        write("p.pac", PackBuilder().Stored("stored.txt", "xyz").Deflated("packed.txt", ToBytes("hello")));
    TMypack pack("", path);
    const std::int32_t stored = pack.IndexOf("stored.txt");
    const std::int32_t packed = pack.IndexOf("packed.txt");
    ASSERT_GE(stored, 0);
    ASSERT_GE(packed, 0);
    EXPECT_TRUE(pack.IsCompressed(packed));

    TMymem m;
    m.WriteString("12");
    pack.Load(stored, m);
    // For a stored entry the cursor ends behind the appended bytes: 2 + 3 = 5.
    EXPECT_EQ(m.GetPosition(), 5);  // behind the stored bytes
    pack.Load(packed, m);
    // For a deflated entry the cursor stays at the start of the expanded bytes, which begin at 5.
    EXPECT_EQ(m.GetPosition(), 5);  // at the start of the expanded bytes
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.GetMemory()), m.GetSize()), "12xyzhello");

    std::string raw(5, '\0');
    // Load2 writes the expanded bytes into a buffer the caller has sized.
    pack.Load2(packed, raw.data());
    EXPECT_EQ(raw, "hello");
    pack.Load2(99, raw.data());  // out of range: nothing
    // Load and Load2 both count for the packed entry; the out-of-range Load2 does not, which gives
    // 2.
    EXPECT_EQ(pack.Getloadcount(packed), 2);
}

TEST_F(PackFiles, GraphicEntryKeepsItsSizeWordsInFrontOfTheBody) {
    const Bytes body = noise(20 * 10 * 4, 7);
    const std::string path = write("g.pac", PackBuilder().Graphic("pic.r32", 20, 10, body));
    TMypack pack("", path);
    ASSERT_TRUE(pack.GetIsGfx(0));
    EXPECT_EQ(pack.Getgfxwidth(0), 20);
    EXPECT_EQ(pack.Getgfxheight(0), 10);
    EXPECT_EQ(pack.Getsize(0), static_cast<std::int32_t>(body.size()));
    // The packed size is the zlib stream plus the 4 size bytes in front of it.
    EXPECT_EQ(pack.GetPackedSize(0), static_cast<std::int32_t>(test::ZlibStored(body).size() + 4));
    EXPECT_EQ(loaded(pack, 0), body);

    pack.Save();
    const Bytes file = test::ReadFile(path);
    const std::size_t dataStart = file.size() - static_cast<std::size_t>(pack.GetPackedSize(0));
    // The first four data bytes are width 20 (0x14) and height 10 (0x0A) as little-endian words.
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(dataStart),
                    file.begin() + static_cast<std::ptrdiff_t>(dataStart) + 4),
              (Bytes{0x14, 0x00, 0x0A, 0x00}));
}

TEST_F(PackFiles, GraphicSizeAndTypeErrorsNameTheEntry) {
    // flat has height 0 and thin has width 0, each with a one-byte body.
    const std::string path = write("g.pac", PackBuilder()
                                                .Graphic("flat.r32", 5, 0, ToBytes("x"))
                                                .Graphic("thin.r32", 0, 5, ToBytes("x"))
                                                .Stored("text.txt", "abc"));
    TMypack pack("", path);
    const std::int32_t flat = pack.IndexOf("flat.r32");
    const std::int32_t thin = pack.IndexOf("thin.r32");
    const std::int32_t text = pack.IndexOf("text.txt");
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    // Index is the sorted index, and flat, text, thin puts text at 1. Offset is where text.txt's
    // data starts in the data area, in written order: two graphic bodies come before it, each
    // ZlibStored("x") plus 4 bytes, so twice the stored size plus 8.
    const Case cases[] = {
        {"height 0", [&] { (void)pack.Getgfxheight(flat); }, "Error in Gfxheight - is 0: flat.r32"},
        {"width 0", [&] { (void)pack.Getgfxwidth(thin); }, "Error in Gfxwidth - is 0: thin.r32"},
        {"width of plain", [&] { (void)pack.Getgfxwidth(text); },
         "Error in Gfxwidth - file is not gfx: text.txt, Index: " + std::to_string(text) +
             ", Type: 0, Offset: " + std::to_string(test::ZlibStored(ToBytes("x")).size() * 2 + 8)},
        {"height of plain", [&] { (void)pack.Getgfxheight(text); }, "Error in Gfxheight - file is not gfx: text.txt"},
        {"load out of range", [&] { TMymem m; pack.Load(3, m); }, "Failed to find pack file (3) - in g.pac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(PackFiles, NamesAreSortedAndFoundIgnoringCase) {
    const std::string path = write("s.pac", PackBuilder()
                                                .Stored("zeta.txt", "z")
                                                .Stored("button.r32x", "b")
                                                .Stored("Alpha.txt", "a")
                                                .Stored("\xC9t\xE9.txt", "e"));  // accented capital
    TMypack pack("", path);
    ASSERT_EQ(pack.GetCount(), 4);
    // The ASCII names are sorted and the high-byte name sorts after them, at index 3.
    EXPECT_EQ(pack.GetFilename(0), "Alpha.txt");
    EXPECT_EQ(pack.GetFilename(1), "button.r32x");
    EXPECT_EQ(pack.GetFilename(2), "zeta.txt");
    EXPECT_EQ(pack.IndexOf("BUTTON.R32X"), 1);
    EXPECT_EQ(pack.IndexOf("alpha.TXT"), 0);
    // Matching ignoring case covers these high bytes too, so this spelling finds the same entry as
    // the one added.
    EXPECT_EQ(pack.IndexOf("\xE9T\xC9.TXT"), pack.IndexOf("\xC9t\xE9.txt"));
    // The name is absent and there is no loose folder, so the result is -1.
    EXPECT_EQ(pack.IndexOf("missing.txt"), -1);
}

TEST_F(PackFiles, DuplicateNamesKeepTheFirstAndSaveWithoutTheOther) {
    // The second entry's name differs from the first only in case.
    const std::string path = write("d.pac", PackBuilder().Stored("same.txt", "first").Stored("SAME.TXT", "second!"));
    {
        TMypack pack("", path);
        ASSERT_EQ(pack.GetCount(), 1);
        EXPECT_EQ(pack.GetFilename(0), "same.txt");
        EXPECT_EQ(loaded(pack, 0), ToBytes("first"));
        pack.Save();
    }
    TMypack again("", path);
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(loaded(again, 0), ToBytes("first"));
    const Bytes file = test::ReadFile(path);
    const std::size_t c = file[0] | file[1] << 8 | file[2] << 16 | static_cast<std::size_t>(file[3]) << 24;
    // The data area is the file minus the 8-byte header minus c; 5 bytes means only "first" is
    // left.
    EXPECT_EQ(file.size() - 8 - c, 5u);  // the second entry's bytes are gone
}

TEST_F(PackFiles, MissingFileGivesAnEmptyPackThatSavesWhatIsAdded) {
    const std::string path = dir / "new.pac";
    const Bytes body = noise(64, 3);
    {
        // A missing file gives an empty pack without error.
        TMypack pack("", path);
        EXPECT_EQ(pack.GetCount(), 0);
        EXPECT_FALSE(pack.SavePending());
        // The repeated text shrinks under deflate, so it is kept compressed, as checked after the
        // reload.
        pack.AddFile("notes.txt", *memOf(ToBytes("some text some text some text")), 0, 0);
        // A non-zero width and height make this a graphic entry.
        pack.AddFile("Face.r32", *memOf(body), 4, 4);
        pack.AddFile("empty.txt", *memOf({}), 0, 0);
        EXPECT_TRUE(pack.SavePending());
        // Additions live in memory until Save or the timer writes them.
        EXPECT_FALSE(std::filesystem::exists(path));
        // Added entries read back before the save as well.
        EXPECT_EQ(loaded(pack, pack.IndexOf("face.r32")), body);
        pack.Save();
        EXPECT_FALSE(pack.SavePending());
    }
    TMypack pack("", path);
    ASSERT_EQ(pack.GetCount(), 3);
    EXPECT_EQ(loaded(pack, pack.IndexOf("notes.txt")), ToBytes("some text some text some text"));
    EXPECT_TRUE(pack.IsCompressed(pack.IndexOf("notes.txt")));
    const std::int32_t face = pack.IndexOf("face.r32");
    EXPECT_TRUE(pack.GetIsGfx(face));
    EXPECT_EQ(pack.Getgfxwidth(face), 4);
    EXPECT_EQ(pack.Getgfxheight(face), 4);
    EXPECT_EQ(loaded(pack, face), body);
    EXPECT_EQ(pack.Getsize(pack.IndexOf("empty.txt")), 0);
    EXPECT_TRUE(loaded(pack, pack.IndexOf("empty.txt")).empty());
}

TEST_F(PackFiles, AddingAnExistingNameReplacesTheEntry) {
    const std::string path = write("r.pac", PackBuilder().Stored("a.txt", "old").Stored("b.txt", "keep"));
    {
        TMypack pack("", path);
        // A name matching ignoring case replaces the entry, so the count stays 2 and the new
        // spelling is kept.
        pack.AddFile("A.TXT", *memOf(ToBytes("new and longer")), 0, 0);
        EXPECT_EQ(pack.GetCount(), 2);
        EXPECT_EQ(loaded(pack, pack.IndexOf("a.txt")), ToBytes("new and longer"));
        pack.Save();
    }
    TMypack pack("", path);
    ASSERT_EQ(pack.GetCount(), 2);
    EXPECT_EQ(pack.GetFilename(0), "A.TXT");
    EXPECT_EQ(loaded(pack, 0), ToBytes("new and longer"));
    EXPECT_EQ(loaded(pack, 1), ToBytes("keep"));
}

// Held additions start no save and wait for their release: kept, the pack is written once;
// given up, it is as it was. Either way memory and file agree afterwards, replaced bytes
// left out of both.
TEST_F(PackFiles, HeldAdditionsAreWrittenOnceOrTakenOutAgain) {
    const std::string path = write("h.pac", PackBuilder().Stored("a.txt", "old").Stored("b.txt", "keep"));
    const Bytes original = test::ReadFile(path);
    TMypack pack("", path);
    pack.AddFile("z.txt", *memOf(ToBytes("before the hold")), 0, 0);  // its timer waits too
    pack.HoldAdditions();
    EXPECT_TRUE(pack.AdditionsHeld());
    // These two additions, one of them replacing a.txt, fall under the hold.
    pack.AddFile("c.r32", *memOf(noise(48, 5)), 4, 3);
    pack.AddFile("A.TXT", *memOf(ToBytes("new and longer")), 0, 0);
    Advance(500);
    EXPECT_EQ(test::ReadFile(path), original) << "nothing is written while held";
    EXPECT_EQ(loaded(pack, pack.IndexOf("c.r32")), noise(48, 5)) << "held entries read back";

    // false drops the held entries and brings back the a.txt they replaced; z.txt, added before
    // the hold, stays.
    pack.ReleaseAdditions(false);
    EXPECT_FALSE(pack.AdditionsHeld());
    EXPECT_EQ(pack.IndexOf("c.r32"), -1);
    EXPECT_EQ(loaded(pack, pack.IndexOf("a.txt")), ToBytes("old"));
    EXPECT_EQ(loaded(pack, pack.IndexOf("z.txt")), ToBytes("before the hold"));
    EXPECT_EQ(test::ReadFile(path), original);
    Advance(200);  // the earlier addition's save comes again once nothing is held
    EXPECT_FALSE(pack.SavePending());
    EXPECT_NE(test::ReadFile(path), original);

    pack.HoldAdditions();
    pack.AddFile("c.r32", *memOf(noise(48, 5)), 4, 3);
    pack.AddFile("A.TXT", *memOf(ToBytes("new and longer")), 0, 0);
    // true keeps the held entries and saves at once.
    pack.ReleaseAdditions(true);
    EXPECT_FALSE(pack.SavePending()) << "written at the release";
    const std::vector<std::pair<std::string, Bytes>> expected = {
        {"a.txt", ToBytes("new and longer")}, {"b.txt", ToBytes("keep")}, {"c.r32", noise(48, 5)},
        {"z.txt", ToBytes("before the hold")}};
    TMypack reread("", path);
    // Memory and the file read afresh must agree for every entry.
    for (const auto& [name, bytes] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loaded(pack, pack.IndexOf(name)), bytes) << "in memory";
        EXPECT_EQ(loaded(reread, reread.IndexOf(name)), bytes) << "in the file";
    }
    const Bytes file = test::ReadFile(path);
    const std::size_t c = file[0] | file[1] << 8 | file[2] << 16 | static_cast<std::size_t>(file[3]) << 24;
    std::size_t used = 0;
    for (std::int32_t i = 0; i < reread.GetCount(); ++i) used += static_cast<std::size_t>(reread.GetPackedSize(i));
    // The data area holds exactly the sum of the packed sizes, so no bytes of the replaced entry
    // remain.
    EXPECT_EQ(file.size() - 8 - c, used) << "the old bytes of a.txt are gone";
}

TEST_F(PackFiles, AddFileRefusesNamesThatTheFormatCannotHold) {
    TMypack pack("", dir / "n.pac");
    const TMymem data;
    // A 256-byte name cannot fit the one-byte name length. Empty names and names with '/' are
    // refused, and width 70000 does not fit a 16-bit word.
    EXPECT_THROW(pack.AddFile(std::string(256, 'n'), data, 0, 0), Exception);
    EXPECT_THROW(pack.AddFile("", data, 0, 0), Exception);
    EXPECT_THROW(pack.AddFile("sub/x.txt", data, 0, 0), Exception);
    EXPECT_THROW(pack.AddFile("big.r32", data, 70000, 1), Exception);
    // Refused names leave no entry and no pending save.
    EXPECT_EQ(pack.GetCount(), 0);
    EXPECT_FALSE(pack.SavePending());
    // 255 bytes is the longest name accepted, and it survives a save and a reload.
    pack.AddFile(std::string(255, 'n'), data, 0, 0);
    pack.Save();
    TMypack again("", dir / "n.pac");
    EXPECT_EQ(again.GetFilename(0), std::string(255, 'n'));
}

// A packed size equal to the unpacked size is what marks a stored entry; an entry whose
// compressed form came out exactly as long as its bytes read back as the compressed stream.
TEST_F(PackFiles, EntryWhoseCompressedLengthEqualsItsSizeReadsBackRight) {
    // Noise with a run of zeros: the run length moves the compressed size across the size.
    auto tie = [](std::int32_t extra) -> Bytes {
        // Searches seeds and zero-run lengths for a body whose level-9 deflate length plus extra
        // equals its size. A plain entry needs equality; a graphic needs 4 less, because its
        // packed size adds the 4 size bytes.
        for (std::uint32_t seed = 1; seed < 50; ++seed) {
            for (std::size_t run = 0; run < 400; ++run) {
                Bytes b = noise(300, seed);
                b.insert(b.end(), run, 0);
                TMymem z;
                const int n = DeflateToMem(b.data(), static_cast<std::int32_t>(b.size()), z, 9);
                if (n + extra == static_cast<std::int32_t>(b.size())) return b;
            }
        }
        // An empty result means no match was found, which the ASSERTs below catch.
        return {};
    };
    const Bytes plain = tie(0);
    const Bytes graphic = tie(4);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(graphic.empty());
    const std::string path = dir / "tie.pac";
    {
        TMypack pack("", path);
        pack.AddFile("plain.bin", *memOf(plain), 0, 0);
        pack.AddFile("pic.r32", *memOf(graphic), 3, 2);
        EXPECT_EQ(loaded(pack, pack.IndexOf("plain.bin")), plain);
        EXPECT_EQ(loaded(pack, pack.IndexOf("pic.r32")), graphic);
        pack.Save();
    }
    TMypack pack("", path);
    const std::int32_t p = pack.IndexOf("plain.bin");
    const std::int32_t g = pack.IndexOf("pic.r32");
    EXPECT_EQ(loaded(pack, p), plain);
    EXPECT_EQ(loaded(pack, g), graphic);
    // The graphic's packed size is kept different from its size, so the equal-size rule does not
    // mark it stored.
    EXPECT_NE(pack.GetPackedSize(g), pack.Getsize(g));  // any reader sees it as compressed
}

TEST_F(PackFiles, FailedSaveRaisesAndKeepsTheSavePending) {
    // Folder returns the path with a trailing slash, hence gone + "x.pac".
    const std::string gone = dir.Folder("gone");
    TMypack pack("", gone + "x.pac");
    pack.AddFile("a.txt", *memOf(ToBytes("a")), 0, 0);
    // The folder disappears after the addition and before the save.
    std::filesystem::remove_all(gone);
    try {
        pack.Save();
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to save packfile " + gone + "x.pac");
    }
    // The failure keeps the addition pending so it can be tried again.
    EXPECT_TRUE(pack.SavePending());
}

// ---- loose files ----

TEST_F(PackFiles, LooseFileStandsInForAMissingEntryIgnoringCase) {
    const std::string path = write("data.pac", PackBuilder().Stored("b.txt", "in pack"));
    const std::string loose = dir.Folder("Data");  // the folder is found ignoring case too
    // The loose graphic starts with width 2 and height 1 as 16-bit words, followed by 8 body
    // bytes.
    const Bytes logo = {0x02, 0x00, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
    test::WriteFile(loose + "LOGO.R32", logo);
    test::WriteFile(loose + "b.txt", ToBytes("loose"));
    test::WriteFile(loose + "readme", ToBytes("plain loose"));

    TMypack pack("", path);
    // The loose folder is the pack name without its extension, lower-case and ending in '/'.
    EXPECT_EQ(pack.GetLooseFolder(), "data/");
    EXPECT_EQ(loaded(pack, pack.IndexOf("b.txt")), ToBytes("in pack"));  // the pack wins
    // A name absent from the pack is looked for in the loose folder; the file found is taken in as
    // a new entry, so the count goes from 1 to 2.
    const std::int32_t i = pack.IndexOf("logo.r32");
    ASSERT_GE(i, 0);
    EXPECT_EQ(pack.GetCount(), 2);
    EXPECT_EQ(pack.GetFilename(i), "logo.r32");
    EXPECT_TRUE(pack.GetIsGfx(i));
    // Size and packed size are both 8: the body without its 4 size bytes, held stored.
    EXPECT_EQ(pack.Getsize(i), 8);
    EXPECT_EQ(pack.GetPackedSize(i), 8);
    EXPECT_EQ(pack.Getgfxwidth(i), 2);
    EXPECT_EQ(pack.Getgfxheight(i), 1);
    EXPECT_EQ(loaded(pack, i), Bytes(logo.begin() + 4, logo.end()));
    EXPECT_EQ(pack.IndexOf("LOGO.r32"), i);  // taken in once
    EXPECT_EQ(pack.GetCount(), 2);
    const std::int32_t r = pack.IndexOf("readme");
    // Without a graphic extension the file is a plain entry.
    EXPECT_FALSE(pack.GetIsGfx(r));
    EXPECT_EQ(loaded(pack, r), ToBytes("plain loose"));
}

TEST_F(PackFiles, LooseNamesCannotLeaveTheLooseFolder) {
    const std::string path = write("data.pac", PackBuilder().Stored("a.txt", "a"));
    const std::string loose = dir.Folder("data");
    dir.Folder("data/sub");
    test::WriteFile(loose + "sub/inner.txt", ToBytes("x"));
    test::WriteFile(dir / "outside.txt", ToBytes("x"));
    TMypack pack("", path);
    // Parent references, subfolders with either slash, dot names and the empty name are all
    // refused.
    for (const char* name : {"../outside.txt", "sub/inner.txt", "sub\\inner.txt", "..", ".", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pack.IndexOf(name), -1);
    }
    // None of those lookups took a file in.
    EXPECT_EQ(pack.GetCount(), 1);
}

TEST_F(PackFiles, SavedLooseGraphicIsCompressedAndReadsBackTheSame) {
    const std::string path = write("data.pac", PackBuilder().Stored("a.txt", "a"));
    const Bytes body = noise(40, 11);
    Bytes file = {0x05, 0x00, 0x02, 0x00};
    file.insert(file.end(), body.begin(), body.end());
    test::WriteFile(dir.Folder("data") + "pic.r32", file);
    test::WriteFile(dir / "data/note.txt", ToBytes("note"));
    {
        TMypack pack("", path);
        ASSERT_GE(pack.IndexOf("pic.r32"), 0);
        ASSERT_GE(pack.IndexOf("note.txt"), 0);
        pack.AddFile("added.txt", *memOf(ToBytes("added")), 0, 0);
        // Save writes the loose entries that were taken in along with the addition.
        pack.Save();
        // In memory the pack now matches the file.
        EXPECT_TRUE(pack.IsCompressed(pack.IndexOf("pic.r32")));
        EXPECT_EQ(loaded(pack, pack.IndexOf("pic.r32")), body);
    }
    // The loose folder is removed, so the reload can only read from the pack.
    std::filesystem::remove_all(dir / "data");
    TMypack pack("", path);
    // a.txt, pic.r32, note.txt and added.txt.
    ASSERT_EQ(pack.GetCount(), 4);
    const std::int32_t pic = pack.IndexOf("pic.r32");
    EXPECT_TRUE(pack.GetIsGfx(pic));
    EXPECT_TRUE(pack.IsCompressed(pic));
    EXPECT_EQ(pack.Getgfxwidth(pic), 5);
    EXPECT_EQ(pack.Getgfxheight(pic), 2);
    EXPECT_EQ(loaded(pack, pic), body);
    // note.txt is kept stored.
    EXPECT_FALSE(pack.IsCompressed(pack.IndexOf("note.txt")));
    EXPECT_EQ(loaded(pack, pack.IndexOf("note.txt")), ToBytes("note"));
    EXPECT_EQ(loaded(pack, pack.IndexOf("added.txt")), ToBytes("added"));
}

TEST_F(PackFiles, LooseGraphicShorterThanItsSizeWordsIsAnError) {
    const std::string path = write("data.pac", PackBuilder());
    test::WriteFile(dir.Folder("data") + "bad.r32", Bytes{1, 2, 3});
    TMypack pack("", path);
    // The error is raised at lookup, and nothing is added.
    EXPECT_THROW(pack.IndexOf("bad.r32"), PackError);
    EXPECT_EQ(pack.GetCount(), 0);
}

// ---- broken packs ----

struct Broken {
    // Test label shown in SCOPED_TRACE.
    const char* name;
    Bytes file;
    // Matched as a substring, since the full message also holds the path.
    const char* says;  // part of the message after the file name
};

// Returns a copy with a little-endian 32-bit value written at offset at.
Bytes put32(Bytes b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
}

// Most cases start from a valid two-entry pack and spoil one field; the rest build a small pack
// with one bad record.
std::vector<Broken> brokenPacks() {
    const PackBuilder good = PackBuilder().Stored("a.txt", "abc").Graphic("p.r32", 1, 1, ToBytes("wxyz"));
    const Bytes goodFile = good.File();
    const Bytes dir = good.Directory();
    const Bytes z = test::ZlibStored(dir);
    const auto c = static_cast<std::uint32_t>(z.size());
    const auto u = static_cast<std::uint32_t>(dir.size());

    std::vector<Broken> out;
    out.push_back({"empty file", {}, "shorter than its 8-byte header"});
    out.push_back({"header cut short", Bytes(goodFile.begin(), goodFile.begin() + 5), "shorter than its 8-byte header"});
    // c is set to the whole file length, which cannot fit after the 8-byte header.
    out.push_back({"directory longer than the file", put32(goodFile, 0, static_cast<std::uint32_t>(goodFile.size())),
                   "directory longer than the file"});
    // u near 2 GB is refused before anything is expanded.
    out.push_back({"directory expanding to an absurd size", put32(goodFile, 4, 0x7FFFFFF0u),
                   "directory would expand"});
    // u is one more than the stream expands to, so uncompress fails.
    out.push_back({"directory size beyond its stream", put32(goodFile, 4, u + 1), "Uncompressing pack failed"});
    Bytes damaged = goodFile;
    damaged[8 + 3] ^= 0xFF;  // the stored block's length no longer matches its complement
    out.push_back({"damaged directory stream", damaged, "Uncompressing pack failed"});

    // The last 3 bytes of the directory are cut and the result recompressed with a matching
    // header, so the last record runs past the directory's end.
    Bytes cutRecord(dir.begin(), dir.end() - 3);
    out.push_back({"record overrunning the directory",
                   good.FileWith(static_cast<std::uint32_t>(test::ZlibStored(cutRecord).size()),
                                 static_cast<std::uint32_t>(cutRecord.size()), test::ZlibStored(cutRecord)),
                   "overruns the directory"});
    // One byte short, so the last entry runs past the data area.
    out.push_back({"data area cut short", Bytes(goodFile.begin(), goodFile.end() - 1), "runs past the data area"});
    // The record claims 10 bytes while only 3 are present.
    out.push_back({"packed sizes beyond the data area",
                   PackBuilder().Raw(0, "a", 10, 10, ToBytes("abc")).File(), "runs past the data area"});
    // 3 + 0xFFFFFFFF is 2 modulo 2^32, so a sum kept in 32 bits would fall inside the area; the
    // pack must still be refused.
    out.push_back({"packed size that wraps",
                   PackBuilder().Raw(0, "a", 3, 3, ToBytes("abc")).Raw(0, "b", 0xFFFFFFFFu, 5, {}).File(),
                   "runs past the data area"});
    // A type-1 record of 3 bytes cannot hold the width and height words.
    out.push_back({"graphic entry shorter than its size bytes", PackBuilder().Raw(1, "g.r32", 3, 3, Bytes{1, 2, 3}).File(),
                   "shorter than its 4 size bytes"});
    out.push_back({"entry expanding to an absurd size",
                   PackBuilder().Raw(0, "huge", 9, 0x7FFFFFFFu, Bytes(9, 0)).File(), "would expand"});
    out.push_back({"graphic expanding to an absurd size",
                   PackBuilder().Raw(1, "huge.r32", 12, 400000000u, Bytes(12, 1)).File(), "would expand"});
    (void)c;
    return out;
}

TEST_F(PackFiles, BrokenPackRaisesAPackErrorNamingTheFile) {
    for (const Broken& b : brokenPacks()) {
        SCOPED_TRACE(b.name);
        const std::string path = dir / "broken.pac";
        test::WriteFile(path, b.file);
        try {
            TMypack pack("", path);
            ADD_FAILURE() << "opened";
        } catch (const PackError& e) {
            const std::string what = e.what();
            // The message must hold the pack's path and the expected text.
            EXPECT_NE(what.find(path), std::string::npos) << what;
            EXPECT_NE(what.find(b.says), std::string::npos) << what;
        }
    }
}

TEST_F(PackFiles, EveryProperPrefixOfAPackIsRefused) {
    const Bytes file =
        PackBuilder().Stored("a.txt", "abc").Deflated("b.txt", ToBytes("hello")).Graphic("c.r32", 2, 2, noise(16, 1)).File();
    const std::string path = dir / "cut.pac";
    // Every length from 0 to one byte short covers cut headers, cut directories and cut data, and
    // each must throw.
    for (std::size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(testing::Message() << n << " of " << file.size() << " bytes");
        test::WriteFile(path, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_THROW(TMypack("", path), PackError);
    }
    test::WriteFile(path, file);
    TMypack whole("", path);
    EXPECT_EQ(whole.GetCount(), 3);
}

TEST_F(PackFiles, KeptBrokenPacksAreRefused) {
    // TAV_SOURCE_DIR points into the source tree; each file kept there must be refused.
    const std::string folder = std::string(TAV_SOURCE_DIR) + "/tests/data/MyPack/";
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        EXPECT_THROW(TMypack("", entry.path().string()), PackError);
    }
    // Fails if the folder is empty, so the loop cannot pass without checking anything.
    EXPECT_GT(seen, 0u);
}

// ---- the registry ----

class Registry : public PackFiles {
protected:
    // data.pac holds 2 entries and Data7.pac holds 3, two of them named like data.pac's.
    void SetUp() override {
        dataPac = write("data.pac", PackBuilder().Stored("a.txt", "data a").Stored("x.r32x", "data x"));
        gamePac = write("Data7.pac", PackBuilder().Stored("a.txt", "game a").Stored("x.r32x", "game x").Stored("z.txt", "z"));
    }
    std::string dataPac, gamePac;
    TMypacks packs;
};

TEST_F(Registry, LooksUpAcrossPacksInOpeningOrderWithGlobalIndexes) {
    packs.Open(dataPac);
    // With prefix "7" this pack's entries are reached only as "7_" plus the name.
    packs.Open(gamePac, "7");
    EXPECT_EQ(packs.GetCount(), 5);
    // Each pack appears after a comma with its entry count.
    EXPECT_EQ(packs.GetPackList(), ",data.pac (2),Data7.pac (3)");

    // Global indexes run data.pac 0–1, then Data7.pac 2–4, sorted within each pack.
    EXPECT_EQ(packs.IndexOf("A.TXT"), 0);                  // data.pac first
    EXPECT_EQ(loaded(packs, "a.txt"), ToBytes("data a"));
    EXPECT_EQ(packs.IndexOf("7_a.txt"), 2);                // the game pack, prefix cut off
    EXPECT_EQ(loaded(packs, "7_A.txt"), ToBytes("game a"));
    // Names without a prefix search only packs opened without one.
    EXPECT_EQ(packs.IndexOf("z.txt"), -1);                 // never in the game pack unprefixed
    EXPECT_EQ(packs.IndexOf("7_z.txt"), 4);
    // The prefix must be followed by '_', and an unknown prefix finds nothing.
    EXPECT_EQ(packs.IndexOf("7z.txt"), -1);
    EXPECT_EQ(packs.IndexOf("8_z.txt"), -1);

    EXPECT_EQ(packs.GetFilename(4), "z.txt");
    EXPECT_EQ(packs.Getsize(4), 1);
    EXPECT_FALSE(packs.GetIsGfx(4));
    // The Load3 of "7_A.txt" above counted once on global index 2.
    EXPECT_EQ(packs.Getloadcount(2), 1);
    TMymem m;
    // Global index 3 is x.r32x in Data7.pac.
    packs.Load(3, m);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.GetMemory()), m.GetSize()), "game x");
    std::string raw(6, '\0');
    packs.Load2(1, raw.data());
    EXPECT_EQ(raw, "data x");
}

TEST_F(Registry, AbsentNamesAndIndexesRaiseWithThePackList) {
    packs.Open(dataPac);
    packs.Open(gamePac, "7");
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    TMymem m;
    // The number in each message is the index minus the entries of every pack: 5−5 = 0, 7→2, 6→1,
    // −1→−6.
    const Case cases[] = {
        {"Load3", [&] { packs.Load3("nope.txt", m); }, "File not found in Load3 (nope.txt),data.pac (2),Data7.pac (3)"},
        {"Getsize", [&] { (void)packs.Getsize(5); }, "File not found in Getsize (0),data.pac (2),Data7.pac (3)"},
        {"GetFilename", [&] { (void)packs.GetFilename(7); }, "File not found in GetFilename (2),data.pac (2),Data7.pac (3)"},
        {"GetIsGfx", [&] { (void)packs.GetIsGfx(5); }, "File not found in GetIsGfx (0),data.pac (2),Data7.pac (3)"},
        {"Load", [&] { packs.Load(6, m); }, "File not found in Load (1),data.pac (2),Data7.pac (3)"},
        {"Load2", [&] { packs.Load2(5, nullptr); }, "File not found in Load2 (0),data.pac (2),Data7.pac (3)"},
        {"Getgfxwidth", [&] { (void)packs.Getgfxwidth(5); }, "File not found in Getgfxwidth (0),data.pac (2),Data7.pac (3)"},
        {"Getgfxheight", [&] { (void)packs.Getgfxheight(5); }, "File not found in Getgfxheight (0),data.pac (2),Data7.pac (3)"},
        {"Getloadcount", [&] { (void)packs.Getloadcount(-1); }, "File not found in Getloadcount (-6),data.pac (2),Data7.pac (3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // These three calls answer a missing name with null or false instead of raising.
    EXPECT_EQ(packs.LoadToStream("nope.txt"), nullptr);
    EXPECT_FALSE(packs.AppendToStream("nope.txt", m));
    EXPECT_FALSE(packs.Exists("nope.txt"));
}

TEST_F(Registry, LooseFileTakenInShiftsTheLaterIndexes) {
    packs.Open(dataPac);
    packs.Open(gamePac, "7");
    EXPECT_EQ(packs.IndexOf("7_z.txt"), 4);
    test::WriteFile(dir.Folder("data") + "b.txt", ToBytes("loose b"));
    // b.txt sorts between a.txt and x.r32x, at index 1; data.pac now holds 3, which moves each
    // Data7 index up by one.
    EXPECT_EQ(packs.IndexOf("b.txt"), 1);
    EXPECT_EQ(packs.IndexOf("7_z.txt"), 5);
    EXPECT_EQ(packs.GetPackList(), ",data.pac (3),Data7.pac (3)");
    EXPECT_EQ(loaded(packs, "b.txt"), ToBytes("loose b"));
}

TEST_F(Registry, ExistsAlsoSeesFilesBesideThePacks) {
    packs.Open(dataPac);
    // A file beside the pack is found ignoring case.
    test::WriteFile(dir / "Beside.TXT", ToBytes("x"));
    test::WriteFile(dir.Folder("data") + "loose.txt", ToBytes("x"));
    EXPECT_TRUE(packs.Exists("a.txt"));
    EXPECT_TRUE(packs.Exists("loose.txt"));
    EXPECT_TRUE(packs.Exists("beside.txt"));
    EXPECT_FALSE(packs.Exists("data"));  // a folder is no file
    // A path that leaves the folder and comes back in through "../" plus the scratch folder's name
    // is refused, though it names an existing file; Path ends in '/', so searching back from the
    // second-to-last character finds the start of that name.
    EXPECT_FALSE(packs.Exists("../" + dir.Path().substr(dir.Path().rfind('/', dir.Path().size() - 2) + 1) + "beside.txt"));
}

TEST_F(Registry, OpenCountsAndCloseFreesOnlyAtTheLastClose) {
    TMypack& first = packs.Open(dataPac);
    packs.Open(gamePac, "7");
    // Opening again returns the same object and raises its open count.
    EXPECT_EQ(&packs.Open(dataPac), &first);
    EXPECT_EQ(&packs.GetPack(dataPac), &first);
    EXPECT_EQ(packs.OpenCountAt(0), 2);
    packs.Close(dataPac);
    ASSERT_EQ(packs.PackCount(), 2);
    // The second close brings the count to zero and frees the pack.
    packs.Close(dataPac);
    ASSERT_EQ(packs.PackCount(), 1);
    EXPECT_EQ(packs.PackAt(0).GetPackName(), "Data7.pac");
    EXPECT_EQ(packs.OpenCountAt(0), 1);
    // Closing a path never opened does nothing.
    packs.Close(dir / "unknown.pac");
    EXPECT_EQ(packs.PackCount(), 1);
    // Data7's entries now start at 0, so z.txt is 2.
    EXPECT_EQ(packs.IndexOf("7_z.txt"), 2);
}

TEST_F(Registry, BareNamesAreTakenFromTheProgramFolder) {
    // A name without a folder is taken from ExeFolder; the file is missing, so the pack is empty.
    TMypack& pack = packs.Open("surely-not-here.pac");
    EXPECT_EQ(pack.GetFolder(), ExeFolder());
    EXPECT_EQ(pack.GetCount(), 0);
    EXPECT_EQ(&packs.GetPack(ExeFolder() + "surely-not-here.pac"), &pack);
}

TEST_F(Registry, LastCloseSavesAPendingAddition) {
    TMypack& cache = packs.GetPack(dir / "cache.pac");
    cache.AddFile("card.r32", *memOf(noise(16, 5)), 2, 2);
    // The last close saves the pending addition before freeing, unlike freeing a TMypack directly,
    // as tested below.
    packs.Close(dir / "cache.pac");
    EXPECT_EQ(packs.PackCount(), 0);
    TMypack again("", dir / "cache.pac");
    EXPECT_EQ(again.GetCount(), 1);
    EXPECT_EQ(loaded(again, 0), noise(16, 5));
}

TEST_F(Registry, StreamsReceiveTheUnpackedEntry) {
    packs.Open(gamePac, "7");
    // Returns a new stream holding the expanded entry, cursor at 0.
    const auto stream = packs.LoadToStream("7_x.r32x");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetPosition(), 0);
    EXPECT_EQ(stream->GetSize(), 6);
    TMymem m;
    m.WriteString("head:");
    ASSERT_TRUE(packs.AppendToStream("7_z.txt", m));
    // The cursor is left at the start of the appended byte: 5, right after "head:".
    EXPECT_EQ(m.GetPosition(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.GetMemory()), m.GetSize()), "head:z");
}

TEST_F(Registry, PendingSavesAreWrittenByTheFlush) {
    TMypack& a = packs.GetPack(dir / "a.pac");
    packs.GetPack(dir / "b.pac");
    a.AddFile("x.txt", *memOf(ToBytes("x")), 0, 0);
    // An empty list means every pending save succeeded; b.pac had nothing pending, so no file is
    // made.
    EXPECT_TRUE(packs.SavePendingPacks().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "a.pac"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.pac"));  // nothing to write
    EXPECT_FALSE(a.SavePending());
}

// ---- the delayed save ----

ino_t inodeOf(const std::string& path) {
    // Returns 0 when stat fails; a new inode after a save shows the file was replaced.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(PackFiles, AdditionsAreSavedOnce100MillisecondsAfterTheFirst) {
    const std::string path = dir / "later.pac";
    TMypack pack("", path);
    pack.AddFile("a.txt", *memOf(ToBytes("a")), 0, 0);
    Advance(60);
    pack.AddFile("b.txt", *memOf(ToBytes("b")), 0, 0);  // does not restart the delay
    pack.AddFile("c.txt", *memOf(ToBytes("c")), 0, 0);
    Advance(40);
    EXPECT_FALSE(std::filesystem::exists(path));  // 100 ms have not passed strictly
    Advance(1);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(pack.SavePending());
    EXPECT_EQ(TMypack("", path).GetCount(), 3);

    const ino_t written = inodeOf(path);
    Advance(500);
    EXPECT_EQ(inodeOf(path), written);  // nothing new, nothing written
    pack.AddFile("d.txt", *memOf(ToBytes("d")), 0, 0);
    // The new addition starts a fresh 100 ms delay, and 101 ms passes it.
    Advance(101);
    EXPECT_NE(inodeOf(path), written);
    EXPECT_EQ(TMypack("", path).GetCount(), 4);
}

TEST_F(PackFiles, FailedTimedSaveIsReportedAndTriedAgain) {
    std::vector<std::string> reported;
    // Collects errors raised inside timer callbacks instead of letting them reach the test.
    platform::SetCallbackErrorHook([&](const std::string&, const std::string& message) { reported.push_back(message); });
    const std::string folder = dir / "later";
    TMypack pack("", folder + "/x.pac");
    pack.AddFile("a.txt", *memOf(ToBytes("a")), 0, 0);
    // The timed save into a missing folder fails and is reported once through the hook.
    Advance(101);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("Failed to save packfile " + folder + "/x.pac"), std::string::npos);
    EXPECT_TRUE(pack.SavePending());

    dir.Folder("later");
    // The retry 100 ms later succeeds with no new report.
    Advance(101);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_FALSE(pack.SavePending());
    EXPECT_EQ(TMypack("", folder + "/x.pac").GetCount(), 1);
    platform::SetCallbackErrorHook(nullptr);
    ErrorLines.clear();
}

TEST_F(PackFiles, FreeingAPackDropsItsPendingSave) {
    const std::string path = dir / "dropped.pac";
    {
        // Destroying the pack itself cancels the pending save, so nothing appears after 200 ms.
        TMypack pack("", path);
        pack.AddFile("a.txt", *memOf(ToBytes("a")), 0, 0);
    }
    Advance(200);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Many additions compressed side by side must give the very file that adding them one by
// one gives, and one bad name among them must leave the pack as it was.
TEST_F(PackFiles, AddFilesWritesWhatAddFileWritesAndRefusesABatchWithABadName) {
    std::vector<std::unique_ptr<TMymem>> bodies;
    std::vector<TPackAddition> additions;
    for (int i = 0; i < 40; ++i) {
        Bytes b = noise(std::size_t(300 + i * 37), std::uint32_t(i));
        // Every third body starts with 200 zero bytes, which deflate shrinks; the others stay
        // noise.
        if (i % 3 == 0) std::fill(b.begin(), b.begin() + 200, 0);  // some compress, some do not
        bodies.push_back(memOf(b));
        const bool picture = i % 2 == 0;
        // Even indices become 5×7 graphics named .r32, and odd ones plain .bin entries.
        additions.push_back({"e" + std::to_string(i) + (picture ? ".r32" : ".bin"), bodies.back().get(),
                             picture ? 5 : 0, picture ? 7 : 0});
    }
    {
        TMypack one("", dir / "one.pac");
        for (const TPackAddition& a : additions) one.AddFile(a.name, *a.data, a.width, a.height);
        one.Save();
        TMypack many("", dir / "many.pac");
        // The whole batch is added at once and leaves a save pending, as AddFile does.
        many.AddFiles(additions);
        EXPECT_TRUE(many.SavePending());
        many.Save();
    }
    // Identical bytes show the batch compresses, sizes and orders entries just as adding them one
    // by one does.
    EXPECT_EQ(test::ReadFile(dir / "many.pac"), test::ReadFile(dir / "one.pac"));
    TMypack back("", dir / "many.pac");
    ASSERT_EQ(back.GetCount(), 40);
    EXPECT_EQ(loaded(back, back.IndexOf("e21.bin")), Bytes(bodies[21]->GetMemory(), bodies[21]->GetMemory() + bodies[21]->GetSize()));

    TMypack refused("", dir / "refused.pac");
    // The bad name comes after 30 valid ones.
    additions[30].name = "sub/e30.bin";
    EXPECT_THROW(refused.AddFiles(additions), Exception);
    // The batch is refused whole: none of the 30 entries before the bad name are kept.
    EXPECT_EQ(refused.GetCount(), 0);
    EXPECT_FALSE(refused.SavePending());
}

}  // namespace

}  // namespace my_pack_test
