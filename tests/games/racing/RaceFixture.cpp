/*
 * Builds the racing game's test files and drives the engine under test. RaceFiles::Default fills
 * three maps: texts, pictures (solid, or with single differing dots) and raw files. Open packs
 * those maps into Data7.pac in the scratch folder, or points the exe folder at the demo data
 * instead, then makes the game, its game area and the TEngine built on both. The constructor
 * points the exe folder at the scratch folder and installs a sound maker that records each made
 * sound; the destructor closes and undoes both. Open or Race must come before InitScene, and Close
 * frees the engine before the area and the game.
 */
#include "tests/games/racing/RaceFixture.h"

#include "core/MyObject.h"
#include "core/MyStrings.h"
#include "gfx/MyGfx.h"
#include "scene/Cadencer.h"
#include "scene/SceneWriters.h"
#include "tests/support/WaveImages.h"

#include <utility>

namespace racetest {

namespace {

// Each name becomes a "<name>.wav" entry holding the same short wave (see the loop at the end of
// Default).
const char* const kSamples[] = {"Carcr222", "Crash",     "Krtcrsh3", "Metlcrs1",  "Metlcrs5", "Truckcrash", "Skids",
                                "Screech",  "Carskid",   "Car_skids_1", "Signal202", "Check",  "Nitro",
                                "Futurebeep3", "Startengine", "Bolinder2", "Horn_1", "Horn_3", "Horn_8",
                                "Computerbeep3"};

// The racing files write decimals with a comma. std::to_string gives six decimals, so 110 becomes
// "110,000000".
std::string Number(float v) { return ReplaceChar(std::to_string(v), '.', ','); }

}  // namespace

std::string RaceFiles::Lines(const std::vector<std::string>& lines) {
    std::string out;
    // Every line ends with CR LF, the last one too, so {"A"} gives "A\r\n"; an empty list gives an
    // empty string.
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

test::Bytes RaceFiles::FlatMesh(float from, float to, float height) {
    TMeshData m;
    // Positions are x, y, z, w with w = 1; the square lies flat at y = height and spans from..to
    // in both x and z.
    m.Positions = {{from, height, from, 1}, {to, height, from, 1}, {to, height, to, 1}, {from, height, to, 1}};
    m.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    m.Triangles = {{0, 2, 1}, {0, 3, 2}};
    return Write3ds(m);
}

RaceFiles RaceFiles::Default() {
    RaceFiles f;
    // Three list entries, the last two naming the same section.
    f.texts["CarList.txt"] = Lines({"A", "RovantCar", "RovantCar"});
    // Decimals use commas. The rules test relies on several of these: WHEEL_RADIUS=0,5 lifts a car
    // on a start point of height 2 to 2.5, and BODY_HEIGHT=1,2 and BODY_LENGTH=4,2 put the first
    // collision box at y 0.6 and z -2.1.
    f.texts["cars.ini"] = Lines({"[A]", "DESCRIPTION=First", "WHEEL_RADIUS=1", "[RovantCar]", "DESCRIPTION=The car",
                                 "BODY_MODEL=body.3ds", "BODY_TEXTURE=body", "BODY_LENGTH=4,2", "BODY_WIDTH=2",
                                 "BODY_HEIGHT=1,2", "HOOD_MODEL=hood.3ds", "HAS_DRIVER_SEAT=1",
                                 "WHEEL_FRONT_POS_X=0,8", "WHEEL_FRONT_POS_Y=7", "WHEEL_FRONT_POS_Z=1,5",
                                 "WHEEL_REAR_POS_X=0,9", "WHEEL_REAR_POS_Z=1,25", "SEAT_POS_X=0,1", "SEAT_POS_Y=0,6",
                                 "SEAT_POS_Z=0,2", "WHEEL_MODEL=wheel.3ds", "WHEEL_TEXTURE=wheel",
                                 "WHEEL_RADIUS=0,5", "WHEEL_WIDTH=0,3", "SLIDE_FACTOR=5", "ACCEL=30",
                                 "TOP_SPEED=60", "TOP_REVERSE_SPEED=15", "STEER_SPEED=90", "SUSPENSION=1",
                                 "BODY_SHAKING=0,5", "MAX_BANK=4", "WEIGHT=2", "SOUND_START=Startengine",
                                 "SOUND_ENGINE=Bolinder2", "NITRO_FX=Nitro", "FLAG_MODEL=flag.3ds",
                                 "SOUND_HORN=Horn_3"});
    f.texts["DriverList.txt"] = Lines({"Rovant"});
    f.texts["Drivers.ini"] = Lines({"[Rovant]", "DESCRIPTION=Driver", "MODEL_HIGH=high.3ds", "MODEL_LOW=low.3ds",
                                    "TEXTURE=driver", "ANIM_NAME=drive"});
    // The track file is one token per line: a keyword, then its values. The stray line checks that
    // a loaded track passes over text that is no keyword.
    std::vector<std::string> track = {"TRACK_NAME", "Test", "a line that is no keyword", "GRAVITY", "9,5",
                                      "BOUNCE_FACTOR", "0,25", "FOG_RED", "64", "FOG_GREEN", "128", "FOG_BLUE", "255",
                                      "SUN_POS_X", "266", "SUN_POS_Y", "10", "SUN_POS_Z", "256"};
    // Seven start points S0..S6 at x = 100 + 10·i, y 2, z 100, angle 90; for i = 1 the x is
    // "110,000000".
    for (int i = 0; i < 7; ++i)
        track.insert(track.end(), {"START_POINT", "S" + std::to_string(i), Number(100 + 10.0f * i), "2", "100", "90"});
    // C1 scaled 4, 4, 4 at (150, 0, 100); its AI_CAN_GO_NITRO gives its child the hit marker,
    // where C2's "no" gives the no-hit marker.
    track.insert(track.end(), {"CHECKPOINT", "C1", "4", "4", "4", "150", "0", "100", "0", "0", "5", "10",
                               "AI_CAN_GO_NITRO"});
    track.insert(track.end(), {"CHECKPOINT", "C2", "4", "4", "4", "200", "0", "100", "0", "0", "0", "0", "no"});
    // The 3 is the last index, so four points follow, at x 0, 10, 20 and 30.
    track.insert(track.end(), {"AIPATH", "3", "0", "0", "0", "10", "0", "0", "20", "0", "0", "30", "0", "0"});
    // The camera position V at (10, 20, 30) and its target VT at (40, 50, 60).
    track.insert(track.end(), {"VIEW_POSITION", "V", "10", "20", "30", "VT", "40", "50", "60"});
    track.insert(track.end(), {"GROUND_FILE", "ground.3ds", "GROUND_TEXTURE", "ground", "TRACK_MAP", "map"});
    f.texts["Test.trk"] = Lines(track);
    // The ground spans 0..512 at height 0, so its middle is at 256.
    f.files["ground.3ds"] = FlatMesh(0, 512, 0);
    // The car's and the driver's meshes: small squares, enough to be shown and cast.
    for (const char* mesh : {"body.3ds", "hood.3ds", "wheel.3ds", "flag.3ds", "high.3ds", "low.3ds"})
        f.files[mesh] = FlatMesh(-0.5f, 0.5f, 0.5f);
    // Eight frames, drive0.3ds to drive7.3ds, each at height n/10; for example, drive3.3ds lies at
    // 0.3.
    for (int n = 0; n < 8; ++n) f.files["drive" + std::to_string(n) + ".3ds"] = FlatMesh(-0.2f, 0.2f, float(n) / 10);
    // An empty Picture takes the defaults: 4 x 4 of the default pixel, with no dots.
    for (const char* picture : {"body", "wheel", "driver"}) f.pictures[picture] = {};
    f.pictures["ground"] = {};
    f.pictures["map"] = {8, 8, 0x00FFFFFF};
    // One effect, Dust, whose material library picture DustFX is added below.
    f.texts["FXlist.txt"] = Lines({"Dust"});
    f.texts["FX.ini"] = Lines({"[Dust]", "FXName=Dust", "MatLibName=DustFX", "TimePBirth=0,1", "TimePLife=1"});
    f.pictures["DustFX"] = {};

    f.pictures["Screen"] = {40, 30, 0x00203040};
    for (const char* name : {"nitro1", "nitro2", "nitro3", "nitro4", "nitro5", "0", "1", "2", "3", "HUDhud", "Arrow",
                             "Nitro"})
        f.pictures[name] = {};
    // Every sample gets the same 11025 Hz wave.
    for (const char* name : kSamples) f.files[std::string(name) + ".wav"] = test::PcmWave(1, 11025, 16, 110);
    return f;
}

RaceFixture::RaceFixture() {
    // The game looks for its pack in the exe folder, and Open writes Data7.pac here.
    SetExeFolder(scratch.Path());
    // Ownership of each sound goes to the caller while sound keeps a plain pointer to it. A newer
    // sound replaces the pointer and adds one to soundsMade.
    SetPositionalSoundMaker([this] {
        auto made = std::make_unique<platform::PositionalRecording>();
        sound = made.get();
        ++soundsMade;
        return std::unique_ptr<platform::PositionalSound>(std::move(made));
    });
}

RaceFixture::~RaceFixture() {
    // Close runs first, so the engine, the area and the game are gone before the maker and the exe
    // folder are reset.
    Close();
    SetPositionalSoundMaker({});
    SetExeFolder("");
}

TEngine& RaceFixture::Open(bool soundAllowed, std::int32_t table) {
    if (demoPack) {
        // With the demo pack, the test's files are not written at all.
        SetExeFolder(TAV_BINARY_DIR "/data/");
    } else {
        test::PackBuilder pack;
        for (const auto& [name, text] : files.texts) pack.Stored(name, text);
        for (const auto& [name, p] : files.pictures) {
            // A picture without dots becomes a solid one.
            if (p.dots.empty()) {
                AddSolid(pack, name, p.width, p.height, p.pixel);
                continue;
            }
            // Fill with the base pixel, then overwrite each dot at row at.second, column at.first.
            // A dot at (1, 2) on a 4-wide picture lands at index 2·4 + 1 = 9, and at() throws for
            // a dot outside the picture.
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(p.width) * p.height, p.pixel);
            for (const auto& [at, colour] : p.dots)
                pixels.at(static_cast<std::size_t>(at.second) * p.width + at.first) = colour;
            test::Bytes body;
            for (const std::uint32_t px : pixels)
                for (int b = 0; b < 4; ++b) body.push_back(static_cast<std::uint8_t>(px >> (8 * b)));
            pack.Graphic(name + ".r32", static_cast<std::uint16_t>(p.width), static_cast<std::uint16_t>(p.height), body);
        }
        for (const auto& [name, bytes] : files.files) pack.Stored(name, bytes);
        test::WriteFile(scratch / "Data7.pac", pack.File());
    }
    TGameParams params;
    // The level name matches the track's TRACK_NAME. A table of 1 or more makes a watched game, in
    // which the rules test expects a spectator.
    params.GameNumber = 7;
    params.Players = 2;
    params.PlayerNo = 1;
    params.Seed = 1;
    params.Matchlength = 1;
    params.Level = "Test";
    params.Table = table;
    game = new TRaceGame(params);
    // The 950 x 600 area matches the view size that InitScene sets.
    area = new TMygfxControl(game->Screen);
    area->SetParent(game->Screen);
    area->SetPosition(0, 0);
    area->SetSize(950, 600);
    area->Show();
    engine = std::make_unique<TEngine>(*area, soundAllowed, *game);
    return *engine;
}

void RaceFixture::Close() {
    // The engine goes first, since it was built on the area and the game.
    engine.reset();
    if (area) FreeObject(area);
    // The pointers are cleared, so a second Close (the destructor after a test's own Close) does
    // nothing.
    area = nullptr;
    if (game) FreeObject(game);
    game = nullptr;
}

void RaceFixture::InitScene(const platform::GlViewMaker& maker) {
    // Needs Open first. The volume is set before InitScene, and the view is sized to the area
    // after it.
    engine->SoundVolume = 0.8f;
    engine->InitScene(maker);
    engine->SetViewSize(950, 600);
}

TEngine& RaceFixture::Race(bool soundAllowed, std::int32_t table) {
    Open(soundAllowed, table);
    InitScene();
    engine->LoadTrack("Test.trk");
    return *engine;
}

// A red car (ColourRed 1); the rules test expects the other cars' name labels in this colour.
TCarSetup RaceFixture::Car(TCarKind kind, const std::string& player) const {
    TCarSetup s;
    s.PlayerName = player;
    s.CarName = "RovantCar";
    s.DriverName = "Rovant";
    s.Kind = kind;
    s.ColourRed = 1;
    s.ColourGreen = 0;
    s.ColourBlue = 0;
    s.NitroBoost = 2;
    s.NitroCount = 1;
    s.NitroMax = 5;
    return s;
}

// Only the state fields are set; keys and flags keep their defaults.
TCarFrame RaceFixture::State(TVector position, TVector direction, float speed, float steer) {
    TCarFrame f;
    f.Position = position;
    f.Direction = direction;
    f.Speed = speed;
    f.Steer = steer;
    return f;
}

void RaceFixture::Step(std::int64_t ms) {
    // The virtual clock moves first, then one cadencer step runs. Without an engine or a cadencer,
    // only the clock moves.
    test::GameClock().AdvanceMilliseconds(ms);
    if (engine && engine->Cadencer) (void)engine->Cadencer->Progress();
}

}  // namespace racetest
