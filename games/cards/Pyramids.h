#pragma once
#include "games/cards/HallGame.h"
#include "games/cards/PyramidsModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TMyImage;
class TMyTimer;
class TText;

// What the two card solitaires of the hall show and animate alike on the hall games' frame:
// the card pictures and the stock's backs, the score and streak texts, the waste card, and
// three 10 ms timers: a drawn stock card slides right onto the waste, a played card flies down
// onto it, and a deal shows its cards one a tick. Input is off while any of them runs. The
// right button draws from the stock; the left one plays the board's card under the pointer or,
// on the waste or the stock's top card, draws. The user's round ends when the stock is empty
// and nothing can be played (the end check) or with the round's end, and the final score goes
// once either way.
class TPyramidsGame : public THallGame {
public:
    static constexpr std::int32_t TickMs = 10;
    // Pixels a tick: a flight goes down by it, a slide right.
    static constexpr std::int32_t FlightStep = 20, SlideStep = 20;

    TPyramidsGame(const TGameParams& params, PyramidsModel::TSolitaire& board);

    void CreateGameControls() override;
    // The three timers stop.
    void BeforeClose() override;
    void FreeGameControls() override;
    // The board stops where it is: a card on its way lies on the waste, a deal shows the rest
    // at once; the final score goes unless it went.
    void DoGameEndMessage() override;

    TText* ScoreText = nullptr;
    TText* CurrentStreakText = nullptr;
    TText* BestStreakText = nullptr;
    TMyTimer* SlideTimer = nullptr;
    TMyTimer* FlightTimer = nullptr;
    TMyTimer* DealTimer = nullptr;
    // Card N's picture (1-based) and stock place J's back.
    TMyImage* CardPicture(std::int32_t card) const;
    TMyImage* StockBack(std::int32_t j) const;
    TMyImage* WastePicture() const { return CardPicture(board_.Waste()); }
    bool Flying() const;
    bool Sliding() const;
    bool Dealing() const;
    bool Animating() const { return Flying() || Sliding() || Dealing(); }
    // The deal's next item (1-based) and its last.
    std::int32_t DealPosition() const { return dealPosition_; }
    std::int32_t DealEnd() const { return dealEnd_; }
    // Pixels a tick the flying card moves towards the waste's left.
    std::int32_t FlightStepX() const { return flightDx_; }

    void PointerDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled);
    // Draws from the stock as the right button does.
    void DrawStock();

protected:
    ~TPyramidsGame() override;

    // ---- What each game adds ----
    virtual std::int32_t CardCount() const = 0;
    virtual std::int32_t BoardPlaces() const = 0;
    virtual std::string CardPictureName(std::int32_t card) const;
    virtual std::string BackPictureName() const = 0;
    virtual void CreateBoard() = 0;
    virtual void FreeBoard() = 0;
    // Where a press is the board's (the window is not dragged from there).
    virtual bool InHandledArea(std::int32_t x, std::int32_t y) const = 0;
    // A left press on the board: plays the place under it; false when none plays.
    virtual bool PlayAt(std::int32_t x, std::int32_t y) = 0;
    // The flying card is on the waste.
    virtual void Landed() = 0;
    // Deal item K (1 .. the board's places) shows.
    virtual void ShowPlace(std::int32_t k) = 0;
    // The texts of the score, the streaks and what a game adds.
    virtual void ShowTexts();

    // ---- The shared steps ----
    // A round the user bought starts: the board's round and the texts.
    void StartRound();
    // Whether a press may play or draw: the board stands, takes input in a round the user
    // bought, and nothing moves on it.
    bool MayPlay() const { return controls_ && InputActive && Bought && !Animating(); }
    // The card played from the board at (Left, Top) flies onto the waste, with the texts and
    // its sound.
    void StartFlight(const PyramidsModel::TPlay& play, std::int32_t left, std::int32_t top);
    // The deal laid by the board shows: the taken cards hide and the items come one a tick
    // (the board's places only, or with the stock and the waste).
    void StartDeal(const std::vector<std::int32_t>& taken, bool full);
    // The user's round is over when the stock is empty and nothing plays.
    void EndCheck();
    // Flights, slides and deals end at once without what their end would do.
    void StopMotion();
    void ShowScore();
    bool Controls() const { return controls_; }

private:
    void NewWaste(std::int32_t card, std::int32_t left, std::int32_t top);
    void FlightTick();
    void SlideTick();
    void DealTick();
    void ShowDealItem(std::int32_t k);
    void SlideLanded();
    void DealDone();

    PyramidsModel::TSolitaire& board_;
    std::vector<TMyImage*> cards_;
    std::vector<TMyImage*> stockBacks_;
    std::int32_t oldWaste_ = PyramidsModel::NoCard;
    std::int32_t flightDx_ = 0;
    std::int32_t dealPosition_ = 0;
    std::int32_t dealEnd_ = 0;
    bool controls_ = false;
};

class TPyramidsPlayer : public THallGamePlayer {};

// Pyramids (game 14): the three peaks of 28 cards over a stock of 25. A place's card turns
// face up when both cards over it are gone; a cleared pyramid brings the clear bonus and a new
// pyramid from the cards neither in the stock nor on the waste, dealt here with the game's
// generator. The hall's init names the three bonuses: "streak,peak,clear" and the byte 8.
//
// Layout [Pyramids]: the texts "ScoreText", "CurrentStreakText", "BestStreakText" and
// "BonusText" beside the stock; the places are the game's own.
class TPyramids : public TPyramidsGame {
public:
    static constexpr std::int32_t Number = 14;

    explicit TPyramids(const TGameParams& params);

    void SetupIdentity() override;
    std::size_t CheckMessageBingoInit(const std::string& text) const override;
    void DoMessageBingoInit(std::string& text) override;
    void DoGameStartMessage(std::string& text) override;
    std::unique_ptr<THallTable> OfflineTable(std::uint32_t seed) const override;

    PyramidsModel::TPyramidsBoard Board;
    TText* BonusText = nullptr;
    TMyImage* PlaceBack(std::int32_t i) const { return backs_[static_cast<std::size_t>(i - 1)]; }
    // Plays place I as a left press on it would.
    bool PlayPlace(std::int32_t i);

protected:
    ~TPyramids() override;

    std::int32_t CardCount() const override { return PyramidsModel::TPyramidsBoard::Cards; }
    std::int32_t BoardPlaces() const override { return PyramidsModel::TPyramidsBoard::Places; }
    std::string BackPictureName() const override { return "Back_01"; }
    void CreateBoard() override;
    void FreeBoard() override;
    bool InHandledArea(std::int32_t x, std::int32_t y) const override;
    bool PlayAt(std::int32_t x, std::int32_t y) override;
    void Landed() override;
    void ShowPlace(std::int32_t k) override;
    void ShowTexts() override;

private:
    void Deal(bool full);

    std::array<TMyImage*, PyramidsModel::TPyramidsBoard::Places> backs_{};
};
