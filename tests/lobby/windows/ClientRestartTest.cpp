/*
 * Tests that RestartClient starts a new copy of the client program in the exe folder with the
 * given switches, while the password reaches the copy only through a handed-over descriptor and
 * never through its command line. SetUp makes a temporary folder, sets it as the exe folder and
 * writes a shell script named Tavaline there; the script writes its command line, working folder
 * and any handed-over text into files beside itself. restartAndWait wraps the real spawn starter
 * so it can remember the child's pid and wait for it before those files are read.
 */
#include "lobby/windows/ClientRestart.h"

#include "core/MyStrings.h"
#include "platform/ProcessStarter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace client_restart_test {

namespace {

class ClientRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "tav-restart-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer of templ; a null
        // result means no folder exists and the test stops here.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        SetExeFolder(dir_);
        // A stand-in client that reports its command line, working folder and the handed-over text.
        const std::string program = dir_ + "/Tavaline";
        // The NUL separators of /proc/$$/cmdline become spaces, which is why the expected command
        // lines below end in a space; the .text file is written only when TAVALINE_HANDOVER_FD is
        // set.
        std::ofstream(program) << "#!/bin/sh\n"
                                  "tr '\\0' ' ' < /proc/$$/cmdline > \"$0.cmdline\"\n"
                                  "pwd > \"$0.cwd\"\n"
                                  "if [ -n \"$TAVALINE_HANDOVER_FD\" ]; then cat \"/proc/$$/fd/$TAVALINE_HANDOVER_FD\" > \"$0.text\"; fi\n";
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    }
    void TearDown() override {
        // ClientStarter is global and restartAndWait points it at a local object, so it is cleared
        // before the next test can reach it.
        ClientStarter = nullptr;
        SetExeFolder("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string read(const std::string& suffix) const {
        std::ifstream in(dir_ + "/Tavaline" + suffix, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs a restart through a real starter and waits for the copy to finish.
    void restartAndWait(const std::vector<std::string>& switches, const std::string& password) {
        struct Waiting : platform::ProcessStarter {
            // The real start's pid is kept so waitpid below can reap exactly this child; it stays
            // -1 if Start is never called.
            pid_t Start(const platform::ProcessStart& r) override { return pid = real->Start(r); }
            std::unique_ptr<platform::ProcessStarter> real = platform::MakeSpawnProcessStarter();
            pid_t pid = -1;
        } starter;
        ClientStarter = &starter;
        ASSERT_TRUE(RestartClient(switches, password));
        int status = 0;
        // Waiting for the script to exit makes sure its output files are complete before read()
        // opens them.
        ASSERT_EQ(::waitpid(starter.pid, &status, 0), starter.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string dir_;
};

TEST_F(ClientRestartTest, TheNewCopysCommandLineHoldsTheUserNameButNeverThePassword) {
    restartAndWait({"Username=Anna"}, "Sesam123");
    const std::string cmdline = read(".cmdline");
    EXPECT_NE(cmdline.find(dir_ + "/Tavaline Username=Anna"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("Sesam123"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("password"), std::string::npos) << cmdline;
    EXPECT_EQ(read(".text"), "Sesam123");
    EXPECT_EQ(read(".cwd"), dir_ + "\n");
}

TEST_F(ClientRestartTest, ARestartWithoutPasswordHandsNothingOver) {
    restartAndWait({}, "");
    EXPECT_EQ(read(".cmdline"), "/bin/sh " + dir_ + "/Tavaline ");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/Tavaline.text"));
}

TEST_F(ClientRestartTest, NoStarterOrNoProgramFileIsReportedAsFailure) {
    // The first call runs with no ClientStarter set; the second passes a real starter but the
    // program file is gone, and only that failure may leave ENOENT in errno.
    errno = 0;
    EXPECT_FALSE(RestartClient({}, "x"));
    std::filesystem::remove(dir_ + "/Tavaline");
    auto real = platform::MakeSpawnProcessStarter();
    EXPECT_FALSE(RestartClient(*real, {"Username=Anna"}, "x"));
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace

}  // namespace client_restart_test
