#pragma once
#include "games/board/LudoTable.h"
#include "games/board/SuperLudoModel.h"

#include <cstdint>
#include <string_view>

// A SuperLudo table: Ludo's, kept by SuperLudo's rules. Besides the die and the piece the
// acting client reports the events of its moves, which the table checks against its own
// board and passes on to the others: the wheel's outcome (231) once a piece lands on a
// luck square and the outcome applied to it (228), the help panels it shows (230) and the
// start of the bonus time (229). While the bonus runs every move rolls again, until the
// acting client ends the turn when its ten seconds are over. A computer seat the table
// plays itself spins the wheel with the table's generator and plays its bonus time as
// the rolls a client would fit into the ten seconds.
class TSuperLudoTable : public TLudoTable {
public:
    enum Code : std::uint8_t { LuckApplied = 228, BonusStarted = 229, HelpShown = 230, WheelSpun = 231 };
    // The rolls of a bonus time a computer seat's client makes: one each roll and move.
    static constexpr std::int32_t BonusRolls = 10000 / (1500 + 1000);

    TSuperLudoTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    bool BonusRunning() const { return bonus_; }
    static bool Paced(std::string_view payload, std::int32_t personSeat);

protected:
    void ComputePaths(std::int32_t seat, std::int32_t die) override;
    std::int32_t ChooseMove(std::int32_t seat, std::int32_t die) const override;
    LudoModel::TWalk Walk(std::int32_t seat, std::int32_t piece) override;
    void Moved(std::int32_t piece) override;
    void AfterMove() override;
    bool MayEndTurn() const override;
    bool ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) override;
    void ComputerMoved(TOutList& out) override;
    void ComputerRolled(TOutList& out) override;
    void TurnBegins() override;

private:
    void After(SuperLudoModel::TKind kind, std::int32_t outcome);
    void ApplyLuck(std::int32_t outcome);
    // A computer seat the table plays has had its bonus time's rolls: the turn is over.
    void BonusTimeOver();

    bool bonus_ = false;
    bool bonusAnnounced_ = false;
    std::int32_t bonusRolls_ = 0;
    // A luck square was reached: the wheel's outcome awaited (0), then its application.
    std::int32_t wheel_ = 0;
    // What the last move gave: the panel and the bonus the acting client shows next.
    SuperLudoModel::TAfterMove last_;
};
