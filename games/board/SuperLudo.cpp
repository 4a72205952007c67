/*
 * Client side of SuperLudo on top of TLudo: it supplies the game's squares, pieces, die and test
 * table, builds the help panel, wheel and bonus countdown, and answers the turn's hooks. After a
 * move, Played either spins the wheel for a luck square or passes the landing square's kind to
 * AfterMoveKind. AfterMoveKind asks SuperLudoModel::AfterMove what follows, then shows help,
 * starts the bonus, or gives or ends the roll. Events decided here are sent when send is true;
 * HandleOwnMessage replays them with send false on clients not acting for the seat. LuckPiece
 * holds a wheel's piece until WheelTick's last step resolves it.
 */
#include "games/board/SuperLudo.h"

#include "core/MyTimer.h"
#include "games/board/BoardMessages.h"
#include "games/board/SuperLudoTable.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"

#include <utility>

using namespace SuperLudoModel;
using LudoModel::OnRing;
using LudoModel::ValidPiece;

namespace {

template <class T>
void Free(T*& object) {
    // Nulling the pointer lets later calls and null tests see that it is gone.
    FreeObject(object);
    object = nullptr;
}

std::string Coded(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) {
    return BoardMessages::Bytes(code, values);
}

using BoardMessages::ByteAt;

TLudoSetup SuperLudoSetup() {
    // The section, key, sound and file names under which TLudo finds this game's texts, pictures
    // and layout.
    TLudoSetup setup;
    setup.Section = "SuperLudo";
    setup.CaptionSection = "SuperLudo";
    setup.CaptionKey = "Pips";
    setup.BannerKey = "Banner";
    setup.Chat.GameNumber = TSuperLudo::Number;
    setup.Chat.Section = setup.Section;
    setup.Chat.EditKey = "ChatEdit";
    setup.Chat.WelcomeKey = "12_Start";
    setup.Chat.DumpFile = "SuperLudo.txt";
    setup.MinimizeKey = "Minimize";
    setup.GiveUpKey = "GiveUp";
    setup.PieceBase = "Brick";
    setup.MarkerBase = "Selection";
    setup.DieBase = "Dice";
    setup.MatchLengthKey = "MatchLength";
    setup.Beginner = "Beginner";
    setup.GiveUpQuestion = "GiveUp";
    setup.YourTurnSound = "YourTurn.wav";
    setup.RollSound = "RollOne.wav";
    return setup;
}

// An image of the game's at its layout place, hidden, over the board.
TMyImage* Placed(TMygfx* screen, const std::string& section, const std::string& key, const std::string& picture,
                 std::int32_t z) {
    TMyImage* image = TMyImage::CreateForGame(screen, picture, TSuperLudo::Number);
    TLayoutEntry at(section, key);
    // The first two numbers of the layout entry place the image, with 0 when a number is absent.
    const std::int32_t x = at.NextInt(0), y = at.NextInt(0);
    image->SetPosition(x, y);
    image->Transparent = true;
    image->SetZOrder(z);
    image->Hide();
    return image;
}

}  // namespace

TSuperLudo::TSuperLudo(const TGameParams& params) : TLudo(params, SuperLudoSetup()) {}

TSuperLudo::~TSuperLudo() {
    // Frees what BuildGameScreen created; each pointer is left null afterwards.
    Free(HelpTimer);
    Free(WheelTimer);
    Free(BonusCountdown);
    Free(LuckText);
    Free(HelpIcons);
    Free(HelpPanel);
    Free(Background);
    Free(Timebox);
}

std::unique_ptr<Ludo::TStep> TSuperLudo::MakeStep(std::int32_t square) {
    auto step = std::make_unique<SuperLudo::TStep>();
    step->Kind = SquareKind(square);
    for (std::int32_t seat = 1; seat <= LudoModel::kSeats; ++seat)
        step->GoSafe[static_cast<std::size_t>(seat - 1)] = GoSafeDistance(seat, Board.Players(), square);
    return step;
}

Ludo::TBrick* TSuperLudo::MakeBrick(std::int32_t seat, std::int32_t index, std::int32_t colour, Ludo::TBrick* shared) {
    return new SuperLudo::TBrick(*this, seat, index, colour, shared);
}

Ludo::TDice* TSuperLudo::MakeDice(std::int32_t left, std::int32_t top) {
    return new SuperLudo::TDice(Screen, left, top, GameKey(GameNumber, Setup().DieBase));
}

std::unique_ptr<TLudoTable> TSuperLudo::MakeTestTable() {
    return std::make_unique<TSuperLudoTable>(Players, Matchlength, static_cast<std::uint32_t>(Seed));
}

SuperLudo::TStep* TSuperLudo::Square(std::int32_t n) const {
    // Null for any position off the ring.
    return OnRing(n) ? static_cast<SuperLudo::TStep*>(Squares[static_cast<std::size_t>(n)].get()) : nullptr;
}

// The bonus counts as running as long as its countdown is visible; StopAndHide ends it.
bool TSuperLudo::BonusRunning() const { return BonusCountdown && BonusCountdown->Visible(); }

// ---- Building the screen -----------------------------------------------------------------

void TSuperLudo::BuildGameScreen() {
    TLudo::BuildGameScreen();
    const std::string& section = Setup().Section;
    // The chat's symbols wait for a game with people.
    if (Chat) Chat->SymbolButton()->SetEnabled(false);
    // Help texts are numbered from 1 but stored from index 0.
    for (std::int32_t n = 1; n <= kHelpTexts; ++n)
        HelpTexts[static_cast<std::size_t>(n - 1)] = GetLangText(section, HelpKey(n));
    // Layering from back to front: background and timebox at PanelZ, then the panel, its icons and
    // the luck text.
    Background = Placed(Screen, section, "Background", "Background", PanelZ);
    HelpPanel = Placed(Screen, section, "Help", "Help", PanelZ + 1);
    {
        TLayoutEntry at(section, "HelpIcon");
        const std::int32_t x = at.NextInt(0), y = at.NextInt(0);
        HelpIcons = TMyimagelist::Create(Screen, x, y);
        HelpIcons->Transparent = true;
        for (std::int32_t n = 1; n <= kHelpTexts; ++n) HelpIcons->AddFrameNamed(GameKey(GameNumber, "HelpIcon" + std::to_string(n)));
        HelpIcons->SetZOrder(PanelZ + 2);
        HelpIcons->Hide();
    }
    LuckText = TText::Create2(Screen, section, "Luck");
    LuckText->SetZOrder(PanelZ + 3);
    LuckText->Hide();
    Timebox = Placed(Screen, section, "Timebox", "Timebox", PanelZ);
    // The countdown's expiry ends the bonus through BonusOver.
    BonusCountdown = new TCountdown(Screen, section, "Bonus", [this](TMyObject*) { BonusOver(); }, "");
    BonusCountdown->Label()->SetZOrder(PanelZ + 1);
    BonusCountdown->StopAndHide();
    HelpTimer = new TMyTimer;
    HelpTimer->SetInterval(HelpMs);
    // A help panel closes on its own HelpMs after it opened; the wheel advances one frame every
    // WheelMs.
    HelpTimer->OnTimer = [this](TMyTimer*) { HideHelp(); };
    WheelTimer = new TMyTimer;
    WheelTimer->SetInterval(WheelMs);
    WheelTimer->OnTimer = [this](TMyTimer*) { WheelTick(); };
}

// ---- The help panel, the wheel and the bonus ---------------------------------------------

void TSuperLudo::ShowBackground() {
    if (!Background) return;
    // The background is hidden on this client's own turn in a real game, and shown for another
    // seat's event or in a preview.
    if (!IsPreview() && CurrentSeat == PlayerNo)
        Background->Hide();
    else
        Background->Show();
}

void TSuperLudo::HideHelp() {
    if (HelpTimer) HelpTimer->SetEnabled(false);
    if (WheelTimer) WheelTimer->SetEnabled(false);
    if (HelpPanel) HelpPanel->Hide();
    if (HelpIcons) HelpIcons->Hide();
    if (LuckText) LuckText->Hide();
    // The background stays while the bonus runs, since the bonus shows it too.
    if (Background && !BonusRunning()) Background->Hide();
}

void TSuperLudo::OpenPanel(std::uint8_t code, std::int32_t value, bool send) {
    HelpTimer->SetEnabled(false);
    WheelTimer->SetEnabled(false);
    if (send) Send(Coded(code, {value}));
    ShowBackground();
    HelpPanel->Show();
}

void TSuperLudo::ShowHelp(std::int32_t n, bool send) {
    // Shows icon frame n with text n; HelpTimer closes the panel later.
    if (!ValidHelp(n) || !HelpPanel) return;
    OpenPanel(HelpShown, n, send);
    HelpIcons->ShowFrame(n);
    HelpIcons->Show();
    LuckText->SetText(HelpTexts[static_cast<std::size_t>(n - 1)]);
    LuckText->Show();
    HelpTimer->SetEnabled(true);
}

void TSuperLudo::SpinWheel(std::int32_t outcome, bool send) {
    if (!ValidOutcome(outcome) || !HelpPanel) return;
    OpenPanel(WheelSpun, outcome, send);
    // The text is set now but shown only when the wheel stops.
    LuckText->SetText(HelpTexts[static_cast<std::size_t>(outcome - 1)]);
    LuckText->Hide();
    HelpIcons->ShowFrame(1);
    HelpIcons->Show();
    WheelCounter = 1;
    // The wheel starts on frame 1 and makes outcome + kWheelOutcomes - 1 ticks, which is one full
    // turn plus outcome - 1 frames. It therefore rests on frame outcome; for outcome 3 it passes
    // every frame once and stops on 3. WheelOutcome reads outcome back as WheelTarget -
    // kWheelOutcomes.
    WheelTarget = outcome + kWheelOutcomes;
    WheelTimer->SetEnabled(true);
}

void TSuperLudo::WheelTick() {
    // Frames wrap from kWheelOutcomes back to 1.
    const std::int32_t frame = HelpIcons->CurrentFrame() % kWheelOutcomes + 1;
    HelpIcons->ShowFrame(frame);
    if (++WheelCounter < WheelTarget) return;
    WheelTimer->SetEnabled(false);
    HelpTimer->SetEnabled(true);
    LuckText->Show();
    // Only a client that spun for its own piece holds LuckPiece; replaying clients just show the
    // result.
    if (LuckPiece) AfterMoveKind(true, Luck);
}

void TSuperLudo::StartBonus(bool send) {
    if (BonusRunning() || !BonusCountdown) return;
    if (send) Send(Coded(BonusStarted));
    ShowBackground();
    // Runs BonusSeconds, with the warning from BonusWarnSeconds.
    BonusCountdown->Start(BonusSeconds, BonusWarnSeconds);
    BonusCountdown->Show();
    Timebox->Show();
}

void TSuperLudo::BonusOver() {
    // The countdown's own expiry: it has stopped; the game may go on its way.
    BonusCountdown->StopAndHide();
    Timebox->Hide();
    // The background stays if a help panel is still open.
    if (!HelpPanel->IsShowing()) Background->Hide();
    if (Hovered) Hovered->SetHovered(false);
    Hovered = nullptr;
    HidePath();
    if (Board.ValidSeat(CurrentSeat)) Board.ClearPaths(CurrentSeat);
    // A wheel still turning is stopped with its panel, and with LuckPiece cleared its outcome is
    // never applied.
    if (WheelTimer->GetEnabled()) HideHelp();
    LuckPiece = nullptr;
    if (IsPreview()) {
        StopCountdown(CurrentSeat);
        return;
    }
    const bool acting = Acting();
    StopTimers();
    RollButton->Hide();
    StopCountdown(CurrentSeat);
    if (CurrentSeat == PlayerNo) MyTurn = false;
    // Only the acting client ends the turn, and not once every piece of the seat is home.
    if (acting && !Board.AllHome(CurrentSeat)) TurnOverTimer->SetEnabled(true);
}

void TSuperLudo::ApplyLuck(std::int32_t outcome, std::int32_t index, bool send) {
    if (!ValidHelp(outcome) || !ValidPiece(index) || !Board.ValidSeat(CurrentSeat)) return;
    if (send) Send(Coded(LuckApplied, {outcome, index}));
    // LuckPath fills the piece's path; an empty path means the outcome moves nothing, and the path
    // is cleared after the walk.
    LuckPath(Board, CurrentSeat, index, outcome);
    if (!Board.Piece(CurrentSeat, index).Path.empty()) WalkPiece(CurrentSeat, index);
    Board.Piece(CurrentSeat, index).Path.clear();
}

// ---- The turn ----------------------------------------------------------------------------

void TSuperLudo::ComputePaths(std::int32_t seat, std::int32_t die) { SuperLudoModel::ComputePaths(Board, seat, die); }

std::int32_t TSuperLudo::ChooseMove() {
    return SuperLudoModel::ChooseMove(Board, CurrentSeat, DiceImage ? DiceImage->Value : 0, BonusRunning());
}

void TSuperLudo::Rolled(std::int32_t die) {
    // A 6 with a move and no piece of the seat on the board explains bringing a piece out.
    if (die == 6 && Board.AnyPath(CurrentSeat) && Board.NothingOnBoard(CurrentSeat)) ShowHelp(GoOut, true);
}

void TSuperLudo::Played(std::int32_t index) {
    const std::int32_t seat = CurrentSeat;
    const std::int32_t landed = Board.Piece(seat, index).Pos;
    if (!SpinsWheel(landed, BonusRunning())) {
        AfterMoveKind(true, LandingKind(landed));
        return;
    }
    // The wheel decides; the turn waits for it.
    LuckPiece = BrickOf(seat, index);
    StopCountdown(seat);
    Board.ClearPaths(seat);
    HidePath();
    // The outcome is drawn as 1 + Below(kWheelOutcomes); the turn's countdown and paths stop until
    // WheelTick resolves the piece.
    SpinWheel(1 + static_cast<std::int32_t>(Random.Below(kWheelOutcomes)), true);
}

void TSuperLudo::AfterMoveKind(bool ownMove, TKind kind) {
    const std::int32_t seat = CurrentSeat;
    if (!Board.ValidSeat(seat)) return;
    Board.ClearPaths(seat);
    HidePath();
    std::int32_t outcome = 0;
    if (kind == Luck) {
        outcome = WheelOutcome();
        // LuckPiece is taken and cleared before use, so the outcome is applied at most once, and
        // only to a piece of the seat on turn.
        Ludo::TBrick* piece = std::exchange(LuckPiece, nullptr);
        if (piece && piece->Seat == seat) ApplyLuck(outcome, piece->Index, true);
    }
    const TAfterMove after =
        SuperLudoModel::AfterMove(Board, seat, DiceImage->Value, kind, outcome, BonusRunning(), TurnState);
    // Done when every piece of the seat is home: nothing follows.
    if (after.Next == TNext::Done) return;
    if (after.Help) ShowHelp(after.Help, true);
    if (after.StartBonus) StartBonus(true);
    if (after.Next == TNext::ExtraRoll)
        GiveExtraRoll();
    else
        NoExtraRoll(ownMove);
}

// ---- Messages ----------------------------------------------------------------------------

bool TSuperLudo::HandleOwnMessage(std::uint8_t code, std::string_view rest) {
    // Returns false for any other code, and true for these four even when it ignores them.
    switch (code) {
        case LuckApplied:
        case BonusStarted:
        case HelpShown:
        case WheelSpun:
            break;
        default:
            return false;
    }
    // The events of a seat this client acts for are its own to decide: one from outside
    // would stop its wheel or move its pieces under it.
    if (Acting()) return true;
    switch (code) {
        case LuckApplied: {
            const std::int32_t outcome = ByteAt(rest, 0), index = ByteAt(rest, 1);
            // Both bytes must be present and valid before a piece moves.
            if (rest.size() >= 2 && ValidHelp(outcome) && ValidPiece(index)) ApplyLuck(outcome, index, false);
            break;
        }
        case BonusStarted:
            StartBonus(false);
            break;
        case HelpShown:
            ShowHelp(ByteAt(rest, 0), false);
            break;
        case WheelSpun:
            if (!ValidOutcome(ByteAt(rest, 0))) break;
            // Cleared so the replayed wheel resolves nothing here; the acting client's LuckApplied
            // message moves the piece.
            LuckPiece = nullptr;
            SpinWheel(ByteAt(rest, 0), false);
            break;
        default:
            break;
    }
    return true;
}

void TSuperLudo::TurnChanging() {
    if (Timebox) Timebox->Hide();
    if (BonusCountdown) BonusCountdown->StopAndHide();
    // The luck of a turn that is over is not resolved in the next one.
    LuckPiece = nullptr;
}

void TSuperLudo::RoundEnding() {
    HideHelp();
    if (Background) Background->Hide();
    // The round's end ends its turn too.
    TSuperLudo::TurnChanging();
}

void TSuperLudo::Leaving() {
    HideHelp();
    if (BonusCountdown) BonusCountdown->StopAndHide();
    LuckPiece = nullptr;
}

void TSuperLudo::GivingUp() {
    if (Timebox) Timebox->Hide();
    if (BonusCountdown) BonusCountdown->StopAndHide();
    // A pending luck piece belongs to this client only when it is on turn.
    if (CurrentSeat == PlayerNo) LuckPiece = nullptr;
}
