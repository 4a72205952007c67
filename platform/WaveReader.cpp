/*
 * Parses a RIFF/WAVE image held in memory into a WaveSound that views its PCM samples. ReadWave
 * walks the chunks with a bounds-checked Cursor and hands the first "fmt " body to ReadFormat.
 * ReadFormat reads that body with a second Cursor limited to it and refuses any unsupported
 * layout. ReadWave also keeps the first "data" body. Every fault throws WaveError through
 * Cursor::Fail, naming the item.
 */
#include "platform/WaveReader.h"

#include <array>
#include <cstring>
#include <optional>

namespace platform {
namespace {

// The tail every WAVE_FORMAT_EXTENSIBLE sub-format GUID shares after its 16-bit tag.
constexpr std::array<std::uint8_t, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Reads little-endian numbers from a span; every read is checked against what is left.
class Cursor {
public:
    // Keeps a reference to item, so item must outlive the cursor; each cursor here is a local of a
    // function that receives item.
    Cursor(std::span<const std::uint8_t> bytes, const std::string& item) : bytes_(bytes), item_(item) {}

    std::size_t Position() const { return pos_; }
    // pos_ never passes the end, because Take checks first and Skip clamps, so this subtraction
    // never wraps.
    std::size_t Remaining() const { return bytes_.size() - pos_; }

    std::span<const std::uint8_t> Take(std::size_t n, const char* what) {
        if (n > Remaining())  // not pos_ + n > size: the sum could wrap
            Fail("Truncated wave image", std::string(what) + " needs " + std::to_string(n) + " bytes at offset " +
                                             std::to_string(pos_) + ", " + std::to_string(Remaining()) + " left");
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::uint16_t U16(const char* what) {
        auto s = Take(2, what);
        // Little-endian: the bytes 0x34 0x12 give 0x1234.
        return static_cast<std::uint16_t>(s[0] | (s[1] << 8));
    }
    std::uint32_t U32(const char* what) {
        auto s = Take(4, what);
        return static_cast<std::uint32_t>(s[0]) | (static_cast<std::uint32_t>(s[1]) << 8) |
               (static_cast<std::uint32_t>(s[2]) << 16) | (static_cast<std::uint32_t>(s[3]) << 24);
    }
    // Clamped to what is left, so a missing pad byte after the last chunk is not an error.
    void Skip(std::size_t n) { pos_ += n < Remaining() ? n : Remaining(); }

    [[noreturn]] void Fail(const std::string& fault, const std::string& detail) const {
        throw WaveError(fault + " in ReadWave (" + item_ + ": " + detail + ")");
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    const std::string& item_;
};

// Compares 4 bytes; callers pass spans from Take(4, ...), so there are always 4 to read.
bool SameTag(std::span<const std::uint8_t> bytes, const char (&tag)[5]) {
    return std::memcmp(bytes.data(), tag, 4) == 0;
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    std::uint32_t sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// The cursor is bounded by the chunk body, so a short fmt chunk fails as truncated instead of
// reading into the next chunk.
Format ReadFormat(std::span<const std::uint8_t> body, const std::string& item) {
    Cursor c(body, item);
    Format f;
    f.tag = c.U16("fmt chunk");
    f.channels = c.U16("fmt chunk");
    f.sampleRate = c.U32("fmt chunk");
    (void)c.U32("fmt chunk");  // bytes per second: derived, and often wrong in the wild
    f.blockAlign = c.U16("fmt chunk");
    f.bits = c.U16("fmt chunk");
    if (f.tag == kFormatExtensible) {
        const std::uint16_t extra = c.U16("extensible fmt chunk");
        if (extra < 22) c.Fail("Unsupported wave format", "extensible fmt chunk with " + std::to_string(extra) +
                                                              " extra bytes");
        (void)c.U16("extensible fmt chunk");  // valid bits per sample
        (void)c.U32("extensible fmt chunk");  // speaker positions
        const std::uint16_t sub = c.U16("extensible fmt chunk");
        auto tail = c.Take(kGuidTail.size(), "extensible fmt chunk");
        if (std::memcmp(tail.data(), kGuidTail.data(), kGuidTail.size()) != 0)
            c.Fail("Unsupported wave format", "extensible sub-format is not a standard one");
        // The extensible sub-format tag takes the plain tag's place, so the PCM check below
        // applies to both layouts.
        f.tag = sub;
    }
    if (f.tag != kFormatPcm) c.Fail("Unsupported wave format", "format tag " + std::to_string(f.tag) + ", not PCM");
    if (f.channels != 1 && f.channels != 2)
        c.Fail("Unsupported wave format", std::to_string(f.channels) + " channels");
    if (f.bits != 8 && f.bits != 16)
        c.Fail("Unsupported wave format", std::to_string(f.bits) + " bits per sample");
    if (f.sampleRate == 0) c.Fail("Unsupported wave format", "sample rate 0");
    // Block align must equal one whole frame: 2 channels of 16 bits need 4.
    if (f.blockAlign != f.channels * f.bits / 8)
        c.Fail("Unsupported wave format", "block align " + std::to_string(f.blockAlign) + " for " +
                                              std::to_string(f.channels) + " x " + std::to_string(f.bits) + " bits");
    return f;
}

}  // namespace

std::int64_t WaveSound::DurationMs() const {
    if (SampleRate == 0) return 0;
    const auto frames = static_cast<std::int64_t>(FrameCount());
    // Rounds up: at 44100 Hz one frame gives (1000 + 44099) / 44100 = 1 ms, while 22050 frames at
    // 22050 Hz give exactly 1000.
    return (frames * 1000 + SampleRate - 1) / SampleRate;
}

WaveSound ReadWave(std::span<const std::uint8_t> image, const std::string& item) {
    Cursor c(image, item);
    auto riff = c.Take(4, "RIFF header");
    (void)c.U32("RIFF header");  // the RIFF size: writers get it wrong often; the image's end bounds us
    auto wave = c.Take(4, "RIFF header");
    if (!SameTag(riff, "RIFF") || !SameTag(wave, "WAVE")) c.Fail("Not a wave image", "no RIFF/WAVE header");

    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    // The first fmt chunk and the first data chunk win; later ones are still stepped over. A size
    // that runs past the image's end makes Take throw.
    while (!format || !data) {
        if (c.Remaining() == 0)
            c.Fail("Incomplete wave image", format ? "no data chunk" : "no fmt chunk");
        auto id = c.Take(4, "chunk header");
        const std::uint32_t size = c.U32("chunk header");
        if (SameTag(id, "fmt ")) {
            auto body = c.Take(size, "fmt chunk");
            if (!format) format = ReadFormat(body, item);
        } else if (SameTag(id, "data")) {
            auto body = c.Take(size, "data chunk");
            if (!data) data = body;
        } else {
            (void)c.Take(size, "chunk");
        }
        if (size % 2 == 1) c.Skip(1);  // chunks are word-aligned; the last one may lack its pad byte
    }

    WaveSound sound;
    sound.Channels = format->channels;
    sound.BitsPerSample = format->bits;
    sound.SampleRate = format->sampleRate;
    const std::size_t frame = sound.FrameBytes();
    // FrameBytes is at least 1, since ReadFormat allows only 1 or 2 channels of 8 or 16 bits. 10
    // data bytes at 4 per frame keep 8.
    sound.Samples = data->first(data->size() / frame * frame);
    return sound;
}

}  // namespace platform
