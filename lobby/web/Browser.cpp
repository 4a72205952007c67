/*
 * Hosts web pages inside the lobby. Free helpers build and clean page addresses, TMywebbrowser
 * wraps one engine view and forwards its events, TBrowserContainer owns such a browser, and
 * TBrowser is a drawn element that shows one. TBrowser keeps two containers: each load goes into a
 * hidden `loading_` one laid out at the element's size, and a page that completes without failure
 * replaces `shown_`, which is attached to the element. Every navigation a page starts passes
 * through CommandWords, which turns command words in the address into actions and keeps a back
 * history of top-level addresses. SetWebEngine must come before any view is made; without an
 * engine, browsers get no view and loads return at once.
 */
#include "lobby/web/Browser.h"

#include "core/MyError.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyLookup.h"
#include "lobby/net/User.h"
#include "lobby/web/Webform.h"
#include "platform/UserBrowser.h"

#include <algorithm>
#include <exception>
#include <random>
#include <utility>

namespace {

// Set by SetWebEngine; while null, TMywebbrowser gets no view, so Navigate and PostForm do nothing
// and TBrowser::Load returns before making anything.
platform::WebEngine* gEngine = nullptr;
// When set, replaces the system browser for every address OpenLinkExternally lets through.
TLinkOpener gOpener;
// When set, replaces writing to "Errorlog.txt" for every record passed to ReportWebError.
std::function<void(TMyError&)> gReporter;
// Every constructed TMywebbrowser until its destructor runs, in construction order.
std::vector<TMywebbrowser*> gLiveBrowsers;

// ASCII letters only; other bytes, Windows-1252 letters included, stay as they are, so the length
// never changes and an index into the lowered copy is also an index into the original.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view lowerWord) {
    if (text.size() - at < lowerWord.size()) return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i)
        if (lowerAscii(text[at + i]) != lowerWord[i]) return false;
    return true;
}

// Recognises '0'-'9' and upper-case 'A'-'F'; any other character, lower-case letters included,
// gives -1, and PercentDecode then copies the '%' as written.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A decimal number as the address gives it; anything else is 0.
std::int32_t decimalOr0(std::string_view text) {
    // Nine digits at most keep the value within int32: 999999999 is below 2147483647. "400" gives
    // 400; "", "4a" and "1234567890" give 0.
    if (text.empty() || text.size() > 9) return 0;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Seeded once from std::random_device on first use and shared by every WithRand call.
std::mt19937& randomSource() {
    static std::mt19937 source(std::random_device{}());
    return source;
}

// Only the first occurrence is removed, from both strings at the same index; this relies on Lower
// being the lowered copy of Address with the same length.
void eraseWord(std::string& address, std::string& lower, std::string_view word) {
    const std::size_t at = lower.find(word);
    if (at == std::string::npos) return;
    address.erase(at, word.size());
    lower.erase(at, word.size());
}

// 0x00BBGGRR, as layouts give colours, to the pages' 0x00RRGGBB.
std::uint32_t pageColour(TColor colour) {
    // Swaps the low and high bytes. Example: 0x000000FF becomes 0x00FF0000, and 0x00123456 becomes
    // 0x00563412.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace

// ---- The engine, the system's browser and the error reporter --------------------------

void SetWebEngine(platform::WebEngine* engine) { gEngine = engine; }
platform::WebEngine* WebEngine() { return gEngine; }

void SetLinkOpener(TLinkOpener opener) { gOpener = std::move(opener); }

bool OpenLinkExternally(const std::string& url) {
    // Only pages of the web go to the user's browser: an address from a page or the server
    // could otherwise name a local file or a program's own scheme.
    if (!startsWithNoCase(url, 0, "http://") && !startsWithNoCase(url, 0, "https://")) return false;
    // Once an opener is set, true means only that the address was handed to it.
    if (gOpener) {
        gOpener(url);
        return true;
    }
    return platform::OpenInUserBrowser(url);
}

void SetWebErrorReporter(std::function<void(TMyError& record)> reporter) { gReporter = std::move(reporter); }

// Without a reporter the record is appended to "Errorlog.txt" in the program's folder.
void ReportWebError(TMyError& record) {
    if (gReporter) {
        gReporter(record);
        return;
    }
    try {
        record.AppendToFile(ExeFolder() + "Errorlog.txt");
    } catch (const std::exception&) {
        // Without a log the record is lost; the view stays as it was either way.
    }
}

// ---- Addresses --------------------------------------------------------------------------

std::string FillWebPlaceholders(std::string_view text) {
    // Built again on every call, so a changed user id, web key, language or server shows in the
    // next address filled. The user id and web key are percent-encoded; language and server id go
    // in as they are.
    const std::string login = "UserID=" + PercentEncode(std::to_string(OwnUser.UserId)) + "&Password=" +
                              PercentEncode(WebKey) + "&Language=" + LanguageCode +
                              "&Server=" + std::to_string(ServerId);
    // The user record's own member value is never filled by the server; the logon reply's is.
    const bool member = OwnUser.Member != 0 || MemberFlag != 0;
    // Gender is "-1" when the own user's Kind is 0 and "0" for any other kind.
    const std::string info = "Alias=" + PercentEncode(SessionName) + "&Member=" +
                             PercentEncode(member ? "True" : "False") + "&Gender=" + (OwnUser.Kind == 0 ? "-1" : "0");
    std::string out;
    out.reserve(text.size());
    // The placeholders are matched in any letter case and anywhere in the text. Example:
    // "p?{Login}&x=1" becomes "p?UserID=...&Server=...&x=1"; a "{" starting neither word is
    // copied.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{' && startsWithNoCase(text, i, "{login}")) {
            out += login;
            i += 7;
        } else if (text[i] == '{' && startsWithNoCase(text, i, "{info}")) {
            out += info;
            i += 6;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Same scan as FillWebPlaceholders, removing each "{login}" and "{info}" so no login data goes
// with the address. Example: "p?{login}&a=1" becomes "p?&a=1".
std::string DropWebPlaceholders(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{' && startsWithNoCase(text, i, "{login}")) {
            i += 7;
        } else if (text[i] == '{' && startsWithNoCase(text, i, "{info}")) {
            i += 6;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string WebAddressHost(std::string_view url, bool schemeOptional) {
    std::size_t at = 0;
    if (startsWithNoCase(url, 0, "http://"))
        at = 7;
    else if (startsWithNoCase(url, 0, "https://"))
        at = 8;
    else if (!schemeOptional || url.find("://") != std::string_view::npos)
        return {};
    // The engine reads a backslash as a slash: "http://a\@b/" is a page of a.
    std::string_view authority = url.substr(at);
    // The authority ends at the first '/', '\\', '?' or '#', or at the end of the text.
    authority = authority.substr(0, std::min(authority.find_first_of("/\\?#"), authority.size()));
    if (const std::size_t user = authority.rfind('@'); user != std::string_view::npos) authority.remove_prefix(user + 1);
    std::string_view host = authority;
    // A bracketed IPv6 host keeps its brackets and drops the port: "[::1]:80" gives "[::1]";
    // without a closing ']' the whole rest is taken.
    if (!host.empty() && host.front() == '[') {
        host = host.substr(0, std::min(host.find(']'), host.size() - 1) + 1);
    } else {
        host = host.substr(0, std::min(host.find(':'), host.size()));
    }
    return lowerAscii(host);
}

// True for the host of WebHost (read with the scheme optional) and for MakerWebDomain and its
// subdomains; an address whose host cannot be read is never a maker's.
bool IsMakerAddress(std::string_view url) {
    const std::string host = WebAddressHost(url);
    if (host.empty()) return false;
    if (const std::string web = WebAddressHost(WebHost, true); !web.empty() && host == web) return true;
    const std::string domain = MakerWebDomain();
    if (domain.empty()) return false;
    return host == domain ||
           (host.size() > domain.size() + 1 && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
            host[host.size() - domain.size() - 1] == '.');
}

std::string FillWebPlaceholdersFor(std::string_view url) {
    return IsMakerAddress(url) ? FillWebPlaceholders(url) : DropWebPlaceholders(url);
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The "Rand=" test is case-sensitive. Example: "a?b=1" becomes "a?b=1&Rand=12345", and "a" becomes
// "a?Rand=12345"; an address already carrying "Rand=" is returned unchanged.
std::string WithRand(const std::string& url) {
    if (url.find("Rand=") != std::string::npos) return url;
    // The value lies between 0 and 2^30 - 2.
    std::uniform_int_distribution<std::int32_t> pick(0, (1 << 30) - 2);
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "Rand=" + std::to_string(pick(randomSource()));
}

// Removes only the first "rand" parameter, matched in any case after '?' or '&'; it is the form
// WithRand's value is stripped from before an address enters the history.
std::string WithoutRand(const std::string& url) {
    const std::string lower = lowerAscii(url);
    std::size_t at = lower.find("?rand=");
    if (at == std::string::npos) at = lower.find("&rand=");
    if (at == std::string::npos) return url;
    // Example: "x?rand=5&a=2" gives "x?a=2"; "x?a=2&Rand=5", having no '&' after the value, gives
    // "x?a=2".
    const std::size_t end = url.find('&', at + 1);
    if (end == std::string::npos) return url.substr(0, at);
    // "?rand=1&a=2" keeps its "?" for what follows.
    return url.substr(0, at + 1) + url.substr(end + 1);
}

// Every "password=" value, in any letter case, up to the next '&' becomes five stars, so error
// records never hold the web key. Example: "a?Password=abc&b=1" gives "a?Password=*****&b=1"; an
// empty value is left as it is.
std::string MaskWebKey(std::string_view url) {
    std::string out(url);
    // The text is lowered again on every pass because each replacement changes its length; moving
    // past the five stars keeps a search from starting inside them.
    for (std::size_t at = 0; (at = lowerAscii(out).find("password=", at)) != std::string::npos;) {
        at += 9;
        const std::size_t end = std::min(out.find('&', at), out.size());
        if (end > at) out.replace(at, end - at, "*****");
        at += 5;
    }
    return out;
}

// ---- The browser control ------------------------------------------------------------------

TMywebbrowser::TMywebbrowser(TForm& form, const platform::WebViewOptions& options) {
    // The view is given this browser so that its navigations and page events come back through the
    // members below.
    if (gEngine) view_ = gEngine->createView(form.Window(), *this, options);
    gLiveBrowsers.push_back(this);
}

// The view goes first, so no event of it can reach a browser already removed from the live list.
TMywebbrowser::~TMywebbrowser() {
    view_.reset();
    gLiveBrowsers.erase(std::remove(gLiveBrowsers.begin(), gLiveBrowsers.end(), this), gLiveBrowsers.end());
}

const std::vector<TMywebbrowser*>& LiveBrowsers() { return gLiveBrowsers; }

void TMywebbrowser::Navigate(const std::string& url, unsigned flags) {
    if (view_) view_->navigate(url, flags);
}

void TMywebbrowser::PostForm(const std::string& url, const std::vector<platform::WebFormField>& fields,
                             unsigned flags) {
    if (view_) view_->postForm(url, fields, flags);
}

bool TMywebbrowser::beforeNavigate(const platform::WebNavigation& navigation) {
    bool cancel = false;
    CallGuard guard(*this);
    if (OnBeforeNavigate) {
        // The handler is copied before the call, so it can clear or replace OnBeforeNavigate while
        // running, as the container's destructor does, without destroying the function being run.
        const auto handler = OnBeforeNavigate;
        handler(this, navigation, cancel);
    }
    return cancel;
}

void TMywebbrowser::documentComplete(bool failed, int scrollHeight) {
    CallGuard guard(*this);
    if (OnDocumentComplete) {
        const auto handler = OnDocumentComplete;
        handler(this, failed, scrollHeight);
    }
}

void TMywebbrowser::scrollHeightKnown(int scrollHeight) {
    CallGuard guard(*this);
    if (OnScrollHeight) {
        const auto handler = OnScrollHeight;
        handler(this, scrollHeight);
    }
}

void TMywebbrowser::wheel(int notches) {
    CallGuard guard(*this);
    if (OnWheel) {
        const auto handler = OnWheel;
        handler(this, notches);
    }
}

// The view starts disabled; TBrowser::Attach enables it only while it is the page attached to a
// shown element.
TBrowserContainer::TBrowserContainer(TForm& form, const platform::WebViewOptions& options)
    : browser_(new TMywebbrowser(form, options)) {
    SetEnabled(false);
}

TBrowserContainer::~TBrowserContainer() {
    // The browser may be inside one of its events: it goes when that returns.
    browser_->OnBeforeNavigate = nullptr;
    browser_->OnDocumentComplete = nullptr;
    browser_->OnScrollHeight = nullptr;
    browser_->OnWheel = nullptr;
    if (platform::ChildView* control = Control()) control->setVisible(false);
    FreeObject(browser_);
}

// Null when the browser got no view, for example when no engine was set.
platform::ChildView* TBrowserContainer::Control() const {
    return browser_->View() ? &browser_->View()->view() : nullptr;
}

void TBrowserContainer::SetEnabled(bool on) {
    if (platform::WebView* view = browser_->View()) view->setEnabled(on);
}

// ---- The drawn web view ---------------------------------------------------------------------

TBrowser::TBrowser(TMygfx* parent, const std::string& section, const std::string& key, std::int32_t refreshSeconds)
    : section_(section), refreshSeconds_(refreshSeconds) {
    // The layout entry gives left, top, width, height, the background colour in 0x00BBGGRR and two
    // flags: links in new windows and zero margins.
    SetParent(parent);
    TLayoutEntry entry(section, key);
    const std::int32_t left = entry.NextInt(0), top = entry.NextInt(0);
    const std::int32_t width = entry.NextInt(0), height = entry.NextInt(0);
    backColor_ = static_cast<TColor>(entry.NextInt(0));
    newWindowLinks_ = entry.NextBool();
    zeroMargins_ = entry.NextBool();
    SetPosition(left, top);
    SetSize(width, height);
    if (refreshSeconds_ > 0) {
        // Only a positive refresh period makes a reload timer; ShowHook and DocumentComplete
        // enable it and HideHook disables it.
        reloadTimer_ = new TMyTimer();
        // Widened to 64 bits before multiplying by 1000 so a long period cannot overflow int32:
        // 3000000 seconds is 3000000000 ms.
        reloadTimer_->SetInterval(std::int64_t(refreshSeconds_) * 1000);
        reloadTimer_->OnTimer = [this](TMyTimer*) { Load(ReloadFlags); };
    }
}

TBrowser::~TBrowser() {
    FreeObject(reloadTimer_);
    FreeObject(scrollTimer_);
    if (scrollbar_) {
        scrollbar_->SetHolder(nullptr);
        FreeObject(scrollbar_);
    }
    SetControl(nullptr);
    loading_.reset();
    shown_.reset();
}

TPaint* TBrowser::OwnPainter() const { return dynamic_cast<TPaint*>(Painter()); }

void TBrowser::Navigate(const std::string& url, std::vector<platform::WebFormField> fields) {
    // History is cleared even for an empty address, which then loads nothing and keeps the old
    // `url_`.
    history_.clear();
    if (url.empty()) return;
    url_ = url;
    postFields_ = std::move(fields);
    errorPage_ = false;
    loaded_ = false;
    // While the element is not wanted the address is only stored; the next Show, with `loaded_`
    // false, starts the load.
    if (wanted_) Load(NavigateFlags);
}

// Goes through Navigate, so the back history is cleared and the load starts only while the element
// is wanted.
void TBrowser::Reload() { Navigate(url_); }

void TBrowser::Load(unsigned flags) {
    TPaint* painter = OwnPainter();
    TForm* form = painter ? painter->Form() : nullptr;
    if (url_.empty() || !form || !WebEngine()) return;
    // A container still busy loading is navigated again in place; an idle one, or none, is
    // replaced by a fresh hidden container.
    if (!loading_ || !loading_->Browser()->Busy()) {
        loading_.reset();
        platform::WebViewOptions options;
        options.linksInNewWindows = newWindowLinks_;
        options.zeroMargins = zeroMargins_;
        options.backgroundRgb = pageColour(backColor_);
        // The new view takes its options from the layout; the colour is converted because the
        // engine expects 0x00RRGGBB.
        loading_ = std::make_unique<TBrowserContainer>(*form, options);
        TMywebbrowser* browser = loading_->Browser();
        // Every handler captures `this`; TBrowserContainer's destructor clears them before freeing
        // the browser, so none can run for a container already gone.
        browser->OnBeforeNavigate = [this](TMywebbrowser* sender, const platform::WebNavigation& n, bool& cancel) {
            BeforeNavigate(sender, n, cancel);
        };
        browser->OnDocumentComplete = [this](TMywebbrowser* sender, bool failed, std::int32_t height) {
            DocumentComplete(sender, failed, height);
        };
        // Scroll height answers and wheel turns count only from the shown page; those of a page
        // still loading are dropped.
        browser->OnScrollHeight = [this](TMywebbrowser* sender, std::int32_t height) {
            if (shown_ && sender == shown_->Browser()) SetScrollRange(height, true);
        };
        browser->OnWheel = [this](TMywebbrowser* sender, std::int32_t notches) {
            if (shown_ && sender == shown_->Browser()) Wheel(notches);
        };
        // Laid out at the element's size while it loads, hidden, so its height is the
        // page's as it will show.
        if (platform::ChildView* control = loading_->Control()) {
            control->sendToBack();
            control->setBounds({OriginX(), OriginY(), Width(), Height()});
        }
    }
    // A failed earlier load says nothing about this one.
    errorPage_ = false;
    // Marks a load in progress; CommandWords treats every navigation until DocumentComplete as
    // part of this page's own loading.
    loadingFirst_ = true;
    // Each load gets a fresh Rand value in the address.
    const std::string address = WithRand(url_);
    try {
        if (postFields_.empty())
            loading_->Browser()->Navigate(address, flags);
        else
            loading_->Browser()->PostForm(address, postFields_, flags);
    } catch (const std::exception& e) {
        TMyError record;
        record.Description = e.what();
        record.CaptureStack();
        record.AddParameter("Browser.Url", MaskWebKey(address));
        record.AddParameter("Browser.Flags", std::to_string(flags));
        ReportWebError(record);
    }
}

void TBrowser::BeforeNavigate(TMywebbrowser* sender, const platform::WebNavigation& navigation, bool& cancel) {
    CallGuard guard(*this);
    // True cancels the navigation in the engine.
    cancel = CommandWords(sender, navigation.url, navigation);
}

bool TBrowser::CommandWords(TMywebbrowser* sender, const std::string& url, const platform::WebNavigation& navigation) {
    // The address as the page named it: its placeholders are filled only where it goes to
    // one of the maker's pages, and only once.
    std::string address = url;
    std::string lower = lowerAscii(address);
    (void)sender;

    // The command words are searched in the lowered address, so they match in any letter case and
    // anywhere in it, and a navigation carrying one is cancelled, except for "cmdalert=".
    if (lower.find("cmdback=true") != std::string::npos) {
        // Example: history [A, B, C] leaves [A] and loads B in the shown page; with one entry or
        // none nothing happens, but the navigation is still cancelled.
        if (history_.size() > 1) {
            const std::string previous = history_[history_.size() - 2];
            history_.resize(history_.size() - 2);
            if (shown_) {
                try {
                    shown_->Browser()->Navigate(WithRand(previous), NavigateFlags);
                } catch (const std::exception&) {
                    // The page stays; going back is only a convenience of the page.
                }
            }
        }
        return true;
    }
    if (lower.find("cmdclose=true") != std::string::npos) {
        if (OnClose) {
            const auto handler = OnClose;
            handler(this);
        }
        return true;
    }
    // The alert text is everything after "cmdalert=" to the end of the filled address,
    // percent-decoded, with each "<br>" made a line break; the navigation itself is not cancelled.
    if (lower.find("cmdalert=") != std::string::npos) {
        const std::string filled = FillWebPlaceholdersFor(address);
        const std::size_t at = lowerAscii(filled).find("cmdalert=");
        std::string text = at == std::string::npos ? std::string() : PercentDecode(std::string_view(filled).substr(at + 9));
        for (std::size_t br; (br = text.find("<br>")) != std::string::npos;) text.replace(br, 4, "\r\n");
        if (TPaint* painter = OwnPainter()) MsgBox(painter, text, "System", MsgOk, mbOk);
        return false;
    }

    // While the first page loads, or when links stay inside, the view handles windows and history
    // itself; otherwise every top-level or new-window navigation goes to the user's browser.
    if (loadingFirst_ || !LinksExternal) {
        // Example: "p?cmdwindow=400,300&x=1" opens a 400 by 300 window on "p?&x=1"; a size of 0, a
        // missing comma or a non-number opens nothing but still cancels.
        if (const std::size_t at = lower.find("cmdwindow="); at != std::string::npos) {
            const std::size_t valueAt = at + 10;
            const std::size_t end = std::min(address.find('&', valueAt), address.size());
            const std::string value = address.substr(valueAt, end - valueAt);
            // Only "cmdwindow=W,H" is cut; the '&' after it stays.
            address.erase(at, end - at);
            lower.erase(at, end - at);
            const std::size_t comma = value.find(',');
            const std::int32_t width = decimalOr0(std::string_view(value).substr(0, comma));
            const std::int32_t height =
                comma == std::string::npos ? 0 : decimalOr0(std::string_view(value).substr(comma + 1));
            if (width > 0 && height > 0) {
                const bool modal = lower.find("{modal}") != std::string::npos;
                eraseWord(address, lower, "{modal}");
                const bool reuse = lower.find("{reuse}") != std::string::npos;
                eraseWord(address, lower, "{reuse}");
                const std::string filled = FillWebPlaceholdersFor(address);
                // With "{reuse}", an open web form whose address matches up to the '?' is
                // navigated to the new filled address and raised instead of opening another.
                TWebform* open = reuse ? FindWebform(filled.substr(0, filled.find('?'))) : nullptr;
                if (open) {
                    open->Browser()->Navigate(filled);
                    open->BringToFront();
                } else {
                    // The new window gets the address with its placeholders still in it; "{modal}"
                    // and "{reuse}" are already cut out.
                    OpenWebform(width, height, address, modal);
                }
            }
            return true;
        }
        // OnNewWindow may set Keep; otherwise the address goes to the user's browser with its
        // placeholders dropped, and the view never opens it.
        if (navigation.newWindow) {
            bool keep = false;
            if (OnNewWindow) {
                const auto handler = OnNewWindow;
                handler(this, keep);
            }
            if (!keep) OpenLinkExternally(DropWebPlaceholders(address));
            return true;
        }
        // Only top-level navigations enter the history, as the filled address without its Rand
        // value.
        if (navigation.topLevel) {
            const std::string bare = WithoutRand(FillWebPlaceholdersFor(address));
            const std::string bareLower = lowerAscii(bare);
            // Matching is in any letter case: reaching A again from [A, B, C] cuts the history to
            // [] before A is added, giving [A].
            for (std::size_t i = 0; i < history_.size(); ++i)
                if (lowerAscii(history_[i]) == bareLower) {
                    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(i), history_.end());
                    break;
                }
            history_.push_back(bare);
        }
        return false;
    }
    // A frame of a shown page loading by itself is no click of the user's.
    if (!navigation.topLevel && !navigation.newWindow) return false;
    // With placeholders dropped, no login data leaves the program; an address that is not http or
    // https is not opened at all.
    OpenLinkExternally(DropWebPlaceholders(address));
    return true;
}

void TBrowser::OpenWebform(std::int32_t width, std::int32_t height, const std::string& url, bool modal) {
    try {
        (void)TWebform::Create(this, width, height, url, modal);
    } catch (const std::exception& e) {
        // A window the page cannot have (one larger than its frame allows) is reported and
        // not opened; the page stays as it is.
        TMyError record;
        record.Description = e.what();
        record.CaptureStack();
        record.AddParameter("Webform.Url", MaskWebKey(url));
        record.AddParameter("Webform.Size", std::to_string(width) + "," + std::to_string(height));
        ReportWebError(record);
    }
}

void TBrowser::DocumentComplete(TMywebbrowser* sender, bool failed, std::int32_t scrollHeight) {
    CallGuard guard(*this);
    // A completion from the shown page only updates the scroll range; a failed one changes
    // nothing.
    if (shown_ && sender == shown_->Browser()) {
        // A page that moved on by itself (a link, a form) inside the view.
        if (!failed) SetScrollRange(scrollHeight, false);
        return;
    }
    // Completions of a container already replaced or freed are ignored.
    if (!loading_ || sender != loading_->Browser()) return;
    // Once a load has failed, its later completions are not shown either, until Load or Navigate
    // clears the flag; the old page stays in view.
    if (failed) errorPage_ = true;
    if (errorPage_) return;

    // The old page is freed only after the new one is attached, further below.
    std::unique_ptr<TBrowserContainer> old = std::move(shown_);
    shown_ = std::move(loading_);
    loadingFirst_ = false;
    if (wanted_ && refreshSeconds_ > 0 && reloadTimer_) reloadTimer_->SetEnabled(true);
    // The scroll bar is made once, with the first page shown, to the element's right; its look
    // comes from the layout's "List" key, "List" by default.
    if (HasScrollbar && !scrollbar_ && Parent()) {
        std::string prefix = GetLayoutEntry(section_, "List");
        if (prefix.empty()) prefix = "List";
        scrollbar_ = new TScrollbar(Parent(), Left() + Width() + ScrollbarGap, Top() + ScrollbarTop,
                                    Height() - ScrollbarTop, [this](TMyObject*) { ScrollbarChange(); }, prefix);
        scrollbar_->SetHolder(&scrollbar_);
        scrollbar_->PageStep = Height();
        scrollbar_->Step = ScrollStep;
        if (IsShowing()) scrollbar_->Show();
        if (scrollTimer_) scrollTimer_->SetEnabled(true);
    }
    SetScrollRange(scrollHeight, false);
    loaded_ = true;
    if (wanted_) {
        if (!Visible())
            TMygfxContainer::Show();
        else if (IsShowing())
            Attach(true);
    }
    // Freed after the new page is attached, so the element always has a page attached while it
    // shows.
    old.reset();
    if (OnLoaded) {
        const auto handler = OnLoaded;
        handler(this);
    }
}

void TBrowser::SetScrollRange(std::int32_t scrollHeight, bool keepPosition) {
    if (!scrollbar_) return;
    // Example: a 1000-pixel page in a 300-pixel element gives range 700 and 701 positions; a page
    // no taller than the element gives one position, 0.
    const std::int32_t range = std::max(0, scrollHeight - Height());
    const std::int32_t position = keepPosition ? std::min(scrollbar_->Position(), range) : 0;
    scrollbar_->SuppressChange();
    scrollbar_->SetCount(range + 1);
    scrollbar_->SuppressChange();
    scrollbar_->SetPosition(position);
}

void TBrowser::Wheel(std::int32_t notches) {
    // Positive notches scroll up: two notches move ScrollStep * 2 pixels towards the top.
    if (scrollbar_) scrollbar_->SetPosition(scrollbar_->Position() - notches * ScrollStep);
}

void TBrowser::ScrollbarChange() {
    // The view follows the bar; the bar's position is the pixel offset in the page.
    if (shown_ && shown_->Browser()->View()) shown_->Browser()->View()->scrollTo(scrollbar_->Position());
}

// Attaching makes the shown page's control the element's and enables it; detaching hides the
// current control and disables the shown page, which stays loaded for the next attach.
void TBrowser::Attach(bool on) {
    if (on && shown_ && shown_->Control()) {
        shown_->SetEnabled(true);
        SetControl(shown_->Control());
        return;
    }
    if (platform::ChildView* control = Control()) control->setVisible(false);
    if (shown_) shown_->SetEnabled(false);
    SetControl(nullptr);
}

// Marks the element wanted, so a load that completes later shows it.
void TBrowser::Show() {
    wanted_ = true;
    if (loaded_) {
        TMygfxContainer::Show();
        return;
    }
    // A first load already under way is not started again by every show of a parent.
    if (!loadingFirst_ || !loading_ || !loading_->Browser()->Busy()) Load(NavigateFlags);
}

void TBrowser::Hide() {
    wanted_ = false;
    TMygfxContainer::Hide();
}

// Each second the timer asks the shown page for its height; the answer comes back through
// OnScrollHeight and keeps the bar's position within the new range.
void TBrowser::ShowHook() {
    TMygfxContainer::ShowHook();
    if (scrollbar_) scrollbar_->Show();
    // A view without a scroll bar has no range to keep (banners, cameras never get one):
    // no timer. One whose bar comes with its first page starts measuring then.
    if (!scrollTimer_ && HasScrollbar) {
        scrollTimer_ = new TMyTimer();
        scrollTimer_->SetInterval(1000);
        scrollTimer_->OnTimer = [this](TMyTimer*) {
            if (shown_ && shown_->Browser()->View()) shown_->Browser()->View()->requestScrollHeight();
        };
        scrollTimer_->SetEnabled(scrollbar_ != nullptr);
    }
    if (loaded_) Attach(true);
    // On each show after a hide, a refreshing element enables its timer again and reloads at once.
    if (refreshSeconds_ > 0 && reloadTimer_ && !reloadTimer_->GetEnabled()) {
        reloadTimer_->SetEnabled(true);
        Load(ReloadFlags);
    }
}

void TBrowser::HideHook() {
    if (scrollbar_) scrollbar_->Hide();
    // The scroll timer is freed rather than stopped; the next ShowHook makes a new one.
    FreeObject(scrollTimer_);
    scrollTimer_ = nullptr;
    TMygfxContainer::HideHook();
    Attach(false);
    if (reloadTimer_) reloadTimer_->SetEnabled(false);
}
