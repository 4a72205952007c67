/*
 * Ties a GL view to the scene renderer and the cadencer. The view's realize and unrealize events
 * make and drop the renderer's GPU objects. Each display frame records the time, steps the
 * cadencer and queues a render. Each render draws the root through the camera, or clears the
 * background when either link is empty. A timer ticking every 20 ms steps the cadencer itself once
 * 50 ms pass without a frame.
 */
#include "scene/gl/SceneViewer.h"

#include "core/MyTimer.h"
#include "platform/Clock.h"
#include "scene/Cadencer.h"

#include <cstdio>

namespace {

platform::GlViewMaker& Maker() {
    static platform::GlViewMaker maker;
    return maker;
}

std::unique_ptr<platform::GlView> MakeView(platform::Window& window, platform::GlViewEvents& events,
                                           const platform::GlViewOptions& options, const platform::GlViewMaker& maker) {
    // An empty maker argument falls back to the program's maker; if that is empty too, the view is
    // made unavailable.
    const platform::GlViewMaker& use = maker ? maker : Maker();
    if (!use) return platform::MakeUnavailableGlView(window, platform::kGlNotAvailable);
    return use(window, events, options);
}

std::int64_t Millis(const platform::Clock& clock) {
    return platform::CounterToMilliseconds(clock.Counter(), clock.Frequency());
}

}  // namespace

void SetGlViewMaker(platform::GlViewMaker maker) { Maker() = std::move(maker); }
const platform::GlViewMaker& GlViewMaker() { return Maker(); }

TSceneViewer::TSceneViewer(platform::Window& window, const platform::Clock& clock,
                           const platform::GlViewOptions& options, const platform::GlViewMaker& maker)
    : clock_(clock) {
    lastFrame_ = countStart_ = Millis(clock_);
    // The view may call back into this viewer during construction, which works because renderer_
    // is already built.
    view_ = MakeView(window, *this, options, maker);
    fallback_ = new TMyTimer();
    fallback_->SetInterval(kFallbackIntervalMs);
    fallback_->OnTimer = [this](TMyTimer*) {
        if (Millis(clock_) - lastFrame_ >= kFallbackAfterMs) Step();
    };
    fallback_->SetEnabled(true);
}

TSceneViewer::~TSceneViewer() {
    fallback_->OnTimer = nullptr;
    fallback_->SetEnabled(false);
    FreeObject(fallback_);
    view_.reset();  // its last events come while the renderer still stands
}

void TSceneViewer::Invalidate() { view_->queueRender(); }

std::string TSceneViewer::FramesPerSecondText() {
    const std::int64_t now = Millis(clock_);
    // Example: 3000 ms and 180 frames give 60.00, returned as "60,00 FPS"; no elapsed time gives
    // 0.
    const double seconds = static_cast<double>(now - countStart_) / 1000.0;
    const double fps = seconds > 0 ? framesCounted_ / seconds : 0;
    countStart_ = now;
    framesCounted_ = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f FPS", fps);
    std::string out = text;
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

void TSceneViewer::Step() {
    if (Cadencer) Cadencer->Progress();
}

void TSceneViewer::glRealized(const platform::GlContextInfo&) { renderer_.Realize(); }

void TSceneViewer::glUnrealized() { renderer_.Unrealize(); }

void TSceneViewer::glFrame() {
    // Stamping the time here keeps the fallback timer idle while frames arrive.
    lastFrame_ = Millis(clock_);
    Step();
    view_->queueRender();
}

void TSceneViewer::glRender(unsigned framebuffer, int width, int height) {
    const TSceneNode* root = Root.Get();
    const TSceneCamera* camera = Camera.Get();
    if (root && camera) renderer_.Render(*root, *camera, Buffer, framebuffer, width, height);
    else renderer_.Clear(Buffer, framebuffer, width, height);
    ++framesCounted_;
    ++framesDrawn_;
}
