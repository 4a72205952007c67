#include "games/dice/Yatzy.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "lobby/windows/Logon.h"
#include "platform/GtkWindowBackend.h"
#include "platform/HttpRecording.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/games/RealWindowGameFixture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace yatzy_real_window_test {

namespace {

// The sound stays on until the test game has started: its start switches it on.
class YatzyRealWindow : public test::RealWindowGame {
protected:
    YatzyRealWindow() : RealWindowGame("Data4.pac", false) {}
};

// The offline test game from the logon window's test button on a real X server: the
// window opens, my turn comes, a roll, one die held, a second roll and a score written,
// all by the X server's pointer; the written cell shows on the screen as it was drawn.
TEST_F(YatzyRealWindow, TheTestButtonsGameTakesRollsHoldsAndAScoreFromThePointer) {
    GameHall = hall.get();

    platform::HttpRecording http;
    TLogon* logon = CreateLogon(http);
    logon->Show();
    ASSERT_TRUE(PumpGame([&] { return logon->Active() && logon->Painter()->BackBufferIfMade(); }));
    ASSERT_NE(nullptr, logon->TestButton()) << "the demo data marks Yatzy for testing";
    EXPECT_EQ("Test Yatzy", logon->TestButton()->Caption());
    ASSERT_TRUE(ClickElement(logon, logon->TestButton()));
    ASSERT_TRUE(PumpGame([&] { return hall->ActiveGame != nullptr; })) << "the test button starts the game";
    SoundEnabled = false;
    auto* game = dynamic_cast<TYatzy*>(hall->ActiveGame);
    ASSERT_NE(nullptr, game);
    EXPECT_TRUE(game->IsTest);
    EXPECT_TRUE(game->GetPlayer(2)->IsComputer);
    ASSERT_TRUE(PumpGame([&] { return game->MyTurn && game->Form->Visible() && game->Screen->BackBufferIfMade(); }));

    ASSERT_TRUE(ClickElement(game->Form, game->RollButton));
    ASSERT_TRUE(PumpGame([&] { return game->RollCount == 1 && !game->AnyDieAnimating(); }));
    const std::int32_t kept = game->Die(3)->Value;
    ASSERT_TRUE(ClickElement(game->Form, game->Die(3)->Image));
    ASSERT_TRUE(PumpGame([&] { return game->Die(3)->Held; }));
    ASSERT_TRUE(ClickElement(game->Form, game->RollButton));
    ASSERT_TRUE(PumpGame([&] { return game->RollCount == 2 && !game->AnyDieAnimating(); }));
    EXPECT_EQ(kept, game->Die(3)->Value) << "the held die stayed out of the roll";
    EXPECT_TRUE(game->Die(3)->Held);

    // Chance always scores: no question comes first.
    const std::int32_t sum = YatzyModel::ScoreOf(YatzyModel::ChanceRow, game->DiceValues());
    const auto [cx, cy] = game->CellCentre(1, YatzyModel::ChanceRow);
    ASSERT_TRUE(ClickScreen(game->Form->Left() + cx, game->Form->Top() + cy));
    ASSERT_TRUE(PumpGame([&] { return !game->Seat(1)->Sheet.RowFree(YatzyModel::ChanceRow); }));
    EXPECT_EQ(sum, game->Seat(1)->Sheet.Value(YatzyModel::ChanceRow));
    EXPECT_EQ(std::to_string(sum), game->Seat(1)->Cells[YatzyModel::ChanceRow]->Text());
    ASSERT_TRUE(PumpGame([&] { return game->CurrentSeat == 2; })) << "the computer's turn comes";

    // The written cell's digits are drawn: it differs from the same cell of the empty
    // third column (the same grid lines) in many pixels. Then the screen shows exactly
    // what was drawn there.
    const TRect mine = game->Seat(1)->Cells[YatzyModel::ChanceRow]->AbsRect();
    const std::int32_t shift = 2 * game->Geometry().PlayerWidth;
    const auto drawnDigits = [&] {
        const TPBitmap* drawn = game->Screen->BackBufferIfMade();
        int differing = 0;
        for (int y = mine.Top; y < mine.Bottom; ++y)
            for (int x = mine.Left; x < mine.Right; ++x)
                if ((drawn->Pixel(x, y) & 0x00FFFFFF) != (drawn->Pixel(x + shift, y) & 0x00FFFFFF)) ++differing;
        return differing;
    };
    ASSERT_TRUE(PumpGame([&] { return drawnDigits() > 20; })) << "digits in the written cell";
    const platform::Rect area{game->Form->Left() + mine.Left, game->Form->Top() + mine.Top, mine.Right - mine.Left,
                              mine.Bottom - mine.Top};
    ASSERT_TRUE(PumpGame([&] {
        const platform::PixelImage shot = platform::CaptureScreen(area);
        const TPBitmap& drawn = *game->Screen->BackBufferIfMade();
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if ((shot.at(x, y) & 0x00FFFFFF) != (drawn.Pixel(mine.Left + x, mine.Top + y) & 0x00FFFFFF))
                    return false;
        return true;
    })) << "the screen never showed the drawn sheet";

    game->LeaveGame();
    test::PumpPending();
    EXPECT_EQ(nullptr, hall->ActiveGame);
    FreeObject(Logon);
    test::PumpPending();
    GameHall = nullptr;
}

}  // namespace

}  // namespace yatzy_real_window_test
