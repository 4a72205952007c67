#pragma once
#include "core/MyObject.h"
#include "gfx/MyGfx.h"
#include "platform/WebView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The maker's web pages inside the program's drawn windows: the browser control with its
// events (TMywebbrowser), the native view that holds it (TBrowserContainer), and the drawn
// element that shows a page with flicker-free reloads, its own history, command words in
// addresses and an optional drawn scroll bar (TBrowser). Main thread only.

class TBrowser;
class TMyError;
class TMyTimer;
class TScrollbar;

// ---- The engine, the system's browser and the error reporter --------------------------

// Where views are made; the program's main sets it and owns the engine. Without one no
// page is ever shown.
void SetWebEngine(platform::WebEngine* engine);
platform::WebEngine* WebEngine();

// Opens an address in the user's own web browser. The program's main leaves the default
// (xdg-open with the address as its one argument); tests record instead. Addresses handed
// to it never carry the user's keys: the command line is open to every user of the
// machine, and the page is not ours to trust.
using TLinkOpener = std::function<void(const std::string& url)>;
void SetLinkOpener(TLinkOpener opener);
// Only http and https addresses leave the program; anything else is dropped (false).
bool OpenLinkExternally(const std::string& url);

// Completes, stores and sends an error record; the lobby window sets it. While none is set
// a record is appended to the error log beside the program.
void SetWebErrorReporter(std::function<void(TMyError& record)> reporter);
// Hands a record to that reporter, or the error log.
void ReportWebError(TMyError& record);

// ---- Addresses --------------------------------------------------------------------------

// "{Login}" and "{Info}" (any case, every occurrence) replaced by the logged-on user's keys
// for the maker's pages; every value is percent-encoded where it may hold more than digits
// and letters. Text the values bring in is never replaced again.
std::string FillWebPlaceholders(std::string_view text);
// The placeholders taken out, for addresses that must not carry the user's keys.
std::string DropWebPlaceholders(std::string_view text);
// The lower-case host of an http or https address (without user part and port); empty for
// any other address. An address without a scheme counts as http.
std::string WebAddressHost(std::string_view url, bool schemeOptional = false);
// An http or https page of the maker's: on the host of the web address the logon gave
// (WebHost), or on the maker's domain (MakerWebDomain) or a host under it.
bool IsMakerAddress(std::string_view url);
// The placeholders filled for the maker's pages and taken out of any other address: the
// web key never goes to a host a page or server merely named.
std::string FillWebPlaceholdersFor(std::string_view url);
// Every "%" followed by two digits or capitals A-F replaced by that byte; anything else,
// "%4a" and a "%" too near the end among it, stays.
std::string PercentDecode(std::string_view text);
// The address with a fresh "Rand=" parameter, unless it holds one already.
std::string WithRand(const std::string& url);
// The address without its "?rand=" / "&rand=" parameter (any case).
std::string WithoutRand(const std::string& url);
// The address as an error record may hold it: every value after "Password=" (any case)
// is masked.
std::string MaskWebKey(std::string_view url);

// ---- The browser control ------------------------------------------------------------------

// One web view and its events; registered in the list of live browsers while it lives.
// Locked around each event it passes on, so a handler may release it.
class TMywebbrowser : public TMyObject, private platform::WebViewEvents {
public:
    // A view in the window of Form, hidden; none when there is no engine.
    TMywebbrowser(TForm& form, const platform::WebViewOptions& options);

    // Before a navigation; set Cancel to stop it.
    std::function<void(TMywebbrowser* sender, const platform::WebNavigation& navigation, bool& cancel)>
        OnBeforeNavigate;
    // The top-level document has loaded (Failed: the engine's error page took its place).
    std::function<void(TMywebbrowser* sender, bool failed, std::int32_t scrollHeight)> OnDocumentComplete;
    std::function<void(TMywebbrowser* sender, std::int32_t scrollHeight)> OnScrollHeight;
    std::function<void(TMywebbrowser* sender, std::int32_t notches)> OnWheel;

    platform::WebView* View() const { return view_.get(); }
    void Navigate(const std::string& url, unsigned flags);
    void PostForm(const std::string& url, const std::vector<platform::WebFormField>& fields, unsigned flags);
    bool Busy() const { return view_ && view_->busy(); }

protected:
    ~TMywebbrowser() override;

private:
    bool beforeNavigate(const platform::WebNavigation& navigation) override;
    void documentComplete(bool failed, int scrollHeight) override;
    void scrollHeightKnown(int scrollHeight) override;
    void wheel(int notches) override;

    std::unique_ptr<platform::WebView> view_;
};

// The browsers alive now, oldest first.
const std::vector<TMywebbrowser*>& LiveBrowsers();

// The native view that holds one browser: made disabled and hidden in the element's form.
class TBrowserContainer {
public:
    TBrowserContainer(TForm& form, const platform::WebViewOptions& options);
    ~TBrowserContainer();
    TBrowserContainer(const TBrowserContainer&) = delete;
    TBrowserContainer& operator=(const TBrowserContainer&) = delete;

    TMywebbrowser* Browser() const { return browser_; }
    // The native view, none without an engine.
    platform::ChildView* Control() const;
    void SetEnabled(bool on);

private:
    TMywebbrowser* browser_ = nullptr;
};

// ---- The drawn web view ---------------------------------------------------------------------

// A web page shown in a drawn element. Layout [Section] Key = left, top, width, height,
// background colour (decimal 0x00BBGGRR), "TRUE" (links open new windows), "TRUE" (zero
// margins). A page loads when the element is asked to show and appears only once it has
// loaded; a reload loads into a second, hidden view and swaps it in when done, and a page
// that fails to load leaves the previous one on screen.
class TBrowser : public TMygfxContainer {
public:
    static constexpr unsigned DefaultFlags = platform::WebNoHistory | platform::WebNoReadFromCache |
                                             platform::WebNoWriteToCache;
    static constexpr unsigned ReloadFlags = platform::WebNoHistory | platform::WebNoReadFromCache;
    static constexpr std::int32_t ScrollStep = 16;

    // RefreshSeconds > 0 reloads the page that often while it shows. Not shown yet.
    TBrowser(TMygfx* parent, const std::string& section, const std::string& key, std::int32_t refreshSeconds);

    bool HasScrollbar = true;
    std::int32_t ScrollbarTop = 0;
    std::int32_t ScrollbarGap = 4;
    // A click on a link of a shown page goes to the user's own browser (banners).
    bool LinksExternal = false;
    unsigned NavigateFlags = DefaultFlags;
    // A new page has been shown.
    std::function<void(TBrowser* sender)> OnLoaded;
    // The page asked for a new window; set Cancel to keep the address from opening in the
    // user's own browser.
    std::function<void(TBrowser* sender, bool& cancel)> OnNewWindow;
    // The page navigated to the close command word.
    std::function<void(TBrowser* sender)> OnClose;

    // Clears the history; a non-empty address becomes the view's, to load at once when the
    // view is wanted. With fields every load of it sends them as a form (POST).
    void Navigate(const std::string& url, std::vector<platform::WebFormField> fields = {});
    void Reload();

    void Show() override;
    void Hide() override;
    void ShowHook() override;
    void HideHook() override;

    const std::string& Url() const { return url_; }
    const std::vector<platform::WebFormField>& PostFields() const { return postFields_; }
    bool Loaded() const { return loaded_; }
    bool LoadingFirst() const { return loadingFirst_; }
    bool Wanted() const { return wanted_; }
    bool ErrorPage() const { return errorPage_; }
    std::int32_t RefreshSeconds() const { return refreshSeconds_; }
    bool NewWindowLinks() const { return newWindowLinks_; }
    bool ZeroMargins() const { return zeroMargins_; }
    TColor BackColor() const { return backColor_; }
    const std::string& Section() const { return section_; }
    const std::vector<std::string>& History() const { return history_; }
    TBrowserContainer* ShownContainer() const { return shown_.get(); }
    TBrowserContainer* LoadingContainer() const { return loading_.get(); }
    TScrollbar* Scrollbar() const { return scrollbar_; }
    TMyTimer* ReloadTimer() const { return reloadTimer_; }
    TMyTimer* ScrollTimer() const { return scrollTimer_; }

protected:
    ~TBrowser() override;

private:
    TPaint* OwnPainter() const;
    void Load(unsigned flags);
    void BeforeNavigate(TMywebbrowser* sender, const platform::WebNavigation& navigation, bool& cancel);
    // The command words of an address; true when the navigation is to stop.
    bool CommandWords(TMywebbrowser* sender, const std::string& url, const platform::WebNavigation& navigation);
    void OpenWebform(std::int32_t width, std::int32_t height, const std::string& url, bool modal);
    void DocumentComplete(TMywebbrowser* sender, bool failed, std::int32_t scrollHeight);
    void SetScrollRange(std::int32_t scrollHeight, bool keepPosition);
    void Wheel(std::int32_t notches);
    void ScrollbarChange();
    // Puts the shown container on the element (or takes it off).
    void Attach(bool on);
    void ReportNavigateError(const std::string& url, unsigned flags);

    std::string section_;
    std::string url_;
    std::vector<platform::WebFormField> postFields_;
    std::int32_t refreshSeconds_ = 0;
    bool loaded_ = false;
    bool loadingFirst_ = false;
    bool wanted_ = false;
    bool errorPage_ = false;
    bool newWindowLinks_ = false;
    bool zeroMargins_ = false;
    TColor backColor_ = 0;
    TMyTimer* reloadTimer_ = nullptr;
    TMyTimer* scrollTimer_ = nullptr;
    TScrollbar* scrollbar_ = nullptr;
    std::unique_ptr<TBrowserContainer> shown_;
    std::unique_ptr<TBrowserContainer> loading_;
    std::vector<std::string> history_;
};
