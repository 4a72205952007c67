// The racing game's tracks before the start, each seen from its view position as the race's
// engine loads it from the demo Data7.pac: Harbour on the left, Tropico with its lagoon on the
// right, drawn offscreen side by side.
#include "core/MyObject.h"
#include "core/MyStrings.h"
#include "games/racing/UnitEngine.h"
#include "gfx/MyGfx.h"
#include "lobby/BaseGame.h"
#include "platform/GlViewOffscreen.h"
#include "platform/HeadlessWindowBackend.h"
#include "scene/Cadencer.h"
#include "scene/gl/SceneViewer.h"
#include "tools/gallery/Gallery.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gallery {
namespace {

// The least of a game the engine needs: its pack, its window and a screen to draw in.
class TTrackShowGame final : public TBaseGame {
public:
    explicit TTrackShowGame(const TGameParams& params) : TBaseGame(params) {}
    void BuildGameScreen() override {}
    void HandleNetMessage(std::string&) override {}

protected:
    ~TTrackShowGame() override = default;
};

struct TrackView {
    TTrackShowGame* game = nullptr;
    TMygfxControl* area = nullptr;
    std::unique_ptr<TEngine> engine;
    platform::OffscreenGlView* view = nullptr;
};

}  // namespace

void ShotsRace(Gallery& g, const std::string& dataFolder) {
    std::string why;
    if (!platform::OffscreenGlAvailable(&why)) throw std::runtime_error("no offscreen GL for the race shots: " + why);
    SetExeFolder(dataFolder);
    constexpr int kWidth = 480, kHeight = 360;
    std::vector<TrackView> views(2);
    const char* const tracks[] = {"Harbour.trk", "Tropico.trk"};
    g.Shot(
        "race_track", 2 * kWidth, kHeight,
        [&](TMygfx*) {
            for (std::size_t i = 0; i < views.size(); ++i) {
                TrackView& v = views[i];
                TGameParams params;
                params.GameNumber = 7;
                params.Players = 1;
                params.PlayerNo = 1;
                params.Seed = 1;
                params.Matchlength = 1;
                v.game = new TTrackShowGame(params);
                v.area = new TMygfxControl(v.game->Screen);
                v.area->SetParent(v.game->Screen);
                v.area->SetPosition(0, 0);
                v.area->SetSize(kWidth, kHeight);
                v.area->Show();
                v.engine = std::make_unique<TEngine>(*v.area, false, *v.game);
                v.engine->SetQuality(true);
                v.engine->InitScene([&v](platform::Window& w, platform::GlViewEvents& e, const platform::GlViewOptions& o) {
                    auto made = platform::MakeOffscreenGlView(w, e, o);
                    v.view = made.get();
                    return std::unique_ptr<platform::GlView>(std::move(made));
                });
                v.engine->SetViewSize(kWidth, kHeight);
                v.engine->LoadTrack(tracks[i]);
                v.game->Form->Show();
            }
            // A few frames on: the camera takes the view position, the water moves.
            for (int step = 0; step < 4; ++step) {
                g.Advance(40);
                for (TrackView& v : views) (void)v.engine->Cadencer->Progress();
            }
        },
        [&](TPBitmap& buffer) {
            for (std::size_t i = 0; i < views.size(); ++i) {
                TrackView& v = views[i];
                if (!v.view || !v.view->drawFrame()) throw std::runtime_error(std::string(tracks[i]) + " drew nothing");
                const platform::PixelImage shown =
                    platform::ComposeWithGlViews(platform::HeadlessWindowSystem::of(v.game->Form->Window()));
                const std::int32_t left = static_cast<std::int32_t>(i) * kWidth;
                for (std::int32_t y = 0; y < shown.height && y < kHeight && y < buffer.Height(); ++y)
                    for (std::int32_t x = 0; x < shown.width && x < kWidth && left + x < buffer.Width(); ++x)
                        buffer.ScanLine(y)[left + x] = shown.at(x, y);
            }
        });
    for (TrackView& v : views) {
        v.engine.reset();
        if (v.area) FreeObject(v.area);
        if (v.game) FreeObject(v.game);
    }
}

}  // namespace gallery
