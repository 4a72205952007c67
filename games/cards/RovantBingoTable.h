#pragma once
#include "games/cards/HallTable.h"

#include <cstdint>
#include <string>

// A RovantBingo hall as the side that runs it keeps it: the hall's rounds with bingo's own
// bytes. The init tells the spins of a round and the points of the score rows (a comma list
// closed by the byte 8); each round's start names its pattern, drawn from the 42.
class TRovantBingoTable : public THallTable {
public:
    static constexpr std::int32_t Number = 13;
    // As many spins as a person plays in a round's two minutes, finding each cell a spin
    // allows and marking it (about a mark in one and a half seconds), the golden dot's two
    // included.
    static constexpr std::uint8_t kSpins = 12;
    static constexpr const char* kPoints = "5,10,100,350,750,600,1000";

    TRovantBingoTable(std::uint32_t seed, TTimes times) : THallTable(Number, seed, times) {}
    explicit TRovantBingoTable(std::uint32_t seed) : TRovantBingoTable(seed, TTimes{}) {}

    // The spins of a round the init announces.
    std::uint8_t Spins = kSpins;
    // The pattern of the running (or last) round, 1..42; 0 before the first.
    std::int32_t Pattern() const { return pattern_; }

protected:
    std::string InitPart() override;
    std::string RoundPart() override;
    void RoundStarts() override;
    // A bingo score climbs by marks of 5 and 10 points and now and then a line.
    std::int32_t BystanderGain() override;

private:
    std::int32_t pattern_ = 0;
};
