// The demo pictures of the web views: the web window's frame ("webwindow"), its close
// button ("close"), the camera-off frames ("camera1".."camera4") and two stand-ins for what
// pages show in the gallery: a page of the maker's site ("demopage") and a camera's
// picture ("democam").
#include "tools/demodata/DemoPictures.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

DemoPicture blank(const std::string& name, int w, int h, std::uint32_t pixel) {
    return DemoPicture{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, pixel), {}};
}

void fill(DemoPicture& p, int x0, int y0, int w, int h, std::uint32_t pixel) {
    for (int y = std::max(0, y0); y < std::min(p.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x0 + w); ++x) p.pixels[std::size_t(y) * p.width + x] = pixel;
}

// A round button with a cross; the hover picture glows.
DemoPicture closeButton(const std::string& name, bool on) {
    const int n = 18;
    DemoPicture p = blank(name, n, n, 0);
    const double c = (n - 1) / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > n / 2.0) continue;
            const bool cross = std::abs((x - c) - (y - c)) < 1.2 || std::abs((x - c) + (y - c)) < 1.2;
            std::uint32_t px = on ? DemoRgb(200, 70, 50) : DemoRgb(140, 60, 50);
            if (d > n / 2.0 - 1.5) px = DemoRgb(230, 200, 150);
            if (cross && d < n / 2.0 - 4) px = DemoRgb(255, 250, 240);
            p.pixels[std::size_t(y) * n + x] = px;
        }
    return p;
}

// A camera lens seen from the front, dimmer from frame to frame: the camera going off.
DemoPicture cameraOff(int frame) {
    const int w = 160, h = 120;
    DemoPicture p = blank("camera" + std::to_string(frame) + ".r32", w, h, DemoRgb(30, 32, 40));
    const int light = 200 - frame * 40;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - w / 2.0, y - h / 2.0);
            if (d < 30) p.pixels[std::size_t(y) * w + x] = DemoRgb(light / 3, light / 3, light / 2);
            if (d < 14) p.pixels[std::size_t(y) * w + x] = DemoRgb(light / 5, light / 5, light / 4);
            if (std::abs(d - 30) < 1.5) p.pixels[std::size_t(y) * w + x] = DemoRgb(light, light, light);
        }
    return p;
}

// A page of the maker's site: a header band, a title bar and rows of text in two columns.
DemoPicture demoPage() {
    const int w = 300, h = 420;
    DemoPicture p = blank("demopage.r32", w, h, DemoRgb(250, 250, 246));
    fill(p, 0, 0, w, 44, DemoRgb(40, 80, 150));
    fill(p, 12, 14, 120, 16, DemoRgb(240, 200, 90));
    fill(p, 0, 44, w, 3, DemoRgb(240, 200, 90));
    for (int row = 0; row < 24; ++row) {
        const int y = 64 + row * 14;
        const int len = 80 + (row * 37) % 170;
        fill(p, 14, y, len, 6, row % 6 == 0 ? DemoRgb(40, 80, 150) : DemoRgb(120, 120, 130));
    }
    fill(p, 200, 64, 86, 60, DemoRgb(200, 220, 240));
    return p;
}

// A camera's picture: sky, a hill and a figure waving.
DemoPicture demoCamera() {
    const int w = 160, h = 120;
    DemoPicture p = blank("democam.r32", w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool hill = y > 80 + static_cast<int>(10 * std::sin(x / 25.0));
            p.pixels[std::size_t(y) * w + x] = hill ? DemoRgb(60, 140, 60) : DemoRgb(120, 170, 230 - y);
        }
    fill(p, 76, 50, 10, 34, DemoRgb(200, 60, 60));
    for (int y = 38; y < 50; ++y)
        for (int x = 74; x < 88; ++x)
            if (std::hypot(x - 81, y - 44) < 6) p.pixels[std::size_t(y) * w + x] = DemoRgb(240, 200, 170);
    fill(p, 86, 40, 4, 14, DemoRgb(240, 200, 170));
    return p;
}

}  // namespace

void AddWebPictures(std::vector<DemoPicture>& pictures) {
    // Big enough for web windows of up to 800 x 700 (the frame is made of its quarters).
    pictures.push_back(DemoFramedPanel("webwindow.r32", 420, 360, 10, DemoRgb(150, 160, 180), DemoRgb(70, 80, 100),
                                       DemoRgb(40, 45, 60), false));
    pictures.push_back(closeButton("closeon.r32", true));
    pictures.push_back(closeButton("closeof.r32", false));
    for (int frame = 1; frame <= 4; ++frame) pictures.push_back(cameraOff(frame));
    pictures.push_back(demoPage());
    pictures.push_back(demoCamera());
}
