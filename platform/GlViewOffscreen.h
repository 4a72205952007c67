#pragma once
#include "platform/GlView.h"

#include <memory>
#include <string>
#include <utility>

// GL views that draw into memory, for the tests, the benchmarks and the headless tools: an
// OpenGL 3.3 core context on Mesa's surfaceless EGL platform, drawing into a framebuffer
// object (RGBA8 colour, 24-bit depth, 8-bit stencil) the size of the view. Nothing reaches a
// screen: the view draws a frame when asked, and what it drew is read back. The EGL display is
// opened with the first view and stays open for the process (closing it unloads the driver).
namespace platform {

class HeadlessWindow;

class OffscreenGlView : public GlView {
public:
    // A frame of the display: the frame event, then the render asked for, if any. Nothing while
    // the view does not show (hidden, empty, or its window hidden or minimised), as a screen
    // gives no frames then. Tells whether a picture was drawn.
    virtual bool drawFrame() = 0;
    // The context goes and a new one comes, as when a view moves into another window.
    virtual void realizeAgain() = 0;
};

// Throws std::runtime_error naming what failed when no such context can be had.
[[nodiscard]] std::unique_ptr<OffscreenGlView> MakeOffscreenGlView(Window& window, GlViewEvents& events,
                                                                   const GlViewOptions& options);

// A GlViewMaker of offscreen views that keeps the last view it made, so that its owner can
// have that view draw a frame and read it. It must outlive the views' owners' calls to it.
struct OffscreenGlViewMaker {
    OffscreenGlView* last = nullptr;
    GlViewMaker Maker() {
        return [this](Window& w, GlViewEvents& e, const GlViewOptions& o) {
            auto view = MakeOffscreenGlView(w, e, o);
            last = view.get();
            return std::unique_ptr<GlView>(std::move(view));
        };
    }
};

// Whether an offscreen context can be had here; why not in reason.
bool OffscreenGlAvailable(std::string* reason = nullptr);

// The pixels a headless window shows, with the last picture of each of its shown offscreen
// views over the content where the view lies: what a screen would show of the window.
PixelImage ComposeWithGlViews(const HeadlessWindow& window);

}  // namespace platform
