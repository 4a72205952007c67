/*
 * Serves a PowerYatzy table. It accepts score messages from seats and writes them onto that seat's
 * sheet, with each row written once and the bonus decided once. It passes the power-die messages
 * of the seat on turn on to the others, and lets the power die's face decide whether another roll
 * is allowed. For a computer seat it plays the whole turn with the model's automatic player: it
 * rolls, holds and asks again until a score is written, broadcasting each step.
 */
#include "games/dice/PowerYatzyTable.h"

namespace dm = DiceMessages;
using namespace PowerYatzyModel;

namespace {

// Score messages carry the rows a player writes and the bonus; never the sum or the total.
bool RejectedPowerRow(std::int32_t row) { return row == UpperSumRow || row == TotalRow; }

std::int32_t PowerOf(const std::vector<std::int32_t>& dice) {
    // The power die is the sixth value, at index 5. A list shorter than six gives 0 instead of
    // reading past its end.
    return dice.size() >= static_cast<std::size_t>(PowerDie) ? dice[static_cast<std::size_t>(PowerDie - 1)] : 0;
}

}  // namespace

const dm::TLimits& TPowerYatzyTable::Limits(std::int32_t players) {
    // Built on the first call and shared by every table. Rows stops at 23, one below the total
    // row, and the sixth die is limited to PowerFaces.
    static const TLimitsBySeats<2> limits({.Dice = DiceCount,
                                           .Faces = DiceModel::Faces,
                                           .Rows = TotalRow - 1,
                                           .RejectedRow = &RejectedPowerRow,
                                           .AllDiceValues = true,
                                           .LastDieFaces = PowerFaces,
                                           .Multipliers = 3});
    return limits.For(players);
}

TPowerYatzyTable::TPowerYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed)
    : TDiceSheetTable(players, 2, matchlength, seed, DiceCount, MostRolls) {}

// Before the first roll another roll is always allowed, whatever face the power die kept from the
// last turn.
bool TPowerYatzyTable::MayRoll() const { return Rolls() == 0 || !RollingOver(Rolls(), PowerOf(Dice())); }

void TPowerYatzyTable::ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) {
    // Only the seat on turn is heard, and an empty payload is dropped before its first byte is
    // read.
    if (!MovesNow(seat) || payload.empty()) return;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    // A power-shown message passes only when ReadPowerShown accepts it, while an extra-roll
    // message passes on its code alone. Any other message is ignored here.
    if ((code == dm::PowerShown && dm::ReadPowerShown(payload)) || code == dm::ExtraRoll)
        Relay(out, seat, std::string(payload));
}

TDiceSeatTable::TScored TPowerYatzyTable::Score(std::int32_t seat, const dm::TMessage& m) {
    TSheet& sheet = SheetOf(seat);
    if (!ScoreInRange(m.Value)) return {};
    // A bonus answers with only its first flag set; a row write sets both flags.
    if (m.Index == BonusRow) {
        if (sheet.BonusDecided()) return {};
        sheet.DecideBonus(m.Value);
        return {true, false};
    }
    // One score a row: a second message for a written row changes nothing.
    if (!sheet.RowFree(m.Index)) return {};
    sheet.SetRow(m.Index, m.Value, m.Multiplier);
    return {true, true};
}

void TPowerYatzyTable::PlayComputerTurn(TOutList& out) {
    TSheet& sheet = SheetOf(CurrentSeat());
    for (;;) {
        RollFree(out);
        const std::vector<std::int32_t>& dice = Dice();
        // Told as the game's window tells it, after the values.
        if (ExtraRoll(Rolls(), PowerOf(dice))) Broadcast(out, dm::BuildExtraRoll());
        const TAutoMove move = AutoMove(sheet, dice, Rolls());
        // The holds change only while the rolling goes on.
        if (!RollingOver(Rolls(), PowerOf(dice)))
            HoldAsMoved(out, move.Hold);
        // The loop ends only when AutoMove answers Score.
        if (!move.Score) continue;
        // A row of 0 writes nothing but still ends the turn. Otherwise the bonus message, when
        // this score decides it, goes out before the row's message.
        if (move.Row)
            for (const TScoreMessage& m : ScoreRow(sheet, move.Row, dice, true).Messages)
                Broadcast(out, dm::BuildPowerScore(m.Row, m.Multiplier, m.Score));
        return;
    }
}
