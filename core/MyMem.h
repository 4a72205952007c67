#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Growable byte buffer with one cursor shared by reads and writes. Numbers are
// little-endian. Every file image, network buffer and pixel plane lives in one.
class TMymem {
public:
    TMymem();
    // A buffer that takes no store until it first grows (GetMemory is none until then): for
    // the many planes that stand empty, such as unloaded pictures' masks, which would each
    // keep a page otherwise.
    struct TNoStore {};
    explicit TMymem(TNoStore) {}
    virtual ~TMymem();
    TMymem(const TMymem&) = delete;
    TMymem& operator=(const TMymem&) = delete;

    // Owners of planes of known size switch this on: growth then asks for exactly
    // what is needed instead of one and a half times it.
    void SetExactSize(bool on) { exactSize_ = on; }
    bool GetExactSize() const { return exactSize_; }

    std::int32_t GetPosition() const { return position_; }
    // The position may lie beyond the size; the next write extends the size to it.
    void SetPosition(std::int32_t offset);
    std::uint8_t* GetMemory() { return storage_; }
    const std::uint8_t* GetMemory() const { return storage_; }
    std::int32_t GetSize() const { return size_; }
    std::int32_t GetCapacity() const { return capacity_; }
    std::int32_t Remaining() const { return size_ > position_ ? size_ - position_ : 0; }
    std::span<const std::uint8_t> Bytes() const { return {storage_, static_cast<std::size_t>(size_)}; }

    void SetSize(std::int32_t n);
    void Clear() { SetSize(0); }
    void Reserve(std::int32_t n);

    // Reads at the cursor. A read past the size raises and leaves the cursor where it was.
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadInt24();
    std::uint32_t ReadInt();
    std::string ReadString(std::int32_t count);
    void ReadBuffer(void* dest, std::int32_t count);
    void ReadToMem(TMymem& other, std::int32_t count);

    // Reads at an absolute offset; the cursor is neither used nor moved.
    std::uint8_t GetByte(std::int32_t offset) const;
    std::uint32_t GetDWord(std::int32_t index) const;

    void WriteByte(std::uint8_t v);
    void WriteWord(std::uint16_t v);
    void WriteInt24(std::uint32_t v);
    void WriteInt(std::uint32_t v);
    void WriteBuffer(const void* source, std::int32_t count);
    void WriteString(std::string_view s);
    void Fill(std::uint8_t value, std::int32_t count);

    // Editing at the cursor; the cursor does not move.
    void Insert(std::int32_t count);
    void Delete(std::int32_t count);
    void Xor(std::uint32_t key, std::int32_t count);

    // Offset of the first occurrence at or after the cursor lying wholly inside the size, or -1.
    std::int32_t Find(std::string_view text) const;

    // Reads the whole file in at the cursor; false for a missing or empty file or a short read.
    virtual bool LoadFromFile(const std::string& name);
    // Writes bytes 0..size-1 through a temporary file in the same folder renamed over
    // the target, so a failed or interrupted save never leaves a torn file behind.
    virtual bool SaveToFile(const std::string& name);
    // Appends bytes 0..size-1 to an existing file; a missing file is not created.
    bool AppendToFile(const std::string& name);
    // Takes a whole in-memory stream: the size becomes position + its length.
    void LoadFromStream(std::span<const std::uint8_t> stream);

private:
    void need(std::int32_t count, const char* op) const;
    std::uint8_t* advanceForWrite(std::int32_t count);
    void adjustStorage(std::int64_t target);

    bool exactSize_ = false;
    std::uint8_t* storage_ = nullptr;
    std::int32_t position_ = 0;
    std::int32_t size_ = 0;
    std::int32_t capacity_ = 0;
};

// XOR of caller memory with a 32-bit key, byte i with key byte (i mod 4).
void XorBuffer(std::uint32_t key, void* buffer, std::int32_t count);

// Writes the pieces one after the other as the file's whole content, the way
// TMymem::SaveToFile writes a buffer (a temporary file renamed over the target, the old
// file's mode kept), for a file made of parts that need not lie in one buffer first.
bool SavePiecesToFile(const std::string& name, std::span<const std::span<const std::uint8_t>> pieces);
// The key for the next block once a block of count bytes was XORed.
std::uint32_t RotateKey(std::uint32_t key, std::int32_t count);
// The system's text for the calling thread's last error, empty when there is none.
std::string SystemErrorText();
