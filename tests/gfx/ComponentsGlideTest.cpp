/*
 * Tests for the grid popup menu TGlide, run on a headless form and painter. SetUp writes a pack
 * holding the sounds, two fonts, the frame pictures and the item pictures, then opens it. It also
 * parses layout and language text into ini files, points the global LanguageFile, LayoutFile and
 * sound output at them, and hooks counters onto the painter's own mouse handlers. Each test builds
 * menus through Menu, which records every selection in selected_. Popup places the panel and
 * starts its opening, which grows on the clock that Advance drives. Pointer moves and clicks go
 * through the headless window backend, so the tests can check what the menu takes and what reaches
 * the painter beneath it.
 */
#include "gfx/Components.h"

#include "core/MyIni.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "platform/SoundRecording.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace components_glide_test {

namespace {

// Every character of the menu fonts is 1 pixel wide, so a caption is as wide as it is long.
constexpr int kFontHeight = 10;
constexpr int kBigFontHeight = 14;
// Three colours that differ from each other and from 0, so that ShownAt can tell the frame, an
// item's resting picture and its hovered picture apart, and can spot a pixel nothing was painted
// on.
constexpr std::uint32_t kFramePixel = 0x00203040;
constexpr std::uint32_t kItemPixel = 0x00607080;
constexpr std::uint32_t kHoverPixel = 0x00A0B0C0;

// Writes each pixel as 4 bytes, least significant first, so 0x00203040 becomes 40 30 20 00.
test::Bytes pixels(int w, int h, std::uint32_t pixel) {
    test::Bytes body;
    for (int i = 0; i < w * h; ++i)
        for (int b = 0; b < 4; ++b) body.push_back(static_cast<std::uint8_t>(pixel >> (8 * b)));
    return body;
}

// The 223 glyphs are characters 33 to 255, each with an advance of 1. This matches the 223 passed
// to Graphic for the fonts, and the glyph strip is filled with white.
test::Bytes fontBody(int height) {
    std::map<unsigned char, int> advances;
    for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = 1;
    return test::F32Body(1, advances, std::vector<std::uint32_t>(std::size_t(223) * height, 0x00FFFFFF));
}

// The returned owner keeps the ini alive for as long as the global LanguageFile or LayoutFile
// points at it.
std::unique_ptr<TInifile> IniOf(std::string_view text) { return TInifile::CreateFromStream(test::ToBytes(text)); }

// A form with a painter, the menu's pictures, fonts and sounds, its layout and texts, and
// a recording sound output. Menus are freed at the end, before the painter.
class Glide : public test::HeadlessGfx {
protected:
    void SetUp() override {
        test::PackBuilder pack;
        const test::Bytes wave = test::PcmWave(1, 8000, 8, 4);
        pack.Stored("Glide.wav", wave).Stored("Rollover.wav", wave).Stored("Rolldown.wav", wave);
        pack.Graphic("glidefont.f32", 223, kFontHeight, fontBody(kFontHeight));
        pack.Graphic("glidebig.f32", 223, kBigFontHeight, fontBody(kBigFontHeight));
        // Frame pictures large enough for every panel of these tests (twice their size).
        pack.Graphic("Glide.r32", 200, 100, pixels(200, 100, kFramePixel));
        pack.Graphic("Plain.r32", 200, 100, pixels(200, 100, kFramePixel));
        pack.Graphic("Gitemon.r32", 36, 16, pixels(36, 16, kHoverPixel));
        pack.Graphic("Gitemof.r32", 36, 16, pixels(36, 16, kItemPixel));
        pack.Graphic("Gwideon.r32", 50, 24, pixels(50, 24, kHoverPixel));
        pack.Graphic("Gwideof.r32", 50, 24, pixels(50, 24, kItemPixel));
        // The pack goes to the scratch folder and is opened, so that pictures, fonts and sounds
        // are then found by their names.
        packPath_ = scratch / "glide.pac";
        test::WriteFile(packPath_, pack.File());
        Mypacks().Open(packPath_);

        // In the language text, {1} and {2} are filled from a menu's Params. In the layout,
        // [Glide] gives a border of 5 and a font, [Plain] is left empty so that its defaults show,
        // and the Big entry under [Menu] names a font in front of its comma.
        language_ = IniOf("[Menu]\r\nTitle=Choose one\r\nPlay=Play to {1}\r\nBoth={2} and {1}\r\n");
        layout_ = IniOf("[Glide]\r\nFramewidth=5\r\nFont=glidefont\r\n[Plain]\r\n[Menu]\r\nBig=glidebig,ignored\r\n");
        LanguageFile = language_.get();
        LayoutFile = layout_.get();
        // The recording output keeps every stop and play request instead of playing sound, so
        // tests can read them through Requests and Started.
        SetSoundOutput(&sound_);

        // A 400 x 400 form at the origin, so the painter is the 400 x 400 owner that the placement
        // cases clamp against.
        form_ = NewForm(0, 0, 400, 400);
        painter_ = NewPainter(form_);
        form_->Show();
        // These counters grow only when an event actually reaches the painter, which shows whether
        // the menu took a move or a press for itself.
        painter_->OnMouseMove = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t,
                                       std::int32_t, std::int32_t, std::int32_t, bool, bool&) { ++painterMoves_; };
        painter_->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t,
                                       std::int32_t, std::int32_t, std::int32_t, bool, bool&) { ++painterPresses_; };
    }
    // owned_ holds the menus at its front, so they are freed before any owner added with Own. Only
    // then are the sounds and globals cleared. Besides the test pack, the packs named after the
    // two images are closed as well.
    void TearDown() override {
        for (TMyObject* o : owned_) FreeObject(o);
        owned_.clear();
        ResetSounds();
        LanguageFile = nullptr;
        LayoutFile = nullptr;
        Mypacks().Close(AppFolder + "DataGlide.pac");
        Mypacks().Close(AppFolder + "DataPlain.pac");
        Mypacks().Close(packPath_);
    }

    // The menu's section is "Menu", and its handler records the item, column and row of each
    // selection. Inserting at the front gets it freed before objects that Own appends, such as the
    // TMygfx it may sit on.
    TGlide* Menu(TMygfx* owner, const std::string& image, std::int32_t columns, std::int32_t rows,
                 const std::string& titleKey = {}, std::uint8_t hAlign = TGlide::AlignCentre,
                 std::uint8_t vAlign = TGlide::AlignCentre) {
        auto* menu = new TGlide(
            owner, "Menu", titleKey, image, columns, rows,
            [this](TRollover* item, std::int32_t column, std::int32_t row) {
                selected_.push_back({item, column, row});
            },
            hAlign, vAlign);
        owned_.insert(owned_.begin(), menu);
        return menu;
    }
    template <class T>
    T* Own(T* object) {
        owned_.push_back(object);
        return object;
    }
    // Window coordinates of the form.
    void PointerAt(int x, int y) { windows.setPointerPosition({form_->Left() + x, form_->Top() + y}); }
    // Both take client coordinates of the form's window, unlike PointerAt, which works in screen
    // coordinates.
    void MoveTo(int x, int y) { windows.mouseMove(form_->Window(), {x, y}); }
    void ClickAt(int x, int y) { windows.click(form_->Window(), {x, y}); }
    // Paints what waits and reads the back buffer.
    std::uint32_t ShownAt(int x, int y) {
        windows.paintAll();
        return painter_->BackBufferIfMade()->Pixel(x, y);
    }

    // One call of a menu's select handler, with the item and its grid cell.
    struct Selection {
        TRollover* item;
        std::int32_t column, row;
    };
    std::string packPath_;
    std::unique_ptr<TInifile> language_;
    std::unique_ptr<TInifile> layout_;
    platform::SoundRecording sound_;
    TForm* form_ = nullptr;
    TPaint* painter_ = nullptr;
    std::vector<TMyObject*> owned_;
    std::vector<Selection> selected_;
    int painterMoves_ = 0;
    int painterPresses_ = 0;
};

TEST_F(Glide, TheGridFollowsTheItemCountWhenNoRowsAreGiven) {
    struct Case {
        std::int32_t columns, rows, wantRows, wantColumns;
    };
    // Each case gives the columns, the rows, and the expected rows and columns. With no rows
    // given, the columns count the items and the grid comes out near square: 10 items make 3 rows
    // of 4. 21 items get no rows at all, and rows given explicitly keep the columns as they are.
    const std::vector<Case> cases{
        {1, 0, 1, 1},  {2, 0, 1, 2},   {3, 0, 1, 3},   {4, 0, 2, 2},   {5, 0, 2, 3},   {6, 0, 2, 3},
        {7, 0, 3, 3},  {9, 0, 3, 3},   {10, 0, 3, 4},  {12, 0, 3, 4},  {13, 0, 4, 4},  {16, 0, 4, 4},
        {17, 0, 4, 5}, {20, 0, 4, 5},  {21, 0, 0, 21}, {0, 0, 0, 0},   {5, 2, 2, 5},   {1, 7, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, " + std::to_string(c.rows) + " rows");
        TGlide* menu = Menu(painter_, "", c.columns, c.rows);
        EXPECT_EQ(menu->Rows(), c.wantRows);
        EXPECT_EQ(menu->Columns(), c.wantColumns);
    }
}

TEST_F(Glide, DefaultsComeFromTheImageSection) {
    // [Plain] has no entries, so the menu has no border and no font, yet it still gets Glide.wav
    // as its sound.
    TGlide* plain = Menu(painter_, "Plain", 1, 1);
    EXPECT_EQ(plain->FrameWidth(), 0);
    EXPECT_EQ(plain->Font(), nullptr);
    EXPECT_EQ(plain->Sound, "Glide.wav");
    // Left empty, both the image and the section come out as "Glide", which brings in that
    // section's border and font.
    auto* named = Own(new TGlide(painter_, "", "", "", 1, 1, {}, 0, 0));
    EXPECT_EQ(named->Image(), "Glide");
    EXPECT_EQ(named->Section(), "Glide");
    EXPECT_EQ(named->FrameWidth(), 5);
    EXPECT_EQ(named->Font(), EnsureFonts().GetFont("glidefont"));
    // The clock only starts at Popup, and no cell size exists before the panel is laid out.
    EXPECT_FALSE(named->Timer()->GetEnabled());
    EXPECT_EQ(named->CellWidth(), 0);
}

TEST_F(Glide, ThePanelHoldsTheTitleAndTheItemsInAGridOfTheWidestAndHighestItem) {
    // Five items in two rows of three; one is wider and higher than the others, and every
    // caption is shorter than the pictures.
    TGlide* menu = Menu(painter_, "Glide", 5, 0, "Title");
    std::vector<TRollover*> items;
    for (int i = 0; i < 5; ++i) items.push_back(menu->AddItem(i == 1 ? "Gwide" : "Gitem", "k" + std::to_string(i)));
    // Picture height, caption line and 2 pixels between them.
    EXPECT_EQ(items[0]->Height(), 16 + kFontHeight + 2);
    EXPECT_EQ(items[1]->Height(), 24 + kFontHeight + 2);
    menu->Popup(100, 100);

    // Worked numbers: the widest item is 50 and the highest is 36. With 4 added, a cell is 54 x
    // 40. The panel is then 2*5 + 54*3 = 172 wide and 2*5 + 40*2 + 10 = 100 high, where the 10 is
    // the title line.
    const int w = 50, h = 24 + kFontHeight + 2, fw = 5;
    EXPECT_EQ(menu->CellWidth(), w + 4);
    EXPECT_EQ(menu->CellHeight(), h + 4);
    EXPECT_EQ(menu->TitleHeight(), kFontHeight);
    EXPECT_EQ(menu->PanelWidth(), 2 * fw + (w + 4) * 3);
    EXPECT_EQ(menu->PanelHeight(), 2 * fw + (h + 4) * 2 + kFontHeight);

    // The frame is an image on the painter, drawn above the other children at z order 65000 and
    // sized to the whole panel.
    TMyImage* frame = menu->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Parent(), painter_);
    EXPECT_EQ(frame->ZOrder(), 65000);
    EXPECT_TRUE(frame->Transparent);
    EXPECT_EQ(frame->Width(), menu->PanelWidth());
    EXPECT_EQ(frame->Height(), menu->PanelHeight());
    // The frame picture is rendered once into the menu's own cache pack.
    EXPECT_GE(Mypacks().IndexOf("Glide_" + std::to_string(menu->PanelWidth()) + "x" +
                                std::to_string(menu->PanelHeight()) + ".r32"),
              0);

    ASSERT_NE(menu->Title(), nullptr);
    EXPECT_EQ(menu->Title()->Parent(), frame);
    EXPECT_EQ(menu->Title()->Text(), "Choose one");
    EXPECT_EQ(menu->Title()->Left(), fw);
    EXPECT_EQ(menu->Title()->Top(), fw);
    EXPECT_TRUE(menu->Title()->IsShowing());

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        TRollover* item = items[std::size_t(i)];
        EXPECT_EQ(menu->GetItem(i), item);
        EXPECT_EQ(item->Parent(), frame);
        EXPECT_TRUE(item->IsShowing());
        // Each item is centred in its cell. For item 0, whose picture is 36 x 16 and height 28:
        // left = 5 + (54 - 36) / 2 = 14, and top = 5 + (40 - 28) / 2 + 10 = 21.
        EXPECT_EQ(item->Left(), (i % 3) * (w + 4) + fw + (w + 4 - item->Width()) / 2);
        EXPECT_EQ(item->Top(), (i / 3) * (h + 4) + fw + (h + 4 - item->Height()) / 2 + kFontHeight);
    }
    EXPECT_EQ(menu->GetItem(5), nullptr);
    EXPECT_EQ(menu->GetItem(-1), nullptr);
}

TEST_F(Glide, ItemCaptionsTakeTheParamsOnceAndTheirFontFromTheLayout) {
    TGlide* menu = Menu(painter_, "Glide", 4, 0);
    // Params is used by the next AddItem only and is then cleared, so the second "Play" keeps its
    // placeholder. "one,two" fills {1} with one and {2} with two.
    menu->Params = "5";
    TRollover* first = menu->AddItem("Gitem", "Play");
    EXPECT_EQ(first->Caption(), "Play to 5");
    EXPECT_TRUE(menu->Params.empty());
    EXPECT_EQ(menu->AddItem("Gitem", "Play")->Caption(), "Play to {1}");
    menu->Params = "one,two";
    EXPECT_EQ(menu->AddItem("Gitem", "Both")->Caption(), "two and one");
    // No language text: the key is its own caption; a layout entry gives the font.
    TRollover* big = menu->AddItem("Gitem", "Big");
    EXPECT_EQ(big->Caption(), "Big");
    // The font comes from the Big entry under [Menu], and only the part before its comma counts.
    EXPECT_EQ(big->CaptionFont, EnsureFonts().GetFont("glidebig"));
    EXPECT_EQ(first->CaptionFont, EnsureFonts().GetFont("glidefont"));
    // Until Popup, an item sits hidden on the menu's owner, not on the frame.
    EXPECT_EQ(first->Parent(), painter_);
    EXPECT_FALSE(first->Visible());
}

TEST_F(Glide, TheOpeningGrowsFromTheCentreStepByStepOnTheClock) {
    // Six cells of 40 x 20: 240 wide without a border, 250 with one of 5.
    struct Case {
        std::string image;
        std::int32_t width, height, startWidth, startHeight;
    };
    for (const Case& c : {Case{"Plain", 240, 20, 0, 20}, Case{"Glide", 250, 30, 10, 6}}) {
        SCOPED_TRACE(c.image);
        TGlide* menu = Menu(painter_, c.image, 6, 1);
        for (int i = 0; i < 6; ++i) menu->AddItem("Gitem", "");
        menu->Popup(200, 200);
        ASSERT_EQ(menu->PanelWidth(), c.width);
        ASSERT_EQ(menu->PanelHeight(), c.height);
        // Each step adds a 24th of the panel. For Plain that is 240 / 24 = 10 wide and 20 / 24 = 0
        // high, starting from the full height of 20. For Glide it is 10 and 1, and the height is
        // clamped at the panel's.
        const std::int32_t stepWidth = c.width / 24, stepHeight = c.height / 24;
        std::int32_t gw = c.startWidth + stepWidth, gh = std::min(c.startHeight + stepHeight, c.height);
        TMyImage* frame = menu->Frame();
        const auto expectStep = [&] {
            EXPECT_EQ(menu->GrowWidth(), gw);
            EXPECT_EQ(menu->GrowHeight(), gh);
            // The clip stays centred in the frame. Plain's first step, 10 x 20, clips to (115, 0)
            // - (125, 20).
            const TRect clip{(c.width - gw) / 2, (c.height - gh) / 2, (c.width - gw) / 2 + gw, (c.height - gh) / 2 + gh};
            EXPECT_EQ(frame->ClipRect(), clip);
            EXPECT_TRUE(frame->IsShowing());
        };
        // The first step comes with the popup.
        expectStep();
        EXPECT_TRUE(menu->IsOpening());
        EXPECT_EQ(frame->Left(), 200 - c.width / 2);
        EXPECT_EQ(frame->Top(), 200 - c.height / 2);
        // 10 ms a step; a tick that comes late catches up all the steps it missed.
        Advance(11);
        gw += stepWidth;
        gh = std::min(gh + stepHeight, c.height);
        expectStep();
        Advance(30);
        gw += 3 * stepWidth;
        gh = std::min(gh + 3 * stepHeight, c.height);
        expectStep();
        // Five steps are done by now: the popup's, the one at 11 ms and the three at 30 ms.
        // Stepping on 10 ms at a time must end the opening after 24 in all.
        int steps = 5;
        while (menu->IsOpening() && steps < 100) {
            Advance(10);
            ++steps;
        }
        EXPECT_EQ(steps, 24);
        EXPECT_EQ(menu->GrowWidth(), c.width);
        EXPECT_EQ(menu->GrowHeight(), c.height);
        EXPECT_EQ(frame->ClipRect(), (TRect{0, 0, c.width, c.height}));
        EXPECT_TRUE(menu->IsOpen());
        menu->Close();
        EXPECT_FALSE(menu->IsOpen());
    }
}

TEST_F(Glide, AMenuCaughtMidwayShowsOnlyItsCentre) {
    TGlide* menu = Menu(painter_, "Plain", 6, 1);
    for (int i = 0; i < 6; ++i) menu->AddItem("Gitem", "");
    menu->Popup(200, 100);  // panel (80, 90) - (320, 110)
    Advance(11);
    // The grown band is 30 of 240 pixels, so it covers x 105..134 of the panel, which is 185..214
    // on the painter. That is why 184 and 216 still show nothing.
    Advance(10);  // three steps: 30 of 240 pixels
    ASSERT_EQ(menu->GrowWidth(), 30);
    EXPECT_EQ(ShownAt(200, 100), kFramePixel);  // between the two middle items
    EXPECT_EQ(ShownAt(205, 100), kItemPixel);
    EXPECT_EQ(ShownAt(195, 100), kItemPixel);
    EXPECT_EQ(ShownAt(186, 91), kFramePixel);
    EXPECT_EQ(ShownAt(184, 100), 0u);  // not grown there yet
    EXPECT_EQ(ShownAt(216, 100), 0u);
    while (menu->IsOpening()) Advance(10);
    EXPECT_EQ(ShownAt(81, 100), kFramePixel);
    EXPECT_EQ(ShownAt(82, 100), kItemPixel);
    EXPECT_EQ(ShownAt(319, 109), kFramePixel);
    EXPECT_EQ(ShownAt(320, 100), 0u);
}

TEST_F(Glide, ThePanelIsPlacedByItsAlignmentAndKeptInsideTheOwner) {
    // A panel of 240 x 20 in an owner of 400 x 400.
    struct Case {
        std::uint8_t hAlign, vAlign;
        std::int32_t x, y, left, top;
    };
    // Each case gives the alignments, the point, and the expected left and top. Alignment 0 ends
    // the panel at the point: 300 - 240 = 60 and 300 - 20 = 280. Alignment 1 centres it, and 2
    // starts it there. Results are clamped to the owner: centring on 380 would give 260, which
    // becomes 400 - 240 = 160.
    const std::vector<Case> cases{
        {0, 0, 300, 300, 60, 280},  {0, 0, 100, 10, 0, 0},     {1, 1, 200, 200, 80, 190},
        {1, 1, 380, 395, 160, 380}, {1, 1, 20, 5, 0, 0},       {2, 2, 100, 100, 100, 100},
        {2, 2, 300, 390, 160, 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hAlign) + "," + std::to_string(c.vAlign) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        TGlide* menu = Menu(painter_, "Plain", 6, 1, {}, c.hAlign, c.vAlign);
        for (int i = 0; i < 6; ++i) menu->AddItem("Gitem", "");
        menu->Popup(c.x, c.y);
        EXPECT_EQ(menu->PanelLeft(), c.left);
        EXPECT_EQ(menu->PanelTop(), c.top);
        EXPECT_EQ(menu->Frame()->Left(), c.left);
        EXPECT_EQ(menu->Frame()->Top(), c.top);
        menu->Close();
    }
}

TEST_F(Glide, OpenedAboveThePointerItEnds16PixelsBelowIt) {
    // The owner is a part of the window away from its corner: the pointer counts from the owner.
    auto* owner = Own(new TMygfx);
    owner->SetParent(painter_);
    owner->SetPosition(30, 20);
    owner->SetSize(360, 370);
    owner->Show();
    TGlide* menu = Menu(owner, "Plain", 6, 1, {}, TGlide::AlignCentre, TGlide::AlignBefore);
    for (int i = 0; i < 6; ++i) menu->AddItem("Gitem", "");
    PointerAt(230, 250);
    menu->Popup();
    EXPECT_EQ(menu->CursorX(), 230);
    EXPECT_EQ(menu->CursorY(), 250);
    // The anchor is in the owner's coordinates, 16 pixels below the pointer: 230 - 30 = 200 and
    // 250 - 20 + 16 = 246. The panel's bottom then lies at 20 + 246 = 266 on the painter.
    EXPECT_EQ(menu->AnchorX(), 200);
    EXPECT_EQ(menu->AnchorY(), 246);
    EXPECT_EQ(menu->Frame()->OriginY() + menu->PanelHeight(), 250 + 16);
    EXPECT_EQ(menu->Frame()->OriginX() + menu->PanelWidth() / 2, 230);
    menu->Close();
    // Near the top the panel stays inside the owner.
    PointerAt(230, 22);
    menu->Popup();
    EXPECT_EQ(menu->PanelTop(), 0);
}

TEST_F(Glide, MovingThePointerAwayByMoreThanTheOpeningDistanceClosesIt) {
    auto* owner = Own(new TMygfx);
    owner->SetParent(painter_);
    owner->SetPosition(50, 40);
    owner->SetSize(350, 360);
    owner->Show();
    TGlide* menu = Menu(owner, "Plain", 6, 1);
    for (int i = 0; i < 6; ++i) menu->AddItem("Gitem", "");
    // The pointer 150 pixels below the centre of the panel it opens.
    PointerAt(250, 290);
    menu->Popup(200, 100);
    EXPECT_EQ(menu->CentreX(), 200);
    EXPECT_EQ(menu->CentreY(), 100);
    // The panel centre (200, 100) in the owner is (250, 140) on the painter, and the pointer
    // starts 150 below it. The menu keeps a distance of 151 from this.
    EXPECT_EQ(menu->OpenDistance(), 151);
    while (menu->IsOpening()) Advance(10);

    // Over the panel the menu takes the moves itself.
    painterMoves_ = 0;
    MoveTo(250, 140);
    EXPECT_EQ(painterMoves_, 0);
    // Off the panel, at 155 and about 156 from the centre, the menu stays open, and both moves
    // reach the painter.
    MoveTo(250, 290 + 5);
    MoveTo(250 + 100, 140 + 120);  // about 156 away
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(painterMoves_, 2);
    MoveTo(250, 140 + 165);  // more than 151 + 10
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(selected_.empty());
}

TEST_F(Glide, AnItemClickClosesTheMenuAndNamesTheItemsCell) {
    TGlide* menu = Menu(painter_, "Plain", 3, 2);
    std::vector<TRollover*> items;
    for (int i = 0; i < 5; ++i) items.push_back(menu->AddItem("Gitem", ""));
    menu->Popup(200, 200);
    while (menu->IsOpening()) Advance(10);
    // The sounds started so far are finished before the hover and click that follow.
    sound_.Finish();
    TRollover* item = items[4];  // second row, second column
    const int x = item->OriginX() + 5, y = item->OriginY() + 5;
    MoveTo(x, y);
    EXPECT_TRUE(item->Hovered());
    sound_.Finish();
    painterPresses_ = 0;
    ClickAt(x, y);
    ASSERT_EQ(selected_.size(), 1u);
    EXPECT_EQ(selected_[0].item, item);
    EXPECT_EQ(selected_[0].column, 1);
    EXPECT_EQ(selected_[0].row, 1);
    EXPECT_FALSE(menu->IsOpen());
    // The click that selects is taken by the menu and never reaches the painter, and it plays
    // Rolldown.wav.
    EXPECT_EQ(painterPresses_, 0);
    EXPECT_EQ(sound_.Started().back(), "Rolldown.wav");

    // Opened again, no item stays hovered.
    menu->Popup(200, 200);
    EXPECT_FALSE(item->Hovered());
}

TEST_F(Glide, AClickOutsideClosesItAndAClickOnItsBorderDoesNot) {
    TGlide* menu = Menu(painter_, "Glide", 3, 1);
    for (int i = 0; i < 3; ++i) menu->AddItem("Gitem", "");
    menu->Popup(200, 200);
    while (menu->IsOpening()) Advance(10);
    TMyImage* frame = menu->Frame();
    // The border: taken by the frame, nothing under it sees the press.
    ClickAt(frame->OriginX() + 2, frame->OriginY() + 2);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(painterPresses_, 0);
    // Outside: the menu closes, and the press goes on to what lies under it.
    ClickAt(frame->OriginX() - 3, frame->OriginY() + 2);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(painterPresses_, 1);
    EXPECT_TRUE(selected_.empty());
    // A closed menu lets every click through.
    ClickAt(frame->OriginX() - 3, frame->OriginY() + 2);
    EXPECT_EQ(painterPresses_, 2);
}

TEST_F(Glide, OpeningStopsWhatPlaysAndIsHeard) {
    TGlide* menu = Menu(painter_, "Glide", 2, 0);
    for (int i = 0; i < 2; ++i) menu->AddItem("Gitem", "");
    // The rollover sound is still playing, so the popup first asks for a stop and then plays the
    // menu's own sound, giving exactly two requests.
    PlaySoundByName("Rollover.wav");  // still playing when the menu opens
    sound_.ClearRequests();
    menu->Popup(200, 200);
    const auto& requests = sound_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, platform::SoundRecording::Request::Kind::Stop);
    EXPECT_EQ(requests[1].kind, platform::SoundRecording::Request::Kind::Play);
    EXPECT_EQ(requests[1].item, "Glide.wav");
    EXPECT_EQ(requests[1].result, platform::PlayResult::Started);
}

TEST_F(Glide, AMenuWithoutItemsOrCellsStaysClosed) {
    // With neither cells nor items, both forms of Popup do nothing: no frame is made and no sound
    // is asked for.
    TGlide* empty = Menu(painter_, "Glide", 0, 0);
    empty->Popup();
    empty->Popup(10, 10);
    EXPECT_FALSE(empty->IsOpen());
    EXPECT_FALSE(empty->IsOpening());
    EXPECT_EQ(empty->Frame(), nullptr);
    EXPECT_TRUE(sound_.Requests().empty());

    // 21 items leave the grid no rows: without a border or a title there is no panel.
    TGlide* flat = Menu(painter_, "Plain", 21, 0);
    for (int i = 0; i < 21; ++i) flat->AddItem("Gitem", "");
    flat->Popup(10, 10);
    EXPECT_EQ(flat->Rows(), 0);
    EXPECT_FALSE(flat->IsOpen());
}

TEST_F(Glide, AHandlerMayFreeTheMenuItWasCalledFrom) {
    // This menu is not in owned_, because its own handler frees it. That handler replaces the one
    // given here after the items are added.
    TGlide* menu = new TGlide(
        painter_, "Menu", "", "Plain", 2, 0, [](TRollover*, std::int32_t, std::int32_t) {}, 1, 1);
    TRollover* item = menu->AddItem("Gitem", "");
    menu->AddItem("Gitem", "");
    menu->OnSelect = [menu](TRollover*, std::int32_t, std::int32_t) { FreeObject(menu); };
    menu->Popup(200, 200);
    while (menu->IsOpening()) Advance(10);
    ClickAt(item->OriginX() + 3, item->OriginY() + 3);
    // Freeing the menu also removed its frame and items from the painter, and the click that
    // triggered it is not passed on to the painter.
    EXPECT_TRUE(painter_->Children().empty());
    // The window goes on working.
    MoveTo(10, 10);
    ClickAt(10, 10);
    EXPECT_EQ(painterPresses_, 1);
}

}  // namespace

}  // namespace components_glide_test
