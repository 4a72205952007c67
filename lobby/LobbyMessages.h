#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class TClient;

// The catalogue of the lobby protocol: every message code with its name, and for each message
// the client sends or receives a struct of its fields in wire order, built with Build and read
// with Read. A lobby message is one code byte and its body; the body's fields are
//   byte     one raw byte, no terminator
//   text     bytes up to a byte 1, which ends the field (the last field may lack it)
//   decimal  a text field holding a decimal number; empty or not a number reads as a default
//   room     a chat-room id as two raw bytes, low byte first
//   rest     everything left in the message
// Readers never read past the end: a field the message lacks reads as empty text or 0 (or the
// field's default), so a short message never fails. Builders end every text and decimal field
// with a byte 1; a byte 1 inside a text field would split it in two at the far end, so it is
// left out.
//
// Nothing else in the program assembles lobby message bytes by hand.
namespace LobbyMessages {

// Message codes by their catalogue names.
namespace Code {
inline constexpr std::uint8_t Done = 1, SetUTC = 2, WantText = 3, Connect = 4, GetErrors = 5, DelUser = 6,
                              ClientError = 7, SendText = 8, ReceiveText = 9, DelServers = 10, AddGame = 11,
                              DelGame = 12, AllGames = 13, Invite = 14, Adduser = 15, Join = 16, Accept = 17,
                              StartGame = 18, AcceptEror = 19, Status = 20, Dead = 21, Wingame = 22,
                              PrintMessage = 23, Hiscore = 24, Quit = 25, GetNewVersion = 26, Gettingversion = 28,
                              Divert = 29, Ping = 30, InviteChat = 31, DelChatroomUser = 32, AddChatroomUser = 33,
                              GetChatrooms = 34, Chatclosed = 35, Gotochatroom = 36, Getfile = 37,
                              Getfiledata = 38, Setface = 39, Delchatroom = 42, Addchatroom = 43, Info = 47,
                              Bannerinterval = 48, BannerTimerinterval = 49, CalendarDay = 50, ChristmasGift = 51,
                              UserCount = 59, UsersAtAtime = 60, Netpause = 61, Ready = 62, NetContinue = 64,
                              NetCountUsers = 65, KickUser = 66, GamesAtAtime = 68, TotalTime = 69,
                              GamesTotaltime = 70, CurrentGame = 71, Peek = 72, StartPeek = 74,
                              Newgamerunning = 78, Init = 79, Initdone = 80, CompareVersion = 81,
                              CompareDone = 82, GetVersion = 83, DelGamerunning = 84, Getbanner = 85,
                              PeekScore = 86, PeekTurn = 87, PeekDone = 94, Camerastate = 96, Bannerhit = 97,
                              Bannerclick = 98, Playsound = 100, Setmenu = 101, Gethtml = 106, Fanstatus = 107,
                              Rating = 109, Option = 110, Options = 111, Addpoint = 112, Getanswer = 113,
                              ShowRoomIcons = 130, ShowMenuIcons = 131, ShowChatFonts = 132, GetSounds = 133,
                              IgnoreAdd = 140, IgnoreDel = 141, Newtour = 190, Deltour = 191, TourJoin = 192,
                              TourLeave = 193, TourPlayers = 194, TourStart = 195, TourRoundStarted = 196,
                              TourRoundStatus = 197, TourReady = 198, TourNotReady = 199, TourInfo = 200,
                              TourFinished = 201, TourAdded = 202, TourDeleted = 203, Friend = 205,
                              FriendReply = 206, RemoveFriend = 207, Ignore = 208, AddIgnore = 209,
                              RemoveIgnore = 210, CMessageTourDelFinished = 211, SpadesPlayCard = 217,
                              SpadesBid = 218, SpadesNewGame = 219, SpadesScore = 220, SpadesTrick = 221,
                              SpadesReady = 222, SpadesTour = 223, RemoveUserFromGames = 233, SetUserMark = 234,
                              ClearUserMark = 235, JoinTable = 238, HallGameData = 251, LogonError = 255;
}  // namespace Code

// The catalogue's name of a code; empty for a code the catalogue does not list.
std::string_view CodeName(std::uint8_t code);
// The name the message log writes for a code; empty where the log writes the number instead.
std::string_view LoggedName(std::uint8_t code);

// The message log: appends message (code byte first) to "Messages.txt" of the log folder, then
// a line of two blanks and the code's name. The logon reply and the refusal carry the web key
// and a password, so for those two codes only the code byte is written.
void LogLobbyMessage(std::string_view message);

// An optional "-" and decimal digits that fit 64 bits; anything else has no value.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

// --- Field readers and writers ---

// Takes fields off the front of a message body. Each field kind reads what is there and no
// further.
class FieldReader {
public:
    static constexpr bool kReading = true;
    explicit FieldReader(std::string_view body) : rest_(body) {}

    bool AtEnd() const { return rest_.empty(); }
    std::string_view Unread() const { return rest_; }

    void Byte(std::uint8_t& value);
    void Text(std::string& value);
    void Decimal(std::int64_t& value, std::int64_t fallback = 0);
    // A decimal field that must hold a number: raises an Exception naming what otherwise.
    void Number(std::int64_t& value, std::string_view what);
    void Room(std::uint16_t& value);
    void Rest(std::string& value);
    // count raw bytes, or as many as are left; a negative count takes none.
    void Raw(std::string& value, std::int64_t count);

private:
    std::string_view rest_;
};

// Appends fields to a message that starts with its code byte.
class FieldWriter {
public:
    static constexpr bool kReading = false;
    explicit FieldWriter(std::uint8_t code) { out_.push_back(static_cast<char>(code)); }

    void Byte(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void Text(std::string_view value);
    void Decimal(std::int64_t value, std::int64_t /*fallback*/ = 0);
    void Number(std::int64_t value, std::string_view /*what*/) { Decimal(value); }
    void Room(std::uint16_t value);
    void Rest(std::string_view value) { out_.append(value); }
    // The count was written before as a field of its own.
    void Raw(std::string_view value, std::int64_t /*count*/) { out_.append(value); }

    std::string Take() { return std::move(out_); }

private:
    std::string out_{};
};

// The whole message: code byte, then the fields.
template <class M>
std::string Build(const M& message) {
    FieldWriter writer(M::kCode);
    M::Fields(message, writer);
    return writer.Take();
}

// Reads body (the message after its code byte) into message. Fields the body lacks keep what
// reading an empty field gives; a message whose reading depends on the caller's state (see
// In::GetNewVersion) is set up before.
template <class M>
void ReadInto(std::string_view body, M& message) {
    FieldReader reader(body);
    M::Fields(message, reader);
}

template <class M>
M Read(std::string_view body) {
    M message{};
    ReadInto(body, message);
    return message;
}

// Queues a built message on the connection; the messages marked kFlushAtOnce leave at once.
void SendBuilt(TClient& net, const std::string& message, bool flushAtOnce);
template <class M>
void Send(TClient& net, const M& message) {
    constexpr bool kAtOnce = [] {
        if constexpr (requires { M::kFlushAtOnce; })
            return M::kFlushAtOnce;
        else
            return false;
    }();
    SendBuilt(net, Build(message), kAtOnce);
}

namespace detail {

// Whether a field visitor reads (FieldReader) or writes (FieldWriter).
template <class F>
inline constexpr bool kReads = std::remove_cvref_t<F>::kReading;

// Items repeated to the end of the message: read while bytes are left, written one by one.
template <class F, class Item, class Each>
void Repeated(F& f, std::vector<Item>& items, Each each) {
    items.clear();
    while (!f.AtEnd()) each(f, items.emplace_back());
}
template <class F, class Item, class Each>
void Repeated(F& f, const std::vector<Item>& items, Each each) {
    for (const Item& item : items) each(f, item);
}

// Items announced by a count field: at most count of them are read, and reading stops where
// the message ends, so a wild count costs nothing; the items the message lacks are missing.
template <class F, class Item, class Each>
void Counted(F& f, std::vector<Item>& items, std::int64_t count, Each each) {
    items.clear();
    for (std::int64_t i = 0; i < count && !f.AtEnd(); ++i) each(f, items.emplace_back());
}
template <class F, class Item, class Each>
void Counted(F& f, const std::vector<Item>& items, std::int64_t /*count*/, Each each) {
    for (const Item& item : items) each(f, item);
}

// A block of raw bytes behind a decimal length field.
template <class F, class Bytes>
void LengthAndBytes(F& f, Bytes& bytes, std::int64_t fallback) {
    std::int64_t length = static_cast<std::int64_t>(bytes.size());
    f.Decimal(length, fallback);
    f.Raw(bytes, length);
}

// A literal field: written as given, read and dropped.
template <class F>
void LiteralByte(F& f, std::uint8_t value) {
    f.Byte(value);
}
template <class F>
void LiteralText(F& f, std::string_view value) {
    if constexpr (kReads<F>) {
        std::string ignored{};
        f.Text(ignored);
    } else {
        f.Text(value);
    }
}

}  // namespace detail

// A seat of a game start: text Name; text Info.
struct GameSeat {
    std::string Name{}, Info{};
    bool operator==(const GameSeat&) const = default;
};

// =====================================================================================
// Server to client
// =====================================================================================
namespace In {

// The logon is accepted.
struct Done {
    static constexpr std::uint8_t kCode = Code::Done;
    std::string SessionName{}, WebKey{}, TitleSuffix{};
    std::int64_t ServerId = 0;
    std::uint8_t Kind = 0, Face = 0;
    std::int64_t UserId = 0;
    std::string WebHost{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.SessionName);
        f.Text(m.WebKey);
        f.Text(m.TitleSuffix);
        f.Decimal(m.ServerId);
        f.Byte(m.Kind);
        f.Byte(m.Face);
        f.Decimal(m.UserId);
        f.Text(m.WebHost);
    }
    bool operator==(const Done&) const = default;
};

struct SetUTC {
    static constexpr std::uint8_t kCode = Code::SetUTC;
    std::int64_t ServerUtcOffset = 0;  // minutes
    static void Fields(auto& m, auto& f) { f.Decimal(m.ServerUtcOffset); }
    bool operator==(const SetUTC&) const = default;
};

// The server's error list, one line per item.
struct GetErrors {
    static constexpr std::uint8_t kCode = Code::GetErrors;
    std::vector<std::string> Lines{};
    static void Fields(auto& m, auto& f) {
        detail::Repeated(f, m.Lines, [](auto& f2, auto& line) { detail::LengthAndBytes(f2, line, 1); });
    }
    bool operator==(const GetErrors&) const = default;
};

struct DelUser {
    static constexpr std::uint8_t kCode = Code::DelUser;
    std::uint8_t Unused = 0;
    std::string Name{};
    std::uint8_t StaysOnline = 0;  // 0: the user left the server
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Unused);
        f.Text(m.Name);
        f.Byte(m.StaysOnline);
    }
    bool operator==(const DelUser&) const = default;
};

// The last error report was stored.
struct ClientError {
    static constexpr std::uint8_t kCode = Code::ClientError;
    static void Fields(auto&, auto&) {}
    bool operator==(const ClientError&) const = default;
};

// A chat line. On the wire the line is followed by one byte that is always dropped.
struct ReceiveText {
    static constexpr std::uint8_t kCode = Code::ReceiveText;
    std::uint16_t Room = 0;
    std::uint8_t NameFont = 0, TextFont = 0;
    std::string Line{};
    static void Fields(auto& m, auto& f) {
        f.Room(m.Room);
        f.Byte(m.NameFont);
        f.Byte(m.TextFont);
        if constexpr (detail::kReads<decltype(f)>) {
            f.Rest(m.Line);
            if (!m.Line.empty()) m.Line.pop_back();
        } else {
            f.Rest(m.Line);
            f.Byte(1);
        }
    }
    bool operator==(const ReceiveText&) const = default;
};

// An open table. For a hall-game type the message carries the game byte alone (GameOnly).
struct AddGame {
    static constexpr std::uint8_t kCode = Code::AddGame;
    std::uint8_t Game = 0;
    bool GameOnly = false;
    std::string Owner{};
    std::int64_t PlayTo = 0;
    std::string Info{}, InfoExtra{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        if constexpr (detail::kReads<decltype(f)>) {
            m.GameOnly = f.AtEnd();
        } else if (m.GameOnly) {
            return;
        }
        f.Text(m.Owner);
        f.Decimal(m.PlayTo);
        f.Text(m.Info);
        f.Text(m.InfoExtra);
    }
    bool operator==(const AddGame&) const = default;
};

struct DelGame {
    static constexpr std::uint8_t kCode = Code::DelGame;
    std::uint8_t Game = 0;
    std::uint8_t DropJoins = 0;  // 1: take the owner out of every joiner list too
    std::string Owner{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        f.Byte(m.DropJoins);
        f.Text(m.Owner);
    }
    bool operator==(const DelGame&) const = default;
};

// A user of the lobby, new or changed.
struct Adduser {
    static constexpr std::uint8_t kCode = Code::Adduser;
    std::uint8_t Face = 0, Kind = 0, Contact = 0, Member = 0;
    std::int64_t Flags = 0;
    std::string Name{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Face);
        f.Byte(m.Kind);
        f.Byte(m.Contact);
        f.Byte(m.Member);
        f.Decimal(m.Flags);
        f.Text(m.Name);
    }
    bool operator==(const Adduser&) const = default;
};

// A joiner for my open table.
struct Join {
    static constexpr std::uint8_t kCode = Code::Join;
    std::uint8_t Game = 0;
    std::string Joiner{};
    std::int64_t Value = 0;
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        f.Text(m.Joiner);
        f.Decimal(m.Value);
    }
    bool operator==(const Join&) const = default;
};

// Start of my own game. Seats holds the seats the message carries, at most Players.
struct StartGame {
    static constexpr std::uint8_t kCode = Code::StartGame;
    std::uint8_t Game = 0;
    std::int64_t Seed = 0, Players = 2, PlayerNo = 1, Matchlength = 1;
    std::string Level{};
    std::vector<GameSeat> Seats{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        f.Decimal(m.Seed, 0);
        f.Decimal(m.Players, 2);
        f.Decimal(m.PlayerNo, 1);
        f.Decimal(m.Matchlength, 1);
        f.Text(m.Level);
        detail::Counted(f, m.Seats, m.Players, [](auto& f2, auto& seat) {
            f2.Text(seat.Name);
            f2.Text(seat.Info);
        });
    }
    bool operator==(const StartGame&) const = default;
};

// Ignored by the client.
struct AcceptEror {
    static constexpr std::uint8_t kCode = Code::AcceptEror;
    static void Fields(auto&, auto&) {}
    bool operator==(const AcceptEror&) const = default;
};

// Text and Caption are language keys or plain texts.
struct PrintMessage {
    static constexpr std::uint8_t kCode = Code::PrintMessage;
    std::string Text{}, Caption{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.Text);
        f.Text(m.Caption);
    }
    bool operator==(const PrintMessage&) const = default;
};

struct Quit {
    static constexpr std::uint8_t kCode = Code::Quit;
    std::string Name{};
    std::string Amount{};  // a number in hundredths
    static void Fields(auto& m, auto& f) {
        f.Text(m.Name);
        f.Text(m.Amount);
    }
    bool operator==(const Quit&) const = default;
};

// A part of an update file. The first part of a file also carries the file's size: set
// WithFileSize before reading when no file is being received. Length and FileSize must be
// numbers; reading raises otherwise.
struct GetNewVersion {
    static constexpr std::uint8_t kCode = Code::GetNewVersion;
    bool WithFileSize = false;
    std::int64_t FileSize = 0;
    std::string Data{};
    static void Fields(auto& m, auto& f) {
        std::int64_t length = static_cast<std::int64_t>(m.Data.size());
        f.Number(length, "GetNewVersion length");
        if (m.WithFileSize) f.Number(m.FileSize, "GetNewVersion file size");
        f.Raw(m.Data, length);
    }
    bool operator==(const GetNewVersion&) const = default;
};

// Two fields, both ignored by the client.
struct Divert {
    static constexpr std::uint8_t kCode = Code::Divert;
    std::string First{}, Second{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.First);
        f.Text(m.Second);
    }
    bool operator==(const Divert&) const = default;
};

// The answer to a ping.
struct Ping {
    static constexpr std::uint8_t kCode = Code::Ping;
    static void Fields(auto&, auto&) {}
    bool operator==(const Ping&) const = default;
};

struct InviteChat {
    static constexpr std::uint8_t kCode = Code::InviteChat;
    std::uint8_t Kind = 0;  // 0 private, 1 forum
    std::uint16_t Room = 0;
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Kind);
        f.Room(m.Room);
    }
    bool operator==(const InviteChat&) const = default;
};

struct DelChatroomUser {
    static constexpr std::uint8_t kCode = Code::DelChatroomUser;
    std::uint16_t Room = 0;
    std::string Name{};
    static void Fields(auto& m, auto& f) {
        f.Room(m.Room);
        f.Text(m.Name);
    }
    bool operator==(const DelChatroomUser&) const = default;
};

struct AddChatroomUser {
    static constexpr std::uint8_t kCode = Code::AddChatroomUser;
    std::uint16_t Room = 0;
    std::uint8_t Icon = 0, Kind = 0, Contact = 0, Member = 0;
    std::int64_t Flags = 0;
    std::string Name{};
    static void Fields(auto& m, auto& f) {
        f.Room(m.Room);
        f.Byte(m.Icon);
        f.Byte(m.Kind);
        f.Byte(m.Contact);
        f.Byte(m.Member);
        f.Decimal(m.Flags);
        f.Text(m.Name);
    }
    bool operator==(const AddChatroomUser&) const = default;
};

// A chat room. The dispatcher replaces Image by "Person" for kind 0 and "Forum" for kind 1.
struct GetChatrooms {
    static constexpr std::uint8_t kCode = Code::GetChatrooms;
    std::uint8_t Kind = 0;  // 0 person, 1 forum, other values kept
    std::uint16_t Room = 0;
    std::uint8_t Extra = 0;
    std::string Caption{}, Image{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Kind);
        f.Room(m.Room);
        f.Byte(m.Extra);
        f.Text(m.Caption);
        f.Text(m.Image);
    }
    bool operator==(const GetChatrooms&) const = default;
};

struct Chatclosed {
    static constexpr std::uint8_t kCode = Code::Chatclosed;
    std::uint16_t Room = 0;
    std::string Name{};
    static void Fields(auto& m, auto& f) {
        f.Room(m.Room);
        f.Text(m.Name);
    }
    bool operator==(const Chatclosed&) const = default;
};

struct Gotochatroom {
    static constexpr std::uint8_t kCode = Code::Gotochatroom;
    std::uint16_t Room = 0;
    static void Fields(auto& m, auto& f) { f.Room(m.Room); }
    bool operator==(const Gotochatroom&) const = default;
};

// The operator's upload may send its next part.
struct Getfile {
    static constexpr std::uint8_t kCode = Code::Getfile;
    static void Fields(auto&, auto&) {}
    bool operator==(const Getfile&) const = default;
};

struct Setface {
    static constexpr std::uint8_t kCode = Code::Setface;
    std::string Name{};
    std::uint8_t Face = 0;
    static void Fields(auto& m, auto& f) {
        f.Text(m.Name);
        f.Byte(m.Face);
    }
    bool operator==(const Setface&) const = default;
};

struct Delchatroom {
    static constexpr std::uint8_t kCode = Code::Delchatroom;
    std::uint16_t Room = 0;
    static void Fields(auto& m, auto& f) { f.Room(m.Room); }
    bool operator==(const Delchatroom&) const = default;
};

// One registered game type's statistics in the player information.
struct GameStats {
    std::int64_t Stat1 = 0, Stat2 = 0, Stat3 = 0, Stat4 = 0, Stat5 = 0;
    bool operator==(const GameStats&) const = default;
};

// A user's statistics: the value labels, then one group per registered game type in registry
// order (to the end of the message; the types it lacks read as zeros).
struct Info {
    static constexpr std::uint8_t kCode = Code::Info;
    std::string Name{}, Date{}, Time{}, LoginCount{}, Ping{};
    std::vector<GameStats> Games{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.Name);
        f.Text(m.Date);
        f.Text(m.Time);
        f.Text(m.LoginCount);
        f.Text(m.Ping);
        detail::Repeated(f, m.Games, [](auto& f2, auto& g) {
            f2.Decimal(g.Stat1);
            f2.Decimal(g.Stat2);
            f2.Decimal(g.Stat3);
            f2.Decimal(g.Stat4);
            f2.Decimal(g.Stat5);
        });
    }
    // The statistics of the type at index (0-based registry order); zeros beyond the message.
    GameStats GameAt(std::size_t index) const { return index < Games.size() ? Games[index] : GameStats{}; }
    bool operator==(const Info&) const = default;
};

struct Bannerinterval {
    static constexpr std::uint8_t kCode = Code::Bannerinterval;
    std::int64_t Seconds = 30;
    static void Fields(auto& m, auto& f) { f.Decimal(m.Seconds, 30); }
    bool operator==(const Bannerinterval&) const = default;
};

struct BannerTimerinterval {
    static constexpr std::uint8_t kCode = Code::BannerTimerinterval;
    std::int64_t Minutes = 30;
    static void Fields(auto& m, auto& f) { f.Decimal(m.Minutes, 30); }
    bool operator==(const BannerTimerinterval&) const = default;
};

struct CalendarDay {
    static constexpr std::uint8_t kCode = Code::CalendarDay;
    std::uint8_t Day = 0, State = 0;
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Day);
        f.Byte(m.State);
    }
    bool operator==(const CalendarDay&) const = default;
};

struct ChristmasGift {
    static constexpr std::uint8_t kCode = Code::ChristmasGift;
    static void Fields(auto&, auto&) {}
    bool operator==(const ChristmasGift&) const = default;
};

// A game payload for my own running game.
struct CurrentGame {
    static constexpr std::uint8_t kCode = Code::CurrentGame;
    std::string Payload{};
    static void Fields(auto& m, auto& f) { f.Rest(m.Payload); }
    bool operator==(const CurrentGame&) const = default;
};

// A message of a watched table. Payload is an inner message, code byte first: PeekWinner,
// PeekScore, PeekTurn (read their bodies with Read), or any other game payload.
struct Peek {
    static constexpr std::uint8_t kCode = Code::Peek;
    std::uint8_t Table = 0;
    std::string Payload{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Table);
        f.Rest(m.Payload);
    }
    bool operator==(const Peek&) const = default;
};

// Inside Peek: the watched game ended (code 94).
struct PeekWinner {
    static constexpr std::uint8_t kCode = Code::PeekDone;
    std::uint8_t WinnerSeat = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.WinnerSeat); }
    bool operator==(const PeekWinner&) const = default;
};

// Inside Peek: a seat's points.
struct PeekScore {
    static constexpr std::uint8_t kCode = Code::PeekScore;
    std::uint8_t Seat = 0;
    std::int64_t Points = 0;
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Seat);
        f.Decimal(m.Points);
    }
    bool operator==(const PeekScore&) const = default;
};

// Inside Peek: whose turn it is.
struct PeekTurn {
    static constexpr std::uint8_t kCode = Code::PeekTurn;
    std::uint8_t Seat = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Seat); }
    bool operator==(const PeekTurn&) const = default;
};

struct PeekSeat {
    std::string Name{}, Info{};
    std::int64_t PeekIcon = 0;
    bool operator==(const PeekSeat&) const = default;
};

// Start watching a table: the game's parameters, its seats, then the backlog of past messages
// to replay, each dispatched as BacklogCode, BacklogTable and the item. A backlog item's length
// is one byte, or for 0 two bytes low first (so items of 256 bytes or more, and the empty item,
// use the long form).
struct StartPeek {
    static constexpr std::uint8_t kCode = Code::StartPeek;
    std::uint8_t Table = 0;      // the client's local table number
    std::uint8_t OwnWindow = 0;  // 1: open a window of its own
    std::uint8_t Game = 0;
    std::int64_t Seed = 0, Players = 2, PlayerNo = 1, Matchlength = 1;
    std::vector<PeekSeat> Seats{};  // the seats the message carries, at most Players
    std::uint8_t BacklogCode = 0, BacklogTable = 0;
    std::vector<std::string> Backlog{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Table);
        f.Byte(m.OwnWindow);
        f.Byte(m.Game);
        f.Decimal(m.Seed, 0);
        f.Decimal(m.Players, 2);
        f.Decimal(m.PlayerNo, 1);
        f.Decimal(m.Matchlength, 1);
        detail::Counted(f, m.Seats, m.Players, [](auto& f2, auto& seat) {
            f2.Text(seat.Name);
            f2.Text(seat.Info);
            f2.Decimal(seat.PeekIcon, 0);
        });
        f.Byte(m.BacklogCode);
        f.Byte(m.BacklogTable);
        detail::Repeated(f, m.Backlog, [](auto& f2, auto& item) { BacklogItem(f2, item); });
    }
    static void BacklogItem(FieldReader& f, std::string& item);
    static void BacklogItem(FieldWriter& f, const std::string& item);
    bool operator==(const StartPeek&) const = default;
};

struct RunningPlayer {
    std::string Name{}, Value{};  // Value is ignored by the client
    bool operator==(const RunningPlayer&) const = default;
};

// A running table; its first player's name is the table's key. The count byte is written from
// Players (at most 255 of them).
struct Newgamerunning {
    static constexpr std::uint8_t kCode = Code::Newgamerunning;
    std::uint8_t Game = 0;
    std::vector<RunningPlayer> Players{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        if constexpr (detail::kReads<decltype(f)>) {
            std::uint8_t count = 0;
            f.Byte(count);
            detail::Counted(f, m.Players, count, [](auto& f2, auto& p) {
                f2.Text(p.Name);
                f2.Text(p.Value);
            });
        } else {
            const std::size_t count = m.Players.size() < 255 ? m.Players.size() : 255;
            f.Byte(static_cast<std::uint8_t>(count));
            for (std::size_t i = 0; i < count; ++i) {
                f.Text(m.Players[i].Name);
                f.Text(m.Players[i].Value);
            }
        }
    }
    bool operator==(const Newgamerunning&) const = default;
};

// The server asks for a component's version.
struct CompareVersion {
    static constexpr std::uint8_t kCode = Code::CompareVersion;
    std::string Component{};
    static void Fields(auto& m, auto& f) { f.Text(m.Component); }
    bool operator==(const CompareVersion&) const = default;
};

struct CompareDone {
    static constexpr std::uint8_t kCode = Code::CompareDone;
    static void Fields(auto&, auto&) {}
    bool operator==(const CompareDone&) const = default;
};

// An update entry.
struct GetVersion {
    static constexpr std::uint8_t kCode = Code::GetVersion;
    std::string Entry{};
    static void Fields(auto& m, auto& f) { f.Text(m.Entry); }
    bool operator==(const GetVersion&) const = default;
};

struct DelGamerunning {
    static constexpr std::uint8_t kCode = Code::DelGamerunning;
    std::string TableKey{};
    static void Fields(auto& m, auto& f) { f.Text(m.TableKey); }
    bool operator==(const DelGamerunning&) const = default;
};

struct Getbanner {
    static constexpr std::uint8_t kCode = Code::Getbanner;
    std::uint8_t Slot = 0;  // 1-4
    std::string Url{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Slot);
        f.Text(m.Url);
    }
    bool operator==(const Getbanner&) const = default;
};

// The watched table is closed.
struct PeekDone {
    static constexpr std::uint8_t kCode = Code::PeekDone;
    std::uint8_t Table = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Table); }
    bool operator==(const PeekDone&) const = default;
};

struct Camerastate {
    static constexpr std::uint8_t kCode = Code::Camerastate;
    std::uint8_t On = 0;  // 1: on
    static void Fields(auto& m, auto& f) { f.Byte(m.On); }
    bool operator==(const Camerastate&) const = default;
};

struct Playsound {
    static constexpr std::uint8_t kCode = Code::Playsound;
    std::string SoundName{};
    static void Fields(auto& m, auto& f) { f.Text(m.SoundName); }
    bool operator==(const Playsound&) const = default;
};

struct Setmenu {
    static constexpr std::uint8_t kCode = Code::Setmenu;
    std::uint8_t MenuTab = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.MenuTab); }
    bool operator==(const Setmenu&) const = default;
};

struct WebTile {
    std::string Caption{}, Image{}, Url{};
    std::int64_t RefreshSeconds = 0;
    std::string Camera{};
    bool operator==(const WebTile&) const = default;
};

// The contents of web-view bar Bar (1 or 2).
struct Gethtml {
    static constexpr std::uint8_t kCode = Code::Gethtml;
    std::int64_t Bar = 0;
    std::vector<WebTile> Tiles{};
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.Bar);
        detail::Repeated(f, m.Tiles, [](auto& f2, auto& t) {
            f2.Text(t.Caption);
            f2.Text(t.Image);
            f2.Text(t.Url);
            f2.Decimal(t.RefreshSeconds);
            f2.Text(t.Camera);
        });
    }
    bool operator==(const Gethtml&) const = default;
};

struct Fanstatus {
    static constexpr std::uint8_t kCode = Code::Fanstatus;
    std::uint8_t Member = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Member); }
    bool operator==(const Fanstatus&) const = default;
};

struct Rating {
    static constexpr std::uint8_t kCode = Code::Rating;
    std::uint8_t Game = 0;
    std::string Value1{}, Value2{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        f.Text(m.Value1);
        f.Text(m.Value2);
    }
    bool operator==(const Rating&) const = default;
};

struct Options {
    static constexpr std::uint8_t kCode = Code::Options;
    std::int64_t Bits = 0;
    static void Fields(auto& m, auto& f) { f.Decimal(m.Bits); }
    bool operator==(const Options&) const = default;
};

// The after-game result; Bonus, Value3 and Value4 only for a won game (Kind 2).
struct Addpoint {
    static constexpr std::uint8_t kCode = Code::Addpoint;
    std::uint8_t Kind = 0;  // 2 won, other lost
    std::string Points{}, Bonus{}, Value3{}, Value4{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Kind);
        f.Text(m.Points);
        if (m.Kind != 2) return;
        f.Text(m.Bonus);
        f.Text(m.Value3);
        f.Text(m.Value4);
    }
    bool operator==(const Addpoint&) const = default;
};

// A question for the user with its answers.
struct Getanswer {
    static constexpr std::uint8_t kCode = Code::Getanswer;
    std::string Question{};
    std::vector<std::string> Answers{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.Question);
        detail::Repeated(f, m.Answers, [](auto& f2, auto& a) { f2.Text(a); });
    }
    bool operator==(const Getanswer&) const = default;
};

struct ShowRoomIcons {
    static constexpr std::uint8_t kCode = Code::ShowRoomIcons;
    static void Fields(auto&, auto&) {}
    bool operator==(const ShowRoomIcons&) const = default;
};
struct ShowMenuIcons {
    static constexpr std::uint8_t kCode = Code::ShowMenuIcons;
    static void Fields(auto&, auto&) {}
    bool operator==(const ShowMenuIcons&) const = default;
};
struct ShowChatFonts {
    static constexpr std::uint8_t kCode = Code::ShowChatFonts;
    static void Fields(auto&, auto&) {}
    bool operator==(const ShowChatFonts&) const = default;
};
struct GetSounds {
    static constexpr std::uint8_t kCode = Code::GetSounds;
    static void Fields(auto&, auto&) {}
    bool operator==(const GetSounds&) const = default;
};

// --- Tournaments ---

struct Newtour {
    static constexpr std::uint8_t kCode = Code::Newtour;
    std::int64_t TourId = 0;
    std::uint8_t Kind = 0, Joined = 0, Started = 0;
    std::string StartTime{};  // "dd.mm.yyyy hh:nn:ss"
    std::int64_t Game = 0;
    std::string Text{};
    std::int64_t PlayTo = 0, MaxPlayers = 0, Players = 0;
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.TourId);
        f.Byte(m.Kind);
        f.Byte(m.Joined);
        f.Byte(m.Started);
        f.Text(m.StartTime);
        f.Decimal(m.Game);
        f.Text(m.Text);
        f.Decimal(m.PlayTo);
        f.Decimal(m.MaxPlayers);
        f.Decimal(m.Players);
    }
    bool operator==(const Newtour&) const = default;
};

// The messages that carry a tournament id alone.
template <std::uint8_t C>
struct TourIdOnly {
    static constexpr std::uint8_t kCode = C;
    std::int64_t TourId = 0;
    static void Fields(auto& m, auto& f) { f.Decimal(m.TourId); }
    bool operator==(const TourIdOnly&) const = default;
};
using Deltour = TourIdOnly<Code::Deltour>;
using TourJoin = TourIdOnly<Code::TourJoin>;
using TourLeave = TourIdOnly<Code::TourLeave>;
using TourReady = TourIdOnly<Code::TourReady>;
using TourNotReady = TourIdOnly<Code::TourNotReady>;
using CMessageTourDelFinished = TourIdOnly<Code::CMessageTourDelFinished>;

struct TourPlayers {
    static constexpr std::uint8_t kCode = Code::TourPlayers;
    std::int64_t TourId = 0, Players = 0;
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.TourId);
        f.Decimal(m.Players);
    }
    bool operator==(const TourPlayers&) const = default;
};

struct TourStart {
    static constexpr std::uint8_t kCode = Code::TourStart;
    std::int64_t TourId = 0, MaxPlayers = 0;
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.TourId);
        f.Decimal(m.MaxPlayers);
    }
    bool operator==(const TourStart&) const = default;
};

struct TourRoundStarted {
    static constexpr std::uint8_t kCode = Code::TourRoundStarted;
    std::int64_t TourId = 0, Round = 0, Value1 = 0, Value2 = 0;
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.TourId);
        f.Decimal(m.Round);
        f.Decimal(m.Value1);
        f.Decimal(m.Value2);
    }
    bool operator==(const TourRoundStarted&) const = default;
};

struct TourRoundStatus {
    static constexpr std::uint8_t kCode = Code::TourRoundStatus;
    std::int64_t TourId = 0, Line = 0;
    std::uint8_t StatusType = 0;
    std::string Text{};
    std::int64_t Value = 0;
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.TourId);
        f.Decimal(m.Line);
        f.Byte(m.StatusType);
        f.Text(m.Text);
        f.Decimal(m.Value);
    }
    bool operator==(const TourRoundStatus&) const = default;
};

struct TourInfo {
    static constexpr std::uint8_t kCode = Code::TourInfo;
    std::int64_t TourId = 0;
    std::uint8_t InfoKind = 0;  // 1-7
    std::int64_t Value1 = 0, Value2 = 0;
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.TourId);
        f.Byte(m.InfoKind);
        f.Decimal(m.Value1);
        f.Decimal(m.Value2);
    }
    bool operator==(const TourInfo&) const = default;
};

struct TourFinished {
    static constexpr std::uint8_t kCode = Code::TourFinished;
    std::int64_t TourId = 0;
    std::string Value1{}, Value2{};
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.TourId);
        f.Text(m.Value1);
        f.Text(m.Value2);
    }
    bool operator==(const TourFinished&) const = default;
};

// A tournament id and a text.
template <std::uint8_t C>
struct TourText {
    static constexpr std::uint8_t kCode = C;
    std::int64_t TourId = 0;
    std::string Text{};
    static void Fields(auto& m, auto& f) {
        f.Decimal(m.TourId);
        f.Text(m.Text);
    }
    bool operator==(const TourText&) const = default;
};
using TourAdded = TourText<Code::TourAdded>;
using TourDeleted = TourText<Code::TourDeleted>;

// --- Friends, ignored users, marks ---

struct Friend {
    static constexpr std::uint8_t kCode = Code::Friend;
    std::string FriendId{};  // decimal text, stored as it comes
    std::string Name{};
    std::uint8_t Icon = 0, Online = 0;
    static void Fields(auto& m, auto& f) {
        f.Text(m.FriendId);
        f.Text(m.Name);
        f.Byte(m.Icon);
        f.Byte(m.Online);
    }
    bool operator==(const Friend&) const = default;
};

struct FriendReply {
    static constexpr std::uint8_t kCode = Code::FriendReply;
    std::uint8_t Result = 0;  // 2 already a friend, 3 accepted
    std::string Name{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Result);
        f.Text(m.Name);
    }
    bool operator==(const FriendReply&) const = default;
};

struct Ignore {
    static constexpr std::uint8_t kCode = Code::Ignore;
    std::string Id{};  // ignored by the client
    std::string Name{};
    std::uint8_t Icon = 0;
    std::uint8_t Unused = 0;
    std::uint8_t Notify = 0;  // 1: tell it in the chat
    static void Fields(auto& m, auto& f) {
        f.Text(m.Id);
        f.Text(m.Name);
        f.Byte(m.Icon);
        f.Byte(m.Unused);
        f.Byte(m.Notify);
    }
    bool operator==(const Ignore&) const = default;
};

// The messages that carry a user name alone.
template <std::uint8_t C>
struct NameOnly {
    static constexpr std::uint8_t kCode = C;
    std::string Name{};
    static void Fields(auto& m, auto& f) { f.Text(m.Name); }
    bool operator==(const NameOnly&) const = default;
};
using RemoveFriend = NameOnly<Code::RemoveFriend>;
using RemoveIgnore = NameOnly<Code::RemoveIgnore>;
using RemoveUserFromGames = NameOnly<Code::RemoveUserFromGames>;
using SetUserMark = NameOnly<Code::SetUserMark>;
using ClearUserMark = NameOnly<Code::ClearUserMark>;

// A join request for my open table; TableInfo must equal the info cell of that table.
struct JoinTable {
    static constexpr std::uint8_t kCode = Code::JoinTable;
    std::uint8_t Game = 0;
    std::string Joiner{};
    std::int64_t JoinerValue = 0, TableInfo = 0;
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        f.Text(m.Joiner);
        f.Decimal(m.JoinerValue);
        f.Decimal(m.TableInfo);
    }
    bool operator==(const JoinTable&) const = default;
};

// A payload for the running hall game.
struct HallGameData {
    static constexpr std::uint8_t kCode = Code::HallGameData;
    std::string Payload{};
    static void Fields(auto& m, auto& f) { f.Rest(m.Payload); }
    bool operator==(const HallGameData&) const = default;
};

// The logon is refused. For codes 15 and 16 the values are a user id and a password.
struct LogonError {
    static constexpr std::uint8_t kCode = Code::LogonError;
    std::uint8_t ErrorCode = 0;
    std::string Value1{}, Value2{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.ErrorCode);
        f.Text(m.Value1);
        f.Text(m.Value2);
    }
    bool operator==(const LogonError&) const = default;
};

}  // namespace In

// =====================================================================================
// Client to server. kFlushAtOnce marks the messages that leave without the send delay.
// =====================================================================================
namespace Out {

// The first answer to Done: the local time-zone bias in minutes.
struct SetUTC {
    static constexpr std::uint8_t kCode = Code::SetUTC;
    std::int64_t LocalBias = 0;
    static void Fields(auto& m, auto& f) { f.Decimal(m.LocalBias); }
    bool operator==(const SetUTC&) const = default;
};

// The logon.
struct Connect {
    static constexpr std::uint8_t kCode = Code::Connect;
    static constexpr bool kFlushAtOnce = true;
    std::string Name{}, Password{};
    std::int64_t Gotfrom = 0;
    std::int64_t ComputerId = 0;  // 32-bit unsigned
    std::uint8_t FirstLogon = 0;  // 1 when no user name was stored yet
    static void Fields(auto& m, auto& f) {
        detail::LiteralText(f, "0");
        detail::LiteralText(f, "0");
        f.Text(m.Name);
        f.Text(m.Password);
        f.Decimal(m.Gotfrom);
        f.Decimal(m.ComputerId);
        f.Byte(m.FirstLogon);
    }
    bool operator==(const Connect&) const = default;
};

// One error record, the first line of the error log.
struct ClientError {
    static constexpr std::uint8_t kCode = Code::ClientError;
    std::string Report{};
    static void Fields(auto& m, auto& f) { f.Rest(m.Report); }
    bool operator==(const ClientError&) const = default;
};

// A chat line with its font markup.
struct SendText {
    static constexpr std::uint8_t kCode = Code::SendText;
    std::uint16_t Room = 0;
    std::string Line{};
    static void Fields(auto& m, auto& f) {
        f.Room(m.Room);
        f.Text(m.Line);
    }
    bool operator==(const SendText&) const = default;
};

// Open a table; the hall's start buttons send the game byte alone (GameOnly).
struct AddGame {
    static constexpr std::uint8_t kCode = Code::AddGame;
    std::uint8_t Game = 0;
    bool GameOnly = false;
    std::string PlayToChoice{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        if constexpr (detail::kReads<decltype(f)>) {
            m.GameOnly = f.AtEnd();
        } else if (m.GameOnly) {
            return;
        }
        f.Text(m.PlayToChoice);
    }
    bool operator==(const AddGame&) const = default;
};

// Withdraw my open table.
struct DelGame {
    static constexpr std::uint8_t kCode = Code::DelGame;
    std::uint8_t Game = 0;
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        detail::LiteralByte(f, 0);
    }
    bool operator==(const DelGame&) const = default;
};

// Join the open table of Owner.
struct Join {
    static constexpr std::uint8_t kCode = Code::Join;
    std::uint8_t Game = 0;
    std::string Owner{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        f.Text(m.Owner);
    }
    bool operator==(const Join&) const = default;
};

// Accept joiners of my table; with no joiners the game byte alone (the answer to a hall game's
// AddGame).
struct Accept {
    static constexpr std::uint8_t kCode = Code::Accept;
    std::uint8_t Game = 0;
    std::vector<std::string> Joiners{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Game);
        detail::Repeated(f, m.Joiners, [](auto& f2, auto& j) { f2.Text(j); });
    }
    bool operator==(const Accept&) const = default;
};

// Ask for an update file from Offset on (0 for the first request).
struct GetNewVersion {
    static constexpr std::uint8_t kCode = Code::GetNewVersion;
    std::string FileName{};
    std::int64_t Offset = 0;
    static void Fields(auto& m, auto& f) {
        f.Text(m.FileName);
        f.Decimal(m.Offset);
    }
    bool operator==(const GetNewVersion&) const = default;
};

struct Ping {
    static constexpr std::uint8_t kCode = Code::Ping;
    static constexpr bool kFlushAtOnce = true;
    static void Fields(auto&, auto&) {}
    bool operator==(const Ping&) const = default;
};

// Invite a user to a room; the name runs to the end, without a terminator.
struct InviteChat {
    static constexpr std::uint8_t kCode = Code::InviteChat;
    std::uint16_t Room = 0;
    std::string UserName{};
    static void Fields(auto& m, auto& f) {
        f.Room(m.Room);
        f.Rest(m.UserName);
    }
    bool operator==(const InviteChat&) const = default;
};

// The messages that carry a room alone.
template <std::uint8_t C>
struct RoomOnly {
    static constexpr std::uint8_t kCode = C;
    std::uint16_t Room = 0;
    static void Fields(auto& m, auto& f) { f.Room(m.Room); }
    bool operator==(const RoomOnly&) const = default;
};
using DelChatroomUser = RoomOnly<Code::DelChatroomUser>;  // leave the current room
using AddChatroomUser = RoomOnly<Code::AddChatroomUser>;  // enter a room
using Chatclosed = RoomOnly<Code::Chatclosed>;            // close a private room

// Start of the operator's upload: a backslash, the file name and its size.
struct Getfile {
    static constexpr std::uint8_t kCode = Code::Getfile;
    std::string FileName{};
    std::int64_t FileSize = 0;
    static void Fields(auto& m, auto& f) {
        detail::LiteralByte(f, '\\');
        f.Text(m.FileName);
        f.Decimal(m.FileSize);
    }
    bool operator==(const Getfile&) const = default;
};

// The next part of the operator's upload (at most 25000 bytes).
struct Getfiledata {
    static constexpr std::uint8_t kCode = Code::Getfiledata;
    static constexpr std::size_t kMaxPart = 25000;
    std::string Data{};
    static void Fields(auto& m, auto& f) { detail::LengthAndBytes(f, m.Data, 0); }
    bool operator==(const Getfiledata&) const = default;
};

struct Setface {
    static constexpr std::uint8_t kCode = Code::Setface;
    std::uint8_t Face = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Face); }
    bool operator==(const Setface&) const = default;
};

// Make a room with a user: Kind 0 a private room, 1 a group room; the name runs to the end.
struct Addchatroom {
    static constexpr std::uint8_t kCode = Code::Addchatroom;
    std::uint8_t Kind = 0;
    std::string UserName{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Kind);
        f.Rest(m.UserName);
    }
    bool operator==(const Addchatroom&) const = default;
};

// Ask for a user's statistics.
struct Info {
    static constexpr std::uint8_t kCode = Code::Info;
    std::string Name{};
    static void Fields(auto& m, auto& f) { f.Text(m.Name); }
    bool operator==(const Info&) const = default;
};

// A calendar door was opened.
struct CalendarDay {
    static constexpr std::uint8_t kCode = Code::CalendarDay;
    std::uint8_t Day = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Day); }
    bool operator==(const CalendarDay&) const = default;
};

// A game message: the game number, then the game's control byte and fields. The games' common
// leave (Code::Quit) and ready (Code::Ready) codes travel as such payloads.
struct CurrentGame {
    static constexpr std::uint8_t kCode = Code::CurrentGame;
    std::uint8_t GameNumber = 0;
    std::string Payload{};
    static void Fields(auto& m, auto& f) {
        f.Byte(m.GameNumber);
        f.Rest(m.Payload);
    }
    bool operator==(const CurrentGame&) const = default;
};

// Watch a running table by its key, or (ByUser 1) the table of the user named by Key.
struct Peek {
    static constexpr std::uint8_t kCode = Code::Peek;
    std::string Key{};
    std::uint8_t LocalTable = 0;
    std::uint8_t ByUser = 0;
    static void Fields(auto& m, auto& f) {
        f.Text(m.Key);
        f.Byte(m.LocalTable);
        f.Byte(m.ByUser);
    }
    bool operator==(const Peek&) const = default;
};

// The first message once the connection is up.
struct Init {
    static constexpr std::uint8_t kCode = Code::Init;
    static constexpr bool kFlushAtOnce = true;
    static void Fields(auto&, auto&) {}
    bool operator==(const Init&) const = default;
};

struct CompareVersion {
    static constexpr std::uint8_t kCode = Code::CompareVersion;
    static constexpr bool kFlushAtOnce = true;
    std::string Component{}, Version{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.Component);
        f.Text(m.Version);
    }
    bool operator==(const CompareVersion&) const = default;
};

// The messages that carry a banner slot alone.
template <std::uint8_t C>
struct SlotOnly {
    static constexpr std::uint8_t kCode = C;
    std::uint8_t Slot = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Slot); }
    bool operator==(const SlotOnly&) const = default;
};
using Getbanner = SlotOnly<Code::Getbanner>;      // ask for a new banner (slot 1 or 2)
using Bannerhit = SlotOnly<Code::Bannerhit>;      // a banner was shown
using Bannerclick = SlotOnly<Code::Bannerclick>;  // a banner was clicked

// Stop watching a table.
struct PeekDone {
    static constexpr std::uint8_t kCode = Code::PeekDone;
    std::string FirstPlayerName{};
    static void Fields(auto& m, auto& f) { f.Text(m.FirstPlayerName); }
    bool operator==(const PeekDone&) const = default;
};

struct Option {
    static constexpr std::uint8_t kCode = Code::Option;
    std::uint8_t Bit = 0;    // 1, 8, 16 or 32
    std::uint8_t Value = 0;  // 0 or 1
    static void Fields(auto& m, auto& f) {
        f.Byte(m.Bit);
        f.Byte(m.Value);
    }
    bool operator==(const Option&) const = default;
};

struct Getanswer {
    static constexpr std::uint8_t kCode = Code::Getanswer;
    std::uint8_t AnswerIndex = 0;  // 1-based
    static void Fields(auto& m, auto& f) { f.Byte(m.AnswerIndex); }
    bool operator==(const Getanswer&) const = default;
};

using TourJoin = In::TourJoin;
using TourLeave = In::TourLeave;
using TourReady = In::TourReady;
using TourNotReady = In::TourNotReady;

// Ask a user to become a friend.
struct FriendReply {
    static constexpr std::uint8_t kCode = Code::FriendReply;
    std::string Name{};
    static void Fields(auto& m, auto& f) {
        f.Text(m.Name);
        detail::LiteralByte(f, 0);
    }
    bool operator==(const FriendReply&) const = default;
};

using RemoveFriend = In::RemoveFriend;
using AddIgnore = In::NameOnly<Code::AddIgnore>;
using RemoveIgnore = In::RemoveIgnore;

}  // namespace Out

}  // namespace LobbyMessages
