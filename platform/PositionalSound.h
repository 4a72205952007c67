#pragma once
#include "platform/WaveReader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Sound in a 3D space: wave images held as buffers, sources that play them at a place with
// their own gain, pitch and number of loops, and one listener who hears them. Places are in
// the caller's units; a source's loudness falls with its distance from the listener (inverse
// distance, full up to kReferenceDistance, no further fall beyond kMaxDistance), and a mono
// source to the listener's right is heard more on the right. Main thread only.
namespace platform {

struct SoundPoint {
    float x = 0, y = 0, z = 0;
    bool operator==(const SoundPoint&) const = default;
};

// A checked wave image, ready to be played by any number of sources.
class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    virtual const std::string& Item() const = 0;
    virtual std::uint32_t SampleRate() const = 0;
    virtual std::int64_t DurationMs() const = 0;
};

// A buffer that holds only the wave's facts: for the backends that play nothing themselves.
class WaveFactsBuffer final : public SoundBuffer {
public:
    WaveFactsBuffer(std::string item, const WaveSound& wave)
        : item_(std::move(item)), rate_(wave.SampleRate), duration_(wave.DurationMs()) {}
    const std::string& Item() const override { return item_; }
    std::uint32_t SampleRate() const override { return rate_; }
    std::int64_t DurationMs() const override { return duration_; }

private:
    std::string item_;
    std::uint32_t rate_;
    std::int64_t duration_;
};

class SoundSource {
public:
    virtual ~SoundSource() = default;
    virtual void SetPosition(const SoundPoint& position) = 0;
    // 1 is the buffer as it stands.
    virtual void SetGain(float gain) = 0;
    // 1 plays at the buffer's own rate; 0.5 an octave lower and twice as long.
    virtual void SetPitch(float pitch) = 0;
    // Plays the buffer from its start loops times in a row (1 = once; 0 or less plays nothing),
    // after stopping whatever the source played before. The source keeps the buffer.
    virtual void Play(std::shared_ptr<const SoundBuffer> buffer, std::int64_t loops) = 0;
    virtual void Stop() = 0;
    virtual bool Playing() = 0;
};

class PositionalSound {
public:
    static constexpr float kReferenceDistance = 8;
    static constexpr float kMaxDistance = 1000;

    virtual ~PositionalSound() = default;
    // The image read with ReadWave: a bad one raises WaveError and makes nothing.
    virtual std::shared_ptr<const SoundBuffer> LoadBuffer(std::span<const std::uint8_t> image,
                                                          const std::string& item) = 0;
    // A new source, silent until played. Sources and buffers may outlive the backend's object.
    virtual std::unique_ptr<SoundSource> CreateSource() = 0;
    // The listener at position, facing at, its head's top towards up.
    virtual void SetListener(const SoundPoint& position, const SoundPoint& at, const SoundPoint& up) = 0;
    // The gain of everything together; the desktop's own mixer comes on top.
    virtual void SetMasterGain(float gain) = 0;
    // Keeps every source with loops still to play fed; called once a frame (a source plays a
    // few loops ahead, so a late frame is never heard).
    virtual void Update() = 0;
};

// The text raised when an audio output exists but cannot be started.
inline constexpr const char* kSoundOutputFailed = "BASS DLL is not present";

// OpenAL Soft on the named output device (empty: the system's default). Without any device (a
// machine without sound) the result is the silent backend; a device that opens but cannot be
// started raises std::runtime_error(kSoundOutputFailed).
std::unique_ptr<PositionalSound> MakeOpenALPositional(const std::string& deviceName = {});
// Plays nothing; still reads every wave image, so bad data shows the same everywhere.
std::unique_ptr<PositionalSound> MakeSilentPositional();

// OpenAL Soft's loopback device: everything is mixed into memory, 16-bit stereo at the given
// rate, when Render asks for it; no sound card. None when OpenAL Soft lacks it.
class PositionalLoopback {
public:
    virtual ~PositionalLoopback() = default;
    virtual PositionalSound& Sound() = 0;
    // The next frames of the mix, left and right interleaved.
    virtual std::vector<std::int16_t> Render(int frames) = 0;
};
std::unique_ptr<PositionalLoopback> MakeOpenALLoopback(int sampleRate);

}  // namespace platform
