/*
 * Answers storage questions from the live system: statvfs for free space, a walk up the resolved
 * path comparing device numbers for the mount point, and mallinfo2 for heap use. One shared
 * instance is built at first use.
 */
#include "platform/StorageFacts.h"

#include <malloc.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

class LiveStorage final : public StorageFacts {
public:
    std::optional<std::uint64_t> freeBytes(const std::string& path) const override {
        struct statvfs fs {};
        if (statvfs(path.c_str(), &fs) != 0) return std::nullopt;
        // f_bavail counts blocks free to unprivileged users, in units of f_frsize: 1000 blocks of
        // 4096 bytes give 4096000.
        return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
    }

    std::string mountPoint(const std::string& path) const override {
        char resolved[PATH_MAX];
        if (!realpath(path.c_str(), resolved)) return {};
        std::string at = resolved;
        struct stat st {};
        if (stat(at.c_str(), &st) != 0) return {};
        const dev_t device = st.st_dev;
        // Up the folders while the parent still lies on the same device: the last one is
        // where the file system is mounted.
        while (at != "/") {
            const std::size_t slash = at.find_last_of('/');
            // For /home/a the parent is /home; for /home the last slash is at 0, so the parent is
            // the root.
            const std::string parent = slash == 0 ? "/" : at.substr(0, slash);
            struct stat up {};
            if (stat(parent.c_str(), &up) != 0 || up.st_dev != device) break;
            at = parent;
        }
        return at;
    }

    std::uint64_t heapBytes() const override {
        const struct mallinfo2 info = mallinfo2();
        // Bytes in ordinary chunks plus bytes in separately mapped blocks.
        return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
    }
};

}  // namespace

const StorageFacts& LiveStorageFacts() {
    static const LiveStorage facts;
    return facts;
}

}  // namespace platform
