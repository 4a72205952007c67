#pragma once
#include "games/board/ArcadeGame.h"
#include "games/board/QuadrelModel.h"
#include "games/board/QuadrelTable.h"
#include "games/board/rmar.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TCheck;
class TMyImage;
class TMyimagelist;
class TMyTimer;
class TQuadrel;
class TRollover;
class TText;

namespace Quadrel {

// A seat of the falling-blocks game and the well it plays: where its image and its next
// piece's picture stand, and the well as its messages draw it when it is not my own.
class TPlayer : public TBasePlayer {
public:
    std::int32_t BoardLeft = 10, BoardTop = 10;
    std::int32_t BoardWidth = QuadrelModel::kColumns * QuadrelModel::kCell;
    std::int32_t BoardHeight = QuadrelModel::kRows * QuadrelModel::kCell;
    // Both belong to the game's screen.
    TMyImage* WellImage = nullptr;
    TMyImage* NextImage = nullptr;
    QuadrelModel::TMirrorWell Mirror;
};

}  // namespace Quadrel

// A pause of the game: the picture over my well and the two minutes after which my own
// pause ends by itself.
class TPause {
public:
    static constexpr std::int32_t Milliseconds = 120000;

    explicit TPause(TQuadrel& game);
    ~TPause();
    TPause(const TPause&) = delete;
    TPause& operator=(const TPause&) = delete;

    TQuadrel& Game;
    bool Paused = false;
    TMyImage* Picture = nullptr;
    // Runs only during a pause of my own.
    TMyTimer* Timer = nullptr;
};

// Quadrel, game 1: two wells side by side, mine on the left; both clients draw their pieces
// from one seeded sequence, each plays its own well and draws the other from its messages.
// The server relays the wells' messages, sends garbage rows, level-ups and each game's
// result.
class TQuadrel : public TArcadeGame {
public:
    static constexpr std::int32_t Number = 1;
    static constexpr std::int32_t TickMs = 30;
    static constexpr std::int32_t PositionMs = 1000;
    static constexpr std::int32_t WeightStepMs = 20;
    static constexpr std::int32_t WeightFrameMs = 30;
    static constexpr std::int32_t ExplodeFrameMs = 10;
    static constexpr std::int32_t PauseAllowance = 6;
    // The level dialog and its buttons, as the window places them.
    static constexpr std::int32_t LevelDialogLeft = 125, LevelDialogTop = 110;
    static constexpr std::array<std::int32_t, 3> LevelButtonTops{130, 200, 270};

    explicit TQuadrel(const TGameParams& params);

    void BuildGameScreen() override;
    void LeaveGame() override;
    // Offline: the table plays the server and the computer seat inside the client.
    void StartTestGame() override;

    // The form's keys.
    void KeyDown(std::uint16_t& key, std::uint32_t shift);
    void KeyUp(std::uint16_t& key, std::uint32_t shift);
    void PauseClick();
    // All held keys let go (the window lost the focus, a pause, a result).
    void ReleaseKeys();

    // Waits until the millisecond clock reaches Due between the frames of a weight or a
    // bomb; none: the thread sleeps. A test moves its virtual clock here.
    std::function<void(std::int64_t due)> Pace;
    // The offline game's table.
    std::unique_ptr<TQuadrelTable> TestTable;

    // Board 1 is my well (watching: the first seat's), board 2 the other.
    Quadrel::TPlayer* Board(std::int32_t board) const;
    const QuadrelModel::TWell& BoardWell(std::int32_t board) const;
    // The shared level and line count.
    std::int32_t SharedLevel() const;
    std::int32_t SharedLines() const;
    bool Paused() const { return Pause && Pause->Paused; }
    bool TickRunning() const;
    bool PositionRunning() const;

    // ---- State ----
    TRandom Pieces, Garbage;
    // My own well's play; none when watching.
    std::unique_ptr<QuadrelModel::TOwnWell> Own;
    TMyTimer* TickTimer = nullptr;
    TMyTimer* PositionTimer = nullptr;
    std::unique_ptr<TPause> Pause;
    std::int32_t Allowance = PauseAllowance;
    TMyImage* Status1 = nullptr;
    TMyImage* Status2 = nullptr;
    TText* PlayerName = nullptr;
    TText* Player2Name = nullptr;
    TText* PauseText = nullptr;
    TText* LevelLabel = nullptr;
    TText* Procent = nullptr;
    TText* LevelText = nullptr;
    TText* NextText = nullptr;
    TText* NextText2 = nullptr;
    TText* Headline = nullptr;
    TCheck* ReadyBox = nullptr;
    TRollover* PauseButton = nullptr;
    TRollover* QuitButton = nullptr;
    TMyimagelist* Tiles = nullptr;
    TMyimagelist* WeightFrames = nullptr;
    TMyimagelist* ExplodeFrames = nullptr;

protected:
    ~TQuadrel() override;

    void HandleMessage(std::uint8_t code, std::string_view rest) override;
    void GameResult(bool won, std::string_view rest) override;

private:
    void BoardMessage(std::int32_t board, std::uint8_t code, std::string_view rest);
    void StartGame();
    void BeginPause(std::int32_t number);
    void EndPause();
    void ReadyChanged();
    void GarbageRow();
    void LevelUp();
    // Draws what differs from the shown copy of a board's well, and the status bars.
    void DrawWell(std::int32_t board);
    void DrawBoards();
    void DrawNext(std::int32_t board, std::int32_t shape);
    void UpdateStatus();
    void UpdateLines();
    void DrawCell(std::int32_t board, std::int32_t x, std::int32_t y, std::int32_t tile);
    // A frame of the weight's or the bomb's animation painted; then the wait.
    void ShowFrame(std::int32_t board, const TRect& area, std::int64_t due);
    void WaitUntil(std::int64_t due);
    void WeightMoved(std::int32_t board);
    void WeightGone(std::int32_t board, std::int32_t x, std::int32_t y);
    void BombFrames(std::int32_t board, std::int32_t x, std::int32_t y, bool emptied);
    // The tick timer starts afresh after an animation, so it does not catch up the time
    // the frames took.
    void RestartTick();
    void SetTick(bool on);
    void SetPosition(bool on);
    void Tick();

    std::int64_t animationStart_ = 0;
    std::int32_t explodeFrame_ = 0;
    // The watched wells' shared values.
    std::int32_t watchLevel_ = 1, watchLines_ = 0;
    bool pauseKeyHeld_ = false;
    bool deactivateHooked_ = false;
};
