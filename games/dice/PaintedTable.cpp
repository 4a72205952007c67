/*
 * The Painted table's side of the rules. Limits are set by seat count, and each score message goes
 * through ApplyScore. Any result but Refused is accepted, and only a written row ends the turn. A
 * computer seat rolls once and then writes the first free row.
 */
#include "games/dice/PaintedTable.h"

namespace dm = DiceMessages;
using namespace PaintedModel;

namespace {

// Score messages carry the rows a player writes and the two bonus rows; never the sums.
bool RejectedPaintedRow(std::int32_t row) { return row == UpperSumRow || row == ColourSumRow || row == TotalRow; }

}  // namespace

const dm::TLimits& TPaintedTable::Limits(std::int32_t players) {
    // Built on first use and shared by every table. Rows stops at OneColourRow, so the total row
    // is out of range, and the sum rows are refused.
    static const TLimitsBySeats<4> limits(
        {.Dice = DiceCount, .Faces = DiceModel::Faces, .Rows = OneColourRow, .RejectedRow = &RejectedPaintedRow});
    return limits.For(players);
}

TPaintedTable::TPaintedTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : TDiceSheetTable(players, 4, matchlength, seed, DiceCount, RollsPerTurn) {}

TDiceSeatTable::TScored TPaintedTable::Score(std::int32_t seat, const dm::TMessage& m) {
    const TApplied applied = ApplyScore(SheetOf(seat), m.Index, m.Value);
    return {applied != TApplied::Refused, applied == TApplied::Row};
}

void TPaintedTable::PlayComputerTurn(TOutList& out) {
    RollFree(out);
    TSheet& sheet = SheetOf(CurrentSeat());
    const std::int32_t row = FirstFreeRow(sheet);
    // A full sheet has no free row, so nothing is scored or broadcast.
    if (!row) return;
    BroadcastScores(out, ScoreRow(sheet, row, Dice()).Messages);
}
