/*
 * Tests TRenderList::Build, which walks a scene from the root and lists what to draw for a camera
 * and viewport. Each item carries a node, pass, content and matrix, and the list also keeps the
 * lights that shine. The fixture puts a camera at (0, 5, 20) aimed at an empty node at the origin
 * and gives every mesh node one shared tile; Order rebuilds the list and returns the item names.
 * The tests cover pass order, culling, hidden subtrees and how a mesh's materials choose its pass.
 */
#include "scene/RenderList.h"

#include "tests/scene/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace render_list_test {

namespace {

// A stand-in for the sky box: the list takes the pass from the node.
struct SkyStandIn : TSceneNode {
    TDrawPass DrawPass() const override { return TDrawPass::Sky; }
};

// A one-unit grid shifted by half a unit in x and z so the tile is centred on its node; the
// offset's w is 0, so positions keep their w.
std::shared_ptr<const TMeshData> Tile() {
    auto m = std::make_shared<TMeshData>(scenetest::Grid(1, 1, [](float, float) { return 0.0f; }));
    for (TVector& p : m->Positions) p = p - TVector(0.5f, 0, 0.5f, 0);
    m->Finish();
    return m;
}

class RenderList : public testing::Test {
protected:
    // The camera's target is an empty node, so it never shows up among the items.
    RenderList() {
        auto& target = root.Add<TSceneNode>();
        camera = &root.Add<TSceneCamera>();
        camera->SetPosition(0, 5, 20);
        camera->Target = &target;
    }
    TMeshNode& Mesh(TSceneNode& parent, const std::string& name, TVector at, bool transparent = false) {
        auto& m = parent.Add<TMeshNode>();
        m.Name = name;
        m.Mesh = tile;
        m.SetPosition(at);
        // Transparency blending moves the mesh into the transparent pass.
        if (transparent) m.Material.Own.Blending = TBlendingMode::Transparency;
        return m;
    }
    std::vector<std::string> Order() {
        // Each call rebuilds from scratch, so changes made between calls show up.
        list.Build(root, *camera, 800, 600);
        std::vector<std::string> names;
        for (const TRenderItem& i : list.Items()) names.push_back(i.Node->Name);
        return names;
    }

    std::shared_ptr<const TMeshData> tile = Tile();
    TSceneNode root;
    TSceneCamera* camera = nullptr;
    TRenderList list;
};

TEST_F(RenderList, DrawsSkyThenOpaqueAndShadowsInTreeOrderThenTransparentFarthestFirstThenHud) {
    auto& hudPanel = root.Add<THudSprite>();
    hudPanel.Name = "panel";
    Mesh(root, "glass far", {0, 0, -30}, true);
    Mesh(root, "ground", {0, 0, 0});
    auto& text = root.Add<TFlatText>();
    text.Name = "name label";
    text.Text = "Anna";
    text.SetPosition(0, 4, 0);
    auto& shadows = root.Add<TSceneNode>();
    shadows.DepthTest = false;
    Mesh(shadows, "shadow", {2, 0, 0});
    Mesh(shadows, "shadow glass", {3, 0, 0}, true);
    Mesh(root, "glass near", {0, 0, 10}, true);
    auto& models = root.Add<TSceneNode>();
    models.Visible = false;
    auto& master = Mesh(models, "tree master", {50, 0, 50});
    auto& copy = root.Add<TProxyNode>();
    copy.Name = "tree copy";
    copy.Master = &master;
    copy.SetPosition(5, 0, 0);
    Mesh(root, "glass middle", {0, 0, -5}, true);
    // InsertChild puts SkyStandIn at index 0; the list takes its pass from the DrawPass override.
    auto& sky = root.InsertChild(0, std::make_unique<SkyStandIn>());
    sky.Name = "sky";
    // lights is a HUD sprite despite its name; the real light is sun, which never becomes an item.
    auto& lights = root.Add<THudSprite>();
    lights.Name = "lights";
    auto& sun = root.Add<TSceneLight>();

    // The shadow layer lies between the ground and the copy in the tree, and draws there.
    EXPECT_EQ(Order(), (std::vector<std::string>{"sky", "ground", "shadow", "shadow glass", "tree copy", "glass far",
                                                 "glass middle", "name label", "glass near", "panel", "lights"}));
    // Transparent items sort by distance from the eye at (0, 5, 20): glass far about 50, glass
    // middle 25, the label at (0, 4, 0) about 20, glass near 10. Under a parent with DepthTest
    // off, even a transparent tile stays in the shadow pass.
    EXPECT_EQ(list.Items()[3].Pass, TDrawPass::Shadow);
    // The copy draws the hidden master's mesh where the copy stands.
    const TRenderItem& item = list.Items()[4];
    EXPECT_EQ(item.Content, &master);
    // The copy's item draws at the copy's own position (5, 0, 0), not at the master's (50, 0, 50).
    scenetest::ExpectNear(item.Matrix.TransformPoint({0, 0, 0, 1}), TVector(5, 0, 0));
    ASSERT_EQ(list.Lights().size(), 1u);
    // The sun is a light, not an item.
    EXPECT_EQ(list.Lights()[0], &sun);
    sun.Shining = false;
    Order();
    // A light that does not shine is left out on the next build.
    EXPECT_TRUE(list.Lights().empty());
}

TEST_F(RenderList, ACullingHolderLeavesOutWhatLiesOutsideTheView) {
    auto& cars = root.Add<TSceneNode>();
    // With culling on, everything under this holder is tested against the view.
    cars.Culling = true;
    struct Case {
        const char* name;
        TVector at;
        bool drawn;
    };
    // The camera at (0, 5, 20) looks towards the origin, so z = 40 lies behind it; a tile at x =
    // -7.3 is only partly inside the left edge yet is still drawn.
    const Case cases[] = {
        {"in front", {0, 0, 0}, true},
        {"behind the eye", {0, 0, 40}, false},
        {"beyond the far plane", {0, 0, -2100}, false},
        {"far to the side", {300, 0, 0}, false},
        {"half across the left edge", {-7.3f, 0, 0}, true},
    };
    for (const Case& c : cases) {
        auto& car = cars.Add<TSceneNode>();  // the culling reaches the car's parts as well
        Mesh(car, c.name, c.at);
        auto& hud = car.Add<THudSprite>();  // never culled: it lives on the screen
        hud.Name = std::string(c.name) + " hud";
    }
    // The same place behind the eye, under a holder without culling, is still listed.
    Mesh(root, "outside, not culled", {0, 0, 40});
    const auto order = Order();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::count(order.begin(), order.end(), c.name), c.drawn ? 1 : 0);
        EXPECT_EQ(std::count(order.begin(), order.end(), std::string(c.name) + " hud"), 1);
    }
    EXPECT_EQ(std::count(order.begin(), order.end(), "outside, not culled"), 1);
}

TEST_F(RenderList, HiddenNodesHideTheirSubtreesAndEmptyNodesDrawNothing) {
    auto& car = root.Add<TSceneNode>();
    Mesh(car, "body", {0, 0, 0});
    auto& label = car.Add<TFlatText>();
    label.Name = "empty label";  // no text yet
    auto& empty = root.Add<TMeshNode>();
    empty.Name = "no mesh";
    auto& orphan = root.Add<TProxyNode>();
    orphan.Name = "proxy without master";
    // Only the body draws: the empty label, the mesh node without a mesh, the proxy without a
    // master and the camera target give no items.
    EXPECT_EQ(Order(), (std::vector<std::string>{"body"}));
    car.Visible = false;
    // Hiding the car hides its body too.
    EXPECT_TRUE(Order().empty());
}

TEST_F(RenderList, AMeshBlendsWhenAnyOfItsMaterialsDoes) {
    TMaterialLibrary lib;
    lib.Add("glass").Blending = TBlendingMode::Additive;
    auto& m = Mesh(root, "window", {0, 0, 0});
    m.Material.Library = &lib;
    // A library the node names no material from does not change the pass.
    EXPECT_EQ(m.DrawPass(), TDrawPass::Opaque);
    m.Material.LibMaterialName = "glass";
    // Naming the additive library material makes the mesh blend.
    EXPECT_EQ(m.DrawPass(), TDrawPass::Transparent);
    m.Material.LibMaterialName.clear();
    auto data = std::make_shared<TMeshData>(*tile);
    data->Groups = {{"glass", {0}}, {"frame", {1}}};
    data->Finish();
    m.Mesh = data;
    EXPECT_EQ(m.DrawPass(), TDrawPass::Opaque);  // the file's material names count only when asked
    m.UseMeshMaterials = true;
    EXPECT_EQ(&m.GroupMaterial(0), lib.Find("glass"));
    EXPECT_EQ(&m.GroupMaterial(1), &m.Material.Own);  // no such library material
    // One blending group material is enough to send the whole mesh to the transparent pass.
    EXPECT_EQ(m.DrawPass(), TDrawPass::Transparent);
}

}  // namespace

}  // namespace render_list_test
