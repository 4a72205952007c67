// The top-10 table on the demo layout of the hall games (rows 20 pixels apart) and the
// spin animation on a pack of three frames made here.
#include "core/MyTimer.h"
#include "games/cards/Spinner.h"
#include "games/cards/Top10Table.h"
#include "gfx/Components.h"
#include "tests/games/GameWindowFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace top10_table_test {
namespace {

class Top10Table : public test::DemoDataGfx {
protected:
    Top10Table() {
        form = NewForm(0, 0, 1000, 700);
        painter = NewPainter(form);
        table = std::make_unique<TTop10Table>(painter, "Pyramids");
        table->List().Now = [this] { return clock += 1.0 / 86400000.0; };
    }
    // The table is destroyed in the body, so it goes before the rest of the fixture is torn down.
    ~Top10Table() override { table.reset(); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Rows count from 1, and each name label carries its place, as in "1. Dan".
        for (std::int32_t r = 1; r <= table->Count(); ++r) names.push_back(table->Row(r).Name->Text());
        return names;
    }
    // Every running slide to its end on the 15 ms timers; the ticks in which the row at
    // place Row moved.
    std::int32_t Settle(std::int32_t row = 1) {
        std::int32_t moves = 0;
        // Each tick is one TickMs step. The cap of 1000 ticks ends the loop even if a slide never
        // finishes, and a tick counts only when the chosen row's top changed during it.
        for (std::int32_t t = 0; table->Sliding() && t < 1000; ++t) {
            const std::int32_t top = table->Row(row).Name->Top();
            Advance(TTop10Table::TickMs);
            if (table->Row(row).Name->Top() != top) ++moves;
        }
        return moves;
    }
    void ExpectRowsAtRest() {
        // All Rows rows are checked, not only the filled ones: rows past Count must be hidden but
        // still sit at their rest top.
        for (std::int32_t r = 1; r <= TTop10Table::Rows; ++r) {
            EXPECT_EQ(table->Row(r).Name->Top(), table->RowTop(r)) << r;
            EXPECT_EQ(table->Row(r).Score->Top(), table->RowTop(r)) << r;
            EXPECT_EQ(table->Row(r).Name->Visible(), r <= table->Count()) << r;
        }
    }

    TForm* form = nullptr;
    TPaint* painter = nullptr;
    std::unique_ptr<TTop10Table> table;
    double clock = 45000.0;
};

TEST_F(Top10Table, ANewcomerSlidesUpFromTheBottomAndTheRowsItPassesGoDownOne) {
    table->AddOrUpdate("Anna", 50, true);
    table->AddOrUpdate("Bob", 40, true);
    table->AddOrUpdate("Cid", 30, true);
    Settle();
    // The address is kept so the test can show that the row-4 record itself is moved to row 1
    // rather than a new record being made.
    const TTop10Table::TRow* bottom = &table->Row(4);
    table->AddOrUpdate("Dan", 90, true);
    // The record that came in at row 4 now stands for row 1 and moves 60 pixels up, a pixel
    // a tick; the three it passes move down a row.
    EXPECT_EQ(&table->Row(1), bottom);
    EXPECT_EQ(table->Row(1).Name->Top(), table->RowTop(4));
    EXPECT_EQ(table->Row(1).Step, -1);
    EXPECT_EQ(table->Row(2).Step, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1. Dan", "2. Anna", "3. Bob", "4. Cid"}));
    EXPECT_EQ(table->Row(1).Score->Text(), "90");
    // The climb runs from RowTop(4) to RowTop(1): three rows 20 pixels apart, at a pixel a tick,
    // gives 60 moving ticks.
    EXPECT_EQ(Settle(), 60);
    ExpectRowsAtRest();
}

TEST_F(Top10Table, OnlyTheFirstTenShowAndARemovedRowMakesRoomForTheEleventh) {
    // Scores run 190 for P1 down to 100 for P10, all distinct, so the order is P1..P10.
    for (std::int32_t i = 1; i <= 10; ++i) table->AddOrUpdate("P" + std::to_string(i), 200 - i * 10, true);
    Settle();
    ASSERT_EQ(table->Count(), 10);
    const std::vector<std::string> ten = Names();
    // A score of 5 is below the tenth row, so it enters only the list: the shown names stay the
    // same and nothing slides.
    table->AddOrUpdate("Eleventh", 5, true);
    EXPECT_EQ(Names(), ten);
    EXPECT_FALSE(table->Sliding());
    EXPECT_EQ(table->List().Count(), 11);
    // A climber from below the table takes the tenth row's record up.
    table->AddOrUpdate("Eleventh", 175, true);
    EXPECT_EQ(table->Row(3).Name->Text(), "3. Eleventh");
    EXPECT_EQ(table->Row(10).Name->Text(), "10. P9");
    Settle();
    ExpectRowsAtRest();

    // Row 3 goes: rows 4..10 slide up one and row 10 shows the eleventh place again.
    table->Remove("eleventh");
    // After the removal, rows 3..9 hold the records that were one place lower, each now aiming at
    // its own rest top.
    for (std::int32_t r = 3; r <= 9; ++r) {
        EXPECT_TRUE(table->Row(r).Moving) << r;
        EXPECT_EQ(table->Row(r).TargetTop, table->RowTop(r)) << r;
    }
    EXPECT_EQ(table->Count(), 10);
    // Row 10 is refilled from the list's eleventh place and appears at rest at once, without
    // sliding.
    EXPECT_EQ(table->Row(10).Name->Text(), "10. P10");
    EXPECT_TRUE(table->Row(10).Name->Visible());
    EXPECT_EQ(table->Row(10).Name->Top(), table->RowTop(10));
    Settle();
    ExpectRowsAtRest();
    EXPECT_EQ(table->ScoreAt(1), 190);
    // A place past the filled rows yields 0.
    EXPECT_EQ(table->ScoreAt(11), 0);
}

TEST_F(Top10Table, AJumpDuringASlideEndsTheSlideAndCompactAndClearPutEveryRowAtRest) {
    // Anna is reported absent, so Compact later drops her.
    table->AddOrUpdate("Anna", 10, false);
    table->AddOrUpdate("Bob", 20, true);
    table->AddOrUpdate("Cid", 30, true);
    // Three ticks in, the earlier arrivals are still mid-slide when Dan arrives.
    Advance(TTop10Table::TickMs * 3);
    ASSERT_TRUE(table->Sliding());
    table->AddOrUpdate("Dan", 40, true);
    Settle();
    ExpectRowsAtRest();
    EXPECT_EQ(Names(), (std::vector<std::string>{"1. Dan", "2. Cid", "3. Bob", "4. Anna"}));
    table->AddOrUpdate("Eve", 35, false);
    // Compact drops the absent Anna and Eve and leaves every row at rest with no slide running.
    table->Compact();
    EXPECT_FALSE(table->Sliding());
    EXPECT_EQ(Names(), (std::vector<std::string>{"1. Dan", "2. Cid", "3. Bob"}));
    ExpectRowsAtRest();
    // An unknown name is simply ignored.
    table->Remove("Nobody");
    table->Clear();
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(table->List().Count(), 0);
    ExpectRowsAtRest();
    // After Clear, the table accepts new reports and shows them from row 1.
    table->AddOrUpdate("Fay", 1, true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1. Fay"}));
}

class SpinAnimation : public test::DemoDataGfx {
protected:
    SpinAnimation() {
        test::PackBuilder pack;
        // Three solid 60 by 40 frames, each a slightly different colour, so a change of frame is
        // visible.
        for (int k = 1; k <= 3; ++k) AddSolid(pack, "14_Motion" + std::to_string(k), 60, 40, 0x00102030u + k);
        OpenPack("spin.pac", pack);
        form = NewForm(0, 0, 300, 300);
        painter = NewPainter(form);
    }
    std::unique_ptr<TSpinAnimation> Make(TRect rect) {
        // The callback logs each argument it gets and returns draws.size() % 3, so successive
        // calls give 1, 2, 0 in turn instead of random values.
        return std::make_unique<TSpinAnimation>(painter, "Motion", 3, 14, rect, [this](std::int32_t n) {
            draws.push_back(n);
            return static_cast<std::int32_t>(draws.size() % 3);
        });
    }
    TForm* form = nullptr;
    TPaint* painter = nullptr;
    std::vector<std::int32_t> draws;
};

TEST_F(SpinAnimation, CentredInItsReelShowingRandomFramesUntilStopped) {
    const auto spin = Make({100, 50, 180, 150});
    // The reel is 80 by 100, so the 60 by 40 sprite is centred at left 100 + 20/2 = 110 and top 50
    // + 60/2 = 80.
    EXPECT_EQ(spin->Sprite()->Left(), 110);
    EXPECT_EQ(spin->Sprite()->Top(), 80);
    EXPECT_EQ(spin->BaseTop(), 80);
    EXPECT_FALSE(spin->Running());
    spin->Start();
    std::set<std::int32_t> frames;
    for (int t = 0; t < 1000; ++t) {
        Advance(1);
        if (!draws.empty()) frames.insert(spin->Sprite()->CurrentFrame());
    }
    // A new frame about every 40 ms (each timer fires once its 20 ms have passed in full),
    // each drawn from all three.
    EXPECT_NEAR(static_cast<double>(draws.size()), 24.0, 1.0);
    // Every call passes 3, the number of frames.
    EXPECT_EQ(std::set<std::int32_t>(draws.begin(), draws.end()), std::set<std::int32_t>{3});
    EXPECT_EQ(frames, (std::set<std::int32_t>{1, 2, 3}));
    spin->Stop();
    EXPECT_FALSE(spin->Sprite()->Visible());
    EXPECT_FALSE(spin->Running());
    const std::size_t drawn = draws.size();
    Advance(1000);
    EXPECT_EQ(draws.size(), drawn);
    // Moving the spinner resets its base top to the new top, here 7.
    spin->SetPosition(5, 7);
    EXPECT_EQ(spin->BaseTop(), 7);
    spin->Start();
    EXPECT_TRUE(spin->Sprite()->Visible());
    // After 21 ms the 20 ms timer has fully elapsed once, so exactly one more frame has been
    // drawn.
    Advance(21);
    EXPECT_EQ(draws.size(), drawn + 1);
    EXPECT_EQ(spin->Sprite()->Top(), 7);
}

}  // namespace
}  // namespace top10_table_test
