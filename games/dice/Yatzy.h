#pragma once
#include "games/dice/RowSheetGame.h"
#include "games/dice/YatzyModel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Yatzy {

// A seat of Yatzy: its sheet (the rules in YatzyModel) and the labels of its column.
using TPlayer = TRowSheetPlayerOf<YatzyModel::TSheet>;

// The die of Yatzy: the family's die as it stands.
using TDice = TDiceDie;

}  // namespace Yatzy

// Yatzy, game 4: six dice, up to four players, 21 rows a sheet. The family does the
// turns, rolls, holds and messages, and the sheet's layout; this adds the rows' scores with
// the bonus, and the automatic player's moves.
class TYatzy : public TRowSheetGame {
public:
    static constexpr std::int32_t Number = 4;

    explicit TYatzy(const TGameParams& params);

    Yatzy::TPlayer* Seat(std::int32_t seat) const;

protected:
    ~TYatzy() override = default;

    std::int32_t ScoreOf(std::int32_t row) const override;
    void ScoreRow(std::int32_t seat, std::int32_t row, bool automatic) override;
    void SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) override;
    void AutoMove() override;
    DiceMessages::TLimits Limits() const override;
    std::unique_ptr<TGameTable> MakeTestTable() override;
};
