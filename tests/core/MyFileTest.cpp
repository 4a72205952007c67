#include "core/MyFile.h"

#include "core/Exception.h"
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace my_file_test {

using test::Bytes;
using test::ToBytes;

namespace {

// The install folder is the parent of the program's folder.
class Receiver : public testing::Test {
protected:
    void SetUp() override { SetExeFolder(dir.Folder("Tavaline")); }
    void TearDown() override { SetExeFolder(""); }
    test::ScratchFolder dir;
    TFile file;
};

TEST_F(Receiver, WritesTheFileOnceEveryByteArrived) {
    EXPECT_EQ(FileRoot(), dir.Path());
    file.Start("pack1.upz", 10);
    EXPECT_EQ(file.AddData("0123"), 4);
    EXPECT_FALSE(std::filesystem::exists(dir / "pack1.upz"));
    EXPECT_EQ(file.AddData("456789"), 0);
    EXPECT_FALSE(file.Busy());
    EXPECT_EQ(test::ReadFile(dir / "pack1.upz"), ToBytes("0123456789"));
}

TEST_F(Receiver, FolderPartsOfTheNameAreDropped) {
    for (const char* name : {"sub\\x.upz", "a/b/y.upz", "..\\..\\z.upz"}) {
        SCOPED_TRACE(name);
        file.Start(name, 1);
        EXPECT_EQ(file.AddData("!"), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "x.upz"));
    EXPECT_TRUE(std::filesystem::exists(dir / "y.upz"));
    EXPECT_TRUE(std::filesystem::exists(dir / "z.upz"));
}

TEST_F(Receiver, NamesWithoutAFilePartAreRefused) {
    for (const char* name : {"", ".", "..", "sub/..", "sub\\", "a/."}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(file.Start(name, 3), Exception);
        EXPECT_FALSE(file.Busy());
    }
}

TEST_F(Receiver, ProgramFileThatCannotBeDeletedIsWrittenAsExt) {
    file.Start("Start.EXE", 2);  // no old file to delete
    EXPECT_EQ(file.AddData("MZ"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "Start.ext"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Start.EXE"));

    test::WriteFile(dir / "tool.exe", ToBytes("old"));
    file.Start("tool.exe", 3);
    EXPECT_EQ(file.AddData("new"), 0);
    EXPECT_EQ(test::ReadFile(dir / "tool.exe"), ToBytes("new"));
}

TEST_F(Receiver, ReadOnlyOldFileIsReplaced) {
    test::WriteFile(dir / "data.upz", ToBytes("old"));
    ASSERT_EQ(::chmod((dir / "data.upz").c_str(), 0444), 0);
    file.Start("data.upz", 4);
    EXPECT_EQ(file.AddData("new!"), 0);
    EXPECT_EQ(test::ReadFile(dir / "data.upz"), ToBytes("new!"));
}

TEST_F(Receiver, SizeZeroIsACompleteEmptyFile) {
    file.Start("empty.upz", 0);
    EXPECT_TRUE(file.Busy());
    EXPECT_EQ(file.AddData(""), 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "empty.upz"));
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.upz"), 0u);
}

// The files in the install folder but the program's folder.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != "Tavaline") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The pieces go to a file of their own beside the target; the target is replaced only by
// the whole file, and a dropped file leaves nothing behind.
TEST_F(Receiver, PiecesAreStreamedBesideTheTargetWhichChangesOnlyWhenWhole) {
    test::WriteFile(dir / "big.upz", ToBytes("old"));
    file.Start("big.upz", 6);
    EXPECT_TRUE(file.TemporaryPath().empty()) << "nothing on disk before the first byte";
    EXPECT_EQ(file.AddData("abc"), 3);
    const std::filesystem::path temporary = file.TemporaryPath();
    EXPECT_EQ(temporary.parent_path(), std::filesystem::path(dir.Path()).parent_path());
    EXPECT_EQ(temporary.extension(), ".part");
    EXPECT_EQ(test::ReadFile(temporary), ToBytes("abc"));
    EXPECT_EQ(test::ReadFile(dir / "big.upz"), ToBytes("old"));

    file.Drop();
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"big.upz"});
    EXPECT_EQ(test::ReadFile(dir / "big.upz"), ToBytes("old"));

    file.Start("big.upz", 6);
    EXPECT_EQ(file.AddData("abc"), 3);
    EXPECT_EQ(file.AddData("def"), 0);
    EXPECT_EQ(test::ReadFile(dir / "big.upz"), ToBytes("abcdef"));
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"big.upz"});

    // A receiver that goes with a file half received takes its piece file with it.
    {
        TFile other;
        other.Start("half.upz", 4);
        EXPECT_EQ(other.AddData("ab"), 2);
    }
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"big.upz"});
}

// 0 means "complete": an empty piece short of the size must never read as that.
TEST_F(Receiver, AnEmptyPieceWhileBytesAreOwedIsADataError) {
    for (const std::string first : {"", "abc"}) {
        SCOPED_TRACE(first);
        file.Start("owed.upz", 10);
        if (!first.empty()) {
            EXPECT_EQ(file.AddData(first), 3);
        }
        EXPECT_THROW(file.AddData(""), Exception);
        EXPECT_FALSE(file.Busy());
        EXPECT_TRUE(Listing(dir.Path()).empty());
    }
}

TEST_F(Receiver, PiecesBeyondTheAnnouncedSizeAreADataError) {
    file.Start("over.upz", 5);
    EXPECT_EQ(file.AddData("abc"), 3);
    EXPECT_THROW(file.AddData("defg"), Exception);
    EXPECT_FALSE(file.Busy());
    EXPECT_FALSE(std::filesystem::exists(dir / "over.upz"));
    EXPECT_THROW(file.AddData("x"), Exception);  // nothing begun any more
}

// Files begun, fed, dropped and saved in any order, with odd names, sizes and pieces:
// nothing lands outside the install folder, a file appears only whole and as it was sent,
// and no piece file outlives its receiver's file.
TEST_F(Receiver, AStreamOfOddFilesAndPiecesKeepsTheFolderClean) {
    std::mt19937 r(20261217);
    const auto below = [&r](int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
    const char* names[] = {"a.upz", "sub/b.upz", "..\\c.upz", "d.EXE", "", ".", "..", "x/..", "e\\", "f.upz.part"};
    const std::int32_t sizes[] = {0, 1, 2, 5, 17, -1, 100};
    std::string expected;  // what the file being received holds so far
    std::string target;
    for (int step = 0; step < 4000; ++step) {
        const int what = below(10);
        try {
            if (what == 0 || !file.Busy()) {
                const char* name = names[below(10)];
                file.Start(name, sizes[below(7)]);
                const std::string n = name;
                target = n.substr(n.find_last_of("/\\") == std::string::npos ? 0 : n.find_last_of("/\\") + 1);
                expected.clear();
            } else if (what == 1) {
                file.Drop();
            } else {
                std::string piece(static_cast<std::size_t>(below(4) == 0 ? 0 : 1 + below(6)), '\0');
                for (char& c : piece) c = static_cast<char>(below(256));
                const std::int32_t size = file.GetSize();
                const std::int32_t result = file.AddData(piece);
                expected += piece;
                if (result == 0) {
                    ASSERT_EQ(static_cast<std::int32_t>(expected.size()), size);
                    std::string written = target;
                    if (written.size() >= 4 && written.substr(written.size() - 4) == ".EXE" &&
                        !std::filesystem::exists(dir / written))
                        written.replace(written.size() - 3, 3, "ext");
                    EXPECT_EQ(test::ReadFile(dir / written), ToBytes(expected)) << written;
                } else {
                    EXPECT_EQ(result, static_cast<std::int32_t>(expected.size()));
                }
            }
        } catch (const Exception&) {
            // A refused name, size or piece: the receiver is idle again or never began.
        }
        if (!file.Busy()) {
            for (const std::string& n : Listing(dir.Path())) {
                ASSERT_TRUE(n == "f.upz.part" || std::filesystem::path(n).extension() != ".part") << n << " at " << step;
            }
        }
    }
    file.Drop();
    for (const std::string& n : Listing(dir.Path())) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(n == "f.upz.part" || std::filesystem::path(n).extension() != ".part");
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / n));
    }
}

TEST_F(Receiver, BadSizesAndAFailedWriteAreErrors) {
    EXPECT_THROW(file.Start("neg.upz", -1), Exception);
    EXPECT_FALSE(file.Busy());

    SetExeFolder(dir / "gone/Tavaline");  // an install folder that does not exist
    file.Start("lost.upz", 2);
    try {
        (void)file.AddData("ab");
        ADD_FAILURE() << "reported as written";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Failed to save file " + dir / "gone/lost.upz"), std::string::npos);
    }
    EXPECT_FALSE(file.Busy());
}

}  // namespace

}  // namespace my_file_test
