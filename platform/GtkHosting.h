#pragma once
#include "platform/Window.h"

#include <memory>

typedef struct _GtkWidget GtkWidget;

namespace platform {

// Puts a GTK widget into a window of the GTK window system as a child view: the builders of
// the web view and the GL view make their widget and host it here. The view holds a
// reference on the widget and destroys it when it goes. Throws std::invalid_argument for a
// window of another window system.
[[nodiscard]] std::unique_ptr<ChildView> HostGtkWidget(Window& window, GtkWidget* widget, ChildLayer layer);

}  // namespace platform
