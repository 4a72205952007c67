#include "platform/WebView.h"

#include "platform/EventLoop.h"
#include "platform/GtkHosting.h"
#include "platform/GtkSetup.h"
#include "platform/Text.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
namespace {

class WebKitEngine;

// Styles a loaded page as the options ask and answers the body's height. Errors are
// ignored one by one: a page without a body still gets its colour, and the height is 0.
constexpr const char* kStyleScript = R"JS(
(function (zeroMargins, colour) {
  var body = document.body;
  if (zeroMargins && body) { try { body.style.margin = '0px'; } catch (e) {} }
  try { document.bgColor = colour; } catch (e) {}
  var height = 0;
  try { height = body ? body.scrollHeight : 0; } catch (e) {}
  return height;
})(%d, '#%06x')
)JS";

constexpr const char* kHeightScript = R"JS(
(function () { try { return document.body ? document.body.scrollHeight : 0; } catch (e) { return 0; } })()
)JS";

// Tells the view whenever the page's height changes, from a script world of our own that the
// page's scripts cannot reach, so the height a shown page is asked for every second is known
// without running a script in it each time. It is given the view's token, which only that
// view's messages carry.
constexpr const char* kHeightWorld = "tavaline";
constexpr const char* kHeightChannel = "pageHeight";
constexpr const char* kObserverScript = R"JS(
(function (token) {
  var last = -1;
  function tell() {
    var height = 0;
    try { height = document.body ? document.body.scrollHeight : 0; } catch (e) {}
    if (height === last) return;
    last = height;
    window.webkit.messageHandlers.pageHeight.postMessage([token, height]);
  }
  try {
    var resized = new ResizeObserver(tell);
    resized.observe(document.documentElement);
    if (document.body) resized.observe(document.body);
    new MutationObserver(tell).observe(document.documentElement, { childList: true, subtree: true });
  } catch (e) {}
  tell();
  return 1;
})('%s')
)JS";

// The views have no scroll bars of their own: whoever shows the page scrolls it.
constexpr const char* kNoScrollbars = "html::-webkit-scrollbar, body::-webkit-scrollbar { display: none; }";

std::string schemeOf(const std::string& uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = uri.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

// Text for an HTML attribute between double quotes.
std::string htmlAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// The page that sends a form for postForm: it submits itself once loaded. Values keep
// their own encoding on the wire (accept-charset), as they would in an address.
std::string formCarrier(const std::string& url, const std::vector<WebFormField>& fields) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
        "<body onload=\"document.forms[0].submit()\"><form method=\"post\" accept-charset=\"windows-1252\" action=\"" +
        htmlAttribute(Cp1252ToUtf8(url)) + "\">";
    for (const WebFormField& field : fields)
        html += "<input type=\"hidden\" name=\"" + htmlAttribute(Cp1252ToUtf8(field.name)) + "\" value=\"" +
                htmlAttribute(Cp1252ToUtf8(field.value)) + "\">";
    return html + "</form></body></html>";
}

// A policy decision we hold while the owner is asked; made (ignore unless used) when it goes.
class HeldDecision {
public:
    explicit HeldDecision(WebKitPolicyDecision* decision) : decision_(decision) { g_object_ref(decision_); }
    HeldDecision(HeldDecision&& other) noexcept : decision_(std::exchange(other.decision_, nullptr)) {}
    HeldDecision(const HeldDecision&) = delete;
    HeldDecision& operator=(const HeldDecision&) = delete;
    ~HeldDecision() { decide(false); }
    void decide(bool use) {
        if (!decision_) return;
        if (use)
            webkit_policy_decision_use(decision_);
        else
            webkit_policy_decision_ignore(decision_);
        g_object_unref(decision_);
        decision_ = nullptr;
    }

private:
    WebKitPolicyDecision* decision_;
};

class WebKitView final : public WebView {
public:
    WebKitView(WebKitEngine& engine, Window& window, WebViewEvents& events, const WebViewOptions& options);
    ~WebKitView() override;

    ChildView& view() override { return *child_; }
    void navigate(const std::string& url, unsigned flags) override;
    void postForm(const std::string& url, const std::vector<WebFormField>& fields, unsigned flags) override;
    bool busy() const override { return webkit_web_view_is_loading(web_) || ownLoad_ || carrier_; }
    void setEnabled(bool on) override { gtk_widget_set_sensitive(GTK_WIDGET(web_), on); }
    void scrollTo(int y) override;
    void requestScrollHeight() override;

    gboolean decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    const std::string& token() const { return token_; }
    // The page said its height (its observer in our script world).
    // A message the last document's observer sent before the next one loaded is not kept.
    void heightChanged(int height) {
        if (!loading_) pushedHeight_ = std::max(0, height);
    }
    void loadChanged(WebKitLoadEvent event);
    void loadFailed(GError* error);
    void processGone();
    gboolean scrolled(GdkEventScroll* event);

private:
    // Runs call from the main loop while the view lives: the owner is never called from
    // inside a WebKit signal, so it may destroy the view in its handler.
    void post(std::function<void()> call);
    // Hands one of our own loads to the engine, which starts it at once or, while a new web
    // process has started no document yet, after the load before it (WebKitEngine::startLoad).
    void start(std::function<void()> load, bool startsDocument);
    void evaluate(const std::string& script, std::function<void(int)> answer);

    WebKitEngine& engine_;
    WebViewEvents& events_;
    WebViewOptions options_;
    WebKitWebView* web_ = nullptr;
    std::unique_ptr<ChildView> child_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    GCancellable* cancel_ = nullptr;
    // Our own load was asked for and its navigation not decided yet.
    bool ownLoad_ = false;
    bool loading_ = false;  // a document load started and has not finished
    bool failed_ = false;
    bool cancelled_ = false;
    // The page that sends a form is loading or loaded and its form not sent yet: the
    // owner hears of neither, only of the form's own navigation and document.
    bool carrier_ = false;
    double wheelRest_ = 0;
    std::string token_;
    // The height the current document's observer last told; -1 while none has.
    int pushedHeight_ = -1;
};

class WebKitEngine final : public WebEngine {
public:
    WebKitEngine() = default;
    ~WebKitEngine() override {
        if (views_ != 0) std::fprintf(stderr, "web engine destroyed with %d views left\n", views_);
        if (context_) g_object_unref(context_);
        if (content_) g_object_unref(content_);
        if (settings_) g_object_unref(settings_);
    }

    std::unique_ptr<WebView> createView(Window& window, WebViewEvents& events, const WebViewOptions& options) override {
        start();
        return std::make_unique<WebKitView>(*this, window, events, options);
    }

    // Every view after the first shares the web process of one that is still there: the
    // engine would otherwise start a process of its own for each view. A related view takes
    // the context, settings and style sheet of the view it is made beside, all ours alike.
    WebKitWebView* newWebView() {
        if (!live_.empty())
            return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", live_.back(), nullptr));
        return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings_,
                                            "user-content-manager", content_, nullptr));
    }
    void viewMade(WebKitWebView* web, WebKitView* view) {
        ++views_;
        live_.push_back(web);
        byToken_.push_back(view);
    }
    void viewGone(WebKitWebView* web, WebKitView* view) {
        dropHeld(view);
        loadEnded(view);
        --views_;
        live_.erase(std::remove(live_.begin(), live_.end(), web), live_.end());
        // The next view starts a process of its own.
        if (live_.empty()) documentStarted_ = false;
        byToken_.erase(std::remove(byToken_.begin(), byToken_.end(), view), byToken_.end());
    }
    // A token no page can guess, for the messages of one view's observer.
    std::string newToken() {
        std::string token;
        for (int i = 0; i < 4; ++i) {
            char part[16];
            std::snprintf(part, sizeof part, "%08x", g_random_int());
            token += part;
        }
        return token;
    }
    void heightMessage(JSCValue* value);

    // A new web process starts the views' own loads one at a time until one of them has
    // started its document: two pages of a process that had shown nothing yet, whose first
    // loads went over together and the later page's started first, were both left without
    // a document, without an error and without a request reaching the server, the process
    // gone without a word, when the machine was busy. Once a document has started, loads go
    // over as they come. Only loads that start a document wait (pages of the web, the page
    // that sends a form); any other (a script address) goes at once and holds up no other.
    void startLoad(WebKitView* view, std::function<void()> load, bool startsDocument) {
        dropHeld(view);
        if (!startsDocument || documentStarted_) {
            load();
            loadEnded(view);
            return;
        }
        if (starting_ && starting_ != view) {
            held_.push_back({view, std::move(load)});
            return;
        }
        starting_ = view;
        load();
    }
    // A view has started a document: the process is up, the loads held go.
    void documentStarted() {
        documentStarted_ = true;
        starting_ = nullptr;
        std::deque<HeldLoad> held = std::move(held_);
        held_.clear();
        for (HeldLoad& h : held) h.load();
    }
    // View's own load ended before a document (failed, refused) or the view went: the next
    // view's load goes in its place.
    void loadEnded(WebKitView* view) {
        if (starting_ != view) return;
        starting_ = nullptr;
        if (held_.empty()) return;
        HeldLoad next = std::move(held_.front());
        held_.pop_front();
        starting_ = next.view;
        next.load();
    }
    // The web process ended: the next one starts as the first did.
    void processGone(WebKitView* view) {
        documentStarted_ = false;
        loadEnded(view);
    }

private:
    struct HeldLoad {
        WebKitView* view;
        std::function<void()> load;
    };
    void dropHeld(WebKitView* view) {
        held_.erase(std::remove_if(held_.begin(), held_.end(), [view](const HeldLoad& h) { return h.view == view; }),
                    held_.end());
    }

    // The engine's processes start with the first view, not with the program.
    void start() {
        if (context_) return;
        if (!InitGtk()) throw std::runtime_error("no X display in start the web engine");
        // The engine's GPU renderer would keep a shader cache in the user's cache folder;
        // the views draw in software anyway (see below). Read when processes start.
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
        // Nothing of what pages leave (cache, cookies, local storage, history) reaches the
        // disk: every page the program shows is loaded without history and without caching.
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
        context_ = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);
        webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        g_signal_connect(context_, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer) {
                             // Nothing a page offers is saved.
                             webkit_download_cancel(d);
                         }),
                         nullptr);

        settings_ = webkit_settings_new();
        // With acceleration a partial redraw of a view behind our content paints nothing.
        webkit_settings_set_hardware_acceleration_policy(settings_, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_allow_file_access_from_file_urls(settings_, FALSE);
        webkit_settings_set_allow_universal_access_from_file_urls(settings_, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings_, FALSE);
        webkit_settings_set_enable_developer_extras(settings_, FALSE);
        webkit_settings_set_enable_page_cache(settings_, FALSE);
        webkit_settings_set_enable_back_forward_navigation_gestures(settings_, FALSE);
        webkit_settings_set_enable_write_console_messages_to_stdout(settings_, FALSE);

        content_ = webkit_user_content_manager_new();
        WebKitUserStyleSheet* sheet =
            webkit_user_style_sheet_new(kNoScrollbars, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(content_, sheet);
        webkit_user_style_sheet_unref(sheet);
        g_signal_connect(content_, (std::string("script-message-received::") + kHeightChannel).c_str(),
                         G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
                             RunGuarded("web view height", [&] {
                                 static_cast<WebKitEngine*>(self)->heightMessage(
                                     webkit_javascript_result_get_js_value(result));
                             });
                         }),
                         this);
        webkit_user_content_manager_register_script_message_handler_in_world(content_, kHeightChannel, kHeightWorld);
    }

    WebKitWebContext* context_ = nullptr;
    WebKitSettings* settings_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    int views_ = 0;
    std::vector<WebKitWebView*> live_;  // the views there are, oldest first
    std::vector<WebKitView*> byToken_;
    bool documentStarted_ = false;    // a view of the current web process has started a document
    WebKitView* starting_ = nullptr;  // until then: the view whose own load went over
    std::deque<HeldLoad> held_;       // and the own loads of other views, in the order they came
};

void WebKitEngine::heightMessage(JSCValue* value) {
    // [token, height], from our own script world.
    if (!value || !jsc_value_is_array(value)) return;
    JSCValue* token = jsc_value_object_get_property_at_index(value, 0);
    JSCValue* height = jsc_value_object_get_property_at_index(value, 1);
    if (token && height && jsc_value_is_string(token) && jsc_value_is_number(height)) {
        char* text = jsc_value_to_string(token);
        for (WebKitView* view : byToken_)
            if (view->token() == text) view->heightChanged(jsc_value_to_int32(height));
        g_free(text);
    }
    if (token) g_object_unref(token);
    if (height) g_object_unref(height);
}

// ---- trampolines ----

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) {
    gboolean result = FALSE;
    RunGuarded("web view policy", [&] { result = static_cast<WebKitView*>(self)->decidePolicy(decision, type); });
    return result;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    RunGuarded("web view load", [&] { static_cast<WebKitView*>(self)->loadChanged(event); });
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) {
    RunGuarded("web view load", [&] { static_cast<WebKitView*>(self)->loadFailed(error); });
    return TRUE;  // no error page of the engine's own
}

void onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    RunGuarded("web view process", [&] { static_cast<WebKitView*>(self)->processGone(); });
}

gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
    gboolean result = TRUE;
    RunGuarded("web view wheel", [&] { result = static_cast<WebKitView*>(self)->scrolled(event); });
    return result;
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;  // pages get no context menu
}

GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;  // pages never open windows of their own
}

// ---- the view ----

WebKitView::WebKitView(WebKitEngine& engine, Window& window, WebViewEvents& events, const WebViewOptions& options)
    : engine_(engine), events_(events), options_(options) {
    web_ = engine_.newWebView();
    g_object_ref_sink(web_);
    const GdkRGBA background{((options_.backgroundRgb >> 16) & 0xFF) / 255.0, ((options_.backgroundRgb >> 8) & 0xFF) / 255.0,
                             (options_.backgroundRgb & 0xFF) / 255.0, 1.0};
    webkit_web_view_set_background_color(web_, &background);
    g_signal_connect(web_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(web_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(web_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(web_, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(web_, "context-menu", G_CALLBACK(onContextMenu), this);
    g_signal_connect(web_, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(web_, "web-process-terminated", G_CALLBACK(onProcessTerminated), this);
    gtk_widget_add_events(GTK_WIDGET(web_), GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    cancel_ = g_cancellable_new();
    child_ = HostGtkWidget(window, GTK_WIDGET(web_), ChildLayer::BehindContent);
    token_ = engine_.newToken();
    engine_.viewMade(web_, this);
}

WebKitView::~WebKitView() {
    *alive_ = false;
    alive_.reset();
    g_cancellable_cancel(cancel_);
    g_object_unref(cancel_);
    g_signal_handlers_disconnect_by_data(web_, this);
    webkit_web_view_stop_loading(web_);
    engine_.viewGone(web_, this);
    child_.reset();  // destroys the widget
    g_object_unref(web_);
}

void WebKitView::start(std::function<void()> load, bool startsDocument) {
    engine_.startLoad(this, std::move(load), startsDocument);
}

void WebKitView::post(std::function<void()> call) {
    MainLoop().Post([weak = std::weak_ptr<bool>(alive_), call = std::move(call)] {
        if (!weak.expired()) call();
    });
}

void WebKitView::navigate(const std::string& url, unsigned flags) {
    const std::string uri = Cp1252ToUtf8(url);
    WebKitURIRequest* request = webkit_uri_request_new(uri.c_str());
    if (flags & WebNoReadFromCache) {
        if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
            soup_message_headers_replace(headers, "Cache-Control", "no-cache");
            soup_message_headers_replace(headers, "Pragma", "no-cache");
        }
    }
    // A load under way ends without a document of its own; the new one reports.
    if (loading_) cancelled_ = true;
    ownLoad_ = true;
    carrier_ = false;
    const std::string scheme = schemeOf(uri);
    start([this, held = std::shared_ptr<WebKitURIRequest>(request, g_object_unref)] {
        webkit_web_view_load_request(web_, held.get());
    }, scheme == "http" || scheme == "https");
}

void WebKitView::postForm(const std::string& url, const std::vector<WebFormField>& fields, unsigned flags) {
    (void)flags;  // nothing a form sends is read from a cache
    if (loading_) cancelled_ = true;
    ownLoad_ = false;
    carrier_ = true;
    start([this, html = formCarrier(url, fields)] { webkit_web_view_load_html(web_, html.c_str(), "about:blank"); }, true);
}

gboolean WebKitView::decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const bool main = webkit_response_policy_decision_is_main_frame_main_resource(response);
        const guint status = webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(response));
        // What cannot be shown is never saved instead, and an error page of the server
        // counts as a failed load, like one that got no answer.
        if (!webkit_response_policy_decision_is_mime_type_supported(response) || (main && status >= 400)) {
            if (main) failed_ = true;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    auto* navigationDecision = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigationDecision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    const std::string utf8 = uri ? uri : "";
    bool own = ownLoad_ && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
               !webkit_navigation_action_is_redirect(action);
    if (own) ownLoad_ = false;
    if (carrier_ && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        // The carrier page itself goes on unasked; its form's submission is our own load.
        if (utf8 == "about:blank") {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED) {
            carrier_ = false;
            own = true;
        }
    }
    // Pages of the web never reach the computer's files, and neither do addresses that
    // came from outside.
    if (schemeOf(utf8) == "file") {
        webkit_policy_decision_ignore(decision);
        if (own) engine_.loadEnded(this);
        return TRUE;
    }

    WebNavigation navigation;
    navigation.url = Utf8ToCp1252(utf8);
    const char* target = webkit_navigation_action_get_frame_name(action);
    const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        navigation.newWindow = true;
    } else if (!own && options_.linksInNewWindows && kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED && !target) {
        navigation.newWindow = true;
    } else if (!target && !webkit_navigation_action_is_redirect(action)) {
        // The engine does not say which frame a navigation is for. Our own loads, and what
        // the user did in the page (links, forms, history), are the document's own; a frame
        // loading its source is not, and neither is a script moving a frame on by itself.
        navigation.topLevel = own || kind != WEBKIT_NAVIGATION_TYPE_OTHER || webkit_navigation_action_is_user_gesture(action);
    }

    post([this, held = std::make_shared<HeldDecision>(decision), navigation, own] {
        const std::weak_ptr<bool> weak = alive_;
        const bool cancel = events_.beforeNavigate(navigation);
        // The window a page asks for is never opened here: the owner has opened the
        // address elsewhere if it wanted to.
        const bool use = !weak.expired() && !cancel && !navigation.newWindow;
        held->decide(use);
        // A load of ours that was refused never starts.
        if (own && !use && !weak.expired()) engine_.loadEnded(this);
    });
    return TRUE;
}

void WebKitView::loadChanged(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) {
        engine_.documentStarted();
        loading_ = true;
        failed_ = false;
        cancelled_ = false;
        pushedHeight_ = -1;  // a new document: its observer comes with its end
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED || !loading_) return;
    loading_ = false;
    if (carrier_) return;  // the carrier page has loaded; its form goes next
    if (cancelled_) {
        cancelled_ = false;
        return;
    }
    if (failed_) {
        post([this] { events_.documentComplete(true, 0); });
        return;
    }
    char script[512];
    std::snprintf(script, sizeof script, kStyleScript, options_.zeroMargins ? 1 : 0,
                  static_cast<unsigned>(options_.backgroundRgb & 0xFFFFFF));
    evaluate(script, [this](int height) { events_.documentComplete(false, height); });
    std::string observer(kObserverScript);
    observer.replace(observer.find("%s"), 2, token_);
    webkit_web_view_evaluate_javascript(web_, observer.c_str(), -1, kHeightWorld, nullptr, cancel_, nullptr, nullptr);
}

void WebKitView::loadFailed(GError* error) {
    engine_.loadEnded(this);
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        cancelled_ = true;
    else
        failed_ = true;
}

void WebKitView::processGone() { engine_.processGone(this); }

gboolean WebKitView::scrolled(GdkEventScroll* event) {
    int notches = 0;
    switch (event->direction) {
        case GDK_SCROLL_UP: notches = 1; break;
        case GDK_SCROLL_DOWN: notches = -1; break;
        case GDK_SCROLL_SMOOTH: {
            wheelRest_ -= event->delta_y;
            const double whole = std::trunc(wheelRest_);
            wheelRest_ -= whole;
            notches = static_cast<int>(whole);
            break;
        }
        default: break;
    }
    if (notches != 0) post([this, notches] { events_.wheel(notches); });
    return TRUE;
}

void WebKitView::scrollTo(int y) {
    const std::string script = "window.scrollTo(0, " + std::to_string(y) + ");";
    webkit_web_view_evaluate_javascript(web_, script.c_str(), -1, nullptr, nullptr, cancel_, nullptr, nullptr);
}

void WebKitView::requestScrollHeight() {
    // The page tells its height as it changes; only a page without the observer is asked.
    if (pushedHeight_ >= 0) {
        post([this, height = pushedHeight_] { events_.scrollHeightKnown(height); });
        return;
    }
    evaluate(kHeightScript, [this](int height) { events_.scrollHeightKnown(height); });
}

void WebKitView::evaluate(const std::string& script, std::function<void(int)> answer) {
    struct Pending {
        std::weak_ptr<bool> alive;
        std::function<void(int)> answer;
    };
    auto* pending = new Pending{alive_, std::move(answer)};
    webkit_web_view_evaluate_javascript(
        web_, script.c_str(), -1, nullptr, nullptr, cancel_,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> p(static_cast<Pending*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            int height = 0;
            if (value) {
                if (jsc_value_is_number(value)) height = jsc_value_to_int32(value);
                // One answer is kept for the program's life, and with it the script runtime
                // the engine runs in our process for the answers: it would otherwise be
                // torn down after every idle spell and made again, and its teardown runs
                // standard-library code of ours on objects of a library built without type
                // information, which the type checks of a sanitized build cannot follow.
                static JSCValue* keptAlive = static_cast<JSCValue*>(g_object_ref(value));
                (void)keptAlive;
                g_object_unref(value);
            }
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) g_error_free(error);
            if (cancelled || p->alive.expired()) return;
            RunGuarded("web view script", [&] { p->answer(std::max(0, height)); });
        },
        pending);
}

}  // namespace

std::unique_ptr<WebEngine> MakeWebKitEngine() { return std::make_unique<WebKitEngine>(); }

}  // namespace platform
