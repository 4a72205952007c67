#include "games/dice/YambTable.h"

#include <algorithm>

namespace dm = DiceMessages;
using namespace YambModel;

namespace {

// Sums a sheet works out itself; the bonus and the difference are sent once decided.
bool RejectedYambRow(std::int32_t row) { return row == UpperSumRow || row == LowerSumRow || row == TotalRow; }

const TSheet kNoSheet{};

}  // namespace

const dm::TLimits& TYambTable::Limits(std::int32_t players) {
    static const std::array<dm::TLimits, 3> limits = [] {
        std::array<dm::TLimits, 3> out{};
        for (std::int32_t n = 0; n < 3; ++n) {
            dm::TLimits& l = out[static_cast<std::size_t>(n)];
            l.Seats = n;
            l.Dice = DiceCount;
            l.Faces = DiceModel::Faces;
            l.Rows = RowCount;
            l.RejectedRow = &RejectedYambRow;
            l.Columns = Columns;
            l.AllDiceValues = true;
        }
        return out;
    }();
    return limits[static_cast<std::size_t>(std::clamp(players, 0, 2))];
}

TYambTable::TYambTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : TDiceSeatTable(players, 2, matchlength, seed, DiceCount, RollsPerTurn), sheets_(static_cast<std::size_t>(Players())) {}

const TSheet& TYambTable::Sheet(std::int32_t seat) const {
    return seat >= 1 && seat <= Players() ? sheets_[static_cast<std::size_t>(seat - 1)] : kNoSheet;
}

void TYambTable::TurnBegins(std::int32_t) {
    called_ = NoCall;
    written_ = false;
}

TDiceSeatTable::TScored TYambTable::Score(std::int32_t seat, const dm::TMessage& m) {
    TSheet& sheet = SheetOf(seat);
    if (written_ || !CellValueInRange(m.Value)) return {};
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
    if (!row || !MovesNow(seat) || written_ || called_ != NoCall || Rolls() != 1) return;
    if (!CellAllowed(SheetOf(CurrentSeat()), CallColumn, *row, NoCall, Rolls())) return;
    called_ = *row;
    Relay(out, seat, dm::BuildCall(*row));
}

void TYambTable::ResetSheets() {
    for (TSheet& sheet : sheets_) sheet.Reset();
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
        if (Rolls() < RollsPerTurn)
            for (std::size_t i = 0; i < move.Hold.size(); ++i) {
                SetHeld(i, move.Hold[i]);
                Broadcast(out, dm::BuildHold(static_cast<std::int32_t>(i + 1), move.Hold[i]));
            }
        if (!move.Score) continue;
        if (move.Cell.Row)
            for (const TScoreMessage& m : ScoreRow(sheet, move.Cell.Column, move.Cell.Row, dice, true).Messages)
                Broadcast(out, dm::BuildScore(m.Column, m.Row, m.Value));
        return;
    }
}
