// RovantBingo's window on the demo data: its init and round's start, the spins with their
// scores, marking by the pointer with the score table, sounds and the golden dot, hovering,
// the reels' symbols, the round's end, odd messages, and rounds played against its hall.
#include "core/Exception.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/cards/RovantBingo.h"
#include "games/cards/RovantBingoTable.h"
#include "gfx/Components.h"
#include "tests/games/cards/HallFixture.h"
#include "tests/games/cards/HallOddMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rovant_bingo_test {
namespace {

using test::HallFields;
using test::HallMsg;
using test::HallRoundEnd;
using namespace RovantBingoModel;
namespace odd = test::odd;

const std::string kPoints = "5,10,100,350,750,600,1000";

std::string Init(std::uint8_t spins, const std::string& points = kPoints, std::uint8_t phase = 1) {
    return HallMsg(233, std::string(1, static_cast<char>(spins)) + points + "\x08" "\x05" + static_cast<char>(phase) +
                            "0030" + HallFields({"0", "0", "0"}));
}
std::string RoundStart(std::uint8_t pattern, bool bought = true, const std::string& time = "0130") {
    return HallMsg(237, std::string(1, static_cast<char>(pattern)) + (bought ? '\x01' : '\0') + time);
}
std::string Scores() { return HallMsg(239, std::string(1, '\0') + "0030" + HallFields({"0", "0", "0"})); }

class RovantBingo : public test::HallWindow<TRovantBingo> {
protected:
    // In the hall, waiting, with Spins a round.
    TRovantBingo* EnterWaiting(std::uint8_t spins = 30) {
        TRovantBingo* g = Enter();
        Feed(Init(spins));
        return g;
    }
    // Every reel draw (a draw of 16 or 17) takes the next of Reels in turn; any other draw is
    // 0: the cards come out alike, column j holding 15(j-1)+1 .. 15(j-1)+5 from the top down,
    // and the golden dot goes to the first unmarked cell.
    void Script(std::vector<std::int32_t> reels) {
        game->Board.Random = [reels, k = std::size_t(0)](std::int32_t n) mutable {
            if (n != 16 && n != 17) return 0;
            return reels[k++ % reels.size()];
        };
    }
    // The reels stop, 1.2 s after they started (the clock moves in steps of 10 ms); the next
    // spin may follow at once.
    void SpinOut() {
        ASSERT_TRUE(game->Spinning());
        const std::int32_t used = game->Board.SpinsUsed();
        std::int32_t ms = 0;
        for (; game->Spinning() && game->Board.SpinsUsed() == used && ms < 2000; ms += 10) Tick(10);
        EXPECT_GE(ms, TRovantBingo::SpinMs);
        EXPECT_LE(ms, TRovantBingo::SpinMs + 10);
    }
    // Waiting with 30 spins a round, then a round of pattern 1 bought, its first spin out on
    // Reels.
    TRovantBingo* FirstSpunOn(std::vector<std::int32_t> reels) {
        TRovantBingo* g = EnterWaiting();
        Script(std::move(reels));
        Feed(RoundStart(1));
        SpinOut();
        return g;
    }
    void ClickCell(const TPlace& p) {
        const TRect& r = game->CellView(p).Rect;
        ClickAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void MoveToCell(const TPlace& p) {
        const TRect& r = game->CellView(p).Rect;
        MoveTo((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    std::string Value(std::int32_t row) const { return game->ScoreLine(row).Value->Text(); }
};

// Reels that match no card's number (v 10: 15(j-1)+11).
const std::vector<std::int32_t> kBlank{10};

TEST_F(RovantBingo, TheInitsSpinsAndPointsAndTheRoundsPattern) {
    TRovantBingo* g = Enter();
    Feed(Init(12, "7,12"));
    EXPECT_EQ(g->State(), THallGame::Waiting);
    EXPECT_EQ(g->Board.SpinsPerRound, 12);
    const std::vector<std::string> labels{"0 x 7", "0 x 12", "0 x 100", "0 x 350", "0 x 750", "0 x 600", "0 x 1000", "0 p."};
    for (std::int32_t row = 1; row <= ScoreRows; ++row) EXPECT_EQ(Value(row), labels[static_cast<std::size_t>(row - 1)]) << row;
    EXPECT_EQ(g->ScoreLine(1).Label->Text(), "Marks");
    EXPECT_EQ(g->ScoreLine(8).Label->Text(), "Total");
    EXPECT_GT(g->ScoreLine(8).Label->Top(), g->ScoreLine(7).Label->Top() + (g->ScoreLine(7).Label->Top() - g->ScoreLine(6).Label->Top()));
    // Nothing of the board shows before a round is bought.
    EXPECT_FALSE(g->CellView({1, 1, 1}).Number->Visible());
    EXPECT_FALSE(g->PatternCell(1, 1)->Visible());

    Feed(RoundStart(11));
    EXPECT_EQ(g->State(), THallGame::Running);
    EXPECT_TRUE(g->Spinning());
    EXPECT_EQ(g->Board.Pattern(), 11);
    EXPECT_TRUE(g->PatternCell(1, 5)->Visible());
    EXPECT_FALSE(g->PatternCell(5, 1)->Visible());
    EXPECT_TRUE(g->CellView({2, 1, 5}).Highlight->Visible());
    EXPECT_FALSE(g->CellView({2, 5, 1}).Highlight->Visible());
    EXPECT_EQ(g->SpinCount->Text(), "Spins left: 11");
    EXPECT_EQ(g->CellView({3, 2, 4}).Number->Text(), std::to_string(g->Board.Cell(3, 2, 4).Number));
    EXPECT_TRUE(boxes.empty());

}

// A round's start names a pattern of the 42, and an init's settings end with the byte 8 and
// come with a common part that can be read: anything else ends the stay at once, with one
// box and one leave, and the board keeps the spins and points it had.
TEST_F(RovantBingo, ABadInitOrPatternEndsTheStayAtOnce) {
    struct Case {
        const char* name;
        bool waiting;
        std::string bad;
    };
    const Case cases[] = {
        {"pattern 0", true, RoundStart(0)},
        {"pattern 43", true, RoundStart(43)},
        {"pattern 255", true, RoundStart(255)},
        {"no pattern", true, HallMsg(237, std::string("\x01") + "0130")},
        {"settings without their byte 8", false, HallMsg(233, std::string("\x0C") + "7,12")},
        {"settings before a phase of none", false, Init(12, "7,12", 4)},
        {"settings before a time cut short", false, HallMsg(233, std::string("\x0C") + "7,12\x08" "\x05\x01" "00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        TRovantBingo* g = c.waiting ? EnterWaiting(30) : Enter();
        (void)TakeSent();
        // The board as the box finds it, while the game still stands.
        std::int32_t spins = -1, points = -1;
        bool spinning = true;
        OnBox = [&] {
            spins = g->Board.SpinsPerRound;
            points = g->Board.Points(1);
            spinning = g->Spinning();
        };
        Armed();
        EXPECT_THROW(g->ReceiveGameMessage(c.bad), Exception);
        OnBox = nullptr;
        EXPECT_EQ(boxes, (std::vector<std::string>{"The hall no longer answers: you leave it."}));
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\x19"}));
        EXPECT_EQ(hall->ActiveGame, nullptr);
        EXPECT_EQ(spins, c.waiting ? 30 : 0);
        EXPECT_EQ(points, 5);
        EXPECT_FALSE(spinning);
    }
}

TEST_F(RovantBingo, SpinsCountDownWithAProgressScoreAfterEachAndOneFinal) {
    struct Case {
        std::uint8_t spins;
        std::vector<std::string> counts;  // the spins left as each spin stops
    };
    // A spins byte of 0 plays the one spin the round starts with.
    for (const Case& c : {Case{10, {"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}}, Case{0, {"0"}}}) {
        SCOPED_TRACE(int(c.spins));
        TRovantBingo* g = EnterWaiting(c.spins);
        Script(kBlank);
        Feed(RoundStart(1));
        (void)TakeSent();
        std::vector<std::string> counts;
        for (std::size_t spin = 0; spin < c.counts.size(); ++spin) {
            counts.push_back(g->SpinCount->Text().substr(std::string("Spins left: ").size()));
            SpinOut();
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_FALSE(g->Spinning()) << "no spin after the last";
        Tick(5000);
        std::vector<std::string> scores(c.counts.size() - 1, "\xF8" "0\x01");
        scores.push_back("\xF9" "0\x01");
        EXPECT_EQ(TakeSent(), scores);
        EXPECT_EQ(g->MessageText->Text(), "Your round is over. The others play on for");
        EXPECT_TRUE(g->MessageTimer->Visible());
        // The round's end has nothing more to send.
        Feed(HallRoundEnd());
        EXPECT_TRUE(TakeSent().empty());
        Feed(Scores());
        EXPECT_EQ(g->State(), THallGame::Waiting);
        g->LeaveGame();
    }
}

TEST_F(RovantBingo, MarksByThePointerScoreInTheTableWithTheLastSoundAndTheGoldenDot) {
    test::RecordedSounds sounds;
    // Pattern 10 holds columns 1 and 4 of row 1; reel row 1 shows the numbers of row 1.
    TRovantBingo* g = EnterWaiting(3);
    Script({0, 0, 0, 0, 0, 10, 10, 10, 10, 10});
    Feed(RoundStart(10));
    ASSERT_EQ(g->Board.GoldenDot(), (TPlace{1, 1, 1}));
    EXPECT_TRUE(g->StillDot->Visible() || g->AppearingDot->Visible());
    EXPECT_EQ(sounds.Asked("SpinStart.wav"), 1);
    SpinOut();
    EXPECT_EQ(sounds.Asked("SpinStop.wav"), 1);
    ASSERT_TRUE(g->InputActive);
    for (std::int32_t j = 1; j <= 5; ++j) EXPECT_EQ(g->ReelView(1, j).Number->Text(), std::to_string(15 * (j - 1) + 1));
    // The matches show their hint; the dot on one of them sparkles.
    EXPECT_EQ(g->CellView({3, 2, 1}).Mark->CurrentFrame(), FrameHint);
    EXPECT_TRUE(g->CellView({3, 2, 1}).Mark->Visible());
    EXPECT_FALSE(g->CellView({2, 2, 1}).Mark->Visible());
    EXPECT_TRUE(g->StillDot->Visible());
    EXPECT_TRUE(g->StillDot->IsAnimating());

    // The dot's cell first: two more spins and a line in the chat.
    ClickCell({1, 1, 1});
    EXPECT_EQ(g->SpinCount->Text(), "Spins left: 4");
    EXPECT_FALSE(g->StillDot->Visible());
    EXPECT_EQ(ChatRows().back(), "The golden dot: two more spins!");
    EXPECT_FALSE(g->CellView({1, 1, 1}).Number->Visible());
    EXPECT_EQ(g->CellView({1, 1, 1}).Mark->CurrentFrame(), FrameMarked);
    for (std::int32_t col = 2; col <= 5; ++col) ClickCell({1, col, 1});
    EXPECT_EQ(Value(1), "3 x 5");
    EXPECT_EQ(Value(2), "2 x 10");
    EXPECT_EQ(Value(3), "1 x 100");
    EXPECT_EQ(Value(8), "135 p.");
    EXPECT_EQ(sounds.Asked("Line2.wav"), 1);
    // A second click on a marked cell and a click off the cards do nothing.
    ClickCell({1, 5, 1});
    ClickAt(5, 5);
    EXPECT_EQ(Value(8), "135 p.");
    // The last matches (card 3's row) and the next spin comes with the score.
    (void)TakeSent();
    for (std::int32_t col = 1; col <= 5; ++col) ClickCell({3, col, 1});
    EXPECT_EQ(Value(8), "270 p.");
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\xF8" "270\x01"}));
    EXPECT_TRUE(g->Spinning());
    EXPECT_FALSE(g->InputActive);
    // The dot went for good with its mark: no dot this spin.
    EXPECT_FALSE(g->StillDot->Visible() || g->AppearingDot->Visible() || g->VanishingDot->Visible());
    EXPECT_EQ(g->SpinCount->Text(), "Spins left: 3");
    EXPECT_TRUE(boxes.empty());
}

// After every spin each cell that may be marked shows its frame, whatever reel allows it (a
// plain match, the wild, a column symbol); the others show none. The golden dot's cell
// sparkles instead.
TEST_F(RovantBingo, EveryMarkableCellIsFramedAfterEverySpin) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> reels;  // the ten reels' draws of this spin
    };
    const Case spins[] = {
        {"plain matches", {0, 10, 10, 10, 10, 10, 10, 10, 10, 1}},
        {"a wild", {15, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {"a column symbol", {10, 10, 16, 10, 10, 10, 10, 10, 10, 10}},
        {"plain matches again", {10, 2, 10, 10, 10, 10, 10, 10, 10, 2}},
    };
    TRovantBingo* g = EnterWaiting(10);
    std::vector<std::int32_t> reels;
    for (const Case& c : spins) reels.insert(reels.end(), c.reels.begin(), c.reels.end());
    Script(reels);
    Feed(RoundStart(1));
    for (const Case& c : spins) {
        SCOPED_TRACE(c.name);
        SpinOut();
        ASSERT_TRUE(g->InputActive);
        std::int32_t framed = 0;
        for (std::int32_t card = 1; card <= 4; ++card)
            for (std::int32_t col = 1; col <= 5; ++col)
                for (std::int32_t row = 1; row <= 5; ++row) {
                    const TCell& cell = g->Board.Cell(card, col, row);
                    const TRovantBingo::TCellView& view = g->CellView({card, col, row});
                    if (cell.Marked || cell.GoldenDot) continue;
                    SCOPED_TRACE(std::to_string(card) + "/" + std::to_string(col) + "/" + std::to_string(row));
                    EXPECT_TRUE(view.Number->Visible());
                    EXPECT_EQ(view.Mark->Visible(), cell.Markable);
                    if (cell.Markable) {
                        EXPECT_EQ(view.Mark->CurrentFrame(), FrameHint);
                        ++framed;
                    }
                }
        EXPECT_GT(framed, 0);
        // Every cell the reels allow is marked, up to the next spin.
        for (int guard = 0; guard < 200 && g->InputActive; ++guard)
            for (std::int32_t card = 1; card <= 4 && g->InputActive; ++card)
                for (std::int32_t col = 1; col <= 5 && g->InputActive; ++col)
                    for (std::int32_t row = 1; row <= 5 && g->InputActive; ++row)
                        if (g->Board.Cell(card, col, row).Markable) ClickCell({card, col, row});
        ASSERT_TRUE(g->Spinning());
    }
}

TEST_F(RovantBingo, HoverAndTheReelsSymbols) {
    test::RecordedSounds sounds;
    // A wild on reel 1 and a column symbol on reel 2 of row 1.
    TRovantBingo* g = FirstSpunOn({15, 16, 10, 10, 10, 10, 10, 10, 10, 10});
    ASSERT_TRUE(g->Board.WildSpin());
    TRovantBingo::TReelView& wild = g->ReelView(1, 1);
    TRovantBingo::TReelView& column = g->ReelView(1, 2);
    EXPECT_EQ(wild.Symbol->CurrentFrame(), 1);
    EXPECT_TRUE(wild.Symbol->Visible());
    EXPECT_FALSE(wild.Number->Visible());
    EXPECT_EQ(column.Symbol->CurrentFrame(), 3) << "a column symbol waits while the wild pays";
    EXPECT_TRUE(g->ReelView(1, 3).Number->Visible());

    // The wild wobbles a pixel up, down, down and up about its place: first after 10 to
    // 309 ms, then every 100 ms.
    const std::int32_t base = wild.BaseTop;
    std::int32_t waited = 0;
    while (wild.Symbol->Top() == base && waited < 400) {
        Tick(10);
        waited += 10;
    }
    EXPECT_GE(waited, 10);
    EXPECT_LE(waited, 320);
    std::vector<std::int32_t> tops{wild.Symbol->Top() - base};
    for (int i = 0; i < 4; ++i) {
        Tick(100);
        tops.push_back(wild.Symbol->Top() - base);
    }
    EXPECT_EQ(tops, (std::vector<std::int32_t>{-1, 0, 1, 0, -1}));

    // Over a markable cell its mark shows in place of the number, with the hover sound when
    // the cell is another than the last in any of card, column and row.
    struct Step {
        TPlace at;  // none: off the cards
        bool sound;
    };
    const Step steps[] = {{{1, 3, 3}, true}, {{1, 3, 3}, false}, {{1, 3, 4}, true}, {{1, 4, 4}, true},
                          {{3, 4, 4}, true}, {{}, false},        {{3, 4, 4}, true}};
    std::int32_t heard = 0;
    for (const Step& s : steps) {
        if (s.at)
            MoveToCell(s.at);
        else
            MoveTo(5, 5);
        heard += s.sound ? 1 : 0;
        EXPECT_EQ(sounds.Asked("RollOver.wav"), heard);
        EXPECT_EQ(g->Hovered(), s.at);
    }
    EXPECT_FALSE(g->CellView({3, 4, 4}).Number->Visible());
    EXPECT_EQ(g->CellView({3, 4, 4}).Mark->CurrentFrame(), FrameWild);
    MoveToCell({1, 3, 3});
    EXPECT_TRUE(g->CellView({3, 4, 4}).Number->Visible()) << "the cell left shows its number again";
    EXPECT_TRUE(g->CellView({3, 4, 4}).Mark->Visible()) << "and its frame";
    EXPECT_EQ(g->CellView({3, 4, 4}).Mark->CurrentFrame(), FrameHint);

    // The wild pays one mark: it stops wobbling and goes; the column symbol then pays one
    // mark in its column on card 1 or 3, and goes too.
    ClickCell({1, 3, 3});
    EXPECT_FALSE(wild.Symbol->Visible());
    EXPECT_EQ(wild.Symbol->Top(), base);
    EXPECT_FALSE(wild.Wobble->GetEnabled());
    EXPECT_EQ(column.Symbol->CurrentFrame(), 2);
    MoveToCell({3, 2, 5});
    EXPECT_EQ(g->CellView({3, 2, 5}).Mark->CurrentFrame(), FrameColumn);
    ClickCell({3, 2, 5});
    EXPECT_FALSE(column.Symbol->Visible());
    EXPECT_TRUE(g->Spinning()) << "nothing left to mark";
}

TEST_F(RovantBingo, TheRoundsEndOrALeaveMidSpinStopsTheBoard) {
    test::RecordedSounds sounds;
    TRovantBingo* g = FirstSpunOn({15, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    ASSERT_TRUE(g->ReelView(1, 1).Wobble->GetEnabled());
    ClickCell({2, 2, 2});
    ASSERT_TRUE(g->Spinning());
    Tick(500);
    (void)TakeSent();
    const std::int32_t stops = sounds.Asked("SpinStop.wav");
    Feed(HallRoundEnd());
    EXPECT_FALSE(g->Spinning());
    EXPECT_EQ(sounds.Asked("SpinStop.wav"), stops) << "the round's end stops the reels silently";
    EXPECT_FALSE(g->InputActive);
    for (std::int32_t r = 1; r <= 2; ++r)
        for (std::int32_t j = 1; j <= 5; ++j) {
            EXPECT_FALSE(g->ReelView(r, j).Motion->Running());
            EXPECT_FALSE(g->ReelView(r, j).Wobble->GetEnabled());
        }
    EXPECT_FALSE(g->StillDot->Visible() || g->AppearingDot->Visible() || g->VanishingDot->Visible());
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\xF9" + std::to_string(g->Board.Score()) + "\x01"}));
    Tick(3000);
    EXPECT_TRUE(TakeSent().empty());
    // A round I did not buy leaves the board as it was.
    Feed(Scores());
    Feed(RoundStart(2, false));
    EXPECT_FALSE(g->Spinning());
    EXPECT_EQ(g->Board.Pattern(), 1);
    // Leaving mid-spin.
    g->LeaveGame();
    TRovantBingo* h = EnterWaiting();
    Feed(RoundStart(5));
    Tick(300);
    ASSERT_TRUE(h->Spinning());
    h->LeaveGame();
    Tick(3000);
    EXPECT_EQ(hall->ActiveGame, nullptr);
}

TEST_F(RovantBingo, ARoundPlayedAgainstTheHallsTable) {
    TRovantBingo* g = Enter("Anna", 5);
    TRovantBingoTable table(5, {3, 90, 1000, 4000});
    table.Spins = 12;
    table.AddBystander("Bob", 0);
    table.AddBystander("Cid", 1);
    Connect(table);
    ASSERT_EQ(g->State(), THallGame::Waiting);
    EXPECT_EQ(g->Board.SpinsPerRound, 12);
    Click(g->BuyButton);
    Deliver();
    Run(3000);
    ASSERT_EQ(g->State(), THallGame::Running);
    EXPECT_EQ(g->Board.Pattern(), table.Pattern());
    // I mark whatever the reels allow as soon as they stop.
    for (int t = 0; t < 9000 && !g->Board.Finished(); ++t) {
        Run(10);
        for (std::int32_t c = 1; c <= 4 && g->InputActive; ++c)
            for (std::int32_t col = 1; col <= 5 && g->InputActive; ++col)
                for (std::int32_t row = 1; row <= 5 && g->InputActive; ++row) {
                    const TCell& cell = g->Board.Cell(c, col, row);
                    if (!cell.Marked && cell.Markable) ClickCell({c, col, row});
                }
    }
    ASSERT_TRUE(g->Board.Finished());
    ASSERT_EQ(g->State(), THallGame::Running) << "my spins ran out before the clock";
    EXPECT_GT(g->Board.Score(), 0);
    Deliver();
    EXPECT_TRUE(table.FinalReceived());
    EXPECT_EQ(table.UserScore(), g->Board.Score());
    EXPECT_EQ(TakeSent(THallGame::Progress).size(), static_cast<std::size_t>(g->Board.SpinsUsed() - 1));
    for (int t = 0; t < 1200 && g->State() != THallGame::Waiting; ++t) Run(100);
    ASSERT_EQ(g->State(), THallGame::Waiting) << "the scores came";
    EXPECT_TRUE(g->OwnName->Visible());
    EXPECT_EQ(TakeSent(THallGame::Final).size(), 0u) << "the final score went once, before the round's end";
    EXPECT_TRUE(boxes.empty());
    g->LeaveGame();
    EXPECT_TRUE(table.Over());
}

// The demo's hall gives a round as many spins as a person plays in its time: marking a cell
// the reels allow every second and a half, the user spins all of them before the clock runs
// out.
TEST_F(RovantBingo, TheHallsSpinsFitItsRoundAtAPersonsPace) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TRovantBingo* g = Enter("Anna", seed);
        TRovantBingoTable table(seed);
        Connect(table);
        Click(g->BuyButton);
        Deliver();
        for (int t = 0; t < 600 && g->State() != THallGame::Running; ++t) Run(100);
        ASSERT_TRUE(g->Bought);
        std::int32_t sinceMark = 0;
        while (g->State() == THallGame::Running && !g->Board.Finished()) {
            Run(10);
            sinceMark += 10;
            if (!g->InputActive || sinceMark < 1500) continue;
            sinceMark = 0;
            bool marked = false;
            for (std::int32_t c = 1; c <= 4 && !marked; ++c)
                for (std::int32_t col = 1; col <= 5 && !marked; ++col)
                    for (std::int32_t row = 1; row <= 5 && !marked; ++row)
                        if (g->Board.Cell(c, col, row).Markable && !g->Board.Cell(c, col, row).Marked) {
                            ClickCell({c, col, row});
                            marked = true;
                        }
        }
        EXPECT_TRUE(g->Board.Finished()) << g->Board.SpinsUsed() << " of " << g->Board.SpinsAllowed() << " spins";
        EXPECT_EQ(g->State(), THallGame::Running) << "the round's clock ran out first";
        g->LeaveGame();
    }
}

// Odd messages, bingo's own parts among the frame's codes, in each state of the client and
// while the reels spin: no crash, the data errors reported, and a spin still comes after.
TEST_F(RovantBingo, OddMessagesInEveryStateAndMidSpinLeaveItPlaying) {
    const auto templates = [](odd::TRandom& r) {
        std::string points;
        for (std::int32_t i = odd::Below(r, 11); i > 0; --i) {
            points += std::to_string(odd::Below(r, 3) ? odd::Below(r, 2000) : -odd::Below(r, 9));
            if (odd::Below(r, 5) == 0) points += 'x';
            points += ',';
        }
        const char bought = odd::Below(r, 2) ? '\x01' : '\0';
        return std::vector<std::string>{
            HallMsg(233, std::string(1, static_cast<char>(odd::Below(r, 256))) + points + "\x08" "\x05" +
                             static_cast<char>(1 + odd::Below(r, 3)) + "0030" + HallFields({"0", "0", "0"})),
            HallMsg(237, std::string(1, static_cast<char>(odd::Below(r, 256))) + bought + "0100"),
            HallMsg(237, std::string(odd::Below(r, 3), '\x07') + bought + "0100"),
            HallMsg(236, std::string(1, bought) + "0020"),
            HallMsg(238),
            HallMsg(239, std::string(1, bought) + "0030" + HallFields({"2", "50", "20"})),
            HallMsg(241, "\x01" "Eve\x08" + std::to_string(odd::Below(r, 900))),
            HallMsg(243, "4,2"),
            HallMsg(246),
        };
    };
    constexpr std::int32_t kEdges[] = {0, 1, 8, 42, 43, ',', '-', '0', '9', 127, 128, 255};
    odd::TRandom r(20260613);
    const std::vector<std::string> stream =
        odd::Stream(r, templates, 300, {.FieldEdges = kEdges, .SpoilEdges = kEdges, .Fields = 3, .MaxTail = 10});
    std::int32_t dataErrors = 0, stays = 0;
    std::size_t at = 0;
    for (std::int32_t state = 0; at < stream.size(); state = (state + 1) % 4) {
        TRovantBingo* g = Enter();
        ++stays;
        if (state >= 1) Feed(Init(30));
        if (state >= 2) Feed(RoundStart(1 + state));
        if (state == 2) Tick(600);  // mid-spin
        if (state == 3) Feed(HallRoundEnd());
        // A stretch of the stream, until the stay ends.
        for (std::int32_t n = 0; n < 60 && at < stream.size() && hall->ActiveGame == g; ++n, ++at) {
            // A message of the wrong state ends the stay whatever its bytes (the frame's tests
            // see to that): most of them go on to the states that read them.
            if (test::RoundWrongState(stream[at], g->State()) && odd::Below(r, 16) != 0) continue;
            Armed();
            try {
                g->ReceiveGameMessage(stream[at]);
            } catch (const Exception&) {
                ++dataErrors;
            }
            if (n % 9 == 0) Tick(10 * odd::Below(r, 40));
        }
        if (hall->ActiveGame == g) g->LeaveGame();
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(dataErrors, 0);
    EXPECT_GT(stays, 4);
    // A round still spins and stops.
    TRovantBingo* g = EnterWaiting();
    Feed(RoundStart(42));
    SpinOut();
    EXPECT_NE(g->Board.Reel(2, 5).Value, 0);
    EXPECT_TRUE(g->InputActive || g->Spinning() || g->Board.Finished());
}

}  // namespace
}  // namespace rovant_bingo_test
