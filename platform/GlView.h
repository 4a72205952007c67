#pragma once
#include "platform/Window.h"

#include <functional>
#include <memory>
#include <string>

// OpenGL views inside our windows. A view is a native child view of a window, lying over the
// window's content, with an OpenGL 3.3 core context of its own. Whoever draws into it listens
// to its events: the context came (realised) or goes (unrealised), a frame of the display is
// due, and the view wants its picture drawn. GPU objects belong to one context: a view that is
// realised again (moved into another window, say) has a new one, and everything is made anew.
// Main thread only.
namespace platform {

struct GlViewOptions {
    // A stencil buffer beside the depth buffer.
    bool stencil = false;
};

// The context a view got.
struct GlContextInfo {
    int major = 0, minor = 0;
    bool core = false;
    std::string renderer;  // GL_RENDERER
    int depthBits = 0, stencilBits = 0;
};

// What a view tells its owner. While a handler runs, the view's context is current (frame
// handlers excepted) and, in render, the framebuffer to draw into is bound: that is the view's
// own, never the window's 0.
class GlViewEvents {
public:
    virtual void glRealized(const GlContextInfo& info) { (void)info; }
    // The context goes after this returns: free what was made in it.
    virtual void glUnrealized() {}
    // A frame of the display is due: step what moves and ask for a render. Only while the
    // view shows; a hidden view or a minimised window has none.
    virtual void glFrame() {}
    virtual void glRender(unsigned framebuffer, int width, int height) {
        (void)framebuffer, (void)width, (void)height;
    }

protected:
    ~GlViewEvents() = default;
};

class GlView {
public:
    virtual ~GlView() = default;

    // Where the view lies in its window; hidden at first.
    virtual ChildView& view() = 0;
    // Whether the view can draw; when not, failure() tells why. A view that cannot draw still
    // takes its place in the window.
    virtual bool available() const = 0;
    virtual const std::string& failure() const = 0;
    // Whether the view has a context now.
    virtual bool realized() const = 0;
    // What the context is, once realised.
    virtual GlContextInfo info() const = 0;
    // A render event follows at the next frame of the display.
    virtual void queueRender() = 0;
    // The last picture drawn, rows top first, B,G,R,X pixels; false (out untouched) when
    // there is none.
    [[nodiscard]] virtual bool readPixels(PixelImage& out) = 0;
};

// What makes the views of the program (set once by main, or by a test).
using GlViewMaker = std::function<std::unique_ptr<GlView>(Window&, GlViewEvents&, const GlViewOptions&)>;

// A GtkGLArea in a window of the GTK window system, realised at once, so a failure is known
// before the window shows. Frames come from the display's frame clock. Throws
// std::invalid_argument for a window of another window system.
[[nodiscard]] std::unique_ptr<GlView> MakeGtkGlView(Window& window, GlViewEvents& events,
                                                    const GlViewOptions& options);

// A view that takes its place and is available, but has no context and never draws: for the
// headless parts of the program and for tests that need none of its pictures.
[[nodiscard]] std::unique_ptr<GlView> MakeNeverDrawingGlView(Window& window, GlViewEvents& events,
                                                             const GlViewOptions& options);

// A view that is not available, failing with reason: where no OpenGL can be had.
[[nodiscard]] std::unique_ptr<GlView> MakeUnavailableGlView(Window& window, const std::string& reason);

// The text an owner shows or raises when its view cannot draw.
inline constexpr const char* kGlNotAvailable = "OpenGL is not available!";

}  // namespace platform
