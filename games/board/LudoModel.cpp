/*
 * Implements the Ludo rules the header declares, without drawing anything. Square kinds and track
 * directions come from the ring index modulo 13 and from small tables, and a seat's colour fixes
 * its start and entry squares. ComputePaths builds each piece's path for a die by stepping with
 * NextOnWay. It marks lone pieces of other seats at the path's end, appends a send-back when that
 * landing is blocked, and adds a second leg after kNextLeg when the piece lands on an arrow. Walk
 * then plays a stored path leg by leg: QueueOf turns each leg into steps, and captured pieces are
 * sent home. ChooseMove reads the same paths to pick the computer's piece, and the layout helpers
 * turn piece counts and track directions into placement codes and offsets.
 */
#include "games/board/LudoModel.h"

#include <algorithm>
#include <optional>

namespace LudoModel {

namespace {

// The longest walk a die can give: a 5 from just past a safe square reaches the next safe
// square or the column within 13 squares; anything beyond is a fault of the walk.
constexpr std::int32_t kLongestLeg = 2 * kRingSquares;

}  // namespace

// Every quarter of the ring repeats the same pattern: offsets 0 and 8 are safe, and offsets 5 and
// 11 are arrows. So the safe squares are 0, 8, 13, 21, …, 47 and the arrows are 5, 11, 18, 24, …,
// 50. Column squares, home, yard places and markers all count as Plain.
TKind SquareKind(std::int32_t pos) {
    if (!OnRing(pos)) return Plain;
    switch (pos % 13) {
        case 0:
        case 8:
            return Safe;
        case 5:
        case 11:
            return Arrow;
        default:
            return Plain;
    }
}

// This is Walk's default safe-square test; ComputePath tests SquareKind directly.
bool LudoSafe(std::int32_t square) { return SquareKind(square) == Safe; }

// Off the ring the result is 2. On the ring, the first run whose last square is not below the
// square gives the direction. Square 7 falls in {10, 4}, so it runs up; square 11 falls in {12,
// 2}, so it runs right.
std::int32_t RingDirection(std::int32_t square) {
    if (!OnRing(square)) return 2;
    // The track of one quarter: along an arm towards the middle, out along the next arm,
    // across its end.
    struct Run {
        std::int32_t last, direction;
    };
    static constexpr Run kRuns[] = {{4, 2},  {10, 4}, {12, 2}, {17, 3}, {23, 2}, {25, 3}, {30, 1},
                                    {36, 3}, {38, 1}, {43, 4}, {49, 1}, {51, 4}};
    for (const Run& run : kRuns)
        if (square <= run.last) return run.direction;
    return 4;
}

// Colours 1 to 4 run their columns right, down, left and up. An unknown colour gets 2.
std::int32_t ColumnDirection(std::int32_t colour) {
    static constexpr std::int32_t kColumns[] = {2, 3, 1, 4};
    return ValidColour(colour) ? kColumns[colour - 1] : 2;
}

std::int32_t DirectionAt(std::int32_t pos, std::int32_t colour) {
    return OnRing(pos) ? RingDirection(pos) : ColumnDirection(colour);
}

// Only the two-player case remaps: seat 2 takes colour 3, so the two colours start on squares 0
// and 26.
std::int32_t ColourOf(std::int32_t seat, std::int32_t players) { return players == 2 && seat == 2 ? 3 : seat; }

// Colour 1 starts at 0, colour 2 at 13, colour 3 at 26 and colour 4 at 39. As multiples of 13, all
// start squares are of kind Safe.
std::int32_t StartSquare(std::int32_t colour) { return ValidColour(colour) ? (colour - 1) * 13 : 0; }

// The entry square is two squares before the start, wrapping round: colour 1 enters its column
// after 50, colour 2 after 11. Each entry sits at offset 11 of its quarter, so it is an arrow
// square.
std::int32_t EntrySquare(std::int32_t colour) {
    return (StartSquare(colour) + kRingSquares - 2) % kRingSquares;
}

// The checks run in order. Backwards comes first, so a piece bouncing off home keeps descending
// the column. The entry test comes before the ring step, so the piece leaves the ring instead of
// going round again. Example: four steps from 104 give 105, 106, 105, 104, with Backwards set
// after 106.
std::int32_t NextOnWay(const TSeat& seat, std::int32_t n, bool& backwards) {
    if (backwards) return n - 1;
    if (n == seat.Entry) return kFirstColumnSquare;
    if (OnRing(n)) return (n + 1) % kRingSquares;
    // Here n is a column square or home. From 106 the increment gives 107, which fails the test
    // and turns the way back.
    if (++n <= kHome) return n;
    // Home is reached exactly; what is left of the die walks back down the column.
    backwards = true;
    return kLastColumnSquare;
}

// Pushes the marker, then walks backwards with RingBefore until Start has been pushed, then adds
// the yard place. The loop bound stops it after one full ring. Example: square 3, start 0, yard -2
// give kSentBack, 2, 1, 0, -2. A square equal to Start, or either value off the ring, gives only
// the marker and the yard place.
TPath SentBackPath(std::int32_t square, std::int32_t start, std::int32_t yardPos) {
    TPath path{kSentBack};
    if (OnRing(square) && OnRing(start) && square != start) {
        std::int32_t k = RingBefore(square);
        for (std::int32_t n = 0; n < kRingSquares; ++n) {
            path.push_back(k);
            if (k == start) break;
            k = RingBefore(k);
        }
    }
    path.push_back(yardPos);
    return path;
}

// Previous holds the last real square, so a leg after kNextLeg goes on from where the first leg
// ended. Example: from 48, the path 49, 50, kNextLeg, 101 gives the steps 48→49, 49→50 and 50→101.
// A SentBack item carries no squares and leaves Previous unchanged.
std::vector<TQueueItem> QueueOf(std::int32_t from, const TPath& path) {
    std::vector<TQueueItem> queue;
    std::int32_t previous = from;
    for (const std::int32_t pos : path) {
        if (pos == kSentBack) {
            queue.push_back({TQueueItem::SentBack, 0, 0, 0, 0});
            continue;
        }
        if (pos == kNextLeg || pos == kVictim) continue;
        queue.push_back({TQueueItem::Step, previous, pos, 0, 0});
        previous = pos;
    }
    return queue;
}

// ---- TBoard ------------------------------------------------------------------------------

TBoard::TBoard(std::int32_t players) : players_(std::clamp(players, 1, kSeats)) {
    // All four seats get a colour and squares, including seats above Players, which stay Out.
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
        TSeat& s = Seat(seat);
        s.Colour = ColourOf(seat, players_);
        s.Start = StartSquare(s.Colour);
        s.Entry = EntrySquare(s.Colour);
        s.Out = seat > players_;
    }
    NewRound();
}

void TBoard::NewRound() {
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
        TSeat& s = Seat(seat);
        // A seat that gave up comes back in. Leave clears GaveUp, so a seat that dropped out stays
        // out.
        if (s.GaveUp) {
            s.GaveUp = false;
            s.Out = false;
        }
        for (std::int32_t i = 1; i <= kPieces; ++i) {
            TPiece& p = Piece(seat, i);
            // Piece i waits on yard place -i, the same place a send-back returns it to.
            p.Pos = YardPosition(i);
            p.Path.clear();
            p.Capturable = false;
        }
    }
}

void TBoard::Place(std::int32_t seat, std::int32_t index, std::int32_t pos) {
    if (seat < 1 || seat > kSeats || !ValidPiece(index)) return;
    Piece(seat, index).Pos = pos;
}

// Column positions 101..105 are the same numbers for every colour, so only ring squares are
// counted. Seats that are out are skipped.
std::int32_t TBoard::OthersAt(std::int32_t seat, std::int32_t square) const {
    if (!OnRing(square)) return 0;
    std::int32_t count = 0;
    for (std::int32_t other = 1; other <= kSeats; ++other) {
        if (other == seat || !InPlay(other)) continue;
        for (const TPiece& p : Seat(other).Pieces) count += p.Pos == square;
    }
    return count;
}

// Counts the seat's pieces at any position, yard places included.
std::int32_t TBoard::OwnAt(std::int32_t seat, std::int32_t pos) const {
    if (seat < 1 || seat > kSeats) return 0;
    std::int32_t count = 0;
    for (const TPiece& p : Seat(seat).Pieces) count += p.Pos == pos;
    return count;
}

bool TBoard::AllHome(std::int32_t seat) const {
    if (seat < 1 || seat > kSeats) return false;
    const auto& pieces = Seat(seat).Pieces;
    return std::all_of(pieces.begin(), pieces.end(), [](const TPiece& p) { return AtHome(p.Pos); });
}

// An invalid seat counts as having nothing on board. Pieces at home count as off the board too, so
// a seat whose pieces are all at home or in the yard gets three tries.
bool TBoard::NothingOnBoard(std::int32_t seat) const {
    if (seat < 1 || seat > kSeats) return true;
    const auto& pieces = Seat(seat).Pieces;
    return std::none_of(pieces.begin(), pieces.end(),
                        [](const TPiece& p) { return OnRing(p.Pos) || InHomeColumn(p.Pos); });
}

bool TBoard::AnyOutsideColumn(std::int32_t seat) const {
    if (seat < 1 || seat > kSeats) return false;
    const auto& pieces = Seat(seat).Pieces;
    return std::any_of(pieces.begin(), pieces.end(), [](const TPiece& p) { return InYard(p.Pos) || OnRing(p.Pos); });
}

// A ring piece needs its distance round to the entry square, plus five column squares and one step
// home. Example: colour 1 on square 0 needs 50 + 1 + 5 = 56, one fewer than a yard piece's 57. A
// piece on column square 103 needs 3.
std::int32_t TBoard::StepsLeft(std::int32_t seat) const {
    if (seat < 1 || seat > kSeats) return 0;
    const TSeat& s = Seat(seat);
    std::int32_t steps = 0;
    for (const TPiece& p : s.Pieces) {
        if (InYard(p.Pos))
            steps += kStepsFromYard;
        else if (OnRing(p.Pos))
            steps += (s.Entry - p.Pos + kRingSquares) % kRingSquares + (kHome - kLastColumnSquare) +
                     (kLastColumnSquare - kFirstColumnSquare + 1);
        else if (InHomeColumn(p.Pos))
            steps += kHome - p.Pos;
    }
    return steps;
}

void TBoard::ClearPaths(std::int32_t seat) {
    if (seat < 1 || seat > kSeats) return;
    for (TPiece& p : Seat(seat).Pieces) p.Path.clear();
}

// Clears the marks of every seat, the mover's own included, so marks from an earlier die never
// survive.
void TBoard::ClearCapturable() {
    for (TSeat& s : seats_)
        for (TPiece& p : s.Pieces) p.Capturable = false;
}

bool TBoard::AnyPath(std::int32_t seat) const {
    if (seat < 1 || seat > kSeats) return false;
    const auto& pieces = Seat(seat).Pieces;
    return std::any_of(pieces.begin(), pieces.end(), [](const TPiece& p) { return !p.Path.empty(); });
}

// Marks are cleared once for the whole seat, so each piece's ComputePath adds its marks to those
// of the pieces before it.
void TBoard::ComputePaths(std::int32_t seat, std::int32_t die) {
    ClearCapturable();
    for (std::int32_t i = 1; i <= kPieces; ++i) ComputePath(seat, i, die, false);
}

// When continuing, the new leg is appended after a kNextLeg, and none() cuts back only that leg,
// keeping the first.
void TBoard::ComputePath(std::int32_t seat, std::int32_t index, std::int32_t die, bool continuing) {
    if (!ValidSeat(seat) || !ValidPiece(index)) return;
    TSeat& s = Seat(seat);
    TPath& path = Piece(seat, index).Path;
    if (!continuing) path.clear();
    if (!ValidDie(die) || s.Out) return;
    // A carry needs a first leg to start from.
    if (continuing && path.empty()) return;
    const std::int32_t from = continuing ? path.back() : Piece(seat, index).Pos;
    // legStart is taken before the marker is pushed, so cutting back also removes kNextLeg.
    const std::size_t legStart = path.size();
    if (continuing) path.push_back(kNextLeg);
    const auto none = [&] { path.resize(continuing ? legStart : 0); };

    if (AtHome(from)) return none();
    if (InYard(from)) {
        // Only a 5 leaves the yard, onto the start square unless two pieces of other seats
        // stand there.
        if (continuing || die != 5 || OthersAt(seat, s.Start) > 1) return none();
        // A yard move ends here, with no capture marks, no send-back and no arrow carry, even if
        // one other piece stands on the start square.
        path.push_back(s.Start);
        return;
    }
    if (!OnRing(from) && !InHomeColumn(from)) return none();
    // From the entry square a first-leg 3 would step straight into the column. A continuing leg
    // from the entry is allowed and walks up to home.
    if (!continuing && from == s.Entry && die == 3) return none();
    // In the column only 1, 2, 4 and 6 move; a 5 or a 3 gives nothing, even where it could reach
    // home.
    if (InHomeColumn(from) && (die == 5 || die == 3)) return none();

    std::int32_t n = from;
    bool backwards = false;
    // count numbers the steps of this leg. A 5 from square 1 walks 2 … 8 and stops on safe square
    // 8; a 3 from square 1 stops on arrow 5; a 4 from 104 gives 105, 106, 105, 104.
    for (std::int32_t count = 1; count <= kLongestLeg; ++count) {
        n = NextOnWay(s, n, backwards);
        path.push_back(n);
        if (die == 5) {
            // A 5 stops on the column's first square or on the next safe square, which includes
            // any start square.
            if (n == kFirstColumnSquare || SquareKind(n) == Safe) break;
        } else if (die == 3) {
            // A 3 never enters the column by itself; an arrow's carry does.
            if (!continuing && n == kFirstColumnSquare) return none();
            // A non-continuing 3 never reaches the column, so only an arrow stops it; a continuing
            // 3 may run on to home.
            if (AtHome(n) || SquareKind(n) == Arrow) break;
        } else if (count == die) {
            break;
        }
        // A leg that meets no stop within kLongestLeg squares gives no move.
        if (count == kLongestLeg) return none();
    }

    // The mover's own start square never blocks: nothing is marked there and the mover is not sent
    // back. Walk captures everything there instead.
    if (OnRing(n) && n != s.Start) {
        // Pieces of all other seats are summed, so two pieces of different seats block as a pair.
        // Each seat's lone piece is still marked, even when the total blocks the landing.
        std::int32_t others = 0;
        for (std::int32_t other = 1; other <= kSeats; ++other) {
            if (other == seat || !InPlay(other)) continue;
            const std::int32_t there = OwnAt(other, n);
            others += there;
            if (there == 1)
                for (TPiece& p : Seat(other).Pieces)
                    if (p.Pos == n) p.Capturable = true;
        }
        // The landing is blocked by two or more pieces, or by one piece on a safe square. The
        // mover gets the walk back appended, ending on its yard place, and no arrow carry follows.
        // Example: colour 1 landing on 13 beside one other piece appends kSentBack, 12 … 0, then
        // its yard place.
        if (others >= 2 || (others == 1 && SquareKind(n) == Safe)) {
            const TPath back = SentBackPath(n, s.Start, YardPosition(index));
            path.insert(path.end(), back.begin(), back.end());
            return;
        }
    }
    // A first leg ending on an arrow is carried once, as a 3 that may enter the column. Because
    // continuing is set, the carry's own arrow end does not carry again. Example: colour 1 from 48
    // with a 2 ends on 50, then goes on 101 up to 106.
    if (!continuing && SquareKind(n) == Arrow) ComputePath(seat, index, 3, true);
}

// Each rule scans pieces 1 to 4 and takes the first one with a non-empty path whose start position
// and path end satisfy it, so ties go to the lower index. A path ending in a send-back ends on a
// negative yard place, which no rule before the last accepts.
std::int32_t TBoard::ChooseMove(std::int32_t seat, std::int32_t die) const {
    if (!ValidSeat(seat)) return 0;
    const auto end = [&](std::int32_t i) -> std::optional<std::int32_t> {
        const TPath& path = Piece(seat, i).Path;
        if (path.empty()) return std::nullopt;
        return path.back();
    };
    const auto first = [&](auto&& rule) -> std::int32_t {
        for (std::int32_t i = 1; i <= kPieces; ++i) {
            const std::optional<std::int32_t> e = end(i);
            if (e && rule(Piece(seat, i).Pos, *e)) return i;
        }
        return 0;
    };
    std::int32_t chosen = 0;
    // 1: a 5 brings a piece out of the yard. A yard piece the start square blocks is passed
    // over: played, it would move nothing and throw the move away.
    if (die == 5 && (chosen = first([](std::int32_t pos, std::int32_t) { return InYard(pos); }))) return chosen;
    // 2: a capture; and once any piece of another seat is marked capturable, the first
    // piece that ends on the ring at all.
    bool marked = false;
    // The marks come from this seat's last ComputePaths, including marks made by paths that end
    // blocked.
    for (std::int32_t other = 1; other <= kSeats; ++other)
        if (other != seat && InPlay(other))
            for (const TPiece& p : Seat(other).Pieces) marked = marked || p.Capturable;
    // A capture is a lone piece on a non-safe landing square. Once any mark is set, the first
    // piece ending on the ring is taken, even if its own landing captures nothing.
    if ((chosen = first([&](std::int32_t, std::int32_t e) {
             return OnRing(e) && ((OthersAt(seat, e) == 1 && SquareKind(e) != Safe) || marked);
         })))
        return chosen;
    // 3: off square 0.
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return pos == 0 && e > 0; }))) return chosen;
    // 4: into the column; 5: home from the column.
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return pos < kRingSquares && InHomeColumn(e); })))
        return chosen;
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return InHomeColumn(pos) && AtHome(e); }))) return chosen;
    // 6: onto a safe square other than 0.
    if ((chosen = first([](std::int32_t, std::int32_t e) { return OnRing(e) && SquareKind(e) == Safe && e != 0; })))
        return chosen;
    // 7: away from a square where it could be hit.
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return OnRing(pos) && SquareKind(pos) != Safe && e > 0; })))
        return chosen;
    // Then comes any forward move from the yard or ring, then any move ending past square 0, then
    // any ending on 0 or above. So a move that sends the piece back is picked only when nothing
    // else can move.
    if ((chosen = first([](std::int32_t pos, std::int32_t e) { return pos < kRingSquares && e > 0; }))) return chosen;
    if ((chosen = first([](std::int32_t, std::int32_t e) { return e > 0; }))) return chosen;
    if ((chosen = first([](std::int32_t, std::int32_t e) { return e >= 0; }))) return chosen;
    return first([](std::int32_t, std::int32_t) { return true; });
}

// The path is split at kNextLeg, and each leg is played from the position the previous leg left
// the piece on.
TWalk TBoard::Walk(std::int32_t seat, std::int32_t index, TSafeSquare safe) {
    TWalk walk;
    if (!ValidSeat(seat) || !ValidPiece(index) || Seat(seat).Out) return walk;
    TSeat& s = Seat(seat);
    TPiece& piece = Piece(seat, index);
    const TPath path = piece.Path;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = at;
        while (end < path.size() && path[end] != kNextLeg) ++end;
        const TPath leg(path.begin() + static_cast<std::ptrdiff_t>(at), path.begin() + static_cast<std::ptrdiff_t>(end));
        at = end + 1;
        // A leg's end is its last entry that is not kSentBack: the landing square, or the yard
        // place after a send-back. A leg made only of markers moves nothing.
        const auto lastSquare = std::find_if(leg.rbegin(), leg.rend(), [](std::int32_t pos) { return pos != kSentBack; });
        if (lastSquare == leg.rend()) continue;
        const std::int32_t last = *lastSquare;
        const std::vector<TQueueItem> steps = QueueOf(piece.Pos, leg);
        walk.Queue.insert(walk.Queue.end(), steps.begin(), steps.end());
        piece.Pos = last;
        // A leg ending in the column, home or the yard captures nothing.
        if (!OnRing(last)) continue;
        const bool ownStart = last == s.Start;
        // On its own start square the mover takes every piece of other seats there. Elsewhere it
        // takes only a lone piece, and not on a square the safe test names.
        if (!ownStart && (OthersAt(seat, last) != 1 || safe(last))) continue;
        for (std::int32_t other = 1; other <= kSeats; ++other) {
            if (other == seat || !InPlay(other)) continue;
            for (std::int32_t i = 1; i <= kPieces; ++i) {
                TPiece& victim = Piece(other, i);
                if (victim.Pos != last) continue;
                const TSeat& vs = Seat(other);
                // A victim walks back from the landing square to its own seat's start square, not
                // the mover's, then to its yard place.
                walk.Victims.push_back({other, i, SentBackPath(last, vs.Start, YardPosition(i))});
                walk.Queue.push_back({TQueueItem::Victim, 0, 0, other, i});
                // The victim leaves the square at once, so a later leg of the same walk no longer
                // counts it there.
                victim.Pos = YardPosition(i);
                victim.Path.clear();
                victim.Capturable = false;
            }
        }
    }
    return walk;
}

// ---- Turns -------------------------------------------------------------------------------

TTurn TurnStart(const TBoard& board, std::int32_t seat) {
    // Pieces at home count as nothing on board, so such a seat gets three tries; any piece on the
    // ring or in the column gives one roll.
    if (board.NothingOnBoard(seat)) return {kThreeTries, true};
    return {1, false};
}

TNext AfterMove(const TBoard& board, std::int32_t seat, std::int32_t die, TTurn& turn) {
    // Checked first, so a finishing move never earns another roll.
    if (board.AllHome(seat)) return TNext::Done;
    bool extra = false;
    // The caller has already counted this roll off RollsLeft. During the three tries a 6 is an
    // ordinary try; outside them it leaves at least one roll, so a turn with 0 left rolls again.
    if (die == 6 && !turn.ThreeTries) {
        extra = true;
        turn.RollsLeft = std::max(turn.RollsLeft, 1);
    }
    // A 5 while any piece is in the yard or on the ring ends the three tries and leaves exactly
    // one roll. Example: on the first of three tries, a 5 leaves RollsLeft at 1 instead of 2.
    if (die == 5 && board.AnyOutsideColumn(seat)) {
        extra = true;
        turn.RollsLeft = 1;
        turn.ThreeTries = false;
    }
    if (extra) return TNext::ExtraRoll;
    return turn.RollsLeft > 0 ? TNext::RollAgain : TNext::TurnOver;
}

// ---- Sharing a square --------------------------------------------------------------------

std::int32_t ArrangementCode(std::int32_t count, std::int32_t direction, std::int32_t nth) {
    // An nth above 3 acts as 3, and one below 0 acts as 0.
    nth = std::clamp(nth, 0, 3);
    const bool vertical = direction == 3 || direction == 4;
    switch (count) {
        case 0:
        case 1:
            return 0;
        case 2: {
            // Across the track: side by side on an upright stretch, one above the other on a
            // level one.
            static constexpr std::int32_t kAcross[2][2] = {{3, 4}, {2, 1}};
            // Example: two pieces on a stretch running up take codes 2 and 1 (left, right); on a
            // level stretch they take 3 and 4 (top, bottom). Every piece after the first gets the
            // second code.
            return kAcross[vertical ? 1 : 0][nth > 0 ? 1 : 0];
        }
        case 3: {
            // Three pieces are laid out by direction. Direction 1 gives right, top-left,
            // bottom-left; direction 2 gives left, top-right, bottom-right. A fourth shares the
            // third's code, and an unknown direction counts as 2.
            static constexpr std::int32_t kThree[4][3] = {{1, 6, 8}, {2, 5, 7}, {3, 8, 7}, {6, 5, 4}};
            const std::int32_t d = direction >= 1 && direction <= 4 ? direction : 2;
            return kThree[d - 1][nth < 2 ? nth : 2];
        }
        default: {
            // Four or more pieces, and any count outside 0..3, take the corners by nth: top-left,
            // top-right, bottom-left, bottom-right.
            static constexpr std::int32_t kFour[] = {6, 5, 8, 7};
            return kFour[nth];
        }
    }
}

TOffset ArrangedAt(std::int32_t code, std::int32_t marginX, std::int32_t marginY, std::int32_t cellW,
                   std::int32_t cellH, std::int32_t w, std::int32_t h) {
    // Codes outside 1..8 centre the piece. Example: cellW 40 and w 20 give x = (40 - 20) / 2 = 10.
    if (code <= 0 || code > 8) return {(cellW - w) / 2, (cellH - h) / 2};
    // The anchors use half the width, w / 2, and each result is then moved w / 4 left. Example
    // with cellW 40, w 20, marginX 2: code 1 gives 40 + 2 - 10 - 5 = 27, code 2 gives -2 - 5 = -7,
    // and a centre column gives 15 - 5 = 10.
    const std::int32_t left = -marginX, centreX = (cellW - w / 2) / 2, right = cellW + marginX - w / 2;
    const std::int32_t top = -marginY, centreY = (cellH - h / 2) / 2, bottom = cellH + marginY - h / 2;
    // Codes 1..8: right, left, top, bottom, then the four corners.
    static constexpr std::int32_t kColumn[] = {2, 0, 1, 1, 2, 0, 2, 0};  // 0 left, 1 centre, 2 right
    static constexpr std::int32_t kRow[] = {1, 1, 0, 2, 0, 0, 2, 2};     // 0 top, 1 centre, 2 bottom
    const std::int32_t xs[] = {left, centreX, right}, ys[] = {top, centreY, bottom};
    return {xs[kColumn[code - 1]] - w / 4, ys[kRow[code - 1]] - h / 4};
}

// A standing piece moves off the track's middle line. On a level track a centred piece goes to the
// top (3), one on the right to top-right (5), one on the left to top-left (6). On an upright track
// a centred piece goes left (2), a top one to top-right (5), a bottom one to bottom-right (7).
// Corner codes stay.
std::int32_t AsideCode(std::int32_t code, std::int32_t direction) {
    const bool horizontal = direction == 1 || direction == 2;
    switch (code) {
        case 0:
            return horizontal ? 3 : 2;
        case 1:
            return horizontal ? 5 : 1;
        case 2:
            return horizontal ? 6 : 2;
        case 3:
            return horizontal ? 3 : 5;
        case 4:
            return horizontal ? 4 : 7;
        default:
            return code;
    }
}

// Only pieces 3 and 4 get a per-colour pair of codes; colour 1 gives 2 and 1, and colour 3 the
// mirror, 1 and 2.
std::int32_t YardCode(std::int32_t colour, std::int32_t index) {
    static constexpr std::int32_t kCodes[4][2] = {{2, 1}, {3, 4}, {1, 2}, {4, 3}};
    if (!ValidColour(colour) || (index != 3 && index != 4)) return 0;
    return kCodes[colour - 1][index - 3];
}

}  // namespace LudoModel
