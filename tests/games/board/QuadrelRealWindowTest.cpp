// Quadrel's window on a real X server: a Left held on the server's keyboard moves the piece
// by the game's ticks, never by the server's repeats of the key.
#include "games/board/Quadrel.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "platform/GtkWindowBackend.h"
#include "platform/VirtualKeys.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/games/RealWindowGameFixture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace quadrel_real_window_test {

namespace {

constexpr std::uint32_t kLeftKeysym = 0xff51;

// The X server's events for a while of real time, the virtual clock standing still.
void PumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    (void)test::PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

}  // namespace

class QuadrelRealWindow : public test::RealWindowGame {
protected:
    QuadrelRealWindow() : RealWindowGame("Data1.pac") {}
};

TEST_F(QuadrelRealWindow, AHeldLeftMovesThePieceByTheTicksNotByTheServersRepeats) {
    auto* game = dynamic_cast<TQuadrel*>(hall->CreateGame(*hall->FindGame(TQuadrel::Number), 2, 1, 1, 3, "", 0));
    ASSERT_NE(nullptr, game);
    game->GetPlayer(1)->SetName("Me");
    game->GetPlayer(2)->SetName("Ann");
    game->Pace = [](std::int64_t) {};
    game->Start();
    ASSERT_TRUE(PumpGame([&] { return game->Form->Visible() && game->Screen->BackBufferIfMade(); }));
    game->ReceiveGameMessage(std::string(1, static_cast<char>(QuadrelModel::Ready)));
    QuadrelModel::TOwnWell& own = *game->Own;
    // The fall held back: only the key moves the piece.
    own.Interval = own.Countdown = 1000000;
    ASSERT_TRUE(game->TickRunning());
    // Every key down that reaches the window, the server's repeats among them.
    std::int32_t downs = 0;
    auto keyDown = std::move(game->Form->OnKeyDown);
    game->Form->OnKeyDown = [&, keyDown](TForm* form, std::uint16_t& key, std::uint32_t shift) {
        if (key == platform::vk::Left) ++downs;
        keyDown(form, key, shift);
    };
    // The pointer over the window gives it the keyboard where no window manager does.
    const TRect& well = game->Board(1)->WellImage->AbsRect();
    ASSERT_TRUE(platform::InjectPointerMove({game->Form->Left() + well.Left + 20, game->Form->Top() + well.Top + 20}));
    ASSERT_TRUE(PumpGame([&] { return game->Form->Active(); }));

    const std::int32_t x = own.X;
    ASSERT_TRUE(platform::InjectKey(kLeftKeysym, true));
    ASSERT_TRUE(test::PumpUntil([&] { return own.Keys[QuadrelModel::KeyLeft].Held; }));
    // Held for more than the server's repeat delay while no tick passes: the piece stays.
    PumpFor(std::chrono::milliseconds(1200));
    EXPECT_TRUE(own.Keys[QuadrelModel::KeyLeft].Held);
    EXPECT_EQ(own.X, x) << downs << " key downs reached the window";
    // The ticks move it: the first step after four of them.
    ASSERT_TRUE(PumpGame([&] { return own.X < x; }));
    EXPECT_GE(own.Keys[QuadrelModel::KeyLeft].Ticks, 5);
    ASSERT_TRUE(platform::InjectKey(kLeftKeysym, false));
    ASSERT_TRUE(test::PumpUntil([&] { return !own.Keys[QuadrelModel::KeyLeft].Held; }));
    const std::int32_t released = own.X;
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(own.X, released) << "a key held past its repeat makes no step when it comes up";

    game->LeaveGame();
    test::PumpPending();
    EXPECT_EQ(nullptr, hall->ActiveGame);
}

}  // namespace quadrel_real_window_test
