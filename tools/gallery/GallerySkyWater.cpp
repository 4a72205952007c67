// A shot of the racing game's scenery drawn offscreen: the sky box "SkyHarbour" of Data7.pac,
// rippling water reflecting that sky, a jetty and a car-sized block with its nitro flame and
// the dust it throws, the effects read from the pack's "FXlist.txt" and "FX.ini".
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "games/racing/UnitEngineEffects.h"
#include "gfx/MyGfx.h"
#include "scene/SceneNode.h"
#include "scene/SkyBox.h"
#include "scene/WaterPlane.h"
#include "tools/gallery/SceneShot.h"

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

// Runs the tree's progress events as the cadencer would, parent before children.
void Progress(TSceneNode& node, double dt) {
    node.DoProgress(dt, 0);
    for (std::size_t i = 0; i < node.Count(); ++i) Progress(node.Child(i), dt);
}

}  // namespace

void ShotsSkyWater(Gallery& g, const std::string& dataFolder) {
    RequireOffscreenGl("the scene shots");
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

    const auto block = UnitCube();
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

    SceneShot(g, "scene_sky_water", 640, 400, root, camera);
    // The particles name the effects' materials: they go before the manager does.
    root.FreeChildren();
    Mypacks().Close(dataFolder + "Data7.pac");
}

}  // namespace gallery
