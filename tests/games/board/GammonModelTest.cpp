/*
 * Checks the backgammon board model against fixed expectations and against a separate enumeration
 * built from the rules. Position and RandomPosition build boards. KeyOf and KeyOfPlain reduce a
 * board to the same 54-entry count key. ModelEnds replays each of the model's legal plays to such
 * keys, while BruteEnds derives the legal end positions on its own signed-count board (TPlain)
 * through MovesOf and PlayOrder. The randomized test requires the two sets to be equal and the
 * per-checker move flags to reach only legal ends. The remaining tests pin single rules and the
 * board geometry's pointer mapping.
 */
#include "games/board/GammonModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace gammon_model_test {

using namespace GammonModel;

namespace {

// Count checkers of one colour stacked on position Pos; Position places them in list order.
struct TStack {
    std::int32_t Pos;
    std::int32_t Count;
};

// A position from stacks per colour; every checker not placed is borne off.
TBoardModel Position(const std::vector<TStack>& white, const std::vector<TStack>& black, bool ownWhite = true) {
    TBoardModel b;
    b.Clear();
    b.OwnWhite = ownWhite;
    // w and k number each colour's checkers from 0 in the order the stacks are listed, so the
    // first stack gets the lowest indices. A failed Place fails the test but the position is still
    // built and returned.
    std::int32_t w = 0, k = 0;
    for (const TStack& s : white)
        for (std::int32_t i = 0; i < s.Count; ++i) EXPECT_TRUE(b.Place(true, w++, s.Pos));
    for (const TStack& s : black)
        for (std::int32_t i = 0; i < s.Count; ++i) EXPECT_TRUE(b.Place(false, k++, s.Pos));
    return b;
}

// Position key: counts per position and colour, borne-off counts.
using TKey = std::array<std::int32_t, 54>;

// Entries 0..25 hold white's count at each position 0..25 and 26..51 hold black's; 52 and 53 hold
// the borne-off counts. KeyOfPlain fills the same layout, so model and brute-force positions
// compare as equal keys.
TKey KeyOf(const TBoardModel& b) {
    TKey k{};
    for (std::int32_t p = 0; p <= 25; ++p) {
        k[static_cast<std::size_t>(p)] = b.CountAt(p, true);
        k[static_cast<std::size_t>(26 + p)] = b.CountAt(p, false);
    }
    k[52] = b.OffWhite;
    k[53] = b.OffBlack;
    return k;
}

// Replays each play LegalPlays returns on its own copy and collects the resulting keys. The set
// merges plays that differ only in step order or in which checker of a stack moved. The EXPECT
// requires every step to start where its checker actually stands, so a play's steps must be listed
// in the order they are made.
std::set<TKey> ModelEnds(const TBoardModel& b, bool white) {
    std::set<TKey> ends;
    for (const std::vector<TStep>& play : b.LegalPlays(white)) {
        TBoardModel copy = b;
        for (const TStep& s : play) {
            EXPECT_EQ(copy.Checkers[static_cast<std::size_t>(s.Checker)].Pos, s.Source);
            // Black's steps carry a negative Distance (see the black-moving test below), so MoveBy
            // is given only its size.
            copy.MoveBy(s.Checker, std::abs(s.Distance), false);
        }
        ends.insert(KeyOf(copy));
    }
    return ends;
}

// ---- an enumeration of plays written straight from the rules, on a board of its own ------
// Cells 1..24 hold +n for white, -n for black; W0 and B25 the bars; off counts apart.
struct TPlain {
    // Entries 0 and 25 stay unused: the bars are counted in WhiteBar and BlackBar instead.
    std::array<std::int32_t, 26> Cell{};
    std::int32_t WhiteBar = 0, BlackBar = 0, WhiteOff = 0, BlackOff = 0;
};

// Each point becomes white's count minus black's, which stays one signed number only because no
// point holds both colours.
TPlain PlainOf(const TBoardModel& b) {
    TPlain p;
    for (std::int32_t q = 1; q <= 24; ++q)
        p.Cell[static_cast<std::size_t>(q)] = b.CountOf(q, true) - b.CountOf(q, false);
    p.WhiteBar = b.CountAt(kWhiteBar, true);
    p.BlackBar = b.CountAt(kBlackBar, false);
    p.WhiteOff = b.OffWhite;
    p.BlackOff = b.OffBlack;
    return p;
}

// White's bar at entry 0 and black's at 26 + 25 line up with KeyOf only when kWhiteBar is 0 and
// kBlackBar is 25, as the TPlain comment states.
TKey KeyOfPlain(const TPlain& p) {
    TKey k{};
    k[0] = p.WhiteBar;
    k[26 + 25] = p.BlackBar;
    for (std::int32_t q = 1; q <= 24; ++q) {
        const std::int32_t v = p.Cell[static_cast<std::size_t>(q)];
        if (v > 0) k[static_cast<std::size_t>(q)] = v;
        if (v < 0) k[static_cast<std::size_t>(26 + q)] = -v;
    }
    k[52] = p.WhiteOff;
    k[53] = p.BlackOff;
    return k;
}

// The moves of one die for the side to move, each giving the board after it.
std::vector<TPlain> MovesOf(const TPlain& p, bool white, std::int32_t die) {
    std::vector<TPlain> out;
    // sign turns white's +n and black's -n into counts for the side to move; theirs(t) of 2 or
    // more means a blocked point.
    const std::int32_t sign = white ? 1 : -1;
    const auto mine = [&](std::int32_t q) { return std::max(0, sign * p.Cell[static_cast<std::size_t>(q)]); };
    const auto theirs = [&](std::int32_t q) { return std::max(0, -sign * p.Cell[static_cast<std::size_t>(q)]); };
    // land works on a copy. A lone opposing checker on t is hit: its cell is emptied and its
    // owner's bar is raised by one. Only then is the mover's checker added.
    const auto land = [&](TPlain n, std::int32_t t) {
        if (theirs(t) == 1) {
            n.Cell[static_cast<std::size_t>(t)] = 0;
            (white ? n.BlackBar : n.WhiteBar) += 1;
        }
        n.Cell[static_cast<std::size_t>(t)] += sign;
        return n;
    };
    const std::int32_t bar = white ? p.WhiteBar : p.BlackBar;
    // A side with a checker on its bar may only enter. White enters on point die and black on 25 -
    // die, so a 4 puts white on 4 and black on 21. If that point is blocked, the die has no move
    // at all.
    if (bar > 0) {
        const std::int32_t t = white ? die : 25 - die;
        if (theirs(t) < 2) {
            TPlain n = p;
            (white ? n.WhiteBar : n.BlackBar) -= 1;
            out.push_back(land(n, t));
        }
        return out;
    }
    // home stays true only when every remaining checker of the side is within 6 pips of bearing
    // off. The bar case has already returned, so a barred checker never reaches this loop.
    bool home = true;
    std::int32_t rearmost = 0;   // distance from off of the rearmost checker
    for (std::int32_t q = 1; q <= 24; ++q) {
        if (mine(q) == 0) continue;
        const std::int32_t dist = white ? 25 - q : q;
        if (dist > 6) home = false;
        rearmost = std::max(rearmost, dist);
    }
    // One move per occupied point is enough, since the checkers stacked there are alike.
    for (std::int32_t q = 1; q <= 24; ++q) {
        if (mine(q) == 0) continue;
        const std::int32_t dist = white ? 25 - q : q;
        TPlain n = p;
        n.Cell[static_cast<std::size_t>(q)] -= sign;
        // A die shorter than the distance moves along the board. An exact die bears off once home,
        // and a larger die bears off only the rearmost checker. Example: white on 19 (distance 6)
        // and 23 (distance 2) with a 5: the checker on 23 cannot bear off while 19 is rearmost.
        if (die < dist) {
            const std::int32_t t = white ? q + die : q - die;
            if (theirs(t) < 2) out.push_back(land(n, t));
        } else if (home && (die == dist || dist == rearmost)) {
            (white ? n.WhiteOff : n.BlackOff) += 1;
            out.push_back(n);
        }
    }
    return out;
}

// A board after part or all of one die order: Used counts the dice played, and FirstDie is the die
// of the first step, or 0 when none was played.
struct TEnd {
    TPlain Board;
    std::int32_t Used;
    std::int32_t FirstDie;
};

// Depth-first walk of one die order: each move of order[at] recurses on the next die. A branch is
// recorded where it stops: when the order is done, when all 15 checkers are off, or when the
// current die has no move.
void PlayOrder(const TPlain& p, bool white, const std::vector<std::int32_t>& order, std::size_t at,
               std::int32_t firstDie, std::vector<TEnd>& ends) {
    const std::int32_t off = white ? p.WhiteOff : p.BlackOff;
    if (off == 15) {   // the game is over: nothing more to play
        // Recording it as having used every die keeps a game-ending play that leaves dice over
        // from being dropped by the most-dice rule.
        ends.push_back({p, static_cast<std::int32_t>(order.size()), firstDie});
        return;
    }
    if (at == order.size()) {
        ends.push_back({p, static_cast<std::int32_t>(at), firstDie});
        return;
    }
    const std::vector<TPlain> next = MovesOf(p, white, order[at]);
    // A blocked die ends this order here. For two different dice, BruteEnds tries the other order
    // separately; for a double, the same die stays blocked because the board is unchanged.
    if (next.empty()) {
        ends.push_back({p, static_cast<std::int32_t>(at), firstDie});
        return;
    }
    // FirstDie is set on the first step and passed down unchanged after that.
    for (const TPlain& n : next) PlayOrder(n, white, order, at + 1, at == 0 ? order[0] : firstDie, ends);
}

// Applies the rules for choosing among plays: only ends that used the most dice survive. When only
// one of two different dice can be played, the higher one must be played if it can. Example:
// white's only checker on 10, black holding 17, dice 6-1: 10-16-17 and 10-11-17 each stop after
// one die, so most is 1. An end with FirstDie 6 exists, so only the end on 16 is kept.
std::set<TKey> BruteEnds(const TPlain& p, bool white, std::int32_t d1, std::int32_t d2) {
    std::vector<std::vector<std::int32_t>> orders;
    if (d1 == d2)
        orders.push_back({d1, d1, d1, d1});
    else
        orders = {{d1, d2}, {d2, d1}};
    std::vector<TEnd> ends;
    for (const auto& o : orders) PlayOrder(p, white, o, 0, 0, ends);
    std::int32_t most = 0;
    for (const TEnd& e : ends) most = std::max(most, e.Used);
    const std::int32_t high = std::max(d1, d2);
    bool highUsed = false;
    // highUsed is computed only for two different dice with exactly one played; in every other
    // case all ends using the most dice are kept.
    if (d1 != d2 && most == 1)
        for (const TEnd& e : ends) highUsed = highUsed || (e.Used == 1 && e.FirstDie == high);
    std::set<TKey> keys;
    for (const TEnd& e : ends) {
        if (e.Used != most) continue;
        if (highUsed && e.FirstDie != high) continue;
        keys.insert(KeyOfPlain(e.Board));
    }
    return keys;
}

// A random position: some checkers borne off or on the bar, sometimes every checker home.
TBoardModel RandomPosition(std::mt19937& rng) {
    TBoardModel b;
    b.Clear();
    // For each colour: 35% of the time only home points are used. Otherwise, 40% of the time up to
    // 14 checkers are borne off, and 25% of the time 1 to 3 sit on the bar (never when home only).
    // Each remaining checker gets a random point the other colour does not hold, as PlainOf
    // requires. After 50 failed tries the checker stays off.
    std::uniform_int_distribution<std::int32_t> pct(0, 99);
    for (const bool white : {true, false}) {
        const bool homeOnly = pct(rng) < 35;
        const std::int32_t off = pct(rng) < 40 ? std::uniform_int_distribution<std::int32_t>(0, 14)(rng) : 0;
        const std::int32_t bar = pct(rng) < 25 ? std::uniform_int_distribution<std::int32_t>(1, 3)(rng) : 0;
        std::int32_t placed = 0;
        for (std::int32_t i = 0; i < 15 - off; ++i) {
            std::int32_t pos = kOff;
            // The first bar checkers go to the bar; placed counts every checker handled so far,
            // including those on points.
            if (placed < bar && !homeOnly) {
                pos = white ? kWhiteBar : kBlackBar;
            } else {
                for (int tries = 0; tries < 50; ++tries) {
                    std::int32_t q = homeOnly ? std::uniform_int_distribution<std::int32_t>(1, 6)(rng)
                                              : std::uniform_int_distribution<std::int32_t>(1, 24)(rng);
                    // White's home is 19..24, so the drawn 1..6 is mirrored; black's home is 1..6
                    // as drawn.
                    if (homeOnly && white) q = 25 - q;
                    if (b.CountAt(q, !white) == 0) {
                        pos = q;
                        break;
                    }
                }
            }
            if (pos != kOff) b.Place(white, i, pos);
            ++placed;
        }
    }
    return b;
}

// The expectations show the counter encoding. A white point holds its count (5 on 12 gives 5). A
// black point holds 20 plus its count (5 on 13 gives 25, 2 on 24 gives 22). Checkers 0..14 are
// white and 15..29 are black.
TEST(TBoardModel, StartPositionInTheCounterEncoding) {
    TBoardModel b;
    b.StartPosition();
    const std::array<std::pair<std::int32_t, std::int32_t>, 8> expect{
        {{1, 2}, {12, 5}, {17, 3}, {19, 5}, {6, 25}, {8, 23}, {13, 25}, {24, 22}}};
    for (const auto& [pos, value] : expect) EXPECT_EQ(b.Points[static_cast<std::size_t>(pos)], value) << pos;
    std::int32_t nonEmpty = 0;
    for (const std::int32_t v : b.Points) nonEmpty += v != 0;
    EXPECT_EQ(nonEmpty, 8);
    EXPECT_EQ(b.PipsWhite(), 167);
    EXPECT_EQ(b.PipsBlack(), 167);
    EXPECT_EQ(b.OffWhite, 0);
    EXPECT_EQ(b.OffBlack, 0);
    // Each stack numbers its checkers from its colour's base, the top one matching the counter.
    EXPECT_EQ(b.Checkers[1].StackIndex, 2);
    EXPECT_EQ(b.TopChecker(1, true), 1);
    EXPECT_EQ(b.TopChecker(24, false), 15 + 14);
    EXPECT_EQ(b.Checkers[15 + 13].StackIndex, 21);
    EXPECT_EQ(b.TopChecker(24, true), -1);
    EXPECT_EQ(b.CountOf(13, false), 5);
    EXPECT_EQ(b.CountOf(13, true), 0);
    EXPECT_EQ(b.CountOf(kWhiteBar, true), 0);
}

// For each roll and both colours, LegalPlays must list exactly one play per distinct end position.
// Its size equals the ModelEnds count, so a play reaching the same position in another order is
// not listed twice.
TEST(TBoardModel, DistinctEndPositionsFromTheStart) {
    struct TCase {
        std::int32_t D1, D2, Ends;
    };
    const TCase cases[] = {{6, 5, 7}, {5, 6, 7}, {3, 1, 16}, {6, 6, 11}, {2, 1, 15}};
    for (const TCase& c : cases)
        for (const bool white : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.D1 << "-" << c.D2 << (white ? " white" : " black"));
            TBoardModel b;
            b.OwnWhite = white;
            b.SetDice(c.D1, c.D2);
            EXPECT_EQ(b.LegalPlays(white).size(), static_cast<std::size_t>(c.Ends));
            EXPECT_EQ(ModelEnds(b, white).size(), static_cast<std::size_t>(c.Ends));
        }
}

// Over 3000 random positions and rolls, the model's end set must equal BruteEnds exactly.
// withPlays and combinedDrops confirm that the sample holds real choices and combined drops rather
// than only trivial boards.
TEST(TBoardModel, PlaysMatchAnEnumerationWrittenFromTheRules) {
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<std::int32_t> die(1, 6);
    std::int32_t withPlays = 0, combinedDrops = 0;
    for (int n = 0; n < 3000; ++n) {
        TBoardModel b = RandomPosition(rng);
        const bool white = (rng() & 1) != 0;
        const std::int32_t d1 = die(rng), d2 = die(rng);
        b.OwnWhite = white;
        b.SetDice(d1, d2);
        SCOPED_TRACE(testing::Message() << "case " << n << " dice " << d1 << "-" << d2 << (white ? " white" : " black"));
        const std::set<TKey> brute = BruteEnds(PlainOf(b), white, d1, d2);
        const std::set<TKey> model = ModelEnds(b, white);
        ASSERT_EQ(model, brute);
        withPlays += brute.size() > 1;

        // The single moves the flags offer reach exactly the first steps of those plays.
        b.ComputeMoves();
        std::set<TKey> offered;
        for (std::int32_t i = 0; i < 15; ++i) {
            const TChecker& c = b.OwnChecker(i);
            if (c.Pos == kOff) continue;
            for (const std::int32_t slot : {1, 2}) {
                if (!(slot == 1 ? c.Can1 : c.Can2)) continue;
                TBoardModel copy = b;
                copy.MoveBy(TBoardModel::CheckerId(white, i), b.Dice[static_cast<std::size_t>(slot)], false);
                offered.insert(KeyOf(copy));
                // The rest of the turn from there still reaches some legal end.
                copy.Dice[static_cast<std::size_t>(slot)] = 0;
                // After a single step of a double, the model spends die 4 first (see
                // DoublesUseDieFourThreeThenOneAndTwo), so the copy keeps every die except the
                // fourth. For two different dice, the used slot is cleared instead.
                if (b.IsDouble()) {
                    copy.Dice = b.Dice;
                    copy.Dice[4] = 0;
                }
                for (const TKey& e : ModelEnds(copy, white)) EXPECT_TRUE(brute.contains(e));
            }
        }
        // A combined drop the flags offer is carried out and leads to a legal end too.
        for (std::int32_t i = 0; i < 15; ++i) {
            const TChecker& c = b.OwnChecker(i);
            const std::int32_t d = b.Dice[1];
            // Each combined flag names a full distance: CanBoth covers both dice (twice the die
            // for a double), and Can3 and Can4 cover three or four steps of a double. DropBy takes
            // the distance signed, negative for black.
            const std::pair<bool, std::int32_t> combined[] = {
                {c.CanBoth, b.IsDouble() ? 2 * d : b.Dice[1] + b.Dice[2]}, {c.Can3, 3 * d}, {c.Can4, 4 * d}};
            for (const auto& [offered, m] : combined) {
                if (!offered) continue;
                TBoardModel copy = b;
                const std::vector<TStep> steps = copy.DropBy(TBoardModel::CheckerId(white, i), white ? m : -m, false);
                ASSERT_FALSE(steps.empty()) << "combined " << m << " from " << c.Pos;
                ++combinedDrops;
                for (const TKey& e : ModelEnds(copy, white)) EXPECT_TRUE(brute.contains(e));
            }
        }
        // Every first step of a legal play is offered.
        std::set<TKey> firsts;
        for (const std::vector<TStep>& play : b.LegalPlays(white)) {
            if (play.empty()) continue;
            TBoardModel copy = b;
            copy.MoveBy(play[0].Checker, std::abs(play[0].Distance), false);
            firsts.insert(KeyOf(copy));
        }
        // std::includes needs both ranges sorted the same way, which std::set provides. offered
        // may hold more than firsts; the rest-of-turn check above already showed those extra moves
        // also lead to legal ends.
        EXPECT_TRUE(std::includes(offered.begin(), offered.end(), firsts.begin(), firsts.end()));
    }
    EXPECT_GT(withPlays, 1500);
    EXPECT_GT(combinedDrops, 1000);
}

// Can1 and Can2 follow whichever slot holds the 6, in either dice order.
TEST(TBoardModel, OnlyTheHigherDieWhenOneCheckerCannotUseBoth) {
    // White's last checker on 10, black holding 17: 6 or 1 alone, never both.
    for (const auto& [d1, d2] : {std::pair{6, 1}, std::pair{1, 6}}) {
        SCOPED_TRACE(testing::Message() << d1 << "-" << d2);
        TBoardModel b = Position({{10, 1}}, {{17, 2}, {3, 13}});
        b.SetDice(d1, d2);
        ASSERT_TRUE(b.HasMove());
        const TChecker& c = b.Checkers[0];
        EXPECT_EQ(c.Can1, d1 == 6);
        EXPECT_EQ(c.Can2, d2 == 6);
        EXPECT_FALSE(c.CanBoth);
        ASSERT_EQ(b.LegalPlays(true).size(), 1u);
        EXPECT_EQ(b.LegalPlays(true)[0][0].Target, 16);
    }
    // The same from the bar: entering on 6 or on 1, 7 blocked; the 6 must be played.
    TBoardModel bar = Position({{kWhiteBar, 1}}, {{7, 2}, {3, 13}});
    bar.SetDice(6, 1);
    ASSERT_TRUE(bar.HasMove());
    // Entering on 6 and then stepping 1 to 7 is blocked, and so is entering on 1 and then stepping
    // 6 to 7. Only one die can play, so it must be the 6.
    EXPECT_TRUE(bar.Checkers[0].Can1);
    EXPECT_FALSE(bar.Checkers[0].Can2);
}

TEST(TBoardModel, BothDiceMustBePlayedWhenSomePlayUsesBoth) {
    // White on 1 and 10, dice 5-2: 1 -> 6 -> 8 uses both; 10 -> 15 leaves the 2 unplayable
    // (3 and 17 held), and no 2 can start (3 and 12 held).
    TBoardModel b = Position({{1, 1}, {10, 1}}, {{17, 2}, {3, 2}, {12, 2}});
    b.SetDice(5, 2);
    ASSERT_TRUE(b.HasMove());
    EXPECT_TRUE(b.Checkers[0].Can1);
    EXPECT_TRUE(b.Checkers[0].CanBoth);
    EXPECT_FALSE(b.Checkers[0].Can2);
    EXPECT_FALSE(b.Checkers[1].Can1);
    EXPECT_FALSE(b.Checkers[1].Can2);
    ASSERT_EQ(b.LegalPlays(true).size(), 1u);
    EXPECT_EQ(b.LegalPlays(true)[0].size(), 2u);
    // Moving 10 to 15 would waste the 2 while a play using both dice exists, so the drop is
    // refused.
    EXPECT_TRUE(b.Drop(1, 15).empty());
    // Without the blocks on 17 the 5 from 10 is fine again.
    TBoardModel open = Position({{1, 1}, {10, 1}}, {{3, 2}, {12, 2}});
    open.SetDice(5, 2);
    ASSERT_TRUE(open.HasMove());
    EXPECT_TRUE(open.Checkers[1].Can1);
}

TEST(TBoardModel, BearingOffWithALargerDieOnlyFromTheRearmostChecker) {
    // A checker on 19 bears off with a 6 once every white checker is home.
    TBoardModel b = Position({{19, 1}, {23, 1}}, {{1, 15}});
    EXPECT_TRUE(b.CanMoveBy(0, 6));
    // A checker on 23 does not bear off with a 5 while 19 holds one, and does once none does.
    EXPECT_FALSE(b.CanMoveBy(1, 5));
    // Two white checkers are placed and 13 are already off, so this bear-off makes 14.
    b.MoveBy(0, 6, false);
    EXPECT_EQ(b.OffWhite, 14);
    EXPECT_TRUE(b.CanMoveBy(1, 5));
    // Not every checker home: no bearing off at all.
    TBoardModel out = Position({{18, 1}, {24, 1}}, {{1, 15}});
    // 18 lies outside white's home, so 24 may not bear off with a 1, while 18 can still move 6 to
    // 24.
    EXPECT_FALSE(out.CanMoveBy(1, 1));
    EXPECT_TRUE(out.CanMoveBy(0, 6));
}

TEST(TBoardModel, CheckerThatOneDieBearsOffOffersNoCombinedMove) {
    TBoardModel b = Position({{22, 1}, {24, 2}}, {{1, 15}});
    b.SetDice(3, 1);
    ASSERT_TRUE(b.HasMove());
    // The checker on 22 bears off with the 3 exactly and can step to 23 with the 1. CanBoth still
    // stays false, because the die that bears it off ends its travel.
    EXPECT_TRUE(b.Checkers[0].Can1);
    EXPECT_TRUE(b.Checkers[0].Can2);
    EXPECT_FALSE(b.Checkers[0].CanBoth);
    // Either die bears the rearmost checker off: die 1 is the one offered.
    TBoardModel both = Position({{21, 1}, {24, 1}}, {{1, 15}});
    both.SetDice(6, 5);
    ASSERT_TRUE(both.HasMove());
    // Both the 6 and the 5 exceed the rearmost checker's distance of 4 from 21.
    EXPECT_TRUE(both.Checkers[0].Can1);
    EXPECT_FALSE(both.Checkers[0].Can2);
    EXPECT_TRUE(both.Checkers[0].BearsOff);
    // A single-move message by die 2 still bears it off: it begins a legal play.
    EXPECT_FALSE(both.PlaySingle(0, 4));
    ASSERT_TRUE(both.PlaySingle(0, 5));
    EXPECT_EQ(both.Dice[2], 0);
    EXPECT_EQ(both.Dice[1], 6);
    EXPECT_EQ(both.OffWhite, 14);
    EXPECT_TRUE(both.Checkers[1].Can1);
}

TEST(TBoardModel, CombinedMoveFromTheBarOnlyWithTheLastCheckerThere) {
    TBoardModel b = Position({{kWhiteBar, 2}, {12, 13}}, {{13, 15}});
    b.SetDice(3, 4);
    ASSERT_TRUE(b.HasMove());
    const std::int32_t top = b.TopChecker(kWhiteBar, true);
    // With two checkers on the bar, the first may not travel 3 + 4 to 7, because the other must
    // still enter with the remaining die.
    EXPECT_FALSE(b.Checkers[static_cast<std::size_t>(top)].CanBoth);
    EXPECT_TRUE(b.Drop(top, 7).empty());
    const std::vector<TStep> entered = b.Drop(top, 3);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(b.Dice[1], 0);
    // The last one on the bar may not combine either: only the 4 is left.
    const std::int32_t last = b.TopChecker(kWhiteBar, true);
    EXPECT_TRUE(b.Drop(last, 7).empty());
    EXPECT_EQ(b.Drop(last, 4).size(), 1u);
    EXPECT_TRUE(b.TurnOver());
}

TEST(TBoardModel, DoublesUseDieFourThreeThenOneAndTwo) {
    TBoardModel b;
    b.SetDice(2, 2);
    ASSERT_TRUE(b.HasMove());
    // Row k holds the dice after k + 1 drops: slot 4, then 3, then 1, then 2 are spent.
    const std::array<std::array<std::int32_t, 4>, 4> after{{{2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}}};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::int32_t top = b.TopChecker(12, true);
        ASSERT_GE(top, 0);
        // Each drop moves the top checker of 12 by one step of 2 to reach 14.
        ASSERT_EQ(b.Drop(top, 14).size(), 1u) << k;
        EXPECT_EQ((std::array<std::int32_t, 4>{b.Dice[1], b.Dice[2], b.Dice[3], b.Dice[4]}), after[k]) << k;
    }
    EXPECT_EQ(b.CountOf(14, true), 4);
    EXPECT_TRUE(b.TurnOver());
    // A partly used double offers only as many steps as dice are left.
    TBoardModel p;
    p.SetDice(3, 3);
    p.Dice[4] = 0;
    p.Dice[3] = 0;
    ASSERT_TRUE(p.HasMove());
    for (const TChecker& c : p.Checkers) {
        EXPECT_FALSE(c.Can3);
        EXPECT_FALSE(c.Can4);
    }
    EXPECT_TRUE(p.Checkers[0].CanBoth);   // 1 -> 4 -> 7
    // A drop from 1 to 7 splits into the two remaining steps, passing through 4.
    const std::vector<TStep> two = p.Drop(p.TopChecker(1, true), 7);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].Target, 4);
    EXPECT_EQ(two[1].Target, 7);
    EXPECT_FALSE(p.DiceLeft());
}

TEST(TBoardModel, FourStepsOfADoubleInOneDrop) {
    TBoardModel b;
    b.SetDice(1, 1);
    ASSERT_TRUE(b.HasMove());
    const std::int32_t top = b.TopChecker(17, true);
    EXPECT_TRUE(b.Checkers[static_cast<std::size_t>(top)].Can4);
    // Points 18 to 21 hold no black checker at the start, so one drop to 21 takes all four steps.
    // Record keeps the steps at indices 1..4.
    const std::vector<TStep> steps = b.Drop(top, 21);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_FALSE(b.DiceLeft());
    EXPECT_EQ(b.CountOf(21, true), 1);
    EXPECT_EQ(b.Record.Distance[4], 1);
}

TEST(TBoardModel, BlackLeavingItsLastCheckerLeavesTheCounterEmpty) {
    TBoardModel b = Position({{1, 15}}, {{10, 1}, {5, 14}}, false);
    EXPECT_EQ(b.Points[10], 21);
    // Checker 15 is black's first, placed on 10. Its step comes back with a negative Distance, and
    // the emptied counter reads 0, not 20.
    const TStep s = b.MoveBy(15, 3, true);
    EXPECT_EQ(b.Points[10], 0);
    EXPECT_EQ(b.Points[7], 21);
    EXPECT_EQ(s.Target, 7);
    EXPECT_EQ(s.Distance, -3);
    EXPECT_EQ(b.Checkers[15].StackIndex, 21);
}

TEST(TBoardModel, HitGoesToTheBarAndUndoBringsItBack) {
    TBoardModel b = Position({{1, 2}, {19, 13}}, {{4, 1}, {6, 14}});
    b.SetDice(3, 5);
    ASSERT_TRUE(b.HasMove());
    const std::int32_t mover = b.TopChecker(1, true);
    // The top checker of 1 plays the 3 onto black's blot on 4. Hit names the hit checker by
    // black's own index 0, which is global checker 15.
    const std::vector<TStep> steps = b.Drop(mover, 4);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].Hit, 0);
    EXPECT_EQ(b.Points[4], 1);
    EXPECT_EQ(b.Points[kBlackBar], 21);
    EXPECT_EQ(b.Checkers[15].Pos, kBlackBar);
    EXPECT_EQ(b.Record.Hit[1], 0);
    // Black's pips: 14 checkers on 6, plus 25 for the one on its bar.
    EXPECT_EQ(b.PipsBlack(), 14 * 6 + 25);

    TUndoResult u;
    ASSERT_TRUE(b.Undo(u));
    EXPECT_EQ(u.Slot, 1);
    EXPECT_EQ(u.Die, 3);
    EXPECT_EQ(u.Checker, mover);
    EXPECT_EQ(u.Hit, 0);
    EXPECT_EQ(u.WireValues(), (std::array<std::int32_t, 4>{mover + 1, 6, 3, 2}));
    EXPECT_EQ(b.Points[4], 21);
    EXPECT_EQ(b.Points[kBlackBar], 0);
    EXPECT_EQ(b.Points[1], 2);
    EXPECT_EQ(b.Checkers[15].Pos, 4);
    EXPECT_EQ(b.Dice[1], 3);
    EXPECT_TRUE(b.Record.Empty());
    // Once the record is empty, a further Undo fails.
    EXPECT_FALSE(b.Undo(u));
}

TEST(TBoardModel, CombinedDropHitsOnTheWayFirst) {
    // 1 + 3 = 4 is open, 1 + 5 = 6 holds a blot: the blot is hit on the way.
    TBoardModel b = Position({{1, 2}, {19, 13}}, {{6, 1}, {5, 14}});
    b.SetDice(3, 5);
    ASSERT_TRUE(b.HasMove());
    const std::int32_t mover = b.TopChecker(1, true);
    ASSERT_TRUE(b.Checkers[static_cast<std::size_t>(mover)].CanBoth);
    // The drop to 9 plays the 5 first, so the blot on 6 is hit rather than passed over.
    const std::vector<TStep> steps = b.Drop(mover, 9);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].Target, 6);
    EXPECT_EQ(steps[0].Hit, 0);
    EXPECT_EQ(steps[1].Target, 9);
    EXPECT_FALSE(b.DiceLeft());
    // Undo takes both back, the hit checker returning with the first.
    TUndoResult u;
    // Undo reverses one step per call, latest first.
    ASSERT_TRUE(b.Undo(u));
    EXPECT_EQ(u.Target, 9);
    ASSERT_TRUE(b.Undo(u));
    EXPECT_EQ(u.Target, 6);
    EXPECT_EQ(b.Points[6], 21);
    EXPECT_EQ(b.Points[1], 2);
}

TEST(TBoardModel, DropOutsideWithOnlyDieTwoBearsOffWithIt) {
    // 19 + 2 is held by black, so the checker on 19 has only die 2 (6), which bears it off.
    TBoardModel b = Position({{19, 1}, {24, 1}}, {{21, 2}, {1, 13}});
    b.SetDice(2, 6);
    ASSERT_TRUE(b.HasMove());
    const TChecker& c = b.Checkers[0];
    ASSERT_FALSE(c.Can1);
    ASSERT_TRUE(c.Can2);
    ASSERT_TRUE(c.BearsOff);
    // A drop at -1 lands outside the board. With only die 2 usable from 19, it bears the checker
    // off and clears slot 2 while die 1 stays.
    const std::vector<TStep> steps = b.Drop(0, -1);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].Target, kOff);
    EXPECT_EQ(b.OffWhite, 14);
    EXPECT_EQ(b.Dice[2], 0);
    EXPECT_EQ(b.Dice[1], 2);
    EXPECT_EQ(b.Record.Target[1], kOff);
    TUndoResult u;
    ASSERT_TRUE(b.Undo(u));
    EXPECT_EQ(b.OffWhite, 13);
    EXPECT_EQ(b.Checkers[0].Pos, 19);
}

TEST(TBoardModel, RefusedDropsChangeNothing) {
    TBoardModel b;
    b.SetDice(6, 5);
    ASSERT_TRUE(b.HasMove());
    const TKey before = KeyOf(b);
    const std::int32_t back = b.TopChecker(1, true);
    struct TDrop {
        const char* Name;
        std::int32_t Checker, Hover;
    };
    // From the start position with 6-5, each drop breaks one rule. 12 to 10 goes backwards. 1 to 6
    // lands on five black checkers. 1 to 5 needs a 4. A black checker is not the mover's. 17 is
    // not home, so it cannot be dropped outside.
    const TDrop drops[] = {
        {"backwards", b.TopChecker(12, true), 10},
        {"onto a point black holds", b.TopChecker(1, true), 6},
        {"a distance no die gives", back, 5},
        {"a black checker", b.TopChecker(13, false), 7},
        {"outside without bearing off or a combined move", b.TopChecker(17, true), -1},
    };
    for (const TDrop& d : drops) {
        SCOPED_TRACE(d.Name);
        // After each refusal, the board key and both dice are unchanged.
        EXPECT_TRUE(b.Drop(d.Checker, d.Hover).empty());
        EXPECT_EQ(KeyOf(b), before);
        EXPECT_EQ(b.Dice[1], 6);
        EXPECT_EQ(b.Dice[2], 5);
    }
}

TEST(TBoardModel, NoLegalMoveLeavesTheTurnOver) {
    // White on the bar against a closed board.
    TBoardModel b = Position({{kWhiteBar, 1}, {19, 14}}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {13, 3}});
    b.SetDice(4, 2);
    EXPECT_FALSE(b.HasMove());
    EXPECT_TRUE(b.TurnOver());
    // A blocked turn still yields one play, the empty one, so a caller sees an empty play rather
    // than no plays.
    ASSERT_EQ(b.LegalPlays(true).size(), 1u);
    EXPECT_TRUE(b.LegalPlays(true)[0].empty());
}

TEST(TBoardModel, ResultKinds) {
    struct TCase {
        const char* Name;
        std::vector<TStack> Black;
        std::int32_t Kind;
    };
    // White has nothing placed, so all of it is borne off and white has won. Kind grades black's
    // loss: 1 once black has borne one off, 2 with none off, and 3 when black also has one on its
    // bar or in white's home 19..24. 18 lies outside that home, so it stays 2.
    const TCase cases[] = {
        {"black has borne off one", {{1, 14}}, 1},
        {"none off, all home", {{1, 10}, {6, 5}}, 2},
        {"none off, one on its bar", {{kBlackBar, 1}, {6, 14}}, 3},
        {"none off, one in white's home", {{20, 1}, {6, 14}}, 3},
        {"none off, one on 18", {{18, 1}, {6, 14}}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBoardModel b = Position({}, c.Black);
        EXPECT_EQ(b.ResultKind(), c.Kind);
    }
    // Black winning: a white checker on 0..6 makes a backgammon.
    EXPECT_EQ(Position({{5, 1}, {19, 14}}, {}, false).ResultKind(), 3);
    // A white checker on 7 is outside 0..6, so only 2. Once white has borne one off, as in the
    // next check, the kind is 1.
    EXPECT_EQ(Position({{7, 1}, {19, 14}}, {}, false).ResultKind(), 2);
    EXPECT_EQ(Position({{19, 14}}, {}, false).ResultKind(), 1);
}

TEST(TBoardModel, WireValuesAreCheckedBeforeTheyIndexAnything) {
    // The default model holds the start position's checkers, so 13 holds black checkers while 1
    // and 2 hold none of black's.
    TBoardModel b;
    const TKey before = KeyOf(b);
    struct TMove {
        const char* Name;
        std::int32_t Pos, Distance;
    };
    // Black moves as the other colour; 2 holds no black checker.
    const TMove bad[] = {{"empty point", 2, 3},  {"white point", 1, 3}, {"position 26", 26, 1},
                         {"position -1", -1, 1}, {"distance 0", 13, 0}, {"distance 7", 13, 7},
                         {"onto a white point", 13, 1}};
    // Each move with a bad point, distance or target is refused and leaves the key unchanged;
    // distance 7 lies outside a die's 1..6.
    for (const TMove& m : bad) {
        SCOPED_TRACE(m.Name);
        EXPECT_FALSE(b.ApplyMove(false, m.Pos, m.Distance));
        EXPECT_EQ(KeyOf(b), before);
    }
    TStep step;
    // 13 minus 3 gives 10; the mover is black's index 12, global 15 + 12.
    ASSERT_TRUE(b.ApplyMove(false, 13, 3, &step));
    EXPECT_EQ(step.Target, 10);
    EXPECT_EQ(step.Checker, 15 + 12);

    // A take-back naming checkers or points that do not match is refused.
    const TKey moved = KeyOf(b);
    // Each refused call alters one of the values 12, 10, 13, -1, which ApplyOpponentUndo then
    // accepts to restore the earlier position.
    EXPECT_FALSE(b.ApplyUndo(false, 15, 10, 13, -1));
    EXPECT_FALSE(b.ApplyUndo(false, 12, 11, 13, -1));
    EXPECT_FALSE(b.ApplyUndo(false, 12, 10, 26, -1));
    EXPECT_FALSE(b.ApplyUndo(false, 12, 10, 13, 15));
    EXPECT_FALSE(b.ApplyUndo(false, 12, 10, 13, 3));   // no white checker on its bar
    EXPECT_FALSE(b.ApplyUndo(false, 12, 10, 1, -1));   // back onto white's point
    EXPECT_EQ(KeyOf(b), moved);
    EXPECT_TRUE(b.ApplyOpponentUndo(12, 10, 13, -1));
    EXPECT_EQ(KeyOf(b), before);

    // These checks accept cube values only as powers of two from 1 to 64, and doubling stops at
    // 64.
    EXPECT_TRUE(ValidCubeValue(1));
    EXPECT_TRUE(ValidCubeValue(64));
    EXPECT_FALSE(ValidCubeValue(0));
    EXPECT_FALSE(ValidCubeValue(3));
    EXPECT_FALSE(ValidCubeValue(128));
    EXPECT_EQ(DoubledCube(32), 64);
    EXPECT_EQ(DoubledCube(64), 64);
    EXPECT_TRUE(ValidCheckerIndex(14));
    EXPECT_FALSE(ValidCheckerIndex(15));
    EXPECT_FALSE(ValidPosition(26));
}

TEST(TGeometry, PointerFindsThePointEachCheckerIsDrawnOn) {
    const std::array<std::int32_t, 7> board{40, 30, 330, 30, 240, 400, 180};
    const std::array<std::int32_t, 3> takeout{590, 40, 6};
    // With these numbers a point is 40 wide and a stack shows 5 checkers before squeezing. Adding
    // 18, half of the 36 passed in, puts x and y at the centre of a point's first slot.
    const TGeometry g = TGeometry::FromLayout(board, takeout, 36, 36, 36, 10);
    EXPECT_EQ(g.PointWidth(), 40);
    EXPECT_EQ(g.StackFit(), 5);
    for (const bool ownWhite : {true, false}) {
        for (std::int32_t p = 1; p <= 24; ++p) {
            SCOPED_TRACE(testing::Message() << "point " << p << (ownWhite ? " white" : " black"));
            const std::int32_t x = g.PointX(p) + 18;
            const std::int32_t y = g.SlotY(p, 0, 1, ownWhite) + 18;
            EXPECT_EQ(g.PointAt(x, y, ownWhite, false), p);
            const TAnchor a = g.SmallDiceAnchor(p, ownWhite);
            EXPECT_LE(a.X, x);
            EXPECT_GT(a.X + a.Width, x);
            EXPECT_EQ(a.Y, a.Top ? g.TopY : g.Bottom());
        }
        // The bar strip selects a bar only while the own colour waits there.
        const std::int32_t barX = 300;
        const std::int32_t ownBar = ownWhite ? kWhiteBar : kBlackBar;
        // At y 60 the bar strip gives the own colour's bar for either colour, and at y 400 it
        // gives the other bar; without the last flag it gives -1.
        EXPECT_EQ(g.PointAt(barX, 60, ownWhite, true), ownBar);
        EXPECT_EQ(g.PointAt(barX, 400, ownWhite, true), kWhiteBar + kBlackBar - ownBar);
        EXPECT_EQ(g.PointAt(barX, 60, ownWhite, false), -1);
    }
    // White's 1..6 hang from the top right, 19..24 stand at the bottom right.
    EXPECT_EQ(g.PointX(1), 330 + 5 * 40 + 2);
    EXPECT_EQ(g.PointX(24), 330 + 5 * 40 + 2);
    EXPECT_EQ(g.PointX(12), 40 + 2);
    EXPECT_EQ(g.SlotY(1, 0, 1, true), 30);
    EXPECT_EQ(g.SlotY(24, 0, 1, true), 430 - 36);
    // A full point squeezes its checkers into the stack height.
    EXPECT_EQ(g.SlotY(1, 2, 8, true), 30 + 2 * ((180 - 36) / 8));
    EXPECT_EQ(g.PointAt(10, 60, true, false), -1);
    // Tray slots step by 10. White's rise from 430 - 6 at the bottom, and black's descend from 30
    // + 6 at the top, so black's slot 2 is at 56.
    EXPECT_EQ(g.TrayPos(true, 0), (TPoint{590, 430 - 6 - 10}));
    EXPECT_EQ(g.TrayPos(false, 2), (TPoint{590, 30 + 6 + 20}));
    // The bar positions 25 and 0 anchor their small dice on the tray.
    EXPECT_TRUE(g.SmallDiceAnchor(25, true).Tray);
    EXPECT_TRUE(g.SmallDiceAnchor(0, false).Tray);
}

}  // namespace

}  // namespace gammon_model_test
