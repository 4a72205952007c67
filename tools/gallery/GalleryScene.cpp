// A shot of the 3D scene drawn offscreen into a game area: a lit, fogged, hilly ground with a
// few blocks on it, a name above the nearest in the racing game's stored font
// ("PlayerFont.glf" of Data7.pac) and a HUD sprite, as the racing game's view would show them.
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "gfx/MyGfx.h"
#include "scene/SceneNode.h"
#include "scene/StoredBitmapFont.h"
#include "scene/gl/SceneViewer.h"
#include "tools/gallery/SceneShot.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace gallery {
namespace {

// Ground height at (x, z), the sum of two sine waves, so it stays within ±3.7; the mesh and the
// blocks both use it, which keeps each block on the slope beneath it.
float Hill(float x, float z) { return 2.5f * std::sin(x * 0.045f) * std::cos(z * 0.038f) + 1.2f * std::sin(x * 0.13f + z * 0.07f); }

// A 48×48-cell grid of 49×49 vertices, 5 units apart, covering x from -20 to 220 and z from -60 to
// 180.
std::shared_ptr<const TMeshData> Ground() {
    auto m = std::make_shared<TMeshData>();
    const int cells = 48;
    const float size = 240, step = size / cells;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float x = static_cast<float>(i) * step - 20, z = static_cast<float>(j) * step - 60;
            m->Positions.push_back({x, Hill(x, z), z, 1});
            // One texture unit per cell, with v counted down from 48 so the first row of vertices
            // gets the highest v.
            m->TexCoords.push_back({static_cast<float>(i), static_cast<float>(cells - j)});
        }
    AddGridTriangles(*m, cells);
    m->Finish(3);
    return m;
}

// Grass: two greens in a soft check, so the hills show how they lie.
std::shared_ptr<const TPicture> Grass() {
    auto p = std::make_shared<TPicture>();
    p->Width = p->Height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // A pixel is light where exactly one of x<16 and y<16 holds, which gives four 16×16
            // quadrants in a check.
            const bool light = (x < 16) != (y < 16);
            // The left term is never negative, so the remainder is 0..12 and the noise is -6..6;
            // for example, x=1, y=0 gives 37%13=11, so the noise is 5.
            const int noise = ((x * 37 + y * 91) % 13) - 6;
            const int g = (light ? 170 : 140) + noise, r = (light ? 90 : 70) + noise / 2, b = 50;
            // Packed as 0xRRGGBB; that dark pixel is g=145, r=72, b=50.
            p->Pixels.push_back(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
        }
    return p;
}

// A round badge with a white arrow on it; black is transparent.
std::shared_ptr<const TPicture> Badge() {
    auto p = std::make_shared<TPicture>();
    p->Width = p->Height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Centred on 31.5, so the 64 pixels lie symmetrically about the middle.
            const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            std::uint32_t c = 0;
            // Gold ring between radius 26 and 30 and navy inside it; anything farther out stays 0,
            // the black that becomes see-through.
            if (d < 30) c = d > 26 ? 0xF0D060 : 0x203870;
            const bool shaft = std::fabs(dx) < 5 && dy > -8 && dy < 18;
            // Triangle head pointing up: half-width 12.6 at dy=-8, narrowing to 0 at dy=-22.
            const bool head = dy <= -8 && dy > -22 && std::fabs(dx) < (dy + 22) * 0.9f;
            if (d < 26 && (shaft || head)) c = 0xFFFFFF;
            p->Pixels.push_back(c);
        }
    return p;
}

// Offscreen views, the last one made kept for drawing its frame.
}  // namespace

void ShotsScene(Gallery& g, const std::string& dataFolder) {
    RequireOffscreenGl("the scene shots");
    Mypacks().Open(dataFolder + "Data7.pac", "7");
    TGLStoredBitmapFont font;
    {
        // The pack is opened under "7", and the same prefix is used here; the font is read before
        // the pack is closed.
        const std::unique_ptr<TMymem> file = Mypacks().LoadToStream("7_PlayerFont.glf");
        if (!file) throw std::runtime_error("no PlayerFont.glf in Data7.pac");
        font.LoadFromBytes({file->GetMemory(), static_cast<std::size_t>(file->GetSize())}, "PlayerFont.glf");
    }
    Mypacks().Close(dataFolder + "Data7.pac");

    TSceneNode root;
    auto& camera = root.Add<TSceneCamera>();
    auto& target = root.Add<TSceneNode>();
    // The camera is 17 units above its target and 60 behind it along z, looking toward -z.
    camera.SetPosition(100, 20, 165);
    target.SetPosition(100, 3, 105);
    camera.Target = &target;
    camera.DepthOfView = 400;
    auto& sun = root.Add<TSceneLight>();
    sun.SetSpotDirection({0.5f, 1, 0.6f});
    sun.Diffuse = {0.95f, 0.9f, 0.8f, 1};
    sun.Ambient = {0.35f, 0.35f, 0.42f, 1};

    auto& ground = root.Add<TMeshNode>();
    ground.Mesh = Ground();
    ground.Material.Own.SetPicture(Grass());
    ground.Material.Own.TextureScale = {1, 1, 1, 0};

    const auto cube = UnitCube();
    struct Block {
        float x, z, size;
        TVector colour;
    };
    const Block blocks[] = {{100, 118, 5, {0.85f, 0.15f, 0.12f, 1}}, {82, 98, 7, {0.15f, 0.35f, 0.85f, 1}},
                            {121, 86, 6, {0.9f, 0.75f, 0.1f, 1}},    {92, 52, 9, {0.6f, 0.3f, 0.7f, 1}},
                            {130, 20, 12, {0.2f, 0.7f, 0.6f, 1}},    {60, 0, 14, {0.8f, 0.4f, 0.2f, 1}}};
    TSceneNode* nearest = nullptr;
    for (const Block& b : blocks) {
        auto& node = root.Add<TMeshNode>();
        node.Mesh = cube;
        // Each block is size wide, 0.6·size tall and 1.4·size deep.
        node.SetScale(b.size, b.size * 0.6f, b.size * 1.4f);
        // Lifted by 0.3·size, half its scaled height, less 0.3 so it sinks a little into the
        // slope; the first block is at Hill(100,118)+1.2.
        node.SetPosition(b.x, Hill(b.x, b.z) + b.size * 0.3f - 0.3f, b.z);
        node.SetTurnAngle(b.x * 2);
        node.Material.Own.Diffuse = b.colour;
        // The first block listed is the one closest to the camera, which is why the label's height
        // at 767 uses blocks[0].
        if (!nearest) nearest = &node;
    }
    auto& label = root.Add<TFlatText>();
    label.Text = "Tester1";
    label.Font = &font;
    label.Alignment = THorizontalAlign::Centre;
    label.Layout = TVerticalAlign::Bottom;
    label.Colour = {1, 0.95f, 0.4f, 1};
    label.SetScale(0.06f);
    label.SetPosition(nearest->Position() + TVector(0, blocks[0].size * 0.3f + 0.8f, 0));
    // The label is turned to face the camera, with y as up.
    label.PointTo(camera.Position(), {0, 1, 0});

    auto& hud = root.Add<THudSprite>();
    hud.X = 48;
    hud.Y = 48;
    hud.Width = hud.Height = 64;
    hud.Rotation = 30;
    TSceneMaterial& badge = hud.Material.Own;
    badge.Blending = TBlendingMode::Transparency;
    badge.SetImageAlpha(TImageAlpha::SuperBlackTransparent);
    badge.TextureMode = TTextureMode::Replace;
    // Black pixels turn transparent, and the badge is not repeated past its edges.
    badge.Wrap = false;
    badge.SetPicture(Badge());

    SceneShot(g, "scene_test", 640, 400, root, camera, [](TSceneViewer& viewer) {
        viewer.Buffer.BackgroundColour = {0.62f, 0.68f, 0.78f, 1};
        // The fog has the background's colour, so the ground fades into the sky between 45 and 190
        // units.
        viewer.Buffer.Fog = {true, 45, 190, {0.62f, 0.68f, 0.78f, 1}};
    });
}

}  // namespace gallery
