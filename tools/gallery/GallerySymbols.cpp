// Shots of the symbol chooser.
#include "gfx/Components.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/VirtualKeys.h"
#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cstdint>

namespace gallery {

void ShotsSymbols(Gallery& g) {
    // The chooser open over the lobby's background with the bar on its fourth symbol. It
    // is a window of its own, so its painter's pixels are copied into the shot.
    TCharselect* chooser = nullptr;
    g.Shot(
        "symbols_open", 96, 200,
        [&](TMygfx*) {
            chooser = new TCharselect("font99", {}, "");
            g.Keep(chooser);
            chooser->ShowAt(16, 12);
            for (int i = 0; i < 3; ++i) g.Windows().keyDown(platform::vk::Down);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) {
            const TPBitmap* shown = chooser->Painter()->BackBufferIfMade();
            if (!shown) return;
            const std::int32_t w = std::min(shown->Width(), buffer.Width() - 16);
            const std::int32_t h = std::min(shown->Height(), buffer.Height() - 12);
            // Pixel 0 lies outside the window's rounded corners.
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x)
                    if (const std::uint32_t px = shown->Pixel(x, y)) buffer.ScanLine(y + 12)[x + 16] = px;
        });
}

}  // namespace gallery
