#pragma once
// The race's positional sound: wave samples in ten numbered groups, played on scene objects
// (each object one emitter, so a new sound on it replaces the one playing there) and heard at
// the engine's CameraSeat. The engine makes it only while its sound is on; everything plays
// through TEngine::PlaySound and TEngine::PlaySample.
//
// Groups and the samples loaded at the start ("Name.wav" from the game's files):
//   0 crashes: Carcr222, Crash, Krtcrsh3, Metlcrs1, Metlcrs5, Truckcrash
//   1 skids (looped while a car drifts): Skids, Screech, Carskid, Car_skids_1
//   2 a nitro pick-up: Signal202          3 a pick-up with the nitro full: Check
//   4 nitro fired: Nitro                  5 start lights 3, 2, 1: Futurebeep3
//   6 the start: Startengine              7 the engine loop: Bolinder2
//   8 horns: Horn_1, Horn_3, Horn_8       9 the start light "go": Computerbeep3
// Groups 6, 7 and 8 are played by the names in cars.ini; a name not loaded yet joins its group
// when first played.
#include "platform/PositionalSound.h"
#include "scene/SceneNode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TEngine;

// What makes the race sound's output; the program sets OpenAL Soft's, tests a recording. The
// output is made when the first race's sound starts and kept; setting a maker frees the one
// made so far (no race sound may be left then). Without a maker the output is silent.
using TPositionalSoundMaker = std::function<std::unique_ptr<platform::PositionalSound>()>;
void SetPositionalSoundMaker(TPositionalSoundMaker maker);
platform::PositionalSound& RaceSoundOutput();

class TSound {
public:
    static constexpr std::int32_t kGroupCount = 10;
    // The loops of a skid started by SetLoopVolume.
    static constexpr std::int64_t kLoopVolumeLoops = 99;

    // Starts the output (an output that exists but cannot start raises "BASS DLL is not
    // present"), the listener at the engine's CameraSeat, and loads the samples.
    TSound(TEngine& engine, float volume);
    ~TSound();
    TSound(const TSound&) = delete;
    TSound& operator=(const TSound&) = delete;

    // The factor of every sound's gain.
    float Volume;
    TEngine& Engine;

    // The sample Name from "Name.wav", added to the group.
    void LoadSample(std::int32_t group, const std::string& name);
    void LoadSamples();
    // A sample of the group picked at random (none for an empty or unknown group).
    void PlayGroup(std::int32_t group, TSceneNode& object, std::int64_t loops, float volume);
    // The sample on the object's emitter (made when it has none), at volume x Volume, loops
    // times; it replaces what played there, but a sample already playing there keeps playing.
    void PlayNamed(std::int32_t group, const std::string& name, std::int64_t loops, float volume,
                   TSceneNode& object);
    // The object's sound at that many samples a second.
    void SetFrequency(const TSceneNode& object, float frequency);
    // The object's looped sound at that volume; 0 stops it. Without one the group's loop
    // starts (99 loops) at that volume.
    void SetLoopVolume(std::int32_t group, TSceneNode& object, float volume);
    // The listener follows CameraSeat, the emitters their objects; emitters of objects that
    // went are freed. Once a frame, after the cars moved.
    void Update();

    const std::vector<std::string>& Group(std::int32_t group) const;
    bool HasEmitter(const TSceneNode& object) const;
    std::size_t EmitterCount() const { return emitters_.size(); }
    bool HasSample(const std::string& name) const;

private:
    struct Emitter {
        TNodeLink Node;
        std::unique_ptr<platform::SoundSource> Source;
        std::shared_ptr<const platform::SoundBuffer> Sample;
    };
    Emitter* Find(const TSceneNode& object);
    const Emitter* Find(const TSceneNode& object) const;
    std::shared_ptr<const platform::SoundBuffer> Sample(const std::string& name) const;

    platform::PositionalSound& output_;
    std::vector<std::pair<std::string, std::shared_ptr<const platform::SoundBuffer>>> library_;
    std::array<std::vector<std::string>, kGroupCount> groups_;
    std::vector<Emitter> emitters_;
    TNodeLink listener_;
};
