/*
 * Exercises the Painted dice window through the shared sheet-window harness. The harness opens a
 * game, feeds it table messages with Feed, simulates clicks, pointer moves and timer ticks, and
 * records what the window sends until TakeSent drains it. Each test opens its own window, drives
 * it through turns, then checks labels, sheet cells, die frames, sent messages and message boxes.
 * The tests cover the layout, rolling and holding, the order of bonus messages, relayed scores and
 * won rounds, dropping of out-of-range bytes, the refusal of automatic play, an offline game
 * checked against the table, and watching.
 */
#include "games/dice/Painted.h"

#include "core/MyTimer.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/PaintedTable.h"
#include "tests/games/dice/DiceTestSupport.h"

#include <gtest/gtest.h>

namespace painted_test {

namespace dm = DiceMessages;
using namespace std::string_literals;

namespace {

// Only SetDice is overridden, so dice values reach the window one die at a time through
// SetEachDie.
class PaintedWindow : public dice_test::SheetWindow<TPainted> {
protected:
    void SetDice(const std::vector<std::int32_t>& values) override { SetEachDie(values); }
};

// Painted's score message carries just a row and a value, with no multiplier, so every expected
// score in these tests is built here.
std::string Score(std::int32_t row, std::int32_t value) { return dm::BuildScore(row, value); }

TEST_F(PaintedWindow, BuildsTheTableWithFiveDiceAnd25Rows) {
    ASSERT_NE(nullptr, Open(3, 1, 2));
    EXPECT_EQ(800, game->Form->Width());
    // On opening, the window sends a single ">" and nothing more.
    EXPECT_EQ((std::vector<std::string>{">"}), TakeSent());
    EXPECT_EQ(5u, game->Dice.size());
    EXPECT_EQ("Painted", game->TitleLabel->Text());
    // Row names are indexed from 1, so rows 24 and 25 are the last scoring row and the total.
    EXPECT_EQ("Red", game->RowNames[9]->Text());
    EXPECT_EQ("One colour", game->RowNames[24]->Text());
    EXPECT_EQ("Total", game->RowNames[25]->Text());
    EXPECT_EQ("150", game->RowMaxima[23]->Text());
    EXPECT_EQ("Painted: rounds to win the match: 2", game->MatchLabel->Text());
    // Unlike ordinary rows, whose cells start empty, the cells of rows 7 and 14 start at "+ 0",
    // and a seat's total starts at "0".
    for (const std::int32_t row : {7, 14}) EXPECT_EQ("+ 0", Cell(1, row));
    EXPECT_EQ("0", Cell(3, 25));
    EXPECT_FALSE(game->Seat(4)->NameLabel->IsShowing());
    EXPECT_EQ(3u, game->BannerViews.size());
    // Every die has a roll sequence for each face in each colour, and a highlighted image.
    const TDiceDie& die = *game->Die(1);
    // Frames past HighlightBase hold one highlighted image per look, so 30 looks give
    // HighlightBase + 30 frames. The loop then checks that each look's roll sequence is a
    // non-empty range.
    EXPECT_EQ(die.HighlightBase + 30, die.Image->FrameCount());
    for (std::size_t look = 1; look <= 30; ++look) EXPECT_LE(die.FirstFrame[look], die.LastFrame[look]) << look;
}

TEST_F(PaintedWindow, ARollPaintsEachDieInItsColourAndHoldsGoOutOnlyOnMyTurn) {
    ASSERT_NE(nullptr, Open(2, 1, 2));
    Feed(dm::BuildTurn(1));
    // Anything sent so far is discarded, so the roll's messages are counted alone.
    TakeSent();
    Click(game->RollButton);
    const std::vector<std::string> first = TakeSent();
    // A roll first releases every hold, then announces the roll, then reports each die's value, so
    // the order of the 11 messages is fixed.
    ASSERT_EQ(11u, first.size()) << "five releases, the roll, five values";
    for (std::int32_t die = 1; die <= 5; ++die) EXPECT_EQ(dm::BuildHold(die, false), first[die - 1]);
    EXPECT_EQ(dm::BuildRolled(), first[5]);
    for (std::int32_t die = 1; die <= 5; ++die)
        EXPECT_EQ(dm::BuildValue(die, game->Die(die)->Value), first[5 + die]);
    Tick(800);
    // The die shows the roll's last frame of its face in its colour; held, that look's
    // highlighted image.
    SetDice({1, 2, 3, 4, 5});
    // A die's colour depends on the die and its face. With faces 1 to 5 on dice 1 to 5, every die
    // comes out colour 4, while faces 4,5,6,1,3 give colour 1 further down.
    const std::int32_t colours[] = {4, 4, 4, 4, 4};
    for (std::int32_t n = 1; n <= 5; ++n) {
        TDiceDie& die = *game->Die(n);
        EXPECT_EQ(colours[n - 1], die.Colour) << n;
        // A die's look indexes its frame ranges, and an unheld die rests on the last frame of that
        // look's roll.
        EXPECT_EQ(die.LastFrame[static_cast<std::size_t>(die.Look())], die.Image->CurrentFrame());
    }
    Click(game->Die(2)->Image);
    // A click on a die during my turn sends only that die's hold.
    EXPECT_EQ((std::vector<std::string>{dm::BuildHold(2, true)}), TakeSent());
    // Die 2, showing 2 in colour 4, lands on HighlightBase + 9.
    EXPECT_EQ(game->Die(2)->HighlightBase + 5 * (2 - 1) + 4, game->Die(2)->Image->CurrentFrame());

    // Another seat's turn: relayed holds are shown and never sent back.
    Feed(dm::BuildTurn(2));
    Feed(dm::BuildHold(3, true));
    Feed(dm::BuildHold(2, false));
    EXPECT_TRUE(game->Die(3)->Held);
    EXPECT_FALSE(game->Die(2)->Held);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(PaintedWindow, TheExtraYatzyAndTheBonusesGoOutBeforeTheRow) {
    ASSERT_NE(nullptr, Open(2, 1, 2));
    Feed(dm::BuildTurn(1));
    // Scores fed while seat 1 is on turn are written into my own sheet. This sets row 23 to 50 and
    // fills rows 1 to 4 and row 6 before my roll.
    Feed(Score(23, 50));
    for (std::int32_t row = 1; row <= 4; ++row) Feed(Score(row, 4 * row));
    Feed(Score(6, 18));
    EXPECT_EQ("+ 10", Cell(1, 7));
    RolledMyTurn({5, 5, 5, 5, 5});
    // Five fives written in row 5 raise row 23 from 50 to 100 and close the upper section. Three
    // scores therefore go out, in the order extra Yatzy, upper bonus, row.
    ClickCell(5);
    // The upper sum reaches 40 + 18 + 25 = 83.
    EXPECT_EQ((std::vector<std::string>{Score(23, 100), Score(8, 35), Score(5, 25)}), TakeSent());
    EXPECT_EQ("100", Cell(1, 23));
    EXPECT_EQ("35", Cell(1, 8));
    // Sending the score ends my turn.
    EXPECT_FALSE(game->MyTurn);

    // The next Yatzy in the chance row raises it to 150, the one after leaves it there.
    RolledMyTurn({2, 2, 2, 2, 2});
    ClickCell(22);
    // From 100, the next Yatzy takes row 23 to 150, again sent ahead of the row's own score.
    EXPECT_EQ((std::vector<std::string>{Score(23, 150), Score(22, 10)}), TakeSent());
    RolledMyTurn({2, 2, 2, 2, 2});
    ClickCell(16);
    // At 150, row 23 rises no further, so only the row's score is sent.
    EXPECT_EQ((std::vector<std::string>{Score(16, 8)}), TakeSent());
    EXPECT_EQ("150", Cell(1, 23));

    // Colours: the row that brings the section to 75 sends the colour bonus first. Dice
    // 4,5,6,1,3 are all colour 1 on dice 1..5.
    for (const auto& [row, value] : {std::pair{10, 20}, {11, 20}, {12, 16}, {13, 0}}) {
        Feed(dm::BuildTurn(1));
        Feed(Score(row, value));
    }
    RolledMyTurn({4, 5, 6, 1, 3});
    // Hovering over a free cell previews its score: for these dice, row 24 would give 45.
    MoveTo(game->CellCentre(1, 24).first, game->CellCentre(1, 24).second);
    EXPECT_EQ("45", Cell(1, 24)) << "the preview";
    ClickCell(9);
    // Row 15 holds the colour bonus, and its 50 precedes row 9's own score.
    EXPECT_EQ((std::vector<std::string>{Score(15, 50), Score(9, 19)}), TakeSent());
    EXPECT_EQ("50", Cell(1, 15));
    EXPECT_EQ("75", Cell(1, 14));
    EXPECT_EQ("", Cell(1, 24)) << "the preview went with the score";
}

TEST_F(PaintedWindow, RelayedScoresFillTheSeatOnTurnAndRoundsResetTheSheets) {
    // The names given here label the seats, so messages about seat 2 read "Ann".
    ASSERT_NE(nullptr, Open(2, 1, 2, {"Me", "Ann"}));
    Feed(dm::BuildTurn(2));
    EXPECT_TRUE(game->Seat(2)->TurnBar->IsShowing());
    // Scores relayed while seat 2 is on turn go to seat 2's sheet only. Row 23 keeps the last
    // value sent, 100.
    Feed(Score(23, 50));
    Feed(Score(23, 100));
    // A zero in row 15 still counts as a decided bonus.
    Feed(Score(15, 0));
    Feed(Score(9, 12));
    EXPECT_EQ("100", Cell(2, 23));
    EXPECT_TRUE(game->Seat(2)->Sheet.BonusDecided(15));
    EXPECT_EQ("12", Cell(2, 9));
    EXPECT_EQ("", Cell(1, 9));
    Feed(dm::BuildValue(1, 6));
    // A won round shows a box naming the winner, counts the win on the winner's label and empties
    // the sheets, but leaves the dice alone.
    Feed(dm::BuildRoundWon(2));
    EXPECT_EQ((std::vector<std::string>{"Ann won the round."}), boxes);
    EXPECT_EQ("1", game->Seat(2)->WonLabel->Text());
    EXPECT_EQ("", Cell(2, 23));
    EXPECT_EQ(6, game->Die(1)->Value) << "the dice stay as they are";
    Feed(dm::BuildDroppedOut(1));
    EXPECT_EQ("Ann dropped out of the game.", ChatRows().back());
    // Across the whole test nothing is sent but the ready message from opening; relayed moves are
    // never echoed.
    EXPECT_TRUE(TakeSent().size() == 1) << "only the ready message";
}

// Bytes from the wire used as indexes: out of range, the message is dropped.
TEST_F(PaintedWindow, MessagesOutOfRangeAreDroppedAndTheAutomaticCodesAreWrongControls) {
    ASSERT_NE(nullptr, Open(2, 1, 2));
    Feed(dm::BuildTurn(2));
    // Die 1 is set to 3 first, so each bad case can be checked against known dice.
    Feed(dm::BuildValue(1, 3));
    // Each payload carries one byte out of range for this table, as its name says. Each must leave
    // the dice, the seat on turn and seat 2's sheet as they were.
    const struct {
        const char* name;
        std::string payload;
    } kCases[] = {
        {"die 6", "\xB7\x06\x03"s},        {"die 0", "\xB7\x00\x03"s},        {"value 7", "\xB7\x02\x07"s},
        {"hold of die 6", "\xB6\x06\x01"s}, {"seat 3 of 2", "\xB5\x03"s},     {"row 25", "\xB9\x19" "5\x01"s},
        {"row 7", "\xB9\x07" "5\x01"s},     {"row 14", "\xB9\x0E" "5\x01"s},  {"row 0", "\xB9\x00" "5\x01"s},
        {"dropped seat 2 of 2", "\xBB\x02"s}, {"round won by 0", "\xBA\x00"s},
    };
    // The sheet is copied before the cases, so any partial write by a bad score would show in the
    // comparison.
    const PaintedModel::TSheet before = game->Seat(2)->Sheet;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Feed(c.payload);
        EXPECT_EQ((std::vector<std::int32_t>{3, 0, 0, 0, 0}), DiceOnTable());
        EXPECT_EQ(2, game->CurrentSeat);
        EXPECT_EQ(before, game->Seat(2)->Sheet);
    }
    // Dropped messages raise no message box, unlike the unknown codes below.
    EXPECT_TRUE(boxes.empty());
    Feed(dm::BuildPlayAuto());
    Feed("\xE1\x02"s);
    // Both codes are unknown to this window and show as wrong controls; the second box also shows
    // the byte that followed the code.
    EXPECT_EQ((std::vector<std::string>{"Wrong control: 224", "Wrong control: 225\rSubcontrol: 2\rNetstring: \x02"}),
              boxes);
    // Because automatic play is refused, its timer is never started.
    EXPECT_FALSE(game->AutoPlayTimer->GetEnabled());
}

// Only a person's click scores here (the table asks for no automatic play), and that score
// ends the turn with its countdown.
TEST_F(PaintedWindow, TheOnlyScoreOfATurnIsMyClickAndItEndsTheTurn) {
    ASSERT_NE(nullptr, Open(2, 1, 2));
    Feed(dm::BuildTurn(1));
    Roll();
    TakeSent();
    Feed(dm::BuildPlayAuto());
    // Even five seconds after the play-auto request, nothing is sent and the turn is still mine.
    Tick(5000);
    EXPECT_EQ((std::vector<std::string>{"Wrong control: 224"}), boxes);
    EXPECT_TRUE(TakeSent().empty()) << "no roll and no score of an automatic player";
    EXPECT_TRUE(game->MyTurn);
    // Clicking every row up to RowCount - 1 tries to score again and again; only one score goes
    // out because the first one ends the turn.
    for (std::int32_t row = 1; row < PaintedModel::RowCount; ++row) ClickCell(row);
    EXPECT_EQ(1u, TakeSent(dm::Score).size()) << "one score a turn";
    EXPECT_FALSE(game->MyTurn);
    EXPECT_FALSE(game->Countdown->Visible());
    EXPECT_FALSE(game->RollButton->IsShowing());
    // Two hundred seconds later the game is still the hall's active one, so no countdown expired
    // and closed it.
    Tick(200 * 1000);
    EXPECT_EQ(game, hall->ActiveGame) << "the countdown was stopped with the score";
}

// The offline test game with both seats computers: the table inside the client plays
// them (the first free row after one roll) and the window follows every message. When
// the round is decided the window's sheets are the table's.
TEST_F(PaintedWindow, AnOfflineGamePlaysToItsEndAndTheSheetsAgreeWithTheTable) {
    ASSERT_NE(nullptr, Open(2, 1, 1, {"\x02", "\x03"}));
    // The first callback compares every row's cell text with the table's sheet for a seat. The
    // second advances ten minutes so the offline match can play out.
    ExpectTheOfflineGameAgreesWithTheTable<TPaintedTable>(
        [this](std::int32_t seat, const PaintedModel::TSheet& mine) {
            for (std::int32_t row = 1; row <= PaintedModel::RowCount; ++row)
                EXPECT_EQ(mine.CellText(row), Cell(seat, row)) << "row " << row;
        },
        [this] { Tick(10 * 60 * 1000); });
}

TEST_F(PaintedWindow, AWatchedTableFollowsTheGameAndNeverSends) {
    ASSERT_NE(nullptr, Watch(1, 3));
    // A watcher gets no chat box and no banners.
    EXPECT_EQ(nullptr, game->Chat);
    EXPECT_TRUE(game->BannerViews.empty());
    Feed(dm::BuildTurn(1));
    Feed(dm::BuildValue(4, 6));
    Feed(Score(6, 6));
    // DiceValues is zero-based, so index 3 is die 4.
    EXPECT_EQ(6, game->DiceValues()[3]);
    EXPECT_EQ("6", Cell(1, 6));
    LeaveWatched();
}

}  // namespace

}  // namespace painted_test
