#pragma once
#include "games/dice/DiceTable.h"
#include "games/dice/PowerYatzyModel.h"

// A PowerYatzy table: two seats, five dice and the power die, whose face can end a turn's
// rolling or grant a fourth roll. A computer seat's turn is asked of the automatic
// player's client when there is one, else the table plays it with the same automatic
// player. Score messages carry the row, the multiplier and the unmultiplied score.
class TPowerYatzyTable : public TDiceSheetTable<PowerYatzyModel::TSheet> {
public:
    TPowerYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    static const DiceMessages::TLimits& Limits(std::int32_t players);
    // An unmultiplied score as a score message may carry it: far above any row's score, and
    // small enough that a sheet full of them, multiplied, still sums within 32 bits. Any
    // other is dropped.
    static constexpr std::int32_t MaxScore = 999;
    static bool ScoreInRange(std::int32_t value) { return value >= 0 && value <= MaxScore; }

protected:
    const DiceMessages::TLimits& Limits() const override { return Limits(Players()); }
    TScored Score(std::int32_t seat, const DiceMessages::TMessage& m) override;
    void PlayComputerTurn(TOutList& out) override;
    // The game has no drop-out message.
    bool AnnouncesDropOuts() const override { return false; }
    bool MayRoll() const override;
    // The power indicator shown or hidden and the fourth roll granted, from the seat on
    // turn, go to the others.
    void ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) override;
};
