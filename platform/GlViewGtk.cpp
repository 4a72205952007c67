/*
 * A GtkGLArea-backed GL view for the GTK window system. Static trampolines route the realize,
 * unrealize and render signals and a frame-clock tick, each under RunGuarded, into member
 * functions. Those functions keep realized_, drawn_ and info_ in step with the context GTK holds.
 * realized_ becomes true only when a context exists and passes CheckContext. Frame, render and
 * unrealise events reach the owner only while it is true. readPixels relies on the size remembered
 * from the last render.
 */
#include "platform/EventLoop.h"
#include "platform/GlContext.h"
#include "platform/GlView.h"
#include "platform/GtkHosting.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>

namespace platform {
namespace {

// A GtkGLArea hosted as a child view. GTK makes the context when the area is realised and
// drops it when the area is unrealised (a move into another window does both); the area
// renders into a framebuffer of its own, which GTK then puts on the screen.
class GtkGlView final : public GlView {
public:
    GtkGlView(Window& window, GlViewEvents& events, const GlViewOptions& options) : events_(events) {
        area_ = gtk_gl_area_new();
        // ref_sink takes the floating reference, so the area stays alive until the destructor's
        // unref, whatever container holds it.
        g_object_ref_sink(area_);
        GtkGLArea* area = GTK_GL_AREA(area_);
        gtk_gl_area_set_required_version(area, 3, 3);
        gtk_gl_area_set_has_depth_buffer(area, TRUE);
        gtk_gl_area_set_has_stencil_buffer(area, options.stencil ? TRUE : FALSE);
        // connect_after lets GTK's own realize handler make the context first, so realized() finds
        // it to make current.
        g_signal_connect_after(area_, "realize", G_CALLBACK(onRealize), this);
        g_signal_connect(area_, "unrealize", G_CALLBACK(onUnrealize), this);
        g_signal_connect(area_, "render", G_CALLBACK(onRender), this);
        // The tick id is kept so the destructor can remove the callback before the view's memory
        // goes.
        tick_ = gtk_widget_add_tick_callback(area_, &onTick, this, nullptr);
        child_ = HostGtkWidget(window, area_, ChildLayer::OverContent);
        // Realised now, not when first shown: whether GL works is known before the window
        // that holds the view appears.
        gtk_widget_realize(area_);
        // realized() sets failure_ on a context error or a context below 3.3 core; if it never
        // ran, this gives the view a reason, so available() is false.
        if (!realized_ && failure_.empty()) failure_ = "the GL area could not be realised";
    }

    ~GtkGlView() override {
        // The order matters: the tick stops first, then child_.reset() unrealises the area so
        // glUnrealized still reaches the owner, and only then are the handlers disconnected.
        gtk_widget_remove_tick_callback(area_, tick_);
        child_.reset();  // unrealises the area while its events still reach the owner
        g_signal_handlers_disconnect_by_data(area_, this);
        g_object_unref(area_);
    }

    ChildView& view() override { return *child_; }
    bool available() const override { return failure_.empty(); }
    const std::string& failure() const override { return failure_; }
    bool realized() const override { return realized_; }
    GlContextInfo info() const override { return info_; }
    void queueRender() override {
        // Without a realised context there is nothing to render into, and the request is dropped.
        if (realized_) gtk_gl_area_queue_render(GTK_GL_AREA(area_));
    }

    bool readPixels(PixelImage& out) override {
        if (!realized_ || !drawn_) return false;
        // This runs outside a render signal, so the area's context is made current and its buffers
        // attached to get the area's framebuffer bound.
        gtk_gl_area_make_current(GTK_GL_AREA(area_));
        if (gtk_gl_area_get_error(GTK_GL_AREA(area_))) return false;
        gtk_gl_area_attach_buffers(GTK_GL_AREA(area_));
        GLint framebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        // ReadPixels reads from the read binding, so the area's draw framebuffer is bound there
        // too.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        gl_detail::ReadPixels(drawnWidth_, drawnHeight_, out);
        return true;
    }

private:
    static void onRealize(GtkWidget*, gpointer self) {
        RunGuarded("GL view realise", [&] { static_cast<GtkGlView*>(self)->realized(); });
    }
    static void onUnrealize(GtkWidget*, gpointer self) {
        RunGuarded("GL view unrealise", [&] { static_cast<GtkGlView*>(self)->unrealized(); });
    }
    static gboolean onRender(GtkGLArea*, GdkGLContext*, gpointer self) {
        RunGuarded("GL view render", [&] { static_cast<GtkGlView*>(self)->render(); });
        // TRUE tells GtkGLArea the render was handled, so no other render handler runs.
        return TRUE;
    }
    static gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer self) {
        RunGuarded("GL view frame", [&] {
            auto* view = static_cast<GtkGlView*>(self);
            // Frames before a successful realisation, or after a failed one, are not passed on.
            if (view->realized_) view->events_.glFrame();
        });
        return G_SOURCE_CONTINUE;
    }

    void realized() {
        GtkGLArea* area = GTK_GL_AREA(area_);
        gtk_gl_area_make_current(area);
        if (const GError* error = gtk_gl_area_get_error(area)) {
            // realized_ stays false, so the view reports unavailable and sends no events.
            failure_ = std::string("no OpenGL context: ") + error->message;
            return;
        }
        info_ = gl_detail::ReadCurrentContext();
        failure_ = gl_detail::CheckContext(info_);
        if (!failure_.empty()) return;
        realized_ = true;
        // A new context holds no earlier picture, so readPixels waits for a fresh render.
        drawn_ = false;
        events_.glRealized(info_);
    }

    void unrealized() {
        // A view that never realised successfully sent no glRealized, so it sends no glUnrealized
        // either.
        if (!realized_) return;
        realized_ = false;
        drawn_ = false;
        GtkGLArea* area = GTK_GL_AREA(area_);
        gtk_gl_area_make_current(area);
        // The owner is told only when the context can be made current, so it can free its GL
        // objects in that context.
        if (!gtk_gl_area_get_error(area)) events_.glUnrealized();
    }

    void render() {
        if (!realized_) return;
        GLint framebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        // The area makes its buffers when it first draws: only then are their sizes known.
        if (!drawn_ && info_.depthBits == 0) {
            const GlContextInfo now = gl_detail::ReadCurrentContext();
            info_.depthBits = now.depthBits;
            info_.stencilBits = now.stencilBits;
        }
        // The allocation is in logical pixels; times the scale it gives device pixels, so a
        // 400x300 area at scale 2 renders 800x600, and max(1, ...) keeps an empty allocation from
        // giving a zero viewport.
        const int scale = gtk_widget_get_scale_factor(area_);
        const int width = std::max(1, gtk_widget_get_allocated_width(area_) * scale);
        const int height = std::max(1, gtk_widget_get_allocated_height(area_) * scale);
        glViewport(0, 0, width, height);
        events_.glRender(static_cast<unsigned>(framebuffer), width, height);
        drawn_ = true;
        // The size is kept for readPixels, which reads exactly the region this render drew.
        drawnWidth_ = width;
        drawnHeight_ = height;
    }

    GlViewEvents& events_;
    GtkWidget* area_ = nullptr;
    guint tick_ = 0;
    std::unique_ptr<ChildView> child_;
    bool realized_ = false;
    bool drawn_ = false;
    int drawnWidth_ = 0, drawnHeight_ = 0;
    GlContextInfo info_;
    std::string failure_;
};

}  // namespace

std::unique_ptr<GlView> MakeGtkGlView(Window& window, GlViewEvents& events, const GlViewOptions& options) {
    return std::make_unique<GtkGlView>(window, events, options);
}

}  // namespace platform
