// Shots of the two solitaires' windows from the demo data and Data14.pac / Data16.pac, mid-round:
// Pyramids with a few cards played off the peaks' lower rows, the streak and its bonus, the
// stock part drawn and a card on its flight to the waste; PyramidsPlus with its columns partly
// played down, a suit's joker on the waste and the top-10 table with the others' scores.
#include "core/MyStrings.h"
#include "games/cards/Pyramids.h"
#include "games/cards/PyramidsPlus.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace gallery {

namespace {

template <class Game>
Game* OpenHall(GameShots& shots, std::uint32_t seed) {
    auto* game = shots.Open<Game>({"Tester1"}, 1, 1, [seed](Game& opened) { opened.SeedSource = [seed] { return seed; }; });
    if (!game) return nullptr;
    const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
    feed(FieldMessage(234, "Tester1\x08" "0\x08" "0\x08" "Maja\x08" "0\x08" "0\x08" "Olek\x08" "0\x08" "1\x08"
                  "Ines\x08" "0\x08" "0\x08" "Tarmo\x08" "0\x08" "0"));
    feed(FieldMessage(243, "5,5"));
    return game;
}

// Runs the clock until the board takes input again.
template <class Game>
void Settle(Gallery& g, Game* game) {
    for (int i = 0; i < 200 && game->Animating(); ++i) g.Advance(10);
}

void Standings(Gallery& g, THallGame* game, std::int32_t own) {
    const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
    feed(FieldMessage(241, "\x01Olek\x08" "212"));
    feed(FieldMessage(241, "\x01Maja\x08" "164"));
    feed(FieldMessage(241, "\x01Tester1\x08" + std::to_string(own)));
    feed(FieldMessage(241, "\x01Ines\x08" "90"));
    feed(FieldMessage(241, "\x01Tarmo\x08" "35"));
    feed(std::string("\x09\x01\x01\x02\x01") + "Olek: a streak of nine!\x01");
    for (int i = 0; i < 60; ++i) g.Advance(10);
}

}  // namespace

void ShotsPyramids(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TPyramids* pyramids = nullptr;
    shots.Shot(
        "pyramids_mid_round", 1000, 700, pyramids, [&] {
            pyramids = OpenHall<TPyramids>(shots, 5);
            if (!pyramids) return;
            TPyramids* game = pyramids;
            game->ReceiveGameMessage(FieldMessage(233, std::string("10,50,200\x08") + "\x05\x01" "0003" "0\x08" "0\x08" "0"));
            game->ReceiveGameMessage(FieldMessage(237, std::string("\x01") + "0200"));
            Settle(g, game);
            // Every card that plays, else a draw, until a dozen moves are made.
            for (int move = 0; move < 12 && game->InputActive; ++move) {
                bool played = false;
                for (std::int32_t i = 28; i >= 1 && !played; --i) {
                    const auto& place = game->Board.Place(i);
                    if (!place.Open || !game->Board.CanPlay(place.Card)) continue;
                    MouseAt(game->Screen, TMouseEventKind::Down, ssLeft, place.Rect.Left + 34, place.Rect.Top + 20);
                    played = true;
                }
                if (!played) MouseAt(game->Screen, TMouseEventKind::Down, ssRight, 400, 300);
                Settle(g, game);
            }
            Standings(g, game, game->Board.Score());
            // One more card on its way down: draws until one plays.
            for (int draw = 0; draw < 25 && game->InputActive && !game->Flying(); ++draw) {
                for (std::int32_t i = 28; i >= 1 && !game->Flying(); --i) {
                    const auto& place = game->Board.Place(i);
                    if (place.Open && game->Board.CanPlay(place.Card)) game->PlayPlace(i);
                }
                if (game->Flying()) break;
                game->DrawStock();
                Settle(g, game);
            }
            for (int i = 0; i < 6; ++i) g.Advance(10);
            g.Windows().paintAll();
        });
    TPyramidsPlus* plus = nullptr;
    shots.Shot(
        "pyramidsplus_mid_round", 1000, 700, plus, [&] {
            plus = OpenHall<TPyramidsPlus>(shots, 9);
            if (!plus) return;
            TPyramidsPlus* game = plus;
            game->ReceiveGameMessage(FieldMessage(233, std::string("\x05\x01") + "0003" "0\x08" "0\x08" "0"));
            std::string order;
            for (int c = 1; c <= 58; ++c) order += static_cast<char>(c);
            std::shuffle(order.begin(), order.end(), std::mt19937(4));
            game->ReceiveGameMessage(FieldMessage(237, order + "\x01" "0200"));
            Settle(g, game);
            for (int move = 0; move < 16 && game->InputActive; ++move) {
                bool played = false;
                for (std::int32_t i = 5; i >= 1 && !played; --i)
                    for (std::int32_t j = 1; j <= 8 && !played; ++j) {
                        const auto& place = game->Board.Place(j, i);
                        if (!place.Open || !game->Board.CanPlay(place.Card)) continue;
                        MouseAt(game->Screen, TMouseEventKind::Down, ssLeft, place.Rect.Left + 34, place.Rect.Top + 60);
                        played = true;
                    }
                if (!played) MouseAt(game->Screen, TMouseEventKind::Down, ssRight, 400, 300);
                Settle(g, game);
            }
            Standings(g, game, game->Board.Score());
            g.Windows().paintAll();
        });
}

}  // namespace gallery
