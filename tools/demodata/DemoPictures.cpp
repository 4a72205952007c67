#include "tools/demodata/DemoPictures.h"

#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <cmath>
#include <string>

std::uint32_t DemoRgb(int r, int g, int b) {
    const auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    const std::uint32_t p = c(r) << 16 | c(g) << 8 | c(b);
    return p ? p : 0x00010101;  // black would be transparent
}

// A framed panel with rounded corners: the pop-up banners and web windows cut their
// frames from its four corner blocks. Corners outside the rounding stay transparent; a
// masked frame fades its outer ring through the plane.
DemoPicture DemoFramedPanel(const std::string& name, int w, int h, int radius, std::uint32_t border,
                            std::uint32_t fillTop, std::uint32_t fillBottom, bool masked) {
    DemoPicture p{name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
    if (masked) p.plane.assign(p.pixels.size(), 0);
    const auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    for (int y = 0; y < h; ++y) {
        const int t = h > 1 ? y * 256 / (h - 1) : 0;
        const auto mix = [&](int shift) { return (channel(fillTop, shift) * (256 - t) + channel(fillBottom, shift) * t) / 256; };
        const std::uint32_t fill = DemoRgb(mix(16), mix(8), mix(0));
        for (int x = 0; x < w; ++x) {
            // Distance outside the rounded rectangle's inner corner circle, in pixels.
            const int cx = std::clamp(x, radius, w - 1 - radius), cy = std::clamp(y, radius, h - 1 - radius);
            const double d = std::hypot(double(x - cx), double(y - cy));
            if (d > radius + 0.5) continue;
            const bool edge = d > radius - 2.5 || x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const std::size_t at = std::size_t(y) * w + x;
            p.pixels[at] = edge ? border : fill;
            if (masked) p.plane[at] = static_cast<std::uint8_t>(d > radius - 0.5 ? 16 : 32);
        }
    }
    return p;
}

void DemoDrawWord(DemoPicture& p, const RenderedFont& font, const std::string& word, std::uint32_t colour, int x,
                  int y) {
    std::vector<int> lefts(223, 0);
    for (int i = 1; i < 223; ++i) lefts[std::size_t(i)] = lefts[std::size_t(i - 1)] + font.advances[std::size_t(i - 1)];
    const auto advance = [&](unsigned char c) { return c > 32 ? int(font.advances[c - 33]) : font.spaceAdvance; };
    int width = 0;
    for (const char c : word) width += advance(static_cast<unsigned char>(c));
    if (x < 0) x = (p.width - width) / 2;
    if (y < 0) y = (p.height - font.height) / 2;
    for (const char ch : word) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 32)
            for (int gy = 0; gy < font.height; ++gy)
                for (int gx = 0; gx < advance(c); ++gx) {
                    const int px = x + gx, py = y + gy;
                    if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
                    if (font.pixels[std::size_t(gy) * font.width + lefts[c - 33] + gx] != 0)
                        p.pixels[std::size_t(py) * p.width + px] = colour;
                }
        x += advance(c);
    }
}

namespace {

std::uint32_t rgb(int r, int g, int b) { return DemoRgb(r, g, b); }

DemoPicture framedPanel(const std::string& name, int w, int h, int radius, std::uint32_t border,
                        std::uint32_t fillTop, std::uint32_t fillBottom, bool masked) {
    return DemoFramedPanel(name, w, h, radius, border, fillTop, fillBottom, masked);
}

// The splash picture: a diagonal gradient with a band of lighter stripes.
DemoPicture splash() {
    const int w = 400, h = 240;
    DemoPicture p{"splash.r32", w, h, std::vector<std::uint32_t>(std::size_t(w) * h), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int t = (x + 2 * y) * 255 / (w + 2 * h);
            const bool stripe = y > 150 && y < 170 && ((x / 8) % 2 == 0);
            p.pixels[std::size_t(y) * w + x] =
                stripe ? rgb(230, 200, 90) : rgb(20 + t / 4, 40 + t / 3, 90 + t / 2);
        }
    return p;
}

// A check box: a framed square, ticked when checked, lighter under the pointer.
DemoPicture checkBox(const std::string& name, bool checked, bool hover) {
    const int n = 16;
    DemoPicture p = framedPanel(name, n, n, 3, hover ? rgb(250, 220, 120) : rgb(200, 170, 80),
                                hover ? rgb(70, 90, 140) : rgb(50, 70, 120), rgb(30, 40, 80), false);
    if (checked)
        for (int i = 0; i < 9; ++i) {
            // A tick: a short stroke down to the right, then a long one up.
            const int x = 3 + i, y = i < 3 ? 7 + i : 9 - (i - 3);
            for (int t = 0; t < 2; ++t) p.pixels[std::size_t(y + t) * n + x] = rgb(240, 240, 240);
        }
    return p;
}

// The progress bar's full picture: a horizontal gradient from green to gold.
DemoPicture progressBar() {
    const int w = 200, h = 12;
    DemoPicture p{"progress.r32", w, h, std::vector<std::uint32_t>(std::size_t(w) * h), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int t = x * 255 / (w - 1);
            const int shade = y == 0 || y == h - 1 ? 40 : 0;
            p.pixels[std::size_t(y) * w + x] = rgb(60 + t * 3 / 4 - shade, 170 - shade, 60 - t / 5);
        }
    return p;
}

// The painter demonstration window: a background of soft diagonal bands with a frame,
// a ball with a smooth alpha edge, and four frames of a turning star.
DemoPicture paintDemoBackground() {
    const int w = 240, h = 160;
    DemoPicture p{"paintdemo.r32", w, h, std::vector<std::uint32_t>(std::size_t(w) * h), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            const int band = ((x + y) / 12) % 2;
            p.pixels[std::size_t(y) * w + x] =
                frame ? rgb(200, 170, 80) : band ? rgb(36, 70, 52) : rgb(44, 84, 62);
        }
    return p;
}

DemoPicture ball() {
    const int size = 32;
    DemoPicture p{"ball.r32", size, size, std::vector<std::uint32_t>(std::size_t(size) * size, 0),
                  std::vector<std::uint8_t>(std::size_t(size) * size, 0)};
    const double c = (size - 1) / 2.0, r = size / 2.0 - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d > r + 0.5) continue;
            const double light = std::clamp(1.0 - std::hypot(x - c + 5, y - c + 5) / (2 * r), 0.0, 1.0);
            const std::size_t at = std::size_t(y) * size + x;
            p.pixels[at] = rgb(120 + int(130 * light), 30 + int(60 * light), 30 + int(40 * light));
            p.plane[at] = static_cast<std::uint8_t>(std::clamp((r + 0.5 - d) * 32, 0.0, 32.0));
        }
    return p;
}

DemoPicture starFrame(int n) {
    const int size = 24;
    DemoPicture p{"star" + std::to_string(n) + ".r32", size, size, std::vector<std::uint32_t>(std::size_t(size) * size, 0),
                  {}};
    const double c = (size - 1) / 2.0, turn = n * 3.14159265358979 / 10;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double a = std::atan2(y - c, x - c) - turn, d = std::hypot(x - c, y - c);
            const double reach = 5 + 6 * std::pow(std::abs(std::cos(2.5 * a)), 3);
            if (d <= reach) p.pixels[std::size_t(y) * size + x] = rgb(250, 210 - int(d * 4), 60);
        }
    return p;
}

// The edit's caret: a numbered sequence "cur1".."cur10" played at 100 ms a frame, a
// bar 2 pixels wide as high as the 12-point fonts for half the second, nothing for the
// other half.
std::vector<DemoPicture> caretFrames() {
    const int w = 2, h = 16;
    std::vector<DemoPicture> frames;
    for (int n = 1; n <= 10; ++n) {
        const std::uint32_t pixel = n <= 5 ? rgb(240, 240, 240) : 0;
        frames.push_back(
            {"cur" + std::to_string(n) + ".r32", w, h, std::vector<std::uint32_t>(std::size_t(w) * h, pixel), {}});
    }
    return frames;
}

}  // namespace

std::vector<std::uint8_t> DemoPicture::Body() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels.size() * 4 + plane.size());
    for (const std::uint32_t v : pixels)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    out.insert(out.end(), plane.begin(), plane.end());
    return out;
}

std::vector<DemoPicture> DrawDemoPictures() {
    std::vector<DemoPicture> pictures{
        framedPanel("stdwindow.r32", 64, 64, 10, rgb(200, 170, 80), rgb(40, 60, 110), rgb(20, 30, 60), true),
        splash(),
        // The push button: "on" under the pointer and held down, "of" otherwise.
        framedPanel("buttonon.r32", 96, 28, 8, rgb(250, 220, 120), rgb(90, 120, 190), rgb(50, 70, 130), false),
        framedPanel("buttonof.r32", 96, 28, 8, rgb(200, 170, 80), rgb(60, 80, 140), rgb(30, 40, 90), false),
        checkBox("chekofon.r32", false, true),
        checkBox("chekofof.r32", false, false),
        checkBox("chekonon.r32", true, true),
        checkBox("chekonof.r32", true, false),
        progressBar(),
        paintDemoBackground(),
        ball(),
        starFrame(1),
        starFrame(2),
        starFrame(3),
        starFrame(4),
    };
    for (DemoPicture& frame : caretFrames()) pictures.push_back(std::move(frame));
    // Each group of controls draws its own pictures in a file of its own.
    AddListPictures(pictures);
    AddMessageBoxPictures(pictures);
    AddTabPictures(pictures);
    AddChatPictures(pictures);
    AddGlidePictures(pictures);
    AddSymbolPictures(pictures);
    AddUserPictures(pictures);
    AddLogonPictures(pictures);
    AddLobbyPictures(pictures);
    AddCalendarPictures(pictures);
    AddWebPictures(pictures);
    AddDialogPictures(pictures);
    AddHallPictures(pictures);
    AddUpdatePictures(pictures);
    return pictures;
}
