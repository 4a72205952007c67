/*
 * Offscreen GL views for headless windows. Each view draws into a framebuffer of its own through a
 * context on the process's one surfaceless EGL display, and frames come from calls to drawFrame,
 * not from a display clock. Contexts are pooled: unrealize returns a view's context to
 * IdleContexts, and realize takes from there before making a new one. Realising makes the
 * framebuffer, reads the context's info and tells the owner; unrealising tells the owner, deletes
 * the buffers and pools the context. A registry of live views lets ComposeWithGlViews find the
 * view behind each child of a headless window and paint its last picture.
 */
#include "platform/GlViewOffscreen.h"

#include "platform/GlContext.h"
#include "platform/HeadlessWindowBackend.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace platform {
namespace {

// The one EGL display of the process. It is never terminated: that would unload the driver
// while views of later tests still want it, and the driver's blocks would then show as lost.
struct SurfacelessDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string failure;
};

const SurfacelessDisplay& Display() {
    // A function-local static: the display is opened once, on first use, and any failure is kept
    // and reported to every later caller.
    static const SurfacelessDisplay d = [] {
        SurfacelessDisplay out;
        // The client extension is checked with EGL_NO_DISPLAY, since the platform must be known
        // before any display exists.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            out.failure = "EGL has no surfaceless platform";
            return out;
        }
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            out.failure = "the surfaceless EGL display cannot be opened";
            return out;
        }
        // realize needs both: contexts made without a config, and made current with no surface.
        if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") ||
            !epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
            out.failure = "EGL lacks contexts without a surface";
            return out;
        }
        out.display = display;
        return out;
    }();
    return d;
}

// Contexts no view holds, kept for the next: making a context costs the software drivers up
// to a second (they clear large caches for it), so a program that makes many views, one after
// the other, pays that once. A context taken from here holds nothing of its last view's, whose
// owner freed its objects when it was unrealised.
std::vector<EGLContext>& IdleContexts() {
    static std::vector<EGLContext> contexts;
    return contexts;
}

class OffscreenView;

// The live views, for composing a window's picture.
std::vector<OffscreenView*>& LiveViews() {
    static std::vector<OffscreenView*> views;
    return views;
}

class OffscreenView final : public OffscreenGlView {
public:
    // The framebuffer always has a stencil buffer, so the options ask for nothing more.
    OffscreenView(Window& window, GlViewEvents& events, const GlViewOptions&)
        : events_(events), child_(window.createChildView(ChildLayer::OverContent)) {
        const SurfacelessDisplay& d = Display();
        // Without a display this throws, unlike a context that is made but falls short, which
        // keeps the view and reports failure().
        if (d.display == EGL_NO_DISPLAY) throw std::runtime_error(d.failure + " in make an offscreen GL view");
        realize();
        // Registered only after realize returned; if realize throws, the view never enters
        // LiveViews.
        LiveViews().push_back(this);
    }

    ~OffscreenView() override {
        // Leaves the registry first, then hands its context back to the pool.
        std::erase(LiveViews(), this);
        unrealize();
    }

    ChildView& view() override { return *child_; }
    bool available() const override { return failure_.empty(); }
    const std::string& failure() const override { return failure_; }
    bool realized() const override { return context_ != EGL_NO_CONTEXT; }
    GlContextInfo info() const override { return info_; }
    void queueRender() override { renderQueued_ = true; }

    bool readPixels(PixelImage& out) override {
        // Nothing is read before the first completed drawFrame, or after a resize cleared the
        // picture.
        if (!realized() || !drawn_ || !makeCurrent()) return false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        gl_detail::ReadPixels(width_, height_, out);
        return true;
    }

    bool drawFrame() override {
        // glFrame is sent only while the view would show on a screen and has a context.
        if (!shows() || !realized()) return false;
        events_.glFrame();
        // The frame handler may have queued a render, hidden the view or unrealised it, so each is
        // checked again.
        if (!renderQueued_ || !realized() || !shows()) return false;
        // The flag is cleared before glRender, so a render queued during the handler waits for the
        // next drawFrame.
        renderQueued_ = false;
        if (!makeCurrent()) return false;
        const Rect b = child_->bounds();
        // The framebuffer follows the child's bounds, with an empty side held at 1 pixel; a change
        // of size drops the old picture.
        resize(std::max(1, b.w), std::max(1, b.h));
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, width_, height_);
        events_.glRender(framebuffer_, width_, height_);
        if (!makeCurrent()) return false;  // the handler may have made another view's current
        // glFinish waits until the drawing completes, so the frame is whole when drawFrame returns
        // true.
        glFinish();
        drawn_ = true;
        return true;
    }

    void realizeAgain() override {
        // The owner gets glUnrealized and then glRealized, and remakes its objects in whichever
        // context comes from the pool.
        unrealize();
        realize();
    }

    // Whether a screen would show the view now.
    bool shows() const {
        const Window* w = child_->parent();
        // A child with no parent window, a hidden or empty child, or one in a hidden or minimised
        // window does not show.
        return w && child_->visible() && !child_->bounds().empty() && w->visible() && !w->minimized();
    }
    const ChildView& child() const { return *child_; }

private:
    bool makeCurrent() const {
        return context_ != EGL_NO_CONTEXT &&
               eglMakeCurrent(Display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }

    void realize() {
        const EGLDisplay display = Display().display;
        // eglBindAPI is per thread and defaults to OpenGL ES, so desktop OpenGL is asked for
        // before each context is made.
        if (!eglBindAPI(EGL_OPENGL_API)) throw std::runtime_error("EGL has no desktop OpenGL in make an offscreen GL view");
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        // A pooled context is reused first; the attributes apply only to a newly made one.
        if (!IdleContexts().empty()) {
            context_ = IdleContexts().back();
            IdleContexts().pop_back();
        } else {
            context_ = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        }
        if (context_ == EGL_NO_CONTEXT)
            throw std::runtime_error("no OpenGL 3.3 core context (EGL error " + std::to_string(eglGetError()) +
                                     ") in make an offscreen GL view");
        // A 1x1 framebuffer is made and bound so ReadCurrentContext can read its depth and stencil
        // sizes, which it skips for framebuffer 0.
        makeCurrent();
        resize(1, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        info_ = gl_detail::ReadCurrentContext();
        failure_ = gl_detail::CheckContext(info_);
        drawn_ = false;
        // A context below 3.3 core leaves the view unavailable without glRealized, and unrealize
        // then sends no glUnrealized.
        if (failure_.empty()) events_.glRealized(info_);
    }

    void unrealize() {
        if (context_ == EGL_NO_CONTEXT) return;
        // When the context cannot be made current, the objects are not deleted, but the names are
        // still reset and the context still pooled.
        if (makeCurrent()) {
            if (failure_.empty()) events_.glUnrealized();
            // Made current again, since the owner's handler may have switched to another view's
            // context.
            makeCurrent();
            glDeleteFramebuffers(1, &framebuffer_);
            const GLuint buffers[] = {colour_, depthStencil_};
            glDeleteRenderbuffers(2, buffers);
        }
        framebuffer_ = colour_ = depthStencil_ = 0;
        width_ = height_ = 0;
        // The context is released from this thread before pooling, so the next view that takes it
        // can make it current.
        eglMakeCurrent(Display().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        IdleContexts().push_back(context_);
        context_ = EGL_NO_CONTEXT;
        drawn_ = false;
    }

    // The framebuffer at that size; what it held is lost when the size changes.
    void resize(int width, int height) {
        // At the same size with buffers already made, nothing changes and the picture is kept.
        if (framebuffer_ && width == width_ && height == height_) return;
        // Names are made once per realisation; a later resize only gives them new storage.
        if (!framebuffer_) {
            glGenFramebuffers(1, &framebuffer_);
            glGenRenderbuffers(1, &colour_);
            glGenRenderbuffers(1, &depthStencil_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        // An incomplete framebuffer throws, and the text names the size asked for.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the offscreen framebuffer of " + std::to_string(width) + "x" +
                                     std::to_string(height) + " is incomplete in draw a GL frame");
        width_ = width;
        height_ = height;
        // New storage holds no picture, so readPixels returns false until the next render.
        drawn_ = false;
    }

    GlViewEvents& events_;
    std::unique_ptr<ChildView> child_;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint framebuffer_ = 0, colour_ = 0, depthStencil_ = 0;
    int width_ = 0, height_ = 0;
    bool renderQueued_ = false;
    bool drawn_ = false;
    GlContextInfo info_;
    std::string failure_;
};

}  // namespace

std::unique_ptr<OffscreenGlView> MakeOffscreenGlView(Window& window, GlViewEvents& events,
                                                     const GlViewOptions& options) {
    return std::make_unique<OffscreenView>(window, events, options);
}

bool OffscreenGlAvailable(std::string* reason) {
    const SurfacelessDisplay& d = Display();
    // reason receives the kept failure text, which is empty when the display opened.
    if (reason) *reason = d.failure;
    return d.display != EGL_NO_DISPLAY;
}

PixelImage ComposeWithGlViews(const HeadlessWindow& window) {
    PixelImage out = window.shown();
    // Views are stacked in their window's order, bottom first.
    for (const HeadlessChildView* child : window.childViews()) {
        const auto it = std::find_if(LiveViews().begin(), LiveViews().end(),
                                     [&](OffscreenView* v) { return &v->child() == child; });
        // Children that belong to no live offscreen view, and views that would not show, are
        // passed over.
        if (it == LiveViews().end() || !(*it)->shows()) continue;
        PixelImage picture;
        if (!(*it)->readPixels(picture)) continue;
        const Rect b = child->bounds();
        // Clipped to the window picture: bounds at y = -3 with h = 10 in an 8-high picture cover
        // rows 0..6, showing picture rows 3..9.
        for (int y = std::max(0, b.y); y < std::min(out.height, b.y + b.h); ++y)
            for (int x = std::max(0, b.x); x < std::min(out.width, b.x + b.w); ++x) {
                const int px = x - b.x, py = y - b.y;
                // The picture keeps the size of its last draw, which may differ from the current
                // bounds; pixels past it keep the window's own.
                if (px >= picture.width || py >= picture.height) continue;
                out.pixels[static_cast<std::size_t>(y) * out.width + x] = picture.at(px, py);
            }
    }
    return out;
}

}  // namespace platform
