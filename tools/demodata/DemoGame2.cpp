// Backgammon's own pictures in Data2.pac: the table with the board's points, bar and tray,
// the checkers seen from above and from the side, the big dice in both colours, the small
// hint dice, the doubling cube, the buttons, the double box, the options panel with its
// check boxes and the give-up menu's items. The board's geometry follows [Gammon] Board
// and Takeout in data/settings/Game2.ini: keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// [Gammon] Board: left x, top y, right x, right top y, width, height of a half.
constexpr int kLeftX = 60, kTopY = 60, kRightX = 316, kHalfW = 216, kHalfH = 400;
constexpr int kPointW = kHalfW / 6;
// [Gammon] Takeout: the tray's x and width.
constexpr int kTrayX = 546, kTrayW = 40;
constexpr int kBrick = 32, kUpW = 40, kUpH = 10;
constexpr int kDie = 36, kSmallDie = 18, kCube = 40;

DemoPicture blank(const std::string& name, int w, int h) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

// A point: a triangle from the board's edge towards the middle.
void point(DemoPicture& p, int x0, int edgeY, int towards, std::uint32_t colour) {
    const int length = kHalfH * 2 / 5;
    for (int i = 0; i < length; ++i) {
        const int y = edgeY + towards * i;
        const double half = (kPointW / 2.0 - 1) * (1.0 - double(i) / length);
        const int a = int(std::lround(x0 + kPointW / 2.0 - half)), b = int(std::lround(x0 + kPointW / 2.0 + half));
        DemoFill(p, a, y, b, y + 1, colour);
    }
}

DemoPicture table() {
    DemoPicture p = DemoFeltTable(70, 46, 26);
    const std::uint32_t gold = DemoRgb(200, 170, 80);
    // The wooden frame, the two halves' felt, the bar and the tray.
    const int right = kRightX + kHalfW, bottom = kTopY + kHalfH;
    DemoFill(p, kLeftX - 10, kTopY - 10, kTrayX + kTrayW + 8, bottom + 10, DemoRgb(92, 56, 28));
    for (const int x : {kLeftX, kRightX}) DemoFill(p, x, kTopY, x + kHalfW, bottom, DemoRgb(24, 86, 52));
    DemoFill(p, kLeftX + kHalfW, kTopY, kRightX, bottom, DemoRgb(70, 40, 20));
    DemoFill(p, kTrayX, kTopY, kTrayX + kTrayW, bottom, DemoRgb(40, 24, 12));
    DemoFill(p, kTrayX, kTopY + kHalfH / 2 - 1, kTrayX + kTrayW, kTopY + kHalfH / 2 + 1, gold);
    const std::uint32_t red = DemoRgb(170, 50, 40), ivory = DemoRgb(220, 205, 170);
    for (int c = 0; c < 12; ++c) {
        const int x = (c < 6 ? kLeftX : kRightX) + (c % 6) * kPointW;
        point(p, x, kTopY, 1, c % 2 ? red : ivory);
        point(p, x, bottom - 1, -1, c % 2 ? ivory : red);
    }
    (void)right;
    // The panel beside the board and the chat's frame below it.
    DemoFill(p, 602, 56, 796, 150, DemoRgb(40, 24, 12));
    DemoFill(p, 14, 486, 596, 594, DemoRgb(36, 22, 12));
    return p;
}

// A checker from above: a disc with a rim and a ring.
DemoPicture checker(const std::string& name, bool white) {
    DemoPicture p = blank(name, kBrick, kBrick);
    const std::uint32_t face = white ? DemoRgb(238, 232, 214) : DemoRgb(40, 30, 30);
    const std::uint32_t rim = white ? DemoRgb(170, 160, 140) : DemoRgb(110, 20, 20);
    const double c = (kBrick - 1) / 2.0;
    for (int y = 0; y < kBrick; ++y)
        for (int x = 0; x < kBrick; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > kBrick / 2.0 - 0.5) continue;
            const bool ring = d > kBrick / 2.0 - 3 || (d > 8 && d < 10);
            p.pixels[std::size_t(y) * kBrick + x] = ring ? rim : face;
        }
    return p;
}

// A checker from the side, as it lies in the tray.
DemoPicture checkerUp(const std::string& name, bool white) {
    DemoPicture p = blank(name, kUpW, kUpH);
    DemoFill(p, 1, 0, kUpW - 1, kUpH, white ? DemoRgb(238, 232, 214) : DemoRgb(40, 30, 30));
    DemoFill(p, 1, kUpH - 2, kUpW - 1, kUpH, white ? DemoRgb(170, 160, 140) : DemoRgb(110, 20, 20));
    return p;
}

constexpr int kPips[7][7][2] = {{},
                                {{1, 1}},
                                {{0, 0}, {2, 2}},
                                {{0, 0}, {1, 1}, {2, 2}},
                                {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
                                {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
                                {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};

DemoPicture die(const std::string& name, int size, int face, std::uint32_t body, std::uint32_t edge,
                std::uint32_t pip) {
    DemoPicture p = DemoFramedPanel(name, size, size, std::max(2, size / 6), edge, body, body, false);
    const int margin = size / 4, step = (size - 2 * margin) / 2, radius = std::max(1, size / 12);
    for (int k = 0; k < face; ++k) {
        const int cx = margin + kPips[face][k][0] * step, cy = margin + kPips[face][k][1] * step;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (dx * dx + dy * dy <= radius * radius + 1) p.pixels[std::size_t(cy + dy) * size + cx + dx] = pip;
    }
    return p;
}

// The cube with its value; frame 1 ("double0") stands for 64 at the start.
DemoPicture cube(const std::string& name, const std::string& value, const RenderedFont& font) {
    DemoPicture p =
        DemoFramedPanel(name, kCube, kCube, 6, DemoRgb(200, 170, 80), DemoRgb(250, 246, 230), DemoRgb(215, 205, 180), false);
    DemoDrawWord(p, font, value, DemoRgb(60, 30, 20));
    return p;
}

}  // namespace

void DemoGame2(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"gammonbutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"gammonsmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    const RenderedFont cubeFont = RenderFont({"gammoncube", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 15, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(table());
    pics.push_back(checker("white.r32", true));
    pics.push_back(checker("black.r32", false));
    pics.push_back(checkerUp("whiteup.r32", true));
    pics.push_back(checkerUp("blackup.r32", false));
    const std::uint32_t ivory = DemoRgb(250, 246, 232), ebony = DemoRgb(46, 34, 30);
    for (int face = 1; face <= 6; ++face) {
        const std::string f = std::to_string(face);
        for (const char* side : {"l", "r"}) {
            pics.push_back(die("dicew" + std::string(side) + f + ".r32", kDie, face, ivory, DemoRgb(150, 140, 120),
                               DemoRgb(30, 20, 20)));
            pics.push_back(die("diceb" + std::string(side) + f + ".r32", kDie, face, ebony, DemoRgb(150, 40, 30),
                               DemoRgb(245, 240, 225)));
        }
        pics.push_back(die("sdice" + f + ".r32", kSmallDie, face, DemoRgb(250, 220, 120), DemoRgb(170, 120, 40),
                           DemoRgb(60, 30, 10)));
    }
    pics.push_back(cube("double0.r32", "64", cubeFont));
    for (int v = 2; v <= 64; v *= 2) pics.push_back(cube("double" + std::to_string(v) + ".r32", std::to_string(v), cubeFont));

    // The double box: the offer's text with accept and refuse, and the move confirmation.
    pics.push_back(DemoFramedPanel("doubbox.r32", 240, 110, 12, DemoRgb(230, 190, 90), DemoRgb(90, 60, 30),
                                   DemoRgb(50, 30, 14), false));
    // The options panel and its check boxes.
    pics.push_back(DemoFramedPanel("options.r32", 300, 190, 12, DemoRgb(230, 190, 90), DemoRgb(70, 46, 26),
                                   DemoRgb(40, 24, 12), false));
    // The give-up menu's frame.
    pics.push_back(DemoFramedPanel("glide.r32", 120, 120, 10, DemoRgb(210, 180, 90), DemoRgb(80, 50, 26),
                                   DemoRgb(40, 24, 12), false));
    for (const bool hover : {true, false}) {
        const std::string state = hover ? "on" : "of";
        pics.push_back(DemoDiceButton("doubok" + state + ".r32", "Yes", small, hover, 76, 24));
        pics.push_back(DemoDiceButton("doubno" + state + ".r32", "No", small, hover, 76, 24));
        pics.push_back(DemoDiceButton("normal" + state + ".r32", "", small, hover, 96, 22));
        pics.push_back(DemoDiceButton("gammon" + state + ".r32", "", small, hover, 96, 22));
        pics.push_back(DemoDiceButton("backga" + state + ".r32", "", small, hover, 96, 22));
        for (const bool checked : {false, true})
            pics.push_back(DemoCheckBox(std::string(checked ? "chekon" : "chekof") + state + ".r32", hover, checked));
    }
    DemoAddDiceControls(pack, word, small,
                        {{"roll", "Roll"},
                         {"giveup", "Give up"},
                         {"regret", "Undo"},
                         {"double", "Double"},
                         {"option", "Options"},
                         {"minimi", "_"}});
}
