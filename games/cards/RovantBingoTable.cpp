/*
 * Builds the bingo hall's bytes: the init is the spin count as one byte, then the points list and
 * separator; each round's start sends one pattern byte, drawn from one up to 42.
 */
#include "games/cards/RovantBingoTable.h"

#include "games/cards/RovantBingoModel.h"

std::string TRovantBingoTable::InitPart() {
    return std::string(1, static_cast<char>(Spins)) + kPoints + kSeparator;
}

std::string TRovantBingoTable::RoundPart() { return std::string(1, static_cast<char>(pattern_)); }

void TRovantBingoTable::RoundStarts() {
    pattern_ = 1 + static_cast<std::int32_t>(Random().Below(RovantBingoModel::PatternCount));
}

std::int32_t TRovantBingoTable::BystanderGain() {
    const auto marks = static_cast<std::int32_t>(Random().Below(6));
    // The gain is 5 times one to six, plus 100 when the second draw is 0; for example, marks 2
    // with no bonus gives 15, and with the bonus 115.
    return 5 * (1 + marks) + (Random().Below(4) == 0 ? 100 : 0);
}
