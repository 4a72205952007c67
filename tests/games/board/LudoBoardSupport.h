#pragma once
#include "games/board/LudoModel.h"

#include <cstdint>
#include <initializer_list>

namespace test::ludo {

// The squares from From to To, either way.
inline LudoModel::TPath Range(std::int32_t from, std::int32_t to) {
    LudoModel::TPath out;
    if (from <= to)
        for (std::int32_t n = from; n <= to; ++n) out.push_back(n);
    else
        for (std::int32_t n = from; n >= to; --n) out.push_back(n);
    return out;
}

inline LudoModel::TPath Join(std::initializer_list<LudoModel::TPath> parts) {
    LudoModel::TPath out;
    for (const LudoModel::TPath& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A four-seat board with every piece in its yard but the ones placed.
struct TPlace {
    std::int32_t Seat, Index, Pos;
};
inline LudoModel::TBoard Board(std::initializer_list<TPlace> places, std::int32_t players = 4) {
    LudoModel::TBoard board(players);
    for (const TPlace& p : places) board.Place(p.Seat, p.Index, p.Pos);
    return board;
}

}  // namespace test::ludo
