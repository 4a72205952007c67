/*
 * Runs the on-screen Ludo table: it builds the board squares, pieces, die, highlights, buttons and
 * timers from layout entries, animates piece walks, and moves turns between local input, seats
 * played by the Controller machine, and network messages. Board holds positions and computed
 * paths, while each TBrick only mirrors it on screen, walking a queue of steps on two timers and
 * calling back into the game through StepAside, StepBack, StartVictim and WalkEnded. A move runs
 * from RollDie or DieMessage through ComputePaths, then PlayPiece or the Piece message, then
 * WalkPiece and Board.Walk into a brick's queue. AfterMove then picks an extra roll, another roll
 * or the end of the turn. Local and remote moves share WalkPiece, so both draw the same walk.
 */
#include "games/board/Ludo.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/board/BoardMessages.h"
#include "games/board/BoardSend.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfx.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/LobbyDispatcher.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace LudoModel;
using Ludo::TBrick;
using Ludo::TPoint;
using Ludo::TStep;

namespace {

// Pieces lie over the board and the turn markers, under the lit squares and the overlay.
constexpr std::int32_t kMarkerZ = 5;
constexpr std::int32_t kPieceZ = 10;
// A glide's points lie this many pixels apart.
constexpr std::int32_t kGlideStride = 3;
// The offline table answers from the main loop, never inside the call that sent.
constexpr std::int32_t kTestDeliveryMs = 20;

// Frees what the pointer holds and forgets it, so a second owner's destructor finds none.
template <class T>
void Free(T*& object) {
    FreeObject(object);
    object = nullptr;
}

// A message is a one-byte code; the value form appends the value's low byte, so Coded(Die, 5)
// gives two bytes, the code and 5, and a value of 300 would arrive as 44.
std::string Coded(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }
std::string Coded(std::uint8_t code, std::int32_t value) {
    return Coded(code) + static_cast<char>(static_cast<std::uint8_t>(value));
}

using BoardMessages::ByteAt;

// The points of a straight way, Stride pixels apart along its longer side; the last one
// is the target, the first one step from the start.
std::deque<TPoint> Line(TPoint from, TPoint to, std::int32_t stride) {
    std::deque<TPoint> points;
    const std::int32_t dx = to.X - from.X, dy = to.Y - from.Y;
    const std::int32_t length = std::max(std::abs(dx), std::abs(dy));
    // Callers treat an empty result as "already there": Shift and NextItem do not start a walk for
    // it.
    if (length == 0) return points;
    // n is the ceiling of length / stride, and the integer fractions make the last point equal
    // `to` exactly; from (0,0) to (10,4) with stride 3, n is 4 and the points are (2,1), (5,2),
    // (7,3), (10,4).
    const std::int32_t n = (length + stride - 1) / stride;
    for (std::int32_t i = 1; i <= n; ++i) points.push_back({from.X + dx * i / n, from.Y + dy * i / n});
    return points;
}

// Always returns exactly count values, so callers index up to count - 1 without checking how many
// numbers the entry held.
std::vector<std::int32_t> LayoutInts(const std::string& section, const std::string& key, std::size_t count) {
    TLayoutEntry entry(section, key);
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i < count; ++i) values.push_back(entry.NextInt(0));
    return values;
}

TLudoSetup LudoSetup() {
    TLudoSetup setup;
    setup.Chat.GameNumber = TLudo::Number;
    setup.Chat.Section = setup.Section;
    setup.Chat.EditKey = "Chatedit";
    setup.Chat.WelcomeKey = "6_start";
    setup.Chat.DumpFile = "Ludo.txt";
    return setup;
}

}  // namespace

// ---- Ludo::TStep, TDice ------------------------------------------------------------------

Ludo::TStep::~TStep() { Free(Highlight); }

// Registers six sequences named base plus 1..6; faces_[face - 1] remembers where each landed, so
// Roll can animate that face alone.
Ludo::TDice::TDice(TMygfx* owner, std::int32_t left, std::int32_t top, const std::string& base)
    : TMyimagelist(owner, left, top) {
    FrameInterval = FrameMs;
    Transparent = true;
    for (std::int32_t face = 1; face <= 6; ++face)
        faces_[static_cast<std::size_t>(face - 1)] = AddSequence(base + std::to_string(face));
}

void Ludo::TDice::Roll(std::int32_t face) {
    // Value is set before the empty-sequence check, so a face with no pictures still records the
    // roll that AfterMove later reads.
    if (!ValidDie(face)) return;
    Value = face;
    const TFrameRange& r = faces_[static_cast<std::size_t>(face - 1)];
    if (r.Added == 0) return;
    // Plays the face's frames in order, e.g. First 12 with Added 4 animates frames 12 through 15.
    Animate(r.First, r.First + r.Added - 1, 1);
}

// Only the picture goes back to frame 0; Value keeps the last face, which AfterMove and ChooseMove
// still read.
void Ludo::TDice::Clear() { ShowFrame(0); }

// ---- Ludo::TBrick ------------------------------------------------------------------------

TBrick::TBrick(TLudo& game, std::int32_t seat, std::int32_t index, std::int32_t colour, TBrick* shared)
    : TMyimagelist(game.Screen, 0, 0), Seat(seat), Index(index), Colour(colour), game_(game) {
    Transparent = true;
    // Every piece after the first of a seat copies the first one's frames, so the scaled bitmaps
    // are built once per seat.
    if (shared) {
        for (std::int32_t i = 0; i < shared->FrameCount(); ++i) AddFrame(shared->GetFrame(i));
    } else {
        // The colour's four pictures come first; frame set S (1..4) draws them at (S + 1) / 6
        // of their size, centred, so a piece that glides in lands shrinking to set 1.
        TMybitmaplist* pictures = TMybitmaplist::Create();
        (void)pictures->AddSequence(GameKey(game.GameNumber, game.Setup().PieceBase + std::to_string(colour)));
        const std::int32_t count = pictures->Count();
        // With fewer than four pictures the last one repeats: two pictures give 0, 1, 1, 1, so the
        // 4 + 16 frame layout always holds.
        for (std::int32_t n = 1; n <= 4 && count > 0; ++n) AddFrame(pictures->Get(std::min(n, count) - 1));
        TMybitmap* first = count > 0 ? pictures->Get(0) : nullptr;
        const std::int32_t w = first ? first->Width() : 1, h = first ? first->Height() : 1;
        // Without any picture, blank 1x1 frames keep the frame numbers FrameOf relies on.
        if (!first)
            for (std::int32_t n = 1; n <= 4; ++n) AddFrame(TMybitmap::Create(w, h).get());
        for (std::int32_t set = 1; set <= 4; ++set)
            for (std::int32_t n = 1; n <= 4; ++n) {
                BitmapRef frame = TMybitmap::Create(w, h);
                if (first) {
                    TMybitmap* source = pictures->Get(std::min(n, count) - 1);
                    // For a 60 pixel wide picture, set 1 draws 60 * 2 / 6 = 20 pixels wide at left
                    // 20, and set 4 draws 50 pixels at left 5.
                    const std::int32_t sw = std::max(1, w * (set + 1) / 6), sh = std::max(1, h * (set + 1) / 6);
                    const std::int32_t left = (w - sw) / 2, top = (h - sh) / 2;
                    source->StretchDrawTo({0, 0, source->Width(), source->Height()}, {left, top, left + sw, top + sh},
                                          *frame, true);
                }
                AddFrame(frame.get());
            }
        ReleaseBitmapList(pictures);
    }
    // Every frame has the full picture size, so RestW and RestH give the drawn size of a set-1
    // picture (2/6 of it), which PlaceAt and ArrangedAt position by.
    TMybitmap* rest = GetFrame(FrameOf(1, 1) - 1);
    RestW = rest ? rest->Width() * 2 / 6 : 0;
    RestH = rest ? rest->Height() * 2 / 6 : 0;
    // FrameTimer changes the picture while hovered or walking; MoveTimer moves the piece one point
    // a tick and counts down the wait before a glide.
    FrameTimer = new TMyTimer;
    FrameTimer->SetInterval(FrameMs);
    FrameTimer->OnTimer = [this](TMyTimer*) { FrameTick(); };
    MoveTimer = new TMyTimer;
    MoveTimer->SetInterval(MoveMs);
    MoveTimer->OnTimer = [this](TMyTimer*) { MoveTick(); };
    // A new piece starts at its yard position and stays hidden until ResetToYard shows it or
    // starts its glide.
    At = YardPosition(index);
    SetZOrder(kPieceZ);
    ShowRest();
    Hide();
}

TBrick::~TBrick() {
    Free(FrameTimer);
    Free(MoveTimer);
}

void TBrick::PlaceAt(TPoint p) {
    visible_ = p;
    // Moves the frame so the rest-size picture's corner lands on p: with Width 60 and RestW 20 the
    // frame goes to p.X - 20, and the picture inside it starts 20 pixels in.
    SetPosition(p.X - (Width() - RestW) / 2, p.Y - (Height() - RestH) / 2);
}

void TBrick::ShowRest() {
    walkFrame_ = 0;
    ShowFrame(FrameOf(FrameSet, 1));
}

bool TBrick::ContainsPoint(std::int32_t x, std::int32_t y) const {
    // The test uses frame-local coordinates, so a click on the transparent margin of the full-size
    // frame falls through to whatever lies beneath.
    return IsShowing() && !IsTransparentAt(x - Left(), y - Top());
}

void TBrick::Stop() {
    queue_.clear();
    pixels_.clear();
    walking_ = false;
    gliding_ = false;
    glideWait_ = -1;
    FrameTimer->SetEnabled(false);
    MoveTimer->SetEnabled(false);
    // The interval goes back to MoveMs because glides and sent-back walks change it.
    MoveTimer->SetInterval(MoveMs);
    Highlighted = false;
    AnimMode = Resting;
    FrameSet = 1;
    ShowRest();
}

void TBrick::ResetToYard(bool animate) {
    // Stop also ends any walk or glide left from the round before, so the reset starts from a
    // still piece.
    Stop();
    AnimMode = Resting;
    At = YardPosition(Index);
    Code = 0;
    Aside = false;
    ArrivedHome = false;
    const TPoint place = game_.PlaceOn(*this, At, YardCodeValue, 0);
    if (!animate) {
        PlaceAt(place);
        Show();
        return;
    }
    // The four appear one after another, the fourth first.
    Hide();
    PlaceAt(StartPoint);
    target_ = place;
    // Counts MoveTimer ticks before the glide starts: pieces 1 to 4 wait 141, 101, 61 and 21
    // ticks, so the fourth shows first; max keeps the wait at 0 or more because -1 means no glide
    // is pending.
    glideWait_ = std::max(0, 181 - 40 * Index);
    MoveTimer->SetInterval(GlideMs);
    MoveTimer->SetEnabled(true);
}

// Gives the position the piece will hold once its queued steps are done, or At with none queued;
// StartVictim starts a victim's path from there.
std::int32_t TBrick::QueueEnd() const {
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
        if (it->Kind == TQueueItem::Step) return it->To;
    return At;
}

void TBrick::Walk(const std::vector<TQueueItem>& queue) {
    if (queue.empty()) return;
    // A walk ordered during the yard glide ends the glide at its target first, so the walk starts
    // from the yard place and not midway.
    if (glideWait_ >= 0 || gliding_) {
        // A piece still on its way into the yard is there at once.
        glideWait_ = -1;
        gliding_ = false;
        pixels_.clear();
        FrameSet = 1;
        PlaceAt(target_);
        Show();
    }
    queue_.insert(queue_.end(), queue.begin(), queue.end());
    // A piece already walking keeps its running NextItem chain, which takes up the items just
    // appended.
    if (walking_) return;
    walking_ = true;
    AnimMode = Moving;
    walkFrame_ = 0;
    pixels_.clear();
    MoveTimer->SetInterval(MoveMs);
    MoveTimer->SetEnabled(true);
    FrameTimer->SetEnabled(true);
    NextItem();
}

void TBrick::Shift(TPoint target, bool now) {
    // A walking piece owns its position, so arrangement requests during a walk are dropped;
    // WalkEnded arranges it again on arrival.
    if (walking_) return;
    if (now || game_.Instant()) {
        pixels_.clear();
        PlaceAt(target);
        return;
    }
    // An animated shift moves one pixel per MoveTimer tick along a straight line from where the
    // piece is now drawn.
    pixels_ = Line(visible_, target, 1);
    if (pixels_.empty()) return;
    MoveTimer->SetInterval(MoveMs);
    MoveTimer->SetEnabled(true);
}

void TBrick::SetHovered(bool hovered) {
    Highlighted = hovered;
    // While walking, only the flag is kept; Arrive reads Highlighted to resume the hover
    // animation.
    if (walking_) return;
    AnimMode = hovered ? Hovered : Resting;
    if (hovered) {
        FrameTimer->SetEnabled(true);
    } else {
        FrameTimer->SetEnabled(false);
        ShowRest();
    }
}

void TBrick::FrameTick() {
    switch (AnimMode) {
        case Hovered:
            walkFrame_ = walkFrame_ == 2 ? 3 : 2;
            ShowFrame(FrameOf(FrameSet, walkFrame_));
            // Only the piece the game treats as hovered drives the blinking of the lit path, so
            // one timer sets its rhythm.
            if (game_.Hovered == this) game_.AlternateHighlights();
            break;
        case Moving:
            // 2, 3, 4, 3, 4, ...
            walkFrame_ = walkFrame_ == 0 ? 2 : walkFrame_ == 4 ? 3 : walkFrame_ + 1;
            ShowFrame(FrameOf(FrameSet, walkFrame_));
            break;
        default:
            // In Resting mode the timer has nothing to animate, so it switches itself off.
            FrameTimer->SetEnabled(false);
            ShowRest();
            break;
    }
}

void TBrick::MoveTick() {
    // The countdown set by ResetToYard; the piece stays hidden until it reaches 0.
    if (glideWait_ > 0) {
        --glideWait_;
        return;
    }
    if (glideWait_ == 0) {
        glideWait_ = -1;
        gliding_ = true;
        FrameSet = 4;
        ShowRest();
        Show();
        // The glide starts at the largest set and runs from StartPoint to the yard place,
        // kGlideStride pixels a tick.
        pixels_ = Line(visible_, target_, kGlideStride);
        // Kept at 1 or more so the quarter tests below always compare against a positive length.
        glideLength_ = std::max<std::size_t>(1, pixels_.size());
    }
    if (!pixels_.empty()) {
        PlaceAt(pixels_.front());
        pixels_.pop_front();
        if (gliding_) {
            // Sets 4, 3, 2 and 1 over the four quarters of the way.
            const std::size_t left = pixels_.size();
            // With a 40-point glide, 31 to 39 points left show set 4, 21 to 30 set 3, 11 to 20 set
            // 2, and 10 or fewer set 1.
            FrameSet = left * 4 > glideLength_ * 3 ? 4 : left * 2 > glideLength_ ? 3 : left * 4 > glideLength_ ? 2 : 1;
            ShowRest();
        } else if (walking_) {
            // WalkSound is passed the tick length so the step sound is spaced by a fixed number of
            // ticks, whatever the walking speed.
            game_.WalkSound(MoveTimer->GetInterval());
        }
        // The drawing order is fixed after every point, so a piece crossing another is drawn
        // correctly at once.
        game_.SortBricks();
        if (!pixels_.empty()) return;
        if (gliding_) {
            gliding_ = false;
            FrameSet = 1;
            ShowRest();
            MoveTimer->SetEnabled(false);
            MoveTimer->SetInterval(MoveMs);
            return;
        }
    }
    // With its points used up, a walking piece takes its next queue item; a finished Shift only
    // stops the timer.
    if (walking_)
        NextItem();
    else
        MoveTimer->SetEnabled(false);
}

void TBrick::NextItem() {
    // SentBack and Victim items take effect at once and the loop goes on; it returns only when a
    // Step has points to walk, so several items can run in one call.
    while (!queue_.empty()) {
        const TQueueItem item = queue_.front();
        queue_.pop_front();
        switch (item.Kind) {
            case TQueueItem::SentBack:
                game_.StopSounds();
                game_.PlaySound("Haha.wav");
                // The rest of this walk runs at FastMoveMs; Arrive and Stop put MoveMs back.
                MoveTimer->SetInterval(FastMoveMs);
                continue;
            case TQueueItem::Victim:
                // Held by this piece: the walk may free nothing, but the victim's walk may
                // change the drawing order the loop reads.
                game_.StartVictim(item.Seat, item.Index);
                continue;
            case TQueueItem::Step: {
                // True when no later Step is queued; only the final step goes to the arranged
                // resting place.
                const bool last = std::none_of(queue_.begin(), queue_.end(),
                                               [](const TQueueItem& q) { return q.Kind == TQueueItem::Step; });
                // Pieces pushed aside on the square being left take their places again as the
                // walker moves off.
                game_.StepBack(*this, item.From);
                At = item.To;
                TPoint target;
                if (last) {
                    // Where it will rest among the pieces of its seat already there.
                    std::int32_t count = 1, nth = 0;
                    // With two pieces of the seat resting here, indexes 1 and 3, a walker of index
                    // 2 gets count 3 and nth 1, the middle slot.
                    for (TBrick* other : game_.Bricks)
                        if (other != this && other->Seat == Seat && other->At == At && !other->Walking()) {
                            ++count;
                            if (other->Index < Index) ++nth;
                        }
                    const bool yard = InYard(At);
                    const std::int32_t code =
                        yard ? YardCodeValue : ArrangementCode(count, DirectionAt(At, Colour), nth);
                    target = game_.PlaceOn(*this, At, code, 0);
                } else {
                    // A passing piece aims at the square's centre and pushes those resting there
                    // aside until it leaves.
                    target = game_.PlaceOn(*this, At, 0, 0);
                    game_.StepAside(*this, At);
                }
                pixels_ = Line(visible_, target, 1);
                // A step to where the piece already stands is skipped within the same call.
                if (pixels_.empty()) continue;
                return;
            }
        }
    }
    // Reached when the queue holds no step left to walk.
    Arrive();
}

void TBrick::Arrive() {
    walking_ = false;
    pixels_.clear();
    MoveTimer->SetEnabled(false);
    MoveTimer->SetInterval(MoveMs);
    // A piece still under the pointer goes back to its hover animation.
    AnimMode = Highlighted ? Hovered : Resting;
    if (AnimMode == Resting) FrameTimer->SetEnabled(false);
    ShowRest();
    // Called last, since WalkEnded rearranges pieces and may send a message.
    game_.WalkEnded(*this);
}

// ---- Ludo::TPlayer -----------------------------------------------------------------------

Ludo::TPlayer::~TPlayer() {
    for (TBrick*& brick : Bricks) Free(brick);
    Free(NameLabel);
    Free(Countdown);
    Free(StepsLabel);
    Free(Marker);
}

// ---- TLudo -------------------------------------------------------------------------------

TLudo::TLudo(const TGameParams& params) : TLudo(params, LudoSetup()) {}

TLudo::TLudo(const TGameParams& params, TLudoSetup setup)
    : TBaseGame(params), Board(params.Players), setup_(std::move(setup)) {}

TLudo::~TLudo() {
    // The test runner was built with references to this game and its test table, so it goes before
    // either.
    testRunner_.reset();
    Free(RollTimer);
    Free(TurnOverTimer);
    Free(ComputerTimer);
    // The pieces call back into the game: they go while it is whole.
    for (std::int32_t seat = 1; seat <= LudoModel::kSeats; ++seat)
        if (Ludo::TPlayer* p = Seat(seat)) {
            // Free leaves null behind, so the TPlayer destructor that runs later finds nothing
            // left to free.
            for (TBrick*& brick : p->Bricks) Free(brick);
            Free(p->NameLabel);
            Free(p->Countdown);
            Free(p->StepsLabel);
            Free(p->Marker);
            for (TStep& step : p->Home) Free(step.Highlight);
        }
    // Bricks holds the pointers just freed through the seats; it is cleared so nothing can reach
    // them.
    Bricks.clear();
    for (auto& step : Squares)
        if (step) Free(step->Highlight);
    Free(HighlightFrames);
    Free(Overlay);
    Free(TurnIndicator);
    Free(DiceImage);
    Free(MatchLabel);
    Chat.reset();
    Free(AutoCheck);
    Free(MinimizeButton);
    Free(CloseButton);
    Free(RollButton);
    Free(GiveUpButton);
    Free(BannerView);
}

// Null for a seat with no player or one that is not a Ludo::TPlayer; callers check before use.
Ludo::TPlayer* TLudo::Seat(std::int32_t seat) const { return dynamic_cast<Ludo::TPlayer*>(GetPlayer(seat)); }

TBrick* TLudo::BrickOf(std::int32_t seat, std::int32_t index) const {
    const Ludo::TPlayer* p = Seat(seat);
    // Piece indexes are 1-based; an empty seat or invalid index gives null.
    return p && ValidPiece(index) ? p->Bricks[static_cast<std::size_t>(index - 1)] : nullptr;
}

std::string TLudo::Text(const std::string& key) const { return GetGameLangText(setup_.TextSection, key, GameNumber); }

std::string TLudo::SeatName(std::int32_t seat) const {
    const TBasePlayer* player = GetPlayer(seat);
    return player ? player->Name : std::string();
}

bool TLudo::Acting() const {
    if (IsPreview() || !Board.ValidSeat(CurrentSeat)) return false;
    // The own seat acts only while MyTurn is set; any other seat acts only on the machine with
    // Controller set.
    return CurrentSeat == PlayerNo ? MyTurn : Controller;
}

// ---- Building the screen -----------------------------------------------------------------

std::unique_ptr<TStep> TLudo::MakeStep(std::int32_t square) {
    auto step = std::make_unique<TStep>();
    step->Kind = SquareKind(square);
    return step;
}

TBrick* TLudo::MakeBrick(std::int32_t seat, std::int32_t index, std::int32_t colour, TBrick* shared) {
    return new TBrick(*this, seat, index, colour, shared);
}

Ludo::TDice* TLudo::MakeDice(std::int32_t left, std::int32_t top) {
    return new Ludo::TDice(Screen, left, top, GameKey(GameNumber, setup_.DieBase));
}

std::unique_ptr<TLudoTable> TLudo::MakeTestTable() {
    return std::make_unique<TLudoTable>(Players, Matchlength, static_cast<std::uint32_t>(Seed));
}

void TLudo::BuildGameScreen() {
    const std::string& section = setup_.Section;
    // A preview gets the board, pieces and labels but no input, buttons or timers, so code that
    // uses them checks IsPreview or null first.
    if (!IsPreview()) {
        Screen->OnMouseMove = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t x,
                                     std::int32_t y, std::int32_t, std::int32_t, bool, bool&) { PointerMove(x, y); };
        Screen->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t x,
                                     std::int32_t y, std::int32_t, std::int32_t, bool, bool& handled) {
            PointerDown(shift, x, y, handled);
        };
        Chat = std::make_unique<TGameChat>(Screen, setup_.Chat, [this](const std::string& payload) { Send(payload); });
        BannerView = new TBrowser(Screen, section, setup_.BannerKey, 0);
        BannerView->LinksExternal = true;
        const auto slot = GameBannerSlots(GameNumber).First;
        BannerView->OnLoaded = [this, slot](TBrowser*) { SendBannerHit(slot); };
        BannerView->OnNewWindow = [this, slot](TBrowser*, bool&) { SendBannerClick(slot); };
        MinimizeButton = new TRollover(Screen, section, setup_.MinimizeKey, "", {}, GameNumber);
        MinimizeButton->OnRelease = [this](TMyObject*) { MinimizeClick(); };
        MinimizeButton->Show();
        CloseButton = new TRollover(Screen, section, setup_.CloseKey, "", [this](TMyObject*) { LeaveGame(); }, GameNumber);
        CloseButton->Show();
        RollButton = new TRollover(Screen, section, setup_.RollKey, "", [this](TMyObject*) {
            // The button acts only on the own seat's turn; RollDie checks Acting again.
            if (CurrentSeat == PlayerNo) RollDie();
        }, GameNumber);
        // The click sound is cleared because RollDie plays the roll sound itself.
        RollButton->ClickSound.clear();
        GiveUpButton = new TRollover(Screen, section, setup_.GiveUpKey, "", [this](TMyObject*) { GiveUpClick(); },
                                     GameNumber);
        GiveUpButton->ClickSound.clear();
        GiveUpButton->Show();
        std::string pictures;
        // The comma-separated picture names are each made into a game key and joined with commas
        // again.
        for (const std::string& p : SplitText(setup_.AutoPictures, ","))
            pictures += (pictures.empty() ? "" : ",") + GameKey(GameNumber, p);
        AutoCheck = new TCheck(Screen, section, GameKey(GameNumber, setup_.AutoKey), pictures, {});
        AutoCheck->OnChange = [this](TMyObject*) { AutoChanged(); };
        AutoCheck->Show();
        RollTimer = new TMyTimer;
        RollTimer->SetInterval(RollMs);
        RollTimer->OnTimer = [this](TMyTimer*) { RollTick(); };
        TurnOverTimer = new TMyTimer;
        TurnOverTimer->SetInterval(TurnOverMs);
        // A one-shot timer: it switches itself off before sending Turn, so each turn ending sends
        // one Turn message.
        TurnOverTimer->OnTimer = [this](TMyTimer*) {
            TurnOverTimer->SetEnabled(false);
            Send(Coded(Turn));
        };
        ComputerTimer = new TMyTimer;
        ComputerTimer->SetInterval(ComputerMs);
        ComputerTimer->OnTimer = [this](TMyTimer*) { ComputerTick(); };
    }
    StepsCaption = GetLangText(setup_.CaptionSection, setup_.CaptionKey);
    MatchLabel = TText::Create2(Screen, section, setup_.MatchLengthKey);
    MatchLabel->SetText(FillPlaceholders(std::to_string(Matchlength), Text(setup_.MatchLengthKey)));
    {
        TLayoutEntry at(section, "Dice");
        const std::int32_t x = at.NextInt(0), y = at.NextInt(0);
        DiceImage = MakeDice(x, y);
        DiceImage->Show();
        AddScreen(DiceImage);
    }
    {
        TLayoutEntry cell(section, "Ludo");
        CellWidth = cell.NextInt(32);
        CellHeight = cell.NextInt(32);
    }
    // Two numbers per ring square: square n reads x from 2n and y from 2n + 1.
    const std::vector<std::int32_t> steps = LayoutInts(section, "Steps", 2 * kRingSquares);
    for (std::int32_t n = 0; n < kRingSquares; ++n) {
        Squares[static_cast<std::size_t>(n)] = MakeStep(n);
        TStep& step = *Squares[static_cast<std::size_t>(n)];
        step.X = steps[static_cast<std::size_t>(2 * n)];
        step.Y = steps[static_cast<std::size_t>(2 * n + 1)];
        step.Direction = RingDirection(n);
    }
    SystemColour = TLayoutEntry(section, "Systemcolor").NextInt(0);
    // Seats are built before the highlights and the turn marker because both take pictures from
    // the pieces.
    for (std::int32_t seat = 1; seat <= Board.Players(); ++seat) BuildSeat(seat);
    if (!IsPreview()) BuildHighlights();
    Overlay = TMyImage::CreateForGame(Screen, setup_.Overlay, GameNumber);
    Overlay->Transparent = true;
    Overlay->SetZOrder(OverZ);
    Overlay->SetAlphaLevel(OverlayLevel);
    Overlay->Show();
    {
        TLayoutEntry at(section, "CurrentPlayer");
        const std::int32_t x = at.NextInt(0), y = at.NextInt(0);
        TurnIndicator = TMyimagelist::Create(Screen, x, y);
        TurnIndicator->Transparent = true;
        for (std::int32_t seat = 1; seat <= Board.Players(); ++seat)
            if (TBrick* first = BrickOf(seat, 1)) TurnIndicator->AddFrame(first->GetFrame(0));
        TurnIndicator->ShowFrame(0);
        TurnIndicator->Show();
        AddScreen(TurnIndicator);
    }
    for (std::int32_t seat = 1; seat <= Board.Players(); ++seat) {
        Ludo::TPlayer* p = Seat(seat);
        if (!p) continue;
        p->Wins = 0;
        p->NameLabel->SetText(p->Name + " (0)");
        p->NameLabel->Show();
        // Pieces glide in one after another unless Instant is set, in which case they appear at
        // once.
        for (TBrick* brick : p->Bricks) brick->ResetToYard(!Instant());
    }
    if (RollButton) RollButton->Hide();
    // Seeded from the clock, so the faces this machine rolls differ from game to game.
    Random.SetState(static_cast<std::uint32_t>(GetMilliseconds()));
    if (!IsPreview()) Send(">");
    UpdateStepsLabels();
}

void TLudo::BuildSeat(std::int32_t seat) {
    Ludo::TPlayer* p = Seat(seat);
    if (!p) return;
    const std::string& section = setup_.Section;
    const TSeat& s = Board.Seat(seat);
    p->Colour = s.Colour;
    p->StartSquare = s.Start;
    p->EntrySquare = s.Entry;
    const std::string c = std::to_string(s.Colour);
    // Twelve numbers are read as x,y pairs for the seat's Home places.
    const std::vector<std::int32_t> home = LayoutInts(section, "Home" + c, 12);
    for (std::size_t i = 0; i < p->Home.size(); ++i) {
        p->Home[i].X = home[2 * i];
        p->Home[i].Y = home[2 * i + 1];
        p->Home[i].Direction = ColumnDirection(s.Colour);
    }
    p->NameLabel = TText::Create2(Screen, section, "PlayerName" + c);
    p->NameLabel->Hide();
    p->Marker = TMyImage::CreateForGame(Screen, setup_.MarkerBase + c, GameNumber);
    p->Marker->Transparent = true;
    {
        TLayoutEntry at(section, "Selection" + c);
        const std::int32_t x = at.NextInt(0), y = at.NextInt(0);
        p->Marker->SetPosition(x, y);
    }
    p->Marker->SetZOrder(kMarkerZ);
    p->Marker->Hide();
    const std::vector<std::int32_t> start = LayoutInts(section, "Start" + c, 2);
    // Eight numbers give one yard place, as an x,y pair, for each of the four pieces.
    const std::vector<std::int32_t> yard = LayoutInts(section, "Player" + c, 8);
    TBrick* first = nullptr;
    for (std::int32_t i = 1; i <= kPieces; ++i) {
        // The first piece builds the seat's frames; each later one copies them from it.
        TBrick* brick = MakeBrick(seat, i, s.Colour, first);
        if (!first) first = brick;
        brick->YardStep.X = yard[static_cast<std::size_t>(2 * (i - 1))];
        brick->YardStep.Y = yard[static_cast<std::size_t>(2 * (i - 1) + 1)];
        brick->YardStep.Direction = ColumnDirection(s.Colour);
        brick->StartPoint = {start[0], start[1]};
        brick->YardCodeValue = YardCode(s.Colour, i);
        p->Bricks[static_cast<std::size_t>(i - 1)] = brick;
        Bricks.push_back(brick);
    }
    const bool mine = seat == PlayerNo && !IsPreview();
    // Only the own seat's countdown gets a handler; when it runs out the player leaves the game.
    p->Countdown = new TCountdown(Screen, section, "Countdown" + c, mine ? TNotifyEvent([this](TMyObject*) { TurnRanOut(); }) : TNotifyEvent{}, "");
    if (mine)
        p->Countdown->OnWarning = [this](TMyObject*) {
            if (Chat) Chat->AddNotice(FillPlaceholders(std::to_string(WarnSeconds), Text(setup_.Warning)));
        };
    p->Countdown->StopAndHide();
    p->StepsLabel = TText::Create2(Screen, section, "Pips" + c);
}

void TLudo::BuildHighlights() {
    // Four frames a colour: the colour's pictures in the middle half of a square.
    HighlightFrames = TMyimagelist::Create(Screen, 0, 0);
    HighlightFrames->Transparent = true;
    for (std::int32_t colour = 1; colour <= kSeats; ++colour) {
        const TBrick* source = nullptr;
        for (const TBrick* brick : Bricks)
            if (brick->Colour == colour) source = brick;
        for (std::int32_t n = 1; n <= 4; ++n) {
            // With 32 by 32 cells the picture is drawn into the square from 8 to 24 on both sides.
            BitmapRef frame = TMybitmap::Create(std::max(1, CellWidth), std::max(1, CellHeight));
            if (TMybitmap* picture = source ? source->GetFrame(n - 1) : nullptr)
                picture->StretchDrawTo({0, 0, picture->Width(), picture->Height()},
                                       {CellWidth / 4, CellHeight / 4, CellWidth * 3 / 4, CellHeight * 3 / 4}, *frame,
                                       true);
            HighlightFrames->AddFrame(frame.get());
        }
    }
    HighlightFrames->Hide();
    for (auto& step : Squares) MakeHighlight(*step);
    for (std::int32_t seat = 1; seat <= Board.Players(); ++seat)
        if (Ludo::TPlayer* p = Seat(seat))
            for (TStep& step : p->Home) MakeHighlight(step);
    // Yard places get highlights only for the own pieces, the only ones whose paths are shown.
    if (Ludo::TPlayer* me = Seat(PlayerNo))
        for (TBrick* brick : me->Bricks) MakeHighlight(brick->YardStep);
}

void TLudo::MakeHighlight(TStep& step) {
    // Every highlight shares the one frame list, so ShowFrame picks the colour and picture for
    // each square.
    step.Highlight = TMyimagelist::CreateShared(Screen, step.X, step.Y, *HighlightFrames);
    step.Highlight->Transparent = true;
    step.Highlight->SetZOrder(OverZ);
    step.Highlight->SetAlphaLevel(HighlightLevel);
    step.Highlight->Hide();
}

// ---- Placing pieces ----------------------------------------------------------------------

TStep* TLudo::StepFor(const TBrick& brick, std::int32_t pos) {
    // Ring squares index Squares directly; home column and home use the seat's Home array counted
    // from kFirstColumnSquare.
    if (OnRing(pos)) return Squares[static_cast<std::size_t>(pos)].get();
    if (InHomeColumn(pos) || AtHome(pos)) {
        Ludo::TPlayer* p = Seat(brick.Seat);
        return p ? &p->Home[static_cast<std::size_t>(pos - kFirstColumnSquare)] : nullptr;
    }
    if (InYard(pos)) {
        // A yard position names a place of the piece's own seat.
        TBrick* owner = BrickOf(brick.Seat, -pos);
        return owner ? &owner->YardStep : nullptr;
    }
    return nullptr;
}

TPoint TLudo::PlaceOn(const TBrick& brick, std::int32_t pos, std::int32_t code, std::int32_t margin) {
    const TStep* step = StepFor(brick, pos);
    // A position with no place leaves the piece where it is now drawn.
    if (!step) return brick.Visible();
    // The margin is scaled to the cell's shape: a margin of 32 with 32 by 24 cells gives 32 across
    // and 24 down.
    std::int32_t mx = margin, my = margin * CellHeight / std::max(1, CellWidth);
    if (InYard(pos) && code != 0) {
        // Pieces 3 and 4 lie beside their places, a cell and a quarter out.
        mx = CellWidth + CellWidth / 4;
        my = CellHeight + CellHeight / 4;
    }
    const TOffset at = ArrangedAt(code, mx, my, CellWidth, CellHeight, brick.RestW, brick.RestH);
    return {step->X + at.X, step->Y + at.Y};
}

void TLudo::Arrange(std::int32_t seat, std::int32_t pos, const TBrick* except, bool now) {
    std::vector<TBrick*> standing;
    for (TBrick* brick : Bricks)
        if (brick != except && brick->Seat == seat && brick->At == pos && !brick->Walking() && brick->IsShowing())
            standing.push_back(brick);
    // Sorting by Index keeps each piece in the same slot whatever order Bricks is in at the
    // moment.
    std::sort(standing.begin(), standing.end(), [](const TBrick* a, const TBrick* b) { return a->Index < b->Index; });
    const auto count = static_cast<std::int32_t>(standing.size());
    for (std::int32_t k = 0; k < count; ++k) {
        TBrick& brick = *standing[static_cast<std::size_t>(k)];
        brick.Aside = false;
        // The code is stored so StepAside can later push the piece out from its arranged slot.
        brick.Code = InYard(pos) ? brick.YardCodeValue : ArrangementCode(count, DirectionAt(pos, brick.Colour), k);
        brick.Shift(PlaceOn(brick, pos, brick.Code, 0), now);
    }
}

void TLudo::PlaceAll() {
    // Snaps every piece to the Board's state without animation, dropping any hover, lit path or
    // walk.
    if (Hovered) Hovered->SetHovered(false);
    Hovered = nullptr;
    HidePath();
    for (TBrick* brick : Bricks) {
        brick->Stop();
        brick->At = Board.Piece(brick->Seat, brick->Index).Pos;
        brick->ArrivedHome = AtHome(brick->At);
        if (Board.InPlay(brick->Seat))
            brick->Show();
        else
            brick->Hide();
    }
    // Arranges every position that holds a piece; with `now` the pieces jump instead of gliding.
    for (TBrick* brick : Bricks) Arrange(brick->Seat, brick->At, nullptr, true);
    SortBricks();
    UpdateStepsLabels();
}

void TLudo::StepAside(const TBrick& walker, std::int32_t pos) {
    if (InYard(pos)) return;
    for (TBrick* brick : Bricks) {
        if (brick == &walker || brick->Walking() || brick->At != pos || !brick->IsShowing()) continue;
        // The column and home are the walker's own; on the ring every seat in play steps aside.
        if (!OnRing(pos) && brick->Seat != walker.Seat) continue;
        if (!Board.InPlay(brick->Seat)) continue;
        brick->Aside = true;
        // AsideFrom records the square so StepBack can find and return exactly these pieces.
        brick->AsideFrom = pos;
        // The piece moves a cell width out, in the direction AsideCode chooses for its slot.
        brick->Shift(PlaceOn(*brick, pos, AsideCode(brick->Code, DirectionAt(pos, brick->Colour)), CellWidth));
    }
}

void TLudo::StepBack(const TBrick& walker, std::int32_t pos) {
    // Indexed by seat number 1..kSeats, so each seat's pieces here are arranged once however many
    // stepped aside.
    std::array<bool, kSeats + 1> seats{};
    for (TBrick* brick : Bricks)
        if (brick != &walker && brick->Aside && brick->AsideFrom == pos && !brick->Walking()) {
            brick->Aside = false;
            seats[static_cast<std::size_t>(brick->Seat)] = true;
        }
    for (std::int32_t seat = 1; seat <= kSeats; ++seat)
        if (seats[static_cast<std::size_t>(seat)]) Arrange(seat, pos);
    // Pieces 3 and 4 are laid out again when piece 1 or 2 leaves the yard.
    if (InYard(pos) && walker.Index <= 2) {
        Arrange(walker.Seat, YardPosition(3));
        Arrange(walker.Seat, YardPosition(4));
    }
}

void TLudo::StartVictim(std::int32_t seat, std::int32_t index) {
    const auto it = std::find_if(pendingVictims_.begin(), pendingVictims_.end(),
                                 [&](const TVictim& v) { return v.Seat == seat && v.Index == index; });
    // A victim not found is left alone, as when RoundWonMessage has cleared the list.
    if (it == pendingVictims_.end()) return;
    const TPath path = it->Path;
    pendingVictims_.erase(it);
    // The victim walks from the end of its own queue, so a walk it is still making finishes first.
    if (TBrick* victim = BrickOf(seat, index)) victim->Walk(QueueOf(victim->QueueEnd(), path));
}

void TLudo::WalkEnded(TBrick& brick) {
    Arrange(brick.Seat, brick.At);
    // ArrivedHome lets the sound play once per piece, not at every later rearrangement.
    if (AtHome(brick.At) && !brick.ArrivedHome) {
        brick.ArrivedHome = true;
        PlaySound("Safe.wav");
    }
    if (InYard(brick.At) && brick.Index <= 2) {
        Arrange(brick.Seat, YardPosition(3));
        Arrange(brick.Seat, YardPosition(4));
    }
    UpdateStepsLabels();
    // AllHome is reported once per round, since RoundWonMessage clears HomeReported, and only
    // after the last walking piece of the seat has stopped.
    if (IsPreview() || HomeReported || !Board.AllHome(brick.Seat)) return;
    for (const TBrick* other : Bricks)
        if (other->Seat == brick.Seat && other->Walking()) return;
    // The own seat reports AllHome; any other seat is reported as ComputerHome, and only by the
    // Controller machine.
    if (brick.Seat == PlayerNo) {
        HomeReported = true;
        Send(Coded(AllHome));
    } else if (Controller) {
        HomeReported = true;
        Send(Coded(ComputerHome));
    }
}

void TLudo::SortBricks() {
    // Called on every step of every walk: an insertion sort in place, nothing allocated, and
    // the drawing order touched only when it changed.
    const auto before = [](const TBrick* a, const TBrick* b) {
        const TPoint pa = a->Visible(), pb = b->Visible();
        // Pieces are ordered top to bottom, then left to right, so lower pieces are drawn over
        // higher ones.
        return pa.Y != pb.Y ? pa.Y < pb.Y : pa.X < pb.X;
    };
    bool moved = false;
    for (std::size_t i = 1; i < Bricks.size(); ++i)
        for (std::size_t j = i; j > 0 && before(Bricks[j], Bricks[j - 1]); --j) {
            std::swap(Bricks[j], Bricks[j - 1]);
            moved = true;
        }
    if (!moved) return;
    // Among equal z orders the one set last is drawn on top.
    for (TBrick* brick : Bricks) brick->SetZOrder(kPieceZ);
}

void TLudo::WalkSound(std::int64_t tickMs) {
    const std::int64_t now = GetMilliseconds();
    // The sound plays at most once per 15 ticks: with a 10 ms tick, at most once in 150 ms.
    if (now - LastWalkSound <= 15 * std::max<std::int64_t>(1, tickMs)) return;
    LastWalkSound = now;
    PlaySound("Walk.wav");
}

void TLudo::UpdateStepsLabels() {
    for (std::int32_t seat = 1; seat <= Board.Players(); ++seat)
        if (Ludo::TPlayer* p = Seat(seat))
            if (p->StepsLabel) p->StepsLabel->SetText(StepsCaption + ": " + std::to_string(Board.StepsLeft(seat)));
}

// ---- The path under the pointer ----------------------------------------------------------

void TLudo::ShowPath(const TBrick& brick) {
    HidePath();
    const TPath& path = Board.Piece(brick.Seat, brick.Index).Path;
    // Colour c's highlight frames start at (c - 1) * 4; frame base + 1 is its second picture.
    const std::int32_t base = (brick.Colour - 1) * 4;
    for (const std::int32_t pos : path) {
        // Marker entries in a path are not places and are skipped.
        if (pos == kSentBack || pos == kNextLeg || pos == kVictim) continue;
        TStep* step = StepFor(brick, pos);
        if (!step || !step->Highlight) continue;
        // A square the path passes twice shows at full strength.
        const bool twice = std::count(path.begin(), path.end(), pos) > 1;
        // Each square is lit and listed once, so HidePath hides each square once.
        if (std::find(LitSteps.begin(), LitSteps.end(), step) != LitSteps.end()) continue;
        step->Highlight->ShowFrame(base + 1);
        step->Highlight->SetAlphaLevel(twice ? 0 : HighlightLevel);
        step->Highlight->Show();
        LitSteps.push_back(step);
    }
    LitPhase = 0;
}

void TLudo::HidePath() {
    for (TStep* step : LitSteps)
        if (step->Highlight) step->Highlight->Hide();
    LitSteps.clear();
}

void TLudo::AlternateHighlights() {
    if (!Hovered) return;
    // From 0 the phase goes to 3, then alternates 4, 3, 4, so the lit squares flip between the
    // colour's third and fourth pictures.
    LitPhase = LitPhase == 3 ? 4 : 3;
    const std::int32_t base = (Hovered->Colour - 1) * 4;
    for (TStep* step : LitSteps)
        if (step->Highlight) step->Highlight->ShowFrame(base + LitPhase);
}

TBrick* TLudo::OwnBrickAt(std::int32_t x, std::int32_t y) const {
    // Searches from the end of Bricks, which SortBricks keeps in drawing order, so the piece drawn
    // on top wins.
    for (auto it = Bricks.rbegin(); it != Bricks.rend(); ++it)
        if ((*it)->Seat == PlayerNo && (*it)->ContainsPoint(x, y)) return *it;
    return nullptr;
}

void TLudo::PointerMove(std::int32_t x, std::int32_t y) {
    TBrick* over = MyTurn && !IsPreview() ? OwnBrickAt(x, y) : nullptr;
    // Only pieces that have a move this turn can be hovered or have their path shown.
    if (over && Board.Piece(PlayerNo, over->Index).Path.empty()) over = nullptr;
    if (over == Hovered) return;
    if (Hovered) Hovered->SetHovered(false);
    HidePath();
    Hovered = over;
    if (!over) return;
    over->SetHovered(true);
    ShowPath(*over);
}

void TLudo::PointerDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled) {
    // Only a left press counts, and only on the own seat's turn.
    if (!(shift & ssLeft) || !MyTurn || CurrentSeat != PlayerNo) return;
    TBrick* brick = OwnBrickAt(x, y);
    if (!brick || Board.Piece(PlayerNo, brick->Index).Path.empty()) return;
    handled = true;
    PlayPiece(brick->Index);
}

// ---- The turn ----------------------------------------------------------------------------

void TLudo::ComputePaths(std::int32_t seat, std::int32_t die) { Board.ComputePaths(seat, die); }

std::int32_t TLudo::ChooseMove() { return Board.ChooseMove(CurrentSeat, DiceImage ? DiceImage->Value : 0); }

void TLudo::RollDie() {
    if (!Acting()) return;
    const std::int32_t seat = CurrentSeat;
    // The face is rolled here and sent as a Die message; other machines replay it through
    // DieMessage.
    const std::int32_t die = Random.Face();
    StopSounds();
    PlaySound(setup_.RollSound);
    DiceImage->Roll(die);
    ComputePaths(seat, die);
    // RollsLeft counts down on the rolling machine; DieMessage leaves it as it is.
    TurnState.RollsLeft -= 1;
    RollButton->Hide();
    Send(Coded(Die, die));
    Rolled(die);
    // With no piece able to move, the turn goes on at once; a computer seat otherwise waits for
    // ComputerTimer before choosing.
    if (!Board.AnyPath(seat))
        AfterMove(false);
    else if (seat != PlayerNo)
        ComputerTimer->SetEnabled(true);
}

void TLudo::PlayPiece(std::int32_t index) {
    if (!Acting() || !ValidPiece(index) || Board.Piece(CurrentSeat, index).Path.empty()) return;
    if (Hovered) Hovered->SetHovered(false);
    Hovered = nullptr;
    HidePath();
    LastPiece = index;
    // The piece walks here first, then the Piece message lets other machines replay the same walk.
    WalkPiece(CurrentSeat, index);
    Send(Coded(Piece, index));
    Played(index);
}

void TLudo::WalkPiece(std::int32_t seat, std::int32_t index) {
    TBrick* brick = BrickOf(seat, index);
    if (!brick) return;
    // Board.Walk changes the model at once; the brick only shows the change afterwards.
    const TWalk walk = Board.Walk(seat, index, SafeSquares());
    if (walk.Empty()) return;
    // In Instant mode pieces and victims jump to their new places with no queue or pending
    // victims.
    if (Instant()) {
        brick->Stop();
        brick->At = Board.Piece(seat, index).Pos;
        Arrange(seat, brick->At);
        for (const TVictim& v : walk.Victims)
            if (TBrick* victim = BrickOf(v.Seat, v.Index)) {
                victim->Stop();
                victim->At = Board.Piece(v.Seat, v.Index).Pos;
                victim->PlaceAt(PlaceOn(*victim, victim->At, victim->YardCodeValue, 0));
            }
        UpdateStepsLabels();
        return;
    }
    // Each victim waits here until the walker's queue reaches its Victim item.
    pendingVictims_.insert(pendingVictims_.end(), walk.Victims.begin(), walk.Victims.end());
    brick->Walk(walk.Queue);
}

void TLudo::AfterMove(bool ownMove) {
    const std::int32_t seat = CurrentSeat;
    if (!Board.ValidSeat(seat)) return;
    // Paths go before the model decides, so nothing from this roll can be played again.
    Board.ClearPaths(seat);
    HidePath();
    switch (LudoModel::AfterMove(Board, seat, DiceImage->Value, TurnState)) {
        case TNext::Done:
            break;
        case TNext::ExtraRoll:
            GiveExtraRoll();
            break;
        case TNext::RollAgain:
        case TNext::TurnOver:
            NoExtraRoll(ownMove);
            break;
    }
}

void TLudo::GiveExtraRoll() {
    const std::int32_t seat = CurrentSeat;
    if (seat == PlayerNo) {
        // The own seat gets a fresh countdown for its extra roll; other seats roll through
        // RollTimer.
        StartCountdown(seat);
        RollButton->Show();
        if (AutoCheck->Checked()) RollTimer->SetEnabled(true);
    } else {
        RollTimer->SetEnabled(true);
    }
    // A face still animating is left to finish.
    if (!DiceImage->IsAnimating()) DiceImage->Clear();
}

void TLudo::NoExtraRoll(bool ownMove) {
    const std::int32_t seat = CurrentSeat;
    // With rolls left the seat rolls again, keeping its countdown running.
    if (TurnState.RollsLeft > 0) {
        if (seat == PlayerNo) {
            RollButton->Show();
            if (AutoCheck->Checked()) RollTimer->SetEnabled(true);
        } else {
            RollTimer->SetEnabled(true);
        }
        return;
    }
    StopCountdown(seat);
    if (seat == PlayerNo) MyTurn = false;
    // A move made on this machine by its own player ends the turn at once; otherwise TurnOverTimer
    // delays the Turn message.
    if (ownMove && seat == PlayerNo)
        Send(Coded(Turn));
    else
        TurnOverTimer->SetEnabled(true);
}

void TLudo::RollTick() {
    RollTimer->SetEnabled(false);
    if (CurrentSeat == PlayerNo) {
        // Auto-roll fires only while it is still this player's turn and the roll button still
        // offers a roll.
        if (MyTurn && AutoCheck->Checked() && RollButton->Visible()) RollDie();
    } else if (Controller) {
        RollDie();
    }
}

void TLudo::ComputerTick() {
    ComputerTimer->SetEnabled(false);
    if (!Controller || CurrentSeat == PlayerNo || !Board.ValidSeat(CurrentSeat)) return;
    const std::int32_t index = ChooseMove();
    // ChooseMove gives 0 when no piece is chosen; the turn then goes on without a move.
    if (index == 0) {
        AfterMove(false);
        return;
    }
    PlayPiece(index);
}

void TLudo::AutoChanged() {
    if (AutoCheck->Checked() && MyTurn && CurrentSeat == PlayerNo && RollButton->Visible()) RollDie();
}

void TLudo::StartCountdown(std::int32_t seat) {
    Ludo::TPlayer* p = Seat(seat);
    if (!p || !p->Countdown) return;
    p->Countdown->Show();
    p->Countdown->Start(TurnSeconds, WarnSeconds);
}

void TLudo::StopCountdown(std::int32_t seat) {
    Ludo::TPlayer* p = Seat(seat);
    if (p && p->Countdown) p->Countdown->StopAndHide();
}

void TLudo::StopTimers() {
    for (TMyTimer* timer : {RollTimer, TurnOverTimer, ComputerTimer})
        if (timer) timer->SetEnabled(false);
}

void TLudo::GiveUpClick() {
    CallGuard guard(*this);
    const std::uint8_t answer = MsgBoxGame(Screen, Text(setup_.GiveUpQuestion), "System", MsgYesNo, mbYes, GameNumber);
    // The box waited in a loop of its own: the game may have gone, or I may be out already.
    if (guard.unlock() || ReleaseRequested() || answer != mbYes) return;
    // A seat already out, for instance by a message that arrived while the box was open, cannot
    // give up again.
    if (!Board.InPlay(PlayerNo)) return;
    GivingUp();
    MyTurn = false;
    StopCountdown(PlayerNo);
    // Roll and computer timers matter only while this seat is the one to act.
    if (CurrentSeat == PlayerNo) StopTimers();
    SeatOut(PlayerNo, true);
    RollButton->Hide();
    GiveUpButton->Hide();
    Send(Coded(GaveUp));
}

void TLudo::MinimizeClick() {
    MinimizeButton->ShowNormal();
    if (Application) Application->Minimize();
}

// With a test runner, messages go to the offline table instead of the network.
void TLudo::Send(const std::string& payload) { SendBoardMessage(*this, payload, OnSent, testRunner_.get()); }

void TLudo::StartTestGame() {
    TBaseGame::StartTestGame();
    // Only one test table is built, and none for a preview.
    if (IsPreview() || TestTable) return;
    TestTable = MakeTestTable();
    testRunner_ = std::make_unique<TTestGameRunner>(*this, *TestTable, Players, TTestPump::Queued, kTestDeliveryMs);
    testRunner_->Start();
}

void TLudo::TurnRanOut() {
    // The lobby says why the window went, once it has gone.
    if (!IsPreview() && !IsTest && DispatcherLinks.ShowAfterGame) DispatcherLinks.ShowAfterGame(GetLangText("Message", "Turntimeout"));
    LeaveGame();
}

void TLudo::LeaveGame() {
    // A second leave, from a button or a message, finds the release requested and does nothing.
    if (ReleaseRequested()) return;
    Leaving();
    StopTimers();
    if (testRunner_) testRunner_->Stop();
    if (!IsPreview()) {
        // Leave is sent only from a real table, after the timers are stopped.
        Send(Coded(Leave));
        StopCountdown(CurrentSeat);
    }
    TBaseGame::LeaveGame();
}

// ---- Messages ----------------------------------------------------------------------------

void TLudo::HandleNetMessage(std::string& payload) {
    const auto m = BoardMessages::Take(payload);
    // HandleOwnMessage gets the first look; only codes it does not take reach HandleMessage.
    if (m && !HandleOwnMessage(m->Code, m->Rest)) HandleMessage(m->Code, m->Rest);
}

void TLudo::HandleMessage(std::uint8_t code, std::string_view rest) {
    switch (code) {
        case ChatIn:
            if (Chat) Chat->HandleRelayedLine(rest);
            return;
        case Closed:
            LeaveGame();
            return;
        case Banner: {
            // A banner message must begin with byte 1; the address runs to the first \x01 or the
            // end.
            if (ByteAt(rest, 0) != 1 || !BannerView) return;
            std::string_view address = rest.substr(1);
            BannerView->Navigate(std::string(address.substr(0, address.find('\x01'))));
            BannerView->Show();
            return;
        }
        case Started:
            // Started needs two bytes, the mode and the seat.
            if (rest.size() < 2) return;
            StartedMessage(ByteAt(rest, 0), ByteAt(rest, 1));
            return;
        case Turn:
            TurnMessage(ByteAt(rest, 0));
            return;
        case Die:
            DieMessage(ByteAt(rest, 0));
            return;
        case Piece: {
            const std::int32_t index = ByteAt(rest, 0);
            if (!ValidPiece(index) || !Board.ValidSeat(CurrentSeat)) return;
            WalkPiece(CurrentSeat, index);
            // The Controller machine restarts only its own seat's countdown after a move.
            if (!Controller || CurrentSeat == PlayerNo) StartCountdown(CurrentSeat);
            return;
        }
        case RoundWon:
            RoundWonMessage(ByteAt(rest, 0));
            return;
        case DroppedOut: {
            if (rest.empty()) return;
            // DroppedOut carries a zero-based seat, so byte 0 names seat 1.
            const std::int32_t seat = ByteAt(rest, 0) + 1;
            if (!Board.ValidSeat(seat)) return;
            if (Chat) Chat->AddNotice(FillPlaceholders(SeatName(seat), Text(setup_.DroppedOut)));
            SeatOut(seat, false);
            return;
        }
        case GaveUp: {
            const std::int32_t seat = ByteAt(rest, 0);
            if (!Board.ValidSeat(seat)) return;
            std::string_view text = rest.substr(1);
            // The giving-up text runs to the first \x01 or the end.
            text = text.substr(0, text.find('\x01'));
            SeatOut(seat, true);
            if (IsPreview()) return;
            CallGuard guard(*this);
            (void)MsgBoxGame(Screen, FillPlaceholders(text, Text(setup_.GaveUp)), "System", MsgOk, mbOk, GameNumber);
            return;
        }
        default:
            // Any other code is passed on as a wrong control message.
            ShowWrongControl(code, std::string(rest), setup_.Spelling);
            return;
    }
}

void TLudo::StartedMessage(std::int32_t mode, std::int32_t seat) {
    if (!IsPreview() && Chat) {
        // Mode 1 is a normal start; mode 0 makes this machine the Controller and disables the
        // chat's symbol button.
        if (mode == 1) {
            Chat->GameStarted();
            Chat->SymbolButton()->SetEnabled(true);
        } else if (mode == 0) {
            Controller = true;
            Chat->SymbolButton()->SetEnabled(false);
        }
    }
    if (Chat && Board.ValidSeat(seat)) Chat->AddNotice(FillPlaceholders(SeatName(seat), Text(setup_.Beginner)));
}

void TLudo::TurnMessage(std::int32_t seat) {
    if (!Board.ValidSeat(seat)) return;
    TurnChanging();
    // The previous turn's timers and countdown stop before the new seat is set.
    StopTimers();
    if (Board.ValidSeat(CurrentSeat)) StopCountdown(CurrentSeat);
    for (std::int32_t s = 1; s <= Board.Players(); ++s)
        if (Ludo::TPlayer* p = Seat(s)) p->Marker->Hide();
    TurnIndicator->ShowFrame(seat);
    if (Hovered) Hovered->SetHovered(false);
    Hovered = nullptr;
    HidePath();
    CurrentSeat = seat;
    if (!IsPreview() && seat == PlayerNo) {
        MyTurn = true;
        PlaySound(setup_.YourTurnSound);
        // TurnState is computed only where the seat will act: for the own seat, or on the
        // Controller for any other.
        TurnState = TurnStart(Board, seat);
        RollButton->Show();
        if (AutoCheck->Checked()) RollTimer->SetEnabled(true);
    } else {
        MyTurn = false;
        if (RollButton) RollButton->Hide();
        if (Controller && !IsPreview()) {
            TurnState = TurnStart(Board, seat);
            RollTimer->SetEnabled(true);
        }
    }
    if (!Controller || seat == PlayerNo) StartCountdown(seat);
    if (Ludo::TPlayer* p = Seat(seat)) p->Marker->Show();
    if (!DiceImage->IsAnimating()) DiceImage->Clear();
}

void TLudo::DieMessage(std::int32_t die) {
    if (!ValidDie(die) || !Board.ValidSeat(CurrentSeat)) return;
    // Replays another machine's roll: it clears the old paths and computes the new ones, so a
    // following Piece message finds a path.
    Board.ClearPaths(CurrentSeat);
    StopSounds();
    PlaySound(setup_.RollSound);
    DiceImage->Roll(die);
    ComputePaths(CurrentSeat, die);
}

void TLudo::SeatOut(std::int32_t seat, bool gaveUp) {
    TSeat& s = Board.Seat(seat);
    // The model marks the seat out first, then its pieces stop and vanish from the screen.
    s.Out = true;
    s.GaveUp = gaveUp;
    Board.ClearPaths(seat);
    // A hovered piece of that seat loses its hover and lit path, so no path of a seat that is out
    // stays shown.
    if (Hovered && Hovered->Seat == seat) {
        Hovered->SetHovered(false);
        Hovered = nullptr;
        HidePath();
    }
    if (Ludo::TPlayer* p = Seat(seat))
        for (TBrick* brick : p->Bricks) {
            brick->Stop();
            brick->Hide();
        }
}

void TLudo::RoundWonMessage(std::int32_t seat) {
    if (!Board.ValidSeat(seat)) return;
    RoundEnding();
    if (!IsPreview()) StopTimers();
    if (Hovered) Hovered->SetHovered(false);
    Hovered = nullptr;
    HidePath();
    MyTurn = false;
    if (RollButton) RollButton->Hide();
    if (Board.ValidSeat(CurrentSeat)) StopCountdown(CurrentSeat);
    // Nothing of the round that ended moves on: the next round begins with its turn.
    CurrentSeat = 0;
    // Victims of walks cut short would otherwise start in the new round.
    pendingVictims_.clear();
    for (TBrick* brick : Bricks) brick->Stop();
    // The model starts the new round before the pieces go back, so ResetToYard places them on the
    // new state.
    Board.NewRound();
    HomeReported = false;
    Ludo::TPlayer* winner = Seat(seat);
    if (winner) {
        ++winner->Wins;
        winner->NameLabel->SetText(winner->Name + " (" + std::to_string(winner->Wins) + ")");
    }
    for (std::int32_t s = 1; s <= Board.Players(); ++s) {
        Ludo::TPlayer* p = Seat(s);
        if (!p) continue;
        for (TBrick* brick : p->Bricks) {
            if (Board.InPlay(s))
                brick->ResetToYard(!Instant());
            else
                brick->Hide();
        }
    }
    UpdateStepsLabels();
    if (IsPreview()) return;
    GiveUpButton->Show();
    // The box comes last: what arrives while it is open finds the new round laid out.
    CallGuard guard(*this);
    const std::string text = seat == PlayerNo ? Text(setup_.WinRound)
                                              : FillPlaceholders(SeatName(seat), Text(setup_.LoseRound));
    (void)MsgBoxGame(Screen, text, "System", MsgOk, mbOk, GameNumber);
}
