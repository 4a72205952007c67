/*
 * Splits and trims field lists, names message codes, computes the time-zone bias and writes log
 * files in the Logs folder beside the program. WriteLog resolves a name through LogFilePath and
 * may rotate an oversized file by renaming it to a stamped name from rotatedName. It then hands a
 * stamped line to AppendStampedLine. AppendStampedLine and AppendLine both reach the disk through
 * appendBytes, which opens, appends and closes the file for each line. Write failures end in
 * noteLogFailure, which prints only the first one on stderr, so no log routine raises to its
 * caller.
 */
#include "lobby/net/MessageFields.h"

#include "lobby/net/LobbyMessages.h"
#include "platform/FileLookup.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Control bytes and the space count as trimmable. The unsigned cast keeps bytes from 0x80 up,
// which are negative as plain char, from being trimmed.
bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
    return s;
}

struct LocalNow {
    std::tm tm{};
    int millis = 0;
};

// tm stays all zero when localtime_r fails. millis is the nanosecond part divided by a million,
// e.g. 123456789 ns gives 123.
LocalNow localNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    LocalNow now;
    const std::time_t secs = ts.tv_sec;
    if (!localtime_r(&secs, &now.tm)) now.tm = std::tm{};
    now.millis = static_cast<int>(ts.tv_nsec / 1000000);
    return now;
}

// A log line that cannot be written is given up on: the program must go on whatever the disk
// does. The first failure is still told on stderr so a missing log has a visible cause.
void noteLogFailure(const std::string& path, const char* reason) noexcept {
    // One flag for the whole process: after the first report, no later failure on any path is
    // printed.
    static bool told = false;
    if (told) return;
    told = true;
    std::fprintf(stderr, "log not written (%s): %s\n", path.c_str(), reason);
}

// write may take fewer bytes than offered, so the rest is sent in further rounds. EINTR retries;
// any other error returns false with errno left for the caller's strerror.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// One open, append and close per line, so another program may read or move the file between
// lines.
void appendBytes(const std::string& path, std::string_view bytes) {
    if (path.empty()) return;
    // O_APPEND puts each write at the file's current end even if another program appended
    // meanwhile. O_CREAT makes a missing file with mode 0644.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        noteLogFailure(path, std::strerror(errno));
        return;
    }
    if (!writeAll(fd, bytes)) noteLogFailure(path, std::strerror(errno));
    ::close(fd);
}

// lstat does not follow links, so even a dangling link counts as taken and is not chosen as a
// rotation target.
bool exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// Only a regular file (following links) is measured for rotation.
bool isRegularFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Splits at the last slash and then at the last dot of the name alone, so dots in directories do
// not count. With no slash, slash + 1 is 0 and the directory is empty. "Logs/Messages.txt" becomes
// "Logs/Messages_yyyymmdd_hhnnss.txt".
std::string rotatedName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string dir = path.substr(0, slash + 1);
    const std::string name = path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    const LocalNow now = localNow();
    // Room for any values of the fields, so an optimising build sees nothing cut.
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d", now.tm.tm_year + 1900, now.tm.tm_mon + 1,
                  now.tm.tm_mday, now.tm.tm_hour, now.tm.tm_min, now.tm.tm_sec);
    std::string target = dir + stem + stamp + ext;
    // Two rotations within one second must not rename the second file over the first.
    for (int n = 2; exists(target) && n < 1000; ++n) target = dir + stem + stamp + "_" + std::to_string(n) + ext;
    return target;
}

}  // namespace

// --- Fields ---

void SplitToList(std::string_view text, std::vector<std::string>& list, char separator, bool clearFirst) {
    // Each piece is trimmed after splitting, so blanks around a separator never reach the list.
    if (clearFirst) list.clear();
    for (const std::string& piece : SplitText(text, std::string_view(&separator, 1)))
        list.emplace_back(trim(piece));
}

std::string MessageCodeName(std::uint8_t code) {
    // A code with no logged name falls back to its number, e.g. code 200 gives "200".
    const std::string_view name = LobbyMessages::LoggedName(code);
    return name.empty() ? std::to_string(code) : std::string(name);
}

// --- Time ---

std::int32_t TimeZoneBias(std::time_t at) {
    std::tm tm{};
    if (!localtime_r(&at, &tm)) return 0;
    // tm_gmtoff is seconds east of UTC, so +3600 gives -60. A failed conversion gives 0, as for
    // UTC.
    return static_cast<std::int32_t>(-(tm.tm_gmtoff / 60));
}

std::int32_t TimeZoneBias() { return TimeZoneBias(std::time(nullptr)); }

// --- Logs ---

std::string LogFolder() { return ExeFolder() + std::string(kLogFolderName); }

std::string LogFilePath(std::string_view fileName) {
    // A zero byte would cut the name short at the system call.
    if (!platform::IsBareFileName(fileName) || fileName.find('\0') != std::string_view::npos) return {};
    const std::string folder = LogFolder() + "/";
    // A case-insensitive match lets an existing file with other letter case be reused. Otherwise
    // the name is passed through Cp1252ToUtf8 before joining the folder.
    std::string found = platform::FindFileIgnoringCase(folder, fileName);
    return found.empty() ? folder + platform::Cp1252ToUtf8(fileName) : found;
}

void WriteLog(std::string_view fileName, std::string_view text, std::int64_t maxSize) {
    if (fileName.empty()) return;
    std::string path;
    try {
        std::error_code ec;
        // The error_code overload keeps a failed creation from raising; the later open reports the
        // failure instead.
        std::filesystem::create_directories(LogFolder(), ec);
        path = LogFilePath(fileName);
        if (path.empty()) {
            noteLogFailure(std::string(fileName), "not a plain file name");
            return;
        }
        // GetFileSize64 gives -1 on failure, which never exceeds a positive maxSize, so an
        // unreadable size means no rotation.
        if (maxSize > 0 && isRegularFile(path) && GetFileSize64(path) > maxSize) {
            // A failed rename only means the file grows on; the line is still written.
            (void)std::rename(path.c_str(), rotatedName(path).c_str());
        }
        // Writes to the original path, which after a successful rename names a fresh file.
        AppendStampedLine(path, text);
    } catch (const std::exception& e) {
        noteLogFailure(path, e.what());
    }
}

void AppendStampedLine(const std::string& path, std::string_view text) {
    if (path.empty()) return;
    try {
        std::string line = LogTimeStamp();
        // Gives lines like "dd.mm.yyyy hh:nn:ss.zzz  text" ending in CR LF.
        line.append("  ").append(text).append("\r\n");
        appendBytes(path, line);
    } catch (const std::exception& e) {
        noteLogFailure(path, e.what());
    }
}

void AppendLine(const std::string& path, std::string_view line) {
    if (path.empty()) return;
    try {
        std::string bytes(line);
        bytes.append("\r\n");
        appendBytes(path, bytes);
    } catch (const std::exception& e) {
        noteLogFailure(path, e.what());
    }
}

std::string LogTimeStamp() {
    const LocalNow now = localNow();
    char out[40];
    std::snprintf(out, sizeof out, "%02d.%02d.%04d %02d:%02d:%02d.%03d", now.tm.tm_mday, now.tm.tm_mon + 1,
                  now.tm.tm_year + 1900, now.tm.tm_hour, now.tm.tm_min, now.tm.tm_sec, now.millis);
    return out;
}

std::int64_t GetFileSize64(const std::string& path) {
    struct stat st{};
    // -1 keeps a failed lookup apart from an empty file, whose size is 0.
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}
