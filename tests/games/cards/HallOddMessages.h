#pragma once
// What the hall games' fuzz tests share: the round's time field drawn around its range, the
// states the round's messages belong to, and a window that takes odd messages as the
// connection gives them.
#include "core/Exception.h"
#include "games/cards/HallGame.h"
#include "tests/support/OddMessages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A time field (minutes and seconds, four digits) below Seconds.
inline std::string OddHallTime(odd::TRandom& r, std::int32_t seconds) {
    const std::int32_t s = odd::Below(r, seconds);
    return {static_cast<char>('0' + s / 600), static_cast<char>('0' + s / 60 % 10), static_cast<char>('0' + s % 60 / 10),
            static_cast<char>('0' + s % 10)};
}

// Whether a message of the round's course (the init, the wait, the round's start and end, the
// scores) may come only in another state than the client's.
inline bool RoundWrongState(const std::string& message, THallGame::TState state) {
    if (message.empty()) return false;
    switch (static_cast<std::uint8_t>(message[0])) {
        case 233: return state != THallGame::Joined;
        case 236:
        case 237: return state != THallGame::Waiting;
        case 238: return state != THallGame::Running;
        case 239: return state != THallGame::Over;
        default: return false;
    }
}

// A hall game's window (Window: a HallWindow) fed odd messages.
template <class Window>
class OddHallWindow : public Window {
protected:
    // Feeds Message as the connection would: a data error is counted and the next comes.
    void Offer(const std::string& message) {
        this->Armed();
        try {
            this->game->ReceiveGameMessage(message);
        } catch (const Exception&) {
            ++dataErrors;
        }
    }
    // The final scores sent since the last look.
    std::size_t Finals() {
        std::size_t n = 0;
        for (const std::string& p : this->TakeSent())
            if (!p.empty() && static_cast<std::uint8_t>(p[0]) == THallGame::Final) ++n;
        return n;
    }
    // Stream fed to rounds being played, a new one (NewRound: a fresh stay, bought) whenever
    // the stay ends, and Between (the user's doings, the clock) after each message the stay
    // outlives; the final score goes at most once a round. False when a fatal failure cut it
    // short; else the stay is left at the end.
    template <class NewRound, class Between>
    bool FeedRounds(odd::TRandom& r, const std::vector<std::string>& stream, NewRound newRound, Between between) {
        newRound();
        std::size_t finals = 0;
        for (const std::string& m : stream) {
            if (this->hall->ActiveGame != this->game) {
                newRound();
                finals = 0;
            }
            // A message in the wrong state ends the stay: one in forty is enough to see it.
            if (RoundWrongState(m, this->game->State()) && odd::Below(r, 40)) continue;
            const bool started = !m.empty() && static_cast<std::uint8_t>(m[0]) == 237;
            Offer(m);
            // The stay may have ended with the message: its game is gone.
            if (this->hall->ActiveGame != this->game) continue;
            if (started && this->game->State() == THallGame::Running) finals = 0;
            between(r);
            if (this->hall->ActiveGame != this->game) continue;
            finals += Finals();
            EXPECT_LE(finals, 1u) << "one final a round";
            if (finals > 1 || this->HasFatalFailure()) return false;
        }
        EXPECT_GT(dataErrors, 0);
        if (this->hall->ActiveGame == this->game) this->game->LeaveGame();
        return true;
    }

    std::int32_t dataErrors = 0, stays = 0;
};

}  // namespace test
