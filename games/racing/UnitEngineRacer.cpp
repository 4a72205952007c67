/*
 * Runs one car of a race as a scene node. The constructor builds the car's node tree, and Setup
 * must run before anything moves: it binds the engine, car table and track and places the wheels,
 * meshes, six contact boxes, shadow and nitro emitter. Each frame DoProgress calls Step. Step
 * reads what the boxes touched and counts pick-ups, checkpoints and laps. It then takes input from
 * the keys, the network frame or the path-following driver, by the car's kind, and steers,
 * accelerates, follows the ground, drifts, collides, animates and places the shadow. Forward
 * driving makes Speed negative; Respawn, Reset and Snap put the car back on the track or onto its
 * network state.
 */
#include "games/racing/UnitEngineRacer.h"

#include "games/racing/UnitEngineEffects.h"
#include "games/racing/UnitEngineSound.h"
#include "games/racing/UnitEngineTrack.h"
#include "scene/SceneSigns.h"
#include "scene/ShadowPlane.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A tag float as the 16-bit value the contact step records.
std::int32_t Recorded16(float v) {
    // NaN fails both tests and records -32768; 40000 gives 32767, and 12.7 gives 12 because the
    // cast truncates.
    if (!(v > -32768.0f)) return -32768;
    if (!(v < 32767.0f)) return 32767;
    return static_cast<std::int16_t>(v);
}

// When low is above high the result is high.
float Clamped(float v, float low, float high) { return std::min(std::max(v, low), high); }

// Towards target by step, never past 0.5 in one go: down when not below it, else up.
float Towards(float value, float target, float step) {
    // The step can carry value past target: 0.2 towards 0 with a step of 0.5 gives -0.3, and the
    // next call then goes up again.
    step = std::min(step, 0.5f);
    return value >= target ? value - step : value + step;
}

// A box's Tag is its car's index plus kCarTagFirst, so car 3's boxes carry 103; Collide turns a
// recorded value in this range back into a car.
constexpr std::int32_t kCarTagFirst = 100, kCarTagEnd = 200;

}  // namespace

TRacer::TRacer() {
    Name = "Racer";
    CarRoot = &Add<TSceneNode>();
    CarRoot->Name = "CarRoot";
    // Wheels turn about their up axis, which is the axle.
    WheelRL = &CarRoot->Add<TProxyNode>();
    // The left and right axles point opposite ways, and Step turns the two sides by opposite
    // angles.
    WheelRL->SetUp({1, 0, 0});
    WheelRR = &CarRoot->Add<TProxyNode>();
    WheelRR->SetUp({-1, 0, 0});
    // Front wheels hang under steer nodes, so steering turns the steer node while spinning turns
    // the wheel inside it.
    SteerFL = &CarRoot->Add<TSceneNode>();
    WheelFL = &SteerFL->Add<TProxyNode>();
    WheelFL->SetUp({1, 0, 0});
    SteerFR = &CarRoot->Add<TSceneNode>();
    WheelFR = &SteerFR->Add<TProxyNode>();
    WheelFR->SetUp({-1, 0, 0});
    DriverHolder = &CarRoot->Add<TProxyNode>();
    DriverProxy = &DriverHolder->Add<TProxyNode>();
    PitchHolder = &CarRoot->Add<TSceneNode>();
    Body = &PitchHolder->Add<TProxyNode>();
    Body->Name = "Body";
    FlagProxy = &Body->Add<TProxyNode>();
    HoodProxy = &Body->Add<TProxyNode>();
    // The contact boxes sit under Body, so they follow its pitch and roll.
    for (TSceneNode*& box : CollisionBoxes) box = &Body->Add<TSceneNode>();
    NameLabel = &Add<TFlatText>();
    NameLabel->SetPosition(0, 4, 0);
    NameLabel->Alignment = THorizontalAlign::Centre;
    NameLabel->Layout = TVerticalAlign::Bottom;
    NameLabel->SetScale(0.025f);
}

TRacer::~TRacer() {
    // The shadow stands in the track's shadow layer, outside the car.
    if (TSceneNode* shadow = shadowLink_.Get()) shadow->Free();
}

// Null until Setup has bound an engine.
TLevel* TRacer::Track() const { return Engine ? Engine->Track : nullptr; }

void TRacer::DoProgress(double deltaTime, double newTime) {
    // The base progress, which covers the nitro emitter as a child, runs before the car's own
    // step.
    TSceneNode::DoProgress(deltaTime, newTime);
    Step(static_cast<float>(deltaTime));
}

// ---- Set-up --------------------------------------------------------------------------------

void TRacer::Setup(const TCarSetup& setup, TEngine& engine) {
    // Setup runs once; any later call changes nothing, even with another setup.
    if (IsSetUp) return;
    Engine = &engine;
    // Without a track there is no shadow and no meshes, and no box is registered for contacts.
    TLevel* track = Track();
    // 1. The shadow: a plane laid on the ground under the car, the sun casting the car on it.
    if (engine.Shadows && track && track->ShadowLayer) {
        // The shadow node lives in the track's shadow layer, so it does not tilt with the car; the
        // destructor frees it, and Step drops the pointers once it is gone.
        ShadowHolder = &track->ShadowLayer->Add<TSceneNode>();
        ShadowHolder->Name = "CarShadow";
        shadowLink_ = ShadowHolder;
        ShadowPlane = &ShadowHolder->Add<TShadowPlane>();
        ShadowPlane->SetUp({0, 0, 1});
        ShadowPlane->SetDirection({0, 1, 0});
        ShadowPlane->SetPosition(0, 0, 0.2f);
        ShadowPlane->Width = ShadowPlane->Height = 128;
        ShadowPlane->ShadowColour = {0, 0, 0, 0.4f};
        ShadowPlane->Light = engine.Sun;
        ShadowPlane->Casters = CarRoot;
    }
    // 2.
    CarSetup = setup;
    ConfigIndex = engine.CarIndex(setup.CarName);
    Config = engine.Cars.at(static_cast<std::size_t>(ConfigIndex));

    // 3. and 4. The meshes, where the car's table puts them.
    CarRoot->SetPosition(0, 0, -Config.WheelRear.Z);
    WheelRL->SetPosition(-Config.WheelRear.X, 0, Config.WheelRear.Z);
    WheelRR->SetPosition(Config.WheelRear.X, 0, Config.WheelRear.Z);
    SteerFL->SetPosition(-Config.WheelFront.X, 0, -Config.WheelFront.Z);
    SteerFR->SetPosition(Config.WheelFront.X, 0, -Config.WheelFront.Z);
    // The square root softens the grip factor: 2.25 widens each wheel 1.5 times along its up axis,
    // the axle, and a negative factor gives 0.
    const float grip = std::sqrt(std::max(setup.GripFactor, 0.0f));
    for (TProxyNode* wheel : {WheelRL, WheelRR, WheelFL, WheelFR}) wheel->SetScale(1, grip, 1);
    // DriverIndex is looked up only for a car with a seat; LoadMeshes and AnimateDriver check its
    // range before use.
    if (Config.HasDriverSeat) DriverIndex = engine.DriverIndex(setup.DriverName);
    DriverHolder->SetPosition(Config.SeatPos);
    if (track) LoadMeshes();

    // 5. Six boxes that tell what the car touched: two in front, two behind, one a side.
    const float w = Config.BodyWidth, l = Config.BodyLength, h = Config.BodyHeight;
    // Width 2, length 4 and height 1 put the front boxes at X -0.55 and 0.55, Z -2, the rear ones
    // at Z 2 and the sides at Z 0. The four end boxes are plates 0.6 by 1 by 0.1, and the side
    // ones are 1 by 1 by 3.8.
    const float left = -w / 4 - 0.05f, right = w / 4 + 0.05f;
    const TVector places[kBoxCount] = {{left, h / 2, -l / 2}, {right, h / 2, -l / 2}, {left, h / 2, l / 2},
                                       {right, h / 2, l / 2}, {left, h / 2, 0},       {right, h / 2, 0}};
    for (std::size_t i = 0; i < kBoxCount; ++i) {
        TSceneNode& box = *CollisionBoxes[i];
        box.SetPosition(places[i]);
        if (i < 4) box.SetScale(0.3f * w, h, 0.1f);
        else box.SetScale(w / 2, h, l - 0.2f);
        box.Tag = Index + kCarTagFirst;
        if (track) {
            // Boxes start untouched; ReadContacts compares TagObject with the track's hit marker
            // each step and then resets it.
            box.TagObject = track->NoHitMarker();
            track->CollisionManager.Add(box);
        }
    }
    // DriveComputer aims this node at the next path point; a remote car never needs it.
    if (setup.Kind != TCarKind::Remote) AITarget = &Add<TSceneNode>();
    // 6.
    WheelSpin = 50.26548245743669f * Config.WheelRadius;
    // The emitter sits under the car a third of the length from the rear axle and starts inactive;
    // Step turns it on while nitro burns. It stays null when effects are off or no definitions
    // exist.
    if (engine.Effects && engine.FXManager)
        NitroEmitter = engine.FXManager->GetEmitter(Config.NitroFX, *this, false, {0, 0, l / 3, 1});
    // 7.
    Lap = 1;
    Passed = 0;
    FinishTime = 0;
    // 8.
    if (setup.Kind == TCarKind::Local) {
        // Only the local car sounds its start and becomes the car the track views.
        engine.PlaySample(6, Config.SoundStart, 1, 1, *Body);
        if (track) track->ViewedCar = Index;
    }
    if (setup.Kind == TCarKind::Computer) FindNearestPathPoint();
    // Remote and computer cars show the player's name in the player's colour; the local car's
    // label keeps no text.
    if (setup.Kind != TCarKind::Local) {
        NameLabel->Text = setup.PlayerName;
        NameLabel->Font = engine.NameFont.get();
        NameLabel->Colour = {setup.ColourRed, setup.ColourGreen, setup.ColourBlue, 1};
    }
    // 9.
    AIPoint = 0;
    engine.PlaySample(7, Config.SoundEngine, 100000, 1, *this);
    IsSetUp = true;
}

void TRacer::LoadMeshes() {
    // Called only with a track; each model is loaded through the track, and the proxies then show
    // it.
    TLevel& track = *Track();
    // A table entry without a model shows nothing there.
    if (!Config.BodyModel.empty()) Body->Master = &track.LoadModel(Config.BodyModel, Config.BodyTexture, 0, 0, 0);
    // The hood takes the player's colour.
    if (!Config.HoodModel.empty())
        HoodProxy->Master = &track.LoadModel(Config.HoodModel, "NOTEXTURE", CarSetup.ColourRed, CarSetup.ColourGreen,
                                             CarSetup.ColourBlue);
    // A flag needs both the car's flag model and the player's flag texture.
    if (!Config.FlagModel.empty() && !CarSetup.FlagTexture.empty())
        FlagProxy->Master = &track.LoadModel(Config.FlagModel, CarSetup.FlagTexture, 0, 0, 0, true);
    if (!Config.WheelModel.empty()) {
        // One wheel mesh is loaded once and shared by all four proxies.
        TMeshNode& wheel = track.LoadModel(Config.WheelModel, Config.WheelTexture, 0, 0, 0);
        for (TProxyNode* w : {WheelRL, WheelRR, WheelFL, WheelFR}) w->Master = &wheel;
    }
    // An index outside the driver table leaves the driver unshown.
    if (DriverIndex < 0 || static_cast<std::size_t>(DriverIndex) >= Engine->Drivers.size()) return;
    const TDriverConfig& driver = Engine->Drivers[static_cast<std::size_t>(DriverIndex)];
    // High detail loads the high model and the animation, whose first frame the driver proxy
    // shows; low detail loads only the low model, and AnimateDriver then does nothing.
    if (Engine->HighDetail) {
        if (!driver.ModelHigh.empty()) DriverHolder->Master = &track.LoadModel(driver.ModelHigh, driver.Texture, 0, 0, 0);
        if (!driver.AnimName.empty()) {
            DriverAnimation = track.LoadAnimation(driver.AnimName, driver.Texture, 7);
            DriverProxy->Master = &track.DriverAnimations->Child(static_cast<std::size_t>(DriverAnimation)).Child(0);
        }
    } else if (!driver.ModelLow.empty()) {
        DriverHolder->Master = &track.LoadModel(driver.ModelLow, driver.Texture, 0, 0, 0);
    }
}

// ---- Operations ----------------------------------------------------------------------------

float TRacer::GroundHeight(const TVector& at, float above, TVector* normal) const {
    const TLevel* track = Track();
    // Without a track the answer is kNoGround and the normal points straight up; with one,
    // whatever GroundAt leaves in hit and n is returned, and its own result is ignored.
    TVector hit{at.X, TLevel::kNoGround, at.Z, 1}, n{0, 1, 0, 0};
    if (track) (void)track->GroundAt(at, above, hit, n);
    if (normal) *normal = n;
    return hit.Y;
}

void TRacer::Reset() {
    Keys.fill(false);
    PrevSpeed = PrevSteer = 0;
    // PrevY takes the ground height here so the slope step does not read the move as a drop.
    if (TLevel* track = Track(); track && track->Loaded) PrevY = GroundHeight(Position(), 10);
    HeldY.fill(0);
    AirTime.fill(0);
    Airborne.fill(false);
    BlinkTime = 0;
    Blink = 0;
    Drift = 0;
    Speed = Steer = 0;
    Correction = {};
    ResetRotations();
    if (CarKind() == TCarKind::Computer) FindNearestPathPoint();
    Visible = true;
    // A car put on the track waits for the start with its shadow under it.
    if (Track() && Track()->Loaded) PlaceShadow(0, true);
}

void TRacer::Respawn() {
    if (CarKind() == TCarKind::Remote) {
        Snap();
        return;
    }
    TLevel* track = Track();
    if (!track) return;
    // Passed - 2 picks the checkpoint to restart at, so Passed 5 gives checkpoint 3; Passed 2 or
    // less, or an index past the list, falls back to the car's start slot.
    const int i = static_cast<int>(Passed) - 2;
    const TSceneNode* place = nullptr;
    if (i < 1 || !track->Checkpoints || static_cast<std::size_t>(i) >= track->Checkpoints->Count()) {
        if (track->StartPoints && StartSlot < track->StartPoints->Count()) place = &track->StartPoints->Child(StartSlot);
    } else {
        place = &track->Checkpoints->Child(static_cast<std::size_t>(i));
    }
    if (place) {
        // Start points carry the ground's height; the car's origin is its rear axle.
        SetPosition(place->Position() + TVector(0, Config.WheelRadius, 0));
        // Reset comes after the move so that PrevY and the shadow read the new place.
        Reset();
        SetTurnAngle(place->TurnAngle());
        if (CarKind() == TCarKind::Computer) SetDirection(place->Direction());
    } else {
        Reset();
    }
    StuckPos = Position();
    StuckTime = 0;
    // While blinking, the car's contacts do not count and its driving keys stay up.
    Blink = kBlinks;
}

// The target is written into the engine's frame as well, and Full and Respawning are cleared, so
// FollowRemote applies no correction and Step does not respawn again for the same state.
void TRacer::Snap() {
    if (!Engine || Index >= TEngine::kSlots) return;
    TCarFrame& f = Engine->Frames[Index];
    f.Position = TargetPos;
    f.Direction = TargetDir;
    f.Speed = TargetSpeed;
    f.Steer = TargetSteer;
    f.Full = 0;
    f.Respawning = 0;
    SetPosition(TargetPos);
    SetDirection(TargetDir);
    Speed = TargetSpeed;
    Steer = TargetSteer;
}

bool TRacer::UseNitro() {
    if (CarSetup.NitroCount == 0 || NitroTime > 0) return false;
    // A charge burns for one second of step time.
    NitroTime = 1;
    --CarSetup.NitroCount;
    return true;
}

void TRacer::FindNearestPathPoint() {
    const TLevel* track = Track();
    if (!track) return;
    // Only points nearer than 1000 count; if none is, AIPath and AIPoint stay as they were.
    float best = 1000;
    const std::size_t paths = std::min<std::size_t>(track->Paths.size(), 256);
    for (std::size_t p = 0; p < paths; ++p) {
        const std::vector<TVector>& points = track->Paths[p];
        // The last point is never a candidate, and the indices stop within the 8- and 16-bit
        // fields. The car heads for the point after the nearest one, so nearest point 3 gives
        // AIPoint 4.
        for (std::size_t j = 0; j + 1 < points.size() && j + 1 <= 0xFFFF; ++j) {
            const float d = Distance3(Position(), points[j]);
            if (d < best) {
                best = d;
                AIPath = static_cast<std::uint8_t>(p);
                AIPoint = static_cast<std::uint16_t>(j + 1);
            }
        }
    }
}

bool TRacer::CountLap() {
    TLevel* track = Track();
    // Nothing counts before the start.
    if (!track || track->State == TLevel::kLoaded || !track->Checkpoints || Passed != track->Checkpoints->Count())
        return false;
    // A car that finished has driven its laps: it may go on round, but counts no more.
    if (FinishTime != 0) {
        Passed = 0;
        return false;
    }
    // Lap stops at 255.
    if (Lap < 255) ++Lap;
    Passed = 0;
    if (track->State == TLevel::kRunning && Engine->OnLap) Engine->OnLap(Index + 1);
    // Lap starts at 1, so with 3 laps the finish comes when Lap reaches 4.
    if (Lap <= track->Laps) return false;
    // The time is kept as a fraction of a day: 90000 ms gives about 0.00104.
    FinishTime = static_cast<double>(Engine->NowMs() - track->RaceStartMs) / 86400000.0;
    if (CarKind() == TCarKind::Local && Engine->OnFinish) Engine->OnFinish(*Engine);
    // Returning true makes Step stop for this frame.
    Engine->EndRace();
    return true;
}

void TRacer::UpdateProgress() {
    // A lap weighs 100000 and each checkpoint 1000, plus the distance from checkpoint Passed - 2.
    // Lap 2, Passed 3 and 40 units give 203040; Step compares these values for the rubber band.
    Progress = static_cast<float>(Lap) * 100000.0f + static_cast<float>(Passed) * 1000.0f;
    const TLevel* track = Track();
    if (Passed >= 2 && track && track->Checkpoints && Passed - 2u < track->Checkpoints->Count())
        Progress += Distance3(AbsolutePosition(), track->Checkpoints->Child(Passed - 2u).AbsolutePosition());
}

// ---- The step ------------------------------------------------------------------------------

void TRacer::ReadContacts() {
    TLevel& track = *Track();
    // A blinking car counts nothing it touches: the checkpoint and pick-up tests see 0.
    const bool blinking = Blink > 0;
    for (std::size_t i = 0; i < kBoxCount; ++i) {
        TSceneNode& box = *CollisionBoxes[i];
        if (blinking) box.TagObject = track.NoHitMarker();
        // The tag float holds what the box touched since the last step; zeroing it lets each step
        // see only new contacts.
        Recorded[i] = blinking ? 0 : Recorded16(box.TagFloat);
        box.TagFloat = 0;
        // Hit marks a solid contact, which Collide acts on and which sounds here; TagObject is
        // then reset for the next step.
        Hit[i] = box.TagObject == track.HitMarker();
        if (Hit[i]) Engine->PlaySound(0, box, 1, 1);
        box.TagObject = track.NoHitMarker();
    }
}

void TRacer::DriveLocal(float dt) {
    TEngine& e = *Engine;
    TLevel& track = *Track();
    // The previous keys are kept so OnKeyDown and OnKeyUp fire only on changes.
    const std::array<bool, TCarFrame::kKeyCount> before = Keys;
    Keys.fill(false);
    // Without focus every key reads up, so keys that were held report OnKeyUp.
    if (e.HasFocus()) {
        for (std::int32_t k = 0; k <= 4; ++k) Keys[static_cast<std::size_t>(k)] = e.KeyDown(k);
        // A request from elsewhere acts as the key and is consumed; the sound and the event come
        // only when a charge is really used.
        if (e.KeyDown(5) || e.NitroRequest) {
            Keys[5] = true;
            e.NitroRequest = false;
            if (UseNitro()) {
                e.PlaySound(4, *PitchHolder, 1, 1);
                if (e.OnKeyDown) e.OnKeyDown(*this, 5);
            }
        }
        if (e.KeyDown(6) || e.HornRequest) {
            Keys[6] = true;
            e.HornRequest = false;
        }
    }
    for (std::int32_t k = 0; k <= 4; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (Keys[i] == before[i]) continue;
        if (Keys[i] && e.OnKeyDown) e.OnKeyDown(*this, k);
        if (!Keys[i] && e.OnKeyUp) e.OnKeyUp(*this, k);
    }
    // The horn event fires on each step the horn is down, and Step clears the key after sounding
    // it.
    if (Keys[6] && e.OnKeyDown) e.OnKeyDown(*this, 6);
    track.UpdateNitroHud(*this);
    track.UpdateArrow(*this);
    if (e.Camera) {
        float& zoom = e.Camera->SceneScale;
        // Nitro shrinks the scene scale by NitroTime a second, and otherwise it grows back by 0.5
        // a second, within 0.5 to 1; NitroTime 0.8 and dt 0.02 take 1 to 0.984.
        zoom = NitroTime > 0 ? zoom - dt * NitroTime : zoom + dt * 0.5f;
        zoom = Clamped(zoom, 0.5f, 1);
    }
}

void TRacer::FaceNameLabel() {
    if (!Engine || !Engine->Camera) return;
    const TVector eye = Engine->Camera->AbsolutePosition();
    NameLabel->PointTo(eye, {0, 1, 0, 0});
    // The scale grows with distance, so at 50 units it is 0.1.
    NameLabel->SetScale(Distance3(NameLabel->AbsolutePosition(), eye) / 500);
}

void TRacer::FollowRemote(float dt) {
    TEngine& e = *Engine;
    if (Index >= TEngine::kSlots) return;
    TCarFrame& frame = e.Frames[Index];
    // A full frame is applied once: the position becomes a correction to glide off, direction,
    // speed and steer are taken at once, and Full is cleared.
    if (frame.Full) {
        Correction = frame.Position - Position();
        Correction.W = 0;
        SetDirection(frame.Direction);
        Speed = frame.Speed;
        Steer = frame.Steer;
        frame.Full = 0;
    }
    for (std::size_t k = 0; k < TCarFrame::kKeyCount; ++k) Keys[k] = frame.Keys[k] != 0;
    // One press spends one charge: the frame keeps the key down until the next key message.
    if (Keys[5] && UseNitro()) {
        Keys[5] = false;
        frame.Keys[5] = 0;
    }
    FaceNameLabel();
    // The correction decays by 1 - dt each step, and the car moves by dt of it; 2 units in X with
    // dt 0.1 become 1.8 and move 0.18. It stops below 0.01.
    if (Length3(Correction) > 0.01f) {
        Correction = Correction * (1 - dt);
        TVector p = Position();
        p.X += dt * Correction.X;
        p.Z += dt * Correction.Z;
        p.Y += dt * Correction.Y;
        SetPosition(p);
    }
}

void TRacer::DriveComputer(float dt, bool& respawn) {
    // Keys are rebuilt from nothing each step.
    Keys.fill(false);
    // Its name is read from any side, as a remote player's.
    FaceNameLabel();
    TLevel& track = *Track();
    // Without a path of two points there is nowhere to go.
    if (AIPath >= track.Paths.size() || track.Paths[AIPath].size() < 2) return;
    const std::vector<TVector>& path = track.Paths[AIPath];
    if (AIPoint >= path.size()) AIPoint = 0;
    // 1. On to the next point once nearer to it than to the one before.
    const TVector here = Position();
    const float d1 = Distance3(here, path[AIPoint]);
    // The path wraps round, so point 0's previous point is the last one.
    const float d0 = Distance3(here, path[AIPoint == 0 ? path.size() - 1 : AIPoint - 1u]);
    if (d0 > d1) AIPoint = static_cast<std::uint16_t>(AIPoint + 1u >= path.size() ? 0 : AIPoint + 1u);
    // 2. Where the point lies seen from the car.
    AITarget->PointTo(path[AIPoint], {0, 1, 0, 0});
    const float a = SceneSigns::HeadingDegrees(AITarget->Direction());
    TRaceRandom& random = Engine->Random;
    if (std::fabs(a) < 90) {
        // 3. Behind: back up, turning either way.
        Keys[1] = true;
        if (random.Next() < 0.5) Keys[2] = true;
        else Keys[3] = true;
    } else {
        // 4. Ahead: drive unless faster than twice the way there, and steer towards it.
        Keys[0] = -Speed * 0.5f < d1;
        // The dead zone grows with distance: at 20 units the point must lie more than 2 degrees
        // off before the car steers.
        Keys[2] = a < -0.1f * d1;
        Keys[3] = a > 0.1f * d1;
    }
    // 5. Nitro where the checkpoint passed last allows it.
    if (Passed > 0 && track.Checkpoints && Passed - 1u < track.Checkpoints->Count()) {
        const TSceneNode& checkpoint = track.Checkpoints->Child(Passed - 1u);
        // The first child of that checkpoint marks nitro as allowed there; a chance of dt per step
        // gives about one try a second.
        if (checkpoint.Count() > 0 && checkpoint.Child(0).TagObject == track.HitMarker() && random.Next() < dt) {
            Keys[5] = true;
            (void)UseNitro();
        }
    }
    // 6. Stuck: hardly moved in five seconds.
    if (Blink == 0) {
        // Blinking time does not count towards being stuck, and a car that moved less than 10
        // units in five seconds is respawned.
        StuckTime += dt;
        if (StuckTime > 5) {
            StuckTime = 0;
            if (Distance3(Position(), StuckPos) < 10) respawn = true;
            StuckPos = Position();
        }
    }
}

bool TRacer::FollowGround(float dt) {
    const TLevel& track = *Track();
    bool respawn = false;
    // The three probes are the front-left steer node and the two rear wheels, in world space.
    TVector probe[3] = {SteerFL->AbsolutePosition(), WheelRL->AbsolutePosition(), WheelRR->AbsolutePosition()};
    const float own[3] = {probe[0].Y, probe[1].Y, probe[2].Y};
    float height[3];
    for (int p = 0; p < 3; ++p) {
        const float ground = GroundHeight(probe[p], 5);
        if (ground < -1000) respawn = true;
        height[p] = ground + Config.WheelRadius;
    }
    // reach is the wheelbase; tilted means the front-left and rear-right probes differ in height
    // by more than half of it.
    const float reach = Config.WheelFront.Z + Config.WheelRear.Z;
    const bool tilted = std::fabs(own[0] - own[2]) > reach * 0.5f;
    for (int p = 0; p < 3; ++p) {
        const auto i = static_cast<std::size_t>(p);
        // A probe more than BounceFactor above its target is in the air. It keeps its lift-off
        // height and falls ever faster, with AirTime growing until it reaches the track's Gravity
        // value.
        if (own[p] - height[p] > track.BounceFactor) {
            if (!Airborne[i]) {
                HeldY[i] = own[p];
                AirTime[i] = 0;
            }
            Airborne[i] = true;
            if (AirTime[i] < track.Gravity) AirTime[i] += dt;
            // When tilted, only the higher end falls.
            const bool falls = !tilted || (p == 0 ? own[0] > own[2] : own[0] < own[2]);
            if (falls) HeldY[i] -= dt * track.Gravity * AirTime[i];
            height[p] = HeldY[i];
        } else {
            // When the rear-left probe lands, a bump sounds at a rear box.
            if (p == 1 && Airborne[i]) Engine->PlaySound(0, *CollisionBoxes[2], 1, 1);
            Airborne[i] = false;
        }
        probe[p].Y = height[p];
    }
    // A front and rear more than 0.9 of the wheelbase apart in height ask for a respawn.
    if (std::fabs(height[0] - height[2]) > reach * 0.9f) respawn = true;
    SetUp(SceneSigns::ProbeUp(probe[0], probe[1], probe[2], Up()));
    TVector p = Position();
    // The origin is the rear axle, so its height is the mean of the two rear probes.
    p.Y = (height[1] + height[2]) / 2;
    SetPosition(p);
    Move(dt * Speed);
    return respawn;
}

void TRacer::Collide(float dt) {
    const std::int32_t cars = Engine->RacerCount();
    // Another car's box gives its index; one that is not in the race counts as a wall.
    const auto other = [&](std::int32_t rec) -> TRacer* {
        // Values outside 100 to 199, or past the racer count, give no car; 103 with only 3 racers
        // gives none.
        if (rec < kCarTagFirst || rec >= kCarTagEnd || rec - kCarTagFirst >= cars) return nullptr;
        return Engine->Racer(rec - kCarTagFirst);
    };
    const float f = 1 - dt;
    // Both ends clamp speed to half the top speeds, so TopSpeed 40 allows nothing faster forward
    // than -20.
    const auto clampSpeed = [&] { Speed = Clamped(Speed, -0.5f * Config.TopSpeed, 0.5f * Config.TopReverseSpeed); };
    if (Hit[0] || Hit[1]) {
        TRacer* car = other(Recorded[0]);
        if (!car) car = other(Recorded[1]);
        // Running into a car takes its speed, damped by 1 - dt, and gives it a tenth of this car's
        // speed.
        if (car && car != this) {
            const float mine = Speed;
            Speed = car->Speed * f;
            car->Speed += mine * 0.1f;
        } else if (Speed >= 0) {
            Move(dt * Speed * 4);
            Speed = -std::fabs(Speed);
        } else {
            Move(-dt * Speed * 4);
            Speed = std::fabs(Speed);
        }
        clampSpeed();
    }
    if (Hit[2] || Hit[3]) {
        if (Speed > 0) {
            Move(-dt * Speed * 2);
            Speed = std::fabs(Speed);
        } else {
            Move(dt * Speed * 2);
            Speed = -std::fabs(Speed);
        }
        clampSpeed();
    }
    // Side boxes push the car sideways 5 units a second and turn it 200 degrees a second; dt 0.02
    // gives 4 degrees.
    if (Hit[4]) {
        SceneSigns::SlideBy(*this, -dt * 5);
        SceneSigns::TurnBy(*this, dt * 200);
    }
    if (Hit[5]) {
        SceneSigns::SlideBy(*this, dt * 5);
        SceneSigns::TurnBy(*this, -dt * 200);
    }
}

void TRacer::AnimateDriver(float dt) {
    // The driver leans by half the steer angle, at any detail.
    SceneSigns::SetRoll(*DriverHolder, Steer * 0.5f);
    if (!Engine->HighDetail || !Config.HasDriverSeat || DriverAnimation < 0 || DriverIndex < 0) return;
    driverFrameTime_ += dt;
    // Frames change at most every 0.04 s, and the leftover time is dropped.
    if (driverFrameTime_ < 0.04f) return;
    driverFrameTime_ = 0;
    const TLevel& track = *Track();
    if (static_cast<std::size_t>(DriverAnimation) >= track.DriverAnimations->Count()) return;
    const TSceneNode& group = track.DriverAnimations->Child(static_cast<std::size_t>(DriverAnimation));
    if (group.Count() == 0) return;
    // Never beyond the frames loaded, nor beyond what the driver's table says it has.
    const std::int32_t frames = Engine->Drivers[static_cast<std::size_t>(DriverIndex)].AnimFrames;
    const std::int32_t last = std::min<std::int32_t>({std::max(frames, 0), 7, static_cast<std::int32_t>(group.Count()) - 1});
    const float raw = std::fabs(Speed * -0.2f);
    // Speed -20 gives frame 4 when last allows it; huge or NaN speeds take the last frame
    // directly, which keeps the int cast in range.
    const std::int32_t n = raw < 1e6f ? std::min(static_cast<std::int32_t>(raw), last) : last;
    // The proxy alternates between frame 0 and the speed frame on each tick.
    DriverProxy->Master = &group.Child(static_cast<std::size_t>(DriverFrameFlip ? n : 0));
    DriverFrameFlip = !DriverFrameFlip;
}

void TRacer::PlaceShadow(float dt, bool atOnce) {
    if (!ShadowHolder || !ShadowPlane) return;
    const TSceneNode* target = Engine->CameraTarget;
    const TVector at = AbsolutePosition();
    // At 50 units or more from the camera target the shadow hides, unless it is placed at once.
    if (!atOnce && target && Distance3(at, target->AbsolutePosition()) >= 50) {
        ShadowPlane->Visible = false;
        return;
    }
    TVector normal;
    (void)GroundHeight(at, 10000, &normal);
    ShadowHolder->SetPosition(at.X, GroundHeight(at, 2), at.Z);
    // When placed at once the shadow takes the normal directly; otherwise its up eases towards it.
    const TVector up = atOnce ? normal : TEngine::Approach(ShadowHolder->Up(), normal, 5, dt);
    ShadowHolder->SetUp(UnitOr(up, ShadowHolder->Up()));
    ShadowPlane->Visible = true;
}

void TRacer::Step(float dt) {
    // 1.
    TLevel* track = Track();
    // Nothing runs before Setup, without a loaded track, or while the track is loaded but not
    // started.
    if (!IsSetUp || !track || !track->Loaded || track->State == TLevel::kLoaded) return;
    // Zero, negative and NaN steps are rejected.
    if (!(dt > 0)) return;
    TEngine& e = *Engine;
    const float f = 1 - dt;
    if (ShadowHolder && !shadowLink_.Get()) ShadowHolder = ShadowPlane = nullptr;
    // 2. to 6.
    ReadContacts();
    // A pick-up contact adds one charge up to NitroMax; at the maximum only another sound plays.
    if (std::find(Recorded.begin(), Recorded.end(), TLevel::kPickupActive) != Recorded.end()) {
        if (CarSetup.NitroCount < CarSetup.NitroMax) {
            ++CarSetup.NitroCount;
            e.PlaySound(2, *Body, 1, 1);
        } else {
            e.PlaySound(3, *Body, 1, 1);
        }
    }
    // Only the checkpoint numbered Passed counts, so checkpoints are taken in order.
    if (std::find(Recorded.begin(), Recorded.end(), static_cast<std::int32_t>(Passed)) != Recorded.end()) {
        ++Passed;
        const TRacer* viewed = track->Racer(track->ViewedCar);
        if (e.RubberBand && CarKind() == TCarKind::Computer && viewed) {
            // A computer car behind the viewed car gains 0.1 and one ahead loses 0.1, within 0.5
            // to 1.5; the value scales its forward acceleration.
            RubberBand += viewed->Progress > Progress ? 0.1f : -0.1f;
            RubberBand = Clamped(RubberBand, 0.5f, 1.5f);
        }
    }
    if (CountLap()) return;
    UpdateProgress();
    // 7.
    bool respawn = false;
    switch (CarKind()) {
        case TCarKind::Local: DriveLocal(dt); break;
        case TCarKind::Remote: FollowRemote(dt); break;
        case TCarKind::Computer: DriveComputer(dt, respawn); break;
    }
    // 8.
    if (Blink > 0) {
        BlinkTime += dt;
        // Blinking holds the driving keys up, while nitro and horn still work.
        Keys[0] = Keys[1] = Keys[2] = Keys[3] = false;
        if (BlinkTime > kBlinkTime) {
            Visible = !Visible;
            if (ShadowHolder) ShadowHolder->Visible = Visible;
            --Blink;
            BlinkTime = 0;
        }
        // While blinking, other cars record kBlinkingBoxTag instead of this car's number.
        for (TSceneNode* box : CollisionBoxes) box->Tag = kBlinkingBoxTag;
    } else {
        for (TSceneNode* box : CollisionBoxes) box->Tag = Index + kCarTagFirst;
        Visible = true;
        if (ShadowHolder) ShadowHolder->Visible = true;
    }
    // 9.
    const float steerRate = dt * Config.SteerSpeed * CarSetup.SteerFactor;
    // The limit is tested before the change, so Steer can pass kMaxSteer by one step.
    if (Keys[3] && Steer > -kMaxSteer) Steer -= steerRate;
    if (Keys[2] && Steer < kMaxSteer) Steer += steerRate;
    // Above 10 degrees the steer returns at half the rate; below that it decays by 1 - 2 dt, so 5
    // with dt 0.02 becomes 4.8.
    if (std::fabs(Steer) >= 10) Steer += Steer > 0 ? -steerRate * 0.5f : steerRate * 0.5f;
    else Steer *= 1 - 2 * dt;
    // 10.
    float boost = 1;
    if (NitroTime > 0) {
        NitroTime -= dt;
        boost = CarSetup.NitroBoost;
        if (CarSetup.NitroBoost > 1) SceneSigns::SetPitch(*DriverHolder, NitroTime * -20);
    } else {
        SceneSigns::SetPitch(*DriverHolder, 0);
    }
    if (NitroEmitter) NitroEmitter->Active = NitroTime > 0;
    // 11.
    const bool grounded = !Airborne[1] && !Airborne[2];
    // Throttle and reverse act only with both rear wheels on the ground. Forward speed is bounded
    // by top speed times factor and boost.
    if (grounded) {
        if (Keys[0] && Speed > -(Config.TopSpeed * CarSetup.TopSpeedFactor * boost))
            Speed -= dt * Config.Accel * CarSetup.AccelFactor * boost * RubberBand;
        if (Keys[1] && Speed < Config.TopReverseSpeed) Speed += dt * Config.Accel * CarSetup.ReverseFactor;
        Speed *= f;
    }
    // 12.
    const float spin = dt * Speed * WheelSpin;
    SceneSigns::TurnBy(*WheelRL, -spin);
    SceneSigns::TurnBy(*WheelRR, spin);
    SceneSigns::TurnBy(*WheelFL, -spin);
    SceneSigns::TurnBy(*WheelFR, spin);
    SteerFL->SetTurnAngle(Steer);
    SteerFR->SetTurnAngle(Steer);
    // 13.
    {
        TVector p = Position();
        // The car is held inside the 0 to 512 square in X and Z.
        p.X = Clamped(p.X, 0, 512);
        p.Z = Clamped(p.Z, 0, 512);
        SetPosition(p);
        OffRoad = !track->OnRoad(p.X, p.Z);
    }
    // 14.
    if (FollowGround(dt)) respawn = true;
    // 15.
    if (!Keys[4] && Config.SlideFactor * CarSetup.GripFactor + 45 - std::fabs(Speed) >= std::fabs(Steer)) {
        Drift *= 1 - 4 * dt;
    } else {
        // Drift runs towards the steer's side at 1 a second within -1 to 1, with extra friction.
        Drift = Clamped(Steer > 0 ? Drift + dt : Drift - dt, -1, 1);
        Speed *= f;
        if (track->DustEmitter) {
            WheelRL->TagFloat -= dt;
            // The rear-left wheel's tag float times the dust, giving two puffs every 0.05 s at
            // most.
            if (WheelRL->TagFloat < 0) {
                track->DustEmitter->Spawn(WheelRL->AbsolutePosition());
                track->DustEmitter->Spawn(WheelRR->AbsolutePosition());
                WheelRL->TagFloat = 0.05f;
            }
        }
    }
    // 16.
    // A car that does not drift starts no silent skid.
    if (e.SoundOn() && e.Sound && (Drift != 0 || e.Sound->HasEmitter(*CarRoot)))
        e.Sound->SetLoopVolume(1, *CarRoot, std::fabs(Drift));
    // 17.
    if (!Airborne[0] && !Airborne[1] && !Airborne[2]) Speed -= (PrevY - Position().Y) * Config.Weight;
    // 18.
    SceneSigns::TurnBy(*this, dt * Steer * Speed * 0.1f);
    // Only forward speed, up to 10, feeds the slide.
    const float s = Clamped(Speed, -10, 0);
    SceneSigns::SlideBy(*this, dt * Drift * s);
    SceneSigns::TurnBy(*this, dt * Steer * Drift * s * 0.05f);
    // Off the road, the friction factor is applied twice more.
    if (OffRoad) Speed *= f * f;
    CarRoot->SetTurnAngle(Drift * 30);
    // 19.
    PitchTarget = dt * ((static_cast<float>(e.Random.Next()) - 0.5f) * Config.BodyShaking +
                        (Speed - PrevSpeed) * 15 * Config.Suspension);
    // Roll follows the change in steer times speed; pitch follows the change in speed plus random
    // shaking.
    RollTarget = dt * (Steer - PrevSteer) * Speed * 10 * 0.2f * Config.Suspension;
    // Both move towards their targets at 30 a second, at most 0.5 a step, and are then clamped.
    Pitch = Clamped(Towards(Pitch, PitchTarget, dt * 30), -10, 10);
    Roll = Clamped(Towards(Roll, RollTarget, dt * 30), -Config.MaxBank, Config.MaxBank);
    SceneSigns::SetPitch(*PitchHolder, Pitch);
    SceneSigns::SetRoll(*Body, Roll);
    // 20.
    Collide(dt);
    // 21.
    AnimateDriver(dt);
    // 22.
    PlaceShadow(dt);
    // 23.
    if (e.SoundOn() && e.Sound) {
        // Throttle raises the frequency by 30000 a second, and otherwise it falls by 10000 a
        // second, within 10000 to 11025; dt 0.016 gives steps of 480 and 160.
        EngineFreq += Keys[0] ? static_cast<std::int32_t>(dt * 30000) : -static_cast<std::int32_t>(dt * 10000);
        EngineFreq = std::clamp<std::int32_t>(EngineFreq, 10000, 11025);
        e.Sound->SetFrequency(*this, static_cast<float>(EngineFreq));
    }
    // 24.
    if (Keys[6]) {
        e.PlaySample(8, Config.SoundHorn, 1, 1, *SteerFL);
        // For a remote car the engine's key is cleared, so one message sounds the horn once.
        if (CarKind() == TCarKind::Remote) (void)e.SetRemoteKey(Index, 6, false);
        Keys[6] = false;
    }
    // 25.
    PrevY = Position().Y;
    PrevSpeed = Speed;
    PrevSteer = Steer;
    // 26. A remote car follows its network state alone.
    if (CarKind() == TCarKind::Remote) {
        // A remote car respawns only when its frame asks and it is not blinking; the local respawn
        // flag is ignored for it.
        if (Index < TEngine::kSlots && e.Frames[Index].Respawning && Blink == 0) Respawn();
    } else if (respawn) {
        Respawn();
    }
}
