// TripleYatzy's own pictures in Data9.pac: the table with the sheet of two seats' three
// columns under its titled header band, the dice (each face rolling, plain and
// highlighted), the roll indicator, the seat marker and the buttons. The grid follows the
// sheet's layout in data/settings/Game9.ini: keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <string>
#include <vector>

namespace {

// [TripleYatzy] Scoreboard: left, top, title height, row height, name column, cell width.
constexpr int kLeft = 16, kTop = 99, kTitle = 22, kRow = 20, kNameW = 150, kCellW = 52;
constexpr int kRows = 21, kColumns = 6;

int rowTop(int row) { return kTop + kTitle + (row - 1) * kRow; }
int sheetBottom() { return rowTop(kRows) + kTitle; }

DemoPicture table(const RenderedFont& title) {
    DemoPicture p = DemoFeltTable(30, 96, 70);
    const std::uint32_t gold = DemoRgb(200, 170, 80);

    const int right = kLeft + kNameW + kColumns * kCellW;
    DemoFill(p, kLeft, kTop, right, sheetBottom(), DemoRgb(16, 52, 40));
    DemoFill(p, kLeft, kTop, right, kTop + kTitle, DemoRgb(40, 84, 66));
    // The header band names the sheet above its row names; the seats' names fill the rest.
    DemoDrawWord(p, title, "TripleYatzy", DemoRgb(240, 225, 170), kLeft + 6, kTop + (kTitle - title.height) / 2);
    const std::uint32_t line = DemoRgb(90, 140, 116);
    for (int row = 1; row <= kRows; ++row) {
        if (row == 7 || row == 8 || row == 21)
            DemoFill(p, kLeft, rowTop(row), right, rowTop(row) + (row == 21 ? kTitle : kRow), DemoRgb(34, 72, 56));
        DemoFill(p, kLeft, rowTop(row), right, rowTop(row) + 1, line);
    }
    DemoFill(p, kLeft, sheetBottom() - 1, right, sheetBottom(), line);
    DemoFill(p, kLeft, kTop, kLeft + 1, sheetBottom(), line);
    for (int c = 0; c <= kColumns; ++c) {
        const int x = kLeft + kNameW + c * kCellW - (c == kColumns ? 1 : 0);
        // The seats' halves are set apart by a gold line.
        DemoFill(p, x, kTop, x + (c == 3 ? 2 : 1), sheetBottom(), c == 3 ? gold : line);
    }
    // The dice's tray (where a press never drags the window) and the chat's frame.
    DemoFill(p, 521, 56, 725, 250, DemoRgb(60, 40, 24));
    DemoFill(p, 524, 59, 722, 247, DemoRgb(90, 62, 38));
    DemoFill(p, 526, 342, 780, 582, DemoRgb(12, 44, 32));
    return p;
}

// The seat marker: a gold ring around a seat's three columns, open inside so the cells
// show through.
DemoPicture marker() {
    const int w = 3 * kCellW - 1, h = sheetBottom() - rowTop(1);
    return DemoRing("selected.r32", w, h, 2, DemoRgb(250, 210, 80));
}

}  // namespace

void DemoGame9(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"tripledbutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"tripledsmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(table(word));
    pics.push_back(marker());
    const DemoDieLook ivory{DemoRgb(120, 110, 90), DemoRgb(250, 248, 238), DemoRgb(215, 210, 195), DemoRgb(20, 20, 30)};
    DemoAddDice(pics, "dice", 6, ivory, DemoGoldDie());
    DemoAddDiceControls(pack, word, small, {{"roll", "Roll"}, {"giveup", "Give up"}, {"minimize", "_"}});
}
