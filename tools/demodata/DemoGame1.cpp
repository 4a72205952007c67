// Quadrel's own pictures in Data1.pac: the window with its two wells and the panel between
// them, the nine tiles, the weight's and the explosion's frames, the two status pictures,
// the pause picture, the level dialog with its button, the buttons and the ready box, and
// the Ok of the game's message box. The wells' and the panel's places follow [Tris] in
// data/settings/Game1.ini: keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kCell = 16, kColumns = 12, kRows = 26;
// [Tris] Player1 and Player2, the next pieces' places ([Tris] Preview1/2) and the status bar.
constexpr int kWell1X = 16, kWell2X = 432, kWellY = 48;
constexpr int kPreview1X = 232, kPreview2X = 336, kPreviewY = 84, kPreviewSize = 72;
constexpr int kStatusX = 224, kStatusY = 232, kStatusW = 192, kStatusH = 14;
constexpr int kDialogW = 350, kDialogH = 240, kLevelButtonW = 196, kLevelButtonH = 51;

DemoPicture blank(const std::string& name, int w, int h) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

std::uint32_t Shade(int r, int g, int b, int by) { return DemoRgb(r + by, g + by, b + by); }

// A well's pit: dark, with a faint line between the cells, in a bevelled frame.
void pit(DemoPicture& p, int left, int top) {
    const int w = kColumns * kCell, h = kRows * kCell;
    DemoFill(p, left - 5, top - 5, left + w + 5, top + h + 5, DemoRgb(120, 130, 170));
    DemoFill(p, left - 3, top - 3, left + w + 3, top + h + 3, DemoRgb(30, 34, 56));
    for (int y = 0; y < h; ++y) {
        const int shade = y * 14 / h;
        DemoFill(p, left, top + y, left + w, top + y + 1, DemoRgb(12 + shade, 14 + shade, 28 + shade));
    }
    const std::uint32_t line = DemoRgb(24, 28, 48);
    for (int c = 1; c < kColumns; ++c) DemoFill(p, left + c * kCell, top, left + c * kCell + 1, top + h, line);
    for (int r = 1; r < kRows; ++r) DemoFill(p, left, top + r * kCell, left + w, top + r * kCell + 1, line);
}

DemoPicture screen() {
    DemoPicture p = blank("screen.r32", kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const int shade = 24 - y * 36 / kHeight;
        DemoFill(p, 0, y, kWidth, y + 1, DemoRgb(34 + shade, 44 + shade, 86 + shade));
    }
    const std::uint32_t gold = DemoRgb(200, 170, 80);
    DemoFill(p, 0, 0, kWidth, 4, gold);
    DemoFill(p, 0, kHeight - 4, kWidth, kHeight, gold);
    DemoFill(p, 0, 0, 4, kHeight, gold);
    DemoFill(p, kWidth - 4, 0, kWidth, kHeight, gold);
    pit(p, kWell1X, kWellY);
    pit(p, kWell2X, kWellY);
    // The panel between the wells, the two next pieces' trays and the status bar's slot.
    DemoFill(p, 220, 52, 420, 460, DemoRgb(26, 32, 62));
    DemoFill(p, 222, 54, 418, 458, DemoRgb(40, 48, 88));
    for (const int x : {kPreview1X, kPreview2X}) {
        DemoFill(p, x - 2, kPreviewY - 2, x + kPreviewSize + 2, kPreviewY + kPreviewSize + 2, DemoRgb(120, 130, 170));
        DemoFill(p, x, kPreviewY, x + kPreviewSize, kPreviewY + kPreviewSize, DemoRgb(14, 16, 32));
    }
    DemoFill(p, kStatusX - 2, kStatusY - 2, kStatusX + kStatusW + 2, kStatusY + kStatusH + 2, DemoRgb(120, 130, 170));
    DemoFill(p, kStatusX, kStatusY, kStatusX + kStatusW, kStatusY + kStatusH, DemoRgb(14, 16, 32));
    return p;
}

// The colours of the tiles 1..9: the seven pieces, the weight's steel and the bomb's iron.
constexpr std::array<std::array<int, 3>, 9> kTiles{{
    {{230, 200, 40}}, {{160, 60, 190}}, {{40, 190, 210}}, {{235, 130, 30}}, {{50, 90, 220}},
    {{60, 180, 70}}, {{210, 50, 50}}, {{150, 156, 166}}, {{70, 70, 76}},
}};

// A bevelled block: light on the top and left, dark on the bottom and right.
void block(DemoPicture& p, int ox, int oy, int size, const std::array<int, 3>& c) {
    DemoFill(p, ox, oy, ox + size, oy + size, Shade(c[0], c[1], c[2], -70));
    DemoFill(p, ox, oy, ox + size - 1, oy + size - 1, Shade(c[0], c[1], c[2], 60));
    DemoFill(p, ox + 1, oy + 1, ox + size - 1, oy + size - 1, Shade(c[0], c[1], c[2], -35));
    DemoFill(p, ox + 1, oy + 1, ox + size - 2, oy + size - 2, DemoRgb(c[0], c[1], c[2]));
    DemoFill(p, ox + 3, oy + 3, ox + size / 2, oy + 5, Shade(c[0], c[1], c[2], 45));
}

// The weight: a steel block with a trapezoid and its handle, smaller and dimmer by Fade
// (0 the weight itself).
DemoPicture weight(const std::string& name, int fade) {
    DemoPicture p = blank(name, kCell, kCell);
    DemoFill(p, 0, 0, kCell, kCell, DemoRgb(30 + fade * 4, 30 + fade * 4, 40 + fade * 4));
    const int shrink = fade / 2, top = 4 + fade;
    const std::uint32_t steel = DemoRgb(200 - fade * 12, 204 - fade * 12, 214 - fade * 12);
    for (int y = top; y < 15; ++y) {
        const int half = 3 + (y - top) / 2 - shrink;
        if (half > 0) DemoFill(p, 8 - half, y, 8 + half, y + 1, steel);
    }
    if (fade < 6) {
        DemoFill(p, 6, top - 3, 10, top - 2, steel);
        DemoFill(p, 5, top - 2, 6, top, steel);
        DemoFill(p, 10, top - 2, 11, top, steel);
    }
    // Dust thrown up as it sinks.
    for (int k = 0; k < fade; ++k) p.pixels[std::size_t(14 - (k * 5) % 6) * kCell + (k * 7 + 2) % kCell] = DemoRgb(220, 210, 180);
    return p;
}

// The bomb: an iron ball with its fuse alight.
DemoPicture bomb(const std::string& name) {
    DemoPicture p = blank(name, kCell, kCell);
    DemoFill(p, 0, 0, kCell, kCell, DemoRgb(40, 30, 30));
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const double d = std::hypot(x - 7.5, y - 9.0);
            if (d <= 5.6) p.pixels[std::size_t(y) * kCell + x] = d < 2.5 && x < 7 && y < 9 ? DemoRgb(130, 130, 140) : DemoRgb(20, 20, 24);
        }
    DemoFill(p, 10, 2, 11, 5, DemoRgb(200, 170, 110));
    DemoFill(p, 11, 1, 13, 3, DemoRgb(255, 200, 40));
    p.pixels[std::size_t(0) * kCell + 13] = DemoRgb(255, 240, 160);
    return p;
}

// A frame of the explosion over 3 x 3 cells: a fiery ring that grows and fades, the rest
// transparent.
DemoPicture blast(int frame) {
    const int size = 3 * kCell;
    DemoPicture p = blank("explode" + std::to_string(frame) + ".r32", size, size);
    const double outer = 6 + frame * 2.6, inner = std::max(0.0, outer - 7 - frame);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - 23.5, y - 23.5);
            if (d > outer || d < inner) continue;
            const double t = (d - inner) / std::max(1.0, outer - inner);
            const int heat = 255 - frame * 14;
            p.pixels[std::size_t(y) * size + x] = DemoRgb(heat, int(heat * (0.9 - 0.6 * t)), int(80 * (1 - t)));
        }
    return p;
}

DemoPicture bar(const std::string& name, std::uint32_t top, std::uint32_t bottom) {
    DemoPicture p = blank(name, kStatusW, kStatusH);
    for (int y = 0; y < kStatusH; ++y) DemoFill(p, 0, y, kStatusW, y + 1, y < kStatusH / 2 ? top : bottom);
    DemoFill(p, 0, 2, kStatusW, 3, DemoRgb(255, 255, 255));
    return p;
}

}  // namespace

void DemoGame1(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"quadrelbutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"quadrelsmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    const RenderedFont big = RenderFont({"quadrelpause", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 28, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(screen());
    for (int v = 1; v <= 7; ++v) {
        DemoPicture tile = blank("brick" + std::to_string(v) + ".r32", kCell, kCell);
        block(tile, 0, 0, kCell, kTiles[std::size_t(v - 1)]);
        pics.push_back(std::move(tile));
    }
    pics.push_back(weight("brick8.r32", 0));
    pics.push_back(bomb("brick9.r32"));
    for (int f = 1; f <= 10; ++f) pics.push_back(weight("weight" + std::to_string(f) + ".r32", f - 1));
    for (int f = 1; f <= 8; ++f) pics.push_back(blast(f));
    // My share of the bar on the left in green, the opponent's on the right in red.
    pics.push_back(bar("status.r32", DemoRgb(220, 70, 60), DemoRgb(160, 40, 36)));
    pics.push_back(bar("status2.r32", DemoRgb(90, 210, 90), DemoRgb(40, 150, 50)));
    DemoPicture pause = DemoFramedPanel("pause.r32", 170, 80, 12, DemoRgb(230, 190, 90), DemoRgb(60, 80, 150),
                                        DemoRgb(30, 40, 90), false);
    DemoDrawWord(pause, big, "PAUSE", DemoRgb(255, 240, 190));
    pics.push_back(std::move(pause));
    pics.push_back(DemoFramedPanel("leveldialog.r32", kDialogW, kDialogH, 14, DemoRgb(230, 190, 90),
                                   DemoRgb(50, 64, 120), DemoRgb(26, 32, 70), false));
    for (const bool hover : {true, false}) {
        const std::string state = hover ? "on" : "of";
        pics.push_back(DemoFramedPanel("levelbutton" + state + ".r32", kLevelButtonW, kLevelButtonH, 12,
                                       hover ? DemoRgb(250, 220, 120) : DemoRgb(200, 170, 80),
                                       hover ? DemoRgb(90, 130, 200) : DemoRgb(60, 90, 150),
                                       hover ? DemoRgb(50, 80, 140) : DemoRgb(30, 50, 100), false));
        pics.push_back(DemoDiceButton("pause2" + state + ".r32", "Pause", word, hover, 110, 28));
        pics.push_back(DemoDiceButton("minimi" + state + ".r32", "_", small, hover, 24, 24));
        pics.push_back(DemoDiceButton("quit" + state + ".r32", "X", small, hover, 24, 24));
        pics.push_back(DemoDiceButton("mbok" + state + ".r32", "Ok", small, hover, 76, 24));
        for (const bool checked : {false, true})
            pics.push_back(DemoCheckBox(std::string(checked ? "chekon" : "chekof") + state + ".r32", hover, checked));
    }
}
