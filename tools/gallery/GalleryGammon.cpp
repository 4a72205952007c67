// Shots of Backgammon's window from the demo data and Data2.pac: a match to five in its
// second game, both sides' checkers spread over the board with one on black's bar and
// two borne off, my roll of 5-3 on the dice, the score list, a chat line, and one of my
// checkers being dragged from its stack; and the match's last game won, its result in the
// window over the final board and score.
#include "core/MyStrings.h"
#include "games/board/Gammon.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

void ShotsGammon(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    // A started match to five between me (white) and Ann, the position laid out by hand:
    // White and Black give each checker's place. The checkers jump: the shots want the
    // positions, not the travel.
    const auto open = [&](const std::int32_t (&white)[15], const std::int32_t (&black)[15]) -> TGammon* {
        auto* game = shots.Open<TGammon>({"Tester1", "Ann"}, 1, 5);
        if (!game) return nullptr;
        game->Anims = false;
        game->ReceiveGameMessage(ByteMessage(TGammon::Started, {}));
        GammonModel::TBoardModel& m = game->Board->Model;
        m.Clear();
        for (std::int32_t i = 0; i < 15; ++i) {
            m.Place(true, i, white[i]);
            m.Place(false, i, black[i]);
        }
        game->Board->Relayout();
        return game;
    };
    TGammon* game = nullptr;
    shots.Shot(
        "gammon_mid_game", 800, 600, game, [&] {
            const std::int32_t white[15] = {1, 1, 10, 12, 12, 12, 17, 17, 19, 19, 20, 21, 21, -1, -1};
            const std::int32_t black[15] = {25, 2, 6, 6, 6, 7, 8, 8, 13, 13, 13, 13, 18, 24, 24};
            game = open(white, black);
            if (!game) return;
            // The second game: Ann won the first.
            game->OpponentScore = 1;
            game->UpdateScoreList();
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(ByteMessage(TGammon::TurnOver, {}));
            game->RollClick();
            feed(ByteMessage(TGammon::Roll, {1, 5, 3}));
            game->Chat->AddNotice("Ann: nice roll");
            // A checker of 12 picked up and carried towards 17.
            const std::int32_t id = game->Board->Model.TopChecker(12, true);
            const TBrick& brick = *game->Board->Bricks[static_cast<std::size_t>(id)];
            const std::int32_t x = brick.X + brick.Width / 2, y = brick.Y + brick.Height / 2;
            MouseAt(game->Screen, TMouseEventKind::Move, 0, x, y);
            MouseAt(game->Screen, TMouseEventKind::Down, ssLeft, x, y);
            MouseAt(game->Screen, TMouseEventKind::Move, ssLeft, x + 60, y + 120);
            g.Windows().paintAll();
        });
    WindowPicture result;
    g.Shot(
        "gammon_match_won", 800, 600,
        [&](TMygfx*) {
            // My last checker borne off; Ann has three off.
            const std::int32_t white[15] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
            const std::int32_t black[15] = {1, 1, 2, 3, 3, 3, 4, 5, 5, 6, 6, 6, -1, -1, -1};
            TGammon* won = open(white, black);
            if (!won) return;
            won->OwnScore = 4;
            won->OpponentScore = 2;
            won->UpdateScoreList();
            won->Chat->AddNotice("Ann: well played!");
            result = PictureDuringBox(g.Windows(), won->Screen, mbOk,
                                      [&] { won->WinGame(won->Board->Model.ResultKind()); });
        },
        [&](TPBitmap& buffer) { CopyWindowPicture(result, buffer); });
}

}  // namespace gallery
