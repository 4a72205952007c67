// Shots of the web views on the fake engine: a web window with a page in it and a camera
// tile off and on. The pages are pictures of the demo pack, put where the views show
// through the windows' holes, as a screen would show them.
#include "gfx/MyGfx.h"
#include "lobby/web/Browser.h"
#include "lobby/web/Camera.h"
#include "lobby/web/Webform.h"
#include "platform/FakeWebEngine.h"
#include "platform/HeadlessWindowBackend.h"
#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace gallery {
namespace {

platform::PixelImage PagePicture(const std::string& name) {
    BitmapRef bitmap = TMybitmap::CreateNamed(name);
    bitmap->EnsureLoaded();
    platform::PixelImage image;
    image.width = bitmap->Width();
    image.height = bitmap->Height();
    image.pixels.assign(bitmap->Pixels(), bitmap->Pixels() + std::size_t(image.width) * image.height);
    return image;
}

// Finishes the view's load with the picture as its page, Height pixels high.
void LoadPage(TBrowser* view, const platform::PixelImage& page, int height) {
    if (!view->LoadingContainer()) return;
    auto* fake = static_cast<platform::FakeWebView*>(view->LoadingContainer()->Browser()->View());
    fake->page = page;
    fake->finish(height);
}

// The window as the screen shows it, pages included, copied into the shot at (X, Y).
void CopyWindow(const TForm& form, const platform::FakeWebEngine& engine, TPBitmap& buffer, std::int32_t x,
                std::int32_t y) {
    const platform::PixelImage shown =
        platform::ComposeWithPages(platform::HeadlessWindowSystem::of(form.Window()), engine);
    for (std::int32_t row = 0; row < shown.height && row + y < buffer.Height(); ++row)
        for (std::int32_t col = 0; col < shown.width && col + x < buffer.Width(); ++col)
            if (const std::uint32_t px = shown.at(col, row)) buffer.ScanLine(row + y)[col + x] = px;
}

}  // namespace

void ShotsWeb(Gallery& g) {
    platform::FakeWebEngine engine;
    SetWebEngine(&engine);

    // A web window of 300 x 220 with a page taller than the view, so its scroll bar moves.
    TWebform* window = nullptr;
    g.Shot(
        "web_window", 367, 259,
        [&](TMygfx*) {
            window = TWebform::Create(nullptr, 300, 220, "http://demo/page.asp?{Login}", false);
            LoadPage(window->Browser(), PagePicture("demopage"), 420);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) {
            CopyWindow(*window->Form(), engine, buffer, 10, 10);
            window->Close();
            g.Advance(10);
        });

    // A camera tile: off, its pictures played to the last; on, the camera's page.
    for (const bool on : {false, true}) {
        std::unique_ptr<TCamera> camera;
        TMygfx* root = nullptr;
        g.Shot(
            on ? "web_camera_on" : "web_camera_off", 180, 186,
            [&](TMygfx* r) {
                root = r;
                camera = std::make_unique<TCamera>(r, "GalleryWeb", "Camera", "camera", "http://demo/cam.jpg",
                                                   "http://demo/camtext.asp", 5);
                camera->SetOn(on);
                camera->Show();
                for (int i = 0; i < 5; ++i) g.Advance(100);
                LoadPage(camera->Picture(), PagePicture("democam"), 120);
                LoadPage(camera->Text(), PagePicture("demopage"), 40);
                g.Windows().paintAll();
            },
            [&](TPBitmap& buffer) {
                CopyWindow(*static_cast<TPaint*>(root)->Form(), engine, buffer, 0, 0);
                camera.reset();
            });
    }
    SetWebEngine(nullptr);
}

}  // namespace gallery
