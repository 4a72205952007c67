#pragma once
#include <array>
#include <cstdint>
#include <vector>

// Ludo's board and rules, drawing nothing: where each seat's four pieces stand, the colours
// with their start and entry squares, the kinds and track directions of the squares, the
// path a piece takes for a die (with the markers of a send-back and of a second leg), the
// captures a walk makes, steps left, the rolls of a turn, the computer's choice of piece,
// and how pieces share a square. The window draws from it and sends what it returns; the
// table checks what the acting client reports against the same rules.
//
// The rules are this game's own: a 5 runs to the next safe square (or into the home
// column), a 3 to the next arrow square (or home), an arrow square carries a piece once to
// the next one, and a lone piece on a safe square sends the piece that lands on it home.
namespace LudoModel {

inline constexpr std::int32_t kSeats = 4;
inline constexpr std::int32_t kPieces = 4;
inline constexpr std::int32_t kRingSquares = 52;
// Positions: -1..-4 a piece's own place in its yard (its index negated), 0..51 the ring,
// 101..105 the home column, 106 home.
inline constexpr std::int32_t kFirstColumnSquare = 101;
inline constexpr std::int32_t kLastColumnSquare = 105;
inline constexpr std::int32_t kHome = 106;
// Markers inside a path: the piece is sent back from here; a victim starts walking (in a
// walk's queue only); a new leg starts here.
inline constexpr std::int32_t kSentBack = -5;
inline constexpr std::int32_t kVictim = -6;
inline constexpr std::int32_t kNextLeg = -7;
// A piece in the yard has its yard place, the 51 ring squares up to its entry square and
// the column's five squares before it is home.
inline constexpr std::int32_t kStepsFromYard = 57;
inline constexpr std::int32_t kFullYardSteps = kPieces * kStepsFromYard;
// The rolls a seat has when none of its pieces stands on the ring or in the home column.
inline constexpr std::int32_t kThreeTries = 3;

// Values from the wire, checked before they index anything.
constexpr bool ValidDie(std::int32_t die) { return die >= 1 && die <= 6; }
constexpr bool ValidPiece(std::int32_t index) { return index >= 1 && index <= kPieces; }
constexpr bool ValidColour(std::int32_t colour) { return colour >= 1 && colour <= kSeats; }

constexpr bool InYard(std::int32_t pos) { return pos >= -kPieces && pos <= -1; }
constexpr bool OnRing(std::int32_t pos) { return pos >= 0 && pos < kRingSquares; }
constexpr bool InHomeColumn(std::int32_t pos) { return pos >= kFirstColumnSquare && pos <= kLastColumnSquare; }
constexpr bool AtHome(std::int32_t pos) { return pos == kHome; }
// A square of the board proper: the ring, the column or home (no yard place, no marker).
constexpr bool OnBoard(std::int32_t pos) { return OnRing(pos) || InHomeColumn(pos) || AtHome(pos); }
constexpr std::int32_t YardPosition(std::int32_t index) { return -index; }

// Square kinds, the same for every colour; the column and home are plain.
enum TKind : std::uint8_t { Plain = 0, Safe = 1, Arrow = 2 };
TKind SquareKind(std::int32_t pos);
// Whether a ring square is safe: a lone piece there is not hit, and sends the piece that
// lands on it back. Ludo's are the kind Safe; a game on the same board may name others.
using TSafeSquare = bool (*)(std::int32_t square);
bool LudoSafe(std::int32_t square);

// Track directions, for laying several pieces out on a square: 1 left, 2 right, 3 down,
// 4 up on the board as the layout draws it.
std::int32_t RingDirection(std::int32_t square);
std::int32_t ColumnDirection(std::int32_t colour);
// A position's direction for a piece of the colour (the yard's: that of its column).
std::int32_t DirectionAt(std::int32_t pos, std::int32_t colour);

// A seat plays its own number as colour, except that with two players seat 2 sits opposite
// and plays colour 3.
std::int32_t ColourOf(std::int32_t seat, std::int32_t players);
// The square a colour enters from its yard, and the last ring square before its column.
std::int32_t StartSquare(std::int32_t colour);
std::int32_t EntrySquare(std::int32_t colour);
// The ring square before Square, from 0 back to 51.
constexpr std::int32_t RingBefore(std::int32_t square) { return square == 0 ? kRingSquares - 1 : square - 1; }

// A piece's way for one die: the squares it passes in order, with kSentBack before the way
// back to its yard and kNextLeg before the squares an arrow carries it on.
using TPath = std::vector<std::int32_t>;

// From a ring square back to the yard, as a piece sent home walks: kSentBack, every ring
// square from Square - 1 backwards (51 after 0) to Start, then the yard place.
TPath SentBackPath(std::int32_t square, std::int32_t start, std::int32_t yardPos);

struct TPiece {
    std::int32_t Pos = -1;
    // Computed for the die of the seat on turn; empty: the piece cannot move.
    TPath Path;
    // Some move of the seat on turn would land on this piece where it stands alone.
    bool Capturable = false;
};

struct TSeat {
    std::int32_t Colour = 1;
    std::int32_t Start = 0;
    std::int32_t Entry = 50;
    // Dropped out or gave up: its pieces are skipped by every rule.
    bool Out = false;
    bool GaveUp = false;
    std::array<TPiece, kPieces> Pieces{};
};

// The square after N on a seat's way: round the ring, into the column after its entry square
// and up to home; past home the way turns back down the column, and Backwards stays set.
std::int32_t NextOnWay(const TSeat& seat, std::int32_t n, bool& backwards);

// One step of a walk's queue: the piece goes from one position to the next; the piece is
// sent back from here on (the walk speeds up); or a piece it landed on starts walking home.
struct TQueueItem {
    enum TKindOfItem : std::uint8_t { Step, SentBack, Victim };
    TKindOfItem Kind = Step;
    std::int32_t From = 0, To = 0;
    // Victim: the seat and piece (1-based).
    std::int32_t Seat = 0, Index = 0;
    friend bool operator==(const TQueueItem&, const TQueueItem&) = default;
};

// A piece sent home by a walk: its way back (kSentBack, the squares, the yard place).
struct TVictim {
    std::int32_t Seat = 0, Index = 0;
    TPath Path;
    friend bool operator==(const TVictim&, const TVictim&) = default;
};

// What playing a piece's path does: the mover's queue of steps (with a Victim item where
// each captured piece starts home) and the captured pieces. The board already holds the
// positions after it.
struct TWalk {
    std::vector<TQueueItem> Queue;
    std::vector<TVictim> Victims;
    bool Empty() const { return Queue.empty(); }
};

// The queue a path gives a piece standing at From: a Step to each square, a SentBack item
// where the marker stands, a new leg going on from the last square (kNextLeg skipped).
std::vector<TQueueItem> QueueOf(std::int32_t from, const TPath& path);

// The rolls of the seat on turn.
struct TTurn {
    std::int32_t RollsLeft = 0;
    bool ThreeTries = false;
    friend bool operator==(const TTurn&, const TTurn&) = default;
};

// What follows a move (or a roll that gave no move).
enum class TNext : std::uint8_t {
    Done,       // every piece of the seat is home: the round is its
    ExtraRoll,  // a 6 outside the three tries, or a 5 with a piece outside the column
    RollAgain,  // rolls are left (the three tries)
    TurnOver,
};

class TBoard {
public:
    // Seats 1..Players play (the colours as ColourOf gives them); the others are out.
    explicit TBoard(std::int32_t players = kSeats);

    std::int32_t Players() const { return players_; }
    bool ValidSeat(std::int32_t seat) const { return seat >= 1 && seat <= players_; }
    // Seat 1..4 (also seats above Players, which are out).
    TSeat& Seat(std::int32_t seat) { return seats_[static_cast<std::size_t>(seat - 1)]; }
    const TSeat& Seat(std::int32_t seat) const { return seats_[static_cast<std::size_t>(seat - 1)]; }
    TPiece& Piece(std::int32_t seat, std::int32_t index) { return Seat(seat).Pieces[static_cast<std::size_t>(index - 1)]; }
    const TPiece& Piece(std::int32_t seat, std::int32_t index) const {
        return Seat(seat).Pieces[static_cast<std::size_t>(index - 1)];
    }
    bool InPlay(std::int32_t seat) const { return ValidSeat(seat) && !Seat(seat).Out; }

    // A new round: every piece in its yard, no paths or marks; seats that gave up play
    // again, seats that dropped out stay out.
    void NewRound();
    // Puts a piece somewhere (a test's or a setup's position).
    void Place(std::int32_t seat, std::int32_t index, std::int32_t pos);

    // Pieces of seats in play other than Seat on a ring square.
    std::int32_t OthersAt(std::int32_t seat, std::int32_t square) const;
    // Pieces of the seat standing on a position (a ring square, a column square or home).
    std::int32_t OwnAt(std::int32_t seat, std::int32_t pos) const;
    bool AllHome(std::int32_t seat) const;
    // None of the seat's pieces stands on the ring or in the column.
    bool NothingOnBoard(std::int32_t seat) const;
    // Some piece of the seat is in the yard or on the ring.
    bool AnyOutsideColumn(std::int32_t seat) const;
    // The moves the seat's pieces still need to be home.
    std::int32_t StepsLeft(std::int32_t seat) const;

    // The path of one piece for a die; Continuing goes on from the path's last square after
    // a kNextLeg (an arrow's carry). Marks the lone pieces of other seats the path's end
    // would land on. A die outside 1..6 gives no path.
    void ComputePath(std::int32_t seat, std::int32_t index, std::int32_t die, bool continuing = false);
    // Every mark cleared, then the paths of the seat's four pieces.
    void ComputePaths(std::int32_t seat, std::int32_t die);
    void ClearPaths(std::int32_t seat);
    void ClearCapturable();
    bool AnyPath(std::int32_t seat) const;

    // The computer's piece (1..4) for the seat's paths and the die; 0 when none can move.
    std::int32_t ChooseMove(std::int32_t seat, std::int32_t die) const;

    // Plays the piece's path: its position becomes each leg's end in turn, and a leg that
    // ends on a ring square sends home what it lands on (everything of other seats on the
    // mover's own start square, else a lone piece on a square that is not safe). The path is
    // kept; an empty path walks nowhere.
    TWalk Walk(std::int32_t seat, std::int32_t index, TSafeSquare safe = LudoSafe);

private:
    std::int32_t players_;
    std::array<TSeat, kSeats> seats_{};
};

// A turn's rolls as it begins: three tries while none of the seat's pieces stands on the
// ring or in the column, else one roll.
TTurn TurnStart(const TBoard& board, std::int32_t seat);
// After a piece of the seat moved with the die, or a roll gave no move: an extra roll for a
// 6 outside the three tries (one roll at least), or for a 5 while a piece is outside the
// column (one roll, the tries over); else another roll while rolls are left, else the turn
// is over. Nothing follows once all its pieces are home.
TNext AfterMove(const TBoard& board, std::int32_t seat, std::int32_t die, TTurn& turn);

// How pieces share a square: the code (0..8) of the N-th of Count pieces on a square whose
// track runs in Direction; where a code puts a piece of W x H on a square of CellW x CellH
// with Margin (relative to the square's top left); and the code a standing piece steps
// aside to while another piece passes over its square.
std::int32_t ArrangementCode(std::int32_t count, std::int32_t direction, std::int32_t nth);
struct TOffset {
    std::int32_t X = 0, Y = 0;
    friend bool operator==(const TOffset&, const TOffset&) = default;
};
TOffset ArrangedAt(std::int32_t code, std::int32_t marginX, std::int32_t marginY, std::int32_t cellW,
                   std::int32_t cellH, std::int32_t w, std::int32_t h);
std::int32_t AsideCode(std::int32_t code, std::int32_t direction);
// The yard code of pieces 3 and 4 of a colour (others: 0, the centre).
std::int32_t YardCode(std::int32_t colour, std::int32_t index);

}  // namespace LudoModel
