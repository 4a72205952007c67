/*
 * Keeps a pack file in one buffer plus a name-sorted entry list. The file is an 8-byte header of
 * packed and unpacked directory sizes, then a deflated directory, then the data area holding entry
 * bodies in directory order. Entries are loaded from the buffer, loose files from a folder named
 * after the pack are taken in on demand, and additions are appended and written back by Save 100
 * ms after the first one. HoldAdditions and ReleaseAdditions bracket a batch that is then either
 * saved or rolled back. TMypacks counts how often each pack is opened and numbers all entries as
 * one index space, pack after pack in opening order.
 */
#include "core/MyPack.h"

#include "core/MyMem.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "core/MyZip.h"
#include "platform/FileLookup.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Upper bound for every size and offset kept in the int32 fields and in TMymem; it is checked in
// 64-bit arithmetic before any narrowing cast.
constexpr std::uint64_t kMaxInt32 = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// Deflate cannot expand one input byte to more than 1032 output bytes; a size beyond that
// bound is a damaged directory, and allocating it could take all memory.
std::uint64_t maxExpansion(std::uint64_t packed) { return packed * 1032 + 1024; }

// Reads the header and directory words. Each byte is widened to unsigned before shifting, so bit
// 31 never lands in a signed int.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads the width and height words of a graphic entry; p[1] << 8 stays well inside int because
// p[1] is at most 255.
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Closes its descriptor on every way out of a scope, including the throws from Broken; a negative
// descriptor is kept but never closed.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads exactly count bytes at offset; false on an error or a file that ended early.
bool readAt(int fd, void* dest, std::uint64_t count, std::uint64_t offset) {
    auto* p = static_cast<std::uint8_t*>(dest);
    while (count > 0) {
        // pread may return fewer bytes than asked, so the loop carries on from where it stopped.
        // It retries on EINTR and treats 0, the end of the file, as a failure, which catches a
        // truncated file.
        const ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// An empty system text is taken to mean the read ran into the end of the file rather than an
// error.
std::string readFailure() {
    const std::string why = SystemErrorText();
    return why.empty() ? "the file ended early" : why;
}

// This is the one ordering of entries_: every sort, lower_bound and insert uses it, which is what
// keeps the binary search in Find valid.
bool lessName(const std::string& a, std::string_view b) { return platform::CompareTextCp1252(a, b) < 0; }

// Only the extension after the last dot decides, compared in lower case: "A.R32" counts as
// graphic, and "a.r32.bak" does not.
bool isGraphicName(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string ext = platform::LowerCp1252(name.substr(dot));
    return ext == ".r32" || ext == ".f32";
}

// Compresses a graphic body behind its size words. A packed size equal to the unpacked one
// is what marks a stored entry, and a graphic entry has no stored form; level 0 always comes
// out longer, so it settles the rare tie.
int deflateGraphicBody(const void* body, std::int32_t size, TMymem& dest) {
    // Example: a 100-byte body that deflates to 96 bytes gives n + 4 == 100, which would read as a
    // stored entry. The output is then cut back to start and redone at level 0.
    const std::int32_t start = dest.GetPosition();
    int n = DeflateToMem(body, size, dest, 9);
    if (n >= 0 && static_cast<std::int64_t>(n) + 4 == size) {
        dest.SetSize(start);
        dest.SetPosition(start);
        n = DeflateToMem(body, size, dest, 0);
    }
    return n;
}

}  // namespace

// ---- TMypack ----

TMypack::TMypack(std::string prefix, const std::string& fileName, const TMypacks* registry)
    : data_(std::make_unique<TMymem>()), prefix_(std::move(prefix)), registry_(registry) {
    // The name is split at its last slash. For "/data/art.pak", folder_ is "/data/", packName_ is
    // "art.pak" and looseFolder_ is "art/", the text before the first dot plus a slash.
    const auto slash = fileName.rfind('/');
    folder_ = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    packName_ = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    looseFolder_ = packName_.substr(0, packName_.find('.')) + "/";
    Read(fileName);
}

// The timer's handler captures this, so the timer must be released before the pack goes.
TMypack::~TMypack() { DropSaveTimer(); }

// Suffix for every error message, naming the open packs with their counts; a pack made without a
// registry reports the global one's list.
std::string TMypack::PackList() const { return registry_ ? registry_->GetPackList() : Mypacks().GetPackList(); }

// Always throws, so callers carry on after a Broken call only when the condition was false.
void TMypack::Broken(const std::string& fileName, const std::string& what) const {
    throw PackError("Broken pack file " + fileName + ": " + what + PackList());
}

void TMypack::Read(const std::string& fileName) {
    const Fd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return;  // missing or unreadable: the pack starts empty
    struct stat st {};
    // A non-regular file, such as a folder, is treated like a missing one, and the pack starts
    // empty.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const auto length = static_cast<std::uint64_t>(st.st_size);

    if (length < 8) Broken(fileName, "shorter than its 8-byte header (" + std::to_string(length) + " bytes)");
    std::uint8_t header[8];
    if (!readAt(fd.get(), header, 8, 0)) Broken(fileName, "reading the header failed (" + readFailure() + ")");
    const std::uint32_t packedDir = le32(header);
    const std::uint32_t dirSize = le32(header + 4);
    // length is at least 8 here, so length - 8 cannot wrap.
    if (packedDir > length - 8)
        Broken(fileName, "directory longer than the file (" + std::to_string(packedDir) + " bytes, " +
                             std::to_string(length - 8) + " after the header)");
    // Both bounds are checked before anything is allocated. dirSize must fit an int32 and be
    // reachable from packedDir bytes of deflate; 10 packed bytes allow at most 10 * 1032 + 1024 =
    // 11344.
    if (dirSize > kMaxInt32 || dirSize > maxExpansion(packedDir))
        Broken(fileName, "directory would expand from " + std::to_string(packedDir) + " to " +
                             std::to_string(dirSize) + " bytes");
    // Everything after the header and the packed directory is the data area.
    const std::uint64_t dataSize = length - 8 - packedDir;
    if (dataSize > kMaxInt32) Broken(fileName, "data area of " + std::to_string(dataSize) + " bytes is too large");

    std::vector<std::uint8_t> packed(packedDir);
    if (!readAt(fd.get(), packed.data(), packedDir, 8))
        Broken(fileName, "reading the directory failed (" + readFailure() + ")");
    std::vector<std::uint8_t> dir(dirSize);
    // Any result other than kZipStreamEnd rejects the whole pack.
    if (InflateBuffer(packed.data(), static_cast<std::int32_t>(packedDir), dir.data(),
                      static_cast<std::int32_t>(dirSize)) != kZipStreamEnd)
        throw PackError("Uncompressing pack failed: " + fileName + " (" + std::to_string(packedDir) + ") - (" +
                        std::to_string(dirSize) + ")" + PackList());
    // Frees the packed directory before the possibly large data area is allocated.
    packed = {};

    // The data area is read once, at its exact size: packs are large and are rarely added to.
    data_->SetExactSize(true);
    data_->SetSize(static_cast<std::int32_t>(dataSize));
    // Switched off again so that later loose files and additions grow the buffer by the usual
    // factor.
    data_->SetExactSize(false);
    if (dataSize > 0 && !readAt(fd.get(), data_->GetMemory(), dataSize, 8 + static_cast<std::uint64_t>(packedDir)))
        Broken(fileName, "reading the data area failed (" + readFailure() + ")");

    std::vector<Entry> entries;
    std::size_t pos = 0;
    std::uint64_t offset = 0;
    // Each record is a type byte, a name-length byte n, the name, then the packed and unpacked
    // sizes as 32-bit words, 10 + n bytes in all. Offsets are not stored; they add up in record
    // order.
    while (pos < dir.size()) {
        const std::size_t left = dir.size() - pos;
        // With a 5-byte name the record needs 2 + 5 + 8 = 15 bytes left, so left must be at least
        // 15.
        if (left < 2 || left - 2 < static_cast<std::size_t>(dir[pos + 1]) + 8u)
            Broken(fileName, "the entry record at directory offset " + std::to_string(pos) + " overruns the directory");
        Entry e;
        e.type = dir[pos];
        const std::size_t n = dir[pos + 1];
        e.name.assign(reinterpret_cast<const char*>(&dir[pos + 2]), n);
        const std::uint32_t p = le32(&dir[pos + 2 + n]);
        const std::uint32_t s = le32(&dir[pos + 6 + n]);
        pos += 10 + n;

        const bool graphic = e.type == 1;
        // A graphic entry's packed bytes begin with its width and height words, so fewer than 4
        // cannot be a graphic entry.
        if (graphic && p < 4)
            Broken(fileName, "graphic entry " + e.name + " is shorter than its 4 size bytes (" + std::to_string(p) + ")");
        // dataSize - offset cannot wrap, because offset grows only by sizes that already passed
        // this check.
        if (p > dataSize - offset)
            Broken(fileName, "entry " + e.name + " runs past the data area (" + std::to_string(p) + " bytes at " +
                                 std::to_string(offset) + ", the data area holds " + std::to_string(dataSize) + ")");
        const std::uint64_t body = graphic ? p - 4 : p;
        // A plain entry with p == s is stored, so no expansion bound applies. A graphic entry is
        // always deflated, so its body bound applies even when the sizes are equal.
        if (s > kMaxInt32 || ((graphic || p != s) && s > maxExpansion(body)))
            Broken(fileName, "entry " + e.name + " would expand from " + std::to_string(body) + " to " +
                                 std::to_string(s) + " bytes");
        e.offset = static_cast<std::int32_t>(offset);
        e.packed = static_cast<std::int32_t>(p);
        e.size = static_cast<std::int32_t>(s);
        // sequence records arrival order; Save uses it to order entries that share an offset.
        e.sequence = nextSequence_++;
        offset += p;
        entries.push_back(std::move(e));
    }

    // Stable, so that of two names that compare equal the one earlier in the directory is
    // kept; lookups could only ever reach one of them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return lessName(a.name, b.name); });
    // unique keeps the first of each run of equal names. The dropped entries' bytes stay in the
    // data area until Save writes only used bytes.
    const auto last = std::unique(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return platform::CompareTextCp1252(a.name, b.name) == 0;
    });
    entries.erase(last, entries.end());
    entries_ = std::move(entries);
}

// Returns null for an index out of range; each accessor turns that into a neutral value.
const TMypack::Entry* TMypack::At(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

std::string TMypack::GetFilename(std::int32_t index) const {
    const Entry* e = At(index);
    return e ? e->name : std::string();
}

std::int32_t TMypack::Getsize(std::int32_t index) const {
    const Entry* e = At(index);
    return e ? e->size : 0;
}

bool TMypack::GetIsGfx(std::int32_t index) const {
    const Entry* e = At(index);
    return e && e->type == 1;
}

std::int32_t TMypack::Getloadcount(std::int32_t index) const {
    const Entry* e = At(index);
    // -1 tells an unknown index apart from an entry that was never loaded (0).
    return e ? e->loadCount : -1;
}

bool TMypack::IsCompressed(std::int32_t index) const {
    const Entry* e = At(index);
    if (!e) return false;
    // A graphic entry from a pack file is always a zlib stream, even when its packed size
    // happens to equal its unpacked one.
    return e->type == 1 ? !e->rawBody : e->packed != e->size;
}

std::int32_t TMypack::GetPackedSize(std::int32_t index) const {
    const Entry* e = At(index);
    return e ? e->packed : 0;
}

std::int32_t TMypack::Getgfxwidth(std::int32_t index) const {
    const Entry* e = At(index);
    if (!e)
        throw Exception("Failed to find pack file (" + std::to_string(index) + ") - in " + packName_ + PackList());
    if (e->type != 1)
        throw Exception("Error in Gfxwidth - file is not gfx: " + e->name + ", Index: " + std::to_string(index) +
                        ", Type: " + std::to_string(e->type) + ", Offset: " + std::to_string(e->offset) + PackList());
    // The width is the first little-endian word at the entry's offset and the height the second; a
    // zero word counts as a damaged entry.
    const std::int32_t w = le16(data_->GetMemory() + e->offset);
    if (w == 0) throw Exception("Error in Gfxwidth - is 0: " + e->name + PackList());
    return w;
}

std::int32_t TMypack::Getgfxheight(std::int32_t index) const {
    const Entry* e = At(index);
    if (!e)
        throw Exception("Failed to find pack file (" + std::to_string(index) + ") - in " + packName_ + PackList());
    if (e->type != 1) throw Exception("Error in Gfxheight - file is not gfx: " + e->name + PackList());
    const std::int32_t h = le16(data_->GetMemory() + e->offset + 2);
    if (h == 0) throw Exception("Error in Gfxheight - is 0: " + e->name + PackList());
    return h;
}

bool TMypack::GetGfxSizeWords(std::int32_t index, std::int32_t& width, std::int32_t& height) const {
    const Entry* e = At(index);
    // Unlike Getgfxwidth and Getgfxheight, this neither throws nor rejects zero words. On false,
    // width and height are left as the caller passed them.
    if (!e || e->type != 1) return false;
    width = le16(data_->GetMemory() + e->offset);
    height = le16(data_->GetMemory() + e->offset + 2);
    return true;
}

std::int32_t TMypack::Find(std::string_view name) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                                     [](const Entry& e, std::string_view n) { return lessName(e.name, n); });
    // The index is a position in entries_, valid only until the next insertion shifts it.
    if (it == entries_.end() || platform::CompareTextCp1252(it->name, name) != 0) return -1;
    return static_cast<std::int32_t>(it - entries_.begin());
}

std::int32_t TMypack::IndexOf(std::string_view name) {
    // With a prefix, only names of the form prefix_rest are looked up, and then by rest. With the
    // prefix "ui", "ui_button" looks up "button", while "uibutton" finds nothing.
    if (!prefix_.empty()) {
        if (name.size() <= prefix_.size() || name.compare(0, prefix_.size(), prefix_) != 0 ||
            name[prefix_.size()] != '_')
            return -1;
        name.remove_prefix(prefix_.size() + 1);
    }
    const std::int32_t hit = Find(name);
    if (hit >= 0) return hit;
    // Falls back to the loose folder; a loose file found there joins entries_, so the next lookup
    // finds it through Find.
    return TakeLooseFile(name);
}

std::int32_t TMypack::TakeLooseFile(std::string_view name) {
    // Only a bare name can stand for a file of the loose folder; anything else could reach
    // outside it.
    if (!platform::IsBareFileName(name)) return -1;
    // The trailing slash is cut off so the folder name can be matched inside folder_ ignoring
    // case.
    const std::string sub =
        platform::FindFolderIgnoringCase(folder_, std::string_view(looseFolder_).substr(0, looseFolder_.size() - 1));
    if (sub.empty()) return -1;
    const std::string path = platform::FindFileIgnoringCase(sub, name);
    if (path.empty()) return -1;

    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        throw Exception("Failed to read loose file " + path + " (" + SystemErrorText() + ")" + PackList());
    const auto length = static_cast<std::uint64_t>(st.st_size);
    const bool graphic = isGraphicName(name);
    if (graphic && length < 4)
        throw PackError("Loose graphic file " + path + " is shorter than its 4 size bytes" + PackList());
    // The loose file is appended at the end of the data area; the check keeps its end within
    // int32.
    const std::int32_t offset = data_->GetSize();
    if (length > kMaxInt32 - static_cast<std::uint64_t>(offset))
        throw Exception("Loose file " + path + " does not fit into pack " + packName_ + PackList());

    data_->SetSize(offset + static_cast<std::int32_t>(length));
    if (length > 0 && !readAt(fd.get(), data_->GetMemory() + offset, length, 0)) {
        const std::string why = readFailure();
        // On a failed read the data area is cut back, so no entry points at half-read bytes.
        data_->SetSize(offset);
        throw Exception("Failed to read loose file " + path + " (" + why + ")" + PackList());
    }

    Entry e;
    e.name = std::string(name);
    e.type = graphic ? 1 : 0;
    e.offset = offset;
    // A loose graphic keeps its 4 size words in the data area as a pack entry does, but its body
    // lies raw. size excludes those words, packed equals size, and rawBody tells IsCompressed and
    // Save that there is no stream.
    e.size = static_cast<std::int32_t>(length) - (graphic ? 4 : 0);
    e.packed = e.size;
    e.rawBody = graphic;
    e.sequence = nextSequence_++;
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                                     [](const Entry& x, std::string_view n) { return lessName(x.name, n); });
    // Every index at or after the insertion point moves up by one, in this pack and in the
    // TMypacks numbering of later packs.
    const auto placed = entries_.insert(it, std::move(e));
    return static_cast<std::int32_t>(placed - entries_.begin());
}

void TMypack::Load(std::int32_t index, TMymem& mem) {
    if (index < 0 || index >= GetCount())
        throw Exception("Failed to find pack file (" + std::to_string(index) + ") - in " + packName_ + PackList());
    Entry& e = entries_[static_cast<std::size_t>(index)];
    ++e.loadCount;
    const bool graphic = e.type == 1;
    const std::int32_t source = graphic ? e.offset + 4 : e.offset;
    // For a compressed graphic the stream is packed minus the 4 size words; for every other entry
    // it is all of packed.
    const std::int32_t count = graphic && !e.rawBody ? e.packed - 4 : e.packed;
    const std::int32_t at = mem.GetPosition();
    // The entry goes at mem's cursor. mem's size becomes at + size, so anything mem held past that
    // point is cut off.
    if (static_cast<std::int64_t>(at) + e.size > static_cast<std::int64_t>(kMaxInt32))
        throw Exception("Failed to load " + e.name + ": " + std::to_string(e.size) + " bytes do not fit behind " +
                        std::to_string(at) + PackList());
    mem.SetSize(at + e.size);
    if (IsCompressed(index)) {
        if (InflateBuffer(data_->GetMemory() + source, count, mem.GetMemory() + at, e.size) != kZipStreamEnd)
            throw Exception("Failed to unzip file " + e.name + PackList() + ", SourceOffset=" + std::to_string(source) +
                            ",SourceSize=" + std::to_string(count) + ",DestOffset=" + std::to_string(at) +
                            ",DestSize=" + std::to_string(e.size));
        // After inflating, the cursor is put at the start of the loaded bytes.
        mem.SetPosition(at);
    } else {
        mem.SetPosition(at);
        mem.WriteBuffer(data_->GetMemory() + source, e.size);
    }
}

// An unknown index does nothing here. memory must have room for Getsize(index) bytes, and the load
// count rises as in Load.
void TMypack::Load2(std::int32_t index, void* memory) {
    if (index < 0 || index >= GetCount()) return;
    Entry& e = entries_[static_cast<std::size_t>(index)];
    ++e.loadCount;
    const bool graphic = e.type == 1;
    const std::int32_t source = graphic ? e.offset + 4 : e.offset;
    if (IsCompressed(index)) {
        (void)InflateBuffer(data_->GetMemory() + source, graphic ? e.packed - 4 : e.packed, memory, e.size);
    } else if (e.size > 0) {
        std::memcpy(memory, data_->GetMemory() + source, static_cast<std::size_t>(e.size));
    }
}

void TMypack::AddFile(const std::string& name, const TMymem& data, std::int32_t width, std::int32_t height) {
    // A single addition goes through the same checks, compression and save scheduling as a batch.
    const TPackAddition one{name, &data, width, height};
    AddFiles({&one, 1});
}

namespace {
// One addition's bytes as they lie in the data area: size words and stream for a picture,
// the stream or the bytes themselves for a plain entry. Negative when zlib failed.
std::int32_t compressAddition(const TPackAddition& a, TMymem& out) {
    const std::int32_t size = a.data->GetSize();
    // A width of 1 or more makes a picture. Its size words precede the stream and are counted in
    // the result, so a 50-byte stream gives 54.
    if (a.width >= 1) {
        out.WriteWord(static_cast<std::uint16_t>(a.width));
        out.WriteWord(static_cast<std::uint16_t>(a.height));
        const int n = deflateGraphicBody(a.data->GetMemory(), size, out);
        return n < 0 ? n : n + 4;
    }
    const int n = DeflateToMem(a.data->GetMemory(), size, out, 9);
    if (n == size) {
        // Equal sizes mark a stored entry, so the bytes must then be the entry itself.
        out.SetSize(0);
        out.SetPosition(0);
        out.WriteBuffer(a.data->GetMemory(), size);
    }
    return n;
}
}  // namespace

void TMypack::AddFiles(std::span<const TPackAddition> additions) {
    // Every addition is checked before anything is compressed or added, so a bad name or size
    // leaves the pack unchanged. A name must fit the directory's one length byte.
    for (const TPackAddition& a : additions) {
        const std::string& name = a.name;
        if (name.size() > 255)
            throw Exception("Pack entry name longer than 255 bytes in AddFile (" + name + ")" + PackList());
        if (name.empty() || name.find_first_of("/\\") != std::string::npos)
            throw Exception("Pack entry name with a folder part or empty in AddFile (" + name + ")" + PackList());
        // Width and height are stored as 16-bit words, so each must lie in 0..0xFFFF.
        if (a.width >= 1 && (a.width > 0xFFFF || a.height < 0 || a.height > 0xFFFF))
            throw Exception("Picture size " + std::to_string(a.width) + "x" + std::to_string(a.height) +
                            " out of range in AddFile (" + name + ")" + PackList());
    }

    // Each entry is compressed on its own, so many are compressed side by side; the bytes
    // are the same as one after the other.
    std::vector<TMymem> packed(additions.size());
    std::vector<std::int32_t> sizes(additions.size(), 0);
    // Workers are capped by the number of additions, the hardware threads (at least 1) and 6, and
    // the calling thread counts as one. With 3 additions on 8 cores, 3 work and 2 threads are
    // started.
    const std::size_t workers =
        std::min<std::size_t>({additions.size(), std::max(1u, std::thread::hardware_concurrency()), 6});
    if (workers <= 1) {
        for (std::size_t i = 0; i < additions.size(); ++i) sizes[i] = compressAddition(additions[i], packed[i]);
    } else {
        std::atomic<std::size_t> next{0};
        // Each worker claims the next unclaimed index, so each addition is compressed once and
        // writes only its own slots of packed and sizes.
        const auto work = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < additions.size();)
                sizes[i] = compressAddition(additions[i], packed[i]);
        };
        // The jthreads join when threads leaves this block, so every result is in before any is
        // read.
        std::vector<std::jthread> threads;
        for (std::size_t t = 1; t < workers; ++t) threads.emplace_back(work);
        work();
    }
    // A failure throws before the data area or the directory is touched.
    for (std::size_t i = 0; i < additions.size(); ++i)
        if (sizes[i] < 0) throw Exception("Compressing failed in AddFile (" + additions[i].name + ")" + PackList());

    TMymem& area = *data_;
    for (std::size_t i = 0; i < additions.size(); ++i) {
        const TPackAddition& a = additions[i];
        // Each addition's bytes are appended at the end of the data area, in the order given.
        const std::int32_t offset = area.GetSize();
        area.SetPosition(offset);
        area.WriteBuffer(packed[i].GetMemory(), packed[i].GetSize());

        Entry e;
        e.name = a.name;
        e.type = a.width >= 1 ? 1 : 0;
        e.offset = offset;
        e.size = a.data->GetSize();
        e.packed = sizes[i];
        e.sequence = nextSequence_++;
        // A replaced name keeps its index; a new name is inserted in sorted order.
        const std::int32_t existing = Find(a.name);
        if (existing >= 0) {
            // The old bytes stay in the data area until the next save leaves them out.
            entries_[static_cast<std::size_t>(existing)] = std::move(e);
        } else {
            const auto it = std::lower_bound(entries_.begin(), entries_.end(), std::string_view(a.name),
                                             [](const Entry& x, std::string_view n) { return lessName(x.name, n); });
            entries_.insert(it, std::move(e));
        }
    }
    if (!additions.empty()) MarkSavePending();
}

void TMypack::MarkSavePending() {
    // While additions are held, an addition only marks the batch, and ReleaseAdditions decides
    // whether to save.
    if (held_) {
        held_->added = true;
        return;
    }
    if (saveTimer_) return;  // not restarted: the save comes 100 ms after the first addition
    // The handler captures this; DropSaveTimer, called by Save and the destructor, ends the timer.
    saveTimer_ = new TMyTimer();
    saveTimer_->SetInterval(100);
    saveTimer_->OnTimer = [this](TMyTimer*) { SaveTimer(); };
    saveTimer_->SetEnabled(true);
}

void TMypack::DropSaveTimer() {
    // Released from inside its own handler, the timer goes once the handler has returned.
    FreeObject(saveTimer_);
    saveTimer_ = nullptr;
}

void TMypack::Save() {
    // Entries go out in data-area order; only the bytes that entries use are written, so
    // replaced entries and dropped duplicates leave no holes that a reader would misplace.
    std::vector<std::size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorting by offset, then by sequence, puts entries in the order their bytes lie; entries
    // sharing an offset keep their arrival order.
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        return x.offset != y.offset ? x.offset < y.offset : x.sequence < y.sequence;
    });

    // A loose graphic file lies uncompressed; the format has no stored graphic entry.
    std::vector<std::unique_ptr<TMymem>> bodies(entries_.size());
    std::vector<std::int32_t> packedSizes(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        packedSizes[i] = e.packed;
        // Only loose graphics need compressing here; every other entry is written as its bytes
        // lie.
        if (!e.rawBody) continue;
        bodies[i] = std::make_unique<TMymem>();
        const int n = deflateGraphicBody(data_->GetMemory() + e.offset + 4, e.size, *bodies[i]);
        if (n < 0) throw Exception("Failed to save packfile " + GetPath());
        // The packed size counts the 4 size words that precede the new stream.
        packedSizes[i] = n + 4;
    }

    TMymem dir;
    for (const std::size_t i : order) {
        const Entry& e = entries_[i];
        dir.WriteByte(e.type);
        dir.WriteByte(static_cast<std::uint8_t>(e.name.size()));
        dir.WriteString(e.name);
        dir.WriteInt(static_cast<std::uint32_t>(packedSizes[i]));
        dir.WriteInt(static_cast<std::uint32_t>(e.size));
    }

    TMymem head;
    // The first word is a placeholder, because the packed directory length is known only after
    // deflating and is written back at offset 0 then. The second word is the unpacked length.
    head.WriteInt(0);
    head.WriteInt(static_cast<std::uint32_t>(dir.GetSize()));
    const int packedDir = DeflateToMem(dir.GetMemory(), dir.GetSize(), head, 9);
    if (packedDir < 0) throw Exception("Failed to save packfile " + GetPath());
    head.SetPosition(0);
    head.WriteInt(static_cast<std::uint32_t>(packedDir));

    // The file is written from the data area as it lies, piece by piece, so the packed
    // entries are never held twice.
    std::vector<std::int32_t> offsets(entries_.size());
    std::vector<std::span<const std::uint8_t>> pieces;
    pieces.reserve(1 + 2 * entries_.size());
    pieces.emplace_back(head.GetMemory(), static_cast<std::size_t>(head.GetSize()));
    const std::uint8_t* area = data_->GetMemory();
    // inPlace stays true while every entry's new offset is at or below its old one and no entry
    // needs a new body; the area can then be compacted by moving blocks down.
    bool inPlace = true;
    std::int32_t at = 0;
    for (const std::size_t i : order) {
        const Entry& e = entries_[i];
        offsets[i] = at;
        // Moving down to its new place in the area keeps what follows intact.
        if (at > e.offset || bodies[i]) inPlace = false;
        if (bodies[i]) {
            pieces.emplace_back(area + e.offset, 4);
            pieces.emplace_back(bodies[i]->GetMemory(), static_cast<std::size_t>(bodies[i]->GetSize()));
        } else {
            pieces.emplace_back(area + e.offset, static_cast<std::size_t>(e.packed));
        }
        // at is the next entry's offset in the written data area, which begins right after the
        // header and directory.
        at += packedSizes[i];
    }
    // A failed save throws before any entry or the data area changes. Memory still matches the
    // earlier file, and the save timer is not dropped.
    if (!SavePiecesToFile(GetPath(), pieces)) throw Exception("Failed to save packfile " + GetPath());

    // The written data area becomes the one in memory, so memory and file agree.
    if (inPlace) {
        std::uint8_t* bytes = data_->GetMemory();
        for (const std::size_t i : order) {
            const Entry& e = entries_[i];
            // Blocks move in ascending order, each to a place at or below its source, so a memmove
            // never overwrites a block that has not yet moved.
            if (offsets[i] != e.offset && e.packed > 0)
                std::memmove(bytes + offsets[i], bytes + e.offset, static_cast<std::size_t>(e.packed));
        }
        // The size is cut to the written area, dropping the bytes of replaced and duplicate
        // entries.
        data_->SetSize(at);
    } else {
        // The pieces and bodies point into the old area, which stays alive until the move below
        // replaces it.
        auto written = std::make_unique<TMymem>();
        for (const std::size_t i : order) {
            const Entry& e = entries_[i];
            if (bodies[i]) {
                written->WriteBuffer(area + e.offset, 4);
                written->WriteBuffer(bodies[i]->GetMemory(), bodies[i]->GetSize());
            } else {
                written->WriteBuffer(area + e.offset, e.packed);
            }
        }
        data_ = std::move(written);
    }
    data_->SetPosition(0);
    // Sequences are renumbered from 0 in file order, as Read numbers them when the pack is
    // reopened.
    std::uint64_t rank = 0;
    for (const std::size_t i : order) {
        Entry& e = entries_[i];
        e.offset = offsets[i];
        e.packed = packedSizes[i];
        e.rawBody = false;
        e.sequence = rank++;
    }
    nextSequence_ = rank;
    DropSaveTimer();
}

void TMypack::HoldAdditions() {
    // Only one hold at a time. The snapshot keeps the directory, data size and sequence counter to
    // return to.
    if (held_) throw Exception("Additions are held already in HoldAdditions" + PackList());
    held_ = std::make_unique<Held>();
    held_->entries = entries_;
    held_->dataSize = data_->GetSize();
    held_->nextSequence = nextSequence_;
}

void TMypack::ReleaseAdditions(bool keep) {
    if (!held_) return;
    const std::unique_ptr<Held> held = std::move(held_);
    if (!keep) {
        // Additions only ever append to the data area, so cutting it back and taking the
        // old directory restores the pack exactly.
        entries_ = held->entries;
        data_->SetSize(held->dataSize);
        nextSequence_ = held->nextSequence;
        return;
    }
    // Saved as any addition is: a save that fails is tried again by the timer.
    if (held->added) {
        // The timer is started before Save, so a Save that throws leaves it running to try again.
        MarkSavePending();
        Save();
    }
}

void TMypack::SaveTimer() {
    // What is held waits for its release; the timer comes again meanwhile.
    if (!held_) Save();
}

// ---- TMypacks ----

TMypacks::TMypacks() = default;
TMypacks::~TMypacks() = default;

namespace {
// A name without a slash is taken from the program's folder, and any path with a slash is used as
// given. Packs are matched by this completed path.
std::string completePath(const std::string& fileName) {
    return fileName.find('/') == std::string::npos ? ExeFolder() + fileName : fileName;
}
}  // namespace

std::int32_t TMypacks::FindPath(const std::string& path) const {
    for (std::size_t i = 0; i < packs_.size(); ++i)
        if (packs_[i].pack->GetPath() == path) return static_cast<std::int32_t>(i);
    return -1;
}

// Opening a path already open only raises its count; the prefix passed the second time is ignored.
TMypack& TMypacks::Open(const std::string& fileName, const std::string& prefix) {
    const std::string path = completePath(fileName);
    const std::int32_t i = FindPath(path);
    if (i >= 0) {
        OpenPack& open = packs_[static_cast<std::size_t>(i)];
        ++open.openCount;
        return *open.pack;
    }
    // The constructor reads the file, so a broken pack throws here and nothing is added to packs_.
    auto pack = std::make_unique<TMypack>(prefix, path, this);
    packs_.push_back(OpenPack{std::move(pack), 1});
    return *packs_.back().pack;
}

// Unlike Open, finding an open pack does not raise its count.
TMypack& TMypacks::GetPack(const std::string& fileName, const std::string& prefix) {
    const std::int32_t i = FindPath(completePath(fileName));
    if (i >= 0) return *packs_[static_cast<std::size_t>(i)].pack;
    return Open(fileName, prefix);
}

void TMypacks::Close(const std::string& fileName) {
    const std::int32_t i = FindPath(completePath(fileName));
    if (i < 0) return;
    OpenPack& open = packs_[static_cast<std::size_t>(i)];
    // Only the Close that matches the first Open removes the pack.
    if (open.openCount > 1) {
        --open.openCount;
        return;
    }
    // Entries added less than the save delay ago would otherwise be lost with the pack.
    std::exception_ptr failed;
    if (open.pack->SavePending()) {
        try {
            open.pack->Save();
        } catch (const std::exception&) {
            failed = std::current_exception();
        }
    }
    // The pack is erased even when its save failed, and the error is rethrown only after that.
    packs_.erase(packs_.begin() + i);
    if (failed) std::rethrow_exception(failed);
}

// A global index is the pack's local index plus the counts of all packs before it. With packs of
// 10 and 5 entries, local 3 of the second is 13. A name present in two packs resolves to the
// earlier one.
std::int32_t TMypacks::IndexOf(std::string_view name) {
    std::int32_t base = 0;
    for (const OpenPack& open : packs_) {
        const std::int32_t i = open.pack->IndexOf(name);
        if (i >= 0) return base + i;
        base += open.pack->GetCount();
    }
    return -1;
}

// Also checks for a file of that name directly in each pack's folder, without taking it in.
bool TMypacks::Exists(std::string_view name) {
    if (IndexOf(name) >= 0) return true;
    for (const OpenPack& open : packs_)
        if (!platform::FindFileIgnoringCase(open.pack->GetFolder(), name).empty()) return true;
    return false;
}

std::int32_t TMypacks::GetCount() const {
    std::int32_t total = 0;
    for (const OpenPack& open : packs_) total += open.pack->GetCount();
    return total;
}

std::string TMypacks::GetPackList() const {
    std::string list;
    for (const OpenPack& open : packs_)
        list += "," + open.pack->GetPackName() + " (" + std::to_string(open.pack->GetCount()) + ")";
    return list;
}

// Undoes the numbering of IndexOf by subtracting each earlier pack's count.
TMypack* TMypacks::Locate(std::int32_t index, std::int32_t& local) const {
    if (index < 0) return nullptr;
    for (const OpenPack& open : packs_) {
        if (index < open.pack->GetCount()) {
            local = index;
            return open.pack.get();
        }
        index -= open.pack->GetCount();
    }
    return nullptr;
}

void TMypacks::NotFound(const char* operation, std::int32_t index) const {
    // The number reported is the index minus the total count, so an index one past the end shows
    // as 0.
    throw Exception(std::string("File not found in ") + operation + " (" +
                    std::to_string(static_cast<std::int64_t>(index) - GetCount()) + ")" + GetPackList());
}

const TMypack& TMypacks::LocateOrFail(std::int32_t index, std::int32_t& local, const char* operation) const {
    const TMypack* pack = Locate(index, local);
    if (!pack) NotFound(operation, index);
    return *pack;
}

std::int32_t TMypacks::Getsize(std::int32_t index) const {
    std::int32_t local = 0;
    return LocateOrFail(index, local, "Getsize").Getsize(local);
}

std::string TMypacks::GetFilename(std::int32_t index) const {
    std::int32_t local = 0;
    return LocateOrFail(index, local, "GetFilename").GetFilename(local);
}

bool TMypacks::GetIsGfx(std::int32_t index) const {
    std::int32_t local = 0;
    return LocateOrFail(index, local, "GetIsGfx").GetIsGfx(local);
}

std::int32_t TMypacks::Getgfxwidth(std::int32_t index) const {
    std::int32_t local = 0;
    return LocateOrFail(index, local, "Getgfxwidth").Getgfxwidth(local);
}

std::int32_t TMypacks::Getgfxheight(std::int32_t index) const {
    std::int32_t local = 0;
    return LocateOrFail(index, local, "Getgfxheight").Getgfxheight(local);
}

bool TMypacks::GetGfxSizeWords(std::int32_t index, std::int32_t& width, std::int32_t& height) const {
    std::int32_t local = 0;
    const TMypack* pack = Locate(index, local);
    return pack && pack->GetGfxSizeWords(local, width, height);
}

std::int32_t TMypacks::Getloadcount(std::int32_t index) const {
    std::int32_t local = 0;
    return LocateOrFail(index, local, "Getloadcount").Getloadcount(local);
}

void TMypacks::Load(std::int32_t index, TMymem& mem) {
    std::int32_t local = 0;
    TMypack* pack = Locate(index, local);
    if (!pack) NotFound("Load", index);
    pack->Load(local, mem);
}

void TMypacks::Load2(std::int32_t index, void* memory) {
    std::int32_t local = 0;
    TMypack* pack = Locate(index, local);
    if (!pack) NotFound("Load2", index);
    pack->Load2(local, memory);
}

void TMypacks::Load3(std::string_view name, TMymem& mem) {
    const std::int32_t index = IndexOf(name);
    if (index < 0) throw Exception("File not found in Load3 (" + std::string(name) + ")" + GetPackList());
    Load(index, mem);
}

std::unique_ptr<TMymem> TMypacks::LoadToStream(std::string_view name) {
    const std::int32_t index = IndexOf(name);
    if (index < 0) return nullptr;
    auto stream = std::make_unique<TMymem>();
    Load(index, *stream);
    // The cursor goes back to 0 so the caller reads the entry from its start.
    stream->SetPosition(0);
    return stream;
}

bool TMypacks::AppendToStream(std::string_view name, TMymem& stream) {
    const std::int32_t index = IndexOf(name);
    if (index < 0) return false;
    const std::int32_t at = stream.GetPosition();
    Load(index, stream);
    // The entry is loaded at the stream's cursor, and Load cuts off anything after it; the cursor
    // returns to where the entry begins.
    stream.SetPosition(at);
    return true;
}

std::vector<std::string> TMypacks::SavePendingPacks() {
    std::vector<std::string> failures;
    // Every pending pack is tried even after one fails; the result holds the failures' messages
    // and is empty when all saved.
    for (const OpenPack& open : packs_) {
        if (!open.pack->SavePending()) continue;
        try {
            open.pack->Save();
        } catch (const std::exception& e) {
            failures.emplace_back(e.what());
        }
    }
    return failures;
}

TMypacks& Mypacks() {
    // Never destroyed: a pack's pending save must still be reachable from the exit flush,
    // whatever runs at static destruction.
    static TMypacks* const registry = new TMypacks;
    return *registry;
}
