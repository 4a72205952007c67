#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

// A refused wave image: the message names the fault, the operation and the item.
class WaveError : public std::runtime_error {
public:
    explicit WaveError(const std::string& message) : std::runtime_error(message) {}
};

// The playable part of a wave image, checked: PCM with 8-bit (unsigned) or 16-bit
// (signed, little-endian) samples, one or two channels. Samples is a view into the
// image and holds whole frames only.
struct WaveSound {
    int Channels = 0;
    int BitsPerSample = 0;
    std::uint32_t SampleRate = 0;
    std::span<const std::uint8_t> Samples;

    std::size_t FrameBytes() const { return static_cast<std::size_t>(Channels) * (BitsPerSample / 8); }
    std::size_t FrameCount() const { return FrameBytes() ? Samples.size() / FrameBytes() : 0; }
    // Playing time in milliseconds, rounded up, so a sound is never taken for over early.
    std::int64_t DurationMs() const;
};

// Reads a whole RIFF/WAVE image. Chunks before, between and after "fmt " and "data" are
// skipped. A truncated image, a chunk that runs past the image, a missing "fmt " or
// "data" chunk, and any format other than the one above raise WaveError; nothing is
// ever read beyond the image. A last frame cut short is dropped. Item names the image
// in the message.
WaveSound ReadWave(std::span<const std::uint8_t> image, const std::string& item = "wave image");

}  // namespace platform
