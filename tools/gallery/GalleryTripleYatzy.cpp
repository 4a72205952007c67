// Shots of TripleYatzy's window from the demo data and Data9.pac: a table mid-game, the
// seat marker on my columns, the dice after a roll with two held, the three columns of
// each seat half written (a bonus decided in one), a score preview under the pointer and
// lines in the chat box.
#include "core/MyStrings.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/TripleYatzy.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace dm = DiceMessages;

void ShotsTripleYatzy(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TTripleYatzy* game = nullptr;
    shots.Shot(
        "tripleyatzy_mid_game", 800, 600, game, [&] {
            game = shots.Open<TTripleYatzy>({"Tester1", "Ann"}, 1000, 3);
            if (!game) return;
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
        });
}

}  // namespace gallery
