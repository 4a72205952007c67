/*
 * Plays the race's sound samples through one shared positional output. A TSound loads the sample
 * table into named groups when it is built, and gives each scene node at most one emitter: a
 * source plus the sample it last played. A listener node, added last to the scene's top nodes,
 * calls Update each frame. Update drops emitters whose node is gone, moves the listener to the
 * camera and moves each source to its node's position.
 */
#include "games/racing/UnitEngineSound.h"

#include "core/MyMem.h"
#include "games/racing/UnitEngineCore.h"

#include <algorithm>
#include <utility>

namespace {

// The maker and the output it made; the output is made only when first asked for.
struct Output {
    TPositionalSoundMaker maker;
    std::unique_ptr<platform::PositionalSound> made;
};

// A function-local static, built on the first call and shared by every TSound.
Output& TheOutput() {
    static Output output;
    return output;
}

platform::SoundPoint PointOf(const TVector& v) { return {v.X, v.Y, v.Z}; }

// Table order; "go" before the start, as the samples were always read.
struct GroupSamples {
    std::int32_t group;
    std::vector<const char*> names;
};
// Samples load in this vector's order, so each group's name list in groups_ follows it; group 9
// loads before groups 6 to 8.
const std::vector<GroupSamples>& SampleTable() {
    static const std::vector<GroupSamples> table = {
        {0, {"Carcr222", "Crash", "Krtcrsh3", "Metlcrs1", "Metlcrs5", "Truckcrash"}},
        {1, {"Skids", "Screech", "Carskid", "Car_skids_1"}},
        {2, {"Signal202"}},
        {3, {"Check"}},
        {4, {"Nitro"}},
        {5, {"Futurebeep3"}},
        {9, {"Computerbeep3"}},
        {6, {"Startengine"}},
        {7, {"Bolinder2"}},
        {8, {"Horn_1", "Horn_3", "Horn_8"}},
    };
    return table;
}

bool ValidGroup(std::int32_t group) { return group >= 0 && group < TSound::kGroupCount; }

}  // namespace

// Drops the made output, so the next RaceSoundOutput builds one from the new maker.
void SetPositionalSoundMaker(TPositionalSoundMaker maker) {
    Output& o = TheOutput();
    o.made.reset();
    o.maker = std::move(maker);
}

platform::PositionalSound& RaceSoundOutput() {
    Output& o = TheOutput();
    // With no maker, or a maker that returns null, a silent output is used, so the returned
    // reference always points at an object.
    if (!o.made) o.made = o.maker ? o.maker() : platform::MakeSilentPositional();
    if (!o.made) o.made = platform::MakeSilentPositional();
    return *o.made;
}

TSound::TSound(TEngine& engine, float volume) : Volume(volume), Engine(engine), output_(RaceSoundOutput()) {
    // The desktop's own mixer applies the system's volume.
    output_.SetMasterGain(1);
    // The samples first: a sample that cannot be read leaves nothing behind in the scene.
    LoadSamples();
    if (engine.Scene) {
        // The last of the scene's top nodes, so it steps after the track, the cars and the
        // camera have moved.
        TSceneNode& listener = engine.Scene->Add<TSceneNode>();
        listener.Name = "SoundListener";
        listener.OnProgress = [this](double, double) { Update(); };
        listener_ = TNodeLink(&listener);
    }
}

TSound::~TSound() {
    if (TSceneNode* listener = listener_.Get()) listener->OnProgress = nullptr;
    emitters_.clear();
}

void TSound::LoadSample(std::int32_t group, const std::string& name) {
    // An out-of-range group loads nothing; a valid name is added to both the library and its
    // group.
    if (!ValidGroup(group)) return;
    const TMymem& stream = Engine.LoadStream(name + ".wav");
    auto buffer = output_.LoadBuffer(stream.Bytes(), name);
    library_.emplace_back(name, std::move(buffer));
    groups_[static_cast<std::size_t>(group)].push_back(name);
}

void TSound::LoadSamples() {
    for (const GroupSamples& g : SampleTable())
        for (const char* name : g.names) LoadSample(g.group, name);
}

void TSound::PlayGroup(std::int32_t group, TSceneNode& object, std::int64_t loops, float volume) {
    if (!ValidGroup(group)) return;
    const std::vector<std::string>& names = groups_[static_cast<std::size_t>(group)];
    if (names.empty()) return;
    // Picks one of the group's names with the engine's effects random source; for group 8, one of
    // the three horns.
    const std::string name = names[static_cast<std::size_t>(Engine.EffectsRandom.Below(static_cast<std::int32_t>(names.size())))];
    PlayNamed(group, name, loops, volume, object);
}

void TSound::PlayNamed(std::int32_t group, const std::string& name, std::int64_t loops, float volume,
                       TSceneNode& object) {
    // A car without a sound of that kind (an empty key) makes none.
    if (!ValidGroup(group) || name.empty()) return;
    // A name outside the table is loaded on first use into the group it is played with.
    if (!HasSample(name)) LoadSample(group, name);
    std::shared_ptr<const platform::SoundBuffer> sample = Sample(name);
    if (!sample) return;
    Emitter* e = Find(object);
    if (!e) {
        emitters_.push_back({TNodeLink(&object), output_.CreateSource(), nullptr});
        e = &emitters_.back();
        // A new emitter starts at the node's current place, so it sounds from there before the
        // next Update.
        e->Source->SetPosition(PointOf(object.AbsolutePosition()));
    } else if (e->Sample == sample && e->Source->Playing()) {
        // Asked again while it plays (a light held for a second, a horn held down): it goes on.
        return;
    }
    // An existing emitter with a different or finished sample is restarted; pitch goes back to 1,
    // undoing any SetFrequency.
    e->Sample = sample;
    e->Source->SetGain(volume * Volume);
    e->Source->SetPitch(1);
    e->Source->Play(std::move(sample), loops);
}

void TSound::SetFrequency(const TSceneNode& object, float frequency) {
    Emitter* e = Find(object);
    if (!e || !e->Sample || e->Sample->SampleRate() == 0) return;
    // Pitch is the asked frequency over the sample's own rate: 10000 on a 20000 Hz sample gives
    // 0.5.
    e->Source->SetPitch(frequency / static_cast<float>(e->Sample->SampleRate()));
}

void TSound::SetLoopVolume(std::int32_t group, TSceneNode& object, float volume) {
    if (Emitter* e = Find(object)) {
        // Volume zero removes the emitter and so stops its sound; an object with no emitter starts
        // a sample from the group instead.
        if (volume == 0) {
            emitters_.erase(emitters_.begin() + (e - emitters_.data()));
            return;
        }
        e->Source->SetGain(volume * Volume);
        return;
    }
    PlayGroup(group, object, kLoopVolumeLoops, volume);
}

void TSound::Update() {
    // Dropping emitters of freed nodes first keeps the position loop below from reading a gone
    // node.
    std::erase_if(emitters_, [](const Emitter& e) { return e.Node.Get() == nullptr; });
    if (Engine.CameraSeat && Engine.CameraTarget) {
        const TVector seat = Engine.CameraSeat->AbsolutePosition();
        // The listener faces from the seat toward the target, with -Z and +Y as fallbacks for the
        // facing and the up direction.
        const TVector at = UnitOr(Engine.CameraTarget->AbsolutePosition() - seat, TVector(0, 0, -1));
        const TVector up = UnitOr(Engine.CameraTarget->AbsoluteUp(), TVector(0, 1, 0));
        output_.SetListener(PointOf(seat), PointOf(at), PointOf(up));
    }
    for (Emitter& e : emitters_) e.Source->SetPosition(PointOf(e.Node.Get()->AbsolutePosition()));
    output_.Update();
}

const std::vector<std::string>& TSound::Group(std::int32_t group) const {
    static const std::vector<std::string> none;
    // An out-of-range group gets a shared empty list.
    return ValidGroup(group) ? groups_[static_cast<std::size_t>(group)] : none;
}

bool TSound::HasEmitter(const TSceneNode& object) const { return Find(object) != nullptr; }

bool TSound::HasSample(const std::string& name) const { return Sample(name) != nullptr; }

TSound::Emitter* TSound::Find(const TSceneNode& object) {
    // Linear search; a node never has two emitters, because PlayNamed reuses the one it finds.
    for (Emitter& e : emitters_)
        if (e.Node.Get() == &object) return &e;
    return nullptr;
}

const TSound::Emitter* TSound::Find(const TSceneNode& object) const {
    for (const Emitter& e : emitters_)
        if (e.Node.Get() == &object) return &e;
    return nullptr;
}

std::shared_ptr<const platform::SoundBuffer> TSound::Sample(const std::string& name) const {
    // The first library entry with that name wins.
    for (const auto& [n, buffer] : library_)
        if (n == name) return buffer;
    return nullptr;
}
