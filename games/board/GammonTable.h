#pragma once
#include "games/board/GammonModel.h"
#include "games/common/GameRandom.h"
#include "games/common/GameTable.h"
#include "games/common/TableMessages.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A backgammon table as the side that runs it keeps it: seat 1 plays white, seat 2 black.
// It rolls the opening and every turn, takes each seat's moves only when the position and
// the dice allow them and passes them on, keeps the cube, resignation offers and the match
// score, and plays a computer seat (seat 2) itself: it rolls and plays a legal play, never
// doubles, and accepts every resignation offered to it. A lobby server runs one per table;
// the offline game runs one inside the client.
class TGammonTable : public TGameTable {
public:
    // Game message codes of the table.
    enum Code : std::uint8_t {
        Chat = TableMessages::Chat,
        ChatLine = TableMessages::ChatLine,
        Closed = TableMessages::Closed,
        Won = 22,           // in: kind, I won the game; out: the game is given to you
        Leave = 25,
        Ready = TableMessages::Ready,
        Opening = 160,      // in: roll my opening die; out: seat, die
        OpeningEqual = 161,
        OpeningWon = 162,   // out: you move first with both opening dice
        Move = 163,         // source + 1, distance
        TurnOver = 164,     // in: my turn is over; out: your turn begins
        Roll = 165,         // in: roll for me; out: seat, die 1, die 2
        Resign = 166,       // kind 1..3
        ResignRefused = 167,
        Lost = 168,         // in: I refuse the double; out: you lost kind (times the cube)
        Double = 169,
        DoubleTaken = 170,
        TakeBack = 171,     // index + 1, target + 2, source + 2, hit + 2
    };

    TGammonTable(std::int32_t matchlength, std::uint32_t seed);

    void SetName(std::int32_t seat, const std::string& name) override;
    void SetComputer(std::int32_t seat, bool computer) override;
    TOutList Start() override;
    // Anything a seat may not do now, or malformed, is dropped.
    TOutList Receive(std::int32_t seat, std::string_view payload) override;

    std::int32_t Players() const override { return 2; }
    // The match points of a seat.
    std::int32_t RoundsWon(std::int32_t seat) const override { return Valid(seat) ? score_[Slot(seat)] : 0; }
    bool Over() const override { return over_; }

    // The position as the table keeps it.
    const GammonModel::TBoardModel& Board() const { return board_; }
    std::int32_t Cube() const { return cube_; }
    // 0 centred, else the seat that holds it.
    std::int32_t CubeHolder() const { return holder_; }
    // The seat that moves or rolls next; 0 during the opening.
    std::int32_t SeatOnTurn() const { return turn_; }
    std::int32_t Games() const { return games_; }
    // Doubling is allowed in this game for the seat (not the game after the other seat
    // came one point short of the match, once per match).
    bool DoublingAllowed(std::int32_t seat) const { return Valid(seat) && allowed_[Slot(seat)]; }

    // Whether a message to the person in PersonSeat should wait a moment, so the other
    // seat's rolls and moves can be followed.
    static bool Paced(std::string_view payload, std::int32_t personSeat);

private:
    enum class TPhase { Opening, AwaitRoll, Moving, DoubleOffered, ClaimAfterRefusal, Done };

    static bool Valid(std::int32_t seat) { return seat == 1 || seat == 2; }
    static std::size_t Slot(std::int32_t seat) { return static_cast<std::size_t>(seat - 1); }
    static std::int32_t Other(std::int32_t seat) { return 3 - seat; }
    static bool WhiteSeat(std::int32_t seat) { return seat == 1; }
    bool Person(std::int32_t seat) const { return present_[Slot(seat)] && !computer_[Slot(seat)]; }
    void To(TOutList& out, std::int32_t seat, const std::string& payload) const;
    void ToAll(TOutList& out, const std::string& payload) const;

    void NewGame();
    void OpeningRoll(TOutList& out, std::int32_t seat);
    void BeginTurn(TOutList& out, std::int32_t seat);
    void Rolled(TOutList& out, std::int32_t seat, std::int32_t d1, std::int32_t d2);
    bool TakeMove(std::int32_t seat, std::int32_t pos, std::int32_t distance);
    void PlayComputer(TOutList& out);
    void EndTurn(TOutList& out);
    void EndGame(TOutList& out, std::int32_t winner, std::int32_t kind);

    std::int32_t matchlength_;
    TGameRandom random_;
    GammonModel::TBoardModel board_;
    std::array<std::string, 2> names_;
    std::array<bool, 2> computer_{};
    std::array<bool, 2> present_{true, true};
    std::array<std::int32_t, 2> score_{};
    std::array<std::int32_t, 2> openingDie_{};
    std::array<bool, 2> allowed_{true, true};
    std::array<bool, 2> crawfordDone_{};
    TPhase phase_ = TPhase::Opening;
    std::int32_t turn_ = 0;
    std::int32_t cube_ = 1;
    std::int32_t holder_ = 0;
    std::int32_t resigner_ = 0;   // the seat whose offer waits, 0 none
    std::int32_t resignKind_ = 0;
    std::int32_t games_ = 0;
    bool started_ = false;
    bool over_ = false;
};
