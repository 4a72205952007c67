#include "gfx/Components.h"

#include "gfx/Form.h"
#include "platform/HeadlessWindowBackend.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/support/GfxFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace components_paint_test {

// Buttons, labels and the progress bar painting themselves on the painter of a headless
// form, as they do in the client.

namespace {

// Every character 33..126 4 pixels wide and 6 high; the first column of a glyph is empty,
// its other pixels hold 0x100000 plus the character.
constexpr int kAdvance = 4, kHeight = 6;
constexpr std::uint32_t kGlyph = 0x100000;
constexpr std::uint32_t kHover = 0x00AA0000, kNormal = 0x00BB0000, kBar = 0x00CC0000;

TMyfont* PaintFont() {
    const std::string name = "paintfont";
    if (TMyfont* f = EnsureFonts().FindFont(name)) return f;
    std::map<unsigned char, int> advances;
    for (int c = 33; c <= 126; ++c) advances[static_cast<unsigned char>(c)] = kAdvance;
    const int width = 94 * kAdvance;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * kHeight, 0);
    for (int c = 33; c <= 126; ++c)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 1; x < kAdvance; ++x)
                pixels[static_cast<std::size_t>(y * width + (c - 33) * kAdvance + x)] = kGlyph + std::uint32_t(c);
    EnsureFonts().Add(TMyfont::FromEntry(name, width, kHeight, test::F32Body(kAdvance, advances, pixels)));
    return EnsureFonts().FindFont(name);
}

class PaintControls : public test::HeadlessGfx {
protected:
    PaintControls() {
        // Pictures only: the hover sound is not in these packs.
        SoundEnabled = false;
        OpenPictures("paint.pac", {Solid("Pbtnon.r32", 10, 6, kHover), Solid("Pbtnof.r32", 10, 6, kNormal),
                                   Solid("Pbar.r32", 40, 4, kBar)});
        form = NewForm(0, 0, 80, 40);
        painter = NewPainter(form);
        form->Show();
        windows.activate(form->Window());
        windows.paintAll();
    }
    ~PaintControls() override {
        for (TMygfx* e : elements) FreeObject(e);
        SoundEnabled = true;
    }
    template <class T>
    T* Keep(T* element) {
        elements.push_back(element);
        return element;
    }
    std::uint32_t Back(int x, int y) const { return painter->BackBufferIfMade()->Pixel(x, y); }

    TForm* form = nullptr;
    TPaint* painter = nullptr;
    std::vector<TMygfx*> elements;
};

TEST_F(PaintControls, AButtonPaintsItsHoverFrameOnceThePointerIsOverIt) {
    auto* button = Keep(new TRollover(painter, "", "", "Pbtn", {}, 0));
    button->SetPosition(5, 5);
    button->Show();
    windows.paintAll();
    EXPECT_EQ(Back(7, 7), kNormal);
    EXPECT_EQ(Back(4, 7), 0u);
    windows.mouseMove(form->Window(), {7, 7});
    windows.paintAll();
    EXPECT_EQ(Back(7, 7), kHover);
    EXPECT_EQ(Back(14, 10), kHover);  // the whole picture, not only around the pointer
    EXPECT_EQ(WindowOf(form).shown().pixels[7 * 80 + 7], kHover);
    windows.mouseMove(form->Window(), {60, 30});
    windows.paintAll();
    EXPECT_EQ(Back(7, 7), kNormal);
}

TEST_F(PaintControls, ALabelDrawsItsTextIntoTheBackBuffer) {
    TMyfont* font = PaintFont();
    // 30 pixels wide, right-aligned "AB" (8 pixels) at x 22, one line centred in 10.
    auto* label = Keep(new TText(painter, 3, 4, 33, 14, "AB", font, TText::KindMarqueeRight));
    label->Show();
    windows.paintAll();
    EXPECT_EQ(Back(3 + 22 + 1, 4 + 2), kGlyph + 'A');
    EXPECT_EQ(Back(3 + 26 + 3, 4 + 2 + kHeight - 1), kGlyph + 'B');
    EXPECT_EQ(Back(3 + 21, 4 + 2), 0u);
    EXPECT_EQ(Back(3 + 23, 4 + 1), 0u);  // above the centred line
}

TEST_F(PaintControls, AProgressBarShowsTheRevealedPartAtOnce) {
    auto* bar = Keep(new TProgress(painter, 10, 20, "Pbar", TProgress::GrowLeft));
    bar->Max = 4;
    bar->Show();
    windows.paintAll();
    EXPECT_EQ(Back(49, 21), 0u);  // nothing revealed yet
    // No paintAll: the bar paints itself as it moves, as during a long load.
    bar->SetPosition(1);
    for (int x = 10; x < 50; ++x) EXPECT_EQ(Back(x, 21), x >= 40 ? kBar : 0u) << x;
    bar->SetPosition(3);
    for (int x = 10; x < 50; ++x) EXPECT_EQ(Back(x, 23), x >= 20 ? kBar : 0u) << x;
    EXPECT_EQ(WindowOf(form).shown().pixels[21 * 80 + 25], kBar);
}

}  // namespace

}  // namespace components_paint_test
