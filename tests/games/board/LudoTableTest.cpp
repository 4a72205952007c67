/*
 * Tests TLudoTable by running simulated people against it. Each TClient keeps its own LudoModel
 * board from the messages it hears and, when it must act, rolls, moves the piece ChooseMove picks
 * and reports back. TClients routes each outgoing message to the addressed seats and feeds their
 * answers back into the table until no message is left. The tests check the opening messages,
 * whole matches with and without computer seats, relaying between people, messages the table
 * refuses, giving up, leaving and chat.
 */
#include "games/board/LudoTable.h"

#include "tests/games/board/TableTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace ludo_table_test {

using namespace LudoModel;
using TOutList = TGameTable::TOutList;
using T = TLudoTable;

namespace {

using namespace test::table;

// A person's client as far as the table can tell: it keeps its own board from what it
// hears and, when it acts (its own turn, or a computer seat's when it plays them), rolls,
// moves the piece the computer's rules choose and reports as the window does.
class TClient {
public:
    // Each seat gets its own seed, so the dice of a run repeat exactly. lastRound is sized like
    // the board so that it can be assigned later.
    TClient(std::int32_t seat, std::int32_t players, std::uint32_t seed) : board(players), lastRound(players), seat_(seat), rng_(seed) {}

    // Returns this client's replies to one table message. The table receives each reply before the
    // next queued message is delivered.
    std::vector<std::string> Hear(const std::string& p) {
        std::vector<std::string> answers;
        switch (Byte(p, 0)) {
            case T::Ready:
                // A zero second byte makes this client the one that also plays the computer seats,
                // as the start test shows with one person among computers.
                controller = Byte(p, 1) == 0;
                break;
            case T::Turn:
                current_ = Byte(p, 1);
                ++turns;
                // A silent client still counts turns and keeps its board, but never answers.
                if (!silent && (current_ == seat_ || controller)) PlayTurn(answers);
                break;
            case T::Die:
                // A roll reported for another seat fills in its paths, so the Piece message that
                // follows can be walked on this board too.
                board.ComputePaths(current_, Byte(p, 1));
                break;
            case T::Piece:
                board.Walk(current_, Byte(p, 1));
                break;
            case T::RoundWon:
                ++rounds;
                // The board is copied before NewRound sends every piece back to the yard, so the
                // tests can compare the final positions.
                lastRound = board;
                board.NewRound();
                break;
            case T::GaveUp:
                board.Seat(Byte(p, 1)).Out = true;
                board.Seat(Byte(p, 1)).GaveUp = true;
                break;
            case T::DroppedOut:
                // DroppedOut carries the seat minus one, while GaveUp carries the seat itself.
                board.Seat(Byte(p, 1) + 1).Out = true;
                break;
            case T::Closed:
                closed = true;
                break;
            default:
                break;
        }
        return answers;
    }

    LudoModel::TBoard board;
    // The board as the last round ended.
    LudoModel::TBoard lastRound;
    std::int32_t rounds = 0, turns = 0;
    bool controller = false, closed = false;
    // Never answers: its person only watches.
    bool silent = false;

private:
    // Rolls until the turn is over, or a roll's move brings every piece home.
    void PlayTurn(std::vector<std::string>& answers) {
        TTurn turn = TurnStart(board, current_);
        for (;;) {
            // The roll is 1..6 from this client's seeded generator, so a seed always plays the
            // same game.
            const std::int32_t die = 1 + static_cast<std::int32_t>(rng_() % 6);
            answers.push_back(Msg(T::Die, {die}));
            // The roll is counted before AfterMove is asked, because AfterMove expects RollsLeft
            // to be already reduced.
            turn.RollsLeft -= 1;
            board.ComputePaths(current_, die);
            if (board.AnyPath(current_)) {
                const std::int32_t piece = board.ChooseMove(current_, die);
                answers.push_back(Msg(T::Piece, {piece}));
                board.Walk(current_, piece);
            }
            // The paths of this roll are cleared whether or not a piece moved.
            board.ClearPaths(current_);
            const TNext next = LudoModel::AfterMove(board, current_, die, turn);
            if (next == TNext::Done) {
                // Bringing every piece home is reported as AllHome for the client's own seat and
                // as ComputerHome for a computer seat it plays.
                answers.push_back(Msg(current_ == seat_ ? T::AllHome : T::ComputerHome));
                return;
            }
            if (next == TNext::TurnOver) {
                // A bare Turn message hands the turn back to the table; RollAgain and ExtraRoll
                // loop for another roll.
                answers.push_back(Msg(T::Turn));
                return;
            }
        }
    }

    std::int32_t seat_;
    std::mt19937 rng_;
    std::int32_t current_ = 0;
};

// Every person of a table with a client; the table's messages go to them and their answers
// back to the table until nobody has anything more to say.
class TClients {
public:
    // Seats in the computers list get no client, because the table or a controlling client plays
    // them.
    TClients(TLudoTable& table, std::uint32_t seed, std::vector<std::int32_t> computers = {}) : table_(table) {
        for (std::int32_t seat = 1; seat <= table.Players(); ++seat)
            if (std::find(computers.begin(), computers.end(), seat) == computers.end())
                clients.emplace(seat, TClient(seat, table.Players(), seed + static_cast<std::uint32_t>(seat)));
    }

    void Start() { Deliver(table_.Start()); }

    void Deliver(const TOutList& first) {
        std::deque<TGameTable::TOut> queue(first.begin(), first.end());
        // The cap of 500000 messages ends a run whose exchange would otherwise never stop.
        for (std::int32_t n = 0; !queue.empty() && n < 500000; ++n) {
            const TGameTable::TOut o = queue.front();
            queue.pop_front();
            for (auto& [seat, client] : clients) {
                // Seat 0 addresses everyone; any other value reaches only that seat.
                if (o.Seat != 0 && o.Seat != seat) continue;
                heard[seat].push_back(o.Payload);
                // Replies go to the table at once, and what the table sends in return joins the
                // back of the queue.
                for (const std::string& answer : client.Hear(o.Payload))
                    for (const auto& next : table_.Receive(seat, answer)) queue.push_back(next);
            }
        }
    }

    std::map<std::int32_t, TClient> clients;
    std::map<std::int32_t, std::vector<std::string>> heard;

private:
    TLudoTable& table_;
};

TEST(LudoTable, TheGameStartsWithTheModeAndTheFirstTurn) {
    {
        SCOPED_TRACE("one person among computers plays them");
        T table(4, 3, 7);
        for (std::int32_t seat = 2; seat <= 4; ++seat) table.SetComputer(seat, true);
        const TOutList out = table.Start();
        // With the only person at seat 1, just two messages go out: Ready to seat 1, then Turn.
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].Seat, 1);
        EXPECT_EQ(Byte(out[0].Payload, 0), T::Ready);
        // The controller flag is 0 here, meaning this person also plays the computers.
        EXPECT_EQ(Byte(out[0].Payload, 1), 0);
        const std::int32_t first = Byte(out[0].Payload, 2);
        EXPECT_GE(first, 1);
        EXPECT_LE(first, 4);
        EXPECT_EQ(out[1].Payload, Msg(T::Turn, {first}));
        EXPECT_EQ(table.Controller(), 1);
        // A second Start sends nothing.
        EXPECT_TRUE(table.Start().empty()) << "once";
    }
    {
        SCOPED_TRACE("people alone play their own seats");
        T table(2, 3, 7);
        const TOutList out = table.Start();
        EXPECT_EQ(Codes(For(out, 2)), (std::vector<std::int32_t>{T::Ready, T::Turn}));
        // With two people the flag is 1, so neither plays anyone else's seat.
        EXPECT_EQ(Byte(For(out, 2)[0], 1), 1);
        EXPECT_EQ(table.Controller(), 0);
    }
}

TEST(LudoTable, WholeMatchesAgainstComputerSeatsPlayedByOneClient) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        for (const std::int32_t players : {2, 4}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << players << " players");
            // The second argument is the number of rounds needed to win the match, which is why
            // the best count checked below is 2.
            T table(players, 2, seed);
            std::vector<std::int32_t> computers;
            for (std::int32_t seat = 2; seat <= players; ++seat) {
                table.SetComputer(seat, true);
                computers.push_back(seat);
            }
            TClients clients(table, seed * 31, computers);
            clients.Start();
            TClient& me = clients.clients.at(1);
            // The whole match runs inside Start, because Deliver keeps passing messages until none
            // are left.
            ASSERT_TRUE(table.Over()) << "after " << me.turns << " turns";
            EXPECT_TRUE(me.controller);
            EXPECT_TRUE(me.closed);
            std::int32_t best = 0, total = 0;
            for (std::int32_t seat = 1; seat <= players; ++seat) {
                best = std::max(best, table.RoundsWon(seat));
                total += table.RoundsWon(seat);
            }
            EXPECT_EQ(best, 2);
            // Every round won reached this client as a RoundWon message.
            EXPECT_EQ(total, me.rounds);
            // The table's board and the client's agree to the last move.
            for (std::int32_t seat = 1; seat <= players; ++seat)
                for (std::int32_t i = 1; i <= kPieces; ++i)
                    EXPECT_EQ(table.Board().Piece(seat, i).Pos, me.lastRound.Piece(seat, i).Pos);
        }
    }
}

TEST(LudoTable, PeopleAtOneTableHearEachOthersRollsAndMoves) {
    T table(3, 1, 5);
    TClients clients(table, 99);
    clients.Start();
    ASSERT_TRUE(table.Over());
    for (auto& [seat, client] : clients.clients) EXPECT_TRUE(client.closed) << seat;
    // Each seat heard the others' dice and pieces but never its own.
    for (std::int32_t seat = 1; seat <= 3; ++seat) {
        SCOPED_TRACE(seat);
        const std::vector<std::int32_t> codes = Codes(clients.heard[seat]);
        // Over a full round each seat hears more than ten rolls and five moves of the others.
        EXPECT_GT(std::count(codes.begin(), codes.end(), T::Die), 10);
        EXPECT_GT(std::count(codes.begin(), codes.end(), T::Piece), 5);
    }
}

TEST(LudoTable, WithMorePeopleTheTablePlaysItsComputerSeatsItself) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        T table(4, 1, seed);
        table.SetComputer(2, true);
        table.SetComputer(4, true);
        TClients clients(table, seed, {2, 4});
        clients.Start();
        // With more than one person no client controls, so the table plays seats 2 and 4 itself.
        EXPECT_EQ(table.Controller(), 0);
        ASSERT_TRUE(table.Over());
        for (auto& [seat, client] : clients.clients) {
            EXPECT_FALSE(client.controller);
            // Everyone followed the computers' dice and pieces to the same board.
            for (std::int32_t i = 1; i <= kPieces; ++i)
                for (const std::int32_t s : {2, 4}) EXPECT_EQ(client.lastRound.Piece(s, i).Pos, table.Board().Piece(s, i).Pos);
        }
    }
}

TEST(LudoTable, MovesTheTableDoesNotTake) {
    T table(2, 1, 11);
    TOutList start = table.Start();
    // With two seats, 3 - first is the seat not on turn.
    const std::int32_t first = table.SeatOnTurn(), other = 3 - first;
    const auto relayed = [&](std::int32_t seat, const std::string& m) { return table.Receive(seat, m); };
    // Not on turn; out of range; cut short; a piece before a die; a turn not yet over.
    EXPECT_TRUE(relayed(other, Msg(T::Die, {5})).empty());
    EXPECT_TRUE(relayed(first, Msg(T::Die, {0})).empty());
    EXPECT_TRUE(relayed(first, Msg(T::Die, {7})).empty());
    EXPECT_TRUE(relayed(first, Msg(T::Die)).empty());
    EXPECT_TRUE(relayed(first, Msg(T::Piece, {1})).empty());
    EXPECT_TRUE(relayed(first, Msg(T::Turn)).empty());
    EXPECT_TRUE(relayed(first, Msg(T::AllHome)).empty()) << "a claim the board does not bear out";
    EXPECT_TRUE(relayed(first, Msg(T::ComputerHome)).empty());
    // A 5 from a full yard: the die goes to the other seat, a piece without a path does not.
    EXPECT_EQ(relayed(first, Msg(T::Die, {5})), (TOutList{{other, Msg(T::Die, {5})}}));
    // There are only four pieces, so index 5 is refused.
    EXPECT_TRUE(relayed(first, Msg(T::Piece, {5})).empty());
    // Any yard piece may enter on a 5; piece 2 is accepted here and lands on the seat's start.
    EXPECT_EQ(relayed(first, Msg(T::Piece, {2})), (TOutList{{other, Msg(T::Piece, {2})}}));
    EXPECT_EQ(table.Board().Piece(first, 2).Pos, table.Board().Seat(first).Start);
    // The 5 gives another roll: the turn is not over yet.
    EXPECT_TRUE(relayed(first, Msg(T::Turn)).empty());
    EXPECT_TRUE(relayed(first, Msg(T::Piece, {2})).empty()) << "no second move for one die";
}

TEST(LudoTable, GivingUpLeavingAndChat) {
    {
        SCOPED_TRACE("the last seat in play wins the round");
        T table(2, 3, 2);
        table.SetName(1, "Ann");
        table.SetName(2, "Bo");
        (void)table.Start();
        const TOutList out = table.Receive(1, Msg(T::GaveUp));
        // The give-up notice carries the seat, then the name ended by \x01.
        EXPECT_EQ(For(out, 2).front(), Msg(T::GaveUp, {1}) + "Ann\x01");
        EXPECT_TRUE(For(out, 1).empty() || Byte(For(out, 1).front(), 0) != T::GaveUp) << "not told back";
        EXPECT_EQ(table.RoundsWon(2), 1);
        // The remaining seat wins the round at once, and because the match needs three rounds a
        // new turn follows.
        EXPECT_EQ(Codes(For(out, 2)), (std::vector<std::int32_t>{T::GaveUp, T::RoundWon, T::Turn}));
        // The next round seats Ann again.
        EXPECT_FALSE(table.Board().Seat(1).Out);
    }
    {
        SCOPED_TRACE("a seat that leaves is out for good, and the table tells the others");
        T table(3, 3, 4);
        (void)table.Start();
        const std::int32_t leaving = table.SeatOnTurn();
        const TOutList out = table.Receive(leaving, Msg(T::Leave));
        const std::int32_t someone = leaving == 1 ? 2 : 1;
        // The notice carries the leaving seat minus one, as TClient reads it.
        EXPECT_EQ(For(out, someone).front(), Msg(T::DroppedOut, {leaving - 1}));
        EXPECT_NE(table.SeatOnTurn(), leaving);
        EXPECT_TRUE(table.Board().Seat(leaving).Out);
        // Once out, the seat's rolls are ignored.
        EXPECT_TRUE(table.Receive(leaving, Msg(T::Die, {3})).empty());
    }
    {
        SCOPED_TRACE("the last person leaving ends the table");
        T table(2, 3, 4);
        table.SetComputer(2, true);
        (void)table.Start();
        // The only person leaving ends the table without sending anything.
        EXPECT_TRUE(table.Receive(1, Msg(T::Leave)).empty());
        EXPECT_TRUE(table.Over());
    }
    {
        SCOPED_TRACE("a chat line goes to everyone with the speaker's name");
        T table(2, 3, 4);
        table.SetName(2, "Bo");
        (void)table.Start();
        // A chat line is code \x08 followed by text ended by \x01.
        const TOutList out = table.Receive(2, std::string("\x08hello\x01"));
        // The line goes to both seats, the speaker included.
        ASSERT_EQ(out.size(), 2u);
        EXPECT_NE(out[0].Payload.find("Bo: hello"), std::string::npos);
    }
}

}  // namespace

}  // namespace ludo_table_test
