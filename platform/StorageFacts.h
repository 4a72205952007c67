#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What an error record tells about the machine's storage: free space of file systems and
// the heap the program holds. The live implementation never throws; a fake stands for
// other machines in the tests.
class StorageFacts {
public:
    virtual ~StorageFacts() = default;
    // Bytes an ordinary user may still write on the file system that holds path; none when
    // the system does not say.
    virtual std::optional<std::uint64_t> freeBytes(const std::string& path) const = 0;
    // The folder the file system holding path is mounted on ("/" for the root file
    // system); empty when path cannot be examined.
    virtual std::string mountPoint(const std::string& path) const = 0;
    // Bytes the allocator has handed out and not had back; 0 when it does not say.
    virtual std::uint64_t heapBytes() const = 0;
};

// statvfs, the device numbers of the folders above a path, and the allocator's statistics.
const StorageFacts& LiveStorageFacts();

}  // namespace platform
