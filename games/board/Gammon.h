#pragma once
#include "games/board/GammonModel.h"
#include "games/board/GammonTable.h"
#include "games/common/GameChat.h"
#include "games/common/TestGameRunner.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/BaseGame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBrowser;
class TCountdown;
class TGammon;
class TGlide;
class TMultilist;
class TMyImage;
class TMyimagelist;
class TRollover;
class TText;

// One checker on the screen: its picture from above and its picture from the side (in
// the tray), where it stands, and the state of a drag. The rules and the position are the
// board model's; a brick only shows checker Id of it.
class TBrick {
public:
    TBrick(TGammon& game, std::int32_t id);
    ~TBrick();
    TBrick(const TBrick&) = delete;
    TBrick& operator=(const TBrick&) = delete;

    // The top view at (X, Y), shown; nothing changes when it already shows there.
    void MoveTo(std::int32_t x, std::int32_t y);
    // The side view at (X, Y), as the checker lies in the tray.
    void ShowUp(std::int32_t x, std::int32_t y);
    void Hide();
    bool Contains(std::int32_t x, std::int32_t y) const;

    std::int32_t Id = 0;
    bool White = true;
    TMyImage* Image = nullptr;
    TMyImage* UpImage = nullptr;
    std::int32_t X = 0, Y = 0, Width = 0, Height = 0;
    bool Shown = false;
    bool InTray = false;
    bool Dragging = false;
    std::int32_t GrabX = 0, GrabY = 0;
    std::int32_t RestX = 0, RestY = 0;
};

// The board on the screen over the model: the thirty bricks, the point under the pointer,
// the drag of a checker, and the checkers' travels on their arcs.
class TBoard {
public:
    explicit TBoard(TGammon& game);
    ~TBoard();
    TBoard(const TBoard&) = delete;
    TBoard& operator=(const TBoard&) = delete;

    GammonModel::TBoardModel Model;
    std::array<std::unique_ptr<TBrick>, 30> Bricks;
    // The position under the pointer (0..25), -1 for none; a dragged checker's drop target.
    std::int32_t Hover = -1;
    TBrick* Dragged = nullptr;
    // The rectangle the pointer is kept in while a checker is dragged (window coordinates).
    TRect Clip;
    bool Clipped = false;

    // A new game's start position, every checker at its place.
    void StartPosition();
    // Every checker at its resting place, the tray's in their side view.
    void Relayout();
    // Shows steps the model has made: each mover travels from where it shows (a dropped
    // checker from where it was let go) to its new place, a hit checker to its bar.
    void ShowSteps(const std::vector<GammonModel::TStep>& steps);
    // Sets Hover; on my turn with no checker dragged a change redraws the small dice.
    void SetHover(std::int32_t pos);
    // The top checker of my colour under the point, or none.
    TBrick* OwnBrickAt(std::int32_t x, std::int32_t y) const;
    void ReleaseClip() { Clipped = false; }

    void MouseDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled);
    void MouseMove(TShiftState shift, std::int32_t x, std::int32_t y);
    void MouseUp(std::int32_t x, std::int32_t y);

private:
    void Travel(TBrick& brick, std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY, bool mirror);
    void StartDrag(TBrick& brick, std::int32_t x, std::int32_t y, bool rightButton);
    void Drop();

    TGammon& game_;
    // A press already started a drag; the next press may start one again.
    bool pressTaken_ = false;
};

// The doubling cube: the button that offers a double (shown only when I may double) and
// the cube's picture, which always shows its value at its place.
class TDouble : public TRollover {
public:
    TDouble(TGammon& game, TMygfx* owner);

    // A new game's cube: at 1 in the middle, held by neither; no doubling in the game
    // right after the opponent came one point short of the match, once a match.
    void Reset();
    // The cube picture's place and frame for the value and holder.
    void Place();
    // I may double now: no computer in seat 2, the cube not the opponent's, my score plus
    // the cube below the match length, doubling allowed in this game.
    bool MayDouble() const;
    // An accepted double: the cube's value doubles (it stays at 64) and moves.
    void Doubled();

    std::int32_t Value = 1;
    bool OpponentHolds = false;
    std::int32_t CubeX = 0, CubeY = 0, HeldY = 0, CentreY = 0, OwnY = 0;
    bool Allowed = true;
    bool CrawfordDone = false;
    TMyimagelist* Frames = nullptr;

protected:
    ~TDouble() override;

private:
    TGammon& game_;
};

// The two big dice: mine in my colour (die 1 left, die 2 right), the opponent's in the
// other; 0 shows nothing.
class TDiceanimation {
public:
    TDiceanimation(TGammon& game, TMygfx* owner);
    ~TDiceanimation();
    TDiceanimation(const TDiceanimation&) = delete;
    TDiceanimation& operator=(const TDiceanimation&) = delete;

    // Both dice in one colour.
    void Show(std::int32_t left, std::int32_t right, bool white);
    void ShowLeft(std::int32_t value, bool white);
    void ShowRight(std::int32_t value, bool white);
    void Clear() { Show(0, 0, true); }

    TMyimagelist* Left = nullptr;
    TMyimagelist* Right = nullptr;
    std::int32_t LeftValue = 0, RightValue = 0;
};

// The small dice that hint at where the checkers of the hovered point may go.
class TSmalldices {
public:
    TSmalldices(TGammon& game, TMygfx* owner);
    ~TSmalldices();
    TSmalldices(const TSmalldices&) = delete;
    TSmalldices& operator=(const TSmalldices&) = delete;

    struct TDie {
        TMyimagelist* Image = nullptr;
        std::int32_t Target = 0, X = 0, Y = 0, Frame = 0;
        bool Shown = false;
    };
    void HideAll();
    // Small die N (0..3) showing Value at the target's anchor: alone in the column's
    // middle, or as the left (PairLeft) or right half of a combined pair.
    void ShowAt(std::size_t n, std::int32_t target, std::int32_t value, std::int32_t pair);
    std::int32_t ShownCount() const;

    std::array<TDie, 4> Dice;
    std::int32_t Margin = 0;
    static constexpr std::int32_t Single = 0, PairLeft = 1, PairRight = 2;

private:
    TGammon& game_;
};

// The options panel: smooth checkers, automatic roll and move confirmation, and Ok.
class TGammonOptions {
public:
    TGammonOptions(TGammon& game, TMygfx* owner);
    ~TGammonOptions();
    TGammonOptions(const TGammonOptions&) = delete;
    TGammonOptions& operator=(const TGammonOptions&) = delete;

    void Open();
    void Close();

    TMyImage* Panel = nullptr;
    TCheck* Anims = nullptr;
    TCheck* Automatic = nullptr;
    TCheck* Confirm = nullptr;
    TRollover* Ok = nullptr;
    bool Shown = false;

private:
    TGammon& game_;
};

// Backgammon, game 2: a match to a chosen length with the doubling cube and the Crawford
// game, resignation offers, taking moves back within a turn, a turn countdown and three
// options. The server rolls, relays and scores; this window checks my moves through the
// board model and sends each single move at once.
class TGammon : public TBaseGame {
public:
    static constexpr std::int32_t Number = 2;
    static constexpr std::int32_t TurnSeconds = 180;
    static constexpr std::int32_t WarnSeconds = 30;
    static constexpr std::int32_t ArcPointCount = 50;
    static constexpr std::int32_t MsPerArcPoint = 10;

    // Codes of the game's messages.
    enum Code : std::uint8_t {
        ChatOut = 8, ChatIn = 9, Closed = 21, Won = 22, Leave = 25, Started = 62, Banner = 85,
        Opening = 160, OpeningSame = 161, OpeningWon = 162, Single = 163, TurnOver = 164, Roll = 165,
        Resign = 166, ResignRefused = 167, Lost = 168, DoubleOffer = 169, DoubleAccepted = 170, TakeBack = 171,
    };

    explicit TGammon(const TGameParams& params);

    void BuildGameScreen() override;
    void HandleNetMessage(std::string& payload) override;
    void LeaveGame() override;
    void StartTestGame() override;

    void NewGame();
    void WinGame(std::int32_t kind);
    void RollClick();
    void UndoClick();
    void DoubleClick();
    void GiveUpClick();
    void GiveUpSelect(std::int32_t kind);
    // Asks for the confirmation when it is on, then ends my turn.
    void EndOwnTurn();
    // The double box with "2_Confirm" and a wait in a nested loop for yes or no; true for
    // yes. Closing the window ends the wait as a no, without touching the game again.
    bool ConfirmMoves(bool& gone);
    void AnswerDouble(bool accept);
    void OpenOptions();
    void OptionsOk();
    void MinimizeClick();
    // After an accepted drop: the turn goes on with the undo button, or ends.
    void AfterOwnMove();

    // A game message to the server (and to the offline table).
    void Send(const std::string& payload);
    // Hears every payload Send sends.
    std::function<void(const std::string& payload)> OnSent;
    // Waits until the millisecond clock reaches Due while a checker travels; none: the
    // thread sleeps. A test moves its virtual clock here.
    std::function<void(std::int64_t due)> Pace;
    // The offline game's table: it plays the server and seat 2 when that is a computer.
    std::unique_ptr<TGammonTable> TestTable;

    std::string Text(const std::string& key) const;
    bool OptionsShown() const { return Options && Options->Shown; }
    bool OwnWhite() const { return Board && Board->Model.OwnWhite; }
    std::string OpponentSeatName() const;
    void UpdateScoreList();
    void ShowSmallDice();
    void StartCountdown();
    void StopCountdown();
    bool AnimationsOn() const;

    // ---- State ----
    std::unique_ptr<TBoard> Board;
    TRollover* MinimizeButton = nullptr;
    TRollover* CloseButton = nullptr;
    bool MyTurn = false;
    // The opponent's two shown dice.
    std::int32_t OpponentDie1 = 0, OpponentDie2 = 0;
    std::unique_ptr<TSmalldices> SmallDice;
    bool Dragging = false;
    TRollover* RollButton = nullptr;
    TRollover* OptionButton = nullptr;
    bool OpeningDone = false;
    TRollover* GiveUpButton = nullptr;
    TRollover* UndoButton = nullptr;
    TDouble* Cube = nullptr;
    std::unique_ptr<TGameChat> Chat;
    std::int32_t SystemColour = 0;
    std::array<TGlide*, 3> GiveUpMenus{};
    std::int32_t TurnCount = 0;
    std::int32_t OwnScore = 0, OpponentScore = 0;
    std::unique_ptr<TDiceanimation> DiceDisplay;
    TMultilist* ScoreList = nullptr;
    std::string OpponentName;
    bool DoublePending = false;
    TMyImage* DoubleBox = nullptr;
    TRollover* DoubleAccept = nullptr;
    TRollover* DoubleRefuse = nullptr;
    TRollover* ConfirmYes = nullptr;
    TRollover* ConfirmNo = nullptr;
    std::int32_t ConfirmAnswer = 0;
    TText* DoubleText = nullptr;
    std::string DoubleTemplate;
    TCountdown* Countdown = nullptr;
    bool Automatic = false, Anims = true, Confirm = false;
    TMsgformRef DoubleWait, ResignWait;
    std::unique_ptr<TGammonOptions> Options;
    bool SeatTwoComputer = false;
    std::vector<TBrowser*> BannerViews;

protected:
    ~TGammon() override;

private:
    void HandleMessage(std::uint8_t code, std::string_view rest);
    void OpponentMove(std::string_view rest);
    void OpponentTakeBack(std::string_view rest);
    void OwnRoll(std::int32_t d1, std::int32_t d2);
    void TurnBegins();
    void ResignOffered(std::int32_t kind);
    void GameLost(std::string_view rest);
    void DoubleOffered();
    void DoubleTaken(std::string_view rest);
    void GivenGame();
    void AutoRoll();
    void HideTurnButtons();

    std::unique_ptr<TTestGameRunner> testRunner_;
};
