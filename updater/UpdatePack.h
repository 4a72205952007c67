#pragma once
#include "core/Exception.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TMymem;

namespace updater {

// A pack that must not be applied: its data is malformed, a target is refused, or a
// patch does not produce what it promises. The message names the fault and the item.
class PackError : public Exception {
public:
    explicit PackError(const std::string& message) : Exception(message) {}
};

// An entry of an update pack. The spans point into the expanded content, which must
// outlive the entry.
struct PackEntry {
    enum class Kind { WholeFile, IniUpdate, Patch };
    std::string path;  // as the pack holds it: relative, with "\" between folders
    Kind kind = Kind::WholeFile;
    std::span<const std::uint8_t> data;  // new content, ini-update text or patch program
    std::uint32_t oldSum = 0;            // patch only
    std::uint32_t newSum = 0;            // patch only
    std::uint32_t newLength = 0;         // patch only
};

// The sum, wrapping modulo 2^32, of the little-endian 32-bit words from the start; 1 to 3
// trailing bytes do not count.
[[nodiscard]] std::uint32_t WordSum(std::span<const std::uint8_t> bytes);

// Expands the zlib stream from source's cursor to its size into dest at its cursor, with
// room for outSize bytes there. Source's cursor does not move; dest's cursor ends after the
// expanded bytes. 1 (zlib's stream end) means the stream ended and filled exactly outSize.
[[nodiscard]] int InflateMem(const TMymem& source, TMymem& dest, std::int32_t outSize);

// The expanded content of a pack file image: a signed 32-bit length, then one zlib stream
// that must expand to exactly that many bytes. Throws PackError otherwise. The pack's
// cursor is used for the expansion and put back to 0.
void ExpandUpdatePack(TMymem& packFile, TMymem& content);

// Every entry of the expanded content, in order; throws PackError when a length, count or
// field runs past the content's end.
[[nodiscard]] std::vector<PackEntry> ReadPackEntries(const TMymem& content);

// Runs a patch program over the old file into out (replacing its contents). Every read of
// the old file must lie inside it, every operand inside the program, and the result must be
// exactly newLength bytes; otherwise PackError.
void RunPatchProgram(std::span<const std::uint8_t> program, std::span<const std::uint8_t> old,
                     std::uint32_t newLength, TMymem& out);
// The checks of RunPatchProgram that need no old file: every operand inside the program and
// a result of exactly newLength bytes. For patches that are skipped as already applied.
void CheckPatchProgram(std::span<const std::uint8_t> program, std::uint32_t newLength);

}  // namespace updater
