/*
 * Implements the hall's game-selection bars. TGameSelect sends each added game to one of three
 * TGameBars by how many came before it. Each bar divides its layout width into equal slots and
 * shows at most VisibleCount buttons. Every button's click goes to ButtonClick, which keeps
 * selected_ (1-based, 0 for none) in step with the buttons' down state and fires OnSelect.
 * SelectButton takes the same path with userClick_ false while it runs.
 */
#include "lobby/hall/GameSelect.h"

#include "gfx/NumberedItems.h"

#include <algorithm>

// ---- TGameButton ----------------------------------------------------------------------------

TGameButton::TGameButton(TMygfx* owner, const std::string& section, const std::string& key, const std::string& image,
                         TNotifyEvent onClick, std::int32_t width)
    : TRollover(owner, "", "", image, std::move(onClick), -1), buttonWidth_(width) {
    SetWidth(width);
    // Centres the picture: a button 80 wide with a picture 48 wide puts it at 16.
    Images()->SetLeft((width - Images()->Width()) / 2);
    if (!section.empty()) LoadLayout(section, key);
}

void TGameButton::SetCaption(const std::string& text) {
    // When TakeCaption reports false, the size and the label stay as they were.
    if (!TakeCaption(text)) return;
    const std::int32_t pictureHeight = Images()->Height();
    // The height is the picture, the font's line and a 2-pixel gap between them.
    SetHeight(pictureHeight + CaptionFont->Height() + 2);
    // The label is capped at the button width less 4. With text 100 wide in an 80-wide button it
    // is 76 wide, at x = 2. The lower bound of 0 stops a negative width.
    const std::int32_t width = std::max(std::min(CaptionFont->TextWidth(text), buttonWidth_ - 4), 0);
    const std::int32_t x = (buttonWidth_ - width) / 2, y = pictureHeight + 2;
    // Always the scrolling kind: a caption that grows with the player count later scrolls
    // without making a new label.
    PlaceCaptionText(x, y, width, TText::KindMarquee);
}

// ---- TGameBar -------------------------------------------------------------------------------

TGameBar::TGameBar(TMygfx* owner, const std::string& section, const std::string& key, TNotifyEvent onSelect)
    : OnSelect(std::move(onSelect)) {
    SetParent(owner);
    TLayoutEntry entry(section, key);
    // Fields are read in order, each with its default: left, top, width, then the visible count
    // and the font name.
    const std::int32_t left = entry.NextInt(0), top = entry.NextInt(0), width = entry.NextInt(10);
    visibleCount_ = entry.NextInt(10);
    font_ = EnsureFonts().GetFont(entry.NextText());
    SetPosition(left, top);
    SetWidth(width);
    // A bar that shows no button has no slot width to divide.
    buttonWidth_ = visibleCount_ > 0 ? width / visibleCount_ : 0;
}

TGameBar::~TGameBar() {
    for (TGameButton* button : buttons_) FreeObject(button);
}

TGameButton* TGameBar::AddButton(const std::string& image, const std::string& caption, std::int32_t tag) {
    auto* button = new TGameButton(this, "", "", image, {}, buttonWidth_);
    button->OnClick = [this](TMyObject* sender) { ButtonClick(static_cast<TGameButton*>(sender)); };
    button->CaptionFont = font_;
    buttons_.push_back(button);
    // Only the first button is pressed on and counted as selected here, without calling OnSelect.
    if (buttons_.size() == 1) {
        button->SetDown(true);
        selected_ = 1;
    }
    button->Tag = tag;
    button->SetCaption(caption);
    // The bar's height follows the latest button.
    SetHeight(button->Height());
    // Every button is hidden, then the first min(count, visible) are placed, each centred in its
    // slot. For example, 100-wide slots and 80-wide buttons give x = i*100 + 10. Buttons past the
    // visible count stay hidden.
    for (TGameButton* each : buttons_) each->Hide();
    const std::int32_t shown = std::min(ButtonCount(), visibleCount_);
    for (std::int32_t i = 0; i < shown; ++i) {
        TGameButton* each = buttons_[std::size_t(i)];
        each->SetPosition(i * buttonWidth_ + (buttonWidth_ - each->Width()) / 2, 0);
        each->Show();
    }
    return button;
}

std::int32_t TGameBar::IndexOf(const TGameButton* button) const { return NumberOfItem(buttons_, button); }

void TGameBar::ButtonClick(TGameButton* button) {
    // The select handler may free the button or the whole bar; both go once it returns.
    CallGuard barGuard(*this);
    // A click on the already selected button fires OnSelect again without changing any down state.
    if (button && selected_ > 0 && GetButton(selected_) == button) {
        Notify(OnSelect, button);
        return;
    }
    for (TGameButton* each : buttons_) each->SetDown(false);
    const std::int32_t index = button ? IndexOf(button) : 0;
    // A null button or one this bar does not hold leaves every button up and fires no OnSelect.
    if (index == 0) {
        selected_ = 0;
        return;
    }
    selected_ = index;
    CallGuard buttonGuard(*button);
    Notify(OnSelect, button);
    // The button is held down only if it survived the handler: it was not marked for release and
    // is still in the bar.
    if (!button->ReleaseRequested() && IndexOf(button) != 0) button->SetDown(true);
}

void TGameBar::SelectButton(std::int32_t index) {
    CallGuard guard(*this);
    // The guard sets userClick_ to false for this call. Its destructor sets it back to true even
    // if ButtonClick throws.
    struct ProgramClick {
        bool& flag;
        explicit ProgramClick(bool& f) : flag(f) { flag = false; }
        ~ProgramClick() { flag = true; }
    } programClick(userClick_);
    ButtonClick(GetButton(index));
}

TGameButton* TGameBar::GetButton(std::int32_t index) const { return NumberedItem(buttons_, index); }

TGameButton* TGameBar::GetButtonByTag(std::int32_t tag) const { return GetButton(IndexOfTag(tag)); }

std::int32_t TGameBar::IndexOfTag(std::int32_t tag) const { return NumberOfTag(buttons_, tag); }

// ---- TGameSelect ----------------------------------------------------------------------------

TGameSelect::TGameSelect(TMygfx* owner, TNotifyEvent onSelect) {
    bar1_ = new TGameBar(owner, "Games", "GameBar1", onSelect);
    bar2_ = new TGameBar(owner, "Games", "GameBar2", onSelect);
    bar3_ = new TGameBar(owner, "Games", "GameBar3", std::move(onSelect));
}

TGameSelect::~TGameSelect() {
    // The bars are freed in the reverse order of their creation.
    FreeObject(bar3_);
    FreeObject(bar2_);
    FreeObject(bar1_);
}

void TGameSelect::AddGame(const std::string& caption, std::int32_t gameNumber) {
    // Games 0 to 6 go into the first bar, 7 to 13 into the second, and every later one into the
    // third.
    TGameBar* bar = count_ < PerBar ? bar1_ : count_ < 2 * PerBar ? bar2_ : bar3_;
    (void)bar->AddButton("G" + std::to_string(gameNumber) + "_POI", caption, gameNumber);
    ++count_;
}

TGameButton* TGameSelect::ButtonOfGame(std::int32_t gameNumber) const {
    for (const TGameBar* bar : {bar1_, bar2_, bar3_})
        if (TGameButton* button = bar->GetButtonByTag(gameNumber)) return button;
    return nullptr;
}

void TGameSelect::SetCaption(std::int32_t gameNumber, const std::string& text, std::int32_t players) {
    TGameButton* button = ButtonOfGame(gameNumber);
    if (!button) return;
    // Numbers 13 to 17 get their text alone, with no player count.
    const bool hallGame = gameNumber >= 13 && gameNumber <= 17;
    button->SetCaption(hallGame ? text : text + " (" + std::to_string(players) + ")");
}

void TGameSelect::SelectOnly(std::int32_t gameNumber) {
    for (TGameBar* bar : {bar1_, bar2_, bar3_})
        if (bar->IndexOfTag(gameNumber) < 0) bar->SelectButton(0);
}

void TGameSelect::Reset() { bar1_->SelectButton(0); }

void TGameSelect::SetParent(TMygfx* parent) {
    for (TGameBar* bar : {bar1_, bar2_, bar3_}) bar->SetParent(parent);
}

void TGameSelect::Show() {
    for (TGameBar* bar : {bar1_, bar2_, bar3_}) bar->Show();
}

void TGameSelect::Hide() {
    for (TGameBar* bar : {bar1_, bar2_, bar3_}) bar->Hide();
}
