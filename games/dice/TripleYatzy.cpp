/*
 * Implements the TripleYatzy screen, where each seat has several score columns side by side over
 * shared rows. A single cell number stands for a (column, row) pair through kCells, and it is
 * turned back into that pair before every call to the model. LayoutSheet builds a text for each
 * seat, column and row and records the row tops used by CellCentre and SheetRowAt. A score goes
 * through the model's ScoreRow and ends the turn. The automatic move, the message limits and the
 * test table come from the model and TTripleYatzyTable.
 */
#include "games/dice/TripleYatzy.h"

#include "core/MyStrings.h"
#include "games/dice/TripleYatzyTable.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"

#include <algorithm>

using namespace TripleYatzyModel;

namespace {

constexpr const char* kSection = "TripleYatzy";

// Won key cleared, with the rounds won shown after the name.
TDiceSetup TripleYatzySetup() {
    TDiceSetup setup =
        NewerDiceSetup(kSection, TTripleYatzy::Number, DiceCount, RollsPerTurn, "9_Start", "TripleYatzy.txt");
    // The sheet stands higher than Yamb's.
    setup.SheetAreas[0] = {16, 121, 484, 539};
    setup.WonKey.clear();
    setup.RoundsWon = TDiceSetup::TRoundsWon::AfterName;
    return setup;
}

using DiceLayout::FieldAt;
using DiceLayout::FontNamed;


}  // namespace

TTripleYatzy::TTripleYatzy(const TGameParams& params) : TColumnSheetGame(params, TripleYatzySetup()) {}

void TTripleYatzy::LayoutSheet() {
    // This entry's order differs from the row-sheet games: left, top, title height, row height,
    // name width and cell width come first, then the total font and the row font.
    TLayoutEntry entry(kSection, "Scoreboard");
    TGeometry& g = geometry_;
    g.Left = entry.NextInt(0);
    g.Top = entry.NextInt(0);
    g.TitleHeight = entry.NextInt(10);
    g.RowHeight = entry.NextInt(10);
    g.NameWidth = entry.NextInt(10);
    g.CellWidth = entry.NextInt(10);
    TMyfont* totalFont = FontNamed(entry.NextText());
    TMyfont* rowFont = FontNamed(entry.NextText());
    g.TextOffset = rowFont ? (g.RowHeight - rowFont->Height()) / 2 : 0;

    // The type names have no title field, so row r uses field r-1.
    const std::vector<std::string> names = SplitText(GetLangText(kSection, "Types"), ",");
    std::int32_t y = g.Top + g.TitleHeight;
    const std::int32_t cellsLeft = g.Left + g.NameWidth;
    for (std::int32_t row = 1; row <= RowCount; ++row) {
        const bool total = row == TotalRow;
        // Only the total row is title-high and uses the total font.
        const std::int32_t h = total ? g.TitleHeight : g.RowHeight;
        TMyfont* font = total ? totalFont : rowFont;
        g.RowTop[static_cast<std::size_t>(row)] = y;
        auto* name = new TText(Screen, g.Left + 6, y, cellsLeft, y + h, FieldAt(names, static_cast<std::size_t>(row - 1)),
                               font, TText::KindPlain);
        name->Show();
        RowNames[static_cast<std::size_t>(row)] = name;
        for (std::int32_t seat = 1; seat <= SeatCount; ++seat) {
            TTripleYatzyPlayer* player = Seat(seat);
            if (!player) continue;
            for (std::int32_t k = 1; k <= Columns; ++k) {
                // A cell's slot counts all earlier seats' columns first: seat s, column k sits at
                // (s-1)*Columns + k-1 cell widths from cellsLeft.
                const std::int32_t x = cellsLeft + ((seat - 1) * Columns + k - 1) * g.CellWidth;
                auto* cell = new TText(Screen, x, y, x + g.CellWidth, y + h, "", font, TText::KindMarqueeCentred);
                if (seat <= Players) cell->Show();
                // Cells are indexed by column first, then row.
                player->Cells[static_cast<std::size_t>(k)][static_cast<std::size_t>(row)] = cell;
            }
        }
        y += h;
    }
    g.RowTop[RowCount + 1] = y;
    LayoutSeats();
    // Under the cells it marks.
    MakeSeatMarker(MarkerX(1), g.Top + g.TitleHeight, -1);
}

std::int32_t TTripleYatzy::MarkerX(std::int32_t seat) const {
    const TGeometry& g = geometry_;
    // The left edge of the seat's first column, plus one pixel.
    return (seat - 1) * Columns * g.CellWidth + g.Left + g.NameWidth + 1;
}

std::pair<std::int32_t, std::int32_t> TTripleYatzy::CellCentre(std::int32_t seat, std::int32_t column,
                                                               std::int32_t row) const {
    const TGeometry& g = geometry_;
    const std::int32_t r = std::clamp(row, 1, RowCount);
    const std::int32_t x = g.Left + g.NameWidth + ((seat - 1) * Columns + column - 1) * g.CellWidth + g.CellWidth / 2;
    // The vertical centre uses the same height the layout gave the row, so the total row uses the
    // title height.
    const std::int32_t h = r == TotalRow ? g.TitleHeight : g.RowHeight;
    return {x, g.RowTop[static_cast<std::size_t>(r)] + h / 2};
}

std::int32_t TTripleYatzy::ScoreOf(std::int32_t cell) const {
    // Scores the cell's column and row against the current dice.
    return TripleYatzyModel::ScoreOf(kCells.Column(cell), kCells.Row(cell), DiceValues());
}

bool TTripleYatzy::RowFree(std::int32_t seat, std::int32_t cell) const {
    const TTripleYatzyPlayer* player = Seat(seat);
    return player && player->Sheet.CellFree(kCells.Column(cell), kCells.Row(cell));
}

std::int32_t TTripleYatzy::SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const {
    filled = false;
    const TGeometry& g = geometry_;
    const TTripleYatzyPlayer* me = Seat(PlayerNo);
    // Only the local seat's columns are searched.
    if (!me || PlayerNo < 1 || PlayerNo > SeatCount) return 0;
    for (std::int32_t k = 1; k <= Columns; ++k) {
        const std::int32_t left = g.Left + g.NameWidth + ((PlayerNo - 1) * Columns + k - 1) * g.CellWidth;
        // Both edges belong to the cell.
        if (x < left || x > left + g.CellWidth) continue;
        for (std::int32_t row = 1; row <= RowCount; ++row) {
            const std::int32_t top = g.RowTop[static_cast<std::size_t>(row)];
            // The band is RowHeight high even for the taller total row.
            if (y < top || y >= top + g.RowHeight) continue;
            if (!me->Sheet.CellFree(k, row)) {
                // A written cell under the point ends the search.
                filled = true;
                return kCells.Cell(k, row);
            }
            // A free cell returns the same number as a written one; only filled tells the two
            // apart.
            return kCells.Cell(k, row);
        }
    }
    return 0;
}

void TTripleYatzy::UpdateSheet(std::int32_t seat) {
    if (TTripleYatzyPlayer* player = Seat(seat)) player->ShowSheet();
}

void TTripleYatzy::ScoreRow(std::int32_t seat, std::int32_t cell, bool automatic) {
    TTripleYatzyPlayer* player = Seat(seat);
    // A missing seat or an already written cell changes nothing and leaves the turn running.
    if (!player || !player->Sheet.CellFree(kCells.Column(cell), kCells.Row(cell))) return;
    // A score ends the turn, whoever writes it.
    EndTurn();
    const TScoreResult result =
        TripleYatzyModel::ScoreRow(player->Sheet, kCells.Column(cell), kCells.Row(cell), DiceValues(), automatic);
    ShowScore(seat, result);
}

void TTripleYatzy::SetCellValue(std::int32_t seat, std::int32_t column, std::int32_t row, std::int32_t value) {
    TTripleYatzyPlayer* player = Seat(seat);
    if (!player) return;
    // On the bonus row the value decides that column's bonus instead of being written as a cell
    // value.
    if (row == BonusRow)
        player->Sheet.DecideBonus(column, value);
    else
        player->Sheet.SetValue(column, row, value);
    // Redisplays the whole sheet after a single value is set.
    UpdateSheet(seat);
}

void TTripleYatzy::AutoMove() {
    TTripleYatzyPlayer* player = Seat(CurrentSeat);
    if (!player) return;
    const TAutoMove move = TripleYatzyModel::AutoMove(player->Sheet, DiceValues(), RollCount);
    HoldAsMoved(move.Hold);
    // A row of 0 from the model becomes cell 0, which stands for no cell.
    WriteOrRollAgain(move.Score, move.Cell.Row ? kCells.Cell(move.Cell.Column, move.Cell.Row) : 0);
}

// The limits follow the table's seat count.
DiceMessages::TLimits TTripleYatzy::Limits() const { return TTripleYatzyTable::Limits(TableSeats()); }

std::unique_ptr<TGameTable> TTripleYatzy::MakeTestTable() { return MakeTable<TTripleYatzyTable>(); }
