#pragma once
#include "lobby/net/LobbyMessagesBase.h"

#include <cstdint>
#include <string>
#include <vector>

// The lobby messages of the chat, its rooms and the lobby window.
namespace LobbyMessages {

namespace In {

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

struct Delchatroom {
    static constexpr std::uint8_t kCode = Code::Delchatroom;
    std::uint16_t Room = 0;
    static void Fields(auto& m, auto& f) { f.Room(m.Room); }
    bool operator==(const Delchatroom&) const = default;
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

}  // namespace In

namespace Out {

// A chat line with its font markup. The markup's switches begin with byte 1, so the line
// runs to the end of the message, followed by one byte 1 that the server drops (as the
// lines it sends us).
struct SendText {
    static constexpr std::uint8_t kCode = Code::SendText;
    std::uint16_t Room = 0;
    std::string Line{};
    static void Fields(auto& m, auto& f) {
        f.Room(m.Room);
        if constexpr (detail::kReads<decltype(f)>) {
            f.Rest(m.Line);
            if (!m.Line.empty()) m.Line.pop_back();
        } else {
            f.Rest(m.Line);
            f.Byte(1);
        }
    }
    bool operator==(const SendText&) const = default;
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

struct Getanswer {
    static constexpr std::uint8_t kCode = Code::Getanswer;
    std::uint8_t AnswerIndex = 0;  // 1-based
    static void Fields(auto& m, auto& f) { f.Byte(m.AnswerIndex); }
    bool operator==(const Getanswer&) const = default;
};

}  // namespace Out

}  // namespace LobbyMessages
