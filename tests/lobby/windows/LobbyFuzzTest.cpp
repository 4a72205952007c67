// Odd, cut-short and out-of-range lobby messages fed to the dispatcher of a logged-on lobby
// with a game of my own running and a table watched: nothing may crash or trip the
// sanitizers, a message that cannot be read is a data error and nothing more, and the lobby
// still carries a chat line out and back in afterwards.
#include "lobby/windows/LobbyDispatcher.h"

#include "games/GameRegistry.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/GamePreview.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/users/UserLists.h"
#include "platform/EventLoop.h"
#include "platform/ProcessStarter.h"
#include "platform/VirtualKeys.h"
#include "tests/lobby/windows/ChatformFixture.h"
#include "tests/support/OddMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lobby_fuzz_test {

namespace {

namespace vk = platform::vk;
namespace In = LobbyMessages::In;
namespace Out = LobbyMessages::Out;
namespace Code = LobbyMessages::Code;
using LobbyMessages::Build;
using test::odd::Below;
using test::odd::TRandom;

constexpr std::int32_t kFieldEdges[] = {0, 1, 2, 48, 128, 255};
constexpr std::int32_t kSpoilEdges[] = {0, 1, 2, 3, 4, 9, 13, 45, 48, 57, 127, 128, 254, 255};
constexpr std::uint8_t kGame = 4;    // Yatzy, my own game and the watched one
constexpr std::uint8_t kTable = 9;   // the watched table

class RecordingStarter final : public platform::ProcessStarter {
public:
    pid_t Start(const platform::ProcessStart& request) override {
        started.push_back(request);
        return 4242;
    }
    std::vector<platform::ProcessStart> started;
};

std::string Pick(TRandom& r, std::initializer_list<const char*> texts) {
    return *(texts.begin() + Below(r, static_cast<std::int32_t>(texts.size())));
}
std::string Name(TRandom& r) { return Pick(r, {"Anna", "anna", "Bob", "guest7", "Me", ""}); }
std::uint16_t RoomId(TRandom& r) {
    const std::uint16_t rooms[] = {300, 301, 7, 0, 65535, 1};
    return rooms[Below(r, 6)];
}
std::uint8_t Small(TRandom& r, std::int32_t below) { return static_cast<std::uint8_t>(Below(r, below)); }
std::string Number(TRandom& r) { return Pick(r, {"0", "1", "17", "-3", "2147483648", "x", ""}); }

// Every code the dispatcher reads, well formed, its fields drawn around their ranges. Left
// out: the refusal, which ends the connection on purpose, and the operator's views, which
// read every picture of the packs and are tested on their own.
std::vector<std::string> LobbyTemplates(TRandom& r) {
    const std::uint8_t icon = Small(r, 90);
    return {
        Build(In::Done{.SessionName = "Me", .WebKey = "k3y", .TitleSuffix = "Hall", .ServerId = Below(r, 20),
                       .Kind = Small(r, 4), .Face = icon, .UserId = 4711, .WebHost = "http://h"}),
        Build(In::SetUTC{.ServerUtcOffset = Below(r, 1500) - 750}),
        Build(In::GetErrors{.Lines = {"line", ""}}),
        Build(In::DelUser{.Unused = 0, .Name = Name(r), .StaysOnline = Small(r, 2)}),
        Build(In::ClientError{}),
        Build(In::ReceiveText{.Room = RoomId(r), .NameFont = Small(r, 9), .TextFont = Small(r, 9),
                              .Line = Name(r) + ": hello \x01\xFC" "\x05there"}),
        Build(In::AddGame{.Game = Small(r, 20), .Owner = Name(r), .PlayTo = Below(r, 9), .Info = "i", .InfoExtra = ""}),
        Build(In::AddGame{.Game = 13, .GameOnly = true}),
        Build(In::DelGame{.Game = Small(r, 20), .DropJoins = Small(r, 2), .Owner = Name(r)}),
        Build(In::Adduser{.Face = icon, .Kind = Small(r, 4), .Contact = Small(r, 2), .Member = Small(r, 2),
                          .Flags = Below(r, 16), .Name = Name(r)}),
        Build(In::Join{.Game = kGame, .Joiner = Name(r), .Value = Below(r, 2000)}),
        Build(In::AcceptEror{}),
        Build(In::PrintMessage{.Text = "t", .Caption = "c"}),
        Build(In::Quit{.Name = Name(r), .Amount = Number(r)}),
        Build(In::Divert{.First = "x", .Second = "y"}),
        Build(In::Ping{}),
        Build(In::InviteChat{.Kind = Small(r, 3), .Room = RoomId(r)}),
        Build(In::DelChatroomUser{.Room = RoomId(r), .Name = Name(r)}),
        Build(In::AddChatroomUser{.Room = RoomId(r), .Icon = icon, .Kind = Small(r, 4), .Contact = Small(r, 2),
                                  .Member = Small(r, 2), .Flags = Below(r, 16), .Name = Name(r)}),
        Build(In::GetChatrooms{.Kind = Small(r, 6), .Room = RoomId(r), .Extra = Small(r, 3), .Caption = Name(r),
                               .Image = Pick(r, {"Forum", "Person", "nothing", ""})}),
        Build(In::Chatclosed{.Room = RoomId(r), .Name = Name(r)}),
        Build(In::Gotochatroom{.Room = RoomId(r)}),
        Build(In::Getfile{}),
        Build(In::Setface{.Name = Name(r), .Face = icon}),
        Build(In::Delchatroom{.Room = RoomId(r)}),
        Build(In::Info{.Name = Name(r), .Date = "d", .Time = "t", .LoginCount = "3", .Ping = "40",
                       .Games = {{1, 2, 3, 4, 5}, {0, 0, 0, 0, 9}}}),
        Build(In::Bannerinterval{.Seconds = Below(r, 100)}),
        Build(In::BannerTimerinterval{.Minutes = Below(r, 100)}),
        Build(In::CalendarDay{.Day = Small(r, 40), .State = Small(r, 4)}),
        Build(In::ChristmasGift{}),
        Build(In::CurrentGame{.Payload = std::string(1, static_cast<char>(Below(r, 256))) + "\x01\x02"}),
        Build(In::Peek{.Table = Below(r, 3) ? kTable : Small(r, 256),
                       .Payload = std::string(1, static_cast<char>(Below(r, 256))) + "\x01"}),
        Build(In::Newgamerunning{.Game = Small(r, 20), .Players = {{Name(r), "1"}, {Name(r), ""}}}),
        Build(In::CompareVersion{.Component = Pick(r, {"Tavaline", "tavaline", "Dice", ""})}),
        Build(In::CompareDone{}),
        Build(In::GetVersion{.Entry = Pick(r, {"1,x,100,a.upz", "0,x,5", "", ",,,"})}),
        Build(In::GetNewVersion{.WithFileSize = true, .FileSize = Below(r, 20), .Data = "abc"}),
        Build(In::DelGamerunning{.TableKey = Name(r)}),
        Build(In::Getbanner{.Slot = Small(r, 6), .Url = Pick(r, {"http://h/b?{Login}", "file:///etc/passwd", ""})}),
        Build(In::PeekDone{.Table = Below(r, 4) ? Small(r, 12) : kTable}),
        Build(In::Camerastate{.On = Small(r, 3)}),
        Build(In::Playsound{.SoundName = Pick(r, {"Ding", "../x", "", "A.WAV"})}),
        Build(In::Setmenu{.MenuTab = Small(r, 9)}),
        Build(In::Gethtml{.Bar = Below(r, 4), .Tiles = {{"c", "Forum", "http://h/u?{Login}", Below(r, 70), Pick(r, {"", "http://h/cam"})}}}),
        Build(In::Fanstatus{.Member = Small(r, 2)}),
        Build(In::Rating{.Game = Small(r, 20), .Value1 = "v1", .Value2 = "v2"}),
        Build(In::Options{.Bits = Below(r, 64)}),
        Build(In::Addpoint{.Kind = Small(r, 3), .Points = Number(r), .Bonus = Number(r), .Value3 = "a", .Value4 = "b"}),
        Build(In::Getanswer{.Question = "q?", .Answers = {"head", "yes", "no"}}),
        Build(In::Newtour{.TourId = Below(r, 3), .Kind = Small(r, 3), .Joined = Small(r, 2), .Started = Small(r, 2),
                          .StartTime = Pick(r, {"21.01.2015 13:45:01", "99.99.9999 99:99:99", ""}), .Game = Below(r, 20),
                          .Text = "Cup", .PlayTo = Below(r, 9), .MaxPlayers = Below(r, 20), .Players = Below(r, 20)}),
        Build(In::Deltour{.TourId = Below(r, 3)}),
        Build(In::TourJoin{.TourId = Below(r, 3)}),
        Build(In::TourLeave{.TourId = Below(r, 3)}),
        Build(In::TourPlayers{.TourId = Below(r, 3), .Players = Below(r, 20)}),
        Build(In::TourStart{.TourId = Below(r, 3), .MaxPlayers = Below(r, 20)}),
        Build(In::TourRoundStarted{.TourId = Below(r, 3), .Round = Below(r, 5), .Value1 = 3, .Value2 = 4}),
        Build(In::TourRoundStatus{.TourId = Below(r, 3), .Line = Below(r, 20), .StatusType = Small(r, 6), .Text = "t",
                                  .Value = Below(r, 9)}),
        Build(In::TourReady{.TourId = Below(r, 3)}),
        Build(In::TourNotReady{.TourId = Below(r, 3)}),
        Build(In::TourInfo{.TourId = Below(r, 3), .InfoKind = Small(r, 12), .Value1 = 2, .Value2 = 3}),
        Build(In::TourFinished{.TourId = Below(r, 3), .Value1 = "a", .Value2 = "b"}),
        Build(In::TourAdded{.TourId = Below(r, 3), .Text = "x"}),
        Build(In::TourDeleted{.TourId = Below(r, 3), .Text = "y"}),
        Build(In::Friend{.FriendId = Number(r), .Name = Name(r), .Icon = icon, .Online = Small(r, 2)}),
        Build(In::FriendReply{.Result = Small(r, 5), .Name = Name(r)}),
        Build(In::RemoveFriend{.Name = Name(r)}),
        Build(In::Ignore{.Id = "5", .Name = Name(r), .Icon = icon, .Unused = 0, .Notify = Small(r, 2)}),
        Build(In::RemoveIgnore{.Name = Name(r)}),
        Build(In::CMessageTourDelFinished{.TourId = Below(r, 3)}),
        Build(In::RemoveUserFromGames{.Name = Name(r)}),
        Build(In::SetUserMark{.Name = Name(r)}),
        Build(In::ClearUserMark{.Name = Name(r)}),
        Build(In::JoinTable{.Game = kGame, .Joiner = Name(r), .JoinerValue = Below(r, 2000), .TableInfo = Below(r, 9)}),
        Build(In::HallGameData{.Payload = "\xF8" "12"}),
    };
}

// The two that start games: each makes a game window, so the stream has them cut short and
// now and then whole, not at every turn.
std::vector<std::string> StartTemplates(TRandom& r) {
    return {
        Build(In::StartGame{.Game = kGame, .Seed = Below(r, 1000), .Players = 2, .PlayerNo = 1 + Below(r, 2),
                            .Matchlength = 1, .Level = "", .Seats = {{"Me", "1"}, {"Anna", "2"}}}),
        Build(In::StartPeek{.Table = kTable, .OwnWindow = Small(r, 2), .Game = kGame, .Seed = 7, .Players = 2,
                            .PlayerNo = 1, .Matchlength = 1, .Seats = {{"Anna", "x", 0}, {"Bob", "y", 2}},
                            .BacklogCode = Code::Peek, .BacklogTable = kTable, .Backlog = {"\x05" "ab", ""}}),
    };
}

bool Excluded(const std::string& m) {
    if (m.empty()) return false;
    const auto code = static_cast<std::uint8_t>(m[0]);
    // Games of other types than mine are played by their own streams, with their packs.
    if (code == Code::StartGame && m.size() > 1 && static_cast<std::uint8_t>(m[1]) != kGame) return true;
    if (code == Code::StartPeek && m.size() > 3 && static_cast<std::uint8_t>(m[3]) != kGame) return true;
    return code == Code::LogonError || (code >= 130 && code <= 133);
}

// The lobby window of a logged-on user with its hall, a game of mine running and a table
// watched in an embedded preview; every box a message opens is answered at once, and the
// dialogs a message asks for answer through the dispatcher's links.
class LobbyFuzz : public test::ChatformFixture {
protected:
    LobbyFuzz() {
        std::filesystem::copy_file(TAV_BINARY_DIR "/data/Data4.pac", scratch / "Data4.pac");
        RegisterGames(hall);
        hall.ReadSettings();
        GameHall = &hall;
        savedLinks_ = DispatcherLinks;
        DispatcherLinks = {};
        DispatcherLinks.Starter = &starter;
        DispatcherLinks.AskQuestion = [](const std::string&, const std::vector<std::string>&) { return 1; };
        DispatcherLinks.ShowPlayerInfo = [](const In::Info&) {};
        DispatcherLinks.ShowAfterGame = [](const std::string&) {};
        DispatcherLinks.ShowOptionSwitches = [](bool, bool, bool, bool) {};
        savedHallLinks_ = LobbyLinks;
        InstallHallLinks();
        InstallLobbyDispatcher();
        SessionName = "Me";
        MakeShown();
        Connect();
        embedded.Table = kTable;
        hall.Previews.push_back(&embedded);
        // The logon reply's start help is a box too.
        answering_ = true;
        AnswerBoxes();
        net->LogonState = Tnet::TLogonState::Asked;
        Feed(Build(In::Done{.SessionName = "Me", .WebKey = "k3y", .TitleSuffix = "Hall", .UserId = 1}));
        Feed(Build(In::GetChatrooms{.Kind = 2, .Room = 300, .Caption = "Lobby", .Image = "Forum"}));
    }
    ~LobbyFuzz() override {
        answering_ = false;
        test::PumpPending();
        // My game and the watched one point at the lobby's hint and at the preview, which go
        // before the hall.
        if (hall.ActiveGame) FreeObject(hall.ActiveGame);
        hall.ActiveGame = nullptr;
        if (embedded.Game) FreeObject(embedded.Game);
        hall.ClosePreview(&embedded);
        test::PumpPending();
        Free();
        GameHall = nullptr;
        DispatcherLinks = savedLinks_;
        LobbyLinks = savedHallLinks_;
        WebHost.clear();
        WebKey.clear();
        OwnUser = TUser();
    }

    // Answers every box open on the lobby or a game's window, now and from inside each wait.
    void AnswerBoxes() {
        if (!answering_) return;
        std::vector<TPaint*> painters{form ? form->Painter : nullptr};
        if (hall.ActiveGame) painters.push_back(hall.ActiveGame->Screen);
        for (const TGamePreview* preview : hall.Previews)
            if (preview->Game) painters.push_back(preview->Game->Screen);
        for (TPaint* painter : painters) {
            if (!painter) continue;
            for (TMsgform* box : Boxes(painter))
                if (box->Result() == 0) {
                    ++boxes;
                    CloseMsgform(box);
                }
        }
        Later([this] { AnswerBoxes(); });
    }
    // One message as the connection hands it on: a data error is caught and reported there.
    void Feed(const std::string& message) {
        try {
            DispatchLobbyMessage(nullptr, message);
        } catch (const std::exception&) {
            ++dataErrors;
        }
    }

    TGames hall;
    TGamePreview embedded;
    RecordingStarter starter;
    std::int32_t boxes = 0, dataErrors = 0;

private:
    TDispatcherLinks savedLinks_;
    TLobbyLinks savedHallLinks_;
    bool answering_ = false;
};

TEST_F(LobbyFuzz, OddLobbyMessagesNeverCrashTheLobbyAndAChatLineStillGoesOutAndIn) {
    Feed(Build(In::StartGame{.Game = kGame, .Seed = 5, .Players = 2, .PlayerNo = 1, .Seats = {{"Me", "1"}, {"Anna", "2"}}}));
    Feed(Build(In::StartPeek{.Table = kTable, .Game = kGame, .Seed = 7, .Players = 2, .Seats = {{"Anna", "x", 0}, {"Bob", "y", 2}}}));
    ASSERT_NE(hall.ActiveGame, nullptr) << "a game of my own runs";
    ASSERT_NE(embedded.Game, nullptr) << "a table is watched";

    TRandom r(20261217);
    const std::vector<std::string> stream = test::odd::Stream(
        r, LobbyTemplates, 600, {.FieldEdges = kFieldEdges, .SpoilEdges = kSpoilEdges, .Fields = 4, .MaxTail = 12});
    for (const std::string& start : StartTemplates(r))
        for (std::size_t n = 0; n < start.size(); ++n) Feed(start.substr(0, n));
    std::int32_t fed = 0;
    for (const std::string& m : stream) {
        if (Excluded(m)) continue;
        Feed(m);
        if (++fed % 50 == 0) Advance(10 + 10 * Below(r, 30));
        // New games now and then, one of them spoiled, so later messages meet fresh ones.
        if (fed % 700 == 0)
            for (const std::string& start : StartTemplates(r))
                if (const std::string m2 = Below(r, 2) ? start : test::odd::Spoiled(r, start, kSpoilEdges); !Excluded(m2))
                    Feed(m2);
    }
    test::PumpPending();
    EXPECT_GT(dataErrors, 0) << "messages cut short are data errors";
    EXPECT_GT(boxes, 0) << "unknown codes are reported in a box";
    EXPECT_TRUE(exits.empty()) << exits.front() << " " << (systemMessages.empty() ? "" : systemMessages.front());

    // The lobby carries a line out and the server's echo in.
    Feed(Build(In::GetChatrooms{.Kind = 2, .Room = 300, .Caption = "Lobby", .Image = "Forum"}));
    ASSERT_GT(Chat->IndexOfRoom(300), 0);
    Chat->ShowRoomById(300);
    (void)ReceivedSoFar();
    form->ChatEdit->SetFocus();
    windows.typeText("still here");
    windows.pressKey(vk::Return, '\r');
    const std::vector<std::string> sent = ReceivedSoFar();
    EXPECT_NE(std::find(sent.begin(), sent.end(), Build(Out::SendText{300, "still here"})), sent.end());
    // The stream may have put me on my own ignore list: the server takes every name off it.
    while (UserIgnores->RowCount() > 0) Feed(Build(In::RemoveIgnore{.Name = UserIgnores->GetCell(0, 0)}));
    Feed(Build(In::ReceiveText{.Room = 300, .NameFont = 2, .TextFont = 1, .Line = "Me: still here"}));
    const TChatroom* room = Chat->GetRoom(Chat->IndexOfRoom(300) - 1);
    ASSERT_FALSE(room->RawLines.empty());
    EXPECT_EQ(room->RawLines.back(), ChatLine::RawLine(2, 1, "Me: still here"));
}

}  // namespace

}  // namespace lobby_fuzz_test
