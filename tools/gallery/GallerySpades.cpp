// Shots of Spades' window from the demo data and Data8.pac: the bidding with the bid board up
// and the pointer on a bid; a hand under way: my cards fanned at the bottom, the other hands
// face down round the cloth, the first trick taken and the second on the table with a card
// still flying in; the box of a hand's end with every seat's points; and the end of the
// offline test game: its one trick in the winner's row, the marker on the winner and the box
// that names it.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/cards/CardTypes.h"
#include "games/cards/Spades.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"
#include "platform/EventLoop.h"
#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    const std::string names[] = {"Tester1", "Olek", "Ines", ComputerSeatName(4)};
    for (std::int32_t seat = 1; seat <= 4; ++seat) game->GetPlayer(seat)->SetName(names[seat - 1]);
    game->Start();
    game->ReceiveGameMessage(DealMessage(kMine));
    // The deal flies out card by card.
    for (int i = 0; i < 70; ++i) g.Advance(100);
    return game;
}

// The game's window as it shows while the box it opens from the main loop is up. The box
// waits in a loop of its own, which runs a look posted before each step of the clock: the
// first look that finds the box keeps the window's pixels and answers it.
struct FrozenWindow {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

FrozenWindow WhileTheBoxIsUp(Gallery& g, TSpadesGame* game, std::int32_t mostMs) {
    FrozenWindow frozen;
    const TMyLink<TSpadesGame> alive(game);
    bool seen = false;
    const std::function<void()> look = [&] {
        TMsgform* box = alive && !seen ? game->Screen->CurrentMsgform : nullptr;
        if (!box) return;
        g.Windows().paintAll();
        if (const TPBitmap* shown = game->Screen->BackBufferIfMade()) {
            frozen.width = shown->Width();
            frozen.height = shown->Height();
            for (std::int32_t y = 0; y < frozen.height; ++y)
                for (std::int32_t x = 0; x < frozen.width; ++x) frozen.pixels.push_back(shown->Pixel(x, y));
        }
        seen = true;
        box->SetResult(mbOk);
    };
    for (std::int32_t t = 0; t < mostMs && !seen && alive; t += 10) {
        platform::MainLoop().Post(look);
        while (platform::MainLoop().PumpOnce(false)) {
        }
        g.Advance(10);
    }
    return frozen;
}

void DrawFrozen(const FrozenWindow& frozen, TPBitmap& buffer) {
    for (std::int32_t y = 0; y < std::min(frozen.height, buffer.Height()); ++y)
        for (std::int32_t x = 0; x < std::min(frozen.width, buffer.Width()); ++x)
            if (const std::uint32_t px = frozen.pixels[std::size_t(y) * frozen.width + x]) buffer.ScanLine(y)[x] = px;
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

    FrozenWindow frozen;
    g.Shot(
        "spades_score_box", 1000, 700,
        [&](TMygfx*) {
            game = OpenTable(g, *hall);
            if (!game) return;
            const auto feed = [&](const std::string& payload) { game->ReceiveGameMessage(payload); };
            feed(Msg(Ready, {4}));
            for (const auto& [seat, bid] : {std::pair{1, 4}, {2, 3}, {3, 4}, {4, 2}}) feed(Msg(BidMade, {seat, bid}));
            game->BidButtonClicked();
            // The hand is over: Ines made her four and one more, Olek missed his three.
            feed(Msg(HandScored, {3}) + "40\x01-30\x01" "41\x01" "20\x01");
            frozen = WhileTheBoxIsUp(g, game, 2000);
        },
        [&](TPBitmap& buffer) { DrawFrozen(frozen, buffer); });

    frozen = {};
    g.Shot(
        "spades_test_game_result", 1000, 700,
        [&](TMygfx*) {
            // As the hall's Alone starts it: the test deal, my bid, my two of spades.
            auto* test = dynamic_cast<TSpadesGame*>(hall->StartTestGame(*hall->FindGame(TSpadesGame::Number)));
            SoundEnabled = false;
            if (!test) return;
            for (int i = 0; i < 600; ++i) g.Advance(10);
            test->BidButtonClicked();
            test->CardClicked(test->Seat(1)->Hand->Card(1));
            frozen = WhileTheBoxIsUp(g, test, 10000);
            // Answered, the box lets the table close: the window has gone.
        },
        [&](TPBitmap& buffer) { DrawFrozen(frozen, buffer); });

    game = nullptr;
    hall.reset();
    FreeCardList();
    SetExeFolder("");
}

}  // namespace gallery
