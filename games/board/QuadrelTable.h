#pragma once
#include "games/board/ArcadeTable.h"
#include "games/board/QuadrelModel.h"
#include "games/board/rmar.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

// A falling-blocks table as the side that runs it keeps it, for two seats. It passes each
// seat's well messages to the other, sends garbage rows when a piece clears two rows or
// more (one for two, two for three, four for four), a level-up to both wells every 20 rows
// the two wells clear together, and the result of each game with a new seed when a well is
// full.
// Each seat may pause three times a table; a pause ends when both seats are ready, when a
// seat resumes, or after two minutes. A computer seat plays its own well with the same
// rules as a client, at the pace of the level the person chose (1 easy .. 3 hard). A lobby
// server runs one per table; the offline game runs one inside the client.
class TQuadrelTable : public TArcadeTable {
public:
    static constexpr std::int32_t PausesPerSeat = 3;
    static constexpr std::int32_t PauseMs = 120000;
    static constexpr std::int32_t TickMs = 30;
    static constexpr std::int32_t PositionMs = 1000;

    // Seed: what the seats' clients were given, so a computer seat draws the pieces they draw.
    TQuadrelTable(std::int32_t matchlength, std::int32_t seed);
    ~TQuadrelTable() override;

    // A game runs (not between games, not paused).
    bool Playing() const { return phase_ == TPhase::Playing && !paused_; }
    bool Paused() const { return paused_; }
    // The level the person chose: the computer's pace.
    std::int32_t Level() const { return ChosenLevel(); }
    // The rows both wells cleared this game.
    std::int32_t Lines() const { return lines_; }
    // The seed of the game being played.
    std::int32_t Seed() const { return seed_; }
    // A computer seat's well, none for a person's seat.
    const QuadrelModel::TOwnWell* ComputerWell(std::int32_t seat) const;
    // Milliseconds between a computer seat's moves at a level.
    static std::int32_t MoveMs(std::int32_t level);

protected:
    void ComputerChanged(std::int32_t seat, bool computer) override;
    void GameBegins(TOutList& out) override;
    void ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) override;
    void Play(std::int32_t ms, TOutList& out) override;
    void GameDecided(std::uint32_t seed) override;
    void Closing() override { fromComputers_.clear(); }

private:
    struct TComputer;

    void FromWell(TOutList& out, std::int32_t seat, std::string_view payload);
    void GarbageTo(TOutList& out, std::int32_t seat);
    void LevelUp(TOutList& out);
    void EndPause(TOutList& out);
    // What the computer seats' wells sent, handled in order until none is left.
    void Drain(TOutList& out);
    void PlayComputer(TComputer& c, std::int32_t ms, TOutList& out);
    void ComputerMove(TComputer& c);

    std::int32_t seed_;
    std::array<std::int32_t, 2> rows_{};
    std::array<std::int32_t, 2> pausesLeft_{PausesPerSeat, PausesPerSeat};
    std::array<std::unique_ptr<TComputer>, 2> computers_;
    std::deque<std::pair<std::int32_t, std::string>> fromComputers_;
    bool paused_ = false;
    std::int32_t pausedMs_ = 0;
    std::int32_t lines_ = 0;
};
