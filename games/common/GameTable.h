#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A game's table as the side that runs it keeps it: it takes each seat's game messages and
// answers with what every seat is to receive, drawing and waiting for nothing. A lobby
// server runs one per table; the offline test game runs one inside the client. Every kind
// of game with a table of its own (dice, board, card and hall games) implements it.
class TGameTable {
public:
    // Seat 0: every person still at the table (computer seats have no client); otherwise
    // only that seat.
    struct TOut {
        std::int32_t Seat = 0;
        std::string Payload;
        friend bool operator==(const TOut&, const TOut&) = default;
    };
    using TOutList = std::vector<TOut>;

    virtual ~TGameTable() = default;

    virtual void SetName(std::int32_t seat, const std::string& name) = 0;
    virtual void SetComputer(std::int32_t seat, bool computer) = 0;
    // The game starts: 62 with 1 to every seat, then the first turn.
    virtual TOutList Start() = 0;
    // One game message of a seat.
    virtual TOutList Receive(std::int32_t seat, std::string_view payload) = 0;
    // Milliseconds have passed: what a table that plays by the clock (a computer seat that
    // steers its pieces as they fall) sends meanwhile. A turn-based table has nothing.
    virtual TOutList Advance(std::int32_t ms) {
        (void)ms;
        return {};
    }

    virtual std::int32_t Players() const = 0;
    virtual std::int32_t RoundsWon(std::int32_t seat) const = 0;
    // The match is decided, or every person left.
    virtual bool Over() const = 0;

    // The seat whose client plays the computer seats' turns when the game has an
    // automatic player; 0: the table plays them.
    std::int32_t AutoPlayer = 0;
};
