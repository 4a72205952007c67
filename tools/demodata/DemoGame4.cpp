// Yatzy's own pictures in Data4.pac: the table with the score sheet's grid, the dice (each
// face rolling, plain and highlighted), the roll indicator, the turn bars and the buttons.
// The grid follows the sheet's layout in data/settings/Game4.ini: keep the two together.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <string>

namespace {

// [Yatzy] Yatzy: left, top, title height, row height, name, maximum and player columns.
constexpr int kLeft = 16, kTop = 52, kTitle = 24, kRow = 20, kNameW = 150, kMaxW = 56, kSeatW = 72;
constexpr int kDie = 64;

bool computedRow(int row) { return row == 7 || row == 8 || row == 21; }

// The felt, the sheet with a line under every row and between the columns, the upper
// rows' sum band, and a panel for the dice.
DemoPicture table() {
    DemoPicture p = DemoFeltTable(24, 92, 52);
    // The match-length label names the game at the top left.

    const int right = kLeft + kNameW + kMaxW + 4 * kSeatW;
    int bottom = kTop + kTitle;
    for (int row = 1; row <= 21; ++row) bottom += computedRow(row) ? kTitle : kRow;
    DemoFill(p, kLeft, kTop, right, bottom, DemoRgb(16, 50, 34));
    DemoFill(p, kLeft, kTop, right, kTop + kTitle, DemoRgb(40, 80, 60));
    const std::uint32_t line = DemoRgb(90, 140, 110);
    int y = kTop + kTitle;
    for (int row = 1; row <= 21; ++row) {
        const int h = computedRow(row) ? kTitle : kRow;
        if (computedRow(row)) DemoFill(p, kLeft, y, right, y + h, DemoRgb(34, 70, 52));
        DemoFill(p, kLeft, y, right, y + 1, line);
        y += h;
    }
    DemoSheetColumns(p, kLeft, kTop, bottom, kNameW, kMaxW, kSeatW, line, DemoRgb(12, 40, 26));
    return p;
}

// The turn bar over a seat's name: a warm band with a bright rim.
DemoPicture turnBar(int seat) {
    DemoPicture p = DemoFramedPanel("bar" + std::to_string(seat) + "on.r32", kSeatW, kTitle, 4, DemoRgb(250, 220, 120),
                                    DemoRgb(170, 110, 30), DemoRgb(120, 70, 20), false);
    return p;
}

}  // namespace

void DemoGame4(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"yatzybutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"yatzysmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(table());
    // Each face rolls through the other faces, jolted, and lands plain; "dice0" + face + "on"
    // is the face highlighted.
    const DemoDieLook ivory{DemoRgb(120, 110, 90), DemoRgb(250, 248, 238), DemoRgb(215, 210, 195), DemoRgb(20, 20, 30), 5};
    DemoDieLook gold = DemoGoldDie();
    gold.pipRadius = 5;
    for (int face = 1; face <= 6; ++face) {
        DemoAddRollingDie(pics, "di" + std::to_string(face), kDie, face, ivory, 8);
        pics.push_back(DemoDie("dice0" + std::to_string(face) + "on.r32", kDie, face, gold, true, 0, 0, 0));
    }
    for (int rolls = 0; rolls <= 3; ++rolls) pics.push_back(DemoRollLamps(rolls, small));
    for (int seat = 1; seat <= 4; ++seat) pics.push_back(turnBar(seat));
    for (const bool hover : {true, false}) {
        const char* state = hover ? "on" : "of";
        pics.push_back(DemoDiceButton(std::string("roll") + state + ".r32", "Roll", word, hover, 110, 36));
        pics.push_back(DemoDiceButton(std::string("giveup") + state + ".r32", "Give up", word, hover, 110, 36));
        pics.push_back(DemoDiceButton(std::string("minimi") + state + ".r32", "_", word, hover, 20, 20));
        pics.push_back(DemoDiceButton(std::string("symbol") + state + ".r32", ":)", small, hover, 24, 24));
        pics.push_back(DemoDiceButton(std::string("mbok") + state + ".r32", "Ok", small, hover, 76, 24));
        pics.push_back(DemoDiceButton(std::string("mbno") + state + ".r32", "No", small, hover, 76, 24));
        for (const char* part : {"up", "do"}) {
            DemoPicture arrow = DemoFramedPanel(std::string("list") + part + state + ".r32", 10, 10, 2,
                                                DemoRgb(200, 170, 80), DemoRgb(80, 120, 90), DemoRgb(40, 70, 50), false);
            pics.push_back(std::move(arrow));
        }
    }
    pics.push_back(DemoFramedPanel("listbar.r32", 10, 10, 2, DemoRgb(200, 170, 80), DemoRgb(120, 160, 120),
                                   DemoRgb(80, 120, 90), false));
    // The symbol picker's frame around its list.
    pics.push_back(DemoFramedPanel("symbol.r32", 36, 240, 6, DemoRgb(200, 170, 80), DemoRgb(30, 60, 45),
                                   DemoRgb(15, 35, 25), false));
}
