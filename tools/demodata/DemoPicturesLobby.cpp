// The demo pictures of the lobby window: its background with the panels the controls sit
// on, its buttons, and the menu tabs and pages.
#include "tools/demodata/DemoPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The window and where its panels lie (the [Chat] layout places the controls on them).
constexpr int kWidth = 1000, kHeight = 720;
struct Box {
    int x, y, w, h;
};
constexpr Box kPanels[] = {
    {16, 40, 468, 60},    // banner 1
    {516, 40, 468, 60},   // banner 2
    {16, 152, 560, 282},  // the menu pages
    {592, 108, 392, 262}, // the lobby's web page
    {592, 376, 192, 58},  // banner 3
    {792, 376, 192, 58},  // banner 4
    {12, 480, 810, 194},  // the chat view
    {826, 480, 162, 194}, // the room's users
    {12, 682, 766, 24},   // the chat edit
};

using Ink = std::function<bool(double dx, double dy)>;

// Draws Ink over a picture, centred at (cx, cy).
void Stamp(DemoPicture& p, double cx, double cy, std::uint32_t colour, const Ink& ink) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ink(x - cx, y - cy)) p.pixels[std::size_t(y) * p.width + x] = colour;
}

DemoPicture Background() {
    DemoPicture p{"chat.r32", kWidth, kHeight, std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight), {}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int t = y * 40 / kHeight;
            std::uint32_t c = DemoRgb(24 - t / 3, 36 - t / 2, 70 - t);
            if (y < 34) c = DemoRgb(60 - y, 80 - y, 130 - y);  // the title band
            if (y == 34 || x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) c = DemoRgb(200, 170, 80);
            p.pixels[std::size_t(y) * kWidth + x] = c;
        }
    // Sunken panels: a darker fill inside a thin light edge.
    for (const Box& b : kPanels)
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) {
                const bool edge = x == b.x || y == b.y || x == b.x + b.w - 1 || y == b.y + b.h - 1;
                p.pixels[std::size_t(y) * kWidth + x] = edge ? DemoRgb(90, 110, 160) : DemoRgb(12, 20, 44);
            }
    // The hall's mark at the left of the title band: two dice.
    for (int die = 0; die < 2; ++die) {
        const double cx = 22 + die * 22, cy = 17;
        Stamp(p, cx, cy, DemoRgb(240, 236, 220), [](double dx, double dy) { return std::abs(dx) <= 8 && std::abs(dy) <= 8; });
        const int pips = die == 0 ? 5 : 3;
        const double at[5][2] = {{-4, -4}, {4, 4}, {0, 0}, {4, -4}, {-4, 4}};
        for (int i = 0; i < pips; ++i)
            Stamp(p, cx + at[i][0], cy + at[i][1], DemoRgb(30, 30, 40),
                  [](double dx, double dy) { return dx * dx + dy * dy <= 2.3; });
    }
    return p;
}

// A small framed button with a symbol; "on" under the pointer is lighter.
DemoPicture Button(const std::string& name, int w, int h, bool on, const Ink& ink) {
    DemoPicture p = DemoFramedPanel(name, w, h, 5, on ? DemoRgb(250, 220, 120) : DemoRgb(190, 160, 80),
                                    on ? DemoRgb(100, 130, 200) : DemoRgb(60, 80, 140), DemoRgb(30, 40, 90), false);
    Stamp(p, (w - 1) / 2.0, (h - 1) / 2.0, on ? DemoRgb(255, 250, 230) : DemoRgb(230, 230, 235), ink);
    return p;
}

// A menu tab: a tab rounded at the top with its page's symbol.
DemoPicture MenuTab(const std::string& name, bool on, const Ink& ink) {
    const int w = 48, h = 26;
    DemoPicture p = DemoFramedPanel(name, w, h + 8, 7, on ? DemoRgb(250, 220, 120) : DemoRgb(170, 140, 70),
                                    on ? DemoRgb(100, 130, 200) : DemoRgb(60, 75, 120),
                                    on ? DemoRgb(60, 80, 150) : DemoRgb(35, 45, 85), false);
    p.height = h;
    p.pixels.resize(std::size_t(w) * h);
    Stamp(p, (w - 1) / 2.0, h / 2.0, on ? DemoRgb(255, 245, 210) : DemoRgb(215, 215, 225), ink);
    return p;
}

// A menu page: a framed panel of the page area, each page in its own tint, with a band at
// its top where the page's controls begin.
DemoPicture MenuPage(const std::string& name, int r, int g, int b) {
    DemoPicture p = DemoFramedPanel(name, 560, 282, 8, DemoRgb(r + 90, g + 90, b + 90), DemoRgb(r, g, b),
                                    DemoRgb(r / 2, g / 2, b / 2), false);
    for (int y = 6; y < 9; ++y)
        for (int x = 12; x < 548; ++x) p.pixels[std::size_t(y) * 560 + x] = DemoRgb(r + 60, g + 60, b + 60);
    return p;
}

bool InRing(double dx, double dy, double r, double width) {
    const double d = std::hypot(dx, dy);
    return d <= r && d >= r - width;
}

bool Cross(double dx, double dy) { return std::abs(dx) <= 5 && (std::abs(dx - dy) < 1.2 || std::abs(dx + dy) < 1.2); }
bool Bar(double dx, double dy) { return std::abs(dx) <= 5 && dy >= 3 && dy <= 5; }
bool Smile(double dx, double dy) {
    return InRing(dx, dy, 6.5, 1.3) || (std::abs(dx) > 1.5 && std::abs(dx) < 3.5 && dy > -3.5 && dy < -1.5) ||
           (dy > 1.5 && InRing(dx, dy, 4, 1.1));
}
bool Gear(double dx, double dy) {
    const double d = std::hypot(dx, dy), a = std::atan2(dy, dx);
    return (d <= 7 && d >= 3.5 && std::cos(a * 8) > 0.2) || (d <= 5.5 && d >= 3.5);
}
bool Dice(double dx, double dy) {
    // A die with five pips left open.
    const bool body = std::abs(dx) <= 7 && std::abs(dy) <= 7;
    const bool pip = std::hypot(std::abs(dx) - 3.5, std::abs(dy) - 3.5) <= 1.3 || std::hypot(dx, dy) <= 1.3;
    return body && !pip;
}
bool Eye(double dx, double dy) {
    const double lens = dx * dx / 81.0 + dy * dy / 25.0;
    return (lens <= 1.0 && lens >= 0.6) || std::hypot(dx, dy) <= 2.2;
}
bool People(double dx, double dy) {
    const auto one = [](double x, double y) { return std::hypot(x, y + 3.5) <= 2.5 || (y >= 0 && y <= 6 && std::abs(x) <= 1.6 + y * 0.6); };
    return one(dx + 4, dy) || one(dx - 4, dy);
}
bool Globe(double dx, double dy) {
    return InRing(dx, dy, 7.5, 1.2) || (std::hypot(dx, dy) <= 7.5 && (std::abs(dx) < 0.7 || std::abs(dy) < 0.7)) ||
           InRing(dx * 2.2, dy, 7.5, 1.6);
}
bool Camera(double dx, double dy) {
    // A body with a round lens, and the lens hood at the right.
    const bool body = std::abs(dx + 1) <= 6 && std::abs(dy) <= 4 && std::hypot(dx + 1, dy) > 2.6;
    return body || InRing(dx + 1, dy, 2.6, 1.0) || (dx >= 5 && dx <= 8 && std::abs(dy) <= dx - 4);
}

}  // namespace

void AddLobbyPictures(std::vector<DemoPicture>& pictures) {
    pictures.push_back(Background());
    for (const bool on : {true, false}) {
        const std::string state = on ? "on" : "of";
        pictures.push_back(Button("close" + state + ".r32", 26, 22, on, Cross));
        pictures.push_back(Button("minimi" + state + ".r32", 26, 22, on, Bar));
        pictures.push_back(Button("symbol" + state + ".r32", 26, 24, on, Smile));
        pictures.push_back(Button("option" + state + ".r32", 30, 26, on, Gear));
        pictures.push_back(MenuTab("menu1" + state + ".r32", on, Dice));
        pictures.push_back(MenuTab("menu2" + state + ".r32", on, Eye));
        pictures.push_back(MenuTab("menu3" + state + ".r32", on, People));
        pictures.push_back(MenuTab("menu13" + state + ".r32", on, Globe));
        pictures.push_back(MenuTab("menu5" + state + ".r32", on, Camera));
    }
    pictures.push_back(MenuPage("menu1.r32", 30, 60, 50));
    pictures.push_back(MenuPage("menu1-2.r32", 34, 56, 60));
    pictures.push_back(MenuPage("menu2.r32", 50, 45, 80));
    pictures.push_back(MenuPage("menu3.r32", 30, 50, 85));
    pictures.push_back(MenuPage("menu4.r32", 45, 55, 70));
}
