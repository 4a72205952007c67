#include "platform/GtkSetup.h"

#include <gtk/gtk.h>

#include <cstdlib>

namespace platform {

bool InitGtk() {
    static const bool available = [] {
        // Must be set before GDK opens its first display.
        setenv("GDK_BACKEND", "x11", 1);
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return available;
}

}  // namespace platform
