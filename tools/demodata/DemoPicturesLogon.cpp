// The demo pictures of the logon window and the server dialog: their backgrounds with the
// title and the edits' fields drawn in, the push buttons OK, Cancel, New and Help with their
// symbols (the windows that share them say what each does in their captions), and the round
// button the language and server symbols are drawn on.
#include "tools/demodata/DemoPictures.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// A sunken field: a dark fill with a lighter line under it.
void field(DemoPicture& p, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            p.pixels[std::size_t(y) * p.width + x] = y == bottom - 1 ? DemoRgb(120, 140, 190) : DemoRgb(12, 18, 40);
}

// The size of every push button that windows share (the hall's buttons are this size too).
constexpr int kButtonW = 52, kButtonH = 22;

// Draws a stroke of the given width through the points (in the picture's pixels).
void stroke(DemoPicture& p, const std::vector<std::pair<double, double>>& points, double width, std::uint32_t colour) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (std::size_t i = 1; i < points.size(); ++i) {
                const auto [x0, y0] = points[i - 1];
                const auto [x1, y1] = points[i];
                const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
                const double px = x + 0.5, py = y + 0.5;
                const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0);
                if (std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= width / 2) {
                    p.pixels[std::size_t(y) * p.width + x] = colour;
                    break;
                }
            }
}

enum class Symbol { Tick, Cross, Plus, Question };

void symbolButton(std::vector<DemoPicture>& pictures, const RenderedFont& font, const std::string& name, Symbol symbol) {
    for (const bool hover : {true, false}) {
        DemoPicture p = DemoFramedPanel(name + (hover ? "on" : "of") + ".r32", kButtonW, kButtonH, 7,
                                        hover ? DemoRgb(250, 220, 120) : DemoRgb(200, 170, 80),
                                        hover ? DemoRgb(90, 120, 190) : DemoRgb(60, 80, 140),
                                        hover ? DemoRgb(50, 70, 130) : DemoRgb(30, 40, 90), false);
        const std::uint32_t ink = hover ? DemoRgb(255, 245, 200) : DemoRgb(235, 235, 235);
        const double cx = kButtonW / 2.0, cy = kButtonH / 2.0;
        switch (symbol) {
            case Symbol::Tick:
                stroke(p, {{cx - 6, cy}, {cx - 2, cy + 4.5}, {cx + 6.5, cy - 5}}, 2.6,
                       hover ? DemoRgb(150, 255, 150) : DemoRgb(120, 230, 120));
                break;
            case Symbol::Cross:
                stroke(p, {{cx - 5, cy - 5}, {cx + 5, cy + 5}}, 2.6, hover ? DemoRgb(255, 150, 140) : DemoRgb(240, 110, 100));
                stroke(p, {{cx - 5, cy + 5}, {cx + 5, cy - 5}}, 2.6, hover ? DemoRgb(255, 150, 140) : DemoRgb(240, 110, 100));
                break;
            case Symbol::Plus:
                stroke(p, {{cx, cy - 6}, {cx, cy + 6}}, 2.6, ink);
                stroke(p, {{cx - 6, cy}, {cx + 6, cy}}, 2.6, ink);
                break;
            case Symbol::Question:
                DemoDrawWord(p, font, "?", ink);
                break;
        }
        pictures.push_back(std::move(p));
    }
}

}  // namespace

void AddLogonPictures(std::vector<DemoPicture>& pictures) {
    const RenderedFont title = RenderFont({"title", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 22, 0x00F0C850, false, {}});

    // The logon window; the fields lie under the edits of [Tavaline] Nameedit and
    // Passwordedit.
    DemoPicture logon = DemoFramedPanel("logon.r32", 460, 320, 16, DemoRgb(230, 190, 90), DemoRgb(36, 56, 104),
                                        DemoRgb(14, 22, 52), false);
    DemoDrawWord(logon, title, "Halvorstrand", DemoRgb(240, 200, 80), -1, 18);
    field(logon, 144, 76, 356, 98);
    field(logon, 144, 108, 356, 130);
    pictures.push_back(std::move(logon));

    // The server dialog, and the language dialog on the same picture: a title that fits both;
    // the list lies on the dark panel.
    DemoPicture select = DemoFramedPanel("select.r32", 320, 330, 14, DemoRgb(230, 190, 90), DemoRgb(36, 56, 104),
                                         DemoRgb(14, 22, 52), false);
    DemoDrawWord(select, title, "Choose", DemoRgb(240, 200, 80), -1, 12);
    field(select, 16, 50, 304, 270);
    pictures.push_back(std::move(select));

    const RenderedFont mark = RenderFont({"mark", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 15, 0x00FFFFFF, false, {}});
    symbolButton(pictures, mark, "OK", Symbol::Tick);
    symbolButton(pictures, mark, "Cancel", Symbol::Cross);
    symbolButton(pictures, mark, "New", Symbol::Plus);
    symbolButton(pictures, mark, "Help", Symbol::Question);
    pictures.push_back(DemoFramedPanel("rollon.r32", 36, 36, 17, DemoRgb(250, 220, 120), DemoRgb(110, 140, 210),
                                       DemoRgb(60, 80, 150), false));
    pictures.push_back(DemoFramedPanel("rollof.r32", 36, 36, 17, DemoRgb(200, 170, 80), DemoRgb(70, 90, 150),
                                       DemoRgb(36, 46, 100), false));
}
