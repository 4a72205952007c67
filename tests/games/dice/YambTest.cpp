#include "games/dice/Yamb.h"

#include "core/MyIni.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/YambTable.h"
#include "gfx/MyGfx.h"
#include "lobby/web/Browser.h"
#include "tests/games/dice/DiceTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace yamb_test {

namespace dm = DiceMessages;
using namespace std::string_literals;
using YambModel::TCell;

namespace {

std::string Score(std::int32_t column, std::int32_t row, std::int32_t value) {
    return dm::BuildScore(column, row, value);
}

// A state of the game's generator whose next roll of all six dice shows Faces in die
// order: each die draws its face, then its start delay.
std::uint32_t StateRolling(const std::array<std::int32_t, 6>& faces) {
    for (std::uint32_t state = 0;; ++state) {
        TGameRandom random(state);
        bool match = true;
        for (const std::int32_t face : faces) {
            if (random.Face() != face) {
                match = false;
                break;
            }
            (void)random.Below(300);
        }
        if (match) return state;
    }
}

class YambWindow : public dice_test::SheetWindow<TYamb> {
protected:
    // The table tells of cells the seat wrote (with 0) in its turns.
    void Written(std::int32_t seat, const std::vector<TCell>& cells) {
        Feed(dm::BuildTurn(seat));
        for (const TCell& c : cells) Feed(Score(c.Column, c.Row, 0));
    }
    // Every writable cell of the columns given.
    static std::vector<TCell> CellsOf(std::initializer_list<std::int32_t> columns) {
        std::vector<TCell> cells;
        for (const std::int32_t k : columns)
            for (std::int32_t row = 1; row <= YambModel::RowCount; ++row)
                if (YambModel::IsCallableRow(row)) cells.push_back({k, row});
        return cells;
    }
    std::vector<TCell> LockedCells() const {
        std::vector<TCell> out;
        for (std::int32_t k = 1; k <= 4; ++k)
            for (std::int32_t row = 1; row <= YambModel::RowCount; ++row)
                if (game->Seat(game->PlayerNo)->Locks[k][row]->Visible()) out.push_back({k, row});
        return out;
    }
    std::pair<std::int32_t, std::int32_t> MarkerAt() const {
        return {game->CalledMarker->Left(), game->CalledMarker->Top()};
    }
    std::pair<std::int32_t, std::int32_t> RowMark(std::int32_t seat, std::int32_t row) const {
        const TYamb::TGeometry& g = game->Geometry();
        return {g.SeatX[seat] + 3 * g.ColumnWidth, g.Top + (row - 1) * g.RowHeight};
    }
};

TEST_F(YambWindow, BuildsFourColumnsOf19RowsForTwoSeats) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {"Me", "Ann"}));
    EXPECT_EQ(800, game->Form->Width());
    EXPECT_EQ((std::vector<std::string>{">"}), TakeSent());
    EXPECT_EQ(6u, game->Dice.size());
    EXPECT_EQ("Ones", game->RowNames[1]->Text());
    EXPECT_EQ("Difference", game->RowNames[11]->Text());
    EXPECT_EQ("Yamb", game->RowNames[17]->Text());
    EXPECT_EQ("Total", game->RowNames[19]->Text());
    EXPECT_EQ("Me", game->Seat(1)->NameLabel->Text());
    EXPECT_EQ("Won: 0", game->Seat(2)->WonLabel->Text());
    EXPECT_EQ("0", game->Seat(2)->TotalLabel->Text());
    for (std::int32_t k = 1; k <= 4; ++k) {
        EXPECT_EQ("+ 0", Cell(1, k, 7));
        EXPECT_EQ("", Cell(1, k, 8));
        EXPECT_EQ("", Cell(1, k, 11));
        EXPECT_EQ("0", Cell(2, k, 18));
        EXPECT_EQ("0", Cell(2, k, 19));
    }
    ASSERT_EQ(1u, game->BannerViews.size());
    EXPECT_EQ(game->Geometry().SeatX[1] - 1, game->SeatMarker->Left());
    EXPECT_FALSE(game->CallHeader->Visible());
    EXPECT_FALSE(game->CalledMarker->Visible());
    EXPECT_TRUE(LockedCells().empty());
    EXPECT_EQ(YambModel::NoCall, game->CalledRow);
    ExpectTheSymbolButtonWaitsForTheStart();

    // The seat marker slides to the seat on turn, a pixel every 5 ms.
    const std::int32_t from = game->MarkerX(1), to = game->MarkerX(2);
    ASSERT_EQ(4 * game->Geometry().ColumnWidth, to - from);
    Feed(dm::BuildTurn(2));
    Advance(50);
    EXPECT_NEAR(from + 10, game->SeatMarker->Left(), 1);
    Tick(5 * (to - from));
    EXPECT_EQ(to, game->SeatMarker->Left());
    EXPECT_FALSE(game->MarkerTimer->GetEnabled());
}

// Which cells a roll lets me write: column 1 from the top, 2 anywhere, 3 from the bottom,
// 4 only right after the first roll; the marks show them and go with the score.
TEST_F(YambWindow, MarksShowTheCellsMyRollMayWriteAndGoWithTheScore) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(1));
    Roll();
    std::vector<TCell> expected{{1, 1}};
    for (const TCell& c : CellsOf({2})) expected.push_back(c);
    expected.push_back({3, 17});
    for (const TCell& c : CellsOf({4})) expected.push_back(c);
    EXPECT_EQ(expected, LockedCells());
    EXPECT_TRUE(game->CallHeader->Visible()) << "a call may be made now";
    EXPECT_EQ(game->Geometry().HeaderX[1], game->CallHeader->Left());
    Roll();
    expected.resize(expected.size() - 14);
    EXPECT_EQ(expected, LockedCells()) << "no call after the second roll";
    EXPECT_FALSE(game->CallHeader->Visible());
    SetDice({2, 2, 2, 1, 5, 6});
    TakeSent();

    // Neither column 1's second row nor column 3's first takes a press.
    ClickCell(1, 2);
    ClickCell(3, 1);
    ClickCell(4, 1);
    EXPECT_TRUE(TakeSent().empty());
    ClickCell(1, 1);
    EXPECT_EQ((std::vector<std::string>{Score(1, 1, 1)}), TakeSent());
    EXPECT_EQ("1", Cell(1, 1, 1));
    EXPECT_TRUE(LockedCells().empty());
    EXPECT_FALSE(game->MyTurn);
}

TEST_F(YambWindow, ScoresGoOutWithTheDifferenceAndTheBonusBeforeTheCell) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    // Ones 3 and the maximum 27 written in column 2: the minimum 12 decides row 11 = 45.
    Feed(dm::BuildTurn(1));
    Feed(Score(2, 1, 3));
    Feed(Score(2, 9, 27));
    RolledMyTurn({2, 2, 2, 2, 2, 2}, 2);
    ClickCell(2, 10);
    EXPECT_EQ((std::vector<std::string>{Score(2, 11, 45), Score(2, 10, 12)}), TakeSent());
    EXPECT_EQ("45", Cell(1, 2, 11));
    EXPECT_EQ("48", game->Seat(1)->TotalLabel->Text()) << "3 + 45: the rows 9 and 10 count through row 11";

    const struct {
        std::vector<std::int32_t> dice;
        std::int32_t column, row;
        std::string value;
    } kCases[] = {
        {{6, 6, 6, 6, 6, 6}, 2, 17, "136"}, {{6, 6, 6, 6, 6, 6}, 2, 16, "64"}, {{6, 6, 6, 6, 6, 6}, 2, 12, "28"},
        {{5, 5, 2, 5, 5, 5}, 3, 17, "75"},  {{3, 3, 3, 3, 5, 5}, 2, 15, "49"},
    };
    for (const auto& c : kCases) {
        RolledMyTurn(c.dice, 3);
        HoverCell(c.column, c.row);
        EXPECT_EQ(c.value, Cell(1, c.column, c.row)) << "the preview of row " << c.row;
        ClickCell(c.column, c.row);
        EXPECT_EQ((std::vector<std::string>{Score(c.column, c.row, std::stoi(c.value))}), TakeSent()) << c.row;
        EXPECT_EQ(c.value, Cell(1, c.column, c.row));
    }

    // Column 3's upper rows at par bring the bonus when the last of them is written.
    for (std::int32_t row = 16; row >= 1; --row)
        if (YambModel::IsCallableRow(row) && row != 6) Feed(Score(3, row, row <= 5 ? 3 * row : 0));
    RolledMyTurn({6, 6, 6, 6, 1, 2}, 2);
    ClickCell(3, 6);
    EXPECT_EQ((std::vector<std::string>{Score(3, 8, 30), Score(3, 6, 24)}), TakeSent());
    EXPECT_EQ("30", Cell(1, 3, 8));
    EXPECT_EQ("69", Cell(1, 3, 7));
}

TEST_F(YambWindow, AZeroAsksFirstExceptInTheCalledCell) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    RolledMyTurn({1, 2, 3, 4, 5, 5}, 2);
    ExpectAZeroAsksFirst(Score(2, 17, 0), 2, 17);
    EXPECT_EQ("X", Cell(1, 2, 17));

    // A called Yamb missed is written at once.
    boxes.clear();
    RolledMyTurn({1, 2, 3, 4, 5, 5});
    answers = {mbYes};
    ClickCell(4, 17);
    EXPECT_EQ((std::vector<std::string>{dm::BuildCall(17)}), TakeSent());
    Roll();
    SetDice({1, 2, 3, 4, 5, 5});
    ClickCell(4, 17);
    EXPECT_EQ(1u, boxes.size()) << "only the call's question";
    EXPECT_EQ(Score(4, 17, 0), TakeSent().back());
}

// Right after the first roll a press on column 4 asks to call that row; the marker shows
// it, and the turn may then write only there.
TEST_F(YambWindow, ACallIsAskedMarkedSentAndBindsTheTurn) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    RolledMyTurn({1, 2, 3, 4, 6, 6});
    HoverCell(4, 5);
    EXPECT_TRUE(game->CalledMarker->Visible()) << "the marker follows the pointer in column 4";
    EXPECT_EQ(RowMark(1, 5), MarkerAt());
    HoverCell(2, 5);
    EXPECT_FALSE(game->CalledMarker->Visible());
    answers = {mbNo};
    ClickCell(4, 13);
    EXPECT_EQ((std::vector<std::string>{"Call this row? Your turn must then be written here."}), boxes);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(YambModel::NoCall, game->CalledRow);

    answers = {mbYes};
    ClickCell(4, 13);
    EXPECT_EQ((std::vector<std::string>{dm::BuildCall(13)}), TakeSent());
    EXPECT_EQ(13, game->CalledRow);
    EXPECT_TRUE(game->CalledMarker->Visible());
    EXPECT_EQ(RowMark(1, 13), MarkerAt());
    EXPECT_FALSE(game->CallHeader->Visible());
    EXPECT_EQ((std::vector<TCell>{{4, 13}}), LockedCells());
    HoverCell(4, 5);
    EXPECT_EQ(RowMark(1, 13), MarkerAt()) << "a call made, the marker stays";
    EXPECT_EQ("", Cell(1, 4, 5)) << "no preview outside the called cell";

    Roll();
    EXPECT_EQ((std::vector<TCell>{{4, 13}}), LockedCells());
    ClickCell(2, 13);
    ClickCell(4, 12);
    EXPECT_EQ(2u, TakeSent().size()) << "only the roll";
    SetDice({1, 2, 3, 4, 5, 6});
    ClickCell(4, 13);
    EXPECT_EQ((std::vector<std::string>{Score(4, 13, 35)}), TakeSent());
    EXPECT_FALSE(game->MyTurn);
    // The next turn has no call.
    Feed(dm::BuildTurn(2));
    EXPECT_EQ(YambModel::NoCall, game->CalledRow);
    EXPECT_FALSE(game->CalledMarker->Visible());
}

TEST_F(YambWindow, WithTheFirstThreeColumnsFullRollAsksForACallFirst) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Written(1, CellsOf({1, 2, 3}));
    RolledMyTurn({1, 2, 3, 4, 6, 6});
    Click(game->RollButton);
    EXPECT_EQ((std::vector<std::string>{"Your first three columns are full: call a row in the fourth column before you "
                                        "roll again."}),
              boxes);
    EXPECT_TRUE(TakeSent().empty()) << "no roll";
    EXPECT_EQ(1, game->RollCount);
    answers = {mbYes};
    ClickCell(4, 9);
    EXPECT_EQ((std::vector<std::string>{dm::BuildCall(9)}), TakeSent());
    Roll();
    EXPECT_EQ(2, game->RollCount) << "a call made, Roll rolls";
}

// After the third roll of a called turn the called cell writes itself after 2 seconds; a
// score the user makes first stops that, so a turn never sends two.
TEST_F(YambWindow, TheCalledCellWritesItselfAfterTheThirdRollOnce) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    RolledMyTurn({1, 2, 3, 4, 5, 6});
    answers = {mbYes};
    ClickCell(4, 14);
    Roll();
    EXPECT_FALSE(game->CallTimer->GetEnabled()) << "only the third roll starts it";
    Click(game->RollButton);
    Feed(dm::BuildValues(std::vector<std::int32_t>{2, 2, 3, 4, 5, 6}));
    TakeSent();
    Tick(1900);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(game->MyTurn);
    Tick(200);
    EXPECT_EQ((std::vector<std::string>{Score(4, 14, 45)}), TakeSent());
    EXPECT_FALSE(game->MyTurn);
    EXPECT_FALSE(game->RollButton->Visible());
    EXPECT_TRUE(LockedCells().empty());

    // Written by hand first: the timer goes with the score.
    RolledMyTurn({1, 2, 3, 4, 5, 5});
    answers = {mbYes};
    ClickCell(4, 13);
    Roll();
    Click(game->RollButton);
    ASSERT_TRUE(game->CallTimer->GetEnabled());
    ClickCell(4, 13);
    EXPECT_EQ(1u, TakeSent(dm::Score).size());
    EXPECT_FALSE(game->CallTimer->GetEnabled());
    Tick(3000);
    EXPECT_TRUE(TakeSent(dm::Score).empty());

    // The turn message stops it too.
    RolledMyTurn({1, 2, 3, 4, 5, 5});
    answers = {mbYes};
    ClickCell(4, 12);
    Roll();
    Click(game->RollButton);
    ASSERT_TRUE(game->CallTimer->GetEnabled());
    Feed(dm::BuildTurn(2));
    EXPECT_FALSE(game->CallTimer->GetEnabled());
    Tick(3000);
    EXPECT_TRUE(TakeSent(dm::Score).empty());
}

TEST_F(YambWindow, TheAutomaticPlayerWritesSixSixesAsYambInColumn3) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    TakeSent();
    game->Random.SetState(StateRolling({6, 6, 6, 6, 6, 6}));
    Feed(dm::BuildPlayAuto());
    Tick(3000);
    const std::vector<std::string> sent = TakeSent();
    ASSERT_EQ(6u + 2 + 6 + 1, sent.size()) << "releases, the roll, the values, the holds, the score";
    EXPECT_EQ("\xB7\x06\x06\x06\x06\x06\x06"s, sent[7]);
    for (std::int32_t die = 1; die <= 6; ++die) EXPECT_EQ(dm::BuildHold(die, true), sent[7 + die]);
    EXPECT_EQ(Score(3, 17, 136), sent.back());
    EXPECT_EQ("136", Cell(2, 3, 17));
    EXPECT_EQ(1, game->RollCount);
}

TEST_F(YambWindow, TheAutomaticPlayerCallsTheLargeStraightAndWritesItAfterTheThirdRoll) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    TakeSent();
    game->Random.SetState(StateRolling({1, 2, 3, 4, 5, 6}));
    Feed(dm::BuildPlayAuto());
    Tick(5000);
    const std::vector<std::string> sent = TakeSent();
    ASSERT_GE(sent.size(), 16u);
    EXPECT_EQ("\xB7\x01\x02\x03\x04\x05\x06"s, sent[7]);
    EXPECT_EQ(dm::BuildCall(14), sent[8]);
    EXPECT_EQ(dm::BuildHold(1, false), sent[9]);
    for (std::int32_t die = 2; die <= 6; ++die) EXPECT_EQ(dm::BuildHold(die, true), sent[8 + die]);
    EXPECT_EQ(dm::BuildRolled(), sent[15]);
    EXPECT_EQ(3, game->RollCount);
    EXPECT_EQ(Score(4, 14, 45), sent.back());
    EXPECT_EQ("\xB9\x04\x0E" "45\x01"s, sent.back());
    EXPECT_EQ("45", Cell(2, 4, 14));
    EXPECT_EQ(RowMark(2, 14), MarkerAt()) << "the marker on the computer seat's row";
    EXPECT_FALSE(game->CallTimer->GetEnabled()) << "the automatic player needs no timer";
}

// A score ends the turn whoever writes it: the automatic player asked to play my own turn
// leaves no turn behind that a click, the call or the countdown could act on, and a click
// while the automatic player waits for its dice leaves it nothing to write.
TEST_F(YambWindow, EveryScoreEndsTheTurnAndItsTimers) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    // The columns written without a call; a press on the call column asks first.
    const auto clickEveryCell = [this] {
        for (std::int32_t k = 1; k < YambModel::Columns; ++k)
            for (std::int32_t row = 1; row <= YambModel::RowCount; ++row) ClickCell(k, row);
    };
    ExpectEveryScoreEndsTheTurn(
        [&] {
            EXPECT_FALSE(game->CallTimer->GetEnabled());
            clickEveryCell();
            ClickCell(YambModel::CallColumn, 14);
            EXPECT_TRUE(boxes.empty()) << "no call asked after the turn";
        },
        clickEveryCell);
}

// Another client's call marks its row; bytes the sheet has no row for are dropped, as are
// scores naming a column or row that is not there.
TEST_F(YambWindow, ACallFromTheTableMarksTheRowAndBadIndexesAreDropped) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildTurn(2));
    Feed(dm::BuildRolled());
    EXPECT_TRUE(game->CallHeader->Visible());
    EXPECT_EQ(game->Geometry().HeaderX[2], game->CallHeader->Left());
    for (const std::string& bad : {"\xE1"s, "\xE1\x00"s, "\xE1\x07"s, "\xE1\x12"s, "\xE1\x14"s, "\xE1\xFF"s}) {
        Feed(bad);
        EXPECT_FALSE(game->CalledMarker->Visible()) << static_cast<int>(bad.size() > 1 ? bad[1] : -1);
    }
    Feed("\xB9\x05\x01" "3\x01"s);
    Feed("\xB9\x00\x01" "3\x01"s);
    Feed("\xB9\x01\x14" "3\x01"s);
    Feed("\xB9\x01\x13" "3\x01"s);
    Feed("\xB9\x01\x07" "3\x01"s);
    EXPECT_EQ(0, game->Seat(2)->Sheet.Total());
    EXPECT_TRUE(boxes.empty());
    Feed(dm::BuildCall(16));
    EXPECT_TRUE(game->CalledMarker->Visible());
    EXPECT_EQ(RowMark(2, 16), MarkerAt());
    Feed(Score(4, 16, 64));
    EXPECT_EQ("64", Cell(2, 4, 16));
    EXPECT_FALSE(game->CalledMarker->Visible()) << "the score written, the marker goes";
}

// A sheet entry with no row height or column width still makes a sheet the pointer can
// cross and press.
TEST_F(YambWindow, ABrokenSheetEntryNeverBreaksThePointer) {
    const std::unique_ptr<TMymem> data = Mypacks().LoadToStream("settings.ini");
    std::string text(reinterpret_cast<const char*>(data->GetMemory()), static_cast<std::size_t>(data->GetSize()));
    const std::string entry = "Scoreboard=16,136,164,324,21,40,";
    ASSERT_NE(std::string::npos, text.find(entry));
    text.replace(text.find(entry), entry.size(), "Scoreboard=16,136,164,324,0,0,");
    const std::unique_ptr<TInifile> broken =
        TInifile::CreateFromStream({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    TInifile* const demo = LayoutFile;
    LayoutFile = broken.get();
    ASSERT_NE(nullptr, Open(2, 1, 3));
    LayoutFile = demo;
    EXPECT_EQ(1, game->Geometry().RowHeight);
    EXPECT_EQ(1, game->Geometry().ColumnWidth);
    RolledMyTurn({1, 2, 3, 4, 5, 6});
    for (const auto& [x, y] : {std::pair{170, 140}, std::pair{165, 137}, std::pair{400, 400}}) {
        MoveTo(x, y);
        ClickAt(x, y);
    }
    // The one-pixel cell of column 2, row 2 took its press; the turn scored once.
    EXPECT_EQ((std::vector<std::string>{Score(2, 2, 2)}), TakeSent(dm::Score));
    EXPECT_EQ(game, hall->ActiveGame);
}

TEST_F(YambWindow, CodesItDoesNotTakeShowWrongControlInItsSpelling) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildDroppedOut(1));
    Feed("\xE2\x01"s);
    Feed("\xE3"s);
    EXPECT_EQ((std::vector<std::string>{"Wrong control: 187\rSubControl: 1\rNetString: \x01"s,
                                        "Wrong control: 226\rSubControl: 1\rNetString: \x01"s, "Wrong control: 227"}),
              boxes);
}

TEST_F(YambWindow, OnlyTheFirstBannerSlotIsTaken) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    Feed(dm::BuildBanner(2, "http://127.0.0.1:1/two"));
    EXPECT_EQ("", game->BannerViews[0]->Url());
    Feed(dm::BuildBanner(1, "http://127.0.0.1:1/one"));
    EXPECT_EQ("http://127.0.0.1:1/one", game->BannerViews[0]->Url());
}

TEST_F(YambWindow, RoundsWonShowBesideTheNames) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {"Me", "Ann"}));
    Feed(dm::BuildTurn(1));
    Feed(Score(2, 17, 136));
    Feed(dm::BuildRoundWon(2));
    EXPECT_EQ((std::vector<std::string>{"Ann won the round."}), boxes);
    EXPECT_EQ("Won: 1", game->Seat(2)->WonLabel->Text());
    EXPECT_EQ("", Cell(1, 2, 17)) << "the sheets start again";
}

// My seat against a computer seat: the table asks this window's automatic player for the
// computer's turns (224), and my own turns are played by the same automatic player as if
// the table had asked; the table closes when the round is won, and the sheets must then
// be the table's.
TEST_F(YambWindow, AnOfflineGamePlaysToItsEndAndTheSheetsAgreeWithTheTable) {
    ASSERT_NE(nullptr, Open(2, 1, 1, {"Me", "\x02"}, 7));
    // Every cell written, and the calls made on the way.
    std::int32_t myTurns = 0, cells = 0, calls = 0;
    ExpectTheOfflineGameAgreesWithTheTable<TYambTable>(
        [this](std::int32_t seat, const YambModel::TSheet& mine) {
            ExpectColumnsShow(seat, mine, 4, YambModel::RowCount);
        },
        [&] {
            game->OnSent = [&](const std::string& payload) {
                const auto code = static_cast<std::uint8_t>(payload[0]);
                if (code == dm::Score && payload[2] != 8 && payload[2] != 11) ++cells;
                if (code == dm::Call) ++calls;
            };
            myTurns = PlayMyTurnsAutomatically(40 * 60 * 1000);
        });
    EXPECT_EQ(4 * 14, myTurns);
    EXPECT_EQ(2 * 4 * 14, cells);
    EXPECT_EQ(2 * 14, calls) << "column 4 is written only on a call";
}

// A watched table: no chat box, banner or countdown; the columns, the call and the header
// follow the table's messages, and nothing is sent or played.
TEST_F(YambWindow, AWatchedTableFollowsTheGameAndNeverSends) {
    ASSERT_NE(nullptr, Watch(1000, 3));
    EXPECT_EQ(nullptr, game->Chat);
    EXPECT_EQ(nullptr, game->Countdown);
    EXPECT_TRUE(game->BannerViews.empty());
    Feed(dm::BuildTurn(1));
    EXPECT_FALSE(game->MyTurn);
    Feed(dm::BuildPlayAuto());
    Feed(dm::BuildRolled());
    Feed(dm::BuildValues(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(game->CallHeader->Visible());
    Feed(dm::BuildCall(14));
    EXPECT_EQ(RowMark(1, 14), MarkerAt());
    Tick(2000);
    EXPECT_FALSE(game->AutoPlayTimer->GetEnabled()) << "a watcher plays no turn";
    Feed(dm::BuildRolled());
    EXPECT_FALSE(game->CallHeader->Visible()) << "the second roll";
    Feed(Score(4, 14, 45));
    EXPECT_EQ("45", Cell(1, 4, 14));
    EXPECT_EQ("45", game->Seat(1)->TotalLabel->Text());
    EXPECT_TRUE(LockedCells().empty());
    EXPECT_TRUE(boxes.empty());
    LeaveWatched();
}

// The table takes only what a turn may do: a call right after the first roll for a free
// row, then only the called cell; a second score of a turn, a call out of its time and a
// row byte the sheet has not got change nothing and reach no one.
TEST(YambTable, TakesCallsAndScoresOnlyWhenTheTurnMayMakeThem) {
    TYambTable table(2, 1, 5);
    table.SetName(1, "Me");
    table.SetName(2, "Ann");
    ASSERT_EQ(2u, table.Start().size());
    const auto relayed = [](const TGameTable::TOutList& out) {
        std::vector<std::string> payloads;
        for (const auto& o : out) payloads.push_back(o.Payload);
        return payloads;
    };
    EXPECT_TRUE(table.Receive(1, dm::BuildCall(14)).empty()) << "before the first roll";
    table.Receive(1, dm::BuildRolled());
    table.Receive(1, dm::BuildValues(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    for (const std::string& bad : {"\xE1"s, "\xE1\x00"s, "\xE1\x07"s, "\xE1\x13"s, "\xE1\x14"s, "\xE1\xFF"s})
        EXPECT_TRUE(table.Receive(1, bad).empty()) << static_cast<int>(bad.size() > 1 ? bad[1] : -1);
    EXPECT_TRUE(table.Receive(2, dm::BuildCall(14)).empty()) << "not on turn";
    EXPECT_EQ((std::vector<std::string>{dm::BuildCall(14)}), relayed(table.Receive(1, dm::BuildCall(14))));
    EXPECT_EQ(14, table.CalledRow());
    EXPECT_TRUE(table.Receive(1, dm::BuildCall(13)).empty()) << "one call a turn";
    table.Receive(1, dm::BuildRolled());
    EXPECT_TRUE(table.Receive(1, Score(2, 14, 45)).empty()) << "the call binds the turn";
    EXPECT_TRUE(table.Receive(1, Score(4, 13, 35)).empty());
    const std::vector<std::string> scored = relayed(table.Receive(1, Score(4, 14, 45)));
    ASSERT_EQ(2u, scored.size());
    EXPECT_EQ(Score(4, 14, 45), scored[0]);
    EXPECT_EQ(dm::BuildTurn(2), scored[1]);
    EXPECT_EQ(45, table.Sheet(1).Value(4, 14));
    EXPECT_EQ(YambModel::NoCall, table.CalledRow()) << "the next turn starts without a call";

    // Column 4 takes nothing after the second roll without a call; column 1 only from the top.
    table.Receive(2, dm::BuildRolled());
    table.Receive(2, dm::BuildRolled());
    EXPECT_TRUE(table.Receive(2, dm::BuildCall(17)).empty());
    EXPECT_TRUE(table.Receive(2, Score(4, 17, 0)).empty());
    EXPECT_TRUE(table.Receive(2, Score(1, 2, 0)).empty());
    EXPECT_TRUE(table.Receive(2, Score(1, 7, 0)).empty()) << "a sum is the sheet's own";
    EXPECT_FALSE(table.Receive(2, Score(1, 1, 3)).empty());
    EXPECT_EQ(3, table.Sheet(2).Value(1, 1));
    EXPECT_EQ(1, table.CurrentSeat());
}

// Without a client to ask, the table plays a computer seat's turn itself with the same
// automatic player: its call goes to every seat before the cell.
TEST(YambTable, PlaysAComputerSeatsTurnItself) {
    TYambTable table(2, 1, 11);
    table.SetName(1, "Me");
    table.SetName(2, "Bot");
    table.SetComputer(2, true);
    table.Start();
    for (std::int32_t row = 1; row <= YambModel::RowCount; ++row) {
        if (!YambModel::IsCallableRow(row)) continue;
        // My turns: a call of the next row of column 4 and that cell.
        table.Receive(1, dm::BuildRolled());
        table.Receive(1, dm::BuildValues(std::vector<std::int32_t>{1, 1, 1, 1, 1, 1}));
        table.Receive(1, dm::BuildCall(row));
        const TGameTable::TOutList out = table.Receive(1, Score(4, row, 0));
        ASSERT_FALSE(out.empty()) << row;
        std::int32_t cells = 0, callRow = 0;
        for (const auto& o : out) {
            EXPECT_EQ(0, o.Seat) << "the computer's moves go to every seat";
            const auto code = static_cast<std::uint8_t>(o.Payload[0]);
            if (code == dm::Call) callRow = static_cast<std::uint8_t>(o.Payload[1]);
            if (code == dm::Score && o.Payload[2] != 8 && o.Payload[2] != 11) {
                ++cells;
                if (o.Payload[1] == 4) {
                    EXPECT_EQ(callRow, o.Payload[2]) << "column 4 only as called";
                }
            }
        }
        EXPECT_EQ(1, cells) << "the computer's cell";
        EXPECT_EQ(1, table.CurrentSeat());
    }
    std::int32_t written = 0;
    for (std::int32_t k = 1; k <= 4; ++k)
        for (std::int32_t row = 1; row <= YambModel::RowCount; ++row)
            if (YambModel::IsCallableRow(row) && !table.Sheet(2).CellFree(k, row)) ++written;
    EXPECT_EQ(14, written);
}

}  // namespace

}  // namespace yamb_test
