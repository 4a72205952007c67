#include "games/board/QuadrelTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quadrel_table_test {

using namespace QuadrelModel;
using TOutList = TGameTable::TOutList;

namespace {

std::uint8_t CodeOf(const std::string& payload) { return payload.empty() ? 0 : static_cast<std::uint8_t>(payload[0]); }

std::vector<std::string> To(const TOutList& out, std::int32_t seat, std::uint8_t code) {
    std::vector<std::string> got;
    for (const TGameTable::TOut& o : out)
        if ((o.Seat == seat || o.Seat == 0) && CodeOf(o.Payload) == code) got.push_back(o.Payload);
    return got;
}

// A person's client as the table sees it: the own well played by the rules, each piece put
// where ChoosePlacement (or, when careless, the first place) puts it, the opponent's well
// drawn from what the table relays, and what a result asks for.
class TClient {
public:
    TClient(TQuadrelTable& table, std::int32_t seat, std::int32_t seed, bool careless)
        : table_(table), seat_(seat), careless_(careless), well_(pieces_, garbage_) {
        Reseed(seed);
        well_.Hooks.Send = [this](const std::string& p) {
            if (CodeOf(p) == NewPieceCode) fresh_ = true;
            if (CodeOf(p) == FirstNext) ownFirst.push_back(static_cast<std::uint8_t>(p[1]) - 1);
            outbox_.push_back(p);
        };
    }

    void Take(const TOutList& out) {
        for (const TGameTable::TOut& o : out)
            if (o.Seat == 0 || o.Seat == seat_) inbox_.push_back(o.Payload);
    }
    // Hands the table what the well sent, and handles what came back, until both are quiet.
    void Exchange() {
        while (!outbox_.empty() || !inbox_.empty()) {
            while (!outbox_.empty()) {
                const std::string p = outbox_.front();
                outbox_.erase(outbox_.begin());
                Take(table_.Receive(seat_, p));
            }
            if (!inbox_.empty()) {
                const std::string p = inbox_.front();
                inbox_.erase(inbox_.begin());
                Handle(p);
            }
        }
    }
    void Handle(const std::string& p) {
        ++received[CodeOf(p)];
        switch (CodeOf(p)) {
            case Ready:
                opponent.Clear();
                well_.Start(true);
                well_.SetRunning(true);
                ++games;
                break;
            case AddGarbage:
                if (!well_.Stopped) well_.Garbage();
                break;
            case LevelUpCode:
                well_.LevelUp();
                break;
            case Won:
            case Defeated: {
                well_.Halt();
                results.push_back(p);
                const std::string seed = p.substr(4, p.find('\x01', 4) - 4);
                Reseed(std::stoi(seed));
                outbox_.push_back(Bytes(Ready, {2}));
                break;
            }
            case Lost:
                closed = true;
                break;
            default:
                if (CodeOf(p) == FirstNext) otherFirst.push_back(static_cast<std::uint8_t>(p[1]) - 1);
                if (CodeOf(p) >= NewPieceCode && CodeOf(p) <= WeightLanded) {
                    EXPECT_TRUE(opponent.Apply(p)) << int(CodeOf(p));
                }
                break;
        }
    }
    // One tick of the own well, and now and then a move towards the piece's place.
    void Tick(std::int32_t n) {
        if (well_.Stopped || well_.Current == kNone) return;
        well_.Tick();
        if (n % 4 != 0 || well_.Current == kNone) return;
        if (fresh_) {
            fresh_ = false;
            TWell stack = well_.Well;
            stack.Remove(well_.Current, well_.X, well_.Y);
            target_ = careless_ ? TPlacement{well_.Current, well_.X, 0} : ChoosePlacement(stack, well_.Current);
            turns_ = 0;
        }
        if (well_.Current != target_.Shape && turns_++ < 4)
            well_.Rotate();
        else if (well_.X != target_.X && turns_++ < 20)
            (void)well_.StepSideways(well_.X < target_.X ? 1 : -1);
        else
            well_.HardDrop();
    }
    const TOwnWell& Well() const { return well_; }

    TMirrorWell opponent;
    std::map<std::uint8_t, std::int32_t> received;
    std::vector<std::string> results;
    // Each game's first next piece: the own one, and the one the opponent's well drew.
    std::vector<std::int32_t> ownFirst, otherFirst;
    std::int32_t games = 0;
    bool closed = false;

private:
    void Reseed(std::int32_t seed) {
        pieces_.Init(seed, seed);
        garbage_.Init(seed, seed);
    }

    TQuadrelTable& table_;
    std::int32_t seat_;
    bool careless_;
    TRandom pieces_, garbage_;
    TOwnWell well_;
    std::vector<std::string> outbox_, inbox_;
    bool fresh_ = false;
    TPlacement target_;
    std::int32_t turns_ = 0;
};

std::string Differs(const TWell& a, const TWell& b) {
    for (std::int32_t y = 0; y < kRows; ++y)
        for (std::int32_t x = 0; x < kColumns; ++x)
            if (a.At(x, y) != b.At(x, y)) return std::to_string(x) + "," + std::to_string(y);
    return {};
}

}  // namespace

// Whole matches of a person against the computer seat, the person careful or careless, at
// each level: every game ends in a result both ways, the computer's well as the person
// draws it stays the table's own, each game's pieces come from the seed the result named,
// and the table closes once the match is decided and the result was seen.
TEST(TQuadrelTable, MatchesAgainstTheComputerSeatPlayToTheirEnd) {
    struct Case {
        std::int32_t seed, matchlength, level;
        bool careless;
    };
    std::map<std::uint8_t, std::int32_t> relayed;
    for (const Case c : {Case{1, 2, 3, false}, Case{7, 3, 1, true}, Case{42, 1, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " level " << c.level);
        TQuadrelTable table(c.matchlength, c.seed);
        table.SetName(1, "Tester");
        table.SetName(2, std::string(1, '\x02'));
        table.SetComputer(2, true);
        TClient person(table, 1, c.seed, c.careless);
        person.Take(table.Start());
        person.Take(table.Receive(1, Bytes(Ready, {c.level})));
        person.Exchange();
        EXPECT_EQ(table.Level(), c.level);
        for (std::int32_t tick = 1; tick < 400000 && !table.Over(); ++tick) {
            person.Tick(tick);
            person.Take(table.Advance(TQuadrelTable::TickMs));
            person.Exchange();
            if (tick % 50 == 0 && table.Playing() && person.opponent.Current != kNone) {
                const TOwnWell* computer = table.ComputerWell(2);
                ASSERT_NE(computer, nullptr);
                // The relayed position may lag one second behind; the stack may not.
                TWell shown = person.opponent.Well, own = computer->Well;
                shown.Remove(person.opponent.Current, person.opponent.X, person.opponent.Y);
                if (computer->Current != kNone) own.Remove(computer->Current, computer->X, computer->Y);
                ASSERT_EQ(Differs(shown, own), "") << "tick " << tick;
            }
        }
        ASSERT_TRUE(table.Over());
        EXPECT_TRUE(person.closed);
        EXPECT_EQ(std::max(table.RoundsWon(1), table.RoundsWon(2)), c.matchlength);
        EXPECT_EQ(table.Games(), table.RoundsWon(1) + table.RoundsWon(2));
        ASSERT_EQ(static_cast<std::int32_t>(person.results.size()), table.Games());
        std::int32_t own = 0, other = 0;
        for (const std::string& r : person.results) {
            (CodeOf(r) == Won ? own : other) += 1;
            EXPECT_EQ(static_cast<std::uint8_t>(r[1]), own + 1);
            EXPECT_EQ(static_cast<std::uint8_t>(r[2]), other + 1);
            EXPECT_EQ(static_cast<std::uint8_t>(r[3]), c.matchlength);
        }
        EXPECT_EQ(own, table.RoundsWon(1));
        EXPECT_EQ(person.games, table.Games());
        // The computer draws the person's pieces, from each result's seed.
        EXPECT_EQ(person.otherFirst, person.ownFirst);
        for (const auto& [code, n] : person.received) relayed[code] += n;
    }
    for (const std::uint8_t code : {NewPieceCode, FirstNext, Position, RowRemoved, GarbageRow, AddGarbage})
        EXPECT_GT(relayed[code], 0) << int(code);
}

TEST(TQuadrelTable, GarbageFollowsTheRowsOneLandingCleared) {
    struct Case {
        std::int32_t rows, garbage;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 4}}) {
        SCOPED_TRACE(c.rows);
        TQuadrelTable table(3, 1);
        (void)table.Start();
        TOutList out;
        for (std::int32_t r = 0; r < c.rows; ++r) {
            out = table.Receive(1, Bytes(RowRemoved, {26}));
            EXPECT_EQ(To(out, 2, RowRemoved).size(), 1u);
        }
        out = table.Receive(1, Bytes(NewPieceCode, {1, 7, 2}));
        EXPECT_EQ(To(out, 2, NewPieceCode).size(), 1u);
        EXPECT_EQ(static_cast<std::int32_t>(To(out, 2, AddGarbage).size()), c.garbage);
        EXPECT_TRUE(To(out, 1, AddGarbage).empty());
    }
}

TEST(TQuadrelTable, BothWellsLevelUpEveryTwentyRowsTheyClearTogether) {
    TQuadrelTable table(3, 1);
    (void)table.Start();
    std::int32_t levelUps = 0;
    for (std::int32_t n = 1; n <= 40; ++n) {
        const TOutList out = table.Receive(n % 2 + 1, Bytes(RowRemoved, {26}));
        const std::size_t toOne = To(out, 1, LevelUpCode).size(), toTwo = To(out, 2, LevelUpCode).size();
        EXPECT_EQ(toOne, toTwo);
        EXPECT_EQ(toOne, n % 20 == 0 ? 1u : 0u) << n;
        levelUps += static_cast<std::int32_t>(toOne);
    }
    EXPECT_EQ(levelUps, 2);
    EXPECT_EQ(table.Lines(), 40);
}

TEST(TQuadrelTable, ResultsNameTheGamesAndTheNextSeedAndWaitForEveryPerson) {
    TQuadrelTable table(2, 5);
    TOutList out = table.Start();
    EXPECT_EQ(To(out, 1, Ready).size(), 1u);
    EXPECT_EQ(To(out, 2, Ready).size(), 1u);
    out = table.Receive(2, Bytes(Lost));
    ASSERT_EQ(To(out, 1, Won).size(), 1u);
    ASSERT_EQ(To(out, 2, Defeated).size(), 1u);
    const std::string won = To(out, 1, Won)[0], lost = To(out, 2, Defeated)[0];
    EXPECT_EQ(won.substr(0, 4), Bytes(Won, {2, 1, 2}));
    EXPECT_EQ(lost.substr(0, 4), Bytes(Defeated, {1, 2, 2}));
    EXPECT_EQ(won.substr(4), std::to_string(table.Seed()) + '\x01');
    EXPECT_EQ(lost.substr(4), won.substr(4));
    // Between games the wells' messages go nowhere; the next game waits for both.
    EXPECT_TRUE(table.Receive(1, Bytes(NewPieceCode, {1, 7, 2})).empty());
    EXPECT_TRUE(To(table.Receive(1, Bytes(Ready, {1})), 1, Ready).empty());
    out = table.Receive(2, Bytes(Ready, {1}));
    EXPECT_EQ(To(out, 1, Ready).size(), 1u);
    // The second win decides the match; the table closes once both saw the result.
    out = table.Receive(2, Bytes(Lost));
    EXPECT_EQ(To(out, 1, Won)[0].substr(0, 4), Bytes(Won, {3, 1, 2}));
    EXPECT_EQ(To(out, 2, Defeated)[0].substr(0, 4), Bytes(Defeated, {1, 3, 2}));
    EXPECT_FALSE(table.Over());
    EXPECT_TRUE(table.Receive(2, Bytes(Ready, {1})).empty());
    out = table.Receive(1, Bytes(Ready, {1}));
    EXPECT_EQ(To(out, 1, Lost).size(), 1u);
    EXPECT_EQ(To(out, 2, Lost).size(), 1u);
    EXPECT_TRUE(table.Over());
    EXPECT_EQ(table.RoundsWon(1), 2);
    EXPECT_TRUE(table.Receive(1, Bytes(Ready, {1})).empty());
}

TEST(TQuadrelTable, PausesAreRelayedAndEndOnceBothAreReadyOrAfterTwoMinutes) {
    TQuadrelTable table(3, 1);
    (void)table.Start();
    // A resume while nobody paused is dropped, as is a pause without its number.
    EXPECT_TRUE(table.Receive(1, Bytes(Pause)).empty());
    EXPECT_TRUE(table.Receive(1, Bytes(PauseReady, {2})).empty());
    TOutList out = table.Receive(1, Bytes(Pause, {2}));
    EXPECT_EQ(To(out, 2, Pause), (std::vector<std::string>{Bytes(Pause, {2})}));
    EXPECT_TRUE(table.Paused());
    EXPECT_TRUE(table.Receive(2, Bytes(Pause, {2})).empty());
    out = table.Receive(1, Bytes(PauseReady, {1}));
    EXPECT_EQ(To(out, 2, PauseReady), (std::vector<std::string>{Bytes(PauseReady, {1})}));
    EXPECT_TRUE(table.Paused());
    out = table.Receive(2, Bytes(PauseReady, {1}));
    EXPECT_EQ(To(out, 1, PauseReady).back(), Bytes(PauseReady, {2}));
    EXPECT_FALSE(table.Paused());
    // The second pause runs out on the table's clock.
    (void)table.Receive(1, Bytes(Pause, {2}));
    for (std::int32_t ms = 0; ms + 10000 < TQuadrelTable::PauseMs; ms += 10000) {
        ASSERT_TRUE(table.Advance(10000).empty()) << ms;
    }
    out = table.Advance(10000);
    EXPECT_EQ(To(out, 2, PauseReady), (std::vector<std::string>{Bytes(PauseReady, {2})}));
    // A seat resumes its third pause itself; a fourth is not taken.
    (void)table.Receive(1, Bytes(Pause, {2}));
    out = table.Receive(1, Bytes(PauseReady, {2}));
    EXPECT_EQ(To(out, 2, PauseReady).size(), 1u);
    EXPECT_TRUE(table.Receive(1, Bytes(Pause, {2})).empty());
    EXPECT_FALSE(table.Paused());
    EXPECT_EQ(To(table.Receive(2, Bytes(Pause, {2})), 1, Pause).size(), 1u);
}

TEST(TQuadrelTable, AComputerSeatIsReadyAtOnceAndStandsStillWhilePaused) {
    TQuadrelTable table(3, 1);
    table.SetComputer(2, true);
    (void)table.Start();
    (void)table.Advance(3000);
    const std::int32_t y = table.ComputerWell(2)->Y;
    const TOutList out = table.Receive(1, Bytes(Pause, {2}));
    EXPECT_EQ(To(out, 1, PauseReady), (std::vector<std::string>{Bytes(PauseReady, {1})}));
    (void)table.Advance(5000);
    EXPECT_EQ(table.ComputerWell(2)->Y, y);
    EXPECT_EQ(To(table.Receive(1, Bytes(PauseReady, {1})), 1, PauseReady).back(), Bytes(PauseReady, {2}));
    EXPECT_FALSE(table.Paused());
}

TEST(TQuadrelTable, TheComputerPlaysFasterAtAHigherLevel) {
    std::map<std::int32_t, std::size_t> pieces;
    for (const std::int32_t level : {1, 3}) {
        TQuadrelTable table(3, 9);
        table.SetComputer(2, true);
        (void)table.Start();
        (void)table.Receive(1, Bytes(Ready, {static_cast<std::int32_t>(level)}));
        for (int s = 0; s < 30; ++s) pieces[level] += To(table.Advance(1000), 1, NewPieceCode).size();
    }
    EXPECT_GT(pieces[3], pieces[1] * 2);
    EXPECT_GT(pieces[1], 0u);
}

TEST(TQuadrelTable, LeavingClosesTheTable) {
    // Against the computer the table just ends.
    TQuadrelTable alone(3, 1);
    alone.SetComputer(2, true);
    (void)alone.Start();
    EXPECT_TRUE(alone.Receive(1, Bytes(Leave)).empty());
    EXPECT_TRUE(alone.Over());
    EXPECT_TRUE(alone.Advance(1000).empty());
    // Between two persons the other one is told.
    TQuadrelTable two(3, 1);
    (void)two.Start();
    const TOutList out = two.Receive(2, Bytes(Leave));
    EXPECT_EQ(To(out, 1, Lost).size(), 1u);
    EXPECT_TRUE(To(out, 2, Lost).empty());
    EXPECT_TRUE(two.Over());
}

TEST(TQuadrelTable, DropsWhatNoSeatMaySend) {
    TQuadrelTable table(3, 1);
    table.SetComputer(2, true);
    // Nothing before the start.
    EXPECT_TRUE(table.Receive(1, Bytes(RowRemoved, {26})).empty());
    EXPECT_TRUE(table.Advance(1000).empty());
    (void)table.Start();
    const std::string refused[] = {"", Bytes(AddGarbage), Bytes(LevelUpCode), Bytes(Won, {1, 1, 1}), Bytes(9),
                                   Bytes(PauseReady, {7}), Bytes(Pause)};
    for (const std::string& p : refused) {
        SCOPED_TRACE(testing::PrintToString(p));
        EXPECT_TRUE(table.Receive(1, p).empty());
    }
    // Not from a computer seat nor from a seat that is not there.
    for (const std::int32_t seat : {2, 0, 3, -1}) EXPECT_TRUE(table.Receive(seat, Bytes(Lost)).empty()) << seat;
    EXPECT_TRUE(table.Playing());
    // The computer seat's well is the table's own: a game it loses ends like any.
    EXPECT_EQ(table.Games(), 0);
}

}  // namespace quadrel_table_test
