/*
 * Implements Zarvo's board rules: fixed tables give each card kind's cells, points and effect, and
 * TBoard owns the cards, spinners, kind pools and round counters. A round starts with NewRound and
 * then loops Spin and Evaluate, with Mark calls while Evaluate answers Mark; a mark that completes
 * a card pays it into the score through Pay. A board change runs StartGoing, RemoveGone, Fall,
 * Landed, Refill and Arrived in that order, because each step leaves card states and free places
 * that the next step reads. Kinds are drawn from the pools without repeat. The pools are rebuilt
 * when empty or at each new spin. Countdown and cycling cards move only when the caller calls
 * CountDown and Cycle.
 */
#include "games/cards/ZarvoModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ZarvoModel {

namespace {

// The cells' places on the cards, by size and kind.
constexpr TPoint kSmall1[] = {{76, 139}};
constexpr TPoint kSmall2[] = {{121, 89}, {121, 138}};
constexpr TPoint kSmall3[] = {{14, 23}, {14, 71}};
constexpr TPoint kSmall4[] = {{18, 134}, {67, 134}, {117, 134}};
constexpr TPoint kSmall5[] = {{13, 138}, {121, 139}, {121, 19}};
constexpr TPoint kSmall6[] = {{114, 19}, {114, 93}, {114, 137}};
constexpr TPoint kSmall7[] = {{118, 26}, {118, 79}, {118, 131}};
constexpr TPoint kSmall8[] = {{15, 20}, {67, 20}, {119, 20}, {15, 138}};
constexpr TPoint kSmall9[] = {{13, 26}, {13, 79}, {13, 131}, {121, 26}};
constexpr TPoint kSmall10[] = {{17, 134}, {118, 134}, {118, 23}, {118, 78}};
constexpr TPoint kSmall11[] = {{17, 135}, {68, 135}, {118, 135}, {118, 86}, {118, 36}};
constexpr TPoint kSmall12[] = {{19, 23}, {17, 135}, {67, 135}, {117, 135}, {118, 21}};
constexpr TPoint kSmall13[] = {{118, 46}, {118, 91}, {28, 136}, {73, 136}, {118, 136}};
constexpr TPoint kSmall14[] = {{18, 137}, {67, 137}, {117, 137}};
constexpr TPoint kSmall15[] = {{118, 51}, {118, 94}, {118, 137}};
constexpr TPoint kSmall16[] = {{18, 136}, {68, 136}, {118, 136}};
constexpr TPoint kBig1[] = {{20, 300}, {115, 219}};
constexpr TPoint kBig2[] = {{15, 302}, {62, 315}, {118, 311}};
constexpr TPoint kBig3[] = {{19, 250}, {18, 320}, {70, 291}, {120, 321}};
constexpr TPoint kBig4[] = {{46, 249}, {96, 265}, {18, 290}, {67, 314}, {121, 313}};
constexpr TPoint kBig5[] = {{16, 23}, {66, 44}, {118, 28}, {20, 82}, {113, 79}, {19, 146}, {121, 131}};
constexpr TPoint kBig6[] = {{15, 265}, {67, 261}, {120, 245}, {15, 315}, {67, 315}, {120, 315}};
constexpr TPoint kBig7[] = {{35, 243}, {100, 263}, {15, 300}, {67, 315}, {120, 317}};
constexpr TPoint kBig8[] = {{15, 248}, {79, 241}, {17, 318}, {65, 293}, {121, 281}};
constexpr TPoint kBig9[] = {{17, 235}, {67, 257}, {118, 251}, {17, 300}, {67, 315}, {117, 313}};

using E = TEffect;

// Indexed by kind minus one; each row gives the cell count, points, effect, countdown start and
// step, cell places and points-text place, and every row's cell count equals the length of its
// place table, which Make relies on when it draws numbers.
const TKind kSmallKinds[SmallKinds] = {
    {1, 8, E::None, 0, 0, kSmall1, {10, 13}},
    {2, 20, E::None, 0, 0, kSmall2, {146, 13}},
    {2, 20, E::None, 0, 0, kSmall3, {146, 13}},
    {3, 40, E::None, 0, 0, kSmall4, {9, 13}},
    {3, 40, E::None, 0, 0, kSmall5, {9, 13}},
    {3, 40, E::None, 0, 0, kSmall6, {9, 13}},
    {3, 40, E::None, 0, 0, kSmall7, {9, 166}},
    {4, 60, E::None, 0, 0, kSmall8, {145, 166}},
    {4, 60, E::None, 0, 0, kSmall9, {9, 12}},
    {4, 60, E::None, 0, 0, kSmall10, {9, 13}},
    {5, 90, E::None, 0, 0, kSmall11, {145, 13}},
    {5, 90, E::None, 0, 0, kSmall12, {8, 11}},
    {5, 50, E::ExtraSpin, 0, 0, kSmall13, {145, 13}},
    {3, 30, E::BonusStar, 0, 0, kSmall14, {9, 13}},
    {3, 0, E::Countdown, 99, 1000, kSmall15, {144, 131}},
    {3, 0, E::Digits, 0, 0, kSmall16, {9, 13}},
};

// Big kinds use the same layout; only the countdown row sets a start and a step.
const TKind kBigKinds[BigKinds] = {
    {2, 100, E::None, 0, 0, kBig1, {9, 13}},
    {3, 300, E::None, 0, 0, kBig2, {9, 13}},
    {4, 450, E::None, 0, 0, kBig3, {9, 13}},
    {5, 600, E::None, 0, 0, kBig4, {9, 13}},
    {7, 900, E::None, 0, 0, kBig5, {9, 353}},
    {6, 0, E::Countdown, 999, 500, kBig6, {9, 13}},
    {5, 0, E::Digits, 0, 0, kBig7, {9, 13}},
    {5, 0, E::Cycling, 0, 0, kBig8, {9, 13}},
    {6, 0, E::Share, 0, 0, kBig9, {9, 13}},
};

// The pairs a big card may stand on, in the order free pairs get one.
constexpr std::int32_t kBigPairs[] = {2, 1, 5, 4};

}  // namespace

// Out-of-range kinds are clamped to the nearest valid row, so kind 0 reads row 1 and small kind 20
// reads row 16; no caller can index past the tables.
const TKind& KindOf(bool small, std::int32_t kind) {
    if (small) return kSmallKinds[std::clamp(kind, 1, SmallKinds) - 1];
    return kBigKinds[std::clamp(kind, 1, BigKinds) - 1];
}

// Each size has one fixed position, shared by every countdown kind of that size.
TPoint CountdownAt(bool small) { return small ? TPoint{17, 22} : TPoint{36, 30}; }

// nearbyint in the default rounding mode rounds half to even: a leader of 10 gives 3.5, paid as 4,
// and a leader of 30 gives 10.5, paid as 10. A zero or negative leader pays 0.
std::int32_t ShareOf(std::int32_t leaderScore) {
    if (leaderScore <= 0) return 0;
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(leaderScore) * SharePercent / 100.0));
}

// A card without cells never counts as complete, so it is never paid and StartGoing never sends it
// going.
bool TCard::Complete() const {
    return !Cells.empty() && std::all_of(Cells.begin(), Cells.end(), [](const TCell& c) { return c.Marked; });
}

// ---- TBoard ------------------------------------------------------------------------------

TBoard::TBoard(TRandom random) : Random(std::move(random)) { FillPools(false); }

// Linear search by id; it returns null once RemoveGone has erased the card.
const TCard* TBoard::Find(std::int32_t id) const {
    const auto it = std::find_if(cards_.begin(), cards_.end(), [id](const TCard& c) { return c.Id == id; });
    return it == cards_.end() ? nullptr : &*it;
}

// Reuses the const search and casts the constness away, which is sound here because the board
// itself is non-const on this path.
TCard* TBoard::FindCard(std::int32_t id) { return const_cast<TCard*>(std::as_const(*this).Find(id)); }

// Returns the first card covering the place; a big card matches both its own place and the one
// below.
const TCard* TBoard::At(std::int32_t place) const {
    for (const TCard& c : cards_)
        if (c.Covers(place)) return &c;
    return nullptr;
}

// Places outside 1..Places are never free, so Free(Below(3)) tests place 0 and fails, and no big
// card is ever made on a bottom place.
bool TBoard::Free(std::int32_t place) const {
    if (place < 1 || place > Places) return false;
    return At(place) == nullptr;
}

// Rebuilds both pools in kind order. With minusBoard, kinds still on the board are left out, so
// new cards do not repeat a kind that is showing.
void TBoard::FillPools(bool minusBoard) {
    smallPool_.clear();
    bigPool_.clear();
    const auto onBoard = [this](bool small, std::int32_t kind) {
        return std::any_of(cards_.begin(), cards_.end(), [&](const TCard& c) { return c.Small == small && c.Kind == kind; });
    };
    for (std::int32_t k = 1; k <= SmallKinds; ++k)
        if (!minusBoard || !onBoard(true, k)) smallPool_.push_back(k);
    for (std::int32_t k = 1; k <= BigKinds; ++k)
        if (!minusBoard || !onBoard(false, k)) bigPool_.push_back(k);
}

// Takes a random kind out of the size's pool, then draws the kind's cell count of numbers from
// 1..Numbers, erasing each pick so a card never repeats a number. Example: a 3-cell kind with
// draws 0, 0, 0 gets numbers 1, 2, 3. The card starts Coming, and Arrived later turns it Idle.
std::int32_t TBoard::Make(bool small, std::int32_t place) {
    std::vector<std::int32_t>& pool = small ? smallPool_ : bigPool_;
    // The pools never run dry: a board holds at most six small or three big cards.
    if (pool.empty()) FillPools(true);
    // Draw stays within 0..size-1; without Random it always takes the first entry.
    const auto at = pool.begin() + Draw(static_cast<std::int32_t>(pool.size()));
    const std::int32_t kind = *at;
    pool.erase(at);
    std::vector<std::int32_t> numbers, cells;
    for (std::int32_t n = 1; n <= Numbers; ++n) numbers.push_back(n);
    for (std::int32_t k = 0; k < KindOf(small, kind).Cells; ++k) {
        const auto pick = numbers.begin() + Draw(static_cast<std::int32_t>(numbers.size()));
        cells.push_back(*pick);
        numbers.erase(pick);
    }
    return Create(small, kind, place, cells, TState::Coming);
}

// Shared by Make and Put. It gives the card the next id (ids only grow), adds unmarked cells, and
// seeds the effect's state: a countdown starts at the kind's CountFrom and runs, a cycling card
// gets CyclingCount numbers in 1..CyclingMax, and a share card takes the current leader's share.
std::int32_t TBoard::Create(bool small, std::int32_t kind, std::int32_t place, const std::vector<std::int32_t>& numbers,
                            TState state) {
    TCard card;
    card.Id = nextId_++;
    card.Small = small;
    card.Kind = kind;
    card.Place = place;
    card.State = state;
    for (const std::int32_t n : numbers) card.Cells.push_back({n, false, false});
    switch (card.Info().Effect) {
        case TEffect::Countdown:
            card.Countdown = card.Info().CountFrom;
            card.Counting = true;
            break;
        case TEffect::Cycling:
            for (std::int32_t& n : card.Cycle) n = 1 + Draw(CyclingMax);
            break;
        case TEffect::Share:
            card.Share = ShareOf(leader_);
            break;
        default:
            break;
    }
    cards_.push_back(std::move(card));
    // An id is returned rather than a pointer, because a later push may reallocate cards_.
    return cards_.back().Id;
}

// Clamps the kind and removes it from its pool so Make will not draw it again. The given numbers
// are then padded with the lowest unused ones and cut to the kind's cell count. Example: a 3-cell
// kind given {5} gets {5, 1, 2}; given five numbers it keeps the first three. The card starts
// Idle.
std::int32_t TBoard::Put(bool small, std::int32_t kind, std::int32_t place, std::vector<std::int32_t> numbers) {
    kind = std::clamp(kind, 1, small ? SmallKinds : BigKinds);
    std::vector<std::int32_t>& pool = small ? smallPool_ : bigPool_;
    std::erase(pool, kind);
    const auto cells = static_cast<std::size_t>(KindOf(small, kind).Cells);
    for (std::int32_t n = 1; numbers.size() < cells && n <= Numbers; ++n)
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    numbers.resize(cells);
    return Create(small, kind, place, numbers, TState::Idle);
}

bool TBoard::NewRound(std::vector<std::int32_t>& made) {
    made.clear();
    // The count starts at 1 because it includes the spin about to happen: with SpinsPerRound 20,
    // Evaluate allows 19 more before it returns RoundOver, 20 spins in all.
    spinsUsed_ = 1;
    score_ = 0;
    spinsAllowed_ = SpinsPerRound;
    bonusStar_ = false;
    anyCell_ = false;
    spins_ = {};
    FillPools(false);
    // Cards left from the last round go, with their clocks stopped, and firstRefill_ makes the
    // next Refill add only small cards. An empty board instead gets six small cards at once, and
    // the method returns false.
    if (!cards_.empty()) {
        firstRefill_ = true;
        for (TCard& c : cards_) {
            c.State = TState::Going;
            c.Counting = false;
        }
        return true;
    }
    firstRefill_ = false;
    for (std::int32_t place = 1; place <= Places; ++place) made.push_back(Make(true, place));
    return false;
}

// Each spinner draws from the numbers not yet taken in this spin, so no number appears twice; a
// draw equal to the pool size, or outside its range, shows Star. Without Random every draw is 0,
// so the spinners show 1 to 6 in order.
void TBoard::Spin() {
    std::vector<std::int32_t> pool;
    for (std::int32_t n = 1; n <= Numbers; ++n) pool.push_back(n);
    for (TSpinner& s : spins_) {
        const std::int32_t r = Random ? Random(static_cast<std::int32_t>(pool.size()) + 1) : 0;
        s.Used = false;
        if (r >= static_cast<std::int32_t>(pool.size()) || r < 0) {
            s.Value = Star;
            continue;
        }
        s.Value = pool[static_cast<std::size_t>(r)];
        pool.erase(pool.begin() + r);
    }
}

// Markable is rebuilt from scratch. Stale flags on unmarked cells are cleared. Then each unused
// numbered spinner flags at most one matching cell per card that is not going, stopping at the
// card's first match. unmarked records whether any card that is not going has a cell left, so a
// star keeps the round in Mark only when there is something to mark. Otherwise a spin is spent:
// RoundOver once spinsUsed_ reaches spinsAllowed_; else the spin is counted, the pools are
// refilled minus the board's kinds, and Spin is asked for.
TNext TBoard::Evaluate() {
    // An unused star or a held bonus star lets Mark take any cell.
    anyCell_ = bonusStar_ || std::any_of(spins_.begin(), spins_.end(), [](const TSpinner& s) { return !s.Used && s.Value == Star; });
    bool markable = false, unmarked = false;
    for (TCard& c : cards_)
        for (TCell& cell : c.Cells) {
            if (cell.Marked) continue;
            cell.Markable = false;
            unmarked = unmarked || c.State != TState::Going;
        }
    for (const TSpinner& s : spins_) {
        if (s.Used || s.Value == Star || s.Value == 0) continue;
        for (TCard& c : cards_) {
            if (c.State == TState::Going) continue;
            for (TCell& cell : c.Cells)
                if (!cell.Marked && cell.Number == s.Value) {
                    cell.Markable = true;
                    markable = true;
                    break;
                }
        }
    }
    // A star with every cell marked has nothing to mark: the round goes on.
    if (markable || (anyCell_ && unmarked)) return TNext::Mark;
    if (spinsUsed_ >= spinsAllowed_) return TNext::RoundOver;
    ++spinsUsed_;
    FillPools(true);
    return TNext::Spin;
}

// Refuses (Made false) a missing or going card, an index out of range, a cell already marked, or a
// cell neither spun nor open to a star. A matching number is spent before a star, so the star is
// kept for another cell. Only when neither exists is the bonus star spent. anyCell_ and Markable
// are refreshed only by Evaluate, so Evaluate should follow each mark.
TMark TBoard::Mark(std::int32_t id, std::int32_t index) {
    TMark mark;
    TCard* card = FindCard(id);
    if (!card || card->State == TState::Going || index < 0 || index >= static_cast<std::int32_t>(card->Cells.size()))
        return mark;
    TCell& cell = card->Cells[static_cast<std::size_t>(index)];
    if (cell.Marked || !(cell.Markable || anyCell_)) return mark;
    cell.Marked = true;
    cell.Markable = false;
    mark.Made = true;
    const auto byNumber = std::find_if(spins_.begin(), spins_.end(), [&](const TSpinner& s) { return !s.Used && s.Value == cell.Number; });
    const auto byStar = std::find_if(spins_.begin(), spins_.end(), [](const TSpinner& s) { return !s.Used && s.Value == Star; });
    if (byNumber != spins_.end()) {
        byNumber->Used = true;
        mark.Spinner = static_cast<std::int32_t>(byNumber - spins_.begin()) + 1;
    } else if (byStar != spins_.end()) {
        byStar->Used = true;
        mark.Spinner = static_cast<std::int32_t>(byStar - spins_.begin()) + 1;
    } else {
        bonusStar_ = false;
        mark.BonusStarSpent = true;
    }
    score_ += MarkPoints;
    if (card->Complete()) {
        mark.Completed = true;
        Pay(*card);
    }
    return mark;
}

// Adds the kind's points plus the effect's value to the score and records the total in Paid.
// Example: a big Digits card drawing 3, 1, 4, 1 adds 3141; a small countdown card showing 42 adds
// 0 + 42. ExtraSpin raises the round's allowance and BonusStar grants the star, with no extra
// points. Share freezes its value.
void TBoard::Pay(TCard& card) {
    const TKind& kind = card.Info();
    std::int32_t paid = kind.Points;
    switch (kind.Effect) {
        case TEffect::ExtraSpin:
            ++spinsAllowed_;
            break;
        case TEffect::BonusStar:
            bonusStar_ = true;
            break;
        case TEffect::Countdown:
            card.Counting = false;
            paid += card.Countdown;
            break;
        case TEffect::Digits: {
            std::int32_t number = 0;
            card.Digits.clear();
            for (std::int32_t k = 0; k < (card.Small ? SmallDigits : LargeDigits); ++k) {
                card.Digits.push_back(1 + Draw(9));
                number = number * 10 + card.Digits.back();
            }
            paid += number;
            break;
        }
        case TEffect::Cycling:
            // Current is clamped so that any highlight value reads a valid entry.
            paid += card.Cycle[static_cast<std::size_t>(std::clamp(card.Current, 1, CyclingCount) - 1)];
            break;
        case TEffect::Share:
            card.Frozen = true;
            paid += card.Share;
            break;
        case TEffect::None:
            break;
    }
    card.Paid = paid;
    score_ += paid;
}

// The leader is kept for share cards made later, and only share cards not yet frozen are updated;
// only big kinds carry Share.
void TBoard::SetLeader(std::int32_t leaderScore) {
    leader_ = leaderScore;
    for (TCard& c : cards_)
        if (!c.Small && c.Info().Effect == TEffect::Share && !c.Frozen) c.Share = ShareOf(leader_);
}

// ---- Board changes -----------------------------------------------------------------------

bool TBoard::StartGoing() {
    // Cards already going (sent by NewRound) go together with idle complete cards; falling or
    // coming cards wait even when complete. Clearing Counting makes CountDown ignore a card that
    // is leaving.
    bool any = false;
    for (TCard& c : cards_)
        if (c.State == TState::Going || (c.State == TState::Idle && c.Complete())) {
            c.State = TState::Going;
            c.Counting = false;
            any = true;
        }
    return any;
}

// Erasing invalidates pointers into cards_; ids still work with Find.
void TBoard::RemoveGone() {
    std::erase_if(cards_, [](const TCard& c) { return c.State == TState::Going; });
}

// Works on each column, whose top places are 1 and 4. Small cards move lowest first: middle to
// bottom, then top to bottom, then top to middle, so a column with only its top filled ends with
// that card at the bottom. Each move is recorded with its old and new place, and the card is set
// Falling.
std::vector<TFall> TBoard::Fall() {
    std::vector<TFall> falls;
    const auto move = [&](TCard* card, std::int32_t to) {
        falls.push_back({card->Id, card->Place, to});
        card->Place = to;
        card->State = TState::Falling;
    };
    for (const std::int32_t top : {1, 4}) {
        const std::int32_t p1 = top, p2 = top + 1, p3 = top + 2;
        const auto smallOn = [&](std::int32_t p) {
            const TCard* c = At(p);
            // Only a small card standing exactly on p counts; a big card covering p is left to the
            // big-card rule.
            return c && c->Small && c->Place == p ? FindCard(c->Id) : nullptr;
        };
        if (TCard* c = smallOn(p2); c && Free(p3)) move(c, p3);
        if (TCard* c = smallOn(p1); c && Free(p3)) move(c, p3);
        if (TCard* c = smallOn(p1); c && Free(p2)) move(c, p2);
        // A big card on the top place falls when the lowest place is free: the middle one is
        // its own.
        if (const TCard* b = At(p1); b && !b->Small && b->Place == p1 && Free(p3)) move(FindCard(b->Id), p2);
    }
    return falls;
}

// Falling cards return to Idle, the state StartGoing checks for completed cards.
void TBoard::Landed() {
    for (TCard& c : cards_)
        if (c.State == TState::Falling) c.State = TState::Idle;
}

// Outside the round's first refill, a big card goes on each pair in kBigPairs whose two places are
// free. Pair 2 (places 2 and 3) is tried before pair 1, so an empty column gets a big card at the
// bottom and a small one on top. Every place still free then gets a small card. Clearing
// firstRefill_ limits the skip to one refill.
std::vector<std::int32_t> TBoard::Refill() {
    std::vector<std::int32_t> made;
    if (!firstRefill_)
        for (const std::int32_t place : kBigPairs)
            if (Free(place) && Free(Below(place))) made.push_back(Make(false, place));
    firstRefill_ = false;
    for (std::int32_t place = 1; place <= Places; ++place)
        if (Free(place)) made.push_back(Make(true, place));
    return made;
}

// Until this call, StartGoing passes over coming cards.
void TBoard::Arrived() {
    for (TCard& c : cards_)
        if (c.State == TState::Coming) c.State = TState::Idle;
}

// ---- The cards' clocks -------------------------------------------------------------------

bool TBoard::CountDown(std::int32_t id) {
    // Steps the countdown and stops counting when it reaches 0; a missing, stopped or zero
    // countdown returns false and is left unchanged. Example: from 2, two calls give 1 and then 0,
    // both returning true, and a third call returns false.
    TCard* card = FindCard(id);
    if (!card || !card->Counting || card->Countdown <= 0) return false;
    if (--card->Countdown == 0) card->Counting = false;
    return true;
}

// Moves the highlight through 1..CyclingCount, wrapping 6 to 1. A completed card keeps the entry
// Pay used.
void TBoard::Cycle(std::int32_t id) {
    if (TCard* card = FindCard(id); card && !card->Complete()) card->Current = card->Current % CyclingCount + 1;
}

// After this, CountDown returns false for every existing card.
void TBoard::StopClocks() {
    for (TCard& c : cards_) c.Counting = false;
}

}  // namespace ZarvoModel
