/*
 * Drives the Ludo window through LudoWindowOf: Open or Started builds a table, Feed delivers
 * server messages, RollNext fixes the generator before a roll button Click, and Tick and Settle
 * run the timers while TakeSent and the message boxes collect what the window did. Started already
 * feeds the start message, lets the yard glide finish and drops what was sent, so each check sees
 * only what the test caused. The board model (Pos, Board) changes as soon as a message or press
 * arrives, while the bricks (At, Visible) only catch up as their walk runs, which is why many
 * checks come before and after Settle.
 */
#include "games/board/Ludo.h"

#include "core/MyPack.h"
#include "gfx/Components.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "tests/games/board/LudoWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ludo_test {

using namespace LudoModel;
using G = TLudo;

namespace {

using test::board::Msg;

class LudoWindow : public test::LudoWindowOf<TLudo> {};

TEST_F(LudoWindow, TheScreenIsBuiltAndThePiecesGlideIntoTheirYards) {
    ASSERT_NE(nullptr, Open(2, 1, 3));
    // Opening sends ">" at once, before any start message.
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{">"}));
    // With two seats the second plays the opposite colour.
    EXPECT_EQ(game->Seat(2)->Colour, 3);
    // The fourth piece appears first.
    Tick(500);
    // After 500 ms the glide has reached piece 4 but not piece 1, so the pieces come out from the
    // last index down.
    EXPECT_TRUE(game->BrickOf(1, 4)->IsShowing());
    EXPECT_FALSE(game->BrickOf(1, 1)->IsShowing());
    Settle();
    for (std::int32_t seat = 1; seat <= 2; ++seat)
        for (std::int32_t i = 1; i <= kPieces; ++i) {
            const Ludo::TBrick& b = *game->BrickOf(seat, i);
            EXPECT_TRUE(b.IsShowing());
            // Yard slots are negative, one per piece: piece i rests at -i.
            EXPECT_EQ(b.At, -i);
            EXPECT_EQ(b.Visible(), game->PlaceOn(b, -i, b.YardCodeValue, 0)) << seat << " " << i;
            EXPECT_EQ(b.FrameSet, 1);
        }
    // The drop to 227 in the next test, when a piece goes from the yard to square 0, shows that
    // leaving the yard counts as one step.
    EXPECT_EQ(game->Seat(1)->StepsLabel->Text(), "Steps left: 228");
    EXPECT_EQ(game->Seat(2)->NameLabel->Text(), "Player2 (0)");
    // The 3 passed as Open's third argument shows in the match label.
    EXPECT_NE(game->MatchLabel->Text().find('3'), std::string::npos);
    // The roll button stays hidden until a Turn message names my seat.
    EXPECT_FALSE(game->RollButton->Visible());
    EXPECT_TRUE(game->GiveUpButton->Visible());
}

TEST_F(LudoWindow, MyTurnRollsMovesAndEndsAsTheRulesSay) {
    ASSERT_NE(nullptr, Started(2));
    const std::vector<std::string> rows = ChatRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Player1 begins."), rows.end());
    Feed(Msg(G::Turn, {1}));
    EXPECT_TRUE(game->MyTurn);
    EXPECT_TRUE(game->RollButton->Visible());
    EXPECT_TRUE(game->Seat(1)->Countdown->Visible());
    // TurnState starts as {3, true} with nothing out; after a piece comes out it becomes {1,
    // false}, as the checks below show.
    EXPECT_EQ(game->TurnState, (TTurn{3, true}));
    // A 5 brings a piece out, and gives another roll.
    RollNext(5);
    Click(game->RollButton);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {5})}));
    EXPECT_FALSE(game->RollButton->Visible());
    // 400 ms lets the die finish rolling before a piece can be pressed, the same wait that Roll
    // uses.
    Tick(400);
    PressPiece(1, 1);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Piece, {1})}));
    // The model already has the piece on 0; the brick only gets there after Settle.
    EXPECT_EQ(Pos(1, 1), 0);
    EXPECT_TRUE(game->RollButton->Visible());
    EXPECT_EQ(game->TurnState, (TTurn{1, false}));
    Settle();
    EXPECT_EQ(game->BrickOf(1, 1)->At, 0);
    EXPECT_EQ(game->Seat(1)->StepsLabel->Text(), "Steps left: 227");
    // A 6 on the board rolls again.
    Roll(6);
    PressPiece(1, 1);
    // Roll's click and the press are both collected here, so TakeSent returns the Die and then the
    // Piece message.
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {6}), Msg(G::Piece, {1})}));
    // 0 + 6 = 6.
    EXPECT_EQ(Pos(1, 1), 6);
    EXPECT_TRUE(game->RollButton->Visible());
    EXPECT_EQ(game->TurnState, (TTurn{1, false}));
    Settle();
    // A 2 from square 6: my last move of the turn, which ends at once.
    Roll(2);
    PressPiece(1, 1);
    // With no roll left the Turn message follows the move at once, unlike the delayed one after
    // three failed tries.
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {2}), Msg(G::Piece, {1}), Msg(G::Turn)}));
    EXPECT_FALSE(game->MyTurn);
    EXPECT_FALSE(game->Seat(1)->Countdown->Visible());
    Settle();
    EXPECT_EQ(game->BrickOf(1, 1)->At, 8);
}

TEST_F(LudoWindow, ThreeTriesWithNothingOnTheBoard) {
    ASSERT_NE(nullptr, Started(2));
    Feed(Msg(G::Turn, {1}));
    // With nothing out, a 1 and then a 6 use up two of the three tries; neither brings a piece
    // out.
    for (const std::int32_t face : {1, 6}) {
        SCOPED_TRACE(face);
        RollNext(face);
        Click(game->RollButton);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {face})}));
        // A 6 during the tries gives nothing more, but tries are left.
        EXPECT_TRUE(game->RollButton->Visible());
    }
    RollNext(2);
    Click(game->RollButton);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {2})}));
    EXPECT_FALSE(game->RollButton->Visible());
    // A turn that ends without a move says so a moment later.
    Tick(1900);
    EXPECT_TRUE(TakeSent().empty());
    Tick(200);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Turn)}));
}

TEST_F(LudoWindow, TheAutomaticRollAndTheComputerSeats) {
    {
        SCOPED_TRACE("the box rolls for me: at once while the roll button shows, else after a moment");
        ASSERT_NE(nullptr, Started(2));
        // Ticking the box outside my turn sends nothing.
        game->AutoCheck->SetChecked(true);
        EXPECT_TRUE(TakeSent().empty());
        Feed(Msg(G::Turn, {1}));
        // Feeding my turn with the box ticked: no roll by 1400 ms, one Die by 1600 ms.
        Tick(1400);
        EXPECT_TRUE(TakeSent().empty());
        Tick(200);
        EXPECT_EQ(TakeSent(G::Die).size(), 1u);
        game->AutoCheck->SetChecked(false);
        // With the box off, my turn shows the roll button; ticking the box then rolls straight
        // away.
        Feed(Msg(G::Turn, {1}));
        game->AutoCheck->SetChecked(true);
        EXPECT_EQ(TakeSent(G::Die).size(), 1u);
        // Leaving ends this table so that the next block can start a fresh one.
        game->LeaveGame();
    }
    {
        SCOPED_TRACE("against computer seats this client rolls, moves and ends their turns");
        // With the second name given like this, seat 2 is a computer seat, and this client drives
        // it as Controller.
        ASSERT_NE(nullptr, Started(2, 0, {"Me", "\x02"}));
        EXPECT_TRUE(game->Controller);
        EXPECT_FALSE(game->Chat->SymbolButton()->Enabled());
        Feed(Msg(G::Turn, {2}));
        EXPECT_FALSE(game->Seat(2)->Countdown->Visible()) << "only my own countdown shows";
        RollNext(5);
        // The computer's die goes out after 1550 ms, and its move 1000 ms later.
        Tick(1550);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {5})}));
        Tick(1000);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Piece, {1})}));
        // Seat 2's pieces come out on square 26, where seat 1's come out on 0.
        EXPECT_EQ(Pos(2, 1), 26);
        // The 5 rolls again; a 1 with the piece out moves it and the turn ends after a moment.
        RollNext(1);
        Tick(1550);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {1})}));
        Tick(1000);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Piece, {1})}));
        // As after my own failed tries, the computer's Turn message comes between 1900 and 2100 ms
        // after its last move.
        Tick(1900);
        EXPECT_TRUE(TakeSent().empty());
        Tick(200);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Turn)}));
    }
}

TEST_F(LudoWindow, ThePieceUnderThePointerLightsItsPath) {
    ASSERT_NE(nullptr, Started(2));
    // One piece on the track at 25 and one on 104.
    Place({{1, 1, 25}, {1, 2, 104}});
    Feed(Msg(G::Turn, {1}));
    Roll(4);
    PointAt(1, 1);
    ASSERT_EQ(game->Hovered, game->BrickOf(1, 1));
    EXPECT_EQ(game->BrickOf(1, 1)->AnimMode, Ludo::TBrick::Hovered);
    // A 4 from 25 lights 26 to 29, one square for each step.
    ASSERT_EQ(game->LitSteps.size(), 4u);
    for (std::int32_t n = 26; n <= 29; ++n) EXPECT_TRUE(game->Squares[std::size_t(n)]->Highlight->IsShowing()) << n;
    // The lit squares take turns on the colour's last two frames, as the piece pulses.
    const std::int32_t first = game->Squares[26]->Highlight->CurrentFrame();
    // 160 ms is enough for the highlight frame to change.
    Tick(160);
    EXPECT_NE(game->Squares[26]->Highlight->CurrentFrame(), first);
    // From the column the 4 bounces off home: the square passed twice shows in full.
    PointAt(1, 2);
    ASSERT_EQ(game->Hovered, game->BrickOf(1, 2));
    EXPECT_FALSE(game->Squares[26]->Highlight->IsShowing());
    const auto& home = game->Seat(1)->Home;
    // home[4] is at alpha 0 while home[3] and home[5] both carry the full HighlightLevel.
    EXPECT_EQ(home[4].Highlight->AlphaLevelField, 0);
    EXPECT_EQ(home[5].Highlight->AlphaLevelField, TLudo::HighlightLevel);
    EXPECT_EQ(home[3].Highlight->AlphaLevelField, TLudo::HighlightLevel);
    // Away from my pieces nothing is lit.
    MoveTo(790, 590);
    EXPECT_EQ(game->Hovered, nullptr);
    EXPECT_TRUE(game->LitSteps.empty());
    EXPECT_FALSE(home[4].Highlight->IsShowing());
}

TEST_F(LudoWindow, AnotherSeatsMoveReplaysWithItsCapture) {
    ASSERT_NE(nullptr, Started(2));
    // My lone piece on square 6; the opposite colour comes from 2 with a 4.
    Place({{1, 1, 6}, {2, 1, 2}});
    Feed(Msg(G::Turn, {2}));
    Feed(Msg(G::Die, {4}));
    // The path is known once the die arrives: from 2 a 4 passes 3, 4, 5 and ends on 6.
    EXPECT_EQ(game->Board.Piece(2, 1).Path, (TPath{3, 4, 5, 6}));
    Feed(Msg(G::Piece, {1}));
    EXPECT_EQ(Pos(2, 1), 6);
    // The model sends the piece that was hit back to its yard slot -1 at once.
    EXPECT_EQ(Pos(1, 1), -1);
    // The piece hit walks home only once the other has reached it.
    Tick(300);
    // After 300 ms the walker has not arrived yet, so the piece that was hit still stands on 6.
    EXPECT_EQ(game->BrickOf(1, 1)->At, 6);
    Settle();
    EXPECT_EQ(game->BrickOf(1, 1)->At, -1);
    // Back in the yard it rests on slot -1 with code 0.
    EXPECT_EQ(game->BrickOf(1, 1)->Visible(), game->PlaceOn(*game->BrickOf(1, 1), -1, 0, 0));
    EXPECT_EQ(game->BrickOf(2, 1)->At, 6);
    EXPECT_TRUE(TakeSent().empty()) << "the others' moves send nothing";
}

TEST_F(LudoWindow, PiecesShareAndClearASquare) {
    ASSERT_NE(nullptr, Started(2));
    // Pieces on 19, 21, 14 and 15; a 2 takes piece 1 from 19 to 21.
    Place({{1, 1, 19}, {1, 2, 21}, {1, 3, 14}, {1, 4, 15}});
    Feed(Msg(G::Turn, {1}));
    Roll(2);
    PressPiece(1, 1);
    // Passing 20 on its way the piece goes over nothing; on the way down the top arm the
    // piece on 15 steps aside while 3 passes over it.
    Settle();
    // Two of my pieces on 21, a track running left to right: one above the other.
    const Ludo::TBrick& a = *game->BrickOf(1, 1);
    const Ludo::TBrick& b = *game->BrickOf(1, 2);
    EXPECT_EQ(a.At, 21);
    // The two pieces sharing 21 get codes 3 and 4, in either order.
    EXPECT_EQ(a.Code + b.Code, 3 + 4);
    EXPECT_EQ(a.Visible().X, b.Visible().X);
    EXPECT_NE(a.Visible().Y, b.Visible().Y);
    // A piece passing over another: it steps aside, then back once the walker has left.
    Feed(Msg(G::Turn, {1}));
    Roll(2);
    // Piece 3 goes 14 to 16 with a 2 and passes piece 4 on 15.
    PressPiece(1, 3);
    const Ludo::TBrick& passed = *game->BrickOf(1, 4);
    const Ludo::TPoint rest = passed.Visible();
    bool wentAside = false;
    // Aside is only true for part of the walk, so it is sampled every 10 ms until every brick is
    // idle, for at most 200 ticks.
    for (std::int32_t n = 0; n < 200 && !AllIdle(); ++n) {
        Tick(10);
        wentAside = wentAside || passed.Aside;
    }
    EXPECT_TRUE(wentAside);
    EXPECT_EQ(passed.Visible(), rest);
    EXPECT_EQ(game->BrickOf(1, 3)->At, 16);
}

TEST_F(LudoWindow, ARoundEndsWithTheBoxAndEveryPieceBackInItsYard) {
    ASSERT_NE(nullptr, Started(2));
    // The auto box is ticked and it is my turn, so a roll is waiting on its timer when the round
    // ends.
    Place({{1, 1, 30}, {2, 2, 20}});
    game->AutoCheck->SetChecked(true);
    Feed(Msg(G::Turn, {1}));
    // A roll waits on its timer: the end of the round stops it.
    Feed(Msg(G::RoundWon, {2}));
    EXPECT_EQ(boxes.back(), "Player2 won the round.");
    EXPECT_EQ(game->Seat(2)->Wins, 1);
    EXPECT_EQ(game->Seat(2)->NameLabel->Text(), "Player2 (1)");
    // Every piece goes back to its own yard slot: piece 1 to -1, piece 2 to -2.
    EXPECT_EQ(Pos(1, 1), -1);
    EXPECT_EQ(Pos(2, 2), -2);
    EXPECT_EQ(game->Seat(1)->StepsLabel->Text(), "Steps left: 228");
    EXPECT_TRUE(game->GiveUpButton->Visible());
    // 3000 ms is far past the 1600 ms the automatic roll needs, yet nothing goes out.
    Tick(3000);
    EXPECT_TRUE(TakeSent().empty()) << "no roll or turn of the round that ended";
    Settle();
    EXPECT_EQ(game->BrickOf(1, 1)->At, -1);
    Feed(Msg(G::RoundWon, {1}));
    // The box text is different when my own seat wins.
    EXPECT_EQ(boxes.back(), "You won the round!");
}

TEST_F(LudoWindow, GivingUpDroppingOutAndTheNextRound) {
    ASSERT_NE(nullptr, Started(3));
    Feed(Msg(G::Turn, {1}));
    // The queued No answers the confirmation box, so the first click sends nothing.
    answers.push_back(mbNo);
    Click(game->GiveUpButton);
    EXPECT_TRUE(TakeSent().empty());
    // With no No queued, the second click gives up: GaveUp goes out, my pieces hide and both
    // buttons go.
    Click(game->GiveUpButton);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::GaveUp)}));
    EXPECT_TRUE(game->Board.Seat(1).Out);
    EXPECT_FALSE(game->BrickOf(1, 1)->IsShowing());
    EXPECT_FALSE(game->RollButton->Visible());
    EXPECT_FALSE(game->GiveUpButton->Visible());
    // DroppedOut with value 1 marks seat 2 out and names Player2 in the chat.
    Feed(Msg(G::DroppedOut, {1}));
    EXPECT_EQ(ChatRows().back(), "Player2 dropped out of the game.");
    EXPECT_TRUE(game->Board.Seat(2).Out);
    // The name after GaveUp, ended by "\x01", is the one shown in the box.
    Feed(Msg(G::GaveUp, {3}) + "Cleo\x01");
    EXPECT_EQ(boxes.back(), "Cleo gave up.");
    // The next round seats those who gave up again, not the one who left.
    Feed(Msg(G::RoundWon, {3}));
    EXPECT_FALSE(game->Board.Seat(1).Out);
    EXPECT_FALSE(game->Board.Seat(3).Out);
    EXPECT_TRUE(game->Board.Seat(2).Out);
    Settle();
    EXPECT_TRUE(game->BrickOf(1, 1)->IsShowing());
    EXPECT_FALSE(game->BrickOf(2, 1)->IsShowing());
}

TEST_F(LudoWindow, TheCountdownWarnsAndThenLeavesSayingWhy) {
    std::vector<std::string> afterGame;
    // The hook records the lobby's text when the window goes.
    DispatcherLinks.ShowAfterGame = [&](const std::string& text) { afterGame.push_back(text); };
    ASSERT_NE(nullptr, Started(2));
    Feed(Msg(G::Turn, {1}));
    // At 101 s the chat warns that 20 s are left; 20 s later the window leaves the game.
    Tick(101000);
    EXPECT_EQ(ChatRows().back(), "Hurry up! Time left for your turn: 20 s");
    EXPECT_TRUE(afterGame.empty());
    Tick(20000);
    // The hook refers to the local afterGame, so it is cleared before the test returns.
    DispatcherLinks.ShowAfterGame = nullptr;
    EXPECT_EQ(hall->ActiveGame, nullptr);
    EXPECT_EQ(TakeSent(G::Leave).size(), 1u);
    ASSERT_EQ(afterGame.size(), 1u) << "the lobby tells why the window went";
    EXPECT_NE(afterGame[0].find("ran out"), std::string::npos) << afterGame[0];
    // The window has already gone from the hall, so the fixture must not use it any more.
    game = nullptr;
}

TEST_F(LudoWindow, ValuesOutOfRangeChangeNothing) {
    ASSERT_NE(nullptr, Started(2));
    Place({{1, 1, 14}});
    Feed(Msg(G::Turn, {1}));
    // Each message is either outside its range, missing its value, or out of place, such as a
    // Piece before any die or Started during a game.
    const std::string odd[] = {
        Msg(G::Die, {0}),       Msg(G::Die, {7}),    Msg(G::Die, {200}), Msg(G::Die),
        Msg(G::Piece, {0}),     Msg(G::Piece, {5}),  Msg(G::Piece, {1}),  // no die yet: nowhere to go
        Msg(G::Turn, {0}),      Msg(G::Turn, {3}),   Msg(G::Turn, {255}), Msg(G::Turn),
        Msg(G::DroppedOut, {2}), Msg(G::DroppedOut), Msg(G::RoundWon, {9}), Msg(G::GaveUp, {7}) + "x\x01",
        Msg(G::Started, {1}),
    };
    // After each message the piece is still on 14, seat 1 still plays, seat 2 is still seated, no
    // path is set and no box opens.
    for (const std::string& m : odd) {
        SCOPED_TRACE(testing::PrintToString(m));
        Feed(m);
        EXPECT_EQ(Pos(1, 1), 14);
        EXPECT_EQ(game->CurrentSeat, 1);
        EXPECT_FALSE(game->Board.Seat(2).Out);
        EXPECT_TRUE(game->Board.Piece(1, 1).Path.empty());
        EXPECT_TRUE(boxes.empty());
    }
    EXPECT_TRUE(TakeSent().empty());
    // A code the game does not know shows its box.
    Feed(Msg(77, {1, 2}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Wrong control: 77\rSubcontrol: 1\rNetstring: \x01\x02");
}

TEST_F(LudoWindow, AllMyPiecesHomeIsReportedOnceTheWalkEnds) {
    {
        SCOPED_TRACE("my own pieces");
        ASSERT_NE(nullptr, Started(2));
        // Three pieces at 106 and one at 105: a 1 brings the last one home.
        Place({{1, 1, 105}, {1, 2, 106}, {1, 3, 106}, {1, 4, 106}});
        Feed(Msg(G::Turn, {1}));
        Roll(1);
        PressPiece(1, 1);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {1}), Msg(G::Piece, {1})}));
        Settle();
        // AllHome goes out only once the walk has settled, not when the piece is pressed.
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::AllHome)}));
        Tick(3000);
        EXPECT_TRUE(TakeSent().empty()) << "once, and no turn after it";
        game->LeaveGame();
    }
    {
        SCOPED_TRACE("a computer seat's");
        ASSERT_NE(nullptr, Started(2, 0, {"Me", "\x02"}));
        // 104 + 2 = 106, so the computer's roll brings its last piece home and ComputerHome goes
        // out instead.
        Place({{2, 1, 104}, {2, 2, 106}, {2, 3, 106}, {2, 4, 106}});
        Feed(Msg(G::Turn, {2}));
        RollNext(2);
        Tick(1550);
        Tick(1000);
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::Die, {2}), Msg(G::Piece, {1})}));
        Settle();
        EXPECT_EQ(TakeSent(), (std::vector<std::string>{Msg(G::ComputerHome)}));
    }
}

TEST_F(LudoWindow, TheBannerAndTheChat) {
    ASSERT_NE(nullptr, Started(2));
    // A banner for slot 2 leaves the view empty; only slot 1 sets its address.
    Feed(Msg(G::Banner, {2}) + "http://127.0.0.1/two\x01");
    EXPECT_EQ(game->BannerView->Url(), "");
    Feed(Msg(G::Banner, {1}) + "http://127.0.0.1/one\x01");
    EXPECT_EQ(game->BannerView->Url(), "http://127.0.0.1/one");
    // A chat line made of four zero values, the text and a closing Msg(0) adds one row.
    Feed(Msg(G::ChatIn, {0, 0, 0, 0}) + "Ann: hello" + Msg(0));
    EXPECT_EQ(ChatRows().back(), "Ann: hello");
    EXPECT_EQ(game->Chat->Setup().DumpFile, "Ludo.txt");
}

// The tests play no sound; the client does, and a sound the packs lack ends in the error log.
TEST_F(LudoWindow, EverySoundItPlaysLiesInThePacks) {
    // Each sound the window can play, the two from its setup and the five named here, must exist
    // in the packs.
    ASSERT_NE(nullptr, Open(2, 1, 3));
    const TLudoSetup& setup = game->Setup();
    for (const std::string& name : {setup.YourTurnSound, setup.RollSound, std::string("Walk.wav"), std::string("Haha.wav"),
                                    std::string("Safe.wav"), std::string("Rollover.wav"), std::string("Rolldown.wav")})
        EXPECT_TRUE(Mypacks().Exists(name)) << name;
}

TEST_F(LudoWindow, AWatchedTableSendsNothingAndWalksAtOnce) {
    ASSERT_NE(nullptr, Watched());
    // A watched table has no chat, and its pieces show at once without the glide.
    game->Start();
    EXPECT_EQ(game->Chat, nullptr);
    EXPECT_TRUE(game->BrickOf(1, 1)->IsShowing()) << "no glide either";
    // A start message with 0 as its first value leaves this client without the Controller role.
    Feed(Msg(G::Started, {0, 1}));
    EXPECT_FALSE(game->Controller);
    Feed(Msg(G::Turn, {1}));
    Feed(Msg(G::Die, {5}));
    Feed(Msg(G::Piece, {2}));
    // A watcher's move ends at once: the brick is already on 0 and idle.
    EXPECT_EQ(game->BrickOf(1, 2)->At, 0);
    EXPECT_TRUE(game->BrickOf(1, 2)->Idle());
    Feed(Msg(G::RoundWon, {1}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(sent.empty());
    StopWatching();
}

}  // namespace

}  // namespace ludo_test
