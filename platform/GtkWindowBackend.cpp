#include "platform/GtkWindowBackend.h"

#include "platform/DisplayModeX11.h"
#include "platform/EventLoop.h"
#include "platform/GtkHosting.h"
#include "platform/GtkSetup.h"
#include "platform/KeyTranslation.h"
#include "platform/LifeGuard.h"
#include "platform/Text.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

class GtkWindowSystem;
class GtkChildView;

cairo_region_t* regionOf(std::span<const Rect> parts) {
    cairo_region_t* region = cairo_region_create();
    for (const Rect& r : parts) {
        if (r.empty()) continue;
        const cairo_rectangle_int_t c{r.x, r.y, r.w, r.h};
        cairo_region_union_rectangle(region, &c);
    }
    return region;
}

// A GTK window: a borderless toplevel whose only child is an overlay. The overlay's main
// child is a layout where the native child views sit; in front of it lies the drawing area
// that shows the presented pixels. The drawing area has a native window of its own, so its
// shape can have holes through which those views show. A layout rather than a fixed
// container, because a fixed container asks for room for all its children and a view
// reaching past the window's edge would then grow the window.
class GtkTopWindow final : public Window {
public:
    GtkTopWindow(GtkWindowSystem& system, WindowEvents& sink);
    ~GtkTopWindow() override;

    void setBounds(const Rect& bounds) override;
    Rect bounds() const override { return bounds_; }
    void setTitle(const std::string& cp1252) override;
    void setVisible(bool on) override;
    bool visible() const override { return visible_; }
    void minimize() override;
    void restore() override;
    bool minimized() const override { return minimized_; }
    void raise() override;
    void activate() override;
    bool active() const override { return active_; }
    void setOutline(std::span<const Rect> parts) override;
    void clearOutline() override;
    void setShape(std::span<const Rect> parts) override;
    void clearShape() override;
    void invalidate(const Rect& area) override;
    void update() override;
    void present(std::span<const std::uint32_t> pixels, int stride, const Rect& area) override;
    std::unique_ptr<ChildView> createChildView(ChildLayer layer) override;

    // The child views, bottom first. Each view is one windowed widget in the layout.
    GtkWidget* layout() const { return layout_; }
    GtkWindowSystem& system() const { return system_; }
    void addView(GtkChildView* view);
    void removeView(GtkChildView* view);
    void viewToBack(GtkChildView* view);
    // A view moved, showed or hid: the shapes follow.
    void viewsChanged() { applyShapes(); }
    void restackViews();

    // Signal handlers, entered through the trampolines below.
    gboolean draw(cairo_t* cr);
    void areaRealized();
    void makeAreaNative();
    void windowRealized();
    gboolean buttonEvent(GdkEventButton* event);
    gboolean motionEvent(GdkEventMotion* event);
    gboolean scrollEvent(GdkEventScroll* event);
    gboolean keyEvent(GdkEventKey* event);
    void committed(const char* utf8);
    void focusChanged(bool in);
    void stateChanged(GdkEventWindowState* event);
    void configured(GdkEventConfigure* event);
    void closeAsked();

private:
    Size size() const { return {std::max(1, bounds_.w), std::max(1, bounds_.h)}; }
    void resizeFront();
    void applyShapes();
    void sendMouse(MouseKind kind, MouseButton button, unsigned shift, int wheelDelta, double x, double y,
                   double xRoot, double yRoot);

    GtkWindowSystem& system_;
    WindowEvents& sink_;
    GtkWidget* window_ = nullptr;
    GtkWidget* overlay_ = nullptr;
    GtkWidget* layout_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkIMContext* im_ = nullptr;
    cairo_surface_t* front_ = nullptr;  // what the window shows: the presented pixels
    cairo_region_t* invalid_ = nullptr;

    Rect bounds_;
    bool boundsPending_ = false;  // a request not yet confirmed by the X server
    bool visible_ = false;
    bool minimized_ = false;
    bool active_ = false;
    std::optional<std::vector<Rect>> outline_;
    std::optional<std::vector<Rect>> shape_;
    double wheelRest_ = 0;  // fractions of a notch from smooth scrolling

    cairo_t* drawing_ = nullptr;  // set while GTK draws the area
    Rect drawClip_;
    std::vector<GtkChildView*> views_;
    LifeGuard life_;
};

// A child view: an event box with a window of its own in the layout of its window, holding
// the hosted widget. The box's own window is what makes the views stack in our order,
// whatever the hosted widget is.
class GtkChildView final : public ChildView {
public:
    GtkChildView(GtkTopWindow& parent, GtkWidget* hosted, ChildLayer layer);
    ~GtkChildView() override;

    void setBounds(const Rect& bounds) override;
    Rect bounds() const override { return bounds_; }
    void setVisible(bool on) override;
    bool visible() const override { return visible_; }
    ChildLayer layer() const override { return layer_; }
    void sendToBack() override;
    void setParent(Window& window) override;
    Window* parent() const override { return parent_; }

    GtkWidget* box() const { return box_; }
    // The window goes first: the view stays, hidden and parentless.
    void orphan();
    void realized();

private:
    void place();

    GtkTopWindow* parent_;
    GtkWidget* box_;
    ChildLayer layer_;
    Rect bounds_;
    bool visible_ = false;
};

class GtkWindowSystem final : public WindowSystem {
public:
    GtkWindowSystem() = default;
    ~GtkWindowSystem() override {
        if (checkSource_) g_source_remove(checkSource_);
    }

    std::unique_ptr<Window> createWindow(WindowEvents& sink) override {
        return std::make_unique<GtkTopWindow>(*this, sink);
    }
    void setApplicationEvents(ApplicationEvents* sink) override { appSink_ = sink; }
    bool applicationActive() const override { return appActive_; }

    Size screenSize() const override {
        const Rect r = primary().bounds;
        return {r.w, r.h};
    }
    Rect workArea() const override { return primary().workArea; }
    std::vector<Monitor> monitors() const override;
    int colourDepth() const override;
    bool setDisplayMode(const DisplayMode& mode) override;
    void restoreDisplayMode() override { screenModes_.restore(); }
    Point pointerPosition() const override;
    void setPointerPosition(Point screen) override;
    std::string clipboardText() override;
    void setClipboardText(const std::string& cp1252) override;

    // Focus bookkeeping of the windows. Focus moving between two of our windows arrives as
    // focus-out of one and focus-in of the other in the same batch of events; the check that
    // deactivates the application runs after the batch, so such a move never does.
    void windowFocused(WindowEvents& sink) {
        cancelCheck();
        if (!appActive_) {
            appActive_ = true;
            if (appSink_) appSink_->applicationActivated();
        }
        sink.activated();
    }
    void windowUnfocused() {
        if (!checkSource_) checkSource_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &focusCheck, this, nullptr);
    }
    void addWindow(GtkTopWindow* w) { windows_.push_back(w); }
    void removeWindow(GtkTopWindow* w) {
        windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end());
        if (appActive_) windowUnfocused();
    }

private:
    Monitor primary() const {
        const std::vector<Monitor> all = monitors();
        for (const Monitor& m : all)
            if (m.primary) return m;
        return all.empty() ? Monitor{} : all.front();
    }
    void cancelCheck() {
        if (checkSource_) g_source_remove(checkSource_);
        checkSource_ = 0;
    }
    static gboolean focusCheck(gpointer data) {
        RunGuarded("application activation", [&] {
            auto* self = static_cast<GtkWindowSystem*>(data);
            self->checkSource_ = 0;
            const bool any = std::any_of(self->windows_.begin(), self->windows_.end(),
                                         [](const GtkTopWindow* w) { return w->active(); });
            if (!any && self->appActive_) {
                self->appActive_ = false;
                if (self->appSink_) self->appSink_->applicationDeactivated();
            }
        });
        return G_SOURCE_REMOVE;
    }

    ApplicationEvents* appSink_ = nullptr;
    bool appActive_ = false;
    guint checkSource_ = 0;
    std::vector<GtkTopWindow*> windows_;
    x11::ScreenModes screenModes_;  // gives the desktop its mode back when the system goes
};

// ---- trampolines: no exception leaves them into GTK ----

gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    gboolean result = TRUE;
    RunGuarded("window paint", [&] { result = static_cast<GtkTopWindow*>(self)->draw(cr); });
    return result;
}

void onAreaRealize(GtkWidget*, gpointer self) {
    RunGuarded("window realize", [&] { static_cast<GtkTopWindow*>(self)->areaRealized(); });
}

void onWindowRealize(GtkWidget*, gpointer self) {
    RunGuarded("window realize", [&] { static_cast<GtkTopWindow*>(self)->windowRealized(); });
}

void onViewRealize(GtkWidget*, gpointer self) {
    RunGuarded("child view realize", [&] { static_cast<GtkChildView*>(self)->realized(); });
}

gboolean onButton(GtkWidget*, GdkEventButton* event, gpointer self) {
    gboolean result = TRUE;
    RunGuarded("mouse button", [&] { result = static_cast<GtkTopWindow*>(self)->buttonEvent(event); });
    return result;
}

gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    gboolean result = TRUE;
    RunGuarded("mouse move", [&] { result = static_cast<GtkTopWindow*>(self)->motionEvent(event); });
    return result;
}

gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
    gboolean result = TRUE;
    RunGuarded("mouse wheel", [&] { result = static_cast<GtkTopWindow*>(self)->scrollEvent(event); });
    return result;
}

gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self) {
    gboolean result = TRUE;
    RunGuarded("key", [&] { result = static_cast<GtkTopWindow*>(self)->keyEvent(event); });
    return result;
}

void onCommit(GtkIMContext*, gchar* text, gpointer self) {
    RunGuarded("typed text", [&] { static_cast<GtkTopWindow*>(self)->committed(text); });
}

gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
    RunGuarded("window activation", [&] { static_cast<GtkTopWindow*>(self)->focusChanged(true); });
    return FALSE;  // GTK keeps its own focus state too
}

gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
    RunGuarded("window activation", [&] { static_cast<GtkTopWindow*>(self)->focusChanged(false); });
    return FALSE;
}

gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    RunGuarded("window state", [&] { static_cast<GtkTopWindow*>(self)->stateChanged(event); });
    return FALSE;
}

gboolean onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    RunGuarded("window configure", [&] { static_cast<GtkTopWindow*>(self)->configured(event); });
    return FALSE;
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    RunGuarded("window close", [&] { static_cast<GtkTopWindow*>(self)->closeAsked(); });
    return TRUE;  // the owner decides; GTK never destroys the window by itself
}

// ---- the window ----

GtkTopWindow::GtkTopWindow(GtkWindowSystem& system, WindowEvents& sink) : system_(system), sink_(sink) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(window_);
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_set_focus_on_map(GTK_WINDOW(window_), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window_), 1, 1);

    overlay_ = gtk_overlay_new();
    layout_ = gtk_layout_new(nullptr, nullptr);
    area_ = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(overlay_), layout_);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), area_);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), area_, TRUE);
    gtk_widget_set_halign(area_, GTK_ALIGN_FILL);
    gtk_widget_set_valign(area_, GTK_ALIGN_FILL);
    gtk_container_add(GTK_CONTAINER(window_), overlay_);
    gtk_widget_add_events(area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    gtk_widget_add_events(window_, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                       GDK_STRUCTURE_MASK);
    gtk_widget_show(layout_);
    gtk_widget_show(area_);
    gtk_widget_show(overlay_);

    g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect_after(area_, "realize", G_CALLBACK(onAreaRealize), this);
    g_signal_connect_after(window_, "realize", G_CALLBACK(onWindowRealize), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(onButton), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(onButton), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(onKey), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(onKey), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(onFocusIn), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(onFocusOut), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);

    // A simple input method gives dead keys and compose sequences without depending on
    // whatever input-method server the desktop runs.
    im_ = gtk_im_context_simple_new();
    g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);

    invalid_ = cairo_region_create();
    resizeFront();
    system_.addWindow(this);
}

GtkTopWindow::~GtkTopWindow() {
    for (GtkChildView* v : std::vector<GtkChildView*>(views_)) v->orphan();
    system_.removeWindow(this);
    g_signal_handlers_disconnect_by_data(im_, this);
    gtk_im_context_set_client_window(im_, nullptr);
    g_object_unref(im_);
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(area_, this);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
    cairo_surface_destroy(front_);
    cairo_region_destroy(invalid_);
}

void GtkTopWindow::resizeFront() {
    const Size s = size();
    if (front_ && cairo_image_surface_get_width(front_) == s.w && cairo_image_surface_get_height(front_) == s.h)
        return;
    cairo_surface_t* next = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.w, s.h);
    if (cairo_surface_status(next) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(next);
        throw std::runtime_error("cannot make the window surface of " + std::to_string(s.w) + "x" +
                                 std::to_string(s.h) + " in set window bounds");
    }
    int oldW = 0, oldH = 0;
    if (front_) {
        oldW = cairo_image_surface_get_width(front_);
        oldH = cairo_image_surface_get_height(front_);
        cairo_t* cr = cairo_create(next);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, front_, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(front_);
    }
    front_ = next;
    // What the window never showed must be painted by the owner.
    const cairo_rectangle_int_t all{0, 0, s.w, s.h};
    const cairo_rectangle_int_t old{0, 0, oldW, oldH};
    cairo_region_t* fresh = cairo_region_create_rectangle(&all);
    cairo_region_subtract_rectangle(fresh, &old);
    cairo_region_union(invalid_, fresh);
    cairo_region_destroy(fresh);
}

void GtkTopWindow::setBounds(const Rect& bounds) {
    const Rect next{bounds.x, bounds.y, std::max(0, bounds.w), std::max(0, bounds.h)};
    if (next == bounds_) return;
    bounds_ = next;
    boundsPending_ = true;
    const Size s = size();
    gtk_window_move(GTK_WINDOW(window_), bounds_.x, bounds_.y);
    gtk_window_resize(GTK_WINDOW(window_), s.w, s.h);
    resizeFront();
    if (!cairo_region_is_empty(invalid_)) gtk_widget_queue_draw(area_);
}

void GtkTopWindow::setTitle(const std::string& cp1252) {
    gtk_window_set_title(GTK_WINDOW(window_), Cp1252ToUtf8(cp1252).c_str());
}

void GtkTopWindow::setVisible(bool on) {
    if (on == visible_) return;
    visible_ = on;
    if (on) {
        // Placed before mapping, so no window manager puts it elsewhere first.
        gtk_window_move(GTK_WINDOW(window_), bounds_.x, bounds_.y);
        gtk_widget_show(window_);
    } else {
        gtk_widget_hide(window_);
    }
}

void GtkTopWindow::minimize() { gtk_window_iconify(GTK_WINDOW(window_)); }

void GtkTopWindow::restore() { gtk_window_deiconify(GTK_WINDOW(window_)); }

void GtkTopWindow::raise() {
    if (GdkWindow* w = gtk_widget_get_window(window_)) gdk_window_raise(w);
}

void GtkTopWindow::activate() {
    if (!visible_) return;
    gtk_window_present(GTK_WINDOW(window_));
}

void GtkTopWindow::setOutline(std::span<const Rect> parts) {
    outline_.emplace(parts.begin(), parts.end());
    applyShapes();
}

void GtkTopWindow::clearOutline() {
    outline_.reset();
    applyShapes();
}

void GtkTopWindow::setShape(std::span<const Rect> parts) {
    shape_.emplace(parts.begin(), parts.end());
    applyShapes();
}

void GtkTopWindow::clearShape() {
    shape_.reset();
    applyShapes();
}

void GtkTopWindow::applyShapes() {
    GdkWindow* top = gtk_widget_get_window(window_);
    GdkWindow* area = gtk_widget_get_window(area_);
    if (!top || !area) return;  // applied when realized

    std::vector<Rect> shown, over;
    for (const GtkChildView* v : views_) {
        if (!v->visible() || v->bounds().empty()) continue;
        shown.push_back(v->bounds());
        if (v->layer() == ChildLayer::OverContent) over.push_back(v->bounds());
    }
    cairo_region_t* content = nullptr;
    if (shape_ || !over.empty()) {
        if (shape_) {
            content = regionOf(*shape_);
        } else {
            const cairo_rectangle_int_t all{0, 0, size().w, size().h};
            content = cairo_region_create_rectangle(&all);
        }
        cairo_region_t* cut = regionOf(over);
        cairo_region_subtract(content, cut);
        cairo_region_destroy(cut);
    }
    if (content) makeAreaNative();
    gdk_window_shape_combine_region(area, content, 0, 0);
    gdk_window_input_shape_combine_region(area, content, 0, 0);

    // The toplevel shows only the outline, and of that only where the content or a native
    // child view lies: a hole with nothing behind it shows the desktop.
    cairo_region_t* whole = nullptr;
    if (content) {
        whole = cairo_region_copy(content);
        cairo_region_t* views = regionOf(shown);
        cairo_region_union(whole, views);
        cairo_region_destroy(views);
    }
    if (outline_) {
        cairo_region_t* outline = regionOf(*outline_);
        if (whole) {
            cairo_region_intersect(whole, outline);
            cairo_region_destroy(outline);
        } else {
            whole = outline;
        }
    }
    gdk_window_shape_combine_region(top, whole, 0, 0);
    gdk_window_input_shape_combine_region(top, whole, 0, 0);
    if (whole) cairo_region_destroy(whole);
    if (content) cairo_region_destroy(content);
}

std::unique_ptr<ChildView> GtkTopWindow::createChildView(ChildLayer layer) {
    return std::make_unique<GtkChildView>(*this, nullptr, layer);
}

void GtkTopWindow::addView(GtkChildView* view) {
    views_.push_back(view);
    gtk_layout_put(GTK_LAYOUT(layout_), view->box(), view->bounds().x, view->bounds().y);
    restackViews();
}

void GtkTopWindow::removeView(GtkChildView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    gtk_container_remove(GTK_CONTAINER(layout_), view->box());
    applyShapes();
}

void GtkTopWindow::viewToBack(GtkChildView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    views_.insert(views_.begin(), view);
    restackViews();
}

void GtkTopWindow::restackViews() {
    // Raising each in turn, bottom first, leaves them stacked in our order.
    for (GtkChildView* v : views_)
        if (GdkWindow* w = gtk_widget_get_window(v->box()); w && gtk_widget_get_realized(v->box())) gdk_window_raise(w);
}

void GtkTopWindow::invalidate(const Rect& area) {
    const Size s = size();
    const Rect r = Intersect(area, Rect{0, 0, s.w, s.h});
    if (r.empty()) return;
    const cairo_rectangle_int_t c{r.x, r.y, r.w, r.h};
    cairo_region_union_rectangle(invalid_, &c);
    gtk_widget_queue_draw_area(area_, r.x, r.y, r.w, r.h);
}

void GtkTopWindow::update() {
    if (!visible_ || drawing_) return;
    if (!cairo_region_is_empty(invalid_)) {
        cairo_rectangle_int_t box;
        cairo_region_get_extents(invalid_, &box);
        const cairo_rectangle_int_t all{0, 0, size().w, size().h};
        cairo_region_subtract_rectangle(invalid_, &all);
        LifeGuard::Scope scope(life_);
        sink_.paint(Rect{box.x, box.y, box.width, box.height});
        if (scope.gone()) return;
    }
    // The presented areas are queued draws; the caller wants them on the screen before it
    // goes on (it may block the loop next), not at the next frame.
    GdkWindow* win = gtk_widget_get_window(area_);
    if (!win || !gtk_widget_get_mapped(area_)) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(win, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_flush(gtk_widget_get_display(area_));
}

void GtkTopWindow::present(std::span<const std::uint32_t> pixels, int stride, const Rect& area) {
    if (stride <= 0) throw std::invalid_argument("stride " + std::to_string(stride) + " in present");
    const int rows = static_cast<int>(std::min<std::size_t>(pixels.size() / static_cast<std::size_t>(stride),
                                                            static_cast<std::size_t>(std::numeric_limits<int>::max())));
    const Size s = size();
    const Rect r = Intersect(Intersect(area, Rect{0, 0, stride, rows}), Rect{0, 0, s.w, s.h});
    if (r.empty()) return;

    cairo_surface_flush(front_);
    unsigned char* base = cairo_image_surface_get_data(front_);
    const int frontStride = cairo_image_surface_get_stride(front_);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint32_t* src = pixels.data() + static_cast<std::size_t>(y) * stride + r.x;
        std::memcpy(base + static_cast<std::size_t>(y) * frontStride + static_cast<std::size_t>(r.x) * 4, src,
                    static_cast<std::size_t>(r.w) * 4);
    }
    cairo_surface_mark_dirty_rectangle(front_, r.x, r.y, r.w, r.h);

    if (drawing_) {
        // Inside GTK's draw the area is copied out after the paint event; anything outside the
        // clip goes out with the next frame.
        if (Intersect(r, drawClip_) != r) gtk_widget_queue_draw_area(area_, r.x, r.y, r.w, r.h);
        return;
    }
    gtk_widget_queue_draw_area(area_, r.x, r.y, r.w, r.h);
}

gboolean GtkTopWindow::draw(cairo_t* cr) {
    // GTK also draws the area while it paints the toplevel; the area's own shape must not be
    // painted over there, or its holes would be filled.
    if (!gtk_cairo_should_draw_window(cr, gtk_widget_get_window(area_))) return FALSE;
    GdkRectangle clip;
    if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;

    if (!cairo_region_is_empty(invalid_) && !drawing_) {
        cairo_rectangle_int_t box;
        cairo_region_get_extents(invalid_, &box);
        const cairo_rectangle_int_t all{0, 0, size().w, size().h};
        cairo_region_subtract_rectangle(invalid_, &all);
        drawing_ = cr;
        drawClip_ = Rect{clip.x, clip.y, clip.width, clip.height};
        LifeGuard::Scope scope(life_);
        struct Reset {
            cairo_t*& drawing;
            LifeGuard::Scope& scope;
            ~Reset() {
                if (!scope.gone()) drawing = nullptr;
            }
        } reset{drawing_, scope};
        sink_.paint(Rect{box.x, box.y, box.width, box.height});
        if (scope.gone()) return TRUE;
    }
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, front_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return TRUE;
}

void GtkTopWindow::areaRealized() { applyShapes(); }

void GtkTopWindow::makeAreaNative() {
    GdkWindow* win = gtk_widget_get_window(area_);
    if (!win || gdk_window_has_native(win)) return;
    // Only a native window can have holes through which the child views show. A native
    // drawing area without a shape shows nothing on some X servers, so it becomes native
    // only once the content first needs a shape.
    gdk_window_ensure_native(win);
    for (GdkWindow* w = win; w && w != gtk_widget_get_window(window_); w = gdk_window_get_parent(w))
        gdk_window_raise(w);
}

void GtkTopWindow::windowRealized() {
    gtk_im_context_set_client_window(im_, gtk_widget_get_window(window_));
    applyShapes();
}

void GtkTopWindow::sendMouse(MouseKind kind, MouseButton button, unsigned shift, int wheelDelta, double x, double y,
                          double xRoot, double yRoot) {
    MouseEvent e;
    e.kind = kind;
    e.button = button;
    e.shift = shift;
    e.wheelDelta = wheelDelta;
    e.wheelSteps = wheelDelta / 120;
    e.window = Point{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
    e.screen = Point{static_cast<int>(std::floor(xRoot)), static_cast<int>(std::floor(yRoot))};
    sink_.mouse(e);
}

gboolean GtkTopWindow::buttonEvent(GdkEventButton* event) {
    // A press on the drawn content takes the keyboard back from a hosted view.
    if (event->type == GDK_BUTTON_PRESS && gtk_window_get_focus(GTK_WINDOW(window_)))
        gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
    // The second press of a double click also arrives as a plain press; the extra
    // double-click events are not passed on.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    MouseButton button;
    unsigned bit;
    switch (event->button) {
        case 1: button = MouseButton::Left, bit = LeftButton; break;
        case 2: button = MouseButton::Middle, bit = MiddleButton; break;
        case 3: button = MouseButton::Right, bit = RightButton; break;
        default: return TRUE;
    }
    const bool down = event->type == GDK_BUTTON_PRESS;
    unsigned shift = ShiftFromModifiers(event->state);
    shift = down ? (shift | bit) : (shift & ~bit);
    sendMouse(down ? MouseKind::Down : MouseKind::Up, button, shift, 0, event->x, event->y, event->x_root,
              event->y_root);
    return TRUE;
}

gboolean GtkTopWindow::motionEvent(GdkEventMotion* event) {
    sendMouse(MouseKind::Move, MouseButton::None, ShiftFromModifiers(event->state), 0, event->x, event->y,
              event->x_root, event->y_root);
    return TRUE;
}

gboolean GtkTopWindow::scrollEvent(GdkEventScroll* event) {
    int delta = 0;
    switch (event->direction) {
        case GDK_SCROLL_UP: delta = 120; break;
        case GDK_SCROLL_DOWN: delta = -120; break;
        case GDK_SCROLL_SMOOTH: {
            // Touchpads scroll in fractions of a notch; whole notches are passed on and the
            // rest kept for the next event.
            wheelRest_ -= event->delta_y;
            const double whole = std::trunc(wheelRest_);
            wheelRest_ -= whole;
            delta = static_cast<int>(whole) * 120;
            break;
        }
        default: return TRUE;
    }
    if (delta == 0) return TRUE;
    sendMouse(MouseKind::Wheel, MouseButton::None, ShiftFromModifiers(event->state), delta, event->x, event->y,
              event->x_root, event->y_root);
    return TRUE;
}

gboolean GtkTopWindow::keyEvent(GdkEventKey* event) {
    // A hosted view that took the focus (a web page's field) gets the keys typed into it,
    // Backspace, Tab, Enter, arrows and Ctrl combinations included; the drawn content
    // behind it sees none of them.
    if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_)); focus && gtk_widget_is_ancestor(focus, layout_))
        return FALSE;
    const bool pressed = event->type == GDK_KEY_PRESS;
    // The key's symbol without Shift and Caps Lock names the key; Num Lock stays, so the
    // keypad keeps its digits.
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(window_));
    guint base = 0;
    const auto numLock = static_cast<GdkModifierType>(event->state & GDK_MOD2_MASK);
    if (!gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, numLock, event->group, &base, nullptr,
                                             nullptr, nullptr))
        base = event->keyval;
    int vk = VirtualKeyFromKeysym(base);
    if (vk == 0 && event->group != 0 &&
        gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, numLock, 0, &base, nullptr, nullptr,
                                            nullptr))
        vk = VirtualKeyFromKeysym(base);  // a non-Latin layout: name the key by the first group
    const unsigned shift = KeyShiftState(event->state, event->keyval, pressed);

    LifeGuard::Scope scope(life_);
    if (!pressed) {
        if (vk) sink_.keyUp(vk, shift);
        return TRUE;
    }
    if (vk) sink_.keyDown(vk, shift);
    if (scope.gone()) return TRUE;

    if (!(shift & (CtrlKey | AltKey))) {
        GtkIMContext* im = im_;
        g_object_ref(im);  // a commit handler may destroy the window, and with it our reference
        const gboolean taken = gtk_im_context_filter_keypress(im, event);
        g_object_unref(im);
        if (taken || scope.gone()) return TRUE;
    }
    if (const std::optional<char> ch = KeyPressCharacter(event->keyval, base, shift)) sink_.keyPress(*ch);
    return TRUE;
}

void GtkTopWindow::committed(const char* utf8) {
    const std::string text = Utf8ToCp1252(utf8 ? utf8 : "");
    LifeGuard::Scope scope(life_);
    for (const char ch : text) {
        sink_.keyPress(ch);
        if (scope.gone()) return;
    }
}

void GtkTopWindow::focusChanged(bool in) {
    if (in == active_) return;
    active_ = in;
    if (in) {
        gtk_im_context_focus_in(im_);
        system_.windowFocused(sink_);
    } else {
        gtk_im_context_focus_out(im_);
        system_.windowUnfocused();
        sink_.deactivated();
    }
}

void GtkTopWindow::stateChanged(GdkEventWindowState* event) {
    minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void GtkTopWindow::configured(GdkEventConfigure* event) {
    const Rect seen{event->x, event->y, event->width, event->height};
    const Size s = size();
    const Rect wanted{bounds_.x, bounds_.y, s.w, s.h};
    if (seen == wanted) {
        boundsPending_ = false;
        return;
    }
    // Our own requests are answered in order; only a change nobody asked for (the window
    // manager's) is taken over.
    if (boundsPending_) return;
    bounds_ = seen;
    resizeFront();
}

void GtkTopWindow::closeAsked() { sink_.closeRequested(); }

// ---- child views ----

GtkChildView::GtkChildView(GtkTopWindow& parent, GtkWidget* hosted, ChildLayer layer)
    : parent_(&parent), layer_(layer) {
    box_ = gtk_event_box_new();
    g_object_ref_sink(box_);
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box_), TRUE);
    gtk_widget_set_size_request(box_, 1, 1);
    g_signal_connect_after(box_, "realize", G_CALLBACK(onViewRealize), this);
    if (hosted) {
        gtk_container_add(GTK_CONTAINER(box_), hosted);
        gtk_widget_show(hosted);
    }
    parent.addView(this);
}

GtkChildView::~GtkChildView() {
    if (parent_) parent_->removeView(this);
    g_signal_handlers_disconnect_by_data(box_, this);
    gtk_widget_destroy(box_);
    g_object_unref(box_);
}

void GtkChildView::orphan() {
    if (!parent_) return;
    GtkTopWindow* old = parent_;
    visible_ = false;
    gtk_widget_hide(box_);
    old->removeView(this);
    parent_ = nullptr;
}

void GtkChildView::realized() {
    if (parent_) parent_->restackViews();
}

void GtkChildView::place() {
    if (!parent_) return;
    gtk_layout_move(GTK_LAYOUT(parent_->layout()), box_, bounds_.x, bounds_.y);
    gtk_widget_set_size_request(box_, std::max(1, bounds_.w), std::max(1, bounds_.h));
}

void GtkChildView::setBounds(const Rect& bounds) {
    const Rect next{bounds.x, bounds.y, std::max(0, bounds.w), std::max(0, bounds.h)};
    if (!parent_ || next == bounds_) return;
    bounds_ = next;
    place();
    // An empty view shows nothing, but GTK has no widget of size 0.
    if (visible_) gtk_widget_set_visible(box_, !bounds_.empty());
    parent_->viewsChanged();
}

void GtkChildView::setVisible(bool on) {
    if (!parent_ || on == visible_) return;
    visible_ = on;
    gtk_widget_set_visible(box_, on && !bounds_.empty());
    parent_->viewsChanged();
}

void GtkChildView::sendToBack() {
    if (parent_) parent_->viewToBack(this);
}

void GtkChildView::setParent(Window& window) {
    auto* next = dynamic_cast<GtkTopWindow*>(&window);
    if (!next) throw std::invalid_argument("not a window of the GTK window system in set child view parent");
    if (!parent_ || next == parent_) return;
    if (&next->system() != &parent_->system())
        throw std::invalid_argument("a window of another window system in set child view parent");
    // The box survives the move on our reference.
    parent_->removeView(this);
    parent_ = next;
    next->addView(this);
    place();
    next->viewsChanged();
}

// ---- desktop facts ----

std::vector<Monitor> GtkWindowSystem::monitors() const {
    std::vector<Monitor> out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return out;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int n = gdk_display_get_n_monitors(display);
    for (int i = 0; i < n; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        GdkRectangle g, w;
        gdk_monitor_get_geometry(m, &g);
        gdk_monitor_get_workarea(m, &w);
        out.push_back(Monitor{Rect{g.x, g.y, g.width, g.height}, Rect{w.x, w.y, w.width, w.height},
                              primary ? m == primary : i == 0});
    }
    return out;
}

int GtkWindowSystem::colourDepth() const {
    GdkScreen* screen = gdk_screen_get_default();
    const int depth = screen ? gdk_visual_get_depth(gdk_screen_get_system_visual(screen)) : 24;
    // X stores depths above 16 in 32-bit pixels, and reports the depth, not the pixel size.
    if (depth <= 8) return 8;
    if (depth <= 16) return 16;
    return 32;
}

bool GtkWindowSystem::setDisplayMode(const DisplayMode& mode) {
    // X keeps the depth its screen was started with; only the size can change.
    if (mode.bitsPerPixel != colourDepth()) return false;
    return screenModes_.set(mode.width, mode.height);
}

Point GtkWindowSystem::pointerPosition() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return {x, y};
}

void GtkWindowSystem::setPointerPosition(Point screen) {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), screen.x, screen.y);
    gdk_display_flush(display);
}

std::string GtkWindowSystem::clipboardText() {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // The raw UTF-8 target keeps the text as it was put there; GTK's text conversion would
    // turn CR LF into LF.
    if (GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("UTF8_STRING"))) {
        const int length = gtk_selection_data_get_length(data);
        std::string utf8;
        if (length > 0) {
            const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
            utf8.assign(bytes, static_cast<std::size_t>(length));
            utf8.resize(std::strlen(utf8.c_str()));  // some owners add a terminating zero
        }
        gtk_selection_data_free(data);
        if (length >= 0) return Utf8ToCp1252(utf8);
    }
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    if (!text) return {};
    std::string out = Utf8ToCp1252(text);
    g_free(text);
    return out;
}

void GtkWindowSystem::setClipboardText(const std::string& cp1252) {
    const std::string utf8 = Cp1252ToUtf8(cp1252);
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.data(), static_cast<gint>(utf8.size()));
}

}  // namespace

std::unique_ptr<WindowSystem> makeGtkWindowSystem() {
    if (!InitGtk()) {
        // Said to the person who started the program, who can do something about it.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) throw std::runtime_error("no X display could be opened (DISPLAY is not set)");
        throw std::runtime_error("the X display " + Utf8ToCp1252(display) + " named by DISPLAY could not be opened");
    }
    return std::make_unique<GtkWindowSystem>();
}

std::unique_ptr<ChildView> HostGtkWidget(Window& window, GtkWidget* widget, ChildLayer layer) {
    auto* w = dynamic_cast<GtkTopWindow*>(&window);
    if (!w) throw std::invalid_argument("not a window of the GTK window system in host a widget");
    return std::make_unique<GtkChildView>(*w, widget, layer);
}

namespace {
gboolean drawSolid(GtkWidget* widget, cairo_t* cr, gpointer colour) {
    const auto rgb = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(colour));
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    cairo_fill(cr);
    return TRUE;
}
}  // namespace

std::unique_ptr<ChildView> CreateSolidChildView(Window& window, ChildLayer layer, std::uint32_t rgb) {
    GtkWidget* area = gtk_drawing_area_new();
    g_signal_connect(area, "draw", G_CALLBACK(drawSolid), reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(rgb)));
    return HostGtkWidget(window, area, layer);
}

PixelImage CaptureScreen(const Rect& area) {
    if (!InitGtk()) throw std::runtime_error("no X display in capture screen");
    PixelImage image;
    if (area.empty()) return image;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.w, area.h);
    if (!pixbuf) throw std::runtime_error("the screen cannot be read in capture screen");
    image.width = gdk_pixbuf_get_width(pixbuf);
    image.height = gdk_pixbuf_get_height(pixbuf);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const guchar* p = data + static_cast<std::size_t>(y) * rowstride + static_cast<std::size_t>(x) * channels;
            image.pixels[static_cast<std::size_t>(y) * image.width + x] =
                (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | std::uint32_t(p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

}  // namespace platform
