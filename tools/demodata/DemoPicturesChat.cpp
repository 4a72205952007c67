// The demo pictures of the chat view.
#include "tools/demodata/DemoPictures.h"

#include <cmath>
#include <string>

namespace {

// A room tab: a framed panel with a speech bubble at its left; "on" (under the pointer)
// is lighter than "of".
DemoPicture roomTab(const std::string& name, bool hover, int r, int g, int b) {
    const int w = 72, h = 22;
    const auto shade = [hover](int v) { return hover ? v + 40 : v; };
    DemoPicture p = DemoFramedPanel(name, w, h, 5, DemoRgb(shade(r + 80), shade(g + 80), shade(b + 80)),
                                    DemoRgb(shade(r), shade(g), shade(b)), DemoRgb(r / 2, g / 2, b / 2), false);
    const std::uint32_t bubble = DemoRgb(240, 240, 240);
    for (int y = 6; y < 13; ++y)
        for (int x = 6; x < 16; ++x) {
            const double dx = (x - 10.5) / 5.0, dy = (y - 9.0) / 3.5;
            if (dx * dx + dy * dy <= 1.0) p.pixels[std::size_t(y) * w + x] = bubble;
        }
    for (int i = 0; i < 3; ++i) p.pixels[std::size_t(13 + i) * w + 8 - i] = bubble;  // the bubble's tail
    return p;
}

// A user-state icon: a ringed dot on a transparent square.
DemoPicture userIcon(int number, std::uint32_t colour) {
    const int n = 11;
    DemoPicture p{"usericon" + std::to_string(number) + ".r32", n, n, std::vector<std::uint32_t>(std::size_t(n) * n, 0),
                  {}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x - 5.0, y - 5.0);
            if (d <= 5.2) p.pixels[std::size_t(y) * n + x] = d > 4.0 ? DemoRgb(20, 20, 20) : colour;
        }
    return p;
}

}  // namespace

void AddChatPictures(std::vector<DemoPicture>& pictures) {
    // The tab of a public room, the picture every room falls back to, and of a private one.
    pictures.push_back(roomTab("forumon.r32", true, 40, 90, 150));
    pictures.push_back(roomTab("forumof.r32", false, 40, 90, 150));
    pictures.push_back(roomTab("privateon.r32", true, 130, 60, 110));
    pictures.push_back(roomTab("privateof.r32", false, 130, 60, 110));
    // The user states: free, away, at a table, operator.
    pictures.push_back(userIcon(1, DemoRgb(60, 200, 80)));
    pictures.push_back(userIcon(2, DemoRgb(230, 200, 50)));
    pictures.push_back(userIcon(3, DemoRgb(220, 70, 60)));
    pictures.push_back(userIcon(4, DemoRgb(80, 140, 240)));
}
