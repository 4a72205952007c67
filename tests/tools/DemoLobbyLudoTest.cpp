// Ludo and SuperLudo against the demo lobby over the lobby protocol: the user's table, the
// demo users who join it and sit under their names, and a whole game that the user's client
// plays for every seat.
#include "core/MyTimer.h"
#include "games/board/LudoModel.h"
#include "games/board/LudoTable.h"
#include "games/board/SuperLudoTable.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/Clock.h"
#include "tests/support/PumpUntil.h"
#include "tests/tools/DemoLobbyConnection.h"
#include "tools/demolobby/DemoLobby.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace demo_lobby_ludo_test {

namespace {

using namespace LobbyMessages;
using T = TLudoTable;

class DemoLobbyLudo : public test::DemoLobbyConnection {
protected:
    void SetUp() override {
        DemoLobbyConnection::SetUp();
        connect(11);
    }

    // The user's table of Game with the three demo users, who sit under their names; Joiners
    // are their names, Start the table's start.
    void openedTable(std::uint8_t game, std::vector<std::string>& joiners, In::StartGame& start) {
        const std::size_t before = received.size();
        send(Out::AddGame{.Game = game, .PlayToChoice = "1"});
        ASSERT_TRUE(test::PumpUntil([&] { return all<In::Join>(before).size() == 3; }));
        for (const auto& join : all<In::Join>(before)) joiners.push_back(join.Joiner);
        send(Out::Accept{.Game = game, .Joiners = joiners});
        ASSERT_TRUE(waitForCode(Code::StartGame, before));
        start = all<In::StartGame>(before).front();
        ASSERT_EQ(start.Players, 4);
        ASSERT_EQ(start.PlayerNo, 1);
        for (std::int32_t seat = 2; seat <= 4; ++seat)
            ASSERT_EQ(start.Seats[static_cast<std::size_t>(seat - 1)].Name, joiners[static_cast<std::size_t>(seat - 2)])
                << "a demo user's seat keeps the user's name";
    }
    void loggedOn() {
        logOn();
        ASSERT_TRUE(waitForCode(Code::AddGame));
    }
};

// The three demo users join the user's table and sit under their names; the game starts in
// the mode where the user's client plays them, and the test plays every turn as that client
// does: its own dice, the pieces the computer's rules choose, the turn's end, and the report
// of a seat whose pieces are all home, until the table closes.
TEST_F(DemoLobbyLudo, AUsersTablePlaysAWholeGameWithItsClientPlayingTheComputerSeats) {
    loggedOn();
    const std::size_t before = received.size();
    std::vector<std::string> joiners;
    In::StartGame start;
    ASSERT_NO_FATAL_FAILURE(openedTable(demolobby::kLudo, joiners, start));
    EXPECT_EQ(start.Matchlength, 1);
    EXPECT_EQ(start.Seats[0].Name, "bob");

    LudoModel::TBoard board(4);
    std::mt19937 dice(5);
    std::int32_t mode = -1, turns = 0, moves = 0, winner = 0;
    bool closed = false, refused = false;
    const auto say = [&](const std::string& payload) {
        client->SendText(Build(Out::CurrentGame{.GameNumber = demolobby::kLudo, .Payload = payload}));
    };
    const auto byte = [](std::uint8_t code, std::int32_t value) {
        return std::string(1, static_cast<char>(code)) + static_cast<char>(static_cast<std::uint8_t>(value));
    };
    // The seat's whole turn, as the acting client plays it.
    const auto playTurn = [&](std::int32_t seat) {
        ++turns;
        LudoModel::TTurn turn = LudoModel::TurnStart(board, seat);
        for (;;) {
            const std::int32_t die = 1 + static_cast<std::int32_t>(dice() % 6);
            say(byte(T::Die, die));
            turn.RollsLeft -= 1;
            board.ComputePaths(seat, die);
            if (board.AnyPath(seat)) {
                const std::int32_t piece = board.ChooseMove(seat, die);
                say(byte(T::Piece, piece));
                (void)board.Walk(seat, piece);
                ++moves;
            }
            board.ClearPaths(seat);
            const LudoModel::TNext next = LudoModel::AfterMove(board, seat, die, turn);
            if (next == LudoModel::TNext::Done) {
                say(std::string(1, static_cast<char>(seat == 1 ? T::AllHome : T::ComputerHome)));
                break;
            }
            if (next == LudoModel::TNext::TurnOver) {
                say(std::string(1, static_cast<char>(T::Turn)));
                break;
            }
        }
        client->FlushNow();
    };
    onGame([&](const std::string& p) {
        const auto at = [&](std::size_t i) { return test::PayloadByte(p, i); };
        switch (at(0)) {
            case T::Ready:
                mode = at(1);
                break;
            case T::Turn:
                if (winner) refused = true;
                playTurn(at(1));
                break;
            case T::RoundWon:
                winner = at(1);
                break;
            case T::Die:
            case T::Piece:
                // The client plays every seat: nothing of theirs comes back to it.
                refused = true;
                break;
            case T::Closed:
                closed = true;
                break;
            default:
                break;
        }
    });
    ASSERT_NO_FATAL_FAILURE(playUntilClosed(demolobby::kLudo, ">", closed));
    EXPECT_EQ(mode, 0) << "the user's client plays the computer seats";
    EXPECT_FALSE(refused);
    EXPECT_GT(turns, 40);
    EXPECT_GT(moves, 40);
    ASSERT_GE(winner, 1);
    EXPECT_TRUE(board.AllHome(winner)) << "the round goes to the seat whose pieces the client saw home";
    ASSERT_TRUE(waitForCode(Code::DelGamerunning, before));
    EXPECT_TRUE(recorded(winner == 1 ? "game over: won" : "game over: lost"));
    EXPECT_TRUE(recorded("game started: bob, " + joiners[0] + ", " + joiners[1] + ", " + joiners[2] + ", play to 1"));
}

// SuperLudo's table in the same way: the user's client plays every seat with the game's
// rules, spins each wheel and applies its outcome, shows the panels of the special squares
// and starts the bonus times, each of which it ends after a few rolls as its ten seconds
// would; the table takes all of it and closes the match.
TEST_F(DemoLobbyLudo, ASuperLudoTablePlaysAWholeGameWithItsClientPlayingEverySeatsLuck) {
    using S = TSuperLudoTable;
    namespace sm = SuperLudoModel;
    loggedOn();
    const std::size_t before = received.size();
    std::vector<std::string> joiners;
    In::StartGame start;
    ASSERT_NO_FATAL_FAILURE(openedTable(demolobby::kSuperLudo, joiners, start));
    LudoModel::TBoard board(4);
    std::mt19937 dice(7);
    std::int32_t mode = -1, turns = 0, wheels = 0, bonuses = 0, winner = 0;
    bool closed = false, refused = false;
    const auto say = [&](const std::string& payload) {
        client->SendText(Build(Out::CurrentGame{.GameNumber = demolobby::kSuperLudo, .Payload = payload}));
    };
    const auto bytes = [](std::uint8_t code, std::initializer_list<std::int32_t> values) {
        std::string out(1, static_cast<char>(code));
        for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
        return out;
    };
    const auto playTurn = [&](std::int32_t seat) {
        ++turns;
        LudoModel::TTurn turn = LudoModel::TurnStart(board, seat);
        bool bonus = false;
        std::int32_t bonusRolls = 0;
        for (;;) {
            if (bonus && ++bonusRolls > 3) {
                // The ten seconds are over.
                say(bytes(S::Turn, {}));
                break;
            }
            const std::int32_t die = 1 + static_cast<std::int32_t>(dice() % 6);
            say(bytes(S::Die, {die}));
            turn.RollsLeft -= 1;
            sm::ComputePaths(board, seat, die);
            sm::TKind kind = sm::Plain;
            std::int32_t outcome = 0;
            if (board.AnyPath(seat)) {
                if (die == 6 && board.NothingOnBoard(seat)) say(bytes(S::HelpShown, {sm::GoOut}));
                const std::int32_t piece = sm::ChooseMove(board, seat, die, bonus);
                say(bytes(S::Piece, {piece}));
                (void)board.Walk(seat, piece, sm::SuperLudoSafe);
                const std::int32_t landed = board.Piece(seat, piece).Pos;
                kind = sm::LandingKind(landed);
                if (sm::SpinsWheel(landed, bonus)) {
                    ++wheels;
                    outcome = 1 + static_cast<std::int32_t>(dice() % 14);
                    say(bytes(S::WheelSpun, {outcome}));
                    say(bytes(S::LuckApplied, {outcome, piece}));
                    sm::LuckPath(board, seat, piece, outcome);
                    if (!board.Piece(seat, piece).Path.empty()) (void)board.Walk(seat, piece, sm::SuperLudoSafe);
                }
            }
            board.ClearPaths(seat);
            const sm::TAfterMove after = sm::AfterMove(board, seat, die, kind, outcome, bonus, turn);
            if (after.Next == LudoModel::TNext::Done) {
                say(bytes(seat == 1 ? S::AllHome : S::ComputerHome, {}));
                break;
            }
            if (after.Help) say(bytes(S::HelpShown, {after.Help}));
            if (after.StartBonus && !bonus) {
                ++bonuses;
                bonus = true;
                say(bytes(S::BonusStarted, {}));
            }
            if (after.Next == LudoModel::TNext::TurnOver) {
                say(bytes(S::Turn, {}));
                break;
            }
        }
        client->FlushNow();
    };
    onGame([&](const std::string& p) {
        const auto at = [&](std::size_t i) { return test::PayloadByte(p, i); };
        switch (at(0)) {
            case S::Ready:
                mode = at(1);
                break;
            case S::Turn:
                if (winner) refused = true;
                playTurn(at(1));
                break;
            case S::RoundWon:
                winner = at(1);
                break;
            case S::Die:
            case S::Piece:
            case S::LuckApplied:
            case S::BonusStarted:
            case S::HelpShown:
            case S::WheelSpun:
                refused = true;
                break;
            case S::Closed:
                closed = true;
                break;
            default:
                break;
        }
    });
    ASSERT_NO_FATAL_FAILURE(playUntilClosed(demolobby::kSuperLudo, ">", closed));
    EXPECT_EQ(mode, 0);
    EXPECT_FALSE(refused);
    EXPECT_GT(turns, 30);
    EXPECT_GT(wheels, 0);
    EXPECT_GT(bonuses, 0);
    ASSERT_GE(winner, 1);
    EXPECT_TRUE(board.AllHome(winner)) << "the table kept the board the client played";
    ASSERT_TRUE(waitForCode(Code::DelGamerunning, before));
    EXPECT_TRUE(recorded(winner == 1 ? "game over: won" : "game over: lost"));
}

}  // namespace

}  // namespace demo_lobby_ludo_test
