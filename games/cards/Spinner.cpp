/*
 * Drives the blur over a spinning reel. The constructor loads Count named frames into one image
 * list, centres it in the rectangle and makes two timers of IntervalMs. Start enables only the
 * frame timer. From then on FrameTick shows a random frame and hands over to JitterTick, which
 * resets the top and hands back, each tick disabling its own timer. Stop hides the sprite and
 * disables both timers; the destructor stops before freeing, so no tick reaches a freed sprite.
 */
#include "games/cards/Spinner.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"

#include <utility>

TSpinAnimation::TSpinAnimation(TMygfx* parent, const std::string& name, std::int32_t count, std::int32_t gameNumber,
                               const TRect& rect, TRandom random)
    : count_(count), random_(std::move(random)) {
    sprite_ = TMyimagelist::Create(parent, rect.Left, rect.Top);
    for (std::int32_t k = 1; k <= count; ++k) sprite_->AddFrameNamed(GameKey(gameNumber, name + std::to_string(k)));
    sprite_->Transparent = true;
    // Centring uses the sprite's size once its frames are added: for a rect 100 wide and a sprite
    // 60 wide, the left edge is offset by 20.
    const std::int32_t left = rect.Left + (rect.Width() - sprite_->Width()) / 2;
    baseTop_ = rect.Top + (rect.Height() - sprite_->Height()) / 2;
    sprite_->SetPosition(left, baseTop_);
    sprite_->Show();
    frame_ = new TMyTimer;
    frame_->SetInterval(IntervalMs);
    frame_->OnTimer = [this](TMyTimer*) { FrameTick(); };
    jitter_ = new TMyTimer;
    jitter_->SetInterval(IntervalMs);
    jitter_->OnTimer = [this](TMyTimer*) { JitterTick(); };
}

TSpinAnimation::~TSpinAnimation() {
    Stop();
    FreeObject(frame_);
    FreeObject(jitter_);
    FreeObject(sprite_);
}

// Between ticks one timer or the other holds the turn, so both have to be checked.
bool TSpinAnimation::Running() const { return frame_->GetEnabled() || jitter_->GetEnabled(); }

void TSpinAnimation::SetPosition(std::int32_t x, std::int32_t y) {
    sprite_->SetPosition(x, y);
    baseTop_ = y;
}

void TSpinAnimation::Start() {
    frame_->SetEnabled(true);
    sprite_->Show();
}

void TSpinAnimation::Stop() {
    sprite_->Hide();
    frame_->SetEnabled(false);
    jitter_->SetEnabled(false);
}

void TSpinAnimation::FrameTick() {
    // A timer that fell behind calls once a missed interval; the other one stopped meanwhile.
    if (!frame_->GetEnabled()) return;
    frame_->SetEnabled(false);
    // Without a generator this always shows frame 1; with a count of 0 no frame is shown, but the
    // hand-over to the jitter timer still happens.
    if (count_ > 0) sprite_->ShowFrame(1 + (random_ ? random_(count_) : 0));
    jitter_->SetEnabled(true);
}

void TSpinAnimation::JitterTick() {
    if (!jitter_->GetEnabled()) return;
    jitter_->SetEnabled(false);
    // The sprite goes back to baseTop_ before the next frame is shown.
    sprite_->SetTop(baseTop_);
    frame_->SetEnabled(true);
}
