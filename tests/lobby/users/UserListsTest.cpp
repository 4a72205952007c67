/*
 * Tests the lobby's user lists on a headless 640 x 480 window: name lookups, ignore and contact
 * checks, date parsing, the statistics list, the menus each kind of row opens, and the messages,
 * boxes and web windows each user action produces. The fixture builds a font, pictures, layout and
 * language files, the icon list, the lists and the menus before each test, and its destructor
 * clears every global it set so the next test starts alike. Tests that need the network call
 * Connect first and then read each batch the client sent through Sent, which ends every batch with
 * a ping. Menus open through real clicks placed from a list's rectangle and row height.
 */
#include "lobby/users/UserLists.h"

#include "core/Exception.h"
#include "core/MyIni.h"
#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/User.h"
#include "lobby/web/Browser.h"
#include "lobby/web/Webform.h"
#include "platform/EventLoop.h"
#include "platform/FakeWebEngine.h"
#include "platform/VirtualKeys.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace user_lists_test {

namespace {

namespace Out = LobbyMessages::Out;
using std::string_literals::operator""s;

// Glyph height of the test font, used for its glyph table below.
constexpr int kFontHeight = 8;
// Row height that the anchor checks assume; it must agree with the rows of 10 pixels the layout
// gives the lists.
constexpr int kRowHeight = 10;
// Game types the icons and statistics are built for: the fixture adds one icon frame per type
// between GameIconBase and GuestIcon, and UserStats gets one row per type after its four kind
// rows, 4 + 18 = 22 rows.
constexpr std::int32_t kGameTypes = 18;

// The graphics tests' clock drives the timers here too; set before the graphics layer
// starts, since other tests of this program put their own clock in.
struct GfxClockFirst {
    // UserListsTest lists this struct before HeadlessGfx, and C++ builds bases in the order they
    // are listed, so the clock is in place before the graphics layer starts.
    GfxClockFirst() { ResetMainTimer({&test::GfxClock(), false}); }
};

// Every character one pixel wide.
void AddTestFont(const std::string& name) {
    // The font registry is global and outlives one test, so each fixture after the first finds the
    // font and returns here.
    if (EnsureFonts().FindFont(name)) return;
    std::map<unsigned char, int> advances;
    // Codes 33 to 255 make 223 characters, the count passed to FromEntry; the glyph data holds 223
    // x kFontHeight pixels.
    for (int c = 33; c <= 255; ++c) advances[static_cast<unsigned char>(c)] = 1;
    EnsureFonts().Add(TMyfont::FromEntry(
        name, 223, kFontHeight, test::F32Body(1, advances, std::vector<std::uint32_t>(223 * kFontHeight, 0x00FFFFFF))));
}

// The lobby's lists and menus on a 640 x 480 window: "Users" at (0, 0), the friends at
// (300, 0), the ignored users at (450, 0), rows of 10 pixels; the chat's room bar and
// rooms below them; the logged-on user "Me", a member.
class UserListsTest : public GfxClockFirst, public test::HeadlessGfx {
protected:
    UserListsTest() {
        AddTestFont("ulfont");
        // Every picture the lists, the menu frame, the message box and the web window load by
        // name, each a plain colour of the given size.
        std::vector<Picture> pictures{Solid("0_Message.r32", 300, 120, 0x00203040), Solid("uicon.r32", 6, 6, 0x00900000),
                                      Solid("Glide.r32", 400, 200, 0x00102030), Solid("Listbar.r32", 8, 12, 0x00404040),
                                      Solid("forumon.r32", 20, 12, 0x00808080), Solid("forumof.r32", 20, 12, 0x00818181),
                                      Solid("Webwindow.r32", 400, 400, 0x00406080)};
        // The message box's buttons, each in an on and an off picture.
        for (const char* name : {"Ok", "Yes", "No"}) {
            pictures.push_back(Solid("0_mb"s + name + "on.r32", 64, 20, 0x00A0A0A0));
            pictures.push_back(Solid("0_mb"s + name + "of.r32", 64, 20, 0x00808080));
        }
        // Each menu item and list button, again in an on and an off picture.
        for (const char* name : {"Listup", "Listdo", "Barle", "Barrig", "Blink", "Info", "Rum21", "Ignore", "Friend",
                                 "Person", "Forum", "PeekWin", "Perdel", "Friendmail", "Friendoff", "Ignoreoff", "Close"}) {
            pictures.push_back(Solid(name + "on.r32"s, 12, 10, 0x00505050));
            pictures.push_back(Solid(name + "of.r32"s, 12, 10, 0x00515151));
        }
        // All pictures go into one pack, opened before any list or menu is made.
        OpenPictures("users.pac", pictures);
        // Positions here must agree with ClickRow's arithmetic and the anchor checks: Users at the
        // origin, Userfriends at x 300, UserIgnores at x 450, each with rows of 10 pixels.
        layout_ = TInifile::CreateFromStream(test::ToBytes(
            "[Chat]\r\nUsers=ulfont,0,0,200,10\r\nUserscolwidths=100,20\r\n"
            "UserStats=ulfont,150,0,200,10\r\nUserStatscolwidths=20,40\r\n"
            "Userfriends=ulfont,300,0,100,10\r\nUserfriendscolwidths=100,20,20\r\n"
            "UserIgnores=ulfont,450,0,100,10\r\nUserIgnorescolwidths=100,20\r\n"
            "Chat=ulfont,0,300,100,10\r\nChatcolwidths=200\r\nChatusers=ulfont,300,300,100,10\r\n"
            "Chatuserscolwidths=100\r\nRooms=0,260,400,4,ulfont\r\nWeb=0,0,100,100,16777215,false,true\r\n"
            "[Glide]\r\nFramewidth=2\r\nFont=ulfont\r\n"
            "[Message]\r\n0_Messagetext=10,10,290,0,0,ulfont\r\n0_From=10,40,0,0,0,ulfont\r\n"
            "0_Fromtext=10,30,0,0,0,ulfont\r\n0_mbOk=0,80,false\r\n0_mbYes=0,80,false\r\n0_mbNo=0,80,false\r\n"));
        // The texts of the refusal boxes; {1} takes the target name as typed, so the refusal test
        // expects the lower-case name it asked for.
        language_ = TInifile::CreateFromStream(
            test::ToBytes("[Message]\r\nIgnoreAlready=You ignore {1} already\r\nFriendalready={1} is your friend\r\n"
                          "MemberOnly=Members only\r\n"));
        // The globals point into the inifiles this fixture owns; the destructor sets them back to
        // null before those members are destroyed.
        LayoutFile = layout_.get();
        LanguageFile = language_.get();
        // Sound is switched off for the test and its earlier setting restored in the destructor.
        savedSound_ = SoundEnabled;
        SoundEnabled = false;

        form = NewForm(0, 0, 640, 480);
        painter = NewPainter(form);
        form->Show();
        // The window is made active so that the clicks and key presses of the tests reach it.
        windows.activate(form->Window());
        UserIcons = TMyimagelist::Create(painter, 0, 0);
        // One frame for every icon number up to GameIconBase + kGameTypes + 1, so any icon a row
        // uses, the guest icon included, has a frame to draw.
        for (std::int32_t i = 0; i < GameIconBase + kGameTypes + 1; ++i) UserIcons->AddFrameNamed("uicon");
        // The guest icon sits right after the last game icon; the destructor puts it back to
        // GameIconBase + 1.
        GuestIcon = GameIconBase + kGameTypes + 1;
        // Web windows opened by the actions are made on this engine; the destructor detaches it
        // only after those windows have closed.
        SetWebEngine(&engine);
        LobbyPainter = painter;
        // The logged-on user is "Me" and a member, which decides the Self menu and the member
        // check of the Ignore action.
        SessionName = "Me";
        MemberFlag = 1;
        // Creates the global lists and menus that every test reads; DestroyUserLists in the
        // destructor takes them down.
        CreateUserList(painter);
        CreateUserStatsFriendsIgnores(painter);
        CreateUserMenus(painter);
    }
    ~UserListsTest() override {
        // Iterates over a copy, so a Close that changes the list of open web forms cannot upset
        // the loop.
        for (TWebform* w : std::vector<TWebform*>(OpenWebforms())) w->Close();
        // Time is moved on and the loop drained so the closes finish before the web engine is
        // detached.
        Advance(20);
        test::PumpPending();
        SetWebEngine(nullptr);
        ResetWindowFrames();
        // Teardown runs against creation: lists, chat, icons and connection go first, then the
        // globals they read are reset.
        DestroyUserLists();
        if (Chat) FreeObject(Chat);
        Chat = nullptr;
        FreeObject(UserIcons);
        UserIcons = nullptr;
        if (LobbyNet) FreeObject(LobbyNet);
        LobbyNet = nullptr;
        // Drains what freeing the chat and the connection posted to the loop while the painter
        // global is still set.
        test::PumpPending();
        LobbyPainter = nullptr;
        GuestIcon = GameIconBase + 1;
        Mypacks().Close(AppFolder + "DataGlide.pac");  // the menus' rendered frames
        SessionName.clear();
        MemberFlag = 0;
        // Restores the sound setting saved in the constructor.
        SoundEnabled = savedSound_;
        LayoutFile = nullptr;
        LanguageFile = nullptr;
    }

    // A user online: Kind, Contact, Flags, Marked, and the icon of the row.
    TUser* AddUser(const std::string& name, std::int32_t kind, std::uint8_t icon, std::int32_t contact = 1,
                   std::int32_t flags = 0, std::int32_t marked = 0) {
        auto* user = new TUser(kind, 0, flags, contact);
        user->Marked = marked;
        (void)AddUserRow(name, icon, user);
        return user;
    }

    // The chat with its room bar, each room's tab selecting the room.
    void MakeChat() {
        // Each tab's Tag carries its room id, so a click on a tab shows that room; with no chat
        // the click does nothing.
        auto* bar = new TBar(painter, "Chat", "Rooms", [](TMyObject* sender) {
            if (Chat) Chat->ShowRoomById(static_cast<TRollover*>(sender)->Tag);
        });
        bar->Show();
        // UserListClick as the chat's click handler makes a click in a room's user list open the
        // same menus as the main list.
        Chat = new TChat(painter, bar, "Chat", "Chat", UserListClick);
    }
    // IndexOfRoom counts from 1, hence the minus one for GetRoom, which counts from 0.
    TChatroom* Room(std::int32_t id) const { return Chat->GetRoom(Chat->IndexOfRoom(id) - 1); }

    // The lobby connection on a scripted server.
    void Connect() {
        const test::ConnectionSettings settings = test::LoadConnectionSettings();
        // Each test that connects gets a server of its own; the fixture keeps it so Sent can read
        // what it received.
        server = std::make_unique<test::LoopbackLobbyServer>(settings, test::QuietServerOptions());
        test::ConnectLobbyNet(*new Tnet(), settings, server->Port());
    }
    // What the client sent since the last call: a ping goes out behind it, and everything
    // the server read before the ping is the answer.
    std::vector<std::string> Sent() {
        // The ping is sent after whatever the last action queued, so once the server has it,
        // everything before it has arrived too.
        LobbyMessages::Send(*LobbyNet, Out::Ping{});
        const std::string ping = LobbyMessages::Build(Out::Ping{});
        // Waits until the server has read something new and its latest message is the ping; the
        // test fails here when that never happens.
        EXPECT_TRUE(test::PumpUntil([&] {
            const auto m = server->Messages();
            return m.size() > seen_ && m.back() == ping;
        }));
        auto all = server->Messages();
        // Takes the messages after the last batch and leaves out the ping; an empty vector means
        // the action sent nothing.
        std::vector<std::string> out(all.begin() + std::ptrdiff_t(seen_), all.end() - 1);
        // The count includes the ping, so the next batch starts after it.
        seen_ = all.size();
        return out;
    }

    // Runs an action that may ask with a box: the box's text is kept and the box answered.
    std::string RunAnsweringBox(TUserAction action) {
        std::string shown;
        // Posted before the action runs: a box waits for its answer while running the loop, so
        // this task finds it open and presses Return; with no box, the text stays empty.
        platform::MainLoop().Post([&] {
            if (TMsgform* box = painter->CurrentMsgform) {
                shown = box->Text()->Text();
                windows.pressKey(platform::vk::Return, '\r');
            }
        });
        RunUserAction(action);
        test::PumpPending();
        return shown;
    }

    // Clicks row Row (0-based, first row visible) of a list.
    void ClickRow(TMultilist* list, std::int32_t row, platform::MouseButton button = platform::MouseButton::Left) {
        const TRect& r = list->AbsRect();
        // Five pixels in from the left and two below the top of the row; row 2 of a list with rows
        // of 10 is hit 22 pixels under the body's top.
        windows.click(form->Window(), {r.Left + 5, r.Top + list->BodyTop() + row * list->RowHeight() + 2}, button);
    }
    // Which user menu is open; empty when none.
    std::string OpenMenu() const {
        // Each menu paired with the name the tests compare against.
        const std::vector<std::pair<const char*, TGlide*>> menus{
            {"Full", UserMenus.Full},
            {"Guest", UserMenus.Guest},
            {"Basic", UserMenus.Basic},
            {"Self", UserMenus.Self},
            {"LeaveRoom", UserMenus.LeaveRoom},
            {"LogoffRoom", UserMenus.LogoffRoom},
            {"FriendOnlineFull", UserMenus.FriendOnlineFull},
            {"FriendOnline", UserMenus.FriendOnline},
            {"FriendOffline", UserMenus.FriendOffline},
            {"Unignore", UserMenus.Unignore}};
        std::string open;
        for (const auto& [name, menu] : menus)
            if (menu->IsOpen()) open += (open.empty() ? "" : "+") + std::string(name);
        return open;
    }
    void CloseMenus() const {
        for (TGlide* menu : {UserMenus.Full, UserMenus.Guest, UserMenus.Basic, UserMenus.Self, UserMenus.LeaveRoom,
                             UserMenus.LogoffRoom, UserMenus.FriendOnlineFull, UserMenus.FriendOnline,
                             UserMenus.FriendOffline, UserMenus.Unignore})
            menu->Close();
    }
    // Whether item Index of the menu shows; the tests use it for the PeekWin item.
    static bool PeekShown(TGlide* menu, std::int32_t index) { return menu->GetItem(index)->Visible(); }

    TForm* form = nullptr;
    TPaint* painter = nullptr;
    std::unique_ptr<test::LoopbackLobbyServer> server;
    platform::FakeWebEngine engine;

private:
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
    bool savedSound_ = true;
    // How many server messages earlier batches have used up.
    std::size_t seen_ = 0;
};

// Icon numbers fit a byte, the type the cell builder takes.
std::string Icon(std::int32_t icon) { return IconCell(static_cast<std::uint8_t>(icon)); }

// ---- Lookups ------------------------------------------------------------------------------------

TEST_F(UserListsTest, FindUserIgnoresLetterCaseAndSetsTheRowIndex) {
    // Names are added out of order and in mixed case, with one non-ASCII first letter.
    for (const char* name : {"Zoe", "anna", "Bob", "carl", "Dora", "\xC9mile"}) AddUser(name, 0, 16);
    struct Case {
        const char* name;
        const char* found;  // null: none
    };
    // A match needs the whole name in any letter case: a prefix, a longer name or an empty name
    // finds no one.
    const std::vector<Case> cases{{"bob", "Bob"},     {"BOB", "Bob"},   {"Anna", "anna"},  {"zoe", "Zoe"},
                                  {"\xE9MILE", "\xC9mile"}, {"Bo", nullptr}, {"Bobby", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUser* user = FindUser(c.name);
        if (!c.found) {
            EXPECT_EQ(user, nullptr);
            continue;
        }
        ASSERT_NE(user, nullptr);
        // RowIndex must point at the row that shows the name as added, not as searched.
        EXPECT_EQ(Users->GetCellText(0, user->RowIndex), c.found);
        EXPECT_EQ(UserOfRow(user->RowIndex), user);
    }
}

TEST_F(UserListsTest, FindUserStaysRightAsRowsComeAndGo) {
    // The lookup searches the sorted list by halves; rows added and deleted in any order
    // must keep it finding every user and no one else.
    std::vector<std::string> names;
    // Because 7919 and 1000 share no factor, the 300 numbers differ, so the names stay distinct
    // even when letter case is ignored; odd and even indices alternate the case of the prefix.
    for (int i = 0; i < 300; ++i) {
        names.push_back((i % 2 ? "user" : "User") + std::to_string((i * 7919) % 1000));
        AddUser(names.back(), 0, 16);
    }
    // Removes every third name, starting with the first, from the middle of the sorted list.
    for (int i = 0; i < 300; i += 3) DeleteUserRow(FindUserRow(names[std::size_t(i)]));
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(names[std::size_t(i)]);
        EXPECT_EQ(FindUser(names[std::size_t(i)]) != nullptr, i % 3 != 0);
    }
    // 300 rows less the 100 deleted.
    EXPECT_EQ(Users->RowCount(), 200);
}

TEST_F(UserListsTest, IsIgnoredFindsTheSpeakerInEachFormOfLine) {
    AddUser("Bob", 0, 16);
    AddUser("Alice", 1, 11);
    AddUser("Trusted", 0, 16, 1, 8);  // bit value 8: never ignored
    AddUser("Carl", 0, 16);
    (void)AddIgnoreRow("Bob", 16);
    (void)AddIgnoreRow("Trusted", 16);
    (void)AddIgnoreRow("Gone", 16);
    struct Case {
        const char* line;
        bool ignored;
    };
    // Carl is online but not on the ignore list; Alice speaks first in a whisper to Bob, so she is
    // the one checked.
    const std::vector<Case> cases{
        {"Bob: hello", true},
        {"bob: hello", true},              // a lower-case speaker against a capitalised entry
        {"Alice: hello", false},
        {"Bob~>Alice: psst", true},        // a whisper: the name before the arrow
        {"Alice~>Bob: psst", false},
        {"* Bob waves", true},             // an action: from the third character to the blank
        {"* Bob", true},
        {"* Carl waves", false},
        {"Trusted: buy now", false},
        {"Gone: I left", false},           // on the list but not online
        {"No speaker at all", false},
        {"", false},
        {"Bo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsIgnored(c.line), c.ignored);
    }
}

TEST_F(UserListsTest, NameQuestions) {
    // Open can be contacted, Closed cannot, and Marked cannot by its contact value but is marked.
    AddUser("Open", 0, 16, 1);
    AddUser("Closed", 0, 16, 0);
    AddUser("Marked", 0, 16, 0, 0, 1);
    struct Case {
        const char* name;
        bool guest, contact;
    };
    // IsGuest takes the five letters of "guest" in any case at the start of a name; CanContact is
    // true for an online user who is open to contact or marked.
    const std::vector<Case> cases{
        {"Guest12", true, false}, {"guest", true, false}, {"GUESTY", true, false}, {"Gues", false, false},
        {"Open", false, true},    {"open", false, true},  {"Closed", false, false}, {"Marked", false, true},
        {"Nobody", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsGuest(c.name), c.guest);
        EXPECT_EQ(CanContact(c.name), c.contact);
    }
    // First letter upper case, the rest lower case.
    EXPECT_EQ(Capitalize("bOB"), "Bob");
    // A byte above 127 is case-mapped as well.
    EXPECT_EQ(Capitalize("\xE9MILE"), "\xC9mile");
    EXPECT_EQ(Capitalize(""), "");
}

// A whole number counts days from the zero day, the fraction the part of the day: one day and
// twelve hours on gives 1.5, six in the morning adds 0.25, and each second adds 1/86400.
TEST(UserDates, ParseDateTimeGivesDaysSinceTheEpochOfDateValues) {
    struct Case {
        const char* text;
        double value;
    };
    const std::vector<Case> cases{
        {"30.12.1899 00:00:00", 0.0},
        {"31.12.1899 12:00:00", 1.5},
        {"01.01.2000 06:00:00", 36526.25},
        {"29.02.2024 23:59:59", 45351.0 + 86399.0 / 86400.0},
        {"01.03.2024 00:00:01", 45352.0 + 1.0 / 86400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(ParseDateTime(c.text), c.value, 1e-9);
    }
    EXPECT_DOUBLE_EQ(ParseDate("01.01.2000"), 36526.0);
    // Eighteen hours are three quarters of a day.
    EXPECT_DOUBLE_EQ(ParseTime("18:00:00"), 0.75);
}

TEST(UserDates, MalformedDatesAndTimesRaiseANamedError) {
    // Short day fields, letters, a thirteenth month, a leap day in a common year, day zero, a
    // missing time, hours, minutes or seconds out of range or not digits, signs and year zero.
    for (const char* text : {"", "1.1.2000 00:00:00", "xx.01.2000 00:00:00", "01.13.2000 00:00:00",
                             "29.02.2023 00:00:00", "00.01.2000 00:00:00", "01.01.2000", "01.01.2000 24:00:00",
                             "01.01.2000 12:60:00", "01.01.2000 12:00:6x", "01.01.2000 -1:00:00",
                             "01.01.2000 +1:00:00", "01.01.0000 00:00:00"}) {
        SCOPED_TRACE(text);
        try {
            (void)ParseDateTime(text);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // Every error must carry the text that failed, so the message names the bad value.
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    }
}

// ---- Statistics ---------------------------------------------------------------------------------

TEST_F(UserListsTest, UserStatsCountsEveryKindAndTheGamesPlayed) {
    // The four kind rows come before one row per game type.
    ASSERT_EQ(UserStats->RowCount(), 4 + kGameTypes);
    // Row 0 holds the total, then the rows for icon 11, icon 16 and the guest icon.
    EXPECT_EQ(UserStats->GetCell(0, 0), Icon(FriendIconBase));
    EXPECT_EQ(UserStats->GetCell(0, 1), Icon(11));
    EXPECT_EQ(UserStats->GetCell(0, 2), Icon(16));
    EXPECT_EQ(UserStats->GetCell(0, 3), Icon(GuestIcon));
    // Game rows start at GameIconBase + 1 in row 4; the last type's row is 3 + kGameTypes.
    EXPECT_EQ(UserStats->GetCell(0, 4), Icon(GameIconBase + 1));
    EXPECT_EQ(UserStats->GetCell(0, 3 + kGameTypes), Icon(GameIconBase + kGameTypes));

    AddUser("Boy", 0, 16);
    AddUser("Girl", 1, 11);
    AddUser("Other", 7, 11);                  // a kind the client does not know counts with kind 1
    AddUser("Guest1", 2, std::uint8_t(GuestIcon));
    AddUser("Player", 0, GameIconBase + 2);   // plays the game type with index 2
    AddUser("Future", 1, std::uint8_t(GuestIcon + 5));  // a game this client does not have
    UpdateUserStats();
    std::vector<std::string> counts;
    for (std::int32_t row = 0; row < UserStats->RowCount(); ++row) counts.push_back(UserStats->GetCell(1, row));
    std::vector<std::string> expected(std::size_t(4 + kGameTypes), "0");
    // Every row counts in the total; the kind rows count by Kind, the game rows by the row's icon.
    expected[0] = "6";
    expected[1] = "3";  // Girl, Other, Future
    expected[2] = "2";  // Boy, Player
    // Only Guest1 has kind 2.
    expected[3] = "1";
    expected[5] = "1";  // beside the icon GameIconBase + 2
    EXPECT_EQ(counts, expected);

    // Removing the one player empties game row 5 and lowers the total from 6 to 5.
    DeleteUserRow(FindUserRow("Player"));
    UpdateUserStats();
    EXPECT_EQ(UserStats->GetCell(1, 5), "0");
    EXPECT_EQ(UserStats->GetCell(1, 0), "5");
}

// The counts follow every row as it comes, changes its icon or kind and goes, without a walk
// over the list: after any run of changes they are what a count of the rows gives, and the
// cells wait for the run to end.
TEST_F(UserListsTest, UserStatsFollowEveryChangeOfARow) {
    // A fixed seed makes each run of the 400 steps the same, so a failure repeats.
    std::mt19937 r(20261217);
    const std::uint8_t icons[] = {11, 16, 3, std::uint8_t(GuestIcon), GameIconBase + 1, GameIconBase + 4,
                                  std::uint8_t(GuestIcon + 3)};
    for (int step = 0; step < 400; ++step) {
        const std::uint8_t icon = icons[r() % 7];
        const std::int32_t kind = static_cast<std::int32_t>(r() % 4);
        const std::int32_t rows = Users->RowCount();
        // With no rows only an add is possible.
        switch (rows == 0 ? 0 : r() % 4) {
            case 0: AddUser("U" + std::to_string(r() % 100), kind, icon); break;
            case 1: SetUserRowIcon(static_cast<std::int32_t>(r() % rows), icon); break;
            case 2: SetUserRowRecord(static_cast<std::int32_t>(r() % rows), icon, kind, 1, 0); break;
            default: DeleteUserRow(static_cast<std::int32_t>(r() % rows)); break;
        }
        // Checks every 50 steps, after a run of changes.
        if (step % 50 != 49) continue;
        const std::string before = UserStats->GetCell(1, 0);
        // UserStatsChanged only schedules the update; the cells keep their old text until the loop
        // runs.
        UserStatsChanged();
        EXPECT_EQ(UserStats->GetCell(1, 0), before) << "the cells wait for the run of messages to end";
        test::PumpPending();
        std::vector<std::int32_t> expected(std::size_t(UserStats->RowCount()), 0);
        expected[0] = Users->RowCount();
        for (std::int32_t row = 0; row < Users->RowCount(); ++row) {
            const std::int32_t k = UserOfRow(row)->Kind;
            // Kind 0 counts in row 2, kind 2 in row 3 and any other kind in row 1.
            ++expected[std::size_t(k == 0 ? 2 : k == 2 ? 3 : 1)];
            const std::int32_t i = UserRowIcon(row);
            // Only icons strictly between GameIconBase and GuestIcon are games: GameIconBase + 4
            // counts in row 4 + 4 - 1 = 7, while GuestIcon + 3 counts in no game row.
            if (i > GameIconBase && i < GuestIcon) ++expected[std::size_t(4 + i - GameIconBase - 1)];
        }
        for (std::int32_t row = 0; row < UserStats->RowCount(); ++row)
            EXPECT_EQ(UserStats->GetCell(1, row), std::to_string(expected[std::size_t(row)])) << "row " << row << " step " << step;
    }
    // With every row gone the total falls to 0.
    ClearUserRows();
    UpdateUserStats();
    EXPECT_EQ(UserStats->GetCell(1, 0), "0");
}

// ---- Menus --------------------------------------------------------------------------------------

TEST_F(UserListsTest, EachKindOfUserOpensItsMenuBelowTheRow) {
    // Rows in name order: Alpha (contact, playing), Beta (contact, free), Guest1 (playing),
    // Guest2 (the guest icon), Me, Zed (no contact).
    AddUser("Alpha", 0, GameIconBase + 3);
    // Users is sorted by name, so the rows are Alpha, Beta, Guest1, Guest2, Me and Zed.
    AddUser("Beta", 0, 16);
    AddUser("Guest1", 2, GameIconBase + 1);
    AddUser("Guest2", 2, std::uint8_t(GuestIcon));
    AddUser("Me", 0, 16);
    AddUser("Zed", 0, 16, 0);
    struct Case {
        std::int32_t row;
        const char* menu;
        std::int32_t peekIndex;  // -1: the menu has no PeekWin to check
        bool peekShown;
    };
    // PeekWin is item 6 of Full and item 1 of Guest; it shows only for a user whose icon is a
    // game's.
    const std::vector<Case> cases{
        {0, "Full", 6, true},    {1, "Full", 6, false},  {2, "Guest", 1, true},
        {3, "Guest", 1, false},  {4, "Self", -1, false}, {5, "Basic", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow(Users, c.row);
        EXPECT_EQ(OpenMenu(), c.menu);
        EXPECT_EQ(TargetUser, Users->GetCellText(0, c.row));
        TGlide* menu = std::string(c.menu) == "Full"    ? UserMenus.Full
                       : std::string(c.menu) == "Guest" ? UserMenus.Guest
                       : std::string(c.menu) == "Self"  ? UserMenus.Self
                                                        : UserMenus.Basic;
        EXPECT_EQ(menu->AnchorX(), 0);
        // The menu opens on the list's left edge, half a row below the clicked row: row 2 gives 3
        // x 10 + 5 = 35.
        EXPECT_EQ(menu->AnchorY(), (c.row + 1) * kRowHeight + kRowHeight / 2);
        if (c.peekIndex >= 0) {
            EXPECT_EQ(PeekShown(menu, c.peekIndex), c.peekShown);
        }
        if (menu == UserMenus.Full) {
            // A user not yet a friend has the Friend item.
            EXPECT_TRUE(menu->GetItem(3)->Visible());  // Friend
        }
        CloseMenus();
    }
    // A right click only takes the name.
    ClickRow(Users, 1, platform::MouseButton::Right);
    EXPECT_EQ(OpenMenu(), "");
    EXPECT_EQ(TargetUser, "Beta");
}

TEST_F(UserListsTest, FriendsAndIgnoredUsersOpenTheirMenus) {
    // Online is at a game table; Quiet cannot be contacted.
    AddUser("Online", 0, GameIconBase + 4);
    AddUser("Quiet", 0, 16, 0);
    (void)AddFriendRow("Away", false, 16, 41);
    (void)AddFriendRow("Online", true, 16, 42);
    (void)AddFriendRow("Quiet", true, 16, 43);
    (void)AddIgnoreRow("Pest", 16);
    struct Case {
        TMultilist* list;
        std::int32_t row;
        const char* menu;
        const char* target;
    };
    // Friends are listed Away, Online, Quiet, the same name order as Users.
    const std::vector<Case> cases{
        {Userfriends, 0, "FriendOffline", "Away"},
        {Userfriends, 1, "FriendOnlineFull", "Online"},
        {Userfriends, 2, "FriendOnline", "Quiet"},
        {UserIgnores, 0, "Unignore", "Pest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ClickRow(c.list, c.row);
        EXPECT_EQ(OpenMenu(), c.menu);
        EXPECT_EQ(TargetUser, c.target);
        CloseMenus();
    }
    EXPECT_EQ(UserMenus.FriendOffline->AnchorX(), 300 + Userfriends->Width());  // the list's right edge
    EXPECT_EQ(UserMenus.Unignore->AnchorX(), 450);
    // PeekWin only for a friend at a game table.
    EXPECT_TRUE(PeekShown(UserMenus.FriendOnlineFull, 6));
    EXPECT_FALSE(PeekShown(UserMenus.FriendOnline, 4));
    // The friend lookup ignores letter case and returns the number given when the row was added.
    EXPECT_EQ(FriendNumber(FindFriendRow("online")), 42);
    // A friend marked offline gets the offline menu even though a user of that name is online.
    SetFriendOnline(FindFriendRow("Online"), false);
    ClickRow(Userfriends, 1);
    EXPECT_EQ(OpenMenu(), "FriendOffline");
}

TEST_F(UserListsTest, ARoomListClickOpensTheMenuOnlyInRoomsOfTheFirstKinds) {
    MakeChat();
    AddUser("Bob", 0, 16);
    // Room 1 is of kind 3, room 2 of kind 1; Bob is in both.
    ASSERT_TRUE(Chat->AddRoom(1, 3, "Help", "", 0));
    ASSERT_TRUE(Chat->AddRoom(2, 1, "Fans", "", 0));
    Chat->AddUser(1, "Bob", 16, nullptr);
    Chat->AddUser(2, "Bob", 16, nullptr);
    Chat->ShowRoomById(1);
    ClickRow(Room(1)->Users, 0);
    EXPECT_EQ(OpenMenu(), "");  // rooms of kind 3 to 5 offer no menu
    Chat->ShowRoomById(2);
    ClickRow(Room(2)->Users, 0);
    EXPECT_EQ(OpenMenu(), "Full");
    EXPECT_EQ(TargetUser, "Bob");
}

// ---- Actions ------------------------------------------------------------------------------------

TEST_F(UserListsTest, EveryActionSendsItsMessage) {
    // Connect comes first so that Sent has a server to read.
    Connect();
    MakeChat();
    AddUser("Bob", 0, 16);
    AddUser("Carl", 0, 16);
    (void)AddFriendRow("Dora", true, 16, 7);
    (void)AddIgnoreRow("Eve", 16);
    ASSERT_TRUE(Chat->AddRoom(5, 0, "Lobby", "", 0));
    ASSERT_TRUE(Chat->AddRoom(6, 1, "me", "", 0));  // the own forum
    Chat->AddUser(6, "Carl", 16, nullptr);
    struct Case {
        TUserAction action;
        const char* target;
        std::vector<std::string> sent;
    };
    // Each case clears the batch, so a case that expects nothing proves the action sent nothing.
    const std::vector<Case> cases{
        {TUserAction::Info, "Bob", {"\x2F" "Bob\x01"}},
        {TUserAction::Ignore, "Bob", {"\xD1" "Bob\x01"}},
        {TUserAction::Friend, "Bob", {"\xCE" "Bob\x01\x00"s}},
        {TUserAction::Friend, "Nobody", {}},  // offline users are not asked
        {TUserAction::Private, "Bob", {"\x2B\x00" "Bob"s}},
        {TUserAction::Forum, "Bob", {"\x1F\x06\x00" "Bob"s}},
        {TUserAction::Forum, "carl", {}},  // already in the forum
        {TUserAction::NotFriend, "Dora", {"\xCF" "Dora\x01"}},
        {TUserAction::Unignore, "Eve", {"\xD2" "Eve\x01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        TargetUser = c.target;
        RunUserAction(c.action);
        // TargetUser is the global every action reads, as a menu click would set it.
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(UserListsTest, WithoutAnOwnForumTheInvitationOpensOne) {
    Connect();
    MakeChat();
    TargetUser = "Bob";
    RunUserAction(TUserAction::Forum);
    // With no room named after the logged-on user, the invitation goes out in the form that opens
    // a forum.
    EXPECT_EQ(Sent(), std::vector<std::string>{"\x2B\x01" "Bob"s});
}

TEST_F(UserListsTest, APrivateRoomThatExistsIsSelectedAndNothingIsSent) {
    Connect();
    MakeChat();
    ASSERT_TRUE(Chat->AddRoom(5, 0, "Lobby", "", 0));
    // The room's name matches the target in any letter case.
    ASSERT_TRUE(Chat->AddRoom(9, 0, "Bob", "", 0));
    // Tabs count from 1; the first room added is selected.
    ASSERT_EQ(Chat->Bar()->Selected(), 1);
    TargetUser = "bob";
    RunUserAction(TUserAction::Private);
    // The tab of the room already open is selected instead of a request being sent.
    EXPECT_EQ(Chat->Bar()->Selected(), 2);
    EXPECT_EQ(Chat->CurrentRoom()->RoomId, 9);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(UserListsTest, RefusedRequestsShowTheirBoxAndSendNothing) {
    Connect();
    AddUser("Bob", 0, 16);
    (void)AddIgnoreRow("Eve", 16);
    (void)AddFriendRow("Dora", true, 16, 7);
    AddUser("Dora", 0, 16);
    struct Case {
        TUserAction action;
        const char* target;
        std::int32_t member;
        const char* box;
    };
    const std::vector<Case> cases{
        {TUserAction::Ignore, "eve", 1, "You ignore eve already"},
        {TUserAction::Ignore, "Bob", 0, "Members only"},  // the logged-on user's member flag decides
        {TUserAction::Friend, "Dora", 1, "Dora is your friend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        TargetUser = c.target;
        // The member flag is set per case; only the second case runs as a non-member.
        MemberFlag = c.member;
        // The box's text is returned once the box has been answered.
        EXPECT_EQ(RunAnsweringBox(c.action), c.box);
        EXPECT_EQ(Sent(), std::vector<std::string>{});
    }
}

TEST_F(UserListsTest, PeekTakesTheNextLocalTableNumber) {
    Connect();
    TargetUser = "Bob";
    // Two peeks at the same user go out as two messages.
    RunUserAction(TUserAction::Peek);
    RunUserAction(TUserAction::Peek);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    for (const std::string& m : sent) {
        // Each message has seven bytes, the table number at index 5.
        ASSERT_EQ(m.size(), 7u);
        EXPECT_EQ(m.substr(0, 5), "HBob\x01");
        EXPECT_EQ(m[6], '\x01');
    }
    // Each peek takes the next number and wraps from 255 back to 1.
    EXPECT_EQ(static_cast<std::uint8_t>(sent[1][5]), static_cast<std::uint8_t>(sent[0][5]) % 255 + 1);
}

TEST_F(UserListsTest, LeavingARoomDeletesItAndTellsTheServerUnlessItWasFrozen) {
    Connect();
    MakeChat();
    ASSERT_TRUE(Chat->AddRoom(5, 0, "Lobby", "", 0));
    ASSERT_TRUE(Chat->AddRoom(0x0102, 0, "Bob", "", 0));
    ASSERT_TRUE(Chat->AddRoom(8, 1, "Frozen", "", 0));
    // Leaving a frozen room deletes it without telling the server.
    Chat->FreezeUsers(8);
    Chat->ShowRoomById(0x0102);
    RunUserAction(TUserAction::LeaveRoom);
    EXPECT_EQ(Chat->IndexOfRoom(0x0102), -1);
    // Leaving the shown room sends one message and removes the room from the chat.
    EXPECT_EQ(Sent(), std::vector<std::string>{"\x23\x02\x01"});
    Chat->ShowRoomById(8);
    RunUserAction(TUserAction::LeaveRoom);
    EXPECT_EQ(Chat->IndexOfRoom(8), -1);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    // Only the first room added is left.
    EXPECT_EQ(Chat->RoomCount(), 1);
}

TEST_F(UserListsTest, LoggingOffARoomSelectsTheTabBeforeIt) {
    MakeChat();
    for (std::int32_t id = 1; id <= 3; ++id) ASSERT_TRUE(Chat->AddRoom(id, 3, "Room" + std::to_string(id), "", 0));
    // With the last of three tabs selected, logging off that room selects the tab before it.
    Chat->Bar()->SelectTab(3);
    RunUserAction(TUserAction::LogoffRoom);
    EXPECT_EQ(Chat->Bar()->Selected(), 2);
    EXPECT_EQ(Chat->CurrentRoom()->RoomId, 2);
}

TEST_F(UserListsTest, ProfileAndMailOpenAWebWindowOverTheLobby) {
    // Base addresses the web windows extend; they are cleared at the end because they are globals.
    ProfileUrl = "http://host/profile.asp?x=1";
    MailUrl = "http://host/mail.asp?y=2";
    (void)AddFriendRow("Dora", true, 16, 77);
    struct Case {
        TUserAction action;
        const char* target;
        const char* address;  // none: no window
    };
    const std::vector<Case> cases{
        {TUserAction::Profile, "Bob", "http://host/profile.asp?x=1&Alias=Bob&Popup=true"},
        {TUserAction::Mail, "dora", "http://host/mail.asp?y=2&Receiver=77&Popup=true&Origin=%2F%3FCmdClose%3Dtrue"},
        {TUserAction::Mail, "Stranger", nullptr},  // mail goes to friends only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::size_t before = OpenWebforms().size();
        TargetUser = c.target;
        RunUserAction(c.action);
        if (!c.address) {
            EXPECT_EQ(OpenWebforms().size(), before);
            continue;
        }
        ASSERT_EQ(OpenWebforms().size(), before + 1);
        TWebform* window = OpenWebforms().back();
        // The window belongs to the lobby painter, so it opens over the lobby.
        EXPECT_EQ(window->Owner(), painter);
        // The window is the browser area plus its frame: 412 + 47 wide and 449 + 19 high.
        EXPECT_EQ(window->Form()->Width(), 412 + 47);
        EXPECT_EQ(window->Form()->Height(), 449 + 19);
        // Rand differs on every load, so it is taken out before comparing.
        EXPECT_EQ(WithoutRand(window->Browser()->Url()), c.address);
    }
    ProfileUrl.clear();
    MailUrl.clear();
}

TEST(UserAddresses, ValuesInWebAddressesArePercentEncoded) {
    ProfileUrl = "http://host/profile.asp?x=1";
    MailUrl = "http://host/mail.asp?y=2";
    EXPECT_EQ(ProfileAddress("Bob"), "http://host/profile.asp?x=1&Alias=Bob&Popup=true");
    // A name must not add fields of its own to the address.
    EXPECT_EQ(ProfileAddress("A&Admin=1 #"), "http://host/profile.asp?x=1&Alias=A%26Admin%3D1%20%23&Popup=true");
    EXPECT_EQ(MailAddress(42), "http://host/mail.asp?y=2&Receiver=42&Popup=true&Origin=%2F%3FCmdClose%3Dtrue");
    // The minus sign is encoded as well.
    EXPECT_EQ(MailAddress(-3), "http://host/mail.asp?y=2&Receiver=%2D3&Popup=true&Origin=%2F%3FCmdClose%3Dtrue");
    ProfileUrl.clear();
    MailUrl.clear();
}

TEST_F(UserListsTest, UserIconsComeInTheOrderTheIconBytesCount) {
    // Each picture a colour of its own: the icon bytes of the server name frames by number.
    std::vector<Picture> pictures;
    std::vector<std::string> names;
    // Six states times two faces times five numbers make the first 60 pictures, in the order the
    // loops add them.
    for (const char* state : {"_gla", "", "_new", "_mut", "_zzz", "_psy"})
        for (const char* face : {"Gir", "Boy"})
            for (int n = 1; n <= 5; ++n) names.push_back(face + std::to_string(n) + state);
    // Seven more after those, at positions 61 to 67.
    for (const char* name : {"Neutral", "Small_of", "Small_on", "SGame1", "SGame2", "SGame3", "Guest"})
        names.push_back(name);
    for (std::size_t i = 0; i < names.size(); ++i)
        pictures.push_back(Solid(names[i] + ".r32", 2, 2, 0x00100000 + std::uint32_t(i + 1)));
    OpenPictures("icons.pac", pictures);
    TMyimagelist* icons = TMyimagelist::Create(painter, 0, 0);
    AddUserStateIcons(*icons);
    // The user-state icons fill exactly the numbers below GameIconBase.
    EXPECT_EQ(icons->Frames().Count(), GameIconBase);
    AddGameAndGuestIcons(*icons, 3);
    // With 3 game types the guest icon follows them, at GameIconBase + 4.
    EXPECT_EQ(GuestIcon, GameIconBase + 4);
    const auto frameOf = [&](std::int32_t icon) {
        TMybitmap* frame = icons->GetFrame(icon - 1);
        frame->EnsureLoaded();
        // Icon numbers count from 1, frames from 0; subtracting the base colour gives the
        // picture's position.
        return std::int32_t(frame->Pixel(0, 0) - 0x00100000);
    };
    // Icon 16 is Boy1 because the state with no suffix is the second block of ten: Gir1 to Gir5
    // are 11 to 15, Boy1 to Boy5 are 16 to 20.
    const std::vector<std::pair<std::int32_t, std::string>> expected{
        {1, "Gir1_gla"}, {6, "Boy1_gla"}, {11, "Gir1"},     {16, "Boy1"},       {20, "Boy5"},
        {21, "Gir1_new"}, {60, "Boy5_psy"}, {FriendIconBase, "Neutral"}, {FriendOnlineIcon, "Small_on"},
        {GameIconBase + 2, "SGame2"}, {GuestIcon, "Guest"}};
    for (const auto& [icon, name] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(names[std::size_t(frameOf(icon) - 1)], name);
    }
    // The icon list made here is freed here; the fixture's own UserIcons is untouched.
    FreeObject(icons);
}

}  // namespace

}  // namespace user_lists_test
