#pragma once
#include "games/dice/DiceModel.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Painted: five dice whose faces carry one of five colours, and a sheet of 25 rows with
// an upper section, a colour section and the combinations below them, two bonuses and the
// extra Yatzy. Nothing here draws or waits; the game window, its table and the tests drive
// these rules. The rows that are Yatzy's own (the faces, four of a kind, chance) score by
// Yatzy's rules.
namespace PaintedModel {

inline constexpr std::int32_t RowCount = 25;
inline constexpr std::int32_t DiceCount = 5;
inline constexpr std::int32_t Colours = 5;
inline constexpr std::int32_t UpperSumRow = 7;
inline constexpr std::int32_t UpperBonusRow = 8;
inline constexpr std::int32_t FirstColourRow = 9;
inline constexpr std::int32_t LastColourRow = 13;
inline constexpr std::int32_t ColourSumRow = 14;
inline constexpr std::int32_t ColourBonusRow = 15;
inline constexpr std::int32_t YatzyRow = 23;
inline constexpr std::int32_t OneColourRow = 24;
inline constexpr std::int32_t TotalRow = 25;
inline constexpr std::int32_t UpperBonusThreshold = 63;
inline constexpr std::int32_t UpperBonusValue = 35;
inline constexpr std::int32_t ColourBonusThreshold = 75;
inline constexpr std::int32_t ColourBonusValue = 50;
inline constexpr std::int32_t YatzyValue = 50;
// The extra Yatzy raises row 23 by 50 while it holds less than this.
inline constexpr std::int32_t ExtraYatzyLimit = 150;
inline constexpr std::int32_t RollsPerTurn = 3;

using TDiceValues = std::array<std::int32_t, DiceCount>;

// The colour (1..5) a die (1..5) shows with a value (1..6); 0 for anything else.
std::int32_t ColourOf(std::int32_t die, std::int32_t value);
// The colours of the dice on the table, die by die.
TDiceValues ColoursOf(std::span<const std::int32_t> dice);

// Rows the sheet computes itself; a player never writes them.
bool IsComputedRow(std::int32_t row);

// The score of Row for the faces and the colours of the dice (die by die); 0 for the
// computed rows and every row outside 1..24.
std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> faces, std::span<const std::int32_t> colours);
// The same with each die's colour from the table.
std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> dice);
// All five dice show one face.
bool AllOneFace(std::span<const std::int32_t> dice);

// One player's sheet. Rows are 1-based; the computed rows (7, 8, 14, 15, 25) count as
// filled from the start.
// A written row takes a new value: the extra Yatzy raises row 23.
class TSheet : public DiceModel::TRowSheet<TSheet, RowCount, &IsComputedRow> {
public:
    TSheet() { Reset(); }

    // Row 8 or 15 takes its bonus and is marked decided.
    void DecideBonus(std::int32_t row, std::int32_t value);
    bool BonusDecided(std::int32_t row) const { return Cell(row).Decided; }

    void Update();
    std::string CellText(std::int32_t row) const;

    std::int32_t UpperFilled() const { return rows_.Filled(1, 6); }
    std::int32_t UpperSum() const { return rows_.Sum(1, 6); }
    std::int32_t ColourFilled() const { return rows_.Filled(FirstColourRow, LastColourRow); }
    std::int32_t ColourSum() const { return rows_.Sum(FirstColourRow, LastColourRow); }
    std::int32_t Total() const { return rows_[TotalRow].Value; }

    friend bool operator==(const TSheet&, const TSheet&) = default;
};

using TScoreMessage = DiceModel::TRowScore;
// The sound plays for a Yatzy or one colour on all dice written, or an extra Yatzy given;
// the messages go out as the extra Yatzy, the bonuses, then the row.
using TScoreResult = DiceModel::TScoreResultOf<TScoreMessage>;

// Writes the row's score for the dice into the sheet, with the extra Yatzy and the two
// bonuses this score brings. A row that is not free changes nothing.
TScoreResult ScoreRow(TSheet& sheet, std::int32_t row, std::span<const std::int32_t> dice);

// A score message as the table applies it: a bonus row is decided once, a written row 23
// takes an extra Yatzy (50 more, up to 150), any other row is written once and ends the
// turn. Anything else is refused and leaves the sheet as it was.
enum class TApplied { Refused, Bonus, ExtraYatzy, Row };
TApplied ApplyScore(TSheet& sheet, std::int32_t row, std::int32_t value);

// The computer seats' play, the game having no automatic player of its own: the first
// free row.
std::int32_t FirstFreeRow(const TSheet& sheet);

}  // namespace PaintedModel
