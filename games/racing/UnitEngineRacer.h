#pragma once
// One car of a race: its model tree from the car's and the driver's meshes, its keys, its race
// standing and the step that moves it once a frame: driving, steering and drifting, following
// the ground on three wheel probes, falls, body roll and pitch, hits on other cars and walls, the
// computer driver, a remote car's network state, nitro and checkpoints, the engine and skid
// sounds. Scene units throughout (the road map spans 0..512 on x and z), angles in degrees,
// speeds in units a second, forward speed negative. The step reads only scene nodes, the
// ground's octree and the race's random source, so it runs the same without a screen.
// Main thread only.
#include "games/racing/UnitEngineCore.h"

#include <array>
#include <cstdint>

class TFXEmmiter;
class TShadowPlane;

// Made by TEngine::AddCar as a child of the track's Cars; its index is its place there.
class TRacer : public TSceneNode {
public:
    // The number of collision boxes, and what their tag floats and tag objects say.
    static constexpr std::size_t kBoxCount = 6;
    // Tag of a blinking car's boxes: they count nothing.
    static constexpr std::int32_t kBlinkingBoxTag = -2;
    // Visibility flips of a respawn, and the time each lasts.
    static constexpr std::uint8_t kBlinks = 12;
    static constexpr float kBlinkTime = 0.15f;
    static constexpr float kMaxSteer = 45;

    TRacer();
    ~TRacer() override;

    // Once: takes the set-up, loads the car's meshes (and the driver's), places the model's
    // parts from the car's table entry, makes the collision boxes, the shadow and the nitro
    // flame, plays the start and engine sounds and, for the local car, makes it the viewed car.
    void Setup(const TCarSetup& setup, TEngine& engine);
    // Keys, speeds, airborne state, blinking and drift back to rest; the car stands upright
    // and shows.
    void Reset();
    // Back on the course after a fall, a tip-over or getting stuck: at the checkpoint two
    // before the one it heads for, or its start point early in a lap; then it blinks. A remote
    // car only takes its network state.
    void Respawn();
    // A remote car takes its target state at once, into its place and into its car frame.
    void Snap();
    // One second of nitro when a charge is left and none burns.
    bool UseNitro();
    // The computer driver's path and point: the nearest point (the last of each path aside)
    // within 1000 units.
    void FindNearestPathPoint();
    // A lap is done when every checkpoint of it was passed: the lap count grows, the race
    // hears of it, and a car beyond the last lap finishes (the first one ends the race). A
    // finished car counts no more laps. True when the car finished just now.
    bool CountLap();
    // The standing in the race: laps, checkpoints and the way to the next.
    void UpdateProgress();
    // The name over the car turns to face the camera, its size growing with the distance so it
    // stays readable.
    void FaceNameLabel();
    // The car's step for dt seconds: nothing before Setup or before the start.
    void Step(float dt);
    void DoProgress(double deltaTime, double newTime) override;

    TCarKind CarKind() const { return CarSetup.Kind; }
    bool Respawning() const { return Blink > 0; }

    std::uint8_t Index = 0;  // collision boxes carry Index + 100
    std::int32_t ConfigIndex = 0;
    std::int32_t DriverIndex = -1;  // none
    std::int32_t DriverAnimation = -1;  // none
    std::uint8_t Blink = 0;
    std::uint8_t AIPath = 0;
    float Steer = 0, Speed = 0, WheelSpin = 0, PrevY = 0;
    std::array<float, 3> HeldY{}, AirTime{};
    float Drift = 0, BlinkTime = 0, NitroTime = 0;
    float Roll = 0, Pitch = 0, RollTarget = 0, PitchTarget = 0;
    float PrevSpeed = 0, PrevSteer = 0;
    float Progress = 0;
    float RubberBand = 1;
    float StuckTime = 0;
    TVector Correction, StuckPos;
    std::int32_t EngineFreq = 10000;
    std::uint16_t AIPoint = 0;
    bool IsSetUp = false;
    bool OffRoad = false;
    bool DriverFrameFlip = false;
    std::array<bool, 3> Airborne{};
    std::array<bool, TCarFrame::kKeyCount> Keys{};
    std::uint8_t Lap = 1;
    std::uint8_t Passed = 0;
    double FinishTime = 0;  // days, 0 until the car finishes

    // The model tree; meshes come with the track's model library.
    TSceneNode* CarRoot = nullptr;
    TProxyNode* WheelRL = nullptr;
    TProxyNode* WheelRR = nullptr;
    TSceneNode* SteerFL = nullptr;
    TProxyNode* WheelFL = nullptr;
    TSceneNode* SteerFR = nullptr;
    TProxyNode* WheelFR = nullptr;
    TProxyNode* DriverHolder = nullptr;
    TProxyNode* DriverProxy = nullptr;
    TSceneNode* PitchHolder = nullptr;
    TProxyNode* Body = nullptr;
    TProxyNode* FlagProxy = nullptr;
    TProxyNode* HoodProxy = nullptr;
    std::array<TSceneNode*, kBoxCount> CollisionBoxes{};
    TFlatText* NameLabel = nullptr;
    TSceneNode* AITarget = nullptr;      // local and computer cars
    TSceneNode* ShadowHolder = nullptr;  // with Shadows, under the track's shadow layer
    TShadowPlane* ShadowPlane = nullptr;
    TFXEmmiter* NitroEmitter = nullptr;  // with Effects

    TCarSetup CarSetup;
    TEngine* Engine = nullptr;
    TCarConfig Config;
    TVector TargetPos, TargetDir;
    float TargetSpeed = 0, TargetSteer = 0;
    std::uint8_t StartSlot = 0;

    // What the last step's contacts recorded (0: nothing) and which boxes hit a car or a wall.
    std::array<std::int32_t, kBoxCount> Recorded{};
    std::array<bool, kBoxCount> Hit{};

private:
    TLevel* Track() const;
    void LoadMeshes();
    void ReadContacts();
    void DriveLocal(float dt);
    void FollowRemote(float dt);
    void DriveComputer(float dt, bool& respawn);
    bool FollowGround(float dt);
    void Collide(float dt);
    void AnimateDriver(float dt);
    // The shadow under the car; at once: straight on the ground, whatever the camera.
    void PlaceShadow(float dt, bool atOnce = false);
    float GroundHeight(const TVector& at, float above, TVector* normal = nullptr) const;

    float driverFrameTime_ = 0;
    // The shadow's holder stands outside the car: freed with it unless it went first.
    TNodeRef<TSceneNode> shadowLink_;
};
