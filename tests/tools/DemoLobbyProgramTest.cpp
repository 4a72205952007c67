/*
 * Runs the demolobby executable as a child process and checks its command-line behaviour from
 * outside. Program spawns it with stdout and stderr on pipes, reads stdout line by line until a
 * prefix appears, and waits for the exit while collecting stderr. One test reads the announced
 * port, connects a lobby client that gets refused, stops the program with SIGTERM and checks that
 * no output line holds the password. Another test checks that --log redirects the event lines into
 * a file that is rewritten on each start. The last test runs bad arguments and settings and checks
 * the exit code and the reason on stderr.
 */
#include "core/MyTimer.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/Clock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace demo_lobby_program_test {

using namespace LobbyMessages;

namespace {

// Both paths come from compile definitions, so the tests find the built binary and the test data
// wherever the build tree is.
const std::string kDemolobby = std::string(TAV_BINARY_DIR) + "/bin/demolobby";
const std::string kSettings = std::string(TAV_SOURCE_DIR) + "/tests/data/lobby/connection-settings.ini";

// demolobby as a child process, its output on pipes.
class Program {
public:
    explicit Program(const std::vector<std::string>& args) {
        int out[2], err[2];
        // If either pipe fails, pid_ stays -1, so Started() is false and the test stops before
        // anything is read.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        pid_ = test::SpawnProgram(kDemolobby, args, actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Program() {
        // The child is killed and reaped only when Wait did not see it exit, for example after a
        // failed assertion or Wait's time-out.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    // Reads standard output until a line begins with prefix (that line), or the program's
    // output ends (empty).
    std::string LineStartingWith(const std::string& prefix) {
        for (;;) {
            // Every complete line is moved into lines_, matching or not, so Lines() keeps all the
            // output read so far. A trailing partial line stays in outText_ until a later read
            // completes it. rfind(prefix, 0) == 0 is a starts-with test, and an empty prefix
            // matches any line.
            for (auto at = outText_.find('\n'); at != std::string::npos; at = outText_.find('\n')) {
                std::string line = outText_.substr(0, at);
                outText_.erase(0, at + 1);
                lines_.push_back(line);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            if (!ReadSome(out_, outText_)) return {};
        }
    }
    const std::vector<std::string>& Lines() const { return lines_; }

    // Waits for the exit; the code, or -1 after a signal or the time-out.
    int Wait() {
        // Each loop pass waits up to 10 ms on stderr, so the loop collects error text instead of
        // spinning. After 90 seconds it returns -1 with exited_ still false.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) return -1;
            ReadSome(err_, errText_, 10);
        }
        exited_ = true;
        // Once the child is gone, a zero time-out drains whatever stderr text is still buffered.
        while (ReadSome(err_, errText_, 0)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Err() const { return errText_; }
    void Signal(int s) { ::kill(pid_, s); }
    bool Started() const { return pid_ > 0; }

private:
    // Returns false on a poll time-out or error, on end-of-file and on a read error. Otherwise it
    // appends at most 4096 bytes.
    static bool ReadSome(int fd, std::string& into, int timeoutMs = 90000) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    pid_t pid_ = -1;
    bool exited_ = false;
    int out_ = -1, err_ = -1;
    std::string outText_, errText_;
    std::vector<std::string> lines_;
};

TEST(DemoLobbyProgram, RefusesTheGivenNameOnItsPortAndEndsOnTerm) {
    Program program({"--port", "0", "--options", kSettings, "--refuse", "eve", "--pace", "0", "--seed", "3"});
    ASSERT_TRUE(program.Started());
    const std::string listening = program.LineStartingWith("listening on ");
    ASSERT_FALSE(listening.empty()) << "no port announced";
    // 13 is the length of "listening on ", so only the port digits remain. "--port 0" in the
    // arguments lets the program pick the port itself.
    const int port = std::stoi(listening.substr(13));

    platform::VirtualClock clock;
    // The client's timers run on a virtual clock during the exchange, and the default timer is
    // restored once the client is freed.
    ResetMainTimer({&clock, false});
    MainTimer().Tick();
    const auto settings = test::LoadConnectionSettings();
    std::vector<std::string> received;
    TClient* client = new TClient();
    test::AimAtLoopback(*client, settings, static_cast<std::uint16_t>(port));
    client->OnMessage = [&](TMyclientsocket*, const std::string& m) { received.push_back(m); };
    client->Open(true, false);
    ASSERT_TRUE(test::PumpUntil([&] { return client->GetState() == TClient::Connected; }));
    client->SendText(Build(Out::Init{}));
    client->SendText(Build(Out::Connect{.Name = "Eve", .Password = "hidden-word", .FirstLogon = 0}));
    client->FlushNow();
    ASSERT_TRUE(test::PumpUntil([&] {
        // The first byte of each received message is its code.
        return std::any_of(received.begin(), received.end(),
                           [](const std::string& m) { return static_cast<std::uint8_t>(m[0]) == Code::LogonError; });
    }));
    FreeObject(client);
    test::PumpPending();
    ResetMainTimer();

    EXPECT_FALSE(program.LineStartingWith("logon Eve refused 1").empty());
    program.Signal(SIGTERM);
    EXPECT_FALSE(program.LineStartingWith("stopped").empty());
    EXPECT_EQ(program.Wait(), 0);
    // Lines() holds every stdout line consumed by both LineStartingWith calls, up to and including
    // "stopped".
    for (const std::string& line : program.Lines()) EXPECT_EQ(line.find("hidden-word"), std::string::npos) << line;
}

// With a log file named, the event lines go there and the terminal stays quiet.
TEST(DemoLobbyProgram, TheEventLinesGoIntoTheLogFileNamed) {
    // The pid in the name keeps concurrent runs apart. The old text written first shows whether
    // the program truncates the file.
    const std::string log = testing::TempDir() + "/demolobby-" + std::to_string(::getpid()) + ".log";
    std::ofstream(log) << "an older run\n";
    Program program({"--port", "0", "--options", kSettings, "--log", log});
    ASSERT_TRUE(program.Started());
    const auto logText = [&] {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(test::PumpUntil([&] { return logText().rfind("listening on ", 0) == 0; })) << logText();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    // With an empty prefix, any line would be returned, so an empty result means stdout ended
    // without a single line.
    EXPECT_TRUE(program.LineStartingWith("").empty()) << "nothing on standard output";
    const std::string text = logText();
    EXPECT_EQ(text.find("an older run"), std::string::npos) << "each start begins the file anew";
    EXPECT_NE(text.find("\nstopped\n"), std::string::npos) << text;
    std::remove(log.c_str());
}

TEST(DemoLobbyProgram, WrongArgumentsAndSettingsEndItWithAReason) {
    const std::string noConstant = testing::TempDir() + "/demolobby-no-constant.ini";
    std::ofstream(noConstant) << "[Generel]\nTest=True\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Argument errors end with code 2 and unreadable or incomplete settings with code 1. Each case
    // names a word its stderr must contain.
    const Case cases[] = {
        {{"--port", "70000"}, 2, "port"},
        {{"--port"}, 2, "usage"},
        {{"--pace", "-1"}, 2, "pace"},
        {{"--colour", "red"}, 2, "usage"},
        {{"--port", "0", "--options", noConstant}, 1, "HandshakeConstant"},
        {{"--port", "0", "--options", testing::TempDir() + "/no-such-options.ini"}, 1, "cannot read"},
        {{"--log", testing::TempDir() + "/no-such-folder/demolobby.log"}, 2, "log file"},
    };
    for (const Case& c : cases) {
        // The trace labels each case by its first one or two arguments, for example "--port
        // 70000".
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        Program program(c.args);
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(program.Wait(), c.code);
        EXPECT_NE(program.Err().find(c.says), std::string::npos) << program.Err();
    }
}

}  // namespace

}  // namespace demo_lobby_program_test
