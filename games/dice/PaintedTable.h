#pragma once
#include "games/dice/DiceTable.h"
#include "games/dice/PaintedModel.h"

// A Painted table: up to four seats with a 25-row sheet each. The game has no automatic
// player, so the table plays its computer seats itself: one roll, and the first free row.
class TPaintedTable : public TDiceSheetTable<PaintedModel::TSheet> {
public:
    TPaintedTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    static const DiceMessages::TLimits& Limits(std::int32_t players);

protected:
    const DiceMessages::TLimits& Limits() const override { return Limits(Players()); }
    TScored Score(std::int32_t seat, const DiceMessages::TMessage& m) override;
    void PlayComputerTurn(TOutList& out) override;
    bool AsksForAutomaticTurns() const override { return false; }
};
