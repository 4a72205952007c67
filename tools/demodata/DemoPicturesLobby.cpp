// The demo pictures of the lobby window: its background with the panels the controls sit
// on, its buttons, the menu tabs and pages, the private room's tab and the user-state
// icons (faces, friends, game types, guests).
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

// A face of the user-state icons: girls with long hair, boys with short hair, five
// colours each; the suffix marks the state (glasses, new, muted, asleep, odd).
DemoPicture Face(const std::string& base, int n, const std::string& suffix) {
    const int s = 14;
    DemoPicture p{base + std::to_string(n) + suffix + ".r32", s, s, std::vector<std::uint32_t>(std::size_t(s) * s, 0), {}};
    const bool girl = base == "gir";
    const int hue[5][3] = {{240, 200, 60}, {150, 90, 40}, {60, 40, 30}, {220, 110, 50}, {200, 200, 210}};
    const std::uint32_t hair = DemoRgb(hue[n - 1][0], hue[n - 1][1], hue[n - 1][2]);
    const std::uint32_t skin = DemoRgb(250, 215, 180), ink = DemoRgb(30, 30, 40);
    const double c = 6.5;
    Stamp(p, c, c + 0.5, girl ? hair : skin, [girl](double dx, double dy) {
        return girl ? std::abs(dx) <= 6.4 && dy >= -6 && dy <= 6 : false;
    });
    Stamp(p, c, c + 0.5, skin, [](double dx, double dy) { return dx * dx / 25.0 + dy * dy / 30.0 <= 1.0; });
    Stamp(p, c, c - 3.5, hair, [](double dx, double dy) { return dy <= 0.5 && dx * dx / 36.0 + dy * dy / 9.0 <= 1.0; });
    const bool asleep = suffix == "_zzz";
    for (const double ex : {-2.0, 2.0})
        Stamp(p, c + ex, c, ink, [asleep](double dx, double dy) {
            return asleep ? std::abs(dy) < 0.5 && std::abs(dx) <= 1 : std::abs(dx) <= 0.5 && std::abs(dy) <= 0.5;
        });
    if (suffix == "_mut")  // a crossed mouth
        Stamp(p, c, c + 3, DemoRgb(200, 40, 40), [](double dx, double dy) {
            return std::abs(dx) <= 2 && (std::abs(dx - dy) < 0.6 || std::abs(dx + dy) < 0.6);
        });
    else
        Stamp(p, c, c + 3, ink, [](double dx, double dy) { return std::abs(dx) <= 1.5 && std::abs(dy) < 0.5; });
    if (suffix == "_gla")
        for (const double ex : {-2.0, 2.0})
            Stamp(p, c + ex, c, ink, [](double dx, double dy) { return InRing(dx, dy, 1.9, 0.7); });
    if (suffix == "_new")
        Stamp(p, 12, 1.5, DemoRgb(255, 230, 60), [](double dx, double dy) { return std::abs(dx) + std::abs(dy) <= 1.6; });
    if (suffix == "_zzz")
        Stamp(p, 12, 2, DemoRgb(180, 220, 255), [](double dx, double dy) {
            return (std::abs(dy + 1) < 0.5 || std::abs(dy - 1) < 0.5 || std::abs(dx + dy) < 0.5) && std::abs(dx) <= 1;
        });
    if (suffix == "_psy")
        Stamp(p, c, c + 0.5, DemoRgb(190, 60, 220), [](double dx, double dy) { return InRing(dx, dy, 6.9, 0.9); });
    return p;
}

// A round 14 x 14 icon filled by Ink on a dark ring.
DemoPicture RoundIcon(const std::string& name, std::uint32_t fill, const Ink& ink, std::uint32_t inkColour) {
    const int s = 14;
    DemoPicture p{name, s, s, std::vector<std::uint32_t>(std::size_t(s) * s, 0), {}};
    Stamp(p, 6.5, 6.5, DemoRgb(20, 20, 30), [](double dx, double dy) { return std::hypot(dx, dy) <= 6.6; });
    Stamp(p, 6.5, 6.5, fill, [](double dx, double dy) { return std::hypot(dx, dy) <= 5.5; });
    if (ink) Stamp(p, 6.5, 6.5, inkColour, ink);
    return p;
}

// The icon of game type n: a die in the type's own colour showing (n - 1) mod 6 + 1 pips.
DemoPicture GameIcon(int n) {
    const int s = 14;
    DemoPicture p{"sgame" + std::to_string(n) + ".r32", s, s, std::vector<std::uint32_t>(std::size_t(s) * s, 0), {}};
    const double angle = n * 0.35;
    const std::uint32_t colour = DemoRgb(int(140 + 100 * std::cos(angle)), int(140 + 100 * std::cos(angle + 2.1)),
                                         int(140 + 100 * std::cos(angle + 4.2)));
    Stamp(p, 6.5, 6.5, DemoRgb(20, 20, 30), [](double dx, double dy) { return std::abs(dx) <= 6.5 && std::abs(dy) <= 6.5; });
    Stamp(p, 6.5, 6.5, colour, [](double dx, double dy) { return std::abs(dx) <= 5.5 && std::abs(dy) <= 5.5; });
    const int pips = (n - 1) % 6 + 1;
    static const double at[6][6][2] = {
        {{0, 0}},
        {{-3, -3}, {3, 3}},
        {{-3, -3}, {0, 0}, {3, 3}},
        {{-3, -3}, {3, 3}, {-3, 3}, {3, -3}},
        {{-3, -3}, {3, 3}, {-3, 3}, {3, -3}, {0, 0}},
        {{-3, -3}, {3, 3}, {-3, 3}, {3, -3}, {-3, 0}, {3, 0}},
    };
    for (int i = 0; i < pips; ++i)
        Stamp(p, 6.5 + at[pips - 1][i][0], 6.5 + at[pips - 1][i][1], DemoRgb(255, 255, 255),
              [](double dx, double dy) { return dx * dx + dy * dy <= 1.3; });
    return p;
}

// A room tab with a person on it: the private rooms.
DemoPicture PersonTab(const std::string& name, bool on) {
    const int w = 72, h = 22;
    const auto shade = [on](int v) { return on ? v + 40 : v; };
    DemoPicture p = DemoFramedPanel(name, w, h, 5, DemoRgb(shade(210), shade(140), shade(190)),
                                    DemoRgb(shade(130), shade(60), shade(110)), DemoRgb(65, 30, 55), false);
    Stamp(p, 11, 10, DemoRgb(240, 240, 240), [](double dx, double dy) {
        return std::hypot(dx, dy + 3) <= 2.6 || (dy >= 0.5 && dy <= 5 && std::abs(dx) <= 1.5 + dy * 0.8);
    });
    return p;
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

// A tile of the user menus: a rounded button with the action's symbol.
DemoPicture MenuItem(const std::string& name, bool on, const Ink& ink) {
    const int w = 40, h = 30;
    DemoPicture p = DemoFramedPanel(name, w, h, 6, on ? DemoRgb(250, 220, 120) : DemoRgb(170, 150, 90),
                                    on ? DemoRgb(80, 110, 170) : DemoRgb(55, 75, 125), DemoRgb(30, 40, 80), false);
    Stamp(p, (w - 1) / 2.0, (h - 1) / 2.0, on ? DemoRgb(255, 245, 210) : DemoRgb(225, 225, 230), ink);
    return p;
}

bool Head(double dx, double dy) {
    return std::hypot(dx + 3, dy + 3) <= 3.2 || (dy >= 1 && dy <= 7 && std::abs(dx + 3) <= 2 + (dy - 1) * 0.9);
}
bool Info(double dx, double dy) {
    return InRing(dx, dy, 9, 1.4) || (std::abs(dx) <= 1 && ((dy >= -1 && dy <= 5) || (dy >= -5 && dy <= -3.5)));
}
bool Card(double dx, double dy) {
    const bool frame = std::abs(dx) <= 10 && std::abs(dy) <= 7 && !(std::abs(dx) <= 8.5 && std::abs(dy) <= 5.5);
    const bool lines = dx >= 0 && dx <= 7 && (std::abs(dy + 2) < 0.6 || std::abs(dy - 1) < 0.6 || std::abs(dy - 4) < 0.6);
    return frame || lines || std::hypot(dx + 4.5, dy + 1) <= 2.2;
}
bool NoEntry(double dx, double dy) { return InRing(dx, dy, 8, 1.6) || (std::hypot(dx, dy) <= 8 && std::abs(dx + dy) < 1.2); }
bool Tick(double dx, double dy) { return (dx >= -6 && dx <= -1 && std::abs(dy - (dx + 6) * 0.8) < 1.2) || (dx >= -1 && dx <= 7 && std::abs(dy - (4 - (dx + 1) * 1.2)) < 1.2); }
bool Envelope(double dx, double dy) {
    const bool edge = std::abs(dx) <= 9 && std::abs(dy) <= 6 && !(std::abs(dx) <= 7.8 && std::abs(dy) <= 4.8);
    return edge || (dy <= 1 && dy >= -6 && std::abs(std::abs(dx) * 0.7 - (dy + 6)) <= 0.7);
}
bool Door(double dx, double dy) {
    const bool frame = std::abs(dx + 3) <= 5 && std::abs(dy) <= 8 && !(std::abs(dx + 3) <= 3.6 && dy >= -6.6);
    return frame || (dx >= 3 && dx <= 9 && std::abs(dy) < 1) || (dx >= 6 && dx <= 9 && std::abs(dy) <= 9 - dx);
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
        pictures.push_back(PersonTab("person" + state + ".r32", on));
        // The user menus' items (the room tabs' pictures serve for private chat and forum).
        pictures.push_back(MenuItem("info" + state + ".r32", on, Info));
        pictures.push_back(MenuItem("rum21" + state + ".r32", on, Card));
        pictures.push_back(MenuItem("ignore" + state + ".r32", on, NoEntry));
        pictures.push_back(MenuItem("ignoreoff" + state + ".r32", on, Tick));
        pictures.push_back(MenuItem("friend" + state + ".r32", on, [](double dx, double dy) {
            return Head(dx, dy) || (std::abs(dx - 5) <= 3 && std::abs(dy + 1) < 0.8) || (std::abs(dy + 1) <= 3 && std::abs(dx - 5) < 0.8);
        }));
        pictures.push_back(MenuItem("friendoff" + state + ".r32", on, [](double dx, double dy) {
            return Head(dx, dy) || (std::abs(dx - 5) <= 3 && std::abs(dy + 1) < 0.8);
        }));
        pictures.push_back(MenuItem("friendmail" + state + ".r32", on, Envelope));
        pictures.push_back(MenuItem("peekwin" + state + ".r32", on, Eye));
        pictures.push_back(MenuItem("perdel" + state + ".r32", on, Door));
    }
    pictures.push_back(MenuPage("menu1.r32", 30, 60, 50));
    pictures.push_back(MenuPage("menu1-2.r32", 34, 56, 60));
    pictures.push_back(MenuPage("menu2.r32", 50, 45, 80));
    pictures.push_back(MenuPage("menu3.r32", 30, 50, 85));
    pictures.push_back(MenuPage("menu4.r32", 45, 55, 70));
    for (const char* suffix : {"_gla", "", "_new", "_mut", "_zzz", "_psy"})
        for (const char* face : {"gir", "boy"})
            for (int n = 1; n <= 5; ++n) pictures.push_back(Face(face, n, suffix));
    pictures.push_back(RoundIcon("neutral.r32", DemoRgb(150, 150, 160), People, DemoRgb(60, 60, 70)));
    const Ink heart = [](double dx, double dy) {
        return std::hypot(dx + 2, dy + 1) <= 2.4 || std::hypot(dx - 2, dy + 1) <= 2.4 || (dy >= -1 && std::abs(dx) <= 4.2 - dy);
    };
    pictures.push_back(RoundIcon("small_of.r32", DemoRgb(90, 90, 100), heart, DemoRgb(170, 170, 180)));
    pictures.push_back(RoundIcon("small_on.r32", DemoRgb(40, 150, 70), heart, DemoRgb(250, 90, 110)));
    for (int n = 1; n <= 18; ++n) pictures.push_back(GameIcon(n));
    pictures.push_back(RoundIcon("guest.r32", DemoRgb(120, 120, 130),
                                 [](double dx, double dy) {
                                     return (InRing(dx, dy + 1.5, 2.6, 1.1) && !(dx < 0 && dy > -1.5)) ||
                                            (std::abs(dx) < 0.6 && dy >= 1 && dy <= 2.5) || std::hypot(dx, dy - 4) <= 0.8;
                                 },
                                 DemoRgb(250, 250, 250)));
}
