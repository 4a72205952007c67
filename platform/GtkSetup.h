#pragma once

namespace platform {

// Initialises GTK once, on its X11 backend (under Wayland a program can neither place nor
// shape its windows). False when no display can be opened; the answer is kept. Main thread.
bool InitGtk();

}  // namespace platform
