#pragma once
#include "lobby/net/LobbyMessagesBase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The lobby messages of the tables and the games: open and running tables, game payloads,
// watching and results.
namespace LobbyMessages {

// A seat of a game start: text Name; text Info.
struct GameSeat {
    std::string Name{}, Info{};
    bool operator==(const GameSeat&) const = default;
};

namespace In {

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

struct DelGamerunning {
    static constexpr std::uint8_t kCode = Code::DelGamerunning;
    std::string TableKey{};
    static void Fields(auto& m, auto& f) { f.Text(m.TableKey); }
    bool operator==(const DelGamerunning&) const = default;
};

// The watched table is closed.
struct PeekDone {
    static constexpr std::uint8_t kCode = Code::PeekDone;
    std::uint8_t Table = 0;
    static void Fields(auto& m, auto& f) { f.Byte(m.Table); }
    bool operator==(const PeekDone&) const = default;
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

}  // namespace In

namespace Out {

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

// Stop watching a table.
struct PeekDone {
    static constexpr std::uint8_t kCode = Code::PeekDone;
    std::string FirstPlayerName{};
    static void Fields(auto& m, auto& f) { f.Text(m.FirstPlayerName); }
    bool operator==(const PeekDone&) const = default;
};

}  // namespace Out

}  // namespace LobbyMessages
