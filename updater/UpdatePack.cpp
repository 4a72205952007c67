/*
 * Decodes update packs and runs their patch programs. A pack is a length field and a zlib stream;
 * the stream is expanded into a content buffer and parsed into entries whose data spans point into
 * that buffer. A patch program rebuilds a file from ranges of the old file and from literal bytes.
 * EntryReader and ProgramReader check each read against the bytes left, and PatchOutput checks
 * each write against the promised length and each old-file range against the old file, so
 * malformed input ends in PackError. WordSum is the checksum that decides whether a patch applies.
 */
#include "updater/UpdatePack.h"

#include "core/MyMem.h"

#include <limits>
#include <zlib.h>

namespace updater {
namespace {

// Deflate never packs more tightly than about 1032 to 1, so a declared length beyond that
// is a lie that would only make us allocate for nothing.
constexpr std::int64_t kMaxInflateRatio = 1032;
// The slack lets even an empty stream declare up to 64 bytes: 0 × 1032 + 64.
constexpr std::int64_t kInflateSlack = 64;

// Any other code byte (0 to 199 or 203 to 255) is written to the output as itself.
constexpr std::uint8_t kCopyRange = 200;
constexpr std::uint8_t kLiteralByte = 201;
constexpr std::uint8_t kRunsAndReplacements = 202;

// Bytes 01 02 03 04 give 0x04030201.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A cursor over the expanded content that checks every length against what is left before
// it reads, so a lying length is an error and never an over-read.
class EntryReader {
public:
    explicit EntryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ == bytes_.size(); }
    std::size_t Position() const { return pos_; }
    std::uint8_t Byte(const char* field) { return Take(1, field)[0]; }
    std::uint32_t Int(const char* field) { return le32(Take(4, field).data()); }
    std::span<const std::uint8_t> Take(std::uint64_t count, const char* field) {
        // count is compared with what is left, not pos_ + count, so even a count near 2^64 cannot
        // wrap; pos_ never passes the size, so the subtraction cannot underflow.
        if (count > bytes_.size() - pos_)
            throw PackError(std::string("Pack content ends inside ") + field + " (offset " + std::to_string(pos_) +
                            ", needs " + std::to_string(count) + ", has " + std::to_string(bytes_.size() - pos_) +
                            ")");
        const auto part = bytes_.subspan(pos_, static_cast<std::size_t>(count));
        pos_ += static_cast<std::size_t>(count);
        return part;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The same checks for a patch program, whose faults are named by their program offset.
class ProgramReader {
public:
    explicit ProgramReader(std::span<const std::uint8_t> program) : program_(program) {}
    bool AtEnd() const { return pos_ == program_.size(); }
    std::size_t Position() const { return pos_; }
    std::uint8_t Byte() {
        if (pos_ >= program_.size())
            throw PackError("Patch program ends inside an operand (offset " + std::to_string(pos_) + ")");
        return program_[pos_++];
    }
    // Low byte first, so at most 16777215.
    std::uint32_t Offset24() {
        const std::uint32_t b0 = Byte();
        const std::uint32_t b1 = Byte();
        const std::uint32_t b2 = Byte();
        return b0 | (b1 << 8) | (b2 << 16);
    }

private:
    std::span<const std::uint8_t> program_;
    std::size_t pos_ = 0;
};

// Where a patch program's output goes. Without a buffer only the length is counted and old
// offsets are not checked, for a program that will not be run.
class PatchOutput {
public:
    PatchOutput(std::span<const std::uint8_t> old, std::uint32_t limit, TMymem* out)
        : old_(old), limit_(limit), out_(out) {}
    // The range check is written so that it cannot wrap: offset is first bounded by the size, then
    // count by what is left after offset.
    void Copy(std::uint64_t offset, std::uint64_t count, std::size_t at) {
        if (out_ && (offset > old_.size() || count > old_.size() - offset))
            throw PackError("Patch reads outside the old file (program offset " + std::to_string(at) + ", old offset " +
                            std::to_string(offset) + ", count " + std::to_string(count) + ", old size " +
                            std::to_string(old_.size()) + ")");
        Room(count, at);
        // The cast holds because Room keeps the total within limit_, which runProgram caps at
        // INT32_MAX.
        if (out_) out_->WriteBuffer(old_.data() + offset, static_cast<std::int32_t>(count));
    }
    void Put(std::uint8_t b, std::size_t at) {
        Room(1, at);
        if (out_) out_->WriteByte(b);
    }
    std::uint64_t Length() const { return length_; }

private:
    void Room(std::uint64_t count, std::size_t at) {
        // length_ never exceeds limit_, so limit_ - length_ cannot underflow.
        if (count > limit_ - length_)
            throw PackError("Patch writes more than the promised " + std::to_string(limit_) +
                            " bytes (program offset " + std::to_string(at) + ")");
        length_ += count;
    }
    std::span<const std::uint8_t> old_;
    std::uint64_t limit_;
    std::uint64_t length_ = 0;
    TMymem* out_;
};

void runProgram(std::span<const std::uint8_t> program, std::span<const std::uint8_t> old, std::uint32_t newLength,
                TMymem* out) {
    // The cap keeps every buffer write count and size within a signed 32-bit int.
    if (newLength > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        throw PackError("Patch promises " + std::to_string(newLength) + " bytes, more than a buffer holds");
    ProgramReader in(program);
    PatchOutput result(old, newLength, out);
    while (!in.AtEnd()) {
        const std::size_t at = in.Position();
        const std::uint8_t code = in.Byte();
        if (code == kCopyRange) {
            const std::uint8_t m = in.Byte();
            // One byte of 128 or more gives a length of 0 to 127; otherwise two bytes, high byte
            // first: m = 1 followed by 44 gives 300. The largest length is 127 × 256 + 255 =
            // 32767.
            const std::uint32_t length = m >= 128 ? m - 128u : m * 256u + in.Byte();
            const std::uint32_t offset = in.Offset24();
            result.Copy(offset, length, at);
        } else if (code == kLiteralByte) {
            result.Put(in.Byte(), at);
        } else if (code == kRunsAndReplacements) {
            // Items alternate from one old-file position p: even items copy a run of old bytes,
            // odd items write one new byte over the old one. Items 3, offset 10, run 4, byte X,
            // run 2 copy old 10..13, write X, skip old 14 and copy old 15..16.
            const std::uint8_t items = in.Byte();
            std::uint64_t p = in.Offset24();
            for (unsigned i = 0; i < items; ++i) {
                if (i % 2 == 0) {
                    const std::uint8_t run = in.Byte();
                    result.Copy(p, run, at);
                    p += run;
                } else {
                    result.Put(in.Byte(), at);
                    p += 1;  // the replaced byte of the old file is passed over
                }
            }
        } else {
            result.Put(code, at);
        }
    }
    // A short result is refused as well; Room already stopped a long one.
    if (result.Length() != newLength)
        throw PackError("Patch produced " + std::to_string(result.Length()) + " bytes instead of the promised " +
                        std::to_string(newLength));
}

}  // namespace

std::uint32_t WordSum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    // i + 4 <= size stops before a partial word: for 10 bytes, words at 0 and 4 are summed and
    // bytes 8 and 9 are not.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) sum += le32(bytes.data() + i);
    return sum;
}

int InflateMem(const TMymem& source, TMymem& dest, std::int32_t outSize) {
    if (outSize < 0) return Z_BUF_ERROR;
    const std::int32_t at = dest.GetPosition();
    // at + outSize is computed in 64 bits so that the check itself cannot overflow.
    if (static_cast<std::int64_t>(at) + outSize > std::numeric_limits<std::int32_t>::max()) return Z_MEM_ERROR;
    // dest only grows; bytes past the new room are kept.
    if (dest.GetSize() < at + outSize) dest.SetSize(at + outSize);
    dest.SetPosition(at);

    z_stream zs{};
    const std::int32_t inAt = source.GetPosition();
    zs.next_in = const_cast<Bytef*>(source.GetMemory() + inAt);
    zs.avail_in = static_cast<uInt>(source.Remaining());
    std::uint8_t spare = 0;  // zlib wants somewhere to point even when nothing is expected
    zs.next_out = outSize > 0 ? dest.GetMemory() + at : &spare;
    zs.avail_out = static_cast<uInt>(outSize);
    int rc = inflateInit(&zs);
    if (rc != Z_OK) return rc;
    // Everything is given in one Z_FINISH call, so Z_STREAM_END comes only if the stream ends
    // within outSize bytes.
    rc = inflate(&zs, Z_FINISH);
    const auto produced = static_cast<std::int32_t>(zs.total_out);
    inflateEnd(&zs);
    // The cursor moves by what was produced even on failure; ExpandUpdatePack reports that
    // position as "got".
    dest.SetPosition(at + produced);
    // A stream that ends early is still wrong.
    if (rc == Z_STREAM_END && produced != outSize) return Z_DATA_ERROR;
    return rc;
}

void ExpandUpdatePack(TMymem& packFile, TMymem& content) {
    if (packFile.GetSize() < 4)
        throw PackError("Pack file too short for its length field (" + std::to_string(packFile.GetSize()) + " bytes)");
    // Read as signed, so values of 2^31 and above show as negative and are refused.
    const auto declared = static_cast<std::int32_t>(packFile.GetDWord(0));
    if (declared < 0) throw PackError("Pack declares a negative content length (" + std::to_string(declared) + ")");
    const std::int64_t streamLength = packFile.GetSize() - 4;
    if (declared > streamLength * kMaxInflateRatio + kInflateSlack)
        throw PackError("Pack declares " + std::to_string(declared) + " bytes, more than " +
                        std::to_string(streamLength) + " compressed bytes can hold");

    content.Clear();
    content.SetExactSize(true);
    packFile.SetPosition(4);
    const int rc = InflateMem(packFile, content, declared);
    // Reset before the check so the cursor is back at 0 whether or not the call throws.
    packFile.SetPosition(0);
    if (rc != Z_STREAM_END)
        throw PackError("Pack content does not expand to its declared " + std::to_string(declared) +
                        " bytes (zlib " + std::to_string(rc) + ", got " + std::to_string(content.GetPosition()) + ")");
    content.SetPosition(0);
}

std::vector<PackEntry> ReadPackEntries(const TMymem& content) {
    EntryReader in(content.Bytes());
    std::vector<PackEntry> entries;
    while (!in.AtEnd()) {
        const std::size_t start = in.Position();
        PackEntry e;
        // Each entry starts with a one-byte path length (so a path is at most 255 bytes), then the
        // path and a kind byte; the rest depends on the kind.
        const std::uint8_t pathLength = in.Byte("a path length");
        const auto path = in.Take(pathLength, "a path");
        e.path.assign(path.begin(), path.end());
        const std::uint8_t kind = in.Byte("an entry kind");
        try {
            // Kind 2 is an ini update, 0 a whole file, and any other value a patch.
            if (kind == 2) {
                e.kind = PackEntry::Kind::IniUpdate;
                e.data = in.Take(in.Int("an ini text length"), "an ini text");
            } else if (kind == 0) {
                e.kind = PackEntry::Kind::WholeFile;
                const std::uint32_t length = in.Int("a file length");
                (void)in.Int("a file's second length");
                e.data = in.Take(length, "a file's content");
            } else {
                e.kind = PackEntry::Kind::Patch;
                e.oldSum = in.Int("a patch's old sum");
                e.newSum = in.Int("a patch's new sum");
                const std::uint32_t programLength = in.Int("a patch program length");
                e.newLength = in.Int("a patch's new length");
                // The program length sizes the span; newLength is the size of the output the
                // program must produce.
                e.data = in.Take(programLength, "a patch program");
            }
        } catch (const PackError& err) {
            // The path is read before this block, so the message can always name it along with the
            // entry's start offset.
            throw PackError(std::string(err.what()) + " in the entry for " + e.path + " at offset " +
                            std::to_string(start));
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

void RunPatchProgram(std::span<const std::uint8_t> program, std::span<const std::uint8_t> old,
                     std::uint32_t newLength, TMymem& out) {
    // Cleared first so out holds only this result; the cursor is then put back to the start.
    out.Clear();
    runProgram(program, old, newLength, &out);
    out.SetPosition(0);
}

void CheckPatchProgram(std::span<const std::uint8_t> program, std::uint32_t newLength) {
    // An empty old file with no buffer makes PatchOutput only count: operands and length are
    // checked, old ranges are not.
    runProgram(program, {}, newLength, nullptr);
}

}  // namespace updater
