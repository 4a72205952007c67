/*
 * Tests the controls built on the shared pack: labels, progress bars, countdowns, rollover buttons
 * and check boxes. The suite writes one pack with a font, three sounds and every control picture.
 * Each test then gets language and layout ini files, a recording sound output and a 400 x 300
 * painter as root. Tests drive controls through Mouse, which dispatches a mouse event, and
 * Advance, which moves the test clock and ticks the main timer. Painted clears the back buffer so
 * that lit pixels can be counted. Freed locals are freed at the end of each test body, before
 * TearDown frees the root.
 */
#include "gfx/Components.h"

#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "platform/SoundRecording.h"
#include "platform/SystemMessage.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace components_controls_test {

namespace {

// The font of these tests: every character 1 pixel wide, the blank too, 10 high; so a
// text is as wide as it is long.
constexpr int kFontHeight = 10;

// Keeps every byte of the built file after the first four as the pack entry's body, so the file
// must hold at least four bytes.
std::vector<std::uint8_t> entryBody(const std::vector<std::uint8_t>& file) { return {file.begin() + 4, file.end()}; }

// A w x h picture in a single pixel value; w is widened to size_t before the multiply so the pixel
// count is computed in size_t.
std::vector<std::uint8_t> picture(int w, int h, std::uint32_t pixel) {
    return entryBody(test::R32File(w, h, std::vector<std::uint32_t>(std::size_t(w) * h, pixel)));
}

using Entry = test::PackEntry;

// Builds the pack contents shared by the whole suite; the two numbers after a picture's body
// repeat the size passed to picture.
std::vector<Entry> controlEntries() {
    std::map<unsigned char, int> advances;
    // Characters 33 through 255 each advance 1 pixel: 255 - 33 + 1 = 223 glyphs, the count the
    // font entry below is built with.
    for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = 1;
    // One short wave serves all three sounds; tests tell them apart only by entry name.
    const auto wave = test::PcmWave(1, 8000, 8, 4);
    // The font's pixel block is 223 glyphs by kFontHeight rows, all of one non-zero value, so any
    // drawn character lights pixels in the zeroed back buffer.
    std::vector<Entry> e{
        {"ctlfont.f32", test::F32Body(1, advances, std::vector<std::uint32_t>(223 * kFontHeight, 0x00FFFFFF)), 223,
         kFontHeight},
        {"Rollover.wav", wave},
        {"Rolldown.wav", wave},
        {"Switch.wav", wave},
        {"Ctlbtnon.r32", picture(20, 10, 0x00111111), 20, 10},
        {"Ctlbtnof.r32", picture(20, 10, 0x00222222), 20, 10},
        {"13_Ctlcloseon.r32", picture(8, 8, 0x00333333), 8, 8},
        {"13_Ctlcloseof.r32", picture(8, 8, 0x00444444), 8, 8},
        {"Ctlbar.r32", picture(100, 8, 0x00555555), 100, 8},
        // The scroll bar of multi-line labels.
        {"Listupon.r32", picture(10, 10, 0x00880000), 10, 10},
        {"Listupof.r32", picture(10, 10, 0x00990000), 10, 10},
        {"Listdoon.r32", picture(10, 10, 0x00AA0000), 10, 10},
        {"Listdoof.r32", picture(10, 10, 0x00BB0000), 10, 10},
        {"Listbar.r32", picture(8, 6, 0x00CC0000), 8, 6},
    };
    // Each check-box state gets an on and an off picture of 12 x 14; adding the state's digit
    // character state[3] to the colour keeps every picture distinct.
    for (const char* state : {"Ctl0", "Ctl1", "Ctl2"}) {
        e.push_back({std::string(state) + "on.r32", picture(12, 14, 0x00660000 + state[3]), 12, 14});
        e.push_back({std::string(state) + "of.r32", picture(12, 14, 0x00770000 + state[3]), 12, 14});
    }
    return e;
}

// Parses the given text as an ini file held in memory.
std::unique_ptr<TInifile> IniOf(std::string_view text) { return TInifile::CreateFromStream(test::ToBytes(text)); }

// A root element, the controls' pack, layout and language files and a recording
// sound output, for one test.
class Controls : public testing::Test {
protected:
    // Runs once for the suite: every test reads the same controls.pac in the same scratch folder.
    static void SetUpTestSuite() {
        folder_ = new test::ScratchFolder;
        test::OpenPackOf(*folder_ / "controls.pac", controlEntries());
    }
    static void TearDownTestSuite() {
        // Closes the pack before deleting the folder that holds it, the reverse of SetUpTestSuite.
        Mypacks().Close(*folder_ / "controls.pac");
        delete folder_;
    }

    // The globals must be in place before any control is built, since constructors read
    // LanguageFile, LayoutFile and the sound output. The layout keys give positions and sizes,
    // e.g. Sound=30,40,60,ctlfont puts the check box at (30, 40) with width 60. Language values
    // supply texts, e.g. Ok=Okay,a tooltip gives the caption Okay.
    void SetUp() override {
        language_ = IniOf(
            "[Ctl]\r\nTurn=ignored\r\nOk=Okay,a tooltip\r\nLong=A caption far too long\r\nSound=Sound on\r\n"
            "Label=Hello world\r\n");
        layout_ = IniOf(
            "[Ctl]\r\nTurn=5,6,0,0,0,ctlfont\r\nLabel=1,2,0,0,0,ctlfont\r\nOk=7,8,TRUE,ctlfont\r\n"
            "NoFont=7,8,false,nosuchfont\r\nSound=30,40,60,ctlfont\r\nBare=1,1,0\r\n13_Ctlclose=50,60\r\n");
        LanguageFile = language_.get();
        LayoutFile = layout_.get();
        SetSoundOutput(&sound_);
        // A painter drawing nowhere: the controls paint into its back buffer.
        painter_ = new TPaint(nullptr, "");
        painter_->SetSize(400, 300);
        root_ = painter_;
        // The font comes from the pack by name, so it exists only while controls.pac is open.
        font_ = EnsureFonts().GetFont("ctlfont");
        MainTimer().Tick();  // the main timer's very first tick only starts it
    }
    void TearDown() override {
        // Freeing the root comes first; the globals are cleared only after that, since language_
        // and layout_ are destroyed with the fixture.
        FreeObject(root_);
        ResetSounds();
        LanguageFile = nullptr;
        LayoutFile = nullptr;
        // Drains the messages the graphics code collected during the test so none carry into the
        // next.
        test::TakeGfxMessages();
    }
    // Moves the clock of the timers on and runs one tick.
    static void Advance(std::int64_t milliseconds) {
        // The clock moves before the tick, so the tick sees the whole span at once; a large value
        // behaves like a stall.
        test::GfxClock().AdvanceMilliseconds(milliseconds);
        MainTimer().Tick();
    }
    // The back buffer cleared to 0, then Rect painted as the painter would paint it.
    TPBitmap& Painted(const TRect& rect) {
        TPBitmap& buffer = *painter_->BackBuffer();
        // With every pixel zero before PaintTree, any non-zero pixel afterwards was painted inside
        // rect.
        buffer.FillRect({0, 0, buffer.Width(), buffer.Height()}, 0);
        painter_->PaintTree(rect);
        return buffer;
    }
    // Returns whether the element reported the event as handled; hover and press tests assert this
    // flag.
    static bool Mouse(TMygfx* element, TMouseEventKind kind, TShiftState shift, std::int32_t x, std::int32_t y) {
        bool handled = false;
        TMygfx::DispatchMouse(element, shift, 0, x, y, handled, kind);
        return handled;
    }

    // Static, so the folder and its pack outlive each test and are shared by all of them.
    static test::ScratchFolder* folder_;
    std::unique_ptr<TInifile> language_;
    std::unique_ptr<TInifile> layout_;
    // Records the names of started sounds; tests read them with Started and call Finish between
    // events.
    platform::SoundRecording sound_;
    TPaint* painter_ = nullptr;
    TMygfx* root_ = nullptr;
    TMyfont* font_ = nullptr;
};
test::ScratchFolder* Controls::folder_ = nullptr;

// Frees an element or a countdown at the end of a test, before the root goes.
template <class T>
struct Freed {
    // An aggregate, so the pointer is taken with brace initialisation; its destructor runs before
    // the fixture's TearDown.
    T* p;
    ~Freed() { FreeObject(p); }
    T* operator->() const { return p; }
};

// ---- Labels ------------------------------------------------------------------------------

TEST_F(Controls, LabelKindsSetTheirModeAlignmentAndSize) {
    // kind selects the label mode; the loop checks each kind's marquee, wrap and alignment flags.
    struct Case {
        std::int32_t kind;
        bool marquee, multiLine;
        std::uint8_t align;
    };
    for (const Case c : {Case{0, false, false, 0}, Case{1, true, false, 0}, Case{2, false, true, 0},
                         Case{3, true, false, 2}, Case{4, true, false, 1}}) {
        SCOPED_TRACE(c.kind);
        // The numbers are edges, not sizes: left 10, top 20, right 60, bottom 50, giving width 60
        // - 10 = 50 and height 50 - 20 = 30.
        Freed<TText> label{new TText(root_, 10, 20, 60, 50, "abc", font_, c.kind)};
        EXPECT_EQ(label->Marquee(), c.marquee);
        EXPECT_EQ(label->MultiLine(), c.multiLine);
        EXPECT_EQ(label->Align(), c.align);
        EXPECT_EQ(label->Width(), 50);
        EXPECT_EQ(label->Height(), 30);
        // One line centred in 30 pixels of a 10-pixel font sits at 10; wrapped lines start at the top.
        EXPECT_EQ(label->TextTop(), c.multiLine ? 0 : 10);
        // A wrapped label shows as many lines as fit its height: 30 / 10 = 3.
        EXPECT_EQ(label->VisibleLines(), c.multiLine ? 3 : 1);
        // A new label stays hidden until Show.
        EXPECT_FALSE(label->Visible());
    }
}

TEST_F(Controls, ALabelWithoutRightFollowsItsTextUntilGivenAWidth) {
    // Right and bottom 0: the width follows the text and the height is one font line.
    Freed<TText> label{new TText(root_, 5, 5, 0, 0, "", font_, TText::KindPlain)};
    EXPECT_EQ(label->Width(), 0);
    EXPECT_EQ(label->Height(), kFontHeight);
    label->Show();
    // Twelve 1-pixel characters make the label 12 wide while AutoWidth holds.
    label->SetText("twelve chars");
    EXPECT_EQ(label->Width(), 12);
    EXPECT_TRUE(label->AutoWidth());
    EXPECT_TRUE(label->IsShowing());
    // An explicit width ends AutoWidth, so the one-character text below keeps 40.
    label->SetWidth(40);
    label->SetText("x");
    EXPECT_EQ(label->Width(), 40);
    EXPECT_FALSE(label->AutoWidth());
}

TEST_F(Controls, LabelFromTheLayoutIsShownWithItsLanguageText) {
    // A registry of its own: whether the default font was loaded by an earlier test
    // must not matter.
    TFonts fonts;
    // Fonts is a global; the Restore guard puts the shared registry back even when a check fails
    // or the expected throw unwinds.
    TFonts* const shared = Fonts;
    Fonts = &fonts;
    struct Restore {
        TFonts* shared;
        ~Restore() { Fonts = shared; }
    } restore{shared};
    // Create2 reads Label=1,2,... from the layout and Hello world from the language file; 11
    // characters give width 11.
    Freed<TText> label{TText::Create2(root_, "Ctl", "Label")};
    EXPECT_EQ(label->Text(), "Hello world");
    EXPECT_EQ(label->Left(), 1);
    EXPECT_EQ(label->Top(), 2);
    EXPECT_EQ(label->Width(), 11);
    EXPECT_EQ(label->Font()->Name(), "ctlfont");
    EXPECT_TRUE(label->IsShowing());
    // No entry: an empty label of no size at (10, 10) in the default font, which these
    // packs lack, so the program would end.
    EXPECT_THROW(TText::Create2(root_, "Ctl", "Missing"), platform::FatalExitRequested);
}

TEST_F(Controls, WordWrapKeepsWordsWithTheirSeparatorsAndBreaksAtCarriageReturns) {
    struct Case {
        std::string text;
        std::int32_t width;
        std::vector<std::string> lines;
    };
    // Width 7 fits "one two" exactly. A hyphen ends a word, so "well-" breaks after it. A blank
    // line between two CR LF pairs comes back as a single blank.
    const std::vector<Case> cases{
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 20, {"one two three"}},
        {"A-B", 10, {"A-B"}},
        {"well-known fact", 6, {"well-", "known", "fact"}},
        {"a  b", 10, {"a  b"}},
        {"first\r\nsecond", 20, {"first", "second"}},
        {"first\r\n\r\nthird", 20, {"first", " ", "third"}},
        // A word wider than the label still shows on the first line, cut at the edge.
        {"Extraordinary word", 5, {"Extraordinary", "word"}},
        {"", 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Freed<TText> label{new TText(root_, 0, 0, c.width, 100, c.text, font_, TText::KindMultiLine)};
        std::vector<std::string> lines;
        // Collection stops at the first empty line, so an empty line inside the text must come
        // back non-empty, as the " " case shows.
        for (std::int32_t n = 1; !label->GetLine(n).empty(); ++n) lines.push_back(label->GetLine(n));
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(label->LineCount(), static_cast<std::int32_t>(c.lines.size()));
    }
}

TEST_F(Controls, AnOverWideFirstWordIsDrawnOnTheFirstLine) {
    // Width 5 for a 13-character word: the word overflows the label.
    Freed<TText> label{new TText(root_, 0, 0, 5, kFontHeight, "Extraordinary", font_, TText::KindMultiLine)};
    label->Show();
    const TPBitmap& buffer = Painted({0, 0, 20, 20});
    int lit = 0;
    // Counts lit pixels along the top row only.
    for (int x = 0; x < 20; ++x) lit += buffer.Pixel(x, 0) != 0;
    EXPECT_EQ(lit, 5);  // the label's whole width, nothing beyond it
}

TEST_F(Controls, AlignedTextIsPlacedInsideTheLabel) {
    // With "abcd" (4 pixels) in 20: kind 3 starts at (20 - 4) / 2 = 8, kind 4 at 20 - 4 = 16, and
    // kind 0 at the left edge.
    for (const auto& [kind, left] : {std::pair{0, 0}, std::pair{3, 8}, std::pair{4, 16}}) {
        SCOPED_TRACE(kind);
        Freed<TText> label{new TText(root_, 0, 0, 20, 0, "abcd", font_, kind)};
        label->Show();
        const TPBitmap& buffer = Painted({0, 0, 20, kFontHeight});
        int first = -1;
        for (int x = 0; x < 20 && first < 0; ++x)
            if (buffer.Pixel(x, 0) != 0) first = x;
        EXPECT_EQ(first, left);
    }
}

TEST_F(Controls, MarqueeRunsOnTheClockWhileThePointerIsOver) {
    // 30 characters in a 20-pixel label: 10 pixels to travel, 2 a tick.
    Freed<TText> label{new TText(root_, 0, 0, 20, 0, std::string(30, 'x'), font_, TText::KindMarquee)};
    label->Show();
    // A move inside the label starts the marquee.
    Mouse(label.p, TMouseEventKind::Move, 0, 5, 5);
    ASSERT_TRUE(label->MarqueeRunning());
    EXPECT_EQ(label->MarqueeOffset(), 2);  // the first step is taken at once
    Advance(16);  // one interval is due once the clock is past it
    EXPECT_EQ(label->MarqueeOffset(), 4);
    // Steps come at 15 ms intervals: 45 ms is three steps of 2, from 4 to 10.
    Advance(45);  // three intervals in one tick: three steps
    EXPECT_EQ(label->MarqueeOffset(), 10);  // the end: 30 - 20
    Advance(150);                           // ten ticks of rest at the end
    EXPECT_EQ(label->MarqueeOffset(), 10);
    Advance(15);
    EXPECT_EQ(label->MarqueeOffset(), 8);  // and back
    // 60 ms is four steps back from 8 to 0.
    Advance(60);
    EXPECT_EQ(label->MarqueeOffset(), 0);
    Advance(150 + 15);
    EXPECT_EQ(label->MarqueeOffset(), 2);  // rested at the start, forward again
    // Moving out stops the marquee and returns the text to its start.
    Mouse(label.p, TMouseEventKind::Move, 0, 50, 50);
    EXPECT_FALSE(label->MarqueeRunning());
    EXPECT_EQ(label->MarqueeOffset(), 0);
}

TEST_F(Controls, MarqueeStaysStillForATextThatFitsAndStopsWhenHidden) {
    // "short" is 5 pixels in a 20-pixel label, so there is nothing to scroll.
    Freed<TText> fits{new TText(root_, 0, 0, 20, 0, "short", font_, TText::KindMarqueeCentred)};
    fits->Show();
    Mouse(fits.p, TMouseEventKind::Move, 0, 5, 5);
    EXPECT_FALSE(fits->MarqueeRunning());

    Freed<TText> wide{new TText(root_, 0, 20, 20, 0, std::string(40, 'x'), font_, TText::KindMarquee)};
    wide->Show();
    Mouse(wide.p, TMouseEventKind::Move, 0, 5, 25);
    ASSERT_TRUE(wide->MarqueeRunning());
    // Hiding stops the marquee and resets its offset just as leaving does.
    wide->Hide();
    EXPECT_FALSE(wide->MarqueeRunning());
    EXPECT_EQ(wide->MarqueeOffset(), 0);
}

// ---- Progress bar --------------------------------------------------------------------------

TEST(ProgressLength, RoundsHalvesToEven) {
    struct Case {
        std::int32_t size, value, max, length;
    };
    // Ties round to even: 5/2 = 2.5 gives 2, 7/2 = 3.5 gives 4, 1/2 gives 0, 3/2 gives 2. 100000 *
    // 100000 / 3 is beyond int32 and gives 2147483647. 2000000 * 2000000 needs more than 32 bits,
    // yet the result is exactly 1000000.
    for (const Case c : {Case{100, 1, 3, 33}, Case{100, 2, 3, 67}, Case{100, 3, 3, 100}, Case{100, 0, 3, 0},
                         Case{5, 1, 2, 2}, Case{7, 1, 2, 4}, Case{1, 1, 2, 0}, Case{3, 1, 2, 2},
                         Case{100000, 100000, 3, 2147483647}, Case{2000000, 2000000, 4000000, 1000000}}) {
        SCOPED_TRACE(testing::Message() << c.size << " * " << c.value << " / " << c.max);
        EXPECT_EQ(ProgressLength(c.size, c.value, c.max), c.length);
    }
}

TEST_F(Controls, ProgressRevealsItsPictureFromTheEdgeItsDirectionNames) {
    struct Case {
        std::int32_t direction;
        TRect clip;
    };
    // Position 1 of 4 on a 100 x 8 picture: 25 pixels across or 2 down.
    for (const Case c : {Case{0, {0, 0, 25, 8}}, Case{1, {0, 0, 100, 2}}, Case{2, {75, 0, 100, 8}},
                         Case{3, {0, 6, 100, 8}}}) {
        SCOPED_TRACE(c.direction);
        Freed<TProgress> bar{new TProgress(root_, 10, 10, "Ctlbar", c.direction)};
        EXPECT_EQ(bar->Width(), 100);
        // Before any position is set nothing of the picture shows.
        EXPECT_TRUE(bar->ClipRect().IsEmpty());
        bar->Max = 4;
        bar->SetPosition(1);
        EXPECT_EQ(bar->ClipRect(), c.clip);
        // Max 0 yields an empty clip and 0 shown rather than a division.
        bar->Max = 0;
        bar->SetPosition(1);
        EXPECT_TRUE(bar->ClipRect().IsEmpty());
        EXPECT_EQ(bar->Shown(), 0);
    }
}

TEST_F(Controls, ProgressShowsThirdsOfItsWidth) {
    Freed<TProgress> bar{new TProgress(root_, 0, 0, "Ctlbar", 0)};
    bar->Show();
    bar->Max = 3;
    // 100 pixels in thirds: 33, 67 (66.67 rounded) and 100; position 0 shows nothing.
    for (const auto& [position, shown] : {std::pair{1, 33}, std::pair{2, 67}, std::pair{3, 100}, std::pair{0, 0}}) {
        bar->SetPosition(position);
        EXPECT_EQ(bar->Shown(), shown);
        const TPBitmap& buffer = Painted({0, 0, 100, 8});
        int lit = 0;
        // Row 4 lies inside the bar's 8-pixel height, so the lit count equals the revealed width.
        for (int x = 0; x < 100; ++x) lit += buffer.Pixel(x, 4) != 0;
        EXPECT_EQ(lit, shown);
    }
}

// ---- Countdown -----------------------------------------------------------------------------

TEST_F(Controls, CountdownShowsMinutesAndSecondsOrItsTemplate) {
    // Turn=5,6,... places the countdown's label, which shows as soon as the countdown is built.
    Freed<TCountdown> countdown{new TCountdown(root_, "Ctl", "Turn", {}, "")};
    EXPECT_TRUE(countdown->Label()->IsShowing());
    // The default format is minutes:seconds with two-digit seconds, e.g. 65 gives 1:05 and 9 gives
    // 0:09.
    for (const auto& [seconds, text] :
         {std::pair{65, "1:05"}, std::pair{30, "0:30"}, std::pair{600, "10:00"}, std::pair{9, "0:09"}}) {
        countdown->Start(seconds, 0);
        EXPECT_EQ(countdown->Label()->Text(), text);
    }
    // With a template, {1} is replaced by the whole count of seconds, not by minutes and seconds.
    Freed<TCountdown> templated{new TCountdown(root_, "Ctl", "Turn", {}, "{1} s left")};
    templated->Start(65, 0);
    EXPECT_EQ(templated->Label()->Text(), "65 s left");
}

TEST_F(Controls, CountdownWarnsOnceCatchesUpAfterAStallAndExpiresOnce) {
    int warnings = 0, expiries = 0;
    Freed<TCountdown> countdown{
        new TCountdown(root_, "Ctl", "Turn", [&](TMyObject*) { ++expiries; }, "")};
    countdown->OnWarning = [&](TMyObject* sender) {
        EXPECT_EQ(sender, countdown.p);
        ++warnings;
    };
    // 30 seconds with a warning at 10 seconds left; starting also shows the countdown.
    countdown->Start(30, 10);
    EXPECT_TRUE(countdown->Visible());
    EXPECT_EQ(countdown->Label()->Text(), "0:30");
    // 19 seconds pass: 30 - 19 = 11, so no warning yet.
    Advance(19000);
    EXPECT_EQ(countdown->Remaining(), 11);
    EXPECT_EQ(warnings, 0);
    Advance(1000);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(countdown->Label()->Text(), "0:10");
    // All five elapsed seconds are counted in one tick, and the warning, already given, is not
    // repeated.
    Advance(5000);  // a stall: five seconds in one tick
    EXPECT_EQ(countdown->Remaining(), 5);
    EXPECT_EQ(countdown->Label()->Text(), "0:05");
    EXPECT_EQ(warnings, 1);
    Advance(4000);
    EXPECT_EQ(expiries, 0);
    // 5 - 4 = 1 before this tick; the next whole second reaches 0 and fires the expiry handler
    // once.
    Advance(3000);
    EXPECT_EQ(expiries, 1);
    EXPECT_EQ(countdown->Remaining(), 0);
    EXPECT_FALSE(countdown->Running());
    EXPECT_EQ(countdown->Label()->Text(), "0:01");  // the last value shown stays
    // Ticks after expiry fire nothing more.
    Advance(5000);
    EXPECT_EQ(expiries, 1);
    EXPECT_EQ(warnings, 1);
}

TEST_F(Controls, CountdownResumesWithZerosAndHidesOnRequest) {
    Freed<TCountdown> countdown{new TCountdown(root_, "Ctl", "Turn", {}, "")};
    countdown->Start(30, 10);
    Advance(5000);
    countdown->Stop();
    // Time while stopped is not counted: 25 stays.
    Advance(5000);
    EXPECT_EQ(countdown->Remaining(), 25);
    // Start(0, 0) resumes with the remaining seconds and the earlier warning point instead of
    // setting new ones.
    countdown->Start(0, 0);
    EXPECT_EQ(countdown->WarnAt(), 10);
    Advance(1000);
    EXPECT_EQ(countdown->Remaining(), 24);
    // Hides both the countdown and its label; a later Start shows the label again.
    countdown->StopAndHide();
    EXPECT_FALSE(countdown->Visible());
    EXPECT_FALSE(countdown->Label()->IsShowing());
    countdown->Start(0, 0);
    EXPECT_TRUE(countdown->Label()->IsShowing());
}

TEST_F(Controls, ACountdownFreedByItsExpiryHandlerGoesAfterTheTick) {
    TCountdown* countdown = nullptr;
    int expiries = 0;
    // The expiry handler frees the countdown it belongs to, during the countdown's own tick.
    countdown = new TCountdown(root_, "Ctl", "Turn", [&](TMyObject*) {
        ++expiries;
        FreeObject(countdown);
    }, "");
    // A link that becomes null once the countdown is actually freed.
    const TMyLink<TCountdown> link(countdown);
    countdown->Start(1, 0);
    Advance(1000);  // under the sanitizers a use after free would show here
    EXPECT_EQ(expiries, 1);
    EXPECT_EQ(link.Get(), nullptr) << "freed once the tick was over";
    Advance(3000);
    EXPECT_EQ(expiries, 1);
}

// ---- Buttons -------------------------------------------------------------------------------

TEST_F(Controls, ButtonShowsItsPicturesByState) {
    // With an empty section and key the picture name alone is used: the on picture is frame 1
    // (hover), the off picture frame 2 (normal).
    Freed<TRollover> button{new TRollover(root_, "", "", "Ctlbtn", {}, 0)};
    EXPECT_EQ(button->Width(), 20);
    EXPECT_EQ(button->Height(), 10);
    EXPECT_EQ(button->Images()->FrameCount(), 2);
    EXPECT_EQ(button->GetHoverBitmap()->Name(), "Ctlbtnon.r32");
    EXPECT_EQ(button->GetNormalBitmap()->Name(), "Ctlbtnof.r32");
    button->Show();
    EXPECT_EQ(button->Images()->CurrentFrame(), 2);
    Mouse(button.p, TMouseEventKind::Move, 0, 5, 5);
    EXPECT_EQ(button->Images()->CurrentFrame(), 1);
    Mouse(button.p, TMouseEventKind::Move, 0, 50, 50);
    EXPECT_EQ(button->Images()->CurrentFrame(), 2);
    // Held down, the button shows its hover frame without the pointer.
    button->SetDown(true);
    EXPECT_EQ(button->Images()->CurrentFrame(), 1);
    // The normal alpha is applied to the images when the normal frame returns.
    button->SetNormalAlpha(16);
    button->SetDown(false);
    EXPECT_EQ(button->Images()->CurrentFrame(), 2);
    EXPECT_EQ(button->Images()->AlphaLevelField, 16);
}

TEST_F(Controls, HoverAndPressPlayTheirSoundsAndClickFiresOnThePress) {
    std::vector<std::string> events;
    Freed<TRollover> button{new TRollover(root_, "", "", "Ctlbtn", [&](TMyObject*) { events.push_back("click"); }, 0)};
    button->OnRelease = [&](TMyObject*) { events.push_back("release"); };
    button->Show();
    // The first move into the button is handled and plays Rollover.wav.
    EXPECT_TRUE(Mouse(button.p, TMouseEventKind::Move, 0, 5, 5));
    EXPECT_TRUE(button->Hovered());
    EXPECT_FALSE(Mouse(button.p, TMouseEventKind::Move, 0, 6, 5));  // already hovered: no second sound
    EXPECT_EQ(sound_.Started(), std::vector<std::string>{"Rollover.wav"});
    sound_.Finish();

    // Only the left button presses; a right press is neither handled nor clicked.
    EXPECT_FALSE(Mouse(button.p, TMouseEventKind::Down, ssRight, 5, 5));
    EXPECT_TRUE(events.empty());
    // The click fires on the press, not on release, and plays Rolldown.wav.
    EXPECT_TRUE(Mouse(button.p, TMouseEventKind::Down, ssLeft, 5, 5));
    EXPECT_EQ(events, std::vector<std::string>{"click"});
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(sound_.Started(), (std::vector<std::string>{"Rollover.wav", "Rolldown.wav"}));
    Mouse(button.p, TMouseEventKind::Up, ssLeft, 5, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"click", "release"}));
    EXPECT_FALSE(button->Pressed());

    // A disabled button ignores presses.
    button->SetEnabled(false);
    Mouse(button.p, TMouseEventKind::Down, ssLeft, 5, 5);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(Controls, HeldDownButtonMarksHoverWithoutPictureOrSound) {
    Freed<TRollover> button{new TRollover(root_, "", "", "Ctlbtn", {}, 0)};
    // Set down before shown: hovering marks Hovered but is not handled, plays nothing and keeps
    // frame 1.
    button->SetDown(true);
    button->Show();
    EXPECT_FALSE(Mouse(button.p, TMouseEventKind::Move, 0, 5, 5));
    EXPECT_TRUE(button->Hovered());
    EXPECT_TRUE(sound_.Started().empty());
    EXPECT_EQ(button->Images()->CurrentFrame(), 1);
    // A press outside or with the left button held while moving changes nothing.
    EXPECT_FALSE(Mouse(button.p, TMouseEventKind::Down, ssLeft, 50, 50));
}

TEST_F(Controls, PerGameButtonsTakeTheirKeyAndPicturesFromTheNumber) {
    // Number 13 prefixes both the layout key and the picture name: 13_Ctlclose gives (50, 60), and
    // the "ignored" picture argument is not used.
    Freed<TRollover> button{new TRollover(root_, "Ctl", "Ctlclose", "ignored", {}, 13)};
    EXPECT_EQ(button->GetHoverBitmap()->Name(), "13_Ctlcloseon.r32");
    EXPECT_EQ(button->Left(), 50);
    EXPECT_EQ(button->Top(), 60);
}

TEST_F(Controls, AButtonWithoutPictureHasNoSizeUntilBitmapsAreSet) {
    // An empty picture name loads nothing: no frames and no size.
    Freed<TRollover> button{new TRollover(root_, "", "", "", {}, 0)};
    EXPECT_EQ(button->Width(), 0);
    EXPECT_EQ(button->Images()->FrameCount(), 0);
    // Setting a bitmap gives two frames and takes the bitmap's width.
    button->SetNormalBitmap(TMybitmap::Create(6, 4));
    EXPECT_EQ(button->Images()->FrameCount(), 2);
    EXPECT_EQ(button->Width(), 6);
    EXPECT_EQ(button->GetNormalBitmap()->Width(), 6);
}

TEST_F(Controls, AMissingButtonPictureEndsTheProgramWithAFailure) {
    try {
        // The on picture is looked for first, so the failure names Nosuchbuttonon.
        new TRollover(root_, "", "", "Nosuchbutton", {}, 0);
        FAIL() << "no fatal exit";
    } catch (const platform::FatalExitRequested& e) {
        EXPECT_EQ(e.caption, "error");
        EXPECT_EQ(e.text, "File not found Nosuchbuttonon");
        EXPECT_NE(e.code, 0);
    }
    // The failed button leaves no child behind in the root.
    EXPECT_TRUE(root_->Children().empty());
}

TEST_F(Controls, CaptionFromTheLayoutSitsCentredUnderThePicture) {
    // Ok=7,8,TRUE,ctlfont places the button at (7, 8); the caption Okay comes from the language
    // entry before its comma.
    Freed<TRollover> button{new TRollover(root_, "Ctl", "Ok", "Ctlbtn", {}, 0)};
    EXPECT_EQ(button->Left(), 7);
    EXPECT_EQ(button->Top(), 8);
    EXPECT_TRUE(button->Transparent());
    EXPECT_EQ(button->Caption(), "Okay");
    ASSERT_NE(button->CaptionText(), nullptr);
    // The caption sits 2 pixels below the 10-pixel picture: 10 + 10 + 2 = 22, and its top is 12.
    EXPECT_EQ(button->Height(), 10 + kFontHeight + 2);
    EXPECT_EQ(button->Width(), 20);  // the picture is wider than the caption
    // "Okay" is 4 pixels; centred in 20 it starts at (20 - 4) / 2 = 8.
    EXPECT_EQ(button->CaptionText()->Left(), 8);
    EXPECT_EQ(button->CaptionText()->Top(), 12);

    // A 22-pixel caption widens the button to 22 and moves the picture to (22 - 20) / 2 = 1.
    button->SetCaption("A caption far too long");  // 22 pixels
    EXPECT_EQ(button->Width(), 22);
    EXPECT_EQ(button->Images()->Left(), 1);
    // Capping the caption at 15 narrows its label, and the button returns to the picture's 20; the
    // caption text stays whole.
    button->SetMaxCaptionWidth(15);
    EXPECT_EQ(button->Width(), 20);
    EXPECT_EQ(button->CaptionText()->Width(), 15);
    EXPECT_EQ(button->Caption(), "A caption far too long");
}

TEST_F(Controls, AButtonWithoutCaptionFontShowsNoCaption) {
    // nosuchfont does not load, so the caption is kept as text but never drawn, and the height
    // stays the picture's.
    Freed<TRollover> button{new TRollover(root_, "Ctl", "NoFont", "Ctlbtn", {}, 0)};
    button->SetCaption("Hello");
    EXPECT_EQ(button->CaptionFont, nullptr);
    EXPECT_EQ(button->CaptionText(), nullptr);
    EXPECT_EQ(button->Caption(), "Hello");
    EXPECT_EQ(button->Height(), 10);
}

// ---- Check boxes ---------------------------------------------------------------------------

TEST_F(Controls, CheckBoxCyclesThroughItsStates) {
    std::vector<std::int32_t> changes;
    // The state names become on/off picture pairs; the handler records the state after each
    // change.
    Freed<TCheck> check{new TCheck(root_, "Ctl", "Sound", "Ctl0,Ctl1,Ctl2", [&](TMyObject* sender) {
        changes.push_back(static_cast<TCheck*>(sender)->State());
    })};
    EXPECT_EQ(check->StateCount(), 3);
    EXPECT_EQ(check->State(), 0);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(check->Left(), 30);
    EXPECT_EQ(check->Top(), 40);
    EXPECT_EQ(check->Width(), 60);
    EXPECT_EQ(check->Height(), 14);
    EXPECT_EQ(check->CaptionLabel()->Text(), "Sound on");
    EXPECT_EQ(check->CaptionLabel()->Left(), 22);
    // The caption label's top is (14 - 10) / 2 = 2 within the 14-pixel picture.
    EXPECT_EQ(check->CaptionLabel()->Top(), 2);
    check->Show();
    EXPECT_EQ(check->Images()->CurrentFrame(), 2);
    std::vector<bool> checked;
    // Each left press inside (30..90, 40..54) advances the state, wrapping from 2 to 0; any state
    // but 0 counts as checked.
    for (int i = 0; i < 4; ++i) {
        sound_.Finish();
        Mouse(check.p, TMouseEventKind::Down, ssLeft, 35, 45);
        checked.push_back(check->Checked());
        // Frames come in on/off pairs per state, so the on frame of state s is 2 * s + 1.
        EXPECT_EQ(check->Images()->CurrentFrame(), 2 * check->State() + 1);
    }
    EXPECT_EQ(changes, (std::vector<std::int32_t>{1, 2, 0, 1}));
    EXPECT_EQ(checked, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(sound_.Started().back(), "Switch.wav");

    // Between them, SetState(7) and SetChecked(false) add one change; the size check counts both
    // calls together.
    check->SetState(7);  // beyond the states: back to the first
    EXPECT_EQ(check->State(), 0);
    check->SetChecked(false);
    EXPECT_EQ(changes.size(), 5u);
    check->SetChecked(true);
    EXPECT_EQ(check->State(), 1);
    EXPECT_EQ(changes.size(), 6u);
}

TEST_F(Controls, CheckBoxWithoutLayoutTakesItsPictureSizeAndDefaults) {
    // Bare=1,1,0 gives width 0, so the width falls back to the picture's 12; with no font there is
    // no caption.
    Freed<TCheck> check{new TCheck(root_, "Ctl", "Bare", "Ctl0,Ctl1", {})};
    EXPECT_EQ(check->Width(), 12);  // layout width 0: the picture's
    EXPECT_EQ(check->CaptionFont, nullptr);
    EXPECT_TRUE(check->Transparent());
    check->Show();
    // Moving inside shows the on frame of state 0, frame 1.
    Mouse(check.p, TMouseEventKind::Move, 0, 2, 2);
    EXPECT_EQ(check->Images()->CurrentFrame(), 1);
}

}  // namespace

}  // namespace components_controls_test
