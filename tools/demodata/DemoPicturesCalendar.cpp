// The demo pictures of the advent calendar: each day's picture "XMas1".."XMas25" (a small
// scene with the day's number) and "Calendar", whose four corner blocks frame the closed
// doors.
#include "tools/demodata/DemoPictures.h"
#include "tools/demodata/FontRasterizer.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// A day's picture: a night-blue square with a round frame, a five-pointed star in one of
// three colours and the day's number in its lower part. Small, as a door hidden in a
// window's spare corner must be.
DemoPicture dayPicture(int day, const RenderedFont& font) {
    const int n = 32;
    DemoPicture p = DemoFramedPanel("xmas" + std::to_string(day) + ".r32", n, n, 6, DemoRgb(220, 40, 40),
                                    DemoRgb(20, 40, 90), DemoRgb(10, 20, 50), false);
    static const std::uint32_t colours[3] = {DemoRgb(255, 215, 80), DemoRgb(240, 240, 250), DemoRgb(120, 220, 120)};
    const std::uint32_t star = colours[day % 3];
    const double cx = (n - 1) / 2.0, cy = 10, pi = 3.14159265358979;
    for (int y = 2; y < 19; ++y)
        for (int x = 3; x < n - 3; ++x) {
            const double a = std::atan2(y - cy, x - cx) + pi / 2, d = std::hypot(x - cx, y - cy);
            const double reach = 3.5 + 4.5 * std::pow(std::abs(std::cos(2.5 * a)), 3);
            if (d <= reach) p.pixels[std::size_t(y) * n + x] = star;
        }
    const std::string text = std::to_string(day);
    int width = 0;
    for (const char c : text) width += font.advances[std::size_t(static_cast<unsigned char>(c) - 33)];
    DemoDrawWord(p, font, text, DemoRgb(250, 250, 250), (n - width) / 2, n - font.height - 2);
    return p;
}

}  // namespace

void AddCalendarPictures(std::vector<DemoPicture>& pictures) {
    const RenderedFont font = RenderFont({"xmasday", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 10, 0x00FFFFFF, false, {}});
    for (int day = 1; day <= 25; ++day) pictures.push_back(dayPicture(day, font));
    // The doors' frame: red with a gold edge, cut into the door's size from its corners.
    pictures.push_back(
        DemoFramedPanel("calendar.r32", 48, 48, 8, DemoRgb(240, 200, 90), DemoRgb(170, 30, 30), DemoRgb(110, 15, 20), false));
}
