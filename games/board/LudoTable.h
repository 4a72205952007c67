#pragma once
#include "games/board/LudoModel.h"
#include "games/common/GameRandom.h"
#include "games/common/GameTable.h"
#include "games/common/TableMessages.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A Ludo table as the side that runs it keeps it. The clients roll and move: the client of
// the seat on turn reports each die (183) and piece (175), and the table passes them on to
// the others once its own board, kept by the same rules, agrees; it orders the turns,
// decides rounds when a seat reports all its pieces home (22, or 232 for a computer seat)
// and plays the match to the play-to value. With one person and computer seats, that
// person's client plays the computer seats too (the game starts for it in mode 0); with
// more people the table plays the computer seats itself. A lobby server runs one per table;
// the offline game runs one inside the client.
class TLudoTable : public TGameTable {
public:
    enum Code : std::uint8_t {
        Chat = TableMessages::Chat,
        ChatLine = TableMessages::ChatLine,
        Closed = TableMessages::Closed,
        AllHome = 22,       // in: my four pieces are home
        Leave = 25,
        Ready = TableMessages::Ready,  // in: ">"; out: mode (0: you play the computer seats), starting seat
        Piece = 175,        // piece 1..4
        Turn = 181,         // in: my turn is over; out: the seat on turn
        Die = 183,          // die 1..6
        RoundWon = 186,     // out: the seat
        DroppedOut = 187,   // out: seat - 1
        GaveUp = 188,       // in: I give up; out: seat, name
        ComputerHome = 232, // in: the computer seat that just moved is home
    };

    TLudoTable(std::int32_t players, std::int32_t matchlength, std::uint32_t seed);
    ~TLudoTable() override = default;

    void SetName(std::int32_t seat, const std::string& name) override;
    void SetComputer(std::int32_t seat, bool computer) override;
    TOutList Start() override;
    // Anything a seat may not do now, or malformed, is dropped.
    TOutList Receive(std::int32_t seat, std::string_view payload) override;

    std::int32_t Players() const override { return players_; }
    std::int32_t RoundsWon(std::int32_t seat) const override;
    bool Over() const override { return over_; }

    const LudoModel::TBoard& Board() const { return board_; }
    std::int32_t SeatOnTurn() const { return current_; }
    // The seat whose client plays the computer seats; 0: none (the table plays them).
    std::int32_t Controller() const { return controller_; }
    std::int32_t Round() const { return round_; }

    // Whether a message to a person should wait a moment, so the rolls and moves of a
    // computer seat the table plays can be followed (a client that plays them paces itself).
    static bool Paced(std::string_view payload, std::int32_t personSeat);

protected:
    // Where the seat on turn stands: it may roll, it must move a piece of the die just
    // rolled, its turn is over (its client says so next), all its pieces are home, or a
    // game's own step of the turn is under way.
    enum class TPhase { Roll, Move, TurnOver, Home, Between, Own };

    // What a game on the same board does differently: the paths for a die, the computer's
    // piece, a walk's captures, what follows a piece played, whether the acting client may
    // end the turn now, the codes it adds (true: taken), and a computer seat's piece played
    // by the table (its 175 sent; the game's own messages after it).
    virtual void ComputePaths(std::int32_t seat, std::int32_t die) { board_.ComputePaths(seat, die); }
    virtual std::int32_t ChooseMove(std::int32_t seat, std::int32_t die) const { return board_.ChooseMove(seat, die); }
    virtual LudoModel::TWalk Walk(std::int32_t seat, std::int32_t piece) { return board_.Walk(seat, piece); }
    virtual void Moved(std::int32_t piece);
    virtual bool MayEndTurn() const { return phase_ == TPhase::TurnOver; }
    virtual bool ReceiveOwn(std::int32_t seat, std::string_view payload, TOutList& out) {
        (void)seat;
        (void)payload;
        (void)out;
        return false;
    }
    virtual void ComputerMoved(TOutList& out) { (void)out; }
    // The table rolled for a computer seat (its 183 sent, the paths computed).
    virtual void ComputerRolled(TOutList& out) { (void)out; }
    // A turn or a round begins.
    virtual void TurnBegins() {}

    bool Valid(std::int32_t seat) const { return seat >= 1 && seat <= players_; }
    std::size_t Slot(std::int32_t seat) const { return static_cast<std::size_t>(seat - 1); }
    bool Person(std::int32_t seat) const { return Valid(seat) && present_[Slot(seat)] && !computer_[Slot(seat)]; }
    bool Computer(std::int32_t seat) const { return Valid(seat) && computer_[Slot(seat)]; }
    // The seat may act for the seat on turn: its own turn, or the controller for a computer.
    bool Acts(std::int32_t seat) const;
    void ToPersons(TOutList& out, const std::string& payload, std::int32_t except = 0) const;
    // The roll of the die just rolled is over: Next as the rules give it.
    void Follow(LudoModel::TNext next);
    virtual void AfterMove();
    LudoModel::TBoard& MutableBoard() { return board_; }
    TGameRandom& Random() { return random_; }

    LudoModel::TTurn turn_;
    TPhase phase_ = TPhase::Between;
    std::int32_t die_ = 0;
    std::int32_t current_ = 0;
    // The piece played last in the turn (1..4).
    std::int32_t moved_ = 0;

private:
    std::int32_t InPlayCount() const;
    std::int32_t NextInPlay(std::int32_t after) const;

    void BeginTurn(TOutList& out, std::int32_t seat);
    void Rolled(std::int32_t die);
    void EndTurn(TOutList& out);
    void EndRound(TOutList& out, std::int32_t winner);
    // A seat dropped out of the round under way: the round ends when at most one seat is left
    // in play, else the turn when it was the seat's.
    void WentOut(TOutList& out, std::int32_t seat);
    // The seat with the fewest steps left among those still in play.
    std::int32_t Leader() const;
    // The table's own turns for computer seats when no client plays them.
    void PlayComputers(TOutList& out);

    std::int32_t players_;
    std::int32_t matchlength_;
    TGameRandom random_;
    LudoModel::TBoard board_;
    std::array<std::string, LudoModel::kSeats> names_;
    std::array<bool, LudoModel::kSeats> computer_{};
    std::array<bool, LudoModel::kSeats> present_{true, true, true, true};
    std::array<std::int32_t, LudoModel::kSeats> wins_{};
    std::int32_t roundStarter_ = 0;
    std::int32_t controller_ = 0;
    std::int32_t round_ = 0;
    bool started_ = false;
    bool over_ = false;
};
