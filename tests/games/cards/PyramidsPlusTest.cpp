// PyramidsPlus' window on the demo data: the round's deal from the hall's list, lists that are
// no deal, plays onto the suits' jokers, cleared boards asking for the next and the hall's new
// boards (dealt in every state of the client, played only in the user's round), the round's
// end, and a round against its hall with its boards answered.
#include "core/Exception.h"
#include "games/cards/PyramidsPlus.h"
#include "games/cards/PyramidsTable.h"
#include "tests/games/cards/PyramidsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace pyramids_plus_test {
namespace {

using test::HallFields;
using test::HallMsg;
using namespace PyramidsModel;

std::string Init(std::uint8_t phase = 1) {
    return HallMsg(233, std::string("\x05") + static_cast<char>(phase) + "0030" + HallFields({"0", "0", "0"}));
}
std::string Bytes(const std::vector<std::int32_t>& cards) {
    std::string out;
    for (const std::int32_t c : cards) out += static_cast<char>(c);
    return out;
}
std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to) {
    std::vector<std::int32_t> v;
    for (std::int32_t c = from; from <= to ? c <= to : c >= to; c += from <= to ? 1 : -1) v.push_back(c);
    return v;
}
std::string RoundStart(const std::string& order, bool bought = true) {
    return HallMsg(237, order + (bought ? '\x01' : '\0') + "0130");
}
std::string NewBoard(const std::string& order) { return HallMsg(252, order); }

// The board places in the order they are played here: row 5 across, then row 4, ... row 1.
std::pair<std::int32_t, std::int32_t> PlayedAt(std::size_t k) {
    return {static_cast<std::int32_t>(k % 8) + 1, 5 - static_cast<std::int32_t>(k / 8)};
}
// A list that lays the 40 cards of Run so that they are played in that order, the rest after
// them (for a full deal: the stock 1..17, then the waste).
std::string Laid(const std::vector<std::int32_t>& run, const std::vector<std::int32_t>& rest) {
    std::vector<std::int32_t> board(40);
    for (std::size_t k = 0; k < run.size(); ++k) {
        const auto [j, i] = PlayedAt(k);
        board[static_cast<std::size_t>(8 * (i - 1) + j - 1)] = run[k];
    }
    board.insert(board.end(), rest.begin(), rest.end());
    return Bytes(board);
}

class PyramidsPlus : public test::SolitaireWindow<TPyramidsPlus> {
protected:
    TPyramidsPlus* Playing(const std::string& order) {
        TPyramidsPlus* g = Enter();
        Feed(Init());
        Feed(RoundStart(order));
        EXPECT_EQ(Settle(), 58);
        EXPECT_TRUE(g->InputActive);
        (void)TakeSent();
        return g;
    }
    void Play(std::int32_t j, std::int32_t i) {
        PressCard(game->Board.Place(j, i).Rect);
        ASSERT_TRUE(game->Flying()) << j << "," << i;
        Settle();
    }
    // Plays the 40 board places in the order Laid lays a run.
    void PlayRun() {
        for (std::size_t k = 0; k < 40; ++k) {
            const auto [j, i] = PlayedAt(k);
            Play(j, i);
        }
    }
};

// The ascending run: spades, hearts, clubs, the ace of diamonds; the stock the other
// diamonds and four jokers, the waste the plain joker 53.
const std::vector<std::int32_t> kRun = Range(1, 40);
std::vector<std::int32_t> Stock() {
    std::vector<std::int32_t> s = Range(41, 52);
    for (const std::int32_t c : {54, 55, 56, 57, 58}) s.push_back(c);
    return s;
}

TEST_F(PyramidsPlus, TheRoundsListIsDealtInItsOrder) {
    TPyramidsPlus* g = Playing(Bytes(Range(1, 58)));
    for (std::int32_t i = 1; i <= 5; ++i)
        for (std::int32_t j = 1; j <= 8; ++j) {
            const std::int32_t card = 8 * (i - 1) + j;
            EXPECT_EQ(g->Board.Place(j, i).Card, card);
            EXPECT_TRUE(g->CardPicture(card)->Visible());
            EXPECT_EQ(g->CardPicture(card)->ZOrder(), i);
            EXPECT_EQ(At(g->CardPicture(card)), g->Board.Place(j, i).Rect);
        }
    EXPECT_EQ(At(g->CardPicture(40)), (TRect{596, 280, 664, 372}));
    for (std::int32_t j = 1; j <= 17; ++j) {
        EXPECT_EQ(g->Board.StockCard(j), 40 + j);
        EXPECT_TRUE(g->StockBack(j)->Visible());
        EXPECT_FALSE(g->CardPicture(40 + j)->Visible());
    }
    EXPECT_EQ(g->Board.Waste(), 58);
    EXPECT_EQ(At(g->CardPicture(58)), (TRect{607, 524, 675, 616}));
    EXPECT_EQ(g->Board.BoardCounter(), 1);
    EXPECT_EQ(g->CurrentStreakText->Text(), "Streak: 0");
    EXPECT_EQ(sounds.Asked("NewRound.wav"), 1);
}

TEST_F(PyramidsPlus, AListThatIsNoDealEndsTheStayOrChangesNothing) {
    const std::string good = Bytes(Range(1, 58));
    std::string twice = good, zero = good, high = good;
    twice[10] = twice[11];
    zero[3] = '\0';
    high[57] = static_cast<char>(59);
    // A round's start with no deal ends the stay at once, nothing dealt.
    for (const std::string& bad : {good.substr(0, 57), good + '\x01', twice, zero, high, std::string()}) {
        SCOPED_TRACE(bad.size());
        boxes.clear();
        TPyramidsPlus* g = Enter();
        Feed(Init());
        bool dealing = true;
        OnBox = [&] { dealing = g->Dealing(); };
        Armed();
        EXPECT_THROW(g->ReceiveGameMessage(RoundStart(bad)), Exception);
        OnBox = nullptr;
        EXPECT_EQ(boxes, (std::vector<std::string>{"The hall no longer answers: you leave it."}));
        EXPECT_EQ(hall->ActiveGame, nullptr);
        EXPECT_FALSE(dealing);
    }
    boxes.clear();
    TPyramidsPlus* g = Enter();
    Feed(Init());
    Feed(RoundStart(good));
    EXPECT_EQ(g->State(), THallGame::Running);
    Settle();
    const std::int32_t top = g->Board.Place(1, 5).Card;
    // A new board that is no deal: the old one stays.
    for (const std::string& bad : {good.substr(1), twice, high}) {
        EXPECT_THROW(g->ReceiveGameMessage(NewBoard(bad)), Exception);
        EXPECT_FALSE(g->Dealing());
        EXPECT_EQ(g->Board.Place(1, 5).Card, top);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PyramidsPlus, ThreePlaysInARowOntoTheSuitsJokers) {
    // Row 5 holds the clubs 7..K and the ace of diamonds; the waste the spades' joker, the
    // stock's top the hearts' joker, then the diamonds' one.
    TPyramidsPlus* g = Playing(Bytes(Range(1, 58)));
    PressCard(g->Board.Place(8, 5).Rect);
    EXPECT_FALSE(g->Animating()) << "the ace of diamonds is no spade";
    ClickAt(640, 570);
    Settle();
    EXPECT_EQ(g->Board.Waste(), 57);
    PressCard(g->Board.Place(8, 5).Rect);
    EXPECT_FALSE(g->Animating());
    RightClickAt(300, 300);
    Settle();
    EXPECT_EQ(g->Board.Waste(), 56);
    Play(8, 5);
    EXPECT_EQ(g->Board.Waste(), 40);
    EXPECT_EQ(sounds.Asked("RollDown.wav"), 1);
    // The card above it opens: a press where both lie plays it only if it follows.
    EXPECT_TRUE(g->Board.Place(8, 4).Open);
    Play(7, 5);
    Play(6, 5);
    EXPECT_EQ(g->Board.Score(), 6);
    EXPECT_EQ(g->ScoreText->Text(), "Score: 6");
    EXPECT_EQ(g->BestStreakText->Text(), "Best streak: 3");
    // The round's end: the final without a bonus.
    Feed(HallMsg(238));
    EXPECT_EQ(TakeSent(THallGame::Final), (std::vector<std::string>{"\xF9" "6\x01"}));
}

TEST_F(PyramidsPlus, ClearedBoardsAskForTheNextAndTheHallsBoardIsDealtInItsOrder) {
    TPyramidsPlus* g = Playing(Laid(kRun, [] {
        std::vector<std::int32_t> rest = Stock();
        rest.push_back(53);
        return rest;
    }()));
    PlayRun();
    EXPECT_TRUE(g->Board.Cleared());
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\xFC\x02"}));
    EXPECT_EQ(g->Board.Score(), 40 * 41 / 2);
    // Nothing changes until the hall answers.
    Tick(500);
    EXPECT_FALSE(g->Animating());
    EXPECT_TRUE(g->InputActive);
    EXPECT_FALSE(g->FinalSent());
    // The hall's list of 58..1: the board from it in its order, without the waste (the ace of
    // diamonds) and the stock's cards.
    Feed(NewBoard(Bytes(Range(58, 1))));
    EXPECT_TRUE(g->Dealing());
    EXPECT_EQ(Settle(), 40);
    std::vector<std::int32_t> expected{53};
    for (std::int32_t c = 39; c >= 1; --c) expected.push_back(c);
    for (std::int32_t k = 1; k <= 40; ++k) {
        const std::int32_t j = (k - 1) % 8 + 1, i = (k - 1) / 8 + 1;
        EXPECT_EQ(g->Board.Place(j, i).Card, expected[static_cast<std::size_t>(k - 1)]) << k;
        EXPECT_TRUE(g->CardPicture(expected[static_cast<std::size_t>(k - 1)])->Visible());
    }
    EXPECT_EQ(g->Board.Waste(), 40);
    EXPECT_EQ(g->Board.StockCount(), 17);
    EXPECT_FALSE(g->CardPicture(41)->Visible());
    // A second run from the ace of diamonds: the 2 of spades up, the ace of spades, the joker.
    std::vector<std::int32_t> second = Range(2, 39);
    second.push_back(1);
    second.push_back(53);
    std::vector<std::int32_t> rest = Stock();
    rest.push_back(40);
    Feed(NewBoard(Laid(second, rest)));
    Settle();
    PlayRun();
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"\xFC\x03"}));
    EXPECT_EQ(g->Board.BoardCounter(), 3);
}

// A new board (252) is dealt in every state of the client; its cards play only while the user
// plays a round whose end check was not made, and no second final goes.
TEST_F(PyramidsPlus, ANewBoardIsDealtInEveryStateOfTheClient) {
    const std::string order = Bytes(Range(1, 58));
    const std::string other = Bytes(Range(58, 1));
    // Plays the open places it can, then draws, until the stock is out and nothing plays.
    const auto playOut = [this](TPyramidsPlus* g) {
        for (int guard = 0; guard < 200 && !g->FinalSent(); ++guard) {
            bool played = false;
            for (std::int32_t row = 5; row >= 1 && !played; --row)
                for (std::int32_t col = 1; col <= 8 && !played; ++col)
                    if (g->Board.Place(col, row).Open && g->Board.CanPlay(g->Board.Place(col, row).Card)) {
                        Play(col, row);
                        played = true;
                    }
            if (!played) {
                RightClickAt(300, 300);
                Settle();
            }
        }
    };
    struct Case {
        const char* name;
        std::function<TPyramidsPlus*()> into;
        bool plays;  // the user may play the new board's cards
    };
    const Case cases[] = {
        {"joined", [&] { return Enter(); }, false},
        {"waiting", [&] { TPyramidsPlus* g = Enter(); Feed(Init()); return g; }, false},
        {"a round the user does not play",
         [&] {
             TPyramidsPlus* g = Enter();
             Feed(Init());
             Feed(RoundStart(order, false));
             return g;
         },
         false},
        {"the user's round", [&] { return Playing(order); }, true},
        {"after the round's end",
         [&] {
             TPyramidsPlus* g = Playing(order);
             Feed(HallMsg(238));
             return g;
         },
         false},
        {"after the end check",
         [&] {
             TPyramidsPlus* g = Playing(order);
             playOut(g);
             return g;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPyramidsPlus* g = c.into();
        ASSERT_NE(g, nullptr);
        if (HasFatalFailure()) return;
        (void)TakeSent();
        // The board comes from the list without the waste's card and the stock's.
        std::vector<std::int32_t> board;
        for (std::int32_t card = 58; card >= 1; --card) {
            bool kept = card == g->Board.Waste();
            for (std::int32_t j = 1; j <= g->Board.StockCount(); ++j) kept = kept || g->Board.StockCard(j) == card;
            if (!kept) board.push_back(card);
        }
        Feed(NewBoard(other));
        EXPECT_TRUE(g->Dealing());
        Settle();
        for (std::int32_t i = 1; i <= 5; ++i)
            for (std::int32_t j = 1; j <= 8; ++j) {
                const std::int32_t card = board[static_cast<std::size_t>(8 * (i - 1) + j - 1)];
                EXPECT_EQ(g->Board.Place(j, i).Card, card) << j << "," << i;
                EXPECT_TRUE(g->CardPicture(card)->Visible()) << j << "," << i;
            }
        EXPECT_EQ(g->InputActive, c.plays);
        // A card of row 5 that plays onto the waste, pressed: it flies only in the user's round.
        for (std::int32_t j = 1; j <= 8; ++j)
            if (g->Board.CanPlay(g->Board.Place(j, 5).Card)) {
                PressCard(g->Board.Place(j, 5).Rect);
                EXPECT_EQ(g->Flying(), c.plays);
                break;
            }
        Settle();
        // The round's end sends the final only for a round whose end check was not made.
        if (g->State() == THallGame::Running) Feed(HallMsg(238));
        EXPECT_EQ(TakeSent(THallGame::Final).size(), c.plays ? 1u : 0u);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        g->LeaveGame();
        boxes.clear();
    }
}

TEST_F(PyramidsPlus, ANewBoardMidFlightOrMidDealLaysItAtOnce) {
    const std::string order = Bytes(Range(1, 58));
    TPyramidsPlus* g = Enter();
    Feed(Init());
    Feed(RoundStart(order));
    Steps(10);
    // Mid-deal: the rest of the old one shows, then the new one deals.
    Feed(NewBoard(Bytes(Range(58, 1))));
    EXPECT_TRUE(g->Dealing());
    EXPECT_EQ(g->DealPosition(), 1);
    EXPECT_EQ(Settle(), 40);
    EXPECT_EQ(g->Board.Place(1, 1).Card, 40);
    // Mid-flight: the card lies on the waste, the new board deals.
    // Row 5 holds the spades 8..A: the suits' jokers off the stock do not let them play, the
    // plain one does.
    std::int32_t j = 0, i = 5;
    while (!j && g->Board.StockCount() > 0) {
        RightClickAt(300, 300);
        Settle();
        for (std::int32_t col = 1; col <= 8 && !j; ++col)
            if (g->Board.CanPlay(g->Board.Place(col, 5).Card)) j = col;
    }
    ASSERT_EQ(g->Board.Waste(), 54);
    PressCard(g->Board.Place(j, i).Rect);
    Step();
    ASSERT_TRUE(g->Flying());
    const std::int32_t flying = g->Board.Waste();
    Feed(NewBoard(order));
    EXPECT_FALSE(g->Flying());
    EXPECT_EQ(At(g->CardPicture(flying)), (TRect{607, 524, 675, 616}));
    Settle();
    EXPECT_TRUE(g->InputActive);
    EXPECT_EQ(g->Board.Waste(), flying);
}

TEST_F(PyramidsPlus, ARoundAgainstItsHallWithItsBoardsToTheScores) {
    TPyramidsPlusTable table(5, {30, 60, 2000, 4000});
    table.AddBystander("Maja");
    TPyramidsPlus* g = Enter("Anna", 3);
    Connect(table);
    Click(g->BuyButton);
    Run(30000);
    ASSERT_EQ(g->State(), THallGame::Running);
    EXPECT_EQ(g->Board.Place(1, 1).Card, static_cast<std::uint8_t>(table.RoundOrder()[0]));
    // Every card that plays, else a draw; a cleared board waits for the hall's next.
    std::int32_t plays = 0;
    while (g->State() == THallGame::Running && !g->FinalSent()) {
        Run(10);
        if (!g->InputActive) continue;
        bool played = false;
        for (std::int32_t row = 5; row >= 1 && !played; --row)
            for (std::int32_t col = 1; col <= 8 && !played; ++col) {
                const auto& p = g->Board.Place(col, row);
                if (!p.Open || !g->Board.CanPlay(p.Card)) continue;
                PressCard(p.Rect);
                played = true;
                ++plays;
            }
        if (!played) RightClickAt(300, 300);
        ASSERT_TRUE(g->Animating() || g->FinalSent() || g->Board.Cleared());
    }
    EXPECT_GT(plays, 0);
    Run(100);
    EXPECT_TRUE(table.FinalReceived());
    EXPECT_EQ(table.UserScore(), g->Board.Score());
    EXPECT_EQ(table.BoardsCleared(), g->Board.BoardCounter() - 1);
    Run(62100);
    EXPECT_EQ(g->State(), THallGame::Waiting);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace pyramids_plus_test
