// The demo pictures of the glide menu.
#include "tools/demodata/DemoPictures.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// One picture of an item button: a rounded tile with a symbol on it, lighter under the
// pointer ("on") than otherwise ("of").
enum class Symbol { Play, Watch, Chat, Info, Friend, Mail };

DemoPicture itemTile(const std::string& name, Symbol symbol, bool hover) {
    const int w = 40, h = 30;
    DemoPicture p = DemoFramedPanel(name, w, h, 6, hover ? DemoRgb(250, 220, 120) : DemoRgb(170, 150, 90),
                                    hover ? DemoRgb(80, 110, 170) : DemoRgb(55, 75, 125), DemoRgb(30, 40, 80), false);
    const std::uint32_t ink = hover ? DemoRgb(255, 245, 210) : DemoRgb(225, 225, 230);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w - 4; ++x) {
            const double dx = x - cx, dy = y - cy;
            bool on = false;
            switch (symbol) {
                case Symbol::Play:  // a triangle pointing right
                    on = dx >= -6 && dx <= 7 && std::abs(dy) <= (7 - dx) * 0.55;
                    break;
                case Symbol::Watch: {  // an eye: a lens with a pupil
                    const double lens = (dx * dx) / 100.0 + (dy * dy) / 25.0;
                    on = (lens <= 1.0 && lens >= 0.7) || std::hypot(dx, dy) <= 2.5;
                    break;
                }
                case Symbol::Chat:  // a speech bubble with a tail
                    on = (std::abs(dx) <= 9 && dy >= -7 && dy <= 3 && !(std::abs(dx) <= 7 && dy >= -5 && dy <= 1)) ||
                         (dy > 3 && dy <= 7 && dx >= -6 && dx <= -6 + (7 - dy));
                    break;
                case Symbol::Info:  // an "i" in a ring
                    on = (std::hypot(dx, dy) <= 9 && std::hypot(dx, dy) >= 7.5) ||
                         (std::abs(dx) <= 1 && ((dy >= -1 && dy <= 5) || (dy >= -5 && dy <= -4)));
                    break;
                case Symbol::Friend:  // a head and shoulders
                    on = std::hypot(dx, dy + 3) <= 3.5 || (dy >= 2 && dy <= 7 && std::abs(dx) <= 2 + (dy - 2) * 1.2);
                    break;
                case Symbol::Mail: {  // an envelope
                    const bool edge = (std::abs(dx) <= 9 && (std::abs(dy - 0.5) >= 5.5 && std::abs(dy - 0.5) <= 6.5)) ||
                                      (std::abs(dy - 0.5) <= 6.5 && std::abs(dx) >= 8.5 && std::abs(dx) <= 9.5);
                    const bool flap = dy <= 1 && dy >= -6 && std::abs(std::abs(dx) * 0.7 - (dy + 6)) <= 0.7;
                    on = edge || flap;
                    break;
                }
            }
            if (on) p.pixels[std::size_t(y) * w + x] = ink;
        }
    return p;
}

}  // namespace

void AddGlidePictures(std::vector<DemoPicture>& pictures) {
    // The panel picture: the menus cut their frames from its four corner blocks, so it
    // is half as large as the largest menu may be. Colour-keyed: no alpha plane.
    pictures.push_back(
        DemoFramedPanel("glide.r32", 200, 240, 12, DemoRgb(210, 180, 90), DemoRgb(45, 65, 120), DemoRgb(22, 32, 64), false));
    struct Item {
        const char* name;
        Symbol symbol;
    };
    for (const Item& item : {Item{"glideplay", Symbol::Play}, Item{"glidewatch", Symbol::Watch},
                             Item{"glidechat", Symbol::Chat}, Item{"glideinfo", Symbol::Info},
                             Item{"glidefriend", Symbol::Friend}, Item{"glidemail", Symbol::Mail}}) {
        const std::string base = item.name;
        pictures.push_back(itemTile(base + "on.r32", item.symbol, true));
        pictures.push_back(itemTile(base + "of.r32", item.symbol, false));
    }
}
