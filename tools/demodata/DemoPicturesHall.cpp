// The demo pictures of the game hall: its buttons with their words (the accept button with a
// sign, its word being its caption), the start buttons of the hall games and their
// background, every type's preview button and table picture, the watch window's background
// and the watch menu's tiles, the game hint and the bar windows with the icons they list.
#include "tools/demodata/DemoPictures.h"
#include "tools/demodata/FontRasterizer.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

// The game's colour, as the game bar's tiles have it.
std::uint32_t hue(int n, int light) {
    const double a = n * 2.39996;
    const auto channel = [&](double phase) { return static_cast<int>(120 + 80 * std::cos(a + phase)) + light; };
    return DemoRgb(channel(0), channel(2.094), channel(4.189));
}

// A button with its word: lighter under the pointer ("on").
DemoPicture wordButton(const std::string& name, const std::string& word, int w, int h, bool on,
                       const RenderedFont& font) {
    DemoPicture p = DemoFramedPanel(name, w, h, 5, on ? DemoRgb(250, 220, 120) : DemoRgb(190, 160, 80),
                                    on ? DemoRgb(100, 130, 200) : DemoRgb(60, 80, 140), DemoRgb(30, 40, 90), false);
    DemoDrawWord(p, font, word, on ? DemoRgb(255, 250, 230) : DemoRgb(230, 230, 235));
    return p;
}

// The button that starts my table with the joiners I chose: a play sign, the word being its
// caption under it ("Accept", or "Play alone" while nobody is chosen).
DemoPicture playButton(const std::string& name, int w, int h, bool on) {
    DemoPicture p = DemoFramedPanel(name, w, h, 5, on ? DemoRgb(250, 220, 120) : DemoRgb(190, 160, 80),
                                    on ? DemoRgb(100, 130, 200) : DemoRgb(60, 80, 140), DemoRgb(30, 40, 90), false);
    const std::uint32_t sign = on ? DemoRgb(255, 250, 230) : DemoRgb(230, 230, 235);
    // A triangle pointing right, 10 pixels high, in the middle.
    const int half = 5, left = w / 2 - 4, top = h / 2 - half;
    for (int y = 0; y <= 2 * half; ++y) {
        const int reach = half - std::abs(y - half);
        for (int x = 0; x <= 2 * reach; ++x) p.pixels[std::size_t(top + y) * w + std::size_t(left + x)] = sign;
    }
    return p;
}

// A type's table as a watcher sees it: a felt of the game's colour with a rim, on which the
// game's screen is shrunk.
DemoPicture tablePicture(int n) {
    const int w = 200, h = 150;
    DemoPicture p = DemoFramedPanel("Peek_" + std::to_string(n) + ".r32", w, h, 10, DemoRgb(200, 170, 80),
                                    hue(n, 10), hue(n, -60), false);
    return p;
}

// The preview button of a listed type: an eye on the game's colour.
DemoPicture previewButton(int n, bool on) {
    const int w = 40, h = 30;
    DemoPicture p = DemoFramedPanel("G" + std::to_string(n) + "_PRE" + (on ? "on" : "of") + ".r32", w, h, 6,
                                    on ? DemoRgb(250, 220, 120) : DemoRgb(30, 30, 40), hue(n, on ? 40 : 10),
                                    hue(n, on ? -20 : -50), false);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy, lens = dx * dx / 100.0 + dy * dy / 25.0;
            if ((lens <= 1.0 && lens >= 0.65) || std::hypot(dx, dy) <= 2.5)
                p.pixels[std::size_t(y) * w + x] = DemoRgb(250, 250, 250);
        }
    return p;
}

// An icon of the operator's picture views: a square in a frame whose colour, down to the
// top-left pixel, marks the kind, with a light dot in its middle.
DemoPicture operatorIcon(const std::string& name, int n, std::uint32_t frame, std::uint32_t fill) {
    DemoPicture p{name, n, n, std::vector<std::uint32_t>(std::size_t(n) * n, fill), {}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            std::uint32_t& pixel = p.pixels[std::size_t(y) * n + x];
            if (x < 2 || y < 2 || x >= n - 2 || y >= n - 2)
                pixel = frame;
            else if (std::hypot(x - (n - 1) / 2.0, y - (n - 1) / 2.0) <= n / 6.0)
                pixel = DemoRgb(240, 240, 240);
        }
    return p;
}

// The panel under the start button of the games 13 to 17 (Hall.ini puts the button 30 pixels
// down its middle), with what the button is for around it.
DemoPicture hallGamePanel(const RenderedFont& font) {
    DemoPicture p = DemoFramedPanel("HallGameBackground.r32", 420, 90, 10, DemoRgb(220, 190, 90), DemoRgb(120, 40, 60),
                                    DemoRgb(60, 20, 40), false);
    DemoDrawWord(p, font, "No table to open, no one to wait for:", DemoRgb(250, 235, 190), -1, 11);
    DemoDrawWord(p, font, "this game runs all day, and Play now takes you straight in", DemoRgb(250, 235, 190), -1, 66);
    return p;
}

}  // namespace

void AddHallPictures(std::vector<DemoPicture>& pictures) {
    // Narrow enough for "Withdraw" and "Top 100" on a button 52 pixels wide.
    const RenderedFont font =
        RenderFont({"hallword", TAV_FONT_DIR "/DejaVuSansCondensed-Bold.ttf", 10, 0x00FFFFFF, false, {}});
    const struct {
        const char* name;
        const char* word;
        int width;
    } buttons[] = {
        {"Create", "Create", 52},  {"Join", "Join", 52},         {"Del", "Withdraw", 52},
        {"Top100", "Top 100", 52}, {"Menu12", "Rating", 52},     {"Board", "Alone", 52},  {"Tour", "Tours", 52},
        {"TourJa", "Join", 52},    {"TourNo", "Leave", 52},      {"TourReady", "Ready", 52}, {"TourNot", "Wait", 52},
    };
    // Help and OK are the push buttons other windows share too (the logon's pictures).
    for (const bool on : {true, false}) {
        const std::string state = on ? "on" : "of";
        for (const auto& b : buttons)
            pictures.push_back(wordButton(std::string(b.name) + state + ".r32", b.word, b.width, 22, on, font));
        pictures.push_back(playButton("JoinJa" + state + ".r32", 52, 22, on));
        for (int n = 13; n <= 17; ++n)
            pictures.push_back(wordButton("StartButton" + std::to_string(n) + state + ".r32", "Play now", 110, 30, on, font));
        pictures.push_back(wordButton("Peek" + state + ".r32", "Here", 40, 30, on, font));
        pictures.push_back(wordButton("PeekDel" + state + ".r32", "Stop", 40, 30, on, font));
        for (int n = 1; n <= 18; ++n) pictures.push_back(previewButton(n, on));
    }
    for (int n = 1; n <= 18; ++n) pictures.push_back(tablePicture(n));
    // The watch window: the table at the top, its players under it.
    pictures.push_back(DemoFramedPanel("Peek.r32", 330, 290, 12, DemoRgb(200, 170, 80), DemoRgb(50, 45, 80),
                                       DemoRgb(25, 22, 40), false));
    pictures.push_back(hallGamePanel(font));
    DemoPicture hint = DemoFramedPanel("GameHint.r32", 260, 40, 10, DemoRgb(250, 220, 120), DemoRgb(70, 110, 60),
                                       DemoRgb(30, 60, 30), false);
    pictures.push_back(std::move(hint));
    for (int n = 1; n <= 2; ++n)
        pictures.push_back(DemoFramedPanel("Barwindow" + std::to_string(n) + ".r32", 420, 160, 10,
                                           DemoRgb(200, 170, 80), DemoRgb(40, 50, 80), DemoRgb(20, 25, 40), false));
    // What the bar windows list, each with its other state beside it: room icons (35 x 35,
    // their "on" picture's corner a light peach) and menu icons (40 x 40, their "of"
    // picture's corner orange).
    const std::pair<const char*, std::uint32_t> rooms[] = {
        {"Dice", DemoRgb(70, 120, 190)}, {"Cards", DemoRgb(160, 60, 80)}, {"Talk", DemoRgb(60, 140, 90)}};
    for (const auto& [name, fill] : rooms) {
        pictures.push_back(operatorIcon(std::string(name) + "on.r32", 35, DemoRgb(248, 216, 192), fill));
        pictures.push_back(operatorIcon(std::string(name) + "of.r32", 35, DemoRgb(200, 170, 80), fill));
    }
    const std::pair<const char*, std::uint32_t> menus[] = {{"Games", DemoRgb(90, 110, 180)},
                                                          {"Mates", DemoRgb(150, 90, 160)}};
    for (const auto& [name, fill] : menus) {
        pictures.push_back(operatorIcon(std::string(name) + "of.r32", 40, DemoRgb(248, 176, 0), fill));
        pictures.push_back(operatorIcon(std::string(name) + "on.r32", 40, DemoRgb(250, 220, 120), fill));
    }
}
