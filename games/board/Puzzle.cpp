/*
 * Runs the two-field bubble shooter screen. The PuzzleModel field decides where bubbles land,
 * which ones pop or fall, and when garbage appears. Puzzle::TScreen turns that field's hooks into
 * work on its sprites: a TBobble for each cell, a TNewbobble for the shot in flight and a line
 * sprite. TCanon draws a launcher and gives the point a shot starts from. TPuzzle builds
 * everything from layout entries and turns keys into aiming and firing on field 1. It also runs
 * the shot clock, sends shots to the table and applies the table's level, pause, shot,
 * placed-garbage and result messages to the fields.
 */
#include "games/board/Puzzle.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfx.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <optional>

using namespace PuzzleModel;
namespace vk = platform::vk;

namespace {

// Section name for every layout entry and label this screen reads.
constexpr const char* kSection = "Puzzle";
// Z orders: bubbles, the line, the shot, the launchers, labels and buttons, the pause
// picture (the level dialog stands over them all).
constexpr std::int32_t kBubbleZ = 1, kLineZ = 2, kShotZ = 3, kLauncherZ = 4, kLabelZ = 10, kPauseZ = 20;
// The offline table's answers come from the main loop, never inside the call that sent.
constexpr std::int32_t kTestDeliveryMs = 20;
// Alpha level given to every bubble when it is built and set again after each animation and colour
// change.
constexpr TAlphaLevel kBubbleAlpha = 25;
// The frame both launchers start on: straight up.
constexpr std::int32_t kStartFrame = 22;

}  // namespace

// ---- TBobble -----------------------------------------------------------------------------

TBobble::TBobble(TMygfx* parent, TMyimagelist& frames, Puzzle::TScreen* field, TPuzzle& game)
    : TMyimagelist(parent, 0, 0, frames), Field(field), Game(game) {
    Transparent = true;
    SetZOrder(kBubbleZ);
    SetAlphaLevel(kBubbleAlpha);
    FrameInterval = TPuzzle::BubbleFrameMs;
    // The move timer runs only while the bubble falls; SetSpeeds changes its interval when the
    // level changes.
    MoveTimer = new TMyTimer;
    MoveTimer->SetInterval(game.MoveMs());
    MoveTimer->OnTimerCount = [this](TMyTimer*, std::int32_t ticks) { Move(ticks); };
    // A bubble on a field reports the end of its animation to the model, which decides what the
    // cell does next. A bubble with no field, such as the next-bubble preview, just shows its
    // colour again.
    OnAnimationEnd = [this](TMyimagelist*) {
        SetAlphaLevel(kBubbleAlpha);
        if (Field && Row >= 0)
            Field->Model.AnimationEnded(Column, Row);
        else
            ShowColour();
    };
}

// The timer's callback captures this, so the timer is freed together with the bubble.
TBobble::~TBobble() { FreeObject(MoveTimer); }

// Only a bubble that belongs to a field is moved to its cell, and its clip is reset to the whole
// sprite; the preview keeps the position it was given. Colour selects the frame, clamped to
// 0..FrameCount().
void TBobble::ShowColour() {
    if (Field && Row >= 0) {
        const TPoint p = Field->Model.Geometry.Cell(Column, Row);
        SetPosition(p.X, p.Y);
        SetClipRect({0, 0, Width(), Height()});
    }
    SetAlphaLevel(kBubbleAlpha);
    ShowFrame(std::clamp(Colour, 0, FrameCount()));
}

// Uses the game's current frame speed; both ends are raised to at least 1, so frame 0 is never
// part of an animation.
void TBobble::Play(std::int32_t first, std::int32_t last) {
    FrameInterval = Game.FrameMs();
    Animate(std::max(1, first), std::max(1, last), 1);
}

// The position is saved so EndFall can put the sprite back on its cell, where it is reused for
// whatever bubble takes the cell next.
void TBobble::StartFall() {
    falling_ = true;
    Saved = {Left(), Top()};
    MoveTimer->SetEnabled(true);
}

// Safe to call more than once; only the first call after StartFall restores the sprite and tells
// the model the fall is over.
void TBobble::EndFall() {
    if (!falling_) return;
    falling_ = false;
    MoveTimer->SetEnabled(false);
    SetPosition(Saved.X, Saved.Y);
    SetClipRect({0, 0, Width(), Height()});
    if (Field && Row >= 0) Field->Model.FallEnded(Column, Row);
}

// Moves down kFallPixels for every elapsed tick, counting at least one, so a late timer catches
// up. The fall ends when the game stops running or the top reaches Bottom. Example: Bottom 400,
// top 390, height 32 clips the sprite to its upper 10 pixels.
void TBobble::Move(std::int32_t ticks) {
    if (!falling_ || !Field) {
        MoveTimer->SetEnabled(false);
        return;
    }
    const std::int32_t bottom = Field->Model.Geometry.Bottom;
    const std::int32_t top = Top() + kFallPixels * std::max(1, ticks);
    if (!Game.Running || top >= bottom) {
        EndFall();
        return;
    }
    SetPosition(Left(), top);
    SetClipRect({0, 0, Width(), std::min(Height(), bottom - top)});
}

// ---- TNewbobble --------------------------------------------------------------------------

TNewbobble::TNewbobble(TMygfx* parent, TMyimagelist& frames, Puzzle::TScreen* field, TPuzzle& game)
    : TBobble(parent, frames, field, game) {
    // Drawn above the field's bubbles and the line.
    SetZOrder(kShotZ);
    // The grow frames end on the full bubble; the flight goes on.
    OnAnimationEnd = [this](TMyimagelist*) { ShowFrame(std::clamp(Colour, 0, FrameCount())); };
}

// A shot still in flight is settled first, so its landing reaches the model before the new flight
// starts.
void TNewbobble::Launch(TPoint start, std::int32_t aim, std::int32_t column, std::int32_t row, std::int32_t colour) {
    if (flying_) Settle();
    const TGeometry& g = Field->Model.Geometry;
    flight_.Start(start, aim, column, row);
    pathLength_ = TFlight::Length(g, start, aim, column, row);
    Colour = colour;
    flying_ = true;
    Field->Model.SetShotFlying(true);
    SetPosition(start.X, start.Y);
    SetClipRect({0, 0, Width(), Height()});
    Show();
    // Only the player's own field makes the launch sound; the opponent's shots are silent.
    if (Field->Model.Own) Game.PlaySound("in.wav");
    MoveTimer->SetInterval(Game.MoveMs());
    MoveTimer->SetEnabled(true);
    // Spreads the eight grow frames over the flight. Example: pathLength_ 40 at 10 ms per move
    // gives 50 ms per frame, 400 ms in all. A zero or negative result falls back to 70 ms, and
    // large values are capped.
    const std::int64_t interval = std::int64_t(pathLength_) * Game.MoveMs() / 8;
    FrameInterval = interval > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(interval, 100000)) : 70;
    Animate(Game.GrowFrame(colour, 1), Game.GrowFrame(colour, 8), 1);
}

// Steps the flight once per elapsed tick and settles as soon as Step reports the landing. The
// sprite moves only after all of this call's steps are done.
void TNewbobble::Move(std::int32_t ticks) {
    if (!flying_) {
        MoveTimer->SetEnabled(false);
        return;
    }
    if (!Game.Running) {
        Settle();
        return;
    }
    const TGeometry& g = Field->Model.Geometry;
    for (std::int32_t n = 0; n < std::max(1, ticks); ++n)
        if (flight_.Step(g)) {
            Settle();
            return;
        }
    SetPosition(flight_.Mover().X, flight_.Mover().Y);
}

// Safe to call more than once. The sprite hides, and Place hands the landing cell and colour to
// the model, whose hooks then show the bubble in that cell's sprite.
void TNewbobble::Settle() {
    if (!flying_) return;
    flying_ = false;
    FinishAnimation();
    Hide();
    MoveTimer->SetEnabled(false);
    Field->Model.Place(flight_.Column(), flight_.Row(), Colour);
}

// ---- TCanon ------------------------------------------------------------------------------

TCanon::TCanon(TMygfx* parent, std::int32_t left, std::int32_t top) : TMyimagelist(parent, left, top) {}
// Builds a launcher that draws with another launcher's frames.
TCanon::TCanon(TMygfx* parent, std::int32_t left, std::int32_t top, TCanon& source)
    : TMyimagelist(parent, left, top, source) {}

// Only a launcher that shares nothing loads the "can" frames. The place's width and height are
// taken from the frames, because StartPoint needs them.
TCanon* TCanon::Create(TMygfx* parent, const TLauncher& place, TCanon* shareWith) {
    TCanon* canon = shareWith ? new TCanon(parent, place.Left, place.Top, *shareWith)
                              : new TCanon(parent, place.Left, place.Top);
    if (!shareWith) canon->AddSequence(GameKey(TPuzzle::Number, "can"));
    canon->Transparent = true;
    canon->Place = place;
    canon->Place.Width = canon->Width();
    canon->Place.Height = canon->Height();
    canon->SetZOrder(kLauncherZ);
    return canon;
}

// Bubble size used by Start to work out where a shot leaves the launcher.
void TCanon::SetBubbleSize(std::int32_t w, std::int32_t h) {
    w_ = w;
    h_ = h;
}

TPoint TCanon::Start(std::int32_t frame) const { return StartPoint(Place, w_, h_, frame); }

// ---- Puzzle::TScreen ---------------------------------------------------------------------

namespace Puzzle {

// Only board 1 of a game being played is Own. It draws colours from the game's generator, and its
// Send hook reaches the table; board 2 only shows what messages report.
TScreen::TScreen(TPuzzle& game, std::int32_t board, const TGeometry& geometry) : Game(game), Board(board) {
    Model.Geometry = geometry;
    Model.Own = board == 1 && !game.IsPreview();
    if (Model.Own) Model.Random = &game.Random;
    TFieldHooks& hooks = Model.Hooks;
    hooks.Animate = [this](std::int32_t c, std::int32_t r, TAnimation a) { Animate(c, r, a); };
    hooks.Fall = [this](std::int32_t c, std::int32_t r) {
        if (TBobble* b = Cell(c, r)) b->StartFall();
    };
    hooks.Show = [this](std::int32_t c, std::int32_t r) {
        TBobble* b = Cell(c, r);
        if (!b) return;
        // A bubble still falling when its cell is taken again comes back first.
        if (b->Falling()) b->EndFall();
        b->Colour = Model.At(c, r).Colour;
        b->StopAnimation();
        b->ShowColour();
    };
    hooks.Sound = [this](const std::string& name) { Game.PlaySound(name); };
    hooks.Send = [this](const std::string& payload) {
        if (Model.Own) Game.Send(payload);
    };
    hooks.Rest = [this] { Game.FieldRests(Board); };

    // One sprite per cell, stored at row * kColumns + column; rows shorter than kColumns leave
    // their last slots empty.
    for (std::int32_t r = 0; r < kRows; ++r)
        for (std::int32_t c = 0; c < ColumnsIn(r); ++c) {
            auto* b = new TBobble(game.Screen, *game.Frames, this, game);
            b->Column = c;
            b->Row = r;
            b->ShowColour();
            b->Show();
            Cells[static_cast<std::size_t>(r * kColumns + c)] = b;
        }
    Shot = new TNewbobble(game.Screen, *game.Frames, this, game);
    Line = TMyimagelist::Create(game.Screen, geometry.Left, geometry.Top + geometry.Line);
    Line->AddSequence(GameKey(TPuzzle::Number, "line"));
    Line->Transparent = true;
    Line->SetZOrder(kLineZ);
    Line->FrameInterval = TPuzzle::LineFrameMs;
    // The line animates only if its frames were found.
    if (Line->FrameCount() > 0) {
        Line->Show();
        Line->Animate(0, 0, 0);
    }
}

TScreen::~TScreen() {
    FreeObject(Line);
    FreeObject(Shot);
    for (TBobble*& b : Cells) FreeObject(b);
}

// Null for any cell outside ValidCell, so callers can skip hooks aimed at cells that do not exist.
TBobble* TScreen::Cell(std::int32_t column, std::int32_t row) const {
    return ValidCell(column, row) ? Cells[static_cast<std::size_t>(row * kColumns + column)] : nullptr;
}

// A falling sprite is first put back on its cell. Flash cycles frames 1..kColours. Other
// animations play their loaded sequence; without one, the colour frame alone plays, so the
// animation still ends and the model still hears of it.
void TScreen::Animate(std::int32_t column, std::int32_t row, TAnimation animation) {
    TBobble* b = Cell(column, row);
    if (!b) return;
    if (b->Falling()) b->EndFall();
    b->Colour = Model.At(column, row).Colour;
    b->ShowColour();
    if (animation == TAnimation::Flash) {
        b->Play(1, kColours);
        return;
    }
    const TFrameSpan span = Game.Sequence(animation);
    if (span.First > 0)
        b->Play(span.First, span.Last);
    else
        b->Play(std::max(1, b->Colour), std::max(1, b->Colour));
}

void TScreen::StopAll() {
    // The shot is settled first, because its landing may start animations that the passes below
    // must end.
    if (Shot->Flying()) Shot->Settle();
    // Ending one animation may start another (garbage waiting for the field to rest).
    for (std::int32_t round = 0; round < 8 && Model.Moving() > 0; ++round)
        for (std::int32_t r = 0; r < kRows; ++r)
            for (std::int32_t c = 0; c < ColumnsIn(r); ++c) {
                TBobble* b = Cell(c, r);
                const TState state = Model.At(c, r).State;
                // A falling bubble is put back at once.
                if (state == TState::Falling) {
                    b->EndFall();
                } else if (state == TState::Animating) {
                    // A cell the model counts as animating whose sprite has no animation running
                    // is reported to the model directly; otherwise Moving() would never reach
                    // zero.
                    if (b->IsAnimating())
                        b->FinishAnimation();
                    else
                        Model.AnimationEnded(c, r);
                }
            }
    if (Shot->Flying()) Shot->Settle();
}

// Empties the model and its queue, then shows every cell as colour 0 with no animation.
void TScreen::Clear() {
    Model.Clear();
    Model.Queue.clear();
    for (TBobble* b : Cells)
        if (b) {
            b->StopAnimation();
            b->Colour = 0;
            b->ShowColour();
        }
    Shot->Hide();
}

// Called by SetLevel so falls, animations and the shot follow the level's speeds.
void TScreen::SetSpeeds(std::int32_t moveMs, std::int32_t frameMs) {
    for (TBobble* b : Cells)
        if (b) {
            b->MoveTimer->SetInterval(moveMs);
            b->FrameInterval = frameMs;
        }
    Shot->MoveTimer->SetInterval(moveMs);
}

}  // namespace Puzzle

// ---- TPuzzle -----------------------------------------------------------------------------

TPuzzle::TPuzzle(const TGameParams& params)
    : TArcadeGame(params, Number, {LevelDialogLeft, LevelDialogTop, LevelButtonTops}) {}

// The form's key handlers are cleared because their callbacks capture this.
TPuzzle::~TPuzzle() {
    FreeObject(Keys);
    if (Form) {
        Form->OnKeyDown = nullptr;
        Form->OnKeyUp = nullptr;
    }
    FreeObject(ClockTimer);
    for (auto& f : Fields) f.reset();
    for (TCanon*& c : Launchers) FreeObject(c);
    FreeObject(NextBubble);
    FreeObject(Countdown);
    FreeObject(PausePicture);
    FreeObject(PauseButton);
    FreeObject(CloseButton);
    for (TText* text : {LevelText, LevelValue, NameText, OpponentText, NameScore, OpponentScore}) FreeObject(text);
    FreeObject(Clock);
    FreeObject(Frames);
}

// Boards 1 and 2 only; any other number gives null.
Puzzle::TScreen* TPuzzle::Field(std::int32_t board) const {
    return board == 1 || board == 2 ? Fields[static_cast<std::size_t>(board - 1)].get() : nullptr;
}

TCanon* TPuzzle::Launcher(std::int32_t board) const {
    return board == 1 || board == 2 ? Launchers[static_cast<std::size_t>(board - 1)] : nullptr;
}

bool TPuzzle::ClockRunning() const { return ClockTimer && ClockTimer->GetEnabled(); }

// Pop, Blast and Appear map to the "out", "bomb" and "in" sequences loaded in BuildFrames. An
// empty span means the sequence is missing, and Animate then plays the colour frame.
TFrameSpan TPuzzle::Sequence(TAnimation animation) const {
    switch (animation) {
        case TAnimation::Pop: return sequences_[0];
        case TAnimation::Blast: return sequences_[1];
        case TAnimation::Appear: return sequences_[2];
        default: return {};
    }
}

// Loads the eight bubble frames and takes the sprite size from the first one, at least 1 by 1.
void TPuzzle::BuildFrames() {
    Frames = TMyimagelist::Create(Screen, 0, 0);
    Frames->Hide();
    Frames->Transparent = true;
    for (std::int32_t n = 1; n <= 8; ++n) Frames->AddFrameNamed(GameKey(Number, "bobble" + std::to_string(n)));
    if (TMybitmap* first = Frames->GetFrame(0)) {
        first->EnsureLoaded();
        w_ = std::max(1, first->Width());
        h_ = std::max(1, first->Height());
    }
    // Eight growing frames of each bubble, from a small one in the middle to nearly whole.
    const std::int32_t d = w_ / 14;
    for (std::int32_t base = 0; base < 8; ++base) {
        TMybitmap* source = Frames->GetFrame(base);
        if (source) source->EnsureLoaded();
        for (std::int32_t k = 1; k <= 8; ++k) {
            BitmapRef grown = TMybitmap::Create(w_, h_);
            const std::int32_t c = std::clamp(w_ - 5 * d - k * d, 0, w_ - 1);
            const std::int32_t ch = std::clamp(c, 0, h_ - 1);
            if (source)
                source->StretchDrawTo({0, 0, source->Width(), source->Height()},
                                      {c / 2, ch / 2, c / 2 + (w_ - c), ch / 2 + (h_ - ch)}, *grown, true);
            // The grown frames follow the eight base frames, eight for each base colour in order.
            Frames->Frames().Add(std::move(grown));
        }
    }
    // Each sequence's first and last frame index is recorded; a sequence with no frames leaves its
    // span empty.
    const char* names[] = {"out", "bomb", "in"};
    for (std::size_t i = 0; i < 3; ++i) {
        const TFrameRange range = Frames->AddSequence(GameKey(Number, names[i]));
        if (range.Added > 0) sequences_[i] = {range.First, range.First + range.Added - 1};
    }
}

// Field and launcher positions come from the "Screen"/"Screen2" and "Canon"/"Canon2" entries; both
// fields share one line offset and one bottom.
void TPuzzle::BuildGameScreen() {
    const bool playing = !IsPreview();
    Level = ChosenLevel = 1;
    NoteOpponent();
    BuildFrames();

    const std::int32_t line = LayoutInt(GetLayoutEntry(kSection, "line"), 0);
    const std::int32_t bottom = Screen->Height() - BottomMargin;
    for (std::int32_t b = 1; b <= 2; ++b) {
        TLayoutEntry at(kSection, b == 1 ? "Screen" : "Screen2");
        TGeometry g;
        g.Left = at.NextInt(0);
        g.Top = at.NextInt(0);
        g.W = w_;
        g.H = h_;
        g.Bottom = bottom;
        g.Line = line;
        Fields[static_cast<std::size_t>(b - 1)] = std::make_unique<Puzzle::TScreen>(*this, b, g);
        TLayoutEntry canon(kSection, b == 1 ? "Canon" : "Canon2");
        TLauncher place;
        place.Left = canon.NextInt(0);
        place.Top = canon.NextInt(0);
        place.Radius = canon.NextInt(0);
        place.Offset = canon.NextInt(0);
        // The second launcher shares the first one's frames.
        TCanon* launcher = TCanon::Create(Screen, place, b == 1 ? nullptr : Launchers[0]);
        launcher->SetBubbleSize(w_, h_);
        launcher->ShowFrame(std::min(kStartFrame, launcher->FrameCount()));
        launcher->Show();
        Launchers[static_cast<std::size_t>(b - 1)] = launcher;
    }

    TLayoutEntry progress(kSection, "Progress");
    const std::int32_t clockLeft = progress.NextInt(0), clockTop = progress.NextInt(0);
    Clock = new TProgress(Screen, clockLeft, clockTop, GameKey(Number, "column"), TProgress::GrowUp);
    Clock->Max = kClockFull;
    Clock->SetZOrder(kLabelZ);
    Clock->Show();
    Clock->SetPosition(kClockFull);
    // The clock's timer reports how many intervals have passed; ClockTick turns them into time off
    // the shot clock.
    ClockTimer = new TMyTimer;
    ClockTimer->SetInterval(ClockInterval(1));
    ClockTimer->OnTimerCount = [this](TMyTimer*, std::int32_t count) { ClockTick(count); };

    const auto label = [this](const char* key) { return Label(kSection, key, kLabelZ); };
    LevelText = label("Leveltext");
    LevelValue = label("Levelvalue");
    NameText = label("Name");
    OpponentText = label("Opponent");
    NameScore = label("Namescore");
    OpponentScore = label("Opponentscore");
    // When playing from seat 1 or 2, the left label shows that seat and the right one shows the
    // other seat (3 - PlayerNo). When watching, or with any other seat, seat 1 is on the left and
    // seat 2 on the right.
    const TBasePlayer* mine = GetPlayer(IsPreview() || PlayerNo < 1 || PlayerNo > 2 ? 1 : PlayerNo);
    const TBasePlayer* other = GetPlayer(IsPreview() || PlayerNo < 1 || PlayerNo > 2 ? 2 : 3 - PlayerNo);
    NameText->SetText(mine ? mine->Name : std::string());
    OpponentText->SetText(other ? other->Name : std::string());
    NameScore->SetText("0");
    OpponentScore->SetText("0");
    LevelValue->SetText("1");

    TLayoutEntry preview(kSection, "Preview");
    const std::int32_t previewLeft = preview.NextInt(0), previewTop = preview.NextInt(0);
    NextBubble = new TBobble(Screen, *Frames, nullptr, *this);
    NextBubble->SetPosition(previewLeft, previewTop);
    NextBubble->SetZOrder(kLabelZ);

    MakeMinimizeButton(kSection);
    CloseButton = new TRollover(Screen, kSection, "Close", "", [this](TMyObject*) { LeaveGame(); }, Number);
    CloseButton->Show();
    PauseButton = new TRollover(Screen, kSection, "Pause", "", [this](TMyObject*) { PauseClick(); }, Number);
    if (playing) PauseButton->Show();

    PausePicture = TMyimagelist::Create(Screen, 0, 0);
    PausePicture->AddFrameNamed(GameKey(Number, "Pause"));
    PausePicture->Transparent = true;
    PausePicture->FrameInterval = PauseFadeMs;
    PausePicture->SetZOrder(kPauseZ);
    // The pause picture is centred on field 1.
    PausePicture->ShowFrame(1);
    {
        const TGeometry& g = Fields[0]->Model.Geometry;
        PausePicture->SetPosition(g.Left + (g.Width() - PausePicture->Width()) / 2,
                                  g.Top + (g.Height() - PausePicture->Height()) / 2);
    }
    PausePicture->Hide();
    Countdown = new TCountdown(Screen, kSection, "Countdown", [this](TMyObject*) { EndPause(); }, "");
    Countdown->StopAndHide();

    LastShot = GetMilliseconds();
    Running = false;
    // The first colour comes from the table's seed, so both sides start from the same sequence.
    Random.Seed(static_cast<std::uint32_t>(Seed));
    NextColour = Random.FirstColour();
    PausesLeft = kPausesPerTable;
    ShowNext();
    // Only a player gets the preview bubble and the keys; a watcher sees the fields only.
    if (playing) {
        NextBubble->Show();
        Form->OnKeyDown = [this](TForm*, std::uint16_t& key, std::uint32_t shift) { KeyDown(key, shift); };
        Keys = new TKeyhandler(Form, KeyRepeatMs);
        Keys->FirstDelay = KeyFirstDelay;
    }
    SetLevel(1);
    AskLevel();
}

// Hides or shows the preview and the pause button around the level dialog.
void TPuzzle::ShowControls(bool on) {
    // The window's own minimise and close buttons stay: a player may leave before choosing.
    if (on) {
        NextBubble->Show();
        // The pause button comes back only while pauses are left.
        if (PausesLeft > 0) PauseButton->Show();
    } else {
        NextBubble->Hide();
        PauseButton->Hide();
    }
}

void TPuzzle::ShowNext() {
    if (!NextBubble) return;
    NextBubble->Colour = NextColour;
    NextBubble->ShowColour();
}

// Spreads the level's timings to the clock, both fields and the preview.
void TPuzzle::SetLevel(std::int32_t level) {
    Level = level;
    if (LevelValue) LevelValue->SetText(std::to_string(level));
    if (ClockTimer) ClockTimer->SetInterval(ClockInterval(level));
    moveMs_ = MoveInterval(level);
    frameMs_ = FrameInterval(level);
    for (auto& f : Fields)
        if (f) f->SetSpeeds(moveMs_, frameMs_);
    if (NextBubble) NextBubble->FrameInterval = frameMs_;
}

// ---- Shots and the clock -------------------------------------------------------------------

void TPuzzle::Turn(std::int32_t step) {
    // Only field 1's launcher turns, and it stops at frames 1 and FrameCount().
    TCanon* launcher = Launchers[0];
    if (!Running || !launcher || launcher->FrameCount() == 0) return;
    launcher->ShowFrame(std::clamp(launcher->Frame() + step, 1, launcher->FrameCount()));
}

// A shot is refused while one is still flying, while any bubble moves, or within kShotGapMs of the
// last shot.
void TPuzzle::Fire() {
    if (IsPreview() || !Running) return;
    Puzzle::TScreen& field = *Fields[0];
    if (field.Shot->Flying() || field.Model.Moving() > 0) return;
    const std::int64_t now = GetMilliseconds();
    if (now - LastShot < kShotGapMs) return;
    LastShot = now;
    StopClock();
    const std::int32_t frame = std::clamp(Launchers[0]->Frame(), 1, kAims);
    const TPoint start = Launchers[0]->Start(frame);
    const TShot shot = field.Model.Plan(start, frame, NextColour);
    // A shot that would lose is never launched: the field flashes, play stops, and the table is
    // told.
    if (shot.Loses) {
        field.Model.FlashAll();
        Running = false;
        field.Model.Running = false;
        Send(Bytes(Lost));
        return;
    }
    field.Shot->Launch(start, shot.Aim, shot.Landing.Column, shot.Landing.Row, shot.Colour);
    // Using a bomb spends one credit, and the remaining credit is passed to the draw of the next
    // colour.
    if (shot.Colour == kBomb && field.Model.Credit > 0) --field.Model.Credit;
    // Four bytes follow the code: colour, aim, landing column and landing row; Shot on the other
    // side reads them in that order.
    Send(Bytes(ShotCode, {shot.Colour, shot.Aim, shot.Landing.Column, shot.Landing.Row}));
    NextColour = Random.NextColour(field.Model.Credit);
    ShowNext();
}

// Turning the timer off and on again restarts its interval count, so a refill starts a full
// interval.
void TPuzzle::StartClock(bool refill) {
    if (IsPreview() || !ClockTimer) return;
    if (refill) {
        ShotClock.Refill();
        Clock->SetPosition(ShotClock.Value);
    }
    ClockTimer->SetEnabled(false);
    ClockTimer->SetEnabled(true);
}

void TPuzzle::StopClock() {
    if (ClockTimer) ClockTimer->SetEnabled(false);
}

// CallGuard is kept for the whole tick, including the forced shot.
void TPuzzle::ClockTick(std::int32_t intervals) {
    if (!Running || IsPreview()) return;
    CallGuard guard(*this);
    const bool out = ShotClock.Elapse(intervals);
    Clock->SetPosition(ShotClock.Value);
    if (!out) return;
    // Time is up: whatever still moves stops, and the shot goes as it is aimed.
    Fields[0]->StopAll();
    Fire();
}

// The clock is refilled only for the player's own field, and only once no shot is flying. It
// restarts only if play is running.
void TPuzzle::FieldRests(std::int32_t board) {
    if (board != 1 || IsPreview() || Fields[0]->Shot->Flying()) return;
    ShotClock.Refill();
    if (Clock) Clock->SetPosition(ShotClock.Value);
    if (Running) StartClock(false);
}

// ---- Keys ----------------------------------------------------------------------------------

void TPuzzle::KeyDown(std::uint16_t& key, std::uint32_t shift) {
    // Keys do nothing while watching, while the game is being released or while play has stopped.
    if (IsPreview() || ReleaseRequested() || !Running) return;
    CallGuard guard(*this);
    // Keys that LobbyRoomKey takes are not used for aiming.
    if (LobbyRoomKey(key, shift)) return;
    switch (key) {
        case vk::Left: Turn(-1); break;
        case vk::Right: Turn(1); break;
        case vk::Space:
        case vk::Up: Fire(); break;
        default: break;
    }
}

// ---- Sending -------------------------------------------------------------------------------

void TPuzzle::StartTestGame() {
    TBaseGame::StartTestGame();
    // A test table is made once, and only for a player; its seed is the game's own.
    if (IsPreview() || TestTable) return;
    TestTable = std::make_unique<TPuzzleTable>(Matchlength, static_cast<std::uint32_t>(Seed));
    RunTestTable(*TestTable, kTestDeliveryMs);
}

// ---- Messages ------------------------------------------------------------------------------

void TPuzzle::MessageArrives() {
    // A watched table's pause lasts until the next word from the table.
    if (IsPreview() && paused_) EndPause();
}

// Codes not listed below make the game leave the table.
void TPuzzle::HandleMessage(std::uint8_t code, std::string_view rest) {
    const bool playing = !IsPreview();
    const bool live = Running || paused_;
    switch (code) {
        case LevelCode: {
            const std::int32_t level = ByteAt(rest, 0);
            // A level outside 1..9, or one that arrives when play is neither running nor paused,
            // is ignored.
            if (live && level >= 1 && level <= 9) SetLevel(level);
            return;
        }
        case PauseCode:
            if (Running) BeginPause();
            return;
        case Ready:
            StartGame();
            return;
        case ShotCode:
        case PlacedCode: {
            // A player receives only the opponent's moves, which go to board 2. A watcher's
            // messages carry the board number first; anything other than 1 or 2 is dropped.
            if (!live) return;
            std::int32_t board = 2;
            if (!playing) {
                board = ByteAt(rest, 0);
                if (board != 1 && board != 2) return;
                rest = rest.substr(1);
            }
            if (code == ShotCode)
                Shot(board, rest);
            else
                Placed(board, rest);
            return;
        }
        case FallenCode: {
            const std::int32_t colour = ByteAt(rest, 0);
            if (live && playing && ValidGarbage(colour)) Fields[0]->Model.AddGarbage(colour);
            return;
        }
        default:
            // Nothing this game knows: the table is left.
            LeaveGame();
            return;
    }
}

// Needs four bytes: colour, aim, column and row; any invalid value drops the whole message.
void TPuzzle::Shot(std::int32_t board, std::string_view rest) {
    if (rest.size() < 4) return;
    const std::int32_t colour = ByteAt(rest, 0), aim = ByteAt(rest, 1), column = ByteAt(rest, 2), row = ByteAt(rest, 3);
    if (!ValidColour(colour) || !ValidAim(aim) || !ValidCell(column, row)) return;
    TCanon* launcher = Launcher(board);
    Puzzle::TScreen* field = Field(board);
    const std::int32_t frame = std::clamp(FrameOfAim(aim), 1, std::max(1, launcher->FrameCount()));
    launcher->ShowFrame(frame);
    // The field is brought to rest first, so the new shot lands on the state the sender fired
    // into.
    field->StopAll();
    field->Shot->Launch(launcher->Start(frame), aim, column, row, colour);
}

// Needs three bytes: colour, column and row, which the model shows as garbage appearing.
void TPuzzle::Placed(std::int32_t board, std::string_view rest) {
    if (rest.size() < 3) return;
    const std::int32_t colour = ByteAt(rest, 0), column = ByteAt(rest, 1), row = ByteAt(rest, 2);
    if (!ValidGarbage(colour) || !ValidCell(column, row)) return;
    Field(board)->Model.Appear(column, row, colour);
}

// EndPause sets Running to true, so Running is cleared again after it; otherwise the old game
// could still act while the fields are cleared.
void TPuzzle::StartGame() {
    const bool playing = !IsPreview();
    // Nothing that ends now may count for the game before.
    Running = false;
    Fields[0]->Model.Running = false;
    if (playing && Keys) Keys->ClearKeys();
    if (paused_) EndPause();
    Running = false;
    for (auto& f : Fields) {
        f->StopAll();
        f->Clear();
    }
    Fields[0]->Model.Credit = 0;
    SetLevel(1);
    // The gap between shots counts from the start of the game.
    LastShot = GetMilliseconds();
    Running = true;
    // Only a player's own field runs the model; a watcher's fields only follow messages.
    Fields[0]->Model.Running = playing;
    if (!playing) return;
    CloseMsgform(WaitBox);
    if (LevelDialogShown()) {
        LevelDialog->Hide();
        ShowControls(true);
    }
    StartClock(true);
    if (PausesLeft > 0) PauseButton->Show();
}

// The scores arrive as value plus one and are read back as at least 0; for example, bytes 3 and 1
// show as 2 and 0. A watcher's lost result carries the board number first.
void TPuzzle::GameResult(bool won, std::string_view rest) {
    const bool playing = !IsPreview();
    std::int32_t board = 1;
    if (!playing && !won) {
        board = ByteAt(rest, 0);
        rest = rest.substr(std::min<std::size_t>(1, rest.size()));
    }
    // Without its three numbers it is no result.
    if (rest.size() < 3) return;
    std::int32_t s1 = std::max(0, ByteAt(rest, 0) - 1), s2 = std::max(0, ByteAt(rest, 1) - 1);
    const std::int32_t n = ByteAt(rest, 2);
    // For a result about board 2 the two scores swap, so the left label still shows board 1.
    if (board != 1) std::swap(s1, s2);
    // The next game's seed; a text that is no number keeps the one there is.
    if (const std::optional<std::int64_t> seed = ArcadeMessages::SeedOf<std::int64_t>(rest.substr(3)))
        Random.Seed(static_cast<std::uint32_t>(*seed));
    NameScore->SetText(std::to_string(s1));
    OpponentScore->SetText(std::to_string(s2));
    if (!playing) return;
    if (paused_) EndPause();
    Running = false;
    Fields[0]->Model.Running = false;
    StopClock();
    NextColour = Random.FirstColour();
    ShowNext();
    const std::string text = FillPlaceholders(std::to_string(s1) + "," + std::to_string(s2) + "," + std::to_string(n),
                                              Text(won ? "wingametext" : "Losegametext"));
    ShowResult(text);
}

// ---- Pause ---------------------------------------------------------------------------------

void TPuzzle::PauseClick() {
    // Pausing needs pauses left and the button on show; the click uses one pause and tells the
    // table.
    if (IsPreview() || !Running || paused_ || PausesLeft <= 0 || !PauseButton->Visible()) return;
    Send(Bytes(PauseCode));
    --PausesLeft;
    BeginPause();
}

// Safe to call more than once. Shots in flight land before play stops, so their places are
// settled. Only a player gets the countdown, and when it ends it calls EndPause.
void TPuzzle::BeginPause() {
    if (paused_) return;
    paused_ = true;
    PauseButton->Hide();
    PausePicture->Show();
    PausePicture->FadeIn(1);
    Running = false;
    Fields[0]->Model.Running = false;
    StopClock();
    if (!IsPreview()) {
        Countdown->Start(kPauseSeconds, 0);
        Countdown->Show();
    }
    for (auto& f : Fields)
        if (f->Shot->Flying()) f->Shot->Settle();
}

// A watcher only resumes showing; a player's model and clock resume too, and the clock keeps the
// time it had left.
void TPuzzle::EndPause() {
    if (!paused_) return;
    paused_ = false;
    Countdown->StopAndHide();
    PausePicture->StopAnimation();
    PausePicture->Hide();
    Running = true;
    if (IsPreview()) return;
    Fields[0]->Model.Running = true;
    if (PausesLeft > 0) PauseButton->Show();
    StartClock(false);
}

// ---- Leaving -------------------------------------------------------------------------------

void TPuzzle::LeaveGame() {
    // Leaving happens only once. A player tells the table, ends a pause and stops play before the
    // base class leaves.
    if (ReleaseRequested()) return;
    StopTestTable();
    if (!IsPreview()) {
        Send(Bytes(Leave));
        EndPause();
        StopClock();
        Running = false;
        if (Fields[0]) Fields[0]->Model.Running = false;
        CloseMsgform(WaitBox);
    }
    TBaseGame::LeaveGame();
}
