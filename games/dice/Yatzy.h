#pragma once
#include "games/dice/DiceGame.h"
#include "games/dice/YatzyModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TMyImage;
class TText;

namespace Yatzy {

// A seat of Yatzy: its sheet (the rules in YatzyModel), the labels of its column, its
// rounds won and its turn bar.
class TPlayer : public TBasePlayer {
public:
    TPlayer() = default;
    ~TPlayer() override;

    YatzyModel::TSheet Sheet;
    // Index = row; none for seats beyond the sheet's four columns.
    std::array<TText*, YatzyModel::RowCount + 1> Cells{};
    TText* NameLabel = nullptr;
    TText* PointLabel = nullptr;
    TMyImage* TurnBar = nullptr;
    std::int32_t RoundsWon = 0;
};

// The die of Yatzy: the family's die as it stands.
using TDice = TDiceDie;

}  // namespace Yatzy

// Yatzy, game 4: six dice, up to four players, 21 rows a sheet. The family does the
// turns, rolls, holds and messages; this adds the sheet's layout and texts, the rows'
// scores with the bonus, and the automatic player's moves.
class TYatzy : public TDiceGame {
public:
    static constexpr std::int32_t Number = 4;

    explicit TYatzy(const TGameParams& params);

    void BuildGameScreen() override;

    Yatzy::TPlayer* Seat(std::int32_t seat) const;
    // The sheet's geometry from the layout: left, top, title height, row height and the
    // widths of the name, maximum and player columns.
    struct TGeometry {
        std::int32_t Left = 0, Top = 0, TitleHeight = 10, RowHeight = 10, NameWidth = 10, MaxWidth = 10,
                     PlayerWidth = 10, TextOffset = 0;
        // Top and height of each row (index = row).
        std::array<std::int32_t, YatzyModel::RowCount + 2> RowTop{}, RowHeightOf{};
    };
    const TGeometry& Geometry() const { return geometry_; }
    // The middle of a row's cell in a seat's column, in window coordinates: where a click
    // writes it.
    std::pair<std::int32_t, std::int32_t> CellCentre(std::int32_t seat, std::int32_t row) const;

    TText* TitleLabel = nullptr;
    TText* MatchLabel = nullptr;
    std::array<TText*, YatzyModel::RowCount + 1> RowNames{};
    std::array<TText*, YatzyModel::RowCount + 1> RowMaxima{};

protected:
    ~TYatzy() override;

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
    void AutoMove() override;
    DiceMessages::TLimits Limits() const override;
    std::unique_ptr<TDiceTable> MakeTestTable() override;

private:
    TGeometry geometry_;
};
