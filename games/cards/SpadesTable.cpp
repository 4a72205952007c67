/*
 * Runs the table of a four-seat Spades match: it deals, collects bids, plays tricks, scores hands
 * and decides the winner, and it plays computer seats itself. Receive takes a person's message,
 * checks phase, turn and card, applies it, and then calls PlayComputers so computer seats act
 * until a person must move. Every step appends messages for the person seats to an out list
 * instead of sending them. The phase runs Idle, Bidding, Playing, Scored and back to Bidding
 * through Deal, until a score reaches the match length or no person is left, either of which sets
 * Over.
 */
#include "games/cards/SpadesTable.h"

#include "games/common/TableMessages.h"
#include "lobby/hall/BaseGame.h"

#include <algorithm>
#include <cmath>

using namespace SpadesModel;

namespace {

std::int32_t ByteAt(std::string_view payload, std::size_t i) {
    // A missing byte reads -1, which no byte read as 0..255 can equal, so a short payload fails
    // every equality check on a code or seat.
    return i < payload.size() ? static_cast<std::uint8_t>(payload[i]) : -1;
}

std::string Bytes(std::initializer_list<std::int32_t> values) {
    std::string out;
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

// Spades sort after the side suits when a card is to be thrown away.
std::int32_t ThrowOrder(const TCard& c) { return (c.Suit == SpadesModel::SuitSpades ? 100 : 0) + Rank(c.Value); }

// Whether Card would take the trick from the cards on the table.
bool Beats(const std::vector<TCard>& onTable, const TCard& card) {
    // Card counts as beating the table only if it would become the trick's best card when played
    // last.
    std::vector<TCard> trick = onTable;
    trick.push_back(card);
    return TrickWinner(trick) == trick.size() - 1;
}

// A whole game of computer seats ends long before this; it only bounds a fault.
constexpr std::int32_t kMostComputerCards = 4 * kHand + 8;

}  // namespace

// The first parameter is ignored, and a match length of 0 or less becomes 1.
TSpadesTable::TSpadesTable(std::int32_t, std::int32_t matchlength, std::uint32_t seed)
    : random_(seed), matchlength_(std::max(1, matchlength)) {}

void TSpadesTable::SetName(std::int32_t seat, const std::string& name) {
    if (Valid(seat)) At(seat).Name = name;
}

void TSpadesTable::SetComputer(std::int32_t seat, bool computer) {
    // A seat switches between person and computer only while the table is idle.
    if (Valid(seat) && phase_ == TPhase::Idle) At(seat).Computer = computer;
}

// Only the match winner has one round, and only once the match is over.
std::int32_t TSpadesTable::RoundsWon(std::int32_t seat) const { return over_ && seat == winner_ ? 1 : 0; }
std::int32_t TSpadesTable::Score(std::int32_t seat) const { return Valid(seat) ? At(seat).Score : 0; }
std::int32_t TSpadesTable::Bid(std::int32_t seat) const { return Valid(seat) ? At(seat).Bid : -1; }
std::int32_t TSpadesTable::Taken(std::int32_t seat) const { return Valid(seat) ? At(seat).Taken : 0; }
// A seat counts as a computer once it is flagged as one or its person is gone.
bool TSpadesTable::Computer(std::int32_t seat) const { return Valid(seat) && (At(seat).Computer || !At(seat).Present); }

// The seat's unplayed cards in slot order; slots holding no valid card are skipped.
std::vector<TCard> TSpadesTable::Cards(std::int32_t seat) const {
    std::vector<TCard> cards;
    if (!Valid(seat)) return cards;
    const TSeatState& s = At(seat);
    for (std::size_t i = 0; i < s.Slots.size(); ++i)
        if (!s.Played[i] && ValidCard(s.Slots[i])) cards.push_back(s.Slots[i]);
    return cards;
}

// The 1-based slot of the card if it is still unplayed, else 0. Unlike the public getters, it does
// not check the seat, which must be valid.
std::int32_t TSpadesTable::SlotOf(std::int32_t seat, const TCard& card) const {
    const TSeatState& s = At(seat);
    for (std::size_t i = 0; i < s.Slots.size(); ++i)
        if (!s.Played[i] && s.Slots[i] == card) return static_cast<std::int32_t>(i) + 1;
    return 0;
}

std::int32_t TSpadesTable::Persons() const {
    std::int32_t n = 0;
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) n += Person(seat);
    return n;
}

void TSpadesTable::ToPersons(TOutList& out, const std::string& payload) const {
    for (std::int32_t seat = 1; seat <= kSeats; ++seat)
        if (Person(seat)) out.push_back({seat, payload});
}

bool TSpadesTable::Paced(std::string_view payload, std::int32_t personSeat) {
    // Only a Played message about a seat other than personSeat matches; a short payload reads -1
    // and fails the first test.
    return ByteAt(payload, 0) == Played && ByteAt(payload, 1) != personSeat;
}

// ---- The computer's bids and cards ------------------------------------------------------------

std::int32_t TSpadesTable::SuggestBid(const std::vector<TCard>& hand) {
    // Index 0 is unused, so suits 1..4 index the counts directly.
    std::array<std::int32_t, 5> count{};
    for (const TCard& c : hand)
        if (ValidSuit(c.Suit)) ++count[static_cast<std::size_t>(c.Suit)];
    double tricks = 0;
    for (const TCard& c : hand) {
        if (!ValidSuit(c.Suit)) continue;
        const std::int32_t r = Rank(c.Value);
        // Queen, king and ace of spades count a trick each, a side ace counts one, and a side king
        // counts half when its suit holds another card.
        if (c.Suit == SpadesModel::SuitSpades) {
            if (r >= 12) tricks += 1;
        } else if (r == kAce) {
            tricks += 1;
        } else if (r == 13 && count[static_cast<std::size_t>(c.Suit)] >= 2) {
            tricks += 0.5;
        }
    }
    // Long spades take tricks once the others run out of them.
    tricks += std::max(0, count[SpadesModel::SuitSpades] - 3);
    // Rounds half away from zero and clamps to 1..13, so no nil bid is ever suggested. A side ace,
    // a guarded side king and five low spades give 1 + 0.5 + 2 = 3.5, which becomes a bid of 4.
    return std::clamp(static_cast<std::int32_t>(std::lround(tricks)), 1, kMaxBid);
}

TCard TSpadesTable::ChooseCard(const std::vector<TCard>& hand, const std::vector<TCard>& onTable,
                               const TTrickState& state, bool wantsTricks) {
    std::vector<TCard> legal = PlayableCards(hand, state);
    // When no card passes the rules, the whole hand is used, so a computer seat still plays.
    if (legal.empty()) legal = hand;
    // An empty hand yields the default card, which SlotOf then fails to find.
    if (legal.empty()) return {};
    // The lowest card by ThrowOrder: side suits before spades, then by rank.
    const auto lowest = [](std::vector<TCard> cards) {
        return *std::min_element(cards.begin(), cards.end(),
                                 [](const TCard& a, const TCard& b) { return ThrowOrder(a) < ThrowOrder(b); });
    };
    if (!onTable.empty()) {
        std::vector<TCard> winners;
        for (const TCard& c : legal)
            if (Beats(onTable, c)) winners.push_back(c);
        // The cheapest card that takes the trick when tricks are wanted, else the lowest.
        return wantsTricks && !winners.empty() ? lowest(winners) : lowest(legal);
    }
    // When leading without wanting tricks, it throws its lowest card.
    if (!wantsTricks) return lowest(legal);
    // When leading for tricks, it plays the highest side card and uses spades only when nothing
    // else is legal.
    std::vector<TCard> side;
    for (const TCard& c : legal)
        if (c.Suit != SpadesModel::SuitSpades) side.push_back(c);
    const std::vector<TCard>& from = side.empty() ? legal : side;
    return *std::max_element(from.begin(), from.end(), [](const TCard& a, const TCard& b) { return Rank(a.Value) < Rank(b.Value); });
}

// ---- The hand -------------------------------------------------------------------------------

TGameTable::TOutList TSpadesTable::Start() {
    TOutList out;
    if (phase_ != TPhase::Idle) return out;
    if (Persons() == 0) {
        over_ = true;
        phase_ = TPhase::Over;
        return out;
    }
    Deal(out);
    return out;
}

void TSpadesTable::Deal(TOutList& out) {
    std::vector<TCard> deck;
    for (std::int32_t suit = 1; suit <= 4; ++suit)
        for (std::int32_t value = 2; value <= kAce; ++value) deck.push_back({suit, value});
    // Shuffles the 52 cards from the end, swapping each with a card chosen by random_. Aces are
    // stored here as 14.
    for (std::size_t i = deck.size() - 1; i > 0; --i)
        std::swap(deck[i], deck[random_.Below(static_cast<std::uint32_t>(i + 1))]);
    ++hand_;
    phase_ = TPhase::Bidding;
    // Resetting trick_ as a whole also makes spades unbroken for the new hand.
    trick_ = {};
    onTable_.clear();
    current_ = 0;
    leader_ = 0;
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
        TSeatState& s = At(seat);
        // Seat n takes shuffled cards 13(n - 1) through 13n - 1.
        const auto first = deck.begin() + (seat - 1) * kHand;
        std::vector<TCard> hand(first, first + kHand);
        // Sorted by suit, low to high: a hand reads from left to right.
        std::sort(hand.begin(), hand.end(), [](const TCard& a, const TCard& b) {
            return a.Suit != b.Suit ? a.Suit < b.Suit : Rank(a.Value) < Rank(b.Value);
        });
        std::copy(hand.begin(), hand.end(), s.Slots.begin());
        s.Played.fill(false);
        s.Bid = -1;
        s.Taken = 0;
        s.Ready = false;
        // Only persons are sent their hand; computer seats are sent nothing.
        if (Person(seat)) out.push_back({seat, DealMessage(s.Slots)});
    }
    for (std::int32_t seat = 1; seat <= kSeats; ++seat)
        if (Person(seat)) out.push_back({seat, Bytes({Ready, SuggestBid(Cards(seat))})});
    // Computer seats bid at once; persons bid later through Receive.
    PlayComputers(out);
}

void TSpadesTable::BidTaken(TOutList& out, std::int32_t seat, std::int32_t bid) {
    // Play starts only when no seat's bid is still -1.
    At(seat).Bid = bid;
    ToPersons(out, Bytes({BidMade, seat, bid}));
    for (std::int32_t s = 1; s <= kSeats; ++s)
        if (At(s).Bid < 0) return;
    phase_ = TPhase::Playing;
    // The two of clubs opens the hand.
    for (std::int32_t s = 1; s <= kSeats; ++s)
        if (SlotOf(s, {SuitClubs, 2})) return BeginTurn(out, s);
    // Seat 1 opens only if no seat holds an unplayed two of clubs.
    BeginTurn(out, 1);
}

void TSpadesTable::BeginTurn(TOutList& out, std::int32_t seat) {
    current_ = seat;
    ToPersons(out, Bytes({Turn, seat}));
}

void TSpadesTable::PlaySlot(TOutList& out, std::int32_t seat, std::int32_t slot) {
    TSeatState& s = At(seat);
    // The slot must be 1..13 and unplayed; both callers check this through SlotOf.
    const TCard card = s.Slots[static_cast<std::size_t>(slot - 1)];
    s.Played[static_cast<std::size_t>(slot - 1)] = true;
    // The first card of a trick sets the leader and the led suit.
    if (onTable_.empty()) {
        leader_ = seat;
        trick_.LedSuit = card.Suit;
    }
    onTable_.push_back(card);
    ++trick_.CardsOnTable;
    // Any spade that is played breaks spades, including one thrown off-suit mid-trick.
    if (card.Suit == SpadesModel::SuitSpades) trick_.SpadesBroken = true;
    ToPersons(out, PlayedMessage(seat, slot, card));
    // The turn passes by seat number, with seat 4 wrapping to 1.
    if (onTable_.size() < static_cast<std::size_t>(kSeats)) return BeginTurn(out, seat % kSeats + 1);
    const auto best = TrickWinner(onTable_).value_or(0);
    // best is counted in play order from the leader. With leader 3 and best 2, (3 - 1 + 2) % 4 + 1
    // = 1.
    const std::int32_t winner = (leader_ - 1 + static_cast<std::int32_t>(best)) % kSeats + 1;
    ++At(winner).Taken;
    ToPersons(out, SeatMessage(TrickWon, winner));
    ++trick_.TricksPlayed;
    trick_.CardsOnTable = 0;
    trick_.LedSuit = 0;
    onTable_.clear();
    // After the thirteenth trick the hand is scored and no new turn begins.
    if (trick_.TricksPlayed >= kHand) return EndHand(out);
    BeginTurn(out, winner);
}

void TSpadesTable::EndHand(TOutList& out) {
    std::array<std::int32_t, kSeats> points{};
    std::int32_t best = 1;
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
        TSeatState& s = At(seat);
        // A nil bid is made only if no trick is taken, and any other bid once taken reaches it;
        // extra tricks earn nothing. A bid of 4 with 3 taken loses 40, and a nil bid with 1 taken
        // loses 60.
        const bool made = s.Bid == 0 ? s.Taken == 0 : s.Taken >= s.Bid;
        const std::int32_t p = made ? BidPoints(s.Bid) : -BidPoints(s.Bid);
        points[static_cast<std::size_t>(seat - 1)] = p;
        s.Score += p;
        // Seats that are not persons count as ready at once, so only persons hold up the next
        // deal.
        s.Ready = !Person(seat);
        // The seat named in the score message scored the most this hand, with ties going to the
        // lower seat.
        if (p > points[static_cast<std::size_t>(best - 1)]) best = seat;
    }
    phase_ = TPhase::Scored;
    current_ = 0;
    ToPersons(out, ScoredMessage(best, points));
}

void TSpadesTable::ReadyTaken(TOutList& out, std::int32_t seat) {
    TSeatState& s = At(seat);
    // The countdown message goes out only on a person's first ready; a repeated ready sends
    // nothing but still rechecks the table.
    if (!s.Ready && Person(seat)) ToPersons(out, SeatMessage(CountdownOff, seat));
    s.Ready = true;
    for (std::int32_t other = 1; other <= kSeats; ++other)
        if (!At(other).Ready) return;
    // The highest total leads, with ties going to the lower seat; below the match length a new
    // hand is dealt.
    std::int32_t top = 1;
    for (std::int32_t other = 2; other <= kSeats; ++other)
        if (At(other).Score > At(top).Score) top = other;
    if (At(top).Score >= matchlength_) {
        winner_ = top;
        phase_ = TPhase::Over;
        over_ = true;
        ToPersons(out, Bytes({Closed}));
        return;
    }
    Deal(out);
}

void TSpadesTable::PlayComputers(TOutList& out) {
    // Each pass makes one computer bid or play, and the loop stops after at most 60 passes.
    for (std::int32_t n = 0; n < kMostComputerCards; ++n) {
        if (phase_ == TPhase::Bidding) {
            std::int32_t seat = 1;
            while (seat <= kSeats && !(Computer(seat) && At(seat).Bid < 0)) ++seat;
            if (seat > kSeats) return;
            BidTaken(out, seat, SuggestBid(Cards(seat)));
            continue;
        }
        // Stops as soon as a person must act, or when the table is neither bidding nor playing.
        if (phase_ != TPhase::Playing || !Computer(current_)) return;
        const TSeatState& s = At(current_);
        // Plays for tricks only while short of a positive bid; a nil bidder, or a seat that has
        // already made its bid, throws low.
        const bool wants = s.Bid > 0 && s.Taken < s.Bid;
        const TCard card = ChooseCard(Cards(current_), onTable_, trick_, wants);
        const std::int32_t slot = SlotOf(current_, card);
        if (!slot) return;
        PlaySlot(out, current_, slot);
    }
}

TGameTable::TOutList TSpadesTable::Receive(std::int32_t seat, std::string_view payload) {
    TOutList out;
    // Ignores everything once the match is over, anything from a seat that is not a person, and
    // empty payloads.
    if (over_ || !Person(seat) || payload.empty()) return out;
    const std::int32_t code = ByteAt(payload, 0);
    switch (code) {
        case ChatOut:
            ToPersons(out, TableMessages::BuildChatLine(At(seat).Name + ": " + TableMessages::ChatText(payload)));
            break;
        case Leave: {
            At(seat).Present = false;
            // When the last person leaves, the match ends without a message.
            if (Persons() == 0) {
                over_ = true;
                phase_ = TPhase::Over;
                break;
            }
            // A computer plays on in the seat; the others see its new name.
            At(seat).Computer = true;
            ToPersons(out, Bytes({DroppedOut, seat}) + ComputerSeatName(seat) + '\x01');
            // The hand goes on without waiting for the seat that left.
            if (phase_ == TPhase::Scored) ReadyTaken(out, seat);
            // The seat, now a computer, bids or plays at once if a move is owed.
            PlayComputers(out);
            break;
        }
        case Ready:
            if (phase_ == TPhase::Scored) ReadyTaken(out, seat);
            break;
        case MakeBid: {
            const std::int32_t bid = ByteAt(payload, 1);
            // Each seat bids once, and only 0..13 is accepted; a missing byte reads -1 and fails
            // ValidBid.
            if (phase_ != TPhase::Bidding || At(seat).Bid >= 0 || !ValidBid(bid)) break;
            BidTaken(out, seat, bid);
            PlayComputers(out);
            break;
        }
        case PlayCard: {
            // The payload must come from the seat whose turn it is, name that same seat, and carry
            // both suit and value.
            if (phase_ != TPhase::Playing || seat != current_ || payload.size() < 4 || ByteAt(payload, 1) != seat) break;
            const TCard card{ByteAt(payload, 2), ByteAt(payload, 3)};
            const std::int32_t slot = ValidCard(card) ? SlotOf(seat, card) : 0;
            // The rules are checked against the cards the seat still holds.
            if (!slot || !MayPlay(Cards(seat), card, trick_)) break;
            PlaySlot(out, seat, slot);
            PlayComputers(out);
            break;
        }
        default:
            break;
    }
    return out;
}
