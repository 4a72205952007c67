/*
 * Runs a two-seat TripleYatzy table: it supplies the message limits, applies seats' score messages
 * to their sheets, and plays a computer seat's turn with the model's automatic player. A bonus
 * message decides a column's bonus once, and any other score writes a free cell once.
 */
#include "games/dice/TripleYatzyTable.h"

namespace dm = DiceMessages;
using namespace TripleYatzyModel;

namespace {

// The upper-sum and total rows are rejected as targets; the bonus row stays allowed because Score
// treats it as the bonus decision.
bool RejectedTripleRow(std::int32_t row) { return row == UpperSumRow || row == TotalRow; }

}  // namespace

const dm::TLimits& TTripleYatzyTable::Limits(std::int32_t players) {
    // Built once on the first call and shared by every table; For picks the entry for the player
    // count.
    static const TLimitsBySeats<2> limits({.Dice = DiceCount,
                                           .Faces = DiceModel::Faces,
                                           .Rows = YatzyRow,
                                           .RejectedRow = &RejectedTripleRow,
                                           .Columns = Columns,
                                           .AllDiceValues = true});
    return limits.For(players);
}

TTripleYatzyTable::TTripleYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : TDiceSheetTable(players, 2, matchlength, seed, DiceCount, RollsPerTurn) {}

TDiceSeatTable::TScored TTripleYatzyTable::Score(std::int32_t seat, const dm::TMessage& m) {
    TSheet& sheet = SheetOf(seat);
    // A bonus message changes only the decided bonus, and a second one for the same column returns
    // {} and changes nothing.
    if (m.Index == BonusRow) {
        if (sheet.BonusDecided(m.Column)) return {};
        sheet.DecideBonus(m.Column, m.Value);
        return {true, false};
    }
    // One score a cell: a second message for a written cell changes nothing.
    if (!sheet.CellFree(m.Column, m.Index)) return {};
    sheet.SetValue(m.Column, m.Index, m.Value);
    return {true, true};
}

void TTripleYatzyTable::PlayComputerTurn(TOutList& out) {
    TSheet& sheet = SheetOf(CurrentSeat());
    // Each pass rolls the free dice, lets AutoMove choose holds from the roll count, and repeats
    // until it scores; a full sheet (row 0) ends the turn without a message.
    for (;;) {
        RollFree(out);
        const std::vector<std::int32_t>& dice = Dice();
        const TAutoMove move = AutoMove(sheet, dice, Rolls());
        HoldAsMoved(out, move.Hold);
        if (!move.Score) continue;
        if (move.Cell.Row) BroadcastScores(out, ScoreRow(sheet, move.Cell.Column, move.Cell.Row, dice, true).Messages);
        return;
    }
}
