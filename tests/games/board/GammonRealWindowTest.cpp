/*
 * Plays the offline game against the computer seat in a real window: it creates the game, collects
 * what it sends, and paces it by advancing the test clock. It rolls until the person's turn, then
 * drags the first checker of the first legal play with injected pointer events. It checks the
 * message sent, the checker's new point and where the brick is drawn, then leaves the game.
 */
#include "games/board/Gammon.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "platform/GtkWindowBackend.h"
#include "tests/games/RealWindowGameFixture.h"
#include "tests/games/board/GammonWindowFixture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace gammon_real_window_test {

namespace {

class GammonRealWindow : public test::RealWindowGame {
protected:
    GammonRealWindow() : RealWindowGame("Data2.pac") {}
};

// The offline game against the computer seat on a real X server: the roll button and a
// checker dragged from its point to the target of a legal step by the X server's pointer,
// the step sent and the checker resting on its new slot.
TEST_F(GammonRealWindow, ACheckerIsDraggedByTheServersPointer) {
    // The cast yields null if the created game is not a TGammon, which the next assertion catches.
    auto* game = dynamic_cast<TGammon*>(hall->CreateGame(*hall->FindGame(TGammon::Number), 2, 1, 7, 3, "", 0));
    ASSERT_NE(nullptr, game);
    game->GetPlayer(1)->SetName("Me");
    game->GetPlayer(2)->SetName("\x01");
    std::vector<std::string> sent;
    // Each payload the game sends is kept, so the step's message can be checked after the drop.
    game->OnSent = [&](const std::string& payload) { sent.push_back(payload); };
    // Instead of waiting until the due time, the test clock is moved forward by the difference; a
    // time already past moves nothing.
    game->Pace = [](std::int64_t due) {
        const std::int64_t now = GetMilliseconds();
        if (due > now) test::GammonClock().AdvanceMilliseconds(due - now);
    };
    game->Start();
    game->StartTestGame();
    ASSERT_TRUE(PumpGame([&] { return game->Form->Visible() && game->Screen->BackBufferIfMade(); }));
    // Roll until my move comes: the opening, and again when the computer moved first.
    const auto clickRoll = [&] { return ClickElement(game->Form, game->RollButton); };
    // At most six rounds: each waits for either the person's turn or a showing roll button, clicks
    // the button, then waits for it to hide or for the turn to arrive.
    for (int i = 0; i < 6 && !game->MyTurn; ++i) {
        ASSERT_TRUE(PumpGame([&] { return game->MyTurn || game->RollButton->IsShowing(); }));
        if (game->MyTurn) break;
        ASSERT_TRUE(clickRoll());
        ASSERT_TRUE(PumpGame([&] { return game->MyTurn || !game->RollButton->IsShowing(); }));
    }
    ASSERT_TRUE(PumpGame([&] { return game->MyTurn; }));

    GammonModel::TBoardModel& m = game->Board->Model;
    const auto plays = m.LegalPlays(m.OwnWhite);
    ASSERT_FALSE(plays.empty());
    ASSERT_FALSE(plays.front().empty());
    const GammonModel::TStep step = plays.front().front();
    // Bricks are indexed like checkers; adding the form's origin turns the brick's form-relative
    // centre into screen coordinates.
    const TBrick& brick = *game->Board->Bricks[static_cast<std::size_t>(step.Checker)];
    const std::int32_t fromX = game->Form->Left() + brick.X + brick.Width / 2;
    const std::int32_t fromY = game->Form->Top() + brick.Y + brick.Height / 2;
    // The target slot is asked for at the target's current height, the slot the dropped checker is
    // expected to fill.
    const std::int32_t below = m.Height(step.Target);
    const std::int32_t toX = game->Form->Left() + m.PointX(step.Target) + m.Geometry.BrickWidth / 2;
    const std::int32_t toY = game->Form->Top() + m.SlotY(step.Target, below) + m.Geometry.BrickHeight / 2;
    sent.clear();
    ASSERT_TRUE(platform::InjectPointerMove({fromX, fromY}));
    // The press only picks a checker up once the hover shows the checker's point.
    ASSERT_TRUE(PumpGame([&] { return game->Board->Hover == m.Checkers[static_cast<std::size_t>(step.Checker)].Pos; }));
    ASSERT_TRUE(platform::InjectButton(1, true));
    ASSERT_TRUE(PumpGame([&] { return game->Board->Dragged != nullptr; })) << "the press picks the checker up";
    // A midpoint move gives the drag motion before it reaches the target.
    ASSERT_TRUE(platform::InjectPointerMove({(fromX + toX) / 2, (fromY + toY) / 2}));
    ASSERT_TRUE(platform::InjectPointerMove({toX, toY}));
    ASSERT_TRUE(PumpGame([&] { return game->Board->Hover == step.Target; }));
    ASSERT_TRUE(platform::InjectButton(1, false));
    ASSERT_TRUE(PumpGame([&] { return game->Board->Dragged == nullptr; }));
    const std::int32_t source = step.Source;
    ASSERT_FALSE(sent.empty());
    // Expected bytes: the Single code, the source plus one and the unsigned distance; source 12
    // with distance -5 gives Single, 13, 5.
    EXPECT_EQ(std::string(1, static_cast<char>(TGammon::Single)) + static_cast<char>(source + 1) +
                  static_cast<char>(std::abs(step.Distance)),
              sent.front());
    EXPECT_EQ(step.Target, m.Checkers[static_cast<std::size_t>(step.Checker)].Pos);
    // The brick's drawn position must equal the model's slot for the checker, so the drawing
    // follows the move.
    EXPECT_EQ(m.SlotPos(step.Checker).X, brick.X);
    EXPECT_EQ(m.SlotPos(step.Checker).Y, brick.Y);

    // The pending events must be pumped before the hall drops its active game.
    game->LeaveGame();
    test::PumpPending();
    EXPECT_EQ(nullptr, hall->ActiveGame);
}

}  // namespace

}  // namespace gammon_real_window_test
