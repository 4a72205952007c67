#include "games/dice/PowerYatzy.h"

#include "core/MyTimer.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/PowerYatzyTable.h"
#include "gfx/Components.h"
#include "lobby/web/Browser.h"
#include "tests/games/dice/DiceTestSupport.h"

#include <gtest/gtest.h>

namespace power_yatzy_test {

namespace dm = DiceMessages;
using namespace std::string_literals;

namespace {

class PowerYatzyWindow : public dice_test::SheetWindow<TPowerYatzy> {
protected:
    // A seat's cells of a row: score, multiplier, product.
    std::vector<std::string> Row(std::int32_t seat, std::int32_t row) const {
        const TPowerYatzyPlayer& p = *game->Seat(seat);
        return {p.ScoreCells[row]->Text(), p.MultiplierCells[row]->Text(), p.ProductCells[row]->Text()};
    }
    // The score messages sent since the last look, bonus included.
    std::vector<std::string> Scores() { return TakeSent(dm::Score); }
};

std::string Score(std::int32_t row, std::int32_t multiplier, std::int32_t value) {
    return dm::BuildPowerScore(row, multiplier, value);
}

constexpr char BonusRowByte = 9;

TEST_F(PowerYatzyWindow, BuildsTheTableWithFiveDiceAndThePowerDie) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {"Me", "Ann"}));
    EXPECT_EQ(800, game->Form->Width());
    EXPECT_EQ((std::vector<std::string>{">"}), TakeSent());
    ASSERT_EQ(6u, game->Dice.size());
    for (std::int32_t n = 1; n <= 5; ++n) EXPECT_EQ(6, game->Die(n)->Faces()) << n;
    // The power die has five faces of its own pictures at its own place.
    const TDiceDie& power = *game->PowerDie();
    EXPECT_EQ(5, power.Faces());
    EXPECT_EQ(power.HighlightBase + 5, power.Image->FrameCount());
    for (std::size_t face = 1; face <= 5; ++face) EXPECT_LE(power.FirstFrame[face], power.LastFrame[face]) << face;
    EXPECT_EQ(660, power.Image->Left());
    EXPECT_EQ("Ones", game->RowNames[1]->Text());
    EXPECT_EQ("Best face", game->RowNames[7]->Text());
    EXPECT_EQ("Yatzy 150", game->RowNames[23]->Text());
    EXPECT_EQ("Total", game->RowNames[24]->Text());
    EXPECT_EQ("Me", game->Seat(1)->NameLabel->Text());
    EXPECT_EQ("Won: 0", game->Seat(2)->WonLabel->Text());
    EXPECT_EQ("0", game->Seat(2)->TotalLabel->Text());
    // The computed rows show their products from the start; the bonus only once decided.
    EXPECT_EQ((std::vector<std::string>{"", "", "0"}), Row(1, 8));
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), Row(1, 9));
    EXPECT_EQ((std::vector<std::string>{"", "", "0"}), Row(2, 24));
    EXPECT_EQ(5, game->RollIndicator->CurrentFrame());
    EXPECT_FALSE(game->PowerIndicator->IsShowing());
    ASSERT_EQ(1u, game->BannerViews.size());
    ExpectTheSymbolButtonWaitsForTheStart();
}

TEST_F(PowerYatzyWindow, ARowIsWrittenWithThePowerDiesMultiplier) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    RolledMyTurn({4, 4, 4, 1, 2, 2});
    const auto [x, y] = game->CellCentre(1, 4, 1);
    MoveTo(x, y);
    EXPECT_EQ((std::vector<std::string>{"12", "2", "24"}), Row(1, 4)) << "the preview";
    const auto [zx, zy] = game->CellCentre(1, 15, 2);
    MoveTo(zx, zy);
    EXPECT_EQ((std::vector<std::string>{"X", "", "0"}), Row(1, 15)) << "a zero's preview";
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), Row(1, 4)) << "the last preview went";
    ClickCell(4);
    EXPECT_EQ((std::vector<std::string>{"\xB9\x04\x02" "12\x01"s}), TakeSent());
    EXPECT_EQ((std::vector<std::string>{"12", "2", "24"}), Row(1, 4));
    EXPECT_EQ((std::vector<std::string>{"", "", "24"}), Row(1, 8));
    EXPECT_EQ("24", game->Seat(1)->TotalLabel->Text());
    EXPECT_FALSE(game->MyTurn);

    // The other seat's scores come with their multiplier; a zero shows as X.
    Feed(dm::BuildTurn(2));
    Feed(Score(21, 3, 50));
    Feed(Score(15, 1, 0));
    EXPECT_EQ((std::vector<std::string>{"50", "3", "150"}), Row(2, 21));
    EXPECT_EQ((std::vector<std::string>{"X", "", "0"}), Row(2, 15));
    EXPECT_EQ("150", game->Seat(2)->TotalLabel->Text());
}

TEST_F(PowerYatzyWindow, TheLastUpperRowDecidesTheBonusWhichGoesOutFirst) {
    const struct {
        const char* name;
        std::array<std::array<std::int32_t, 2>, 6> upper;  // score, multiplier of rows 1..6
        std::vector<std::int32_t> dice;
        std::vector<std::string> sent;
        std::string bonus;
    } kCases[] = {
        {"200 gives 100", {{{5, 3}, {10, 3}, {15, 3}, {20, 1}, {15, 2}, {30, 1}}}, {6, 6, 6, 6, 6, 1},
         {Score(9, 1, 100), Score(7, 1, 30)}, "100"},
        {"149 gives 0", {{{1, 1}, {24, 1}, {24, 1}, {24, 1}, {24, 1}, {23, 1}}}, {1, 2, 3, 4, 6, 1},
         {Score(9, 1, 0), Score(7, 1, 6)}, "0"},
        {"250 gives 150", {{{5, 2}, {10, 3}, {15, 3}, {20, 3}, {25, 1}, {30, 2}}}, {6, 6, 6, 1, 2, 2},
         {Score(9, 1, 150), Score(7, 2, 18)}, "150"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, Open(2, 1, 3));
        Feed(dm::BuildTurn(1));
        for (std::int32_t row = 1; row <= 6; ++row) Feed(Score(row, c.upper[row - 1][1], c.upper[row - 1][0]));
        EXPECT_EQ((std::vector<std::string>{"", "", ""}), Row(1, 9)) << "row 7 still free";
        RolledMyTurn(c.dice);
        ClickCell(7);
        EXPECT_EQ(c.sent, Scores());
        EXPECT_EQ((std::vector<std::string>{"", "", c.bonus}), Row(1, 9));
        game->LeaveGame();
        game = nullptr;
        sent.clear();
    }
}

// Seed 1 rolls the power die 3, 2, then 5 on the third roll, then 4 on the fourth.
TEST_F(PowerYatzyWindow, AFiveOnTheThirdRollGrantsAFourthAndNoMore) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {}, 1));
    Feed(dm::BuildTurn(1));
    Roll();
    Roll();
    TakeSent();
    EXPECT_EQ(3, game->RollIndicator->CurrentFrame());
    Click(game->RollButton);
    EXPECT_EQ((std::vector<std::string>{dm::BuildRolled(), "\xB7\x02\x02\x02\x01\x02\x05"s, dm::BuildExtraRoll()}),
              TakeSent());
    EXPECT_EQ(5, game->RollIndicator->CurrentFrame());
    EXPECT_TRUE(game->PowerIndicator->IsShowing());
    EXPECT_EQ(1, game->PowerIndicator->CurrentFrame());
    EXPECT_TRUE(game->RollButton->IsShowing());
    EXPECT_TRUE(game->Die(1)->Clickable);
    Tick(800);
    Click(game->RollButton);
    EXPECT_EQ((std::vector<std::string>{dm::BuildRolled(), "\xB7\x06\x01\x01\x01\x01\x04"s}), TakeSent());
    EXPECT_EQ(4, game->RollCount);
    EXPECT_EQ(2, game->PowerIndicator->CurrentFrame());
    EXPECT_FALSE(game->RollButton->IsShowing());
    EXPECT_FALSE(game->Die(6)->Clickable);
    Tick(800);
    game->RollClick();
    EXPECT_TRUE(TakeSent().empty()) << "no fifth roll";
}

// Seed 15 rolls the power die 5 on the first, third and fourth rolls.
TEST_F(PowerYatzyWindow, HoldingTheFiveBeforeTheThirdRollShowsThePowerIndicator) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {}, 15));
    Feed(dm::BuildTurn(1));
    Roll();
    ASSERT_EQ(5, game->PowerDie()->Value);
    TakeSent();
    Click(game->PowerDie()->Image);
    EXPECT_EQ((std::vector<std::string>{dm::BuildHold(6, true), dm::BuildPowerShown(true)}), TakeSent());
    EXPECT_TRUE(game->PowerIndicator->IsShowing());
    Click(game->PowerDie()->Image);
    EXPECT_EQ((std::vector<std::string>{dm::BuildHold(6, false), dm::BuildPowerShown(false)}), TakeSent());
    EXPECT_FALSE(game->PowerIndicator->IsShowing());
    // A die that is not the power die tells nothing more.
    Click(game->Die(1)->Image);
    EXPECT_EQ((std::vector<std::string>{dm::BuildHold(1, true)}), TakeSent());
    Click(game->Die(1)->Image);
    Roll();
    Roll();
    ASSERT_EQ(5, game->PowerDie()->Value);
    TakeSent();
    // After the third roll the fourth is granted already: a hold is only a hold.
    Click(game->PowerDie()->Image);
    EXPECT_EQ((std::vector<std::string>{dm::BuildHold(6, true)}), TakeSent());
    Click(game->PowerDie()->Image);
    TakeSent();
    Roll();
    ASSERT_EQ(5, game->PowerDie()->Value);
    EXPECT_TRUE(TakeSent(dm::ExtraRoll).empty()) << "a five on the fourth roll grants nothing";
    EXPECT_FALSE(game->RollButton->IsShowing());
    game->RollClick();
    EXPECT_TRUE(TakeSent().empty());
}

// Seed 4 rolls the power die 4 on the first roll.
TEST_F(PowerYatzyWindow, AFourEndsTheRollingAndThePowerDieBlinksUntilTheScore) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {}, 4));
    Feed(dm::BuildTurn(1));
    Click(game->RollButton);
    ASSERT_EQ(4, game->PowerDie()->Value);
    EXPECT_FALSE(game->RollButton->IsShowing());
    for (const auto& die : game->Dice) EXPECT_FALSE(die->Clickable);
    TakeSent();
    game->RollClick();
    EXPECT_TRUE(TakeSent().empty()) << "the player must score";

    TMygfx* image = game->PowerDie()->Image;
    Advance(990);
    EXPECT_TRUE(image->IsShowing()) << "a second before it blinks";
    std::vector<bool> shown;
    for (std::int32_t step = 0; step < 8; ++step) {
        Advance(step == 0 ? 20 : 500);
        shown.push_back(image->IsShowing());
    }
    EXPECT_EQ((std::vector<bool>{false, true, false, true, false, true, false, true}), shown);
    EXPECT_FALSE(game->BlinkTimer->GetEnabled());

    // The next turn's four blinks again, and the score stops it at once with the die shown.
    Feed(dm::BuildTurn(2));
    Feed(dm::BuildTurn(1));
    game->Random.SetState(4);
    Click(game->RollButton);
    Tick(1100);
    ASSERT_FALSE(image->IsShowing());
    ClickCell(20);
    EXPECT_EQ(1u, Scores().size());
    EXPECT_TRUE(image->IsShowing());
    EXPECT_FALSE(game->BlinkTimer->GetEnabled());
}

TEST_F(PowerYatzyWindow, AnotherPlayersPowerMessagesShowOnTheIndicators) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    EXPECT_EQ(1, game->RollIndicator->CurrentFrame());
    Feed(dm::BuildPowerShown(true));
    EXPECT_TRUE(game->PowerIndicator->IsShowing());
    Feed(dm::BuildPowerShown(false));
    EXPECT_FALSE(game->PowerIndicator->IsShowing());
    for (int i = 0; i < 3; ++i) Feed(dm::BuildRolled());
    Feed(dm::BuildExtraRoll());
    EXPECT_EQ(5, game->RollIndicator->CurrentFrame());
    EXPECT_TRUE(game->PowerIndicator->IsShowing());
    EXPECT_EQ(1, game->PowerIndicator->CurrentFrame());
    Feed(dm::BuildRolled());
    EXPECT_EQ(4, game->RollCount);
    EXPECT_EQ(2, game->PowerIndicator->CurrentFrame());
    // The next turn hides it again.
    Feed(dm::BuildTurn(1));
    EXPECT_FALSE(game->PowerIndicator->IsShowing());
    EXPECT_EQ(1, game->RollIndicator->CurrentFrame());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PowerYatzyWindow, TheAutomaticPlayerHoldsFiveSixesAndWritesThemMultiplied) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    Feed(dm::BuildPlayAuto());
    // Whatever it rolled first, the table shows five sixes and a two.
    Feed(dm::BuildValues(std::vector<std::int32_t>{6, 6, 6, 6, 6, 2}));
    TakeSent();
    Tick(1500);
    const std::vector<std::string> second = TakeSent();
    ASSERT_GE(second.size(), 8u);
    for (std::int32_t n = 1; n <= 5; ++n) EXPECT_EQ(dm::BuildHold(n, true), second[n - 1]) << n;
    EXPECT_EQ(dm::BuildHold(6, false), second[5]) << "the power die 2 is rolled again";
    EXPECT_EQ(dm::BuildRolled(), second[6]);
    EXPECT_EQ(std::string("\xB7\x00\x00\x00\x00\x00", 6), second[7].substr(0, 6));
    Tick(5000);
    const std::vector<std::string> scores = TakeSent(dm::Score);
    ASSERT_EQ(1u, scores.size());
    EXPECT_EQ(0, scores[0].compare(0, 2, "\xB9\x17"s)) << "row 23";
    EXPECT_EQ("150\x01"s, scores[0].substr(3));
    EXPECT_FALSE(game->AutoPlayTimer->GetEnabled());

    // Three rolls made and the power die on 2: the rolling is over, row 23 doubled.
    game->LeaveGame();
    sent.clear();
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    for (int i = 0; i < 3; ++i) Feed(dm::BuildRolled());
    SetDice({6, 6, 6, 6, 6, 2});
    TakeSent();
    game->AutoTimer();
    EXPECT_EQ((std::vector<std::string>{"\xB9\x17\x02" "150\x01"s}), TakeSent());
    EXPECT_EQ((std::vector<std::string>{"150", "2", "300"}), Row(2, 23));
}

// A score ends the turn whoever writes it: the automatic player asked to play my own turn
// leaves no turn behind that a click or the countdown could act on, and a click while the
// automatic player waits for its dice leaves it nothing to write.
TEST_F(PowerYatzyWindow, EveryScoreEndsTheTurnAndItsTimers) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {}, 1));
    ExpectEveryScoreEndsTheTurn(
        [this] {
            for (std::int32_t row = 10; row <= 20; ++row) ClickCell(row);
        },
        [this] { ClickCell(20); });
}

// Bytes used as indexes or values are checked: a die, a face, a seat, a row, a multiplier
// or a state out of range drops the message and changes nothing.
TEST_F(PowerYatzyWindow, MessagesWithBytesOutOfRangeChangeNothing) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    SetDice({1, 2, 3, 4, 5, 3});
    Feed(Score(20, 3, 15));
    const PowerYatzyModel::TSheet mine = game->Seat(1)->Sheet, hers = game->Seat(2)->Sheet;
    const struct {
        const char* name;
        std::string payload;
    } kCases[] = {
        {"power die 6", "\xB7\x01\x01\x01\x01\x01\x06"s},
        {"a die 7", "\xB7\x07\x00\x00\x00\x00\x00"s},
        {"values cut short", "\xB7\x01\x01"s},
        {"the sum row", Score(8, 1, 100)},
        {"the total row", Score(24, 1, 100)},
        {"row 25", Score(25, 1, 10)},
        {"row 0", Score(0, 1, 10)},
        {"multiplier 0", Score(10, 0, 8)},
        {"multiplier 4", Score(10, 4, 8)},
        {"no multiplier", "\xB9\x0A"s},
        {"no number", "\xB9\x0A\x01x\x01"s},
        {"hold of die 7", dm::BuildHold(7, true)},
        {"hold state 2", "\xB6\x01\x02"s},
        {"turn of seat 3", dm::BuildTurn(3)},
        {"turn of seat 0", dm::BuildTurn(0)},
        {"round of seat 3", dm::BuildRoundWon(3)},
        {"power state 2", "\xE2\x02"s},
        {"power state missing", "\xE2"s},
        {"banner slot 2", dm::BuildBanner(2, "http://127.0.0.1:1/two")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Feed(c.payload);
        Tick(50);
        EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 4, 5, 3}), DiceOnTable());
        EXPECT_EQ(mine, game->Seat(1)->Sheet);
        EXPECT_EQ(hers, game->Seat(2)->Sheet);
        EXPECT_EQ(2, game->CurrentSeat);
        EXPECT_FALSE(game->PowerIndicator->IsShowing());
        for (const auto& die : game->Dice) EXPECT_FALSE(die->Held);
        EXPECT_EQ("Won: 0", game->Seat(1)->WonLabel->Text());
    }
    EXPECT_EQ("", game->BannerViews[0]->Url());
    EXPECT_TRUE(boxes.empty());
    // A second score for a written row, or a second bonus, is the table's to refuse and
    // changes nothing here either.
    Feed(Score(20, 1, 5));
    EXPECT_EQ((std::vector<std::string>{"15", "3", "45"}), Row(2, 20));
}

TEST_F(PowerYatzyWindow, CodesItDoesNotTakeShowWrongControlInItsSpelling) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildDroppedOut(1));
    Feed(dm::BuildCall(3));
    Feed("\x63"s);
    EXPECT_EQ((std::vector<std::string>{"Wrong control: 187\rSubControl: 1\rNetString: \x01"s,
                                        "Wrong control: 225\rSubControl: 3\rNetString: \x03"s, "Wrong control: 99"}),
              boxes);
}

TEST_F(PowerYatzyWindow, TheSeatMarkerSlidesToAPixelLeftOfTheSeatsPlace) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    const TPowerYatzy::TGeometry& g = game->Geometry();
    EXPECT_EQ(g.MarkerSeatX[1], game->SeatMarker->Left()) << "it starts at its place";
    EXPECT_EQ(g.MarkerY, game->SeatMarker->Top());
    Feed(dm::BuildTurn(2));
    Tick(5 * (g.MarkerSeatX[2] - g.MarkerSeatX[1]) + 20);
    EXPECT_EQ(g.MarkerSeatX[2] - 1, game->SeatMarker->Left());
    EXPECT_FALSE(game->MarkerTimer->GetEnabled());
    Feed(dm::BuildTurn(1));
    Tick(5 * (g.MarkerSeatX[2] - g.MarkerSeatX[1]) + 20);
    EXPECT_EQ(g.MarkerSeatX[1] - 1, game->SeatMarker->Left());
}

TEST_F(PowerYatzyWindow, PressesOnTheSheetAndTheTrayAreTheGamesWhateverTheyHit) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    const struct {
        std::int32_t x, y;
        bool handled;
    } kCases[] = {
        {16, 136, true}, {484, 544, true}, {485, 300, false}, {100, 135, false}, {100, 545, false},
        {521, 56, true}, {724, 249, true}, {725, 100, false}, {600, 250, false},
    };
    for (const auto& c : kCases) {
        bool handled = false;
        game->SheetMouseDown(ssLeft, c.x, c.y, handled);
        EXPECT_EQ(c.handled, handled) << c.x << "," << c.y;
    }
}

TEST_F(PowerYatzyWindow, AZeroAsksFirstAndCloseAsksBeforeLeaving) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    RolledMyTurn({1, 2, 3, 4, 6, 1});
    answers = {mbNo};
    ClickCell(21);
    EXPECT_EQ((std::vector<std::string>{"This row gives no points. Write a zero here?"}), boxes);
    EXPECT_TRUE(TakeSent().empty());
    answers = {mbYes};
    ClickCell(21);
    EXPECT_EQ((std::vector<std::string>{Score(21, 1, 0)}), TakeSent());
    EXPECT_EQ((std::vector<std::string>{"X", "", "0"}), Row(1, 21));
    boxes.clear();
    answers = {mbNo};
    Click(game->CloseButton);
    EXPECT_EQ((std::vector<std::string>{"Do you really want to leave the game?"}), boxes);
    EXPECT_EQ(game, hall->ActiveGame);
    answers = {mbYes};
    Click(game->CloseButton);
    EXPECT_EQ(nullptr, hall->ActiveGame);
    EXPECT_EQ((std::vector<std::string>{dm::BuildLeave()}), sent);
}

TEST_F(PowerYatzyWindow, ARoundWonCountsOnTheWinnersLabelAndClearsTheSheets) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {"Me", "Ann"}));
    Feed(dm::BuildTurn(2));
    Feed(Score(23, 2, 150));
    Feed(dm::BuildRoundWon(2));
    EXPECT_EQ((std::vector<std::string>{"Ann won the round."}), boxes);
    EXPECT_EQ("Won: 1", game->Seat(2)->WonLabel->Text());
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), Row(2, 23));
    EXPECT_EQ("0", game->Seat(2)->TotalLabel->Text());
}

// My seat against a computer seat: the table asks this window's automatic player for the
// computer's turns (224), and my own turns are played by the same automatic player as if
// the table had asked; the table closes when the round is won, and the sheets must then
// be the table's.
TEST_F(PowerYatzyWindow, AnOfflineGamePlaysToItsEndAndTheSheetsAgreeWithTheTable) {
    ASSERT_NE(nullptr, Open(2, 1, 1, {"Me", "\x02"}, 7));
    // The rows this window wrote for the computer seat, asked by the table.
    std::int32_t myTurns = 0, computerRows = 0;
    ExpectTheOfflineGameAgreesWithTheTable<TPowerYatzyTable>(
        [this](std::int32_t seat, const PowerYatzyModel::TSheet& mine) {
            EXPECT_TRUE(mine.BonusDecided());
            for (std::int32_t row = 1; row <= PowerYatzyModel::RowCount; ++row) {
                const std::vector<std::string> texts{mine.ScoreText(row), mine.MultiplierText(row), mine.ProductText(row)};
                EXPECT_EQ(texts, Row(seat, row)) << row;
            }
            EXPECT_EQ(std::to_string(mine.Total()), game->Seat(seat)->TotalLabel->Text());
        },
        [&] {
            CountComputerScores(computerRows, 1, BonusRowByte);
            myTurns = PlayMyTurnsAutomatically(30 * 60 * 1000);
        });
    EXPECT_EQ(21, myTurns);
    EXPECT_EQ(21, computerRows);
}

// A watched table: no chat box, banner or countdown; the dice, the indicators and the
// sheets follow the table's messages, and nothing is sent.
TEST_F(PowerYatzyWindow, AWatchedTableFollowsTheGameAndNeverSends) {
    ASSERT_NE(nullptr, Watch(1000, 3));
    EXPECT_EQ(nullptr, game->Chat);
    EXPECT_EQ(nullptr, game->Countdown);
    EXPECT_TRUE(game->BannerViews.empty());
    Feed(dm::BuildTurn(2));
    Feed(dm::BuildPlayAuto());
    for (int i = 0; i < 3; ++i) Feed(dm::BuildRolled());
    Feed(dm::BuildValues(std::vector<std::int32_t>{5, 5, 5, 5, 5, 5}));
    Feed(dm::BuildExtraRoll());
    EXPECT_TRUE(game->PowerIndicator->IsShowing());
    Tick(800);
    Feed(Score(22, 3, 100));
    EXPECT_EQ((std::vector<std::string>{"100", "3", "300"}), Row(2, 22));
    Tick(2000);
    EXPECT_FALSE(game->AutoPlayTimer->GetEnabled()) << "a watcher plays no turn";
    EXPECT_TRUE(boxes.empty());
    LeaveWatched();
}

}  // namespace

}  // namespace power_yatzy_test
