// Odd, cut-short and out-of-range game messages fed to Yamb and PowerYatzy, their windows
// and their tables, between turns played as usual: nothing may crash or trip the
// sanitizers, and a turn plays as usual afterwards.
#include "games/dice/DiceMessages.h"
#include "games/dice/PowerYatzy.h"
#include "games/dice/PowerYatzyTable.h"
#include "games/dice/Yamb.h"
#include "games/dice/YambTable.h"
#include "tests/games/dice/DiceWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace dm = DiceMessages;

namespace {

using TRandom = std::mt19937;

std::int32_t Below(TRandom& r, std::int32_t n) { return static_cast<std::int32_t>(r() % static_cast<std::uint32_t>(n)); }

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
        dm::BuildCall(row),
        dm::BuildPowerShown(Below(r, 2) == 1),
        dm::BuildExtraRoll(),
        dm::BuildReady(),
        dm::BuildValue(die, 1 + Below(r, 6)),
        dm::BuildGiveUp(),
    };
}

// A message spoiled one way: cut at a length, a field set to a byte around the edges of
// its range or to any byte, a byte added, or a random code with random bytes.
std::string Spoiled(TRandom& r, const std::string& good) {
    static constexpr std::int32_t kEdges[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 19, 20, 24, 25, 48, 57, 127, 128, 254, 255};
    std::string out = good;
    switch (Below(r, 5)) {
        case 0:
            out.resize(static_cast<std::size_t>(Below(r, static_cast<std::int32_t>(good.size()) + 1)));
            break;
        case 1:
            if (out.size() > 1)
                out[static_cast<std::size_t>(1 + Below(r, static_cast<std::int32_t>(out.size()) - 1))] =
                    static_cast<char>(kEdges[Below(r, std::size(kEdges))]);
            break;
        case 2:
            for (std::size_t i = 1; i < out.size(); ++i)
                if (Below(r, 2)) out[i] = static_cast<char>(Below(r, 256));
            break;
        case 3:
            out += static_cast<char>(kEdges[Below(r, std::size(kEdges))]);
            break;
        default: {
            out.assign(1, static_cast<char>(Below(r, 256)));
            const std::int32_t n = Below(r, 9);
            for (std::int32_t i = 0; i < n; ++i) out += static_cast<char>(Below(r, 256));
            break;
        }
    }
    return out;
}

// Every template cut at every length, then a stream of spoiled and well-formed messages.
std::vector<std::string> Stream(TRandom& r, const std::vector<std::string>& templates, std::int32_t count) {
    std::vector<std::string> out;
    for (const std::string& t : templates)
        for (std::size_t n = 0; n < t.size(); ++n) out.push_back(t.substr(0, n));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string& t = templates[static_cast<std::size_t>(Below(r, static_cast<std::int32_t>(templates.size())))];
        out.push_back(Below(r, 4) == 0 ? t : Spoiled(r, t));
    }
    return out;
}

// ---- The windows -------------------------------------------------------------------------

template <class Game>
class DiceFuzzWindow : public test::DiceWindow<Game> {
protected:
    using Base = test::DiceWindow<Game>;
    using Base::game;

    // My turn played as a person plays it: the turn, a roll, the dice's values arriving.
    void PlayedRoll(TRandom& r) {
        this->Feed(dm::BuildTurn(game->PlayerNo));
        this->Click(game->RollButton);
        this->Tick(800);
        std::vector<std::int32_t> values(6);
        for (std::int32_t& v : values) v = 1 + Below(r, 6);
        this->Feed(dm::BuildValues(values));
        this->Tick(800);
    }

    // After the stream the game still plays a turn: the roll goes out and a click on a
    // free cell writes it.
    void StillPlays(const std::vector<std::pair<std::int32_t, std::int32_t>>& cells) {
        // A fresh round, so a free cell is sure to be there.
        this->Feed(dm::BuildRoundWon(2));
        this->Tick(100);
        this->TakeSent();
        this->Feed(dm::BuildTurn(game->PlayerNo));
        ASSERT_TRUE(game->MyTurn);
        this->Click(game->RollButton);
        this->Tick(800);
        EXPECT_EQ(1u, this->TakeSent(dm::Rolled).size());
        for (const auto& [x, y] : cells) {
            this->ClickAt(x, y);
            this->Tick(100);
            if (!this->TakeSent(dm::Score).empty()) return;
        }
        ADD_FAILURE() << "no cell took a score after the stream";
    }

    template <class Cells>
    void Fuzz(std::uint32_t seed, std::int32_t rows, bool power, std::int32_t count, Cells cells) {
        ASSERT_NE(nullptr, this->Open(2, 1, 9, {"Me", "Ann"}));
        this->Feed(dm::BuildStarted());
        TRandom r(seed);
        const std::vector<std::string> stream = Stream(r, WindowTemplates(r, rows, power), count);
        std::int32_t fed = 0;
        for (const std::string& m : stream) {
            // The table's close ends the window on purpose.
            if (!m.empty() && static_cast<std::uint8_t>(m[0]) == dm::Closed) continue;
            this->Feed(m);
            if (++fed % 97 == 0) PlayedRoll(r);
            if (fed % 13 == 0) this->Tick(20 + 10 * Below(r, 30));
            // Other codes again, now in a turn of the other seat or mine.
            if (fed % 211 == 0)
                for (const std::string& t : WindowTemplates(r, rows, power)) this->Feed(Spoiled(r, t));
            ASSERT_EQ(game, this->hall->ActiveGame) << "the game left after message " << fed;
        }
        StillPlays(cells(*game));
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

// ---- The tables --------------------------------------------------------------------------

// Whatever a seat sends, the table keeps going, and all it sends reads back as its
// clients read it; a turn played as usual afterwards is taken.
template <class Table>
void FuzzTable(std::uint32_t seed, std::int32_t rows, bool power, const std::vector<std::string>& turnScores) {
    auto table = std::make_unique<Table>(2, 9, seed);
    table->SetName(1, "Me");
    table->SetName(2, "Ann");
    const auto check = [&](const TDiceTable::TOutList& out) {
        for (const TDiceTable::TOut& o : out) {
            ASSERT_FALSE(o.Payload.empty());
            ASSERT_TRUE(dm::Read(o.Payload, table->MessageLimits()).has_value())
                << "the table sent what its clients drop, code " << static_cast<int>(static_cast<std::uint8_t>(o.Payload[0]));
        }
    };
    check(table->Start());
    TRandom r(seed);
    const std::vector<std::string> stream = Stream(r, SeatTemplates(r, rows, power), 4000);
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
    const TDiceTable::TOutList rolled = table->Receive(seat, dm::BuildRolled());
    ASSERT_EQ(1u, rolled.size()) << "the roll is passed on to the other seat";
    check(table->Receive(seat, dm::BuildValues(std::vector<std::int32_t>{1, 2, 3, 4, 5, 6})));
    EXPECT_TRUE(scoreOnce(seat)) << "no score ended the turn after the stream";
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
