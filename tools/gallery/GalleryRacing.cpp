// Shots of the racing game's window from the demo data and Data7.pac, the race drawn
// offscreen into its game area: mid-lap on Harbour with the HUD, the positions and the best
// lap of the computer car that finished its first lap, the start lights at light 2, the
// result over the race once a one-lap race is over, and the offline test race with its panel
// of numbers.
#include "core/MyObject.h"
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/racing/Racing.h"
#include "games/racing/UnitEngine.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "platform/GlViewOffscreen.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/VirtualKeys.h"
#include "scene/gl/SceneViewer.h"
#include "tools/gallery/SceneShot.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace gallery {

namespace {

constexpr int kWidth = 860, kHeight = 530;

// My car kept on the road as a person would: the accelerator, and the side of the next
// checkpoint.
void SteerMyCar(TEngine& engine) {
    TLevel* track = engine.Track;
    TRacer* car = track ? engine.Racer(track->ViewedCar) : nullptr;
    if (!car || !track->Checkpoints || track->Checkpoints->Count() == 0) return;
    const std::size_t passed = car->Passed;
    const TSceneNode& next = track->Checkpoints->Child(passed > 0 ? (passed - 1) % track->Checkpoints->Count() : 0);
    const TVector to = next.AbsolutePosition() - car->AbsolutePosition();
    const TVector d = car->AbsoluteDirection();
    const float side = to.X * d.Z - to.Z * d.X, ahead = -(to.X * d.X + to.Z * d.Z);
    const float angle = std::atan2(side, ahead);
    engine.KeyEvent(platform::vk::Up, true);
    engine.KeyEvent(platform::vk::Right, angle > 0.05f);
    engine.KeyEvent(platform::vk::Left, angle < -0.05f);
}

// The game's window as it shows, the race drawn into its game area.
void DrawRace(TRacing& game, platform::OffscreenGlView* view, TPBitmap& buffer) {
    if (!view || !view->drawFrame()) throw std::runtime_error("the race drew nothing");
    const platform::PixelImage shown = platform::ComposeWithGlViews(platform::HeadlessWindowSystem::of(game.Form->Window()));
    for (std::int32_t y = 0; y < shown.height && y < buffer.Height(); ++y)
        for (std::int32_t x = 0; x < shown.width && x < buffer.Width(); ++x) buffer.ScanLine(y)[x] = shown.at(x, y);
}

}  // namespace

void ShotsRacing(Gallery& g, const std::string& dataFolder) {
    RequireOffscreenGl("the racing shots");
    SetExeFolder(dataFolder);
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    platform::OffscreenGlView* view = nullptr;
    SetGlViewMaker([&view](platform::Window& w, platform::GlViewEvents& e, const platform::GlViewOptions& o) {
        auto made = platform::MakeOffscreenGlView(w, e, o);
        view = made.get();
        return std::unique_ptr<platform::GlView>(std::move(made));
    });
    const auto open = [&](const char* const (&names)[3], std::int32_t laps = 3) {
        auto* game =
            dynamic_cast<TRacing*>(hall->CreateGame(*hall->FindGame(TRacing::Number), 3, 1, 7, laps, "Harbour", 0));
        if (!game) throw std::runtime_error("no racing game");
        for (std::int32_t seat = 1; seat <= 3; ++seat) game->GetPlayer(seat)->SetName(names[seat - 1]);
        game->Start();
        if (!game->Engine) throw std::runtime_error("the race was not set up: " + game->BuildError);
        g.Windows().activate(game->Form->Window());
        return game;
    };

    TRacing* game = nullptr;
    g.Shot(
        "racing_window", kWidth, kHeight,
        [&](TMygfx*) {
            const char* const names[3] = {"Tester1", "\x02", "\x03"};
            game = open(names);
            game->ReceiveGameMessage(std::string(1, static_cast<char>(TRacing::StartCode)) +
                                     std::to_string(game->GetTime() - 8100) + "\x01");
            // On until the first car has finished its first lap, and a little more.
            const auto best = [&] { return game->BestRound->Text().find('?') == std::string::npos; };
            for (int step = 0; step < 9000 && !best(); ++step) {
                SteerMyCar(*game->Engine);
                g.Advance(20);
            }
            for (int step = 0; step < 150; ++step) {
                SteerMyCar(*game->Engine);
                g.Advance(20);
            }
            // Then on to a moment the camera shows the car on the road, wheels down, after it
            // has been so for a second.
            const auto onTheRoad = [&] {
                const TRacer* car = game->Engine->Racer(game->Engine->Track->ViewedCar);
                return car && !car->OffRoad && !car->Respawning() &&
                       std::none_of(car->Airborne.begin(), car->Airborne.end(), [](bool a) { return a; });
            };
            for (int step = 0, settled = 0; step < 3000 && settled < 50; ++step) {
                SteerMyCar(*game->Engine);
                g.Advance(20);
                settled = onTheRoad() ? settled + 1 : 0;
            }
            game->UpdateHud();
        },
        [&](TPBitmap& buffer) {
            DrawRace(*game, view, buffer);
            FreeObject(game);
            game = nullptr;
        });

    g.Shot(
        "racing_lights", kWidth, kHeight,
        [&](TMygfx*) {
            const char* const names[3] = {"Tester1", "Olek", "\x03"};
            game = open(names);
            // 5.5 s after the start time: light 2.
            game->ReceiveGameMessage(std::string(1, static_cast<char>(TRacing::StartCode)) +
                                     std::to_string(game->GetTime() - 5500) + "\x01");
            for (int step = 0; step < 10; ++step) g.Advance(20);
            if (game->Light != 2) throw std::runtime_error("the lights show " + std::to_string(game->Light));
        },
        [&](TPBitmap& buffer) {
            DrawRace(*game, view, buffer);
            FreeObject(game);
            game = nullptr;
        });

    g.Shot(
        "racing_result", kWidth, kHeight,
        [&](TMygfx*) {
            const char* const names[3] = {"Tester1", "Olek", "\x03"};
            game = open(names, 1);
            game->ReceiveGameMessage(std::string(1, static_cast<char>(TRacing::StartCode)) +
                                     std::to_string(game->GetTime() - 8100) + "\x01");
            for (int step = 0; step < 9000 && !game->RaceFinished; ++step) {
                SteerMyCar(*game->Engine);
                g.Advance(20);
            }
            if (!game->RaceFinished) throw std::runtime_error("the race did not end");
            // On past the line a little, as a player drives on.
            for (int step = 0; step < 60; ++step) {
                SteerMyCar(*game->Engine);
                g.Advance(20);
            }
        },
        [&](TPBitmap& buffer) {
            DrawRace(*game, view, buffer);
            FreeObject(game);
            game = nullptr;
        });

    g.Shot(
        "racing_test_game", kWidth, kHeight,
        [&](TMygfx*) {
            // The offline test race with its panel of my car's and the computer's numbers: past
            // the lights, my car on its way, the panel written by the HUD's last update.
            game = dynamic_cast<TRacing*>(hall->StartTestGame(*hall->FindGame(TRacing::Number)));
            if (!game || !game->Engine) throw std::runtime_error("the test race was not set up");
            g.Windows().activate(game->Form->Window());
            for (int step = 0; step < 500; ++step) {
                SteerMyCar(*game->Engine);
                g.Advance(20);
            }
            game->UpdateHud();
        },
        [&](TPBitmap& buffer) {
            DrawRace(*game, view, buffer);
            FreeObject(game);
            game = nullptr;
        });
    SetGlViewMaker({});
    hall.reset();
}

}  // namespace gallery
