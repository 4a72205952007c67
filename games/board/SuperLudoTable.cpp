/*
 * Plays a Ludo table by SuperLudo's rules. The path, choice and walk hooks hand the board to
 * SuperLudoModel with SuperLudoSafe. After each move, Moved either parks the turn in phase Own for
 * the wheel or goes through After, which follows SuperLudoModel::AfterMove's next step. The
 * wheel's messages must come in order: WheelSpun sets wheel_, then LuckApplied repeats it for
 * moved_. ReceiveOwn checks client events against this state, and ComputerMoved and ComputerRolled
 * play computer seats. TurnBegins clears it all each turn.
 */
#include "games/board/SuperLudoTable.h"

#include "games/board/BoardMessages.h"

using namespace SuperLudoModel;

namespace {

using BoardMessages::Bytes;
constexpr auto& ByteAt = BoardMessages::FieldAt;

}  // namespace

TSuperLudoTable::TSuperLudoTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : TLudoTable(players, matchlength, seed) {}

bool TSuperLudoTable::Paced(std::string_view payload, std::int32_t personSeat) {
    const std::int32_t code = ByteAt(payload, 0);
    // Besides the base's paced codes, both wheel messages count as paced; the code is the
    // payload's byte 0.
    return TLudoTable::Paced(payload, personSeat) || code == LuckApplied || code == WheelSpun;
}

void TSuperLudoTable::ComputePaths(std::int32_t seat, std::int32_t die) {
    SuperLudoModel::ComputePaths(MutableBoard(), seat, die);
}

std::int32_t TSuperLudoTable::ChooseMove(std::int32_t seat, std::int32_t die) const {
    return SuperLudoModel::ChooseMove(Board(), seat, die, bonus_);
}

LudoModel::TWalk TSuperLudoTable::Walk(std::int32_t seat, std::int32_t piece) {
    return MutableBoard().Walk(seat, piece, SuperLudoSafe);
}

void TSuperLudoTable::TurnBegins() {
    // Clears every per-turn value so a bonus, a pending wheel or an unannounced panel of the
    // previous turn does not carry into this one.
    bonus_ = false;
    bonusAnnounced_ = false;
    bonusRolls_ = 0;
    wheel_ = 0;
    last_ = {};
}

void TSuperLudoTable::Moved(std::int32_t piece) {
    // Kept for the wheel: LuckApplied must name this piece, and ApplyLuck moves it.
    moved_ = piece;
    (void)Walk(current_, piece);
    const std::int32_t landed = Board().Piece(current_, piece).Pos;
    if (SpinsWheel(landed, bonus_)) {
        // The turn waits for the wheel.
        MutableBoard().ClearPaths(current_);
        // wheel_ 0 means the outcome is still awaited; last_ is cleared so nothing stale is
        // announced while the wheel is pending.
        phase_ = TPhase::Own;
        wheel_ = 0;
        last_ = {};
        return;
    }
    After(LandingKind(landed), 0);
}

void TSuperLudoTable::AfterMove() { After(Plain, 0); }

void TSuperLudoTable::After(TKind kind, std::int32_t outcome) {
    MutableBoard().ClearPaths(current_);
    // turn_ goes by reference, so an extra roll can leave it one roll. StartBonus only ever sets
    // bonus_; the bonus ends through TurnBegins or BonusTimeOver.
    last_ = SuperLudoModel::AfterMove(Board(), current_, die_, kind, outcome, bonus_, turn_);
    if (last_.StartBonus) bonus_ = true;
    Follow(last_.Next);
}

void TSuperLudoTable::ApplyLuck(std::int32_t outcome) {
    LuckPath(MutableBoard(), current_, moved_, outcome);
    if (!Board().Piece(current_, moved_).Path.empty()) (void)Walk(current_, moved_);
    MutableBoard().ClearPaths(current_);
    // Back to 0, so a repeated LuckApplied for the same outcome no longer matches wheel_.
    wheel_ = 0;
    After(SuperLudoModel::Luck, outcome);
}

bool TSuperLudoTable::MayEndTurn() const {
    // The bonus time ends the turn when its seconds are over, whatever the turn was at.
    if (bonus_ && (phase_ == TPhase::Roll || phase_ == TPhase::Move)) return true;
    return TLudoTable::MayEndTurn();
}

bool TSuperLudoTable::ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) {
    const std::int32_t code = ByteAt(payload, 0);
    // Returns true for each of SuperLudo's four codes, whether the message is passed on or
    // dropped; false for any other code.
    switch (code) {
        case WheelSpun: {
            const std::int32_t outcome = ByteAt(payload, 1);
            // One spin per luck landing: wheel_ must still be 0, and the outcome must be 1..14.
            if (!Acts(seat) || phase_ != TPhase::Own || wheel_ != 0 || payload.size() != 2 || !ValidOutcome(outcome))
                return true;
            ToPersons(out, std::string(payload), seat);
            wheel_ = outcome;
            return true;
        }
        case LuckApplied: {
            const std::int32_t outcome = ByteAt(payload, 1), piece = ByteAt(payload, 2);
            // The outcome must repeat the spun one, and the piece must be the one that landed:
            // after WheelSpun 5 with piece 2 moved, only LuckApplied 5, 2 passes.
            if (!Acts(seat) || phase_ != TPhase::Own || payload.size() != 3 || outcome != wheel_ || piece != moved_)
                return true;
            ToPersons(out, std::string(payload), seat);
            ApplyLuck(outcome);
            return true;
        }
        case HelpShown: {
            const std::int32_t n = ByteAt(payload, 1);
            if (!Acts(seat) || payload.size() != 2 || !ValidHelp(n)) return true;
            ToPersons(out, std::string(payload), seat);
            return true;
        }
        case BonusStarted:
            // Announced once per bonus time, and only after the table's own AfterMove has started
            // it.
            if (!Acts(seat) || payload.size() != 1 || !bonus_ || bonusAnnounced_) return true;
            bonusAnnounced_ = true;
            ToPersons(out, std::string(payload), seat);
            return true;
        default:
            return false;
    }
}

void TSuperLudoTable::ComputerRolled(TOutList& out) {
    // Only computer seats count bonus rolls here.
    if (bonus_) ++bonusRolls_;
    if (phase_ == TPhase::Move && die_ == 6 && Board().NothingOnBoard(current_)) ToPersons(out, Bytes(HelpShown, {GoOut}));
    // A roll that gave no move still spends a bonus roll, so it may end the turn.
    if (phase_ != TPhase::Move) BonusTimeOver();
}

void TSuperLudoTable::ComputerMoved(TOutList& out) {
    if (phase_ == TPhase::Own) {
        // Drawn from the table's generator as 1 plus Below(14), then announced exactly as a client
        // would spin and apply it.
        const std::int32_t outcome = 1 + static_cast<std::int32_t>(Random().Below(kWheelOutcomes));
        ToPersons(out, Bytes(WheelSpun, {outcome}));
        ToPersons(out, Bytes(LuckApplied, {outcome, moved_}));
        wheel_ = outcome;
        ApplyLuck(outcome);
    }
    if (last_.Help) ToPersons(out, Bytes(HelpShown, {last_.Help}));
    if (last_.StartBonus && !bonusAnnounced_) {
        bonusAnnounced_ = true;
        ToPersons(out, Bytes(BonusStarted));
    }
    last_ = {};
    BonusTimeOver();
}

void TSuperLudoTable::BonusTimeOver() {
    // BonusRolls is 10000 / 2500 = 4, so the fourth counted roll of a bonus ends the turn.
    if (!bonus_ || bonusRolls_ < BonusRolls) return;
    // The computer seat's ten seconds are over, and its turn with them.
    bonus_ = false;
    MutableBoard().ClearPaths(current_);
    if (phase_ != TPhase::Home) phase_ = TPhase::TurnOver;
}
