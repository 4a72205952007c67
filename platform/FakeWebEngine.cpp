/*
 * Fake web views that record what the program asks of them and let a test play the page's side,
 * plus a composer that paints their pages into a headless window's picture. Each view adds itself
 * to its engine's list when made and removes itself when destroyed, so the engine lists only live
 * views, in creation order. Every call that reaches the owner's WebViewEvents runs under a
 * LifeGuard scope, because the handler may destroy the view. After each handler the code checks
 * scope.gone() before it touches any member.
 */
#include "platform/FakeWebEngine.h"

#include "platform/HeadlessWindowBackend.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform {

FakeWebView::FakeWebView(FakeWebEngine& engine, Window& window, WebViewEvents& events, const WebViewOptions& options)
    : engine_(engine), events_(events), options_(options), child_(window.createChildView(ChildLayer::BehindContent)) {
    // Registered here and erased in the destructor, so views() never holds a destroyed view, while
    // made_ keeps counting the views already gone.
    engine_.views_.push_back(this);
    ++engine_.made_;
}

FakeWebView::~FakeWebView() {
    auto& views = engine_.views_;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

void FakeWebView::navigate(const std::string& url, unsigned flags) {
    if (!engine_.failNextNavigate.empty()) {
        // std::exchange empties failNextNavigate before the throw, so one setting fails one
        // navigate. The failure comes before beforeNavigate is asked, and loads_ stays unchanged.
        const std::string message = std::exchange(engine_.failNextNavigate, {});
        throw std::runtime_error(message);
    }
    LifeGuard::Scope scope(life_);
    const bool cancel = events_.beforeNavigate(WebNavigation{url, true, false});
    // The handler may have destroyed this view, and then loads_, current_ and busy_ must not be
    // touched.
    if (scope.gone()) return;
    // A refused load is still recorded, with cancelled set, so a test sees that it was asked for.
    loads_.push_back(Load{url, flags, cancel, false, {}});
    if (cancel) return;
    current_ = url;
    busy_ = true;
}

void FakeWebView::postForm(const std::string& url, const std::vector<WebFormField>& fields, unsigned flags) {
    LifeGuard::Scope scope(life_);
    navigate(url, flags);
    // navigate appended the load that this posting marks, unless the view went during
    // beforeNavigate.
    if (scope.gone() || loads_.empty()) return;
    loads_.back().posted = true;
    loads_.back().fields = fields;
}

bool FakeWebView::pageNavigates(const WebNavigation& navigation, bool* accepted) {
    LifeGuard::Scope scope(life_);
    const bool cancel = events_.beforeNavigate(navigation);
    // accepted points into the caller's memory, so it is written even when the view is gone.
    if (accepted) *accepted = !cancel;
    if (scope.gone()) return false;
    // Only a top-level navigation in this window becomes the current document; one into a new
    // window is only reported.
    if (!cancel && navigation.topLevel && !navigation.newWindow) {
        current_ = navigation.url;
        busy_ = true;
    }
    return true;
}

bool FakeWebView::clickLink(const std::string& url, bool* accepted) {
    // linksInNewWindows picks either a top-level navigation here or one into a new window, never
    // both.
    WebNavigation navigation{url, !options_.linksInNewWindows, options_.linksInNewWindows};
    return pageNavigates(navigation, accepted);
}

bool FakeWebView::finish(int scrollHeight) {
    // busy_ is cleared before the owner hears of the completion, so its handler sees the view idle
    // and may start another load.
    busy_ = false;
    LifeGuard::Scope scope(life_);
    events_.documentComplete(false, scrollHeight);
    return !scope.gone();
}

bool FakeWebView::fail() {
    busy_ = false;
    LifeGuard::Scope scope(life_);
    events_.documentComplete(true, 0);
    return !scope.gone();
}

bool FakeWebView::answerScrollHeight(int height) {
    LifeGuard::Scope scope(life_);
    events_.scrollHeightKnown(height);
    return !scope.gone();
}

bool FakeWebView::turnWheel(int notches) {
    LifeGuard::Scope scope(life_);
    events_.wheel(notches);
    return !scope.gone();
}

std::unique_ptr<WebView> FakeWebEngine::createView(Window& window, WebViewEvents& events,
                                                   const WebViewOptions& options) {
    return std::make_unique<FakeWebView>(*this, window, events, options);
}

PixelImage ComposeWithPages(const HeadlessWindow& window, const FakeWebEngine& engine) {
    PixelImage out = window.shown();
    for (const FakeWebView* v : engine.views()) {
        // WebView declares view() non-const, so the const pointer from views() is cast to reach
        // it; nothing is changed through it.
        const ChildView& child = const_cast<FakeWebView*>(v)->view();
        // Views in other windows, hidden ones and ones without a page picture are skipped.
        if (child.parent() != &window || !child.visible() || v->page.pixels.empty()) continue;
        const Rect b = child.bounds();
        // The loops clip the child's bounds to the picture: a view at x = -5 with w = 20 in a
        // 10-wide window covers x 0..9, showing page columns 5..14.
        for (int y = std::max(0, b.y); y < std::min(out.height, b.y + b.h); ++y)
            for (int x = std::max(0, b.x); x < std::min(out.width, b.x + b.w); ++x) {
                const int px = x - b.x, py = y - b.y;
                // Pixels past the page's size keep the window's own, and wherever contentAt
                // reports content, that content hides the page lying behind it.
                if (px >= v->page.width || py >= v->page.height || window.contentAt({x, y})) continue;
                out.pixels[static_cast<std::size_t>(y) * out.width + x] = v->page.at(px, py);
            }
    }
    return out;
}

}  // namespace platform
