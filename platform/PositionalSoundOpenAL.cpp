/*
 * Two PositionalSound backends. The silent one reads every wave image to report the same errors
 * but plays nothing. The OpenAL one shares one AlDevice between the backend, its buffers and its
 * sources through shared_ptr, and makes the device's context current before each OpenAL call. Each
 * AlSource registers itself in the device's source list, and Update walks that list so Feed can
 * unqueue played copies of a buffer and queue more. The loopback wraps an AlPositional on a
 * loopback device and mixes into memory only when Render is called.
 */
#include "platform/PositionalSound.h"

#include "platform/Sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace platform {
namespace {

// ---- The silent backend ------------------------------------------------------------------

class SilentSource final : public SoundSource {
public:
    void SetPosition(const SoundPoint&) override {}
    void SetGain(float) override {}
    void SetPitch(float) override {}
    void Play(std::shared_ptr<const SoundBuffer>, std::int64_t) override {}
    void Stop() override {}
    bool Playing() override { return false; }
};

class SilentPositional final : public PositionalSound {
public:
    std::shared_ptr<const SoundBuffer> LoadBuffer(std::span<const std::uint8_t> image,
                                                  const std::string& item) override {
        return std::make_shared<WaveFactsBuffer>(item, ReadWave(image, item));
    }
    std::unique_ptr<SoundSource> CreateSource() override { return std::make_unique<SilentSource>(); }
    void SetListener(const SoundPoint&, const SoundPoint&, const SoundPoint&) override {}
    void SetMasterGain(float) override {}
    void Update() override {}
};

// ---- OpenAL ------------------------------------------------------------------------------

std::string AlErrorText(const char* op, const std::string& item, ALenum error) {
    // 0x%04X pads the code to at least four hex digits, so an error of 5 reads 0x0005.
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(error));
    return std::string("Failed to ") + op + " (" + item + ": OpenAL error " + code + ")";
}

class AlSource;

// The device and its context, held by the backend, its buffers and its sources alike, so
// whichever goes last closes it. It also knows the sources that still have loops to feed.
struct AlDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<AlSource*> sources;

    // Runs once the last of the backend, buffers and sources lets go. It detaches the context if
    // current, then destroys the context before closing the device.
    ~AlDevice() {
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
    // The current context is process-wide; another user of OpenAL may have changed it.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }
};

ALenum AlFormat(const WaveSound& w) {
    // Only Channels == 1 is mono and only 8 bits picks the 8-bit formats; every other value is
    // taken as stereo or 16-bit.
    if (w.Channels == 1) return w.BitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return w.BitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

class AlBuffer final : public SoundBuffer {
public:
    // 8-bit PCM is unsigned in both the wave format and OpenAL, 16-bit signed in this
    // machine's byte order (little-endian, as in the file): the samples go in as they stand.
    AlBuffer(std::shared_ptr<AlDevice> device, std::string item, const WaveSound& wave)
        : device_(std::move(device)), item_(std::move(item)), rate_(wave.SampleRate), duration_(wave.DurationMs()) {
        device_->MakeCurrent();
        // Clears any pending error so that the check after alBufferData sees only this load's
        // error.
        alGetError();
        alGenBuffers(1, &id_);
        // OpenAL takes no empty buffer; a sound without frames plays one silent frame.
        static constexpr std::array<std::uint8_t, 4> silence{0x80, 0x80, 0x80, 0x80};
        const bool empty = wave.FrameCount() == 0;
        const std::uint8_t* data = empty ? silence.data() : wave.Samples.data();
        // For an empty wave the size is one frame of the silence array: 4 bytes for 16-bit stereo,
        // 1 byte for 8-bit mono.
        const std::size_t size = empty ? wave.FrameBytes() : wave.Samples.size();
        alBufferData(id_, AlFormat(wave), data, static_cast<ALsizei>(size), static_cast<ALsizei>(wave.SampleRate));
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            // The destructor does not run when the constructor throws, so the buffer name is
            // deleted here.
            alDeleteBuffers(1, &id_);
            throw std::runtime_error(AlErrorText("load the sound", item_, error));
        }
    }
    // device_ keeps the device open, so this works even after the backend object is gone.
    ~AlBuffer() override {
        device_->MakeCurrent();
        alDeleteBuffers(1, &id_);
    }
    const std::string& Item() const override { return item_; }
    std::uint32_t SampleRate() const override { return rate_; }
    std::int64_t DurationMs() const override { return duration_; }
    ALuint Id() const { return id_; }

private:
    std::shared_ptr<AlDevice> device_;
    std::string item_;
    std::uint32_t rate_;
    std::int64_t duration_;
    ALuint id_ = 0;
};

// One OpenAL source. A sound of several loops is the buffer queued several times: a few
// copies ahead, topped up by Update as they are played, so 100000 loops cost no more than 3.
class AlSource final : public SoundSource {
public:
    static constexpr std::int64_t kAhead = 3;

    // Each source applies the same reference distance, maximum distance and rolloff of 1 that the
    // clamped inverse distance model uses.
    explicit AlSource(std::shared_ptr<AlDevice> device) : device_(std::move(device)) {
        device_->MakeCurrent();
        alGetError();
        alGenSources(1, &id_);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
            throw std::runtime_error(AlErrorText("make a sound source", "source", error));
        alSourcef(id_, AL_REFERENCE_DISTANCE, PositionalSound::kReferenceDistance);
        alSourcef(id_, AL_MAX_DISTANCE, PositionalSound::kMaxDistance);
        alSourcef(id_, AL_ROLLOFF_FACTOR, 1.f);
        // Registers for Update's Feed calls; the destructor unregisters before deleting the OpenAL
        // source.
        device_->sources.push_back(this);
    }
    ~AlSource() override {
        auto& list = device_->sources;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        device_->MakeCurrent();
        alSourceStop(id_);
        // Detaches the queued buffers before the source is deleted.
        alSourcei(id_, AL_BUFFER, 0);
        alDeleteSources(1, &id_);
    }

    void SetPosition(const SoundPoint& p) override {
        device_->MakeCurrent();
        alSource3f(id_, AL_POSITION, p.x, p.y, p.z);
    }
    void SetGain(float gain) override {
        device_->MakeCurrent();
        // A negative gain is clamped to 0.
        alSourcef(id_, AL_GAIN, std::max(gain, 0.f));
    }
    void SetPitch(float pitch) override {
        // OpenAL takes no pitch of 0 or below; such a sound is as good as stopped, so the
        // lowest pitch it takes stands in.
        device_->MakeCurrent();
        alSourcef(id_, AL_PITCH, pitch > 1e-3f ? pitch : 1e-3f);
    }
    void Play(std::shared_ptr<const SoundBuffer> buffer, std::int64_t loops) override {
        Stop();
        // A buffer from another backend, such as a WaveFactsBuffer, fails the cast and plays
        // nothing; Stop has already silenced the source either way.
        auto* al = dynamic_cast<const AlBuffer*>(buffer.get());
        if (!al || loops <= 0) return;
        buffer_ = std::move(buffer);
        remaining_ = loops;
        device_->MakeCurrent();
        // With loops = 5, TopUp queues 3 copies and leaves remaining_ = 2; Feed queues the rest as
        // copies are played.
        TopUp();
        alSourcePlay(id_);
    }
    void Stop() override {
        device_->MakeCurrent();
        alSourceStop(id_);
        alSourcei(id_, AL_BUFFER, 0);  // empties the queue
        queued_ = 0;
        remaining_ = 0;
        buffer_.reset();
    }
    bool Playing() override {
        device_->MakeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(id_, AL_SOURCE_STATE, &state);
        // Also true while loops are still unqueued, so a source that ran dry between two Updates
        // counts as playing.
        return state == AL_PLAYING || remaining_ > 0;
    }

    // Takes the played copies off the queue and queues more while loops are left; a source
    // that ran dry meanwhile starts again.
    void Feed() {
        // Once every loop is queued, the copies on the queue play out and the source is not
        // restarted.
        if (remaining_ <= 0) return;
        ALint processed = 0;
        alGetSourcei(id_, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint done = 0;
            alSourceUnqueueBuffers(id_, 1, &done);
            --queued_;
        }
        TopUp();
        ALint state = AL_STOPPED;
        alGetSourcei(id_, AL_SOURCE_STATE, &state);
        // A source that stopped because its queue ran dry before this Update starts again on the
        // newly queued copies. With 5 loops, after 2 copies play: queued_ drops from 3 to 1, TopUp
        // queues 2 more, queued_ is 3 and remaining_ is 0.
        if (state != AL_PLAYING && queued_ > 0) alSourcePlay(id_);
    }

private:
    void TopUp() {
        // Play stores only buffers that passed the dynamic_cast to AlBuffer, and TopUp runs only
        // from Play or from Feed with remaining_ > 0, so buffer_ is set and is an AlBuffer here.
        const ALuint id = static_cast<const AlBuffer&>(*buffer_).Id();
        while (remaining_ > 0 && queued_ < kAhead) {
            alSourceQueueBuffers(id_, 1, &id);
            ++queued_;
            --remaining_;
        }
    }

    std::shared_ptr<AlDevice> device_;
    ALuint id_ = 0;
    std::shared_ptr<const SoundBuffer> buffer_;
    std::int64_t remaining_ = 0;  // loops not yet queued
    // Copies now on the OpenAL queue, at most kAhead.
    std::int64_t queued_ = 0;
};

class AlPositional final : public PositionalSound {
public:
    explicit AlPositional(std::shared_ptr<AlDevice> device) : device_(std::move(device)) {
        device_->MakeCurrent();
        // Clamped inverse distance: full gain up to each source's reference distance, with no
        // further fall beyond its maximum distance.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alListenerf(AL_GAIN, 1.f);
    }
    std::shared_ptr<const SoundBuffer> LoadBuffer(std::span<const std::uint8_t> image,
                                                  const std::string& item) override {
        return std::make_shared<AlBuffer>(device_, item, ReadWave(image, item));
    }
    std::unique_ptr<SoundSource> CreateSource() override { return std::make_unique<AlSource>(device_); }
    void SetListener(const SoundPoint& position, const SoundPoint& at, const SoundPoint& up) override {
        device_->MakeCurrent();
        alListener3f(AL_POSITION, position.x, position.y, position.z);
        // OpenAL takes the orientation as six floats, the at vector followed by the up vector.
        const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    void SetMasterGain(float gain) override {
        device_->MakeCurrent();
        alListenerf(AL_GAIN, std::max(gain, 0.f));
    }
    void Update() override {
        device_->MakeCurrent();
        // A copy: feeding never adds or removes sources, but stays safe if it did.
        const std::vector<AlSource*> sources = device_->sources;
        for (AlSource* s : sources) s->Feed();
    }
    const std::shared_ptr<AlDevice>& Device() const { return device_; }

private:
    std::shared_ptr<AlDevice> device_;
};

class AlLoopback final : public PositionalLoopback {
public:
    // sound_ is declared before device_, so it copies the pointer before device_ moves it away.
    AlLoopback(std::shared_ptr<AlDevice> device, LPALCRENDERSAMPLESSOFT render)
        : sound_(device), device_(std::move(device)), render_(render) {}
    PositionalSound& Sound() override { return sound_; }
    std::vector<std::int16_t> Render(int frames) override {
        // Two samples per frame, so 512 frames give 1024 values. A negative count gives an empty
        // vector and renders nothing.
        std::vector<std::int16_t> out(static_cast<std::size_t>(std::max(frames, 0)) * 2);
        if (frames > 0) {
            device_->MakeCurrent();
            render_(device_->device, out.data(), frames);
        }
        return out;
    }

private:
    AlPositional sound_;
    std::shared_ptr<AlDevice> device_;
    LPALCRENDERSAMPLESSOFT render_;
};

}  // namespace

std::unique_ptr<PositionalSound> MakeSilentPositional() { return std::make_unique<SilentPositional>(); }

std::unique_ptr<PositionalSound> MakeOpenALPositional(const std::string& deviceName) {
    QuietAudioLibraries();
    auto device = std::make_shared<AlDevice>();
    // An empty name passes nullptr, which opens the default device.
    device->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device->device) return MakeSilentPositional();
    device->context = alcCreateContext(device->device, nullptr);
    if (!device->context || alcMakeContextCurrent(device->context) != ALC_TRUE)
        throw std::runtime_error(kSoundOutputFailed);
    return std::make_unique<AlPositional>(std::move(device));
}

std::unique_ptr<PositionalLoopback> MakeOpenALLoopback(int sampleRate) {
    // Asks with no device whether the loopback extension exists, then fetches its two functions by
    // name.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) return nullptr;
    auto device = std::make_shared<AlDevice>();
    device->device = open(nullptr);
    if (!device->device) return nullptr;
    // Plain stereo panning: no head-related filters, so left and right read as they are.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    device->context = alcCreateContext(device->device, attributes);
    // On failure the AlDevice destructor closes the opened device, and the caller gets none.
    if (!device->context || alcMakeContextCurrent(device->context) != ALC_TRUE) return nullptr;
    return std::make_unique<AlLoopback>(std::move(device), render);
}

}  // namespace platform
