// The packs of the browser games (17 and 18): a window that holds the game's 950 x 735 web
// page under a narrow title bar with the minimise and close buttons, and the close
// question's No button. The page comes from the maker's site; where none has answered the
// window's own picture shows, and says so. The places follow data/settings/Game17.ini and
// Game18.ini: keep them together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 966, kHeight = 777;
// The page's place: [<game>] Banner.
constexpr int kPageLeft = 8, kPageTop = 34, kPageWidth = 950, kPageHeight = 735;

struct BrowserLook {
    const char* name;
    int r, g, b;
};

BrowserLook LookOf(int number) { return number == 17 ? BrowserLook{"BlockRovant", 50, 100, 100} : BrowserLook{"Poker", 30, 70, 30}; }

void frameRect(DemoPicture& p, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    DemoFill(p, x0, y0, x1, y0 + 1, colour);
    DemoFill(p, x0, y1 - 1, x1, y1, colour);
    DemoFill(p, x0, y0, x0 + 1, y1, colour);
    DemoFill(p, x1 - 1, y0, x1, y1, colour);
}

DemoPicture background(const BrowserLook& look, const RenderedFont& title, const RenderedFont& text) {
    DemoPicture p{"screen.r32", kWidth, kHeight, std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight, 0), {}};
    for (int y = 0; y < kHeight; ++y) {
        const int shade = 30 - y * 50 / kHeight;
        DemoFill(p, 0, y, kWidth, y + 1, DemoRgb(look.r + shade, look.g + shade, look.b + shade));
    }
    const std::uint32_t gold = DemoRgb(200, 170, 80);
    for (int ring = 0; ring < 3; ++ring) frameRect(p, ring, ring, kWidth - ring, kHeight - ring, gold);
    DemoDrawWord(p, title, look.name, DemoRgb(240, 225, 170), 14, 6);
    // The page's place, framed; what shows there until the page has loaded.
    DemoFill(p, kPageLeft, kPageTop, kPageLeft + kPageWidth, kPageTop + kPageHeight,
             DemoRgb(look.r / 3, look.g / 3, look.b / 3));
    frameRect(p, kPageLeft - 1, kPageTop - 1, kPageLeft + kPageWidth + 1, kPageTop + kPageHeight + 1,
              DemoRgb(150, 125, 70));
    const int middle = kPageTop + kPageHeight / 2;
    DemoDrawWord(p, title, look.name, DemoRgb(240, 225, 170), -1, middle - 56);
    DemoDrawWord(p, text, "The game runs on the maker's web site.", DemoRgb(225, 225, 215), -1, middle - 10);
    DemoDrawWord(p, text, "Its page shows here once the site answers.", DemoRgb(225, 225, 215), -1, middle + 14);
    return p;
}

}  // namespace

void DemoBrowserGame(DemoGamePack& pack) {
    const BrowserLook look = LookOf(pack.number);
    const RenderedFont title = RenderFont({"browsertitle", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 20, 0x00FFFFFF, false, {}});
    const RenderedFont text = RenderFont({"browsertext", TAV_FONT_DIR "/DejaVuSans.ttf", 15, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"browsersmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(background(look, title, text));
    for (const bool hover : {true, false}) {
        const std::string state = hover ? "on" : "of";
        pics.push_back(DemoDiceButton("minimize" + state + ".r32", "_", small, hover, 24, 24));
        pics.push_back(DemoDiceButton("mbno" + state + ".r32", "No", small, hover, 76, 24));
    }
}
