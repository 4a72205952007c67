// Puzzle's own pictures in Data3.pac: the window with its two fields and the panel between
// them, the eight bubbles (six colours, the bomb, a pale one), the popping, blast and appearing
// frames, the 43 launcher positions, the line, the shot-clock's column, the pause picture and
// button, the level dialog with its button, the minimise button and the Ok of the game's
// message box. The places follow [Puzzle] in data/settings/Game3.ini: keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kHeight = 600;
constexpr int kBubble = 32;
// [Puzzle] Screen and Screen2, the field's size and the bottom falling bubbles vanish at.
constexpr int kField1X = 32, kField2X = 512, kFieldY = 40, kFieldW = 8 * kBubble + 1, kFieldBottom = kHeight - 58;
// [Puzzle] line: 13 rows of 26 pixels.
constexpr int kLine = 338;
constexpr int kCanonSize = 96, kCanonPivotY = kCanonSize - 16;
constexpr int kColumnW = 28, kColumnH = 220;
constexpr int kDialogW = 350, kDialogH = 240, kLevelButtonW = 196, kLevelButtonH = 51;
constexpr double kPi = 3.14159265358979323846;

DemoPicture blank(const std::string& name, int w, int h) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

void put(DemoPicture& p, int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[std::size_t(y) * p.width + x] = c;
}

// The colours of the bubbles 1..8.
constexpr std::array<std::array<int, 3>, 8> kColours{{
    {{220, 50, 50}}, {{60, 190, 70}}, {{50, 100, 230}}, {{235, 205, 40}},
    {{170, 70, 200}}, {{40, 200, 210}}, {{50, 50, 56}}, {{210, 214, 224}},
}};

// A shaded ball of radius R around (CX, CY) in colour C, lit from the top left.
void ball(DemoPicture& p, double cx, double cy, double r, const std::array<int, 3>& c) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
            if (d > r) continue;
            const double light = 1.0 - std::hypot(dx + r * 0.35, dy + r * 0.35) / (r * 1.7);
            const double edge = d > r - 1.2 ? 0.55 : 1.0;
            const auto ch = [&](int v) { return int((v * (0.55 + 0.6 * light) + 90 * std::max(0.0, light - 0.55)) * edge); };
            put(p, x, y, DemoRgb(ch(c[0]), ch(c[1]), ch(c[2])));
        }
    // The shine.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (std::hypot(x + 0.5 - (cx - r * 0.38), y + 0.5 - (cy - r * 0.4)) < r * 0.18) put(p, x, y, DemoRgb(250, 250, 250));
}

DemoPicture bubble(int n) {
    DemoPicture p = blank("bobble" + std::to_string(n) + ".r32", kBubble, kBubble);
    ball(p, 16, 16, 15.5, kColours[std::size_t(n - 1)]);
    if (n == 7) {
        // The bomb's fuse alight.
        for (int k = 0; k < 5; ++k) put(p, 21 + k, 6 - k, DemoRgb(200, 170, 110));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) put(p, 25 + x, y, DemoRgb(255, 200 - y * 30, 40));
    }
    return p;
}

// A ring around the middle from radius R0 to R1 in colour C.
void ring(DemoPicture& p, double r0, double r1, std::uint32_t c) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
            if (d >= r0 && d <= r1) put(p, x, y, c);
        }
}

// The popping: a pale bubble bursting into a ring of drops that fly apart.
DemoPicture pop(int frame) {
    DemoPicture p = blank("out" + std::to_string(frame) + ".r32", kBubble, kBubble);
    const double r = 6 + frame * 1.6;
    for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4 + frame * 0.1;
        const int x = int(16 + std::cos(a) * r), y = int(16 + std::sin(a) * r);
        const int shade = 250 - frame * 25;
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) put(p, x + dx - 1, y + dy - 1, DemoRgb(shade, shade, shade));
    }
    if (frame <= 2) ring(p, 10 - frame, 12 - frame, DemoRgb(240, 240, 250));
    return p;
}

// The blast: a fiery ball growing and going dark.
DemoPicture blast(int frame) {
    DemoPicture p = blank("bomb" + std::to_string(frame) + ".r32", kBubble, kBubble);
    const double outer = 5 + frame * 2.0, inner = std::max(0.0, outer - 4 - frame * 1.5);
    for (int y = 0; y < kBubble; ++y)
        for (int x = 0; x < kBubble; ++x) {
            const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
            if (d > outer || d < inner) continue;
            const double t = (d - inner) / std::max(1.0, outer - inner);
            const int heat = 255 - frame * 18;
            put(p, x, y, DemoRgb(heat, int(heat * (0.9 - 0.6 * t)), int(70 * (1 - t))));
        }
    return p;
}

// A garbage bubble appearing: sparkles closing in on a pale growing ball.
DemoPicture appear(int frame) {
    DemoPicture p = blank("in" + std::to_string(frame) + ".r32", kBubble, kBubble);
    ball(p, 16, 16, 3 + frame * 2.0, {{200, 204, 214}});
    const double r = 15 - frame * 1.5;
    for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 2 + kPi / 4;
        put(p, int(16 + std::cos(a) * r), int(16 + std::sin(a) * r), DemoRgb(255, 255, 200));
    }
    return p;
}

// The launcher at frame F: a dome and a barrel pointing at 153 - 3(F - 1) degrees.
DemoPicture launcher(int frame) {
    DemoPicture p = blank("can" + std::to_string(frame) + ".r32", kCanonSize, kCanonSize);
    const double a = (153 - 3 * (frame - 1)) * kPi / 180;
    const double cx = kCanonSize / 2.0, cy = kCanonPivotY;
    for (int y = 0; y < kCanonSize; ++y)
        for (int x = 0; x < kCanonSize; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Along and across the barrel.
            const double along = dx * std::cos(a) - dy * std::sin(a), across = dx * std::sin(a) + dy * std::cos(a);
            if (along >= 0 && along <= 40 && std::abs(across) <= 5) {
                const int shade = std::abs(across) > 3.5 ? 90 : 170 + int(along);
                put(p, x, y, DemoRgb(shade, shade, shade + 20));
            } else if (along > 40 && along <= 48 && std::abs(across) <= 48 - along) {
                put(p, x, y, DemoRgb(240, 200, 70));
            }
            const double d = std::hypot(dx, dy);
            if (d <= 18 && dy <= 4) put(p, x, y, d > 16 ? DemoRgb(200, 170, 80) : DemoRgb(60 + int(d * 3), 80 + int(d * 3), 150));
        }
    for (int x = int(cx) - 22; x <= int(cx) + 22; ++x)
        for (int y = int(cy) + 4; y < int(cy) + 12; ++y) put(p, x, y, DemoRgb(200, 170, 80));
    return p;
}

DemoPicture line(int frame) {
    DemoPicture p = blank("line" + std::to_string(frame) + ".r32", 8 * kBubble, 4);
    for (int x = 0; x < p.width; ++x)
        if ((x + frame * 4) % 16 < 10)
            for (int y = 0; y < 4; ++y) put(p, x, y, y == 0 || y == 3 ? DemoRgb(150, 30, 30) : DemoRgb(240, 70, 60));
    return p;
}

// The shot-clock: green at the top where it is full, red near the bottom where it runs out.
DemoPicture column() {
    DemoPicture p = blank("column.r32", kColumnW, kColumnH);
    for (int y = 0; y < kColumnH; ++y) {
        const int t = y * 255 / kColumnH;
        for (int x = 2; x < kColumnW - 2; ++x) put(p, x, y, DemoRgb(60 + t * 3 / 4, 210 - t * 3 / 5, 60));
        put(p, 1, y, DemoRgb(250, 240, 200));
    }
    return p;
}

// A field's pit: dark glass from the top to the field's bottom, the launcher's corner below.
void pit(DemoPicture& p, int left) {
    DemoFill(p, left - 5, kFieldY - 5, left + kFieldW + 5, kFieldBottom + 5, DemoRgb(120, 150, 170));
    DemoFill(p, left - 3, kFieldY - 3, left + kFieldW + 3, kFieldBottom + 3, DemoRgb(20, 40, 60));
    for (int y = kFieldY; y < kFieldBottom; ++y) {
        const int shade = (y - kFieldY) * 26 / (kFieldBottom - kFieldY);
        DemoFill(p, left, y, left + kFieldW, y + 1, DemoRgb(8 + shade, 22 + shade, 40 + shade));
    }
}

DemoPicture screen(const RenderedFont& title) {
    DemoPicture p = DemoFeltTable(26, 80, 104);
    pit(p, kField1X);
    pit(p, kField2X);
    // The panel between the fields: the next bubble's tray and the shot-clock's slot.
    DemoFill(p, 304, 44, 496, 560, DemoRgb(18, 52, 74));
    DemoFill(p, 306, 46, 494, 558, DemoRgb(30, 70, 96));
    DemoDrawWord(p, title, "Puzzle", DemoRgb(240, 225, 170), -1, 54);
    DemoFill(p, 376, 92, 424, 140, DemoRgb(120, 150, 170));
    DemoFill(p, 378, 94, 422, 138, DemoRgb(10, 24, 40));
    DemoFill(p, 382, 176, 418, 404, DemoRgb(120, 150, 170));
    DemoFill(p, 384, 178, 416, 402, DemoRgb(10, 24, 40));
    return p;
}

}  // namespace

void DemoGame3(DemoGamePack& pack) {
    const RenderedFont title = RenderFont({"puzzletitle", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 22, 0x00FFFFFF, false, {}});
    const RenderedFont word = RenderFont({"puzzlebutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"puzzlesmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    const RenderedFont big = RenderFont({"puzzlepause", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 28, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(screen(title));
    for (int n = 1; n <= 8; ++n) pics.push_back(bubble(n));
    for (int f = 1; f <= 6; ++f) {
        pics.push_back(pop(f));
        pics.push_back(blast(f));
        pics.push_back(appear(f));
    }
    for (int f = 1; f <= 43; ++f) pics.push_back(launcher(f));
    for (int f = 1; f <= 4; ++f) pics.push_back(line(f));
    pics.push_back(column());
    DemoPicture pause = DemoFramedPanel("pause.r32", 200, 90, 12, DemoRgb(230, 190, 90), DemoRgb(40, 100, 140),
                                        DemoRgb(20, 50, 80), false);
    DemoDrawWord(pause, big, "PAUSE", DemoRgb(255, 240, 190));
    pics.push_back(std::move(pause));
    pics.push_back(DemoFramedPanel("leveldialog.r32", kDialogW, kDialogH, 14, DemoRgb(230, 190, 90),
                                   DemoRgb(40, 100, 140), DemoRgb(20, 50, 80), false));
    for (const bool hover : {true, false}) {
        const std::string state = hover ? "on" : "of";
        pics.push_back(DemoFramedPanel("levelbutton" + state + ".r32", kLevelButtonW, kLevelButtonH, 12,
                                       hover ? DemoRgb(250, 220, 120) : DemoRgb(200, 170, 80),
                                       hover ? DemoRgb(80, 150, 200) : DemoRgb(50, 110, 160),
                                       hover ? DemoRgb(40, 100, 150) : DemoRgb(24, 60, 100), false));
        pics.push_back(DemoDiceButton("pause" + state + ".r32", "Pause", word, hover, 110, 28));
        pics.push_back(DemoDiceButton("minimi" + state + ".r32", "_", small, hover, 24, 24));
        pics.push_back(DemoDiceButton("mbok" + state + ".r32", "Ok", small, hover, 76, 24));
    }
}
