/*
 * The game's model: a 4x4 table of shapes with bounds and placement scoring, a well of tile cells
 * that also keeps the tile last drawn in each cell, a quota-based piece draw, the own well that
 * turns key presses and timer ticks into moves, and the mirror well that rebuilds the other
 * player's well from messages. TOwnWell changes its Well and reports through optional Hooks:
 * Changed for redraws, Send for a payload of one code byte plus values offset by 1, 2 or 3, and
 * Sound, Bomb and Weight hooks for effects. TMirrorWell::Apply subtracts the same offsets. Start
 * must come first; after that, ticks, presses, garbage and level-ups drive the well until Lose
 * halts it.
 */
#include "games/board/QuadrelModel.h"

#include <algorithm>
#include <cstdlib>

namespace QuadrelModel {

namespace {

// Each shape's box, rows top to bottom, kind * 4 + rotation; a digit is the kind's tile.
constexpr const char* kBoxes[kShapes][4] = {
    // 0: the square
    {"....", ".11.", ".11.", "...."},
    {"....", ".11.", ".11.", "...."},
    {"....", ".11.", ".11.", "...."},
    {"....", ".11.", ".11.", "...."},
    // 1: the T
    {"....", "222.", ".2..", "...."},
    {"....", ".2..", ".22.", ".2.."},
    {"....", "..2.", ".222", "...."},
    {"..2.", ".22.", "..2.", "...."},
    // 2: the bar
    {"....", "3333", "....", "...."},
    {"..3.", "..3.", "..3.", "..3."},
    {"....", "3333", "....", "...."},
    {"..3.", "..3.", "..3.", "..3."},
    // 3: the L
    {".4..", ".4..", ".44.", "...."},
    {"....", "..4.", "444.", "...."},
    {"....", ".44.", "..4.", "..4."},
    {"....", ".444", ".4..", "...."},
    // 4: the J
    {"..5.", "..5.", ".55.", "...."},
    {"....", "555.", "..5.", "...."},
    {"....", ".55.", ".5..", ".5.."},
    {"....", ".5..", ".555", "...."},
    // 5: the S
    {"....", ".66.", "66..", "...."},
    {"....", ".6..", ".66.", "..6."},
    {"....", ".66.", "66..", "...."},
    {"....", ".6..", ".66.", "..6."},
    // 6: the Z
    {"....", ".77.", "..77", "...."},
    {"..7.", ".77.", ".7..", "...."},
    {"....", ".77.", "..77", "...."},
    {"..7.", ".77.", ".7..", "...."},
    // 7: the weight
    {"....", ".8..", "....", "...."},
    {"....", ".8..", "....", "...."},
    {"....", ".8..", "....", "...."},
    {"....", ".8..", "....", "...."},
    // 8: the bomb
    {"....", ".9..", "....", "...."},
    {"....", ".9..", "....", "...."},
    {"....", ".9..", "....", "...."},
    {"....", ".9..", "....", "...."},
};

}  // namespace

// The table is indexed [shape][row j][column i]. Blanks and out-of-range arguments give 0.
// Example: shape 4 (the T, rotation 0) at i 0, j 1 reads '2' and returns tile 2.
std::int32_t ShapeCell(std::int32_t shape, std::int32_t i, std::int32_t j) {
    if (!ValidShape(shape) || i < 0 || i > 3 || j < 0 || j > 3) return 0;
    const char c = kBoxes[shape][j][i];
    return c >= '1' && c <= '9' ? c - '0' : 0;
}

// The bounds start inverted so that the first filled cell sets all four. A box with no cell
// returns a default TBounds. Example: shape 8 (the flat bar) gives Left 0, Right 3, Top 1, Bottom
// 1.
TBounds ShapeBounds(std::int32_t shape) {
    TBounds b{4, 4, -1, -1};
    for (std::int32_t j = 0; j < 4; ++j)
        for (std::int32_t i = 0; i < 4; ++i)
            if (ShapeCell(shape, i, j)) {
                b.Left = std::min(b.Left, i);
                b.Right = std::max(b.Right, i);
                b.Top = std::min(b.Top, j);
                b.Bottom = std::max(b.Bottom, j);
            }
    if (b.Right < 0) return {};
    return b;
}

// Shortens the ticks per gravity step by 6 above 20, by 4 from 13 to 20, and by 2 below 13, never
// below 1. Example: 30 gives 24, then 18, 14, 10, 8.
std::int32_t NextInterval(std::int32_t interval) {
    if (interval > 20)
        interval -= 6;
    else if (interval >= 13)
        interval -= 4;
    else
        interval -= 2;
    return std::max(1, interval);
}

std::string ProcentText(std::int32_t lines) {
    // The double modulo keeps a negative count in 0..kLinesPerLevel-1. With an even
    // kLinesPerLevel, a count one and a half levels in shows "50 %".
    const std::int32_t rest = ((lines % kLinesPerLevel) + kLinesPerLevel) % kLinesPerLevel;
    return std::to_string(rest * 100 / kLinesPerLevel) + " %";
}

// Both tops are clamped to 0..kRows, where kRows means an empty well. Equal tops give width minus
// width/2. With ownTop 0 (my stack full) and opponentTop kRows, the term is 100 and the result is
// 0. Swapped, the term is 0 and the result is the full width.
std::int32_t StatusSplit(std::int32_t width, std::int32_t ownTop, std::int32_t opponentTop) {
    ownTop = std::clamp(ownTop, 0, kRows);
    opponentTop = std::clamp(opponentTop, 0, kRows);
    return width - ((opponentTop * 50 / kRows) - (ownTop * 50 / kRows) + 50) * width / 100;
}

// The shape is first placed with its top cell on row 0; if it does not fit there, the placement
// fails. It then falls to its lowest fitting row, is put into a copy of the stack, and full rows
// are removed from the copy. Holes count empty cells below each column's highest filled cell, and
// uneven sums the height differences of neighbouring columns.
bool ScorePlacement(const TWell& stack, std::int32_t shape, std::int32_t x, double& score) {
    std::int32_t y = -ShapeBounds(shape).Top;
    if (stack.Fit(shape, x, y) != TFit::Fits) return false;
    while (stack.Fit(shape, x, y + 1) == TFit::Fits) ++y;
    TWell after = stack;
    after.Put(shape, x, y);
    std::int32_t rows = 0;
    // Rows are scanned from the top down. Every row that a removal shifts into the current index
    // was already found not full, so no full row is skipped.
    for (std::int32_t row = 0; row < kRows; ++row)
        if (after.RowFull(row)) {
            after.RemoveRow(row);
            ++rows;
        }
    std::int32_t heights = 0, holes = 0, uneven = 0, last = -1;
    for (std::int32_t cx = 0; cx < kColumns; ++cx) {
        std::int32_t top = kRows;
        for (std::int32_t cy = 0; cy < kRows; ++cy)
            if (after.At(cx, cy)) {
                if (top == kRows) top = cy;
            } else if (top < kRows) {
                ++holes;
            }
        const std::int32_t height = kRows - top;
        heights += height;
        if (last >= 0) uneven += std::abs(height - last);
        last = height;
    }
    // Example: 1 row, heights 20, 2 holes, uneven 3 give 0.76 - 10.2 - 0.72 - 0.54 = -10.70.
    score = 0.76 * rows - 0.51 * heights - 0.36 * holes - 0.18 * uneven;
    return true;
}

// Tries the shape as given and its next three rotations, at each left box column from -3, so that
// a box whose cells lie in its last column can still reach column 0. Only a strictly higher score
// replaces the best, so ties keep the first placement found. With nothing fitting, best comes back
// unchanged.
TPlacement ChoosePlacement(const TWell& stack, std::int32_t shape) {
    TPlacement best;
    if (!ValidShape(shape)) return best;
    std::int32_t turned = shape;
    for (std::int32_t r = 0; r < 4; ++r, turned = Rotated(turned)) {
        for (std::int32_t x = -3; x < kColumns; ++x) {
            double score = 0;
            if (!ScorePlacement(stack, turned, x, score)) continue;
            if (best.Shape == kNone || score > best.Score) best = {turned, x, score};
        }
    }
    return best;
}

// ---- TWell ---------------------------------------------------------------------------------

TWell::TWell() { shown_.fill(-1); }

// Cells outside the well read as empty.
std::int32_t TWell::At(std::int32_t x, std::int32_t y) const { return ValidCell(x, y) ? cells_[Index(x, y)] : 0; }

// An invalid cell or tile is ignored, so the parts of a shape that Put or Remove would place
// outside the well are dropped.
void TWell::Set(std::int32_t x, std::int32_t y, std::int32_t tile) {
    if (ValidCell(x, y) && ValidTile(tile)) cells_[Index(x, y)] = static_cast<std::int8_t>(tile);
}

void TWell::Clear() { cells_.fill(0); }

// Reports the first failing cell in scan order: left edge, right edge and top take precedence over
// the floor or an occupied cell, which give Other. The piece's own cells count as occupied, so
// callers Remove it before testing; Rotate uses the edge kinds to choose its kick.
TFit TWell::Fit(std::int32_t shape, std::int32_t x, std::int32_t y) const {
    if (!ValidShape(shape)) return TFit::Other;
    for (std::int32_t j = 0; j < 4; ++j)
        for (std::int32_t i = 0; i < 4; ++i) {
            if (!ShapeCell(shape, i, j)) continue;
            const std::int32_t cx = x + i, cy = y + j;
            if (cx < 0) return TFit::LeftEdge;
            if (cx >= kColumns) return TFit::RightEdge;
            if (cy < 0) return TFit::Top;
            if (cy >= kRows || cells_[Index(cx, cy)] != 0) return TFit::Other;
        }
    return TFit::Fits;
}

// Checks only that every cell lies in the well, not whether it overlaps the stack.
bool TWell::Inside(std::int32_t shape, std::int32_t x, std::int32_t y) const {
    if (!ValidShape(shape)) return false;
    for (std::int32_t j = 0; j < 4; ++j)
        for (std::int32_t i = 0; i < 4; ++i)
            if (ShapeCell(shape, i, j) && !ValidCell(x + i, y + j)) return false;
    return true;
}

void TWell::Put(std::int32_t shape, std::int32_t x, std::int32_t y) {
    for (std::int32_t j = 0; j < 4; ++j)
        for (std::int32_t i = 0; i < 4; ++i)
            if (const std::int32_t tile = ShapeCell(shape, i, j)) Set(x + i, y + j, tile);
}

void TWell::Remove(std::int32_t shape, std::int32_t x, std::int32_t y) {
    for (std::int32_t j = 0; j < 4; ++j)
        for (std::int32_t i = 0; i < 4; ++i)
            if (ShapeCell(shape, i, j)) Set(x + i, y + j, 0);
}

// True when any cell of the shape has an empty cell directly below it inside the well. The shape's
// own cells count as filled, so the upper cell of a vertical pair is not a hole. Land uses this to
// choose its sound.
bool TWell::HoleUnder(std::int32_t shape, std::int32_t x, std::int32_t y) const {
    for (std::int32_t j = 0; j < 4; ++j)
        for (std::int32_t i = 0; i < 4; ++i) {
            if (!ShapeCell(shape, i, j)) continue;
            const std::int32_t cx = x + i, cy = y + j;
            if (ValidCell(cx, cy) && cy + 1 < kRows && At(cx, cy + 1) == 0) return true;
        }
    return false;
}

bool TWell::RowFull(std::int32_t row) const {
    if (!ValidRow(row)) return false;
    for (std::int32_t x = 0; x < kColumns; ++x)
        if (cells_[Index(x, row)] == 0) return false;
    return true;
}

bool TWell::RowEmpty(std::int32_t row) const {
    if (!ValidRow(row)) return true;
    for (std::int32_t x = 0; x < kColumns; ++x)
        if (cells_[Index(x, row)] != 0) return false;
    return true;
}

// Each row above moves down by one and row 0 becomes empty, so the rows below are untouched.
void TWell::RemoveRow(std::int32_t row) {
    if (!ValidRow(row)) return;
    for (std::int32_t y = row; y > 0; --y)
        for (std::int32_t x = 0; x < kColumns; ++x) cells_[Index(x, y)] = cells_[Index(x, y - 1)];
    for (std::int32_t x = 0; x < kColumns; ++x) cells_[Index(x, 0)] = 0;
}

// The top row's contents are lost, which is why TOwnWell::Garbage checks RowEmpty(0) before
// calling this.
void TWell::ShiftUp() {
    for (std::int32_t y = 0; y + 1 < kRows; ++y)
        for (std::int32_t x = 0; x < kColumns; ++x) cells_[Index(x, y)] = cells_[Index(x, y + 1)];
    for (std::int32_t x = 0; x < kColumns; ++x) cells_[Index(x, kRows - 1)] = 0;
}

// kRows means the well is empty.
std::int32_t TWell::TopRow() const {
    for (std::int32_t y = 0; y < kRows; ++y)
        if (!RowEmpty(y)) return y;
    return kRows;
}

// One sinking step of a weight at (x, y): the first empty cell at least two rows below is found,
// the column segment from y down to that cell moves down one, the weight included, and y follows
// it. Example: weight at 5, cells 6 and 7 filled, 8 empty: rows 7, 6 and 5 move to 8, 7 and 6, and
// y becomes 6. It returns false when no such hole exists.
bool TWell::CompactStep(std::int32_t x, std::int32_t& y) {
    if (!ValidCell(x, y)) return false;
    std::int32_t hole = -1;
    for (std::int32_t r = y + 2; r < kRows; ++r)
        if (cells_[Index(x, r)] == 0) {
            hole = r;
            break;
        }
    if (hole < 0) return false;
    for (std::int32_t r = hole - 1; r >= y; --r) cells_[Index(x, r + 1)] = cells_[Index(x, r)];
    cells_[Index(x, y)] = 0;
    ++y;
    return true;
}

// Empties the 3x3 block around the centre; cells outside the well are skipped by Set.
void TWell::ClearAround(std::int32_t x, std::int32_t y) {
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) Set(x + dx, y + dy, 0);
}

// -1 marks a cell whose drawn tile is unknown, so the next draw repaints it; cells outside the
// well read as -1 too.
std::int32_t TWell::Shown(std::int32_t x, std::int32_t y) const { return ValidCell(x, y) ? shown_[Index(x, y)] : -1; }

void TWell::SetShown(std::int32_t x, std::int32_t y, std::int32_t tile) {
    if (ValidCell(x, y)) shown_[Index(x, y)] = static_cast<std::int8_t>(tile);
}

void TWell::InvalidateShown() { shown_.fill(-1); }

// Only empty cells are forced to repaint; filled ones keep their shown value.
void TWell::InvalidateEmpty() {
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i] == 0) shown_[i] = -1;
}

// ---- TShapeDraw ----------------------------------------------------------------------------

std::int32_t TShapeDraw::Draw() {
    // Each draw counts one more for the drawn shape's kind, and a shape is returned only when its
    // kind's count reaches Quota, which then resets the count. A kind whose quota is 1 comes every
    // time it is drawn; a kind with quota 3 comes on every third draw of it.
    for (;;) {
        const std::int32_t shape = random_->RandomInt(kShapes);
        const auto kind = static_cast<std::size_t>(KindOf(shape));
        if (++counts_[kind] >= Quota(KindOf(shape))) {
            counts_[kind] = 0;
            return shape;
        }
    }
}

// ---- TOwnWell ------------------------------------------------------------------------------

TOwnWell::TOwnWell(TRandom& pieces, TRandom& garbage) : draw_(pieces), garbage_(&garbage) {}

void TOwnWell::Changed() const {
    if (Hooks.Changed) Hooks.Changed();
}

void TOwnWell::Send(const std::string& payload) const {
    if (Hooks.Send) Hooks.Send(payload);
}

// Sends X+3, Y+3 and Current+1; the mirror's Position case subtracts 3, 3 and 1 in the same order.
std::string TOwnWell::PositionBytes() const { return Bytes(Position, {X + 3, Y + 3, Current + 1}); }

// Without playing, the well and the counters are reset but no piece comes and nothing is sent.
// FirstNext goes out before NewPiece sends its message, so the mirror already holds the piece that
// NewPiece turns into its current one.
void TOwnWell::Start(bool playing) {
    Stopped = false;
    Well.Clear();
    draw_.Reset();
    ReleaseKeys();
    Current = kNone;
    Kick = 0;
    Moved = false;
    DropDistance = 0;
    Next = DrawShape();
    Interval = Countdown = kFirstInterval;
    Lines = 0;
    Level = 1;
    if (Hooks.NextChanged) Hooks.NextChanged(Next);
    if (playing) {
        Send(Bytes(FirstNext, {Next + 1}));
        (void)NewPiece();
    }
    if (Hooks.LinesChanged) Hooks.LinesChanged();
    Changed();
}

// The TickTimer hook is called only on a real change of the running state.
void TOwnWell::SetRunning(bool on) {
    if (Running == on) return;
    Running = on;
    if (Hooks.TickTimer) Hooks.TickTimer(on);
}

// Per tick: each held Down, Left or Right key waits kRepeatDelay ticks and then steps once every
// tick; after that, gravity steps once every Interval ticks; last, a queued sound plays once.
// Current is tested again inside the loop because a step can land the piece and lose the game.
void TOwnWell::Tick() {
    if (Current == kNone) return;
    for (const TControl c : {KeyDown, KeyLeft, KeyRight}) {
        TKeyState& key = Keys[c];
        if (!key.Held || Current == kNone) continue;
        // Ticks passes kRepeatDelay on the first repeat step, which is how Release tells a tap
        // from a held key.
        if (key.Ticks < kRepeatDelay) {
            ++key.Ticks;
            continue;
        }
        ++key.Ticks;
        if (c == KeyDown)
            (void)StepDown();
        else
            (void)StepSideways(c == KeyLeft ? -1 : 1);
    }
    if (Current != kNone && --Countdown <= 0) {
        Countdown = Interval;
        (void)StepDown();
    }
    if (!PendingSound.empty()) {
        const std::string sound = std::move(PendingSound);
        PendingSound.clear();
        if (Hooks.Sound) Hooks.Sound(sound);
    }
}

// Left and Right move only through the repeats in Tick or the tap in Release. Down restarts the
// gravity countdown so that gravity adds no step of its own to the key's step.
void TOwnWell::Press(TControl control) {
    if (control >= ControlCount || !Running) return;
    TKeyState& key = Keys[control];
    // A key acts once until it is released: the window system's repeats change nothing.
    if (key.Held) return;
    key.Held = true;
    key.Ticks = 0;
    switch (control) {
        case KeyDown:
            Countdown = Interval;
            break;
        case KeyRotate:
            Rotate();
            break;
        case KeyDrop:
            // A Space still held from the last piece must not drop the new one at once.
            if (Moved)
                HardDrop();
            else
                Moved = true;
            break;
        default:
            break;
    }
}

void TOwnWell::Release(TControl control) {
    if (control >= ControlCount) return;
    TKeyState& key = Keys[control];
    const bool wasHeld = key.Held;
    // Ticks is taken before the reset because the tap test below depends on it.
    const std::int32_t ticks = key.Ticks;
    key.Held = false;
    key.Ticks = 0;
    // A tap: released before the repeat began, it makes its one step. Keys that a pause or
    // a result released are not held any more and step nothing.
    if (!wasHeld || !Running || Current == kNone || ticks > kRepeatDelay) return;
    if (control == KeyDown)
        (void)StepDown();
    else if (control == KeyLeft || control == KeyRight)
        (void)StepSideways(control == KeyLeft ? -1 : 1);
}

void TOwnWell::ReleaseKeys() {
    for (TKeyState& key : Keys) key = {};
}

// The queued piece becomes current and a new Next is drawn. Y puts the shape's top cell on row 0.
// Columns are tried at kStartX and then at ±1 … ±8, left side first, and the first fit wins. The
// message carries the new Next, which the mirror stores for its following NewPiece. If no column
// fits, the game is lost.
bool TOwnWell::NewPiece() {
    Current = Next;
    Next = DrawShape();
    Kick = 0;
    Moved = false;
    Y = -ShapeBounds(Current).Top;
    for (std::int32_t j = 0; j <= 8; ++j)
        for (const std::int32_t x : {kStartX - j, kStartX + j}) {
            if (Well.Fit(Current, x, Y) != TFit::Fits) continue;
            X = x;
            if (Hooks.NextChanged) Hooks.NextChanged(Next);
            Well.Put(Current, X, Y);
            Send(Bytes(NewPieceCode, {Next + 1, X + 3, Y + 3}));
            if (Hooks.PositionTimer) Hooks.PositionTimer(true);
            Changed();
            return true;
        }
    Current = kNone;
    if (Hooks.NextChanged) Hooks.NextChanged(Next);
    Lose();
    return false;
}

// The piece leaves the well for the test and is put back whether or not it moved.
bool TOwnWell::StepSideways(std::int32_t dx) {
    if (Current == kNone || Stopped) return false;
    Well.Remove(Current, X, Y);
    if (Well.Fit(Current, X + dx, Y) == TFit::Fits) {
        X += dx;
        Kick = 0;
        Moved = true;
        Well.Put(Current, X, Y);
        Changed();
        return true;
    }
    Well.Put(Current, X, Y);
    // A bomb that something blocks explodes there; against the wall it only stops.
    const bool atWall = dx < 0 ? X == -1 : X + 2 == kColumns;
    if (KindOf(Current) == kBomb && !atWall) {
        if (Hooks.PositionTimer) Hooks.PositionTimer(false);
        Send(PositionBytes());
        const std::int32_t cx = X + 1, cy = Y + 1;
        Current = kNone;
        Explode(cx, cy);
        if (!NewPiece()) return false;
    }
    return false;
}

// If the turned shape fits in place and the piece carries a Kick from an earlier push off a wall,
// it moves back by up to that many columns. If the shape does not fit, it steps one column away
// from the wall or one row down from the top, and if needed tries two; a block by the stack or the
// floor (Other) never kicks. Example: a vertical bar at X -2 (column 0) turns flat: X -1 still
// crosses the left edge, so X 0 fits with Kick -2. Turning it back then returns it to X -2.
void TOwnWell::Rotate() {
    if (Current == kNone || Stopped) return;
    const std::int32_t turned = Rotated(Current);
    Well.Remove(Current, X, Y);
    const auto fits = [&](std::int32_t x, std::int32_t y) { return Well.Fit(turned, x, y) == TFit::Fits; };
    std::int32_t x = X, y = Y;
    bool found = false;
    const TFit first = Well.Fit(turned, X, Y);
    if (first == TFit::Fits) {
        found = true;
        // Back towards where the piece was before a rotation pushed it off the wall.
        if (Kick == -2) {
            if (fits(X - 2, Y)) x = X - 2, Kick = 0;
            else if (fits(X - 1, Y)) x = X - 1, Kick = -1;
        } else if (Kick == -1) {
            if (fits(X - 1, Y)) x = X - 1, Kick = 0;
        } else if (Kick == 1) {
            if (fits(X + 1, Y)) x = X + 1, Kick = 0;
        } else if (Kick == 2) {
            if (fits(X + 2, Y)) x = X + 2, Kick = 0;
            else if (fits(X + 1, Y)) x = X + 1, Kick = 1;
        }
    } else {
        TFit second = TFit::Other;
        std::int32_t kick = Kick;
        switch (first) {
            case TFit::LeftEdge: x = X + 1, kick = -1; break;
            case TFit::RightEdge: x = X - 1, kick = 1; break;
            case TFit::Top: y = Y + 1; break;
            default: break;
        }
        if (first != TFit::Other) {
            second = Well.Fit(turned, x, y);
            found = second == TFit::Fits;
        }
        if (!found && first != TFit::Other) {
            x = X, y = Y;
            switch (second) {
                case TFit::LeftEdge: x = X + 2, kick = -2; break;
                case TFit::RightEdge: x = X - 2, kick = 2; break;
                case TFit::Top: y = Y + 2; break;
                default: break;
            }
            found = second != TFit::Other && fits(x, y);
        }
        if (found) Kick = kick;
    }
    if (found) {
        Current = turned;
        X = x;
        Y = y;
        Moved = true;
    }
    // Whether or not the turn succeeded, the piece goes back and Changed is called.
    Well.Put(Current, X, Y);
    Changed();
}

// False means the piece landed, and Land has already brought the next one, or the well is stopped.
bool TOwnWell::StepDown() {
    if (Current == kNone || Stopped) return false;
    Well.Remove(Current, X, Y);
    if (Well.Fit(Current, X, Y + 1) == TFit::Fits) {
        ++Y;
        Moved = true;
        Well.Put(Current, X, Y);
        Changed();
        return true;
    }
    Well.Put(Current, X, Y);
    Land();
    return false;
}

// The Bomb hook sees the well before the blast (false) and after it (true); the coordinates are
// sent with an offset of 2.
void TOwnWell::Explode(std::int32_t cx, std::int32_t cy) {
    if (Hooks.Sound) Hooks.Sound("Explode.wav");
    Send(Bytes(Exploded, {cx + 2, cy + 2}));
    if (Hooks.Bomb) Hooks.Bomb(cx, cy, false);
    Well.ClearAround(cx, cy);
    if (Hooks.Bomb) Hooks.Bomb(cx, cy, true);
    Changed();
}

// The final position is sent before Current is cleared. A weight or bomb on the bottom row simply
// vanishes. A higher weight sends its landing cell and sinks one CompactStep at a time, and the
// mirror repeats this from the same cell; a higher bomb explodes. Full rows are then removed top
// down, each counted and sent as row+1. One or two rows queue "Line.Wav", more queue "Lines.Wav",
// and the next piece follows.
void TOwnWell::Land() {
    // A level-up in the same moment keeps its sound.
    if (PendingSound != "level.wav") PendingSound = Well.HoleUnder(Current, X, Y) ? "Doh.Wav" : "block.wav";
    Changed();
    if (Hooks.PositionTimer) Hooks.PositionTimer(false);
    Send(PositionBytes());
    const std::int32_t kind = KindOf(Current), cx = X + 1, cy = Y + 1;
    Current = kNone;
    if (kind == kWeight) {
        if (cy == kRows - 1) {
            Well.Set(cx, cy, 0);
        } else {
            if (Hooks.Sound) Hooks.Sound("Weight.wav");
            Send(Bytes(WeightLanded, {cx + 2, cy + 2}));
            std::int32_t wy = cy;
            while (Well.CompactStep(cx, wy)) {
                Changed();
                if (Hooks.WeightMoved) Hooks.WeightMoved(cx, wy);
            }
            Well.Set(cx, wy, 0);
            if (Hooks.WeightGone) Hooks.WeightGone(cx, wy);
        }
        Changed();
    } else if (kind == kBomb) {
        if (cy == kRows - 1) {
            Well.Set(cx, cy, 0);
            Changed();
        } else {
            Explode(cx, cy);
        }
    }
    std::int32_t removed = 0;
    for (std::int32_t row = 0; row < kRows; ++row) {
        if (!Well.RowFull(row)) continue;
        Well.RemoveRow(row);
        ++Lines;
        ++removed;
        if (Hooks.LinesChanged) Hooks.LinesChanged();
        Send(Bytes(RowRemoved, {row + 1}));
    }
    if (removed > 0 && PendingSound != "level.wav") PendingSound = removed <= 2 ? "Line.Wav" : "Lines.Wav";
    if (removed > 0) Changed();
    (void)NewPiece();
}

void TOwnWell::HardDrop() {
    if (Current == kNone || Stopped) return;
    // The tick timer is off while the piece falls and comes back only if it ran before and the
    // drop did not lose the game. Each row fallen adds 5 to DropDistance. A fall of more than two
    // rows turns a plain landing sound into "fast.wav".
    const bool wasRunning = Running;
    SetRunning(false);
    std::int32_t rows = 0;
    while (StepDown()) {
        ++rows;
        DropDistance += 5;
    }
    if (rows > 2 && (PendingSound == "block.wav" || PendingSound == "fast.wav")) PendingSound = "fast.wav";
    if (wasRunning && !Stopped) SetRunning(true);
}

void TOwnWell::Garbage() {
    if (Stopped) return;
    // The falling piece is lifted out so that only the stack is tested; anything in row 0 would be
    // pushed out by the shift, so the game is lost.
    const std::int32_t shape = Current;
    if (shape != kNone) Well.Remove(shape, X, Y);
    if (!Well.RowEmpty(0)) {
        if (shape != kNone) Well.Put(shape, X, Y);
        Lose();
        return;
    }
    Well.ShiftUp();
    // Tiles 1..7 fill the new bottom row, then 3 or 4 random columns are emptied; repeated columns
    // leave fewer holes.
    for (std::int32_t x = 0; x < kColumns; ++x) Well.Set(x, kRows - 1, garbage_->RandomInt(7) + 1);
    const std::int32_t holes = garbage_->RandomInt(2) + 3;
    for (std::int32_t n = 0; n < holes; ++n) Well.Set(garbage_->RandomInt(kColumns), kRows - 1, 0);
    if (shape != kNone) {
        // The piece rises with the well; one that already touches the top stays where it
        // is while the well rises under it, and one the stack has reached as well ends
        // the game. Landing it first would fill row 0 and so end the game whenever a row
        // comes while a new piece is still being steered at the top.
        if (Well.Fit(shape, X, Y - 1) == TFit::Fits) {
            --Y;
        } else if (Well.Fit(shape, X, Y) != TFit::Fits) {
            Changed();
            Lose();
            return;
        }
        Well.Put(shape, X, Y);
    }
    Changed();
    // The message is the code, each bottom tile plus 2, a 1 as a separator, then X+3, Y+3 and
    // Current+1, taken from Bytes without its own code byte. Tiles plus 2 are at least 2, so the
    // separator cannot occur inside the row.
    std::string message(1, static_cast<char>(GarbageRow));
    for (std::int32_t x = 0; x < kColumns; ++x) message += static_cast<char>(Well.At(x, kRows - 1) + 2);
    message += '\x01';
    message += Bytes(0, {X + 3, Y + 3, Current + 1}).substr(1);
    Send(message);
}

// Level-up shortens the interval and restarts the countdown. "level.wav" is queued, and Land
// leaves it in place. On odd levels the empty cells are repainted.
void TOwnWell::LevelUp() {
    ++Level;
    if (Level % 2 == 1) Well.InvalidateEmpty();
    Interval = NextInterval(Interval);
    Countdown = Interval;
    PendingSound = "level.wav";
    Changed();
}

// Only a piece that is still moving in a running well has a position to send.
void TOwnWell::SendPosition() {
    if (Current != kNone && !Stopped) Send(PositionBytes());
}

void TOwnWell::Lose() {
    // The well halts before Lost is sent, so no key or timer moves it after the message.
    Halt();
    Send(Bytes(Lost));
    if (Hooks.Lost) Hooks.Lost();
}

// Stops the well without sending anything: no piece, no position timer, no ticks, and no held
// keys.
void TOwnWell::Halt() {
    Current = kNone;
    Stopped = true;
    if (Hooks.PositionTimer) Hooks.PositionTimer(false);
    SetRunning(false);
    ReleaseKeys();
}

// The falling piece is removed from a copy, so only the stack's height counts.
std::int32_t TOwnWell::StackTop() const {
    if (Current == kNone) return Well.TopRow();
    TWell stack = Well;
    stack.Remove(Current, X, Y);
    return stack.TopRow();
}

// ---- TMirrorWell ---------------------------------------------------------------------------

void TMirrorWell::Clear() {
    Well.Clear();
    Current = kNone;
    Next = kNone;
    X = Y = 0;
}

bool TMirrorWell::PlaceFits(std::int32_t shape, std::int32_t x, std::int32_t y) const {
    return shape == kNone || Well.Inside(shape, x, y);
}

bool TMirrorWell::SetFirstNext(std::int32_t next) {
    if (!ValidShape(next)) return false;
    Next = next;
    return true;
}

// The message names the piece after the next one. The stored Next becomes current at (x, y), and
// its bounds are checked before any change. Example: after FirstNext A, NewPiece(B, x, y) shows A
// at (x, y) and stores B.
bool TMirrorWell::NewPiece(std::int32_t next, std::int32_t x, std::int32_t y) {
    if (!ValidShape(next) || !PlaceFits(Next, x, y)) return false;
    // A weight or bomb vanishes at its end; where compaction or removed rows have put a
    // tile in its cell since, the tile stays.
    if (Current != kNone && Single(Current)) {
        const std::int32_t cx = X + 1, cy = Y + 1;
        if (Well.At(cx, cy) == TileOf(Current)) Well.Set(cx, cy, 0);
    }
    Current = Next;
    Next = next;
    X = x;
    Y = y;
    if (Current != kNone) Well.Put(Current, X, Y);
    return true;
}

// Checks bounds only; the old position is cleared before the new one is put.
bool TMirrorWell::Move(std::int32_t x, std::int32_t y, std::int32_t shape) {
    if (!ValidShape(shape) || !Well.Inside(shape, x, y)) return false;
    if (Current != kNone) Well.Remove(Current, X, Y);
    Current = shape;
    X = x;
    Y = y;
    Well.Put(Current, X, Y);
    return true;
}

bool TMirrorWell::RemoveRow(std::int32_t row) {
    if (!ValidRow(row)) return false;
    Well.RemoveRow(row);
    return true;
}

// The row bytes minus 2 must all be valid tiles, and the piece's place is checked before anything
// changes; the well then rises, and the piece is put at the sent place.
bool TMirrorWell::Garbage(std::string_view bottomRow, std::int32_t x, std::int32_t y, std::int32_t shape) {
    if (bottomRow.size() != static_cast<std::size_t>(kColumns)) return false;
    for (const char c : bottomRow)
        if (!ValidTile(static_cast<std::uint8_t>(c) - 2)) return false;
    if (shape != kNone && (!ValidShape(shape) || !Well.Inside(shape, x, y))) return false;
    if (Current != kNone) Well.Remove(Current, X, Y);
    Well.ShiftUp();
    for (std::int32_t cx = 0; cx < kColumns; ++cx)
        Well.Set(cx, kRows - 1, static_cast<std::uint8_t>(bottomRow[static_cast<std::size_t>(cx)]) - 2);
    Current = shape;
    X = x;
    Y = y;
    if (Current != kNone) Well.Put(Current, X, Y);
    return true;
}

bool TMirrorWell::Bomb(std::int32_t x, std::int32_t y) {
    if (!ValidCell(x, y)) return false;
    Well.ClearAround(x, y);
    return true;
}

// The falling piece is the weight, so it is lifted out and Current is cleared. step sees each
// sinking step for the animation, and the same CompactStep as the own well gives the same result.
bool TMirrorWell::Weight(std::int32_t x, std::int32_t y,
                         const std::function<void(std::int32_t x, std::int32_t y)>& step) {
    if (!ValidCell(x, y)) return false;
    if (Current != kNone) Well.Remove(Current, X, Y);
    Current = kNone;
    std::int32_t wy = y;
    while (Well.CompactStep(x, wy))
        if (step) step(x, wy);
    Well.Set(x, wy, 0);
    return true;
}

// Each byte is read unsigned and its offset is subtracted. A payload that is empty, too short,
// invalid or has an unknown code returns false. GarbageRow needs the separator byte followed by
// three bytes for X, Y and the piece.
bool TMirrorWell::Apply(std::string_view payload, const std::function<void(std::int32_t x, std::int32_t y)>& weightStep) {
    if (payload.empty()) return false;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    const std::string_view rest = payload.substr(1);
    const auto at = [&](std::size_t i) { return static_cast<std::int32_t>(static_cast<std::uint8_t>(rest[i])); };
    switch (code) {
        case NewPieceCode:
            return rest.size() >= 3 && NewPiece(at(0) - 1, at(1) - 3, at(2) - 3);
        case FirstNext:
            return rest.size() >= 1 && SetFirstNext(at(0) - 1);
        case Position:
            return rest.size() >= 3 && Move(at(0) - 3, at(1) - 3, at(2) - 1);
        case RowRemoved:
            return rest.size() >= 1 && RemoveRow(at(0) - 1);
        case GarbageRow: {
            const std::size_t end = rest.find('\x01');
            if (end == std::string_view::npos || rest.size() < end + 4) return false;
            return Garbage(rest.substr(0, end), at(end + 1) - 3, at(end + 2) - 3, at(end + 3) - 1);
        }
        case Exploded:
            return rest.size() >= 2 && Bomb(at(0) - 2, at(1) - 2);
        case WeightLanded:
            return rest.size() >= 2 && Weight(at(0) - 2, at(1) - 2, weightStep);
        default:
            return false;
    }
}

// As in TOwnWell, the falling piece does not count towards the stack's height.
std::int32_t TMirrorWell::StackTop() const {
    if (Current == kNone) return Well.TopRow();
    TWell stack = Well;
    stack.Remove(Current, X, Y);
    return stack.TopRow();
}

}  // namespace QuadrelModel
