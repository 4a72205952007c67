#pragma once
// The game hall's rows of game buttons: every registered game type as a button with its
// picture and a caption of its name and player count, in three bars, one button selected.
// Main thread only.
#include "gfx/Components.h"

#include <cstdint>
#include <string>
#include <vector>

// A push button of a fixed width: the picture centred in it and the caption always one
// scrolling line under it, capped at the width less 4. Otherwise a TRollover.
class TGameButton : public TRollover {
public:
    // Section empty: placed by the caller. Not shown yet.
    TGameButton(TMygfx* owner, const std::string& section, const std::string& key, const std::string& image,
                TNotifyEvent onClick, std::int32_t width);

    // The caption centred under the picture within the button's width.
    void SetCaption(const std::string& text) override;

    std::int32_t ButtonWidth() const { return buttonWidth_; }

protected:
    ~TGameButton() override = default;

private:
    std::int32_t buttonWidth_ = 0;
};

// A row of game buttons of equal width, VisibleCount of them shown; one is selected (held
// down). Indexes are 1-based.
class TGameBar : public TMygfx {
public:
    // Placed by the layout entry Key of Section: left (0), top (0), width (10), visible
    // buttons (10), font (which must exist). Not shown yet.
    TGameBar(TMygfx* owner, const std::string& section, const std::string& key, TNotifyEvent onSelect);

    // A new button at the end with the picture Image; the very first one is selected
    // without an OnSelect.
    TGameButton* AddButton(const std::string& image, const std::string& caption, std::int32_t tag);
    // The click of every button: re-clicking the selected one fires OnSelect again; none
    // releases every button.
    void ButtonClick(TGameButton* button);
    // As a click on the button, with UserClick false; out of range releases every button.
    void SelectButton(std::int32_t index);

    std::int32_t ButtonCount() const { return static_cast<std::int32_t>(buttons_.size()); }
    // None out of range.
    TGameButton* GetButton(std::int32_t index) const;
    TGameButton* GetButtonByTag(std::int32_t tag) const;
    // -1 when no button has it.
    std::int32_t IndexOfTag(std::int32_t tag) const;

    // Sender: the selected button.
    TNotifyEvent OnSelect;

    std::int32_t VisibleCount() const { return visibleCount_; }
    std::int32_t ButtonWidth() const { return buttonWidth_; }
    // 0: none.
    std::int32_t Selected() const { return selected_; }
    TMyfont* Font() const { return font_; }
    // False while the program selects a button, so OnSelect can tell a user's click.
    bool UserClick() const { return userClick_; }

protected:
    ~TGameBar() override;

private:
    std::int32_t IndexOf(const TGameButton* button) const;

    std::vector<TGameButton*> buttons_;
    std::int32_t visibleCount_ = 10;
    std::int32_t buttonWidth_ = 0;
    std::int32_t selected_ = 0;
    TMyfont* font_ = nullptr;
    bool userClick_ = true;
};

// The hall's three game bars ("GameBar1" .. "GameBar3" of the layout section "Games"):
// the first seven game types added go into the first bar, the next seven into the second,
// the rest into the third. Create with new, free with FreeObject; it frees its bars.
class TGameSelect : public TMyObject {
public:
    static constexpr std::int32_t PerBar = 7;

    TGameSelect(TMygfx* owner, TNotifyEvent onSelect);

    // The button of a game type: picture "G" + number + "_POI", tagged with the number.
    void AddGame(const std::string& caption, std::int32_t gameNumber);
    // The caption of a game's button: Text and the players in brackets, Text alone for the
    // hall games (13 to 17), which have no tables to count.
    void SetCaption(std::int32_t gameNumber, const std::string& text, std::int32_t players);
    // Releases the buttons of every bar that does not hold the game.
    void SelectOnly(std::int32_t gameNumber);
    // Releases the buttons of the first bar.
    void Reset();
    void SetParent(TMygfx* parent);
    void Show();
    void Hide();

    std::int32_t Count() const { return count_; }
    TGameBar* Bar1() const { return bar1_; }
    TGameBar* Bar2() const { return bar2_; }
    TGameBar* Bar3() const { return bar3_; }
    // The button of a game in whichever bar holds it; none when no bar does.
    TGameButton* ButtonOfGame(std::int32_t gameNumber) const;

protected:
    ~TGameSelect() override;

private:
    std::int32_t count_ = 0;
    TGameBar* bar1_ = nullptr;
    TGameBar* bar2_ = nullptr;
    TGameBar* bar3_ = nullptr;
};
