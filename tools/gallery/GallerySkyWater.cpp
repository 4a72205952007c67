// A shot of the racing game's scenery drawn offscreen: the sky box "SkyHarbour" of Data7.pac,
// rippling water reflecting that sky, a jetty and a car-sized block with its nitro flame and
// the dust it throws, the effects read from the pack's "FXlist.txt" and "FX.ini".
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "games/racing/UnitEngineEffects.h"
#include "gfx/MyGfx.h"
#include "platform/GlViewOffscreen.h"
#include "platform/HeadlessWindowBackend.h"
#include "scene/SceneNode.h"
#include "scene/SkyBox.h"
#include "scene/WaterPlane.h"
#include "scene/gl/SceneViewer.h"
#include "tools/gallery/Gallery.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gallery {
namespace {

// Files and pictures of the racing game's pack, and a seeded random source.
class PackHost : public TFXHost {
public:
    std::vector<std::uint8_t> LoadGameFile(const std::string& name) override {
        const std::unique_ptr<TMymem> file = Mypacks().LoadToStream("7_" + name);
        if (!file) throw std::runtime_error("no " + name + " in Data7.pac");
        return {file->GetMemory(), file->GetMemory() + file->GetSize()};
    }
    std::shared_ptr<TPicture> LoadGamePicture(const std::string& name) override {
        TPBitmap bitmap;
        bitmap.LoadFromFile("7_" + name);
        if (bitmap.Width() == 0 || bitmap.Height() == 0) throw std::runtime_error("no picture " + name + " in Data7.pac");
        auto p = std::make_shared<TPicture>();
        p->Width = bitmap.Width();
        p->Height = bitmap.Height();
        for (std::int32_t y = 0; y < bitmap.Height(); ++y)
            p->Pixels.insert(p->Pixels.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
        return p;
    }
    double Random() override {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state_ = 7;
};

// A unit cube about the origin, faces outwards.
std::shared_ptr<const TMeshData> Cube() {
    auto m = std::make_shared<TMeshData>();
    for (int i = 0; i < 8; ++i)
        m->Positions.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f, 1});
    const std::uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        m->Triangles.push_back({f[0], f[1], f[2]});
        m->Triangles.push_back({f[0], f[2], f[3]});
    }
    m->Finish();
    return m;
}

// Runs the tree's progress events as the cadencer would, parent before children.
void Progress(TSceneNode& node, double dt) {
    node.DoProgress(dt, 0);
    for (std::size_t i = 0; i < node.Count(); ++i) Progress(node.Child(i), dt);
}

struct OffscreenMaker {
    platform::OffscreenGlView* last = nullptr;
    platform::GlViewMaker Maker() {
        return [this](platform::Window& w, platform::GlViewEvents& e, const platform::GlViewOptions& o) {
            auto view = platform::MakeOffscreenGlView(w, e, o);
            last = view.get();
            return std::unique_ptr<platform::GlView>(std::move(view));
        };
    }
};

}  // namespace

void ShotsSkyWater(Gallery& g, const std::string& dataFolder) {
    std::string why;
    if (!platform::OffscreenGlAvailable(&why)) throw std::runtime_error("no offscreen GL for the scene shots: " + why);
    Mypacks().Open(dataFolder + "Data7.pac", "7");
    PackHost host;
    TSceneNode root;
    TMaterialLibrary library;
    // The sky as a track lays it: back and front crossed.
    const std::string sky = "SkyHarbour";
    struct Face {
        TSkyBox::TFace face;
        const char* material;
        const char* picture;
    };
    const Face faces[] = {{TSkyBox::Right, "_RT", "_RT"}, {TSkyBox::Left, "_LF", "_LF"}, {TSkyBox::Top, "_UP", "_UP"},
                          {TSkyBox::Bottom, "_DN", "_DN"}, {TSkyBox::Back, "_BK", "_FR"}, {TSkyBox::Front, "_FR", "_BK"}};
    auto& box = root.Add<TSkyBox>();
    box.Library = &library;
    box.SetDirection({0, 0, 1});
    for (const Face& f : faces) {
        TSceneMaterial& m = library.Add(f.material);
        m.NoLighting = true;
        m.Wrap = false;
        m.SetPicture(host.LoadGamePicture(sky + f.picture));
        box.MatName(f.face) = f.material;
    }
    // The reflection's cube, faces +x, -x, +y, -y, +z, -z.
    TSceneMaterial& mirror = library.Add("MATcubemap");
    mirror.Mapping = TTextureMapping::CubeReflection;
    mirror.TextureMode = TTextureMode::Modulate;
    mirror.Wrap = false;
    const char* cube[] = {"_RTr", "_LFr", "_UPr", "_DNr", "_BKr", "_FRr"};
    for (std::size_t i = 0; i < 6; ++i)
        mirror.Cube[i] = std::make_shared<TImageRGBA>(MakeTextureImage(*host.LoadGamePicture(sky + cube[i]), TImageAlpha::None));

    auto& camera = root.Add<TSceneCamera>();
    auto& target = root.Add<TSceneNode>();
    camera.SetPosition(0, 5, 22);
    target.SetPosition(-3, 3.5f, -10);
    camera.Target = &target;
    camera.DepthOfView = 600;
    auto& sun = root.Add<TSceneLight>();
    sun.SetSpotDirection({0.35f, 0.2f, -0.9f});
    sun.Ambient = {0.4f, 0.4f, 0.45f, 1};

    auto& water = root.Add<TWaterPlane>();
    water.SetScale(160);
    water.Material.Library = &library;
    water.Material.LibMaterialName = "MATcubemap";
    water.Seed(11);
    water.RainForce = 600;
    water.RainTimeInterval = 200;
    for (int i = 0; i < 100; ++i) water.Simulate();
    // A drop's ring spreading to the right of the jetty.
    water.Drop(67, 70, 4000);
    for (int i = 0; i < 8; ++i) water.Simulate();

    const auto block = Cube();
    auto& jetty = root.Add<TMeshNode>();
    jetty.Mesh = block;
    jetty.SetScale(7, 1, 30);
    jetty.SetPosition(-4, 0.3f, -6);
    jetty.Material.Own.Diffuse = {0.55f, 0.4f, 0.25f, 1};
    // A car as the race places one: its node unscaled, the body under it.
    auto& car = root.Add<TSceneNode>();
    car.SetPosition(-4, 1.3f, 2);
    auto& body = car.Add<TMeshNode>();
    body.Mesh = block;
    body.SetScale(2, 1, 4);
    body.Material.Own.Diffuse = {0.85f, 0.15f, 0.12f, 1};

    TFXManager fx(host);
    TFXEmmiter* nitro = fx.GetEmitter("Nitro", car, true, {0, 0.1f, 2.1f});
    TFXEmmiter* dust = fx.GetEmitter("Dust", root, false, {0, 0, 0});
    if (!nitro || !dust) throw std::runtime_error("no effects in Data7.pac");
    // The nitro burns; the rear wheels throw dust as a drifting car does.
    for (int frame = 0; frame < 60; ++frame) {
        if (frame % 2 == 0)
            for (const float side : {-1.1f, 1.1f}) dust->Spawn({-4 + side, 0.9f, 3.6f});
        Progress(root, 0.02);
    }

    OffscreenMaker maker;
    std::unique_ptr<TSceneViewer> viewer;
    TMygfxControl* area = nullptr;
    TForm* form = nullptr;
    g.Shot(
        "scene_sky_water", 640, 400,
        [&](TMygfx* top) {
            auto* painter = dynamic_cast<TPaint*>(top);
            form = painter->Form();
            area = new TMygfxControl(painter);
            area->SetParent(painter);
            area->SetPosition(0, 0);
            area->SetSize(640, 400);
            viewer = std::make_unique<TSceneViewer>(form->Window(), g.Clock(), platform::GlViewOptions{true},
                                                    maker.Maker());
            area->SetView(&viewer->View().view());
            area->Show();
            viewer->Root = &root;
            viewer->Camera = &camera;
        },
        [&](TPBitmap& buffer) {
            if (!maker.last->drawFrame()) throw std::runtime_error("the scene's view drew nothing");
            const platform::PixelImage shown =
                platform::ComposeWithGlViews(platform::HeadlessWindowSystem::of(form->Window()));
            for (std::int32_t y = 0; y < shown.height && y < buffer.Height(); ++y)
                for (std::int32_t x = 0; x < shown.width && x < buffer.Width(); ++x)
                    buffer.ScanLine(y)[x] = shown.at(x, y);
            area->SetView(nullptr);
        });
    viewer.reset();
    // The particles name the effects' materials: they go before the manager does.
    root.FreeChildren();
    Mypacks().Close(dataFolder + "Data7.pac");
}

}  // namespace gallery
