#include "games/board/GammonTable.h"

#include "tests/games/board/TableTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace gammon_table_test {

using namespace GammonModel;
using namespace std::string_literals;
using TOutList = TGameTable::TOutList;
using T = TGammonTable;

namespace {

using namespace test::table;

bool SamePosition(const TBoardModel& a, const TBoardModel& b) {
    for (std::int32_t p = 0; p <= 25; ++p)
        if (a.CountAt(p, true) != b.CountAt(p, true) || a.CountAt(p, false) != b.CountAt(p, false)) return false;
    return a.OffWhite == b.OffWhite && a.OffBlack == b.OffBlack;
}

// A person's client as far as the table can tell: it keeps its own board from what it
// hears, rolls when asked, plays a random legal play one single move per message, and
// claims the games it wins.
class TClient {
public:
    TClient(TGammonTable& table, std::int32_t seat, std::uint32_t seed) : table_(table), seat_(seat), rng_(seed) {
        board_.OwnWhite = seat == 1;
    }

    // Hands the table's messages for this seat to the client; what it answers goes back to
    // the table, and the table's answers to Others (the other seat's share).
    void Hear(const std::vector<std::string>& payloads, TOutList& others) {
        std::deque<std::string> queue(payloads.begin(), payloads.end());
        while (!queue.empty()) {
            const std::string p = queue.front();
            queue.pop_front();
            for (const std::string& answer : React(p)) {
                const TOutList out = table_.Receive(seat_, answer);
                for (const auto& o : out) {
                    if (o.Seat == 0 || o.Seat == seat_) queue.push_back(o.Payload);
                    if (o.Seat != seat_) others.push_back(o);
                }
            }
        }
    }

    TBoardModel board_;
    std::int32_t ownScore = 0, opponentScore = 0, games = 0, turns = 0;
    bool closed = false;
    bool mismatch = false;

private:
    std::vector<std::string> React(const std::string& p) {
        std::vector<std::string> say;
        const std::int32_t code = Byte(p, 0);
        switch (code) {
            case T::Ready:
                say.push_back(Msg(T::Opening));
                break;
            case T::Opening:
                (Byte(p, 1) == seat_ ? ownOpen_ : opponentOpen_) = Byte(p, 2);
                break;
            case T::OpeningEqual:
                say.push_back(Msg(T::Opening));
                break;
            case T::OpeningWon:
                board_.SetDice(ownOpen_, opponentOpen_);
                Play(say);
                break;
            case T::TurnOver:
                say.push_back(Msg(T::Roll));
                break;
            case T::Roll:
                if (Byte(p, 1) != seat_) break;
                if (!SamePosition(board_, table_.Board())) mismatch = true;
                board_.Record.Clear();
                board_.SetDice(Byte(p, 2), Byte(p, 3));
                Play(say);
                break;
            case T::Move:
                if (!board_.ApplyMove(seat_ != 1, Byte(p, 1) - 1, Byte(p, 2))) mismatch = true;
                break;
            case T::Lost:
                opponentScore += Byte(p, 1);
                NewGame(say);
                break;
            case T::Closed:
                closed = true;
                break;
            default:
                break;
        }
        return say;
    }

    void NewGame(std::vector<std::string>& say) {
        ++games;
        board_.StartPosition();
        say.push_back(Msg(T::Opening));
    }

    void Play(std::vector<std::string>& say) {
        ++turns;
        board_.ComputeMoves();
        const auto plays = board_.LegalPlays(board_.OwnWhite);
        const auto& play = plays[rng_() % plays.size()];
        for (const TStep& s : play) {
            const std::int32_t d = std::abs(s.Distance);
            if (!board_.PlaySingle(s.Checker, d)) mismatch = true;
            say.push_back(Msg(T::Move, {s.Source + 1, d}));
        }
        if (board_.OffOf(board_.OwnWhite) == kCheckers) {
            const std::int32_t kind = board_.ResultKind();
            say.push_back(Msg(T::Won, {kind}));
            ownScore += kind;
            NewGame(say);
            return;
        }
        say.push_back(Msg(T::TurnOver));
    }

    TGammonTable& table_;
    std::int32_t seat_;
    std::mt19937 rng_;
    std::int32_t ownOpen_ = 0, opponentOpen_ = 0;
};

// Two persons: the opening rolled until a seat wins it; that seat's first move is then due.
std::int32_t PlayOpening(TGammonTable& t) {
    for (int i = 0; i < 50; ++i) {
        t.Receive(1, Msg(T::Opening));
        const TOutList out = t.Receive(2, Msg(T::Opening));
        for (const auto& o : out)
            if (Byte(o.Payload, 0) == T::OpeningWon) return o.Seat;
    }
    return 0;
}

// The seat on turn plays any legal play and ends its turn; the other seat's turn begins.
void PlayTurn(TGammonTable& t, std::int32_t seat) {
    TBoardModel b = t.Board();
    const auto plays = b.LegalPlays(seat == 1);
    for (const TStep& s : plays.front()) t.Receive(seat, Msg(T::Move, {s.Source + 1, std::abs(s.Distance)}));
    t.Receive(seat, Msg(T::TurnOver));
}

// From a new game to the moment the seat may double or roll.
void ToRollOf(TGammonTable& t, std::int32_t seat) {
    const std::int32_t first = PlayOpening(t);
    ASSERT_NE(first, 0);
    PlayTurn(t, first);
    if (first == seat) {
        t.Receive(3 - seat, Msg(T::Roll));
        PlayTurn(t, 3 - seat);
    }
    ASSERT_EQ(t.SeatOnTurn(), seat);
}

TEST(TGammonTable, WholeMatchAgainstTheComputerSeatEnds) {
    for (const std::uint32_t seed : {1u, 77u, 20261216u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TGammonTable table(3, seed);
        table.SetName(1, "Anna");
        table.SetName(2, "Olek");
        table.SetComputer(2, true);
        TClient client(table, 1, seed);
        TOutList others;
        client.Hear(For(table.Start(), 1), others);
        ASSERT_TRUE(table.Over());
        EXPECT_TRUE(client.closed);
        EXPECT_FALSE(client.mismatch);
        // The client's count of the match agrees with the table's.
        EXPECT_EQ(client.ownScore, table.RoundsWon(1));
        EXPECT_EQ(client.opponentScore, table.RoundsWon(2));
        EXPECT_GE(std::max(table.RoundsWon(1), table.RoundsWon(2)), 3);
        EXPECT_GT(client.turns, 10);
        // Nothing went to the computer seat.
        for (const auto& o : others) EXPECT_EQ(o.Seat, 0);
    }
}

TEST(TGammonTable, OpeningRollDecidesWhoMovesFirst) {
    bool sawEqual = false, sawPersonFirst = false, sawComputerFirst = false;
    for (std::uint32_t seed = 1; seed < 60 && !(sawEqual && sawPersonFirst && sawComputerFirst); ++seed) {
        TGammonTable t(1, seed);
        t.SetComputer(2, true);
        t.Start();
        const std::vector<std::string> out = For(t.Receive(1, Msg(T::Opening)), 1);
        ASSERT_GE(out.size(), 3u);
        EXPECT_EQ(Codes({out[0], out[1]}), (std::vector<std::int32_t>{T::Opening, T::Opening}));
        EXPECT_EQ(Byte(out[0], 1), 1);
        EXPECT_EQ(Byte(out[1], 1), 2);
        const std::int32_t mine = Byte(out[0], 2), its = Byte(out[1], 2);
        ASSERT_TRUE(ValidDie(mine) && ValidDie(its));
        if (mine == its) {
            sawEqual = true;
            EXPECT_EQ(Byte(out[2], 0), T::OpeningEqual);
            EXPECT_EQ(t.SeatOnTurn(), 0);
        } else if (mine > its) {
            sawPersonFirst = true;
            EXPECT_EQ(Byte(out[2], 0), T::OpeningWon);
            EXPECT_EQ(t.SeatOnTurn(), 1);
            EXPECT_EQ(t.Board().Dice[1], mine);
            EXPECT_EQ(t.Board().Dice[2], its);
        } else {
            // The computer plays the opening dice at once, then the person's turn begins.
            sawComputerFirst = true;
            EXPECT_EQ(Byte(out[2], 0), T::Move);
            EXPECT_EQ(Byte(out.back(), 0), T::TurnOver);
            EXPECT_EQ(t.SeatOnTurn(), 1);
            EXPECT_EQ(t.Board().PipsBlack(), 167 - mine - its);
        }
        // A second opening roll of the same seat is not taken.
        if (mine != its) {
            EXPECT_TRUE(t.Receive(1, Msg(T::Opening)).empty());
        }
    }
    EXPECT_TRUE(sawEqual);
    EXPECT_TRUE(sawPersonFirst);
    EXPECT_TRUE(sawComputerFirst);
}

TEST(TGammonTable, MovesTheRulesDoNotAllowAreDroppedNotPassedOn) {
    TGammonTable t(1, 5);
    t.Start();
    const std::int32_t first = PlayOpening(t);
    ASSERT_NE(first, 0);
    const std::int32_t other = 3 - first;
    const bool white = first == 1;
    const TBoardModel before = t.Board();
    const std::int32_t d1 = before.Dice[1], d2 = before.Dice[2];
    std::int32_t unused = 1;
    while (unused == d1 || unused == d2) ++unused;
    const std::int32_t back = white ? 1 : 24;
    struct TBad {
        const char* Name;
        std::int32_t Seat;
        std::string Payload;
    };
    const TBad bad[] = {
        {"a distance no die shows", first, Msg(T::Move, {back + 1, unused})},
        {"a point without the mover's checker", first, Msg(T::Move, {(white ? 2 : 23) + 1, d1})},
        {"position 26", first, Msg(T::Move, {27, d1})},
        {"position from byte 0", first, Msg(T::Move, {0, d1})},
        {"cut short", first, Msg(T::Move, {back + 1})},
        {"the seat not on turn", other, Msg(T::Move, {(white ? 24 : 1) + 1, d1})},
        {"the turn over before the dice are used", first, Msg(T::TurnOver)},
        {"a take-back with nothing to take back", first, Msg(T::TakeBack, {1, 5, 3, 1})},
        {"a game claimed on the first move", first, Msg(T::Won, {1})},
        {"a roll while moving", first, Msg(T::Roll)},
        {"a double while moving", first, Msg(T::Double)},
    };
    for (const TBad& b : bad) {
        SCOPED_TRACE(b.Name);
        EXPECT_TRUE(t.Receive(b.Seat, b.Payload).empty());
        EXPECT_TRUE(SamePosition(t.Board(), before));
        EXPECT_EQ(t.SeatOnTurn(), first);
    }
    // A proper move goes to the other seat only; a matching take-back too.
    const auto plays = before.LegalPlays(white);
    const TStep s = plays.front().front();
    const TOutList moved = t.Receive(first, Msg(T::Move, {s.Source + 1, std::abs(s.Distance)}));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].Seat, other);
    const TMoveRecord& r = t.Board().Record;
    EXPECT_TRUE(t.Receive(first, Msg(T::TakeBack, {r.Index[1] + 1, r.Target[1] + 3, r.Source[1] + 2, 1})).empty());
    const TOutList undone =
        t.Receive(first, Msg(T::TakeBack, {r.Index[1] + 1, r.Target[1] + 2, r.Source[1] + 2, r.Hit[1] + 2}));
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].Seat, other);
    EXPECT_TRUE(SamePosition(t.Board(), before));
    EXPECT_EQ(t.Board().Dice[1] + t.Board().Dice[2], d1 + d2);
}

TEST(TGammonTable, DoubleTakenThenRefusedBetweenTwoPersons) {
    TGammonTable t(7, 11);
    t.Start();
    const std::int32_t first = PlayOpening(t);
    ASSERT_NE(first, 0);
    PlayTurn(t, first);
    const std::int32_t doubler = 3 - first;
    ASSERT_EQ(t.SeatOnTurn(), doubler);
    // Offered before the roll; passed to the other seat.
    const TOutList offer = t.Receive(doubler, Msg(T::Double));
    ASSERT_EQ(offer.size(), 1u);
    EXPECT_EQ(offer[0], (TGameTable::TOut{first, Msg(T::Double)}));
    EXPECT_TRUE(t.Receive(doubler, Msg(T::Roll)).empty());   // waits for the answer
    const TOutList taken = t.Receive(first, Msg(T::DoubleTaken));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], (TGameTable::TOut{0, Msg(T::DoubleTaken)}));
    EXPECT_EQ(t.Cube(), 2);
    EXPECT_EQ(t.CubeHolder(), first);
    // The holder's opponent may not double again.
    EXPECT_TRUE(t.Receive(doubler, Msg(T::Double)).empty());
    EXPECT_EQ(Codes(For(t.Receive(doubler, Msg(T::Roll)), doubler)), (std::vector<std::int32_t>{T::Roll}));
    PlayTurn(t, doubler);
    // The holder redoubles; the other refuses: the doubler is given the game, claims one
    // cube (2) and the refuser hears it lost.
    ASSERT_EQ(t.SeatOnTurn(), first);
    ASSERT_EQ(t.Receive(first, Msg(T::Double)).size(), 1u);
    const TOutList refused = t.Receive(doubler, Msg(T::Lost));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], (TGameTable::TOut{first, Msg(T::Won)}));
    EXPECT_TRUE(t.Receive(first, Msg(T::Won, {3})).empty());   // only one cube may be claimed
    const TOutList claimed = t.Receive(first, Msg(T::Won, {1}));
    ASSERT_EQ(claimed.size(), 1u);
    EXPECT_EQ(claimed[0], (TGameTable::TOut{doubler, Msg(T::Lost, {1})}));
    EXPECT_EQ(t.RoundsWon(first), 2);
    EXPECT_EQ(t.Cube(), 1);
    EXPECT_EQ(t.Games(), 2);
    EXPECT_EQ(t.SeatOnTurn(), 0);
}

TEST(TGammonTable, CrawfordGameHasNoCubeOnceAMatch) {
    // Match to 5: seat 1 reaches 4 by resignations; the next game nobody doubles, the one
    // after it seat 2 may.
    TGammonTable t(5, 3);
    t.Start();
    const auto resignGame = [&](std::int32_t loser, std::int32_t kind) {
        ASSERT_EQ(t.Receive(loser, Msg(T::Resign, {kind})).size(), 1u);
        const TOutList end = t.Receive(3 - loser, Msg(T::Won, {kind}));
        ASSERT_FALSE(end.empty());
        EXPECT_EQ(end[0], (TGameTable::TOut{loser, Msg(T::Lost, {kind})}));
    };
    resignGame(2, 2);
    resignGame(2, 2);
    EXPECT_EQ(t.RoundsWon(1), 4);
    EXPECT_FALSE(t.DoublingAllowed(2));
    EXPECT_TRUE(t.DoublingAllowed(1));
    ToRollOf(t, 2);
    EXPECT_TRUE(t.Receive(2, Msg(T::Double)).empty());
    resignGame(1, 1);
    EXPECT_EQ(t.RoundsWon(2), 1);
    EXPECT_TRUE(t.DoublingAllowed(2));
    ToRollOf(t, 2);
    EXPECT_EQ(t.Receive(2, Msg(T::Double)).size(), 1u);
    EXPECT_EQ(t.Receive(1, Msg(T::DoubleTaken)).size(), 1u);
    // Seat 1 holds the cube now, but at 4 a redouble would reach the match length.
    t.Receive(2, Msg(T::Roll));
    PlayTurn(t, 2);
    ASSERT_EQ(t.SeatOnTurn(), 1);
    EXPECT_EQ(t.CubeHolder(), 1);
    EXPECT_TRUE(t.Receive(1, Msg(T::Double)).empty());
    EXPECT_FALSE(t.Over());
}

TEST(TGammonTable, ResignationOffers) {
    TGammonTable t(3, 9);
    t.Start();
    // Refused: the offer goes back as refused and the game goes on.
    ASSERT_EQ(t.Receive(1, Msg(T::Resign, {3})), (TOutList{{2, Msg(T::Resign, {3})}}));
    EXPECT_TRUE(t.Receive(1, Msg(T::Resign, {1})).empty());   // one offer at a time
    EXPECT_TRUE(t.Receive(2, Msg(T::Won, {1})).empty());      // not the kind offered
    EXPECT_EQ(t.Receive(2, Msg(T::ResignRefused)), (TOutList{{1, Msg(T::ResignRefused)}}));
    EXPECT_TRUE(t.Receive(2, Msg(T::Won, {3})).empty());
    EXPECT_EQ(t.RoundsWon(2), 0);
    // A kind out of range is not an offer.
    EXPECT_TRUE(t.Receive(1, Msg(T::Resign, {4})).empty());
    EXPECT_TRUE(t.Receive(1, Msg(T::Resign, {0})).empty());
    // Accepted: a backgammon ends the match to 3.
    ASSERT_EQ(t.Receive(1, Msg(T::Resign, {3})).size(), 1u);
    const TOutList end = t.Receive(2, Msg(T::Won, {3}));
    EXPECT_EQ(end, (TOutList{{1, Msg(T::Lost, {3})}, {0, Msg(T::Closed)}}));
    EXPECT_TRUE(t.Over());
    EXPECT_EQ(t.RoundsWon(2), 3);

    // The computer seat takes every offer at once.
    TGammonTable c(5, 9);
    c.SetComputer(2, true);
    c.Start();
    EXPECT_EQ(c.Receive(1, Msg(T::Resign, {2})), (TOutList{{1, Msg(T::Lost, {2})}}));
    EXPECT_EQ(c.RoundsWon(2), 2);
    EXPECT_EQ(c.Games(), 2);
}

TEST(TGammonTable, ChatAndLeaving) {
    TGammonTable t(3, 2);
    t.SetName(1, "Anna");
    t.Start();
    const TOutList chat = t.Receive(1, "\x08hello\x01"s);
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].Seat, 0);
    EXPECT_NE(chat[0].Payload.find("Anna: hello"), std::string::npos);
    EXPECT_EQ(t.Receive(2, Msg(T::Leave)), (TOutList{{1, Msg(T::Closed)}}));
    EXPECT_TRUE(t.Over());
    EXPECT_TRUE(t.Receive(1, Msg(T::Opening)).empty());
}

TEST(TGammonTable, TheOtherSeatsRollsAndMovesArePaced) {
    struct TCase {
        std::string Payload;
        bool Paced;
    };
    const TCase cases[] = {
        {Msg(T::Roll, {2, 3, 4}), true},   {Msg(T::Roll, {1, 3, 4}), false}, {Msg(T::Opening, {2, 5}), true},
        {Msg(T::Opening, {1, 5}), false},  {Msg(T::Move, {13, 4}), true},    {Msg(T::TurnOver), true},
        {Msg(T::Lost, {1}), true},         {Msg(T::Ready, {1}), false},      {Msg(T::Closed), false},
    };
    for (const TCase& c : cases) EXPECT_EQ(TGammonTable::Paced(c.Payload, 1), c.Paced) << Byte(c.Payload, 0);
}

}  // namespace

}  // namespace gammon_table_test
