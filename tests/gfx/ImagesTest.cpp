/*
 * Checks images and frame lists drawn through the headless fixture. It covers the order in which
 * the mask, alpha, key and copy modes apply, shared and copied named pictures, click, hover and
 * pixel hit tests, and frame sequences found by name. It also covers timer-driven animations and
 * fades, and the render cache that draws missing pictures into a pack in the program folder. Most
 * tests paint onto a grey 20x10 surface and read back the shown pixels. Blended pixels are
 * compared against the same 32-level formula, computed here.
 */
#include "core/MyPack.h"
#include "tests/gfx/HeadlessGfx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace images_test {

namespace {

// Background colour; any shown pixel that no image covers must read back as this.
constexpr std::uint32_t kBack = 0x00404040;

class Images : public test::HeadlessGfx {
protected:
    // A 20x10 form on a grey background, shown and painted.
    void SetUpSurface() {
        // The painter asks for "back" while the pack holds "back.r32", so the picture is found by
        // its name without the extension.
        OpenPictures("back.pac", {Solid("back.r32", 20, 10, kBack)});
        form = NewForm();
        painter = NewPainter(form, "back");
        form->Show();
        windows.paintAll();
    }
    // Reads the pixel the headless window shows at x, y, so each expectation sees the result of
    // the last paint.
    std::uint32_t Shown(int x, int y) { return WindowOf(form).shown().at(x, y); }
    void Paint() { windows.paintAll(); }

    TForm* form = nullptr;
    TPaint* painter = nullptr;
};

std::uint32_t blendByte(std::uint32_t s, std::uint32_t d, int level) {
    // Mixes one channel at a level out of 32, each part rounded down on its own: s 0xC0, d 0x40
    // and level 16 give 96 + 32 = 0x80.
    return ((level * s) >> 5) + (((32 - level) * d) >> 5);
}
std::uint32_t blend(std::uint32_t s, std::uint32_t d, int level) {
    std::uint32_t out = 0;
    // Applies blendByte to each of the four bytes; a zero top byte in both inputs stays zero.
    for (int i = 0; i < 32; i += 8) out |= blendByte((s >> i) & 0xFF, (d >> i) & 0xFF, level) << i;
    return out;
}

TEST_F(Images, TheDrawingModeGoesMaskThenAlphaThenKeyThenCopy) {
    SetUpSurface();
    constexpr std::uint32_t S = 0x00C08020;
    // One row: an opaque pixel, a pixel 0, and one at plane value 16.
    const std::vector<std::uint32_t> pixels{S, 0, S};
    // Plane 32 is fully opaque and 16 is half, so with a mask the third pixel blends at level 16.
    const std::vector<std::uint8_t> plane{32, 32, 16};
    BitmapRef plain = TMybitmap::Create(3, 1);
    BitmapRef masked = TMybitmap::Create(3, 1);
    for (int i = 0; i < 3; ++i) plain->Pixels()[i] = masked->Pixels()[i] = pixels[static_cast<std::size_t>(i)];
    // Only the masked copy gets a plane; the plain one holds the same three pixels without it.
    masked->AddEmptyMask();
    std::copy(plane.begin(), plane.end(), masked->Mask()->PlaneData());
    // The blend table is built before any case draws with a level.
    EnsureGreatBitmap().BuildBlendTable();

    struct Case {
        const char* name;
        bool mask, transparent;
        int alpha;
        std::vector<std::uint32_t> want;
    };
    // With alpha 16 on a mask the level is plane times alpha over 32, so plane 32 gives 16 and
    // plane 16 gives 16 * 16 / 32 = 8.
    const Case cases[] = {
        {"copy writes even the 0", false, false, 0, {S, 0, S}},
        {"key leaves 0 out", false, true, 0, {S, kBack, S}},
        {"alpha blends the whole picture and wins over the key", false, true, 16,
         {blend(S, kBack, 16), kBack, blend(S, kBack, 16)}},
        {"mask blends by the plane", true, false, 0, {S, kBack, blend(S, kBack, 16)}},
        {"alpha on a mask fades the plane", true, false, 16, {blend(S, kBack, 16), kBack, blend(S, kBack, 8)}},
    };
    // Each case draws on its own row starting at x 1, and x 0 and x 4 must stay background, so an
    // image drawn wider than its three pixels fails.
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Masked follows from whether the chosen bitmap carries a mask.
        TMyImage* image = TMyImage::CreateFromBitmap(painter, c.mask ? masked.get() : plain.get(), false);
        EXPECT_EQ(image->Masked, c.mask);
        image->Transparent = c.transparent;
        // Level 0 means no blending, so only non-zero alphas are set.
        if (c.alpha) image->SetAlphaLevel(c.alpha);
        image->SetPosition(1, row);
        image->Show();
        Paint();
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Shown(1 + x, row), c.want[static_cast<std::size_t>(x)]) << "x " << x;
        EXPECT_EQ(Shown(0, row), kBack);
        EXPECT_EQ(Shown(4, row), kBack);
        // Released before the next case, so only one image at a time is on the surface.
        image->Release();
        ++row;
    }
}

// Names match without regard to case and are kept lower-case; both images share one bitmap,
// counted twice until MakeUnique gives b its own.
TEST_F(Images, NamedPicturesAreSharedAndCopiesAreNot) {
    OpenPictures("pics.pac", {Solid("dot.r32", 2, 2, 0x00112233)});
    TForm* f = NewForm();
    TPaint* p = NewPainter(f);
    TMyImage* a = TMyImage::CreateNamed(p, "Dot");
    TMyImage* b = TMyImage::CreateNamed(p, "dot");
    EXPECT_EQ(a->Bitmap(), b->Bitmap());
    EXPECT_EQ(a->Bitmap()->RefCount(), 2);
    EXPECT_EQ(a->Name(), "dot");
    b->MakeUnique();
    EXPECT_NE(a->Bitmap(), b->Bitmap());
    EXPECT_EQ(a->Bitmap()->RefCount(), 1);
    // With true the new image holds its own copy, so the count stays 1 while the pixels match.
    TMyImage* c = TMyImage::CreateFromBitmap(p, a->Bitmap(), true);
    EXPECT_EQ(c->Bitmap()->RefCount(), 1);
    EXPECT_EQ(c->Bitmap()->Pixel(1, 1), 0x00112233u);
    c->Release();
    b->Release();
    a->Release();
}

TEST_F(Images, ClicksInsideAndOutsideAndPixelHitTests) {
    SetUpSurface();
    std::vector<std::string> log;
    // Both images cover window pixels 2 to 5; below sits one z step lower, so top is hit first.
    TMyImage* top = TMyImage::Create(painter, 4, 4);
    TMyImage* below = TMyImage::Create(painter, 4, 4);
    below->SetZOrder(-1);
    top->SetPosition(2, 2);
    below->SetPosition(2, 2);
    top->OnClick = [&](TMyImage*, std::int32_t x, std::int32_t y, bool& handled) {
        log.push_back("top click " + std::to_string(x) + "," + std::to_string(y));
        handled = true;
    };
    below->OnClick = [&](TMyImage*, std::int32_t, std::int32_t, bool&) { log.push_back("below click"); };
    below->OnClickOutside = [&](TMyImage*, std::int32_t x, std::int32_t y, bool& handled) {
        log.push_back(std::string("below outside ") + std::to_string(x) + "," + std::to_string(y) +
                      (handled ? " handled" : ""));
    };
    top->Show();
    below->Show();
    // Window (3,4) is local (1,2) in top, whose handled flag keeps below from getting the click.
    // (12,5) misses both, and below's outside handler gets (10,3), measured from its own corner,
    // with handled still false.
    windows.click(form->Window(), {3, 4});
    windows.click(form->Window(), {12, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"top click 1,2", "below outside 10,3"}));

    // A frame element that tests pixels: its transparent pixels count as outside.
    log.clear();
    below->OnClickOutside = nullptr;
    TMyimagelist* sprite = TMyimagelist::Create(painter, 10, 0);
    TMybitmap* frame = sprite->AddBlankFrame();
    EXPECT_EQ(sprite->Width(), 0) << "a blank frame of an element without size";
    sprite->SetSize(4, 4);
    // The frame is fetched again after the replace, so SetPixel reaches the bitmap now in slot 0.
    sprite->ReplaceFrame(0, TMybitmap::Create(4, 4));
    frame = sprite->GetFrame(0);
    // Only pixel (0,0) is non-zero, so with PixelHitTest only window (10,0) counts as a hit.
    frame->SetPixel(0, 0, 0x00FFFFFF);
    sprite->PixelHitTest = true;
    sprite->OnClick = [&](TMyimagelist*, std::int32_t x, std::int32_t y, bool&) {
        log.push_back("sprite " + std::to_string(x) + "," + std::to_string(y));
    };
    // ShowFrame counts from 1 and shows nothing at 0, while GetFrame counts from 0.
    sprite->ShowFrame(1);
    sprite->Show();
    windows.click(form->Window(), {10, 0});
    windows.click(form->Window(), {11, 1});  // inside the rectangle, on a pixel 0
    EXPECT_EQ(log, (std::vector<std::string>{"sprite 0,0"}));
    sprite->Release();
    top->Release();
    below->Release();
}

TEST_F(Images, EnteringAndLeavingAFrameElement) {
    SetUpSurface();
    std::vector<std::string> log;
    TMyimagelist* sprite = TMyimagelist::Create(painter, 0, 0);
    BitmapRef px = TMybitmap::Create(4, 4);
    sprite->AddFrame(px.get());
    sprite->ShowFrame(1);
    sprite->Show();
    sprite->OnMouseEnter = [&](TMyimagelist*, std::int32_t, std::int32_t, bool& handled) {
        log.push_back("enter");
        handled = true;
    };
    sprite->OnMouseLeave = [&](TMyimagelist*) { log.push_back("leave"); };
    // (1,1) lies inside the 4x4 frame at 0,0 and enters; (8,8) lies outside it and leaves.
    windows.mouseMove(form->Window(), {1, 1});
    windows.mouseMove(form->Window(), {2, 2});  // still entered: claims the move, no new enter
    windows.mouseMove(form->Window(), {8, 8});
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));
    sprite->Release();
}

TEST_F(Images, AFrameSmallerThanItsElementIsDrawnAndHitTestedWithinItself) {
    SetUpSurface();
    TMyimagelist* sprite = TMyimagelist::Create(painter, 0, 0);
    BitmapRef big = TMybitmap::Create(6, 6);
    BitmapRef small = TMybitmap::Create(2, 2);
    for (int i = 0; i < 36; ++i) big->Pixels()[i] = 0x00AA0000;
    for (int i = 0; i < 4; ++i) small->Pixels()[i] = 0x0000BB00;
    sprite->AddFrame(big.get());
    sprite->AddFrame(small.get());
    EXPECT_EQ(sprite->Width(), 6) << "frame 1 gives the size; later frames do not change it";
    sprite->ShowFrame(2);
    sprite->PixelHitTest = true;
    sprite->Show();
    Paint();  // no "Incorrect rect": the element is larger than the frame
    // The 2x2 frame is drawn from the element's top-left corner, and the rest of the 6x6 element
    // shows the background.
    EXPECT_EQ(Shown(1, 1), 0x0000BB00u);
    EXPECT_EQ(Shown(4, 4), kBack);
    EXPECT_TRUE(sprite->IsTransparentAt(4, 4));
    EXPECT_FALSE(sprite->IsTransparentAt(1, 1));
    // Frame 0 shows nothing, so every point is transparent.
    sprite->ShowFrame(0);
    EXPECT_TRUE(sprite->IsTransparentAt(1, 1));
    sprite->ShowFrame(3);  // beyond the frames: ignored
    EXPECT_EQ(sprite->CurrentFrame(), 0);
    sprite->Release();
}

TEST_F(Images, NumberedSequencesFindTheirDigitWidth) {
    std::vector<Picture> pictures;
    // run1 to run12 mix one- and two-digit numbers while die01 to die06 are zero-padded; sorting
    // by name puts run10 to run12 before run2 in the pack.
    for (int n = 1; n <= 12; ++n) pictures.push_back(Solid("run" + std::to_string(n) + ".r32", 1, 1, 1));
    for (int n = 1; n <= 6; ++n) pictures.push_back(Solid("die0" + std::to_string(n) + ".r32", 2, 2, 1));
    std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.name < b.name; });
    OpenPictures("seq.pac", pictures);
    TForm* f = NewForm();
    TPaint* p = NewPainter(f);
    TMyimagelist* dice = TMyimagelist::Create(p, 0, 0);
    // First is the number of the first frame added, counted from 1, Added is the number of frames
    // found, and Count is the list's total; die fills frames 1 to 6 and sets the size to 2x2.
    const TFrameRange six = dice->AddSequence("die");
    EXPECT_EQ(six.First, 1);
    EXPECT_EQ(six.Added, 6);
    EXPECT_EQ(six.Count, 6);
    EXPECT_EQ(dice->Width(), 2);
    // run comes after die, so it starts at 7 and brings the total to 6 + 12 = 18, while the width
    // stays 2.
    const TFrameRange twelve = dice->AddSequence("run");
    EXPECT_EQ(twelve.First, 7);
    EXPECT_EQ(twelve.Added, 12);
    EXPECT_EQ(twelve.Count, 18);
    EXPECT_EQ(dice->AddSequence("none").Added, 0);

    // The twin at (5,5) uses the very same frame list object, now counted twice, and takes its
    // width from it.
    TMyimagelist* twin = TMyimagelist::CreateShared(p, 5, 5, *dice);
    EXPECT_EQ(&twin->Frames(), &dice->Frames());
    EXPECT_EQ(dice->Frames().RefCount(), 2);
    EXPECT_EQ(twin->Width(), 2);
    twin->Release();
    dice->Release();
}

TEST_F(Images, AnimationsStepOnTheTimerAndEndOnce) {
    SetUpSurface();
    TMyimagelist* sprite = TMyimagelist::Create(painter, 0, 0);
    std::vector<BitmapRef> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(TMybitmap::Create(2, 2));
        sprite->AddFrame(frames.back().get());
    }
    sprite->Show();
    int ends = 0;
    sprite->OnAnimationEnd = [&](TMyimagelist*) { ++ends; };
    sprite->FrameInterval = 100;

    // Frames 2 to 4 with a third argument of 1: one step per 100 ms, stopping at 4 and firing the
    // end once.
    sprite->Animate(2, 4, 1);
    std::vector<int> seen{sprite->CurrentFrame()};
    for (int i = 0; i < 4; ++i) {
        Advance(100);
        seen.push_back(sprite->CurrentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 4, 4}));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(sprite->IsAnimating());

    // Endless over all frames; a late timer catches up: 3 + 3 = 6, minus 4 is 2.
    sprite->Animate(0, 0, 0);
    sprite->ShowFrame(3);
    Advance(300);
    EXPECT_EQ(sprite->CurrentFrame(), 2);
    // 400100 ms is 4001 intervals; counting on from frame 2 through the cycle 1 to 4 gives (2 - 1
    // + 4001) mod 4 + 1 = 3.
    Advance(100 * 4000 + 100);  // a long stall lands in the range at once
    EXPECT_EQ(sprite->CurrentFrame(), 3);
    EXPECT_TRUE(sprite->IsAnimating());
    // Finishing jumps to the range's last frame and fires the end.
    sprite->FinishAnimation();
    EXPECT_EQ(sprite->CurrentFrame(), 4);
    EXPECT_EQ(ends, 2);

    // A range that runs backwards plays its first frame alone and still ends.
    sprite->Animate(3, 1, 2);
    EXPECT_EQ(sprite->CurrentFrame(), 3);
    for (int i = 0; i < 4; ++i) Advance(100);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(sprite->CurrentFrame(), 3);

    // Animate shows the range's first frame at once, and stopping keeps it there through later
    // ticks.
    sprite->Animate(1, 4, 0);
    sprite->StopAnimation();
    Advance(1000);
    EXPECT_EQ(sprite->CurrentFrame(), 1);
    EXPECT_EQ(ends, 3) << "stopping fires no event";
    sprite->Release();
}

// An endless animation out of sight (its list or a parent hidden) or over one frame has
// nothing to show: its timer sleeps. Its frame is still the one a list that stayed in sight
// shows at every moment, and once shown again it steps on the same beat. An animation with
// an end keeps running out of sight, since its end is reported.
TEST_F(Images, AnEndlessAnimationOutOfSightSleepsAndKeepsItsBeat) {
    SetUpSurface();
    std::vector<BitmapRef> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(TMybitmap::Create(2, 2));
    TMyImage* box = TMyImage::Create(painter, 10, 10);
    box->Show();
    // Each list gets the same four bitmaps, ticks every 100 ms and is shown; inBox is made inside
    // box, so hiding box hides it too.
    const auto list = [&](TMygfx* parent) {
        TMyimagelist* l = TMyimagelist::Create(parent, 0, 0);
        for (const BitmapRef& f : frames) l->AddFrame(f.get());
        l->FrameInterval = 100;
        l->Show();
        return l;
    };
    TMyimagelist* watched = list(painter);
    TMyimagelist* hidden = list(painter);
    TMyimagelist* inBox = list(box);
    for (TMyimagelist* l : {watched, hidden, inBox}) l->Animate(0, 0, 0);
    // A list counts as awake while its animation timer is enabled.
    const auto awake = [](TMyimagelist* l) { return l->AnimationTimer()->GetEnabled(); };

    // 150 ms lets each list step once before two of them go out of sight.
    Advance(150);
    hidden->Hide();
    box->Hide();
    EXPECT_FALSE(awake(hidden));
    EXPECT_FALSE(awake(inBox)) << "hidden with its parent";
    EXPECT_TRUE(hidden->IsAnimating());
    EXPECT_TRUE(awake(watched));
    // Steps of 37 ms fall at different points of the 100 ms beat, so a sleeping list must work out
    // the same frame as the ticking one at each step.
    for (int step = 0; step < 7; ++step) {
        Advance(37);
        EXPECT_EQ(hidden->CurrentFrame(), watched->CurrentFrame()) << "asleep, step " << step;
        EXPECT_EQ(inBox->CurrentFrame(), watched->CurrentFrame()) << "asleep, step " << step;
    }
    // A frame set while asleep is where the steps go on from.
    for (TMyimagelist* l : {watched, hidden, inBox}) l->ShowFrame(3);
    hidden->Show();
    box->Show();
    EXPECT_TRUE(awake(hidden));
    EXPECT_TRUE(awake(inBox));
    for (int step = 0; step < 9; ++step) {
        Advance(37);
        EXPECT_EQ(hidden->CurrentFrame(), watched->CurrentFrame()) << "awake, step " << step;
        EXPECT_EQ(inBox->CurrentFrame(), watched->CurrentFrame()) << "awake, step " << step;
    }

    // One frame to play: nothing ever changes.
    hidden->Animate(2, 2, 0);
    EXPECT_FALSE(awake(hidden));
    EXPECT_TRUE(hidden->IsAnimating());
    Advance(500);
    EXPECT_EQ(hidden->CurrentFrame(), 2);
    hidden->StopAnimation();
    EXPECT_FALSE(hidden->IsAnimating());

    // An animation with an end runs on out of sight and ends on time.
    int ends = 0;
    hidden->OnAnimationEnd = [&](TMyimagelist*) { ++ends; };
    hidden->Hide();
    // Even out of sight, a range with an end wakes the timer; 401 ms covers the steps from 1 to 4
    // and the end.
    hidden->Animate(1, 4, 1);
    EXPECT_TRUE(awake(hidden));
    Advance(401);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(hidden->CurrentFrame(), 4);
    for (TMyimagelist* l : {watched, hidden, inBox}) l->Release();
    box->Release();
}

TEST_F(Images, FadeInRaisesTheLevelByTheTicksAndEndsOpaque) {
    SetUpSurface();
    TMyimagelist* sprite = TMyimagelist::Create(painter, 0, 0);
    BitmapRef frame = TMybitmap::Create(2, 2);
    for (int i = 0; i < 4; ++i) frame->Pixels()[i] = 0x00E0E0E0;
    sprite->AddFrame(frame.get());
    sprite->Show();
    int ends = 0;
    sprite->OnAnimationEnd = [&](TMyimagelist*) { ++ends; };
    sprite->FrameInterval = 10;
    // FadeIn starts at level 1 and adds one per 10 ms tick: 60 ms gives 7, and 250 ms more would
    // give 7 + 25 = 32, reported as 0.
    sprite->FadeIn(1);
    EXPECT_EQ(sprite->AlphaLevelField, 1);
    Paint();
    // Painted at level 1, only 1/32 of the frame shows over the background.
    EXPECT_EQ(Shown(0, 0), blend(0x00E0E0E0, kBack, 1));
    Advance(10);
    EXPECT_EQ(sprite->AlphaLevelField, 2);
    Advance(50);
    EXPECT_EQ(sprite->AlphaLevelField, 7);
    Advance(250);
    EXPECT_EQ(sprite->AlphaLevelField, 0) << "level 32 reached: no blending any more";
    EXPECT_EQ(ends, 1);
    Paint();
    EXPECT_EQ(Shown(0, 0), 0x00E0E0E0u);
    // Further ticks raise no second end.
    Advance(100);
    EXPECT_EQ(ends, 1);

    sprite->FadeIn(1);
    Advance(20);
    // Finished after two ticks, the fade goes straight to opaque and still fires its end.
    sprite->FinishAnimation();
    EXPECT_EQ(sprite->AlphaLevelField, 0) << "a fade finished early ends opaque";
    EXPECT_EQ(ends, 2);
    sprite->Release();
}

TEST_F(Images, AnAnimationEndHandlerMayFreeTheElement) {
    SetUpSurface();
    TMyimagelist* sprite = TMyimagelist::Create(painter, 0, 0);
    BitmapRef frame = TMybitmap::Create(2, 2);
    // Both frames share one bitmap, so its count shows whether the list's references were dropped.
    sprite->AddFrame(frame.get());
    sprite->AddFrame(frame.get());
    sprite->FrameInterval = 10;
    sprite->OnAnimationEnd = [](TMyimagelist* s) { s->Release(); };
    sprite->Show();
    // The end handler releases the sprite from inside a timer tick; four 10 ms ticks cover the
    // two-frame run and its end.
    sprite->Animate(1, 2, 1);
    for (int i = 0; i < 4; ++i) Advance(10);
    EXPECT_EQ(frame->RefCount(), 1) << "the element and its frame list are gone";
}

TEST_F(Images, TheRenderCacheDrawsEachMissingPictureOnceAndReusesThePackNextStart) {
    SetUpSurface();
    int renders = 0;
    // Counts draws and builds a 3x2 picture whose pixel i is argument * 0x10000 + i + 1.
    const TRenderHandler draw = [&](TMygfx* sender, std::intptr_t argument) {
        ++renders;
        EXPECT_NE(sender, nullptr);
        BitmapRef b = TMybitmap::Create(3, 2);
        for (int i = 0; i < 6; ++i) b->Pixels()[i] = 0x00010000u * static_cast<std::uint32_t>(argument) + i + 1;
        return b;
    };
    // The first request draws the picture and keeps it under "Card" in the pack named 9Test.
    TMyImage* first = TMyImage::CreateCached(painter, "9Test", "Card", draw, 7);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(first->Width(), 3);
    first->Bitmap()->EnsureLoaded();
    // Pixel (2,1) is index 5, so argument 7 gives 0x00070000 + 6.
    EXPECT_EQ(first->Bitmap()->Pixel(2, 1), 0x00070006u);
    TMyImage* again = TMyImage::CreateCached(painter, "9Test", "Card", draw, 7);
    EXPECT_EQ(renders, 1) << "the entry is in the pack now";
    TMyimagelist* frames = TMyimagelist::Create(painter, 0, 0);
    frames->AddCachedFrame("9Test", "Other", draw, 2);
    // Card is found by its name, so argument 2 draws nothing new; only Other is drawn.
    frames->AddCachedFrame("9Test", "Card", draw, 2);
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(frames->FrameCount(), 2);
    frames->Release();
    again->Release();
    first->Release();

    // The next start: the pack is read back from its file.
    const std::string pack = AppFolder + "Data9Test.pac";
    Mypacks().Close(pack);
    ASSERT_TRUE(std::filesystem::exists(pack));
    TMyImage* later = TMyImage::CreateCached(painter, "9Test", "Card", draw, 7);
    EXPECT_EQ(renders, 2);
    later->Bitmap()->EnsureLoaded();
    // Pixel (0,0) is index 0: 0x00070000 + 1.
    EXPECT_EQ(later->Bitmap()->Pixel(0, 0), 0x00070001u);
    later->Release();
    Mypacks().Close(pack);
}

TEST_F(Images, ADamagedRenderCacheIsDrawnAgain) {
    SetUpSurface();
    const std::string pack = AppFolder + "Data9Torn.pac";
    test::WriteFile(pack, test::Bytes{0x10, 0, 0, 0, 0x20, 0, 0});  // cut short in its header
    int renders = 0;
    TMyImage* image = TMyImage::CreateCached(
        painter, "9Torn", "Card",
        [&](TMygfx*, std::intptr_t) {
            ++renders;
            return TMybitmap::Create(1, 1);
        },
        0);
    // The damaged file gives no hit, so the picture is drawn once.
    EXPECT_EQ(renders, 1);
    image->Release();
    Mypacks().Close(pack);
    // A fresh reader of the file finds exactly the one new entry.
    TMypack reread("9Torn", pack);
    EXPECT_EQ(reread.GetCount(), 1) << "the new pack was written whole";
}

// Inside a batch the drawn pictures are shown from memory and reach the pack only at the
// commit, in one write; a batch given up writes nothing, so a cut-short run leaves no part
// of its pictures on the disk.
TEST_F(Images, ARenderBatchWritesItsPicturesOnceAtTheCommit) {
    SetUpSurface();
    const std::string pack = AppFolder + "Data9Batch.pac";
    int renders = 0;
    // A 3x3 picture with a plane of 20 on every pixel; the colour carries the argument, so the
    // frames can be told apart.
    const TRenderHandler draw = [&](TMygfx*, std::intptr_t argument) {
        ++renders;
        BitmapRef b = TMybitmap::Create(3, 3);  // above four pixels, so the plane is read back
        b->AddEmptyMask();
        for (int i = 0; i < 9; ++i) {
            b->Pixels()[i] = 0x00100000u + static_cast<std::uint32_t>(argument);
            b->Mask()->PlaneData()[i] = 20;
        }
        return b;
    };
    TMyimagelist* frames = TMyimagelist::Create(painter, 0, 0);
    {
        // A batch left without Commit holds the drawn picture as pending and writes nothing when
        // it goes out of scope.
        TRenderBatch given;
        frames->AddCachedFrame("9Batch", "Lost", draw, 1);
        EXPECT_EQ(given.Pending(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(pack)) << "a batch without its commit writes nothing";
    {
        TRenderBatch batch;
        frames->AddCachedFrame("9Batch", "A", draw, 2);
        frames->AddCachedFrame("9Batch", "B", draw, 3);
        frames->AddCachedFrame("9Batch", "A", draw, 2);  // drawn already: shared, not drawn again
        // Lost, A and B make three draws in all.
        EXPECT_EQ(renders, 3);
        // Indexes 1 and 3 both hold A, the same bitmap.
        EXPECT_EQ(frames->GetFrame(1), frames->GetFrame(3));
        EXPECT_EQ(frames->GetFrame(2)->Pixel(1, 1), 0x00100003u);
        EXPECT_FALSE(std::filesystem::exists(pack));
        // Inside the batch no save waits on the pack.
        EXPECT_FALSE(Mypacks().GetPack(pack, "9Batch").SavePending());
        // Commit writes A and B to the file in one go.
        batch.Commit();
    }
    EXPECT_TRUE(std::filesystem::exists(pack));
    EXPECT_FALSE(Mypacks().GetPack(pack, "9Batch").SavePending()) << "written at the commit, no timer left";
    frames->Release();
    Mypacks().Close(pack);

    TMypack reread("9Batch", pack);
    // Only A and B reached the file; Lost did not.
    EXPECT_EQ(reread.GetCount(), 2);
    TMyimagelist* later = TMyimagelist::Create(painter, 0, 0);
    // B comes from the file, so nothing is drawn, and the plane's last byte, at index 8, came back
    // with it.
    later->AddCachedFrame("9Batch", "B", draw, 3);
    EXPECT_EQ(renders, 3);
    later->GetFrame(0)->EnsureLoaded();
    EXPECT_EQ(later->GetFrame(0)->Pixel(0, 0), 0x00100003u);
    EXPECT_EQ(later->GetFrame(0)->Mask()->PlaneData()[8], 20) << "the plane went along";
    later->Release();
    Mypacks().Close(pack);
}

}  // namespace

}  // namespace images_test
