#include "games/dice/Painted.h"

#include "games/dice/PaintedTable.h"

using namespace PaintedModel;

namespace {

constexpr const char* kSection = "Painted";

TDiceSetup PaintedSetup() {
    TDiceSetup setup = RowSheetSetup(kSection, TPainted::Number, DiceCount, RollsPerTurn, "5_start", "Painted.txt");
    setup.DieSequence = "Di";
    setup.HighlightPrefix = "di";
    setup.Colours = Colours;
    setup.ColourOf = &PaintedModel::ColourOf;
    setup.AutoPlayer = false;
    setup.HoldSendsOnlyOnTurn = true;
    setup.DiceTransparent = true;
    setup.GiveUpCancelsPendingScore = false;
    // The dice stay as they are when a round ends.
    setup.RoundEndFreezesDice = false;
    return setup;
}

// Every row takes the row height (the computed ones are told by their font); the maxima and
// the cells sit a little below the row's middle.
constexpr TRowSheetShape kShape{.Rows = RowCount, .Computed = &IsComputedRow, .CellDrop = 2};

}  // namespace

TPainted::TPainted(const TGameParams& params) : TRowSheetGame(params, PaintedSetup(), kShape) {}

Painted::TPlayer* TPainted::Seat(std::int32_t seat) const { return dynamic_cast<Painted::TPlayer*>(GetPlayer(seat)); }

std::int32_t TPainted::ScoreOf(std::int32_t row) const { return PaintedModel::ScoreOf(row, DiceValues()); }

void TPainted::ScoreRow(std::int32_t seat, std::int32_t row, bool) {
    Painted::TPlayer* player = Seat(seat);
    if (!player) return;
    const TScoreResult result = PaintedModel::ScoreRow(player->Sheet, row, DiceValues());
    ShowScore(seat, result);
}

void TPainted::SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) {
    Painted::TPlayer* player = Seat(seat);
    if (!player) return;
    if (row == UpperBonusRow || row == ColourBonusRow)
        player->Sheet.DecideBonus(row, value);
    else
        // A written row 23 takes the extra Yatzy's new value.
        player->Sheet.SetRowValue(row, value);
    UpdateSheet(seat);
}

DiceMessages::TLimits TPainted::Limits() const { return TPaintedTable::Limits(TableSeats()); }

std::unique_ptr<TGameTable> TPainted::MakeTestTable() { return MakeTable<TPaintedTable>(); }
