// The demo pictures of the multi-column list and scroll bar.
#include "tools/demodata/DemoPictures.h"

#include <cstdlib>

namespace {

constexpr int kBarWidth = 14;

// An arrow button of the scroll bar: a rounded panel with a triangle pointing up or
// down; the hover picture is lighter.
DemoPicture arrowButton(const std::string& name, bool up, bool hover) {
    DemoPicture p = DemoFramedPanel(name, kBarWidth, kBarWidth, 3, hover ? DemoRgb(250, 220, 120) : DemoRgb(200, 170, 80),
                                    hover ? DemoRgb(110, 140, 210) : DemoRgb(80, 100, 160), DemoRgb(40, 50, 100), false);
    const std::uint32_t arrow = hover ? DemoRgb(255, 255, 255) : DemoRgb(230, 230, 230);
    for (int row = 0; row < 4; ++row) {
        const int y = up ? 5 + row : 8 - row;
        for (int x = kBarWidth / 2 - 1 - row; x <= kBarWidth / 2 + row; ++x)
            p.pixels[std::size_t(y) * kBarWidth + std::size_t(x)] = arrow;
    }
    return p;
}

// A small round icon of one colour with a dark ring, for icon cells.
DemoPicture icon(const std::string& name, std::uint32_t colour) {
    constexpr int n = 10;
    DemoPicture p{name, n, n, std::vector<std::uint32_t>(std::size_t(n) * n, 0), {}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int dx = 2 * x - (n - 1), dy = 2 * y - (n - 1);
            const int d = dx * dx + dy * dy;
            if (d <= (n - 1) * (n - 1)) p.pixels[std::size_t(y) * n + std::size_t(x)] = d >= 49 ? DemoRgb(20, 20, 30) : colour;
        }
    return p;
}

}  // namespace

void AddListPictures(std::vector<DemoPicture>& pictures) {
    pictures.push_back(arrowButton("listupon.r32", true, true));
    pictures.push_back(arrowButton("listupof.r32", true, false));
    pictures.push_back(arrowButton("listdoon.r32", false, true));
    pictures.push_back(arrowButton("listdoof.r32", false, false));
    pictures.push_back(DemoFramedPanel("listbar.r32", kBarWidth - 4, 24, 3, DemoRgb(250, 220, 120), DemoRgb(200, 170, 80),
                                       DemoRgb(150, 110, 40), false));
    // The selection bar of the demo lists, a picture style.
    pictures.push_back(DemoFramedPanel("listsel.r32", 400, 16, 4, DemoRgb(120, 170, 255), DemoRgb(60, 100, 190),
                                       DemoRgb(30, 60, 140), false));
    pictures.push_back(icon("listicon1.r32", DemoRgb(60, 200, 80)));
    pictures.push_back(icon("listicon2.r32", DemoRgb(230, 200, 40)));
    pictures.push_back(icon("listicon3.r32", DemoRgb(220, 60, 50)));
}
