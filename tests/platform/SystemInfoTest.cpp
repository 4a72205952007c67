/*
 * Tests the Linux system-information reader two ways: against files it writes under a scratch
 * folder, and against the running machine. For the file tests, the fixture puts the scratch paths
 * into a SystemInfoSources with the display turned off. It clears that folder before and after
 * each test, so no file carries over between cases. EnvSetting changes an environment variable for
 * one scope, so the locale test can try each mix of LC_ALL, LC_MESSAGES and LANG on one reader.
 * The live tests check that answers come back without throwing; the last one skips when no X
 * display can be opened.
 */
#include "platform/SystemInfo.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace system_info_test {

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, so a nested path such as drm/card0/device/uevent takes one
// call; the text is written byte for byte in binary mode.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for one scope and puts the old value back.
class EnvSetting {
public:
    // Keeps the old value, if any, before changing it. A null value unsets the variable rather
    // than setting it empty, which the locale cases need to tell "unset" from "empty".
    EnvSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable when it had none; settings made in one
    // scope unwind in reverse order of declaration.
    ~EnvSetting() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Holds the caller's pointer, so the string must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

class SystemInfoFiles : public testing::Test {
protected:
    void SetUp() override {
        // Removed before use, so files left by an earlier failed run cannot change the answers.
        root_ = fs::path(test::ScratchPath("SystemInfoTest"));
        fs::remove_all(root_);
        sources_.drmFolder = (root_ / "drm").string();
        // The first name list does not exist, so the NVIDIA name below can only come from the
        // second.
        sources_.pciNameFiles = {(root_ / "missing.ids").string(), (root_ / "pci.ids").string()};
        sources_.localeFile = (root_ / "locale").string();
        sources_.keyboardFile = (root_ / "keyboard").string();
        // With the display off, the screen facts come back as zeros and the keyboard layout is
        // read from keyboardFile.
        sources_.useDisplay = false;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    platform::SystemInfoSources sources_;
};

// Only cards 0, 2 and 12 have a connector whose status reads connected, so card1 is left out;
// renderD128 and version are not cards. Card 12 comes after card 2 in numeric order, not where a
// text sort would put it.
TEST_F(SystemInfoFiles, GraphicsDevicesAreTheCardsWithAConnectedDisplay) {
    const fs::path drm = root_ / "drm";
    // Vendor 8086 is not in the name list, so the description falls back to the driver and the
    // PCI_ID.
    writeFile(drm / "card0/device/uevent", "DRIVER=i915\nPCI_CLASS=30000\nPCI_ID=8086:5917\n");
    writeFile(drm / "card0-eDP-1/status", "connected\n");
    writeFile(drm / "card0-HDMI-A-1/status", "disconnected\n");
    writeFile(drm / "card1/device/uevent", "DRIVER=amdgpu\nPCI_ID=1002:67DF\n");
    writeFile(drm / "card1-DP-1/status", "disconnected\n");
    writeFile(drm / "card2/device/uevent", "DRIVER=nvidia\nPCI_ID=10DE:1C03\n");
    writeFile(drm / "card2-DP-3/status", "connected\n");
    writeFile(drm / "card12/device/uevent", "DRIVER=virtio\nPCI_ID=1AF4:1050\n");
    writeFile(drm / "card12-Virtual-1/status", "connected\n");
    writeFile(drm / "renderD128/dev", "226:128\n");
    writeFile(drm / "version", "drm 1.1.0 20060810\n");
    // Vendor lines start at the left edge, device lines after one tab and subsystem lines after
    // two; the expected description uses only the vendor and device names.
    writeFile(root_ / "pci.ids",
              "# comment\n"
              "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
              "\t67df  Ellesmere [Radeon RX 470/480/570/580]\n"
              "10de  NVIDIA Corporation\n"
              "\t1c02  GP106 [GeForce GTX 1060 3GB]\n"
              "\t1c03  GP106 [GeForce GTX 1060 6GB]\n"
              "\t\t1043 85ac  Dual GeForce GTX 1060 6GB\n"
              "1af4  Red Hat, Inc.\n");
    const auto info = platform::MakeLinuxSystemInfo(sources_);
    const auto devices = info->graphicsDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].index, 0);
    EXPECT_EQ(devices[0].description, "i915 (8086:5917)");  // vendor not in the list
    EXPECT_EQ(devices[1].index, 2);
    EXPECT_EQ(devices[1].description, "NVIDIA Corporation GP106 [GeForce GTX 1060 6GB]");
    EXPECT_EQ(devices[2].index, 12);
    EXPECT_EQ(devices[2].description, "Red Hat, Inc. 1050");  // vendor known, device not
}

TEST_F(SystemInfoFiles, WithoutDisplayScreenIsZeroAndKeyboardComesFromTheSettings) {
    // The values are quoted in shell style; XKBLAYOUT lists two layouts and only the first, de, is
    // reported.
    writeFile(root_ / "keyboard", "XKBMODEL=\"pc105\"\nXKBLAYOUT=\"de,us\"\nXKBVARIANT=\"\"\n");
    const auto info = platform::MakeLinuxSystemInfo(sources_);
    const platform::ScreenFacts screen = info->screen();
    EXPECT_EQ(screen.width, 0);
    EXPECT_EQ(screen.height, 0);
    EXPECT_EQ(screen.monitors, 0);
    EXPECT_EQ(screen.depth, 0);
    EXPECT_EQ(info->keyboardLayout().name, "de");
    EXPECT_EQ(info->keyboardLayout().id, 0u);
    EXPECT_TRUE(info->graphicsDevices().empty());  // no DRM folder at all

    // With the file gone the name turns empty, so the layout is read again on each call rather
    // than kept from the first.
    fs::remove(root_ / "keyboard");
    EXPECT_EQ(info->keyboardLayout().name, "");
}

TEST_F(SystemInfoFiles, LocaleFollowsTheMessageLanguageOrder) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* file;
        const char* expected;
    };
    // Each row gives LC_ALL, LC_MESSAGES, LANG and the locale file, where null means unset or
    // absent. An empty LC_ALL is passed over like an unset one. The file answers only when all
    // three are unset; its comment line is skipped and the quotes come off its value. With nothing
    // set, the answer is C.
    const Case cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "et_EE.UTF-8", nullptr, "fr_FR.UTF-8"},
        {"", "de_DE.UTF-8", "et_EE.UTF-8", nullptr, "de_DE.UTF-8"},
        {nullptr, nullptr, "et_EE.UTF-8", nullptr, "et_EE.UTF-8"},
        {nullptr, nullptr, nullptr, "# set by the installer\nLANG=\"en_GB.UTF-8\"\n", "en_GB.UTF-8"},
        {nullptr, nullptr, nullptr, nullptr, "C"},
    };
    // One reader serves every row, so localeName must look at the environment and the file afresh
    // on each call.
    const auto info = platform::MakeLinuxSystemInfo(sources_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EnvSetting all("LC_ALL", c.all);
        EnvSetting messages("LC_MESSAGES", c.messages);
        EnvSetting lang("LANG", c.lang);
        // Removed before each row, so the previous row's file cannot answer this one.
        fs::remove(root_ / "locale");
        if (c.file) writeFile(root_ / "locale", c.file);
        EXPECT_EQ(info->localeName(), c.expected);
    }
}

TEST(LiveSystemInfo, AnswersWithoutThrowingWhenTheDisplayCannotBeReached) {
    // With no server on that display, screen facts must come back as zeros rather than as an
    // exception.
    EnvSetting display("DISPLAY", ":987");  // no server there
    const auto info = platform::MakeLinuxSystemInfo();
    platform::ScreenFacts screen;
    EXPECT_NO_THROW(screen = info->screen());
    EXPECT_EQ(screen.width, 0);
    EXPECT_EQ(screen.monitors, 0);
    EXPECT_NO_THROW((void)info->keyboardLayout());
    EXPECT_NO_THROW((void)info->graphicsDevices());
    EXPECT_NO_THROW((void)info->localeName());
    const auto kernel = info->kernelVersion();
    ASSERT_TRUE(kernel.has_value());
    EXPECT_EQ(kernel->name, "Linux");
    EXPECT_FALSE(kernel->release.empty());
    EXPECT_GT(info->totalMemory(), 0u);
}

TEST(LiveSystemInfo, ReportsTheXServersScreenAndKeyboard) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    const platform::ScreenFacts screen = platform::LiveSystemInfo().screen();
    if (screen.monitors == 0) GTEST_SKIP() << "display " << display << " cannot be opened";
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);
    EXPECT_GE(screen.depth, 8);
    // Other tests on the same server may be changing its keyboard map at this moment, when
    // the group names read as none for a while; the name must come back within the time-out.
    std::string name;
    // Polls every 50 ms for up to 30 seconds, asking a newly made LiveSystemInfo on each pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((name = platform::LiveSystemInfo().keyboardLayout().name).empty() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(name.empty());
}

}  // namespace

}  // namespace system_info_test
