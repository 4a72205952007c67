// A shot of Ludo's window from the demo data and Data6.pac: four seats mid-game, pieces
// on the ring, in the home columns and home, two sharing a square; Ann's piece on its way
// round, my die showing a 4, and the path of my piece under the pointer lit square by
// square.
#include "core/MyStrings.h"
#include "games/board/Ludo.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

void ShotsLudo(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TLudo* game = nullptr;
    shots.Shot(
        "ludo_mid_game", 800, 600, game, [&] {
            game = shots.Open<TLudo>({"Tester1", "Ann", "Bo", "Cleo"}, 1, 3);
            if (!game) return;
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(ByteMessage(TLudo::Started, {1, 2}));
            LudoModel::TBoard& b = game->Board;
            // Mine: two on square 9 together, one in the column, one home.
            b.Place(1, 1, 9);
            b.Place(1, 2, 9);
            b.Place(1, 3, 103);
            b.Place(1, 4, 106);
            b.Place(2, 1, 20);
            b.Place(2, 2, 44);
            b.Place(3, 1, 30);
            b.Place(3, 3, 15);
            b.Place(4, 2, 40);
            game->PlaceAll();
            game->Seat(2)->Wins = 1;
            game->Seat(2)->NameLabel->SetText("Ann (1)");
            game->Chat->AddNotice("Ann: a 6 again!");
            // Ann moves her piece from 20 with a 6; it is still walking when my turn comes.
            feed(ByteMessage(TLudo::Turn, {2}));
            feed(ByteMessage(TLudo::Die, {6}));
            feed(ByteMessage(TLudo::Piece, {1}));
            for (int i = 0; i < 70; ++i) g.Advance(10);
            feed(ByteMessage(TLudo::Turn, {1}));
            game->Random.SetState(StateRolling(4));
            game->RollDie();
            for (int i = 0; i < 45; ++i) g.Advance(10);
            // The pointer on one of my two pieces on square 9: its path lights up.
            const Ludo::TBrick* mine = game->BrickOf(1, 2);
            const Ludo::TPoint at = mine->Visible();
            MouseAt(game->Screen, TMouseEventKind::Move, 0, at.X + mine->RestW / 2, at.Y + mine->RestH / 2);
            for (int i = 0; i < 16; ++i) g.Advance(10);
            g.Windows().paintAll();
        });
}

}  // namespace gallery
