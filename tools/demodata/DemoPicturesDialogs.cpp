// The demo pictures of the small dialogs and the options window: the question window, the
// splash's progress bar, the player information with its bars, the options window with its
// buttons and the face boxes' ten faces in each of their two looks.
#include "tools/demodata/DemoPictures.h"
#include "tools/demodata/FontRasterizer.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

void put(DemoPicture& p, int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[std::size_t(y) * p.width + x] = c;
}

void field(DemoPicture& p, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) put(p, x, y, y == bottom - 1 ? DemoRgb(120, 140, 190) : DemoRgb(12, 18, 40));
}

DemoPicture window(const std::string& name, int w, int h, const RenderedFont& title, const std::string& word) {
    DemoPicture p = DemoFramedPanel(name, w, h, 14, DemoRgb(230, 190, 90), DemoRgb(36, 56, 104), DemoRgb(14, 22, 52), false);
    DemoDrawWord(p, title, word, DemoRgb(240, 200, 80), -1, 10);
    return p;
}

void button(std::vector<DemoPicture>& pictures, const RenderedFont& font, const std::string& name, int w,
            const std::string& word) {
    DemoPicture hover = DemoFramedPanel(name + "on.r32", w, 24, 7, DemoRgb(250, 220, 120), DemoRgb(90, 120, 190),
                                        DemoRgb(50, 70, 130), false);
    DemoPicture normal = DemoFramedPanel(name + "of.r32", w, 24, 7, DemoRgb(200, 170, 80), DemoRgb(60, 80, 140),
                                         DemoRgb(30, 40, 90), false);
    DemoDrawWord(hover, font, word, DemoRgb(255, 245, 200));
    DemoDrawWord(normal, font, word, DemoRgb(235, 235, 235));
    pictures.push_back(std::move(hover));
    pictures.push_back(std::move(normal));
}

// A face for the options window: a round head in a ring of hair (long for the girls) on a
// tile, the tile lit under the pointer.
DemoPicture face(const std::string& name, bool girl, int n, bool on) {
    static constexpr std::array<std::array<int, 3>, 5> kHair{
        {{90, 50, 20}, {230, 190, 80}, {30, 25, 25}, {190, 70, 30}, {150, 150, 160}}};
    DemoPicture p = DemoFramedPanel(name, 44, 44, 8, on ? DemoRgb(250, 220, 120) : DemoRgb(200, 170, 80),
                                    on ? DemoRgb(90, 120, 190) : DemoRgb(60, 80, 140), DemoRgb(30, 40, 90), false);
    const auto& h = kHair[std::size_t(n - 1)];
    const std::uint32_t hair = DemoRgb(h[0], h[1], h[2]);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double dx = x - 21.5, dy = y - 21.5;
            const double d = std::hypot(dx, dy);
            if (girl && std::abs(dx) <= 14 && dy >= -4 && dy <= 15) put(p, x, y, hair);
            if (d <= 15) put(p, x, y, hair);
            if (std::hypot(dx, dy + 1) <= 11.5 && dy > -8) put(p, x, y, DemoRgb(245, 205, 170));
        }
    for (const int ex : {16, 26})
        for (int k = 0; k < 3; ++k) put(p, ex + k % 2, 19 + k / 2, DemoRgb(40, 40, 60));
    for (int x = 17; x <= 26; ++x) put(p, x, 28, girl ? DemoRgb(210, 60, 90) : DemoRgb(150, 80, 60));
    return p;
}

}  // namespace

void AddDialogPictures(std::vector<DemoPicture>& pictures) {
    const RenderedFont title = RenderFont({"title", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 18, 0x00F0C850, false, {}});
    const RenderedFont words = RenderFont({"words", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});

    // The question window: the question above, the answers on the dark field.
    DemoPicture question = window("question.r32", 360, 270, title, "Question");
    field(question, 16, 108, 344, 222);
    pictures.push_back(std::move(question));

    // The splash's bar, revealed from the left as the start-up goes on.
    DemoPicture bar{"progon.r32", 380, 12, std::vector<std::uint32_t>(380 * 12), {}};
    for (int y = 0; y < bar.height; ++y)
        for (int x = 0; x < bar.width; ++x) {
            const int t = x * 255 / (bar.width - 1);
            const int shade = y == 0 || y == bar.height - 1 ? 50 : 0;
            put(bar, x, y, DemoRgb(240 - shade, 170 + t / 4 - shade, 40 + t / 3));
        }
    pictures.push_back(std::move(bar));

    // The player information: labels left, the three bars (won, lost, dropped) right.
    DemoPicture info = window("info.r32", 440, 300, title, "Player");
    field(info, 290, 100, 424, 232);
    pictures.push_back(std::move(info));
    DemoPicture column{"column.r32", 28, 120, std::vector<std::uint32_t>(28 * 120), {}};
    for (int y = 0; y < column.height; ++y)
        for (int x = 0; x < column.width; ++x) {
            const bool edge = x == 0 || x == column.width - 1 || y == 0;
            put(column, x, y, edge ? DemoRgb(250, 230, 160) : DemoRgb(90 + y, 150, 230 - y));
        }
    pictures.push_back(std::move(column));
    button(pictures, words, "iclose", 76, "Close");

    // The options window: the switches on the left, the faces under them.
    DemoPicture options = window("option.r32", 380, 320, title, "Options");
    pictures.push_back(std::move(options));
    button(pictures, words, "change", 110, "Edit account");
    for (int n = 1; n <= 5; ++n)
        for (const bool girl : {false, true})
            for (const bool on : {true, false})
                pictures.push_back(face((girl ? "gir" : "boy") + std::to_string(n) + (on ? "on" : "of") + ".r32", girl,
                                        n, on));
}
