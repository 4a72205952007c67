#include "lobby/windows/LobbyDispatcher.h"

#include "core/MyError.h"
#include "core/MyTimer.h"
#include "games/GameRegistry.h"
#include "games/dice/Yatzy.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/Games.h"
#include "lobby/hall/Tour.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/net/MessageFields.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "lobby/web/WebViewBars.h"
#include "lobby/web/Webform.h"
#include "lobby/windows/BarWindow.h"
#include "lobby/windows/ClientRestart.h"
#include "lobby/windows/Logon.h"
#include "lobby/windows/Update.h"
#include "platform/HttpRecording.h"
#include "platform/ProcessStarter.h"
#include "platform/SoundRecording.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/lobby/hall/GameFixture.h"
#include "tests/lobby/windows/ChatformFixture.h"
#include "tests/support/WaveImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lobby_dispatcher_test {

namespace {

namespace In = LobbyMessages::In;
namespace Out = LobbyMessages::Out;
namespace Code = LobbyMessages::Code;
using LobbyMessages::Build;
using test::PumpPending;

std::string Room(std::uint16_t id) { return std::string{char(id & 0xFF), char(id >> 8)}; }
std::string Msg(std::uint8_t code, const std::string& body = {}) { return std::string(1, char(code)) + body; }

// Starts nothing; remembers what it was asked to start.
class RecordingStarter final : public platform::ProcessStarter {
public:
    pid_t Start(const platform::ProcessStart& request) override {
        starts.push_back(request);
        return 4242;
    }
    std::vector<platform::ProcessStart> starts;
};

// The lobby window with the program's game registry, a connection to a scripted server
// and the dispatcher's links recorded. Boxes that a message opens are answered by Answer
// and written down as "caption: text".
class LobbyDispatcher : public test::ChatformFixture {
protected:
    LobbyDispatcher() {
        RegisterGames(hall);
        hall.ReadSettings();
        GameHall = &hall;
        Calendar = &calendar;
        savedLinks_ = DispatcherLinks;
        DispatcherLinks = {};
        DispatcherLinks.Starter = &starter;
        ClientStarter = &starter;
        InstallLobbyDispatcher();
        MakeShown();
        Connect();
    }
    ~LobbyDispatcher() override {
        Free();
        GameHall = nullptr;
        Calendar = nullptr;
        DispatcherLinks = savedLinks_;
        ClientStarter = nullptr;
        UpdateDownload = nullptr;
        OwnUser = TUser();
        WebHost.clear();
        WebKey.clear();
        ServerId = 0;
        ServerUtcOffset = 0;
        MemberFlag = 0;
        SoundEnabled = false;
    }

    // Hands the message to the dispatcher; the boxes it opens meanwhile are answered.
    std::vector<std::string> Dispatch(const std::string& message) {
        std::vector<std::string> seen;
        bool done = false;
        std::function<void()> answer = [&] {
            if (done) return;
            std::vector<TPaint*> painters{form->Painter};
            if (GameHall && GameHall->ActiveGame && GameHall->ActiveGame->Screen)
                painters.push_back(GameHall->ActiveGame->Screen);
            for (TPaint* painter : painters) {
                for (TMsgform* box : Boxes(painter)) {
                    if (!box->IsShowing() || box->Result() != 0) continue;
                    seen.push_back(box->Caption()->Text() + ": " + box->Text()->Text());
                    const std::uint8_t pick = box->Button(Answer) ? Answer : box->Default();
                    TRollover* button = box->Button(pick ? pick : mbYes);
                    if (!button && !box->Buttons().empty()) button = box->Buttons().front();
                    box->ButtonClick(button);
                }
            }
            Later(answer);
        };
        Later(answer);
        DispatchLobbyMessage(nullptr, message);
        done = true;
        PumpPending();
        return seen;
    }
    std::vector<std::string> Dispatch(std::uint8_t code, const std::string& body = {}) {
        return Dispatch(Msg(code, body));
    }

    static std::string Box(const std::string& captionKey, const std::string& text) {
        return GetLangTextDef("Message", captionKey, captionKey) + ": " + text;
    }
    static std::string Lang(const std::string& section, const std::string& key) { return GetLangText(section, key); }

    // The current room's lines as the view shows them.
    std::vector<std::string> CurrentLines() const {
        std::vector<std::string> lines;
        const TChatroom* room = Chat ? Chat->CurrentRoom() : nullptr;
        if (!room) return lines;
        for (const std::string& raw : room->RawLines) lines.push_back(raw.substr(raw.rfind('\x01') + 1));
        return lines;
    }
    bool CurrentRoomHas(const std::string& text) const {
        const std::vector<std::string> lines = CurrentLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    // A room of kind 2 as the server makes it, shown.
    void AddRoom(std::uint16_t id, std::uint8_t kind, const std::string& caption) {
        (void)Dispatch(Code::GetChatrooms, std::string(1, char(kind)) + Room(id) + '\0' + caption + '\x01' + "Person");
    }
    std::vector<std::string> RoomUsers(std::uint16_t id) const {
        std::vector<std::string> names;
        const std::int32_t index = Chat->IndexOfRoom(id);
        if (index < 1) return names;
        const TChatroom* room = Chat->GetRoom(index - 1);
        for (std::int32_t row = 0; room->Users && row < room->Users->RowCount(); ++row)
            names.push_back(room->Users->GetCellText(0, row));
        return names;
    }
    std::string UserRowName(std::int32_t row) const { return Users->GetCell(0, row); }

    // The lists of a type's tables, on a list layout the demo lobby has; the type frees them.
    void GiveTableLists(TGame& type) {
        type.CreatedList = new TMultilist(form->Menu1, 3, "Chat", "Users");
        type.CreatedList2 = new TMultilist(form->Menu1, 3, "Chat", "Users");
        type.JoinsList = new TMultilist(form->Menu1, 2, "Chat", "Users");
        type.RunningList = new TMultilist(form->Menu1, 2, "Chat", "Users");
    }

    std::uint8_t Answer = 0;
    TGames hall;
    TCalendar calendar;
    RecordingStarter starter;

private:
    TDispatcherLinks savedLinks_;
};

// The logon reply: the globals, the title, the new web address (written to the options),
// the first answer SetUTC, the lobby on the screen with its greeting and the start help
// once a run, the session name remembered and the clock synchronised.
TEST_F(LobbyDispatcher, LogonReplyStoresItsGlobalsAndShowsTheLobby) {
    WebHost = "http://old.example";
    net->LogonState = Tnet::TLogonState::Asked;
    AddRoom(3, 2, "Lobby");
    form->Hide();
    In::Done done;
    done.SessionName = "anna";
    done.WebKey = "K3y";
    done.TitleSuffix = "Nord";
    done.ServerId = 7;
    done.Kind = 1;
    done.Face = 12;
    done.UserId = 99;
    done.WebHost = "https://www.example";
    const std::vector<std::string> boxes = Dispatch(Build(done));
    EXPECT_EQ(SessionName, "anna");
    EXPECT_EQ(WebKey, "K3y");
    EXPECT_EQ(ServerId, 7);
    EXPECT_EQ(OwnUser.Kind, 1);
    EXPECT_EQ(OwnUser.Face, 12);
    EXPECT_EQ(OwnUser.UserId, 99);
    EXPECT_EQ(form->Owner().Title(), "Hall-Nord");
    EXPECT_EQ(WebHost, "https://www.example");
    EXPECT_EQ(OptionsIni->ReadString("Generel", "WWW", ""), "https://www.example");
    EXPECT_EQ(OptionsIni->ReadString("Generel", "Name", ""), "anna");
    EXPECT_EQ(form->Web.Chatheader.rfind("https://www.example", 0), 0u) << form->Web.Chatheader;
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(net->GetTimeSync());
    EXPECT_EQ(boxes, (std::vector<std::string>{Box("Help", Lang("Message", "StartHelp"))}));
    EXPECT_TRUE(CurrentRoomHas(Lang("Message", "logontext")));
    const std::vector<std::string> sent = ReceivedSoFar();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), Build(Out::SetUTC{TimeZoneBias()}));

    // A second reply in the same run shows no second help; an empty address keeps ours.
    EXPECT_EQ(net->LogonState, Tnet::TLogonState::LoggedOn);
    done.WebHost.clear();
    EXPECT_TRUE(Dispatch(Build(done)).empty());
    EXPECT_EQ(WebHost, "https://www.example");
}

// The web host gets the web key and a refusal's password: only the reply to the logon this
// connection sent may name it, once. A reply before the logon or a second one changes it
// neither in the run nor in the options.
TEST_F(LobbyDispatcher, OnlyTheReplyToOurLogonNamesTheWebHost) {
    WebHost = "http://old.example";
    OptionsIni->WriteString("Generel", "WWW", "http://old.example");
    In::Done done;
    done.SessionName = "anna";
    done.WebKey = "K3y";
    done.WebHost = "http://evil.example";
    (void)Dispatch(Build(done));
    EXPECT_EQ(WebHost, "http://old.example") << "no logon was sent";
    EXPECT_EQ(OptionsIni->ReadString("Generel", "WWW", ""), "http://old.example");

    net->LogonState = Tnet::TLogonState::Asked;
    done.WebHost = "https://www.example";
    (void)Dispatch(Build(done));
    EXPECT_EQ(WebHost, "https://www.example");
    done.WebHost = "http://evil.example";
    (void)Dispatch(Build(done));
    EXPECT_EQ(WebHost, "https://www.example") << "the connection had logged on already";
    EXPECT_EQ(OptionsIni->ReadString("Generel", "WWW", ""), "https://www.example");
}

// With the message log on, the logon reply and the refusal leave their code byte only.
TEST_F(LobbyDispatcher, MessageLogWritesOnlyTheCodeOfTheLogonReplyAndTheRefusal) {
    form->MessageLog = true;
    In::Done done;
    done.SessionName = "anna";
    done.WebKey = "secretkey";
    (void)Dispatch(Build(done));
    (void)Dispatch(Build(In::LogonError{1, "pw-one", "pw-two"}));
    (void)Dispatch(Build(In::SetUTC{60}));
    const std::string log = FileText(scratch / "Logs/Messages.txt");
    EXPECT_EQ(log.find("secretkey"), std::string::npos) << log;
    EXPECT_EQ(log.find("pw-"), std::string::npos) << log;
    std::vector<std::string> lines;
    for (std::string text = log; !text.empty();) {
        const std::size_t end = text.find("\r\n");
        lines.push_back(text.substr(0, end));
        text.erase(0, end == std::string::npos ? text.size() : end + 2);
    }
    ASSERT_EQ(lines.size(), 6u) << log;
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), "  \x01") << "stamp, two blanks, the code byte";
    EXPECT_EQ(lines[1], "  Done");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 3), "  \xFF");
    EXPECT_EQ(lines[3], "  255");
    EXPECT_NE(lines[4].find("\x02" "60\x01"), std::string::npos);
    EXPECT_EQ(lines[5], "  SetUTC");
}

// Users arrive and change, friends come online and go offline with a line in the room
// unless the friend notices are off, and the counts follow.
TEST_F(LobbyDispatcher, UsersComeChangeAndGoWithTheirFriendNotices) {
    AddRoom(3, 2, "Lobby");
    (void)Dispatch(Build(In::Friend{"17", "BERIT", 1, 0}));
    ASSERT_GE(FindFriendRow("Berit"), 0);
    EXPECT_EQ(Userfriends->GetCell(0, FindFriendRow("Berit")), "Berit") << "friend names are capitalised";
    EXPECT_FALSE(FriendIsOnline(FindFriendRow("Berit")));
    EXPECT_EQ(FriendNumber(FindFriendRow("Berit")), 17);

    In::Adduser berit{5, 0, 1, 0, 0, "Berit"};
    (void)Dispatch(Build(berit));
    const std::int32_t row = FindUserRow("Berit");
    ASSERT_GE(row, 0);
    EXPECT_EQ(UserRowIcon(row), 5);
    EXPECT_TRUE(FriendIsOnline(FindFriendRow("Berit")));
    EXPECT_TRUE(CurrentRoomHas(FillPlaceholders("Berit", Lang("Message", "FriendOnline"))));
    EXPECT_EQ(UserStats->GetCell(1, 0), "1");

    // A change of the same user: same row, new icon and record.
    berit.Face = 8;
    berit.Flags = 8;
    berit.Member = 1;
    (void)Dispatch(Build(berit));
    EXPECT_EQ(Users->RowCount(), 1);
    EXPECT_EQ(UserRowIcon(FindUserRow("Berit")), 8);
    EXPECT_EQ(UserOfRow(FindUserRow("Berit"))->Flags, 8);
    EXPECT_EQ(UserOfRow(FindUserRow("Berit"))->Member, 1);

    // Leaving: only the exact name goes; with friend notices off there is no line.
    OptionBits = 16;
    (void)Dispatch(Build(In::DelUser{0, "berit", 0}));
    EXPECT_GE(FindUserRow("Berit"), 0) << "another spelling is another user";
    const std::size_t before = CurrentLines().size();
    (void)Dispatch(Build(In::DelUser{0, "Berit", 0}));
    EXPECT_LT(FindUserRow("Berit"), 0);
    EXPECT_FALSE(FriendIsOnline(FindFriendRow("Berit")));
    EXPECT_EQ(CurrentLines().size(), before);
    EXPECT_EQ(UserStats->GetCell(1, 0), "0");

    // Faces in the friend and ignore lists; removing both rows.
    (void)Dispatch(Build(In::Ignore{"1", "carl", 3, 0, 1}));
    ASSERT_GE(FindIgnoreRow("Carl"), 0);
    EXPECT_TRUE(CurrentRoomHas(FillPlaceholders("Carl", Lang("Message", "ignore"))));
    (void)Dispatch(Build(In::Setface{"carl", 9}));
    (void)Dispatch(Build(In::Setface{"berit", 9}));
    EXPECT_EQ(UserIgnores->GetCell(1, FindIgnoreRow("Carl")), IconCell(9));
    EXPECT_EQ(Userfriends->GetCell(2, FindFriendRow("Berit")), IconCell(9));
    (void)Dispatch(Build(In::RemoveIgnore{"carl"}));
    EXPECT_GE(FindIgnoreRow("Carl"), 0) << "the ignore list's names are matched exactly";
    (void)Dispatch(Build(In::RemoveIgnore{"Carl"}));
    EXPECT_LT(FindIgnoreRow("Carl"), 0);
    (void)Dispatch(Build(In::RemoveFriend{"BERIT"}));
    EXPECT_LT(FindFriendRow("Berit"), 0);
}

// A chat line reaches its room unless its speaker is on the ignore list.
TEST_F(LobbyDispatcher, ChatLinesOfIgnoredSpeakersAreDropped) {
    AddRoom(3, 2, "Lobby");
    (void)Dispatch(Build(In::Adduser{5, 0, 1, 0, 0, "Dora"}));
    (void)Dispatch(Build(In::Adduser{5, 0, 1, 0, 0, "Emil"}));
    (void)Dispatch(Build(In::Ignore{"1", "Emil", 3, 0, 0}));
    (void)Dispatch(Build(In::ReceiveText{3, 1, 2, "Dora: hello"}));
    (void)Dispatch(Build(In::ReceiveText{3, 1, 2, "Emil: spam"}));
    EXPECT_TRUE(CurrentRoomHas("Dora: hello"));
    EXPECT_FALSE(CurrentRoomHas("Emil: spam"));
}

// Rooms: added, users entering and leaving, a private room closed by its partner
// freezing its list, renamed, and deleted; users leaving the server are noted as gone
// in the private rooms and greeted again when they come back.
TEST_F(LobbyDispatcher, RoomsFollowTheServer) {
    AddRoom(3, 2, "Lobby");
    AddRoom(9, 0, "Fia");
    ASSERT_EQ(Chat->RoomCount(), 2);
    EXPECT_EQ(Chat->GetRoom(1)->Caption, "Fia");
    (void)Dispatch(Build(In::AddChatroomUser{3, 5, 0, 1, 0, 0, "Fia"}));
    (void)Dispatch(Build(In::AddChatroomUser{9, 5, 0, 1, 0, 0, "Fia"}));
    EXPECT_EQ(RoomUsers(3), (std::vector<std::string>{"Fia"}));
    EXPECT_EQ(RoomUsers(9), (std::vector<std::string>{"Fia"}));
    EXPECT_GE(FindUserRow("Fia"), 0) << "a room's user is a lobby user too";

    // She leaves the server: noted as gone in the private room, out of every list.
    (void)Dispatch(Build(In::DelUser{0, "Fia", 0}));
    EXPECT_TRUE(RoomUsers(3).empty());
    EXPECT_TRUE(RoomUsers(9).empty());
    const TChatroom* privateRoom = Chat->GetRoom(Chat->IndexOfRoom(9) - 1);
    EXPECT_EQ(privateRoom->GoneUsers, (std::vector<std::string>{"Fia"}));
    EXPECT_EQ(privateRoom->RawLines.back().substr(privateRoom->RawLines.back().rfind('\x01') + 1),
              FillPlaceholders("Fia", form->Texts.Logoff));
    // Back again: the private room greets her and forgets that she went.
    (void)Dispatch(Build(In::AddChatroomUser{3, 5, 0, 1, 0, 0, "Fia"}));
    EXPECT_TRUE(privateRoom->GoneUsers.empty());
    EXPECT_EQ(privateRoom->RawLines.back().substr(privateRoom->RawLines.back().rfind('\x01') + 1),
              FillPlaceholders("Fia", form->Texts.Logon));

    (void)Dispatch(Build(In::DelChatroomUser{3, "Fia"}));
    EXPECT_TRUE(RoomUsers(3).empty());
    (void)Dispatch(Build(In::Chatclosed{9, "Fia"}));
    EXPECT_TRUE(privateRoom->UsersFrozen);
    (void)Dispatch(Build(In::AddChatroomUser{9, 5, 0, 1, 0, 0, "Fia"}));
    EXPECT_TRUE(RoomUsers(9).empty()) << "a frozen list takes nobody";
    // The same room again from the server: new caption, the list open again.
    AddRoom(9, 0, "Fia2");
    EXPECT_EQ(privateRoom->Caption, "Fia2");
    EXPECT_FALSE(privateRoom->UsersFrozen);
    (void)Dispatch(Build(In::Delchatroom{9}));
    EXPECT_EQ(Chat->IndexOfRoom(9), -1);
    // A room picture is a pack entry's name: a path is refused.
    (void)Dispatch(Code::GetChatrooms, std::string(1, '\x05') + Room(11) + '\0' + "Odd\x01../../etc/passwd");
    EXPECT_EQ(Chat->IndexOfRoom(11), -1);
}

// The boxes of the server's messages, with their placeholders filled.
TEST_F(LobbyDispatcher, ServerBoxesShowTheirTexts) {
    struct Case {
        const char* name;
        std::string message;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"quit amount in hundredths", Build(In::Quit{"Gus", "1250"}),
         {Box("System", FillPlaceholders("Gus,12.5", Lang("Message", "Quit")))}},
        {"christmas gift", Build(In::ChristmasGift{}), {Box("System", Lang("Message", "ChristmasGift"))}},
        {"already a friend", Build(In::FriendReply{2, "Gus"}),
         {Box("System", FillPlaceholders("Gus", Lang("Message", "Friendalready")))}},
        {"friendship accepted", Build(In::FriendReply{3, "Gus"}),
         {Box("System", FillPlaceholders("Gus", Lang("Message", "Friendaccept")))}},
        {"other friend reply", Build(In::FriendReply{1, "Gus"}), {}},
        {"server message", Build(In::PrintMessage{"Plain words", "Heading"}), {"Heading: Plain words"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dispatch(c.message), c.boxes);
    }
}

TEST(QuitAmountText, WritesHundredthsWithAPoint) {
    const std::pair<const char*, const char*> cases[] = {{"1250", "12.5"}, {"100", "1"},   {"1234", "12.34"},
                                                         {"5", "0.05"},    {"0", "0"},     {"-250", "-2.5"},
                                                         {"", "0"},        {"abc", "0"}};
    for (const auto& [amount, shown] : cases) EXPECT_EQ(QuitAmountText(amount), shown) << amount;
}

// Sound names from the server: lower case, ".wav" added when missing, played only when
// the packs hold a bare name of that kind.
TEST_F(LobbyDispatcher, PlaysoundPlaysTheLowerCaseWaveOfThePacks) {
    const test::Bytes wave = test::PcmWave(1, 8000, 8, 40);
    const std::string pack = scratch / "sounds.pac";
    test::OpenPackOf(pack, {{"ding.wav", wave, 0, 0}, {"x.wav", wave, 0, 0}});
    platform::SoundRecording output;
    SetSoundOutput(&output);
    SoundEnabled = true;
    struct Case {
        const char* name;
        std::vector<std::string> played;
    };
    const Case cases[] = {{"DING", {"ding.wav"}}, {"X.WAV", {"x.wav"}}, {"nothere", {}}, {"../DING", {}}, {"", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        output.ClearRequests();
        (void)Dispatch(Build(In::Playsound{c.name}));
        EXPECT_EQ(output.Started(), c.played);
        output.Finish();
    }
    EXPECT_EQ(PlaysoundFileName("DING"), "ding.wav");
    EXPECT_EQ(PlaysoundFileName("X.WAV"), "x.wav");
    SetSoundOutput(nullptr);
    ResetSounds();
    Mypacks().Close(pack);
}

// The server picks the menu page only among the tabs there are, and rebuilds only the
// two web bars.
TEST_F(LobbyDispatcher, SetmenuAndGethtmlOutOfRangeChangeNothing) {
    const std::int32_t tabs = form->MenuBar->TabCount();
    ASSERT_GE(tabs, 2);
    (void)Dispatch(Build(In::Setmenu{2}));
    ASSERT_EQ(form->MenuBar->Selected(), 2);
    for (const std::int32_t tab : {0, tabs + 1, 255}) {
        SCOPED_TRACE(tab);
        (void)Dispatch(Build(In::Setmenu{static_cast<std::uint8_t>(tab)}));
        EXPECT_EQ(form->MenuBar->Selected(), 2);
    }
    (void)Dispatch(Build(In::Setmenu{static_cast<std::uint8_t>(tabs)}));
    EXPECT_EQ(form->MenuBar->Selected(), tabs);

    In::Gethtml html;
    html.Bar = 3;
    html.Tiles.push_back({"Odd", "Person", "http://x/", 0, ""});
    const std::size_t bar1 = form->WebBars->Pages(1).size();
    const std::size_t bar2 = form->WebBars->Pages(2).size();
    (void)Dispatch(Build(html));
    EXPECT_EQ(form->WebBars->Pages(1).size(), bar1);
    EXPECT_EQ(form->WebBars->Pages(2).size(), bar2);
    html.Bar = 1;
    (void)Dispatch(Build(html));
    EXPECT_EQ(form->WebBars->Pages(1).size(), 1u);
}

// Every refusal shows its box (or its page) and ends the connection, but the refusal of a
// game that is running, which only says so.
TEST_F(LobbyDispatcher, EveryLogonRefusalShowsItsBoxAndClosesTheConnection) {
    struct Case {
        std::uint8_t code;
        const char* box;  // language key, or a literal text; none for a page
        const char* page;
    };
    const Case cases[] = {{1, "Errorpass", nullptr},
                          {2, "Errorconnected", nullptr},
                          {3, "Errortoomany", nullptr},
                          {10, "Errorband", nullptr},
                          {12, "Erroruser", nullptr},
                          {7, "Error code 7", nullptr},
                          {15, nullptr, "https://www.example/user/EditUser.asp?Emailvalidated=false&UserID=42"},
                          {16, nullptr, "https://www.example/user/EditUser.asp?Emailmissing=true&UserID=42"},
                          {4, "Errorgame", nullptr}};
    WebHost = "https://www.example";
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        if (!net) Connect();
        const std::vector<std::string> boxes = Dispatch(Build(In::LogonError{c.code, "42", "p&w"}));
        if (c.box) {
            EXPECT_EQ(boxes, (std::vector<std::string>{Box("Error", GetLangTextDef("Message", c.box, c.box))}));
        } else {
            EXPECT_TRUE(boxes.empty());
            ASSERT_FALSE(OpenWebforms().empty());
            TWebform* page = OpenWebforms().back();
            EXPECT_EQ(page->Browser()->Url(), c.page);
            // The page is asked for with the password sent as a form, never in its address.
            ASSERT_NE(page->Browser()->LoadingContainer(), nullptr);
            const auto* view = static_cast<platform::FakeWebView*>(page->Browser()->LoadingContainer()->Browser()->View());
            ASSERT_FALSE(view->loads().empty());
            EXPECT_TRUE(view->loads().back().posted);
            EXPECT_EQ(view->loads().back().fields, (std::vector<platform::WebFormField>{{"Password", "p&w"}}));
            EXPECT_EQ(view->loads().back().url.find("p%26w"), std::string::npos);
            page->Close();
            Advance(1000);
            PumpPending();
            EXPECT_TRUE(OpenWebforms().empty());
        }
        if (c.code == 4) {
            EXPECT_EQ(net->GetState(), TClient::Connected) << "the connection stays";
        } else {
            EXPECT_NE(net->GetState(), TClient::Connected);
            Disconnect();
        }
    }
}

// The refusal pages carry the typed name and password percent-encoded, and keep the
// scheme of the web host.
// The password never stands in the address: it is a form field the page is sent.
TEST(RefusalPage, EncodesTheAddressAndSendsThePasswordAsAField) {
    struct Case {
        In::LogonError message;
        const char *host, *name, *password;
        const char* address;
        const char* field;  // the password field's value; none without a page
    };
    const Case cases[] = {
        {{13, "", ""}, "https://w.example", "a&b", "p=1#2", "https://w.example/user/Changelogin.asp?Alias=a%26b", "p=1#2"},
        {{14, "", ""}, "http://w.example", "n", "x y", "http://w.example/user/Changelogin.asp?Alias=n", "x y"},
        {{15, "7", "q"}, "https://w.example", "", "typed", "https://w.example/user/EditUser.asp?Emailvalidated=false&UserID=7", "q"},
        {{16, "7&admin=1", "q"}, "https://w.example", "", "", "https://w.example/user/EditUser.asp?Emailmissing=true&UserID=7%26admin%3D1", "q"},
        {{1, "", ""}, "https://w.example", "n", "p", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.message.ErrorCode));
        const TRefusalPage page = RefusalPage(c.message, c.host, c.name, c.password);
        EXPECT_EQ(page.Address, c.address);
        if (c.field)
            EXPECT_EQ(page.Fields, (std::vector<platform::WebFormField>{{"Password", c.field}}));
        else
            EXPECT_TRUE(page.Fields.empty());
        EXPECT_EQ(page.Address.find("assword"), std::string::npos);
    }
}

// A code the dispatcher does not know: the "Wrong control" box with the rest's first byte
// and the rest when there is one; codes the client ignores show nothing.
TEST_F(LobbyDispatcher, UnknownCodesShowWrongControl) {
    struct Case {
        std::string message;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {Msg(3), {Box("Error", "Wrong control: 3")}},
        {Msg(140, "\x07rest"), {Box("Error", "Wrong control: 140\rSubcontrol: 7\rNetstring: \x07rest")}},
        {Msg(Code::AcceptEror, "x"), {}},
        {Msg(Code::Divert, "a\x01" "b\x01"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(std::uint8_t(c.message[0])));
        EXPECT_EQ(Dispatch(c.message), c.boxes);
    }
}

// The server's option bits: kept, sound switched and stored, the options window's
// switches set (the last one only for a member).
TEST_F(LobbyDispatcher, OptionsSetTheBitsTheSoundAndTheSwitches) {
    std::vector<std::string> shown;
    DispatcherLinks.ShowOptionSwitches = [&](bool a, bool b, bool c, bool d) {
        shown.push_back(std::string{char('0' + a), char('0' + b), char('0' + c), char('0' + d)});
    };
    (void)Dispatch(Build(In::Options{1 + 8 + 32}));
    EXPECT_EQ(OptionBits, 41);
    EXPECT_TRUE(SoundEnabled);
    EXPECT_TRUE(OptionsIni->ReadBool("Generel", "SoundOn", false));
    MemberFlag = 0;
    (void)Dispatch(Build(In::Fanstatus{1}));
    EXPECT_EQ(MemberFlag, 1);
    (void)Dispatch(Build(In::Options{16 + 32}));
    EXPECT_FALSE(SoundEnabled);
    EXPECT_FALSE(OptionsIni->ReadBool("Generel", "SoundOn", true));
    (void)Dispatch(Build(In::Fanstatus{0}));
    (void)Dispatch(Build(In::Options{32}));
    EXPECT_EQ(shown, (std::vector<std::string>{"1100", "0011", "0000"}));
}

// A question: the window is filled and asked; the chosen answer line goes back.
TEST_F(LobbyDispatcher, QuestionsSendTheChosenAnswer) {
    std::vector<std::string> asked;
    std::int32_t choice = 2;
    DispatcherLinks.AskQuestion = [&](const std::string& question, const std::vector<std::string>& lines) {
        asked.push_back(question);
        asked.insert(asked.end(), lines.begin(), lines.end());
        return choice;
    };
    (void)Dispatch(Build(In::Getanswer{"Best game?", {"Pick one", "Yatzy", "Ludo"}}));
    choice = 0;
    (void)Dispatch(Build(In::Getanswer{"Again?", {"Pick"}}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Best game?", "Pick one", "Yatzy", "Ludo", "Again?", "Pick"}));
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{Build(Out::Getanswer{2})}));
}

// The after-game texts of a result.
TEST_F(LobbyDispatcher, ResultsBecomeTheAfterGameText) {
    std::vector<std::string> texts;
    DispatcherLinks.ShowAfterGame = [&](const std::string& text) { texts.push_back(text); };
    (void)Dispatch(Build(In::Addpoint{2, "0", "", "", ""}));
    (void)Dispatch(Build(In::Addpoint{2, "12", "3", "v3", "v4"}));
    (void)Dispatch(Build(In::Addpoint{2, "12", "0", "v3", "v4"}));
    (void)Dispatch(Build(In::Addpoint{1, "5", "", "", ""}));
    (void)Dispatch(Build(In::Addpoint{1, "0", "", "", ""}));
    EXPECT_EQ(texts, (std::vector<std::string>{Lang("Message", "Won0"),
                                               FillPlaceholders("12,3,v3,v4", Lang("Message", "Wonbonus")),
                                               FillPlaceholders("12,v4", Lang("Message", "Won")),
                                               FillPlaceholders("5", Lang("Message", "Lost")),
                                               Lang("Message", "Lost0")}));
}

// The player information: every type's statistics in registry order, then the window.
TEST_F(LobbyDispatcher, InfoStoresEveryTypesStatistics) {
    std::vector<std::string> shown;
    DispatcherLinks.ShowPlayerInfo = [&](const In::Info& m) { shown.push_back(m.Name + "," + m.Ping); };
    In::Info info;
    info.Name = "Hugo";
    info.Ping = "40";
    info.Games = {{1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}};
    (void)Dispatch(Build(info));
    EXPECT_EQ(shown, (std::vector<std::string>{"Hugo,40"}));
    const TGame& first = *hall.GetGame(0);
    EXPECT_EQ((std::vector<std::int32_t>{first.Stat1, first.Stat2, first.Stat3, first.Stat4, first.Stat5, first.StatTotal}),
              (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(hall.GetGame(1)->StatTotal, 60);
    EXPECT_EQ(hall.GetGame(2)->StatTotal, 0) << "types the message lacks read as zeros";
}

// Tables: a hall game's table is accepted at once; other tables, their joiners and the
// running tables fill the hall's lists, and my table's going empties its joiners.
TEST_F(LobbyDispatcher, TablesJoinersAndRunningTablesFillTheHall) {
    SessionName = "me";
    TGame& yatzy = *hall.FindGame(4);
    GiveTableLists(yatzy);
    In::AddGame hallTable;
    hallTable.Game = 13;
    hallTable.GameOnly = true;
    (void)Dispatch(Build(hallTable));
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{Build(Out::Accept{13, {}})}));

    (void)Dispatch(Build(In::AddGame{4, false, "Ivo", 3, "Info", ""}));
    (void)Dispatch(Build(In::AddGame{4, false, "me", 5, "17", ""}));
    EXPECT_EQ(yatzy.CreatedList->RowCount(), 2);
    EXPECT_EQ(yatzy.CreatedList2->RowCount(), 2);
    (void)Dispatch(Build(In::Join{4, "Jo", 1500}));
    (void)Dispatch(Build(In::JoinTable{4, "Kai", 1400, 99}));  // not my table's info
    (void)Dispatch(Build(In::JoinTable{4, "Lea", 1300, 17}));
    ASSERT_EQ(yatzy.JoinsList->RowCount(), 2);
    (void)Dispatch(Build(In::RemoveUserFromGames{"Jo"}));
    EXPECT_EQ(yatzy.JoinsList->RowCount(), 1);
    EXPECT_EQ(yatzy.JoinsList->GetCellText(0, 0), "Lea");
    // Another owner's table goes; then mine, and my joiners with it.
    (void)Dispatch(Build(In::DelGame{4, 0, "Ivo"}));
    EXPECT_EQ(yatzy.CreatedList->RowCount(), 1);
    EXPECT_EQ(yatzy.JoinsList->RowCount(), 1);
    (void)Dispatch(Build(In::DelGame{4, 0, "me"}));
    EXPECT_EQ(yatzy.CreatedList->RowCount(), 0);
    EXPECT_EQ(yatzy.JoinsList->RowCount(), 0);

    (void)Dispatch(Build(In::Newgamerunning{4, {{"Kim", ""}, {"Lu", ""}}}));
    ASSERT_EQ(yatzy.RunningList->RowCount(), 1);
    EXPECT_EQ(yatzy.RunningList->GetCellText(0, 0), "Kim");
    (void)Dispatch(Build(In::DelGamerunning{"Kim"}));
    EXPECT_EQ(yatzy.RunningList->RowCount(), 0);
}

// Tournaments arrive, change and go; messages for one the hall does not list change
// nothing.
TEST_F(LobbyDispatcher, TournamentMessagesChangeTheHallsTournaments) {
    In::Newtour tour;
    tour.TourId = 5;
    tour.Game = 4;
    tour.PlayTo = 3;
    tour.MaxPlayers = 8;
    tour.Players = 2;
    (void)Dispatch(Build(tour));
    TTour* listed = hall.FindTour(5);
    ASSERT_NE(listed, nullptr);
    (void)Dispatch(Build(In::TourJoin{5}));
    EXPECT_TRUE(listed->Joined);
    (void)Dispatch(Build(In::TourPlayers{5, 6}));
    EXPECT_EQ(listed->Players, 6);
    (void)Dispatch(Build(In::TourStart{5, 7}));
    EXPECT_TRUE(listed->Started);
    EXPECT_EQ(listed->MaxPlayers, 7);
    (void)Dispatch(Build(In::TourRoundStatus{5, 1, 4, "", 0}));
    EXPECT_TRUE(listed->Waiting);
    (void)Dispatch(Build(In::TourReady{5}));
    EXPECT_TRUE(listed->Ready);
    (void)Dispatch(Build(In::TourJoin{6}));
    (void)Dispatch(Build(In::TourLeave{5}));
    EXPECT_FALSE(listed->Joined);
    (void)Dispatch(Build(In::Deltour{5}));
    EXPECT_EQ(hall.FindTour(5), nullptr);
}

// StartGame makes my game of the registered type (Yatzy for game 4) with the seats the
// message names, and game messages reach it: a control it does not know shows its own
// box.
TEST_F(LobbyDispatcher, StartGameMakesTheRegisteredTypeAndGameMessagesReachIt) {
    std::filesystem::copy_file(TAV_BINARY_DIR "/data/Data4.pac", scratch / "Data4.pac");
    In::StartGame start;
    start.Game = 4;
    start.Players = 2;
    start.PlayerNo = 1;
    start.Seed = 5;
    start.Seats = {{"Me", "1"}, {"You", "2"}};
    (void)Dispatch(Build(start));
    auto* game = dynamic_cast<TYatzy*>(hall.ActiveGame);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetPlayer(2)->Name, "You");
    const std::vector<std::string> boxes = Dispatch(Code::CurrentGame, "\xF0z");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Wrong control: 240"), std::string::npos) << boxes[0];
}

// A probe game stands for my game and for a watched one: "G" messages go to mine, "H"
// messages of a table to the game watching it, the watched table's end releases it.
TEST_F(LobbyDispatcher, GameMessagesGoToMyGameAndWatchMessagesToTheWatchingGame) {
    std::filesystem::copy_file(TAV_BINARY_DIR "/data/Data4.pac", scratch / "Data4.pac");
    TGame& type = *hall.FindGame(4);
    type.GameClass = MakeGame<test::TProbeGame>;
    TGamePreview preview;
    preview.Table = 7;
    hall.Previews.push_back(&preview);
    auto* watching = static_cast<test::TProbeGame*>(hall.CreateGame(type, 2, 1, 1, 1, "", 7));
    ASSERT_NE(watching, nullptr);
    preview.Game = watching;
    (void)Dispatch(Code::CurrentGame, "nobody");  // no game of mine yet: dropped
    auto* mine = static_cast<test::TProbeGame*>(hall.CreateGame(type, 2, 1, 1, 1, "", 0));
    (void)Dispatch(Code::CurrentGame, "\x05mine");
    (void)Dispatch(Build(In::Peek{7, "\x06watched"}));
    (void)Dispatch(Build(In::Peek{8, "\x06other table"}));
    EXPECT_EQ(mine->Received, (std::vector<std::string>{"\x05mine"}));
    EXPECT_EQ(watching->Received, (std::vector<std::string>{"\x06watched"}));

    const int freed = test::TProbeGame::Freed;
    (void)Dispatch(Build(In::PeekDone{8}));
    EXPECT_EQ(test::TProbeGame::Freed, freed);
    (void)Dispatch(Build(In::PeekDone{7}));
    PumpPending();
    EXPECT_EQ(test::TProbeGame::Freed, freed + 1);
    std::erase(hall.Previews, &preview);
}

// Watching starts with the table's backlog: the watching game hears its past messages.
TEST_F(LobbyDispatcher, StartPeekMakesTheWatchingGameAndReplaysTheBacklog) {
    std::filesystem::copy_file(TAV_BINARY_DIR "/data/Data4.pac", scratch / "Data4.pac");
    hall.FindGame(4)->GameClass = MakeGame<test::TProbeGame>;
    TGamePreview embedded;
    embedded.Table = 9;
    hall.Previews.push_back(&embedded);
    const std::int32_t table = 9;
    In::StartPeek peek;
    peek.Table = static_cast<std::uint8_t>(table);
    peek.Game = 4;
    peek.Players = 2;
    peek.Seats = {{"Nils", "1", 0}, {"Ola", "2", 0}};
    peek.BacklogCode = Code::Peek;
    peek.BacklogTable = static_cast<std::uint8_t>(table);
    peek.Backlog = {"\x05one", "\x05two"};
    (void)Dispatch(Build(peek));
    TGamePreview* preview = hall.FindPreview(table);
    ASSERT_NE(preview, nullptr);
    auto* watching = dynamic_cast<test::TProbeGame*>(preview->Game);
    ASSERT_NE(watching, nullptr);
    EXPECT_EQ(watching->GetPlayer(1)->Name, "Nils");
    EXPECT_EQ(watching->Received, (std::vector<std::string>{"\x05one", "\x05two"}));
    (void)Dispatch(Build(In::Peek{static_cast<std::uint8_t>(table), "\x05three"}));
    EXPECT_EQ(watching->Received.size(), 3u);
    (void)Dispatch(Build(In::PeekDone{static_cast<std::uint8_t>(table)}));
    PumpPending();
    EXPECT_EQ(embedded.Game, nullptr) << "the server's end of the table releases the watching game";
    std::erase(hall.Previews, &embedded);
}

// Banners, intervals, cameras, the calendar, pings and ratings.
TEST_F(LobbyDispatcher, LobbyServicesFollowTheServer) {
    (void)Dispatch(Build(In::Bannerinterval{45}));
    EXPECT_EQ(form->BannerInterval, 45);
    (void)Dispatch(Build(In::BannerTimerinterval{2}));
    EXPECT_EQ(BannerTimer->GetInterval(), 120000);
    (void)Dispatch(Build(In::Getbanner{3, "http://ads.example/3"}));
    EXPECT_EQ(form->Banners[2]->Url(), "http://ads.example/3");
    (void)Dispatch(Build(In::SetUTC{-120}));
    EXPECT_EQ(ServerUtcOffset, -120);
    (void)Dispatch(Build(In::CalendarDay{3, 0}));
    EXPECT_EQ(calendar.CurrentDay(), 3);
    AddRoom(3, 2, "Lobby");
    hall.FindGame(4)->Name = "Yatzy";
    // A value with a comma in it fills its own placeholder whole.
    (void)Dispatch(Build(In::Rating{4, "1,500", "+12"}));
    EXPECT_TRUE(CurrentRoomHas(FillPlaceholderValues(Lang("Message", "Rating"), {"Yatzy", "+12", "1,500"})));
    form->PingTime = static_cast<std::uint32_t>(GetMilliseconds());
    Advance(25);
    (void)Dispatch(Build(In::Ping{}));
    EXPECT_TRUE(CurrentRoomHas("Ping time: 25"));
}

// The error list from the server: written beside the program, opened by the desktop's
// default program through an argument vector.
TEST_F(LobbyDispatcher, ErrorListIsWrittenAndOpenedWithoutAShell) {
    In::GetErrors errors;
    errors.Lines = {"first; rm -rf /", "second"};
    (void)Dispatch(Build(errors));
    EXPECT_EQ(FileText(scratch / "Errors.txt"), "first; rm -rf /\r\nsecond\r\n");
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(std::filesystem::path(starter.starts[0].program).filename(), "xdg-open");
    EXPECT_EQ(starter.starts[0].arguments, (std::vector<std::string>{scratch / "Errors.txt"}));
}

// A report of a message that could not be handled keeps the logon reply's and the
// refusal's bodies out of the error log.
TEST_F(LobbyDispatcher, DataErrorReportsMaskTheLogonSecrets) {
    ReportDataError(nullptr, "bad reply", Build(In::LogonError{15, "42", "hunter2"}));
    ReportDataError(nullptr, "bad chat", Build(In::ReceiveText{3, 1, 1, "visible"}));
    const std::string log = FileText(scratch / "Errorlog.txt");
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
    EXPECT_NE(log.find("bad reply"), std::string::npos);
    EXPECT_NE(log.find("visible"), std::string::npos) << "other messages stay whole";
}

// A message the dispatcher cannot handle is reported through the connection as a data
// error, and the next one is handled as usual.
TEST_F(LobbyDispatcher, AFailingMessageIsReportedAndTheNextOneHandled) {
    net->OnMessage = DispatchLobbyMessage;
    net->OnDataError = ReportDataError;
    AddRoom(3, 2, "Lobby");
    In::StartGame unknown;
    unknown.Game = 200;
    server->Send(Build(unknown));
    server->Send(Build(In::SetUTC{33}));
    ASSERT_TRUE(test::PumpUntil([] { return ServerUtcOffset == 33; }));
    EXPECT_NE(FileText(scratch / "Errorlog.txt").find("Unknown game 200"), std::string::npos);
}

// A game whose screen asks for a sound and a picture its pack does not hold.
class TWantingGame : public TBaseGame {
public:
    using TBaseGame::TBaseGame;
    void BuildGameScreen() override {
        PlaySound(GameKey(GameNumber, "Fanfare.wav"));
        ShowBanner();
        Built = true;
    }
    // Every message shows the banner again.
    void HandleNetMessage(std::string&) override { ShowBanner(); }
    static inline bool Built = false;

protected:
    ~TWantingGame() override {
        for (TMyImage* banner : banners_) FreeObject(banner);
    }

private:
    void ShowBanner() {
        banners_.push_back(TMyImage::CreateForGame(Screen, "Banner", GameNumber));
        banners_.back()->Show();
    }
    std::vector<TMyImage*> banners_;
};

// A sound or a picture that a message asks for and the packs lack is one line of the error
// log, once; the message is handled to its end, the next ones too, and the connection stays.
TEST_F(LobbyDispatcher, AMissingSoundOrPictureIsToldOnceAndTheSessionStaysUp) {
    std::filesystem::copy_file(TAV_BINARY_DIR "/data/Data3.pac", scratch / "Data3.pac");
    TGame& type = *hall.FindGame(3);
    type.GameClass = &MakeGame<TWantingGame>;
    platform::SoundRecording output;
    SetSoundOutput(&output);
    SoundEnabled = true;
    net->OnMessage = DispatchLobbyMessage;
    net->OnDataError = ReportDataError;
    net->OnReconnecting = ShowReconnecting;
    AddRoom(3, 2, "Lobby");
    const std::uint32_t session = net->SessionNumber();
    TWantingGame::Built = false;
    server->Send(Build(In::StartGame{.Game = 3, .Seed = 1, .Players = 1, .PlayerNo = 1, .Matchlength = 1, .Seats = {{"bob", "1500"}}}));
    server->Send(Build(In::SetUTC{33}));
    ASSERT_TRUE(test::PumpUntil([] { return ServerUtcOffset == 33; }));
    EXPECT_TRUE(TWantingGame::Built) << "the screen was built to its end";
    ASSERT_NE(GameHall->ActiveGame, nullptr);
    // The same picture again, from a later message: told no more.
    server->Send(Build(In::CurrentGame{.Payload = "x"}));
    server->Send(Build(In::SetUTC{34}));
    ASSERT_TRUE(test::PumpUntil([] { return ServerUtcOffset == 34; }));
    const std::string log = FileText(scratch / "Errorlog.txt");
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Sound not found: 3_Fanfare.wav"), 1u) << log;
    EXPECT_EQ(count("Picture not found: 3_Banner.r32"), 1u) << log;
    EXPECT_EQ(count("Error in processing data"), 0u) << log;
    EXPECT_EQ(net->GetState(), TClient::Connected);
    EXPECT_EQ(net->SessionNumber(), session) << "never dropped";
    EXPECT_FALSE(CurrentRoomHas("Reconnecting"));
    EXPECT_TRUE(systemMessages.empty()) << systemMessages.front();
    GameHall->ActiveGame->LeaveGame();
    PumpPending();
    SetSoundOutput(nullptr);
    ResetSounds();
}

// A lost connection after the logon asks whether to start again; Yes starts a new copy
// for the same user, whose command line holds the name but not the password, which it
// gets handed over; either way the program ends 100 ms later.
TEST_F(LobbyDispatcher, ALostConnectionOffersTheRestart) {
    // A stand-in copy that writes down its command line and what was handed to it (read
    // through /proc: the plain shell takes one-digit descriptors only).
    const std::string program = scratch / "Tavaline";
    std::ofstream(program) << "#!/bin/sh\n"
                              "tr '\\0' ' ' < /proc/$$/cmdline > \"$0.cmdline.part\"\n"
                              "if [ -n \"$TAVALINE_HANDOVER_FD\" ]; then cat \"/proc/$$/fd/$TAVALINE_HANDOVER_FD\" > \"$0.text\"; fi\n"
                              "mv \"$0.cmdline.part\" \"$0.cmdline\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::unique_ptr<platform::ProcessStarter> real = platform::MakeSpawnProcessStarter();
    ClientStarter = real.get();
    platform::HttpRecording http;
    CreateLogon(http);
    Logon->NameEdit()->SetText("mona");
    Logon->PasswordEdit()->SetText("pa55word");
    std::vector<std::string> boxes;
    Later([&] {
        for (TMsgform* box : Boxes(form->Painter)) {
            boxes.push_back(box->Caption()->Text() + ": " + box->Text()->Text());
            EXPECT_EQ(box->Default(), mbYes);
            box->ButtonClick(box->Button(mbYes));
        }
    });
    OfferRestart(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{Box("Error", Lang("Message", "Disconnect"))}));
    ASSERT_TRUE(test::PumpUntil([&] { return std::filesystem::exists(program + ".cmdline"); }));
    const std::string commandLine = FileText(program + ".cmdline");
    EXPECT_NE(commandLine.find("Username=mona"), std::string::npos) << commandLine;
    EXPECT_EQ(commandLine.find("pa55word"), std::string::npos) << commandLine;
    EXPECT_EQ(FileText(program + ".text"), "pa55word");
    EXPECT_TRUE(exits.empty());
    Advance(101);
    EXPECT_EQ(exits, (std::vector<std::string>{"flush", "exit 0"}));
    FreeObject(Logon);
    PumpPending();
}

// No: nothing is started, and the program ends all the same.
TEST_F(LobbyDispatcher, DecliningTheRestartOnlyEndsTheProgram) {
    Later([&] {
        for (TMsgform* box : Boxes(form->Painter)) box->ButtonClick(box->Button(mbNo));
    });
    OfferRestart(nullptr);
    EXPECT_TRUE(starter.starts.empty());
    Advance(101);
    EXPECT_EQ(exits, (std::vector<std::string>{"flush", "exit 0"}));
}

// A picture's body, black but for its top-left pixel.
test::Bytes picture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    test::Bytes body(static_cast<std::size_t>(w * h * 4), 0);
    body[0] = b;
    body[1] = g;
    body[2] = r;
    return body;
}

// The operator's views: the room and menu pictures by size, name and corner colour, the
// chat fonts (but 20 and 99) each shown in itself, and the packs' sounds.
TEST_F(LobbyDispatcher, OperatorViewsListWhatThePacksHold) {
    const std::string pack = scratch / "operator.pac";
    test::OpenPackOf(pack, {{"Roomaon.r32", picture(35, 35, 248, 216, 192), 35, 35},
                            {"RoombON.r32", picture(35, 35, 232, 200, 208), 35, 35},
                            {"Roomcon.r32", picture(35, 35, 231, 216, 192), 35, 35},
                            {"Roomdof.r32", picture(35, 35, 248, 216, 192), 35, 35},
                            {"Roomeon.r32", picture(36, 35, 248, 216, 192), 36, 35},
                            {"Menuaof.r32", picture(40, 40, 240, 184, 8), 40, 40},
                            {"Menubof.r32", picture(40, 40, 248, 176, 9), 40, 40},
                            {"Menucof.r32", picture(40, 40, 239, 176, 0), 40, 40},
                            {"font77.r32", picture(4, 16, 1, 1, 1), 4, 16},
                            {"font20.r32", picture(4, 16, 1, 1, 1), 4, 16},
                            {"font78.r32", picture(4, 15, 1, 1, 1), 4, 15},
                            {"fontx.r32", picture(4, 16, 1, 1, 1), 4, 16},
                            {"zzprobe.wav", test::PcmWave(1, 8000, 8, 4), 0, 0}});
    const auto names = [](const std::vector<std::pair<std::string, std::string>>& icons) {
        std::vector<std::string> out;
        for (const auto& [name, caption] : icons)
            if (name.rfind("Room", 0) == 0 || name.rfind("Menu", 0) == 0) out.push_back(name + "=" + caption);
        return out;
    };
    EXPECT_EQ(names(OperatorIcons(1)), (std::vector<std::string>{"Roomaon=Rooma", "RoombON=Roomb"}));
    EXPECT_EQ(names(OperatorIcons(2)), (std::vector<std::string>{"Menuaof=Menua"}));

    AddRoom(3, 2, "Lobby");
    (void)Dispatch(Build(In::ShowChatFonts{}));
    (void)Dispatch(Build(In::GetSounds{}));
    EXPECT_TRUE(CurrentRoomHas("77 - ABCDEF12345!()%&*."));
    for (const char* absent : {"20 - ABCDEF12345!()%&*.", "78 - ABCDEF12345!()%&*."}) EXPECT_FALSE(CurrentRoomHas(absent));
    EXPECT_TRUE(CurrentRoomHas("zzprobe.wav"));
    Mypacks().Close(pack);
}

// A server that sends the icon views again and again: each number keeps one window,
// filled anew each time instead of a window per message, and the windows go with the lobby
// window. One closed with its OK button is made again by the next request. The tabs show
// the pictures in both their states, so nothing is missing.
TEST_F(LobbyDispatcher, IconViewsKeepOneWindowEachAndGoWithTheLobby) {
    const std::string pack = scratch / "operator.pac";
    test::OpenPackOf(pack, {{"Roomaon.r32", picture(35, 35, 248, 216, 192), 35, 35},
                            {"Roomaof.r32", picture(35, 35, 1, 1, 1), 35, 35},
                            {"Roombon.r32", picture(35, 35, 248, 216, 192), 35, 35},
                            {"Roombof.r32", picture(35, 35, 1, 1, 1), 35, 35},
                            {"Menuaof.r32", picture(40, 40, 248, 176, 0), 40, 40},
                            {"Menuaon.r32", picture(40, 40, 1, 1, 1), 40, 40}});
    const std::size_t rooms = OperatorIcons(1).size(), menus = OperatorIcons(2).size();
    ASSERT_GE(rooms, 2u);
    ASSERT_GE(menus, 1u);
    const std::size_t before = windows.windows().size();
    for (int i = 0; i < 20; ++i) {
        (void)Dispatch(Build(In::ShowRoomIcons{}));
        (void)Dispatch(Build(In::ShowMenuIcons{}));
    }
    EXPECT_EQ(windows.windows().size(), before + 2);
    const TMyLink<TBarWindow> roomWindow(OperatorIconWindow(1)), menuWindow(OperatorIconWindow(2));
    ASSERT_TRUE(roomWindow && menuWindow);
    EXPECT_EQ(static_cast<std::size_t>(roomWindow->Bar()->TabCount()), rooms) << "filled anew, not added to";
    EXPECT_EQ(static_cast<std::size_t>(menuWindow->Bar()->TabCount()), menus);
    EXPECT_GE(roomWindow->Bar()->IndexOfCaption("Rooma"), 1);
    EXPECT_TRUE(roomWindow->Form()->Visible());

    roomWindow->OkButton()->OnClick(roomWindow->OkButton());
    PumpPending();
    EXPECT_FALSE(roomWindow) << "closing frees it";
    EXPECT_EQ(OperatorIconWindow(1), nullptr);
    EXPECT_EQ(windows.windows().size(), before + 1);
    (void)Dispatch(Build(In::ShowRoomIcons{}));
    const TMyLink<TBarWindow> again(OperatorIconWindow(1));
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<std::size_t>(again->Bar()->TabCount()), rooms);
    EXPECT_EQ(windows.windows().size(), before + 2);

    EXPECT_EQ(FileText(scratch / "Errorlog.txt"), "") << "no picture was missing";

    Free();
    PumpPending();
    EXPECT_FALSE(again) << "the lobby window took its icon views with it";
    EXPECT_FALSE(menuWindow);
    EXPECT_EQ(OperatorIconWindow(2), nullptr);
    Mypacks().Close(pack);
}

// The whole logon against a server: the logon window connects and says Init, the version
// question is answered, the logon message follows the end of the version exchange, and
// the server's acceptance puts the lobby in the logon window's place, with the restart
// offer for a lost connection from then on. A dropped line is told in the room shown, both
// when the reconnect begins and when the session is back.
TEST_F(LobbyDispatcher, TheLogonExchangeEndsInTheLobby) {
    Disconnect();  // the logon makes a connection of its own
    server = std::make_unique<test::LoopbackLobbyServer>(settings, test::QuietServerOptions());
    OptionsIni->WriteString("Connection", "HandshakeConstant", std::to_string(settings.handshakeConstant));
    OptionsIni->WriteBool("Generel", "Test", true);
    OptionsIni->WriteString("Generel", "Server", "127.0.0.1");
    OptionsIni->WriteString("Generel", "Ports", std::to_string(server->Port()));
    form->Hide();
    platform::HttpRecording http;
    TLogon* logon = CreateLogon(http);
    logon->Show();
    logon->NameEdit()->SetText("Ida");
    logon->PasswordEdit()->SetText("s3cret");

    const auto has = [this](std::uint8_t code) {
        for (const std::string& m : server->Messages())
            if (!m.empty() && std::uint8_t(m[0]) == code) return true;
        return false;
    };
    int step = 0;
    std::vector<std::string> boxes;
    std::function<void()> script = [&] {
        if (step == 0 && has(Code::Init)) {
            server->Send(Build(In::CompareVersion{"tavaline"}));
            server->Send(Build(In::CompareDone{}));
            step = 1;
        } else if (step == 1 && has(Code::Connect)) {
            In::Done done;
            done.SessionName = "ida";
            done.WebKey = "key";
            server->Send(Build(done));
            step = 2;
        }
        for (TMsgform* box : Boxes(form->Painter)) {
            if (box->Result() != 0) continue;
            boxes.push_back(box->Text()->Text());
            box->ButtonClick(box->Button(mbOk));
            step = 3;
        }
        if (step < 3) Later(script);
    };
    Later(script);
    logon->TryLogon();
    EXPECT_EQ(step, 3);
    EXPECT_EQ(boxes, (std::vector<std::string>{Lang("Message", "StartHelp")}));
    EXPECT_FALSE(logon->Visible());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(SessionName, "ida");
    ASSERT_NE(LobbyNet, nullptr);
    const auto* onLost = LobbyNet->OnDisconnected.target<void (*)(TMyclientsocket*)>();
    ASSERT_NE(onLost, nullptr);
    EXPECT_EQ(*onLost, &OfferRestart);

    std::vector<std::string> sent = server->Messages();
    Out::Connect connect;
    connect.Name = "Ida";
    connect.Password = "s3cret";
    connect.ComputerId = GetComputerId();
    connect.FirstLogon = 1;
    const std::vector<std::string> expected{Build(Out::Init{}), Build(Out::CompareVersion{"tavaline", "7.07.01"}),
                                            Build(connect)};
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3), expected);

    AddRoom(3, 2, "Lobby");
    const std::uint32_t session = LobbyNet->SessionNumber();
    server->Drop();
    ASSERT_TRUE(test::PumpUntil([&] { return server->Take().resumes == 1 && LobbyNet->GetState() == TClient::Connected; }));
    EXPECT_EQ(LobbyNet->SessionNumber(), session);
    const std::vector<std::string> lines = CurrentLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"Reconnecting", Lang("Message", "Reconnected")}));
    EXPECT_EQ(Chat->CurrentRoom()->RawLines.back(), ChatLine::RawLine(6, 7, Lang("Message", "Reconnected")));

    ReleaseLobbyNet(LobbyNet);
    FreeObject(Logon);
    PumpPending();
}

// The connection's own events once the logon has begun: its errors in a box over the
// lobby while the logon window is away, and a reconnect announced in the room shown.
TEST_F(LobbyDispatcher, ConnectionErrorsShowInABoxAndReconnectsInTheRoom) {
    AddRoom(3, 2, "Lobby");
    std::vector<std::string> boxes;
    Later([&] {
        for (TMsgform* box : Boxes(form->Painter)) {
            boxes.push_back(box->Caption()->Text() + ": " + box->Text()->Text());
            box->ButtonClick(box->Button(mbOk));
        }
    });
    ShowConnectionError(nullptr, "Connection refused");
    EXPECT_EQ(boxes, (std::vector<std::string>{Box("Error", "Connection refused")}));
    ShowReconnecting(nullptr);
    const TChatroom* room = Chat->CurrentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->RawLines.back(), ChatLine::RawLine(6, 7, "Reconnecting"));
}

}  // namespace

}  // namespace lobby_dispatcher_test
