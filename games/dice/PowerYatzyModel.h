#pragma once
#include "games/dice/DiceModel.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// PowerYatzy: five dice and a power die whose face multiplies the row written, ends the
// rolling early or grants a fourth roll; 24 rows a player, each holding the score, the
// multiplier and their product; and the automatic player. Nothing here draws or waits.
namespace PowerYatzyModel {

inline constexpr std::int32_t RowCount = 24;
inline constexpr std::int32_t NormalDice = 5;
// The power die is the sixth die.
inline constexpr std::int32_t DiceCount = 6;
inline constexpr std::int32_t PowerDie = 6;
inline constexpr std::int32_t PowerFaces = 5;
inline constexpr std::int32_t BestFaceRow = 7;
inline constexpr std::int32_t UpperSumRow = 8;
inline constexpr std::int32_t BonusRow = 9;
inline constexpr std::int32_t TotalRow = 24;
inline constexpr std::int32_t RollsPerTurn = 3;
inline constexpr std::int32_t MostRolls = 4;
// The power faces that end the rolling at once and that grant a fourth roll on the third.
inline constexpr std::int32_t StopFace = 4;
inline constexpr std::int32_t ExtraRollFace = 5;

using TDiceValues = std::array<std::int32_t, DiceCount>;

bool IsComputedRow(std::int32_t row);
// The power face's multiplier (1, 2, 3, 1, 3); 1 outside 1..5.
std::int32_t Multiplier(std::int32_t powerFace);
// The row's score of the five normal dice (the first five values; the power die is not
// counted); 0 for the computed rows and anything out of range.
std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> dice);
// Rows 1..7's products added up give the bonus: 150 from 250, 100 from 200, 50 from 150.
std::int32_t BonusFor(std::int32_t upperSum);

// The rolling of the turn is over after Rolls with the power die showing Power.
bool RollingOver(std::int32_t rolls, std::int32_t power);
// The roll just made is the third and the power die grants a fourth.
bool ExtraRoll(std::int32_t rolls, std::int32_t power);

struct TRow {
    std::int32_t Score = 0;
    std::int32_t Multiplier = 0;
    std::int32_t Product = 0;
    bool Filled = false;
    bool Decided = false;
    friend bool operator==(const TRow&, const TRow&) = default;
};

class TSheet {
public:
    TSheet() { Reset(); }

    void Reset();
    bool RowFree(std::int32_t row) const;
    const TRow& Row(std::int32_t row) const;
    // Writes the row's score and multiplier (the product follows) and marks it filled;
    // rows outside 1..24 are ignored.
    void SetRow(std::int32_t row, std::int32_t score, std::int32_t multiplier);
    void DecideBonus(std::int32_t bonus);
    bool BonusDecided() const { return Row(BonusRow).Decided; }
    bool UpperFull() const;
    std::int32_t UpperSum() const;
    std::int32_t Total() const { return Row(TotalRow).Product; }
    bool Full() const;

    void Update();
    // The score, multiplier and product cells' texts.
    std::string ScoreText(std::int32_t row) const;
    std::string MultiplierText(std::int32_t row) const;
    std::string ProductText(std::int32_t row) const;

    friend bool operator==(const TSheet&, const TSheet&) = default;

private:
    std::array<TRow, RowCount + 1> rows_{};
};

struct TScoreMessage {
    std::int32_t Row = 0;
    std::int32_t Multiplier = 0;
    std::int32_t Score = 0;
    friend bool operator==(const TScoreMessage&, const TScoreMessage&) = default;
};

struct TScoreResult {
    std::int32_t Score = 0;
    std::int32_t Multiplier = 0;
    bool YatzySound = false;
    // The bonus when this score decides it, then the row.
    std::vector<TScoreMessage> Messages;
};

// Writes the row with the power die's multiplier and decides the bonus once rows 1..7 are
// all written. A row that is not free changes nothing.
TScoreResult ScoreRow(TSheet& sheet, std::int32_t row, std::span<const std::int32_t> dice, bool automatic);

// ---- The automatic player ----

struct TTarget {
    std::int32_t Row = 0;
    // Row 7's face to hold (6 or 5).
    std::int32_t Face = 0;
    friend bool operator==(const TTarget&, const TTarget&) = default;
};
TTarget ChooseTarget(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls);
// The holds of all six dice: the normal dice for the target, the power die when it shows
// 3 or 5.
std::array<bool, DiceCount> HoldForTarget(const TTarget& target, std::span<const std::int32_t> dice);
// 0 only when no row is free.
std::int32_t ChooseFinalRow(const TSheet& sheet, std::span<const std::int32_t> dice);

struct TAutoMove {
    std::array<bool, DiceCount> Hold{};
    bool Score = false;
    std::int32_t Row = 0;
};
TAutoMove AutoMove(const TSheet& sheet, std::span<const std::int32_t> dice, std::int32_t rolls);

struct TTurn {
    std::int32_t Rolls = 0;
    std::int32_t Row = 0;
    TScoreResult Result;
};
// A whole turn of the automatic player: unheld normal dice get 1 + a draw below 6, an unheld
// power die 1 + a draw below 5, in die order.
TTurn PlayAutomaticTurn(TSheet& sheet, TDiceValues& dice, TGameRandom& random);
// One roll of the unheld dice, as the game rolls them.
void Roll(TDiceValues& dice, const std::array<bool, DiceCount>& held, TGameRandom& random);

}  // namespace PowerYatzyModel
