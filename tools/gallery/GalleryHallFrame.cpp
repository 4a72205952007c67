// Shots of the hall games' frame from the demo data and Data14.pac, on a hall game with no
// board of its own: the hall between two rounds (users, the last round's standings sliding
// into the top-10 table, chat lines, the wait for the next round with the last round's top
// three, my own line among them, and the buy-in), and a round running with its clock.
#include "core/MyStrings.h"
#include "games/cards/HallGame.h"
#include "games/cards/HallTable.h"
#include "gfx/MyGfx.h"
#include "tools/gallery/GameShots.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace {

// The frame alone, named as Pyramids.
class TFrameOnly : public THallGame {
public:
    using THallGame::THallGame;
    void SetupIdentity() override {
        GameName = "Pyramids";
        BannerSlot = 23;
        DumpFile = "Pyramids.txt";
    }

protected:
    ~TFrameOnly() override = default;
};

}  // namespace

void ShotsHallFrame(Gallery& g, const std::string& dataFolder) {
    GameShots shots(g, dataFolder);
    TGame& type = *shots.Hall().FindGame(14);
    type.GameClass = &MakeGame<TFrameOnly>;
    const auto open = [&] {
        auto* game = shots.Open<TFrameOnly>(type, {"Tester1"}, 1, 1);
        if (!game) return game;
        const auto feed = [game](const std::string& m) { game->ReceiveGameMessage(m); };
        feed(FieldMessage(234, "Tester1\x08" "0\x08" "0\x08" "Maja\x08" "0\x08" "0\x08" "Olek\x08" "0\x08" "1\x08"
                      "Ines\x08" "0\x08" "0\x08" "Tarmo\x08" "0\x08" "0\x08" "guest17\x08" "0\x08" "2"));
        feed(FieldMessage(235, "Maja\x08" "412\x08" "1\x08" "Olek\x08" "388\x08" "1\x08" "Tester1\x08" "350\x08" "1\x08"
                      "Ines\x08" "240\x08" "1\x08" "Tarmo\x08" "95\x08" "0"));
        feed(FieldMessage(243, "6,0"));
        return game;
    };
    TFrameOnly* game = nullptr;
    shots.Shot(
        "hall_frame_waiting", 1000, 700, game, [&] {
            game = open();
            if (!game) return;
            const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
            // Price 5, waiting, 0:25 to go; I came third of the last round.
            feed(FieldMessage(233, std::string("\x05\x01") + "0025" + "3\x08" "350\x08" "10\x08" "Maja\x08" "412\x08" "30\x08"
                              "Olek\x08" "388\x08" "20\x08" "Tester1\x08" "350\x08" "10"));
            feed(std::string("\x09\x01\x01\x02\x01") + "Maja: good luck everyone!\x01");
            feed(std::string("\x09\x01\x01\x02\x01") + "Olek: one more round :)\x01");
            for (int i = 0; i < 200; ++i) g.Advance(10);
            g.Windows().paintAll();
        });
    game = nullptr;
    shots.Shot(
        "hall_frame_round", 1000, 700, game, [&] {
            game = open();
            if (!game) return;
            const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
            feed(FieldMessage(233, std::string("\x05\x01") + "0003" + "0\x08" "0\x08" "0"));
            feed(FieldMessage(237, std::string("\x01") + "0130"));
            feed(FieldMessage(241, "\x01Olek\x08" "120"));
            feed(FieldMessage(241, "\x01Tester1\x08" "90"));
            feed(FieldMessage(241, "\x01Maja\x08" "75"));
            feed(FieldMessage(243, "6,5"));
            // Maja climbs past me while the shot is taken.
            feed(FieldMessage(241, "\x01Maja\x08" "110"));
            for (int i = 0; i < 25; ++i) g.Advance(10);
            g.Windows().paintAll();
        });
}

}  // namespace gallery
