/*
 * Checks the Super Ludo rules on their own, with no table or window: which squares are special,
 * which help key each event has, the exact square-by-square path a die or a wheel outcome gives a
 * piece, how far the go-safe outcome carries each seat, what follows a move, and which piece the
 * computer picks. Each case builds a TBoard, places pieces with Place or the Board helper, and has
 * ComputePath, ComputePaths or LuckPath fill a piece's Path. It then reads that path or lets Walk
 * carry it out. Paths are compared whole, so a marker such as kSentBack must sit at the exact step
 * where the piece turns back.
 */
#include "games/board/SuperLudoModel.h"

#include "tests/games/board/LudoBoardSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace super_ludo_model_test {

using namespace SuperLudoModel;
using LudoModel::kNextLeg;
using LudoModel::kSentBack;
// Backgammon's drawn board is a global TBoard; in a batch with its tests this one must win.
using LudoModel::TBoard;
using LudoModel::TTurn;

namespace {

using namespace test::ludo;

// The kinds repeat every 13 squares from each start square: safe on the start, an extra roll 3 on,
// luck 6 on and bonus 9 on. Squares off the ring, such as the yard (-1) or the column (101, 106),
// are plain. HelpKey answers for 1 to 15 and gives an empty key outside that range, as 0 and 16
// show.
TEST(SuperLudoModel, TheSpecialSquares) {
    const std::pair<std::int32_t, TKind> kinds[] = {
        {0, Safe},       {13, Safe},      {26, Safe},      {39, Safe},  {3, ExtraRoll}, {16, ExtraRoll},
        {29, ExtraRoll}, {42, ExtraRoll}, {6, Luck},       {19, Luck},  {32, Luck},     {45, Luck},
        {9, Bonus},      {22, Bonus},     {35, Bonus},     {48, Bonus}, {8, Plain},     {5, Plain},
        {50, Plain},     {101, Plain},    {106, Plain},    {-1, Plain},
    };
    // The square is streamed into the failure message, so a wrong entry names itself.
    for (const auto& [square, kind] : kinds) EXPECT_EQ(SquareKind(square), kind) << square;
    EXPECT_EQ(HelpKey(1), "HelpExtraDice");
    EXPECT_EQ(HelpKey(13), "Help10Seconds");
    EXPECT_EQ(HelpKey(15), "HelpGoOut");
    EXPECT_EQ(HelpKey(0), "");
    EXPECT_EQ(HelpKey(16), "");
}

// One setup (the pieces to place), one query (seat, piece index, die) and the exact path expected
// back.
struct PathCase {
    const char* name;
    std::vector<TPlace> places;
    std::int32_t seat, index, die;
    TPath path;
};

// Positions follow one scheme: the ring is 0 to 51, a yard piece sits at minus its index (-1, -2),
// seat 1's column runs 101 to 106 after square 50, and 106 is home. A piece that meets a block
// walks up to it, then kSentBack, then every ring square back to 0 and its yard slot, so the way
// home is drawn step by step.
TEST(SuperLudoModel, PathsAreExactWalks) {
    const PathCase cases[] = {
        {"a 6 leaves the yard", {}, 1, 1, 6, {0}},
        {"a 5 does not", {}, 1, 1, 5, {}},
        {"two pieces of others on the start square block it", {{2, 1, 0}, {3, 2, 0}}, 1, 1, 6, {}},
        {"one piece there does not", {{2, 1, 0}}, 1, 1, 6, {0}},
        {"a 5 walks five squares, past the safe square", {{1, 1, 0}}, 1, 1, 5, Range(1, 5)},
        {"into the column", {{1, 1, 48}}, 1, 1, 6, Join({{49, 50}, Range(101, 104)})},
        {"a 4 bounces off home", {{1, 1, 104}}, 1, 1, 4, {105, 106, 105, 104}},
        {"home moves no more", {{1, 1, 106}}, 1, 1, 3, {}},
        {"colour 3 runs past 51 onto 0", {{3, 1, 50}}, 3, 1, 4, {51, 0, 1, 2}},
        {"two pieces of another seat send the mover home", {{1, 1, 10}, {2, 1, 12}, {2, 2, 12}}, 1, 1, 2,
         Join({{11, 12, kSentBack}, Range(11, 0), {-1}})},
        {"so does a lone piece on a start square", {{1, 2, 10}, {2, 1, 13}}, 1, 2, 3,
         Join({{11, 12, 13, kSentBack}, Range(12, 0), {-2}})},
        {"a lone piece on a plain square stays to be hit", {{1, 1, 10}, {2, 1, 12}}, 1, 1, 2, {11, 12}},
        {"no distance, no way", {{1, 1, 10}}, 1, 1, 0, {}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBoard board(4);
        for (const TPlace& p : c.places) board.Place(p.Seat, p.Index, p.Pos);
        // ComputePath writes only the named piece's Path; the positions stay as placed.
        ComputePath(board, c.seat, c.index, c.die);
        EXPECT_EQ(board.Piece(c.seat, c.index).Path, c.path);
        // Each path here is a single walk, so no case may contain the kNextLeg marker.
        EXPECT_EQ(std::count(c.path.begin(), c.path.end(), kNextLeg), 0);
    }
    // Nothing is marked: a lone piece in reach is not flagged.
    TBoard board = Board({{1, 1, 10}, {2, 1, 12}});
    // With a 2, seat 1's piece on 10 gets the path 11, 12 onto the lone seat-2 piece, yet that
    // piece keeps Capturable false.
    ComputePaths(board, 1, 2);
    EXPECT_FALSE(board.Piece(2, 1).Capturable);
}

TEST(SuperLudoModel, EnteringHitsWhatStandsOnTheStartSquare) {
    TBoard board = Board({{3, 2, 0}});
    ComputePath(board, 1, 1, 6);
    // The 6 gives the path {0}; Walk then hits the lone seat-3 piece on square 0 and returns it to
    // its yard slot, -2 for index 2.
    const LudoModel::TWalk walk = board.Walk(1, 1, SuperLudoSafe);
    ASSERT_EQ(walk.Victims.size(), 1u);
    EXPECT_EQ(board.Piece(3, 2).Pos, -2);
    // A start square is safe from a move along the ring: the lone piece there is not hit.
    TBoard ring = Board({{1, 1, 11}, {2, 1, 13}});
    // The path is set by hand because ComputePath turns a lone piece on a start square into a
    // send-back, as the path cases show; Walk itself must still leave that piece alone.
    ring.Piece(1, 1).Path = {12, 13};
    EXPECT_TRUE(ring.Walk(1, 1, SuperLudoSafe).Victims.empty());
}

TEST(SuperLudoModel, GoSafeDistancesForEverySeat) {
    struct Row {
        const char* name;
        std::int32_t seat, players;
        std::int32_t distances[4];  // from squares 6, 19, 32, 45
    };
    // Worked example: seat 1 enters its column from square 50, so from 6 it needs 44 steps and
    // from 45 only 5. With two seats, seat 2 plays opposite with seat 3's numbers (from 6, 18
    // steps to 24). Seat 2 of three matches seat 2 of four (from 6, 5 steps to 11).
    const Row rows[] = {
        {"seat 1", 1, 4, {44, 31, 18, 5}},
        {"seat 1 of two", 1, 2, {44, 31, 18, 5}},
        {"seat 2 of two, opposite", 2, 2, {18, 5, 44, 31}},
        {"seat 2", 2, 4, {5, 44, 31, 18}},
        {"seat 3", 3, 4, {18, 5, 44, 31}},
        {"seat 4", 4, 4, {31, 18, 5, 44}},
        {"seat 2 of three", 2, 3, {5, 44, 31, 18}},
    };
    const std::int32_t luck[] = {6, 19, 32, 45};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (std::int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(GoSafeDistance(row.seat, row.players, luck[k]), row.distances[k]) << luck[k];
            // The walk ends on the seat's entry square.
            TBoard board(row.players);
            board.Place(row.seat, 1, luck[k]);
            LuckPath(board, row.seat, 1, GoSafe);
            ASSERT_FALSE(board.Piece(row.seat, 1).Path.empty());
            EXPECT_EQ(board.Piece(row.seat, 1).Path.back(), board.Seat(row.seat).Entry);
            // Each step is one square, so the path length equals the distance.
            EXPECT_EQ(board.Piece(row.seat, 1).Path.size(), std::size_t(row.distances[k]));
        }
    }
    // A square that is no luck square has no go-safe distance.
    EXPECT_EQ(GoSafeDistance(1, 4, 7), 0);
    TBoard board = Board({{1, 1, 45}});
    LuckPath(board, 1, 1, GoSafe);
    // From 45, seat 1's last luck square, the go-safe walk is 46 to 50.
    EXPECT_EQ(board.Piece(1, 1).Path, Range(46, 50));
}

TEST(SuperLudoModel, EveryLuckMoveEndsOnAPlainSquare) {
    // The wheel moves no piece onto another special square: nothing chains.
    for (std::int32_t seat = 1; seat <= 4; ++seat)
        for (const std::int32_t square : {6, 19, 32, 45})
            for (std::int32_t outcome = GoSafe; outcome <= Forward6; ++outcome) {
                SCOPED_TRACE(testing::Message() << "seat " << seat << " on " << square << " outcome " << outcome);
                TBoard board = Board({{seat, 1, square}});
                // Every outcome from GoSafe to Forward6 must move the piece, so the path is never
                // empty, and its last square is checked with LandingKind.
                LuckPath(board, seat, 1, outcome);
                const TPath& path = board.Piece(seat, 1).Path;
                ASSERT_FALSE(path.empty());
                EXPECT_EQ(LandingKind(path.back()), Plain);
                // Back moves never reach square 0 or behind it.
                if (outcome >= Back1 && outcome <= Back5) {
                    for (const std::int32_t n : path) EXPECT_GT(n, 0);
                }
            }
}

TEST(SuperLudoModel, TheWheelsOutcomesOnAPiece) {
    {
        SCOPED_TRACE("home along the ring");
        TBoard board = Board({{1, 1, 19}});
        LuckPath(board, 1, 1, GoHome);
        // GoHome walks back square by square: kSentBack first, then 18 down to 0, then the yard
        // slot -1.
        EXPECT_EQ(board.Piece(1, 1).Path, Join({{kSentBack}, Range(18, 0), {-1}}));
    }
    {
        SCOPED_TRACE("back onto two pieces of another seat: home from there");
        TBoard board = Board({{1, 1, 19}, {2, 1, 17}, {2, 2, 17}});
        // Back2 lands on 17, where two seat-2 pieces stand, so the path gets the same send-back
        // tail from 16.
        LuckPath(board, 1, 1, Back2);
        EXPECT_EQ(board.Piece(1, 1).Path, Join({{18, 17, kSentBack}, Range(16, 0), {-1}}));
        (void)board.Walk(1, 1, SuperLudoSafe);
        EXPECT_EQ(board.Piece(1, 1).Pos, -1);
        EXPECT_EQ(board.Piece(2, 1).Pos, 17);
    }
    {
        SCOPED_TRACE("back onto a lone piece hits it");
        TBoard board = Board({{1, 1, 45}, {4, 3, 40}});
        LuckPath(board, 1, 1, Back5);
        // Back5 from 45 stops on 40 with no send-back, because a lone piece there can be hit.
        EXPECT_EQ(board.Piece(1, 1).Path, Range(44, 40));
        const LudoModel::TWalk walk = board.Walk(1, 1, SuperLudoSafe);
        ASSERT_EQ(walk.Victims.size(), 1u);
        EXPECT_EQ(board.Piece(4, 3).Pos, -3);
    }
    {
        SCOPED_TRACE("forward");
        TBoard board = Board({{2, 1, 6}});
        LuckPath(board, 2, 1, Forward4);
        EXPECT_EQ(board.Piece(2, 1).Path, Range(7, 10));
        // LuckPath replaces the earlier Path rather than adding to it; the piece is still on 6, so
        // Back1 gives {5}.
        LuckPath(board, 2, 1, Back1);
        EXPECT_EQ(board.Piece(2, 1).Path, TPath{5});
    }
    {
        SCOPED_TRACE("outcomes that move nothing, and pieces off the ring");
        // Outcomes 0, 1, 13, 14, 15 and 200 leave the path empty: none of them walks the piece.
        for (const std::int32_t outcome : {0, 1, 13, 14, 15, 200}) {
            TBoard board = Board({{1, 1, 19}});
            LuckPath(board, 1, 1, outcome);
            EXPECT_TRUE(board.Piece(1, 1).Path.empty()) << outcome;
        }
        // A piece in its yard (-1), its column (101) or home (106) is off the ring, and no outcome
        // from 1 to 14 gives it a path.
        for (const std::int32_t pos : {-1, 101, 106}) {
            TBoard board = Board({{1, 1, pos}});
            for (std::int32_t outcome = 1; outcome <= 14; ++outcome) {
                LuckPath(board, 1, 1, outcome);
                EXPECT_TRUE(board.Piece(1, 1).Path.empty()) << pos << " " << outcome;
            }
        }
    }
}

TEST(SuperLudoModel, WhatFollowsAMove) {
    // Inputs to AfterMove and the expected result and turn state. The result reads as the next
    // step, the help panel to show and whether the bonus starts: a bonus square gives panel 13 and
    // starts it, while the wheel's ten seconds starts it with no panel.
    struct Case {
        const char* name;
        std::int32_t die;
        TKind kind;
        std::int32_t outcome;
        bool bonus;
        TTurn turn;
        TAfterMove after;
        TTurn turnAfter;
    };
    // ExtraRoll sets the turn to {1, false} and TurnOver to {0, false}. RollAgain keeps {2, true},
    // so the yard tries go on only when a roll neither brings a piece out nor earns a roll.
    const Case cases[] = {
        {"an extra-roll square", 2, ExtraRoll, 0, false, {0, false}, {TNext::ExtraRoll, 1, false}, {1, false}},
        {"a bonus square", 3, Bonus, 0, false, {0, false}, {TNext::ExtraRoll, 13, true}, {1, false}},
        {"the wheel's extra roll", 4, Luck, ExtraDice, false, {0, false}, {TNext::ExtraRoll, 0, false}, {1, false}},
        {"the wheel's ten seconds", 4, Luck, TenSeconds, false, {0, false}, {TNext::ExtraRoll, 0, true}, {1, false}},
        {"the wheel's other outcomes", 6, Luck, Back2, false, {0, false}, {TNext::TurnOver, 0, false}, {0, false}},
        {"a 6 gives another roll", 6, Plain, 0, false, {0, false}, {TNext::ExtraRoll, 0, false}, {1, false}},
        {"also during the three tries", 6, Plain, 0, false, {2, true}, {TNext::ExtraRoll, 0, false}, {1, false}},
        {"a 5 does nothing", 5, Plain, 0, false, {0, false}, {TNext::TurnOver, 0, false}, {0, false}},
        {"tries left", 2, Plain, 0, false, {2, true}, {TNext::RollAgain, 0, false}, {2, true}},
        {"during the bonus every move rolls again", 1, Plain, 0, true, {0, false}, {TNext::ExtraRoll, 0, false}, {1, false}},
        {"and the squares do nothing", 2, Bonus, 0, true, {0, false}, {TNext::ExtraRoll, 0, false}, {1, false}},
        {"nor does a luck square", 2, Luck, 0, true, {0, false}, {TNext::ExtraRoll, 0, false}, {1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The piece on 20 keeps the seat from having finished; the kind passed in, not the piece's
        // square, decides the effect.
        TBoard board = Board({{1, 1, 20}});
        TTurn turn = c.turn;
        EXPECT_EQ(AfterMove(board, 1, c.die, c.kind, c.outcome, c.bonus, turn), c.after);
        EXPECT_EQ(turn, c.turnAfter);
    }
    TBoard home = Board({{1, 1, 106}, {1, 2, 106}, {1, 3, 106}, {1, 4, 106}});
    TTurn turn{0, false};
    // With all four pieces on 106 the result is Done, even in the bonus, where every move would
    // otherwise roll again.
    EXPECT_EQ(AfterMove(home, 1, 6, Plain, 0, true, turn).Next, TNext::Done);
    // Square 19 spins the wheel outside the bonus but not during it; 20, a plain square, does not.
    EXPECT_TRUE(SpinsWheel(19, false));
    EXPECT_FALSE(SpinsWheel(19, true));
    EXPECT_FALSE(SpinsWheel(20, false));
    // The yard and the column count as plain landings.
    EXPECT_EQ(LandingKind(-2), Plain);
    EXPECT_EQ(LandingKind(103), Plain);
    EXPECT_EQ(LandingKind(22), Bonus);
}

struct ChoiceCase {
    const char* name;
    std::vector<TPlace> places;
    std::int32_t die;
    bool bonus;
    std::int32_t piece;
};

TEST(SuperLudoModel, TheComputersChoice) {
    // Seat 1's pieces 3 and 4 are home unless placed: only the ones named can move.
    const ChoiceCase cases[] = {
        {"a 6 brings the first yard piece out", {{1, 1, 20}, {1, 3, 106}, {1, 4, 106}}, 6, false, 2},
        {"a blocked yard gives way to the ring", {{1, 1, 20}, {1, 3, 106}, {1, 4, 106}, {2, 1, 0}, {3, 1, 0}}, 6, false, 1},
        {"a capture", {{1, 1, 20}, {1, 2, 30}, {1, 3, 40}, {1, 4, 23}, {3, 1, 25}}, 2, false, 4},
        {"the bonus square", {{1, 1, 0}, {1, 2, 20}, {1, 3, 106}, {1, 4, 106}}, 2, false, 2},
        {"not while the bonus runs: off square 0", {{1, 1, 0}, {1, 2, 20}, {1, 3, 106}, {1, 4, 106}}, 2, true, 1},
        {"the extra-roll square", {{1, 1, 0}, {1, 2, 14}, {1, 3, 106}, {1, 4, 106}}, 2, false, 2},
        {"into the column", {{1, 1, 14}, {1, 2, 48}, {1, 3, 106}, {1, 4, 106}}, 4, false, 2},
        {"home from the column", {{1, 1, 14}, {1, 2, 102}, {1, 3, 106}, {1, 4, 106}}, 4, false, 2},
        {"the luck square", {{1, 1, 20}, {1, 2, 14}, {1, 3, 106}, {1, 4, 106}}, 5, false, 2},
        {"not while the bonus runs: away from a plain square", {{1, 1, 20}, {1, 2, 14}, {1, 3, 106}, {1, 4, 106}}, 5, true, 1},
        {"onto a safe square", {{1, 1, 20}, {1, 2, 8}, {1, 3, 106}, {1, 4, 106}}, 5, false, 2},
        {"away from where it could be hit", {{1, 1, 13}, {1, 2, 20}, {1, 3, 106}, {1, 4, 106}}, 1, false, 2},
        {"a piece sent home is the last choice",
         {{1, 1, 13}, {1, 2, 101}, {1, 3, 106}, {1, 4, 106}, {2, 1, 15}, {2, 2, 15}}, 2, false, 2},
        {"nothing can move", {{1, 1, 106}, {1, 2, 106}, {1, 3, 106}, {1, 4, 106}}, 2, false, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBoard board(4);
        for (const TPlace& p : c.places) board.Place(p.Seat, p.Index, p.Pos);
        // Paths for seat 1 are computed first; ChooseMove returns a piece index, and 0 when none
        // can move.
        ComputePaths(board, 1, c.die);
        EXPECT_EQ(ChooseMove(board, 1, c.die, c.bonus), c.piece);
    }
}

}  // namespace

}  // namespace super_ludo_model_test
