/*
 * Tests case-insensitive lookup of a file or a folder by name inside one given folder, including
 * which spelling wins when several match, and the check that a name has no folder part. Each case
 * builds its files in a scratch folder.
 */
#include "platform/FileLookup.h"

#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

namespace file_lookup_test {

using platform::FindFileIgnoringCase;
using platform::FindFolderIgnoringCase;
using platform::IsBareFileName;

TEST(FileLookup, FindsFilesAndFoldersIgnoringCaseOnlyInsideTheFolder) {
    test::ScratchFolder dir;
    test::WriteFile(dir / "Logo.R32", test::ToBytes("x"));
    test::WriteFile(dir / "\xC3\xA9t\xC3\xA9.txt", test::ToBytes("x"));  // UTF-8 on disk
    const std::string sub = dir.Folder("Data");
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), "logo.r32"), dir / "Logo.R32");
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), "\xC9T\xC9.TXT"), dir / "\xC3\xA9t\xC3\xA9.txt");
    EXPECT_EQ(FindFolderIgnoringCase(dir.Path(), "DATA"), sub);
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), "data"), "");  // a folder is not a file
    EXPECT_EQ(FindFolderIgnoringCase(dir.Path(), "logo.r32"), "");
    // The file exists one level up, yet a name that climbs out through .. gives nothing.
    EXPECT_EQ(FindFileIgnoringCase(sub, "../logo.r32"), "");
    EXPECT_EQ(FindFileIgnoringCase(dir.Path() + "missing/", "logo.r32"), "");
}

TEST(FileLookup, ExactSpellingWinsOverOthers) {
    test::ScratchFolder dir;
    test::WriteFile(dir / "a.TXT", test::ToBytes("1"));
    test::WriteFile(dir / "A.txt", test::ToBytes("2"));
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), "A.txt"), dir / "A.txt");
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), "a.TXT"), dir / "a.TXT");
    // a.txt spells neither file exactly, so the tie goes to A.txt, since 'A' (0x41) sorts before
    // 'a' (0x61).
    EXPECT_EQ(FindFileIgnoringCase(dir.Path(), "a.txt"), dir / "A.txt");  // the smaller byte order
}

TEST(FileLookup, BareNamesHaveNoFolderPart) {
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/abs", "x/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsBareFileName(bad));
    }
    // Only . and .. are refused among all-dot names: three dots, or a leading dot before other
    // characters, still make a bare name.
    EXPECT_TRUE(IsBareFileName("..."));
    EXPECT_TRUE(IsBareFileName(".hidden"));
}

}  // namespace file_lookup_test
