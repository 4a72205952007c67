/*
 * Runs the lobbycat program as a child process against a LoopbackLobbyServer and checks what it
 * prints and what it sends. The Lobbycat class spawns it with stdin, stdout and stderr on pipes
 * and collects both outputs in WaitFor. A test can wait for a whole last line, for the exit code,
 * or for the server to have recorded a number of messages, and kPatience bounds every such wait.
 * The tests cover one conversation across a dropped connection, taking the handshake constant from
 * an Options.ini beside the program, and rejecting bad arguments with exit code 2.
 */
#include "lobby/net/LobbyMessages.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/LoopbackLobbyServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lobbycat_test {

using namespace LobbyMessages;
namespace fs = std::filesystem;

namespace {

const std::string kLobbycat = std::string(TAV_BINARY_DIR) + "/bin/lobbycat";
constexpr auto kPatience = std::chrono::seconds(30);

// lobbycat as a child process with its three standard streams on pipes.
class Lobbycat {
public:
    // Started stays false if a pipe cannot be made. The child gets the read end of in and the
    // write ends of out and err. The parent closes those three after spawning, so that stdout
    // reaches end of file when the child's copies close, and keeps the other three ends, which
    // O_CLOEXEC keeps out of the child.
    explicit Lobbycat(const std::string& program, const std::vector<std::string>& args) {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        pid_ = test::SpawnProgram(program, args, actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        stderr_ = err[0];
    }
    ~Lobbycat() {
        // A child still running is killed and reaped, so no process or open pipe outlives the
        // object.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {stdin_, stdout_, stderr_})
            if (fd >= 0) ::close(fd);
    }

    bool Started() const { return pid_ > 0; }

    // Writes in a loop, since a pipe write may take only part of the text; stops at the first
    // error.
    void Write(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(stdin_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    // Closing stdin is lobbycat's end of input, which the first test expects to close the
    // connection and end with exit code 0.
    void CloseInput() {
        ::close(stdin_);
        stdin_ = -1;
    }

    // Reads output until the lines so far end with want, or the patience runs out.
    bool WaitForLine(const std::string& want) {
        // The match must be a whole last line: with out_ "xconnected\n", "connected" does not
        // match, as the byte before it is not a newline.
        return WaitFor([&] {
            const std::string tail = want + "\n";
            return out_.size() >= tail.size() && out_.compare(out_.size() - tail.size(), tail.size(), tail) == 0 &&
                   (out_.size() == tail.size() || out_[out_.size() - tail.size() - 1] == '\n');
        });
    }

    // Reads both outputs until the program ends; its exit code, or -1 when it did not end.
    int WaitForExit() {
        // First drains both outputs until stdout closes or kPatience runs out, so the child cannot
        // block on a full pipe; then reaps it with WNOHANG every 5 ms. A child ended by a signal
        // also gives -1.
        WaitFor([] { return false; }, true);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

private:
    // Polls the outputs until done() holds, or with untilClosed until stdout is closed.
    bool WaitFor(const std::function<bool()>& done, bool untilClosed = false) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fds[2] = {{stdout_, POLLIN, 0}, {stderr_, POLLIN, 0}};
            // A timeout or an interrupted poll just goes round to recheck the time left.
            if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            if (fds[1].revents) {
                const ssize_t n = ::read(stderr_, buffer, sizeof buffer);
                if (n > 0) err_.append(buffer, static_cast<std::size_t>(n));
                if (n <= 0) fds[1].fd = -1;
            }
            if (fds[0].revents) {
                const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
                if (n > 0) out_.append(buffer, static_cast<std::size_t>(n));
                // End of stdout ends the wait: true with untilClosed, otherwise only if done()
                // holds by now.
                if (n <= 0) return untilClosed || done();
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    int stdin_ = -1, stdout_ = -1, stderr_ = -1;
    std::string out_, err_;
};

// Uppercase hexadecimal without a prefix: 255 gives "FF".
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// Waits, by condition, until the server has recorded count messages.
bool serverHas(const test::LoopbackLobbyServer& server, std::size_t count) {
    // Checks MessageCount every 2 ms; true as soon as it reaches count.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (server.MessageCount() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(Lobbycat, PrintsAShortConversationExactlyAndSendsWhatItIsGiven) {
    const auto settings = test::LoadConnectionSettings();
    test::LoopbackLobbyServer server(settings, test::QuietServerOptions());
    // The key is passed as hexadecimal with a 0x prefix.
    Lobbycat cat(kLobbycat, {"--handshake-key", "0x" + hex(settings.handshakeConstant), "127.0.0.1",
                             std::to_string(server.Port())});
    ASSERT_TRUE(cat.Started());
    ASSERT_TRUE(cat.WaitForLine("connected")) << cat.Out() << cat.Err();

    server.Send(Build(In::Adduser{.Face = 5, .Kind = 1, .Contact = 0, .Member = 1, .Flags = 300, .Name = "Anna"}));
    server.Send(Build(In::ReceiveText{.Room = 258, .NameFont = 6, .TextFont = 7, .Line = "Hej \\ \xE9!"}));
    // Lobbycat has no name for this code, so it prints the number, 27, where the name would go.
    server.Send(std::string("\x1B" "odd"));  // a code the catalogue does not name
    server.Send(Build(In::Ping{}));
    // Ping is the last of the four, so once its line is out all four have been printed.
    ASSERT_TRUE(cat.WaitForLine("< 30 Ping")) << cat.Out();

    // Each line is a decimal code and a payload with \xNN escapes; room 258 is written as the
    // bytes \x02\x01, the same form in which the ReceiveText line prints room 258.
    cat.Write("8 \\x02\\x01hello\\x01\n");
    cat.Write("x1 not a code\n");
    cat.Write("47 Anna\\x01\r\n");
    // \x4 has only one hex digit, so this line is refused, while the line ending in \r\n above is
    // accepted.
    cat.Write("9 broken \\x4\n");
    cat.Write("31 \\x03\\x00bob\n");
    // Three of the five lines are messages.
    ASSERT_TRUE(serverHas(server, 3));
    EXPECT_EQ(server.Messages(), (std::vector<std::string>{Build(Out::SendText{.Room = 258, .Line = "hello"}),
                                                            Build(Out::Info{.Name = "Anna"}),
                                                            Build(Out::InviteChat{.Room = 3, .UserName = "bob"})}));

    // A drop of the connection is resumed, and the conversation goes on.
    server.Drop();
    // After Drop the program prints "reconnecting" and, once the session resumes, prints the
    // messages sent after it.
    ASSERT_TRUE(cat.WaitForLine("reconnecting")) << cat.Out();
    server.Send(Build(In::Setmenu{.MenuTab = 2}));
    ASSERT_TRUE(cat.WaitForLine("< 101 Setmenu \\x02")) << cat.Out();

    cat.CloseInput();
    EXPECT_EQ(cat.WaitForExit(), 0);
    // Bytes outside printable text come out as \xNN escapes and a backslash itself as \x5C, so
    // every message stays on one line.
    EXPECT_EQ(cat.Out(),
              "connected\n"
              "< 15 Adduser \\x05\\x01\\x00\\x01300\\x01Anna\\x01\n"
              "< 9 ReceiveText \\x02\\x01\\x06\\x07Hej \\x5C \\xE9!\\x01\n"
              "< 27 27 odd\n"
              "< 30 Ping\n"
              "reconnecting\n"
              "< 101 Setmenu \\x02\n");
    // The two lines that were not messages are told on stderr and not sent.
    EXPECT_NE(cat.Err().find("x1 not a code"), std::string::npos) << cat.Err();
    EXPECT_NE(cat.Err().find("9 broken"), std::string::npos) << cat.Err();
    // The end of input closed the connection in order.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // clientClosed is set on the server's side after the program has ended, so the test waits for
    // it in real time.
    while (!server.Take().clientClosed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(server.Take().clientClosed);
    // Nothing more was sent: neither the refused lines nor the close added a message.
    EXPECT_EQ(server.MessageCount(), 3u);
}

TEST(Lobbycat, TakesTheHandshakeConstantFromItsSettingWhenNotGivenOne) {
    const auto settings = test::LoadConnectionSettings();
    test::LoopbackLobbyServer server(settings, test::QuietServerOptions());
    // mkdtemp fills in the XXXXXX in place, so folder becomes the path of the created directory.
    std::string folder = (fs::temp_directory_path() / "tav-lobbycat-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string program = folder + "/lobbycat";
    // A copy in a fresh folder, so the only Options.ini beside it is the one this test writes.
    fs::copy_file(kLobbycat, program);

    {
        Lobbycat cat(program, {"127.0.0.1", std::to_string(server.Port())});
        ASSERT_TRUE(cat.Started());
        // With no key argument and no setting the program ends with exit code 2 and a stderr
        // message naming HandshakeConstant.
        EXPECT_EQ(cat.WaitForExit(), 2) << cat.Out() << cat.Err();
        EXPECT_NE(cat.Err().find("HandshakeConstant"), std::string::npos) << cat.Err();
        EXPECT_EQ(cat.Out(), "");
    }

    // The constant in decimal under [Connection], with CRLF line ends.
    std::ofstream(folder + "/Options.ini") << "[Connection]\r\nHandshakeConstant=" << settings.handshakeConstant
                                           << "\r\n";
    {
        Lobbycat cat(program, {"127.0.0.1", std::to_string(server.Port())});
        ASSERT_TRUE(cat.WaitForLine("connected")) << cat.Out() << cat.Err();
        cat.CloseInput();
        EXPECT_EQ(cat.WaitForExit(), 0) << cat.Out() << cat.Err();
    }
    std::error_code ec;
    // The error_code form, so a failed cleanup does not throw.
    fs::remove_all(folder, ec);
}

TEST(Lobbycat, RefusesBadArguments) {
    // The cases are a missing port, port 0, a port above 65535, a key that is not hex, a key over
    // 32 bits, "0x" with no digits, and a flag with no value; each must end with exit code 2 and
    // something on stderr.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"127.0.0.1"},
        {"127.0.0.1", "0"},
        {"127.0.0.1", "70000"},
        {"--handshake-key", "xyz", "127.0.0.1", "9999"},
        {"--handshake-key", "1FFFFFFFF", "127.0.0.1", "9999"},
        {"--handshake-key", "0x", "127.0.0.1", "9999"},
        {"--handshake-key"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        Lobbycat cat(kLobbycat, args);
        ASSERT_TRUE(cat.Started());
        EXPECT_EQ(cat.WaitForExit(), 2) << cat.Out() << cat.Err();
        EXPECT_FALSE(cat.Err().empty());
    }
}

}  // namespace

}  // namespace lobbycat_test
