#pragma once
#include "core/Exception.h"

#include <cstdint>
#include <memory>
#include <string>
#include <span>
#include <string_view>
#include <vector>

class TMymem;
class TMyTimer;
class TMypacks;

// One entry for TMypack::AddFiles: its name, its bytes and, for a picture, its size.
struct TPackAddition {
    std::string name;
    const TMymem* data = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A pack file that is cut short or does not hold together, found while opening it. The
// message names the file and what is wrong.
class PackError : public Exception {
public:
    using Exception::Exception;
};

// One pack file (*.pac) held wholly in memory: a directory sorted by name and the data
// area. File layout, all numbers little-endian: the compressed directory length C and its
// expanded length U (32 bits each), the directory as one zlib stream of C bytes, then the
// data area to the end of the file. A directory record is type (0 plain, 1 graphic), name
// length, name, packed size P and unpacked size S; the entries' bytes lie back to back in
// the data area in directory order. A plain entry with P = S is stored, any other is one
// zlib stream; a graphic entry is a 16-bit width and height, then a zlib stream of its body
// (P counts the 4 size bytes, S does not).
//
// Entry names compare case-insensitively; an entry's index is its place in that order.
// Names that the pack lacks may be supplied by loose files in the folder beside the pack
// named after it (data.pac -> data/), which are then taken into the pack.
class TMypack {
public:
    // Reads the pack. A missing file gives an empty pack that can still receive entries and
    // be saved; a short or inconsistent file raises PackError. Error texts list the packs of
    // registry (the global one when none is given).
    TMypack(std::string prefix, const std::string& fileName, const TMypacks* registry = nullptr);
    // A save still pending is dropped (its timer released); TMypacks::Close and the exit
    // flush save first.
    ~TMypack();
    TMypack(const TMypack&) = delete;
    TMypack& operator=(const TMypack&) = delete;

    std::int32_t GetCount() const { return static_cast<std::int32_t>(entries_.size()); }
    // Out of range: empty, 0, false, -1, false, 0.
    std::string GetFilename(std::int32_t index) const;
    std::int32_t Getsize(std::int32_t index) const;
    bool GetIsGfx(std::int32_t index) const;
    std::int32_t Getloadcount(std::int32_t index) const;
    bool IsCompressed(std::int32_t index) const;
    // Bytes the entry occupies in the pack file, its size words included.
    std::int32_t GetPackedSize(std::int32_t index) const;
    // The size words of a graphic entry; 0 or a plain entry raises.
    std::int32_t Getgfxwidth(std::int32_t index) const;
    std::int32_t Getgfxheight(std::int32_t index) const;
    // The size words as they stand, 0 included; false for a plain entry or a bad index.
    bool GetGfxSizeWords(std::int32_t index, std::int32_t& width, std::int32_t& height) const;

    // With a prefix, only names that begin with prefix + "_" are looked up, without it.
    // Index or -1; a loose file found for a missing name is taken in first.
    std::int32_t IndexOf(std::string_view name);

    // Appends the entry's S bytes at mem's cursor (mem's size becomes cursor + S). After a
    // stored entry the cursor stands behind the bytes, after an expanded one at their start;
    // read them through the memory. Raises for a bad index or a damaged entry.
    void Load(std::int32_t index, TMymem& mem);
    // The same into caller memory with room for S bytes, without errors of its own: a bad
    // index does nothing, a damaged entry leaves the memory partly filled.
    void Load2(std::int32_t index, void* memory);

    // Adds the bytes of data (0 .. size) as an entry, a graphic one when width >= 1. The
    // first addition since the last save starts a 100 ms timer that saves the pack, so a
    // burst of additions is written once. An entry of that name is replaced. Names must be 1 to
    // 255 bytes without a folder part; width and height must fit in 16 bits.
    void AddFile(const std::string& name, const TMymem& data, std::int32_t width, std::int32_t height);
    // AddFile for each, in order, with one save timer; checks every name and size before it
    // adds any. Many entries are compressed at once on several threads.
    void AddFiles(std::span<const TPackAddition> additions);
    // Rewrites the pack file through a temporary file; the in-memory pack then equals what
    // the file reads back as, and no save is pending any more.
    void Save();
    // The save timer's handler. A failed save raises into the timer's error capture and
    // keeps the timer, so it is tried again every 100 ms.
    void SaveTimer();
    bool SavePending() const { return saveTimer_ != nullptr; }

    // For writing many additions as one: while they are held, AddFile and AddFiles start no
    // save timer and the timer of an earlier addition waits (an explicit Save still writes
    // everything). ReleaseAdditions(true) saves at once when anything was added; false takes
    // the additions out again, leaving the pack as it was when the hold began. One hold at
    // a time.
    void HoldAdditions();
    void ReleaseAdditions(bool keep);
    bool AdditionsHeld() const { return held_ != nullptr; }

    const std::string& GetPrefix() const { return prefix_; }
    const std::string& GetFolder() const { return folder_; }
    const std::string& GetPackName() const { return packName_; }  // file name without folder
    std::string GetPath() const { return folder_ + packName_; }
    const std::string& GetLooseFolder() const { return looseFolder_; }

private:
    struct Entry {
        std::string name;
        std::int32_t offset = 0;  // in the data area
        std::int32_t size = 0;    // S
        std::int32_t packed = 0;  // P
        std::uint8_t type = 0;
        std::int32_t loadCount = 0;
        // A loose graphic file: its body lies uncompressed behind the size words.
        bool rawBody = false;
        // Data-area order among entries at the same offset (empty entries).
        std::uint64_t sequence = 0;
    };

    void Read(const std::string& fileName);
    std::int32_t Find(std::string_view name) const;  // binary search, -1
    std::int32_t TakeLooseFile(std::string_view name);
    const Entry* At(std::int32_t index) const;
    std::string PackList() const;
    [[noreturn]] void Broken(const std::string& fileName, const std::string& what) const;
    void MarkSavePending();
    void DropSaveTimer();

    std::vector<Entry> entries_;
    std::unique_ptr<TMymem> data_;
    std::string folder_;
    std::string packName_;
    std::string looseFolder_;
    std::string prefix_;
    const TMypacks* registry_;
    std::uint64_t nextSequence_ = 0;
    TMyTimer* saveTimer_ = nullptr;
    // The pack as it stood when additions began to be held.
    struct Held {
        std::vector<Entry> entries;
        std::int32_t dataSize = 0;
        std::uint64_t nextSequence = 0;
        bool added = false;
    };
    std::unique_ptr<Held> held_;
};

// The registry of open packs. Entries are looked up across the packs in the order they were
// opened; the global entry index runs across them in that order. A global index holds only
// until the next open or close or the next lookup that takes a loose file into a pack.
class TMypacks {
public:
    TMypacks();
    ~TMypacks();
    TMypacks(const TMypacks&) = delete;
    TMypacks& operator=(const TMypacks&) = delete;

    // A name without a folder is taken from the program's folder. An open pack of the same
    // path is counted once more and returned; otherwise the pack is read and appended.
    TMypack& Open(const std::string& fileName, const std::string& prefix = {});
    // The open pack of that path without counting it again, else Open.
    TMypack& GetPack(const std::string& fileName, const std::string& prefix = {});
    // Counts the pack down; the last close saves a pending addition and frees the pack. An
    // unknown name does nothing.
    void Close(const std::string& fileName);

    std::int32_t IndexOf(std::string_view name);
    // Also true for a file of that name lying beside one of the packs.
    bool Exists(std::string_view name);
    std::int32_t GetCount() const;
    // "," + file name + " (" + entry count + ")" for each pack; every error text ends with it.
    std::string GetPackList() const;

    // By global index; an index that no pack holds raises "File not found in <operation>".
    std::int32_t Getsize(std::int32_t index) const;
    std::string GetFilename(std::int32_t index) const;
    bool GetIsGfx(std::int32_t index) const;
    std::int32_t Getgfxwidth(std::int32_t index) const;
    std::int32_t Getgfxheight(std::int32_t index) const;
    bool GetGfxSizeWords(std::int32_t index, std::int32_t& width, std::int32_t& height) const;
    std::int32_t Getloadcount(std::int32_t index) const;
    void Load(std::int32_t index, TMymem& mem);
    void Load2(std::int32_t index, void* memory);

    // IndexOf and Load; a name that no pack has raises "File not found in Load3 (".
    void Load3(std::string_view name, TMymem& mem);
    // The unpacked entry in a new buffer at position 0, or none when no pack has the name.
    std::unique_ptr<TMymem> LoadToStream(std::string_view name);
    // Grows stream to its position + S and unpacks the entry there; the position stays.
    bool AppendToStream(std::string_view name, TMymem& stream);

    std::int32_t PackCount() const { return static_cast<std::int32_t>(packs_.size()); }
    TMypack& PackAt(std::int32_t i) const { return *packs_.at(static_cast<std::size_t>(i)).pack; }
    std::int32_t OpenCountAt(std::int32_t i) const { return packs_.at(static_cast<std::size_t>(i)).openCount; }

    // Saves every pack with a pending addition; the texts of the saves that failed.
    std::vector<std::string> SavePendingPacks();

private:
    struct OpenPack {
        std::unique_ptr<TMypack> pack;
        std::int32_t openCount = 0;
    };
    std::int32_t FindPath(const std::string& path) const;
    // The pack holding a global index and the index inside it; none beyond all packs.
    TMypack* Locate(std::int32_t index, std::int32_t& local) const;
    [[noreturn]] void NotFound(const char* operation, std::int32_t index) const;
    const TMypack& LocateOrFail(std::int32_t index, std::int32_t& local, const char* operation) const;

    std::vector<OpenPack> packs_;
};

// The global registry, made at first use; it lives until the process ends.
TMypacks& Mypacks();
