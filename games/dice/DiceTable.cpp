/*
 * Runs the bookkeeping every dice table shares. Start opens round 1 and gives out the first turn.
 * Receive checks each incoming message against the seat on turn and the roll count, then changes
 * dice or holds, or passes scores to the derived table, and relays the message. BeginTurn, EndTurn
 * and EndRound then move play on, and a computer seat's turn is played inside BeginTurn unless a
 * person is asked to play it, so one call can send out a whole run of turns. Each change comes
 * back as (seat, payload) pairs, where seat 0 addresses everyone.
 */
#include "games/dice/DiceTable.h"

#include <algorithm>

namespace dm = DiceMessages;

// Players are clamped to 1..max(1, maxPlayers), so 6 with a maximum of 4 gives 4, and a maximum of
// 0 gives 1. Dice are clamped to 1..MaxDice with every face 0, and the match needs at least one
// round win. seats_ is sized from players_, so players_ must stay declared before it.
TDiceSeatTable::TDiceSeatTable(std::int32_t players, std::int32_t maxPlayers, std::int32_t matchlength,
                               std::uint32_t seed, std::int32_t dice, std::int32_t rollsPerTurn)
    : players_(std::clamp(players, 1, std::max(1, maxPlayers))), matchlength_(std::max(1, matchlength)),
      rollsPerTurn_(rollsPerTurn), random_(seed), seats_(static_cast<std::size_t>(players_)),
      dice_(static_cast<std::size_t>(std::clamp(dice, 1, static_cast<std::int32_t>(DiceModel::MaxDice))), 0) {}

void TDiceSeatTable::SetName(std::int32_t seat, const std::string& name) {
    // Seats outside 1..players_ are ignored here and in the getters below, which read them as 0 or
    // false.
    if (Valid(seat)) At(seat).Name = name;
}

void TDiceSeatTable::SetComputer(std::int32_t seat, bool computer) {
    if (Valid(seat)) At(seat).Computer = computer;
}

std::int32_t TDiceSeatTable::RoundsWon(std::int32_t seat) const { return Valid(seat) ? At(seat).RoundsWon : 0; }

bool TDiceSeatTable::Present(std::int32_t seat) const { return Valid(seat) && At(seat).Present; }

TGameTable::TOutList TDiceSeatTable::Start() {
    TOutList out;
    // A second Start returns an empty list, so round 1 and its first turn are set up only once.
    if (started_) return out;
    started_ = true;
    round_ = 1;
    out.push_back({0, dm::BuildStarted()});
    BeginTurn(out, 1);
    return out;
}

bool TDiceSeatTable::MovesNow(std::int32_t seat) const {
    if (!Valid(current_) || !Valid(seat)) return false;
    // A computer seat's own messages never count as moves; only a person on turn moves for
    // themself.
    if (seat == current_) return !At(seat).Computer;
    // Another seat may move only while a computer seat is on turn, it is AutoPlayer, and the game
    // allows asking.
    return At(current_).Computer && seat == AutoPlayer && AsksForAutomaticTurns();
}

void TDiceSeatTable::Relay(TOutList& out, std::int32_t from, const std::string& payload) const {
    // Each present person except the sender gets their own addressed copy; computer seats get
    // nothing.
    for (std::int32_t seat = 1; seat <= players_; ++seat)
        if (seat != from && At(seat).Present && !At(seat).Computer) out.push_back({seat, payload});
}

TGameTable::TOutList TDiceSeatTable::Receive(std::int32_t seat, std::string_view payload) {
    TOutList out;
    // Nothing is read before Start, after the match is over, or from an unknown or departed seat.
    if (over_ || !started_ || !Valid(seat) || !At(seat).Present) return out;
    const std::optional<dm::TMessage> m = dm::Read(payload, Limits());
    if (!m) return out;
    switch (m->Code) {
        case dm::Chat:
            // Chat goes to seat 0, so the sender also gets the line, prefixed with their name.
            out.push_back({0, dm::BuildChatLine(At(seat).Name + ": " + m->Text)});
            break;
        case dm::Hold:
            if (!MovesNow(seat)) break;
            // Index is one-based and a Value of 1 means held; the sender already shows the change,
            // so it is only relayed.
            held_[static_cast<std::size_t>(m->Index - 1)] = m->Value == 1;
            Relay(out, seat, std::string(payload));
            break;
        case dm::Rolled:
            // The table does not roll here: the mover sends the faces as Value messages, and this
            // only counts the roll against MayRoll.
            if (!MovesNow(seat) || !MayRoll()) break;
            ++rolls_;
            Relay(out, seat, std::string(payload));
            break;
        case dm::Value:
            // Faces sent before the turn's first roll are dropped.
            if (!MovesNow(seat) || rolls_ == 0) break;
            if (Limits().AllDiceValues) {
                // A zero entry leaves that die as it was, matching RollFree, which sends 0 for
                // held dice.
                for (std::size_t i = 0; i < dice_.size(); ++i)
                    if (m->Values[i]) dice_[i] = m->Values[i];
            } else {
                dice_[static_cast<std::size_t>(m->Index - 1)] = m->Value;
            }
            Relay(out, seat, std::string(payload));
            break;
        case dm::Score: {
            if (!MovesNow(seat) || rolls_ == 0) break;
            // The score goes to current_, which is the computer seat whenever AutoPlayer is
            // playing its turn.
            const TScored scored = Score(current_, *m);
            if (!scored.Taken) break;
            Relay(out, seat, std::string(payload));
            // Bonus messages sent before the row keep the turn; only the row's own message passes
            // it on.
            if (scored.EndsTurn) EndTurn(out);
            break;
        }
        case dm::GaveUp:
            // A seat can give up once a round, even when it is not on turn; EndRound clears the
            // flag.
            if (At(seat).GaveUp) break;
            At(seat).GaveUp = true;
            Relay(out, seat, dm::BuildGaveUp(At(seat).Name));
            // The round goes to the best other seat, and if there is none, EndRound closes the
            // match.
            EndRound(out, BestSeat(seat));
            break;
        case dm::Leave: {
            // The seat keeps its place and is only marked absent, which NextSeat, RoundDone and
            // BestSeat skip.
            At(seat).Present = false;
            if (AnnouncesDropOuts()) Relay(out, seat, dm::BuildDroppedOut(seat - 1));
            if (AutoPlayer == seat) AutoPlayer = 0;
            bool anyone = false;
            for (const TSeat& s : seats_) anyone = anyone || (s.Present && !s.Computer);
            // With no person left, the match ends without a closing message.
            if (!anyone) {
                over_ = true;
                break;
            }
            // A computer turn still waiting is begun again. With AutoPlayer cleared when the
            // leaver held that role, the table may now play the turn itself.
            if (Valid(current_) && (seat == current_ || At(current_).Computer)) {
                if (RoundDone())
                    EndRound(out, BestSeat(0));
                else
                    BeginTurn(out, seat == current_ ? NextSeat() : current_);
            }
            break;
        }
        default:
            // Known codes not handled above are dropped; only codes outside the family reach the
            // game.
            if (!dm::Known(m->Code)) ReceiveOwn(seat, payload, out);
            break;
    }
    return out;
}

void TDiceSeatTable::RollFree(TOutList& out) {
    Broadcast(out, dm::BuildRolled());
    ++rolls_;
    const bool oneMessage = Limits().AllDiceValues;
    std::vector<std::int32_t> sent(dice_.size(), 0);
    const std::int32_t lastFaces = Limits().LastDieFaces;
    for (std::size_t i = 0; i < dice_.size(); ++i) {
        if (held_[i]) continue;
        // LastDieFaces, when positive, applies only to the die at the last index; every other die
        // uses Faces.
        dice_[i] = random_.Face(i + 1 == dice_.size() && lastFaces > 0 ? lastFaces : DiceModel::Faces);
        sent[i] = dice_[i];
        // In per-die mode each free die sends its own message; otherwise one message carries every
        // face, with 0 for held dice.
        if (!oneMessage) Broadcast(out, dm::BuildValue(static_cast<std::int32_t>(i + 1), dice_[i]));
    }
    if (oneMessage) Broadcast(out, dm::BuildValues(sent));
}

void TDiceSeatTable::HoldAsMoved(TOutList& out, std::span<const bool> hold) {
    for (std::size_t i = 0; i < hold.size(); ++i) {
        // SetHeld takes a zero-based index while the message carries it one-based.
        SetHeld(i, hold[i]);
        Broadcast(out, dm::BuildHold(static_cast<std::int32_t>(i + 1), hold[i]));
    }
}

void TDiceSeatTable::BeginTurn(TOutList& out, std::int32_t seat) {
    if (!Valid(seat)) return;
    current_ = seat;
    rolls_ = 0;
    held_.fill(false);
    // The game resets what it keeps for one turn before the turn message goes out.
    TurnBegins(seat);
    out.push_back({0, dm::BuildTurn(seat)});
    // A person's turn waits for their messages.
    if (!At(seat).Computer) return;
    // Only a present person may be asked, and only that seat hears the request; MovesNow then
    // accepts their moves for the computer seat.
    if (AsksForAutomaticTurns() && Valid(AutoPlayer) && At(AutoPlayer).Present && !At(AutoPlayer).Computer) {
        out.push_back({AutoPlayer, dm::BuildPlayAuto()});
        return;
    }
    // Every seat hears the turn as it would hear a person play it: the first roll frees
    // the dice.
    for (std::size_t die = 1; die <= dice_.size(); ++die) Broadcast(out, dm::BuildHold(static_cast<std::int32_t>(die), false));
    // Play and EndTurn run at once, and EndTurn's BeginTurn plays the next computer seat too, so
    // consecutive computer seats nest calls.
    PlayComputerTurn(out);
    EndTurn(out);
}

std::int32_t TDiceSeatTable::NextSeat() const {
    for (std::int32_t step = 1; step <= players_; ++step) {
        // With 4 players and current_ 3, the steps give 4, 1, 2, 3; the current seat comes last,
        // so the only seat left can play again. A current_ of 0 starts at 1.
        const std::int32_t seat = (current_ - 1 + step) % players_ + 1;
        const TSeat& s = At(seat);
        if (s.Present && !s.GaveUp && !SheetFull(seat)) return seat;
    }
    return 0;
}

bool TDiceSeatTable::RoundDone() const {
    for (std::int32_t seat = 1; seat <= players_; ++seat) {
        const TSeat& s = At(seat);
        // Absent seats and seats that gave up do not hold a round open.
        if (s.Present && !s.GaveUp && !SheetFull(seat)) return false;
    }
    return true;
}

std::int32_t TDiceSeatTable::BestSeat(std::int32_t except) const {
    std::int32_t best = 0;
    for (std::int32_t seat = 1; seat <= players_; ++seat) {
        const TSeat& s = At(seat);
        if (seat == except || !s.Present || s.GaveUp) continue;
        // The strict comparison lets the lower seat number win a tie.
        if (best == 0 || SheetTotal(seat) > SheetTotal(best)) best = seat;
    }
    return best;
}

void TDiceSeatTable::EndTurn(TOutList& out) {
    if (over_) return;
    if (RoundDone()) {
        EndRound(out, BestSeat(0));
        return;
    }
    BeginTurn(out, NextSeat());
}

void TDiceSeatTable::EndRound(TOutList& out, std::int32_t winner) {
    // The sheets are kept before any outcome, including a close with no winner.
    KeepRoundSheets();
    if (!Valid(winner)) {
        over_ = true;
        out.push_back({0, dm::BuildClosed()});
        return;
    }
    out.push_back({0, dm::BuildRoundWon(winner)});
    // With a match length of 2, a seat's second round win closes the match.
    if (++At(winner).RoundsWon >= matchlength_) {
        over_ = true;
        out.push_back({0, dm::BuildClosed()});
        return;
    }
    ResetSheets();
    for (TSeat& s : seats_) s.GaveUp = false;
    ++round_;
    // Each round another seat begins.
    current_ = (round_ - 2) % players_ + 1;
    const std::int32_t first = NextSeat();
    // If no seat can start, the match ends without a closing message.
    if (first)
        BeginTurn(out, first);
    else
        over_ = true;
}
