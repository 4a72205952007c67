// Shots of Backgammon's window from the demo data and Data2.pac: a match to five in its
// second game, both sides' checkers spread over the board with one on black's bar and
// two borne off, my roll of 5-3 on the dice, the score list, a chat line, and one of my
// checkers being dragged from its stack; and the match's last game won, its result in the
// window over the final board and score.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/board/Gammon.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/Games.h"
#include "tools/gallery/Gallery.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace {

std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values) {
    std::string out(1, static_cast<char>(code));
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

}  // namespace

void ShotsGammon(Gallery& g, const std::string& dataFolder) {
    SetExeFolder(dataFolder);
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    TGammon* game = nullptr;
    g.Shot(
        "gammon_mid_game", 800, 600,
        [&](TMygfx*) {
            game = dynamic_cast<TGammon*>(hall->CreateGame(*hall->FindGame(TGammon::Number), 2, 1, 1, 5, "", 0));
            if (!game) return;
            g.Keep(game);
            game->GetPlayer(1)->SetName("Tester1");
            game->GetPlayer(2)->SetName("Ann");
            game->Start();
            // The checkers jump: the shot wants the position, not the travel.
            game->Anims = false;
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(Msg(TGammon::Started, {}));
            // The second game: Ann won the first.
            game->OpponentScore = 1;
            GammonModel::TBoardModel& m = game->Board->Model;
            m.Clear();
            const std::int32_t white[15] = {1, 1, 10, 12, 12, 12, 17, 17, 19, 19, 20, 21, 21, -1, -1};
            const std::int32_t black[15] = {25, 2, 6, 6, 6, 7, 8, 8, 13, 13, 13, 13, 18, 24, 24};
            for (std::int32_t i = 0; i < 15; ++i) {
                m.Place(true, i, white[i]);
                m.Place(false, i, black[i]);
            }
            game->Board->Relayout();
            game->UpdateScoreList();
            feed(Msg(TGammon::TurnOver, {}));
            game->RollClick();
            feed(Msg(TGammon::Roll, {1, 5, 3}));
            game->Chat->AddNotice("Ann: nice roll");
            // A checker of 12 picked up and carried towards 17.
            const std::int32_t id = m.TopChecker(12, true);
            const TBrick& brick = *game->Board->Bricks[static_cast<std::size_t>(id)];
            const std::int32_t x = brick.X + brick.Width / 2, y = brick.Y + brick.Height / 2;
            MouseAt(game->Screen, TMouseEventKind::Move, 0, x, y);
            MouseAt(game->Screen, TMouseEventKind::Down, ssLeft, x, y);
            MouseAt(game->Screen, TMouseEventKind::Move, ssLeft, x + 60, y + 120);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); });
    TGammon* won = nullptr;
    WindowPicture result;
    g.Shot(
        "gammon_match_won", 800, 600,
        [&](TMygfx*) {
            won = dynamic_cast<TGammon*>(hall->CreateGame(*hall->FindGame(TGammon::Number), 2, 1, 1, 5, "", 0));
            if (!won) return;
            g.Keep(won);
            won->GetPlayer(1)->SetName("Tester1");
            won->GetPlayer(2)->SetName("Ann");
            won->Start();
            won->Anims = false;
            won->ReceiveGameMessage(Msg(TGammon::Started, {}));
            won->OwnScore = 4;
            won->OpponentScore = 2;
            // My last checker borne off; Ann has three off.
            GammonModel::TBoardModel& m = won->Board->Model;
            m.Clear();
            const std::int32_t black[15] = {1, 1, 2, 3, 3, 3, 4, 5, 5, 6, 6, 6, -1, -1, -1};
            for (std::int32_t i = 0; i < 15; ++i) {
                m.Place(true, i, GammonModel::kOff);
                m.Place(false, i, black[i]);
            }
            won->Board->Relayout();
            won->UpdateScoreList();
            won->Chat->AddNotice("Ann: well played!");
            result = PictureDuringBox(g.Windows(), won->Screen, mbOk, [&] { won->WinGame(m.ResultKind()); });
        },
        [&](TPBitmap& buffer) { CopyWindowPicture(result, buffer); });
    hall.reset();
    SetExeFolder("");
}

}  // namespace gallery
