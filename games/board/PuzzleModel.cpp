/*
 * Holds the rules of one bubble field: a grid of cells, each with a colour and a state (still,
 * animating or falling), plus a queue of garbage colours. A shot is planned by Search, which steps
 * a mover along an aim's direction until it collides and then takes the nearest free cell; Plan
 * then nudges the aim to land closer in that same cell. Place pops matching groups or blasts
 * around a bomb, then drops bubbles no longer held from the top row. Animations and falls are
 * reported through Hooks, and their ends come back through AnimationEnded and FallEnded, which
 * call Check. When nothing moves, Check places queued garbage and calls Rest. TFlight replays a
 * shot's path towards its target cell for drawing.
 */
#include "games/board/PuzzleModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PuzzleModel {

namespace {

// The longest path a search or a flight follows: every direction climbs at least two pixels
// a step, so a field of any sane size is crossed long before.
constexpr std::int32_t kMostSteps = 100000;
// Closer than this to a bubble (squared, less W * W) a shot collides.
constexpr std::int32_t kCollisionSlack = 368;

// The sum is kept in 64 bits so large pixel offsets cannot overflow.
std::int64_t Squared(std::int64_t dx, std::int64_t dy) { return dx * dx + dy * dy; }

// Built once on first use. Entry i points 153 - i degrees from the positive x axis, scaled by
// 1000, with y negated because screen y grows downward. For example, i = 63 gives 90 degrees,
// which is {0, -1000}: straight up.
const std::array<TDirection, kDirections>& Directions() {
    static const std::array<TDirection, kDirections> table = [] {
        std::array<TDirection, kDirections> t{};
        for (std::int32_t i = 0; i < kDirections; ++i) {
            const double a = (153 - i) / kDegreesPerRadian;
            t[static_cast<std::size_t>(i)] = {static_cast<std::int32_t>(std::lround(std::cos(a) * 1000)),
                                              static_cast<std::int32_t>(std::lround(-std::sin(a) * 1000))};
        }
        return t;
    }();
    return table;
}

// The six neighbours of a cell: beside it, and the two above and below it that touch it.
std::array<TPoint, 6> Neighbours(std::int32_t column, std::int32_t row) {
    // Odd rows sit half a bubble to the right (see TGeometry::Cell), so the touching cells above
    // and below are column and column + 1 on odd rows, and column - 1 and column on even rows. For
    // example, row 2, column 3 touches (2,1) and (3,1) above.
    const std::int32_t shift = row % 2 != 0 ? 0 : -1;
    return {{{column - 1, row},
             {column + 1, row},
             {column + shift, row - 1},
             {column + shift + 1, row - 1},
             {column + shift, row + 1},
             {column + shift + 1, row + 1}}};
}

}  // namespace

// An out-of-range aim takes the nearest end of the table instead of reading past it.
TDirection Direction(std::int32_t aim) { return Directions()[static_cast<std::size_t>(std::clamp(aim, 0, kDirections - 1))]; }

TPoint TGeometry::Cell(std::int32_t column, std::int32_t row) const {
    return {Left + column * W + (row % 2 != 0 ? W / 2 : 0), Top + row * Pitch()};
}

// The frame is clamped to 1..kAims, and each frame turns 3 degrees: frame 1 points at 153 degrees,
// frame 22 straight up, and frame 43 at 27. The radius adds half the bubble's diagonal; for 32 x
// 32 that is round(sqrt(512)) = 23. The result is shifted so the bubble is centred on the
// launcher's middle, above its bottom less Offset.
TPoint StartPoint(const TLauncher& launcher, std::int32_t w, std::int32_t h, std::int32_t frame) {
    frame = std::clamp(frame, 1, kAims);
    const double radius = launcher.Radius + std::lround(std::sqrt((double(w) * w + double(h) * h) / 4.0));
    const double a = (153 - 3 * (frame - 1)) / kDegreesPerRadian;
    return {launcher.Left + static_cast<std::int32_t>(std::lround(std::cos(a) * radius)) + launcher.Width / 2 - w / 2,
            launcher.Top + static_cast<std::int32_t>(std::lround(-std::sin(a) * radius)) + launcher.Height -
                launcher.Offset - h / 2};
}

// For level 1 this gives 1000 / 35 = 28 ms. It is never below 1 ms, even for a zero or negative
// level.
std::int32_t ClockInterval(std::int32_t level) { return std::max(1, 1000 / std::max(1, level * 20 + 15)); }
// For level 1 this gives 1000 / 140 = 7 ms.
std::int32_t MoveInterval(std::int32_t level) { return std::max(1, 1000 / std::max(1, level * 20 + 120)); }
// For level 1 this gives 1000 / 25 = 40 ms.
std::int32_t FrameInterval(std::int32_t level) { return std::max(1, 1000 / std::max(1, level * 20 + 5)); }

// Draws c + 1 from the range Next(kBomb) yields. Colours above kColours are kept only while credit
// is positive; otherwise the loop draws again. Credit is not spent here.
std::int32_t TRandomSeq::NextColour(std::int32_t credit) {
    for (;;) {
        const std::int32_t c = Next(kBomb);
        if (c < kColours || credit > 0) return c + 1;
    }
}

// Negative intervals count as none, and Value stops at zero. The result is true once the clock is
// empty.
bool TShotClock::Elapse(std::int32_t intervals) {
    Value = std::max(0, Value - std::max(0, intervals));
    return Value == 0;
}

// ---- TField ------------------------------------------------------------------------------

const TCell& TField::At(std::int32_t column, std::int32_t row) const {
    // Any cell off the grid reads as a default cell, so neighbour lookups at the edges need no
    // bounds checks.
    static const TCell none{};
    return ValidCell(column, row) ? cells_[Index(column, row)] : none;
}

void TField::Set(std::int32_t column, std::int32_t row, std::int32_t colour) {
    // Bad cells and colours outside 0..kBomb are ignored. Set calls no hooks and no Check.
    if (!ValidCell(column, row) || colour < 0 || colour > kBomb) return;
    cells_[Index(column, row)] = {static_cast<std::int8_t>(colour), TState::Still};
}

void TField::Clear() {
    // Only the cells and the flight flag are reset; Queue and Credit are kept.
    cells_.fill({});
    shotFlying_ = false;
}

std::int32_t TField::Moving() const {
    // Counts the flying shot and every cell that is not still. Check and Settle wait for this to
    // reach zero.
    std::int32_t n = shotFlying_ ? 1 : 0;
    for (const TCell& c : cells_) n += c.State != TState::Still;
    return n;
}

void TField::Sound(const char* name) const {
    if (Hooks.Sound) Hooks.Sound(name);
}

void TField::OwnSound(const char* name) const {
    if (Own) Sound(name);
}

// Only bubbles in the point's row and the row below are tested. With W = 32, a hit needs a squared
// distance under 1024 - 368 = 656, about 25.6 px. A point at or above Top always collides, and so
// does every point when Pitch is not positive, so a search ends at once.
bool TField::Collides(std::int32_t x, std::int32_t y) const {
    const TGeometry& g = Geometry;
    if (y <= g.Top) return true;
    if (g.Pitch() <= 0) return true;
    const std::int32_t row = (y - g.Top) / g.Pitch();
    const std::int64_t reach = std::int64_t(g.W) * g.W - kCollisionSlack;
    for (std::int32_t r = row; r <= row + 1 && r < kRows; ++r) {
        if (r < 0) continue;
        for (std::int32_t c = 0; c < ColumnsIn(r); ++c) {
            if (!cells_[Index(c, r)].Bubble()) continue;
            const TPoint p = g.Cell(c, r);
            if (Squared(p.X - x, p.Y - y) < reach) return true;
        }
    }
    return false;
}

bool TField::Nearest(std::int32_t x, std::int32_t y, std::int32_t& column, std::int32_t& row,
                     std::int32_t& distance) const {
    // A strict less-than keeps the first free cell in row order on ties. When no cell is free, the
    // result is false and the outputs are left untouched. The distance is squared and capped at
    // the int32 maximum.
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t r = 0; r < kRows; ++r)
        for (std::int32_t c = 0; c < ColumnsIn(r); ++c) {
            if (!cells_[Index(c, r)].Free()) continue;
            const TPoint p = Geometry.Cell(c, r);
            const std::int64_t d = Squared(p.X - x, p.Y - y);
            if (d < best) {
                best = d;
                column = c;
                row = r;
            }
        }
    if (best == std::numeric_limits<std::int64_t>::max()) return false;
    distance = static_cast<std::int32_t>(std::min<std::int64_t>(best, std::numeric_limits<std::int32_t>::max()));
    return true;
}

// If the start already collides, no step is taken. Otherwise the path is capped at kMostSteps, and
// the landing is the free cell nearest to where the mover stopped.
TLanding TField::Search(TPoint start, std::int32_t aim) const {
    const TDirection d = Direction(aim);
    TMover m{start.X, start.Y, d.Dx, d.Dy, 0, 0};
    TLanding landing;
    bool hit = Collides(m.X, m.Y);
    for (std::int32_t steps = 0; !hit && steps < kMostSteps; ++steps) {
        ++landing.Steps;
        hit = m.Step(Geometry.Left, Geometry.Right(), Geometry.W, [&] { return Collides(m.X, m.Y); });
    }
    landing.Stop = {m.X, m.Y};
    landing.Found = Nearest(m.X, m.Y, landing.Column, landing.Row, landing.Distance);
    return landing;
}

// Tries aim + 1, and otherwise aim - 1. A neighbouring aim wins only if it lands in the same cell
// with a closer stop point. Once a way is chosen, up to 10 more aims that way are tried while each
// keeps improving. A non-bomb shot loses if it finds no cell or lands on or below UsableRows.
TShot TField::Plan(TPoint start, std::int32_t frame, std::int32_t colour) const {
    TShot shot;
    shot.Colour = colour;
    shot.Aim = AimOfFrame(std::clamp(frame, 1, kAims));
    shot.Landing = Search(start, shot.Aim);
    const auto better = [&](std::int32_t aim, TLanding& found) {
        if (!ValidAim(aim) || !shot.Landing.Found) return false;
        found = Search(start, aim);
        return found.Found && found.Column == shot.Landing.Column && found.Row == shot.Landing.Row &&
               found.Distance < shot.Landing.Distance;
    };
    TLanding found;
    std::int32_t way = 0;
    if (better(shot.Aim + 1, found))
        way = 1;
    else if (better(shot.Aim - 1, found))
        way = -1;
    if (way != 0) {
        shot.Aim += way;
        shot.Landing = found;
        // The loop stops at the first aim that is no better, so shot.Landing keeps the last
        // improving search.
        for (std::int32_t n = 0; n < 10 && better(shot.Aim + way, found); ++n) {
            shot.Aim += way;
            shot.Landing = found;
        }
    }
    shot.Loses = colour != kBomb && (!shot.Landing.Found || shot.Landing.Row >= Geometry.UsableRows());
    return shot;
}

// The colour is set at once to what the cell shows after the animation: 0 empties it after a pop
// or blast. There is no bounds check, so callers pass valid cells.
void TField::Start(std::int32_t column, std::int32_t row, TAnimation animation, std::int32_t colourAfter) {
    TCell& cell = cells_[Index(column, row)];
    cell.Colour = static_cast<std::int8_t>(colourAfter);
    cell.State = TState::Animating;
    if (Hooks.Animate) Hooks.Animate(column, row, animation);
}

// A breadth-first fill that uses the vector as its own queue; seen keeps each cell from being
// added twice. The result is empty if the start is not a bubble.
std::vector<TPoint> TField::Group(std::int32_t column, std::int32_t row) const {
    std::vector<TPoint> group;
    if (!ValidCell(column, row) || !cells_[Index(column, row)].Bubble()) return group;
    const std::int8_t colour = cells_[Index(column, row)].Colour;
    std::array<bool, kRows * kColumns> seen{};
    group.push_back({column, row});
    seen[Index(column, row)] = true;
    for (std::size_t at = 0; at < group.size(); ++at)
        for (const TPoint n : Neighbours(group[at].X, group[at].Y)) {
            if (!ValidCell(n.X, n.Y) || seen[Index(n.X, n.Y)]) continue;
            const TCell& c = cells_[Index(n.X, n.Y)];
            if (!c.Bubble() || c.Colour != colour) continue;
            seen[Index(n.X, n.Y)] = true;
            group.push_back(n);
        }
    return group;
}

// Only bubbles with colours 1..kColours count as holding. A fill spreads from those in row 0; any
// holding bubble the fill never reaches is loose. Bubbles with higher colours neither hold nor
// fall.
std::vector<TPoint> TField::Loose() const {
    const auto holds = [&](std::int32_t c, std::int32_t r) {
        const TCell& cell = cells_[Index(c, r)];
        return cell.Bubble() && cell.Colour <= kColours;
    };
    std::array<bool, kRows * kColumns> held{};
    std::vector<TPoint> reach;
    for (std::int32_t c = 0; c < ColumnsIn(0); ++c)
        if (holds(c, 0)) {
            held[Index(c, 0)] = true;
            reach.push_back({c, 0});
        }
    for (std::size_t at = 0; at < reach.size(); ++at)
        for (const TPoint n : Neighbours(reach[at].X, reach[at].Y)) {
            if (!ValidCell(n.X, n.Y) || held[Index(n.X, n.Y)] || !holds(n.X, n.Y)) continue;
            held[Index(n.X, n.Y)] = true;
            reach.push_back(n);
        }
    std::vector<TPoint> loose;
    for (std::int32_t r = 0; r < kRows; ++r)
        for (std::int32_t c = 0; c < ColumnsIn(r); ++c)
            if (holds(c, r) && !held[Index(c, r)]) loose.push_back({c, r});
    return loose;
}

// Each loose cell keeps its colour while Falling, until FallEnded empties it. Its sound plays once
// per cell.
void TField::DropLoose() {
    for (const TPoint p : Loose()) {
        cells_[Index(p.X, p.Y)].State = TState::Falling;
        OwnSound("fall.wav");
        if (Hooks.Fall) Hooks.Fall(p.X, p.Y);
    }
}

// The flight flag is cleared first so Moving can reach zero. Bad input still runs Check, so queued
// garbage and Rest are not left stuck.
void TField::Place(std::int32_t column, std::int32_t row, std::int32_t colour) {
    shotFlying_ = false;
    if (!ValidCell(column, row) || !ValidColour(colour)) {
        Check();
        return;
    }
    // A cell falling out of the field is gone from it.
    if (cells_[Index(column, row)].State == TState::Falling) FallEnded(column, row);
    cells_[Index(column, row)] = {static_cast<std::int8_t>(colour), TState::Still};
    if (Hooks.Show) Hooks.Show(column, row);
    // A bomb blasts itself and every neighbouring bubble to empty. Otherwise a group of three or
    // more pops, and credit is earned only on my own field.
    if (colour == kBomb) {
        OwnSound("explode2.wav");
        Start(column, row, TAnimation::Blast, 0);
        for (const TPoint n : Neighbours(column, row))
            if (ValidCell(n.X, n.Y) && cells_[Index(n.X, n.Y)].Bubble()) Start(n.X, n.Y, TAnimation::Blast, 0);
        DropLoose();
    } else {
        OwnSound("stop.wav");
        const std::vector<TPoint> group = Group(column, row);
        if (group.size() >= 3) {
            if (Own) Credit += CreditFor(static_cast<std::int32_t>(group.size()));
            Sound("out.wav");
            for (const TPoint p : group) Start(p.X, p.Y, TAnimation::Pop, 0);
            DropLoose();
        }
    }
    // If nothing started moving, garbage placement and Rest happen right here.
    Check();
}

// A candidate is an empty, still cell above the last usable row. It must be in row 0 or touch a
// bubble above it; neighbours 2 and 3 are the row above.
std::vector<TPoint> TField::GarbageCells() const {
    std::vector<TPoint> cells;
    const std::int32_t rows = std::min(kRows, Geometry.UsableRows() - 1);
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < ColumnsIn(r); ++c) {
            const TCell& cell = cells_[Index(c, r)];
            if (cell.State != TState::Still || cell.Colour != 0) continue;
            bool under = r == 0;
            const std::array<TPoint, 6> n = Neighbours(c, r);
            for (std::size_t i = 2; i < 4 && !under; ++i) under = At(n[i].X, n[i].Y).Bubble();
            if (under) cells.push_back({c, r});
        }
    return cells;
}

// Invalid colours are dropped. Check places the garbage at once if the field is at rest.
void TField::AddGarbage(std::int32_t colour) {
    if (!ValidGarbage(colour)) return;
    Queue.push_back(colour);
    Check();
}

// Received garbage goes straight into the named cell as an appear animation, with any fall there
// ended first.
void TField::Appear(std::int32_t column, std::int32_t row, std::int32_t colour) {
    if (!ValidCell(column, row) || !ValidGarbage(colour)) return;
    if (cells_[Index(column, row)].State == TState::Falling) FallEnded(column, row);
    Start(column, row, TAnimation::Appear, colour);
}

void TField::FlashAll() {
    for (std::int32_t r = 0; r < kRows; ++r)
        for (std::int32_t c = 0; c < ColumnsIn(r); ++c)
            if (cells_[Index(c, r)].Bubble()) Start(c, r, TAnimation::Flash, cells_[Index(c, r)].Colour);
}

// An end for a cell that is not animating, such as a repeated end, is ignored.
void TField::AnimationEnded(std::int32_t column, std::int32_t row) {
    if (!ValidCell(column, row) || cells_[Index(column, row)].State != TState::Animating) return;
    cells_[Index(column, row)].State = TState::Still;
    if (Hooks.Show) Hooks.Show(column, row);
    Check();
}

// The colour is read before the cell is emptied. On my own running field it is sent as FallenCode,
// which is how fallen bubbles become the other field's garbage.
void TField::FallEnded(std::int32_t column, std::int32_t row) {
    if (!ValidCell(column, row) || cells_[Index(column, row)].State != TState::Falling) return;
    TCell& cell = cells_[Index(column, row)];
    const std::int32_t colour = cell.Colour;
    cell = {};
    if (Hooks.Show) Hooks.Show(column, row);
    if (Own && Running && Hooks.Send) Hooks.Send(Bytes(FallenCode, {colour}));
    Check();
}

void TField::Check() {
    // A check that garbage starts while it runs comes back here; the outer one goes on.
    if (checking_ > 0 || Moving() > 0) return;
    ++checking_;
    if (!Queue.empty()) {
        std::vector<TPoint> cells = GarbageCells();
        while (!Queue.empty() && !cells.empty()) {
            // Picks a random candidate, clamped in case Random goes out of range, or the first
            // when there is no Random. Each placement goes out as PlacedCode with colour, column
            // and row. Queued colours that find no cell stay queued.
            const std::int32_t pick =
                Random ? std::clamp(Random->Next(static_cast<std::int32_t>(cells.size())), 0,
                                    static_cast<std::int32_t>(cells.size()) - 1)
                       : 0;
            const TPoint p = cells[static_cast<std::size_t>(pick)];
            const std::int32_t colour = Queue.front();
            OwnSound("trash.wav");
            Start(p.X, p.Y, TAnimation::Appear, colour);
            if (Hooks.Send) Hooks.Send(Bytes(PlacedCode, {colour, p.X, p.Y}));
            Queue.erase(Queue.begin());
            cells.erase(cells.begin() + pick);
        }
    }
    --checking_;
    // Placing garbage starts animations, so Rest usually comes later from AnimationEnded.
    if (Moving() == 0 && Hooks.Rest) Hooks.Rest();
}

void TField::Settle() {
    // Forces every animation and fall to end, repeating because ending one can start more, such as
    // garbage appearing. It stops when only the flying shot is left, with a bound on the number of
    // rounds. Positions are gathered before ending them so state changes do not disturb the scan.
    for (std::int32_t round = 0; round < kRows * kColumns * 4 && Moving() > (shotFlying_ ? 1 : 0); ++round) {
        std::vector<TPoint> animating, falling;
        for (std::int32_t r = 0; r < kRows; ++r)
            for (std::int32_t c = 0; c < ColumnsIn(r); ++c) {
                const TState s = cells_[Index(c, r)].State;
                if (s == TState::Animating) animating.push_back({c, r});
                if (s == TState::Falling) falling.push_back({c, r});
            }
        for (const TPoint p : animating) AnimationEnded(p.X, p.Y);
        for (const TPoint p : falling) FallEnded(p.X, p.Y);
    }
}

// ---- TFlight -----------------------------------------------------------------------------

void TFlight::Start(TPoint start, std::int32_t aim, std::int32_t column, std::int32_t row) {
    // best_ starts at the maximum so the first step within reach records its distance.
    const TDirection d = Direction(aim);
    mover_ = {start.X, start.Y, d.Dx, d.Dy, 0, 0};
    column_ = column;
    row_ = row;
    best_ = std::numeric_limits<std::int64_t>::max();
    settled_ = false;
}

// Settles when the mover reaches the target's y or above. It also settles when, within a squared
// 2W² of the target (about 45 px for W = 32), the distance starts growing again, so it stops at
// its closest approach. Once settled, it stays settled.
bool TFlight::Step(const TGeometry& g) {
    if (settled_) return true;
    const TPoint target = g.Cell(column_, row_);
    const std::int64_t nearEnough = 2 * std::int64_t(g.W) * g.W;
    settled_ = mover_.Step(g.Left, g.Right(), g.W, [&] {
        if (mover_.Y <= target.Y) return true;
        const std::int64_t u = Squared(mover_.X - target.X, mover_.Y - target.Y);
        if (u > nearEnough) return false;
        if (u > best_) return true;
        best_ = u;
        return false;
    });
    return settled_;
}

// Runs a fresh flight to its end; the + 1 counts the settling step, and the count is capped at
// kMostSteps.
std::int32_t TFlight::Length(const TGeometry& geometry, TPoint start, std::int32_t aim, std::int32_t column,
                             std::int32_t row) {
    TFlight f;
    f.Start(start, aim, column, row);
    std::int32_t steps = 0;
    while (steps < kMostSteps && !f.Step(geometry)) ++steps;
    return steps + 1;
}

}  // namespace PuzzleModel
