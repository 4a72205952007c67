/*
 * Tests preview overlays and child views. A TShrinkRect maps a source rectangle onto a destination
 * rectangle. An element or painter with an overlay target shrinks each repainted source area into
 * the target image, and the target is invalidated if it is shown. Container and control elements
 * carry platform child views that follow their absolute position and visibility. Advance runs the
 * fixture's timers.
 */
#include "tests/gfx/HeadlessGfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace preview_test {

using platform::Rect;

namespace {

class Previews : public test::HeadlessGfx {};

// A solid block element of one colour.
class Block : public TMyAbstractImage {
public:
    // Every pixel gets the one colour. HoldBitmap hands the bitmap to the element, and the
    // protected destructor leaves Release as the way to end it.
    Block(TMygfx* parent, TRect r, std::uint32_t pixel) {
        BitmapRef b = TMybitmap::Create(r.Width(), r.Height());
        for (int i = 0; i < r.Width() * r.Height(); ++i) b->Pixels()[i] = pixel;
        HoldBitmap(std::move(b));
        SetPosition(r.Left, r.Top);
        SetSize(r.Width(), r.Height());
        SetParent(parent);
        Show();
    }

protected:
    ~Block() override = default;
};

// Rectangles are left, top, right, bottom. A destination right of 0 is derived from the
// destination's height and the source's proportions: 85-10 = 75 high gives 75*400/300 = 100 wide,
// so right is 110. A missing bottom is derived from the width in the same way. A 0 by 0 source
// leaves zeros.
TEST(ShrinkRect, AMissingRightOrBottomFollowsTheSourcesProportions) {
    const auto a = TShrinkRect::Create({0, 0, 400, 300}, {10, 10, 0, 85}, false);
    EXPECT_EQ(a->DestRect, (TRect{10, 10, 110, 85}));
    const auto b = TShrinkRect::Create({0, 0, 400, 300}, {0, 0, 100, 0}, true);
    EXPECT_EQ(b->DestRect, (TRect{0, 0, 100, 75}));
    EXPECT_TRUE(b->SkipTransparent);
    const auto c = TShrinkRect::Create({5, 5, 5, 5}, {0, 0, 0, 0}, false);  // nothing to derive from
    EXPECT_EQ(c->DestRect, (TRect{0, 0, 0, 0}));
}

// The game window is never shown, so only the render timer started by SetOverlayTarget paints it.
// The 40 by 20 source halves into the 20 by 10 preview: red columns 0..19 land in 0..9, and black
// starts at column 10. The preview's rectangle in the lobby is then invalid.
TEST_F(Previews, AHiddenWindowsAreasAreShrunkIntoTheTargetAfterAPaint) {
    // The lobby: a visible window with the preview image.
    TForm* lobby = NewForm(0, 0, 60, 40);
    TPaint* lobbyPainter = NewPainter(lobby);
    TMyImage* preview = TMyImage::Create(lobbyPainter, 20, 10);
    preview->SetPosition(5, 5);
    preview->Show();
    lobby->Show();
    windows.paintAll();

    // A game window that is never shown, with a red area on its left half.
    TForm* game = NewForm(0, 0, 40, 20);
    TPaint* gamePainter = NewPainter(game);
    Block* red = new Block(gamePainter, {0, 0, 20, 20}, 0x00FF0000);
    gamePainter->SetOverlayTarget(preview);
    EXPECT_TRUE(gamePainter->HasRenderTimer());
    gamePainter->AddOverlay(TShrinkRect::Create({0, 0, 40, 20}, {0, 0, 20, 10}, false));
    gamePainter->InvalidateArea(0, 0, 40, 20);

    Advance(60);  // the render timer (more than 50 ms) paints the hidden window into its back buffer
    EXPECT_EQ(preview->Bitmap()->Pixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(preview->Bitmap()->Pixel(9, 9), 0x00FF0000u);
    EXPECT_EQ(preview->Bitmap()->Pixel(10, 0), 0u) << "the right half of the game window is black";
    EXPECT_TRUE(gamePainter->DirtyRect().IsEmpty());
    EXPECT_EQ(WindowOf(lobby).invalidArea(), (Rect{5, 5, 20, 10})) << "the lobby repaints the preview";
    windows.paintAll();
    EXPECT_EQ(WindowOf(lobby).shown().at(5, 5), 0x00FF0000u);
    EXPECT_EQ(WindowOf(lobby).shown().at(4, 5), 0u);

    // A change outside every overlay's source delivers nothing.
    gamePainter->AddOverlay(TShrinkRect::Create({0, 0, 10, 10}, {0, 0, 5, 5}, false));  // second overlay
    preview->Bitmap()->SetPixel(0, 0, 0x00000001);
    red->SetPosition(30, 15);  // repaints (0..20, 0..20) and (30.., 15..)
    Advance(60);
    // Without a background the back buffer keeps what was drawn where the block was.
    EXPECT_EQ(preview->Bitmap()->Pixel(0, 0), 0x00FF0000u) << "the repaint met the overlays: delivered";
    preview->Bitmap()->SetPixel(0, 0, 0x00000001);
    gamePainter->ClearOverlays();
    gamePainter->AddOverlay(TShrinkRect::Create({0, 0, 10, 10}, {0, 0, 5, 5}, false));
    gamePainter->InvalidateArea(30, 12, 40, 20);
    Advance(60);
    EXPECT_EQ(preview->Bitmap()->Pixel(0, 0), 0x00000001u) << "the repaint lay outside the overlay";

    // A hidden target is updated but not invalidated; showing it shows the latest picture.
    preview->Hide();
    windows.paintAll();
    gamePainter->InvalidateArea(0, 0, 10, 10);
    preview->Bitmap()->SetPixel(0, 0, 0x00000001);
    Advance(60);
    EXPECT_EQ(preview->Bitmap()->Pixel(0, 0), 0x00FF0000u);
    EXPECT_TRUE(WindowOf(lobby).invalidArea().empty());
    red->Release();
    preview->Release();
}

// Each target pixel averages a 2 by 2 source block, and zero pixels are not counted. The left
// block's one white pixel gives white. The right block counts none, so the target keeps its own
// pixel. The shown lobby's paint delivers without the timer.
TEST_F(Previews, AnImageShrinksItsOwnBitmapSkippingTransparentPixels) {
    TForm* lobby = NewForm(0, 0, 20, 20);
    TPaint* lobbyPainter = NewPainter(lobby);
    TMyImage* preview = TMyImage::Create(lobbyPainter, 2, 1);
    preview->Bitmap()->SetPixel(0, 0, 0x00123456);
    preview->Bitmap()->SetPixel(1, 0, 0x00123456);
    TMyImage* source = TMyImage::Create(lobbyPainter, 4, 2);
    // Left half: one white pixel among 0s; right half all 0.
    source->Bitmap()->SetPixel(0, 0, 0x00FFFFFF);
    source->SetOverlayTarget(preview);
    source->AddOverlay(TShrinkRect::Create({0, 0, 4, 2}, {0, 0, 2, 1}, true));
    source->Show();
    lobby->Show();
    windows.paintAll();
    EXPECT_EQ(preview->Bitmap()->Pixel(0, 0), 0x00FFFFFFu) << "only the counted pixel averages";
    EXPECT_EQ(preview->Bitmap()->Pixel(1, 0), 0x00123456u) << "no pixel counted: the target keeps its own";
    source->Release();
    preview->Release();
}

// The container at (5,5) inside the panel at (10,10) puts the view at (15,15), 30 by 20. The hole
// covers x 15..44 and y 15..34, so (44,34) is its last pixel. Moving the panel moves both view and
// hole, and hiding the panel hides the view and closes the hole.
TEST_F(Previews, AContainersHoleFollowsItsViewAndLaterElementsCoverIt) {
    TForm* form = NewForm(0, 0, 100, 80);
    TPaint* painter = NewPainter(form);
    form->Show();
    auto view = form->CreateChildView(platform::ChildLayer::BehindContent);
    Block* panel = new Block(painter, {10, 10, 60, 50}, 0x00202020);
    auto* web = new TMygfxContainer();
    web->SetPosition(5, 5);
    web->SetSize(30, 20);
    web->SetParent(panel);
    web->Show();
    web->SetControl(view.get());
    EXPECT_EQ(view->bounds(), (Rect{15, 15, 30, 20})) << "the view sits at the absolute position";
    EXPECT_TRUE(view->visible());
    Block* badge = new Block(painter, {40, 30, 10, 10}, 0x00FFFFFF);  // drawn after the container
    windows.paintAll();
    const auto& shown = WindowOf(form);
    EXPECT_FALSE(shown.contentAt({15, 15}));
    EXPECT_FALSE(shown.contentAt({44, 34}));
    EXPECT_TRUE(shown.contentAt({14, 15}));
    EXPECT_TRUE(shown.contentAt({45, 35})) << "the element above fills the hole again";
    const Rect at = form->Window().bounds();
    EXPECT_EQ(windows.windowAt({at.x + 20, at.y + 20}), &shown) << "the view shows through the hole";

    panel->SetPosition(20, 20);  // moving the parent moves view and hole together
    windows.paintAll();
    EXPECT_EQ(view->bounds(), (Rect{25, 25, 30, 20}));
    EXPECT_FALSE(shown.contentAt({25, 25}));
    EXPECT_TRUE(shown.contentAt({15, 15}));

    panel->Hide();
    windows.paintAll();
    EXPECT_FALSE(view->visible());
    EXPECT_TRUE(shown.contentAt({25, 25})) << "no hole while the container is hidden";
    web->SetControl(nullptr);
    badge->Release();
    web->Release();
    panel->Release();
}

// The control's own view sits over the game window's content and stays hidden until the element is
// shown. Setting an overlay target and overlay moves the element under the preview and the view
// into the lobby window, at (5+2, 6+3) and 20 by 15. The overlay is used up, leaving Overlays()
// empty.
TEST_F(Previews, AControlsViewFollowsTheElementAndMovesIntoAPreviewTarget) {
    TForm* game = NewForm(0, 0, 100, 80);
    TPaint* gamePainter = NewPainter(game);
    auto* area = new TMygfxControl(gamePainter);
    ASSERT_NE(area->Window(), nullptr);
    EXPECT_EQ(area->Window()->layer(), platform::ChildLayer::OverContent);
    EXPECT_EQ(area->Window()->parent(), &game->Window());
    area->SetParent(gamePainter);
    area->SetPosition(10, 20);
    area->SetSize(40, 30);
    EXPECT_FALSE(area->Window()->visible());
    area->Show();
    EXPECT_TRUE(area->Window()->visible());
    EXPECT_EQ(area->Window()->bounds(), (Rect{10, 20, 40, 30}));

    TForm* lobby = NewForm(200, 0, 100, 80);
    TPaint* lobbyPainter = NewPainter(lobby);
    TMyImage* preview = TMyImage::Create(lobbyPainter, 50, 40);
    preview->SetPosition(5, 6);
    preview->Show();
    area->SetOverlayTarget(preview);
    area->AddOverlay(TShrinkRect::Create({0, 0, 40, 30}, {2, 3, 22, 18}, false));
    EXPECT_EQ(area->Parent(), preview);
    EXPECT_EQ(area->Window()->parent(), &lobby->Window());
    EXPECT_EQ(area->Window()->bounds(), (Rect{7, 9, 20, 15})) << "the real view at the preview's rectangle";
    EXPECT_TRUE(area->Overlays().empty());
    area->Hide();
    EXPECT_FALSE(area->Window()->visible());
    area->Release();
    preview->Release();
}


// SetView swaps in a view the test owns. The plain view is removed, so one child view remains, and
// the made view takes the element's bounds, visibility and moves. SetView(nullptr) hides and drops
// the view before the test frees it.
TEST_F(Previews, AViewMadeForAControlIsPlacedShownAndMovedAsItsOwnWas) {
    TForm* game = NewForm(0, 0, 100, 80);
    TPaint* gamePainter = NewPainter(game);
    auto* area = new TMygfxControl(gamePainter);
    area->SetParent(gamePainter);
    area->SetPosition(10, 20);
    area->SetSize(40, 30);
    area->Show();
    const auto& gameWindow = WindowOf(game);
    ASSERT_EQ(gameWindow.childViews().size(), 1u);
    // The made view replaces the plain one, which goes.
    std::unique_ptr<platform::ChildView> made = game->Window().createChildView(platform::ChildLayer::OverContent);
    area->SetView(made.get());
    EXPECT_EQ(area->Window(), made.get());
    EXPECT_EQ(gameWindow.childViews().size(), 1u);
    EXPECT_TRUE(made->visible());
    EXPECT_EQ(made->bounds(), (Rect{10, 20, 40, 30}));
    area->SetPosition(12, 22);
    EXPECT_EQ(made->bounds(), (Rect{12, 22, 40, 30}));
    area->Hide();
    EXPECT_FALSE(made->visible());
    area->Show();

    TForm* lobby = NewForm(200, 0, 100, 80);
    TPaint* lobbyPainter = NewPainter(lobby);
    TMyImage* preview = TMyImage::Create(lobbyPainter, 50, 40);
    preview->Show();
    area->SetOverlayTarget(preview);
    area->AddOverlay(TShrinkRect::Create({0, 0, 40, 30}, {2, 3, 22, 18}, false));
    EXPECT_EQ(made->parent(), &lobby->Window());
    EXPECT_EQ(made->bounds(), (Rect{2, 3, 20, 15}));
    // Taken back before it goes: the control then has no view.
    area->SetView(nullptr);
    EXPECT_FALSE(made->visible());
    EXPECT_EQ(area->Window(), nullptr);
    made.reset();
    area->Hide();
    area->Release();
    preview->Release();
}

}  // namespace

}  // namespace preview_test
