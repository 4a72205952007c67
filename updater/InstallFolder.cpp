/*
 * Maps pack paths onto files inside an install folder, then writes all the changed files together.
 * resolve walks each path component against the disk, ignoring case, and records new names in
 * planned_, so later paths that differ only in case get the same name. Stage keeps new contents in
 * memory, and Load and Exists look there before the disk. Commit writes each staged file to a
 * temporary file, renames it into place while a hard link keeps the old file, and rolls every step
 * back on any failure.
 */
#include "updater/InstallFolder.h"

#include "core/MyMem.h"
#include "platform/FileLookup.h"
#include "platform/InstallLayout.h"
#include "platform/Text.h"
#include "updater/UpdatePack.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {
namespace {

// The limit on a single name in bytes, counted after conversion to UTF-8, the form the disk holds.
constexpr std::size_t kMaxName = 255;
// Temporary files sit beside their targets, so the later rename stays within one file system.
constexpr const char* kTempPattern = ".tavupd-XXXXXX";
// A backup is named after its own temporary file, which makes the backup name unique in the folder
// as well.
constexpr const char* kBackupSuffix = ".old";

std::string errnoText() { return std::strerror(errno); }

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Empty when the path cannot be resolved; errno is left set for the caller's message.
std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// Loops over short writes and retries after a signal interruption; returns false, with errno set,
// on any other failure.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // durability only: the renames are done either way
    ::close(fd);
}

}  // namespace

FileSteps SystemFileSteps() {
    return {[](const char* from, const char* to) { return ::rename(from, to); },
            [](const char* path) { return ::unlink(path); }};
}

// Trailing slashes are dropped, but a lone "/" stays. A folder that cannot be resolved leaves
// realRoot_ empty, and every later resolve then refuses. Steps left empty fall back to the system
// calls.
InstallFolder::InstallFolder(const std::string& folder, FileSteps steps) : root_(folder), steps_(std::move(steps)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    realRoot_ = realPath(root_);
    if (!steps_.rename) steps_.rename = SystemFileSteps().rename;
    if (!steps_.unlink) steps_.unlink = SystemFileSteps().unlink;
}

std::string InstallFolder::Resolve(const std::string& packPath) { return resolve(packPath, true); }

// Any refusal becomes the plain joined path. With plan false nothing new is recorded, but names
// planned by earlier Resolve calls are still found.
std::string InstallFolder::Find(const std::string& relativePath) {
    try {
        return resolve(relativePath, false);
    } catch (const PackError&) {
        return root_ + "/" + relativePath;
    }
}

std::string InstallFolder::resolve(const std::string& packPath, bool plan) {
    auto refuse = [&](const std::string& why) { throw PackError("Target " + packPath + " refused: " + why); };
    if (packPath.empty()) refuse("empty path");
    if (packPath.find('\0') != std::string::npos) refuse("a zero byte in the path");
    if (packPath.find(':') != std::string::npos) refuse("a drive or stream name");
    if (packPath.front() == '\\' || packPath.front() == '/') refuse("absolute path");
    if (packPath.back() == '\\' || packPath.back() == '/') refuse("names a folder");
    if (realRoot_.empty()) refuse("the install folder " + root_ + " cannot be resolved");

    std::vector<std::string> parts;
    std::string part;
    // Splits on both separators, and empty and "." components drop out, so "a//./b" gives a and b.
    // The length check runs on the UTF-8 form, where one Windows-1252 byte from 0x80 up can grow
    // to three bytes.
    for (std::size_t i = 0; i <= packPath.size(); ++i) {
        if (i == packPath.size() || packPath[i] == '\\' || packPath[i] == '/') {
            if (part == "..") refuse("a \"..\" component");
            if (platform::Cp1252ToUtf8(part).size() > kMaxName) refuse("a name longer than " + std::to_string(kMaxName) + " bytes");
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else {
            part += packPath[i];
        }
    }
    if (parts.empty()) refuse("names the install folder itself");

    std::string current = root_;
    bool onDisk = true;  // whether current exists; below a new folder everything is new
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string& want = parts[i];  // Windows-1252, as the pack has it
        if (onDisk) {
            const std::string here = current + "/";
            std::string folder = platform::FindFolderIgnoringCase(here, want);
            if (!folder.empty()) folder.pop_back();
            const std::string file = platform::FindFileIgnoringCase(here, want);
            // When both a file and a folder match, the last component prefers the file and inner
            // components prefer the folder.
            const std::string& found = last ? (file.empty() ? folder : file) : (folder.empty() ? file : folder);
            if (!found.empty()) {
                const std::string real = realPath(found);
                if (real.empty()) refuse(found + " cannot be resolved (" + errnoText() + ")");
                // The prefix is compared with a trailing "/", so a sibling such as /games/tav2
                // does not pass as lying inside /games/tav.
                if (real != realRoot_ && real.compare(0, realRoot_.size() + 1, realRoot_ + "/") != 0)
                    refuse(found + " lies outside the install folder");
                if (!last && found == file) refuse(found + " is not a folder");
                if (last && found == folder) refuse(found + " is a folder");
                current = found;
                continue;
            }
            // Neither a file nor a folder, but there: a dangling link, a device, a pipe.
            struct stat st {};
            if (::lstat((here + platform::Cp1252ToUtf8(want)).c_str(), &st) == 0)
                refuse(here + platform::Cp1252ToUtf8(want) + " is not a regular file or folder");
        }
        onDisk = false;
        // From the first missing component on, names come from planned_, keyed by folder path and
        // lower-cased name. Example: with root /g holding data, "Data\New\a.txt" plans New in
        // /g/data and a.txt in /g/data/New. A later "DATA/new/A.TXT" then resolves to the same
        // /g/data/New/a.txt.
        auto& planned = planned_[current];
        const std::string key = platform::LowerCp1252(want);
        const auto hit = std::find_if(planned.begin(), planned.end(), [&](const Planned& p) { return p.key == key; });
        if (hit != planned.end()) {
            if (!last && !hit->folder) refuse(current + "/" + hit->name + " is not a folder");
            if (last && hit->folder) refuse(current + "/" + hit->name + " is a folder");
            current += "/" + hit->name;
            continue;
        }
        const std::string name = platform::Cp1252ToUtf8(want);  // the file system holds UTF-8
        if (plan) planned.push_back({key, name, !last});
        current += "/" + name;
    }
    return current;
}

bool InstallFolder::Exists(const std::string& target) const {
    if (staged_.count(target)) return true;
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool InstallFolder::Load(const std::string& target, TMymem& out) const {
    out.Clear();
    if (const auto it = staged_.find(target); it != staged_.end()) {
        out.WriteBuffer(it->second.data(), static_cast<std::int32_t>(it->second.size()));
        out.SetPosition(0);
        return true;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size == 0) return true;  // the buffer's file load counts an empty file as failed
    const bool ok = out.LoadFromFile(target);
    out.SetPosition(0);
    return ok;
}

// Staging a target again replaces its content but keeps its first place in order_, which is the
// order Commit writes in.
void InstallFolder::Stage(const std::string& target, std::span<const std::uint8_t> content) {
    auto [it, fresh] = staged_.try_emplace(target);
    it->second.assign(content.begin(), content.end());
    if (fresh) order_.push_back(target);
}

// Compares case-insensitively against the client and updater programs, so a new file at either
// path is created executable.
bool InstallFolder::isProgram(const std::string& target) const {
    return platform::CompareTextCp1252(target, root_ + "/" + platform::kClientProgramPath) == 0 ||
           platform::CompareTextCp1252(target, root_ + "/" + platform::kUpdaterProgramName) == 0;
}

bool InstallFolder::Commit(std::string& reason) {
    struct Pending {
        std::string target;
        std::string temp;
        std::string backup;  // a second name of the old file while the new one takes its place
        bool replaced = false;
    };
    std::vector<Pending> pending;
    std::vector<std::string> createdFolders;

    // Rolls back in reverse order. A replaced file without a backup was new and is removed, and a
    // replaced file with a backup gets its old content back by rename. An entry not yet replaced
    // only loses its temporary and backup names. Folders are removed deepest first, and rmdir
    // leaves any that still hold files.
    auto undo = [&](const std::string& why) {
        reason = why;
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            if (it->replaced && it->backup.empty()) {
                ::unlink(it->target.c_str());  // it did not exist before
            } else if (it->replaced) {
                // Should even this fail, the old content stays under the second name.
                if (::rename(it->backup.c_str(), it->target.c_str()) != 0)
                    reason += "; the old " + it->target + " is left as " + it->backup + " (" + errnoText() + ")";
            } else {
                if (!it->temp.empty()) ::unlink(it->temp.c_str());
                if (!it->backup.empty()) ::unlink(it->backup.c_str());
            }
        }
        for (auto it = createdFolders.rbegin(); it != createdFolders.rend(); ++it) ::rmdir(it->c_str());
        return false;
    };

    // umask can only be read by setting it, so it is set and restored straight away; new files
    // then get 0666 or 0777 less this mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const std::string& target : order_) {
        // Folders along the path, from the install folder down.
        const std::string parent = parentOf(target);
        // Tries each prefix that ends at a "/" or at the end of parent: root /g with parent /g/a/b
        // tries /g/a, then /g/a/b. EEXIST counts as success, and only folders created here are
        // undone.
        for (std::size_t at = root_.size() + 1; at <= parent.size(); ++at) {
            if (at != parent.size() && parent[at] != '/') continue;
            const std::string dir = parent.substr(0, at);
            if (::mkdir(dir.c_str(), 0777) == 0) {
                createdFolders.push_back(dir);
            } else if (errno != EEXIST) {
                return undo("cannot create the folder " + dir + " (" + errnoText() + ")");
            }
        }
        Pending p;
        p.target = target;
        p.temp = parent + "/" + kTempPattern;
        const int fd = ::mkostemp(p.temp.data(), O_CLOEXEC);
        if (fd < 0) return undo("cannot create a temporary file in " + parent + " (" + errnoText() + ")");
        // Pushed before the write, so undo removes the temporary file on any later failure.
        pending.push_back(p);
        struct stat old {};
        // An existing target's permission bits are copied; stat follows links, so the bits come
        // from the file a link points to.
        if (::stat(target.c_str(), &old) == 0) {
            ::fchmod(fd, old.st_mode & 07777);
            if (::geteuid() == 0) (void)!::fchown(fd, old.st_uid, old.st_gid);  // root updating a user's install
        } else {
            ::fchmod(fd, (isProgram(target) ? 0777 : 0666) & ~mask);
        }
        const auto& content = staged_.at(target);
        bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
        // close may change errno, so the error from the write or fsync is kept for the message.
        const int writeErrno = errno;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            errno = writeErrno;
            return undo("cannot write " + target + " (" + errnoText() + ")");
        }
    }
    for (Pending& p : pending) {
        struct stat st {};
        // The hard link gives the old entry a second name, so the rename can replace the target
        // and undo can still bring the old one back.
        if (::lstat(p.target.c_str(), &st) == 0) {
            p.backup = p.temp + kBackupSuffix;
            if (::link(p.target.c_str(), p.backup.c_str()) != 0) {
                const std::string why = "cannot keep the old " + p.target + " (" + errnoText() + ")";
                // Cleared because no backup exists, so undo removes only the temporary file for
                // this entry.
                p.backup.clear();
                return undo(why);
            }
        }
        // steps_.rename lets a test make this step fail; undo then restores every earlier target
        // from its backup.
        if (steps_.rename(p.temp.c_str(), p.target.c_str()) != 0)
            return undo("cannot move the new " + p.target + " into place (" + errnoText() + ")");
        p.replaced = true;
        p.temp.clear();
    }
    // Backups are deleted only after every rename has succeeded; the folders are synced
    // afterwards.
    for (Pending& p : pending)
        if (!p.backup.empty()) ::unlink(p.backup.c_str());
    for (const Pending& p : pending) syncFolder(parentOf(p.target));
    return true;
}

}  // namespace updater
