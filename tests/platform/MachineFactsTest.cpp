/*
 * Checks platform::ReadMachineFacts against files made in a per-process temporary folder, and
 * RunningProgramFile against this test program. The reader takes two paths: the first gives the
 * system BIOS date, the second gives the volume serial. A path that cannot be read leaves its fact
 * empty rather than failing.
 */
#include "platform/MachineFacts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace machine_facts_test {

namespace {

// The folder is named by the process id, so separate runs do not share it, and the destructor
// removes it with everything inside.
struct TempDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("facts-" + std::to_string(::getpid()));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(MachineFacts, ReadsTheBiosDateLineAndTheVolumeId) {
    TempDir dir;
    const auto bios = (dir.path / "bios_date").string();
    std::ofstream(bios) << "03/14/2019\n";
    // The date comes back as the file's text without its line end, and the volume serial comes
    // from the folder's file system.
    const auto facts = platform::ReadMachineFacts({bios, dir.path.string()});
    EXPECT_EQ(facts.systemBiosDate, "03/14/2019");
    EXPECT_FALSE(facts.videoBiosDate);
    ASSERT_TRUE(facts.volumeSerial);
    // Two names on one file system share its id.
    EXPECT_EQ(facts.volumeSerial, platform::ReadMachineFacts({bios, bios}).volumeSerial);
}

TEST(MachineFacts, UnreadableFactsAreLeftEmpty) {
    TempDir dir;
    const auto facts = platform::ReadMachineFacts({(dir.path / "missing").string(), (dir.path / "missing").string()});
    EXPECT_FALSE(facts.systemBiosDate);
    EXPECT_FALSE(facts.videoBiosDate);
    EXPECT_FALSE(facts.volumeSerial);
}

TEST(MachineFacts, RunningProgramFileIsThisTestProgram) {
    const std::string file = platform::RunningProgramFile();
    // The check expects the binary to be named test_platform, so renaming the test target breaks
    // it.
    EXPECT_EQ(std::filesystem::path(file).filename(), "test_platform");
    EXPECT_TRUE(std::filesystem::path(file).is_absolute());
}

}  // namespace

}  // namespace machine_facts_test
