// Yamb's own pictures in Data10.pac: the table with the sheet of two seats' four columns
// and their headings, the dice (each face rolling, plain and highlighted), the roll
// indicator, the seat marker, the mark of a writable cell, the call header and the
// called-row marker, and the buttons. The grid follows the sheet's layout in
// data/settings/Game10.ini: keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
// [Yamb] Scoreboard: left, top, seat 1's x, seat 2's x, row height, column width;
// CallHeader: the header's y.
constexpr int kLeft = 16, kTop = 136, kSeat1 = 164, kSeat2 = 324, kRow = 21, kColumn = 40, kHeaderY = 112;
constexpr int kRows = 19, kColumns = 4;

int rowTop(int row) { return kTop + (row - 1) * kRow; }
int sheetBottom() { return rowTop(kRows + 1); }
int sheetRight() { return kSeat2 + kColumns * kColumn; }
bool computedRow(int row) { return row == 7 || row == 8 || row == 11 || row == 18 || row == 19; }

DemoPicture table(const RenderedFont& heading) {
    DemoPicture p = DemoFeltTable(62, 40, 96);
    const std::uint32_t gold = DemoRgb(200, 170, 80);

    // The sheet, the heading band above it with each column's direction, the rows.
    const int headTop = kHeaderY;
    DemoFill(p, kLeft, headTop, sheetRight(), sheetBottom(), DemoRgb(28, 20, 56));
    DemoFill(p, kSeat1, headTop, sheetRight(), kTop, DemoRgb(54, 42, 92));
    const std::uint32_t line = DemoRgb(120, 104, 170);
    for (int row = 1; row <= kRows; ++row) {
        if (computedRow(row)) DemoFill(p, kLeft, rowTop(row), sheetRight(), rowTop(row) + kRow, DemoRgb(44, 34, 80));
        DemoFill(p, kLeft, rowTop(row), sheetRight(), rowTop(row) + 1, line);
    }
    DemoFill(p, kLeft, sheetBottom() - 1, sheetRight(), sheetBottom(), line);
    DemoFill(p, kLeft, kTop, kLeft + 1, sheetBottom(), line);
    const char* headings[] = {"Down", "Free", "Up", "Call"};
    for (const int seatX : {kSeat1, kSeat2}) {
        for (int c = 0; c < kColumns; ++c) {
            const int x = seatX + c * kColumn;
            DemoFill(p, x, headTop, x + 1, sheetBottom(), line);
            DemoPicture word{"", kColumn, kTop - headTop, std::vector<std::uint32_t>(std::size_t(kColumn) * (kTop - headTop), 0), {}};
            DemoDrawWord(word, heading, headings[c], DemoRgb(240, 225, 170));
            for (int y = 0; y < word.height; ++y)
                for (int wx = 0; wx < word.width; ++wx)
                    if (const std::uint32_t px = word.pixels[std::size_t(y) * word.width + wx])
                        p.pixels[std::size_t(headTop + y) * kWidth + x + wx] = px;
        }
    }
    // The seats' halves are set apart by a gold line.
    DemoFill(p, kSeat2 - 1, headTop, kSeat2 + 1, sheetBottom(), gold);
    DemoFill(p, sheetRight() - 1, headTop, sheetRight(), sheetBottom(), line);
    // The dice's tray (where a press never drags the window) and the chat's frame.
    DemoFill(p, 521, 56, 725, 250, DemoRgb(60, 40, 24));
    DemoFill(p, 524, 59, 722, 247, DemoRgb(90, 62, 38));
    DemoFill(p, 526, 342, 780, 582, DemoRgb(24, 18, 48));
    return p;
}

// A ring Thick pixels wide, open inside so what lies under it shows through.
// The call header: the fourth column's heading lit, a word saying a call may be made.
DemoPicture callHeader(const RenderedFont& font) {
    DemoPicture p = DemoFramedPanel("callheader.r32", kColumn, kTop - kHeaderY, 5, DemoRgb(250, 220, 120),
                                    DemoRgb(220, 120, 40), DemoRgb(160, 70, 20), false);
    DemoDrawWord(p, font, "Call", DemoRgb(255, 250, 230));
    return p;
}

// A writable cell's mark: a soft dot in its corner, the cell's number beside it.
DemoPicture locked() {
    DemoPicture p{"locked.r32", 8, 8, std::vector<std::uint32_t>(64, 0), {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x - 4) * (x - 4) + (y - 4) * (y - 4) <= 9) p.pixels[std::size_t(y) * 8 + x] = DemoRgb(120, 230, 140);
    return p;
}

}  // namespace

void DemoGame10(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"yambbutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"yambsmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(table(small));
    pics.push_back(DemoRing("selected.r32", kColumns * kColumn + 1, sheetBottom() - kTop, 2, DemoRgb(250, 210, 80)));
    pics.push_back(DemoRing("called.r32", kColumn + 1, kRow + 1, 2, DemoRgb(240, 110, 60)));
    pics.push_back(callHeader(small));
    pics.push_back(locked());
    const DemoDieLook ivory{DemoRgb(120, 110, 90), DemoRgb(250, 248, 238), DemoRgb(215, 210, 195), DemoRgb(40, 20, 70)};
    DemoAddDice(pics, "dice", 6, ivory, DemoGoldDie());
    DemoAddDiceControls(pack, word, small, {{"roll", "Roll"}, {"giveup", "Give up"}, {"minimize", "_"}});
}
