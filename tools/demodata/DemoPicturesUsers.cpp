// The demo pictures of the user lists, their menus and the game bar: the user-state icons
// in every state, the friend, game and guest icons, the menu item tiles, and one picture
// a game type for the game bar.
#include "tools/demodata/DemoPictures.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr int kIcon = 14;

DemoPicture blank(const std::string& name, int w, int h) {
    return {name, w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

void put(DemoPicture& p, int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[std::size_t(y) * p.width + x] = c;
}

// Fills every pixel whose centre the test accepts.
void fill(DemoPicture& p, const std::function<bool(double dx, double dy)>& inside, std::uint32_t c) {
    const double cx = (p.width - 1) / 2.0, cy = (p.height - 1) / 2.0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (inside(x - cx, y - cy)) put(p, x, y, c);
}

// The five hair colours of the faces.
constexpr std::array<std::array<int, 3>, 5> kHair{{{90, 50, 20}, {230, 190, 80}, {30, 25, 25}, {190, 70, 30}, {150, 150, 160}}};

// A face: a round head in a ring of hair, long hair for the girls; the state draws over it.
DemoPicture face(const std::string& name, bool girl, int n, const std::string& state) {
    DemoPicture p = blank(name + ".r32", kIcon, kIcon);
    const auto& hair = kHair[std::size_t(n - 1)];
    const std::uint32_t hairColour = DemoRgb(hair[0], hair[1], hair[2]);
    if (girl) fill(p, [](double dx, double dy) { return std::abs(dx) <= 6 && dy >= -2 && dy <= 6.5; }, hairColour);
    fill(p, [](double dx, double dy) { return std::hypot(dx, dy) <= 6.2; }, hairColour);
    fill(p, [](double dx, double dy) { return std::hypot(dx, dy + 0.5) <= 4.8 && dy > -3.5; }, DemoRgb(245, 205, 170));
    // Eyes and mouth.
    put(p, 5, 6, DemoRgb(40, 40, 60));
    put(p, 8, 6, DemoRgb(40, 40, 60));
    for (int x = 5; x <= 8; ++x) put(p, x, 9, girl ? DemoRgb(210, 60, 90) : DemoRgb(150, 80, 60));
    // The kind shows in a small mark at the bottom left: pink for girls, blue for boys.
    fill(p, [](double dx, double dy) { return std::hypot(dx + 5, dy - 5) <= 1.6; },
         girl ? DemoRgb(250, 120, 190) : DemoRgb(90, 150, 250));
    if (state == "_gla") {  // glasses
        for (int x = 3; x <= 10; ++x) put(p, x, 6, DemoRgb(20, 20, 20));
        for (const int x : {4, 5, 8, 9}) put(p, x, 7, DemoRgb(20, 20, 20));
    } else if (state == "_new") {  // a star: just arrived
        const std::uint32_t gold = DemoRgb(255, 220, 40);
        for (int i = -2; i <= 2; ++i) {
            put(p, 11 + i, 2, gold);
            put(p, 11, 2 + i, gold);
        }
    } else if (state == "_mut") {  // a red bar across: muted
        for (int i = 1; i < kIcon - 1; ++i) put(p, i, kIcon - 1 - i, DemoRgb(230, 40, 40));
    } else if (state == "_zzz") {  // a "z": away
        const std::uint32_t white = DemoRgb(250, 250, 250);
        for (int x = 9; x <= 12; ++x) {
            put(p, x, 0, white);
            put(p, x, 3, white);
        }
        put(p, 11, 1, white);
        put(p, 10, 2, white);
    } else if (state == "_psy") {  // a violet halo
        fill(p, [](double dx, double dy) { const double d = std::hypot(dx, dy); return d > 6.2 && d <= 7.2; },
             DemoRgb(170, 90, 230));
    }
    return p;
}

DemoPicture dot(const std::string& name, std::uint32_t colour) {
    DemoPicture p = blank(name + ".r32", kIcon, kIcon);
    fill(p, [](double dx, double dy) { return std::hypot(dx, dy) <= 4.5; }, DemoRgb(20, 20, 20));
    fill(p, [](double dx, double dy) { return std::hypot(dx, dy) <= 3.5; }, colour);
    return p;
}

// The colour of a game type, spread round the colour wheel.
std::uint32_t gameColour(int n, int light) {
    const double a = n * 2.39996;  // the golden angle keeps neighbours apart
    const auto channel = [&](double phase) {
        return static_cast<int>(120 + 80 * std::cos(a + phase)) + light;
    };
    return DemoRgb(channel(0), channel(2.094), channel(4.189));
}

// A game's small icon: a die of its colour showing N pips (N mod 6, 1 to 6).
DemoPicture gameIcon(int n) {
    DemoPicture p = DemoFramedPanel("SGame" + std::to_string(n) + ".r32", kIcon, kIcon, 3, DemoRgb(20, 20, 20),
                                    gameColour(n, 30), gameColour(n, -30), false);
    static constexpr std::array<std::array<int, 2>, 7> kPips{{{7, 7}, {4, 4}, {10, 10}, {10, 4}, {4, 10}, {4, 7}, {10, 7}}};
    static constexpr std::array<std::array<int, 6>, 6> kFaces{
        {{0, -1, -1, -1, -1, -1}, {1, 2, -1, -1, -1, -1}, {0, 1, 2, -1, -1, -1}, {1, 2, 3, 4, -1, -1},
         {0, 1, 2, 3, 4, -1}, {1, 2, 3, 4, 5, 6}}};
    for (const int pip : kFaces[std::size_t((n - 1) % 6)])
        if (pip >= 0) {
            put(p, kPips[std::size_t(pip)][0], kPips[std::size_t(pip)][1], DemoRgb(250, 250, 250));
            put(p, kPips[std::size_t(pip)][0] - 1, kPips[std::size_t(pip)][1], DemoRgb(250, 250, 250));
        }
    return p;
}

DemoPicture guest() {
    DemoPicture p = dot("Guest", DemoRgb(170, 170, 170));
    fill(p, [](double dx, double dy) { return std::hypot(dx, dy) <= 6.2 && std::hypot(dx, dy) > 4.5; }, DemoRgb(120, 120, 120));
    // A question mark.
    for (const auto& [x, y] : std::array<std::array<int, 2>, 6>{{{6, 4}, {7, 4}, {8, 5}, {7, 6}, {7, 7}, {7, 9}}})
        put(p, x, y, DemoRgb(30, 30, 30));
    return p;
}

// The menu item tiles: a rounded tile with a symbol, lighter under the pointer.
enum class Mark { Info, Profile, Ignore, Friend, Private, Forum, Watch, Leave, Mail, NotFriend, Unignore };

bool markAt(Mark mark, double dx, double dy) {
    const double d = std::hypot(dx, dy);
    switch (mark) {
        case Mark::Info:
            return (d <= 9 && d >= 7.5) || (std::abs(dx) <= 1 && ((dy >= -1 && dy <= 5) || (dy >= -5 && dy <= -4)));
        case Mark::Profile:  // a card with a head on it
            return ((std::abs(dx) <= 9 && std::abs(dy) <= 7) && !(std::abs(dx) <= 8 && std::abs(dy) <= 6)) ||
                   std::hypot(dx + 3, dy + 1) <= 2.5 || (dy >= 2 && dy <= 5 && std::abs(dx + 3) <= 4) ||
                   (dx >= 2 && dx <= 6 && (std::abs(dy + 2) < 0.6 || std::abs(dy - 1) < 0.6));
        case Mark::Ignore:  // a no-entry sign
            return (d <= 9 && d >= 7) || (std::abs(dx + dy) <= 1.2 && d <= 8);
        case Mark::Friend:
        case Mark::NotFriend: {  // a heart, broken for the removal
            const bool heart = std::hypot(dx + 3.5, dy + 2) <= 4 || std::hypot(dx - 3.5, dy + 2) <= 4 ||
                               (dy >= -1 && std::abs(dx) <= 7.5 - (dy + 1) * 1.1);
            return heart && !(mark == Mark::NotFriend && std::abs(dx - (std::fmod(dy + 20, 4) < 2 ? 1 : -1)) <= 0.8);
        }
        case Mark::Private:  // a speech bubble
            return (std::abs(dx) <= 9 && dy >= -7 && dy <= 3 && !(std::abs(dx) <= 7 && dy >= -5 && dy <= 1)) ||
                   (dy > 3 && dy <= 7 && dx >= -6 && dx <= -6 + (7 - dy));
        case Mark::Forum:  // two bubbles
            return (std::hypot((dx + 3) / 1.4, dy + 2) <= 5 && std::hypot((dx + 3) / 1.4, dy + 2) >= 3.8) ||
                   (std::hypot((dx - 4) / 1.4, dy - 3) <= 4.5 && std::hypot((dx - 4) / 1.4, dy - 3) >= 3.3);
        case Mark::Watch: {  // an eye
            const double lens = (dx * dx) / 100.0 + (dy * dy) / 25.0;
            return (lens <= 1.0 && lens >= 0.7) || d <= 2.5;
        }
        case Mark::Leave:  // a cross
            return (std::abs(dx - dy) <= 1.3 || std::abs(dx + dy) <= 1.3) && std::abs(dx) <= 7 && std::abs(dy) <= 7;
        case Mark::Mail: {
            const bool edge = (std::abs(dx) <= 9 && std::abs(dy - 0.5) >= 5.5 && std::abs(dy - 0.5) <= 6.5) ||
                              (std::abs(dy - 0.5) <= 6.5 && std::abs(dx) >= 8.5 && std::abs(dx) <= 9.5);
            return edge || (dy <= 1 && dy >= -6 && std::abs(std::abs(dx) * 0.7 - (dy + 6)) <= 0.7);
        }
        case Mark::Unignore:  // a ring with a tick
            return (d <= 9 && d >= 7.5) || (dx >= -5 && dx <= -1 && std::abs(dy - (dx + 5) * 0.9 - 0) <= 1) ||
                   (dx >= -1 && dx <= 5 && std::abs(dy - (3.6 - (dx + 1) * 1.4)) <= 1);
    }
    return false;
}

DemoPicture menuTile(const std::string& name, Mark mark, bool hover) {
    const int w = 40, h = 30;
    DemoPicture p = DemoFramedPanel(name, w, h, 6, hover ? DemoRgb(250, 220, 120) : DemoRgb(170, 150, 90),
                                    hover ? DemoRgb(80, 110, 170) : DemoRgb(55, 75, 125), DemoRgb(30, 40, 80), false);
    const std::uint32_t ink = mark == Mark::Ignore || mark == Mark::Leave || mark == Mark::NotFriend
                                  ? (hover ? DemoRgb(255, 120, 110) : DemoRgb(230, 90, 80))
                                  : (hover ? DemoRgb(255, 245, 210) : DemoRgb(225, 225, 230));
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w - 4; ++x)
            if (markAt(mark, x - cx, y - cy)) put(p, x, y, ink);
    return p;
}

// A game type's picture in the game bar and the Games menu: the game's drawing on a tile
// of its colour, lighter and gold-rimmed under the pointer.
DemoPicture gamePicture(int n, bool hover) {
    const int light = hover ? 40 : 0;
    return DemoGameIcon(n, hover ? DemoRgb(250, 220, 120) : DemoRgb(20, 20, 30), gameColour(n, 20 + light),
                        gameColour(n, -50 + light), "G" + std::to_string(n) + "_POI" + (hover ? "on" : "of") + ".r32");
}

}  // namespace

void AddUserPictures(std::vector<DemoPicture>& pictures) {
    // The user-state icons: six states of five girls' and five boys' faces.
    for (const char* state : {"_gla", "", "_new", "_mut", "_zzz", "_psy"})
        for (const bool girl : {true, false})
            for (int n = 1; n <= 5; ++n)
                pictures.push_back(face((girl ? "Gir" : "Boy") + std::to_string(n) + state, girl, n, state));
    pictures.push_back(dot("Neutral", DemoRgb(200, 200, 200)));
    pictures.push_back(dot("Small_of", DemoRgb(120, 120, 120)));
    pictures.push_back(dot("Small_on", DemoRgb(80, 220, 90)));
    for (int n = 1; n <= 18; ++n) pictures.push_back(gameIcon(n));
    pictures.push_back(guest());

    struct Item {
        const char* name;
        Mark mark;
    };
    for (const Item& item : {Item{"Info", Mark::Info}, Item{"Rum21", Mark::Profile}, Item{"Ignore", Mark::Ignore},
                             Item{"Friend", Mark::Friend}, Item{"Person", Mark::Private}, Item{"Forum", Mark::Forum},
                             Item{"PeekWin", Mark::Watch}, Item{"Perdel", Mark::Leave}, Item{"Friendmail", Mark::Mail},
                             Item{"Friendoff", Mark::NotFriend}, Item{"Ignoreoff", Mark::Unignore}}) {
        pictures.push_back(menuTile(std::string(item.name) + "on.r32", item.mark, true));
        pictures.push_back(menuTile(std::string(item.name) + "of.r32", item.mark, false));
    }
    for (int n = 1; n <= 18; ++n) {
        pictures.push_back(gamePicture(n, true));
        pictures.push_back(gamePicture(n, false));
    }
}
