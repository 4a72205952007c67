// Shots of SuperLudo's window from the demo data and Data12.pac, four seats mid-game: Ann's
// piece has landed on a luck square and the wheel spins for her (the backdrop round the
// panel shows it is another seat's event); then my own move onto a bonus square, its help
// text on the panel and the bonus time counting down in its box.
#include "core/MyStrings.h"
#include "games/board/SuperLudo.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace {

// Four seats in play: pieces on the ring, in a column and home.
TSuperLudo* Opened(GameShots& shots) {
    auto* game = shots.Open<TSuperLudo>({"Tester1", "Ann", "Bo", "Cleo"}, 1, 3);
    if (!game) return nullptr;
    game->ReceiveGameMessage(ByteMessage(TLudo::Started, {1, 2}));
    LudoModel::TBoard& b = game->Board;
    b.Place(1, 1, 7);
    b.Place(1, 2, 28);
    b.Place(1, 3, 104);
    b.Place(2, 1, 15);
    b.Place(2, 2, 40);
    b.Place(3, 1, 33);
    b.Place(3, 3, 106);
    b.Place(4, 2, 44);
    game->PlaceAll();
    game->Seat(3)->Wins = 1;
    game->Seat(3)->NameLabel->SetText("Bo (1)");
    return game;
}

}  // namespace

void ShotsSuperLudo(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TSuperLudo* game = nullptr;
    shots.Shot(
        "superludo_wheel", 800, 600, game, [&] {
            if (!(game = Opened(shots))) return;
            // Ann's 4 from 15 ends on the luck square 19: her client spins the wheel.
            game->ReceiveGameMessage(ByteMessage(TLudo::Turn, {2}));
            game->ReceiveGameMessage(ByteMessage(TLudo::Die, {4}));
            game->ReceiveGameMessage(ByteMessage(TLudo::Piece, {1}));
            for (int i = 0; i < 40; ++i) g.Advance(10);
            game->ReceiveGameMessage(ByteMessage(TSuperLudo::WheelSpun, {9}));
            for (int i = 0; i < 45; ++i) g.Advance(10);
            g.Windows().paintAll();
        });
    game = nullptr;
    shots.Shot(
        "superludo_help", 800, 600, game, [&] {
            if (!(game = Opened(shots))) return;
            // My 2 from 7 ends on the bonus square 9: its help text, and the bonus time runs.
            game->ReceiveGameMessage(ByteMessage(TLudo::Turn, {1}));
            game->Random.SetState(StateRolling(2));
            game->RollDie();
            for (int i = 0; i < 45; ++i) g.Advance(10);
            game->PlayPiece(1);
            for (int i = 0; i < 300; ++i) g.Advance(10);
            g.Windows().paintAll();
        });
}

}  // namespace gallery
