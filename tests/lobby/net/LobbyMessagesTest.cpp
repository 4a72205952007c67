/*
 * Tests the lobby wire protocol. Every message struct is built and compared with hand-written wire
 * bytes, read back with ReadInto and compared by ==, and every prefix of its body is read again to
 * show that a cut message never reads past its end. Wire bytes are put together with bytes(),
 * where an int is one raw byte and a string its characters, and F is byte 1, ending a text field.
 * Further tests pin down edge cases: defaults for empty or non-numeric decimals, two-byte rooms
 * low byte first, two-byte backlog lengths, byte 1 stripped from text fields, the catalogue and
 * log names of codes, what the message log hides, and which outgoing messages skip the client's
 * send delay.
 */
#include "lobby/net/LobbyMessages.h"

#include "core/Exception.h"
#include "core/MyStrings.h"
#include "lobby/net/MessageFields.h"
#include "tests/lobby/net/ClientFixture.h"
#include "tests/lobby/net/LogFolderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace lobby_messages_test {

using namespace LobbyMessages;

namespace {

// Wire bytes from pieces: a number is one byte, a text its bytes.
std::string bytes(std::initializer_list<std::variant<int, std::string_view>> pieces) {
    // Ints above 127, such as 255, become negative chars but keep their bit pattern, so each byte
    // is the exact wire byte.
    std::string out;
    for (const auto& p : pieces) {
        if (const int* b = std::get_if<int>(&p))
            out.push_back(static_cast<char>(*b));
        else
            out.append(std::get<std::string_view>(p));
    }
    return out;
}
constexpr int F = 1;  // the field end

struct Case {
    // Name shown by SCOPED_TRACE when a case fails.
    std::string name;
    // Build's full output, the code byte included.
    std::string built;
    // The expected bytes, with the code byte first as well.
    std::string wire;
    // Whether ReadInto on the built body gave back an equal message.
    bool readsBack = false;
    // Reads a body with the message's reader and its set-up.
    std::function<void(std::string_view)> read;
};

// Builds message, and reads the built body back into a copy of blank (the set-up a reader
// needs, such as the receiving state of GetNewVersion).
template <class M>
Case roundTrip(std::string name, const M& message, std::string wire, M blank = M{}) {
    Case c;
    c.name = std::move(name);
    // Build puts the message's code byte first.
    c.built = Build(message);
    c.wire = std::move(wire);
    M back = blank;
    // ReadInto takes the body only, so the code byte is cut. The built bytes are read, not the
    // expected ones, so the round trip checks that Build and ReadInto agree even when the wire
    // comparison fails.
    ReadInto(std::string_view(c.built).substr(1), back);
    // Needs M's operator== to compare every field.
    c.readsBack = back == message;
    // blank is captured by value, so each prefix read starts from the same set-up, such as
    // WithFileSize for the first GetNewVersion part.
    c.read = [blank](std::string_view body) {
        M m = blank;
        ReadInto(body, m);
    };
    return c;
}

std::vector<Case> catalogueCases() {
    using std::string;
    // Longer than 255 bytes, so its StartPeek backlog item needs the two-byte length form (300
    // gives 0, 44, 1).
    const string backlog300(300, 'q');
    // Decimals go as text ended by F, small values as one raw byte, and rooms as two bytes low
    // first (258 gives 2, 1 and 300 gives 44, 1). Some fields carry a length before their data
    // instead of an F: in GetErrors, "4" precedes "ab", 1, "c", so the inner byte 1 survives.
    // AddGame with GameOnly and Accept for game 13 show messages that drop their later fields. A
    // Peek payload is a complete inner message, so its bytes start with the inner code 86.
    return {
        // Server to client.
        roundTrip("in Done",
                  In::Done{.SessionName = "anna", .WebKey = "k3y", .TitleSuffix = "Hall", .ServerId = 12, .Kind = 3,
                           .Face = 0, .UserId = 4711, .WebHost = "http://h"},
                  bytes({1, "anna", F, "k3y", F, "Hall", F, "12", F, 3, 0, "4711", F, "http://h", F})),
        roundTrip("in SetUTC", In::SetUTC{.ServerUtcOffset = -120}, bytes({2, "-120", F})),
        roundTrip("in GetErrors", In::GetErrors{.Lines = {"ab\x01" "c", ""}},
                  bytes({5, "4", F, "ab", 1, "c", "0", F})),
        roundTrip("in DelUser", In::DelUser{.Unused = 9, .Name = "bo", .StaysOnline = 0}, bytes({6, 9, "bo", F, 0})),
        roundTrip("in ClientError", In::ClientError{}, bytes({7})),
        roundTrip("in ReceiveText", In::ReceiveText{.Room = 0x1234, .NameFont = 6, .TextFont = 7, .Line = "hi\x01"},
                  bytes({9, 0x34, 0x12, 6, 7, "hi", 1, 1})),
        roundTrip("in AddGame", In::AddGame{.Game = 2, .Owner = "cy", .PlayTo = 5, .Info = "i", .InfoExtra = ""},
                  bytes({11, 2, "cy", F, "5", F, "i", F, F})),
        roundTrip("in AddGame hall type", In::AddGame{.Game = 13, .GameOnly = true}, bytes({11, 13})),
        roundTrip("in DelGame", In::DelGame{.Game = 4, .DropJoins = 1, .Owner = "di"}, bytes({12, 4, 1, "di", F})),
        roundTrip("in Adduser",
                  In::Adduser{.Face = 5, .Kind = 1, .Contact = 0, .Member = 1, .Flags = 300, .Name = "ed"},
                  bytes({15, 5, 1, 0, 1, "300", F, "ed", F})),
        roundTrip("in Join", In::Join{.Game = 6, .Joiner = "fy", .Value = 1500}, bytes({16, 6, "fy", F, "1500", F})),
        roundTrip("in StartGame",
                  In::StartGame{.Game = 1, .Seed = 99, .Players = 2, .PlayerNo = 2, .Matchlength = 3, .Level = "L",
                                .Seats = {{"a", "1"}, {"b", "2"}}},
                  bytes({18, 1, "99", F, "2", F, "2", F, "3", F, "L", F, "a", F, "1", F, "b", F, "2", F})),
        roundTrip("in AcceptEror", In::AcceptEror{}, bytes({19})),
        roundTrip("in PrintMessage", In::PrintMessage{.Text = "t", .Caption = "c"}, bytes({23, "t", F, "c", F})),
        roundTrip("in Quit", In::Quit{.Name = "gu", .Amount = "1250"}, bytes({25, "gu", F, "1250", F})),
        roundTrip("in GetNewVersion first part", In::GetNewVersion{.WithFileSize = true, .FileSize = 10, .Data = "abc"},
                  bytes({26, "3", F, "10", F, "abc"}), In::GetNewVersion{.WithFileSize = true}),
        roundTrip("in GetNewVersion later part", In::GetNewVersion{.Data = string("\x00\x01z", 3)},
                  bytes({26, "3", F, 0, 1, "z"})),
        roundTrip("in Divert", In::Divert{.First = "x", .Second = "y"}, bytes({29, "x", F, "y", F})),
        roundTrip("in Ping", In::Ping{}, bytes({30})),
        roundTrip("in InviteChat", In::InviteChat{.Kind = 1, .Room = 258}, bytes({31, 1, 2, 1})),
        roundTrip("in DelChatroomUser", In::DelChatroomUser{.Room = 7, .Name = "ha"}, bytes({32, 7, 0, "ha", F})),
        roundTrip("in AddChatroomUser",
                  In::AddChatroomUser{.Room = 300, .Icon = 2, .Kind = 0, .Contact = 1, .Member = 0, .Flags = 8,
                                      .Name = "io"},
                  bytes({33, 44, 1, 2, 0, 1, 0, "8", F, "io", F})),
        roundTrip("in GetChatrooms",
                  In::GetChatrooms{.Kind = 0, .Room = 65535, .Extra = 1, .Caption = "Room", .Image = "img"},
                  bytes({34, 0, 255, 255, 1, "Room", F, "img", F})),
        roundTrip("in Chatclosed", In::Chatclosed{.Room = 1, .Name = "ju"}, bytes({35, 1, 0, "ju", F})),
        roundTrip("in Gotochatroom", In::Gotochatroom{.Room = 0}, bytes({36, 0, 0})),
        roundTrip("in Getfile", In::Getfile{}, bytes({37})),
        roundTrip("in Setface", In::Setface{.Name = "ka", .Face = 0}, bytes({39, "ka", F, 0})),
        roundTrip("in Delchatroom", In::Delchatroom{.Room = 513}, bytes({42, 1, 2})),
        roundTrip("in Info",
                  In::Info{.Name = "li", .Date = "d", .Time = "t", .LoginCount = "3", .Ping = "40",
                           .Games = {{1, 2, 3, 4, 5}, {0, 0, 0, 0, 9}}},
                  bytes({47, "li", F, "d", F, "t", F, "3", F, "40", F, "1", F, "2", F, "3", F, "4", F, "5", F, "0", F,
                         "0", F, "0", F, "0", F, "9", F})),
        roundTrip("in Bannerinterval", In::Bannerinterval{.Seconds = 45}, bytes({48, "45", F})),
        roundTrip("in BannerTimerinterval", In::BannerTimerinterval{.Minutes = 5}, bytes({49, "5", F})),
        roundTrip("in CalendarDay", In::CalendarDay{.Day = 24, .State = 1}, bytes({50, 24, 1})),
        roundTrip("in ChristmasGift", In::ChristmasGift{}, bytes({51})),
        roundTrip("in CurrentGame", In::CurrentGame{.Payload = string("\x09\x00\x01", 3)}, bytes({71, 9, 0, 1})),
        roundTrip("in Peek", In::Peek{.Table = 3, .Payload = Build(In::PeekScore{.Seat = 2, .Points = 17})},
                  bytes({72, 3, 86, 2, "17", F})),
        roundTrip("inside Peek: PeekWinner", In::PeekWinner{.WinnerSeat = 1}, bytes({94, 1})),
        roundTrip("inside Peek: PeekScore", In::PeekScore{.Seat = 1, .Points = 0}, bytes({86, 1, "0", F})),
        roundTrip("inside Peek: PeekTurn", In::PeekTurn{.Seat = 4}, bytes({87, 4})),
        roundTrip("in StartPeek",
                  In::StartPeek{.Table = 5, .OwnWindow = 1, .Game = 2, .Seed = 7, .Players = 2, .PlayerNo = 1,
                                .Matchlength = 3, .Seats = {{"a", "x", 0}, {"b", "y", 2}}, .BacklogCode = 72,
                                .BacklogTable = 5, .Backlog = {"ab", backlog300, ""}},
                  bytes({74, 5, 1, 2, "7", F, "2", F, "1", F, "3", F, "a", F, "x", F, "0", F, "b", F, "y", F, "2", F,
                         72, 5, 2, "ab", 0, 44, 1, backlog300, 0, 0, 0})),
        roundTrip("in Newgamerunning", In::Newgamerunning{.Game = 3, .Players = {{"mo", "1"}, {"ny", ""}}},
                  bytes({78, 3, 2, "mo", F, "1", F, "ny", F, F})),
        roundTrip("in CompareVersion", In::CompareVersion{.Component = "Tavaline"}, bytes({81, "Tavaline", F})),
        roundTrip("in CompareDone", In::CompareDone{}, bytes({82})),
        roundTrip("in GetVersion", In::GetVersion{.Entry = "1,x,100,a.pac"}, bytes({83, "1,x,100,a.pac", F})),
        roundTrip("in DelGamerunning", In::DelGamerunning{.TableKey = "mo"}, bytes({84, "mo", F})),
        roundTrip("in Getbanner", In::Getbanner{.Slot = 2, .Url = "u"}, bytes({85, 2, "u", F})),
        roundTrip("in PeekDone", In::PeekDone{.Table = 9}, bytes({94, 9})),
        roundTrip("in Camerastate", In::Camerastate{.On = 1}, bytes({96, 1})),
        roundTrip("in Playsound", In::Playsound{.SoundName = "Ding"}, bytes({100, "Ding", F})),
        roundTrip("in Setmenu", In::Setmenu{.MenuTab = 2}, bytes({101, 2})),
        roundTrip("in Gethtml",
                  In::Gethtml{.Bar = 1, .Tiles = {{"c", "i", "u", 60, "cam"}}},
                  bytes({106, "1", F, "c", F, "i", F, "u", F, "60", F, "cam", F})),
        roundTrip("in Fanstatus", In::Fanstatus{.Member = 1}, bytes({107, 1})),
        roundTrip("in Rating", In::Rating{.Game = 4, .Value1 = "v1", .Value2 = "v2"}, bytes({109, 4, "v1", F, "v2", F})),
        roundTrip("in Options", In::Options{.Bits = 57}, bytes({111, "57", F})),
        roundTrip("in Addpoint won",
                  In::Addpoint{.Kind = 2, .Points = "10", .Bonus = "0", .Value3 = "a", .Value4 = "b"},
                  bytes({112, 2, "10", F, "0", F, "a", F, "b", F})),
        roundTrip("in Addpoint lost", In::Addpoint{.Kind = 1, .Points = "3"}, bytes({112, 1, "3", F})),
        roundTrip("in Getanswer", In::Getanswer{.Question = "q?", .Answers = {"head", "yes", "no"}},
                  bytes({113, "q?", F, "head", F, "yes", F, "no", F})),
        roundTrip("in ShowRoomIcons", In::ShowRoomIcons{}, bytes({130})),
        roundTrip("in ShowMenuIcons", In::ShowMenuIcons{}, bytes({131})),
        roundTrip("in ShowChatFonts", In::ShowChatFonts{}, bytes({132})),
        roundTrip("in GetSounds", In::GetSounds{}, bytes({133})),
        roundTrip("in Newtour",
                  In::Newtour{.TourId = 77, .Kind = 1, .Joined = 0, .Started = 1, .StartTime = "21.01.2015 13:45:01",
                              .Game = 2, .Text = "Cup", .PlayTo = 5, .MaxPlayers = 16, .Players = 3},
                  bytes({190, "77", F, 1, 0, 1, "21.01.2015 13:45:01", F, "2", F, "Cup", F, "5", F, "16", F, "3", F})),
        roundTrip("in Deltour", In::Deltour{.TourId = 77}, bytes({191, "77", F})),
        roundTrip("in TourJoin", In::TourJoin{.TourId = 1}, bytes({192, "1", F})),
        roundTrip("in TourLeave", In::TourLeave{.TourId = 2}, bytes({193, "2", F})),
        roundTrip("in TourPlayers", In::TourPlayers{.TourId = 1, .Players = 4}, bytes({194, "1", F, "4", F})),
        roundTrip("in TourStart", In::TourStart{.TourId = 1, .MaxPlayers = 8}, bytes({195, "1", F, "8", F})),
        roundTrip("in TourRoundStarted", In::TourRoundStarted{.TourId = 1, .Round = 2, .Value1 = 3, .Value2 = 4},
                  bytes({196, "1", F, "2", F, "3", F, "4", F})),
        roundTrip("in TourRoundStatus",
                  In::TourRoundStatus{.TourId = 1, .Line = 2, .StatusType = 3, .Text = "t", .Value = 5},
                  bytes({197, "1", F, "2", F, 3, "t", F, "5", F})),
        roundTrip("in TourReady", In::TourReady{.TourId = 3}, bytes({198, "3", F})),
        roundTrip("in TourNotReady", In::TourNotReady{.TourId = 3}, bytes({199, "3", F})),
        roundTrip("in TourInfo", In::TourInfo{.TourId = 1, .InfoKind = 7, .Value1 = 2, .Value2 = 3},
                  bytes({200, "1", F, 7, "2", F, "3", F})),
        roundTrip("in TourFinished", In::TourFinished{.TourId = 1, .Value1 = "a", .Value2 = "b"},
                  bytes({201, "1", F, "a", F, "b", F})),
        roundTrip("in TourAdded", In::TourAdded{.TourId = 1, .Text = "x"}, bytes({202, "1", F, "x", F})),
        roundTrip("in TourDeleted", In::TourDeleted{.TourId = 1, .Text = "y"}, bytes({203, "1", F, "y", F})),
        roundTrip("in Friend", In::Friend{.FriendId = "42", .Name = "ola", .Icon = 3, .Online = 1},
                  bytes({205, "42", F, "ola", F, 3, 1})),
        roundTrip("in FriendReply", In::FriendReply{.Result = 3, .Name = "ola"}, bytes({206, 3, "ola", F})),
        roundTrip("in RemoveFriend", In::RemoveFriend{.Name = "ola"}, bytes({207, "ola", F})),
        roundTrip("in Ignore", In::Ignore{.Id = "5", .Name = "pi", .Icon = 1, .Unused = 0, .Notify = 1},
                  bytes({208, "5", F, "pi", F, 1, 0, 1})),
        roundTrip("in RemoveIgnore", In::RemoveIgnore{.Name = "pi"}, bytes({210, "pi", F})),
        roundTrip("in CMessageTourDelFinished", In::CMessageTourDelFinished{.TourId = 8}, bytes({211, "8", F})),
        roundTrip("in RemoveUserFromGames", In::RemoveUserFromGames{.Name = "qu"}, bytes({233, "qu", F})),
        roundTrip("in SetUserMark", In::SetUserMark{.Name = "qu"}, bytes({234, "qu", F})),
        roundTrip("in ClearUserMark", In::ClearUserMark{.Name = "qu"}, bytes({235, "qu", F})),
        roundTrip("in JoinTable", In::JoinTable{.Game = 2, .Joiner = "ra", .JoinerValue = 1200, .TableInfo = 5},
                  bytes({238, 2, "ra", F, "1200", F, "5", F})),
        roundTrip("in HallGameData", In::HallGameData{.Payload = "\xF8" "12"}, bytes({251, 0xF8, "12"})),
        roundTrip("in LogonError", In::LogonError{.ErrorCode = 15, .Value1 = "id", .Value2 = "pw"},
                  bytes({255, 15, "id", F, "pw", F})),

        // Client to server.
        roundTrip("out SetUTC", Out::SetUTC{.LocalBias = -60}, bytes({2, "-60", F})),
        roundTrip("out Connect",
                  Out::Connect{.Name = "sam", .Password = "pw", .Gotfrom = 0, .ComputerId = 4294967295,
                               .FirstLogon = 1},
                  bytes({4, "0", F, "0", F, "sam", F, "pw", F, "0", F, "4294967295", F, 1})),
        roundTrip("out ClientError", Out::ClientError{.Report = "rec\x01" "ord"}, bytes({7, "rec", 1, "ord"})),
        roundTrip("out SendText", Out::SendText{.Room = 256, .Line = "hello"}, bytes({8, 0, 1, "hello", F})),
        // The font markup's byte 1s stay in the line.
        roundTrip("out SendText with markup", Out::SendText{.Room = 256, .Line = "a\x01\xFC" "c!\x01\xFC\xFF"},
                  bytes({8, 0, 1, "a", F, "\xFC" "c!", F, "\xFC\xFF", F})),
        roundTrip("out AddGame", Out::AddGame{.Game = 2, .PlayToChoice = "5"}, bytes({11, 2, "5", F})),
        roundTrip("out AddGame hall start", Out::AddGame{.Game = 15, .GameOnly = true}, bytes({11, 15})),
        roundTrip("out DelGame", Out::DelGame{.Game = 2}, bytes({12, 2, 0})),
        roundTrip("out Join", Out::Join{.Game = 2, .Owner = "ti"}, bytes({16, 2, "ti", F})),
        roundTrip("out Accept", Out::Accept{.Game = 2, .Joiners = {"u1", "u2"}}, bytes({17, 2, "u1", F, "u2", F})),
        roundTrip("out Accept hall game", Out::Accept{.Game = 13}, bytes({17, 13})),
        roundTrip("out GetNewVersion", Out::GetNewVersion{.FileName = "a.upz", .Offset = 0},
                  bytes({26, "a.upz", F, "0", F})),
        roundTrip("out Ping", Out::Ping{}, bytes({30})),
        roundTrip("out InviteChat", Out::InviteChat{.Room = 3, .UserName = "vi"}, bytes({31, 3, 0, "vi"})),
        roundTrip("out DelChatroomUser", Out::DelChatroomUser{.Room = 4}, bytes({32, 4, 0})),
        roundTrip("out AddChatroomUser", Out::AddChatroomUser{.Room = 4}, bytes({33, 4, 0})),
        roundTrip("out Chatclosed", Out::Chatclosed{.Room = 4}, bytes({35, 4, 0})),
        roundTrip("out Getfile", Out::Getfile{.FileName = "up.bin", .FileSize = 30000},
                  bytes({37, "\\up.bin", F, "30000", F})),
        roundTrip("out Getfiledata", Out::Getfiledata{.Data = string("\x00\x01\x02", 3)},
                  bytes({38, "3", F, 0, 1, 2})),
        roundTrip("out Setface", Out::Setface{.Face = 12}, bytes({39, 12})),
        roundTrip("out Addchatroom", Out::Addchatroom{.Kind = 1, .UserName = "wu"}, bytes({43, 1, "wu"})),
        roundTrip("out Info", Out::Info{.Name = "xa"}, bytes({47, "xa", F})),
        roundTrip("out CalendarDay", Out::CalendarDay{.Day = 3}, bytes({50, 3})),
        roundTrip("out CurrentGame", Out::CurrentGame{.GameNumber = 4, .Payload = ">"}, bytes({71, 4, ">"})),
        roundTrip("out Peek table", Out::Peek{.Key = "yo", .LocalTable = 1, .ByUser = 0}, bytes({72, "yo", F, 1, 0})),
        roundTrip("out Peek user", Out::Peek{.Key = "zed", .LocalTable = 2, .ByUser = 1}, bytes({72, "zed", F, 2, 1})),
        roundTrip("out Init", Out::Init{}, bytes({79})),
        roundTrip("out CompareVersion", Out::CompareVersion{.Component = "Tavaline", .Version = "7.07.01"},
                  bytes({81, "Tavaline", F, "7.07.01", F})),
        roundTrip("out Getbanner", Out::Getbanner{.Slot = 1}, bytes({85, 1})),
        roundTrip("out PeekDone", Out::PeekDone{.FirstPlayerName = "mo"}, bytes({94, "mo", F})),
        roundTrip("out Bannerhit", Out::Bannerhit{.Slot = 7}, bytes({97, 7})),
        roundTrip("out Bannerclick", Out::Bannerclick{.Slot = 7}, bytes({98, 7})),
        roundTrip("out Option", Out::Option{.Bit = 16, .Value = 1}, bytes({110, 16, 1})),
        roundTrip("out Getanswer", Out::Getanswer{.AnswerIndex = 2}, bytes({113, 2})),
        roundTrip("out TourJoin", Out::TourJoin{.TourId = 5}, bytes({192, "5", F})),
        roundTrip("out TourLeave", Out::TourLeave{.TourId = 5}, bytes({193, "5", F})),
        roundTrip("out TourReady", Out::TourReady{.TourId = 5}, bytes({198, "5", F})),
        roundTrip("out TourNotReady", Out::TourNotReady{.TourId = 5}, bytes({199, "5", F})),
        roundTrip("out FriendReply", Out::FriendReply{.Name = "ola"}, bytes({206, "ola", F, 0})),
        roundTrip("out RemoveFriend", Out::RemoveFriend{.Name = "ola"}, bytes({207, "ola", F})),
        roundTrip("out AddIgnore", Out::AddIgnore{.Name = "pi"}, bytes({209, "pi", F})),
        roundTrip("out RemoveIgnore", Out::RemoveIgnore{.Name = "pi"}, bytes({210, "pi", F})),
    };
}

TEST(LobbyMessages, EveryMessageBuildsItsWireBytesAndReadsBackFieldByField) {
    // Each case must match its wire bytes, read back equal, and have a catalogue name for its code
    // byte.
    for (const Case& c : catalogueCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.built, c.wire);
        EXPECT_TRUE(c.readsBack);
        EXPECT_FALSE(CodeName(static_cast<std::uint8_t>(c.wire.front())).empty());
    }
}

// A short message reads as empty fields and zeros; under AddressSanitizer a reader that runs
// one byte past the end fails here even when its results look right.
TEST(LobbyMessages, EveryPrefixOfEveryMessageReadsWithoutReadingPastTheEnd) {
    for (const Case& c : catalogueCases()) {
        SCOPED_TRACE(c.name);
        // The code byte is not part of what a reader gets.
        const std::string body = c.wire.substr(1);
        // n runs up to the full body, so the complete message is read as well as every cut.
        for (std::size_t n = 0; n <= body.size(); ++n) {
            // A heap copy of exactly n bytes, so an over-read lands outside the allocation.
            const std::unique_ptr<char[]> exact(new char[n ? n : 1]);
            std::copy_n(body.data(), n, exact.get());
            try {
                // Each prefix is read from a fresh copy of the case's blank set-up.
                c.read(std::string_view(exact.get(), n));
            } catch (const Exception& e) {
                // Only the update download's length fields must be numbers.
                EXPECT_NE(c.name.find("GetNewVersion"), std::string::npos) << e.what();
            }
        }
    }
}

TEST(LobbyMessages, ReceiveTextDropsTheLastByteWhateverItIs) {
    // Room 1 (bytes 1, 0), fonts 6 and 7, then the text; "hello!" loses its "!".
    EXPECT_EQ(Read<In::ReceiveText>(bytes({1, 0, 6, 7, "hello!"})).Line, "hello");
    // Here the dropped byte is the trailing 1.
    EXPECT_EQ(Read<In::ReceiveText>(bytes({1, 0, 6, 7, "x", 1})).Line, "x");
    // A one-byte text leaves nothing.
    EXPECT_EQ(Read<In::ReceiveText>(bytes({1, 0, 6, 7, "a"})).Line, "");
    // With no text byte at all, the line is empty instead of failing.
    EXPECT_EQ(Read<In::ReceiveText>(bytes({1, 0, 6, 7})).Line, "");
}

TEST(LobbyMessages, EmptyOrNonNumericDecimalsReadAsTheirDefaults) {
    // An empty Players field makes a two-player game; letters do the same.
    for (const char* players : {"", "two", "2x", " 2"}) {
        SCOPED_TRACE(players);
        // Game comes from the raw byte 3 and Seed from "5". Empty PlayerNo and Matchlength fields
        // read as 1, and each bad Players text reads as 2.
        const auto m = Read<In::StartGame>(bytes({3, "5", F, players, F, "", F, "", F, "lvl", F, "a", F, "i", F}));
        EXPECT_EQ(m.Game, 3);
        EXPECT_EQ(m.Seed, 5);
        EXPECT_EQ(m.Players, 2);
        EXPECT_EQ(m.PlayerNo, 1);
        EXPECT_EQ(m.Matchlength, 1);
        EXPECT_EQ(m.Level, "lvl");
        ASSERT_EQ(m.Seats.size(), 1u);  // the message carries one seat of the two
        EXPECT_EQ(m.Seats[0], (GameSeat{"a", "i"}));
    }
    // An empty body gives the 30-second default.
    EXPECT_EQ(Read<In::Bannerinterval>("").Seconds, 30);
    // Text that is no number also gives the default of 30.
    EXPECT_EQ(Read<In::BannerTimerinterval>(bytes({"x", F})).Minutes, 30);
    // A signed value reads with its sign.
    EXPECT_EQ(Read<In::SetUTC>(bytes({"-330", F})).ServerUtcOffset, -330);
    EXPECT_EQ(Read<In::GetErrors>(bytes({"", F, "a", "", F, "b"})).Lines,
              (std::vector<std::string>{"a", "b"}));  // an empty length is one byte
}

TEST(LobbyMessages, AShortMessageReadsAsEmptyFieldsAndZeros) {
    // The message stops after the web key, which lacks its closing F.
    const auto done = Read<In::Done>(bytes({"anna", F, "key"}));
    EXPECT_EQ(done.SessionName, "anna");
    EXPECT_EQ(done.WebKey, "key");  // the last field may lack its byte 1
    EXPECT_EQ(done.TitleSuffix, "");
    EXPECT_EQ(done.ServerId, 0);
    EXPECT_EQ(done.Kind, 0);
    EXPECT_EQ(done.WebHost, "");
    // A room cut after its low byte.
    EXPECT_EQ(Read<In::Gotochatroom>(bytes({7})).Room, 7);
    // A length beyond the message takes what is there.
    EXPECT_EQ(Read<In::GetErrors>(bytes({"100", F, "abc"})).Lines, (std::vector<std::string>{"abc"}));
}

TEST(LobbyMessages, AWildCountCostsNoMoreThanTheMessageHolds) {
    // The claimed count is kept as a value, but it does not size Seats; only the one seat the body
    // holds is read.
    const auto start = Read<In::StartGame>(bytes({1, "0", F, "99999999999", F, "1", F, "1", F, "", F, "a", F, "b", F}));
    EXPECT_EQ(start.Players, 99999999999);
    EXPECT_EQ(start.Seats.size(), 1u);
    // Game 2, then a count byte of 255, but only one player is read.
    const auto running = Read<In::Newgamerunning>(bytes({2, 255, "x", F}));
    EXPECT_EQ(running.Players.size(), 1u);
}

TEST(LobbyMessages, BacklogItemsUseTheTwoByteLengthFromTheirZeroByteOn) {
    const std::string item300(300, 'z');
    const std::string built =
        Build(In::StartPeek{.Table = 1, .Players = 0, .BacklogCode = 72, .BacklogTable = 1, .Backlog = {item300}});
    // Zero seats, then the backlog code and table, then 0, 44, 1 for 300 bytes.
    EXPECT_EQ(built, bytes({74, 1, 0, 0, "0", F, "0", F, "1", F, "1", F, 72, 1, 0, 44, 1, item300}));

    // Items of 255 bytes still take the short form, a long length cut short takes what is left.
    const auto read = Read<In::StartPeek>(
        bytes({1, 0, 2, "0", F, "0", F, "1", F, "1", F, 72, 1, 255, std::string(255, 'a'), 0, 5, 0, "abc"}));
    // The 255 length byte is still the short form. The next 0 marks a long length; 5, 0 is 5 low
    // byte first, but only "abc" is left, and that is what the item gets.
    ASSERT_EQ(read.Backlog.size(), 2u);
    EXPECT_EQ(read.Backlog[0], std::string(255, 'a'));
    EXPECT_EQ(read.Backlog[1], "abc");

    // 70000 bytes do not fit a two-byte length, so Build throws.
    EXPECT_THROW(Build(In::StartPeek{.Backlog = {std::string(70000, 'x')}}), Exception);
}

TEST(LobbyMessages, RoomsAreTwoBytesLowFirst) {
    // 0x0102 goes out as 2, then 1, and an empty line still gets its F.
    EXPECT_EQ(Build(Out::SendText{.Room = 0x0102, .Line = ""}), bytes({8, 2, 1, F}));
    // 0x10 + 0x27 * 256 = 16 + 9984 = 10000.
    EXPECT_EQ(Read<In::Delchatroom>(bytes({0x10, 0x27})).Room, 10000);
}

TEST(LobbyMessages, ATextFieldNeverCarriesAFieldEnd) {
    // A byte 1 inside a name would end the field early at the server and shift every field after it.
    EXPECT_EQ(Build(Out::Info{.Name = "a\x01" "b"}), bytes({47, "ab", F}));
    // Byte 1s at either end of the name and password are removed; the other fields keep their
    // defaults.
    EXPECT_EQ(Build(Out::Connect{.Name = "n\x01", .Password = "\x01p"}),
              bytes({4, "0", F, "0", F, "n", F, "p", F, "0", F, "0", F, 0}));
}

TEST(LobbyMessages, UpdateLengthsMustBeNumbers) {
    // A length field that is no number throws here, unlike the fields that fall back to defaults.
    EXPECT_THROW(Read<In::GetNewVersion>(bytes({"x", F, "abc"})), Exception);
    In::GetNewVersion first{.WithFileSize = true};
    // With WithFileSize set, the second field is the file size, and an empty size throws too.
    EXPECT_THROW(ReadInto(bytes({"3", F, "", F, "abc"}), first), Exception);
    In::GetNewVersion later;
    // The data is longer than the length says, so only the first 3 bytes are taken.
    ReadInto(bytes({"3", F, "abcdef"}), later);
    EXPECT_EQ(later.Data, "abc");
}

TEST(LobbyMessages, PeekPayloadsReadAsTheirInnerMessages) {
    // Table 4, then the payload, which starts with the PeekScore code 86 and keeps it.
    const auto peek = Read<In::Peek>(bytes({4, 86, 2, "120", F}));
    EXPECT_EQ(peek.Table, 4);
    ASSERT_FALSE(peek.Payload.empty());
    EXPECT_EQ(peek.Payload.front(), Code::PeekScore);
    // The inner code is cut before the inner message is read, as for any top-level message.
    const auto score = Read<In::PeekScore>(std::string_view(peek.Payload).substr(1));
    EXPECT_EQ(score.Seat, 2);
    EXPECT_EQ(score.Points, 120);
}

TEST(LobbyMessages, CatalogueAndLogNames) {
    struct Row {
        int code;
        const char* catalogue;
        const char* logged;
    };
    // CodeName gives the catalogue name, or empty for codes without an entry (27, 0, 254).
    // MessageCodeName logs a name for some codes and the bare number for others: FriendReply,
    // JoinTable, LogonError and the other listed codes above 205 log as numbers, while 211 logs
    // its name.
    const Row rows[] = {
        {1, "Done", "Done"},          {7, "ClientError", "ClientError"}, {27, "", "27"},
        {0, "", "0"},                 {206, "FriendReply", "206"},       {217, "SpadesPlayCard", "217"},
        {233, "RemoveUserFromGames", "233"}, {238, "JoinTable", "238"}, {251, "HallGameData", "251"},
        {255, "LogonError", "255"},   {211, "CMessageTourDelFinished", "CMessageTourDelFinished"},
        {3, "WantText", "WantText"},  {254, "", "254"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const auto code = static_cast<std::uint8_t>(r.code);
        EXPECT_EQ(CodeName(code), r.catalogue);
        EXPECT_EQ(MessageCodeName(code), r.logged);
    }
}

TEST(LobbyMessages, ParseDecimalTakesOnlyWholeSignedNumbers) {
    EXPECT_EQ(ParseDecimal("0"), 0);
    EXPECT_EQ(ParseDecimal("-42"), -42);
    EXPECT_EQ(ParseDecimal("9223372036854775807"), INT64_MAX);
    // Each is rejected with an empty optional: empty text, a lone sign, a plus sign, surrounding
    // spaces, a fraction, hex, and one past INT64_MAX.
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1.5", "0x10", "9223372036854775808"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseDecimal(bad).has_value());
    }
}

using MessageLog = test::LogFolderFixture;

TEST_F(MessageLog, WritesEachMessageThenItsNameAndNeverASecretBody) {
    LogLobbyMessage(Build(In::Done{.SessionName = "anna", .WebKey = "secret-key"}));
    LogLobbyMessage(Build(In::LogonError{.ErrorCode = 15, .Value1 = "id", .Value2 = "password"}));
    LogLobbyMessage(Build(In::Setmenu{.MenuTab = 2}));
    LogLobbyMessage(Build(In::FriendReply{.Result = 2, .Name = "bo"}));

    // Each message gives two lines: a stamped line with the bytes that are logged, then its name
    // indented by two spaces.
    const auto lines = logLines("Messages.txt");
    ASSERT_EQ(lines.size(), 8u);
    // Only the code byte of Done is logged, not its body.
    EXPECT_TRUE(isStamped(lines[0], "\x01"));
    EXPECT_EQ(lines[1], "  Done");
    // LogonError is logged by its code byte alone, and its name line shows the number.
    EXPECT_TRUE(isStamped(lines[2], "\xFF"));
    EXPECT_EQ(lines[3], "  255");
    // Setmenu and FriendReply are logged with their full bytes.
    EXPECT_TRUE(isStamped(lines[4], bytes({101, 2})));
    EXPECT_EQ(lines[5], "  Setmenu");
    EXPECT_TRUE(isStamped(lines[6], bytes({206, 2, "bo", F})));
    EXPECT_EQ(lines[7], "  206");
    // Neither the key, the password nor the session name may appear anywhere in the file.
    const std::string all = logText("Messages.txt");
    EXPECT_EQ(all.find("secret-key"), std::string::npos);
    EXPECT_EQ(all.find("password"), std::string::npos);
    EXPECT_EQ(all.find("anna"), std::string::npos);
}

using CatalogueSend = ClientFixture;

TEST_F(CatalogueSend, OnlyTheMessagesThatMustLeaveAtOnceSkipTheSendDelay) {
    connect();
    client->SetSendDelay(100);  // the lobby's batching; the virtual clock never lets it run out
    // Neither of these two leaves at once; both wait in the client's buffer.
    Send(*client, Out::SetUTC{.LocalBias = -60});
    Send(*client, Out::Info{.Name = "anna"});
    EXPECT_GT(client->UnsentBytes(), 0);
    Send(*client, Out::Ping{});  // takes the batched ones along
    EXPECT_EQ(client->UnsentBytes(), 0);
    // Waits until the server has all three messages.
    ASSERT_TRUE(waitFor([&] { return server->MessageCount() == 3; }));
    // The batched messages arrive before Ping and in the order they were sent, each as its own
    // built bytes.
    EXPECT_EQ(server->Messages(), (std::vector<std::string>{Build(Out::SetUTC{.LocalBias = -60}),
                                                             Build(Out::Info{.Name = "anna"}), Build(Out::Ping{})}));
}

}  // namespace

}  // namespace lobby_messages_test
