/*
 * Draws bitmap-backed elements and animates lists of frames. TMyAbstractImage picks one of four
 * draw modes for painting, copying and window shaping: alpha mask, blend level, colour key or
 * plain copy, in that order of precedence. TMyImage holds one bitmap, either shared by name
 * through the great bitmap or a copy of its own. TMyimagelist shows one frame of a
 * reference-counted TMybitmaplist that several lists may share, and steps through it by timer.
 * RenderCached draws a picture once through a handler and stores it in a pack per prefix; an open
 * TRenderBatch holds those saves until Commit, or discards them in GiveUp.
 */
#include "gfx/MyGfxImage.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/MyGfxDetail.h"
#include "gfx/MyGfxFont.h"
#include "gfx/MyGfxHost.h"
#include "platform/Clock.h"
#include "platform/SystemMessage.h"
#include "platform/SystemMessage.h"

#include <algorithm>
#include <limits>

using namespace MyGfxDetail;

// ---- TMyAbstractImage -------------------------------------------------------------------

void TMyAbstractImage::SetMasked(bool flag) {
    TMybitmap* b = Bitmap();
    // Masked stays false for a bitmap without a mask, so Paint never takes the alpha path for it.
    Masked = flag && b && b->Mask();
}

void TMyAbstractImage::SetAlphaLevel(TAlphaLevel level) {
    AlphaLevelField = level;
    // The blend table is built on every change, so the blend calls find it ready.
    EnsureGreatBitmap().BuildBlendTable();
}

void TMyAbstractImage::Paint(const TRect& rect) {
    TMygfx::Paint(rect);
    TMybitmap* b = Bitmap();
    if (!b || !Painter()) return;
    TPBitmap* dest = Painter()->BackBuffer();
    if (!dest) return;
    // An element larger than its bitmap (a frame list whose later frames are smaller)
    // draws the bitmap's part only.
    const TRect src = IntersectRect({rect.Left - OriginX(), rect.Top - OriginY(), rect.Right - OriginX(),
                                     rect.Bottom - OriginY()},
                                    {0, 0, b->Width(), b->Height()});
    if (src.IsEmpty()) return;
    // A rect of 100,50 to 140,60 with origin 90,40 and a 30x30 bitmap gives a source of 10,10 to
    // 30,20, drawn at 100,50.
    const std::int32_t x = src.Left + OriginX(), y = src.Top + OriginY();
    // Masked wins over the alpha level, which wins over the colour key. The mask carries the
    // level, so a masked image fades as well.
    if (Masked) {
        b->EnsureLoaded();
        if (b->Mask()) b->Mask()->SetLevel(AlphaLevelField);
        b->AlphaRectToPBitmap(src.Left, src.Top, src.Right, src.Bottom, *dest, x, y);
    } else if (AlphaLevelField != 0) {
        b->BlendRectToPBitmap(src.Left, src.Top, src.Right, src.Bottom, *dest, x, y, AlphaLevelField);
    } else if (Transparent) {
        b->KeyedRectToPBitmap(src.Left, src.Top, src.Right, src.Bottom, *dest, x, y);
    } else {
        b->CopyRectToPBitmap(src.Left, src.Top, src.Right, src.Bottom, *dest, x, y);
    }
}

void TMyAbstractImage::ShapeWindowRegion(bool& holeCut, TRegion& region) {
    // A keyed picture with a back colour draws its 0 pixels in that colour.
    TMybitmap* b = holeCut && AlphaLevelField == 0 ? Bitmap() : nullptr;
    // The picture's own shape replaces the base rectangle only when an earlier element has cut a
    // hole, the level is 0, and the bitmap is either masked or keyed with a back pixel of 0.
    if (!b || !(Masked || (Transparent && b->BackPixel() == 0))) {
        TMygfx::ShapeWindowRegion(holeCut, region);
        return;
    }
    b->EnsureLoaded();
    TMymask* mask = Masked ? b->Mask() : nullptr;
    if (mask) mask->SetLevel(0);  // as Paint draws it at this element's level
    // With no pixels, or with a mask plane shorter than width times height, the per-pixel test
    // could not be read, so the base shape is used.
    if (!b->HasPixels() || (mask && mask->Plane().GetSize() < std::int64_t(b->Width()) * b->Height())) {
        TMygfx::ShapeWindowRegion(holeCut, region);
        return;
    }
    const TRect clip = IntersectRect(AbsRect(), {OriginX(), OriginY(), OriginX() + b->Width(), OriginY() + b->Height()});
    if (clip.IsEmpty()) return;
    const auto shows = [&](std::int32_t x, std::int32_t y) {
        const std::ptrdiff_t at = std::ptrdiff_t(y) * b->Width() + x;
        // A mask value above 16 counts as shown. Without a mask, any nonzero pixel shows.
        return mask ? mask->PlaneData()[at] > 16 : b->Pixels()[at] != 0;
    };
    // Rows with the same span are joined into one rectangle.
    TRect run{};
    const auto flush = [&] {
        if (!run.IsEmpty()) region.Add(run);
        run = {};
    };
    for (std::int32_t y = clip.Top; y < clip.Bottom; ++y) {
        const std::int32_t by = y - OriginY();
        // Each row is trimmed from both ends only, so a gap inside a row stays part of its span.
        std::int32_t left = clip.Left - OriginX(), right = clip.Right - OriginX();
        while (left < right && !shows(left, by)) ++left;
        while (right > left && !shows(right - 1, by)) --right;
        const TRect row{left + OriginX(), y, right + OriginX(), y + 1};
        // Rows 5 to 7 that all span 10 to 40 become one rectangle, 10,5 to 40,8. An empty row
        // flushes the run and starts no new one.
        if (!run.IsEmpty() && row.Left == run.Left && row.Right == run.Right && !row.IsEmpty()) {
            run.Bottom = y + 1;
            continue;
        }
        flush();
        run = row;
    }
    flush();
}

void TMyAbstractImage::DrawRectTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t bottom, TMybitmap& dest,
                                  std::int32_t x, std::int32_t y) {
    TMybitmap* b = Bitmap();
    if (!b) return;
    const TRect src = IntersectRect({l, t, r, bottom}, {0, 0, b->Width(), b->Height()});
    if (src.IsEmpty()) return;
    // The destination moves by as much as the clip cut from the left and top. An l of -5 becomes
    // 0, so x gains 5.
    x += src.Left - l;
    y += src.Top - t;
    if (Masked) {
        b->EnsureLoaded();
        if (b->Mask()) b->Mask()->SetLevel(AlphaLevelField);
        b->AlphaRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    } else if (AlphaLevelField != 0) {
        b->BlendRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y, AlphaLevelField);
    } else if (Transparent) {
        b->KeyedRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    } else {
        b->CopyRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    }
}

void TMyAbstractImage::DrawOverlay(TMyImage* target, TShrinkRect& overlay) {
    TMybitmap* b = Bitmap();
    if (!b) return;
    b->EnsureLoaded();
    // The row stride is the width times 4 bytes, one 32-bit pixel per column.
    shrinkInto(reinterpret_cast<const std::uint8_t*>(b->Pixels()), std::ptrdiff_t(b->Width()) * 4, b->Width(),
               b->Height(), target, overlay);
}

// ---- TMyImage ---------------------------------------------------------------------------

TMyImage::TMyImage(TMygfx* parent, BitmapRef bitmap, const std::string& name) : name_(lowerCase(name)) {
    // The bitmap is held before SetParent and SetSize, so the size comes from it. A null bitmap
    // leaves the image at zero size and unmasked.
    HoldBitmap(std::move(bitmap));
    if (parent) SetParent(parent);
    if (TMybitmap* b = Bitmap()) {
        Masked = b->Mask() != nullptr;
        SetSize(b->Width(), b->Height());
    }
}

BitmapRef TMyImage::NamedBitmap(const std::string& name) {
    // A bitmap already loaded under the lowercased name is shared rather than loaded again.
    if (TMybitmap* b = EnsureGreatBitmap().FindNamed(lowerCase(name))) return BitmapRef::Share(b);
    return TMybitmap::CreateNamed(name);
}

TMyImage* TMyImage::Create(TMygfx* parent, std::int32_t width, std::int32_t height) {
    return new TMyImage(parent, TMybitmap::Create(width, height), {});
}

TMyImage* TMyImage::CreateNamed(TMygfx* parent, const std::string& name) {
    auto* image = new TMyImage(parent, NamedBitmap(name), name);
    GreatBitmap->AddProgress(1);
    return image;
}

TMyImage* TMyImage::CreateForGame(TMygfx* parent, const std::string& name, std::int32_t gameId) {
    // Game 7 with the name logo gives 7_logo.
    return CreateNamed(parent, std::to_string(gameId) + "_" + name);
}

TMyImage* TMyImage::CreateCached(TMygfx* parent, const std::string& prefix, const std::string& name,
                                 const TRenderHandler& handler, std::intptr_t argument) {
    // The image is made without a bitmap first so the handler can receive it as sender. Its bitmap
    // is found or loaded by the key afterwards.
    auto* image = new TMyImage(parent, BitmapRef{}, {});
    try {
        const std::string key = RenderCached(image, prefix, name, handler, argument);
        TMybitmap* known = EnsureGreatBitmap().FindNamed(key);
        image->HoldBitmap(known ? BitmapRef::Share(known) : TMybitmap::CreateNamed(key));
        image->name_ = lowerCase(key);
        image->Masked = image->Bitmap()->Mask() != nullptr;
        image->SetSize(image->Bitmap()->Width(), image->Bitmap()->Height());
        GreatBitmap->AddProgress(1);
    } catch (...) {
        // On any failure the half-made image is released before the exception is rethrown, so the
        // caller never gets the element.
        image->Release();
        throw;
    }
    return image;
}

TMyImage* TMyImage::CreateFromBitmap(TMygfx* parent, TMybitmap* bitmap, bool copy) {
    BitmapRef shown;
    if (bitmap && copy) {
        shown = TMybitmap::CreateCopy(*bitmap);
        // The copy drops its mask, so the new image is not masked. Sharing keeps the original
        // bitmap, mask included.
        shown->SetMask(nullptr);
    } else {
        shown = BitmapRef::Share(bitmap);
    }
    return new TMyImage(parent, std::move(shown), {});
}

void TMyImage::MakeUnique() {
    // The copy is held alone, so drawing into it later leaves the other holders of the old bitmap
    // unchanged.
    if (TMybitmap* b = Bitmap()) HoldBitmap(TMybitmap::CreateCopy(*b));
}

void TMyImage::StretchDrawTo(const TRect& sourceRect, const TRect& destRect, TMybitmap& dest) {
    if (TMybitmap* b = Bitmap()) b->StretchDrawTo(sourceRect, destRect, dest, Transparent);
}

void TMyImage::DrawTo(const TRect& rect, TMybitmap& dest) {
    TMybitmap* b = Bitmap();
    if (!b) return;
    const TRect src = IntersectRect({rect.Left - OriginX(), rect.Top - OriginY(), rect.Right - OriginX(),
                                     rect.Bottom - OriginY()},
                                    {0, 0, b->Width(), b->Height()});
    if (src.IsEmpty()) return;
    // This works out to src.Left plus OriginX, the painter position where the clipped part starts.
    // The OntoOpaque calls write into a plain bitmap.
    const std::int32_t x = rect.Left + (src.Left - (rect.Left - OriginX()));
    const std::int32_t y = rect.Top + (src.Top - (rect.Top - OriginY()));
    if (Masked) {
        b->EnsureLoaded();
        if (b->Mask()) b->Mask()->SetLevel(AlphaLevelField);
        b->AlphaRectOntoOpaque(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    } else if (AlphaLevelField != 0) {
        b->BlendRectOntoOpaque(src.Left, src.Top, src.Right, src.Bottom, dest, x, y, AlphaLevelField);
    } else if (Transparent) {
        b->KeyedRectOntoOpaque(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    } else {
        b->CopyRectTo(src.Left, src.Top, src.Right, src.Bottom, dest, x, y);
    }
}

void TMyImage::MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t x, std::int32_t y,
                         std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    // Does nothing once another element has handled the move. A move inside passes local
    // coordinates; a move outside passes painter coordinates.
    if (!IsShowing() || handled) return;
    if (inside) {
        if (OnMouseMove) OnMouseMove(this, localX, localY, handled);
    } else if (OnMouseMoveOutside) {
        OnMouseMoveOutside(this, x, y, handled);
    }
}

void TMyImage::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    // Only a left-button press counts. A click outside reaches OnClickOutside even when it was
    // already handled.
    if (!IsShowing() || !(shift & ssLeft)) return;
    if (inside) {
        if (OnClick && !handled) OnClick(this, localX, localY, handled);
    } else if (OnClickOutside) {
        OnClickOutside(this, localX, localY, handled);
    }
}

// ---- The render cache ---------------------------------------------------------------------

namespace {
TMypack& renderCachePack(const std::string& prefix) {
    // Each prefix has its own pack file in the program folder: Data, then the prefix, then .pac.
    const std::string file = AppFolder + "Data" + prefix + ".pac";
    try {
        return Mypacks().GetPack(file, prefix);
    } catch (const PackError&) {
        // The cache is the program's own and can be drawn again: one that does not read
        // back (a foreign or damaged file) is started afresh rather than ending the program.
        std::remove(file.c_str());
        return Mypacks().GetPack(file, prefix);
    }
}
}  // namespace

namespace {
TRenderBatch* openBatch = nullptr;
}  // namespace

TRenderBatch::TRenderBatch() {
    // Only one batch may be open at a time. RenderCached checks openBatch to decide whether to
    // record what it draws.
    if (openBatch) throw Exception("A render batch is open already in TRenderBatch");
    openBatch = this;
}

TRenderBatch::~TRenderBatch() {
    // A batch destroyed without Commit gives up what it drew.
    if (openBatch == this) GiveUp();
}

void TRenderBatch::Drew(TMypack& pack, const std::string& key, BitmapRef picture) {
    if (std::find(packs_.begin(), packs_.end(), &pack) == packs_.end()) {
        // Additions are held once for each pack, so its saves wait until Commit or GiveUp.
        pack.HoldAdditions();
        packs_.push_back(&pack);
    }
    drawn_.push_back(key);
    kept_.push_back(std::move(picture));
    // Only the newest kKeptPictures pictures keep their pixels. Older ones are unloaded, and as
    // the RenderCached comment says, they are read back from the pack's memory.
    if (kept_.size() > kKeptPictures) {
        UnloadBitmapPixels(kept_.front().get());
        kept_.erase(kept_.begin());
    }
}

void TRenderBatch::Commit() {
    // The batch closes before its packs are released, so a new batch may be opened afterwards.
    openBatch = nullptr;
    for (BitmapRef& picture : kept_) UnloadBitmapPixels(picture.get());
    kept_.clear();
    drawn_.clear();
    const std::vector<TMypack*> packs = std::move(packs_);
    packs_.clear();
    for (TMypack* pack : packs) pack->ReleaseAdditions(true);
}

void TRenderBatch::GiveUp() {
    openBatch = nullptr;
    // What is still shown keeps its pixels, now its own: the entries it came from go.
    for (const std::string& key : drawn_)
        if (TMybitmap* shown = GreatBitmap ? GreatBitmap->FindNamed(key) : nullptr) {
            try {
                shown->Unname();
            } catch (const std::exception&) {
                // Not readable back: it shows nothing, as a picture that failed to load.
            }
        }
    kept_.clear();
    // Released with false, where Commit passes true: the held entries are the ones that go.
    for (TMypack* pack : packs_) pack->ReleaseAdditions(false);
    packs_.clear();
    drawn_.clear();
}

std::string RenderCached(TMygfx* sender, const std::string& prefix, const std::string& name,
                         const TRenderHandler& handler, std::intptr_t argument) {
    // The prefix btn with the name ok gives the key btn_ok, and the lookup is for btn_ok.r32.
    const std::string key = prefix + "_" + name;
    // The pack is opened, or started afresh, even when the entry turns out to be cached already.
    TMypack& pack = renderCachePack(prefix);
    if (Mypacks().IndexOf(key + ".r32") >= 0) return key;
    // The handler draws at the layer's own depth, whatever the screen is at.
    const int bits = PixelBits, bytes = PixelBytes;
    PixelBits = 32;
    PixelBytes = 4;
    BitmapRef picture;
    try {
        if (handler) picture = handler(sender, argument);
    } catch (...) {
        // The depth is restored on the throwing path as well as the normal one.
        PixelBits = bits;
        PixelBytes = bytes;
        throw;
    }
    PixelBits = bits;
    PixelBytes = bytes;
    // With no handler, or a handler that returns nothing, nothing is saved, but the key is still
    // returned.
    if (!picture) return key;
    if (openBatch) {
        // Shared by name while its pixels are kept; afterwards read back from the pack's
        // memory, whose save waits for the commit.
        picture->NameAs(key);
        openBatch->Drew(pack, key, picture);
    }
    // Saved under the bare name into the prefix's pack.
    SaveBitmapToPack(*picture, pack, name);
    return key;
}

// ---- TMybitmaplist ------------------------------------------------------------------------

void ReleaseBitmapList(TMybitmaplist* list) {
    // Null is ignored. The list is deleted when its last holder lets go.
    if (list && --list->refCount_ <= 0) delete list;
}

TMybitmap* TMybitmaplist::Get(std::int32_t index) const {
    // An out-of-range index gives null here; Replace ignores it.
    if (index < 0 || index >= Count()) return nullptr;
    return frames_[static_cast<std::size_t>(index)].get();
}

void TMybitmaplist::Replace(std::int32_t index, BitmapRef bitmap) {
    if (index < 0 || index >= Count()) return;
    frames_[static_cast<std::size_t>(index)] = std::move(bitmap);
}

TMybitmap* TMybitmaplist::AddNamed(const std::string& name) {
    TMybitmap* known = EnsureGreatBitmap().FindNamed(name);
    frames_.push_back(known ? BitmapRef::Share(known) : TMybitmap::CreateNamed(name));
    GreatBitmap->AddProgress(1);
    return frames_.back().get();
}

TFrameRange TMybitmaplist::AddSequence(const std::string& base) {
    TFrameRange range;
    // First is 1-based: it is the number the first added frame will have.
    range.First = Count() + 1;
    std::size_t digits = 0;
    // The padding is found from frame 1 by trying base1, base01, and so on up to base00001; the
    // first name that exists sets the digit count. If walk001 exists, the count is 3, and walk001,
    // walk002 and onward are added until one is missing.
    for (std::size_t d = 1; d <= 5 && !digits; ++d)
        if (GfxExists(base + std::string(d - 1, '0') + "1")) digits = d;
    if (digits) {
        for (std::int32_t n = 1;; ++n) {
            std::string number = std::to_string(n);
            if (number.size() < digits) number.insert(0, digits - number.size(), '0');
            const std::string picture = base + number;
            if (!GfxExists(picture)) break;
            frames_.push_back(TMybitmap::CreateNamed(picture));
            ++range.Added;
        }
    }
    range.Count = Count();
    return range;
}

// ---- TMyimagelist -------------------------------------------------------------------------

TMyimagelist::TMyimagelist(TMygfx* parent, std::int32_t left, std::int32_t top) : frames_(TMybitmaplist::Create()) {
    SetPosition(left, top);
    if (parent) SetParent(parent);
}

TMyimagelist::TMyimagelist(TMygfx* parent, std::int32_t left, std::int32_t top, TMyimagelist& source)
    : frames_(source.frames_) {
    // The list is shared by reference count, and each image list releases it in its destructor.
    frames_->AddRef();
    Masked = source.Masked;
    Transparent = source.Transparent;
    if (Width() == 0 && frames_->Count() > 0) SetSize(frames_->Get(0)->Width(), frames_->Get(0)->Height());
    SetPosition(left, top);
    if (parent) SetParent(parent);
}

TMyimagelist::~TMyimagelist() {
    // The timer is freed first, because its callback refers to this list.
    FreeObject(timer_);
    ReleaseBitmapList(frames_);
}

TMyimagelist* TMyimagelist::Create(TMygfx* parent, std::int32_t left, std::int32_t top) {
    return new TMyimagelist(parent, left, top);
}

TMyimagelist* TMyimagelist::CreateShared(TMygfx* parent, std::int32_t left, std::int32_t top, TMyimagelist& source) {
    return new TMyimagelist(parent, left, top, source);
}

void TMyimagelist::Added() {
    // Only the first frame sets the list's size, and only while the width is still 0. Later frames
    // of another size draw clipped.
    if (Width() != 0 || frames_->Count() == 0) return;
    TMybitmap* first = frames_->Get(0);
    SetSize(first->Width(), first->Height());
    Masked = first->Mask() != nullptr;
}

void TMyimagelist::AddFrame(TMybitmap* bitmap) {
    frames_->Add(BitmapRef::Share(bitmap));
    Added();
}

TMybitmap* TMyimagelist::AddFrameNamed(const std::string& name) {
    TMybitmap* b = frames_->AddNamed(name);
    Added();
    return b;
}

TFrameRange TMyimagelist::AddSequence(const std::string& base) {
    const TFrameRange range = frames_->AddSequence(base);
    Added();
    return range;
}

TMybitmap* TMyimagelist::AddCachedFrame(const std::string& prefix, const std::string& name,
                                        const TRenderHandler& handler, std::intptr_t argument) {
    return AddFrameNamed(RenderCached(this, prefix, name, handler, argument));
}

TMybitmap* TMyimagelist::AddBlankFrame() {
    BitmapRef frame = TMybitmap::Create(Width(), Height());
    // A blank frame takes the current size, and gets an empty mask when the list is masked.
    if (Masked) frame->AddEmptyMask();
    TMybitmap* b = frame.get();
    frames_->Add(std::move(frame));
    Added();
    return b;
}

void TMyimagelist::ReplaceFrame(std::int32_t index, BitmapRef bitmap) {
    frames_->Replace(index, std::move(bitmap));
    // The index is 0-based while CurrentFrame is 1-based, hence the minus one.
    if (index == CurrentFrame() - 1 && IsShowing() && Painter()) InvalidateLocal(ClipRect());
}

void TMyimagelist::ShowFrame(std::int32_t n) {
    // Frame 0 is allowed and shows none. A frame beyond the count, or the one already current,
    // changes nothing.
    if (n < 0 || n > FrameCount() || n == CurrentFrame()) return;
    // With an interval of 100 ticks and 250 ticks asleep, 2 steps have passed. The sleep start
    // moves 200 ticks on and keeps the 50 ticks toward the next beat.
    if (sleeping_) {
        // The frame set now is the one the steps to come count from, as with a timer that
        // stepped at the last beat.
        sleptFrom_ += StepsSlept() * timer_->IntervalTicks();
    }
    currentFrame_ = n;
    if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
}

void TMyimagelist::StartTimer() {
    if (!timer_) {
        timer_ = new TMyTimer();
        // The callback captures this list, which is why the destructor frees the timer first.
        timer_->OnTimerCount = [this](TMyTimer* sender, std::int32_t ticks) { AnimationTick(sender, ticks); };
    }
    // The interval is read again from FrameInterval at every start.
    timer_->SetInterval(FrameInterval);
    sleeping_ = false;
    timer_->SetEnabled(true);
    // Enabled first, so a sleeping animation keeps the beat it starts on now.
    if (Endless() && (first_ == last_ || !IsShowing())) Sleep();
}

std::int64_t TMyimagelist::Stepped(std::int64_t from, std::int64_t steps) const {
    // With first 2, last 5, from 4 and 7 steps, n is 11, and 2 plus 9 mod 4 gives frame 3.
    std::int64_t n = from + steps;
    // However long the sleep, one step lands in the range, as a late tick does.
    if (n > last_) n = first_ + (n - first_) % (last_ - first_ + 1);
    return n;
}

std::int64_t TMyimagelist::StepsSlept() const {
    const std::int64_t interval = timer_->IntervalTicks();
    const std::int64_t since = MainTimer().Clock().Counter() - sleptFrom_;
    // Counts whole intervals only. A zero interval, or a clock not yet past the sleep start, gives
    // 0.
    return interval > 0 && since > 0 ? since / interval : 0;
}

std::int32_t TMyimagelist::CurrentFrame() const {
    // While asleep, the frame is worked out from the clock instead of being stored, so callers see
    // it advance without any ticks.
    if (!sleeping_) return currentFrame_;
    return static_cast<std::int32_t>(Stepped(currentFrame_, StepsSlept()));
}

void TMyimagelist::Sleep() {
    if (!timer_ || !timer_->GetEnabled()) return;
    // Steps are counted from the timer's last fire rather than from now, so the beat is kept.
    sleptFrom_ = timer_->LastFire();
    timer_->SetEnabled(false);
    sleeping_ = true;
}

void TMyimagelist::Wake() {
    // A one-frame range stays asleep, since there is nothing to step.
    if (!sleeping_ || first_ == last_) return;
    // The computed frame is stored before the timer resumes.
    currentFrame_ = CurrentFrame();
    sleeping_ = false;
    timer_->Resume();
}

void TMyimagelist::ShowHook() {
    TMyAbstractImage::ShowHook();
    Wake();
}

void TMyimagelist::HideHook() {
    TMyAbstractImage::HideHook();
    // Called on the way out of sight, whether the list or a parent is hidden.
    if (Endless()) Sleep();
}

void TMyimagelist::Animate(std::int32_t first, std::int32_t last, std::int32_t loops) {
    const std::int32_t count = FrameCount();
    // A list with no frames ends the program.
    if (count == 0) platform::FatalExit("error", "No frames!");
    StopAnimation();
    // A 0 in either bound plays the whole list.
    if (first == 0 || last == 0) {
        first = 1;
        last = count;
    }
    // Frames the list does not have are not played, and a range that runs backwards
    // plays its first frame alone: the stepping below must always come round.
    first = std::clamp(first, 1, count);
    last = std::clamp(last, 1, count);
    // With 10 frames, Animate(8, 3) ends with last below first, so last becomes 8 and frame 8
    // plays alone.
    if (last < first) last = first;
    first_ = first;
    last_ = last;
    loops_ = loops;
    StartTimer();
    // If the list already shows first_, ShowFrame returns early and nothing is invalidated.
    ShowFrame(first_);
}

void TMyimagelist::FadeIn(std::int32_t frame) {
    ShowFrame(frame);
    StopAnimation();
    first_ = frame;
    // A last_ of -2 marks a fade for AnimationTick and FinishAnimation. The level starts at 1 and
    // grows by the ticks.
    last_ = -2;
    loops_ = 1;
    StartTimer();
    SetAlphaLevel(1);
    if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
}

void TMyimagelist::StopAnimation() {
    if (sleeping_) {
        // A sleeping animation's computed frame is stored before the timer stops.
        currentFrame_ = CurrentFrame();
        sleeping_ = false;
    }
    if (timer_) timer_->SetEnabled(false);
}

bool TMyimagelist::IsAnimating() const { return sleeping_ || (timer_ && timer_->GetEnabled()); }

void TMyimagelist::EndAnimation() {
    CallGuard guard(*this);
    if (OnAnimationEnd) OnAnimationEnd(this);
}

void TMyimagelist::AnimationTick(TMyTimer*, std::int32_t ticks) {
    if (last_ == -2) {
        // A level of 30 plus 3 ticks reaches 33, past 32, so the fade ends at level 0, fully
        // opaque.
        const std::int32_t level = AlphaLevelField + ticks;
        if (level >= 32) {
            --loops_;
            timer_->SetEnabled(false);
            SetAlphaLevel(0);
            // The last step to full opacity is drawn too.
            if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
            EndAnimation();
            return;
        }
        SetAlphaLevel(level);
        if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
        return;
    }
    const std::int32_t length = last_ - first_ + 1;
    std::int64_t n = std::int64_t(currentFrame_) + ticks;
    // With frames 1 to 4, frame 3 showing and 3 ticks, n is 6. With 2 loops left, one is used and
    // frame 2 shows. With 1 loop left, the timer stops on frame 4 and the end is reported.
    while (n > last_) {
        if (loops_ == 0) {
            // Endless: however long the stall, one step lands in the range.
            n = first_ + (n - first_) % length;
            break;
        }
        if (--loops_ == 0) {
            timer_->SetEnabled(false);
            ShowFrame(last_);
            EndAnimation();
            return;
        }
        n -= length;
    }
    ShowFrame(static_cast<std::int32_t>(n));
}

void TMyimagelist::FinishAnimation() {
    // Nothing happens when nothing is animating, so OnAnimationEnd fires only for a running
    // animation.
    if (!IsAnimating()) return;
    if (sleeping_) {
        currentFrame_ = CurrentFrame();
        sleeping_ = false;
    }
    timer_->SetEnabled(false);
    if (last_ == -2) {
        // A fade finished early ends fully opaque, as it would have.
        SetAlphaLevel(0);
        if (IsShowing() && Painter()) InvalidateLocal(ClipRect());
    } else {
        ShowFrame(last_);
    }
    EndAnimation();
}

bool TMyimagelist::IsTransparentAt(std::int32_t x, std::int32_t y) const {
    TMybitmap* b = Bitmap();
    // With no bitmap, every point counts as transparent.
    return !b || b->IsTransparentAt(x, y);
}

bool TMyimagelist::InsideFrame(bool inside, std::int32_t localX, std::int32_t localY) const {
    // With PixelHitTest set, the mouse counts transparent pixels as outside.
    return inside && !(PixelHitTest && IsTransparentAt(localX, localY));
}

void TMyimagelist::MouseMove(TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    const bool in = InsideFrame(inside, localX, localY);
    if (!IsShowing() || CurrentFrame() == 0) return;
    // While entered, further moves inside are marked handled without calling OnMouseEnter again. A
    // handler that leaves handled false never enters.
    if (!handled && OnMouseEnter && in) {
        if (entered_) {
            handled = true;
            return;
        }
        OnMouseEnter(this, localX, localY, handled);
        if (handled) entered_ = true;
    } else if (entered_) {
        entered_ = false;
        if (OnMouseLeave) OnMouseLeave(this);
    }
}

void TMyimagelist::MouseDown(TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t localX, std::int32_t localY, bool inside, bool& handled) {
    const bool in = InsideFrame(inside, localX, localY);
    // A click needs a shown frame, the left button and a pixel that counts as inside.
    if (OnClick && in && !handled && IsShowing() && CurrentFrame() > 0 && (shift & ssLeft))
        OnClick(this, localX, localY, handled);
}
