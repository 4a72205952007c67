// The client program itself, started from the assembled program folder on the test run's
// X server, as a user starts it.
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "platform/GtkWindowBackend.h"
#include "platform/ProcessStarter.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"
#include "tests/support/XServerLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace client_program_test {

namespace {

namespace fs = std::filesystem;

// A picture of the pack: its pixels as 0x00RRGGBB, rows top first.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x] & 0xFFFFFF; }
};

Picture pictureOf(const std::string& pack, const std::string& entry) {
    TMypack p("", pack);
    const std::int32_t index = p.IndexOf(entry);
    if (index < 0) throw std::runtime_error(entry + " is not in " + pack);
    Picture picture;
    picture.width = p.Getgfxwidth(index);
    picture.height = p.Getgfxheight(index);
    TMymem body;
    p.Load(index, body);
    const auto* words = reinterpret_cast<const std::uint32_t*>(body.GetMemory());
    picture.pixels.assign(words, words + std::size_t(picture.width) * picture.height);
    return picture;
}

// Where the screen shows the block (left, top, right, bottom) of the picture, as the
// picture's own top-left corner on the screen; none when it shows nowhere.
std::optional<platform::Point> find(const platform::PixelImage& screen, const Picture& picture, int left, int top,
                                    int right, int bottom) {
    const std::uint32_t first = picture.at(left, top);
    for (int y = 0; y + (bottom - top) <= screen.height; ++y)
        for (int x = 0; x + (right - left) <= screen.width; ++x) {
            if ((screen.at(x, y) & 0xFFFFFF) != first) continue;
            bool same = true;
            for (int py = top; same && py < bottom; ++py)
                for (int px = left; same && px < right; ++px)
                    same = (screen.at(x + px - left, y + py - top) & 0xFFFFFF) == picture.at(px, py);
            if (same) return platform::Point{x - left, y - top};
        }
    return std::nullopt;
}

// Starts the client of the folder with its standard error going to the file Errors and,
// for it alone, the environment variable Name set to Value (none: not set at all).
pid_t StartClient(platform::ProcessStarter& starter, const test::ScratchFolder& folder,
                  std::vector<std::string> args, const std::string& errors, const char* name, const char* value) {
    const int savedErr = ::dup(STDERR_FILENO);
    const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (errorFile < 0) return -1;
    ::dup2(errorFile, STDERR_FILENO);
    ::close(errorFile);
    const char* ours = std::getenv(name);
    const std::optional<std::string> saved = ours ? std::optional<std::string>(ours) : std::nullopt;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
    const pid_t pid = starter.Start({folder / "Tavaline", std::move(args), folder.Path()});
    if (saved)
        ::setenv(name, saved->c_str(), 1);
    else
        ::unsetenv(name);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedErr);
    return pid;
}

TEST(ClientProgram, StartedFromItsFolderItShowsTheSplashThenTheLogonWindow) {
    test::RealDisplay display;
    if (!display.Open({.lock = false})) GTEST_SKIP() << display.Missing();
    const fs::path installed = TAV_BINARY_DIR "/install/Tavaline";
    ASSERT_TRUE(fs::exists(installed / "Tavaline")) << installed << " is assembled by the build";
    // A copy of the folder, so the start's own writes (options, debug ticks) stay the test's.
    // The card pack stays out: rendering its cache is the card game's test, not this one's.
    test::ScratchFolder folder;
    for (const auto& entry : fs::directory_iterator(installed))
        if (entry.is_regular_file() && entry.path().filename() != "Data8.pac" &&
            entry.path().filename() != "Data8Card.pac")
            fs::copy_file(entry.path(), folder / entry.path().filename().string());

    const Picture logon = pictureOf(folder / "data.pac", "logon.r32");
    const Picture splash = pictureOf(folder / "data.pac", "splash.r32");
    const platform::Size size = display.System().screenSize();
    const platform::Rect screen{0, 0, size.w, size.h};

    test::XServerLock lock;
    auto starter = platform::MakeSpawnProcessStarter();
    // The client's stderr goes to a file, and its sound to ALSA, which on a machine without
    // a sound card (as CI's) has a word about every device it tries.
    const std::string errors = folder / "stderr.txt";
    const pid_t pid = StartClient(*starter, folder, {"/debug"}, errors, "ALSOFT_DRIVERS", "alsa");
    ASSERT_GT(pid, 0);
    bool splashSeen = false;
    std::optional<platform::Point> logonAt;
    const bool shown = test::PumpUntil([&] {
        const platform::PixelImage now = platform::CaptureScreen(screen);
        // The title band at the top of each picture: nothing is drawn over it.
        if (!splashSeen) splashSeen = find(now, splash, 20, 20, 120, 40).has_value();
        logonAt = find(now, logon, 100, 14, 360, 50);
        return logonAt.has_value();
    });
    if (shown) {
        // The whole title band of the window, read back where it was found.
        const platform::PixelImage last = platform::CaptureScreen(screen);
        for (const int x : {100, 230, 359})
            EXPECT_EQ(last.at(logonAt->x + x, logonAt->y + 30) & 0xFFFFFF, logon.at(x, 30)) << "x " << x;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(shown) << "the logon window never showed";

    // The splash's bar moved with the start's steps: the debug switch wrote each position at
    // once. The splash itself may be gone before a capture catches it on a fast machine.
    EXPECT_GT(TInifile(folder / "debug.ini").ReadInteger("Startup", "Tick", -1), 0);
    RecordProperty("splash_captured", splashSeen ? "yes" : "no");

    // A machine without sound starts quietly: nothing of the audio libraries' own.
    std::ifstream in(errors);
    for (std::string line; std::getline(in, line);) {
        EXPECT_NE(line.rfind("ALSA lib", 0), 0u) << line;
        EXPECT_NE(line.rfind("AL lib", 0), 0u) << line;
    }
}

// Started where no display can be opened, the program says so in words a person reads, and
// ends without starting anything else or writing an error record.
TEST(ClientProgram, WithoutADisplayItSaysWhyAndEnds) {
    const fs::path installed = TAV_BINARY_DIR "/install/Tavaline";
    ASSERT_TRUE(fs::exists(installed / "Tavaline")) << installed << " is assembled by the build";
    struct Case {
        const char* display;  // none: DISPLAY is not set at all
        const char* said;
    };
    const Case cases[] = {
        {nullptr, "Halvorstrand: The game hall needs a display: no X display could be opened (DISPLAY is not set)."},
        {"", "Halvorstrand: The game hall needs a display: no X display could be opened (DISPLAY is not set)."},
        {":4711", "Halvorstrand: The game hall needs a display: the X display :4711 named by DISPLAY could not be opened."},
    };
    auto starter = platform::MakeSpawnProcessStarter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display ? std::string("DISPLAY=") + c.display : std::string("no DISPLAY"));
        test::ScratchFolder folder;
        fs::copy_file(installed / "Tavaline", folder / "Tavaline");
        fs::copy_file(installed / "data.pac", folder / "data.pac");
        const std::string errors = folder / "stderr.txt";
        const pid_t pid = StartClient(*starter, folder, {}, errors, "DISPLAY", c.display);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_TRUE(test::PumpUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) << "it never ended";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        std::ifstream in(errors);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_EQ(lines, std::vector<std::string>{c.said});
        EXPECT_FALSE(fs::exists(folder / "Errorlog.txt")) << "no error record for a missing display";
    }
}

}  // namespace

}  // namespace client_program_test
