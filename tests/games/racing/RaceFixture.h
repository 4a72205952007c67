#pragma once
#include "games/racing/UnitEngine.h"
#include "lobby/hall/BaseGame.h"
#include "platform/GlView.h"
#include "platform/PositionalSoundRecording.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/support/PackBuilder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TMygfxControl;

namespace racetest {

// The racing game's files for one test: texts, solid pictures and other files by entry name.
// A test changes them before it opens the game.
struct RaceFiles {
    struct Picture {
        int width = 4, height = 4;
        std::uint32_t pixel = 0x00808080;
        // Pixels, top row first, that differ from pixel.
        std::vector<std::pair<std::pair<int, int>, std::uint32_t>> dots{};
    };
    std::map<std::string, std::string> texts;
    std::map<std::string, Picture> pictures;
    std::map<std::string, test::Bytes> files;

    // Two tables of cars (A, RovantCar, RovantCar) and one driver, the HUD's pictures, the
    // twenty race samples at 11025 Hz, and "Test.trk": seven start points 10 units apart,
    // two checkpoints (the first for nitro), a path of four points, a camera, a flat ground
    // over 0..512 and an 8 x 8 road map all road.
    static RaceFiles Default();
    // A square of two triangles from (from, from) to (to, to) at that height, as a 3DS file.
    static test::Bytes FlatMesh(float from, float to, float height);
    // Lines joined with CR LF, the way the racing files are written.
    static std::string Lines(const std::vector<std::string>& lines);
};

// The smallest game the engine can serve: the pack, the window, the seats.
class TRaceGame final : public TBaseGame {
public:
    explicit TRaceGame(const TGameParams& params) : TBaseGame(params) {}
    void BuildGameScreen() override {}
    void HandleNetMessage(std::string&) override {}

protected:
    ~TRaceGame() override = default;
};

// The engine on a game area of a headless game window, its pack built by the test and its
// race sound on a recording; the timers on the virtual clock.
class RaceFixture : public test::DemoDataGfx {
protected:
    RaceFixture();
    ~RaceFixture() override;

    // Writes the pack, makes the game (watched when table >= 1), its 950 x 600 area and the
    // engine on it.
    TEngine& Open(bool soundAllowed = true, std::int32_t table = 0);
    // The scene with the sound at 0.8 (the game's volume) on a view that never draws.
    void InitScene(const platform::GlViewMaker& maker = platform::MakeNeverDrawingGlView);
    // Open, InitScene, LoadTrack("Test.trk").
    TEngine& Race(bool soundAllowed = true, std::int32_t table = 0);
    TCarSetup Car(TCarKind kind, const std::string& player = "Player") const;
    // The state part of a car frame.
    static TCarFrame State(TVector position, TVector direction = {0, 0, -1, 0}, float speed = -3, float steer = 5);
    // The engine, the area and the game go, in that order.
    void Close();
    // Moves the clock on; the cadencer steps the scene as the viewer's timer does.
    void Step(std::int64_t ms);

    RaceFiles files = RaceFiles::Default();
    // The game opens the demo data's Data7.pac instead of the test's.
    bool demoPack = false;
    TRaceGame* game = nullptr;
    TMygfxControl* area = nullptr;
    std::unique_ptr<TEngine> engine;
    // The race sound's output once the engine made it, and how often it was made.
    platform::PositionalRecording* sound = nullptr;
    int soundsMade = 0;
};

}  // namespace racetest
