#pragma once
// The loaded race track: the track file read into scene objects (ground, road map, sun, fog,
// sky, water, start points, checkpoints with their spectator cameras, scenery and its placed
// copies, collision boxes, nitro pick-ups, the computer drivers' paths and the camera before
// the start), the libraries of meshes and materials the cars share, the race HUD, the race
// state and clock, and the track's work each frame. Main thread only.
#include "games/racing/UnitEngineCore.h"
#include "games/racing/UnitEngineTrackFile.h"
#include "scene/SkyBox.h"

#include <cstdint>
#include <string>
#include <vector>

class TFXEmmiter;
class TPlane;
class TWaterPlane;

// A scenery mesh of the track file. When Animated, its children are its frames (hidden: the
// copies show them one at a time).
class TBObject : public TMeshNode {
public:
    bool HighDetail = false;
    bool Animated = false;
    bool Looped = false;
    bool Opaque = false;
    bool Master = false;
};

// A placed copy of a scenery mesh. An animated copy shows its Source's frames: the proxy's
// Frame (0 .. the last frame) and a step of 1 or 255 (byte arithmetic: one back).
class TProxy : public TProxyNode {
public:
    bool HighDetail = false;
    bool Animated = false;
    bool Looped = false;
    TNodeRef<TBObject> Source;
    std::uint8_t FrameStep = 1;

    // One frame on. A looped copy runs 0 .. last, 0 .. last; the others run back and forth,
    // turning at either end.
    void NextFrame();
};

class TLevel : public TSceneNode {
public:
    // Race states.
    static constexpr std::uint8_t kLoaded = 0, kRunning = 1, kOver = 2;
    static constexpr int kRoadMapSize = 513;
    // The height GroundAt gives off the ground: a car there is put back on the road.
    static constexpr float kNoGround = -11000;
    static constexpr std::int32_t kCollisionBoxTag = 200;
    static constexpr std::int32_t kPickupTaken = -2, kPickupActive = -1;

    explicit TLevel(TEngine& engine);
    ~TLevel() override;

    // The fixed objects: material library, holders, HUD materials and sprites, collision
    // manager and markers.
    void Init();
    // Reads the track file once (nothing when Loaded). A fault of the file raises (the file and
    // the keyword named); a file the pack lacks ends the program.
    void Load(const std::string& fileName);
    // The master mesh of a model file in a colour, made once a key: "M" + the colour's three
    // bytes + the file's name without its extension. "NOTEXTURE" paints it in the colour (with
    // the sky's reflection when Reflections is on); any other texture comes from the library.
    TMeshNode& LoadModel(const std::string& file, const std::string& texture, float red, float green, float blue,
                         bool transparent = false);
    // The group of driver animation frames name + n + ".3ds" (n = 0..last) under
    // DriverAnimations, made once: its index there.
    std::int32_t LoadAnimation(const std::string& name, const std::string& texture, std::int32_t last);
    // The ground under point, probed from height above it: hit point and unit normal. A point
    // off the ground gives the height kNoGround and leaves the normal; nothing is written while
    // the track is not loaded. False without a hit.
    bool GroundAt(const TVector& point, float height, TVector& hit, TVector& normal) const;
    // The library material named after the file's name (made once) from the game picture.
    TSceneMaterial& AddTexture(const std::string& file, bool transparent);
    // Whether the road map has road at (x, z): the cell (512 - x, 512 - z), truncated, with x
    // and z held to 0..512.
    bool OnRoad(float x, float z) const;

    // The collision manager's call for each touching pair.
    void OnCollision(TSceneNode& first, TSceneNode& second);
    // The local car's HUD, from its step.
    void UpdateArrow(TRacer& car);
    void UpdateNitroHud(TRacer& car);
    // The track's progress event.
    void Step(float dt);
    void DoProgress(double deltaTime, double newTime) override;

    TEngine& Engine;
    TMaterialLibrary MaterialLibrary;
    TSceneNode* Models = nullptr;
    TSceneNode* DriverAnimations = nullptr;
    TSceneNode* StartPoints = nullptr;  // tag 0 free, 1 taken
    TSceneNode* Checkpoints = nullptr;  // tag = 1-based number in the file
    TSceneNode* CollisionBoxes = nullptr;
    TSceneNode* Pickups = nullptr;  // tag -2 while the nitro is away, -1 when it may be taken
    TMeshNode* Ground = nullptr;
    TSceneNode* ShadowLayer = nullptr;  // with Shadows
    TSceneNode* Objects = nullptr;
    TSceneNode* Proxies = nullptr;
    TSceneNode* Cars = nullptr;
    TSceneNode* ViewPositions = nullptr;
    TSceneNode* ViewTargets = nullptr;
    TSceneNode* DustHolder = nullptr;  // with Effects
    TFXEmmiter* DustEmitter = nullptr;
    TSkyBox* SkyBox = nullptr;         // with the SkyBox setting
    TSceneNode* Water = nullptr;       // a TWaterPlane or a TPlane, with WaterLevel
    TCollisionManager CollisionManager;
    THudSprite* HudPanel = nullptr;
    THudSprite* HudArrow = nullptr;
    THudSprite* HudNitroBar = nullptr;
    THudSprite* HudNitroCount = nullptr;
    THudSprite* HudLights = nullptr;
    THudSprite* HudResult = nullptr;  // made when the race is over

    bool Loaded = false;
    bool Spectator = false;  // no local car races: the user picks the car to follow
    std::uint8_t State = kLoaded;
    std::int64_t RaceStartMs = 0;  // on the monotonic clock
    std::int64_t RaceEndMs = 0;    // when the first car finished
    float WaterTime = 0, SwitchTime = 0, AnimTime = 0;
    std::int32_t ViewedCar = -1;  // the local car, -1 when none
    std::int32_t SpectatorCar = 0;
    std::vector<std::uint8_t> RoadMap;  // [a * 513 + b]: 1 road, 0 off road
    std::vector<std::vector<TVector>> Paths;
    std::string TrackName, Description, MapName, GroundFile, GroundTexture, CubeMaps;
    float WaterLevel = 0;
    float Gravity = 0, BounceFactor = 0;
    std::int32_t Laps = 0;
    TVector WaterColour;
    TVector FogColour{0, 0, 0, 1};

    // The tag objects of the cars' collision boxes (and of the checkpoints' cameras: the
    // computer may burn nitro from one marked with HitMarker).
    const void* HitMarker() const { return &hitMarker_; }
    const void* NoHitMarker() const { return &noHitMarker_; }

    std::int32_t RacerCount() const;
    TRacer* Racer(std::int32_t i) const;

private:
    void Build(const TTrackFile& file);
    void LoadObject(const TTrackObject& o);
    void LoadGround();
    void LoadRoadMap();
    void MakeSky();
    void MakeReflection();
    void MakeWater();
    TCubeFaces ReflectionFaces();
    void StepPickups(float dt);
    void StepSpectator(float dt);
    void FollowCar(const TRacer& car);
    void CameraTowardsSeat(float dt);

    const char hitMarker_ = 0;
    const char noHitMarker_ = 0;
    TCubeFaces reflection_;
};
