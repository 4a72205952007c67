// Quadrel's window on the demo data: building against a person and against a computer seat,
// the start's messages, the keys, pauses and the ready box on the virtual clock, results and
// the waiting box, the server's garbage rows and level-ups, the opponent's well from its
// messages, the weight's and the bomb's frames, a watched table, and leaving.
#include "games/board/Quadrel.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "platform/VirtualKeys.h"
#include "tests/games/board/BoardWindowFixture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quadrel_test {

using namespace QuadrelModel;
namespace vk = platform::vk;

namespace {

std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) { return Bytes(code, values); }

using test::BytesOf;

class QuadrelWindow : public test::BoardWindow<TQuadrel> {
protected:
    TQuadrel* OpenGame(std::vector<std::string> names = {"Me", "Ann"}, std::int32_t seed = 1,
                       std::int32_t matchlength = 3) {
        if (!Open(2, 1, matchlength, std::move(names), seed)) return nullptr;
        game->Pace = [this](std::int64_t due) {
            ++paced;
            const std::int64_t now = GetMilliseconds();
            if (due > now) test::GameClock().AdvanceMilliseconds(due - now);
        };
        windows.activate(game->Form->Window());
        return game;
    }
    // A game under way: built, started, what it sent taken; the fall held back unless asked.
    void Started(std::int32_t seed = 1, bool fall = false) {
        ASSERT_NE(nullptr, OpenGame({"Me", "Ann"}, seed));
        Feed(Msg(Ready));
        if (!fall) Own().Interval = Own().Countdown = 1000000;
        TakeSent();
    }
    void Down(int key, unsigned keys = 0) {
        Armed();
        windows.keyDown(key, keys);
    }
    void Up(int key, unsigned keys = 0) {
        Armed();
        windows.keyUp(key, keys);
    }
    void Tap(int key) {
        Down(key);
        Up(key);
    }
    TOwnWell& Own() { return *game->Own; }
    // The pixel the well's image shows at the middle of a cell.
    std::uint32_t CellPixel(std::int32_t board, std::int32_t x, std::int32_t y) {
        return game->Board(board)->WellImage->Bitmap()->Pixel(x * kCell + kCell / 2, y * kCell + kCell / 2);
    }
    std::uint32_t TilePixel(std::int32_t tile) {
        TMybitmap* picture = game->Tiles->GetFrame(tile - 1);
        picture->EnsureLoaded();
        return picture->Pixel(kCell / 2, kCell / 2);
    }

    std::int32_t paced = 0;
};


TEST_F(QuadrelWindow, AgainstAPersonTheWindowIsReadyAtOnce) {
    ASSERT_NE(nullptr, OpenGame());
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(Ready, {1})}));
    EXPECT_EQ(640, game->Form->Width());
    EXPECT_EQ(16, game->Board(1)->WellImage->Left());
    EXPECT_EQ(432, game->Board(2)->WellImage->Left());
    EXPECT_EQ(game->Board(1)->Name, "Me");
    EXPECT_EQ(game->PlayerName->Text(), "Me");
    EXPECT_EQ(game->Player2Name->Text(), "Ann");
    EXPECT_TRUE(game->PauseButton->Visible());
    EXPECT_FALSE(game->ReadyBox->Visible());
    EXPECT_FALSE(game->PauseText->Visible());
    EXPECT_FALSE(game->LevelDialogShown());
    EXPECT_FALSE(game->TickRunning());
    EXPECT_EQ(game->Procent->Text(), "0 %");
    EXPECT_EQ(game->LevelLabel->Text(), "1");
}

TEST_F(QuadrelWindow, AgainstAComputerSeatTheLevelIsChosenFirst) {
    ASSERT_NE(nullptr, OpenGame({"Me", std::string(1, '\x02')}));
    EXPECT_TRUE(TakeSent().empty());
    ASSERT_TRUE(game->LevelDialogShown());
    EXPECT_EQ(game->LevelTexts[0]->Text(), "Easy");
    EXPECT_EQ(game->LevelTexts[2]->Text(), "Hard");
    Click(game->LevelButtons[2]);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(Ready, {3})}));
    EXPECT_FALSE(game->LevelDialogShown());
    EXPECT_EQ(game->ChosenLevel, 3);
    // The level goes with the ready after each result.
    Feed(Msg(Ready));
    TakeSent();
    Feed(Msg(Defeated, {1, 2, 3}) + "7\x01");
    EXPECT_EQ(TakeSent(Ready), (std::vector<std::string>{Msg(Ready, {3})}));
}

TEST_F(QuadrelWindow, AGameStartsWithTheFirstPiecesAndItsPositionEverySecond) {
    ASSERT_NE(nullptr, OpenGame());
    TakeSent();
    Feed(Msg(Ready));
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(FirstNext, {7}), Msg(NewPieceCode, {13, 7, 2})}));
    EXPECT_TRUE(game->TickRunning());
    EXPECT_TRUE(game->PositionRunning());
    // Shape 6 stands in its box's rows 1 and 2: cell (6, 0) and (5..7, 1).
    EXPECT_EQ(CellPixel(1, 6, 0), TilePixel(2));
    EXPECT_EQ(CellPixel(1, 5, 1), TilePixel(2));
    EXPECT_EQ(CellPixel(1, 4, 1), 0u);
    // The next piece shows beside the well.
    TMybitmap* next = game->Board(1)->NextImage->Bitmap();
    std::int32_t drawn = 0;
    for (std::int32_t y = 0; y < next->Height(); ++y)
        for (std::int32_t x = 0; x < next->Width(); ++x) drawn += next->Pixel(x, y) != 0;
    EXPECT_GT(drawn, 3 * kCell * kCell);
    // It falls a row each 36 ticks; its place goes out every second.
    Tick(1100);
    const std::vector<std::string> positions = TakeSent(Position);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(BytesOf(positions[0])[1], 4 + 3);
    EXPECT_EQ(BytesOf(positions[0])[3], 6 + 1);
    EXPECT_GE(Own().Y, -1 + 1);
}

TEST_F(QuadrelWindow, KeysActOnceUntilReleasedAndATapStepsOnce) {
    Started();
    // Held: the window system's repeats do nothing; the ticks step it after four.
    Down(vk::Left);
    for (int repeat = 0; repeat < 5; ++repeat) Down(vk::Left);
    Tick(90);
    EXPECT_EQ(Own().X, 4);
    Tick(300);
    const std::int32_t held = Own().X;
    EXPECT_LE(held, 1);
    Up(vk::Left);
    Tick(100);
    EXPECT_EQ(Own().X, held);
    // A tap is one step.
    Tap(vk::Right);
    EXPECT_EQ(Own().X, held + 1);
    // Up turns the piece once however long it is held.
    const std::int32_t shape = Own().Current;
    Down(vk::Up);
    Down(vk::Up);
    Down(vk::Up);
    EXPECT_EQ(Own().Current, Rotated(shape));
    Up(vk::Up);
    // Space drops the piece that has moved; on the new one it only marks it moved.
    Tap(vk::Space);
    const std::vector<std::string> sent = TakeSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(static_cast<std::uint8_t>(sent.back()[0]), NewPieceCode);
    const std::int32_t y = Own().Y;
    Tap(vk::Space);
    EXPECT_EQ(Own().Y, y);
    EXPECT_TRUE(Own().Moved);
    Tap(vk::Space);
    EXPECT_NE(TakeSent(NewPieceCode).size(), 0u);
}

TEST_F(QuadrelWindow, AltWithADigitBringsTheLobbyWithThatRoom) {
    Started();
    std::vector<std::int32_t> rooms;
    game->LobbyRoomCount = [] { return 3; };
    game->SelectLobbyRoom = [&](std::int32_t room) { rooms.push_back(room); };
    const unsigned alt = platform::AltKey, ctrl = platform::CtrlKey;
    Tap(vk::Key0 + 2);  // without Alt: nothing
    Down(vk::Key0 + 2, alt);
    Down(vk::Key0 + 5, alt);       // no fifth room
    Down(vk::Key0 + 1, alt | ctrl);  // not with Ctrl
    EXPECT_EQ(rooms, (std::vector<std::int32_t>{2}));
}

TEST_F(QuadrelWindow, PausesRunOnTheClockAndEndWhenBothAreReady) {
    Started();
    // A key held into the pause is let go by it: its release steps nothing afterwards.
    Down(vk::Left);
    Click(game->PauseButton);
    EXPECT_EQ(TakeSent(QuadrelModel::Pause), (std::vector<std::string>{Msg(QuadrelModel::Pause, {2})}));
    ASSERT_TRUE(game->Paused());
    EXPECT_FALSE(game->TickRunning());
    EXPECT_TRUE(game->Pause->Picture->Visible());
    EXPECT_TRUE(game->ReadyBox->Visible());
    EXPECT_FALSE(game->ReadyBox->Checked());
    EXPECT_FALSE(game->PauseButton->Visible());
    EXPECT_EQ(game->PauseText->Text(),
              "The game is paused (at most 2 min). Tick the box or press P when you are ready to go on.");
    // Two minutes on the clock end it from here, once.
    Advance(TPause::Milliseconds - 1000);
    EXPECT_TRUE(TakeSent(PauseReady).empty());
    Advance(2000);
    EXPECT_EQ(TakeSent(PauseReady), (std::vector<std::string>{Msg(PauseReady, {2})}));
    Advance(TPause::Milliseconds + 1000);
    EXPECT_TRUE(TakeSent(PauseReady).empty());
    Feed(Msg(PauseReady, {2}));
    EXPECT_FALSE(game->Paused());
    EXPECT_TRUE(game->TickRunning());
    EXPECT_FALSE(game->ReadyBox->Visible());
    EXPECT_TRUE(game->PauseButton->Visible());
    const std::int32_t x = Own().X;
    Up(vk::Left);
    EXPECT_EQ(Own().X, x);
    // An end without a pause changes nothing.
    Feed(Msg(PauseReady, {2}));
    EXPECT_TRUE(game->TickRunning());

    // The second pause by the key; P ticks the box, and the opponent's ready ends it.
    Tap('P');
    ASSERT_TRUE(game->Paused());
    TakeSent();
    Down('P');
    Down('P');  // a repeat of the held key
    EXPECT_TRUE(game->ReadyBox->Checked());
    EXPECT_EQ(TakeSent(PauseReady), (std::vector<std::string>{Msg(PauseReady, {1})}));
    Up('P');
    Feed(Msg(PauseReady, {1}));
    EXPECT_EQ(TakeSent(PauseReady), (std::vector<std::string>{Msg(PauseReady, {2})}));
    Feed(Msg(PauseReady, {2}));
    EXPECT_FALSE(game->Paused());
    // Ended early, its two minutes send nothing more.
    Advance(TPause::Milliseconds + 1000);
    EXPECT_TRUE(TakeSent(PauseReady).empty());

    // After the third the button stays away: three pauses a table.
    Click(game->PauseButton);
    Feed(Msg(PauseReady, {2}));
    EXPECT_FALSE(game->Paused());
    EXPECT_FALSE(game->PauseButton->Visible());
    Tap('P');
    EXPECT_FALSE(game->Paused());
    // The opponent's pause shows its number.
    TakeSent();
    Feed(Msg(QuadrelModel::Pause, {5}));
    EXPECT_TRUE(game->Paused());
    EXPECT_NE(game->PauseText->Text().find("paused (at most 5 min)"), std::string::npos);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(QuadrelWindow, AResultIsShownThenTheWindowIsReadyAndWaitsForTheNextGame) {
    Started(1, true);
    Feed(Msg(Won, {2, 1, 3}) + "12345\x01");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "You won this game! Games won: you 1, your opponent 0, in a match to 3.");
    EXPECT_EQ(TakeSent(Ready), (std::vector<std::string>{Msg(Ready, {1})}));
    EXPECT_FALSE(game->TickRunning());
    EXPECT_FALSE(game->PositionRunning());
    ASSERT_NE(nullptr, game->WaitBox.Get());
    EXPECT_EQ(game->WaitBox.Get()->Text()->Text(), "Waiting for the next game to begin...");
    Tick(3000);
    EXPECT_TRUE(TakeSent(Position).empty()) << "no piece is in play";
    // The next game's pieces come from the result's seed.
    Feed(Msg(Ready));
    EXPECT_EQ(nullptr, game->WaitBox.Get());
    std::vector<std::string> sent = TakeSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), Msg(FirstNext, {4 + 1}));
    // A seed that is no number keeps the sequence going.
    const std::int32_t pieces = static_cast<std::int32_t>(std::count_if(sent.begin(), sent.end(), [](const std::string& p) {
        return static_cast<std::uint8_t>(p[0]) == NewPieceCode;
    }));
    Feed(Msg(Defeated, {1, 2, 3}) + "x12\x01");
    EXPECT_EQ(boxes.back(), "You lost this game. Games won: you 0, your opponent 1, in a match to 3.");
    Feed(Msg(Ready));
    TRandom replay;
    replay.Init(12345, 12345);
    TShapeDraw draw(replay);
    for (std::int32_t n = 0; n <= pieces; ++n) (void)draw.Draw();
    draw.Reset();
    EXPECT_EQ(TakeSent(FirstNext), (std::vector<std::string>{Msg(FirstNext, {draw.Draw() + 1})}));
}

TEST_F(QuadrelWindow, MyWellFullSendsLostAndStopsItsTimers) {
    Started();
    // Garbage rows raise the stack until row 0 holds a tile.
    for (int n = 0; n < 30 && !Own().Stopped; ++n) Feed(Msg(AddGarbage));
    ASSERT_TRUE(Own().Stopped);
    EXPECT_EQ(TakeSent(Lost), (std::vector<std::string>{Msg(Lost)}));
    EXPECT_FALSE(game->TickRunning());
    EXPECT_FALSE(game->PositionRunning());
    Tap(vk::Left);
    Tick(2000);
    EXPECT_TRUE(TakeSent().empty());
    // The window stays for the result.
    EXPECT_EQ(hall->ActiveGame, game);
}

TEST_F(QuadrelWindow, TheServersGarbageRowsAndLevelUps) {
    Started();
    Feed(Msg(AddGarbage));
    const std::vector<std::string> rows = TakeSent(GarbageRow);
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::int32_t> bytes = BytesOf(rows[0]);
    const std::vector<std::int32_t> seedOne{2, 0, 7, 0, 4, 0, 3, 2, 4, 6, 3, 6};
    for (std::size_t x = 0; x < seedOne.size(); ++x) EXPECT_EQ(bytes[1 + x], seedOne[x] + 2) << x;
    EXPECT_EQ(bytes[13], 1);
    EXPECT_EQ(CellPixel(1, 0, kRows - 1), TilePixel(2));
    EXPECT_EQ(CellPixel(1, 1, kRows - 1), 0u);
    Feed(Msg(LevelUpCode));
    EXPECT_EQ(game->LevelLabel->Text(), "2");
    EXPECT_EQ(Own().Interval, NextInterval(1000000));
    // Paused, a garbage row still comes; between games none.
    Click(game->PauseButton);
    Feed(Msg(AddGarbage));
    EXPECT_EQ(TakeSent(GarbageRow).size(), 1u);
    EXPECT_TRUE(game->Pause->Picture->Visible());
    Feed(Msg(Won, {2, 1, 3}) + "5\x01");
    TakeSent();
    Feed(Msg(AddGarbage));
    EXPECT_TRUE(TakeSent(GarbageRow).empty());
}

TEST_F(QuadrelWindow, TheOpponentsWellIsDrawnFromItsMessages) {
    Started();
    TRandom pieces, garbage;
    pieces.Init(1, 1);
    garbage.Init(3, 3);
    TOwnWell other(pieces, garbage);
    other.Hooks.Send = [this](const std::string& payload) {
        if (static_cast<std::uint8_t>(payload[0]) != Lost) Feed(payload);
    };
    other.Start(true);
    std::int32_t rows = 0;
    for (int piece = 0; piece < 40 && !other.Stopped; ++piece) {
        TWell stack = other.Well;
        stack.Remove(other.Current, other.X, other.Y);
        const TPlacement target = ChoosePlacement(stack, other.Current);
        for (int turn = 0; turn < 4 && other.Current != target.Shape; ++turn) other.Rotate();
        for (int step = 0; step < kColumns && other.X != target.X; ++step)
            if (!other.StepSideways(other.X < target.X ? 1 : -1)) break;
        rows = other.Lines;
        other.HardDrop();
        if (piece % 9 == 4) other.Garbage();
    }
    other.SendPosition();
    const TWell& shown = game->BoardWell(2);
    for (std::int32_t y = 0; y < kRows; ++y)
        for (std::int32_t x = 0; x < kColumns; ++x) {
            ASSERT_EQ(shown.At(x, y), other.Well.At(x, y)) << x << "," << y;
            ASSERT_EQ(shown.Shown(x, y), shown.At(x, y)) << "drawn " << x << "," << y;
            if (shown.At(x, y)) {
                ASSERT_EQ(CellPixel(2, x, y), TilePixel(shown.At(x, y)));
            }
        }
    EXPECT_GT(rows, 0);
    // The opponent's rows count in the shared line count.
    EXPECT_EQ(Own().Lines, other.Lines);
    EXPECT_EQ(game->Procent->Text(), ProcentText(other.Lines));
    EXPECT_EQ(game->Board(2)->Mirror.Next, other.Next);
    // Nothing went out meanwhile but my well's own positions.
    for (const std::string& p : TakeSent()) EXPECT_EQ(static_cast<std::uint8_t>(p[0]), Position);
}

// The status bars compare the wells' highest filled rows, each well's falling piece
// counted: a piece just in at the top stands as high as a full well.
TEST_F(QuadrelWindow, TheStatusBarsCountEachWellsFallingPiece) {
    Started();
    const std::int32_t width = game->Status1->Width();
    ASSERT_GT(width, 0);
    struct Case {
        const char* name;
        std::string message;  // for the opponent's well; none: as started
        std::int32_t ownTop, opponentTop;
    };
    const Case cases[] = {
        {"my first piece at the top, the opponent's well empty", "", 0, kRows},
        {"the opponent's first next piece: still empty", Msg(FirstNext, {1}), 0, kRows},
        {"the opponent's square comes in at the top", Msg(NewPieceCode, {2, 4 + 3, -1 + 3}), 0, 0},
        {"and falls to rows 20 and 21", Msg(Position, {4 + 3, 19 + 3, 0 + 1}), 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.message.empty()) Feed(c.message);
        const std::int32_t split = StatusSplit(width, c.ownTop, c.opponentTop);
        EXPECT_EQ(game->Status1->ClipRect().Left, split);
        EXPECT_EQ(game->Status1->ClipRect().Right, width);
        EXPECT_EQ(game->Status2->ClipRect().Left, 0);
        EXPECT_EQ(game->Status2->ClipRect().Right, split);
    }
}

TEST_F(QuadrelWindow, AWeightsAndABombsFramesArePacedAndTheTickStartsAfresh) {
    Started();
    // A weight over a column with three holes, dropped.
    Own().Well.Remove(Own().Current, Own().X, Own().Y);
    for (std::int32_t y = 11; y < kRows; ++y) Own().Well.Set(3, y, y == 12 || y == 14 || y == 20 ? 0 : 4);
    Own().Current = kWeight * 4;
    Own().X = 2;
    Own().Y = 0;
    Own().Well.Put(Own().Current, Own().X, Own().Y);
    Own().Moved = true;
    const std::int64_t before = GetMilliseconds();
    Tap(vk::Space);
    EXPECT_EQ(TakeSent(WeightLanded), (std::vector<std::string>{Msg(WeightLanded, {5, 12})}));
    // Three steps of 20 ms and nine frames of 30 ms, each waited for.
    EXPECT_EQ(paced, 3 + 9);
    EXPECT_GE(GetMilliseconds() - before, 3 * 20 + 9 * 30);
    EXPECT_EQ(game->TickTimer->LastFire(), MainTimer().Clock().Counter());
    for (std::int32_t y = 0; y < kRows; ++y) EXPECT_EQ(Own().Well.At(3, y) != 0, y >= 14) << y;
    EXPECT_EQ(CellPixel(1, 3, 13), 0u);

    // A bomb over a tile: eight frames of 10 ms, the 3 x 3 cells empty afterwards.
    paced = 0;
    Own().Well.Remove(Own().Current, Own().X, Own().Y);
    Own().Current = kBomb * 4;
    Own().X = 2;
    Own().Y = 5;
    Own().Well.Put(Own().Current, Own().X, Own().Y);
    Own().Moved = true;
    TakeSent();
    Tap(vk::Space);
    EXPECT_EQ(TakeSent(Exploded), (std::vector<std::string>{Msg(Exploded, {5, 15})}));
    EXPECT_EQ(paced, 8);
    for (std::int32_t x = 2; x <= 4; ++x)
        for (std::int32_t y = 12; y <= 14; ++y) {
            EXPECT_EQ(Own().Well.At(x, y), 0) << x << "," << y;
            EXPECT_EQ(CellPixel(1, x, y), 0u) << x << "," << y;
        }
}

TEST_F(QuadrelWindow, LeavingSaysSoOnce) {
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Esc", [this] { Tap(vk::Escape); }},
        {"the quit button", [this] { Click(game->QuitButton); }},
        {"the table closed", [this] { Feed(Msg(Lost)); }},
        {"a code the game does not know", [this] { Feed(Msg(99, {1, 2})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started();
        c.leave();
        test::PumpPending();
        EXPECT_EQ(TakeSent(Leave), (std::vector<std::string>{Msg(Leave)}));
        EXPECT_EQ(nullptr, hall->ActiveGame);
        game = nullptr;
    }
}

// A watched table reads each well message's board byte, shows both wells, and a result only
// starts its wells afresh: no box and nothing sent.
TEST_F(QuadrelWindow, AWatchedTableFollowsBothBoardsAndSendsNothing) {
    ASSERT_NE(nullptr, Watched());
    game->GetPlayer(1)->SetName("Ann");
    game->GetPlayer(2)->SetName("Bob");
    game->Start();
    EXPECT_EQ(game->PlayerName->Text(), "Ann");
    EXPECT_FALSE(game->PauseButton->Visible());
    Feed(Msg(Ready));
    Feed(Msg(FirstNext, {1, 7}));
    Feed(Msg(NewPieceCode, {1, 13, 7, 2}));
    Feed(Msg(FirstNext, {2, 1}));
    Feed(Msg(NewPieceCode, {2, 2, 7, 2}));
    Feed(Msg(Position, {2, 7, 23 + 3, 1}));
    EXPECT_EQ(game->BoardWell(1).At(6, 0), 2);
    EXPECT_EQ(game->BoardWell(2).At(5, 25), 1);
    EXPECT_EQ(game->BoardWell(2).At(5, 0), 0);
    // Without a board byte, or with another, nothing.
    Feed(Msg(RowRemoved, {26}));
    Feed(Msg(RowRemoved, {3, 26}));
    EXPECT_EQ(game->BoardWell(2).At(5, 24), 1);
    // The square's lower row goes, its upper one moves down.
    Feed(Msg(RowRemoved, {2, 26}));
    EXPECT_EQ(game->BoardWell(2).At(5, 24), 0);
    EXPECT_EQ(game->BoardWell(2).At(5, 25), 1);
    EXPECT_EQ(game->Procent->Text(), "5 %");
    Feed(Msg(LevelUpCode, {1}));
    EXPECT_EQ(game->LevelLabel->Text(), "2");
    Feed(Msg(QuadrelModel::Pause, {2}));
    EXPECT_TRUE(game->Pause->Picture->Visible());
    EXPECT_FALSE(game->ReadyBox->Visible());
    Feed(Msg(PauseReady, {2}));
    EXPECT_FALSE(game->Pause->Picture->Visible());
    Feed(Msg(Won, {2, 1, 3}) + "99\x01");
    Tick(100);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(game->Board(1)->Mirror.Current, kNone);
    EXPECT_TRUE(sent.empty());
    StopWatching();
}

}  // namespace

}  // namespace quadrel_test
