// Shots of the hall games' frame from the demo data and Data14.pac, on a hall game with no
// board of its own: the hall between two rounds (users, the last round's standings sliding
// into the top-10 table, chat lines, the wait for the next round with the last round's top
// three, my own line among them, and the buy-in), and a round running with its clock.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/cards/HallGame.h"
#include "games/cards/HallTable.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "tools/gallery/Gallery.h"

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

std::string Msg(std::uint8_t code, const std::string& body) { return std::string(1, static_cast<char>(code)) + body + '\x01'; }

}  // namespace

void ShotsHallFrame(Gallery& g, const std::string& dataFolder) {
    SetExeFolder(dataFolder);
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    TGame& type = *hall->FindGame(14);
    type.GameClass = &MakeGame<TFrameOnly>;
    const auto open = [&] {
        auto* game = dynamic_cast<TFrameOnly*>(hall->CreateGame(type, 1, 1, 1, 1, "", 0));
        if (!game) return game;
        g.Keep(game);
        game->GetPlayer(1)->SetName("Tester1");
        game->Start();
        const auto feed = [game](const std::string& m) { game->ReceiveGameMessage(m); };
        feed(Msg(234, "Tester1\x08" "0\x08" "0\x08" "Maja\x08" "0\x08" "0\x08" "Olek\x08" "0\x08" "1\x08"
                      "Ines\x08" "0\x08" "0\x08" "Tarmo\x08" "0\x08" "0\x08" "guest17\x08" "0\x08" "2"));
        feed(Msg(235, "Maja\x08" "412\x08" "1\x08" "Olek\x08" "388\x08" "1\x08" "Tester1\x08" "350\x08" "1\x08"
                      "Ines\x08" "240\x08" "1\x08" "Tarmo\x08" "95\x08" "0"));
        feed(Msg(243, "6,0"));
        return game;
    };
    TFrameOnly* game = nullptr;
    g.Shot(
        "hall_frame_waiting", 1000, 700,
        [&](TMygfx*) {
            game = open();
            if (!game) return;
            const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
            // Price 5, waiting, 0:25 to go; I came third of the last round.
            feed(Msg(233, std::string("\x05\x01") + "0025" + "3\x08" "350\x08" "10\x08" "Maja\x08" "412\x08" "30\x08"
                              "Olek\x08" "388\x08" "20\x08" "Tester1\x08" "350\x08" "10"));
            feed(std::string("\x09\x01\x01\x02\x01") + "Maja: good luck everyone!\x01");
            feed(std::string("\x09\x01\x01\x02\x01") + "Olek: one more round :)\x01");
            for (int i = 0; i < 200; ++i) g.Advance(10);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); });
    game = nullptr;
    g.Shot(
        "hall_frame_round", 1000, 700,
        [&](TMygfx*) {
            game = open();
            if (!game) return;
            const auto feed = [&](const std::string& m) { game->ReceiveGameMessage(m); };
            feed(Msg(233, std::string("\x05\x01") + "0003" + "0\x08" "0\x08" "0"));
            feed(Msg(237, std::string("\x01") + "0130"));
            feed(Msg(241, "\x01Olek\x08" "120"));
            feed(Msg(241, "\x01Tester1\x08" "90"));
            feed(Msg(241, "\x01Maja\x08" "75"));
            feed(Msg(243, "6,5"));
            // Maja climbs past me while the shot is taken.
            feed(Msg(241, "\x01Maja\x08" "110"));
            for (int i = 0; i < 25; ++i) g.Advance(10);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); });
    hall.reset();
    SetExeFolder("");
}

}  // namespace gallery
