#include "games/GameRegistry.h"

#include "core/MyPack.h"
#include "games/PlaceholderGame.h"
#include "gfx/Components.h"
#include "lobby/Games.h"
#include "lobby/UserLists.h"
#include "tests/lobby/GameFixture.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace game_registry_test {

namespace {

bool PackOpen(const std::string& name) {
    for (std::int32_t i = 0; i < Mypacks().PackCount(); ++i)
        if (Mypacks().PackAt(i).GetPackName() == name) return true;
    return false;
}

TEST(RegisterGames, EighteenTypesInNumberOrderEachWithItsClasses) {
    TGames hall;
    RegisterGames(hall);
    ASSERT_EQ(18, hall.Count());
    EXPECT_EQ(18, hall.MaxNumber());
    EXPECT_EQ(1, hall.SelectedType);
    EXPECT_EQ(nullptr, hall.TestEntryGame());
    std::set<std::int32_t> memberOnly, hallGames, listed, realTime;
    for (std::int32_t i = 0; i < hall.Count(); ++i) {
        const TGame& type = *hall.GetGame(i);
        SCOPED_TRACE(type.Number);
        EXPECT_EQ(i + 1, type.Number);
        EXPECT_NE(nullptr, type.GameClass);
        EXPECT_NE(nullptr, type.PlayerClass);
        EXPECT_GE(type.MaxPlayers, type.MinPlayers);
        EXPECT_NE(type.TurnBased, type.RealTime);
        // The offline test game fits the type's seats.
        EXPECT_GE(type.TestPlayers, type.MinPlayers);
        EXPECT_LE(type.TestPlayers, type.MaxPlayers);
        if (type.MemberOnly) memberOnly.insert(type.Number);
        if (type.HallGame) hallGames.insert(type.Number);
        if (type.Listed) listed.insert(type.Number);
        if (type.RealTime) realTime.insert(type.Number);
        // Hall games have no play-to menu; every other type has one.
        EXPECT_EQ(type.HallGame, type.PlayTo.empty());
    }
    EXPECT_EQ((std::set<std::int32_t>{10, 12, 15, 16}), memberOnly);
    EXPECT_EQ((std::set<std::int32_t>{13, 14, 15, 16, 17}), hallGames);
    EXPECT_EQ((std::set<std::int32_t>{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}), listed);
    EXPECT_EQ((std::set<std::int32_t>{1, 3, 7, 13, 14, 15, 16, 17}), realTime);
    const TGame& racing = *hall.FindGame(7);
    EXPECT_TRUE(racing.PlayToWhole);
    EXPECT_EQ(2, racing.MinPlayers);
    EXPECT_EQ(6, racing.MaxPlayers);
    EXPECT_EQ("2 Harbour,6 Harbour,10 Harbour,2 Tropico,6 Tropico,10 Tropico,2 Canyon,4 Canyon,6 Canyon", racing.PlayTo);
    EXPECT_EQ(2, racing.TestPlayers);
    EXPECT_EQ(1, racing.TestPlayerNo);
    EXPECT_EQ(1, racing.TestSeed);
    EXPECT_EQ(1, racing.TestMatchlength);
    EXPECT_EQ("Harbour", racing.TestLevel);
    EXPECT_EQ("7,9,11,1,3,5", hall.FindGame(2)->PlayTo);
    EXPECT_EQ("300,400,100,200", hall.FindGame(18)->PlayTo);
    EXPECT_EQ(4, hall.FindGame(4)->MaxPlayers);
}

// The lobby's questions about a game number read the registered flags, whatever the number.
TEST(RegisterGames, HallAndMemberOnlyQuestionsReadTheRegisteredFlags) {
    TGames hall;
    RegisterGames(hall);
    TGames* const before = GameHall;
    GameHall = &hall;
    std::set<std::int32_t> memberOnly, hallGames;
    for (std::int32_t n = 0; n <= 20; ++n) {
        if (IsMemberOnlyGame(n)) memberOnly.insert(n);
        if (IsHallGame(n)) hallGames.insert(n);
    }
    hall.FindGame(4)->HallGame = true;
    const bool changed = IsHallGame(4);
    GameHall = nullptr;
    const bool withoutHall = IsHallGame(13) || IsMemberOnlyGame(10);
    GameHall = before;
    EXPECT_EQ((std::set<std::int32_t>{10, 12, 15, 16}), memberOnly);
    EXPECT_EQ((std::set<std::int32_t>{13, 14, 15, 16, 17}), hallGames);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(withoutHall);
}

class PlaceholderGames : public test::GameFixture {
protected:
    PlaceholderGames() { RegisterGames(*hall); }
};

TEST_F(PlaceholderGames, EveryTypeShowsItsWindowAndLeavesByItsCloseButton) {
    for (std::int32_t n = 1; n <= 18; ++n) {
        SCOPED_TRACE(n);
        TGame& type = *hall->FindGame(n);
        // A game with its own window needs its own pictures; it has its own tests.
        if (type.GameClass != &MakeGame<TPlaceholderGame>) continue;
        TBaseGame* game = hall->CreateGame(type, type.MaxPlayers, 1, 1, 1, "", 0);
        ASSERT_NE(nullptr, game);
        game->Start();
        auto* placeholder = dynamic_cast<TPlaceholderGame*>(game);
        ASSERT_NE(nullptr, placeholder);
        EXPECT_TRUE(game->Form->Visible());
        EXPECT_EQ(64, game->Form->Width());
        ASSERT_NE(nullptr, placeholder->CloseButton);
        EXPECT_TRUE(placeholder->CloseButton->IsShowing());
        EXPECT_EQ(50, placeholder->CloseButton->Left());
        const std::string pack = "Data" + std::to_string(n) + ".pac";
        EXPECT_TRUE(PackOpen(pack));
        const TRect& r = placeholder->CloseButton->AbsRect();
        windows.click(game->Form->Window(), {r.Left + 1, r.Top + 1});
        EXPECT_EQ(nullptr, hall->ActiveGame);
        EXPECT_FALSE(PackOpen(pack));
    }
}

TEST_F(PlaceholderGames, LeavingTellsTheServerAndTheTablesCloseEndsTheGame) {
    ConnectLobby();
    // Any two-seat type still without a game of its own will do; now that every type has its
    // game, this hall's racing type plays the placeholder instead.
    TGame* type = nullptr;
    for (std::int32_t n = 1; n <= 18 && !type; ++n) {
        TGame* t = hall->FindGame(n);
        if (t->GameClass == &MakeGame<TPlaceholderGame> && t->MaxPlayers >= 2) type = t;
    }
    if (!type) {
        type = hall->FindGame(7);
        type->GameClass = &MakeGame<TPlaceholderGame>;
        type->PlayerClass = &MakePlayer<TBasePlayer>;
    }
    ASSERT_NE(nullptr, type);
    TBaseGame* game = hall->CreateGame(*type, 2, 1, 1, 1, "", 0);
    game->Start();
    game->ReceiveGameMessage(std::string("\x09\x01\x02\x05\x06hi\x01", 8));  // a chat line: dropped
    ASSERT_EQ(game, hall->ActiveGame);
    game->ReceiveGameMessage("\x15");  // the table was closed
    EXPECT_EQ(nullptr, hall->ActiveGame);
    ASSERT_TRUE(test::PumpUntil([&] { return server->MessageCount() >= 1; }));
    EXPECT_EQ((std::vector<std::string>{std::string("G") + char(type->Number) + "\x19"}), ServerMessages());
}

}  // namespace

}  // namespace game_registry_test
