/*
 * Collects a file that arrives in pieces and swaps it in for a file in the install folder. Start
 * checks the name and size and resets the counters without touching the disk. AddData checks each
 * piece against the announced size, opens a temporary file on the first non-empty piece and writes
 * the piece straight to it. Once the count reaches the size it calls Save, which flushes and
 * closes the temporary file and renames it over the target. Drop, which every failure path
 * reaches, closes and deletes any temporary file and returns to idle, so Start must come before
 * AddData.
 */
#include "core/MyFile.h"

#include "core/Exception.h"
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "platform/FileLookup.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Eight characters picked from the 36 letters and digits (sizeof counts the closing zero, hence
// the minus 2, giving indexes 0 to 35); the generator is seeded once and shared by all calls.
std::string randomTag() {
    static std::mt19937 source(std::random_device{}());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string tag(8, 'x');
    for (char& c : tag) c = kLetters[pick(source)];
    return tag;
}

// write may take fewer bytes than asked, so the rest is sent again; an interrupted call is
// retried, and any other failure returns false with errno left as write set it.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

TFile::TFile() = default;
TFile::~TFile() { Drop(); }

// Drop comes first, so a refused name or size leaves the object idle. Only the part after the last
// "/" or "\" is kept: "pack/../x.bin" gives "x.bin".
void TFile::Start(const std::string& name, std::int32_t size) {
    Drop();
    const auto slash = name.find_last_of("/\\");
    std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!platform::IsBareFileName(fileName)) throw Exception("File name refused in TFile.Start (" + name + ")");
    if (size < 0)
        throw Exception("Data error in TFile.Start (" + name + "): size " + std::to_string(size));
    name_ = name;
    fileName_ = std::move(fileName);
    size_ = size;
    received_ = 0;
    begun_ = true;
}

// O_EXCL makes the open fail on any existing file or link, so only a fresh name is taken; a clash
// (EEXIST) tries a new random tag, up to 16 times, and any other error gives up at once.
bool TFile::openTemporary() {
    if (fd_ >= 0) return true;
    // A name of our own beside the target, made new (never an existing file or link); the
    // ending keeps the updater from taking a half file for a pack.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string path = FileRoot() + fileName_ + "." + randomTag() + ".part";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            tempPath_ = path;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// tempPath_ is cleared by Save after a successful rename, so this never deletes the file that was
// put in place.
void TFile::closeTemporary() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) (void)::unlink(tempPath_.c_str());
    tempPath_.clear();
}

// The sum is taken in 64 bits, so a huge piece cannot wrap past the announced size. Example: size
// 10, 6 received, a 5-byte piece makes 11 and is refused; with size 0, the first empty piece makes
// 0 and goes straight to Save.
std::int32_t TFile::AddData(std::string_view piece) {
    if (!begun_) throw Exception("Data error in TFile.AddData: no file begun for " + std::to_string(piece.size()) + " bytes");
    const std::int64_t received = static_cast<std::int64_t>(received_) + static_cast<std::int64_t>(piece.size());
    if (received > size_ || (piece.empty() && received < size_)) {
        const std::string name = name_;
        Drop();
        throw Exception("Data error in TFile.AddData (" + name + "): " +
                        (piece.empty() ? "an empty piece" : std::to_string(received) + " bytes") + " of " +
                        std::to_string(size_));
    }
    const std::string target = FileRoot() + fileName_;
    if (!piece.empty()) {
        // The error text is read before Drop, whose close and unlink can change errno.
        if (!openTemporary() || !writeAll(fd_, piece.data(), piece.size())) {
            const std::string why = SystemErrorText();
            Drop();
            throw Exception("Failed to save file " + target + " (" + why + ")");
        }
    }
    // The cast cannot overflow: received is at most size_, which is an int32.
    received_ = static_cast<std::int32_t>(received);
    if (received < size_) return received_;
    // Save has already dropped the file by the time it returns, so the object is idle on either
    // outcome.
    if (!Save()) throw Exception("Failed to save file " + target + " (" + SystemErrorText() + ")");
    return 0;
}

void TFile::Drop() {
    closeTemporary();
    name_.clear();
    fileName_.clear();
    size_ = 0;
    received_ = 0;
    begun_ = false;
}

// With no bytes written, openTemporary still makes an empty temporary file, so an empty file
// replaces the target.
bool TFile::Save() {
    if (!begun_) return false;
    bool ok = openTemporary();
    // The bytes are on the disk before the name points at them.
    if (ok) ok = ::fsync(fd_) == 0;
    // The first failure's errno is kept; a failing close replaces it only when fsync had
    // succeeded.
    int error = errno;
    if (fd_ >= 0 && ::close(fd_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    fd_ = -1;
    if (ok) {
        std::string fileName = fileName_;
        const std::string target = FileRoot() + fileName;
        // A read-only old file must not stand in the way of the new one.
        struct stat st {};
        // Only the permission bits (07777) are kept, with owner write added.
        if (::stat(target.c_str(), &st) == 0) (void)::chmod(target.c_str(), (st.st_mode & 07777) | S_IWUSR);
        if (::unlink(target.c_str()) != 0 && fileName.size() >= 4) {
            // A program file that cannot be replaced (running, or not there) is written
            // beside it; the updater takes it from there.
            std::string ext = fileName.substr(fileName.size() - 4);
            // Only A to Z fold, so "Client.EXE" is matched and becomes "Client.ext" below.
            for (char& c : ext) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
            if (ext == ".exe") fileName.replace(fileName.size() - 3, 3, "ext");
        }
        ok = ::rename(tempPath_.c_str(), (FileRoot() + fileName).c_str()) == 0;
        // Clearing the path keeps Drop from deleting the file now under the target's name.
        if (ok) tempPath_.clear();
        error = errno;
    }
    Drop();
    // Drop's close and unlink may overwrite errno; the saved cause is put back for the caller's
    // SystemErrorText.
    errno = error;
    return ok;
}
