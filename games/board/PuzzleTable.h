#pragma once
#include "games/board/PuzzleModel.h"
#include "games/dice/DiceTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

// A bubble-shooter table as the side that runs it keeps it, for two seats. It starts each
// game when every person at it is ready, passes each seat's shots (140) and placed garbage
// (142) to the other seat, and hands every bubble that fell off a field (141) to the other
// as garbage. The speed rises to level 2 after 90 seconds of a game and to 3 after 180 (56);
// when a field overflows (21) the other seat wins the game: both get the games won, the match
// length and a new seed (22, 168), and once a seat has won the match length of games and the
// persons have seen the result the table closes (21). Each seat may pause twice a table: the
// other seat pauses too, and the table stands still for the minute a pause lasts. A computer
// seat plays its own field with the same rules as a client, a shot at a random aim every
// 2.4, 1.6 or 1 s for the level the person chose (1 easy .. 3 hard). A lobby server runs one
// per table; the offline game runs one inside the client.
class TPuzzleTable : public TDiceTable {
public:
    static constexpr std::int32_t PauseMs = PuzzleModel::kPauseSeconds * 1000;
    // Playing time after which the speed goes up a level.
    static constexpr std::int32_t LevelMs = 90000;
    // The step of the clock a lobby gives the table.
    static constexpr std::int32_t ClockMs = 50;

    TPuzzleTable(std::int32_t matchlength, std::uint32_t seed);
    ~TPuzzleTable() override;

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
    bool Playing() const { return phase_ == TPhase::Playing && pausedMs_ < 0; }
    bool Paused() const { return phase_ == TPhase::Playing && pausedMs_ >= 0; }
    std::int32_t Games() const { return games_; }
    // The level the person chose: the computer's pace.
    std::int32_t ChosenLevel() const { return chosen_; }
    // The speed level of the game being played.
    std::int32_t Level() const { return level_; }
    // A computer seat's field, none for a person's seat.
    const PuzzleModel::TField* ComputerField(std::int32_t seat) const;
    // Milliseconds between a computer seat's shots at a level.
    static std::int32_t ShotMs(std::int32_t level);
    // The field a computer seat plays on (the demo's layout).
    static PuzzleModel::TGeometry ComputerGeometry();
    static PuzzleModel::TLauncher ComputerLauncher();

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
    // What a seat's field says: relayed, or the game's end.
    void FromField(TOutList& out, std::int32_t seat, std::string_view payload);
    void EndGame(TOutList& out, std::int32_t loser);
    void Close(TOutList& out);
    void PlayComputer(TComputer& c, std::int32_t seat, std::int32_t ms, TOutList& out);
    // What a computer seat's field sent, relayed in order.
    void DrainComputer(TOutList& out, std::int32_t seat);

    std::int32_t matchlength_;
    std::mt19937 random_;
    std::array<std::string, 2> names_;
    std::array<bool, 2> computer_{};
    std::array<bool, 2> present_{true, true};
    std::array<std::int32_t, 2> wins_{};
    std::array<bool, 2> ready_{};
    std::array<std::int32_t, 2> pausesLeft_{PuzzleModel::kPausesPerTable, PuzzleModel::kPausesPerTable};
    std::array<std::unique_ptr<TComputer>, 2> computers_;
    TPhase phase_ = TPhase::Waiting;
    bool matchDecided_ = false;
    // -1: not paused.
    std::int32_t pausedMs_ = -1;
    std::int32_t playedMs_ = 0;
    std::int32_t chosen_ = 1;
    std::int32_t level_ = 1;
    std::int32_t games_ = 0;
    std::uint32_t seed_;
};
