// A shot of Zarvo's window from the demo data and Data15.pac, mid-change: a few spins marked
// (every cell a spin lets the user mark, a star's on the lowest open cell), a completed card
// faded away, the cards above it on their way down while the spinners turn for the next spin,
// and the top-10 table with the others' scores; and a round's first board of the cards that do
// something, each with its word beside what the card holds.
#include "core/MyStrings.h"
#include "games/cards/Zarvo.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace {

// Marks one cell the spin lets the user mark; false when there is none.
bool MarkOne(TZarvo* game) {
    for (const ZarvoModel::TCard& card : game->Board.Cards()) {
        if (card.State != ZarvoModel::TState::Idle) continue;
        const TCardData* view = game->Cards->View(card.Id);
        if (!view) continue;
        for (std::size_t k = 0; k < card.Cells.size() && k < view->Cells.size(); ++k) {
            const ZarvoModel::TCell& cell = card.Cells[k];
            if (cell.Marked || !(cell.Markable || game->Board.AnyCell())) continue;
            const TRect& hit = view->Cells[k].Hit;
            MouseAt(game->Screen, TMouseEventKind::Down, ssLeft, hit.Left + 16, hit.Top + 17);
            return true;
        }
    }
    return false;
}

}  // namespace

void ShotsZarvo(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TZarvo* zarvo = nullptr;
    // The user's window on the hall, its generator on a fixed seed.
    const auto open = [&] {
        zarvo = shots.Open<TZarvo>({"Tester1"}, 1, 1, [](TZarvo& game) { game.SeedSource = [] { return 11u; }; });
        return zarvo;
    };
    shots.Shot(
        "zarvo_mid_change", 1000, 700, zarvo, [&] {
            TZarvo* game = open();
            if (!game) return;
            const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
            feed(FieldMessage(234, "Tester1\x08" "0\x08" "0\x08" "Maja\x08" "0\x08" "0\x08" "Olek\x08" "0\x08" "1\x08"
                          "Ines\x08" "0\x08" "0"));
            feed(FieldMessage(243, "4,4"));
            feed(FieldMessage(233, std::string("\x14") + "\x05\x01" "0003" "0\x08" "0\x08" "0"));
            feed(FieldMessage(237, std::string("\x01") + "0200"));
            // Spins marked in full until a completed card fades away; the standings come in
            // meanwhile, and the shot catches the cards above it on their way down.
            bool completed = false, standings = false;
            for (int t = 0; t < 4000; ++t) {
                if (game->InputActive && MarkOne(game)) {
                    for (const auto& card : game->Board.Cards()) completed = completed || card.Complete();
                    continue;
                }
                // Each change's fade-out brings the standings with the score so far.
                if (game->Cards->Phase() != TCardList::FadingOut) standings = false;
                if (completed && !standings && game->Cards->Phase() == TCardList::FadingOut) {
                    standings = true;
                    feed(FieldMessage(241, "\x01Olek\x08" "412"));
                    feed(FieldMessage(241, "\x01Maja\x08" "268"));
                    feed(FieldMessage(241, "\x01Tester1\x08" + std::to_string(game->Board.Score())));
                    feed(FieldMessage(241, "\x01Ines\x08" "95"));
                }
                g.Advance(10);
                if (completed && game->Cards->Phase() == TCardList::Falling) break;
            }
            // Halfway down.
            for (int i = 0; i < 10 && game->Cards->Phase() == TCardList::Falling; ++i) g.Advance(10);
            g.Windows().paintAll();
        });
    shots.Shot(
        "zarvo_effect_cards", 1000, 700, zarvo, [&] {
            TZarvo* game = open();
            if (!game) return;
            const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
            feed(FieldMessage(234, "Tester1\x08" "0\x08" "0\x08" "Maja\x08" "0\x08" "0"));
            feed(FieldMessage(243, "2,2"));
            feed(FieldMessage(233, std::string("\x14") + "\x05\x01" "0003" "0\x08" "0\x08" "0"));
            // Every draw the pool's last: the round deals the cards that do something, each
            // with its word (a digit card's spinners, a countdown, the cycling numbers).
            game->Board.Random = [](std::int32_t n) { return n - 1; };
            feed(FieldMessage(237, std::string("\x01") + "0200"));
            game->Board.Random = [state = 11u](std::int32_t n) mutable {
                state = state * 1103515245u + 12345u;
                return static_cast<std::int32_t>((state >> 16) % static_cast<std::uint32_t>(n));
            };
            for (int t = 0; t < 300 && (game->Spinning() || game->Cards->Running()); ++t) g.Advance(10);
            g.Windows().paintAll();
        });
}

}  // namespace gallery
