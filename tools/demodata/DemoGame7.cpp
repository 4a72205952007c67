#include "scene/SceneWriters.h"
#include "scene/StoredBitmapFont.h"
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <cstdint>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The font of the players' names above the cars: DejaVu Sans Bold in white, its coverage as
// grey (the brightness is the glyph's cover), one cell a character in a grid of 16 columns
// and 14 rows for the characters 32..255.
DemoFile PlayerFont() {
    const RenderedFont strip =
        RenderFont({"PlayerFont", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 20, 0x00FFFFFF, true, {}});
    int cellW = strip.spaceAdvance;
    for (const std::uint8_t a : strip.advances) cellW = std::max<int>(cellW, a);
    const int cellH = strip.height, columns = 16, rows = 14;
    auto glyphs = std::make_shared<TPicture>();
    glyphs->Width = columns * cellW;
    glyphs->Height = rows * cellH;
    glyphs->Pixels.assign(static_cast<std::size_t>(glyphs->Width) * glyphs->Height, 0);
    TGlyphSheet sheet;
    sheet.CharWidth = cellW;
    sheet.CharHeight = cellH;
    int stripLeft = 0;
    for (int c = TGlyphSheet::kFirstChar; c <= TGlyphSheet::kLastChar; ++c) {
        const int i = c - TGlyphSheet::kFirstChar;
        const int width = c == 32 ? strip.spaceAdvance : strip.advances[static_cast<std::size_t>(c - 33)];
        const int left = (i % columns) * cellW, top = (i / columns) * cellH;
        if (c > 32) {
            for (int y = 0; y < cellH; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::size_t from = static_cast<std::size_t>(y) * strip.width + stripLeft + x;
                    const int level = strip.plane.empty() ? (strip.pixels[from] ? 32 : 0) : strip.plane[from];
                    const auto grey = static_cast<std::uint32_t>(level * 255 / 32);
                    glyphs->Pixels[static_cast<std::size_t>(top + y) * glyphs->Width + left + x] =
                        grey << 16 | grey << 8 | grey;
                }
            stripLeft += width;
        }
        sheet.CharRects.push_back({static_cast<float>(left) / static_cast<float>(glyphs->Width),
                                   static_cast<float>(top) / static_cast<float>(glyphs->Height),
                                   static_cast<float>(left + width) / static_cast<float>(glyphs->Width),
                                   static_cast<float>(top + cellH) / static_cast<float>(glyphs->Height)});
        sheet.CharWidths[static_cast<std::size_t>(i)] = width;
    }
    sheet.Glyphs = glyphs;
    return {"PlayerFont.glf", WriteGlf(sheet)};
}

// A text file of the racing game: lines ended by CR LF, numbers with the decimal comma.
DemoFile Text(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return {name, std::vector<std::uint8_t>(text.begin(), text.end())};
}

// The one car and its driver. Every key of a car is there; the models and textures they
// name come with the tracks.
void Tables(DemoGamePack& pack) {
    pack.files.push_back(Text("CarList.txt", {"RovantCar"}));
    pack.files.push_back(Text("cars.ini", {"[RovantCar]",
                                           "DESCRIPTION=Rovant racer",
                                           "BODY_MODEL=RovantBody.3ds",
                                           "BODY_TEXTURE=RovantBody",
                                           "BODY_LENGTH=4,2",
                                           "BODY_WIDTH=2",
                                           "BODY_HEIGHT=1,2",
                                           "HOOD_MODEL=RovantHood.3ds",
                                           "HAS_DRIVER_SEAT=1",
                                           "WHEEL_FRONT_POS_X=0,85",
                                           "WHEEL_FRONT_POS_Z=1,35",
                                           "WHEEL_REAR_POS_X=0,9",
                                           "WHEEL_REAR_POS_Z=1,3",
                                           "SEAT_POS_X=0",
                                           "SEAT_POS_Y=0,5",
                                           "SEAT_POS_Z=0,2",
                                           "WHEEL_MODEL=RovantWheel.3ds",
                                           "WHEEL_TEXTURE=RovantWheel",
                                           "WHEEL_RADIUS=0,45",
                                           "WHEEL_WIDTH=0,35",
                                           "SLIDE_FACTOR=6",
                                           "ACCEL=24",
                                           "TOP_SPEED=55",
                                           "TOP_REVERSE_SPEED=12",
                                           "STEER_SPEED=110",
                                           "SUSPENSION=0,8",
                                           "BODY_SHAKING=0,6",
                                           "MAX_BANK=5",
                                           "WEIGHT=3",
                                           "SOUND_START=Startengine",
                                           "SOUND_ENGINE=Bolinder2",
                                           "NITRO_FX=Nitro",
                                           "FLAG_MODEL=RovantFlag.3ds",
                                           "SOUND_HORN=Horn_3"}));
    pack.files.push_back(Text("DriverList.txt", {"Rovant"}));
    pack.files.push_back(Text("Drivers.ini", {"[Rovant]", "DESCRIPTION=Rovant's driver", "MODEL_HIGH=RovantDriverHigh.3ds",
                                              "MODEL_LOW=RovantDriverLow.3ds", "TEXTURE=RovantDriver",
                                              "ANIM_NAME=RovantDrive", "ANIM_FRAMES=7"}));
}

// ---- The race's HUD: drawn over the race with black see-through, so bright is solid ----

DemoPicture Blank(const std::string& name, int w, int h) {
    return DemoPicture{name + ".r32", w, h, std::vector<std::uint32_t>(std::size_t(w) * h, 0), {}};
}

void Disc(DemoPicture& p, float cx, float cy, float r, std::uint32_t inner, std::uint32_t rim) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            if (d < r) p.pixels[std::size_t(y) * p.width + x] = d > r - 3 ? rim : inner;
        }
}

// The start lights: three lamps in a housing, 3, 2 and 1 of them red, all three green at "go".
DemoPicture Lights(int n) {
    DemoPicture p = Blank(std::to_string(n), 128, 128);
    DemoFill(p, 14, 40, 114, 88, DemoRgb(40, 40, 44));
    DemoFill(p, 14, 40, 114, 42, DemoRgb(110, 110, 120));
    DemoFill(p, 14, 86, 114, 88, DemoRgb(110, 110, 120));
    for (int lamp = 0; lamp < 3; ++lamp) {
        const bool lit = n == 0 || lamp < n;
        const std::uint32_t colour = !lit ? DemoRgb(60, 20, 20) : n == 0 ? DemoRgb(60, 255, 80) : DemoRgb(255, 50, 40);
        Disc(p, 31.f + 33.f * float(lamp), 64, 13, colour, DemoRgb(200, 200, 210));
    }
    return p;
}

// The nitro charges held: that many bottles.
DemoPicture Charges(int n) {
    DemoPicture p = Blank("nitro" + std::to_string(n), 64, 64);
    for (int b = 0; b < n; ++b) {
        const int left = 4 + b * 12;
        DemoFill(p, left + 2, 18, left + 8, 22, DemoRgb(220, 220, 230));
        DemoFill(p, left, 22, left + 10, 58, DemoRgb(80, 170, 255));
        DemoFill(p, left + 2, 26, left + 4, 54, DemoRgb(200, 235, 255));
    }
    return p;
}

void Hud(DemoGamePack& pack) {
    for (int n = 0; n <= 3; ++n) pack.pictures.push_back(Lights(n));
    for (int n = 1; n <= 5; ++n) pack.pictures.push_back(Charges(n));
    // The panel behind the nitro bar: a frame with a dim inside.
    DemoPicture panel = Blank("HUDhud", 256, 64);
    DemoFill(panel, 0, 8, 256, 56, DemoRgb(200, 200, 215));
    DemoFill(panel, 3, 11, 253, 53, DemoRgb(28, 30, 40));
    pack.pictures.push_back(panel);
    // The nitro bar: orange to yellow.
    DemoPicture bar = Blank("Nitro", 256, 64);
    for (int x = 6; x < 250; ++x)
        DemoFill(bar, x, 14, x + 1, 50, DemoRgb(255, 120 + x * 120 / 256, 30));
    pack.pictures.push_back(bar);
    // The arrow to the next checkpoint, white: the HUD tints it green, red or yellow.
    DemoPicture arrow = Blank("Arrow", 64, 64);
    for (int y = 6; y < 58; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = std::fabs(float(x) + 0.5f - 32);
            const bool head = y < 30 && dx < float(y - 6) * 0.9f;
            const bool shaft = y >= 30 && dx < 8;
            if (head || shaft) arrow.pixels[std::size_t(y) * 64 + x] = DemoRgb(255, 255, 255);
        }
    pack.pictures.push_back(arrow);
}

// The box the result shows in over the race, as dark as the panel beside it: the game cuts it
// to the seats from its quarters.
DemoPicture Result() {
    return DemoFramedPanel("result.r32", 320, 240, 10, DemoRgb(200, 170, 80), DemoRgb(26, 30, 44), DemoRgb(26, 30, 44),
                           false);
}

// ---- The window ----

constexpr int kWindowW = 860, kWindowH = 530;
// Where the race is drawn (the layout's Gamearea) and the panel beside it.
constexpr int kAreaLeft = 8, kAreaTop = 42, kAreaW = 640, kAreaH = 480;

// A dark asphalt window in a gold frame: the title at the top left, a recess where the race
// is drawn, and the panel of the lap, the time and the positions on the right.
DemoPicture Screen(const RenderedFont& title) {
    DemoPicture p{"screen.r32", kWindowW, kWindowH, std::vector<std::uint32_t>(std::size_t(kWindowW) * kWindowH), {}};
    for (int y = 0; y < kWindowH; ++y) {
        const int shade = 30 - y * 30 / kWindowH;
        DemoFill(p, 0, y, kWindowW, y + 1, DemoRgb(46 + shade, 48 + shade, 54 + shade));
    }
    DemoFill(p, 0, 0, kWindowW, 4, DemoRgb(200, 170, 80));
    DemoFill(p, 0, kWindowH - 4, kWindowW, kWindowH, DemoRgb(200, 170, 80));
    DemoFill(p, 0, 0, 4, kWindowH, DemoRgb(200, 170, 80));
    DemoFill(p, kWindowW - 4, 0, kWindowW, kWindowH, DemoRgb(200, 170, 80));
    // Chequered stripe under the title.
    for (int x = 4; x < kWindowW - 4; x += 8)
        for (int row = 0; row < 2; ++row)
            DemoFill(p, x, 34 + row * 4, std::min(x + 8, kWindowW - 4), 38 + row * 4,
                     ((x / 8 + row) % 2) ? DemoRgb(235, 235, 235) : DemoRgb(20, 20, 20));
    DemoDrawWord(p, title, "Racing", DemoRgb(240, 225, 170), 16, 6);
    DemoFill(p, kAreaLeft - 2, kAreaTop - 2, kAreaLeft + kAreaW + 2, kAreaTop + kAreaH + 2, DemoRgb(200, 170, 80));
    DemoFill(p, kAreaLeft, kAreaTop, kAreaLeft + kAreaW, kAreaTop + kAreaH, DemoRgb(16, 18, 22));
    // The panel.
    const int panelLeft = kAreaLeft + kAreaW + 8;
    DemoFill(p, panelLeft - 2, kAreaTop - 2, kWindowW - 8, 326, DemoRgb(120, 100, 60));
    DemoFill(p, panelLeft, kAreaTop, kWindowW - 10, 324, DemoRgb(26, 30, 44));
    DemoFill(p, panelLeft + 4, 152, kWindowW - 14, 153, DemoRgb(120, 100, 60));
    return p;
}

void Buttons(DemoGamePack& pack) {
    const RenderedFont word = RenderFont({"racingbutton", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 13, 0x00FFFFFF, false, {}});
    const RenderedFont small = RenderFont({"racingsmall", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    for (const bool hover : {true, false}) {
        const std::string state = hover ? "on" : "of";
        pack.pictures.push_back(DemoDiceButton("minimize" + state + ".r32", "_", small, hover, 24, 24));
        pack.pictures.push_back(DemoDiceButton("horn" + state + ".r32", "Horn", word, hover, 88, 36));
        pack.pictures.push_back(DemoDiceButton("nitro" + state + ".r32", "Nitro", word, hover, 88, 36));
        pack.pictures.push_back(DemoDiceButton("mbok" + state + ".r32", "Ok", small, hover, 76, 24));
    }
}

}  // namespace

void DemoGame7(DemoGamePack& pack) {
    const RenderedFont title = RenderFont({"racingtitle", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 20, 0x00FFFFFF, false, {}});
    pack.pictures.push_back(Screen(title));
    Buttons(pack);
    pack.files.push_back(PlayerFont());
    Tables(pack);
    Hud(pack);
    pack.pictures.push_back(Result());
    DemoGame7Scenery(pack);
    DemoGame7Track(pack);
    DemoGame7Car(pack);
}
