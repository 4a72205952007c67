#pragma once
#include "games/dice/DiceModel.h"
#include "games/dice/YatzyModel.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// TripleYatzy: Yatzy's 21 rows in three columns a player, column k counting k times the
// Yatzy score, a bonus a column, and the automatic player that aims at a cell. The rows'
// scores are Yatzy's own (YatzyModel); nothing here draws or waits.
namespace TripleYatzyModel {

inline constexpr std::int32_t Columns = 3;
inline constexpr std::int32_t RowCount = YatzyModel::RowCount;
inline constexpr std::int32_t DiceCount = YatzyModel::DiceCount;
inline constexpr std::int32_t UpperSumRow = YatzyModel::UpperSumRow;
inline constexpr std::int32_t BonusRow = YatzyModel::BonusRow;
inline constexpr std::int32_t YatzyRow = YatzyModel::YatzyRow;
inline constexpr std::int32_t TotalRow = YatzyModel::TotalRow;
inline constexpr std::int32_t RollsPerTurn = 3;

using TDiceValues = YatzyModel::TDiceValues;

// Column K's score of Row for the dice: K times Yatzy's; 0 for the computed rows and
// anything out of range.
std::int32_t ScoreOf(std::int32_t column, std::int32_t row, std::span<const std::int32_t> dice);
// A column's bonus threshold and value: 84 and 50, times the column.
std::int32_t BonusThreshold(std::int32_t column);
std::int32_t BonusValue(std::int32_t column);

// One player's three columns. Columns 1..3, rows 1..21; the computed rows 7, 8 and 21
// count as filled from the start.
class TSheet {
public:
    TSheet() { Reset(); }

    void Reset();
    bool CellFree(std::int32_t column, std::int32_t row) const;
    // Some column has the row free.
    bool RowFree(std::int32_t row) const;
    const DiceModel::TSheetCell& Cell(std::int32_t column, std::int32_t row) const;
    std::int32_t Value(std::int32_t column, std::int32_t row) const { return Cell(column, row).Value; }
    // Writes the cell and marks it filled; anything out of range is ignored.
    void SetValue(std::int32_t column, std::int32_t row, std::int32_t value);
    void DecideBonus(std::int32_t column, std::int32_t value);
    bool BonusDecided(std::int32_t column) const { return Cell(column, BonusRow).Decided; }

    void Update();
    std::string CellText(std::int32_t column, std::int32_t row) const;

    std::int32_t UpperFilled(std::int32_t column) const;
    std::int32_t UpperSum(std::int32_t column) const;
    std::int32_t ColumnTotal(std::int32_t column) const { return Value(column, TotalRow); }
    // The three column totals added up.
    std::int32_t Total() const;
    bool Full() const;

    friend bool operator==(const TSheet&, const TSheet&) = default;

private:
    DiceModel::TColumnCells<Columns, RowCount> cells_;
};

using TScoreMessage = DiceModel::TColumnScore;
// The column's bonus, when this score decides it, then the cell.
using TScoreResult = DiceModel::TScoreResultOf<TScoreMessage>;

// Writes the cell's score for the dice and decides the column's bonus once its six upper
// rows are all written. A cell that is not free changes nothing.
TScoreResult ScoreRow(TSheet& sheet, std::int32_t column, std::int32_t row, std::span<const std::int32_t> dice,
                      bool automatic);

// ---- The automatic player ----

using TCell = DiceModel::TColumnCell;

// What a row aims at with the dice on the table, and the dice to hold for it.
struct TAim {
    std::int32_t Aim = 0;
    std::array<bool, DiceCount> Hold{};
};
// The estimate of one row (1..6, 9..20), the same in every column.
TAim AimOf(std::int32_t row, std::span<const std::int32_t> dice);
// The cell to roll for: the free cell of the highest aim, or the face of four dice or more.
TCell ChooseTarget(const TSheet& sheet, std::span<const std::int32_t> dice);
// The dice to hold for a target: its hold set, or every die of the highest face present
// when the set is empty.
std::array<bool, DiceCount> HoldForTarget(const TCell& target, std::span<const std::int32_t> dice);
// The cell the turn writes; none only when the sheet is full.
TCell ChooseFinalCell(const TSheet& sheet, std::span<const std::int32_t> dice);

// After a roll: the holds to set, and whether (and where) to write.
struct TAutoMove {
    std::array<bool, DiceCount> Hold{};
    bool Score = false;
    TCell Cell;
};
TAutoMove AutoMove(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls);

// A whole turn of the automatic player: every free die gets a face from the generator in
// die order. The result is the score written.
struct TTurn {
    std::int32_t Rolls = 0;
    TCell Cell;
    TScoreResult Result;
};
TTurn PlayAutomaticTurn(TSheet& sheet, TDiceValues& dice, TGameRandom& random);

}  // namespace TripleYatzyModel
