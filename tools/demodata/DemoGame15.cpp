// Zarvo's pack: the hall's frame with the board's field reaching up to just under its lower
// banner and the spinners' light panels; the 16 small (180 x 182) and 9 big (180 x 370) cards, each with
// its cells drawn where games/cards/ZarvoModel.cpp puts them and a word for its effect; the
// cells' three marks, the star, and the spinners' blur frames. The places follow the layout in
// data/settings/Game15.ini: keep them together.
#include "games/cards/ZarvoModel.h"
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr int kCardW = 180, kSmallH = 182, kBigH = 370, kCellW = 33, kCellH = 34;
// The field under the lower banner, and the spinners' row (Game15.ini "Spinner").
constexpr int kFieldLeft = 11, kFieldTop = 120, kFieldRight = 701, kFieldBottom = 689;
constexpr int kSpinX = 396, kSpinY = 160, kSpinW = 46, kSpinH = 56, kSpinGap = 4;

DemoPicture blank(const std::string& name, int w, int h) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), std::vector<std::uint8_t>(std::size_t(w) * h, 0)};
}

// A rounded rectangle filled with a vertical gradient and a rim, into P at (X, Y).
void roundedBox(DemoPicture& p, int x0, int y0, int w, int h, int radius, std::uint32_t rim, std::uint32_t top,
                std::uint32_t bottom) {
    const auto channel = [](std::uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double cx = std::clamp(x + 0.5, double(radius), double(w - radius));
            const double cy = std::clamp(y + 0.5, double(radius), double(h - radius));
            const double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy));
            if (d > radius + 0.5) continue;
            const int px = x0 + x, py = y0 + y;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            const std::size_t i = std::size_t(py) * p.width + px;
            const double t = double(y) / std::max(1, h - 1);
            const std::uint32_t fill = DemoRgb(int(channel(top, 16) * (1 - t) + channel(bottom, 16) * t),
                                               int(channel(top, 8) * (1 - t) + channel(bottom, 8) * t),
                                               int(channel(top, 0) * (1 - t) + channel(bottom, 0) * t));
            p.pixels[i] = d > radius - 2.5 || x < 2 || y < 2 || x >= w - 2 || y >= h - 2 ? rim : fill;
            if (!p.plane.empty())
                p.plane[i] = std::max<std::uint8_t>(p.plane[i], d > radius - 0.5 ? static_cast<std::uint8_t>(std::lround(32 * (radius + 0.5 - d))) : 32);
        }
}

struct Look {
    std::uint32_t rim, top, bottom;
};

Look lookOf(bool small, int kind) {
    static const Look kSmall[] = {
        {DemoRgb(80, 120, 190), DemoRgb(225, 235, 250), DemoRgb(185, 205, 240)},
        {DemoRgb(70, 150, 110), DemoRgb(225, 245, 230), DemoRgb(180, 225, 195)},
        {DemoRgb(170, 110, 60), DemoRgb(250, 235, 215), DemoRgb(235, 205, 170)},
        {DemoRgb(140, 80, 170), DemoRgb(240, 225, 250), DemoRgb(215, 190, 235)},
    };
    if (!small) return {DemoRgb(190, 150, 40), DemoRgb(252, 244, 210), DemoRgb(235, 210, 140)};
    const ZarvoModel::TKind& k = ZarvoModel::KindOf(true, kind);
    if (k.Effect != ZarvoModel::TEffect::None) return {DemoRgb(180, 60, 60), DemoRgb(252, 228, 222), DemoRgb(240, 190, 180)};
    return kSmall[(k.Cells - 1) % 4];
}

const char* effectWord(bool small, int kind) {
    switch (ZarvoModel::KindOf(small, kind).Effect) {
        case ZarvoModel::TEffect::ExtraSpin: return "+1 SPIN";
        case ZarvoModel::TEffect::BonusStar: return "BONUS STAR";
        case ZarvoModel::TEffect::Countdown: return "COUNTDOWN";
        case ZarvoModel::TEffect::Digits: return "DIGITS";
        case ZarvoModel::TEffect::Cycling: return "LUCKY NUMBER";
        case ZarvoModel::TEffect::Share: return "SHARE 35%";
        case ZarvoModel::TEffect::None: return "";
    }
    return "";
}

int wordWidth(const RenderedFont& font, const std::string& word) {
    int w = 0;
    for (const char c : word) w += static_cast<unsigned char>(c) > 32 ? font.advances[static_cast<unsigned char>(c) - 33] : font.spaceAdvance;
    return w;
}

// Where a card's word goes, clear of what the game lays on it: the cells with their rings,
// the countdown, the cycling numbers and the digit spinners. Centred left of Right, at Y.
struct WordPlace {
    int right, y;
};

WordPlace wordPlace(bool small, int kind) {
    if (!small) return {kCardW, kind == 8 ? 14 : 200};
    switch (kind) {
        case 13:
        case 15: return {110, 92};
        case 16: return {kCardW, 108};
        default: return {kCardW, 92};
    }
}

DemoPicture card(bool small, int kind, const RenderedFont& label, const RenderedFont& title) {
    const int h = small ? kSmallH : kBigH;
    DemoPicture p = blank(std::string(small ? "cardsmall" : "cardbig") + std::to_string(kind) + ".r32", kCardW, h);
    const Look look = lookOf(small, kind);
    roundedBox(p, 0, 0, kCardW, h, 10, look.rim, look.top, look.bottom);
    const ZarvoModel::TKind& k = ZarvoModel::KindOf(small, kind);
    // The cells: light boxes with a darker rim where the model puts them.
    for (const ZarvoModel::TPoint& at : k.CellAt)
        roundedBox(p, at.X, at.Y, kCellW, kCellH, 6, DemoRgb(90, 90, 120), DemoRgb(255, 255, 252), DemoRgb(235, 235, 240));
    // The effect's word low in the middle, or the kind's letter for plain cards.
    const std::string word = effectWord(small, kind);
    const std::uint32_t ink = DemoRgb(110, 40, 40);
    if (!word.empty()) {
        const WordPlace at = wordPlace(small, kind);
        DemoDrawWord(p, label, word, ink, (at.right - wordWidth(label, word)) / 2, at.y);
    }
    if (!small && kind == 9) {
        // The share's box.
        roundedBox(p, 13, 152, 139, 42, 8, DemoRgb(150, 60, 60), DemoRgb(255, 250, 240), DemoRgb(245, 230, 215));
    }
    if (small && kind == 1) DemoDrawWord(p, title, "1", DemoRgb(150, 160, 200), 40, 40);
    if (!small && kind == 5) DemoDrawWord(p, title, "JACKPOT", DemoRgb(170, 120, 30), (kCardW - wordWidth(title, "JACKPOT")) / 2, 250);
    return p;
}

// A cell's mark, 7 and 8 pixels out from the cell's corner: 1 a markable cell (green ring),
// 2 any cell under the pointer (gold ring), 3 a markable one under the pointer (green disc).
DemoPicture mark(int frame) {
    const int w = kCellW + 14, h = kCellH + 16;
    DemoPicture p = blank("cell" + std::to_string(frame) + ".r32", w, h);
    const std::uint32_t colour = frame == 2 ? DemoRgb(235, 180, 40) : DemoRgb(40, 170, 80);
    const double cx = w / 2.0, cy = h / 2.0, outer = std::min(w, h) / 2.0 - 1, inner = frame == 3 ? 0 : outer - 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy));
            if (d > outer || d < inner) continue;
            const std::size_t i = std::size_t(y) * w + x;
            p.pixels[i] = frame == 3 && d < outer - 4 ? DemoRgb(120, 220, 140) : colour;
            p.plane[i] = frame == 3 && d < outer - 4 ? 24 : 32;
        }
    return p;
}

bool insideStar(double x, double y) {
    const double rho = std::sqrt(x * x + y * y);
    if (rho > 1) return false;
    const double pi = 3.14159265358979323846, spike = 2 * pi / 5;
    double a = std::fmod(std::atan2(x, -y) + 2 * pi, spike);
    a = std::min(a, spike - a) / (spike / 2);
    return rho <= 1 / (1 + a * (1 / 0.42 - 1));
}

DemoPicture star() {
    const int n = 40;
    DemoPicture p = blank("star.r32", n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int in = 0, core = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double u = (x + (sx + 0.5) / 4 - n / 2.0) / (n / 2.0 - 1), v = (y + (sy + 0.5) / 4 - n / 2.0) / (n / 2.0 - 1);
                    in += insideStar(u, v);
                    core += insideStar(u / 0.8, v / 0.8);
                }
            if (!in) continue;
            const std::size_t i = std::size_t(y) * n + x;
            p.pixels[i] = core ? DemoRgb(250, 205, 50) : DemoRgb(170, 110, 20);
            p.plane[i] = static_cast<std::uint8_t>(in * 2);
        }
    return p;
}

// A blur frame of a spinner: streaks of the digits running past, shifted by the frame.
DemoPicture motion(const std::string& name, int w, int h, int frame, const RenderedFont& font) {
    DemoPicture p = blank(name, w, h);
    roundedBox(p, 0, 0, w, h, 6, DemoRgb(90, 100, 150), DemoRgb(235, 238, 250), DemoRgb(200, 205, 230));
    for (int k = -1; k <= 1; ++k) {
        const std::string digit = std::to_string((frame * 3 + k + 10) % 9 + 1);
        DemoDrawWord(p, font, digit, DemoRgb(110, 120, 170), (w - wordWidth(font, digit)) / 2,
                     h / 2 - font.height / 2 + k * (font.height + 2) + (frame * 7) % (font.height / 2 + 1));
    }
    for (int y = 0; y < h; y += 3)
        for (int x = 3; x < w - 3; ++x) {
            std::uint32_t& px = p.pixels[std::size_t(y) * w + x];
            if (px) px = DemoRgb(215, 220, 240);
        }
    return p;
}

// The field under the lower banner, and light panels under the spinners.
void field(DemoGamePack& pack) {
    DemoPicture* screen = DemoHallScreen(pack, kFieldRight, kFieldBottom);
    if (!screen) return;
    DemoPicture& p = *screen;
    for (int y = kFieldTop; y < kFieldBottom; ++y)
        for (int x = kFieldLeft; x < kFieldRight; ++x) {
            const int shade = 30 - (y - kFieldTop) * 30 / (kFieldBottom - kFieldTop);
            const bool rim = y == kFieldTop || y == kFieldBottom - 1 || x == kFieldLeft || x == kFieldRight - 1;
            p.pixels[std::size_t(y) * p.width + x] = rim ? DemoRgb(150, 125, 70) : DemoRgb(24 + shade / 2, 28 + shade / 2, 70 + shade);
        }
    roundedBox(p, kSpinX - 8, kSpinY - 8, 6 * kSpinW + 5 * kSpinGap + 16, kSpinH + 16, 10, DemoRgb(200, 170, 80),
               DemoRgb(60, 60, 120), DemoRgb(40, 40, 90));
    for (int i = 0; i < 6; ++i)
        roundedBox(p, kSpinX + i * (kSpinW + kSpinGap), kSpinY, kSpinW, kSpinH, 6, DemoRgb(120, 130, 180),
                   DemoRgb(250, 250, 255), DemoRgb(220, 224, 240));
}

}  // namespace

void DemoGame15(DemoGamePack& pack) {
    DemoHallFrame(pack);
    field(pack);
    const RenderedFont label = RenderFont({"zarvolabel", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    const RenderedFont title = RenderFont({"zarvotitle", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 26, 0x00FFFFFF, false, {}});
    const RenderedFont digit = RenderFont({"zarvodigit", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 18, 0x00FFFFFF, false, {}});
    for (int kind = 1; kind <= ZarvoModel::SmallKinds; ++kind) pack.pictures.push_back(card(true, kind, label, title));
    for (int kind = 1; kind <= ZarvoModel::BigKinds; ++kind) pack.pictures.push_back(card(false, kind, label, title));
    for (int frame = 1; frame <= 3; ++frame) pack.pictures.push_back(mark(frame));
    pack.pictures.push_back(star());
    for (int frame = 1; frame <= 9; ++frame)
        pack.pictures.push_back(motion("motion" + std::to_string(frame) + ".r32", kSpinW, kSpinH, frame, digit));
    for (int frame = 1; frame <= 7; ++frame)
        pack.pictures.push_back(motion("smallmotion" + std::to_string(frame) + ".r32", 40, 50, frame, digit));
}
