#pragma once
#include "games/common/GameTable.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/DiceModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace dice_test {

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

}  // namespace dice_test
