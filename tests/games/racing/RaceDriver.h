#pragma once
// A driver for my car in tests, as a person at the keyboard drives it: the accelerator held,
// left or right held while the next checkpoint lies to that side. It presses the keys the
// engine reads from the game's form.
#include "games/racing/UnitEngine.h"
#include "platform/VirtualKeys.h"

#include <cmath>
#include <cstddef>

namespace racetest {

class KeyboardDriver {
public:
    // One look at the road: the keys for the next steps. False when there is no car of mine.
    bool Steer(TEngine& engine) {
        TLevel* track = engine.Track;
        TRacer* car = track ? engine.Racer(track->ViewedCar) : nullptr;
        if (!car || !track->Checkpoints || track->Checkpoints->Count() == 0) return false;
        const std::size_t count = track->Checkpoints->Count();
        // With c passed the next to touch is the one numbered c (the arrow's), the first
        // before any.
        const std::size_t c = car->Passed;
        const TSceneNode& next = track->Checkpoints->Child(c > 0 ? (c - 1) % count : 0);
        // The checkpoint seen from the car: it drives along minus its direction (a negative
        // speed is forward).
        const TVector to = next.AbsolutePosition() - car->AbsolutePosition();
        const TVector d = car->AbsoluteDirection();
        const TVector forward{-d.X, -d.Y, -d.Z, 0};
        // right = forward x up.
        const TVector right{-forward.Z, 0, forward.X, 0};
        const float side = to.X * right.X + to.Z * right.Z;
        const float ahead = to.X * forward.X + to.Z * forward.Z;
        const float angle = std::atan2(side, ahead);
        Press(engine, platform::vk::Up, true);
        Press(engine, platform::vk::Right, angle > 0.05f);
        Press(engine, platform::vk::Left, angle < -0.05f);
        return true;
    }
    void Release(TEngine& engine) {
        for (const std::uint16_t key : {platform::vk::Up, platform::vk::Left, platform::vk::Right}) Press(engine, key, false);
    }

private:
    void Press(TEngine& engine, std::uint16_t key, bool down) { engine.KeyEvent(key, down); }
};

}  // namespace racetest
