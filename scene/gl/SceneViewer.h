#pragma once
// The scene's view in a window: a GL view, the renderer that draws into it and the count of
// frames drawn. While the view shows, each frame of the display steps the cadencer and draws
// the scene. A view that shows no frames (a minimised window, a watched game's hidden form, a
// view that never draws) would stop the race: after 50 ms without a frame a 20 ms timer steps
// the cadencer instead, so the cars go on whether anyone looks or not.
#include "platform/GlView.h"
#include "scene/SceneNode.h"
#include "scene/gl/SceneRenderer.h"

#include <cstdint>
#include <memory>
#include <string>

class TCadencer;
class TMyTimer;

namespace platform {
class Clock;
}

// The maker the program's viewers use; main sets the real one, tests their own. Unset, every
// view is unavailable ("OpenGL is not available!").
void SetGlViewMaker(platform::GlViewMaker maker);
const platform::GlViewMaker& GlViewMaker();

class TSceneViewer final : private platform::GlViewEvents {
public:
    static constexpr std::int64_t kFallbackAfterMs = 50;
    static constexpr std::int64_t kFallbackIntervalMs = 20;

    // A view in window from maker (empty: the program's maker). The clock is the one the
    // cadencer runs on; it outlives the viewer.
    TSceneViewer(platform::Window& window, const platform::Clock& clock, const platform::GlViewOptions& options = {},
                 const platform::GlViewMaker& maker = {});
    ~TSceneViewer();
    TSceneViewer(const TSceneViewer&) = delete;
    TSceneViewer& operator=(const TSceneViewer&) = delete;

    platform::GlView& View() const { return *view_; }
    // False when the view cannot draw; the view's failure says why.
    bool Available() const { return view_->available(); }

    // What is shown: links, so a scene freed before the viewer shows nothing.
    TNodeRef<TSceneNode> Root;
    TNodeRef<TSceneCamera> Camera;
    // Stepped every frame, or by the timer; borrowed, set to none before it goes.
    TCadencer* Cadencer = nullptr;
    TViewerBuffer Buffer;

    // Asks for the scene to be drawn at the next frame.
    void Invalidate();
    // Frames drawn per second since the last call (or since the viewer was made), as
    // "59,94 FPS"; the count starts again.
    std::string FramesPerSecondText();
    int FramesDrawn() const { return framesDrawn_; }

    TSceneRenderer& Renderer() { return renderer_; }

private:
    void glRealized(const platform::GlContextInfo& info) override;
    void glUnrealized() override;
    void glFrame() override;
    void glRender(unsigned framebuffer, int width, int height) override;
    void Step();

    const platform::Clock& clock_;
    // Before the view: the view's events reach it from the view's constructor on, and until
    // the view has gone.
    TSceneRenderer renderer_;
    std::unique_ptr<platform::GlView> view_;
    TMyTimer* fallback_ = nullptr;
    std::int64_t lastFrame_ = 0;
    std::int64_t countStart_ = 0;
    int framesCounted_ = 0;
    int framesDrawn_ = 0;
};
