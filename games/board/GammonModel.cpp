/*
 * Keeps a backgammon board with two colours of checkers, works out which moves the dice allow,
 * carries out drops and single moves with undo, and maps positions to screen coordinates. Points
 * holds one counter per position: white counts are stored as 1..kCheckers and black counts are
 * offset by kBlackBase. Each entry of Checkers carries its position and its 1-based place in its
 * stack, and Leave and Arrive keep the two in step. Move finding converts the board into the
 * mover's own numbering (TRel) and runs a memoised TSearch over it. ComputeMoves turns that search
 * into per-checker flags and firstSteps_, which DropBy, PlaySingle and QuickMove read; each of
 * them reruns ComputeMoves after a move succeeds. Own moves are logged in Record slots for Undo,
 * while ApplyMove and ApplyUndo replay the other side's moves.
 */
#include "games/board/GammonModel.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace GammonModel {

namespace {

// The position as the colour to move sees it: its own checkers travel from 0 (its bar) to
// 24 and off at 25 or beyond; the other colour's checkers are counted on the same numbers,
// its bar being 25. One generator then serves both colours.
struct TRel {
    // Me[q] is the mover's checker count at relative position q; Op uses the same numbering for
    // the opponent, so Op[25] is the opponent's bar.
    std::array<std::int8_t, 26> Me{};
    std::array<std::int8_t, 26> Op{};
    std::int8_t MeOff = 0;
    std::int8_t OpOff = 0;
    auto operator<=>(const TRel&) const = default;
    // Feeds every field to the hash in TPositionTable in a fixed order; a field left out here
    // would still take part in comparison, but keys differing only in it would always collide.
    template <typename F>
    void ForEachByte(F&& f) const {
        for (const std::int8_t c : Me) f(static_cast<std::uint8_t>(c));
        for (const std::int8_t c : Op) f(static_cast<std::uint8_t>(c));
        f(static_cast<std::uint8_t>(MeOff));
        f(static_cast<std::uint8_t>(OpOff));
    }
};

// One move found by LegalPlays: the source in the mover's numbering (0..24) and the die value
// (1..6), both small enough for int8.
struct TRelStep {
    std::int8_t Source = 0;
    std::int8_t Die = 0;
};

// Inverse of the mapping in Relative: for black, rel 0 (the mover's bar) is model 25 and rel 3 is
// model 22; applying it twice gives back the input.
std::int32_t ToModel(bool white, std::int32_t rel) { return white ? rel : 25 - rel; }

// Reverses the index for black so that both colours move upward; black on model 6 becomes rel 19,
// inside the mover's home range 19..24.
TRel Relative(const TBoardModel& b, bool white) {
    TRel r;
    for (std::int32_t p = 0; p <= 25; ++p) {
        const std::int32_t q = white ? p : 25 - p;
        r.Me[static_cast<std::size_t>(q)] = static_cast<std::int8_t>(b.CountAt(p, white));
        r.Op[static_cast<std::size_t>(q)] = static_cast<std::int8_t>(b.CountAt(p, !white));
    }
    r.MeOff = static_cast<std::int8_t>(b.OffOf(white));
    r.OpOff = static_cast<std::int8_t>(b.OffOf(!white));
    return r;
}

// True when nothing of the mover stands on 0..18, i.e. every checker left is on 19..24.
bool AllHomeRel(const TRel& r) {
    for (std::size_t q = 0; q <= 18; ++q)
        if (r.Me[q] > 0) return false;
    return true;
}

// Moves are onto a point holding fewer than two opponent checkers, or off the board once all are
// home. An exact bear-off (t == 25) is always allowed; an overshoot is allowed only with nothing
// on 19..s-1. Example: a checker on 22 with a 6 gives t = 28, legal only if 19, 20 and 21 are
// empty.
bool LegalRel(const TRel& r, std::int32_t s, std::int32_t d) {
    const auto su = static_cast<std::size_t>(s);
    if (r.Me[su] <= 0) return false;
    if (r.Me[0] > 0 && s != 0) return false;   // a checker on the bar enters first
    const std::int32_t t = s + d;
    if (t <= 24) return r.Op[static_cast<std::size_t>(t)] < 2;
    if (!AllHomeRel(r)) return false;
    if (t == 25) return true;
    // A larger die than needed bears off only the rearmost checker.
    for (std::int32_t q = 19; q < s; ++q)
        if (r.Me[static_cast<std::size_t>(q)] > 0) return false;
    return true;
}

// Applies the move without checks, so the caller must have had LegalRel return true. A lone
// opponent checker on the target is moved to Op[25], the opponent's bar in this numbering.
void ApplyRel(TRel& r, std::int32_t s, std::int32_t d) {
    --r.Me[static_cast<std::size_t>(s)];
    const std::int32_t t = s + d;
    if (t >= 25) {
        ++r.MeOff;
        return;
    }
    const auto tu = static_cast<std::size_t>(t);
    if (r.Op[tu] == 1) {
        r.Op[tu] = 0;
        ++r.Op[25];
    }
    ++r.Me[tu];
}

// The dice left on the board as values, in slot order.
std::vector<std::int32_t> DiceValues(const TBoardModel& b) {
    std::vector<std::int32_t> v;
    // Dice slots run from 1 to 4; slot 0 is never read.
    for (std::size_t i = 1; i <= 4; ++i)
        if (ValidDie(b.Dice[i])) v.push_back(b.Dice[i]);
    return v;
}

// A position in the search: the board as the mover sees it and the dice left per value.
struct TNode {
    TRel R;
    // Left[v] counts the dice of value v still to play (index 0 unused); Remaining is their sum.
    std::array<std::int8_t, 7> Left{};
    std::int32_t Remaining = 0;
    auto operator<=>(const TNode&) const = default;
    template <typename F>
    void ForEachByte(F&& f) const {
        R.ForEachByte(f);
        for (const std::int8_t c : Left) f(static_cast<std::uint8_t>(c));
        f(static_cast<std::uint8_t>(Remaining));
    }
};

// Positions met in one search, kept in one open-addressed table: a double over many open
// points reaches thousands of them, and a tree node per position cost more than the search.
template <typename Key, typename Value>
class TPositionTable {
public:
    // The value stored for a key, or nullptr.
    const Value* Find(const Key& k) const {
        // A table with no Insert yet has no slots, and the mask below would be meaningless.
        if (slots_.empty()) return nullptr;
        // Linear probing with a mask; the slot count is always a power of two (64, then doubled).
        // The loop ends because the table is never more than half full, so an unused slot is
        // always met.
        for (std::size_t i = Hash(k) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const TSlot& s = slots_[i];
            if (!s.Used) return nullptr;
            if (s.K == k) return &s.V;
        }
    }
    // Stores the key with its value unless it is there already; true when it was new.
    bool Insert(const Key& k, const Value& v) {
        // Keeps the load at most one half: 64 slots take 32 keys, and the 33rd insert doubles the
        // table to 128. The first insert on an empty table creates the 64 slots.
        if (2 * (count_ + 1) > slots_.size()) Grow();
        for (std::size_t i = Hash(k) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            TSlot& s = slots_[i];
            if (!s.Used) {
                // Entries are never removed, so probe chains are never broken.
                s = {k, v, true};
                ++count_;
                return true;
            }
            if (s.K == k) return false;
        }
    }

private:
    struct TSlot {
        Key K{};
        Value V{};
        bool Used = false;
    };
    static std::size_t Hash(const Key& k) {
        // Mixes each key byte in by xor then multiply, then folds the high bits down, since only
        // the low bits choose the slot.
        std::uint64_t h = 1469598103934665603ull;
        k.ForEachByte([&](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; });
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    // Rehashes into twice the slots. Reinserting cannot trigger Grow again: the old count was at
    // most half the old size, which is a quarter of the new size.
    void Grow() {
        std::vector<TSlot> old(std::max<std::size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        count_ = 0;
        for (const TSlot& s : old)
            if (s.Used) Insert(s.K, s.V);
    }
    std::vector<TSlot> slots_;
    std::size_t count_ = 0;
};


// Copies the node with one move applied and that die spent; legality is the caller's job.
TNode Child(const TNode& n, std::int32_t s, std::int32_t v) {
    TNode c = n;
    ApplyRel(c.R, s, v);
    --c.Left[static_cast<std::size_t>(v)];
    --c.Remaining;
    return c;
}

// The plays of the rules from one position: the most dice any sequence of single moves uses
// (a sequence that bears off the mover's last checker counts as using them all); with two
// different dice of which only one can be used, the higher one when it can be. Each
// position reached is searched once, so a double over many open points stays cheap.
class TSearch {
public:
    // Fills Left from the dice and computes most_ over the whole turn, then applies the higher-die
    // rule through allowed_.
    TSearch(const TRel& r, const std::vector<std::int32_t>& dice) {
        root_.R = r;
        for (const std::int32_t d : dice) ++root_.Left[static_cast<std::size_t>(d)];
        root_.Remaining = static_cast<std::int32_t>(dice.size());
        std::int32_t distinct = 0, high = 0;
        for (std::int32_t v = 1; v <= 6; ++v)
            if (root_.Left[static_cast<std::size_t>(v)] > 0) {
                ++distinct;
                high = v;
            }
        most_ = Most(root_);
        allowed_.fill(true);
        // Example: dice 5 and 2 where no sequence uses both. If some 5 is legal at the root, only
        // 5 is allowed for the first move; if no 5 plays, allowed_ stays all true and the 2 is
        // taken.
        if (distinct == 2 && most_ == 1) {
            bool highPlays = false;
            for (std::int32_t s = 0; s <= 24 && !highPlays; ++s) highPlays = LegalRel(r, s, high);
            if (highPlays)
                for (std::int32_t v = 1; v <= 6; ++v) allowed_[static_cast<std::size_t>(v)] = v == high;
        }
    }

    const TNode& Root() const { return root_; }
    std::int32_t MostDice() const { return most_; }

    // The most dice still usable from a position.
    std::int32_t Most(const TNode& n) {
        // Once the mover has borne off every checker, all remaining dice count as used, so a play
        // that finishes the game ties with plays that spend every die.
        if (n.R.MeOff >= kCheckers) return n.Remaining;
        if (n.Remaining == 0) return 0;
        // The memo is keyed on the whole node, dice left included, so the same board with
        // different dice is searched separately.
        if (const std::int32_t* known = memo_.Find(n)) return *known;
        std::int32_t best = 0;
        // Tries high dice first and stops as soon as best equals Remaining, since no play can use
        // more.
        for (std::int32_t v = 6; v >= 1 && best < n.Remaining; --v) {
            if (n.Left[static_cast<std::size_t>(v)] == 0) continue;
            for (std::int32_t s = 0; s <= 24 && best < n.Remaining; ++s)
                if (LegalRel(n.R, s, v)) best = std::max(best, 1 + Most(Child(n, s, v)));
        }
        memo_.Insert(n, best);
        return best;
    }

    // Whether the single move (s, v) from a position Depth moves into the turn continues
    // some play of the rules.
    bool Continues(const TNode& n, std::int32_t depth, std::int32_t s, std::int32_t v) {
        // A move continues a play only if its die is left, it is legal, the first move obeys
        // allowed_, and the rest still reaches most_. Example: with most_ 2 at depth 0, a child
        // whose Most is 1 gives 0+1+1 = 2 and continues; a child with Most 0 gives 1 and is
        // rejected.
        if (n.Left[static_cast<std::size_t>(v)] == 0 || !LegalRel(n.R, s, v)) return false;
        if (depth == 0 && !allowed_[static_cast<std::size_t>(v)]) return false;
        return depth + 1 + Most(Child(n, s, v)) == most_;
    }

private:
    TNode root_;
    std::int32_t most_ = 0;
    std::array<bool, 7> allowed_{};
    TPositionTable<TNode, std::int32_t> memo_;
};

// Layout lists may be short; any missing field reads as 0.
std::int32_t FieldOr0(std::span<const std::int32_t> f, std::size_t i) { return i < f.size() ? f[i] : 0; }

}  // namespace

// ---- record ----------------------------------------------------------------------------

void TMoveRecord::Clear() {
    // Zero distance marks a free record slot, and a Hit of -1 means nothing was hit.
    Distance.fill(0);
    Index.fill(0);
    Target.fill(0);
    Source.fill(0);
    Hit.fill(-1);
}

bool TMoveRecord::Empty() const {
    for (std::size_t i = 1; i <= 4; ++i)
        if (Distance[i] != 0) return false;
    return true;
}

std::array<std::int32_t, 4> TUndoResult::WireValues() const {
    // The checker becomes its 1-based index within its colour; target, source and hit are shifted
    // by two, so a hit of -1 (none) goes out as 1.
    return {(Checker % kCheckers) + 1, Target + 2, Source + 2, Hit + 2};
}

// ---- geometry --------------------------------------------------------------------------

TGeometry TGeometry::FromLayout(std::span<const std::int32_t> board, std::span<const std::int32_t> takeout,
                                std::int32_t brickWidth, std::int32_t brickHeight, std::int32_t upWidth,
                                std::int32_t upHeight) {
    TGeometry g;
    // Board fields are read in the order left x, top y, right x, right top y, width, height, stack
    // height; a short list leaves the later fields zero.
    g.LeftX = FieldOr0(board, 0);
    g.TopY = FieldOr0(board, 1);
    g.RightX = FieldOr0(board, 2);
    g.RightTopY = FieldOr0(board, 3);
    g.Width = FieldOr0(board, 4);
    g.Height = FieldOr0(board, 5);
    g.StackHeight = FieldOr0(board, 6);
    g.TakeoutX = FieldOr0(takeout, 0);
    g.TakeoutWidth = FieldOr0(takeout, 1);
    g.TakeoutMargin = FieldOr0(takeout, 2);
    g.BrickWidth = brickWidth;
    g.BrickHeight = brickHeight;
    g.UpWidth = upWidth;
    g.UpHeight = upHeight;
    return g;
}

namespace {
// The column of a point: its half's left edge and the column within the half.
void Column(const TGeometry& g, std::int32_t p, std::int32_t& base, std::int32_t& c) {
    // Points 1..6 sit in the right half from column 5 down to 0 (point 1 is column 5), 7..12 in
    // the left half likewise, 13..18 left from column 0 up, and 19..24 right from column 0 up.
    if (p <= 6) {
        base = g.RightX;
        c = 6 - p;
    } else if (p <= 12) {
        base = g.LeftX;
        c = 12 - p;
    } else if (p <= 18) {
        base = g.LeftX;
        c = p - 13;
    } else {
        base = g.RightX;
        c = p - 19;
    }
}
}  // namespace

std::int32_t TGeometry::PointX(std::int32_t pos) const {
    // Both bars are centred between LeftX and RightRight(); positions outside 1..24 (off) go to
    // the takeout column. A point's checker is centred within its column.
    if (pos == kWhiteBar || pos == kBlackBar) return LeftX + (RightRight() - LeftX) / 2 - BrickWidth / 2;
    if (pos < 1 || pos > 24) return TakeoutX;
    std::int32_t base = 0, c = 0;
    Column(*this, pos, base, c);
    const std::int32_t pw = PointWidth();
    return base + c * pw + (pw - BrickWidth) / 2;
}

std::int32_t TGeometry::SlotY(std::int32_t pos, std::int32_t slot, std::int32_t count, bool ownWhite) const {
    std::int32_t spacing = BrickHeight;
    // Stacks squeeze when they would overflow: with StackHeight 200, BrickHeight 40 and 5
    // checkers, spacing is min(40, 160 / 5) = 32.
    if (count > 0) spacing = std::min(spacing, (StackHeight - BrickHeight) / count);
    const std::int32_t o = slot * spacing;
    if (pos == kWhiteBar || pos == kBlackBar) {
        // The mover's own bar stacks upward, ending at TopY + StackHeight; the other bar stacks
        // downward from Bottom() - StackHeight.
        const bool ownBar = (pos == kWhiteBar) == ownWhite;
        return ownBar ? TopY + StackHeight - o - BrickHeight : Bottom() - StackHeight + o;
    }
    // When own is white, points 1..12 hang from the top edge and 13..24 stand on the bottom; for
    // black the halves swap.
    const bool hangs = ownWhite ? (pos >= 1 && pos <= 12) : (pos >= 13 && pos <= 24);
    return hangs ? TopY + o : Bottom() - o - BrickHeight;
}

TPoint TGeometry::TrayPos(bool own, std::int32_t n) const {
    // n is 0-based; the own tray fills upward from the bottom margin, and the other tray fills
    // downward from the top.
    if (own) return {TakeoutX, Bottom() - TakeoutMargin - (n + 1) * UpHeight};
    return {TakeoutX, TopY + TakeoutMargin + n * UpHeight};
}

std::int32_t TGeometry::PointAt(std::int32_t x, std::int32_t y, bool ownWhite, bool ownOnBar) const {
    const std::int32_t pw = PointWidth();
    // An unset layout gives no hit instead of dividing by zero below.
    if (pw <= 0 || Height <= 0) return -1;
    // The gap between the halves is hit-tested only while an own checker is on the bar. The upper
    // half gives the own bar; the lower half gives the other bar, because kWhiteBar + kBlackBar -
    // ownBar swaps the two.
    if (ownOnBar && x >= LeftRight() && x < RightX) {
        if (y < TopY || y >= Bottom()) return -1;
        const bool upper = (y - TopY) * 2 / Height == 0;
        const std::int32_t ownBar = ownWhite ? kWhiteBar : kBlackBar;
        return upper ? ownBar : kWhiteBar + kBlackBar - ownBar;
    }
    std::int32_t c = 0, top = 0;
    if (x >= LeftX && x < LeftRight()) {
        // The clamp puts leftover pixels at a half's right edge into the last column.
        c = std::min((x - LeftX) / pw, 5);
        top = TopY;
    } else if (x >= RightX && x < RightRight()) {
        c = std::min((x - RightX) / pw, 5) + 6;
        top = RightTopY;
    } else {
        return -1;
    }
    if (y < top || y >= top + Height) return -1;
    const bool lower = (y - top) * 2 / Height == 1;
    // Trace for ownWhite: upper half, column 0 gives 12 - 0 = 12, matching Column(12) = left half,
    // column 0; lower half gives 13; right half column 6 upper gives 6.
    return (lower == ownWhite) ? c + 13 : 12 - c;
}

TAnchor TGeometry::SmallDiceAnchor(std::int32_t target, bool ownWhite) const {
    TAnchor a;
    // A bear-off target anchors just below the takeout tray.
    if (target < 1 || target > 24) {
        a.X = TakeoutX;
        a.Width = TakeoutWidth;
        a.Y = Bottom();
        a.Tray = true;
        return a;
    }
    std::int32_t base = 0, c = 0;
    Column(*this, target, base, c);
    a.X = base + c * PointWidth();
    a.Width = PointWidth();
    // The anchor sits on the edge where the target point hangs, matching SlotY.
    a.Top = ownWhite ? target <= 12 : target >= 13;
    a.Y = a.Top ? TopY : Bottom();
    return a;
}

// ---- the board -------------------------------------------------------------------------

TBoardModel::TBoardModel() {
    // The board ends at the starting position with no dice and an empty record.
    Record.Clear();
    Clear();
    StartPosition();
}

void TBoardModel::Clear() {
    Points.fill(0);
    // The first kCheckers entries are white. All start off, with StackIndex 1..kCheckers matching
    // the full off counts, so Leave's tray renumbering stays consistent.
    for (std::int32_t i = 0; i < 2 * kCheckers; ++i) {
        TChecker& c = Checkers[static_cast<std::size_t>(i)];
        c = TChecker{};
        c.White = i < kCheckers;
        c.Index = i % kCheckers;
        c.Pos = kOff;
        c.StackIndex = c.Index + 1;
    }
    OffWhite = OffBlack = kCheckers;
    bothOrders_.fill(0);
}

void TBoardModel::StartPosition() {
    Clear();
    struct TStart {
        std::int32_t From, To, Pos;
    };
    // White stacks 2 on 1, 5 on 12, 3 on 17 and 5 on 19. Each black point is 25 minus a white one:
    // 5 on 6, 3 on 8, 5 on 13 and 2 on 24.
    constexpr TStart white[] = {{0, 1, 1}, {2, 6, 12}, {7, 9, 17}, {10, 14, 19}};
    constexpr TStart black[] = {{0, 4, 6}, {5, 7, 8}, {8, 12, 13}, {13, 14, 24}};
    for (const TStart& s : white)
        for (std::int32_t i = s.From; i <= s.To; ++i) Place(true, i, s.Pos);
    for (const TStart& s : black)
        for (std::int32_t i = s.From; i <= s.To; ++i) Place(false, i, s.Pos);
    Dice.fill(0);
    Record.Clear();
}

void TBoardModel::Leave(std::int32_t checker) {
    TChecker& c = Checkers[static_cast<std::size_t>(checker)];
    // Leaving the tray closes the gap in the tray numbering above this checker.
    if (c.Pos == kOff) {
        std::int32_t& off = c.White ? OffWhite : OffBlack;
        for (TChecker& o : Checkers)
            if (o.White == c.White && o.Pos == kOff && o.StackIndex > c.StackIndex) --o.StackIndex;
        --off;
    } else {
        std::int32_t& p = Points[static_cast<std::size_t>(c.Pos)];
        --p;
        // A black counter falling to kBlackBase means the point is empty, so it is reset to 0 and
        // reads empty for both colours.
        if (p == kBlackBase) p = 0;
        // Those above it move down one, so the top of a point is always found by its counter
        // even when a checker leaves from inside a stack.
        for (TChecker& o : Checkers)
            if (&o != &c && o.Pos == c.Pos && o.StackIndex > c.StackIndex) --o.StackIndex;
    }
    c.Pos = kOff;
    c.StackIndex = 0;
}

void TBoardModel::Arrive(std::int32_t checker, std::int32_t pos) {
    TChecker& c = Checkers[static_cast<std::size_t>(checker)];
    std::int32_t& p = Points[static_cast<std::size_t>(pos)];
    // An empty point takes on the arriving colour's encoding. The caller must first clear any
    // other-colour checker (MoveBy sends a hit to the bar). StackIndex copies the counter, so
    // black's includes kBlackBase.
    if (!c.White && p == 0) p = kBlackBase;
    if (c.White && p == kBlackBase) p = 0;
    ++p;
    c.Pos = pos;
    c.StackIndex = p;
}

bool TBoardModel::Place(bool white, std::int32_t index, std::int32_t pos) {
    // Refuses bad indices or positions, the other colour's bar, and any point the other colour
    // occupies; placing off the board is always allowed.
    if (!ValidCheckerIndex(index) || (pos != kOff && !ValidPosition(pos))) return false;
    if (pos != kOff) {
        if (pos == (white ? kBlackBar : kWhiteBar)) return false;
        if (CountAt(pos, !white) > 0) return false;
    }
    const std::int32_t id = CheckerId(white, index);
    Leave(id);
    if (pos == kOff) {
        std::int32_t& off = white ? OffWhite : OffBlack;
        ++off;
        // Goes onto the top of its tray.
        Checkers[static_cast<std::size_t>(id)].StackIndex = off;
    } else {
        Arrive(id, pos);
    }
    return true;
}

bool TBoardModel::OnBarOf(bool white) const {
    // Black bar counts are stored above kBlackBase.
    return white ? Points[kWhiteBar] > 0 : Points[kBlackBar] > kBlackBase;
}

bool TBoardModel::AllHomeOf(bool white) const {
    for (const TChecker& c : Checkers) {
        if (c.White != white || c.Pos == kOff) continue;
        // Off checkers never count against being home; white needs positions 19 and up, black 6
        // and down.
        if (white ? c.Pos < 19 : c.Pos > 6) return false;
    }
    return true;
}

std::int32_t TBoardModel::FindChecker(std::int32_t pos, std::int32_t stackIndex) const {
    for (std::size_t i = 0; i < Checkers.size(); ++i)
        if (Checkers[i].Pos == pos && Checkers[i].StackIndex == stackIndex) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TBoardModel::TopChecker(std::int32_t pos, bool white) const {
    if (!ValidPosition(pos) || CountAt(pos, white) == 0) return -1;
    // The top of a stack has StackIndex equal to the point's counter, kBlackBase included for
    // black.
    const std::int32_t id = FindChecker(pos, Points[static_cast<std::size_t>(pos)]);
    return id >= 0 && Checkers[static_cast<std::size_t>(id)].White == white ? id : -1;
}

std::int32_t TBoardModel::CountAt(std::int32_t pos, bool white) const {
    if (!ValidPosition(pos)) return 0;
    const std::int32_t v = Points[static_cast<std::size_t>(pos)];
    // White reads as 1..kCheckers and black as anything above kBlackBase; the other colour's value
    // reads as 0.
    if (white) return v >= 1 && v <= kCheckers ? v : 0;
    return v > kBlackBase ? v - kBlackBase : 0;
}

std::int32_t TBoardModel::CountOf(std::int32_t pos, bool white) const {
    // Only board points 1..24 are counted; bars and off give 0.
    return pos >= 1 && pos <= 24 ? CountAt(pos, white) : 0;
}

std::int32_t TBoardModel::Height(std::int32_t pos) const { return CountAt(pos, true) + CountAt(pos, false); }

void TBoardModel::SetDice(std::int32_t d1, std::int32_t d2) {
    Dice.fill(0);
    Dice[1] = ValidDie(d1) ? d1 : 0;
    Dice[2] = ValidDie(d2) ? d2 : 0;
    // An invalid die becomes 0; a double fills all four slots.
    if (Dice[1] != 0 && Dice[1] == Dice[2]) Dice[3] = Dice[4] = Dice[1];
}

bool TBoardModel::IsDouble() const {
    std::int32_t v = 0;
    std::int32_t n = 0;
    for (std::size_t i = 1; i <= 4; ++i) {
        if (Dice[i] == 0) continue;
        if (v != 0 && Dice[i] != v) return false;
        v = Dice[i];
        ++n;
    }
    // Example: a lone die in slot 1 is not a double, but a lone die left in slot 3 or 4 is, since
    // only doubles fill those slots.
    return n > 1 || Dice[3] != 0 || Dice[4] != 0;
}

// A per-checker check that ignores the bar-first rule and the whole-turn dice rules of TSearch.
bool TBoardModel::CanMoveBy(std::int32_t checker, std::int32_t die) const {
    if (checker < 0 || checker >= 2 * kCheckers || !ValidDie(die)) return false;
    const TChecker& c = Checkers[static_cast<std::size_t>(checker)];
    if (c.Pos == kOff) return false;
    const std::int32_t t = c.White ? c.Pos + die : c.Pos - die;
    if (t < 1 || t > 24) {
        if (!AllHomeOf(c.White)) return false;
        // An overshoot needs no own checker farther from home: white on 22 with a 5 reaches 27,
        // legal only if no white checker stands below 22.
        if (t != (c.White ? 25 : 0)) {
            for (const TChecker& o : Checkers)
                if (o.White == c.White && o.Pos != kOff && (c.White ? o.Pos < c.Pos : o.Pos > c.Pos)) return false;
        }
        return true;
    }
    return CountOf(t, !c.White) < 2;
}

bool TBoardModel::CanMove(std::int32_t checker, std::int32_t i) const {
    if (i < 1 || i > 4) return false;
    return CanMoveBy(checker, Dice[static_cast<std::size_t>(i)]);
}

bool TBoardModel::AnyCanMove(std::int32_t d) const {
    for (std::int32_t i = 0; i < kCheckers; ++i)
        if (CanMoveBy(CheckerId(OwnWhite, i), d)) return true;
    return false;
}

void TBoardModel::ClearFlags() {
    for (TChecker& c : Checkers) c.Can1 = c.Can2 = c.CanBoth = c.Can3 = c.Can4 = c.BearsOff = false;
    bothOrders_.fill(0);
    firstSteps_ = {};
}

void TBoardModel::ComputeMoves() {
    ClearFlags();
    const std::vector<std::int32_t> dice = DiceValues(*this);
    // With no dice left, every flag stays cleared.
    if (dice.empty()) return;
    const bool white = OwnWhite;
    TSearch search(Relative(*this, white), dice);
    const TNode& root = search.Root();
    const bool dbl = IsDouble();
    const std::int32_t d1 = Dice[1], d2 = Dice[2];

    // What the plays allow, per source in the mover's numbering.
    std::array<std::array<bool, 7>, 26> first{};
    // chain[s] is the longest run that one checker from relative s can make with a double while
    // staying inside a play of the rules.
    std::array<std::int32_t, 26> chain{};
    for (std::int32_t s0 = 0; s0 <= 24; ++s0) {
        for (std::int32_t v0 = 1; v0 <= 6; ++v0) {
            // Depth 0 applies the whole-turn rules, including the higher-die restriction.
            if (!search.Continues(root, 0, s0, v0)) continue;
            first[static_cast<std::size_t>(s0)][static_cast<std::size_t>(v0)] = true;
            firstSteps_[static_cast<std::size_t>(ToModel(white, s0))][static_cast<std::size_t>(v0)] = true;
            // The same checker going on from where the first move put it.
            TNode at = Child(root, s0, v0);
            std::int32_t pos = s0 + v0;
            if (dbl) {
                std::int32_t n = 1;
                // For a double, the same checker keeps stepping by v0 while each further step
                // still continues a play; n counts its moves.
                while (pos < 25 && search.Continues(at, n, pos, v0)) {
                    at = Child(at, pos, v0);
                    pos += v0;
                    ++n;
                }
                chain[static_cast<std::size_t>(s0)] = std::max(chain[static_cast<std::size_t>(s0)], n);
            } else if (pos < 25) {
                for (std::int32_t w = 1; w <= 6; ++w)
                    if (w != v0 && search.Continues(at, 1, pos, w)) {
                        const std::int32_t q = ToModel(white, s0);
                        bothOrders_[static_cast<std::size_t>(q)] |= static_cast<std::uint8_t>(v0 == d1 ? 1 : 2);
                    }
            }
        }
    }
    // The number of dice slots left caps how many moves CanBoth, Can3 and Can4 may combine.
    std::int32_t left = 0;
    for (std::size_t i = 1; i <= 4; ++i)
        if (Dice[i] != 0) ++left;

    for (TChecker& c : Checkers) {
        if (c.White != white || c.Pos == kOff) continue;
        const std::int32_t s = white ? c.Pos : 25 - c.Pos;
        const auto su = static_cast<std::size_t>(s);
        c.Can1 = ValidDie(d1) && first[su][static_cast<std::size_t>(d1)];
        c.Can2 = ValidDie(d2) && first[su][static_cast<std::size_t>(d2)];
        if (dbl) {
            const bool two = ValidDie(d1) && ValidDie(d2);
            // Requires slots 1 and 2 to be set; ConsumeSingle empties slots 4 and 3 first, so
            // these stay set until only two dice remain.
            c.CanBoth = two && left >= 2 && chain[su] >= 2;
            c.Can3 = two && left >= 3 && chain[su] >= 3;
            c.Can4 = two && left >= 4 && chain[su] >= 4;
        } else {
            // A checker that one die alone bears off offers no combined move: dropped on the
            // tray it would spend both dice.
            c.CanBoth = ValidDie(d1) && ValidDie(d2) && bothOrders_[static_cast<std::size_t>(c.Pos)] != 0 &&
                        s + d1 < 25 && s + d2 < 25;
        }
        // Either die bears it off: die 1 is the one offered.
        if (c.Can1 && c.Can2 && s + d1 >= 25 && s + d2 >= 25) c.Can2 = false;
        // A checker bears off if any flagged move from relative s reaches 25 or beyond.
        c.BearsOff = (c.Can1 && s + d1 >= 25) || (c.Can2 && s + d2 >= 25) || (c.CanBoth && s + d1 + d2 >= 25) ||
                     (c.Can3 && s + 3 * d1 >= 25) || (c.Can4 && s + 4 * d1 >= 25);
    }
    if (dbl) bothOrders_.fill(0);
}

bool TBoardModel::HasMove() {
    // Refreshes every flag as a side effect; only Can1 and Can2 are tested, because any play
    // starts with a single die.
    ComputeMoves();
    for (std::int32_t i = 0; i < kCheckers; ++i) {
        const TChecker& c = OwnChecker(i);
        if (c.Can1 || c.Can2) return true;
    }
    return false;
}

bool TBoardModel::TurnOver() { return !DiceLeft() || !HasMove(); }

// Makes no legality check, so callers validate first. Own moves go into the first free record
// slot; the other side's always go into slot 1. The distance a is signed by colour.
TStep TBoardModel::MoveBy(std::int32_t checker, std::int32_t m, bool own) {
    TStep step;
    if (checker < 0 || checker >= 2 * kCheckers || m <= 0) return step;
    TChecker& c = Checkers[static_cast<std::size_t>(checker)];
    if (c.Pos == kOff) return step;
    const std::int32_t a = c.White ? m : -m;
    const std::int32_t source = c.Pos;
    std::int32_t target = source + a;
    std::size_t slot = 0;
    if (own) {
        for (std::size_t i = 1; i <= 4 && slot == 0; ++i)
            if (Record.Distance[i] == 0) slot = i;
    } else {
        slot = 1;
    }
    // Any target beyond 1..24 means bearing off.
    const bool off = target < 1 || target > 24;
    if (off) target = kOff;
    if (slot != 0) {
        Record.Distance[slot] = a;
        Record.Index[slot] = c.Index;
        Record.Target[slot] = target;
        Record.Source[slot] = source;
        Record.Hit[slot] = -1;
    }
    step = {checker, source, a, target, -1};
    Leave(checker);
    if (off) {
        std::int32_t& n = c.White ? OffWhite : OffBlack;
        ++n;
        c.StackIndex = n;
        return step;
    }
    // The counter value of a point holding exactly one opponent checker.
    const std::int32_t blot = c.White ? kBlackBase + 1 : 1;
    if (Points[static_cast<std::size_t>(target)] == blot) {
        // The hit checker goes to the bar before Arrive, so the point's counter empties and Arrive
        // switches it to the mover's encoding.
        const std::int32_t hit = TopChecker(target, !c.White);
        if (hit >= 0) {
            SendToBar(hit);
            // Recorded as an index within the hit colour.
            step.Hit = hit % kCheckers;
            if (slot != 0) Record.Hit[slot] = step.Hit;
        }
    }
    Arrive(checker, target);
    return step;
}

void TBoardModel::SendToBar(std::int32_t checker) {
    if (checker < 0 || checker >= 2 * kCheckers) return;
    const bool white = Checkers[static_cast<std::size_t>(checker)].White;
    Leave(checker);
    Arrive(checker, white ? kWhiteBar : kBlackBar);
}

void TBoardModel::BearOff(std::int32_t checker) {
    if (checker < 0 || checker >= 2 * kCheckers) return;
    TChecker& c = Checkers[static_cast<std::size_t>(checker)];
    if (c.Pos == kOff) return;
    Leave(checker);
    std::int32_t& n = c.White ? OffWhite : OffBlack;
    ++n;
    c.StackIndex = n;
}

// Clears slot 4, then 3, before the given slot, so during a double slots 1 and 2 stay set, as
// ComputeMoves's combined flags need.
void TBoardModel::ConsumeSingle(std::int32_t m, std::int32_t slot) {
    if (Dice[4] == m)
        Dice[4] = 0;
    else if (Dice[3] == m)
        Dice[3] = 0;
    else
        Dice[static_cast<std::size_t>(slot)] = 0;
}

std::vector<TStep> TBoardModel::Drop(std::int32_t checker, std::int32_t hover) {
    if (checker < 0 || checker >= 2 * kCheckers) return {};
    const TChecker& c = Checkers[static_cast<std::size_t>(checker)];
    if (c.Pos == kOff) return {};
    // A hover of -1 means the checker was dropped outside the board, handled as a bear-off or
    // combined move.
    if (hover == -1) return DropBy(checker, 0, true);
    return DropBy(checker, hover - c.Pos, false);
}

std::vector<TStep> TBoardModel::DropBy(std::int32_t checker, std::int32_t distance, bool asOutside) {
    std::vector<TStep> steps;
    if (checker < 0 || checker >= 2 * kCheckers) return steps;
    // Taken by value, because MoveBy changes the stored checker while the original position is
    // still needed below.
    const TChecker c = Checkers[static_cast<std::size_t>(checker)];
    // Relies on the flags from the last ComputeMoves.
    if (c.White != OwnWhite || c.Pos == kOff || !c.AnyFlag()) return steps;
    const std::int32_t d1 = Dice[1], d2 = Dice[2];
    const std::int32_t dir = c.White ? 1 : -1;
    const auto beyond = [&](std::int32_t m) {
        const std::int32_t t = c.Pos + dir * m;
        return t < 1 || t > 24;
    };
    std::int32_t a = distance;
    // An outside drop takes the longest combined move flagged, or a single die only when it
    // carries the checker off.
    if (asOutside) {
        if (c.Can4)
            a = 4 * d1;
        else if (c.Can3)
            a = 3 * d1;
        else if (c.CanBoth)
            a = d1 + d2;
        else if (c.Can1 && beyond(d1))
            a = d1;
        else if (c.Can2 && beyond(d2))
            a = d2;
        else
            a = 0;
        a *= dir;
    }
    // The move must go in the colour's direction, except an outside drop of a checker that bears
    // off.
    const bool ourWay = dir * a > 0;
    if (!ourWay && !(c.BearsOff && asOutside)) return steps;
    // A drop on a point the opponent holds with two or more is refused.
    if (!asOutside && CountOf(c.Pos + a, !c.White) >= 2) return steps;
    const std::int32_t m = std::abs(a);
    if (m == 0) return steps;

    // A drop matching one die is a single move; die 1 is checked before die 2.
    if (c.Can1 && m == d1) {
        steps.push_back(MoveBy(checker, m, true));
        ConsumeSingle(m, 1);
    } else if (c.Can2 && m == d2) {
        steps.push_back(MoveBy(checker, m, true));
        ConsumeSingle(m, 2);
    } else {
        // A combined move starts from the bar only with the last checker there.
        const bool onOwnBar = c.Pos == (c.White ? kWhiteBar : kBlackBar);
        if (onOwnBar && CountAt(c.Pos, c.White) > 1) return steps;
        const bool dbl = IsDouble();
        if (!dbl && c.CanBoth && m == d1 + d2) {
            // f and g are the opponent counts on the two possible intermediate points. Example:
            // white on 5 with 3 and 4, a lone black on 9, and bit 2 set: the checker plays 4
            // (hitting) and then 3.
            const std::int32_t f = CountOf(c.Pos + dir * d1, !c.White);
            const std::int32_t g = CountOf(c.Pos + dir * d2, !c.White);
            const std::uint8_t orders = bothOrders_[static_cast<std::size_t>(c.Pos)];
            const bool oneFirst = (orders & 1) != 0, twoFirst = (orders & 2) != 0;
            // A hit on the way first, then an open point; among the orders the rules allow.
            std::int32_t firstDie = 0;
            if (f == 1 && oneFirst)
                firstDie = d1;
            else if (g == 1 && twoFirst)
                firstDie = d2;
            else if (f == 0 && oneFirst)
                firstDie = d1;
            else if (g == 0 && twoFirst)
                firstDie = d2;
            if (firstDie == 0) return steps;
            steps.push_back(MoveBy(checker, firstDie, true));
            steps.push_back(MoveBy(checker, firstDie == d1 ? d2 : d1, true));
            // Empties the two dice slots just used.
            if (Dice[4] != 0 && Dice[4] == Dice[1]) {
                Dice[3] = Dice[4] = 0;
            } else if (Dice[3] != 0 && Dice[3] == Dice[1]) {
                Dice[2] = Dice[3] = 0;
            } else {
                Dice[1] = Dice[2] = 0;
            }
        } else if (dbl && ((c.CanBoth && m == 2 * d1) || (c.Can3 && m == 3 * d1) || (c.Can4 && m == 4 * d1))) {
            // n is the number of steps the double spends; every intermediate and final point must
            // be open before anything moves.
            const std::int32_t n = m / d1;
            for (std::int32_t k = 1; k <= n; ++k) {
                const std::int32_t t = c.Pos + dir * k * d1;
                if (CountOf(t, !c.White) >= 2) return steps;
            }
            for (std::int32_t k = 1; k <= n; ++k) steps.push_back(MoveBy(checker, d1, true));
            // Clears n slots from the top down, as ConsumeSingle would: with four dice, a two-step
            // move clears slots 4 and 3.
            if (n == 2) {
                if (Dice[4] != 0 && Dice[4] == Dice[1])
                    Dice[3] = Dice[4] = 0;
                else if (Dice[3] != 0 && Dice[3] == Dice[1])
                    Dice[2] = Dice[3] = 0;
                else
                    Dice[1] = Dice[2] = 0;
            } else if (n == 3) {
                if (Dice[4] != 0 && Dice[4] == Dice[1])
                    Dice[4] = Dice[3] = Dice[2] = 0;
                else
                    Dice[3] = Dice[2] = Dice[1] = 0;
            } else {
                Dice.fill(0);
            }
        } else {
            return steps;
        }
    }
    // The flags must match the new position before the next drop.
    ComputeMoves();
    return steps;
}

bool TBoardModel::PlaySingle(std::int32_t checker, std::int32_t die, TStep* step) {
    if (checker < 0 || checker >= 2 * kCheckers || !ValidDie(die)) return false;
    const TChecker& c = Checkers[static_cast<std::size_t>(checker)];
    if (c.White != OwnWhite || c.Pos == kOff) return false;
    // Only a move that starts some play of the rules, as found by the last ComputeMoves, is
    // accepted.
    if (!firstSteps_[static_cast<std::size_t>(c.Pos)][static_cast<std::size_t>(die)]) return false;
    std::int32_t slot = 0;
    for (std::int32_t i = 1; i <= 4 && slot == 0; ++i)
        if (Dice[static_cast<std::size_t>(i)] == die) slot = i;
    if (slot == 0) return false;
    const TStep s = MoveBy(checker, die, true);
    // A match found only in slot 3 or 4 is mapped to slot 1 or 2; ConsumeSingle then clears the
    // higher slot anyway.
    ConsumeSingle(die, slot <= 2 ? slot : (Dice[1] == die ? 1 : 2));
    if (step != nullptr) *step = s;
    ComputeMoves();
    return true;
}

std::int32_t TBoardModel::QuickDie(std::int32_t checker) const {
    if (checker < 0 || checker >= 2 * kCheckers) return 0;
    const TChecker& c = Checkers[static_cast<std::size_t>(checker)];
    if (c.White != OwnWhite || c.Pos == kOff || !c.AnyFlag()) return 0;
    // When both dice are flagged the smaller one is chosen; with only one die flagged, that die is
    // chosen.
    if (!c.Can2) return Dice[1];
    if (!c.Can1 || Dice[1] == 0) return Dice[2];
    return std::min(Dice[1], Dice[2]);
}

std::vector<TStep> TBoardModel::QuickMove(std::int32_t checker) {
    const std::int32_t d = QuickDie(checker);
    if (d == 0) return {};
    // The distance is signed for the checker's direction.
    return DropBy(checker, Checkers[static_cast<std::size_t>(checker)].White ? d : -d, false);
}

bool TBoardModel::Undo(TUndoResult& result) {
    std::size_t slot = 0;
    // Takes the most recent record, the highest used slot.
    for (std::size_t i = 4; i >= 1 && slot == 0; --i)
        if (Record.Distance[i] != 0) slot = i;
    if (slot == 0) return false;
    const std::int32_t id = CheckerId(OwnWhite, Record.Index[slot]);
    const std::int32_t target = Record.Target[slot];
    const std::int32_t source = Record.Source[slot];
    const std::int32_t hit = Record.Hit[slot];
    // If the checker no longer stands on its recorded target, nothing is changed.
    if (Checkers[static_cast<std::size_t>(id)].Pos != target) return false;
    const std::int32_t die = std::abs(Record.Distance[slot]);
    // The die goes back into the first empty slot.
    for (std::size_t i = 1; i <= 4; ++i)
        if (Dice[i] == 0) {
            Dice[i] = die;
            break;
        }
    Leave(id);
    Arrive(id, source);
    // The hit checker returns only after the mover has left the target, so the point is empty for
    // it.
    if (hit >= 0 && target != kOff) {
        const std::int32_t h = CheckerId(!OwnWhite, hit);
        Leave(h);
        Arrive(h, target);
    }
    Record.Distance[slot] = 0;
    Record.Index[slot] = 0;
    Record.Target[slot] = 0;
    Record.Source[slot] = 0;
    Record.Hit[slot] = -1;
    result = {static_cast<std::int32_t>(slot), die, id, target, source, hit};
    ComputeMoves();
    return true;
}

bool TBoardModel::ApplyUndo(bool moverWhite, std::int32_t index, std::int32_t target, std::int32_t source,
                            std::int32_t hit) {
    // Checks the index, the source, and a target that is a board point or off. A hit requires a
    // board target, and the source may not be the mover's opposite bar.
    if (!ValidCheckerIndex(index) || !ValidPosition(source) || (target != kOff && (target < 1 || target > 24)))
        return false;
    if (hit < -1 || hit >= kCheckers || (hit >= 0 && target == kOff)) return false;
    if (source == (moverWhite ? kBlackBar : kWhiteBar)) return false;
    const std::int32_t id = CheckerId(moverWhite, index);
    if (Checkers[static_cast<std::size_t>(id)].Pos != target) return false;
    // The mover cannot return to a point the other colour now holds.
    if (CountAt(source, !moverWhite) > 0) return false;
    std::int32_t h = -1;
    if (hit >= 0) {
        h = CheckerId(!moverWhite, hit);
        if (Checkers[static_cast<std::size_t>(h)].Pos != (moverWhite ? kBlackBar : kWhiteBar)) return false;
        // The hit checker can come back only to a point the mover leaves empty.
        if (CountAt(target, moverWhite) != 1) return false;
    }
    Leave(id);
    Arrive(id, source);
    if (h >= 0) {
        Leave(h);
        Arrive(h, target);
    }
    return true;
}

bool TBoardModel::ApplyMove(bool moverWhite, std::int32_t pos, std::int32_t distance, TStep* step) {
    // Moves the top checker at pos; a blocked target is refused. Passing own = false keeps the
    // move out of the own record slots.
    if (!ValidPosition(pos) || !ValidDie(distance)) return false;
    const std::int32_t id = TopChecker(pos, moverWhite);
    if (id < 0) return false;
    const std::int32_t t = moverWhite ? pos + distance : pos - distance;
    if (CountOf(t, !moverWhite) >= 2) return false;
    const TStep s = MoveBy(id, distance, false);
    if (step != nullptr) *step = s;
    return true;
}

std::int32_t TBoardModel::ResultKindFor(bool winnerWhite) const {
    const bool loser = !winnerWhite;
    // Returns 1 when the loser has borne off any checker, 3 when the loser still has one in the
    // winner's home range or beyond it, and 2 otherwise.
    if (OffOf(loser) > 0) return 1;
    for (const TChecker& c : Checkers) {
        if (c.White != loser || c.Pos == kOff) continue;
        // For a white winner, any loser position from 19 up counts, including positions above 24.
        if (winnerWhite ? c.Pos >= 19 : c.Pos <= 6) return 3;
    }
    return 2;
}

std::int32_t TBoardModel::PipsWhite() const {
    std::int32_t n = 0;
    // A white checker on 19 still needs 6 pips; black counts its position directly.
    for (const TChecker& c : Checkers)
        if (c.White && c.Pos != kOff) n += 25 - c.Pos;
    return n;
}

std::int32_t TBoardModel::PipsBlack() const {
    std::int32_t n = 0;
    for (const TChecker& c : Checkers)
        if (!c.White && c.Pos != kOff) n += c.Pos;
    return n;
}

std::vector<std::vector<TStep>> TBoardModel::LegalPlays(bool white) const {
    std::vector<std::vector<TStep>> out;
    const std::vector<std::int32_t> dice = DiceValues(*this);
    // With no dice left, the only play is the empty one.
    if (dice.empty()) {
        out.emplace_back();
        return out;
    }
    TSearch search(Relative(*this, white), dice);
    // Walks only into moves that continue a play of the rules, each position once; a
    // position where no die is left, the last checker is off or nothing moves ends a play.
    TPositionTable<TNode, bool> visited;
    // Ends are keyed on the board alone, so different orders reaching the same board yield one
    // play.
    TPositionTable<TRel, bool> ends;
    std::vector<TRelStep> path;
    std::vector<std::vector<TRelStep>> found;
    const auto walk = [&](auto& self, const TNode& n, std::int32_t depth) -> void {
        // Visited nodes include the dice left, so the same board reached with different dice is
        // still explored.
        if (!visited.Insert(n, true)) return;
        if (n.R.MeOff >= kCheckers || search.Most(n) == 0) {
            if (ends.Insert(n.R, true)) found.push_back(path);
            return;
        }
        for (std::int32_t v = 6; v >= 1; --v)
            for (std::int32_t s = 0; s <= 24; ++s) {
                if (!search.Continues(n, depth, s, v)) continue;
                path.push_back({static_cast<std::int8_t>(s), static_cast<std::int8_t>(v)});
                self(self, Child(n, s, v), depth + 1);
                path.pop_back();
            }
    };
    walk(walk, search.Root(), 0);
    for (const std::vector<TRelStep>& steps : found) {
        // Replays each path on a copy to get model checker ids and hits, leaving this board
        // unchanged.
        TBoardModel copy = *this;
        std::vector<TStep> play;
        for (const TRelStep& s : steps) {
            // Any checker at the source gives the same board, so the top one is used.
            const std::int32_t id = copy.TopChecker(ToModel(white, s.Source), white);
            play.push_back(copy.MoveBy(id, s.Die, false));
        }
        out.push_back(std::move(play));
    }
    return out;
}

std::int32_t TBoardModel::SlotY(std::int32_t pos, std::int32_t slot) const {
    // Stack spacing uses the total height of the point, whichever colour holds it.
    return Geometry.SlotY(pos, slot, Height(pos), OwnWhite);
}

TPoint TBoardModel::SlotPos(std::int32_t checker) const {
    if (checker < 0 || checker >= 2 * kCheckers) return {};
    const TChecker& c = Checkers[static_cast<std::size_t>(checker)];
    // Off checkers go to the tray of their side, keyed to whether they are the own colour.
    if (c.Pos == kOff) return Geometry.TrayPos(c.White == OwnWhite, c.StackIndex - 1);
    // A zero-based slot within the stack: a black StackIndex of kBlackBase + 3 gives slot 2.
    const std::int32_t below = c.StackIndex - (c.White ? 0 : kBlackBase) - 1;
    return {PointX(c.Pos), SlotY(c.Pos, below)};
}

}  // namespace GammonModel
