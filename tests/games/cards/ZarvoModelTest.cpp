// Zarvo's rules without a window: the kinds' data, the spin, what a spin lets the user mark,
// marks and completions with their effects, the shares, the round's spins, and the board's
// changes (falls, refills, the pools).
#include "games/cards/ZarvoModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <vector>

namespace zarvo_model_test {
namespace {

using namespace ZarvoModel;

// Draws taken from a list in turn, 0 once it is out.
TRandom Scripted(std::vector<std::int32_t> draws) {
    // Each call ignores the bound it is given and returns the next scripted value, so a script can
    // hold any draw, including the star's. The lambda is mutable because popping the deque is what
    // moves the script on, and once it runs dry every draw is 0.
    return [q = std::deque<std::int32_t>(draws.begin(), draws.end())](std::int32_t) mutable {
        if (q.empty()) return 0;
        const std::int32_t r = q.front();
        q.pop_front();
        return r;
    };
}

// A board in a round of Spins spins with no cards on it.
TBoard Empty(std::int32_t spins = 5) {
    TBoard board;
    board.SpinsPerRound = spins;
    std::vector<std::int32_t> made;
    // NewRound deals the round's six cards into made, and ClearCards then empties the board so
    // each test holds only the cards it Puts.
    board.NewRound(made);
    board.ClearCards();
    return board;
}

// The draws that make a spin of these values (Star for a star).
std::vector<std::int32_t> SpinOf(std::vector<std::int32_t> values) {
    // The pool holds 1..Numbers in order and loses each number once it is drawn, so a number's
    // draw is its index among the numbers still left. For {3, Star, 1} the 3 is draw 2, the star
    // is draw Numbers - 1 (the pool's size after the 3 is gone), and the 1 is draw 0.
    std::vector<std::int32_t> pool;
    for (std::int32_t n = 1; n <= Numbers; ++n) pool.push_back(n);
    std::vector<std::int32_t> draws;
    for (const std::int32_t v : values) {
        // A star takes nothing from the pool, so stars may repeat. Each number in values must lie
        // in 1..Numbers and appear only once, since find has to locate it in what is left.
        if (v == Star) {
            draws.push_back(static_cast<std::int32_t>(pool.size()));
            continue;
        }
        const auto at = std::find(pool.begin(), pool.end(), v);
        draws.push_back(static_cast<std::int32_t>(at - pool.begin()));
        pool.erase(at);
    }
    return draws;
}

// The script replaces the board's Random for good, so later draws, such as a digits card's or a
// refill's, come out 0 unless a test sets Random again.
void SpinAs(TBoard& board, std::vector<std::int32_t> values) {
    board.Random = Scripted(SpinOf(values));
    board.Spin();
}

// Spinner values in spinner order, stars included, so a whole spin compares in one check.
std::vector<std::int32_t> Values(const TBoard& board) {
    std::vector<std::int32_t> v;
    for (const TSpinner& s : board.Spins()) v.push_back(s.Value);
    return v;
}

TEST(ZarvoModel, EveryKindsCellsMatchItsCount) {
    for (const bool small : {true, false})
        for (std::int32_t kind = 1; kind <= (small ? SmallKinds : BigKinds); ++kind) {
            const TKind& k = KindOf(small, kind);
            EXPECT_EQ(static_cast<std::int32_t>(k.CellAt.size()), k.Cells) << small << " " << kind;
            // Every cell lies on its card (180 wide, small 182 and big 370 high) and no two overlap.
            for (std::size_t a = 0; a < k.CellAt.size(); ++a) {
                // A cell's box is 33 wide and 34 high from its CellAt corner, so its right and
                // bottom edges must stay on the card.
                EXPECT_LE(k.CellAt[a].X + 33, 180);
                EXPECT_LE(k.CellAt[a].Y + 34, small ? 182 : 370);
                // Two boxes overlap only when they are closer than a box's size on both axes at
                // once; each pair is checked once, with b after a.
                for (std::size_t b = a + 1; b < k.CellAt.size(); ++b)
                    EXPECT_FALSE(std::abs(k.CellAt[a].X - k.CellAt[b].X) < 33 && std::abs(k.CellAt[a].Y - k.CellAt[b].Y) < 34)
                        << small << " " << kind << " cells " << a << " and " << b;
            }
        }
    struct Case {
        bool small;
        std::int32_t kind, cells, points;
        TEffect effect;
    };
    // Kinds that pay 0 points earn their pay from their effect instead, as the completion test
    // shows for the countdown, digits and cycling kinds.
    const Case cases[] = {{true, 1, 1, 8, TEffect::None},       {true, 3, 2, 20, TEffect::None},
                          {true, 7, 3, 40, TEffect::None},      {true, 10, 4, 60, TEffect::None},
                          {true, 12, 5, 90, TEffect::None},     {true, 13, 5, 50, TEffect::ExtraSpin},
                          {true, 14, 3, 30, TEffect::BonusStar}, {true, 15, 3, 0, TEffect::Countdown},
                          {true, 16, 3, 0, TEffect::Digits},     {false, 1, 2, 100, TEffect::None},
                          {false, 5, 7, 900, TEffect::None},     {false, 6, 6, 0, TEffect::Countdown},
                          {false, 7, 5, 0, TEffect::Digits},     {false, 8, 5, 0, TEffect::Cycling},
                          {false, 9, 6, 0, TEffect::Share}};
    for (const Case& c : cases) {
        const TKind& k = KindOf(c.small, c.kind);
        EXPECT_EQ(k.Cells, c.cells);
        EXPECT_EQ(k.Points, c.points);
        EXPECT_EQ(k.Effect, c.effect);
    }
    // Countdown start values and tick lengths, and where the points text sits on two kinds' cards.
    EXPECT_EQ(KindOf(true, 15).CountFrom, 99);
    EXPECT_EQ(KindOf(true, 15).CountMs, 1000);
    EXPECT_EQ(KindOf(false, 6).CountFrom, 999);
    EXPECT_EQ(KindOf(false, 6).CountMs, 500);
    EXPECT_EQ(KindOf(false, 5).PointsAt, (TPoint{9, 353}));
    EXPECT_EQ(KindOf(true, 15).PointsAt, (TPoint{144, 131}));
}

TEST(ZarvoModel, SharesAreAThirdAndABitOfTheLeaderRounded) {
    // ShareOf is pinned at several points: 1000 gives 350, 30 gives 10 and 50 gives 18, and a
    // leader of 0 or less gives 0.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1000, 350}, {30, 10}, {0, 0}, {-5, 0}, {10, 4}, {50, 18}, {1, 0}};
    for (const auto& [leader, share] : cases) EXPECT_EQ(ShareOf(leader), share) << leader;
    TBoard board = Empty();
    // A big kind 9 card, the share kind, on place 1 with six numbers; its share follows the leader
    // until the card completes.
    const std::int32_t id = board.Put(false, 9, 1, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(board.Find(id)->Share, 0) << "no leader yet";
    board.SetLeader(1000);
    EXPECT_EQ(board.Find(id)->Share, 350);
    // Completed, it pays the share and freezes.
    SpinAs(board, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(board.Evaluate(), TNext::Mark);
    for (std::int32_t k = 0; k < 6; ++k) ASSERT_TRUE(board.Mark(id, k).Made);
    // Six marks at 5 points each, plus the 350 share the card paid on completion.
    EXPECT_EQ(board.Score(), 6 * 5 + 350);
    // A new leader after completion leaves the paid share unchanged.
    board.SetLeader(2000);
    EXPECT_EQ(board.Find(id)->Share, 350);
    EXPECT_TRUE(board.Find(id)->Frozen);
}

TEST(ZarvoModel, ASpinDrawsDifferentNumbersAndStarsWhenTheDrawIsThePoolsSize) {
    TBoard board = Empty();
    // A seeded generator reduced below the bound, so the 300 spins come out the same on each run.
    board.Random = [r = std::mt19937(9)](std::int32_t n) mutable { return static_cast<std::int32_t>(r() % static_cast<std::uint32_t>(n)); };
    std::int32_t stars = 0;
    for (int spin = 0; spin < 300; ++spin) {
        board.Spin();
        std::set<std::int32_t> seen;
        for (const TSpinner& s : board.Spins()) {
            EXPECT_FALSE(s.Used);
            if (s.Value == Star) {
                ++stars;
                continue;
            }
            EXPECT_GE(s.Value, 1);
            EXPECT_LE(s.Value, 12);
            // Numbers within one spin are distinct; stars skip this check because several may land
            // at once.
            EXPECT_TRUE(seen.insert(s.Value).second) << "a number twice";
        }
    }
    EXPECT_GT(stars, 0);
    // Stars on several spinners: each draw is the pool's size.
    board.Random = [](std::int32_t n) { return n - 1; };
    board.Spin();
    EXPECT_EQ(Values(board), (std::vector<std::int32_t>(6, Star)));
    SpinAs(board, {3, Star, 12, Star, 1, 2});
    EXPECT_EQ(Values(board), (std::vector<std::int32_t>{3, Star, 12, Star, 1, 2}));
}

TEST(ZarvoModel, ASpunNumberMarksTheFirstOpenCellOfEachCardOnce) {
    TBoard board = Empty();
    // Card a holds 7, 2, 9 and card b holds 9, 4, 7, 11. Of the spin only the 9 is on either card,
    // so a's third cell and b's first become markable, while neither card's 7 does.
    const std::int32_t a = board.Put(true, 4, 1, {7, 2, 9});
    const std::int32_t b = board.Put(true, 8, 2, {9, 4, 7, 11});
    SpinAs(board, {9, 10, 12, 1, 3, 5});
    ASSERT_EQ(board.Evaluate(), TNext::Mark);
    EXPECT_FALSE(board.AnyCell());
    EXPECT_TRUE(board.Find(a)->Cells[2].Markable);
    EXPECT_TRUE(board.Find(b)->Cells[0].Markable);
    EXPECT_FALSE(board.Find(a)->Cells[0].Markable);
    EXPECT_FALSE(board.Find(b)->Cells[2].Markable);
    // A mark uses the spinner: the 9 marks one card, not both.
    EXPECT_FALSE(board.Mark(a, 0).Made) << "the 7 was not spun";
    const TMark mark = board.Mark(b, 0);
    ASSERT_TRUE(mark.Made);
    // Spinner is 1-based: 1 is the first spinner, the 9, which Spins()[0] shows as used.
    EXPECT_EQ(mark.Spinner, 1);
    EXPECT_TRUE(board.Spins()[0].Used);
    EXPECT_FALSE(board.Mark(b, 0).Made) << "marked already";
    // With the 9 spent, a's 9 loses its markable flag on re-evaluation, and 10, 12, 1, 3 and 5
    // match nothing left.
    EXPECT_EQ(board.Evaluate(), TNext::Spin) << "nothing is left that the unused spinners pay";
    EXPECT_FALSE(board.Find(a)->Cells[2].Markable);
    // One mark at 5; SpinsUsed reads 2 once Evaluate has asked for the next spin.
    EXPECT_EQ(board.Score(), 5);
    EXPECT_EQ(board.SpinsUsed(), 2);
}

TEST(ZarvoModel, CompletionsPayTheirPointsAndEffects) {
    // Small 4 from nothing: three marks and its 40.
    {
        TBoard board = Empty();
        const std::int32_t id = board.Put(true, 4, 1, {1, 2, 3});
        SpinAs(board, {1, 2, 3, 4, 5, 6});
        board.Evaluate();
        // Only the third mark completes the card: 3 × 5 + 40 = 55.
        for (std::int32_t k = 0; k < 3; ++k) EXPECT_EQ(board.Mark(id, k).Completed, k == 2);
        EXPECT_EQ(board.Score(), 55);
        EXPECT_EQ(board.Find(id)->Paid, 40);
    }
    // Small 13: one more spin.
    {
        TBoard board = Empty(5);
        const std::int32_t id = board.Put(true, 13, 1, {1, 2, 3, 4, 5});
        SpinAs(board, {1, 2, 3, 4, 5, 6});
        board.Evaluate();
        for (std::int32_t k = 0; k < 5; ++k) board.Mark(id, k);
        // Completing the extra-spin kind raises the allowed spins from 5 to 6; the score is five
        // marks plus its 50.
        EXPECT_EQ(board.SpinsAllowed(), 6);
        EXPECT_EQ(board.Score(), 25 + 50);
    }
    // Small 15: its countdown's value, which stopped there; small 16: the digits' number.
    {
        TBoard board = Empty();
        const std::int32_t clock = board.Put(true, 15, 1, {1, 2, 3});
        const std::int32_t digits = board.Put(true, 16, 2, {4, 5, 6});
        // Ten steps bring the countdown from 99 to 89, which is what completion pays.
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(board.CountDown(clock));
        SpinAs(board, {1, 2, 3, 4, 5, 6});
        board.Evaluate();
        for (std::int32_t k = 0; k < 3; ++k) board.Mark(clock, k);
        EXPECT_EQ(board.Find(clock)->Paid, 89);
        EXPECT_FALSE(board.CountDown(clock)) << "the countdown stopped";
        // The digits card draws its digits during these marks, each draw plus one: 6, 0, 8 become
        // 7, 1, 9, paid as 719.
        board.Random = Scripted({6, 0, 8});
        for (std::int32_t k = 0; k < 3; ++k) board.Mark(digits, k);
        EXPECT_EQ(board.Find(digits)->Digits, (std::vector<std::int32_t>{7, 1, 9}));
        EXPECT_EQ(board.Find(digits)->Paid, 719);
        // Six marks at 5, plus 89 and 719.
        EXPECT_EQ(board.Score(), 6 * 5 + 89 + 719);
    }
    // Big 8: the number highlighted at that moment.
    {
        TBoard board = Empty();
        // Put draws the six cycling numbers, each draw plus one, so the script has to be set
        // before Put.
        board.Random = Scripted({10, 20, 30, 40, 50, 60});
        const std::int32_t id = board.Put(false, 8, 1, {1, 2, 3, 4, 5});
        EXPECT_EQ(board.Find(id)->Cycle, (std::array<std::int32_t, 6>{11, 21, 31, 41, 51, 61}));
        // Two steps move Current from 1 to 3, whose number, 31, is what completion pays.
        board.Cycle(id);
        board.Cycle(id);
        SpinAs(board, {1, 2, 3, 4, 5, 6});
        board.Evaluate();
        for (std::int32_t k = 0; k < 5; ++k) board.Mark(id, k);
        EXPECT_EQ(board.Find(id)->Paid, 31);
        board.Cycle(id);
        EXPECT_EQ(board.Find(id)->Current, 3) << "it stops on completion";
    }
}

TEST(ZarvoModel, CountdownsStopAtZero) {
    TBoard board = Empty();
    const std::int32_t id = board.Put(true, 15, 1);
    // All 99 steps succeed until the count reaches 0; the next step fails and leaves it at 0.
    for (int i = 0; i < 99; ++i) ASSERT_TRUE(board.CountDown(id));
    EXPECT_EQ(board.Find(id)->Countdown, 0);
    EXPECT_FALSE(board.CountDown(id));
    EXPECT_EQ(board.Find(id)->Countdown, 0);
    const std::int32_t big = board.Put(false, 6, 4);
    EXPECT_EQ(board.Find(big)->Countdown, 999);
}

TEST(ZarvoModel, TheBonusStarMarksAnyCellAndIsSpentWhenNoSpinnerPays) {
    TBoard board = Empty();
    const std::int32_t star = board.Put(true, 14, 1, {1, 2, 3});
    const std::int32_t other = board.Put(true, 4, 2, {4, 5, 6});
    // Only 1, 2 and 3 match, completing the bonus-star card; 10, 11 and 12 match neither card.
    SpinAs(board, {1, 2, 3, 10, 11, 12});
    board.Evaluate();
    for (std::int32_t k = 0; k < 3; ++k) board.Mark(star, k);
    EXPECT_TRUE(board.BonusStar());
    // No spinner pays, so only the bonus star keeps marking open.
    ASSERT_EQ(board.Evaluate(), TNext::Mark) << "the bonus star lets any cell be marked";
    EXPECT_TRUE(board.AnyCell());
    const TMark mark = board.Mark(other, 1);
    ASSERT_TRUE(mark.Made);
    EXPECT_TRUE(mark.BonusStarSpent);
    // Spinner 0 means no spinner paid; the mark spent the bonus star instead.
    EXPECT_EQ(mark.Spinner, 0);
    EXPECT_FALSE(board.BonusStar());
    EXPECT_EQ(board.Evaluate(), TNext::Spin);
    // A star spinner is used before the bonus star.
    SpinAs(board, {Star, 7, 8, 9, 10, 11});
    ASSERT_EQ(board.Evaluate(), TNext::Mark);
    EXPECT_EQ(board.Mark(other, 0).Spinner, 1);
    EXPECT_EQ(board.Evaluate(), TNext::Spin);
}

TEST(ZarvoModel, AStarWithNothingLeftToMarkBringsTheNextSpinAndTheBonusStarWaits) {
    TBoard board = Empty(3);
    const std::int32_t id = board.Put(true, 8, 1, {3, 5, 7, 9});
    // The four numbers fill the card, leaving a star and the 11 with no open cell.
    SpinAs(board, {3, 5, 7, 9, Star, 11});
    ASSERT_EQ(board.Evaluate(), TNext::Mark);
    for (std::int32_t k = 0; k < 4; ++k) ASSERT_TRUE(board.Mark(id, k).Made);
    EXPECT_EQ(board.Evaluate(), TNext::Spin) << "the unused star has no cell to mark";
    EXPECT_EQ(board.SpinsUsed(), 2);
    // A bonus star with every cell marked carries over to the next spin.
    const std::int32_t bonus = board.Put(true, 14, 2, {1, 2, 4});
    SpinAs(board, {1, 2, 4, 6, 8, 10});
    board.Evaluate();
    for (std::int32_t k = 0; k < 3; ++k) board.Mark(bonus, k);
    EXPECT_TRUE(board.BonusStar());
    EXPECT_EQ(board.Evaluate(), TNext::Spin);
    EXPECT_TRUE(board.BonusStar());
    // The round's last spin: nothing left, the round is over.
    SpinAs(board, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(board.Evaluate(), TNext::RoundOver);
    EXPECT_EQ(board.SpinsUsed(), 3);
}

TEST(ZarvoModel, CardsFallToTheLowestFreePlaceBigOnesWhenTheLowestIsFree) {
    struct Card {
        bool small;
        std::int32_t place;
    };
    struct Case {
        const char* name;
        std::vector<Card> cards;
        std::vector<std::pair<std::int32_t, std::int32_t>> falls;  // from, to
    };
    // Places run 1 to 3 down the first column and 4 to 6 down the second. A big card covers its
    // place and the one below, so a big card on 1 falls to 2 only when 3 is free, and a big card
    // on 2 already reaches the bottom. Falls are listed lowest card first.
    const Case cases[] = {
        {"small 1 to 3", {{true, 1}}, {{1, 3}}},
        {"small 2 to 3, then 1 to 2", {{true, 1}, {true, 2}}, {{2, 3}, {1, 2}}},
        {"small 1 to 2 over a card on 3", {{true, 1}, {true, 3}}, {{1, 2}}},
        {"big 1 to 2 when 3 is free", {{false, 1}}, {{1, 2}}},
        {"big 1 stays over a card on 3", {{false, 1}, {true, 3}}, {}},
        {"big 2 stays", {{false, 2}}, {}},
        {"the second column alike", {{false, 4}, {true, 1}, {true, 3}}, {{1, 2}, {4, 5}}},
        {"small 4 to 6", {{true, 4}, {false, 2}}, {{4, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBoard board = Empty();
        std::int32_t kind = 1;
        // Each card gets its own kind, 1, 2, 3 in turn, so no two cards share a kind.
        for (const Card& card : c.cards) board.Put(card.small, kind++, card.place);
        std::vector<std::pair<std::int32_t, std::int32_t>> falls;
        for (const TFall& f : board.Fall()) falls.emplace_back(f.From, f.To);
        EXPECT_EQ(falls, c.falls);
        // Landed sets every card to Idle, whether it fell or not.
        board.Landed();
        for (const TCard& card : board.Cards()) EXPECT_EQ(card.State, TState::Idle);
    }
}

TEST(ZarvoModel, RefillsPutBigCardsOnFreePairsInOrderAndSmallOnesElsewhere) {
    TBoard board = Empty();
    board.Random = [](std::int32_t) { return 0; };
    board.Put(true, 16, 1);
    board.Put(true, 15, 6);
    // Free: 2, 3 (a pair) and 4, 5 (a pair): big cards on 2 and 4, nothing left for small ones.
    const std::vector<std::int32_t> made = board.Refill();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(board.Find(made[0])->Small);
    EXPECT_EQ(board.Find(made[0])->Place, 2);
    EXPECT_EQ(board.Find(made[1])->Place, 4);
    EXPECT_EQ(board.Find(made[0])->State, TState::Coming);
    for (std::int32_t p = 1; p <= 6; ++p) EXPECT_FALSE(board.Free(p)) << p;
    board.Arrived();
    EXPECT_EQ(board.Find(made[1])->State, TState::Idle);
}

TEST(ZarvoModel, ARoundsStartSendsTheOldCardsAwayAndItsFirstRefillIsSmall) {
    TBoard board;
    board.SpinsPerRound = 4;
    std::vector<std::int32_t> made;
    // A first round start has no old cards to send away, returns false and deals six small Coming
    // cards into made.
    EXPECT_FALSE(board.NewRound(made));
    EXPECT_EQ(made.size(), 6u);
    EXPECT_FALSE(board.FirstRefill());
    for (const TCard& c : board.Cards()) {
        EXPECT_TRUE(c.Small);
        EXPECT_EQ(c.State, TState::Coming);
    }
    // Six of the 16 small kinds are on the board, so 10 stay in the pool.
    EXPECT_EQ(board.SmallPool().size(), 10u);
    EXPECT_EQ(board.SpinsLeft(), 3);
    board.Arrived();
    // With cards on the board, the round start returns true and deals nothing. The old cards go
    // first, and the refill that follows deals small ones.
    EXPECT_TRUE(board.NewRound(made));
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(board.FirstRefill());
    EXPECT_EQ(board.SmallPool().size(), 16u) << "the pools are full again";
    // StartGoing sends every card away and RemoveGone takes them off, so the empty board has
    // nothing to fall.
    EXPECT_TRUE(board.StartGoing());
    board.RemoveGone();
    EXPECT_TRUE(board.Fall().empty());
    made = board.Refill();
    EXPECT_EQ(made.size(), 6u);
    for (const TCard& c : board.Cards()) EXPECT_TRUE(c.Small);
    EXPECT_FALSE(board.FirstRefill());
}

TEST(ZarvoModel, RoundsOfSpinsKeepTheBoardFullAndEveryKindOnItOnce) {
    TBoard board([r = std::mt19937(17)](std::int32_t n) mutable { return static_cast<std::int32_t>(r() % static_cast<std::uint32_t>(n)); });
    board.SpinsPerRound = 60;
    std::vector<std::int32_t> made;
    board.NewRound(made);
    board.Arrived();
    std::int32_t completed = 0, bigs = 0;
    // Each pass is one spin and, unless that spin ends the round, one full board change.
    for (TNext next = TNext::Spin; next != TNext::RoundOver;) {
        board.Spin();
        // Marks the first cell the board allows until nothing is left.
        while ((next = board.Evaluate()) == TNext::Mark) {
            bool marked = false;
            for (const TCard& card : board.Cards())
                for (std::size_t k = 0; k < card.Cells.size() && !marked; ++k)
                    if (!card.Cells[k].Marked && (card.Cells[k].Markable || board.AnyCell())) {
                        const TMark m = board.Mark(card.Id, static_cast<std::int32_t>(k));
                        ASSERT_TRUE(m.Made);
                        completed += m.Completed;
                        marked = true;
                    }
            // Evaluate said Mark, so at least one cell must qualify.
            ASSERT_TRUE(marked);
        }
        if (next == TNext::RoundOver) break;
        board.StartGoing();
        board.RemoveGone();
        (void)board.Fall();
        board.Landed();
        (void)board.Refill();
        board.Arrived();
        // After each change, no kind may appear twice and each of the six places must be covered
        // by exactly one card, a big card counting on both of its places.
        std::set<std::pair<bool, std::int32_t>> kinds;
        std::array<std::int32_t, 7> cover{};
        for (const TCard& c : board.Cards()) {
            EXPECT_TRUE(kinds.insert({c.Small, c.Kind}).second) << "two cards of one kind";
            for (std::int32_t p = 1; p <= 6; ++p) cover[static_cast<std::size_t>(p)] += c.Covers(p);
            // bigs counts big cards at each check, so a card that stays several spins counts
            // several times.
            bigs += !c.Small;
        }
        for (std::int32_t p = 1; p <= 6; ++p) ASSERT_EQ(cover[static_cast<std::size_t>(p)], 1) << "place " << p;
    }
    EXPECT_GT(completed, 5);
    EXPECT_GT(bigs, 0);
    // At least 60, since extra-spin completions can raise the allowed spins.
    EXPECT_GE(board.SpinsUsed(), 60);
}

}  // namespace
}  // namespace zarvo_model_test
