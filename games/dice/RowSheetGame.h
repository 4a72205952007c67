#pragma once
#include "games/dice/DiceGame.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TText;

// A seat of a game whose sheet is one column of rows: the cell of each row (index = row;
// none for seats beyond the sheet's columns).
class TRowSheetPlayer : public TDicePlayer {
public:
    TRowSheetPlayer() = default;
    ~TRowSheetPlayer() override;

    // The sums worked out again from the rows written.
    virtual void UpdateSheet() = 0;
    virtual std::string CellText(std::int32_t row) const = 0;
    virtual bool RowFree(std::int32_t row) const = 0;
    // None for a row the sheet has no cell for (or before the sheet is laid out).
    TText* Cell(std::int32_t row) const {
        return row >= 0 && static_cast<std::size_t>(row) < Cells.size() ? Cells[static_cast<std::size_t>(row)] : nullptr;
    }

    std::vector<TText*> Cells;
};

// The seat of such a game with its own kind of sheet (the model's TSheet).
template <class TSheet>
class TRowSheetPlayerOf : public TRowSheetPlayer {
public:
    void ResetSheet() override { Sheet.Reset(); }
    void UpdateSheet() override { Sheet.Update(); }
    std::string CellText(std::int32_t row) const override { return Sheet.CellText(row); }
    bool RowFree(std::int32_t row) const override { return Sheet.RowFree(row); }

    TSheet Sheet;
};

// How a game's rows stand on its sheet.
struct TRowSheetShape {
    std::int32_t Rows = 0;
    // The rows the sheet works out itself.
    bool (*Computed)(std::int32_t row) = nullptr;
    // The computed rows are as high as the title; else every row is one row high.
    bool ComputedRowsTall = false;
    // The maxima and the seats' cells stand this much below their row's top.
    std::int32_t CellDrop = 0;
};

// The setup Yatzy and Painted share: the section's pictures and texts, their dice and rolls,
// three banners and the chat box with its welcome text and dump file.
TDiceSetup RowSheetSetup(const std::string& section, std::int32_t gameNumber, std::int32_t dice,
                         std::int32_t rollsPerTurn, const std::string& welcomeKey, const std::string& dumpFile);

// Yatzy and Painted: a sheet of rows with the rows' names and their highest scores in front,
// then a column for each of up to four seats, the title over the names and the match's
// length; a turn bar on the seat on turn. The game gives its rows, their scores and bonuses,
// and its automatic player. The layout entry, the rows' names and their maxima carry the
// section's name ("Yatzy", "YatzyMaxpoint").
class TRowSheetGame : public TDiceGame {
public:
    TRowSheetGame(const TGameParams& params, TDiceSetup setup, TRowSheetShape shape);

    void BuildGameScreen() override;

    // The sheet's geometry from the layout: left, top, title height, row height and the
    // widths of the name, maximum and player columns.
    struct TGeometry {
        std::int32_t Left = 0, Top = 0, TitleHeight = 10, RowHeight = 10, NameWidth = 10, MaxWidth = 10,
                     PlayerWidth = 10, TextOffset = 0;
        // Top and height of each row (index = row; the top one past the last: the sheet's
        // bottom).
        std::vector<std::int32_t> RowTop, RowHeightOf;
    };
    const TGeometry& Geometry() const { return geometry_; }
    // The middle of a row's cell in a seat's column, in window coordinates: where a click
    // writes it.
    std::pair<std::int32_t, std::int32_t> CellCentre(std::int32_t seat, std::int32_t row) const;

    TText* TitleLabel = nullptr;
    TText* MatchLabel = nullptr;
    // Index = row.
    std::vector<TText*> RowNames, RowMaxima;

protected:
    ~TRowSheetGame() override;

    TRowSheetPlayer* RowPlayer(std::int32_t seat) const;

    void LayoutSheet() override;
    bool RowFree(std::int32_t seat, std::int32_t row) const override;
    std::int32_t SheetRowAt(std::int32_t x, std::int32_t y, bool& filled) const override;
    void UpdateSheet(std::int32_t seat) override;
    void ShowPreview(std::int32_t row, const std::string& text) override;

private:
    TRowSheetShape shape_;
    TGeometry geometry_;
};
