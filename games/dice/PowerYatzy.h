#pragma once
#include "games/dice/DiceGame.h"
#include "games/dice/PowerYatzyModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class TMyImage;
class TText;

// A seat of PowerYatzy: its 24 rows (the rules in PowerYatzyModel), each with a score,
// a multiplier and a product cell.
class TPowerYatzyPlayer : public TDicePlayer {
public:
    TPowerYatzyPlayer() = default;
    ~TPowerYatzyPlayer() override;

    void ResetSheet() override { Sheet.Reset(); }

    PowerYatzyModel::TSheet Sheet;
    // Indexed by row, 1-based.
    std::array<TText*, PowerYatzyModel::RowCount + 1> ScoreCells{}, MultiplierCells{}, ProductCells{};
};

// PowerYatzy, game 11: two players, five dice and the power die. The power die's face
// multiplies the row written, a 4 ends the turn's rolling at once and a 5 on the third roll
// grants a fourth. The newer form of the family: texts in the game's own section, one
// banner, a seat marker that slides to the seat on turn, a roll's values in one message
// and dice rolled by the game's own generator from the table's seed.
class TPowerYatzy : public TDiceGame {
public:
    static constexpr std::int32_t Number = 11;
    static constexpr std::int32_t SeatCount = 2;
    // The power die blinks this long after a 4 ends a person's rolling early, then
    // toggles this often, this many times.
    static constexpr std::int32_t BlinkDelayMs = 1000, BlinkStepMs = 500, BlinkToggles = 8;

    explicit TPowerYatzy(const TGameParams& params);

    void BuildGameScreen() override;

    TPowerYatzyPlayer* Seat(std::int32_t seat) const;
    TDiceDie* PowerDie() const { return Die(PowerYatzyModel::PowerDie); }
    struct TGeometry {
        std::int32_t NamesX = 0, CellWidth = 10, RowHeight = 10;
        std::array<std::int32_t, SeatCount + 1> SeatX{};
        // Top of each row, 1-based.
        std::array<std::int32_t, PowerYatzyModel::RowCount + 1> RowTop{};
        // The seat marker's start and each seat's "Selected" x.
        std::int32_t MarkerY = 0;
        std::array<std::int32_t, SeatCount + 1> MarkerSeatX{};
    };
    const TGeometry& Geometry() const { return geometry_; }
    // The middle of a seat's cell (0 score, 1 multiplier, 2 product) in a row.
    std::pair<std::int32_t, std::int32_t> CellCentre(std::int32_t seat, std::int32_t row, std::int32_t cell = 0) const;
    std::int32_t MarkerX(std::int32_t seat) const override;

    std::array<TText*, PowerYatzyModel::RowCount + 1> RowNames{};
    // The power indicator: shown while the power die is held on a 5 or a fourth roll is
    // granted; frame 2 once it is made.
    TMyimagelist* PowerIndicator = nullptr;
    TMyTimer* BlinkTimer = nullptr;
    std::int32_t BlinkTicks = 0;

protected:
    ~TPowerYatzy() override;

    void StopOwnTimers() override;

    void LayoutSheet() override;
    std::int32_t ScoreOf(std::int32_t row) const override;
    bool RowFree(std::int32_t seat, std::int32_t row) const override;
    std::int32_t SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const override;
    void UpdateSheet(std::int32_t seat) override;
    void ShowPreview(std::int32_t row, const std::string& text) override;
    void ScoreRow(std::int32_t seat, std::int32_t row, bool automatic) override;
    void SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) override;
    void SetMultipliedValue(std::int32_t seat, std::int32_t row, std::int32_t multiplier, std::int32_t value) override;
    // A turn begins with the power indicator off.
    void MarkTurn(std::int32_t seat) override;
    void AutoMove() override;
    DiceMessages::TLimits Limits() const override;
    std::unique_ptr<TGameTable> MakeTestTable() override;

    // A person may roll until the power die or the rolls made end the turn's rolling.
    bool RollAllowed() override;
    void AfterRoll(bool mine, bool automatic) override;
    void DieClicked(TDiceDie& die) override;
    bool HandleOwnMessage(std::string_view payload) override;

private:
    bool RollingOver() const;
    std::int32_t Power() const;
    void BlinkStep();
    void StopBlinking();

    TGeometry geometry_;
};
