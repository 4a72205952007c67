#pragma once
#include "gfx/Components.h"
#include "lobby/net/LobbyMessages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The lobby's two bars of web pages: each a tab bar whose tabs show web views or camera
// tiles, filled by the server. Main thread only.

class TBrowser;
class TCamera;
class TMygfx;

// One entry of a bar, at the index its tab carries as Tag: a web view or a camera tile.
struct TWebPage {
    TBrowser* View = nullptr;
    std::unique_ptr<TCamera> Camera;
};

class TWebViewBars {
public:
    // The bars "Htmlbar1" and "Htmlbar2" (section "Chat") on the page for web views;
    // camera tiles go on the page for cameras. OnSelect is the bars' tab handler.
    TWebViewBars(TMygfx* htmlPage, TMygfx* cameraPage, TNotifyEvent onSelect);
    ~TWebViewBars();
    TWebViewBars(const TWebViewBars&) = delete;
    TWebViewBars& operator=(const TWebViewBars&) = delete;

    // Bar 1 or 2; none for other numbers.
    TBar* Bar(std::int64_t number) const;
    std::vector<TWebPage>& Pages(std::int64_t number) { return pages_.at(static_cast<std::size_t>(number - 1)); }
    TMygfx* HtmlPage() const { return htmlPage_; }
    TMygfx* CameraPage() const { return cameraPage_; }

    // The server's new contents of one bar (other bar numbers change nothing). BarShown:
    // the lobby shows that bar's page now; it then shows the new selected entry.
    void Rebuild(const LobbyMessages::In::Gethtml& message, bool barShown);
    // Switches every camera of both bars on or off.
    void SetCameras(bool on);
    // Hides every entry that shows and both bars and pages; then, for a tab of either bar,
    // shows its entry on its page, and the bar with it. Answers the index of the last
    // entry that was hidden, or -1.
    std::int32_t Select(TBlink* tab);
    // The bar the tab belongs to (1 or 2), or 0.
    std::int32_t BarOf(const TBlink* tab) const;

private:
    void Clear(std::size_t bar);

    TMygfx* htmlPage_;
    TMygfx* cameraPage_;
    std::array<TBar*, 2> bars_{};
    std::array<std::vector<TWebPage>, 2> pages_;
};
