#pragma once
#include "games/common/GameRandom.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>
#include <span>
#include <string>
#include <vector>

// What the dice games share apart from drawing: rolling the free dice, counting the faces
// on the table, picking dice to hold, a score sheet's cells and its texts.
// Plain values only (no painter, no timers), so the games, the tools and the tests use the
// same rules.
namespace DiceModel {

// The most dice a game puts on the table (PowerYatzy's power die included).
inline constexpr std::size_t MaxDice = 6;
inline constexpr std::int32_t Faces = 6;

// The automatic player's roll: the dice not held take new faces, first die first, so that the
// same seed gives the same turn.
void RollFree(std::span<std::int32_t> dice, std::span<const bool> held, TGameRandom& random);

// How many dice show each face: c(f) of the rules. Values outside 1..6 (a die showing
// nothing yet) count nowhere.
class TFaceCounts {
public:
    explicit TFaceCounts(std::span<const std::int32_t> dice);

    // 0 outside 1..6.
    std::int32_t operator[](std::int32_t face) const;
    // The sum of the faces counted.
    std::int32_t Sum() const { return sum_; }
    // The dice counted.
    std::int32_t Dice() const { return dice_; }

    // The highest face shown at least N times, leaving out the faces given (0 = none left
    // out); 0 when there is none.
    std::int32_t HighestAtLeast(std::int32_t n, std::int32_t except1 = 0, std::int32_t except2 = 0) const;
    // The highest face shown exactly N times, leaving out Except; 0 when there is none.
    std::int32_t HighestExactly(std::int32_t n, std::int32_t except = 0) const;
    // The face shown most often, a tie going to the higher face, leaving out Except;
    // 0 when none of the other faces shows.
    std::int32_t MostOften(std::int32_t except = 0) const;
    // The highest face shown; 0 when no die shows one.
    std::int32_t HighestShown() const { return HighestAtLeast(1); }
    // Some face shows at least N times.
    bool AnyAtLeast(std::int32_t n) const { return HighestAtLeast(n) != 0; }
    // The number of faces shown exactly N times.
    std::int32_t FacesExactly(std::int32_t n) const;
    // The number of faces From..To that no die shows.
    std::int32_t Missing(std::int32_t from, std::int32_t to) const;
    // Every face From..To shows.
    bool AllPresent(std::int32_t from, std::int32_t to) const { return Missing(from, to) == 0; }

private:
    std::array<std::int32_t, Faces + 1> count_{};
    std::int32_t sum_ = 0;
    std::int32_t dice_ = 0;
};

// Which dice to hold, marked in die order over the dice on the table.
class THoldMask {
public:
    explicit THoldMask(std::span<const std::int32_t> dice);

    // "K of face F": marks the first dice, in die order, that show F until K of them are
    // marked (dice marked before count toward K).
    void Mark(std::int32_t k, std::int32_t face);
    // Every die showing the face.
    void MarkAll(std::int32_t face);
    // Every die showing From..To.
    void MarkRange(std::int32_t from, std::int32_t to);
    // A full house aimed at: three of the face shown most often, two of the next.
    void MarkFullHouse(const TFaceCounts& counts);

    bool operator[](std::size_t die) const { return die < size_ && marked_[die]; }
    std::size_t Size() const { return size_; }
    std::int32_t Count() const;
    bool All() const { return Count() == static_cast<std::int32_t>(size_); }
    const std::array<bool, MaxDice>& Marks() const { return marked_; }

private:
    std::array<std::int32_t, MaxDice> dice_{};
    std::array<bool, MaxDice> marked_{};
    std::size_t size_ = 0;
};

// The automatic players' "row r > t" on a sheet of one column of rows (TSheet, Rows rows):
// the row is free and its score with the dice counted is more than T (and below Cap).
template <class TSheet, std::int32_t Rows>
class TRowRules {
public:
    template <class TScoreWith>
    TRowRules(const TSheet& sheet, const TFaceCounts& counts, TScoreWith scoreWith,
              std::int32_t cap = std::numeric_limits<std::int32_t>::max())
        : sheet_(sheet), c_(counts), cap_(cap) {
        for (std::int32_t row = 1; row <= Rows; ++row) score_[static_cast<std::size_t>(row)] = scoreWith(row, c_);
    }
    bool Free(std::int32_t row) const { return sheet_.RowFree(row); }
    bool Above(std::int32_t row, std::int32_t t) const {
        const std::int32_t s = score_[static_cast<std::size_t>(row)];
        return Free(row) && s > t && s < cap_;
    }
    // The first (row, threshold) pair that holds; 0 when none.
    std::int32_t First(std::initializer_list<std::pair<std::int32_t, std::int32_t>> list) const {
        for (const auto& [row, t] : list)
            if (Above(row, t)) return row;
        return 0;
    }
    // The first of the rows that is free; 0 when none.
    std::int32_t FirstFree(std::initializer_list<std::int32_t> rows) const {
        for (const std::int32_t row : rows)
            if (Free(row)) return row;
        return 0;
    }
    const TFaceCounts& C() const { return c_; }

protected:
    const TSheet& sheet_;
    TFaceCounts c_;

private:
    std::int32_t cap_;
    std::array<std::int32_t, Rows + 1> score_{};
};

// One cell of a score sheet. Decided marks a bonus cell whose bonus has been given, so it is
// sent once.
struct TSheetCell {
    std::int32_t Value = 0;
    bool Filled = false;
    bool Decided = false;
    friend bool operator==(const TSheetCell&, const TSheetCell&) = default;
};

// A sheet's cells in one column, rows counted from 1. A row out of range reads as an empty
// cell and is never written; the sums, bonuses and totals in it are the game's rule (the
// sheet's Update), written through operator[].
template <std::int32_t Rows>
class TRowCells {
public:
    static constexpr bool ValidRow(std::int32_t row) { return row >= 1 && row <= Rows; }

    // Every cell empty, and the rows the sheet works out itself filled, so that no one can
    // choose them.
    template <class TComputed>
    void Reset(TComputed computed) {
        cells_.fill({});
        for (std::int32_t row = 1; row <= Rows; ++row)
            if (computed(row)) (*this)[row].Filled = true;
    }
    const TSheetCell& Cell(std::int32_t row) const {
        static constexpr TSheetCell none{};
        return ValidRow(row) ? (*this)[row] : none;
    }
    bool Free(std::int32_t row) const { return ValidRow(row) && !(*this)[row].Filled; }
    // Writes the value and marks the row filled; false, and nothing written, out of range.
    bool Write(std::int32_t row, std::int32_t value) {
        if (!ValidRow(row)) return false;
        TSheetCell& cell = (*this)[row];
        cell.Value = value;
        cell.Filled = true;
        return true;
    }
    // Writes a computed row's value once it is decided (a bonus), marked so.
    bool Decide(std::int32_t row, std::int32_t value) {
        if (!ValidRow(row)) return false;
        (*this)[row].Decided = true;
        return Write(row, value);
    }
    // How many of the rows From..To are written, and their values added.
    std::int32_t Filled(std::int32_t from, std::int32_t to) const {
        std::int32_t n = 0;
        for (std::int32_t row = from; row <= to; ++row)
            if (Cell(row).Filled) ++n;
        return n;
    }
    std::int32_t Sum(std::int32_t from, std::int32_t to) const {
        std::int32_t sum = 0;
        for (std::int32_t row = from; row <= to; ++row)
            if (Cell(row).Filled) sum += Cell(row).Value;
        return sum;
    }
    // A row in range, unchecked.
    TSheetCell& operator[](std::int32_t row) { return cells_[static_cast<std::size_t>(row)]; }
    const TSheetCell& operator[](std::int32_t row) const { return cells_[static_cast<std::size_t>(row)]; }

    friend bool operator==(const TRowCells&, const TRowCells&) = default;

private:
    std::array<TSheetCell, Rows + 1> cells_{};
};

// A sheet of one column of rows: TSheet, the game's own sheet, works out the rows it computes
// (Computed: none may choose them) in its Update, run after every change made here.
template <class TSheet, std::int32_t Rows, bool (*Computed)(std::int32_t)>
class TRowSheet {
public:
    void Reset() {
        rows_.Reset(Computed);
        Self().Update();
    }
    // The row lies in 1..Rows and has no score yet.
    bool RowFree(std::int32_t row) const { return rows_.Free(row); }
    // Row 0 and rows beyond the last read as an empty cell.
    const TSheetCell& Cell(std::int32_t row) const { return rows_.Cell(row); }
    std::int32_t Value(std::int32_t row) const { return Cell(row).Value; }
    // Writes the value and marks the row filled (a written row takes the new value), then
    // works out the sums again; rows outside 1..Rows are ignored.
    void SetRowValue(std::int32_t row, std::int32_t value) {
        if (rows_.Write(row, value)) Self().Update();
    }
    // No row is left to write.
    bool Full() const {
        for (std::int32_t row = 1; row <= Rows; ++row)
            if (RowFree(row)) return false;
        return true;
    }

    friend bool operator==(const TRowSheet&, const TRowSheet&) = default;

protected:
    TRowSheet() = default;

    TRowCells<Rows> rows_;

private:
    TSheet& Self() { return static_cast<TSheet&>(*this); }
};

// A sheet's cells in columns, both counted from 1, for the games whose seats write columns:
// a cell out of range reads as an empty one and is never written.
template <std::int32_t Columns, std::int32_t Rows>
class TColumnCells {
public:
    static constexpr bool ValidColumn(std::int32_t column) { return column >= 1 && column <= Columns; }

    template <class TComputed>
    void Reset(TComputed computed) {
        for (TRowCells<Rows>& column : columns_) column.Reset(computed);
    }
    const TSheetCell& Cell(std::int32_t column, std::int32_t row) const {
        static constexpr TSheetCell none{};
        return ValidColumn(column) ? Column(column).Cell(row) : none;
    }
    bool Free(std::int32_t column, std::int32_t row) const { return ValidColumn(column) && Column(column).Free(row); }
    bool Write(std::int32_t column, std::int32_t row, std::int32_t value) {
        return ValidColumn(column) && Column(column).Write(row, value);
    }
    bool Decide(std::int32_t column, std::int32_t row, std::int32_t value) {
        return ValidColumn(column) && Column(column).Decide(row, value);
    }
    // None in a column out of range.
    std::int32_t Filled(std::int32_t column, std::int32_t from, std::int32_t to) const {
        return ValidColumn(column) ? Column(column).Filled(from, to) : 0;
    }
    std::int32_t Sum(std::int32_t column, std::int32_t from, std::int32_t to) const {
        return ValidColumn(column) ? Column(column).Sum(from, to) : 0;
    }
    // A column in range, unchecked.
    TRowCells<Rows>& Column(std::int32_t column) { return columns_[static_cast<std::size_t>(column)]; }
    const TRowCells<Rows>& Column(std::int32_t column) const { return columns_[static_cast<std::size_t>(column)]; }

    friend bool operator==(const TColumnCells&, const TColumnCells&) = default;

private:
    std::array<TRowCells<Rows>, Columns + 1> columns_{};
};

// One score message of a turn, in the order they go out: the row written (with its column,
// on a sheet in columns) and its value.
struct TRowScore {
    std::int32_t Row = 0;
    std::int32_t Value = 0;
    friend bool operator==(const TRowScore&, const TRowScore&) = default;
};
struct TColumnScore {
    std::int32_t Column = 0;
    std::int32_t Row = 0;
    std::int32_t Value = 0;
    friend bool operator==(const TColumnScore&, const TColumnScore&) = default;
};
// A cell of a sheet in columns.
struct TColumnCell {
    std::int32_t Column = 0;
    std::int32_t Row = 0;
    friend bool operator==(const TColumnCell&, const TColumnCell&) = default;
};
// What writing a score did: its points, whether the game plays its Yatzy sound, and the
// messages that go out (what the score decides first, the row or cell itself last).
template <class TMessage>
struct TScoreResultOf {
    std::int32_t Score = 0;
    bool YatzySound = false;
    std::vector<TMessage> Messages;
};

// The upper sum's distance to par: "+ " and the number from 0 up, else "- " and its size.
std::string ParText(std::int32_t difference);
// A cell the player writes: nothing while free, "X" for a written 0, else the number.
std::string CellText(const TSheetCell& cell);

}  // namespace DiceModel
