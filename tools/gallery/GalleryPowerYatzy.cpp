// Shots of PowerYatzy's window from the demo data and Data11.pac: a table mid-game, the
// seat marker on my cells, the dice after the third roll with the power die on 5 and the
// fourth roll granted, both seats' rows half written with their multipliers and products
// (the bonus decided for one), a score preview under the pointer and lines in the chat.
#include "core/MyStrings.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/PowerYatzy.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gallery {

namespace dm = DiceMessages;

void ShotsPowerYatzy(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TPowerYatzy* game = nullptr;
    shots.Shot(
        "poweryatzy_mid_game", 800, 600, game, [&] {
            game = shots.Open<TPowerYatzy>({"Tester1", "Ann"}, 1, 3);
            if (!game) return;
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(dm::BuildStarted());
            // Row, multiplier, score.
            const std::int32_t mine[][3] = {{1, 3, 3}, {2, 2, 8}, {3, 3, 12}, {4, 1, 16}, {5, 2, 20}, {6, 3, 24},
                                            {9, 1, 50}, {7, 1, 30}, {12, 2, 15}, {18, 3, 40}, {21, 1, 50}};
            const std::int32_t hers[][3] = {{10, 2, 18}, {16, 3, 30}, {20, 1, 22}, {6, 2, 18}, {15, 1, 0}};
            feed(dm::BuildTurn(2));
            for (const auto& [row, m, score] : hers) feed(dm::BuildPowerScore(row, m, score));
            feed(dm::BuildTurn(1));
            for (const auto& [row, m, score] : mine) feed(dm::BuildPowerScore(row, m, score));
            feed(dm::BuildChatLine("Ann: a five on the third roll again!"));
            feed(dm::BuildChatLine("Tester1: one more roll :)"));
            // The seat marker slides back to my cells; the seed's third roll shows
            // 2, 2, 2, 1, 2 and the power die's 5.
            for (int i = 0; i < 200; ++i) g.Advance(10);
            for (int roll = 0; roll < 3; ++roll) {
                game->RollClick();
                for (int i = 0; i < 100; ++i) g.Advance(10);
            }
            for (const std::int32_t die : {1, 2, 3, 5}) game->Die(die)->Hold(true);
            const auto [x, y] = game->CellCentre(1, 11, 1);
            MouseAt(game->Screen, TMouseEventKind::Move, 0, x, y);
            g.Windows().paintAll();
        });
}

}  // namespace gallery
