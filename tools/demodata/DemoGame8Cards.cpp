// The card pictures of Data8.pac, drawn by code: the back at eighteen angles from 0 to 85
// degrees, thirteen faces for each suit and the trick mark. Every picture is a square
// canvas that holds the card at any angle, centred, so that turning a picture by a quarter
// keeps the card where it was; the card's outline is smoothed through the alpha plane.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kCanvas = 112;             // holds the 64 x 90 card at every angle
constexpr int kCardW = 64, kCardH = 90;  // the card itself
constexpr int kCorner = 6;
constexpr int kBacks = 18;               // 0, 5, ..., 85 degrees
constexpr int kSub = 4;                  // sub-samples a side for smooth edges
constexpr double kPi = 3.14159265358979323846;

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
    const auto ch = [&](int shift) {
        const double x = double((a >> shift) & 0xFF) * (1 - t) + double((b >> shift) & 0xFF) * t;
        return int(std::lround(x));
    };
    return DemoRgb(ch(16), ch(8), ch(0));
}

// Inside the card's rounded outline, in card coordinates (0..kCardW, 0..kCardH).
bool insideCard(double u, double v) {
    if (u < 0 || v < 0 || u > kCardW || v > kCardH) return false;
    const double cx = std::clamp(u, double(kCorner), double(kCardW - kCorner));
    const double cy = std::clamp(v, double(kCorner), double(kCardH - kCorner));
    return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= kCorner * kCorner;
}

// The back's pattern: a white rim, then a red field with a lighter lattice and a ring in
// the middle, so a turned back shows which way it lies.
std::uint32_t backColour(double u, double v) {
    const std::uint32_t rim = DemoRgb(245, 242, 235), field = DemoRgb(150, 24, 36), line = DemoRgb(205, 70, 70);
    if (u < 4 || v < 4 || u > kCardW - 4 || v > kCardH - 4) return rim;
    const double du = u - kCardW / 2.0, dv = v - kCardH / 2.0;
    const double ring = std::sqrt(du * du + dv * dv);
    if (ring > 12 && ring < 15) return DemoRgb(240, 200, 90);
    if (v < 14) return DemoRgb(240, 200, 90);  // the top band marks the card's head
    const double a = std::fmod(u + v + 400, 10.0), b = std::fmod(u - v + 400, 10.0);
    return (a < 1.5 || b < 1.5) ? line : field;
}

// The card turned by Degrees about the canvas centre, as colour and coverage.
DemoPicture drawTurned(const std::string& name, double degrees,
                       const std::function<std::uint32_t(double u, double v)>& colour) {
    DemoPicture p{name, kCanvas, kCanvas, std::vector<std::uint32_t>(std::size_t(kCanvas) * kCanvas, 0),
                  std::vector<std::uint8_t>(std::size_t(kCanvas) * kCanvas, 0)};
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    const double mid = kCanvas / 2.0;
    const auto toCard = [&](double x, double y, double& u, double& v) {
        // Screen y runs down, so a positive angle turns the card clockwise.
        const double dx = x - mid, dy = y - mid;
        u = c * dx + s * dy + kCardW / 2.0;
        v = -s * dx + c * dy + kCardH / 2.0;
    };
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x) {
            int covered = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    double u, v;
                    toCard(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub, u, v);
                    covered += insideCard(u, v);
                }
            if (!covered) continue;
            double u, v;
            toCard(x + 0.5, y + 0.5, u, v);
            u = std::clamp(u, 0.5, kCardW - 0.5);
            v = std::clamp(v, 0.5, kCardH - 0.5);
            const std::size_t i = std::size_t(y) * kCanvas + x;
            p.pixels[i] = colour(u, v);
            p.plane[i] = static_cast<std::uint8_t>((covered * 32 + kSub * kSub / 2) / (kSub * kSub));
            if (!p.plane[i]) p.pixels[i] = 0;
        }
    return p;
}

// Suit shapes on a unit square (-1..1 both ways, y down): 1 spades, 2 hearts, 3 clubs,
// 4 diamonds.
bool circle(double x, double y, double cx, double cy, double r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }
bool triangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    const auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    const double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}
bool insideSuit(int suit, double x, double y) {
    switch (suit) {
    case 1:  // a heart upside down on a stem
        return circle(x, y, -0.46, 0.12, 0.46) || circle(x, y, 0.46, 0.12, 0.46) ||
               triangle(x, y, -0.9, 0.0, 0.9, 0.0, 0, -1) || triangle(x, y, 0, 0.3, -0.36, 1, 0.36, 1);
    case 2:
        return circle(x, y, -0.46, -0.3, 0.48) || circle(x, y, 0.46, -0.3, 0.48) ||
               triangle(x, y, -0.92, -0.12, 0.92, -0.12, 0, 1);
    case 3:
        return circle(x, y, 0, -0.5, 0.4) || circle(x, y, -0.48, 0.1, 0.4) || circle(x, y, 0.48, 0.1, 0.4) ||
               circle(x, y, 0, 0, 0.25) || triangle(x, y, 0, 0.1, -0.34, 1, 0.34, 1);
    default:
        return std::abs(x) / 0.78 + std::abs(y) <= 1;
    }
}
std::uint32_t suitInk(int suit) { return suit == 2 || suit == 4 ? DemoRgb(200, 20, 30) : DemoRgb(20, 20, 28); }

// A card-sized picture (colour only) that the turned drawing samples.
struct Face {
    int w = kCardW, h = kCardH;
    std::vector<std::uint32_t> px = std::vector<std::uint32_t>(std::size_t(w) * h, DemoRgb(252, 250, 244));
    std::uint32_t& at(int x, int y) { return px[std::size_t(y) * w + x]; }
    // A suit symbol of Size pixels centred on (Cx, Cy), smoothed by sub-sampling.
    void symbol(int suit, double cx, double cy, double size) {
        const int x0 = std::max(0, int(cx - size / 2) - 1), x1 = std::min(w, int(cx + size / 2) + 2);
        const int y0 = std::max(0, int(cy - size / 2) - 1), y1 = std::min(h, int(cy + size / 2) + 2);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int n = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx)
                        n += insideSuit(suit, (x + (sx + 0.5) / kSub - cx) * 2 / size, (y + (sy + 0.5) / kSub - cy) * 2 / size);
                if (n) at(x, y) = mix(at(x, y), suitInk(suit), double(n) / (kSub * kSub));
            }
    }
    void text(const RenderedFont& font, const std::string& word, std::uint32_t colour, int x, int y) {
        DemoPicture p{"", w, h, px, {}};
        DemoDrawWord(p, font, word, colour, x, y);
        px = std::move(p.pixels);
    }
    void frame(int x0, int y0, int x1, int y1, std::uint32_t colour) {
        for (int x = x0; x < x1; ++x) at(x, y0) = at(x, y1 - 1) = colour;
        for (int y = y0; y < y1; ++y) at(x0, y) = at(x1 - 1, y) = colour;
    }
};

const char* const kRanks[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

int wordWidth(const RenderedFont& font, const std::string& word) {
    int w = 0;
    for (const char c : word) w += static_cast<unsigned char>(c) > 32 ? font.advances[static_cast<unsigned char>(c) - 33] : font.spaceAdvance;
    return w;
}

Face drawFace(int suit, int value, const RenderedFont& rank, const RenderedFont& court, int w = kCardW,
              int h = kCardH) {
    Face f{w, h};
    f.frame(0, 0, w, h, DemoRgb(150, 150, 150));
    const std::string r = kRanks[value];
    const std::uint32_t ink = suitInk(suit);
    // The value and suit in both corners, the lower ones as they read from across the table.
    f.text(rank, r, ink, 4, 3);
    f.symbol(suit, 4 + 5, 3 + rank.height + 5, 11);
    f.text(rank, r, ink, w - 4 - wordWidth(rank, r), h - 3 - rank.height - 12);
    f.symbol(suit, w - 4 - 5, h - 3 - 5, 11);
    if (value >= 11) {
        const std::uint32_t gold = DemoRgb(215, 170, 60);
        f.frame(16, 20, w - 16, h - 20, gold);
        f.frame(17, 21, w - 17, h - 21, gold);
        f.text(court, r, ink, (w - wordWidth(court, r)) / 2, h / 2 - court.height + 6);
        f.symbol(suit, w / 2.0, h / 2.0 + 14, 16);
    } else {
        f.symbol(suit, w / 2.0, h / 2.0, value == 1 ? 34 : 26);
    }
    return f;
}

// The trick mark drawn over small backs: a gold disc with a white plus.
DemoPicture overtrick() {
    const int n = 55;
    DemoPicture p{"overtrick.r32", n, n, std::vector<std::uint32_t>(std::size_t(n) * n, 0),
                  std::vector<std::uint8_t>(std::size_t(n) * n, 0)};
    const double mid = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int covered = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    covered += circle(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub, mid, mid, 11);
            if (!covered) continue;
            const std::size_t i = std::size_t(y) * n + x;
            const bool plus = (std::abs(x + 0.5 - mid) < 2 && std::abs(y + 0.5 - mid) < 7) ||
                              (std::abs(y + 0.5 - mid) < 2 && std::abs(x + 0.5 - mid) < 7);
            p.pixels[i] = plus ? DemoRgb(255, 255, 255) : DemoRgb(230, 180, 40);
            p.plane[i] = static_cast<std::uint8_t>((covered * 32 + 8) / 16);
        }
    return p;
}

}  // namespace

void DemoGame8Cards(DemoGamePack& pack) {
    for (int i = 0; i < kBacks; ++i)
        pack.pictures.push_back(drawTurned("back_" + twoDigits(i + 1) + ".r32", i * 90.0 / kBacks, backColour));
    const RenderedFont rank = RenderFont({"cardrank", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 14, 0x00FFFFFF, false, {}});
    const RenderedFont court = RenderFont({"cardcourt", TAV_FONT_DIR "/DejaVuSerif-Bold.ttf", 26, 0x00FFFFFF, false, {}});
    for (int suit = 1; suit <= 4; ++suit)
        for (int value = 1; value <= 13; ++value) {
            Face face = drawFace(suit, value, rank, court);
            pack.pictures.push_back(drawTurned(std::to_string(suit) + "b_" + twoDigits(value) + ".r32", 0,
                                               [&face](double u, double v) {
                                                   return face.at(std::min(int(u), kCardW - 1), std::min(int(v), kCardH - 1));
                                               }));
        }
    pack.pictures.push_back(overtrick());
}

namespace {

// A five-pointed star on the unit square, point up: the rim runs straight from each point to
// the inner corners between them.
bool insideStar(double x, double y) {
    const double rho = std::sqrt(x * x + y * y);
    if (rho > 1) return false;
    const double spike = 2 * kPi / 5;
    double a = std::fmod(std::atan2(x, -y) + 2 * kPi, spike);
    a = std::min(a, spike - a) / (spike / 2);  // 0 at a point, 1 between two
    const double inner = 0.42;
    return rho <= 1 / (1 + a * (1 / inner - 1));
}

// The joker: JOKER down both corners, a star in the middle; a suit's joker shows its suit in
// the star and in the corners, in its ink.
Face drawJoker(int suit, const RenderedFont& rank, int w, int h) {
    Face f{w, h};
    f.frame(0, 0, w, h, DemoRgb(150, 150, 150));
    const std::uint32_t ink = suit ? suitInk(suit) : DemoRgb(170, 30, 120);
    const std::string word = "JOKER";
    const int step = rank.height - 3;
    for (std::size_t k = 0; k < word.size(); ++k) {
        const std::string letter(1, word[k]);
        f.text(rank, letter, ink, 4, 3 + int(k) * step);
        f.text(rank, letter, ink, w - 4 - wordWidth(rank, letter), h - 3 - rank.height - int(word.size() - 1 - k) * step);
    }
    const double cx = w / 2.0, cy = h / 2.0, size = std::min(w, h) * 0.62;
    const std::uint32_t gold = DemoRgb(235, 185, 50), rim = DemoRgb(150, 100, 20);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int in = 0, core = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double u = (x + (sx + 0.5) / kSub - cx) * 2 / size, v = (y + (sy + 0.5) / kSub - cy) * 2 / size;
                    in += insideStar(u, v);
                    core += insideStar(u / 0.86, v / 0.86);
                }
            if (in) f.at(x, y) = mix(f.at(x, y), rim, double(in) / (kSub * kSub));
            if (core) f.at(x, y) = mix(f.at(x, y), gold, double(core) / (kSub * kSub));
        }
    if (suit) f.symbol(suit, cx, cy + 2, size * 0.42);
    return f;
}

}  // namespace

DemoPicture DemoCardFace(const std::string& name, int suit, int value, int w, int h) {
    static const RenderedFont rank = RenderFont({"cardrank", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 14, 0x00FFFFFF, false, {}});
    static const RenderedFont court =
        RenderFont({"cardcourt", TAV_FONT_DIR "/DejaVuSerif-Bold.ttf", 26, 0x00FFFFFF, false, {}});
    const Face face = value ? drawFace(suit, value, rank, court, w, h) : drawJoker(suit, rank, w, h);
    DemoPicture p{name, w, h, face.px, std::vector<std::uint8_t>(std::size_t(w) * h, 32)};
    // The rounded corners: outside the corner's circle is clear, its rim half covered.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double cx = std::clamp(x + 0.5, double(kCorner), double(w - kCorner));
            const double cy = std::clamp(y + 0.5, double(kCorner), double(h - kCorner));
            const double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy));
            const std::size_t i = std::size_t(y) * w + x;
            if (d > kCorner + 0.5) {
                p.pixels[i] = 0;
                p.plane[i] = 0;
            } else if (d > kCorner - 0.5) {
                p.plane[i] = static_cast<std::uint8_t>(std::lround(32 * (kCorner + 0.5 - d)));
                if (!p.plane[i]) p.pixels[i] = 0;
            }
        }
    return p;
}
