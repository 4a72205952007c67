// Shots of Yamb's window from the demo data and Data10.pac: a table mid-game, the seat
// marker on my columns, both seats' four columns partly written (a bonus and a difference
// decided), my first roll with two dice held and a row called in column 4, the called
// cell marked as the only one to write, a score preview under the pointer and lines in
// the chat box; and a first roll with no call yet: the call header lit above my fourth
// column, every cell the roll may write marked, the marker following the pointer there.
#include "core/MyStrings.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/Yamb.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace dm = DiceMessages;

void ShotsYamb(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TYamb* game = nullptr;
    shots.Shot(
        "yamb_mid_game", 800, 600, game, [&] {
            game = shots.Open<TYamb>({"Tester1", "Ann"}, 1000, 3);
            if (!game) return;
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(dm::BuildStarted());
            // Column, row, value.
            const std::int32_t mine[][3] = {{1, 1, 3}, {1, 2, 8}, {1, 3, 12}, {1, 4, 16}, {1, 5, 20}, {1, 6, 24},
                                            {1, 8, 30}, {2, 17, 136}, {3, 17, 0}, {3, 16, 64}, {2, 9, 27},
                                            {2, 1, 2}, {2, 11, 30}, {2, 10, 12}, {4, 14, 45}};
            const std::int32_t hers[][3] = {{1, 1, 4}, {2, 15, 49}, {3, 17, 75}, {4, 13, 35}, {2, 12, 28},
                                            {2, 9, 24}};
            feed(dm::BuildTurn(2));
            for (const auto& [column, row, value] : hers) feed(dm::BuildScore(column, row, value));
            feed(dm::BuildTurn(1));
            for (const auto& [column, row, value] : mine) feed(dm::BuildScore(column, row, value));
            feed(dm::BuildChatLine("Ann: you called the straight and got it!"));
            feed(dm::BuildChatLine("Tester1: let's see the next one :)"));
            // The seat marker slides back to my columns.
            for (int i = 0; i < 200; ++i) g.Advance(10);
            game->RollClick();
            for (int i = 0; i < 100; ++i) g.Advance(10);
            game->Die(1)->Hold(true);
            game->Die(2)->Hold(true);
            game->MakeCall(16);
            const auto [x, y] = game->CellCentre(1, 4, 16);
            MouseAt(game->Screen, TMouseEventKind::Move, 0, x, y);
            g.Windows().paintAll();
        });
    shots.Shot(
        "yamb_first_roll", 800, 600, game, [&] {
            game = shots.Open<TYamb>({"Tester1", "Ann"}, 2000, 3);
            if (!game) return;
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(dm::BuildStarted());
            feed(dm::BuildTurn(2));
            feed(dm::BuildScore(2, 17, 75));
            feed(dm::BuildTurn(1));
            for (const auto& [column, row, value] : {std::array{1, 1, 2}, std::array{3, 17, 136}, std::array{2, 13, 35}})
                feed(dm::BuildScore(column, row, value));
            for (int i = 0; i < 100; ++i) g.Advance(10);
            game->RollClick();
            for (int i = 0; i < 100; ++i) g.Advance(10);
            const auto [x, y] = game->CellCentre(1, 4, 9);
            MouseAt(game->Screen, TMouseEventKind::Move, 0, x, y);
            g.Windows().paintAll();
        });
}

}  // namespace gallery
