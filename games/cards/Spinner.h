#pragma once
#include "gfx/MyGfx.h"

#include <cstdint>
#include <functional>
#include <string>

class TMyTimer;
class TMyimagelist;
class TMygfx;

// The blur over a reel while it spins in the hall games: a sprite that keeps showing random
// frames of a short picture sequence, centred in the reel's rectangle. Two 20 ms timers take
// turns: one shows a new frame, the other puts the sprite back at its resting top, so a new
// frame comes about every 40 ms until Stop.
class TSpinAnimation {
public:
    static constexpr std::int32_t IntervalMs = 20;
    // A uniform draw 0 .. N - 1: the game's generator.
    using TRandom = std::function<std::int32_t(std::int32_t n)>;

    // The sprite of the pictures GameNumber + "_" + Name + k (k = 1 .. Count) on Parent,
    // shown, centred in Rect; both timers stopped.
    TSpinAnimation(TMygfx* parent, const std::string& name, std::int32_t count, std::int32_t gameNumber,
                   const TRect& rect, TRandom random);
    ~TSpinAnimation();
    TSpinAnimation(const TSpinAnimation&) = delete;
    TSpinAnimation& operator=(const TSpinAnimation&) = delete;

    // Moves the sprite; its resting top becomes Y.
    void SetPosition(std::int32_t x, std::int32_t y);
    void Start();
    // Hides the sprite; no timer runs afterwards.
    void Stop();

    TMyimagelist* Sprite() const { return sprite_; }
    std::int32_t BaseTop() const { return baseTop_; }
    std::int32_t FrameCount() const { return count_; }
    bool Running() const;

private:
    void FrameTick();
    void JitterTick();

    TMyimagelist* sprite_ = nullptr;
    std::int32_t baseTop_ = 0;
    TMyTimer* jitter_ = nullptr;
    TMyTimer* frame_ = nullptr;
    std::int32_t count_ = 0;
    TRandom random_;
};
