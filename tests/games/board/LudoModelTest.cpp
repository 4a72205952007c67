/*
 * Checks the LudoModel rules through TBoard and the free functions beside it: colour and square
 * layout, the path one piece takes for a die, captures and pieces sent back, steps left, the
 * computer's choice of piece, the rolls of a turn, round resets and where pieces sharing a square
 * are drawn. Boards come from the support helper Board() as (seat, piece, position) triples. The
 * positions used run from -1..-4 for yard slots, 0..51 on the ring and 101..106 in the column,
 * with 106 home. ComputePath or ComputePaths stores a path on the piece, and Walk then plays that
 * stored path, so the two must run in that order.
 */
#include "games/board/LudoModel.h"

#include "tests/games/board/LudoBoardSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace ludo_model_test {

using namespace LudoModel;
// Backgammon's drawn board is a global TBoard; in a batch with its tests this one must win.
using LudoModel::TBoard;

namespace {

using namespace test::ludo;

TEST(LudoModel, ColoursSquaresAndDirections) {
    // With two players the second seat sits opposite.
    EXPECT_EQ(ColourOf(2, 2), 3);
    // In a two-player game seat 3 is unused, so its colour is its own number, 2; with four players
    // seat 4 keeps colour 4.
    EXPECT_EQ(ColourOf(2, 3), 2);
    EXPECT_EQ(ColourOf(4, 4), 4);
    // Starts are 13 apart, and each entry lies two squares behind its start, wrapping for colour
    // 1: 0 - 2 gives 50. Every entry is also one of the arrow squares listed below.
    const std::int32_t starts[] = {0, 13, 26, 39}, entries[] = {50, 11, 24, 37};
    for (std::int32_t colour = 1; colour <= 4; ++colour) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(StartSquare(colour), starts[colour - 1]);
        EXPECT_EQ(EntrySquare(colour), entries[colour - 1]);
    }
    for (const std::int32_t safe : {0, 8, 13, 21, 26, 34, 39, 47}) EXPECT_EQ(SquareKind(safe), Safe) << safe;
    for (const std::int32_t arrow : {5, 11, 18, 24, 31, 37, 44, 50}) EXPECT_EQ(SquareKind(arrow), Arrow) << arrow;
    std::int32_t plain = 0;
    // Besides the eight safe and eight arrow squares, 36 plain squares are expected on the ring.
    for (std::int32_t n = 0; n < kRingSquares; ++n) plain += SquareKind(n) == Plain;
    EXPECT_EQ(plain, 36);
    // A column square such as 101 counts as plain.
    EXPECT_EQ(SquareKind(101), Plain);
    // The track turns where the arms meet.
    const std::pair<std::int32_t, std::int32_t> turns[] = {{0, 2},  {4, 2},  {5, 4},  {10, 4}, {11, 2}, {13, 3},
                                                           {18, 2}, {24, 3}, {26, 1}, {31, 3}, {37, 1}, {39, 4},
                                                           {44, 1}, {49, 1}, {50, 4}, {51, 4}};
    for (const auto& [square, direction] : turns) EXPECT_EQ(RingDirection(square), direction) << square;
    // In the column the direction depends on the colour, so square 103 points one way for colour 2
    // and another for colour 3.
    EXPECT_EQ(DirectionAt(103, 2), 3);
    EXPECT_EQ(DirectionAt(103, 3), 1);
}

// Colour 1 is seat 1 of four; colour 3 seat 3.
struct PathCase {
    const char* name;
    std::int32_t seat, pos, die;
    // The expected squares in order: kNextLeg separates the legs of an arrow jump, and an empty
    // path means the piece cannot move on that die.
    TPath path;
};

// Worked examples: from 0 a 5 covers eight squares, 1..8. From 47 a 5 reaches only 101, because
// the column begins after the entry square 50. From 104 a 4 overshoots 106 and comes back down to
// 104.
TEST(LudoModel, PathsOfOnePiece) {
    const PathCase cases[] = {
        {"yard, a 5 enters", 1, -1, 5, {0}},
        {"yard, anything else stays", 1, -2, 6, {}},
        {"a 5 runs to the next safe square", 1, 0, 5, Range(1, 8)},
        {"a 5 stops at the column", 1, 47, 5, {48, 49, 50, 101}},
        {"a 3 runs to the arrow, which carries on to the next", 1, 2, 3, Join({Range(3, 5), {kNextLeg}, Range(6, 11)})},
        {"an arrow at the entry carries home", 1, 48, 3, Join({{49, 50, kNextLeg}, Range(101, 106)})},
        {"no 3 from the entry square", 1, 50, 3, {}},
        {"a 4 bounces off home", 1, 104, 4, {105, 106, 105, 104}},
        {"no 5 in the column", 1, 102, 5, {}},
        {"no 3 in the column", 1, 102, 3, {}},
        {"home moves no more", 1, 106, 2, {}},
        {"a plain move", 1, 14, 2, {15, 16}},
        {"a 2 onto an arrow goes on to the next", 1, 16, 2, Join({{17, 18, kNextLeg}, Range(19, 24)})},
        {"colour 3 enters on its start", 3, -1, 5, {26}},
        {"colour 3 runs past 51 onto 0", 3, 50, 3, Join({{51}, Range(0, 5), {kNextLeg}, Range(6, 11)})},
        {"no die 0", 1, 14, 0, {}},
        {"no die 7", 1, 14, 7, {}},
        {"no die 200", 1, 14, 200, {}},
    };
    // Each case gets a fresh board holding only its one piece, so nothing else can block or be
    // captured.
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBoard board = Board({{c.seat, 1, c.pos}});
        board.ComputePath(c.seat, 1, c.die);
        EXPECT_EQ(board.Piece(c.seat, 1).Path, c.path);
    }
}

// Each block builds its own board, so captures in one cannot leak into the next.
TEST(LudoModel, LandingOnOthers) {
    {
        SCOPED_TRACE("a lone piece on a plain square is marked, and the walk sends it home the way it came");
        TBoard board = Board({{1, 1, 2}, {3, 1, 6}});
        board.ComputePaths(1, 4);
        EXPECT_EQ(board.Piece(1, 1).Path, Range(3, 6));
        EXPECT_TRUE(board.Piece(3, 1).Capturable);
        const TWalk walk = board.Walk(1, 1);
        ASSERT_EQ(walk.Victims.size(), 1u);
        EXPECT_EQ(walk.Victims[0].Seat, 3);
        EXPECT_EQ(walk.Victims[0].Index, 1);
        // Behind square 0 comes 51: the piece finds its way round to its own start.
        EXPECT_EQ(walk.Victims[0].Path, Join({{kSentBack}, Range(5, 0), Range(51, 26), {-1}}));
        EXPECT_EQ(board.Piece(1, 1).Pos, 6);
        EXPECT_EQ(board.Piece(3, 1).Pos, -1);
        // The victim starts home once the mover is there.
        ASSERT_FALSE(walk.Queue.empty());
        EXPECT_EQ(walk.Queue.back().Kind, TQueueItem::Victim);
        // The four steps 2→3, 3→4, 4→5 and 5→6, plus one Victim item, make five.
        EXPECT_EQ(walk.Queue.size(), 5u);
    }
    {
        SCOPED_TRACE("two pieces of one seat send the mover home");
        TBoard board = Board({{1, 2, 14}, {2, 1, 16}, {2, 2, 16}});
        board.ComputePath(1, 2, 2);
        // The mover still reaches 16, then kSentBack marks its reversal back down to 0 and into
        // yard slot -2, the slot of piece 2.
        EXPECT_EQ(board.Piece(1, 2).Path, Join({{15, 16, kSentBack}, Range(15, 0), {-2}}));
        // Two pieces of one seat protect each other, so neither is marked capturable.
        EXPECT_FALSE(board.Piece(2, 1).Capturable);
        const TWalk walk = board.Walk(1, 2);
        EXPECT_TRUE(walk.Victims.empty());
        EXPECT_EQ(board.Piece(1, 2).Pos, -2);
        EXPECT_EQ(board.Piece(2, 1).Pos, 16);
    }
    {
        SCOPED_TRACE("a lone piece on a safe square sends the mover home");
        TBoard board = Board({{1, 1, 19}, {4, 3, 21}});
        board.ComputePath(1, 1, 2);
        EXPECT_EQ(board.Piece(1, 1).Path, Join({{20, 21, kSentBack}, Range(20, 0), {-1}}));
        EXPECT_TRUE(board.Piece(4, 3).Capturable);
    }
    {
        SCOPED_TRACE("a seat that is out is not there");
        TBoard board = Board({{1, 1, 14}, {2, 1, 16}, {2, 2, 16}});
        board.Seat(2).Out = true;
        board.ComputePath(1, 1, 2);
        // With seat 2 out, its pieces on 16 are ignored, so the move is a plain two-step walk.
        EXPECT_EQ(board.Piece(1, 1).Path, TPath({15, 16}));
        EXPECT_TRUE(board.Walk(1, 1).Victims.empty());
    }
    {
        SCOPED_TRACE("the end of each leg takes what it lands on");
        TBoard board = Board({{1, 1, 2}, {2, 1, 5}, {3, 2, 11}});
        // From 2 a 3 lands on the arrow at 5 and jumps on to 11. A victim stands at the end of
        // each leg, and the victims are listed in leg order.
        board.ComputePath(1, 1, 3);
        const TWalk walk = board.Walk(1, 1);
        ASSERT_EQ(walk.Victims.size(), 2u);
        EXPECT_EQ(walk.Victims[0].Seat, 2);
        EXPECT_EQ(walk.Victims[1].Seat, 3);
        EXPECT_EQ(board.Piece(1, 1).Pos, 11);
    }
}

TEST(LudoModel, TheStartSquare) {
    {
        SCOPED_TRACE("two pieces of other seats block the yard");
        // Square 0 is colour 1's start, and two pieces of different seats standing there leave no
        // yard piece a path.
        TBoard board = Board({{2, 1, 0}, {3, 1, 0}});
        board.ComputePaths(1, 5);
        EXPECT_FALSE(board.AnyPath(1));
    }
    {
        SCOPED_TRACE("entering sends back what stands on the start square");
        TBoard board = Board({{3, 4, 0}});
        board.ComputePaths(1, 5);
        EXPECT_EQ(board.Piece(1, 1).Path, TPath({0}));
        const TWalk walk = board.Walk(1, 1);
        ASSERT_EQ(walk.Victims.size(), 1u);
        // A piece sent back from square 0 starts at 51, runs down to its own start 26 and ends in
        // yard slot -4 for piece 4.
        EXPECT_EQ(walk.Victims[0].Path, Join({{kSentBack, 51}, Range(50, 26), {-4}}));
        EXPECT_EQ(board.Piece(3, 4).Pos, -4);
    }
}

TEST(LudoModel, EmptyPathWalksNowhere) {
    TBoard board = Board({{1, 1, 14}});
    // No path was computed, so Walk has nothing to play.
    const TWalk walk = board.Walk(1, 1);
    EXPECT_TRUE(walk.Empty());
    EXPECT_EQ(board.Piece(1, 1).Pos, 14);
    // Out-of-range seats and pieces change nothing.
    EXPECT_TRUE(board.Walk(0, 1).Empty());
    EXPECT_TRUE(board.Walk(1, 5).Empty());
    // Seat 5 and piece 0 are out of range, so neither call gives piece 1 a path.
    board.ComputePath(5, 1, 2);
    board.ComputePath(1, 0, 2);
    EXPECT_TRUE(board.Piece(1, 1).Path.empty());
}

TEST(LudoModel, StepsLeft) {
    // 228 is 4 × 57: a yard piece needs one step to enter, 50 from its start to its entry and six
    // more up the column to 106.
    EXPECT_EQ(TBoard(4).StepsLeft(1), kFullYardSteps);
    EXPECT_EQ(kFullYardSteps, 228);
    const std::pair<std::int32_t, std::int32_t> cases[] = {{-1, 57}, {0, 56}, {50, 6}, {101, 5}, {105, 1}, {106, 0}};
    for (const auto& [pos, steps] : cases) {
        SCOPED_TRACE(pos);
        TBoard board = Board({{1, 1, pos}});
        // The three pieces left in the yard add 3 × 57 to the placed piece's count.
        EXPECT_EQ(board.StepsLeft(1), 3 * 57 + steps);
    }
    // Colour 3 counts its own way round: 26 is its start, 24 its entry.
    TBoard board = Board({{3, 1, 26}, {3, 2, 24}, {3, 3, 0}});
    // Colour 3 from 26 needs 50 + 6 = 56; from its entry 24 it needs 6; from 0 it needs 24 + 6 =
    // 30; piece 4 is still in the yard and needs 57.
    EXPECT_EQ(board.StepsLeft(3), 56 + 6 + 30 + 57);
}

// ChooseMove: pieces 1..4 of seat 1, a die, the other pieces placed.
struct ChoiceCase {
    const char* name;
    std::vector<TPlace> places;
    std::int32_t die;
    // The piece index ChooseMove should return, or 0 when no piece can move.
    std::int32_t piece;
};

TEST(LudoModel, TheComputersChoice) {
    const ChoiceCase cases[] = {
        {"a 5 brings the first yard piece out", {{1, 1, 14}, {1, 3, 20}}, 5, 2},
        {"a 5 with a blocked yard moves a piece on the ring", {{1, 1, 14}, {2, 1, 0}, {3, 1, 0}}, 5, 1},
        {"a capture comes first", {{1, 1, 14}, {1, 2, 40}, {1, 3, 45}, {1, 4, 47}, {2, 1, 16}}, 2, 1},
        // The capture marks the colour-3 piece, and from then on the first piece ending on
        // the ring at all is taken, not the one that captures.
        {"a marked piece makes the first ring move win", {{1, 1, 10}, {1, 2, 40}, {1, 3, 106}, {1, 4, 106}, {3, 1, 42}}, 2, 1},
        {"off square 0", {{1, 1, 14}, {1, 2, 0}, {1, 3, 106}, {1, 4, 106}}, 2, 2},
        {"into the column", {{1, 1, 14}, {1, 2, 48}, {1, 3, 106}, {1, 4, 106}}, 4, 2},
        {"home from the column", {{1, 1, 14}, {1, 2, 104}, {1, 3, 106}, {1, 4, 106}}, 2, 2},
        {"onto a safe square", {{1, 1, 14}, {1, 2, 32}, {1, 3, 106}, {1, 4, 106}}, 2, 2},
        {"away from a square where it could be hit", {{1, 1, 13}, {1, 2, 15}, {1, 3, 106}, {1, 4, 106}}, 1, 2},
        {"a piece sent home is the last choice", {{1, 1, 13}, {1, 2, 101}, {1, 3, 106}, {1, 4, 106}, {2, 1, 15}, {2, 2, 15}}, 2, 2},
        {"nothing can move", {{1, 1, 106}, {1, 2, 106}, {1, 3, 106}, {1, 4, 106}}, 2, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Seat 1's unlisted pieces stay in the yard of the fresh board, which is why a 5 in the
        // first case can bring out piece 2.
        TBoard board(4);
        for (const TPlace& p : c.places) board.Place(p.Seat, p.Index, p.Pos);
        board.ComputePaths(1, c.die);
        EXPECT_EQ(board.ChooseMove(1, c.die), c.piece);
    }
}

// Callers decrement RollsLeft themselves before asking AfterMove what follows, as
// TClient::PlayTurn does.
TEST(LudoModel, TheRollsOfATurn) {
    {
        SCOPED_TRACE("nothing on the board: three tries, and a 6 gives nothing more");
        TBoard board(4);
        TTurn turn = TurnStart(board, 1);
        // With no piece on the board the turn starts with three rolls and the second field set.
        EXPECT_EQ(turn, (TTurn{3, true}));
        turn.RollsLeft -= 1;
        EXPECT_EQ(AfterMove(board, 1, 6, turn), TNext::RollAgain);
        turn.RollsLeft -= 2;
        // With no rolls left and nothing on the board, even a 6 ends the turn.
        EXPECT_EQ(AfterMove(board, 1, 6, turn), TNext::TurnOver);
    }
    {
        SCOPED_TRACE("a 5 that enters ends the tries and gives a roll");
        TBoard board(4);
        TTurn turn{2, true};
        board.Place(1, 1, 0);
        EXPECT_EQ(AfterMove(board, 1, 5, turn), TNext::ExtraRoll);
        // Entering rewrites the turn to one roll with the second field cleared.
        EXPECT_EQ(turn, (TTurn{1, false}));
    }
    {
        SCOPED_TRACE("pieces home count as off the board");
        TBoard board = Board({{1, 1, 106}, {1, 2, 106}});
        EXPECT_EQ(TurnStart(board, 1), (TTurn{3, true}));
        board.Place(1, 3, 104);
        // A piece in the column counts as on the board, so the turn starts with a single roll.
        EXPECT_EQ(TurnStart(board, 1), (TTurn{1, false}));
    }
    {
        SCOPED_TRACE("a 6 on the board rolls again");
        TBoard board = Board({{1, 1, 20}});
        TTurn turn{0, false};
        EXPECT_EQ(AfterMove(board, 1, 6, turn), TNext::ExtraRoll);
        // A 6 with a piece on the ring adds one roll to a turn that had none left.
        EXPECT_EQ(turn.RollsLeft, 1);
    }
    {
        SCOPED_TRACE("a 5 with every piece in the column or home gives nothing");
        TBoard board = Board({{1, 1, 101}, {1, 2, 106}, {1, 3, 106}, {1, 4, 106}});
        TTurn turn{0, false};
        // Only the 5 is refused here; the 6 on the next line still earns a roll.
        EXPECT_EQ(AfterMove(board, 1, 5, turn), TNext::TurnOver);
        EXPECT_EQ(AfterMove(board, 1, 6, turn), TNext::ExtraRoll);
    }
    {
        SCOPED_TRACE("all home: nothing follows");
        TBoard board = Board({{1, 1, 106}, {1, 2, 106}, {1, 3, 106}, {1, 4, 106}});
        TTurn turn{1, false};
        // Done takes precedence over the extra roll a 6 would give.
        EXPECT_EQ(AfterMove(board, 1, 6, turn), TNext::Done);
    }
}

TEST(LudoModel, RoundsAndSeats) {
    // A three-seat board leaves seat 4 out and invalid from the start.
    TBoard board(3);
    EXPECT_TRUE(board.Seat(4).Out);
    EXPECT_FALSE(board.ValidSeat(4));
    board.Place(1, 1, 30);
    board.Seat(2).Out = true;
    board.Seat(2).GaveUp = true;
    board.Seat(3).Out = true;  // dropped out
    // NewRound returns pieces to the yard and brings back a seat that gave up, while a seat that
    // dropped out stays out.
    board.NewRound();
    EXPECT_EQ(board.Piece(1, 1).Pos, -1);
    EXPECT_FALSE(board.Seat(2).Out);
    EXPECT_TRUE(board.Seat(3).Out);
    EXPECT_TRUE(board.Seat(4).Out);
    EXPECT_EQ(board.Seat(3).Colour, 3);
    // In a two-player game the second seat takes colour 3, opposite colour 1.
    EXPECT_EQ(TBoard(2).Seat(2).Colour, 3);
}

TEST(LudoModel, SharingASquare) {
    // Codes by count and direction.
    EXPECT_EQ(ArrangementCode(1, 3, 0), 0);
    EXPECT_EQ(ArrangementCode(2, 3, 0), 2);
    EXPECT_EQ(ArrangementCode(2, 4, 1), 1);
    EXPECT_EQ(ArrangementCode(2, 1, 0), 3);
    EXPECT_EQ(ArrangementCode(2, 2, 1), 4);
    const std::int32_t three[4][3] = {{1, 6, 8}, {2, 5, 7}, {3, 8, 7}, {6, 5, 4}};
    for (std::int32_t d = 1; d <= 4; ++d)
        for (std::int32_t n = 0; n < 3; ++n) EXPECT_EQ(ArrangementCode(3, d, n), three[d - 1][n]) << d << " " << n;
    const std::int32_t four[] = {6, 5, 8, 7};
    for (std::int32_t n = 0; n < 4; ++n) EXPECT_EQ(ArrangementCode(4, 2, n), four[n]);
    // Places on a 32-pixel square for a 20-pixel piece, without a margin.
    EXPECT_EQ(ArrangedAt(0, 0, 0, 32, 32, 20, 20), (TOffset{6, 6}));
    EXPECT_EQ(ArrangedAt(2, 0, 0, 32, 32, 20, 20), (TOffset{-5, 6}));
    EXPECT_EQ(ArrangedAt(1, 0, 0, 32, 32, 20, 20), (TOffset{17, 6}));
    EXPECT_EQ(ArrangedAt(6, 0, 0, 32, 32, 20, 20), (TOffset{-5, -5}));
    EXPECT_EQ(ArrangedAt(7, 0, 0, 32, 32, 20, 20), (TOffset{17, 17}));
    // A margin moves the sides out.
    EXPECT_EQ(ArrangedAt(1, 32, 0, 32, 32, 20, 20), (TOffset{49, 6}));
    EXPECT_EQ(ArrangedAt(3, 0, 32, 32, 32, 20, 20), (TOffset{6, -37}));
    // Stepping aside across the track, and back by code.
    EXPECT_EQ(AsideCode(0, 1), 3);
    EXPECT_EQ(AsideCode(0, 3), 2);
    EXPECT_EQ(AsideCode(1, 2), 5);
    EXPECT_EQ(AsideCode(4, 4), 7);
    EXPECT_EQ(AsideCode(6, 4), 6);
    EXPECT_EQ(YardCode(1, 3), 2);
    EXPECT_EQ(YardCode(4, 4), 3);
    EXPECT_EQ(YardCode(2, 1), 0);
}

TEST(LudoModel, QueueOfAWalk) {
    // The first item steps from 48 to 49, and kNextLeg adds no step, so three items remain.
    const std::vector<TQueueItem> queue = QueueOf(48, {49, 50, kNextLeg, 101});
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[1], (TQueueItem{TQueueItem::Step, 49, 50, 0, 0}));
    EXPECT_EQ(queue[2], (TQueueItem{TQueueItem::Step, 50, 101, 0, 0}));
    const std::vector<TQueueItem> back = QueueOf(16, SentBackPath(16, 0, -2));
    EXPECT_EQ(back.front().Kind, TQueueItem::SentBack);
    EXPECT_EQ(back.back(), (TQueueItem{TQueueItem::Step, 0, -2, 0, 0}));
    // One SentBack item, sixteen steps from 16 down to 0 and one step from 0 into slot -2 make 18.
    EXPECT_EQ(back.size(), 18u);
}

}  // namespace

}  // namespace ludo_model_test
