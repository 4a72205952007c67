#pragma once
#include "games/dice/DiceModel.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/DiceTable.h"
#include "games/dice/YatzyModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A Yatzy table as the side that runs it keeps it: whose turn it is, the sheets as the
// score messages fill them, rounds and the match. It takes each seat's game messages and
// answers with what every seat is to receive; it draws and waits for nothing. A lobby
// server runs one per table; the offline test game runs one inside the client.
//
// Computer seats: a turn of a computer seat is played either by the table itself (the
// automatic player rolls, holds and scores, and every seat hears it as from a player), or
// by the client of AutoPlayer, which the table asks with message 224 and whose messages
// then count for the seat on turn.
class TYatzyTable : public TDiceTable {
public:
    TYatzyTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);

    void SetName(std::int32_t seat, const std::string& name) override;
    void SetComputer(std::int32_t seat, bool computer) override;

    // The game starts: 62 with 1 to every seat, then the first turn.
    TOutList Start() override;
    // One game message of a seat. Moves from a seat not on turn (and not playing the
    // turn for a computer seat) are dropped, as is anything malformed.
    TOutList Receive(std::int32_t seat, std::string_view payload) override;

    std::int32_t Players() const override { return players_; }
    std::int32_t CurrentSeat() const { return current_; }
    std::int32_t Rolls() const { return rolls_; }
    std::int32_t Round() const { return round_; }
    bool Over() const override { return over_; }
    const YatzyModel::TSheet& Sheet(std::int32_t seat) const;
    std::int32_t RoundsWon(std::int32_t seat) const override;
    const DiceMessages::TLimits& MessageLimits() const override { return Limits(players_); }
    bool Present(std::int32_t seat) const;
    const YatzyModel::TDiceValues& Dice() const { return dice_; }
    // The sheets as they stood when the last round was decided.
    const std::vector<YatzyModel::TSheet>& LastRoundSheets() const { return lastRound_; }

    static const DiceMessages::TLimits& Limits(std::int32_t players);

private:
    struct TSeat {
        std::string Name;
        bool Computer = false;
        bool Present = true;
        bool GaveUp = false;
        std::int32_t RoundsWon = 0;
        YatzyModel::TSheet Sheet;
    };

    bool Valid(std::int32_t seat) const { return seat >= 1 && seat <= players_; }
    TSeat& At(std::int32_t seat) { return seats_[static_cast<std::size_t>(seat - 1)]; }
    const TSeat& At(std::int32_t seat) const { return seats_[static_cast<std::size_t>(seat - 1)]; }
    // Whether Seat may move for the seat on turn.
    bool MovesNow(std::int32_t seat) const;
    void Relay(TOutList& out, std::int32_t from, const std::string& payload) const;
    void BeginTurn(TOutList& out, std::int32_t seat);
    // The next seat after the current one that still plays this round; 0 when none.
    std::int32_t NextSeat() const;
    void EndTurn(TOutList& out);
    void EndRound(TOutList& out, std::int32_t winner);
    bool RoundDone() const;
    std::int32_t BestSeat(std::int32_t except) const;
    void PlayComputerTurn(TOutList& out);

    std::int32_t players_;
    std::int32_t matchlength_;
    DiceModel::TDiceRandom random_;
    std::vector<TSeat> seats_;
    std::vector<YatzyModel::TSheet> lastRound_;
    std::int32_t current_ = 0;
    std::int32_t rolls_ = 0;
    std::int32_t round_ = 0;
    bool started_ = false;
    bool over_ = false;
    YatzyModel::TDiceValues dice_{};
    std::array<bool, YatzyModel::DiceCount> held_{};
};
