#pragma once
#include "gfx/MyGfx.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TMultilist;
class TCharselect;

// The symbol chooser: a borderless window listing every glyph of a bitmap font (the chat's
// emoticon font), one a row, from which the user picks one with the mouse or the keyboard.
// The window is an ordinary one that takes the focus, so that it hears the keys and closes
// when the user clicks elsewhere. Create with new, free with FreeObject.
class TCharselect : public TMyObject {
public:
    using TSelectEvent = std::function<void(TCharselect* sender, std::int32_t ch)>;

    // FontName names the font whose glyphs are listed; with a Prefix the background
    // picture and the list's layout key are Prefix + "_Symbol" and Prefix + "_List",
    // else "Symbol" and "List". The list's place comes from [Charselect] of the list key:
    // left, top, column width, height, bar colour. The window stays hidden until ShowAt.
    TCharselect(const std::string& fontName, TSelectEvent onSelect, const std::string& prefix);

    // Puts the window's top-left corner at the screen position, shows it and brings it to
    // the front.
    void ShowAt(std::int32_t x, std::int32_t y);
    bool IsShown() const;

    // Told the character of the chosen row, after the window has closed.
    TSelectEvent OnSelect;

    TMyfont* Font() const { return font_; }
    TMultilist* List() const { return list_; }
    TPaint* Painter() const { return painter_; }
    TForm* Form() const { return form_; }
    std::int32_t PaintWidth() const { return paintWidth_; }
    std::int32_t PaintHeight() const { return paintHeight_; }
    // The characters of the rows, top first.
    const std::string& Chars() const { return chars_; }
    // The last key-down was one of the chooser's keys, so the key press that follows it
    // picks nothing.
    bool HandledByKeyDown() const { return handledByKeyDown_; }

    // The window's key events and the list's clicks as the chooser takes them.
    void FormKeyDown(TForm* sender, std::uint16_t& key, std::uint32_t shift);
    void FormKeyPress(TForm* sender, char& key);
    void FormDeactivate(TForm* sender);
    void ListMouseDown(TMygfx* sender, TMouseEventKind kind, TShiftState shift, std::int32_t wheelSteps,
                       std::int32_t x, std::int32_t y, std::int32_t localX, std::int32_t localY, bool inside,
                       bool& handled);

protected:
    ~TCharselect() override;

private:
    // Closes the window and reports the character of Row; a row the list does not hold
    // (a font without glyphs gives none) reports nothing.
    void Choose(std::int32_t row);

    bool handledByKeyDown_ = false;
    TMyfont* font_ = nullptr;
    TMultilist* list_ = nullptr;
    TPaint* painter_ = nullptr;
    TForm* form_ = nullptr;
    std::int32_t paintWidth_ = 0;
    std::int32_t paintHeight_ = 0;
    std::string chars_;
};
