/*
 * Holds the dice rules the games share. RollFree rerolls the dice not held. TFaceCounts tallies
 * faces 1..6 once and answers queries by scanning from 6 down, so the higher face wins. THoldMask
 * keeps a copy of up to six dice and marks those to hold. Two helpers give a sheet's texts.
 */
#include "games/dice/DiceModel.h"

#include <algorithm>
#include <cstdlib>

namespace DiceModel {

void RollFree(std::span<std::int32_t> dice, std::span<const bool> held, TGameRandom& random) {
    // Held needs at least as many entries as dice; one face is drawn per free die, in die order.
    for (std::size_t i = 0; i < dice.size(); ++i)
        if (!held[i]) dice[i] = random.Face();
}

TFaceCounts::TFaceCounts(std::span<const std::int32_t> dice) {
    for (const std::int32_t v : dice) {
        // {0,3,3,5} gives two 3s, one 5, Sum 11 and Dice 3.
        if (v < 1 || v > Faces) continue;
        ++count_[static_cast<std::size_t>(v)];
        sum_ += v;
        ++dice_;
    }
}

std::int32_t TFaceCounts::operator[](std::int32_t face) const {
    return face >= 1 && face <= Faces ? count_[static_cast<std::size_t>(face)] : 0;
}

std::int32_t TFaceCounts::HighestAtLeast(std::int32_t n, std::int32_t except1, std::int32_t except2) const {
    for (std::int32_t f = Faces; f >= 1; --f)
        if (f != except1 && f != except2 && (*this)[f] >= n && (*this)[f] > 0) return f;
    return 0;
}

std::int32_t TFaceCounts::HighestExactly(std::int32_t n, std::int32_t except) const {
    for (std::int32_t f = Faces; f >= 1; --f)
        if (f != except && (*this)[f] == n) return f;
    return 0;
}

std::int32_t TFaceCounts::MostOften(std::int32_t except) const {
    std::int32_t best = 0;
    for (std::int32_t f = Faces; f >= 1; --f)
        if (f != except && (*this)[f] > (*this)[best]) best = f;
    return best;
}

std::int32_t TFaceCounts::FacesExactly(std::int32_t n) const {
    std::int32_t k = 0;
    for (std::int32_t f = 1; f <= Faces; ++f)
        if ((*this)[f] == n) ++k;
    return k;
}

std::int32_t TFaceCounts::Missing(std::int32_t from, std::int32_t to) const {
    std::int32_t k = 0;
    for (std::int32_t f = from; f <= to; ++f)
        if ((*this)[f] == 0) ++k;
    return k;
}

THoldMask::THoldMask(std::span<const std::int32_t> dice) : size_(std::min(dice.size(), MaxDice)) {
    std::copy_n(dice.begin(), size_, dice_.begin());
}

void THoldMask::Mark(std::int32_t k, std::int32_t face) {
    if (face < 1) return;
    std::int32_t have = 0;
    // Marked dice of the face count first, so Mark(3, 5) twice marks at most three 5s.
    for (std::size_t i = 0; i < size_; ++i)
        if (marked_[i] && dice_[i] == face) ++have;
    for (std::size_t i = 0; i < size_ && have < k; ++i) {
        if (marked_[i] || dice_[i] != face) continue;
        marked_[i] = true;
        ++have;
    }
}

void THoldMask::MarkAll(std::int32_t face) { MarkRange(face, face); }

void THoldMask::MarkRange(std::int32_t from, std::int32_t to) {
    for (std::size_t i = 0; i < size_; ++i)
        if (dice_[i] >= from && dice_[i] <= to && dice_[i] >= 1) marked_[i] = true;
}

void THoldMask::MarkFullHouse(const TFaceCounts& counts) {
    // For {5,5,3,3,1}: j is 5 and both 5s are marked, then MostOften(5) gives 3 and both 3s. With
    // no die showing, j is 0 and Mark does nothing.
    const std::int32_t j = counts.MostOften();
    Mark(3, j);
    Mark(2, counts.MostOften(j));
}

std::int32_t THoldMask::Count() const {
    return static_cast<std::int32_t>(std::count(marked_.begin(), marked_.begin() + static_cast<std::ptrdiff_t>(size_), true));
}

std::string ParText(std::int32_t difference) {
    // Widened before abs so the smallest 32-bit value has a magnitude; -7 gives "- 7", 0 gives "+
    // 0".
    return (difference >= 0 ? "+ " : "- ") + std::to_string(std::abs(static_cast<std::int64_t>(difference)));
}

std::string CellText(const TSheetCell& cell) {
    if (!cell.Filled) return {};
    return cell.Value == 0 ? "X" : std::to_string(cell.Value);
}

}  // namespace DiceModel
