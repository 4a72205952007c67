#pragma once
#include "platform/WaveReader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// What a request to play came to.
enum class PlayResult {
    Started,   // the sound plays in the background now
    Busy,      // another sound was still playing, so this one is not played at all
    NoDevice,  // there is no audio output; nothing plays, nothing fails
};

// Asynchronous playback of whole in-memory wave images (see WaveReader.h for the forms
// taken), one sound at a time. A sound never interrupts the one playing: a request
// while one plays is dropped, and callers that must be heard stop everything first.
// Main thread only.
class Sound {
public:
    virtual ~Sound() = default;
    // Copies what it needs of the image, so the caller may free it at once. A wave image
    // that cannot be read raises WaveError and changes nothing.
    virtual PlayResult PlayWave(std::span<const std::uint8_t> image, const std::string& item) = 0;
    // Stops whatever plays; does nothing when nothing does.
    virtual void StopAll() = 0;
    virtual bool IsPlaying() = 0;
};

// OpenAL Soft on the named output device (empty: the system's default). When no device
// can be opened (a machine without audio) the result is the silent backend: the
// program runs on without sound and without a message.
std::unique_ptr<Sound> MakeOpenALSound(const std::string& deviceName = {});
// Turns the audio libraries' messages down before a device is first tried; every maker of an
// OpenAL output calls it.
void QuietAudioLibraries();
// Plays nothing; still checks each wave image, so faults show the same everywhere.
std::unique_ptr<Sound> MakeSilentSound();

}  // namespace platform
