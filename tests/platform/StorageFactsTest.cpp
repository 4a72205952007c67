#include "platform/StorageFacts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace storage_facts_test {

namespace fs = std::filesystem;

// The mount point is an existing folder above the path on the same device, and the folder
// above it (when there is one) lies on another device.
TEST(StorageFacts, MountPointIsTheTopFolderOnThePathsDevice) {
    const platform::StorageFacts& facts = platform::LiveStorageFacts();
    EXPECT_EQ(facts.mountPoint("/"), "/");
    EXPECT_EQ(facts.mountPoint("/no/such/folder/here"), "");
    const fs::path dir = fs::temp_directory_path() / ("tav-mount-" + std::to_string(::getpid()));
    fs::create_directories(dir / "a" / "b");
    const std::string leaf = fs::canonical(dir / "a" / "b").string();
    const std::string mount = facts.mountPoint(leaf);
    ASSERT_FALSE(mount.empty());
    EXPECT_EQ(leaf.rfind(mount == "/" ? "/" : mount + "/", 0), 0u) << mount << " above " << leaf;
    struct stat at {}, top {};
    ASSERT_EQ(stat(leaf.c_str(), &at), 0);
    ASSERT_EQ(stat(mount.c_str(), &top), 0);
    EXPECT_EQ(at.st_dev, top.st_dev);
    if (mount != "/") {
        struct stat above {};
        ASSERT_EQ(stat(fs::path(mount).parent_path().c_str(), &above), 0);
        EXPECT_NE(above.st_dev, top.st_dev);
    }
    EXPECT_TRUE(facts.freeBytes(leaf).has_value());
    EXPECT_FALSE(facts.freeBytes("/no/such/folder/here").has_value());
    fs::remove_all(dir);
}

}  // namespace storage_facts_test
