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
    // The first type that has no game of its own yet (the last type once every game has).
    TGame* waiting = hall->GetGame(hall->Count() - 1);
    for (std::int32_t i = 0; i < hall->Count(); ++i)
        if (!hall->GetGame(i)->PlaysOffline && !hall->GetGame(i)->HallGame) {
            waiting = hall->GetGame(i);
            break;
        }
    TBaseGame* game = nullptr;
    g.Shot(
        "game_window_empty", 640, 480,
        [&](TMygfx*) {
            TGame& type = *waiting;
            game = hall->CreateGame(type, 2, 1, 1, 1, "", 0);
            g.Keep(game);
            game->Start();
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); });
    hall.reset();
    SetExeFolder("");
}

}  // namespace gallery
