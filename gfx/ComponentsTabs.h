#pragma once
#include "gfx/ComponentsControls.h"
#include "gfx/MyGfx.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ==== Tab bar ========================================================================
// A row of tabs between a left and a right arrow: at most VisibleCount tabs show at a
// time and the arrows scroll through the rest. Each tab is a blinking button with a
// caption and the caller's Tag; one tab is selected (held down). Indexes are 1-based.
class TBar : public TMygfx {
public:
    // Placed by the layout entry Key of Section: left (0), top (0), width (10), visible
    // tabs (10), caption font (when named, it must exist). The bar takes its height
    // from its first tab. Not shown yet.
    TBar(TMygfx* owner, const std::string& section, const std::string& key, TNotifyEvent onSelect);

    // A new tab at the end with the picture Image. The very first tab ever added is
    // selected without an OnSelect.
    TBlink* AddTab(const std::string& image, const std::string& caption, std::int32_t tag);
    // A new tab in the place of tab Index, with its Tag, visibility and held-down state;
    // it does not blink.
    void ReplaceTab(std::int32_t index, const std::string& image, const std::string& caption);
    // Ignored out of range. Deleting the selected tab selects the one before it, with an
    // OnSelect; none when it was the first.
    void DeleteTab(std::int32_t index);
    void DeleteTabByTag(std::int32_t tag);
    // None out of range.
    TBlink* GetTab(std::int32_t index) const;
    TBlink* GetTabByTag(std::int32_t tag) const;
    std::int32_t TabCount() const { return static_cast<std::int32_t>(tabs_.size()); }
    // -1 when no tab has it; captions compare exactly.
    std::int32_t IndexOfTag(std::int32_t tag) const;
    std::int32_t IndexOfCaption(const std::string& text) const;
    // As a click on the tab, with UserClick false; out of range selects none.
    void SelectTab(std::int32_t index);
    // Accepted for 0 .. TabCount - VisibleCount only.
    void SetFirstShown(std::int32_t n);
    void ScrollLeft();
    void ScrollRight();
    // The click of every tab: re-clicking the selected tab fires OnSelect again.
    void TabClick(TBlink* tab);
    // Shows the tabs from FirstShown in their slots, the arrows where tabs are hidden,
    // and makes an arrow blink while a tab hidden on its side blinks.
    void Arrange();
    void UpdateArrowBlink();

    // Sender: the selected tab.
    TNotifyEvent OnSelect;

    // False while the program selects a tab, so OnSelect can tell a user's click.
    bool UserClick() const { return userClick_; }
    std::int32_t VisibleCount() const { return visibleCount_; }
    std::int32_t TabWidth() const { return tabWidth_; }
    TBlink* RightArrow() const { return rightArrow_; }
    TBlink* LeftArrow() const { return leftArrow_; }
    // 0: none.
    std::int32_t Selected() const { return selected_; }
    // 0-based.
    std::int32_t FirstShown() const { return firstShown_; }
    TMyfont* Font() const { return font_; }

protected:
    ~TBar() override;

private:
    TBlink* NewTab(const std::string& image, const std::string& caption, std::int32_t tag);
    // 1-based; 0 when the tab is not in the bar.
    std::int32_t IndexOf(const TBlink* tab) const;

    bool userClick_ = true;
    std::vector<TBlink*> tabs_;
    std::int32_t visibleCount_ = 10;
    std::int32_t tabWidth_ = 0;
    TBlink* rightArrow_ = nullptr;
    TBlink* leftArrow_ = nullptr;
    std::int32_t selected_ = 0;
    std::int32_t firstShown_ = 0;
    TMyfont* font_ = nullptr;
    bool tabAdded_ = false;
};
