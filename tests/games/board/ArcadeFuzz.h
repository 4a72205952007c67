#pragma once
// What the fuzz tests of the two arcade games, Puzzle and Quadrel, do alike: messages as a
// watcher of a board gets them, the window's states the odd stream is fed in, and a table fed
// from its persons.
#include "games/board/ArcadeMessages.h"
#include "games/common/GameTable.h"
#include "tests/games/board/BoardWindowFixture.h"
#include "tests/support/OddMessages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace test::arcade {

// Makes a game message (code and values) as a watcher of Board gets it, the board byte before
// the fields; as a player gets it when Board is 0.
inline auto ForBoard(std::int32_t board) {
    return [board](std::uint8_t code, std::initializer_list<std::int32_t> values) {
        std::string m = ArcadeMessages::Bytes(code, values);
        if (board) m.insert(1, 1, static_cast<char>(board));
        return m;
    };
}

// An arcade game's window that the odd stream is fed to, mine at a table of two.
template <class Game>
class FuzzWindow : public BoardWindow<Game> {
protected:
    void Started() {
        ASSERT_NE(nullptr, this->Open(2, 1, 99, {"Me", "Ann"}, 3));
        Opened();
        this->windows.activate(this->game->Form->Window());
        this->Feed(ArcadeMessages::Bytes(ArcadeMessages::Ready));
        this->TakeSent();
    }
    // The states the stream is fed in, entered now and then: running, my pause, between
    // games, and some play of my own.
    void EnterState(odd::TRandom& r) {
        switch (odd::Below(r, 4)) {
            case 0:
                this->Feed(ArcadeMessages::Bytes(ArcadeMessages::Ready));
                break;
            case 1:
                if (this->game->PauseButton->Visible()) this->Click(this->game->PauseButton);
                break;
            case 2:
                this->Feed(ArcadeMessages::Bytes(ArcadeMessages::Won, {2, 1, 9}) + "77\x01");
                break;
            default:
                PlayMyOwn();
                break;
        }
    }
    // What the game's test sets on its window once it is made, before it starts.
    virtual void Opened() {}
    virtual void PlayMyOwn() = 0;
};

// Body run on a game's table in a match to 255, started, once against its computer seat (the
// generator seeded Seed) and once between two persons (Seed + 1).
template <class Table, class Body>
void AgainstComputerAndPersons(std::uint32_t seed, Body body) {
    for (const bool computer : {true, false}) {
        SCOPED_TRACE(computer ? "against the computer" : "two persons");
        Table table(255, 11);
        table.SetComputer(2, computer);
        (void)table.Start();
        odd::TRandom r(computer ? seed : seed + 1);
        body(table, r, computer);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Feeds a table Messages from its person (seat 1) against its computer seat, or from either
// person at a table of two, the clock going on between: every answer goes to a seat from
// LowestSeat to 2 and says something, and the table never ends. Leaving ends a table on
// purpose and is passed over.
inline void FeedTable(TGameTable& table, const std::vector<std::string>& messages, odd::TRandom& r, bool computer,
                      std::int32_t lowestSeat) {
    std::int32_t fed = 0;
    for (const std::string& m : messages) {
        if (!m.empty() && static_cast<std::uint8_t>(m[0]) == ArcadeMessages::Leave) continue;
        const std::int32_t seat = computer ? 1 : 1 + odd::Below(r, 2);
        for (const TGameTable::TOut& o : table.Receive(seat, m)) {
            ASSERT_TRUE(o.Seat >= lowestSeat && o.Seat <= 2);
            ASSERT_FALSE(o.Payload.empty());
        }
        if (++fed % 5 == 0) (void)table.Advance(10 + 10 * odd::Below(r, 60));
        ASSERT_FALSE(table.Over()) << "message " << fed;
    }
}

// My loss and my ready at level 3 start a game against the computer, whose seat then sends
// messages of Code within ten seconds.
template <class Table>
void ComputerPlaysOn(Table& table, std::uint8_t code) {
    (void)table.Receive(1, ArcadeMessages::Bytes(ArcadeMessages::Lost));
    (void)table.Receive(1, ArcadeMessages::Bytes(ArcadeMessages::Ready, {3}));
    ASSERT_TRUE(table.Playing());
    std::size_t sent = 0;
    for (int s = 0; s < 10; ++s)
        for (const TGameTable::TOut& o : table.Advance(1000)) sent += static_cast<std::uint8_t>(o.Payload[0]) == code ? 1 : 0;
    EXPECT_GT(sent, 0u);
}

}  // namespace test::arcade
