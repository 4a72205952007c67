// SuperLudo's pictures in Data12.pac: Ludo's board (DemoGame6.cpp) with SuperLudo's marks
// on the ring (stars on the start squares, a die on the extra-roll squares, a clover on the
// luck squares, a clock on the bonus squares), Ludo's pieces, turn markers and die under
// this game's names, and its own help panel with the backdrop shown for another seat's
// event, the fifteen help icons the wheel runs through, the bonus time's box, the buttons
// and the automatic-roll box. The layout is data/settings/Game12.ini; its squares are
// Ludo's.
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kBoardX = 16, kBoardY = 48, kCell = 32;
constexpr int kIcon = 64;

void line(DemoPicture& p, double x0, double y0, double x1, double y1, double width, std::uint32_t colour) {
    const int steps = int(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
    for (int i = 0; i <= steps; ++i) DemoLudoDisc(p, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, width / 2, colour);
}

// A small die showing five: the extra roll.
void dieMark(DemoPicture& p, int x0, int y0) {
    DemoFill(p, x0 + 7, y0 + 7, x0 + 25, y0 + 25, DemoRgb(90, 80, 70));
    DemoFill(p, x0 + 8, y0 + 8, x0 + 24, y0 + 24, DemoRgb(255, 255, 250));
    for (const auto& [dx, dy] : {std::pair{11, 11}, {21, 11}, {16, 16}, {11, 21}, {21, 21}})
        DemoLudoDisc(p, x0 + dx, y0 + dy, 1.8, DemoRgb(40, 30, 30));
}

// A four-leaved clover: the wheel.
void cloverMark(DemoPicture& p, int x0, int y0) {
    const double cx = x0 + 16, cy = y0 + 15;
    line(p, cx, cy, cx + 5, cy + 11, 2.5, DemoRgb(40, 100, 40));
    for (const auto& [dx, dy] : {std::pair{-5, -5}, {5, -5}, {-5, 5}, {5, 5}}) DemoLudoDisc(p, cx + dx, cy + dy, 5.5, DemoRgb(50, 150, 60));
    DemoLudoDisc(p, cx, cy, 2.5, DemoRgb(110, 200, 110));
}

// A clock: the ten seconds.
void clockMark(DemoPicture& p, int x0, int y0) {
    const double cx = x0 + 16, cy = y0 + 16;
    DemoLudoDisc(p, cx, cy, 11, DemoRgb(40, 90, 180));
    DemoLudoDisc(p, cx, cy, 9, DemoRgb(250, 250, 255));
    line(p, cx, cy, cx, cy - 7, 2, DemoRgb(30, 30, 60));
    line(p, cx, cy, cx + 5, cy, 2, DemoRgb(30, 30, 60));
}

void SuperLudoMarks(DemoPicture& p, int n, int c, int r) {
    const int x0 = kBoardX + c * kCell, y0 = kBoardY + r * kCell;
    switch (n % 13) {
        case 0:
            DemoLudoStar(p, c, r, n / 13 + 1);
            break;
        case 3:
            dieMark(p, x0, y0);
            break;
        case 6:
            cloverMark(p, x0, y0);
            break;
        case 9:
            clockMark(p, x0, y0);
            break;
        default:
            break;
    }
}

// Help icon N: a round badge, green for what helps, red for what sets back, with its word.
DemoPicture helpIcon(int n, const RenderedFont& font) {
    static const char* const kWords[] = {"Roll", "Home", "Safe", "-1", "-2", "-4", "-5", "+1",
                                         "+2",   "+4",   "+5",   "+6", "10s", "...", "6"};
    DemoPicture p{"helpicon" + std::to_string(n) + ".r32", kIcon, kIcon, std::vector<std::uint32_t>(kIcon * kIcon, 0), {}};
    const bool bad = n == 2 || (n >= 4 && n <= 7);
    const std::uint32_t rim = DemoRgb(240, 210, 120);
    const std::uint32_t fill = n == 14 ? DemoRgb(110, 110, 120) : n == 15 ? DemoRgb(190, 140, 30)
                               : bad   ? DemoRgb(170, 50, 40)
                                       : DemoRgb(40, 130, 60);
    DemoLudoDisc(p, kIcon / 2.0, kIcon / 2.0, 31, rim);
    DemoLudoDisc(p, kIcon / 2.0, kIcon / 2.0, 27, fill);
    DemoDrawWord(p, font, kWords[n - 1], DemoRgb(255, 250, 235));
    return p;
}

}  // namespace

void DemoGame12(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"superludobutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"superludosmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    const RenderedFont badge = RenderFont({"superludoicon", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 17, 0x00FFFFFF, false, {}});
    auto& pics = pack.pictures;
    pics.push_back(DemoLudoTable(&SuperLudoMarks));
    DemoLudoPieces(pics, "brick", "selection");
    DemoLudoDie(pics, "dice");
    pics.push_back(DemoLudoOverlay());
    // The panel over the middle of the board, and the wider backdrop round it.
    pics.push_back(DemoFramedPanel("background.r32", 320, 212, 16, DemoRgb(250, 236, 170), DemoRgb(120, 40, 30),
                                   DemoRgb(60, 20, 15), false));
    pics.push_back(DemoFramedPanel("help.r32", 288, 180, 12, DemoRgb(230, 190, 90), DemoRgb(36, 64, 50),
                                   DemoRgb(18, 36, 28), false));
    for (int n = 1; n <= 15; ++n) pics.push_back(helpIcon(n, badge));
    DemoPicture timebox = DemoFramedPanel("timebox.r32", 84, 56, 10, DemoRgb(230, 190, 90), DemoRgb(40, 90, 180),
                                          DemoRgb(20, 45, 100), false);
    DemoDrawWord(timebox, small, "Bonus", DemoRgb(250, 240, 200), -1, 5);
    pics.push_back(std::move(timebox));
    DemoLudoCheckBox(pack);
    DemoAddDiceControls(pack, word, small, {{"roll", "Roll"}, {"giveup", "Give up"}, {"minimize", "_"}});
}
