#pragma once
#include "games/common/GameTable.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

// What the tables of the two arcade games, Quadrel and Puzzle, keep alike for their two
// seats: the names, the computer seats and who is still there, the games won against the
// match length and who is ready for the next game. A game starts when every person at the
// table is ready; its result goes to both seats with the next game's seed; once a seat has
// won the match length of games and the persons have seen the result, or when a person
// leaves, the table closes (21). The game's table gives its fields, what its seats send
// while a game runs, its pause and how a computer seat plays.
class TArcadeTable : public TGameTable {
public:
    ~TArcadeTable() override = default;

    void SetName(std::int32_t seat, const std::string& name) override;
    void SetComputer(std::int32_t seat, bool computer) override;
    // The first game starts at once.
    TOutList Start() override;
    // Anything a seat may not send now, or malformed, is dropped.
    TOutList Receive(std::int32_t seat, std::string_view payload) override;
    TOutList Advance(std::int32_t ms) override;

    std::int32_t Players() const override { return 2; }
    std::int32_t RoundsWon(std::int32_t seat) const override { return Valid(seat) ? wins_[Slot(seat)] : 0; }
    bool Over() const override { return phase_ == TPhase::Done; }

    std::int32_t Games() const { return games_; }
    // The level the person chose (1 easy .. 3 hard): the computer's pace.
    std::int32_t ChosenLevel() const { return chosen_; }

protected:
    enum class TPhase { Waiting, Playing, Between, Done };

    TArcadeTable(std::int32_t matchlength, std::uint32_t seed);

    static bool Valid(std::int32_t seat) { return seat == 1 || seat == 2; }
    static std::size_t Slot(std::int32_t seat) { return static_cast<std::size_t>(seat - 1); }
    static std::int32_t Other(std::int32_t seat) { return 3 - seat; }
    bool Person(std::int32_t seat) const { return present_[Slot(seat)] && !computer_[Slot(seat)]; }
    bool Computer(std::int32_t seat) const { return computer_[Slot(seat)]; }
    const std::array<bool, 2>& Computers() const { return computer_; }
    void To(TOutList& out, std::int32_t seat, const std::string& payload) const;
    void ToPersons(TOutList& out, const std::string& payload) const;
    // A draw of the table's own generator, which also gives the next games' seeds.
    std::uint32_t Draw() { return random_(); }
    // The seat lost the game under way: the result to both, and the seats wait for the next.
    void EndGame(TOutList& out, std::int32_t loser);

    // ---- The game's part ----
    // The computer seat came or went (only before the first game).
    virtual void ComputerChanged(std::int32_t seat, bool computer) = 0;
    // A game begins: its fields empty, the computer seats playing; both persons have heard 62.
    virtual void GameBegins(TOutList& out) = 0;
    // A message of a code the family does not know, from a person at the table.
    virtual void ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) = 0;
    // Milliseconds of a game under way have passed (no more than ten seconds at a time).
    virtual void Play(std::int32_t ms, TOutList& out) = 0;
    // The game is decided (its results sent): what it left stops, and the computer seats
    // take the next game's seed.
    virtual void GameDecided(std::uint32_t seed) = 0;
    // The table closes: what the computer seats still had to say is dropped.
    virtual void Closing() {}

    TPhase phase_ = TPhase::Waiting;
    // Who is ready for the next game (during a pause: for play to go on).
    std::array<bool, 2> ready_{};

private:
    void NewGame(TOutList& out);
    void Close(TOutList& out);

    std::int32_t matchlength_;
    std::mt19937 random_;
    std::array<std::string, 2> names_;
    std::array<bool, 2> computer_{};
    std::array<bool, 2> present_{true, true};
    std::array<std::int32_t, 2> wins_{};
    bool matchDecided_ = false;
    std::int32_t chosen_ = 1;
    std::int32_t games_ = 0;
};
