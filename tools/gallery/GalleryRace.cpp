// The racing game's tracks before the start, each seen from its view position as the race's
// engine loads it from the demo Data7.pac: Harbour on the left, Tropico with its lagoon in the
// middle, Canyon on the right, drawn offscreen side by side; the same three from high above, each
// road's shape round its lap; and the grid of Harbour with six cars waiting for the start, their
// shadows on the road and their drivers' names over them.
#include "core/MyObject.h"
#include "core/MyStrings.h"
#include "games/racing/UnitEngine.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/BaseGame.h"
#include "platform/GlViewOffscreen.h"
#include "platform/HeadlessWindowBackend.h"
#include "scene/Cadencer.h"
#include "scene/gl/SceneViewer.h"
#include "tools/gallery/SceneShot.h"

#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gallery {
namespace {

struct TrackView {
    TBareGame* game = nullptr;
    TMygfxControl* area = nullptr;
    std::unique_ptr<TEngine> engine;
    platform::OffscreenGlView* view = nullptr;
};

// The engine of a shot on its own game window, drawing offscreen.
void OpenView(TrackView& v, int width, int height, const std::string& track) {
    TGameParams params;
    params.GameNumber = 7;
    params.Players = 1;
    params.PlayerNo = 1;
    params.Seed = 1;
    params.Matchlength = 1;
    v.game = new TBareGame(params);
    v.area = new TMygfxControl(v.game->Screen);
    v.area->SetParent(v.game->Screen);
    v.area->SetPosition(0, 0);
    v.area->SetSize(width, height);
    v.area->Show();
    v.engine = std::make_unique<TEngine>(*v.area, false, *v.game);
    v.engine->SetQuality(true);
    v.engine->InitScene([&v](platform::Window& w, platform::GlViewEvents& e, const platform::GlViewOptions& o) {
        auto made = platform::MakeOffscreenGlView(w, e, o);
        v.view = made.get();
        return std::unique_ptr<platform::GlView>(std::move(made));
    });
    v.engine->SetViewSize(width, height);
    v.engine->LoadTrack(track);
    v.game->Form->Show();
}

void CloseView(TrackView& v) {
    v.engine.reset();
    if (v.area) FreeObject(v.area);
    if (v.game) FreeObject(v.game);
    v = {};
}

}  // namespace

void ShotsRace(Gallery& g, const std::string& dataFolder) {
    RequireOffscreenGl("the race shots");
    SetExeFolder(dataFolder);
    constexpr int kWidth = 480, kHeight = 360;
    const char* const tracks[] = {"Harbour.trk", "Tropico.trk", "Canyon.trk"};
    std::vector<TrackView> views(std::size(tracks));
    // The three side by side, each from where Place puts the camera (nothing: the track's own
    // view position).
    const auto sideBySide = [&](const char* shot, int width, int height, const std::function<void(TrackView&)>& place) {
        g.Shot(
            shot, static_cast<int>(views.size()) * width, height,
            [&](TMygfx*) {
                for (std::size_t i = 0; i < views.size(); ++i) OpenView(views[i], width, height, tracks[i]);
                // A few frames on: the camera takes the view position, the water moves.
                for (int step = 0; step < 4; ++step) {
                    g.Advance(40);
                    for (TrackView& v : views) (void)v.engine->Cadencer->Progress();
                }
                if (place)
                    for (TrackView& v : views) place(v);
            },
            [&](TPBitmap& buffer) {
                for (std::size_t i = 0; i < views.size(); ++i) {
                    TrackView& v = views[i];
                    if (!v.view || !v.view->drawFrame()) throw std::runtime_error(std::string(tracks[i]) + " drew nothing");
                    const platform::PixelImage shown =
                        platform::ComposeWithGlViews(platform::HeadlessWindowSystem::of(v.game->Form->Window()));
                    const std::int32_t left = static_cast<std::int32_t>(i) * width;
                    for (std::int32_t y = 0; y < shown.height && y < height && y < buffer.Height(); ++y)
                        for (std::int32_t x = 0; x < shown.width && x < width && left + x < buffer.Width(); ++x)
                            buffer.ScanLine(y)[left + x] = shown.at(x, y);
                }
            });
        for (TrackView& v : views) CloseView(v);
    };
    sideBySide("race_track", kWidth, kHeight, {});
    // From high over the middle of the map, a little to the south, the whole ground in view.
    sideBySide("race_tracks_above", 400, 400, [](TrackView& v) {
        v.engine->Camera->SetPosition(256, 760, 300);
        v.engine->CameraTarget->SetPosition(256, 0, 256);
    });

    // Six cars on Harbour's grid before the start, seen from beside the finish line.
    constexpr int kGridWidth = 640, kGridHeight = 400;
    TrackView grid;
    g.Shot(
        "race_grid", kGridWidth, kGridHeight,
        [&](TMygfx*) {
            OpenView(grid, kGridWidth, kGridHeight, "Harbour.trk");
            const char* const names[] = {"Alva", "Bruno", "Cecilia", "Dario", "Elin", "Fredrik"};
            const float colours[][3] = {{0.9f, 0.15f, 0.1f}, {0.1f, 0.45f, 0.95f}, {0.95f, 0.8f, 0.1f},
                                        {0.2f, 0.8f, 0.3f},  {0.85f, 0.3f, 0.85f}, {0.95f, 0.55f, 0.1f}};
            for (int i = 0; i < 6; ++i) {
                TCarSetup car;
                car.PlayerName = names[i];
                car.CarName = "RovantCar";
                car.DriverName = "Rovant";
                car.Kind = TCarKind::Computer;
                car.ColourRed = colours[i][0];
                car.ColourGreen = colours[i][1];
                car.ColourBlue = colours[i][2];
                if (!grid.engine->AddCar(car, i)) throw std::runtime_error("the grid took no car " + std::to_string(i));
            }
            for (int step = 0; step < 3; ++step) {
                g.Advance(40);
                (void)grid.engine->Cadencer->Progress();
            }
            // Nearer than the track's own view position: the front row from ahead and aside.
            grid.engine->Camera->SetPosition(238, 13, 134);
            grid.engine->CameraTarget->SetPosition(214, 2.5f, 156);
            for (std::int32_t i = 0; i < grid.engine->RacerCount(); ++i) grid.engine->Racer(i)->FaceNameLabel();
        },
        [&](TPBitmap& buffer) {
            if (!grid.view || !grid.view->drawFrame()) throw std::runtime_error("the grid drew nothing");
            const platform::PixelImage shown =
                platform::ComposeWithGlViews(platform::HeadlessWindowSystem::of(grid.game->Form->Window()));
            for (std::int32_t y = 0; y < shown.height && y < buffer.Height(); ++y)
                for (std::int32_t x = 0; x < shown.width && x < buffer.Width(); ++x) buffer.ScanLine(y)[x] = shown.at(x, y);
        });
    CloseView(grid);
}

}  // namespace gallery
