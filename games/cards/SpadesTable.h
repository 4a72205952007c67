#pragma once
#include "games/cards/SpadesModel.h"
#include "games/common/GameRandom.h"
#include "games/common/GameTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A Spades table as the side that runs it keeps it: it deals, opens the bidding with a bid
// it proposes to each person and bids for the computer seats, names the seat on turn (the
// holder of the two of clubs leads the hand, the winner of each trick the next one), takes a
// card only from the seat on turn and only one its hand holds and the rules allow, decides
// the tricks (spades trump), scores each hand (a made bid wins its points, a missed one loses
// them) and deals again once every person is ready, until a seat reaches the play-to value.
// The computer seats play legal cards. A lobby server runs one per table.
class TSpadesTable : public TGameTable {
public:
    TSpadesTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    void SetName(std::int32_t seat, const std::string& name) override;
    void SetComputer(std::int32_t seat, bool computer) override;
    // The first deal and its bidding.
    TOutList Start() override;
    // Anything a seat may not do now, or malformed, is dropped.
    TOutList Receive(std::int32_t seat, std::string_view payload) override;

    std::int32_t Players() const override { return SpadesModel::kSeats; }
    // 1 for the seat that won the match, else 0.
    std::int32_t RoundsWon(std::int32_t seat) const override;
    bool Over() const override { return over_; }

    enum class TPhase { Idle, Bidding, Playing, Scored, Over };
    TPhase Phase() const { return phase_; }
    std::int32_t SeatOnTurn() const { return current_; }
    std::int32_t Score(std::int32_t seat) const;
    std::int32_t Bid(std::int32_t seat) const;
    std::int32_t Taken(std::int32_t seat) const;
    std::int32_t Hand() const { return hand_; }
    // The cards still in a seat's hand, and the card in a slot (1..13; none once played).
    std::vector<SpadesModel::TCard> Cards(std::int32_t seat) const;
    const SpadesModel::TTrickState& TrickState() const { return trick_; }
    bool Computer(std::int32_t seat) const;

    // The bid the table proposes for, and makes for, a hand: its sure tricks.
    static std::int32_t SuggestBid(const std::vector<SpadesModel::TCard>& hand);
    // The card a computer seat plays from its hand on this trick.
    static SpadesModel::TCard ChooseCard(const std::vector<SpadesModel::TCard>& hand,
                                         const std::vector<SpadesModel::TCard>& onTable,
                                         const SpadesModel::TTrickState& state, bool wantsTricks);

    // Whether a message to the person should wait a moment, so the cards of the computer
    // seats can be followed.
    static bool Paced(std::string_view payload, std::int32_t personSeat);

private:
    struct TSeatState {
        std::string Name;
        bool Computer = false;
        bool Present = true;
        std::array<SpadesModel::TCard, SpadesModel::kHand> Slots{};
        std::array<bool, SpadesModel::kHand> Played{};
        std::int32_t Bid = -1;
        std::int32_t Taken = 0;
        std::int32_t Score = 0;
        bool Ready = false;
    };

    bool Valid(std::int32_t seat) const { return SpadesModel::ValidSeat(seat); }
    TSeatState& At(std::int32_t seat) { return seats_[static_cast<std::size_t>(seat - 1)]; }
    const TSeatState& At(std::int32_t seat) const { return seats_[static_cast<std::size_t>(seat - 1)]; }
    bool Person(std::int32_t seat) const { return Valid(seat) && At(seat).Present && !At(seat).Computer; }
    std::int32_t Persons() const;
    void ToPersons(TOutList& out, const std::string& payload) const;

    void Deal(TOutList& out);
    void BidTaken(TOutList& out, std::int32_t seat, std::int32_t bid);
    void BeginTurn(TOutList& out, std::int32_t seat);
    // A card of the seat on turn: slot of its hand, already checked.
    void PlaySlot(TOutList& out, std::int32_t seat, std::int32_t slot);
    void EndHand(TOutList& out);
    void ReadyTaken(TOutList& out, std::int32_t seat);
    // The computer seats' bids, or their cards while one of them is on turn.
    void PlayComputers(TOutList& out);
    std::int32_t SlotOf(std::int32_t seat, const SpadesModel::TCard& card) const;

    TGameRandom random_;
    std::int32_t matchlength_;
    std::array<TSeatState, SpadesModel::kSeats> seats_{};
    TPhase phase_ = TPhase::Idle;
    SpadesModel::TTrickState trick_{};
    std::vector<SpadesModel::TCard> onTable_;
    std::int32_t leader_ = 0;
    std::int32_t current_ = 0;
    std::int32_t hand_ = 0;
    std::int32_t winner_ = 0;
    bool over_ = false;
};
