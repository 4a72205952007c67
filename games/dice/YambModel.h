#pragma once
#include "games/dice/DiceModel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Yamb with six dice: four columns of 19 rows a player (down, free, up and called), the
// score of every row, which cell may be written now, the call, and the automatic player
// whose choices are four tables of cells. Nothing here draws or waits.
namespace YambModel {

inline constexpr std::int32_t Columns = 4;
inline constexpr std::int32_t RowCount = 19;
inline constexpr std::int32_t DiceCount = 6;
inline constexpr std::int32_t UpperSumRow = 7;
inline constexpr std::int32_t BonusRow = 8;
inline constexpr std::int32_t MaxRow = 9;
inline constexpr std::int32_t MinRow = 10;
inline constexpr std::int32_t DifferenceRow = 11;
inline constexpr std::int32_t YambRow = 17;
inline constexpr std::int32_t LowerSumRow = 18;
inline constexpr std::int32_t TotalRow = 19;
inline constexpr std::int32_t DownColumn = 1;
inline constexpr std::int32_t FreeColumn = 2;
inline constexpr std::int32_t UpColumn = 3;
inline constexpr std::int32_t CallColumn = 4;
inline constexpr std::int32_t BonusThreshold = 63;
inline constexpr std::int32_t BonusValue = 30;
inline constexpr std::int32_t RollsPerTurn = 3;
// No row called this turn.
inline constexpr std::int32_t NoCall = -1;

using TDiceValues = std::array<std::int32_t, DiceCount>;

// Rows the sheet works out itself (7, 8, 11, 18, 19).
bool IsComputedRow(std::int32_t row);
// A row a player writes, so one a call may name.
bool IsCallableRow(std::int32_t row);
// The row's score for the dice, the same in every column; 0 for the computed rows and
// anything out of range.
std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> dice);

class TSheet {
public:
    TSheet() { Reset(); }

    void Reset();
    bool CellFree(std::int32_t column, std::int32_t row) const;
    const DiceModel::TSheetCell& Cell(std::int32_t column, std::int32_t row) const;
    std::int32_t Value(std::int32_t column, std::int32_t row) const { return Cell(column, row).Value; }
    // Writes the cell and marks it filled; anything out of range is ignored.
    void SetValue(std::int32_t column, std::int32_t row, std::int32_t value);
    // Gives a computed cell (the bonus, the difference) its value once.
    void Decide(std::int32_t column, std::int32_t row, std::int32_t value);
    bool Decided(std::int32_t column, std::int32_t row) const { return Cell(column, row).Decided; }

    // The sums and totals from the cells written so far.
    void Update();
    std::string CellText(std::int32_t column, std::int32_t row) const;

    std::int32_t UpperFilled(std::int32_t column) const;
    std::int32_t UpperSum(std::int32_t column) const;
    // Rows 1, 9 and 10 are written, so the difference is known.
    bool DifferenceKnown(std::int32_t column) const;
    std::int32_t Difference(std::int32_t column) const;
    std::int32_t ColumnTotal(std::int32_t column) const { return Value(column, TotalRow); }
    std::int32_t Total() const;
    // Every cell of columns 1..3 is written.
    bool OpenColumnsFull() const;
    bool Full() const;

    friend bool operator==(const TSheet&, const TSheet&) = default;

private:
    DiceModel::TColumnCells<Columns, RowCount> cells_;
};

// The cell may be written now: it is free and, with a call, it is the called cell;
// without one, column 1 needs every row above written, column 3 every row below, column
// 4 exactly one roll made (writing it then means calling it).
bool CellAllowed(const TSheet& sheet, std::int32_t column, std::int32_t row, std::int32_t calledRow,
                 std::int32_t rolls);
// After the first roll with columns 1..3 full and no call, the player must call before
// rolling again.
bool NeedToCall(const TSheet& sheet, std::int32_t calledRow, std::int32_t rolls);

using TScoreMessage = DiceModel::TColumnScore;

struct TScoreResult {
    std::int32_t Score = 0;
    bool YambSound = false;
    // The bonus and the difference when this score decides them, then the cell itself.
    std::vector<TScoreMessage> Messages;
};

// Writes the cell's score and decides the column's bonus and difference when this score
// settles them. A cell that is not free changes nothing.
TScoreResult ScoreRow(TSheet& sheet, std::int32_t column, std::int32_t row, std::span<const std::int32_t> dice,
                      bool automatic);

// ---- The automatic player ----

using TCell = DiceModel::TColumnCell;

// One entry of the player's tables: a cell and the score it needs.
struct TListEntry {
    enum class TKind { Above, Between, Any };
    std::int32_t Pass = 0;
    TCell Cell;
    TKind Kind = TKind::Any;
    std::int32_t Low = 0, High = 0;
};

// The four tables: A aims, B calls, C writes, D writes when nothing in C fits.
enum class TList { A, B, C, D };
const std::vector<TListEntry>& List(TList list);
// The first entry of the pass that is allowed now and whose condition the dice meet.
std::optional<TCell> FirstMatch(TList list, std::int32_t pass, const TSheet& sheet, std::span<const std::int32_t> dice,
                                std::int32_t calledRow, std::int32_t rolls);

// The cell to roll for, and the row to call on the way (0: no call).
struct TTarget {
    bool Found = false;
    TCell Cell;
    std::int32_t Call = 0;
};
TTarget ChooseTarget(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t calledRow,
                     std::int32_t rolls);
std::array<bool, DiceCount> HoldForRow(std::int32_t row, std::span<const std::int32_t> dice);
// The cell the turn writes; none only when nothing may be written.
TCell ChooseFinalCell(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t calledRow,
                      std::int32_t rolls);

// After a roll: a call to make, the holds to set, and whether (and where) to write.
struct TAutoMove {
    std::int32_t Call = 0;
    std::array<bool, DiceCount> Hold{};
    bool Score = false;
    TCell Cell;
};
TAutoMove AutoMove(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t calledRow,
                   std::int32_t rolls);

// A whole turn of the automatic player, every free die getting a face from the generator
// in die order.
struct TTurn {
    std::int32_t Rolls = 0;
    std::int32_t Call = 0;
    TCell Cell;
    TScoreResult Result;
};
TTurn PlayAutomaticTurn(TSheet& sheet, TDiceValues& dice, TGameRandom& random);

}  // namespace YambModel
