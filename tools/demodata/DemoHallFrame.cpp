// The frame the hall games (13 to 16) share in their packs: the 1000 x 700 window with the
// game's banner and the board's place under it on the left, and the column on the right for the round clock, the player
// count, the top-10 table, the user list and the chat; the buttons, the message box's
// background with the buy button, the top-3 box's line and medals, and the chat's symbol
// button and picker. The places follow the frame's layout in data/settings/Game13.ini to
// Game16.ini: keep them together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1000, kHeight = 700;
// The right column and its boxes: the top-10 table, the users, the chat.
constexpr int kColumnLeft = 712, kColumnRight = 988, kColumnTop = 44, kColumnBottom = 690;
constexpr int kTop10Top = 100, kTop10Bottom = 328, kUsersTop = 332, kUsersBottom = 468, kChatTop = 470;

// The banner's place (Game13.ini .. Game16.ini "Banner"): left, top, width; its height is the
// game's.
constexpr int kBannerLeft = 16, kBannerTop = 44, kBannerWidth = 680;

struct HallLook {
    const char* name;
    int r, g, b;
    // What the game is about, on its banner.
    const char* tagline;
    int bannerHeight;
};

HallLook LookOf(int number) {
    switch (number) {
        case 13: return {"RovantBingo", 120, 40, 110, "Mark the numbers the reels spin and fill the round's pattern", 96};
        case 14: return {"Pyramids", 110, 90, 50, "Clear the three peaks card by card before the clock runs out", 96};
        // Its board reaches up under a lower banner.
        case 15: return {"Zarvo", 40, 40, 110, "Fill the cards with the numbers you spin", 72};
        default: return {"PyramidsPlus", 100, 80, 60, "Clear the columns card by card before the clock runs out", 96};
    }
}

DemoPicture blank(const std::string& name, int w, int h) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

void frameRect(DemoPicture& p, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    DemoFill(p, x0, y0, x1, y0 + 1, colour);
    DemoFill(p, x0, y1 - 1, x1, y1, colour);
    DemoFill(p, x0, y0, x0 + 1, y1, colour);
    DemoFill(p, x1 - 1, y0, x1, y1, colour);
}

struct HallFonts {
    RenderedFont title, word, small;
};

// The banner's place shows the game's own banner until the hall's server sends a page for
// it: the banner view then lies over this.
void banner(DemoPicture& p, const HallLook& look, const HallFonts& fonts) {
    const int x0 = kBannerLeft, y0 = kBannerTop, x1 = kBannerLeft + kBannerWidth, y1 = kBannerTop + look.bannerHeight;
    for (int x = x0; x < x1; ++x) {
        const int shade = 50 - (x - x0) * 70 / kBannerWidth;
        DemoFill(p, x, y0, x + 1, y1, DemoRgb(look.r + shade, look.g + shade, look.b + shade));
    }
    // Light slants across its right end.
    for (int y = y0; y < y1; ++y)
        for (int x = x1 - 260; x < x1; ++x)
            if ((x + y) % 36 < 10) {
                std::uint32_t& px = p.pixels[std::size_t(y) * p.width + x];
                const int r = int((px >> 16) & 0xFF), g = int((px >> 8) & 0xFF), b = int(px & 0xFF);
                px = DemoRgb(r + 24, g + 24, b + 24);
            }
    const std::uint32_t gold = DemoRgb(220, 190, 90);
    frameRect(p, x0, y0, x1, y1, gold);
    frameRect(p, x0 + 1, y0 + 1, x1 - 1, y1 - 1, gold);
    const bool tall = look.bannerHeight >= 90;
    const int nameY = y0 + (tall ? 12 : 6), taglineY = nameY + fonts.title.height + (tall ? 6 : 2);
    DemoDrawWord(p, fonts.title, look.name, DemoRgb(255, 235, 160), 32, nameY);
    DemoDrawWord(p, fonts.word, look.tagline, DemoRgb(245, 240, 225), 32, taglineY);
    DemoDrawWord(p, fonts.small, "The real hall's server shows its own banners here.", DemoRgb(215, 200, 160), 32,
                 y1 - fonts.small.height - (tall ? 10 : 5));
}

DemoPicture background(const HallLook& look, const HallFonts& fonts) {
    const RenderedFont& title = fonts.title;
    const RenderedFont& label = fonts.word;
    DemoPicture p = blank("screen.r32", kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const int shade = 40 - y * 60 / kHeight;
        DemoFill(p, 0, y, kWidth, y + 1, DemoRgb(look.r + shade, look.g + shade, look.b + shade));
    }
    const std::uint32_t gold = DemoRgb(200, 170, 80);
    frameRect(p, 0, 0, kWidth, kHeight, gold);
    frameRect(p, 1, 1, kWidth - 1, kHeight - 1, gold);
    frameRect(p, 2, 2, kWidth - 2, kHeight - 2, gold);
    frameRect(p, 3, 3, kWidth - 3, kHeight - 3, gold);
    DemoDrawWord(p, title, look.name, DemoRgb(240, 225, 170), 16, 10);
    // The column: darker, the three boxes framed in gold.
    DemoFill(p, kColumnLeft, kColumnTop, kColumnRight, kColumnBottom, DemoRgb(look.r / 3, look.g / 3, look.b / 3));
    frameRect(p, kColumnLeft, kColumnTop, kColumnRight, kColumnBottom, gold);
    for (const auto& [top, bottom] : {std::pair{kTop10Top, kTop10Bottom}, std::pair{kUsersTop, kUsersBottom},
                                      std::pair{kChatTop, kColumnBottom - 6}})
        frameRect(p, kColumnLeft + 4, top, kColumnRight - 4, bottom, DemoRgb(150, 125, 70));
    DemoDrawWord(p, label, "Top 10", DemoRgb(240, 200, 90), 722, kTop10Top + 4);
    // The board's field and the banner's place above it.
    DemoFill(p, 10, 146, 702, 690, DemoRgb(look.r * 2 / 3, look.g * 2 / 3, look.b * 2 / 3));
    frameRect(p, 10, 146, 702, 690, DemoRgb(150, 125, 70));
    banner(p, look, fonts);
    return p;
}

DemoPicture medal(int place, const RenderedFont& font) {
    static const std::uint32_t kColours[3][2] = {{DemoRgb(250, 210, 60), DemoRgb(160, 120, 20)},
                                                 {DemoRgb(220, 220, 230), DemoRgb(130, 130, 150)},
                                                 {DemoRgb(220, 140, 70), DemoRgb(130, 70, 30)}};
    DemoPicture p = blank("medal" + std::to_string(place) + ".r32", 20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const int dx = 2 * x - 19, dy = 2 * y - 19, d = dx * dx + dy * dy;
            if (d <= 19 * 19) p.pixels[std::size_t(y) * 20 + x] = d >= 15 * 15 ? kColours[place - 1][1] : kColours[place - 1][0];
        }
    DemoDrawWord(p, font, std::to_string(place), DemoRgb(40, 30, 10));
    return p;
}

}  // namespace

DemoPicture* DemoHallScreen(DemoGamePack& pack, int width, int height) {
    const auto screen = std::find_if(pack.pictures.rbegin(), pack.pictures.rend(),
                                     [](const DemoPicture& p) { return p.entryName == "screen.r32"; });
    if (screen == pack.pictures.rend() || screen->width < width || screen->height < height) return nullptr;
    return &*screen;
}

void DemoHallFrame(DemoGamePack& pack) {
    const HallLook look = LookOf(pack.number);
    const HallFonts fonts{RenderFont({"halltitle", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 22, 0x00FFFFFF, false, {}}),
                          RenderFont({"hallbutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}}),
                          RenderFont({"hallsmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}})};
    const RenderedFont& word = fonts.word;
    const RenderedFont& small = fonts.small;
    auto& pics = pack.pictures;
    pics.push_back(background(look, fonts));
    for (const bool hover : {true, false}) {
        const std::string state = hover ? "on" : "of";
        pics.push_back(DemoDiceButton("minimize" + state + ".r32", "_", small, hover, 24, 24));
        pics.push_back(DemoDiceButton("buy" + state + ".r32", "Buy", word, hover, 110, 36));
        pics.push_back(DemoDiceButton("symbol" + state + ".r32", ":)", small, hover, 24, 24));
        pics.push_back(DemoDiceButton("mbok" + state + ".r32", "Ok", small, hover, 76, 24));
        pics.push_back(DemoDiceButton("mbno" + state + ".r32", "No", small, hover, 76, 24));
        for (const char* part : {"up", "do"})
            pics.push_back(DemoFramedPanel(std::string("list") + part + state + ".r32", 10, 10, 2, DemoRgb(200, 170, 80),
                                           DemoRgb(look.r, look.g, look.b), DemoRgb(look.r / 2, look.g / 2, look.b / 2),
                                           false));
    }
    pics.push_back(DemoFramedPanel("listbar.r32", 10, 10, 2, DemoRgb(200, 170, 80), DemoRgb(look.r, look.g, look.b),
                                   DemoRgb(look.r / 2, look.g / 2, look.b / 2), false));
    pics.push_back(DemoFramedPanel("symbol.r32", 36, 240, 6, DemoRgb(200, 170, 80), DemoRgb(look.r / 2, look.g / 2, look.b / 2),
                                   DemoRgb(look.r / 4, look.g / 4, look.b / 4), false));
    // The message box over the board, see-through at its rim.
    pics.push_back(DemoFramedPanel("messagebackground.r32", 420, 280, 16, DemoRgb(230, 190, 90),
                                   DemoRgb(look.r / 2 + 20, look.g / 2 + 20, look.b / 2 + 20),
                                   DemoRgb(look.r / 4, look.g / 4, look.b / 4), true));
    DemoPicture line = blank("top3line.r32", 378, 2);
    DemoFill(line, 0, 0, 378, 2, DemoRgb(220, 185, 90));
    pics.push_back(std::move(line));
    for (int place = 1; place <= 3; ++place) pics.push_back(medal(place, small));
}
