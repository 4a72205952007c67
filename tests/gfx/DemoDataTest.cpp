/*
 * Checks that the demo pack made by the build holds the fonts and pictures the drawing layer
 * reads. Each font must have positive metrics and draw ink onto a canvas. TextWidth must also
 * report the same width that DrawText returns as its advance. font99 is measured and drawn with
 * punctuation rather than letters. The window pictures must load with a size and a transparent
 * top-left pixel, and the pack must also hold the settings and English text files.
 */
#include "gfx/MyGfx.h"

#include "core/MyPack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace demo_data_test {

// The demo pack that the build makes into build/data: the fonts and pictures the client
// names must be there and read as the drawing layer expects.
TEST(DemoData, PackHoldsReadableFontsAndPictures) {
    const std::string path = TAV_BINARY_DIR "/data/data.pac";
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is made by the build";
    Mypacks().Open(path);
    TFonts fonts;
    for (const char* name : {"font1", "font2", "font3", "font4", "font5", "font99"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(GfxExists(name));
        TMyfont* f = fonts.GetFont(name);
        EXPECT_GT(f->Height(), 8);
        EXPECT_GT(f->SpaceAdvance(), 0);
        EXPECT_GT(f->Advance(std::string(name) == "font99" ? '!' : 'A'), 0);
        BitmapRef canvas = TMybitmap::Create(200, f->Height());
        // DrawText returns the advance of the text it drew, which must equal TextWidth for the
        // same text.
        const int advance = f->DrawText(*canvas, {0, 0, 200, f->Height()}, 0, 0, std::string(name) == "font99" ? "!\"#" : "Tavaline");
        EXPECT_EQ(f->TextWidth(std::string(name) == "font99" ? "!\"#" : "Tavaline"), advance);
        int ink = 0;
        // Counts the nonzero pixels of the whole 200-pixel-wide canvas; more than ten shows that
        // glyphs were drawn.
        for (int i = 0; i < 200 * f->Height(); ++i) ink += canvas->Pixels()[i] != 0;
        EXPECT_GT(ink, 10);
    }
    EXPECT_NE(nullptr, fonts.GetFont("font5")->Strip().Mask());
    // font5 carries a mask and font1 does not.
    EXPECT_EQ(nullptr, fonts.GetFont("font1")->Strip().Mask());
    EXPECT_EQ(0, fonts.GetFont("font1")->Advance(0x81));  // unassigned in Windows-1252
    EXPECT_GT(fonts.GetFont("font1")->Advance(0x80), 0);  // the euro sign
    for (const char* name : {"Stdwindow", "Webwindow", "Splash"}) {
        SCOPED_TRACE(name);
        BitmapRef b = TMybitmap::CreateNamed(name);
        b->EnsureLoaded();
        EXPECT_GT(b->Width(), 0);
        EXPECT_TRUE(b->IsTransparentAt(0, 0) || std::string(name) == "Splash");
    }
    // The picture name matches in any letter case.
    EXPECT_NE(nullptr, TMybitmap::CreateNamed("stdwindow")->Mask());
    EXPECT_GE(Mypacks().IndexOf("settings.ini"), 0);
    EXPECT_GE(Mypacks().IndexOf("text-en.ini"), 0);
    Mypacks().Close(path);
}

}  // namespace demo_data_test
