#pragma once
#include "games/dice/DiceMessages.h"
#include "games/dice/DiceTable.h"
#include "games/dice/YatzyModel.h"

#include <cstdint>

// A Yatzy table as the side that runs it keeps it: whose turn it is, the sheets as the
// score messages fill them, rounds and the match. It takes each seat's game messages and
// answers with what every seat is to receive; it draws and waits for nothing. A lobby
// server runs one per table; the offline test game runs one inside the client.
//
// Computer seats: a turn of a computer seat is played either by the table itself (the
// automatic player rolls, holds and scores, and every seat hears it as from a player), or
// by the client of AutoPlayer, which the table asks with message 224 and whose messages
// then count for the seat on turn.
class TYatzyTable : public TDiceSheetTable<YatzyModel::TSheet> {
public:
    TYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    static const DiceMessages::TLimits& Limits(std::int32_t players);

protected:
    const DiceMessages::TLimits& Limits() const override { return Limits(Players()); }
    TScored Score(std::int32_t seat, const DiceMessages::TMessage& m) override;
    void PlayComputerTurn(TOutList& out) override;
};
