#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The rules of Zarvo (game 15), drawing nothing: six places in two columns of three hold number
// cards, small ones on one place and big ones on a place and the one below it; each card has
// 1 to 7 cells with different numbers 1..12. A spin sets six spinners to different numbers
// (or stars); the user marks cells whose numbers were spun, a star or the bonus star marking
// any cell. A card with every cell marked pays its points and its effect; at the board's next
// change it goes, the cards above it fall and new cards come. The window animates the changes
// the board decides and reads the cards' countdowns, spinners and numbers from here.
namespace ZarvoModel {

// A uniform draw 0 .. N - 1.
using TRandom = std::function<std::int32_t(std::int32_t n)>;

inline constexpr std::int32_t Places = 6, Spinners = 6, Numbers = 12;
inline constexpr std::int32_t SmallKinds = 16, BigKinds = 9;
// A spinner showing a star.
inline constexpr std::int32_t Star = 100;
inline constexpr std::int32_t MarkPoints = 5;
// The share a share card pays: this many hundredths of the top-10 table's leader.
inline constexpr std::int32_t SharePercent = 35;
// The column of a big card's cycling numbers and their range.
inline constexpr std::int32_t CyclingCount = 6, CyclingMax = 889;

enum class TEffect { None, ExtraSpin, BonusStar, Countdown, Digits, Cycling, Share };

struct TPoint {
    std::int32_t X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// What a kind of card is: its cells' places on the card, what it pays and does.
struct TKind {
    std::int32_t Cells = 0;
    std::int32_t Points = 0;
    TEffect Effect = TEffect::None;
    // A countdown's start and its step in milliseconds.
    std::int32_t CountFrom = 0, CountMs = 0;
    std::span<const TPoint> CellAt;
    // Where the points text lies on the card.
    TPoint PointsAt;
};

const TKind& KindOf(bool small, std::int32_t kind);
// Where a countdown's text lies on its card (small 15, big 6).
TPoint CountdownAt(bool small);
// The cycling numbers' column on big card 8: x, then a top for each number.
inline constexpr std::int32_t CyclingX = 47;
inline constexpr std::array<std::int32_t, CyclingCount> CyclingTops{36, 70, 105, 141, 173, 206};
// The share's text on big card 9: left, top, right, bottom.
inline constexpr std::array<std::int32_t, 4> ShareRect{13, 152, 152, 194};
// What a share card pays for a leader's score: 35 % of it, rounded (half to even); 0 without a
// leader.
std::int32_t ShareOf(std::int32_t leaderScore);

// The place a big card on Place also covers (the one below it), or 0 for none.
constexpr std::int32_t Below(std::int32_t place) { return place % 3 == 0 ? 0 : place + 1; }

struct TCell {
    std::int32_t Number = 0;
    bool Marked = false;
    bool Markable = false;
};

// A card's life: on the board, fading out (complete, or an old round's), falling, fading in.
enum class TState { Idle = 0, Going = 1, Falling = 2, Coming = 3 };

struct TCard {
    // Unique in a board's life, for the window to find its pictures.
    std::int32_t Id = 0;
    bool Small = true;
    std::int32_t Kind = 1;
    std::int32_t Place = 1;
    TState State = TState::Idle;
    std::vector<TCell> Cells;
    // Countdown kinds: what the countdown shows; it stops at 0 or on completion.
    std::int32_t Countdown = 0;
    bool Counting = false;
    // Cycling kind: the six numbers and the highlighted one (1..6).
    std::array<std::int32_t, CyclingCount> Cycle{};
    std::int32_t Current = 1;
    // Share kind: frozen on completion.
    bool Frozen = false;
    std::int32_t Share = 0;
    // Digit kinds: the digits the spinners stopped on (empty while they spin).
    std::vector<std::int32_t> Digits;
    // What completion paid: the kind's points and its effect's value.
    std::int32_t Paid = 0;

    const TKind& Info() const { return KindOf(Small, Kind); }
    bool Complete() const;
    // The places it stands on.
    bool Covers(std::int32_t place) const { return Place == place || (!Small && Below(Place) == place); }
};

struct TSpinner {
    std::int32_t Value = 0;
    bool Used = false;
};

// What the board asks for after a spin or a mark.
enum class TNext { Mark, Spin, RoundOver };

struct TMark {
    bool Made = false;
    bool Completed = false;
    // The spinner that paid the mark (1..6), or 0 when the bonus star did.
    std::int32_t Spinner = 0;
    bool BonusStarSpent = false;
};

// A card falling from one place to another.
struct TFall {
    std::int32_t Id = 0;
    std::int32_t From = 0, To = 0;
};

class TBoard {
public:
    explicit TBoard(TRandom random = {});

    TRandom Random;
    std::int32_t SpinsPerRound = 0;
    // How many digit spinners small and big digit cards have (the layout's).
    std::int32_t SmallDigits = 3, LargeDigits = 4;

    std::int32_t Score() const { return score_; }
    std::int32_t SpinsAllowed() const { return spinsAllowed_; }
    std::int32_t SpinsUsed() const { return spinsUsed_; }
    std::int32_t SpinsLeft() const { return spinsAllowed_ - spinsUsed_; }
    bool AnyCell() const { return anyCell_; }
    bool BonusStar() const { return bonusStar_; }
    bool FirstRefill() const { return firstRefill_; }
    const std::array<TSpinner, Spinners>& Spins() const { return spins_; }
    const std::vector<TCard>& Cards() const { return cards_; }
    const TCard* Find(std::int32_t id) const;
    // The card standing on Place (a big one on either of its places), or none.
    const TCard* At(std::int32_t place) const;
    // No card stands on Place and none big on the place above it.
    bool Free(std::int32_t place) const;
    const std::vector<std::int32_t>& SmallPool() const { return smallPool_; }
    const std::vector<std::int32_t>& BigPool() const { return bigPool_; }

    // A new round: spins, score and the bonus star afresh, the pools full. The cards of the last
    // round go (true: a change to run, the first refill of small cards only), else six small
    // cards come (the new cards' ids).
    bool NewRound(std::vector<std::int32_t>& made);
    // The spinners draw: different numbers, or a star when the draw is the pool's size.
    void Spin();
    // What the spinners let the user mark; when nothing, the next spin (with its pools made
    // from the kinds not on the board) or the end of the user's round.
    TNext Evaluate();
    // Marks the cell (0-based) of the card.
    TMark Mark(std::int32_t id, std::int32_t cell);
    // The leader's score changed: unfrozen share cards follow.
    void SetLeader(std::int32_t leaderScore);
    void AddScore(std::int32_t points) { score_ += points; }

    // ---- A board change ----
    // The complete cards start going; false when none.
    bool StartGoing();
    // The going cards are gone.
    void RemoveGone();
    // The cards that fall, each to the lowest place it may reach, in the column's order.
    std::vector<TFall> Fall();
    // The falling cards landed.
    void Landed();
    // New cards on the free places (big ones on free pairs unless it is the round's first
    // refill); their ids.
    std::vector<std::int32_t> Refill();
    // The coming cards are in.
    void Arrived();

    // ---- The cards' clocks ----
    // One step of a countdown; false when it stood still (done, or at 0).
    bool CountDown(std::int32_t id);
    // The highlight moves on.
    void Cycle(std::int32_t id);
    // The round ends: countdowns stop.
    void StopClocks();

    // No cards on the board, for tests and the gallery.
    void ClearCards() { cards_.clear(); }
    // A card of that size and kind made on Place, for tests and the gallery: the kind leaves
    // its pool when it is there.
    std::int32_t Put(bool small, std::int32_t kind, std::int32_t place, std::vector<std::int32_t> numbers = {});

private:
    std::int32_t Draw(std::int32_t n) { return n <= 1 ? 0 : (Random ? Random(n) : 0); }
    TCard* FindCard(std::int32_t id);
    void FillPools(bool minusBoard);
    std::int32_t Make(bool small, std::int32_t place);
    std::int32_t Create(bool small, std::int32_t kind, std::int32_t place, const std::vector<std::int32_t>& numbers,
                        TState state);
    void Pay(TCard& card);

    std::vector<TCard> cards_;
    std::array<TSpinner, Spinners> spins_{};
    std::vector<std::int32_t> smallPool_, bigPool_;
    std::int32_t score_ = 0;
    std::int32_t spinsAllowed_ = 0;
    std::int32_t spinsUsed_ = 0;
    std::int32_t leader_ = 0;
    std::int32_t nextId_ = 1;
    bool anyCell_ = false;
    bool bonusStar_ = false;
    bool firstRefill_ = false;
};

}  // namespace ZarvoModel
