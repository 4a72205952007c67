#pragma once
#include "games/cards/RovantBingoModel.h"
#include "games/cards/SpinHallGame.h"
#include "games/cards/Spinner.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TMyImage;
class TMyimagelist;
class TMyTimer;
class TText;

class TRovantBingoPlayer : public THallGamePlayer {};

// RovantBingo (game 13): a bingo against the round clock on the hall games' frame. The user
// owns four cards and two rows of five reels; each spin sets the reels, the user marks the
// cells they allow by clicking them, and the next spin comes when nothing is left to mark.
// Lines, the round's pattern, full cards and two figures across the four cards score by the
// score table the hall may set. A golden dot wanders over the unmarked cells: marking it
// gives two more spins. The round runs here (RovantBingoModel); the hall hears the score
// after every spin and at the end.
//
// The hall's init carries the spins of a round and the points of the score rows: a byte,
// then a comma list closed by the byte 8. A round's start carries its pattern, one byte
// 1..42; another ends the stay in the hall.
//
// Layout [RovantBingo]: "BingoArea" (left, top, right, bottom: a press there never drags the
// window); "ScoreTable" (x, y, row step, gap before the total, label width, value width, font);
// "TableCell" (width, height, column gap, row gap, mark x and y offset, font) with "Table1" ..
// "Table4" (x, y of each card); "SpinCell" (width, height, gap, symbol x and y offset, font)
// with "Spin1", "Spin2" (x, y of each reel row); "Pattern" (x, y, cell size) and the texts
// "PatternLabel" and "SpinCount".
class TRovantBingo : public TSpinHallGame {
public:
    static constexpr std::int32_t Number = 13;
    static constexpr std::int32_t SpinMs = 1200;
    static constexpr std::int32_t WobbleMs = 100;
    static constexpr std::int32_t MotionFrames = 9;
    static constexpr std::int32_t StillDotFrames = 14, StillDotMs = 50;
    static constexpr std::int32_t MovingDotFrames = 12, MovingDotMs = 40;

    explicit TRovantBingo(const TGameParams& params);

    void SetupIdentity() override;
    void CreateGameControls() override;
    // The spin stops without a sound, the reels stop wobbling.
    void BeforeClose() override;
    void FreeGameControls() override;
    std::size_t CheckMessageBingoInit(const std::string& text) const override;
    void DoMessageBingoInit(std::string& text) override;
    void CheckGameStartMessage(const std::string& text) override;
    void DoGameStartMessage(std::string& text) override;
    void DoGameEndMessage() override;
    std::unique_ptr<THallTable> OfflineTable(std::uint32_t seed) const override;

    RovantBingoModel::TBoard Board;

    // ---- The board on the screen ----
    struct TCellView {
        TText* Number = nullptr;
        TMyimagelist* Mark = nullptr;
        TMyImage* Highlight = nullptr;
        TRect Rect;
    };
    struct TReelView {
        TMyimagelist* Symbol = nullptr;
        TText* Number = nullptr;
        TMyTimer* Wobble = nullptr;
        // 1..4: the next wobble step goes up, down, down, up.
        std::int32_t WobbleState = 1;
        std::int32_t BaseTop = 0;
        bool FirstWobble = false;
        std::unique_ptr<TSpinAnimation> Motion;
        TRect Rect;
    };
    struct TScoreLine {
        TText* Label = nullptr;
        TText* Value = nullptr;
    };
    TCellView& CellView(const RovantBingoModel::TPlace& p) {
        return cells_[Index(p.Card)][Index(p.Column)][Index(p.Row)];
    }
    TReelView& ReelView(std::int32_t row, std::int32_t reel) { return reels_[Index(row)][Index(reel)]; }
    const TScoreLine& ScoreLine(std::int32_t row) const { return scoreLines_[Index(row)]; }
    TMyImage* PatternCell(std::int32_t column, std::int32_t row) const { return patternCells_[Index(column)][Index(row)]; }
    TText* PatternLabel = nullptr;
    // The golden dot: still (sparkling over a plain match), vanishing and appearing.
    TMyimagelist* StillDot = nullptr;
    TMyimagelist* VanishingDot = nullptr;
    TMyimagelist* AppearingDot = nullptr;
    TRect BingoArea;

    // The cell under a point of the screen; none between cells.
    RovantBingoModel::TPlace CellAt(std::int32_t x, std::int32_t y) const;
    // The cell the pointer was last over, for the hover sound.
    RovantBingoModel::TPlace Hovered() const { return hovered_; }
    void PointerMove(std::int32_t x, std::int32_t y) override;
    void PointerDown(TShiftState shift, std::int32_t x, std::int32_t y, bool& handled) override;

protected:
    ~TRovantBingo() override;

private:
    static std::size_t Index(std::int32_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }
    void StartSpin();
    void SpinDone() override;
    void StopReels() override;
    void Evaluate();
    void ShowReels();
    void ShowCells();
    void ShowScores();
    void ShowPattern();
    void StartWobble(TReelView& reel);
    void StopWobble(TReelView& reel);
    void WobbleTick(TReelView& reel);
    void MoveDot(const RovantBingoModel::TDotMove& move);
    void PlaceDot(TMyimagelist* sprite, const RovantBingoModel::TPlace& p);
    void AppearDot();
    void ShowStillDot();
    void HideDot();

    std::array<std::array<std::array<TCellView, RovantBingoModel::Rows>, RovantBingoModel::Columns>,
               RovantBingoModel::Cards>
        cells_{};
    std::array<std::array<TReelView, RovantBingoModel::ReelsPerRow>, RovantBingoModel::ReelRows> reels_{};
    std::array<TScoreLine, RovantBingoModel::ScoreRows> scoreLines_{};
    std::array<std::array<TMyImage*, RovantBingoModel::Rows>, RovantBingoModel::Columns> patternCells_{};
    std::int32_t markX_ = 0, markY_ = 0;
    RovantBingoModel::TPlace hovered_;
    // Where the dot appears once the vanishing one has played.
    RovantBingoModel::TPlace dotTarget_;
};
