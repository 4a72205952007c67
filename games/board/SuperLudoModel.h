#pragma once
#include "games/board/LudoModel.h"

#include <cstdint>
#include <string>

// SuperLudo's rules on Ludo's board, drawing nothing: the same positions, colours, start
// and entry squares, walks and captures (LudoModel), with a ring of special squares, a
// luck wheel and a bonus time. A die moves a piece exactly that many squares, only a 6
// leaves the yard, and there are no special dice or chained squares; the square a move
// ends on may give another roll, spin the wheel or start the bonus time, in which every
// move gives another roll. The window plays what these return; the table checks the
// acting client against the same rules.
namespace SuperLudoModel {

using LudoModel::TBoard;
using LudoModel::TNext;
using LudoModel::TPath;
using LudoModel::TTurn;

// Kinds of the ring's squares; the column and home are plain.
enum TKind : std::uint8_t { Plain = 0, Safe = 1, ExtraRoll = 2, Luck = 3, Bonus = 4 };
TKind SquareKind(std::int32_t pos);
// The start squares: a lone piece there is not hit and sends the piece landing on it home,
// unless it lands there from its yard.
bool SuperLudoSafe(std::int32_t square);

// The help panel's texts, 1..15: the wheel's fourteen outcomes, and the one shown when a 6
// brings a piece out while none stands on the board.
enum TOutcome : std::uint8_t {
    ExtraDice = 1, GoHome, GoSafe, Back1, Back2, Back4, Back5, Forward1, Forward2, Forward4, Forward5, Forward6,
    TenSeconds, Nothing, GoOut,
};
inline constexpr std::int32_t kWheelOutcomes = 14;
inline constexpr std::int32_t kHelpTexts = 15;
constexpr bool ValidOutcome(std::int32_t n) { return n >= 1 && n <= kWheelOutcomes; }
constexpr bool ValidHelp(std::int32_t n) { return n >= 1 && n <= kHelpTexts; }
// The language key of help text N ("HelpExtraDice"); empty outside 1..15.
std::string HelpKey(std::int32_t n);

// How far a seat's piece on a luck square goes for GoSafe: to its own entry square. Seats
// play the colours LudoModel::ColourOf gives them; 0 off the luck squares.
std::int32_t GoSafeDistance(std::int32_t seat, std::int32_t players, std::int32_t square);

// The path of one piece for a die (or any forward distance): from the yard only a 6, onto
// the start square unless two or more pieces of other seats stand there; otherwise exactly
// that many squares, bouncing off home. Landing on two pieces of other seats, or on one on
// a safe square other than the own start, sends the piece back. Marks nothing.
void ComputePath(TBoard& board, std::int32_t seat, std::int32_t index, std::int32_t distance);
void ComputePaths(TBoard& board, std::int32_t seat, std::int32_t die);

// The computer's piece (1..4) for the seat's paths, the die and whether the bonus runs; 0
// when none can move.
std::int32_t ChooseMove(const TBoard& board, std::int32_t seat, std::int32_t die, bool bonus);

// A move ended on Pos: whether it spins the luck wheel (a luck square outside the bonus),
// else the kind the move counts (the square's on the ring, none in the yard, column or home).
bool SpinsWheel(std::int32_t pos, bool bonus);
TKind LandingKind(std::int32_t pos);

// What follows a move of kind Kind (Outcome: the wheel's, for a luck square), a roll that
// gave no move (kind Plain), with the die and the bonus as they are: the next step of the
// turn, the help panel to show (0 none), and whether the bonus time starts. An extra roll
// leaves one roll and ends the three tries.
struct TAfterMove {
    TNext Next = TNext::TurnOver;
    std::int32_t Help = 0;
    bool StartBonus = false;
    friend bool operator==(const TAfterMove&, const TAfterMove&) = default;
};
TAfterMove AfterMove(const TBoard& board, std::int32_t seat, std::int32_t die, TKind kind, std::int32_t outcome,
                     bool bonus, TTurn& turn);

// The way a wheel outcome takes a piece of the seat on the ring, set as its path (empty:
// the outcome moves nothing, or the piece is not on the ring): home along the ring, to its
// entry square, back or forward a few squares. A back move that ends on two or more pieces
// of other seats goes on home from there.
void LuckPath(TBoard& board, std::int32_t seat, std::int32_t index, std::int32_t outcome);

}  // namespace SuperLudoModel
