#pragma once
#include "games/board/Ludo.h"
#include "games/board/SuperLudoModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TCountdown;
class TMyImage;
class TMyTimer;
class TText;
class TSuperLudo;

namespace SuperLudo {

// A ring square: Ludo's, with how far each seat's piece goes from it to its entry square
// when the wheel says so (a luck square's; 0 elsewhere).
class TStep : public Ludo::TStep {
public:
    std::array<std::int32_t, LudoModel::kSeats> GoSafe{};
};

// A piece: Ludo's, its pictures "12_Brick" + colour.
class TBrick : public Ludo::TBrick {
public:
    using Ludo::TBrick::TBrick;

protected:
    ~TBrick() override = default;
};

// The die: Ludo's, its faces' rolls "12_Dice" + n.
class TDice : public Ludo::TDice {
public:
    using Ludo::TDice::TDice;

protected:
    ~TDice() override = default;
};

// A seat, as Ludo's.
class TPlayer : public Ludo::TPlayer {};

}  // namespace SuperLudo

// SuperLudo, game 12 (members only): Ludo's race on a ring with special squares. A move
// that ends on an extra-roll square gives another roll, one on a bonus square starts ten
// seconds of bonus time in which every move rolls again, and one on a luck square spins
// the wheel, whose outcome moves the piece, rolls again, starts the bonus or does nothing.
// The help panel explains each event to every client. The client acting for the seat on
// turn decides every event and reports it (228 the outcome applied, 229 the bonus, 230 a
// help panel, 231 the wheel's outcome); the others replay them.
class TSuperLudo : public TLudo {
public:
    static constexpr std::int32_t Number = 12;
    static constexpr std::int32_t HelpMs = 5000;
    static constexpr std::int32_t WheelMs = 80;
    static constexpr std::int32_t BonusSeconds = 10;
    static constexpr std::int32_t BonusWarnSeconds = 9;
    static constexpr std::int32_t PanelZ = 110;

    enum Code : std::uint8_t { LuckApplied = 228, BonusStarted = 229, HelpShown = 230, WheelSpun = 231 };

    explicit TSuperLudo(const TGameParams& params);

    void BuildGameScreen() override;

    // The wheel spins to Outcome (1..14) and rests on it after Outcome + 13 steps; with a
    // piece of mine to resolve, what it gives follows then.
    void SpinWheel(std::int32_t outcome, bool send);
    // Help panel N (1..15) for five seconds.
    void ShowHelp(std::int32_t n, bool send);
    // Ten seconds of bonus time, unless it runs already.
    void StartBonus(bool send);
    // The wheel's outcome on piece Index of the seat on turn: it walks where the outcome
    // takes it (nothing off the ring).
    void ApplyLuck(std::int32_t outcome, std::int32_t index, bool send);
    // What follows a move of this client's (or a roll without one) ending on a square of
    // Kind.
    void AfterMoveKind(bool ownMove, SuperLudoModel::TKind kind);
    bool BonusRunning() const;

    void AfterMove(bool ownMove) override { AfterMoveKind(ownMove, SuperLudoModel::Plain); }
    std::int32_t ChooseMove() override;
    void ComputePaths(std::int32_t seat, std::int32_t die) override;
    LudoModel::TSafeSquare SafeSquares() const override { return SuperLudoModel::SuperLudoSafe; }
    SuperLudo::TStep* Square(std::int32_t n) const;

    TMyTimer* HelpTimer = nullptr;
    TMyTimer* WheelTimer = nullptr;
    TCountdown* BonusCountdown = nullptr;
    TMyImage* Background = nullptr;
    TMyImage* HelpPanel = nullptr;
    TMyimagelist* HelpIcons = nullptr;
    TText* LuckText = nullptr;
    TMyImage* Timebox = nullptr;
    std::array<std::string, SuperLudoModel::kHelpTexts> HelpTexts;
    // The wheel: steps taken and the step it rests on.
    std::int32_t WheelCounter = 0, WheelTarget = 0;
    // My piece (or a computer seat's I play) whose landing on a luck square the wheel
    // resolves.
    Ludo::TBrick* LuckPiece = nullptr;

protected:
    ~TSuperLudo() override;

    std::unique_ptr<Ludo::TStep> MakeStep(std::int32_t square) override;
    Ludo::TBrick* MakeBrick(std::int32_t seat, std::int32_t index, std::int32_t colour, Ludo::TBrick* shared) override;
    Ludo::TDice* MakeDice(std::int32_t left, std::int32_t top) override;
    std::unique_ptr<TLudoTable> MakeTestTable() override;
    void Played(std::int32_t index) override;
    bool HandleOwnMessage(std::uint8_t code, std::string_view rest) override;
    void TurnChanging() override;
    void Rolled(std::int32_t die) override;
    void RoundEnding() override;
    void Leaving() override;
    void GivingUp() override;

private:
    void WheelTick();
    void HideHelp();
    void BonusOver();
    // The backdrop behind the panel: for another seat's event, not for mine.
    void ShowBackground();
    // The panel opened afresh for an event: its timers stopped, the event (Code, Value) sent
    // when Send, the background and the panel shown.
    void OpenPanel(std::uint8_t code, std::int32_t value, bool send);
    std::int32_t WheelOutcome() const { return WheelTarget - SuperLudoModel::kWheelOutcomes; }
};
