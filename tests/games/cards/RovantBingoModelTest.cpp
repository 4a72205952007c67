// RovantBingo's rules without a window: the cards' numbers, the reels' draws, the patterns,
// what is markable after a spin, the marks and their score, the golden dot and the spins.
#include "games/cards/RovantBingoModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace rovant_bingo_model_test {
namespace {

using namespace RovantBingoModel;

// A board on draws the test gives: each draw takes the next scripted value, 0 when none is
// left; every range asked for is kept. With nothing scripted the cards come out alike:
// column j holds 15(j-1)+1 .. 15(j-1)+5 from the top down.
struct Scripted {
    Scripted() {
        board.Random = [this](std::int32_t n) {
            ranges.push_back(n);
            if (values.empty()) return 0;
            const std::int32_t v = values.front();
            values.pop_front();
            return v;
        };
    }
    // A round on Pattern with Spins, the dot on unmarked cell Dot (0-based, card by card,
    // column by column) and the reels set to Reels (row 1 then row 2; 0 leaves one unset).
    void Round(std::int32_t pattern, std::int32_t spins, std::int32_t dot) {
        board.SpinsPerRound = spins;
        board.NewRound(pattern);
        values = {dot};
        (void)board.StartSpin();
    }
    void SetReels(const std::vector<std::int32_t>& reels) {
        for (std::size_t i = 0; i < reels.size(); ++i) {
            TReel& reel = board.Reel(static_cast<std::int32_t>(i / 5) + 1, static_cast<std::int32_t>(i % 5) + 1);
            reel.Value = reels[i];
            reel.Used = false;
        }
    }
    std::int32_t Markable() const {
        std::int32_t n = 0;
        for (std::int32_t c = 1; c <= Cards; ++c)
            for (std::int32_t col = 1; col <= Columns; ++col)
                for (std::int32_t row = 1; row <= Rows; ++row) n += board.Cell(c, col, row).Markable ? 1 : 0;
        return n;
    }
    // Cells the reels cannot reach: numbers no card holds.
    static std::vector<std::int32_t> Blank() { return {11, 26, 41, 56, 71, 11, 26, 41, 56, 71}; }

    TBoard board;
    std::deque<std::int32_t> values;
    std::vector<std::int32_t> ranges;
};

// The cell the dot goes to for a draw: the unmarked cells counted card by card, column by
// column, row by row.
constexpr std::int32_t DotAt(std::int32_t card, std::int32_t column, std::int32_t row) {
    return (card - 1) * 25 + (column - 1) * 5 + (row - 1);
}
// Far from every test's cells.
constexpr std::int32_t kDotAway = DotAt(4, 3, 2);

TEST(RovantBingoModel, CardsHoldFiveDifferentNumbersOfTheirColumnsRangeAndReelsDrawByTheirColumn) {
    // Real draws: every column of every card, many rounds.
    std::mt19937 engine(7);
    TBoard board([&](std::int32_t n) { return static_cast<std::int32_t>(engine() % static_cast<std::uint32_t>(n)); });
    board.SpinsPerRound = 5;
    for (int round = 0; round < 50; ++round) {
        board.NewRound(1 + round % PatternCount);
        for (std::int32_t c = 1; c <= Cards; ++c)
            for (std::int32_t col = 1; col <= Columns; ++col) {
                std::set<std::int32_t> numbers;
                for (std::int32_t row = 1; row <= Rows; ++row) {
                    const std::int32_t n = board.Cell(c, col, row).Number;
                    EXPECT_GE(n, 15 * (col - 1) + 1);
                    EXPECT_LE(n, 15 * col);
                    numbers.insert(n);
                }
                EXPECT_EQ(numbers.size(), 5u) << "card " << c << " column " << col;
            }
    }
    // Column 3 of reel row 1: the draw v of 17 names the reel's value.
    struct Case {
        std::int32_t v, value;
    };
    for (const Case c : {Case{0, 31}, Case{14, 45}, Case{15, Wild}, Case{16, ColumnSymbol}}) {
        Scripted s;
        s.Round(1, 5, kDotAway);
        s.values = {0, 0, c.v};
        s.ranges.clear();
        s.board.DrawReels();
        EXPECT_EQ(s.board.Reel(1, 3).Value, c.value) << c.v;
        EXPECT_EQ(s.ranges[2], 17);
    }
    // The golden dot in column 3 of card 1 (reel row 1): that reel draws of 16, so it never
    // shows the column symbol; row 2's reel 3 and the others still draw of 17.
    Scripted s;
    s.Round(1, 5, DotAt(1, 3, 2));
    ASSERT_EQ(s.board.GoldenDot(), (TPlace{1, 3, 2}));
    s.ranges.clear();
    s.values = {0, 0, 15};
    s.board.DrawReels();
    EXPECT_EQ(s.ranges, (std::vector<std::int32_t>{17, 17, 16, 17, 17, 17, 17, 17, 17, 17}));
    EXPECT_EQ(s.board.Reel(1, 3).Value, Wild) << "the wild still comes";
    EXPECT_NE(s.board.Reel(1, 3).Value, ColumnSymbol);
}

TEST(RovantBingoModel, TheFortyTwoPatterns) {
    // Each pattern as its five rows read top to bottom, each row's cells left to right; "#"
    // a cell of the pattern.
    struct Case {
        std::int32_t n;
        const char* rows;
    };
    const Case cases[] = {
        {1, "..#.. .#.#. #...# ##### #...#"},
        {2, "####. #...# ####. #...# ####."},
        {3, ".#### #.... #.... #.... .####"},
        {4, "####. #...# #...# #...# ####."},
        {5, "##### #.... ###.. #.... #####"},
        {6, "##### #.... ###.. #.... #...."},
        {7, ".###. #.... #..## #...# .###."},
        {8, "#...# #...# ##### #...# #...#"},
        {9, "....# ....# ....# #...# .###."},
        {10, "#..#. #.#.. ##... #.#.. #..#."},
        {11, "#.... #.... #.... #.... #####"},
        {12, "#...# ##.## #.#.# #...# #...#"},
        {13, "#...# ##..# #.#.# #..## #...#"},
        {14, "##### #...# #...# #...# #####"},
        {15, "####. #...# ####. #.... #...."},
        {16, "##### #.... ##### ....# #####"},
        {17, "##### ..#.. ..#.. ..#.. ..#.."},
        {18, "#...# #...# #...# #...# #####"},
        {19, "#...# #...# #...# .#.#. ..#.."},
        {20, "#...# .#.#. ..#.. .#.#. #...#"},
        {21, "#...# .#.#. ..#.. ..#.. ..#.."},
        {22, "##### ...#. ..#.. .#... #####"},
        {23, "##### ....# ##### #.... #####"},
        {24, "##### ....# ..### ....# #####"},
        {25, "#...# #...# ##### ....# ....#"},
        {26, "##### #.... ##### #...# #####"},
        {27, "##### #...# ##### ....# #####"},
        {28, "##### #.... #.... #.... #...."},
        {29, "#...# #..## #.#.# ##..# #...#"},
        {30, "##### #...# #...# #...# #...#"},
        {31, "##### #.... ##### #...# #...#"},
        {32, "##### ....# ....# ....# #####"},
        {33, "##### ....# ....# ....# ....#"},
        {34, "....# ....# ....# ....# #####"},
        {35, "#.... #.... ##### #...# #...#"},
        {36, "....# ....# ##### #...# #...#"},
        {37, "#.... #.... ##### #...# #####"},
        {38, "##### #...# ##### ....# ....#"},
        {39, "....# ....# ##### #...# #####"},
        {40, "..#.. ..#.. ##### ..#.. ..#.."},
        {41, "..... .###. .###. .###. ....."},
        {42, "..#.. .###. ..#.. ##### #####"},
    };
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(PatternCount));
    for (const Case& c : cases) {
        SCOPED_TRACE("pattern " + std::to_string(c.n));
        const TPattern* p = StoredPattern(c.n);
        ASSERT_NE(p, nullptr);
        const std::string rows = c.rows;
        for (std::size_t row = 0; row < 5; ++row)
            for (std::size_t column = 0; column < 5; ++column)
                EXPECT_EQ((*p)[column][row], rows[6 * row + column] == '#') << "column " << column + 1 << ", row " << row + 1;
    }
    EXPECT_EQ(StoredPattern(0), nullptr);
    EXPECT_EQ(StoredPattern(43), nullptr);
    // A row cut short leaves its missing cells out; a missing row is empty.
    const char* rows[] = {"#", "##", nullptr, "#####", "#.#.#.#"};
    const TPattern built = BuildPatterns(rows)[0];
    EXPECT_TRUE(built[0][0]);
    EXPECT_FALSE(built[1][0]);
    EXPECT_TRUE(built[1][1]);
    EXPECT_FALSE(built[2][1]);
    for (std::int32_t col = 0; col < Columns; ++col) {
        EXPECT_FALSE(built[static_cast<std::size_t>(col)][2]);
        EXPECT_TRUE(built[static_cast<std::size_t>(col)][3]);
        EXPECT_EQ(built[static_cast<std::size_t>(col)][4], col % 2 == 0);
    }
    // The round's pattern lights its cells on every card.
    Scripted s;
    s.Round(11, 5, kDotAway);
    EXPECT_TRUE(s.board.Cell(3, 1, 5).InPattern);
    EXPECT_FALSE(s.board.Cell(3, 5, 1).InPattern);
}

TEST(RovantBingoModel, WhatASpinMakesMarkable) {
    // A wild reel: every unmarked cell but the golden dot's; the dot's cell still takes a
    // plain match.
    {
        Scripted s;
        s.Round(1, 5, DotAt(2, 1, 1));
        std::vector<std::int32_t> reels = Scripted::Blank();
        reels[0] = Wild;
        s.SetReels(reels);
        EXPECT_EQ(s.board.Evaluate(), TNext::Mark);
        EXPECT_TRUE(s.board.WildSpin());
        EXPECT_EQ(s.Markable(), 99);
        EXPECT_FALSE(s.board.Cell(2, 1, 1).Markable);
        EXPECT_EQ(s.board.Cell(1, 1, 1).MarkFrame, FrameWild);
        EXPECT_EQ(s.board.Cell(1, 1, 1).Source, SourceWild);
        // Row 2's reel 1 shows the dot's number (card 2 column 1 row 1 holds 1).
        reels[5] = 1;
        s.SetReels(reels);
        (void)s.board.Evaluate();
        EXPECT_EQ(s.Markable(), 100);
        EXPECT_EQ(s.board.Cell(2, 1, 1).Source, SourcePlain);
        EXPECT_FALSE(s.board.Cell(2, 1, 1).Hint) << "no hint under the dot";
        EXPECT_EQ(s.board.Cell(4, 1, 1).Source, SourceWild) << "the wild comes first";
        EXPECT_TRUE(s.board.Cell(4, 1, 1).Hint) << "every markable cell shows it";
        // Marking with the wild uses the first unused wild reel up; the spin is wild no more.
        const TMarkResult m = s.board.Mark({3, 4, 4});
        EXPECT_EQ(m.ReelUsed, 1);
        EXPECT_TRUE(s.board.Reel(1, 1).Used);
        EXPECT_EQ(s.board.Evaluate(), TNext::Mark);
        EXPECT_FALSE(s.board.WildSpin());
        EXPECT_EQ(s.Markable(), 2) << "the plain matches of reel 6 on cards 2 and 4";
        EXPECT_TRUE(s.board.Cell(4, 1, 1).Hint);
    }
    // Plain matches on both cards of a reel row, column symbols on either card of theirs.
    {
        Scripted s;
        s.Round(1, 5, kDotAway);
        std::vector<std::int32_t> reels = Scripted::Blank();
        reels[1] = 18;            // row 1, reel 2: row 3 of column 2 on cards 1 and 3
        reels[8] = ColumnSymbol;  // row 2, reel 4: column 4 of cards 2 and 4
        s.SetReels(reels);
        EXPECT_EQ(s.board.Evaluate(), TNext::Mark);
        EXPECT_EQ(s.Markable(), 2 + 10);
        EXPECT_EQ(s.board.Cell(1, 2, 3).MarkFrame, FrameMarked);
        EXPECT_TRUE(s.board.Cell(3, 2, 3).Hint);
        EXPECT_EQ(s.board.Cell(4, 4, 2).MarkFrame, FrameColumn);
        EXPECT_EQ(s.board.Cell(4, 4, 2).Source, 9);
        EXPECT_FALSE(s.board.Cell(1, 4, 2).Markable);
        // A plain match uses nothing up; the column symbol pays one mark.
        EXPECT_EQ(s.board.Mark({1, 2, 3}).ReelUsed, 0);
        EXPECT_EQ(s.board.Mark({2, 4, 5}).ReelUsed, 9);
        (void)s.board.Evaluate();
        EXPECT_EQ(s.Markable(), 1);
        EXPECT_TRUE(s.board.Cell(3, 2, 3).Markable);
        // What is not markable cannot be marked.
        EXPECT_FALSE(s.board.Mark({4, 4, 1}).Made);
        EXPECT_FALSE(s.board.Cell(4, 4, 1).Marked);
        EXPECT_FALSE(s.board.Mark({5, 1, 1}).Made);
    }
    // A column symbol over columns full on both its cards is spent at once.
    {
        Scripted s;
        s.Round(1, 5, kDotAway);
        for (const std::int32_t card : {1, 3})
            for (std::int32_t row = 1; row <= Rows; ++row) s.board.Cell(card, 5, row).Marked = true;
        std::vector<std::int32_t> reels = Scripted::Blank();
        reels[4] = ColumnSymbol;
        s.SetReels(reels);
        EXPECT_EQ(s.board.Evaluate(), TNext::Spin);
        EXPECT_TRUE(s.board.Reel(1, 5).Used);
    }
}

TEST(RovantBingoModel, MarksScoreByTheTableAndOnlyTheLastSoundOfAMarkPlays) {
    // Pattern 10 holds columns 1 and 4 of row 1: a row of five marks is three outside, two
    // inside and one line.
    Scripted s;
    s.Round(10, 5, kDotAway);
    s.SetReels({1, 16, 31, 46, 61, 11, 26, 41, 56, 71});
    ASSERT_EQ(s.board.Evaluate(), TNext::Mark);
    std::vector<std::string> sounds;
    for (std::int32_t col = 1; col <= Columns; ++col) sounds.push_back(s.board.Mark({1, col, 1}).Sound);
    EXPECT_EQ(sounds, (std::vector<std::string>{"", "", "", "", "Line2.wav"}));
    EXPECT_EQ(s.board.Count(MarkOutside), 3);
    EXPECT_EQ(s.board.Count(MarkInside), 2);
    EXPECT_EQ(s.board.Count(Line), 1);
    EXPECT_EQ(s.board.Score(), 135);

    // One mark that completes more: the highest achievement's sound alone.
    struct Case {
        const char* name;
        std::int32_t pattern;
        std::vector<TPlace> before;
        TPlace last;
        const char* sound;
        // What the last mark added to the lines, patterns, full cards, large X and frame.
        std::vector<std::int32_t> counts;
    };
    const auto column = [](std::int32_t card, std::int32_t col, std::int32_t rows) {
        std::vector<TPlace> out;
        for (std::int32_t row = 1; row <= rows; ++row) out.push_back({card, col, row});
        return out;
    };
    const auto full = [&](std::int32_t card, const TPlace& except) {
        std::vector<TPlace> out;
        for (std::int32_t col = 1; col <= Columns; ++col)
            for (const TPlace& p : column(card, col, Rows))
                if (!(p == except)) out.push_back(p);
        return out;
    };
    std::vector<TPlace> x;
    for (std::int32_t i = 1; i <= 5; ++i) {
        x.push_back({1, i, i});
        x.push_back({4, i, i});
        x.push_back({2, i, 6 - i});
        x.push_back({3, i, 6 - i});
    }
    x.pop_back();  // card 3, column 5, row 1 comes last
    std::vector<TPlace> frame;
    for (std::int32_t i = 1; i <= 5; ++i)
        for (const TPlace& p : {TPlace{1, 1, i}, TPlace{3, 1, i}, TPlace{2, 5, i}, TPlace{4, 5, i}, TPlace{1, i, 1},
                                TPlace{2, i, 1}, TPlace{3, i, 5}, TPlace{4, i, 5}})
            if (std::find(frame.begin(), frame.end(), p) == frame.end()) frame.push_back(p);
    frame.erase(std::find(frame.begin(), frame.end(), TPlace{4, 5, 5}));
    const Case cases[] = {
        // Pattern 17: row 1 and column 3 below it. Column 3 last: a line and the pattern.
        {"pattern over line", 17, [&] {
             std::vector<TPlace> v = column(1, 3, 4);
             for (const std::int32_t col : {1, 2, 4, 5}) v.push_back({1, col, 1});
             return v;
         }(), {1, 3, 5}, "Pattern.wav", {1, 1, 0, 0, 0}},
        // The middle cell: its column, its row and both diagonals.
        {"full card over pattern", 17, full(2, {2, 3, 3}), {2, 3, 3}, "Table.wav", {4, 1, 1, 0, 0}},
        {"large X over line", 1, x, {3, 5, 1}, "LargeX.wav", {1, 0, 0, 1, 0}},
        {"large frame over line", 1, frame, {4, 5, 5}, "LargeX.wav", {2, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted t;
        t.Round(c.pattern, 5, kDotAway);
        for (const TPlace& p : c.before) t.board.Cell(p).Marked = true;
        std::vector<std::int32_t> reels = Scripted::Blank();
        reels[static_cast<std::size_t>((TBoard::ReelRowOf(c.last.Card) - 1) * 5 + c.last.Column - 1)] = Wild;
        t.SetReels(reels);
        ASSERT_EQ(t.board.Evaluate(), TNext::Mark);
        const TMarkResult m = t.board.Mark(c.last);
        EXPECT_EQ(m.Sound, c.sound);
        // The marks set beforehand were never counted: only the last one and what it did.
        std::vector<std::int32_t> counts;
        for (std::int32_t row = Line; row <= LargeFrame; ++row) counts.push_back(t.board.Count(row));
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(t.board.Count(MarkOutside) + t.board.Count(MarkInside), 1);
    }
}

TEST(RovantBingoModel, TheLargeFiguresCountOnceARound) {
    Scripted s;
    s.Round(1, 5, kDotAway);
    // The corner of card 1 completes the X and the frame; taken off and marked again, it
    // completes them again, and neither counts twice.
    for (std::int32_t c = 1; c <= Cards; ++c)
        for (std::int32_t col = 1; col <= Columns; ++col)
            for (std::int32_t row = 1; row <= Rows; ++row) s.board.Cell(c, col, row).Marked = true;
    for (const char* sound : {"LargeX.wav", "Table.wav"}) {
        s.board.Cell(1, 1, 1).Marked = false;
        std::vector<std::int32_t> reels = Scripted::Blank();
        reels[0] = Wild;
        s.SetReels(reels);
        ASSERT_EQ(s.board.Evaluate(), TNext::Mark);
        EXPECT_EQ(s.board.Mark({1, 1, 1}).Sound, sound);
    }
    EXPECT_EQ(s.board.Count(LargeX), 1);
    EXPECT_EQ(s.board.Count(LargeFrame), 1);
    EXPECT_EQ(s.board.Count(FullCard), 2) << "a full card counts each time it fills";
    // A new round counts them again.
    s.Round(1, 5, kDotAway);
    EXPECT_EQ(s.board.Count(LargeX), 0);
}

TEST(RovantBingoModel, SpinsEndWhenUsedReachesAllowedOrTheCardsAreFull) {
    struct Case {
        std::int32_t spins;
        std::int32_t spinsMade;
    };
    // A spins byte of 0 ends the round after its first spin, as one of 1 does.
    for (const Case c : {Case{10, 10}, Case{1, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.spins);
        Scripted s;
        s.Round(1, c.spins, kDotAway);
        std::vector<std::int32_t> left{s.board.SpinsLeft()};
        std::int32_t made = 1;
        s.SetReels(Scripted::Blank());
        while (s.board.Evaluate() == TNext::Spin) {
            ++made;
            left.push_back(s.board.SpinsLeft());
            ASSERT_LT(made, 100);
        }
        EXPECT_EQ(made, c.spinsMade);
        EXPECT_TRUE(s.board.Finished());
        if (c.spins == 10) {
            EXPECT_EQ(left, (std::vector<std::int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        }
        EXPECT_FALSE(s.board.Mark({1, 1, 1}).Made) << "nothing is marked after the user's round";
    }
    // All four cards full: the round is over whatever is left.
    Scripted s;
    s.Round(1, 20, kDotAway);
    for (std::int32_t c = 1; c <= Cards; ++c)
        for (std::int32_t col = 1; col <= Columns; ++col)
            for (std::int32_t row = 1; row <= Rows; ++row) s.board.Cell(c, col, row).Marked = true;
    s.SetReels({Wild, Wild});
    EXPECT_EQ(s.board.Evaluate(), TNext::RoundOver);
}

TEST(RovantBingoModel, TheGoldenDotGivesTwoSpinsOnceAndGoesBelowElevenCells) {
    Scripted s;
    s.Round(1, 3, DotAt(1, 1, 1));
    EXPECT_EQ(s.ranges.back(), 100) << "the dot's draw is over the unmarked cells";
    ASSERT_TRUE(s.board.Cell(1, 1, 1).GoldenDot);
    s.SetReels(Scripted::Blank());
    s.board.Reel(1, 1).Value = 1;
    ASSERT_EQ(s.board.Evaluate(), TNext::Mark);
    const TMarkResult m = s.board.Mark({1, 1, 1});
    EXPECT_TRUE(m.GoldenDot);
    EXPECT_EQ(s.board.SpinsAllowed(), 5);
    EXPECT_TRUE(s.board.GoldenDone());
    EXPECT_FALSE(s.board.GoldenDot());
    // Done for the round: the next spins place no dot.
    s.values = {3};
    EXPECT_FALSE(s.board.StartSpin().To);
    // It moves from spin to spin over the unmarked cells.
    Scripted t;
    t.Round(1, 3, DotAt(2, 2, 2));
    t.values = {DotAt(3, 1, 1)};
    const TDotMove move = t.board.StartSpin();
    EXPECT_EQ(move.From, (TPlace{2, 2, 2}));
    EXPECT_EQ(move.To, (TPlace{3, 1, 1}));
    EXPECT_FALSE(move.First);
    EXPECT_FALSE(t.board.Cell(2, 2, 2).GoldenDot);
    // The marked cells are skipped in the count: with card 1 marked, draw 0 is card 2's first.
    for (std::int32_t col = 1; col <= Columns; ++col)
        for (std::int32_t row = 1; row <= Rows; ++row) t.board.Cell(1, col, row).Marked = true;
    t.values = {0};
    EXPECT_EQ(t.board.StartSpin().To, (TPlace{2, 1, 1}));
    EXPECT_EQ(t.ranges.back(), 75);
    // Eleven unmarked cells keep it, ten end it for the round.
    std::int32_t unmarked = t.board.Unmarked();
    for (std::int32_t c = 2; c <= Cards && unmarked > 11; ++c)
        for (std::int32_t col = 1; col <= Columns && unmarked > 11; ++col)
            for (std::int32_t row = 1; row <= Rows && unmarked > 11; ++row, --unmarked) t.board.Cell(c, col, row).Marked = true;
    t.values = {0};
    EXPECT_TRUE(t.board.StartSpin().To);
    t.board.Cell(4, 5, 5).Marked = true;
    const TDotMove gone = t.board.StartSpin();
    EXPECT_FALSE(gone.To);
    EXPECT_TRUE(gone.Vanished);
    EXPECT_TRUE(t.board.GoldenDone());
    EXPECT_EQ(t.board.SpinsAllowed(), 3);
}

TEST(RovantBingoModel, TheInitsPointsSetTheRowsTheyName) {
    struct Case {
        const char* list;
        std::vector<std::int32_t> points;
    };
    const Case cases[] = {
        {"7,12", {7, 12, 100, 350, 750, 600, 1000, 0}},
        {"", {5, 10, 100, 350, 750, 600, 1000, 0}},
        {"1,2,3,4,5,6,7,8,9,10", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"x,,-3,4a, 9,601", {5, 10, -3, 350, 750, 601, 1000, 0}},
    };
    for (const Case& c : cases) {
        TBoard board;
        board.SetPoints(c.list);
        std::vector<std::int32_t> points;
        for (std::int32_t row = 1; row <= ScoreRows; ++row) points.push_back(board.Points(row));
        EXPECT_EQ(points, c.points) << c.list;
    }
}

}  // namespace
}  // namespace rovant_bingo_model_test
