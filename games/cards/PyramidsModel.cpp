/*
 * Keeps the rules of the hall's solitaires, with no drawing: card values and suits, TSolitaire's
 * score, streaks, stock and waste, and two boards, a pyramid of covered places and a grid of
 * columns. A round runs NewRound, then Deal, then Draw and Play calls, each returning what changed
 * so the view can show it. EndCheck or Finish ends the round once and adds the end bonus. Places
 * are 1-based in every call and 0-based in the arrays.
 */
#include "games/cards/PyramidsModel.h"

#include "core/Exception.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace PyramidsModel {

std::int32_t ValueOf(std::int32_t card) {
    // Cards 1..52 run through 13 values per suit: card 27 gives 26 % 13 + 1 = 1.
    if (card >= 1 && card <= 52) return (card - 1) % 13 + 1;
    // Jokers and the other special cards have fixed values; any other number is 0, which no board
    // plays.
    switch (card) {
        case 53:
        case 54: return Joker;
        case 55: return 24;
        case 56: return 25;
        case 57: return 23;
        case 58: return 22;
        default: return 0;
    }
}

std::int32_t SuitOf(std::int32_t card) {
    // Card 27's suit is 26 / 13 + 1 = 3; special cards give -1 and non-cards 0.
    if (card >= 1 && card <= 52) return (card - 1) / 13 + 1;
    return card >= 53 && card <= 58 ? -1 : 0;
}

bool IsSuitJoker(std::int32_t value) { return value >= SuitJokerFirst && value <= SuitJokerLast; }

// ---- TSolitaire --------------------------------------------------------------------------

void TSolitaire::NewRound() {
    // Only the round's counts reset; places, stock and waste stay until the next Deal.
    score_ = streak_ = bestStreak_ = lastProgress_ = 0;
    finished_ = false;
}

std::int32_t TSolitaire::StockCard(std::int32_t j) const {
    // Stock places are 1-based; a place out of range gives 0.
    return j >= 1 && j <= StockPlaces() ? stock_[static_cast<std::size_t>(j - 1)] : 0;
}

bool TSolitaire::Follows(std::int32_t value, std::int32_t waste) {
    // Anything follows a joker; otherwise values one apart follow, and King and Ace follow each
    // other both ways: a 5 plays on a 4 or a 6.
    if (waste == Joker) return true;
    return std::abs(value - waste) == 1 || (value == King && waste == Ace) || (value == Ace && waste == King);
}

TDraw TSolitaire::Draw() {
    TDraw draw;
    // An empty stock has no top card to take.
    if (stockTop_ < 1 || finished_) return draw;
    draw.Made = true;
    draw.Place = stockTop_;
    draw.Card = StockCard(stockTop_);
    // Progress is flagged only when the score changed since the last flagged draw: a first draw at
    // score 0 flags nothing.
    if (score_ != lastProgress_) {
        draw.SendProgress = true;
        lastProgress_ = score_;
    }
    // The stock's entries stay; Deal searches only the places below the top.
    --stockTop_;
    // A draw breaks the streak.
    streak_ = 0;
    waste_ = draw.Card;
    return draw;
}

void TSolitaire::Played(std::int32_t card, TPlay& play) {
    play.Made = true;
    play.Card = card;
    ++streak_;
    // NewBest marks only a play that raises the best streak.
    if (streak_ > bestStreak_) {
        bestStreak_ = streak_;
        play.NewBest = true;
    }
    score_ += PlayPoints(ValueOf(card));
    waste_ = card;
}

bool TSolitaire::EndCheck() {
    // The round ends only with the stock empty and no open card playable.
    if (finished_ || stockTop_ > 0 || AnyPlayable()) return false;
    return Finish();
}

bool TSolitaire::Finish() {
    // True only the first time, so the end bonus is added once.
    if (finished_) return false;
    finished_ = true;
    score_ += EndBonus();
    return true;
}

// ---- TPyramidsBoard ----------------------------------------------------------------------

namespace {

struct TPyramidPlace {
    std::int32_t Row, U, CoverA, CoverB;
};

// Row and column unit (x = 15 + 34u, y = 160 + 46 row) of each place, and its two covers.
constexpr TPyramidPlace kPyramid[TPyramidsBoard::Places] = {
    {0, 3, 4, 5},    {0, 9, 6, 7},    {0, 15, 8, 9},                                    // the peaks
    {1, 2, 10, 11},  {1, 4, 11, 12},  {1, 8, 13, 14},  {1, 10, 14, 15}, {1, 14, 16, 17}, {1, 16, 17, 18},
    {2, 1, 19, 20},  {2, 3, 20, 21},  {2, 5, 21, 22},  {2, 7, 22, 23},  {2, 9, 23, 24},  {2, 11, 24, 25},
    {2, 13, 25, 26}, {2, 15, 26, 27}, {2, 17, 27, 28},
    {3, 0, 0, 0},    {3, 2, 0, 0},    {3, 4, 0, 0},    {3, 6, 0, 0},    {3, 8, 0, 0},    {3, 10, 0, 0},
    {3, 12, 0, 0},   {3, 14, 0, 0},   {3, 16, 0, 0},   {3, 18, 0, 0},
};

// Takes entry Index out of the list, keeping the order of the rest.
std::int32_t TakeAt(std::vector<std::int32_t>& list, std::int32_t index) {
    // An index past either end is pulled in: 40 on a list of 10 takes entry 9.
    index = std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(list.size()) - 1);
    const std::int32_t card = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    return card;
}

std::int32_t ReadBonus(std::string_view field) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be a non-negative decimal: "", "12a" and "-3" throw.
    if (field.empty() || error != std::errc() || end != field.data() + field.size() || value < 0)
        throw Exception("Pyramids: the bonus '" + std::string(field) + "' is no number");
    return value;
}

}  // namespace

TPyramidsBoard::TPyramidsBoard(TRandom random) : Random(std::move(random)) {
    stock_.assign(Stock, 0);
    for (std::int32_t i = 1; i <= Places; ++i) {
        const TPyramidPlace& p = kPyramid[i - 1];
        TPlace& place = places_[static_cast<std::size_t>(i - 1)];
        // Place 1, at unit 3 on row 0, gets its card at (117, 160).
        place.Rect = CardAt(15 + 34 * p.U, 160 + 46 * p.Row);
        place.CoveredBy = {p.CoverA, p.CoverB};
    }
}

std::array<std::int32_t, 3> TPyramidsBoard::ReadBonuses(std::string_view list) {
    std::array<std::int32_t, 3> bonus{};
    std::size_t start = 0;
    for (std::size_t k = 0; k < bonus.size(); ++k) {
        const std::size_t comma = list.find(',', start);
        // The first two fields end at a comma and the third runs to the end: "1,2" throws for want
        // of a second comma, and "1,2,3,4" throws since "3,4" is no number.
        if (k < bonus.size() - 1 && comma == std::string_view::npos)
            throw Exception("Pyramids: the bonuses '" + std::string(list) + "' are fewer than three");
        const std::size_t end = k < bonus.size() - 1 ? comma : list.size();
        bonus[k] = ReadBonus(list.substr(start, end - start));
        start = end + 1;
    }
    return bonus;
}

void TPyramidsBoard::SetBonuses(std::string_view list) {
    // Parsing ends before any bonus changes, so a bad list leaves the old bonuses.
    const std::array<std::int32_t, 3> bonus = ReadBonuses(list);
    StreakBonus = bonus[0];
    PeakBonus = bonus[1];
    ClearBonus = bonus[2];
}

bool TPyramidsBoard::Cleared() const {
    return std::all_of(places_.begin(), places_.end(), [](const TPlace& p) { return p.Removed; });
}

bool TPyramidsBoard::Plays(std::int32_t card, std::int32_t waste) {
    const std::int32_t value = ValueOf(card);
    if (value == 0 || ValueOf(waste) == 0) return false;
    // A joker card plays on anything.
    return value == Joker || Follows(value, ValueOf(waste));
}

bool TPyramidsBoard::AnyPlayable() const {
    return std::any_of(places_.begin(), places_.end(), [this](const TPlace& p) { return p.Open && CanPlay(p.Card); });
}

std::int32_t TPyramidsBoard::PlaceAt(std::int32_t x, std::int32_t y) const {
    // Searching from the last place back lets the lower rows, which lie over the upper, win where
    // rectangles overlap; a card that cannot play is passed over.
    for (std::int32_t i = Places; i >= 1; --i) {
        const TPlace& p = Place(i);
        if (p.Open && Inside(p.Rect, x, y) && CanPlay(p.Card)) return i;
    }
    return 0;
}

TPlay TPyramidsBoard::Play(std::int32_t i) {
    TPlay play;
    if (i < 1 || i > Places || finished_) return play;
    TPlace& place = places_[static_cast<std::size_t>(i - 1)];
    if (!place.Open || !CanPlay(place.Card)) return play;
    place.Open = false;
    place.Removed = true;
    for (TPlace& under : places_) {
        // A face-down place that i covers opens once both its covers are gone; the face-up bottom
        // row never reaches the test.
        if (under.Removed || under.Open || (under.CoveredBy[0] != i && under.CoveredBy[1] != i)) continue;
        if (Place(under.CoveredBy[0]).Removed && Place(under.CoveredBy[1]).Removed) {
            under.Open = true;
            // The place's number comes from its offset in places_.
            play.Opened.push_back(static_cast<std::int32_t>(&under - places_.data()) + 1);
        }
    }
    Played(place.Card, play);
    // Playing one of the first Peaks places adds the peak bonus on top of the play's points.
    if (i <= Peaks) score_ += PeakBonus;
    return play;
}

std::vector<std::int32_t> TPyramidsBoard::Deal(bool full) {
    std::vector<std::int32_t> candidates;
    for (std::int32_t card = 1; card <= Cards; ++card) {
        // A partial deal leaves out the waste card and the cards still in the stock, so only
        // played cards return to the pyramid.
        if (!full && (card == waste_ || std::find(stock_.begin(), stock_.begin() + stockTop_, card) !=
                                            stock_.begin() + stockTop_))
            continue;
        candidates.push_back(card);
    }
    // All candidates go back as taken, including those the new pyramid leaves over.
    const std::vector<std::int32_t> taken = candidates;
    const auto draw = [this, &candidates] {
        const auto n = static_cast<std::int32_t>(candidates.size());
        // Without a generator each pick takes the first remaining card, so the deal follows card
        // order.
        return TakeAt(candidates, Random ? Random(n) : 0);
    };
    for (std::int32_t i = 1; i <= Places; ++i) {
        TPlace& place = places_[static_cast<std::size_t>(i - 1)];
        place.Card = draw();
        // The last ten places start face up.
        place.Open = i > Places - 10;
        place.Removed = false;
    }
    if (full) {
        // A full deal then fills the stock in place order and puts the next card on the waste.
        for (std::int32_t& card : stock_) card = draw();
        stockTop_ = Stock;
        waste_ = draw();
    }
    return taken;
}

// ---- TPyramidsPlusBoard ------------------------------------------------------------------

TPyramidsPlusBoard::TPyramidsPlusBoard() {
    stock_.assign(Stock, 0);
    for (std::int32_t i = 1; i <= Rows; ++i)
        for (std::int32_t j = 1; j <= Columns; ++j) places_[Index(j, i)].Rect = CardAt(78 * (j - 1) + 50, 30 * i + 130);
}

bool TPyramidsPlusBoard::Cleared() const {
    return std::all_of(places_.begin(), places_.end(), [](const TPlace& p) { return p.Removed; });
}

bool TPyramidsPlusBoard::Plays(std::int32_t card, std::int32_t wasteCard) {
    const std::int32_t value = ValueOf(card), waste = ValueOf(wasteCard);
    if (value == 0 || waste == 0) return false;
    // On a suit joker only its suit plays: a waste value of SuitJokerFirst asks for suit 1, the
    // next value for suit 2.
    if (value == Joker || IsSuitJoker(value)) return true;
    if (IsSuitJoker(waste)) return SuitOf(card) == waste - SuitJokerFirst + 1;
    return Follows(value, waste);
}

bool TPyramidsPlusBoard::AnyPlayable() const {
    return std::any_of(places_.begin(), places_.end(), [this](const TPlace& p) { return p.Open && CanPlay(p.Card); });
}

bool TPyramidsPlusBoard::PlaceAt(std::int32_t x, std::int32_t y, std::int32_t& j, std::int32_t& i) const {
    // Scans row by row from the top, left to right, and returns the first playable match.
    for (std::int32_t row = 1; row <= Rows; ++row)
        for (std::int32_t column = 1; column <= Columns; ++column) {
            const TPlace& p = Place(column, row);
            if (p.Open && Inside(p.Rect, x, y) && CanPlay(p.Card)) {
                j = column;
                i = row;
                return true;
            }
        }
    return false;
}

TPlay TPyramidsPlusBoard::Play(std::int32_t j, std::int32_t i) {
    TPlay play;
    if (j < 1 || j > Columns || i < 1 || i > Rows || finished_) return play;
    TPlace& place = places_[Index(j, i)];
    if (!place.Open || !CanPlay(place.Card)) return play;
    place.Open = false;
    place.Removed = true;
    // Removing a card opens the one above it in the same column, so each column plays from the
    // bottom row upward; row 1 opens nothing.
    if (i > 1 && !places_[Index(j, i - 1)].Removed) {
        places_[Index(j, i - 1)].Open = true;
        play.Opened.push_back(Number(j, i - 1));
    }
    Played(place.Card, play);
    return play;
}

std::vector<std::int32_t> TPyramidsPlusBoard::ReadDeal(std::string_view bytes) {
    if (bytes.size() != static_cast<std::size_t>(Cards))
        throw Exception("PyramidsPlus: a deal of " + std::to_string(bytes.size()) + " cards, not " +
                        std::to_string(Cards));
    std::vector<std::int32_t> list;
    std::array<bool, Cards + 1> seen{};
    // Each byte is read unsigned as a card 1..Cards that may come only once, so the list is a
    // whole deck's order.
    for (const char c : bytes) {
        const std::int32_t card = static_cast<std::uint8_t>(c);
        if (card < 1 || card > Cards || seen[static_cast<std::size_t>(card)])
            throw Exception("PyramidsPlus: the deal's card " + std::to_string(card) + " is none or comes twice");
        seen[static_cast<std::size_t>(card)] = true;
        list.push_back(card);
    }
    return list;
}

std::vector<std::int32_t> TPyramidsPlusBoard::Deal(const std::vector<std::int32_t>& list, bool full) {
    std::vector<std::int32_t> cards;
    for (const std::int32_t card : list) {
        if (!full && (card == waste_ || std::find(stock_.begin(), stock_.begin() + stockTop_, card) !=
                                            stock_.begin() + stockTop_))
            continue;
        cards.push_back(card);
    }
    std::size_t next = 0;
    // Cards come in list order; once the list runs out the rest get 0, which no board plays.
    const auto take = [&] { return next < cards.size() ? cards[next++] : 0; };
    for (std::int32_t i = 1; i <= Rows; ++i)
        for (std::int32_t j = 1; j <= Columns; ++j) {
            TPlace& place = places_[Index(j, i)];
            place.Card = take();
            // Only the bottom row starts face up.
            place.Open = i == Rows;
            place.Removed = false;
        }
    if (full) {
        for (std::int32_t& card : stock_) card = take();
        stockTop_ = Stock;
        waste_ = take();
    }
    // Those a deal again leaves over (the waste's pile under its top card) hide as well.
    return cards;
}

}  // namespace PyramidsModel
