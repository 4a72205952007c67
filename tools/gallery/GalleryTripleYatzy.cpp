// Shots of TripleYatzy's window from the demo data and Data9.pac: a table mid-game, the
// seat marker on my columns, the dice after a roll with two held, the three columns of
// each seat half written (a bonus decided in one), a score preview under the pointer and
// lines in the chat box.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/TripleYatzy.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "tools/gallery/Gallery.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace dm = DiceMessages;

void ShotsTripleYatzy(Gallery& g, const std::string& dataFolder) {
    SetExeFolder(dataFolder);
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    TTripleYatzy* game = nullptr;
    g.Shot(
        "tripleyatzy_mid_game", 800, 600,
        [&](TMygfx*) {
            game = dynamic_cast<TTripleYatzy*>(
                hall->CreateGame(*hall->FindGame(TTripleYatzy::Number), 2, 1, 1000, 3, "", 0));
            if (!game) return;
            g.Keep(game);
            game->GetPlayer(1)->SetName("Tester1");
            game->GetPlayer(2)->SetName("Ann");
            game->Start();
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(dm::BuildStarted());
            // Column, row, value.
            const std::int32_t mine[][3] = {{1, 1, 3}, {1, 2, 8}, {1, 3, 12}, {1, 4, 16}, {1, 5, 20}, {1, 8, 50},
                                            {1, 6, 30}, {2, 20, 160}, {3, 17, 90}, {2, 12, 30}, {3, 9, 36}};
            const std::int32_t hers[][3] = {{1, 14, 21}, {2, 18, 52}, {3, 19, 75}, {3, 6, 54}, {1, 10, 0}};
            feed(dm::BuildTurn(2));
            for (const auto& [column, row, value] : hers) feed(dm::BuildScore(column, row, value));
            feed(dm::BuildTurn(1));
            for (const auto& [column, row, value] : mine) feed(dm::BuildScore(column, row, value));
            feed(dm::BuildChatLine("Ann: that straight was tripled!"));
            feed(dm::BuildChatLine("Tester1: lucky :)"));
            // The seat marker slides back to my columns.
            for (int i = 0; i < 200; ++i) g.Advance(10);
            game->RollClick();
            for (int i = 0; i < 100; ++i) g.Advance(10);
            game->Die(1)->Hold(true);
            game->Die(2)->Hold(true);
            const auto [x, y] = game->CellCentre(1, 3, 12);
            MouseAt(game->Screen, TMouseEventKind::Move, 0, x, y);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); });
    hall.reset();
    SetExeFolder("");
}

}  // namespace gallery
