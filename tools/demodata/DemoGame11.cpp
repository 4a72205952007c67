// PowerYatzy's own pictures in Data11.pac: the table with the sheet of two seats' score,
// multiplier and product cells, the five dice and the red power die (each face rolling,
// plain and highlighted), the roll and power indicators, the seat marker and the buttons.
// The grid follows the sheet's layout in data/settings/Game11.ini: keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <string>
#include <vector>

namespace {

// [PowerYatzy] Scoreboard: names x, seat 1 x, seat 2 x, row 1 y, cell width, row height,
// row 8 y, row 10 y, row 24 y.
constexpr int kNamesX = 24, kSeat1 = 196, kSeat2 = 340, kRow1 = 140, kCellW = 46, kRow = 16, kRow8 = 256,
              kRow10 = 292, kRow24 = 520;
constexpr int kSheetLeft = 16, kSheetTop = 96, kSheetRight = kSeat2 + 3 * kCellW + 4, kSheetBottom = kRow24 + kRow + 4;

int rowTop(int row) {
    if (row < 8) return kRow1 + (row - 1) * kRow;
    if (row < 10) return kRow8 + (row - 8) * kRow;
    if (row < 24) return kRow10 + (row - 10) * kRow;
    return kRow24;
}

DemoPicture table() {
    DemoPicture p = DemoFeltTable(96, 36, 36);
    const std::uint32_t gold = DemoRgb(200, 170, 80);

    DemoFill(p, kSheetLeft, kSheetTop, kSheetRight, kSheetBottom, DemoRgb(52, 18, 18));
    const std::uint32_t line = DemoRgb(150, 96, 86);
    for (int row = 1; row <= 24; ++row) {
        const int y = rowTop(row);
        if (row == 8 || row == 9 || row == 24) DemoFill(p, kSheetLeft, y, kSheetRight, y + kRow, DemoRgb(80, 34, 30));
        DemoFill(p, kSheetLeft, y, kSheetRight, y + 1, line);
        DemoFill(p, kSheetLeft, y + kRow, kSheetRight, y + kRow + 1, line);
    }
    for (const int seat : {kSeat1, kSeat2})
        for (int c = 0; c <= 3; ++c) {
            const int x = seat + c * kCellW;
            // Each seat's three cells are framed in gold; the product cell stands out.
            DemoFill(p, x, rowTop(1), x + 1, rowTop(24) + kRow, c == 0 || c == 3 ? gold : line);
        }
    // The dice's tray (where a press never drags the window) and the chat's frame.
    DemoFill(p, 521, 56, 725, 250, DemoRgb(60, 40, 24));
    DemoFill(p, 524, 59, 722, 247, DemoRgb(90, 62, 38));
    DemoFill(p, 526, 342, 780, 582, DemoRgb(44, 14, 14));
    return p;
}

// The seat marker: a gold ring around a seat's three cells, open inside so the cells show
// through.
DemoPicture marker() {
    const int w = 3 * kCellW + 2, h = kRow24 + kRow + 2 - 138;
    return DemoRing("selected.r32", w, h, 2, DemoRgb(250, 210, 80));
}

DemoPicture lamps(const std::string& name, const std::string& word, int lit, int count, std::uint32_t colour,
                  const RenderedFont& font) {
    const int w = 56 + count * 20 - 6;
    DemoPicture p{name, w, 28, std::vector<std::uint32_t>(std::size_t(w) * 28, 0), {}};
    DemoDrawWord(p, font, word, DemoRgb(230, 230, 210), 0, 7);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t lamp = i < lit ? colour : DemoRgb(70, 50, 50);
        const int cx = 56 + i * 20, cy = 14;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < w; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 49) p.pixels[std::size_t(y) * w + x] = lamp;
    }
    return p;
}

}  // namespace

void DemoGame11(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"powerbutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"powersmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(table());
    pics.push_back(marker());
    const DemoDieLook ivory{DemoRgb(120, 110, 90), DemoRgb(250, 248, 238), DemoRgb(215, 210, 195), DemoRgb(20, 20, 30)};
    const DemoDieLook red{DemoRgb(110, 20, 20), DemoRgb(220, 50, 40), DemoRgb(170, 30, 26), DemoRgb(255, 240, 220)};
    const DemoDieLook redLit{DemoRgb(250, 200, 60), DemoRgb(250, 110, 80), DemoRgb(210, 70, 50), DemoRgb(255, 250, 230)};
    DemoAddDice(pics, "dice", 6, ivory, DemoGoldDie());
    // The power die likewise, with five faces.
    DemoAddDice(pics, "power", 5, red, redLit);
    DemoAddDiceControls(pack, word, small, {{"roll", "Roll"}, {"giveup", "Give up"}, {"minimize", "_"}});
    // The roll indicator's fifth frame: the rolling may go on past the third roll.
    pics.push_back(lamps("turn5.r32", "Rolls", 3, 3, DemoRgb(250, 110, 60), small));
    // The power indicator: a fourth roll granted, then made.
    pics.push_back(lamps("powerturn1.r32", "Power", 0, 1, DemoRgb(250, 110, 60), small));
    pics.push_back(lamps("powerturn2.r32", "Power", 1, 1, DemoRgb(250, 110, 60), small));
}
