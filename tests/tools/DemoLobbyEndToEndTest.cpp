#include "platform/GtkWindowBackend.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace demo_lobby_end_to_end_test {

namespace fs = std::filesystem;

namespace {

// The assembled program folder; before the build assembles one, the program and the demo
// packs the build makes stand in for it.
const fs::path kProgramFolder = fs::path(TAV_BINARY_DIR) / "install" / "Tavaline";
const fs::path kProgram = fs::path(TAV_BINARY_DIR) / "bin" / "Tavaline";
const fs::path kPacks = fs::path(TAV_BINARY_DIR) / "data";
const std::string kDemolobby = std::string(TAV_BINARY_DIR) + "/bin/demolobby";
// The lobby window's size and, inside it, the chat view and the room's user list (the
// demo layout, settings "Chat": Chat, Chatusers, Chatedit), each without its frame and bar.
constexpr int kLobbyWidth = 1000, kLobbyHeight = 720;
const platform::Rect kChatView{20, 488, 760, 182};
const platform::Rect kRoomUsers{834, 486, 126, 184};
const platform::Point kChatEdit{40, 692};
// Where the first logon's help box stands, in the middle of the window, and a place of the
// window where the pointer does nothing.
const platform::Rect kHelpBox{340, 300, 320, 110};
const platform::Point kInert{300, 50};

// A child process; its output goes to a file, or, with lines set, line by line to a list
// that a reader thread fills.
class Child {
public:
    Child(const std::string& program, const std::vector<std::string>& args, const fs::path& folder,
          const fs::path& output, bool lines)
        : lines_(lines) {
        int out[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const int log = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (lines) {
            if (pipe2(out, O_CLOEXEC) != 0) return;
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_adddup2(&actions, log, STDOUT_FILENO);
        }
        posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        pid_ = test::SpawnProgram(program, args, actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(log);
        if (lines) {
            ::close(out[1]);
            reader_ = std::thread([this, fd = out[0]] { Read(fd); });
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
    }
    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return got_;
    }
    bool Has(const std::string& line) const {
        const auto all = Lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    std::string LineStartingWith(const std::string& prefix) const {
        for (const std::string& line : Lines())
            if (line.rfind(prefix, 0) == 0) return line;
        return {};
    }
    // Whether it still runs.
    bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    void Read(int fd) {
        std::string text;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n')) {
                std::lock_guard lock(mutex_);
                got_.push_back(text.substr(0, at));
                text.erase(0, at + 1);
            }
        }
        ::close(fd);
    }
    pid_t pid_ = -1;
    bool lines_;
    mutable std::mutex mutex_;
    std::vector<std::string> got_;
    std::thread reader_;
};

// The process that made a window, as its window system notes it; 0 when it does not.
long WindowPid(Display* display, Window window) {
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// The shown top-level window of that size that the process made; an empty rectangle when
// there is none.
platform::Rect FindWindowOfSize(pid_t owner, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    platform::Rect found{};
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display, children[i], &a)) continue;
            if (a.map_state == IsViewable && a.width == width && a.height == height &&
                WindowPid(display, children[i]) == owner)
                found = {a.x, a.y, a.width, a.height};
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

// The lines of text in an area of the screen: runs of pixel rows that hold anything but the
// area's background colour (its most common one).
int TextLines(const platform::Rect& area) {
    const platform::PixelImage image = platform::CaptureScreen(area);
    std::map<std::uint32_t, int> colours;
    for (const std::uint32_t p : image.pixels) ++colours[p];
    std::uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, n] : colours)
        if (n > most) {
            most = n;
            background = colour;
        }
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height; ++y) {
        bool ink = false;
        for (int x = 0; x < image.width && !ink; ++x) ink = image.pixels[std::size_t(y) * image.width + x] != background;
        if (ink && !inLine) ++lines;
        inLine = ink;
    }
    return lines;
}

platform::Rect Inside(const platform::Rect& window, const platform::Rect& part) {
    return {window.x + part.x, window.y + part.y, part.w, part.h};
}

// The client from its program folder under the X server logs on to the demo lobby with the
// user-name and password switches, shows the lobby with the demo's rooms and users, and a
// line typed on the X keyboard comes back into the room; the server's record shows both.
TEST(DemoLobbyEndToEnd, TheClientLogsOnToTheDemoLobbyAndItsChatLineComesBack) {
    // Other test programs type and point on the same X server.
    test::RealDisplay display;
    if (!display.Open({.trueColour = true, .fakeInput = true})) GTEST_SKIP() << display.Missing();

    // A copy of the program folder of its own: the client writes its options and logs there.
    const fs::path scratch = fs::path(testing::TempDir()) / ("demolobby-e2e-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    const fs::path folder = scratch / "Tavaline";
    fs::create_directories(scratch);
    if (fs::exists(kProgramFolder / "Tavaline")) {
        fs::copy(kProgramFolder, folder, fs::copy_options::recursive);
    } else {
        ASSERT_TRUE(fs::exists(kProgram) && fs::exists(kPacks / "data.pac")) << "the build makes the program and its packs";
        fs::create_directories(folder);
        fs::copy(kProgram, folder / "Tavaline");
        for (const auto& entry : fs::directory_iterator(kPacks))
            if (entry.path().extension() == ".pac") fs::copy(entry.path(), folder / entry.path().filename());
    }
    const auto settings = test::LoadConnectionSettings();
    const auto writeOptions = [&](const std::string& ports) {
        std::ofstream(folder / "Options.ini", std::ios::binary)
            << "[Generel]\r\nTest=True\r\nServer=127.0.0.1\r\nPorts=" << ports << "\r\nLanguage=en\r\n"
            << "[Connection]\r\nHandshakeConstant=" << settings.handshakeConstant << "\r\n";
    };
    writeOptions("0");

    Child server(kDemolobby, {"--port", "0", "--options", (folder / "Options.ini").string(), "--pace", "0"}, scratch,
                 scratch / "demolobby.err", true);
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(test::PumpUntil([&] { return !server.LineStartingWith("listening on ").empty(); }));
    writeOptions(server.LineStartingWith("listening on ").substr(13));

    Child client((folder / "Tavaline").string(), {"username=Rita", "password=demo-word"}, folder,
                 scratch / "client.log", false);
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(test::PumpUntil([&] { return server.Has("logon Rita accepted") || !client.Running(); }))
        << "the server's record: " << testing::PrintToString(server.Lines());
    ASSERT_TRUE(server.Has("logon Rita accepted"));

    platform::Rect lobby{};
    ASSERT_TRUE(test::PumpUntil([&] {
        lobby = FindWindowOfSize(client.Pid(), kLobbyWidth, kLobbyHeight);
        return lobby.w > 0;
    })) << "the lobby window shows";
    // The lobby greets a first logon with a help box, over the lobby and holding it until it
    // is read: the pointer goes into the window, so that it has the keyboard, and Return
    // answers the box.
    ASSERT_TRUE(test::PumpUntil([&] { return TextLines(Inside(lobby, kHelpBox)) > 0; })) << "the help box shows";
    ASSERT_TRUE(platform::InjectPointerMove({lobby.x + kInert.x, lobby.y + kInert.y}));
    ASSERT_TRUE(platform::InjectKey(0xFF0D, true));
    ASSERT_TRUE(platform::InjectKey(0xFF0D, false));
    // The room's users: the demo's four in the lobby and Rita herself.
    EXPECT_TRUE(test::PumpUntil([&] { return TextLines(Inside(lobby, kRoomUsers)) == 5; }))
        << TextLines(Inside(lobby, kRoomUsers)) << " names in the user list";
    int before = 0;
    ASSERT_TRUE(test::PumpUntil([&] {
        before = TextLines(Inside(lobby, kChatView));
        return before >= 3;
    })) << "the logon's greeting and the demo's welcome lines: " << before;

    // Into the chat edit with the pointer, then type.
    ASSERT_TRUE(platform::InjectPointerMove({lobby.x + kChatEdit.x, lobby.y + kChatEdit.y}));
    platform::InjectButton(1, true);
    platform::InjectButton(1, false);
    for (const std::uint32_t key : {0x68u, 0x65u, 0x6Cu, 0x6Cu, 0x6Fu}) {  // "hello"
        ASSERT_TRUE(platform::InjectKey(key, true));
        ASSERT_TRUE(platform::InjectKey(key, false));
    }
    ASSERT_TRUE(platform::InjectKey(0xFF0D, true));  // Return
    ASSERT_TRUE(platform::InjectKey(0xFF0D, false));
    EXPECT_TRUE(test::PumpUntil([&] { return server.Has("chat 1 Rita: hello"); }))
        << "the server's record: " << testing::PrintToString(server.Lines());
    EXPECT_TRUE(test::PumpUntil([&] { return TextLines(Inside(lobby, kChatView)) == before + 1; }))
        << "the line came back into the room: " << TextLines(Inside(lobby, kChatView)) << " lines, " << before
        << " before";
    for (const std::string& line : server.Lines()) EXPECT_EQ(line.find("demo-word"), std::string::npos) << line;
    fs::remove_all(scratch);
}

}  // namespace

}  // namespace demo_lobby_end_to_end_test
