#pragma once
#include "lobby/net/LobbyMessagesBase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The lobby messages of the users: their records, statistics and options, friends and
// ignored users.
namespace LobbyMessages {

namespace In {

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

struct Fanstatus {
    static constexpr std::uint8_t kCode = Code::Fanstatus;
    std::uint8_t Member = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Member); }
    bool operator==(const Fanstatus&) const = default;
};

struct Options {
    static constexpr std::uint8_t kCode = Code::Options;
    std::int64_t Bits = 0;
    static void Fields(auto& m, auto& f) { f.Decimal(m.Bits); }
    bool operator==(const Options&) const = default;
};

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

}  // namespace In

namespace Out {

struct Setface {
    static constexpr std::uint8_t kCode = Code::Setface;
    std::uint8_t Face = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Face); }
    bool operator==(const Setface&) const = default;
};

// Ask for a user's statistics.
struct Info {
    static constexpr std::uint8_t kCode = Code::Info;
    std::string Name{};
    static void Fields(auto& m, auto& f) { f.Text(m.Name); }
    bool operator==(const Info&) const = default;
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
