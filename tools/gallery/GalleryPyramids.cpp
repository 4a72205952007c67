// Shots of the two solitaires' windows from the demo data and Data14.pac / Data16.pac, mid-round:
// Pyramids with a few cards played off the peaks' lower rows, the streak and its bonus, the
// stock part drawn and a card on its flight to the waste; PyramidsPlus with its columns partly
// played down, a suit's joker on the waste and the top-10 table with the others' scores.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/cards/Pyramids.h"
#include "games/cards/PyramidsPlus.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace gallery {

namespace {

std::string Msg(std::uint8_t code, const std::string& body) { return std::string(1, static_cast<char>(code)) + body + '\x01'; }

template <class Game>
Game* OpenHall(Gallery& g, TGames& hall, std::uint32_t seed) {
    auto* game = dynamic_cast<Game*>(hall.CreateGame(*hall.FindGame(Game::Number), 1, 1, 1, 1, "", 0));
    if (!game) return nullptr;
    g.Keep(game);
    game->GetPlayer(1)->SetName("Tester1");
    game->SeedSource = [seed] { return seed; };
    game->Start();
    const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
    feed(Msg(234, "Tester1\x08" "0\x08" "0\x08" "Maja\x08" "0\x08" "0\x08" "Olek\x08" "0\x08" "1\x08"
                  "Ines\x08" "0\x08" "0\x08" "Tarmo\x08" "0\x08" "0"));
    feed(Msg(243, "5,5"));
    return game;
}

// Runs the clock until the board takes input again.
template <class Game>
void Settle(Gallery& g, Game* game) {
    for (int i = 0; i < 200 && game->Animating(); ++i) g.Advance(10);
}

void Standings(Gallery& g, THallGame* game, std::int32_t own) {
    const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
    feed(Msg(241, "\x01Olek\x08" "212"));
    feed(Msg(241, "\x01Maja\x08" "164"));
    feed(Msg(241, "\x01Tester1\x08" + std::to_string(own)));
    feed(Msg(241, "\x01Ines\x08" "90"));
    feed(Msg(241, "\x01Tarmo\x08" "35"));
    feed(std::string("\x09\x01\x01\x02\x01") + "Olek: a streak of nine!\x01");
    for (int i = 0; i < 60; ++i) g.Advance(10);
}

}  // namespace

void ShotsPyramids(Gallery& g, const std::string& dataFolder) {
    SetExeFolder(dataFolder);
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    TPyramids* pyramids = nullptr;
    g.Shot(
        "pyramids_mid_round", 1000, 700,
        [&](TMygfx*) {
            pyramids = OpenHall<TPyramids>(g, *hall, 5);
            if (!pyramids) return;
            TPyramids* game = pyramids;
            game->ReceiveGameMessage(Msg(233, std::string("10,50,200\x08") + "\x05\x01" "0003" "0\x08" "0\x08" "0"));
            game->ReceiveGameMessage(Msg(237, std::string("\x01") + "0200"));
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
        },
        [&](TPBitmap& buffer) { CopyWindow(pyramids ? pyramids->Screen : nullptr, buffer); });
    TPyramidsPlus* plus = nullptr;
    g.Shot(
        "pyramidsplus_mid_round", 1000, 700,
        [&](TMygfx*) {
            plus = OpenHall<TPyramidsPlus>(g, *hall, 9);
            if (!plus) return;
            TPyramidsPlus* game = plus;
            game->ReceiveGameMessage(Msg(233, std::string("\x05\x01") + "0003" "0\x08" "0\x08" "0"));
            std::string order;
            for (int c = 1; c <= 58; ++c) order += static_cast<char>(c);
            std::shuffle(order.begin(), order.end(), std::mt19937(4));
            game->ReceiveGameMessage(Msg(237, order + "\x01" "0200"));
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
        },
        [&](TPBitmap& buffer) { CopyWindow(plus ? plus->Screen : nullptr, buffer); });
    hall.reset();
    SetExeFolder("");
}

}  // namespace gallery
