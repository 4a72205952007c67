#pragma once
#include "platform/LifeGuard.h"
#include "platform/WebView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A web engine held in memory, for the tests and the headless tools: each view records
// what the program asked of it, and the test plays the page's part (a link clicked, the
// document loaded or failed, the wheel turned). Views live in any window system's windows.
namespace platform {

class FakeWebEngine;

class FakeWebView final : public WebView {
public:
    struct Load {
        std::string url;
        unsigned flags = 0;
        bool cancelled = false;  // the owner refused it in beforeNavigate
        bool posted = false;     // a form was sent with it
        std::vector<WebFormField> fields;
    };

    FakeWebView(FakeWebEngine& engine, Window& window, WebViewEvents& events, const WebViewOptions& options);
    ~FakeWebView() override;

    ChildView& view() override { return *child_; }
    // Asks beforeNavigate (top-level) at once; an accepted load makes the view busy until
    // the test finishes or fails it.
    void navigate(const std::string& url, unsigned flags) override;
    // As navigate, the load noting the fields.
    void postForm(const std::string& url, const std::vector<WebFormField>& fields, unsigned flags) override;
    bool busy() const override { return busy_; }
    void setEnabled(bool on) override { enabled_ = on; }
    void scrollTo(int y) override { scrollTop_ = y; }
    void requestScrollHeight() override { ++heightRequests_; }

    const WebViewOptions& options() const { return options_; }
    const std::vector<Load>& loads() const { return loads_; }
    // The address of the last accepted load or navigation, empty before one.
    const std::string& currentUrl() const { return current_; }
    bool enabled() const { return enabled_; }
    int scrollTop() const { return scrollTop_; }
    int heightRequests() const { return heightRequests_; }

    // The page's part. Each returns false when the view went during the call.
    // A navigation the page starts (a link, a script); true in Accepted when the owner let
    // it go on, which makes a top-level one the view's current document, loading.
    bool pageNavigates(const WebNavigation& navigation, bool* accepted = nullptr);
    bool clickLink(const std::string& url, bool* accepted = nullptr);
    // The current document has loaded with that body height, or could not be loaded.
    bool finish(int scrollHeight = 0);
    bool fail();
    bool answerScrollHeight(int height);
    bool turnWheel(int notches);

    // What the page shows, for pictures of windows with pages in them.
    PixelImage page;

private:
    FakeWebEngine& engine_;
    WebViewEvents& events_;
    WebViewOptions options_;
    std::unique_ptr<ChildView> child_;
    std::vector<Load> loads_;
    std::string current_;
    bool busy_ = false;
    bool enabled_ = true;
    int scrollTop_ = 0;
    int heightRequests_ = 0;
    LifeGuard life_;
};

class FakeWebEngine final : public WebEngine {
public:
    std::unique_ptr<WebView> createView(Window& window, WebViewEvents& events, const WebViewOptions& options) override;

    // The live views, oldest first.
    const std::vector<FakeWebView*>& views() const { return views_; }
    FakeWebView* last() const { return views_.empty() ? nullptr : views_.back(); }
    int made() const { return made_; }
    // Navigate throws this once when set (a failure of the engine to start a load).
    std::string failNextNavigate;

private:
    friend class FakeWebView;
    std::vector<FakeWebView*> views_;
    int made_ = 0;
};

class HeadlessWindow;
// The pixels a headless window shows, with the pages of its shown fake views where they
// show through the content's holes: what a screen would show of the window.
PixelImage ComposeWithPages(const HeadlessWindow& window, const FakeWebEngine& engine);

}  // namespace platform
