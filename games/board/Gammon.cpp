/*
 * Runs one seat's side of a backgammon match. It draws checkers, dice, cube, options panel and
 * score list over a board model, turns mouse gestures into moves sent to the server, and applies
 * the server's messages. TBoard owns the thirty checker sprites and the model: a press takes the
 * top own checker, a drag keeps it in a cage, and a drop asks the model for steps, which go out
 * one by one as Single messages before they are animated. TGammon builds every widget once in
 * BuildGameScreen, resets per game in NewGame, and routes each incoming code through
 * HandleMessage. A turn runs roll, OwnRoll, moves, AfterOwnMove, EndOwnTurn and TurnOver. Modal
 * boxes pump a nested loop under a CallGuard, and after them the code checks whether the game is
 * to go before touching its state.
 */
#include "games/board/Gammon.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/board/BoardMessages.h"
#include "games/board/BoardSend.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfx.h"
#include "lobby/web/Browser.h"
#include "platform/EventLoop.h"
#include "platform/Window.h"

#include <algorithm>
#include <chrono>
#include <thread>

using GammonModel::kOff;
using GammonModel::TBoardModel;
using GammonModel::TStep;

namespace {

// Layout and language sections read by the widgets below. The Automatic and Confirm boxes name
// their section literally instead of using kOptionsSection.
constexpr const char* kSection = "Gammon";
constexpr const char* kOptionsSection = "GammonOptions";
constexpr const char* kBoxSection = "Doublebox";
// Bricks stack upwards by slot; a travelling or dragged one is above every stack.
constexpr std::int32_t kStackZ = 10;
// Also the base of the higher layers: small dice at +10, the double box at +50 and the options
// panel at +100, so all three stay above a moving checker.
constexpr std::int32_t kMovingZ = 500;
// The offline table answers from the main loop, never inside the call that sent.
constexpr std::int32_t kTestDeliveryMs = 20;
// Delay the offline runner puts between the messages its pace function picks out.
constexpr std::int32_t kTestPaceMs = 400;

// The code alone; the second form adds one value byte, keeping only its low eight bits (257 goes
// as 1).
std::string Coded(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }
std::string Coded(std::uint8_t code, std::int32_t a) {
    return Coded(code) + static_cast<char>(static_cast<std::uint8_t>(a));
}

using BoardMessages::ByteAt;

// Reads COUNT integers in order from one entry of the Gammon layout section, with 0 as the
// fallback passed to NextInt.
std::vector<std::int32_t> LayoutInts(const std::string& key, std::size_t count) {
    TLayoutEntry entry(kSection, key);
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i < count; ++i) values.push_back(entry.NextInt(0));
    return values;
}

// Nested wait loops stop on this, so they do not keep pumping once the program is quitting.
bool ProgramEnding() { return platform::MainLoop().QuitRequested() || (Application && Application->Terminated()); }

}  // namespace

// ---- TBrick ------------------------------------------------------------------------------

TBrick::TBrick(TGammon& game, std::int32_t id) : Id(id), White(id < GammonModel::kCheckers) {
    // Ids below kCheckers are white and the rest black. Each brick has a flat image for the board
    // and an "up" image for the tray, and both stay hidden until Relayout places the brick.
    Image = TMyImage::CreateForGame(game.Screen, White ? "white" : "black", TGammon::Number);
    UpImage = TMyImage::CreateForGame(game.Screen, White ? "whiteup" : "blackup", TGammon::Number);
    Image->Transparent = true;
    UpImage->Transparent = true;
    // The flat image's size is used for hit tests and the drag cage; the up image's size goes to
    // the geometry separately.
    Width = Image->Width();
    Height = Image->Height();
    Image->Hide();
    UpImage->Hide();
}

TBrick::~TBrick() {
    FreeObject(Image);
    FreeObject(UpImage);
}

void TBrick::MoveTo(std::int32_t x, std::int32_t y) {
    // Skips the redraw when the brick is already shown flat at this spot. Leaving the tray hides
    // the up image, so only one of the two images is ever visible.
    if (Shown && !InTray && X == x && Y == y) return;
    if (InTray) UpImage->Hide();
    InTray = false;
    X = x;
    Y = y;
    Image->SetPosition(x, y);
    Image->Show();
    Shown = true;
}

// The mirror of MoveTo for the tray: the flat image is hidden and the up image takes the place.
void TBrick::ShowUp(std::int32_t x, std::int32_t y) {
    if (Shown && InTray && X == x && Y == y) return;
    Image->Hide();
    InTray = true;
    X = x;
    Y = y;
    UpImage->SetPosition(x, y);
    UpImage->Show();
    Shown = true;
}

void TBrick::Hide() {
    Image->Hide();
    UpImage->Hide();
    Shown = false;
    InTray = false;
}

// Only a visible, flat brick takes a press; one in the tray or hidden never does. The rectangle is
// half-open: a brick at X 100 with Width 40 covers x 100..139.
bool TBrick::Contains(std::int32_t x, std::int32_t y) const {
    return Shown && !InTray && x >= X && x < X + Width && y >= Y && y < Y + Height;
}

// ---- TBoard ------------------------------------------------------------------------------

TBoard::TBoard(TGammon& game) : game_(game) {
    // Exactly thirty bricks, with ids 0..29 indexing Bricks directly. The geometry is built from
    // brick 0's image sizes alone.
    for (std::int32_t id = 0; id < 30; ++id) Bricks[static_cast<std::size_t>(id)] = std::make_unique<TBrick>(game, id);
    const TBrick& first = *Bricks[0];
    const std::vector<std::int32_t> board = LayoutInts("Board", 7);
    const std::vector<std::int32_t> takeout = LayoutInts("Takeout", 3);
    Model.Geometry = GammonModel::TGeometry::FromLayout(board, takeout, first.Width, first.Height,
                                                        first.UpImage->Width(), first.UpImage->Height());
}

TBoard::~TBoard() = default;

// Drag and hover state is cleared before the model resets, so no drag outlives a game. Every brick
// is hidden so that Relayout shows each one afresh.
void TBoard::StartPosition() {
    Dragged = nullptr;
    Clipped = false;
    Hover = -1;
    for (auto& brick : Bricks) {
        brick->Dragging = false;
        brick->Hide();
    }
    Model.StartPosition();
    Relayout();
}

// Places every brick except the one being dragged at the slot the model gives it. The model must
// already hold the new position, since SlotPos reads it.
void TBoard::Relayout() {
    for (auto& brick : Bricks) {
        if (brick.get() == Dragged) continue;
        const GammonModel::TChecker& c = Model.Checkers[static_cast<std::size_t>(brick->Id)];
        const GammonModel::TPoint at = Model.SlotPos(brick->Id);
        // A checker that is off shows its up image in the tray and gets no stack z order.
        if (c.Pos == kOff) {
            brick->ShowUp(at.X, at.Y);
            continue;
        }
        brick->MoveTo(at.X, at.Y);
        // Z order grows with the checker's place in its stack, counted from its colour's base. A
        // black checker with StackIndex kBlackBase+2 gets z 12, so higher checkers draw over lower
        // ones; max keeps z at or above kStackZ.
        const std::int32_t base = c.White ? 0 : GammonModel::kBlackBase;
        brick->Image->SetZOrder(kStackZ + std::max(0, c.StackIndex - base));
    }
}

void TBoard::Travel(TBrick& brick, std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY,
                    bool mirror) {
    // Raised above every stack for the flight; the next Relayout lowers it to its stack level
    // again.
    brick.Image->SetZOrder(kMovingZ);
    // With animations off, or in a preview that is not live, the brick jumps straight to the
    // target.
    if (!game_.AnimationsOn()) {
        brick.MoveTo(toX, toY);
        return;
    }
    // ArcPoints fills PATH with x,y pairs; the loop steps by two, so a lone trailing value is
    // never read.
    PointList path;
    ArcPoints(fromX, fromY, toX, toY, TGammon::ArcPointCount, path, mirror);
    const std::int64_t start = GetMilliseconds();
    std::int64_t n = 0;
    for (std::size_t i = 0; i + 1 < path.size(); i += 2) {
        brick.MoveTo(path[i], path[i + 1]);
        game_.Screen->Update();
        // Each point is due at a fixed offset from the start, so slow frames do not add up. At a
        // MsPerArcPoint of 10 the third point is due 30 ms after the start, however long the first
        // two took.
        const std::int64_t due = start + (++n) * TGammon::MsPerArcPoint;
        // When a Pace callback is set it decides how to wait until DUE; otherwise the thread
        // sleeps. Either way Travel returns only after the whole arc.
        if (game_.Pace) {
            game_.Pace(due);
        } else {
            const std::int64_t now = GetMilliseconds();
            if (due > now) std::this_thread::sleep_for(std::chrono::milliseconds(due - now));
        }
    }
    // The last point of the arc may not be the target itself, so the brick ends exactly there.
    brick.MoveTo(toX, toY);
}

// Animates the steps in their order against a model that already holds their result, so each
// target comes from SlotPos.
void TBoard::ShowSteps(const std::vector<TStep>& steps) {
    for (const TStep& step : steps) {
        // A checker id outside 0..29 is skipped, since it would index past Bricks.
        if (step.Checker < 0 || step.Checker >= 30) continue;
        TBrick& brick = *Bricks[static_cast<std::size_t>(step.Checker)];
        const bool own = brick.White == Model.OwnWhite;
        const bool fromBar = step.Source == GammonModel::kWhiteBar || step.Source == GammonModel::kBlackBar;
        const GammonModel::TPoint to = Model.SlotPos(step.Checker);
        // The arc is mirrored when the brick is the seat's own colour and does not start on a bar,
        // or when it is the opponent's colour and does.
        Travel(brick, brick.X, brick.Y, to.X, to.Y, own != fromBar);
        // A checker borne off lands in the tray and shows its up image there.
        if (step.Target == kOff) brick.ShowUp(to.X, to.Y);
        // Hit holds the index within the other colour; CheckerId turns it into a brick id, and
        // that brick flies to its bar slot.
        if (step.Hit >= 0 && step.Hit < GammonModel::kCheckers) {
            const std::int32_t hitId = TBoardModel::CheckerId(!brick.White, step.Hit);
            TBrick& hit = *Bricks[static_cast<std::size_t>(hitId)];
            const GammonModel::TPoint bar = Model.SlotPos(hitId);
            Travel(hit, hit.X, hit.Y, bar.X, bar.Y, hit.White == Model.OwnWhite);
        }
        // Stacks that grew or shrank squeeze or spread again.
        Relayout();
    }
}

// Works only on a change of point. The small-dice hints are redrawn only while it is this seat's
// turn and nothing is being dragged.
void TBoard::SetHover(std::int32_t pos) {
    if (pos == Hover) return;
    Hover = pos;
    if (game_.MyTurn && !Dragged) game_.ShowSmallDice();
}

// Returns the first match in id order, not the one drawn on top.
TBrick* TBoard::OwnBrickAt(std::int32_t x, std::int32_t y) const {
    for (const auto& brick : Bricks)
        if (brick->White == Model.OwnWhite && brick->Contains(x, y)) return brick.get();
    return nullptr;
}

// A press is ignored while the options panel is open, while an earlier press is still held, during
// a drag, while the double or confirm box is up, and out of turn.
void TBoard::MouseDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled) {
    if (game_.OptionsShown() || pressTaken_ || Dragged) return;
    if (game_.DoubleBox && game_.DoubleBox->Visible()) return;
    if (!game_.MyTurn) return;
    TBrick* pressed = OwnBrickAt(x, y);
    if (!pressed) return;
    const GammonModel::TChecker& c = Model.Checkers[static_cast<std::size_t>(pressed->Id)];
    // A checker that is already off cannot move.
    if (c.Pos == kOff) return;
    // A press on a lower checker of a stack takes the top one.
    const std::int32_t topId = Model.TopChecker(c.Pos, c.White);
    if (topId < 0) return;
    TBrick& top = *Bricks[static_cast<std::size_t>(topId)];
    // A top checker with no move flag set takes no press, and handled stays false.
    if (!Model.Checkers[static_cast<std::size_t>(topId)].AnyFlag()) return;
    handled = true;
    // Cleared only by MouseUp, so a single press can start at most one drag or quick move.
    pressTaken_ = true;
    // Counts as a right press only when the left button is not held as well.
    const bool right = (shift & ssRight) && !(shift & ssLeft);
    // A press on a lower checker grabs the top one at its centre, so the drag offset is half its
    // width and height.
    const std::int32_t px = pressed == &top ? x : top.X + top.Width / 2;
    const std::int32_t py = pressed == &top ? y : top.Y + top.Height / 2;
    StartDrag(top, px, py, right);
}

void TBoard::StartDrag(TBrick& brick, std::int32_t x, std::int32_t y, bool rightButton) {
    if (rightButton) {
        // The right button moves the checker at once by one die.
        const std::int32_t die = Model.QuickDie(brick.Id);
        // QuickDie returns 0 when no single die fits; then nothing moves, and the press stays
        // taken until MouseUp.
        if (die == 0) return;
        // The rest position is kept even though this path never drags the brick.
        brick.RestX = brick.X;
        brick.RestY = brick.Y;
        const std::vector<TStep> steps = Model.QuickMove(brick.Id);
        game_.SmallDice->HideAll();
        if (steps.empty()) return;
        // Every step is sent before any animation. The source goes one higher and the distance
        // without its sign: source 5 moving 3 sends bytes 6 and 3.
        for (const TStep& step : steps)
            game_.Send(Coded(TGammon::Single, step.Source + 1) + static_cast<char>(std::abs(step.Distance)));
        ShowSteps(steps);
        Hover = -1;
        game_.AfterOwnMove();
        return;
    }
    // The grab offset keeps the pointer on the same spot of the checker. The rest position is
    // where a refused drop sends the checker back.
    brick.Dragging = true;
    brick.GrabX = x - brick.X;
    brick.GrabY = y - brick.Y;
    brick.RestX = brick.X;
    brick.RestY = brick.Y;
    brick.Image->SetZOrder(kMovingZ);
    Dragged = &brick;
    game_.Dragging = true;
    const GammonModel::TGeometry& g = Model.Geometry;
    // The cage bounds the checker's left and top edge. Its right edge is the tray's when the
    // checker may bear off, otherwise the right half's; a checker's width is taken off it.
    const std::int32_t right = Model.Checkers[static_cast<std::size_t>(brick.Id)].BearsOff
                                   ? g.TakeoutX + g.TakeoutWidth
                                   : g.RightRight();
    // With LeftX 20, a right edge of 500 and a brick 40 wide, the left edge clamps to 20..460. max
    // keeps Right at least Left when the area is narrower than a brick.
    Clip = TRect{g.LeftX, g.TopY, std::max(g.LeftX, right - brick.Width),
                 std::max(g.TopY, g.RightBottom() - brick.Height)};
    Clipped = true;
}

void TBoard::MouseMove(TShiftState, std::int32_t x, std::int32_t y) {
    // Without a drag, a move only tracks the hovered point, and only during this seat's turn.
    if (!Dragged) {
        SetHover(game_.MyTurn ? Model.PointAt(x, y) : -1);
        return;
    }
    // The pointer left the window (the cage keeps a real one in): the drag stays where
    // it was, so a drop on losing the focus lands on the last point.
    if (x < 0 || y < 0) return;
    TBrick& brick = *Dragged;
    const GammonModel::TGeometry& g = Model.Geometry;
    std::int32_t left = x - brick.GrabX, top = y - brick.GrabY;
    const std::int32_t pos = Model.Checkers[static_cast<std::size_t>(brick.Id)].Pos;
    const bool onBar = pos == GammonModel::kWhiteBar || pos == GammonModel::kBlackBar;
    std::int32_t px = x;
    // Applies only when the checker is not on a bar and the pointer is between the left half's
    // right edge and the right half's left edge.
    if (!onBar && px > g.LeftRight() && px < g.RightX) {
        // Off the bar a checker never rests over the bar strip: the pointer jumps across.
        px = brick.X + brick.GrabX <= g.LeftRight() ? g.RightX : g.LeftRight();
        left = px - brick.GrabX;
        // The system pointer is moved to the jumped position in screen coordinates, using the
        // form's offset; this happens only when the screen is a TPaint with a form.
        if (Application)
            if (auto* painter = dynamic_cast<TPaint*>(game_.Screen))
                if (TForm* form = painter->Form())
                    Application->Windows().setPointerPosition({form->Left() + px, form->Top() + y});
    }
    if (Clipped) {
        // The pointer's cage: the checker stays on the board (and the tray when it may bear off).
        left = std::clamp(left, Clip.Left, Clip.Right);
        top = std::clamp(top, Clip.Top, Clip.Bottom);
        // The hover point is taken from where the clamped brick is drawn, not from the raw
        // pointer.
        px = left + brick.GrabX;
        y = top + brick.GrabY;
    }
    brick.MoveTo(left, top);
    SetHover(Model.PointAt(px, y));
}

void TBoard::MouseUp(std::int32_t, std::int32_t) {
    // Reset even without a drag, so a quick move or an ignored press frees the next press.
    pressTaken_ = false;
    if (Dragged) Drop();
}

void TBoard::Drop() {
    TBrick& brick = *Dragged;
    // Drag state is cleared before the model is asked, so the Relayout calls that follow no longer
    // skip this brick.
    game_.SmallDice->HideAll();
    brick.Dragging = false;
    Dragged = nullptr;
    game_.Dragging = false;
    Clipped = false;
    // The hovered point is the drop target; -1 when nothing is hovered.
    const std::vector<TStep> steps = Model.Drop(brick.Id, Hover);
    Hover = -1;
    if (steps.empty()) {
        // Refused: back where it was picked up.
        brick.MoveTo(brick.RestX, brick.RestY);
        Relayout();
        return;
    }
    // The steps are sent first, then animated; AfterOwnMove then decides whether the turn ends.
    for (const TStep& step : steps)
        game_.Send(Coded(TGammon::Single, step.Source + 1) + static_cast<char>(std::abs(step.Distance)));
    ShowSteps(steps);
    game_.AfterOwnMove();
}

// ---- TDouble -----------------------------------------------------------------------------

TDouble::TDouble(TGammon& game, TMygfx* owner)
    : TRollover(owner, kSection, "double", "", [&game](TMyObject*) { game.DoubleClick(); }, TGammon::Number),
      game_(game) {
    // The cube's click plays no sound.
    ClickSound.clear();
    // The entry gives the cube's x and its y while the opponent holds it.
    TLayoutEntry at(kSection, "Doubledice");
    CubeX = at.NextInt(0);
    HeldY = at.NextInt(0);
    // "double0" is added first, then one frame for each value 2, 4 and so on up to kMaxCube.
    Frames = TMyimagelist::Create(owner, CubeX, HeldY);
    Frames->AddFrameNamed(GameKey(TGammon::Number, "double0"));
    for (std::int32_t v = 2; v <= GammonModel::kMaxCube; v *= 2)
        Frames->AddFrameNamed(GameKey(TGammon::Number, "double" + std::to_string(v)));
    Frames->Transparent = true;
    const GammonModel::TGeometry& g = game.Board->Model.Geometry;
    const std::int32_t h = Frames->Height();
    // CentreY centres the cube between TopY and Bottom. OwnY mirrors HeldY from the bottom: with
    // TopY 10, Bottom 410, HeldY 30 and height 40, OwnY is 350, 20 from the top and 20 from the
    // bottom.
    CentreY = g.TopY + (g.Bottom() - g.TopY - h) / 2;
    OwnY = g.TopY + g.Bottom() - HeldY - h;
    game.AddScreen(Frames);
    Frames->Show();
}

TDouble::~TDouble() { FreeObject(Frames); }

void TDouble::Reset() {
    // Doubling is barred for one game only: the first game reset after the opponent's score
    // reaches one short of the match. With a match of 5 and the opponent on 4, that game bars it;
    // CrawfordDone then stays set, and only BuildGameScreen clears it.
    Allowed = true;
    if (!CrawfordDone && game_.OpponentScore + 1 == game_.Matchlength) {
        // The game right after the opponent came one point short of the match.
        Allowed = false;
        CrawfordDone = true;
    }
    // Each game starts with the cube at 1 in the centre.
    OpponentHolds = false;
    Value = 1;
    Place();
}

void TDouble::Place() {
    // At 1 the cube sits centred; above 1 it sits on the holder's side.
    CubeY = Value == 1 ? CentreY : (OpponentHolds ? HeldY : OwnY);
    // The frame is 1 plus the number of halvings down to 1: value 1 gives frame 1, 2 gives 2, 8
    // gives 4.
    std::int32_t frame = 1;
    for (std::int32_t v = Value; v > 1; v /= 2) ++frame;
    Frames->SetPosition(CubeX, CubeY);
    Frames->ShowFrame(frame);
}

bool TDouble::MayDouble() const {
    // There is no doubling against a computer in seat two, nor while the opponent holds the cube,
    // nor in the barred game. Own score plus the cube's value must also stay below the match
    // length: with a match of 7, a score of 5 and a cube at 2, 7 is not below 7, so no double.
    return !game_.SeatTwoComputer && !OpponentHolds && game_.OwnScore + Value < game_.Matchlength && Allowed;
}

void TDouble::Doubled() {
    // Only moves and redraws the cube; who holds it is set by the caller beforehand.
    Value = GammonModel::DoubledCube(Value);
    Place();
}

// ---- TDiceanimation ----------------------------------------------------------------------

TDiceanimation::TDiceanimation(TGammon&, TMygfx* owner) {
    // The entry holds four values in order: left x, left y, right x, right y.
    TLayoutEntry at(kSection, "Diceanimation");
    const std::int32_t lx = at.NextInt(0), ly = at.NextInt(0), rx = at.NextInt(0), ry = at.NextInt(0);
    Left = TMyimagelist::Create(owner, lx, ly);
    Right = TMyimagelist::Create(owner, rx, ry);
    // Each list gets twelve frames, white 1..6 and then black 1..6.
    for (const char* colour : {"w", "b"})
        for (std::int32_t v = 1; v <= 6; ++v) {
            Left->AddFrameNamed(GameKey(TGammon::Number, std::string("dice") + colour + "l" + std::to_string(v)));
            Right->AddFrameNamed(GameKey(TGammon::Number, std::string("dice") + colour + "r" + std::to_string(v)));
        }
    Left->Transparent = true;
    Right->Transparent = true;
    // Both dice start on frame 0.
    Left->ShowFrame(0);
    Right->ShowFrame(0);
    Left->Show();
    Right->Show();
}

TDiceanimation::~TDiceanimation() {
    FreeObject(Left);
    FreeObject(Right);
}

void TDiceanimation::Show(std::int32_t left, std::int32_t right, bool white) {
    ShowLeft(left, white);
    ShowRight(right, white);
}

void TDiceanimation::ShowLeft(std::int32_t value, bool white) {
    // A value outside 1..6 stores 0 and shows frame 0. A white die shows frame VALUE and a black
    // one VALUE+6, so a black 4 is frame 10.
    LeftValue = value >= 1 && value <= 6 ? value : 0;
    Left->ShowFrame(LeftValue == 0 ? 0 : LeftValue + (white ? 0 : 6));
}

void TDiceanimation::ShowRight(std::int32_t value, bool white) {
    RightValue = value >= 1 && value <= 6 ? value : 0;
    Right->ShowFrame(RightValue == 0 ? 0 : RightValue + (white ? 0 : 6));
}

// ---- TSmalldices -------------------------------------------------------------------------

TSmalldices::TSmalldices(TGammon& game, TMygfx* owner) : game_(game) {
    // Margin is the gap between a small die and the point it marks.
    Margin = TLayoutEntry(kSection, "Smalldice").NextInt(0);
    TMyimagelist* first = nullptr;
    for (TDie& die : Dice) {
        // Only the first die loads the six frames; the others share them through CreateShared.
        if (!first) {
            die.Image = TMyimagelist::Create(owner, 0, 0);
            for (std::int32_t v = 1; v <= 6; ++v) die.Image->AddFrameNamed(GameKey(TGammon::Number, "SDice" + std::to_string(v)));
            first = die.Image;
        } else {
            die.Image = TMyimagelist::CreateShared(owner, 0, 0, *first);
        }
        die.Image->Transparent = true;
        // Above a moving checker, so the hints show over a checker in flight.
        die.Image->SetZOrder(kMovingZ + 10);
        die.Image->Hide();
    }
}

TSmalldices::~TSmalldices() {
    for (TDie& die : Dice) FreeObject(die.Image);
}

void TSmalldices::HideAll() {
    for (TDie& die : Dice) {
        die.Image->Hide();
        die.Shown = false;
    }
}

void TSmalldices::ShowAt(std::size_t n, std::int32_t target, std::int32_t value, std::int32_t pair) {
    // A die index past Dice or a value outside 1..6 is ignored.
    if (n >= Dice.size() || value < 1 || value > 6) return;
    TDie& die = Dice[n];
    const GammonModel::TAnchor a = game_.Board->Model.SmallDiceAnchor(target);
    const std::int32_t w = die.Image->Width(), h = die.Image->Height();
    const std::int32_t centre = a.X + a.Width / 2;
    // A pair sits to either side of the anchor's centre and a single die is centred. With anchor X
    // 100, Width 40 and a die 16 wide: PairLeft at 104, PairRight at 120, Single at 112.
    die.X = pair == PairLeft ? centre - w : pair == PairRight ? centre : a.X + (a.Width - w) / 2;
    // The die sits above the anchor when the anchor is at the top, otherwise below it, Margin
    // away.
    die.Y = a.Top ? a.Y - h - Margin : a.Y + Margin;
    die.Target = target;
    die.Frame = value;
    die.Image->SetPosition(die.X, die.Y);
    die.Image->ShowFrame(value);
    die.Image->Show();
    die.Shown = true;
}

std::int32_t TSmalldices::ShownCount() const {
    return static_cast<std::int32_t>(std::count_if(Dice.begin(), Dice.end(), [](const TDie& d) { return d.Shown; }));
}

// ---- TGammonOptions ----------------------------------------------------------------------

TGammonOptions::TGammonOptions(TGammon& game, TMygfx* owner) : game_(game) {
    Panel = TMyImage::CreateForGame(owner, "Options", TGammon::Number);
    // The panel is hidden at the end of construction and shown by Open.
    Panel->SetPosition(237, 75);
    Panel->SetZOrder(kMovingZ + 100);
    // Each box takes two pictures: the unchecked one, then the checked one.
    const std::string pictures = GameKey(TGammon::Number, "chekof") + "," + GameKey(TGammon::Number, "chekon");
    // Each option is written the moment its box changes.
    Anims = new TCheck(Panel, kOptionsSection, "Anims", pictures, {});
    Automatic = new TCheck(Panel, "Gammonoptions", "Automatic", pictures, {});
    Confirm = new TCheck(Panel, "Gammonoptions", "Confirm", pictures, {});
    Anims->Show();
    Automatic->Show();
    Confirm->Show();
    Ok = new TRollover(Panel, kOptionsSection, "mbOk", "", [this](TMyObject*) { game_.OptionsOk(); }, TGammon::Number);
    Ok->Show();
    // The boxes and the Ok button are children of the panel, so hiding the panel hides them too.
    Panel->Hide();
}

TGammonOptions::~TGammonOptions() {
    FreeObject(Ok);
    FreeObject(Anims);
    FreeObject(Automatic);
    FreeObject(Confirm);
    FreeObject(Panel);
}

void TGammonOptions::Open() {
    // The handlers are cleared while the boxes take the game's values, so loading them writes
    // nothing back; they are set again right after.
    Anims->OnChange = nullptr;
    Automatic->OnChange = nullptr;
    Confirm->OnChange = nullptr;
    Anims->SetChecked(game_.Anims);
    Automatic->SetChecked(game_.Automatic);
    Confirm->SetChecked(game_.Confirm);
    // From here on, each tick goes straight into the game's field; Ok only closes the panel.
    Anims->OnChange = [this](TMyObject*) { game_.Anims = Anims->Checked(); };
    Automatic->OnChange = [this](TMyObject*) { game_.Automatic = Automatic->Checked(); };
    Confirm->OnChange = [this](TMyObject*) { game_.Confirm = Confirm->Checked(); };
    Panel->Show();
    Shown = true;
}

void TGammonOptions::Close() {
    // Closing keeps the values, since each change was already stored.
    Panel->Hide();
    Shown = false;
}

// ---- TGammon -----------------------------------------------------------------------------

TGammon::TGammon(const TGameParams& params) : TBaseGame(params) {}

TGammon::~TGammon() {
    // The focus-loss handler goes first, so it cannot reach a game being torn down. The wait boxes
    // close before the widgets are freed.
    if (MyApplication && !IsPreview()) MyApplication->RemoveDeactivateHandler(this);
    CloseMsgform(DoubleWait);
    CloseMsgform(ResignWait);
    testRunner_.reset();
    Options.reset();
    FreeObject(Countdown);
    FreeObject(DoubleAccept);
    FreeObject(DoubleRefuse);
    FreeObject(ConfirmYes);
    FreeObject(ConfirmNo);
    FreeObject(DoubleText);
    FreeObject(DoubleBox);
    FreeObject(ScoreList);
    DiceDisplay.reset();
    for (TGlide* menu : GiveUpMenus) FreeObject(menu);
    Chat.reset();
    FreeObject(MinimizeButton);
    FreeObject(CloseButton);
    FreeObject(RollButton);
    FreeObject(GiveUpButton);
    FreeObject(UndoButton);
    FreeObject(OptionButton);
    FreeObject(Cube);
    SmallDice.reset();
    Board.reset();
    for (TBrowser* view : BannerViews) FreeObject(view);
}

// Language texts come from the "Message" section for this game's number.
std::string TGammon::Text(const std::string& key) const { return GetGameLangText("Message", key, Number); }

std::string TGammon::OpponentSeatName() const {
    // The opponent is whichever of seats 1 and 2 this one is not; an empty seat gives an empty
    // name.
    const TBasePlayer* other = GetPlayer(PlayerNo == 1 ? 2 : 1);
    return other ? other->Name : std::string();
}

// In a preview, animations run only when the preview is live.
bool TGammon::AnimationsOn() const { return Anims && (!IsPreview() || IsPreviewLive()); }

void TGammon::BuildGameScreen() {
    const TBasePlayer* two = GetPlayer(2);
    // Read once here; MayDouble uses it to bar doubling against a computer.
    SeatTwoComputer = two && two->IsComputer;
    if (!IsPreview()) {
        // On focus loss the cage is released first, then the drop runs under a guard, because it
        // may end the turn and wait in the confirm box.
        if (MyApplication)
            MyApplication->AddDeactivateHandler(this, [this](TApplication*) {
                // A checker dragged while the program loses the focus drops on the last point.
                if (!Board) return;
                Board->ReleaseClip();
                CallGuard guard(*this);
                Board->MouseUp(0, 0);
            });
        // The board gets mouse events only at a playing seat; a watched table never forwards them.
        Screen->OnMouseDown = [this](TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t x,
                                     std::int32_t y, std::int32_t, std::int32_t, bool, bool& handled) {
            if (Board) Board->MouseDown(shift, x, y, handled);
        };
        Screen->OnMouseMove = [this](TMygfx*, TMouseEventKind, TShiftState shift, std::int32_t, std::int32_t x,
                                     std::int32_t y, std::int32_t, std::int32_t, bool, bool&) {
            if (Board) Board->MouseMove(shift, x, y);
        };
        Screen->OnMouseUp = [this](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t x, std::int32_t y,
                                   std::int32_t, std::int32_t, bool, bool&) {
            // A confirmation may wait in here while the window closes.
            CallGuard guard(*this);
            if (Board) Board->MouseUp(x, y);
        };
        // Three banner views cover the game's banner slots First..First+2. A page load reports a
        // hit and a new window reports a click, each tagged with its slot.
        const TBannerSlots slots = GameBannerSlots(GameNumber);
        for (std::int32_t i = 1; i <= 3; ++i) {
            auto* view = new TBrowser(Screen, kSection, "Reklame" + std::to_string(i), 0);
            // Links open outside the program.
            view->LinksExternal = true;
            const auto slot = static_cast<std::uint8_t>(slots.First + i - 1);
            view->OnLoaded = [this, slot](TBrowser*) { SendBannerHit(slot); };
            view->OnNewWindow = [this, slot](TBrowser*, bool&) { SendBannerClick(slot); };
            BannerViews.push_back(view);
        }
    }
    MinimizeButton = new TRollover(Screen, kSection, "Minimi", "", {}, Number);
    MinimizeButton->OnRelease = [this](TMyObject*) { MinimizeClick(); };
    MinimizeButton->Show();
    CloseButton = new TRollover(Screen, kSection, "Close", "", [this](TMyObject*) { LeaveGame(); }, Number);
    CloseButton->Show();
    if (!IsPreview()) {
        TGameChatSetup setup;
        setup.GameNumber = Number;
        setup.Section = kSection;
        setup.EditKey = "Chatedit";
        setup.WelcomeKey = "2_start";
        setup.DumpFile = "BG.txt";
        // The chat sends through Send, so its lines reach both the server and the offline runner.
        Chat = std::make_unique<TGameChat>(Screen, setup, [this](const std::string& payload) { Send(payload); });
        TMyedit* edit = Chat->Edit();
        // The chat's own key handlers are moved out and wrapped: the wrappers run first, then pass
        // the key on.
        auto chatKeys = std::move(edit->OnKeyDown);
        edit->OnKeyDown = [this, chatKeys](TMyedit* sender, std::uint16_t& key, TShiftState shift) {
            if (OptionsShown()) return;
            // Alt+A toggles automatic rolling and is not passed to the chat; while the options
            // panel is open, every key is dropped.
            if ((shift & ssAlt) && key == 'A') {
                Automatic = !Automatic;
                return;
            }
            if (chatKeys) chatKeys(sender, key, shift);
        };
        auto chatPress = std::move(edit->OnKeyPress);
        edit->OnKeyPress = [this, chatPress](TMyedit* sender, char& key) {
            if (OptionsShown()) {
                // Setting the key to 0 swallows the character while the options panel is open.
                key = 0;
                return;
            }
            if (chatPress) chatPress(sender, key);
        };
    }
    Board = std::make_unique<TBoard>(*this);
    SmallDice = std::make_unique<TSmalldices>(*this, Screen);
    RollButton = new TRollover(Screen, kSection, "Roll", "", [this](TMyObject*) { RollClick(); }, Number);
    // The roll button plays no click sound; RollClick plays the dice sound itself.
    RollButton->ClickSound.clear();
    GiveUpButton = new TRollover(Screen, kSection, "Giveup", "", [this](TMyObject*) { GiveUpClick(); }, Number);
    UndoButton = new TRollover(Screen, kSection, "Regret", "", [this](TMyObject*) { UndoClick(); }, Number);
    Cube = new TDouble(*this, Screen);
    OptionButton = new TRollover(Screen, kSection, "option", "", [this](TMyObject*) { OpenOptions(); }, Number);
    // A watched table never shows the options button.
    if (!IsPreview()) OptionButton->Show();

    // Menu m offers the first m+1 result kinds; picking row r resigns kind r+1, so the third row
    // is a backgammon.
    const std::array<std::vector<std::string>, 3> items{
        {{"Normal"}, {"Normal", "Gammon"}, {"Normal", "Gammon", "Backga"}}};
    for (std::size_t m = 0; m < items.size(); ++m) {
        auto* menu = new TGlide(Screen, "Message", "", GameKey(Number, "Glide"), 1,
                                static_cast<std::int32_t>(items[m].size()),
                                [this](TRollover*, std::int32_t, std::int32_t row) { GiveUpSelect(row + 1); },
                                TGlide::AlignCentre, TGlide::AlignAfter);
        for (const std::string& item : items[m])
            menu->AddItem(GameKey(Number, item), GameKey(Number, item == "Backga" ? "Backgammon" : item));
        GiveUpMenus[m] = menu;
    }
    DiceDisplay = std::make_unique<TDiceanimation>(*this, Screen);

    OwnScore = 0;
    OpponentScore = 0;
    // The heading row is the match-length text, then each seat's name, separated by commas.
    std::string titles = FillPlaceholders(std::to_string(Matchlength), Text("Matchlength"));
    for (std::int32_t seat = 1; seat <= 2; ++seat) {
        const TBasePlayer* player = GetPlayer(seat);
        titles += "," + (player ? player->Name : std::string());
    }
    // Three columns: row names in column 0, then seats 1 and 2 in columns 1 and 2.
    ScoreList = TMultilist::Create2(Screen, 3, GetLayoutEntry(kSection, "List"), GetLayoutEntry(kSection, "Listcolwidths"),
                                    GetLayoutEntry(kSection, "Listhead"), titles);
    ScoreList->Selectable = false;
    ScoreList->ShowScrollbar = false;
    ScoreList->Show();
    SystemColour = TLayoutEntry(kSection, "Systemcolor").NextInt(0);

    DoubleBox = TMyImage::CreateForGame(Screen, "Doubbox", Number);
    DoubleBox->SetPosition(TLayoutEntry(kSection, "Doubleboxx").NextInt(0), TLayoutEntry(kSection, "Doubleboxy").NextInt(0));
    // Above a moving checker; the same box serves both the double offer and the move confirmation.
    DoubleBox->SetZOrder(kMovingZ + 50);
    DoubleAccept = new TRollover(DoubleBox, kBoxSection, "Doubok", "", [this](TMyObject*) { AnswerDouble(true); }, Number);
    DoubleRefuse = new TRollover(DoubleBox, kBoxSection, "Doubno", "", [this](TMyObject*) { AnswerDouble(false); }, Number);
    // ConfirmAnswer 1 means yes and 2 means no; ConfirmMoves waits while it is 0.
    ConfirmYes = new TRollover(DoubleBox, kBoxSection, "Doubok", "", [this](TMyObject*) { ConfirmAnswer = 1; }, Number);
    ConfirmNo = new TRollover(DoubleBox, kBoxSection, "Doubno", "", [this](TMyObject*) { ConfirmAnswer = 2; }, Number);
    DoubleText = TText::Create2(DoubleBox, kBoxSection, "Doubletext");
    // The box text as loaded is kept as the template that the cube value fills in.
    DoubleTemplate = DoubleText->Text();

    Countdown = new TCountdown(Screen, kSection, "Countdown", [this](TMyObject*) { LeaveGame(); }, "");
    // The warning shows in the chat when there is one; on expiry the seat leaves.
    Countdown->OnWarning = [this](TMyObject*) {
        if (Chat) Chat->AddNotice(Text("warning"));
    };
    Countdown->StopAndHide();
    RollButton->Hide();
    // Seat 1 plays white.
    Board->Model.OwnWhite = PlayerNo == 1;
    // Cleared before NewGame, whose Cube->Reset may then bar doubling in the first game.
    Cube->CrawfordDone = false;
    DoubleBox->Hide();
    // The score rows do not exist yet, so the UpdateScoreList call inside returns early.
    NewGame();
    OpponentName = OpponentSeatName();
    // Three rows: score, pips, place. Each has a name cell and two empty seat cells.
    for (const char* row : {"Pointtext", "Pips", "Place"}) {
        (void)ScoreList->AddCell(Text(row));
        (void)ScoreList->AddCell("");
        (void)ScoreList->AddCell("");
    }
    // Each seat's Info goes into the place row, in that seat's column.
    for (std::int32_t seat = 1; seat <= 2; ++seat)
        if (const TBasePlayer* player = GetPlayer(seat)) ScoreList->SetCell(seat, 2, player->Info);
    UpdateScoreList();
    // Set after NewGame. NewGame turns Automatic off but never touches these two.
    Anims = true;
    Confirm = false;
    Options = std::make_unique<TGammonOptions>(*this, Screen);
    // Sent last, once every widget exists, so an answer finds the screen complete.
    if (!IsPreview()) Send(">");
}

void TGammon::UpdateScoreList() {
    // Returns early until the three rows exist.
    if (!ScoreList || ScoreList->RowCount() < 3) return;
    const bool mineFirst = PlayerNo == 1;
    // The columns follow seats, not sides: seat 1's column shows this seat's score only when it
    // sits in seat 1.
    ScoreList->SetCell(1, 0, std::to_string(mineFirst ? OwnScore : OpponentScore));
    ScoreList->SetCell(2, 0, std::to_string(mineFirst ? OpponentScore : OwnScore));
    // Seat 1 is white, so the white pip count goes in column 1.
    ScoreList->SetCell(1, 1, std::to_string(Board->Model.PipsWhite()));
    ScoreList->SetCell(2, 1, std::to_string(Board->Model.PipsBlack()));
}

void TGammon::NewGame() {
    // Per-game state is cleared before anything that could read it.
    TurnCount = 0;
    DoublePending = false;
    MyTurn = false;
    // A double offered in the game that ended (one side resigned meanwhile) needs no
    // answer in this one: left up, the offer's box or my wait for the answer would keep
    // the board from taking any press.
    if (DoubleAccept && DoubleAccept->Visible()) {
        DoubleBox->Hide();
        DoubleAccept->Hide();
        DoubleRefuse->Hide();
    }
    CloseMsgform(DoubleWait);
    CloseMsgform(ResignWait);
    // May bar doubling for this game and always puts the cube back to 1 in the centre.
    Cube->Reset();
    Cube->Hide();
    GiveUpButton->Hide();
    UndoButton->Hide();
    Dragging = false;
    OpeningDone = false;
    DiceDisplay->Clear();
    OpponentDie1 = OpponentDie2 = 0;
    Board->StartPosition();
    SmallDice->HideAll();
    UpdateScoreList();
    // Automatic rolling is switched off at the start of every game.
    Automatic = false;
}

// SendBoardMessage drops the payload in a preview.
void TGammon::Send(const std::string& payload) { SendBoardMessage(*this, payload, OnSent, testRunner_.get()); }

void TGammon::StartTestGame() {
    TBaseGame::StartTestGame();
    // The offline table is created once, and never for a preview.
    if (IsPreview() || TestTable) return;
    TestTable = std::make_unique<TGammonTable>(Matchlength, static_cast<std::uint32_t>(Seed));
    // Two seats, with every answer queued and delivered kTestDeliveryMs later from the main loop.
    testRunner_ = std::make_unique<TTestGameRunner>(*this, *TestTable, 2, TTestPump::Queued, kTestDeliveryMs);
    // The computer's rolls and moves come one by one, so they can be followed.
    testRunner_->SetPace([this](const std::string& payload) { return TGammonTable::Paced(payload, PlayerNo); },
                         kTestPaceMs);
    testRunner_->Start();
}

void TGammon::StartCountdown() {
    // A watched table has no countdown.
    if (!Countdown || IsPreview()) return;
    Countdown->Show();
    Countdown->Start(TurnSeconds, WarnSeconds);
}

void TGammon::StopCountdown() {
    if (Countdown) Countdown->StopAndHide();
}

void TGammon::HideTurnButtons() {
    RollButton->Hide();
    GiveUpButton->Hide();
    OptionButton->Hide();
    UndoButton->Hide();
    Cube->Hide();
}

void TGammon::LeaveGame() {
    // A release already under way ends here, so close button, Closed message and countdown expiry
    // leave at most once.
    if (ReleaseRequested()) return;
    // The runner stops before Leave is sent.
    if (testRunner_) testRunner_->Stop();
    if (!IsPreview()) {
        Send(Coded(Leave));
        CloseMsgform(DoubleWait);
        CloseMsgform(ResignWait);
        if (Board) Board->ReleaseClip();
        StopCountdown();
    }
    TBaseGame::LeaveGame();
}

void TGammon::HandleNetMessage(std::string& payload) {
    // An empty payload is ignored; otherwise the payload is emptied and its code and rest are
    // handled.
    if (const auto m = BoardMessages::Take(payload)) HandleMessage(m->Code, m->Rest);
}

void TGammon::HandleMessage(std::uint8_t code, std::string_view rest) {
    TBoardModel& model = Board->Model;
    // In a preview, own is false, and messages that would prompt this seat only update the board.
    const bool own = !IsPreview();
    switch (code) {
        case ChatIn:
            if (Chat) Chat->HandleRelayedLine(rest);
            return;
        case Closed:
            LeaveGame();
            return;
        case Banner: {
            // The slot must be 1..3, within BannerViews.
            const std::int32_t slot = ByteAt(rest, 0);
            if (slot < 1 || slot > static_cast<std::int32_t>(BannerViews.size())) return;
            std::string_view address = rest.substr(1);
            // The address runs from byte 1 up to the first \x01 byte, or to the end.
            address = address.substr(0, address.find('\x01'));
            BannerViews[static_cast<std::size_t>(slot - 1)]->Navigate(std::string(address));
            BannerViews[static_cast<std::size_t>(slot - 1)]->Show();
            return;
        }
        case Won:
            GivenGame();
            return;
        case Started:
            // Shows the roll button for the opening roll and starts the turn clock.
            if (!own) return;
            if (Chat) Chat->GameStarted();
            RollButton->Show();
            StartCountdown();
            AutoRoll();
            return;
        case Opening: {
            const std::int32_t seat = ByteAt(rest, 0), die = ByteAt(rest, 1);
            // The checks use the length, because ByteAt reads 0 past the end.
            if (rest.size() < 2 || (seat != 1 && seat != 2) || !GammonModel::ValidDie(die)) return;
            model.Record.Clear();
            // A full pair left from the last opening roll is cleared before the new one shows.
            if (DiceDisplay->LeftValue && DiceDisplay->RightValue) DiceDisplay->Clear();
            if (seat == PlayerNo) {
                // Own die goes into slots 1 and 2; slot 0 is not used. Slot 2 becomes the
                // opponent's die if this seat wins the opening.
                model.Dice = {0, die, die, 0, 0};
                DiceDisplay->ShowRight(die, model.OwnWhite);
            } else {
                PlaySound("Roll.wav");
                OpponentDie1 = die;
                DiceDisplay->ShowLeft(die, !model.OwnWhite);
            }
            return;
        }
        case OpeningSame:
            if (Chat) Chat->AddNotice(Text("thesame"));
            if (!own) return;
            RollButton->Show();
            StartCountdown();
            AutoRoll();
            return;
        case OpeningWon:
            // The winner plays the two opening dice: its own in slot 1 and the opponent's, kept in
            // OpponentDie1, in slot 2.
            if (own) {
                StartCountdown();
                MyTurn = true;
            }
            OpeningDone = true;
            // In a preview this fills the dice as well, though the turn is never marked.
            model.Dice[2] = OpponentDie1;
            model.Dice[3] = model.Dice[4] = 0;
            if (own && Chat)
                Chat->AddNotice(FillPlaceholders(std::to_string(model.Dice[1]) + "," + std::to_string(model.Dice[2]),
                                                 Text("wonstart")));
            // Works out each checker's move flags for the opening dice.
            model.ComputeMoves();
            return;
        case Single:
            OpponentMove(rest);
            return;
        case TurnOver:
            if (own) TurnBegins();
            return;
        case Roll: {
            // A seat and two dice, each 1..6, or the message is dropped.
            const std::int32_t seat = ByteAt(rest, 0), d1 = ByteAt(rest, 1), d2 = ByteAt(rest, 2);
            if (rest.size() < 3 || (seat != 1 && seat != 2) || !GammonModel::ValidDie(d1) || !GammonModel::ValidDie(d2))
                return;
            model.Record.Clear();
            if (seat == PlayerNo) {
                OwnRoll(d1, d2);
            } else {
                PlaySound("Roll.wav");
                OpponentDie1 = d1;
                OpponentDie2 = d2;
                DiceDisplay->Show(d1, d2, !model.OwnWhite);
            }
            return;
        }
        case Resign: {
            const std::int32_t kind = ByteAt(rest, 0);
            // Kinds 1..3 index the three result names in ResignOffered.
            if (rest.empty() || kind < 1 || kind > 3 || !own) return;
            ResignOffered(kind);
            return;
        }
        case ResignRefused: {
            // Only a playing seat gets the refusal.
            if (!own) return;
            if (Options) Options->Close();
            StartCountdown();
            CloseMsgform(ResignWait);
            // The box is modal; the guard keeps the game alive while it waits.
            CallGuard guard(*this);
            (void)MsgBoxGame(Screen, Text("Giveupdeny"), "System", MsgOk, mbOk, Number);
            return;
        }
        case Lost:
            GameLost(rest);
            return;
        case DoubleOffer:
            if (own) DoubleOffered();
            return;
        case DoubleAccepted:
            DoubleTaken(rest);
            return;
        case TakeBack:
            OpponentTakeBack(rest);
            return;
        default:
            // Any unknown code is reported and changes nothing.
            ShowWrongControl(code, std::string(rest), TWrongControlSpelling::Subcontrol);
            return;
    }
}

void TGammon::OpponentMove(std::string_view rest) {
    TBoardModel& model = Board->Model;
    std::size_t at = 0;
    // A playing seat's messages carry no mover byte; a preview's start with one.
    std::int32_t moverByte = 1;
    if (IsPreview()) {
        if (rest.empty()) return;
        moverByte = ByteAt(rest, at++);
    }
    if (rest.size() < at + 2) return;
    // With moverByte 1 the mover is the colour this seat is not. In a preview, byte 1 means black
    // when OwnWhite is set; any other value means white.
    const bool moverWhite = !(model.OwnWhite && moverByte == 1);
    // The point comes one higher, as it was sent: byte 6 is point 5.
    const std::int32_t pos = static_cast<std::int32_t>(ByteAt(rest, at)) - 1;
    const std::int32_t distance = ByteAt(rest, at + 1);
    TStep step;
    // A point without a checker of that colour, or a value out of range, is ignored.
    if (!model.ApplyMove(moverWhite, pos, distance, &step)) return;
    // The model already took the move, so only the animation remains.
    Board->ShowSteps({step});
    UpdateScoreList();
}

void TGammon::OpponentTakeBack(std::string_view rest) {
    TBoardModel& model = Board->Model;
    std::size_t at = 0;
    // A playing seat always undoes the opponent's colour; in a preview a leading 0 means white.
    bool moverWhite = !model.OwnWhite;
    if (IsPreview()) {
        if (rest.empty()) return;
        moverWhite = ByteAt(rest, at++) == 0;
    }
    if (rest.size() < at + 4) return;
    // The index comes one higher, and target, source and hit two higher, so a byte of 1 decodes to
    // -1.
    const std::int32_t index = static_cast<std::int32_t>(ByteAt(rest, at)) - 1;
    const std::int32_t target = static_cast<std::int32_t>(ByteAt(rest, at + 1)) - 2;
    const std::int32_t source = static_cast<std::int32_t>(ByteAt(rest, at + 2)) - 2;
    const std::int32_t hit = static_cast<std::int32_t>(ByteAt(rest, at + 3)) - 2;
    // Values the model refuses change nothing.
    if (!model.ApplyUndo(moverWhite, index, target, source, hit)) return;
    Board->Relayout();
    UpdateScoreList();
}

void TGammon::OwnRoll(std::int32_t d1, std::int32_t d2) {
    TBoardModel& model = Board->Model;
    // SetDice also computes which moves the dice allow.
    model.SetDice(d1, d2);
    DiceDisplay->Show(d1, d2, model.OwnWhite);
    // With a legal move the turn waits for the mouse.
    if (model.HasMove()) {
        MyTurn = true;
        return;
    }
    // With no legal move the dice are cleared and the turn goes straight back.
    model.Dice = {};
    MyTurn = false;
    StopCountdown();
    UndoButton->Hide();
    // The turn is handed back to the server.
    Send(Coded(TurnOver));
}

void TGammon::TurnBegins() {
    OpeningDone = true;
    RollButton->Show();
    StartCountdown();
    // The cube shows only when doubling is allowed, and only before the roll.
    if (Cube->MayDouble()) Cube->Show();
    ++TurnCount;
    // Giving up is offered from this seat's sixth turn of the game.
    if (TurnCount > 5) GiveUpButton->Show();
    AutoRoll();
}

void TGammon::AutoRoll() {
    // Rolls only when the roll button shows, so it never rolls out of turn.
    if (Automatic && !IsPreview() && RollButton->Visible()) RollClick();
}

void TGammon::RollClick() {
    if (OptionsShown()) return;
    // Until the opening is decided the press sends Opening; afterwards it sends Roll.
    if (OpeningDone) {
        Send(Coded(Roll));
    } else {
        Send(Coded(Opening));
        StopCountdown();
    }
    PlaySound("Roll.wav");
    RollButton->Hide();
    // Doubling and undo close once the dice are asked for.
    Cube->Hide();
    UndoButton->Hide();
}

void TGammon::AfterOwnMove() {
    TBoardModel& model = Board->Model;
    UpdateScoreList();
    // Bearing off the fifteenth checker sends Won at once, with the result kind from the model.
    const bool allOff = model.OffOf(model.OwnWhite) >= GammonModel::kCheckers;
    // The fifteenth checker off wins the game at once.
    if (allOff) Send(Coded(Won, model.ResultKind()));
    // The turn also ends when no die is left or the model allows no further move.
    if (allOff || !model.DiceLeft() || model.TurnOver()) {
        UndoButton->Hide();
        GiveUpButton->Hide();
        EndOwnTurn();
        return;
    }
    // Undo stays available while the turn goes on.
    UndoButton->Show();
}

void TGammon::EndOwnTurn() {
    TBoardModel& model = Board->Model;
    // When either side is out, the game is over: no confirmation, and the seat wins.
    const bool someoneOut = model.OffWhite >= GammonModel::kCheckers || model.OffBlack >= GammonModel::kCheckers;
    // Confirmation runs only when the Confirm option is set.
    if (Confirm && !someoneOut) {
        bool gone = false;
        const bool yes = ConfirmMoves(gone);
        // The game is being released: nothing of it may be touched.
        if (gone) return;
        if (!yes) {
            // A no takes back one step, and the turn goes on with the remaining dice.
            UndoClick();
            return;
        }
    }
    // From here on, no mouse input moves a checker.
    MyTurn = false;
    StopCountdown();
    UndoButton->Hide();
    if (someoneOut) {
        Board->Hover = -1;
        // The Won message was already sent by AfterOwnMove; this only scores and shows the box.
        WinGame(model.ResultKind());
        return;
    }
    Send(Coded(TurnOver));
}

bool TGammon::ConfirmMoves(bool& gone) {
    gone = false;
    // Every turn button closes while the box waits, so nothing else can act.
    RollButton->Hide();
    GiveUpButton->Hide();
    OptionButton->Hide();
    UndoButton->Hide();
    Cube->Hide();
    DoubleAccept->Hide();
    DoubleRefuse->Hide();
    // The double box is reused with the Yes and No buttons instead of Accept and Refuse.
    DoubleText->SetText(Text("Confirm"));
    ConfirmYes->Show();
    ConfirmNo->Show();
    DoubleBox->Show();
    // Set to 1 or 2 by the buttons; the loop pumps the main loop until it changes.
    ConfirmAnswer = 0;
    {
        // The window may close while the loop waits: the game then goes when the guard
        // lets it, and nothing of it is read after that.
        CallGuard guard(*this);
        while (ConfirmAnswer == 0 && !ReleaseRequested() && !ProgramEnding()) platform::MainLoop().PumpOnce(true);
        // If the guard reports a release, or the game has been asked to go, the caller must stop.
        // If the program ends with no answer, the result is false.
        if (guard.unlock() || ReleaseRequested()) {
            gone = true;
            return false;
        }
    }
    // The box closes only on a real answer.
    DoubleBox->Hide();
    ConfirmYes->Hide();
    ConfirmNo->Hide();
    OptionButton->Show();
    if (TurnCount > 5) GiveUpButton->Show();
    // Only an explicit yes confirms.
    return ConfirmAnswer == 1;
}

void TGammon::UndoClick() {
    // Only during this seat's turn, and not while options are open.
    if (OptionsShown() || !MyTurn) return;
    GammonModel::TUndoResult result;
    if (!Board->Model.Undo(result)) return;
    // TakeBack is followed by the undo's wire values, one byte each.
    std::string message = Coded(TakeBack);
    for (const std::int32_t v : result.WireValues()) message += static_cast<char>(static_cast<std::uint8_t>(v));
    Send(message);
    Board->Relayout();
    UpdateScoreList();
    // Undo stays offered while steps remain to take back.
    if (Board->Model.Record.Empty())
        UndoButton->Hide();
    else
        UndoButton->Show();
}

void TGammon::WinGame(std::int32_t kind) {
    if (Options) Options->Close();
    // A gammon (kind 2) with the cube at 4 scores 8.
    const std::int32_t points = kind * Cube->Value;
    OwnScore += points;
    // Below the match length a new game starts at once, with the roll button up for its opening
    // roll.
    if (OwnScore < Matchlength) {
        NewGame();
        // The next game's opening roll is offered right away.
        RollButton->Show();
        StartCountdown();
    } else {
        // The match is won: no turn follows, and the box stands over the final board and
        // score; the window goes when the table has closed and the box is answered.
        MyTurn = false;
        StopCountdown();
        RollButton->Hide();
        UndoButton->Hide();
        Cube->Hide();
        GiveUpButton->Hide();
        UpdateScoreList();
    }
    // The box is modal; the guard holds the game while it waits.
    CallGuard guard(*this);
    (void)MsgBoxGame(Screen, FillPlaceholders(std::to_string(points), Text("Wingame")), "System", MsgOk, mbOk, Number);
}

void TGammon::GivenGame() {
    CloseMsgform(ResignWait);
    // While this seat's double offer waits, a Won from the server counts as kind 1 times the cube.
    if (DoublePending) {
        CloseMsgform(DoubleWait);
        DoublePending = false;
        Send(Coded(Won, 1));
        WinGame(1);
        return;
    }
    // Otherwise the model's result kind for the board decides the points.
    const std::int32_t kind = Board->Model.ResultKind();
    Send(Coded(Won, kind));
    WinGame(kind);
}

void TGammon::ResignOffered(std::int32_t kind) {
    if (Options) Options->Close();
    StartCountdown();
    // Safe to index with kind-1, because HandleMessage lets only kinds 1..3 through.
    static constexpr const char* kKinds[] = {"Normal", "Gammon", "Backgammon"};
    CallGuard guard(*this);
    // Modal yes/no with yes as the default; the guard keeps the game alive while it is open.
    const std::uint8_t answer = MsgBoxGame(Screen, FillPlaceholders(Text(kKinds[kind - 1]), Text("Givesup")), "System",
                                           MsgYesNo, mbYes, Number);
    // Freed while the box was open: nothing more.
    if (guard.unlock() || ReleaseRequested()) return;
    StopCountdown();
    // Accepting scores the offered kind for this seat at once.
    if (answer == mbYes) {
        Send(Coded(Won, kind));
        WinGame(kind);
    } else {
        Send(Coded(ResignRefused));
    }
}

void TGammon::GameLost(std::string_view rest) {
    std::size_t at = 0;
    // A playing seat's loss always scores for the opponent; in a preview a leading 0 scores for
    // this seat.
    bool toOwnSeat = false;
    if (IsPreview()) {
        if (rest.empty()) return;
        toOwnSeat = ByteAt(rest, at++) == 0;
    }
    if (rest.size() < at + 1) return;
    const std::int32_t lost = ByteAt(rest, at);
    // Points are the lost kind times the cube: 3 at cube 2 scores 6.
    const std::int32_t points = lost * Cube->Value;
    if (Options) Options->Close();
    CloseMsgform(ResignWait);
    if (toOwnSeat)
        OwnScore += points;
    else
        OpponentScore += points;
    // The board resets before the box, so the box stands over the new game.
    NewGame();
    // A preview only keeps the score.
    if (IsPreview()) return;
    RollButton->Show();
    StartCountdown();
    CallGuard guard(*this);
    (void)MsgBoxGame(Screen, FillPlaceholders(std::to_string(lost) + "," + OpponentName, Text("Losegame")), "System",
                     MsgOk, mbOk, Number);
}

void TGammon::DoubleOffered() {
    if (Options) Options->Close();
    StartCountdown();
    // Every turn control closes while the offer waits for an answer.
    HideTurnButtons();
    ConfirmYes->Hide();
    ConfirmNo->Hide();
    DoubleAccept->Show();
    DoubleRefuse->Show();
    // The box text is the template with the current cube value filled in.
    DoubleText->SetText(FillPlaceholders(std::to_string(Cube->Value), DoubleTemplate));
    DoubleBox->Show();
}

void TGammon::AnswerDouble(bool accept) {
    // The first acceptance flips OpponentHolds here and the echoed DoubleAccepted flips it back,
    // leaving the cube with this seat; above 1, only the echo flips it. Refusing sends Lost,
    // conceding the game.
    if (accept) {
        // The first acceptance takes the cube: the message back hands it over once more.
        if (Cube->Value == 1) Cube->OpponentHolds = !Cube->OpponentHolds;
        Send(Coded(DoubleAccepted));
    } else {
        Send(Coded(Lost));
    }
    StopCountdown();
    DoubleBox->Hide();
    DoubleAccept->Hide();
    DoubleRefuse->Hide();
    OptionButton->Show();
}

void TGammon::DoubleTaken(std::string_view rest) {
    if (Options) Options->Close();
    // In a preview a nonzero byte means seat two holds the cube.
    if (IsPreview()) {
        if (rest.empty()) return;
        const bool seatTwoHolds = ByteAt(rest, 0) != 0;
        // Seat two holds and the viewer sits in seat 1, or seat one holds and the viewer sits in
        // seat 2: then the opponent holds it.
        Cube->OpponentHolds = seatTwoHolds == (PlayerNo == 1);
    } else {
        // A playing seat hands the cube across on each acceptance.
        Cube->OpponentHolds = !Cube->OpponentHolds;
    }
    Cube->Doubled();
    // Only the seat that offered shows the acceptance.
    if (!DoublePending) return;
    if (Countdown) {
        Countdown->Show();
        // The countdown restarts with zero seconds and no warning.
        Countdown->Start(0, 0);
    }
    DoublePending = false;
    CloseMsgform(DoubleWait);
    CallGuard guard(*this);
    (void)MsgBoxGame(Screen, FillPlaceholders(std::to_string(Cube->Value), Text("Doubleaccept")), "System", MsgOk, mbOk,
                     Number);
}

void TGammon::DoubleClick() {
    // Refused while options are open or when doubling is not allowed.
    if (OptionsShown() || !Cube->MayDouble()) return;
    StopCountdown();
    Send(Coded(DoubleOffer));
    Cube->Hide();
    // Marks the offer as waiting. DoubleTaken or GivenGame clears it and closes the wait box.
    DoublePending = true;
    // Stays until the answer closes it.
    (void)MsgBoxRefMode(Screen, Text("Waitgiveup"), "System", 0, 0, Number, DoubleWait, true);
}

void TGammon::GiveUpClick() {
    if (OptionsShown()) return;
    const TBoardModel& model = Board->Model;
    // The menu follows the board: with any own checker off only a normal loss is offered; with all
    // home, normal or gammon; otherwise all three.
    const std::size_t menu = model.OffOf(model.OwnWhite) > 0 ? 0 : (model.AllHome() ? 1 : 2);
    const TRect& r = GiveUpButton->AbsRect();
    // The menu pops up centred under the button.
    GiveUpMenus[menu]->Popup((r.Left + r.Right) / 2, r.Bottom);
}

void TGammon::GiveUpSelect(std::int32_t kind) {
    // Only kinds 1..3 are sent.
    if (OptionsShown() || kind < 1 || kind > 3) return;
    StopCountdown();
    // The offer waits under a box until the answer closes it.
    Send(Coded(Resign, kind));
    GiveUpButton->Hide();
    (void)MsgBoxRefMode(Screen, Text("Waitgiveup"), "System", 0, 0, Number, ResignWait, true);
}

void TGammon::OpenOptions() {
    if (OptionsShown() || !Options) return;
    Options->Open();
    // The chat field hides, so typing cannot reach it while the panel is open.
    if (Chat) Chat->Edit()->Hide();
}

void TGammon::OptionsOk() {
    if (!Options) return;
    Options->Close();
    if (Chat) {
        Chat->Edit()->Show();
        Chat->Edit()->SetFocus();
    }
    // Rolls at once if Automatic was just ticked while the roll button is up.
    AutoRoll();
}

void TGammon::MinimizeClick() {
    if (OptionsShown()) return;
    // Resets the button's look before the window minimises.
    MinimizeButton->ShowNormal();
    if (Application) Application->Minimize();
}

void TGammon::ShowSmallDice() {
    SmallDice->HideAll();
    const TBoardModel& model = Board->Model;
    const std::int32_t hover = Board->Hover;
    // No hints during a drag, out of turn, off the points 0..25, or with no dice left.
    if (!MyTurn || Board->Dragged || hover < 0 || hover > 25 || !model.DiceLeft()) return;
    const std::int32_t id = model.TopChecker(hover, model.OwnWhite);
    if (id < 0) return;
    const GammonModel::TChecker& c = model.Checkers[static_cast<std::size_t>(id)];
    // White counts up and black counts down; a target past 1..24 is off. White on 22 with a 5
    // reaches 27, which is off.
    const std::int32_t sign = model.OwnWhite ? 1 : -1;
    auto target = [&](std::int32_t steps) {
        const std::int32_t t = hover + sign * steps;
        return t < 1 || t > 24 ? kOff : t;
    };
    const auto& d = model.Dice;
    // Without a double there are at most four hints: each die alone, and both dice as a
    // side-by-side pair at their sum.
    if (!model.IsDouble()) {
        if (c.Can1 && d[1]) SmallDice->ShowAt(0, target(d[1]), d[1], TSmalldices::Single);
        if (c.Can2 && d[2]) SmallDice->ShowAt(1, target(d[2]), d[2], TSmalldices::Single);
        if (c.CanBoth && d[1] && d[2]) {
            SmallDice->ShowAt(2, target(d[1] + d[2]), d[1], TSmalldices::PairLeft);
            SmallDice->ShowAt(3, target(d[1] + d[2]), d[2], TSmalldices::PairRight);
        }
        return;
    }
    // With a double every remaining die has the same value, so the maximum is that value.
    const std::int32_t die = std::max({d[1], d[2], d[3], d[4]});
    // Counts the dice still unused in slots 1..4.
    const std::int32_t left = static_cast<std::int32_t>(std::count_if(d.begin() + 1, d.end(), [](std::int32_t v) { return v != 0; }));
    // Flag k covers k dice. With 3-3 and two dice left, Can1 and CanBoth can show targets 3 and 6
    // away.
    const bool flags[4] = {c.Can1, c.CanBoth, c.Can3, c.Can4};
    for (std::int32_t k = 1; k <= 4; ++k)
        if (flags[k - 1] && left >= k) SmallDice->ShowAt(static_cast<std::size_t>(k - 1), target(k * die), die, TSmalldices::Single);
}
