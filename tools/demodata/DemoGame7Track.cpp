// The racing game's three tracks, Harbour, Tropico (with water) and Canyon, drawn by code: each a
// ground of 64 x 64 squares over the 512 x 512 map with a flat stadium-shaped road among hills, its
// ground picture and road map, the scenery meshes and the track file that places it all.
#include "scene/MeshData.h"
#include "scene/SceneWriters.h"
#include "tools/demodata/DemoGames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- The road: two straights along x joined by half circles ----

constexpr float kWest = 136, kEast = 376, kMiddleZ = 256, kRadius = 100;
constexpr float kRoadHalf = 12;    // the road map's road
constexpr float kRoadHeight = 2;   // the road lies flat at this height
constexpr float kStraight = kEast - kWest;
constexpr float kLapLength = 2 * kStraight + 2 * kPi * kRadius;

// How far (x, z) lies from the road's middle line.
float RoadDistance(float x, float z) {
    const float cx = std::clamp(x, kWest, kEast);
    return std::fabs(std::hypot(x - cx, z - kMiddleZ) - kRadius);
}

struct RoadPoint {
    float x, z;
    float tx, tz;  // the way round, a unit vector
};

// The point at distance s along the lap: from the west end of the north straight (z = 156)
// eastwards, round the east end, westwards along the south straight and round the west end.
RoadPoint AlongRoad(float s) {
    s = std::fmod(std::fmod(s, kLapLength) + kLapLength, kLapLength);
    if (s < kStraight) return {kWest + s, kMiddleZ - kRadius, 1, 0};
    s -= kStraight;
    if (s < kPi * kRadius) {
        const float a = s / kRadius;  // from north round to south, clockwise seen from above
        return {kEast + kRadius * std::sin(a), kMiddleZ - kRadius * std::cos(a), std::cos(a), std::sin(a)};
    }
    s -= kPi * kRadius;
    if (s < kStraight) return {kEast - s, kMiddleZ + kRadius, -1, 0};
    s -= kStraight;
    const float a = s / kRadius;
    return {kWest - kRadius * std::sin(a), kMiddleZ + kRadius * std::cos(a), -std::cos(a), -std::sin(a)};
}

// The turn angle that points a node's nose (-z) along (tx, tz), and the one that lays its x axis
// along it.
float NoseAlong(float tx, float tz) { return std::atan2(tx, tz) * 180 / kPi + 180; }
float SideAlong(float tx, float tz) { return std::atan2(-tz, tx) * 180 / kPi; }

// ---- The tracks ----

struct TrackLook {
    const char* name;
    const char* description;
    const char* sky;
    float hills;       // the height of the hills round the road
    float infieldDip;  // how deep the ground inside the road sinks (a lake under water)
    float waterLevel;  // 0: none
    int grass[3], grassLow[3], asphalt[3];
    int fog[3];
    float sun[3];
    float sunDiffuse[3], sunAmbient[3];
    float water[3];
};

const TrackLook kTracks[] = {
    {"Harbour", "Round the harbour's hills", "SkyHarbour", 18, 0, 0,
     {70, 140, 60}, {40, 95, 45}, {90, 90, 96}, {150, 170, 190}, {356, 300, 156},
     {1, 0.95f, 0.85f}, {0.35f, 0.35f, 0.4f}, {0, 0, 0}},
    {"Tropico", "Sand, palms and a lagoon", "SkyTropico", 12, 9, 1.25f,
     {200, 190, 120}, {150, 170, 90}, {110, 105, 100}, {190, 220, 230}, {356, 100, 256},
     {1, 1, 0.9f}, {0.4f, 0.4f, 0.35f}, {0.2f, 0.55f, 0.75f}},
    {"Canyon", "Between the red walls", "SkyCanyon", 42, 0, 0,
     {190, 100, 50}, {120, 60, 35}, {120, 100, 90}, {220, 160, 110}, {156, 250, 356},
     {1, 0.85f, 0.7f}, {0.45f, 0.35f, 0.3f}, {0, 0, 0}},
};

float Smooth(float from, float to, float v) {
    const float t = std::clamp((v - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

bool Inside(float x, float z) {
    const float cx = std::clamp(x, kWest, kEast);
    return std::hypot(x - cx, z - kMiddleZ) < kRadius;
}

float GroundHeight(const TrackLook& t, float x, float z) {
    const float d = RoadDistance(x, z);
    const float rise = Smooth(kRoadHalf + 6, kRoadHalf + 70, d);
    const float rolling = 0.65f + 0.35f * std::sin(x * 0.031f + 1.3f) * std::cos(z * 0.027f);
    if (Inside(x, z) && t.infieldDip > 0) return kRoadHeight - t.infieldDip * Smooth(kRoadHalf + 4, kRoadHalf + 40, d);
    return kRoadHeight + t.hills * rise * rolling;
}

// ---- Meshes ----

// The ground: 64 x 64 squares of two triangles, 8 units a side; the picture spans it once.
TMeshData Ground(const TrackLook& t) {
    constexpr int n = 64;
    constexpr float step = 512.0f / n;
    TMeshData m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = float(i) * step, z = float(j) * step;
            m.Positions.push_back({x, GroundHeight(t, x, z), z, 1});
            // Row z / 512 of the picture from its top: the picture is laid as the map.
            m.TexCoords.push_back({x / 512, 1 - z / 512});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const auto at = [](int a, int b) { return static_cast<std::uint32_t>(b * (n + 1) + a); };
            m.Triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            m.Triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return m;
}

void Quad(TMeshData& m, TVector a, TVector b, TVector c, TVector d, float u0 = 0, float u1 = 1) {
    const auto first = static_cast<std::uint32_t>(m.Positions.size());
    for (const TVector& p : {a, b, c, d}) m.Positions.push_back({p.X, p.Y, p.Z, 1});
    m.TexCoords.insert(m.TexCoords.end(), {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}});
    m.Triangles.push_back({first, first + 2, first + 1});
    m.Triangles.push_back({first, first + 3, first + 2});
}

// A tree of two crossed pictures, 10 high.
TMeshData Tree() {
    TMeshData m;
    Quad(m, {-3, 10, 0}, {3, 10, 0}, {3, 0, 0}, {-3, 0, 0});
    Quad(m, {0, 10, -3}, {0, 10, 3}, {0, 0, 3}, {0, 0, -3});
    return m;
}

// A flag on its pole: the cloth a strip of four panels waving with the frame.
TMeshData Flag(int frame) {
    TMeshData m;
    Quad(m, {-0.1f, 7, 0}, {0.1f, 7, 0}, {0.1f, 0, 0}, {-0.1f, 0, 0}, 0, 0.05f);
    for (int k = 0; k < 4; ++k) {
        const auto wave = [frame](int at) { return 0.35f * std::sin(float(at) * 1.4f - float(frame) * kPi / 2); };
        const float x0 = 0.1f + float(k), x1 = x0 + 1;
        Quad(m, {x0, 7, wave(k)}, {x1, 7, wave(k + 1)}, {x1, 5, wave(k + 1)}, {x0, 5, wave(k)}, 0.1f + 0.225f * float(k),
             0.1f + 0.225f * float(k + 1));
    }
    return m;
}

// The nitro bottle: an eight-sided prism with a lid, 1.2 high.
TMeshData Bottle() {
    TMeshData m;
    constexpr int sides = 8;
    for (int k = 0; k < sides; ++k) {
        const float a0 = 2 * kPi * float(k) / sides, a1 = 2 * kPi * float(k + 1) / sides;
        const float r = 0.4f;
        Quad(m, {r * std::cos(a0), 1.2f, r * std::sin(a0)}, {r * std::cos(a1), 1.2f, r * std::sin(a1)},
             {r * std::cos(a1), 0, r * std::sin(a1)}, {r * std::cos(a0), 0, r * std::sin(a0)});
        const auto top = static_cast<std::uint32_t>(m.Positions.size());
        m.Positions.insert(m.Positions.end(), {{0, 1.5f, 0, 1},
                                                {r * std::cos(a0), 1.2f, r * std::sin(a0), 1},
                                                {r * std::cos(a1), 1.2f, r * std::sin(a1), 1}});
        m.TexCoords.insert(m.TexCoords.end(), {{0.5f, 1}, {0, 0}, {1, 0}});
        m.Triangles.push_back({top, top + 2, top + 1});
    }
    return m;
}

DemoFile Mesh(const std::string& name, const TMeshData& mesh) { return {name, Write3ds(mesh, name)}; }

// ---- Pictures ----

std::uint32_t Rgb(const int c[3], float shade = 1) {
    return DemoRgb(int(float(c[0]) * shade), int(float(c[1]) * shade), int(float(c[2]) * shade));
}

// The ground picture, 256 x 256: pixel (i, j) shows the map at x = 2i, z = 2j, as the ground's
// texture coordinates lay it.
DemoPicture GroundPicture(const TrackLook& t) {
    constexpr int size = 256;
    DemoPicture p{std::string(t.name) + "Ground.r32", size, size, std::vector<std::uint32_t>(size * size), {}};
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const float x = (float(i) + 0.5f) * 2, z = (float(j) + 0.5f) * 2;
            const float d = RoadDistance(x, z);
            const float h = GroundHeight(t, x, z);
            const float grain = 0.92f + 0.08f * std::sin(x * 1.7f + z * 2.3f) * std::cos(x * 0.9f - z * 1.3f);
            std::uint32_t c;
            if (d > kRoadHalf + 2) {
                const float low = std::clamp((kRoadHeight + 6 - h) / 10, 0.0f, 1.0f);
                int mixed[3];
                for (int k = 0; k < 3; ++k) mixed[k] = int(float(t.grass[k]) * (1 - low) + float(t.grassLow[k]) * low);
                c = Rgb(mixed, grain);
            } else if (d > kRoadHalf - 1) {
                c = DemoRgb(235, 235, 235);  // the road's edge lines
            } else {
                // The finish line across the north straight, chequered.
                const bool finish = std::fabs(x - 236) < 3 && z < kMiddleZ;
                c = finish && (int(z / 3) + int(x / 3)) % 2 == 0 ? DemoRgb(240, 240, 240) : Rgb(t.asphalt, grain);
            }
            p.pixels[static_cast<std::size_t>(j) * size + i] = c;
        }
    return p;
}

// The road map, 513 x 513: pixel (a, b) tells whether (512 - a, 512 - b) is road, as the cars
// look it up; off the road is black.
DemoPicture RoadMap(const TrackLook& t) {
    constexpr int size = 513;
    DemoPicture p{std::string(t.name) + "Map.r32", size, size, std::vector<std::uint32_t>(size * size, 0), {}};
    for (int b = 0; b < size; ++b)
        for (int a = 0; a < size; ++a)
            if (RoadDistance(float(512 - a), float(512 - b)) <= kRoadHalf)
                p.pixels[static_cast<std::size_t>(b) * size + a] = DemoRgb(255, 255, 255);
    return p;
}

// A tree: a trunk and round crowns on black, which the track leaves out.
DemoPicture TreePicture(const std::string& name, const int leaves[3]) {
    constexpr int w = 64, h = 128;
    DemoPicture p{name + ".r32", w, h, std::vector<std::uint32_t>(w * h, 0), {}};
    DemoFill(p, 28, 70, 36, 128, DemoRgb(110, 75, 40));
    const float crowns[][3] = {{32, 40, 24}, {20, 58, 16}, {44, 58, 16}, {32, 20, 16}};
    for (const auto& c : crowns)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float d = std::hypot(float(x) - c[0], float(y) - c[1]);
                if (d < c[2]) p.pixels[static_cast<std::size_t>(y) * w + x] = Rgb(leaves, 0.75f + 0.25f * (1 - d / c[2]));
            }
    return p;
}

DemoPicture FlagPicture() {
    constexpr int w = 64, h = 32;
    DemoPicture p{"FlagCloth.r32", w, h, std::vector<std::uint32_t>(w * h), {}};
    DemoFill(p, 0, 0, 4, h, DemoRgb(200, 200, 205));  // the pole
    for (int y = 0; y < h; ++y)
        for (int x = 4; x < w; ++x)
            p.pixels[static_cast<std::size_t>(y) * w + x] =
                ((x / 8) + (y / 8)) % 2 == 0 ? DemoRgb(245, 245, 245) : DemoRgb(20, 20, 25);
    return p;
}

// ---- The track file ----

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(v));
    std::string s = text;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    std::replace(s.begin(), s.end(), '.', ',');
    return s == "-0" ? "0" : s;
}

struct TrackText {
    std::vector<std::string> lines;
    void Add(std::initializer_list<std::string> l) { lines.insert(lines.end(), l); }
    void Value(const std::string& key, float v) { Add({key, Number(v)}); }
};

std::vector<std::string> TrackFile(const TrackLook& t) {
    const std::string name = t.name;
    TrackText f;
    f.Add({"TRACK_NAME", name, "TRACK_DESCRIPTION", t.description, "TRACK_MAP", name + "Map", "GROUND_FILE",
           name + "Ground.3ds", "GROUND_TEXTURE", name + "Ground", "CUBEMAPS", t.sky});
    const char* const axes[] = {"X", "Y", "Z"};
    const char* const colours[] = {"RED", "GREEN", "BLUE"};
    for (int k = 0; k < 3; ++k) f.Value(std::string("SUN_POS_") + axes[k], t.sun[k]);
    for (int k = 0; k < 3; ++k) f.Value(std::string("SUN_DIFFUSE_") + colours[k], t.sunDiffuse[k]);
    for (int k = 0; k < 3; ++k) f.Value(std::string("SUN_AMBIENT_") + colours[k], t.sunAmbient[k]);
    for (int k = 0; k < 3; ++k) f.Add({std::string("FOG_") + colours[k], std::to_string(t.fog[k])});
    f.Value("WATER_LEVEL", t.waterLevel);
    for (int k = 0; k < 3; ++k) f.Value(std::string("WATER_") + colours[k], t.water[k]);
    f.Value("GRAVITY", 20);
    f.Value("BOUNCE_FACTOR", 0.3f);
    f.Add({"; the grid: two rows on the north straight, facing east"});

    // Six start places behind the finish line (x = 236), two abreast.
    for (int i = 0; i < 6; ++i) {
        const float x = 224 - 9 * float(i / 2), z = kMiddleZ - kRadius + (i % 2 == 0 ? -4.5f : 4.5f);
        f.Add({"START_POINT", "Start" + std::to_string(i + 1), Number(x), Number(kRoadHeight), Number(z),
               Number(NoseAlong(1, 0))});
    }
    // Eight checkpoints round the lap; touching number 7, on the finish line, ends a lap, so
    // number 8 only stands in the west bend.
    const float finish = 236 - kWest;
    const float at[8] = {finish + 110, kStraight + kPi * kRadius * 0.5f, kStraight + kPi * kRadius + 40,
                         kStraight + kPi * kRadius + kStraight * 0.6f, 2 * kStraight + kPi * kRadius + 10,
                         2 * kStraight + kPi * kRadius * 1.6f, finish, 2 * kStraight + kPi * kRadius * 1.2f};
    for (int i = 0; i < 8; ++i) {
        const RoadPoint p = AlongRoad(at[i]);
        // The cameras stand beside the road (the checkpoint's space is scaled 2 x 8 x 30).
        const bool camera = i != 7;
        const bool nitro = i == 0 || i == 3;  // the two straights
        f.Add({"CHECKPOINT", "Check" + std::to_string(i + 1), "2", "8", "30", Number(p.x), Number(kRoadHeight),
               Number(p.z), Number(SideAlong(p.tx, p.tz)), camera ? "6" : "0", camera ? "0,6" : "0",
               camera ? "0,7" : "0", nitro ? "AI_CAN_GO_NITRO" : "-"});
    }
    // The scenery: a tree and a flag, placed by copies.
    f.Add({"OBJECT", "Tree", name + "Tree", "IS_MASTER", "-", "-", "-"});
    f.Add({"OBJECT", "Flag", "FlagCloth", "IS_MASTER", "-", "OPAQUE", "LOOPED"});
    // The first two have trunks that stop a car; the sixth is one of high detail.
    const float trees[][2] = {{60, 60},   {460, 80},  {200, 240}, {320, 270}, {256, 256},
                              {450, 450}, {70, 440},  {256, 470}, {256, 40},  {130, 256}};
    for (std::size_t i = 0; i < std::size(trees); ++i) {
        const float x = trees[i][0], z = trees[i][1];
        if (t.waterLevel != 0 && GroundHeight(t, x, z) < t.waterLevel + 0.5f) continue;  // not in the lagoon
        const float s = 1 + 0.1f * float(i % 3);
        f.Add({"PROXY", "Tree" + std::to_string(i + 1), "Tree", Number(s), Number(s), Number(s), Number(x),
               Number(GroundHeight(t, x, z) - 0.2f), Number(z), Number(float(i) * 37), i == 5 ? "HIGH_DETAIL" : "-"});
    }
    f.Add({"PROXY", "FinishFlag", "Flag", "1", "1", "1", "236", Number(kRoadHeight), Number(kMiddleZ - kRadius - 15),
           "0", "-"});
    // Two trunks, and the middle of each bend.
    const float boxes[][2] = {{trees[0][0], trees[0][1]}, {trees[1][0], trees[1][1]}, {kWest, kMiddleZ}, {kEast, kMiddleZ}};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        const float x = boxes[i][0], z = boxes[i][1];
        const float side = i < 2 ? 1.5f : 40;
        f.Add({"COLL_BOX", "Box" + std::to_string(i + 1), Number(side), "12", Number(side), Number(x),
               Number(GroundHeight(t, x, z) + 4), Number(z), "0"});
    }
    // Two nitros on the south straight.
    for (int i = 0; i < 2; ++i)
        f.Add({"NITRO", "Nitro" + std::to_string(i + 1), "2", "2", "2", Number(300 - 120 * float(i)),
               Number(kRoadHeight + 0.5f), Number(kMiddleZ + kRadius + (i == 0 ? -4 : 4)), "0", "5"});
    // The computer drivers' line: 32 points round the lap, the last index 31.
    f.Add({"AIPATH", "31"});
    for (int i = 0; i < 32; ++i) {
        const RoadPoint p = AlongRoad(finish + kLapLength * float(i) / 32);
        f.Add({Number(p.x), Number(kRoadHeight), Number(p.z)});
    }
    f.Add({"VIEW_POSITION", "Camera", "262", "16", Number(kMiddleZ - kRadius - 34), "CameraTarget", "200",
           Number(kRoadHeight + 1), Number(kMiddleZ - kRadius)});
    return f.lines;
}

DemoFile Text(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return {name, std::vector<std::uint8_t>(text.begin(), text.end())};
}

}  // namespace

void DemoGame7Track(DemoGamePack& pack) {
    pack.files.push_back(Mesh("nitro.3ds", Bottle()));
    pack.files.push_back(Mesh("Tree.3ds", Tree()));
    pack.files.push_back(Mesh("Flag.3ds", Flag(0)));
    for (int n = 0; n < 4; ++n) pack.files.push_back(Mesh("Flag" + std::to_string(n) + ".3DS", Flag(n)));
    pack.pictures.push_back(FlagPicture());
    for (const TrackLook& t : kTracks) {
        const std::string name = t.name;
        pack.files.push_back(Mesh(name + "Ground.3ds", Ground(t)));
        pack.pictures.push_back(GroundPicture(t));
        pack.pictures.push_back(RoadMap(t));
        const int leaves[3] = {t.grassLow[0] / 2, t.grassLow[1], t.grassLow[2] / 2};
        pack.pictures.push_back(TreePicture(name + "Tree", leaves));
        pack.files.push_back(Text(name + ".trk", TrackFile(t)));
    }
}
