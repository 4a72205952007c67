/*
 * Draws 3D scenes for the gallery. It checks that offscreen GL exists and supplies a cube mesh. It
 * then runs one shot whose build step puts a scene viewer over a game area that fills the form,
 * and whose copy step renders the last offscreen view, composes the window with its GL views and
 * copies the result into the shot.
 */
#include "tools/gallery/SceneShot.h"

#include "gfx/MyGfx.h"
#include "platform/GlViewOffscreen.h"
#include "platform/HeadlessWindowBackend.h"
#include "scene/MeshData.h"
#include "scene/SceneNode.h"
#include "scene/gl/SceneViewer.h"

#include <stdexcept>

namespace gallery {

void RequireOffscreenGl(const std::string& what) {
    std::string why;
    if (!platform::OffscreenGlAvailable(&why)) throw std::runtime_error("no offscreen GL for " + what + ": " + why);
}

std::shared_ptr<const TMeshData> UnitCube() {
    auto m = std::make_shared<TMeshData>();
    for (int i = 0; i < 8; ++i)
        m->Positions.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f, 1});
    AddBoxTriangles(*m);
    m->Finish();
    return m;
}

void SceneShot(Gallery& g, const std::string& name, std::int32_t width, std::int32_t height, TSceneNode& root,
               TSceneCamera& camera, const std::function<void(TSceneViewer&)>& prepare) {
    platform::OffscreenGlViewMaker maker;
    std::unique_ptr<TSceneViewer> viewer;
    TMygfxControl* area = nullptr;
    TForm* form = nullptr;
    g.Shot(
        name, width, height,
        [&](TMygfx* top) {
            auto* painter = dynamic_cast<TPaint*>(top);
            form = painter->Form();
            area = new TMygfxControl(painter);
            area->SetParent(painter);
            area->SetPosition(0, 0);
            area->SetSize(width, height);
            viewer = std::make_unique<TSceneViewer>(form->Window(), g.Clock(), platform::GlViewOptions{true},
                                                    maker.Maker());
            area->SetView(&viewer->View().view());
            area->Show();
            viewer->Root = &root;
            viewer->Camera = &camera;
            if (prepare) prepare(*viewer);
        },
        [&](TPBitmap& buffer) {
            // The frame is drawn before composing, and a frame that draws nothing throws instead
            // of leaving an empty shot.
            if (!maker.last->drawFrame()) throw std::runtime_error("the scene's view drew nothing");
            const platform::PixelImage shown =
                platform::ComposeWithGlViews(platform::HeadlessWindowSystem::of(form->Window()));
            for (std::int32_t y = 0; y < shown.height && y < buffer.Height(); ++y)
                for (std::int32_t x = 0; x < shown.width && x < buffer.Width(); ++x)
                    buffer.ScanLine(y)[x] = shown.at(x, y);
            // Unhooks the area from the viewer's view, which goes when the viewer is reset below.
            area->SetView(nullptr);
        });
    viewer.reset();
}

}  // namespace gallery
