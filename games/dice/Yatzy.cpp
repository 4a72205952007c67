/*
 * Connects the row-sheet game family's hooks to YatzyModel on the game window's side. The
 * constructor passes the family a setup and the sheet shape, where the sums and total are computed
 * rows. ScoreRow and AutoMove score the dice currently on the table. SetRowValue writes values
 * that arrive for any seat and redraws that seat's sheet. Limits and the test table come from
 * TYatzyTable, so the window and the table check messages against the same limits.
 */
#include "games/dice/Yatzy.h"

#include "games/dice/YatzyTable.h"

using namespace YatzyModel;

namespace {

// The section name handed to RowSheetSetup.
constexpr const char* kSection = "Yatzy";

TDiceSetup YatzySetup() {
    TDiceSetup setup = RowSheetSetup(kSection, TYatzy::Number, DiceCount, RollsPerTurn, "4_start", "Yatzy.txt");
    setup.ZeroQuestionOverChat = true;
    return setup;
}

// The sums and the total are as high as the title.
constexpr TRowSheetShape kShape{.Rows = RowCount, .Computed = &IsComputedRow, .ComputedRowsTall = true};

}  // namespace

TYatzy::TYatzy(const TGameParams& params) : TRowSheetGame(params, YatzySetup(), kShape) {}

// Null for a seat with no player or whose player is not a Yatzy player, so every caller returns
// early on it.
Yatzy::TPlayer* TYatzy::Seat(std::int32_t seat) const { return dynamic_cast<Yatzy::TPlayer*>(GetPlayer(seat)); }

std::int32_t TYatzy::ScoreOf(std::int32_t row) const { return YatzyModel::ScoreOf(row, DiceValues()); }

void TYatzy::ScoreRow(std::int32_t seat, std::int32_t row, bool automatic) {
    Yatzy::TPlayer* player = Seat(seat);
    // A row already written is ignored before EndTurn, so a repeated choice cannot end the turn a
    // second time.
    if (!player || !player->Sheet.RowFree(row)) return;
    // A score ends the turn, whoever writes it.
    EndTurn();
    // The result carries the messages, including any bonus this score settles, and ShowScore gets
    // them.
    const TScoreResult result = YatzyModel::ScoreRow(player->Sheet, row, DiceValues(), automatic);
    ShowScore(seat, result);
}

void TYatzy::SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) {
    Yatzy::TPlayer* player = Seat(seat);
    if (!player) return;
    // The bonus goes through DecideBonus so it is marked decided, and a later ScoreRow will not
    // decide it again.
    if (row == BonusRow)
        player->Sheet.DecideBonus(value);
    else
        player->Sheet.SetRowValue(row, value);
    UpdateSheet(seat);
}

void TYatzy::AutoMove() {
    Yatzy::TPlayer* player = Seat(CurrentSeat);
    if (!player) return;
    const TAutoMove move = YatzyModel::AutoMove(player->Sheet, DiceValues(), RollCount);
    // Holds are set only when the model asks for them; after the last roll it asks only for a
    // write.
    if (move.SetHolds) HoldAsMoved(move.Hold);
    WriteOrRollAgain(move.Score, move.Row);
}

DiceMessages::TLimits TYatzy::Limits() const { return TYatzyTable::Limits(TableSeats()); }

std::unique_ptr<TGameTable> TYatzy::MakeTestTable() { return MakeTable<TYatzyTable>(); }
