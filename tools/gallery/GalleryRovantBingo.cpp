// Shots of RovantBingo's window from the demo data and Data13.pac: the four cards mid-round
// with a dozen marks, the round's pattern on them and in its box, the score table, the golden
// dot on a card, the reels spinning, the top-10 table with the others' scores and the hall's
// users; and the reels stopped on a wild (wobbling), a column symbol and numbers, the matches
// hinted and the pointer over a cell.
#include "core/MyStrings.h"
#include "games/cards/RovantBingo.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

void ShotsRovantBingo(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TRovantBingo* game = nullptr;
    shots.Shot(
        "rovantbingo_mid_round", 1000, 700, game, [&] {
            game = shots.Open<TRovantBingo>({"Tester1"}, 1, 1,
                                            [](TRovantBingo& opened) { opened.SeedSource = [] { return 11u; }; });
            if (!game) return;
            const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
            feed(FieldMessage(234, "Tester1\x08" "0\x08" "0\x08" "Maja\x08" "0\x08" "0\x08" "Olek\x08" "0\x08" "1\x08"
                          "Ines\x08" "0\x08" "0\x08" "Tarmo\x08" "0\x08" "0\x08" "guest17\x08" "0\x08" "2"));
            feed(FieldMessage(243, "6,0"));
            feed(FieldMessage(233, std::string("\x1E") + "5,10,100,350,750,600,1000\x08" "\x05\x01" "0003" "0\x08" "0\x08" "0"));
            // Pattern 20, the X.
            feed(FieldMessage(237, std::string("\x14\x01") + "0130"));
            // Spins, each cell the reels allow marked, until a dozen marks stand.
            const auto marks = [&] {
                std::int32_t n = 0;
                for (std::int32_t c = 1; c <= 4; ++c)
                    for (std::int32_t col = 1; col <= 5; ++col)
                        for (std::int32_t row = 1; row <= 5; ++row) n += game->Board.Cell(c, col, row).Marked ? 1 : 0;
                return n;
            };
            for (int step = 0; step < 2000 && !(marks() >= 12 && game->Spinning()); ++step) {
                g.Advance(50);
                // The golden dot is left for later, while anything else is there to mark.
                for (const bool dot : {false, true})
                    for (std::int32_t c = 1; c <= 4 && game->InputActive; ++c)
                        for (std::int32_t col = 1; col <= 5 && game->InputActive; ++col)
                            for (std::int32_t row = 1; row <= 5 && game->InputActive; ++row) {
                                const RovantBingoModel::TCell& cell = game->Board.Cell(c, col, row);
                                if (cell.Marked || !cell.Markable || cell.GoldenDot != dot) continue;
                                const TRect& r = game->CellView({c, col, row}).Rect;
                                MouseAt(game->Screen, TMouseEventKind::Down, ssLeft, (r.Left + r.Right) / 2,
                                        (r.Top + r.Bottom) / 2);
                            }
            }
            feed(FieldMessage(241, "\x01Olek\x08" "255"));
            feed(FieldMessage(241, "\x01Maja\x08" "190"));
            feed(FieldMessage(241, "\x01Tester1\x08" + std::to_string(game->Board.Score())));
            feed(FieldMessage(241, "\x01Ines\x08" "85"));
            feed(FieldMessage(241, "\x01Tarmo\x08" "40"));
            feed(FieldMessage(243, "6,5"));
            feed(std::string("\x09\x01\x01\x02\x01") + "Maja: line!\x01");
            // A second into the next spin: the reels blur, the golden dot has moved on.
            for (int i = 0; i < 100; ++i) g.Advance(10);
            g.Windows().paintAll();
        });
    game = nullptr;
    shots.Shot(
        "rovantbingo_wild_spin", 1000, 700, game, [&] {
            game = shots.Open<TRovantBingo>({"Tester1"}, 1, 1,
                                            [](TRovantBingo& opened) { opened.SeedSource = [] { return 7u; }; });
            if (!game) return;
            const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
            feed(FieldMessage(234, "Tester1\x08" "0\x08" "0\x08" "Maja\x08" "0\x08" "1"));
            feed(FieldMessage(233, std::string("\x1E") + "5,10,100,350,750,600,1000\x08" "\x05\x01" "0003" "0\x08" "0\x08" "0"));
            feed(FieldMessage(237, std::string("\x07\x01") + "0130"));
            // The reels stop on a wild, a column symbol and numbers, some of them on the cards.
            const std::int32_t reels[10] = {15, 3, 9, 0, 5, 4, 12, 1, 16, 3};
            game->Board.Random = [&reels, k = 0](std::int32_t n) mutable {
                if (n != 16 && n != 17) return n > 2 ? n / 3 : 0;
                return reels[k++ % 10];
            };
            for (int i = 0; i < 200 && !game->InputActive; ++i) g.Advance(10);
            // The pointer over a cell the wild may mark.
            const TRect& r = game->CellView({2, 4, 3}).Rect;
            MouseAt(game->Screen, TMouseEventKind::Move, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            for (int i = 0; i < 15; ++i) g.Advance(10);
            g.Windows().paintAll();
        });
}

}  // namespace gallery
