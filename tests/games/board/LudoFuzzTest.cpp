// Odd, cut-short and out-of-range game messages fed to the Ludo and SuperLudo windows (as a
// player, as the client playing the computer seats, and watching; SuperLudo's also with the
// wheel spinning, a help panel shown or the bonus running) and to their tables, between turns
// played as usual: nothing may crash or trip the sanitizers, and a turn plays as usual
// afterwards. Each body runs for both games; what differs (the codes, the states, the seeds)
// comes from the game's kind below.
#include "games/board/Ludo.h"
#include "games/board/LudoTable.h"
#include "games/board/SuperLudo.h"
#include "games/board/SuperLudoTable.h"
#include "tests/games/board/BoardMessages.h"
#include "tests/games/board/BoardWindowFixture.h"
#include "tests/support/OddMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace ludo_fuzz_test {

using test::odd::Below;
using test::odd::TRandom;

namespace {

using test::board::Msg;

// The codes both windows read, well-formed, their fields drawn around their ranges.
template <class G>
std::vector<std::string> SharedWindowTemplates(TRandom& r, std::int32_t seat, std::int32_t die, std::int32_t piece) {
    return {
        Msg(G::ChatIn, {0, 0, 0, 0}) + "Ann: hello" + Msg(0),
        Msg(G::Banner, {1}) + "http://127.0.0.1/banner\x01",
        Msg(G::Started, {Below(r, 2), seat}),
        Msg(G::Turn, {seat}),
        Msg(G::Die, {die}),
        Msg(G::Piece, {piece}),
        Msg(G::RoundWon, {seat}),
        Msg(G::DroppedOut, {seat - 1}),
        Msg(G::GaveUp, {seat}) + "Ann\x01",
    };
}

// The codes a seat sends at both tables, well-formed.
template <class T>
std::vector<std::string> SharedSeatTemplates(TRandom& r) {
    return {
        Msg(T::Chat) + "hi\x01",
        Msg(T::Die, {1 + Below(r, 6)}),
        Msg(T::Piece, {1 + Below(r, 4)}),
        Msg(T::Turn),
        Msg(T::AllHome),
        Msg(T::ComputerHome),
        Msg(T::GaveUp),
        Msg(T::Ready),
    };
}

struct LudoKind {
    using Game = TLudo;
    using Table = TLudoTable;
    static constexpr const char* Name = "Ludo";
    static constexpr std::int32_t FieldEdges[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 50, 51, 52, 101, 105, 106, 107, 127, 128, 255};
    static constexpr std::int32_t SpoilEdges[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 26, 51, 52, 64, 106, 127, 128, 254, 255};
    // The states EnterState knows: my turn before and after the roll, a walk under way,
    // another seat's turn.
    static constexpr std::int32_t States = 4;
    static constexpr std::uint32_t PlayerSeed = 20261217, ControllerSeed = 17122026, WatcherSeed = 31337;
    static constexpr std::int32_t PlayerMessages = 2000, ControllerMessages = 1500;
    static constexpr std::uint32_t TableSeed = 77;
    static constexpr std::int32_t TableSteps = 60;
    // The face that brings a piece out, what my client sends for it, and whether I roll again.
    static constexpr std::int32_t OutFace = 5;
    static constexpr bool OutRollsAgain = false;
    static std::vector<std::string> OutSent() { return {Msg(Game::Die, {5}), Msg(Game::Piece, {1})}; }

    // Every code the window reads.
    static std::vector<std::string> WindowTemplates(TRandom& r) {
        const std::int32_t seat = 1 + Below(r, 4), die = 1 + Below(r, 6), piece = 1 + Below(r, 4);
        std::vector<std::string> out = SharedWindowTemplates<Game>(r, seat, die, piece);
        out.push_back(Msg(Game::AllHome));
        out.push_back(Msg(Game::ComputerHome));
        return out;
    }
    // Every code a seat sends, well-formed.
    static std::vector<std::string> SeatTemplates(TRandom& r) { return SharedSeatTemplates<Table>(r); }
    // What the acting client does before its move: nothing to resolve.
    static void BeforeMove(Table&, std::int32_t, TRandom&) {}
};

struct SuperLudoKind {
    using Game = TSuperLudo;
    using Table = TSuperLudoTable;
    static constexpr const char* Name = "SuperLudo";
    static constexpr std::int32_t FieldEdges[] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16, 50, 51, 52, 106, 127, 128, 255};
    static constexpr std::int32_t SpoilEdges[] = {0, 1, 2, 6, 8, 13, 14, 15, 16, 26, 51, 106, 127, 128, 228, 231, 254, 255};
    // Ludo's first two, then my wheel spinning, the bonus running on my turn, a help panel
    // shown for another seat, and another seat's turn.
    static constexpr std::int32_t States = 6;
    static constexpr std::uint32_t PlayerSeed = 20261218, ControllerSeed = 18122026, WatcherSeed = 41337;
    static constexpr std::int32_t PlayerMessages = 1500, ControllerMessages = 1000;
    static constexpr std::uint32_t TableSeed = 87;
    static constexpr std::int32_t TableSteps = 80;
    // A 6 brings a piece out, with its help, and rolls again.
    static constexpr std::int32_t OutFace = 6;
    static constexpr bool OutRollsAgain = true;
    static std::vector<std::string> OutSent() {
        return {Msg(Game::Die, {6}), Msg(Game::HelpShown, {15}), Msg(Game::Piece, {1})};
    }

    static std::vector<std::string> WindowTemplates(TRandom& r) {
        const std::int32_t seat = 1 + Below(r, 4), die = 1 + Below(r, 6), piece = 1 + Below(r, 4);
        const std::int32_t outcome = 1 + Below(r, 14);
        std::vector<std::string> out = SharedWindowTemplates<Game>(r, seat, die, piece);
        out.push_back(Msg(Game::LuckApplied, {outcome, piece}));
        out.push_back(Msg(Game::BonusStarted));
        out.push_back(Msg(Game::HelpShown, {1 + Below(r, 15)}));
        out.push_back(Msg(Game::WheelSpun, {outcome}));
        return out;
    }
    static std::vector<std::string> SeatTemplates(TRandom& r) {
        const std::int32_t outcome = 1 + Below(r, 14);
        std::vector<std::string> out = SharedSeatTemplates<Table>(r);
        out.push_back(Msg(Table::LuckApplied, {outcome, 1 + Below(r, 4)}));
        out.push_back(Msg(Table::BonusStarted));
        out.push_back(Msg(Table::HelpShown, {1 + Below(r, 15)}));
        out.push_back(Msg(Table::WheelSpun, {outcome}));
        return out;
    }
    // A wheel the stream spun already has its own outcome: every application is tried, and
    // the table takes the one that fits.
    static void BeforeMove(Table& table, std::int32_t actor, TRandom& r) {
        (void)table.Receive(actor, Msg(Table::WheelSpun, {1 + Below(r, 14)}));
        for (std::int32_t outcome = 1; outcome <= 14; ++outcome)
            for (std::int32_t piece = 1; piece <= 4; ++piece)
                (void)table.Receive(actor, Msg(Table::LuckApplied, {outcome, piece}));
    }
};

using Kinds = testing::Types<LudoKind, SuperLudoKind>;
struct KindName {
    template <class Kind>
    static std::string GetName(int) {
        return Kind::Name;
    }
};

template <class Kind>
std::vector<std::string> Stream(TRandom& r, std::vector<std::string> (*make)(TRandom&), std::int32_t count) {
    return test::odd::Stream(r, make, count,
                             {.FieldEdges = Kind::FieldEdges, .SpoilEdges = Kind::SpoilEdges, .Fields = 4, .MaxTail = 6});
}

template <class Kind>
class LudoFuzz : public test::BoardWindow<typename Kind::Game> {
protected:
    using G = typename Kind::Game;
    using Base = test::BoardWindow<G>;
    using Base::Advance;
    using Base::boxes;
    using Base::Click;
    using Base::ClickAt;
    using Base::Feed;
    using Base::game;
    using Base::hall;
    using Base::Open;
    using Base::sent;
    using Base::TakeSent;
    using Base::Tick;
    using Base::StopWatching;
    using Base::Watched;

    // A table of four: me in seat 1; as the controller the others are computer seats.
    void Started(bool controller) {
        ASSERT_NE(nullptr, Open(4, 1, 99, controller ? std::vector<std::string>{"Me", "\x02", "\x03", "\x04"}
                                                     : std::vector<std::string>{}));
        Feed(Msg(G::Started, {controller ? 0 : 1, 1}));
        TakeSent();
    }
    // The state of a turn the stream meets next: my turn before the roll, after it, those of
    // the game's own, another seat's turn (the computer's timers running).
    void EnterState(TRandom& r, std::int32_t state) {
        if (state == 0) {
            Feed(Msg(G::Turn, {1}));
        } else if (state == 1) {
            Feed(Msg(G::Turn, {1}));
            if (game->RollButton->Visible()) Click(game->RollButton);
        } else if (state == Kind::States - 1) {
            Feed(Msg(G::Turn, {2 + Below(r, 3)}));
            Tick(10 * Below(r, 200));
        } else {
            EnterOwnState(r, state);
        }
    }
    void EnterOwnState(TRandom& r, std::int32_t state) {
        if constexpr (std::is_same_v<G, TLudo>) {
            // A walk under way.
            (void)state;
            Feed(Msg(G::Turn, {1}));
            if (game->RollButton->Visible()) Click(game->RollButton);
            for (std::int32_t i = 1; i <= 4; ++i)
                if (!game->Board.Piece(1, i).Path.empty()) {
                    const Ludo::TBrick* b = game->BrickOf(1, i);
                    ClickAt(b->Visible().X + b->RestW / 2, b->Visible().Y + b->RestH / 2);
                    break;
                }
            Tick(50);
        } else if (state == 2) {
            // A piece of mine a 4 takes onto a luck square.
            Feed(Msg(G::Turn, {1}));
            game->Board.Place(1, 1, 2);
            game->PlaceAll();
            for (std::uint32_t s = 1;; ++s)
                if (TGameRandom(s).Face() == 4) {
                    game->Random.SetState(s);
                    break;
                }
            if (game->RollButton->Visible()) Click(game->RollButton);
            if (!game->Board.Piece(1, 1).Path.empty()) game->PlayPiece(1);
            Tick(10 * Below(r, 100));
        } else if (state == 3) {
            Feed(Msg(G::Turn, {1}));
            game->StartBonus(false);
            Tick(10 * Below(r, 300));
        } else {
            Feed(Msg(G::Turn, {2 + Below(r, 3)}));
            Feed(Msg(G::HelpShown, {1 + Below(r, 15)}));
        }
    }
    void FeedStream(TRandom& r, bool controller, std::int32_t count) {
        std::int32_t fed = 0, reopened = 0;
        for (const std::string& m : Stream<Kind>(r, Kind::WindowTemplates, count)) {
            const auto code = m.empty() ? 0 : static_cast<std::uint8_t>(m[0]);
            // The table's close ends the window on purpose.
            if (code == G::Closed) continue;
            if (fed % 23 == 0) EnterState(r, (fed / 23) % Kind::States);
            Feed(m);
            if (++fed % 7 == 0) Tick(10 + 10 * Below(r, 40));
            if (hall->ActiveGame != game) {
                // My leaving (the countdown ran out): a new window goes on with the stream.
                ++reopened;
                Started(controller);
            }
        }
        EXPECT_LT(reopened, 50);
    }
    // After it all a new round plays: the out face brings a piece out. (A stream that told me
    // I had left leaves me out for good: a new window then.)
    void ATurnStillPlays(bool controller) {
        if (game->Board.Seat(1).Out && !game->Board.Seat(1).GaveUp) {
            game->LeaveGame();
            Started(controller);
        }
        Feed(Msg(G::RoundWon, {2}));
        Tick(4000);
        ASSERT_EQ(game, hall->ActiveGame);
        TakeSent();
        Feed(Msg(G::Turn, {1}));
        ASSERT_TRUE(game->RollButton->Visible());
        for (std::uint32_t state = 1;; ++state)
            if (TGameRandom(state).Face() == Kind::OutFace) {
                game->Random.SetState(state);
                break;
            }
        Click(game->RollButton);
        const Ludo::TBrick* b = game->BrickOf(1, 1);
        ClickAt(b->Visible().X + b->RestW / 2, b->Visible().Y + b->RestH / 2);
        EXPECT_EQ(TakeSent(), Kind::OutSent());
        EXPECT_EQ(game->Board.Piece(1, 1).Pos, 0);
        if constexpr (Kind::OutRollsAgain) {
            EXPECT_TRUE(game->RollButton->Visible());
        }
    }

    void PlayersWindow() {
        Started(false);
        TRandom r(Kind::PlayerSeed);
        FeedStream(r, false, Kind::PlayerMessages);
        EXPECT_FALSE(boxes.empty()) << "unknown codes are reported in the window's box";
        ATurnStillPlays(false);
    }
    void ComputerSeatsClient() {
        Started(true);
        TRandom r(Kind::ControllerSeed);
        FeedStream(r, true, Kind::ControllerMessages);
        ATurnStillPlays(true);
    }
    void WatchedTablesWindow() {
        ASSERT_NE(nullptr, Watched(4));
        game->Start();
        TRandom r(Kind::WatcherSeed);
        std::int32_t fed = 0;
        for (const std::string& m : Stream<Kind>(r, Kind::WindowTemplates, 2000)) {
            if (!m.empty() && static_cast<std::uint8_t>(m[0]) == G::Closed) continue;
            Feed(m);
            if (++fed % 7 == 0) Advance(10 + 10 * Below(r, 40));
        }
        // A new round, then the out face of a seat still in play as the watched table plays it:
        // there at once.
        Feed(Msg(G::RoundWon, {1}));
        std::int32_t seat = 1;
        while (seat <= 4 && !game->Board.InPlay(seat)) ++seat;
        ASSERT_LE(seat, 4);
        Feed(Msg(G::Turn, {seat}));
        Feed(Msg(G::Die, {Kind::OutFace}));
        Feed(Msg(G::Piece, {3}));
        const std::int32_t start = game->Board.Seat(seat).Start;
        EXPECT_EQ(game->Board.Piece(seat, 3).Pos, start);
        EXPECT_EQ(game->BrickOf(seat, 3)->At, start);
        EXPECT_TRUE(sent.empty()) << "a watcher sends nothing";
        StopWatching();
    }
};
TYPED_TEST_SUITE(LudoFuzz, Kinds, KindName);

TYPED_TEST(LudoFuzz, OddMessagesNeverCrashThePlayersWindowAndATurnStillPlays) { this->PlayersWindow(); }

TYPED_TEST(LudoFuzz, OddMessagesNeverCrashTheComputerSeatsClientAndATurnStillPlays) { this->ComputerSeatsClient(); }

TYPED_TEST(LudoFuzz, OddMessagesNeverCrashAWatchedTablesWindow) { this->WatchedTablesWindow(); }

// ---- The table ---------------------------------------------------------------------------

// One step as the acting client plays: (a wheel to resolve,) a move of the first piece the
// rules allow, a roll, or the end of the turn.
template <class Kind>
void PlayStep(typename Kind::Table& table, TRandom& r) {
    using T = typename Kind::Table;
    const std::int32_t seat = table.SeatOnTurn();
    if (seat == 0) return;
    const std::int32_t actor = table.Controller() && seat != table.Controller() ? table.Controller() : seat;
    Kind::BeforeMove(table, actor, r);
    for (std::int32_t piece = 1; piece <= 4; ++piece)
        if (!table.Receive(actor, Msg(T::Piece, {piece})).empty()) return;
    if (!table.Receive(actor, Msg(T::Die, {1 + Below(r, 6)})).empty()) return;
    (void)table.Receive(actor, Msg(T::Turn));
}

template <class Kind>
class LudoTableFuzz : public testing::Test {};
TYPED_TEST_SUITE(LudoTableFuzz, Kinds, KindName);

TYPED_TEST(LudoTableFuzz, OddSeatMessagesNeverCrashTheTableAndATurnStillPlays) {
    using Kind = TypeParam;
    using T = typename Kind::Table;
    for (const bool computers : {false, true}) {
        SCOPED_TRACE(computers ? "one person and computer seats" : "people");
        const auto make = [&](std::uint32_t seed) {
            auto table = std::make_unique<T>(4, 99, seed);
            for (std::int32_t seat = 2; seat <= 4 && computers; ++seat) table->SetComputer(seat, true);
            return table;
        };
        auto table = make(Kind::TableSeed);
        const auto check = [](const TGameTable::TOutList& out) {
            for (const TGameTable::TOut& o : out) {
                ASSERT_FALSE(o.Payload.empty());
                ASSERT_TRUE(o.Seat >= 0 && o.Seat <= 4) << "a message for seat " << o.Seat;
            }
        };
        check(table->Start());
        TRandom r(computers ? Kind::TableSeed + 1 : Kind::TableSeed);
        std::int32_t fed = 0;
        for (const std::string& m : Stream<Kind>(r, Kind::SeatTemplates, 4000)) {
            if (++fed % 3 == 0) PlayStep<Kind>(*table, r);
            const std::int32_t seat = Below(r, 4) == 0 ? Below(r, 6) : std::max(1, table->SeatOnTurn());
            check(table->Receive(seat, m));
            if (fed % 301 == 0) check(table->Receive(1 + Below(r, 4), Msg(T::Leave)));
            if (table->Over()) {
                table = make(Kind::TableSeed + static_cast<std::uint32_t>(fed));
                check(table->Start());
            }
        }
        // Play goes on: within a few steps the turn passes on.
        const std::int32_t first = table->SeatOnTurn();
        ASSERT_NE(0, first);
        for (std::int32_t step = 0; step < Kind::TableSteps && table->SeatOnTurn() == first && !table->Over(); ++step)
            PlayStep<Kind>(*table, r);
        EXPECT_NE(first, table->SeatOnTurn());
    }
}

}  // namespace

}  // namespace ludo_fuzz_test
