#pragma once
#include "games/dice/DiceGame.h"
#include "games/dice/TripleYatzyModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TText;

// A seat of TripleYatzy: its three columns (the rules in TripleYatzyModel) and their cell
// labels; the name label shows the rounds won.
class TTripleYatzyPlayer
    : public TColumnSheetPlayer<TripleYatzyModel::TSheet, TripleYatzyModel::Columns, TripleYatzyModel::RowCount> {};

// TripleYatzy, game 9: Yatzy's rows for two players in three columns counting once,
// twice and three times. The newer form of the family: texts in the game's own section,
// one banner, a seat marker that slides to the seat on turn, a roll's values in one
// message, dice rolled by the game's own generator from the table's seed, and an
// automatic player that aims at a cell.
class TTripleYatzy : public TColumnSheetGame<TTripleYatzyPlayer, TripleYatzyModel::RowCount> {
public:
    static constexpr std::int32_t Number = 9;
    static constexpr std::int32_t SeatCount = 2;

    explicit TTripleYatzy(const TGameParams& params);

    struct TGeometry {
        std::int32_t Left = 0, Top = 0, TitleHeight = 10, RowHeight = 10, NameWidth = 10, CellWidth = 10,
                     TextOffset = 0;
        std::array<std::int32_t, TripleYatzyModel::RowCount + 2> RowTop{};
    };
    const TGeometry& Geometry() const { return geometry_; }
    // The middle of a seat's cell, in window coordinates.
    std::pair<std::int32_t, std::int32_t> CellCentre(std::int32_t seat, std::int32_t column, std::int32_t row) const;
    std::int32_t MarkerX(std::int32_t seat) const override;

protected:
    ~TTripleYatzy() override = default;

    void LayoutSheet() override;
    // Cells are numbered column by column: (column - 1) * 21 + row.
    std::int32_t ScoreOf(std::int32_t cell) const override;
    bool RowFree(std::int32_t seat, std::int32_t cell) const override;
    std::int32_t SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const override;
    void UpdateSheet(std::int32_t seat) override;
    void ScoreRow(std::int32_t seat, std::int32_t cell, bool automatic) override;
    void SetCellValue(std::int32_t seat, std::int32_t column, std::int32_t row, std::int32_t value) override;
    void AutoMove() override;
    DiceMessages::TLimits Limits() const override;
    std::unique_ptr<TGameTable> MakeTestTable() override;

private:
    TGeometry geometry_;
};
