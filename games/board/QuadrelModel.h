#pragma once
#include "games/board/ArcadeMessages.h"
#include "games/board/rmar.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The rules of one falling-blocks well, drawing nothing: the 36 shapes, the well of 12 x 26
// cells with the copy of what is shown, the fit test and its reason, and the play of the own
// well (pieces drawn by quota from the seeded generator, the new piece's search, sideways
// steps, rotation with its kicks, the fall, landing with its sound, the weight's
// compaction, the bomb, full rows, the hard drop, garbage rows, level-ups and the held
// keys). The opponent's well is a mirror of its events. The game window draws from these
// and sends what they send; the table plays a computer seat's well with the same rules.
namespace QuadrelModel {

inline constexpr std::int32_t kColumns = 12;
inline constexpr std::int32_t kRows = 26;
inline constexpr std::int32_t kKinds = 9;
inline constexpr std::int32_t kShapes = kKinds * 4;
// The two single-cell kinds.
inline constexpr std::int32_t kWeight = 7;
inline constexpr std::int32_t kBomb = 8;
inline constexpr std::int32_t kNone = -1;
// Pixels of a cell.
inline constexpr std::int32_t kCell = 16;
// Ticks a steering key is held before it repeats every tick.
inline constexpr std::int32_t kRepeatDelay = 4;
inline constexpr std::int32_t kFirstInterval = 36;
inline constexpr std::int32_t kLinesPerLevel = 20;
// Where a new piece's search begins.
inline constexpr std::int32_t kStartX = 4;

// The game's message codes.
enum Code : std::uint8_t {
    Lost = ArcadeMessages::Lost,
    Won = ArcadeMessages::Won,
    Leave = ArcadeMessages::Leave,
    NewPieceCode = 50,  // "2": next + 1, x + 3, y + 3
    FirstNext = 51,     // "3": next + 1
    Position = 52,      // "4": x + 3, y + 3, shape + 1
    RowRemoved = 53,    // "5": row + 1
    AddGarbage = 54,    // "6"
    GarbageRow = 55,    // "7": 12 bytes tile + 2, byte 1, x + 3, y + 3, shape + 1
    LevelUpCode = 56,   // "8"
    Exploded = 57,      // "9": x + 3, y + 3 of the box
    WeightLanded = 58,  // ":": x + 3, y + 3 of the box
    Pause = 61,         // "=": the number shown
    Ready = ArcadeMessages::Ready,  // ">": level 1..3
    PauseReady = 64,    // 1: ready, 2: resume
    Defeated = ArcadeMessages::Defeated,
};

// Values that arrive from the wire, checked before they index anything.
constexpr bool ValidShape(std::int32_t shape) { return shape >= 0 && shape < kShapes; }
constexpr bool ValidRow(std::int32_t row) { return row >= 0 && row < kRows; }
constexpr bool ValidCell(std::int32_t x, std::int32_t y) { return x >= 0 && x < kColumns && ValidRow(y); }
constexpr bool ValidTile(std::int32_t tile) { return tile >= 0 && tile <= kKinds; }
using ArcadeMessages::ValidLevel;

constexpr std::int32_t KindOf(std::int32_t shape) { return shape / 4; }
// The tile value a shape's cells hold.
constexpr std::int32_t TileOf(std::int32_t shape) { return KindOf(shape) + 1; }
// The kind's next rotation; the fourth wraps to the first.
constexpr std::int32_t Rotated(std::int32_t shape) { return KindOf(shape) * 4 + (shape % 4 + 1) % 4; }
constexpr bool Single(std::int32_t shape) { return KindOf(shape) == kWeight || KindOf(shape) == kBomb; }
// Draws of a kind that give one piece: one, four for the weight and the bomb.
constexpr std::int32_t Quota(std::int32_t kind) { return kind >= kWeight ? 4 : 1; }

// The tile at column I, row J (0..3) of a shape's box; 0 is empty.
std::int32_t ShapeCell(std::int32_t shape, std::int32_t i, std::int32_t j);
// The box's filled cells: first and last column and row.
struct TBounds {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TBounds ShapeBounds(std::int32_t shape);

// The fall interval after a level-up: 6 less above 20 ticks, 4 less from 13 to 20, 2 less
// below, never under 1.
std::int32_t NextInterval(std::int32_t interval);
// "Procent": the way to the next level as a percentage and " %".
std::string ProcentText(std::int32_t lines);
// Where the two status pictures meet, for Width pixels and the wells' highest rows (26 for
// an empty well): even at equal heights, towards 0 as the own stack stands higher.
std::int32_t StatusSplit(std::int32_t width, std::int32_t ownTop, std::int32_t opponentTop);

// Why a shape does not fit: a cell beyond the left or right edge, above the top, or below
// the bottom or on a filled cell.
enum class TFit : std::uint8_t { Fits, LeftEdge, RightEdge, Top, Other };

// One well: each cell 0 (empty) or a tile 1..9, rows from 0 at the top, and what the screen
// shows of each cell (-1: not drawn yet, so it is drawn next time).
class TWell {
public:
    TWell();

    std::int32_t At(std::int32_t x, std::int32_t y) const;
    // Outside the well nothing happens.
    void Set(std::int32_t x, std::int32_t y, std::int32_t tile);
    void Clear();

    // The first cell of the box, row by row, that is outside or on a filled cell names the
    // reason.
    TFit Fit(std::int32_t shape, std::int32_t x, std::int32_t y) const;
    // Every filled cell of the shape there lies inside the well.
    bool Inside(std::int32_t shape, std::int32_t x, std::int32_t y) const;
    // Writes (or empties) the shape's cells that lie inside.
    void Put(std::int32_t shape, std::int32_t x, std::int32_t y);
    void Remove(std::int32_t shape, std::int32_t x, std::int32_t y);
    // A cell of the piece there has an empty cell right below it (the last row has none).
    bool HoleUnder(std::int32_t shape, std::int32_t x, std::int32_t y) const;

    bool RowFull(std::int32_t row) const;
    bool RowEmpty(std::int32_t row) const;
    // The rows above move down one; row 0 becomes empty.
    void RemoveRow(std::int32_t row);
    // Every row moves up one (row 0 is lost); the bottom row becomes empty.
    void ShiftUp();
    // The first row holding a tile; kRows when the well is empty.
    std::int32_t TopRow() const;
    // One step of a weight in column X at row Y: below the cell under it, the first hole
    // found; the column from the weight down to it moves down one row and Y with it. False
    // when no hole is left.
    bool CompactStep(std::int32_t x, std::int32_t& y);
    // The 3 x 3 cells around (X, Y), as far as they lie in the well, emptied.
    void ClearAround(std::int32_t x, std::int32_t y);

    std::int32_t Shown(std::int32_t x, std::int32_t y) const;
    void SetShown(std::int32_t x, std::int32_t y, std::int32_t tile);
    // Every cell, or every empty cell, is drawn again next time.
    void InvalidateShown();
    void InvalidateEmpty();
    bool NeedsDraw(std::int32_t x, std::int32_t y) const { return Shown(x, y) != At(x, y); }

private:
    static std::size_t Index(std::int32_t x, std::int32_t y) { return static_cast<std::size_t>(y * kColumns + x); }
    std::array<std::int8_t, kColumns * kRows> cells_{};
    std::array<std::int8_t, kColumns * kRows> shown_{};
};

// The pieces of a game from one generator: a shape is taken when its kind has been drawn
// its quota of times since that kind's last piece, so a weight or a bomb needs four draws
// of its kind.
class TShapeDraw {
public:
    explicit TShapeDraw(TRandom& random) : random_(&random) {}
    void Reset() { counts_.fill(0); }
    std::int32_t Draw();

private:
    TRandom* random_;
    std::array<std::int32_t, kKinds> counts_{};
};

// The steering and the other keys, each with its held flag and, for the three steering keys,
// the ticks it has been held.
enum TControl : std::uint8_t { KeyDown, KeyLeft, KeyRight, KeyRotate, KeyDrop, ControlCount };
struct TKeyState {
    bool Held = false;
    std::int32_t Ticks = 0;
};

// What the own well's play tells the one who shows or relays it. Every hook may be unset.
struct TPlayHooks {
    // A game message of the own well.
    std::function<void(const std::string& payload)> Send;
    // Cells changed: what differs from the shown copy wants drawing.
    std::function<void()> Changed;
    std::function<void(std::int32_t next)> NextChanged;
    // A sound to play at once (the pending sound is played by the tick).
    std::function<void(const std::string& name)> Sound;
    // A weight moved one row down while compacting its column: drawn and a moment waited.
    std::function<void(std::int32_t x, std::int32_t y)> WeightMoved;
    // The weight's cell is empty now: its last frames show there before it is drawn empty.
    std::function<void(std::int32_t x, std::int32_t y)> WeightGone;
    // A bomb at cell (X, Y) explodes: called before the 3 x 3 cells are emptied and after.
    std::function<void(std::int32_t x, std::int32_t y, bool emptied)> Bomb;
    // The shared line count changed.
    std::function<void()> LinesChanged;
    // The position message's timer and the tick timer start or stop.
    std::function<void(bool on)> PositionTimer;
    std::function<void(bool on)> TickTimer;
    // The own well is full: 21 went out.
    std::function<void()> Lost;
};

// The play of the own well.
class TOwnWell {
public:
    // The generators of the pieces and of the garbage rows.
    TOwnWell(TRandom& pieces, TRandom& garbage);

    TPlayHooks Hooks;
    TWell Well;
    std::int32_t Current = kNone;
    std::int32_t X = 0, Y = 0;
    std::int32_t Next = kNone;
    std::int32_t Interval = kFirstInterval;
    std::int32_t Countdown = kFirstInterval;
    // The last sideways shift a rotation needed (-2 .. 2; minus: it moved right, away from
    // the left wall), undone where possible by the next rotation that fits in place.
    std::int32_t Kick = 0;
    // Any move since the piece appeared.
    bool Moved = false;
    std::int32_t DropDistance = 0;
    // Shared by both wells: the level, and the rows both wells removed.
    std::int32_t Level = 1;
    std::int32_t Lines = 0;
    // No game runs (before the first start, after the own loss or a result).
    bool Stopped = true;
    // The tick timer runs.
    bool Running = false;
    std::string PendingSound;
    std::array<TKeyState, ControlCount> Keys{};

    // A game starts: the well empty, the quotas afresh, the first next piece drawn, the
    // interval, lines and level as at the beginning. Playing (not watching): "3" goes out and
    // the first piece comes in.
    void Start(bool playing);
    // The tick timer runs or not; keys act only while it runs.
    void SetRunning(bool on);
    // Every 30 ms while running: held steering keys, the fall, the pending sound.
    void Tick();
    void Press(TControl control);
    void Release(TControl control);
    void ReleaseKeys();

    // The next piece comes in at the first place it fits, searched from column 4 outwards;
    // false when there is none (the game is then lost).
    bool NewPiece();
    // One column left (-1) or right (1); false when it does not fit there (a bomb stuck away
    // from the wall explodes where it stands).
    bool StepSideways(std::int32_t dx);
    void Rotate();
    // One row down, or the landing; true when the piece moved.
    bool StepDown();
    void HardDrop();
    // A garbage row under the own well (the server's 54).
    void Garbage();
    // The shared level rises (the server's 56).
    void LevelUp();
    // "4" with the piece's position; nothing without a piece in play.
    void SendPosition();
    // 21, the timers stopped, the keys released.
    void Lose();
    // A result came: no piece is in play any more (its cells stay), the timers stop, the
    // keys are released.
    void Halt();
    // The highest row of the stack, the falling piece not counted.
    std::int32_t StackTop() const;
    std::int32_t DrawShape() { return draw_.Draw(); }

private:
    void Land();
    void Explode(std::int32_t cx, std::int32_t cy);
    void Changed() const;
    void Send(const std::string& payload) const;
    std::string PositionBytes() const;

    TShapeDraw draw_;
    TRandom* garbage_;
};

// The opponent's well (or, watching, either well) as its events draw it. Every call checks
// its values first and changes nothing when one is out of range.
class TMirrorWell {
public:
    TWell Well;
    std::int32_t Current = kNone;
    std::int32_t X = 0, Y = 0;
    std::int32_t Next = kNone;

    void Clear();
    // The first next piece (51).
    bool SetFirstNext(std::int32_t next);
    // A new piece (50): a weight or bomb before it leaves nothing behind; the stored next
    // comes in at (X, Y) and Next is the next one.
    bool NewPiece(std::int32_t next, std::int32_t x, std::int32_t y);
    // The piece's new place and shape (52).
    bool Move(std::int32_t x, std::int32_t y, std::int32_t shape);
    // A removed row (53).
    bool RemoveRow(std::int32_t row);
    // A garbage row (55): the bottom row's tiles and the piece's place after it; shape none
    // for no piece.
    bool Garbage(std::string_view bottomRow, std::int32_t x, std::int32_t y, std::int32_t shape);
    // A bomb at cell (X, Y) (57).
    bool Bomb(std::int32_t x, std::int32_t y);
    // A weight at cell (X, Y) (58): its piece goes, the column below is compacted, each
    // step reported.
    bool Weight(std::int32_t x, std::int32_t y, const std::function<void(std::int32_t x, std::int32_t y)>& step);
    // The stack's highest row, the falling piece not counted.
    std::int32_t StackTop() const;

    // One message of the well's seat (code and fields, read by position: a field may be the
    // byte 1): 50, 51, 52, 53, 55, 57 or 58. False for another code, a message cut short or
    // a value out of range, which change nothing.
    bool Apply(std::string_view payload, const std::function<void(std::int32_t x, std::int32_t y)>& weightStep = {});

private:
    bool PlaceFits(std::int32_t shape, std::int32_t x, std::int32_t y) const;
};

// Where a computer player puts a piece: the rotation (a shape of the piece's kind) and the
// column of its box, from a plain look at the stack each place would leave (its height,
// holes, unevenness and the rows it fills). Shape none when the piece fits nowhere.
struct TPlacement {
    std::int32_t Shape = kNone;
    std::int32_t X = 0;
    double Score = 0;
};
// Stack: the well without the falling piece.
TPlacement ChoosePlacement(const TWell& stack, std::int32_t shape);
// The score ChoosePlacement gives the piece dropped at column X, or none when it does not
// fit there at the top.
bool ScorePlacement(const TWell& stack, std::int32_t shape, std::int32_t x, double& score);

using ArcadeMessages::ByteAt;
using ArcadeMessages::Bytes;

}  // namespace QuadrelModel
