#pragma once
#include "games/board/ArcadeTable.h"
#include "games/board/PuzzleModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

// A bubble-shooter table as the side that runs it keeps it, for two seats. It passes each
// seat's shots (140) and placed garbage (142) to the other seat, and hands every bubble that
// fell off a field (141) to the other as garbage. The speed rises to level 2 after 90
// seconds of a game and to 3 after 180 (56); when a field overflows (21) the other seat wins
// the game: both get the games won, the match length and a new seed (22, 168). Each seat
// may pause twice a table: the
// other seat pauses too, and the table stands still for the minute a pause lasts. A computer
// seat plays its own field with the same rules as a client, a shot at a random aim every
// 2.4, 1.6 or 1 s for the level the person chose (1 easy .. 3 hard). A lobby server runs one
// per table; the offline game runs one inside the client.
class TPuzzleTable : public TArcadeTable {
public:
    static constexpr std::int32_t PauseMs = PuzzleModel::kPauseSeconds * 1000;
    // Playing time after which the speed goes up a level.
    static constexpr std::int32_t LevelMs = 90000;
    // The step of the clock a lobby gives the table.
    static constexpr std::int32_t ClockMs = 50;

    TPuzzleTable(std::int32_t matchlength, std::uint32_t seed);
    ~TPuzzleTable() override;

    // A game runs (not between games, not paused).
    bool Playing() const { return phase_ == TPhase::Playing && pausedMs_ < 0; }
    bool Paused() const { return phase_ == TPhase::Playing && pausedMs_ >= 0; }
    // The speed level of the game being played.
    std::int32_t Level() const { return level_; }
    // A computer seat's field, none for a person's seat.
    const PuzzleModel::TField* ComputerField(std::int32_t seat) const;
    // Milliseconds between a computer seat's shots at a level.
    static std::int32_t ShotMs(std::int32_t level);
    // The field a computer seat plays on (the demo's layout).
    static PuzzleModel::TGeometry ComputerGeometry();
    static PuzzleModel::TLauncher ComputerLauncher();

protected:
    void ComputerChanged(std::int32_t seat, bool computer) override;
    void GameBegins(TOutList& out) override;
    void ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) override;
    void Play(std::int32_t ms, TOutList& out) override;
    void GameDecided(std::uint32_t seed) override;

private:
    struct TComputer;

    // What a seat's field says: relayed, or the game's end.
    void FromField(TOutList& out, std::int32_t seat, std::string_view payload);
    void PlayComputer(TComputer& c, std::int32_t seat, std::int32_t ms, TOutList& out);
    // What a computer seat's field sent, relayed in order.
    void DrainComputer(TOutList& out, std::int32_t seat);

    std::array<std::int32_t, 2> pausesLeft_{PuzzleModel::kPausesPerTable, PuzzleModel::kPausesPerTable};
    std::array<std::unique_ptr<TComputer>, 2> computers_;
    // -1: not paused.
    std::int32_t pausedMs_ = -1;
    std::int32_t playedMs_ = 0;
    std::int32_t level_ = 1;
    std::uint32_t seed_;
};
