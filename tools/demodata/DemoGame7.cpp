#include "scene/SceneWriters.h"
#include "scene/StoredBitmapFont.h"
#include "tools/demodata/DemoGames.h"
#include "tools/demodata/FontRasterizer.h"

#include <algorithm>
#include <memory>

namespace {

// The font of the players' names above the cars: DejaVu Sans Bold in white, its coverage as
// grey (the brightness is the glyph's cover), one cell a character in a grid of 16 columns
// and 14 rows for the characters 32..255.
DemoFile PlayerFont() {
    const RenderedFont strip =
        RenderFont({"PlayerFont", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 20, 0x00FFFFFF, true, {}});
    int cellW = strip.spaceAdvance;
    for (const std::uint8_t a : strip.advances) cellW = std::max<int>(cellW, a);
    const int cellH = strip.height, columns = 16, rows = 14;
    auto glyphs = std::make_shared<TPicture>();
    glyphs->Width = columns * cellW;
    glyphs->Height = rows * cellH;
    glyphs->Pixels.assign(static_cast<std::size_t>(glyphs->Width) * glyphs->Height, 0);
    TGlyphSheet sheet;
    sheet.CharWidth = cellW;
    sheet.CharHeight = cellH;
    int stripLeft = 0;
    for (int c = TGlyphSheet::kFirstChar; c <= TGlyphSheet::kLastChar; ++c) {
        const int i = c - TGlyphSheet::kFirstChar;
        const int width = c == 32 ? strip.spaceAdvance : strip.advances[static_cast<std::size_t>(c - 33)];
        const int left = (i % columns) * cellW, top = (i / columns) * cellH;
        if (c > 32) {
            for (int y = 0; y < cellH; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::size_t from = static_cast<std::size_t>(y) * strip.width + stripLeft + x;
                    const int level = strip.plane.empty() ? (strip.pixels[from] ? 32 : 0) : strip.plane[from];
                    const auto grey = static_cast<std::uint32_t>(level * 255 / 32);
                    glyphs->Pixels[static_cast<std::size_t>(top + y) * glyphs->Width + left + x] =
                        grey << 16 | grey << 8 | grey;
                }
            stripLeft += width;
        }
        sheet.CharRects.push_back({static_cast<float>(left) / static_cast<float>(glyphs->Width),
                                   static_cast<float>(top) / static_cast<float>(glyphs->Height),
                                   static_cast<float>(left + width) / static_cast<float>(glyphs->Width),
                                   static_cast<float>(top + cellH) / static_cast<float>(glyphs->Height)});
        sheet.CharWidths[static_cast<std::size_t>(i)] = width;
    }
    sheet.Glyphs = glyphs;
    return {"PlayerFont.glf", WriteGlf(sheet)};
}

}  // namespace

void DemoGame7(DemoGamePack& pack) { pack.files.push_back(PlayerFont()); }
