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
//
// Each area of the protocol has a header of its own (LobbyMessages.h includes them all), with
// the messages the server sends in namespace In and the ones the client sends in namespace Out.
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

}  // namespace LobbyMessages
