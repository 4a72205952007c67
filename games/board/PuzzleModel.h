#pragma once
#include "games/board/ArcadeMessages.h"
#include "games/common/GameRandom.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The rules of the bubble shooter, drawing nothing: a field of 20 rows of bubbles hanging from
// its top (even rows of 8 cells, odd rows of 7 shifted half a bubble), the 127 directions a
// shot may fly in and the launcher's 43 positions, the search for where a shot lands with its
// bounces and the fitting of its aim, the flight, placing a bubble (the bomb, groups of three
// or more, the bomb credit), loose bubbles falling, the garbage queue and where garbage may go,
// the game's own generator, the shot-clock and the speeds of a level. The window draws a field
// from these and starts the animations they ask for; the table plays a computer seat's field
// with the same rules, every animation over at once.
namespace PuzzleModel {

inline constexpr std::int32_t kRows = 20;
inline constexpr std::int32_t kColumns = 8;
// Rows overlap by this many pixels.
inline constexpr std::int32_t kOverlap = 6;
// Colours 1..6 are bubbles, 7 the bomb.
inline constexpr std::int32_t kColours = 6;
inline constexpr std::int32_t kBomb = 7;
inline constexpr std::int32_t kDirections = 127;
inline constexpr std::int32_t kAims = 43;
// What a path step adds up to before a pixel is moved.
inline constexpr std::int32_t kStepThreshold = 200;
inline constexpr double kDegreesPerRadian = 57.3;
// The shot-clock's full value.
inline constexpr std::int32_t kClockFull = 100;
// The least time between two shots.
inline constexpr std::int32_t kShotGapMs = 250;
// How far a falling bubble drops each tick of its timer.
inline constexpr std::int32_t kFallPixels = 10;
inline constexpr std::int32_t kPausesPerTable = 2;
inline constexpr std::int32_t kPauseSeconds = 60;

enum Code : std::uint8_t {
    Lost = ArcadeMessages::Lost,
    Won = ArcadeMessages::Won,
    Leave = ArcadeMessages::Leave,
    LevelCode = 56,
    PauseCode = 61,
    Ready = ArcadeMessages::Ready,
    ShotCode = 140,    // colour, aim 0..126, column, row
    FallenCode = 141,  // colour: garbage for the opponent
    PlacedCode = 142,  // colour, column, row: a garbage bubble placed
    Defeated = ArcadeMessages::Defeated,
};

constexpr std::int32_t ColumnsIn(std::int32_t row) { return row % 2 != 0 ? kColumns - 1 : kColumns; }
constexpr bool ValidRow(std::int32_t row) { return row >= 0 && row < kRows; }
constexpr bool ValidCell(std::int32_t column, std::int32_t row) {
    return ValidRow(row) && column >= 0 && column < ColumnsIn(row);
}
constexpr bool ValidColour(std::int32_t colour) { return colour >= 1 && colour <= kBomb; }
constexpr bool ValidGarbage(std::int32_t colour) { return colour >= 1 && colour <= kColours; }
constexpr bool ValidAim(std::int32_t aim) { return aim >= 0 && aim < kDirections; }
constexpr bool ValidFrame(std::int32_t frame) { return frame >= 1 && frame <= kAims; }
using ArcadeMessages::ValidLevel;
// The aim a launcher frame sends, and the frame an aim shows.
constexpr std::int32_t AimOfFrame(std::int32_t frame) { return frame * 3 - 3; }
constexpr std::int32_t FrameOfAim(std::int32_t aim) { return aim / 3 + 1; }

// A direction in thousandths of a pixel a step: aim I flies at 153 - I degrees.
struct TDirection {
    std::int32_t Dx = 0, Dy = 0;
};
TDirection Direction(std::int32_t aim);

struct TPoint {
    std::int32_t X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Where a field stands and how big its bubbles are.
struct TGeometry {
    std::int32_t Left = 0, Top = 0;
    std::int32_t W = 32, H = 32;
    // The bottom of the field's rectangle: falling bubbles vanish there.
    std::int32_t Bottom = 542;
    // The line a bubble may not settle under, in pixels from the top ([Puzzle] line).
    std::int32_t Line = 0;

    std::int32_t Pitch() const { return H - kOverlap; }
    // Rows a shot may settle in without losing.
    std::int32_t UsableRows() const { return Pitch() > 0 ? Line / Pitch() : 0; }
    // The rectangle shots bounce in: right is one past eight bubbles.
    std::int32_t Right() const { return Left + kColumns * W + 1; }
    // A cell's top-left corner.
    TPoint Cell(std::int32_t column, std::int32_t row) const;
    // The field's pixel size: eight bubbles by nineteen overlapping rows.
    std::int32_t Width() const { return kColumns * W; }
    std::int32_t Height() const { return 19 * H - 18 * kOverlap; }
};

// A launcher: its picture's place and size, the radius the shot starts at and how far above
// the picture's bottom its pivot lies.
struct TLauncher {
    std::int32_t Left = 0, Top = 0, Radius = 0, Offset = 0, Width = 0, Height = 0;
};
// The shot's top-left corner when it leaves launcher frame F (1..43) of a field of bubbles W x H.
TPoint StartPoint(const TLauncher& launcher, std::int32_t w, std::int32_t h, std::int32_t frame);

// The level's timer intervals: the shot-clock, bubbles and shots moving, animation frames.
std::int32_t ClockInterval(std::int32_t level);
std::int32_t MoveInterval(std::int32_t level);
std::int32_t FrameInterval(std::int32_t level);

// The game's own generator: TGameRandom (state * 134775813 + 1, the high half of the product
// with N), on the seed each result replaces.
class TRandomSeq {
public:
    explicit TRandomSeq(std::uint32_t seed = 0) : random_(seed) {}
    void Seed(std::uint32_t seed) { random_.SetState(seed); }
    std::uint32_t State() const { return random_.State(); }
    // 0 .. N - 1.
    std::int32_t Next(std::int32_t n) { return static_cast<std::int32_t>(random_.Below(static_cast<std::uint32_t>(n))); }
    // The colour after a shot: 1..6, or the bomb while there is credit.
    std::int32_t NextColour(std::int32_t credit);
    // The first colour of a game (and after each result).
    std::int32_t FirstColour() { return Next(kColours) + 1; }

private:
    TGameRandom random_;
};

// The credit a popped group of that many bubbles gives.
constexpr std::int32_t CreditFor(std::int32_t group) { return (group > 3 ? 5 : 0) + (group > 4 ? 5 : 0); }

// One step of a shot: the position and direction with the accumulators. Each step adds the
// direction's parts; every 200 a pixel is moved, and the shot turns back at the side walls.
struct TMover {
    std::int32_t X = 0, Y = 0;
    std::int32_t Dx = 0, Dy = 0;
    std::int32_t Ax = 0, Ay = 0;

    // One path step inside the walls Left and Right of a field of bubbles W wide; OnPixel is
    // called after each pixel moved and stops the step when it says so.
    template <class F>
    bool Step(std::int32_t left, std::int32_t right, std::int32_t w, F&& onPixel);
};

// What a cell shows: nothing (colour 0) or a bubble, still, in an animation (then it counts as
// empty and shows its colour afterwards) or falling out of the field.
enum class TState : std::uint8_t { Still, Animating, Falling };
// The animations a cell plays.
enum class TAnimation : std::uint8_t { Pop, Blast, Appear, Flash };

// A run of frames in the shared bubble frames (1-based); empty when First is 0.
struct TFrameSpan {
    std::int32_t First = 0, Last = 0;
};

struct TCell {
    std::int8_t Colour = 0;
    TState State = TState::Still;
    // A bubble that holds others or collides: still and of colour 1..7.
    bool Bubble() const { return State == TState::Still && Colour != 0; }
    // Counted as empty by the landing search.
    bool Free() const { return State == TState::Animating || (State == TState::Still && Colour == 0); }
};

// Where a shot lands: the cell, its squared distance from where the shot stopped, and the
// steps it flew.
struct TLanding {
    bool Found = false;
    std::int32_t Column = 0, Row = 0;
    std::int32_t Distance = 0;
    std::int32_t Steps = 0;
    TPoint Stop;
};

// A shot as it is fired: the fitted aim and its landing.
struct TShot {
    std::int32_t Colour = 0;
    std::int32_t Aim = 0;
    TLanding Landing;
    // It would settle under the line: the game is lost (a bomb never loses).
    bool Loses = false;
};

// What a field tells the one who shows it or plays it. Every hook may be unset.
struct TFieldHooks {
    std::function<void(std::int32_t column, std::int32_t row, TAnimation animation)> Animate;
    std::function<void(std::int32_t column, std::int32_t row)> Fall;
    // The cell shows its colour (still).
    std::function<void(std::int32_t column, std::int32_t row)> Show;
    std::function<void(const std::string& name)> Sound;
    std::function<void(const std::string& payload)> Send;
    // Nothing of the field moves any more.
    std::function<void()> Rest;
};

// One field: the cells, the shot in flight, the garbage queue. Own: the field of my own seat,
// whose falls go to the opponent, whose garbage comes from it and whose sounds are played.
class TField {
public:
    TField() = default;

    TGeometry Geometry;
    TFieldHooks Hooks;
    bool Own = false;
    // Falls send 141 only while the game runs.
    bool Running = false;
    // The bomb credit (own field only).
    std::int32_t Credit = 0;
    // Picks garbage cells (own field only); none: the first candidate.
    TRandomSeq* Random = nullptr;
    std::vector<std::int32_t> Queue;

    const TCell& At(std::int32_t column, std::int32_t row) const;
    // Sets a cell still with that colour (0..7), as a test fixture or a new game does.
    void Set(std::int32_t column, std::int32_t row, std::int32_t colour);
    // Every cell empty and still, no shot, the queue kept.
    void Clear();
    // Bubbles animating or falling and a shot in flight.
    std::int32_t Moving() const;
    bool ShotFlying() const { return shotFlying_; }
    void SetShotFlying(bool on) { shotFlying_ = on; }

    // The shot's path from Start in direction Aim until it collides; the landing cell is the
    // free cell nearest to where it stopped.
    TLanding Search(TPoint start, std::int32_t aim) const;
    // The search for the frame's aim, then the neighbouring aims while they land in the same
    // cell closer to its middle (never beyond the directions table).
    TShot Plan(TPoint start, std::int32_t frame, std::int32_t colour) const;
    // Whether a bubble collides at (X, Y): at the top, or near a bubble of its row or the next.
    bool Collides(std::int32_t x, std::int32_t y) const;
    // The free cell nearest to (X, Y); false when every cell is taken.
    bool Nearest(std::int32_t x, std::int32_t y, std::int32_t& column, std::int32_t& row, std::int32_t& distance) const;

    // A shot settles: its colour goes into the cell, a bomb blasts its neighbours, a group of
    // three or more pops, loose bubbles fall, and the field is checked.
    void Place(std::int32_t column, std::int32_t row, std::int32_t colour);
    // The cells of the same colour joined to (Column, Row).
    std::vector<TPoint> Group(std::int32_t column, std::int32_t row) const;
    // The bubbles nothing holds to the top any more.
    std::vector<TPoint> Loose() const;
    // The cells garbage may go to: free, in the usable rows but the last, in row 0 or under a
    // bubble.
    std::vector<TPoint> GarbageCells() const;
    // A colour joins the garbage queue; the field is checked.
    void AddGarbage(std::int32_t colour);
    // A garbage bubble appears in a cell (the opponent's 142).
    void Appear(std::int32_t column, std::int32_t row, std::int32_t colour);
    // Every bubble flashes once (the own game is lost).
    void FlashAll();

    // An animation ended: the cell shows its colour; the field is checked.
    void AnimationEnded(std::int32_t column, std::int32_t row);
    // A falling bubble left the field: the cell is empty, the opponent gets its colour.
    void FallEnded(std::int32_t column, std::int32_t row);
    // When nothing moves: garbage from the queue into its cells, then Rest.
    void Check();
    // Every animation and fall over at once, as often as ending them starts new ones.
    void Settle();

private:
    static std::size_t Index(std::int32_t column, std::int32_t row) {
        return static_cast<std::size_t>(row * kColumns + column);
    }
    void DropLoose();
    void Start(std::int32_t column, std::int32_t row, TAnimation animation, std::int32_t colourAfter);
    void Sound(const char* name) const;
    void OwnSound(const char* name) const;

    std::array<TCell, kRows * kColumns> cells_{};
    bool shotFlying_ = false;
    std::int32_t checking_ = 0;
};

// A shot in flight towards its cell, stepped as the search steps it. It settles when it
// reaches the target row's top, or when it starts to move away from the target cell.
class TFlight {
public:
    void Start(TPoint start, std::int32_t aim, std::int32_t column, std::int32_t row);
    // One path step; true once settled.
    bool Step(const TGeometry& geometry);
    bool Settled() const { return settled_; }
    const TMover& Mover() const { return mover_; }
    std::int32_t Column() const { return column_; }
    std::int32_t Row() const { return row_; }
    // The steps from Start until it settles (at most a bound, so it always ends).
    static std::int32_t Length(const TGeometry& geometry, TPoint start, std::int32_t aim, std::int32_t column,
                               std::int32_t row);

private:
    TMover mover_;
    std::int32_t column_ = 0, row_ = 0;
    std::int64_t best_ = 0;
    bool settled_ = false;
};

// The shot-clock: full at 100, falling by one each interval; at 0 the shot goes by itself.
class TShotClock {
public:
    std::int32_t Value = kClockFull;
    void Refill() { Value = kClockFull; }
    // Intervals elapsed; true when it has run out.
    bool Elapse(std::int32_t intervals);
};

using ArcadeMessages::ByteAt;
using ArcadeMessages::Bytes;

}  // namespace PuzzleModel

template <class F>
bool PuzzleModel::TMover::Step(std::int32_t left, std::int32_t right, std::int32_t w, F&& onPixel) {
    Ax += Dx < 0 ? -Dx : Dx;
    Ay += Dy < 0 ? -Dy : Dy;
    while (Ax >= kStepThreshold || Ay >= kStepThreshold) {
        if (Ax >= kStepThreshold) {
            Ax -= kStepThreshold;
            if (Dx < 0) {
                --X;
                if (X <= left + 1) Dx = -Dx;
            } else if (Dx > 0) {
                ++X;
                if (X + w + 2 >= right) Dx = -Dx;
            }
        }
        if (Ay >= kStepThreshold) {
            Ay -= kStepThreshold;
            Y += Dy < 0 ? -1 : Dy > 0 ? 1 : 0;
        }
        if (onPixel()) return true;
    }
    return false;
}
