#pragma once
#include "games/dice/DiceTable.h"
#include "games/dice/PaintedModel.h"

#include <vector>

// A Painted table: up to four seats with a 25-row sheet each. The game has no automatic
// player, so the table plays its computer seats itself: one roll, and the first free row.
class TPaintedTable : public TDiceSeatTable {
public:
    TPaintedTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    const PaintedModel::TSheet& Sheet(std::int32_t seat) const;
    const std::vector<PaintedModel::TSheet>& LastRoundSheets() const { return lastRound_; }

    static const DiceMessages::TLimits& Limits(std::int32_t players);

protected:
    const DiceMessages::TLimits& Limits() const override { return Limits(Players()); }
    TScored Score(std::int32_t seat, const DiceMessages::TMessage& m) override;
    bool SheetFull(std::int32_t seat) const override { return Sheet(seat).Full(); }
    std::int32_t SheetTotal(std::int32_t seat) const override { return Sheet(seat).Total(); }
    void ResetSheets() override;
    void KeepRoundSheets() override { lastRound_ = sheets_; }
    void PlayComputerTurn(TOutList& out) override;
    bool AsksForAutomaticTurns() const override { return false; }

private:
    std::vector<PaintedModel::TSheet> sheets_;
    std::vector<PaintedModel::TSheet> lastRound_;
};
