#include "platform/Sound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <dlfcn.h>

namespace platform {
namespace {

class SilentSound final : public Sound {
public:
    PlayResult PlayWave(std::span<const std::uint8_t> image, const std::string& item) override {
        (void)ReadWave(image, item);
        return PlayResult::NoDevice;
    }
    void StopAll() override {}
    bool IsPlaying() override { return false; }
};

ALenum AlFormat(const WaveSound& w) {
    if (w.Channels == 1) return w.BitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return w.BitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// One device, one context, one source: one sound at a time is all the game hall plays.
// 8-bit PCM is unsigned in both the wave format and OpenAL, 16-bit is signed in the
// byte order of this machine (little-endian, as in the file), so samples go in as
// they stand.
class OpenALSound final : public Sound {
public:
    OpenALSound(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        MakeCurrent();
        alGenSources(1, &source_);
        // Plain stereo-field playback at the listener, as a desktop sound is.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.f, 0.f, 0.f);
        alSourcef(source_, AL_ROLLOFF_FACTOR, 0.f);
    }

    ~OpenALSound() override {
        MakeCurrent();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        if (buffer_) alDeleteBuffers(1, &buffer_);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    PlayResult PlayWave(std::span<const std::uint8_t> image, const std::string& item) override {
        const WaveSound wave = ReadWave(image, item);
        MakeCurrent();
        if (IsPlaying()) return PlayResult::Busy;
        if (wave.FrameCount() == 0) return PlayResult::Started;  // nothing to hear, over at once

        alGetError();
        // The previous buffer can go only once no source holds it.
        alSourcei(source_, AL_BUFFER, 0);
        if (buffer_) {
            alDeleteBuffers(1, &buffer_);
            buffer_ = 0;
        }
        alGenBuffers(1, &buffer_);
        alBufferData(buffer_, AlFormat(wave), wave.Samples.data(), static_cast<ALsizei>(wave.Samples.size()),
                     static_cast<ALsizei>(wave.SampleRate));
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
        alSourcePlay(source_);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(error));
            throw std::runtime_error("Failed to play in PlayWave (" + item + ": OpenAL error " + code + ")");
        }
        return PlayResult::Started;
    }

    void StopAll() override {
        MakeCurrent();
        alSourceStop(source_);
    }

    bool IsPlaying() override {
        MakeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

private:
    // The current context is process-wide; another user of OpenAL may have changed it.
    void MakeCurrent() {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    ALCdevice* device_;
    ALCcontext* context_;
    ALuint source_ = 0;
    ALuint buffer_ = 0;
};

void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// A machine without a sound card plays in silence, and quietly: OpenAL Soft and the ALSA
// library it loads would tell stderr of every device they tried. OpenAL reads its log level
// at its first call (a level the user set stays his); ALSA's messages go to a handler that
// drops them, set on the library OpenAL will load, which stays loaded for it.
void QuietAudioLibraries() {
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&QuietAlsaError);
}

std::unique_ptr<Sound> MakeSilentSound() { return std::make_unique<SilentSound>(); }

std::unique_ptr<Sound> MakeOpenALSound(const std::string& deviceName) {
    QuietAudioLibraries();
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) return MakeSilentSound();
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return MakeSilentSound();
    }
    return std::make_unique<OpenALSound>(device, context);
}

}  // namespace platform
