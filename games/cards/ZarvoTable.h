#pragma once
#include "games/cards/HallTable.h"

#include <cstdint>
#include <string>

// A Zarvo hall as the side that runs it keeps it: the init names the spins of a round, one byte
// before the common part; the round's start has no part of the game's.
class TZarvoTable : public THallTable {
public:
    static constexpr std::int32_t Number = 15;
    static constexpr std::uint8_t kSpins = 20;

    TZarvoTable(std::uint32_t seed, TTimes times) : THallTable(Number, seed, times) {}
    explicit TZarvoTable(std::uint32_t seed) : TZarvoTable(seed, TTimes{}) {}

    std::uint8_t Spins = kSpins;

protected:
    std::string InitPart() override { return std::string(1, static_cast<char>(Spins)); }
    // Marks of 5 points, now and then a card's points.
    std::int32_t BystanderGain() override;
};
