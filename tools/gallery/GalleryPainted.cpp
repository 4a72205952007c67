// Shots of Painted's window from the demo data and Data5.pac: a table of three mid-game,
// the coloured dice after a roll with two held, the sheets half written with both
// sections' par, a score preview under the pointer and lines in the chat box.
#include "core/MyStrings.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/Painted.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace dm = DiceMessages;

void ShotsPainted(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TPainted* game = nullptr;
    shots.Shot(
        "painted_mid_game", 800, 600, game, [&] {
            game = shots.Open<TPainted>({"Tester1", "Ann", "Bo"}, 1, 3);
            if (!game) return;
            game->Random.SetState(12);
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(dm::BuildStarted());
            const std::int32_t mine[][2] = {{1, 3}, {4, 12}, {9, 14}, {11, 18}, {16, 20}, {18, 25}, {23, 50}, {22, 21}};
            const std::int32_t ann[][2] = {{2, 6}, {6, 24}, {10, 12}, {12, 20}, {13, 9}, {20, 40}, {24, 0}};
            const std::int32_t bo[][2] = {{3, 9}, {5, 15}, {9, 11}, {19, 25}, {21, 35}};
            feed(dm::BuildTurn(1));
            for (const auto& [row, value] : mine) feed(dm::BuildScore(row, value));
            feed(dm::BuildTurn(2));
            for (const auto& [row, value] : ann) feed(dm::BuildScore(row, value));
            feed(dm::BuildTurn(3));
            for (const auto& [row, value] : bo) feed(dm::BuildScore(row, value));
            feed(dm::BuildChatLine("Ann: the blue ones never come"));
            feed(dm::BuildChatLine("Bo: :)"));
            feed(dm::BuildTurn(1));
            game->RollClick();
            for (int i = 0; i < 100; ++i) g.Advance(10);
            game->Die(1)->Hold(true);
            game->Die(4)->Hold(true);
            const auto [x, y] = game->CellCentre(1, 10);
            MouseAt(game->Screen, TMouseEventKind::Move, 0, x, y);
            g.Windows().paintAll();
        });
}

}  // namespace gallery
