#include "tools/demodata/DemoGames.h"

#include "tools/demodata/FontRasterizer.h"

#include <array>
#include <cstddef>
#include <string>

namespace {

struct GameLook {
    const char* name;     // written on the background
    int r, g, b;          // the background's main colour
    DemoGameContent own;  // the game's own pictures and sounds, once it has them
    // The message box's width: Yatzy's fits over its chat box, beside the sheet.
    int boxWidth = 300;
};

// Game numbers 1 .. 18 in order.
constexpr std::array<GameLook, 18> kGames{{
    {"Quadrel", 40, 60, 120, &DemoGame1},
    {"Backgammon", 90, 60, 30, &DemoGame2},
    {"Puzzle", 30, 90, 110, &DemoGame3},
    {"Yatzy", 20, 90, 50, &DemoGame4, 250},
    {"Painted", 110, 50, 90, &DemoGame5},
    {"Ludo", 120, 90, 20, &DemoGame6},
    {"Racing", 60, 60, 60, &DemoGame7},
    {"Spades", 20, 80, 40, &DemoGame8},
    {"TripleYatzy", 30, 100, 70, &DemoGame9},
    {"Yamb", 70, 40, 100, &DemoGame10},
    {"PowerYatzy", 100, 40, 40, &DemoGame11},
    {"SuperLudo", 110, 100, 30, &DemoGame12},
    {"RovantBingo", 120, 40, 110, &DemoGame13},
    {"Pyramids", 110, 90, 50, &DemoGame14},
    {"Zarvo", 40, 40, 110, &DemoGame15},
    {"PyramidsPlus", 100, 80, 60, &DemoGame16},
    {"BlockRovant", 50, 100, 100, &DemoBrowserGame},
    {"Poker", 30, 70, 30, &DemoBrowserGame},
}};

// The window's background: a vertical gradient of the game's colour in a gold frame with
// the game's name at the top left.
DemoPicture background(const GameLook& look, const RenderedFont& title) {
    const int w = 640, h = 480;
    DemoPicture p{"screen.r32", w, h, std::vector<std::uint32_t>(std::size_t(w) * h), {}};
    for (int y = 0; y < h; ++y) {
        const int shade = 40 - y * 60 / h;
        const std::uint32_t fill = DemoRgb(look.r + shade, look.g + shade, look.b + shade);
        for (int x = 0; x < w; ++x) {
            const bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            p.pixels[std::size_t(y) * w + x] = frame ? DemoRgb(200, 170, 80) : fill;
        }
    }
    DemoDrawWord(p, title, look.name, DemoRgb(240, 225, 170), 16, 12);
    return p;
}

// The close button at the top right: a cross on a round-cornered square.
DemoPicture closeButton(const std::string& name, bool hover) {
    DemoPicture p = DemoFramedPanel(name, 24, 24, 6, hover ? DemoRgb(250, 220, 120) : DemoRgb(200, 170, 80),
                                    hover ? DemoRgb(170, 60, 50) : DemoRgb(130, 40, 40), DemoRgb(80, 20, 20), false);
    for (int i = 7; i <= 16; ++i)
        for (int t = 0; t < 2; ++t) {
            p.pixels[std::size_t(i) * 24 + i + t] = DemoRgb(245, 240, 230);
            p.pixels[std::size_t(i) * 24 + 23 - i - t] = DemoRgb(245, 240, 230);
        }
    return p;
}

void addCommon(DemoGamePack& pack, const GameLook& look, const RenderedFont& title, const RenderedFont& word) {
    pack.pictures.push_back(background(look, title));
    pack.pictures.push_back(closeButton("closeon.r32", true));
    pack.pictures.push_back(closeButton("closeof.r32", false));
    // The game's message box ("Wrong control" and the game's own questions) and its Yes
    // button.
    pack.pictures.push_back(DemoFramedPanel("message.r32", look.boxWidth, 130, 12, DemoRgb(230, 190, 90),
                                            DemoRgb(look.r, look.g, look.b), DemoRgb(look.r / 3, look.g / 3, look.b / 3),
                                            true));
    DemoPicture yesOn = DemoFramedPanel("mbyeson.r32", 76, 24, 7, DemoRgb(250, 220, 120), DemoRgb(90, 120, 190),
                                        DemoRgb(50, 70, 130), false);
    DemoPicture yesOf = DemoFramedPanel("mbyesof.r32", 76, 24, 7, DemoRgb(200, 170, 80), DemoRgb(60, 80, 140),
                                        DemoRgb(30, 40, 90), false);
    DemoDrawWord(yesOn, word, "Yes", DemoRgb(255, 245, 200));
    DemoDrawWord(yesOf, word, "Yes", DemoRgb(235, 235, 235));
    pack.pictures.push_back(std::move(yesOn));
    pack.pictures.push_back(std::move(yesOf));
}

}  // namespace

std::vector<DemoGamePack> MakeDemoGamePacks() {
    const RenderedFont title = RenderFont({"gametitle", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 22, 0x00FFFFFF, false, {}});
    const RenderedFont word = RenderFont({"mbfont", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    std::vector<DemoGamePack> packs;
    for (std::size_t i = 0; i < kGames.size(); ++i) {
        DemoGamePack pack;
        pack.number = static_cast<int>(i) + 1;
        addCommon(pack, kGames[i], title, word);
        // Added later, a picture of the same name replaces the common one in the pack.
        if (kGames[i].own) kGames[i].own(pack);
        packs.push_back(std::move(pack));
    }
    return packs;
}
