/*
 * Runs the Yamb screen on the client: per-seat columns of cells with lock images, a call header
 * and a marker for the called row. A row is called in the call column after the first roll:
 * MakeCall records CalledRow, shows the marker and sends the call. After the last roll, a timer
 * writes the called cell if the user has not. ScoreRow ends the turn, stops that timer and sends
 * the model's score messages. Each turn change clears the call, and the locks follow MyCellAllowed
 * for the user's own sheet.
 */
#include "games/dice/Yamb.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/dice/YambTable.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"

#include <algorithm>

namespace dm = DiceMessages;
using namespace YambModel;

namespace {

constexpr const char* kSection = "Yamb";

TDiceSetup YambSetup() {
    return NewerDiceSetup(kSection, TYamb::Number, DiceCount, RollsPerTurn, "10_Start", "Yamb.txt");
}

using DiceLayout::FieldAt;
using DiceLayout::FontNamed;

// Turns a row, column or seat number into an array index.
std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

// Frees each lock image that LayoutSheet made for this seat.
TYambPlayer::~TYambPlayer() {
    for (auto& column : Locks)
        for (TMyImage* lock : column) FreeObject(lock);
}

TYamb::TYamb(const TGameParams& params) : TColumnSheetGame(params, YambSetup()) {}

TYamb::~TYamb() {
    FreeObject(CallTimer);
    FreeObject(CallHeader);
    FreeObject(CalledMarker);
}

void TYamb::BuildGameScreen() {
    BuildDiceScreen();
    CallTimer = new TMyTimer;
    CallTimer->SetInterval(CallTimeoutMs);
    // Each tick goes to CallTimeout; AfterRoll enables the timer, and ClearCall, StopOwnTimers and
    // every score disable it.
    CallTimer->OnTimer = [this](TMyTimer*) { CallTimeout(); };
}

void TYamb::StopOwnTimers() {
    if (CallTimer) CallTimer->SetEnabled(false);
}

void TYamb::LayoutSheet() {
    TGeometry& g = geometry_;
    TLayoutEntry entry(kSection, "Scoreboard");
    // Reads the entry's fields in order: left, top, the two seats' x, row height, column width,
    // then the computed-row and plain-row font names.
    g.Left = entry.NextInt(0);
    g.Top = entry.NextInt(0);
    g.SeatX[1] = entry.NextInt(10);
    g.SeatX[2] = entry.NextInt(10);
    // The hit test divides by both: a broken entry gives the narrowest sheet, never none.
    g.RowHeight = std::max(1, entry.NextInt(10));
    g.ColumnWidth = std::max(1, entry.NextInt(10));
    TMyfont* computedFont = FontNamed(entry.NextText());
    TMyfont* rowFont = FontNamed(entry.NextText());
    // Centres the row font vertically: a row height of 20 and a font height of 12 give an offset
    // of 4.
    g.TextOffset = rowFont ? (g.RowHeight - rowFont->Height()) / 2 : 0;
    TLayoutEntry header(kSection, "CallHeader");
    g.HeaderX[1] = header.NextInt(0);
    g.HeaderX[2] = header.NextInt(0);
    g.HeaderY = header.NextInt(0);

    // The row names come from one comma-separated text, one name per row in order; FieldAt looks
    // up the name for each row.
    const std::vector<std::string> names = SplitText(GetLangText(kSection, "Types"), ",");
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        const std::int32_t y = g.Top + (row - 1) * g.RowHeight;
        TMyfont* font = IsComputedRow(row) ? computedFont : rowFont;
        auto* name = new TText(Screen, g.Left + 6, y, g.SeatX[1], y + g.RowHeight, FieldAt(names, At(row - 1)), font,
                               TText::KindPlain);
        name->Show();
        RowNames[At(row)] = name;
        for (std::int32_t seat = 1; seat <= SeatCount; ++seat) {
            TYambPlayer* player = Seat(seat);
            if (!player) continue;
            for (std::int32_t k = 1; k <= Columns; ++k) {
                // With a SeatX of 300 and a column width of 40, column 3 starts at 300 + 2 * 40 =
                // 380.
                const std::int32_t x = g.SeatX[At(seat)] + (k - 1) * g.ColumnWidth;
                auto* lock = TMyImage::CreateForGame(Screen, "Locked", GameNumber);
                lock->SetPosition(x + 2, y - 1);
                // Behind the cell's number.
                lock->SetZOrder(-1);
                lock->Transparent = true;
                lock->Hide();
                player->Locks[At(k)][At(row)] = lock;
                auto* cell = new TText(Screen, x, y, x + g.ColumnWidth, y + g.RowHeight, "", font,
                                       TText::KindMarqueeCentred);
                // Cells are made for every seat that exists but shown only for seats within
                // Players.
                if (seat <= Players) cell->Show();
                player->Cells[At(k)][At(row)] = cell;
            }
        }
    }

    LayoutSeats();
    // Under the cells it marks and their writable marks.
    MakeSeatMarker(MarkerX(1), g.Top, -2);

    CallHeader = TMyImage::CreateForGame(Screen, "CallHeader", GameNumber);
    CallHeader->SetPosition(g.HeaderX[1], g.HeaderY);
    CallHeader->Transparent = true;
    CallHeader->Hide();
    CalledMarker = TMyImage::CreateForGame(Screen, "Called", GameNumber);
    CalledMarker->SetZOrder(-1);
    CalledMarker->Transparent = true;
    CalledMarker->Hide();
}

std::int32_t TYamb::MarkerX(std::int32_t seat) const {
    // One pixel left of the seat's first column; the seat number is clamped to 1..SeatCount.
    return geometry_.SeatX[At(std::clamp(seat, 1, SeatCount))] - 1;
}

std::pair<std::int32_t, std::int32_t> TYamb::CellCentre(std::int32_t seat, std::int32_t column,
                                                        std::int32_t row) const {
    const TGeometry& g = geometry_;
    // The seat and the row are clamped; the column is used as given.
    const std::int32_t x = g.SeatX[At(std::clamp(seat, 1, SeatCount))] + (column - 1) * g.ColumnWidth + g.ColumnWidth / 2;
    return {x, g.Top + (std::clamp(row, 1, RowCount) - 1) * g.RowHeight + g.RowHeight / 2};
}

bool TYamb::MyCellAllowed(std::int32_t column, std::int32_t row) const {
    const TYambPlayer* me = Seat(PlayerNo);
    // Checks the user's own sheet against the current call and roll count; the result is false
    // when the user has no seat.
    return me && CellAllowed(me->Sheet, column, row, CalledRow, RollCount);
}

std::int32_t TYamb::ScoreOf(std::int32_t cell) const { return YambModel::ScoreOf(kCells.Row(cell), DiceValues()); }

bool TYamb::RowFree(std::int32_t seat, std::int32_t cell) const {
    const TYambPlayer* player = Seat(seat);
    return player && CellAllowed(player->Sheet, kCells.Column(cell), kCells.Row(cell), CalledRow, RollCount);
}

// Hit-tests the user's own block only. With a Top of 100 and a RowHeight of 20, y = 145 falls in
// row (45 / 20) + 1 = 3; filled reports a cell the rules do not allow now.
std::int32_t TYamb::SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const {
    filled = false;
    const TGeometry& g = geometry_;
    if (PlayerNo < 1 || PlayerNo > SeatCount || !Seat(PlayerNo)) return 0;
    const std::int32_t left = g.SeatX[At(PlayerNo)];
    if (x < left || x >= left + Columns * g.ColumnWidth || y < g.Top || y >= g.Top + RowCount * g.RowHeight) return 0;
    const std::int32_t column = (x - left) / g.ColumnWidth + 1;
    const std::int32_t row = (y - g.Top) / g.RowHeight + 1;
    filled = !MyCellAllowed(column, row);
    return kCells.Cell(column, row);
}

void TYamb::UpdateSheet(std::int32_t seat) {
    TYambPlayer* player = Seat(seat);
    if (!player) return;
    player->ShowSheet();
    // The called marker is hidden only while no call is made.
    if (CalledRow < 1 && CalledMarker) CalledMarker->Hide();
}

void TYamb::UpdateLocks(bool off) {
    TYambPlayer* me = Seat(PlayerNo);
    if (!me) return;
    for (std::int32_t k = 1; k <= Columns; ++k)
        for (std::int32_t row = 1; row <= RowCount; ++row)
            if (TMyImage* lock = me->Locks[At(k)][At(row)]) {
                // With off, every lock is hidden; otherwise a lock shows exactly where the user
                // may write now. Visibility is touched only when it changes.
                const bool on = !off && MyCellAllowed(k, row);
                if (on != lock->Visible()) on ? lock->Show() : lock->Hide();
            }
}

void TYamb::PlaceCalledMarker(std::int32_t seat, std::int32_t row) {
    if (!CalledMarker || seat < 1 || seat > SeatCount) return;
    const TGeometry& g = geometry_;
    // Placed one column width past the seat's third column, at the called row's top.
    CalledMarker->SetPosition(g.SeatX[At(seat)] + 3 * g.ColumnWidth, (row - 1) * g.RowHeight + g.Top);
    CalledMarker->Show();
}

void TYamb::MakeCall(std::int32_t row) {
    // A row that cannot be called is ignored, with nothing recorded or sent.
    if (!IsCallableRow(row)) return;
    CalledRow = row;
    PlaceCalledMarker(CurrentSeat, row);
    if (CallHeader) CallHeader->Hide();
    if (MyTurn) UpdateLocks();
    Send(dm::BuildCall(row));
}

void TYamb::ClearCall() {
    CalledRow = NoCall;
    if (CalledMarker) CalledMarker->Hide();
    if (CallHeader) CallHeader->Hide();
    if (CallTimer) CallTimer->SetEnabled(false);
}

void TYamb::ScoreRow(std::int32_t seat, std::int32_t cell, bool automatic) {
    TYambPlayer* player = Seat(seat);
    if (!player || !player->Sheet.CellFree(kCells.Column(cell), kCells.Row(cell))) return;
    // A score ends the turn, whoever writes it; a turn writes one cell, so the called
    // cell's timer goes with any score, the user's or the automatic player's.
    EndTurn();
    if (CallTimer) CallTimer->SetEnabled(false);
    const TScoreResult result =
        YambModel::ScoreRow(player->Sheet, kCells.Column(cell), kCells.Row(cell), DiceValues(), automatic);
    if (result.YambSound) PlayYatzySound();
    if (seat == PlayerNo) UpdateLocks(true);
    UpdateSheet(seat);
    // Messages are sent in the order the model returned them.
    for (const TScoreMessage& m : result.Messages) Send(ScorePayload(m));
}

void TYamb::SetCellValue(std::int32_t seat, std::int32_t column, std::int32_t row, std::int32_t value) {
    TYambPlayer* player = Seat(seat);
    if (!player || !TYambTable::CellValueInRange(value)) return;
    // The bonus and difference rows are decided values; every other row is written as a cell.
    // Values outside the table's range are dropped above.
    if (row == BonusRow || row == DifferenceRow)
        player->Sheet.Decide(column, row, value);
    else
        player->Sheet.SetValue(column, row, value);
    UpdateSheet(seat);
}

void TYamb::ResetSheets() {
    TDiceGame::ResetSheets();
    // Hides the user's locks after the base resets the sheets.
    UpdateLocks(true);
}

void TYamb::MarkTurn(std::int32_t seat) {
    // Clears the previous turn's call before the base moves the turn.
    ClearCall();
    TDiceGame::MarkTurn(seat);
}

bool TYamb::HandleOwnMessage(std::string_view payload) {
    // Messages whose first byte is not Call go back to the other handlers; a Call is consumed even
    // when its row is rejected.
    if (static_cast<std::uint8_t>(payload[0]) != dm::Call) return false;
    // The row comes from outside: one the sheet does not have is dropped.
    const std::optional<std::int32_t> row = dm::ReadCall(payload);
    if (row && IsCallableRow(*row)) PlaceCalledMarker(CurrentSeat, *row);
    return true;
}

bool TYamb::RollAllowed() {
    const TYambPlayer* me = Seat(PlayerNo);
    // Rolling is blocked only on the user's own turn when the rules say a call must come first;
    // the box explains why.
    if (!MyTurn || !me || !NeedToCall(me->Sheet, CalledRow, RollCount)) return true;
    CallGuard guard(*this);
    (void)MsgBoxGame(Screen, GameText("NeedToCall"), "System", MsgOk, mbOk, GameNumber);
    return false;
}

void TYamb::AfterRoll(bool mine, bool automatic) {
    if (CallHeader) {
        // The header shows only after the first roll, over the seat on turn; any later roll hides
        // it.
        if (RollCount == 1 && CurrentSeat >= 1 && CurrentSeat <= SeatCount) {
            CallHeader->SetPosition(geometry_.HeaderX[At(CurrentSeat)], geometry_.HeaderY);
            CallHeader->Show();
        } else {
            CallHeader->Hide();
        }
    }
    // Locks and the timer follow only the user's own manual rolls.
    if (!mine || automatic) return;
    UpdateLocks();
    // The timer starts only after the last roll and once a row is called.
    if (RollCount >= RollsPerTurn && CalledRow >= 1 && CallTimer) CallTimer->SetEnabled(true);
}

void TYamb::SheetHovered(std::int32_t cell, bool filled) {
    // Previews the marker on hover, but only in the call column, after the first roll, before any
    // call, on a cell the user may use.
    if (filled || kCells.Column(cell) != CallColumn || RollCount != 1 || CalledRow >= 1) return;
    PlaceCalledMarker(PlayerNo, kCells.Row(cell));
}

bool TYamb::SheetClick(std::int32_t cell) {
    const std::int32_t column = kCells.Column(cell), row = kCells.Row(cell);
    // Returning false lets clicks outside the call column take the base's normal path.
    if (column != CallColumn) return false;
    if (CalledRow >= 1) {
        ScoreMine(cell);
        return true;
    }
    CallGuard guard(*this);
    const std::uint8_t answer = MsgBoxGame(Screen, GameText("CallMsg"), "System", MsgYesNo, mbYes, GameNumber);
    // A lifted guard, a release request or any answer but yes drops the call; the click still
    // counts as handled.
    if (guard.unlock() || ReleaseRequested() || answer != mbYes) return true;
    // The box waited in a loop of its own: the turn may have moved on meanwhile.
    if (MyTurn && MyCellAllowed(column, row)) MakeCall(row);
    return true;
}

void TYamb::CallTimeout() {
    // Disabled first, so one timeout writes at most once.
    CallTimer->SetEnabled(false);
    // The turn or the call may have changed since the timer started, so the called cell is checked
    // again before writing.
    if (!MyTurn || CalledRow < 1 || !MyCellAllowed(CallColumn, CalledRow)) return;
    ScoreMine(kCells.Cell(CallColumn, CalledRow));
}

void TYamb::AutoMove() {
    TYambPlayer* player = Seat(CurrentSeat);
    if (!player) return;
    const TAutoMove move = YambModel::AutoMove(player->Sheet, DiceValues(), CalledRow, RollCount);
    if (move.Call) MakeCall(move.Call);
    // After the last roll the player only writes.
    if (RollCount < RollsPerTurn) HoldAsMoved(move.Hold);
    // Row 0 in the move stands for no cell and is passed on as cell 0.
    WriteOrRollAgain(move.Score, move.Cell.Row ? kCells.Cell(move.Cell.Column, move.Cell.Row) : 0);
}

DiceMessages::TLimits TYamb::Limits() const { return TYambTable::Limits(TableSeats()); }

std::unique_ptr<TGameTable> TYamb::MakeTestTable() { return MakeTable<TYambTable>(); }
