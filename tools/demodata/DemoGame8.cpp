// Spades' own pictures in Data8.pac beside the card pictures: the window's background, the
// green cloth the hands and tricks lie on, the field with the score rows, banners and chat,
// the bid board, the seat marker's arrow (pointing down; the window turns it towards each
// seat), the message box and the buttons. The cloth and the field follow [Spades] in data/settings/Game8.ini:
// keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1000, kHeight = 700;
constexpr int kCloth = 680;
constexpr int kFieldW = 290, kFieldH = 680;
// The seat rows of the field, from the window's top (the field stands 10 pixels down).
constexpr int kFirstRow = 160, kRowStep = 88;

void put(DemoPicture& p, int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[std::size_t(y) * p.width + x] = colour;
}

DemoPicture background(const RenderedFont& title) {
    DemoPicture p{"screen.r32", kWidth, kHeight, std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight), {}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool frame = x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4;
            // Dark wood: a gradient with a faint grain.
            const int grain = int(6 * std::sin(y * 0.9 + std::sin(x * 0.05) * 3));
            const int shade = 30 - y * 20 / kHeight + grain;
            put(p, x, y, frame ? DemoRgb(200, 170, 80) : DemoRgb(70 + shade, 40 + shade / 2, 22 + shade / 3));
        }
    DemoDrawWord(p, title, "Spades", DemoRgb(240, 225, 170), 720, 12);
    return p;
}

// The felt: a rounded square, lighter in the middle, with a gold line inside its edge.
DemoPicture cloth() {
    DemoPicture p{"cloth.r32", kCloth, kCloth, std::vector<std::uint32_t>(std::size_t(kCloth) * kCloth, 0), {}};
    const double mid = kCloth / 2.0, radius = 48;
    for (int y = 0; y < kCloth; ++y)
        for (int x = 0; x < kCloth; ++x) {
            const double cx = std::clamp(x + 0.5, radius, kCloth - radius), cy = std::clamp(y + 0.5, radius, kCloth - radius);
            const double edge = radius - std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (edge < 0) continue;
            const double d = std::hypot(x + 0.5 - mid, y + 0.5 - mid) / mid;
            const int light = int(40 * (1 - std::min(1.0, d)));
            std::uint32_t c = DemoRgb(20 + light / 2, 96 + light, 48 + light / 2);
            // Edge is the distance in from the outline (up to the radius): a darker rim, then a
            // thin gold line a little inside it.
            if (edge < 8) c = DemoRgb(12, 60, 30);
            if (std::abs(edge - 16) < 1.0) c = DemoRgb(190, 160, 80);
            put(p, x, y, c);
        }
    return p;
}

// The field: a framed panel with a line between the seats' rows.
DemoPicture field() {
    DemoPicture p = DemoFramedPanel("field.r32", kFieldW, kFieldH, 10, DemoRgb(200, 170, 80), DemoRgb(34, 64, 44),
                                    DemoRgb(18, 38, 26), false);
    // Each under a seat's row, just above the next name (the field stands 10 pixels down).
    for (int r = 1; r <= 4; ++r) {
        const int y = kFirstRow + kRowStep * r - 1 - 10;
        for (int x = 12; x < kFieldW - 12; ++x) put(p, x, y, DemoRgb(120, 110, 60));
    }
    return p;
}

// The game's message box, taller than the other games': the hand's scores take a line for
// each seat below the hand's line ("8_Messagetext" in data/settings/Game8.ini fills it).
DemoPicture messageBox() {
    return DemoFramedPanel("message.r32", 300, 220, 12, DemoRgb(230, 190, 90), DemoRgb(20, 80, 40),
                           DemoRgb(20 / 3, 80 / 3, 40 / 3), true);
}

DemoPicture bidBoard() {
    return DemoFramedPanel("bidboard.r32", 360, 300, 18, DemoRgb(230, 190, 90), DemoRgb(60, 90, 140),
                           DemoRgb(24, 40, 80), true);
}

// A gold arrow pointing down, its edge smoothed through the plane.
DemoPicture selector() {
    const int n = 40, sub = 4;
    DemoPicture p{"selector.r32", n, n, std::vector<std::uint32_t>(std::size_t(n) * n, 0),
                  std::vector<std::uint8_t>(std::size_t(n) * n, 0)};
    const auto inside = [n](double x, double y) {
        const double mid = n / 2.0;
        const bool shaft = std::abs(x - mid) < 6 && y > 4 && y < 22;
        const bool head = y >= 20 && y < 36 && std::abs(x - mid) < (36 - y) * 1.1;
        return shaft || head;
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int covered = 0;
            for (int sy = 0; sy < sub; ++sy)
                for (int sx = 0; sx < sub; ++sx) covered += inside(x + (sx + 0.5) / sub, y + (sy + 0.5) / sub);
            if (!covered) continue;
            const std::size_t i = std::size_t(y) * n + x;
            p.pixels[i] = DemoRgb(250, 200 - y * 2, 60);
            p.plane[i] = static_cast<std::uint8_t>((covered * 32 + sub * sub / 2) / (sub * sub));
        }
    return p;
}

}  // namespace

void DemoGame8(DemoGamePack& pack) {
    DemoGame8Cards(pack);
    const RenderedFont title = RenderFont({"spadestitle", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 22, 0x00FFFFFF, false, {}});
    const RenderedFont word = RenderFont({"spadesbutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"spadessmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(background(title));
    pics.push_back(cloth());
    pics.push_back(field());
    pics.push_back(bidBoard());
    pics.push_back(selector());
    pics.push_back(messageBox());
    DemoAddDiceControls(pack, word, small, {{"bid", "Bid"}, {"minimi", "_"}});
}
