#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

class TMymem;

namespace updater {

// The file operations of a commit that can fail on a healthy disk, so that tests can make
// one of them fail; both default to the system calls and answer 0 or -1 with errno.
struct FileSteps {
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path)> unlink;
};
FileSteps SystemFileSteps();

// The files one pack will change inside the install folder. Targets are resolved and
// checked first and their new contents staged in memory; nothing reaches the disk before
// Commit, which writes them all or none.
class InstallFolder {
public:
    // folder: the install folder, with or without a trailing "/".
    InstallFolder(const std::string& folder, FileSteps steps);

    // The file a pack path names: "\" and "/" separate folders; each name (Windows-1252, held
    // as UTF-8 on disk) matches an existing file or folder ignoring case (an exact match
    // first), else a name staged earlier, else it is new. Throws PackError for an empty,
    // absolute or drive path, a ".." or over-long name, a name that resolves (through a link)
    // outside the folder, a folder where a file is named, or a file where a folder is needed.
    [[nodiscard]] std::string Resolve(const std::string& packPath);
    // The existing file a relative path names, matched the same way, or the plain joined path
    // when it is not there. Plans nothing.
    [[nodiscard]] std::string Find(const std::string& relativePath);

    // Whether a resolved target holds a file: staged, or a regular file on disk.
    [[nodiscard]] bool Exists(const std::string& target) const;
    // The current content of a resolved target (staged, else on disk) into out, replacing what
    // it held. False when the file on disk cannot be read; an empty file reads as empty.
    [[nodiscard]] bool Load(const std::string& target, TMymem& out) const;
    void Stage(const std::string& target, std::span<const std::uint8_t> content);
    [[nodiscard]] std::size_t StagedCount() const { return order_.size(); }

    // Writes every staged file to a temporary file beside its target (creating missing
    // folders), keeping an existing file's mode and owner, then renames them all into place.
    // Any failure undoes what was done (old files back, temporary files and new folders
    // removed) and returns false with the reason.
    [[nodiscard]] bool Commit(std::string& reason);

private:
    struct Planned {
        std::string key;   // the Windows-1252 name in lower case
        std::string name;  // as it will be on disk
        bool folder;
    };
    std::string resolve(const std::string& packPath, bool plan);
    bool isProgram(const std::string& target) const;

    std::string root_;      // as given, without a trailing "/"
    std::string realRoot_;  // with links resolved, for the confinement check
    FileSteps steps_;
    std::map<std::string, std::vector<Planned>> planned_;  // names a commit will create, by folder
    std::map<std::string, std::vector<std::uint8_t>> staged_;
    std::vector<std::string> order_;
};

}  // namespace updater
