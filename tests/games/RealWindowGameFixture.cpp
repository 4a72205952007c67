/*
 * Runs a game test on a real X display. SetUp opens the display with fake input, or skips the test
 * if there is none, then builds the demo-data graphics, the scratch program folder and the
 * registered hall. TearDown undoes these steps. Clicks go through the server's injected pointer,
 * and PumpGame lets real events arrive while it steps the virtual clock.
 */
#include "tests/games/RealWindowGameFixture.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/GameRegistry.h"
#include "gfx/Form.h"
#include "gfx/MyGfx.h"
#include "platform/GtkWindowBackend.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/support/PumpUntil.h"

#include <filesystem>
#include <utility>

namespace test {

RealWindowGame::RealWindowGame(std::string gamePack, bool soundOff) : gamePack_(std::move(gamePack)), soundOff_(soundOff) {}

void RealWindowGame::SetUp() {
    // GTEST_SKIP leaves SetUp early, before graphics is set, so TearDown finds nothing to undo.
    if (!display.Open({.fakeInput = true})) GTEST_SKIP() << display.Missing();
    ASSERT_TRUE(std::filesystem::exists(DemoDataGraphics::Folder() + gamePack_)) << "made by the build";
    graphics.emplace(display.System(), DemoDataGraphics::Folder());
    AppFolder = scratch.Path();
    // The old sound switch is kept so TearDown can restore it, whatever this test sets.
    soundBefore_ = SoundEnabled;
    if (soundOff_) SoundEnabled = false;
    hall = std::make_unique<TGames>();
    RegisterGames(*hall);
    hall->ReadSettings();
}

void RealWindowGame::TearDown() {
    // An early skip or failed assertion leaves graphics empty, and sound unchanged.
    if (!graphics) return;
    // The hall goes first, while the graphics it drew on still exist.
    hall.reset();
    graphics.reset();
    AppFolder.clear();
    SoundEnabled = soundBefore_;
}

bool RealWindowGame::PumpGame(const std::function<bool()>& done) {
    return PumpUntil([&] {
        GameClock().AdvanceMilliseconds(10);
        MainTimer().Tick();
        return done();
    });
}

bool RealWindowGame::ClickScreen(std::int32_t x, std::int32_t y) {
    // Each step runs only if the one before it succeeded, so false means the click was not
    // completed.
    return platform::InjectPointerMove({x, y}) && platform::InjectButton(1, true) && platform::InjectButton(1, false);
}

bool RealWindowGame::ClickElement(TForm* form, TMygfx* element) {
    const TRect& r = element->AbsRect();
    // The form's position is added to the element's centre. For example, a form at (100, 50) with
    // an element spanning 10 to 30 across and 20 to 40 down is clicked at (120, 80).
    return ClickScreen(form->Left() + (r.Left + r.Right) / 2, form->Top() + (r.Top + r.Bottom) / 2);
}

}  // namespace test
