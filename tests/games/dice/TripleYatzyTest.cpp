#include "games/dice/TripleYatzy.h"

#include "core/MyTimer.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/TripleYatzyTable.h"
#include "lobby/web/Browser.h"
#include "tests/games/dice/DiceTestSupport.h"

#include <gtest/gtest.h>

namespace triple_yatzy_test {

namespace dm = DiceMessages;
using namespace std::string_literals;

namespace {

class TripleYatzyWindow : public dice_test::SheetWindow<TTripleYatzy> {};

constexpr char BonusRowByte = 8;

std::string Score(std::int32_t column, std::int32_t row, std::int32_t value) {
    return dm::BuildScore(column, row, value);
}

TEST_F(TripleYatzyWindow, BuildsTheNewerFormOfTheTable) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {"Me", "Ann"}));
    EXPECT_EQ(800, game->Form->Width());
    EXPECT_EQ((std::vector<std::string>{">"}), TakeSent());
    EXPECT_EQ(6u, game->Dice.size());
    EXPECT_EQ("Ones", game->RowNames[1]->Text());
    EXPECT_EQ("Total", game->RowNames[21]->Text());
    EXPECT_EQ("Me - Won: 0", game->Seat(1)->NameLabel->Text());
    EXPECT_EQ("0", game->Seat(2)->TotalLabel->Text());
    for (std::int32_t k = 1; k <= 3; ++k) EXPECT_EQ("+ 0", Cell(2, k, 7));
    ASSERT_EQ(1u, game->BannerViews.size());
    EXPECT_EQ(game->MarkerX(1), game->SeatMarker->Left());
    // A chat line is no start.
    Feed(dm::BuildChatLine("Ann: hi"));
    ExpectTheSymbolButtonWaitsForTheStart();
}

// The sheet's header band above the row names carries a title, in the colours of neither
// the band nor its frame; it was an empty strip.
TEST_F(TripleYatzyWindow, TheHeaderBandAboveTheRowNamesIsTitled) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {"Me", "Ann"}));
    windows.paintAll();
    const TPBitmap* shown = game->Screen->BackBufferIfMade();
    ASSERT_NE(nullptr, shown);
    const TTripleYatzy::TGeometry& g = game->Geometry();
    // Inside the band's first cell, clear of its frame lines.
    const TRect cell{g.Left + 2, g.Top + 2, g.Left + g.NameWidth - 2, g.Top + g.TitleHeight - 2};
    const std::uint32_t band = shown->Pixel(cell.Left, cell.Top);
    std::int32_t written = 0;
    for (std::int32_t y = cell.Top; y < cell.Bottom; ++y)
        for (std::int32_t x = cell.Left; x < cell.Right; ++x) written += shown->Pixel(x, y) != band;
    EXPECT_GT(written, 50);
    // The seats' names keep the rest of the band.
    EXPECT_LE(cell.Right, game->Seat(1)->NameLabel->AbsRect().Left);
}

TEST_F(TripleYatzyWindow, TheSeedRollsTheDiceAndTheirStartsAndOneMessageCarriesTheValues) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {}, 1000));
    Feed(dm::BuildTurn(1));
    TakeSent();
    Click(game->RollButton);
    const std::vector<std::string> first = TakeSent();
    ASSERT_EQ(8u, first.size()) << "six releases, the roll, the values";
    EXPECT_EQ(dm::BuildRolled(), first[6]);
    EXPECT_EQ("\xB7\x03\x03\x01\x03\x05\x06"s, first[7]);
    // Each die starts 1 + a draw below 300 ms after its value.
    const std::int64_t starts[] = {210, 163, 213, 182, 230, 76};
    for (std::int32_t n = 1; n <= 6; ++n) EXPECT_EQ(starts[n - 1], game->Die(n)->StartTimer->GetInterval()) << n;
    Advance(100);
    EXPECT_TRUE(game->Die(6)->Image->IsAnimating()) << "the last die starts first";
    EXPECT_FALSE(game->Die(1)->Image->IsAnimating());
    EXPECT_TRUE(game->AnyDieAnimating());
    Click(game->RollButton);
    EXPECT_TRUE(TakeSent().empty()) << "no roll while a die waits or rolls";
    Tick(800);
    EXPECT_FALSE(game->AnyDieAnimating());

    // Held dice go out as 0.
    Click(game->Die(2)->Image);
    Click(game->Die(5)->Image);
    EXPECT_EQ((std::vector<std::string>{dm::BuildHold(2, true), dm::BuildHold(5, true)}), TakeSent());
    Click(game->RollButton);
    const std::vector<std::string> second = TakeSent();
    ASSERT_EQ(2u, second.size());
    EXPECT_EQ('\0', second[1][2]);
    EXPECT_EQ('\0', second[1][5]);
    EXPECT_EQ(7u, second[1].size());
}

TEST_F(TripleYatzyWindow, RelayedValuesChangeOnlyTheDiceTheyName) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    SetDice({1, 1, 1, 1, 1, 1});
    Feed("\xB7\x00\x02\x00\x00\x00\x06"s);
    Tick(800);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 1, 1, 1, 6}), DiceOnTable());
    // A byte out of range, or one die short, drops the whole message.
    Feed("\xB7\x00\x07\x00\x00\x00\x06"s);
    Feed("\xB7\x05\x05\x05\x05\x05"s);
    Tick(800);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 1, 1, 1, 6}), DiceOnTable());
    EXPECT_TRUE(TakeSent().size() == 1) << "only the ready message";
}

TEST_F(TripleYatzyWindow, CellsScoreTheirColumnTimesAndTheBonusGoesOutFirst) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    RolledMyTurn({5, 5, 5, 5, 5, 5});
    const auto [x, y] = game->CellCentre(1, 2, 20);
    MoveTo(x, y);
    EXPECT_EQ("160", Cell(1, 2, 20)) << "the preview";
    ClickCell(2, 20);
    EXPECT_EQ((std::vector<std::string>{Score(2, 20, 160)}), TakeSent());
    EXPECT_EQ("160", Cell(1, 2, 20));
    EXPECT_EQ("160", game->Seat(1)->TotalLabel->Text());
    EXPECT_FALSE(game->MyTurn);

    // Column 3's upper rows at par: the sixth brings 252 and the bonus 150.
    for (std::int32_t row = 1; row <= 5; ++row) {
        Feed(dm::BuildTurn(1));
        Feed(Score(3, row, 12 * row));
    }
    RolledMyTurn({6, 6, 6, 6, 1, 2});
    ClickCell(3, 6);
    EXPECT_EQ((std::vector<std::string>{Score(3, 8, 150), Score(3, 6, 72)}), TakeSent());
    EXPECT_EQ("150", Cell(1, 3, 8));
    EXPECT_EQ("252", Cell(1, 3, 7));
    // A written cell does nothing; the other seat's columns are not mine to click.
    RolledMyTurn({6, 6, 6, 6, 1, 2});
    ClickCell(3, 6);
    const auto [ox, oy] = game->CellCentre(2, 1, 6);
    ClickAt(ox, oy);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(game->MyTurn);
}

TEST_F(TripleYatzyWindow, AZeroAsksItsOwnQuestionFirst) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    RolledMyTurn({1, 2, 3, 4, 5, 5});
    ExpectAZeroAsksFirst(Score(1, 20, 0), 1, 20);
    EXPECT_EQ("X", Cell(1, 1, 20));
}

TEST_F(TripleYatzyWindow, PressesOnTheSheetAndTheTrayAreTheGamesWhateverTheyHit) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    const struct {
        std::int32_t x, y;
        bool handled;
    } kCases[] = {
        {16, 121, true}, {484, 539, true}, {485, 300, false}, {100, 120, false}, {100, 540, false},
        {521, 56, true}, {724, 249, true}, {725, 100, false}, {600, 250, false}, {760, 400, false},
    };
    for (const auto& c : kCases) {
        bool handled = false;
        game->SheetMouseDown(ssLeft, c.x, c.y, handled);
        EXPECT_EQ(c.handled, handled) << c.x << "," << c.y;
    }
    EXPECT_TRUE(TakeSent().size() == 1) << "only the ready message";
}

TEST_F(TripleYatzyWindow, TheSeatMarkerSlidesAPixelEvery5Ms) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    const std::int32_t from = game->MarkerX(1), to = game->MarkerX(2);
    ASSERT_EQ(3 * game->Geometry().CellWidth, to - from);
    Feed(dm::BuildTurn(2));
    Advance(50);
    EXPECT_NEAR(from + 10, game->SeatMarker->Left(), 1) << "a pixel a step";
    Tick(5 * (to - from));
    EXPECT_EQ(to, game->SeatMarker->Left());
    EXPECT_FALSE(game->MarkerTimer->GetEnabled()) << "it stops at the seat";
    Feed(dm::BuildTurn(1));
    Tick(5 * (to - from) + 10);
    EXPECT_EQ(from, game->SeatMarker->Left());
}

TEST_F(TripleYatzyWindow, TheAutomaticPlayerHoldsAFullStraightAndWritesItTripled) {
    // Seed 50 rolls 4,6,2,3,1,5 first.
    ASSERT_NE(nullptr, Open(2, 1, 3, {}, 50));
    Feed(dm::BuildTurn(2));
    TakeSent();
    Feed(dm::BuildPlayAuto());
    for (const auto& die : game->Dice) EXPECT_FALSE(die->Clickable);
    Tick(3000);
    const std::vector<std::string> sent = TakeSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(1, game->RollCount);
    EXPECT_EQ("\xB7\x04\x06\x02\x03\x01\x05"s, sent[7]);
    EXPECT_EQ(Score(3, 17, 90), sent.back());
    EXPECT_EQ("90", Cell(2, 3, 17));
    EXPECT_FALSE(game->AutoPlayTimer->GetEnabled());
    for (std::int32_t n = 1; n <= 6; ++n) EXPECT_TRUE(game->Die(n)->Held) << n;
}

// A score ends the turn whoever writes it: the automatic player asked to play my own turn
// leaves no turn behind that a click or the countdown could act on, and a click while the
// automatic player waits for its dice leaves it nothing to write.
TEST_F(TripleYatzyWindow, EveryScoreEndsTheTurnAndItsTimers) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    const auto clickEveryCell = [this] {
        for (std::int32_t k = 1; k <= TripleYatzyModel::Columns; ++k)
            for (std::int32_t row = 1; row < TripleYatzyModel::RowCount; ++row) ClickCell(k, row);
    };
    ExpectEveryScoreEndsTheTurn(clickEveryCell, clickEveryCell);
}

TEST_F(TripleYatzyWindow, CodesItDoesNotTakeShowWrongControlInItsSpelling) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed("\x63"s);
    Feed(dm::BuildDroppedOut(1));
    Feed("\xE3\x07" "ab"s);
    EXPECT_EQ((std::vector<std::string>{"Wrong control: 99", "Wrong control: 187\rSubControl: 1\rNetString: \x01"s,
                                        "Wrong control: 227\rSubControl: 7\rNetString: \x07" "ab"}),
              boxes);
}

// The banner of the one view is slot 1; any other slot is checked and left alone.
TEST_F(TripleYatzyWindow, OnlyTheFirstBannerSlotIsTaken) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildBanner(2, "http://127.0.0.1:1/two"));
    Feed(dm::BuildBanner(0, "http://127.0.0.1:1/zero"));
    EXPECT_EQ("", game->BannerViews[0]->Url());
    Feed(dm::BuildBanner(1, "http://127.0.0.1:1/one"));
    EXPECT_EQ("http://127.0.0.1:1/one", game->BannerViews[0]->Url());
}

TEST_F(TripleYatzyWindow, CloseAsksFirst) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    TakeSent();
    answers = {mbNo};
    Click(game->CloseButton);
    EXPECT_EQ((std::vector<std::string>{"Do you really want to leave the game?"}), boxes);
    EXPECT_NE(nullptr, hall->ActiveGame);
    EXPECT_TRUE(TakeSent().empty());
    answers = {mbYes};
    Click(game->CloseButton);
    EXPECT_EQ(nullptr, hall->ActiveGame);
    EXPECT_EQ((std::vector<std::string>{dm::BuildLeave()}), sent);
}

// My seat against a computer seat: the table asks this window's automatic player for the
// computer's turns (224), and my own turns are played by the same automatic player as if
// the table had asked; the table closes when the round is won, and the sheets must then
// be the table's.
TEST_F(TripleYatzyWindow, AnOfflineGamePlaysToItsEndAndTheSheetsAgreeWithTheTable) {
    ASSERT_NE(nullptr, Open(2, 1, 1, {"Me", "\x02"}, 7));
    // The cells this window wrote for the computer seat, asked by the table.
    std::int32_t myTurns = 0, computerCells = 0;
    ExpectTheOfflineGameAgreesWithTheTable<TTripleYatzyTable>(
        [this](std::int32_t seat, const TripleYatzyModel::TSheet& mine) {
            ExpectColumnsShow(seat, mine, 3, TripleYatzyModel::RowCount);
        },
        [&] {
            CountComputerScores(computerCells, 2, BonusRowByte);
            myTurns = PlayMyTurnsAutomatically(30 * 60 * 1000);
        });
    EXPECT_EQ(3 * 18, myTurns);
    EXPECT_EQ(3 * 18, computerCells);
}

// A watched table: no chat box, banner or countdown; the dice and columns follow the
// table's messages, the dice still drawing their start delays, and nothing is sent.
TEST_F(TripleYatzyWindow, AWatchedTableFollowsTheGameAndNeverSends) {
    ASSERT_NE(nullptr, Watch(1000, 3));
    EXPECT_EQ(nullptr, game->Chat);
    EXPECT_EQ(nullptr, game->Countdown);
    EXPECT_TRUE(game->BannerViews.empty());
    Feed(dm::BuildBanner(1, "http://127.0.0.1:1/one"));
    Feed(dm::BuildTurn(2));
    EXPECT_FALSE(game->MyTurn);
    Feed(dm::BuildPlayAuto());
    Feed(dm::BuildRolled());
    Feed(dm::BuildValues(std::vector<std::int32_t>{6, 6, 6, 6, 6, 6}));
    // Relayed values draw nothing but the delays: the seed's first draw starts die 1.
    EXPECT_EQ(114, game->Die(1)->StartTimer->GetInterval());
    Tick(800);
    Feed(Score(3, 20, 258));
    EXPECT_EQ("258", Cell(2, 3, 20));
    EXPECT_EQ("258", game->Seat(2)->TotalLabel->Text());
    Tick(2000);
    EXPECT_FALSE(game->AutoPlayTimer->GetEnabled()) << "a watcher plays no turn";
    EXPECT_TRUE(boxes.empty());
    LeaveWatched();
}

}  // namespace

}  // namespace triple_yatzy_test
