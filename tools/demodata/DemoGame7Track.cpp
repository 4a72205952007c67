// The racing game's three tracks, drawn by code: each a ground of 64 x 64 squares over the 512 x
// 512 map with a flat road of its own among hills, its ground picture and road map, the scenery
// meshes and the track file that places it all. Harbour runs round a stadium of two straights
// and two half circles; Tropico sweeps round its lagoon with a bite out of the south side;
// Canyon winds between its walls through a hairpin into the middle and back.
#include "scene/MeshData.h"
#include "scene/SceneWriters.h"
#include "tools/demodata/DemoGames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

constexpr float kRoadHalf = 12;    // the road map's road
constexpr float kRoadHeight = 2;   // the road lies flat at this height
// Beyond this the hills have risen to their top and the ground's look no longer changes with
// the road: a distance from the road is worked out no further.
constexpr float kFar = 84;
constexpr int kMap = 513;

struct RoadPoint {
    float x, z;
    float tx, tz;  // the way round, a unit vector
    // To the right of the way round.
    float nx() const { return -tz; }
    float nz() const { return tx; }
};

// ---- The stadium: two straights along x joined by half circles ----

constexpr float kWest = 136, kEast = 376, kMiddleZ = 256, kRadius = 100;
constexpr float kStraight = kEast - kWest;

// The point at distance s along the lap: from the west end of the north straight (z = 156)
// eastwards, round the east end, westwards along the south straight and round the west end.
RoadPoint AlongStadium(float s) {
    const float lap = 2 * kStraight + 2 * kPi * kRadius;
    s = std::fmod(std::fmod(s, lap) + lap, lap);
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

// ---- A road: its middle line round the lap, and how far each spot of the map lies from it ----

class Road {
public:
    // The stadium, exactly.
    static Road Stadium() {
        Road r;
        r.stadium_ = true;
        r.length_ = 2 * kStraight + 2 * kPi * kRadius;
        r.Measure();
        return r;
    }
    // A smooth closed line through the points (a Catmull-Rom spline), the lap starting at the
    // first.
    static Road Through(const std::vector<std::array<float, 2>>& points) {
        Road r;
        constexpr int kSteps = 200;  // a piece between two points
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto& p0 = points[(i + n - 1) % n];
            const auto& p1 = points[i];
            const auto& p2 = points[(i + 1) % n];
            const auto& p3 = points[(i + 2) % n];
            for (int k = 0; k < kSteps; ++k) {
                const float t = float(k) / kSteps, t2 = t * t, t3 = t2 * t;
                const auto at = [&](int c) {
                    return 0.5f * (2 * p1[c] + (p2[c] - p0[c]) * t + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t2 +
                                   (3 * p1[c] - p0[c] - 3 * p2[c] + p3[c]) * t3);
                };
                r.line_.push_back({at(0), at(1), 0, 0});
            }
        }
        // Lengths along the line, and its way at each point.
        const std::size_t m = r.line_.size();
        r.along_.assign(m + 1, 0);
        for (std::size_t i = 0; i < m; ++i) {
            const RoadPoint& a = r.line_[i];
            const RoadPoint& b = r.line_[(i + 1) % m];
            r.along_[i + 1] = r.along_[i] + std::hypot(b.x - a.x, b.z - a.z);
        }
        r.length_ = r.along_[m];
        for (std::size_t i = 0; i < m; ++i) {
            const RoadPoint& before = r.line_[(i + m - 1) % m];
            const RoadPoint& after = r.line_[(i + 1) % m];
            const float dx = after.x - before.x, dz = after.z - before.z, l = std::hypot(dx, dz);
            r.line_[i].tx = dx / l;
            r.line_[i].tz = dz / l;
        }
        r.Measure();
        return r;
    }

    float Length() const { return length_; }

    // The point at distance s along the lap (any s: the lap repeats).
    RoadPoint At(float s) const {
        s = std::fmod(std::fmod(s, length_) + length_, length_);
        if (stadium_) return AlongStadium(s);
        const std::size_t i = static_cast<std::size_t>(std::upper_bound(along_.begin(), along_.end(), s) - along_.begin()) - 1;
        const RoadPoint& a = line_[i % line_.size()];
        const RoadPoint& b = line_[(i + 1) % line_.size()];
        const float piece = along_[i + 1] - along_[i];
        const float f = piece > 0 ? (s - along_[i]) / piece : 0;
        const float tx = a.tx + (b.tx - a.tx) * f, tz = a.tz + (b.tz - a.tz) * f, l = std::hypot(tx, tz);
        return {a.x + (b.x - a.x) * f, a.z + (b.z - a.z) * f, tx / l, tz / l};
    }

    // How far (x, z) lies from the road's middle line, kFar at most.
    float Distance(float x, float z) const {
        x = std::clamp(x, 0.0f, float(kMap - 1));
        z = std::clamp(z, 0.0f, float(kMap - 1));
        const int i = std::min(int(x), kMap - 2), j = std::min(int(z), kMap - 2);
        const float fx = x - float(i), fz = z - float(j);
        const auto d = [&](int a, int b) { return distance_[static_cast<std::size_t>(b) * kMap + a]; };
        return (d(i, j) * (1 - fx) + d(i + 1, j) * fx) * (1 - fz) + (d(i, j + 1) * (1 - fx) + d(i + 1, j + 1) * fx) * fz;
    }
    // Whether (x, z) lies within the lap.
    bool Inside(float x, float z) const {
        const int i = std::clamp(int(std::lround(x)), 0, kMap - 1), j = std::clamp(int(std::lround(z)), 0, kMap - 1);
        return inside_[static_cast<std::size_t>(j) * kMap + i] != 0;
    }

private:
    // The distance of every whole spot of the map from the line, and which spots it encloses,
    // from the line cut into pieces of about two units (on the tightest bend, 20 units round,
    // a piece strays 0.025 from the curve).
    void Measure() {
        const int pieces = std::max(3, int(std::ceil(length_ / 2)));
        std::vector<RoadPoint> line;
        for (int k = 0; k < pieces; ++k) line.push_back(At(length_ * float(k) / float(pieces)));
        distance_.assign(static_cast<std::size_t>(kMap) * kMap, kFar);
        for (std::size_t k = 0; k < line.size(); ++k) {
            const RoadPoint& a = line[k];
            const RoadPoint& b = line[(k + 1) % line.size()];
            const float dx = b.x - a.x, dz = b.z - a.z, ll = dx * dx + dz * dz;
            const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - kFar)));
            const int x1 = std::min(kMap - 1, int(std::ceil(std::max(a.x, b.x) + kFar)));
            const int z0 = std::max(0, int(std::floor(std::min(a.z, b.z) - kFar)));
            const int z1 = std::min(kMap - 1, int(std::ceil(std::max(a.z, b.z) + kFar)));
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) {
                    const float px = float(x) - a.x, pz = float(z) - a.z;
                    const float t = ll > 0 ? std::clamp((px * dx + pz * dz) / ll, 0.0f, 1.0f) : 0;
                    float& d = distance_[static_cast<std::size_t>(z) * kMap + x];
                    d = std::min(d, std::hypot(px - t * dx, pz - t * dz));
                }
        }
        // Row by row: a spot is inside when the line crosses its row an odd number of times to
        // its left.
        inside_.assign(static_cast<std::size_t>(kMap) * kMap, 0);
        for (int z = 0; z < kMap; ++z) {
            std::vector<float> crossings;
            const float row = float(z) + 0.001f;  // off the pieces' ends
            for (std::size_t k = 0; k < line.size(); ++k) {
                const RoadPoint& a = line[k];
                const RoadPoint& b = line[(k + 1) % line.size()];
                if ((a.z < row) != (b.z < row)) crossings.push_back(a.x + (row - a.z) / (b.z - a.z) * (b.x - a.x));
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t c = 0; c + 1 < crossings.size(); c += 2)
                for (int x = std::max(0, int(std::ceil(crossings[c]))); x <= std::min(kMap - 1, int(crossings[c + 1])); ++x)
                    inside_[static_cast<std::size_t>(z) * kMap + x] = 1;
        }
    }

    bool stadium_ = false;
    float length_ = 0;
    std::vector<RoadPoint> line_;
    std::vector<float> along_;
    std::vector<float> distance_;
    std::vector<std::uint8_t> inside_;
};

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

// Where a track's road goes and what stands along it. Distances are along the lap from its
// start; the finish line lies on a straight with the grid behind it.
struct TrackPlan {
    TrackLook look;
    // The road's middle line through these points; none: the stadium.
    std::vector<std::array<float, 2>> road;
    float finish;
    // The checkpoints before the finish, in the order they are driven, and the one that only
    // stands before the finish (touching the finish's ends the lap); each may let the computer
    // burn its nitro.
    std::vector<std::pair<float, bool>> checkpoints;
    std::pair<float, bool> last;
    int pathPoints;  // the computer drivers' line
    // The nitros: where along the lap and how far to the right.
    std::vector<std::array<float, 2>> nitros;
    // The trees where they stand clear of the road, the first two with trunks that stop a car;
    // and blocks of rock (x, z, side) that stop one too.
    std::vector<std::array<float, 2>> trees;
    std::vector<std::array<float, 3>> rocks;
};

const TrackPlan kTracks[] = {
    {{"Harbour", "Round the harbour's hills", "SkyHarbour", 18, 0, 0,
      {70, 140, 60}, {40, 95, 45}, {90, 90, 96}, {150, 170, 190}, {356, 300, 156},
      {1, 0.95f, 0.85f}, {0.35f, 0.35f, 0.4f}, {0, 0, 0}},
     {},
     236 - kWest,
     {{236 - kWest + 110, true}, {kStraight + kPi * kRadius * 0.5f, false}, {kStraight + kPi * kRadius + 40, false},
      {kStraight + kPi * kRadius + kStraight * 0.6f, true}, {2 * kStraight + kPi * kRadius + 10, false},
      {2 * kStraight + kPi * kRadius * 1.6f, false}},
     {2 * kStraight + kPi * kRadius * 1.2f, false},
     32,
     {{kStraight + kPi * kRadius + 76, 4}, {kStraight + kPi * kRadius + 196, -4}},
     {{60, 60}, {460, 80}, {200, 240}, {320, 270}, {256, 256}, {450, 450}, {70, 440}, {256, 470}, {256, 40}, {130, 256}},
     {{kWest, kMiddleZ, 40}, {kEast, kMiddleZ, 40}}},
    {{"Tropico", "Sand, palms and a lagoon", "SkyTropico", 12, 9, 1.25f,
      {200, 190, 120}, {150, 170, 90}, {110, 105, 100}, {190, 220, 230}, {356, 100, 256},
      {1, 1, 0.9f}, {0.4f, 0.4f, 0.35f}, {0.2f, 0.55f, 0.75f}},
     {{140, 140}, {300, 125}, {400, 140}, {455, 210}, {445, 295}, {390, 340}, {325, 330},
      {280, 350}, {258, 400}, {205, 442}, {125, 420}, {85, 300}, {95, 190}},
     100,
     {{240, true}, {390, false}, {520, false}, {640, false}, {760, false}, {880, true}, {990, false}},
     {1080, false},
     40,
     {{905, -4}, {960, 4}},
     {{40, 40}, {480, 60}, {250, 250}, {300, 220}, {180, 300}, {470, 470}, {40, 470}, {330, 480}, {256, 40}, {30, 250},
      {490, 300}, {340, 410}},
     {{480, 470, 24}, {20, 120, 24}}},
    {{"Canyon", "Between the red walls", "SkyCanyon", 42, 0, 0,
      {190, 100, 50}, {120, 60, 35}, {120, 100, 90}, {220, 160, 110}, {156, 250, 356},
      {1, 0.85f, 0.7f}, {0.45f, 0.35f, 0.3f}, {0, 0, 0}},
     {{120, 110}, {260, 92}, {400, 100}, {452, 150}, {452, 210}, {415, 240}, {360, 228}, {312, 252},
      {314, 302}, {380, 322}, {445, 370}, {415, 448}, {255, 460}, {125, 430}, {82, 335}, {135, 255}, {88, 185}},
     150,
     {{300, true}, {420, false}, {520, false}, {620, false}, {720, false}, {830, true}, {960, false}, {1100, false},
      {1230, false}, {1350, false}, {1450, false}},
     {1530, false},
     56,
     {{240, -4}, {290, 4}},
     {{40, 40}, {480, 40}, {220, 200}, {250, 360}, {370, 280}, {480, 480}, {30, 480}, {200, 150}, {380, 400}, {30, 260}},
     {{230, 280, 30}, {480, 260, 24}}},
};

float Smooth(float from, float to, float v) {
    const float t = std::clamp((v - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float GroundHeight(const TrackLook& t, const Road& road, float x, float z) {
    const float d = road.Distance(x, z);
    const float rise = Smooth(kRoadHalf + 6, kRoadHalf + 70, d);
    const float rolling = 0.65f + 0.35f * std::sin(x * 0.031f + 1.3f) * std::cos(z * 0.027f);
    if (t.infieldDip > 0 && road.Inside(x, z)) return kRoadHeight - t.infieldDip * Smooth(kRoadHalf + 4, kRoadHalf + 40, d);
    return kRoadHeight + t.hills * rise * rolling;
}

// ---- Meshes ----

// The ground: 64 x 64 squares of two triangles, 8 units a side; the picture spans it once.
TMeshData Ground(const TrackLook& t, const Road& road) {
    constexpr int n = 64;
    constexpr float step = 512.0f / n;
    TMeshData m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = float(i) * step, z = float(j) * step;
            m.Positions.push_back({x, GroundHeight(t, road, x, z), z, 1});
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

// The colour of the ground at (x, z): grass darkening down the slopes, the road with its edge
// lines and the finish line chequered across it.
std::uint32_t GroundColour(const TrackLook& t, const Road& road, const RoadPoint& line, float x, float z) {
    const float d = road.Distance(x, z);
    const float grain = 0.92f + 0.08f * std::sin(x * 1.7f + z * 2.3f) * std::cos(x * 0.9f - z * 1.3f);
    if (d > kRoadHalf + 2) {
        const float low = std::clamp((kRoadHeight + 6 - GroundHeight(t, road, x, z)) / 10, 0.0f, 1.0f);
        int mixed[3];
        for (int k = 0; k < 3; ++k) mixed[k] = int(float(t.grass[k]) * (1 - low) + float(t.grassLow[k]) * low);
        return Rgb(mixed, grain);
    }
    if (d > kRoadHalf - 1) return DemoRgb(235, 235, 235);
    const float along = (x - line.x) * line.tx + (z - line.z) * line.tz;
    const float across = (x - line.x) * line.nx() + (z - line.z) * line.nz();
    const bool chequer = (int(std::floor(along / 3)) + int(std::floor(across / 3))) % 2 == 0;
    // Only where the finish line crosses the road, not the stretches of road on its way beyond.
    const bool finish = std::fabs(along) < 3 && std::fabs(across) < kRoadHalf;
    return finish && chequer ? DemoRgb(240, 240, 240) : Rgb(t.asphalt, grain);
}

// The ground picture, 256 x 256: pixel (i, j) shows the map at x = 2i, z = 2j, as the ground's
// texture coordinates lay it; each pixel the mean of nine spots in it, so the edges of a road
// that runs aslant are smooth.
DemoPicture GroundPicture(const TrackLook& t, const Road& road, float finish) {
    constexpr int size = 256;
    const RoadPoint line = road.At(finish);
    DemoPicture p{std::string(t.name) + "Ground.r32", size, size, std::vector<std::uint32_t>(size * size), {}};
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            int sum[3] = {0, 0, 0};
            for (int b = 0; b < 3; ++b)
                for (int a = 0; a < 3; ++a) {
                    const float x = float(i) * 2 + (float(a) + 0.5f) * 2 / 3, z = float(j) * 2 + (float(b) + 0.5f) * 2 / 3;
                    const std::uint32_t c = GroundColour(t, road, line, x, z);
                    sum[0] += int(c >> 16 & 0xFF);
                    sum[1] += int(c >> 8 & 0xFF);
                    sum[2] += int(c & 0xFF);
                }
            p.pixels[static_cast<std::size_t>(j) * size + i] = DemoRgb((sum[0] + 4) / 9, (sum[1] + 4) / 9, (sum[2] + 4) / 9);
        }
    return p;
}

// The road map, 513 x 513: pixel (a, b) tells whether (512 - a, 512 - b) is road, as the cars
// look it up; off the road is black.
DemoPicture RoadMap(const TrackLook& t, const Road& road) {
    constexpr int size = 513;
    DemoPicture p{std::string(t.name) + "Map.r32", size, size, std::vector<std::uint32_t>(size * size, 0), {}};
    for (int b = 0; b < size; ++b)
        for (int a = 0; a < size; ++a)
            if (road.Distance(float(512 - a), float(512 - b)) <= kRoadHalf)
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

std::vector<std::string> TrackFile(const TrackPlan& plan, const Road& road) {
    const TrackLook& t = plan.look;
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
    f.Add({"; the grid: two rows behind the finish line"});

    // Six start places behind the finish line, two abreast, facing the way round.
    for (int i = 0; i < 6; ++i) {
        const RoadPoint p = road.At(plan.finish - 12 - 9 * float(i / 2));
        const float side = i % 2 == 0 ? -4.5f : 4.5f;
        f.Add({"START_POINT", "Start" + std::to_string(i + 1), Number(p.x + side * p.nx()), Number(kRoadHeight),
               Number(p.z + side * p.nz()), Number(NoseAlong(p.tx, p.tz))});
    }
    // The checkpoints round the lap: touching the one on the finish line, the last but one,
    // ends a lap, so the last only stands before it.
    std::vector<std::pair<float, bool>> checkpoints = plan.checkpoints;
    checkpoints.push_back({plan.finish, false});
    checkpoints.push_back(plan.last);
    for (std::size_t i = 0; i < checkpoints.size(); ++i) {
        const RoadPoint p = road.At(checkpoints[i].first);
        // The cameras stand beside the road (the checkpoint's space is scaled 2 x 8 x 30).
        const bool camera = i + 1 != checkpoints.size();
        f.Add({"CHECKPOINT", "Check" + std::to_string(i + 1), "2", "8", "30", Number(p.x), Number(kRoadHeight),
               Number(p.z), Number(SideAlong(p.tx, p.tz)), camera ? "6" : "0", camera ? "0,6" : "0",
               camera ? "0,7" : "0", checkpoints[i].second ? "AI_CAN_GO_NITRO" : "-"});
    }
    // The scenery: a tree and a flag, placed by copies.
    f.Add({"OBJECT", "Tree", name + "Tree", "IS_MASTER", "-", "-", "-"});
    f.Add({"OBJECT", "Flag", "FlagCloth", "IS_MASTER", "-", "OPAQUE", "LOOPED"});
    // The trees that stand clear of the road and out of the water; the sixth is one of high
    // detail. The first two have trunks that stop a car.
    std::vector<std::array<float, 2>> trunks;
    for (std::size_t i = 0; i < plan.trees.size(); ++i) {
        const float x = plan.trees[i][0], z = plan.trees[i][1];
        if (road.Distance(x, z) < kRoadHalf + 12) continue;
        if (t.waterLevel != 0 && GroundHeight(t, road, x, z) < t.waterLevel + 0.5f) continue;
        if (i < 2) trunks.push_back(plan.trees[i]);
        const float s = 1 + 0.1f * float(i % 3);
        f.Add({"PROXY", "Tree" + std::to_string(i + 1), "Tree", Number(s), Number(s), Number(s), Number(x),
               Number(GroundHeight(t, road, x, z) - 0.2f), Number(z), Number(float(i) * 37),
               i == 5 ? "HIGH_DETAIL" : "-"});
    }
    // The flag beside the finish line, on the left.
    const RoadPoint line = road.At(plan.finish);
    f.Add({"PROXY", "FinishFlag", "Flag", "1", "1", "1", Number(line.x - 15 * line.nx()), Number(kRoadHeight),
           Number(line.z - 15 * line.nz()), Number(SideAlong(line.tx, line.tz)), "-"});
    std::vector<std::array<float, 3>> boxes;
    for (const auto& trunk : trunks) boxes.push_back({trunk[0], trunk[1], 1.5f});
    boxes.insert(boxes.end(), plan.rocks.begin(), plan.rocks.end());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const float x = boxes[i][0], z = boxes[i][1], side = boxes[i][2];
        f.Add({"COLL_BOX", "Box" + std::to_string(i + 1), Number(side), "12", Number(side), Number(x),
               Number(GroundHeight(t, road, x, z) + 4), Number(z), "0"});
    }
    for (std::size_t i = 0; i < plan.nitros.size(); ++i) {
        const RoadPoint p = road.At(plan.nitros[i][0]);
        const float side = plan.nitros[i][1];
        f.Add({"NITRO", "Nitro" + std::to_string(i + 1), "2", "2", "2", Number(p.x + side * p.nx()),
               Number(kRoadHeight + 0.5f), Number(p.z + side * p.nz()), "0", "5"});
    }
    // The computer drivers' line round the lap from the finish (AIPATH gives the last index).
    f.Add({"AIPATH", std::to_string(plan.pathPoints - 1)});
    for (int i = 0; i < plan.pathPoints; ++i) {
        const RoadPoint p = road.At(plan.finish + road.Length() * float(i) / float(plan.pathPoints));
        f.Add({Number(p.x), Number(kRoadHeight), Number(p.z)});
    }
    // Before the start the camera looks at the grid from ahead, on the finish line's left.
    f.Add({"VIEW_POSITION", "Camera", Number(line.x + 26 * line.tx - 34 * line.nx()), "16",
           Number(line.z + 26 * line.tz - 34 * line.nz()), "CameraTarget", Number(line.x - 36 * line.tx),
           Number(kRoadHeight + 1), Number(line.z - 36 * line.tz)});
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
    for (const TrackPlan& plan : kTracks) {
        const TrackLook& t = plan.look;
        const Road road = plan.road.empty() ? Road::Stadium() : Road::Through(plan.road);
        const std::string name = t.name;
        pack.files.push_back(Mesh(name + "Ground.3ds", Ground(t, road)));
        pack.pictures.push_back(GroundPicture(t, road, plan.finish));
        pack.pictures.push_back(RoadMap(t, road));
        const int leaves[3] = {t.grassLow[0] / 2, t.grassLow[1], t.grassLow[2] / 2};
        pack.pictures.push_back(TreePicture(name + "Tree", leaves));
        pack.files.push_back(Text(name + ".trk", TrackFile(plan, road)));
    }
}
