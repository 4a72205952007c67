#pragma once
// The record behind every user row of the lobby's lists, and the logged-on user.
#include <cstdint>

struct TUser {
    std::int32_t Kind = 0;      // 0, 1 or 2; 2 is a guest
    std::int32_t Flags = 0;     // option and rights bits; bit value 8: the user's lines are never ignored
    std::int32_t Face = 0;      // logged-on user only
    std::int32_t Member = 0;    // non-zero: a member
    std::int32_t UserId = 0;    // logged-on user only
    std::int32_t RowIndex = 0;  // row in "Users", set by FindUser
    std::int32_t Contact = 1;   // 1: private chat, forum invitation and friendship are offered
    std::int32_t Marked = 0;    // set and cleared by the server's user marks

    TUser() = default;
    TUser(std::int32_t kind, std::int32_t member, std::int32_t flags, std::int32_t contact)
        : Kind(kind), Flags(flags), Member(member), Contact(contact) {}
    bool IsKindZero() const { return Kind == 0; }
};

// The logged-on user, filled by the logon reply.
extern TUser OwnUser;
