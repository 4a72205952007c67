// Shots of Quadrel's window from the demo data and Data1.pac: both wells mid-game (mine
// played piece by piece, the opponent's drawn from its messages, a piece falling in each),
// the level dialog against a computer seat, and my own pause with the ready box.
#include "core/MyStrings.h"
#include "games/board/Quadrel.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace {

using namespace QuadrelModel;

// Plays pieces of a well the way a steady player would: each turned and moved to where
// ChoosePlacement puts it and dropped.
void PlayPieces(TOwnWell& well, std::int32_t pieces) {
    for (std::int32_t n = 0; n < pieces && !well.Stopped; ++n) {
        TWell stack = well.Well;
        stack.Remove(well.Current, well.X, well.Y);
        const TPlacement target = ChoosePlacement(stack, well.Current);
        for (int turn = 0; turn < 4 && well.Current != target.Shape; ++turn) well.Rotate();
        for (int step = 0; step < kColumns && well.X != target.X; ++step)
            if (!well.StepSideways(well.X < target.X ? 1 : -1)) break;
        well.HardDrop();
    }
}

TQuadrel* Open(GameShots& shots, const std::string& opponent) {
    auto* game = shots.Open<TQuadrel>({"Tester1", opponent}, 7, 3);
    if (!game) return nullptr;
    // The frames of weights and bombs are not waited for.
    game->Pace = [](std::int64_t) {};
    return game;
}

}  // namespace

void ShotsQuadrel(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TQuadrel* game = nullptr;
    const auto start = [&] {
        game->ReceiveGameMessage(std::string(1, static_cast<char>(Ready)));
        // The opponent's well from its messages: a well of its own played the same way.
        auto pieces = std::make_unique<TRandom>(), garbage = std::make_unique<TRandom>();
        pieces->Init(game->Seed, game->Seed);
        garbage->Init(game->Seed + 1, game->Seed + 1);
        TOwnWell other(*pieces, *garbage);
        other.Hooks.Send = [&](const std::string& payload) {
            if (static_cast<std::uint8_t>(payload[0]) != Lost) game->ReceiveGameMessage(payload);
        };
        other.Start(true);
        PlayPieces(*game->Own, 22);
        PlayPieces(other, 30);
        other.Garbage();
        // A piece falling in each well.
        for (int step = 0; step < 7; ++step) (void)game->Own->StepDown();
        game->Own->Rotate();
        for (int step = 0; step < 11; ++step) (void)other.StepDown();
        other.SendPosition();
    };
    shots.Shot(
        "quadrel_mid_game", 640, 480, game, [&] {
            game = Open(shots, "Ann");
            if (!game) return;
            start();
            g.Windows().paintAll();
        });
    shots.Shot(
        "quadrel_level_dialog", 640, 480, game, [&] {
            game = Open(shots, std::string(1, '\x02'));
            if (!game) return;
            // The pointer over the middle level.
            const TRect& r = game->LevelButtons[1]->AbsRect();
            MouseAt(game->Screen, TMouseEventKind::Move, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            g.Windows().paintAll();
        });
    shots.Shot(
        "quadrel_paused", 640, 480, game, [&] {
            game = Open(shots, "Ann");
            if (!game) return;
            start();
            game->PauseClick();
            g.Windows().paintAll();
        });
}

}  // namespace gallery
