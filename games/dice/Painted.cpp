#include "games/dice/Painted.h"

#include "games/dice/PaintedTable.h"

namespace dm = DiceMessages;
using namespace PaintedModel;

namespace {

constexpr const char* kSection = "Painted";

TDiceSetup PaintedSetup() {
    TDiceSetup setup;
    setup.Section = kSection;
    setup.Dice = DiceCount;
    setup.RollsPerTurn = RollsPerTurn;
    setup.FrameInterval = 80;
    setup.Banners = 3;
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
    setup.Chat.GameNumber = TPainted::Number;
    setup.Chat.Section = kSection;
    setup.Chat.EditKey = "Chatedit";
    setup.Chat.WelcomeKey = "5_start";
    setup.Chat.DumpFile = "Painted.txt";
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
    if (result.YatzySound) PlayYatzySound();
    UpdateSheet(seat);
    for (const TScoreMessage& m : result.Messages) Send(dm::BuildScore(m.Row, m.Value));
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

std::unique_ptr<TGameTable> TPainted::MakeTestTable() {
    return std::make_unique<TPaintedTable>(TableSeats(), Matchlength, static_cast<std::uint32_t>(Seed));
}
