/*
 * Sets up the graphics layer on the fixture's headless window system, with the scratch folder as
 * AppFolder. It hands out forms and painters that the destructor frees, and moves the virtual
 * clock so timers run. It also turns Picture lists into pack files, which it opens now and closes
 * at teardown.
 */
#include "tests/gfx/HeadlessGfx.h"

#include "core/MyPack.h"
#include "platform/Clock.h"

namespace test {

HeadlessGfx::HeadlessGfx() {
    InitGraphics(windows);
    AppFolder = scratch.Path();
    MainTimer().Tick();  // uses up the skipped first tick, should it still be due
}

HeadlessGfx::~HeadlessGfx() {
    // Reverse order frees the newest first, and painters go before the forms they were made on.
    for (auto it = painters_.rbegin(); it != painters_.rend(); ++it) FreeObject(*it);
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) FreeObject(*it);
    for (const std::string& p : packs_) Mypacks().Close(p);
    DoneGraphics();
    AppFolder.clear();
}

TForm* HeadlessGfx::NewForm(int left, int top, int width, int height) {
    auto* f = new TForm();
    f->SetBounds(left, top, width, height);
    forms_.push_back(f);
    return f;
}

TPaint* HeadlessGfx::NewPainter(TForm* form, const std::string& background) {
    auto* p = new TPaint(form, background);
    painters_.push_back(p);
    return p;
}

void HeadlessGfx::Advance(std::int64_t milliseconds) {
    GfxClock().AdvanceMilliseconds(milliseconds);
    MainTimer().Tick();
}

HeadlessGfx::Picture HeadlessGfx::Solid(const std::string& name, int w, int h, std::uint32_t pixel) {
    // The size_t cast keeps w * h from overflowing int before the vector is sized.
    return {name, w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, pixel), {}};
}

void HeadlessGfx::OpenPictures(const std::string& packName, const std::vector<Picture>& pictures) {
    PackBuilder pack;
    for (const Picture& p : pictures) {
        Bytes body;
        for (const std::uint32_t px : p.pixels)
            for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(px >> (8 * i)));
        // Any plane bytes follow straight after all the pixel bytes of the same picture.
        body.insert(body.end(), p.plane.begin(), p.plane.end());
        pack.Graphic(p.name, static_cast<std::uint16_t>(p.width), static_cast<std::uint16_t>(p.height), body);
    }
    const std::string path = scratch / packName;
    WriteFile(path, pack.File());
    Mypacks().Open(path);
    packs_.push_back(path);
}

}  // namespace test
