/*
 * Scores Painted's dice, where each die's face also has a colour looked up by die and value. A
 * seat's sheet holds upper, colour and combination rows. ScoreOf counts a throw's faces and
 * colours and applies the row's rule, borrowing Yatzy's for faces, four of a kind and chance.
 * ScoreRow writes a row along with any extra Yatzy and newly decided bonuses, and ApplyScore takes
 * the values those messages carry. TSheet::Update recomputes sums, bonuses and the total, and
 * CellText shows unfinished sums against their par.
 */
#include "games/dice/PaintedModel.h"

#include "games/dice/YatzyModel.h"

using DiceModel::TFaceCounts;
using DiceModel::TSheetCell;

namespace PaintedModel {

namespace {

// Die (row) by value (column).
constexpr std::int32_t kColour[DiceCount][6] = {
    {4, 2, 5, 1, 3, 4}, {5, 4, 2, 5, 1, 3}, {2, 3, 4, 2, 5, 1}, {1, 1, 3, 4, 2, 5}, {3, 5, 1, 3, 4, 2},
};

// The par of an upper row is three of its face, of a colour row 15.
constexpr std::int32_t kUpperParDice = 3;
constexpr std::int32_t kColourPar = 15;

// How many dice show each colour, and what they add up to.
struct TColourCounts {
    // Indexed by colour 1..Colours; entry 0 is never written.
    std::array<std::int32_t, Colours + 1> count{}, sum{};
    TColourCounts(std::span<const std::int32_t> faces, std::span<const std::int32_t> colours) {
        for (std::size_t i = 0; i < faces.size() && i < colours.size(); ++i) {
            const std::int32_t c = colours[i];
            // Dice with an unknown colour or a face out of range count towards nothing.
            if (c < 1 || c > Colours || faces[i] < 1 || faces[i] > DiceModel::Faces) continue;
            ++count[static_cast<std::size_t>(c)];
            sum[static_cast<std::size_t>(c)] += faces[i];
        }
    }
    // Finds the first colour shown by exactly n dice; with n of 0 it finds a colour absent from
    // the throw. Returns 0 if none.
    std::int32_t With(std::int32_t n) const {
        for (std::int32_t c = 1; c <= Colours; ++c)
            if (count[static_cast<std::size_t>(c)] == n) return c;
        return 0;
    }
    std::int32_t AtLeast(std::int32_t n) const {
        for (std::int32_t c = 1; c <= Colours; ++c)
            if (count[static_cast<std::size_t>(c)] >= n) return c;
        return 0;
    }
};

// Gives the lowest valid face, or 0 when no face is valid.
std::int32_t Smallest(std::span<const std::int32_t> faces) {
    std::int32_t low = 0;
    for (const std::int32_t v : faces)
        if (v >= 1 && v <= DiceModel::Faces && (low == 0 || v < low)) low = v;
    return low;
}

}  // namespace

std::int32_t ColourOf(std::int32_t die, std::int32_t value) {
    // Out-of-range die or value reads as colour 0, which TColourCounts ignores.
    if (die < 1 || die > DiceCount || value < 1 || value > DiceModel::Faces) return 0;
    return kColour[die - 1][value - 1];
}

TDiceValues ColoursOf(std::span<const std::int32_t> dice) {
    TDiceValues out{};
    // Dice beyond the array stay colour 0.
    for (std::size_t i = 0; i < dice.size() && i < out.size(); ++i)
        out[i] = ColourOf(static_cast<std::int32_t>(i + 1), dice[i]);
    return out;
}

bool IsComputedRow(std::int32_t row) {
    return row == UpperSumRow || row == UpperBonusRow || row == ColourSumRow || row == ColourBonusRow ||
           row == TotalRow;
}

std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> faces, std::span<const std::int32_t> colours) {
    // Rows below 1, the total row and the computed rows score 0, as does any row without a case
    // below.
    if (row < 1 || row >= TotalRow || IsComputedRow(row)) return 0;
    const TFaceCounts c(faces);
    const TColourCounts k(faces, colours);
    switch (row) {
        case 1: case 2: case 3: case 4: case 5: case 6:
            return YatzyModel::ScoreOf(row, faces);
        case 9: case 10: case 11: case 12: case 13:
            // Colour rows follow one another, so row - 8 is the colour: row 9 sums colour 1 and
            // row 13 sums colour 5.
            return k.sum[static_cast<std::size_t>(row - 8)];
        case 16:
            // Four of a kind, as Yatzy scores it.
            return YatzyModel::ScoreOf(13, faces);
        case 17: {
            const std::int32_t colour = k.AtLeast(4);
            if (!colour) return 0;
            const std::int32_t sum = k.sum[static_cast<std::size_t>(colour)];
            // If all five dice share the colour, the lowest face is dropped, so faces 2, 3, 4, 5
            // and 6 score 20 - 2 = 18.
            return k.count[static_cast<std::size_t>(colour)] == DiceCount ? sum - Smallest(faces) : sum;
        }
        case 18:
            // This needs one face showing exactly three times and one showing exactly twice.
            return c.HighestExactly(3) && c.HighestExactly(2) ? 25 : 0;
        case 19:
            return k.With(3) && k.With(2) ? 25 : 0;
        case 20:
            // Five dice showing five faces in a row.
            return c.Dice() == DiceCount && (c.AllPresent(1, 5) || c.AllPresent(2, 6)) ? 40 : 0;
        case 21:
            // This needs every colour exactly once: no colour missing and none shown twice.
            return k.With(1) && !k.AtLeast(2) && !k.With(0) ? 35 : 0;
        case 22:
            // Chance, as Yatzy scores it.
            return YatzyModel::ScoreOf(YatzyModel::ChanceRow, faces);
        case 23:
            return AllOneFace(faces) ? YatzyValue : 0;
        case 24:
            return k.AtLeast(DiceCount) ? 45 : 0;
        default:
            return 0;
    }
}

std::int32_t ScoreOf(std::int32_t row, std::span<const std::int32_t> dice) {
    const TDiceValues colours = ColoursOf(dice);
    return ScoreOf(row, dice, colours);
}

bool AllOneFace(std::span<const std::int32_t> dice) {
    // Needs exactly DiceCount dice, so a short throw never counts.
    return static_cast<std::int32_t>(dice.size()) == DiceCount && TFaceCounts(dice).AnyAtLeast(DiceCount);
}

// ---- TSheet ----------------------------------------------------------------------------

void TSheet::DecideBonus(std::int32_t row, std::int32_t value) {
    if (row != UpperBonusRow && row != ColourBonusRow) return;
    // Update runs afterwards, so the sums and total reflect the decision.
    rows_.Decide(row, value);
    Update();
}

void TSheet::Update() {
    const std::int32_t upper = UpperSum();
    rows_[UpperSumRow].Value = upper;
    rows_[UpperBonusRow].Value = upper >= UpperBonusThreshold ? UpperBonusValue : 0;
    const std::int32_t colour = ColourSum();
    rows_[ColourSumRow].Value = colour;
    rows_[ColourBonusRow].Value = colour >= ColourBonusThreshold ? ColourBonusValue : 0;
    // The total adds the sums, both bonuses and every row between the colour bonus and the total.
    std::int32_t total = upper + rows_[UpperBonusRow].Value + colour + rows_[ColourBonusRow].Value;
    for (std::int32_t row = ColourBonusRow + 1; row < TotalRow; ++row) total += rows_[row].Value;
    rows_[TotalRow].Value = total;
}

std::string TSheet::CellText(std::int32_t row) const {
    if (row < 1 || row > RowCount) return {};
    const TSheetCell& cell = rows_[row];
    switch (row) {
        case UpperSumRow: {
            // Until all six upper rows are filled, the row shows how far the filled rows stand
            // from three of their face. Fours at 16 and twos at 4 give (16 - 12) + (4 - 6) = 2.
            if (UpperFilled() == 6) return std::to_string(cell.Value);
            std::int32_t difference = 0;
            for (std::int32_t r = 1; r <= 6; ++r)
                if (rows_[r].Filled)
                    difference += rows_[r].Value - kUpperParDice * r;
            return DiceModel::ParText(difference);
        }
        case UpperBonusRow:
            // The bonus cell stays blank until the threshold is reached or all six rows are
            // filled; after that it shows the bonus or X.
            if (UpperFilled() != 6 && UpperSum() < UpperBonusThreshold) return {};
            return UpperSum() >= UpperBonusThreshold ? std::to_string(UpperBonusValue) : "X";
        case ColourSumRow: {
            if (ColourFilled() == Colours) return std::to_string(cell.Value);
            // Each filled colour row has a par of 15, so two rows totalling 33 show 3.
            return DiceModel::ParText(ColourSum() - kColourPar * ColourFilled());
        }
        case ColourBonusRow:
            if (ColourFilled() != Colours && ColourSum() < ColourBonusThreshold) return {};
            return ColourSum() >= ColourBonusThreshold ? std::to_string(ColourBonusValue) : "X";
        case TotalRow:
            return std::to_string(cell.Value);
        default:
            return DiceModel::CellText(cell);
    }
}

// ---- Scoring ----------------------------------------------------------------------------

TScoreResult ScoreRow(TSheet& sheet, std::int32_t row, std::span<const std::int32_t> dice) {
    TScoreResult result;
    // A taken row gives an empty result with no messages.
    if (!sheet.RowFree(row)) return result;
    result.Score = ScoreOf(row, dice);
    result.YatzySound = result.Score > 0 && (row == YatzyRow || row == OneColourRow);
    const std::int32_t yatzy = sheet.Value(YatzyRow);
    // The extra Yatzy applies to any row scored with all one face, once Yatzy holds a nonzero
    // value below ExtraYatzyLimit. A zero Yatzy never grows.
    if (AllOneFace(dice) && !sheet.RowFree(YatzyRow) && yatzy >= 1 && yatzy < ExtraYatzyLimit) {
        result.YatzySound = true;
        sheet.SetRowValue(YatzyRow, yatzy + YatzyValue);
        result.Messages.push_back({YatzyRow, yatzy + YatzyValue});
    }
    sheet.SetRowValue(row, result.Score);
    // Decided once: when the threshold is reached, or as 0 when all six rows are filled below it.
    if (row < UpperSumRow && !sheet.BonusDecided(UpperBonusRow)) {
        if (sheet.UpperSum() >= UpperBonusThreshold) {
            sheet.DecideBonus(UpperBonusRow, UpperBonusValue);
            result.Messages.push_back({UpperBonusRow, UpperBonusValue});
        } else if (sheet.UpperFilled() == 6) {
            sheet.DecideBonus(UpperBonusRow, 0);
            result.Messages.push_back({UpperBonusRow, 0});
        }
    }
    // This is checked after every row, not only colour rows.
    if (!sheet.BonusDecided(ColourBonusRow)) {
        if (sheet.ColourSum() >= ColourBonusThreshold) {
            sheet.DecideBonus(ColourBonusRow, ColourBonusValue);
            result.Messages.push_back({ColourBonusRow, ColourBonusValue});
        } else if (sheet.ColourFilled() == Colours) {
            sheet.DecideBonus(ColourBonusRow, 0);
            result.Messages.push_back({ColourBonusRow, 0});
        }
    }
    // The row's own message comes last, after the extra Yatzy and bonus messages.
    result.Messages.push_back({row, result.Score});
    return result;
}

TApplied ApplyScore(TSheet& sheet, std::int32_t row, std::int32_t value) {
    if (row == UpperBonusRow || row == ColourBonusRow) {
        // A bonus is accepted only while undecided, so a repeated bonus message is refused.
        if (sheet.BonusDecided(row)) return TApplied::Refused;
        sheet.DecideBonus(row, value);
        return TApplied::Bonus;
    }
    if (row == YatzyRow && !sheet.RowFree(row)) {
        const std::int32_t now = sheet.Value(row);
        // A filled Yatzy holding V accepts only V + YatzyValue, and only while V is at least 1 and
        // below ExtraYatzyLimit.
        if (now < 1 || now >= ExtraYatzyLimit || value != now + YatzyValue) return TApplied::Refused;
        sheet.SetRowValue(row, value);
        return TApplied::ExtraYatzy;
    }
    if (!sheet.RowFree(row)) return TApplied::Refused;
    sheet.SetRowValue(row, value);
    return TApplied::Row;
}

// Returns 0 when no row is free.
std::int32_t FirstFreeRow(const TSheet& sheet) {
    for (std::int32_t row = 1; row <= RowCount; ++row)
        if (sheet.RowFree(row)) return row;
    return 0;
}

}  // namespace PaintedModel
