/*
 * Tests the window that shows per-type game statistics. The fixture registers two types in its own
 * TGames hall and installs the hall as GameHall. Type 4 has statistics over 10 games, and type 2
 * has none. ShowInfo creates, shows, activates and paints the window through the fixture's
 * headless windows. The destructor frees the window and resets GameHall and InfoformLinks, so no
 * global points into a finished test. The tests check the labels, the three bars and how they are
 * painted, which type shows first, the menu links, and the close button.
 */
#include "lobby/windows/Infoform.h"

#include "gfx/Components.h"
#include "lobby/hall/Games.h"
#include "lobby/windows/Chatform.h"
#include "tests/lobby/windows/ChatformFixture.h"

#include <gtest/gtest.h>

namespace infoform_test {

namespace {

class InfoformTest : public test::ChatformFixture {
protected:
    InfoformTest() {
        TGame& yatzy = hall.Register(4);
        yatzy.Name = "Yatzy";
        // As the test below shows, Stat4 and Stat5 fill the place and score labels, Stat1 to Stat3
        // the three bar positions, and StatTotal both the games label and every bar's maximum.
        yatzy.Stat4 = 12;
        yatzy.Stat5 = 1530;
        yatzy.Stat1 = 6;
        yatzy.Stat2 = 3;
        yatzy.Stat3 = 1;
        yatzy.StatTotal = 10;
        TGame& ludo = hall.Register(2);
        ludo.Name = "Ludo";
        ludo.Stat4 = 3;
        ludo.Stat5 = 40;
        // A StatTotal of 0 gives the bars a maximum of zero, and each must then show a length of
        // 0.
        ludo.StatTotal = 0;
        GameHall = &hall;
    }
    ~InfoformTest() override {
        if (Infoform) FreeObject(Infoform);
        GameHall = nullptr;
        InfoformLinks = {};
    }
    TInfoform* ShowInfo() {
        CreateInfoform();
        Infoform->Show();
        windows.activate(Infoform->Window());
        windows.paintAll();
        return Infoform;
    }
    TGames hall;
};

TEST_F(InfoformTest, AGameTypesStatisticsFillTheLabelsAndTheBars) {
    ShowInfo();
    Infoform->Showgame(4);
    EXPECT_EQ(Infoform->GameName->Text(), "Yatzy");
    EXPECT_EQ(Infoform->Placevalue->Text(), "12");
    EXPECT_EQ(Infoform->Scorevalue->Text(), "1530");
    EXPECT_EQ(Infoform->Gamesvalue->Text(), "10");
    const std::int32_t positions[] = {6, 3, 1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TProgress* bar = Infoform->Bars[std::size_t(i)];
        EXPECT_EQ(bar->Max, 10);
        EXPECT_EQ(bar->Position(), positions[i]);
        EXPECT_EQ(bar->Direction(), TProgress::GrowUp);
        // The drawn length comes from ProgressLength over the bar's own height, e.g. position 6
        // out of 10 for the first bar.
        EXPECT_EQ(bar->Shown(), ProgressLength(bar->Height(), positions[i], 10));
    }
    // The bars grow from the bottom: the top of the won bar shows the window's picture.
    windows.paintAll();
    const platform::PixelImage& shown = platform::HeadlessWindowSystem::of(Infoform->Window()).shown();
    // The first two integers of the Info layout's Columns entry are the left and top of the first
    // bar, with 0 if an entry is absent.
    TLayoutEntry columns("Info", "Columns");
    const std::int32_t left = columns.NextInt(0), top = columns.NextInt(0);
    const std::int32_t bottom = top + Infoform->Bars[0]->Height();
    const TMybitmap* back = Infoform->Painter->Background();
    // The first bar is filled 6 out of 10 from the bottom, so just below its top the background
    // shows, while just above its bottom the bar covers it.
    EXPECT_EQ(shown.at(left + 5, top + 2), back->Pixel(left + 5, top + 2));
    EXPECT_NE(shown.at(left + 5, bottom - 2), back->Pixel(left + 5, bottom - 2));
}

TEST_F(InfoformTest, ShowingTheWindowShowsTheFirstRegisteredTypeAndATypeWithoutGamesHasEmptyBars) {
    ShowInfo();
    EXPECT_EQ(Infoform->GameName->Text(), "Ludo");  // number 2 comes before 4
    EXPECT_EQ(Infoform->Gamesvalue->Text(), "0");
    for (TProgress* bar : Infoform->Bars) EXPECT_EQ(bar->Shown(), 0);
    Infoform->Showgame(17);  // not registered: nothing changes
    EXPECT_EQ(Infoform->GameName->Text(), "Ludo");
}

TEST_F(InfoformTest, TheHallsMenuGetsThePainterAndChoosesTheTypeOnShow) {
    TPaint* menuPainter = nullptr;
    std::function<void(std::int32_t)> handler;
    std::vector<std::int32_t> selected;
    // The captured painter and handler let the test play the menu's part: the handler is what
    // shows a chosen type in the window.
    InfoformLinks.BuildInfoMenu = [&](TPaint* p, std::function<void(std::int32_t)> h) {
        menuPainter = p;
        handler = std::move(h);
    };
    // Showing the window asks for a type through SelectInfoType, and forwarding it to the handler
    // completes that path.
    InfoformLinks.SelectInfoType = [&](std::int32_t n) {
        selected.push_back(n);
        handler(n);
    };
    ShowInfo();
    EXPECT_EQ(menuPainter, Infoform->Painter);
    EXPECT_EQ(selected, (std::vector<std::int32_t>{2}));
    handler(4);  // the menu's choice
    EXPECT_EQ(Infoform->GameName->Text(), "Yatzy");
}

// The client's own links: the window gets the hall's menu with a button per type, of which
// only the chosen type's shows.
TEST_F(InfoformTest, TheClientsHallGivesTheWindowItsMenuOfTypes) {
    // InstallHallLinks replaces these global link sets, so they are copied here and put back at
    // the end for later tests.
    const TLobbyLinks savedLobbyLinks = LobbyLinks;
    const THallLinks savedHallLinks = HallLinks;
    const TUserListLinks savedUserListLinks = UserListLinks;
    InstallHallLinks();
    ShowInfo();
    TGame* ludo = hall.FindGame(2);
    TGame* yatzy = hall.FindGame(4);
    ASSERT_NE(ludo->InfoButton, nullptr);
    ASSERT_NE(yatzy->InfoButton, nullptr);
    EXPECT_EQ(Infoform->GameName->Text(), "Ludo");
    EXPECT_TRUE(ludo->InfoButton->Visible());
    EXPECT_FALSE(yatzy->InfoButton->Visible());
    hall.SelectInfoType(4);  // the menu's choice
    EXPECT_EQ(Infoform->GameName->Text(), "Yatzy");
    EXPECT_EQ(Infoform->Scorevalue->Text(), "1530");
    EXPECT_FALSE(ludo->InfoButton->Visible());
    EXPECT_TRUE(yatzy->InfoButton->Visible());
    // The hall's info buttons are released before the links they were built with are restored.
    hall.FreeViews();
    LobbyLinks = savedLobbyLinks;
    HallLinks = savedHallLinks;
    UserListLinks = savedUserListLinks;
}

TEST_F(InfoformTest, TheCloseButtonCloses) {
    ShowInfo();
    ClickOn(Infoform, Infoform->CloseButton);
    EXPECT_FALSE(Infoform->Visible());
}

}  // namespace

}  // namespace infoform_test
