/*
 * Drives a four-seat Spades table on screen. The helper types draw each seat's row of small trick
 * cards, the thirteen bid cards on the bid board, the arrow that points at the seat to play, and
 * the seat names. TSpadesGame builds the screen, then takes network messages. Played cards,
 * tricks, turns, hand scores and the close wait in a queue, so each one's animation ends before
 * the next starts. Others act at once. CardsOnTable, Leader, SpadesBroken, SeatToPlay and the deal
 * marker dealtAt_ are shared between the server's messages, my own plays and the offline test
 * game, which feeds invented messages through the same path.
 */
#include "games/cards/Spades.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/cards/MyCallback.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfx.h"
#include "gfx/MyGfxFont.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/LobbyDispatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace SpadesModel;

namespace {

// The layout and language section that every lookup in this file reads from.
const std::string kSection = "Spades";
constexpr std::int32_t kSpadeSuit = SpadesModel::SuitSpades;
// Dealt cards start at this point and angle; BuildSeat gives these values to each hand's card box.
constexpr std::int32_t kDeckX = 10, kDeckY = 580, kDeckAngle = 40;
// In Collect this is the value the farthest card's move gets; a card half as far away gets half of
// it, 0.285.
constexpr double kDealSpeed = 0.57;
// CardArrived uses these two to shrink a collected card in place, down to kSmallestSize.
constexpr double kShrinkSpeed = 0.6;
constexpr std::int32_t kSmallestSize = 10;
// Played cards lie above every hand; the test game's answers just above mine.
constexpr std::int32_t kTableZ = 200;

// Sets the pointer to null after freeing it. The player's destructor frees the same fields that
// BeforeDestruction freed, and it then finds null.
template <class T>
void Free(T*& object) {
    FreeObject(object);
    object = nullptr;
}

// A message is one code byte followed by its body; Coded(Banner) alone is a one-byte string.
std::string Coded(std::uint8_t code, std::string_view rest = {}) { return std::string(1, static_cast<char>(code)) + std::string(rest); }

// Reads the byte as 0..255, and as 0 past the end, so a message that is too short reads as zeros
// and never out of range.
std::int32_t ByteAt(std::string_view rest, std::size_t i) {
    return i < rest.size() ? static_cast<std::uint8_t>(rest[i]) : 0;
}

// A text field: up to the byte 1 or the end.
std::string_view FieldAt(std::string_view rest) { return rest.substr(0, rest.find('\x01')); }

// A copy of a picture turned by a quarter, half or three quarters.
BitmapRef Turned(TMybitmap& source, std::int32_t degrees) {
    // The picture is loaded before its size is read.
    source.EnsureLoaded();
    if (degrees % 360 == 0) return TMybitmap::CreateCopy(source);
    // A quarter or three-quarter turn swaps width and height: 40 x 60 turned by 90 gives a
    // 40-high, 60-wide copy.
    const bool quarter = degrees % 180 != 0;
    BitmapRef out = TMybitmap::Create(quarter ? source.Height() : source.Width(), quarter ? source.Width() : source.Height());
    // The copy gets a mask of its own only when the source has one.
    if (source.Mask()) out->AddEmptyMask();
    source.RotateInto(*out, degrees);
    return out;
}

std::int32_t SaturatedAdd(std::int32_t a, std::int32_t b) {
    // The sum is formed in 64 bits, so it cannot overflow, and then clamped to the 32-bit range:
    // INT_MAX plus 5 stays INT_MAX.
    const std::int64_t sum = std::int64_t(a) + b;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---- TTrick, TTrickBox ----------------------------------------------------------------------

TTrick::TTrick(TSpadesGame* game, std::int32_t number, std::int32_t left, std::int32_t top)
    : TMyimagelist(game->Screen, left, top, *CardPicturesSmall), Number(number), Game(game) {
    // AngleOffset is 1 for an upright trick and 4 for a turned one, moved by a tilt of -1, 0 or 1.
    // The frame offset is then 0..2 or 3..5.
    Turned = TrickTurned(number);
    // The tilt comes from the game's TestRandom, which the constructor seeds from params.Seed, so
    // the same seed gives the same tilts.
    std::uniform_int_distribution<std::int32_t> tilt(-1, 1);
    const std::int32_t t = tilt(game->TestRandom);
    Tilted = t != 0;
    AngleOffset = (Turned ? 4 : 1) + t;
    // The z order is the trick number, so a later trick lies above an earlier one.
    SetZOrder(number);
    // Each trick starts hidden; TTrickBox::Update decides which ones show.
    Hide();
}

void TTrick::UpdatePicture() {
    // VisibleFlag is set by TTrickBox::Update, which combines the row's Shown flag with the
    // trick's look.
    if (!VisibleFlag) {
        Hide();
        return;
    }
    // The frame combines the tilt with the faded and over flags of this trick's look.
    ShowFrame(TrickFrame(AngleOffset, Faded, Over, CardSmallShrinkCount, CardSmallFadeEnd));
    // A trick whose card is spinning stays hidden until the spin ends.
    if (!SpinCard || !SpinCard->IsSpinning()) Show();
}

TTrickBox::TTrickBox(TSpadesGame* game, Spades::TPlayer* player, std::int32_t x0, std::int32_t y0)
    : Game(game), Player(player) {
    const std::int32_t smallW = CardPicturesSmall->Width();
    // Tricks is indexed by trick number, 1..13; index 0 is never filled.
    for (std::int32_t i = 1; i <= 13; ++i)
        Tricks[static_cast<std::size_t>(i)] = new TTrick(game, i, x0 + TrickOffsetX(i, smallW), y0);
    // Lays out all thirteen from the starting Bid, Taken and Shown.
    Update();
}

TTrickBox::~TTrickBox() {
    // Frees the tricks in the reverse order of their creation.
    for (std::int32_t i = 13; i >= 1; --i) Free(Tricks[static_cast<std::size_t>(i)]);
}

void TTrickBox::SetBid(std::int32_t bid) {
    // A bid outside 0..kMaxBid is clamped; a negative one becomes 0.
    Bid = std::clamp(bid, 0, kMaxBid);
    Update();
}

void TTrickBox::SetTaken(std::int32_t taken) {
    // The tricks taken are held to 0..kHand, and Filled mirrors Taken.
    Taken = std::clamp(taken, 0, kHand);
    Filled = Taken;
    Update();
}

void TTrickBox::ShowRow() {
    Shown = true;
    Update();
}

void TTrickBox::HideRow() {
    Shown = false;
    Update();
}

void TTrickBox::Update() {
    // TrickLook decides, from the trick's number, the bid and the tricks taken, whether each trick
    // shows, is faded or counts as over the bid. A trick shows only while the row itself is shown.
    for (std::int32_t i = 1; i <= 13; ++i) {
        TTrick* t = Trick(i);
        const TTrickLook look = TrickLook(i, Bid, Taken);
        t->VisibleFlag = Shown && look.Visible;
        t->Faded = look.Faded;
        t->Over = look.Over;
        t->UpdatePicture();
    }
    // A box built without a player, or a player whose score text is not made yet, gets no text.
    if (Player && Player->ScoreTrickText) Player->ScoreTrickText->SetText(TrickText(Taken, Bid));
}

// ---- TBid, TBidBox --------------------------------------------------------------------------

TBid::TBid(TSpadesGame* game, TMygfx* board, std::int32_t number)
    : TMyimagelist(board, 0, 0, *CardPicturesMedium), Number(number), Game(game) {
    // Each bid card's place comes from its number and from the board and card sizes, so the
    // thirteen spread over the bid board.
    const TPoint at = BidPosition(number, board->Width(), board->Height(), CardPicturesMedium->Width(),
                                  CardPicturesMedium->Height());
    SetPosition(at.X, at.Y);
    // Each number gets its own angle frame from CardAngleStep, fanning the cards.
    Frame = BidFrame(number, CardAngleStep, CardMediumCount);
    ShowFrame(Frame);
    // Hits count by the picture's pixels rather than its box, because the fanned cards overlap.
    PixelHitTest = true;
    SetZOrder(number);
    // The timer reports how many ticks have passed, and FadeTick moves the fade level by that
    // count.
    FadeTimer = new TMyTimer;
    FadeTimer->SetInterval(DimMs);
    FadeTimer->OnTimerCount = [this](TMyTimer*, std::int32_t count) { FadeTick(count); };
    // Hovering previews the bid up to this card: ShowFor dims every higher card. PointerMoved goes
    // back to the chosen Value once the pointer leaves the cards.
    OnMouseEnter = [this](TMyimagelist*, std::int32_t, std::int32_t, bool& handled) {
        handled = true;
        if (Game->BidPanel) Game->BidPanel->ShowFor(Number);
    };
    // A click goes through BidClicked, which can also clear the bid.
    OnClick = [this](TMyimagelist*, std::int32_t, std::int32_t, bool& handled) {
        handled = true;
        if (Game->BidPanel) Game->BidPanel->BidClicked(Number);
    };
    Show();
}

TBid::~TBid() { Free(FadeTimer); }

void TBid::SetDim(bool dim) {
    // DimLevel is the fully dimmed level and 0 the bright one; the alpha shown is 32 minus the
    // level.
    const std::int32_t target = dim ? DimLevel : 0;
    Dim = dim;
    // A hidden card takes its end state at once, so a board shown later does not play an old fade.
    if (!IsShowing()) {
        // Nobody sees it: it is there at once.
        FadeTimer->SetEnabled(false);
        Direction = 0;
        FadeLevel = target;
        // For example, level 0 shows alpha 32 (fully drawn), and level DimLevel shows 32 -
        // DimLevel.
        SetAlphaLevel(32 - FadeLevel);
        return;
    }
    // The card is already at the target, so any running fade stops.
    if (FadeLevel == target) {
        FadeTimer->SetEnabled(false);
        Direction = 0;
        return;
    }
    const std::int32_t direction = dim ? 1 : -1;
    // A fade already running the same way goes on untouched, so repeated hovering does not restart
    // its timer.
    if (Direction == direction && FadeTimer->GetEnabled()) return;
    Direction = direction;
    FadeTimer->SetEnabled(false);
    // Dimming and brightening tick at their own intervals, DimMs and BrightenMs.
    FadeTimer->SetInterval(dim ? DimMs : BrightenMs);
    FadeTimer->SetEnabled(true);
}

void TBid::FadeTick(std::int32_t count) {
    // Several ticks may arrive at once; the clamp keeps the level within 0..DimLevel.
    FadeLevel = std::clamp(FadeLevel + Direction * count, 0, DimLevel);
    SetAlphaLevel(32 - FadeLevel);
    // The timer stops at either end, and Direction 0 marks the card as at rest.
    if (FadeLevel == 0 || FadeLevel == DimLevel) {
        FadeTimer->SetEnabled(false);
        Direction = 0;
    }
}

TBidBox::TBidBox(TSpadesGame* game, TMygfx* board) : Game(game) {
    // Bids is indexed by bid number 1..13, like the trick row.
    for (std::int32_t i = 1; i <= 13; ++i) Bids[static_cast<std::size_t>(i)] = new TBid(game, board, i);
}

TBidBox::~TBidBox() {
    for (std::int32_t i = 13; i >= 1; --i) Free(Bids[static_cast<std::size_t>(i)]);
}

void TBidBox::SetValue(std::int32_t value) {
    Value = std::clamp(value, 0, kMaxBid);
    // The board then shows the clamped value, not the raw one.
    ShowFor(Value);
}

void TBidBox::ShowFor(std::int32_t value) {
    // Every card above the value is dimmed: for value 4, cards 5..13 dim and 1..4 brighten.
    for (std::int32_t i = 1; i <= 13; ++i) Bids[static_cast<std::size_t>(i)]->SetDim(i > value);
    TMygfx* board = Game->BidBoard;
    // Puts a line of text on the board, centred across its width.
    const auto place = [board](TText* text, const std::string& line) {
        if (!text) return;
        // SetText runs only when the line changes, which spares work on every pointer move.
        if (text->Text() != line) text->SetText(line);
        if (board) text->SetLeft((board->Width() - text->Width()) / 2);
    };
    // The bid and its points fill the placeholders of the two language templates read in
    // BuildBidBoard.
    place(Game->BidBoardBid, FillPlaceholders(std::to_string(value), Game->BidTemplate));
    place(Game->BidBoardPoint, FillPlaceholders(std::to_string(BidPoints(value)), Game->PointTemplate));
}

void TBidBox::ShowBids() {
    Shown = true;
    for (std::int32_t i = 1; i <= 13; ++i) Bids[static_cast<std::size_t>(i)]->Show();
    // Shows again what Value holds, in case an earlier hover left another preview.
    ShowFor(Value);
}

void TBidBox::HideBids() {
    // With Shown false, PointerMoved stops refreshing the preview.
    Shown = false;
    for (std::int32_t i = 1; i <= 13; ++i) Bids[static_cast<std::size_t>(i)]->Hide();
}

// Clicking the chosen bid again clears it: with Value 5, a click on 5 gives 0 and a click on 7
// gives 7.
void TBidBox::BidClicked(std::int32_t number) { SetValue(number == Value ? 0 : number); }

// ---- TSelector ------------------------------------------------------------------------------

TSelectImage::TSelectImage(TMygfx* parent, BitmapRef bitmap) : TMyImage(parent, std::move(bitmap), "") {}

TSelector::TSelector(TSpadesGame* game, std::int32_t cx, std::int32_t cy) : Game(game) {
    // One picture, pointing down at my seat, turned towards each of the others.
    BitmapRef arrow = TMybitmap::CreateNamed(GameKey(game->GameNumber, "Selector"));
    for (std::int32_t r = 1; r <= 4; ++r) {
        // SeatTurn(r) gives each seat's turn of the one picture, and Turned copies it at that
        // angle.
        auto* image = new TSelectImage(game->Screen, Turned(*arrow, SeatTurn(r)));
        image->Transparent = true;
        const TPoint at = SelectorPoint(r, cx, cy);
        // Each arrow is centred on its seat's SelectorPoint around the table's centre.
        image->SetPosition(at.X - image->Width() / 2, at.Y - image->Height() / 2);
        // The arrows start at alpha 1 and hidden; an arrow shown by a fade rises to 32.
        image->SetAlphaLevel(1);
        image->Hide();
        Arrows[static_cast<std::size_t>(r - 1)] = image;
    }
    FadeTimer = new TMyTimer;
    FadeTimer->SetInterval(FadeMs);
    FadeTimer->OnTimerCount = [this](TMyTimer*, std::int32_t count) { FadeTick(count); };
}

TSelector::~TSelector() {
    Free(FadeTimer);
    for (TSelectImage*& arrow : Arrows) Free(arrow);
}

void TSelector::MoveTo(std::int32_t relativeSeat) {
    // The same seat again changes nothing, and a seat outside 0..4 is ignored.
    if (relativeSeat == Current) return;
    if (relativeSeat < 0 || relativeSeat > 4) return;
    const bool live = !Game->Instant();
    // Seat 0 (none) or a table not shown live sets every arrow at once: all hidden, and only the
    // new one, if any, fully drawn.
    if (relativeSeat == 0 || !live) {
        FadeTimer->SetEnabled(false);
        for (TSelectImage* arrow : Arrows) {
            arrow->Direction = 0;
            arrow->SetAlphaLevel(1);
            arrow->Hide();
        }
        Current = relativeSeat;
        if (relativeSeat > 0) {
            TSelectImage* now = Arrows[static_cast<std::size_t>(relativeSeat - 1)];
            now->SetAlphaLevel(32);
            now->Show();
        }
        return;
    }
    // Otherwise the old arrow fades out while the new one fades in, both driven by the one timer.
    if (Current > 0) Arrows[static_cast<std::size_t>(Current - 1)]->Direction = -1;
    TSelectImage* now = Arrows[static_cast<std::size_t>(relativeSeat - 1)];
    now->Direction = 1;
    now->Show();
    Current = relativeSeat;
    FadeTimer->SetEnabled(true);
}

void TSelector::FadeTick(std::int32_t count) {
    bool moving = false;
    for (TSelectImage* arrow : Arrows) {
        if (arrow->Direction == 0) continue;
        // Each arrow moves by the ticks passed in its own direction, held to 1..32.
        const std::int32_t level = std::clamp(arrow->AlphaLevelField + count * arrow->Direction, 1, 32);
        arrow->SetAlphaLevel(level);
        // An arrow that has faded out is hidden; one that has faded fully in simply stops.
        if (arrow->Direction < 0 && level <= 1) {
            arrow->Hide();
            arrow->Direction = 0;
        } else if (arrow->Direction > 0 && level >= 32) {
            arrow->Direction = 0;
        } else {
            moving = true;
        }
    }
    // The timer stops once no arrow is still moving.
    if (!moving) FadeTimer->SetEnabled(false);
}

// ---- Spades::TPlayer ------------------------------------------------------------------------

Spades::TPlayer::~TPlayer() {
    // The hand and the trick row go before the texts they write to.
    Hand.reset();
    Tricks.reset();
    Free(Countdown);
    Free(NamePicture);
    Free(ScoreNameText);
    Free(ScoreTrickText);
    Free(ScoreText);
}

void Spades::TPlayer::NameChanged(const std::string&, const std::string&) { DrawName(); }

void Spades::TPlayer::DrawName() {
    // DrawName may run for a game of another type; then only the score name changes.
    auto* game = dynamic_cast<TSpadesGame*>(Game);
    if (ScoreNameText) ScoreNameText->SetText(Name);
    // With no relative seat yet (0) or no screen, only the score text shows the name.
    if (!game || RelativeSeat == 0 || !game->Screen) return;
    std::string fontName = TLayoutEntry(GetLayoutEntry(kSection, "NameFont")).NextText();
    // When the layout names no font, font2 is used.
    if (fontName.empty()) fontName = "font2";
    TMyfont* font = EnsureFonts().GetFont(fontName);
    if (!font) return;
    // A computer seat shows its mark from the symbol font before the name.
    TMyfont* mark = IsComputer ? EnsureFonts().GetFont("Font99") : nullptr;
    const std::string prefix = "S ";
    const std::int32_t markW = mark ? mark->TextWidth(prefix) : 0;
    // The picture is wide enough for the mark and the name together, at least 1 pixel: a 12-pixel
    // mark and an 80-pixel name give 92.
    const std::int32_t w = std::max(1, markW + font->TextWidth(Name));
    // The taller of the two fonts sets the height, and each text is centred vertically within it.
    const std::int32_t h = std::max(font->Height(), mark ? mark->Height() : 0);
    BitmapRef picture = TMybitmap::Create(w, std::max(1, h));
    const TRect clip{0, 0, w, h};
    if (mark) mark->DrawText(*picture, clip, 0, (h - mark->Height()) / 2, prefix);
    font->DrawText(*picture, clip, markW, (h - font->Height()) / 2, Name);
    // Seat 2 reads turned a quarter, seat 4 three quarters; the seat across reads upright.
    const std::int32_t turn = RelativeSeat == 2 ? 90 : RelativeSeat == 4 ? 270 : 0;
    BitmapRef shown = turn ? Turned(*picture, turn) : picture;
    // The previous name picture is freed before the new one replaces it.
    Free(NamePicture);
    NamePicture = TMyImage::CreateFromBitmap(game->Screen, shown.get(), false);
    NamePicture->Transparent = true;
    // The picture is centred on the seat's NamePoint, whatever its turn.
    const TPoint at = NamePoint(RelativeSeat, game->CentreX, game->CentreY);
    NamePicture->SetPosition(at.X - NamePicture->Width() / 2, at.Y - NamePicture->Height() / 2);
    NamePicture->Show();
}

// ---- TSpadesGame: the screen --------------------------------------------------------------

TSpadesGame::TSpadesGame(const TGameParams& params) : TBaseGame(params) {
    // TestRandom is seeded here for the trick tilts; StartTestGame seeds it again from the clock.
    TestRandom.seed(static_cast<std::uint32_t>(params.Seed));
}

TSpadesGame::~TSpadesGame() = default;

void TSpadesGame::BeforeDestruction() {
    // The cards, bids and arrows call back into the game: they go while it stands whole.
    Free(CollectTimer);
    for (std::int32_t seat = 1; seat <= kSeats; ++seat)
        if (Spades::TPlayer* p = Seat(seat)) {
            p->Hand.reset();
            p->Tricks.reset();
            Free(p->Countdown);
            Free(p->NamePicture);
            Free(p->ScoreNameText);
            Free(p->ScoreTrickText);
            Free(p->ScoreText);
        }
    // Both pointers pointed at hand cards that are now gone.
    Hovered = Preselected = nullptr;
    Selector.reset();
    BidPanel.reset();
    Free(BidButton);
    Free(BidBoardText);
    Free(BidBoardBid);
    Free(BidBoardPoint);
    Free(BidBoard);
    Chat.reset();
    for (TBrowser*& banner : Banners) Free(banner);
    Free(MinimizeButton);
    Free(CloseButton);
    Free(Field);
    Free(Cloth);
    // The queue is cleared last, after everything its entries could touch is gone.
    Queue.Clear();
    TBaseGame::BeforeDestruction();
}

// Null for an empty seat or a player of another type.
Spades::TPlayer* TSpadesGame::Seat(std::int32_t seat) const { return dynamic_cast<Spades::TPlayer*>(GetPlayer(seat)); }

// Finds the player whose place on the screen is relativeSeat; null when none has it.
Spades::TPlayer* TSpadesGame::SeatAt(std::int32_t relativeSeat) const {
    for (std::int32_t seat = 1; seat <= kSeats; ++seat)
        if (Spades::TPlayer* p = Seat(seat); p && p->RelativeSeat == relativeSeat) return p;
    return nullptr;
}

std::string TSpadesGame::SeatName(std::int32_t seat) const {
    const TBasePlayer* p = GetPlayer(seat);
    // An empty seat gives an empty name.
    return p ? p->Name : std::string();
}

// The order matters. The cloth fixes CentreX and CentreY, which the bid board, the selector and
// every seat are placed around. BidPanel needs BidBoard, and Ready is sent only once the screen
// stands.
void TSpadesGame::BuildGameScreen() {
    BuildCardList(GameNumber);
    CardWidth = CardPictures->Width();
    CardHeight = CardPictures->Height();
    Cloth = TMyImage::CreateForGame(Screen, "Cloth", GameNumber);
    Cloth->Transparent = true;
    Cloth->SetPosition(10, Screen->Height() - Cloth->Height() - 10);
    Cloth->Show();
    CentreX = Cloth->Left() + Cloth->Width() / 2;
    CentreY = Cloth->Top() + Cloth->Height() / 2;
    Field = TMyImage::CreateForGame(Screen, "Field", GameNumber);
    Field->Transparent = true;
    Field->SetPosition(Screen->Width() - Field->Width() - 10, Cloth->Top());
    Field->Show();
    // Watchers get no chat, buttons, bid board or banners, only the table itself.
    if (!Watching()) {
        TGameChatSetup setup;
        setup.GameNumber = GameNumber;
        setup.Section = kSection;
        setup.EditKey = "Chatedit";
        setup.WelcomeKey = GameKey(GameNumber, "start");
        setup.DumpFile = "Spades.txt";
        // Chat lines leave through Send, which drops them while watching.
        Chat = std::make_unique<TGameChat>(Screen, setup, [this](const std::string& payload) { Send(payload); });
        Screen->OnMouseMove = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t, bool, bool& handled) { PointerMoved(handled); };
        MinimizeButton = new TRollover(Screen, kSection, "Minimi", "", {}, GameNumber);
        MinimizeButton->OnRelease = [this](TMyObject*) { MinimizeClick(); };
        MinimizeButton->Show();
        CloseButton = new TRollover(Screen, kSection, "Close", "", [this](TMyObject*) { LeaveGame(); }, GameNumber);
        CloseButton->Show();
        BuildBidBoard();
        BuildBanners();
    }
    // HandleNetMessage ignores every message until Selector exists.
    Selector = std::make_unique<TSelector>(this, CentreX, CentreY);
    CollectTimer = new TMyTimer;
    CollectTimer->SetInterval(CollectMs);
    CollectTimer->SetEnabled(false);
    // The timer is one-shot: it disables itself, so each trick is collected once.
    CollectTimer->OnTimer = [this](TMyTimer*) {
        CollectTimer->SetEnabled(false);
        Collect();
    };
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) BuildSeat(seat);
    if (!Watching()) {
        BidPanel = std::make_unique<TBidBox>(this, BidBoard);
        BidPanel->HideBids();
        Screen->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t x, std::int32_t y,
                                     std::int32_t, std::int32_t, bool, bool& handled) { PointerDown(x, y, handled); };
        // Ready goes last, once the whole screen can take the server's answer.
        Send(ReadyMessage());
    }
}

void TSpadesGame::BuildBidBoard() {
    BidBoard = TMyImage::CreateForGame(Screen, "Bidboard", GameNumber);
    BidBoard->Transparent = true;
    // The bid board sits centred on the cloth and stays hidden until BiddingMessage shows it.
    BidBoard->SetPosition(CentreX - BidBoard->Width() / 2, CentreY - BidBoard->Height() / 2);
    BidBoard->SetZOrder(BoardZ);
    BidBoardText = TText::Create2(BidBoard, kSection, "BidBoardText");
    // The instructions run as wide as the board less its margins.
    BidBoardText->SetWidth(BidBoard->Width() - 2 * BidBoardText->Left());
    BidBoardBid = TText::Create2(BidBoard, kSection, "BidBoardBid");
    BidBoardPoint = TText::Create2(BidBoard, kSection, "BidBoardPoint");
    BidTemplate = GetLangText(kSection, "BidBoardBid");
    PointTemplate = GetLangText(kSection, "BidBoardPoint");
    BidButton = new TRollover(BidBoard, kSection, "Bid", "", [this](TMyObject*) { BidButtonClicked(); }, GameNumber);
    // The Bid button is centred, 20 pixels above the board's bottom.
    BidButton->SetPosition((BidBoard->Width() - BidButton->Width()) / 2, BidBoard->Height() - BidButton->Height() - 20);
    BidButton->Show();
    BidBoard->Hide();
}

void TSpadesGame::BuildBanners() {
    const TBannerSlots slots = GameBannerSlots(GameNumber);
    for (std::int32_t i = 1; i <= kBanners; ++i) {
        auto* view = new TBrowser(Screen, kSection, "Reklame" + std::to_string(i), 0);
        view->LinksExternal = true;
        // The first two count their showings and clicks; the chat's header counts nothing.
        if (i <= slots.Count) {
            // The slot number sent is slots.First + i - 1, so view 2 with First 7 reports slot 8.
            const auto slot = static_cast<std::uint8_t>(slots.First + i - 1);
            view->OnLoaded = [this, slot](TBrowser*) { SendBannerHit(slot); };
            view->OnNewWindow = [this, slot](TBrowser*, bool&) { SendBannerClick(slot); };
        }
        Banners[static_cast<std::size_t>(i - 1)] = view;
    }
}

void TSpadesGame::BuildSeat(std::int32_t seat) {
    Spades::TPlayer* p = Seat(seat);
    if (!p) return;
    // RelativeSeat turns the table seat into a place on the screen as seen from PlayerNo.
    p->RelativeSeat = RelativeSeat(seat, PlayerNo);
    const std::int32_t r = p->RelativeSeat;
    const std::string rs = std::to_string(r);
    p->Hand = std::make_unique<TCardBox>(this);
    TCardBox& hand = *p->Hand;
    for (std::int32_t i = 1; i <= kHand; ++i) {
        // Each of the hand's kHand slots gets its own place and angle around this seat.
        const TPlace place = HandPlace(r, i, CentreX, CentreY, CardWidth, CardHeight);
        TCardBox::Place& at = hand.Places[static_cast<std::size_t>(i)];
        at.X = place.X;
        at.Y = place.Y;
        at.Angle = place.Angle;
    }
    hand.DeckAngle = kDeckAngle;
    hand.DeckX = kDeckX;
    hand.DeckY = kDeckY;
    const TPlace table = TablePlace(r, CentreX, CentreY, CardWidth, CardHeight);
    hand.TableX = table.X;
    hand.TableY = table.Y;
    hand.TableAngle = table.Angle;
    hand.Reset();
    p->ScoreNameText = TText::Create2(Screen, kSection, "ScoreNameText" + rs);
    p->ScoreTrickText = TText::Create2(Screen, kSection, "ScoreTrickText" + rs);
    p->ScoreText = TText::Create2(Screen, kSection, "ScoreText" + rs);
    p->Score = 0;
    p->Bid = 0;
    p->ScoreText->SetText(ScoreText(0, Matchlength));
    // The trick row sits 5 pixels left of the seat's name text and 14 below its top.
    p->Tricks = std::make_unique<TTrickBox>(this, p, p->ScoreNameText->Left() - 5, p->ScoreNameText->Top() + 14);
    const bool mine = seat == PlayerNo && !Watching();
    p->Countdown = new TCountdown(Screen, kSection, "Countdown" + rs,
                                  mine ? TNotifyEvent([this](TMyObject*) { TurnRanOut(); }) : TNotifyEvent{}, "");
    if (mine)
        p->Countdown->OnWarning = [this](TMyObject*) {
            if (Chat)
                Chat->AddNotice(FillPlaceholders(std::to_string(WarnSeconds), GetGameLangText("Message", "warning", GameNumber)));
        };
    // Every countdown starts stopped and hidden; StartCountdown shows it when a seat must act.
    p->Countdown->StopAndHide();
    p->DrawName();
}

void TSpadesGame::MinimizeClick() {
    // The button is set back to its normal look before the window is minimised.
    MinimizeButton->ShowNormal();
    if (Application) Application->Minimize();
}

void TSpadesGame::Send(const std::string& payload) {
    // Watchers never send. OnSent sees each payload that does go out.
    if (Watching()) return;
    SendGame(payload);
    if (OnSent) OnSent(payload);
}

void TSpadesGame::StartCountdown(std::int32_t seat) {
    Spades::TPlayer* p = Seat(seat);
    if (!p || !p->Countdown) return;
    p->Countdown->Show();
    // The countdown runs TurnSeconds, with its warning WarnSeconds before the end.
    p->Countdown->Start(TurnSeconds, WarnSeconds);
}

void TSpadesGame::StopCountdown(std::int32_t seat) {
    Spades::TPlayer* p = Seat(seat);
    if (p && p->Countdown) p->Countdown->StopAndHide();
}

void TSpadesGame::ShowTrickRows() {
    for (std::int32_t seat = 1; seat <= kSeats; ++seat)
        if (Spades::TPlayer* p = Seat(seat); p && p->Tricks) p->Tricks->ShowRow();
}

void TSpadesGame::TurnRanOut() {
    // The lobby says why the window went, once it has gone.
    if (!Watching() && !IsTest && DispatcherLinks.ShowAfterGame) DispatcherLinks.ShowAfterGame(GetLangText("Message", "Turntimeout"));
    LeaveGame();
}

void TSpadesGame::LeaveGame() {
    // A game already leaving does not send its leave message a second time.
    if (ReleaseRequested()) return;
    // A trick collection pending on the timer is cancelled before leaving.
    if (CollectTimer) CollectTimer->SetEnabled(false);
    if (!Watching()) Send(LeaveMessage());
    TBaseGame::LeaveGame();
}

// ---- The queue ------------------------------------------------------------------------------

bool TSpadesGame::Enqueue(std::string entry) { return Queue.Enqueue(std::move(entry)); }

void TSpadesGame::Next() {
    Queue.Next();
    RunQueue();
}

void TSpadesGame::Done(std::uint64_t serial) {
    // Finishing an entry lets RunQueue start whatever waits behind it.
    Queue.Finish(serial);
    RunQueue();
}

TStandardCard::TEndCallback TSpadesGame::DoneCallback(std::uint64_t serial) {
    // Ties a card's animation end to the queue entry it belongs to.
    return [this, serial](TStandardCard*) { Done(serial); };
}

void TSpadesGame::RunQueue() {
    // A handler that ends its entry at once comes back here: the loop below goes on with it.
    if (runningQueue_ || ReleaseRequested()) return;
    CallGuard guard(*this);
    runningQueue_ = true;
    while (!ReleaseRequested()) {
        // The loop stops once StartHead has nothing to start, or once the game starts to leave.
        const std::optional<TMessageQueue::TEntry> head = Queue.StartHead();
        if (!head) break;
        const std::string_view payload(head->Payload);
        HandleQueued(static_cast<std::uint8_t>(payload[0]), payload.substr(1), head->Serial);
    }
    runningQueue_ = false;
}

bool TSpadesGame::Queued(std::uint8_t code) const {
    // These codes animate or end the table, so they wait their turn in the queue; every other code
    // acts at once.
    return code == Closed || code == Played || code == HandScored || code == TrickWon || code == Turn;
}

bool TSpadesGame::ValidQueued(std::uint8_t code, std::string_view rest) const {
    switch (code) {
        case Played:
            // A played card needs four bytes: seat, slot, suit and value, each checked.
            return rest.size() >= 4 && ValidSeat(ByteAt(rest, 0)) && ValidSlot(ByteAt(rest, 1)) &&
                   ValidSuit(ByteAt(rest, 2)) && ValidValue(ByteAt(rest, 3));
        case HandScored:
        case TrickWon:
        // A hand score, a trick or a turn needs at least its seat byte, and that seat must be
        // valid.
        case Turn:
            return !rest.empty() && ValidSeat(ByteAt(rest, 0));
        default:
            return true;
    }
}

void TSpadesGame::HandleNetMessage(std::string& payload) {
    // Nothing to handle: an empty message is no signal to this game; nor is anything before
    // the screen stands.
    if (payload.empty() || !Selector) return;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    const std::string rest = payload.substr(1);
    // The payload is cleared once it has been taken in.
    payload.clear();
    if (Queued(code)) {
        if (!ValidQueued(code, rest)) return;
        // Once turns come, bidding is over: every trick row shows if seat 1's is still hidden.
        if (code == Turn)
            if (Spades::TPlayer* first = Seat(1); first && first->Tricks && !first->Tricks->Shown) ShowTrickRows();
        // Enqueue may refuse an entry, and then nothing runs.
        if (Enqueue(Coded(code, rest))) RunQueue();
        return;
    }
    switch (code) {
        case ChatIn:
            if (Chat) Chat->HandleRelayedLine(rest);
            return;
        case Deal:
            DealMessage(rest);
            return;
        case Ready:
            // The Ready message carries the bid the board starts at.
            if (rest.empty()) return;
            BiddingMessage(ByteAt(rest, 0));
            return;
        case Banner:
            BannerMessage(rest);
            return;
        case DroppedOut:
            RenameMessage(rest);
            return;
        case BidMade:
            // A bid needs its seat and bid bytes.
            if (rest.size() < 2) return;
            BidMessage(ByteAt(rest, 0), ByteAt(rest, 1));
            return;
        case CountdownOff:
            // A CountdownOff with no body reads seat 0, which ValidSeat decides on.
            if (ValidSeat(ByteAt(rest, 0))) StopCountdown(ByteAt(rest, 0));
            return;
        default:
            // Any other code is reported as a wrong control.
            Unknown(code, rest);
            return;
    }
}

void TSpadesGame::Unknown(std::uint8_t code, std::string_view rest) {
    ShowWrongControl(code, std::string(rest), TWrongControlSpelling::Subcontrol);
}

void TSpadesGame::HandleQueued(std::uint8_t code, std::string_view rest, std::uint64_t serial) {
    // A card, a trick or a turn of a hand that a deal replaced moves nothing: its cards and
    // its turn went with it. Its scores and a close still count.
    if (serial < dealtAt_ && (code == Played || code == TrickWon || code == Turn)) {
        Done(serial);
        return;
    }
    switch (code) {
        case Closed:
            // The entry stays: the game is going.
            LeaveGame();
            return;
        case Played:
            PlayedMessage(rest, serial);
            return;
        case HandScored:
            ScoreMessage(rest, serial);
            return;
        case TrickWon:
            TrickMessage(ByteAt(rest, 0), serial);
            return;
        case Turn:
            TurnMessage(ByteAt(rest, 0), serial);
            return;
        default:
            // Any other queued code is finished at once.
            Done(serial);
            return;
    }
}

// ---- Messages -------------------------------------------------------------------------------

void TSpadesGame::DealMessage(std::string_view cards) {
    // A deal must have exactly kDealBytes bytes, read as pairs, each pair a valid card; anything
    // else is ignored whole.
    if (cards.size() != kDealBytes) return;
    for (std::size_t at = 0; at < kDealBytes; at += 2)
        if (!ValidCard({ByteAt(cards, at), ByteAt(cards, at + 1)})) return;
    // A new hand ends every animation of the last one, and with them the entries they held
    // (a score box still open holds its own). The messages still waiting keep their places
    // and are handled in their turn, before the new hand's; from here on they are the last
    // hand's.
    std::vector<std::uint64_t> cut;
    for (const TMessageQueue::TEntry& e : Queue.Entries())
        if (e.Started && !e.Done && e.Serial != scoreBoxSerial_) cut.push_back(e.Serial);
    if (CollectTimer) CollectTimer->SetEnabled(false);
    CardsInFlight = 0;
    std::uint64_t marker = 0;
    // An empty entry marks the deal's place in the queue; its serial becomes dealtAt_.
    Queue.Enqueue(std::string(), &marker);
    dealtAt_ = marker;
    // The cut entries are finished only after the marker is queued. RunQueue then works through
    // the older waiting entries: HandleQueued drops their cards, tricks and turns, but still runs
    // their scores and a close.
    for (const std::uint64_t serial : cut) Queue.Finish(serial);
    RunQueue();
    // One of those older entries may have been a close.
    if (ReleaseRequested()) return;
    Hovered = Preselected = nullptr;
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
        Spades::TPlayer* p = Seat(seat);
        p->Hand->Reset();
        p->Hand->LastPlayed = nullptr;
        // The old hand's spin cards are gone with the cards.
        for (std::int32_t i = 1; i <= kHand; ++i) p->Tricks->Trick(i)->SpinCard = nullptr;
    }
    // A SeatToPlay of 0 means no seat is to play until a Turn comes.
    SeatToPlay = 0;
    if (!Watching()) {
        const std::string wire(cards);
        for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
            // Only my own hand gets the dealt cards, or every hand in the test game.
            if (seat != PlayerNo && !IsTest) continue;
            TCardBox& hand = *Seat(seat)->Hand;
            hand.FillFromWire(wire);
            if (seat != PlayerNo) continue;
            for (std::int32_t i = 1; i <= kHand; ++i) {
                TStandardCard* card = hand.Card(i);
                card->OnClick = [this, card](TMyimagelist*, std::int32_t, std::int32_t, bool& handled) {
                    handled = true;
                    CardClicked(card);
                };
                card->OnMouseEnter = [this, card](TMyimagelist*, std::int32_t, std::int32_t, bool& handled) {
                    CardEntered(card, handled);
                };
                // My own cards take pixel-exact hits and show their faces.
                card->PixelHitTest = true;
                card->SetFaceUp(true);
            }
        }
    }
    TStandardCard* last = nullptr;
    // Dealing goes round the table: card 1 to every seat, then card 2, and so on. The last card
    // placed is seat 4's card 13.
    for (std::int32_t i = 1; i <= kHand; ++i)
        for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
            TCardBox& hand = *Seat(seat)->Hand;
            hand.PlaceCard(i, DealZ(i, seat), DealDelay(i, seat));
            last = hand.Card(i);
        }
    CardsOnTable = 0;
    TricksPlayed = 0;
    Leader = 0;
    SpadesBroken = false;
    if (BidPanel) BidPanel->ShowBids();
    // The marker is finished when the last placed card's flight ends, so the first turn and the
    // played cards wait until the deal is down.
    if (last && last->IsAnimating()) {
        last->EndCallback = DoneCallback(marker);
    } else {
        // Nothing flies (a watched table not shown live): the deal is there already.
        Done(marker);
    }
}

void TSpadesGame::BiddingMessage(std::int32_t bid) {
    if (!ValidBid(bid)) return;
    if (!Watching()) {
        if (Chat) Chat->GameStarted();
        // No arrow shows while the seats bid.
        Selector->MoveTo(0);
        BidPanel->SetValue(bid);
        BidBoard->Show();
        BidPanel->ShowFor(bid);
        // Every human seat gets a countdown for its bid; computer seats get none.
        for (std::int32_t seat = 1; seat <= kSeats; ++seat)
            if (!Seat(seat)->IsComputer) StartCountdown(seat);
    }
    // Every seat's old bid and trick row are cleared, hidden until the bids are in.
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
        Spades::TPlayer* p = Seat(seat);
        p->Bid = 0;
        p->Tricks->HideRow();
        p->Tricks->Bid = 0;
        p->Tricks->SetTaken(0);
    }
}

void TSpadesGame::BannerMessage(std::string_view rest) {
    const std::int32_t n = ByteAt(rest, 0);
    // A banner needs its number and at least one byte of address, which runs up to byte 1.
    if (!ValidBanner(n) || rest.size() < 2) return;
    TBrowser* view = Banners[static_cast<std::size_t>(n - 1)];
    if (!view) return;
    view->Navigate(std::string(FieldAt(rest.substr(1))));
    view->Show();
}

void TSpadesGame::RenameMessage(std::string_view rest) {
    const std::int32_t seat = ByteAt(rest, 0);
    if (!ValidSeat(seat) || rest.size() < 2) return;
    const std::string name(FieldAt(rest.substr(1)));
    // A rename needs a seat byte and a name that is not empty.
    if (name.empty()) return;
    Spades::TPlayer* p = Seat(seat);
    const std::string old = p->Name;
    p->SetName(name);
    if (!Watching() && Chat)
        Chat->AddNotice(FillPlaceholders(old + "," + p->Name, GetGameLangText("Message", "droppedout", GameNumber)));
}

void TSpadesGame::BidMessage(std::int32_t seat, std::int32_t bid) {
    if (!ValidSeat(seat) || !ValidBid(bid)) return;
    Spades::TPlayer* p = Seat(seat);
    p->Bid = bid;
    // A seat that has bid stops its countdown, and its trick row shows the bid.
    StopCountdown(seat);
    p->Tricks->SetBid(bid);
}

void TSpadesGame::PlayedMessage(std::string_view rest, std::uint64_t serial) {
    // The body is seat, slot, suit and value, already checked by ValidQueued.
    const std::int32_t seat = ByteAt(rest, 0), slot = ByteAt(rest, 1);
    Spades::TPlayer* p = Seat(seat);
    StopCountdown(seat);
    // My own card is on the table already.
    if (seat == PlayerNo && !Watching()) {
        Done(serial);
        return;
    }
    TStandardCard* card = p->Hand->Card(slot);
    // A card played already, or a fifth card on the table, never moves.
    if (!card || !card->InHand || CardsOnTable >= kSeats) {
        Done(serial);
        return;
    }
    // The first card of a trick sets the leader, whose suit MayPlayOwn reads.
    if (CardsOnTable == 0) Leader = seat;
    // The card gets its face from the message's suit and value bytes.
    p->Hand->SetCardFromWire(std::string(rest.substr(2, 2)), slot);
    // Table z runs 200, 201, and so on, so each later card lies above the one before.
    const std::int32_t z = kTableZ + CardsOnTable;
    ++CardsOnTable;
    if (card->Suit == kSpadeSuit) SpadesBroken = true;
    p->Hand->PlayCard(slot, z, DoneCallback(serial));
    // A card with no flight to make keeps no callback, and its entry finishes here.
    if (card->EndCallback && !card->IsAnimating()) {
        // It lies there already (or jumped): nothing will land later.
        card->EndCallback = nullptr;
        Done(serial);
    }
}

void TSpadesGame::TurnMessage(std::int32_t seat, std::uint64_t serial) {
    // The turn's seat gets its countdown and the arrow.
    SeatToPlay = seat;
    StartCountdown(seat);
    Selector->MoveTo(Seat(seat)->RelativeSeat);
    if (seat == PlayerNo && !Watching() && Preselected) CardClicked(Preselected);
    Done(serial);
}

void TSpadesGame::TrickMessage(std::int32_t winner, std::uint64_t serial) {
    Spades::TPlayer* w = Seat(winner);
    // Thirteen tricks are all a seat can take.
    if (w->Tricks->Taken >= kHand) {
        Done(serial);
        return;
    }
    TrickWinner = winner;
    // The table count goes back to 0 at once; the cards still lie there until Collect moves them.
    CardsOnTable = 0;
    ++TricksPlayed;
    // The serial is kept for Collect, which may run later from the timer.
    collectSerial_ = serial;
    // A table not shown live collects at once; otherwise the cards stay for CollectMs first.
    if (Instant())
        Collect();
    else
        CollectTimer->SetEnabled(true);
}

void TSpadesGame::Collect() {
    CallGuard guard(*this);
    const std::uint64_t serial = collectSerial_;
    Spades::TPlayer* w = Seat(TrickWinner);
    if (!w || w->Tricks->Taken >= kHand) {
        Done(serial);
        return;
    }
    // The cards fly to the winner's next free trick, turned 90 degrees when that trick lies
    // turned.
    const TTrick* target = w->Tricks->Trick(w->Tricks->Taken + 1);
    const std::int32_t angle = target->Turned ? 90 : 0;
    // A full card's top-left is chosen so that its centre meets the small trick's centre: with a
    // small card 40 wide and a full card 80, x is the trick's left minus 20.
    const std::int32_t x = target->Left() + CardPicturesSmall->Width() / 2 - CardWidth / 2;
    const std::int32_t y = target->Top() + CardPicturesSmall->Height() / 2 - CardHeight / 2;
    std::vector<TStandardCard*> cards;
    for (std::int32_t seat = 1; seat <= kSeats; ++seat)
        if (TStandardCard* c = Seat(seat)->Hand->LastPlayed) cards.push_back(c);
    CardsInFlight = static_cast<std::int32_t>(cards.size());
    // With no card to move, the trick lands at once.
    if (cards.empty()) {
        TrickLanded(nullptr, serial);
        return;
    }
    double longest = 0;
    const auto distance = [&](const TStandardCard* c) { return std::hypot(double(x - c->Left()), double(y - c->Top())); };
    for (const TStandardCard* c : cards) longest = std::max(longest, distance(c));
    PlaySound("Fold.wav");
    std::vector<TStandardCard*> still;
    for (TStandardCard* c : cards) {
        c->SetFaceUp(false);
        c->EndCallback = [this, serial](TStandardCard* card) { CardArrived(card, serial); };
        // Each card's value scales with its distance, relative to the farthest card, which gets
        // the full kDealSpeed.
        c->MoveToDelayed(x, y, angle, longest > 0 ? kDealSpeed * distance(c) / longest : 0, 0);
        // A card that did not start moving is handled after the loop, once every callback is set.
        if (!c->IsAnimating()) still.push_back(c);
    }
    // A card that jumped, or lay there already, arrives now.
    for (TStandardCard* c : still) {
        // Each arrival can end the game, so the loop stops if it is leaving.
        if (ReleaseRequested()) return;
        c->EndCallback = nullptr;
        CardArrived(c, serial);
    }
}

void TSpadesGame::CardArrived(TStandardCard* card, std::uint64_t serial) {
    // Once a card has arrived, it shrinks in place to kSmallestSize; its landing is counted when
    // the shrink ends.
    card->EndCallback = [this, serial](TStandardCard* c) { CardLanded(c, serial); };
    card->AnimateTo(card->Left(), card->Top(), card->Angle, kShrinkSpeed, 0, kSmallestSize);
    // A card that cannot shrink lands at once.
    if (!card->IsAnimating()) {
        card->EndCallback = nullptr;
        CardLanded(card, serial);
    }
}

void TSpadesGame::CardLanded(TStandardCard* card, std::uint64_t serial) {
    --CardsInFlight;
    // For four cards, the first to land leaves 3 in flight and stays shown, while the second,
    // third and fourth are hidden. TrickLanded then hides every last played card.
    if (CardsInFlight < 3) card->Hide();
    // The last card to land finishes the trick.
    if (CardsInFlight <= 0) TrickLanded(card, serial);
}

void TSpadesGame::TrickLanded(TStandardCard* last, std::uint64_t serial) {
    CardsInFlight = 0;
    Spades::TPlayer* w = Seat(TrickWinner);
    if (w) {
        TTrickBox& row = *w->Tricks;
        row.HideRow();
        row.SetTaken(row.Taken + 1);
        // The card that landed last is kept as the new trick's spin card.
        if (TTrick* t = row.Trick(row.Taken)) t->SpinCard = last;
        row.ShowRow();
    }
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
        TCardBox& hand = *Seat(seat)->Hand;
        // The played cards are hidden and cleared, so the next trick starts with an empty table.
        if (hand.LastPlayed) hand.LastPlayed->Hide();
        hand.LastPlayed = nullptr;
    }
    // Bid made exactly: with a bid of 3 and a third trick taken, tricks 1..3 spin.
    if (w && w->Tricks->Taken == w->Bid && !Instant()) {
        // The bid is made: each trick's card spins once, one after the other.
        for (std::int32_t i = 1; i <= w->Tricks->Taken; ++i) {
            TTrick* t = w->Tricks->Trick(i);
            TStandardCard* c = t ? t->SpinCard : nullptr;
            if (!c) continue;
            // When a spin ends, the card hides and the trick's own picture comes back.
            c->EndCallback = [t](TStandardCard* spun) {
                spun->Hide();
                t->UpdatePicture();
            };
            // Each spin starts SpinGapMs after the one before: trick 3 waits two gaps.
            c->Spin(SpinGapMs * (i - 1));
            c->Show();
            t->Hide();
        }
    }
    // My raised card plays once the table is clear, if the turn is already mine.
    if (SeatToPlay == PlayerNo && !Watching() && Preselected) CardClicked(Preselected);
    Done(serial);
}

void TSpadesGame::ScoreMessage(std::string_view rest, std::uint64_t serial) {
    const std::int32_t seat = ByteAt(rest, 0);
    // After the seat byte, the body holds one points field per seat, read in seat order.
    std::string fields(rest.substr(1));
    std::string text = FillPlaceholders(SeatName(seat), GetLangText(kSection, "Scoring")) + "\r\n\r\n";
    for (std::int32_t s = 1; s <= kSeats; ++s) {
        Spades::TPlayer* p = Seat(s);
        // Every human seat's countdown starts again, for the Ready after the score box.
        if (!p->IsComputer) StartCountdown(s);
        const std::int32_t points = PointsField(NextField(fields));
        // Scores add with saturation, so a long match cannot wrap round.
        p->Score = SaturatedAdd(p->Score, points);
        p->ScoreText->SetText(ScoreText(p->Score, Matchlength));
        text += p->Name + ":  " + std::to_string(points) + "\r\n";
    }
    if (Watching()) {
        // Watchers see no box; the entry finishes at once.
        Done(serial);
        return;
    }
    // The box opens from the main loop, once this message's handling is over.
    MyCallback::TMycallback* call = MyCallback::TMycallback::Create(
        [serial](TMyObject* data, MyCallback::TMycallback* c) { static_cast<TSpadesGame*>(data)->ScoreBoxDone(c, serial); },
        this);
    call->Payload = std::move(text);
    // The open box's serial is kept so that a deal arriving meanwhile does not cut this entry.
    scoreBoxSerial_ = serial;
}

void TSpadesGame::ScoreBoxDone(MyCallback::TMycallback* call, std::uint64_t serial) {
    // The link goes null if the game is destroyed while the box is open.
    const TMyLink<TSpadesGame> self(this);
    (void)MsgBoxGame(Screen, call->Payload, "System", MsgOk, mbOk, GameNumber);
    // The box waited in a loop of its own: the game may have left meanwhile.
    if (!self) return;
    // The serial is cleared only if no later box has taken its place.
    if (scoreBoxSerial_ == serial) scoreBoxSerial_ = 0;
    StopCountdown(PlayerNo);
    Send(ReadyMessage());
    Done(serial);
}

// ---- Play -----------------------------------------------------------------------------------

std::vector<TCard> TSpadesGame::HandCards(std::int32_t seat) const {
    // My hand's cards still in hand, used by MayPlay's rules.
    std::vector<TCard> cards;
    const Spades::TPlayer* p = Seat(seat);
    if (!p || !p->Hand) return cards;
    for (std::int32_t i = 1; i <= kHand; ++i)
        if (const TStandardCard* c = p->Hand->Card(i); c && c->InHand) cards.push_back({c->Suit, c->Value});
    return cards;
}

bool TSpadesGame::MayPlayOwn(const TStandardCard& card) const {
    TTrickState state;
    state.CardsOnTable = CardsOnTable;
    const Spades::TPlayer* leader = Seat(Leader);
    // The led suit is the leader's last played card; it is 0 while the table is empty.
    state.LedSuit = leader && leader->Hand->LastPlayed ? leader->Hand->LastPlayed->Suit : 0;
    state.TricksPlayed = TricksPlayed;
    state.SpadesBroken = SpadesBroken;
    state.TestGame = IsTest;
    return MayPlay(HandCards(PlayerNo), {card.Suit, card.Value}, state);
}

void TSpadesGame::LowerHovered() {
    if (!Hovered) return;
    // A card that has left the hand is not lowered.
    if (Hovered->InHand) Hovered->Lower();
    Hovered = nullptr;
}

void TSpadesGame::ClearPreselection() {
    if (!Preselected) return;
    if (Preselected->InHand) Preselected->Lower();
    Preselected = nullptr;
}

void TSpadesGame::PointerMoved(bool handled) {
    // A move already handled by a card or bid card does nothing here.
    if (handled) return;
    LowerHovered();
    // Off the bid cards, the board goes back to showing the chosen bid.
    if (BidPanel && BidPanel->Shown && BidBoard->IsShowing()) BidPanel->ShowFor(BidPanel->Value);
}

void TSpadesGame::PointerDown(std::int32_t x, std::int32_t y, bool& handled) {
    if (handled || !BidBoard || !BidBoard->IsShowing() || !BidPanel) return;
    const TRect& r = BidBoard->AbsRect();
    // A click on the board's bare area, outside any bid card, clears the bid to 0.
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
        handled = true;
        BidPanel->SetValue(0);
    }
}

void TSpadesGame::BidButtonClicked() {
    // The button works only while the board shows.
    if (!BidPanel || !BidBoard->IsShowing()) return;
    BidBoard->Hide();
    Send(SpadesModel::BidMessage(BidPanel->Value));
    StopCountdown(PlayerNo);
    // With no server to echo the bid, the test game sets my bid itself.
    if (IsTest) {
        Spades::TPlayer* me = Seat(PlayerNo);
        me->Bid = BidPanel->Value;
        me->Tricks->SetBid(BidPanel->Value);
    }
    ShowTrickRows();
}

void TSpadesGame::CardEntered(TStandardCard* card, bool& handled) {
    // Cards do not react while the bid board shows, or once they have left the hand.
    if (BidBoard && BidBoard->IsShowing()) return;
    if (!card->InHand) return;
    handled = true;
    if (card == Hovered) return;
    StopSounds();
    PlaySound("Rollover.wav");
    LowerHovered();
    // A preselected or moving card is not raised by a hover.
    if (card != Preselected && !card->IsAnimating()) {
        card->RaiseHover();
        Hovered = card;
    }
}

void TSpadesGame::CardClicked(TStandardCard* card) {
    if (Watching() || !card) return;
    if (BidBoard && BidBoard->IsShowing()) return;
    if (!card->InHand) return;
    const Spades::TPlayer* me = Seat(PlayerNo);
    // It is not my turn while another seat is to play, or while my card of this trick is still on
    // the table.
    if (SeatToPlay != PlayerNo || me->Hand->LastPlayed) {
        // Not my turn yet: the card waits raised, and goes when my turn comes.
        StopSounds();
        PlaySound("Rolldown.wav");
        // Clicking the waiting card again lowers it and cancels the choice.
        if (card == Preselected) {
            card->Lower();
            Preselected = nullptr;
            return;
        }
        ClearPreselection();
        if (Hovered == card) Hovered = nullptr;
        Preselected = card;
        card->RaiseSelect();
        return;
    }
    PlayOwn(card);
}

void TSpadesGame::PlayOwn(TStandardCard* card) {
    if (Hovered == card) Hovered = nullptr;
    if (Preselected == card) Preselected = nullptr;
    card->Lower();
    // The card is lowered first, so a card the rules refuse also drops back.
    if (!MayPlayOwn(*card)) return;
    PlaySound("Rolldown.wav");
    Spades::TPlayer* me = Seat(PlayerNo);
    const std::int32_t z = kTableZ + CardsOnTable;
    if (CardsOnTable == 0) Leader = PlayerNo;
    ++CardsOnTable;
    const TCard played{card->Suit, card->Value};
    if (played.Suit == kSpadeSuit) SpadesBroken = true;
    StopCountdown(PlayerNo);
    // SeatToPlay -1 makes further clicks preselect until the next Turn.
    SeatToPlay = -1;
    std::uint64_t marker = 0;
    // A marker entry holds the queue until my own card has landed.
    Queue.Enqueue(std::string(), &marker);
    me->Hand->PlayCard(card->Slot, z, DoneCallback(marker));
    // A card that needed no flight keeps no callback; its marker finishes at the end.
    const bool landed = card->EndCallback && !card->IsAnimating();
    if (landed) card->EndCallback = nullptr;
    // The card goes to the server whether or not it has landed yet.
    Send(CardMessage(PlayerNo, played));
    // The test answers follow my card directly.
    if (IsTest) PlayTestAnswers();
    if (landed) Done(marker);
}

// ---- The offline test game ------------------------------------------------------------------

void TSpadesGame::StartTestGame() {
    TBaseGame::StartTestGame();
    if (Watching()) return;
    // Test messages go through HandleNetMessage, just as the server's would.
    const auto feed = [this](std::string payload) { HandleNetMessage(payload); };
    // Bidding starts with the board at 5.
    feed(Coded(Ready) + static_cast<char>(5));
    std::array<TCard, kHand> spades{};
    // Every hand is the thirteen spades, values 2 through 14.
    for (std::int32_t i = 0; i < kHand; ++i) spades[static_cast<std::size_t>(i)] = {kSpadeSuit, i + 2};
    feed(SpadesModel::DealMessage(spades));
    // Without a web host, the banners load from the local machine.
    const std::string host = WebHost.empty() ? std::string("http://127.0.0.1") : WebHost;
    feed(Coded(Banner) + static_cast<char>(1) + host + "/banners/spades1.gif\x01");
    feed(Coded(Banner) + static_cast<char>(2) + host + "/banners/spades2.gif\x01");
    feed(Coded(Banner) + static_cast<char>(3) + host + "/chat/spadesheader.html\x01");
    // Reseeded from the clock, so the test bids and answers differ each time.
    TestRandom.seed(static_cast<std::uint32_t>(GetMilliseconds()));
    std::uniform_int_distribution<std::int32_t> bid(0, kMaxBid);
    for (std::int32_t seat = 1; seat <= kSeats; ++seat)
        if (seat != PlayerNo) feed(Coded(BidMade) + static_cast<char>(seat) + static_cast<char>(bid(TestRandom)));
    // The test game opens with my turn.
    feed(SeatMessage(Turn, PlayerNo));
}

void TSpadesGame::PlayTestAnswers() {
    // The three others answer my card with any card still in their hands; the highest value
    // takes the trick, the lowest seat of those that share it (no suit counts: every hand
    // holds the same spades).
    std::int32_t winner = PlayerNo, best = Seat(PlayerNo)->Hand->LastPlayed->Value;
    // Starts from my card: for example, my 9, then answers of 12, 12 and 5. Seat 2's 12 beats the
    // 9, and seat 3's 12 ties but does not take it from the lower seat, so seat 2 wins.
    for (std::int32_t seat = 1; seat <= kSeats; ++seat) {
        if (seat == PlayerNo) continue;
        TCardBox& hand = *Seat(seat)->Hand;
        std::vector<std::int32_t> slots;
        for (std::int32_t i = 1; i <= kHand; ++i)
            if (hand.Card(i)->InHand) slots.push_back(i);
        if (slots.empty()) continue;
        std::uniform_int_distribution<std::size_t> pick(0, slots.size() - 1);
        // Each other seat picks, at random, one of the cards it still holds.
        const std::int32_t slot = slots[pick(TestRandom)];
        // Answer cards lie just above mine, at kTableZ + 1 + seat, with no queue entry.
        hand.PlayCard(slot, kTableZ + 1 + seat, nullptr);
        ++CardsOnTable;
        const std::int32_t value = hand.Card(slot)->Value;
        if (value > best || (value == best && seat < winner)) {
            best = value;
            winner = seat;
        }
    }
    const auto feed = [this](std::string payload) { HandleNetMessage(payload); };
    feed(SeatMessage(TrickWon, winner));
    // The trick may have ended the game.
    if (ReleaseRequested()) return;
    Selector->MoveTo(Seat(winner)->RelativeSeat);
    // The test deal is that one trick. It ends as a table ends a game: the hand's box names
    // the seat that took it (no seat scores: nobody counted the hand), then the table closes.
    feed(ScoredMessage(winner, {}));
    feed(Coded(Closed));
}
