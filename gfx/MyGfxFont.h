#pragma once
#include "gfx/MyGfxBitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A bitmap font: one strip of glyphs for the characters 33..255 side by side, H rows
// high, with one advance a character.
class TMyfont {
public:
    // Reads a font entry body (after the width and height words). Raises for an entry
    // whose pixels are cut short; a short plane is completed with 0.
    static std::unique_ptr<TMyfont> FromEntry(const std::string& name, std::int32_t width, std::int32_t height,
                                              std::span<const std::uint8_t> body);
    ~TMyfont();
    TMyfont(const TMyfont&) = delete;
    TMyfont& operator=(const TMyfont&) = delete;

    const std::string& Name() const { return name_; }
    std::int32_t Index() const { return index_; }
    std::int32_t Height() const { return height_; }
    std::int32_t SpaceAdvance() const { return spaceAdvance_; }
    // 0 for characters below 33, which have no glyph.
    std::int32_t Advance(std::uint8_t c) const { return c > 32 ? advances_[c - 33] : 0; }
    std::int32_t GlyphOffset(std::uint8_t c) const { return c > 32 ? offsets_[c - 33] : 0; }
    TMybitmap& Strip() const { return *strip_; }

    // Draws with the top-left corner at (X, Y), clipped to ClipRect; returns the
    // advance of the whole text.
    std::int32_t DrawText(TMybitmap& dest, const TRect& clip, std::int32_t x, std::int32_t y, std::string_view text);
    std::int32_t DrawTextToPBitmap(TPBitmap& dest, const TRect& clip, std::int32_t x, std::int32_t y,
                                   std::string_view text);
    // Characters below 32 count 0 here although drawing moves them by a space.
    std::int32_t TextWidth(std::string_view text) const;

private:
    friend class TFonts;
    TMyfont() = default;
    template <class Target>
    std::int32_t Draw(Target& target, const TRect& clip, std::int32_t x, std::int32_t y, std::string_view text);

    BitmapRef strip_;
    std::string name_;
    std::int32_t index_ = -1;
    std::int32_t height_ = 0;
    std::array<std::int32_t, 223> advances_{};
    std::array<std::int32_t, 223> offsets_{};
    std::int32_t spaceAdvance_ = 0;
};

// The loaded fonts in load order (one instance, Fonts).
class TFonts {
public:
    TFonts() = default;
    TFonts(const TFonts&) = delete;
    TFonts& operator=(const TFonts&) = delete;

    // A font the program names itself: the loaded one of that name or a new one; a
    // font in neither the packs nor a plain file ends the program.
    TMyfont* GetFont(const std::string& name);
    // The same for names that come from text (markup of other users' lines): none
    // when no such font exists.
    TMyfont* FindFont(const std::string& name);
    // The markup font number n ("font" + n), or Current when there is no such font.
    TMyfont* FontByNumber(int number, TMyfont* current);
    void Add(std::unique_ptr<TMyfont> font);
    std::int32_t Count() const { return static_cast<std::int32_t>(fonts_.size()); }
    TMyfont* At(std::int32_t index) const { return fonts_.at(static_cast<std::size_t>(index)).get(); }

private:
    TMyfont* Loaded(const std::string& lowerName) const;
    TMyfont* Load(const std::string& name, bool mustExist);
    std::vector<std::unique_ptr<TMyfont>> fonts_;
};

// Created by the graphics layer's start-up; never freed.
extern TFonts* Fonts;
TFonts& EnsureFonts();

// True when the packs hold Name + ".r32" or Name + ".f32".
bool GfxExists(const std::string& name);
