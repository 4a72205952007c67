#pragma once
#include "games/common/GameRandom.h"
#include "games/common/GameTable.h"
#include "games/common/TableMessages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A hall game's rounds as the side that runs them keeps them: the hall's users and the
// standings, the timed rounds (a wait for the start, the round against the clock, its end and
// the scores, again), the user's buy-in and the scores the user's client reports. A round
// starts only when the user bought into it: a wait that ends without the buy begins again.
// The rounds themselves run on the client; the table only takes the scores. The hall's other
// users (bystanders) score in every round at a steady pace, so the standings move. Seat 1 is
// the user. A lobby server runs one per hall game; a test runs one against the window.
//
// Every message the table sends ends with the byte 1. Fields inside a message are separated
// by the byte 8, numbers are decimal text and times four digits (minutes, seconds). A game
// adds its own bytes to the round's messages through the hooks below.
class THallTable : public TGameTable {
public:
    enum Code : std::uint8_t {
        Chat = TableMessages::Chat,
        ChatLine = TableMessages::ChatLine,
        Leave = 25,
        Init = 233,          // game part, price byte, phase byte, time, top-3 list
        UserList = 234,      // name, number, type; ...
        Top10List = 235,     // name, score, "1" when present; ...
        WaitStart = 236,     // bought byte, time
        RoundStart = 237,    // game part, bought byte, time
        RoundEnd = 238,
        Scores = 239,        // bought byte, time, top-3 list
        Top10Add = 241,      // present byte, name, 8, score
        Top10Remove = 242,
        PlayerCount = 243,   // "users,playing"
        UserEnter = 244,
        UserLeave = 245,
        Pong = 246,
        Deal = 252,
        Buy = 0xF7,
        Progress = 0xF8,     // decimal score, byte 1
        Final = 0xF9,
        Ping = 0xFA,
    };
    static constexpr char kSeparator = '\x08';
    static constexpr char kEnd = '\x01';

    struct TTimes {
        // From the scores (or the table's start) to the next round.
        std::int32_t WaitSeconds = 30;
        std::int32_t RoundSeconds = 120;
        // From the round's end to its scores.
        std::int32_t ScoresDelayMs = 3000;
        // How often one of the bystanders scores during a round.
        std::int32_t BystanderScoreMs = 4000;
    };
    // What a round costs (the price byte) and what its first three places win.
    static constexpr std::uint8_t kPrice = 5;
    static constexpr std::int32_t kPlacePoints[3] = {30, 20, 10};

    enum class TPhase { Waiting = 1, Running = 2, Over = 3 };

    THallTable(std::int32_t gameNumber, std::uint32_t seed, TTimes times);
    THallTable(std::int32_t gameNumber, std::uint32_t seed) : THallTable(gameNumber, seed, TTimes{}) {}

    void SetName(std::int32_t seat, const std::string& name) override;
    // Every seat is a person's: the hall has no computer seats.
    void SetComputer(std::int32_t, bool) override {}
    // Another user of the hall (type as the user list shows it: 0, 1, else a guest).
    void AddBystander(const std::string& name, std::int32_t type = 0);
    // The user comes into the hall: the user list, the standings of the round before, the
    // hall's state (waiting for the next round) and the player count.
    TOutList Start() override;
    // Buy-ins, scores, pings, chat lines and leaving of the user; the game's own codes go to
    // ReceiveOwn; anything else is dropped.
    TOutList Receive(std::int32_t seat, std::string_view payload) override;
    // The hall's clocks move on: waits end, rounds start and end, bystanders score.
    TOutList Advance(std::int32_t ms) override;

    std::int32_t Players() const override { return 1; }
    std::int32_t RoundsWon(std::int32_t) const override { return 0; }
    // The user left the hall.
    bool Over() const override { return left_; }

    TPhase Phase() const { return phase_; }
    // The user plays the running (or next) round.
    bool Bought() const { return bought_; }
    bool BoughtNext() const { return boughtNext_; }
    std::int32_t Round() const { return round_; }
    // The user's score in this round as last reported; -1 before any.
    std::int32_t UserScore() const { return userScore_; }
    bool FinalReceived() const { return finalReceived_; }
    // Milliseconds until the phase ends.
    std::int64_t PhaseLeft() const { return phaseLeft_; }
    std::int32_t GameNumber() const { return gameNumber_; }
    const std::string& UserName() const { return user_; }

    // "MMSS" of a number of seconds (at most 99:59).
    static std::string Time(std::int32_t seconds);

protected:
    // The game's own bytes at the front of 233 and of 237.
    virtual std::string InitPart() { return {}; }
    virtual std::string RoundPart() { return {}; }
    // A code of the game's own from the user's client; out gets the answers.
    virtual void ReceiveOwn(std::uint8_t code, std::string_view rest, TOutList& out) {
        (void)code;
        (void)rest;
        (void)out;
    }
    // A round starts (before its 237 goes out) or ends (before its 238).
    virtual void RoundStarts() {}
    virtual void RoundEnds() {}
    // How much a bystander's score rises at a time.
    virtual std::int32_t BystanderGain() { return 10 + static_cast<std::int32_t>(random_.Below(41)); }

    static void ToUser(TOutList& out, const std::string& payload) { out.push_back({1, payload}); }
    static std::string Message(std::uint8_t code, const std::string& body = {});
    TGameRandom& Random() { return random_; }

private:
    struct TMember {
        std::string Name;
        std::int32_t Type = 0;
        std::int32_t Score = 0;
        // The order in which members reached their scores; earlier stands higher.
        std::uint64_t Stamp = 0;
    };

    void BeginRound(TOutList& out);
    void RestartWait(TOutList& out);
    void EndRound(TOutList& out);
    void ShowScores(TOutList& out);
    void BystanderScores(TOutList& out);
    std::int32_t Playing() const;
    std::string PlayerCountMessage() const;
    // The round's participants, best first: bystanders and, when bought, the user.
    std::vector<TMember> Ranking() const;
    std::string Top3List() const;
    std::int32_t SecondsLeft() const;

    std::int32_t gameNumber_;
    TTimes times_;
    TGameRandom random_;
    std::string user_;
    std::vector<TMember> bystanders_;
    TPhase phase_ = TPhase::Waiting;
    std::int64_t phaseLeft_ = 0;
    std::int64_t nextBystanderMs_ = 0;
    std::int32_t round_ = 0;
    bool started_ = false;
    bool left_ = false;
    bool bought_ = false;
    bool boughtNext_ = false;
    bool finalReceived_ = false;
    std::int32_t userScore_ = -1;
    std::uint64_t userStamp_ = 0;
    std::uint64_t stamp_ = 0;
};
