/*
 * Builds the symbol chooser's window: a form with a painted background and a one-column list
 * holding each character from 33 to 255 that the font draws with a positive advance. The form's
 * keys and the list's left clicks all end in Choose, which closes the form and then reports the
 * row's character through OnSelect; chars_ holds the rows' characters top first, so row r stands
 * for chars_[r]. FormKeyDown flags the keys it used, so the key press that follows them picks
 * nothing.
 */
#include "gfx/ComponentsSymbols.h"

#include "gfx/ComponentsList.h"
#include "gfx/ComponentsTexts.h"
#include "gfx/Form.h"
#include "platform/VirtualKeys.h"

// ---- Symbol chooser --------------------------------------------------------------------

TCharselect::TCharselect(const std::string& fontName, TSelectEvent onSelect, const std::string& prefix)
    : OnSelect(std::move(onSelect)) {
    font_ = EnsureFonts().GetFont(fontName);
    form_ = new TForm();
    form_->OnKeyDown = [this](TForm* sender, std::uint16_t& key, std::uint32_t shift) { FormKeyDown(sender, key, shift); };
    form_->OnKeyPress = [this](TForm* sender, char& key) { FormKeyPress(sender, key); };
    // Set before the painter comes, which keeps it behind its own deactivation handling.
    form_->OnDeactivate = [this](TForm* sender) { FormDeactivate(sender); };
    const std::string background = prefix.empty() ? "Symbol" : prefix + "_Symbol";
    const std::string listKey = prefix.empty() ? "List" : prefix + "_List";
    painter_ = new TPaint(form_, background);
    paintWidth_ = painter_->Width();
    paintHeight_ = painter_->Height();

    TLayoutEntry entry("Charselect", listKey);
    const std::int32_t left = entry.NextInt(0);
    const std::int32_t top = entry.NextInt(0);
    const std::int32_t colWidth = entry.NextInt(0);
    const std::int32_t height = entry.NextInt(0);
    const std::int32_t barColour = entry.NextInt(0);
    // The list's layout: row height 0 takes the font's, sliding is off, bar style "up", and the
    // list key doubles as the scroll bar's picture prefix.
    const std::string layout = fontName + "," + std::to_string(left) + "," + std::to_string(top) + "," +
                               std::to_string(height) + ",0," + std::to_string(barColour) + ",false,up,false," + listKey;
    list_ = TMultilist::Create2(painter_, 1, layout, std::to_string(colWidth), "", "",
                                [this](TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY,
                                       bool inside, bool& handled) {
                                    ListMouseDown(sender, kind, shift, wheelSteps, x, y, localX, localY, inside, handled);
                                });
    // Characters the font draws with no width are left out. In the one-column list each cell
    // completes a row, so AddCell's result is not needed.
    for (int c = 33; c <= 255; ++c) {
        const auto ch = static_cast<std::uint8_t>(c);
        if (font_->Advance(ch) <= 0) continue;
        chars_ += static_cast<char>(ch);
        (void)list_->AddCell(std::string(1, static_cast<char>(ch)));
    }
    list_->Show();
}

// The list is freed before the painter it sits on, and the painter before the form.
TCharselect::~TCharselect() {
    FreeObject(list_);
    FreeObject(painter_);
    FreeObject(form_);
}

void TCharselect::ShowAt(std::int32_t x, std::int32_t y) {
    form_->SetBounds(x, y, form_->Width(), form_->Height());
    form_->Show();
    form_->BringToFront();
}

bool TCharselect::IsShown() const { return form_->Visible(); }

void TCharselect::Choose(std::int32_t row) {
    CallGuard guard(*this);
    // The form closes before anything is reported; if the chooser was asked to be freed meanwhile,
    // nothing is reported.
    form_->Close();
    if (ReleaseRequested()) return;
    if (row < 0 || row >= static_cast<std::int32_t>(chars_.size())) return;
    // Read as unsigned, so symbols above 127 report 128 .. 255 rather than negative values.
    const std::int32_t ch = static_cast<std::uint8_t>(chars_[static_cast<std::size_t>(row)]);
    if (OnSelect) OnSelect(this, ch);
}

void TCharselect::FormKeyDown(TForm*, std::uint16_t& key, std::uint32_t) {
    CallGuard guard(*this);
    handledByKeyDown_ = false;
    switch (key) {
        case platform::vk::Prior: list_->PageUp(); break;
        case platform::vk::Next: list_->PageDown(); break;
        case platform::vk::Down: list_->SetSelected(list_->Selected() + 1); break;
        case platform::vk::Up: list_->SetSelected(list_->Selected() - 1); break;
        case platform::vk::Escape: form_->Close(); break;
        case platform::vk::Return: Choose(list_->Selected()); break;
        default: return;
    }
    // A handled key is zeroed and flagged, so the key press that follows it picks nothing; any
    // other key returns early and leaves the flag false.
    key = 0;
    handledByKeyDown_ = true;
}

void TCharselect::FormKeyPress(TForm*, char& key) {
    CallGuard guard(*this);
    if (handledByKeyDown_) return;
    // The keyboard picks a symbol by its place in the list: character code k is row k.
    const std::int32_t k = static_cast<std::uint8_t>(key);
    // Code 1 picks row 0 and code 5 row 4; code 0 and codes past the last row pick nothing.
    if (k < 1 || k > static_cast<std::int32_t>(chars_.size())) return;
    Choose(k - 1);
}

void TCharselect::FormDeactivate(TForm*) {
    CallGuard guard(*this);
    form_->Close();
}

void TCharselect::ListMouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t, std::int32_t, bool, bool&) {
    // Only a press with the left button chooses.
    if (!(shift & ssLeft)) return;
    // The list has already selected the row under the pointer.
    Choose(list_->Selected());
}
