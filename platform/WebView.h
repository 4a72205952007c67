#pragma once
#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Web pages shown inside our windows: one engine per program, one view per page being
// shown or loaded. A view is a native child view of a window, lying behind the window's
// content (the window's shape cuts the hole it shows through). Addresses are
// Windows-1252 text; the engine speaks UTF-8 to the web. Main thread only.
namespace platform {

// How a navigation treats history and caches.
enum WebNavigateFlags : unsigned {
    WebNoHistory = 2,
    WebNoReadFromCache = 4,
    WebNoWriteToCache = 8,
};

// Fixed for the life of a view.
struct WebViewOptions {
    // A click on a link asks for a new window instead of navigating the view.
    bool linksInNewWindows = false;
    // The page's margins are set to 0 whenever a document has loaded.
    bool zeroMargins = false;
    // 0x00RRGGBB of the view before a page paints and of every page's background.
    std::uint32_t backgroundRgb = 0xFFFFFF;
};

// One field of a form the view sends.
struct WebFormField {
    std::string name;
    std::string value;
    friend bool operator==(const WebFormField&, const WebFormField&) = default;
};

struct WebNavigation {
    std::string url;
    // The view's own document: neither a frame inside it nor a new window.
    bool topLevel = false;
    // The page asked for the address in a new window; views never open one themselves.
    bool newWindow = false;
};

// What a view tells its owner. Calls come from the main loop, never from inside a call the
// owner made on the view, so a handler may destroy the view it was called for.
class WebViewEvents {
public:
    // Asked before every navigation, ours included; true cancels it. A page never reaches
    // an address of the local file system, whatever the answer.
    virtual bool beforeNavigate(const WebNavigation& navigation) = 0;
    // The view's document has loaded. Failed: it could not be loaded (no answer, an error
    // status); what the view shows then is undefined. Else the page is styled as the
    // options ask and scrollHeight is the height of its body in pixels (0 when unknown).
    virtual void documentComplete(bool failed, int scrollHeight) = 0;
    // The answer to requestScrollHeight.
    virtual void scrollHeightKnown(int scrollHeight) { (void)scrollHeight; }
    // The mouse wheel turned over the page, in notches, positive away from the user. The
    // page does not scroll by itself.
    virtual void wheel(int notches) { (void)notches; }

protected:
    ~WebViewEvents() = default;
};

class WebView {
public:
    virtual ~WebView() = default;

    // Where the view lies in its window; hidden at first.
    virtual ChildView& view() = 0;
    // Starts loading url (WebNavigateFlags); beforeNavigate is asked first.
    virtual void navigate(const std::string& url, unsigned flags) = 0;
    // The same as a POST of a form with these fields (Windows-1252 text, sent in that
    // encoding): for values that must stay out of the address, which servers, proxies and
    // histories keep. beforeNavigate is asked for url as for navigate.
    virtual void postForm(const std::string& url, const std::vector<WebFormField>& fields, unsigned flags) = 0;
    // A document is being loaded.
    virtual bool busy() const = 0;
    // A disabled view takes neither the mouse nor the keyboard.
    virtual void setEnabled(bool on) = 0;
    // Scrolls the page so that its row y is at the view's top.
    virtual void scrollTo(int y) = 0;
    // Measures the page's height again; answered through scrollHeightKnown.
    virtual void requestScrollHeight() = 0;
};

class WebEngine {
public:
    virtual ~WebEngine() = default;
    // A new view in window, reporting to events, which outlives it.
    [[nodiscard]] virtual std::unique_ptr<WebView> createView(Window& window, WebViewEvents& events,
                                                              const WebViewOptions& options) = 0;
};

// WebKitGTK views in windows of the GTK window system. Nothing of the engine starts before
// the first view is made (views are made when their page is first shown), and all views
// share one web process; pages keep nothing on disk (no cache, no history, no cookies
// beyond the program's run), and helper processes end with the engine.
[[nodiscard]] std::unique_ptr<WebEngine> MakeWebKitEngine();

}  // namespace platform
