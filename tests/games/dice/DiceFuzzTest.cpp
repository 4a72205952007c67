// Odd, cut-short and out-of-range game messages fed to Yamb and PowerYatzy, their windows
// and their tables, between turns played as usual: nothing may crash or trip the
// sanitizers, and a turn plays as usual afterwards.
#include "games/dice/DiceMessages.h"
#include "games/dice/PowerYatzy.h"
#include "games/dice/PowerYatzyTable.h"
#include "games/dice/Yamb.h"
#include "games/dice/YambTable.h"
#include "lobby/hall/GamePreview.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/support/OddMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <type_traits>
#include <string>
#include <vector>

namespace dice_fuzz_test {

namespace dm = DiceMessages;

namespace {

using test::odd::Below;
using test::odd::TRandom;

std::string Bytes(std::initializer_list<std::int32_t> values) {
    std::string out;
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

// A well-formed message of every code a dice game's window reads, with fields drawn
// around their ranges (Rows: the sheet's rows; Power: the game scores with a multiplier).
std::vector<std::string> WindowTemplates(TRandom& r, std::int32_t rows, bool power) {
    std::vector<std::int32_t> values(6);
    for (std::int32_t& v : values) v = Below(r, 7);
    const std::int32_t row = 1 + Below(r, rows), seat = 1 + Below(r, 2), die = 1 + Below(r, 6);
    return {
        Bytes({dm::ChatLine, 0, 0}) + "Ann: hello" + Bytes({0}),
        dm::BuildStarted(),
        dm::BuildBanner(1, "http://127.0.0.1/banner"),
        dm::BuildTurn(seat),
        dm::BuildHold(die, Below(r, 2) == 1),
        dm::BuildValues(values),
        dm::BuildRolled(),
        power ? dm::BuildPowerScore(row, 1 + Below(r, 5), Below(r, 60))
              : dm::BuildScore(1 + Below(r, 4), row, Below(r, 80)),
        // The largest score the field holds, and the smallest.
        power ? dm::BuildPowerScore(row, 5, 2147483647) : dm::BuildScore(1 + Below(r, 4), row, 2147483647),
        power ? dm::BuildPowerScore(row, 1, -2147483647 - 1) : dm::BuildScore(1 + Below(r, 4), row, -2147483647 - 1),
        dm::BuildRoundWon(seat),
        dm::BuildDroppedOut(seat - 1),
        dm::BuildGaveUp("Ann"),
        dm::BuildPlayAuto(),
        dm::BuildCall(row),
        dm::BuildPowerShown(Below(r, 2) == 1),
        dm::BuildExtraRoll(),
        dm::BuildValue(die, 1 + Below(r, 6)),
        dm::BuildChat("hi"),
    };
}

// What a seat's client sends its table.
std::vector<std::string> SeatTemplates(TRandom& r, std::int32_t rows, bool power) {
    std::vector<std::int32_t> values(6);
    for (std::int32_t& v : values) v = Below(r, 7);
    const std::int32_t row = 1 + Below(r, rows), die = 1 + Below(r, 6);
    return {
        dm::BuildChat("hello there"),
        dm::BuildHold(die, Below(r, 2) == 1),
        dm::BuildRolled(),
        dm::BuildValues(values),
        power ? dm::BuildPowerScore(row, 1 + Below(r, 5), Below(r, 60))
              : dm::BuildScore(1 + Below(r, 4), row, Below(r, 80)),
        power ? dm::BuildPowerScore(row, 5, 2147483647) : dm::BuildScore(1 + Below(r, 4), row, 2147483647),
        power ? dm::BuildPowerScore(row, 1, -2147483647 - 1) : dm::BuildScore(1 + Below(r, 4), row, -2147483647 - 1),
        dm::BuildCall(row),
        dm::BuildPowerShown(Below(r, 2) == 1),
        dm::BuildExtraRoll(),
        dm::BuildReady(),
        dm::BuildValue(die, 1 + Below(r, 6)),
        dm::BuildGiveUp(),
    };
}

constexpr std::int32_t kFieldEdges[] = {0, 1, 5, 6, 7, 19, 20, 24, 25, 26, 127, 128, 255};
constexpr std::int32_t kSpoilEdges[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 19, 20, 24, 25, 48, 57, 127, 128, 254, 255};

// Every template cut at every length and every field of it set to each edge byte, then a
// stream of spoiled and well-formed messages.
template <class Templates>
std::vector<std::string> Stream(TRandom& r, Templates make, std::int32_t count) {
    return test::odd::Stream(r, make, count, {.FieldEdges = kFieldEdges, .SpoilEdges = kSpoilEdges, .Fields = 8, .MaxTail = 8});
}

// ---- The windows -------------------------------------------------------------------------

template <class Game>
class DiceFuzzWindow : public test::DiceWindow<Game> {
protected:
    using Base = test::DiceWindow<Game>;
    using Base::game;

    std::vector<std::int32_t> RandomDice(TRandom& r) {
        std::vector<std::int32_t> values(6);
        for (std::int32_t& v : values) v = 1 + Below(r, 6);
        return values;
    }
    void MyRoll(TRandom& r) {
        this->Click(game->RollButton);
        this->Tick(800);
        this->Feed(dm::BuildValues(RandomDice(r)));
        this->Tick(100);
    }
    // The game put in one of the states a turn goes through, as the table and a person
    // bring it there: the other seat's turn after its roll, my turn before the roll,
    // after one roll, after every roll, and a game's own (Yamb's call made).
    static constexpr std::int32_t kStates = 5;
    void EnterState(TRandom& r, std::int32_t state) {
        switch (state) {
            case 0:
                this->Feed(dm::BuildTurn(2));
                this->Feed(dm::BuildRolled());
                this->Feed(dm::BuildValues(RandomDice(r)));
                break;
            case 1:
                this->Feed(dm::BuildTurn(game->PlayerNo));
                break;
            case 2:
                this->Feed(dm::BuildTurn(game->PlayerNo));
                MyRoll(r);
                break;
            case 3:
                this->Feed(dm::BuildTurn(game->PlayerNo));
                for (std::int32_t i = 0; i < 4 && game->RollButton->Visible(); ++i) MyRoll(r);
                break;
            default:
                this->Feed(dm::BuildTurn(game->PlayerNo));
                MyRoll(r);
                OwnState(r);
                break;
        }
        this->Tick(10 * Below(r, 30));
    }
    void OwnState(TRandom&) {
        if constexpr (std::is_same_v<Game, TYamb>) {
            for (std::int32_t row = 1; row <= YambModel::RowCount; ++row)
                if (YambModel::IsCallableRow(row) && game->MyCellAllowed(YambModel::CallColumn, row)) {
                    game->MakeCall(row);
                    return;
                }
        }
    }

    // After the stream the game still plays a turn: the roll goes out and a click on a
    // free cell writes it.
    template <class Cells>
    void StillPlays(Cells free) {
        // A fresh round, so a free cell is sure to be there.
        this->Feed(dm::BuildRoundWon(2));
        // The dice's last roll comes to rest.
        this->Tick(1000);
        this->TakeSent();
        this->Feed(dm::BuildTurn(game->PlayerNo));
        ASSERT_TRUE(game->MyTurn);
        this->Click(game->RollButton);
        this->Tick(800);
        EXPECT_EQ(1u, this->TakeSent(dm::Rolled).size());
        for (const auto& [x, y] : free(*game)) {
            this->ClickAt(x, y);
            this->Tick(100);
            if (!this->TakeSent(dm::Score).empty()) return;
        }
        ADD_FAILURE() << "no cell took a score after the stream";
    }

    // The stream in chunks, each after the game was put in the next state.
    void FeedStream(TRandom& r, const std::vector<std::string>& stream, bool own) {
        std::int32_t fed = 0;
        for (const std::string& m : stream) {
            // The table's close ends the window on purpose.
            if (!m.empty() && static_cast<std::uint8_t>(m[0]) == dm::Closed) continue;
            if (fed % 23 == 0) {
                if (own)
                    EnterState(r, (fed / 23) % kStates);
                else
                    this->Tick(10 * Below(r, 30));
            }
            this->Feed(m);
            if (++fed % 7 == 0) this->Tick(10 + 10 * Below(r, 20));
            ASSERT_EQ(game, own ? this->hall->ActiveGame : game) << "the game left after message " << fed;
        }
    }

    template <class Cells>
    void Fuzz(std::uint32_t seed, std::int32_t rows, bool power, std::int32_t count, Cells cells) {
        ASSERT_NE(nullptr, this->Open(2, 1, 9, {"Me", "Ann"}));
        this->Feed(dm::BuildStarted());
        TRandom r(seed);
        FeedStream(r, Stream(r, [&](TRandom& g) { return WindowTemplates(g, rows, power); }, count), true);
        EXPECT_FALSE(this->boxes.empty()) << "unknown codes are reported in the window's box";
        StillPlays(cells);
    }

    // A watched table's window reads the same bytes with the watcher's forms and never
    // sends; Follows then checks it still follows a turn.
    template <class Follows>
    void FuzzWatched(std::uint32_t seed, std::int32_t rows, bool power, Follows follows) {
        TGamePreview preview;
        preview.Table = 1;
        this->hall->Previews.push_back(&preview);
        this->watching = true;
        game = dynamic_cast<Game*>(this->hall->CreateGame(*this->hall->FindGame(Game::Number), 2, 1, 1000, 3, "", 1));
        ASSERT_NE(nullptr, game);
        game->OnSent = [this](const std::string& payload) { this->sent.push_back(payload); };
        game->Start();
        TRandom r(seed);
        FeedStream(r, Stream(r, [&](TRandom& g) { return WindowTemplates(g, rows, power); }, 1500), false);
        this->Feed(dm::BuildRoundWon(1));
        follows();
        EXPECT_TRUE(this->sent.empty()) << "a watcher sends nothing";
        game->LeaveGame();
        game = nullptr;
        this->hall->Previews.clear();
    }
};

using YambFuzz = DiceFuzzWindow<TYamb>;
using PowerYatzyFuzz = DiceFuzzWindow<TPowerYatzy>;

TEST_F(YambFuzz, OddMessagesNeverCrashTheWindowAndATurnStillPlays) {
    Fuzz(20261216, YambModel::RowCount + 2, false, 3000, [](const TYamb& g) {
        std::vector<std::pair<std::int32_t, std::int32_t>> cells;
        // The free columns only: the called column asks first.
        for (std::int32_t k = 1; k <= 3; ++k)
            for (std::int32_t row = 1; row <= YambModel::RowCount; ++row)
                if (g.MyCellAllowed(k, row)) cells.push_back(g.CellCentre(g.PlayerNo, k, row));
        return cells;
    });
}

TEST_F(PowerYatzyFuzz, OddMessagesNeverCrashTheWindowAndATurnStillPlays) {
    Fuzz(61220261, PowerYatzyModel::RowCount + 2, true, 3000, [](const TPowerYatzy& g) {
        std::vector<std::pair<std::int32_t, std::int32_t>> cells;
        for (std::int32_t row = 1; row <= PowerYatzyModel::RowCount; ++row)
            cells.push_back(g.CellCentre(g.PlayerNo, row));
        return cells;
    });
}

TEST_F(YambFuzz, OddMessagesNeverCrashAWatchedTablesWindow) {
    FuzzWatched(777, YambModel::RowCount + 2, false, [this] {
        Feed(dm::BuildTurn(1));
        Feed(dm::BuildRolled());
        Feed(dm::BuildValues(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
        Feed(dm::BuildCall(14));
        Feed(dm::BuildScore(4, 14, 45));
        EXPECT_EQ("45", game->Seat(1)->Cells[4][14]->Text());
    });
}

TEST_F(PowerYatzyFuzz, OddMessagesNeverCrashAWatchedTablesWindow) {
    FuzzWatched(778, PowerYatzyModel::RowCount + 2, true, [this] {
        Feed(dm::BuildTurn(2));
        Feed(dm::BuildRolled());
        Feed(dm::BuildValues(std::vector<std::int32_t>{5, 5, 5, 5, 5, 5}));
        Feed(dm::BuildPowerScore(22, 3, 100));
        const TPowerYatzyPlayer& p = *game->Seat(2);
        EXPECT_EQ((std::vector<std::string>{"100", "3", "300"}),
                  (std::vector<std::string>{p.ScoreCells[22]->Text(), p.MultiplierCells[22]->Text(),
                                            p.ProductCells[22]->Text()}));
    });
}

// A score no row can reach is dropped: a sheet of them would overflow its sums.
TEST_F(YambFuzz, AScoreBeyondAnyRowsReachIsDroppedAndTheSumsStay) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {"Me", "Ann"}));
    Feed(dm::BuildTurn(2));
    struct TCase {
        std::int32_t Column, Row, Value;
        const char* Shown;
    };
    for (const TCase& c : {TCase{1, 1, 2147483647, ""}, TCase{2, 12, -2147483647 - 1, ""}, TCase{3, 13, 1000, ""},
                           TCase{2, 3, -1, ""}, TCase{1, 15, 999, "999"}}) {
        Feed(dm::BuildScore(c.Column, c.Row, c.Value));
        EXPECT_EQ(c.Shown, game->Seat(2)->Cells[c.Column][c.Row]->Text()) << c.Value;
    }
    EXPECT_EQ(999, game->Seat(2)->Sheet.Total());
}

TEST_F(PowerYatzyFuzz, AScoreBeyondAnyRowsReachIsDroppedAndTheSumsStay) {
    ASSERT_NE(nullptr, Open(2, 1, 3, {"Me", "Ann"}));
    Feed(dm::BuildTurn(2));
    for (const std::int32_t value : {2147483647, -2147483647 - 1, 1000, -1}) {
        Feed(dm::BuildPowerScore(22, 3, value));
        EXPECT_EQ("", game->Seat(2)->ProductCells[22]->Text()) << value;
    }
    Feed(dm::BuildPowerScore(22, 3, 999));
    EXPECT_EQ("2997", game->Seat(2)->ProductCells[22]->Text());
}

// ---- The tables --------------------------------------------------------------------------

// Whatever a seat sends, the table keeps going, and all it sends reads back as its
// clients read it; a turn played as usual afterwards is taken.
template <class Table>
void FuzzTable(std::uint32_t seed, std::int32_t rows, bool power, const std::vector<std::string>& turnScores) {
    auto table = std::make_unique<Table>(2, 9, seed);
    table->SetName(1, "Me");
    table->SetName(2, "Ann");
    const auto check = [&](const TGameTable::TOutList& out) {
        for (const TGameTable::TOut& o : out) {
            ASSERT_FALSE(o.Payload.empty());
            ASSERT_TRUE(dm::Read(o.Payload, table->MessageLimits()).has_value())
                << "the table sent what its clients drop, code " << static_cast<int>(static_cast<std::uint8_t>(o.Payload[0]));
        }
    };
    check(table->Start());
    TRandom r(seed);
    const std::vector<std::string> stream = Stream(r, [&](TRandom& g) { return SeatTemplates(g, rows, power); }, 4000);
    std::int32_t fed = 0;
    for (const std::string& m : stream) {
        // The seat on turn rolls now and then, so scores meet rolled dice.
        if (++fed % 7 == 0) check(table->Receive(table->CurrentSeat(), dm::BuildRolled()));
        const std::int32_t seat = Below(r, 4) == 0 ? Below(r, 4) : table->CurrentSeat();
        check(table->Receive(seat, m));
        if (table->Over()) {
            // A give-up or leave ended it: a new table goes on.
            table = std::make_unique<Table>(2, 9, seed + static_cast<std::uint32_t>(fed));
            check(table->Start());
        }
    }
    // A turn as a client plays it: the roll, its values, one of the scores. The turn the
    // stream left is written first, so the roll is a fresh turn's.
    const auto scoreOnce = [&](std::int32_t seat) {
        for (const std::string& score : turnScores) {
            check(table->Receive(seat, score));
            if (table->CurrentSeat() != seat) return true;
        }
        return false;
    };
    if (table->Rolls() > 0) {
        check(table->Receive(table->CurrentSeat(), dm::BuildValues(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6})));
        ASSERT_TRUE(scoreOnce(table->CurrentSeat())) << "the turn the stream left takes no score";
    }
    const std::int32_t seat = table->CurrentSeat();
    ASSERT_TRUE(seat == 1 || seat == 2);
    const TGameTable::TOutList rolled = table->Receive(seat, dm::BuildRolled());
    ASSERT_EQ(1u, rolled.size()) << "the roll is passed on to the other seat";
    check(table->Receive(seat, dm::BuildValues(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6})));
    EXPECT_TRUE(scoreOnce(seat)) << "no score ended the turn after the stream";
}

// The seat on turn after its roll, its score message carrying Value: whether the table took it.
template <class Table>
bool TableTakes(const std::string& score) {
    Table table(2, 3, 5);
    (void)table.Start();
    (void)table.Receive(1, dm::BuildRolled());
    (void)table.Receive(1, dm::BuildValues(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    return !table.Receive(1, score).empty() || table.CurrentSeat() != 1;
}

TEST(DiceTableFuzz, ATablesScoreBeyondAnyRowsReachIsDropped) {
    for (const std::int32_t value : {2147483647, -2147483647 - 1, 1000, -1}) {
        EXPECT_FALSE(TableTakes<TYambTable>(dm::BuildScore(2, 12, value))) << value;
        EXPECT_FALSE(TableTakes<TPowerYatzyTable>(dm::BuildPowerScore(12, 2, value))) << value;
    }
    EXPECT_TRUE(TableTakes<TYambTable>(dm::BuildScore(2, 12, 999)));
    EXPECT_TRUE(TableTakes<TPowerYatzyTable>(dm::BuildPowerScore(12, 2, 999)));
}

TEST(DiceTableFuzz, YambTableTakesOddSeatMessagesAndStillPlaysATurn) {
    std::vector<std::string> scores;
    // Any free cell: the downward column's next row, or any row of the free column.
    for (std::int32_t k = 1; k <= 3; ++k)
        for (std::int32_t row = 1; row <= YambModel::RowCount; ++row) scores.push_back(dm::BuildScore(k, row, 0));
    FuzzTable<TYambTable>(1234, YambModel::RowCount + 2, false, scores);
}

TEST(DiceTableFuzz, PowerYatzyTableTakesOddSeatMessagesAndStillPlaysATurn) {
    std::vector<std::string> scores;
    for (std::int32_t row = 1; row <= PowerYatzyModel::RowCount; ++row)
        for (std::int32_t mul = 1; mul <= 5; ++mul) scores.push_back(dm::BuildPowerScore(row, mul, 0));
    FuzzTable<TPowerYatzyTable>(4321, PowerYatzyModel::RowCount + 2, true, scores);
}

}  // namespace

}  // namespace dice_fuzz_test
