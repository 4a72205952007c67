#pragma once
#include "platform/Window.h"

#include <cstdint>
#include <memory>

namespace platform {

// The windows of the running program: GTK 3 on X11, events served by the GLib default main
// context (the main loop). Throws std::runtime_error when no display can be opened; its
// text says why, in words for the person who started the program. One per process, on the
// main thread; it outlives its windows.
[[nodiscard]] std::unique_ptr<WindowSystem> makeGtkWindowSystem();

// A child view that paints itself in one colour (0x00RRGGBB). For the real-window tests.
[[nodiscard]] std::unique_ptr<ChildView> CreateSolidChildView(Window& window, ChildLayer layer, std::uint32_t rgb);

// The pointer as if the user moved it or pressed a button (1 left, 2 middle, 3 right), by
// the X server's test extension, so the events take the real road through the server.
// False where the server lacks the extension. For the real-window tests.
bool InjectPointerMove(Point screen);
bool InjectButton(int button, bool down);
// A key of the keyboard going down or up, named by its X key symbol (0x61 "a", 0xff0d
// Return), the same way; false also when the keyboard has no key for the symbol.
bool InjectKey(std::uint32_t keysym, bool down);

// What the screen shows in area (screen coordinates), fourth byte 0. For the real-window
// tests; needs an open GTK window system.
[[nodiscard]] PixelImage CaptureScreen(const Rect& area);

}  // namespace platform
