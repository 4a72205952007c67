/*
 * Builds three card picture lists once from a game's pack, and drives card sprites and a
 * thirteen-card hand that show frames of those lists. ListBuilder registers each derived frame
 * with a render callback: rotate, shrink, fade, overlay, or scale from the full list. It also
 * records where each set begins in the global frame numbers, and BuildCardList wraps it so that
 * any failure frees everything. TStandardCard maps suit, value, face, angle and size step onto one
 * frame number in UpdatePicture, and its timers step position, angle and size until each target is
 * reached, then call EndCallback once. TCardBox owns thirteen cards, deals them onto places and
 * closes the gap a played card leaves; no card can be made before BuildCardList has run.
 */
#include "games/cards/CardTypes.h"

#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/Form.h"
#include "gfx/MyGfxFont.h"
#include "gfx/MyGfxPainter.h"
#include "lobby/hall/BaseGame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <utility>

// These globals stay null or zero until BuildCardList succeeds, and FreeCardList returns them to
// that state.
TMyCardList* CardPictures = nullptr;
TMyCardList* CardPicturesMedium = nullptr;
TMyCardList* CardPicturesSmall = nullptr;
// 90 divided by the number of back pictures; while it is 0, UpdatePicture leaves the card's frame
// unchanged.
std::int32_t CardAngleStep = 0;
std::int32_t CardBackStart = 0;
std::array<std::int32_t, 5> CardSuitStart{};
std::array<std::int32_t, 11> CardSizeStart{};
// Set after the backs and their three turned copies are added, which is 4n frames for n backs.
std::int32_t CardRotationCount = 0;
std::int32_t CardMediumCount = 0;
std::int32_t CardSmallShrinkCount = 0;
std::int32_t CardSmallFadeEnd = 0;

namespace {

// Edge of the medium list's square pictures.
constexpr std::int32_t kMediumSize = 80;
// Edge of the small list's pictures, and the size the ninth shrink step reaches.
constexpr std::int32_t kSmallSize = 55;
// Level out of 32 given to MaskLevelValue for the faded small backs.
constexpr std::int32_t kSmallFadeLevel = 5;
constexpr std::int32_t kFacesPerSuit = 13;

// Frame numbers of entry names: at least two digits.
std::string twoDigits(std::int32_t n) {
    std::string s = std::to_string(n);
    // 5 becomes "05"; 12 and 100 are returned unchanged.
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return s;
}

// Pascal's Round: halves go to the even neighbour.
std::int32_t roundEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// C++ % keeps the sign of a negative operand, so -90 % 360 is -90 and becomes 270; 450 becomes 90.
std::int32_t foldAngle(std::int32_t a) {
    a %= 360;
    return a < 0 ? a + 360 : a;
}

// A picture read to draw another from: given back afterwards when it was not in memory
// before, so a first start, which draws hundreds of pictures from one another, keeps none
// of them loaded that a later start would not.
class Borrowed {
public:
    // had_ is read before EnsureLoaded, so it records whether the pixels were in memory before
    // this borrow.
    explicit Borrowed(TMybitmap& picture) : picture_(picture), had_(picture.HasPixels()) { picture_.EnsureLoaded(); }
    ~Borrowed() {
        if (!had_) UnloadBitmapPixels(&picture_);
    }
    // A copy would share the flag and unload the pixels a second time.
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    TMybitmap& operator*() const { return picture_; }

private:
    TMybitmap& picture_;
    const bool had_;
};

}  // namespace

// ---- TMyCardList ----------------------------------------------------------------------

BitmapRef TMyCardList::Blank(std::int32_t width, std::int32_t height) const {
    BitmapRef b = TMybitmap::Create(width, height);
    // In a masked list each new picture gets an empty plane to carry transparency.
    if (Masked) b->AddEmptyMask();
    return b;
}

BitmapRef TMyCardList::RenderRotate(std::int32_t frame, int degrees) {
    // The borrow keeps the source pixels loaded until the function returns, after RotateInto has
    // read them.
    const Borrowed borrowed(*GetFrame(frame));
    TMybitmap& source = *borrowed;
    // A quarter turn swaps the sides; the card canvases are square, so this is the list's size.
    const bool quarter = degrees != 180;
    BitmapRef out = Blank(quarter ? source.Height() : source.Width(), quarter ? source.Width() : source.Height());
    // A masked source needs a plane on the target, even in an unmasked list, for RotateInto to
    // carry the mask into.
    if (source.Mask() && !out->Mask()) out->AddEmptyMask();
    source.RotateInto(*out, degrees);
    return out;
}

BitmapRef TMyCardList::RenderShrink(std::int32_t frame) {
    const Borrowed borrowed(*GetFrame(frame));
    TMybitmap& source = *borrowed;
    BitmapRef out = Blank(Width(), Height());
    // Pictures smaller than the smallest size step are not enlarged.
    const std::int32_t w = std::clamp(TargetWidth, 1, Width()), h = std::clamp(TargetHeight, 1, Height());
    // For a 100 x 100 list and TargetWidth 95, w is 95 and left is (100 - 95) / 2 = 2, so the odd
    // pixel falls on the right.
    const std::int32_t left = (Width() - w) / 2, top = (Height() - h) / 2;
    source.StretchDrawTo({0, 0, source.Width(), source.Height()}, {left, top, left + w, top + h}, *out, true);
    return out;
}

BitmapRef TMyCardList::RenderFade(std::int32_t frame) {
    const Borrowed borrowed(*GetFrame(frame));
    TMybitmap& source = *borrowed;
    BitmapRef out = TMybitmap::CreateCopy(source);
    // Counted in 64 bits so that width times height cannot overflow.
    const std::int64_t n = std::int64_t(out->Width()) * out->Height();
    if (!out->Mask()) {
        // An unmasked picture fades as if its opaque pixels had full weight.
        out->AddEmptyMask();
        std::uint8_t* plane = out->Mask()->PlaneData();
        const std::uint32_t* px = out->Pixels();
        // Any non-zero pixel gets weight 32 and a zero pixel gets 0.
        for (std::int64_t i = 0; i < n; ++i) plane[i] = px[i] ? 32 : 0;
    }
    // The faded weights become the copy's full plane, so it shows faded at every level
    // it is later drawn with.
    std::uint8_t* plane = out->Mask()->PlaneData();
    // TargetWidth doubles as the fade level; the level is clamped to 0..32, and each weight is
    // capped at 32 before MaskLevelValue combines them.
    const std::int32_t level = std::clamp(TargetWidth, 0, 32);
    for (std::int64_t i = 0; i < n; ++i) plane[i] = MaskLevelValue(level, std::min<int>(plane[i], 32));
    return out;
}

BitmapRef TMyCardList::RenderOverlay(std::int32_t frame) {
    const Borrowed borrowed(*GetFrame(frame));
    TMybitmap& source = *borrowed;
    BitmapRef out = TMybitmap::CreateCopy(source);
    // Without an overlay image or its bitmap, the frame is copied unchanged.
    if (OverlayImage && OverlayImage->Bitmap())
        OverlayImage->DrawRectTo(0, 0, out->Width(), out->Height(), *out, 0, 0);
    return out;
}

BitmapRef TMyCardList::RenderFromSource(std::int32_t frame) {
    // Reads from SourceList, not from this list, so frame is an index into the full-size list.
    const Borrowed borrowed(*SourceList->GetFrame(frame));
    TMybitmap& source = *borrowed;
    BitmapRef out = Blank(Width(), Height());
    // Stretched over the whole canvas rather than centred.
    source.StretchDrawTo({0, 0, source.Width(), source.Height()}, {0, 0, Width(), Height()}, *out, true);
    return out;
}

// ---- Building the lists -----------------------------------------------------------------

namespace {

class ListBuilder {
public:
    // For n = 3, entry names start with "3Card", the source pictures are named "3_Back_" and
    // "3_1b_", and the pack is "Data3.pac".
    explicit ListBuilder(std::int32_t n) : game_(std::to_string(n)), prefix_(game_ + "Card"), pack_("Data" + game_ + ".pac") {}

    void Build();

private:
    void Add(TMyCardList& list, const std::string& name, std::int32_t frame,
             const std::function<BitmapRef(TMyCardList&, std::int32_t)>& render) {
        // Each frame is registered under prefix_ plus name, with a callback that passes this list
        // and frame to render.
        list.AddCachedFrame(
            prefix_, name, [&list, frame, &render](TMygfx*, std::intptr_t) { return render(list, frame); }, 0);
    }
    [[noreturn]] void Refuse(const std::string& what) const {
        // The message names the pack; BuildCardList frees the partial lists before passing the
        // error on.
        throw CardPackError(what + " in BuildCardList (" + pack_ + ")");
    }
    void OpenSourcePack();
    void BuildFull();
    void BuildMedium();
    void BuildSmall();

    std::string game_;
    std::string prefix_;
    std::string pack_;
    std::int32_t backs_ = 0;
};

// Opens the pack only when no open pack has game_ as its prefix, so a pack the game already holds
// is not opened a second time.
void ListBuilder::OpenSourcePack() {
    // The card game opens its pack itself; at start-up nobody has yet.
    for (std::int32_t i = 0; i < Mypacks().PackCount(); ++i)
        if (Mypacks().PackAt(i).GetPrefix() == game_) return;
    (void)Mypacks().GetPack(pack_, game_);
}

void ListBuilder::BuildFull() {
    TMyCardList& list = *CardPictures;
    // Both starts are taken before the backs are added, so the backs are the first n frames after
    // them.
    CardBackStart = list.FrameCount();
    CardSizeStart[1] = list.FrameCount();

    backs_ = list.AddSequence(game_ + "_Back_").Added;
    // Frames are found by angle div step: a count that leaves a remainder would put every
    // later set on the wrong angles, and none would divide by zero.
    if (backs_ < 1) Refuse("No card back pictures " + game_ + "_Back_");
    if (90 % backs_ != 0)
        Refuse(std::to_string(backs_) + " card back pictures, a count that does not divide 90 degrees,");
    const std::int32_t n = backs_;
    // Six backs give a step of 15: the backs cover 0 to 75 degrees, the turned copies cover 90 to
    // 345, and angle a is frame a / 15 of a set.
    CardAngleStep = 90 / n;
    const std::int32_t w = list.Width(), h = list.Height();

    static const std::pair<const char*, int> kTurns[] = {{"Rot090_", 90}, {"Rot180_", 180}, {"Rot270_", 270}};
    const auto rotate = [](int degrees) {
        return [degrees](TMyCardList& l, std::int32_t frame) { return l.RenderRotate(frame, degrees); };
    };
    for (const auto& [name, degrees] : kTurns)
        for (std::int32_t ii = 0; ii < n; ++ii) Add(list, std::string(name) + "0_" + twoDigits(ii), ii, rotate(degrees));
    CardRotationCount = list.FrameCount();

    const auto shrink = [](TMyCardList& l, std::int32_t frame) { return l.RenderShrink(frame); };
    for (std::int32_t k = 1; k <= 9; ++k) {
        const std::int32_t start = list.FrameCount();
        CardSizeStart[static_cast<std::size_t>(k + 1)] = start;
        // Size steps 2 to 10 each hold 4n frames starting at CardSizeStart[k + 1]; for a 100-pixel
        // list, step k shrinks to 100 - round(k * 45 / 9), which is 95 at k = 1 and 55 at k = 9.
        list.TargetWidth = w - roundEven(k * (w - double(kSmallSize)) / 9);
        list.TargetHeight = h - roundEven(k * (h - double(kSmallSize)) / 9);
        for (std::int32_t ii = 0; ii < n; ++ii)
            Add(list, "Shrink_" + std::to_string(k) + "_" + twoDigits(ii), CardSizeStart[1] + ii, shrink);
        for (const auto& [name, degrees] : kTurns)
            for (std::int32_t ii = 0; ii < n; ++ii)
                Add(list, std::string(name) + std::to_string(k) + "_" + twoDigits(ii), start + ii, rotate(degrees));
    }

    for (std::int32_t j = 1; j <= 4; ++j) {
        const std::int32_t start = list.FrameCount();
        CardSuitStart[static_cast<std::size_t>(j)] = start;
        const std::string base = game_ + "_" + std::to_string(j) + "b_";
        // Each suit adds 29 frames: 13 faces, those 13 turned 90, then faces 11 to 13 turned 270;
        // UpdatePicture relies on these offsets.
        const std::int32_t faces = list.AddSequence(base).Added;
        if (faces != kFacesPerSuit)
            Refuse(std::to_string(faces) + " face pictures " + base + " where a suit has " +
                   std::to_string(kFacesPerSuit));
        // ll is 0-based, so face ll is the picture of value ll + 1.
        for (std::int32_t ll = 0; ll <= 12; ++ll)
            Add(list, "Rot090_s" + std::to_string(j) + "_" + twoDigits(ll), start + ll, rotate(90));
        // Only values 11 to 13 get a 270-degree picture.
        for (std::int32_t ll = 10; ll <= 12; ++ll)
            Add(list, "Rot270_s" + std::to_string(j) + "_" + twoDigits(ll), start + ll, rotate(270));
    }
}

void ListBuilder::BuildMedium() {
    TMyCardList& list = *CardPicturesMedium;
    const std::int32_t n = backs_;
    const auto scaled = [](TMyCardList& l, std::int32_t frame) { return l.RenderFromSource(frame); };
    // Full frames 3n to 4n - 1 are the backs at 270 to 360 - step, that is -90 to -step, and
    // frames 0 to n run from 0 to 90; the medium list therefore holds 2n + 1 frames from -90 to
    // +90.
    for (std::int32_t v = 3 * n; v <= 4 * n - 1; ++v) Add(list, "M_Shrink_" + std::to_string(v), v, scaled);
    for (std::int32_t v = 0; v <= n; ++v) Add(list, "M_Shrink_" + std::to_string(v), v, scaled);
    CardMediumCount = list.FrameCount();
}

void ListBuilder::BuildSmall() {
    TMyCardList& list = *CardPicturesSmall;
    const std::int32_t n = backs_;
    const auto scaled = [](TMyCardList& l, std::int32_t frame) { return l.RenderFromSource(frame); };
    // Six angles: -step, 0, step, 90 - step, 90 and 90 + step.
    for (const std::int32_t v : {4 * n - 1, 0, 1, n - 1, n, n + 1})
        Add(list, "S_Shrink_" + std::to_string(v), v, scaled);
    CardSmallShrinkCount = list.FrameCount();

    list.TargetWidth = kSmallFadeLevel;
    const auto fade = [](TMyCardList& l, std::int32_t frame) { return l.RenderFade(frame); };
    // The fades read this list's own frames 0 to 5, the small backs just added, not SourceList.
    for (std::int32_t mm = 0; mm <= 5; ++mm) Add(list, "S_Fade_" + twoDigits(mm), mm, fade);
    CardSmallFadeEnd = list.FrameCount();

    // The mark scaled once into a small picture, drawn over each plain small back.
    BitmapRef mark = TMybitmap::CreateNamed(game_ + "_Overtrick");
    TMyImage* overlay = TMyImage::Create(nullptr, kSmallSize, kSmallSize);
    // Frees the overlay image whenever BuildSmall leaves, including when a render throws.
    struct Released {
        TMyImage* image;
        ~Released() { FreeObject(image); }
    } releaseOverlay{overlay};
    TMybitmap& canvas = *overlay->Bitmap();
    mark->StretchDrawTo({0, 0, mark->Width(), mark->Height()}, {0, 0, kSmallSize, kSmallSize}, canvas, true);
    // A mark without a mask gets full weight wherever it has a non-zero pixel, as in RenderFade.
    if (!canvas.Mask()) {
        canvas.AddEmptyMask();
        std::uint8_t* plane = canvas.Mask()->PlaneData();
        const std::uint32_t* px = canvas.Pixels();
        for (std::int64_t i = 0; i < std::int64_t(kSmallSize) * kSmallSize; ++i) plane[i] = px[i] ? 32 : 0;
    }
    overlay->SetMasked(true);
    list.OverlayImage = overlay;
    const auto over = [](TMyCardList& l, std::int32_t frame) { return l.RenderOverlay(frame); };
    // Marks go over the six small backs at frames 0 to 5.
    for (std::int32_t ii = 0; ii <= 5; ++ii) Add(list, "S_Over_" + twoDigits(ii), ii, over);
    // Cleared before Released frees the image at scope end.
    list.OverlayImage = nullptr;
}

void ListBuilder::Build() {
    OpenSourcePack();
    // The cache is written once, whole, when every picture is there: a start cut short
    // leaves no half-written cache behind.
    TRenderBatch batch;
    // The full list comes first, because the medium and small lists scale its frames.
    CardPictures = TMyCardList::Create();
    BuildFull();

    for (TMyCardList** made : {&CardPicturesMedium, &CardPicturesSmall}) {
        TMyCardList* list = TMyCardList::Create();
        *made = list;
        list->Transparent = true;
        list->Masked = true;
        // Both lists are transparent, masked and square: 80 for the medium list, 55 for the small
        // one.
        const std::int32_t size = made == &CardPicturesMedium ? kMediumSize : kSmallSize;
        list->SetSize(size, size);
        list->SourceList = CardPictures;
    }
    BuildMedium();
    BuildSmall();
    // Read before Commit, so drew tells whether this start left pictures for the batch to write.
    const bool drew = batch.Pending() > 0;
    batch.Commit();
    // A first start has drawn and packed every picture: what that took goes back to the
    // system, so the client settles where a later start does.
    if (drew) malloc_trim(0);
}

}  // namespace

void BuildCardList(std::int32_t n) {
    // A built full list ends the call; n is not compared, so building another pack needs
    // FreeCardList first.
    if (CardPictures) return;
    try {
        ListBuilder(n).Build();
    } catch (...) {
        FreeCardList();
        throw;
    }
}

void FreeCardList() {
    // Freed in the reverse order of creation, and each global is nulled so BuildCardList builds
    // again.
    for (TMyCardList** list : {&CardPicturesSmall, &CardPicturesMedium, &CardPictures}) {
        FreeObject(*list);
        *list = nullptr;
    }
    CardAngleStep = 0;
    CardBackStart = 0;
    CardSuitStart.fill(0);
    CardSizeStart.fill(0);
    CardRotationCount = 0;
    CardMediumCount = 0;
    CardSmallShrinkCount = 0;
    CardSmallFadeEnd = 0;
}

// ---- TStandardCard ----------------------------------------------------------------------

namespace {
TMyimagelist& sharedPictures() {
    // Called from the constructor's initialiser list, so no card can be made without the full list
    // to take frames from.
    if (!CardPictures) throw Exception("Card pictures not built in TStandardCard.Create");
    return *CardPictures;
}
}  // namespace

TStandardCard::TStandardCard(TBaseGame* game, std::int32_t suit, std::int32_t value)
    : TMyimagelist(game ? game->Screen : nullptr, 0, 0, sharedPictures()), Game(game) {
    Suit = static_cast<std::uint8_t>(suit);
    Value = value;
    UpdatePicture();
}

TStandardCard::~TStandardCard() {
    FreeObject(moveTimer_);
    FreeObject(spinTimer_);
}

TStandardCard* TStandardCard::Create(TBaseGame* game, std::int32_t suit, std::int32_t value) {
    return new TStandardCard(game, suit, value);
}

void TStandardCard::SetValue(std::int32_t v) {
    Value = v;
    UpdatePicture();
}

void TStandardCard::SetSuit(std::int32_t s) {
    Suit = static_cast<std::uint8_t>(s);
    UpdatePicture();
}

void TStandardCard::SetSize(std::int32_t k) {
    // Clamping keeps CardSizeStart indexed within 1 to 10.
    SizeStep = std::clamp(k, 1, 10);
    UpdatePicture();
}

void TStandardCard::SetAngle(std::int32_t a) {
    Angle = foldAngle(a);
    UpdatePicture();
}

void TStandardCard::SetFaceUp(bool flag) {
    FaceUp = flag;
    UpdatePicture();
}

void TStandardCard::UpdatePicture() {
    // Before BuildCardList, or after FreeCardList, the card keeps its current frame.
    if (!CardPictures || CardAngleStep <= 0) return;
    const bool quarter = Angle % 90 == 0;
    // AnimateTo may raise TargetAngle by 360; a flight from 350 to 10 ends at Angle 10 with
    // TargetAngle 370, and the second test treats that as arrived.
    const bool turning = IsAnimating() && Angle != TargetAngle && Angle != TargetAngle - 360;
    const bool known = Suit >= 1 && Suit <= 4 && Value >= 1 && Value <= 14;
    if (!FaceUp || !quarter || turning || !known) {
        // Faces exist only at quarter turns, so every other case shows the back: frame Angle /
        // step within the set of this size, plus 1 for ShowFrame. With step 15, Angle 135, size 1
        // and a set starting at 0, this gives frame 10, which is back 3 turned 90.
        ShowFrame(Angle / CardAngleStep + CardSizeStart[static_cast<std::size_t>(SizeStep)] + 1);
        return;
    }
    // Faces are drawn at full size whatever SizeStep is; value 14 shows face 1.
    const std::int32_t value = Value == 14 ? 1 : Value;
    std::int32_t frame = CardSuitStart[Suit] + value;
    if (Angle == 90) frame += 13;
    // Face v of suit s is frame CardSuitStart[s] + v. At 90 the turned copy lies 13 frames on; at
    // 270, values 11 to 13 use their own copy 16 frames on, and lower values use the 90 copy. At 0
    // and 180 the upright face shows.
    if (Angle == 270) frame += value >= 11 ? 16 : 13;
    ShowFrame(frame);
}

void TStandardCard::ApplyPendingZOrder() {
    if (PendingZOrder > 0) {
        SetZOrder(PendingZOrder);
        // Cleared so the saved order is applied only once.
        PendingZOrder = 0;
    }
}

void TStandardCard::AnimateTo(std::int32_t x, std::int32_t y, std::int32_t angle, double speed, std::int32_t delay,
                              std::int32_t size) {
    PointerFollow = false;
    RestX = x;
    RestY = y;
    // A new target ends pointer following and any spin.
    if (spinTimer_) spinTimer_->SetEnabled(false);
    // False only for a preview not shown live, where every move jumps.
    const bool live = !Game || !Game->IsPreview() || Game->IsPreviewLive();
    if (IsShowing() && speed != 0 && live) {
        // angle + 360 lets a negative target match: -90 matches Angle 270.
        if (Left() == x && Top() == y && (Angle == angle || Angle == angle + 360) && SizeStep == size) {
            // It stands there already: a flight still under way (a raise that has not moved
            // yet) would carry it off again.
            if (IsAnimating()) {
                moveTimer_->SetEnabled(false);
                StepX = StepY = StepAngle = StepSize = 0;
                UpdatePicture();
            }
            return;
        }
        TargetX = x;
        TargetY = y;
        TargetAngle = angle;
        TargetSize = size;
        // MoveTick adds steps to these doubles, so fractions of a pixel or degree carry over from
        // tick to tick.
        CurrentX = Left();
        CurrentY = Top();
        CurrentAngle = Angle;
        CurrentSize = SizeStep;
        const double dx = x - Left(), dy = y - Top();
        const double distance = std::sqrt(dx * dx + dy * dy);
        // Steps are timer ticks: 300 by 400 pixels at 0.5 gives 500 / 0.5 = 1000. A pure turn or
        // resize has distance 0 and takes round(200 / speed), 133 at 1.5; a very high speed still
        // gets one step.
        std::int32_t steps = roundEven(distance / speed);
        if (steps == 0) steps = roundEven(200 / speed);
        if (steps == 0) steps = 1;
        StepX = dx / steps;
        StepY = dy / steps;
        // The short way round: 350 to 10 turns forwards over 0, not back over 180.
        if (std::abs(CurrentAngle - TargetAngle) > 180) {
            if (CurrentAngle > 180)
                TargetAngle += 360;
            else
                CurrentAngle += 360;
        }
        // Angle and size are spread over the same steps, so all the axes arrive together.
        StepAngle = (TargetAngle - CurrentAngle) / steps;
        StepSize = (size - CurrentSize) / steps;
        if (!moveTimer_) {
            moveTimer_ = new TMyTimer();
            moveTimer_->SetInterval(1);
            // MoveTick multiplies each step by the count it is given.
            moveTimer_->OnTimerCount = [this](TMyTimer*, std::int32_t count) { MoveTick(count); };
        }
        // A running flight starts over from here, after the new delay.
        moveTimer_->SetEnabled(false);
        moveTimer_->SetFirstDelay(delay);
        moveTimer_->SetEnabled(true);
        // Shows the back while the card turns.
        UpdatePicture();
        return;
    }
    // A jump ends a flight under way, which would otherwise carry the card off again.
    if (moveTimer_) moveTimer_->SetEnabled(false);
    StepX = StepY = StepAngle = StepSize = 0;
    // The setters each refresh the picture, and ApplyPendingZOrder restores the order PlaceCard
    // saved, as a landing would.
    SetLeft(x);
    SetTop(y);
    SetAngle(angle);
    SetSize(size);
    ApplyPendingZOrder();
}

void TStandardCard::MoveTo(std::int32_t x, std::int32_t y, std::int32_t angle, double speed) {
    // Keeps the current size step.
    AnimateTo(x, y, angle, speed, 0, SizeStep);
}

void TStandardCard::MoveToDelayed(std::int32_t x, std::int32_t y, std::int32_t angle, double speed,
                                  std::int32_t delay) {
    AnimateTo(x, y, angle, speed, delay, SizeStep);
}

namespace {
// Whether a value moving by Step has reached or passed Target.
bool reached(double step, std::int32_t value, std::int32_t target) {
    // A positive step has arrived at or above the target and a negative one at or below, so a
    // rounding overshoot still ends the move.
    return step > 0 ? value >= target : value <= target;
}
// One axis of a move by Count steps: Current goes on by Step, and the move along the axis ends
// at Target once that is reached or passed. Shown: where the card stands on it; Set places it.
template <class Set>
void moveAxis(double& current, double& step, std::int32_t target, std::int32_t count, std::int32_t shown, Set set) {
    // A zero step marks an axis that has finished or never moved.
    if (step == 0) return;
    current += step * count;
    const std::int32_t v = roundEven(current);
    // Arrival sets the exact target, which removes any overshoot; otherwise the card is only moved
    // when the rounded value differs from where it stands.
    if (reached(step, v, target)) {
        set(target);
        step = 0;
    } else if (v != shown) {
        set(v);
    }
}
}  // namespace

void TStandardCard::MoveTick(std::int32_t count) {
    moveAxis(CurrentY, StepY, TargetY, count, Top(), [this](std::int32_t v) { SetTop(v); });
    moveAxis(CurrentX, StepX, TargetX, count, Left(), [this](std::int32_t v) { SetLeft(v); });
    if (StepAngle != 0) {
        CurrentAngle += StepAngle * count;
        // Snapped to multiples of CardAngleStep so that only existing frames are shown: with step
        // 15, 352.4 becomes 23 * 15 = 345.
        const std::int32_t v = CardAngleStep * roundEven(CurrentAngle / CardAngleStep);
        // TargetAngle is compared unfolded, as it may be 360 or more; SetAngle folds it.
        if (reached(StepAngle, v, TargetAngle)) {
            StepAngle = 0;
            SetAngle(TargetAngle);
        } else if (foldAngle(v) != Angle) {
            SetAngle(v);
        }
    }
    if (StepSize != 0) {
        CurrentSize += StepSize * count;
        const std::int32_t v = roundEven(CurrentSize);
        if (reached(StepSize, v, TargetSize)) {
            StepSize = 0;
            // SetSize clamps to 1 to 10.
            SetSize(TargetSize);
        } else if (v != SizeStep) {
            SetSize(v);
        }
    }
    // The order is applied and the timer stopped before the callback, so a callback that starts a
    // new move finds the card at rest.
    if (StepX == 0 && StepY == 0 && StepAngle == 0 && StepSize == 0) {
        ApplyPendingZOrder();
        moveTimer_->SetEnabled(false);
        // The face shows again once the card rests.
        UpdatePicture();
        if (EndCallback) {
            CallGuard guard(*this);
            CallEnd();
            // When unlock returns true the method returns at once, without touching the card
            // again.
            if (guard.unlock()) return;
        }
    }
    // While raised, the pointer follows the card's height on every tick; its x stays where the
    // user put it.
    if (PointerFollow) FollowPointer(false);
}

void TStandardCard::CallEnd() {
    // Moved out and cleared before the call, so it runs once, and a callback that sets a new
    // EndCallback keeps it.
    const TEndCallback callback = std::move(EndCallback);
    EndCallback = nullptr;
    if (callback) callback(this);
}

void TStandardCard::Spin(std::int32_t delay) {
    // The spin ends when Angle is back where it started: with step 15 that takes 24 ticks, 600 ms.
    TargetAngle = Angle;
    if (!spinTimer_) {
        spinTimer_ = new TMyTimer();
        spinTimer_->SetInterval(25);
        spinTimer_->OnTimer = [this](TMyTimer*) { SpinTick(1); };
    }
    // Disabling first makes a running spin start over with the new delay.
    spinTimer_->SetEnabled(false);
    spinTimer_->SetFirstDelay(delay);
    spinTimer_->SetEnabled(true);
}

void TStandardCard::SpinTick(std::int32_t) {
    // A tick that arrives after the timer was disabled does nothing.
    if (!spinTimer_->GetEnabled()) return;
    SetAngle(Angle + CardAngleStep);
    // SetAngle keeps Angle folded, so the target is folded before they are compared.
    if (Angle != foldAngle(TargetAngle)) return;
    spinTimer_->SetEnabled(false);
    CallGuard guard(*this);
    CallEnd();
}

// A card whose timer was never made counts as idle.
bool TStandardCard::IsAnimating() const { return moveTimer_ && moveTimer_->GetEnabled(); }
bool TStandardCard::IsSpinning() const { return spinTimer_ && spinTimer_->GetEnabled(); }

// Drops the card back upright onto its rest place.
void TStandardCard::Lower() { MoveTo(RestX, RestY, 0, 0.05); }

void TStandardCard::Raise(std::int32_t lift, double speed) {
    // AnimateTo sets RestY to the raised height; restoring it lets Lower return the card to where
    // it rested.
    const std::int32_t restY = RestY;
    MoveTo(RestX, RestY - lift, 0, speed);
    RestY = restY;
    PointerFollow = true;
    FollowPointer(true);
}

void TStandardCard::RaiseHover() { Raise(15, 0.1); }
void TStandardCard::RaiseSelect() { Raise(50, 0.2); }

void TStandardCard::FollowPointer(bool moveX) {
    auto* painter = dynamic_cast<TPaint*>(Painter());
    if (!Application || !painter || !painter->Form()) return;
    const TForm& form = *painter->Form();
    platform::WindowSystem& windows = Application->Windows();
    platform::Point at = windows.pointerPosition();
    // Screen coordinates from the form's position plus the card's origin: 40 pixels in from the
    // card's left and 25 above its bottom.
    if (moveX) at.x = form.Left() + OriginX() + 40;
    at.y = form.Top() + OriginY() + Height() - 25;
    windows.setPointerPosition(at);
}

std::string TStandardCard::ToWire() const {
    // Suit, then value, each as one byte, as SetCardFromWire reads them back.
    return std::string{static_cast<char>(Suit), static_cast<char>(static_cast<std::uint8_t>(Value))};
}

// ---- TCardBox -----------------------------------------------------------------------------

TCardBox::TCardBox(TBaseGame* game) : Game(game) {
    for (std::int32_t i = 1; i <= 13; ++i) {
        // Suit 0 is not a known suit, so each new card shows its back; Slot lets Reset restore the
        // card's z order.
        TStandardCard* card = TStandardCard::Create(game, 0, 1);
        card->Slot = i;
        Cards[static_cast<std::size_t>(i)] = card;
    }
}

TCardBox::~TCardBox() {
    // Freed in the reverse order of creation.
    for (std::int32_t i = 13; i >= 1; --i) FreeObject(Cards[static_cast<std::size_t>(i)]);
}

TStandardCard* TCardBox::Card(std::int32_t i) const {
    return i >= 1 && i <= 13 ? Cards[static_cast<std::size_t>(i)] : nullptr;
}

void TCardBox::SetCard(std::int32_t i, std::int32_t suit, std::int32_t value) {
    TStandardCard* card = Card(i);
    if (!card) return;
    // Suit is written directly so that the picture is chosen once, in SetValue.
    card->Suit = static_cast<std::uint8_t>(suit);
    card->SetValue(value);
}

void TCardBox::AddCard(std::int32_t suit, std::int32_t value) {
    // Cards past thirteen are ignored; Count is the highest filled slot.
    if (Count >= 13) return;
    ++Count;
    SetCard(Count, suit, value);
}

void TCardBox::SetCardFromWire(const std::string& bytes, std::int32_t i) {
    if (bytes.size() < 2) return;
    SetCard(i, static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]));
}

void TCardBox::AddCardFromWire(const std::string& bytes) {
    if (bytes.size() < 2) return;
    AddCard(static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]));
}

void TCardBox::FillFromWire(const std::string& bytes) {
    Count = 0;
    // Count restarts so cards fill from slot 1; the loop stops after thirteen pairs and drops a
    // trailing odd byte. Slots past the new Count keep their old cards.
    for (std::size_t at = 0; at + 2 <= bytes.size() && at < 26; at += 2) AddCardFromWire(bytes.substr(at, 2));
}

void TCardBox::PlaceCard(std::int32_t i, std::int32_t z, std::int32_t delay) {
    TStandardCard* card = Card(i);
    if (!card) return;
    const Place& place = Places[static_cast<std::size_t>(i)];
    card->InHand = true;
    Places[static_cast<std::size_t>(i)].Slot = i;
    // The current z order is saved and restored on landing, so the card flies above the others at
    // z without keeping that order.
    card->PendingZOrder = card->ZOrder();
    card->SetZOrder(z);
    card->MoveToDelayed(place.X, place.Y, place.Angle, 1.5, delay);
}

void TCardBox::PlayCard(std::int32_t i, std::int32_t z, TStandardCard::TEndCallback callback) {
    TStandardCard* card = Card(i);
    if (!card) return;
    LastPlayed = card;
    card->InHand = false;
    card->SetZOrder(z);
    card->EndCallback = std::move(callback);
    card->MoveTo(TableX, TableY, TableAngle, 0.5);
    card->SetFaceUp(true);

    std::int32_t left = 0, right = 0;
    for (std::int32_t p = 1; p <= 13; ++p)
        if (Places[static_cast<std::size_t>(p)].Slot == 0) ++(p <= 7 ? left : right);
    std::int32_t k = 0;
    for (std::int32_t p = 1; p <= 13 && !k; ++p)
        if (Places[static_cast<std::size_t>(p)].Slot == i) k = p;
    if (k) {
        Places[static_cast<std::size_t>(k)].Slot = 0;
        // On a tie, the freed place counts on the side away from it. Playing place 3 of a full
        // hand makes right 1, so the cards at places 2 and 1 move right to 3 and 2.
        if (left == right) ++(k < 8 ? right : left);
        // The cards close up towards the side with more empty places: the hand stays centred.
        const bool fromLeft = right > left;
        const std::int32_t dir = fromLeft ? -1 : 1;
        std::int32_t delay = 50;
        // Walks outwards from the gap and stops at the first empty place, each card landing 50 ms
        // after the one before it.
        for (std::int32_t p = k + dir; p >= 1 && p <= 13; p += dir) {
            Place& from = Places[static_cast<std::size_t>(p)];
            if (from.Slot == 0) break;
            Place& to = Places[static_cast<std::size_t>(p - dir)];
            to.Slot = from.Slot;
            from.Slot = 0;
            if (TStandardCard* moved = Card(to.Slot)) moved->MoveToDelayed(to.X, to.Y, to.Angle, 0.1, delay);
            delay += 50;
        }
    }
    // In a preview not shown live, MoveTo jumped and no MoveTick will call EndCallback, so it is
    // called here once, the same way CallEnd does.
    if (Game && Game->IsPreview() && !Game->IsPreviewLive()) {
        // The card jumped: nothing will land later.
        CallGuard guard(*card);
        const TStandardCard::TEndCallback landed = std::move(card->EndCallback);
        card->EndCallback = nullptr;
        if (landed) landed(card);
    }
}

void TCardBox::Reset() {
    for (std::int32_t i = 1; i <= 13; ++i) {
        TStandardCard* card = Cards[static_cast<std::size_t>(i)];
        // Each card takes back its creation order and size 1, and suit and value 0 make it show
        // its back.
        card->SetZOrder(card->Slot);
        card->SizeStep = 1;
        card->Suit = 0;
        card->Value = 0;
        card->InHand = false;
        card->FaceUp = false;
        // Cleared before the jump so no earlier callback runs.
        card->EndCallback = nullptr;
        card->MoveTo(DeckX, DeckY, DeckAngle, 0);
        card->Show();
    }
}

void TCardBox::HideAll() {
    for (std::int32_t i = 1; i <= 13; ++i) Cards[static_cast<std::size_t>(i)]->Hide();
}
