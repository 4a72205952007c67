// Shots of SuperLudo's window from the demo data and Data12.pac, four seats mid-game: Ann's
// piece has landed on a luck square and the wheel spins for her (the backdrop round the
// panel shows it is another seat's event); then my own move onto a bonus square, its help
// text on the panel and the bonus time counting down in its box.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/board/SuperLudo.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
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

std::uint32_t StateRolling(std::int32_t face) {
    for (std::uint32_t state = 1;; ++state) {
        DiceModel::TDiceRandom r(state);
        if (r.Face() == face) return state;
    }
}

// Four seats in play: pieces on the ring, in a column and home.
TSuperLudo* Opened(TGames& hall, Gallery& g) {
    auto* game = dynamic_cast<TSuperLudo*>(hall.CreateGame(*hall.FindGame(TSuperLudo::Number), 4, 1, 1, 3, "", 0));
    if (!game) return nullptr;
    g.Keep(game);
    const char* names[] = {"Tester1", "Ann", "Bo", "Cleo"};
    for (std::int32_t seat = 1; seat <= 4; ++seat) game->GetPlayer(seat)->SetName(names[seat - 1]);
    game->Start();
    game->ReceiveGameMessage(Msg(TLudo::Started, {1, 2}));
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
    SetExeFolder(dataFolder);
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    TSuperLudo* game = nullptr;
    g.Shot(
        "superludo_wheel", 800, 600,
        [&](TMygfx*) {
            if (!(game = Opened(*hall, g))) return;
            // Ann's 4 from 15 ends on the luck square 19: her client spins the wheel.
            game->ReceiveGameMessage(Msg(TLudo::Turn, {2}));
            game->ReceiveGameMessage(Msg(TLudo::Die, {4}));
            game->ReceiveGameMessage(Msg(TLudo::Piece, {1}));
            for (int i = 0; i < 40; ++i) g.Advance(10);
            game->ReceiveGameMessage(Msg(TSuperLudo::WheelSpun, {9}));
            for (int i = 0; i < 45; ++i) g.Advance(10);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); });
    game = nullptr;
    g.Shot(
        "superludo_help", 800, 600,
        [&](TMygfx*) {
            if (!(game = Opened(*hall, g))) return;
            // My 2 from 7 ends on the bonus square 9: its help text, and the bonus time runs.
            game->ReceiveGameMessage(Msg(TLudo::Turn, {1}));
            game->Random.SetState(StateRolling(2));
            game->RollDie();
            for (int i = 0; i < 45; ++i) g.Advance(10);
            game->PlayPiece(1);
            for (int i = 0; i < 300; ++i) g.Advance(10);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); });
    hall.reset();
    SetExeFolder("");
}

}  // namespace gallery
