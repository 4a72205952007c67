/*
 * Tests TMymem, a growable byte buffer with a cursor. A write at the cursor extends the size and
 * zero-fills any gap, while a read past the size throws Exception and leaves position and contents
 * as they were. Numbers are little-endian, and capacity grows in 4096-byte pages, by half again
 * unless exact size is set. The tests also cover file load, save and append, a repeating XOR key
 * continued across blocks by RotateKey, and Find, Insert and Delete at the cursor.
 */
#include "core/MyMem.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace my_mem_test {

namespace {

// Copies exactly GetSize bytes and ignores any capacity beyond them.
std::string contents(const TMymem& m) { return {reinterpret_cast<const char*>(m.GetMemory()), size_t(m.GetSize())}; }

// Writes from offset 0 without shrinking, so earlier longer contents stay behind; tests call
// SetSize where that matters.
void put(TMymem& m, const std::string& s) {
    m.SetPosition(0);
    m.WriteString(s);
}

// The process id and a per-process counter make each folder name distinct; the folder is made in
// the constructor and removed with its contents in the destructor.
struct TempDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("mymem-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
    static inline int counter = 0;
};

TEST(TMymem, NewBufferIsEmptyWithUsableStorage) {
    TMymem m;
    EXPECT_EQ(m.GetSize(), 0);
    EXPECT_EQ(m.GetPosition(), 0);
    ASSERT_NE(m.GetMemory(), nullptr);
    // A fresh buffer starts with one 4096-byte page.
    EXPECT_EQ(m.GetCapacity(), 4096);
}

// A buffer without store reads as empty, refuses reads, and takes its store at the first
// growth like any other.
TEST(TMymem, ABufferWithoutStoreTakesOneOnlyWhenItGrows) {
    TMymem m{TMymem::TNoStore{}};
    EXPECT_EQ(m.GetSize(), 0);
    EXPECT_EQ(m.GetCapacity(), 0);
    EXPECT_TRUE(m.Bytes().empty());
    EXPECT_THROW((void)m.ReadByte(), Exception);
    m.WriteBuffer("", 0);
    EXPECT_EQ(m.GetCapacity(), 0) << "nothing written, nothing taken";
    // The first growing write takes a page; the word's low byte 0x01 lands at index 0.
    m.WriteWord(0x0201);
    EXPECT_EQ(m.GetCapacity(), 4096);
    EXPECT_EQ(m.GetByte(0), 1);
    EXPECT_EQ(m.GetByte(1), 2);
}

TEST(TMymem, GrowthReadsZeroAndClearKeepsStorage) {
    TMymem m;
    // Growing through SetSize zero-fills; the loop samples every 997th byte and the last one is
    // checked as well.
    m.SetSize(10000);
    for (int i = 0; i < 10000; i += 997) EXPECT_EQ(m.GetByte(i), 0);
    EXPECT_EQ(m.GetByte(9999), 0);
    const auto* before = m.GetMemory();
    m.Clear();
    EXPECT_EQ(m.GetSize(), 0);
    EXPECT_EQ(m.GetPosition(), 0);
    // Clear resets size and cursor but keeps the storage, so the pointer is unchanged.
    EXPECT_EQ(m.GetMemory(), before);
}

TEST(TMymem, GrowthRuleAsksOneAndAHalfTimesUnlessExact) {
    TMymem grow;
    grow.WriteByte(1);
    grow.SetPosition(10000);
    grow.WriteByte(2);  // a growing write on a non-empty buffer: 10001 + 5000 rounded to pages
    // Worked case: 10001 + 5000 = 15001 bytes, rounded up to four pages, gives 16384.
    EXPECT_EQ(grow.GetCapacity(), 16384);
    TMymem exact;
    exact.SetExactSize(true);
    exact.WriteByte(1);
    exact.SetPosition(10000);
    exact.WriteByte(2);
    // With exact size set, the 10001 bytes needed are rounded up to three pages only, which gives
    // 12288.
    EXPECT_EQ(exact.GetCapacity(), 12288);
}

TEST(TMymem, NumbersAreLittleEndianIncluding24Bit) {
    TMymem m;
    m.WriteByte(0x01);
    m.WriteByte(0x02);
    m.WriteByte(0x03);
    m.SetPosition(0);
    // ReadInt24 assembles three bytes lowest first.
    EXPECT_EQ(m.ReadInt24(), 0x030201u);
    m.Clear();
    // Only the low three bytes are written; the top byte 0x12 is dropped.
    m.WriteInt24(0x12345678);
    EXPECT_EQ(contents(m), std::string("\x78\x56\x34", 3));
    m.Clear();
    m.WriteWord(0xBEEF);
    m.WriteInt(0x11223344);
    EXPECT_EQ(contents(m), std::string("\xEF\xBE\x44\x33\x22\x11", 6));
    m.SetPosition(0);
    EXPECT_EQ(m.ReadWord(), 0xBEEF);
    EXPECT_EQ(m.ReadInt(), 0x11223344u);
    // GetDWord reads at an absolute offset without the cursor: the bytes EF BE 44 33 give
    // 0x3344BEEF.
    EXPECT_EQ(m.GetDWord(0), 0x3344BEEFu);
}

TEST(TMymem, WriteBeyondSizeExtendsWithZeros) {
    TMymem m;
    m.SetPosition(10);
    m.WriteByte(7);
    EXPECT_EQ(m.GetSize(), 11);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m.GetByte(i), 0);
    EXPECT_EQ(m.GetByte(10), 7);
}

TEST(TMymem, InsertOpensGapAndDeleteCloses) {
    TMymem m;
    put(m, "abcdef");
    m.SetPosition(2);
    // Insert opens a gap at the cursor by moving the tail up, and the cursor stays put; the bytes
    // in the gap are not checked.
    m.Insert(3);
    EXPECT_EQ(m.GetSize(), 9);
    EXPECT_EQ(m.GetPosition(), 2);
    EXPECT_EQ(contents(m).substr(0, 2), "ab");
    EXPECT_EQ(contents(m).substr(5), "cdef");

    // put rewrites the first six bytes but the size stays 9 from the insert, so SetSize(6) cuts it
    // back.
    put(m, "abcdef");
    m.SetSize(6);
    m.SetPosition(1);
    // Deleting two bytes at cursor 1 removes "bc".
    m.Delete(2);
    EXPECT_EQ(contents(m), "adef");
    EXPECT_EQ(m.GetPosition(), 1);
}

TEST(TMymem, OutOfBoundsAccessRaisesAndKeepsState) {
    TMymem m;
    put(m, "abc");
    m.SetPosition(2);
    // A word needs bytes 2 and 3, but only byte 2 exists; the failed read does not move the
    // cursor.
    EXPECT_THROW((void)m.ReadWord(), Exception);
    EXPECT_EQ(m.GetPosition(), 2);
    EXPECT_THROW((void)m.ReadString(5), Exception);
    EXPECT_THROW((void)m.GetByte(3), Exception);
    EXPECT_THROW((void)m.GetDWord(0), Exception);
    // Deleting two bytes from cursor 2 would reach past the end, so it is refused and the contents
    // stay as they were.
    EXPECT_THROW(m.Delete(2), Exception);
    EXPECT_EQ(contents(m), "abc");
    EXPECT_THROW(m.SetPosition(-1), Exception);
    m.SetPosition(10);  // beyond the size is allowed; a read there is not
    EXPECT_THROW((void)m.ReadByte(), Exception);
}

TEST(TMymem, XorAndRotateKeyFormOneStream) {
    TMymem m;
    m.Fill(0, 6);
    m.SetPosition(0);
    // The key is applied lowest byte first from the cursor and repeats every four bytes; applying
    // it a second time undoes it.
    m.Xor(0x44332211, 6);
    EXPECT_EQ(contents(m), std::string("\x11\x22\x33\x44\x11\x22", 6));
    m.Xor(0x44332211, 6);
    EXPECT_EQ(contents(m), std::string(6, '\0'));
    // RotateKey moves the key on by n mod 4 bytes. After 5 bytes the next key byte is 0x22, so
    // 0x44332211 becomes 0x11443322, and a move of 4 gives the key back unchanged.
    EXPECT_EQ(RotateKey(0x44332211, 5), 0x11443322u);
    EXPECT_EQ(RotateKey(0x44332211, 4), 0x44332211u);

    // Two blocks XORed with the rotated key equal one block XORed whole.
    std::string whole(11, '\0'), split(11, '\0');
    XorBuffer(0xA1B2C3D4, whole.data(), 11);
    XorBuffer(0xA1B2C3D4, split.data(), 3);
    // The second block uses the key moved on by the first block's length, 3, so it continues the
    // same stream.
    XorBuffer(RotateKey(0xA1B2C3D4, 3), split.data() + 3, 8);
    EXPECT_EQ(whole, split);
}

TEST(TMymem, FindLooksOnlyInsideTheSize) {
    TMymem m;
    put(m, "abcdcd");
    m.SetPosition(3);
    // Find starts at the cursor: the "cd" at 2 lies before cursor 3, so the match at 4 is
    // returned.
    EXPECT_EQ(m.Find("cd"), 4);
    put(m, "abcdx");
    m.SetSize(4);
    m.SetPosition(0);
    // After SetSize(4) the 'x' is still in storage but beyond the size, so Find does not see it.
    EXPECT_EQ(m.Find("dx"), -1);
}

TEST(TMymem, FileLoadSaveAndAppend) {
    TempDir dir;
    TMymem m;
    // A missing file returns false and leaves the buffer untouched.
    EXPECT_FALSE(m.LoadFromFile(dir.file("missing")));
    EXPECT_EQ(m.GetSize(), 0);
    { std::ofstream(dir.file("empty")); }
    // An empty file also returns false.
    EXPECT_FALSE(m.LoadFromFile(dir.file("empty")));
    { std::ofstream(dir.file("hundred")) << std::string(100, 'h'); }
    m.SetSize(300);
    m.SetPosition(50);
    // The file is written at cursor 50 over bytes 50..149. The size stays 300, the cursor goes
    // back to 50 and byte 150 is still zero.
    EXPECT_TRUE(m.LoadFromFile(dir.file("hundred")));
    EXPECT_EQ(m.GetSize(), 300);
    EXPECT_EQ(m.GetPosition(), 50);
    EXPECT_EQ(m.GetByte(149), 'h');
    EXPECT_EQ(m.GetByte(150), 0);

    // AppendToFile needs an existing file and creates none.
    EXPECT_FALSE(m.AppendToFile(dir.file("nothere")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("nothere")));

    TMymem small;
    small.WriteString("xy");
    ASSERT_TRUE(small.SaveToFile(dir.file("out")));
    ASSERT_TRUE(small.AppendToFile(dir.file("out")));
    TMymem back;
    ASSERT_TRUE(back.LoadFromFile(dir.file("out")));
    EXPECT_EQ(contents(back), "xyxy");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 3);  // empty, hundred, out
}

TEST(TMymem, SaveIntoMissingFolderFails) {
    TempDir dir;
    TMymem m;
    m.WriteString("new");
    // Saving into a folder that does not exist returns false instead of throwing.
    EXPECT_FALSE(m.SaveToFile(dir.file("no-such-folder/file")));
}

TEST(TMymem, LoadFromStreamTakesTheWholeStream) {
    TMymem m;
    put(m, "0123456789");
    m.SetPosition(2);
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    // The stream's bytes are written at the cursor and the buffer ends after them: "01" is kept,
    // "23456789" is dropped, and size and cursor are both 5.
    m.LoadFromStream(bytes);
    EXPECT_EQ(contents(m), "01abc");
    EXPECT_EQ(m.GetPosition(), 5);
}

}  // namespace

}  // namespace my_mem_test
