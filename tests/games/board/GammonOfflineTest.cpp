#include "games/board/Gammon.h"

#include "games/board/GammonTable.h"
#include "tests/games/board/GammonWindowFixture.h"

#include <gtest/gtest.h>

namespace gammon_offline_test {

using test::Msg;
using G = TGammon;

namespace {

class GammonOffline : public test::GammonWindow {
protected:
    // One step of my turn through the window: the first step of some legal play, made by
    // dragging the checker onto its target (the tray for bearing off).
    bool PlayOneStep() {
        GammonModel::TBoardModel& m = Model();
        const std::vector<std::vector<GammonModel::TStep>> plays = m.LegalPlays(m.OwnWhite);
        if (plays.empty() || plays.front().empty()) return false;
        const GammonModel::TStep& step = plays.front().front();
        const auto [fx, fy] = CentreOf(step.Checker);
        std::int32_t tx = 0, ty = 0;
        if (step.Target == GammonModel::kOff) {
            const GammonModel::TGeometry& g = m.Geometry;
            tx = g.TakeoutX + g.TakeoutWidth / 2;
            ty = g.TopY + g.Height / 2;
        } else {
            std::tie(tx, ty) = PointCentre(step.Target);
        }
        // A right press moves by a die the drop would not choose; the drag names the point.
        const auto before = m.Points;
        const std::int32_t off = m.OffOf(m.OwnWhite);
        Drag(fx, fy, tx, ty);
        return !hall->ActiveGame || m.Points != before || m.OffOf(m.OwnWhite) != off;
    }
};

TEST_F(GammonOffline, AMatchAgainstTheComputerSeatIsPlayedToItsEnd) {
    ASSERT_NE(nullptr, Open(1, 3, {"Me", "\x01"}));
    game->Anims = false;
    game->StartTestGame();
    ASSERT_NE(nullptr, game->TestTable);
    std::int32_t stuck = 0, steps = 0, rolls = 0;
    for (std::int32_t tick = 0; tick < 200000 && !game->TestTable->Over(); ++tick) {
        ASSERT_NE(nullptr, hall->ActiveGame) << "the window stays open to the match's end";
        if (game->RollButton->Visible() && !game->MyTurn) {
            Click(game->RollButton);
            ++rolls;
            continue;
        }
        if (game->MyTurn) {
            ASSERT_TRUE(PlayOneStep()) << "a legal step the window refused, tick " << tick;
            ++steps;
            continue;
        }
        Advance(20);
        ASSERT_LT(++stuck, 150000) << "no progress";
    }
    ASSERT_TRUE(game->TestTable->Over());
    EXPECT_GT(steps, 10);
    EXPECT_GT(rolls, 5);
    // The match went to one side; my window counted the same score as the table.
    const std::int32_t mine = game->TestTable->RoundsWon(1), theirs = game->TestTable->RoundsWon(2);
    EXPECT_TRUE(mine >= 3 || theirs >= 3) << mine << ":" << theirs;
    EXPECT_EQ(mine, game->OwnScore);
    EXPECT_EQ(theirs, game->OpponentScore);
    if (mine >= 3) {
        EXPECT_FALSE(game->RollButton->Visible()) << "the match is over here too";
    }
}

}  // namespace

}  // namespace gammon_offline_test
