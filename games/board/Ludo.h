#pragma once
#include "games/board/LudoModel.h"
#include "games/board/LudoTable.h"
#include "games/common/GameChat.h"
#include "games/common/GameRandom.h"
#include "games/common/TestGameRunner.h"
#include "gfx/Components.h"
#include "lobby/hall/BaseGame.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TBrowser;
class TCheck;
class TCountdown;
class TLudo;
class TMyImage;
class TMyTimer;
class TRollover;
class TText;

// What Ludo and the games played on its board name differently: layout section and keys,
// picture names (behind the game number), texts and sounds.
struct TLudoSetup {
    std::string Section = "Ludo";
    // The section of the game's texts behind the number ("6_Winround").
    std::string TextSection = "Message";
    // The section and key of the steps-left caption.
    std::string CaptionSection = "Ludo";
    std::string CaptionKey = "Pips";
    std::string BannerKey = "Reklame1";
    TGameChatSetup Chat;
    // Buttons and the automatic-roll box, behind the number.
    std::string MinimizeKey = "Minimi", CloseKey = "Close", RollKey = "Roll", GiveUpKey = "Giveup", AutoKey = "Auto";
    std::string AutoPictures = "autoof,autoon";
    // Pictures behind the number: a colour's pieces (+ colour), the turn marker (+ colour),
    // a face's roll (+ face), the board's overlay.
    std::string PieceBase = "Bri", MarkerBase = "Sel", DieBase = "Di", Overlay = "overlay";
    // The match-length label's layout key; its text is the same key behind the number.
    std::string MatchLengthKey = "Matchlength";
    // Texts behind the number.
    std::string Beginner = "beginner", WinRound = "Winround", LoseRound = "Loseround", DroppedOut = "droppedout",
                GaveUp = "Gaveup", GiveUpQuestion = "Giveup", Warning = "warning";
    std::string YourTurnSound = "Yourturn.wav", RollSound = "Rollone.wav";
    TWrongControlSpelling Spelling = TWrongControlSpelling::Subcontrol;
};

namespace Ludo {

struct TPoint {
    std::int32_t X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// One square: its top left on the screen, the track's direction there, its kind, and the
// picture that lights it while it lies on the path of the piece under the pointer.
class TStep {
public:
    TStep() = default;
    virtual ~TStep();
    TStep(const TStep&) = delete;
    TStep& operator=(const TStep&) = delete;

    std::int32_t X = 0, Y = 0;
    std::int32_t Direction = 2;
    std::uint8_t Kind = LudoModel::Plain;
    // None while the game is watched.
    TMyimagelist* Highlight = nullptr;
};

// The die: a roll sequence per face, shown once; Value the face it came to.
class TDice : public TMyimagelist {
public:
    static constexpr std::int32_t FrameMs = 45;
    TDice(TMygfx* owner, std::int32_t left, std::int32_t top, const std::string& base);
    // Plays the face's frames once and keeps it; a face outside 1..6 changes nothing.
    void Roll(std::int32_t face);
    void Clear();
    std::int32_t Value = 0;

protected:
    ~TDice() override = default;

private:
    std::array<TFrameRange, 6> faces_{};
};

class TPlayer;

// One piece: its picture in five sizes (the last four a frame set each, the resting piece
// the smallest), its place in the yard, and its walk. The model holds where it stands;
// the piece shows where it is on its way there: a queue of steps from square to square,
// each a straight line one pixel a tick, and a glide from the yard's start point.
class TBrick : public TMyimagelist {
public:
    enum TAnimMode : std::uint8_t { Resting = 1, Hovered = 2, Moving = 3 };
    static constexpr std::int32_t FrameMs = 150;
    static constexpr std::int32_t MoveMs = 10;
    static constexpr std::int32_t FastMoveMs = 2;
    static constexpr std::int32_t GlideMs = 20;

    // Frame sets 1..4 from the colour's four pictures; Shared: another piece of the colour
    // whose frames it takes.
    TBrick(TLudo& game, std::int32_t seat, std::int32_t index, std::int32_t colour, TBrick* shared);

    // The four pictures' frames of a set: set S is frames 4S + 1..4S + 4.
    std::int32_t FrameOf(std::int32_t set, std::int32_t n) const { return 4 * set + n; }
    // Where the resting piece's picture stands (the frame is wider: the bigger sets spill
    // over it).
    TPoint Visible() const { return visible_; }
    void PlaceAt(TPoint p);
    // Its timers stopped, its queue dropped, at rest and not hovered.
    void Stop();
    // Hidden at the start point for a while, then in and gliding down to its yard place.
    void ResetToYard(bool animate);
    // A queue of steps to walk, after what it still walks.
    void Walk(const std::vector<LudoModel::TQueueItem>& queue);
    // Where it stands once its queue is walked.
    std::int32_t QueueEnd() const;
    // Straight to a place, not walking (stepping aside, rearranging); Now: there at once.
    void Shift(TPoint target, bool now = false);
    void SetHovered(bool hovered);
    bool Idle() const { return queue_.empty() && pixels_.empty() && glideWait_ < 0 && !gliding_; }
    bool Walking() const { return walking_; }
    bool ContainsPoint(std::int32_t x, std::int32_t y) const;
    void FrameTick();
    void MoveTick();

    std::int32_t Seat = 0, Index = 0, Colour = 0;
    TStep YardStep;
    TMyTimer* FrameTimer = nullptr;
    TMyTimer* MoveTimer = nullptr;
    TAnimMode AnimMode = Resting;
    // The position it stands on as shown (the model may be ahead while it walks).
    std::int32_t At = 0;
    TPoint StartPoint;
    std::int32_t FrameSet = 1;
    // Its arrangement code on the square it shares, and its yard code (pieces 3 and 4).
    std::int32_t Code = 0, YardCodeValue = 0;
    // The square it stepped aside from while another piece passed; 0 none.
    bool Aside = false;
    std::int32_t AsideFrom = 0;
    bool Highlighted = false;
    bool ArrivedHome = false;
    // The size of the resting piece, for laying it out on a square.
    std::int32_t RestW = 0, RestH = 0;

protected:
    ~TBrick() override;

private:
    void NextItem();
    void Arrive();
    void ShowRest();

    TLudo& game_;
    std::deque<LudoModel::TQueueItem> queue_;
    std::deque<TPoint> pixels_;
    TPoint visible_;
    TPoint target_;
    std::int32_t walkFrame_ = 0;
    bool walking_ = false;
    // The glide: ticks still to wait hidden (-1 none), and its way down.
    std::int32_t glideWait_ = -1;
    bool gliding_ = false;
    std::size_t glideLength_ = 0;
};

// A seat: its labels, countdown, marker, home squares and pieces. Out and GaveUp are the
// board model's.
class TPlayer : public TBasePlayer {
public:
    TPlayer() = default;
    ~TPlayer() override;

    std::int32_t Colour = 0;
    std::int32_t StartSquare = 0, EntrySquare = 0;
    std::int32_t Wins = 0;
    TText* NameLabel = nullptr;
    TCountdown* Countdown = nullptr;
    TText* StepsLabel = nullptr;
    TMyImage* Marker = nullptr;
    std::array<TBrick*, LudoModel::kPieces> Bricks{};
    // Positions 101..106.
    std::array<TStep, 6> Home;
};

}  // namespace Ludo

// Ludo, game 6: a race of four pieces a seat round a ring of 52 squares into a home
// column, for two to four seats. The client of the seat on turn rolls the die itself,
// works out every piece's path, plays the move and reports the die (183) and the piece
// (175); the others replay both. Against computer seats this client plays them too (the
// controller). The server orders the turns and ends rounds and the match. Games played on
// the same board derive from it with their own setup and rules.
class TLudo : public TBaseGame {
public:
    static constexpr std::int32_t Number = 6;
    static constexpr std::int32_t TurnSeconds = 120;
    static constexpr std::int32_t WarnSeconds = 20;
    static constexpr std::int32_t RollMs = 1500;
    static constexpr std::int32_t TurnOverMs = 2000;
    static constexpr std::int32_t ComputerMs = 1000;
    static constexpr std::int32_t HighlightLevel = 18;
    static constexpr std::int32_t OverlayLevel = 25;
    static constexpr std::int32_t OverZ = 100;

    enum Code : std::uint8_t {
        ChatOut = 8, ChatIn = 9, Closed = 21, AllHome = 22, Leave = 25, Started = 62, Banner = 85,
        Piece = 175, Turn = 181, Die = 183, RoundWon = 186, DroppedOut = 187, GaveUp = 188, ComputerHome = 232,
    };

    explicit TLudo(const TGameParams& params);

    void BuildGameScreen() override;
    void HandleNetMessage(std::string& payload) override;
    void LeaveGame() override;
    void StartTestGame() override;
    // My turn's time ran out: the game is left.
    void TurnRanOut();

    // ---- The turn ----
    // Rolls for the seat on turn when this client acts for it.
    void RollDie();
    // After a piece of the acting seat was played (or a roll gave none): another roll, the
    // rolls left, or the end of the turn.
    virtual void AfterMove(bool ownMove);
    // The computer's piece for the seat on turn (0: none).
    virtual std::int32_t ChooseMove();
    // The paths of the seat's pieces for the die.
    virtual void ComputePaths(std::int32_t seat, std::int32_t die);
    // What the walks of this game count as safe squares.
    virtual LudoModel::TSafeSquare SafeSquares() const { return LudoModel::LudoSafe; }
    // Plays a piece of the seat on turn as this client's move: walk, 175, what follows.
    void PlayPiece(std::int32_t index);
    // Walks a piece of a seat along its path, sending home what it lands on.
    void WalkPiece(std::int32_t seat, std::int32_t index);
    void GiveUpClick();
    void MinimizeClick();
    void AutoChanged();

    // ---- The screen ----
    void PointerMove(std::int32_t x, std::int32_t y);
    void PointerDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled);
    // The topmost own piece under the point, by its opaque pixels.
    Ludo::TBrick* OwnBrickAt(std::int32_t x, std::int32_t y) const;
    // The square of a position for a piece (its own column, home and yard place).
    Ludo::TStep* StepFor(const Ludo::TBrick& brick, std::int32_t pos);
    // The resting place of a piece on a square, by code and margin.
    Ludo::TPoint PlaceOn(const Ludo::TBrick& brick, std::int32_t pos, std::int32_t code, std::int32_t margin);
    // Lays out the idle pieces of a seat on a position (Except left out); Now: without
    // moving them there.
    void Arrange(std::int32_t seat, std::int32_t pos, const Ludo::TBrick* except = nullptr, bool now = false);
    // Every piece of the seats in play shown at rest where the board has it (a position set
    // up from outside: a test's, the gallery's).
    void PlaceAll();
    // The pieces standing on the square a walker enters step aside; they come back once it
    // leaves.
    void StepAside(const Ludo::TBrick& walker, std::int32_t pos);
    void StepBack(const Ludo::TBrick& walker, std::int32_t pos);
    // A piece sent home by a walk starts walking.
    void StartVictim(std::int32_t seat, std::int32_t index);
    // A walk came to its end.
    void WalkEnded(Ludo::TBrick& brick);
    void SortBricks();
    void ShowPath(const Ludo::TBrick& brick);
    void HidePath();
    void AlternateHighlights();
    void UpdateStepsLabels();
    // The walk sound when it has been quiet for 15 ticks of the walker's timer.
    void WalkSound(std::int64_t tickMs);
    // A watched game that is not live plays walks at once.
    bool Instant() const { return IsPreview() && !IsPreviewLive(); }

    Ludo::TPlayer* Seat(std::int32_t seat) const;
    Ludo::TBrick* BrickOf(std::int32_t seat, std::int32_t index) const;
    std::string Text(const std::string& key) const;
    std::string SeatName(std::int32_t seat) const;
    // This client rolls and moves for the seat on turn.
    bool Acting() const;
    void StartCountdown(std::int32_t seat);
    void StopCountdown(std::int32_t seat);
    void StopTimers();
    // A game message to the server (and to the offline table).
    void Send(const std::string& payload);
    // Hears every payload Send sends.
    std::function<void(const std::string& payload)> OnSent;
    std::unique_ptr<TLudoTable> TestTable;
    const TLudoSetup& Setup() const { return setup_; }

    // ---- State ----
    LudoModel::TBoard Board;
    LudoModel::TTurn TurnState;
    TGameRandom Random;
    TBrowser* BannerView = nullptr;
    TRollover* MinimizeButton = nullptr;
    TRollover* CloseButton = nullptr;
    TRollover* RollButton = nullptr;
    TRollover* GiveUpButton = nullptr;
    TCheck* AutoCheck = nullptr;
    std::unique_ptr<TGameChat> Chat;
    // Made by MakeStep as the screen is built.
    std::array<std::unique_ptr<Ludo::TStep>, LudoModel::kRingSquares> Squares;
    std::int32_t CellWidth = 32, CellHeight = 32;
    std::int32_t SystemColour = 0;
    bool MyTurn = false;
    Ludo::TDice* DiceImage = nullptr;
    // Every piece, in drawing order (lower on the screen in front).
    std::vector<Ludo::TBrick*> Bricks;
    TMyimagelist* TurnIndicator = nullptr;
    TMyTimer* RollTimer = nullptr;
    TMyTimer* TurnOverTimer = nullptr;
    TMyTimer* ComputerTimer = nullptr;
    TText* MatchLabel = nullptr;
    std::int64_t LastWalkSound = 0;
    std::string StepsCaption;
    TMyImage* Overlay = nullptr;
    // The colours' highlight frames, four a colour; the squares' highlights share them.
    TMyimagelist* HighlightFrames = nullptr;
    bool Controller = false;
    std::int32_t CurrentSeat = 0;
    Ludo::TBrick* Hovered = nullptr;
    // The highlights shown for the hovered piece's path.
    std::vector<Ludo::TStep*> LitSteps;
    std::int32_t LitPhase = 0;
    // Sent already this round: 22 for my pieces, 232 for the computer seat that finished.
    bool HomeReported = false;
    // The piece this client played last for the seat on turn (1..4).
    std::int32_t LastPiece = 0;

protected:
    TLudo(const TGameParams& params, TLudoSetup setup);
    ~TLudo() override;

    // What a game on the same board makes of its own classes: a ring square, a piece (Shared:
    // another piece of the colour whose frames it takes), the die, the offline table.
    virtual std::unique_ptr<Ludo::TStep> MakeStep(std::int32_t square);
    virtual Ludo::TBrick* MakeBrick(std::int32_t seat, std::int32_t index, std::int32_t colour, Ludo::TBrick* shared);
    virtual Ludo::TDice* MakeDice(std::int32_t left, std::int32_t top);
    virtual std::unique_ptr<TLudoTable> MakeTestTable();
    // This client played a piece of the seat on turn (walked, 175 sent): what follows.
    virtual void Played(std::int32_t index) {
        (void)index;
        AfterMove(true);
    }
    // A code this game adds to Ludo's: true when taken.
    virtual bool HandleOwnMessage(std::uint8_t code, std::string_view rest) {
        (void)code;
        (void)rest;
        return false;
    }
    // The turn changes (before Ludo's handling), a round was won, the game is left, I give up.
    virtual void TurnChanging() {}
    // This client rolled the die for the seat on turn (after its paths and the 183).
    virtual void Rolled(std::int32_t die) { (void)die; }
    virtual void RoundEnding() {}
    virtual void Leaving() {}
    virtual void GivingUp() {}
    // An extra roll for the seat on turn; no extra roll: rolls left, or the turn is over.
    void GiveExtraRoll();
    void NoExtraRoll(bool ownMove);

private:
    void HandleMessage(std::uint8_t code, std::string_view rest);
    void TurnMessage(std::int32_t seat);
    void DieMessage(std::int32_t die);
    void RoundWonMessage(std::int32_t seat);
    void SeatOut(std::int32_t seat, bool gaveUp);
    void StartedMessage(std::int32_t mode, std::int32_t seat);
    void RollTick();
    void ComputerTick();
    void BuildSeat(std::int32_t seat);
    void BuildHighlights();
    void MakeHighlight(Ludo::TStep& step);

    TLudoSetup setup_;
    // The ways home of pieces a walk sent back, until the walker reaches them.
    std::vector<LudoModel::TVictim> pendingVictims_;
    std::unique_ptr<TTestGameRunner> testRunner_;
};
