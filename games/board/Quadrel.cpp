/*
 * Runs the client window of a two-well falling-block game. The own well is a TOwnWell played here
 * from keys and a tick timer; its hooks draw it, send its moves and run animations that block
 * until they are done. The opponent's well, and both wells when watching, are TMirrorWells that
 * BoardMessage rebuilds from incoming messages. Board 1 is always the well shown first. A pause is
 * a handshake: one side sends Pause, each side ticks its ready box, and a PauseReady 2 ends it.
 * Offline, a TQuadrelTable runs inside the client as the table.
 */
#include "games/board/Quadrel.h"

#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyApplication.h"
#include "gfx/MyGfx.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

using namespace QuadrelModel;
namespace vk = platform::vk;

namespace {

// Every layout entry of this screen is read from this section.
constexpr const char* kSection = "Tris";
// Z orders on the screen: the wells and pictures, the labels, the pause picture over my
// well, the ready box (the level dialog stands over them all).
constexpr std::int32_t kBoardZ = 10, kLabelZ = 20, kPauseZ = 30, kReadyZ = 40;
// The offline table's answers come from the main loop, never inside the call that sent.
constexpr std::int32_t kTestDeliveryMs = 30;

// The control a key steers.
std::optional<TControl> ControlOf(std::uint16_t key) {
    // Arrow keys and space steer the piece. Any other key gives none, so KeyDown and KeyUp drop
    // it.
    switch (key) {
        case vk::Down: return KeyDown;
        case vk::Left: return KeyLeft;
        case vk::Right: return KeyRight;
        case vk::Up: return KeyRotate;
        case vk::Space: return KeyDrop;
        default: return std::nullopt;
    }
}

}  // namespace

// ---- TPause ------------------------------------------------------------------------------

TPause::TPause(TQuadrel& game) : Game(game) {
    // Centred over board 1: in a 256-pixel well, a 100-pixel picture starts 78 pixels in from the
    // well's left.
    Picture = TMyImage::CreateForGame(game.Screen, "pause", TQuadrel::Number);
    Picture->Transparent = true;
    const Quadrel::TPlayer* board = game.Board(1);
    Picture->SetPosition(board->BoardLeft + (board->BoardWidth - Picture->Width()) / 2,
                         board->BoardTop + (board->BoardHeight - Picture->Height()) / 2);
    Picture->SetZOrder(kPauseZ);
    Picture->Hide();
    Timer = new TMyTimer;
    Timer->SetInterval(Milliseconds);
    // The timer runs only after PauseClick restarts it. It sends PauseReady 2, which is what
    // HandleMessage ends a pause on, and only while the pause still holds.
    Timer->OnTimer = [this](TMyTimer* sender) {
        // Once: the pause has run its time, both sides go on.
        sender->SetEnabled(false);
        if (Paused) Game.Send(QuadrelModel::Bytes(QuadrelModel::PauseReady, {2}));
    };
}

TPause::~TPause() {
    FreeObject(Timer);
    FreeObject(Picture);
}

// ---- TQuadrel ----------------------------------------------------------------------------

TQuadrel::TQuadrel(const TGameParams& params)
    : TArcadeGame(params, Number, {LevelDialogLeft, LevelDialogTop, LevelButtonTops}) {}

// The key and deactivate handlers capture this, so they are removed first. The timers are freed
// before Own, which their handlers call. Each board's images are freed and set to null because the
// player objects are not freed here, and DrawWell and DrawNext skip a player without images.
TQuadrel::~TQuadrel() {
    if (MyApplication && deactivateHooked_) MyApplication->RemoveDeactivateHandler(this);
    if (Form) {
        Form->OnKeyDown = nullptr;
        Form->OnKeyUp = nullptr;
    }
    FreeObject(TickTimer);
    FreeObject(PositionTimer);
    Pause.reset();
    Own.reset();
    FreeObject(Tiles);
    FreeObject(WeightFrames);
    FreeObject(ExplodeFrames);
    FreeObject(ReadyBox);
    FreeObject(PauseButton);
    FreeObject(QuitButton);
    for (TText* text : {PlayerName, Player2Name, PauseText, LevelLabel, Procent, LevelText, NextText, NextText2, Headline})
        FreeObject(text);
    FreeObject(Status1);
    FreeObject(Status2);
    for (std::int32_t b = 1; b <= 2; ++b)
        if (Quadrel::TPlayer* board = Board(b)) {
            FreeObject(board->WellImage);
            FreeObject(board->NextImage);
            board->WellImage = board->NextImage = nullptr;
        }
}

Quadrel::TPlayer* TQuadrel::Board(std::int32_t board) const {
    if (board != 1 && board != 2) return nullptr;
    const std::int32_t first = IsPreview() || PlayerNo < 1 || PlayerNo > 2 ? 1 : PlayerNo;
    return dynamic_cast<Quadrel::TPlayer*>(GetPlayer(board == 1 ? first : 3 - first));
}

// Board 1 reads the locally played well while there is one. Every other case reads the mirror, so
// Board(board) must exist.
const TWell& TQuadrel::BoardWell(std::int32_t board) const {
    if (board == 1 && Own) return Own->Well;
    return Board(board)->Mirror.Well;
}

// Level and lines come from the own well when playing, and from the counters that BoardMessage and
// LevelUp keep when watching.
std::int32_t TQuadrel::SharedLevel() const { return Own ? Own->Level : watchLevel_; }
std::int32_t TQuadrel::SharedLines() const { return Own ? Own->Lines : watchLines_; }
bool TQuadrel::TickRunning() const { return TickTimer && TickTimer->GetEnabled(); }
bool TQuadrel::PositionRunning() const { return PositionTimer && PositionTimer->GetEnabled(); }

// Builds every picture, label and timer, creates the own well only when playing, and then asks for
// the level. Board positions default to 10 when the layout entry lacks them.
void TQuadrel::BuildGameScreen() {
    const bool playing = !IsPreview();
    // Each pause costs 2 of the allowance, and EndPause shows the pause button again only while
    // more than 1 is left. An allowance of 4 therefore gives two pauses.
    Allowance = PauseAllowance;
    NoteOpponent();

    for (std::int32_t b = 1; b <= 2; ++b) {
        Quadrel::TPlayer* board = Board(b);
        if (!board) continue;
        TLayoutEntry at(kSection, "Player" + std::to_string(b));
        board->BoardLeft = at.NextInt(10);
        board->BoardTop = at.NextInt(10);
        board->WellImage = TMyImage::Create(Screen, board->BoardWidth, board->BoardHeight);
        board->WellImage->Transparent = true;
        board->WellImage->SetPosition(board->BoardLeft, board->BoardTop);
        board->WellImage->SetZOrder(kBoardZ);
        board->WellImage->Show();
        TLayoutEntry preview(kSection, "Preview" + std::to_string(b));
        const std::int32_t left = preview.NextInt(10), top = preview.NextInt(10);
        // At least 1 pixel each way, so the preview image is never empty.
        const std::int32_t width = std::max(1, preview.NextInt(10)), height = std::max(1, preview.NextInt(10));
        board->NextImage = TMyImage::Create(Screen, width, height);
        board->NextImage->Transparent = true;
        board->NextImage->SetPosition(left, top);
        board->NextImage->SetZOrder(kBoardZ);
        board->NextImage->Show();
        board->Mirror.Clear();
    }

    TLayoutEntry status(kSection, "Status");
    const std::int32_t statusLeft = status.NextInt(15), statusTop = status.NextInt(100);
    Status1 = TMyImage::CreateForGame(Screen, "Status", Number);
    Status2 = TMyImage::CreateForGame(Screen, "Status2", Number);
    // Both bars stand on one spot, and UpdateStatus clips each one to its side of the split.
    for (TMyImage* bar : {Status1, Status2}) {
        bar->SetPosition(statusLeft, statusTop);
        bar->SetZOrder(kBoardZ);
        bar->Show();
    }

    const auto label = [this](const char* key) { return Label(kSection, key, kLabelZ); };
    const Quadrel::TPlayer* mine = Board(1);
    const Quadrel::TPlayer* other = Board(2);
    Player2Name = label("Player2name");
    Player2Name->SetText(other ? other->Name : std::string());
    PlayerName = label("Playername");
    PlayerName->SetText(mine ? mine->Name : std::string());
    PauseText = label("Pausetext");
    PauseText->Hide();
    LevelLabel = label("Level");
    Procent = label("Procent");
    LevelText = label("Leveltext");
    NextText = label("Nexttext");
    NextText2 = label("Nexttext2");
    Headline = label("Headlinetext");

    // The ready box shows only during a pause. Ticking it tells the other side this side is ready.
    ReadyBox = new TCheck(Screen, kSection, "Ready", GameKey(Number, "Chekof") + "," + GameKey(Number, "Chekon"), {});
    ReadyBox->SetZOrder(kReadyZ);
    ReadyBox->Hide();
    ReadyBox->OnChange = [this](TMyObject*) { ReadyChanged(); };
    PauseButton = new TRollover(Screen, kSection, "Pause2", "", [this](TMyObject*) { PauseClick(); }, Number);
    if (playing) PauseButton->Show();
    QuitButton = new TRollover(Screen, kSection, "Quit", "", [this](TMyObject*) { LeaveGame(); }, Number);
    QuitButton->Show();
    MakeMinimizeButton(kSection);

    Tiles = TMyimagelist::Create(Screen, 0, 0);
    // Frame V - 1 holds tile V, which is how DrawCell and DrawNext read it.
    for (std::int32_t v = 1; v <= kKinds; ++v) Tiles->AddFrameNamed(GameKey(Number, "brick" + std::to_string(v)));
    Tiles->Hide();
    WeightFrames = TMyimagelist::Create(Screen, 0, 0);
    WeightFrames->AddSequence(GameKey(Number, "weight"));
    WeightFrames->Hide();
    ExplodeFrames = TMyimagelist::Create(Screen, 0, 0);
    ExplodeFrames->AddSequence(GameKey(Number, "explode"));
    ExplodeFrames->Hide();

    TickTimer = new TMyTimer;
    TickTimer->SetInterval(TickMs);
    TickTimer->OnTimer = [this](TMyTimer*) { Tick(); };
    PositionTimer = new TMyTimer;
    PositionTimer->SetInterval(PositionMs);
    // Sends the own piece's position while the own well keeps this timer on.
    PositionTimer->OnTimer = [this](TMyTimer*) {
        if (Own) Own->SendPosition();
    };
    Pause = std::make_unique<TPause>(*this);

    // Pieces and garbage both start from the game's seed. GameResult reseeds them for the next
    // game.
    Pieces.Init(Seed, Seed);
    Garbage.Init(Seed, Seed);
    if (playing) {
        // Only a playing client has its own well, and each of its hooks leads back into this
        // window.
        Own = std::make_unique<TOwnWell>(Pieces, Garbage);
        TPlayHooks& hooks = Own->Hooks;
        hooks.Send = [this](const std::string& payload) { Send(payload); };
        hooks.Changed = [this] { DrawWell(1); };
        hooks.NextChanged = [this](std::int32_t next) { DrawNext(1, next); };
        hooks.Sound = [this](const std::string& name) { PlaySound(name); };
        hooks.WeightMoved = [this](std::int32_t, std::int32_t) { WeightMoved(1); };
        hooks.WeightGone = [this](std::int32_t x, std::int32_t y) { WeightGone(1, x, y); };
        hooks.Bomb = [this](std::int32_t x, std::int32_t y, bool emptied) { BombFrames(1, x, y, emptied); };
        hooks.LinesChanged = [this] { UpdateLines(); };
        hooks.PositionTimer = [this](bool on) { SetPosition(on); };
        hooks.TickTimer = [this](bool on) { SetTick(on); };
        hooks.Lost = [this] { ReleaseKeys(); };

        Form->OnKeyDown = [this](TForm*, std::uint16_t& key, std::uint32_t shift) { KeyDown(key, shift); };
        Form->OnKeyUp = [this](TForm*, std::uint16_t& key, std::uint32_t shift) { KeyUp(key, shift); };
        if (MyApplication) {
            // Losing focus releases the keys, so a key let go in another window does not stay
            // pressed in the well.
            MyApplication->AddDeactivateHandler(this, [this](TApplication*) { ReleaseKeys(); });
            deactivateHooked_ = true;
        }
    }
    UpdateLines();
    LevelLabel->SetText(std::to_string(SharedLevel()));
    DrawBoards();
    AskLevel();
}

// Also clears the pause key flag, so a pause key released outside the window still works the next
// time.
void TQuadrel::ReleaseKeys() {
    if (Own) Own->ReleaseKeys();
    pauseKeyHeld_ = false;
}

// ---- Timers --------------------------------------------------------------------------------

void TQuadrel::SetTick(bool on) {
    if (TickTimer) TickTimer->SetEnabled(on);
}

void TQuadrel::SetPosition(bool on) {
    if (PositionTimer) PositionTimer->SetEnabled(on);
}

// Restarting puts the next tick a full interval after a blocking animation, so time spent
// animating is not taken from the piece. A stopped tick stays stopped.
void TQuadrel::RestartTick() {
    if (!TickRunning()) return;
    TickTimer->SetEnabled(false);
    TickTimer->SetEnabled(true);
}

void TQuadrel::Tick() {
    if (!Own) return;
    CallGuard guard(*this);
    Own->Tick();
}

// ---- Keys ----------------------------------------------------------------------------------

void TQuadrel::KeyDown(std::uint16_t& key, std::uint32_t shift) {
    // Nothing happens while watching or leaving, and Escape leaves before lobby keys are looked
    // at.
    if (IsPreview() || ReleaseRequested()) return;
    CallGuard guard(*this);
    if (key == vk::Escape) {
        LeaveGame();
        return;
    }
    if (LobbyRoomKey(key, shift)) return;
    if (key == vk::Pause || key == 'P') {
        // The held flag ignores auto-repeat: one press either pauses or, while paused, toggles the
        // ready box.
        if (pauseKeyHeld_) return;
        pauseKeyHeld_ = true;
        if (Paused()) {
            if (ReadyBox->Visible()) ReadyBox->SetChecked(!ReadyBox->Checked());
        } else if (PauseButton->Visible()) {
            PauseClick();
        }
        return;
    }
    const std::optional<TControl> control = ControlOf(key);
    // Moves pass only while the own well ticks, so none happen during a pause or between games.
    if (!control || !Own || !TickRunning()) return;
    Own->Press(*control);
}

// Releases pass even while the tick is stopped, so a control pressed before a pause is not left
// down.
void TQuadrel::KeyUp(std::uint16_t& key, std::uint32_t) {
    if (IsPreview() || ReleaseRequested()) return;
    if (key == vk::Pause || key == 'P') {
        pauseKeyHeld_ = false;
        return;
    }
    const std::optional<TControl> control = ControlOf(key);
    if (!control || !Own) return;
    CallGuard guard(*this);
    Own->Release(*control);
}



// ---- Drawing -------------------------------------------------------------------------------

void TQuadrel::DrawCell(std::int32_t board, std::int32_t x, std::int32_t y, std::int32_t tile) {
    // Clears the cell and then copies the tile's picture, clipped to one cell. Tile 0, or a
    // missing frame, leaves the cell empty.
    TMybitmap* image = Board(board)->WellImage->Bitmap();
    const TRect cell{x * kCell, y * kCell, (x + 1) * kCell, (y + 1) * kCell};
    TMybitmap* picture = tile > 0 ? Tiles->GetFrame(tile - 1) : nullptr;
    image->FillRect(cell, 0);
    if (picture) {
        picture->EnsureLoaded();
        picture->CopyRectTo(0, 0, std::min(kCell, picture->Width()), std::min(kCell, picture->Height()), *image,
                            cell.Left, cell.Top);
    }
}

void TQuadrel::DrawWell(std::int32_t board) {
    Quadrel::TPlayer* player = Board(board);
    if (!player || !player->WellImage) return;
    TWell& well = board == 1 && Own ? Own->Well : player->Mirror.Well;
    // Dirty starts inverted (left at the full width, right at 0), so it stays empty when no cell
    // needed drawing. Redrawn cells (2,3) and (4,3) widen it to cover columns 2 to 4 of row 3.
    TRect dirty{kColumns * kCell, kRows * kCell, 0, 0};
    for (std::int32_t y = 0; y < kRows; ++y)
        for (std::int32_t x = 0; x < kColumns; ++x) {
            if (!well.NeedsDraw(x, y)) continue;
            DrawCell(board, x, y, well.At(x, y));
            well.SetShown(x, y, well.At(x, y));
            dirty = {std::min(dirty.Left, x * kCell), std::min(dirty.Top, y * kCell),
                     std::max(dirty.Right, (x + 1) * kCell), std::max(dirty.Bottom, (y + 1) * kCell)};
        }
    // Only the changed rectangle is repainted, and the status bars follow every well draw.
    if (!dirty.IsEmpty() && player->WellImage->IsShowing()) player->WellImage->InvalidateLocal(dirty);
    UpdateStatus();
}

void TQuadrel::DrawBoards() {
    for (std::int32_t b = 1; b <= 2; ++b) DrawWell(b);
}

void TQuadrel::DrawNext(std::int32_t board, std::int32_t shape) {
    Quadrel::TPlayer* player = Board(board);
    if (!player || !player->NextImage) return;
    TMybitmap* image = player->NextImage->Bitmap();
    image->Clear();
    // A shape that is not valid, such as kNone, leaves the preview cleared.
    if (ValidShape(shape)) {
        const TBounds b = ShapeBounds(shape);
        const std::int32_t w = (b.Right - b.Left + 1) * kCell, h = (b.Bottom - b.Top + 1) * kCell;
        // Centres the shape's bounds: 3 x 2 cells of 16 pixels in a 100 x 60 preview start at 26,
        // 14.
        const std::int32_t left = (image->Width() - w) / 2, top = (image->Height() - h) / 2;
        for (std::int32_t j = b.Top; j <= b.Bottom; ++j)
            for (std::int32_t i = b.Left; i <= b.Right; ++i) {
                const std::int32_t tile = ShapeCell(shape, i, j);
                TMybitmap* picture = tile ? Tiles->GetFrame(tile - 1) : nullptr;
                if (!picture) continue;
                picture->EnsureLoaded();
                picture->CopyRectTo(0, 0, std::min(kCell, picture->Width()), std::min(kCell, picture->Height()),
                                    *image, left + (i - b.Left) * kCell, top + (j - b.Top) * kCell);
            }
    }
    if (player->NextImage->IsShowing())
        player->NextImage->InvalidateLocal({0, 0, image->Width(), image->Height()});
}

void TQuadrel::UpdateStatus() {
    if (!Status1 || !Status2) return;
    // Each well's highest filled row, its falling piece counted: the bars also follow a
    // piece still coming down above the stack.
    const std::int32_t own = (Own ? Own->Well : Board(1)->Mirror.Well).TopRow();
    const std::int32_t other = Board(2)->Mirror.Well.TopRow();
    const std::int32_t width = Status1->Width(), height = Status1->Height();
    // Status1 shows to the right of the split and Status2 to the left. The split comes from both
    // wells' top rows and is clamped to the bar's width.
    const std::int32_t split = std::clamp(StatusSplit(width, own, other), 0, width);
    Status1->SetClipRect({split, 0, width, height});
    Status2->SetClipRect({0, 0, split, Status2->Height()});
}

void TQuadrel::UpdateLines() {
    if (Procent) Procent->SetText(ProcentText(SharedLines()));
}

// ---- Animations ----------------------------------------------------------------------------

void TQuadrel::WaitUntil(std::int64_t due) {
    // With a Pace hook the wait is left to it. Otherwise the thread sleeps, so every animation
    // holds off input and timers until it is done.
    if (Pace) {
        Pace(due);
        return;
    }
    const std::int64_t now = GetMilliseconds();
    if (due > now) std::this_thread::sleep_for(std::chrono::milliseconds(due - now));
}

void TQuadrel::ShowFrame(std::int32_t board, const TRect& area, std::int64_t due) {
    // Repaints only the part of the area inside the image, then waits until an absolute due time
    // so frame delays do not add up.
    TMyImage* image = Board(board)->WellImage;
    const TRect inside = IntersectRect(area, {0, 0, image->Width(), image->Height()});
    if (!inside.IsEmpty() && image->IsShowing()) image->InvalidateLocal(inside);
    Screen->Update();
    WaitUntil(due);
}

void TQuadrel::WeightMoved(std::int32_t board) {
    // Each weight step is shown and held for WeightStepMs before the tick restarts.
    DrawWell(board);
    Screen->Update();
    WaitUntil(GetMilliseconds() + WeightStepMs);
    RestartTick();
}

void TQuadrel::WeightGone(std::int32_t board, std::int32_t x, std::int32_t y) {
    // Frames 2 to 10 of the weight's sequence on its last cell, then the cell is empty.
    TMybitmap* image = Board(board)->WellImage->Bitmap();
    const TRect cell{x * kCell, y * kCell, (x + 1) * kCell, (y + 1) * kCell};
    const std::int64_t start = GetMilliseconds();
    std::int64_t n = 0;
    // Frame K is due at start + K x WeightFrameMs. A sequence with fewer frames shortens the run.
    for (std::int32_t frame = 1; frame < std::min(10, WeightFrames->FrameCount()); ++frame) {
        TMybitmap* picture = WeightFrames->GetFrame(frame);
        picture->EnsureLoaded();
        image->FillRect(cell, 0);
        picture->CopyRectTo(0, 0, std::min(kCell, picture->Width()), std::min(kCell, picture->Height()), *image,
                            cell.Left, cell.Top);
        ShowFrame(board, cell, start + (++n) * WeightFrameMs);
    }
    RestartTick();
}

void TQuadrel::BombFrames(std::int32_t board, std::int32_t x, std::int32_t y, bool emptied) {
    // Eight frames blended over the 3 x 3 cells, the cells emptied after the fourth.
    TWell& well = board == 1 && Own ? Own->Well : Board(board)->Mirror.Well;
    TMybitmap* image = Board(board)->WellImage->Bitmap();
    const TRect area{(x - 1) * kCell, (y - 1) * kCell, (x + 2) * kCell, (y + 2) * kCell};
    // One blast calls this twice. With emptied false it plays frames 0 to 3 from a fresh start
    // time; with emptied true it continues from frame 4 to 7 on the same timeline.
    if (!emptied) {
        explodeFrame_ = 0;
        animationStart_ = GetMilliseconds();
    }
    const std::int32_t last = std::min(emptied ? 8 : 4, ExplodeFrames->FrameCount());
    for (; explodeFrame_ < last; ++explodeFrame_) {
        // Before each DrawWell the 3 x 3 cells are marked shown as -1, and the frame is then
        // blended over what that draw left.
        for (std::int32_t cy = y - 1; cy <= y + 1; ++cy)
            for (std::int32_t cx = x - 1; cx <= x + 1; ++cx) well.SetShown(cx, cy, -1);
        DrawWell(board);
        TMybitmap* picture = ExplodeFrames->GetFrame(explodeFrame_);
        picture->EnsureLoaded();
        picture->BlendRectTo(0, 0, picture->Width(), picture->Height(), *image, area.Left, area.Top, 16);
        // Frame F is due at start + (F + 1) x ExplodeFrameMs. Frame 4, the first frame of the
        // second call, comes at start + 5 x ExplodeFrameMs.
        ShowFrame(board, area, animationStart_ + (explodeFrame_ + 1) * ExplodeFrameMs);
    }
    if (!emptied) return;
    // After the last frame the cells are marked again and redrawn without the blend, and then the
    // tick restarts.
    for (std::int32_t cy = y - 1; cy <= y + 1; ++cy)
        for (std::int32_t cx = x - 1; cx <= x + 1; ++cx) well.SetShown(cx, cy, -1);
    DrawWell(board);
    RestartTick();
}

// ---- Sending -------------------------------------------------------------------------------

void TQuadrel::StartTestGame() {
    TBaseGame::StartTestGame();
    // Only one offline table is made, and none while watching.
    if (IsPreview() || TestTable) return;
    TestTable = std::make_unique<TQuadrelTable>(Matchlength, Seed);
    RunTestTable(*TestTable, kTestDeliveryMs);
}

// ---- Messages ------------------------------------------------------------------------------

void TQuadrel::HandleMessage(std::uint8_t code, std::string_view rest) {
    const bool playing = !IsPreview();
    switch (code) {
        case QuadrelModel::Pause:
            // Only a game under way pauses.
            if (!Own || !Own->Stopped) BeginPause(ByteAt(rest, 0));
            return;
        case Ready:
            StartGame();
            return;
        case PauseReady:
            // PauseReady 2 ends the pause. PauseReady 1 means the other side is ready, and it is
            // answered with 2 only if this side's ready box is already ticked.
            if (ByteAt(rest, 0) == 2) {
                EndPause();
            } else if (ByteAt(rest, 0) == 1 && playing && Paused() && ReadyBox->Checked()) {
                Send(Bytes(PauseReady, {2}));
            }
            return;
        default:
            break;
    }
    if (code < NewPieceCode || code > WeightLanded) {
        // Nothing this game knows: the table is left.
        LeaveGame();
        return;
    }
    // All board messages a player receives are about the opponent, which is board 2.
    if (playing) {
        BoardMessage(2, code, rest);
        return;
    }
    // Watching: the board the message is about comes first.
    const std::int32_t board = ByteAt(rest, 0);
    // A message without a board byte, or with a board other than 1 or 2, is dropped.
    if (rest.empty() || (board != 1 && board != 2)) return;
    BoardMessage(board, code, rest.substr(1));
}

void TQuadrel::BoardMessage(std::int32_t board, std::uint8_t code, std::string_view rest) {
    // Garbage and level-ups act on this window as a whole, whichever board the message names.
    if (code == AddGarbage) {
        GarbageRow();
        return;
    }
    if (code == LevelUpCode) {
        LevelUp();
        return;
    }
    // Messages about my own well come from me only.
    if (board == 1 && Own) return;
    Quadrel::TPlayer* player = Board(board);
    if (!player) return;
    TMirrorWell& mirror = player->Mirror;
    // The mirror reads the whole message, code byte first. A message it does not accept changes
    // nothing here.
    const std::string payload = std::string(1, static_cast<char>(code)) + std::string(rest);
    if (!mirror.Apply(payload, [this, board](std::int32_t, std::int32_t) { WeightMoved(board); })) return;
    switch (code) {
        case FirstNext:
        case NewPieceCode:
            DrawNext(board, mirror.Next);
            break;
        case RowRemoved:
            // A removed row counts toward the shared lines: in the own well's count when playing,
            // otherwise in the watch count.
            if (Own)
                ++Own->Lines;
            else
                ++watchLines_;
            if (IsPreview()) mirror.Current = kNone;
            UpdateLines();
            break;
        default:
            break;
    }
    DrawWell(board);
}

void TQuadrel::StartGame() {
    // Whatever ran before is stopped first: the wait box, the level dialog, the running well, held
    // keys and any pause.
    if (Own) {
        CloseMsgform(WaitBox);
        if (LevelDialog) LevelDialog->Hide();
        Own->SetRunning(false);
        ReleaseKeys();
        if (Paused()) EndPause();
    }
    for (std::int32_t b = 1; b <= 2; ++b) Board(b)->Mirror.Clear();
    watchLevel_ = 1;
    watchLines_ = 0;
    if (Own) {
        // The well starts, and it is set running only if Start did not leave it stopped.
        Own->Start(true);
        if (!Own->Stopped) Own->SetRunning(true);
    } else {
        DrawNext(1, kNone);
    }
    DrawNext(2, kNone);
    LevelLabel->SetText(std::to_string(SharedLevel()));
    UpdateLines();
    DrawBoards();
}

void TQuadrel::GameResult(bool won, std::string_view rest) {
    // Without its three numbers it is no result.
    if (rest.size() < 3) return;
    // The seed of the next game; a text that is no number keeps the one there is.
    const std::optional<std::int32_t> seed = ArcadeMessages::SeedOf<std::int32_t>(rest.substr(3));
    if (seed) {
        Pieces.Init(*seed, *seed);
        Garbage.Init(*seed, *seed);
    }
    // Neither mirror keeps a falling piece once the game is decided. Watchers stop here.
    for (std::int32_t b = 1; b <= 2; ++b) Board(b)->Mirror.Current = kNone;
    if (!Own) return;
    Own->Halt();
    if (Paused()) EndPause();
    ReleaseKeys();
    // The first two bytes are shown less one, clamped at 0: bytes 3, 1 and 5 fill the text with 2,
    // 0 and 5.
    const std::int32_t a = ByteAt(rest, 0), b = ByteAt(rest, 1), c = ByteAt(rest, 2);
    const std::string text = FillPlaceholders(std::to_string(std::max(0, a - 1)) + "," +
                                                  std::to_string(std::max(0, b - 1)) + "," + std::to_string(c),
                                              Text(won ? "Wingametext" : "Losegametext"));
    ShowResult(text);
}

// ---- Pause ---------------------------------------------------------------------------------

void TQuadrel::PauseClick() {
    // A pause starts only from a running own game with the button shown, and the pause timer
    // restarts for the full pause.
    if (IsPreview() || !TickRunning() || Paused() || !PauseButton->Visible()) return;
    BeginPause(2);
    Pause->Timer->SetEnabled(false);
    Pause->Timer->SetEnabled(true);
    // Each pause takes two of the allowance, and the other side is told with Pause 2.
    Allowance -= 2;
    Send(Bytes(QuadrelModel::Pause, {2}));
}

void TQuadrel::BeginPause(std::int32_t number) {
    // Watchers only see the picture. A player's well stops, its keys are released and the ready
    // box appears unticked.
    Pause->Paused = true;
    if (Own) {
        PauseButton->Hide();
        PauseText->SetText(FillPlaceholders(std::to_string(number), Text("Pausetext")));
        PauseText->Show();
        ReadyBox->SetChecked(false);
        ReadyBox->Show();
        Own->SetRunning(false);
        ReleaseKeys();
    }
    Pause->Picture->Show();
}

void TQuadrel::ReadyChanged() {
    // Unticking sends nothing; only a tick tells the other side.
    if (!Own || !Paused() || !ReadyBox->Checked()) return;
    Send(Bytes(PauseReady, {1}));
}

void TQuadrel::EndPause() {
    // Does nothing outside a pause, so callers may end a pause without checking for one.
    if (!Paused()) return;
    Pause->Paused = false;
    Pause->Timer->SetEnabled(false);
    Pause->Picture->Hide();
    if (!Own) return;
    if (!Own->Stopped) Own->SetRunning(true);
    PauseText->Hide();
    ReadyBox->Hide();
    // The button comes back only while another pause, which costs 2, is left.
    if (Allowance > 1) PauseButton->Show();
}

// ---- Garbage and levels --------------------------------------------------------------------

void TQuadrel::GarbageRow() {
    // Garbage is taken while the well ticks or during a pause (ready box shown). The pause picture
    // is hidden while the well changes and shown again only if the pause still holds.
    if (!Own || !(TickRunning() || ReadyBox->Visible())) return;
    const bool paused = Paused();
    if (paused) Pause->Picture->Hide();
    Own->Garbage();
    if (paused && Paused()) Pause->Picture->Show();
}

void TQuadrel::LevelUp() {
    if (Own) {
        Own->LevelUp();
    } else {
        ++watchLevel_;
    }
    // On odd levels the empty cells of both mirrors are marked for redrawing.
    if (SharedLevel() % 2 == 1)
        for (std::int32_t b = 1; b <= 2; ++b) Board(b)->Mirror.Well.InvalidateEmpty();
    LevelLabel->SetText(std::to_string(SharedLevel()));
    DrawBoards();
}

// ---- Leaving -------------------------------------------------------------------------------

void TQuadrel::LeaveGame() {
    // Leaving happens only once.
    if (ReleaseRequested()) return;
    StopTestTable();
    // A player tells the table, ends any pause, halts the well and its timers, and unhooks the
    // deactivate handler before the base class leaves.
    if (!IsPreview()) {
        Send(Bytes(Leave));
        if (Paused()) EndPause();
        if (Own) Own->Halt();
        SetTick(false);
        SetPosition(false);
        ReleaseKeys();
        CloseMsgform(WaitBox);
        if (MyApplication && deactivateHooked_) MyApplication->RemoveDeactivateHandler(this);
        deactivateHooked_ = false;
    }
    TBaseGame::LeaveGame();
}
