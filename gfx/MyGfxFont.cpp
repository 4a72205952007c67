/*
 * Reads bitmap fonts from pack entries into one strip of glyphs with an advance and a strip offset
 * for each character, draws text from that strip into either kind of bitmap, and keeps the loaded
 * fonts in one global list. TFonts first looks a font up by its lowercased name and calls Load
 * only when it is missing, so each name is read once. GetFont and FindFont differ only in whether
 * a missing file ends the program. Draw is one template shared by both DrawText entry points, with
 * the strip's copy call chosen at compile time.
 */
#include "gfx/MyGfxFont.h"
#include "core/Exception.h"
#include "core/MyPack.h"
#include "gfx/MyGfxDetail.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

TFonts* Fonts = nullptr;

namespace {
constexpr std::int64_t kFontHeaderBytes = 226;  // reserved word, space advance, 223 advances
}  // namespace

using namespace MyGfxDetail;

// ---- Fonts --------------------------------------------------------------------------

TMyfont::~TMyfont() = default;

std::unique_ptr<TMyfont> TMyfont::FromEntry(const std::string& name, std::int32_t width, std::int32_t height,
                                            std::span<const std::uint8_t> body) {
    // Computed in 64 bits so that width times height times 4 cannot wrap before the size check. A
    // 100x20 strip needs 8000 pixel bytes, so its body must hold at least 8226.
    const std::int64_t pixelBytes = std::int64_t(width) * height * 4;
    const std::int64_t size = static_cast<std::int64_t>(body.size());
    if (size < kFontHeaderBytes + pixelBytes)
        throw Exception("Font entry " + name + " holds " + std::to_string(size) + " bytes, " + std::to_string(width) +
                        "x" + std::to_string(height) + " pixels need " + std::to_string(kFontHeaderBytes + pixelBytes));
    std::unique_ptr<TMyfont> font(new TMyfont());
    font->name_ = lowerCase(name);
    font->height_ = height;
    // Byte 2 follows the reserved word. The 223 advances fill bytes 3 through 225, the last header
    // byte.
    font->spaceAdvance_ = body[2];
    std::int32_t offset = 0;
    for (int i = 0; i < 223; ++i) {
        font->advances_[static_cast<std::size_t>(i)] = body[3 + static_cast<std::size_t>(i)];
        // Offsets are the running sum of the advances, so the glyphs lie side by side. Advances 5,
        // 7 and 4 put the third glyph at column 12.
        font->offsets_[static_cast<std::size_t>(i)] = offset;
        offset += font->advances_[static_cast<std::size_t>(i)];
    }
    font->strip_ = TMybitmap::Create(width, height);
    if (pixelBytes)
        std::memcpy(font->strip_->Pixels(), body.data() + kFontHeaderBytes, static_cast<std::size_t>(pixelBytes));
    // Any bytes beyond the pixels are read as the mask's plane. The blend table is built before
    // the mask is added.
    if (size > kFontHeaderBytes + pixelBytes) {
        GreatBitmap->BuildBlendTable();
        font->strip_->AddEmptyMask();
        copyPlane(font->strip_->Mask()->PlaneData(), std::int64_t(width) * height,
                  body.subspan(static_cast<std::size_t>(kFontHeaderBytes + pixelBytes)));
    }
    return font;
}

template <class Target>
std::int32_t TMyfont::Draw(Target& dest, const TRect& clip, std::int32_t x, std::int32_t y, std::string_view text) {
    const std::int32_t startX = x;
    TMybitmap& strip = *strip_;
    for (const char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        // A space fills its cell with the strip's back colour when the strip has one, clipped like
        // a glyph. Other control characters only move the pen.
        if (c == 32) {
            if (strip.BackPixel()) {
                const TRect r{std::max(x, clip.Left), std::max(y, clip.Top), std::min(x + spaceAdvance_, clip.Right),
                              std::min(y + height_, clip.Bottom)};
                if (!r.IsEmpty()) dest.FillRect(r, strip.BackColor());
            }
            x += spaceAdvance_;
        } else if (c < 32) {
            x += spaceAdvance_;
        } else if (const std::int32_t a = Advance(c); a > 0) {
            const std::int32_t off = GlyphOffset(c);
            // l and r are columns in the strip. With x at 10, advance 6, clip left 12 and offset
            // 100, columns 102 to 106 land at 12 and the glyph's first two columns are cut off.
            const std::int32_t l = off + std::max(0, clip.Left - x), r = off + std::min(a, clip.Right - x);
            const std::int32_t t = std::max(0, clip.Top - y), b = std::min(height_, clip.Bottom - y);
            if (l < r && t < b) {
                // Chosen at compile time: a TPBitmap target needs its own copy call.
                if constexpr (std::is_same_v<Target, TPBitmap>)
                    strip.KeyedRectToPBitmap(l, t, r, b, dest, std::max(x, clip.Left), std::max(y, clip.Top));
                else
                    strip.KeyedRectTo(l, t, r, b, dest, std::max(x, clip.Left), std::max(y, clip.Top));
            }
            x += a;
        }
    }
    // The pen's travel, counting clipped glyphs and control characters.
    return x - startX;
}

std::int32_t TMyfont::DrawText(TMybitmap& dest, const TRect& clip, std::int32_t x, std::int32_t y,
                               std::string_view text) {
    return Draw(dest, clip, x, y, text);
}

std::int32_t TMyfont::DrawTextToPBitmap(TPBitmap& dest, const TRect& clip, std::int32_t x, std::int32_t y,
                                        std::string_view text) {
    return Draw(dest, clip, x, y, text);
}

std::int32_t TMyfont::TextWidth(std::string_view text) const {
    std::int32_t w = 0;
    for (const char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        w += c == 32 ? spaceAdvance_ : Advance(c);
    }
    return w;
}

TFonts& EnsureFonts() {
    if (!Fonts) Fonts = new TFonts();
    return *Fonts;
}

TMyfont* TFonts::Loaded(const std::string& lowerName) const {
    for (const auto& f : fonts_)
        if (f->Name() == lowerName) return f.get();
    return nullptr;
}

TMyfont* TFonts::GetFont(const std::string& name) {
    // The lookup uses the lowercased name that FromEntry stores, so names differing only in case
    // share one font.
    if (TMyfont* f = Loaded(lowerCase(name))) return f;
    return Load(name, true);
}

TMyfont* TFonts::FindFont(const std::string& name) {
    if (TMyfont* f = Loaded(lowerCase(name))) return f;
    return Load(name, false);
}

TMyfont* TFonts::FontByNumber(int number, TMyfont* current) {
    // Number 3 looks for font3. A missing one keeps the caller's current font instead of failing.
    TMyfont* f = FindFont("font" + std::to_string(number));
    return f ? f : current;
}

void TFonts::Add(std::unique_ptr<TMyfont> font) {
    // The index is set before the push, so it equals the font's position and At(Index()) returns
    // the same font.
    font->index_ = Count();
    fonts_.push_back(std::move(font));
}

TMyfont* TFonts::Load(const std::string& name, bool mustExist) {
    // The great bitmap must exist before FromEntry runs, since FromEntry may build its blend
    // table.
    EnsureGreatBitmap();
    const std::string fileName = withExtension(name, ".f32");
    const EntrySource at = locate(fileName);
    if (!at.found()) {
        if (mustExist) fileNotFound(fileName);
        return nullptr;
    }
    const ScratchBody entry(at);
    std::unique_ptr<TMyfont> font = TMyfont::FromEntry(name, entry.Width, entry.Height, entry.Bytes);
    TMyfont* f = font.get();
    Add(std::move(font));
    return f;
}

bool GfxExists(const std::string& name) { return Mypacks().Exists(name + ".r32") || Mypacks().Exists(name + ".f32"); }
