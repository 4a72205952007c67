/*
 * Tests the hall's rules first as pure functions (HallRules::Decide turns TFacts into a TView;
 * MayChoose caps the chosen joiners), then through the fixture's lobby window. The window tests
 * feed server messages (Table, NoTable, Joiner, Running) and clicks, then read back the page on
 * screen, the button string, the list rows and the bytes the server received. Table-driven tests
 * run their rows in order on one hall and use SCOPED_TRACE so a failure names its row. The first
 * own table raises a help box, so each test that opens one calls AnswerNextBox first. Tests that
 * point the global GameHall at the fixture's hall put it back at their end.
 */
#include "lobby/hall/Games.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/ComponentsTabs.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GameHint.h"
#include "lobby/hall/GameSelect.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/windows/BarWindow.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "tests/lobby/hall/HallFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hall_test {

namespace {

using HallRules::TFacts;
using HallRules::TJoinJaCaption;
using HallRules::TPage;
using HallRules::TView;

// ---- The rules on their own ------------------------------------------------------------

TView View(TPage page, bool create, bool join, bool del, bool joinJa, TJoinJaCaption caption, bool stopWithdraw) {
    // Builds an expected view with Applies set and the four buttons every type shows (Top100,
    // Help, Rating, Singleplayer) set, so each case only spells out the buttons that depend on the
    // tables.
    TView v;
    v.Applies = true;
    v.Page = page;
    v.Create = create;
    v.Join = join;
    v.Del = del;
    v.JoinJa = joinJa;
    v.Caption = caption;
    v.StopWithdraw = stopWithdraw;
    v.Top100 = v.Help = v.Rating = v.Singleplayer = true;
    return v;
}

TEST(HallRules, ButtonsForEveryStateOfTheTableLists) {
    const TJoinJaCaption none = TJoinJaCaption::None, accept = TJoinJaCaption::Accept, single = TJoinJaCaption::Single;
    struct Case {
        const char* what;
        TFacts facts;
        TView view;
    };
    // CreatedShowing is always true here so Decide applies; the other facts vary per case.
    auto facts = [](bool own, bool empty, bool selectedOwn, int chosen, int min) {
        TFacts f;
        f.CreatedShowing = true;
        f.OwnTable = own;
        f.ListEmpty = empty;
        f.SelectedIsOwn = selectedOwn;
        f.Chosen = chosen;
        f.MinPlayers = min;
        return f;
    };
    const Case cases[] = {
        {"no tables at all", facts(false, true, false, 0, 1), View(TPage::Tables, true, false, false, false, none, true)},
        {"another's table", facts(false, false, false, 0, 1), View(TPage::Tables, true, true, false, false, none, true)},
        {"my table selected, alone may play", facts(true, false, true, 0, 1),
         View(TPage::Joiners, false, false, true, true, single, false)},
        {"my table, another's selected", facts(true, false, false, 0, 1),
         View(TPage::Joiners, false, true, true, true, single, false)},
        {"one joiner chosen", facts(true, false, true, 1, 1), View(TPage::Joiners, false, false, true, true, accept, false)},
        {"two players needed, none chosen", facts(true, false, true, 0, 2),
         View(TPage::Joiners, false, false, true, false, none, false)},
        {"two players needed, one chosen", facts(true, false, true, 1, 2),
         View(TPage::Joiners, false, false, true, true, accept, false)},
        {"three needed, one chosen", facts(true, false, true, 1, 3),
         View(TPage::Joiners, false, false, true, false, none, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.view, HallRules::Decide(c.facts, true));
        // Whose change it was does not matter to a type with tables.
        EXPECT_EQ(c.view, HallRules::Decide(c.facts, false));
    }
}

// Left at its default, CreatedShowing makes the view not apply, even with an own table set.
TEST(HallRules, ListsNotShowingAndHallGamesOfOthersChangeNothing) {
    TFacts hidden;
    hidden.OwnTable = true;
    EXPECT_FALSE(HallRules::Decide(hidden, true).Applies);
    TFacts hallGame;
    hallGame.HallGame = true;
    EXPECT_FALSE(HallRules::Decide(hallGame, false).Applies);
    // For a hall game only my own change applies, and it hides all four table buttons while
    // keeping the four common ones.
    const TView mine = HallRules::Decide(hallGame, true);
    EXPECT_TRUE(mine.Applies);
    EXPECT_FALSE(mine.Create || mine.Join || mine.Del || mine.JoinJa);
    EXPECT_TRUE(mine.Top100 && mine.Help && mine.Rating && mine.Singleplayer);
}

// A further joiner may be chosen while I, the chosen and the new one still fit the seats. With 2
// chosen of 4 seats, 1+2+1 = 4 is allowed. With 3 chosen, 5 is refused. A one-seat table takes
// nobody.
TEST(HallRules, JoinersMayBeChosenUpToOneLessThanTheSeats) {
    EXPECT_TRUE(HallRules::MayChoose(2, 4));
    EXPECT_FALSE(HallRules::MayChoose(3, 4));
    EXPECT_TRUE(HallRules::MayChoose(0, 2));
    EXPECT_FALSE(HallRules::MayChoose(1, 2));
    EXPECT_FALSE(HallRules::MayChoose(0, 1));
}

// ---- The hall on its lists --------------------------------------------------------------

class Hall : public test::HallFixture {
protected:
    // Which page of open tables is on the screen.
    std::string Page() const {
        // The joiners page is page1 alone and the tables page is page2 alone; both or neither
        // visible gives "none", which no step expects.
        if (page1->Visible() && !page2->Visible()) return "joiners";
        if (page2->Visible() && !page1->Visible()) return "tables";
        return "none";
    }
    // Finds the joiner by the name in column 0 and toggles that row; a name not in the list
    // changes nothing.
    void Toggle(std::int32_t game, const std::string& name) {
        TGame* type = hall->FindGame(game);
        for (std::int32_t row = 0; row < type->JoinsList->RowCount(); ++row)
            if (type->JoinsList->GetCellText(0, row) == name) type->ToggleJoiner(row);
    }
};

// Each step's event acts on the state the earlier steps left, so the steps' order matters.
TEST_F(Hall, TheButtonsAndPagesFollowTheTablesAndJoinersOfTheTypeShown) {
    struct Step {
        const char* what;
        std::function<void()> event;
        const char* page;
        const char* buttons;
        const char* joinJaCaption;  // when JoinJa shows
    };
    const Step steps[] = {
        {"the hall opens on Yatzy", [this] { hall->ShowType(4); }, "tables", "Create Top100 Help Rating Single", ""},
        {"bob opens a table", [this] { Table(4, "bob", 3, "1400"); }, "tables",
         "Create Join Top100 Help Rating Single", ""},
        {"I open mine", [this] {
             // Answers the help box my first table raises; the end of the test checks it came only
             // once.
             AnswerNextBox(lobbyPainter);
             Table(4, "me", 5, "1500");
         },
         "joiners", "Join Del JoinJa Top100 Help Rating Single", "Play alone"},
        {"carl wants to join", [this] { Joiner(4, "carl"); }, "joiners",
         "Join Del JoinJa Top100 Help Rating Single", "Play alone"},
        {"I choose carl", [this] { Toggle(4, "carl"); }, "joiners", "Join Del JoinJa Top100 Help Rating Single",
         "Accept"},
        {"carl goes elsewhere", [this] { hall->RemoveFromJoins("carl"); }, "joiners",
         "Join Del JoinJa Top100 Help Rating Single", "Play alone"},
        {"bob's table goes", [this] { NoTable(4, "bob"); }, "joiners", "Del JoinJa Top100 Help Rating Single",
         "Play alone"},
        {"my table goes", [this] { NoTable(4, "me"); }, "tables", "Create Top100 Help Rating Single", ""},
        {"racing: I open a table", [this] {
             // Type 7 needs two players, so JoinJa stays hidden until one joiner is chosen (1+1 =
             // 2), and a second toggle hides it again.
             hall->ShowType(7);
             Table(7, "me", 2, "1500");
         },
         "joiners", "Del Top100 Help Rating Single", ""},
        {"racing: dave joins, not chosen", [this] { Joiner(7, "dave"); }, "joiners", "Del Top100 Help Rating Single",
         ""},
        {"racing: dave chosen", [this] { Toggle(7, "dave"); }, "joiners",
         "Del JoinJa Top100 Help Rating Single", "Accept"},
        {"racing: dave not chosen again", [this] { Toggle(7, "dave"); }, "joiners",
         "Del Top100 Help Rating Single", ""},
        {"a hall game shown", [this] { hall->ShowType(13); }, "tables", "Top100 Help Rating Single", ""},
    };
    // The hall page must be open before the first step picks type 4, or the lists would not be
    // showing.
    OpenHall();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.event();
        EXPECT_EQ(step.page, Page());
        EXPECT_EQ(step.buttons, Buttons());
        // The caption is checked only while JoinJa shows; rows where it is hidden carry an empty
        // caption.
        if (hall->JoinJaButton->Visible()) {
            EXPECT_EQ(step.joinJaCaption, hall->JoinJaButton->Caption());
        }
    }
    // The help box for a first table came once.
    EXPECT_EQ((std::vector<std::string>{"Makehelp"}), boxTexts);
}

TEST_F(Hall, TablesAreListedOnBothPagesAndCountedOnTheGameBar) {
    OpenHall();
    hall->ShowType(4);
    Table(4, "bob", 3, "1400");
    Table(4, "ann", 5, "1200");
    const TGame* yatzy = hall->FindGame(4);
    // A table row starts with the icon markup whose frame is GameIconBase plus the type, here
    // GameIconBase + 4.
    const std::string icon = test::IconText(GameIconBase + 4);
    // Sorted by the info column.
    const std::vector<std::string> rows{icon + "ann|1200|5", icon + "bob|1400|3"};
    // Both pages list the same tables, so the two created lists must agree row for row.
    EXPECT_EQ(rows, Rows(yatzy->CreatedList));
    EXPECT_EQ(rows, Rows(yatzy->CreatedList2));
    // A repeated announcement replaces the owner's row.
    Table(4, "bob", 1, "1400");
    EXPECT_EQ((std::vector<std::string>{icon + "ann|1200|5", icon + "bob|1400|1"}), Rows(yatzy->CreatedList2));
    Running(4, {"eve", "fay", "gil"});
    EXPECT_EQ((std::vector<std::string>{"eve|eve,fay,gil"}), Rows(yatzy->RunningList));
    // Two owners waiting, three at the running table.
    EXPECT_EQ("Yatzy (5)", hall->GameSelect->ButtonOfGame(4)->Caption());
    hall->RemoveRunning(LobbyMessages::In::DelGamerunning{"eve"});
    NoTable(4, "ann");
    // Once eve's running table and ann's table are gone, only bob's waiting table is counted.
    EXPECT_EQ("Yatzy (1)", hall->GameSelect->ButtonOfGame(4)->Caption());
    EXPECT_TRUE(Rows(yatzy->RunningList).empty());
    // A hall game shows its name alone.
    EXPECT_EQ("Bingo", hall->GameSelect->ButtonOfGame(13)->Caption());
}

TEST_F(Hall, JoinersComeOnlyForMyOpenTableOnceEachAndRunningPlayersLeaveThem) {
    OpenHall();
    hall->ShowType(4);
    Joiner(4, "carl");
    TGame* yatzy = hall->FindGame(4);
    EXPECT_EQ(0, yatzy->JoinsList->RowCount()) << "no table of mine";
    AnswerNextBox(lobbyPainter);
    Table(4, "me", 3, "1500");
    Joiner(4, "carl", 1300);
    // A second request from carl is ignored: the row keeps the first value, 1300, not 1310.
    Joiner(4, "carl", 1310);
    EXPECT_EQ((std::vector<std::string>{test::IconText(1) + "carl|1300"}), Rows(yatzy->JoinsList));
    // A join request counts only for the table whose info it names.
    hall->JoinRequest(LobbyMessages::In::JoinTable{4, "dora", 1250, 1499});
    EXPECT_EQ(1, yatzy->JoinsList->RowCount());
    // The info 1500 matches my table's "1500", so dora is added, and her value 1250 lands in
    // column 1.
    hall->JoinRequest(LobbyMessages::In::JoinTable{4, "dora", 1250, 1500});
    EXPECT_EQ(2, yatzy->JoinsList->RowCount());
    EXPECT_GE(yatzy->JoinsList->FindRow(1, "1250"), 0);
    // Players of a running table are nobody's joiners any more.
    Running(2, {"dora", "zed"});
    EXPECT_EQ((std::vector<std::string>{"carl"}), std::vector<std::string>{yatzy->JoinsList->GetCellText(0, 0)});
    EXPECT_EQ(1, yatzy->JoinsList->RowCount());
    hall->ClearJoins(4);
    EXPECT_EQ(0, yatzy->JoinsList->RowCount());
}

TEST_F(Hall, AtMostThreeJoinersAreChosenForAFourSeatTable) {
    OpenHall();
    hall->ShowType(4);
    AnswerNextBox(lobbyPainter);
    Table(4, "me", 3, "1500");
    for (const char* name : {"ann", "bob", "cid", "dan"}) Joiner(4, name);
    // Choosing dan after ann, bob and cid is refused by the limit of seats minus one (three for
    // four seats).
    for (const char* name : {"ann", "bob", "cid", "dan"}) Toggle(4, name);
    TGame* yatzy = hall->FindGame(4);
    EXPECT_EQ(3, yatzy->ChosenCount());
    EXPECT_EQ((std::vector<std::string>{"ann", "bob", "cid"}), yatzy->ChosenJoiners());
    // Unchoosing bob frees a place, so toggling dan now succeeds.
    Toggle(4, "bob");
    Toggle(4, "dan");
    EXPECT_EQ((std::vector<std::string>{"ann", "cid", "dan"}), yatzy->ChosenJoiners());
}

// The expected messages follow the order of the clicks: join bob's table, accept bob and carl,
// delete my table, the play-to choices for types 4 and 7, then the hall game start. The length is
// given for each string so embedded zero bytes are kept.
TEST_F(Hall, TheButtonsSendTheirMessagesByteForByte) {
    ConnectLobby();
    OpenHall();
    hall->ShowType(4);
    Table(4, "bob", 3, "1400");
    hall->JoinClick();
    AnswerNextBox(lobbyPainter);
    Table(4, "me", 3, "1500");
    Joiner(4, "bob");
    Joiner(4, "carl");
    Toggle(4, "bob");
    Toggle(4, "carl");
    hall->JoinJaClick();
    hall->DelClick();
    TGame* yatzy = hall->FindGame(4);
    // Type 4 sends the number of its first choice, while type 7 sends the chosen text whole.
    yatzy->ChoosePlayTo(0);  // "3 games"
    TGame* racing = hall->FindGame(7);
    racing->ChoosePlayTo(1);  // "6 Harbour", sent whole
    hall->StartHallGame(13);
    EXPECT_EQ((std::vector<std::string>{
                  std::string("\x10\x04" "bob\x01", 6),
                  std::string("\x11\x04" "bob\x01" "carl\x01", 11),
                  std::string("\x0C\x04\x00", 3),
                  std::string("\x0B\x04" "3\x01", 4),
                  std::string("\x0B\x07" "6 Harbour\x01", 12),
                  std::string("\x0B\x0D", 2),
              }),
              Sent());
    // Joining my own table sends nothing; nor do Create and Join while my game runs.
    hall->ShowType(4);
    // Selects my own row in the tables list, so the Join that follows targets my own table.
    yatzy->CreatedList->SetSelected(yatzy->OwnTableRow());
    hall->JoinClick();
    EXPECT_TRUE(Sent().empty());
}

// Enabled when my table is announced; the timer fires only after more than 120000 ms, so 120000
// sends nothing and one more millisecond sends the withdrawal.
TEST_F(Hall, MyTableThatNobodyAcceptedIsWithdrawnAfterTwoMinutes) {
    ConnectLobby();
    OpenHall();
    hall->ShowType(4);
    AnswerNextBox(lobbyPainter);
    Table(4, "me", 3, "1500");
    TMyTimer* timer = hall->FindGame(4)->WithdrawTimer;
    EXPECT_TRUE(timer->GetEnabled());
    Advance(120000);
    EXPECT_TRUE(Sent().empty());
    Advance(1);
    EXPECT_EQ((std::vector<std::string>{std::string("\x0C\x04\x00", 3)}), Sent());
    EXPECT_FALSE(timer->GetEnabled());
    // A table that went meanwhile is not withdrawn again.
    Table(4, "me", 3, "1500");
    // The table going away stops the timer, so even 121000 ms later no second withdrawal is sent.
    NoTable(4, "me");
    EXPECT_FALSE(timer->GetEnabled());
    Advance(121000);
    EXPECT_TRUE(Sent().empty());
}

// Type 13 is a hall game: it shows its start button and a background at left 4, hides the
// tournament page button and lists no tables. Switching to type 2 reverses all three.
TEST_F(Hall, AHallGameTypeShowsItsStartButtonAndBackgroundInsteadOfTheTournamentButton) {
    OpenHall();
    hall->ShowType(13);
    EXPECT_TRUE(hall->StartButtons[0]->Visible());
    EXPECT_TRUE(hall->HallGameBackground->Visible());
    EXPECT_EQ(4, hall->HallGameBackground->Left());
    EXPECT_FALSE(hall->TourPageButton->Visible());
    EXPECT_EQ(0, hall->FindGame(13)->CreatedList->RowCount());
    hall->ShowType(2);
    EXPECT_FALSE(hall->StartButtons[0]->Visible());
    EXPECT_FALSE(hall->HallGameBackground->Visible());
    EXPECT_TRUE(hall->TourPageButton->Visible());
}

// For a non-member, selecting the member-only type shows the "MemberOnlyGame" box and keeps type 4
// selected. With MemberFlag 1 the same click selects type 2.
TEST_F(Hall, AMemberOnlyTypeAsksForMembershipInsteadOfShowingItsTables) {
    OpenHall();
    hall->ShowType(4);
    hall->FindGame(2)->MemberOnly = true;
    AnswerNextBox(lobbyPainter);
    hall->GameBarSelect(hall->GameSelect->ButtonOfGame(2));
    EXPECT_EQ((std::vector<std::string>{"MemberOnlyGame"}), boxTexts);
    EXPECT_EQ(4, hall->SelectedType);
    MemberFlag = 1;
    hall->GameBarSelect(hall->GameSelect->ButtonOfGame(2));
    EXPECT_EQ(2, hall->SelectedType);
}

// The Preview line holds three groups of ten values. Each group is a group number, four numbers
// for the source, four for the destination and the skip-transparent flag. The third group has "x"
// where a number belongs, so only two rectangles are read.
TEST_F(Hall, PreviewRectanglesAreReadInGroupsOfTenAndGroupsWithBadNumbersSkipped) {
    UseLayout("[Game4]\r\nPreview=0,0,0,64,48,0,0,16,12,false,1,0,0,10,10,20,0,25,5,true,1,x,0,1,1,1,1,2,2,true\r\n");
    TGame* yatzy = hall->FindGame(4);
    yatzy->ReadPreviewRects();
    ASSERT_EQ(2u, yatzy->PreviewRects.size());
    EXPECT_EQ((std::vector<std::int32_t>{0, 1}), yatzy->PreviewGroups);
    EXPECT_EQ((TRect{0, 0, 64, 48}), yatzy->PreviewRects[0]->SourceRect);
    EXPECT_EQ((TRect{20, 0, 25, 5}), yatzy->PreviewRects[1]->DestRect);
    EXPECT_FALSE(yatzy->PreviewRects[0]->SkipTransparent);
    EXPECT_TRUE(yatzy->PreviewRects[1]->SkipTransparent);
}


// The dispatcher's rows reach the hall.
TEST_F(Hall, TheDispatcherHandsItsTableAndTournamentRowsToTheHall) {
    // The dispatcher reaches the hall through the global GameHall. Only EXPECTs follow, so the
    // restore at the end always runs.
    TGames* savedHall = GameHall;
    GameHall = hall.get();
    OpenHall();
    hall->ShowType(4);
    LobbyMessages::In::AddGame table;
    table.Game = 4;
    table.Owner = "bob";
    table.PlayTo = 3;
    table.Info = "1400";
    DispatchLobbyMessage(nullptr, LobbyMessages::Build(table));
    EXPECT_EQ(1, hall->FindGame(4)->CreatedList->RowCount());
    LobbyMessages::In::Newgamerunning running;
    running.Game = 4;
    // Each player is a name with a value beside it.
    running.Players = {{"eve", "0"}, {"fay", "0"}};
    DispatchLobbyMessage(nullptr, LobbyMessages::Build(running));
    EXPECT_EQ(1, hall->FindGame(4)->RunningList->RowCount());
    DispatchLobbyMessage(nullptr, LobbyMessages::Build(LobbyMessages::In::DelGamerunning{"eve"}));
    EXPECT_EQ(0, hall->FindGame(4)->RunningList->RowCount());
    LobbyMessages::In::Newtour tour;
    tour.TourId = 5;
    tour.Game = 4;
    DispatchLobbyMessage(nullptr, LobbyMessages::Build(tour));
    EXPECT_NE(nullptr, hall->FindTour(5));
    GameHall = savedHall;
}


TEST_F(Hall, MyRunningGameShowsAHintThatBringsItsWindowBackAndGoesWithTheGame) {
    LobbyMessages::In::StartGame start;
    start.Game = 4;
    start.Players = 2;
    start.Seats = {{"me", "1"}, {"bob", "2"}};
    // Starting my own game makes ActiveGame and puts a TGameHint in GameHint.
    hall->StartOwnGame(start);
    ASSERT_NE(nullptr, hall->ActiveGame);
    auto* hint = dynamic_cast<TGameHint*>(hall->GameHint);
    ASSERT_NE(nullptr, hint);
    EXPECT_EQ(hall->ActiveGame, hint->Game());
    // Centred over the lobby (no chat view here), 10 pixels below its top, over the pages.
    EXPECT_EQ((300 - 80) / 2, hint->Left());
    EXPECT_EQ(10, hint->Top());
    EXPECT_EQ(25, hint->ZOrder());
    EXPECT_TRUE(hint->IsShowing());
    hall->ActiveGame->Form->Minimize();
    bool handled = false;
    // Clicking the hint marks the click handled and brings the minimized game window back into
    // view.
    hint->OnClick(hint, 1, 1, handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(hall->ActiveGame->Form->Minimized());
    EXPECT_TRUE(hall->ActiveGame->Form->Visible());
    // Releasing the game removes its hint as well, leaving GameHint null.
    hall->ActiveGame->Release();
    EXPECT_EQ(nullptr, hall->GameHint);
}

TEST_F(Hall, ABarWindowListsItsPicturesAndItsOkButtonClosesIt) {
    // Gives the bar window its bar and OK button positions, which it reads from the layout.
    UseLayout("[Barwindow]\r\nBar=4,4,200,4,boxfont\r\nOK=10,40,false\r\n");
    auto* window = new TBarWindow(1);
    window->AddIcon("Create", "Create");
    window->AddIcon("Join", "Join");
    EXPECT_EQ(2, window->Bar()->TabCount());
    window->Show();
    EXPECT_TRUE(window->Form()->Visible());
    const std::size_t before = windows.windows().size();
    // Clicking OK closes the window, and the fixture's window list shrinks by one.
    window->OkButton()->OnClick(window->OkButton());
    // Gone, its window with it.
    EXPECT_EQ(before - 1, windows.windows().size());
}

TEST_F(Hall, ThePlayerInfoMenuShowsOnlyTheChosenTypesButton) {
    std::vector<std::int32_t> chosen;
    // One menu item per game type, with item 1 standing for type 4. Choosing it passes 4 to the
    // callback and shows only type 4's InfoButton.
    hall->BuildInfoMenu(lobbyPainter, [&](std::int32_t n) { chosen.push_back(n); });
    ASSERT_EQ(hall->Count(), hall->InfoMenu->ItemCount());
    hall->InfoMenu->OnSelect(hall->InfoMenu->GetItem(1), 1, 0);
    EXPECT_EQ((std::vector<std::int32_t>{4}), chosen);
    EXPECT_TRUE(hall->FindGame(4)->InfoButton->Visible());
    EXPECT_FALSE(hall->FindGame(2)->InfoButton->Visible());
    EXPECT_FALSE(hall->FindGame(7)->InfoButton->Visible());
}

}  // namespace

}  // namespace hall_test
