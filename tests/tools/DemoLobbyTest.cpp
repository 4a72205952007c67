#include "core/MyTimer.h"
#include "games/board/GammonTable.h"
#include "games/cards/SpadesModel.h"
#include "games/dice/DiceMessages.h"
#include "games/dice/PaintedModel.h"
#include "games/dice/PaintedTable.h"
#include "games/dice/PowerYatzyModel.h"
#include "games/dice/PowerYatzyTable.h"
#include "games/dice/TripleYatzyModel.h"
#include "games/dice/TripleYatzyTable.h"
#include "games/dice/YambModel.h"
#include "games/dice/YambTable.h"
#include "games/dice/YatzyModel.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/Clock.h"
#include "tests/support/PumpUntil.h"
#include "tests/tools/DemoLobbyConnection.h"
#include "tools/demolobby/DemoLobby.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace demo_lobby_test {

namespace {

using namespace LobbyMessages;
namespace dm = DiceMessages;

// The demo lobby's conversation in this process, on its own server, talked to by a lobby
// connection as the client makes it. Timers run on a virtual clock; the demo sends at once.
class DemoLobbyTest : public test::DemoLobbyConnection {
protected:
    void start(const demolobby::Settings& demoSettings = {}, std::int32_t paceMs = 0) { connect(7, paceMs, demoSettings); }

    // The client's side of the logon: Init, the version answer, Connect.
    void logon(const std::string& name, const std::string& password) {
        send(Out::Init{});
        ASSERT_TRUE(waitForCode(Code::CompareDone));
        EXPECT_EQ(first<In::CompareVersion>().Component, "tavaline");
        send(Out::CompareVersion{.Component = "tavaline", .Version = "7.07.01"});
        send(Out::Connect{.Name = name, .Password = password, .Gotfrom = 0, .ComputerId = 1234, .FirstLogon = 1});
        ASSERT_TRUE(test::PumpUntil([&] {
            return indexOf(Code::Done) != std::string::npos || indexOf(Code::LogonError) != std::string::npos;
        }));
    }
    void loggedOn(const std::string& name = "bob") {
        logon(name, "secret");
        ASSERT_NE(indexOf(Code::Done), std::string::npos);
        ASSERT_TRUE(waitForCode(Code::AddGame));
    }

    // The user's own table of Game to PlayTo: the Joins demo users who come, the Accepted
    // seated; StartGame is the table's start, with Players seats.
    void openOwnTable(std::uint8_t game, const std::string& playTo, std::size_t joins,
                      const std::vector<std::string>& accepted, std::int32_t players, In::StartGame& startGame) {
        const std::size_t before = received.size();
        send(Out::AddGame{.Game = game, .PlayToChoice = playTo});
        ASSERT_TRUE(test::PumpUntil([&] { return all<In::Join>().size() == joins; }));
        send(Out::Accept{.Game = game, .Joiners = accepted});
        ASSERT_TRUE(waitForCode(Code::StartGame, before));
        startGame = first<In::StartGame>(before);
        ASSERT_EQ(startGame.Players, players);
    }

    // Sends "ready" and plays the seat to the end of the game; the game messages read.
    std::vector<dm::TMessage> play(std::int32_t seat);

    // Sends the payloads to Game's table at once.
    void sendGame(std::uint8_t game, const std::vector<std::string>& payloads) {
        for (const std::string& payload : payloads) client->SendText(Build(Out::CurrentGame{.GameNumber = game, .Payload = payload}));
        client->FlushNow();
    }

    // Sends "ready" to Game's table and plays Seat with MyTurn on each of its turns until the
    // table closes; Payloads gets every game message, each read by Limits (with
    // ExtraRollUnread, all but the extra-roll ones).
    void playDiceGame(std::uint8_t gameNumber, const dm::TLimits& limits, std::int32_t seat,
                      const std::function<void()>& myTurn, bool extraRollUnread, std::vector<std::string>& payloads) {
        bool closed = false;
        onMessage = [&](const std::string& m) {
            if (static_cast<std::uint8_t>(m[0]) != Code::CurrentGame) return;
            const std::string payload = m.substr(1);
            payloads.push_back(payload);
            if (extraRollUnread && static_cast<std::uint8_t>(payload[0]) == dm::ExtraRoll) return;
            const auto message = dm::Read(payload, limits);
            ASSERT_TRUE(message) << "every game message reads";
            if (message->Code == dm::Closed) closed = true;
            if (message->Code == dm::Turn && message->Index == seat) myTurn();
        };
        send(Out::CurrentGame{.GameNumber = gameNumber, .Payload = dm::BuildReady()});
        ASSERT_TRUE(test::PumpUntil([&] { return closed; }));
        onMessage = nullptr;
    }

    // Logs on, opens the user's two-seat table of Game to 1 that one demo user joins, and
    // plays it with playDiceGame; Mine is the user's seat.
    void playOwnTwoSeatDiceGame(std::uint8_t gameNumber, const dm::TLimits& limits, const std::function<void()>& myTurn,
                                bool extraRollUnread, std::int32_t& mine, std::vector<std::string>& payloads) {
        start();
        loggedOn();
        In::StartGame startGame;
        ASSERT_NO_FATAL_FAILURE(openOwnTable(gameNumber, "1", 1, {"Olek", "Ines"}, 2, startGame));
        mine = static_cast<std::int32_t>(startGame.PlayerNo);
        ASSERT_NO_FATAL_FAILURE(playDiceGame(gameNumber, limits, mine, myTurn, extraRollUnread, payloads));
    }
};

// Calls Each with every payload of Game that a seat other than Mine sends in its turn, its
// Turn message first; TurnStarts tells Each that a new turn begins.
void forOtherSeats(const std::vector<std::string>& game, std::int32_t mine,
                   const std::function<void(std::uint8_t code, const std::string& payload, bool turnStarts)>& each) {
    std::int32_t mover = 0;
    for (const std::string& payload : game) {
        const auto code = static_cast<std::uint8_t>(payload[0]);
        if (code == dm::Turn) mover = static_cast<std::uint8_t>(payload[1]);
        if (mover != mine) each(code, payload, code == dm::Turn);
    }
}

TEST_F(DemoLobbyTest, LogsOnAnyNameWithAPasswordAndRefusesTheOthersWithTheirCode) {
    struct Case {
        std::string name, password;
        int refusal;  // 0: accepted
        std::string sessionName;
    };
    const Case cases[] = {
        {"bob", "pw", 0, "bob"},
        {"Ian", "x", 0, "ian"},  // the logon window's session name
        {"refused", "pw", 1, ""},
        {"REFUSED", "pw", 1, ""},
        {"bob", "", 1, ""},
        {"Maja", "pw", 2, ""},  // one of the demo's own users is on already
        {"", "pw", 12, ""},
        {std::string(17, 'a'), "pw", 12, ""},
        {"tab\tname", "pw", 12, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\" password \"" + c.password + "\"");
        received.clear();
        start();
        logon(c.name, c.password);
        if (c.refusal == 0) {
            ASSERT_NE(indexOf(Code::Done), std::string::npos);
            EXPECT_EQ(indexOf(Code::LogonError), std::string::npos);
            const auto done = first<In::Done>();
            EXPECT_EQ(done.SessionName, c.sessionName);
            EXPECT_FALSE(done.WebKey.empty());
            EXPECT_TRUE(recorded("logon " + c.sessionName + " accepted"));
        } else {
            ASSERT_NE(indexOf(Code::LogonError), std::string::npos);
            EXPECT_EQ(indexOf(Code::Done), std::string::npos);
            EXPECT_EQ(first<In::LogonError>().ErrorCode, c.refusal);
            EXPECT_EQ(indexOf(Code::GetChatrooms), std::string::npos) << "nothing of the lobby after a refusal";
        }
        for (const std::string& line : Record())
            EXPECT_EQ(line.find("pw"), std::string::npos) << "the record never holds a password: " << line;
        TearDown();
        SetUp();
    }
}

TEST_F(DemoLobbyTest, RefusesTheNameItIsToldTo) {
    demolobby::Settings demo;
    demo.refusedName = "Eve";
    start(demo);
    logon("eve", "pw");
    EXPECT_EQ(first<In::LogonError>().ErrorCode, 1);
    EXPECT_TRUE(recorded("logon eve refused 1"));
}

TEST_F(DemoLobbyTest, TheLogonBringsRoomsUsersChatAndTheOpenYatzyTable) {
    start();
    loggedOn();
    const auto rooms = all<In::GetChatrooms>();
    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(rooms[0].Caption, "Lobby");
    std::vector<std::string> users;
    for (const auto& u : all<In::Adduser>()) users.push_back(u.Name);
    EXPECT_EQ(users, (std::vector<std::string>{"bob", "Maja", "Olek", "Ines", "Tarmo"}));
    std::vector<std::string> inLobby;
    for (const auto& u : all<In::AddChatroomUser>())
        if (u.Room == rooms[0].Room) inLobby.push_back(u.Name);
    std::sort(inLobby.begin(), inLobby.end());
    EXPECT_EQ(inLobby, (std::vector<std::string>{"Ines", "Maja", "Olek", "Tarmo", "bob"})) << "everyone meets in the Lobby";
    EXPECT_EQ(first<In::Gotochatroom>().Room, rooms[0].Room);
    const auto lines = all<In::ReceiveText>();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].Line.rfind("Maja: ", 0), 0u) << lines[0].Line;
    EXPECT_EQ(lines[1].Line.rfind("Maja: My table of Yatzy", 0), 0u) << "the table is hers: " << lines[1].Line;
    // The hall's page with the game list opens, as after a lobby's logon.
    EXPECT_EQ(first<In::Setmenu>().MenuTab, 1);
    EXPECT_GT(indexOf(Code::Setmenu), indexOf(Code::Done));
    const auto table = first<In::AddGame>();
    EXPECT_EQ(table.Game, 4);
    EXPECT_EQ(table.Owner, "Maja");
    EXPECT_FALSE(table.GameOnly);
    // The rooms and their users come before the reply, which greets in the room shown; the
    // chat lines and the tables after it.
    EXPECT_LT(indexOf(Code::AddChatroomUser), indexOf(Code::Done));
    EXPECT_LT(indexOf(Code::Gotochatroom), indexOf(Code::Done));
    EXPECT_GT(indexOf(Code::ReceiveText), indexOf(Code::Done));
    EXPECT_GT(indexOf(Code::AddGame), indexOf(Code::Done));
}

TEST_F(DemoLobbyTest, ChatLinesGoBackIntoTheirRoomUnderTheSessionName) {
    start();
    loggedOn("Ian");
    const std::size_t before = received.size();
    send(Out::SendText{.Room = 2, .Line = "hello dice room"});
    send(Out::SendText{.Room = 1, .Line = "/sleep"});
    send(Out::SendText{.Room = 1, .Line = "and the lobby"});
    ASSERT_TRUE(test::PumpUntil([&] { return all<In::ReceiveText>().size() >= 4; }));
    std::vector<std::pair<int, std::string>> relayed;
    for (std::size_t i = before; i < received.size(); ++i)
        if (static_cast<std::uint8_t>(received[i][0]) == Code::ReceiveText) {
            const auto line = Read<In::ReceiveText>(std::string_view(received[i]).substr(1));
            relayed.emplace_back(line.Room, line.Line);
        }
    EXPECT_EQ(relayed, (std::vector<std::pair<int, std::string>>{{2, "ian: hello dice room"}, {1, "ian: and the lobby"}}))
        << "commands such as /sleep are not chat";
    EXPECT_TRUE(recorded("chat 2 ian: hello dice room"));
}

TEST_F(DemoLobbyTest, AUsersTableGetsJoinersAndStartsWithTheAcceptedOnes) {
    start();
    loggedOn();
    const std::size_t before = received.size();
    send(Out::AddGame{.Game = 4, .PlayToChoice = "3"});
    ASSERT_TRUE(test::PumpUntil([&] { return all<In::Join>().size() == 2; }));
    const auto opened = first<In::AddGame>(before);
    EXPECT_EQ(opened.Owner, "bob");
    EXPECT_EQ(opened.PlayTo, 3);
    const auto joins = all<In::Join>();
    EXPECT_EQ(joins[0].Joiner, "Olek");
    EXPECT_EQ(joins[1].Joiner, "Ines");
    // A name that never joined is not seated.
    send(Out::Accept{.Game = 4, .Joiners = {"Ines", "Nobody"}});
    ASSERT_TRUE(waitForCode(Code::StartGame));
    const auto del = first<In::DelGame>(before);
    EXPECT_EQ(del.Owner, "bob");
    const auto startGame = first<In::StartGame>();
    EXPECT_EQ(startGame.Game, 4);
    EXPECT_EQ(startGame.Players, 2);
    EXPECT_EQ(startGame.PlayerNo, 1);
    EXPECT_EQ(startGame.Matchlength, 3);
    ASSERT_EQ(startGame.Seats.size(), 2u);
    EXPECT_EQ(startGame.Seats[0].Name, "bob");
    EXPECT_EQ(startGame.Seats[1].Name, "Ines");
    const auto running = first<In::Newgamerunning>(before);
    ASSERT_EQ(running.Players.size(), 2u);
    EXPECT_EQ(running.Players[0].Name, "bob");
}

TEST_F(DemoLobbyTest, AWithdrawnTableGoesAndOnlyDiceGameTablesOpen) {
    start();
    loggedOn();
    const std::size_t before = received.size();
    // Every game type has its tables now: a number of no type gets the notice.
    send(Out::AddGame{.Game = 19, .PlayToChoice = "1"});
    ASSERT_TRUE(waitForCode(Code::PrintMessage, before));
    EXPECT_EQ(indexOf(Code::AddGame, before), std::string::npos);
    send(Out::AddGame{.Game = 4, .PlayToChoice = "1"});
    ASSERT_TRUE(waitForCode(Code::AddGame, before));
    send(Out::DelGame{.Game = 4});
    ASSERT_TRUE(waitForCode(Code::DelGame, before));
    EXPECT_EQ(first<In::DelGame>(before).Owner, "bob");
    // Accepting a withdrawn table starts nothing.
    send(Out::Accept{.Game = 4, .Joiners = {"Olek"}});
    send(Out::Ping{});
    ASSERT_TRUE(waitForCode(Code::Ping, before));
    EXPECT_EQ(indexOf(Code::StartGame), std::string::npos);
}

// The test's own Yatzy player: on its turn it rolls once, writes the dice and scores the
// row the automatic player would choose, as the game window sends them.
class Player {
public:
    explicit Player(std::int32_t seat) : seat_(seat), random_(99) {}
    std::vector<std::string> Turn() {
        std::vector<std::string> out{dm::BuildRolled()};
        for (std::int32_t die = 1; die <= YatzyModel::DiceCount; ++die) {
            dice_[static_cast<std::size_t>(die - 1)] = random_.Face();
            out.push_back(dm::BuildValue(die, dice_[static_cast<std::size_t>(die - 1)]));
        }
        const std::int32_t row = YatzyModel::ChooseFinalRow(sheet_, dice_);
        for (const auto& m : YatzyModel::ScoreRow(sheet_, row, dice_, false).Messages)
            out.push_back(dm::BuildScore(m.Row, m.Value));
        return out;
    }
    void NewRound() { sheet_.Reset(); }
    std::int32_t Seat() const { return seat_; }

private:
    std::int32_t seat_;
    TGameRandom random_;
    YatzyModel::TSheet sheet_;
    YatzyModel::TDiceValues dice_{};
};

std::vector<dm::TMessage> DemoLobbyTest::play(std::int32_t seat) {
    Player me(seat);
    const auto& limits = TYatzyTable::Limits(2);
    std::vector<dm::TMessage> game;
    bool closed = false;
    onMessage = [&](const std::string& m) {
        if (static_cast<std::uint8_t>(m[0]) != Code::CurrentGame) return;
        const auto message = dm::Read(std::string_view(m).substr(1), limits);
        EXPECT_TRUE(message) << "every game message reads";
        if (!message) return;
        game.push_back(*message);
        if (message->Code == dm::Closed) closed = true;
        if (message->Code == dm::RoundWon) me.NewRound();
        if (message->Code == dm::Turn && message->Index == me.Seat())
            for (const std::string& payload : me.Turn()) {
                client->SendText(Build(Out::CurrentGame{.GameNumber = 4, .Payload = payload}));
                client->FlushNow();
            }
    };
    send(Out::CurrentGame{.GameNumber = 4, .Payload = dm::BuildReady()});
    EXPECT_TRUE(test::PumpUntil([&] { return closed; }));
    // After the end the lobby lists the table again.
    EXPECT_TRUE(test::PumpUntil([&] { return all<In::AddGame>().size() == 2; }));
    onMessage = nullptr;
    return game;
}

TEST_F(DemoLobbyTest, JoiningTheOpenTablePlaysAWholeGameOfYatzyWithTheComputerSeat) {
    start();
    loggedOn();
    const std::size_t before = received.size();
    send(Out::Join{.Game = 4, .Owner = "Maja"});
    ASSERT_TRUE(waitForCode(Code::StartGame, before));
    const auto startGame = first<In::StartGame>(before);
    ASSERT_EQ(startGame.Players, 2);
    EXPECT_EQ(startGame.Seats[0].Name, "Maja");
    EXPECT_EQ(startGame.PlayerNo, 2);
    EXPECT_EQ(first<In::DelGame>(before).Owner, "Maja") << "the open table is taken";

    const std::vector<dm::TMessage> game = play(static_cast<std::int32_t>(startGame.PlayerNo));
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(game.front().Code, dm::Ready) << "the table's start";
    EXPECT_EQ(game.front().Value, 1);
    // Every turn of the round, and every written row of the computer seat, came by.
    int myTurns = 0, hisScores = 0, roundsWon = 0;
    std::int32_t mover = 0;
    for (const dm::TMessage& m : game) {
        if (m.Code == dm::Turn) mover = m.Index;
        if (m.Code == dm::Turn && m.Index == startGame.PlayerNo) ++myTurns;
        if (m.Code == dm::Score && mover == 1 && m.Index != YatzyModel::BonusRow) ++hisScores;
        if (m.Code == dm::RoundWon) ++roundsWon;
    }
    EXPECT_EQ(myTurns, 18);
    EXPECT_EQ(hisScores, 18);
    EXPECT_EQ(roundsWon, 1);
    EXPECT_EQ(game.back().Code, dm::Closed);
    // The after-game result comes before the end; the lobby then has the table again.
    ASSERT_TRUE(test::PumpUntil([&] { return all<In::AddGame>().size() == 2; }));
    const std::size_t result = indexOf(Code::Addpoint, before);
    ASSERT_NE(result, std::string::npos);
    const auto addpoint = Read<In::Addpoint>(std::string_view(received[result]).substr(1));
    EXPECT_TRUE(addpoint.Kind == 2 || addpoint.Kind == 1);
    EXPECT_EQ(first<In::DelGamerunning>(before).TableKey, "Maja");
    EXPECT_TRUE(recorded(addpoint.Kind == 2 ? "game over: won" : "game over: lost"));
    // A game message after the end goes nowhere.
    send(Out::CurrentGame{.GameNumber = 4, .Payload = dm::BuildLeave()});
    send(Out::Ping{});
    ASSERT_TRUE(waitForCode(Code::Ping, before));
}

TEST_F(DemoLobbyTest, APacedGameSendsTheSameMessagesInTheSameOrder) {
    std::vector<std::string> unpaced, paced;
    for (const std::int32_t pace : {0, 2}) {
        SCOPED_TRACE(pace);
        start({}, pace);
        loggedOn();
        send(Out::Join{.Game = 4, .Owner = "Maja"});
        ASSERT_TRUE(waitForCode(Code::StartGame));
        play(2);
        std::vector<std::string>& into = pace ? paced : unpaced;
        for (const std::string& m : received) into.push_back(m);
        received.clear();
        TearDown();
        SetUp();
    }
    EXPECT_EQ(paced, unpaced);
}

TEST_F(DemoLobbyTest, LeavingTheGameEndsItAndListsTheTableAgain) {
    start();
    loggedOn();
    const std::size_t before = received.size();
    send(Out::Join{.Game = 4, .Owner = "Maja"});
    ASSERT_TRUE(waitForCode(Code::StartGame, before));
    send(Out::CurrentGame{.GameNumber = 4, .Payload = dm::BuildReady()});
    ASSERT_TRUE(waitForCode(Code::CurrentGame, before));
    send(Out::CurrentGame{.GameNumber = 4, .Payload = dm::BuildLeave()});
    ASSERT_TRUE(waitForCode(Code::DelGamerunning, before));
    ASSERT_TRUE(test::PumpUntil([&] { return all<In::AddGame>().size() == 2; }));
    EXPECT_TRUE(recorded("game over: left"));
}

// The user's own table of Painted or TripleYatzy: as many demo users join as it seats, and
// a whole game is played with them. Painted's computer seats write their first free row
// each turn; TripleYatzy's are played by its automatic player. The test's seat rolls once
// and writes as the game window sends.
TEST_F(DemoLobbyTest, AUsersPaintedOrTripleYatzyTablePlaysAWholeGameWithTheComputerSeats) {
    struct Case {
        std::uint8_t game;
        std::int32_t players;
        // The cells each computer seat writes in a round (the bonuses apart).
        std::int32_t cells;
    };
    for (const Case c : {Case{5, 3, 20}, Case{9, 2, 54}}) {
        SCOPED_TRACE(int(c.game));
        received.clear();
        start();
        loggedOn();
        const std::size_t before = received.size();
        send(Out::AddGame{.Game = c.game, .PlayToChoice = "1"});
        ASSERT_TRUE(test::PumpUntil([&] { return all<In::Join>().size() == std::size_t(c.players - 1); }));
        send(Out::Ping{});
        ASSERT_TRUE(waitForCode(Code::Ping, before));
        EXPECT_EQ(all<In::Join>().size(), std::size_t(c.players - 1)) << "no more than the table seats";
        send(Out::Accept{.Game = c.game, .Joiners = {"Olek", "Ines"}});
        ASSERT_TRUE(waitForCode(Code::StartGame, before));
        const auto startGame = first<In::StartGame>(before);
        EXPECT_EQ(startGame.Game, c.game);
        ASSERT_EQ(startGame.Players, c.players);
        const auto mine = static_cast<std::int32_t>(startGame.PlayerNo);

        const bool painted = c.game == 5;
        const dm::TLimits& limits = painted ? TPaintedTable::Limits(c.players) : TTripleYatzyTable::Limits(c.players);
        PaintedModel::TSheet paintedSheet;
        TripleYatzyModel::TSheet tripleSheet;
        TGameRandom random(5);
        const auto myTurn = [&] {
            std::vector<std::string> out{dm::BuildRolled()};
            std::vector<std::int32_t> dice;
            for (std::int32_t die = 1; die <= (painted ? 5 : 6); ++die) dice.push_back(random.Face());
            if (painted) {
                for (std::int32_t die = 1; die <= 5; ++die) out.push_back(dm::BuildValue(die, dice[die - 1]));
                for (const auto& m : PaintedModel::ScoreRow(paintedSheet, PaintedModel::FirstFreeRow(paintedSheet), dice).Messages)
                    out.push_back(dm::BuildScore(m.Row, m.Value));
            } else {
                out.push_back(dm::BuildValues(dice));
                const TripleYatzyModel::TCell cell = TripleYatzyModel::ChooseFinalCell(tripleSheet, dice);
                for (const auto& m : TripleYatzyModel::ScoreRow(tripleSheet, cell.Column, cell.Row, dice, false).Messages)
                    out.push_back(dm::BuildScore(m.Column, m.Row, m.Value));
            }
            sendGame(c.game, out);
        };
        std::vector<std::string> payloads;
        ASSERT_NO_FATAL_FAILURE(playDiceGame(c.game, limits, mine, myTurn, false, payloads));
        std::vector<dm::TMessage> game;
        for (const std::string& payload : payloads) game.push_back(*dm::Read(payload, limits));

        std::vector<std::int32_t> computerCells(std::size_t(c.players) + 1, 0);
        // Painted's rows in the order each computer seat wrote them.
        std::vector<std::vector<std::int32_t>> paintedRows(std::size_t(c.players) + 1);
        std::int32_t mover = 0;
        for (const dm::TMessage& m : game) {
            EXPECT_NE(m.Code, dm::PlayAuto) << "the table plays its computer seats itself";
            if (m.Code == dm::Turn) mover = m.Index;
            const bool bonus = painted ? (m.Index == PaintedModel::UpperBonusRow || m.Index == PaintedModel::ColourBonusRow)
                                       : m.Index == TripleYatzyModel::BonusRow;
            if (m.Code != dm::Score || mover == mine || bonus) continue;
            // An extra Yatzy is a second message for row 23.
            if (painted) {
                std::vector<std::int32_t>& rows = paintedRows[std::size_t(mover)];
                if (std::find(rows.begin(), rows.end(), m.Index) != rows.end()) continue;
                rows.push_back(m.Index);
            }
            ++computerCells[std::size_t(mover)];
        }
        for (std::int32_t seat = 1; seat <= c.players; ++seat) {
            if (seat == mine) continue;
            EXPECT_EQ(computerCells[std::size_t(seat)], c.cells) << "seat " << seat;
            const std::vector<std::int32_t>& rows = paintedRows[std::size_t(seat)];
            EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << "the first free row each turn, seat " << seat;
        }
        EXPECT_EQ(game.back().Code, dm::Closed);
        TearDown();
        SetUp();
    }
}

// The user's Yamb table: one demo user joins, and the table plays that computer seat with
// Yamb's automatic player, its calls going out before the called cell. The test's seat
// rolls once and writes what the automatic player's final choice names for that roll.
TEST_F(DemoLobbyTest, AUsersYambTablePlaysAWholeGameWithTheComputerSeatsCalls) {
    const dm::TLimits& limits = TYambTable::Limits(2);
    YambModel::TSheet sheet;
    TGameRandom random(5);
    const auto myTurn = [&] {
        std::vector<std::int32_t> dice;
        for (std::int32_t die = 1; die <= 6; ++die) dice.push_back(random.Face());
        std::vector<std::string> out{dm::BuildRolled(), dm::BuildValues(dice)};
        const YambModel::TCell cell = YambModel::ChooseFinalCell(sheet, dice, YambModel::NoCall, 1);
        for (const auto& m : YambModel::ScoreRow(sheet, cell.Column, cell.Row, dice, false).Messages)
            out.push_back(dm::BuildScore(m.Column, m.Row, m.Value));
        sendGame(demolobby::kYamb, out);
    };
    std::int32_t mine = 0;
    std::vector<std::string> game;
    ASSERT_NO_FATAL_FAILURE(playOwnTwoSeatDiceGame(demolobby::kYamb, limits, myTurn, false, mine, game));

    std::int32_t called = 0, cells = 0, calledCells = 0;
    forOtherSeats(game, mine, [&](std::uint8_t code, const std::string& payload, bool turnStarts) {
        if (turnStarts) called = 0;
        if (code == dm::Call) called = static_cast<std::uint8_t>(payload[1]);
        const auto m = dm::Read(payload, limits);
        if (code != dm::Score || m->Index == YambModel::BonusRow || m->Index == YambModel::DifferenceRow) return;
        ++cells;
        if (m->Column == YambModel::CallColumn) {
            ++calledCells;
            EXPECT_EQ(called, m->Index) << "column 4 only as called";
        }
    });
    EXPECT_EQ(4 * 14, cells) << "the computer seat fills its sheet";
    EXPECT_EQ(14, calledCells);
    EXPECT_EQ(dm::Closed, static_cast<std::uint8_t>(game.back()[0]));
}

// The user's backgammon table: Olek joins and plays seat 2 as a computer seat; the user's
// side here keeps its own board from the messages and plays a legal play each turn, until
// the match to 1 is decided and the table closes.
TEST_F(DemoLobbyTest, AUsersBackgammonTablePlaysAWholeMatchAgainstTheComputerSeat) {
    start();
    loggedOn();
    const std::size_t before = received.size();
    In::StartGame startGame;
    ASSERT_NO_FATAL_FAILURE(openOwnTable(demolobby::kGammon, "1", 1, {"Olek"}, 2, startGame));
    ASSERT_EQ(startGame.PlayerNo, 1);
    EXPECT_EQ(startGame.Seats[1].Name, "Olek");

    GammonModel::TBoardModel board;
    std::int32_t ownOpen = 0, otherOpen = 0, theirMoves = 0, turns = 0;
    bool closed = false, wrong = false;
    std::vector<std::uint8_t> codes;
    const auto say = [&](std::initializer_list<std::int32_t> bytes) {
        std::string payload;
        for (const std::int32_t b : bytes) payload += static_cast<char>(static_cast<std::uint8_t>(b));
        client->SendText(Build(Out::CurrentGame{.GameNumber = demolobby::kGammon, .Payload = payload}));
    };
    const auto playTurn = [&] {
        ++turns;
        board.ComputeMoves();
        const auto plays = board.LegalPlays(true);
        for (const GammonModel::TStep& s : plays.front()) {
            const std::int32_t d = std::abs(s.Distance);
            if (!board.PlaySingle(s.Checker, d)) wrong = true;
            say({TGammonTable::Move, s.Source + 1, d});
        }
        if (board.OffWhite == GammonModel::kCheckers)
            say({TGammonTable::Won, board.ResultKind()});
        else
            say({TGammonTable::TurnOver});
        client->FlushNow();
    };
    onGame([&](const std::string& p) {
        const auto at = [&](std::size_t i) { return test::PayloadByte(p, i); };
        codes.push_back(static_cast<std::uint8_t>(at(0)));
        switch (at(0)) {
            case TGammonTable::Ready:
            case TGammonTable::OpeningEqual:
                say({TGammonTable::Opening});
                client->FlushNow();
                break;
            case TGammonTable::Opening:
                (at(1) == 1 ? ownOpen : otherOpen) = at(2);
                break;
            case TGammonTable::OpeningWon:
                board.SetDice(ownOpen, otherOpen);
                playTurn();
                break;
            case TGammonTable::TurnOver:
                say({TGammonTable::Roll});
                client->FlushNow();
                break;
            case TGammonTable::Roll:
                if (at(1) != 1) break;
                board.Record.Clear();
                board.SetDice(at(2), at(3));
                playTurn();
                break;
            case TGammonTable::Move:
                ++theirMoves;
                if (!board.ApplyMove(false, at(1) - 1, at(2))) wrong = true;
                break;
            case TGammonTable::Closed:
                closed = true;
                break;
            default:
                break;
        }
    });
    ASSERT_NO_FATAL_FAILURE(playUntilClosed(demolobby::kGammon, ">", closed));
    EXPECT_FALSE(wrong) << "every move of the computer seat fits the board the client keeps";
    EXPECT_GT(turns, 5);
    EXPECT_GT(theirMoves, 10);
    EXPECT_EQ(codes.front(), TGammonTable::Ready);
    // The match ends with one side's game: the user's claim, or the computer's win told.
    const bool won = board.OffWhite == GammonModel::kCheckers;
    EXPECT_EQ(won, std::find(codes.begin(), codes.end(), TGammonTable::Lost) == codes.end());
    ASSERT_TRUE(waitForCode(Code::DelGamerunning, before));
    EXPECT_TRUE(recorded(won ? "game over: won" : "game over: lost"));
}

// "Play alone" at a table of one's own that needs more seats (the accept without joiners):
// the table's computer players take the empty seats, each named as a computer by its seat,
// and the log names each as the user's window does.
TEST_F(DemoLobbyTest, ATableThatNeedsItsSeatsPlayedAloneGetsTheTablesComputerPlayers) {
    struct Case {
        std::uint8_t game;
        std::int32_t players;
        const char* started;
    };
    const Case cases[] = {
        {demolobby::kGammon, 2, "game started: bob, CPU 2, play to 1"},
        {demolobby::kQuadrel, 2, "game started: bob, CPU 2, play to 1"},
        {demolobby::kPuzzle, 2, "game started: bob, CPU 2, play to 1"},
        {demolobby::kSpades, 4, "game started: bob, CPU 2, CPU 3, CPU 4, play to 100"},
        {demolobby::kRacing, 2, "game started: bob, CPU 2, play to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.game));
        start();
        loggedOn();
        const std::size_t before = received.size();
        send(Out::AddGame{.Game = c.game, .PlayToChoice = c.players == 4 ? "100" : "1"});
        send(Out::Accept{.Game = c.game, .Joiners = {}});
        ASSERT_TRUE(waitForCode(Code::StartGame, before));
        const auto startGame = first<In::StartGame>(before);
        EXPECT_EQ(startGame.Players, c.players);
        EXPECT_EQ(startGame.PlayerNo, 1);
        ASSERT_EQ(startGame.Seats.size(), static_cast<std::size_t>(c.players));
        for (std::int32_t seat = 2; seat <= c.players; ++seat)
            EXPECT_EQ(startGame.Seats[static_cast<std::size_t>(seat - 1)].Name, ComputerSeatName(seat));
        EXPECT_TRUE(recorded(c.started)) << testing::PrintToString(Record());
        TearDown();
        received.clear();
        demoLobby.ClearRecord();
        ResetMainTimer({&clock, false});
    }
}

// The user's Spades table: the three demo users join and sit under their names, and the table
// plays their seats. The test's seat bids what the table proposes and plays the first card of
// its hand the rules allow, hand after hand, readying itself after each score, until the
// table closes at the play-to value.
TEST_F(DemoLobbyTest, AUsersSpadesTablePlaysAWholeMatchWithTheTablePlayingTheDemoUsers) {
    namespace sm = SpadesModel;
    start();
    loggedOn();
    const std::size_t before = received.size();
    In::StartGame startGame;
    ASSERT_NO_FATAL_FAILURE(openOwnTable(demolobby::kSpades, "100", 3, {"Olek", "Ines", "Tarmo"}, 4, startGame));
    ASSERT_EQ(startGame.PlayerNo, 1);
    EXPECT_EQ(startGame.Matchlength, 100);
    EXPECT_EQ(startGame.Seats[1].Name, "Olek");
    EXPECT_EQ(startGame.Seats[3].Name, "Tarmo");

    std::vector<sm::TCard> mine;
    sm::TTrickState trick;
    std::vector<sm::TCard> sentCards;
    std::int32_t hands = 0, theirCards = 0, echoes = 0;
    bool closed = false, wrong = false;
    const auto say = [&](const std::string& payload) { sendGame(demolobby::kSpades, {payload}); };
    onGame([&](const std::string& p) {
        const auto at = [&](std::size_t i) { return test::PayloadByte(p, i); };
        switch (at(0)) {
            case sm::Deal:
                mine.clear();
                for (std::size_t i = 1; i + 1 < p.size(); i += 2) mine.push_back({at(i), at(i + 1)});
                if (mine.size() != 13) wrong = true;
                trick = {};
                break;
            case sm::Ready:
                say(sm::BidMessage(at(1)));
                break;
            case sm::Played: {
                const sm::TCard card{at(3), at(4)};
                if (trick.CardsOnTable == 0) trick.LedSuit = card.Suit;
                ++trick.CardsOnTable;
                if (card.Suit == sm::SuitSpades) trick.SpadesBroken = true;
                if (at(1) == 1) {
                    ++echoes;
                    const auto it = std::find(mine.begin(), mine.end(), card);
                    if (it == mine.end() || sentCards.empty() || !(sentCards.back() == card)) wrong = true;
                    if (it != mine.end()) mine.erase(it);
                } else {
                    ++theirCards;
                }
                break;
            }
            case sm::TrickWon:
                ++trick.TricksPlayed;
                trick.CardsOnTable = 0;
                trick.LedSuit = 0;
                break;
            case sm::Turn:
                if (at(1) == 1) {
                    const auto playable = sm::PlayableCards(mine, trick);
                    if (playable.empty()) {
                        wrong = true;
                        break;
                    }
                    sentCards.push_back(playable.front());
                    say(sm::CardMessage(1, playable.front()));
                }
                break;
            case sm::HandScored:
                ++hands;
                say(sm::ReadyMessage());
                break;
            case sm::Closed:
                closed = true;
                break;
            default:
                break;
        }
    });
    ASSERT_NO_FATAL_FAILURE(playUntilClosed(demolobby::kSpades, ">", closed));
    EXPECT_FALSE(wrong) << "every card the table sent back is the one the test's seat played";
    EXPECT_GE(hands, 1);
    EXPECT_EQ(echoes, 13 * hands);
    EXPECT_EQ(theirCards, 3 * 13 * hands);
    ASSERT_TRUE(waitForCode(Code::DelGamerunning, before));
    EXPECT_TRUE(recorded("game over: won") || recorded("game over: lost"));
}

// The user's PowerYatzy table: one demo user joins, and the table plays that computer seat
// with PowerYatzy's automatic player: the power die on five faces, a fourth roll only after
// the 5 on the third, every row written with the power die's multiplier. The test's seat
// rolls once and writes what the automatic player's final choice names for that roll.
TEST_F(DemoLobbyTest, AUsersPowerYatzyTablePlaysAWholeGameWithTheComputerSeat) {
    const dm::TLimits& limits = TPowerYatzyTable::Limits(2);
    PowerYatzyModel::TSheet sheet;
    TGameRandom random(5);
    const auto myTurn = [&] {
        PowerYatzyModel::TDiceValues dice{};
        PowerYatzyModel::Roll(dice, {}, random);
        std::vector<std::string> out{dm::BuildRolled(), dm::BuildValues(dice)};
        const std::int32_t row = PowerYatzyModel::ChooseFinalRow(sheet, dice);
        for (const auto& m : PowerYatzyModel::ScoreRow(sheet, row, dice, false).Messages)
            out.push_back(dm::BuildPowerScore(m.Row, m.Multiplier, m.Score));
        sendGame(demolobby::kPowerYatzy, out);
    };
    std::int32_t mine = 0;
    std::vector<std::string> game;
    ASSERT_NO_FATAL_FAILURE(playOwnTwoSeatDiceGame(demolobby::kPowerYatzy, limits, myTurn, true, mine, game));

    std::int32_t rolls = 0, power = 0, rows = 0;
    forOtherSeats(game, mine, [&](std::uint8_t code, const std::string& payload, bool turnStarts) {
        if (turnStarts) rolls = 0;
        if (code == dm::ExtraRoll) {
            EXPECT_EQ(3, rolls);
            EXPECT_EQ(PowerYatzyModel::ExtraRollFace, power);
            return;
        }
        const auto m = dm::Read(payload, limits);
        if (code == dm::Rolled) ++rolls;
        if (code == dm::Value && m->Values[5]) power = m->Values[5];
        if (code != dm::Score || m->Index == PowerYatzyModel::BonusRow) return;
        ++rows;
        EXPECT_LE(rolls, 4);
        EXPECT_EQ(PowerYatzyModel::Multiplier(power), m->Multiplier);
    });
    EXPECT_EQ(21, rows) << "the computer seat fills its sheet";
    EXPECT_EQ(dm::Closed, static_cast<std::uint8_t>(game.back()[0]));
}


// Given update packs, the demo lobby announces them as one mandatory update before the logon
// and sends each file asked for in pieces from the offset asked for.
// The demo users' table on the Watch page: listed at the logon; watching it gives its game
// with what happened so far as the backlog, then its messages one by one for the local table
// number the client chose, until the client stops watching.
TEST_F(DemoLobbyTest, TheDemoUsersTableCanBeWatched) {
    start();
    loggedOn();
    ASSERT_TRUE(waitForCode(Code::Newgamerunning));
    const auto running = first<In::Newgamerunning>();
    EXPECT_EQ(running.Game, 4);
    ASSERT_EQ(running.Players.size(), 2u);
    const std::string key = running.Players[0].Name;
    // A little of its game has happened.
    (void)test::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    const std::size_t before = received.size();
    send(Out::Peek{.Key = key, .LocalTable = 7, .ByUser = 0});
    ASSERT_TRUE(waitForCode(Code::StartPeek, before));
    const auto start = first<In::StartPeek>(before);
    EXPECT_EQ(start.Table, 7);
    EXPECT_EQ(start.Game, 4);
    ASSERT_EQ(start.Seats.size(), 2u);
    EXPECT_EQ(start.Seats[0].Name, key);
    EXPECT_EQ(start.BacklogCode, Code::Peek);
    EXPECT_EQ(start.BacklogTable, 7);
    ASSERT_FALSE(start.Backlog.empty());
    EXPECT_EQ(start.Backlog.front(), dm::BuildStarted());
    ASSERT_TRUE(test::PumpUntil([&] { return indexOf(Code::Peek, before) != std::string::npos; }));
    const auto next = first<In::Peek>(before);
    EXPECT_EQ(next.Table, 7);
    EXPECT_FALSE(next.Payload.empty());
    EXPECT_TRUE(recorded("watching " + key + "'s table"));
    // A table that is not there is not watched; stopping ends the messages.
    send(Out::Peek{.Key = "Nobody", .LocalTable = 8, .ByUser = 0});
    send(Out::PeekDone{.FirstPlayerName = key});
    ASSERT_TRUE(test::PumpUntil([&] { return recorded("watching stopped"); }));
    const std::size_t stopped = received.size();
    ASSERT_FALSE(test::PumpUntil([&] { return indexOf(Code::Peek, stopped) != std::string::npos; },
                                 std::chrono::milliseconds(300)));
    for (const auto& s : all<In::StartPeek>()) EXPECT_NE(s.Table, 8);
}

TEST_F(DemoLobbyTest, AnnouncedUpdatePacksGoOutPieceByPieceFromTheOffsetAskedFor) {
    demolobby::Settings demo;
    demo.updatePacks = {{"1-base.upz", std::string(20000, 'a')}, {"2-more.upz", "bb"}};
    start(demo);
    send(Out::Init{});
    ASSERT_TRUE(waitForCode(Code::CompareDone));
    ASSERT_LT(indexOf(Code::GetVersion), indexOf(Code::CompareDone));
    EXPECT_EQ(first<In::GetVersion>().Entry, "0,demo,20002,1-base.upz,2-more.upz");

    const auto ask = [&](const std::string& name, std::int64_t offset) {
        const std::size_t before = received.size();
        send(Out::GetNewVersion{.FileName = name, .Offset = offset});
        EXPECT_TRUE(waitForCode(Code::GetNewVersion, before));
        const std::size_t at = indexOf(Code::GetNewVersion, before);
        return at == std::string::npos ? std::string() : received[at].substr(1);
    };
    const std::string head = ask("1-base.upz", 0);
    EXPECT_EQ(head.substr(0, 12), "16000\x01" "20000\x01");
    EXPECT_EQ(head.size(), 12u + 16000u);
    EXPECT_EQ(ask("1-base.upz", 16000), "4000\x01" + std::string(4000, 'a'));
    EXPECT_EQ(ask("1-base.upz", 99999), "0\x01");  // past the end: an empty piece, never beyond
    EXPECT_EQ(ask("2-more.upz", 0), "2\x01" "2\x01" "bb");

    const std::size_t before = received.size();
    send(Out::GetNewVersion{.FileName = "../secret", .Offset = 0});
    EXPECT_TRUE(test::PumpUntil([&] { return recorded("update file asked for that is not announced"); }));
    EXPECT_EQ(indexOf(Code::GetNewVersion, before), std::string::npos);
}

// The games of web pages: BlockRovant from the hall's start button, Poker at the user's own
// table that a demo user joins. Their pages talk to the game server, so the demo sends them
// nothing and waits for no ready; the user's leave ends the table.
TEST_F(DemoLobbyTest, TheBrowserGamesStartFromTheStartButtonAndAJoinedTableAndEndOnTheLeave) {
    start();
    loggedOn();
    std::size_t before = received.size();
    send(Out::AddGame{.Game = 17, .GameOnly = true});
    ASSERT_TRUE(waitForCode(Code::AddGame, before));
    const auto offer = first<In::AddGame>(before);
    EXPECT_EQ(offer.Game, 17);
    EXPECT_TRUE(offer.GameOnly);
    send(Out::Accept{.Game = 17, .Joiners = {}});
    ASSERT_TRUE(waitForCode(Code::StartGame, before));
    const auto hall = first<In::StartGame>(before);
    EXPECT_EQ(hall.Game, 17);
    EXPECT_EQ(hall.Players, 1);
    EXPECT_EQ(hall.PlayerNo, 1);
    ASSERT_EQ(hall.Seats.size(), 1u);
    EXPECT_EQ(hall.Seats[0].Name, "bob");
    send(Out::CurrentGame{.GameNumber = 17, .Payload = "\x19"});
    ASSERT_TRUE(waitForCode(Code::DelGamerunning, before));
    EXPECT_TRUE(recorded("game over: left"));
    EXPECT_EQ(indexOf(Code::CurrentGame, before), std::string::npos);

    before = received.size();
    send(Out::AddGame{.Game = 18, .PlayToChoice = "300"});
    ASSERT_TRUE(test::PumpUntil([&] { return all<In::Join>().size() == 1; }));
    EXPECT_EQ(first<In::AddGame>(before).PlayTo, 300);
    const auto join = first<In::Join>(before);
    EXPECT_EQ(join.Game, 18);
    EXPECT_EQ(join.Joiner, "Olek");
    send(Out::Accept{.Game = 18, .Joiners = {"Olek"}});
    ASSERT_TRUE(waitForCode(Code::StartGame, before));
    const auto table = first<In::StartGame>(before);
    EXPECT_EQ(table.Game, 18);
    EXPECT_EQ(table.Players, 2);
    EXPECT_EQ(table.PlayerNo, 1);
    EXPECT_EQ(table.Matchlength, 300);
    ASSERT_EQ(table.Seats.size(), 2u);
    EXPECT_EQ(table.Seats[0].Name, "bob");
    EXPECT_EQ(table.Seats[1].Name, "Olek");
    // Anything but the leave is the page's business.
    send(Out::CurrentGame{.GameNumber = 18, .Payload = "\x08hello"});
    send(Out::CurrentGame{.GameNumber = 18, .Payload = ">"});
    send(Out::Ping{});
    ASSERT_TRUE(waitForCode(Code::Ping, before));
    EXPECT_EQ(indexOf(Code::DelGamerunning, before), std::string::npos);
    send(Out::CurrentGame{.GameNumber = 18, .Payload = "\x19"});
    ASSERT_TRUE(waitForCode(Code::DelGamerunning, before));
    EXPECT_EQ(indexOf(Code::CurrentGame, before), std::string::npos);
}

// A race at the user's table: the two demo users drive as computer seats on the track chosen,
// the start answers the ready with the clock the server gives, the car messages reach no one,
// a lap is noted and the finish ends the game with its result; a leave ends it as left.
TEST_F(DemoLobbyTest, AUsersRacingTableStartsOnTheServersClockAndEndsWithTheFinish) {
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish);
        start();
        loggedOn();
        demoLobby.Server().SetClockAnswers({777000});
        std::size_t before = received.size();
        send(Out::AddGame{.Game = demolobby::kRacing, .PlayToChoice = "6 Tropico"});
        ASSERT_TRUE(test::PumpUntil([&] { return all<In::Join>().size() == 2; }));
        EXPECT_EQ(first<In::AddGame>(before).PlayTo, 6);
        send(Out::Accept{.Game = demolobby::kRacing, .Joiners = {"Olek", "Ines"}});
        ASSERT_TRUE(waitForCode(Code::StartGame, before));
        const auto race = first<In::StartGame>(before);
        EXPECT_EQ(race.Game, demolobby::kRacing);
        EXPECT_EQ(race.Players, 3);
        EXPECT_EQ(race.PlayerNo, 1);
        EXPECT_EQ(race.Matchlength, 6);
        EXPECT_EQ(race.Level, "Tropico");
        ASSERT_EQ(race.Seats.size(), 3u);
        EXPECT_EQ(race.Seats[1].Name, ComputerSeatName(2));
        EXPECT_EQ(race.Seats[2].Name, ComputerSeatName(3));
        before = received.size();
        send(Out::CurrentGame{.GameNumber = demolobby::kRacing, .Payload = ">"});
        ASSERT_TRUE(waitForCode(Code::CurrentGame, before));
        EXPECT_EQ(first<In::CurrentGame>(before).Payload, ">777000\x01");
        before = received.size();
        send(Out::CurrentGame{.GameNumber = demolobby::kRacing, .Payload = "\xD3\x02"});
        send(Out::CurrentGame{.GameNumber = demolobby::kRacing, .Payload = std::string("\xD2") + std::string(32, '\0')});
        send(Out::CurrentGame{.GameNumber = demolobby::kRacing, .Payload = "\xD4"});
        ASSERT_TRUE(test::PumpUntil([&] { return recorded("lap bob"); }));
        send(Out::CurrentGame{.GameNumber = demolobby::kRacing, .Payload = finish ? "\x16\x02\x03" : "\x19"});
        ASSERT_TRUE(waitForCode(Code::DelGamerunning, before));
        EXPECT_TRUE(recorded(finish ? "game over: won" : "game over: left")) << testing::PrintToString(Record());
        EXPECT_EQ(indexOf(Code::CurrentGame, before), std::string::npos);
        EXPECT_EQ(indexOf(Code::Addpoint, before) != std::string::npos, finish);
        TearDown();
        received.clear();
        demoLobby.ClearRecord();
        ResetMainTimer({&clock, false});
    }
}

TEST_F(DemoLobbyTest, WithoutUpdatePacksNoUpdateIsAnnounced) {
    start();
    send(Out::Init{});
    ASSERT_TRUE(waitForCode(Code::CompareDone));
    EXPECT_EQ(indexOf(Code::GetVersion), std::string::npos);
}

}  // namespace

}  // namespace demo_lobby_test
