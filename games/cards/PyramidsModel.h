#pragma once
#include "gfx/MyGfxBitmap.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The rules of the two card solitaires of the hall (Pyramids, game 14, and PyramidsPlus, game
// 16), drawing nothing: the places on the board, the stock, the waste card, what may be
// played onto it, the score and the streaks, the deals and the end of a round. The window
// animates what the board decides and tells it when a card has landed.
//
// A card is a number: 13(s - 1) + v for the suit s = 1..4 (spades, hearts, clubs, diamonds)
// and the value v = 1..13 (ace .. king); 53 and 54 are jokers of value 20, and PyramidsPlus
// adds a joker for each suit: 55 clubs (value 24), 56 diamonds (25), 57 hearts (23) and
// 58 spades (22), whose value pairs with its suit (22 + s - 1).
namespace PyramidsModel {

// A uniform draw 0 .. N - 1.
using TRandom = std::function<std::int32_t(std::int32_t n)>;

inline constexpr std::int32_t CardWidth = 68, CardHeight = 92;
inline constexpr std::int32_t Ace = 1, King = 13, Joker = 20;
// The suit jokers' values: spades, hearts, clubs, diamonds.
inline constexpr std::int32_t SuitJokerFirst = 22, SuitJokerLast = 25;
inline constexpr std::int32_t WasteLeft = 607, WasteTop = 524;
inline constexpr TRect WasteRect{WasteLeft, WasteTop, WasteLeft + CardWidth, WasteTop + CardHeight};
// No card (the waste before the first deal).
inline constexpr std::int32_t NoCard = -1;

// A card's rectangle from its top left.
constexpr TRect CardAt(std::int32_t left, std::int32_t top) { return {left, top, left + CardWidth, top + CardHeight}; }
constexpr bool Inside(const TRect& r, std::int32_t x, std::int32_t y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}
// Stock place j (1-based): each lies 11 pixels right of the one before, the top one rightmost.
constexpr TRect StockRect(std::int32_t j) { return CardAt(11 * j + 242, WasteTop); }

// A card's value and suit (suit -1 for every joker; 0 and 0 for no card).
std::int32_t ValueOf(std::int32_t card);
std::int32_t SuitOf(std::int32_t card);
bool IsSuitJoker(std::int32_t value);

// What drawing the stock's top card did.
struct TDraw {
    bool Made = false;
    // The stock place the card came from and the card.
    std::int32_t Place = 0;
    std::int32_t Card = 0;
    // The score moved since the last progress score went out: it goes now.
    bool SendProgress = false;
};

// What playing a card of the board did.
struct TPlay {
    bool Made = false;
    std::int32_t Card = 0;
    // Places that turned face up (Pyramids) or opened (PyramidsPlus) by it.
    std::vector<std::int32_t> Opened;
    bool NewBest = false;
};

// What both games share: the cards, the stock and the waste, the score and the streaks, and
// the end of the user's round, which adds the game's end bonus once.
class TSolitaire {
public:
    virtual ~TSolitaire() = default;

    // A new round: score, streaks and the last progress score 0, nothing finished.
    void NewRound();

    std::int32_t Score() const { return score_; }
    std::int32_t Streak() const { return streak_; }
    std::int32_t BestStreak() const { return bestStreak_; }
    std::int32_t LastProgress() const { return lastProgress_; }
    std::int32_t Waste() const { return waste_; }
    // The stock places 1 .. StockPlaces(); those up to StockCount() still hold their card, the
    // top one being StockCount().
    std::int32_t StockPlaces() const { return static_cast<std::int32_t>(stock_.size()); }
    std::int32_t StockCount() const { return stockTop_; }
    std::int32_t StockCard(std::int32_t j) const;
    bool IsStockTop(std::int32_t j) const { return j > 0 && j == stockTop_; }
    // The user's round is over for this board: the end bonus is in, the final score went.
    bool Finished() const { return finished_; }

    virtual bool CanPlay(std::int32_t card) const = 0;
    // Whether an open place of the board holds a card that can be played.
    virtual bool AnyPlayable() const = 0;
    // The stock's top card becomes the waste card and the streak ends; nothing with an empty
    // stock or a finished round.
    TDraw Draw();
    // The stock is empty and nothing can be played: the round is over for the user (once),
    // with the end bonus.
    bool EndCheck();
    // The round ends now whatever the board holds: the end bonus, unless the end check gave
    // it. False when it had.
    bool Finish();
    // Adds to the score (the window's bonuses).
    void AddScore(std::int32_t points) { score_ += points; }

protected:
    // A place's card was played: the streak grows, the card's points go to the score and
    // the card onto the waste.
    void Played(std::int32_t card, TPlay& play);
    // The streak's points for a card of that value.
    virtual std::int32_t PlayPoints(std::int32_t value) const = 0;
    // What the end adds to the score.
    virtual std::int32_t EndBonus() const { return 0; }
    // Can Card go onto Waste by the value rules both games share?
    static bool Follows(std::int32_t value, std::int32_t waste);

    std::vector<std::int32_t> stock_;
    std::int32_t stockTop_ = 0;
    std::int32_t waste_ = NoCard;
    std::int32_t score_ = 0;
    std::int32_t streak_ = 0;
    std::int32_t bestStreak_ = 0;
    std::int32_t lastProgress_ = 0;
    bool finished_ = false;
};

// ---- Pyramids ----------------------------------------------------------------------------

// Three peaks of 28 cards, the upper rows covered by the lower, over a stock of 25 and the
// waste. A card scores its value times the streak; a peak's card adds the peak bonus, a
// cleared board the clear bonus (and a new pyramid from the cards not in the stock or the
// waste), and the end adds the best streak times the streak bonus. The hall names the three
// bonuses.
class TPyramidsBoard : public TSolitaire {
public:
    static constexpr std::int32_t Places = 28, Stock = 25, Cards = 54, Peaks = 3;

    struct TPlace {
        TRect Rect;
        // The two places lying over this one; none for the bottom row.
        std::array<std::int32_t, 2> CoveredBy{0, 0};
        bool Open = false;
        bool Removed = false;
        std::int32_t Card = 0;
    };

    explicit TPyramidsBoard(TRandom random = {});

    TRandom Random;
    std::int32_t StreakBonus = 0, PeakBonus = 0, ClearBonus = 0;
    // The bonuses as the hall sends them: "streak,peak,clear"; raises on anything else and
    // keeps the ones it had.
    void SetBonuses(std::string_view list);
    // The three bonuses of such a list, streak first; raises as SetBonuses does.
    static std::array<std::int32_t, 3> ReadBonuses(std::string_view list);

    const TPlace& Place(std::int32_t i) const { return places_[static_cast<std::size_t>(i - 1)]; }
    bool Cleared() const;
    // Card may go onto Waste: a joker always, anything onto a joker, else a value one above
    // or below, the ace and the king following each other.
    static bool Plays(std::int32_t card, std::int32_t waste);
    bool CanPlay(std::int32_t card) const override { return Plays(card, waste_); }
    bool AnyPlayable() const override;
    // The place a left press at (X, Y) plays: the places from 28 down to 1, the first open one
    // under the point whose card can be played; 0 none.
    std::int32_t PlaceAt(std::int32_t x, std::int32_t y) const;
    // Plays place I (open, its card playable); the places it covered turn when both their
    // covers are gone. A peak adds the peak bonus.
    TPlay Play(std::int32_t i);
    // A full deal lays the pyramid, the stock and the waste from all 54 cards; a deal again
    // only the pyramid, from the cards neither in the stock nor on the waste. The cards taken
    // (whose pictures hide before they show in their new places) are returned.
    std::vector<std::int32_t> Deal(bool full);

protected:
    std::int32_t PlayPoints(std::int32_t value) const override { return value * streak_; }
    std::int32_t EndBonus() const override { return bestStreak_ * StreakBonus; }

private:
    std::array<TPlace, Places> places_{};
};

// ---- PyramidsPlus ------------------------------------------------------------------------

// Eight columns of five face-up cards, the lower rows lying over the upper, over a stock of
// 17 and the waste; the suit jokers play only their suit's cards onto them. A card scores the
// streak. The hall deals: the round's start and every new board bring the order of all 58
// cards, and a cleared board asks for the next one.
class TPyramidsPlusBoard : public TSolitaire {
public:
    static constexpr std::int32_t Columns = 8, Rows = 5, Places = Columns * Rows, Stock = 17, Cards = 58;

    struct TPlace {
        TRect Rect;
        bool Open = false;
        bool Removed = false;
        std::int32_t Card = 0;
    };

    TPyramidsPlusBoard();

    // Column J 1..8, row I 1..5; the place's number is 8(i - 1) + j.
    const TPlace& Place(std::int32_t j, std::int32_t i) const { return places_[Index(j, i)]; }
    static std::int32_t Number(std::int32_t j, std::int32_t i) { return Columns * (i - 1) + j; }
    // Boards dealt this round: 1 at the round's start, one more for each cleared board.
    std::int32_t BoardCounter() const { return boardCounter_; }
    bool Cleared() const;
    // As in Pyramids, and a suit's joker plays onto anything, while onto it only its suit's
    // cards and the jokers play.
    static bool Plays(std::int32_t card, std::int32_t waste);
    bool CanPlay(std::int32_t card) const override { return Plays(card, waste_); }
    bool AnyPlayable() const override;
    // A press at (X, Y): rows 1..5, columns 1..8, the first open place under the point whose
    // card can be played; false none.
    bool PlaceAt(std::int32_t x, std::int32_t y, std::int32_t& j, std::int32_t& i) const;
    // Plays place (J, I) (open, its card playable); the card above it in its column opens.
    TPlay Play(std::int32_t j, std::int32_t i);
    // A board was cleared: its counter goes up and the hall is asked for the next one.
    std::int32_t NextBoard() { return ++boardCounter_; }
    void StartCounting() { boardCounter_ = 1; }

    // The hall's deal: 58 bytes that hold each of the cards 1..58 once; raises on anything else.
    static std::vector<std::int32_t> ReadDeal(std::string_view bytes);
    // A full deal lays the board, the stock and the waste from the list in its order; a deal
    // again only the board, from the list without the waste card and the stock's cards. The
    // cards listed but for those are returned: their pictures hide before the deal shows.
    std::vector<std::int32_t> Deal(const std::vector<std::int32_t>& list, bool full);

protected:
    std::int32_t PlayPoints(std::int32_t) const override { return streak_; }

private:
    static std::size_t Index(std::int32_t j, std::int32_t i) {
        return static_cast<std::size_t>(Columns * (i - 1) + (j - 1));
    }
    std::array<TPlace, Places> places_{};
    std::int32_t boardCounter_ = 0;
};

}  // namespace PyramidsModel
