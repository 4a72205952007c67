#include "games/board/QuadrelModel.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace quadrel_model_test {

using namespace QuadrelModel;

namespace {

using TBytes = std::vector<std::int32_t>;

TBytes BytesOf(const std::string& payload) {
    TBytes out;
    for (const char c : payload) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

// The own well of a game seeded with Seed, with what it sends and sounds kept.
struct TPlay {
    explicit TPlay(std::int32_t seed = 1) {
        pieces.Init(seed, seed);
        garbage.Init(seed, seed);
        well.Hooks.Send = [this](const std::string& p) { sent.push_back(p); };
        well.Hooks.Sound = [this](const std::string& s) { sounds.push_back(s); };
        well.Hooks.WeightMoved = [this](std::int32_t, std::int32_t y) { weightRows.push_back(y); };
        well.Hooks.Lost = [this] { ++losses; };
    }
    // A started game whose well holds only the piece Shape at (X, Y), the fall held back.
    void Piece(std::int32_t shape, std::int32_t x, std::int32_t y) {
        if (well.Stopped) well.Start(false);
        if (well.Current != kNone) well.Well.Remove(well.Current, well.X, well.Y);
        well.Current = shape;
        well.X = x;
        well.Y = y;
        well.Well.Put(shape, x, y);
        well.Interval = well.Countdown = 1000;
        well.SetRunning(true);
        sent.clear();
        sounds.clear();
    }
    // Row by row from the bottom: '#' a tile (1), '.' empty.
    void Stack(const std::vector<std::string>& rowsFromBottom) {
        for (std::size_t r = 0; r < rowsFromBottom.size(); ++r)
            for (std::int32_t x = 0; x < kColumns; ++x)
                well.Well.Set(x, kRows - 1 - static_cast<std::int32_t>(r), rowsFromBottom[r][static_cast<std::size_t>(x)] == '#' ? 1 : 0);
    }
    std::vector<TBytes> Sent(std::uint8_t code) const {
        std::vector<TBytes> out;
        for (const std::string& p : sent)
            if (!p.empty() && static_cast<std::uint8_t>(p[0]) == code) out.push_back(BytesOf(p));
        return out;
    }
    void Ticks(std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) well.Tick();
    }

    TRandom pieces, garbage;
    TOwnWell well{pieces, garbage};
    std::vector<std::string> sent, sounds;
    std::vector<std::int32_t> weightRows;
    std::int32_t losses = 0;
};

std::int32_t FilledCells(std::int32_t shape) {
    std::int32_t n = 0;
    for (std::int32_t j = 0; j < 4; ++j)
        for (std::int32_t i = 0; i < 4; ++i) n += ShapeCell(shape, i, j) ? 1 : 0;
    return n;
}

}  // namespace

TEST(QuadrelShapes, EachShapeHoldsItsKindsTilesAndRotationWraps) {
    for (std::int32_t shape = 0; shape < kShapes; ++shape) {
        SCOPED_TRACE(shape);
        EXPECT_EQ(FilledCells(shape), Single(shape) ? 1 : 4);
        for (std::int32_t j = 0; j < 4; ++j)
            for (std::int32_t i = 0; i < 4; ++i) {
                const std::int32_t tile = ShapeCell(shape, i, j);
                EXPECT_TRUE(tile == 0 || tile == TileOf(shape));
            }
        std::int32_t turned = shape;
        for (int n = 0; n < 4; ++n) turned = Rotated(turned);
        EXPECT_EQ(turned, shape);
        EXPECT_EQ(KindOf(Rotated(shape)), KindOf(shape));
    }
    // The single cell of a weight or bomb lies at (x + 1, y + 1) of its box.
    EXPECT_EQ(ShapeCell(kWeight * 4, 1, 1), 8);
    EXPECT_EQ(ShapeCell(kBomb * 4 + 3, 1, 1), 9);
    EXPECT_EQ(ShapeCell(36, 1, 1), 0);
    EXPECT_EQ(ShapeCell(-1, 1, 1), 0);
}

TEST(QuadrelShapes, SeedsGiveTheirPieceSequences) {
    struct Case {
        std::int32_t seed;
        std::vector<std::int32_t> shapes;
    };
    const Case cases[] = {
        {1, {6, 12, 26, 20, 7, 12, 10, 20, 26, 10, 27, 19}},
        {12345, {4, 12, 12, 19, 22, 21, 25, 17, 20, 0, 12, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        TRandom r;
        r.Init(c.seed, c.seed);
        TShapeDraw draw(r);
        std::vector<std::int32_t> got;
        for (std::size_t i = 0; i < c.shapes.size(); ++i) got.push_back(draw.Draw());
        EXPECT_EQ(got, c.shapes);
    }
}

TEST(QuadrelShapes, WeightAndBombComeOnTheFourthDrawOfTheirKind) {
    TRandom drawn, raw;
    drawn.Init(77, 77);
    raw.Init(77, 77);
    TShapeDraw draw(drawn);
    std::array<std::int32_t, kKinds> seen{};
    std::int32_t specials = 0;
    for (int piece = 0; piece < 400; ++piece) {
        const std::int32_t shape = draw.Draw();
        // The same draws from the raw generator: every kind counted until the shape taken.
        for (;;) {
            const std::int32_t s = raw.RandomInt(kShapes);
            const std::int32_t kind = KindOf(s);
            ++seen[static_cast<std::size_t>(kind)];
            if (s == shape && seen[static_cast<std::size_t>(kind)] % Quota(kind) == 0) break;
            ASSERT_NE(seen[static_cast<std::size_t>(kind)] % Quota(kind), 0) << "a kind reached its quota unseen";
        }
        specials += Single(shape) ? 1 : 0;
    }
    EXPECT_GT(specials, 0);
}

TEST(QuadrelOwnWell, StartSendsTheFirstNextPieceAndBringsTheFirstPieceIn) {
    TPlay play(1);
    play.well.Start(true);
    ASSERT_EQ(play.sent.size(), 2u);
    EXPECT_EQ(BytesOf(play.sent[0]), (TBytes{51, 7}));
    EXPECT_EQ(BytesOf(play.sent[1]), (TBytes{50, 13, 7, 2}));
    EXPECT_EQ(play.well.Current, 6);
    EXPECT_EQ(play.well.Next, 12);
    EXPECT_EQ(play.well.Interval, 36);
    EXPECT_EQ(play.well.Level, 1);
    EXPECT_EQ(play.well.Lines, 0);
    // Its top cells are in row 0.
    EXPECT_EQ(play.well.Well.TopRow(), 0);
    EXPECT_EQ(play.well.StackTop(), kRows);
    // Watching, nothing goes out and no piece comes in.
    TPlay watched(1);
    watched.well.Start(false);
    EXPECT_TRUE(watched.sent.empty());
    EXPECT_EQ(watched.well.Current, kNone);
    EXPECT_EQ(watched.well.Next, 6);
}

TEST(QuadrelOwnWell, NewPieceTakesTheFirstPlaceOutwardsFromColumnFour) {
    // The vertical bar stands in column x + 2 of its box; row 0 tiles block columns.
    struct Case {
        const char* rowZero;
        std::int32_t x;  // -100: nowhere
    };
    const Case cases[] = {
        {"............", 4},
        {"......#.....", 3},   // 4 blocked: 3 before 5
        {".....###....", 2},   // then 2 before 6
        {"....#####...", 1},
        {"###########.", 9},   // j = 5 on the right
        {"#.##########", -1},  // j = 5 on the left
        {"############", -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowZero);
        TPlay play;
        play.well.Start(false);
        for (std::int32_t x = 0; x < kColumns; ++x) play.well.Well.Set(x, 0, c.rowZero[x] == '#' ? 1 : 0);
        play.well.Next = 9;
        const bool in = play.well.NewPiece();
        if (c.x == -100) {
            EXPECT_FALSE(in);
            EXPECT_EQ(play.Sent(Lost).size(), 1u);
            EXPECT_EQ(play.well.Current, kNone);
            continue;
        }
        ASSERT_TRUE(in);
        EXPECT_EQ(play.well.X, c.x);
        EXPECT_EQ(play.well.Y, 0);
        EXPECT_EQ(play.Sent(NewPieceCode).back()[2], c.x + 3);
    }
}

TEST(QuadrelOwnWell, SteeringKeysRepeatAfterFourTicksAndATapStepsOnce) {
    TPlay play;
    play.Piece(0, 4, 5);
    play.well.Press(KeyLeft);
    play.Ticks(4);
    EXPECT_EQ(play.well.X, 4);
    play.Ticks(1);
    EXPECT_EQ(play.well.X, 3);
    play.Ticks(1);
    EXPECT_EQ(play.well.X, 2);
    // The window system's repeats while it is held change nothing.
    play.well.Press(KeyLeft);
    play.well.Press(KeyLeft);
    play.Ticks(1);
    EXPECT_EQ(play.well.X, 1);
    play.well.Release(KeyLeft);
    EXPECT_EQ(play.well.X, 1);
    // A tap within four ticks makes its one step on release.
    play.well.Press(KeyRight);
    play.Ticks(4);
    play.well.Release(KeyRight);
    EXPECT_EQ(play.well.X, 2);
    play.well.Press(KeyDown);
    play.Ticks(2);
    play.well.Release(KeyDown);
    EXPECT_EQ(play.well.Y, 6);
    // Keys that a pause or a result released step nothing when they come up.
    play.well.Press(KeyRight);
    play.well.ReleaseKeys();
    play.well.Release(KeyRight);
    EXPECT_EQ(play.well.X, 2);
    play.well.Press(KeyRight);
    play.well.SetRunning(false);
    play.well.Release(KeyRight);
    EXPECT_EQ(play.well.X, 2);
    // Without the tick timer keys do nothing.
    play.well.Press(KeyRotate);
    EXPECT_EQ(play.well.Current, 0);
}

TEST(QuadrelOwnWell, DownRestartsTheFallAndTheFallStepsAtTheInterval) {
    TPlay play;
    play.Piece(0, 4, 5);
    play.well.Interval = play.well.Countdown = 3;
    play.Ticks(2);
    play.well.Press(KeyDown);
    play.Ticks(2);
    EXPECT_EQ(play.well.Y, 5);
    play.Ticks(1);
    EXPECT_EQ(play.well.Y, 6);  // the fall, three ticks after the press
    play.Ticks(2);
    EXPECT_EQ(play.well.Y, 7);  // the held key's first repeat
    play.Ticks(1);
    EXPECT_EQ(play.well.Y, 9);  // its next one and the fall in one tick
}

TEST(QuadrelOwnWell, SpaceDropsOnlyOnceThePieceMoved) {
    TPlay play;
    play.well.Start(true);
    play.well.SetRunning(true);
    play.sent.clear();
    const std::int32_t first = play.well.Current;
    play.well.Press(KeyDrop);
    EXPECT_EQ(play.well.Current, first);
    EXPECT_TRUE(play.well.Moved);
    play.well.Release(KeyDrop);
    play.well.Press(KeyDrop);
    EXPECT_EQ(play.Sent(NewPieceCode).size(), 1u);
    EXPECT_EQ(play.well.StackTop(), kRows - 2);
    EXPECT_GT(play.well.DropDistance, 0);
    EXPECT_TRUE(play.well.Running);
}

TEST(QuadrelOwnWell, RotationKicksOffTheWallsAndComesBack) {
    TPlay play;
    // The vertical bar at the left wall turns flat two columns right, then back.
    play.Piece(9, -2, 5);
    play.well.Rotate();
    EXPECT_EQ(play.well.Current, 10);
    EXPECT_EQ(play.well.X, 0);
    EXPECT_EQ(play.well.Kick, -2);
    play.well.Rotate();
    EXPECT_EQ(play.well.Current, 11);
    EXPECT_EQ(play.well.X, -2);
    EXPECT_EQ(play.well.Kick, 0);
    // At the right wall one column is enough.
    play.Piece(9, 9, 5);
    play.well.Rotate();
    EXPECT_EQ(play.well.X, 8);
    EXPECT_EQ(play.well.Kick, 1);
    play.well.Rotate();
    EXPECT_EQ(play.well.X, 9);
    // Against the top it moves down.
    play.Piece(8, 4, -1);
    play.well.Rotate();
    EXPECT_EQ(play.well.Current, 9);
    EXPECT_EQ(play.well.Y, 0);
    // Blocked by tiles it does not turn.
    play.Piece(8, 4, 20);
    play.Stack({"############", "############", "############", "############"});
    play.well.Rotate();
    EXPECT_EQ(play.well.Current, 8);
    // A sideways step forgets the kick, and so does each new piece.
    play.Stack({"............", "............", "............", "............"});
    play.Piece(9, -2, 5);
    play.well.Rotate();
    ASSERT_EQ(play.well.Kick, -2);
    play.well.HardDrop();
    EXPECT_EQ(play.well.Kick, 0);
}

TEST(QuadrelOwnWell, LandingChoosesItsSound) {
    struct Case {
        const char* name;
        std::vector<std::string> stack;
        std::int32_t shape, x, y;
        bool hard;
        bool levelUp;
        const char* sound;
        std::size_t rows;
    };
    const Case cases[] = {
        {"plain", {}, 0, 4, 20, false, false, "block.wav", 0},
        {"hole left under it", {"#...........", ".#..........", }, 0, -1, 20, false, false, "Doh.Wav", 0},
        {"one row", {".###########"}, 9, -2, 18, false, false, "Line.Wav", 1},
        {"two rows", {".###########", ".###########"}, 9, -2, 18, false, false, "Line.Wav", 2},
        {"three rows", {".###########", ".###########", ".###########"}, 9, -2, 18, false, false, "Lines.Wav", 3},
        {"rows with a level-up", {".###########", ".###########", ".###########"}, 9, -2, 18, false, true, "level.wav", 3},
        {"hard drop over three rows", {}, 8, 4, 21, true, false, "fast.wav", 0},
        {"hard drop over two rows", {}, 8, 4, 22, true, false, "block.wav", 0},
        {"hard drop with a level-up", {}, 8, 4, 10, true, true, "level.wav", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlay play;
        play.Piece(c.shape, c.x, c.y);
        play.Stack(c.stack);
        if (c.levelUp) play.well.LevelUp();
        if (c.hard)
            play.well.HardDrop();
        else
            while (play.well.StepDown()) {
            }
        EXPECT_EQ(play.well.PendingSound, c.sound);
        EXPECT_EQ(play.Sent(RowRemoved).size(), c.rows);
        EXPECT_EQ(play.well.Lines, static_cast<std::int32_t>(c.rows));
        // The tick plays it once.
        play.Ticks(1);
        ASSERT_FALSE(play.sounds.empty());
        EXPECT_EQ(play.sounds.back(), c.sound);
        EXPECT_TRUE(play.well.PendingSound.empty());
    }
}

TEST(QuadrelOwnWell, LandingSendsItsFinalPlaceAndRowsTopDown) {
    TPlay play;
    play.Piece(9, -2, 10);
    // The bar fills column 0 of rows 22 to 25; row 24 keeps a hole.
    play.Stack({".###########", ".#########.#", ".###########", ".###########"});
    while (play.well.StepDown()) {
    }
    ASSERT_FALSE(play.sent.empty());
    EXPECT_EQ(BytesOf(play.sent.front()), (TBytes{52, -2 + 3, 22 + 3, 9 + 1}));
    const std::vector<TBytes> rows = play.Sent(RowRemoved);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (TBytes{53, 22 + 1}));
    EXPECT_EQ(rows[1], (TBytes{53, 23 + 1}));
    EXPECT_EQ(rows[2], (TBytes{53, 25 + 1}));
    EXPECT_EQ(play.well.StackTop(), 25);
    EXPECT_EQ(play.well.Well.At(0, 25), 3);
    EXPECT_EQ(play.well.Well.At(10, 25), 0);
}

TEST(QuadrelOwnWell, WeightCompactsItsColumnRowByRow) {
    TPlay play;
    play.Piece(kWeight * 4, 2, 9);  // its cell at (3, 10)
    for (std::int32_t y = 11; y < kRows; ++y) play.well.Well.Set(3, y, y == 12 || y == 14 || y == 20 ? 0 : 4);
    EXPECT_FALSE(play.well.StepDown());
    EXPECT_EQ(play.weightRows, (std::vector<std::int32_t>{11, 12, 13}));
    EXPECT_EQ(play.Sent(WeightLanded), (std::vector<TBytes>{{58, 3 + 2, 10 + 2}}));
    ASSERT_FALSE(play.sounds.empty());
    EXPECT_EQ(play.sounds.front(), "Weight.wav");
    for (std::int32_t y = 0; y < kRows; ++y) EXPECT_EQ(play.well.Well.At(3, y) != 0, y >= 14) << y;
    // On the last row a weight only vanishes.
    TPlay bottom;
    bottom.Piece(kWeight * 4, 2, 24);
    EXPECT_FALSE(bottom.well.StepDown());
    EXPECT_TRUE(bottom.Sent(WeightLanded).empty());
    EXPECT_EQ(bottom.well.Well.At(3, 25), 0);
}

TEST(QuadrelOwnWell, BombsExplodeWithinTheWell) {
    // Landing in a corner: the 3 x 3 around it stops at the walls.
    TPlay corner;
    corner.Piece(kBomb * 4, -1, 23);  // its cell at (0, 24)
    corner.Stack({"##..........", "..#........."});
    EXPECT_FALSE(corner.well.StepDown());
    EXPECT_EQ(corner.Sent(Exploded), (std::vector<TBytes>{{57, 0 + 2, 24 + 2}}));
    EXPECT_EQ(corner.well.Well.At(0, 25), 0);
    EXPECT_EQ(corner.well.Well.At(1, 25), 0);
    EXPECT_EQ(corner.well.Well.At(2, 24), 1);
    // On the bottom row it vanishes without a blast.
    TPlay bottom;
    bottom.Piece(kBomb * 4, 4, 24);
    bottom.Stack({"#####.######"});
    EXPECT_FALSE(bottom.well.StepDown());
    EXPECT_TRUE(bottom.Sent(Exploded).empty());
    EXPECT_EQ(bottom.well.Well.At(5, 25), 0);
    EXPECT_EQ(bottom.well.Well.At(4, 25), 1);
    // Stuck beside a tile it explodes where it stands; at the wall it only stops.
    TPlay stuck;
    stuck.Piece(kBomb * 4, 4, 9);
    stuck.well.Well.Set(6, 10, 3);
    EXPECT_FALSE(stuck.well.StepSideways(1));
    EXPECT_EQ(stuck.Sent(Exploded).size(), 1u);
    EXPECT_EQ(stuck.well.Well.At(6, 10), 0);
    EXPECT_EQ(stuck.Sent(NewPieceCode).size(), 1u);
    TPlay wall;
    wall.Piece(kBomb * 4, 10, 9);
    EXPECT_FALSE(wall.well.StepSideways(1));
    EXPECT_TRUE(wall.Sent(Exploded).empty());
    EXPECT_EQ(wall.well.Current, kBomb * 4);
}

TEST(QuadrelOwnWell, GarbageRowsRiseUnderThePiece) {
    TPlay play(1);
    play.well.Start(false);
    play.Piece(0, 4, 10);
    play.well.Garbage();
    const TBytes row{2, 0, 7, 0, 4, 0, 3, 2, 4, 6, 3, 6};
    for (std::int32_t x = 0; x < kColumns; ++x) EXPECT_EQ(play.well.Well.At(x, 25), row[static_cast<std::size_t>(x)]);
    EXPECT_EQ(play.well.Y, 9);
    TBytes message{55};
    for (const std::int32_t v : row) message.push_back(v + 2);
    message.insert(message.end(), {1, 4 + 3, 9 + 3, 0 + 1});
    EXPECT_EQ(play.Sent(GarbageRow), (std::vector<TBytes>{message}));
    EXPECT_EQ(play.losses, 0);

    // A piece that touches the top stays while the well rises under it.
    TPlay top;
    top.Piece(0, 4, -1);
    top.well.Garbage();
    EXPECT_EQ(top.well.Y, -1);
    EXPECT_EQ(top.losses, 0);
    // One the stack has reached ends the game, and so does a tile in row 0.
    TPlay reached;
    reached.Piece(0, 4, -1);
    for (std::int32_t y = 2; y < kRows; ++y) reached.well.Well.Set(5, y, 1);
    reached.well.Garbage();
    EXPECT_EQ(reached.losses, 1);
    TPlay full;
    full.Piece(0, 4, 10);
    full.well.Well.Set(0, 0, 1);
    full.well.Garbage();
    EXPECT_EQ(full.Sent(Lost).size(), 1u);
    EXPECT_TRUE(full.Sent(GarbageRow).empty());
}

TEST(QuadrelOwnWell, LevelsShortenTheFall) {
    TPlay play;
    play.well.Start(false);
    std::vector<std::int32_t> intervals;
    for (int i = 0; i < 12; ++i) {
        intervals.push_back(play.well.Interval);
        play.well.LevelUp();
        EXPECT_EQ(play.well.Countdown, play.well.Interval);
        EXPECT_EQ(play.well.PendingSound, "level.wav");
    }
    EXPECT_EQ(intervals, (std::vector<std::int32_t>{36, 30, 24, 18, 14, 10, 8, 6, 4, 2, 1, 1}));
    EXPECT_EQ(play.well.Level, 13);
}

TEST(QuadrelOwnWell, ProcentAndStatusSplit) {
    EXPECT_EQ(ProcentText(0), "0 %");
    EXPECT_EQ(ProcentText(7), "35 %");
    EXPECT_EQ(ProcentText(20), "0 %");
    EXPECT_EQ(ProcentText(39), "95 %");
    struct Case {
        std::int32_t own, opponent, split;
    };
    for (const Case c : {Case{26, 26, 100}, Case{0, 26, 0}, Case{13, 20, 74}, Case{26, 0, 200}}) {
        SCOPED_TRACE(testing::Message() << c.own << "," << c.opponent);
        EXPECT_EQ(StatusSplit(200, c.own, c.opponent), c.split);
    }
}

TEST(QuadrelOwnWell, ALostGameSendsNoMore) {
    TPlay play;
    play.Piece(0, 4, 10);
    // The L that comes next finds no three free rows.
    play.Stack({});
    for (std::int32_t x = 0; x + 1 < kColumns; ++x) play.well.Well.Set(x, 1, 3);
    play.well.Next = 3 * 4;
    play.well.HardDrop();
    EXPECT_EQ(play.Sent(Lost).size(), 1u);
    EXPECT_TRUE(play.well.Stopped);
    EXPECT_FALSE(play.well.Running);
    play.sent.clear();
    play.well.SendPosition();
    play.well.Tick();
    play.well.Rotate();
    play.well.Garbage();
    EXPECT_TRUE(play.sent.empty());
}

// The first cell where two wells differ, as "x,y", or empty.
std::string Difference(const TWell& a, const TWell& b) {
    for (std::int32_t y = 0; y < kRows; ++y)
        for (std::int32_t x = 0; x < kColumns; ++x)
            if (a.At(x, y) != b.At(x, y)) return std::to_string(x) + "," + std::to_string(y);
    return {};
}

// The opponent's well drawn from the own well's messages shows the same cells after every
// move of a whole game: each piece steered to where ChoosePlacement puts it, with the fall
// and garbage rows in between, so rows, weights and bombs all come along.
TEST(QuadrelMirrorWell, FollowsTheOwnWellThroughAWholeGame) {
    std::map<std::uint8_t, std::int32_t> seen;
    for (const std::int32_t seed : {1, 5}) {
        SCOPED_TRACE(seed);
        TPlay play(seed);
        TMirrorWell mirror;
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        play.well.Start(true);
        play.well.SetRunning(true);
        TPlacement target;
        std::int32_t pieces = -1, tries = 0;
        for (std::int32_t move = 0; !play.well.Stopped && move < 4000; ++move) {
            if (seen[NewPieceCode] != pieces) {
                pieces = seen[NewPieceCode];
                TWell stack = play.well.Well;
                stack.Remove(play.well.Current, play.well.X, play.well.Y);
                target = ChoosePlacement(stack, play.well.Current);
                tries = 0;
            }
            const std::uint32_t roll = rng() % 10;
            if (roll < 2)
                (void)play.well.StepDown();
            else if (roll == 2 && rng() % 8 == 0)
                play.well.Garbage();
            else if (play.well.Current != target.Shape && tries < 4)
                play.well.Rotate(), ++tries;
            else if (play.well.X != target.X && tries < 20)
                tries = play.well.StepSideways(play.well.X < target.X ? 1 : -1) ? tries : 20;
            else
                play.well.HardDrop();
            play.well.SendPosition();
            for (const std::string& p : play.sent) {
                const auto code = static_cast<std::uint8_t>(p[0]);
                ++seen[code];
                if (code != Lost) {
                    ASSERT_TRUE(mirror.Apply(p)) << int(code);
                }
            }
            play.sent.clear();
            if (play.well.Stopped) break;
            ASSERT_EQ(Difference(mirror.Well, play.well.Well), "") << "move " << move;
            ASSERT_EQ(mirror.Current, play.well.Current);
            ASSERT_EQ(mirror.Next, play.well.Next);
            ASSERT_EQ(mirror.StackTop(), play.well.StackTop());
        }
        EXPECT_TRUE(play.well.Stopped);
    }
    for (const std::uint8_t code : {RowRemoved, GarbageRow, Exploded, WeightLanded}) EXPECT_GT(seen[code], 0) << int(code);
}

TEST(QuadrelMirrorWell, RefusesValuesOutOfRange) {
    TMirrorWell mirror;
    ASSERT_TRUE(mirror.Apply(Bytes(FirstNext, {1})));
    ASSERT_TRUE(mirror.Apply(Bytes(NewPieceCode, {2, 7, 2})));
    const TWell before = mirror.Well;
    std::string longRow(1, static_cast<char>(GarbageRow));
    longRow += std::string(13, '\x03') + "\x01\x07\x07\x01";
    std::string badTile(1, static_cast<char>(GarbageRow));
    badTile += std::string(11, '\x03') + "\x0c\x01\x07\x07\x01";
    const std::string refused[] = {
        "",
        Bytes(FirstNext, {0}),
        Bytes(FirstNext, {37}),
        Bytes(NewPieceCode, {0, 7, 2}),
        Bytes(NewPieceCode, {2, 7}),
        Bytes(NewPieceCode, {2, 255, 2}),
        Bytes(Position, {7, 2, 0}),
        Bytes(Position, {7, 2, 37}),
        Bytes(Position, {0, 2, 1}),     // the square's cells left of the well
        Bytes(Position, {15, 2, 1}),    // right of it
        Bytes(Position, {7, 28, 1}),    // below it
        Bytes(RowRemoved, {0}),
        Bytes(RowRemoved, {27}),
        Bytes(RowRemoved),
        longRow,
        badTile,
        Bytes(GarbageRow, {3, 3, 3}),
        Bytes(Exploded, {1, 5}),
        Bytes(Exploded, {14, 5}),
        Bytes(Exploded, {5, 28}),
        Bytes(WeightLanded, {5}),
        Bytes(WeightLanded, {5, 1}),
        Bytes(AddGarbage),
        Bytes(Ready, {1}),
    };
    for (const std::string& p : refused) {
        SCOPED_TRACE(testing::PrintToString(BytesOf(p)));
        EXPECT_FALSE(mirror.Apply(p));
        for (std::int32_t y = 0; y < kRows; ++y)
            for (std::int32_t x = 0; x < kColumns; ++x) ASSERT_EQ(mirror.Well.At(x, y), before.At(x, y));
    }
    // The byte 1 is a value where it stands (x + 3 of a box two columns off the wall).
    EXPECT_TRUE(mirror.Apply(Bytes(Position, {1, 5, 10})));
    EXPECT_EQ(mirror.X, -2);
}

TEST(QuadrelMirrorWell, ALastWeightOrBombGoesOnlyWhereItStillShows) {
    TMirrorWell mirror;
    ASSERT_TRUE(mirror.SetFirstNext(kBomb * 4));
    ASSERT_TRUE(mirror.NewPiece(0, 4, -1));
    // The bomb vanished on the bottom row: the next piece takes it away.
    ASSERT_TRUE(mirror.Move(4, 24, kBomb * 4));
    ASSERT_EQ(mirror.Well.At(5, 25), 9);
    ASSERT_TRUE(mirror.NewPiece(kWeight * 4, 4, -1));
    EXPECT_EQ(mirror.Well.At(5, 25), 0);
    // A weight whose cell a removed row has filled since leaves that tile alone.
    TMirrorWell rows;
    ASSERT_TRUE(rows.SetFirstNext(kWeight * 4));
    ASSERT_TRUE(rows.NewPiece(0, 4, -1));
    ASSERT_TRUE(rows.Move(4, 10, kWeight * 4));
    rows.Well.Set(5, 10, 0);
    rows.Well.Set(5, 10, 4);
    ASSERT_TRUE(rows.NewPiece(0, 4, -1));
    EXPECT_EQ(rows.Well.At(5, 10), 4);
}

}  // namespace quadrel_model_test
