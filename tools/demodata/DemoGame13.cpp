// RovantBingo's board in its pack, on the hall games' frame: the cards' cells and the reels'
// windows drawn into the background, the marks ("Cell" 1..4), the pattern's highlight on a
// card ("PatternCell") and in the pattern box ("PatternTableCell"), the reels' symbols
// ("Spin" 1..3: the wild symbol, the column symbol, the column symbol spent) and their blur
// ("Motion" 1..9), and the golden dot (still with its sparkle 1..14, shrinking 1..12). The
// places follow data/settings/Game13.ini: keep them together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr int kCellW = 42, kCellH = 34, kCellGap = 4;
constexpr int kReel = 42;
constexpr int kCards[4][2] = {{20, 210}, {262, 210}, {20, 410}, {262, 410}};
constexpr int kReelRows[2][2] = {{20, 156}, {262, 156}};
constexpr int kPatternX = 554, kPatternY = 388, kPatternCell = 18;

DemoPicture blank(const std::string& name, int w, int h) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

void put(DemoPicture& p, int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[std::size_t(y) * p.width + x] = colour;
}

void border(DemoPicture& p, int x0, int y0, int x1, int y1, int thick, std::uint32_t colour) {
    DemoFill(p, x0, y0, x1, y0 + thick, colour);
    DemoFill(p, x0, y1 - thick, x1, y1, colour);
    DemoFill(p, x0, y0, x0 + thick, y1, colour);
    DemoFill(p, x1 - thick, y0, x1, y1, colour);
}

// A disc round (cx, cy) shaded from Inner at the middle to Outer at the rim.
void disc(DemoPicture& p, double cx, double cy, double r, std::uint32_t inner, std::uint32_t outer) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= r) put(p, x, y, d < r * 0.55 ? inner : outer);
        }
}

void ring(DemoPicture& p, double cx, double cy, double r, double width, std::uint32_t colour) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= r && d >= r - width) put(p, x, y, colour);
        }
}

// A five-pointed star round (cx, cy).
void star(DemoPicture& p, double cx, double cy, double r, std::uint32_t colour) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double a = std::atan2(dy, dx) + std::numbers::pi / 2;
            // The rim between the points dips to 0.45 of the radius.
            const double sector = std::fmod(a + 4 * std::numbers::pi, 2 * std::numbers::pi / 5) / (2 * std::numbers::pi / 5);
            const double reach = r * (0.45 + 0.55 * std::abs(1 - 2 * sector));
            if (std::hypot(dx, dy) <= reach) put(p, x, y, colour);
        }
}

// The background: the frame's, with the reels' windows, the cards, the score box, the
// pattern box and the spins box drawn into the board's field.
void drawBoard(DemoPicture& screen) {
    const std::uint32_t gold = DemoRgb(200, 170, 80), dark = DemoRgb(36, 16, 40);
    for (const auto& row : kReelRows) {
        DemoFill(screen, row[0] - 4, row[1] - 4, row[0] + 5 * kReel + 4 * kCellGap + 4, row[1] + kReel + 4, DemoRgb(60, 26, 60));
        for (int j = 0; j < 5; ++j) {
            const int x = row[0] + j * (kReel + kCellGap);
            DemoFill(screen, x, row[1], x + kReel, row[1] + kReel, dark);
            border(screen, x, row[1], x + kReel, row[1] + kReel, 1, gold);
        }
    }
    for (const auto& card : kCards) {
        const int w = 5 * kCellW + 4 * kCellGap, h = 5 * kCellH + 4 * kCellGap;
        DemoFill(screen, card[0] - 5, card[1] - 5, card[0] + w + 5, card[1] + h + 5, DemoRgb(150, 60, 130));
        border(screen, card[0] - 5, card[1] - 5, card[0] + w + 5, card[1] + h + 5, 2, gold);
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) {
                const int x = card[0] + c * (kCellW + kCellGap), y = card[1] + r * (kCellH + kCellGap);
                DemoFill(screen, x, y, x + kCellW, y + kCellH, DemoRgb(246, 238, 222));
                DemoFill(screen, x, y + kCellH - 2, x + kCellW, y + kCellH, DemoRgb(214, 200, 180));
            }
    }
    // Score table, pattern, spins.
    for (const auto& [y0, y1] : {std::pair{152, 352}, std::pair{358, 486}}) {
        DemoFill(screen, 500, y0, 698, y1, DemoRgb(50, 20, 50));
        border(screen, 500, y0, 698, y1, 2, gold);
    }
    // The line over the total.
    DemoFill(screen, 506, 318, 692, 319, DemoRgb(150, 125, 70));
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) {
            const int x = kPatternX + c * kPatternCell, y = kPatternY + r * kPatternCell;
            DemoFill(screen, x + 1, y + 1, x + kPatternCell - 1, y + kPatternCell - 1, DemoRgb(80, 50, 80));
        }
    DemoFill(screen, 20, 608, 488, 642, DemoRgb(50, 20, 50));
    border(screen, 20, 608, 488, 642, 2, gold);
}

DemoPicture mark(int frame) {
    DemoPicture p = blank("cell" + std::to_string(frame) + ".r32", kCellW, kCellH);
    const double cx = kCellW / 2.0, cy = kCellH / 2.0;
    switch (frame) {
        case 1:  // a cell the spin lets be marked: a green frame that leaves the number readable
            border(p, 0, 0, kCellW, kCellH, 3, DemoRgb(60, 190, 70));
            break;
        case 2:  // a column symbol's mark
            disc(p, cx, cy, 15, DemoRgb(110, 170, 250), DemoRgb(40, 90, 190));
            DemoFill(p, int(cx) - 3, int(cy) - 9, int(cx) + 3, int(cy) + 9, DemoRgb(240, 245, 255));
            break;
        case 3:  // the wild's mark
            disc(p, cx, cy, 15, DemoRgb(250, 220, 120), DemoRgb(190, 130, 30));
            star(p, cx, cy, 11, DemoRgb(120, 40, 110));
            break;
        default:  // a mark made
            disc(p, cx, cy, 15, DemoRgb(240, 80, 90), DemoRgb(180, 30, 50));
            ring(p, cx, cy, 15, 1.5, DemoRgb(120, 10, 30));
            break;
    }
    return p;
}

DemoPicture symbol(int frame) {
    DemoPicture p = blank("spin" + std::to_string(frame) + ".r32", kReel, kReel);
    const double c = kReel / 2.0;
    if (frame == 1) {
        disc(p, c, c, 19, DemoRgb(150, 60, 170), DemoRgb(90, 30, 110));
        star(p, c, c + 1, 15, DemoRgb(250, 215, 90));
        return p;
    }
    const bool spent = frame == 3;
    const std::uint32_t fill = spent ? DemoRgb(90, 90, 100) : DemoRgb(50, 110, 210);
    DemoFill(p, 3, 3, kReel - 3, kReel - 3, fill);
    border(p, 3, 3, kReel - 3, kReel - 3, 2, spent ? DemoRgb(140, 140, 150) : DemoRgb(160, 210, 255));
    // A column with an arrow down it.
    const std::uint32_t bar = spent ? DemoRgb(150, 150, 160) : DemoRgb(245, 245, 255);
    DemoFill(p, 18, 8, 24, 26, bar);
    for (int y = 0; y < 9; ++y) DemoFill(p, 12 + y, 24 + y, 30 - y, 25 + y, bar);
    return p;
}

// The blur of a spinning reel: bands of light and dark running down, a step on each frame.
DemoPicture motion(int frame) {
    DemoPicture p = blank("motion" + std::to_string(frame) + ".r32", kReel - 2, kReel - 2);
    for (int y = 0; y < p.height; ++y) {
        const double v = 0.5 + 0.5 * std::sin((y + frame * 5) * 0.55) * std::cos((y - frame * 3) * 0.21);
        const int shade = 40 + static_cast<int>(150 * v);
        DemoFill(p, 0, y, p.width, y + 1, DemoRgb(shade, shade * 4 / 5, shade / 2 + 20));
    }
    border(p, 0, 0, p.width, p.height, 1, DemoRgb(200, 170, 80));
    return p;
}

// The golden dot in the cell's top right corner, the cell rimmed in gold; Radius 7 is the
// whole dot, the sparkle a glint that goes round it.
DemoPicture dot(const std::string& name, double radius, int glint) {
    DemoPicture p = blank(name, kCellW, kCellH);
    const double cx = kCellW - 7.5, cy = 7.5;
    if (radius >= 6) border(p, 0, 0, kCellW, kCellH - 2, 2, DemoRgb(236, 190, 40));
    if (radius >= 1) {
        disc(p, cx, cy, radius, DemoRgb(255, 236, 120), DemoRgb(214, 160, 20));
        ring(p, cx, cy, radius, 1, DemoRgb(150, 100, 10));
    }
    if (glint > 0) {
        const double a = glint * 2 * std::numbers::pi / 14;
        const int gx = static_cast<int>(std::lround(cx + std::cos(a) * radius * 0.55));
        const int gy = static_cast<int>(std::lround(cy + std::sin(a) * radius * 0.55));
        const int arm = glint % 2 ? 3 : 2;
        for (int d = -arm; d <= arm; ++d) {
            put(p, gx + d, gy, DemoRgb(255, 255, 250));
            put(p, gx, gy + d, DemoRgb(255, 255, 250));
        }
    }
    return p;
}

}  // namespace

void DemoGame13(DemoGamePack& pack) {
    DemoHallFrame(pack);
    auto& pics = pack.pictures;
    for (DemoPicture& p : pics)
        if (p.entryName == "screen.r32") drawBoard(p);
    for (int frame = 1; frame <= 4; ++frame) pics.push_back(mark(frame));
    DemoPicture highlight = blank("patterncell.r32", kCellW, kCellH - 2);
    DemoFill(highlight, 0, 0, kCellW, kCellH - 2, DemoRgb(250, 214, 120));
    border(highlight, 0, 0, kCellW, kCellH - 2, 2, DemoRgb(214, 150, 40));
    pics.push_back(std::move(highlight));
    DemoPicture patternCell = blank("patterntablecell.r32", kPatternCell - 2, kPatternCell - 2);
    DemoFill(patternCell, 0, 0, kPatternCell - 2, kPatternCell - 2, DemoRgb(250, 200, 80));
    border(patternCell, 0, 0, kPatternCell - 2, kPatternCell - 2, 1, DemoRgb(160, 110, 20));
    pics.push_back(std::move(patternCell));
    for (int frame = 1; frame <= 3; ++frame) pics.push_back(symbol(frame));
    for (int frame = 1; frame <= 9; ++frame) pics.push_back(motion(frame));
    for (int k = 1; k <= 14; ++k) pics.push_back(dot("goldendot" + std::to_string(k) + ".r32", 7, k));
    for (int k = 1; k <= 12; ++k) pics.push_back(dot("goldendotmove" + std::to_string(k) + ".r32", 7.0 - (k - 1) * 0.55, 0));
}
