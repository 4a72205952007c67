// The racing game's scenery: the particle effects, the skies with their reflection faces and
// the still water's picture, all drawn by code.
#include "tools/demodata/DemoGames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Appends CR LF after every line, including the last, so an empty list gives an empty file; the
// numbers in these files use the decimal comma.
DemoFile Lines(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return {name, std::vector<std::uint8_t>(text.begin(), text.end())};
}

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Blends channel by channel and truncates to int; t is clamped first, so weights above 1 give b
// and weights below 0 give a. For example, a channel from 20 to 110 at t = 0.5 gives 65.
std::uint32_t Mix(const std::array<float, 3>& a, const std::array<float, 3>& b, float t) {
    t = Clamp01(t);
    return DemoRgb(static_cast<int>(a[0] + (b[0] - a[0]) * t), static_cast<int>(a[1] + (b[1] - a[1]) * t),
                   static_cast<int>(a[2] + (b[2] - a[2]) * t));
}

// ---- Effects: three frames of 32 pixels, bright on black (black is see-through) ----

DemoPicture Sheet(const std::string& name, bool flame) {
    // The sheet is 96 x 32, and frame f takes columns f*32 to f*32+31.
    constexpr int kFrame = 32;
    DemoPicture p{name + ".r32", 3 * kFrame, kFrame, std::vector<std::uint32_t>(3 * kFrame * kFrame, 0), {}};
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < kFrame; ++y)
            for (int x = 0; x < kFrame; ++x) {
                // Each pixel centre is measured from its frame's centre and scaled so the frame's
                // edge is near ±1 (about -0.97 to 0.97).
                const float dx = (static_cast<float>(x) + 0.5f - 16) / 16, dy = (static_cast<float>(y) + 0.5f - 16) / 16;
                float glow = 0;
                std::array<float, 3> colour{};
                if (flame) {
                    // A flame that flickers longer frame by frame: white core, blue rim.
                    const float stretch = 0.6f + 0.15f * static_cast<float>(f);
                    // Elliptical distance: the flame's half-width stays at sqrt(0.35), about 0.59,
                    // while its half-height grows 0.6, 0.75, 0.9 over the frames. Glow is 1 at the
                    // centre and 0 at the rim.
                    const float d = std::sqrt(dx * dx / 0.35f + dy * dy / (stretch * stretch));
                    glow = Clamp01(1 - d);
                    colour = {120 + 135 * glow, 170 + 85 * glow, 255};
                } else {
                    // A puff of dust that grows and thins.
                    const float r = 0.55f + 0.2f * static_cast<float>(f);
                    const float d = std::sqrt(dx * dx + dy * dy) / r;
                    // lumps lies between 0.6 and 1.0 and roughens the puff's edge, while the last
                    // factor thins the frames by 0.9, 0.7 and 0.5.
                    const float lumps = 0.8f + 0.2f * std::sin(static_cast<float>(x) * 0.9f + static_cast<float>(f)) *
                                                   std::cos(static_cast<float>(y) * 0.7f);
                    glow = Clamp01((1 - d) * lumps) * (0.9f - 0.2f * static_cast<float>(f));
                    colour = {190, 165, 125};
                }
                // Pixels this dim are left at 0, so they stay see-through instead of making a
                // faint halo.
                if (glow <= 0.02f) continue;
                p.pixels[static_cast<std::size_t>(y) * p.width + f * kFrame + x] =
                    DemoRgb(static_cast<int>(colour[0] * glow), static_cast<int>(colour[1] * glow),
                            static_cast<int>(colour[2] * glow));
            }
    return p;
}

void Effects(DemoGamePack& pack) {
    pack.files.push_back(Lines("FXlist.txt", {"Dust", "Nitro"}));
    pack.files.push_back(Lines("FX.ini", {"[Dust]", "FXName=Dust", "MatLibName=DustFX", "NumOfFrames=2", "FrameWidth=32",
                                          "PixelRatio=24", "TimePBirth=0,05", "TimePLife=1,2", "TimeFadeIn=0",
                                          "TimeFadeOut=0,8", "RotationSpeed=120", "MoveVX=0", "MoveVY=0,6", "MoveVZ=0",
                                          "RndMoveVX=1,5", "RndMoveVY=0,4", "RndMoveVZ=1,5", "[Nitro]", "FXName=Nitro",
                                          "MatLibName=NitroFX", "NumOfFrames=2", "FrameWidth=32", "PixelRatio=20",
                                          "TimePBirth=0,02", "TimePLife=0,35", "TimeFadeIn=0", "TimeFadeOut=0,35",
                                          "RotationSpeed=360", "MoveVX=0", "MoveVY=0,2", "MoveVZ=3", "RndMoveVX=0,6",
                                          "RndMoveVY=0,6", "RndMoveVZ=0,6"}));
    pack.pictures.push_back(Sheet("DustFX", false));
    pack.pictures.push_back(Sheet("NitroFX", true));
}

// ---- Skies ----

struct Sky {
    const char* name;
    std::array<float, 3> horizon, zenith, ground;
    std::array<float, 3> sun;  // where it stands: a direction
};

// A face of the cube round the eye. Each pixel takes the colour of the direction through it,
// so the faces meet without a seam: side faces upright, the top and bottom faces seen from
// inside. Which way a side faces only moves the sun.
DemoPicture SkyFace(const Sky& sky, const std::string& suffix, int size) {
    // The name joins sky and suffix, so a reflection face becomes, for example,
    // "SkyHarbour_RTr.r32".
    DemoPicture p{std::string(sky.name) + suffix + ".r32", size, size,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size, 0), {}};
    // Only the first three characters pick the direction, so "_RTr" draws the same view as "_RT".
    // Any suffix not matched below, "_DN" included, gets the downward face.
    const std::string face = suffix.substr(0, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // u and v run from -1 to 1 across the pixel centres, and -v on the side faces puts row
            // 0 at the top.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            std::array<float, 3> d{};
            if (face == "_RT") d = {1, -v, u};
            else if (face == "_LF") d = {-1, -v, -u};
            else if (face == "_BK") d = {-u, -v, 1};
            else if (face == "_FR") d = {u, -v, -1};
            else if (face == "_UP") d = {u, 1, v};
            else d = {u, -1, -v};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (float& c : d) c /= len;
            // After normalising, d[1] is the sine of the elevation: 0 at the horizon, 1 straight
            // up.
            const float e = d[1];
            std::uint32_t colour;
            if (e >= 0) {
                // The sun vectors are near unit length, so this is close to the cosine of the
                // angle to the sun. Raising it to the 60th power below gives a small disc: 0.99
                // gives about 0.55, and 0.95 gives about 0.05.
                const float sun = d[0] * sky.sun[0] + d[1] * sky.sun[1] + d[2] * sky.sun[2];
                const float clouds = 0.5f + 0.5f * std::sin(d[0] * 9 + std::sin(d[2] * 7) * 2) * std::sin(d[2] * 8 + d[0] * 3);
                std::array<float, 3> c{};
                for (int i = 0; i < 3; ++i)
                    c[static_cast<std::size_t>(i)] = sky.horizon[static_cast<std::size_t>(i)] +
                                                     (sky.zenith[static_cast<std::size_t>(i)] - sky.horizon[static_cast<std::size_t>(i)]) *
                                                         std::pow(e, 0.55f);
                // Only cloud values above 0.62 show. Clamp01(e * 6) fades them out below about 10
                // degrees of elevation. The sum can pass 1, and Mix clamps it.
                const float white = Clamp01((clouds - 0.62f) * 2.2f) * Clamp01(e * 6) * 0.7f + std::pow(Clamp01(sun), 60.0f);
                colour = Mix(c, {255, 250, 235}, white);
            } else {
                // Below the horizon, the exponent 0.35 turns to ground colour quickly: at -e = 0.1
                // the blend is already about 0.45.
                colour = Mix(sky.horizon, sky.ground, std::pow(-e, 0.35f));
            }
            p.pixels[static_cast<std::size_t>(y) * size + x] = colour;
        }
    return p;
}

void Skies(DemoGamePack& pack) {
    const Sky skies[] = {
        {"SkyHarbour", {200, 220, 240}, {40, 100, 200}, {60, 75, 90}, {0.36f, 0.21f, -0.91f}},
        {"SkyTropico", {230, 235, 220}, {20, 140, 210}, {30, 110, 120}, {-0.6f, 0.6f, -0.53f}},
        {"SkyCanyon", {250, 190, 130}, {90, 80, 150}, {120, 70, 40}, {0.8f, 0.2f, 0.56f}},
    };
    // Each sky adds twelve pictures, six 128-pixel faces and six 32-pixel reflection faces, so the
    // three skies give 36 in all.
    for (const Sky& sky : skies)
        for (const char* suffix : {"_RT", "_LF", "_UP", "_DN", "_BK", "_FR"}) {
            pack.pictures.push_back(SkyFace(sky, suffix, 128));
            // The reflection's faces: the same sky, smaller; the water blurs it anyway.
            pack.pictures.push_back(SkyFace(sky, std::string(suffix) + "r", 32));
        }
}

// The still water's picture: deep blue with lighter ripples, tiling on every side.
DemoPicture Water() {
    constexpr int kSize = 64;
    // One full turn spans the 64 pixels. Every sine term uses whole multiples of fx and fy, so
    // column 64 would repeat column 0 and the picture tiles.
    constexpr float kTurn = 6.2831853f / kSize;
    DemoPicture p{"Water.r32", kSize, kSize, std::vector<std::uint32_t>(kSize * kSize, 0), {}};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = static_cast<float>(x) * kTurn, fy = static_cast<float>(y) * kTurn;
            // w stays within 0..1, and squaring it below keeps most of the picture near the deep
            // blue, with only the ripple crests light.
            const float w = 0.5f + 0.25f * std::sin(fx * 3 + std::sin(fy * 2) * 1.5f) + 0.25f * std::sin(fy * 4 + fx);
            p.pixels[static_cast<std::size_t>(y) * kSize + x] = Mix({20, 70, 120}, {110, 180, 215}, w * w);
        }
    return p;
}

}  // namespace

// Appends the two effect text files and their sheets, then the sky faces, then the water picture.
void DemoGame7Scenery(DemoGamePack& pack) {
    Effects(pack);
    Skies(pack);
    pack.pictures.push_back(Water());
}
