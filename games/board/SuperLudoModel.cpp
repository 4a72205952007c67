/*
 * Rules of SuperLudo's ring and its luck. SquareKind gives each ring square a kind by its position
 * modulo 13, and ComputePath, LuckPath and AfterMove all build on it. ComputePath lays a piece's
 * way square by square through NextOnWay and adds a trip back to its yard when the landing square
 * sends the mover back. ComputePaths does this for each piece of a seat, and ChooseMove then picks
 * one by a fixed order of preferences. LuckPath turns a wheel outcome into such a path, and
 * AfterMove turns a landing into the turn's next step.
 */
#include "games/board/SuperLudoModel.h"

#include <algorithm>
#include <optional>

namespace SuperLudoModel {

using namespace LudoModel;

namespace {

// No forward move is longer than the way from a luck square round to an entry square.
constexpr std::int32_t kLongestMove = kRingSquares;

}  // namespace

TKind SquareKind(std::int32_t pos) {
    if (!OnRing(pos)) return Plain;
    // Square 0 and every 13th square are safe, and 3, 6 and 9 past them give extra roll, luck and
    // bonus: 16 is extra roll, 19 luck, 22 bonus. Positions off the ring are plain.
    switch (pos % 13) {
        case 0:
            return Safe;
        case 3:
            return ExtraRoll;
        case 6:
            return Luck;
        case 9:
            return Bonus;
        default:
            return Plain;
    }
}

bool SuperLudoSafe(std::int32_t square) { return SquareKind(square) == Safe; }

std::string HelpKey(std::int32_t n) {
    static const char* const kKeys[] = {
        "HelpExtraDice", "HelpGoHome",   "HelpGoSafe",   "HelpBack1",     "HelpBack2",
        "HelpBack4",     "HelpBack5",    "HelpForward1", "HelpForward2",  "HelpForward4",
        "HelpForward5",  "HelpForward6", "Help10Seconds", "HelpNothing",  "HelpGoOut",
    };
    // Keys are numbered from 1; an invalid n gives an empty key.
    return ValidHelp(n) ? kKeys[n - 1] : std::string();
}

std::int32_t GoSafeDistance(std::int32_t seat, std::int32_t players, std::int32_t square) {
    if (SquareKind(square) != Luck || seat < 1 || seat > kSeats) return 0;
    const std::int32_t entry = EntrySquare(ColourOf(seat, players));
    // Forward distance to the seat's entry square, wrapping round the ring; with entry 10 and
    // square 6 it is (10 - 6 + R) % R = 4 for a ring of R squares.
    return (entry - square + kRingSquares) % kRingSquares;
}

void ComputePath(TBoard& board, std::int32_t seat, std::int32_t index, std::int32_t distance) {
    if (!board.ValidSeat(seat) || !ValidPiece(index)) return;
    const TSeat& s = board.Seat(seat);
    TPath& path = board.Piece(seat, index).Path;
    path.clear();
    // An empty path means the piece cannot move: the seat is out or the distance is outside
    // 1..kLongestMove.
    if (s.Out || distance < 1 || distance > kLongestMove) return;
    const std::int32_t from = board.Piece(seat, index).Pos;
    if (InYard(from)) {
        // Only a 6 brings a piece out, and only onto a start that fewer than two other pieces
        // hold.
        if (distance == 6 && board.OthersAt(seat, s.Start) < 2) path.push_back(s.Start);
        return;
    }
    if (!OnRing(from) && !InHomeColumn(from)) return;

    std::int32_t n = from;
    bool backwards = false;
    for (std::int32_t count = 1; count <= distance; ++count) {
        n = NextOnWay(s, n, backwards);
        // Bouncing off home twice would walk down out of the column: a move that long has
        // no way.
        if (n < kFirstColumnSquare && !OnRing(n)) {
            path.clear();
            return;
        }
        path.push_back(n);
    }
    // No landing check off the ring or on the seat's own start square.
    if (!OnRing(n) || n == s.Start) return;
    const std::int32_t others = board.OthersAt(seat, n);
    // The mover itself goes back to its yard when it lands on two or more other pieces, or on one
    // other piece on a safe square.
    if (others >= 2 || (others == 1 && SuperLudoSafe(n))) {
        const TPath back = SentBackPath(n, s.Start, YardPosition(index));
        path.insert(path.end(), back.begin(), back.end());
    }
}

void ComputePaths(TBoard& board, std::int32_t seat, std::int32_t die) {
    for (std::int32_t i = 1; i <= kPieces; ++i) ComputePath(board, seat, i, die);
}

std::int32_t ChooseMove(const TBoard& board, std::int32_t seat, std::int32_t die, bool bonus) {
    if (!board.ValidSeat(seat)) return 0;
    // Returns the lowest-numbered piece that has a path and meets the rule, or 0; the rules are
    // tried in order and the first that fits any piece wins.
    const auto first = [&](auto&& rule) -> std::int32_t {
        for (std::int32_t i = 1; i <= kPieces; ++i) {
            const TPiece& p = board.Piece(seat, i);
            if (!p.Path.empty() && rule(p.Pos, p.Path.back())) return i;
        }
        return 0;
    };
    const auto endsOn = [](TKind kind) { return [kind](std::int32_t, std::int32_t e) { return SquareKind(e) == kind; }; };
    std::int32_t chosen = 0;
    // 1: a 6 brings a piece out.
    if (die == 6 && (chosen = first([](std::int32_t pos, std::int32_t) { return InYard(pos); }))) return chosen;
    // 2: a capture.
    if ((chosen = first([&](std::int32_t, std::int32_t e) {
             return OnRing(e) && board.OthersAt(seat, e) == 1 && !SuperLudoSafe(e);
         })))
        return chosen;
    // 3, 4: the bonus time, another roll.
    if (!bonus && (chosen = first(endsOn(Bonus)))) return chosen;
    if (!bonus && (chosen = first(endsOn(ExtraRoll)))) return chosen;
    // 5: off square 0; 6: into the column; 7: home from the column.
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return pos == 0 && e > 0; }))) return chosen;
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return pos < kRingSquares && InHomeColumn(e); })))
        return chosen;
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return InHomeColumn(pos) && AtHome(e); }))) return chosen;
    // 8: the wheel.
    if (!bonus && (chosen = first(endsOn(Luck)))) return chosen;
    // 9: onto a safe square other than 0.
    if ((chosen = first([](std::int32_t, std::int32_t e) { return SuperLudoSafe(e) && e != 0; }))) return chosen;
    // 10: away from a square where it could be hit.
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return OnRing(pos) && !SuperLudoSafe(pos) && e > 0; })))
        return chosen;
    // The last rules widen step by step until any piece with a path is taken.
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return pos < kRingSquares && e > 0; }))) return chosen;
    if ((chosen = first([](std::int32_t, std::int32_t e) { return e > 0; }))) return chosen;
    if ((chosen = first([](std::int32_t, std::int32_t e) { return e >= 0; }))) return chosen;
    return first([](std::int32_t, std::int32_t) { return true; });
}

// A luck square spins only outside bonus time.
bool SpinsWheel(std::int32_t pos, bool bonus) { return !bonus && SquareKind(pos) == Luck; }

TKind LandingKind(std::int32_t pos) { return OnRing(pos) ? SquareKind(pos) : Plain; }

TAfterMove AfterMove(const TBoard& board, std::int32_t seat, std::int32_t die, TKind kind, std::int32_t outcome,
                     bool bonus, TTurn& turn) {
    TAfterMove after;
    if (board.AllHome(seat)) {
        after.Next = TNext::Done;
        return after;
    }
    bool extra = false;
    // During the bonus every move rolls again, whatever square it ends on.
    if (bonus) {
        // The special squares do nothing while the bonus runs.
        extra = true;
    } else if (kind == ExtraRoll) {
        after.Help = ExtraDice;
        extra = true;
    } else if (kind == Luck) {
        // On a luck square only the ExtraDice and TenSeconds outcomes roll again, and a 6 does
        // not; TenSeconds also starts the bonus.
        extra = outcome == ExtraDice || outcome == TenSeconds;
        after.StartBonus = outcome == TenSeconds;
    } else if (kind == Bonus) {
        after.Help = TenSeconds;
        after.StartBonus = true;
        extra = true;
    } else {
        extra = die == 6;
    }
    if (extra) {
        // An extra roll starts the turn state afresh; otherwise rolls left on the turn decide
        // between rolling again and ending the turn.
        turn = {1, false};
        after.Next = TNext::ExtraRoll;
    } else {
        after.Next = turn.RollsLeft > 0 ? TNext::RollAgain : TNext::TurnOver;
    }
    return after;
}

void LuckPath(TBoard& board, std::int32_t seat, std::int32_t index, std::int32_t outcome) {
    if (!board.ValidSeat(seat) || !ValidPiece(index)) return;
    TPiece& piece = board.Piece(seat, index);
    piece.Path.clear();
    const TSeat& s = board.Seat(seat);
    // Only a piece on the ring takes a luck move; any other gets an empty path.
    if (s.Out || !OnRing(piece.Pos)) return;
    switch (outcome) {
        case GoHome:
            piece.Path = SentBackPath(piece.Pos, s.Start, YardPosition(index));
            return;
        case GoSafe:
            // The piece goes forward to its entry square by ComputePath, landing rules included.
            ComputePath(board, seat, index, GoSafeDistance(seat, board.Players(), piece.Pos));
            return;
        case Back1:
        case Back2:
        case Back4:
        case Back5: {
            static constexpr std::int32_t kBack[] = {1, 2, 4, 5};
            // From a luck square the way back stays clear of square 0; from anywhere else
            // it goes on behind it rather than into positions that are no squares.
            std::int32_t n = piece.Pos;
            // Back4, for example, takes four RingBefore steps and records each square passed.
            for (std::int32_t k = 0; k < kBack[outcome - Back1]; ++k) {
                n = RingBefore(n);
                piece.Path.push_back(n);
            }
            // Going back onto two or more other pieces sends the mover home, except on its own
            // start square; one piece on a safe square does not.
            if (n != s.Start && board.OthersAt(seat, n) >= 2) {
                const TPath back = SentBackPath(n, s.Start, YardPosition(index));
                piece.Path.insert(piece.Path.end(), back.begin(), back.end());
            }
            return;
        }
        case Forward1:
        case Forward2:
        case Forward4:
        case Forward5:
        case Forward6: {
            static constexpr std::int32_t kForward[] = {1, 2, 4, 5, 6};
            // Forward outcomes reuse ComputePath with its landing rules.
            ComputePath(board, seat, index, kForward[outcome - Forward1]);
            return;
        }
        // The remaining outcomes leave the path empty, so the piece stays.
        default:
            return;
    }
}

}  // namespace SuperLudoModel
