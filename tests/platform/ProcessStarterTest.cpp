/*
 * Checks the spawn-based process starter. Arguments must reach the program unchanged with no shell
 * in between, a missing program or working folder must give -1, and the child must start with
 * default signal handling. Each test writes a small sh script into a scratch folder and starts it
 * with that folder as its working directory. It then waits for the child and reads the file the
 * script wrote.
 */
#include "platform/ProcessStarter.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace process_starter_test {

namespace {

void writeScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    // The script must be executable for the starter to run it directly.
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(ProcessStarter, PassesArgumentsAsTheyAreWithoutAShell) {
    test::ScratchFolder dir;
    // A folder whose name a shell would run as a second command.
    const std::string odd = dir / "a b;touch pwned";
    ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
    writeScript(odd + "/prog", "for a in \"$@\"; do echo \"[$a]\"; done > out.txt\n");
    auto starter = platform::MakeSpawnProcessStarter();
    // A shell would expand or run each of these arguments. Each must come back in brackets exactly
    // as written.
    const pid_t pid = starter->Start({odd + "/prog", {"$HOME", "x y", "`id`"}, odd});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test::WaitForExit(pid), 0);
    EXPECT_EQ(test::ReadText(odd + "/out.txt"), "[$HOME]\n[x y]\n[`id`]\n");
    EXPECT_NE(::access((dir / "pwned").c_str(), F_OK), 0);
    // Both the scratch folder and the test's own working directory are checked for the file a
    // shell would have made.
    EXPECT_NE(::access("pwned", F_OK), 0);
}

TEST(ProcessStarter, AMissingProgramIsReportedAndNothingRuns) {
    test::ScratchFolder dir;
    auto starter = platform::MakeSpawnProcessStarter();
    errno = 0;
    EXPECT_EQ(starter->Start({dir / "missing", {}, dir.Path()}), -1);
    EXPECT_EQ(errno, ENOENT);
    // An existing program started in a missing working folder must also fail.
    EXPECT_EQ(starter->Start({"/bin/sh", {}, dir / "no-such-folder"}), -1);
}

TEST(ProcessStarter, TheChildDoesNotInheritIgnoredSignals) {
    // The test program ignores SIGPIPE; a started program must get the default back.
    test::ScratchFolder dir;
    writeScript(dir / "prog", "grep '^SigIgn' /proc/self/status > ign.txt\n");
    auto starter = platform::MakeSpawnProcessStarter();
    const pid_t pid = starter->Start({dir / "prog", {}, dir.Path()});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test::WaitForExit(pid), 0);
    const std::string line = test::ReadText(dir / "ign.txt");
    ASSERT_FALSE(line.empty());
    // SigIgn is a hexadecimal mask in which signal n is bit n - 1.
    const unsigned long long mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
}

}  // namespace

}  // namespace process_starter_test
