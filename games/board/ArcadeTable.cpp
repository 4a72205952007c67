/*
 * Server side of a two-seat arcade match, in phases: Waiting until Start, Playing while Advance
 * feeds time to Play, Between once EndGame scores a game, and Done after Close or when no person
 * is left. Messages only come from and go to seats held by a person, and each call returns what it
 * produced. At each game's end every person gets the scores and a new seed; once both seats are
 * ready, with computer seats counting as ready, the next game starts or a decided match closes.
 */
#include "games/board/ArcadeTable.h"

#include "games/board/ArcadeMessages.h"

#include <algorithm>

using namespace ArcadeMessages;

namespace {

// The most time one call plays: a stalled caller catches up without running for long.
constexpr std::int32_t kLongestAdvance = 10000;

}  // namespace

// The clamp keeps the match length within the one byte Bytes sends it in.
TArcadeTable::TArcadeTable(std::int32_t matchlength, std::uint32_t seed)
    : matchlength_(std::clamp(matchlength, 1, 255)), random_(seed) {}

void TArcadeTable::SetName(std::int32_t seat, const std::string& name) {
    if (Valid(seat)) names_[Slot(seat)] = name;
}

void TArcadeTable::SetComputer(std::int32_t seat, bool computer) {
    // Computer seats can only change before the first game starts.
    if (!Valid(seat) || phase_ != TPhase::Waiting) return;
    computer_[Slot(seat)] = computer;
    ComputerChanged(seat, computer);
}

void TArcadeTable::To(TOutList& out, std::int32_t seat, const std::string& payload) const {
    if (Valid(seat) && Person(seat)) out.push_back({seat, payload});
}

void TArcadeTable::ToPersons(TOutList& out, const std::string& payload) const {
    for (std::int32_t seat = 1; seat <= 2; ++seat) To(out, seat, payload);
}

TGameTable::TOutList TArcadeTable::Start() {
    TOutList out;
    if (phase_ == TPhase::Waiting) NewGame(out);
    return out;
}

void TArcadeTable::NewGame(TOutList& out) {
    phase_ = TPhase::Playing;
    ready_ = {};
    ToPersons(out, Bytes(Ready));
    GameBegins(out);
}

TGameTable::TOutList TArcadeTable::Receive(std::int32_t seat, std::string_view payload) {
    TOutList out;
    if (!Valid(seat) || !Person(seat) || phase_ == TPhase::Done || payload.empty()) return out;
    switch (ByteAt(payload, 0)) {
        case Ready: {
            const std::int32_t level = ByteAt(payload, 1);
            // A valid level is kept in any phase, but only Between counts the seat as ready.
            if (ValidLevel(level)) chosen_ = level;
            if (phase_ != TPhase::Between) break;
            ready_[Slot(seat)] = true;
            // With seat 2 a computer, EndGame already marked it ready, so seat 1's Ready alone
            // moves on.
            if (ready_[0] && ready_[1]) {
                if (matchDecided_)
                    Close(out);
                else
                    NewGame(out);
            }
            break;
        }
        case Leave:
            present_[Slot(seat)] = false;
            // A remaining person gets Lost; with nobody left, nobody is told.
            if (Person(Other(seat)))
                Close(out);
            else
                phase_ = TPhase::Done;
            break;
        default:
            ReceiveOwn(seat, payload, out);
            break;
    }
    return out;
}

TGameTable::TOutList TArcadeTable::Advance(std::int32_t ms) {
    TOutList out;
    if (phase_ != TPhase::Playing || ms <= 0) return out;
    // Advance(25000) plays only 10000 ms.
    Play(std::min(ms, kLongestAdvance), out);
    return out;
}

void TArcadeTable::EndGame(TOutList& out, std::int32_t loser) {
    if (phase_ != TPhase::Playing) return;
    const std::int32_t winner = Other(loser);
    ++wins_[Slot(winner)];
    ++games_;
    phase_ = TPhase::Between;
    // With matchlength 3 the third win decides the match, and the next both-ready closes instead
    // of starting.
    matchDecided_ = wins_[Slot(winner)] >= matchlength_;
    // The seed lies in 1..1000000.
    const std::uint32_t seed = random_() % 1000000u + 1;
    for (std::int32_t seat = 1; seat <= 2; ++seat) {
        const std::string result = Bytes(seat == winner ? Won : Defeated,
                                         {wins_[Slot(seat)] + 1, wins_[Slot(Other(seat))] + 1, matchlength_});
        To(out, seat, result + std::to_string(seed) + '\x01');
        ready_[Slot(seat)] = !Person(seat);
    }
    GameDecided(seed);
    if (!Person(1) && !Person(2)) phase_ = TPhase::Done;
}

void TArcadeTable::Close(TOutList& out) {
    // Each person hears Lost before the Closing hook runs.
    ToPersons(out, Bytes(Lost));
    phase_ = TPhase::Done;
    Closing();
}
