#pragma once
#include "games/common/TableMessages.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What Spades knows without drawing: seats seen from my chair, a bid's points, the rules a
// card must pass before it leaves the hand, the queue that keeps the table from running ahead
// of its pictures, where every card, bid and trick stands, and the messages the game sends.
// The window and the table both play by it.
namespace SpadesModel {

inline constexpr std::int32_t kSeats = 4;
inline constexpr std::int32_t kHand = 13;
inline constexpr std::int32_t kMaxBid = 13;
inline constexpr std::int32_t kBanners = 3;
// The deal: thirteen cards of two bytes.
inline constexpr std::size_t kDealBytes = 2 * kHand;

// Suits as every card picture numbers them.
enum Suit : std::int32_t { SuitSpades = 1, SuitHearts = 2, SuitClubs = 3, SuitDiamonds = 4 };
// The ace is 14 in Spades (it ranks highest); 1 shows the same picture.
inline constexpr std::int32_t kAce = 14;

struct TCard {
    std::int32_t Suit = 0;
    std::int32_t Value = 0;
    friend bool operator==(const TCard&, const TCard&) = default;
};

inline bool ValidSeat(std::int32_t seat) { return seat >= 1 && seat <= kSeats; }
inline bool ValidSlot(std::int32_t slot) { return slot >= 1 && slot <= kHand; }
inline bool ValidSuit(std::int32_t suit) { return suit >= 1 && suit <= 4; }
inline bool ValidValue(std::int32_t value) { return value >= 1 && value <= kAce; }
inline bool ValidCard(const TCard& card) { return ValidSuit(card.Suit) && ValidValue(card.Value); }
inline bool ValidBid(std::int32_t bid) { return bid >= 0 && bid <= kMaxBid; }
inline bool ValidBanner(std::int32_t banner) { return banner >= 1 && banner <= kBanners; }
// An ace read as 1 ranks as 14.
inline std::int32_t Rank(std::int32_t value) { return value == 1 ? kAce : value; }

// Seat as seen from my chair: 1 mine at the bottom, 2 left, 3 top, 4 right.
std::int32_t RelativeSeat(std::int32_t seat, std::int32_t ownSeat);
// The points a bid wins when made and loses when missed: a nil bid 60, one trick 40, twelve
// 150, all thirteen 250, any other ten a trick.
std::int32_t BidPoints(std::int32_t bid);
// "120 / 300".
std::string ScoreText(std::int32_t score, std::int32_t matchlength);
// A decimal points field; anything that is not a number counts 0.
std::int32_t PointsField(std::string_view field);

// ---- The rules ---------------------------------------------------------------------------

struct TTrickState {
    // Cards already on the table in this trick (0..3 when a card is to be played).
    std::int32_t CardsOnTable = 0;
    // The suit of the trick's first card.
    std::int32_t LedSuit = 0;
    // Tricks finished in this hand.
    std::int32_t TricksPlayed = 0;
    bool SpadesBroken = false;
    // The offline test game lets any card open the hand.
    bool TestGame = false;
};

// Whether Card may be played from Hand (the cards still in it, Card among them): follow the
// led suit when the hand holds it; open the hand with the two of clubs; lead a spade only once
// spades are broken or when nothing else is left.
bool MayPlay(const std::vector<TCard>& hand, const TCard& card, const TTrickState& state);
// The cards of Hand that MayPlay allows.
std::vector<TCard> PlayableCards(const std::vector<TCard>& hand, const TTrickState& state);
// The index (0-based) of the card that wins a trick played in order from the leader: the
// highest spade, else the highest card of the led suit. None for an empty trick.
std::optional<std::size_t> TrickWinner(const std::vector<TCard>& played);

// ---- The message queue ---------------------------------------------------------------------

// Messages that start animations wait here until the ones before them have finished, and a
// marker (an empty entry) holds the queue while an animation of my own runs. Each entry ends
// once, by its serial number: an entry that ends while another is still before it waits at its
// place until that one ends too, so no ending is lost and none counts twice.
class TMessageQueue {
public:
    struct TEntry {
        std::uint64_t Serial = 0;
        // Code byte and the rest; empty: a marker.
        std::string Payload;
        bool Started = false;
        bool Done = false;
    };

    // Appends; true when it is now the only entry (to be handled at once). Serial, when given,
    // receives the entry's number.
    bool Enqueue(std::string entry, std::uint64_t* serial = nullptr);
    // The first entry is done (nothing on an empty queue).
    void Next();
    // That entry is done; an entry gone already changes nothing.
    void Finish(std::uint64_t serial);
    // The first entry when it is a message not yet handled: it counts as handled from now on.
    std::optional<TEntry> StartHead();
    void Clear();

    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    const TEntry* Head() const { return entries_.empty() ? nullptr : &entries_.front(); }
    const std::deque<TEntry>& Entries() const { return entries_; }

private:
    void PopDone();
    std::deque<TEntry> entries_;
    std::uint64_t nextSerial_ = 1;
};

// ---- Where things stand --------------------------------------------------------------------

struct TPlace {
    std::int32_t X = 0, Y = 0, Angle = 0;
    friend bool operator==(const TPlace&, const TPlace&) = default;
};
struct TPoint {
    std::int32_t X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Place I (1..13) of the hand of relative seat R round the table's centre, for cards of
// W x H: a fan on a circle of 200 pixels, 7 degrees between places.
TPlace HandPlace(std::int32_t relativeSeat, std::int32_t i, std::int32_t cx, std::int32_t cy, std::int32_t w,
                 std::int32_t h);
// Where relative seat R's played card lies on the table.
TPlace TablePlace(std::int32_t relativeSeat, std::int32_t cx, std::int32_t cy, std::int32_t w, std::int32_t h);
// The centre of a seat's name on the cloth (275 pixels out) and of its turn arrow (300).
TPoint NamePoint(std::int32_t relativeSeat, std::int32_t cx, std::int32_t cy);
TPoint SelectorPoint(std::int32_t relativeSeat, std::int32_t cx, std::int32_t cy);
// The turn of a seat's name picture and arrow: 0, 90, 180, 270 for seats 1..4.
std::int32_t SeatTurn(std::int32_t relativeSeat);

// Bid I (1..13) on the arc over the bid board: its angle (12 degrees apart, 0 in the middle),
// its top left on the board, and the medium back's frame (1-based) that shows it turned.
std::int32_t BidAngle(std::int32_t i);
TPoint BidPosition(std::int32_t i, std::int32_t boardW, std::int32_t boardH, std::int32_t mediumW, std::int32_t mediumH);
std::int32_t BidFrame(std::int32_t i, std::int32_t angleStep, std::int32_t mediumCount);

// Trick I (1..13) of a trick row: odd tricks upright, even ones turned; its left from the row's
// start, for small cards of SmallW; the small frame (1-based) for its angle offset (0..2
// upright, 3..5 turned; 1 and 4 untilted), faded, and over the bid.
bool TrickTurned(std::int32_t i);
std::int32_t TrickOffsetX(std::int32_t i, std::int32_t smallW);
std::int32_t TrickFrame(std::int32_t angleOffset, bool faded, bool over, std::int32_t shrinkCount,
                        std::int32_t fadeEnd);
// What a row of Bid and Taken shows of trick I: shown at all, solid, with the over mark.
struct TTrickLook {
    bool Visible = false;
    bool Faded = false;
    bool Over = false;
    friend bool operator==(const TTrickLook&, const TTrickLook&) = default;
};
TTrickLook TrickLook(std::int32_t i, std::int32_t bid, std::int32_t taken);
// "3 / 5": taken, then bid.
std::string TrickText(std::int32_t taken, std::int32_t bid);

// The deal's order: the card of place I for seat J (4 (I - 1) + J), its z-order and delay.
std::int32_t DealIndex(std::int32_t i, std::int32_t seat);
inline std::int32_t DealZ(std::int32_t i, std::int32_t seat) { return 152 - DealIndex(i, seat); }
inline std::int32_t DealDelay(std::int32_t i, std::int32_t seat) { return 100 * DealIndex(i, seat); }

// ---- Messages ------------------------------------------------------------------------------

enum Code : std::uint8_t {
    ChatOut = TableMessages::Chat,
    ChatIn = TableMessages::ChatLine,
    Deal = 18,
    Closed = TableMessages::Closed,
    Leave = 25,
    Ready = TableMessages::Ready,  // in: bidding opens with a proposed bid; out: ">" ready
    Banner = 85,
    DroppedOut = 187,
    Played = 217,     // seat, slot, suit, value
    BidMade = 218,    // seat, bid
    HandScored = 220, // seat, then a decimal points field a seat
    TrickWon = 221,   // winner seat
    CountdownOff = 222,
    Turn = 223,
    PlayCard = 0xD9,  // out: own seat, suit, value
    MakeBid = 0xDA,   // out: bid
};

std::string CardMessage(std::int32_t ownSeat, const TCard& card);
std::string BidMessage(std::int32_t bid);
std::string ReadyMessage();
std::string LeaveMessage();

// The messages the table sends, as the window reads them.
std::string DealMessage(const std::array<TCard, kHand>& hand);
std::string PlayedMessage(std::int32_t seat, std::int32_t slot, const TCard& card);
std::string ScoredMessage(std::int32_t seat, const std::array<std::int32_t, kSeats>& points);
std::string SeatMessage(Code code, std::int32_t seat);

}  // namespace SpadesModel
