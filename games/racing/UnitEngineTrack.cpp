/*
 * Builds the race track's scene from a parsed track file and runs the track's per-frame work. Init
 * must run first: it creates the holder nodes, the HUD sprites and their materials, and connects
 * the collision manager to OnCollision. Load reads the file once and hands it to Build, which
 * fills the holders and then calls LoadObject, LoadGround, LoadRoadMap and, depending on the
 * engine's settings, MakeSky, MakeReflection and MakeWater, all sharing one MaterialLibrary keyed
 * by picture file name. Each frame DoProgress calls Step, which moves the camera, respawns
 * pick-ups, drifts the water, animates scenery copies and checks collisions, but only once Loaded
 * is set.
 */
#include "games/racing/UnitEngineTrack.h"

#include "core/MyError.h"
#include "games/racing/UnitEngineCore.h"
#include "games/racing/UnitEngineEffects.h"
#include "gfx/MyGfxHost.h"
#include "platform/SystemMessage.h"
#include "scene/Cadencer.h"
#include "scene/Model3ds.h"
#include "scene/SkyBox.h"
#include "scene/WaterPlane.h"
#include "scene/gl/SceneViewer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Pictures over the race: black vanishes, white stays, the picture's own colours as they are.
void HudMaterial(TSceneMaterial& m) {
    m.Blending = TBlendingMode::Transparency;
    // Alpha taken from luminance is what makes black transparent and white opaque; Replace takes
    // the picture's colours without the material's, and NoLighting keeps the sun from shading
    // them.
    m.SetImageAlpha(TImageAlpha::Luminance);
    m.TextureMode = TTextureMode::Replace;
    m.Wrap = false;
    m.NoLighting = true;
}

// A material is named after its picture's file name, without a folder.
std::string FileNameOf(const std::string& file) {
    // Both separators count, so "tex/road.bmp" and "C:\tex\road.bmp" both give "road.bmp"; a name
    // without a folder comes back whole.
    const std::size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// A float's whole part as a tag; values beyond the tag's range stop at its ends.
std::int32_t Truncated(float v) {
    // The negated tests also catch NaN, which fails every comparison and so comes out as the
    // minimum. In range, the cast truncates toward zero: 7.9 gives 7 and -7.9 gives -7.
    if (!(v > -2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
    if (!(v < 2147483648.0f)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

// A colour component as a whole number for model keys: clamped to -1..2, scaled by 255 and
// rounded, so 0.494, 0.627 and 0.894 give 126, 160 and 228.
std::int32_t ColourByte(float v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0f, 2.0f) * 255)); }

// The arrow's tints in UpdateArrow: green for a target ahead, red behind, yellow off the road.
const TVector kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1}, kYellow{1, 1, 0, 1};

}  // namespace

// ---- TProxy --------------------------------------------------------------------------------

void TProxy::NextFrame() {
    const TBObject* source = Source.Get();
    // A copy without a source, or whose source has no frames, keeps its frame.
    if (!source || source->Count() == 0) return;
    // Frames live in a byte, so at most 256 frames (0 to 255) are used.
    const int last = static_cast<int>(std::min<std::size_t>(source->Count() - 1, 255));
    // A FrameStep of 255 acts as minus one under the byte mask. Without looping, frames with last
    // 3 run 0, 1, 2, 3, then 2, 1, 0 and forward again, because reaching the end sets the step to
    // 255 and reaching 0 sets it back to 1.
    int frame = (std::max(Frame, 0) + FrameStep) & 0xFF;
    if (Looped) {
        // The last frame shows once before the copy starts again.
        if (frame > last) frame = 0;
    } else if (frame >= last) {
        frame = last;
        FrameStep = 255;
    }
    if (frame == 0) FrameStep = 1;
    Frame = frame;
}

// ---- TLevel --------------------------------------------------------------------------------

TLevel::TLevel(TEngine& engine) : Engine(engine) { Name = "Track"; }

TLevel::~TLevel() {
    // The HUD, the water and the sky, the dust; then the cars last to first and everything
    // else, while the libraries and the collision manager they name still stand.
    TSceneNode* const first[] = {HudPanel, HudArrow, HudNitroBar, HudNitroCount, HudLights, HudResult,
                                 Water,    SkyBox,   DustHolder};
    for (TSceneNode* n : first)
        if (n) n->Free();
    if (Cars)
        while (Cars->Count() > 0) Cars->Child(Cars->Count() - 1).Free();
    FreeChildren();
    MaterialLibrary.Clear();
}

void TLevel::Init() {
    // Each holder is a plain child of the level; the pointers kept in the fields point at children
    // the level owns.
    const auto holder = [this](const char* name) {
        TSceneNode& n = Add<TSceneNode>();
        n.Name = name;
        return &n;
    };
    Models = holder("Models");
    Models->Visible = false;  // masters are drawn only through their copies
    DriverAnimations = holder("DriverAnimations");
    DriverAnimations->Visible = false;
    StartPoints = holder("StartPoints");
    Checkpoints = holder("Checkpoints");
    CollisionBoxes = holder("CollisionBoxes");
    Pickups = holder("Pickups");
    Ground = &Add<TMeshNode>();
    Ground->Name = "Ground";
    // With shadows off no ShadowLayer holder is made.
    if (Engine.Shadows) {
        ShadowLayer = holder("ShadowLayer");
        ShadowLayer->DepthTest = false;
    }
    Objects = holder("Objects");
    Proxies = holder("Proxies");
    Proxies->Culling = true;
    Cars = holder("Cars");
    Cars->Culling = true;
    ViewPositions = holder("ViewPositions");
    ViewTargets = holder("ViewTargets");
    // Sized and zeroed here, so OnRoad answers false everywhere until LoadRoadMap fills the map.
    RoadMap.assign(static_cast<std::size_t>(kRoadMapSize) * kRoadMapSize, 0);

    // The HUD's materials: the nitro counts and the start lights.
    for (int n = 1; n <= 5; ++n) {
        TSceneMaterial& m = MaterialLibrary.Add("Nitros" + std::to_string(n));
        HudMaterial(m);
        m.SetPicture(Engine.LoadPicture("nitro" + std::to_string(n)));
    }
    // CountDown0 to CountDown3 come from pictures named "0" to "3"; HudLights starts on
    // CountDown3.
    for (int n = 0; n <= 3; ++n) {
        TSceneMaterial& m = MaterialLibrary.Add("CountDown" + std::to_string(n));
        HudMaterial(m);
        m.SetPicture(Engine.LoadPicture(std::to_string(n)));
    }
    // The HUD's sprites, hidden until the race starts.
    const auto sprite = [this](const char* name, float x, float y, float w, float h) {
        THudSprite& s = Add<THudSprite>();
        s.Name = name;
        s.X = x;
        s.Y = y;
        s.Width = w;
        s.Height = h;
        s.Visible = false;
        // Each sprite has a material of its own and a link to the library, so it can switch to a
        // library material just by setting LibMaterialName.
        HudMaterial(s.Material.Own);
        s.Material.Library = &MaterialLibrary;
        return &s;
    };
    // The panel and the nitro bar share place and size, so the bar lies over the panel until
    // UpdateNitroHud shrinks it.
    HudPanel = sprite("HudPanel", 138, 42, 256, 64);
    HudPanel->Material.Own.SetPicture(Engine.LoadPicture("HUDhud"));
    HudArrow = sprite("HudArrow", 42, 42, 64, 64);
    HudArrow->Material.Own.SetPicture(Engine.LoadPicture("Arrow"));
    // Blend mixes the picture with EnvColour, which is what lets UpdateArrow tint the arrow.
    HudArrow->Material.Own.TextureMode = TTextureMode::Blend;
    HudArrow->Material.Own.EnvColour = kGreen;
    HudNitroBar = sprite("HudNitroBar", 138, 42, 256, 64);
    HudNitroBar->Material.Own.SetPicture(Engine.LoadPicture("Nitro"));
    HudNitroCount = sprite("HudNitroCount", 100, 42, 64, 64);
    HudNitroCount->Material.LibMaterialName = "Nitros1";
    const TMygfxControl* host = Engine.Host();
    // Without a host, or with a size of 0, each dimension falls back to 1 so the lights keep a
    // nonzero size; an 800 by 600 view puts them at 400, 300 with a 300 by 300 size.
    const float viewW = host ? static_cast<float>(std::max(host->Width(), 1)) : 1;
    const float viewH = host ? static_cast<float>(std::max(host->Height(), 1)) : 1;
    HudLights = sprite("HudLights", viewW / 2, viewH / 2, viewH / 2, viewH / 2);
    HudLights->Material.LibMaterialName = "CountDown3";

    // Every collision the manager reports from CheckCollisions, which Step calls last, goes to
    // OnCollision.
    CollisionManager.OnCollision = [this](TSceneNode& a, TSceneNode& b) { OnCollision(a, b); };
    if (Engine.Viewer) Engine.Viewer->Invalidate();
}

void TLevel::Load(const std::string& fileName) {
    // A second Load on the same level does nothing.
    if (Loaded) return;
    ErrorLines.clear();
    // The file's bytes are split into lines and parsed; HighDetail is passed along with them to
    // the parser.
    const TTrackFile file = ReadTrackFile(TextLines(Engine.LoadStream(fileName).Bytes()), fileName, Engine.HighDetail);
    Build(file);
    if (Engine.Viewer) Engine.Viewer->Invalidate();
    if (Engine.Cadencer) Engine.Cadencer->SetEnabled(true);
    Spectator = false;
    // The local HUD stays hidden after loading; HudLights is not in this list.
    for (THudSprite* s : {HudPanel, HudArrow, HudNitroBar, HudNitroCount})
        if (s) s->Visible = false;
    // Set only after everything is built, so Step, which returns early until then, never runs on a
    // half-built track.
    Loaded = true;
    ErrorLines.clear();
}

namespace {

std::shared_ptr<TMeshData> ReadMesh(TEngine& engine, const std::string& file, int octreeDepth = 0) {
    TMeshData mesh = Read3ds(engine.LoadStream(file).Bytes(), file);
    // Only callers passing a positive depth get Finish; the ground passes 3 and everything else
    // the default 0.
    if (octreeDepth > 0) mesh.Finish(octreeDepth);
    return std::make_shared<TMeshData>(std::move(mesh));
}

void Place(TSceneNode& n, const TTrackPlacement& p, bool scaled) {
    n.Name = p.Name;
    // Start points are placed unscaled; everything else takes the file's scale before its position
    // and turn.
    if (scaled) n.SetScale(p.Scale);
    n.SetPosition(p.Position);
    n.SetTurnAngle(p.Turn);
}

}  // namespace

void TLevel::Build(const TTrackFile& file) {
    TrackName = file.TrackName;
    Description = file.Description;
    MapName = file.MapName;
    GroundFile = file.GroundFile;
    GroundTexture = file.GroundTexture;
    CubeMaps = file.CubeMaps;
    WaterLevel = file.WaterLevel;
    WaterColour = file.WaterColour;
    Gravity = file.Gravity;
    BounceFactor = file.BounceFactor;
    if (TSceneLight* sun = Engine.Sun) {
        // Each component the file gives; the rest stay as the scene has them.
        const auto take = [](TVector& into, const TVector& given, const std::array<bool, 3>& set) {
            if (set[0]) into.X = given.X;
            if (set[1]) into.Y = given.Y;
            if (set[2]) into.Z = given.Z;
        };
        TVector p = sun->Position();
        take(p, file.SunPosition, file.SunPositionSet);
        sun->SetPosition(p);
        take(sun->Diffuse, file.SunDiffuse, file.SunDiffuseSet);
        take(sun->Ambient, file.SunAmbient, file.SunAmbientSet);
    }
    // The fog starts from the viewer's colour and takes each component the file gives, read as 0
    // to 255: 128 becomes about 0.502. Without a viewer, FogColour starts from the value it
    // already holds.
    if (Engine.Viewer) FogColour = Engine.Viewer->Buffer.Fog.Colour;
    float* fog[3] = {&FogColour.X, &FogColour.Y, &FogColour.Z};
    for (std::size_t i = 0; i < 3; ++i)
        if (file.FogSet[i]) *fog[i] = static_cast<float>(file.Fog[i]) / 255.0f;

    for (const TTrackPlacement& s : file.StartPoints) Place(StartPoints->Add<TSceneNode>(), s, false);
    for (const TTrackCheckpoint& c : file.Checkpoints) {
        TSceneNode& n = Checkpoints->Add<TSceneNode>();
        Place(n, c.Place, true);
        // The tag is the count after adding, so checkpoints are numbered from 1 in file order;
        // UpdateArrow and StepSpectator turn such a number back into an index by subtracting 1.
        n.Tag = static_cast<std::int32_t>(Checkpoints->Count());
        CollisionManager.Add(n);
        TSceneNode& camera = n.Add<TSceneNode>();
        camera.Name = n.Name + "Camera";
        camera.SetPosition(c.Camera);
        // The camera is the checkpoint's first child, which StepSpectator reads; its TagObject
        // records whether the file lets the AI fire nitro there.
        camera.TagObject = c.AiCanGoNitro ? HitMarker() : NoHitMarker();
    }
    for (const TTrackPlacement& b : file.CollisionBoxes) {
        TSceneNode& n = CollisionBoxes->Add<TSceneNode>();
        Place(n, b, true);
        n.Tag = kCollisionBoxTag;
        CollisionManager.Add(n);
    }
    for (const TTrackNitro& p : file.Nitros) {
        TSceneNode& n = Pickups->Add<TSceneNode>();
        Place(n, p.Place, true);
        // A pick-up starts as taken; StepPickups makes it active once its bottle's countdown
        // reaches 0.
        n.Tag = kPickupTaken;
        CollisionManager.Add(n);
        TProxyNode& bottle = n.Add<TProxyNode>();
        // LoadModel keys masters by colour and file, so every bottle shares the one master
        // "M126160228nitro".
        bottle.Master = &LoadModel("nitro.3ds", "NOTEXTURE", 0.494f, 0.627f, 0.894f, false);
        bottle.TagFloat = p.Respawn;
        // TagFloat is the countdown and Tag its whole seconds: a respawn of 7.5 hides the first
        // bottle for 7.5 s, but after each pick-up OnCollision restarts it from 7.
        bottle.Tag = Truncated(p.Respawn);
    }
    std::vector<TBObject*> objects;
    for (const TTrackObject& o : file.Objects) {
        LoadObject(o);
        // LoadObject adds its node to Objects before anything else, so the last child is the
        // object just read, and the file's object index maps to its node.
        objects.push_back(static_cast<TBObject*>(&Objects->Child(Objects->Count() - 1)));
    }
    // The scenery's start frames draw from a source of their own: the race's numbers must not
    // depend on whether this machine animates the scenery.
    TRaceRandom frames;
    // A fixed seed gives the same start frames on every run.
    frames.Seed(0x7E57u);
    for (const TTrackProxy& p : file.Proxies) {
        // A proxy naming an object outside the list is left out with a line in ErrorLines.
        if (p.Object < 0 || static_cast<std::size_t>(p.Object) >= objects.size()) {
            ErrorLines.push_back("PROXY " + p.Place.Name + " left out: no OBJECT " + p.ObjectName);
            continue;
        }
        TBObject& source = *objects[static_cast<std::size_t>(p.Object)];
        TProxy& x = Proxies->Add<TProxy>();
        Place(x, p.Place, true);
        x.Master = &source;
        x.HighDetail = p.HighDetail;
        if (source.Animated) {
            x.Animated = true;
            x.Looped = source.Looped;
            x.Source = &source;
            // An animated object has at least two frames, since LoadObject clears single frames,
            // so the bound passed here is at least 1.
            x.Frame = frames.Below(static_cast<std::int32_t>(source.Count()) - 1);
        }
    }
    Paths = file.Paths;
    // Positions and targets are added in pairs, so the same index in both holders is one view;
    // Step uses the first pair while the state is kLoaded.
    for (const TTrackView& v : file.Views) {
        TSceneNode& at = ViewPositions->Add<TSceneNode>();
        at.Name = v.PositionName;
        at.SetPosition(v.Position);
        TSceneNode& target = ViewTargets->Add<TSceneNode>();
        target.Name = v.TargetName;
        target.SetPosition(v.Target);
    }

    if (Engine.Viewer) {
        Engine.Viewer->Buffer.Fog.Colour = FogColour;
        // With the background in the fog colour, geometry fading into fog ends on the same colour
        // as the empty sky.
        Engine.Viewer->Buffer.BackgroundColour = FogColour;
    }
    LoadGround();
    LoadRoadMap();
    // The sun points from its position toward 256, 0, 256, the same spot the water plane is
    // centred on.
    if (TSceneLight* sun = Engine.Sun) sun->SetSpotDirection(sun->Position() - TVector(256, 0, 256));
    if (Engine.SkyBox) MakeSky();
    // MakeReflection runs before MakeWater, so "MATcubemap" exists when the water names it.
    if (Engine.Reflections) MakeReflection();
    // A water level of exactly 0 means no water at all.
    if (WaterLevel != 0) MakeWater();
    // Without effects no DustHolder is made; without an FXManager, DustEmitter keeps the value it
    // already had.
    if (Engine.Effects) {
        DustHolder = &Add<TSceneNode>();
        DustHolder->Name = "DustHolder";
        // None when the game has no effects at all: the cars then raise no dust.
        if (Engine.FXManager) DustEmitter = Engine.FXManager->GetEmitter("Dust", *DustHolder, false, {0, 0, 0, 1});
    }
}

void TLevel::LoadObject(const TTrackObject& o) {
    TBObject& b = Objects->Add<TBObject>();
    b.Name = o.Name;
    b.UseMeshMaterials = true;
    b.Mesh = ReadMesh(Engine, o.Name + ".3ds");
    b.Opaque = o.Opaque;
    (void)AddTexture(o.Texture, !o.Opaque);
    b.Material.Library = &MaterialLibrary;
    b.Material.LibMaterialName = FileNameOf(o.Texture);
    b.Master = o.Master;
    // A master object is hidden; the proxies built later point at it.
    if (b.Master) b.Visible = false;
    b.HighDetail = o.HighDetail;
    if (!Engine.AnimatedObjects || o.Animation == TTrackAnimation::None) return;
    // Frame 0 must exist, or the game exits. After it, files are read in order until the first
    // missing number, up to 100 frames: files 0 to 4 give five frames.
    if (!Engine.FileExists(o.Name + "0.3DS")) platform::FatalExit("Error", "Animation " + o.Name + " not found!");
    for (int n = 0; n <= 99; ++n) {
        const std::string frameFile = o.Name + std::to_string(n) + ".3DS";
        if (!Engine.FileExists(frameFile)) break;
        TMeshNode& frame = b.Add<TMeshNode>();
        frame.Name = o.Name + std::to_string(n);
        frame.Mesh = ReadMesh(Engine, frameFile);
        frame.Material.Library = &MaterialLibrary;
        frame.Material.LibMaterialName = b.Material.LibMaterialName;
        frame.Visible = false;  // the copies show one frame at a time
    }
    // One frame is no animation: the copies would count past it.
    if (b.Count() < 2) {
        b.FreeChildren();
        return;
    }
    b.Animated = true;
    b.Looped = o.Animation == TTrackAnimation::Looped;
}

void TLevel::LoadGround() {
    (void)AddTexture(GroundTexture, false);
    Ground->Material.Library = &MaterialLibrary;
    Ground->Material.LibMaterialName = FileNameOf(GroundTexture);
    // GroundAt casts its rays down into this mesh, the only one finished with depth 3.
    Ground->Mesh = ReadMesh(Engine, GroundFile, 3);
}

void TLevel::LoadRoadMap() {
    const std::shared_ptr<TPicture> map = Engine.LoadPicture(MapName);
    // Only the picture's own pixels count: beyond a smaller picture there is no road.
    const int w = std::min(map->Width, kRoadMapSize), h = std::min(map->Height, kRoadMapSize);
    RoadMap.assign(static_cast<std::size_t>(kRoadMapSize) * kRoadMapSize, 0);
    for (int a = 0; a < w; ++a)
        for (int b = 0; b < h; ++b)
            RoadMap[static_cast<std::size_t>(a) * kRoadMapSize + b] = (map->At(a, b) & 0xFFFFFF) != 0 ? 1 : 0;
}

bool TLevel::OnRoad(float x, float z) const {
    if (RoadMap.size() != static_cast<std::size_t>(kRoadMapSize) * kRoadMapSize) return false;
    // NaN goes to 0, as the far edge.
    const auto cell = [](float v) {
        const float held = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 512.0f);
        // The map is mirrored against the world: x 100.7 gives 512 minus 100.7, 411.3, truncated
        // to cell 411.
        return static_cast<std::size_t>(512.0f - held);
    };
    return RoadMap[cell(x) * kRoadMapSize + cell(z)] != 0;
}

void TLevel::MakeSky() {
    // The back face shows the picture named "_FR" and the front the one named "_BK": the sky
    // pictures are drawn looking the other way.
    const char* const faces[6][2] = {{"_RT", "_RT"}, {"_LF", "_LF"}, {"_UP", "_UP"},
                                     {"_DN", "_DN"}, {"_BK", "_FR"}, {"_FR", "_BK"}};
    for (const auto& face : faces) {
        TSceneMaterial& m = MaterialLibrary.Add(face[0]);
        m.SetPicture(Engine.LoadPicture(CubeMaps + face[1]));
        m.NoLighting = true;
        m.Wrap = false;
    }
    auto sky = std::make_unique<TSkyBox>();
    sky->Name = "SkyBox";
    sky->SetDirection({0, 0, 1, 0});
    sky->SetUp({0, 1, 0, 0});
    sky->Library = &MaterialLibrary;
    sky->MatName(TSkyBox::Back) = "_BK";
    sky->MatName(TSkyBox::Bottom) = "_DN";
    sky->MatName(TSkyBox::Front) = "_FR";
    sky->MatName(TSkyBox::Left) = "_LF";
    sky->MatName(TSkyBox::Right) = "_RT";
    sky->MatName(TSkyBox::Top) = "_UP";
    // Inserted as the level's first child, before every other node.
    SkyBox = static_cast<TSkyBox*>(&InsertChild(0, std::move(sky)));
}

TCubeFaces TLevel::ReflectionFaces() {
    // Built once and cached: the check looks only at the first face, and later calls return the
    // same shared images to the water material and every untextured model.
    if (reflection_[0]) return reflection_;
    const char* const faces[6] = {"_RTr", "_LFr", "_UPr", "_DNr", "_BKr", "_FRr"};  // +x, -x, +y, -y, +z, -z
    for (std::size_t i = 0; i < 6; ++i)
        reflection_[i] =
            std::make_shared<TImageRGBA>(MakeTextureImage(*Engine.LoadPicture(CubeMaps + faces[i]), TImageAlpha::None));
    return reflection_;
}

void TLevel::MakeReflection() {
    // The shared cube reflection that MakeWater uses when reflections are on.
    TSceneMaterial& m = MaterialLibrary.Add("MATcubemap");
    m.Blending = TBlendingMode::Opaque;
    m.Mapping = TTextureMapping::CubeReflection;
    m.Wrap = false;
    m.TextureMode = TTextureMode::Modulate;
    m.Cube = ReflectionFaces();
}

void TLevel::MakeWater() {
    TMaterialRef* material = nullptr;
    if (Engine.WaterRipples) {
        TWaterPlane& w = Add<TWaterPlane>();
        w.SetDirection({0, 0, 1, 0});
        w.SetUp({0, 1, 0, 0});
        // The rippled plane is turned by its direction and up to lie flat; the plain plane below
        // gets the same 2048 size as a width and height in four by four tiles.
        w.SetScale(2048);
        w.RainForce = 100;
        w.RainTimeInterval = 400;
        w.SetResolution(128);
        w.SimulationFrequency = 25;
        material = &w.Material;
        Water = &w;
    } else {
        TPlane& p = Add<TPlane>();
        p.SetDirection({0, 1, 0, 0});
        p.SetUp({1, 0, 0, 0});
        p.Width = p.Height = 2048;
        p.XTiles = p.YTiles = 4;
        material = &p.Material;
        Water = &p;
    }
    Water->Name = "Water";
    // The water's centre is 256, WaterLevel, 256.
    Water->SetPosition(256, WaterLevel, 256);
    material->Library = &MaterialLibrary;
    // With reflections the water uses the cube map and no "waterMAT" is made, which is why Step
    // only drifts "waterMAT" when reflections are off.
    if (Engine.Reflections) {
        material->LibMaterialName = "MATcubemap";
        return;
    }
    TSceneMaterial& m = MaterialLibrary.Add("waterMAT");
    m.SetPicture(Engine.LoadPicture("Water"));
    // A texture scale of 10 repeats the water picture ten times across the plane.
    m.TextureScale = {10, 10, 10, 0};
    m.Diffuse = {WaterColour.X, WaterColour.Y, WaterColour.Z, 1};
    material->LibMaterialName = "waterMAT";
}

TMeshNode& TLevel::LoadModel(const std::string& file, const std::string& texture, float red, float green, float blue,
                             bool transparent) {
    // The key is "M", the three colour bytes and the file without its last four characters:
    // "nitro.3ds" in 0.494, 0.627, 0.894 gives "M126160228nitro".
    const std::string key = "M" + std::to_string(ColourByte(red)) + std::to_string(ColourByte(green)) +
                            std::to_string(ColourByte(blue)) + file.substr(0, file.size() >= 4 ? file.size() - 4 : 0);
    // A found child is reused only if it is a mesh node; otherwise a new master is made.
    if (TSceneNode* found = Models->FindChild(key); found && found->Kind() == TNodeKind::Mesh)
        return static_cast<TMeshNode&>(*found);
    TMeshNode& mesh = Models->Add<TMeshNode>();
    mesh.Name = key;
    mesh.Mesh = ReadMesh(Engine, file);
    // "NOTEXTURE" gives a plain colour, with a second cube-reflection layer when reflections are
    // on; any other name goes through the shared library.
    if (texture == "NOTEXTURE") {
        mesh.Material.Own.Diffuse = {red, green, blue, 1};
        if (Engine.Reflections) {
            mesh.Material.Own.SecondCubeReflection = true;
            mesh.Material.Own.SecondMode = TTextureMode::Modulate;
            mesh.Material.Own.SecondCube = ReflectionFaces();
        }
    } else {
        (void)AddTexture(texture, transparent);
        mesh.Material.Library = &MaterialLibrary;
        mesh.Material.LibMaterialName = FileNameOf(texture);
    }
    return mesh;
}

std::int32_t TLevel::LoadAnimation(const std::string& name, const std::string& texture, std::int32_t last) {
    // A name already loaded returns its group's index at once; texture and last are not used then.
    if (TSceneNode* found = DriverAnimations->FindChild(name)) return static_cast<std::int32_t>(found->Index());
    TSceneNode& group = DriverAnimations->Add<TSceneNode>();
    group.Name = name;
    (void)AddTexture(texture, false);
    // Frames 0 to last inclusive: a last of 9 reads name0.3ds to name9.3ds, ten frames.
    for (std::int32_t n = 0; n <= last; ++n) {
        TMeshNode& frame = group.Add<TMeshNode>();
        frame.Name = name + std::to_string(n);
        frame.Mesh = ReadMesh(Engine, name + std::to_string(n) + ".3ds");
        frame.Material.Library = &MaterialLibrary;
        frame.Material.LibMaterialName = FileNameOf(texture);
    }
    return static_cast<std::int32_t>(group.Index());
}

bool TLevel::GroundAt(const TVector& point, float height, TVector& hit, TVector& normal) const {
    // Before loading, hit and normal are left untouched.
    if (!Loaded) return false;
    if (Ground && Ground->Mesh) {
        // The ray starts height above the point, so a point slightly under the ground still finds
        // it.
        if (const auto h = Ground->Mesh->RayCastDown(point.X, point.Y + height, point.Z)) {
            hit = h->Point;
            normal = h->Normal;
            return true;
        }
    }
    // On a miss the hit keeps x and z with kNoGround as its height; the normal is left as it was.
    hit = {point.X, kNoGround, point.Z, 1};
    return false;
}

TSceneMaterial& TLevel::AddTexture(const std::string& file, bool transparent) {
    const std::string name = FileNameOf(file);
    // The first call for a file name decides the material; a later call with another transparent
    // flag gets the existing one unchanged.
    if (TSceneMaterial* found = MaterialLibrary.Find(name)) return *found;
    TSceneMaterial& m = MaterialLibrary.Add(name);
    m.SetPicture(Engine.LoadPicture(file));
    if (transparent) {
        m.Blending = TBlendingMode::AlphaTest50;
        m.NoCull = true;
        m.SetImageAlpha(TImageAlpha::SuperBlackTransparent);
        m.TextureMode = TTextureMode::Modulate;
        m.Wrap = false;
    }
    return m;
}

// ---- The track's work each frame -----------------------------------------------------------

void TLevel::OnCollision(TSceneNode& first, TSceneNode& second) {
    // Nodes with equal tags never react, so two collision boxes ignore each other; hidden nodes
    // are ignored too.
    if (first.Tag == second.Tag || !first.Visible || !second.Visible) return;
    const std::int32_t firstTag = first.Tag, secondTag = second.Tag;
    // Each node keeps the other's tag in TagFloat.
    first.TagFloat = static_cast<float>(secondTag);
    second.TagFloat = static_cast<float>(firstTag);
    // Any tag of 100 or more marks the other node as hit.
    if (secondTag >= 100) first.TagObject = HitMarker();
    if (firstTag >= 100) second.TagObject = HitMarker();
    // A car takes an active pick-up: its bottle goes for the respawn time.
    const auto carBox = [](std::int32_t tag) { return tag >= 100 && tag <= 199; };
    for (TSceneNode* pickup : {&first, &second}) {
        const std::int32_t other = pickup == &first ? secondTag : firstTag;
        // Only an active pick-up under Pickups with a bottle reacts, and only to a car box, tagged
        // 100 to 199.
        if (pickup->Tag != kPickupActive || !carBox(other) || pickup->Parent() != Pickups || pickup->Count() == 0)
            continue;
        TSceneNode& bottle = pickup->Child(0);
        // Restarting the countdown from the bottle's whole seconds makes the next StepPickups hide
        // the bottle and mark the pick-up taken.
        bottle.TagFloat = static_cast<float>(bottle.Tag);
    }
}

void TLevel::FollowCar(const TRacer& car) {
    if (!Engine.CameraTarget) return;
    Engine.CameraTarget->SetPosition(car.AbsolutePosition());
    Engine.CameraTarget->SetDirection(car.AbsoluteDirection());
    Engine.CameraTarget->SetUp(car.AbsoluteUp());
}

void TLevel::CameraTowardsSeat(float dt) {
    if (!Engine.Camera || !Engine.CameraSeat) return;
    // Approach with a rate of 5 moves the camera gradually toward the seat rather than jumping to
    // it.
    Engine.Camera->SetPosition(
        TEngine::Approach(Engine.Camera->Position(), Engine.CameraSeat->AbsolutePosition(), 5, dt));
}

void TLevel::StepPickups(float dt) {
    for (std::size_t i = 0; i < Pickups->Count(); ++i) {
        TSceneNode& pickup = Pickups->Child(i);
        if (pickup.Count() == 0) continue;
        TSceneNode& bottle = pickup.Child(0);
        if (bottle.TagFloat > 0) {
            bottle.Visible = false;
            pickup.Tag = kPickupTaken;
            bottle.TagFloat -= dt;
        } else {
            bottle.Visible = true;
            pickup.Tag = kPickupActive;
            bottle.Turn(dt * 100);
            TVector p = bottle.Position();
            // The height follows the sine of the turning direction's x, so the bottle bobs between
            // -0.05 and 0.15.
            p.Y = (std::sin(bottle.Direction().X) + 0.5f) * 0.1f;
            bottle.SetPosition(p);
        }
    }
}

void TLevel::StepSpectator(float dt) {
    const std::int32_t cars = RacerCount();
    if (cars == 0) return;
    SwitchTime += dt;
    if (SwitchTime > 0.2f && Engine.HasFocus()) {
        const bool next = Engine.KeyDown(0), previous = Engine.KeyDown(1);
        if (next) ++SpectatorCar;
        if (previous) --SpectatorCar;
        // Held down, the key steps once in every 0.2 s; a tap takes at once.
        if (next || previous) SwitchTime = 0;
    }
    // Wraps both ways: with four cars, -1 becomes 3 and 5 becomes 1.
    SpectatorCar = ((SpectatorCar % cars) + cars) % cars;
    const TRacer* car = Racer(SpectatorCar);
    if (!car) return;
    FollowCar(*car);
    // The camera of the checkpoint the car heads for when it has one, else the seat behind it.
    const std::int32_t checkpoints = static_cast<std::int32_t>(Checkpoints->Count());
    // The index is Passed minus 1, held to 0 to checkpoints minus 2: with ten checkpoints, Passed
    // 0 gives 0 and Passed 12 gives 8. With no checkpoints the test below fails and the seat is
    // used.
    const std::int32_t f = std::clamp<std::int32_t>(car->Passed - 1, 0, std::max(checkpoints - 2, 0));
    if (f < checkpoints && Checkpoints->Child(static_cast<std::size_t>(f)).Count() > 0) {
        const TSceneNode& camera = Checkpoints->Child(static_cast<std::size_t>(f)).Child(0);
        // A camera at x 0 counts as none, and the seat is used.
        if (camera.Position().X != 0 && Engine.Camera) {
            Engine.Camera->SetPosition(camera.AbsolutePosition());
            return;
        }
    }
    CameraTowardsSeat(dt);
}

void TLevel::Step(float dt) {
    if (!Loaded) return;
    // The camera stays with my car after the race too: the player drives on.
    if (State == kRunning || State == kOver)
        if (const TRacer* car = Racer(ViewedCar)) {
            FollowCar(*car);
            CameraTowardsSeat(dt);
        }
    if (State == kRunning || State == kOver) {
        StepPickups(dt);
        if (!Engine.Reflections)
            if (TSceneMaterial* water = MaterialLibrary.Find("waterMAT")) {
                WaterTime += dt;
                water->TextureOffset = {0.02f * std::sin(WaterTime), 0.04f * std::cos(WaterTime), 1, 0};
            }
    }
    if (State == kLoaded && ViewPositions->Count() > 0 && ViewTargets->Count() > 0) {
        if (Engine.CameraTarget) Engine.CameraTarget->SetPosition(ViewTargets->Child(0).AbsolutePosition());
        if (Engine.Camera) Engine.Camera->SetPosition(ViewPositions->Child(0).AbsolutePosition());
    }
    if (Spectator) StepSpectator(dt);
    if (Engine.AnimatedObjects) {
        AnimTime += dt;
        // The timer is reset rather than reduced, so at most one frame step per tick: below 25
        // ticks a second the scenery animates slower.
        if (AnimTime > 0.04f) {
            AnimTime = 0;
            for (std::size_t i = 0; i < Proxies->Count(); ++i)
                if (auto* copy = dynamic_cast<TProxy*>(&Proxies->Child(i)); copy && copy->Animated) copy->NextFrame();
        }
    }
    // The camera point follows the camera after every camera move above.
    if (Engine.CameraPoint && Engine.Camera) Engine.CameraPoint->SetAbsolutePosition(Engine.Camera->AbsolutePosition());
    // Collisions are checked last, against the positions this frame set.
    CollisionManager.CheckCollisions();
}

void TLevel::DoProgress(double deltaTime, double newTime) {
    // The base progress runs first, then the track's step with the time as a float.
    TSceneNode::DoProgress(deltaTime, newTime);
    Step(static_cast<float>(deltaTime));
}

// ---- The local car's HUD -------------------------------------------------------------------

void TLevel::UpdateArrow(TRacer& car) {
    if (!car.AITarget || !HudArrow) return;
    const std::int32_t c = car.Passed;
    if (c > 0 && static_cast<std::size_t>(c) <= Checkpoints->Count())
        car.AITarget->PointTo(Checkpoints->Child(static_cast<std::size_t>(c - 1)), {0, 1, 0, 0});
    const TVector& d = car.AITarget->Direction();
    // Degrees from 0 to 360: a direction of 0, 0, 1 gives 180 and red, 0, 0, -1 gives 360 and
    // green, 1, 0, 0 gives 270 and green; off the road the arrow is yellow whatever the angle.
    float a = std::atan2(d.X, d.Z) * 180.0f / 3.14159265358979f + 180.0f;
    HudArrow->Rotation = a;
    HudArrow->Material.Own.EnvColour = car.OffRoad ? kYellow : (a <= 90 || a >= 270) ? kGreen : kRed;
}

void TLevel::UpdateNitroHud(TRacer& car) {
    const std::uint8_t count = car.CarSetup.NitroCount;
    if (HudNitroBar) {
        HudNitroBar->Visible = count > 0 || car.NitroTime > 0;
        // While nitro burns, the bar scales by the time left: 0.5 gives 128 by 32; otherwise it is
        // full size.
        const float share = car.NitroTime > 0 ? car.NitroTime : 1;
        HudNitroBar->Width = 256 * share;
        HudNitroBar->Height = 64 * share;
    }
    if (HudNitroCount) {
        HudNitroCount->Visible = count > 0;
        // There are pictures for up to five charges; more show as five.
        if (count > 0) HudNitroCount->Material.LibMaterialName = "Nitros" + std::to_string(std::min<int>(count, 5));
    }
}

std::int32_t TLevel::RacerCount() const { return Cars ? static_cast<std::int32_t>(Cars->Count()) : 0; }

TRacer* TLevel::Racer(std::int32_t i) const {
    // Out-of-range indexes, and cars that are not TRacer, give null.
    if (i < 0 || i >= RacerCount()) return nullptr;
    return dynamic_cast<TRacer*>(&Cars->Child(static_cast<std::size_t>(i)));
}
