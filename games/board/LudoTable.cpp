/*
 * Runs one Ludo table on the server around a LudoModel::TBoard. It starts the match, then checks
 * the acting client's die and piece messages against the board's rules and relays them to the
 * other persons. It plays computer seats itself unless one person controls them from its own
 * client. A turn moves through phases: BeginTurn sets Roll, Rolled either offers Move or goes
 * straight to AfterMove, and Follow turns the model's verdict into Roll, TurnOver or Home. For
 * persons, the table ends a turn or a round only on the client's Turn or AllHome message;
 * PlayComputers ends computer turns itself, and every Receive finishes by running it.
 */
#include "games/board/LudoTable.h"

#include "games/board/BoardMessages.h"
#include "games/common/TableMessages.h"

#include <algorithm>

using namespace LudoModel;

namespace {

using BoardMessages::Bytes;
constexpr auto& ByteAt = BoardMessages::FieldAt;

// A round of computer seats alone ends long before this; it only bounds a fault.
constexpr std::int32_t kMostComputerTurns = 100000;

}  // namespace

// Players is clamped the same way for the table and the board, so their seat ranges match. A match
// needs at least one round won.
TLudoTable::TLudoTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : players_(std::clamp(players, 1, kSeats)),
      matchlength_(std::max(1, matchlength)),
      random_(seed),
      board_(std::clamp(players, 1, kSeats)) {}

void TLudoTable::SetName(std::int32_t seat, const std::string& name) {
    if (Valid(seat)) names_[Slot(seat)] = name;
}

// Computer seats are fixed once the match starts, because Start chooses the controller from them.
void TLudoTable::SetComputer(std::int32_t seat, bool computer) {
    if (Valid(seat) && !started_) computer_[Slot(seat)] = computer;
}

std::int32_t TLudoTable::RoundsWon(std::int32_t seat) const { return Valid(seat) ? wins_[Slot(seat)] : 0; }

// Only die and piece messages count as paced; the seat argument is unused.
bool TLudoTable::Paced(std::string_view payload, std::int32_t) {
    const std::int32_t code = ByteAt(payload, 0);
    return code == Die || code == Piece;
}

// The seat on turn acts for itself. While a computer seat is on turn, only the controller acts for
// it. Between rounds (current_ 0) no one acts.
bool TLudoTable::Acts(std::int32_t seat) const {
    if (!Valid(current_) || !Person(seat)) return false;
    if (seat == current_) return true;
    return computer_[Slot(current_)] && seat == controller_;
}

void TLudoTable::ToPersons(TOutList& out, const std::string& payload, std::int32_t except) const {
    for (std::int32_t seat = 1; seat <= players_; ++seat)
        if (seat != except && Person(seat)) out.push_back({seat, payload});
}

std::int32_t TLudoTable::InPlayCount() const {
    std::int32_t count = 0;
    for (std::int32_t seat = 1; seat <= players_; ++seat) count += board_.InPlay(seat);
    return count;
}

// Seats are tried cyclically after After, ending with After itself, so a lone seat in play follows
// itself. An After of 0 acts as 1. Example: with 4 players, after 3 tries 4, 1, 2, 3. Returns 0
// when no seat is in play.
std::int32_t TLudoTable::NextInPlay(std::int32_t after) const {
    for (std::int32_t step = 1; step <= players_; ++step) {
        const std::int32_t seat = (std::max(after, 1) - 1 + step) % players_ + 1;
        if (board_.InPlay(seat)) return seat;
    }
    return 0;
}

// Returns the seat in play with the fewest steps left; a tie goes to the lower seat. Returns 0
// when no seat is in play.
std::int32_t TLudoTable::Leader() const {
    std::int32_t best = 0;
    for (std::int32_t seat = 1; seat <= players_; ++seat)
        if (board_.InPlay(seat) && (best == 0 || board_.StepsLeft(seat) < board_.StepsLeft(best))) best = seat;
    return best;
}

TGameTable::TOutList TLudoTable::Start() {
    TOutList out;
    if (started_) return out;
    started_ = true;
    round_ = 1;
    std::int32_t persons = 0, person = 0;
    bool computers = false;
    for (std::int32_t seat = 1; seat <= players_; ++seat) {
        if (computer_[Slot(seat)]) {
            computers = true;
        } else {
            ++persons;
            person = seat;
        }
    }
    // One person among computer seats plays them on its own client.
    if (persons == 1 && computers) controller_ = person;
    // The first round's starter is drawn from the seeded generator; EndRound passes the start on
    // to the next seat in play.
    roundStarter_ = 1 + static_cast<std::int32_t>(random_.Below(static_cast<std::uint32_t>(players_)));
    for (std::int32_t seat = 1; seat <= players_; ++seat)
        if (Person(seat)) out.push_back({seat, Bytes(Ready, {seat == controller_ ? 0 : 1, roundStarter_})});
    // With no person at all, the table is over at once and no turn begins.
    if (persons == 0) {
        over_ = true;
        return out;
    }
    BeginTurn(out, roundStarter_);
    PlayComputers(out);
    return out;
}

void TLudoTable::BeginTurn(TOutList& out, std::int32_t seat) {
    current_ = seat;
    turn_ = TurnStart(board_, seat);
    phase_ = TPhase::Roll;
    die_ = 0;
    moved_ = 0;
    board_.ClearPaths(seat);
    TurnBegins();
    ToPersons(out, Bytes(Turn, {seat}));
}

void TLudoTable::Rolled(std::int32_t die) {
    die_ = die;
    // The roll is counted here, before AfterMove reads RollsLeft to decide whether rolls remain.
    turn_.RollsLeft -= 1;
    ComputePaths(current_, die);
    // With no movable piece, the roll goes straight on as a roll that gave no move.
    if (board_.AnyPath(current_))
        phase_ = TPhase::Move;
    else
        AfterMove();
}

void TLudoTable::Moved(std::int32_t piece) {
    moved_ = piece;
    (void)Walk(current_, piece);
    AfterMove();
}

void TLudoTable::AfterMove() {
    // Paths are cleared before the model decides, so a following roll starts with no stale paths.
    board_.ClearPaths(current_);
    Follow(LudoModel::AfterMove(board_, current_, die_, turn_));
}

void TLudoTable::Follow(TNext next) {
    switch (next) {
        case TNext::Done:
            phase_ = TPhase::Home;
            break;
        case TNext::ExtraRoll:
        case TNext::RollAgain:
            phase_ = TPhase::Roll;
            break;
        case TNext::TurnOver:
            phase_ = TPhase::TurnOver;
            break;
    }
}

// With at most one seat left in play, the round goes to the leader by steps left; a leader of 0
// closes the table. Otherwise the turn moves on only if the seat that went out was on turn.
void TLudoTable::WentOut(TOutList& out, std::int32_t seat) {
    if (InPlayCount() <= 1)
        EndRound(out, Leader());
    else if (seat == current_)
        EndTurn(out);
}

void TLudoTable::EndTurn(TOutList& out) {
    const std::int32_t next = NextInPlay(current_);
    if (next == 0) {
        EndRound(out, 0);
        return;
    }
    BeginTurn(out, next);
}

// A winner that is not a valid seat closes the table. Otherwise the win is counted, and reaching
// matchlength closes the table; short of that, a new round begins with any seats that gave up back
// in play.
void TLudoTable::EndRound(TOutList& out, std::int32_t winner) {
    phase_ = TPhase::Between;
    current_ = 0;
    if (!Valid(winner)) {
        over_ = true;
        ToPersons(out, TableMessages::BuildClosed());
        return;
    }
    ToPersons(out, Bytes(RoundWon, {winner}));
    if (++wins_[Slot(winner)] >= matchlength_) {
        over_ = true;
        ToPersons(out, TableMessages::BuildClosed());
        return;
    }
    board_.NewRound();
    ++round_;
    // Each round the next seat in play begins.
    roundStarter_ = NextInPlay(roundStarter_);
    // With no seat in play left to start, the table closes.
    if (roundStarter_ == 0) {
        over_ = true;
        ToPersons(out, TableMessages::BuildClosed());
        return;
    }
    BeginTurn(out, roundStarter_);
}

// Plays turn after turn while a computer seat is on turn and no controller exists, stopping at a
// person's turn or when the table is over. Within a turn it rolls and moves while the phase is
// Roll; then Home ends the round and anything else ends the turn.
void TLudoTable::PlayComputers(TOutList& out) {
    for (std::int32_t turns = 0; turns < kMostComputerTurns && !over_; ++turns) {
        if (controller_ != 0 || !Valid(current_) || !computer_[Slot(current_)]) return;
        while (phase_ == TPhase::Roll) {
            const std::int32_t die = random_.Face();
            ToPersons(out, Bytes(Die, {die}));
            Rolled(die);
            ComputerRolled(out);
            // No move: the loop rolls again, or leaves if the turn is over.
            if (phase_ != TPhase::Move) continue;
            const std::int32_t piece = ChooseMove(current_, die);
            ToPersons(out, Bytes(Piece, {piece}));
            Moved(piece);
            ComputerMoved(out);
        }
        if (phase_ == TPhase::Home)
            EndRound(out, current_);
        else
            EndTurn(out);
    }
}

// Nothing is accepted before the start, after the end, from a seat that is not a person, or as an
// empty payload.
TGameTable::TOutList TLudoTable::Receive(std::int32_t seat, std::string_view payload) {
    TOutList out;
    if (over_ || !started_ || !Person(seat) || payload.empty()) return out;
    const std::int32_t code = ByteAt(payload, 0);
    switch (code) {
        case Chat:
            ToPersons(out, TableMessages::BuildChatLine(names_[Slot(seat)] + ": " + TableMessages::ChatText(payload)));
            break;
        case Leave: {
            present_[Slot(seat)] = false;
            TSeat& s = board_.Seat(seat);
            // Gone for good: a seat that gave up earlier does not come back next round.
            s.Out = true;
            s.GaveUp = false;
            // DroppedOut carries the seat counted from 0, unlike Turn and GaveUp, which carry seat
            // numbers from 1.
            ToPersons(out, Bytes(DroppedOut, {seat - 1}));
            // Without a controller, the server plays the computer seats from here on, through
            // PlayComputers at the end of Receive.
            if (controller_ == seat) controller_ = 0;
            bool anyone = false;
            for (std::int32_t other = 1; other <= players_; ++other) anyone = anyone || Person(other);
            // With no person left, the table is over and the turn handling is skipped.
            if (!anyone) {
                over_ = true;
                break;
            }
            // During a round, the leaving seat may end the round or the turn; between rounds
            // nothing moves.
            if (current_ != 0) WentOut(out, seat);
            break;
        }
        case GaveUp: {
            TSeat& s = board_.Seat(seat);
            // Giving up a second time, or between rounds, is ignored.
            if (s.Out || current_ == 0) break;
            s.Out = true;
            s.GaveUp = true;
            board_.ClearPaths(seat);
            // The sender is left out of the relay; the others get the seat, followed by its name
            // after the code bytes.
            ToPersons(out, Bytes(GaveUp, {seat}) + names_[Slot(seat)] + '\x01', seat);
            WentOut(out, seat);
            break;
        }
        case Die: {
            const std::int32_t die = ByteAt(payload, 1);
            // A die is taken only from the seat that acts, in the roll phase, as exactly two bytes
            // with a value of 1 to 6. It is relayed to the other persons and then applied.
            if (!Acts(seat) || phase_ != TPhase::Roll || payload.size() != 2 || !ValidDie(die)) break;
            ToPersons(out, std::string(payload), seat);
            Rolled(die);
            break;
        }
        case Piece: {
            const std::int32_t piece = ByteAt(payload, 1);
            if (!Acts(seat) || phase_ != TPhase::Move || payload.size() != 2 || !ValidPiece(piece)) break;
            // A piece with no path cannot be played, so a client cannot move a piece the rules
            // give nothing to.
            if (board_.Piece(current_, piece).Path.empty()) break;
            ToPersons(out, std::string(payload), seat);
            Moved(piece);
            break;
        }
        case Turn:
            if (!Acts(seat) || !MayEndTurn()) break;
            EndTurn(out);
            break;
        case AllHome:
            // A seat may claim the round only while one is running, and only when the board agrees
            // that all its pieces are home.
            if (current_ != 0 && board_.InPlay(seat) && board_.AllHome(seat)) EndRound(out, seat);
            break;
        case ComputerHome:
            // Only the controller may claim the round for the computer seat on turn, and only when
            // the board has all that seat's pieces home.
            if (seat == controller_ && Valid(current_) && computer_[Slot(current_)] && board_.AllHome(current_))
                EndRound(out, current_);
            break;
        default:
            (void)ReceiveOwn(seat, payload, out);
            break;
    }
    // Any message may leave a computer seat on turn, so computer seats are played after each one.
    PlayComputers(out);
    return out;
}
