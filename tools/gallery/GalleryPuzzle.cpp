// Shots of Puzzle's window from the demo data and Data3.pac: both fields mid-game (mine built
// shot by shot through the launcher, the opponent's from its shots and garbage messages) with
// my next shot in flight, and the level dialog against a computer seat.
#include "core/MyStrings.h"
#include "games/board/Puzzle.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace {

using namespace PuzzleModel;

// A shot of mine from launcher frame F, flown to its end at once.
void Shoot(TPuzzle& game, std::int32_t frame) {
    game.Launchers[0]->ShowFrame(frame);
    game.LastShot = -1000000;
    game.Fire();
    game.Fields[0]->StopAll();
}

}  // namespace

void ShotsPuzzle(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TPuzzle* game = nullptr;
    shots.Shot(
        "puzzle_mid_game", 800, 600, game, [&] {
            game = shots.Open<TPuzzle>({"Tester1", "Ann"}, 11, 3);
            if (!game) return;
            game->ReceiveGameMessage(std::string(1, static_cast<char>(Ready)));
            for (const std::int32_t frame : {8, 14, 22, 30, 36, 4, 18, 26, 40, 11, 22, 33, 20, 24, 16, 28, 6, 38})
                Shoot(*game, frame);
            // The opponent's field: garbage it took and shots of its own.
            const auto feed = [&](const std::string& payload) {
                game->ReceiveGameMessage(payload);
                game->Fields[1]->StopAll();
            };
            const std::int32_t garbage[][3] = {{1, 0, 0}, {3, 1, 0}, {3, 2, 0}, {5, 3, 0}, {2, 4, 0}, {2, 5, 0},
                                               {6, 6, 0}, {4, 7, 0}, {1, 0, 1}, {4, 1, 1}, {6, 5, 1}, {2, 6, 1},
                                               {5, 2, 2}, {1, 6, 2}, {3, 3, 3}};
            for (const auto& b : garbage) feed(Bytes(PlacedCode, {b[0], b[1], b[2]}));
            feed(Bytes(ShotCode, {6, 60, 3, 1}));
            feed(Bytes(ShotCode, {2, 90, 5, 2}));
            // My next shot halfway up.
            game->Launchers[0]->ShowFrame(27);
            game->LastShot = -1000000;
            game->Fire();
            TNewbobble* shot = game->Fields[0]->Shot;
            shot->Move(std::max(1, shot->PathLength() / 2));
            shot->ShowFrame(game->GrowFrame(shot->Colour, 7));
            game->Launchers[1]->ShowFrame(12);
            g.Windows().paintAll();
        });
    shots.Shot(
        "puzzle_level_dialog", 800, 600, game, [&] {
            game = shots.Open<TPuzzle>({"Tester1", std::string(1, '\x02')}, 11, 3);
            if (!game) return;
            const TRect& r = game->LevelButtons[0]->AbsRect();
            MouseAt(game->Screen, TMouseEventKind::Move, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            g.Windows().paintAll();
        });
}

}  // namespace gallery
