/*
 * Runs one hall's timed rounds for its single user, seat 1. Start sends the opening state once;
 * Receive takes the user's buy-ins, scores, pings, chat and leave; Advance moves the phase clock
 * through waiting, running and over, turning each ended phase into BeginRound or RestartWait, then
 * EndRound, then ShowScores. Every step returns the messages for seat 1, each built by Message.
 * Standings come from Ranking, which orders bystanders and the bought user by score, then by a
 * stamp counter that rises on every score change.
 */
#include "games/cards/HallTable.h"

#include "games/common/TableMessages.h"

#include <algorithm>
#include <charconv>

namespace {

// The decimal score of F8 and F9, up to their byte 1; none when it is no number.
bool ReadScore(std::string_view rest, std::int32_t& score) {
    // Only the text before the first end byte counts. "120" plus the end byte gives 120; "12a", an
    // empty field and a negative number such as "-5" are all refused.
    rest = rest.substr(0, rest.find(THallTable::kEnd));
    if (rest.empty()) return false;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), score);
    return error == std::errc() && end == rest.data() + rest.size() && score >= 0;
}

}  // namespace

THallTable::THallTable(std::int32_t gameNumber, std::uint32_t seed, TTimes times)
    : gameNumber_(gameNumber), times_(times), random_(seed) {}

void THallTable::SetName(std::int32_t seat, const std::string& name) {
    // Only seat 1 names the user; names given to other seats are dropped.
    if (seat == 1) user_ = name;
}

void THallTable::AddBystander(const std::string& name, std::int32_t type) {
    // Empty names, the user's current name and names already present are dropped, so each name is
    // in the bystander list at most once.
    if (name.empty() || name == user_) return;
    if (std::any_of(bystanders_.begin(), bystanders_.end(), [&](const TMember& m) { return m.Name == name; })) return;
    bystanders_.push_back({name, type, 0, 0});
}

std::string THallTable::Message(std::uint8_t code, const std::string& body) {
    // Every message is the code byte, then the body, then the end byte 1.
    return std::string(1, static_cast<char>(code)) + body + kEnd;
}

std::string THallTable::Time(std::int32_t seconds) {
    // Clamped to 0..5999 so each field fits two digits; for example, 125 seconds gives m = 2 and s
    // = 5, which is "0205".
    seconds = std::clamp(seconds, 0, 99 * 60 + 59);
    const std::int32_t m = seconds / 60, s = seconds % 60;
    std::string t;
    t += static_cast<char>('0' + m / 10);
    t += static_cast<char>('0' + m % 10);
    t += static_cast<char>('0' + s / 10);
    t += static_cast<char>('0' + s % 10);
    return t;
}

std::int32_t THallTable::SecondsLeft() const {
    // A part of a second still to go counts as a whole one.
    return static_cast<std::int32_t>((std::max<std::int64_t>(phaseLeft_, 0) + 999) / 1000);
}

std::int32_t THallTable::Playing() const {
    // Bystanders always count; the user counts only when bought in and no longer waiting.
    return static_cast<std::int32_t>(bystanders_.size()) + (bought_ && phase_ != TPhase::Waiting ? 1 : 0);
}

std::string THallTable::PlayerCountMessage() const {
    const std::int32_t users = static_cast<std::int32_t>(bystanders_.size()) + 1;
    // While waiting, nobody counts as playing: three bystanders give "4,0" while waiting, and
    // "4,4" in a round the user bought.
    const std::int32_t playing = phase_ == TPhase::Waiting ? 0 : Playing();
    return Message(PlayerCount, std::to_string(users) + "," + std::to_string(playing));
}

std::vector<THallTable::TMember> THallTable::Ranking() const {
    std::vector<TMember> ranking = bystanders_;
    // The user ranks only when bought in and after reporting a score, since userScore_ is -1 until
    // then. Equal scores rank by the earlier stamp.
    if (bought_ && userScore_ >= 0) ranking.push_back({user_, 0, userScore_, userStamp_});
    std::sort(ranking.begin(), ranking.end(), [](const TMember& a, const TMember& b) {
        return a.Score != b.Score ? a.Score > b.Score : a.Stamp < b.Stamp;
    });
    return ranking;
}

std::string THallTable::Top3List() const {
    const std::vector<TMember> ranking = Ranking();
    std::int32_t position = 0, score = 0, points = 0;
    for (std::size_t i = 0; i < ranking.size(); ++i) {
        // The own line stays "0,0,0" unless the user is bought in and ranked. Only places 1 to 3
        // win points: a user in second place with 140 gives "2", "140", "20".
        if (ranking[i].Name != user_ || !bought_) continue;
        position = static_cast<std::int32_t>(i) + 1;
        score = ranking[i].Score;
        points = i < 3 ? kPlacePoints[i] : 0;
    }
    std::string list = std::to_string(position) + kSeparator + std::to_string(score) + kSeparator +
                       std::to_string(points);
    for (std::size_t i = 0; i < ranking.size() && i < 3; ++i)
        list += kSeparator + ranking[i].Name + kSeparator + std::to_string(ranking[i].Score) + kSeparator +
                std::to_string(kPlacePoints[i]);
    return list;
}

THallTable::TOutList THallTable::Start() {
    TOutList out;
    // A second Start sends nothing.
    if (started_) return out;
    started_ = true;
    // The round before the user came: the bystanders' scores stand in the table.
    for (TMember& m : bystanders_) {
        // Each bystander starts at one to five gains, standing in for the round before the user
        // came.
        m.Score = BystanderGain() * (1 + static_cast<std::int32_t>(random_.Below(5)));
        m.Stamp = ++stamp_;
    }
    phase_ = TPhase::Waiting;
    phaseLeft_ = std::int64_t(times_.WaitSeconds) * 1000;
    // The user comes first in the user list, with number 0 and type 0.
    std::string users = user_ + kSeparator + "0" + kSeparator + "0";
    for (const TMember& m : bystanders_)
        users += kSeparator + m.Name + kSeparator + "0" + kSeparator + std::to_string(m.Type);
    ToUser(out, Message(UserList, users));
    std::string standings;
    for (const TMember& m : Ranking()) {
        if (!standings.empty()) standings += kSeparator;
        standings += m.Name + kSeparator + std::to_string(m.Score) + kSeparator + "1";
    }
    // bought_ is still false here, so the standings hold only bystanders; with none, no 235 goes
    // out.
    if (!standings.empty()) ToUser(out, Message(Top10List, standings));
    ToUser(out, Message(Init, InitPart() + static_cast<char>(kPrice) + static_cast<char>(TPhase::Waiting) +
                                  Time(SecondsLeft()) + Top3List()));
    ToUser(out, PlayerCountMessage());
    return out;
}

THallTable::TOutList THallTable::Receive(std::int32_t seat, std::string_view payload) {
    TOutList out;
    // Anything after the leave, from another seat, or empty is ignored.
    if (seat != 1 || payload.empty() || left_) return out;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    const std::string_view rest = payload.substr(1);
    switch (code) {
        case Buy:
            if (phase_ == TPhase::Waiting) {
                // A second buy in the same wait changes nothing and sends no second 236.
                if (bought_) break;
                bought_ = true;
                ToUser(out, Message(WaitStart, std::string(1, '\x01') + Time(SecondsLeft())));
            } else {
                // Bought during a round: for the next one, which its scores announce.
                boughtNext_ = true;
            }
            break;
        case Progress:
        case Final: {
            // The final score may come with the round's end, before its scores went out.
            const bool open = phase_ == TPhase::Running || (code == Final && phase_ == TPhase::Over);
            std::int32_t score = 0;
            // Once the final arrived, later scores of the round are dropped, as are any that
            // ReadScore refuses.
            if (!open || !bought_ || finalReceived_ || !ReadScore(rest, score)) break;
            // The best reported score is kept, and its stamp changes only when the score rises.
            // Between equal scores, the one reached earlier ranks higher.
            if (score > userScore_) {
                userScore_ = score;
                userStamp_ = ++stamp_;
            }
            if (code == Final) finalReceived_ = true;
            // The 241 goes out even when the score did not rise; it then carries the kept best
            // score.
            ToUser(out, Message(Top10Add, std::string(1, '\x01') + user_ + kSeparator + std::to_string(userScore_)));
            break;
        }
        case Ping:
            ToUser(out, Message(Pong));
            break;
        case Chat: {
            const std::string line = TableMessages::ChatText(payload);
            if (line.empty()) break;
            // The line as the other users see it, in the hall's fonts.
            ToUser(out, TableMessages::BuildChatLine(user_ + ": " + line, 2, 1));
            break;
        }
        case Leave:
            left_ = true;
            break;
        case '>':
            break;
        default:
            ReceiveOwn(code, rest, out);
            break;
    }
    return out;
}

void THallTable::BeginRound(TOutList& out) {
    ++round_;
    phase_ = TPhase::Running;
    phaseLeft_ = std::int64_t(times_.RoundSeconds) * 1000;
    nextBystanderMs_ = times_.BystanderScoreMs;
    // A new round clears the final flag, hides the user from Ranking until a report comes, and
    // zeroes every bystander's score.
    finalReceived_ = false;
    userScore_ = -1;
    for (TMember& m : bystanders_) m.Score = 0;
    RoundStarts();
    ToUser(out, Message(RoundStart, RoundPart() + static_cast<char>(bought_ ? 1 : 0) + Time(SecondsLeft())));
    ToUser(out, PlayerCountMessage());
}

void THallTable::RestartWait(TOutList& out) {
    phaseLeft_ = std::int64_t(times_.WaitSeconds) * 1000;
    ToUser(out, Message(WaitStart, std::string(1, '\0') + Time(SecondsLeft())));
}

void THallTable::EndRound(TOutList& out) {
    phase_ = TPhase::Over;
    phaseLeft_ = times_.ScoresDelayMs;
    RoundEnds();
    ToUser(out, Message(RoundEnd));
}

void THallTable::ShowScores(TOutList& out) {
    // The list is built before bought_ takes the next round's buy-in, so it ranks the round that
    // just ended.
    const std::string list = Top3List();
    phase_ = TPhase::Waiting;
    phaseLeft_ = std::int64_t(times_.WaitSeconds) * 1000;
    bought_ = boughtNext_;
    boughtNext_ = false;
    ToUser(out, Message(Scores, static_cast<char>(bought_ ? 1 : 0) + Time(SecondsLeft()) + list));
    ToUser(out, PlayerCountMessage());
}

void THallTable::BystanderScores(TOutList& out) {
    if (bystanders_.empty()) return;
    TMember& m = bystanders_[random_.Below(static_cast<std::uint32_t>(bystanders_.size()))];
    m.Score += BystanderGain();
    m.Stamp = ++stamp_;
    ToUser(out, Message(Top10Add, std::string(1, '\x01') + m.Name + kSeparator + std::to_string(m.Score)));
}

THallTable::TOutList THallTable::Advance(std::int32_t elapsed) {
    TOutList out;
    if (!started_ || left_ || elapsed <= 0) return out;
    std::int64_t ms = elapsed;
    while (ms > 0) {
        // A step never passes the phase's end, so one call can cross several phases; 31000 ms with
        // a 30-second wait and a buy-in start the round, then run 1000 ms of it.
        const std::int64_t step = std::min(ms, phaseLeft_);
        if (phase_ == TPhase::Running && times_.BystanderScoreMs > 0) {
            // The bystanders' scores that fall into this step, in their order.
            std::int64_t passed = 0;
            // With a 4000 ms pace, 1000 ms to the next score and a 9000 ms step, bystanders score
            // at 1000, 5000 and 9000 ms, and the next score is due 4000 ms later.
            while (nextBystanderMs_ <= step - passed) {
                passed += nextBystanderMs_;
                nextBystanderMs_ = times_.BystanderScoreMs;
                BystanderScores(out);
            }
            nextBystanderMs_ -= step - passed;
        }
        ms -= step;
        phaseLeft_ -= step;
        // When the phase has time left, step was all of ms, so nothing is left to spend.
        if (phaseLeft_ > 0) break;
        switch (phase_) {
            case TPhase::Waiting:
                // A round starts only when the user bought into it; else the wait begins anew.
                if (bought_)
                    BeginRound(out);
                else
                    RestartWait(out);
                break;
            case TPhase::Running:
                EndRound(out);
                break;
            case TPhase::Over:
                ShowScores(out);
                break;
        }
        // A phase of no length still ends one at a time.
        if (phaseLeft_ <= 0) phaseLeft_ = 1;
    }
    return out;
}
