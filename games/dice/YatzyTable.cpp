#include "games/dice/YatzyTable.h"

#include <algorithm>

namespace dm = DiceMessages;
using namespace YatzyModel;

namespace {

bool RejectedYatzyRow(std::int32_t row) { return row == UpperSumRow || row == TotalRow; }

const TSheet kNoSheet{};

}  // namespace

const DiceMessages::TLimits& TYatzyTable::Limits(std::int32_t players) {
    static const std::array<dm::TLimits, 5> limits = [] {
        std::array<dm::TLimits, 5> out{};
        for (std::int32_t n = 0; n < 5; ++n) {
            out[static_cast<std::size_t>(n)].Seats = n;
            out[static_cast<std::size_t>(n)].Dice = DiceCount;
            out[static_cast<std::size_t>(n)].Faces = DiceModel::Faces;
            out[static_cast<std::size_t>(n)].Rows = YatzyRow;
            out[static_cast<std::size_t>(n)].RejectedRow = &RejectedYatzyRow;
        }
        return out;
    }();
    return limits[static_cast<std::size_t>(std::clamp(players, 0, 4))];
}

TYatzyTable::TYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : players_(std::clamp(players, 1, 4)), matchlength_(std::max(1, matchlength)), random_(seed),
      seats_(static_cast<std::size_t>(players_)) {}

void TYatzyTable::SetName(std::int32_t seat, const std::string& name) {
    if (Valid(seat)) At(seat).Name = name;
}

void TYatzyTable::SetComputer(std::int32_t seat, bool computer) {
    if (Valid(seat)) At(seat).Computer = computer;
}

const TSheet& TYatzyTable::Sheet(std::int32_t seat) const { return Valid(seat) ? At(seat).Sheet : kNoSheet; }

std::int32_t TYatzyTable::RoundsWon(std::int32_t seat) const { return Valid(seat) ? At(seat).RoundsWon : 0; }

bool TYatzyTable::Present(std::int32_t seat) const { return Valid(seat) && At(seat).Present; }

TYatzyTable::TOutList TYatzyTable::Start() {
    TOutList out;
    if (started_) return out;
    started_ = true;
    round_ = 1;
    out.push_back({0, dm::BuildStarted()});
    BeginTurn(out, 1);
    return out;
}

bool TYatzyTable::MovesNow(std::int32_t seat) const {
    if (!Valid(current_) || !Valid(seat)) return false;
    if (seat == current_) return !At(seat).Computer;
    return At(current_).Computer && seat == AutoPlayer;
}

void TYatzyTable::Relay(TOutList& out, std::int32_t from, const std::string& payload) const {
    for (std::int32_t seat = 1; seat <= players_; ++seat)
        if (seat != from && At(seat).Present && !At(seat).Computer) out.push_back({seat, payload});
}

TYatzyTable::TOutList TYatzyTable::Receive(std::int32_t seat, std::string_view payload) {
    TOutList out;
    if (over_ || !started_ || !Valid(seat) || !At(seat).Present) return out;
    const std::optional<dm::TMessage> m = dm::Read(payload, Limits(players_));
    if (!m) return out;
    switch (m->Code) {
        case dm::Chat:
            out.push_back({0, dm::BuildChatLine(At(seat).Name + ": " + m->Text)});
            break;
        case dm::Hold:
            if (!MovesNow(seat)) break;
            held_[static_cast<std::size_t>(m->Index - 1)] = m->Value == 1;
            Relay(out, seat, std::string(payload));
            break;
        case dm::Rolled:
            if (!MovesNow(seat) || rolls_ >= RollsPerTurn) break;
            ++rolls_;
            Relay(out, seat, std::string(payload));
            break;
        case dm::Value:
            if (!MovesNow(seat) || rolls_ == 0) break;
            dice_[static_cast<std::size_t>(m->Index - 1)] = m->Value;
            Relay(out, seat, std::string(payload));
            break;
        case dm::Score: {
            if (!MovesNow(seat) || rolls_ == 0) break;
            TSheet& sheet = At(current_).Sheet;
            if (m->Index == BonusRow) {
                if (sheet.BonusDecided()) break;
                sheet.DecideBonus(m->Value);
                Relay(out, seat, std::string(payload));
                break;
            }
            // One score a row: a second message for a written row changes nothing.
            if (!sheet.RowFree(m->Index)) break;
            sheet.SetRowValue(m->Index, m->Value);
            Relay(out, seat, std::string(payload));
            EndTurn(out);
            break;
        }
        case dm::GaveUp:
            if (At(seat).GaveUp) break;
            At(seat).GaveUp = true;
            Relay(out, seat, dm::BuildGaveUp(At(seat).Name));
            EndRound(out, BestSeat(seat));
            break;
        case dm::Leave: {
            TSeat& gone = At(seat);
            gone.Present = false;
            Relay(out, seat, dm::BuildDroppedOut(seat - 1));
            if (AutoPlayer == seat) AutoPlayer = 0;
            bool anyone = false;
            for (const TSeat& s : seats_) anyone = anyone || (s.Present && !s.Computer);
            if (!anyone) {
                over_ = true;
                break;
            }
            if (Valid(current_) && (seat == current_ || At(current_).Computer)) {
                if (RoundDone())
                    EndRound(out, BestSeat(0));
                else
                    BeginTurn(out, seat == current_ ? NextSeat() : current_);
            }
            break;
        }
        default:
            break;
    }
    return out;
}

void TYatzyTable::BeginTurn(TOutList& out, std::int32_t seat) {
    if (!Valid(seat)) return;
    current_ = seat;
    rolls_ = 0;
    held_.fill(false);
    out.push_back({0, dm::BuildTurn(seat)});
    if (!At(seat).Computer) return;
    if (Valid(AutoPlayer) && At(AutoPlayer).Present && !At(AutoPlayer).Computer)
        out.push_back({AutoPlayer, dm::BuildPlayAuto()});
    else
        PlayComputerTurn(out);
}

std::int32_t TYatzyTable::NextSeat() const {
    for (std::int32_t step = 1; step <= players_; ++step) {
        const std::int32_t seat = (current_ - 1 + step) % players_ + 1;
        const TSeat& s = At(seat);
        if (s.Present && !s.GaveUp && !s.Sheet.Full()) return seat;
    }
    return 0;
}

bool TYatzyTable::RoundDone() const {
    for (const TSeat& s : seats_)
        if (s.Present && !s.GaveUp && !s.Sheet.Full()) return false;
    return true;
}

std::int32_t TYatzyTable::BestSeat(std::int32_t except) const {
    std::int32_t best = 0;
    for (std::int32_t seat = 1; seat <= players_; ++seat) {
        const TSeat& s = At(seat);
        if (seat == except || !s.Present || s.GaveUp) continue;
        if (best == 0 || s.Sheet.Total() > At(best).Sheet.Total()) best = seat;
    }
    return best;
}

void TYatzyTable::EndTurn(TOutList& out) {
    if (RoundDone()) {
        EndRound(out, BestSeat(0));
        return;
    }
    BeginTurn(out, NextSeat());
}

void TYatzyTable::EndRound(TOutList& out, std::int32_t winner) {
    lastRound_.clear();
    for (const TSeat& s : seats_) lastRound_.push_back(s.Sheet);
    if (!Valid(winner)) {
        over_ = true;
        out.push_back({0, dm::BuildClosed()});
        return;
    }
    out.push_back({0, dm::BuildRoundWon(winner)});
    if (++At(winner).RoundsWon >= matchlength_) {
        over_ = true;
        out.push_back({0, dm::BuildClosed()});
        return;
    }
    for (TSeat& s : seats_) {
        s.Sheet.Reset();
        s.GaveUp = false;
    }
    ++round_;
    // Each round another seat begins.
    current_ = (round_ - 2) % players_ + 1;
    const std::int32_t first = NextSeat();
    if (first)
        BeginTurn(out, first);
    else
        over_ = true;
}

void TYatzyTable::PlayComputerTurn(TOutList& out) {
    // Every seat hears the turn as it would hear a person play it: the first roll frees
    // the dice, each roll names the dice it changed, each hold goes out for all six.
    const std::int32_t seat = current_;
    const auto all = [&out](const std::string& payload) { out.push_back({0, payload}); };
    for (std::int32_t die = 1; die <= DiceCount; ++die) all(dm::BuildHold(die, false));
    held_.fill(false);
    for (;;) {
        all(dm::BuildRolled());
        ++rolls_;
        for (std::int32_t die = 1; die <= DiceCount; ++die) {
            if (held_[static_cast<std::size_t>(die - 1)]) continue;
            dice_[static_cast<std::size_t>(die - 1)] = random_.Face();
            all(dm::BuildValue(die, dice_[static_cast<std::size_t>(die - 1)]));
        }
        TSheet& sheet = At(seat).Sheet;
        const TAutoMove move = AutoMove(sheet, dice_, rolls_);
        if (move.SetHolds) {
            held_ = move.Hold;
            for (std::int32_t die = 1; die <= DiceCount; ++die) all(dm::BuildHold(die, held_[static_cast<std::size_t>(die - 1)]));
        }
        if (!move.Score) continue;
        if (move.Row) {
            const TScoreResult result = ScoreRow(sheet, move.Row, dice_, true);
            for (const TScoreMessage& m : result.Messages) all(dm::BuildScore(m.Row, m.Value));
        }
        break;
    }
    EndTurn(out);
}
