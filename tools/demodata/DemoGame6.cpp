// Ludo's own pictures and sounds in Data6.pac: the table with the board (the ring of 52
// squares with its safe and arrow squares, the four yards, the home columns and the middle),
// each colour's piece in four looks, the turn markers round the yards, the die's roll of
// each face, the buttons, the automatic-roll box and the overlay over the board's edge (its
// sounds are the client's own, in the demo data's main pack). The squares follow [Ludo] Steps and Home1..4 in
// data/settings/Game6.ini: keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kBoardX = 16, kBoardY = 48, kCell = 32, kCells = 15;
constexpr int kPiece = 84, kDie = 64, kYard = 6 * kCell;

struct Rgb {
    int r, g, b;
};
// Colours 1..4: red, green, yellow, blue.
constexpr std::array<Rgb, 4> kColours{{{200, 52, 44}, {44, 150, 64}, {226, 182, 30}, {44, 96, 200}}};

std::uint32_t Shade(const Rgb& c, int percent) {
    return DemoRgb(c.r * percent / 100, c.g * percent / 100, c.b * percent / 100);
}
std::uint32_t Tint(const Rgb& c, int percent) {
    return DemoRgb(c.r + (255 - c.r) * percent / 100, c.g + (255 - c.g) * percent / 100, c.b + (255 - c.b) * percent / 100);
}

DemoPicture blank(const std::string& name, int w, int h) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

void put(DemoPicture& p, int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[std::size_t(y) * p.width + x] = colour;
}

void disc(DemoPicture& p, double cx, double cy, double radius, std::uint32_t colour) {
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) put(p, x, y, colour);
}

// The ring's squares as cells of the 15 x 15 board, square 0 first: colour 1 enters on the
// left arm and the track runs clockwise.
std::vector<std::pair<int, int>> RingCells() {
    std::vector<std::pair<int, int>> cells;
    const auto run = [&](int c, int r, int dc, int dr, int n) {
        for (int i = 0; i < n; ++i) cells.push_back({c + dc * i, r + dr * i});
    };
    run(1, 6, 1, 0, 5);
    run(6, 5, 0, -1, 6);
    run(7, 0, 1, 0, 2);
    run(8, 1, 0, 1, 5);
    run(9, 6, 1, 0, 6);
    run(14, 7, 0, 1, 2);
    run(13, 8, -1, 0, 5);
    run(8, 9, 0, 1, 6);
    run(7, 14, -1, 0, 2);
    run(6, 13, 0, -1, 5);
    run(5, 8, -1, 0, 6);
    run(0, 7, 0, -1, 2);
    return cells;
}

// A colour's home column (101..105) and home (106).
std::vector<std::pair<int, int>> HomeCells(int colour) {
    switch (colour) {
        case 1:
            return {{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}};
        case 2:
            return {{7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}};
        case 3:
            return {{13, 7}, {12, 7}, {11, 7}, {10, 7}, {9, 7}, {8, 7}};
        default:
            return {{7, 13}, {7, 12}, {7, 11}, {7, 10}, {7, 9}, {7, 8}};
    }
}

// The yards' top left cells, by colour.
constexpr std::array<std::pair<int, int>, 4> kYards{{{0, 0}, {9, 0}, {9, 9}, {0, 9}}};

void cell(DemoPicture& p, int c, int r, std::uint32_t fill, std::uint32_t line) {
    const int x0 = kBoardX + c * kCell, y0 = kBoardY + r * kCell;
    DemoFill(p, x0, y0, x0 + kCell, y0 + kCell, line);
    DemoFill(p, x0 + 1, y0 + 1, x0 + kCell - 1, y0 + kCell - 1, fill);
}

// A five-pointed star in the middle of a cell: the safe squares.
void star(DemoPicture& p, int c, int r, std::uint32_t colour) {
    const double cx = kBoardX + c * kCell + kCell / 2.0, cy = kBoardY + r * kCell + kCell / 2.0;
    for (int y = -12; y <= 12; ++y)
        for (int x = -12; x <= 12; ++x) {
            const double a = std::atan2(y + 0.5, x + 0.5) + 3.14159265 / 2;
            const double d = std::hypot(x + 0.5, y + 0.5);
            const double edge = 5.0 + 6.5 * std::pow(std::abs(std::cos(a * 2.5)), 3.0);
            if (d <= edge) put(p, int(cx) + x, int(cy) + y, colour);
        }
}

// An arrow in the track's direction (1 left, 2 right, 3 down, 4 up): the arrow squares.
void arrow(DemoPicture& p, int c, int r, int direction, std::uint32_t colour) {
    const int cx = kBoardX + c * kCell + kCell / 2, cy = kBoardY + r * kCell + kCell / 2;
    for (int t = -9; t <= 9; ++t)
        for (int s = -9; s <= 9; ++s) {
            // t along the arrow, s across it.
            const bool shaft = t < 2 && std::abs(s) <= 2;
            const bool head = t >= 2 && std::abs(s) <= 9 - t;
            if (!shaft && !head) continue;
            int x = cx, y = cy;
            switch (direction) {
                case 1: x -= t; y += s; break;
                case 2: x += t; y += s; break;
                case 3: x += s; y += t; break;
                default: x += s; y -= t; break;
            }
            put(p, x, y, colour);
        }
}

int RingDirection(int square) {
    const int runs[][2] = {{4, 2}, {10, 4}, {12, 2}, {17, 3}, {23, 2}, {25, 3}, {30, 1}, {36, 3}, {38, 1}, {43, 4}, {49, 1}, {51, 4}};
    for (const auto& run : runs)
        if (square <= run[0]) return run[1];
    return 4;
}

}  // namespace

DemoPicture DemoLudoTable(DemoLudoMark mark) {
    DemoPicture p = DemoFeltTable(44, 70, 56);
    // The panel on the right and the board's wooden frame.
    DemoFill(p, 506, 96, 792, 292, DemoRgb(30, 48, 38));
    DemoFill(p, kBoardX - 8, kBoardY - 8, kBoardX + kCells * kCell + 8, kBoardY + kCells * kCell + 8, DemoRgb(98, 62, 30));
    DemoFill(p, kBoardX, kBoardY, kBoardX + kCells * kCell, kBoardY + kCells * kCell, DemoRgb(244, 236, 214));
    const std::uint32_t line = DemoRgb(120, 110, 96), plain = DemoRgb(250, 248, 240);

    // The yards: the colour round a pale court with the four places.
    for (int colour = 1; colour <= 4; ++colour) {
        const Rgb& c = kColours[std::size_t(colour - 1)];
        const int x0 = kBoardX + kYards[std::size_t(colour - 1)].first * kCell;
        const int y0 = kBoardY + kYards[std::size_t(colour - 1)].second * kCell;
        DemoFill(p, x0, y0, x0 + kYard, y0 + kYard, Shade(c, 100));
        DemoFill(p, x0 + 6, y0 + 6, x0 + kYard - 6, y0 + kYard - 6, Shade(c, 70));
        DemoFill(p, x0 + 28, y0 + 34, x0 + kYard - 28, y0 + kYard - 34, Tint(c, 78));
        for (const auto& [dx, dy] : {std::pair{74, 74}, {118, 74}, {74, 118}, {118, 118}}) {
            disc(p, x0 + dx, y0 + dy, 16, Shade(c, 85));
            disc(p, x0 + dx, y0 + dy, 13, Tint(c, 60));
        }
    }
    // The ring: plain squares, the start squares in their colours, stars and arrows.
    const std::vector<std::pair<int, int>> ring = RingCells();
    for (int n = 0; n < 52; ++n) {
        const auto [c, r] = ring[std::size_t(n)];
        const bool start = n % 13 == 0;
        cell(p, c, r, start ? Tint(kColours[std::size_t(n / 13)], 35) : plain, line);
        mark(p, n, c, r);
    }
    // The home columns, and the middle where the four columns end.
    for (int colour = 1; colour <= 4; ++colour) {
        const Rgb& c = kColours[std::size_t(colour - 1)];
        const std::vector<std::pair<int, int>> home = HomeCells(colour);
        for (std::size_t i = 0; i + 1 < home.size(); ++i) cell(p, home[i].first, home[i].second, Tint(c, 45), line);
    }
    const int mx = kBoardX + 6 * kCell, my = kBoardY + 6 * kCell, m = 3 * kCell;
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x) {
            // Four triangles meeting in the middle, each colour's on the side its column ends.
            const int dx = x - m / 2, dy = y - m / 2;
            int colour;
            if (std::abs(dx) >= std::abs(dy))
                colour = dx < 0 ? 1 : 3;
            else
                colour = dy < 0 ? 2 : 4;
            const bool edge = std::abs(std::abs(dx) - std::abs(dy)) <= 0;
            put(p, mx + x, my + y, edge ? line : Tint(kColours[std::size_t(colour - 1)], 20));
        }
    return p;
}

DemoPicture DemoLudoPiece(const std::string& name, int colour, int look) {
    const Rgb& c = kColours[std::size_t(colour - 1)];
    DemoPicture p = blank(name, kPiece, kPiece);
    const double centre = kPiece / 2.0;
    const double dy = look == 4 ? -2 : 0;
    const int light = look == 2 ? 118 : look == 3 ? 110 : 100;
    if (look == 3) disc(p, centre, centre, 40, DemoRgb(255, 250, 220));
    disc(p, centre, centre + dy, 37, Shade(c, 45));
    disc(p, centre, centre + dy, 33, Shade(c, std::min(100, 80 * light / 100)));
    disc(p, centre, centre + dy, 21, Shade(c, 60));
    disc(p, centre, centre + dy, 18, light > 100 ? Tint(c, 25) : Shade(c, 100));
    disc(p, centre - 8, centre - 9 + dy, 7, Tint(c, 65));
    return p;
}

DemoPicture DemoLudoMarker(const std::string& name, int colour) {
    const Rgb& c = kColours[std::size_t(colour - 1)];
    DemoPicture p = blank(name, kYard, kYard);
    for (int y = 0; y < kYard; ++y)
        for (int x = 0; x < kYard; ++x) {
            const int d = std::min({x, y, kYard - 1 - x, kYard - 1 - y});
            if (d < 2)
                put(p, x, y, DemoRgb(255, 250, 215));
            else if (d < 6)
                put(p, x, y, Tint(c, 50));
        }
    return p;
}

DemoPicture DemoLudoOverlay() {
    DemoPicture p = blank("overlay.r32", kWidth, kHeight);
    const int x0 = kBoardX - 3, y0 = kBoardY - 3, x1 = kBoardX + kCells * kCell + 3, y1 = kBoardY + kCells * kCell + 3;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int d = std::min({x - x0, y - y0, x1 - 1 - x, y1 - 1 - y});
            if (d < 3) put(p, x, y, DemoRgb(240, 210, 120));
        }
    return p;
}

void DemoLudoPieces(std::vector<DemoPicture>& pics, const std::string& piece, const std::string& marker) {
    for (int colour = 1; colour <= 4; ++colour) {
        for (int look = 1; look <= 4; ++look)
            pics.push_back(DemoLudoPiece(piece + std::to_string(colour) + "0" + std::to_string(look) + ".r32", colour, look));
        pics.push_back(DemoLudoMarker(marker + std::to_string(colour) + ".r32", colour));
    }
}

void DemoLudoCheckBox(DemoGamePack& pack) {
    for (const bool hover : {true, false}) {
        const std::string state = hover ? "on" : "of";
        for (const bool checked : {false, true})
            pack.pictures.push_back(DemoCheckBox(std::string(checked ? "autoon" : "autoof") + state + ".r32", hover, checked));
    }
}

void DemoLudoDisc(DemoPicture& p, double cx, double cy, double radius, std::uint32_t colour) {
    disc(p, cx, cy, radius, colour);
}

void DemoLudoStar(DemoPicture& p, int c, int r, int colour) {
    star(p, c, r, colour >= 1 && colour <= 4 ? Shade(kColours[std::size_t(colour - 1)], 80) : DemoRgb(170, 160, 140));
}

void DemoLudoDie(std::vector<DemoPicture>& pictures, const std::string& base) {
    const DemoDieLook die{DemoRgb(150, 140, 120), DemoRgb(252, 250, 242), DemoRgb(225, 218, 200), DemoRgb(40, 30, 30)};
    for (int face = 1; face <= 6; ++face) DemoAddRollingDie(pictures, base + std::to_string(face), kDie, face, die, 8);
}

namespace {

// Ludo's marks: stars on the safe squares, arrows on the arrow squares.
void LudoMarks(DemoPicture& p, int n, int c, int r) {
    if (n % 13 == 0 || n % 13 == 8) DemoLudoStar(p, c, r, n % 13 == 0 ? n / 13 + 1 : 0);
    if (n % 13 == 5 || n % 13 == 11) arrow(p, c, r, RingDirection(n), DemoRgb(120, 90, 60));
}

}  // namespace

void DemoGame6(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"ludobutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"ludosmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(DemoLudoTable(&LudoMarks));
    DemoLudoPieces(pics, "bri", "sel");
    DemoLudoDie(pics, "di");
    pics.push_back(DemoLudoOverlay());
    DemoLudoCheckBox(pack);
    DemoAddDiceControls(pack, word, small, {{"roll", "Roll"}, {"giveup", "Give up"}, {"minimi", "_"}});
}
