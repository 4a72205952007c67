/*
 * Implements the Spades model's functions: seat arithmetic, bid scoring and text, a strict decimal
 * parser, the play rules and trick winner, a serial-numbered queue of pending messages, screen
 * positions for hands, played cards, names, bids and trick rows, and byte encoders for game
 * messages. Apart from the queue, no function keeps state, so each result depends only on its
 * arguments and the constants below. Every angle-based position goes through cosR and sinR, so all
 * of them round the same way. Messages are built one byte per field, except scores, which are
 * written as decimal text ended by the byte 1.
 */
#include "games/cards/SpadesModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SpadesModel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::int32_t kRadius = 200;
constexpr std::int32_t kSeatOffset = 390;
constexpr std::int32_t kTableOffset = 50;
constexpr std::int32_t kNameDistance = 275;
constexpr std::int32_t kSelectorDistance = 300;

// Halves go to the even neighbour, as every other layout of the program rounds.
std::int32_t roundEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }
// Offsets on a circle of radius r at an angle in degrees, each rounded on its own: cosR(270, 200)
// is 0 and sinR(270, 200) is -200.
std::int32_t cosR(std::int32_t degrees, std::int32_t r) { return roundEven(r * std::cos(degrees * kPi / 180)); }
std::int32_t sinR(std::int32_t degrees, std::int32_t r) { return roundEven(r * std::sin(degrees * kPi / 180)); }

// Each value keeps only its low eight bits, so 256 becomes the byte 0 and -1 becomes 255.
std::string bytes(std::initializer_list<std::int32_t> values) {
    std::string out;
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

// The point Distance pixels from the centre towards a relative seat.
TPoint towards(std::int32_t relativeSeat, std::int32_t cx, std::int32_t cy, std::int32_t distance) {
    // Seat 1 lies below the centre, 2 to the left and 3 above; any other value, 4 included, lies
    // to the right.
    switch (relativeSeat) {
        case 1: return {cx, cy + distance};
        case 2: return {cx - distance, cy};
        case 3: return {cx, cy - distance};
        default: return {cx + distance, cy};
    }
}

}  // namespace

// Rotates the seats so that ownSeat becomes 1. Seen from seat 3, seat 2 gives 2 - 3 + 1 = 0, which
// wraps to 4, the right-hand chair. Seats outside 1..4 are not checked.
std::int32_t RelativeSeat(std::int32_t seat, std::int32_t ownSeat) {
    std::int32_t r = seat - ownSeat + 1;
    if (r < 1) r += kSeats;
    return r;
}

// Bids 2 to 11 take the default of ten a trick, so a bid of 5 is worth 50; any other value, a
// negative one included, also gets ten times the bid.
std::int32_t BidPoints(std::int32_t bid) {
    switch (bid) {
        case 0: return 60;
        case 1: return 40;
        case 12: return 150;
        case 13: return 250;
        default: return 10 * bid;
    }
}

std::string ScoreText(std::int32_t score, std::int32_t matchlength) {
    return std::to_string(score) + " / " + std::to_string(matchlength);
}

// Accepts an optional leading minus and then one to ten digits. Any other character, an empty
// field or a lone minus gives 0. Ten digits fit in 64 bits, so the range check after the loop
// catches 9999999999 without overflow, while "-2147483648" still parses.
std::int32_t PointsField(std::string_view field) {
    bool negative = false;
    if (!field.empty() && field.front() == '-') {
        negative = true;
        field.remove_prefix(1);
    }
    if (field.empty() || field.size() > 10) return 0;
    std::int64_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) return 0;
    return static_cast<std::int32_t>(value);
}

// ---- The rules ---------------------------------------------------------------------------

bool MayPlay(const std::vector<TCard>& hand, const TCard& card, const TTrickState& state) {
    const auto holds = [&](auto pred) { return std::any_of(hand.begin(), hand.end(), pred); };
    // A card that is not in the hand is never playable, whatever the trick state.
    if (std::find(hand.begin(), hand.end(), card) == hand.end()) return false;
    // Mid-trick, a card of the led suit is always allowed and any other card only when the hand
    // holds none of it; the lead rules below do not apply here.
    if (state.CardsOnTable > 0) {
        if (card.Suit == state.LedSuit) return true;
        return !holds([&](const TCard& c) { return c.Suit == state.LedSuit; });
    }
    // On the first lead of a hand, only the two of clubs may be played, unless the test game is
    // on.
    if (state.TricksPlayed == 0 && !state.TestGame) return card.Suit == SuitClubs && card.Value == 2;
    // A spade may lead only when spades are broken or when every card left in the hand is a spade.
    if (card.Suit == SuitSpades && !state.SpadesBroken) return !holds([](const TCard& c) { return c.Suit != SuitSpades; });
    return true;
}

// Keeps hand order. The result is empty when no card passes, for example on the first lead of a
// hand that lacks the two of clubs.
std::vector<TCard> PlayableCards(const std::vector<TCard>& hand, const TTrickState& state) {
    std::vector<TCard> out;
    for (const TCard& c : hand)
        if (MayPlay(hand, c, state)) out.push_back(c);
    return out;
}

// Keeps the index of the best card so far, and a later card replaces it only if it strictly beats
// it. With hearts led, [H5, D14, H9] gives index 2: D14 loses because it is off-suit, and H9
// outranks H5.
std::optional<std::size_t> TrickWinner(const std::vector<TCard>& played) {
    if (played.empty()) return std::nullopt;
    const std::int32_t led = played.front().Suit;
    std::size_t best = 0;
    const auto beats = [&](const TCard& a, const TCard& b) {
        const bool aTrump = a.Suit == SuitSpades, bTrump = b.Suit == SuitSpades;
        // A spade beats any card that is not a spade.
        if (aTrump != bTrump) return aTrump;
        // Between two different suits that are not spades, only a card of the led suit can win.
        if (a.Suit != b.Suit) return a.Suit == led;
        // Within the same suit, Rank lets an ace stored as 1 outrank a king.
        return Rank(a.Value) > Rank(b.Value);
    };
    for (std::size_t i = 1; i < played.size(); ++i)
        if (beats(played[i], played[best])) best = i;
    return best;
}

// ---- The message queue ---------------------------------------------------------------------

bool TMessageQueue::Enqueue(std::string entry, std::uint64_t* serial) {
    TEntry e;
    // Serials start at 1 and only grow, so Finish can still find an entry after the entries ahead
    // of it have left.
    e.Serial = nextSerial_++;
    e.Payload = std::move(entry);
    // A marker counts as under way from the start: nothing handles it, its animation ends it.
    e.Started = e.Payload.empty();
    if (serial) *serial = e.Serial;
    entries_.push_back(std::move(e));
    // True only when the queue was empty before this call.
    return entries_.size() == 1;
}

// Removes finished entries from the front only. A done entry behind an unfinished one keeps its
// place until every entry before it is done.
void TMessageQueue::PopDone() {
    while (!entries_.empty() && entries_.front().Done) entries_.pop_front();
}

// Marks the head done whether or not it was started, then drops it along with any done entries
// that now lead the queue.
void TMessageQueue::Next() {
    if (entries_.empty()) return;
    entries_.front().Done = true;
    PopDone();
}

// Serials are unique, so at most one entry matches, and an unknown serial leaves the queue
// unchanged.
void TMessageQueue::Finish(std::uint64_t serial) {
    for (TEntry& e : entries_)
        if (e.Serial == serial) {
            e.Done = true;
            break;
        }
    PopDone();
}

// Returns a copy of the head and marks it started, so a second call gives nothing until the head
// finishes. Markers are enqueued already started, so they are never returned here.
std::optional<TMessageQueue::TEntry> TMessageQueue::StartHead() {
    if (entries_.empty() || entries_.front().Started) return std::nullopt;
    entries_.front().Started = true;
    return entries_.front();
}

// Leaves the serial counter alone, so a number handed out earlier is never given out again.
void TMessageQueue::Clear() { entries_.clear(); }

// ---- Where things stand --------------------------------------------------------------------

TPlace HandPlace(std::int32_t relativeSeat, std::int32_t i, std::int32_t cx, std::int32_t cy, std::int32_t w,
                 std::int32_t h) {
    // m spreads places 1..13 from -42 to 42 degrees, with place 7 at 0. Each seat turns the fan by
    // 90 degrees, moves it kSeatOffset out from the centre and returns a card angle that turns
    // with it. For seat 1, place 7 lands at (cx - w/2, cy - 200 - h/2 + 390) and stays upright.
    const std::int32_t m = 7 * i - 49;
    switch (relativeSeat) {
        case 1: return {cx + cosR(m + 270, kRadius) - w / 2, cy + sinR(m + 270, kRadius) - h / 2 + kSeatOffset, 0};
        case 2: return {cx + cosR(m, kRadius) - w / 2 - kSeatOffset, cy + sinR(m, kRadius) - h / 2, m + 90};
        case 3: return {cx + cosR(m + 90, kRadius) - w / 2, cy + sinR(m + 90, kRadius) - h / 2 - kSeatOffset, m + 180};
        default: return {cx + cosR(m + 180, kRadius) - w / 2 + kSeatOffset, cy + sinR(m + 180, kRadius) - h / 2, m + 270};
    }
}

// Each played card sits 50 pixels from the centre towards its seat. Side seats turn it to 90 or
// 270 degrees, and the top and bottom seats keep it at 0.
TPlace TablePlace(std::int32_t relativeSeat, std::int32_t cx, std::int32_t cy, std::int32_t w, std::int32_t h) {
    switch (relativeSeat) {
        case 1: return {cx - w / 2, cy - h / 2 + kTableOffset, 0};
        case 2: return {cx - kTableOffset - w / 2, cy - h / 2, 90};
        case 3: return {cx - w / 2, cy - h / 2 - kTableOffset, 0};
        default: return {cx + kTableOffset - w / 2, cy - h / 2, 270};
    }
}

TPoint NamePoint(std::int32_t relativeSeat, std::int32_t cx, std::int32_t cy) {
    return towards(relativeSeat, cx, cy, kNameDistance);
}

TPoint SelectorPoint(std::int32_t relativeSeat, std::int32_t cx, std::int32_t cy) {
    return towards(relativeSeat, cx, cy, kSelectorDistance);
}

// Seats out of range are clamped, so 0 gives 0 and 7 gives 270.
std::int32_t SeatTurn(std::int32_t relativeSeat) { return 90 * (std::clamp(relativeSeat, 1, kSeats) - 1); }

// Bid 7 sits at 0 degrees, bid 1 at -72 and bid 13 at 72.
std::int32_t BidAngle(std::int32_t i) { return 12 * i - 84; }

TPoint BidPosition(std::int32_t i, std::int32_t boardW, std::int32_t boardH, std::int32_t mediumW, std::int32_t mediumH) {
    const std::int32_t d = BidAngle(i);
    // The arc runs around 270 degrees, over the board's centre. With a 400x300 board and 40x60
    // medium cards, l = 150 - 30 - 10 = 110, so bid 7 has its top left at (180, 10), ten pixels
    // below the board's top edge.
    const std::int32_t l = boardH / 2 - mediumH / 2 - 10;
    return {boardW / 2 + cosR(d + 270, l) - mediumW / 2, boardH / 2 + sinR(d + 270, l) - mediumH / 2};
}

std::int32_t BidFrame(std::int32_t i, std::int32_t angleStep, std::int32_t mediumCount) {
    // Guards the division below; without a positive step, every bid shows the middle frame.
    if (angleStep <= 0) return mediumCount / 2 + 1;
    // Integer division towards zero: a bid left of the middle counts down from it.
    return mediumCount / 2 + 1 + BidAngle(i) / angleStep;
}

bool TrickTurned(std::int32_t i) { return i % 2 == 0; }

// Adds up the gaps before trick i: a third of a card width after each odd trick and a quarter
// after each even one. With smallW 60, trick 1 starts at 0, trick 2 at 20 and trick 3 at 35.
std::int32_t TrickOffsetX(std::int32_t i, std::int32_t smallW) {
    std::int32_t x = 0;
    for (std::int32_t k = 1; k < i; ++k) x += TrickTurned(k) ? smallW / 4 : smallW / 3;
    return x;
}

std::int32_t TrickFrame(std::int32_t angleOffset, bool faded, bool over, std::int32_t shrinkCount,
                        std::int32_t fadeEnd) {
    // Faded takes precedence over over, so a trick marked both moves on by shrinkCount only.
    // Offset 4 with over and fadeEnd 12 gives frame 17.
    std::int32_t frame = angleOffset + 1;
    if (faded)
        frame += shrinkCount;
    else if (over)
        frame += fadeEnd;
    return frame;
}

TTrickLook TrickLook(std::int32_t i, std::int32_t bid, std::int32_t taken) {
    TTrickLook look;
    // Tricks beyond the bid show too, with the mark, once they are taken.
    look.Visible = i <= std::max(bid, taken);
    look.Faded = i > taken;
    look.Over = i > bid && i <= taken;
    return look;
}

std::string TrickText(std::int32_t taken, std::int32_t bid) { return std::to_string(taken) + " / " + std::to_string(bid); }

// Cards go round the seats place by place: place 1 is dealt to seats 1..4 as 1..4, place 2 as
// 5..8, and so on up to 52 for place 13 of seat 4.
std::int32_t DealIndex(std::int32_t i, std::int32_t seat) { return 4 * (i - 1) + seat; }

// ---- Messages ------------------------------------------------------------------------------

std::string CardMessage(std::int32_t ownSeat, const TCard& card) {
    return bytes({PlayCard, ownSeat, card.Suit, card.Value});
}
std::string BidMessage(std::int32_t bid) { return bytes({MakeBid, bid}); }
std::string ReadyMessage() { return ">"; }
std::string LeaveMessage() { return bytes({Leave}); }

std::string DealMessage(const std::array<TCard, kHand>& hand) {
    // One code byte followed by two bytes per card, kDealBytes in all after the code.
    std::string out = bytes({Deal});
    for (const TCard& c : hand) out += bytes({c.Suit, c.Value});
    return out;
}

std::string PlayedMessage(std::int32_t seat, std::int32_t slot, const TCard& card) {
    return bytes({Played, seat, slot, card.Suit, card.Value});
}

std::string ScoredMessage(std::int32_t seat, const std::array<std::int32_t, kSeats>& points) {
    std::string out = bytes({HandScored, seat});
    // Each seat's points follow as decimal text ended by byte 1, so negative points keep their
    // minus sign, in the form PointsField reads.
    for (const std::int32_t p : points) out += std::to_string(p) + '\x01';
    return out;
}

std::string SeatMessage(Code code, std::int32_t seat) { return bytes({code, seat}); }

}  // namespace SpadesModel
