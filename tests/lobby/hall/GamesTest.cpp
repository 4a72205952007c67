/*
 * Tests TGames, the hall that keeps game types by number and creates, starts and releases the
 * player's own game. The first test uses a bare hall. The rest run on GameFixture through
 * GamesHall, with probe types whose games count their constructions and frees in TProbeGame's
 * static counters, so each test compares against the count it read first. The tests cover several
 * paths. Registration order and reading names and the test entry come first. Then seats made per
 * type, and a start from a StartGame message. Then replacing a game, including while it is inside
 * a call. Then pausing banners and tournament ready flags, the test game, and passing messages to
 * the running game.
 */
#include "lobby/hall/Games.h"

#include "core/Exception.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Tour.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "tests/lobby/hall/GameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace games_test {

namespace In = LobbyMessages::In;

namespace {

// Collects the type numbers in the hall's order, index 0 to Count - 1.
std::vector<std::int32_t> Numbers(const TGames& hall) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < hall.Count(); ++i) out.push_back(hall.GetGame(i)->Number);
    return out;
}

// Seed 77, match length 5 and level "lvl" are fixed so tests can find them on the game.
In::StartGame StartOf(std::uint8_t game, std::int64_t players, std::int64_t playerNo,
                      std::vector<LobbyMessages::GameSeat> seats) {
    In::StartGame m;
    m.Game = game;
    m.Seed = 77;
    m.Players = players;
    m.PlayerNo = playerNo;
    m.Matchlength = 5;
    m.Level = "lvl";
    m.Seats = std::move(seats);
    return m;
}

TEST(TGames, RegistersInNumberOrderAndKeepsTheFirstTypeSelected) {
    TGames hall;
    TGame& four = hall.Register(4);
    TGame& firstTwo = hall.Register(2);
    hall.Register(7);
    TGame& secondTwo = hall.Register(2);
    // Types stay sorted by number, a new one going after those of equal number.
    EXPECT_EQ((std::vector<std::int32_t>{2, 2, 4, 7}), Numbers(hall));
    // Equal numbers keep the order they came in.
    EXPECT_EQ(&firstTwo, hall.GetGame(0));
    EXPECT_EQ(&secondTwo, hall.GetGame(1));
    // The first registered type, 4, stays selected although 2 sorts before it.
    EXPECT_EQ(4, hall.SelectedType);
    EXPECT_EQ(&four, hall.FindGame(4));
    EXPECT_EQ(&firstTwo, hall.FindGame(2));
    EXPECT_EQ(nullptr, hall.FindGame(5));
    // Indexes outside 0..Count-1 give null.
    EXPECT_EQ(nullptr, hall.GetGame(-1));
    EXPECT_EQ(nullptr, hall.GetGame(4));
    EXPECT_EQ(4, hall.Count());
    EXPECT_EQ(7, hall.MaxNumber());
    EXPECT_EQ(0, TGames().MaxNumber());
}

class GamesHall : public test::GameFixture {};

TEST_F(GamesHall, ReadSettingsNamesTheTypesAndMarksTheTestEntry) {
    ProbeType(4, 1, 4);
    ProbeType(7, 2, 6);
    struct Case {
        const char* name;
        std::string layout;
        std::int32_t testType;  // 0: none
    };
    const std::vector<Case> cases{
        {"no entry", "", 0},
        {"type 7", "[Games]\r\nTestEntry=7\r\n", 7},
        {"an unknown type", "[Games]\r\nTestEntry=9\r\n", 0},
        {"not a number", "[Games]\r\nTestEntry=four\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseLayout(c.layout);
        hall->ReadSettings();
        TGame* test = hall->TestEntryGame();
        // ReadSettings runs after each UseLayout, so each case reads its own layout.
        EXPECT_EQ(c.testType, test ? test->Number : 0);
    }
    // The names come from the fixture's language file, Game4 and Game7.
    EXPECT_EQ("Yatzy", hall->FindGame(4)->Name);
    EXPECT_EQ("Racing", hall->FindGame(7)->Name);
}

TEST_F(GamesHall, AGameMakesOneSeatPerSeatOfItsTypeWhateverPlayersSays) {
    TGame& racing = ProbeType(7, 2, 6);
    // 0, 2 and 9 players: below, at and above the type's range of 2 to 6.
    for (const std::int32_t players : {0, 2, 9}) {
        SCOPED_TRACE(players);
        TBaseGame* game = hall->CreateGame(racing, players, 1, 1, 1, "Harbour", 0);
        ASSERT_NE(nullptr, game);
        EXPECT_EQ(game, hall->ActiveGame);
        // Seats follow MaxPlayers, 6, not the players argument.
        ASSERT_EQ(6u, game->PlayerList.size());
        for (std::int32_t seat = 1; seat <= 6; ++seat) {
            EXPECT_EQ(seat, game->GetPlayer(seat)->Seat);
            EXPECT_EQ(game, game->GetPlayer(seat)->Game);
        }
        EXPECT_EQ(nullptr, game->GetPlayer(0));
        EXPECT_EQ(nullptr, game->GetPlayer(7));
        EXPECT_LE(game->Players, 6);
        // Release clears the hall's ActiveGame.
        game->Release();
        EXPECT_EQ(nullptr, hall->ActiveGame);
    }
}

TEST_F(GamesHall, StartGameNamesTheSeatsStartsTheGameAndDropsSeatsBeyondTheType) {
    ProbeType(4, 1, 2);
    hall->ReadSettings();
    TBaseGame* started = nullptr;
    hall->OnGameStarted = [&](TBaseGame* game) { started = game; };
    // Three seats for a type of at most two. Seat 2 comes out as a computer seat named "Computer
    // 2", from the language file's AIName and its seat number.
    hall->StartOwnGame(StartOf(4, 3, 9, {{"Alice", "1500"}, {"\x03", "1400"}, {"Carol", "1300"}}));
    auto* game = dynamic_cast<test::TProbeGame*>(hall->ActiveGame);
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(game, started);
    EXPECT_EQ(4, hall->CurrentGame);
    EXPECT_EQ(1, game->Built);
    EXPECT_TRUE(game->Form->Visible());
    EXPECT_EQ(77, game->Seed);
    EXPECT_EQ(5, game->Matchlength);
    EXPECT_EQ("lvl", game->Level);
    EXPECT_EQ(0, game->Table);
    // Two seats is all a type of two has: the third seat's fields are read and dropped,
    // and a seat number beyond them is not taken.
    EXPECT_EQ(2, game->Players);
    // The message's PlayerNo of 9 ends up as 2.
    EXPECT_EQ(2, game->PlayerNo);
    ASSERT_EQ(2u, game->PlayerList.size());
    EXPECT_EQ("Alice", game->GetPlayer(1)->Name);
    EXPECT_FALSE(game->GetPlayer(1)->IsComputer);
    EXPECT_EQ("1500", game->GetPlayer(1)->Info);
    EXPECT_EQ("Computer 2", game->GetPlayer(2)->Name);
    EXPECT_TRUE(game->GetPlayer(2)->IsComputer);
}

TEST_F(GamesHall, StartGameOfAnUnknownTypeRaisesAndMakesNoGame) {
    ProbeType(4, 1, 4);
    const int made = test::TProbeGame::Made;
    // Game 99 is not registered: the call throws before any TProbeGame is constructed, as Made
    // shows.
    EXPECT_THROW(hall->StartOwnGame(StartOf(99, 2, 1, {})), Exception);
    EXPECT_EQ(nullptr, hall->ActiveGame);
    EXPECT_EQ(made, test::TProbeGame::Made);
}

TEST_F(GamesHall, StartGameWhileAGameRunsReleasesTheOldGameFirst) {
    ProbeType(4, 1, 4);
    auto* hint = TMyImage::Create(lobbyPainter, 4, 4);
    bool hinted = false;
    hall->OnGameStarted = [&](TBaseGame*) {
        // Only the first start sets the hint, so a null hint after the second start shows the
        // release cleared it.
        if (!hinted) hall->GameHint = hint;
        hinted = true;
    };
    hall->StartOwnGame(StartOf(4, 2, 1, {{"Alice", ""}, {"Bob", ""}}));
    TBaseGame* first = hall->ActiveGame;
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(hint, hall->GameHint);
    const int freed = test::TProbeGame::Freed;
    hall->StartOwnGame(StartOf(4, 2, 2, {{"Alice", ""}, {"Bob", ""}}));
    // Exactly one game was freed, the first.
    EXPECT_EQ(freed + 1, test::TProbeGame::Freed);
    ASSERT_NE(nullptr, hall->ActiveGame);
    EXPECT_EQ(2, hall->ActiveGame->PlayerNo);
    // The old game's hint went with it.
    EXPECT_EQ(nullptr, hall->GameHint);
}

TEST_F(GamesHall, AGameReplacedInsideItsOwnCallGoesAfterItAndLeavesTheNewOneAlone) {
    ProbeType(4, 1, 4);
    auto* banners = new TMyTimer();
    // A long interval keeps the timer from firing during the test; BannerTimer lets the hall pause
    // and restart it.
    banners->SetInterval(60000);
    BannerTimer = banners;
    hall->StartOwnGame(StartOf(4, 2, 1, {}));
    auto* first = dynamic_cast<test::TProbeGame*>(hall->ActiveGame);
    ASSERT_NE(nullptr, first);
    const int freed = test::TProbeGame::Freed;
    {
        // The server starts the next game while the first one is still handling a message.
        CallGuard busy(*first);
        hall->StartOwnGame(StartOf(4, 2, 2, {}));
        // While the guard holds, the old game is not yet freed, though the hall already runs the
        // new one.
        EXPECT_EQ(freed, test::TProbeGame::Freed);
        EXPECT_NE(first, hall->ActiveGame);
        EXPECT_TRUE(busy.unlock());
    }
    // Leaving the guard's scope frees the old game.
    EXPECT_EQ(freed + 1, test::TProbeGame::Freed);
    ASSERT_NE(nullptr, hall->ActiveGame);
    EXPECT_TRUE(hall->ActiveGame->Form->Visible());
    // The late end of the first game does not start the banners under the running one.
    EXPECT_FALSE(banners->GetEnabled());
    hall->ActiveGame->Release();
    // Releasing the running game restarts the banners.
    EXPECT_TRUE(banners->GetEnabled());
    BannerTimer = nullptr;
    FreeObject(banners);
}

TEST_F(GamesHall, MyGameStopsTheBannersAndTheTournamentsReadyFlagsWhileItRuns) {
    ProbeType(4, 1, 4);
    auto* banners = new TMyTimer();
    banners->SetInterval(60000);
    banners->SetEnabled(true);
    BannerTimer = banners;
    // Three tournaments, one not ready to begin with.
    for (const bool ready : {true, false, true}) {
        hall->Tours.push_back(std::make_unique<TTour>());
        hall->Tours.back()->Ready = ready;
    }
    hall->StartOwnGame(StartOf(4, 1, 1, {{"Alice", ""}}));
    ASSERT_NE(nullptr, hall->ActiveGame);
    EXPECT_FALSE(banners->GetEnabled());
    // All ready flags are cleared, including the one already false.
    for (const auto& tour : hall->Tours) EXPECT_FALSE(tour->Ready);
    hall->ActiveGame->Release();
    EXPECT_TRUE(banners->GetEnabled());
    BannerTimer = nullptr;
    FreeObject(banners);
}

TEST_F(GamesHall, TheTestGameNamesTheTesterAndComputerSeats) {
    TGame& type = ProbeType(4, 1, 4);
    type.TestPlayers = 3;
    type.TestPlayerNo = 1;
    type.TestSeed = 1;
    type.TestMatchlength = 1;
    SoundEnabled = false;
    TBaseGame* game = hall->StartTestGame(type);
    ASSERT_NE(nullptr, game);
    // Starting the test game turns sound on.
    EXPECT_TRUE(SoundEnabled);
    EXPECT_TRUE(game->IsTest);
    EXPECT_EQ(game, hall->ActiveGame);
    EXPECT_TRUE(game->Form->Visible());
    // Every seat the game made has its name, also those beyond the test's count of players.
    const std::vector<std::pair<std::string, bool>> seats{
        {"Tester1", false}, {"Computer 2", true}, {"Computer 3", true}, {"Computer 4", true}};
    for (std::int32_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seats[std::size_t(k - 1)].first, game->GetPlayer(k)->Name);
        EXPECT_EQ(seats[std::size_t(k - 1)].second, game->GetPlayer(k)->IsComputer);
        // Each seat's Info is its seat number as text.
        EXPECT_EQ(std::to_string(k), game->GetPlayer(k)->Info);
    }
    // Sound goes off again before the fixture's destructor restores the saved setting.
    SoundEnabled = false;
}

TEST_F(GamesHall, AWatchedGameIsMadeOnlyForATableWithAPreview) {
    TGame& type = ProbeType(4, 1, 4);
    const int made = test::TProbeGame::Made;
    // With an empty string and a last argument of 3, no game is made: null, no TProbeGame
    // constructed, ActiveGame still null.
    EXPECT_EQ(nullptr, hall->CreateGame(type, 2, 1, 1, 1, "", 3));
    EXPECT_EQ(made, test::TProbeGame::Made);
    EXPECT_EQ(nullptr, hall->ActiveGame);
}

TEST_F(GamesHall, AMessageForMyGameReachesItAndNothingHappensWithoutOne) {
    ProbeType(4, 1, 4);
    hall->HandleOwnGameMessage("\x3e>");  // no game: dropped
    hall->StartOwnGame(StartOf(4, 1, 1, {{"Alice", ""}}));
    auto* game = dynamic_cast<test::TProbeGame*>(hall->ActiveGame);
    ASSERT_NE(nullptr, game);
    // Built with an explicit length of 3, so the bytes reach the game exactly as sent.
    hall->HandleOwnGameMessage(std::string("\x09\x01\x02", 3));
    ASSERT_EQ(1u, game->Received.size());
    EXPECT_EQ(std::string("\x09\x01\x02", 3), game->Received[0]);
}

}  // namespace

}  // namespace games_test
