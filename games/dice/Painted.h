#pragma once
#include "games/dice/DiceGame.h"
#include "games/dice/PaintedModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TMyImage;
class TText;

namespace Painted {

// A seat of Painted: its 25-row sheet (the rules in PaintedModel), the labels of its
// column, its rounds won and its turn bar.
class TPlayer : public TBasePlayer {
public:
    TPlayer() = default;
    ~TPlayer() override;

    PaintedModel::TSheet Sheet;
    std::array<TText*, PaintedModel::RowCount + 1> Cells{};
    TText* NameLabel = nullptr;
    TText* PointLabel = nullptr;
    TMyImage* TurnBar = nullptr;
    std::int32_t RoundsWon = 0;
};

// The die of Painted: the family's die with its colour from the die's own table.
using TDice = TDiceDie;

}  // namespace Painted

// Painted, game 5: five dice painted in five colours, up to four players, 25 rows a sheet
// with a colour section, two bonuses and the extra Yatzy. There is no automatic player:
// the table plays its computer seats itself.
class TPainted : public TDiceGame {
public:
    static constexpr std::int32_t Number = 5;

    explicit TPainted(const TGameParams& params);

    void BuildGameScreen() override;

    Painted::TPlayer* Seat(std::int32_t seat) const;
    struct TGeometry {
        std::int32_t Left = 0, Top = 0, TitleHeight = 10, RowHeight = 10, NameWidth = 10, MaxWidth = 10,
                     PlayerWidth = 10, TextOffset = 0;
        // Top of each row (index = row; one past the last: the sheet's bottom).
        std::array<std::int32_t, PaintedModel::RowCount + 2> RowTop{};
    };
    const TGeometry& Geometry() const { return geometry_; }
    // The middle of a row's cell in a seat's column, in window coordinates.
    std::pair<std::int32_t, std::int32_t> CellCentre(std::int32_t seat, std::int32_t row) const;

    TText* TitleLabel = nullptr;
    TText* MatchLabel = nullptr;
    std::array<TText*, PaintedModel::RowCount + 1> RowNames{};
    std::array<TText*, PaintedModel::RowCount + 1> RowMaxima{};

protected:
    ~TPainted() override;

    void LayoutSheet() override;
    std::int32_t ScoreOf(std::int32_t row) const override;
    bool RowFree(std::int32_t seat, std::int32_t row) const override;
    std::int32_t SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const override;
    void UpdateSheet(std::int32_t seat) override;
    void ShowPreview(std::int32_t row, const std::string& text) override;
    void ScoreRow(std::int32_t seat, std::int32_t row, bool automatic) override;
    void SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) override;
    void ResetSheets() override;
    void MarkTurn(std::int32_t seat) override;
    void RoundWon(std::int32_t seat) override;
    // Never asked: the game refuses message 224.
    void AutoMove() override {}
    DiceMessages::TLimits Limits() const override;
    std::unique_ptr<TDiceTable> MakeTestTable() override;

private:
    TGeometry geometry_;
};
