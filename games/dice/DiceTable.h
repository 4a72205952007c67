#pragma once
#include "games/common/GameRandom.h"
#include "games/common/GameTable.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/DiceModel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A score message of the model's sheets as a table and a game window send it.
inline std::string ScorePayload(const DiceModel::TRowScore& m) { return DiceMessages::BuildScore(m.Row, m.Value); }
inline std::string ScorePayload(const DiceModel::TColumnScore& m) {
    return DiceMessages::BuildScore(m.Column, m.Row, m.Value);
}

// What every dice table does alike: seats with their names, computer flags, presence and
// rounds won, the turn order, rounds and the match, chat lines, give-ups and leaving, the
// dice held and rolled in a turn. A game's table adds its sheets, what a score message
// does to them, and how a computer seat plays.
class TDiceSeatTable : public TGameTable {
public:
    TDiceSeatTable(std::int32_t players, std::int32_t maxPlayers, std::int32_t matchlength, std::uint32_t seed,
                   std::int32_t dice, std::int32_t rollsPerTurn);

    void SetName(std::int32_t seat, const std::string& name) override;
    void SetComputer(std::int32_t seat, bool computer) override;
    TOutList Start() override;
    // Moves from a seat not on turn (and not playing the turn for a computer seat) are
    // dropped, as is anything malformed.
    TOutList Receive(std::int32_t seat, std::string_view payload) override;

    std::int32_t Players() const override { return players_; }
    std::int32_t CurrentSeat() const { return current_; }
    std::int32_t Rolls() const { return rolls_; }
    std::int32_t Round() const { return round_; }
    bool Over() const override { return over_; }
    std::int32_t RoundsWon(std::int32_t seat) const override;
    // The limits of the game's messages at this table, for reading what it sends.
    const DiceMessages::TLimits& MessageLimits() const { return Limits(); }
    bool Present(std::int32_t seat) const;
    const std::vector<std::int32_t>& Dice() const { return dice_; }

protected:
    // The limits of the messages the table reads.
    virtual const DiceMessages::TLimits& Limits() const = 0;
    // A score message of the seat on turn: whether it was taken, and whether it ends the
    // turn (the row itself, not a bonus sent before it).
    struct TScored {
        bool Taken = false;
        bool EndsTurn = false;
    };
    virtual TScored Score(std::int32_t seat, const DiceMessages::TMessage& m) = 0;
    virtual bool SheetFull(std::int32_t seat) const = 0;
    virtual std::int32_t SheetTotal(std::int32_t seat) const = 0;
    virtual void ResetSheets() = 0;
    // The round is decided: the sheets as they stand are kept for a look afterwards.
    virtual void KeepRoundSheets() = 0;
    // A computer seat's turn, played by the table: rolls, holds and the score, each sent
    // to every seat (through Broadcast and RollFree).
    virtual void PlayComputerTurn(TOutList& out) = 0;
    // Whether the game tells the others that a seat left (187).
    virtual bool AnnouncesDropOuts() const { return true; }
    // Whether a client may be asked to play a computer seat's turn (224).
    virtual bool AsksForAutomaticTurns() const { return true; }
    // A seat's turn begins (before its 181 goes out): what a game keeps for one turn starts
    // afresh.
    virtual void TurnBegins(std::int32_t seat) { (void)seat; }
    // A message of a code the family does not know, from a seat at the table (Relay and
    // MovesNow help); anything the game does not take is dropped.
    virtual void ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) {
        (void)seat;
        (void)payload;
        (void)out;
    }
    // The seat may move now: it is on turn, or it plays the computer seat's turn.
    bool MovesNow(std::int32_t seat) const;
    // To every person at the table but the sender.
    void Relay(TOutList& out, std::int32_t from, const std::string& payload) const;
    // Whether the seat on turn may roll again: up to the rolls a turn, unless the game's
    // dice can end the rolling sooner or grant one more.
    virtual bool MayRoll() const { return rolls_ < rollsPerTurn_; }

    static void Broadcast(TOutList& out, const std::string& payload) { out.push_back({0, payload}); }
    // A score's messages in their order, each to every seat.
    template <class TMessage>
    static void BroadcastScores(TOutList& out, const std::vector<TMessage>& scores) {
        for (const TMessage& m : scores) Broadcast(out, ScorePayload(m));
    }
    // A roll of the table's own: 184, then every free die a new face, sent as the game
    // sends values.
    void RollFree(TOutList& out);
    void SetHeld(std::size_t die, bool held) { held_[die] = held; }
    // The holds a computer seat's move chose, die by die, each sent to every seat.
    void HoldAsMoved(TOutList& out, std::span<const bool> hold);
    bool Held(std::size_t die) const { return held_[die]; }
    TGameRandom& Random() { return random_; }

private:
    struct TSeat {
        std::string Name;
        bool Computer = false;
        bool Present = true;
        bool GaveUp = false;
        std::int32_t RoundsWon = 0;
    };

    bool Valid(std::int32_t seat) const { return seat >= 1 && seat <= players_; }
    TSeat& At(std::int32_t seat) { return seats_[static_cast<std::size_t>(seat - 1)]; }
    const TSeat& At(std::int32_t seat) const { return seats_[static_cast<std::size_t>(seat - 1)]; }
    void BeginTurn(TOutList& out, std::int32_t seat);
    std::int32_t NextSeat() const;
    void EndTurn(TOutList& out);
    void EndRound(TOutList& out, std::int32_t winner);
    bool RoundDone() const;
    std::int32_t BestSeat(std::int32_t except) const;

    std::int32_t players_;
    std::int32_t matchlength_;
    std::int32_t rollsPerTurn_;
    TGameRandom random_;
    std::vector<TSeat> seats_;
    std::int32_t current_ = 0;
    std::int32_t rolls_ = 0;
    std::int32_t round_ = 0;
    bool started_ = false;
    bool over_ = false;
    std::vector<std::int32_t> dice_;
    std::array<bool, DiceModel::MaxDice> held_{};
};

// A table whose seats each keep one sheet of the game's kind (the model's TSheet): reset for
// every round, and kept as the round left them for a look once it is decided.
template <class TSheet>
class TDiceSheetTable : public TDiceSeatTable {
public:
    TDiceSheetTable(std::int32_t players, std::int32_t maxPlayers, std::int32_t matchlength, std::uint32_t seed,
                    std::int32_t dice, std::int32_t rollsPerTurn)
        : TDiceSeatTable(players, maxPlayers, matchlength, seed, dice, rollsPerTurn),
          sheets_(static_cast<std::size_t>(Players())) {}

    // A seat the table does not have reads as an empty sheet.
    const TSheet& Sheet(std::int32_t seat) const {
        static const TSheet none{};
        return seat >= 1 && seat <= Players() ? sheets_[static_cast<std::size_t>(seat - 1)] : none;
    }
    // The sheets as they stood when the last round was decided.
    const std::vector<TSheet>& LastRoundSheets() const { return lastRound_; }

protected:
    TSheet& SheetOf(std::int32_t seat) { return sheets_[static_cast<std::size_t>(seat - 1)]; }
    bool SheetFull(std::int32_t seat) const override { return Sheet(seat).Full(); }
    std::int32_t SheetTotal(std::int32_t seat) const override { return Sheet(seat).Total(); }
    void ResetSheets() override {
        for (TSheet& sheet : sheets_) sheet.Reset();
    }
    void KeepRoundSheets() override { lastRound_ = sheets_; }

private:
    std::vector<TSheet> sheets_;
    std::vector<TSheet> lastRound_;
};

// A game's message limits for every count of seats from 0 to Most, the rest as Base has
// them: a table reads with the seats it has, a listener with the seats it hears of.
template <std::size_t Most>
class TLimitsBySeats {
public:
    explicit TLimitsBySeats(const DiceMessages::TLimits& base) {
        for (std::size_t n = 0; n <= Most; ++n) {
            limits_[n] = base;
            limits_[n].Seats = static_cast<std::int32_t>(n);
        }
    }
    // Seats outside 0..Most read as the nearest of them.
    const DiceMessages::TLimits& For(std::int32_t players) const {
        return limits_[static_cast<std::size_t>(std::clamp(players, 0, static_cast<std::int32_t>(Most)))];
    }

private:
    std::array<DiceMessages::TLimits, Most + 1> limits_{};
};
