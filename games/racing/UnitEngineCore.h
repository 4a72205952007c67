#pragma once
// The race engine: the 3D scene of one race drawn into the game area, the car and driver
// tables, the loaded track with its cars, the race clock, one car frame per car slot for the
// network, and the race sound. The racing game makes one engine for its screen, sets its
// settings, calls its operations and listens to its four events. Every file the engine opens
// comes from the game's pack; every number in those files is written with the decimal comma.
// Main thread only.
#include "core/MyMem.h"
#include "core/MyObject.h"
#include "gfx/MyGfxBitmap.h"
#include "platform/GlView.h"
#include "scene/Collision.h"
#include "scene/SceneMaterials.h"
#include "scene/SceneNode.h"
#include "scene/StoredBitmapFont.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TBaseGame;
class TCadencer;
class TEngine;
class TFXManager;
class TForm;
class TLevel;
class TMygfxControl;
class TRacer;
class TSceneViewer;
class TSound;

// ---- Tables -------------------------------------------------------------------------------

// One car of cars.ini, its section named by a line of CarList.txt.
struct TCarConfig {
    std::string Name;
    std::string Description;                       // DESCRIPTION
    std::string BodyModel, BodyTexture;            // BODY_MODEL, BODY_TEXTURE
    float BodyLength = 0, BodyWidth = 0, BodyHeight = 0;
    std::string HoodModel;                         // HOOD_MODEL
    bool HasDriverSeat = false;                    // HAS_DRIVER_SEAT
    TVector WheelFront, WheelRear;                 // WHEEL_FRONT_POS_X/_Z, WHEEL_REAR_POS_X/_Z; y stays 0
    TVector SeatPos;                               // SEAT_POS_X/_Y/_Z
    std::string WheelModel, WheelTexture;          // WHEEL_MODEL, WHEEL_TEXTURE
    float WheelRadius = 0, WheelWidth = 0;         // WHEEL_RADIUS, WHEEL_WIDTH
    float SlideFactor = 0, Accel = 0, TopSpeed = 0, TopReverseSpeed = 0, SteerSpeed = 0, Suspension = 0,
          BodyShaking = 0, MaxBank = 0, Weight = 0;
    std::string SoundStart, SoundEngine;           // SOUND_START, SOUND_ENGINE
    std::string NitroFX;                           // NITRO_FX
    std::string FlagModel;                         // FLAG_MODEL
    std::string SoundHorn;                         // SOUND_HORN
};

// One driver of Drivers.ini, its section named by a line of DriverList.txt.
struct TDriverConfig {
    std::string Name, Description, ModelHigh, ModelLow, Texture, AnimName;
    std::int32_t AnimFrames = 1;  // ANIM_FRAMES
};

enum class TCarKind : std::uint8_t {
    Local = 0,     // the player's own car, driven from the keyboard
    Remote = 1,    // another player's car: keys and states from the network
    Computer = 2,  // driven by the computer driver
};

// What the game hands over for one car.
struct TCarSetup {
    std::string PlayerName;  // shown above the car
    std::string CarName;     // section of cars.ini
    std::string DriverName;  // section of Drivers.ini
    TCarKind Kind = TCarKind::Local;
    float ColourRed = 1, ColourGreen = 1, ColourBlue = 1;  // untextured bodies and the name
    float AccelFactor = 1, TopSpeedFactor = 1, ReverseFactor = 1, GripFactor = 1, SteerFactor = 1;
    float NitroBoost = 1;  // acceleration while nitro burns
    std::uint8_t NitroCount = 0;
    std::uint8_t NitroMax = 0;
    std::string FlagTexture;  // empty: no flag
};

// The state of one car slot as the network carries it, 44 bytes little-endian:
//   0..6   keys 0..6 held (0 or 1)       7  bytes 12..43 are valid
//   8      the car is respawning          9..11 unused
//   12, 16, 20  position x, y, z          24, 28, 32  direction x, y, z
//   36     speed (negative = forward)     40  steering angle in degrees
// Bytes 12..43 go into the car-state message as they stand.
struct TCarFrame {
    static constexpr std::size_t kSize = 44;
    static constexpr std::size_t kStateOffset = 12;
    static constexpr std::size_t kStateSize = kSize - kStateOffset;
    static constexpr std::size_t kKeyCount = 7;

    std::array<std::uint8_t, kKeyCount> Keys{};
    std::uint8_t Full = 0;
    std::uint8_t Respawning = 0;
    std::array<std::uint8_t, 3> Unused{};
    TVector Position, Direction;  // x, y, z; W is not carried
    float Speed = 0, Steer = 0;

    std::array<std::uint8_t, kSize> Pack() const;
    static TCarFrame Unpack(std::span<const std::uint8_t, kSize> bytes);
    // Bytes 12..43 alone.
    std::array<std::uint8_t, kStateSize> PackState() const;
    void UnpackState(std::span<const std::uint8_t, kStateSize> bytes);
    // Every float of the state is finite and the direction has a length.
    bool StateUsable() const;

    bool operator==(const TCarFrame&) const = default;
};

// A random source of a race: the same numbers on every client for the same seed and calls.
class TRaceRandom {
public:
    void Seed(std::uint32_t seed) { state_ = seed; }
    // The next number in [0, 1).
    double Next();
    // 0 .. n - 1; 0 when n < 1.
    std::int32_t Below(std::int32_t n);

private:
    std::uint64_t state_ = 0;
};

// ---- Conversions of the racing files -------------------------------------------------------

// A float written with the decimal comma ("1,5"); anything else ("1.5", "x", a value beyond a
// float's range) raises EConvertError naming it.
float RaceFloat(std::string_view text);
// A decimal integer ("-12"); anything else raises EConvertError.
std::int32_t RaceInt(std::string_view text);
// The lines of a text file: CR LF, LF and CR each end a line; a last line without an end
// counts, an empty end does not.
std::vector<std::string> TextLines(std::span<const std::uint8_t> bytes);
// A name the racing game may open: a pack entry's name, never a path. Names holding ":" or
// "/" are refused.
bool IsGameFileName(std::string_view name);
// A copy of a bitmap's pixels as a picture the scene can draw.
std::shared_ptr<TPicture> PictureOf(const TPBitmap& bitmap);

// ---- The engine ----------------------------------------------------------------------------

class TEngine {
public:
    static constexpr std::int32_t kSlots = 6;
    static constexpr std::int32_t kKeyCount = static_cast<std::int32_t>(TCarFrame::kKeyCount);

    // On the game area host, with the user's sound option, for the game: reads the car and
    // driver tables (a set-up error when a table cannot be read), sets the keys and the file
    // hook and follows the host form's key events (made after the game set its own key
    // handlers, which still hear every key).
    TEngine(TMygfxControl& host, bool soundAllowed, TBaseGame& game);
    ~TEngine();
    TEngine(const TEngine&) = delete;
    TEngine& operator=(const TEngine&) = delete;

    // ---- Settings, set before InitScene ----
    bool HighDetail = false, Shadows = false, WaterRipples = false, AnimatedObjects = false, Effects = false,
         SkyBox = false, Reflections = false;
    std::int32_t ColourDepth = 0;  // 0: the desktop's
    float ViewDepth = 0;           // 0: no fog
    float SoundVolume = 0;
    bool RubberBand = false;
    // The user's high-quality graphics option: everything on, or everything off with 16-bit
    // colour and fog from 192 to 256 units.
    void SetQuality(bool high);

    // Virtual-key codes of keys 0..6: accelerate, brake and reverse, left, right, handbrake,
    // nitro, horn.
    std::array<std::uint8_t, TCarFrame::kKeyCount> KeyCodes{};
    // Set by the game's horn and nitro buttons, taken by the local car's next step.
    bool HornRequest = false, NitroRequest = false;

    // ---- Events ----
    std::function<void(TRacer& car, std::int32_t key)> OnKeyDown;
    std::function<void(TRacer& car, std::int32_t key)> OnKeyUp;
    std::function<void(TEngine& engine)> OnFinish;
    std::function<void(std::int32_t car)> OnLap;  // 1-based, while the race runs
    // The race is over: the first car finished (after OnFinish when that was the local car).
    std::function<void(TEngine& engine)> OnRaceOver;

    // ---- Set-up ----
    // The scene: the viewer from maker (empty: the program's; "OpenGL is not available!" when
    // it cannot draw), fog and camera, sun, the camera's dummies, the sound when on and the
    // names' font.
    void InitScene(const platform::GlViewMaker& maker = {});
    // Sizes the view (0 counts as 1); the focal length follows the width.
    void SetViewSize(std::int32_t width, std::int32_t height);
    // Frees the track and reads the track file Name into a new one.
    void LoadTrack(const std::string& name);

    // ---- The race ----
    // A car at start point Slot; false without a loaded track, for a second local car, a
    // slot that is not there or taken, or a seventh car.
    bool AddCar(const TCarSetup& setup, std::int32_t slot);
    TRacer* Racer(std::int32_t i) const;
    std::int32_t RacerCount() const;
    // The number of cars, or 0 when nothing was started (no track, no cars, running already).
    std::int32_t StartRace(std::int32_t laps);
    // The first car beyond the last lap ends the race; the cars go on moving and the clock
    // stops.
    void EndRace();
    // 1 + the cars ahead of car n (1-based); 0 for no track or a number outside
    // 1..RacerCount. A car that finished is ahead of every car that did not and behind those
    // that finished before it; among the others the greater progress is ahead, and equal
    // progress shares a place.
    std::int32_t CarPosition(std::int32_t n) const;
    // The time since the start while the race runs, the time the race took once it is over,
    // else 0: days, on the monotonic clock.
    double RaceTime() const;
    // The lap of the viewed car, 0 when there is none.
    std::int32_t CurrentLap() const;
    // The viewer's frames per second since the last call; empty without a track.
    std::string FramesPerSecondText();
    // 0..3: the start light of that number (1..3 beep, 0 "go"); -1 hides it.
    void ShowCountdown(std::int32_t n);
    // The race's result over the view at its own size, centred across it with its top at Top
    // (pixels), pure black see-through; none hides it. Nothing without a track.
    void ShowResult(std::shared_ptr<const TPicture> picture, std::int32_t top);
    // A picture over everything the race draws, its top-left at (x, y) of the view, pure black
    // see-through; none takes it away. For what the game writes over the race: the view
    // covers the window's content where it lies.
    void ShowOverlay(std::shared_ptr<const TPicture> picture, std::int32_t x, std::int32_t y);

    // ---- Network state ----
    // Car n's keys and respawning, with Full also its state; nothing for no car n.
    void GetCarFrame(std::int32_t n, bool full, TCarFrame& frame) const;
    void GetLocalCarFrame(bool full, TCarFrame& frame) const;
    // A remote car's state (bytes 12..43 of frame): its target, snapped at once when more than
    // 15 units off on an axis. False, changing nothing, for another car or an unusable state
    // (a value not finite, a direction of no length).
    bool ApplyCarState(std::int32_t n, const TCarFrame& frame);
    // A remote car's key 0..6.
    bool SetRemoteKey(std::int32_t n, std::int32_t key, bool down);

    // ---- Services ----
    // Whether key 0..6 is held now (the form's key events, forgotten when it loses the focus).
    bool KeyDown(std::int32_t key) const;
    // Whether the game form is active: only then does the local car read keys and buttons.
    bool HasFocus() const;
    bool SoundOn() const;
    void PlaySample(std::int32_t group, const std::string& name, std::int64_t loops, float volume, TSceneNode& object);
    void PlaySound(std::int32_t group, TSceneNode& object, std::int64_t loops, float volume);
    // The index of the last entry of that name (case-sensitive), 0 when none does; no driver
    // at all gives -1.
    std::int32_t CarIndex(std::string_view name) const;
    std::int32_t DriverIndex(std::string_view name) const;
    static TVector Approach(const TVector& current, const TVector& target, float rate, float dt);
    // The shared stream refilled with the game file (a caller is done with it before the next
    // load); a name that is no game file name raises.
    TMymem& LoadStream(const std::string& name);
    // The game picture into the shared bitmap, in 15-bit colour; ErrorLines tells which and
    // how large. A picture the packs lack raises "Picture not found: " and its entry's name
    // where a lobby message's handling would let it stand in.
    TPBitmap& LoadBitmap(const std::string& name);
    // A copy of LoadBitmap's picture.
    std::shared_ptr<TPicture> LoadPicture(const std::string& name);
    bool FileExists(const std::string& name) const;

    // The engine's key table takes a key event (the form's handlers call these).
    void KeyEvent(std::uint16_t virtualKey, bool down);
    void ClearKeys();

    // ---- What the engine holds ----
    TBaseGame& Game;
    const bool SoundAllowed;
    std::unique_ptr<TSceneNode> Scene;
    std::unique_ptr<TSceneViewer> Viewer;
    std::unique_ptr<TCadencer> Cadencer;
    TSceneCamera* Camera = nullptr;
    TSceneLight* Sun = nullptr;
    TSceneNode* World = nullptr;
    TSceneNode* CameraTarget = nullptr;
    TSceneNode* CameraSeat = nullptr;   // the camera's place behind the car; the listener
    TSceneNode* CameraPoint = nullptr;  // on the camera each frame; the start beep's source
    THudSprite* Overlay = nullptr;      // ShowOverlay's, made at its first call
    TLevel* Track = nullptr;
    std::vector<TCarConfig> Cars;
    std::vector<TDriverConfig> Drivers;
    std::array<TCarFrame, kSlots> Frames{};
    TPBitmap SharedBitmap;
    TMymem SharedStream;
    std::unique_ptr<TGLStoredBitmapFont> NameFont;
    std::unique_ptr<TSound> Sound;
    std::unique_ptr<TFXManager> FXManager;  // with Effects
    TFontFileHook FileIO;
    // The drivers' source. The game seeds it with the table's seed, so every client draws the
    // same start slots and its computer drivers and cars' steps take the same numbers after.
    TRaceRandom Random;
    // The particles' and the sound's picks: how many numbers they take depends on the graphics
    // and sound options, so they never draw from Random and every client drives alike.
    TRaceRandom EffectsRandom;

    TMygfxControl* Host() const;
    std::int64_t NowMs() const;

private:
    void LoadCarConfigs();
    void MakeNameFont();
    void FollowForm(TForm* form);

    TMyLink<TMygfxControl> host_;
    TMyLink<TForm> form_;
    std::array<bool, 256> held_{};
    struct KeyHook;
    std::shared_ptr<KeyHook> keyHook_;
    struct FXHost;
    std::unique_ptr<FXHost> fxHost_;
};

// The car lives in a header of its own; callers of the engine see it through this one.
#include "games/racing/UnitEngineRacer.h"
