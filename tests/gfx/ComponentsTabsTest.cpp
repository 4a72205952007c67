#include "gfx/Components.h"

#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "platform/SoundRecording.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace components_tabs_test {

namespace {

// Every character of the font is 1 pixel wide, the blank too, and 10 high: a caption is
// as wide as it is long. Tab pictures are 30 x 12, the arrows 20 x 12, the blink
// overlay 10 x 6, so a tab with a caption is 12 + 10 + 2 = 24 high.
constexpr int kFontHeight = 10;
constexpr int kTabWidth = 30, kTabHeight = 12, kArrowWidth = 20;

std::vector<std::uint8_t> picture(int w, int h, std::uint32_t pixel) {
    const auto file = test::R32File(w, h, std::vector<std::uint32_t>(std::size_t(w) * h, pixel));
    return {file.begin() + 4, file.end()};
}

using Entry = test::PackEntry;

std::vector<Entry> tabEntries() {
    std::map<unsigned char, int> advances;
    for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = 1;
    const auto wave = test::PcmWave(1, 8000, 8, 4);
    return {
        {"tabfont.f32", test::F32Body(1, advances, std::vector<std::uint32_t>(223 * kFontHeight, 0x00FFFFFF)), 223,
         kFontHeight},
        {"Rollover.wav", wave},
        {"Rolldown.wav", wave},
        {"Tabon.r32", picture(kTabWidth, kTabHeight, 0x00101010), kTabWidth, kTabHeight},
        {"Tabof.r32", picture(kTabWidth, kTabHeight, 0x00202020), kTabWidth, kTabHeight},
        {"Newtabon.r32", picture(kTabWidth, kTabHeight, 0x00303030), kTabWidth, kTabHeight},
        {"Newtabof.r32", picture(kTabWidth, kTabHeight, 0x00404040), kTabWidth, kTabHeight},
        {"Barleon.r32", picture(kArrowWidth, kTabHeight, 0x00505050), kArrowWidth, kTabHeight},
        {"Barleof.r32", picture(kArrowWidth, kTabHeight, 0x00606060), kArrowWidth, kTabHeight},
        {"Barrigon.r32", picture(kArrowWidth, kTabHeight, 0x00707070), kArrowWidth, kTabHeight},
        {"Barrigof.r32", picture(kArrowWidth, kTabHeight, 0x00808080), kArrowWidth, kTabHeight},
        {"Blinkon.r32", picture(10, 6, 0x00A0A0A0), 10, 6},
        {"Blinkof.r32", picture(10, 6, 0x00B0B0B0), 10, 6},
    };
}

std::unique_ptr<TInifile> IniOf(std::string_view text) { return TInifile::CreateFromStream(test::ToBytes(text)); }

// A root element, the tab pictures and layout, a recording sound output.
class Tabs : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::ScratchFolder;
        test::OpenPackOf(*folder_ / "tabs.pac", tabEntries());
    }
    static void TearDownTestSuite() {
        Mypacks().Close(*folder_ / "tabs.pac");
        delete folder_;
    }

    void SetUp() override {
        // 300 wide with two 20-pixel arrows and 4 tabs: slots of 65.
        layout_ = IniOf(
            "[Bar]\r\nRooms=5,6,300,4,tabfont\r\nNone=0,0,300,0,tabfont\r\nNarrow=0,0,30,4,tabfont\r\n"
            "Bare=\r\n");
        LayoutFile = layout_.get();
        SetSoundOutput(&sound_);
        root_ = new TMygfx;
        root_->SetSize(400, 100);
        root_->Show();
        MainTimer().Tick();  // the main timer's very first tick only starts it
    }
    void TearDown() override {
        // A parent only lets go of its children; what the test put on the root goes here.
        while (!root_->Children().empty()) FreeObject(root_->Children().back());
        FreeObject(root_);
        ResetSounds();
        LayoutFile = nullptr;
        test::TakeGfxMessages();
    }
    static void Advance(std::int64_t milliseconds) {
        test::GfxClock().AdvanceMilliseconds(milliseconds);
        MainTimer().Tick();
    }
    static bool Mouse(TMygfx* element, TMouseEventKind kind, TShiftState shift, std::int32_t x, std::int32_t y) {
        bool handled = false;
        TMygfx::DispatchMouse(element, shift, 0, x, y, handled, kind);
        return handled;
    }
    // A left press and release in the middle of an element.
    void Click(TMygfx* element) {
        const TRect& r = element->AbsRect();
        const std::int32_t x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        Mouse(root_, TMouseEventKind::Down, ssLeft, x, y);
        Mouse(root_, TMouseEventKind::Up, ssLeft, x, y);
    }

    // A shown bar on the root, recording every OnSelect as the selected tab's caption
    // and whether a user's click made it.
    TBar* NewBar(const std::string& key = "Rooms") {
        auto* bar = new TBar(root_, "Bar", key, [this](TMyObject* sender) {
            auto* tab = static_cast<TBlink*>(sender);
            selects_.push_back(tab->Caption() + (bar_->UserClick() ? "" : " (program)"));
            downInHandler_ = tab->Down();
        });
        bar_ = bar;
        bar->Show();
        return bar;
    }
    void AddTabs(TBar* bar, int count) {
        for (int i = 1; i <= count; ++i) bar->AddTab("Tab", "T" + std::to_string(i), 100 + i);
    }
    // The 1-based indexes of the tabs that show.
    static std::vector<int> Shown(const TBar* bar) {
        std::vector<int> shown;
        for (int i = 1; i <= bar->TabCount(); ++i)
            if (bar->GetTab(i)->Visible()) shown.push_back(i);
        return shown;
    }

    static test::ScratchFolder* folder_;
    std::unique_ptr<TInifile> layout_;
    platform::SoundRecording sound_;
    TMygfx* root_ = nullptr;
    TBar* bar_ = nullptr;
    std::vector<std::string> selects_;
    bool downInHandler_ = false;
};
test::ScratchFolder* Tabs::folder_ = nullptr;

// ---- Blinking button -----------------------------------------------------------------------

TEST_F(Tabs, BlinkPlaysItsOverlayOnTheClockUntilStopped) {
    auto* blink = new TBlink(root_, "", "", "Tab", {}, 0);
    blink->Show();
    EXPECT_EQ(blink->Overlay(), nullptr);
    EXPECT_FALSE(blink->Blinking());
    blink->StartBlink();
    TMyimagelist* overlay = blink->Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(blink->Blinking());
    EXPECT_EQ(blink->BlinkImage(), "Blink");
    EXPECT_EQ(overlay->Parent(), blink->Images());
    EXPECT_TRUE(overlay->Transparent);
    EXPECT_EQ(overlay->FrameCount(), 2);
    EXPECT_EQ(overlay->GetFrame(0)->Name(), "Blinkon.r32");
    EXPECT_EQ(overlay->GetFrame(1)->Name(), "Blinkof.r32");
    // Centred on the 30 x 12 picture.
    EXPECT_EQ(overlay->Left(), 10);
    EXPECT_EQ(overlay->Top(), 3);
    EXPECT_TRUE(overlay->IsShowing());

    // 200 ms a frame, round and round.
    std::vector<int> frames{overlay->CurrentFrame()};
    for (int i = 0; i < 5; ++i) {
        Advance(100);
        Advance(100);
        frames.push_back(overlay->CurrentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 1, 2, 1, 2}));

    blink->StopBlink();
    EXPECT_FALSE(blink->Blinking());
    EXPECT_FALSE(overlay->Visible());
    EXPECT_FALSE(overlay->IsAnimating());
    const int stoppedAt = overlay->CurrentFrame();
    Advance(1000);
    EXPECT_EQ(overlay->CurrentFrame(), stoppedAt);
    blink->StopBlink();  // stopping twice is harmless

    // The overlay is made once; a new blink starts on the first frame again.
    blink->StartBlink();
    EXPECT_EQ(blink->Overlay(), overlay);
    EXPECT_EQ(overlay->CurrentFrame(), 1);
    Advance(200);
    EXPECT_EQ(overlay->CurrentFrame(), 2);
    // Freed while blinking: the overlay and its timer go with the button.
    FreeObject(blink);
    Advance(400);
}

TEST_F(Tabs, ABlinkingButtonStillTakesItsClicks) {
    int clicks = 0;
    auto* blink = new TBlink(root_, "", "", "Tab", [&](TMyObject*) { ++clicks; }, 0);
    blink->Show();
    blink->StartBlink();
    EXPECT_TRUE(Mouse(root_, TMouseEventKind::Down, ssLeft, 15, 6));  // over the overlay
    EXPECT_EQ(clicks, 1);
    FreeObject(blink);
}

// ---- Tab bar -------------------------------------------------------------------------------

TEST_F(Tabs, BarTakesItsPlaceSlotsAndHeightFromTheLayoutAndItsFirstTab) {
    TBar* bar = NewBar();
    EXPECT_EQ(bar->Left(), 5);
    EXPECT_EQ(bar->Top(), 6);
    EXPECT_EQ(bar->Width(), 300);
    EXPECT_EQ(bar->VisibleCount(), 4);
    EXPECT_EQ(bar->TabWidth(), 65);
    ASSERT_NE(bar->Font(), nullptr);
    EXPECT_EQ(bar->LeftArrow()->Left(), 0);
    EXPECT_EQ(bar->RightArrow()->Left(), 280);
    EXPECT_EQ(bar->LeftArrow()->GetNormalBitmap()->Name(), "Barleof.r32");
    EXPECT_EQ(bar->RightArrow()->GetNormalBitmap()->Name(), "Barrigof.r32");
    EXPECT_FALSE(bar->LeftArrow()->Visible());
    EXPECT_FALSE(bar->RightArrow()->Visible());
    EXPECT_EQ(bar->Selected(), 0);
    EXPECT_TRUE(bar->UserClick());

    TBlink* first = bar->AddTab("Tab", "Lobby", 7);
    // Taller than the arrows: the bar takes the tab's height and centres them.
    EXPECT_EQ(bar->Height(), kTabHeight + kFontHeight + 2);
    EXPECT_EQ(bar->LeftArrow()->Top(), 6);
    EXPECT_EQ(bar->RightArrow()->Top(), 6);
    // The very first tab is selected, held down, without an event.
    EXPECT_EQ(bar->Selected(), 1);
    EXPECT_TRUE(first->Down());
    EXPECT_EQ(first->Images()->CurrentFrame(), 1);
    EXPECT_TRUE(selects_.empty());
    EXPECT_EQ(first->Tag, 7);
    EXPECT_EQ(first->Caption(), "Lobby");
    EXPECT_EQ(first->CaptionFont, bar->Font());
    // A 30-wide tab centred in the first slot, which starts after the left arrow.
    EXPECT_EQ(first->Left(), 20 + (65 - 30) / 2);
    EXPECT_EQ(first->Top(), 0);
    EXPECT_TRUE(first->IsShowing());

    // The second tab sits in the second slot and is not selected.
    TBlink* second = bar->AddTab("Tab", "News", 8);
    EXPECT_EQ(second->Left(), 20 + 65 + (65 - 30) / 2);
    EXPECT_FALSE(second->Down());
    EXPECT_EQ(bar->Selected(), 1);
}

TEST_F(Tabs, CaptionsAreCappedFourPixelsInsideTheirSlotAndScrollWhenHovered) {
    TBar* bar = NewBar();
    const std::string longCaption(80, 'x');
    TBlink* tab = bar->AddTab("Tab", longCaption, 1);
    EXPECT_EQ(tab->MaxCaptionWidth(), 61);
    EXPECT_EQ(tab->Width(), 61);
    EXPECT_EQ(tab->Left(), 20 + 2);
    ASSERT_NE(tab->CaptionText(), nullptr);
    EXPECT_EQ(tab->CaptionText()->Width(), 61);
    EXPECT_TRUE(tab->CaptionText()->Marquee());
    EXPECT_EQ(tab->Caption(), longCaption);
    // The pointer over the caption scrolls it.
    const TRect& label = tab->CaptionText()->AbsRect();
    Mouse(root_, TMouseEventKind::Move, 0, label.Left + 5, label.Top + 2);
    for (int i = 0; i < 60; ++i) Advance(16);
    EXPECT_GT(tab->CaptionText()->MarqueeOffset(), 0);

    // A short caption keeps the picture's width.
    TBlink* shortTab = bar->AddTab("Tab", "Hi", 2);
    EXPECT_EQ(shortTab->Width(), kTabWidth);
}

TEST_F(Tabs, ArrowsScrollThroughMoreTabsThanFit) {
    TBar* bar = NewBar();
    AddTabs(bar, 6);
    struct Case {
        int firstShown;
        std::vector<int> shown;
        bool left, right;
    };
    const std::vector<Case> cases{
        {0, {1, 2, 3, 4}, false, true},
        {1, {2, 3, 4, 5}, true, true},
        {2, {3, 4, 5, 6}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstShown);
        bar->SetFirstShown(c.firstShown);
        EXPECT_EQ(bar->FirstShown(), c.firstShown);
        EXPECT_EQ(Shown(bar), c.shown);
        EXPECT_EQ(bar->LeftArrow()->Visible(), c.left);
        EXPECT_EQ(bar->RightArrow()->Visible(), c.right);
        // The first shown tab always stands in the first slot.
        EXPECT_EQ(bar->GetTab(c.shown.front())->Left(), 20 + (65 - 30) / 2);
    }
    // Beyond either end nothing moves.
    for (int n : {-1, 3, 7}) {
        SCOPED_TRACE(n);
        bar->SetFirstShown(n);
        EXPECT_EQ(bar->FirstShown(), 2);
    }

    // The arrows scroll one tab a click, and stop at the ends.
    bar->SetFirstShown(0);
    Click(bar->RightArrow());
    EXPECT_EQ(bar->FirstShown(), 1);
    Click(bar->RightArrow());
    EXPECT_EQ(bar->FirstShown(), 2);
    EXPECT_FALSE(bar->RightArrow()->Visible());
    bar->ScrollRight();
    EXPECT_EQ(bar->FirstShown(), 2);
    Click(bar->LeftArrow());
    Click(bar->LeftArrow());
    EXPECT_EQ(bar->FirstShown(), 0);
    EXPECT_FALSE(bar->LeftArrow()->Visible());
    bar->ScrollLeft();
    EXPECT_EQ(bar->FirstShown(), 0);
    // Scrolling never selects.
    EXPECT_TRUE(selects_.empty());
    EXPECT_EQ(bar->Selected(), 1);
}

TEST_F(Tabs, AClickSelectsAndHoldsDownTheTabAfterItsEvent) {
    TBar* bar = NewBar();
    AddTabs(bar, 3);
    Click(bar->GetTab(2));
    EXPECT_EQ(bar->Selected(), 2);
    EXPECT_EQ(selects_, std::vector<std::string>{"T2"});
    EXPECT_FALSE(downInHandler_);  // set down only once the handler returned
    EXPECT_TRUE(bar->GetTab(2)->Down());
    EXPECT_FALSE(bar->GetTab(1)->Down());
    EXPECT_EQ(bar->GetTab(1)->Images()->CurrentFrame(), 2);

    // The pointer leaving a held-down tab leaves its picture alone.
    Mouse(root_, TMouseEventKind::Move, 0, 390, 90);
    EXPECT_EQ(bar->GetTab(2)->Images()->CurrentFrame(), 1);

    // Clicking the selected tab again fires again.
    Click(bar->GetTab(2));
    EXPECT_EQ(selects_, (std::vector<std::string>{"T2", "T2"}));
    EXPECT_TRUE(downInHandler_);
    EXPECT_TRUE(bar->GetTab(2)->Down());

    // The program's selection tells itself apart.
    bar->SelectTab(3);
    EXPECT_EQ(selects_.back(), "T3 (program)");
    EXPECT_TRUE(bar->UserClick());
    EXPECT_EQ(bar->Selected(), 3);
    EXPECT_FALSE(bar->GetTab(2)->Down());

    // Out of range releases every tab and selects none, silently.
    for (int index : {0, 4, -1}) {
        SCOPED_TRACE(index);
        bar->SelectTab(2);
        selects_.clear();
        bar->SelectTab(index);
        EXPECT_EQ(bar->Selected(), 0);
        EXPECT_TRUE(selects_.empty());
        for (int i = 1; i <= 3; ++i) EXPECT_FALSE(bar->GetTab(i)->Down());
    }
    // A tab of another bar is released nowhere and selects nothing.
    TBar* other = new TBar(root_, "Bar", "Rooms", {});
    TBlink* stranger = other->AddTab("Tab", "X", 1);
    bar->SelectTab(1);
    selects_.clear();
    bar->TabClick(stranger);
    EXPECT_TRUE(selects_.empty());
    EXPECT_EQ(bar->Selected(), 1);
    EXPECT_FALSE(bar->GetTab(1)->Down());
    EXPECT_TRUE(stranger->Down());
}

TEST_F(Tabs, DeletingTabsKeepsTheSelectionOnTheSameTabOrThePreviousOne) {
    TBar* bar = NewBar();
    AddTabs(bar, 4);
    bar->SelectTab(3);
    selects_.clear();
    // Deleting the selected third tab selects the second, with an event.
    bar->DeleteTab(3);
    EXPECT_EQ(bar->TabCount(), 3);
    EXPECT_EQ(bar->Selected(), 2);
    EXPECT_EQ(selects_, std::vector<std::string>{"T2 (program)"});
    EXPECT_TRUE(bar->GetTab(2)->Down());
    // A tab before the selection moves it down by one, without an event.
    bar->DeleteTab(1);
    EXPECT_EQ(bar->Selected(), 1);
    EXPECT_EQ(bar->GetTab(1)->Caption(), "T2");
    EXPECT_EQ(selects_.size(), 1u);
    // A tab after it changes nothing; out of range is ignored.
    for (int index : {0, 3, -5}) bar->DeleteTab(index);
    bar->DeleteTab(2);
    EXPECT_EQ(bar->TabCount(), 1);
    EXPECT_EQ(bar->Selected(), 1);
    // The first tab has none before it: no selection and no event.
    selects_.clear();
    bar->DeleteTab(1);
    EXPECT_EQ(bar->TabCount(), 0);
    EXPECT_EQ(bar->Selected(), 0);
    EXPECT_TRUE(selects_.empty());
    // Only the very first tab ever added is selected by adding.
    bar->AddTab("Tab", "Again", 1);
    EXPECT_EQ(bar->Selected(), 0);
    EXPECT_FALSE(bar->GetTab(1)->Down());
}

TEST_F(Tabs, DeletingFromAScrolledBarScrollsBackToFillTheSlots) {
    TBar* bar = NewBar();
    AddTabs(bar, 6);
    bar->SetFirstShown(2);
    bar->DeleteTab(6);
    EXPECT_EQ(bar->FirstShown(), 1);
    EXPECT_EQ(Shown(bar), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_FALSE(bar->RightArrow()->Visible());
    bar->DeleteTab(2);
    EXPECT_EQ(bar->FirstShown(), 0);
    EXPECT_EQ(Shown(bar), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(bar->LeftArrow()->Visible());
    // Fewer tabs than slots: the rest close up.
    bar->DeleteTab(1);
    EXPECT_EQ(Shown(bar), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(bar->GetTab(1)->Left(), 20 + (65 - 30) / 2);
}

TEST_F(Tabs, TagsAndCaptionsFindTheirTabs) {
    TBar* bar = NewBar();
    AddTabs(bar, 3);  // tags 101..103, captions T1..T3
    bar->AddTab("Tab", "T1", 101);
    EXPECT_EQ(bar->IndexOfTag(102), 2);
    EXPECT_EQ(bar->IndexOfTag(101), 1);  // the first with it
    EXPECT_EQ(bar->IndexOfTag(999), -1);
    EXPECT_EQ(bar->GetTabByTag(103), bar->GetTab(3));
    EXPECT_EQ(bar->GetTabByTag(999), nullptr);
    EXPECT_EQ(bar->IndexOfCaption("T3"), 3);
    EXPECT_EQ(bar->IndexOfCaption("t3"), -1);  // captions compare exactly
    EXPECT_EQ(bar->IndexOfCaption("T"), -1);
    EXPECT_EQ(bar->GetTab(0), nullptr);
    EXPECT_EQ(bar->GetTab(5), nullptr);

    bar->DeleteTabByTag(102);
    EXPECT_EQ(bar->TabCount(), 3);
    EXPECT_EQ(bar->IndexOfTag(102), -1);
    EXPECT_EQ(bar->IndexOfTag(103), 2);
    bar->DeleteTabByTag(999);
    EXPECT_EQ(bar->TabCount(), 3);
}

TEST_F(Tabs, ArrowsBlinkWhileATabHiddenOnTheirSideBlinks) {
    TBar* bar = NewBar();
    AddTabs(bar, 6);
    bar->GetTab(6)->StartBlink();
    EXPECT_FALSE(bar->RightArrow()->Blinking());  // only after the next arrangement
    bar->Arrange();
    EXPECT_TRUE(bar->RightArrow()->Blinking());
    EXPECT_FALSE(bar->LeftArrow()->Blinking());
    Advance(200);
    EXPECT_EQ(bar->RightArrow()->Overlay()->CurrentFrame(), 2);

    // Scrolled to it, the tab shows and the right arrow hides, keeping its blink; the
    // left arrow has no blinking tab on its side.
    bar->SetFirstShown(2);
    EXPECT_FALSE(bar->RightArrow()->Visible());
    EXPECT_TRUE(bar->RightArrow()->Blinking());
    EXPECT_FALSE(bar->LeftArrow()->Blinking());
    // A blinking tab hidden on the left makes the left arrow blink.
    bar->GetTab(1)->StartBlink();
    bar->Arrange();
    EXPECT_TRUE(bar->LeftArrow()->Blinking());
    // Back at the start the right arrow shows again and blinks for tab 6.
    bar->SetFirstShown(0);
    EXPECT_TRUE(bar->RightArrow()->Blinking());
    bar->GetTab(6)->StopBlink();
    bar->Arrange();
    EXPECT_FALSE(bar->RightArrow()->Blinking());
    EXPECT_TRUE(bar->LeftArrow()->Blinking());  // hidden: keeps its state
}

TEST_F(Tabs, ReplacingATabKeepsItsTagPlaceAndHeldDownState) {
    TBar* bar = NewBar();
    AddTabs(bar, 3);
    bar->SelectTab(2);
    bar->GetTab(2)->StartBlink();
    TBlink* old = bar->GetTab(2);
    bar->ReplaceTab(2, "Newtab", "Renamed");
    TBlink* tab = bar->GetTab(2);
    EXPECT_NE(tab, old);
    EXPECT_EQ(bar->TabCount(), 3);
    EXPECT_EQ(tab->Tag, 102);
    EXPECT_EQ(tab->Caption(), "Renamed");
    EXPECT_EQ(tab->GetNormalBitmap()->Name(), "Newtabof.r32");
    EXPECT_TRUE(tab->Down());
    EXPECT_EQ(tab->Images()->CurrentFrame(), 1);
    EXPECT_FALSE(tab->Blinking());
    EXPECT_TRUE(tab->IsShowing());
    EXPECT_EQ(tab->Left(), 20 + 65 + (65 - 30) / 2);
    EXPECT_EQ(tab->MaxCaptionWidth(), 61);
    EXPECT_EQ(bar->Selected(), 2);
    // It takes the clicks of the bar like the others.
    selects_.clear();
    bar->SelectTab(1);
    Click(tab);
    EXPECT_EQ(selects_.back(), "Renamed");
    bar->ReplaceTab(9, "Newtab", "Ignored");
    EXPECT_EQ(bar->TabCount(), 3);
}

TEST_F(Tabs, ASelectHandlerMayDeleteTheClickedTabOrFreeTheBar) {
    TBar* bar = NewBar();
    AddTabs(bar, 3);
    // A click closes the tab; the selection that follows is the program's and stays.
    bar->OnSelect = [&](TMyObject* sender) {
        if (bar->UserClick()) bar->DeleteTab(bar->IndexOfCaption(static_cast<TBlink*>(sender)->Caption()));
    };
    Click(bar->GetTab(3));
    EXPECT_EQ(bar->TabCount(), 2);
    EXPECT_EQ(bar->IndexOfCaption("T3"), -1);
    EXPECT_EQ(bar->Selected(), 2);
    EXPECT_TRUE(bar->GetTab(2)->Down());

    bar->OnSelect = [&](TMyObject*) { FreeObject(bar); };
    Click(bar->GetTab(2));
    EXPECT_TRUE(root_->Children().empty());
}

TEST_F(Tabs, ABarWithNoSlotsOrNoRoomForThemStillTakesTabs) {
    for (const char* key : {"None", "Narrow", "Bare"}) {
        SCOPED_TRACE(key);
        TBar* bar = NewBar(key);
        EXPECT_EQ(bar->TabWidth(), 0);
        TBlink* tab = bar->AddTab("Tab", "Caption", 1);
        bar->AddTab("Tab", "Second", 2);
        // No limit would let the caption spread; it keeps to one pixel.
        EXPECT_EQ(tab->MaxCaptionWidth(), 1);
        EXPECT_EQ(bar->Selected(), 1);
        bar->SelectTab(2);
        bar->DeleteTab(2);
        EXPECT_EQ(bar->Selected(), 1);
        FreeObject(bar);
    }
}

}  // namespace

}  // namespace components_tabs_test
