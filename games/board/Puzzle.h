#pragma once
#include "games/board/ArcadeGame.h"
#include "games/board/PuzzleModel.h"
#include "games/board/PuzzleTable.h"
#include "gfx/MyGfx.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCountdown;
class TKeyhandler;
class TMyTimer;
class TProgress;
class TPuzzle;
class TRollover;
class TText;

namespace Puzzle {
class TScreen;
}

// One bubble of a field: a frame element on the game's shared bubble frames, showing its
// cell's colour, an animation, or falling out of the field on its own move timer.
class TBobble : public TMyimagelist {
public:
    TBobble(TMygfx* parent, TMyimagelist& frames, Puzzle::TScreen* field, TPuzzle& game);

    // Ticks of the move timer: a falling bubble drops 10 pixels a tick.
    virtual void Move(std::int32_t ticks);
    // Shows Colour still, at the cell's place.
    void ShowColour();
    // Plays the frames First..Last once, then shows Colour.
    void Play(std::int32_t first, std::int32_t last);
    // Falls from its cell until it is out of the field.
    void StartFall();
    // The fall ends here: back to the cell's place, the model told.
    void EndFall();
    bool Falling() const { return falling_; }

    TMyTimer* MoveTimer = nullptr;
    Puzzle::TScreen* Field;
    TPuzzle& Game;
    // What it shows after an animation.
    std::int32_t Colour = 0;
    std::int32_t Column = -1, Row = -1;
    PuzzleModel::TPoint Saved;

protected:
    ~TBobble() override;

private:
    bool falling_ = false;
};

// The flying shot: it steps along its direction as the landing search did and settles in its
// target cell.
class TNewbobble : public TBobble {
public:
    TNewbobble(TMygfx* parent, TMyimagelist& frames, Puzzle::TScreen* field, TPuzzle& game);

    void Move(std::int32_t ticks) override;
    // Flies from Start at Aim towards the cell, growing through its colour's frames over the
    // flight.
    void Launch(PuzzleModel::TPoint start, std::int32_t aim, std::int32_t column, std::int32_t row,
                std::int32_t colour);
    // Ends the flight where it is: the colour goes into the target cell.
    void Settle();
    bool Flying() const { return flying_; }
    const PuzzleModel::TFlight& Flight() const { return flight_; }
    // The steps the flight was expected to take.
    std::int32_t PathLength() const { return pathLength_; }

protected:
    ~TNewbobble() override = default;

private:
    PuzzleModel::TFlight flight_;
    std::int32_t pathLength_ = 0;
    bool flying_ = false;
};

// The launcher: 43 positions on its frames, each with the point its shot starts from.
class TCanon : public TMyimagelist {
public:
    // The first launcher loads "3_can"; the second shares its frames.
    static TCanon* Create(TMygfx* parent, const PuzzleModel::TLauncher& place, TCanon* shareWith);

    PuzzleModel::TLauncher Place;
    // Where the shot of frame F (1..43) starts, for bubbles W x H.
    PuzzleModel::TPoint Start(std::int32_t frame) const;
    void SetBubbleSize(std::int32_t w, std::int32_t h);
    std::int32_t Frame() const { return CurrentFrame(); }

protected:
    TCanon(TMygfx* parent, std::int32_t left, std::int32_t top);
    TCanon(TMygfx* parent, std::int32_t left, std::int32_t top, TCanon& source);
    ~TCanon() override = default;

private:
    std::int32_t w_ = 32, h_ = 32;
};

namespace Puzzle {

// One field on the window: the model's cells as bubbles, the shot, the line picture.
class TScreen {
public:
    TScreen(TPuzzle& game, std::int32_t board, const PuzzleModel::TGeometry& geometry);
    ~TScreen();
    TScreen(const TScreen&) = delete;
    TScreen& operator=(const TScreen&) = delete;

    TPuzzle& Game;
    // 1: my own field (watching: the first seat's), 2: the other.
    std::int32_t Board;
    PuzzleModel::TField Model;
    std::array<TBobble*, PuzzleModel::kRows * PuzzleModel::kColumns> Cells{};
    TNewbobble* Shot = nullptr;
    TMyimagelist* Line = nullptr;

    TBobble* Cell(std::int32_t column, std::int32_t row) const;
    // Every shot, animation and fall over at once.
    void StopAll();
    // Every cell empty and still.
    void Clear();
    // The bubbles' speeds for a level.
    void SetSpeeds(std::int32_t moveMs, std::int32_t frameMs);

private:
    void Animate(std::int32_t column, std::int32_t row, PuzzleModel::TAnimation animation);
};

}  // namespace Puzzle

// Puzzle, game 3: two fields of bubbles side by side, mine on the left, each with its launcher
// below. Each client plays its own field and draws the other from its shots and garbage; the
// bubbles that fall off a field go to the other as garbage. A shot-clock fires when the player
// waits too long.
class TPuzzle : public TArcadeGame {
public:
    static constexpr std::int32_t Number = 3;
    static constexpr std::int32_t PauseFadeMs = 25;
    static constexpr std::int32_t LineFrameMs = 50;
    static constexpr std::int32_t KeyRepeatMs = 20;
    static constexpr std::int32_t KeyFirstDelay = 5;
    static constexpr std::int32_t BubbleFrameMs = 70;
    static constexpr std::int32_t LevelDialogLeft = 197, LevelDialogTop = 160;
    static constexpr std::array<std::int32_t, 3> LevelButtonTops{180, 250, 320};
    // Bubbles stay above the window's last 58 pixels.
    static constexpr std::int32_t BottomMargin = 58;

    explicit TPuzzle(const TGameParams& params);

    void BuildGameScreen() override;
    void LeaveGame() override;
    // Offline: the table plays the server and the computer seat inside the client.
    void StartTestGame() override;

    void KeyDown(std::uint16_t& key, std::uint32_t shift);
    // The launcher one frame left (-1) or right (1).
    void Turn(std::int32_t step);
    // Space: a shot, when none flies, my field rests and 250 ms have passed since the last.
    void Fire();
    void PauseClick();
    void SetLevel(std::int32_t level);

    // The offline game's table.
    std::unique_ptr<TPuzzleTable> TestTable;

    Puzzle::TScreen* Field(std::int32_t board) const;
    TCanon* Launcher(std::int32_t board) const;
    bool Paused() const { return paused_; }
    bool ClockRunning() const;
    // The first frame of a grow, pop, blast and appear sequence in the shared frames.
    std::int32_t GrowFrame(std::int32_t colour, std::int32_t k) const { return 8 + (colour - 1) * 8 + k; }
    PuzzleModel::TFrameSpan Sequence(PuzzleModel::TAnimation animation) const;
    std::int32_t BubbleW() const { return w_; }
    std::int32_t BubbleH() const { return h_; }
    std::int32_t MoveMs() const { return moveMs_; }
    std::int32_t FrameMs() const { return frameMs_; }

    // ---- State ----
    std::array<std::unique_ptr<Puzzle::TScreen>, 2> Fields;
    std::array<TCanon*, 2> Launchers{};
    TKeyhandler* Keys = nullptr;
    // The shared bubble frames (never shown).
    TMyimagelist* Frames = nullptr;
    TBobble* NextBubble = nullptr;
    bool Running = false;
    TProgress* Clock = nullptr;
    TMyTimer* ClockTimer = nullptr;
    PuzzleModel::TShotClock ShotClock;
    TText* LevelText = nullptr;
    TText* LevelValue = nullptr;
    TText* NameText = nullptr;
    TText* OpponentText = nullptr;
    TText* NameScore = nullptr;
    TText* OpponentScore = nullptr;
    TRollover* CloseButton = nullptr;
    TRollover* PauseButton = nullptr;
    TMyimagelist* PausePicture = nullptr;
    TCountdown* Countdown = nullptr;
    std::int64_t LastShot = 0;
    std::int32_t PausesLeft = PuzzleModel::kPausesPerTable;
    PuzzleModel::TRandomSeq Random;
    std::int32_t NextColour = 1;
    std::int32_t Level = 1;

protected:
    ~TPuzzle() override;

    void MessageArrives() override;
    void HandleMessage(std::uint8_t code, std::string_view rest) override;
    void GameResult(bool won, std::string_view rest) override;
    // The next bubble and the pause button.
    void ShowControls(bool on) override;

private:
    friend class TBobble;
    friend class TNewbobble;
    friend class Puzzle::TScreen;

    void BuildFrames();
    void StartGame();
    void Shot(std::int32_t board, std::string_view rest);
    void Placed(std::int32_t board, std::string_view rest);
    void BeginPause();
    void EndPause();
    void ClockTick(std::int32_t intervals);
    void StartClock(bool refill);
    void StopClock();
    // My field came to rest: the clock full again.
    void FieldRests(std::int32_t board);
    void ShowNext();

    std::int32_t w_ = 32, h_ = 32;
    std::int32_t moveMs_ = 7, frameMs_ = BubbleFrameMs;
    std::array<PuzzleModel::TFrameSpan, 4> sequences_{};
    bool paused_ = false;
};
