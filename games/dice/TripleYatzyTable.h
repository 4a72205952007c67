#pragma once
#include "games/dice/DiceTable.h"
#include "games/dice/TripleYatzyModel.h"

// A TripleYatzy table: two seats with three columns each. A computer seat's turn is asked
// of the automatic player's client when there is one, else the table plays it with the
// same automatic player.
class TTripleYatzyTable : public TDiceSheetTable<TripleYatzyModel::TSheet> {
public:
    TTripleYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    static const DiceMessages::TLimits& Limits(std::int32_t players);

protected:
    const DiceMessages::TLimits& Limits() const override { return Limits(Players()); }
    TScored Score(std::int32_t seat, const DiceMessages::TMessage& m) override;
    void PlayComputerTurn(TOutList& out) override;
    // The game has no drop-out message.
    bool AnnouncesDropOuts() const override { return false; }
};
