// Shots of the names seats show: games offline against the computer, as the hall's Alone
// starts them, a few seconds in: the tester's name and the computer players' names in the
// windows' headers and name labels, each whole. Spades is past its deal and bid, so that every
// seat's name stands on the cloth and in the score rows.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/cards/Spades.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"
#include "tools/gallery/Gallery.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

void ShotsSeatNames(Gallery& g, const std::string& dataFolder) {
    SetExeFolder(dataFolder);
    const CacheFolder cache({"Data8Card.pac"});
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    // The test game switches sound on; the gallery keeps it off.
    const bool sound = SoundEnabled;
    struct Offline {
        const char* shot;
        std::int32_t number;
        std::int32_t width, height;
    };
    const Offline games[] = {{"names_offline_yatzy", 4, 800, 600},
                             {"names_offline_gammon", 2, 800, 600},
                             {"names_offline_ludo", 6, 800, 600},
                             {"names_offline_spades", TSpadesGame::Number, 1000, 700}};
    for (const Offline& o : games) {
        TBaseGame* game = nullptr;
        g.Shot(
            o.shot, o.width, o.height,
            [&](TMygfx*) {
                game = hall->StartTestGame(*hall->FindGame(o.number));
                SoundEnabled = sound;
                if (!game) return;
                const auto run = [&](int ms) {
                    for (int t = 0; t < ms; t += 10) g.Advance(10);
                };
                run(3000);
                if (auto* spades = dynamic_cast<TSpadesGame*>(game)) {
                    run(3000);
                    spades->BidButtonClicked();
                    run(500);
                }
                g.Windows().paintAll();
            },
            [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); });
        if (hall->ActiveGame) hall->ActiveGame->LeaveGame();
    }
    hall.reset();
    SetExeFolder("");
}

}  // namespace gallery
