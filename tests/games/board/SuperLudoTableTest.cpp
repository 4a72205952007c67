/*
 * Drives TSuperLudoTable through Receive the way seat clients would, checking which messages it
 * passes on and which it drops with an empty reply. Luck squares, the wheel and the bonus impose
 * an order: after a landing on a luck square only WheelSpun is taken, then only the matching
 * LuckApplied, and only then does the turn go on. TwoPeople wraps a two-seat table, so each test
 * speaks as the seat on turn and sees what the other seat would hear. The last test lets a
 * computer seat play a whole round and checks the order of its messages.
 */
#include "games/board/SuperLudoTable.h"

#include "tests/games/board/TableTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace super_ludo_table_test {

using namespace SuperLudoModel;
using TOutList = TGameTable::TOutList;
using T = TSuperLudoTable;

namespace {

using namespace test::table;

// Two people at a table: the one on turn acts, the other hears what is passed on.
struct TwoPeople {
    explicit TwoPeople(std::uint32_t seed) : table(2, 3, seed) {
        (void)table.Start();
        // Start's output is dropped; with seats numbered 1 and 2, 3 - actor is the other seat.
        actor = table.SeatOnTurn();
        other = 3 - actor;
        start = table.Board().Seat(actor).Start;
    }
    // What the other seat hears of the actor's message.
    std::vector<std::string> Send(const std::string& payload) {
        // An empty result means the table refused the message; outs for seat 0 count as heard,
        // alongside those for the other seat.
        std::vector<std::string> heard;
        for (const TGameTable::TOut& o : table.Receive(actor, payload))
            if (o.Seat == 0 || o.Seat == other) heard.push_back(o.Payload);
        return heard;
    }
    // A 6 brings piece 1 out and rolls again; a second die takes it on.
    void OutAndOn(std::int32_t die) {
        ASSERT_EQ(Send(Msg(T::Die, {6})), std::vector<std::string>{Msg(T::Die, {6})});
        ASSERT_EQ(Send(Msg(T::Piece, {1})), std::vector<std::string>{Msg(T::Piece, {1})});
        ASSERT_EQ(Send(Msg(T::Die, {die})).size(), 1u);
        ASSERT_EQ(Send(Msg(T::Piece, {1})).size(), 1u);
    }
    // Position of the actor's piece 1 on the table's own board.
    std::int32_t Pos() const { return table.Board().Piece(actor, 1).Pos; }

    TSuperLudoTable table;
    std::int32_t actor = 0, other = 0, start = 0;
};

using Heard = std::vector<std::string>;

TEST(SuperLudoTable, TheWheelIsPassedOnInItsOrder) {
    TwoPeople t(5);
    // Out onto start, then 6 more, lands on start + 6, a luck square.
    t.OutAndOn(6);
    ASSERT_EQ(t.Pos(), t.start + 6) << "a luck square";
    // Nothing but the wheel's outcome, once, in range; then its application to that piece.
    EXPECT_TRUE(t.Send(Msg(T::Die, {3})).empty());
    EXPECT_TRUE(t.Send(Msg(T::Turn)).empty());
    EXPECT_TRUE(t.Send(Msg(T::LuckApplied, {Forward2, 1})).empty());
    EXPECT_TRUE(t.Send(Msg(T::WheelSpun, {0})).empty());
    // 15 is outside the wheel's outcomes and is refused, like 0.
    EXPECT_TRUE(t.Send(Msg(T::WheelSpun, {15})).empty());
    EXPECT_EQ(t.Send(Msg(T::WheelSpun, {Forward2})), Heard{Msg(T::WheelSpun, {Forward2})});
    EXPECT_TRUE(t.Send(Msg(T::WheelSpun, {Forward2})).empty());
    // LuckApplied must repeat the spun outcome, name the piece that moved and carry both values.
    EXPECT_TRUE(t.Send(Msg(T::LuckApplied, {Forward4, 1})).empty());
    EXPECT_TRUE(t.Send(Msg(T::LuckApplied, {Forward2, 2})).empty());
    EXPECT_TRUE(t.Send(Msg(T::LuckApplied, {Forward2})).empty());
    EXPECT_EQ(t.Send(Msg(T::LuckApplied, {Forward2, 1})), Heard{Msg(T::LuckApplied, {Forward2, 1})});
    // Forward2 from start + 6 gives start + 8.
    EXPECT_EQ(t.Pos(), t.start + 8);
    // No roll follows: the turn is over.
    EXPECT_TRUE(t.Send(Msg(T::Die, {2})).empty());
    EXPECT_EQ(t.Send(Msg(T::Turn)), Heard{Msg(T::Turn, {t.other})});
}

TEST(SuperLudoTable, TheOutcomesThatRollAgainOrStartTheBonus) {
    {
        SCOPED_TRACE("another roll");
        TwoPeople t(5);
        t.OutAndOn(6);
        (void)t.Send(Msg(T::WheelSpun, {ExtraDice}));
        (void)t.Send(Msg(T::LuckApplied, {ExtraDice, 1}));
        // ExtraDice keeps the turn: Turn is refused and the next die is taken.
        EXPECT_TRUE(t.Send(Msg(T::Turn)).empty());
        EXPECT_EQ(t.Send(Msg(T::Die, {1})).size(), 1u);
    }
    {
        SCOPED_TRACE("the bonus time: rolls until the acting client ends the turn");
        TwoPeople t(5);
        t.OutAndOn(6);
        EXPECT_TRUE(t.Send(Msg(T::BonusStarted)).empty()) << "no bonus yet";
        (void)t.Send(Msg(T::WheelSpun, {TenSeconds}));
        (void)t.Send(Msg(T::LuckApplied, {TenSeconds, 1}));
        // TenSeconds starts the bonus at the table as soon as it is applied; BonusStarted is then
        // passed on once.
        EXPECT_TRUE(t.table.BonusRunning());
        EXPECT_EQ(t.Send(Msg(T::BonusStarted)), Heard{Msg(T::BonusStarted)});
        EXPECT_TRUE(t.Send(Msg(T::BonusStarted)).empty()) << "once";
        for (const std::int32_t die : {1, 5, 2}) {
            SCOPED_TRACE(die);
            EXPECT_EQ(t.Send(Msg(T::Die, {die})).size(), 1u);
            EXPECT_EQ(t.Send(Msg(T::Piece, {1})).size(), 1u);
        }
        // 6 + 1 + 5 + 2 = 14 squares from start, each bonus move rolling again whatever the die.
        EXPECT_EQ(t.Pos(), t.start + 14);
        // A luck square in the bonus: no wheel. The time runs out with a roll untaken.
        EXPECT_EQ(t.Send(Msg(T::Die, {5})).size(), 1u);
        EXPECT_EQ(t.Send(Msg(T::Piece, {1})).size(), 1u);
        // start + 19 is the next luck square, 13 on from start + 6, yet no WheelSpun is taken in
        // the bonus.
        EXPECT_EQ(t.Pos(), t.start + 19);
        EXPECT_TRUE(t.Send(Msg(T::WheelSpun, {3})).empty());
        EXPECT_EQ(t.Send(Msg(T::Die, {4})).size(), 1u);
        // A Turn with a die still untaken ends the turn and the bonus with it.
        EXPECT_EQ(t.Send(Msg(T::Turn)), Heard{Msg(T::Turn, {t.other})});
        EXPECT_FALSE(t.table.BonusRunning());
    }
}

TEST(SuperLudoTable, TheSquaresAndTheHelpPanels) {
    {
        SCOPED_TRACE("an extra-roll square");
        TwoPeople t(9);
        t.OutAndOn(3);
        // Landing on start + 3, the extra-roll square, the client may show its panel; the table
        // passes it on and keeps the turn.
        EXPECT_EQ(t.Send(Msg(T::HelpShown, {ExtraDice})), Heard{Msg(T::HelpShown, {ExtraDice})});
        EXPECT_TRUE(t.Send(Msg(T::Turn)).empty());
        EXPECT_EQ(t.Send(Msg(T::Die, {2})).size(), 1u);
    }
    {
        SCOPED_TRACE("a bonus square");
        TwoPeople t(9);
        EXPECT_EQ(t.Send(Msg(T::Die, {6})).size(), 1u);
        // The going-out panel is taken after the 6 and before the piece moves.
        EXPECT_EQ(t.Send(Msg(T::HelpShown, {GoOut})), Heard{Msg(T::HelpShown, {GoOut})});
        EXPECT_EQ(t.Send(Msg(T::Piece, {1})).size(), 1u);
        EXPECT_EQ(t.Send(Msg(T::Die, {3})).size(), 1u);
        EXPECT_EQ(t.Send(Msg(T::Piece, {1})).size(), 1u);
        EXPECT_EQ(t.Send(Msg(T::Die, {6})).size(), 1u);
        EXPECT_EQ(t.Send(Msg(T::Piece, {1})).size(), 1u);
        // 0 + 3 + 6 lands on start + 9, the bonus square, which starts the bonus with no wheel.
        EXPECT_EQ(t.Pos(), t.start + 9);
        EXPECT_TRUE(t.table.BonusRunning());
        EXPECT_EQ(t.Send(Msg(T::BonusStarted)).size(), 1u);
    }
    {
        SCOPED_TRACE("panels out of range, and from the seat that does not act");
        TwoPeople t(9);
        // Panels are numbered 1 to 15; 0, 16, 255 and a missing value are dropped.
        for (const std::int32_t n : {0, 16, 255}) EXPECT_TRUE(t.Send(Msg(T::HelpShown, {n})).empty()) << n;
        EXPECT_TRUE(t.Send(Msg(T::HelpShown)).empty());
        // Only the seat on turn may report panels or the bonus.
        EXPECT_TRUE(t.table.Receive(t.other, Msg(T::HelpShown, {1})).empty());
        EXPECT_TRUE(t.table.Receive(t.other, Msg(T::BonusStarted)).empty());
    }
}

// Two people who only roll what leaves no piece out, and a computer seat the table plays:
// its wheel, its panels and its bonus go out as a client would send them, and it wins.
TEST(SuperLudoTable, AComputerSeatTheTablePlaysSpinsItsOwnWheel) {
    // Three seats, seat 3 played by the table. The two people only ever roll 2, which brings no
    // piece out, so seat 3 is the only one that can win the round.
    TSuperLudoTable table(3, 1, 21);
    table.SetComputer(3, true);
    std::vector<std::string> heard;
    // Keeps what seat 1 hears: outs for seat 0 or seat 1.
    const auto keep = [&](const TOutList& out) {
        for (const TGameTable::TOut& o : out)
            if (o.Seat == 0 || o.Seat == 1) heard.push_back(o.Payload);
    };
    keep(table.Start());
    ASSERT_EQ(table.Controller(), 0);
    // Each step rolls 2; once the table refuses the die, the seat ends its turn. The step cap
    // bounds the loop should the round never end.
    for (std::int32_t step = 0; step < 20000 && !table.Over(); ++step) {
        const std::int32_t seat = table.SeatOnTurn();
        ASSERT_NE(seat, 3) << "the computer seat's turns are played at once";
        TOutList out = table.Receive(seat, Msg(T::Die, {2}));
        if (out.empty()) out = table.Receive(seat, Msg(T::Turn));
        keep(out);
    }
    ASSERT_TRUE(table.Over());
    EXPECT_EQ(table.RoundsWon(3), 1);
    std::int32_t wheels = 0, bonuses = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const std::string& p = heard[i];
        // Byte 0 of a payload is its control and byte 1 its first value, so heard[i - 1] is the
        // Piece message naming the piece just moved.
        if (Byte(p, 0) == T::WheelSpun) {
            ++wheels;
            ASSERT_LT(i + 1, heard.size());
            EXPECT_EQ(heard[i + 1], Msg(T::LuckApplied, {Byte(p, 1), Byte(heard[i - 1], 1)}))
                << "the outcome applied to the piece just played";
        }
        if (Byte(p, 0) == T::BonusStarted) {
            ++bonuses;
            const std::string& before = heard[i - 1];
            // The bonus comes either from the bonus square's TenSeconds panel or from the wheel's
            // TenSeconds outcome.
            EXPECT_TRUE(before == Msg(T::HelpShown, {TenSeconds}) || before == Msg(T::LuckApplied, {TenSeconds, Byte(before, 2)}));
            // The bonus's rolls are as many as a client fits into its seconds, then the turn ends.
            std::int32_t rolls = 0;
            std::size_t j = i + 1;
            // Counts dice until the turn passes or the round is won.
            for (; j < heard.size() && Byte(heard[j], 0) != T::Turn && Byte(heard[j], 0) != T::RoundWon; ++j)
                rolls += Byte(heard[j], 0) == T::Die;
            EXPECT_LE(rolls, T::BonusRolls);
        }
    }
    EXPECT_GT(wheels, 0);
    EXPECT_GT(bonuses, 0);
}

}  // namespace

}  // namespace super_ludo_table_test
