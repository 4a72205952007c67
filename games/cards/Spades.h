#pragma once
#include "games/cards/CardTypes.h"
#include "games/cards/SpadesModel.h"
#include "games/common/GameChat.h"
#include "gfx/Components.h"
#include "lobby/hall/BaseGame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>

class TBrowser;
class TCountdown;
class TMyTimer;
class TRollover;
class TSpadesGame;
class TText;

namespace MyCallback {
class TMycallback;
}

namespace Spades {
class TPlayer;
}

// One trick of a seat's row: a small back, upright or sideways with a little tilt, solid once
// taken, faded while still to come, marked when it is a trick beyond the bid.
class TTrick : public TMyimagelist {
public:
    TTrick(TSpadesGame* game, std::int32_t number, std::int32_t left, std::int32_t top);

    std::int32_t Number = 0;
    bool Faded = true;
    bool Turned = false;
    bool Tilted = false;
    bool Over = false;
    TSpadesGame* Game = nullptr;
    // The small frame (0-based) of its angle: 1 upright, 4 sideways, one either side tilted.
    std::int32_t AngleOffset = 1;
    bool VisibleFlag = false;
    // The card that flew here last and spins when the bid is made.
    TStandardCard* SpinCard = nullptr;

    // Shows the frame its flags call for, or nothing while not visible.
    void UpdatePicture();

protected:
    ~TTrick() override = default;
};

// A seat's row of thirteen tricks beside its name, showing its bid and the tricks taken.
class TTrickBox {
public:
    TTrickBox(TSpadesGame* game, Spades::TPlayer* player, std::int32_t x0, std::int32_t y0);
    ~TTrickBox();
    TTrickBox(const TTrickBox&) = delete;
    TTrickBox& operator=(const TTrickBox&) = delete;

    std::array<TTrick*, 14> Tricks{};  // [1..13]
    bool Shown = false;
    std::int32_t Filled = 0;
    std::int32_t Taken = 0;
    std::int32_t Bid = 0;
    TSpadesGame* Game = nullptr;
    Spades::TPlayer* Player = nullptr;

    TTrick* Trick(std::int32_t i) const { return i >= 1 && i <= 13 ? Tricks[static_cast<std::size_t>(i)] : nullptr; }
    void SetBid(std::int32_t bid);
    void SetTaken(std::int32_t taken);
    void ShowRow();
    void HideRow();
    // Every trick as its bid and taken count show it, and the row's text.
    void Update();
};

// One card of the bid panel's arc: a medium back turned by its place, bright up to the bid
// chosen and dimmed above it, fading either way.
class TBid : public TMyimagelist {
public:
    static constexpr std::int32_t DimLevel = 28;
    static constexpr std::int32_t DimMs = 20;
    static constexpr std::int32_t BrightenMs = 10;

    TBid(TSpadesGame* game, TMygfx* board, std::int32_t number);

    std::int32_t Number = 0;
    bool Dim = false;
    TSpadesGame* Game = nullptr;
    // 0 bright .. 28 dim; the picture's level is 32 less it.
    std::int32_t FadeLevel = 0;
    std::int32_t Frame = 0;
    TMyTimer* FadeTimer = nullptr;
    std::int32_t Direction = 0;

    void SetDim(bool dim);
    void FadeTick(std::int32_t count);

protected:
    ~TBid() override;
};

// The thirteen bids on the board and the bid chosen (0: nil).
class TBidBox {
public:
    TBidBox(TSpadesGame* game, TMygfx* board);
    ~TBidBox();
    TBidBox(const TBidBox&) = delete;
    TBidBox& operator=(const TBidBox&) = delete;

    std::array<TBid*, 14> Bids{};  // [1..13]
    std::int32_t Value = 0;
    bool Shown = false;
    TSpadesGame* Game = nullptr;

    void SetValue(std::int32_t value);
    // The texts and dimming of a bid under the pointer; the chosen value stays.
    void ShowFor(std::int32_t value);
    void ShowBids();
    void HideBids();
    void BidClicked(std::int32_t number);
};

// An arrow of the seat marker with the way it fades: +1 in, -1 out, 0 resting.
class TSelectImage : public TMyImage {
public:
    TSelectImage(TMygfx* parent, BitmapRef bitmap);
    std::int32_t Direction = 0;

protected:
    ~TSelectImage() override = default;
};

// The four arrows round the table's centre that point at the seat on turn.
class TSelector {
public:
    static constexpr std::int32_t FadeMs = 20;
    static constexpr std::int32_t Distance = 300;

    TSelector(TSpadesGame* game, std::int32_t cx, std::int32_t cy);
    ~TSelector();
    TSelector(const TSelector&) = delete;
    TSelector& operator=(const TSelector&) = delete;

    TMyTimer* FadeTimer = nullptr;
    // The relative seat pointed at; 0 none.
    std::int32_t Current = 0;
    std::array<TSelectImage*, 4> Arrows{};
    TSpadesGame* Game = nullptr;

    // Points at relative seat R (0: none).
    void MoveTo(std::int32_t relativeSeat);
    void FadeTick(std::int32_t count);
};

namespace Spades {

// A seat: its hand, its trick row, its countdown and texts, its bid and score.
class TPlayer : public TBasePlayer {
public:
    TPlayer() = default;
    ~TPlayer() override;

    TCountdown* Countdown = nullptr;
    // 1 my seat at the bottom, 2 left, 3 top, 4 right.
    std::int32_t RelativeSeat = 0;
    std::int32_t Score = 0;
    std::int32_t Bid = 0;
    std::unique_ptr<TTrickBox> Tricks;
    std::unique_ptr<TCardBox> Hand;
    TMyImage* NamePicture = nullptr;
    TText* ScoreNameText = nullptr;
    TText* ScoreTrickText = nullptr;
    TText* ScoreText = nullptr;

    // Draws the name on the cloth anew and into the score board.
    void NameChanged(const std::string& oldName, const std::string& newName) override;
    void DrawName();
};

}  // namespace Spades

// Spades, game 8: four seats, thirteen tricks a hand, spades trump. The server deals, takes the
// bids, names the seat on turn and scores each hand; the window lets me bid and play, checks
// every card I play against the rules before it leaves my hand, and queues the messages that
// start animations behind the ones still running, so the table never runs ahead of its cards.
class TSpadesGame : public TBaseGame {
public:
    static constexpr std::int32_t Number = 8;
    static constexpr std::int32_t TurnSeconds = 120;
    static constexpr std::int32_t WarnSeconds = 20;
    static constexpr std::int32_t CollectMs = 2000;
    static constexpr std::int32_t BoardZ = 1000;
    static constexpr std::int32_t SpinGapMs = 800;

    explicit TSpadesGame(const TGameParams& params);

    void BuildGameScreen() override;
    void HandleNetMessage(std::string& payload) override;
    void StartTestGame() override;
    void LeaveGame() override;
    // My turn's time ran out: the game is left.
    void TurnRanOut();

    // ---- The queue ----
    // Appends; true when it is the only entry.
    bool Enqueue(std::string entry);
    // The entry at the head is done: the next one is handled.
    void Next();

    // ---- Play ----
    void CardClicked(TStandardCard* card);
    void CardEntered(TStandardCard* card, bool& handled);
    void PointerMoved(bool handled);
    void PointerDown(std::int32_t x, std::int32_t y, bool& handled);
    void BidButtonClicked();
    void MinimizeClick();
    // Whether my card may be played now by the rules.
    bool MayPlayOwn(const TStandardCard& card) const;
    // The cards still in a seat's hand.
    std::vector<SpadesModel::TCard> HandCards(std::int32_t seat) const;

    Spades::TPlayer* Seat(std::int32_t seat) const;
    // The seat at relative seat R.
    Spades::TPlayer* SeatAt(std::int32_t relativeSeat) const;
    std::string SeatName(std::int32_t seat) const;
    bool Watching() const { return IsPreview(); }
    // A watched table shown without its preview: every animation jumps.
    bool Instant() const { return IsPreview() && !IsPreviewLive(); }
    // A game message to the server; heard by OnSent too.
    void Send(const std::string& payload);
    std::function<void(const std::string& payload)> OnSent;

    // ---- State ----
    std::array<TBrowser*, 3> Banners{};
    TStandardCard* Hovered = nullptr;
    TStandardCard* Preselected = nullptr;
    std::unique_ptr<TGameChat> Chat;
    TMyTimer* CollectTimer = nullptr;
    std::int32_t CardsInFlight = 0;
    std::int32_t TrickWinner = 0;
    // 0 none, -1 after my card went out.
    std::int32_t SeatToPlay = 0;
    std::unique_ptr<TSelector> Selector;
    SpadesModel::TMessageQueue Queue;
    std::int32_t CardsOnTable = 0;
    std::int32_t Leader = 0;
    std::int32_t TricksPlayed = 0;
    bool SpadesBroken = false;
    TMyImage* Cloth = nullptr;
    TMyImage* Field = nullptr;
    TRollover* MinimizeButton = nullptr;
    TRollover* CloseButton = nullptr;
    TMyImage* BidBoard = nullptr;
    TText* BidBoardText = nullptr;
    TText* BidBoardBid = nullptr;
    TText* BidBoardPoint = nullptr;
    TRollover* BidButton = nullptr;
    std::unique_ptr<TBidBox> BidPanel;
    std::string BidTemplate, PointTemplate;
    // The table's centre on the screen.
    std::int32_t CentreX = 0, CentreY = 0;
    // The size of a full card picture.
    std::int32_t CardWidth = 0, CardHeight = 0;
    // The messages the offline test game made, handled one after the other.
    std::mt19937 TestRandom{1};

protected:
    ~TSpadesGame() override;
    void BeforeDestruction() override;

private:
    void BuildSeat(std::int32_t seat);
    void BuildBidBoard();
    void BuildBanners();
    // Handles the queue's head, and the ones after it that end at once.
    void RunQueue();
    void HandleQueued(std::uint8_t code, std::string_view rest, std::uint64_t serial);
    // The entry ends (an animation's end, or at once).
    void Done(std::uint64_t serial);
    TStandardCard::TEndCallback DoneCallback(std::uint64_t serial);
    bool Queued(std::uint8_t code) const;
    // Whether a queued message's bytes can be used at all (checked before it waits).
    bool ValidQueued(std::uint8_t code, std::string_view rest) const;
    void Unknown(std::uint8_t code, std::string_view rest);

    void DealMessage(std::string_view cards);
    void BiddingMessage(std::int32_t bid);
    void BannerMessage(std::string_view rest);
    void RenameMessage(std::string_view rest);
    void BidMessage(std::int32_t seat, std::int32_t bid);
    void PlayedMessage(std::string_view rest, std::uint64_t serial);
    void TurnMessage(std::int32_t seat, std::uint64_t serial);
    void TrickMessage(std::int32_t winner, std::uint64_t serial);
    void ScoreMessage(std::string_view rest, std::uint64_t serial);
    void ScoreBoxDone(MyCallback::TMycallback* call, std::uint64_t serial);

    // Plays my card: rules, flight, the card message.
    void PlayOwn(TStandardCard* card);
    void PlayTestAnswers();
    void StartCountdown(std::int32_t seat);
    void StopCountdown(std::int32_t seat);
    void ShowTrickRows();
    void LowerHovered();
    void ClearPreselection();

    // The collection of the cards on the table into the winner's next trick.
    void Collect();
    void CardArrived(TStandardCard* card, std::uint64_t serial);
    void CardLanded(TStandardCard* card, std::uint64_t serial);
    void TrickLanded(TStandardCard* last, std::uint64_t serial);

    bool runningQueue_ = false;
    // The queue entry the collection ends.
    std::uint64_t collectSerial_ = 0;
    // The entry of the score box still to be answered (0: none).
    std::uint64_t scoreBoxSerial_ = 0;
    // The marker of the latest deal: the entries before it are the last hand's.
    std::uint64_t dealtAt_ = 0;
};
