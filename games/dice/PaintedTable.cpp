#include "games/dice/PaintedTable.h"

#include <algorithm>

namespace dm = DiceMessages;
using namespace PaintedModel;

namespace {

// Score messages carry the rows a player writes and the two bonus rows; never the sums.
bool RejectedPaintedRow(std::int32_t row) { return row == UpperSumRow || row == ColourSumRow || row == TotalRow; }

const TSheet kNoSheet{};

}  // namespace

const dm::TLimits& TPaintedTable::Limits(std::int32_t players) {
    static const std::array<dm::TLimits, 5> limits = [] {
        std::array<dm::TLimits, 5> out{};
        for (std::int32_t n = 0; n < 5; ++n) {
            dm::TLimits& l = out[static_cast<std::size_t>(n)];
            l.Seats = n;
            l.Dice = DiceCount;
            l.Faces = DiceModel::Faces;
            l.Rows = OneColourRow;
            l.RejectedRow = &RejectedPaintedRow;
        }
        return out;
    }();
    return limits[static_cast<std::size_t>(std::clamp(players, 0, 4))];
}

TPaintedTable::TPaintedTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : TDiceSeatTable(players, 4, matchlength, seed, DiceCount, RollsPerTurn),
      sheets_(static_cast<std::size_t>(Players())) {}

const TSheet& TPaintedTable::Sheet(std::int32_t seat) const {
    return seat >= 1 && seat <= Players() ? sheets_[static_cast<std::size_t>(seat - 1)] : kNoSheet;
}

TDiceSeatTable::TScored TPaintedTable::Score(std::int32_t seat, const dm::TMessage& m) {
    const TApplied applied = ApplyScore(sheets_[static_cast<std::size_t>(seat - 1)], m.Index, m.Value);
    return {applied != TApplied::Refused, applied == TApplied::Row};
}

void TPaintedTable::ResetSheets() {
    for (TSheet& sheet : sheets_) sheet.Reset();
}

void TPaintedTable::PlayComputerTurn(TOutList& out) {
    RollFree(out);
    TSheet& sheet = sheets_[static_cast<std::size_t>(CurrentSeat() - 1)];
    const std::int32_t row = FirstFreeRow(sheet);
    if (!row) return;
    for (const TScoreMessage& m : ScoreRow(sheet, row, Dice()).Messages) Broadcast(out, dm::BuildScore(m.Row, m.Value));
}
