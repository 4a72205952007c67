#include "games/dice/YatzyTable.h"

namespace dm = DiceMessages;
using namespace YatzyModel;

namespace {

bool RejectedYatzyRow(std::int32_t row) { return row == UpperSumRow || row == TotalRow; }

}  // namespace

const DiceMessages::TLimits& TYatzyTable::Limits(std::int32_t players) {
    static const TLimitsBySeats<4> limits(
        {.Dice = DiceCount, .Faces = DiceModel::Faces, .Rows = YatzyRow, .RejectedRow = &RejectedYatzyRow});
    return limits.For(players);
}

TYatzyTable::TYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : TDiceSheetTable(players, 4, matchlength, seed, DiceCount, RollsPerTurn) {}

TDiceSeatTable::TScored TYatzyTable::Score(std::int32_t seat, const dm::TMessage& m) {
    TSheet& sheet = SheetOf(seat);
    if (m.Index == BonusRow) {
        if (sheet.BonusDecided()) return {};
        sheet.DecideBonus(m.Value);
        return {true, false};
    }
    // One score a row: a second message for a written row changes nothing.
    if (!sheet.RowFree(m.Index)) return {};
    sheet.SetRowValue(m.Index, m.Value);
    return {true, true};
}

void TYatzyTable::PlayComputerTurn(TOutList& out) {
    // Every seat hears the turn as it would hear a person play it: each roll names the
    // dice it changed, each hold goes out for all six.
    TSheet& sheet = SheetOf(CurrentSeat());
    for (;;) {
        RollFree(out);
        const TAutoMove move = AutoMove(sheet, Dice(), Rolls());
        if (move.SetHolds) HoldAsMoved(out, move.Hold);
        if (!move.Score) continue;
        if (move.Row) BroadcastScores(out, ScoreRow(sheet, move.Row, Dice(), true).Messages);
        return;
    }
}
