#pragma once
// The racing game's particle effects: the definitions read from "FXlist.txt" and "FX.ini" of
// the game pack, one material per effect, and the emitters that spawn, move, turn, shrink and
// free their particles. The track makes the "Dust" emitter its cars feed while they drift;
// every car makes the emitter its nitro key names, active while its nitro burns.
// Main thread only.
#include "scene/AnimatedSprite.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TInifile;

// What the effects take from the race engine: the game's files and pictures by name (a
// missing one raises, as every game file the race needs does) and a random source that the
// drivers do not draw from.
class TFXHost {
public:
    virtual ~TFXHost() = default;
    virtual std::vector<std::uint8_t> LoadGameFile(const std::string& name) = 0;
    virtual std::shared_ptr<TPicture> LoadGamePicture(const std::string& name) = 0;
    // The next number in [0, 1).
    virtual double Random() = 0;
};

// One effect: the section of "FX.ini" named by a line of "FXlist.txt". Missing keys read 0.
struct TFXEmmiterInfo {
    std::string FXName;
    std::string MatLibName;  // the effect's picture in the game pack, and its material's name
    std::int32_t NumOfFrames = 0;  // the last frame of the sheet to play
    std::int32_t FrameWidth = 0;   // frame width and height in pixels; 0: the whole picture
    std::int32_t PixelRatio = 0;   // pixels a scene unit; 0 counts as 1
    float TimePBirth = 0;     // seconds between two particles
    float TimePLife = 0;      // a particle's life in seconds
    float TimeFadeIn = 0;     // read and kept; nothing fades in
    float TimeFadeOut = 0;    // the life left below which a particle shrinks with it
    float RotationSpeed = 0;  // degrees a second at most, times a random share
    TVector MoveV;            // drift a second
    TVector RndMoveV;         // random drift, from -half to +half of it a second

    // Every key of the section: integers as whole numbers, floats with the decimal comma.
    static TFXEmmiterInfo Read(TInifile& ini, std::string_view section);
};

class TFXEmmiter;

class TFXManager {
public:
    // Reads the definitions in "FXlist.txt" order and makes each effect's material from its
    // picture: additive, alpha from the brightness, the picture alone, no wrap.
    explicit TFXManager(TFXHost& host);
    // Empties the library and the definitions. Emitters still in a scene must be gone first:
    // their particles name the library's materials.
    ~TFXManager();
    TFXManager(const TFXManager&) = delete;
    TFXManager& operator=(const TFXManager&) = delete;

    // A new emitter under parent at position with the effect of that name (the first one for
    // an unknown name) and the given Active flag. None when there are no definitions at all:
    // the caller then goes without the effect.
    TFXEmmiter* GetEmitter(std::string_view fxName, TSceneNode& parent, bool active, const TVector& position);
    // The last effect of that name (case-sensitive), 0 when none has it.
    std::int32_t EffectIndex(std::string_view fxName) const;

    TFXHost& Host;
    TMaterialLibrary Library;
    std::vector<TFXEmmiterInfo> Effects;
};

// One emitter: while Active it spawns a particle every TimePBirth seconds of the cadencer's
// time; every step it moves, turns and shrinks its particles and frees those whose life ran
// out. A particle's remaining life is its tag float. Additive particles draw with the
// transparent things, farthest first.
class TFXEmmiter : public TSceneNode {
public:
    TFXEmmiter(TFXHost& host, TMaterialLibrary& library, const TFXEmmiterInfo& info);

    // One particle at position (in the emitter's space): a camera-facing sprite of the
    // effect's sheet playing bounce-forward at 25 frames a second, turned a whole number of
    // degrees 0..359 at random.
    TAnimatedSprite& Spawn(const TVector& position);
    // The step: run by the cadencer once a frame.
    void Step(double dt);
    void DoProgress(double deltaTime, double newTime) override;

    TMaterialLibrary& Library;
    TFXEmmiterInfo Info;
    float BirthTimer = 0;
    bool Active = false;

private:
    TFXHost& host_;
};
