// Odd, cut-short and out-of-range game messages fed to the SuperLudo window (as a player,
// as the client playing the computer seats, with the wheel spinning, a help panel shown or
// the bonus running, and watching) and to its table, between turns played as usual:
// nothing may crash or trip the sanitizers, and a turn plays as usual afterwards.
#include "games/board/SuperLudo.h"
#include "games/board/SuperLudoTable.h"
#include "lobby/GamePreview.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/support/OddMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace super_ludo_fuzz_test {

using G = TSuperLudo;
using T = TSuperLudoTable;
using test::odd::Below;
using test::odd::TRandom;

namespace {

// Each value keeps only its low 8 bits, so -1 goes out as 255 and 256 as 0; nothing is added after
// the values, so text payloads bring their own ends.
std::string Msg(std::uint8_t code, std::initializer_list<std::int32_t> values = {}) {
    std::string out(1, static_cast<char>(code));
    for (const std::int32_t v : values) out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

// Edge values handed to the shared odd-message stream, one list as its field edges and one as its
// spoil edges; each fits a byte, which matters because Msg truncates every value to 8 bits.
constexpr std::int32_t kFieldEdges[] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16, 50, 51, 52, 106, 127, 128, 255};
constexpr std::int32_t kSpoilEdges[] = {0, 1, 2, 6, 8, 13, 14, 15, 16, 26, 51, 106, 127, 128, 228, 231, 254, 255};

template <class Templates>
std::vector<std::string> Stream(TRandom& r, Templates make, std::int32_t count) {
    // Every stream in this file goes through here, so the window and the table get the same edges,
    // field count and tail limit.
    return test::odd::Stream(r, make, count, {.FieldEdges = kFieldEdges, .SpoilEdges = kSpoilEdges, .Fields = 4, .MaxTail = 6});
}

std::vector<std::string> WindowTemplates(TRandom& r) {
    // The seat, die, piece and outcome are drawn once per call, so every template built in that
    // call shares them: seat 1..4, die 1..6, piece 1..4, outcome 1..14.
    const std::int32_t seat = 1 + Below(r, 4), die = 1 + Below(r, 6), piece = 1 + Below(r, 4);
    const std::int32_t outcome = 1 + Below(r, 14);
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
        Msg(G::LuckApplied, {outcome, piece}),
        Msg(G::BonusStarted),
        Msg(G::HelpShown, {1 + Below(r, 15)}),
        Msg(G::WheelSpun, {outcome}),
    };
}

class SuperLudoFuzz : public test::DiceWindow<TSuperLudo> {
protected:
    // As the controller, seats 2 to 4 get the one-byte names 2, 3 and 4 and the Started message
    // carries 0 first; otherwise no names are given and it carries 1. TakeSent clears what the
    // start sent, so later checks see only new payloads.
    void Started(bool controller) {
        ASSERT_NE(nullptr, Open(4, 1, 99, controller ? std::vector<std::string>{"Me", "\x02", "\x03", "\x04"}
                                                     : std::vector<std::string>{}));
        Feed(Msg(G::Started, {controller ? 0 : 1, 1}));
        TakeSent();
    }
    // The state the stream meets next: my turn before the roll, after it, my wheel spinning,
    // the bonus running on my turn, a help panel shown for another seat, another seat's turn.
    void EnterState(TRandom& r, std::int32_t state) {
        // The state is picked as (fed / 23) % 6 by FeedStream, so e.g. fed 0, 23 and 138 enter
        // states 0, 1 and 0.
        switch (state) {
            case 0:
                Feed(Msg(G::Turn, {1}));
                break;
            case 1:
                Feed(Msg(G::Turn, {1}));
                if (game->RollButton->Visible()) Click(game->RollButton);
                break;
            case 2:
                // A piece of mine a 4 takes onto a luck square.
                Feed(Msg(G::Turn, {1}));
                // Piece 1 of seat 1 goes to field 2, and the seed search below makes the roll a 4,
                // so the move lands where the comment above says.
                game->Board.Place(1, 1, 2);
                game->PlaceAll();
                // This loop has no bound: it ends only at the first dice state whose face is 4,
                // and that state is then put into the window's random source.
                for (std::uint32_t s = 1;; ++s)
                    if (DiceModel::TDiceRandom(s).Face() == 4) {
                        game->Random.SetState(s);
                        break;
                    }
                if (game->RollButton->Visible()) Click(game->RollButton);
                // A piece is played only when the roll left it a path.
                if (!game->Board.Piece(1, 1).Path.empty()) game->PlayPiece(1);
                Tick(10 * Below(r, 100));
                break;
            case 3:
                Feed(Msg(G::Turn, {1}));
                // The bonus is started directly, then run for 0 to 990 ms on the clock.
                game->StartBonus(false);
                Tick(10 * Below(r, 300));
                break;
            case 4:
                Feed(Msg(G::Turn, {2 + Below(r, 3)}));
                Feed(Msg(G::HelpShown, {1 + Below(r, 15)}));
                break;
            default:
                Feed(Msg(G::Turn, {2 + Below(r, 3)}));
                Tick(10 * Below(r, 200));
                break;
        }
    }
    void FeedStream(TRandom& r, bool controller, std::int32_t count) {
        std::int32_t fed = 0, reopened = 0;
        // Payloads with the Closed code are left out; an empty payload counts as code 0.
        for (const std::string& m : Stream(r, WindowTemplates, count)) {
            const auto code = m.empty() ? 0 : static_cast<std::uint8_t>(m[0]);
            if (code == G::Closed) continue;
            // This test runs before fed is raised, so the first message of each group of 23 meets
            // a freshly entered state.
            if (fed % 23 == 0) EnterState(r, (fed / 23) % 6);
            Feed(m);
            // Every seventh message the clock moves on 10 to 400 ms.
            if (++fed % 7 == 0) Tick(10 + 10 * Below(r, 40));
            // If a message made the hall drop this window, a new one is opened; reopening 50 times
            // or more fails the test.
            if (hall->ActiveGame != game) {
                ++reopened;
                Started(controller);
            }
        }
        EXPECT_LT(reopened, 50);
    }
    // After it all a new round plays: my 6 brings a piece out, with its help.
    void ATurnStillPlays(bool controller) {
        // Seat 1 out of play without having given up is left and reopened, so the round below has
        // a seat 1 that can move.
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
        // As in state 2, an unbounded search for the first dice state that rolls a 6.
        for (std::uint32_t state = 1;; ++state)
            if (DiceModel::TDiceRandom(state).Face() == 6) {
                game->Random.SetState(state);
                break;
            }
        Click(game->RollButton);
        const Ludo::TBrick* b = game->BrickOf(1, 1);
        ClickAt(b->Visible().X + b->RestW / 2, b->Visible().Y + b->RestH / 2);
        // The order is checked too: the die, then help panel 15, then the piece.
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {6}), Msg(G::HelpShown, {15}), Msg(G::Piece, {1})}));
        EXPECT_EQ(game->Board.Piece(1, 1).Pos, 0);
        EXPECT_TRUE(game->RollButton->Visible());
    }
};

TEST_F(SuperLudoFuzz, OddMessagesNeverCrashThePlayersWindowAndATurnStillPlays) {
    Started(false);
    TRandom r(20261218);
    FeedStream(r, false, 1500);
    EXPECT_FALSE(boxes.empty()) << "unknown codes are reported in the window's box";
    ATurnStillPlays(false);
}

TEST_F(SuperLudoFuzz, OddMessagesNeverCrashTheComputerSeatsClientAndATurnStillPlays) {
    Started(true);
    TRandom r(18122026);
    FeedStream(r, true, 1000);
    ATurnStillPlays(true);
}

TEST_F(SuperLudoFuzz, OddMessagesNeverCrashAWatchedTablesWindow) {
    TGamePreview preview;
    preview.Table = 1;
    // The hall keeps the address of this local preview, so the list is cleared at the end before
    // the preview goes out of scope.
    hall->Previews.push_back(&preview);
    watching = true;
    game = dynamic_cast<TSuperLudo*>(hall->CreateGame(*hall->FindGame(TSuperLudo::Number), 4, 1, 1, 3, "", 1));
    ASSERT_NE(nullptr, game);
    game->OnSent = [this](const std::string& payload) { sent.push_back(payload); };
    game->Start();
    TRandom r(41337);
    std::int32_t fed = 0;
    for (const std::string& m : Stream(r, WindowTemplates, 2000)) {
        if (!m.empty() && static_cast<std::uint8_t>(m[0]) == G::Closed) continue;
        Feed(m);
        // A watched window is moved on by Advance, not Tick, every seventh message.
        if (++fed % 7 == 0) Advance(10 + 10 * Below(r, 40));
    }
    // A new round, then a 6 of a seat still in play as the watched table plays it.
    Feed(Msg(G::RoundWon, {1}));
    std::int32_t seat = 1;
    while (seat <= 4 && !game->Board.InPlay(seat)) ++seat;
    ASSERT_LE(seat, 4);
    Feed(Msg(G::Turn, {seat}));
    Feed(Msg(G::Die, {6}));
    Feed(Msg(G::Piece, {3}));
    const std::int32_t start = game->Board.Seat(seat).Start;
    EXPECT_EQ(game->Board.Piece(seat, 3).Pos, start);
    EXPECT_EQ(game->BrickOf(seat, 3)->At, start);
    EXPECT_TRUE(sent.empty()) << "a watcher sends nothing";
    game->LeaveGame();
    game = nullptr;
    hall->Previews.clear();
}

// ---- The table ---------------------------------------------------------------------------

std::vector<std::string> SeatTemplates(TRandom& r) {
    // Table messages carry no seat byte: the seat is a separate argument to Receive.
    const std::int32_t outcome = 1 + Below(r, 14);
    return {
        Msg(T::Chat) + "hi\x01",
        Msg(T::Die, {1 + Below(r, 6)}),
        Msg(T::Piece, {1 + Below(r, 4)}),
        Msg(T::Turn),
        Msg(T::AllHome),
        Msg(T::ComputerHome),
        Msg(T::GaveUp),
        Msg(T::Ready),
        Msg(T::LuckApplied, {outcome, 1 + Below(r, 4)}),
        Msg(T::BonusStarted),
        Msg(T::HelpShown, {1 + Below(r, 15)}),
        Msg(T::WheelSpun, {outcome}),
    };
}

// One step as the acting client plays: a wheel to resolve, a move of the first piece the
// rules allow, a roll, or the end of the turn.
void PlayStep(TSuperLudoTable& table, TRandom& r) {
    const std::int32_t seat = table.SeatOnTurn();
    // Seat 0 means no seat is on turn, and then nothing is played.
    if (seat == 0) return;
    // With a controller that is not the seat on turn, the controller acts for that seat.
    const std::int32_t actor = table.Controller() && seat != table.Controller() ? table.Controller() : seat;
    // A wheel the stream spun already has its own outcome: every application is tried, and
    // the table takes the one that fits.
    (void)table.Receive(actor, Msg(T::WheelSpun, {1 + Below(r, 14)}));
    // All 14 outcomes times 4 pieces, 56 tries in all; replies are ignored.
    for (std::int32_t outcome = 1; outcome <= 14; ++outcome)
        for (std::int32_t piece = 1; piece <= 4; ++piece)
            (void)table.Receive(actor, Msg(T::LuckApplied, {outcome, piece}));
    for (std::int32_t piece = 1; piece <= 4; ++piece)
        if (!table.Receive(actor, Msg(T::Piece, {piece})).empty()) return;
    if (!table.Receive(actor, Msg(T::Die, {1 + Below(r, 6)})).empty()) return;
    (void)table.Receive(actor, Msg(T::Turn));
}

TEST(SuperLudoTableFuzz, OddSeatMessagesNeverCrashTheTableAndATurnStillPlays) {
    for (const bool computers : {false, true}) {
        SCOPED_TRACE(computers ? "one person and computer seats" : "people");
        // Seats 2 to 4 become computer seats only on the second pass.
        const auto make = [&](std::uint32_t seed) {
            auto table = std::make_unique<TSuperLudoTable>(4, 99, seed);
            for (std::int32_t seat = 2; seat <= 4 && computers; ++seat) table->SetComputer(seat, true);
            return table;
        };
        auto table = make(87);
        // Every reply must have a payload and go to a seat from 0 to 4.
        const auto check = [](const TDiceTable::TOutList& out) {
            for (const TDiceTable::TOut& o : out) {
                ASSERT_FALSE(o.Payload.empty());
                ASSERT_TRUE(o.Seat >= 0 && o.Seat <= 4) << "a message for seat " << o.Seat;
            }
        };
        check(table->Start());
        TRandom r(computers ? 88 : 87);
        std::int32_t fed = 0;
        for (const std::string& m : Stream(r, SeatTemplates, 4000)) {
            if (++fed % 3 == 0) PlayStep(*table, r);
            // One draw in four picks a seat from 0 to 5, so seats 0 and 5 get messages too;
            // otherwise the seat on turn, or seat 1 when none is.
            const std::int32_t seat = Below(r, 4) == 0 ? Below(r, 6) : std::max(1, table->SeatOnTurn());
            check(table->Receive(seat, m));
            // Every 301st message a random seat from 1 to 4 leaves.
            if (fed % 301 == 0) check(table->Receive(1 + Below(r, 4), Msg(T::Leave)));
            if (table->Over()) {
                // A finished table is replaced by a new one seeded 87 plus the count, e.g. 388 at
                // message 301.
                table = make(87u + static_cast<std::uint32_t>(fed));
                check(table->Start());
            }
        }
        const std::int32_t first = table->SeatOnTurn();
        ASSERT_NE(0, first);
        // At most 80 steps are given for the turn to pass from the seat that held it.
        for (std::int32_t step = 0; step < 80 && table->SeatOnTurn() == first && !table->Over(); ++step)
            PlayStep(*table, r);
        EXPECT_NE(first, table->SeatOnTurn());
    }
}

}  // namespace

}  // namespace super_ludo_fuzz_test
