// The racing game's car "RovantCar" and its driver, drawn by code: a 4 x 2 x 1 body with its
// texture, a hood the race paints in the seat's colour, a 16-sided wheel of radius 0,4 with its
// axle on the mesh's y (the car lays it along x), a flag on a short pole, and the driver: a
// detailed and a plain figure and eight frames of his arms on the wheel.
#include "scene/MeshData.h"
#include "scene/SceneWriters.h"
#include "tools/demodata/DemoGames.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// A quad a b c d (round its edge) facing outward; its texture spans (u0, v0)..(u1, v1).
void Quad(TMeshData& m, TVector a, TVector b, TVector c, TVector d, const TVector& outward, float u0 = 0,
          float v0 = 0, float u1 = 1, float v1 = 1) {
    if (Dot3(Cross3(c - a, b - a), outward) < 0) std::swap(b, d);
    const auto first = static_cast<std::uint32_t>(m.Positions.size());
    for (const TVector& p : {a, b, c, d}) m.Positions.push_back({p.X, p.Y, p.Z, 1});
    m.TexCoords.insert(m.TexCoords.end(), {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}});
    m.Triangles.push_back({first, first + 2, first + 1});
    m.Triangles.push_back({first, first + 3, first + 2});
}

// A box from lo to hi; its texture band v0..v1 of the picture on every face.
void Box(TMeshData& m, TVector lo, TVector hi, float v0 = 0, float v1 = 1) {
    const float x0 = lo.X, y0 = lo.Y, z0 = lo.Z, x1 = hi.X, y1 = hi.Y, z1 = hi.Z;
    Quad(m, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0}, 0, v0, 1, v1);
    Quad(m, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, 0, v0, 1, v1);
    Quad(m, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1}, 0, v0, 1, v1);
    Quad(m, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, 0, v0, 1, v1);
    Quad(m, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {-1, 0, 0}, 0, v0, 1, v1);
    Quad(m, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {1, 0, 0}, 0, v0, 1, v1);
}

// The body, 4 long (nose towards -z), 2 wide, 1 high from its floor at y 0: a carbon tub with
// a sloped nose, painted side pods and a cockpit rim. A band v0..v1 of 0..0.5 takes the
// picture's lower half (carbon), 0.5..1 its upper half (paint).
TMeshData Body() {
    TMeshData m;
    Box(m, {-0.6f, 0, -1.2f}, {0.6f, 0.55f, 1.9f}, 0, 0.5f);     // the tub
    Box(m, {-1, 0, -0.6f}, {-0.6f, 0.4f, 1.5f}, 0.5f, 1);        // side pods
    Box(m, {0.6f, 0, -0.6f}, {1, 0.4f, 1.5f}, 0.5f, 1);
    Box(m, {-0.45f, 0.55f, -0.1f}, {0.45f, 0.75f, 0.9f}, 0.5f, 1);  // the cockpit rim
    Box(m, {-0.15f, 0.75f, 0.6f}, {0.15f, 1, 0.9f}, 0.5f, 1);     // the roll hoop
    // The nose: from the tub's front down to a point at z -2.
    Quad(m, {-0.6f, 0.55f, -1.2f}, {0.6f, 0.55f, -1.2f}, {0.3f, 0.2f, -2}, {-0.3f, 0.2f, -2}, {0, 1, -0.4f}, 0, 0,
         1, 0.5f);
    Quad(m, {-0.6f, 0, -1.2f}, {0.6f, 0, -1.2f}, {0.3f, 0, -2}, {-0.3f, 0, -2}, {0, -1, 0}, 0, 0.5f, 1, 1);
    Quad(m, {-0.6f, 0, -1.2f}, {-0.6f, 0.55f, -1.2f}, {-0.3f, 0.2f, -2}, {-0.3f, 0, -2}, {-1, 0, -0.2f}, 0, 0, 1,
         0.5f);
    Quad(m, {0.6f, 0, -1.2f}, {0.6f, 0.55f, -1.2f}, {0.3f, 0.2f, -2}, {0.3f, 0, -2}, {1, 0, -0.2f}, 0, 0, 1, 0.5f);
    Quad(m, {-0.3f, 0, -2}, {0.3f, 0, -2}, {0.3f, 0.2f, -2}, {-0.3f, 0.2f, -2}, {0, 0, -1}, 0, 0.5f, 1, 1);
    // The front wing: a thin plate across the nose, 2 wide.
    Box(m, {-1, 0.05f, -2}, {1, 0.12f, -1.65f}, 0.5f, 1);
    return m;
}

// The hood over the tub and the rear wing: the parts the race paints in the seat's colour.
TMeshData Hood() {
    TMeshData m;
    Box(m, {-0.55f, 0.55f, -1.15f}, {0.55f, 0.6f, -0.15f});
    Box(m, {-0.95f, 0.85f, 1.6f}, {0.95f, 0.95f, 2});   // the rear wing
    Box(m, {-0.1f, 0.55f, 1.7f}, {0.1f, 0.85f, 1.85f});  // its strut
    return m;
}

// A wheel of 16 sides, radius 0,4 and 0,35 wide, its axle the mesh's y axis.
TMeshData Wheel() {
    constexpr int sides = 16;
    constexpr float r = 0.4f, half = 0.175f;
    TMeshData m;
    for (int k = 0; k < sides; ++k) {
        const float a0 = 2 * kPi * float(k) / sides, a1 = 2 * kPi * float(k + 1) / sides;
        const TVector p0{r * std::cos(a0), 0, r * std::sin(a0)}, p1{r * std::cos(a1), 0, r * std::sin(a1)};
        const TVector out{std::cos((a0 + a1) / 2), 0, std::sin((a0 + a1) / 2)};
        // The tread: the picture's left half, striped so the spin shows.
        const float u0 = float(k) / sides * 0.5f, u1 = float(k + 1) / sides * 0.5f;
        Quad(m, {p0.X, -half, p0.Z}, {p1.X, -half, p1.Z}, {p1.X, half, p1.Z}, {p0.X, half, p0.Z}, out, u0, 0, u1, 1);
        // The two faces: fans about the hub, the picture's right half.
        for (const float y : {-half, half}) {
            const auto first = static_cast<std::uint32_t>(m.Positions.size());
            m.Positions.insert(m.Positions.end(), {{0, y, 0, 1}, {p0.X, y, p0.Z, 1}, {p1.X, y, p1.Z, 1}});
            m.TexCoords.insert(m.TexCoords.end(), {{0.75f, 0.5f},
                                                   {0.75f + 0.25f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)},
                                                   {0.75f + 0.25f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)}});
            const TVector n = Cross3(TVector(p0.X, 0, p0.Z), TVector(p1.X, 0, p1.Z));  // -y or +y
            if ((n.Y < 0) == (y > 0)) m.Triangles.push_back({first, first + 2, first + 1});
            else m.Triangles.push_back({first, first + 1, first + 2});
        }
    }
    return m;
}

// A pennant on a thin pole behind the cockpit.
TMeshData Flag() {
    TMeshData m;
    Box(m, {-0.02f, 0.75f, 1.1f}, {0.02f, 2, 1.14f}, 0, 0.1f);
    Quad(m, {0, 2, 1.14f}, {0, 2, 1.9f}, {0, 1.6f, 1.9f}, {0, 1.6f, 1.14f}, {1, 0, 0});
    Quad(m, {0, 2, 1.14f}, {0, 2, 1.9f}, {0, 1.6f, 1.9f}, {0, 1.6f, 1.14f}, {-1, 0, 0});
    return m;
}

// The driver in his seat: a torso and a helmeted head; the detailed figure has shoulders too.
TMeshData Driver(bool detailed) {
    TMeshData m;
    Box(m, {-0.25f, 0, -0.15f}, {0.25f, 0.5f, 0.2f}, 0.5f, 1);  // the torso
    Box(m, {-0.15f, 0.5f, -0.15f}, {0.15f, 0.8f, 0.15f}, 0, 0.5f);  // the helmet
    if (detailed) {
        Box(m, {-0.32f, 0.35f, -0.1f}, {-0.25f, 0.5f, 0.1f}, 0.5f, 1);
        Box(m, {0.25f, 0.35f, -0.1f}, {0.32f, 0.5f, 0.1f}, 0.5f, 1);
    }
    return m;
}

// Frame n of the arms: both reach for the wheel, turned further the faster the car goes.
TMeshData Arms(int n) {
    TMeshData m;
    const float reach = -0.3f - 0.03f * float(n), lift = 0.02f * float(n);
    for (const float side : {-1.0f, 1.0f}) {
        const float x = side * 0.28f;
        Box(m, {x - 0.05f, 0.3f + lift, reach}, {x + 0.05f, 0.4f + lift, -0.05f}, 0.5f, 1);
    }
    Box(m, {-0.2f, 0.3f + lift, reach - 0.05f}, {0.2f, 0.42f + lift, reach}, 0.5f, 1);  // the steering wheel
    return m;
}

DemoFile Mesh(const std::string& name, const TMeshData& mesh) { return {name, Write3ds(mesh, name)}; }

// The body's paint (upper half: blue with a white stripe) and its carbon (lower half).
DemoPicture BodyPicture() {
    constexpr int w = 64, h = 64;
    DemoPicture p{"RovantBody.r32", w, h, std::vector<std::uint32_t>(w * h), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c;
            if (y < h / 2) c = std::abs(x - w / 2) < 5 ? DemoRgb(240, 240, 245) : DemoRgb(30, 80, 190);
            else c = (x / 4 + y / 4) % 2 == 0 ? DemoRgb(35, 35, 40) : DemoRgb(55, 55, 62);
            p.pixels[static_cast<std::size_t>(y) * w + x] = c;
        }
    return p;
}

// The tyre's tread with stripes (left half) and the rim (right half).
DemoPicture WheelPicture() {
    constexpr int w = 64, h = 32;
    DemoPicture p{"RovantWheel.r32", w, h, std::vector<std::uint32_t>(w * h), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c;
            if (x < w / 2) {
                c = (x / 2) % 2 == 0 ? DemoRgb(25, 25, 28) : DemoRgb(60, 60, 66);
            } else {
                const float d = std::hypot(float(x - 48) * 2, float(y - 16));
                c = d < 6 ? DemoRgb(230, 230, 235) : d < 11 ? DemoRgb(150, 150, 160) : DemoRgb(30, 30, 34);
            }
            p.pixels[static_cast<std::size_t>(y) * w + x] = c;
        }
    return p;
}

// The helmet (lower half, band 0..0.5: red with a visor) and the suit (upper half).
DemoPicture DriverPicture() {
    constexpr int w = 32, h = 32;
    DemoPicture p{"RovantDriver.r32", w, h, std::vector<std::uint32_t>(w * h), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels[static_cast<std::size_t>(y) * w + x] =
                y >= h / 2 ? (y > 21 && y < 26 ? DemoRgb(20, 20, 30) : DemoRgb(210, 40, 35)) : DemoRgb(240, 200, 40);
    return p;
}

}  // namespace

void DemoGame7Car(DemoGamePack& pack) {
    pack.files.push_back(Mesh("RovantBody.3ds", Body()));
    pack.files.push_back(Mesh("RovantHood.3ds", Hood()));
    pack.files.push_back(Mesh("RovantWheel.3ds", Wheel()));
    pack.files.push_back(Mesh("RovantFlag.3ds", Flag()));
    pack.files.push_back(Mesh("RovantDriverHigh.3ds", Driver(true)));
    pack.files.push_back(Mesh("RovantDriverLow.3ds", Driver(false)));
    for (int n = 0; n < 8; ++n) pack.files.push_back(Mesh("RovantDrive" + std::to_string(n) + ".3ds", Arms(n)));
    pack.pictures.push_back(BodyPicture());
    pack.pictures.push_back(WheelPicture());
    pack.pictures.push_back(DriverPicture());
}
