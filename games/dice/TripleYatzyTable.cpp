#include "games/dice/TripleYatzyTable.h"

#include <algorithm>

namespace dm = DiceMessages;
using namespace TripleYatzyModel;

namespace {

bool RejectedTripleRow(std::int32_t row) { return row == UpperSumRow || row == TotalRow; }

const TSheet kNoSheet{};

}  // namespace

const dm::TLimits& TTripleYatzyTable::Limits(std::int32_t players) {
    static const std::array<dm::TLimits, 3> limits = [] {
        std::array<dm::TLimits, 3> out{};
        for (std::int32_t n = 0; n < 3; ++n) {
            dm::TLimits& l = out[static_cast<std::size_t>(n)];
            l.Seats = n;
            l.Dice = DiceCount;
            l.Faces = DiceModel::Faces;
            l.Rows = YatzyRow;
            l.RejectedRow = &RejectedTripleRow;
            l.Columns = Columns;
            l.AllDiceValues = true;
        }
        return out;
    }();
    return limits[static_cast<std::size_t>(std::clamp(players, 0, 2))];
}

TTripleYatzyTable::TTripleYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : TDiceSeatTable(players, 2, matchlength, seed, DiceCount, RollsPerTurn), sheets_(static_cast<std::size_t>(Players())) {}

const TSheet& TTripleYatzyTable::Sheet(std::int32_t seat) const {
    return seat >= 1 && seat <= Players() ? sheets_[static_cast<std::size_t>(seat - 1)] : kNoSheet;
}

TDiceSeatTable::TScored TTripleYatzyTable::Score(std::int32_t seat, const dm::TMessage& m) {
    TSheet& sheet = sheets_[static_cast<std::size_t>(seat - 1)];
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

void TTripleYatzyTable::ResetSheets() {
    for (TSheet& sheet : sheets_) sheet.Reset();
}

void TTripleYatzyTable::PlayComputerTurn(TOutList& out) {
    TSheet& sheet = sheets_[static_cast<std::size_t>(CurrentSeat() - 1)];
    for (;;) {
        RollFree(out);
        const std::vector<std::int32_t>& dice = Dice();
        const TAutoMove move = AutoMove(sheet, dice, Rolls());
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
