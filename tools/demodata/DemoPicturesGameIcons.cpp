// The game bar's picture of each game type: a tile of the game's colour with a small drawing
// of what the game is played with (dice, a board, cards, blocks, bubbles, a car), so that a
// person finds the game before reading its name.
#include "tools/demodata/DemoPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every game icon is 48 by 36 pixels, and the fixed coordinates in DrawGame assume this size.
constexpr int kW = 48, kH = 36;

// Drawing on a picture in its own pixel coordinates.
struct Canvas {
    // A reference, so the picture must outlive the canvas; DemoGameIcon makes a temporary Canvas
    // over its local picture for a single call.
    DemoPicture& p;

    void Put(int x, int y, std::uint32_t c) const {
        // Points outside the picture are dropped, so shapes may overhang its edges; pixels are
        // stored row by row.
        if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[std::size_t(y) * p.width + x] = c;
    }
    // Every pixel whose centre the shape holds.
    void Shape(const std::function<bool(double x, double y)>& inside, std::uint32_t c) const {
        // Each call tests every pixel centre (1728 per 48 by 36 icon), and later shapes overwrite
        // earlier ones, so the order of calls decides what lies on top.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (inside(x + 0.5, y + 0.5)) Put(x, y, c);
    }
    void Rect(double l, double t, double r, double b, std::uint32_t c) const {
        // Left and top are inclusive, right and bottom exclusive, tested at pixel centres:
        // Rect(12, 4, 18, 10) fills x 12 to 17 and y 4 to 9, six pixels each way.
        Shape([=](double x, double y) { return x >= l && x < r && y >= t && y < b; }, c);
    }
    // A rectangle with a border of its own.
    void Box(double l, double t, double r, double b, std::uint32_t fill, std::uint32_t border) const {
        // The fill is inset by one pixel, leaving a one-pixel border of the first colour.
        Rect(l, t, r, b, border);
        Rect(l + 1, t + 1, r - 1, b - 1, fill);
    }
    void RoundRect(double l, double t, double r, double b, double radius, std::uint32_t c) const {
        Shape(
            [=](double x, double y) {
                if (x < l || x >= r || y < t || y >= b) return false;
                // The point is clamped into the rectangle shrunk by the radius; inside it the
                // distance is 0, and only the corners are cut round. With size 18 and radius 3.6,
                // the centre (0.5, 0.5) clamps to (3.6, 3.6), about 4.4 away, so that corner pixel
                // stays unpainted.
                const double cx = std::clamp(x, l + radius, r - radius), cy = std::clamp(y, t + radius, b - radius);
                return std::hypot(x - cx, y - cy) <= radius;
            },
            c);
    }
    void Disc(double cx, double cy, double radius, std::uint32_t c) const {
        Shape([=](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; }, c);
    }
    void Ring(double cx, double cy, double radius, double width, std::uint32_t c) const {
        Shape(
            [=](double x, double y) {
                const double d = std::hypot(x - cx, y - cy);
                // The band runs inward from the radius: Chip's ring of radius 3.6 and width 1.2
                // covers distances 2.4 to 3.6.
                return d <= radius && d >= radius - width;
            },
            c);
    }
    // A filled polygon (even-odd rule).
    void Polygon(const std::vector<std::pair<double, double>>& points, std::uint32_t c) const {
        Shape(
            [&](double x, double y) {
                bool in = false;
                // Crossing count along a ray to the left; j trails i and starts at the last point,
                // so the edge from the last point back to the first closes the polygon.
                for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const auto [xi, yi] = points[i];
                    const auto [xj, yj] = points[j];
                    // An edge counts only if it straddles the pixel centre's row, which also keeps
                    // yj different from yi and so avoids a division by zero.
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
                }
                return in;
            },
            c);
    }
    void Line(double x0, double y0, double x1, double y1, double width, std::uint32_t c) const {
        Shape(
            [=](double x, double y) {
                const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
                // The pixel centre is projected onto the segment and t is clamped to 0..1, so the
                // ends get round caps; a zero-length segment is a disc around (x0, y0).
                const double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
                return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2;
            },
            c);
    }
};

// Colours shared by the drawings below.
const std::uint32_t kInk = DemoRgb(30, 30, 40);
const std::uint32_t kPaper = DemoRgb(250, 248, 240);
const std::uint32_t kRed = DemoRgb(210, 40, 40);
const std::uint32_t kBlue = DemoRgb(50, 100, 220);
const std::uint32_t kYellow = DemoRgb(250, 205, 40);
const std::uint32_t kGreen = DemoRgb(40, 160, 70);
const std::uint32_t kGold = DemoRgb(255, 210, 60);

// A die with its pips, the square's top left at (x, y).
void Die(const Canvas& c, double x, double y, double size, int value, std::uint32_t body, std::uint32_t pip) {
    // The ink square with the body inset by one pixel leaves an ink outline around the die.
    c.RoundRect(x, y, x + size, y + size, size / 5, kInk);
    c.RoundRect(x + 1, y + 1, x + size - 1, y + size - 1, size / 6, body);
    // Pips sit 27% in from each side or in the middle, with a radius of at least one pixel; for
    // size 18: a = 4.86, m = 9, b = 13.14, r = 1.8.
    const double a = size * 0.27, m = size / 2, b = size - a, r = std::max(1.0, size / 10);
    std::vector<std::pair<double, double>> at;
    // Odd values add the centre pip, 2 and up one diagonal, 4 and up the other, and 6 the two
    // middle side pips. So 5 gives the centre plus four corners, and 3 gives the centre plus one
    // diagonal.
    if (value % 2 == 1) at.push_back({m, m});
    if (value >= 2) at.insert(at.end(), {{a, a}, {b, b}});
    if (value >= 4) at.insert(at.end(), {{b, a}, {a, b}});
    if (value == 6) at.insert(at.end(), {{a, m}, {b, m}});
    for (const auto& [px, py] : at) c.Disc(x + px, y + py, r, pip);
}

// A playing card, face up with a suit drawn by Suit, or face down.
void Card(const Canvas& c, double l, double t, double w, double h, std::uint32_t back = 0) {
    // A back colour of 0 means face up on paper; any other colour draws a face-down card with
    // light stripes, one pixel high every three pixels, inset three pixels.
    c.RoundRect(l, t, l + w, t + h, 2, kInk);
    c.RoundRect(l + 1, t + 1, l + w - 1, t + h - 1, 1.5, back ? back : kPaper);
    if (back)
        for (double y = t + 3; y < t + h - 3; y += 3) c.Rect(l + 3, y, l + w - 3, y + 1, DemoRgb(250, 230, 180));
}

void Spade(const Canvas& c, double cx, double cy, double s, std::uint32_t colour) {
    // Two lobes, an upward triangle over them and a stem triangle; the shape spans from cy - 1.1s
    // to cy + s.
    c.Disc(cx - s * 0.42, cy + s * 0.05, s * 0.45, colour);
    c.Disc(cx + s * 0.42, cy + s * 0.05, s * 0.45, colour);
    c.Polygon({{cx, cy - s * 1.1}, {cx + s * 0.86, cy - s * 0.05}, {cx - s * 0.86, cy - s * 0.05}}, colour);
    c.Polygon({{cx, cy + s * 0.2}, {cx + s * 0.35, cy + s * 1.0}, {cx - s * 0.35, cy + s * 1.0}}, colour);
}

void Heart(const Canvas& c, double cx, double cy, double s, std::uint32_t colour) {
    // Two discs side by side over a triangle pointing down to cy + 0.95s.
    c.Disc(cx - s * 0.45, cy - s * 0.3, s * 0.5, colour);
    c.Disc(cx + s * 0.45, cy - s * 0.3, s * 0.5, colour);
    c.Polygon({{cx - s * 0.93, cy - s * 0.1}, {cx + s * 0.93, cy - s * 0.1}, {cx, cy + s * 0.95}}, colour);
}

void Star(const Canvas& c, double cx, double cy, double outer, std::uint32_t colour) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 10; ++i) {
        // Ten vertices, 36 degrees apart, starting straight up and alternating between the outer
        // radius and 0.45 of it.
        const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 == 0 ? outer : outer * 0.45;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    c.Polygon(points, colour);
}

// A Ludo piece: a cone with a round head.
void Pawn(const Canvas& c, double cx, double bottom, double s, std::uint32_t colour) {
    // An ink cone with a smaller coloured cone over it, then an ink head with a smaller coloured
    // head; bottom is the y of the base. With s = 6 the base is 7.2 wide and the head's centre 8.7
    // above it.
    c.Polygon({{cx - s * 0.6, bottom}, {cx + s * 0.6, bottom}, {cx + s * 0.2, bottom - s * 1.2}, {cx - s * 0.2, bottom - s * 1.2}},
              kInk);
    c.Polygon({{cx - s * 0.5, bottom - 0.7}, {cx + s * 0.5, bottom - 0.7}, {cx + s * 0.15, bottom - s * 1.15},
               {cx - s * 0.15, bottom - s * 1.15}},
              colour);
    c.Disc(cx, bottom - s * 1.45, s * 0.42, kInk);
    c.Disc(cx, bottom - s * 1.45, s * 0.32, colour);
}

// A block of a falling-blocks game.
void Cell(const Canvas& c, int col, int row, std::uint32_t colour) {
    // The grid starts at (12, 4) with six-pixel cells, so columns 0 to 3 and rows 0 to 4 cover x
    // 12 to 36 and y 4 to 34, inside the icon.
    const double x = 12 + col * 6, y = 4 + row * 6;
    c.Box(x, y, x + 6, y + 6, colour, kInk);
    c.Rect(x + 1, y + 1, x + 3, y + 2, DemoRgb(255, 255, 255));
}

void Bubble(const Canvas& c, double cx, double cy, std::uint32_t colour) {
    // An ink disc under a slightly smaller coloured one, with a white highlight up and left.
    c.Disc(cx, cy, 4.6, kInk);
    c.Disc(cx, cy, 3.8, colour);
    c.Disc(cx - 1.3, cy - 1.3, 1.1, DemoRgb(255, 255, 255));
}

// Ink edge, coloured body and a paper ring inside.
void Chip(const Canvas& c, double cx, double cy, std::uint32_t colour) {
    c.Disc(cx, cy, 6, kInk);
    c.Disc(cx, cy, 5.2, colour);
    c.Ring(cx, cy, 3.6, 1.2, kPaper);
}

// n selects the drawing; any other number leaves the plain panel. Within each case, later calls
// lie on top.
void DrawGame(const Canvas& c, int n) {
    switch (n) {
        case 1:  // Quadrel: pieces falling into the well
            for (const auto& [col, row] : {std::pair{1, 0}, {2, 0}, {3, 0}, {2, 1}}) Cell(c, col, row, DemoRgb(170, 80, 220));
            for (int col = 0; col < 4; ++col) Cell(c, col, 4, col == 2 ? kBlue : DemoRgb(240, 140, 30));
            for (const auto& [col, row] : {std::pair{0, 3}, {3, 3}, {3, 2}}) Cell(c, col, row, kGreen);
            break;
        case 2:  // Backgammon: the board's points with checkers
            c.Box(6, 4, 42, 32, DemoRgb(40, 120, 60), DemoRgb(110, 70, 30));
            c.Rect(23, 5, 25, 31, DemoRgb(110, 70, 30));
            for (int i = 0; i < 6; ++i) {
                // Six points per half; from i = 3 on they shift 2 pixels to clear the bar at x 23
                // to 25 (i = 3 gives x = 27).
                const double x = 7 + i * 6 + (i >= 3 ? 2 : 0);
                const std::uint32_t colour = i % 2 ? kPaper : kRed;
                c.Polygon({{x, 5}, {x + 5, 5}, {x + 2.5, 16}}, colour);
                // The bottom points take the other colour of their column, so colours alternate
                // both across and down.
                c.Polygon({{x, 31}, {x + 5, 31}, {x + 2.5, 20}}, i % 2 ? kRed : kPaper);
            }
            c.Disc(9.5, 28, 2.5, kPaper);
            c.Disc(9.5, 23.5, 2.5, kPaper);
            c.Disc(38.5, 8, 2.5, kInk);
            c.Disc(38.5, 12.5, 2.5, kInk);
            break;
        case 3:  // Puzzle: a shooter under a roof of bubbles
            // The second row is offset 4 pixels sideways and 7 down so its bubbles sit between
            // those of the row above.
            for (int i = 0; i < 4; ++i) Bubble(c, 12 + i * 8, 8, i % 2 ? kYellow : kBlue);
            for (int i = 0; i < 3; ++i) Bubble(c, 16 + i * 8, 15, i == 1 ? kRed : kGreen);
            // The shooter's shaft, then its arrowhead, then the loaded bubble at its foot.
            c.Line(24, 31, 24, 24, 2, kPaper);
            c.Polygon({{24, 21}, {27, 25}, {21, 25}}, kPaper);
            Bubble(c, 24, 31, kRed);
            break;
        case 4:  // Yatzy: two dice
            Die(c, 6, 8, 18, 5, kPaper, kInk);
            Die(c, 24, 10, 18, 6, kPaper, kInk);
            break;
        case 5:  // Painted: dice painted in colours
            // The dice overlap by one pixel each, the later die covering the earlier.
            Die(c, 4, 10, 14, 4, kRed, kPaper);
            Die(c, 17, 6, 14, 2, kBlue, kPaper);
            Die(c, 30, 12, 14, 5, kYellow, kInk);
            break;
        case 6: {  // Ludo: the cross of the board in four colours
            const std::uint32_t colours[] = {kRed, kBlue, kYellow, kGreen};
            // A paper board, four home corners, and two triangles meeting at the centre (24, 18).
            c.Rect(8, 4, 40, 32, kPaper);
            c.Rect(8, 4, 20, 14, colours[0]);
            c.Rect(28, 4, 40, 14, colours[1]);
            c.Rect(28, 22, 40, 32, colours[2]);
            c.Rect(8, 22, 20, 32, colours[3]);
            c.Polygon({{20, 14}, {28, 14}, {24, 18}}, colours[1]);
            c.Polygon({{20, 22}, {28, 22}, {24, 18}}, colours[3]);
            Pawn(c, 14, 13, 4, kPaper);
            Pawn(c, 34, 31, 4, kPaper);
            break;
        }
        case 7:  // Racing: a car in a hurry
            // Three speed lines, 7, 5 and 3 pixels long.
            for (int i = 0; i < 3; ++i) c.Rect(2, 12 + i * 4, 9 - i * 2, 13 + i * 4, kPaper);
            c.Polygon({{10, 24}, {11, 17}, {18, 16}, {23, 10}, {33, 10}, {38, 16}, {44, 18}, {44, 24}}, kRed);
            c.Polygon({{20, 16}, {24, 12}, {28, 12}, {28, 16}}, DemoRgb(180, 220, 250));
            c.Polygon({{30, 16}, {30, 12}, {32, 12}, {36, 16}}, DemoRgb(180, 220, 250));
            for (const double x : {17.0, 37.0}) {
                c.Disc(x, 25, 4.5, kInk);
                c.Disc(x, 25, 1.8, DemoRgb(190, 190, 200));
            }
            break;
        case 8:  // Spades: a card with the spade
            // The face-down card first; the face-up card covers it 10 pixels to the right, with
            // the spade near its middle (29, 17).
            Card(c, 9, 4, 20, 28, DemoRgb(40, 60, 150));
            Card(c, 19, 4, 20, 28);
            Spade(c, 29, 17, 6, kInk);
            break;
        case 9:  // TripleYatzy: three dice
            // Dice 13 wide at x 4, 18 and 32, leaving one-pixel gaps between them.
            for (int i = 0; i < 3; ++i) Die(c, 4 + i * 14, 11, 13, 3, kPaper, kInk);
            break;
        case 10:  // Yamb: a die on its score sheet
            c.Box(22, 4, 42, 32, kPaper, kInk);
            // The sheet's rows every 4 pixels from y 9 to 29, plus one column line.
            for (int y = 9; y < 30; y += 4) c.Rect(24, y, 40, y + 1, DemoRgb(120, 150, 200));
            c.Rect(30, 5, 31, 31, DemoRgb(120, 150, 200));
            Die(c, 5, 12, 18, 4, kPaper, kInk);
            break;
        case 11:  // PowerYatzy: a die and its power
            Die(c, 5, 10, 19, 5, kPaper, kInk);
            // The ink bolt first, then a smaller yellow bolt inside it, which leaves an ink
            // outline.
            c.Polygon({{35, 3}, {27, 19}, {32, 19}, {28, 33}, {41, 14}, {35, 14}, {39, 3}}, kInk);
            c.Polygon({{35, 5}, {29, 18}, {34, 18}, {30.5, 29}, {39, 15}, {33.5, 15}, {37.5, 5}}, kYellow);
            break;
        case 12:  // SuperLudo: pieces under a star
            Pawn(c, 15, 32, 6, kRed);
            Pawn(c, 30, 32, 6, kBlue);
            Star(c, 36, 9, 7, kGold);
            break;
        case 13:  // RovantBingo: a bingo card with marked numbers
            c.Box(7, 4, 41, 32, kPaper, kInk);
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 5; ++col) {
                    const double x = 10 + col * 6, y = 7 + row * 6;
                    c.Rect(x, y, x + 4, y + 4, DemoRgb(200, 200, 210));
                    // Every third cell by index row * 5 + col (0, 3, 6 and so on up to 18) is
                    // marked: 7 of the 20.
                    if ((row * 5 + col) % 3 == 0) c.Disc(x + 2, y + 2, 2.6, kRed);
                }
            break;
        case 14:  // Pyramids: cards laid as a pyramid
        case 16: {  // PyramidsPlus: the same, with more to win
            const std::uint32_t back = DemoRgb(160, 40, 50);
            Card(c, 18, 3, 12, 15, back);
            Card(c, 12, 10, 12, 15, back);
            Card(c, 24, 10, 12, 15, back);
            Card(c, 6, 18, 12, 15);
            Card(c, 18, 18, 12, 15, back);
            Card(c, 30, 18, 12, 15);
            Heart(c, 12, 26, 3, kRed);
            Spade(c, 36, 26, 3, kInk);
            // Only PyramidsPlus adds a gold plus on an ink square in the top right corner.
            if (n == 16) {
                c.Rect(37, 2, 45, 12, kInk);
                c.Rect(39.5, 2.5, 42.5, 11.5, kGold);
                c.Rect(37.5, 5.5, 44.5, 8.5, kGold);
            }
            break;
        }
        case 15:  // Zarvo: a card spinning, with the arrows of its turn
            c.Shape(
                [](double x, double y) {
                    const double d = std::hypot(x - 24, y - 18);
                    // A ring of radius 14 to 16 around (24, 18) with the band within 6 pixels of
                    // its centre row removed, leaving a top and a bottom arc; the arrowheads below
                    // sit at their ends.
                    return d <= 16 && d >= 14 && std::abs(y - 18) > 6;
                },
                kGold);
            c.Polygon({{36, 6}, {44, 8}, {38, 14}}, kGold);
            c.Polygon({{12, 30}, {4, 28}, {10, 22}}, kGold);
            Card(c, 17, 6, 14, 24);
            Heart(c, 24, 17, 4, kRed);
            break;
        case 17: {  // BlockRovant: a field of coloured blocks
            const std::uint32_t colours[] = {kRed, kBlue, kYellow, kGreen, DemoRgb(170, 80, 220)};
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 5; ++col) {
                    const double x = 9 + col * 6, y = 6 + row * 6;
                    // The colour index (row * 2 + col * 3) % 5 keeps neighbours apart; for row 1,
                    // col 2 it is (2 + 6) % 5 = 3, green.
                    c.Box(x, y, x + 6, y + 6, colours[(row * 2 + col * 3) % 5], kInk);
                }
            break;
        }
        case 18:  // Poker: two cards and the chips
            Card(c, 6, 4, 16, 22);
            Heart(c, 14, 13, 4, kRed);
            // The second card goes on after the heart and covers part of it; the spade is drawn on
            // the second card.
            Card(c, 14, 7, 16, 22);
            Spade(c, 22, 17, 4, kInk);
            // Chips stack upward, each covering part of the one below.
            Chip(c, 36, 27, kRed);
            Chip(c, 36, 22, kBlue);
            Chip(c, 36, 17, kGreen);
            break;
        default:
            break;
    }
}

}  // namespace

DemoPicture DemoGameIcon(int n, std::uint32_t border, std::uint32_t top, std::uint32_t bottom, const std::string& name) {
    // The framed panel is the tile of the game's colours; DrawGame then paints the game's drawing
    // over it.
    DemoPicture p = DemoFramedPanel(name, kW, kH, 7, border, top, bottom, false);
    DrawGame(Canvas{p}, n);
    return p;
}
