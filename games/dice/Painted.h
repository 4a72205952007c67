#pragma once
#include "games/dice/PaintedModel.h"
#include "games/dice/RowSheetGame.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Painted {

// A seat of Painted: its 25-row sheet (the rules in PaintedModel) and the labels of its
// column.
using TPlayer = TRowSheetPlayerOf<PaintedModel::TSheet>;

// The die of Painted: the family's die with its colour from the die's own table.
using TDice = TDiceDie;

}  // namespace Painted

// Painted, game 5: five dice painted in five colours, up to four players, 25 rows a sheet
// with a colour section, two bonuses and the extra Yatzy. There is no automatic player:
// the table plays its computer seats itself.
class TPainted : public TRowSheetGame {
public:
    static constexpr std::int32_t Number = 5;

    explicit TPainted(const TGameParams& params);

    Painted::TPlayer* Seat(std::int32_t seat) const;

protected:
    ~TPainted() override = default;

    std::int32_t ScoreOf(std::int32_t row) const override;
    void ScoreRow(std::int32_t seat, std::int32_t row, bool automatic) override;
    void SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) override;
    // Never asked: the game refuses message 224.
    void AutoMove() override {}
    DiceMessages::TLimits Limits() const override;
    std::unique_ptr<TGameTable> MakeTestTable() override;
};
