#pragma once
#include "platform/Window.h"

#include <cstdint>
#include <memory>

namespace platform {

// The windows of the running program: GTK 3 on X11, events served by the GLib default main
// context (the main loop). Throws std::runtime_error when no display can be opened. One
// per process, on the main thread; it outlives its windows.
[[nodiscard]] std::unique_ptr<WindowSystem> makeGtkWindowSystem();

// A child view that paints itself in one colour (0x00RRGGBB). For the real-window tests.
[[nodiscard]] std::unique_ptr<ChildView> CreateSolidChildView(Window& window, ChildLayer layer, std::uint32_t rgb);

// What the screen shows in area (screen coordinates), fourth byte 0. For the real-window
// tests; needs an open GTK window system.
[[nodiscard]] PixelImage CaptureScreen(const Rect& area);

}  // namespace platform
