#pragma once
#include "games/cards/HallTable.h"

#include <cstdint>
#include <string>
#include <string_view>

// A Pyramids hall as the side that runs it keeps it: the init names the three bonuses
// (streak, peak, clear) as a comma list closed by the byte 8; the deals are the client's.
class TPyramidsTable : public THallTable {
public:
    static constexpr std::int32_t Number = 14;
    static constexpr const char* kBonuses = "10,50,200";

    TPyramidsTable(std::uint32_t seed, TTimes times) : THallTable(Number, seed, times) {}
    explicit TPyramidsTable(std::uint32_t seed) : TPyramidsTable(seed, TTimes{}) {}

protected:
    std::string InitPart() override;
    // A pyramid's score climbs by cards worth their value times a streak, now and then a peak.
    std::int32_t BystanderGain() override;
};

// A PyramidsPlus hall: the hall deals. Each round's start carries an order of the 58 cards,
// and each cleared board the client reports (0xFC and its counter) while it plays a round is
// answered with a new order (252).
class TPyramidsPlusTable : public THallTable {
public:
    static constexpr std::int32_t Number = 16;
    static constexpr std::int32_t Cards = 58;
    static constexpr std::uint8_t BoardCleared = 0xFC;

    TPyramidsPlusTable(std::uint32_t seed, TTimes times) : THallTable(Number, seed, times) {}
    explicit TPyramidsPlusTable(std::uint32_t seed) : TPyramidsPlusTable(seed, TTimes{}) {}

    // The order of the running round's start and the last new board's.
    const std::string& RoundOrder() const { return roundOrder_; }
    const std::string& LastOrder() const { return lastOrder_; }
    // The board counters the client reported this round.
    std::int32_t BoardsCleared() const { return cleared_; }

protected:
    std::string RoundPart() override;
    void RoundStarts() override;
    void ReceiveOwn(std::uint8_t code, std::string_view rest, TOutList& out) override;
    std::int32_t BystanderGain() override;

private:
    // 58 bytes: each card 1..58 once, shuffled.
    std::string Order();

    std::string roundOrder_;
    std::string lastOrder_;
    std::int32_t cleared_ = 0;
};
