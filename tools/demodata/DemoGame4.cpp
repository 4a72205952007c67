// Yatzy's own pictures in Data4.pac: the table with the score sheet's grid, the dice (each
// face rolling, plain and highlighted), the roll indicator, the turn bars and the buttons.
// The grid follows the sheet's layout in data/settings/Game4.ini: keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
// [Yatzy] Yatzy: left, top, title height, row height, name, maximum and player columns.
constexpr int kLeft = 16, kTop = 52, kTitle = 24, kRow = 20, kNameW = 150, kMaxW = 56, kSeatW = 72;
constexpr int kDie = 64;

DemoPicture blank(const std::string& name, int w, int h) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

void fill(DemoPicture& p, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) p.pixels[std::size_t(y) * p.width + x] = colour;
}

bool computedRow(int row) { return row == 7 || row == 8 || row == 21; }

// The felt, the sheet with a line under every row and between the columns, the upper
// rows' sum band, and a panel for the dice.
DemoPicture table() {
    DemoPicture p = blank("screen.r32", kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const int shade = 30 - y * 40 / kHeight;
        fill(p, 0, y, kWidth, y + 1, DemoRgb(24 + shade, 92 + shade, 52 + shade));
    }
    const std::uint32_t gold = DemoRgb(200, 170, 80);
    fill(p, 0, 0, kWidth, 4, gold);
    fill(p, 0, kHeight - 4, kWidth, kHeight, gold);
    fill(p, 0, 0, 4, kHeight, gold);
    fill(p, kWidth - 4, 0, kWidth, kHeight, gold);
    // The match-length label names the game at the top left.

    const int right = kLeft + kNameW + kMaxW + 4 * kSeatW;
    int bottom = kTop + kTitle;
    for (int row = 1; row <= 21; ++row) bottom += computedRow(row) ? kTitle : kRow;
    fill(p, kLeft, kTop, right, bottom, DemoRgb(16, 50, 34));
    fill(p, kLeft, kTop, right, kTop + kTitle, DemoRgb(40, 80, 60));
    const std::uint32_t line = DemoRgb(90, 140, 110);
    int y = kTop + kTitle;
    for (int row = 1; row <= 21; ++row) {
        const int h = computedRow(row) ? kTitle : kRow;
        if (computedRow(row)) fill(p, kLeft, y, right, y + h, DemoRgb(34, 70, 52));
        fill(p, kLeft, y, right, y + 1, line);
        y += h;
    }
    fill(p, kLeft, bottom - 1, right, bottom, line);
    for (const int x : {kLeft, kLeft + kNameW, kLeft + kNameW + kMaxW, kLeft + kNameW + kMaxW + kSeatW,
                        kLeft + kNameW + kMaxW + 2 * kSeatW, kLeft + kNameW + kMaxW + 3 * kSeatW, right - 1})
        fill(p, x, kTop, x + 1, bottom, line);

    // The dice's tray and the chat's frame.
    fill(p, 528, 52, 778, 212, DemoRgb(60, 40, 24));
    fill(p, 532, 56, 774, 208, DemoRgb(90, 62, 38));
    fill(p, 526, 308, 780, 566, DemoRgb(12, 40, 26));
    return p;
}

// Pips of a face, on a 3 x 3 grid (0..2 each way).
const std::array<std::vector<std::pair<int, int>>, 7> kPips{{
    {},
    {{1, 1}},
    {{0, 0}, {2, 2}},
    {{0, 0}, {1, 1}, {2, 2}},
    {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
    {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
    {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
}};

// A die: an ivory rounded square (gold edged when highlighted) with its pips; Blur draws
// a rolling frame, the pips smeared and the die shifted a little.
DemoPicture die(const std::string& name, int face, bool highlighted, int blur, int shiftX, int shiftY) {
    const std::uint32_t edge = highlighted ? DemoRgb(250, 200, 60) : DemoRgb(120, 110, 90);
    const std::uint32_t top = highlighted ? DemoRgb(255, 245, 190) : DemoRgb(250, 248, 238);
    const std::uint32_t low = highlighted ? DemoRgb(235, 205, 120) : DemoRgb(215, 210, 195);
    DemoPicture body = DemoFramedPanel(name, kDie - 8, kDie - 8, 10, edge, top, low, false);
    if (highlighted) {
        for (int y = 0; y < body.height; ++y)
            for (int x = 0; x < body.width; ++x) {
                const bool ring = x < 3 || y < 3 || x >= body.width - 3 || y >= body.height - 3;
                std::uint32_t& px = body.pixels[std::size_t(y) * body.width + x];
                if (ring && px) px = edge;
            }
    }
    const std::uint32_t pip = highlighted ? DemoRgb(150, 30, 20) : DemoRgb(20, 20, 30);
    for (const auto& [gx, gy] : kPips[std::size_t(face)]) {
        const int cx = 12 + gx * 16, cy = 12 + gy * 16;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5 - blur; dx <= 5 + blur; ++dx) {
                const int ex = dx > 5 ? dx - blur : dx < -5 ? dx + blur : dx;
                if (ex * ex + dy * dy > 25) continue;
                const int x = cx + dx, y = cy + dy;
                if (x >= 0 && y >= 0 && x < body.width && y < body.height) body.pixels[std::size_t(y) * body.width + x] = pip;
            }
    }
    DemoPicture p = blank(name, kDie, kDie);
    for (int y = 0; y < body.height; ++y)
        for (int x = 0; x < body.width; ++x) {
            const std::uint32_t px = body.pixels[std::size_t(y) * body.width + x];
            if (px) p.pixels[std::size_t(y + 4 + shiftY) * kDie + x + 4 + shiftX] = px;
        }
    return p;
}

DemoPicture button(const std::string& name, const std::string& word, const RenderedFont& font, bool hover, int w,
                   int h) {
    DemoPicture p = DemoFramedPanel(name, w, h, 8, hover ? DemoRgb(250, 220, 120) : DemoRgb(200, 170, 80),
                                    hover ? DemoRgb(90, 130, 200) : DemoRgb(60, 90, 150),
                                    hover ? DemoRgb(50, 80, 140) : DemoRgb(30, 50, 100), false);
    DemoDrawWord(p, font, word, hover ? DemoRgb(255, 245, 200) : DemoRgb(235, 235, 235));
    return p;
}

// The roll indicator: three lamps, lit for the rolls made.
DemoPicture rollLamps(int rolls, const RenderedFont& font) {
    DemoPicture p = blank("turn" + std::to_string(rolls + 1) + ".r32", 110, 28);
    DemoDrawWord(p, font, "Rolls", DemoRgb(230, 230, 210), 0, 7);
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t lamp = i < rolls ? DemoRgb(250, 210, 60) : DemoRgb(50, 70, 60);
        const int cx = 56 + i * 20, cy = 14;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 110; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 49) p.pixels[std::size_t(y) * 110 + x] = lamp;
    }
    return p;
}

// The turn bar over a seat's name: a warm band with a bright rim.
DemoPicture turnBar(int seat) {
    DemoPicture p = DemoFramedPanel("bar" + std::to_string(seat) + "on.r32", kSeatW, kTitle, 4, DemoRgb(250, 220, 120),
                                    DemoRgb(170, 110, 30), DemoRgb(120, 70, 20), false);
    return p;
}

}  // namespace

void DemoGame4(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"yatzybutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"yatzysmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(table());
    // Each face rolls through the other faces, jolted, and lands plain.
    for (int face = 1; face <= 6; ++face) {
        static constexpr int kShift[7][2] = {{-3, 2}, {2, -3}, {3, 3}, {-2, -2}, {1, 3}, {-3, -1}, {2, 1}};
        for (int frame = 1; frame <= 8; ++frame) {
            const std::string name = "di" + std::to_string(face) + (frame < 10 ? "0" : "") + std::to_string(frame) + ".r32";
            if (frame == 8) {
                pics.push_back(die(name, face, false, 0, 0, 0));
                continue;
            }
            const int shown = (face + frame * 5 - 1) % 6 + 1;
            pics.push_back(die(name, shown, false, 4 - frame / 2, kShift[frame - 1][0], kShift[frame - 1][1]));
        }
        pics.push_back(die("dice0" + std::to_string(face) + "on.r32", face, true, 0, 0, 0));
    }
    for (int rolls = 0; rolls <= 3; ++rolls) pics.push_back(rollLamps(rolls, small));
    for (int seat = 1; seat <= 4; ++seat) pics.push_back(turnBar(seat));
    for (const bool hover : {true, false}) {
        const char* state = hover ? "on" : "of";
        pics.push_back(button(std::string("roll") + state + ".r32", "Roll", word, hover, 110, 36));
        pics.push_back(button(std::string("giveup") + state + ".r32", "Give up", word, hover, 110, 36));
        pics.push_back(button(std::string("minimi") + state + ".r32", "_", word, hover, 20, 20));
        pics.push_back(button(std::string("symbol") + state + ".r32", ":)", small, hover, 24, 24));
        pics.push_back(button(std::string("mbok") + state + ".r32", "Ok", small, hover, 76, 24));
        pics.push_back(button(std::string("mbno") + state + ".r32", "No", small, hover, 76, 24));
        for (const char* part : {"up", "do"}) {
            DemoPicture arrow = DemoFramedPanel(std::string("list") + part + state + ".r32", 10, 10, 2,
                                                DemoRgb(200, 170, 80), DemoRgb(80, 120, 90), DemoRgb(40, 70, 50), false);
            pics.push_back(std::move(arrow));
        }
    }
    pics.push_back(DemoFramedPanel("listbar.r32", 10, 10, 2, DemoRgb(200, 170, 80), DemoRgb(120, 160, 120),
                                   DemoRgb(80, 120, 90), false));
    // The symbol picker's frame around its list.
    pics.push_back(DemoFramedPanel("symbol.r32", 36, 240, 6, DemoRgb(200, 170, 80), DemoRgb(30, 60, 45),
                                   DemoRgb(15, 35, 25), false));
}
