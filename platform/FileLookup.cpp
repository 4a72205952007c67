#include "platform/FileLookup.h"

#include "platform/Text.h"

#include <dirent.h>
#include <sys/stat.h>

namespace platform {
namespace {

enum class Kind { File, Folder };

bool isKind(const std::string& path, Kind kind) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return kind == Kind::File ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode);
}

std::string find(const std::string& folder, std::string_view name, Kind kind) {
    if (!IsBareFileName(name)) return {};
    // Names inside are Windows-1252; the file system holds UTF-8.
    const std::string exact = folder + Cp1252ToUtf8(name);
    if (isKind(exact, kind)) return exact;

    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    const std::string wanted = LowerCp1252(name);
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view onDisk = entry->d_name;
        // A Windows-1252 byte takes one to three bytes in UTF-8.
        if (onDisk.size() < wanted.size() || onDisk.size() > wanted.size() * 3) continue;
        if (LowerCp1252(Utf8ToCp1252(onDisk)) != wanted) continue;
        const std::string path = folder + std::string(onDisk);
        if (!isKind(path, kind)) continue;
        // readdir's order is arbitrary; the smallest byte order keeps the pick repeatable
        // when several spellings exist side by side.
        if (found.empty() || path < found) found = path;
    }
    ::closedir(dir);
    return found;
}

}  // namespace

bool IsBareFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string_view::npos;
}

std::string FindFileIgnoringCase(const std::string& folder, std::string_view name) {
    return find(folder, name, Kind::File);
}

std::string FindFolderIgnoringCase(const std::string& folder, std::string_view name) {
    std::string path = find(folder, name, Kind::Folder);
    if (!path.empty()) path += '/';
    return path;
}

}  // namespace platform
