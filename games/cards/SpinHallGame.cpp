/*
 * Holds the spin machinery shared by the spin-based hall games. CreateSpinControls hooks the
 * screen's pointer events to the game's PointerMove and PointerDown (except in preview), reads the
 * game area from the layout and makes the spin timer, whose tick calls SpinDone, or StopSpin when
 * the game is closing. StopSpin and SpinSound both act through that timer and the game's
 * StopReels. FreeSpinControls undoes CreateSpinControls and reports whether there was anything to
 * undo.
 */
#include "games/cards/SpinHallGame.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"

#include <algorithm>

void SetShown(TMygfx* element, bool shown) {
    if (!element) return;
    if (shown)
        element->Show();
    else
        element->Hide();
}

// A spin counts as running only while the timer exists and is enabled, so this is false before
// CreateSpinControls and after FreeSpinControls.
bool TSpinHallGame::Spinning() const { return SpinTimer && SpinTimer->GetEnabled(); }

void TSpinHallGame::CreateSpinControls(const std::string& areaKey, TRect& area, std::int32_t spinMs) {
    controls_ = true;
    // In preview no pointer hooks are set, so the board gets no pointer input, but the area and
    // the timer are still made.
    if (!IsPreview()) {
        Screen->OnMouseMove = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t x, std::int32_t y,
                                     std::int32_t, std::int32_t, bool, bool&) { PointerMove(x, y); };
        Screen->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t x,
                                     std::int32_t y, std::int32_t, std::int32_t, bool, bool& handled) {
            PointerDown(shift, x, y, handled);
        };
    }
    // The four layout numbers are read in the order left, top, right, bottom, each 0 when it is
    // missing.
    TLayoutEntry at(GameName, areaKey);
    area.Left = at.NextInt(0);
    area.Top = at.NextInt(0);
    area.Right = at.NextInt(0);
    area.Bottom = at.NextInt(0);
    SpinTimer = new TMyTimer;
    SpinTimer->SetInterval(spinMs);
    // A tick while the game is closing stops the timer and the reels without the stop sound,
    // instead of finishing the spin.
    SpinTimer->OnTimer = [this](TMyTimer*) {
        if (Closing()) {
            StopSpin(false);
            return;
        }
        SpinDone();
    };
}

bool TSpinHallGame::FreeSpinControls() {
    // The flag makes a second call a no-op that returns false, so the hooks and the timer are
    // released only once.
    if (!controls_) return false;
    controls_ = false;
    if (Screen) {
        Screen->OnMouseMove = nullptr;
        Screen->OnMouseDown = nullptr;
    }
    FreeObject(SpinTimer);
    // Nulling the member after freeing it makes Spinning false and StopSpin return early from then
    // on.
    SpinTimer = nullptr;
    return true;
}

void TSpinHallGame::SpinSound(bool start) {
    StopSounds();
    PlaySound(start ? "SpinStart.wav" : "SpinStop.wav");
}

void TSpinHallGame::StopSpin(bool sound) {
    if (!SpinTimer) return;
    // The enabled state is read before disabling, so the stop sound plays only for a spin that was
    // actually running, and a repeated call stays silent.
    const bool was = SpinTimer->GetEnabled();
    SpinTimer->SetEnabled(false);
    StopReels();
    if (sound && was) SpinSound(false);
}

void TSpinHallGame::ShowSpinCount(std::int32_t spinsLeft) {
    // A round of no spins still plays the one it starts with: it shows none left.
    SpinCount->SetText(FillPlaceholders(std::to_string(std::max(0, spinsLeft)), GameText("SpinCount")));
    SpinCount->Show();
}

void TSpinHallGame::EndOwnRound(std::int32_t score) {
    // Input is turned off before the wait screen shows; the result of sending the final score is
    // ignored.
    InputActive = false;
    ShowWaitGameOver();
    (void)SendFinal(score);
}
