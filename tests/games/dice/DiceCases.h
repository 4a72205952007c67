#pragma once
#include "games/common/GameRandom.h"
#include "games/common/GameTable.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/DiceModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <span>
#include <string>
#include <vector>

namespace dice_test {

// The dice as a trace names them: "1,2,3".
inline std::string DiceName(std::span<const std::int32_t> dice) {
    std::ostringstream out;
    for (std::size_t i = 0; i < dice.size(); ++i) out << (i ? "," : "") << dice[i];
    return out.str();
}

// What one seat hears of a table's messages: those to everyone and those to it.
inline std::vector<std::string> PayloadsFor(const TGameTable::TOutList& out, std::int32_t seat) {
    std::vector<std::string> p;
    for (const auto& o : out)
        if (o.Seat == 0 || o.Seat == seat) p.push_back(o.Payload);
    return p;
}

// A message and whether a game's limits let it be read.
struct TReadCase {
    const char* name;
    std::string payload;
    bool reads;
};
inline void ExpectReads(std::span<const TReadCase> cases, const DiceMessages::TLimits& limits) {
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reads, DiceMessages::Read(c.payload, limits).has_value());
    }
}

// A sheet in columns (the model's TSheet) with every cell of the Columns given written (with
// 0) but the cells Free.
template <class TSheet, std::int32_t Rows>
TSheet ColumnSheetWithFree(std::initializer_list<DiceModel::TColumnCell> free,
                           std::initializer_list<std::int32_t> columns) {
    TSheet sheet;
    for (const std::int32_t k : columns)
        for (std::int32_t row = 1; row <= Rows; ++row) {
            bool keep = false;
            for (const DiceModel::TColumnCell& f : free) keep |= f == DiceModel::TColumnCell{k, row};
            if (!keep && sheet.CellFree(k, row)) sheet.SetValue(k, row, 0);
        }
    return sheet;
}

// The automatic player's turns one after the other from the generator's Seed, the dice
// (TDice) starting blank, until the sheet is full (100 turns at the most); Each (turn, dice,
// turns before it) checks every turn, and a fatal failure in it stops the game. How many
// turns it played.
template <class TDice, class TSheet, class Each>
std::int32_t PlayUntilFull(TSheet& sheet, std::uint32_t seed, Each each) {
    TGameRandom random(seed);
    TDice dice{};
    std::int32_t turns = 0;
    while (!sheet.Full() && turns < 100) {
        each(PlayAutomaticTurn(sheet, dice, random), dice, turns);
        if (testing::Test::HasFatalFailure()) break;
        ++turns;
    }
    return turns;
}

}  // namespace dice_test
