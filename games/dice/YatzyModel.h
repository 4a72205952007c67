#pragma once
#include "games/dice/DiceModel.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Yatzy with six dice: the 21 rows of a score sheet, the score of every row, the bonus, the
// sheet's texts and the automatic player that plays a turn for an absent player. Nothing
// here draws or waits; the game window, the tools and the tests all drive these rules.
// The other six-dice games reuse the row scores (TripleYatzy counts them once, twice and
// three times).
namespace YatzyModel {

inline constexpr std::int32_t RowCount = 21;
inline constexpr std::int32_t DiceCount = 6;
inline constexpr std::int32_t UpperSumRow = 7;
inline constexpr std::int32_t BonusRow = 8;
inline constexpr std::int32_t ChanceRow = 19;
inline constexpr std::int32_t YatzyRow = 20;
inline constexpr std::int32_t TotalRow = 21;
inline constexpr std::int32_t BonusThreshold = 84;
inline constexpr std::int32_t BonusValue = 50;
inline constexpr std::int32_t RollsPerTurn = 3;

using TDiceValues = std::array<std::int32_t, DiceCount>;

// Rows the sheet computes itself; a player never writes them.
bool IsComputedRow(std::int32_t row);

// The score of Row for the dice on the table; 0 for the computed rows and every row
// outside 1..20.
std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> dice);
// Every row's score at once (index = row; computed rows 0).
std::array<std::int32_t, RowCount + 1> ScoreAll(std::span<const std::int32_t> dice);

// One player's sheet. Rows are 1-based; the computed rows (7, 8, 21) count as filled from
// the start, so no one can choose them.
class TSheet : public DiceModel::TRowSheet<TSheet, RowCount, &IsComputedRow> {
public:
    TSheet() { Reset(); }

    // Gives the bonus row its value and marks the bonus decided.
    void DecideBonus(std::int32_t value);
    bool BonusDecided() const { return rows_[BonusRow].Decided; }

    // Rows 7, 8 and 21 from the rows written so far.
    void Update();
    // What the row's cell shows.
    std::string CellText(std::int32_t row) const;

    std::int32_t UpperFilled() const;
    // The filled upper rows added up.
    std::int32_t UpperSum() const;
    std::int32_t Total() const { return rows_[TotalRow].Value; }

    friend bool operator==(const TSheet&, const TSheet&) = default;
};

using TScoreMessage = DiceModel::TRowScore;
// The sound plays for a Yatzy a person wrote; a bonus decided by this score goes out before
// the row itself.
using TScoreResult = DiceModel::TScoreResultOf<TScoreMessage>;

// Writes the row's score for the dice into the sheet and decides the bonus when this score
// settles it.
TScoreResult ScoreRow(TSheet& sheet, std::int32_t row, std::span<const std::int32_t> dice, bool automatic);

// The automatic player. Rolls is the number of rolls made in this turn.
std::int32_t ChooseTarget(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls);
DiceModel::THoldMask HoldForTarget(std::int32_t target, std::span<const std::int32_t> dice);
// 0 only when no row is free.
std::int32_t ChooseFinalRow(const TSheet& sheet, std::span<const std::int32_t> dice);

// What the automatic player does after a roll: hold the marked dice and roll again, or
// (after the last roll, or with every die held) write the row.
struct TAutoMove {
    bool SetHolds = false;
    std::array<bool, DiceCount> Hold{};
    bool Score = false;
    std::int32_t Row = 0;
};
TAutoMove AutoMove(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls);

// A whole turn of the automatic player on its own: every unheld die gets a face from the
// generator in die order, as a game rolls them. Dice end as the turn left them; the result
// is the score written (no row when the sheet was full).
struct TTurn {
    std::int32_t Rolls = 0;
    TScoreResult Result;
    std::int32_t Row = 0;
};
TTurn PlayAutomaticTurn(TSheet& sheet, TDiceValues& dice, TGameRandom& random);

}  // namespace YatzyModel
