/*
 * Runs one backgammon match for the side that hosts the table. Receive checks each message from a
 * present person seat against the phase and the seat on turn, then changes the board, cube,
 * resignation offer or score and appends replies to an out list. A game goes from NewGame through
 * the opening rolls (repeated after a tie) into turns of AwaitRoll then Moving. EndTurn hands the
 * turn over, and EndGame scores the game, then either closes the match or starts the next game. A
 * computer seat is played inline by BeginTurn and PlayComputer, so one incoming message can
 * produce a whole computer turn in the same out list.
 */
#include "games/board/GammonTable.h"

#include "games/board/BoardMessages.h"
#include "games/common/TableMessages.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace GammonModel;

namespace {

using BoardMessages::Bytes;
constexpr auto& ByteAt = BoardMessages::FieldAt;

}  // namespace

// A length below 1 becomes 1, so then the first game won ends the match; NewGame readies the board
// and counts game 1.
TGammonTable::TGammonTable(std::int32_t matchlength, std::uint32_t seed)
    : matchlength_(std::max(1, matchlength)), random_(seed) {
    NewGame();
}

void TGammonTable::SetName(std::int32_t seat, const std::string& name) {
    // Seats other than 1 and 2 are ignored here and in SetComputer.
    if (Valid(seat)) names_[Slot(seat)] = name;
}

void TGammonTable::SetComputer(std::int32_t seat, bool computer) {
    if (Valid(seat)) computer_[Slot(seat)] = computer;
}

// Opening and roll messages carry their seat in byte 1 and are paced only when they belong to the
// other seat; moves, turn-over and lost are always paced.
bool TGammonTable::Paced(std::string_view payload, std::int32_t personSeat) {
    const std::int32_t code = ByteAt(payload, 0);
    if (code == Roll || code == Opening) return ByteAt(payload, 1) != personSeat;
    return code == Move || code == TurnOver || code == Lost;
}

void TGammonTable::To(TOutList& out, std::int32_t seat, const std::string& payload) const {
    // Messages for a computer seat or one that left are not queued; ToAll queues one entry
    // addressed to seat 0.
    if (Valid(seat) && Person(seat)) out.push_back({seat, payload});
}

void TGammonTable::ToAll(TOutList& out, const std::string& payload) const { out.push_back({0, payload}); }

// Score, crawfordDone_ and the game count carry over; the board, cube, turn and any resignation
// offer start fresh.
void TGammonTable::NewGame() {
    board_.StartPosition();
    phase_ = TPhase::Opening;
    turn_ = 0;
    openingDie_.fill(0);
    cube_ = 1;
    holder_ = 0;
    resigner_ = resignKind_ = 0;
    // The game after a seat's opponent came one point short of the match is played
    // without the cube, once per match, as each client works it out for itself.
    for (std::int32_t seat = 1; seat <= 2; ++seat) {
        allowed_[Slot(seat)] = true;
        // Example: match length 5 and the other seat at 4 gives 4 + 1 == 5, so this seat may not
        // double in this game; crawfordDone_ lets it double again in the next.
        if (!crawfordDone_[Slot(seat)] && score_[Slot(Other(seat))] + 1 == matchlength_) {
            allowed_[Slot(seat)] = false;
            crawfordDone_[Slot(seat)] = true;
        }
    }
    ++games_;
}

TGameTable::TOutList TGammonTable::Start() {
    TOutList out;
    // A second call returns an empty list.
    if (started_) return out;
    started_ = true;
    ToAll(out, TableMessages::BuildStarted());
    return out;
}

void TGammonTable::OpeningRoll(TOutList& out, std::int32_t seat) {
    // A seat's second request is ignored until a tie clears both dice.
    if (openingDie_[Slot(seat)] != 0) return;
    openingDie_[Slot(seat)] = random_.Face();
    ToAll(out, Bytes(Opening, {seat, openingDie_[Slot(seat)]}));
    const std::int32_t other = Other(seat);
    // A computer opponent rolls at once, so the person never waits for it.
    if (computer_[Slot(other)] && openingDie_[Slot(other)] == 0) {
        openingDie_[Slot(other)] = random_.Face();
        ToAll(out, Bytes(Opening, {other, openingDie_[Slot(other)]}));
    }
    const std::int32_t a = openingDie_[0], b = openingDie_[1];
    if (a == 0 || b == 0) return;
    if (a == b) {
        openingDie_.fill(0);
        ToAll(out, Bytes(OpeningEqual));
        return;
    }
    // Example: seat 1 rolls 5 and seat 2 rolls 3, so seat 1 moves first and plays 5 and 3 as its
    // first roll.
    const std::int32_t first = a > b ? 1 : 2;
    To(out, first, Bytes(OpeningWon));
    turn_ = first;
    phase_ = TPhase::Moving;
    // The own colour must be set before ComputeMoves, which computes flags only for that colour.
    board_.OwnWhite = WhiteSeat(first);
    board_.Record.Clear();
    board_.SetDice(openingDie_[Slot(first)], openingDie_[Slot(Other(first))]);
    board_.ComputeMoves();
    if (computer_[Slot(first)]) PlayComputer(out);
}

void TGammonTable::BeginTurn(TOutList& out, std::int32_t seat) {
    turn_ = seat;
    phase_ = TPhase::AwaitRoll;
    board_.OwnWhite = WhiteSeat(seat);
    // Dice are zeroed so no move is legal until the roll.
    board_.Dice.fill(0);
    board_.Record.Clear();
    if (computer_[Slot(seat)]) {
        Rolled(out, seat, random_.Face(), random_.Face());
        // PlayComputer ends with EndTurn or EndGame, so control passes straight to the next seat.
        PlayComputer(out);
        return;
    }
    To(out, seat, Bytes(TurnOver));
}

// The roll is sent to everyone before the board takes it; clearing the record keeps take-backs
// inside this turn.
void TGammonTable::Rolled(TOutList& out, std::int32_t seat, std::int32_t d1, std::int32_t d2) {
    ToAll(out, Bytes(Roll, {seat, d1, d2}));
    phase_ = TPhase::Moving;
    board_.Record.Clear();
    board_.SetDice(d1, d2);
    board_.ComputeMoves();
}

bool TGammonTable::TakeMove(std::int32_t seat, std::int32_t pos, std::int32_t distance) {
    // Checked before TopChecker indexes the board; PlaySingle then applies the dice and legal-play
    // rules.
    if (!ValidPosition(pos) || !ValidDie(distance)) return false;
    const std::int32_t id = board_.TopChecker(pos, WhiteSeat(seat));
    if (id < 0) return false;
    // One message is one die: a combined move arrives as its single steps.
    return board_.PlaySingle(id, distance);
}

void TGammonTable::PlayComputer(TOutList& out) {
    const std::int32_t seat = turn_;
    const bool white = WhiteSeat(seat);
    const std::vector<std::vector<TStep>> plays = board_.LegalPlays(white);
    // Any legal play will do; it takes the one that leaves the other side furthest behind
    // against its own pips, the first of equals after a random start.
    std::size_t best = 0;
    std::int32_t bestScore = 0;
    const std::size_t start = plays.empty() ? 0 : random_.Below(static_cast<std::uint32_t>(plays.size()));
    for (std::size_t k = 0; k < plays.size(); ++k) {
        const std::size_t i = (start + k) % plays.size();
        // Each play is tried on a copy. Example: own pips 120 and the other's 150 score 30; the
        // first play tried sets the baseline.
        TBoardModel copy = board_;
        // Step distances are signed by direction, so the absolute value is the die.
        for (const TStep& s : plays[i]) copy.MoveBy(s.Checker, std::abs(s.Distance), false);
        const std::int32_t mine = white ? copy.PipsWhite() : copy.PipsBlack();
        const std::int32_t theirs = white ? copy.PipsBlack() : copy.PipsWhite();
        const std::int32_t score = theirs - mine;
        if (k == 0 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (!plays.empty())
        for (const TStep& s : plays[best]) {
            const std::int32_t d = std::abs(s.Distance);
            // The chosen play goes through TakeMove so the table's dice are used as a person's
            // would be; a refused step stops the rest.
            if (!TakeMove(seat, s.Source, d)) break;
            ToAll(out, Bytes(Move, {s.Source + 1, d}));
        }
    if (board_.OffOf(white) >= kCheckers) {
        EndGame(out, seat, board_.ResultKindFor(white));
        return;
    }
    EndTurn(out);
}

void TGammonTable::EndTurn(TOutList& out) {
    BeginTurn(out, Other(turn_));
}

void TGammonTable::EndGame(TOutList& out, std::int32_t winner, std::int32_t kind) {
    const std::int32_t loser = Other(winner);
    // Example: a gammon (2) with the cube at 4 gives 8 match points.
    score_[Slot(winner)] += kind * cube_;
    To(out, loser, Bytes(Lost, {kind}));
    if (score_[Slot(winner)] >= matchlength_) {
        phase_ = TPhase::Done;
        over_ = true;
        ToAll(out, TableMessages::BuildClosed());
        return;
    }
    NewGame();
}

TGameTable::TOutList TGammonTable::Receive(std::int32_t seat, std::string_view payload) {
    TOutList out;
    // An empty payload is dropped before byte 0 is read.
    if (over_ || !started_ || !Valid(seat) || !Person(seat) || payload.empty()) return out;
    const std::int32_t code = ByteAt(payload, 0);
    const std::int32_t other = Other(seat);
    const bool onTurn = turn_ == seat;
    switch (code) {
        case Chat:
            ToAll(out, TableMessages::BuildChatLine(names_[Slot(seat)] + ": " + TableMessages::ChatText(payload)));
            break;
        case Leave:
            present_[Slot(seat)] = false;
            over_ = true;
            phase_ = TPhase::Done;
            To(out, other, TableMessages::BuildClosed());
            break;
        case Opening:
            if (phase_ == TPhase::Opening) OpeningRoll(out, seat);
            break;
        case Roll:
            if (phase_ == TPhase::AwaitRoll && onTurn) Rolled(out, seat, random_.Face(), random_.Face());
            break;
        case Move: {
            if (phase_ != TPhase::Moving || !onTurn) break;
            if (payload.size() != 3) break;
            // The wire source is one higher, so byte 1 means white's bar (0).
            const std::int32_t pos = ByteAt(payload, 1) - 1, distance = ByteAt(payload, 2);
            if (TakeMove(seat, pos, distance)) To(out, other, std::string(payload));
            break;
        }
        case TakeBack: {
            if (phase_ != TPhase::Moving || !onTurn || payload.size() != 5) break;
            std::size_t slot = 0;
            // Finds the highest filled record slot, the last move of the turn.
            for (std::size_t i = 4; i >= 1 && slot == 0; --i)
                if (board_.Record.Distance[i] != 0) slot = i;
            if (slot == 0) break;
            const TMoveRecord& r = board_.Record;
            // The payload must repeat that move's encoding. Example: index 3, borne off from 22,
            // no hit gives 4, 1, 24, 1.
            const bool same = ByteAt(payload, 1) == r.Index[slot] + 1 && ByteAt(payload, 2) == r.Target[slot] + 2 &&
                              ByteAt(payload, 3) == r.Source[slot] + 2 && ByteAt(payload, 4) == r.Hit[slot] + 2;
            TUndoResult undone;
            if (same && board_.Undo(undone)) To(out, other, std::string(payload));
            break;
        }
        case TurnOver:
            if (phase_ != TPhase::Moving || !onTurn) break;
            if (board_.OffOf(WhiteSeat(seat)) >= kCheckers) break;   // the game-won message ends this turn
            // Accepted only when the board has no die left that can be played.
            if (board_.TurnOver()) EndTurn(out);
            break;
        case Won: {
            const std::int32_t kind = ByteAt(payload, 1);
            if (board_.OffOf(WhiteSeat(seat)) >= kCheckers) {
                // The table's own count of the result, whatever the claim says.
                EndGame(out, seat, board_.ResultKindFor(WhiteSeat(seat)));
            } else if (resigner_ == other && kind == resignKind_) {
                EndGame(out, seat, kind);
            } else if (phase_ == TPhase::ClaimAfterRefusal && onTurn && kind == 1) {
                EndGame(out, seat, 1);
            }
            break;
        }
        case Resign: {
            const std::int32_t kind = ByteAt(payload, 1);
            // Only one offer waits at a time.
            if (kind < 1 || kind > 3 || resigner_ != 0 || phase_ == TPhase::Done) break;
            if (computer_[Slot(other)]) {
                EndGame(out, other, kind);
                break;
            }
            resigner_ = seat;
            resignKind_ = kind;
            // Remembered so the opponent's matching Won ends the game.
            To(out, other, Bytes(Resign, {kind}));
            break;
        }
        case ResignRefused:
            // Only the seat the offer was made to may refuse it.
            if (resigner_ != other) break;
            resigner_ = resignKind_ = 0;
            To(out, other, Bytes(ResignRefused));
            break;
        case Double:
            if (phase_ != TPhase::AwaitRoll || !onTurn || computer_[Slot(other)] || !allowed_[Slot(seat)]) break;
            // Example: match length 7, own score 5, cube 2 gives 7 >= 7, so there is no double.
            if (holder_ == other || cube_ >= kMaxCube || score_[Slot(seat)] + cube_ >= matchlength_) break;
            phase_ = TPhase::DoubleOffered;
            To(out, other, Bytes(Double));
            break;
        case DoubleTaken:
            if (phase_ != TPhase::DoubleOffered || onTurn) break;
            cube_ = DoubledCube(cube_);
            holder_ = seat;
            // The doubler is on turn again and still has to roll.
            phase_ = TPhase::AwaitRoll;
            ToAll(out, Bytes(DoubleTaken));
            break;
        case Lost:
            // The double is refused: the doubler is given the game and claims one cube.
            if (phase_ != TPhase::DoubleOffered || onTurn) break;
            // The doubler, who is on turn, is sent Won and may then claim kind 1 at the current
            // cube.
            phase_ = TPhase::ClaimAfterRefusal;
            To(out, other, Bytes(Won));
            break;
        default:
            break;
    }
    return out;
}
