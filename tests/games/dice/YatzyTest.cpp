#include "games/dice/Yatzy.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/GameRegistry.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/YatzyTable.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/Games.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "platform/EventLoop.h"
#include "tests/games/dice/DiceTestSupport.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yatzy_test {

namespace dm = DiceMessages;
using namespace std::string_literals;

namespace {

// Yatzy's window on the demo data (layout, texts and Data4.pac as the build makes them),
// the game's generator then set to a known state.
class YatzyWindow : public dice_test::SheetWindow<TYatzy> {
protected:
    // My game at a table of Players seats, mine PlayerNo; the other seats are people
    // unless named by a byte below 10.
    TYatzy* Open(std::int32_t players, std::int32_t playerNo, std::int32_t matchlength,
                 std::vector<std::string> names = {}) {
        if (!SheetWindow::Open(players, playerNo, matchlength, std::move(names))) return nullptr;
        game->Random.SetState(20240601);
        return game;
    }
    void SetDice(const std::vector<std::int32_t>& values) override { SetEachDie(values); }
};

std::string Score(std::int32_t row, std::int32_t value) { return dm::BuildScore(row, value); }

TEST_F(YatzyWindow, BuildsTheTableAndTellsTheServerItIsReady) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    EXPECT_EQ(800, game->Form->Width());
    EXPECT_EQ(600, game->Form->Height());
    EXPECT_EQ((std::vector<std::string>{">"}), TakeSent());
    EXPECT_EQ(6u, game->Dice.size());
    EXPECT_EQ((std::vector<std::int32_t>{0, 0, 0, 0, 0, 0}), DiceOnTable());
    EXPECT_FALSE(game->RollButton->IsShowing());
    EXPECT_TRUE(game->GiveUpButton->IsShowing());
    EXPECT_EQ("Yatzy", game->TitleLabel->Text());
    EXPECT_EQ("Chance", game->RowNames[19]->Text());
    EXPECT_EQ("Yatzy: rounds to win the match: 3", game->MatchLabel->Text());
    EXPECT_EQ("Player2", game->Seat(2)->NameLabel->Text());
    // The computed rows show from the start: par and the total.
    EXPECT_EQ("+ 0", Cell(1, 7));
    EXPECT_EQ("0", Cell(1, 21));
    EXPECT_EQ("", Cell(1, 8));
    // Seats beyond the table's players show no name.
    EXPECT_FALSE(game->Seat(3)->NameLabel->IsShowing());
}

TEST_F(YatzyWindow, MyTurnRollsHoldsAndScoresOneRow) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    TakeSent();
    Feed(dm::BuildTurn(1));
    EXPECT_TRUE(game->MyTurn);
    EXPECT_TRUE(game->RollButton->IsShowing());
    EXPECT_TRUE(game->Countdown->Visible());
    EXPECT_EQ(180, game->Countdown->Remaining());

    Click(game->RollButton);
    std::vector<std::string> first = TakeSent();
    ASSERT_EQ(13u, first.size());
    for (std::int32_t die = 1; die <= 6; ++die) EXPECT_EQ(dm::BuildHold(die, false), first[die - 1]);
    EXPECT_EQ(dm::BuildRolled(), first[6]);
    const std::vector<std::int32_t> rolled = DiceOnTable();
    for (std::int32_t die = 1; die <= 6; ++die) EXPECT_EQ(dm::BuildValue(die, rolled[die - 1]), first[6 + die]);
    EXPECT_EQ(2, game->RollIndicator->CurrentFrame());

    // A second roll waits for the dice to land; a click on a rolling die does nothing.
    Click(game->Die(1)->Image);
    Click(game->RollButton);
    EXPECT_TRUE(TakeSent().empty());
    Tick(800);
    Click(game->Die(1)->Image);
    EXPECT_TRUE(game->Die(1)->Held);
    EXPECT_EQ((std::vector<std::string>{dm::BuildHold(1, true)}), TakeSent());
    Click(game->RollButton);
    const std::vector<std::string> second = TakeSent();
    ASSERT_EQ(6u, second.size()) << "the roll and the five free dice";
    EXPECT_EQ(dm::BuildRolled(), second[0]);
    EXPECT_EQ(rolled[0], game->Die(1)->Value) << "a held die keeps its face";
    EXPECT_EQ('\x02', second[1][1]);
    Tick(800);
    Click(game->RollButton);
    TakeSent();
    EXPECT_EQ(3, game->RollCount);
    EXPECT_FALSE(game->RollButton->IsShowing()) << "no fourth roll";
    Tick(800);
    // After the third roll the dice no longer answer clicks.
    Click(game->Die(2)->Image);
    EXPECT_TRUE(TakeSent().empty());

    SetDice({2, 2, 2, 5, 5, 5});
    // The preview shows what a free row would give; leaving it takes it away.
    const auto [x, y] = game->CellCentre(1, 18);
    Armed();
    windows.mouseMove(game->Form->Window(), {x, y});
    EXPECT_EQ("19", Cell(1, 18));
    const auto [x2, y2] = game->CellCentre(1, 11);
    windows.mouseMove(game->Form->Window(), {x2, y2});
    EXPECT_EQ("", Cell(1, 18));
    EXPECT_EQ("X", Cell(1, 11));
    windows.mouseMove(game->Form->Window(), {700, 400});
    EXPECT_EQ("", Cell(1, 11));

    ClickCell(14);
    EXPECT_EQ((std::vector<std::string>{Score(14, 21)}), TakeSent());
    EXPECT_EQ("21", Cell(1, 14));
    EXPECT_FALSE(game->MyTurn);
    EXPECT_FALSE(game->Countdown->Visible());
    // One score a turn.
    ClickCell(18);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(YatzyWindow, TheBonusGoesOutBeforeTheRowThatReachedIt) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(1));
    for (std::int32_t row = 1; row <= 5; ++row) Feed(Score(row, 4 * row));
    EXPECT_EQ("+ 0", Cell(1, 7));
    Roll();
    SetDice({6, 6, 6, 6, 6, 1});
    TakeSent();
    ClickCell(6);
    EXPECT_EQ((std::vector<std::string>{Score(8, 50), Score(6, 30)}), TakeSent());
    EXPECT_EQ("90", Cell(1, 7));
    EXPECT_EQ("50", Cell(1, 8));
    EXPECT_EQ("140", Cell(1, 21));
}

TEST_F(YatzyWindow, RelayedMovesChangeOnlyWhatTheyName) {
    ASSERT_NE(nullptr, Open(3, 1, 3));
    Feed(dm::BuildTurn(2));
    EXPECT_FALSE(game->MyTurn);
    EXPECT_TRUE(game->Seat(2)->TurnBar->IsShowing());
    EXPECT_FALSE(game->Seat(1)->TurnBar->IsShowing());
    Feed(dm::BuildRolled());
    EXPECT_EQ(2, game->RollIndicator->CurrentFrame());
    Feed(dm::BuildValue(2, 5));
    Feed(dm::BuildValue(5, 1));
    EXPECT_EQ((std::vector<std::int32_t>{0, 5, 0, 0, 1, 0}), DiceOnTable());
    Feed(dm::BuildHold(2, true));
    EXPECT_TRUE(game->Die(2)->Held);
    EXPECT_FALSE(game->Die(5)->Held);
    Feed(Score(9, 10));
    EXPECT_EQ("10", Cell(2, 9)) << "the score goes to the seat on turn";
    EXPECT_EQ("", Cell(1, 9));
    Feed(Score(8, 50));
    EXPECT_TRUE(game->Seat(2)->Sheet.BonusDecided());
    // Nothing of it went back out.
    TakeSent();
    Feed(dm::BuildTurn(3));
    EXPECT_TRUE(TakeSent().empty());
}

// Bytes from the wire used as indexes: a die, a value, a seat or a row out of range, or a
// message cut short, leaves the game as it was and opens no box.
TEST_F(YatzyWindow, MessagesOutOfRangeAreDropped) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    Feed(dm::BuildValue(1, 3));
    const struct {
        const char* name;
        std::string payload;
    } kCases[] = {
        {"die 0", "\xB7\x00\x03"s},         {"die 7", "\xB7\x07\x03"s},
        {"value 0", "\xB7\x02\x00"s},       {"value 7", "\xB7\x02\x07"s},
        {"value cut off", "\xB7\x02"s},     {"hold of die 9", "\xB6\x09\x01"s},
        {"hold state 2", "\xB6\x01\x02"s},  {"seat 0 on turn", "\xB5\x00"s},
        {"seat 3 of 2 on turn", "\xB5\x03"s}, {"round won by seat 5", "\xBA\x05"s},
        {"seat 2 of 2 dropped out", "\xBB\x02"s}, {"row 7", "\xB9\x07" "5\x01"s},
        {"row 21", "\xB9\x15" "5\x01"s},    {"row 0", "\xB9\x00" "5\x01"s},
        {"row 40", "\xB9\x28" "5\x01"s},    {"score not a number", "\xB9\x09" "5x\x01"s},
        {"score missing", "\xB9\x09"s},     {"turn cut off", "\xB5"s},
    };
    const YatzyModel::TSheet before = game->Seat(2)->Sheet;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Feed(c.payload);
        EXPECT_EQ((std::vector<std::int32_t>{3, 0, 0, 0, 0, 0}), DiceOnTable());
        EXPECT_FALSE(game->Die(1)->Held);
        EXPECT_EQ(2, game->CurrentSeat);
        EXPECT_EQ(before, game->Seat(2)->Sheet);
        EXPECT_EQ(0, game->Seat(1)->RoundsWon + game->Seat(2)->RoundsWon);
    }
    Tick(50);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(YatzyWindow, ACodeNoCaseKnowsShowsWrongControl) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed("\xC8"s);
    Feed("\xC8\x05" "ab"s);
    EXPECT_EQ((std::vector<std::string>{"Wrong control: 200", "Wrong control: 200\rSubcontrol: 5\rNetstring: \x05" "ab"}),
              boxes);
}

TEST_F(YatzyWindow, AZeroScoreAsksAndTheAnswerIsCheckedAgainstTheTurn) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    RolledMyTurn({1, 1, 2, 2, 3, 4});

    answers = {mbNo};
    ClickCell(20);
    EXPECT_EQ(1u, boxes.size());
    EXPECT_TRUE(TakeSent().empty()) << "No writes nothing";
    EXPECT_TRUE(game->MyTurn);

    // The server passed the turn on while the question was open: Yes writes nothing.
    answers = {mbYes};
    OnBox = [this] { game->ReceiveGameMessage(dm::BuildTurn(2)); };
    ClickCell(20);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(game->Seat(1)->Sheet.RowFree(20));

    // Someone gave up while it was open: the score waits no more.
    RolledMyTurn({1, 1, 2, 2, 3, 4});
    // The question's Yes is given after the notice's Ok.
    answers = {mbOk, mbYes};
    OnBox = [this] {
        OnBox = nullptr;
        Armed();
        game->ReceiveGameMessage(dm::BuildGaveUp("Player2"));
    };
    ClickCell(20);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ("Player2 gave up.", boxes.back());

    answers = {mbYes};
    ClickCell(20);
    EXPECT_EQ(5u, boxes.size());
    EXPECT_EQ((std::vector<std::string>{Score(20, 0)}), TakeSent());
    EXPECT_EQ("X", Cell(1, 20));
}

// The zero-score question is answered while the turn's clock runs: it stands over the chat
// box, inside the window, and leaves every row of the sheet, the dice and the clock in
// view. In the middle of the window it hid the rows it asks about.
TEST_F(YatzyWindow, TheZeroScoreQuestionLeavesTheSheetAndTheClockInView) {
    ASSERT_NE(nullptr, Open(4, 1, 3));
    RolledMyTurn({1, 1, 2, 2, 3, 4});
    std::vector<std::pair<std::string, TRect>> inView;
    for (std::int32_t row = 1; row <= YatzyModel::RowCount; ++row) {
        inView.push_back({"row name " + std::to_string(row), game->RowNames[row]->AbsRect()});
        for (std::int32_t seat = 1; seat <= 4; ++seat)
            inView.push_back({"seat " + std::to_string(seat) + " row " + std::to_string(row),
                              game->Seat(seat)->Cells[row]->AbsRect()});
    }
    for (std::int32_t die = 1; die <= 6; ++die) inView.push_back({"die " + std::to_string(die), game->Die(die)->Image->AbsRect()});
    inView.push_back({"the clock", game->Countdown->Label()->AbsRect()});
    TRect box{};
    bool counting = false;
    answers = {mbNo};
    OnBox = [&] {
        box = game->Screen->CurrentMsgform->AbsRect();
        counting = game->Countdown->Running();
    };
    ClickCell(20);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(counting);
    EXPECT_FALSE(box.IsEmpty());
    EXPECT_GE(box.Left, 0);
    EXPECT_GE(box.Top, 0);
    EXPECT_LE(box.Right, game->Screen->Width());
    EXPECT_LE(box.Bottom, game->Screen->Height());
    for (const auto& [name, r] : inView) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(r.IsEmpty());
        const bool overlaps = r.Left < box.Right && box.Left < r.Right && r.Top < box.Bottom && box.Top < r.Bottom;
        EXPECT_FALSE(overlaps);
    }
}

TEST_F(YatzyWindow, TheCountdownWarnsInTheChatAndThenLeavesTheGame) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(1));
    TakeSent();
    Tick(150 * 1000 + 50);
    ASSERT_NE(nullptr, hall->ActiveGame);
    std::string chat;
    for (const std::string& row : ChatRows()) chat += (chat.empty() ? "" : " ") + row;
    EXPECT_TRUE(chat.ends_with(GetLangText("", "4_warning"))) << chat;
    Tick(31 * 1000);
    EXPECT_EQ(nullptr, hall->ActiveGame) << "the turn ran out";
    EXPECT_EQ((std::vector<std::string>{dm::BuildLeave()}), sent);
}

// The zero-score question does not outlive the turn: when the turn's time runs out while it
// is open, the box goes with the game, which leaves once and writes nothing; the lobby is
// told why the game ended. A turn passed on by the server closes it as well.
TEST_F(YatzyWindow, TheEndOfTheTurnClosesTheZeroScoreQuestion) {
    for (const bool byTheClock : {true, false}) {
        SCOPED_TRACE(byTheClock ? "the time ran out" : "the turn passed on");
        std::vector<std::string> afterGame;
        DispatcherLinks.ShowAfterGame = [&](const std::string& text) { afterGame.push_back(text); };
        ASSERT_NE(nullptr, Open(2, 1, 3));
        RolledMyTurn({1, 1, 2, 2, 3, 4});
        boxes.clear();
        bool closedInItsWait = false;
        OnBox = [&] {
            OnBox = nullptr;
            const TMsgformRef box(game->Screen->CurrentMsgform);
            if (byTheClock) {
                for (std::int64_t t = 0; t < 181 * 1000 && box && box->IsShowing(); t += 10) Advance(10);
            } else {
                game->ReceiveGameMessage(dm::BuildTurn(2));
            }
            closedInItsWait = !box || !box->IsShowing();
            // What a person would press a moment later, had the box stayed.
            answers = {mbYes};
        };
        ClickCell(20);
        EXPECT_TRUE(closedInItsWait);
        ASSERT_EQ(1u, boxes.size());
        const std::vector<std::string> out = TakeSent();
        EXPECT_EQ(out, byTheClock ? std::vector<std::string>{dm::BuildLeave()} : std::vector<std::string>{})
            << "nothing scored";
        EXPECT_EQ(afterGame, byTheClock ? std::vector<std::string>{GetLangText("Message", "Turntimeout")}
                                          : std::vector<std::string>{});
        if (byTheClock) {
            EXPECT_NE(afterGame.at(0).find("ran out"), std::string::npos) << "the text, not its key";
        }
        DispatcherLinks.ShowAfterGame = nullptr;
        if (byTheClock) {
            EXPECT_EQ(nullptr, hall->ActiveGame) << "the turn ran out";
            test::PumpPending();
        } else {
            EXPECT_TRUE(game->Seat(1)->Sheet.RowFree(20));
            game->LeaveGame();
            test::PumpPending();
            TakeSent();
        }
        answers.clear();
    }
}

TEST_F(YatzyWindow, TheAutomaticPlayerPlaysTheTurnOnItsTimerAndWritesOneRow) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    TakeSent();
    Feed(dm::BuildPlayAuto());
    EXPECT_TRUE(game->AutoPlayTimer->GetEnabled());
    for (const auto& die : game->Dice) EXPECT_FALSE(die->Clickable) << "the person's clicks stay out";
    Tick(10 * 1000);
    std::vector<std::string> scores, rolls;
    for (const std::string& p : TakeSent()) {
        if (static_cast<std::uint8_t>(p[0]) == dm::Score) scores.push_back(p);
        if (static_cast<std::uint8_t>(p[0]) == dm::Rolled) rolls.push_back(p);
    }
    ASSERT_EQ(1u, scores.size());
    EXPECT_GE(rolls.size(), 1u);
    EXPECT_LE(rolls.size(), 3u);
    EXPECT_FALSE(game->AutoPlayTimer->GetEnabled()) << "the score stops the timer";
    const std::int32_t row = static_cast<std::uint8_t>(scores[0][1]);
    EXPECT_EQ(YatzyModel::ScoreOf(row, DiceOnTable()), game->Seat(2)->Sheet.Value(row));
    EXPECT_FALSE(game->Seat(2)->Sheet.RowFree(row));
    EXPECT_FALSE(game->MyTurn);
}

// A score ends the turn whoever writes it: the automatic player asked to play my own turn
// leaves no turn behind that a click or the countdown could act on, and a click while the
// automatic player waits for its dice leaves it nothing to write.
TEST_F(YatzyWindow, EveryScoreEndsTheTurnAndItsTimers) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    const auto clickEveryRow = [this] {
        for (std::int32_t row = 1; row < YatzyModel::RowCount; ++row) ClickCell(row);
    };
    ExpectEveryScoreEndsTheTurn(clickEveryRow, clickEveryRow);
}

// My zero-score question still open while the automatic player, asked to play my turn,
// writes its row: my Yes afterwards writes nothing more.
TEST_F(YatzyWindow, AQuestionAnsweredAfterTheAutomaticPlayersScoreWritesNothing) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(1));
    Roll();
    Feed(dm::BuildPlayAuto());
    ASSERT_EQ(0, YatzyModel::ScoreOf(20, DiceOnTable())) << "the question comes";
    TakeSent();
    answers = {mbYes};
    OnBox = [this] {
        OnBox = nullptr;
        Run(10 * 1000);
    };
    ClickCell(20);
    ASSERT_EQ(1u, boxes.size());
    std::vector<std::string> scores;
    for (const std::string& p : TakeSent())
        if (static_cast<std::uint8_t>(p[0]) == dm::Score) scores.push_back(p);
    ASSERT_EQ(1u, scores.size()) << "the automatic player's row only";
    EXPECT_NE(20, static_cast<std::uint8_t>(scores[0][1]));
    EXPECT_TRUE(game->Seat(1)->Sheet.RowFree(20));
    EXPECT_FALSE(game->MyTurn);
}

TEST_F(YatzyWindow, ARoundEndsWithItsBoxAndFreshSheets) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {"Me", "Ann"}));
    Feed(dm::BuildTurn(2));
    Feed(Score(9, 12));
    Feed(dm::BuildRoundWon(2));
    EXPECT_EQ((std::vector<std::string>{"Ann won the round."}), boxes);
    EXPECT_EQ("1", game->Seat(2)->WonLabel->Text());
    EXPECT_TRUE(game->Seat(2)->Sheet.RowFree(9));
    EXPECT_EQ("", Cell(2, 9));
    Feed(dm::BuildRoundWon(1));
    EXPECT_EQ("You won the round!", boxes.back());
    Feed(dm::BuildDroppedOut(1));
    EXPECT_EQ("Ann dropped out of the game.", ChatRows().back());
    Feed(dm::BuildClosed());
    EXPECT_EQ(nullptr, hall->ActiveGame);
}

// The offline test game with both seats played by the automatic player: the table inside
// the client deals the turns, asks this window to play each one, and closes the table
// when the round is won. The window's sheets must be the table's when the round is decided.
TEST_F(YatzyWindow, AnOfflineGamePlaysToItsEndAndTheSheetsAgreeWithTheTable) {
    ASSERT_NE(nullptr, Open(2, 1, 1, {"\x02", "\x03"}));
    ExpectTheOfflineGameAgreesWithTheTable<TYatzyTable>(
        [this](std::int32_t seat, const YatzyModel::TSheet& mine) {
            for (std::int32_t row = 1; row <= YatzyModel::RowCount; ++row)
                EXPECT_EQ(mine.CellText(row), Cell(seat, row)) << "row " << row;
        },
        [this] { Tick(20 * 60 * 1000); });
    EXPECT_EQ(1u, boxes.size());
}

TEST_F(YatzyWindow, GivingUpAsksFirstAndTheButtonComesBackWithTheNextRound) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(1));
    TakeSent();
    answers = {mbNo};
    Click(game->GiveUpButton);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(game->MyTurn);
    answers = {mbYes};
    Click(game->GiveUpButton);
    EXPECT_EQ((std::vector<std::string>{dm::BuildGiveUp()}), TakeSent());
    EXPECT_FALSE(game->MyTurn);
    EXPECT_FALSE(game->GiveUpButton->IsShowing());
    EXPECT_FALSE(game->RollButton->IsShowing());
    EXPECT_FALSE(game->Countdown->Visible());
    EXPECT_EQ(GetLangText("", "4_Giveup"), boxes.back());
    Feed(dm::BuildRoundWon(2));
    EXPECT_TRUE(game->GiveUpButton->IsShowing());
}

// Giving up while the automatic player plays my turn ends its play too: nothing of the
// turn goes out after the give-up.
TEST_F(YatzyWindow, GivingUpStopsTheAutomaticPlayer) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(1));
    Feed(dm::BuildPlayAuto());
    ASSERT_TRUE(game->AutoPlayTimer->GetEnabled());
    TakeSent();
    answers = {mbYes};
    Click(game->GiveUpButton);
    EXPECT_EQ((std::vector<std::string>{dm::BuildGiveUp()}), TakeSent());
    EXPECT_FALSE(game->AutoPlayTimer->GetEnabled());
    Tick(10 * 1000);
    EXPECT_TRUE(TakeSent().empty()) << "no roll or score after giving up";
}

// A watched table: the game follows the table's messages on its dice and sheets but has
// no chat box, plays no turn of its own and never sends.
TEST_F(YatzyWindow, AWatchedTableFollowsTheGameAndNeverSends) {
    ASSERT_NE(nullptr, Watch(1, 3));
    EXPECT_EQ(nullptr, game->Chat);
    EXPECT_EQ(nullptr, game->Countdown);
    EXPECT_FALSE(game->GiveUpButton->IsShowing());
    Feed(dm::BuildTurn(1));
    EXPECT_FALSE(game->MyTurn) << "a watcher is never on turn";
    Feed(dm::BuildPlayAuto());
    Run(5000);
    Feed(dm::BuildRolled());
    Feed(dm::BuildValue(4, 6));
    Feed(Score(6, 6));
    EXPECT_EQ(6, game->DiceValues()[3]);
    EXPECT_EQ("6", Cell(1, 6));
    Feed(dm::BuildRoundWon(1));
    EXPECT_TRUE(game->Seat(1)->Sheet.RowFree(6));
    EXPECT_TRUE(boxes.empty());
    LeaveWatched();
    EXPECT_EQ(nullptr, watched.Game);
}

}  // namespace

}  // namespace yatzy_test
