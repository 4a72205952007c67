/*
 * A growable byte buffer with a size, a capacity and a cursor, plus file and byte helpers. Reads
 * check the bounds through need and take values little-endian at the cursor, moving it on. Every
 * write goes through advanceForWrite, which grows the size, and the capacity through SetSize and
 * adjustStorage, then returns where the bytes go. Capacity is whole 4096-byte pages, at least one
 * page and at most the int32 limit; new memory is zeroed and it never shrinks. The free functions
 * handle files written through a temporary file, XOR masking with a 4-byte key, and errno text.
 */
#include "core/MyMem.h"

#include "core/Exception.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kPage = 4096;
constexpr std::int64_t kMinCapacity = 1024;

// Rounds up to a whole page: 1024 gives 4096 and 4097 gives 8192.
std::int64_t roundToPages(std::int64_t n) { return (n + kPage - 1) / kPage * kPage; }

// Short writes send the rest again; EINTR is retried, and any other error returns false with errno
// from write.
bool writeAll(int fd, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The minimum of 1024 bytes rounds to one 4096-byte page.
TMymem::TMymem() { adjustStorage(kMinCapacity); }

TMymem::~TMymem() { std::free(storage_); }

// A position beyond the size is allowed: reads there fail, and writes first extend the size.
void TMymem::SetPosition(std::int32_t offset) {
    if (offset < 0) throw Exception("Negative position in SetPosition (" + std::to_string(offset) + ")");
    position_ = offset;
}

// calloc and the memset after realloc zero all new capacity, so bytes past the old capacity read
// as 0. ENOMEM is set for the over-limit case so that SystemErrorText names a cause; if realloc
// fails, the old storage and capacity stay.
void TMymem::adjustStorage(std::int64_t target) {
    if (target <= capacity_) return;  // the capacity never shrinks while the buffer lives
    const std::int64_t rounded = roundToPages(target);
    if (rounded > std::numeric_limits<std::int32_t>::max()) {
        errno = ENOMEM;
        throw Exception(std::string(storage_ ? "Failed to re-allocate memory (" : "Failed to allocate memory (") +
                        std::to_string(target) + ") " + SystemErrorText());
    }
    if (!storage_) {
        auto* fresh = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(rounded), 1));
        if (!fresh) throw Exception("Failed to allocate memory (" + std::to_string(target) + ") " + SystemErrorText());
        storage_ = fresh;
    } else {
        auto* moved = static_cast<std::uint8_t*>(std::realloc(storage_, static_cast<std::size_t>(rounded)));
        if (!moved) throw Exception("Failed to re-allocate memory (" + std::to_string(target) + ") " + SystemErrorText());
        std::memset(moved + capacity_, 0, static_cast<std::size_t>(rounded - capacity_));
        storage_ = moved;
    }
    capacity_ = static_cast<std::int32_t>(rounded);
}

void TMymem::SetSize(std::int32_t n) {
    if (n < 0) throw Exception("Negative size in SetSize (" + std::to_string(n) + ")");
    std::int64_t target = n;
    // Growing an existing buffer asks for half as much again, so repeated small growth reallocates
    // rarely. Example: size 100, SetSize(5000) asks for 7500, giving 8192. Sizing from 0, or with
    // exactSize_ set, asks for exactly n.
    if (size_ != 0 && !exactSize_) target = static_cast<std::int64_t>(n) + n / 2;
    if (target < kMinCapacity) target = kMinCapacity;
    adjustStorage(target);
    size_ = n;
    // Shrinking pulls the cursor back to the new end.
    if (position_ > n) position_ = n;
}

void TMymem::Reserve(std::int32_t n) {
    if (n > capacity_) adjustStorage(n);
}

// position_ > size_ is tested first, so size_ - position_ is never negative when count is compared
// to it.
void TMymem::need(std::int32_t count, const char* op) const {
    // Compared as a difference: position + count could wrap.
    if (count < 0 || position_ > size_ || count > size_ - position_)
        throw Exception(std::string("Read past end in ") + op + " (position " + std::to_string(position_) +
                        ", count " + std::to_string(count) + ", size " + std::to_string(size_) + ")");
}

std::uint8_t TMymem::ReadByte() {
    need(1, "ReadByte");
    return storage_[position_++];
}

// Little-endian: bytes 01 02 give 0x0201.
std::uint16_t TMymem::ReadWord() {
    need(2, "ReadWord");
    const std::uint8_t* p = storage_ + position_;
    position_ += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t TMymem::ReadInt24() {
    need(3, "ReadInt24");
    const std::uint8_t* p = storage_ + position_;
    position_ += 3;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}

std::uint32_t TMymem::ReadInt() {
    need(4, "ReadInt");
    const std::uint8_t* p = storage_ + position_;
    position_ += 4;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string TMymem::ReadString(std::int32_t count) {
    need(count, "ReadString");
    std::string s(reinterpret_cast<const char*>(storage_ + position_), static_cast<std::size_t>(count));
    position_ += count;
    return s;
}

void TMymem::ReadBuffer(void* dest, std::int32_t count) {
    need(count, "ReadBuffer");
    if (count > 0) std::memcpy(dest, storage_ + position_, static_cast<std::size_t>(count));
    position_ += count;
}

void TMymem::ReadToMem(TMymem& other, std::int32_t count) {
    need(count, "ReadToMem");
    if (&other == this) throw Exception("ReadToMem into the same buffer");
    other.WriteBuffer(storage_ + position_, count);
    position_ += count;
}

std::uint8_t TMymem::GetByte(std::int32_t offset) const {
    if (offset < 0 || offset >= size_)
        throw Exception("Offset outside buffer in GetByte (" + std::to_string(offset) + ")");
    return storage_[offset];
}

// The index counts 4-byte words from the start of the buffer, not from the cursor. The offset is
// computed in 64 bits so that a large index cannot wrap; index 2 reads bytes 8 to 11.
std::uint32_t TMymem::GetDWord(std::int32_t index) const {
    const std::int64_t offset = static_cast<std::int64_t>(index) * 4;
    if (index < 0 || offset + 4 > size_)
        throw Exception("Index outside buffer in GetDWord (" + std::to_string(index) + ")");
    const std::uint8_t* p = storage_ + offset;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The returned pointer is valid only until the next growth. Within capacity only the size moves;
// beyond it SetSize may move the storage, which is why the pointer is taken afterwards.
std::uint8_t* TMymem::advanceForWrite(std::int32_t count) {
    if (count < 0) throw Exception("Negative count in write (" + std::to_string(count) + ")");
    const std::int64_t end = static_cast<std::int64_t>(position_) + count;
    if (end > std::numeric_limits<std::int32_t>::max())
        throw Exception("Failed to re-allocate memory (" + std::to_string(end) + ") buffer limit");
    // Writing inside the current size only overwrites; the size grows only when the write reaches
    // past it.
    if (end > size_) {
        if (end > capacity_) {
            SetSize(static_cast<std::int32_t>(end));
        } else {
            size_ = static_cast<std::int32_t>(end);
        }
    }
    std::uint8_t* at = storage_ + position_;
    position_ = static_cast<std::int32_t>(end);
    return at;
}

void TMymem::WriteByte(std::uint8_t v) { *advanceForWrite(1) = v; }

void TMymem::WriteWord(std::uint16_t v) {
    std::uint8_t* p = advanceForWrite(2);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void TMymem::WriteInt24(std::uint32_t v) {
    std::uint8_t* p = advanceForWrite(3);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
}

void TMymem::WriteInt(std::uint32_t v) {
    std::uint8_t* p = advanceForWrite(4);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void TMymem::WriteBuffer(const void* source, std::int32_t count) {
    if (count == 0) return;
    // The source may point into this very buffer, which growth can move.
    const std::uint8_t* src = static_cast<const std::uint8_t*>(source);
    // A source inside this buffer is kept as an offset, since growth can move the storage. memmove
    // handles the overlap of source and destination.
    if (src >= storage_ && src < storage_ + capacity_) {
        const std::ptrdiff_t offset = src - storage_;
        std::uint8_t* at = advanceForWrite(count);
        std::memmove(at, storage_ + offset, static_cast<std::size_t>(count));
        return;
    }
    std::memcpy(advanceForWrite(count), src, static_cast<std::size_t>(count));
}

void TMymem::WriteString(std::string_view s) {
    WriteBuffer(s.data(), static_cast<std::int32_t>(s.size()));
}

void TMymem::Fill(std::uint8_t value, std::int32_t count) {
    if (count == 0) return;
    std::memset(advanceForWrite(count), value, static_cast<std::size_t>(count));
}

// Opens a gap of count bytes at the cursor by moving the tail up; the gap still holds its old
// bytes until the caller writes over them. Example: size 10, cursor 4, Insert(3): bytes 4 to 9
// move to 7 to 12, the size becomes 13 and the cursor stays at 4.
void TMymem::Insert(std::int32_t count) {
    if (count < 0) throw Exception("Negative count in Insert (" + std::to_string(count) + ")");
    if (count == 0) return;
    const std::int32_t at = position_;
    if (at > size_) {  // a cursor beyond the size first extends it, as a write would
        position_ = size_;
        Fill(0, at - size_);
    }
    const std::int32_t tail = size_ - at;
    position_ = size_;
    advanceForWrite(count);
    std::memmove(storage_ + at + count, storage_ + at, static_cast<std::size_t>(tail));
    position_ = at;
}

// Removes count bytes at the cursor by moving the tail down; the cursor and the capacity stay.
void TMymem::Delete(std::int32_t count) {
    if (count < 0 || position_ > size_ || count > size_ - position_)
        throw Exception("Delete past end (position " + std::to_string(position_) + ", count " +
                        std::to_string(count) + ", size " + std::to_string(size_) + ")");
    std::memmove(storage_ + position_, storage_ + position_ + count,
                 static_cast<std::size_t>(size_ - position_ - count));
    size_ -= count;
}

// Works in place and does not move the cursor; the key starts with its low byte at the cursor.
void TMymem::Xor(std::uint32_t key, std::int32_t count) {
    if (count == 0) return;
    need(count, "Xor");
    XorBuffer(key, storage_ + position_, count);
}

// The search starts at the cursor, but the result is an offset from the buffer's start; empty text
// or a cursor at or past the end gives -1.
std::int32_t TMymem::Find(std::string_view text) const {
    if (text.empty() || position_ >= size_) return -1;
    const std::string_view hay(reinterpret_cast<const char*>(storage_), static_cast<std::size_t>(size_));
    const auto at = hay.find(text, static_cast<std::size_t>(position_));
    return at == std::string_view::npos ? -1 : static_cast<std::int32_t>(at);
}

// The file is read in at the cursor, keeping bytes before it, and the cursor does not move. Only
// regular files are read, and only when position plus length stays within int32. An empty file
// returns false, and a short read returns false with part of the data already in.
bool TMymem::LoadFromFile(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > std::numeric_limits<std::int32_t>::max() - position_) {
        ::close(fd);
        return false;
    }
    const auto length = static_cast<std::int32_t>(st.st_size);
    try {
        // The descriptor is closed before the allocation failure is passed on.
        if (size_ < position_ + length) SetSize(position_ + length);
    } catch (const Exception&) {
        ::close(fd);
        throw;
    }
    if (length == 0) {
        ::close(fd);
        return false;
    }
    std::int32_t got = 0;
    while (got < length) {
        const ssize_t n = ::read(fd, storage_ + position_ + got, static_cast<std::size_t>(length - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::int32_t>(n);
    }
    ::close(fd);
    return got == length;
}

// Saves the whole buffer, whatever the cursor.
bool TMymem::SaveToFile(const std::string& name) {
    const std::span<const std::uint8_t> whole(storage_, static_cast<std::size_t>(size_));
    return SavePiecesToFile(name, {&whole, 1});
}

// The pieces go into a new file beside the target, which is flushed and then renamed over it, so
// the target holds either the old bytes or all the new ones. mkstemp creates the file with mode
// 0600, hence the explicit mode set below.
bool SavePiecesToFile(const std::string& name, std::span<const std::span<const std::uint8_t>> pieces) {
    std::string temp = name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Keep the old file's mode (a program file must stay executable); a new file gets the
    // mode an ordinary create would give.
    struct stat old {};
    if (::stat(name.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // umask can only be read by setting it, so the old mask is put straight back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = true;
    for (const std::span<const std::uint8_t> piece : pieces)
        if (ok && !piece.empty()) ok = writeAll(fd, piece.data(), piece.size());
    ok = ok && ::fsync(fd) == 0;
    // close is called even after a failed write, so the descriptor is never left open.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), name.c_str()) == 0;
    if (!ok) {
        // unlink may change errno; the cause of the failure is restored for the caller.
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    return true;
}

// Without O_CREAT a missing file gives false. The whole buffer is appended, whatever the cursor.
bool TMymem::AppendToFile(const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = writeAll(fd, storage_, static_cast<std::size_t>(size_));
    ok = (::close(fd) == 0) && ok;
    return ok;
}

// The bytes are copied in at the cursor, and the size becomes exactly start + n, so anything after
// them is cut off; the cursor ends just past the copied bytes.
void TMymem::LoadFromStream(std::span<const std::uint8_t> stream) {
    if (stream.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - position_))
        throw Exception("Stream too large in LoadFromStream (" + std::to_string(stream.size()) + ")");
    const auto n = static_cast<std::int32_t>(stream.size());
    const std::int32_t start = position_;
    SetSize(start + n);
    position_ = start;
    WriteBuffer(stream.data(), n);
}

// Key bytes are applied low byte first and repeat every 4 bytes; a tail shorter than 4 uses the
// first key bytes. Example: key 0x44332211 over 6 bytes XORs 11 22 33 44 11 22. Applying the same
// key again restores the data.
void XorBuffer(std::uint32_t key, void* buffer, std::int32_t count) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    const std::uint8_t k[4] = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                               static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24)};
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        p[i] ^= k[0];
        p[i + 1] ^= k[1];
        p[i + 2] ^= k[2];
        p[i + 3] ^= k[3];
    }
    for (std::int32_t j = 0; i < count; ++i, ++j) p[i] ^= k[j];
}

// Rotates right by 8 × (count mod 4), with negative counts mapped into 0 to 3. The low byte is
// then the key byte that comes next after count bytes: count 1 turns 0x44332211 into 0x11443322.
std::uint32_t RotateKey(std::uint32_t key, std::int32_t count) {
    const unsigned shift = 8u * static_cast<unsigned>(((count % 4) + 4) % 4);
    return shift == 0 ? key : (key >> shift) | (key << (32 - shift));
}

std::string SystemErrorText() {
    // errno is read first, before anything else can change it; 0 gives an empty text.
    const int code = errno;
    if (code == 0) return {};
    char buf[256];
    // GNU strerror_r returns the text, possibly not in buf.
    const char* text = ::strerror_r(code, buf, sizeof buf);
    return text ? std::string(text) : std::string();
}
