/*
 * The screen side of PowerYatzy. It builds the dice screen with a roll indicator, a power
 * indicator and a blink timer. It lays the sheet out as three cells (score, multiplier, product)
 * per seat and row, and shows written rows and previews. A roll passes through AfterRoll, which
 * ends the rolling, starts the blink after an early 4 or announces a fourth roll. A score passes
 * through ScoreRow, which ends the turn, writes the model sheet and sends one message per written
 * row. Values from other players arrive through SetMultipliedValue, and the indicator messages
 * arrive through HandleOwnMessage.
 */
#include "games/dice/PowerYatzy.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/dice/PowerYatzyTable.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"

#include <algorithm>

namespace dm = DiceMessages;
using namespace PowerYatzyModel;

namespace {

// The section for both the layout entries and the language texts.
constexpr const char* kSection = "PowerYatzy";
// The roll indicator's frame for a turn whose rolling may go on past the third roll (and
// for a table just built).
constexpr std::int32_t kExtraRollFrame = 5;
// Shown once a turn reaches MostRolls rolls, whoever rolled.
constexpr std::int32_t kPowerRollFrame = 2;

// The setup allows MostRolls rolls, because RollingOver cuts each turn short. The last die gets
// PowerFaces faces and its own images.
TDiceSetup PowerYatzySetup() {
    // The rolls a turn: the most it can have; the power die decides where its rolling ends.
    TDiceSetup setup =
        NewerDiceSetup(kSection, TPowerYatzy::Number, DiceCount, MostRolls, "11_Start", "PowerYatzy.txt");
    setup.LastDie = {PowerFaces, "Power", "Power", "Power0"};
    return setup;
}

using DiceLayout::FieldAt;
using DiceLayout::FontNamed;
using DiceLayout::ShowText;

// Turns a 1-based row or seat number into an array index.
std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

// Frees the cells LayoutSheet made for this seat, all three arrays.
TPowerYatzyPlayer::~TPowerYatzyPlayer() {
    for (auto* cells : {&ScoreCells, &MultiplierCells, &ProductCells})
        for (TText* cell : *cells) FreeObject(cell);
}

TPowerYatzy::TPowerYatzy(const TGameParams& params) : TDiceGame(params, PowerYatzySetup()) {}

TPowerYatzy::~TPowerYatzy() {
    FreeObject(BlinkTimer);
    FreeObject(PowerIndicator);
    for (TText* label : RowNames) FreeObject(label);
}

TPowerYatzyPlayer* TPowerYatzy::Seat(std::int32_t seat) const {
    return dynamic_cast<TPowerYatzyPlayer*>(GetPlayer(seat));
}

// BuildDiceScreen comes first because it makes RollIndicator. The power indicator stays hidden
// until a 5 is held or a fourth roll is granted.
void TPowerYatzy::BuildGameScreen() {
    BuildDiceScreen();
    RollIndicator->ShowFrame(kExtraRollFrame);
    PowerIndicator = MakeIndicator("PowerRoll", "PowerTurn");
    PowerIndicator->Hide();
    BlinkTimer = new TMyTimer;
    BlinkTimer->OnTimer = [this](TMyTimer*) { BlinkStep(); };
}

// The null check covers a call made before BuildGameScreen has made the timer.
void TPowerYatzy::StopOwnTimers() {
    if (BlinkTimer) BlinkTimer->SetEnabled(false);
}

// The Scoreboard entry is read in a fixed order: names x, the two seat x values, first top, cell
// width, row height, the sum, lower and total tops, then two font names. Swapping entries in the
// layout file shifts every later value.
void TPowerYatzy::LayoutSheet() {
    TLayoutEntry entry(kSection, "Scoreboard");
    TGeometry& g = geometry_;
    g.NamesX = entry.NextInt(0);
    g.SeatX[1] = entry.NextInt(10);
    g.SeatX[2] = entry.NextInt(10);
    const std::int32_t firstTop = entry.NextInt(0);
    g.CellWidth = entry.NextInt(10);
    g.RowHeight = entry.NextInt(10);
    const std::int32_t sumTop = entry.NextInt(10);
    const std::int32_t lowerTop = entry.NextInt(10);
    const std::int32_t totalTop = entry.NextInt(10);
    TMyfont* totalFont = FontNamed(entry.NextText());
    TMyfont* rowFont = FontNamed(entry.NextText());

    const std::vector<std::string> names = SplitText(GetLangText(kSection, "Types"), ",");
    // For example, row 12 sits at lowerTop + 2 × RowHeight, and the total row sits at totalTop
    // whatever its number.
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        // Four blocks, each one row height a row: 1..7, the sum and the bonus, 10..23, the total.
        const std::int32_t y = row < UpperSumRow ? firstTop + (row - 1) * g.RowHeight
                               : row < 10        ? sumTop + (row - UpperSumRow) * g.RowHeight
                               : row < TotalRow  ? lowerTop + (row - 10) * g.RowHeight
                                                 : totalTop;
        g.RowTop[At(row)] = y;
        TMyfont* font = row == TotalRow ? totalFont : rowFont;
        // The names list is 0-based, so row r takes field r - 1.
        auto* name = new TText(Screen, g.NamesX, y, g.SeatX[1], y + g.RowHeight, FieldAt(names, At(row - 1)), font,
                               TText::KindPlain);
        name->Show();
        RowNames[At(row)] = name;
        // Cells are made for both seats, but only seats up to Players are shown. A seat with no
        // player object gets none.
        for (std::int32_t seat = 1; seat <= SeatCount; ++seat) {
            TPowerYatzyPlayer* player = Seat(seat);
            if (!player) continue;
            // Cell k sits k cell widths right of the seat's x. With SeatX 100 and CellWidth 30,
            // the score, multiplier and product cells start at 100, 130 and 160.
            std::array<TText*, RowCount + 1>* cells[] = {&player->ScoreCells, &player->MultiplierCells,
                                                         &player->ProductCells};
            for (std::int32_t k = 0; k < 3; ++k) {
                const std::int32_t x = g.SeatX[At(seat)] + k * g.CellWidth;
                auto* cell = new TText(Screen, x, y, x + g.CellWidth, y + g.RowHeight, "", font,
                                       TText::KindMarqueeCentred);
                if (seat <= Players) cell->Show();
                (*cells[k])[At(row)] = cell;
            }
        }
    }

    LayoutSeats();

    // The "Selected" entry gives each seat's marker x and the marker's y.
    TLayoutEntry selected(kSection, "Selected");
    g.MarkerSeatX[1] = selected.NextInt(0);
    g.MarkerSeatX[2] = selected.NextInt(0);
    g.MarkerY = selected.NextInt(0);
    // Under the cells it marks.
    MakeSeatMarker(g.MarkerSeatX[1], g.MarkerY, -1);
}

// Clamps the seat into 1..SeatCount, so any other number gets the nearest seat's x.
std::int32_t TPowerYatzy::MarkerX(std::int32_t seat) const {
    return geometry_.MarkerSeatX[At(std::clamp(seat, 1, SeatCount))] - 1;
}

// Seat, row and cell are clamped, so a bad index gives the nearest cell. For example, seat 2, cell
// 1 and width 30 give SeatX[2] + 30 + 15.
std::pair<std::int32_t, std::int32_t> TPowerYatzy::CellCentre(std::int32_t seat, std::int32_t row,
                                                              std::int32_t cell) const {
    const TGeometry& g = geometry_;
    const std::int32_t x = g.SeatX[At(std::clamp(seat, 1, SeatCount))] + std::clamp(cell, 0, 2) * g.CellWidth +
                           g.CellWidth / 2;
    return {x, g.RowTop[At(std::clamp(row, 1, RowCount))] + g.RowHeight / 2};
}

std::int32_t TPowerYatzy::Power() const {
    const TDiceDie* die = PowerDie();
    return die ? die->Value : 0;
}

// All dice are passed in, and the model counts only the normal dice.
std::int32_t TPowerYatzy::ScoreOf(std::int32_t row) const { return PowerYatzyModel::ScoreOf(row, DiceValues()); }

bool TPowerYatzy::RowFree(std::int32_t seat, std::int32_t row) const {
    const TPowerYatzyPlayer* player = Seat(seat);
    return player && player->Sheet.RowFree(row);
}

// Only the local player's own three columns can be hit, and 0 means no row. The x test includes
// the right edge, so it spans 3 × CellWidth + 1 pixels.
std::int32_t TPowerYatzy::SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const {
    filled = false;
    const TGeometry& g = geometry_;
    const TPowerYatzyPlayer* me = Seat(PlayerNo);
    if (!me || PlayerNo < 1 || PlayerNo > SeatCount) return 0;
    const std::int32_t left = g.SeatX[At(PlayerNo)];
    // From the score cell's left edge to the product cell's right edge, both included.
    if (x < left || x > left + 3 * g.CellWidth) return 0;
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        const std::int32_t top = g.RowTop[At(row)];
        // Each row band is half-open, so a y on a boundary belongs to the lower row.
        if (y < top || y >= top + g.RowHeight) continue;
        // A written row (the computed ones always are) ends the search.
        filled = !me->Sheet.RowFree(row);
        return row;
    }
    return 0;
}

// Recomputes the sums, bonus and total first, then rewrites every cell, so computed rows show
// their new values too.
void TPowerYatzy::UpdateSheet(std::int32_t seat) {
    TPowerYatzyPlayer* player = Seat(seat);
    if (!player) return;
    TSheet& sheet = player->Sheet;
    sheet.Update();
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        ShowText(player->ScoreCells[At(row)], sheet.ScoreText(row));
        ShowText(player->MultiplierCells[At(row)], sheet.MultiplierText(row));
        ShowText(player->ProductCells[At(row)], sheet.ProductText(row));
    }
    ShowText(player->TotalLabel, std::to_string(sheet.Total()));
}

// A zero score previews as "X" with an empty multiplier, but the product cell still shows 0. For
// example, a score of 12 with a power of 3 shows 12, 3 and 36.
void TPowerYatzy::ShowPreview(std::int32_t row, const std::string&) {
    TPowerYatzyPlayer* me = Seat(PlayerNo);
    if (!me || row < 1 || row > RowCount) return;
    const std::int32_t s = ScoreOf(row);
    const std::int32_t m = Multiplier(Power());
    ShowText(me->ScoreCells[At(row)], s ? std::to_string(s) : "X");
    ShowText(me->MultiplierCells[At(row)], s ? std::to_string(m) : "");
    ShowText(me->ProductCells[At(row)], std::to_string(s * m));
}

// Returns before EndTurn when the row is written, so a click on a filled row changes nothing.
void TPowerYatzy::ScoreRow(std::int32_t seat, std::int32_t row, bool automatic) {
    TPowerYatzyPlayer* player = Seat(seat);
    if (!player || !player->Sheet.RowFree(row)) return;
    // A score ends the turn, whoever writes it, and with it the power die's blink.
    EndTurn();
    StopBlinking();
    // The model may also decide the bonus here. Its messages come bonus first, then the row.
    const TScoreResult result = PowerYatzyModel::ScoreRow(player->Sheet, row, DiceValues(), automatic);
    if (result.YatzySound) PlayYatzySound();
    UpdateSheet(seat);
    // Each written row goes out with its multiplier and its unmultiplied score.
    for (const TScoreMessage& m : result.Messages) Send(dm::BuildPowerScore(m.Row, m.Multiplier, m.Score));
}

// A value without a multiplier is written as times 1.
void TPowerYatzy::SetRowValue(std::int32_t seat, std::int32_t row, std::int32_t value) {
    SetMultipliedValue(seat, row, 1, value);
}

// A value outside the table's range is dropped. The sheet is redrawn even when nothing was
// written.
void TPowerYatzy::SetMultipliedValue(std::int32_t seat, std::int32_t row, std::int32_t multiplier, std::int32_t value) {
    TPowerYatzyPlayer* player = Seat(seat);
    if (!player || !TPowerYatzyTable::ScoreInRange(value)) return;
    TSheet& sheet = player->Sheet;
    // A row is written once and the bonus decided once, as the table keeps them.
    if (row == BonusRow) {
        if (!sheet.BonusDecided()) sheet.DecideBonus(value);
    } else if (sheet.RowFree(row)) {
        sheet.SetRow(row, value, multiplier);
    }
    UpdateSheet(seat);
}

// Frame 1 is set before hiding, so the next turn's indicator starts from frame 1.
void TPowerYatzy::MarkTurn(std::int32_t seat) {
    if (PowerIndicator) {
        PowerIndicator->ShowFrame(1);
        PowerIndicator->Hide();
    }
    TDiceGame::MarkTurn(seat);
}

// False before the first roll, so the power die left from the previous turn does not block
// rolling.
bool TPowerYatzy::RollingOver() const { return RollCount > 0 && PowerYatzyModel::RollingOver(RollCount, Power()); }

bool TPowerYatzy::RollAllowed() { return !RollingOver(); }

// For example, a 5 on the power die at roll RollsPerTurn shows the extra-roll frame and the power
// indicator, and sends ExtraRoll. A 4 on the first or second roll instead starts the blink.
void TPowerYatzy::AfterRoll(bool mine, bool automatic) {
    // The fourth roll, mine or another player's, shows on the power indicator.
    if (RollCount >= MostRolls) PowerIndicator->ShowFrame(kPowerRollFrame);
    if (!mine) return;
    // Once rolling is over, the roll button is hidden and no die can be held or released.
    if (RollingOver()) {
        RollButton->Hide();
        for (const auto& die : Dice) die->SetClickable(false);
    }
    const std::int32_t power = Power();
    if (power == StopFace) {
        // A person whose rolling a 4 cut short is shown why.
        if (!automatic && RollCount < RollsPerTurn) {
            BlinkTicks = 0;
            BlinkTimer->SetEnabled(false);
            // The first toggle a whole delay after the roll, then one every step.
            BlinkTimer->SetInterval(BlinkStepMs);
            // With the header's values, the interval is 500 and the first delay is 1000 - 500 =
            // 500.
            BlinkTimer->SetFirstDelay(BlinkDelayMs - BlinkStepMs);
            BlinkTimer->SetEnabled(true);
        }
        return;
    }
    // True only at exactly RollsPerTurn rolls with the power die on ExtraRollFace.
    if (ExtraRoll(RollCount, power)) {
        RollIndicator->ShowFrame(kExtraRollFrame);
        PowerIndicator->ShowFrame(1);
        PowerIndicator->Show();
        Send(dm::BuildExtraRoll());
    }
}

// Toggles the power die's image. After BlinkToggles (8) toggles, StopBlinking leaves the image
// shown.
void TPowerYatzy::BlinkStep() {
    TDiceDie* die = PowerDie();
    if (!die) return;
    if (die->Image->IsShowing())
        die->Image->Hide();
    else
        die->Image->Show();
    if (++BlinkTicks >= BlinkToggles) StopBlinking();
}

// ScoreRow also calls this, so a score made mid-blink never leaves the power die hidden.
void TPowerYatzy::StopBlinking() {
    if (BlinkTimer) BlinkTimer->SetEnabled(false);
    if (TDiceDie* die = PowerDie()) die->Image->Show();
}

// Only the power die counts, only before RollsPerTurn rolls are made, and only on ExtraRollFace.
// The indicator mirrors the hold, and PowerShown makes the other players' indicators do the same.
void TPowerYatzy::DieClicked(TDiceDie& die) {
    if (&die != PowerDie() || RollCount >= RollsPerTurn || die.Value != ExtraRollFace) return;
    if (die.Held)
        PowerIndicator->Show();
    else
        PowerIndicator->Hide();
    Send(dm::BuildPowerShown(die.Held));
}

// The first byte selects the message. True means the message was one of this game's own, even when
// its value was dropped.
bool TPowerYatzy::HandleOwnMessage(std::string_view payload) {
    const auto code = static_cast<std::uint8_t>(payload[0]);
    if (code == dm::PowerShown) {
        // Any byte but 0 or 1 is dropped.
        if (const std::optional<bool> shown = dm::ReadPowerShown(payload)) {
            if (*shown)
                PowerIndicator->Show();
            else
                PowerIndicator->Hide();
        }
        return true;
    }
    // Mirrors what AfterRoll does locally when the local player earns a fourth roll.
    if (code == dm::ExtraRoll) {
        RollIndicator->ShowFrame(kExtraRollFrame);
        PowerIndicator->ShowFrame(1);
        PowerIndicator->Show();
        return true;
    }
    return false;
}

// The automatic move is computed for the seat on turn from its sheet, the dice and the roll count.
void TPowerYatzy::AutoMove() {
    TPowerYatzyPlayer* player = Seat(CurrentSeat);
    if (!player) return;
    const std::vector<std::int32_t> dice = DiceValues();
    const TAutoMove move = PowerYatzyModel::AutoMove(player->Sheet, dice, RollCount);
    // The holds change only while the rolling goes on.
    if (!PowerYatzyModel::RollingOver(RollCount, Power())) HoldAsMoved(move.Hold);
    WriteOrRollAgain(move.Score, move.Row);
}

// The table's limits for the number of seats at the table.
DiceMessages::TLimits TPowerYatzy::Limits() const { return TPowerYatzyTable::Limits(TableSeats()); }

std::unique_ptr<TGameTable> TPowerYatzy::MakeTestTable() { return MakeTable<TPowerYatzyTable>(); }
