// Puzzle's window on the demo data: building against a person and against a computer seat,
// shots and the 250 ms rule, the launcher's keys with their repeat, the shot-clock, popped
// groups and their falls, garbage waiting for my field to rest, the opponent's shots and
// garbage with every refused byte, losing under the line, pauses, results, a watched table and
// leaving.
#include "games/board/Puzzle.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "platform/VirtualKeys.h"
#include "tests/games/board/BoardWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace puzzle_test {

using namespace PuzzleModel;
namespace vk = platform::vk;

namespace {

std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) { return Bytes(code, values); }

using test::BytesOf;

class PuzzleWindow : public test::BoardWindow<TPuzzle> {
protected:
    TPuzzle* OpenGame(std::vector<std::string> names = {"Me", "Ann"}, std::int32_t seed = 1) {
        if (!Open(2, 1, 3, std::move(names), seed)) return nullptr;
        windows.activate(game->Form->Window());
        return game;
    }
    // A game under way, the first quarter second gone (no shot goes before it).
    void Started(std::int32_t seed = 1, bool wait = true) {
        ASSERT_NE(nullptr, OpenGame({"Me", "Ann"}, seed));
        Feed(Msg(Ready));
        if (wait) Tick(kShotGapMs);
        TakeSent();
    }
    void Press(int key, unsigned shift = 0) {
        Armed();
        windows.keyDown(key, shift);
        windows.keyUp(key, shift);
    }
    Puzzle::TScreen& Mine() { return *game->Fields[0]; }
    Puzzle::TScreen& Theirs() { return *game->Fields[1]; }
    // A still bubble put into a cell as a fixture.
    void Hang(Puzzle::TScreen& field, std::int32_t column, std::int32_t row, std::int32_t colour) {
        field.Model.Set(column, row, colour);
        TBobble* b = field.Cell(column, row);
        b->Colour = colour;
        b->ShowColour();
    }
    // The shot I would fire now.
    TShot Planned() {
        const std::int32_t frame = game->Launchers[0]->Frame();
        return Mine().Model.Plan(game->Launchers[0]->Start(frame), frame, game->NextColour);
    }
};

TEST_F(PuzzleWindow, AgainstAPersonTheWindowIsReadyAtOnce) {
    ASSERT_NE(nullptr, OpenGame());
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(Ready, {1})}));
    EXPECT_EQ(800, game->Form->Width());
    EXPECT_EQ(32, game->BubbleW());
    EXPECT_EQ(game->NameText->Text(), "Me");
    EXPECT_EQ(game->OpponentText->Text(), "Ann");
    EXPECT_EQ(game->NameScore->Text(), "0");
    EXPECT_EQ(game->LevelValue->Text(), "1");
    EXPECT_EQ(game->Launchers[0]->Frame(), 22);
    EXPECT_EQ(game->Launchers[1]->Frame(), 22);
    EXPECT_EQ(game->Launchers[0]->FrameCount(), kAims);
    // Seed 1's first colour; 8 bubbles, 64 grow frames, then the animations.
    EXPECT_EQ(game->NextColour, 1);
    EXPECT_EQ(game->NextBubble->CurrentFrame(), 1);
    EXPECT_TRUE(game->NextBubble->Visible());
    EXPECT_GT(game->Frames->FrameCount(), 72);
    EXPECT_EQ(game->Sequence(TAnimation::Pop).First, 73);
    EXPECT_EQ(Mine().Model.Geometry.UsableRows(), 13);
    EXPECT_EQ(Mine().Model.Geometry.Bottom, 600 - 58);
    EXPECT_TRUE(game->PauseButton->Visible());
    EXPECT_FALSE(game->LevelDialogShown());
    EXPECT_FALSE(game->Running);
    EXPECT_FALSE(game->ClockRunning());
    // A grow frame is the bubble shrunk into the middle of a blank one.
    TMybitmap* small = game->Frames->GetFrame(game->GrowFrame(1, 1) - 1);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(small->Pixel(0, 0), 0u);
    EXPECT_NE(small->Pixel(16, 16), 0u);
    EXPECT_EQ(small->Pixel(16, 4), 0u);
}

// Against a computer seat the level comes first: the next bubble and the pause wait for
// it, the window's own buttons do not (they were hidden too, so the window could not be
// closed before a level was picked).
TEST_F(PuzzleWindow, AgainstAComputerSeatTheLevelIsChosenFirst) {
    ASSERT_NE(nullptr, OpenGame({"Me", std::string(1, '\x02')}));
    EXPECT_TRUE(TakeSent().empty());
    ASSERT_TRUE(game->LevelDialogShown());
    EXPECT_EQ(game->LevelTexts[1]->Text(), "Medium");
    for (TMygfx* hidden : std::initializer_list<TMygfx*>{game->NextBubble, game->PauseButton})
        EXPECT_FALSE(hidden->Visible());
    for (TMygfx* shown : std::initializer_list<TMygfx*>{game->MinimizeButton, game->CloseButton})
        EXPECT_TRUE(shown->IsShowing());
    Click(game->LevelButtons[2]);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(Ready, {3})}));
    EXPECT_FALSE(game->LevelDialogShown());
    EXPECT_TRUE(game->NextBubble->Visible());
    EXPECT_TRUE(game->CloseButton->Visible());
    Feed(Msg(Ready));
    Feed(Msg(Defeated, {1, 2, 3}) + "5\x01");
    EXPECT_EQ(TakeSent(Ready), (std::vector<std::string>{Msg(Ready, {3})}));
    game->Form->Close();
    // Closed before any level is picked: it leaves.
    ASSERT_NE(nullptr, OpenGame({"Me", std::string(1, '\x02')}));
    ASSERT_TRUE(game->LevelDialogShown());
    TakeSent();
    Click(game->CloseButton);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(Leave)}));
    EXPECT_EQ(nullptr, hall->ActiveGame);
    game = nullptr;
}

TEST_F(PuzzleWindow, AShotFliesToItsCellAndTheClockWaitsForTheFieldToRest) {
    Started();
    ASSERT_TRUE(game->Running);
    ASSERT_TRUE(game->ClockRunning());
    const TShot planned = Planned();
    Press(vk::Space);
    const std::vector<std::string> shots = TakeSent(ShotCode);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(BytesOf(shots[0]), (std::vector<std::int32_t>{ShotCode, 1, planned.Aim, planned.Landing.Column,
                                                           planned.Landing.Row}));
    // Straight up into an empty field: the top row, above the launcher.
    EXPECT_EQ(planned.Landing.Row, 0);
    EXPECT_TRUE(planned.Landing.Column == 3 || planned.Landing.Column == 4);
    EXPECT_TRUE(Mine().Shot->Flying());
    EXPECT_FALSE(game->ClockRunning());
    EXPECT_EQ(game->NextColour, 2);
    // Nothing more goes while it flies.
    Press(vk::Up);
    EXPECT_TRUE(TakeSent(ShotCode).empty());
    for (int t = 0; t < 2000 && Mine().Shot->Flying(); t += 10) Tick(10);
    EXPECT_FALSE(Mine().Shot->Flying());
    EXPECT_GE(game->ShotClock.Value, kClockFull - 1);
    Tick(100);
    EXPECT_EQ(Mine().Model.At(planned.Landing.Column, 0).Colour, 1);
    EXPECT_EQ(Mine().Cell(planned.Landing.Column, 0)->CurrentFrame(), 1);
    EXPECT_TRUE(game->ClockRunning());
    // A second shot within 250 ms of the last is not taken.
    Press(vk::Space);
    ASSERT_EQ(TakeSent(ShotCode).size(), 1u);
    Mine().StopAll();
    Tick(200);
    Press(vk::Space);
    EXPECT_TRUE(TakeSent(ShotCode).empty());
    Tick(60);
    Press(vk::Space);
    EXPECT_EQ(TakeSent(ShotCode).size(), 1u);
}

TEST_F(PuzzleWindow, TheLauncherTurnsByTheKeysOwnRepeatAndStopsAtItsEnds) {
    Started();
    TCanon* launcher = game->Launchers[0];
    Armed();
    windows.keyDown(vk::Left);
    windows.keyDown(vk::Left);  // the window system's repeat: dropped
    EXPECT_EQ(launcher->Frame(), 21);
    Tick(90);
    EXPECT_EQ(launcher->Frame(), 21);
    Tick(100);
    EXPECT_LE(launcher->Frame(), 21 - 4);
    Tick(1000);
    EXPECT_EQ(launcher->Frame(), 1);
    windows.keyUp(vk::Left);
    Press(vk::Left);
    EXPECT_EQ(launcher->Frame(), 1);
    for (int n = 0; n < 50; ++n) Press(vk::Right);
    EXPECT_EQ(launcher->Frame(), kAims);
    // Frame 43 fires within the directions table.
    game->LastShot = -1000000;
    Press(vk::Space);
    const std::vector<std::string> shots = TakeSent(ShotCode);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_LE(BytesOf(shots[0])[2], 126);
    // Alt with a digit brings the lobby with that room, when it has one.
    std::vector<std::int32_t> rooms;
    game->LobbyRoomCount = [] { return 2; };
    game->SelectLobbyRoom = [&](std::int32_t room) { rooms.push_back(room); };
    const unsigned alt = platform::AltKey, ctrl = platform::CtrlKey;
    Press(vk::Key0 + 2, alt);
    Press(vk::Key0 + 3, alt);
    Press(vk::Key0 + 1, alt | ctrl);
    EXPECT_EQ(rooms, (std::vector<std::int32_t>{2}));
}

TEST_F(PuzzleWindow, AFullClockFiresByItselfAtItsLevelsPace) {
    Started(1, false);
    Tick(2790);
    EXPECT_TRUE(TakeSent(ShotCode).empty());
    EXPECT_EQ(game->ShotClock.Value, 1);
    Tick(20);
    EXPECT_EQ(TakeSent(ShotCode).size(), 1u);
    // The server's level: the clock, the moves and the frames go faster.
    Feed(Msg(LevelCode, {2}));
    EXPECT_EQ(game->LevelValue->Text(), "2");
    EXPECT_EQ(game->ClockTimer->GetInterval(), 18);
    EXPECT_EQ(Mine().Cell(0, 0)->MoveTimer->GetInterval(), 6);
    EXPECT_EQ(Mine().Cell(0, 0)->FrameInterval, 22);
    Feed(Msg(LevelCode, {0}));
    EXPECT_EQ(game->LevelValue->Text(), "2");
    Tick(1500);
    TakeSent();
    ASSERT_TRUE(game->ClockRunning());
    Tick(18 * 100 + 20);
    EXPECT_EQ(TakeSent(ShotCode).size(), 1u);
}

TEST_F(PuzzleWindow, APoppedGroupsLooseBubblesFallAndGoToTheOpponent) {
    Started();
    Hang(Mine(), 0, 0, 1);
    Hang(Mine(), 1, 0, 1);
    Hang(Mine(), 0, 1, 3);
    Hang(Mine(), 0, 2, 5);
    Mine().Model.Place(2, 0, 1);
    EXPECT_GT(Mine().Cell(0, 0)->CurrentFrame(), 72);  // popping
    EXPECT_TRUE(Mine().Cell(0, 1)->Falling());
    Tick(200);
    EXPECT_GT(Mine().Cell(0, 2)->Top(), Mine().Model.Geometry.Cell(0, 2).Y);
    Tick(800);
    // The lower one leaves the field first.
    EXPECT_EQ(TakeSent(FallenCode), (std::vector<std::string>{Msg(FallenCode, {5}), Msg(FallenCode, {3})}));
    for (const auto& [c, r] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}) {
        EXPECT_EQ(Mine().Cell(c, r)->CurrentFrame(), 0);
        EXPECT_EQ(Mine().Cell(c, r)->Top(), Mine().Model.Geometry.Cell(c, r).Y);
    }
    EXPECT_EQ(Mine().Model.Moving(), 0);
    EXPECT_TRUE(game->ClockRunning());
}

TEST_F(PuzzleWindow, GarbageWaitsWhileMyFieldMovesThenComesIn) {
    Started();
    Press(vk::Space);
    ASSERT_TRUE(Mine().Shot->Flying());
    Feed(Msg(FallenCode, {4}));
    Feed(Msg(FallenCode, {7}));  // not a garbage colour
    EXPECT_TRUE(TakeSent(PlacedCode).empty());
    EXPECT_EQ(Mine().Model.Queue.size(), 1u);
    Tick(1000);
    const std::vector<std::string> placed = TakeSent(PlacedCode);
    ASSERT_EQ(placed.size(), 1u);
    const std::vector<std::int32_t> b = BytesOf(placed[0]);
    EXPECT_EQ(b[1], 4);
    Tick(500);
    EXPECT_EQ(Mine().Cell(b[2], b[3])->CurrentFrame(), 4);
    EXPECT_EQ(Mine().Model.At(b[2], b[3]).Colour, 4);
}

TEST_F(PuzzleWindow, TheOpponentsShotsAndGarbageAndEveryRefusedByte) {
    Started();
    Feed(Msg(ShotCode, {2, 90, 5, 0}));
    EXPECT_EQ(game->Launchers[1]->Frame(), 31);
    EXPECT_TRUE(Theirs().Shot->Flying());
    Tick(1500);
    EXPECT_FALSE(Theirs().Shot->Flying());
    EXPECT_EQ(Theirs().Model.At(5, 0).Colour, 2);
    EXPECT_EQ(Theirs().Cell(5, 0)->CurrentFrame(), 2);
    // A shot that comes while the last still flies lands that one first.
    Feed(Msg(ShotCode, {3, 63, 1, 0}));
    Feed(Msg(ShotCode, {4, 0, 0, 0}));
    EXPECT_EQ(Theirs().Model.At(1, 0).Colour, 3);
    Feed(Msg(PlacedCode, {6, 6, 1}));
    EXPECT_EQ(Theirs().Model.At(6, 1).State, TState::Animating);
    Tick(1500);
    EXPECT_EQ(Theirs().Model.At(6, 1).Colour, 6);
    EXPECT_EQ(Theirs().Model.At(0, 0).Colour, 4);
    for (const std::string& p : TakeSent())
        EXPECT_TRUE(p[0] != char(FallenCode) && p[0] != char(PlacedCode)) << "the opponent's field sends nothing";
    const std::string refused[] = {
        Msg(ShotCode, {0, 63, 3, 0}), Msg(ShotCode, {8, 63, 3, 0}),  Msg(ShotCode, {2, 127, 3, 0}),
        Msg(ShotCode, {2, 63, 8, 0}), Msg(ShotCode, {2, 63, 7, 1}),  Msg(ShotCode, {2, 63, 3, 20}),
        Msg(ShotCode, {2, 63, 3}),    Msg(PlacedCode, {0, 3, 3}),    Msg(PlacedCode, {7, 3, 3}),
        Msg(PlacedCode, {2, 7, 3}),   Msg(PlacedCode, {2, 3, 255}),  Msg(PlacedCode, {2, 3}),
        Msg(FallenCode, {0}),         Msg(FallenCode, {7}),          Msg(FallenCode),
        Msg(LevelCode, {}),
    };
    for (const std::string& m : refused) {
        SCOPED_TRACE(testing::PrintToString(BytesOf(m)));
        Feed(m);
        EXPECT_FALSE(Theirs().Shot->Flying());
        EXPECT_EQ(Theirs().Model.Moving(), 0);
        EXPECT_TRUE(Mine().Model.Queue.empty());
        EXPECT_EQ(game, hall->ActiveGame);
    }
}

TEST_F(PuzzleWindow, AShotUnderTheLineLosesTheGameButABombNever) {
    Started();
    for (std::int32_t row = 0; row <= 13; ++row) Hang(Mine(), 3, row, 1 + row % 2);
    game->NextColour = kBomb;
    game->Fields[0]->Model.Credit = 1;
    Press(vk::Space);
    std::vector<std::string> shots = TakeSent(ShotCode);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(BytesOf(shots[0])[1], kBomb);
    EXPECT_EQ(Mine().Model.Credit, 0);
    Tick(1000);
    // The bomb blew a hole; the column is rebuilt and a plain bubble goes.
    for (std::int32_t row = 0; row <= 13; ++row) Hang(Mine(), 3, row, 1 + row % 2);
    game->NextColour = 3;
    game->LastShot = -1000000;
    Press(vk::Space);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(Lost)}));
    EXPECT_FALSE(game->Running);
    EXPECT_FALSE(game->ClockRunning());
    EXPECT_EQ(Mine().Model.At(3, 0).State, TState::Animating);  // flashing
    Tick(500);
    EXPECT_EQ(Mine().Cell(3, 0)->CurrentFrame(), 1);
    Press(vk::Space);
    Press(vk::Left);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(PuzzleWindow, TwoPausesATableEachAMinuteOnItsCountdown) {
    Started();
    Press(vk::Space);
    ASSERT_TRUE(Mine().Shot->Flying());
    Click(game->PauseButton);
    EXPECT_EQ(TakeSent(PauseCode), (std::vector<std::string>{Msg(PauseCode)}));
    ASSERT_TRUE(game->Paused());
    EXPECT_FALSE(Mine().Shot->Flying()) << "a flying shot settles at once";
    EXPECT_FALSE(game->Running);
    EXPECT_FALSE(game->ClockRunning());
    EXPECT_TRUE(game->PausePicture->Visible());
    EXPECT_FALSE(game->PauseButton->Visible());
    EXPECT_TRUE(game->Countdown->Running());
    EXPECT_EQ(game->Countdown->Remaining(), kPauseSeconds);
    const std::int32_t frame = game->Launchers[0]->Frame();
    Press(vk::Left);
    Press(vk::Space);
    EXPECT_EQ(game->Launchers[0]->Frame(), frame);
    // The opponent's shots still land meanwhile.
    Feed(Msg(ShotCode, {2, 63, 3, 0}));
    for (int s = 0; s < 59; ++s) Advance(1000);
    EXPECT_TRUE(game->Paused());
    EXPECT_EQ(Theirs().Model.At(3, 0).Colour, 2);
    Advance(1000);
    EXPECT_FALSE(game->Paused());
    EXPECT_TRUE(game->Running);
    EXPECT_TRUE(game->ClockRunning());
    EXPECT_FALSE(game->PausePicture->Visible());
    EXPECT_TRUE(game->PauseButton->Visible());
    // The second, and then the button stays away.
    Click(game->PauseButton);
    for (int s = 0; s < 61; ++s) Advance(1000);
    EXPECT_FALSE(game->Paused());
    EXPECT_FALSE(game->PauseButton->Visible());
    Click(game->PauseButton);
    EXPECT_FALSE(game->Paused());
    // The opponent's pause stops mine the same way, and says nothing back.
    TakeSent();
    Feed(Msg(PauseCode));
    EXPECT_TRUE(game->Paused());
    EXPECT_TRUE(TakeSent().empty());
    // A result during a pause ends it: the next game is not started by the countdown.
    Feed(Msg(Won, {2, 1, 3}) + "5\x01");
    EXPECT_FALSE(game->Paused());
    for (int s = 0; s < 61; ++s) Advance(1000);
    EXPECT_FALSE(game->Running);
}

TEST_F(PuzzleWindow, AResultIsShownThenTheWindowIsReadyAndWaitsForTheNextGame) {
    Started();
    Feed(Msg(Won, {2, 1, 3}) + "777\x01");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "You won this game! Games won: you 1, your opponent 0, in a match to 3.");
    EXPECT_EQ(TakeSent(Ready), (std::vector<std::string>{Msg(Ready, {1})}));
    EXPECT_FALSE(game->Running);
    EXPECT_FALSE(game->ClockRunning());
    EXPECT_EQ(game->NameScore->Text(), "1");
    EXPECT_EQ(game->OpponentScore->Text(), "0");
    TRandomSeq replay(777);
    EXPECT_EQ(game->NextColour, replay.FirstColour());
    ASSERT_NE(nullptr, game->WaitBox.Get());
    EXPECT_EQ(game->WaitBox.Get()->Text()->Text(), "Waiting for the next game to begin...");
    Tick(4000);
    EXPECT_TRUE(TakeSent(ShotCode).empty()) << "the clock does not fire between games";
    Feed(Msg(Ready));
    EXPECT_EQ(nullptr, game->WaitBox.Get());
    EXPECT_TRUE(game->Running);
    // A seed that is no number keeps the sequence going.
    Feed(Msg(Defeated, {1, 3, 3}) + "x12\x01");
    EXPECT_EQ(boxes.back(), "You lost this game. Games won: you 0, your opponent 2, in a match to 3.");
    EXPECT_EQ(game->NextColour, replay.FirstColour());
    // Cut short it is no result.
    const std::size_t shown = boxes.size();
    Feed(Msg(Won, {2, 1}));
    Tick(100);
    EXPECT_EQ(boxes.size(), shown);
}

// A watched table reads the board byte of shots and garbage, only updates the scores and the
// seed on a result, and any word from the table ends its pause.
TEST_F(PuzzleWindow, AWatchedTableFollowsBothFieldsAndSendsNothing) {
    ASSERT_NE(nullptr, Watched());
    game->GetPlayer(1)->SetName("Ann");
    game->GetPlayer(2)->SetName("Bob");
    game->Start();
    EXPECT_EQ(game->NameText->Text(), "Ann");
    EXPECT_FALSE(game->PauseButton->Visible());
    EXPECT_FALSE(game->NextBubble->Visible());
    Feed(Msg(Ready));
    Feed(Msg(ShotCode, {1, 2, 63, 3, 0}));
    Feed(Msg(ShotCode, {3, 2, 63, 3, 0}));
    Feed(Msg(ShotCode, {2, 63, 3, 0}));
    EXPECT_TRUE(game->Fields[0]->Shot->Flying());
    EXPECT_FALSE(game->Fields[1]->Shot->Flying());
    Feed(Msg(PlacedCode, {2, 5, 4, 0}));
    Run(1500);
    EXPECT_EQ(game->Fields[0]->Model.At(3, 0).Colour, 2);
    EXPECT_EQ(game->Fields[1]->Model.At(4, 0).Colour, 5);
    Feed(Msg(PauseCode));
    EXPECT_TRUE(game->PausePicture->Visible());
    EXPECT_FALSE(game->Countdown->Running());
    Feed(Msg(LevelCode, {2}));
    EXPECT_FALSE(game->Paused());
    EXPECT_EQ(game->LevelValue->Text(), "2");
    Feed(Msg(Defeated, {2, 3, 1, 5}) + "9\x01");
    EXPECT_EQ(game->NameScore->Text(), "0");
    EXPECT_EQ(game->OpponentScore->Text(), "2");
    Feed(Msg(Won, {4, 2, 5}) + "9\x01");
    EXPECT_EQ(game->NameScore->Text(), "3");
    EXPECT_EQ(game->OpponentScore->Text(), "1");
    Run(100);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(sent.empty());
    StopWatching();
}

TEST_F(PuzzleWindow, LeavingSaysSoOnceAndAnUnknownCodeLeaves) {
    for (const bool unknown : {false, true}) {
        SCOPED_TRACE(unknown);
        Started();
        if (unknown)
            Feed(Msg(99, {1}));
        else
            Click(game->CloseButton);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(Leave)}));
        EXPECT_EQ(nullptr, hall->ActiveGame);
        Tick(100);
        game = nullptr;
    }
    // The server closing the table leaves it too.
    Started();
    Feed(Msg(Lost));
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(Leave)}));
    EXPECT_EQ(nullptr, hall->ActiveGame);
    game = nullptr;
}

}  // namespace

}  // namespace puzzle_test
