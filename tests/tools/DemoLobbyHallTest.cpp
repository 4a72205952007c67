// The hall games against the demo lobby over the protocol: the hall's start button, the
// accept that starts a one-seat game, and a hall's rounds on the demo's clock.
#include "core/MyTimer.h"
#include "games/cards/HallTable.h"
#include "games/cards/PyramidsModel.h"
#include "games/cards/PyramidsTable.h"
#include "games/cards/RovantBingoModel.h"
#include "games/cards/RovantBingoTable.h"
#include "games/cards/ZarvoModel.h"
#include "games/cards/ZarvoTable.h"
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

namespace demo_lobby_hall_test {

namespace {

using namespace LobbyMessages;

// The demo lobby in this process on its own server, a lobby connection as the client makes it,
// the demo sending at once; its clock moves only when the test moves it.
class DemoLobbyHall : public test::DemoLobbyConnection {
protected:
    void SetUp() override {
        DemoLobbyConnection::SetUp();
        connect(11);
        logOn();
        ASSERT_TRUE(waitFor(Code::AddGame));
    }

    void sendGame(const std::string& payload, std::uint8_t game = 14) {
        send(Out::CurrentGame{.GameNumber = game, .Payload = payload});
    }
    bool waitFor(std::uint8_t code) { return waitForCode(code, seen); }
    // The game payloads that came since the last call.
    std::vector<std::string> games() {
        std::vector<std::string> out;
        for (; seen < received.size(); ++seen)
            if (!received[seen].empty() && static_cast<std::uint8_t>(received[seen][0]) == Code::CurrentGame)
                out.push_back(Read<In::CurrentGame>(std::string_view(received[seen]).substr(1)).Payload);
        return out;
    }
    // Waits for the game payload of that code; the payloads up to it.
    std::vector<std::string> gamesUpTo(std::uint8_t code) {
        std::vector<std::string> out;
        const bool came = test::PumpUntil([&] {
            for (std::string& p : games()) out.push_back(std::move(p));
            return std::any_of(out.begin(), out.end(), [&](const std::string& p) { return static_cast<std::uint8_t>(p[0]) == code; });
        });
        EXPECT_TRUE(came) << "no game message " << int(code);
        return out;
    }
    // The first of the payloads with that code.
    static std::string first(const std::vector<std::string>& payloads, std::uint8_t code) {
        for (const std::string& p : payloads)
            if (static_cast<std::uint8_t>(p[0]) == code) return p;
        return {};
    }
    static std::vector<std::uint8_t> codes(const std::vector<std::string>& payloads) {
        std::vector<std::uint8_t> out;
        for (const std::string& p : payloads) out.push_back(static_cast<std::uint8_t>(p[0]));
        return out;
    }
    std::vector<In::StartGame> starts() const { return all<In::StartGame>(); }
    // The hall of Game from its start button's offer, entered as its window enters it; Entry
    // holds the hall's answer up to the player count: the standings, the seats, the init.
    void enterHall(std::uint8_t game, std::vector<std::string>& entry) {
        send(Out::AddGame{.Game = game, .GameOnly = true});
        ASSERT_TRUE(waitFor(Code::AddGame));
        send(Out::Accept{.Game = game, .Joiners = {}});
        ASSERT_TRUE(waitFor(Code::StartGame));
        (void)games();
        sendGame(">", game);
        entry = gamesUpTo(THallTable::PlayerCount);
        ASSERT_EQ(codes(entry), (std::vector<std::uint8_t>{234, 235, 233, 243}));
    }
    // Ready for the next round, which starts after the half minute's wait; the payloads up to
    // its start.
    std::vector<std::string> startRound(std::uint8_t game) {
        sendGame("\xF7", game);
        (void)gamesUpTo(THallTable::WaitStart);
        demoLobby.Conversation().Advance(30000);
        return gamesUpTo(THallTable::RoundStart);
    }
    // My final score: every score of the round came back into the standings, this one last.
    void sendFinal(std::uint8_t game, std::int32_t score, std::int32_t progress) {
        sendGame("\xF9" + std::to_string(score) + "\x01", game);
        const std::string finalEcho = "\xF1\x01" "bob\x08" + std::to_string(score) + "\x01";
        std::vector<std::string> echoes;
        EXPECT_TRUE(test::PumpUntil([&] {
            for (std::string& p : games())
                if (p.find("bob") != std::string::npos) echoes.push_back(std::move(p));
            return !echoes.empty() && echoes.back() == finalEcho;
        }));
        EXPECT_EQ(echoes.size(), static_cast<std::size_t>(progress + 1));
    }
    // The round's time over, and the scores a few seconds after its end; the payloads up to
    // the scores.
    std::vector<std::string> endRound() {
        demoLobby.Conversation().Advance(120000);
        (void)gamesUpTo(THallTable::RoundEnd);
        demoLobby.Conversation().Advance(3000);
        return gamesUpTo(THallTable::Scores);
    }

    std::size_t seen = 0;
};

TEST_F(DemoLobbyHall, TheStartButtonGetsTheHallAndItsAcceptAOneSeatGame) {
    (void)games();
    seen = received.size();
    // An accept with no hall offered starts nothing.
    send(Out::Accept{.Game = 14, .Joiners = {}});
    send(Out::AddGame{.Game = 14, .GameOnly = true});
    ASSERT_TRUE(waitFor(Code::AddGame));
    const auto offer = std::find_if(received.begin() + static_cast<std::ptrdiff_t>(seen), received.end(),
                                    [](const std::string& m) { return static_cast<std::uint8_t>(m[0]) == Code::AddGame; });
    const In::AddGame hall = Read<In::AddGame>(std::string_view(*offer).substr(1));
    EXPECT_EQ(hall.Game, 14);
    EXPECT_TRUE(hall.GameOnly);
    EXPECT_TRUE(starts().empty());
    EXPECT_TRUE(recorded("hall Pyramids offered"));
    send(Out::Accept{.Game = 14, .Joiners = {}});
    ASSERT_TRUE(waitFor(Code::StartGame));
    const std::vector<In::StartGame> started = starts();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Game, 14);
    EXPECT_EQ(started[0].Players, 1);
    EXPECT_EQ(started[0].PlayerNo, 1);
    ASSERT_EQ(started[0].Seats.size(), 1u);
    EXPECT_EQ(started[0].Seats[0].Name, "bob");
    // A second accept starts no second game; a start button of a game the demo has no hall
    // for gets the notice.
    send(Out::Accept{.Game = 14, .Joiners = {}});
    send(Out::AddGame{.Game = 7, .GameOnly = true});
    ASSERT_TRUE(waitFor(Code::PrintMessage));
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(DemoLobbyHall, AHallsRoundsRunOnTheDemosClock) {
    send(Out::AddGame{.Game = 14, .GameOnly = true});
    ASSERT_TRUE(waitFor(Code::AddGame));
    send(Out::Accept{.Game = 14, .Joiners = {}});
    ASSERT_TRUE(waitFor(Code::StartGame));
    (void)games();
    // Nothing runs before the client's screen is built.
    demoLobby.Conversation().Advance(60000);
    sendGame(">");
    const std::vector<std::string> entry = gamesUpTo(THallTable::PlayerCount);
    EXPECT_EQ(codes(entry), (std::vector<std::uint8_t>{234, 235, 233, 243}));
    EXPECT_NE(entry[0].find("bob\x08"), std::string::npos);
    EXPECT_NE(entry[0].find("Maja\x08"), std::string::npos);
    // Waiting: 30 seconds to the round, after Pyramids' bonuses.
    EXPECT_EQ(entry[2].substr(1, 16), std::string("10,50,200\x08\x05\x01") + "0030");

    sendGame("\xF7");
    EXPECT_EQ(gamesUpTo(THallTable::WaitStart), (std::vector<std::string>{std::string("\xEC\x01") + "0030\x01"}));
    demoLobby.Conversation().Advance(30000);
    const std::vector<std::string> start = gamesUpTo(THallTable::RoundStart);
    EXPECT_EQ(start.front(), std::string("\xED\x01") + "0200\x01");
    sendGame("\xF8" "120\x01");
    EXPECT_EQ(gamesUpTo(THallTable::Top10Add).back(), std::string("\xF1\x01") + "bob\x08" "120\x01");
    demoLobby.Conversation().Advance(120000);
    const std::vector<std::string> round = gamesUpTo(THallTable::RoundEnd);
    const auto scored = std::count_if(round.begin(), round.end(), [](const std::string& p) {
        return static_cast<std::uint8_t>(p[0]) == THallTable::Top10Add;
    });
    EXPECT_EQ(scored, 30) << "the demo's users score every four seconds";
    sendGame("\xF9" "300\x01");
    (void)gamesUpTo(THallTable::Top10Add);
    demoLobby.Conversation().Advance(3000);
    const std::vector<std::string> scores = gamesUpTo(THallTable::Scores);
    const std::string& top3 = scores.front();
    // My place among the four, my 300 points, the waiting time and the next round unbought.
    EXPECT_EQ(top3.substr(0, 6), std::string("\xEF") + std::string(1, '\0') + "0030");
    EXPECT_NE(top3.find("\x08" "300\x08"), std::string::npos);
    sendGame("\xFA");
    EXPECT_EQ(gamesUpTo(THallTable::Pong).back(), "\xF6\x01");
    EXPECT_TRUE(recorded("game started: bob, play to 1"));
    sendGame("\x19");
    ASSERT_TRUE(waitFor(Code::DelGamerunning));
    EXPECT_TRUE(test::PumpUntil([&] { return recorded("game over: left"); }));
    // The hall is gone: its clock sends nothing more.
    demoLobby.Conversation().Advance(100000);
    test::PumpPending();
    EXPECT_TRUE(games().empty());
}

TEST_F(DemoLobbyHall, ARovantBingoRoundPlayedByItsRulesOverTheProtocol) {
    std::vector<std::string> entry;
    ASSERT_NO_FATAL_FAILURE(enterHall(13, entry));
    // The init: the spins of a round, the points of the score rows up to the byte 8, then
    // the price, the phase and the time.
    const std::string& init = entry[2];
    const std::string points(TRovantBingoTable::kPoints);
    ASSERT_EQ(init.substr(1, 2 + points.size()), std::string(1, static_cast<char>(TRovantBingoTable::kSpins)) + points + "\x08");
    EXPECT_EQ(init.substr(2 + points.size() + 1, 6), std::string("\x05\x01") + "0030");
    RovantBingoModel::TBoard board([random = std::mt19937(3)](std::int32_t n) mutable {
        return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n));
    });
    board.SpinsPerRound = static_cast<std::uint8_t>(init[1]);
    board.SetPoints(init.substr(2, points.size()));

    const std::string start = first(startRound(13), THallTable::RoundStart);
    ASSERT_EQ(start.size(), 8u);
    const auto pattern = static_cast<std::uint8_t>(start[1]);
    ASSERT_NE(RovantBingoModel::StoredPattern(pattern), nullptr);
    EXPECT_EQ(start.substr(2), std::string("\x01") + "0200\x01");

    // The round as the window plays it: spin, mark what the reels allow, the score after each
    // spin and at the end.
    board.NewRound(pattern);
    std::int32_t progress = 0;
    for (RovantBingoModel::TNext next = RovantBingoModel::TNext::Spin; next != RovantBingoModel::TNext::RoundOver;) {
        (void)board.StartSpin();
        board.DrawReels();
        while ((next = board.Evaluate()) == RovantBingoModel::TNext::Mark) {
            for (std::int32_t c = 1, done = 0; c <= 4 && !done; ++c)
                for (std::int32_t col = 1; col <= 5 && !done; ++col)
                    for (std::int32_t row = 1; row <= 5 && !done; ++row) done = board.Mark({c, col, row}).Made;
        }
        if (next == RovantBingoModel::TNext::Spin) {
            sendGame("\xF8" + std::to_string(board.Score()) + "\x01", 13);
            ++progress;
        }
    }
    EXPECT_EQ(progress, board.SpinsUsed() - 1);
    ASSERT_GT(board.Score(), 0);
    // Every score came back into the standings, the final one last.
    sendFinal(13, board.Score(), progress);
    const std::string scores = first(endRound(), THallTable::Scores);
    EXPECT_NE(scores.find("\x08" + std::to_string(board.Score()) + "\x08"), std::string::npos);
    sendGame("\x19", 13);
    ASSERT_TRUE(waitFor(Code::DelGamerunning));
}

TEST_F(DemoLobbyHall, AZarvoRoundPlayedByItsRulesOverTheProtocol) {
    std::vector<std::string> entry;
    ASSERT_NO_FATAL_FAILURE(enterHall(15, entry));
    // The init: the spins of a round, then the price, the phase and the time.
    const std::string& init = entry[2];
    ASSERT_EQ(init.substr(1, 7), std::string(1, static_cast<char>(TZarvoTable::kSpins)) + "\x05\x01" "0030");
    ZarvoModel::TBoard board([random = std::mt19937(7)](std::int32_t n) mutable {
        return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n));
    });
    board.SpinsPerRound = static_cast<std::uint8_t>(init[1]);
    // The round's start has no part of the game's.
    const std::string start = first(startRound(15), THallTable::RoundStart);
    EXPECT_EQ(start, std::string("\xED\x01") + "0200\x01");

    // The round as the window plays it: spin, mark what the spinners allow, the score and a
    // board change after each spin, the final at the end.
    std::vector<std::int32_t> made;
    board.NewRound(made);
    board.Arrived();
    std::int32_t progress = 0;
    for (ZarvoModel::TNext next = ZarvoModel::TNext::Spin; next != ZarvoModel::TNext::RoundOver;) {
        board.Spin();
        while ((next = board.Evaluate()) == ZarvoModel::TNext::Mark) {
            bool marked = false;
            for (const ZarvoModel::TCard& card : board.Cards())
                for (std::size_t k = 0; k < card.Cells.size() && !marked; ++k)
                    marked = board.Mark(card.Id, static_cast<std::int32_t>(k)).Made;
            ASSERT_TRUE(marked);
        }
        if (next == ZarvoModel::TNext::Spin) {
            sendGame("\xF8" + std::to_string(board.Score()) + "\x01", 15);
            ++progress;
            if (board.StartGoing()) board.RemoveGone();
            (void)board.Fall();
            board.Landed();
            (void)board.Refill();
            board.Arrived();
        }
    }
    EXPECT_EQ(progress, board.SpinsUsed() - 1);
    ASSERT_GT(board.Score(), 0);
    sendFinal(15, board.Score(), progress);
    const std::string scores = first(endRound(), THallTable::Scores);
    EXPECT_NE(scores.find("\x08" + std::to_string(board.Score()) + "\x08"), std::string::npos);
    sendGame("\x19", 15);
    ASSERT_TRUE(waitFor(Code::DelGamerunning));
}

TEST_F(DemoLobbyHall, APyramidsRoundPlayedByItsRulesOverTheProtocol) {
    std::vector<std::string> entry;
    ASSERT_NO_FATAL_FAILURE(enterHall(14, entry));
    const std::string& init = entry[2];
    const std::size_t end = init.find('\x08');
    ASSERT_NE(end, std::string::npos);
    PyramidsModel::TPyramidsBoard board([random = std::mt19937(5)](std::int32_t n) mutable {
        return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n));
    });
    board.SetBonuses(init.substr(1, end - 1));
    EXPECT_EQ(board.ClearBonus, 200);
    const std::vector<std::string> start = startRound(14);
    ASSERT_EQ(start.front(), std::string("\xED\x01") + "0200\x01");
    // The round as the window plays it: every card that plays, else a draw with the progress
    // score when it moved, a cleared pyramid with its bonus and a new one, to the end check.
    board.NewRound();
    board.Deal(true);
    std::int32_t progress = 0;
    while (!board.EndCheck()) {
        std::int32_t played = 0;
        for (std::int32_t i = 28; i >= 1 && !played; --i)
            if (board.Place(i).Open && board.CanPlay(board.Place(i).Card) && board.Play(i).Made) played = i;
        if (played) {
            if (board.Cleared()) {
                board.AddScore(board.ClearBonus);
                board.Deal(false);
            }
            continue;
        }
        const PyramidsModel::TDraw draw = board.Draw();
        ASSERT_TRUE(draw.Made);
        if (draw.SendProgress) {
            sendGame("\xF8" + std::to_string(board.Score()) + "\x01");
            ++progress;
        }
    }
    ASSERT_GT(board.Score(), 0);
    // The final as it goes on the wire: the game message's code, the game, the payload.
    EXPECT_EQ(Build(Out::CurrentGame{.GameNumber = 14, .Payload = "\xF9" "40\x01"}), "\x47\x0E\xF9" "40\x01");
    sendFinal(14, board.Score(), progress);
    std::string scores;
    for (const std::string& p : endRound())
        if (static_cast<std::uint8_t>(p[0]) == THallTable::Scores) scores = p;
    EXPECT_NE(scores.find("\x08" + std::to_string(board.Score()) + "\x08"), std::string::npos);
    sendGame("\x19");
    ASSERT_TRUE(waitFor(Code::DelGamerunning));
}

TEST_F(DemoLobbyHall, APyramidsPlusRoundWithTheHallsBoardsOverTheProtocol) {
    std::vector<std::string> entry;
    ASSERT_NO_FATAL_FAILURE(enterHall(16, entry));
    EXPECT_EQ(entry[2].substr(1, 6), std::string("\x05\x01") + "0030");
    std::string start;
    for (const std::string& p : startRound(16))
        if (static_cast<std::uint8_t>(p[0]) == THallTable::RoundStart) start = p;
    ASSERT_EQ(start.size(), 65u);
    EXPECT_EQ(start.substr(59), std::string("\x01") + "0200\x01");
    PyramidsModel::TPyramidsPlusBoard board;
    board.NewRound();
    board.StartCounting();
    board.Deal(PyramidsModel::TPyramidsPlusBoard::ReadDeal(start.substr(1, 58)), true);
    // Every card that plays (the lower rows first), else a draw; a cleared board asks the hall
    // for the next and waits for it.
    std::int32_t progress = 0, boards = 0;
    while (!board.EndCheck()) {
        bool played = false;
        for (std::int32_t i = 5; i >= 1 && !played; --i)
            for (std::int32_t j = 1; j <= 8 && !played; ++j)
                if (board.Place(j, i).Open && board.CanPlay(board.Place(j, i).Card)) played = board.Play(j, i).Made;
        if (played) {
            if (!board.Cleared()) continue;
            sendGame(std::string("\xFC") + static_cast<char>(board.NextBoard()), 16);
            std::string deal;
            for (const std::string& p : gamesUpTo(THallTable::Deal))
                if (static_cast<std::uint8_t>(p[0]) == THallTable::Deal) deal = p;
            ASSERT_EQ(deal.size(), 60u);
            board.Deal(PyramidsModel::TPyramidsPlusBoard::ReadDeal(deal.substr(1, 58)), false);
            ++boards;
            continue;
        }
        const PyramidsModel::TDraw draw = board.Draw();
        ASSERT_TRUE(draw.Made);
        if (draw.SendProgress) {
            sendGame("\xF8" + std::to_string(board.Score()) + "\x01", 16);
            ++progress;
        }
    }
    EXPECT_EQ(board.BoardCounter(), boards + 1);
    sendGame("\xF9" + std::to_string(board.Score()) + "\x01", 16);
    const std::string finalEcho = "\xF1\x01" "bob\x08" + std::to_string(board.Score()) + "\x01";
    EXPECT_TRUE(test::PumpUntil([&] {
        for (const std::string& p : games())
            if (p == finalEcho) return true;
        return false;
    }));
    demoLobby.Conversation().Advance(123000);
    std::string scores;
    for (const std::string& p : gamesUpTo(THallTable::Scores))
        if (static_cast<std::uint8_t>(p[0]) == THallTable::Scores) scores = p;
    EXPECT_NE(scores.find("\x08" + std::to_string(board.Score()) + "\x08"), std::string::npos);
    // A cleared board after the round gets no new one.
    sendGame("\xFC\x09", 16);
    sendGame("\xFA", 16);
    const std::vector<std::string> after = gamesUpTo(THallTable::Pong);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::string& p) { return static_cast<std::uint8_t>(p[0]) == THallTable::Deal; }), 0);
    sendGame("\x19", 16);
    ASSERT_TRUE(waitFor(Code::DelGamerunning));
}

}  // namespace

}  // namespace demo_lobby_hall_test
