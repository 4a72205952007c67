/*
 * Runs a horizontal tab bar. Tabs with 1-based indexes sit in equal slots between a left and a
 * right scroll arrow, and only visibleCount_ of them are shown at a time, starting at firstShown_.
 * Adding, replacing, deleting and scrolling end in Arrange, which places the shown tabs, shows an
 * arrow only where tabs lie beyond it, and makes an arrow blink for blinking tabs hidden on its
 * side. Clicks and SelectTab both go through TabClick, which keeps one tab down and fires OnSelect
 * under guards, since the handler may free tabs or the bar.
 */
#include "gfx/ComponentsTabs.h"

#include "gfx/ComponentsTexts.h"
#include "gfx/NumberedItems.h"

#include <algorithm>

// ==== Tab bar ========================================================================
TBar::TBar(TMygfx* owner, const std::string& section, const std::string& key, TNotifyEvent onSelect)
    : OnSelect(std::move(onSelect)) {
    SetParent(owner);
    TLayoutEntry entry(section, key);
    const std::int32_t left = entry.NextInt(0), top = entry.NextInt(0), width = entry.NextInt(10);
    // A bar that shows no tab at all still stands, with its arrows.
    visibleCount_ = std::max(entry.NextInt(10), 0);
    const std::string fontName = entry.NextText();
    if (!fontName.empty()) font_ = EnsureFonts().GetFont(fontName);
    SetPosition(left, top);
    SetWidth(width);
    leftArrow_ = new TBlink(this, "", "", "Barle", [this](TMyObject*) { ScrollLeft(); }, -1);
    rightArrow_ = new TBlink(this, "", "", "Barrig", [this](TMyObject*) { ScrollRight(); }, -1);
    leftArrow_->SetLeft(0);
    rightArrow_->SetLeft(width - rightArrow_->Width());
    // The room between the arrows is split among the visible slots: width 300 with arrows 20 wide
    // leaves 260, and four slots make tabs 65 wide; a count of 0 or too little room gives 0.
    const std::int32_t room = width - rightArrow_->Width() - leftArrow_->Width();
    tabWidth_ = visibleCount_ > 0 ? std::max(room / visibleCount_, 0) : 0;
}

TBar::~TBar() {
    for (TBlink* tab : tabs_) FreeObject(tab);
    FreeObject(rightArrow_);
    FreeObject(leftArrow_);
}

TBlink* TBar::NewTab(const std::string& image, const std::string& caption, std::int32_t tag) {
    auto* tab = new TBlink(this, "", "", image, [this](TMyObject* sender) { TabClick(static_cast<TBlink*>(sender)); },
                           -1);
    // A slot narrower than the margin still gets a caption of one pixel: 0 would lift
    // the limit and a negative one make no sense.
    tab->SetMaxCaptionWidth(std::max(tabWidth_ - 4, 1));
    tab->CaptionFont = font_;
    tab->Tag = tag;
    tab->SetCaption(caption);
    return tab;
}

TBlink* TBar::AddTab(const std::string& image, const std::string& caption, std::int32_t tag) {
    TBlink* tab = NewTab(image, caption, tag);
    tabs_.push_back(tab);
    // Only the first tab the bar ever takes starts selected, as index 1. The flag stays set, so a
    // tab added after all the others were deleted is not selected.
    if (!tabAdded_) {
        tabAdded_ = true;
        tab->SetDown(true);
        selected_ = 1;
    }
    // While the left arrow's top is 0, the bar takes its height from this tab and centres both
    // arrows vertically on it.
    if (leftArrow_->Top() == 0) {
        SetHeight(tab->Height());
        leftArrow_->SetTop((Height() - leftArrow_->Height()) / 2);
        rightArrow_->SetTop((Height() - rightArrow_->Height()) / 2);
    }
    Arrange();
    return tab;
}

void TBar::ReplaceTab(std::int32_t index, const std::string& image, const std::string& caption) {
    TBlink* old = GetTab(index);
    if (!old) return;
    // The new tab takes the old one's tag, place, down state, visibility and slot before the old
    // one is freed.
    TBlink* tab = NewTab(image, caption, old->Tag);
    tab->SetPosition(old->Left(), old->Top());
    tab->SetDown(old->Down());
    if (old->Visible()) tab->Show();
    tabs_[std::size_t(index) - 1] = tab;
    FreeObject(old);
    Arrange();
}

void TBar::DeleteTab(std::int32_t index) {
    TBlink* tab = GetTab(index);
    if (!tab) return;
    CallGuard guard(*this);
    tabs_.erase(tabs_.begin() + (index - 1));
    FreeObject(tab);
    // Keeps selected_ on the same tab: deleting a tab before it shifts it down by one, and
    // deleting the selected tab selects the one before it.
    if (index < selected_) {
        --selected_;
    } else if (index == selected_) {
        selected_ = 0;
        SelectTab(index - 1);
        if (ReleaseRequested()) return;
    }
    const std::int32_t first = firstShown_;
    // A scrolled bar left with fewer than visibleCount_ tabs from firstShown_ steps back one. With
    // six tabs, four shown from 2 and one deleted, firstShown_ becomes 1. SetFirstShown then
    // arranges the tabs; when it moved nothing, Arrange runs here instead.
    if (firstShown_ > 0 && TabCount() - firstShown_ < visibleCount_) SetFirstShown(firstShown_ - 1);
    if (firstShown_ == first) Arrange();
}

void TBar::DeleteTabByTag(std::int32_t tag) { DeleteTab(IndexOfTag(tag)); }

TBlink* TBar::GetTab(std::int32_t index) const { return NumberedItem(tabs_, index); }

TBlink* TBar::GetTabByTag(std::int32_t tag) const { return GetTab(IndexOfTag(tag)); }

std::int32_t TBar::IndexOfTag(std::int32_t tag) const { return NumberOfTag(tabs_, tag); }

std::int32_t TBar::IndexOfCaption(const std::string& text) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i]->Caption() == text) return static_cast<std::int32_t>(i) + 1;
    return -1;
}

std::int32_t TBar::IndexOf(const TBlink* tab) const { return NumberOfItem(tabs_, tab); }

void TBar::SelectTab(std::int32_t index) {
    CallGuard guard(*this);
    // userClick_ is false while TabClick runs and becomes true again when SelectTab leaves,
    // however it leaves, so code run by OnSelect sees false for a selection made here.
    struct ProgramClick {
        bool& flag;
        explicit ProgramClick(bool& f) : flag(f) { flag = false; }
        ~ProgramClick() { flag = true; }
    } programClick(userClick_);
    TabClick(GetTab(index));
}

void TBar::TabClick(TBlink* tab) {
    // The select handler may free the tab or the whole bar; both go once it returns.
    CallGuard barGuard(*this);
    // A click on the tab that is already selected only fires OnSelect again; the down states stay
    // as they are.
    if (tab && selected_ > 0 && GetTab(selected_) == tab) {
        Notify(OnSelect, tab);
        return;
    }
    for (TBlink* each : tabs_) each->SetDown(false);
    if (!tab) {
        selected_ = 0;
        return;
    }
    // A tab no longer in the bar gives index 0 and selects nothing, although all tabs have already
    // been put up.
    const std::int32_t index = IndexOf(tab);
    if (index == 0) return;
    // selected_ is set before OnSelect, so the handler sees the new index. tabGuard keeps the tab
    // alive until the end, even if the handler frees it.
    selected_ = index;
    CallGuard tabGuard(*tab);
    Notify(OnSelect, tab);
    // Unless the handler took the tab out of the bar.
    if (!tab->ReleaseRequested() && IndexOf(tab) != 0) tab->SetDown(true);
}

void TBar::SetFirstShown(std::int32_t n) {
    // firstShown_ ranges over 0 .. TabCount - visibleCount_: with six tabs and four shown it may
    // be 0 to 2. ScrollRight relies on this check to stop at the end.
    if (n < 0 || n > TabCount() - visibleCount_) return;
    firstShown_ = n;
    Arrange();
}

void TBar::ScrollLeft() {
    if (firstShown_ > 0) SetFirstShown(firstShown_ - 1);
}

void TBar::ScrollRight() { SetFirstShown(firstShown_ + 1); }

void TBar::Arrange() {
    for (TBlink* tab : tabs_) tab->Hide();
    const std::int32_t last = std::min(TabCount(), firstShown_ + visibleCount_);
    for (std::int32_t i = firstShown_; i < last; ++i) {
        TBlink* tab = tabs_[std::size_t(i)];
        // Each shown tab is centred in its slot: with a 20-pixel arrow and 65-pixel slots, the
        // second slot starts at 85, and a tab 45 wide goes to 95.
        const std::int32_t slotLeft = leftArrow_->Width() + (i - firstShown_) * tabWidth_;
        tab->SetLeft(slotLeft + (tabWidth_ - tab->Width()) / 2);
        tab->Show();
    }
    if (firstShown_ + visibleCount_ < TabCount())
        rightArrow_->Show();
    else
        rightArrow_->Hide();
    if (firstShown_ > 0)
        leftArrow_->Show();
    else
        leftArrow_->Hide();
    UpdateArrowBlink();
}

void TBar::UpdateArrowBlink() {
    const auto anyBlinking = [this](std::int32_t from, std::int32_t to) {
        // The range is clipped to the tabs there are. The right arrow checks the hidden tabs after
        // the shown ones, the left arrow those before firstShown_.
        for (std::int32_t i = std::max(from, 0); i < std::min(to, TabCount()); ++i)
            if (tabs_[std::size_t(i)]->Blinking()) return true;
        return false;
    };
    // The arrows' own flags: a bar not shown yet keeps them right for when it is.
    if (rightArrow_->Visible()) {
        if (anyBlinking(firstShown_ + visibleCount_, TabCount()))
            rightArrow_->StartBlink();
        else
            rightArrow_->StopBlink();
    }
    if (leftArrow_->Visible()) {
        if (anyBlinking(0, firstShown_))
            leftArrow_->StartBlink();
        else
            leftArrow_->StopBlink();
    }
}
