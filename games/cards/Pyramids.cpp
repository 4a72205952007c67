/*
 * Drives the screen side of the hall's card solitaires on top of a PyramidsModel board.
 * TPyramidsGame builds the card pictures, stock backs, texts and three timers, turns pointer
 * presses into board draws and plays, and animates each result before input comes back. Each draw
 * or play changes the board first; the picture then moves one step a tick, and the landing handler
 * switches input back on and runs the end check. TPyramids adds the pyramid's places, their backs
 * and the bonus text, reads the hall's bonuses and redeals a cleared pyramid. CreateGameControls
 * must run before any press, draw or deal, since those use what it creates.
 */
#include "games/cards/Pyramids.h"

#include "core/Exception.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/cards/PyramidsTable.h"
#include "gfx/Components.h"

#include <algorithm>
#include <cstdlib>

using namespace PyramidsModel;

namespace {

// The old waste card lies under the new one; a card on its way lies over the whole board
// (below the message box).
constexpr std::int32_t kOldWasteZ = 1, kWasteZ = 2, kMovingZ = THallGame::MessageZ - 1;

// Pads to two digits for picture names: 7 gives "07", 12 stays "12".
std::string TwoDigits(std::int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The tick functions each check their own timer first, so a tick that arrives after a stop does
// nothing.
TMyTimer* NewTimer(std::function<void()> tick) {
    auto* timer = new TMyTimer;
    timer->SetInterval(TPyramidsGame::TickMs);
    timer->OnTimer = [tick = std::move(tick)](TMyTimer*) { tick(); };
    return timer;
}

// A timer not yet created or already freed counts as stopped, so Flying, Sliding and Dealing read
// false outside the controls' life.
bool TimerOn(const TMyTimer* timer) { return timer && timer->GetEnabled(); }

void Stop(TMyTimer* timer) {
    if (timer) timer->SetEnabled(false);
}

}  // namespace

// ---- TPyramidsGame -----------------------------------------------------------------------

TPyramidsGame::TPyramidsGame(const TGameParams& params, TSolitaire& board) : THallGame(params), board_(board) {}

TPyramidsGame::~TPyramidsGame() = default;

// Card 14 has suit 2 and value 1, so its picture is "2b_01"; every number outside 1..52 shows the
// joker picture.
std::string TPyramidsGame::CardPictureName(std::int32_t card) const {
    if (card >= 1 && card <= 52) return std::to_string(SuitOf(card)) + "b_" + TwoDigits(ValueOf(card));
    return "Joker";
}

// Cards are 1-based into cards_; 0 or a number past the created pictures gives null, and callers
// skip a null picture.
TMyImage* TPyramidsGame::CardPicture(std::int32_t card) const {
    return card >= 1 && card <= static_cast<std::int32_t>(cards_.size()) ? cards_[static_cast<std::size_t>(card - 1)]
                                                                         : nullptr;
}

TMyImage* TPyramidsGame::StockBack(std::int32_t j) const {
    return j >= 1 && j <= static_cast<std::int32_t>(stockBacks_.size()) ? stockBacks_[static_cast<std::size_t>(j - 1)]
                                                                        : nullptr;
}

bool TPyramidsGame::Flying() const { return TimerOn(FlightTimer); }
bool TPyramidsGame::Sliding() const { return TimerOn(SlideTimer); }
bool TPyramidsGame::Dealing() const { return TimerOn(DealTimer); }

void TPyramidsGame::CreateGameControls() {
    const std::string& section = GameName;
    controls_ = true;
    // Preview boards take no presses.
    if (!IsPreview())
        Screen->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t x,
                                     std::int32_t y, std::int32_t, std::int32_t, bool, bool& handled) {
            PointerDown(shift, x, y, handled);
        };
    ScoreText = TText::Create2(Screen, section, "ScoreText");
    CurrentStreakText = TText::Create2(Screen, section, "CurrentStreakText");
    BestStreakText = TText::Create2(Screen, section, "BestStreakText");
    // The board's backs lie under the cards.
    CreateBoard();
    // Pictures are made in card order so that cards_[card - 1] is that card's picture; all stay
    // hidden until a deal shows them.
    for (std::int32_t card = 1; card <= CardCount(); ++card) {
        TMyImage* picture = TMyImage::CreateForGame(Screen, CardPictureName(card), GameNumber);
        picture->Transparent = true;
        picture->Hide();
        cards_.push_back(picture);
    }
    // Drawing hides the back of the stock place the card came from.
    for (std::int32_t j = 1; j <= board_.StockPlaces(); ++j) {
        TMyImage* back = TMyImage::CreateForGame(Screen, BackPictureName(), GameNumber);
        const TRect r = StockRect(j);
        back->SetPosition(r.Left, r.Top);
        back->Transparent = true;
        back->Hide();
        stockBacks_.push_back(back);
    }
    SlideTimer = NewTimer([this] { SlideTick(); });
    FlightTimer = NewTimer([this] { FlightTick(); });
    DealTimer = NewTimer([this] { DealTick(); });
    ShowTexts();
    for (TText* text : {ScoreText, CurrentStreakText, BestStreakText}) text->Show();
}

void TPyramidsGame::BeforeClose() {
    Stop(SlideTimer);
    Stop(FlightTimer);
    Stop(DealTimer);
}

void TPyramidsGame::FreeGameControls() {
    // A second call, or one without CreateGameControls, does nothing.
    if (!controls_) return;
    controls_ = false;
    // The press handler goes before the pictures, so no press reaches pictures being freed.
    if (Screen) Screen->OnMouseDown = nullptr;
    // Nulling the timers makes TimerOn read them as stopped from here on.
    for (TMyTimer** timer : {&SlideTimer, &FlightTimer, &DealTimer}) {
        FreeObject(*timer);
        *timer = nullptr;
    }
    for (TMyImage* picture : cards_) FreeObject(picture);
    cards_.clear();
    for (TMyImage* back : stockBacks_) FreeObject(back);
    stockBacks_.clear();
    FreeBoard();
    for (TText** text : {&ScoreText, &CurrentStreakText, &BestStreakText}) {
        FreeObject(*text);
        *text = nullptr;
    }
}

void TPyramidsGame::ShowScore() {
    if (ScoreText) ScoreText->SetText(FillPlaceholders(std::to_string(board_.Score()), GameText("ScoreText")));
}

void TPyramidsGame::ShowTexts() {
    ShowScore();
    if (CurrentStreakText)
        CurrentStreakText->SetText(FillPlaceholders(std::to_string(board_.Streak()), GameText("CurrentStreakText")));
    if (BestStreakText)
        BestStreakText->SetText(FillPlaceholders(std::to_string(board_.BestStreak()), GameText("BestStreakText")));
}

// ---- A round -----------------------------------------------------------------------------

void TPyramidsGame::StartRound() {
    // A motion left over from the last round ends without its landing, so no end check or clear
    // bonus from the old board runs after the reset.
    StopMotion();
    board_.NewRound();
    InputActive = true;
    ShowTexts();
}

void TPyramidsGame::DoGameEndMessage() {
    if (!controls_) return;
    StopSounds();
    StopMotion();
    // Finish returns false when the end check already finished the board, so the end bonus and
    // score text are not repeated.
    if (board_.Finish()) ShowScore();
    (void)SendFinal(board_.Score());
}

void TPyramidsGame::EndCheck() {
    // board_.EndCheck is true only on the call that finishes the board, so the wait box and final
    // score come once per round.
    if (!Bought || !board_.EndCheck()) return;
    InputActive = false;
    ShowWaitGameOver();
    ShowScore();
    (void)SendFinal(board_.Score());
}

void TPyramidsGame::StopMotion() {
    // The moving card is put on the waste's spot and layer; input is not switched back on here.
    if (Flying() || Sliding()) {
        Stop(FlightTimer);
        Stop(SlideTimer);
        if (TMyImage* waste = WastePicture()) {
            waste->SetPosition(WasteLeft, WasteTop);
            waste->SetZOrder(kWasteZ);
        }
    }
    if (Dealing()) {
        Stop(DealTimer);
        // The items not yet shown all show now, and the position moves past the end; DealDone and
        // its end check are skipped.
        for (std::int32_t k = dealPosition_; k <= dealEnd_; ++k) ShowDealItem(k);
        dealPosition_ = dealEnd_ + 1;
    }
}

// ---- The pointer -------------------------------------------------------------------------

void TPyramidsGame::PointerDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled) {
    if (!controls_) return;
    // The press is claimed before the input checks, so even a press while input is off does not
    // drag the window.
    if (MessageBackground && !MessageBackground->Visible() && InHandledArea(x, y)) handled = true;
    if (!InputActive || !Bought || Closing() || Animating()) return;
    if (shift & ssRight) {
        DrawStock();
        return;
    }
    if (!(shift & ssLeft)) return;
    if (PlayAt(x, y)) return;
    // A press on the waste or on the rectangle of stock place StockCount() draws; with a count of
    // 0 only the waste press draws.
    const std::int32_t top = board_.StockCount();
    if (Inside(WasteRect, x, y) || (top > 0 && Inside(StockRect(top), x, y))) DrawStock();
}

// ---- The waste: draws and flights --------------------------------------------------------

void TPyramidsGame::NewWaste(std::int32_t card, std::int32_t left, std::int32_t top) {
    // The previous waste card drops under the new one's layer; a card that comes again keeps its
    // layer.
    if (TMyImage* old = CardPicture(oldWaste_); old && oldWaste_ != card) old->SetZOrder(kOldWasteZ);
    oldWaste_ = card;
    if (TMyImage* picture = CardPicture(card)) {
        picture->SetPosition(left, top);
        picture->SetZOrder(kMovingZ);
        picture->Show();
    }
}

void TPyramidsGame::DrawStock() {
    if (!MayPlay()) return;
    const TDraw draw = board_.Draw();
    // An empty stock or a finished board changes nothing, so there is no sound or slide.
    if (!draw.Made) return;
    StopSounds();
    PlaySound("NewCard.wav");
    if (draw.SendProgress) SendProgress(board_.Score());
    if (TMyImage* back = StockBack(draw.Place)) back->Hide();
    ShowTexts();
    // The drawn card starts at its stock place's left on the waste's row and slides right.
    NewWaste(draw.Card, StockRect(draw.Place).Left, WasteTop);
    InputActive = false;
    SlideTimer->SetEnabled(true);
}

void TPyramidsGame::SlideTick() {
    if (!Sliding()) return;
    TMyImage* waste = WastePicture();
    // Each tick moves SlideStep pixels right: from left 250 towards WasteLeft 300 it passes 270
    // and 290, and the step to 310 lands it. A missing picture lands at once.
    const std::int32_t left = waste ? waste->Left() + SlideStep : WasteLeft;
    if (left < WasteLeft) {
        waste->SetLeft(left);
        return;
    }
    SlideLanded();
}

void TPyramidsGame::SlideLanded() {
    // The slide may overshoot, so it snaps to the waste's exact spot.
    Stop(SlideTimer);
    if (TMyImage* waste = WastePicture()) {
        waste->SetPosition(WasteLeft, WasteTop);
        waste->SetZOrder(kWasteZ);
    }
    InputActive = true;
    // Drawing the last stock card can leave nothing to play, so the end check runs here.
    EndCheck();
}

void TPyramidsGame::StartFlight(const TPlay& play, std::int32_t left, std::int32_t top) {
    ShowTexts();
    StopSounds();
    PlaySound("RollDown.wav");
    NewWaste(play.Card, left, top);
    // Spreads the sideways distance over the downward ticks: from (100, 160) to a waste at (400,
    // 560) the divisor is 400 / 20 + 1 = 21, so 300 / 21 = 14 pixels a tick; the landing snap
    // makes up the rest.
    flightDx_ = std::abs(WasteLeft - left) / ((WasteTop - top) / FlightStep + 1);
    InputActive = false;
    FlightTimer->SetEnabled(true);
}

void TPyramidsGame::FlightTick() {
    if (!Flying()) return;
    TMyImage* waste = WastePicture();
    const std::int32_t top = waste ? waste->Top() + FlightStep : WasteTop;
    if (top < WasteTop) {
        std::int32_t left = waste->Left();
        // Moves towards WasteLeft from either side and never past it.
        left = left < WasteLeft ? std::min(WasteLeft, left + flightDx_) : std::max(WasteLeft, left - flightDx_);
        waste->SetPosition(left, top);
        return;
    }
    Stop(FlightTimer);
    if (waste) {
        waste->SetPosition(WasteLeft, WasteTop);
        waste->SetZOrder(kWasteZ);
    }
    InputActive = true;
    // Input comes back before Landed, whose end check or redeal may switch it off again.
    Landed();
}

// ---- Deals -------------------------------------------------------------------------------

void TPyramidsGame::StartDeal(const std::vector<std::int32_t>& taken, bool full) {
    StopSounds();
    PlaySound("NewRound.wav");
    // The cards the board took into the deal hide first, so each shows only when its item comes.
    for (const std::int32_t card : taken)
        if (TMyImage* picture = CardPicture(card)) picture->Hide();
    if (full) {
        // A full deal relays the stock too: its backs hide and each stock card's picture waits,
        // hidden, on its stock place.
        for (std::int32_t j = 1; j <= board_.StockPlaces(); ++j) {
            if (TMyImage* back = StockBack(j)) back->Hide();
            if (TMyImage* picture = CardPicture(board_.StockCard(j))) {
                const TRect r = StockRect(j);
                picture->SetPosition(r.Left, r.Top);
                picture->Hide();
            }
        }
        // The new waste card becomes the old one, so the next draw lowers it under the drawn card.
        oldWaste_ = board_.Waste();
        if (TMyImage* waste = WastePicture()) {
            waste->SetPosition(WasteLeft, WasteTop);
            waste->SetZOrder(kWasteZ);
            waste->Hide();
        }
    }
    dealPosition_ = 1;
    // Items run places first, then stock backs, then the waste: with 28 places and 25 stock places
    // a full deal has 54 items, a partial one 28.
    dealEnd_ = BoardPlaces() + (full ? board_.StockPlaces() + 1 : 0);
    InputActive = false;
    DealTimer->SetEnabled(true);
}

void TPyramidsGame::ShowDealItem(std::int32_t k) {
    if (k <= BoardPlaces()) {
        ShowPlace(k);
    } else if (k <= BoardPlaces() + board_.StockPlaces()) {
        if (TMyImage* back = StockBack(k - BoardPlaces())) back->Show();
    } else if (TMyImage* waste = WastePicture()) {
        waste->Show();
    }
}

void TPyramidsGame::DealTick() {
    if (!Dealing()) return;
    ShowDealItem(dealPosition_);
    if (++dealPosition_ <= dealEnd_) return;
    Stop(DealTimer);
    DealDone();
}

void TPyramidsGame::DealDone() {
    // A board dealt outside the user's round, or after its end check, is only shown.
    InputActive = Bought && !board_.Finished();
    // A partial deal after a clear with an empty stock may offer no play, so the check runs here
    // too.
    EndCheck();
}

// ---- TPyramids ---------------------------------------------------------------------------

TPyramids::TPyramids(const TGameParams& params) : TPyramidsGame(params, Board) {
    // Deals pick their cards with the game's RandomInt.
    Board.Random = [this](std::int32_t n) { return RandomInt(n); };
}

TPyramids::~TPyramids() = default;

void TPyramids::SetupIdentity() {
    GameName = "Pyramids";
    BannerSlot = 23;
    DumpFile = "Pyramids.txt";
}

void TPyramids::CreateBoard() {
    // One back per place on its rectangle; ShowPlace shows it for a face-down card.
    BonusText = TText::Create2(Screen, GameName, "BonusText");
    BonusText->Show();
    for (std::int32_t i = 1; i <= TPyramidsBoard::Places; ++i) {
        TMyImage* back = TMyImage::CreateForGame(Screen, BackPictureName(), GameNumber);
        const TRect& r = Board.Place(i).Rect;
        back->SetPosition(r.Left, r.Top);
        back->Transparent = true;
        back->Hide();
        backs_[static_cast<std::size_t>(i - 1)] = back;
    }
}

void TPyramids::FreeBoard() {
    for (TMyImage*& back : backs_) {
        FreeObject(back);
        back = nullptr;
    }
    FreeObject(BonusText);
    BonusText = nullptr;
}

void TPyramids::ShowTexts() {
    TPyramidsGame::ShowTexts();
    // A best streak of 7 at a streak bonus of 10 shows 70.
    if (BonusText)
        BonusText->SetText(
            FillPlaceholders(std::to_string(Board.BestStreak() * Board.StreakBonus), GameText("BonusText")));
}

std::size_t TPyramids::CheckMessageBingoInit(const std::string& text) const {
    // Only validates: a malformed list throws before the board changes, and the length returned
    // includes the separator.
    const std::size_t end = text.find(kSeparator);
    if (end == std::string::npos) throw Exception("Hall message: the pyramids' bonuses are cut short");
    (void)TPyramidsBoard::ReadBonuses(std::string_view(text).substr(0, end));
    return end + 1;
}

void TPyramids::DoMessageBingoInit(std::string& text) {
    // All but the last byte are read as the bonuses; the texts refresh only when the controls
    // exist.
    Board.SetBonuses(std::string_view(text).substr(0, text.size() - 1));
    if (Controls()) ShowTexts();
}

void TPyramids::DoGameStartMessage(std::string&) {
    // Only a bought round on a created board starts; the full deal relays places, stock and waste.
    if (!Bought || !Controls()) return;
    StartRound();
    Deal(true);
}

bool TPyramids::InHandledArea(std::int32_t x, std::int32_t y) const {
    // Two rectangles with exclusive edges, the pyramid's area and a narrower one below it; a press
    // at y = 440 lies in neither.
    return (x > 10 && x < 690 && y > 150 && y < 440) || (x > 245 && x < 690 && y > 440 && y < 630);
}

void TPyramids::Deal(bool full) {
    const std::vector<std::int32_t> taken = Board.Deal(full);
    // Every place's picture moves to its place and hides, and its back hides, so the deal can show
    // them one by one.
    for (std::int32_t i = 1; i <= TPyramidsBoard::Places; ++i) {
        const TPyramidsBoard::TPlace& place = Board.Place(i);
        if (TMyImage* picture = CardPicture(place.Card)) {
            picture->Hide();
            picture->SetPosition(place.Rect.Left, place.Rect.Top);
            // Among the board's cards the later places lie over the earlier ones.
            picture->SetZOrder(0);
        }
        PlaceBack(i)->Hide();
    }
    StartDeal(taken, full);
}

void TPyramids::ShowPlace(std::int32_t k) {
    const TPyramidsBoard::TPlace& place = Board.Place(k);
    // A removed place shows nothing; a face-down place shows its back instead of the card.
    if (place.Removed) return;
    if (place.Open) {
        if (TMyImage* picture = CardPicture(place.Card)) picture->Show();
    } else {
        PlaceBack(k)->Show();
    }
}

bool TPyramids::PlayAt(std::int32_t x, std::int32_t y) {
    const std::int32_t i = Board.PlaceAt(x, y);
    // PlaceAt gives 0 when no playable card is under the press, and the base then checks the waste
    // and stock.
    return i > 0 && PlayPlace(i);
}

bool TPyramids::PlayPlace(std::int32_t i) {
    if (!MayPlay()) return false;
    // The rectangle is the flight's start; an index out of range gets an empty one and Play
    // declines it.
    const TRect rect = i >= 1 && i <= TPyramidsBoard::Places ? Board.Place(i).Rect : TRect{};
    const TPlay play = Board.Play(i);
    if (!play.Made) return false;
    // Cards opened by the play turn face up at once, before the played card lands.
    for (const std::int32_t opened : play.Opened) {
        PlaceBack(opened)->Hide();
        if (TMyImage* picture = CardPicture(Board.Place(opened).Card)) picture->Show();
    }
    StartFlight(play, rect.Left, rect.Top);
    return true;
}

void TPyramids::Landed() {
    // A cleared board gets the clear bonus and a partial redeal, whose DealDone runs the end
    // check.
    if (!Board.Cleared()) {
        EndCheck();
        return;
    }
    Board.AddScore(Board.ClearBonus);
    ShowScore();
    Deal(false);
}

std::unique_ptr<THallTable> TPyramids::OfflineTable(std::uint32_t seed) const { return std::make_unique<TPyramidsTable>(seed); }
