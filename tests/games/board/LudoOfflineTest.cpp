#include "games/board/Ludo.h"
#include "games/board/LudoTable.h"
#include "games/board/SuperLudo.h"
#include "games/board/SuperLudoTable.h"
#include "tests/games/GameWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ludo_offline_test {

namespace {

struct LudoKind {
    using Game = TLudo;
    static constexpr const char* Name = "Ludo";
    // The piece the computer's rules would take for my seat.
    static std::int32_t ChooseMove(TLudo& game) { return game.Board.ChooseMove(1, game.DiceImage->Value); }
    // Sent messages that only this game has: none to count.
    static void Count(std::uint8_t, std::int32_t&, std::int32_t&) {}
    static void CheckCounts(std::int32_t, std::int32_t) {}
};

// The wheels, panels and bonus times of every seat are decided on this client and checked
// by the table on the way.
struct SuperLudoKind {
    using Game = TSuperLudo;
    static constexpr const char* Name = "SuperLudo";
    static std::int32_t ChooseMove(TSuperLudo& game) {
        return SuperLudoModel::ChooseMove(game.Board, 1, game.DiceImage->Value, game.BonusRunning());
    }
    static void Count(std::uint8_t code, std::int32_t& wheels, std::int32_t& bonuses) {
        wheels += code == TSuperLudo::WheelSpun;
        bonuses += code == TSuperLudo::BonusStarted;
    }
    static void CheckCounts(std::int32_t wheels, std::int32_t bonuses) {
        EXPECT_GT(wheels, 0);
        EXPECT_GT(bonuses, 0);
    }
};

struct KindName {
    template <class Kind>
    static std::string GetName(int) {
        return Kind::Name;
    }
};

template <class Kind>
class LudoOffline : public test::DiceWindow<typename Kind::Game> {
protected:
    using Base = test::DiceWindow<typename Kind::Game>;
    using Base::boxes;
    using Base::ClickAt;
    using Base::game;
    using Base::hall;
    using Base::Open;
    using Base::TakeSent;
    using Base::Tick;

    void PlayAMatch() {
        ASSERT_NE(nullptr, Open(4, 1, 1, {"Me", "\x02", "\x03", "\x04"}, 7));
        game->StartTestGame();
        ASSERT_NE(nullptr, game->TestTable);
        // The die rolls the same way whatever the clock said when the window was built.
        game->Random.SetState(4242);
        game->AutoCheck->SetChecked(true);
        std::int32_t presses = 0, computerMoves = 0, wheels = 0, bonuses = 0;
        std::int64_t ticks = 0;
        while (hall->ActiveGame && !game->TestTable->Over()) {
            ASSERT_LT(++ticks, 400000) << "no end of the round";
            for (const std::string& p : TakeSent()) {
                const auto code = static_cast<std::uint8_t>(p[0]);
                if (p.size() == 2 && code == TLudo::Piece && game->CurrentSeat != 1) ++computerMoves;
                Kind::Count(code, wheels, bonuses);
            }
            if (game->MyTurn && game->CurrentSeat == 1 && game->Board.AnyPath(1)) {
                const std::int32_t piece = Kind::ChooseMove(*game);
                // A point of the piece that no other of mine covers (a walking one may pass over it).
                Ludo::TBrick* b = game->BrickOf(1, piece);
                std::int32_t x = -1, y = -1;
                for (std::int32_t dy = 0; dy < b->RestH && x < 0; ++dy)
                    for (std::int32_t dx = 0; dx < b->RestW && x < 0; ++dx)
                        if (game->OwnBrickAt(b->Visible().X + dx, b->Visible().Y + dy) == b) {
                            x = b->Visible().X + dx;
                            y = b->Visible().Y + dy;
                        }
                if (x < 0) {
                    Tick(10);
                    continue;
                }
                ClickAt(x, y);
                ASSERT_FALSE(game->Board.AnyPath(1)) << "the press played the piece";
                ++presses;
                continue;
            }
            Tick(10);
        }
        ASSERT_NE(nullptr, hall->ActiveGame);
        const TLudoTable& table = *game->TestTable;
        std::int32_t winner = 0;
        for (std::int32_t seat = 1; seat <= 4; ++seat)
            if (table.RoundsWon(seat) == 1) winner = seat;
        ASSERT_NE(winner, 0);
        EXPECT_TRUE(game->Board.AllHome(winner));
        EXPECT_GT(presses, 5);
        EXPECT_GT(computerMoves, 15);
        Kind::CheckCounts(wheels, bonuses);
        // The round's end and the table's close reach the window: its box, then it leaves.
        Tick(200);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find("won the round"), std::string::npos);
        EXPECT_EQ(hall->ActiveGame, nullptr);
        game = nullptr;
    }
};
using Kinds = testing::Types<LudoKind, SuperLudoKind>;
TYPED_TEST_SUITE(LudoOffline, Kinds, KindName);

// My window against the offline table, the three computer seats played by my own client:
// my rolls come by the automatic roll, my moves by a press on the piece the computer's rules
// would take, to the end of a match of one round.
TYPED_TEST(LudoOffline, AFourSeatGameAgainstThreeComputerSeatsIsPlayedToItsEnd) { this->PlayAMatch(); }

}  // namespace

}  // namespace ludo_offline_test
