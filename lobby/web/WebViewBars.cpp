/*
 * Keeps two tab bars and, for each bar, a list of entries whose index matches each tab's Tag.
 * Rebuild replaces one bar's tabs and entries from a server message. Select hides whatever shows,
 * then shows one tab's entry and moves its bar onto the web or camera page. Clear and Rebuild take
 * OnSelect off while they change tabs, so deleting or picking tabs there never calls the handler.
 */
#include "lobby/web/WebViewBars.h"

#include "lobby/web/Browser.h"
#include "lobby/web/Camera.h"

TWebViewBars::TWebViewBars(TMygfx* htmlPage, TMygfx* cameraPage, TNotifyEvent onSelect)
    : htmlPage_(htmlPage), cameraPage_(cameraPage) {
    bars_[0] = new TBar(htmlPage, "Chat", "Htmlbar1", onSelect);
    bars_[1] = new TBar(htmlPage, "Chat", "Htmlbar2", onSelect);
}

TWebViewBars::~TWebViewBars() {
    for (std::size_t i = 0; i < 2; ++i) {
        Clear(i);
        FreeObject(bars_[i]);
    }
}

TBar* TWebViewBars::Bar(std::int64_t number) const {
    // Bar 1 maps to index 0 and bar 2 to index 1; any other number, such as 0 or 3, gives nullptr.
    return number == 1 || number == 2 ? bars_[static_cast<std::size_t>(number - 1)] : nullptr;
}

std::int32_t TWebViewBars::BarOf(const TBlink* tab) const {
    for (std::size_t i = 0; i < 2; ++i)
        for (std::int32_t t = 1; t <= bars_[i]->TabCount(); ++t)
            if (bars_[i]->GetTab(t) == tab) return static_cast<std::int32_t>(i + 1);
    return 0;
}

void TWebViewBars::Clear(std::size_t bar) {
    TBar* b = bars_[bar];
    // Emptying the bar selects nothing on the way.
    const TNotifyEvent onSelect = std::move(b->OnSelect);
    b->OnSelect = nullptr;
    while (b->TabCount() > 0) b->DeleteTab(b->TabCount());
    b->OnSelect = onSelect;
    for (TWebPage& page : pages_[bar])
        if (page.View) FreeObject(page.View);
    pages_[bar].clear();
}

void TWebViewBars::Rebuild(const LobbyMessages::In::Gethtml& message, bool barShown) {
    TBar* bar = Bar(message.Bar);
    if (!bar) return;
    const std::size_t index = static_cast<std::size_t>(message.Bar - 1);
    // Everything shown is hidden first, because Clear is about to free those entries.
    if (barShown) Select(nullptr);
    Clear(index);
    for (const LobbyMessages::In::WebTile& tile : message.Tiles) {
        // A group whose picture the packs lack shows the forum picture; without that too
        // the groups from here on are dropped.
        const bool own = GfxExists(tile.Image + "on");
        if (!own && !GfxExists("forumon")) return;
        // The Tag is the entry's index before push_back, so the first tile gets 0; Select looks
        // the entry up by it.
        const auto tag = static_cast<std::int32_t>(pages_[index].size());
        bar->AddTab(own ? tile.Image : "forum", tile.Caption, tag);
        const std::string url = FillWebPlaceholdersFor(tile.Url);
        const std::string camera = FillWebPlaceholdersFor(tile.Camera);
        const auto refresh = static_cast<std::int32_t>(tile.RefreshSeconds);
        TWebPage page;
        if (!camera.empty()) {
            // The picture page takes the tile's Url and the text page takes its Camera address.
            page.Camera = std::make_unique<TCamera>(cameraPage_, "Chat", "Camera", "camera", url, camera, refresh);
        } else {
            page.View = new TBrowser(htmlPage_, "Chat", "Html", refresh);
            page.View->Navigate(url);
        }
        pages_[index].push_back(std::move(page));
    }
    // A return at a missing picture also skips this selection.
    if (!barShown || bar->TabCount() == 0) return;
    // If no tab is selected, tab 1 is selected without the handler, and Select shows it.
    if (bar->Selected() == 0) {
        const TNotifyEvent onSelect = std::move(bar->OnSelect);
        bar->OnSelect = nullptr;
        bar->SelectTab(1);
        bar->OnSelect = onSelect;
    }
    Select(bar->GetTab(bar->Selected()));
}

void TWebViewBars::SetCameras(bool on) {
    for (auto& list : pages_)
        for (TWebPage& page : list)
            if (page.Camera) page.Camera->SetOn(on);
}

std::int32_t TWebViewBars::Select(TBlink* tab) {
    // The index is within its own bar's list; the last one found across both bars wins.
    std::int32_t hidden = -1;
    for (auto& list : pages_)
        for (std::size_t i = 0; i < list.size(); ++i) {
            TWebPage& page = list[i];
            if (page.View && page.View->Wanted()) {
                page.View->Hide();
                hidden = static_cast<std::int32_t>(i);
            } else if (page.Camera && page.Camera->Shown()) {
                page.Camera->Hide();
                hidden = static_cast<std::int32_t>(i);
            }
        }
    // Both bars and both pages are hidden even when tab is null.
    bars_[0]->Hide();
    bars_[1]->Hide();
    htmlPage_->Hide();
    cameraPage_->Hide();

    const std::int32_t number = tab ? BarOf(tab) : 0;
    if (number == 0) return hidden;
    TBar* bar = bars_[static_cast<std::size_t>(number - 1)];
    std::vector<TWebPage>& list = pages_[static_cast<std::size_t>(number - 1)];
    // A Tag outside the list leaves everything hidden.
    if (tab->Tag < 0 || static_cast<std::size_t>(tab->Tag) >= list.size()) return hidden;
    TWebPage& page = list[static_cast<std::size_t>(tab->Tag)];
    if (page.View) {
        // The bar moves onto the page it shows with, so one bar switches between the web page and
        // the camera page.
        bar->SetParent(htmlPage_);
        htmlPage_->Show();
        page.View->Show();
    } else {
        bar->SetParent(cameraPage_);
        cameraPage_->Show();
        page.Camera->Show();
    }
    bar->Show();
    return hidden;
}
