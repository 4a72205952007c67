#include "platform/GtkSetup.h"
#include "platform/GtkWindowBackend.h"

// After our own headers: the X headers define macros (None, Status) that our names use.
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/extensions/XTest.h>

namespace platform {
namespace {
Display* testDisplay() {
    if (!InitGtk()) return nullptr;
    GdkDisplay* d = gdk_display_get_default();
    if (!d || !GDK_IS_X11_DISPLAY(d)) return nullptr;
    Display* x = GDK_DISPLAY_XDISPLAY(d);
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(x, &event, &error, &major, &minor) ? x : nullptr;
}
}  // namespace

bool InjectPointerMove(Point screen) {
    Display* x = testDisplay();
    if (!x) return false;
    XTestFakeMotionEvent(x, -1, screen.x, screen.y, CurrentTime);
    XFlush(x);
    return true;
}

bool InjectButton(int button, bool down) {
    Display* x = testDisplay();
    if (!x) return false;
    XTestFakeButtonEvent(x, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    XFlush(x);
    return true;
}

bool InjectKey(std::uint32_t keysym, bool down) {
    Display* x = testDisplay();
    if (!x) return false;
    const KeyCode code = XKeysymToKeycode(x, static_cast<KeySym>(keysym));
    if (code == 0) return false;
    XTestFakeKeyEvent(x, code, down ? True : False, CurrentTime);
    XFlush(x);
    return true;
}

}  // namespace platform
