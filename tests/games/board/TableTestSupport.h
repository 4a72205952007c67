#pragma once
// What the board games' table tests read out of a table's answers.
#include "games/common/GameTable.h"
#include "tests/games/board/BoardMessages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test::table {

using board::Msg;

// The byte at I of a payload, -1 past its end.
inline std::int32_t Byte(const std::string& p, std::size_t i) {
    return i < p.size() ? static_cast<std::uint8_t>(p[i]) : -1;
}

// The payloads of a table's answer that reach Seat: its own and those to every seat.
inline std::vector<std::string> For(const TGameTable::TOutList& out, std::int32_t seat) {
    std::vector<std::string> p;
    for (const auto& o : out)
        if (o.Seat == 0 || o.Seat == seat) p.push_back(o.Payload);
    return p;
}

// The code of each payload.
inline std::vector<std::int32_t> Codes(const std::vector<std::string>& payloads) {
    std::vector<std::int32_t> c;
    for (const std::string& p : payloads) c.push_back(Byte(p, 0));
    return c;
}

}  // namespace test::table
