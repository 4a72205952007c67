#include "lobby/windows/Chatform.h"

#include "core/MyError.h"
#include "core/MyTimer.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "lobby/web/Camera.h"
#include "lobby/web/WebViewBars.h"
#include "lobby/windows/Logon.h"
#include "platform/HttpRecording.h"
#include "tests/lobby/windows/ChatformFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace chatform_test {

namespace {

using test::ChatformFixture;
using test::PumpPending;

// The start-up's game registry with the eighteen types and its advent calendar, while a
// test runs.
struct HallAndCalendar {
    HallAndCalendar() {
        for (std::int32_t n = 1; n <= 18; ++n) hall.Register(n);
        GameHall = &hall;
        Calendar = &calendar;
    }
    ~HallAndCalendar() {
        GameHall = nullptr;
        Calendar = nullptr;
    }
    TGames hall;
    TCalendar calendar;
};

std::string Room(std::uint16_t id) { return std::string{char(id & 0xFF), char(id >> 8)}; }

// Everything the window is made of comes from the demo layout, in the order the other
// modules expect to be called in, and the window fits the screen the start-up asks for.
TEST_F(ChatformFixture, FormCreateBuildsEveryElementFromTheDemoLayout) {
    HallAndCalendar started;
    std::vector<std::string> calls;
    LobbyLinks.BuildHallViews = [&](TChatform& f) {
        calls.push_back("hall");
        EXPECT_EQ(f.MenuPage, TChatform::PagePreviews) << "the hall is built with page 2 set";
        // The user list is there with the face and friend icons; the game icons not yet.
        EXPECT_NE(Users, nullptr);
        EXPECT_EQ(UserStats, nullptr);
        EXPECT_EQ(UserIcons->FrameCount(), GameIconBase);
    };
    Make();
    EXPECT_EQ(calls, (std::vector<std::string>{"hall"}));
    // The calendar's places of the lobby: the window, the previews and the people's page.
    EXPECT_EQ(started.calendar.DaySlot(1).Surface, form->Painter);
    EXPECT_EQ(started.calendar.DaySlot(2).Surface, form->Menu2);
    EXPECT_EQ(started.calendar.DaySlot(6).Surface, form->Menu3);
    EXPECT_EQ(started.calendar.DaySlot(3).Surface, nullptr) << "the options window's place";
    EXPECT_EQ(Chatform, form);
    EXPECT_EQ(LobbyPainter, form->Painter);
    EXPECT_EQ(MyApplication->MainForm, form);
    EXPECT_FALSE(form->Visible()) << "the logon shows the window";

    // The window: the picture's size, centred in the work area, round corners.
    EXPECT_EQ(form->Width(), 1000);
    EXPECT_EQ(form->Height(), 720);
    EXPECT_LE(form->Width(), 1024);
    EXPECT_LE(form->Height(), 768);
    EXPECT_LE(form->Height(), windows.workArea().h) << "it fits above a task bar too";
    const platform::Rect work = windows.workArea();
    EXPECT_EQ(form->Left(), work.x + (work.w - 1000) / 2);
    EXPECT_EQ(form->Top(), work.y + (work.h - 720) / 2);
    EXPECT_EQ(form->Painter->Background()->Width(), 1000);

    // Where each element stands, on what, and whether it shows.
    struct Placed {
        const char* name;
        TMygfx* element;
        TMygfx* parent;
        std::int32_t left, top;
        bool visible;
    };
    TMygfx* painter = form->Painter;
    const Placed placed[] = {
        {"Close", form->CloseButton, painter, 962, 6, true},
        {"Minimi", form->MinimiButton, painter, 932, 6, true},
        {"Symbol", form->SymbolButton, painter, 784, 682, true},
        {"Rooms", form->RoomsBar, painter, 16, 438, true},
        {"Menu", form->MenuBar, painter, 16, 106, true},
        {"menu1", form->Menu1, painter, 16, 152, false},
        {"menu1-2", form->Menu1_2, painter, 16, 152, false},
        {"menu2", form->Menu2, painter, 16, 152, false},
        {"menu3", form->Menu3, painter, 16, 152, false},
        {"menu4 pages", form->Menu4[0], painter, 16, 152, false},
        {"menu4 cameras", form->Menu4[1], painter, 16, 152, false},
        {"Htmlbar1", form->WebBars->Bar(1), form->Menu4[0], 8, 12, false},
        {"Htmlbar2", form->WebBars->Bar(2), form->Menu4[0], 8, 12, false},
        {"Option", form->OptionButton, form->Menu3, 520, 246, true},
        {"Users", Users, form->Menu3, 12, 14, true},
        {"UserStats", UserStats, form->Menu3, 208, 14, true},
        {"Userfriends", Userfriends, form->Menu3, 208, 150, true},
        {"UserIgnores", UserIgnores, form->Menu3, 408, 14, true},
        {"UserWeb", form->UserWeb, form->Menu3, 408, 146, false},
        {"Reklame1", form->Banners[0], painter, 16, 40, false},
        {"Reklame2", form->Banners[1], painter, 516, 40, false},
        {"Reklame3", form->Banners[2], painter, 592, 376, false},
        {"Reklame4", form->Banners[3], painter, 792, 376, false},
        {"Chatheader", form->ChatHeader, painter, 592, 108, false},
        {"Chatedit", form->ChatEdit, painter, 18, 687, true},
        {"Chateditbig", form->ChatEditBig, painter, 18, 687, false},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(p.element, nullptr);
        EXPECT_EQ(p.element->Parent(), p.parent);
        EXPECT_EQ(p.element->Left(), p.left);
        EXPECT_EQ(p.element->Top(), p.top);
        EXPECT_EQ(p.element->Visible(), p.visible);
    }
    // The web views: the user page every 300 s, the lobby's page too, the banners never;
    // none but the lobby's page with a scroll bar.
    EXPECT_EQ(form->UserWeb->RefreshSeconds(), 300);
    EXPECT_FALSE(form->UserWeb->HasScrollbar);
    EXPECT_EQ(form->UserWeb->Url(), "/lobby/users.php?{Login}");
    EXPECT_EQ(form->ChatHeader->RefreshSeconds(), 300);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form->Banners[i]->RefreshSeconds(), 0);
        EXPECT_FALSE(form->Banners[i]->HasScrollbar);
        EXPECT_EQ(bool(form->Banners[i]->OnLoaded), i < 2);
        EXPECT_EQ(bool(form->Banners[i]->OnNewWindow), i < 2);
    }

    // The menu bar's five tabs with their captions; the room bar empty, owned by the chat.
    ASSERT_EQ(form->MenuBar->TabCount(), 5);
    const std::vector<std::string> captions{"Games", "Watch", "People", "Pages", "Live"};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(form->MenuBar->GetTab(i)->Caption(), captions[std::size_t(i - 1)]);
    EXPECT_EQ(form->MenuPage, TChatform::PageNone);
    ASSERT_NE(Chat, nullptr);
    EXPECT_EQ(Chat->Bar(), form->RoomsBar);
    EXPECT_EQ(form->RoomsBar->TabCount(), 0);
    for (TGlide* menu : {UserMenus.Full, UserMenus.Guest, UserMenus.Basic, UserMenus.Self, UserMenus.LeaveRoom,
                         UserMenus.LogoffRoom, UserMenus.FriendOnlineFull, UserMenus.FriendOnline,
                         UserMenus.FriendOffline, UserMenus.Unignore}) {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->Owner(), form->Painter);
    }

    // The chat edits take symbols and 200 characters.
    for (TMyedit* edit : {form->ChatEdit, form->ChatEditBig}) {
        EXPECT_TRUE(edit->AllowFonts);
        EXPECT_EQ(edit->MaxLength, 200);
        EXPECT_TRUE(edit->OnKeyDown);
    }
    EXPECT_EQ(form->CurrentChatEdit(), form->ChatEdit);

    // The user icons: 60 faces, the friend icons, one per game type, the guest last.
    EXPECT_EQ(GuestIcon, GameIconBase + 18 + 1);
    EXPECT_EQ(UserIcons->FrameCount(), GuestIcon);
    EXPECT_EQ(UserIcons->GetFrame(0)->Name(), "Gir1_gla.r32");
    EXPECT_EQ(UserIcons->GetFrame(59)->Name(), "Boy5_psy.r32");
    EXPECT_EQ(UserIcons->GetFrame(FriendIconBase - 1)->Name(), "Neutral.r32");
    EXPECT_EQ(UserIcons->GetFrame(GameIconBase)->Name(), "SGame1.r32");
    EXPECT_EQ(UserIcons->GetFrame(GuestIcon - 1)->Name(), "Guest.r32");
    EXPECT_EQ(UserStats->RowCount(), 4 + 18) << "the counts of all, the three kinds and each game type";

    // The rest: the symbol chooser on the symbol font, the banner timer off, the settings.
    ASSERT_NE(form->SymbolChooser, nullptr);
    EXPECT_FALSE(form->SymbolChooser->IsShown());
    EXPECT_EQ(form->SymbolChooser->Font()->Name(), "font99");
    ASSERT_NE(BannerTimer, nullptr);
    EXPECT_FALSE(BannerTimer->GetEnabled());
    EXPECT_EQ(form->ErrorLogPath, scratch / "Errorlog.txt");
    EXPECT_FALSE(form->MessageLog);
    EXPECT_FALSE(SoundEnabled);
    EXPECT_EQ(form->OperatorName, "");
    EXPECT_EQ(form->PrivateColour, 16744576);
    EXPECT_EQ(form->Texts.Closing, "Do you really want to leave the game hall, {1}?");
    EXPECT_EQ(form->Web.UserUrl, "/lobby/users.php?{Login}");
    EXPECT_EQ(ProfileUrl, form->Web.Profileurl);
    EXPECT_EQ(MailUrl, form->Web.Mailurl);
    EXPECT_TRUE(form->History.empty());
    EXPECT_EQ(form->HistoryIndex, 0);

    // The window's places leave the calendar with it.
    Free();
    for (const std::int32_t day : {1, 2, 6}) EXPECT_EQ(started.calendar.DaySlot(day).Surface, nullptr) << day;
    EXPECT_EQ(BannerTimer, nullptr);
}

// The first two banners tell the server when a page shows in them and when one is clicked.
TEST_F(ChatformFixture, BannersReportTheirPagesAndClicks) {
    Connect();
    MakeShown();
    for (TBrowser* banner : form->Banners) {
        banner->Navigate("/banner.php");
        banner->Show();
    }
    ASSERT_EQ(webEngine.views().size(), 4u);
    for (platform::FakeWebView* view : std::vector<platform::FakeWebView*>(webEngine.views())) ASSERT_TRUE(view->finish(60));
    std::vector<std::string> sent = ReceivedSoFar();
    EXPECT_EQ(sent, (std::vector<std::string>{"\x61\x01", "\x61\x02"}));
    for (platform::FakeWebView* view : std::vector<platform::FakeWebView*>(webEngine.views()))
        (void)view->pageNavigates({"http://maker.example/shop", false, true});
    sent = ReceivedSoFar();
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 2, sent.end()), (std::vector<std::string>{"\x62\x01", "\x62\x02"}));
}

TEST_F(ChatformFixture, OptionsGiveTheLogTheSoundTheWebHostAndTheOperator) {
    Options("MessageLog=true\r\nSoundOn=true\r\nwww=http://hall.example\r\nOperator=Quzle\r\n");
    Make();
    EXPECT_TRUE(form->MessageLog);
    EXPECT_TRUE(SoundEnabled);
    SoundEnabled = false;
    EXPECT_EQ(form->WebHost, "http://hall.example");
    EXPECT_EQ(form->Web.Chatheader, "http://hall.example/lobby/start.php?{Login}&{Info}");
    EXPECT_EQ(form->OperatorName, "Quzle");
}

// The lobby with four rooms (the public lobby 300 shown first), connected to a server.
class ChatformRooms : public ChatformFixture {
protected:
    void SetUp() override {
        Connect();
        MakeShown();
        TChat& chat = *Chat;
        ASSERT_TRUE(chat.AddRoom(300, 2, "Lobby", "Forum", 0));
        ASSERT_TRUE(chat.AddRoom(7, 0, "Bob", "Person", 0));
        ASSERT_TRUE(chat.AddRoom(8, 1, "Quzle", "Forum", 0));
        ASSERT_TRUE(chat.AddRoom(9, 3, "Tournament", "Forum", 0));
        ASSERT_TRUE(chat.AddRoom(10, 2, "Dice room", "Forum", 0));
        chat.ShowRoom(1);
        windows.paintAll();
    }
    // A user's click on the tab of that room.
    void ClickRoom(std::int32_t id) { ClickOn(form, form->RoomsBar->GetTabByTag(id)); }
    TChatroom* RoomOf(std::int32_t id) { return Chat->GetRoom(Chat->IndexOfRoom(id) - 1); }
    std::string LastRaw(std::int32_t id) {
        TChatroom* room = RoomOf(id);
        return room->RawLines.empty() ? std::string() : room->RawLines.back();
    }
    // The one-item menus open on the current room's tab: "Chatdelete", "Chatlogoff".
    std::vector<std::string> OpenRoomMenus() {
        std::vector<std::string> open;
        for (const auto& [name, menu] : {std::pair{"Chatdelete", UserMenus.LeaveRoom}, std::pair{"Chatlogoff", UserMenus.LogoffRoom}})
            if (menu->IsOpen() || menu->IsOpening()) {
                open.push_back(name);
                menu->Close();
            }
        return open;
    }
};

std::string Msg(std::uint8_t code, const std::string& body) { return std::string(1, char(code)) + body; }

TEST_F(ChatformRooms, SwitchingLeavesTheOldRoomThenEntersTheNewOne) {
    ClickRoom(7);
    EXPECT_EQ(Chat->CurrentRoom()->RoomId, 7);
    EXPECT_TRUE(RoomOf(7)->View->IsShowing());
    EXPECT_FALSE(RoomOf(300)->View->IsShowing());
    ClickRoom(300);
    // Room 300 is 44, 1 on the wire (low byte first).
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{Msg(32, "\x2C\x01"), Msg(33, Room(7)), Msg(32, Room(7)),
                                                         Msg(33, "\x2C\x01")}));
    EXPECT_TRUE(OpenRoomMenus().empty());
}

TEST_F(ChatformRooms, AFrozenRoomIsLeftForButNotEntered) {
    RoomOf(10)->UsersFrozen = true;
    ClickRoom(10);
    EXPECT_EQ(Chat->CurrentRoom()->RoomId, 10);
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{Msg(32, "\x2C\x01")}));
}

TEST_F(ChatformRooms, TheFirstEntryWritesTheLineOfTheRoomsKindOnce) {
    struct Case {
        std::int32_t room;
        std::string line;  // "" when the kind has none
    };
    const Case cases[] = {
        {7, "You are in a private chat with Bob."},
        {8, "You are in the group room Quzle."},
        {10, "Welcome to Dice room. Be kind to each other!"},
        {9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        ClickRoom(c.room);
        ASSERT_EQ(Chat->CurrentRoom()->RoomId, c.room);
        const std::string raw = LastRaw(c.room);
        if (c.line.empty())
            EXPECT_EQ(raw, "");
        else
            EXPECT_EQ(raw, "0\x01" "8355711\x01" + c.line);
        const std::size_t lines = RoomOf(c.room)->RawLines.size();
        ClickRoom(300);
        ClickRoom(c.room);
        EXPECT_EQ(RoomOf(c.room)->RawLines.size(), lines) << "only the first entry writes it";
    }
}

TEST_F(ChatformRooms, AClickOnTheCurrentRoomsTabOffersToLeaveItAndSendsNothing) {
    struct Case {
        std::int32_t room;
        std::vector<std::string> menus;
    };
    const Case cases[] = {{7, {"Chatdelete"}}, {8, {"Chatdelete"}}, {9, {"Chatlogoff"}}, {10, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        ClickRoom(c.room);
        const std::size_t sent = ReceivedSoFar().size();
        EXPECT_TRUE(OpenRoomMenus().empty());
        ClickRoom(c.room);
        EXPECT_EQ(OpenRoomMenus(), c.menus);
        EXPECT_EQ(ReceivedSoFar().size(), sent);
        EXPECT_EQ(Chat->CurrentRoom()->RoomId, c.room);
    }
}

// Banners are asked for by the user's clicks at most once per interval of the server, on the
// timer clock; a switch the program makes never asks.
TEST_F(ChatformRooms, UserClicksAskForBannersOncePerIntervalAndProgramSwitchesNever) {
    const std::string banner1 = Msg(85, "\x01"), banner2 = Msg(85, "\x02");
    ClickRoom(7);
    EXPECT_EQ(ReceivedSoFar().size(), 2u) << "no interval from the server yet: no banners";
    form->BannerInterval = 30;
    ClickRoom(8);
    std::vector<std::string> sent = ReceivedSoFar();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[2], banner1);
    EXPECT_EQ(sent[3], banner2);
    EXPECT_EQ(sent[4], Msg(32, Room(7)));
    Advance(29000);
    ClickRoom(10);
    sent = ReceivedSoFar();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), banner1), 1) << "within the interval";
    Advance(2000);
    form->RoomsBar->SelectTab(form->RoomsBar->IndexOfTag(300));
    sent = ReceivedSoFar();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), banner1), 1) << "the program's switch asks for none";
    EXPECT_EQ(Chat->CurrentRoom()->RoomId, 300);
    ClickRoom(7);
    sent = ReceivedSoFar();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), banner1), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), banner2), 2);
    // The banner timer asks as well, and counts as a request.
    BannerTimer->SetInterval(60000);
    BannerTimer->SetEnabled(true);
    Advance(60000);
    ClickRoom(8);
    sent = ReceivedSoFar();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), banner1), 3);
}

TEST_F(ChatformRooms, ARoomWithACameraBringsTheFirstActiveCameraIntoView) {
    form->WebBars->Rebuild({2, {{"Studio", "Forum", "/studio.jpg", 0, "/studio.php"},
                                {"Stage", "Forum", "/stage.jpg", 0, "/stage.php"}}},
                           false);
    form->WebBars->Pages(2)[1].Camera->SetOn(true);
    RoomOf(8)->Extra = 1;
    ClickRoom(7);
    EXPECT_EQ(form->MenuPage, TChatform::PageNone) << "a room without a camera";
    ClickRoom(8);
    EXPECT_EQ(form->MenuPage, TChatform::PageWebBar2);
    EXPECT_EQ(form->MenuBar->Selected(), 5);
    TBar* bar = form->WebBars->Bar(2);
    EXPECT_EQ(bar->Selected(), 2);
    EXPECT_TRUE(bar->IsShowing());
    EXPECT_EQ(bar->Parent(), form->Menu4[1]);
    EXPECT_TRUE(form->WebBars->Pages(2)[1].Camera->Shown());
    EXPECT_FALSE(form->WebBars->Pages(2)[0].Camera->Shown());
}

// The server's banners: each slot shows its page; a new banner in slot 2 counts as a
// request (a user's click right after asks for none) and restarts the rotation.
TEST_F(ChatformRooms, TheServersBannersShowInTheirSlotsAndSlotTwoRestartsTheRotation) {
    namespace In = LobbyMessages::In;
    form->SetBannerInterval(In::Bannerinterval{30});
    EXPECT_EQ(form->BannerInterval, 30);
    form->SetBannerRotation(In::BannerTimerinterval{2});
    EXPECT_EQ(BannerTimer->GetInterval(), 120000);
    form->SetBannerRotation(In::BannerTimerinterval{std::int64_t(1) << 60});
    EXPECT_EQ(BannerTimer->GetInterval(), 24 * 60 * 60000) << "an odd figure stays a day";
    form->SetBannerRotation(In::BannerTimerinterval{2});

    for (const std::uint8_t slot : {0, 5}) form->ShowBanner(In::Getbanner{slot, "/nowhere.php"});
    for (TBrowser* banner : form->Banners) EXPECT_FALSE(banner->Wanted());
    for (const std::uint8_t slot : {1, 3, 4}) {
        SCOPED_TRACE(int(slot));
        form->ShowBanner(In::Getbanner{slot, "/banner" + std::to_string(slot) + ".php"});
        EXPECT_EQ(form->Banners[slot - 1u]->Url(), "/banner" + std::to_string(slot) + ".php");
        EXPECT_TRUE(form->Banners[slot - 1u]->Wanted());
    }
    EXPECT_FALSE(form->LastBannerRequest) << "only slot 2 counts";
    EXPECT_FALSE(BannerTimer->GetEnabled());

    Advance(1000);
    form->ShowBanner(In::Getbanner{2, "/banner2.php"});
    EXPECT_TRUE(form->Banners[1]->Wanted());
    EXPECT_EQ(form->LastBannerRequest, GetMilliseconds());
    ASSERT_TRUE(BannerTimer->GetEnabled());
    ClickRoom(7);
    // The rotation counts from the new banner: a minute later it has not asked yet.
    Advance(60000);
    form->ShowBanner(In::Getbanner{2, "/banner2.php"});
    Advance(100000);
    const std::string banner1 = Msg(0x55, "\x01");
    std::vector<std::string> sent = ReceivedSoFar();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), banner1), 0) << "neither the click nor the rotation asked";
    Advance(21000);
    sent = ReceivedSoFar();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), banner1), 1) << "two minutes after the last banner";
}

// The server's menu, web-bar, camera and room choices.
TEST_F(ChatformRooms, TheServerSwitchesMenuPagesWebBarsCamerasAndRooms) {
    namespace In = LobbyMessages::In;
    for (const std::uint8_t tab : {0, 6}) {
        form->SetMenu(In::Setmenu{tab});
        EXPECT_EQ(form->MenuPage, TChatform::PageNone) << int(tab);
    }
    form->SetMenu(In::Setmenu{4});
    EXPECT_EQ(form->MenuPage, TChatform::PageWebBar1);

    // Bar 3 is no bar; bar 1's new pages show at once, as its page is on the screen.
    form->RebuildWebBar(In::Gethtml{3, {{"News", "Forum", "/news.php", 0, ""}}});
    EXPECT_EQ(form->WebBars->Bar(1)->TabCount(), 0);
    EXPECT_EQ(form->WebBars->Bar(2)->TabCount(), 0);
    form->RebuildWebBar(In::Gethtml{1, {{"News", "Forum", "/news.php", 0, ""}, {"Studio", "Forum", "/s.jpg", 0, "/s.php"}}});
    ASSERT_EQ(form->WebBars->Pages(1).size(), 2u);
    EXPECT_TRUE(form->WebBars->Pages(1)[0].View->Wanted());
    form->RebuildWebBar(In::Gethtml{2, {{"Stage", "Forum", "/stage.jpg", 0, "/stage.php"}}});
    EXPECT_FALSE(form->WebBars->Bar(2)->IsShowing()) << "bar 2's page is not on the screen";

    for (const std::uint8_t on : {1, 0, 1}) {
        form->SetCameras(In::Camerastate{on});
        EXPECT_EQ(form->WebBars->Pages(1)[1].Camera->On(), on == 1);
        EXPECT_EQ(form->WebBars->Pages(2)[0].Camera->On(), on == 1);
    }

    // A room whose tab is not selected is entered; the current one is only shown again.
    ReceivedSoFar();
    form->GotoChatroom(In::Gotochatroom{7});
    EXPECT_EQ(Chat->CurrentRoom()->RoomId, 7);
    form->GotoChatroom(In::Gotochatroom{7});
    form->GotoChatroom(In::Gotochatroom{4711});
    EXPECT_EQ(Chat->CurrentRoom()->RoomId, 7);
    const std::vector<std::string> sent = ReceivedSoFar();
    std::vector<std::string> rooms;
    for (const std::string& m : sent)
        if (m[0] == 32 || m[0] == 33) rooms.push_back(m);
    EXPECT_EQ(rooms, (std::vector<std::string>{Msg(32, "\x2C\x01"), Msg(33, Room(7))}));
}

// Each page closes before the next opens, with the game hall told in that order; the tab of
// the page on the screen does nothing, and none closes what is open.
TEST_F(ChatformFixture, MenuPagesCloseTheOldPageBeforeTheNewOneOpens) {
    std::vector<std::string> log;
    LobbyLinks.HallPage = [&](bool open) { log.push_back(open ? "hall open" : "hall close"); };
    LobbyLinks.HallPreviews = [&](bool open) { log.push_back(open ? "previews open" : "previews close"); };
    Make();
    form->WebBars->Rebuild({1, {{"News", "Forum", "/news.php", 0, ""}}}, false);
    TBrowser* news = form->WebBars->Pages(1)[0].View;
    const auto shown = [&] {
        std::string s;
        for (const auto& [name, e] : std::vector<std::pair<const char*, TMygfx*>>{
                 {"1", form->Menu1}, {"2", form->Menu2}, {"3", form->Menu3}, {"4", form->Menu4[0]}, {"5", form->Menu4[1]},
                 {"b1", form->WebBars->Bar(1)}, {"b2", form->WebBars->Bar(2)}})
            if (e->IsShowing()) s += std::string(s.empty() ? "" : " ") + name;
        // A web view shows once its page has loaded; what counts here is that it was asked to.
        return s + (form->UserWeb->Wanted() ? " u" : "") + (news->Wanted() ? " news" : "");
    };
    struct Step {
        std::int32_t tab;  // 0: none
        std::int32_t page;
        std::vector<std::string> calls;
        std::string shown;
    };
    const Step steps[] = {
        // The first tab is held down from the start, yet no page shows under it: it opens.
        {1, 1, {"hall open"}, "1"},
        {1, 1, {}, "1"},
        {2, 2, {"hall close", "previews open"}, "2"},
        {3, 3, {"previews close"}, "3 u"},
        {4, 4, {}, "4 b1 news"},
        // The second bar has no tab yet: nothing of it shows.
        {5, 5, {}, ""},
        {2, 2, {"previews open"}, "2"},
        {0, 0, {"previews close"}, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tab);
        log.clear();
        form->SelectMenu(step.tab ? form->MenuBar->GetTab(step.tab) : nullptr);
        EXPECT_EQ(form->MenuPage, step.page);
        EXPECT_EQ(log, step.calls);
        EXPECT_EQ(shown(), step.shown);
    }
}

std::string Param(const std::string& line, const std::string& name) {
    const std::string open = "<Parameter:" + name + ">", close = "</Parameter:" + name + ">";
    const std::size_t at = line.find(open);
    if (at == std::string::npos) return "(none)";
    const std::size_t from = at + open.size();
    return line.substr(from, line.find(close, from) - from);
}

// The logon window, made first as the start-up makes it, on a recording web client.
struct LogonWindow {
    explicit LogonWindow(platform::HeadlessWindowSystem& windows) {
        form = CreateLogon(http);
        form->Show();
        windows.activate(form->Window());
        painter = form->Painter();
    }
    ~LogonWindow() { FreeObject(form); }
    platform::HttpRecording http;
    TLogon* form;
    TPaint* painter;
};

// Errors end up in one place: a record in the log and one box, on the logon window while it
// is on the screen and on the lobby after; errors that come while the box is open are only
// logged.
TEST_F(ChatformFixture, HandleErrorLogsAndShowsOneBoxOnTheWindowOnTheScreen) {
    LogonWindow logon(windows);
    Make();
    struct Case {
        const char* name;
        bool logonShown;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"a call while the logon shows", true, [this] { form->HandleError(nullptr, "first failure"); }},
        {"a timer handler's failure, the lobby on the screen", false,
         [this] {
             auto* timer = new TMyTimer();
             timer->SetInterval(10);
             timer->OnTimer = [](TMyTimer* t) {
                 FreeObject(t);
                 throw Exception("first failure");
             };
             timer->SetEnabled(true);
             Advance(11);
         }},
        {"a platform callback's failure", false,
         [] { platform::ReportCallbackError("posted call", std::make_exception_ptr(Exception("first failure"))); }},
    };
    std::size_t records = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.logonShown) {
            logon.form->Hide();
            form->Show();
        }
        TPaint* expected = c.logonShown ? logon.painter : form->Painter;
        TPaint* other = c.logonShown ? form->Painter : logon.painter;
        bool answered = false;
        Later([&] {
            const std::vector<TMsgform*> boxes = Boxes(expected);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(Boxes(other).empty());
            EXPECT_EQ(boxes[0]->Text()->Text(), "first failure");
            EXPECT_EQ(boxes[0]->Caption()->Text(), "Error");
            EXPECT_TRUE(form->ErrorBoxOpen());
            // Meanwhile another failure: logged, and no second box.
            form->HandleError(nullptr, "second failure");
            EXPECT_EQ(Boxes(expected).size(), 1u);
            ClickOn(expected->Form(), boxes[0]->Button(mbOk));
            answered = true;
        });
        c.fail();
        if (!answered) PumpPending();  // no box waited: the check runs now, while its locals live
        EXPECT_TRUE(answered);
        EXPECT_FALSE(form->ErrorBoxOpen());
        EXPECT_TRUE(Boxes(expected).empty());
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), records + 2);
        EXPECT_EQ(lines[records].rfind("<Description>first failure</Description><Version>Tavaline7.07.01</Version><Stack>", 0), 0u)
            << lines[records];
        EXPECT_EQ(lines[records + 1].rfind("<Description>second failure</Description>", 0), 0u);
        records += 2;
    }
}

// The record names the client's state: the drawing counters, the time, the program folder
// with the free space of the root and of the folder's own file system, the options, the
// game in play, the machine and the client's language and depth.
TEST_F(ChatformFixture, ErrorRecordsCarryTheClientsFactsInOrder) {
    Make();
    // My own game of Yatzy at level "Pro" to 3, the second of two seats.
    std::filesystem::copy_file(TAV_BINARY_DIR "/data/Data4.pac", scratch / "Data4.pac");
    HallAndCalendar started;
    TGame& yatzy = *started.hall.FindGame(4);
    yatzy.Name = "Yatzy";
    yatzy.GameClass = MakeGame<TBareGame>;
    yatzy.PlayerClass = MakePlayer<TBasePlayer>;
    yatzy.MaxPlayers = 2;
    TBaseGame* game = started.hall.CreateGame(yatzy, 2, 2, 7, 3, "Pro", 0);
    ASSERT_NE(game, nullptr);
    game->GetPlayer(1)->Name = "Alice";
    game->GetPlayer(2)->Name = "Bob";
    OptionBits = 0x2A;
    LanguageCode = "en";
    ErrorLines = {"Ontimer event: 1234"};
    struct Case {
        const char* mount;
        std::vector<std::string> free;  // the free-space parameters
    };
    const Case cases[] = {{"/", {"C: Free"}}, {"/srv", {"C: Free", "/srv: Free"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount);
        storage.mount = c.mount;
        TMyError error;
        error.Description = "probe";
        form->AddErrorInfo(error);
        EXPECT_EQ(error.Version, "Tavaline7.07.01");
        std::vector<std::string> names = error.ParameterNames();
        std::vector<std::string> expected{"Createoffset", "Clienttime", "Path"};
        expected.insert(expected.end(), c.free.begin(), c.free.end());
        for (const char* name : {"Options", "Playing.Game", "Playing.Level", "Playing.Matchlength", "Playing.Players",
                                 "Playing.PlayerNo", "Playing.Player1", "Playing.Player2", "System.Graphicscard0", "Screen.Width",
                                 "Screen.Height", "Screen.Monitors", "Screen.Depth", "System.OS", "System.Language",
                                 "System.Keyboard", "System.Memory"})
            expected.push_back(name);
        if (std::string(c.mount) == "/") expected.push_back("Errorlog1");
        for (const char* name : {"Client.Language", "Client.bpp", "ComputerID"}) expected.push_back(name);
        EXPECT_EQ(names, expected);
        const std::string line = LogLines().back();
        EXPECT_EQ(Param(line, "Path"), scratch.Path());
        EXPECT_EQ(Param(line, "C: Free"), "5000");
        EXPECT_EQ(Param(line, "/srv: Free"), std::string(c.mount) == "/" ? "(none)" : "7000");
        EXPECT_EQ(Param(line, "Options"), "$2A");
        for (const auto& [name, value] : {std::pair{"Playing.Game", "Yatzy"}, std::pair{"Playing.Level", "Pro"},
                                          std::pair{"Playing.Matchlength", "3"}, std::pair{"Playing.Players", "2"},
                                          std::pair{"Playing.PlayerNo", "2"}, std::pair{"Playing.Player1", "Alice"},
                                          std::pair{"Playing.Player2", "Bob"}})
            EXPECT_EQ(Param(line, name), value) << name;
        EXPECT_EQ(Param(line, "Client.Language"), "en");
        EXPECT_EQ(Param(line, "Client.bpp"), "32");
        EXPECT_EQ(Param(line, "ComputerID"), std::to_string(GetComputerId()));
    }
    EXPECT_TRUE(ErrorLines.empty());
}

// One report travels at a time, and the acknowledgement takes out the line that went, even
// when the log has changed meanwhile; without a connection the log only grows.
TEST_F(ChatformFixture, ErrorReportsGoOneAtATimeAndTheAcknowledgedLineLeaves) {
    Make();
    for (const char* d : {"one", "two"}) {
        TMyError error;
        error.Description = d;
        form->AddErrorInfo(error);
    }
    ASSERT_EQ(LogLines().size(), 2u);
    EXPECT_EQ(form->ReportInFlight(), "") << "nothing goes while not connected";

    Connect();
    form->SendFirstError();
    const std::vector<std::string> log = LogLines();
    std::vector<std::string> sent = ReceivedSoFar();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "\x07" + log[0]);
    // A new record while one is in flight waits.
    TMyError three;
    three.Description = "three";
    form->AddErrorInfo(three);
    form->SendFirstError();
    EXPECT_EQ(ReceivedSoFar().size(), 1u);

    // Another copy of the client put a line in front meanwhile.
    const std::string third = LogLines().at(2);
    std::ofstream(scratch / "Errorlog.txt", std::ios::binary | std::ios::trunc)
        << "<Description>other</Description>\r\n" << log[0] << "\r\n" << log[1] << "\r\n" << third << "\r\n";
    form->ErrorAcknowledged();
    std::vector<std::string> now = LogLines();
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], "<Description>other</Description>");
    EXPECT_EQ(now[1], log[1]);
    sent = ReceivedSoFar();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], "\x07<Description>other</Description>");
    for (int i = 0; i < 3; ++i) form->ErrorAcknowledged();
    EXPECT_FALSE(std::filesystem::exists(scratch / "Errorlog.txt")) << "every record went";
    EXPECT_EQ(ReceivedSoFar().size(), 4u);
    form->ErrorAcknowledged();
    EXPECT_EQ(ReceivedSoFar().size(), 4u) << "an acknowledgement of nothing sends nothing";
}

// Showing the lobby takes the logon window off the screen and makes a lost connection
// offer the restart.
TEST_F(ChatformFixture, ShowingTheLobbyHidesTheLogonAndArmsTheRestartOffer) {
    Connect();
    LogonWindow logon(windows);
    int offers = 0;
    LobbyLinks.OfferRestart = [&](TMyclientsocket*) { ++offers; };
    Make();
    form->Show();
    EXPECT_FALSE(logon.form->Visible());
    ASSERT_TRUE(net->OnDisconnected);
    net->OnDisconnected(nullptr);
    EXPECT_EQ(offers, 1);
}

// The close question: No leaves everything as it was; Yes closes the logon window and the
// connection in order, and the process ends only once the connection has gone, after the
// changed files were written.
TEST_F(ChatformFixture, TheCloseQuestionEndsTheProgramOnlyAfterTheOrderlyClose) {
    Connect();
    LogonWindow logon(windows);
    logon.form->Hide();
    SessionName = "Anna";
    MakeShown();
    for (const std::uint8_t answer : {mbNo, mbYes}) {
        SCOPED_TRACE(answer == mbYes ? "Yes" : "No");
        bool asked = false;
        Later([&] {
            const std::vector<TMsgform*> boxes = Boxes(form->Painter);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0]->Text()->Text(), "Do you really want to leave the game hall, Anna?");
            EXPECT_EQ(boxes[0]->Caption()->Text(), GetLangTextDef("Message", "System", "System"));
            EXPECT_EQ(boxes[0]->Default(), mbYes);
            asked = true;
            // The press on the close button asked; the user lets go, then answers.
            windows.releaseButton(platform::MouseButton::Left);
            ClickOn(form, boxes[0]->Button(answer));
        });
        const TRect& close = form->CloseButton->AbsRect();
        windows.mouseDown(form->Window(), {close.Left + 4, close.Top + 4});
        if (!asked) PumpPending();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(form->Visible()) << "the window never closes by itself";
        EXPECT_TRUE(exits.empty());
        if (answer == mbNo) {
            EXPECT_EQ(net->GetState(), TClient::Connected);
        }
    }
    EXPECT_FALSE(logon.form->Visible()) << "the logon window went off the screen, the loop runs on";
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(net->GetState(), TClient::Closed);
    // Asking again while the close is under way asks nothing.
    form->Close();
    EXPECT_TRUE(Boxes(form->Painter).empty());
    ASSERT_TRUE(test::PumpUntil([&] { return server->Take().clientClosed && net->Socket()->Handle() == 0; }))
        << "the server got the close and closed its side";
    EXPECT_TRUE(exits.empty());
    Advance(101);
    EXPECT_TRUE(exits.empty()) << "a short wait before the end";
    Advance(101);
    EXPECT_EQ(exits, (std::vector<std::string>{"flush", "exit 0"}));
}

TEST_F(ChatformFixture, WithoutAConnectionYesEndsTheProgramAtOnce) {
    MakeShown();
    Later([&] {
        const std::vector<TMsgform*> boxes = Boxes(form->Painter);
        ASSERT_EQ(boxes.size(), 1u);
        ClickOn(form, boxes[0]->Button(mbYes));
    });
    form->Close();
    Advance(101);
    EXPECT_EQ(exits, (std::vector<std::string>{"flush", "exit 0"}));
}

// The logon's Done: the lobby's main page on its start address; boxes of the server's
// messages on the logon window while it is on the screen, else on the lobby.
TEST_F(ChatformFixture, TheMainPageShowsAndServerBoxesGoOnTheWindowOnTheScreen) {
    Make();
    form->ShowChatHeader();
    EXPECT_EQ(form->ChatHeader->Url(), form->Web.Chatheader);
    EXPECT_TRUE(form->ChatHeader->Wanted());
    {
        LogonWindow logon(windows);
        EXPECT_EQ(form->BoxPainter(), logon.painter);
        logon.form->Hide();
        EXPECT_EQ(form->BoxPainter(), form->Painter);
    }
    EXPECT_EQ(form->BoxPainter(), form->Painter);
}

}  // namespace

}  // namespace chatform_test
