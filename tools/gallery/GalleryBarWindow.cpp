// The operator's picture views from the demo data: the room and the menu icons' bar windows
// as a server's repeated request leaves them, one window each with each picture once.
#include "gfx/Components.h"
#include "lobby/windows/BarWindow.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "tools/gallery/Gallery.h"

#include <utility>

namespace gallery {

void ShotsBarWindows(Gallery& g) {
    for (const auto& [name, number] : {std::pair{"bar_window_rooms", 1}, std::pair{"bar_window_menus", 2}}) {
        TBarWindow* window = nullptr;
        g.Shot(
            name, 420, 160,
            [&](TMygfx*) {
                auto* windows = new TBarWindows();
                g.Keep(windows);
                // Asked twice, as a server that repeats itself does: the same window, filled anew.
                (void)ShowOperatorIcons(*windows, number);
                window = ShowOperatorIcons(*windows, number);
                g.Windows().activate(window->Form()->Window());
                g.Windows().paintAll();
            },
            [&](TPBitmap& buffer) {
                CopyWindow(window ? window->Painter() : nullptr, buffer);
                window = nullptr;
            });
    }
}

}  // namespace gallery
