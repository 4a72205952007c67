// The bubble shooter's rules on small fixed fields: the generator and the level's speeds, the
// directions and launcher frames, the landing search with its collisions and bounces, aim
// fitting, the flight, groups and their credit, loose bubbles and their fall messages, and
// garbage that waits while the field moves.
#include "games/board/PuzzleModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace puzzle_model_test {

using namespace PuzzleModel;

namespace {

// A field at the window's corner: bubbles of 32, rows 26 apart, four usable rows.
TGeometry Corner() {
    // A fixed geometry, so landing cells and stop points in the tests below can be worked out by
    // hand.
    TGeometry g;
    g.Left = 0;
    g.Top = 0;
    g.W = g.H = 32;
    g.Bottom = 560;
    g.Line = 4 * 26;
    return g;
}

// A launcher whose straight-up frame (22) starts its shot at (96, 300).
constexpr TLauncher kUnder{64, 243, 0, 0, 96, 96};

// A running field of my own whose Send, Sound and Rest hooks record into the members below; the
// hooks capture this and Random points at random, so a copy would still report to the original.
struct TPlay {
    TPlay() {
        field.Geometry = Corner();
        field.Own = true;
        field.Running = true;
        field.Random = &random;
        field.Hooks.Send = [this](const std::string& p) { sent.push_back(p); };
        field.Hooks.Sound = [this](const std::string& s) { sounds.push_back(s); };
        field.Hooks.Rest = [this] { ++rests; };
    }
    // Only the sent messages whose first byte is Code.
    std::vector<std::string> Sent(std::uint8_t code) const {
        std::vector<std::string> out;
        for (const std::string& p : sent)
            if (!p.empty() && static_cast<std::uint8_t>(p[0]) == code) out.push_back(p);
        return out;
    }
    bool Played(const std::string& name) const {
        for (const std::string& s : sounds)
            if (s == name) return true;
        return false;
    }
    TRandomSeq random{7};
    TField field;
    std::vector<std::string> sent, sounds;
    int rests = 0;
};


// With a fixed seed the generator always gives the same colours: FirstColour, then NextColour with
// no credit.
TEST(PuzzleRules, TheGeneratorsColoursForASeed) {
    struct Case {
        std::uint32_t seed;
        std::vector<std::int32_t> colours;
    };
    const Case cases[] = {
        {1000, {3, 5, 3, 4, 1, 5, 3, 5, 6, 6, 2, 3}},
        {1, {1, 2, 2, 5, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        TRandomSeq r(c.seed);
        std::vector<std::int32_t> got{r.FirstColour()};
        while (got.size() < c.colours.size()) got.push_back(r.NextColour(0));
        EXPECT_EQ(got, c.colours);
    }
    // Without credit never the bomb; with it the bomb comes.
    TRandomSeq r(5);
    bool bomb = false;
    // With no credit, 2000 draws never give the bomb; with credit 1, a bomb comes within 200
    // draws.
    for (int n = 0; n < 2000; ++n) ASSERT_NE(r.NextColour(0), kBomb);
    for (int n = 0; n < 200 && !bomb; ++n) bomb = r.NextColour(1) == kBomb;
    EXPECT_TRUE(bomb);
}

TEST(PuzzleRules, LevelsDirectionsFramesAndCredit) {
    struct Speed {
        std::int32_t level, clock, move, frame;
    };
    // Each level gives its clock, move and frame intervals, all shorter as the level rises.
    for (const Speed s : {Speed{1, 28, 7, 40}, Speed{2, 18, 6, 22}, Speed{3, 13, 5, 15}}) {
        SCOPED_TRACE(s.level);
        EXPECT_EQ(ClockInterval(s.level), s.clock);
        EXPECT_EQ(MoveInterval(s.level), s.move);
        EXPECT_EQ(FrameInterval(s.level), s.frame);
    }
    // Directions are in thousandths: aim 63 is straight up (0, -1000), and aims 0 and 126 mirror
    // each other at dx -891 and 891 with dy -454.
    EXPECT_EQ(Direction(0).Dx, -891);
    EXPECT_EQ(Direction(0).Dy, -454);
    EXPECT_EQ(Direction(63).Dx, 0);
    EXPECT_EQ(Direction(63).Dy, -1000);
    EXPECT_EQ(Direction(126).Dx, 891);
    EXPECT_EQ(Direction(126).Dy, -454);
    // Frame f sends aim 3f - 3; aim a shows frame a div 3 + 1.
    for (const auto& [frame, aim] : {std::pair{1, 0}, {22, 63}, {43, 126}}) EXPECT_EQ(AimOfFrame(frame), aim);
    // Aim 125 shows frame 125 div 3 + 1 = 42.
    for (const auto& [aim, frame] : {std::pair{0, 1}, {2, 1}, {3, 2}, {125, 42}, {126, 43}}) EXPECT_EQ(FrameOfAim(aim), frame);
    // Groups of 3 give no credit, 4 give 5, and 5 or more give 10.
    for (const auto& [group, credit] : {std::pair{3, 0}, {4, 5}, {5, 10}, {9, 10}}) EXPECT_EQ(CreditFor(group), credit);
    EXPECT_EQ(StartPoint(kUnder, 32, 32, 22), (TPoint{96, 300}));
    TShotClock clock;
    // 99 ms does not fire the clock, and 5 more do; its value then starts again at 0 instead of
    // keeping the 4 ms left over.
    EXPECT_FALSE(clock.Elapse(99));
    EXPECT_TRUE(clock.Elapse(5));
    EXPECT_EQ(clock.Value, 0);
}

TEST(PuzzleLanding, ShotsStopAtTheTopOrANeighbourAndLandInTheNearestFreeCell) {
    struct Case {
        const char* what;
        std::vector<TPoint> bubbles;  // colour 1
        TPoint start;
        std::int32_t aim;
        TPoint stop;
        TPoint cell;
    };
    // Straight up from x 96 is column 96 / 32 = 3; with (3, 0) taken the shot stops at y 25 and
    // drops into (2, 1) in the row below.
    const Case cases[] = {
        {"straight up to the top", {}, {96, 300}, 63, {96, 0}, {3, 0}},
        {"under a bubble: beside it in the row below", {{3, 0}}, {96, 300}, 63, {96, 25}, {2, 1}},
        {"under a bubble of an odd row", {{3, 0}, {2, 1}}, {80, 300}, 63, {80, 51}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TField field;
        field.Geometry = Corner();
        for (const TPoint b : c.bubbles) field.Set(b.X, b.Y, 1);
        const TLanding l = field.Search(c.start, c.aim);
        ASSERT_TRUE(l.Found);
        EXPECT_EQ(l.Stop, c.stop);
        EXPECT_EQ((TPoint{l.Column, l.Row}), c.cell);
    }
    // Animating cells count as free, bubbles of rows out of the field as nothing.
    TField field;
    field.Geometry = Corner();
    field.Set(3, 0, 1);
    // (3, 0) was only Set; placing (4, 0) and then (5, 0) makes a run of three that pops, so (3,
    // 0) animates and the shot flies on to the top.
    field.Place(4, 0, 1);
    field.Place(5, 0, 1);
    ASSERT_EQ(field.At(3, 0).State, TState::Animating);
    EXPECT_EQ(field.Search({96, 300}, 63).Stop, (TPoint{96, 0}));
    // A point far below the field hits nothing.
    EXPECT_FALSE(field.Collides(96, 10000));
}

TEST(PuzzleLanding, AShotAtTheWallBouncesAndKeepsItsClimb) {
    const TGeometry g = Corner();
    for (const std::int32_t aim : {0, 126}) {
        SCOPED_TRACE(aim);
        const TDirection d = Direction(aim);
        // Aim 0 starts near the left wall and aim 126 further right, so each meets a wall within
        // 40 steps.
        TMover m{aim == 0 ? 40 : 200, 400, d.Dx, d.Dy, 0, 0};
        std::int32_t turns = 0, lastDx = m.Dx;
        for (int step = 0; step < 40; ++step) {
            (void)m.Step(g.Left, g.Right(), g.W, [] { return false; });
            EXPECT_EQ(m.Dy, d.Dy);
            EXPECT_GT(m.X, g.Left);
            EXPECT_LT(m.X + g.W + 1, g.Right());
            turns += m.Dx != lastDx;
            lastDx = m.Dx;
        }
        // In 40 steps dx flips exactly once while dy stays the same.
        EXPECT_EQ(turns, 1);
        EXPECT_EQ(m.Dx, -d.Dx);
        // The mover climbs more than 2 pixels per step on average.
        EXPECT_LT(m.Y, 400 - 40 * 2);
    }
}

TEST(PuzzleLanding, AimFittingStaysInTheTableAndOnlyEverGetsCloser) {
    TField field;
    field.Geometry = Corner();
    field.Set(2, 0, 3);
    field.Set(5, 0, 3);
    field.Set(3, 1, 4);
    // For every launcher frame, planning with colour 2 keeps the aim within 11 of the frame's aim,
    // finds the same cell as the plain search, and gets no further from it.
    for (std::int32_t frame = 1; frame <= kAims; ++frame) {
        SCOPED_TRACE(frame);
        const TPoint start = StartPoint(kUnder, 32, 32, frame);
        const TLanding plain = field.Search(start, AimOfFrame(frame));
        const TShot shot = field.Plan(start, frame, 2);
        ASSERT_TRUE(ValidAim(shot.Aim));
        EXPECT_LE(std::abs(shot.Aim - AimOfFrame(frame)), 11);
        EXPECT_EQ(shot.Landing.Column, plain.Column);
        EXPECT_EQ(shot.Landing.Row, plain.Row);
        EXPECT_LE(shot.Landing.Distance, plain.Distance);
        // The flight towards it always ends.
        EXPECT_LT(TFlight::Length(field.Geometry, start, shot.Aim, shot.Landing.Column, shot.Landing.Row), 1000);
    }
}

TEST(PuzzleLanding, UnderTheLineEveryShotLosesButTheBomb) {
    TField field;
    field.Geometry = Corner();
    // Columns 3 and 2 take turns, so the bubbles hang from (3, 0) down into row 4, past the four
    // usable rows.
    for (std::int32_t row = 0; row < 5; ++row) field.Set(row % 2 ? 2 : 3, row, 1);
    const TPoint start = StartPoint(kUnder, 32, 32, 22);
    const TShot shot = field.Plan(start, 22, 2);
    ASSERT_TRUE(shot.Landing.Found);
    EXPECT_GE(shot.Landing.Row, field.Geometry.UsableRows());
    EXPECT_TRUE(shot.Loses);
    // The same shot with the bomb does not lose.
    EXPECT_FALSE(field.Plan(start, 22, kBomb).Loses);
    // Above it the same shot is fine.
    TField low;
    low.Geometry = Corner();
    low.Set(3, 0, 1);
    EXPECT_FALSE(low.Plan(start, 22, 2).Loses);
}

TEST(PuzzleLanding, TheFlightSettlesInItsCell) {
    TField field;
    field.Geometry = Corner();
    field.Set(3, 0, 1);
    const TLanding l = field.Search({96, 300}, 63);
    TFlight f;
    f.Start({96, 300}, 63, l.Column, l.Row);
    std::int32_t steps = 0;
    while (!f.Step(field.Geometry) && steps < 1000) ++steps;
    ASSERT_TRUE(f.Settled());
    // It stops near its cell, not beyond it.
    const TPoint cell = field.Geometry.Cell(l.Column, l.Row);
    // It ends within 5 pixels of the cell's height and within one bubble width across.
    EXPECT_LE(std::abs(f.Mover().Y - cell.Y), 5);
    EXPECT_LE(std::abs(f.Mover().X - cell.X), 32);
}

TEST(PuzzleField, GroupsOfThreeOrMorePopAndGiveCredit) {
    struct Case {
        std::int32_t size;
        bool pops;
        std::int32_t credit;
    };
    for (const Case c : {Case{2, false, 0}, Case{3, true, 0}, Case{4, true, 5}, Case{5, true, 10}}) {
        SCOPED_TRACE(c.size);
        TPlay play;
        // Size - 1 bubbles are Set in row 0, and the Place at column size - 1 completes a run of
        // size; colour 2 at column 7 is not part of it.
        for (std::int32_t x = 0; x + 1 < c.size; ++x) play.field.Set(x, 0, 4);
        play.field.Set(7, 0, 2);
        play.field.Place(c.size - 1, 0, 4);
        EXPECT_EQ(play.field.Credit, c.credit);
        EXPECT_EQ(play.Played("out.wav"), c.pops);
        EXPECT_TRUE(play.Played("stop.wav"));
        // Moving counts the bubbles popping, and Settle clears them.
        EXPECT_EQ(play.field.Moving(), c.pops ? c.size : 0);
        play.field.Settle();
        EXPECT_EQ(play.field.At(0, 0).Colour, c.pops ? 0 : 4);
        EXPECT_EQ(play.field.At(7, 0).Colour, 2);
        EXPECT_GE(play.rests, 1);
    }
    // The opponent's field pops too, but gives no credit and plays none of my sounds.
    TField other;
    other.Geometry = Corner();
    for (std::int32_t x = 0; x < 4; ++x) other.Set(x, 0, 4);
    other.Place(4, 0, 4);
    EXPECT_EQ(other.Credit, 0);
    EXPECT_EQ(other.Moving(), 5);
}

TEST(PuzzleField, BubblesThatLoseTheirHoldFallAndEachGoesToTheOpponent) {
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        TPlay play;
        play.field.Running = running;
        play.field.Set(0, 0, 1);
        play.field.Set(1, 0, 1);
        play.field.Set(0, 1, 3);  // hangs from (0, 0) and (1, 0)
        play.field.Set(0, 2, 5);  // hangs from (0, 1)
        play.field.Set(5, 0, 2);  // holds on by itself
        std::vector<TPoint> falling;
        play.field.Hooks.Fall = [&](std::int32_t c, std::int32_t r) { falling.push_back({c, r}); };
        // Placing (2, 0) completes a run of three colour-1 bubbles; (0, 1) and (0, 2) lose their
        // hold while (5, 0) stays.
        play.field.Place(2, 0, 1);
        EXPECT_EQ(falling, (std::vector<TPoint>{{0, 1}, {0, 2}}));
        EXPECT_TRUE(play.Played("fall.wav"));
        EXPECT_TRUE(play.Sent(FallenCode).empty());
        play.field.Settle();
        // Fallen messages go out only after Settle and only while running, one for each fallen
        // bubble, carrying its colour.
        EXPECT_EQ(play.Sent(FallenCode),
                  running ? (std::vector<std::string>{Bytes(FallenCode, {3}), Bytes(FallenCode, {5})})
                          : std::vector<std::string>{});
        EXPECT_EQ(play.field.At(0, 2).Colour, 0);
        EXPECT_EQ(play.field.At(5, 0).Colour, 2);
        EXPECT_EQ(play.field.Moving(), 0);
    }
    // A bomb blasts the bubbles around it; what only they held falls.
    TPlay bomb;
    bomb.field.Set(3, 0, 1);
    bomb.field.Set(4, 0, 2);
    bomb.field.Set(3, 1, 3);  // beside the bomb
    bomb.field.Set(4, 2, 4);  // hangs from (3, 1) only
    bomb.field.Set(0, 0, 6);
    // The bomb at (2, 1) takes (3, 0) and (3, 1) but not (4, 0); (4, 2) falls, and only that
    // fallen bubble is reported.
    bomb.field.Place(2, 1, kBomb);
    EXPECT_TRUE(bomb.Played("explode2.wav"));
    bomb.field.Settle();
    for (const TPoint gone : {TPoint{2, 1}, {3, 0}, {3, 1}, {4, 2}}) EXPECT_EQ(bomb.field.At(gone.X, gone.Y).Colour, 0);
    EXPECT_EQ(bomb.field.At(4, 0).Colour, 2);
    EXPECT_EQ(bomb.field.At(0, 0).Colour, 6);
    EXPECT_EQ(bomb.Sent(FallenCode), (std::vector<std::string>{Bytes(FallenCode, {4})}));
}

TEST(PuzzleField, GarbageWaitsWhileTheFieldMovesAndGoesUnderBubbles) {
    TPlay play;
    play.field.Set(3, 0, 1);
    play.field.SetShotFlying(true);
    // While the shot flies, garbage of colour 2 waits in Queue and nothing is sent.
    play.field.AddGarbage(2);
    play.field.AddGarbage(9);  // not a garbage colour
    EXPECT_EQ(play.field.Queue, (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(play.Sent(PlacedCode).empty());
    // Where garbage may go: row 0, and cells under a bubble, not in the last usable row.
    std::vector<TPoint> cells = play.field.GarbageCells();
    std::vector<TPoint> expected;
    for (std::int32_t c = 0; c < 8; ++c)
        if (c != 3) expected.push_back({c, 0});
    expected.push_back({2, 1});
    expected.push_back({3, 1});
    EXPECT_EQ(cells, expected);
    // The shot lands and the field rests: the garbage comes in.
    play.field.Place(0, 0, 5);
    const std::vector<std::string> placed = play.Sent(PlacedCode);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(static_cast<std::uint8_t>(placed[0][1]), 2);
    const std::int32_t c = static_cast<std::uint8_t>(placed[0][2]), r = static_cast<std::uint8_t>(placed[0][3]);
    EXPECT_EQ(play.field.At(c, r).State, TState::Animating);
    EXPECT_TRUE(play.Played("trash.wav"));
    EXPECT_TRUE(play.field.Queue.empty());
    play.field.Settle();
    EXPECT_EQ(play.field.At(c, r).Colour, 2);
    // More garbage than places: the rest waits.
    TPlay full;
    full.field.Geometry.Line = 2 * 26;  // garbage only in row 0
    // Colours 1 to 6 cycle; with only row 0's eight cells free, 8 are placed and 2 wait.
    for (std::int32_t n = 0; n < 10; ++n) full.field.AddGarbage(1 + n % 6);
    full.field.Settle();
    EXPECT_EQ(full.Sent(PlacedCode).size(), 8u);
    EXPECT_EQ(full.field.Queue.size(), 2u);
}

}  // namespace

}  // namespace puzzle_model_test
