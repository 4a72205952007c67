/*
 * Builds and runs the screen sheet of a game with one column of rows per seat. LayoutSheet reads
 * the section's layout entry and creates the title, each row's name and maximum, and a cell for
 * every seat and row. It records each row's top and height; CellCentre and SheetRowAt both read
 * that geometry, so they give useful answers only after the layout. UpdateSheet recomputes a
 * seat's sheet and then refreshes its cells' texts.
 */
#include "games/dice/RowSheetGame.h"

#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"

#include <algorithm>

using DiceLayout::FieldAt;
using DiceLayout::FontNamed;

namespace {

// Casts a row or count to a vector index without any range check.
std::size_t At(std::int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

// Starts from DiceSetupFor's setup and overrides only the frame interval, the banner count and the
// chat edit key.
TDiceSetup RowSheetSetup(const std::string& section, std::int32_t gameNumber, std::int32_t dice,
                         std::int32_t rollsPerTurn, const std::string& welcomeKey, const std::string& dumpFile) {
    TDiceSetup setup = DiceSetupFor(section, gameNumber, dice, rollsPerTurn, welcomeKey, dumpFile);
    setup.FrameInterval = 80;
    setup.Banners = 3;
    setup.Chat.EditKey = "Chatedit";
    return setup;
}

TRowSheetPlayer::~TRowSheetPlayer() { FreeLabels(Cells); }

// RowNames and RowMaxima get Rows+1 slots so they can be indexed by row, with slot 0 unused.
// RowTop and RowHeightOf get one more slot for the sheet's bottom, and stay zero until
// LayoutSheet.
TRowSheetGame::TRowSheetGame(const TGameParams& params, TDiceSetup setup, TRowSheetShape shape)
    : TDiceGame(params, std::move(setup)), RowNames(At(shape.Rows + 1)), RowMaxima(At(shape.Rows + 1)),
      shape_(shape) {
    geometry_.RowTop.assign(At(shape.Rows + 2), 0);
    geometry_.RowHeightOf.assign(At(shape.Rows + 2), 0);
}

TRowSheetGame::~TRowSheetGame() {
    FreeObject(TitleLabel);
    FreeObject(MatchLabel);
    for (TText* label : RowNames) FreeObject(label);
    for (TText* label : RowMaxima) FreeObject(label);
}

TRowSheetPlayer* TRowSheetGame::RowPlayer(std::int32_t seat) const {
    // Null when the seat has no player or its player is not a row-sheet player.
    return dynamic_cast<TRowSheetPlayer*>(GetPlayer(seat));
}

void TRowSheetGame::BuildGameScreen() {
    BuildDiceScreen();
    MatchLabel = TText::Create2(Screen, Setup().Section, "Matchlength");
    MatchLabel->SetText(FillPlaceholders(std::to_string(Matchlength), GameText("Matchlength")));
}

void TRowSheetGame::LayoutSheet() {
    const std::string& section = Setup().Section;
    // The entry is read in a fixed order: four font names (names, maxima, cells, computed rows),
    // then left, top, title height, row height, and the name, maximum and player widths, each with
    // the default shown.
    TLayoutEntry entry(section, section);
    TMyfont* nameFont = FontNamed(entry.NextText());
    TMyfont* maxFont = FontNamed(entry.NextText());
    TMyfont* cellFont = FontNamed(entry.NextText());
    TMyfont* sumFont = FontNamed(entry.NextText());
    TGeometry& g = geometry_;
    g.Left = entry.NextInt(0);
    g.Top = entry.NextInt(0);
    g.TitleHeight = entry.NextInt(10);
    g.RowHeight = entry.NextInt(10);
    g.NameWidth = entry.NextInt(10);
    g.MaxWidth = entry.NextInt(10);
    g.PlayerWidth = entry.NextInt(10);
    // Centres the cell font vertically: a row height of 20 with a font height of 12 gives an
    // offset of 4.
    g.TextOffset = cellFont ? (g.RowHeight - cellFont->Height()) / 2 : 0;

    // Field 0 of the names is the title and field row is that row's name. The maxima list has no
    // title field, so row r uses field r-1.
    const std::vector<std::string> names = SplitText(GetLangText(section, section), ",");
    const std::vector<std::string> maxima = SplitText(GetLayoutEntry(section, section + "Maxpoint"), ",");
    TitleLabel = new TText(Screen, g.Left + 6, g.Top, g.Left + g.NameWidth, g.Top + g.TitleHeight, FieldAt(names, 0),
                           nameFont, TText::KindPlain);
    TitleLabel->Show();
    for (std::int32_t seat = 1; seat <= Setup().Seats; ++seat)
        if (TRowSheetPlayer* player = RowPlayer(seat)) player->Cells.assign(At(shape_.Rows + 1), nullptr);
    std::int32_t y = g.Top + g.TitleHeight;
    const std::int32_t maxLeft = g.Left + g.NameWidth;
    const std::int32_t seatsLeft = maxLeft + g.MaxWidth;
    for (std::int32_t row = 1; row <= shape_.Rows; ++row) {
        const bool computed = shape_.Computed && shape_.Computed(row);
        // A computed row takes the title's height only when the shape asks for tall computed rows;
        // every other row is RowHeight high.
        const std::int32_t h = computed && shape_.ComputedRowsTall ? g.TitleHeight : g.RowHeight;
        g.RowTop[At(row)] = y;
        g.RowHeightOf[At(row)] = h;
        auto* name = new TText(Screen, g.Left + 6, y, maxLeft, y + h, FieldAt(names, At(row)),
                               computed ? sumFont : nameFont, TText::KindPlain);
        name->Show();
        RowNames[At(row)] = name;
        // CellDrop lowers the maxima and the cells but not the names.
        const std::int32_t cy = y + shape_.CellDrop;
        auto* max = new TText(Screen, maxLeft, cy, seatsLeft, cy + h, FieldAt(maxima, At(row - 1)),
                              computed ? sumFont : maxFont, TText::KindMarqueeCentred);
        max->Show();
        RowMaxima[At(row)] = max;
        for (std::int32_t seat = 1; seat <= Setup().Seats; ++seat) {
            TRowSheetPlayer* player = RowPlayer(seat);
            if (!player) continue;
            // Columns follow one another by seat; for example, seat 2 starts one PlayerWidth right
            // of seatsLeft.
            const std::int32_t x = seatsLeft + (seat - 1) * g.PlayerWidth;
            auto* cell = new TText(Screen, x, cy, x + g.PlayerWidth, cy + h, "", computed ? sumFont : cellFont,
                                   TText::KindMarqueeCentred);
            // A column without a player stays empty.
            if (seat <= Players) cell->Show();
            player->Cells[At(row)] = cell;
        }
        y += h;
    }
    // The slot past the last row holds the sheet's bottom.
    g.RowTop[At(shape_.Rows + 1)] = y;
    LayoutSeats();
}

std::pair<std::int32_t, std::int32_t> TRowSheetGame::CellCentre(std::int32_t seat, std::int32_t row) const {
    const TGeometry& g = geometry_;
    // Out-of-range rows are clamped, so they land on the first or last row's cell.
    const std::int32_t r = std::clamp(row, 1, shape_.Rows);
    const std::int32_t x = g.Left + g.NameWidth + g.MaxWidth + (seat - 1) * g.PlayerWidth + g.PlayerWidth / 2;
    return {x, g.RowTop[At(r)] + shape_.CellDrop + g.RowHeightOf[At(r)] / 2};
}

bool TRowSheetGame::RowFree(std::int32_t seat, std::int32_t row) const {
    const TRowSheetPlayer* player = RowPlayer(seat);
    return player && player->RowFree(row);
}

std::int32_t TRowSheetGame::SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const {
    filled = false;
    const TGeometry& g = geometry_;
    const TRowSheetPlayer* me = RowPlayer(PlayerNo);
    if (!me) return 0;
    // The band covers every seat's column, so a point in another seat's column still picks a row.
    // filled always refers to the local player's own sheet.
    const std::int32_t right = g.Left + g.NameWidth + g.MaxWidth + Setup().Seats * g.PlayerWidth;
    if (x < g.Left || x >= right) return 0;
    for (std::int32_t row = 1; row <= shape_.Rows; ++row) {
        // The band of the row's cell, one row high.
        const std::int32_t top = g.RowTop[At(row)] + shape_.CellDrop;
        // The band is RowHeight high even for tall rows, so a tall computed row only matches in
        // its top part.
        if (y < top || y >= top + g.RowHeight) continue;
        // A written row under the point ends the search.
        filled = !me->RowFree(row);
        return row;
    }
    return 0;
}

void TRowSheetGame::UpdateSheet(std::int32_t seat) {
    TRowSheetPlayer* player = RowPlayer(seat);
    if (!player) return;
    player->UpdateSheet();
    // The sheet is recomputed first so the sums are current, then every row's cell text is shown.
    for (std::int32_t row = 1; row <= shape_.Rows; ++row) DiceLayout::ShowText(player->Cell(row), player->CellText(row));
}

void TRowSheetGame::ShowPreview(std::int32_t row, const std::string& text) {
    TRowSheetPlayer* me = RowPlayer(PlayerNo);
    // Only the local player's own cells take a preview, and rows outside the sheet are ignored.
    if (!me || row < 1 || row > shape_.Rows) return;
    if (TText* cell = me->Cell(row)) cell->SetText(text);
}
