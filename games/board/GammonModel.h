#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

// One backgammon game's position and its move rules, drawing nothing: the checkers, the
// points in their counter encoding, the dice left, which dice each checker may use, drops,
// single moves with hits, entering and bearing off, the turn's move record and taking moves
// back, the result kind, pip counts and the board's screen geometry. The game window draws
// from it and sends what it returns; the table that runs a game and its computer seat use
// the same rules.
namespace GammonModel {

// Positions: white's bar, the points 1..24, black's bar, borne off. White moves up from 0,
// black down from 25.
inline constexpr std::int32_t kWhiteBar = 0;
inline constexpr std::int32_t kBlackBar = 25;
inline constexpr std::int32_t kOff = -1;
inline constexpr std::int32_t kCheckers = 15;    // per colour
// A point's counter holds n for n white checkers and BlackBase + n for n black ones.
inline constexpr std::int32_t kBlackBase = 20;
inline constexpr std::int32_t kMaxCube = 64;

// Values that arrive from the wire, checked before they index anything.
constexpr bool ValidPosition(std::int32_t pos) { return pos >= 0 && pos <= 25; }
constexpr bool ValidCheckerIndex(std::int32_t index) { return index >= 0 && index < kCheckers; }
constexpr bool ValidDie(std::int32_t die) { return die >= 1 && die <= 6; }
// 1, 2, 4, ... 64.
constexpr bool ValidCubeValue(std::int32_t value) {
    return value >= 1 && value <= kMaxCube && (value & (value - 1)) == 0;
}
// The cube after an accepted double; it stays at 64.
constexpr std::int32_t DoubledCube(std::int32_t value) {
    return ValidCubeValue(value) && value < kMaxCube ? value * 2 : (ValidCubeValue(value) ? value : 1);
}

// One checker. Index is 0..14 within its colour; the board's Checkers hold white 0..14 and
// black 15..29. StackIndex is its point's counter right after it arrived (same encoding),
// so the checker whose StackIndex equals the counter is the top of its stack; a borne-off
// checker holds how many of its colour were off once it left (1..15). The flags are valid
// for the own colour after ComputeMoves.
struct TChecker {
    std::int32_t Pos = kOff;
    std::int32_t StackIndex = 0;
    std::int32_t Index = 0;
    bool White = true;
    bool Can1 = false;       // a single move by die 1
    bool Can2 = false;       // by die 2
    bool CanBoth = false;    // die 1 plus die 2 in one drop (a double: two steps)
    bool Can3 = false;       // a double: three steps
    bool Can4 = false;       // a double: four steps
    bool BearsOff = false;   // one of its offered moves ends off the board
    bool AnyFlag() const { return Can1 || Can2 || CanBoth || Can3 || Can4; }
};

// The own moves of a turn, slots 1..4 (slot 0 unused): signed distance (0 = free slot),
// checker index within its colour, target (kOff when borne off), source, and the hit
// opponent checker's index within its colour (-1 = none).
struct TMoveRecord {
    std::array<std::int32_t, 5> Distance{};
    std::array<std::int32_t, 5> Index{};
    std::array<std::int32_t, 5> Target{};
    std::array<std::int32_t, 5> Source{};
    std::array<std::int32_t, 5> Hit{-1, -1, -1, -1, -1};
    void Clear();
    bool Empty() const;
};

// One single move as it happened: checker 0..29, source, signed distance, target (kOff
// when borne off), the hit opponent checker 0..14 within its colour or -1.
struct TStep {
    std::int32_t Checker = -1;
    std::int32_t Source = 0;
    std::int32_t Distance = 0;
    std::int32_t Target = 0;
    std::int32_t Hit = -1;
    friend bool operator==(const TStep&, const TStep&) = default;
};

// A move taken back: the record slot, the die value given back to the first used die slot,
// the checker (0..29), where it stood (Target) and where it went back to (Source), the hit
// checker brought back (0..14 within the other colour, -1 none).
struct TUndoResult {
    std::int32_t Slot = 0;
    std::int32_t Die = 0;
    std::int32_t Checker = -1;
    std::int32_t Target = 0;
    std::int32_t Source = 0;
    std::int32_t Hit = -1;
    // The four values the take-back message carries: index + 1, target + 2, source + 2,
    // hit + 2.
    std::array<std::int32_t, 4> WireValues() const;
};

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Where the small dice of a target go: the column's left edge and width (a point's, or the
// tray's for a target off the board), the edge y, and whether that edge is the board's top.
struct TAnchor {
    std::int32_t X = 0;
    std::int32_t Width = 0;
    std::int32_t Y = 0;
    bool Top = false;
    bool Tray = false;
    friend bool operator==(const TAnchor&, const TAnchor&) = default;
};

// The board on the screen: the layout's "Board" (LeftX, TopY, RightX, RightTopY, width,
// height, StackHeight) and "Takeout" (TakeoutX, TakeoutWidth, TakeoutMargin) fields, plus
// the sizes of the checker pictures.
struct TGeometry {
    std::int32_t LeftX = 0, TopY = 0, RightX = 0, RightTopY = 0, Width = 0, Height = 0;
    std::int32_t StackHeight = 0;
    std::int32_t TakeoutX = 0, TakeoutWidth = 0, TakeoutMargin = 0;
    std::int32_t BrickWidth = 0, BrickHeight = 0;   // top view
    std::int32_t UpWidth = 0, UpHeight = 0;         // side view, in the tray

    // Missing fields count 0.
    static TGeometry FromLayout(std::span<const std::int32_t> board, std::span<const std::int32_t> takeout,
                                std::int32_t brickWidth, std::int32_t brickHeight, std::int32_t upWidth,
                                std::int32_t upHeight);

    std::int32_t LeftRight() const { return LeftX + Width; }
    std::int32_t Bottom() const { return TopY + Height; }
    std::int32_t RightRight() const { return RightX + Width; }
    std::int32_t RightBottom() const { return RightTopY + Height; }
    std::int32_t PointWidth() const { return Width / 6; }
    std::int32_t StackFit() const { return BrickHeight > 0 ? StackHeight / BrickHeight : 0; }

    // The left x of a checker on a position (a bar: the board's middle).
    std::int32_t PointX(std::int32_t pos) const;
    // The y of a checker with Slot checkers below it on a position holding Count checkers.
    std::int32_t SlotY(std::int32_t pos, std::int32_t slot, std::int32_t count, bool ownWhite) const;
    // The tray place of the N-th (0-based) checker of a colour borne off.
    TPoint TrayPos(bool own, std::int32_t n) const;
    // The position under the pointer, -1 for none. OwnOnBar: the own colour has a checker
    // on its bar, so the bar strip selects a bar.
    std::int32_t PointAt(std::int32_t x, std::int32_t y, bool ownWhite, bool ownOnBar) const;
    // Where the small die of a target shows (a target beyond the board: the tray).
    TAnchor SmallDiceAnchor(std::int32_t target, bool ownWhite) const;
};

class TBoardModel {
public:
    TBoardModel();

    // Counters for positions 0..25 in the point encoding.
    std::array<std::int32_t, 26> Points{};
    // White 0..14, black 15..29.
    std::array<TChecker, 30> Checkers{};
    std::int32_t OffWhite = 0;
    std::int32_t OffBlack = 0;
    bool OwnWhite = true;
    // Dice[1..4]: die 1 and 2 as rolled, dice 3 and 4 equal die 1 for a double; a used die
    // is 0. Dice[0] is unused.
    std::array<std::int32_t, 5> Dice{};
    TMoveRecord Record;
    TGeometry Geometry;

    // Every checker at its start point, nothing borne off, no dice, no record.
    void StartPosition();
    // Every checker borne off and every counter 0, for setting a position up with Place.
    void Clear();
    // Puts checker Index of a colour on a position (kOff: borne off) at setup.
    // False (nothing changed) for an index or position out of range, or a position held by
    // the other colour.
    bool Place(bool white, std::int32_t index, std::int32_t pos);

    static std::int32_t CheckerId(bool white, std::int32_t index) { return white ? index : index + kCheckers; }
    TChecker& OwnChecker(std::int32_t i) { return Checkers[static_cast<std::size_t>(CheckerId(OwnWhite, i))]; }
    const TChecker& OwnChecker(std::int32_t i) const {
        return Checkers[static_cast<std::size_t>(CheckerId(OwnWhite, i))];
    }
    // The own colour has a checker on its bar.
    bool OnBar() const { return OnBarOf(OwnWhite); }
    bool OnBarOf(bool white) const;
    // Every own checker is borne off or in the own home board.
    bool AllHome() const { return AllHomeOf(OwnWhite); }
    bool AllHomeOf(bool white) const;
    // The checker at a position with that stack index, -1 for none.
    std::int32_t FindChecker(std::int32_t pos, std::int32_t stackIndex) const;
    // The top checker of a colour on a position 0..25, -1 for none.
    std::int32_t TopChecker(std::int32_t pos, bool white) const;
    // Checkers of a colour on a point 1..24; 0 for any other position.
    std::int32_t CountOf(std::int32_t pos, bool white) const;
    // Checkers of a colour on a position 0..25, bars included.
    std::int32_t CountAt(std::int32_t pos, bool white) const;
    // Checkers of either colour on a position 0..25.
    std::int32_t Height(std::int32_t pos) const;
    std::int32_t OffOf(bool white) const { return white ? OffWhite : OffBlack; }

    // A new roll: doubles fill dice 3 and 4. The flags are not computed here.
    void SetDice(std::int32_t d1, std::int32_t d2);
    bool IsDouble() const;
    bool DiceLeft() const { return Dice[1] != 0 || Dice[2] != 0 || Dice[3] != 0 || Dice[4] != 0; }

    // Die slot I (1..4) alone moves the checker, by the bar-free single-move rule.
    bool CanMove(std::int32_t checker, std::int32_t i) const;
    // A die value alone moves the checker: on the board, target inside, or off once every
    // checker is home (exactly, or with a larger die from the rearmost checker), onto a
    // point with fewer than two opponent checkers. The bar is not looked at.
    bool CanMoveBy(std::int32_t checker, std::int32_t die) const;
    // The option flags and BearsOff of every own checker, from the plays that use the most
    // dice the rules allow (the other colour's flags are cleared).
    void ComputeMoves();
    // Some own checker may move by die value D alone (CanMoveBy, no bar rule).
    bool AnyCanMove(std::int32_t d) const;
    // ComputeMoves, then whether some own checker may move by die 1 or die 2.
    bool HasMove();
    // The own turn's moves are done: no die left, or none can be played.
    bool TurnOver();

    // One single move of any checker by M pips its way, without any rule: leaving the
    // point, bearing off, or arriving with a hit. Own: recorded in the first free record
    // slot (none free: not recorded); otherwise slot 1 is written.
    TStep MoveBy(std::int32_t checker, std::int32_t m, bool own);
    // A hit checker goes to its bar.
    void SendToBar(std::int32_t checker);
    void BearOff(std::int32_t checker);

    // A dragged own checker let go over Hover (a position, or -1 for outside the points):
    // the single or combined move it stands for when its flags allow it, with the dice
    // consumed (dice 4, 3, then 1 or 2 for a double); the flags are computed again.
    // Empty: refused, nothing changed.
    std::vector<TStep> Drop(std::int32_t checker, std::int32_t hover);
    // The same for a signed distance (0 with AsOutside: as dropped outside the points).
    std::vector<TStep> DropBy(std::int32_t checker, std::int32_t distance, bool asOutside);
    // A single move by a die value that begins a legal play (the single-move message of a
    // player on turn, checked by the side that runs the table), the die consumed as a drop
    // consumes it; the flags are computed again. False and nothing changed otherwise.
    bool PlaySingle(std::int32_t checker, std::int32_t die, TStep* step = nullptr);
    // The die a right-button press moves the checker by: die 1 unless only die 2 is
    // offered; the smaller die when both are. 0 when the checker may not move.
    std::int32_t QuickDie(std::int32_t checker) const;
    // The right-button move: the drop of the checker by QuickDie.
    std::vector<TStep> QuickMove(std::int32_t checker);

    // Takes the last recorded own move back: the die returns to the first used die slot,
    // the checker to its source, a hit checker from its bar; the flags are computed again.
    // False when nothing is recorded.
    bool Undo(TUndoResult& result);
    // A move of the Mover colour taken back as the take-back message tells it (index
    // 0..14, target kOff..25, source 0..25, hit -1..14 within the other colour). False
    // and nothing changed when a value is out of range or the position does not match.
    bool ApplyUndo(bool moverWhite, std::int32_t index, std::int32_t target, std::int32_t source,
                   std::int32_t hit);
    bool ApplyOpponentUndo(std::int32_t index, std::int32_t target, std::int32_t source, std::int32_t hit) {
        return ApplyUndo(!OwnWhite, index, target, source, hit);
    }
    // A single move of the Mover colour as the single-move message tells it: the top
    // checker of that colour on Pos moves by Distance (1..6). Refused (false, nothing
    // changed) when a value is out of range, no checker of that colour stands there, or
    // the target is held by two or more of the other colour.
    bool ApplyMove(bool moverWhite, std::int32_t pos, std::int32_t distance, TStep* step = nullptr);

    // 1 normal, 2 gammon, 3 backgammon, the own colour winning.
    std::int32_t ResultKind() const { return ResultKindFor(OwnWhite); }
    std::int32_t ResultKindFor(bool winnerWhite) const;
    // White: the sum of 25 - Pos, black: the sum of Pos, over the checkers not borne off.
    std::int32_t PipsWhite() const;
    std::int32_t PipsBlack() const;

    // Every legal play of a colour with the dice left, one per distinct end position (in
    // the order found): the plays that use the most dice possible; when only one of two
    // different dice can be used, the higher one when it can; a play that bears off the
    // colour's last checker is complete. No legal move: one empty play.
    std::vector<std::vector<TStep>> LegalPlays(bool white) const;

    // Screen places through Geometry, with this position's stack heights.
    std::int32_t PointX(std::int32_t pos) const { return Geometry.PointX(pos); }
    std::int32_t SlotY(std::int32_t pos, std::int32_t slot) const;
    // The resting place of a checker on the board or in the tray.
    TPoint SlotPos(std::int32_t checker) const;
    std::int32_t PointAt(std::int32_t x, std::int32_t y) const { return Geometry.PointAt(x, y, OwnWhite, OnBar()); }
    TAnchor SmallDiceAnchor(std::int32_t target) const { return Geometry.SmallDiceAnchor(target, OwnWhite); }

private:
    void Leave(std::int32_t checker);
    void Arrive(std::int32_t checker, std::int32_t pos);
    void ConsumeSingle(std::int32_t m, std::int32_t slot);
    void ClearFlags();

    // Per own position: bit 1 when die 1 then die 2 with one checker begins a legal play,
    // bit 2 for die 2 first; the combined drop picks its intermediate point among these.
    std::array<std::uint8_t, 26> bothOrders_{};
    // Per own position and die value: a single move begins a legal play.
    std::array<std::array<bool, 7>, 26> firstSteps_{};
};

}  // namespace GammonModel
