#pragma once
#include "games/dice/DiceTable.h"
#include "games/dice/YambModel.h"

// A Yamb table: two seats with four columns each, and the row called in the current
// turn. A score is taken only for a cell the seat on turn may write now (so a second
// score of a turn, or a called turn written elsewhere, is refused); a call only right
// after the first roll, for a free row of the called column. A computer seat's turn is
// asked of the automatic player's client when there is one, else the table plays it with
// the same automatic player.
class TYambTable : public TDiceSheetTable<YambModel::TSheet> {
public:
    TYambTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    // The row called this turn (YambModel::NoCall: none).
    std::int32_t CalledRow() const { return called_; }

    static const DiceMessages::TLimits& Limits(std::int32_t players);
    // A cell's value as a score message may carry it: far above any row's score, and small
    // enough that a sheet full of them still sums within 32 bits. Any other is dropped.
    static constexpr std::int32_t MaxCellValue = 999;
    static bool CellValueInRange(std::int32_t value) { return value >= 0 && value <= MaxCellValue; }

protected:
    const DiceMessages::TLimits& Limits() const override { return Limits(Players()); }
    TScored Score(std::int32_t seat, const DiceMessages::TMessage& m) override;
    void PlayComputerTurn(TOutList& out) override;
    // The game has no drop-out message.
    bool AnnouncesDropOuts() const override { return false; }
    void TurnBegins(std::int32_t seat) override;
    void ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) override;

private:
    std::int32_t called_ = YambModel::NoCall;
    // The turn's cell is written; only its messages before it (bonus, difference) came so far.
    bool written_ = false;
};
