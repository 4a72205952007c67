#pragma once
#include "games/dice/DiceTable.h"
#include "games/dice/TripleYatzyModel.h"

#include <vector>

// A TripleYatzy table: two seats with three columns each. A computer seat's turn is asked
// of the automatic player's client when there is one, else the table plays it with the
// same automatic player.
class TTripleYatzyTable : public TDiceSeatTable {
public:
    TTripleYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    const TripleYatzyModel::TSheet& Sheet(std::int32_t seat) const;
    const std::vector<TripleYatzyModel::TSheet>& LastRoundSheets() const { return lastRound_; }

    static const DiceMessages::TLimits& Limits(std::int32_t players);

protected:
    const DiceMessages::TLimits& Limits() const override { return Limits(Players()); }
    TScored Score(std::int32_t seat, const DiceMessages::TMessage& m) override;
    bool SheetFull(std::int32_t seat) const override { return Sheet(seat).Full(); }
    std::int32_t SheetTotal(std::int32_t seat) const override { return Sheet(seat).Total(); }
    void ResetSheets() override;
    void KeepRoundSheets() override { lastRound_ = sheets_; }
    void PlayComputerTurn(TOutList& out) override;
    // The game has no drop-out message.
    bool AnnouncesDropOuts() const override { return false; }

private:
    std::vector<TripleYatzyModel::TSheet> sheets_;
    std::vector<TripleYatzyModel::TSheet> lastRound_;
};
