/*
 * Maps lobby message codes to names and writes and reads the fields of message bodies. A constant
 * catalogue is turned at compile time into two 256-slot name tables: one for every listed code,
 * one for those the message log names. LogLobbyMessage writes each message and its name to the
 * message log. FieldReader consumes a view from the front, and FieldWriter appends the same
 * encoding: texts and decimals end with kFieldSeparator, bytes and raw spans carry no separator,
 * and a room id is two bytes with the low byte first. StartPeek's backlog items have their own
 * length prefix, with a read form and a build form that mirror each other.
 */
#include "lobby/net/LobbyMessages.h"

#include "core/Exception.h"
#include "core/MyStrings.h"
#include "lobby/net/Client.h"
#include "lobby/net/MessageFields.h"

#include <array>
#include <charconv>

namespace LobbyMessages {

namespace {

struct Entry {
    std::uint8_t code;
    std::string_view name;
    // The message log writes the number for these, as it always has.
    bool logged = true;
};

// Codes run ascending; a code not listed, such as 27 or 40, has no name in either table.
constexpr Entry kCatalogue[] = {
    {1, "Done"},
    {2, "SetUTC"},
    {3, "WantText"},
    {4, "Connect"},
    {5, "GetErrors"},
    {6, "DelUser"},
    {7, "ClientError"},
    {8, "SendText"},
    {9, "ReceiveText"},
    {10, "DelServers"},
    {11, "AddGame"},
    {12, "DelGame"},
    {13, "AllGames"},
    {14, "Invite"},
    {15, "Adduser"},
    {16, "Join"},
    {17, "Accept"},
    {18, "StartGame"},
    {19, "AcceptEror"},
    {20, "Status"},
    {21, "Dead"},
    {22, "Wingame"},
    {23, "PrintMessage"},
    {24, "Hiscore"},
    {25, "Quit"},
    {26, "GetNewVersion"},
    {28, "Gettingversion"},
    {29, "Divert"},
    {30, "Ping"},
    {31, "InviteChat"},
    {32, "DelChatroomUser"},
    {33, "AddChatroomUser"},
    {34, "GetChatrooms"},
    {35, "Chatclosed"},
    {36, "Gotochatroom"},
    {37, "Getfile"},
    {38, "Getfiledata"},
    {39, "Setface"},
    {42, "Delchatroom"},
    {43, "Addchatroom"},
    {47, "Info"},
    {48, "Bannerinterval"},
    {49, "BannerTimerinterval"},
    {50, "CalendarDay"},
    {51, "ChristmasGift"},
    {59, "UserCount"},
    {60, "UsersAtAtime"},
    {61, "Netpause"},
    {62, "Ready"},
    {64, "NetContinue"},
    {65, "NetCountUsers"},
    {66, "KickUser"},
    {68, "GamesAtAtime"},
    {69, "TotalTime"},
    {70, "GamesTotaltime"},
    {71, "CurrentGame"},
    {72, "Peek"},
    {74, "StartPeek"},
    {78, "Newgamerunning"},
    {79, "Init"},
    {80, "Initdone"},
    {81, "CompareVersion"},
    {82, "CompareDone"},
    {83, "GetVersion"},
    {84, "DelGamerunning"},
    {85, "Getbanner"},
    {86, "PeekScore"},
    {87, "PeekTurn"},
    {94, "PeekDone"},
    {96, "Camerastate"},
    {97, "Bannerhit"},
    {98, "Bannerclick"},
    {100, "Playsound"},
    {101, "Setmenu"},
    {106, "Gethtml"},
    {107, "Fanstatus"},
    {109, "Rating"},
    {110, "Option"},
    {111, "Options"},
    {112, "Addpoint"},
    {113, "Getanswer"},
    {130, "ShowRoomIcons"},
    {131, "ShowMenuIcons"},
    {132, "ShowChatFonts"},
    {133, "GetSounds"},
    {140, "IgnoreAdd"},
    {141, "IgnoreDel"},
    {190, "Newtour"},
    {191, "Deltour"},
    {192, "TourJoin"},
    {193, "TourLeave"},
    {194, "TourPlayers"},
    {195, "TourStart"},
    {196, "TourRoundStarted"},
    {197, "TourRoundStatus"},
    {198, "TourReady"},
    {199, "TourNotReady"},
    {200, "TourInfo"},
    {201, "TourFinished"},
    {202, "TourAdded"},
    {203, "TourDeleted"},
    {205, "Friend"},
    {206, "FriendReply", false},
    {207, "RemoveFriend"},
    {208, "Ignore"},
    {209, "AddIgnore"},
    {210, "RemoveIgnore"},
    {211, "CMessageTourDelFinished"},
    {217, "SpadesPlayCard", false},
    {218, "SpadesBid", false},
    {219, "SpadesNewGame", false},
    {220, "SpadesScore", false},
    {221, "SpadesTrick", false},
    {222, "SpadesReady", false},
    {223, "SpadesTour", false},
    {233, "RemoveUserFromGames", false},
    {234, "SetUserMark", false},
    {235, "ClearUserMark", false},
    {238, "JoinTable", false},
    {251, "HallGameData", false},
    {255, "LogonError", false},
};

// Both tables are indexed directly by code. A slot with no entry holds an empty view, and logged
// also stays empty for entries marked logged = false.
struct Names {
    std::array<std::string_view, 256> catalogue{};
    std::array<std::string_view, 256> logged{};
};

// This runs at compile time. If a code were listed twice, the later entry would win.
constexpr Names makeNames() {
    Names n;
    for (const Entry& e : kCatalogue) {
        n.catalogue[e.code] = e.name;
        if (e.logged) n.logged[e.code] = e.name;
    }
    return n;
}

constexpr Names kNames = makeNames();

}  // namespace

// Every uint8_t value indexes a 256-slot table, so no bounds check is needed; an unlisted code
// gives an empty name.
std::string_view CodeName(std::uint8_t code) { return kNames.catalogue[code]; }

std::string_view LoggedName(std::uint8_t code) { return kNames.logged[code]; }

void LogLobbyMessage(std::string_view message) {
    // An empty message is logged under code 0, which has no catalogue entry.
    const std::uint8_t code = message.empty() ? 0 : static_cast<std::uint8_t>(message.front());
    // For Done and LogonError only the code byte is written; the rest of the message stays out of
    // the log.
    const bool secret = code == Code::Done || code == Code::LogonError;
    WriteLog(kMessageLogName, secret ? message.substr(0, 1) : message, 0);
    // A second line follows in the same log file: two blanks and MessageCodeName of the code.
    AppendLine(LogFilePath(kMessageLogName), "  " + MessageCodeName(code));
}

void SendBuilt(TClient& net, const std::string& message, bool flushAtOnce) {
    net.SendText(message);
    if (flushAtOnce) net.FlushNow();
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
    // The whole text must be consumed. "12 " and "+5" fail, "-5" passes, and a value beyond int64
    // fails through from_chars' out-of-range error.
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// --- FieldReader ---

void FieldReader::Byte(std::uint8_t& value) {
    // Reading past the end gives 0 instead of failing, so a short message reads zeros for its
    // missing bytes.
    if (rest_.empty()) {
        value = 0;
        return;
    }
    value = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
}

void FieldReader::Text(std::string& value) {
    // The separator is consumed but not kept; a last field with no separator takes the whole rest.
    const auto at = rest_.find(kFieldSeparator);
    if (at == std::string_view::npos) {
        value.assign(rest_);
        rest_ = {};
    } else {
        value.assign(rest_.substr(0, at));
        rest_.remove_prefix(at + 1);
    }
}

// A missing or malformed field quietly becomes the fallback. Number, below, throws for the same
// input and names the message in "what".
void FieldReader::Decimal(std::int64_t& value, std::int64_t fallback) {
    std::string text;
    Text(text);
    value = ParseDecimal(text).value_or(fallback);
}

void FieldReader::Number(std::int64_t& value, std::string_view what) {
    std::string text;
    Text(text);
    const auto parsed = ParseDecimal(text);
    if (!parsed) throw Exception("\"" + text + "\" is not a number in read " + std::string(what));
    value = *parsed;
}

void FieldReader::Room(std::uint16_t& value) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    Byte(low);
    Byte(high);
    // The bytes 0x34 then 0x12 give 0x1234.
    value = static_cast<std::uint16_t>(low | (high << 8));
}

void FieldReader::Rest(std::string& value) {
    value.assign(rest_);
    rest_ = {};
}

void FieldReader::Raw(std::string& value, std::int64_t count) {
    // A count of zero or below reads nothing, and a count past the end reads only what is left.
    const std::size_t n =
        count <= 0 ? 0 : (static_cast<std::uint64_t>(count) < rest_.size() ? static_cast<std::size_t>(count) : rest_.size());
    value.assign(rest_.substr(0, n));
    rest_.remove_prefix(n);
}

// --- FieldWriter ---

void FieldWriter::Text(std::string_view value) {
    // Separator bytes inside the text are dropped so the field cannot split in two on reading; the
    // reader gets the text without them.
    for (const char c : value)
        if (c != kFieldSeparator) out_.push_back(c);
    out_.push_back(kFieldSeparator);
}

// The value is written in decimal text and ended with the separator, the form that the reader's
// Decimal and Number parse.
void FieldWriter::Decimal(std::int64_t value, std::int64_t) {
    out_.append(std::to_string(value));
    out_.push_back(kFieldSeparator);
}

// No separator follows, because the reader takes a room id as two bare bytes.
void FieldWriter::Room(std::uint16_t value) { out_.append(WordToChars(value)); }

// --- Messages with their own field rules ---

namespace In {

// A length byte of 0 means a two-byte length follows. Bytes 0, 0x2C, 0x01 give n = 0x012C = 300
// bytes of raw text.
void StartPeek::BacklogItem(FieldReader& f, std::string& item) {
    std::uint8_t length = 0;
    f.Byte(length);
    std::int64_t n = length;
    if (length == 0) {
        std::uint16_t wide = 0;
        f.Room(wide);  // the same two bytes, low first, as a room id
        n = wide;
    }
    f.Raw(item, n);
}

void StartPeek::BacklogItem(FieldWriter& f, const std::string& item) {
    // The wide form holds at most 0xFFFF, so longer items cannot be built.
    if (item.size() > 0xFFFF)
        throw Exception("backlog item of " + std::to_string(item.size()) + " bytes too long in build StartPeek");
    // An empty item also uses the wide form: 0 then two zero bytes. A lone length byte of 0 would
    // make the reader expect a two-byte length.
    if (!item.empty() && item.size() <= 255) {
        f.Byte(static_cast<std::uint8_t>(item.size()));
    } else {
        f.Byte(0);
        f.Room(static_cast<std::uint16_t>(item.size()));
    }
    f.Raw(item, static_cast<std::int64_t>(item.size()));
}

}  // namespace In

}  // namespace LobbyMessages
