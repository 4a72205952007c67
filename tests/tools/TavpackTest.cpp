/*
 * Drives the built tavpack command-line tool as a child process and checks its list, extract and
 * add commands against packs made in memory by PackBuilder. Each test writes its input files into
 * the fixture's scratch folder and then calls run, which starts the tool with stdout and stderr
 * sent to files and returns the exit code and both texts. The tests check the exact listing
 * format, that extracting and adding round-trip graphic and plain entries, that names are matched
 * without regard to case, that broken packs fail with one line and are not rewritten, and that
 * misuse gives the usage text.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavpack_test {

using test::Bytes;
using test::PackBuilder;
using test::ToBytes;

namespace {

// Result of one tool run; code stays -1 when the process could not be started, so a failed spawn
// never looks like a success or a known exit code.
struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

class Tavpack : public testing::Test {
protected:
    // FAIL() inside SetUp stops the test before its body runs, so a missing build gives one clear
    // message instead of a string of failed spawns.
    void SetUp() override {
        if (!std::filesystem::exists(tool)) FAIL() << tool << " is not built";
    }

    // Each call reuses the same two capture files in the scratch folder; O_TRUNC empties them, so
    // a run never sees text left from an earlier run.
    ToolRun run(const std::vector<std::string>& args) {
        const std::string outPath = dir / "stdout", errPath = dir / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 1 and 2 are opened in the child only, so the test process's own output is
        // left alone.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ToolRun r;
        const pid_t pid = test::SpawnProgram(tool, args, actions);
        // The file actions are only needed while the child is being created, so they can be
        // destroyed right after SpawnProgram returns, whether or not it succeeded.
        posix_spawn_file_actions_destroy(&actions);
        if (pid < 0) {
            ADD_FAILURE() << "cannot start " << tool;
            return r;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A process killed by a signal is reported as 128 plus the signal number, as a shell does;
        // for example SIGSEGV (11) gives 139, which no test expects, so a crash fails the
        // exit-code checks.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const Bytes out = test::ReadFile(outPath), err = test::ReadFile(errPath);
        r.out.assign(out.begin(), out.end());
        r.err.assign(err.begin(), err.end());
        return r;
    }

    // TAV_BINARY_DIR comes from the build, so the test runs the tool built alongside it.
    const std::string tool = std::string(TAV_BINARY_DIR) + "/bin/tavpack";
    test::ScratchFolder dir;
};

// Makes n varied bytes without a random source, so every run is the same: byte i is i*7+3 cut to
// eight bits, for example noise(3) is {3, 10, 17}.
Bytes noise(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}


TEST_F(Tavpack, ListShowsEveryEntryInTheSortedOrder) {
    // 20 x 10 pixels at four bytes each makes 800 bytes, the unpacked size the listing must show.
    const Bytes body = noise(20 * 10 * 4);
    const std::string pack = dir / "data.pac";
    test::WriteFile(pack, PackBuilder()
                              .Stored("b.txt", "bee")
                              .Graphic("pic.r32", 20, 10, body)
                              .Deflated("A.txt", ToBytes("hello"))
                              .File());
    const ToolRun r = run({"list", pack});
    EXPECT_EQ(r.code, 0) << r.err;
    // Each line is name, kind, stored size and unpacked size, plus WxH for a graphic; the
    // graphic's stored size is four bytes more than its deflated body. The lines come out in a
    // different order from the one the entries were added in.
    EXPECT_EQ(r.out, "A.txt plain " + std::to_string(test::ZlibStored(ToBytes("hello")).size()) + " 5\n" +
                         "b.txt plain 3 3\n" + "pic.r32 graphic " +
                         std::to_string(test::ZlibStored(body).size() + 4) + " 800 20x10\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Tavpack, ExtractedGraphicAddsBackAsTheSameEntry) {
    const Bytes body = noise(3 * 2 * 4);
    const std::string pack = dir / "data.pac";
    test::WriteFile(pack, PackBuilder().Graphic("pic.r32", 3, 2, body).Deflated("t.txt", ToBytes("text")).File());

    // The entry was stored as "pic.r32", so asking for "PIC.R32" only works if lookup ignores
    // case.
    ASSERT_EQ(run({"extract", pack, "PIC.R32", dir / "pic.raw"}).code, 0);
    // The loose file is the width 3 and the height 2, each in two bytes with the low byte first,
    // followed by the pixel bytes.
    Bytes loose = {3, 0, 2, 0};
    loose.insert(loose.end(), body.begin(), body.end());
    EXPECT_EQ(test::ReadFile(dir / "pic.raw"), loose);
    ASSERT_EQ(run({"extract", pack, "t.txt", dir / "t.out"}).code, 0);
    EXPECT_EQ(test::ReadFile(dir / "t.out"), ToBytes("text"));

    const std::string other = dir / "new.pac";  // made by the first add
    // new.pac does not exist yet, so this add must create the pack.
    ASSERT_EQ(run({"add", other, "copy.r32", dir / "pic.raw", "--graphic"}).code, 0);
    const ToolRun listed = run({"list", other});
    EXPECT_EQ(listed.out.rfind("copy.r32 graphic ", 0), 0u) << listed.out;
    // 24 is 3 x 2 x 4, so adding the extracted file back must keep both the size and the
    // dimensions.
    EXPECT_NE(listed.out.find(" 24 3x2\n"), std::string::npos) << listed.out;
    ASSERT_EQ(run({"extract", other, "copy.r32", dir / "copy.raw"}).code, 0);
    EXPECT_EQ(test::ReadFile(dir / "copy.raw"), loose);
}

TEST_F(Tavpack, AddReplacesAnEntryWhoseNameDiffersOnlyInCase) {
    const std::string pack = dir / "data.pac";
    test::WriteFile(pack, PackBuilder().Stored("Readme.txt", "old").Stored("keep.txt", "keep").File());
    test::WriteFile(dir / "in.txt", ToBytes("new text"));
    test::WriteFile(dir / "empty", Bytes{});
    // The pack already holds Readme.txt; the add must replace that entry and not keep both. The
    // listing then shows the name in the case given to add.
    ASSERT_EQ(run({"add", pack, "README.TXT", dir / "in.txt"}).code, 0);
    // An empty input file must still be accepted as an entry.
    ASSERT_EQ(run({"add", pack, "empty.txt", dir / "empty"}).code, 0);
    const ToolRun r = run({"list", pack});
    EXPECT_EQ(r.out.find("Readme.txt"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("README.TXT plain "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("keep.txt plain 4 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("empty.txt plain "), std::string::npos) << r.out;
    // Extracting with a third casing still finds the replaced entry and gives the new bytes.
    ASSERT_EQ(run({"extract", pack, "readme.txt", dir / "out"}).code, 0);
    EXPECT_EQ(test::ReadFile(dir / "out"), ToBytes("new text"));
}

TEST_F(Tavpack, BrokenPackFailsWithOneLineAndIsLeftAsItWas) {
    const Bytes good = PackBuilder().Stored("a.txt", "abc").Graphic("p.r32", 1, 1, ToBytes("wxyz")).File();
    // Three cut-down versions of a good pack: two bytes short at the end, only the first eight
    // bytes, and three bytes that make no pack at all.
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"truncated", Bytes(good.begin(), good.end() - 2)},
        {"header only", Bytes(good.begin(), good.begin() + 8)},
        {"tiny", Bytes{1, 2, 3}},
    };
    // Every file in the MyPack data folder is also expected to be refused as broken, each reported
    // under its own file name.
    for (const auto& f : std::filesystem::directory_iterator(std::string(TAV_SOURCE_DIR) + "/tests/data/MyPack"))
        cases.emplace_back(f.path().filename().string(), test::ReadFile(f.path().string()));
    test::WriteFile(dir / "in.txt", ToBytes("x"));
    for (const auto& [name, bytes] : cases) {
        const std::string pack = dir / "broken.pac";
        test::WriteFile(pack, bytes);
        // All three commands must fail the same way, and add in particular must leave the broken
        // pack as it was.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"list", pack}, {"extract", pack, "a.txt", dir / "o"}, {"add", pack, "b.txt", dir / "in.txt"}}) {
            SCOPED_TRACE(name + " " + args[0]);
            const ToolRun r = run(args);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.out, "");
            // rfind(..., 0) == 0 checks that the text starts with the prefix.
            EXPECT_EQ(r.err.rfind("tavpack: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(pack), std::string::npos) << r.err;
            ASSERT_FALSE(r.err.empty());
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
            // The file on disk must still hold exactly the bytes written before the run.
            EXPECT_EQ(test::ReadFile(pack), bytes);
        }
    }
}

TEST_F(Tavpack, WrongUseShowsTheUsage) {
    // An unknown command is a usage error with exit code 2, not the code 1 used for a bad pack.
    const ToolRun r = run({"remove", "x.pac"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.rfind("usage: tavpack list FILE", 0), 0u);
    // Read as in the extract test, these bytes give a width of 0 and a height of 1, followed by
    // one byte.
    test::WriteFile(dir / "g.raw", Bytes{0, 0, 1, 0, 9});
    const ToolRun zero = run({"add", dir / "x.pac", "z.r32", dir / "g.raw", "--graphic"});
    EXPECT_EQ(zero.code, 1);
    // The failed add must not leave behind a pack file it had started to create.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.pac"));
}

}  // namespace

}  // namespace tavpack_test
