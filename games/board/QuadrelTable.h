#pragma once
#include "games/board/QuadrelModel.h"
#include "games/board/rmar.h"
#include "games/dice/DiceTable.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <string_view>

// A falling-blocks table as the side that runs it keeps it, for two seats. It starts each
// game when every person at it is ready, passes each seat's well messages to the other,
// sends garbage rows when a piece clears two rows or more (one for two, two for three,
// four for four), a level-up to both wells every 20 rows the two wells clear together, and
// the result of each game with a new seed when a well is full; once a seat has won the
// match length of games and the persons have seen the result, it closes the table (21).
// Each seat may pause three times a table; a pause ends when both seats are ready, when a
// seat resumes, or after two minutes. A computer seat plays its own well with the same
// rules as a client, at the pace of the level the person chose (1 easy .. 3 hard). A lobby
// server runs one per table; the offline game runs one inside the client.
class TQuadrelTable : public TDiceTable {
public:
    static constexpr std::int32_t PausesPerSeat = 3;
    static constexpr std::int32_t PauseMs = 120000;
    static constexpr std::int32_t TickMs = 30;
    static constexpr std::int32_t PositionMs = 1000;

    // Seed: what the seats' clients were given, so a computer seat draws the pieces they draw.
    TQuadrelTable(std::int32_t matchlength, std::int32_t seed);
    ~TQuadrelTable() override;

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
    const DiceMessages::TLimits& MessageLimits() const override;

    // A game runs (not between games, not paused).
    bool Playing() const { return phase_ == TPhase::Playing && !paused_; }
    bool Paused() const { return paused_; }
    std::int32_t Games() const { return games_; }
    std::int32_t Level() const { return level_; }
    // The rows both wells cleared this game.
    std::int32_t Lines() const { return lines_; }
    // The seed of the game being played.
    std::int32_t Seed() const { return seed_; }
    // A computer seat's well, none for a person's seat.
    const QuadrelModel::TOwnWell* ComputerWell(std::int32_t seat) const;
    // Milliseconds between a computer seat's moves at a level.
    static std::int32_t MoveMs(std::int32_t level);

private:
    enum class TPhase { Waiting, Playing, Between, Done };
    struct TComputer;

    static bool Valid(std::int32_t seat) { return seat == 1 || seat == 2; }
    static std::size_t Slot(std::int32_t seat) { return static_cast<std::size_t>(seat - 1); }
    static std::int32_t Other(std::int32_t seat) { return 3 - seat; }
    bool Person(std::int32_t seat) const { return present_[Slot(seat)] && !computer_[Slot(seat)]; }
    void To(TOutList& out, std::int32_t seat, const std::string& payload) const;
    void ToPersons(TOutList& out, const std::string& payload) const;

    void NewGame(TOutList& out);
    void FromWell(TOutList& out, std::int32_t seat, std::string_view payload);
    void GarbageTo(TOutList& out, std::int32_t seat);
    void LevelUp(TOutList& out);
    void EndGame(TOutList& out, std::int32_t loser);
    void EndPause(TOutList& out);
    void Close(TOutList& out);
    // What the computer seats' wells sent, handled in order until none is left.
    void Drain(TOutList& out);
    void PlayComputer(TComputer& c, std::int32_t ms, TOutList& out);
    void ComputerMove(TComputer& c);

    std::int32_t matchlength_;
    std::int32_t seed_;
    std::mt19937 random_;
    std::array<std::string, 2> names_;
    std::array<bool, 2> computer_{};
    std::array<bool, 2> present_{true, true};
    std::array<std::int32_t, 2> wins_{};
    std::array<bool, 2> ready_{};
    std::array<std::int32_t, 2> rows_{};
    std::array<std::int32_t, 2> pausesLeft_{PausesPerSeat, PausesPerSeat};
    std::array<std::unique_ptr<TComputer>, 2> computers_;
    std::deque<std::pair<std::int32_t, std::string>> fromComputers_;
    TPhase phase_ = TPhase::Waiting;
    bool matchDecided_ = false;
    bool paused_ = false;
    std::int32_t pausedMs_ = 0;
    std::int32_t level_ = 1;
    std::int32_t lines_ = 0;
    std::int32_t games_ = 0;
};
