/*
 * Fills the hall's type registry, one Add call per game type. Add registers the game number,
 * stores the type's game and seat factories, play-to text and seat limits, turns the flag bits
 * into the type's switches, and gives every type the same offline test settings. It returns the
 * registered entry, so a caller can set fields Add does not take, as the racing type does
 * afterwards.
 */
#include "games/GameRegistry.h"

#include "games/board/Gammon.h"
#include "games/board/Ludo.h"
#include "games/board/Puzzle.h"
#include "games/board/Quadrel.h"
#include "games/board/SuperLudo.h"
#include "games/cards/BrowserGame.h"
#include "games/cards/Pyramids.h"
#include "games/cards/PyramidsPlus.h"
#include "games/cards/RovantBingo.h"
#include "games/cards/Spades.h"
#include "games/cards/Zarvo.h"
#include "games/dice/Painted.h"
#include "games/dice/PowerYatzy.h"
#include "games/dice/TripleYatzy.h"
#include "games/dice/Yamb.h"
#include "games/dice/Yatzy.h"
#include "games/racing/Racing.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"

#include <algorithm>
#include <cstdint>

namespace {

// Kinds of play and where a type shows in the hall.
enum Flag : unsigned {
    // Each value is its own bit, so a type's flags combine with | and Add tests each one with &.
    TurnBased = 1,
    RealTime = 2,
    Listed = 4,
    MemberOnly = 8,
    HallGame = 16,
};

TGame& Add(TGames& hall, std::int32_t number, TGameClass gameClass, TPlayerClass playerClass, const char* playTo,
           std::int32_t minPlayers, std::int32_t maxPlayers, unsigned flags) {
    TGame& type = hall.Register(number);
    type.GameClass = gameClass;
    type.PlayerClass = playerClass;
    type.PlayTo = playTo;
    type.MinPlayers = minPlayers;
    type.MaxPlayers = maxPlayers;
    type.TurnBased = flags & TurnBased;
    type.RealTime = flags & RealTime;
    type.Listed = flags & Listed;
    type.MemberOnly = flags & MemberOnly;
    type.HallGame = flags & HallGame;
    // Every type registered through Add can be played offline; no line here turns that off.
    type.PlaysOffline = true;
    // The offline test game, for a type a build offers for testing: two seats where the
    // type has them, mine the first.
    type.TestPlayers = std::max(minPlayers, std::min(2, maxPlayers));
    // With the TestPlayers rule above, a 1..4 type gets 2 test seats, a 1..1 hall game gets 1, and
    // the 2..6 racing type gets 2.
    type.TestPlayerNo = 1;
    type.TestSeed = 1;
    type.TestMatchlength = 1;
    return type;
}

}  // namespace

// One line per type, naming the type's game and seat classes.
void RegisterGames(TGames& hall) {
    // The plain base seat factory, shared by the types that have no seat class of their own
    // (numbers 2 and 3).
    const TPlayerClass seat = &MakePlayer<TBasePlayer>;

    // The play-to text is stored as written, a comma-separated list of options; the two numbers
    // are the fewest and most seats.
    Add(hall, 1, &MakeGame<TQuadrel>, &MakePlayer<Quadrel::TPlayer>, "3,5,1,2", 1, 2, RealTime | Listed);
    Add(hall, 2, &MakeGame<TGammon>, seat, "7,9,11,1,3,5", 1, 2, TurnBased | Listed);
    Add(hall, 3, &MakeGame<TPuzzle>, seat, "3,5,1,2", 1, 2, RealTime | Listed);
    Add(hall, 4, &MakeGame<TYatzy>, &MakePlayer<Yatzy::TPlayer>, "3,5,1,2", 1, 4, TurnBased | Listed);
    Add(hall, 5, &MakeGame<TPainted>, &MakePlayer<Painted::TPlayer>, "3,5,1,2", 1, 4, TurnBased | Listed);
    Add(hall, 6, &MakeGame<TLudo>, &MakePlayer<Ludo::TPlayer>, "3,4,1,2", 1, 4, TurnBased | Listed);
    // Racing is not Listed, and each of its play-to options pairs a number with a track name.
    TGame& racing = Add(hall, 7, &MakeGame<TRacing>, &MakePlayer<Racing::TPlayer>,
                        "2 Harbour,6 Harbour,10 Harbour,2 Tropico,6 Tropico,10 Tropico,2 Canyon,4 Canyon,6 Canyon", 2,
                        6, RealTime);
    // Only racing sets PlayToWhole.
    racing.PlayToWhole = true;
    racing.TestPlayers = 2;
    racing.TestPlayerNo = 1;
    racing.TestSeed = 1;
    racing.TestMatchlength = 1;
    // Racing is the only type given a TestLevel, one of the track names in its play-to list.
    racing.TestLevel = "Harbour";
    Add(hall, 8, &MakeGame<TSpadesGame>, &MakePlayer<Spades::TPlayer>, "300,400,100,200", 1, 4, TurnBased | Listed);
    Add(hall, 9, &MakeGame<TTripleYatzy>, &MakePlayer<TTripleYatzyPlayer>, "3,5,1,2", 1, 2, TurnBased | Listed);
    Add(hall, 10, &MakeGame<TYamb>, &MakePlayer<TYambPlayer>, "3,5,1,2", 1, 2, TurnBased | Listed | MemberOnly);
    Add(hall, 11, &MakeGame<TPowerYatzy>, &MakePlayer<TPowerYatzyPlayer>, "3,5,1,2", 1, 2, TurnBased | Listed);
    Add(hall, 12, &MakeGame<TSuperLudo>, &MakePlayer<SuperLudo::TPlayer>, "3,4,1,2", 1, 4, TurnBased | Listed | MemberOnly);
    // Hall games share a shape: empty play-to, exactly one seat, real time and the HallGame flag.
    Add(hall, 13, &MakeGame<TRovantBingo>, &MakePlayer<TRovantBingoPlayer>, "", 1, 1, RealTime | HallGame);
    Add(hall, 14, &MakeGame<TPyramids>, &MakePlayer<TPyramidsPlayer>, "", 1, 1, RealTime | HallGame);
    Add(hall, 15, &MakeGame<TZarvo>, &MakePlayer<TZarvoPlayer>, "", 1, 1, RealTime | MemberOnly | HallGame);
    Add(hall, 16, &MakeGame<TPyramidsPlus>, &MakePlayer<TPyramidsPlusPlayer>, "", 1, 1, RealTime | MemberOnly | HallGame);
    Add(hall, 17, &MakeGame<TBlockRovant>, &MakePlayer<TBlockRovantPlayer>, "", 1, 1, RealTime | HallGame);
    // The last type has neither Listed nor HallGame among its flags.
    Add(hall, 18, &MakeGame<TPoker>, &MakePlayer<TPokerPlayer>, "300,400,100,200", 1, 4, TurnBased);
}
