// Odd, cut-short and out-of-range game messages fed to the backgammon window and its
// table, between turns played as usual: nothing may crash or trip the sanitizers, and a
// turn plays as usual afterwards.
#include "games/board/Gammon.h"
#include "games/board/GammonTable.h"
#include "tests/games/board/GammonWindowFixture.h"
#include "tests/support/OddMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gammon_fuzz_test {

using test::Msg;
using G = TGammon;
using T = TGammonTable;

namespace {

using test::odd::Below;
using test::odd::TRandom;

constexpr std::int32_t kFieldEdges[] = {0, 1, 2, 3, 4, 6, 7, 15, 16, 24, 25, 26, 27, 28, 127, 128, 255};
constexpr std::int32_t kSpoilEdges[] = {0, 1, 2, 3, 4, 6, 7, 8, 24, 25, 26, 27, 28, 29, 30, 64, 127, 128, 254, 255};

// Every template cut at every length and each field at each edge byte (a text's tail is one
// field), then a stream of spoiled and well-formed messages.
template <class Templates>
std::vector<std::string> Stream(TRandom& r, Templates make, std::int32_t count) {
    return test::odd::Stream(r, make, count, {.FieldEdges = kFieldEdges, .SpoilEdges = kSpoilEdges, .Fields = 5, .MaxTail = 6});
}

// ---- The window --------------------------------------------------------------------------

// Every code the window reads, well-formed, its fields drawn around their ranges.
std::vector<std::string> WindowTemplates(TRandom& r) {
    const std::int32_t seat = 1 + Below(r, 2), d1 = 1 + Below(r, 6), d2 = 1 + Below(r, 6);
    return {
        Msg(G::ChatIn, {0, 0}) + "Ann: hello" + Msg(0),
        Msg(G::Banner, {1}) + "http://127.0.0.1/banner",
        Msg(G::Won),
        Msg(G::Started),
        Msg(G::Opening, {seat, d1}),
        Msg(G::OpeningSame),
        Msg(G::OpeningWon),
        Msg(G::Single, {1 + Below(r, 26), d1}),
        Msg(G::TurnOver),
        Msg(G::Roll, {seat, d1, d2}),
        Msg(G::Resign, {1 + Below(r, 3)}),
        Msg(G::ResignRefused),
        Msg(G::Lost, {1 + Below(r, 3)}),
        Msg(G::DoubleOffer),
        Msg(G::DoubleAccepted),
        Msg(G::TakeBack, {1 + Below(r, 15), 2 + Below(r, 26), 2 + Below(r, 26), 1 + Below(r, 16)}),
        Msg(G::ChatOut) + "hi",
        Msg(G::Leave),
    };
}

class GammonFuzz : public test::GammonWindow {
protected:
    void Started() {
        ASSERT_NE(nullptr, Open(1, 99, {"Me", "Ann"}));
        Feed(Msg(G::Started));
        TakeSent();
    }
    // A drop of one of my checkers onto the point one of my dice takes it to; false when
    // no checker may move so.
    bool DropOne() {
        GammonModel::TBoardModel& m = Model();
        m.ComputeMoves();
        for (std::int32_t i = 0; i < GammonModel::kCheckers; ++i) {
            const GammonModel::TChecker& c = m.Checkers[static_cast<std::size_t>(i)];
            const std::int32_t die = c.Can1 ? m.Dice[1] : (c.Can2 ? m.Dice[2] : 0);
            const std::int32_t target = c.Pos + die;
            if (!die || c.Pos < 1 || target > 24 || m.TopChecker(c.Pos, true) != i) continue;
            const auto [fx, fy] = CentreOf(i);
            const auto [tx, ty] = PointCentre(target);
            Drag(fx, fy, tx, ty);
            return true;
        }
        return false;
    }
    // My turn as a person plays it: the roll, then my checkers dropped while the dice allow.
    void PlayedTurn(TRandom& r) {
        Feed(Msg(G::TurnOver));
        Feed(Msg(G::Roll, {game->PlayerNo, 1 + Below(r, 6), 1 + Below(r, 6)}));
        for (std::int32_t step = 0; step < 4 && game->MyTurn && hall->ActiveGame == game; ++step)
            if (!DropOne()) break;
        // The other seat answers with one of its own moves.
        const GammonModel::TBoardModel& m = Model();
        for (std::int32_t i = GammonModel::kCheckers; i < 2 * GammonModel::kCheckers; ++i) {
            const GammonModel::TChecker& c = m.Checkers[static_cast<std::size_t>(i)];
            if (c.Pos >= 1 && c.Pos <= 24) {
                Feed(Msg(G::Single, {c.Pos + 1, 1 + Below(r, 6)}));
                break;
            }
        }
    }

    // The game put in one of the states a match goes through, as the table and a person
    // bring it there: the opening, the other seat's roll, my roll, my turn part played, a
    // double offered to me, my own double waiting for its answer.
    static constexpr std::int32_t kStates = 6;
    void EnterState(TRandom& r, std::int32_t state) {
        const std::int32_t d1 = 1 + Below(r, 6), d2 = 1 + Below(r, 6);
        switch (state) {
            case 0:
                Feed(Msg(G::Opening, {1, d1}));
                Feed(Msg(G::Opening, {2, d2}));
                if (d1 != d2) Feed(Msg(d1 > d2 ? G::OpeningWon : G::TurnOver));
                break;
            case 1:
                Feed(Msg(G::Roll, {3 - game->PlayerNo, d1, d2}));
                break;
            case 2:
                Feed(Msg(G::TurnOver));
                Feed(Msg(G::Roll, {game->PlayerNo, d1, d2}));
                break;
            case 3:
                Feed(Msg(G::TurnOver));
                Feed(Msg(G::Roll, {game->PlayerNo, d1, d2}));
                if (game->MyTurn) (void)DropOne();
                break;
            case 4:
                Feed(Msg(G::DoubleOffer));
                break;
            default:
                Feed(Msg(G::TurnOver));
                if (game->Cube->Visible()) Click(game->Cube);
                break;
        }
    }
};

TEST_F(GammonFuzz, OddMessagesNeverCrashTheWindowAndATurnStillPlays) {
    Started();
    TRandom r(20261216);
    const std::vector<std::string> stream = Stream(r, WindowTemplates, 3000);
    std::int32_t fed = 0, reopened = 0;
    for (const std::string& m : stream) {
        const auto code = m.empty() ? 0 : static_cast<std::uint8_t>(m[0]);
        // The table's close ends the window on purpose.
        if (code == G::Closed) continue;
        if (fed % 23 == 0) EnterState(r, (fed / 23) % kStates);
        Feed(m);
        if (++fed % 89 == 0 && hall->ActiveGame == game) PlayedTurn(r);
        if (fed % 7 == 0) Advance(10 + 10 * Below(r, 40));
        if (hall->ActiveGame != game) {
            // My leaving (the countdown ran out): a new window goes on with the stream.
            ++reopened;
            Started();
        }
    }
    EXPECT_LT(reopened, 50) << "the stream should mostly play one match";
    EXPECT_FALSE(boxes.empty()) << "unknown codes are reported in the window's box";
    // A new game from the start position, my roll of 3 and 1, and my drop from 17 to 20.
    Feed(Msg(G::Lost, {1}));
    Advance(100);
    ASSERT_EQ(game, hall->ActiveGame);
    MyThreeAndOnePlay();
}

// A watched table's window reads the watcher's forms (a mover, holder or seat byte first)
// and sends nothing, whatever arrives; it still follows a move afterwards.
TEST_F(GammonFuzz, OddMessagesNeverCrashAWatchedTablesWindow) {
    ASSERT_NE(nullptr, Watched());
    TRandom r(31337);
    const auto templates = [](TRandom& g) {
        std::vector<std::string> out = WindowTemplates(g);
        // The watcher's forms: the mover, the holder or the seat before the fields.
        out.push_back(Msg(G::Single, {Below(g, 2), 1 + Below(g, 26), 1 + Below(g, 6)}));
        out.push_back(Msg(G::TakeBack, {Below(g, 2), 1 + Below(g, 15), 2 + Below(g, 26), 2 + Below(g, 26), 1 + Below(g, 16)}));
        out.push_back(Msg(G::DoubleAccepted, {Below(g, 3)}));
        out.push_back(Msg(G::Lost, {Below(g, 2), 1 + Below(g, 3)}));
        return out;
    };
    std::int32_t fed = 0;
    for (const std::string& m : Stream(r, templates, 2000)) {
        if (!m.empty() && static_cast<std::uint8_t>(m[0]) == G::Closed) continue;
        Feed(m);
        if (++fed % 7 == 0) Advance(10 + 10 * Below(r, 40));
    }
    // A new game, then black's 14 -> 9 as the watched table plays it.
    Feed(Msg(G::Lost, {0, 1}));
    const std::int32_t from = Points(13), to = Points(8);
    Feed(Msg(G::Single, {1, 14, 5}));
    EXPECT_NE(from, Points(13));
    EXPECT_NE(to, Points(8));
    EXPECT_TRUE(sent.empty()) << "a watcher sends nothing";
    StopWatching();
}

TEST_F(GammonFuzz, ADoubleOfferedBeforeAnAcceptedResignationLeavesTheNextGamesBoardFree) {
    Started();
    Feed(Msg(G::DoubleOffer));
    ASSERT_TRUE(game->DoubleBox->Visible());
    // The offerer resigns instead; my Yes wins the game and a new one starts.
    answers = {mbYes, mbOk};
    Feed(Msg(G::Resign, {1}));
    Advance(100);
    ASSERT_EQ(1, game->OwnScore);
    EXPECT_FALSE(game->DoubleBox->Visible());
    EXPECT_FALSE(game->DoubleAccept->Visible());
    MyThreeAndOnePlay();
}

TEST_F(GammonFuzz, MyDoubleWaitingWhenTheOpponentResignsLeavesTheNextGamesBoardFree) {
    Started();
    Feed(Msg(G::TurnOver));
    ASSERT_TRUE(game->Cube->Visible());
    Click(game->Cube);
    ASSERT_EQ((std::vector<std::string>{Msg(G::DoubleOffer)}), TakeSent());
    // The opponent resigns instead of answering; my Yes wins the game and a new one starts.
    answers = {mbYes, mbOk};
    Feed(Msg(G::Resign, {1}));
    Advance(100);
    ASSERT_EQ(1, game->OwnScore);
    MyThreeAndOnePlay("no wait box left to take the press");
}

// ---- The table ---------------------------------------------------------------------------

std::vector<std::string> SeatTemplates(TRandom& r) {
    return {
        Msg(T::Chat) + "hello there",
        Msg(T::Opening),
        Msg(T::Roll),
        Msg(T::Move, {1 + Below(r, 26), 1 + Below(r, 6)}),
        Msg(T::TakeBack, {1 + Below(r, 15), 2 + Below(r, 26), 2 + Below(r, 26), 1 + Below(r, 16)}),
        Msg(T::TurnOver),
        Msg(T::Won, {1 + Below(r, 3)}),
        Msg(T::Resign, {1 + Below(r, 3)}),
        Msg(T::ResignRefused),
        Msg(T::Lost),
        Msg(T::Double),
        Msg(T::DoubleTaken),
        Msg(T::Ready),
        Msg(T::Leave),
    };
}

// One step of play as the seats' clients play it: the opening rolls, a roll, a legal
// move, or the end of the turn.
void PlayStep(TGammonTable& table) {
    const std::int32_t seat = table.SeatOnTurn();
    if (seat == 0) {
        (void)table.Receive(1, Msg(T::Opening));
        (void)table.Receive(2, Msg(T::Opening));
        return;
    }
    if (!table.Receive(seat, Msg(T::Roll)).empty()) return;
    const GammonModel::TBoardModel& board = table.Board();
    for (std::int32_t pos = 0; pos <= 25; ++pos)
        for (std::int32_t d = 1; d <= 4; ++d)
            if (board.Dice[static_cast<std::size_t>(d)] &&
                !table.Receive(seat, Msg(T::Move, {pos + 1, board.Dice[static_cast<std::size_t>(d)]})).empty())
                return;
    if (!table.Receive(seat, Msg(T::TurnOver)).empty()) return;
    // A double or a resignation waits for its answer; a refused double is claimed.
    const std::int32_t other = 3 - seat;
    if (!table.Receive(other, Msg(T::DoubleTaken)).empty()) return;
    if (!table.Receive(other, Msg(T::ResignRefused)).empty() || !table.Receive(seat, Msg(T::ResignRefused)).empty())
        return;
    (void)table.Receive(seat, Msg(T::Won, {1}));
}

TEST(GammonTableFuzz, OddSeatMessagesNeverCrashTheTableAndATurnStillPlays) {
    auto table = std::make_unique<TGammonTable>(99, 77u);
    table->SetName(1, "Me");
    table->SetName(2, "Ann");
    const auto check = [](const TGameTable::TOutList& out) {
        for (const TGameTable::TOut& o : out) {
            ASSERT_FALSE(o.Payload.empty());
            ASSERT_TRUE(o.Seat >= 0 && o.Seat <= 2) << "a message for seat " << o.Seat;
        }
    };
    check(table->Start());
    TRandom r(77);
    const std::vector<std::string> stream = Stream(r, SeatTemplates, 4000);
    std::int32_t fed = 0;
    for (const std::string& m : stream) {
        if (++fed % 5 == 0) PlayStep(*table);
        // Now and then the seat on turn doubles or resigns, so the stream meets those states.
        if (fed % 37 == 0 && table->SeatOnTurn()) (void)table->Receive(table->SeatOnTurn(), Msg(T::Double));
        if (fed % 53 == 0 && table->SeatOnTurn()) (void)table->Receive(table->SeatOnTurn(), Msg(T::Resign, {1 + Below(r, 3)}));
        const std::int32_t onTurn = table->SeatOnTurn();
        const std::int32_t seat = Below(r, 4) == 0 ? Below(r, 4) : (onTurn ? onTurn : 1 + Below(r, 2));
        check(table->Receive(seat, m));
        if (table->Over()) {
            table = std::make_unique<TGammonTable>(99, 77u + static_cast<std::uint32_t>(fed));
            check(table->Start());
        }
    }
    // Play goes on: within a few steps the turn passes to the other seat.
    for (std::int32_t step = 0; step < 20 && table->SeatOnTurn() == 0; ++step) PlayStep(*table);
    const std::int32_t first = table->SeatOnTurn();
    ASSERT_NE(0, first);
    for (std::int32_t step = 0; step < 20 && table->SeatOnTurn() == first && !table->Over(); ++step) PlayStep(*table);
    EXPECT_EQ(3 - first, table->SeatOnTurn());
}

}  // namespace

}  // namespace gammon_fuzz_test
