#pragma once
#include "games/cards/HallGame.h"

#include <cstdint>
#include <string>

class TMygfx;
class TMyTimer;
class TText;

// Shows or hides an element; none does nothing.
void SetShown(TMygfx* element, bool shown);

// The hall games that play a round by spins (RovantBingo, Zarvo): the board's controls stand
// between CreateGameControls and FreeGameControls, the pointer reaches the board while they
// do, a press in the game's area never drags the window, and the spin timer ends each spin
// with its sounds. A game adds its reels (StopReels) and what a spin's end does (SpinDone).
class TSpinHallGame : public THallGame {
public:
    explicit TSpinHallGame(const TGameParams& params) : THallGame(params) {}

    // Runs while a spin turns; its tick ends the spin.
    TMyTimer* SpinTimer = nullptr;
    // The spins left, made and freed with the game's controls.
    TText* SpinCount = nullptr;
    bool Spinning() const;
    virtual void PointerMove(std::int32_t x, std::int32_t y) = 0;
    virtual void PointerDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled) = 0;

protected:
    // The controls go up: the screen's pointer hooks (none when watching), Area from the
    // layout entry AreaKey of the game's section (left, top, right, bottom), and the spin
    // timer of SpinMs, stopped.
    void CreateSpinControls(const std::string& areaKey, TRect& area, std::int32_t spinMs);
    // The hooks and the spin timer go; false when no controls stood.
    bool FreeSpinControls();
    // What played stops; then the spin's start sound, or its stop sound.
    void SpinSound(bool start);
    // The spin timer and the reels stop; with Sound, a spin that ran plays the stop sound.
    void StopSpin(bool sound);
    void ShowSpinCount(std::int32_t spinsLeft);
    // The user's spins are used: input stops, the wait for the round's end shows and the
    // final score goes.
    void EndOwnRound(std::int32_t score);

    bool controls_ = false;

private:
    virtual void StopReels() = 0;
    // The spin timer's tick, unless the stay is ending (a box over it runs the timers): then
    // the reels just stop.
    virtual void SpinDone() = 0;
};
