// Shots of Yatzy's window from the demo data and Data4.pac: a table mid-game, with two
// dice held after a roll, both sheets half written, a score preview under the pointer and
// lines in the chat box; and the same table asking whether a row that scores nothing
// takes a zero, with the sheet and the turn's clock in view.
#include "core/MyStrings.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/Yatzy.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace dm = DiceMessages;

void ShotsYatzy(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    for (const bool zero : {false, true}) {
        TYatzy* game = nullptr;
        WindowPicture asking;
        g.Shot(
            zero ? "yatzy_zero_question" : "yatzy_mid_game", 800, 600,
            [&](TMygfx*) {
                game = shots.Open<TYatzy>({"Tester1", "Ann"}, 1, 3);
                if (!game) return;
                game->Random.SetState(31);
                const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
                feed(dm::BuildStarted());
                const std::int32_t mine[][2] = {{1, 3}, {3, 9}, {5, 20}, {9, 12}, {12, 15}, {15, 15}, {17, 30}, {19, 22}};
                const std::int32_t hers[][2] = {{2, 8}, {4, 16}, {6, 18}, {10, 18}, {13, 20}, {18, 23}, {20, 0}};
                feed(dm::BuildTurn(1));
                for (const auto& [row, value] : mine) feed(dm::BuildScore(row, value));
                feed(dm::BuildTurn(2));
                for (const auto& [row, value] : hers) feed(dm::BuildScore(row, value));
                feed(dm::BuildChatLine("Ann: good luck!"));
                feed(dm::BuildChatLine("Tester1: you too :)"));
                feed(dm::BuildTurn(1));
                game->RollClick();
                for (int i = 0; i < 100; ++i) g.Advance(10);
                game->Die(2)->Hold(true);
                game->Die(5)->Hold(true);
                if (zero) {
                    // The Yatzy row, which these dice leave at nothing; answered No.
                    const auto [x, y] = game->CellCentre(1, 20);
                    MouseAt(game->Screen, TMouseEventKind::Move, 0, x, y);
                    asking = PictureDuringBox(g.Windows(), game->Screen, mbNo,
                                              [&] { MouseAt(game->Screen, TMouseEventKind::Down, ssLeft, x, y); });
                    return;
                }
                const auto [x, y] = game->CellCentre(1, 13);
                MouseAt(game->Screen, TMouseEventKind::Move, 0, x, y);
                g.Windows().paintAll();
            },
            [&](TPBitmap& buffer) {
                if (zero)
                    CopyWindowPicture(asking, buffer);
                else
                    CopyWindow(game ? game->Screen : nullptr, buffer);
            });
    }
}

}  // namespace gallery
