// Shots of a game window: the window of a type whose game shows only its background and
// close button, from the demo game packs.
#include "games/GameRegistry.h"
#include "gfx/MyGfx.h"
#include "lobby/BaseGame.h"
#include "lobby/Games.h"
#include "core/MyStrings.h"
#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace gallery {

void ShotsGameWindow(Gallery& g, const std::string& dataFolder) {
    // The game packs lie beside the demo pack, where a game looks for its pack.
    SetExeFolder(dataFolder);
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    TBaseGame* game = nullptr;
    g.Shot(
        "game_window_empty", 640, 480,
        [&](TMygfx*) {
            TGame& type = *hall->FindGame(2);
            game = hall->CreateGame(type, 2, 1, 1, 1, "", 0);
            g.Keep(game);
            game->Start();
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) {
            // The game's window is a window of its own: its pixels go into the shot.
            const TPBitmap* shown = game ? game->Screen->BackBufferIfMade() : nullptr;
            if (!shown) return;
            const std::int32_t w = std::min(shown->Width(), buffer.Width());
            const std::int32_t h = std::min(shown->Height(), buffer.Height());
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x)
                    if (const std::uint32_t px = shown->Pixel(x, y)) buffer.ScanLine(y)[x] = px;
        });
    hall.reset();
    SetExeFolder("");
}

}  // namespace gallery
