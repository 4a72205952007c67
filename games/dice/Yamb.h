#pragma once
#include "games/dice/DiceGame.h"
#include "games/dice/YambModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class TMyImage;
class TText;

// A seat of Yamb: its four columns (the rules in YambModel), each cell's label and the
// image that marks it writable after my roll.
class TYambPlayer : public TColumnSheetPlayer<YambModel::TSheet, YambModel::Columns, YambModel::RowCount> {
public:
    TYambPlayer() = default;
    ~TYambPlayer() override;

    std::array<std::array<TMyImage*, YambModel::RowCount + 1>, YambModel::Columns + 1> Locks{};
};

// Yamb, game 10: six dice, two players, four columns of 19 rows each, written from the top
// down, in any order, from the bottom up, and only on a call made right after the first
// roll. The newer form of the family (one banner, a sliding seat marker, one message for
// a roll's values, the table's seed behind every draw), with the call (225) and an
// automatic player that follows four tables of cells.
class TYamb : public TColumnSheetGame<TYambPlayer, YambModel::RowCount> {
public:
    static constexpr std::int32_t Number = 10;
    static constexpr std::int32_t SeatCount = 2;
    // A call made, the third roll leaves the user this long before the called cell is
    // written for him.
    static constexpr std::int32_t CallTimeoutMs = 2000;

    explicit TYamb(const TGameParams& params);

    void BuildGameScreen() override;

    struct TGeometry {
        std::int32_t Left = 0, Top = 0, RowHeight = 10, ColumnWidth = 10, TextOffset = 0;
        // The x of each seat's first column (index = seat).
        std::array<std::int32_t, SeatCount + 1> SeatX{};
        // The call header: its x for each seat, and its y.
        std::array<std::int32_t, SeatCount + 1> HeaderX{};
        std::int32_t HeaderY = 0;
    };
    const TGeometry& Geometry() const { return geometry_; }
    // The middle of a seat's cell, in window coordinates.
    std::pair<std::int32_t, std::int32_t> CellCentre(std::int32_t seat, std::int32_t column, std::int32_t row) const;
    std::int32_t MarkerX(std::int32_t seat) const override;

    // The row called this turn (YambModel::NoCall: none): column 4 of that row is the only
    // cell the turn may write.
    std::int32_t CalledRow = YambModel::NoCall;
    // The call: the marker at the row of the seat on turn, the message out.
    void MakeCall(std::int32_t row);
    // My cell may be written now.
    bool MyCellAllowed(std::int32_t column, std::int32_t row) const;

    TMyImage* CallHeader = nullptr;
    TMyImage* CalledMarker = nullptr;
    TMyTimer* CallTimer = nullptr;

protected:
    ~TYamb() override;

    void StopOwnTimers() override;

    void LayoutSheet() override;
    // Cells are numbered column by column: (column - 1) * 19 + row.
    std::int32_t ScoreOf(std::int32_t cell) const override;
    // For my seat: the cell may be written now.
    bool RowFree(std::int32_t seat, std::int32_t cell) const override;
    // A cell that may not be written now reads as written: no preview, no click.
    std::int32_t SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const override;
    void UpdateSheet(std::int32_t seat) override;
    void ScoreRow(std::int32_t seat, std::int32_t cell, bool automatic) override;
    void SetCellValue(std::int32_t seat, std::int32_t column, std::int32_t row, std::int32_t value) override;
    // No cell of mine is marked writable afterwards.
    void ResetSheets() override;
    // A turn begins without a call.
    void MarkTurn(std::int32_t seat) override;
    void AutoMove() override;
    DiceMessages::TLimits Limits() const override;
    std::unique_ptr<TGameTable> MakeTestTable() override;

    bool HandleOwnMessage(std::string_view payload) override;
    bool RollAllowed() override;
    void AfterRoll(bool mine, bool automatic) override;
    void SheetHovered(std::int32_t cell, bool filled) override;
    bool SheetClick(std::int32_t cell) override;

private:
    void CallTimeout();
    // My cells' marks: on the cells I may write now, or (Off) on none.
    void UpdateLocks(bool off = false);
    void PlaceCalledMarker(std::int32_t seat, std::int32_t row);
    void ClearCall();

    TGeometry geometry_;
};
