/*
 * Records positional-sound calls for tests instead of playing them, appending each call as a text
 * line to a State shared by the backend and every source. CreateSource appends a Source entry and
 * hands out a RecordedSource that holds that State and a 1-based id into the entries. Each source
 * call writes its effect into its own entry and logs a line. Entries are never removed, so ids
 * stay valid and the read accessors see freed sources too.
 */
#include "platform/PositionalSoundRecording.h"

#include <cstdio>

namespace platform {

namespace {

// Numbers in the calls' text with the program's decimal comma and no needless digits.
std::string Number(double v) {
    // %g keeps at most six significant digits and drops trailing zeros, so 0.8f prints "0.8" and
    // the loop turns it into "0,8".
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    std::string out = text;
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

}  // namespace

struct PositionalRecording::State {
    std::vector<std::string> calls;
    std::vector<std::string> loaded;
    std::vector<Source> sources;
    Listener listener;
    float master = 1;
    int updates = 0;

    // Id n sits at sources[n-1], because CreateSource sets the id to the size before pushing the
    // entry.
    Source& At(int id) { return sources[static_cast<std::size_t>(id - 1)]; }
    void Log(std::string line) { calls.push_back(std::move(line)); }
};

namespace {

class RecordedSource final : public SoundSource {
public:
    using State = PositionalRecording::State;
    RecordedSource(std::shared_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
    // The entry stays in the vector, only marked freed, so Sources() still lists it and later ids
    // keep their positions.
    ~RecordedSource() override {
        auto& s = state_->At(id_);
        s.Freed = true;
        s.Playing = false;
        state_->Log("free " + std::to_string(id_));
    }
    void SetPosition(const SoundPoint& p) override {
        auto& s = state_->At(id_);
        // Repeating an unchanged position leaves the log untouched.
        if (s.Position == p) return;  // positions follow every frame; only changes are told
        s.Position = p;
        state_->Log("position " + std::to_string(id_) + " " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z));
    }
    void SetGain(float gain) override {
        state_->At(id_).Gain = gain;
        state_->Log("gain " + std::to_string(id_) + " " + Number(gain));
    }
    void SetPitch(float pitch) override {
        state_->At(id_).Pitch = pitch;
        state_->Log("pitch " + std::to_string(id_) + " " + Number(pitch));
    }
    void Play(std::shared_ptr<const SoundBuffer> buffer, std::int64_t loops) override {
        auto& s = state_->At(id_);
        ++s.Plays;
        // A null buffer records an empty item, so its line reads "play 2  x1" with two spaces.
        s.Buffer = buffer ? buffer->Item() : std::string();
        s.Loops = loops;
        // It plays only with a buffer and at least one loop: "play 2 Crash x0" is logged but the
        // entry does not play.
        s.Playing = buffer && loops > 0;
        state_->Log("play " + std::to_string(id_) + " " + s.Buffer + " x" + std::to_string(loops));
    }
    void Stop() override {
        state_->At(id_).Playing = false;
        state_->Log("stop " + std::to_string(id_));
    }
    bool Playing() override { return state_->At(id_).Playing; }

private:
    std::shared_ptr<State> state_;
    int id_;
};

}  // namespace

PositionalRecording::PositionalRecording() : state_(std::make_shared<State>()) {}
PositionalRecording::~PositionalRecording() = default;

std::shared_ptr<const SoundBuffer> PositionalRecording::LoadBuffer(std::span<const std::uint8_t> image,
                                                                   const std::string& item) {
    auto buffer = std::make_shared<WaveFactsBuffer>(item, ReadWave(image, item));
    state_->loaded.push_back(item);
    state_->Log("load " + item);
    return buffer;
}

std::unique_ptr<SoundSource> PositionalRecording::CreateSource() {
    Source s;
    s.Id = static_cast<int>(state_->sources.size()) + 1;
    state_->sources.push_back(s);
    state_->Log("create " + std::to_string(s.Id));
    return std::make_unique<RecordedSource>(state_, s.Id);
}

// Listener moves are counted in Updates but never logged.
void PositionalRecording::SetListener(const SoundPoint& position, const SoundPoint& at, const SoundPoint& up) {
    state_->listener.Position = position;
    state_->listener.At = at;
    state_->listener.Up = up;
    ++state_->listener.Updates;
}

void PositionalRecording::SetMasterGain(float gain) {
    state_->master = gain;
    state_->Log("master " + Number(gain));
}

// Update only counts and logs nothing.
void PositionalRecording::Update() { ++state_->updates; }

const std::vector<std::string>& PositionalRecording::Calls() const { return state_->calls; }
std::vector<std::string> PositionalRecording::Loaded() const { return state_->loaded; }
const std::vector<PositionalRecording::Source>& PositionalRecording::Sources() const { return state_->sources; }
// Returns copies, so later calls do not change the entries returned.
std::vector<PositionalRecording::Source> PositionalRecording::Live() const {
    std::vector<Source> out;
    for (const Source& s : state_->sources)
        if (!s.Freed) out.push_back(s);
    return out;
}
const PositionalRecording::Listener& PositionalRecording::ListenerState() const { return state_->listener; }
float PositionalRecording::MasterGain() const { return state_->master; }
int PositionalRecording::Updates() const { return state_->updates; }
// Finishing is not logged and leaves Freed and Plays as they are.
void PositionalRecording::FinishAll() {
    for (Source& s : state_->sources) s.Playing = false;
}

}  // namespace platform
