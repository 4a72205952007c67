/*
 * Plays TSuperLudo's window through the LudoWindowOf fixture. Each test feeds server messages,
 * rolls, presses pieces and advances a test clock, then reads what the window shows and what it
 * sent. The seat's own client spins the wheel, shows help panels and runs the bonus clock, sending
 * WheelSpun, HelpShown, LuckApplied, BonusStarted and Turn in a fixed order. For other seats, and
 * when watching, it only replays those messages. Timing rests on G::WheelMs per wheel step and
 * G::BonusSeconds of bonus.
 */
#include "games/board/SuperLudo.h"

#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "tests/games/board/LudoWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace super_ludo_test {

using namespace SuperLudoModel;
using G = TSuperLudo;
using LudoModel::TTurn;

namespace {

using test::board::Msg;
using Sent = std::vector<std::string>;

// Adds helpers for the wheel and the help panel to the shared Ludo window fixture.
class SuperLudoWindow : public test::LudoWindowOf<TSuperLudo> {
protected:
    // Queues what the next wheel draw gives, so a spin's result is known to the test.
    void WheelNext(std::int32_t outcome) { Draws(kWheelOutcomes, outcome); }
    bool PanelShows(std::int32_t n) const {
        // A panel counts as showing only when both panel and icon are up, on the icon frame
        // numbered like the help texts.
        return game->HelpPanel->IsShowing() && game->HelpIcons->IsShowing() && game->HelpIcons->CurrentFrame() == n;
    }
    bool PanelHidden() const {
        // Hidden means the panel, the icon and the luck text are all down.
        return !game->HelpPanel->IsShowing() && !game->HelpIcons->IsShowing() && !game->LuckText->IsShowing();
    }
};

TEST_F(SuperLudoWindow, TheScreenStartsWithItsEventsHiddenAndItsSymbolsWaiting) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    EXPECT_TRUE(PanelHidden());
    EXPECT_FALSE(game->Background->IsShowing());
    EXPECT_FALSE(game->Timebox->IsShowing());
    EXPECT_FALSE(game->BonusRunning());
    EXPECT_FALSE(game->Chat->SymbolButton()->Enabled());
    EXPECT_EQ(game->Seat(2)->Colour, 3);
    // 228 is four pieces of 57 steps: one out onto the start square, 50 round the ring, one into
    // the column and five up it to home.
    EXPECT_EQ(game->Seat(1)->StepsLabel->Text(), "Steps left: 228");
    EXPECT_EQ(game->Chat->Setup().DumpFile, "SuperLudo.txt");
    // HelpTexts is 0-based, so text n sits at n - 1; every one of the kHelpTexts is filled, and
    // the icon strip has a frame for each.
    for (std::int32_t n = 1; n <= kHelpTexts; ++n) EXPECT_FALSE(game->HelpTexts[std::size_t(n - 1)].empty()) << n;
    EXPECT_EQ(game->HelpIcons->FrameCount(), kHelpTexts);
    // The luck squares know each seat's way on to its entry square.
    EXPECT_EQ(game->Square(45)->GoSafe[0], 5);
    EXPECT_EQ(game->Square(45)->GoSafe[1], 31);
    EXPECT_EQ(game->Square(44)->GoSafe[0], 0);
    EXPECT_EQ(game->Square(9)->Kind, Bonus);
    // The symbol button is enabled only once Started arrives.
    Feed(Msg(G::Started, {1, 2}));
    EXPECT_TRUE(game->Chat->SymbolButton()->Enabled());
    // The tests play no sound; the client does, and a sound the packs lack ends in the error log.
    for (const std::string& name : {game->Setup().YourTurnSound, game->Setup().RollSound, std::string("Walk.wav"),
                                    std::string("Haha.wav"), std::string("Safe.wav")})
        EXPECT_TRUE(Mypacks().Exists(name)) << name;
}

TEST_F(SuperLudoWindow, OnlyASixLeavesTheYardAndItsHelpShows) {
    ASSERT_NE(nullptr, Started(2));
    Feed(Msg(G::Turn, {1}));
    // A new turn with every piece in the yard gives the three tries, {3, true}.
    EXPECT_EQ(game->TurnState, (TTurn{3, true}));
    Roll(5);
    EXPECT_EQ(TakeSent(), Sent{Msg(G::Die, {5})});
    EXPECT_TRUE(game->RollButton->Visible()) << "a 5 gives no way out; tries are left";
    Roll(6);
    // The going-out panel is sent with the 6, before any piece is pressed.
    EXPECT_EQ(TakeSent(), (Sent{Msg(G::Die, {6}), Msg(G::HelpShown, {GoOut})}));
    EXPECT_TRUE(PanelShows(GoOut));
    EXPECT_TRUE(game->LuckText->IsShowing());
    EXPECT_EQ(game->LuckText->Text(), game->HelpTexts[GoOut - 1]);
    EXPECT_FALSE(game->Background->IsShowing()) << "my own event";
    PressPiece(1, 1);
    EXPECT_EQ(TakeSent(), Sent{Msg(G::Piece, {1})});
    EXPECT_EQ(Pos(1, 1), 0);
    // The 6 rolls again, the tries over.
    EXPECT_TRUE(game->RollButton->Visible());
    // After the 6 the tries are over: one roll, with the flag cleared.
    EXPECT_EQ(game->TurnState, (TTurn{1, false}));
    Tick(4700);
    EXPECT_TRUE(PanelHidden()) << "five seconds after it showed";
}

TEST_F(SuperLudoWindow, AnExtraRollSquareRollsAgainAndAPlainOneEndsTheTurn) {
    ASSERT_NE(nullptr, Started(2));
    Place({{1, 1, 0}});
    Feed(Msg(G::Turn, {1}));
    Roll(3);
    PressPiece(1, 1);
    // 3 from the start square lands on the extra-roll square; its panel is sent after the move.
    EXPECT_EQ(TakeSent(), (Sent{Msg(G::Die, {3}), Msg(G::Piece, {1}), Msg(G::HelpShown, {ExtraDice})}));
    EXPECT_EQ(Pos(1, 1), 3);
    EXPECT_TRUE(PanelShows(ExtraDice));
    EXPECT_TRUE(game->RollButton->Visible());
    EXPECT_TRUE(game->Seat(1)->Countdown->Visible());
    Settle();
    // A 5 does nothing more here: the turn is over at once.
    Roll(5);
    PressPiece(1, 1);
    // 5 more reaches 8, a plain square, so Turn is sent straight after the piece.
    EXPECT_EQ(TakeSent(), (Sent{Msg(G::Die, {5}), Msg(G::Piece, {1}), Msg(G::Turn)}));
    EXPECT_EQ(Pos(1, 1), 8);
    EXPECT_FALSE(game->MyTurn);
}

TEST_F(SuperLudoWindow, TheWheelDecidesMyLuckSquare) {
    struct Case {
        const char* name;
        std::int32_t outcome;
        std::int32_t pos;  // where the piece ends
        Sent after;        // sent as the wheel rests
        bool rollsAgain, bonus;
    };
    // Piece 1 starts on 2, and a 4 takes it to the luck square 6 each time. GoSafe carries it to
    // 50, seat 1's entry square, and GoHome to its yard slot -1.
    const Case cases[] = {
        {"another roll", ExtraDice, 6, {Msg(G::LuckApplied, {ExtraDice, 1})}, true, false},
        {"forward one, and the turn is over", Forward1, 7, {Msg(G::LuckApplied, {Forward1, 1}), Msg(G::Turn)}, false, false},
        {"home", GoHome, -1, {Msg(G::LuckApplied, {GoHome, 1}), Msg(G::Turn)}, false, false},
        {"to the entry square", GoSafe, 50, {Msg(G::LuckApplied, {GoSafe, 1}), Msg(G::Turn)}, false, false},
        {"the bonus time", TenSeconds, 6, {Msg(G::LuckApplied, {TenSeconds, 1}), Msg(G::BonusStarted)}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, Started(2));
        Place({{1, 1, 2}});
        Feed(Msg(G::Turn, {1}));
        Roll(4);
        WheelNext(c.outcome);
        PressPiece(1, 1);
        // WheelSpun goes out as soon as the piece lands; LuckApplied waits until the wheel rests.
        EXPECT_EQ(TakeSent(), (Sent{Msg(G::Die, {4}), Msg(G::Piece, {1}), Msg(G::WheelSpun, {c.outcome})}));
        EXPECT_EQ(Pos(1, 1), 6);
        // The turn waits for the wheel.
        EXPECT_FALSE(game->Seat(1)->Countdown->Visible());
        EXPECT_FALSE(game->RollButton->Visible());
        EXPECT_TRUE(game->HelpPanel->IsShowing());
        EXPECT_FALSE(game->LuckText->IsShowing());
        EXPECT_FALSE(game->Background->IsShowing());
        // A timer fires once its interval has passed, at the clock's next step.
        Tick((c.outcome + 12) * G::WheelMs + 10);
        EXPECT_TRUE(TakeSent().empty());
        Tick(G::WheelMs);
        EXPECT_EQ(TakeSent(), c.after);
        EXPECT_TRUE(PanelShows(c.outcome));
        EXPECT_EQ(game->LuckText->Text(), game->HelpTexts[std::size_t(c.outcome - 1)]);
        EXPECT_EQ(Pos(1, 1), c.pos);
        EXPECT_EQ(game->RollButton->Visible(), c.rollsAgain);
        EXPECT_EQ(game->BonusRunning(), c.bonus);
        // LuckPiece is cleared once the outcome is applied.
        EXPECT_EQ(game->LuckPiece, nullptr);
        Settle();
        // After Settle the drawn brick stands where the model put the piece.
        EXPECT_EQ(game->BrickOf(1, 1)->At, c.pos);
        // Leaving the game lets the next case start a fresh one.
        game->LeaveGame();
    }
}

TEST_F(SuperLudoWindow, TheWheelRestsOnItsOutcomeAfterThirteenStepsMore) {
    ASSERT_NE(nullptr, Started(4));
    Feed(Msg(G::Turn, {2}));
    for (const std::int32_t outcome : {1, 7, 14}) {
        SCOPED_TRACE(outcome);
        Feed(Msg(G::WheelSpun, {outcome}));
        EXPECT_TRUE(game->Background->IsShowing()) << "another seat's event";
        // Each spin starts from icon frame 1, whatever the last outcome was.
        EXPECT_EQ(game->HelpIcons->CurrentFrame(), 1);
        // A timer fires once its interval has passed, at the clock's next step: after k
        // steps of the wheel 80 k ms and 10 more have passed.
        const std::int32_t restMs = (outcome + 13) * G::WheelMs;
        Tick(restMs - G::WheelMs + 10);
        EXPECT_FALSE(game->LuckText->IsShowing()) << "still spinning";
        Tick(G::WheelMs);
        EXPECT_TRUE(game->LuckText->IsShowing());
        EXPECT_EQ(game->HelpIcons->CurrentFrame(), outcome);
        Tick(G::WheelMs * 3);
        EXPECT_EQ(game->HelpIcons->CurrentFrame(), outcome) << "at rest";
    }
    EXPECT_TRUE(TakeSent().empty()) << "the seat's own client decides";
    // With WheelMs at 80, outcome 1 rests at 1120 ms and outcome 14 at 2160 ms.
    EXPECT_EQ(1120, (1 + 13) * G::WheelMs);
    EXPECT_EQ(2160, (14 + 13) * G::WheelMs);
}

TEST_F(SuperLudoWindow, AnotherSeatsEventsReplay) {
    ASSERT_NE(nullptr, Started(2));
    // The opposite colour: its piece on 28 goes to the luck square 32 with a 4.
    Place({{2, 1, 28}, {1, 1, 30}, {1, 2, 30}});
    Feed(Msg(G::Turn, {2}));
    Feed(Msg(G::Die, {4}));
    // Seat 2 plays colour 3, so its path is computed on this client from the die alone: 28 + 4
    // reaches the luck square 32.
    EXPECT_EQ(game->Board.Piece(2, 1).Path, (TPath{29, 30, 31, 32}));
    Feed(Msg(G::Piece, {1}));
    Feed(Msg(G::WheelSpun, {Back2}));
    Tick((Back2 + 13) * G::WheelMs);
    // Back two onto my two pieces: home from there.
    Feed(Msg(G::LuckApplied, {Back2, 1}));
    EXPECT_EQ(Pos(2, 1), -1);
    // My two pieces on 30 are what send it home, and they stay.
    EXPECT_EQ(Pos(1, 1), 30);
    Settle();
    EXPECT_EQ(game->BrickOf(2, 1)->At, -1);
    Feed(Msg(G::HelpShown, {TenSeconds}));
    EXPECT_TRUE(PanelShows(TenSeconds));
    Feed(Msg(G::BonusStarted));
    EXPECT_TRUE(game->BonusRunning());
    EXPECT_TRUE(game->Timebox->IsShowing());
    EXPECT_TRUE(game->BonusCountdown->Label()->IsShowing());
    // The turn changes: the bonus is over first.
    Feed(Msg(G::Turn, {1}));
    EXPECT_FALSE(game->BonusRunning());
    EXPECT_FALSE(game->Timebox->IsShowing());
    EXPECT_TRUE(game->MyTurn);
    Feed(Msg(G::HelpShown, {ExtraDice}));
    Feed(Msg(G::Turn, {2}));
    Feed(Msg(G::BonusStarted));
    Feed(Msg(G::RoundWon, {2}));
    // RoundWon hides the panel, the timebox and the bonus that the last messages left up.
    EXPECT_TRUE(PanelHidden());
    EXPECT_FALSE(game->Timebox->IsShowing());
    EXPECT_FALSE(game->BonusRunning());
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(SuperLudoWindow, DuringTheBonusALuckSquareOnlyRollsAgainAndTheTimeEndsTheTurn) {
    ASSERT_NE(nullptr, Started(2));
    Place({{1, 1, 7}, {1, 2, 15}});
    Feed(Msg(G::Turn, {1}));
    Roll(2);
    PressPiece(1, 1);
    // From 7 a 2 reaches 9, the bonus square: its panel and BonusStarted are sent with the move.
    EXPECT_EQ(TakeSent(), (Sent{Msg(G::Die, {2}), Msg(G::Piece, {1}), Msg(G::HelpShown, {TenSeconds}),
                                Msg(G::BonusStarted)}));
    ASSERT_TRUE(game->BonusRunning());
    EXPECT_TRUE(game->Timebox->IsShowing());
    // The countdown starts at BonusSeconds.
    EXPECT_EQ(game->BonusCountdown->Remaining(), G::BonusSeconds);
    // The bonus counts from the press.
    std::int64_t elapsed = 0;
    const auto tick = [&](std::int64_t ms) {
        Tick(ms);
        elapsed += ms;
    };
    // The 4 lands piece 2 on the luck square 19: no wheel, another roll.
    RollNext(4);
    // RollNext and a separate Click let the clock run between roll and press; elapsed keeps the
    // total since the bonus began.
    Click(game->RollButton);
    tick(400);
    PressPiece(1, 2);
    EXPECT_EQ(TakeSent(), (Sent{Msg(G::Die, {4}), Msg(G::Piece, {2})}));
    EXPECT_EQ(Pos(1, 2), 19);
    EXPECT_TRUE(game->RollButton->Visible());
    EXPECT_EQ(game->LuckPiece, nullptr);
    // So does a 1 onto a plain square; I leave the next roll untaken.
    RollNext(1);
    Click(game->RollButton);
    tick(400);
    PressPiece(1, 2);
    EXPECT_EQ(TakeSent(), (Sent{Msg(G::Die, {1}), Msg(G::Piece, {2})}));
    RollNext(3);
    Click(game->RollButton);
    EXPECT_EQ(TakeSent(), Sent{Msg(G::Die, {3})});
    // Stops 20 ms short of the bonus's end: the bonus still runs, and the untaken 3 is still a
    // path for piece 1.
    tick(G::BonusSeconds * 1000 - elapsed - 20);
    EXPECT_TRUE(game->BonusRunning());
    EXPECT_FALSE(game->Board.Piece(1, 1).Path.empty());
    tick(30);
    // Ten seconds on: the bonus ends the turn, my pending move with it.
    EXPECT_FALSE(game->BonusRunning());
    EXPECT_FALSE(game->Timebox->IsShowing());
    EXPECT_FALSE(game->RollButton->Visible());
    EXPECT_FALSE(game->Board.AnyPath(1));
    EXPECT_FALSE(game->Seat(1)->Countdown->Visible());
    EXPECT_FALSE(game->MyTurn);
    // Turn follows about two seconds later: none 1960 ms past the end, sent by 2020 ms.
    tick(1950);
    EXPECT_TRUE(TakeSent().empty());
    tick(60);
    EXPECT_EQ(TakeSent(), Sent{Msg(G::Turn)});
}

TEST_F(SuperLudoWindow, TheComputerSeatsPlayTheirLuckOnThisClient) {
    ASSERT_NE(nullptr, Started(2, 0, {"Me", "\x02"}));
    EXPECT_FALSE(game->Chat->SymbolButton()->Enabled());
    Place({{2, 1, 28}});
    Feed(Msg(G::Turn, {2}));
    RollNext(4);
    // The computer seat's die is sent within 1550 ms of clock.
    Tick(1550);
    EXPECT_EQ(TakeSent(), Sent{Msg(G::Die, {4})});
    WheelNext(Forward2);
    Tick(1000);
    // It moves its piece within another second; 28 + 4 lands on 32, a luck square, so the wheel
    // spins.
    EXPECT_EQ(TakeSent(), (Sent{Msg(G::Piece, {1}), Msg(G::WheelSpun, {Forward2})}));
    EXPECT_TRUE(game->Background->IsShowing()) << "the computer seat's event, not mine";
    Tick((Forward2 + 13) * G::WheelMs);
    EXPECT_EQ(TakeSent(), Sent{Msg(G::LuckApplied, {Forward2, 1})});
    // Forward2 from 32 gives 34.
    EXPECT_EQ(Pos(2, 1), 34);
    // No roll more: the turn is over a moment later.
    Tick(1950);
    EXPECT_TRUE(TakeSent().empty());
    Tick(100);
    EXPECT_EQ(TakeSent(), Sent{Msg(G::Turn)});
}

TEST_F(SuperLudoWindow, ValuesOutOfRangeChangeNothing) {
    ASSERT_NE(nullptr, Started(2));
    Place({{2, 1, 19}, {2, 3, 101}});
    Feed(Msg(G::Turn, {2}));
    // Outcomes 0, 16 and 255, pieces 0 and 5, short messages and WheelSpun 15 are all out of
    // range.
    const std::string odd[] = {
        Msg(G::LuckApplied, {0, 1}),   Msg(G::LuckApplied, {16, 1}), Msg(G::LuckApplied, {255, 1}),
        Msg(G::LuckApplied, {4, 0}),   Msg(G::LuckApplied, {4, 5}),  Msg(G::LuckApplied, {4}),
        Msg(G::LuckApplied),           Msg(G::HelpShown, {0}),       Msg(G::HelpShown, {16}),
        Msg(G::HelpShown, {255}),      Msg(G::HelpShown),            Msg(G::WheelSpun, {0}),
        Msg(G::WheelSpun, {15}),       Msg(G::WheelSpun, {255}),     Msg(G::WheelSpun),
        // A piece in its yard or its column has no ring squares to go back along.
        Msg(G::LuckApplied, {Back5, 2}), Msg(G::LuckApplied, {GoHome, 3}), Msg(G::LuckApplied, {Forward6, 2}),
    };
    // No message may open a panel, start the wheel or move seat 2's pieces on 19, in the yard (-2)
    // or in the column (101).
    for (const std::string& m : odd) {
        SCOPED_TRACE(testing::PrintToString(m));
        Feed(m);
        EXPECT_TRUE(PanelHidden());
        EXPECT_FALSE(game->WheelTimer->GetEnabled());
        EXPECT_EQ(Pos(2, 1), 19);
        EXPECT_EQ(Pos(2, 2), -2);
        EXPECT_EQ(Pos(2, 3), 101);
    }
    // Out-of-range values are dropped quietly; only the unknown control 77 raises a box, naming
    // the control, the subcontrol and the raw bytes.
    EXPECT_TRUE(boxes.empty());
    Feed(Msg(77, {1, 2}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Wrong control: 77\rSubcontrol: 1\rNetstring: \x01\x02");
}

TEST_F(SuperLudoWindow, EventsFromOutsideForMyOwnTurnChangeNothing) {
    ASSERT_NE(nullptr, Started(2));
    Place({{1, 1, 2}});
    Feed(Msg(G::Turn, {1}));
    Roll(4);
    WheelNext(Forward1);
    PressPiece(1, 1);
    TakeSent();
    // My wheel spins: what others say of my seat does not stop it or move my piece.
    for (const std::string& m : {Msg(G::WheelSpun, {3}), Msg(G::HelpShown, {2}), Msg(G::LuckApplied, {GoHome, 1}),
                                 Msg(G::BonusStarted)})
        Feed(m);
    // My wheel keeps spinning and my piece stays on 6; only my client's own result counts.
    EXPECT_TRUE(game->WheelTimer->GetEnabled());
    EXPECT_EQ(Pos(1, 1), 6);
    EXPECT_FALSE(game->BonusRunning());
    // Forward1 from 6 gives 7 once the wheel rests.
    Tick((Forward1 + 13) * G::WheelMs + 10);
    EXPECT_EQ(TakeSent(), (Sent{Msg(G::LuckApplied, {Forward1, 1}), Msg(G::Turn)}));
    EXPECT_EQ(Pos(1, 1), 7);
}

TEST_F(SuperLudoWindow, GivingUpHidesTheBonusFirst) {
    ASSERT_NE(nullptr, Started(3));
    Feed(Msg(G::Turn, {1}));
    // StartBonus is called directly, so the timebox is up without playing to a bonus square.
    game->StartBonus(false);
    ASSERT_TRUE(game->Timebox->IsShowing());
    Click(game->GiveUpButton);
    EXPECT_EQ(boxes.back(), "Do you really want to give up this round?");
    EXPECT_EQ(TakeSent(), Sent{Msg(G::GaveUp)});
    EXPECT_FALSE(game->Timebox->IsShowing());
    EXPECT_FALSE(game->BonusRunning());
    // Giving up marks seat 1 out of the round.
    EXPECT_TRUE(game->Board.Seat(1).Out);
    // Its expiry does not come later either.
    Tick(11000);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(SuperLudoWindow, AWatchedTableShowsTheEventsAndSendsNothing) {
    ASSERT_NE(nullptr, Watched());
    game->Start();
    EXPECT_EQ(game->BannerView, nullptr);
    Feed(Msg(G::Banner, {1}) + "http://127.0.0.1/banner\x01");
    Feed(Msg(G::Turn, {1}));
    Feed(Msg(G::Die, {6}));
    Feed(Msg(G::HelpShown, {GoOut}));
    EXPECT_TRUE(game->Background->IsShowing()) << "a watcher's every event is another seat's";
    Feed(Msg(G::Piece, {2}));
    // After the fed 6, seat 1's piece 2 leaves the yard onto square 0.
    EXPECT_EQ(game->BrickOf(1, 2)->At, 0);
    Feed(Msg(G::BonusStarted));
    // A watched game is not the hall's own: its clock runs without the fixture's guard.
    Run(10100);
    // 10.1 s of running clock ends the bonus.
    EXPECT_FALSE(game->BonusRunning());
    Feed(Msg(G::WheelSpun, {5}));
    Run(2000);
    Feed(Msg(G::LuckApplied, {Forward6, 2}));
    // Forward6 from 0 puts it on 6.
    EXPECT_EQ(game->BrickOf(1, 2)->At, 6);
    // A watcher sends nothing and raises no box.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(boxes.empty());
    StopWatching();
}

}  // namespace

}  // namespace super_ludo_test
