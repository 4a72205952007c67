// The demo pictures of the tab bar: a tab ("tab"), the left and right arrows ("barle",
// "barrig"), each as "on" (under the pointer, held down) and "of", and the two frames
// of the blink overlay ("blink").
#include "tools/demodata/DemoPictures.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A tab: rounded at the top, flat at the bottom where it meets the page under it.
DemoPicture tab(const std::string& name, bool on) {
    const int w = 72, h = 22;
    DemoPicture p = DemoFramedPanel(name, w, h + 8, 7, on ? DemoRgb(250, 220, 120) : DemoRgb(170, 140, 70),
                                    on ? DemoRgb(100, 130, 200) : DemoRgb(60, 75, 120),
                                    on ? DemoRgb(60, 80, 150) : DemoRgb(35, 45, 85), false);
    // Cut the rounded bottom off: the panel was drawn taller.
    p.height = h;
    p.pixels.resize(std::size_t(w) * h);
    return p;
}

// An arrow button: a small framed panel with a triangle pointing left or right.
DemoPicture arrow(const std::string& name, bool right, bool on) {
    const int w = 16, h = 22;
    DemoPicture p = DemoFramedPanel(name, w, h, 4, on ? DemoRgb(250, 220, 120) : DemoRgb(170, 140, 70),
                                    on ? DemoRgb(90, 120, 190) : DemoRgb(55, 70, 115), DemoRgb(30, 40, 80), false);
    const std::uint32_t ink = on ? DemoRgb(255, 240, 180) : DemoRgb(220, 200, 140);
    for (int y = 6; y <= 15; ++y) {
        const int reach = 5 - std::abs(y - 10) - (y > 10 ? 1 : 0);  // 0..5 and back
        for (int i = 0; i <= reach; ++i) {
            const int x = right ? 5 + i : 10 - i;
            p.pixels[std::size_t(y) * w + x] = ink;
        }
    }
    return p;
}

// The blink overlay: a glowing dot, bright in one frame and dim in the other; the
// corners stay transparent so the button shows around it.
DemoPicture blink(const std::string& name, bool bright) {
    const int n = 12;
    DemoPicture p{name, n, n, std::vector<std::uint32_t>(std::size_t(n) * n, 0), {}};
    const double c = (n - 1) / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > n / 2.0) continue;
            const int glow = static_cast<int>(255 * (1.0 - d / (n / 2.0 + 1)));
            p.pixels[std::size_t(y) * n + x] =
                bright ? DemoRgb(255, 120 + glow / 2, 30) : DemoRgb(110 + glow / 4, 60 + glow / 6, 20);
        }
    return p;
}

}  // namespace

void AddTabPictures(std::vector<DemoPicture>& pictures) {
    pictures.push_back(tab("tabon.r32", true));
    pictures.push_back(tab("tabof.r32", false));
    pictures.push_back(arrow("barleon.r32", false, true));
    pictures.push_back(arrow("barleof.r32", false, false));
    pictures.push_back(arrow("barrigon.r32", true, true));
    pictures.push_back(arrow("barrigof.r32", true, false));
    pictures.push_back(blink("blinkon.r32", true));
    pictures.push_back(blink("blinkof.r32", false));
}
