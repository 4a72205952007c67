// Painted's own pictures in Data5.pac: the table with its 25-row sheet, the five colours of
// dice (each face rolling, plain and highlighted), the roll indicator, the turn bars and
// the buttons; and the drawing of dice, buttons and lamps that the newer dice games' packs
// share. The grid follows the sheet's layout in data/settings/Game5.ini: keep the two
// together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
// [Painted] Painted: left, top, title height, row height, name, maximum and player columns.
constexpr int kLeft = 16, kTop = 40, kTitle = 22, kRow = 20, kNameW = 150, kMaxW = 50, kSeatW = 72;
// The sheet is 25 rows of kRow each, so its bottom edge is at 40 + 22 + 25 * 20 = 562, inside the
// 600-pixel screen.
constexpr int kRows = 25;

// The colours 1..5 of the faces: red, yellow, green, blue, violet (as the row names say).
constexpr std::array<std::array<int, 3>, 5> kFaceColours{{
    {{200, 40, 40}}, {{230, 200, 40}}, {{40, 160, 60}}, {{40, 80, 200}}, {{140, 50, 170}},
}};

// Computed rows keep the normal row height here and are only set apart by a darker band.
bool computedRow(int row) { return row == 7 || row == 8 || row == 14 || row == 15 || row == 25; }

// Every pixel starts at 0. DemoDie copies only nonzero pixels, so 0 counts as unpainted.
DemoPicture blank(const std::string& name, int w, int h) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

// The felt, the sheet with a line under every row and between the columns, the computed
// rows' bands, the colour rows' swatches, and a panel for the dice.
DemoPicture table() {
    DemoPicture p = DemoFeltTable(90, 40, 80);

    // 16 + 150 + 50 + 4 * 72 = 504, which leaves the fixed side panels from x 526 onward clear.
    const int right = kLeft + kNameW + kMaxW + 4 * kSeatW;
    const int bottom = kTop + kTitle + kRows * kRow;
    DemoFill(p, kLeft, kTop, right, bottom, DemoRgb(50, 24, 46));
    DemoFill(p, kLeft, kTop, right, kTop + kTitle, DemoRgb(80, 44, 74));
    const std::uint32_t line = DemoRgb(140, 100, 130);
    for (int row = 1; row <= kRows; ++row) {
        // Row 1 starts at y 62 and row 25 at y 542.
        const int y = kTop + kTitle + (row - 1) * kRow;
        if (computedRow(row)) DemoFill(p, kLeft, y, right, y + kRow, DemoRgb(70, 36, 64));
        // Rows 9..13 are the colour rows. Row 9 takes kFaceColours[0], red, and row 13 takes
        // violet.
        if (row >= 9 && row <= 13) {
            const auto& c = kFaceColours[std::size_t(row - 9)];
            // The swatch is a 4-pixel strip at the sheet's left edge. It runs from y + 4 to y +
            // 17, so the row's lines stay clear.
            DemoFill(p, kLeft + 1, y + 4, kLeft + 5, y + kRow - 3, DemoRgb(c[0], c[1], c[2]));
        }
        // The rule is drawn after the band so that it shows on top of it.
        DemoFill(p, kLeft, y, right, y + 1, line);
    }
    DemoSheetColumns(p, kLeft, kTop, bottom, kNameW, kMaxW, kSeatW, line, DemoRgb(40, 16, 36));
    return p;
}

}  // namespace

// Looks up the pips of a face as cells of a 3 x 3 grid, where 0, 1 and 2 stand for the left or
// top, the middle, and the right or bottom. The face is clamped to 0..6, so 0 or less gives no
// pips and anything above 6 gives six. The table is built once, on the first call.
const std::vector<std::pair<int, int>>& DemoDiePips(int face) {
    static const std::array<std::vector<std::pair<int, int>>, 7> pips{{
        {},
        {{1, 1}},
        {{0, 0}, {2, 2}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
    }};
    return pips[std::size_t(std::clamp(face, 0, 6))];
}

// Fills the half-open rectangle [x0, x1) x [y0, y1), clipped to the picture. An inverted or fully
// off-picture rectangle paints nothing.
void DemoFill(DemoPicture& p, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) p.pixels[std::size_t(y) * p.width + x] = colour;
}

// Draws the bottom rule and seven vertical rules, the last at right - 1 so it stays inside the
// sheet. It then paints the dice panel and the chat area at fixed screen positions, whatever the
// sheet arguments are.
void DemoSheetColumns(DemoPicture& p, int left, int top, int bottom, int nameW, int maxW, int seatW,
                      std::uint32_t line, std::uint32_t chat) {
    const int right = left + nameW + maxW + 4 * seatW;
    DemoFill(p, left, bottom - 1, right, bottom, line);
    for (const int x : {left, left + nameW, left + nameW + maxW, left + nameW + maxW + seatW,
                        left + nameW + maxW + 2 * seatW, left + nameW + maxW + 3 * seatW, right - 1})
        DemoFill(p, x, top, x + 1, bottom, line);
    DemoFill(p, 528, 52, 778, 212, DemoRgb(60, 40, 24));
    DemoFill(p, 532, 56, 774, 208, DemoRgb(90, 62, 38));
    DemoFill(p, 526, 308, 780, 566, chat);
}

// The four bands are each thick pixels wide, and the inside stays 0.
DemoPicture DemoRing(const std::string& name, int w, int h, int thick, std::uint32_t colour) {
    DemoPicture p = blank(name, w, h);
    DemoFill(p, 0, 0, w, thick, colour);
    DemoFill(p, 0, h - thick, w, h, colour);
    DemoFill(p, 0, 0, thick, h, colour);
    DemoFill(p, w - thick, 0, w, h, colour);
    return p;
}

DemoPicture DemoFeltTable(int r, int g, int b) {
    DemoPicture p = blank("screen.r32", kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // Each channel gets an offset that falls with height. It is +30 at y 0 and 30 - 599 * 40 /
        // 600 = -9 at y 599.
        const int shade = 30 - y * 40 / kHeight;
        DemoFill(p, 0, y, kWidth, y + 1, DemoRgb(r + shade, g + shade, b + shade));
    }
    const std::uint32_t gold = DemoRgb(200, 170, 80);
    DemoFill(p, 0, 0, kWidth, 4, gold);
    DemoFill(p, 0, kHeight - 4, kWidth, kHeight, gold);
    DemoFill(p, 0, 0, 4, kHeight, gold);
    DemoFill(p, kWidth - 4, 0, kWidth, kHeight, gold);
    return p;
}

// The body is drawn 8 pixels smaller than size and then set 4 pixels in, plus the shift. Nothing
// clips the final copy, so shiftX and shiftY must stay within -4..4.
DemoPicture DemoDie(const std::string& name, int size, int face, const DemoDieLook& look, bool highlighted, int blur,
                    int shiftX, int shiftY) {
    const std::uint32_t edge = highlighted ? DemoRgb(250, 200, 60) : look.edge;
    DemoPicture body = DemoFramedPanel(name, size - 8, size - 8, size / 6, edge, look.top, look.bottom, false);
    if (highlighted) {
        for (int y = 0; y < body.height; ++y)
            for (int x = 0; x < body.width; ++x) {
                // The outer 3 pixels are recoloured only where the panel already painted
                // something, so transparent corners stay transparent.
                const bool ring = x < 3 || y < 3 || x >= body.width - 3 || y >= body.height - 3;
                std::uint32_t& px = body.pixels[std::size_t(y) * body.width + x];
                if (ring && px) px = edge;
            }
    }
    // For size 64 the body is 56 wide and step is 16, which puts the pip centres at 12, 28 and 44.
    // A pipRadius of 0 falls back to max(2, size / 13), which is 4 for size 64.
    const int step = (body.width - 24) / 2, radius = look.pipRadius ? look.pipRadius : std::max(2, size / 13);
    for (const auto& [gx, gy] : DemoDiePips(face)) {
        const int cx = 12 + gx * step, cy = 12 + gy * step;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius - blur; dx <= radius + blur; ++dx) {
                // Blur stretches the pip sideways. With radius 4 and blur 3, dx 7 maps to ex 4, so
                // the disc becomes a capsule 3 pixels longer on each side.
                const int ex = dx > radius ? dx - blur : dx < -radius ? dx + blur : dx;
                if (ex * ex + dy * dy > radius * radius) continue;
                const int x = cx + dx, y = cy + dy;
                if (x >= 0 && y >= 0 && x < body.width && y < body.height)
                    body.pixels[std::size_t(y) * body.width + x] = look.pip;
            }
    }
    DemoPicture p = blank(name, size, size);
    for (int y = 0; y < body.height; ++y)
        for (int x = 0; x < body.width; ++x) {
            const std::uint32_t px = body.pixels[std::size_t(y) * body.width + x];
            // Only nonzero body pixels are copied, which keeps the canvas transparent around the
            // die.
            if (px) p.pixels[std::size_t(y + 4 + shiftY) * size + x + 4 + shiftX] = px;
        }
    return p;
}

void DemoAddRollingDie(std::vector<DemoPicture>& pics, const std::string& base, int size, int face,
                       const DemoDieLook& look, int frames) {
    static constexpr int kShift[8][2] = {{-3, 2}, {2, -3}, {3, 3}, {-2, -2}, {1, 3}, {-3, -1}, {2, 1}, {0, 0}};
    for (int frame = 1; frame <= frames; ++frame) {
        // The frame number is always two digits. For example, base "di3" and frame 2 give
        // "di302.r32".
        const std::string name = base + (frame < 10 ? "0" : "") + std::to_string(frame) + ".r32";
        // The last frame is the face itself, landed: unblurred and unshifted.
        if (frame == frames) {
            pics.push_back(DemoDie(name, size, face, look, false, 0, 0, 0));
            continue;
        }
        // Each frame steps the shown face by 5 mod 6. Face 1 shows 6 on frame 1 and 5 on frame 2.
        const int shown = (face + frame * 5 - 1) % 6 + 1;
        // Blur is 4 - frame / 2, so frames 1..7 get 4, 3, 3, 2, 2, 1, 1. The jolt walks through
        // kShift in order.
        pics.push_back(DemoDie(name, size, shown, look, false, std::max(0, 4 - frame / 2), kShift[(frame - 1) % 8][0],
                               kShift[(frame - 1) % 8][1]));
    }
}

DemoPicture DemoDiceButton(const std::string& name, const std::string& word, const RenderedFont& font, bool hover,
                           int w, int h) {
    DemoPicture p = DemoFramedPanel(name, w, h, 8, hover ? DemoRgb(250, 220, 120) : DemoRgb(200, 170, 80),
                                    hover ? DemoRgb(90, 130, 200) : DemoRgb(60, 90, 150),
                                    hover ? DemoRgb(50, 80, 140) : DemoRgb(30, 50, 100), false);
    DemoDrawWord(p, font, word, hover ? DemoRgb(255, 245, 200) : DemoRgb(235, 235, 235));
    return p;
}

DemoPicture DemoRollLamps(int rolls, const RenderedFont& font) {
    // Rolls 0..3 produce the pictures "turn1" to "turn4".
    DemoPicture p = blank("turn" + std::to_string(rolls + 1) + ".r32", 110, 28);
    DemoDrawWord(p, font, "Rolls", DemoRgb(230, 230, 210), 0, 7);
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t lamp = i < rolls ? DemoRgb(250, 210, 60) : DemoRgb(50, 70, 60);
        // There are three lamps of radius 7 (7 * 7 = 49), centred at x 56, 76 and 96 on the middle
        // row. The first rolls lamps are lit.
        const int cx = 56 + i * 20, cy = 14;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 110; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 49) p.pixels[std::size_t(y) * 110 + x] = lamp;
    }
    return p;
}

DemoPicture DemoCheckBox(const std::string& name, bool hover, bool checked) {
    DemoPicture box = DemoFramedPanel(name, 20, 20, 4, hover ? DemoRgb(250, 220, 120) : DemoRgb(200, 170, 80),
                                      DemoRgb(240, 236, 224), DemoRgb(210, 204, 190), false);
    // A checked box gets an 8 x 8 green square in the middle of its 20 x 20 frame.
    if (checked) DemoFill(box, 6, 6, 14, 14, DemoRgb(40, 110, 50));
    return box;
}

DemoDieLook DemoGoldDie() {
    // The fifth field, pipRadius, is not given, so it is value-initialised to 0 and DemoDie uses
    // its default radius.
    return {DemoRgb(250, 200, 60), DemoRgb(255, 245, 190), DemoRgb(235, 205, 120), DemoRgb(150, 30, 20)};
}

// For each face this adds 8 rolling frames named base + face + NN, then the highlighted die in the
// lit look as base + "0" + face. The size is always 64.
void DemoAddDice(std::vector<DemoPicture>& pics, const std::string& base, int faces, const DemoDieLook& look,
                 const DemoDieLook& lit) {
    for (int face = 1; face <= faces; ++face) {
        DemoAddRollingDie(pics, base + std::to_string(face), 64, face, look, 8);
        pics.push_back(DemoDie(base + "0" + std::to_string(face) + ".r32", 64, face, lit, true, 0, 0, 0));
    }
}

void DemoAddDiceControls(DemoGamePack& pack, const RenderedFont& word, const RenderedFont& small,
                         const std::vector<std::pair<std::string, std::string>>& buttons) {
    auto& pics = pack.pictures;
    for (int rolls = 0; rolls <= 3; ++rolls) pics.push_back(DemoRollLamps(rolls, small));
    for (const bool hover : {true, false}) {
        const std::string state = hover ? "on" : "of";
        for (const auto& [name, caption] : buttons) {
            // The width test counts bytes. "Roll" and "Give up" become 110 x 36 buttons in the
            // word font, while "_" becomes a 20 x 20 button in the small font.
            const bool wide = caption.size() > 2;
            pics.push_back(DemoDiceButton(name + state + ".r32", caption, wide ? word : small, hover, wide ? 110 : 20,
                                          wide ? 36 : 20));
        }
        // These buttons, the list arrows, the list bar and the symbol frame are added for every
        // game, whatever the buttons list holds.
        pics.push_back(DemoDiceButton("symbol" + state + ".r32", ":)", small, hover, 24, 24));
        pics.push_back(DemoDiceButton("mbok" + state + ".r32", "Ok", small, hover, 76, 24));
        pics.push_back(DemoDiceButton("mbno" + state + ".r32", "No", small, hover, 76, 24));
        for (const char* part : {"up", "do"})
            pics.push_back(DemoFramedPanel(std::string("list") + part + state + ".r32", 10, 10, 2, DemoRgb(200, 170, 80),
                                           DemoRgb(80, 120, 90), DemoRgb(40, 70, 50), false));
    }
    pics.push_back(DemoFramedPanel("listbar.r32", 10, 10, 2, DemoRgb(200, 170, 80), DemoRgb(120, 160, 120),
                                   DemoRgb(80, 120, 90), false));
    pics.push_back(DemoFramedPanel("symbol.r32", 36, 240, 6, DemoRgb(200, 170, 80), DemoRgb(30, 60, 45),
                                   DemoRgb(15, 35, 25), false));
}

void DemoGame5(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"paintedbutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"paintedsmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(table());
    // Each face in each colour rolls and lands plain: "di" + face + colour - 1 + frame;
    // the highlighted one is "di" + face + colour - 1 + "on".
    for (int face = 1; face <= 6; ++face)
        for (int colour = 0; colour < 5; ++colour) {
            const auto& c = kFaceColours[std::size_t(colour)];
            // Each colour's die has an edge at half the colour, a top at full strength, a bottom
            // at three quarters, and near-white pips. Red, for example, gives an edge of (100, 20,
            // 20).
            const DemoDieLook look{DemoRgb(c[0] / 2, c[1] / 2, c[2] / 2), DemoRgb(c[0], c[1], c[2]),
                                   DemoRgb(c[0] * 3 / 4, c[1] * 3 / 4, c[2] * 3 / 4), DemoRgb(250, 250, 245)};
            // The colour index runs from 0. Face 3 in yellow gives "di31", so its frames are
            // "di3101".."di3106" and its highlight is "di31on.r32".
            const std::string base = "di" + std::to_string(face) + std::to_string(colour);
            // Painted dice roll in 6 frames, where DemoAddDice uses 8.
            DemoAddRollingDie(pics, base, 64, face, look, 6);
            pics.push_back(DemoDie(base + "on.r32", 64, face, look, true, 0, 0, 0));
        }
    for (int seat = 1; seat <= 4; ++seat)
        pics.push_back(DemoFramedPanel("bar" + std::to_string(seat) + "on.r32", kSeatW, kTitle, 4, DemoRgb(250, 220, 120),
                                       DemoRgb(170, 110, 30), DemoRgb(120, 70, 20), false));
    // Only Roll and Give up are wide. The "_" caption becomes the small 20 x 20 button.
    DemoAddDiceControls(pack, word, small, {{"roll", "Roll"}, {"giveup", "Give up"}, {"minimi", "_"}});
}
