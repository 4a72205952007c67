/*
 * Applies Yamb's rules to a dice-sheet table, covering score messages, calls and computer turns.
 * TurnBegins clears the called row and the written flag at the start of each turn. ReceiveOwn sets
 * the call, Score checks every cell against it through CellAllowed, and Score sets written_ once
 * the turn's cell is written, so those two fields link the three methods. PlayComputerTurn drives
 * the model's automatic player with the same per-turn state and broadcasts its call, holds and
 * scores.
 */
#include "games/dice/YambTable.h"

namespace dm = DiceMessages;
using namespace YambModel;

namespace {

// Sums a sheet works out itself; the bonus and the difference are sent once decided.
bool RejectedYambRow(std::int32_t row) { return row == UpperSumRow || row == LowerSumRow || row == TotalRow; }

}  // namespace

const dm::TLimits& TYambTable::Limits(std::int32_t players) {
    // Built on the first call and then shared by every table. RejectedRow turns away the two sums
    // and the total as message rows.
    static const TLimitsBySeats<2> limits({.Dice = DiceCount,
                                           .Faces = DiceModel::Faces,
                                           .Rows = RowCount,
                                           .RejectedRow = &RejectedYambRow,
                                           .Columns = Columns,
                                           .AllDiceValues = true});
    return limits.For(players);
}

TYambTable::TYambTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : TDiceSheetTable(players, 2, matchlength, seed, DiceCount, RollsPerTurn) {}

void TYambTable::TurnBegins(std::int32_t) {
    called_ = NoCall;
    written_ = false;
}

TDiceSeatTable::TScored TYambTable::Score(std::int32_t seat, const dm::TMessage& m) {
    TSheet& sheet = SheetOf(seat);
    // Once the turn's cell is written nothing more is taken, not even a bonus or difference.
    // Values outside 0..999 are dropped first.
    if (written_ || !CellValueInRange(m.Value)) return {};
    // Bonus and difference rows skip CellAllowed and leave written_ alone: each is decided once
    // per column, and deciding one keeps the turn open for its cell.
    if (m.Index == BonusRow || m.Index == DifferenceRow) {
        if (sheet.Decided(m.Column, m.Index)) return {};
        sheet.Decide(m.Column, m.Index, m.Value);
        return {true, false};
    }
    if (!CellAllowed(sheet, m.Column, m.Index, called_, Rolls())) return {};
    sheet.SetValue(m.Column, m.Index, m.Value);
    written_ = true;
    return {true, true};
}

void TYambTable::ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) {
    const std::optional<std::int32_t> row = dm::ReadCall(payload);
    // A call is taken only from the seat that moves now, before any write, once per turn, and with
    // exactly one roll made.
    if (!row || !MovesNow(seat) || written_ || called_ != NoCall || Rolls() != 1) return;
    // The row must be writable in CallColumn with no call yet in force, checked on the sheet of
    // the seat on turn.
    if (!CellAllowed(SheetOf(CurrentSeat()), CallColumn, *row, NoCall, Rolls())) return;
    called_ = *row;
    Relay(out, seat, dm::BuildCall(*row));
}

void TYambTable::PlayComputerTurn(TOutList& out) {
    TSheet& sheet = SheetOf(CurrentSeat());
    for (;;) {
        RollFree(out);
        const std::vector<std::int32_t>& dice = Dice();
        const TAutoMove move = AutoMove(sheet, dice, called_, Rolls());
        if (move.Call) {
            called_ = move.Call;
            Broadcast(out, dm::BuildCall(move.Call));
        }
        // Holds go out only while a roll remains, since after the last roll they would change
        // nothing.
        if (Rolls() < RollsPerTurn)
            HoldAsMoved(out, move.Hold);
        if (!move.Score) continue;
        // A zero Cell.Row writes nothing, but the turn still ends here.
        if (move.Cell.Row) BroadcastScores(out, ScoreRow(sheet, move.Cell.Column, move.Cell.Row, dice, true).Messages);
        return;
    }
}
