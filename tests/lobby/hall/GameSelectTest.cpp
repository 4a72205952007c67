/*
 * Tests TGameSelect and TGameBar. Eighteen game types are split over three bars of seven buttons.
 * Button and caption sizes follow from the bar width and a font one pixel per character. Captions
 * carry player counts, and buttons are selected both by clicks and by the program. GfxClockFirst
 * is the first base, so the timers move to the virtual clock before HeadlessGfx starts. The
 * fixture loads on and off pictures for each game, a layout of three bars 420 wide, and a shown
 * 500 x 300 form. AddEighteen records every tag the select reports.
 */
#include "lobby/hall/GameSelect.h"

#include "core/MyIni.h"
#include "core/MyTimer.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game_select_test {

namespace {

using std::string_literals::operator""s;

// Button height is picture plus font plus 2: 30 + 8 + 2 = 40.
constexpr int kFontHeight = 8;
constexpr int kPictureWidth = 40, kPictureHeight = 30;

// Constructed before HeadlessGfx because it comes first in the base list.
struct GfxClockFirst {
    GfxClockFirst() { ResetMainTimer({&test::GfxClock(), false}); }
};

// Eighteen game pictures 40 x 30 and a font whose characters are one pixel wide; the three
// bars 420 wide with seven buttons each, one above the other, on a 500 x 300 window.
class GameSelectTest : public GfxClockFirst, public test::HeadlessGfx {
protected:
    GameSelectTest() {
        // Added once per run; a later fixture finds it in the shared font list.
        if (!EnsureFonts().FindFont("gbfont")) {
            std::map<unsigned char, int> advances;
            for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = 1;
            EnsureFonts().Add(TMyfont::FromEntry(
                "gbfont", 223, kFontHeight,
                test::F32Body(1, advances, std::vector<std::uint32_t>(223 * kFontHeight, 0x00FFFFFF))));
        }
        std::vector<Picture> pictures;
        for (int n = 1; n <= 18; ++n) {
            // AddButton's prefix "Gn_POI" plus "on" or "of" names these pictures.
            pictures.push_back(Solid("G" + std::to_string(n) + "_POIon.r32", kPictureWidth, kPictureHeight, 0x00A0A000));
            pictures.push_back(Solid("G" + std::to_string(n) + "_POIof.r32", kPictureWidth, kPictureHeight, 0x00505000));
        }
        OpenPictures("gamebar.pac", pictures);
        // Three bars at tops 0, 60 and 120, each 420 wide with 7 visible buttons, so 420 / 7 = 60
        // pixels per button.
        layout_ = TInifile::CreateFromStream(
            test::ToBytes("[Games]\r\nGameBar1=0,0,420,7,gbfont\r\nGameBar2=0,60,420,7,gbfont\r\n"
                          "GameBar3=0,120,420,7,gbfont\r\n"));
        LayoutFile = layout_.get();
        savedSound_ = SoundEnabled;
        SoundEnabled = false;
        form = NewForm(0, 0, 500, 300);
        painter = NewPainter(form);
        form->Show();
        windows.activate(form->Window());
    }
    ~GameSelectTest() override {
        // Only AddEighteen makes a select; tests that build a bar alone free it themselves.
        if (select) FreeObject(select);
        SoundEnabled = savedSound_;
        LayoutFile = nullptr;
    }

    // All eighteen types, as the hall adds them, named "Game" and the number.
    void AddEighteen() {
        select = new TGameSelect(painter, [this](TMyObject* sender) {
            auto* button = static_cast<TGameButton*>(sender);
            // Every button reported by the select lands here as its tag, in order.
            selects.push_back(button->Tag);
        });
        for (int n = 1; n <= 18; ++n) select->AddGame("Game" + std::to_string(n), n);
        select->Show();
    }
    // Buttons are numbered from 1 to ButtonCount.
    static std::vector<std::int32_t> Tags(const TGameBar* bar) {
        std::vector<std::int32_t> tags;
        for (std::int32_t i = 1; i <= bar->ButtonCount(); ++i) tags.push_back(bar->GetButton(i)->Tag);
        return tags;
    }
    static std::vector<bool> Downs(const TGameBar* bar) {
        std::vector<bool> downs;
        for (std::int32_t i = 1; i <= bar->ButtonCount(); ++i) downs.push_back(bar->GetButton(i)->Down());
        return downs;
    }

    TForm* form = nullptr;
    TPaint* painter = nullptr;
    TGameSelect* select = nullptr;
    std::vector<std::int32_t> selects;

private:
    std::unique_ptr<TInifile> layout_;
    bool savedSound_ = true;
};

TEST_F(GameSelectTest, EighteenTypesFillTheBarsSevenSevenAndFour) {
    // 18 types at seven per bar give 7, 7 and 4.
    AddEighteen();
    EXPECT_EQ(Tags(select->Bar1()), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Tags(select->Bar2()), (std::vector<std::int32_t>{8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(Tags(select->Bar3()), (std::vector<std::int32_t>{15, 16, 17, 18}));
    EXPECT_EQ(select->Count(), 18);
    // Each bar starts with its first button selected, without telling anyone.
    for (const TGameBar* bar : {select->Bar1(), select->Bar2(), select->Bar3()}) {
        EXPECT_EQ(bar->Selected(), 1);
        EXPECT_TRUE(bar->GetButton(1)->Down());
    }
    EXPECT_TRUE(selects.empty());
    // Bar 2 holds tags 8 to 14, so tag 12 is its fifth button; tag 3 lives on bar 1 (-1 and null
    // here), and index 8 is past its seven buttons.
    EXPECT_EQ(select->Bar2()->IndexOfTag(12), 5);
    EXPECT_EQ(select->Bar2()->IndexOfTag(3), -1);
    EXPECT_EQ(select->Bar2()->GetButtonByTag(3), nullptr);
    EXPECT_EQ(select->Bar2()->GetButton(8), nullptr);
}

TEST_F(GameSelectTest, ButtonsShareTheBarWidthWithTheirPictureCentredAndCaptionsCapped) {
    auto* bar = new TGameBar(painter, "Games", "GameBar1", {});
    bar->Show();
    const std::string longName(80, 'x');
    // Nine buttons on a bar of seven places; only the second one gets an 80-character caption.
    for (int n = 1; n <= 9; ++n) (void)bar->AddButton("G" + std::to_string(n) + "_POI", n == 2 ? longName : "Dice", n);
    EXPECT_EQ(bar->VisibleCount(), 7);
    EXPECT_EQ(bar->ButtonWidth(), 60);
    for (std::int32_t i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        TGameButton* button = bar->GetButton(i);
        EXPECT_EQ(button->Width(), 60);
        // (60 - 40) / 2 = 10 pixels from the button's left.
        EXPECT_EQ(button->Images()->Left(), (60 - kPictureWidth) / 2);
        EXPECT_EQ(button->Height(), kPictureHeight + kFontHeight + 2);
        // Buttons beyond the seventh are never shown.
        EXPECT_EQ(button->Visible(), i <= 7);
        if (i <= 7) {
            EXPECT_EQ(button->Left(), (i - 1) * 60);
        }
    }
    EXPECT_EQ(bar->Height(), kPictureHeight + kFontHeight + 2);
    // A caption is as wide as its text, at most the button less 4, centred, and scrolls.
    TText* shortCaption = bar->GetButton(1)->CaptionText();
    TText* longCaption = bar->GetButton(2)->CaptionText();
    // "Dice" is 4 characters, so 4 pixels, centred at (60 - 4) / 2 = 28; the 80-character name is
    // capped at 60 - 4 = 56, which leaves 2 on the left.
    EXPECT_EQ(shortCaption->Width(), 4);
    EXPECT_EQ(shortCaption->Left(), 28);
    EXPECT_EQ(longCaption->Width(), 56);
    EXPECT_EQ(longCaption->Left(), 2);
    EXPECT_TRUE(shortCaption->Marquee());
    EXPECT_TRUE(longCaption->Marquee());
    // The caption keeps the full name even though the shown text is capped.
    EXPECT_EQ(bar->GetButton(2)->Caption(), longName);
    FreeObject(bar);
}

TEST_F(GameSelectTest, CaptionsCountPlayersButForTheHallGames) {
    AddEighteen();
    struct Case {
        std::int32_t game;
        const char* text;
        std::int32_t players;
        std::string caption;
    };
    // Games 13, 14 and 17 show the text alone whatever the count; the others append the count in
    // parentheses, even a count of 0, as for game 18.
    const std::vector<Case> cases{
        {14, "Pyramids", 5, "Pyramids"},      {3, "Puzzle", 5, "Puzzle (5)"},
        {13, "Bingo", 2, "Bingo"},            {17, "Blocks", 0, "Blocks"},
        {8, "Spades", 12, "Spades (12)"},     {18, "Poker", 0, "Poker (0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        select->SetCaption(c.game, c.text, c.players);
        EXPECT_EQ(select->ButtonOfGame(c.game)->Caption(), c.caption);
        EXPECT_EQ(select->ButtonOfGame(c.game)->CaptionText()->Text(), c.caption);
    }
    select->SetCaption(99, "Nothing", 1);  // no such game: nothing changes
}

TEST_F(GameSelectTest, ClicksSelectOneButtonAndSelectOnlyReleasesTheOtherBars) {
    AddEighteen();
    TGameBar* bar2 = select->Bar2();
    // A click on the third button of the second bar.
    const TRect& r = bar2->GetButton(3)->AbsRect();
    // The point is the button's horizontal middle, 5 pixels below its top.
    windows.click(form->Window(), {(r.Left + r.Right) / 2, r.Top + 5});
    // Bar 2 starts at tag 8, so its third button is tag 10.
    EXPECT_EQ(selects, std::vector<std::int32_t>{10});
    EXPECT_EQ(bar2->Selected(), 3);
    EXPECT_EQ(Downs(bar2), (std::vector<bool>{false, false, true, false, false, false, false}));
    // Bars 1 and 3 drop their selection; bar 2, which holds tag 10, keeps it.
    select->SelectOnly(10);
    for (const TGameBar* bar : {select->Bar1(), select->Bar3()}) {
        EXPECT_EQ(bar->Selected(), 0);
        for (const bool down : Downs(bar)) EXPECT_FALSE(down);
    }
    EXPECT_EQ(bar2->Selected(), 3);
    EXPECT_TRUE(bar2->GetButton(3)->Down());
    // Clicking the selected button again tells it again; the program's selection says it
    // is not the user's.
    windows.click(form->Window(), {(r.Left + r.Right) / 2, r.Top + 5});
    EXPECT_EQ(selects, (std::vector<std::int32_t>{10, 10}));
    bool userClick = true;
    // Replaces the handler to read UserClick during the program's own selection.
    bar2->OnSelect = [&](TMyObject*) { userClick = bar2->UserClick(); };
    bar2->SelectButton(5);
    EXPECT_FALSE(userClick);
    // Once SelectButton has returned, UserClick reads true again.
    EXPECT_TRUE(bar2->UserClick());
    EXPECT_EQ(Downs(bar2), (std::vector<bool>{false, false, false, false, true, false, false}));
    // Reset leaves bar 1 without a selection and bar 2 on its fifth button.
    select->Reset();
    EXPECT_EQ(select->Bar1()->Selected(), 0);
    EXPECT_EQ(bar2->Selected(), 5);
}

}  // namespace

}  // namespace game_select_test
