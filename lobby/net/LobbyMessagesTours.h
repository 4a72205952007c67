/*
 * Declares the tournament messages of the lobby protocol as plain structs. Each carries its
 * message code in kCode and a static Fields(m, f) that hands the members to f one by one as
 * Decimal, Byte or Text, in the order they travel on the wire, so one list serves any f offering
 * those calls. The TourIdOnly and TourText templates give several codes one shared layout that
 * differs only in kCode. The outgoing join, leave, ready and not-ready messages are the incoming
 * types under Out names.
 */
#pragma once
#include "lobby/net/LobbyMessagesBase.h"

#include <cstdint>
#include <string>

// The lobby messages of the tournaments.
namespace LobbyMessages {

namespace In {

// --- Tournaments ---

struct Newtour {
    static constexpr std::uint8_t kCode = Code::Newtour;
    std::int64_t TourId = 0;
    std::uint8_t Kind = 0, Joined = 0, Started = 0;
    std::string StartTime{};  // "dd.mm.yyyy hh:nn:ss"
    std::int64_t Game = 0;
    std::string Text{};
    std::int64_t PlayTo = 0, MaxPlayers = 0, Players = 0;
    // Reordering these calls changes the wire layout. Kind, Joined and Started are single bytes,
    // while the ids and counts are decimal fields.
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
    // Defaulted equality compares every member in declaration order; kCode is static and takes no
    // part.
    bool operator==(const Newtour&) const = default;
};

// The messages that carry a tournament id alone.
template <std::uint8_t C>
struct TourIdOnly {
    // Each alias below instantiates its own type from C, so a TourJoin and a TourLeave cannot be
    // compared or mixed, though both hold only TourId.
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

// Round, Value1 and Value2 follow TourId as three decimal fields, in this order on the wire.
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
    // StatusType is a single byte between two decimal fields, so its Byte call must stay in this
    // place.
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

// Value1 and Value2 travel as text, unlike the decimal Value fields of TourInfo and
// TourRoundStarted.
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
    // Shared by TourAdded and TourDeleted; the text follows the id.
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

}  // namespace In

namespace Out {

using TourJoin = In::TourJoin;
using TourLeave = In::TourLeave;
using TourReady = In::TourReady;
using TourNotReady = In::TourNotReady;

}  // namespace Out

}  // namespace LobbyMessages
