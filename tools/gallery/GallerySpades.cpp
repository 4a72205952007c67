// Shots of Spades' window from the demo data and Data8.pac: the bidding with the bid board up
// and the pointer on a bid, and a hand under way: my cards fanned at the bottom, the other
// hands face down round the cloth, the first trick taken and the second on the table with
// a card still flying in.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/cards/CardTypes.h"
#include "games/cards/Spades.h"
#include "gfx/MyGfx.h"
#include "lobby/Games.h"
#include "tools/gallery/Gallery.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace {

using namespace SpadesModel;

std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values) {
    std::string out(1, static_cast<char>(code));
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

// My hand as the table deals it: by suit, low to high. The two of clubs is slot 8, the king
// of hearts slot 7.
const std::array<TCard, kHand> kMine{{{1, 4}, {1, 9}, {1, 12}, {1, 14}, {2, 3}, {2, 10}, {2, 13},
                                      {3, 2}, {3, 7}, {3, 11}, {4, 5}, {4, 8}, {4, 14}}};

TSpadesGame* OpenTable(Gallery& g, TGames& hall) {
    auto* game = dynamic_cast<TSpadesGame*>(hall.CreateGame(*hall.FindGame(TSpadesGame::Number), 4, 1, 1, 300, "", 0));
    if (!game) return nullptr;
    g.Keep(game);
    const char* names[] = {"Tester1", "Olek", "Ines", "\x04"};
    for (std::int32_t seat = 1; seat <= 4; ++seat) game->GetPlayer(seat)->SetName(names[seat - 1]);
    game->Start();
    game->ReceiveGameMessage(DealMessage(kMine));
    // The deal flies out card by card.
    for (int i = 0; i < 70; ++i) g.Advance(100);
    return game;
}

}  // namespace

void ShotsSpades(Gallery& g, const std::string& dataFolder) {
    SetExeFolder(dataFolder);
    const CacheFolder cache({"Data8Card.pac"});
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    TSpadesGame* game = nullptr;
    const auto copy = [&](TPBitmap& buffer) { CopyWindow(game ? game->Screen : nullptr, buffer); };

    g.Shot(
        "spades_bidding", 1000, 700,
        [&](TMygfx*) {
            game = OpenTable(g, *hall);
            if (!game) return;
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(Msg(Ready, {4}));
            feed(Msg(BidMade, {2, 3}));
            feed(Msg(BidMade, {4, 2}));
            for (int i = 0; i < 30; ++i) g.Advance(10);
            // The pointer on the seventh bid: the board shows what it would be worth.
            const TBid* bid = game->BidPanel->Bids[7];
            const TRect& r = bid->AbsRect();
            MouseAt(game->Screen, TMouseEventKind::Move, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            for (int i = 0; i < 40; ++i) g.Advance(10);
            g.Windows().paintAll();
        },
        copy);

    g.Shot(
        "spades_mid_hand", 1000, 700,
        [&](TMygfx*) {
            game = OpenTable(g, *hall);
            if (!game) return;
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            const auto run = [&](int ms) {
                for (int t = 0; t < ms; t += 10) g.Advance(10);
            };
            feed(Msg(Ready, {4}));
            for (const auto& [seat, bid] : {std::pair{2, 3}, {3, 4}, {4, 2}}) feed(Msg(BidMade, {seat, bid}));
            game->BidButtonClicked();
            feed(Msg(BidMade, {1, 4}));
            game->Chat->AddNotice("Olek: good luck, all!");
            // The first trick: my two of clubs leads, Ines takes it with the king.
            feed(SeatMessage(Turn, 1));
            game->CardClicked(game->Seat(1)->Hand->Card(8));
            feed(PlayedMessage(1, 8, {3, 2}));
            feed(PlayedMessage(2, 5, {3, 9}));
            feed(PlayedMessage(3, 2, {3, 13}));
            feed(PlayedMessage(4, 7, {3, 4}));
            feed(SeatMessage(TrickWon, 3));
            feed(SeatMessage(Turn, 3));
            run(4500);
            // The second: Ines leads the ace of hearts, my king follows, Olek's card flies in.
            feed(PlayedMessage(3, 6, {2, 14}));
            feed(PlayedMessage(4, 3, {2, 5}));
            feed(SeatMessage(Turn, 1));
            run(1600);
            game->CardClicked(game->Seat(1)->Hand->Card(7));
            feed(PlayedMessage(1, 7, {2, 13}));
            run(700);
            feed(PlayedMessage(2, 9, {2, 2}));
            run(150);
            g.Windows().paintAll();
        },
        copy);

    game = nullptr;
    hall.reset();
    FreeCardList();
    SetExeFolder("");
}

}  // namespace gallery
