/*
 * Test helpers that write update packs byte by byte and that set up and inspect real folders on
 * disk. PackBuilder appends entries to one content buffer in call order. file() or fileDeclaring()
 * then wraps that buffer as a pack file: a 4-byte declared length followed by a zlib stream of
 * stored blocks from storedZlib, so every byte the reader meets is fixed. TempFolder gives a test
 * a new folder that its destructor deletes. snapshot records every name under a folder with its
 * kind, mode and content, so two states can be compared.
 */
#pragma once
// Builders for update packs, written byte by byte, and a throw-away install folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace updtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Appends v as four little-endian bytes, so 0x01020304 gives 04 03 02 01.
inline void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Adds whole little-endian words modulo 2^32 and ignores 1 to 3 trailing bytes, as the WordSum
// tests expect of the reader.
inline std::uint32_t wordSumOf(const Bytes& b) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 4 <= b.size(); i += 4)
        sum += static_cast<std::uint32_t>(b[i]) | (static_cast<std::uint32_t>(b[i + 1]) << 8) |
               (static_cast<std::uint32_t>(b[i + 2]) << 16) | (static_cast<std::uint32_t>(b[i + 3]) << 24);
    return sum;
}

// A zlib stream of stored (level 0) blocks, so the bytes of the pack are known exactly.
inline Bytes storedZlib(const Bytes& data) {
    // Zlib header for deflate with a 32K window and no dictionary; 0x7801 is a multiple of 31, as
    // the header check requires.
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    // A do-while, so empty data still gets one final empty block and the stream stays valid.
    do {
        // A stored block holds at most 65535 bytes, so 70000 bytes become a block of 65535 and a
        // final one of 4465.
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        // The BFINAL bit with BTYPE 00; a stored block then pads to a byte boundary, so the whole
        // header byte is 1 on the last block and 0 before it.
        out.push_back(at + n == data.size() ? 1 : 0);
        // LEN goes out little-endian, followed by its ones' complement NLEN, which the inflater
        // checks against it.
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n));
        out.push_back(static_cast<std::uint8_t>(~n >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    // adler32(0, nullptr, 0) gives the starting value 1; the checksum covers the uncompressed data
    // and is written big-endian, unlike the pack's own fields.
    const uLong a = adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(a >> shift));
    return out;
}

// The expanded content of a pack, entry by entry.
class PackBuilder {
public:
    // Kind 0: the content length, a second 4-byte field written as 0, then the bytes.
    PackBuilder& whole(const std::string& path, const Bytes& content) {
        header(path, 0);
        put32(content_, static_cast<std::uint32_t>(content.size()));
        put32(content_, 0);
        append(content);
        return *this;
    }
    PackBuilder& whole(const std::string& path, const std::string& content) { return whole(path, bytesOf(content)); }
    // items: section, key, value, ... each ended by the byte 1
    PackBuilder& ini(const std::string& path, const std::vector<std::string>& fields) {
        // Each field is followed by byte 1, so {"s", "k", "v"} becomes a text of length 6.
        std::string text;
        for (const std::string& f : fields) text += f + '\x01';
        return iniText(path, text);
    }
    // Kind 2 with the text exactly as given, for text that ini() cannot build.
    PackBuilder& iniText(const std::string& path, const std::string& text) {
        header(path, 2);
        put32(content_, static_cast<std::uint32_t>(text.size()));
        append(bytesOf(text));
        return *this;
    }
    // The fields go in the order oldSum, newSum, program length, newLength, then the program; kind
    // defaults to 1, but any byte may be given.
    PackBuilder& patch(const std::string& path, std::uint32_t oldSum, std::uint32_t newSum, std::uint32_t newLength,
                       const Bytes& program, std::uint8_t kind = 1) {
        header(path, kind);
        put32(content_, oldSum);
        put32(content_, newSum);
        put32(content_, static_cast<std::uint32_t>(program.size()));
        put32(content_, newLength);
        append(program);
        return *this;
    }
    // A patch from old to expected, with sums and length taken from them.
    PackBuilder& patchFor(const std::string& path, const Bytes& old, const Bytes& expected, const Bytes& program) {
        return patch(path, wordSumOf(old), wordSumOf(expected), static_cast<std::uint32_t>(expected.size()), program);
    }
    // Appends bytes with no framing, for content the other builders cannot produce.
    PackBuilder& raw(const Bytes& b) {
        append(b);
        return *this;
    }
    const Bytes& content() const { return content_; }

    // The pack file: the declared length, then the stream.
    Bytes file() const { return fileDeclaring(static_cast<std::int32_t>(content_.size())); }
    // Puts any declared length before the true stream; a negative value goes out as its two's
    // complement, so -1 becomes FF FF FF FF.
    Bytes fileDeclaring(std::int32_t declared) const {
        Bytes out;
        put32(out, static_cast<std::uint32_t>(declared));
        const Bytes z = storedZlib(content_);
        out.insert(out.end(), z.begin(), z.end());
        return out;
    }

private:
    // The path length takes a single byte, followed by the path and then the kind byte.
    void header(const std::string& path, std::uint8_t kind) {
        content_.push_back(static_cast<std::uint8_t>(path.size()));
        append(bytesOf(path));
        content_.push_back(kind);
    }
    void append(const Bytes& b) { content_.insert(content_.end(), b.begin(), b.end()); }
    // The expanded content, with entries in call order.
    Bytes content_;
};

inline void writeFile(const std::string& path, const Bytes& b, mode_t mode = 0644) {
    {
        // The stream lives in its own block, so it is flushed and closed before chmod; a failed
        // ASSERT returns only from this helper, and the calling test goes on.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}
inline void writeFile(const std::string& path, const std::string& s, mode_t mode = 0644) {
    writeFile(path, bytesOf(s), mode);
}

// A missing file yields an empty string rather than an error.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Uses lstat, so a dangling symbolic link still counts as present.
inline bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Follows links and keeps the permission, setuid, setgid and sticky bits; a path that cannot be
// stat'ed gives 0.
inline mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every name under a folder with its kind, mode and content (or link target), so that
// "nothing changed" can be compared byte for byte.
using Snapshot = std::map<std::string, std::string>;
// Keys are paths relative to the starting folder, joined with '/', and the map orders them by
// name, so the order readdir returns does not matter. A link records only its target, up to 4095
// bytes.
inline void snapshotInto(const std::string& dir, const std::string& rel, Snapshot& out) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = dir + "/" + name;
        const std::string key = rel + name;
        struct stat st {};
        ::lstat(full.c_str(), &st);
        const std::string mode = std::to_string(st.st_mode & 07777);
        if (S_ISLNK(st.st_mode)) {
            char target[4096] = {};
            const ssize_t n = ::readlink(full.c_str(), target, sizeof target - 1);
            out[key] = "link " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        } else if (S_ISDIR(st.st_mode)) {
            out[key] = "dir " + mode;
            // Recurses after recording the folder itself, with the key plus '/' as the prefix for
            // its contents.
            snapshotInto(full, key + "/", out);
        } else {
            out[key] = "file " + mode + " " + readFile(full);
        }
    }
    ::closedir(d);
}
inline Snapshot snapshot(const std::string& dir) {
    Snapshot s;
    snapshotInto(dir, "", s);
    return s;
}

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        // Falls back to /tmp when TMPDIR is unset or empty.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavupd-test-XXXXXX";
        // mkdtemp replaces the six X's in place and creates the folder with mode 0700.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempFolder() { removeAll(path_); }
    // Copying is disabled, so only one destructor removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    // Works depth first, emptying each folder before rmdir, which removes only an empty folder;
    // lstat keeps links to folders from being followed, so they are unlinked instead. Failures are
    // ignored.
    static void removeAll(const std::string& dir) {
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                const std::string full = dir + "/" + name;
                struct stat st {};
                if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                    removeAll(full);
                } else {
                    ::unlink(full.c_str());
                }
            }
            ::closedir(d);
        }
        ::rmdir(dir.c_str());
    }
    std::string path_;
};

}  // namespace updtest
