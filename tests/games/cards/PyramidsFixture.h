#pragma once
#include "games/cards/Pyramids.h"
#include "gfx/Components.h"
#include "tests/games/cards/HallFixture.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A solitaire's window on the demo data: presses at places, and the clock run until the
// board takes input again.
template <class Game>
class SolitaireWindow : public HallWindow<Game> {
protected:
    // Runs the clock until no flight, slide or deal runs (at most Limit ticks of 10 ms); the
    // steps they made: the moves of the waste card and the items the deal showed. (A timer's
    // first step comes a full interval after its start, on the second tick.)
    std::int32_t Settle(std::int32_t limit = 200) {
        std::int32_t steps = 0;
        for (std::int32_t t = 0; this->game->Animating() && t < limit; ++t) {
            const auto before = Snapshot();
            this->Tick(10);
            if (Snapshot() != before) ++steps;
        }
        return steps;
    }
    // One step of the running flight, slide or deal.
    void Step() {
        const auto before = Snapshot();
        for (std::int32_t t = 0; t < 2 && Snapshot() == before; ++t) this->Tick(10);
    }
    void Steps(std::int32_t n) {
        for (std::int32_t k = 0; k < n; ++k) Step();
    }
    void RightClickAt(std::int32_t x, std::int32_t y) {
        this->Armed();
        this->windows.click(this->game->Form->Window(), {x, y}, platform::MouseButton::Right);
    }
    // A press inside the upper part of Rect, which no later place of a pyramid covers.
    void PressCard(const TRect& r) { this->ClickAt(r.Left + r.Width() / 2, r.Top + 10); }
    // The rectangle a picture takes on the screen.
    static TRect At(const TMygfx* picture) {
        return {picture->Left(), picture->Top(), picture->Left() + picture->Width(), picture->Top() + picture->Height()};
    }
    RecordedSounds sounds;

private:
    std::array<std::int32_t, 3> Snapshot() const {
        const TMygfx* waste = this->game->WastePicture();
        return {waste ? waste->Left() : 0, waste ? waste->Top() : 0, this->game->DealPosition()};
    }
};

}  // namespace test
