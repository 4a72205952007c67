/*
 * Checks what RegisterGames puts into a TGames hall: 18 types in number order, each with its
 * classes, seat limits, offline test settings and flags. It also checks that IsHallGame and
 * IsMemberOnlyGame answer from the hall that the global GameHall points at.
 */
#include "games/GameRegistry.h"

#include "lobby/hall/Games.h"
#include "lobby/users/UserLists.h"

#include <gtest/gtest.h>

#include <set>

namespace game_registry_test {

namespace {

TEST(RegisterGames, EighteenTypesInNumberOrderEachWithItsClasses) {
    TGames hall;
    RegisterGames(hall);
    ASSERT_EQ(18, hall.Count());
    EXPECT_EQ(18, hall.MaxNumber());
    EXPECT_EQ(1, hall.SelectedType);
    EXPECT_EQ(nullptr, hall.TestEntryGame());
    // The numbers are collected per flag and compared as whole sets, so any type that gains or
    // loses a flag shows up.
    std::set<std::int32_t> memberOnly, hallGames, listed, realTime;
    for (std::int32_t i = 0; i < hall.Count(); ++i) {
        const TGame& type = *hall.GetGame(i);
        SCOPED_TRACE(type.Number);
        EXPECT_EQ(i + 1, type.Number);
        EXPECT_NE(nullptr, type.GameClass);
        EXPECT_NE(nullptr, type.PlayerClass);
        EXPECT_GE(type.MaxPlayers, type.MinPlayers);
        // Unequal flags mean each type is exactly one of turn-based or real-time.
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
    // The racing game's offline test uses 2 seats with the tester in seat 1, seed 1, match length
    // 1 and the Harbour level.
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
    // The global is saved and pointed at this local hall, so the free functions read it.
    TGames* const before = GameHall;
    GameHall = &hall;
    std::set<std::int32_t> memberOnly, hallGames;
    // The range covers 0 and numbers above 18, none of which is registered, so they must answer
    // false.
    for (std::int32_t n = 0; n <= 20; ++n) {
        if (IsMemberOnlyGame(n)) memberOnly.insert(n);
        if (IsHallGame(n)) hallGames.insert(n);
    }
    // Changing a flag after registering shows that the answers follow the hall's live flags.
    hall.FindGame(4)->HallGame = true;
    const bool changed = IsHallGame(4);
    // With no hall, every question answers false.
    GameHall = nullptr;
    const bool withoutHall = IsHallGame(13) || IsMemberOnlyGame(10);
    // The global is put back before the checks, so no later code sees a pointer to this stack
    // hall.
    GameHall = before;
    EXPECT_EQ((std::set<std::int32_t>{10, 12, 15, 16}), memberOnly);
    EXPECT_EQ((std::set<std::int32_t>{13, 14, 15, 16, 17}), hallGames);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(withoutHall);
}

}  // namespace

}  // namespace game_registry_test
