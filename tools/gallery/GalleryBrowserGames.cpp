// Shots of the browser games' windows from the demo data and their packs on the fake web
// engine: Poker's page (a table drawn here, as the maker's site would serve one) inside the
// window's frame, under its title bar with the minimise and close buttons; and BlockRovant's
// window while no page has answered; the close question over Poker's page.
#include "core/MyStrings.h"
#include "games/GameRegistry.h"
#include "games/cards/BrowserGame.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/web/Browser.h"
#include "platform/FakeWebEngine.h"
#include "platform/HeadlessWindowBackend.h"
#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

namespace {

std::uint32_t Rgb(int r, int g, int b) {
    const auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 1, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

void Fill(platform::PixelImage& p, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) p.pixels[std::size_t(y) * p.width + x] = colour;
}

// A card face up: white with a red or black pip block in its corner and middle.
void Card(platform::PixelImage& p, int x, int y, bool red) {
    Fill(p, x, y, x + 50, y + 72, Rgb(60, 60, 60));
    Fill(p, x + 1, y + 1, x + 49, y + 71, Rgb(250, 250, 245));
    const std::uint32_t pip = red ? Rgb(200, 30, 40) : Rgb(20, 20, 30);
    Fill(p, x + 5, y + 5, x + 13, y + 17, pip);
    Fill(p, x + 19, y + 28, x + 31, y + 44, pip);
}

// A poker table page of 950 x 735: the felt's oval with its rim, the five cards of the board,
// the seats around it with their chips, and the page's bar of buttons at the bottom.
platform::PixelImage PokerPage() {
    platform::PixelImage p;
    p.width = 950;
    p.height = 735;
    p.pixels.assign(std::size_t(p.width) * p.height, 0);
    for (int y = 0; y < p.height; ++y) Fill(p, 0, y, p.width, y + 1, Rgb(20, 30 + y * 20 / p.height, 40));
    const int cx = 475, cy = 330, rx = 400, ry = 230;
    for (int y = cy - ry - 16; y <= cy + ry + 16; ++y)
        for (int x = cx - rx - 16; x <= cx + rx + 16; ++x) {
            const double dx = double(x - cx) / rx, dy = double(y - cy) / ry, d = dx * dx + dy * dy;
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            std::uint32_t& px = p.pixels[std::size_t(y) * p.width + x];
            if (d <= 1.0)
                px = Rgb(20, 110 - int(d * 30), 50);
            else if (d <= 1.09)
                px = Rgb(110, 60, 25);
        }
    for (int k = 0; k < 5; ++k) Card(p, 340 + k * 56, 294, k % 2 == 1);
    const int seats[6][2] = {{475, 88}, {160, 200}, {160, 460}, {475, 572}, {790, 460}, {790, 200}};
    for (const auto& seat : seats) {
        Fill(p, seat[0] - 60, seat[1] - 22, seat[0] + 60, seat[1] + 22, Rgb(35, 35, 45));
        Fill(p, seat[0] - 58, seat[1] - 20, seat[0] + 58, seat[1] + 20, Rgb(60, 60, 80));
        Fill(p, seat[0] - 10, seat[1] + 28, seat[0] + 10, seat[1] + 36, Rgb(220, 190, 60));
    }
    Fill(p, 0, 665, p.width, p.height, Rgb(30, 30, 36));
    for (int k = 0; k < 3; ++k) Fill(p, 560 + k * 130, 680, 680 + k * 130, 720, Rgb(70 + k * 40, 90, 150 - k * 30));
    return p;
}

}  // namespace

void ShotsBrowserGames(Gallery& g, const std::string& dataFolder) {
    SetExeFolder(dataFolder);
    platform::FakeWebEngine engine;
    SetWebEngine(&engine);
    SessionName = "Tester1";
    WebKey = "demo";
    auto hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
    // Poker's page, then the close question over it as the close button asks it (shown
    // without its wait).
    for (const bool question : {false, true}) {
        TPoker* game = nullptr;
        TMsgformRef box;
        g.Shot(
            question ? "poker_close_question" : "poker_window", 966, 777,
            [&](TMygfx*) {
                game = dynamic_cast<TPoker*>(hall->CreateGame(*hall->FindGame(TPoker::Number), 2, 1, 1, 300, "", 0));
                if (!game) return;
                g.Keep(game);
                game->GetPlayer(1)->SetName("Tester1");
                game->GetPlayer(2)->SetName("Olek");
                game->Start();
                if (game->View && game->View->LoadingContainer()) {
                    auto* view = static_cast<platform::FakeWebView*>(game->View->LoadingContainer()->Browser()->View());
                    view->page = PokerPage();
                    view->finish(735);
                }
                if (question)
                    (void)MsgBoxRefMode(game->Screen, GetGameLangText("Poker", "CloseGame", TPoker::Number), "System",
                                        MsgYesNo, mbYes, TPoker::Number, box, true);
                g.Windows().paintAll();
            },
            [&](TPBitmap& buffer) {
                if (!game) return;
                const platform::PixelImage shown =
                    platform::ComposeWithPages(platform::HeadlessWindowSystem::of(game->Form->Window()), engine);
                for (std::int32_t y = 0; y < shown.height && y < buffer.Height(); ++y)
                    for (std::int32_t x = 0; x < shown.width && x < buffer.Width(); ++x)
                        if (const std::uint32_t px = shown.at(x, y)) buffer.ScanLine(y)[x] = px;
                // The box is no child the game frees; it goes once it is drawn.
                CloseMsgform(box);
            });
    }
    // BlockRovant's window while no page has answered: its own picture in the page's place.
    TBlockRovant* blocks = nullptr;
    g.Shot(
        "blockrovant_no_page", 966, 777,
        [&](TMygfx*) {
            blocks = dynamic_cast<TBlockRovant*>(hall->CreateGame(*hall->FindGame(TBlockRovant::Number), 1, 1, 1, 1, "", 0));
            if (!blocks) return;
            g.Keep(blocks);
            blocks->GetPlayer(1)->SetName("Tester1");
            blocks->Start();
            if (blocks->View && blocks->View->LoadingContainer())
                static_cast<platform::FakeWebView*>(blocks->View->LoadingContainer()->Browser()->View())->fail();
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(blocks ? blocks->Screen : nullptr, buffer); });
    // The games go with their shots; their views before the engine.
    hall.reset();
    SessionName.clear();
    WebKey.clear();
    SetWebEngine(nullptr);
    SetExeFolder("");
}

}  // namespace gallery
