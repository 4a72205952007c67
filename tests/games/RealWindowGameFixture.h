#pragma once
#include "lobby/hall/Games.h"
#include "tests/support/DemoDataGraphics.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TForm;
class TMygfx;

namespace test {

// A game's window on the test run's X server, driven by the server's pointer and keyboard:
// the display (its fake input, and the X server's lock while the test runs), the graphics on
// the demo data with the game's pack beside it as the build makes them, a scratch folder as
// the program's, and the hall of the registered games. The game's timers run on the game test
// program's virtual clock (GameClock).
class RealWindowGame : public testing::Test {
protected:
    // GamePack: the game's own pack. SoundOff: the sound switched off from the start; a game
    // started from the logon window's test button switches it on, and the test off after.
    explicit RealWindowGame(std::string gamePack, bool soundOff = true);
    void SetUp() override;
    void TearDown() override;

    // Serves the loop until Done holds; each turn moves the virtual clock on 10 ms while the
    // X server's events come in for real.
    static bool PumpGame(const std::function<bool()>& done);
    // A press and release of the left button at a point of the screen, through the X server.
    static bool ClickScreen(std::int32_t x, std::int32_t y);
    // The same in the middle of an element of a form.
    static bool ClickElement(TForm* form, TMygfx* element);

    RealDisplay display;
    ScratchFolder scratch;
    std::optional<DemoDataGraphics> graphics;
    std::unique_ptr<TGames> hall;

private:
    std::string gamePack_;
    bool soundOff_;
    bool soundBefore_ = true;
};

}  // namespace test
