#include "games/board/Gammon.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/web/Browser.h"
#include "platform/EventLoop.h"
#include "tests/games/board/GammonWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gammon_test {

using namespace std::string_literals;
using test::Msg;
using G = TGammon;

namespace {

class Gammon : public test::GammonWindow {
protected:
    // My game as white (seat 1) in a match to Length, after the start message.
    void Started(std::int32_t length = 5, std::vector<std::string> names = {"Me", "Ann"}) {
        ASSERT_NE(nullptr, Open(1, length, names));
        Feed(Msg(G::Started));
        TakeSent();
    }
    // My turn begins and I roll D1-D2.
    void MyRoll(std::int32_t d1, std::int32_t d2) {
        Feed(Msg(G::TurnOver));
        Feed(Msg(G::Roll, {game->PlayerNo, d1, d2}));
        TakeSent();
    }
    bool Showing(TMygfx* element) const { return element->Visible(); }
};

TEST_F(Gammon, BuildsTheBoardAtTheStartAndSaysItIsReady) {
    ASSERT_NE(nullptr, Open(1, 5, {"Me", "Ann"}));
    EXPECT_EQ(800, game->Form->Width());
    EXPECT_EQ((std::vector<std::string>{">"}), TakeSent());
    EXPECT_TRUE(Model().OwnWhite);
    EXPECT_EQ(2, Points(1));
    EXPECT_EQ(25, Points(6));
    EXPECT_EQ("167", game->ScoreList->GetCellText(1, 1));
    EXPECT_EQ("167", game->ScoreList->GetCellText(2, 1));
    EXPECT_EQ("Points", game->ScoreList->GetCellText(0, 0));
    EXPECT_EQ("0", game->ScoreList->GetCellText(1, 0));
    // Every checker shows on its point: white's two on 1 hang from the top at the right.
    for (const auto& brick : game->Board->Bricks) EXPECT_TRUE(brick->Shown) << brick->Id;
    const TBrick& white0 = *game->Board->Bricks[0];
    EXPECT_EQ(Model().PointX(1), white0.X);
    EXPECT_LT(white0.Y, 300);
    EXPECT_EQ(game->Cube->CentreY, game->Cube->Frames->Top());
    EXPECT_FALSE(Showing(game->RollButton));
    EXPECT_FALSE(Showing(game->Cube));
    EXPECT_TRUE(Showing(game->OptionButton));
    EXPECT_TRUE(game->Anims);
    EXPECT_FALSE(game->Confirm);
    // Black's board mirrors it: its home board lies at the lower right as white's does on
    // white's board, and its 24 at the top right.
    game->Form->Close();
    ASSERT_NE(nullptr, Open(2, 5));
    EXPECT_FALSE(Model().OwnWhite);
    const TBrick& onSix = *game->Board->Bricks[15];
    EXPECT_GT(onSix.Y, 300);
    EXPECT_GE(onSix.X, Model().Geometry.RightX);
    const TBrick& onTwentyFour = *game->Board->Bricks[28];
    EXPECT_LT(onTwentyFour.Y, 300);
    EXPECT_GE(onTwentyFour.X, Model().Geometry.RightX);
}

TEST_F(Gammon, OpeningRollsDecideWhoMovesFirst) {
    Started();
    Click(game->RollButton);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Opening)}), TakeSent());
    EXPECT_FALSE(game->Countdown->Running());
    Feed(Msg(G::Opening, {1, 5}));
    Feed(Msg(G::Opening, {2, 3}));
    EXPECT_EQ(5, game->DiceDisplay->RightValue);
    EXPECT_EQ(3, game->DiceDisplay->LeftValue);
    Feed(Msg(G::OpeningWon));
    EXPECT_TRUE(game->MyTurn);
    EXPECT_TRUE(game->OpeningDone);
    EXPECT_EQ(5, Model().Dice[1]);
    EXPECT_EQ(3, Model().Dice[2]);
    EXPECT_EQ("You won the opening roll with 5 against 3: you move first.", ChatRows().back());
    // Both shown dice are cleared by the next opening roll; equal dice roll again.
    Feed(Msg(G::Opening, {1, 4}));
    EXPECT_EQ(0, game->DiceDisplay->LeftValue);
    Feed(Msg(G::OpeningSame));
    EXPECT_TRUE(Showing(game->RollButton));
    EXPECT_TRUE(game->Countdown->Running());
    // Out of range: a seat 3 or a die 7 changes nothing.
    Feed(Msg(G::Opening, {3, 4}));
    Feed(Msg(G::Opening, {2, 7}));
    EXPECT_EQ(0, game->DiceDisplay->LeftValue);
}

TEST_F(Gammon, DroppedMovesSendEachStepAndTheTurnEndsWhenTheDiceAreUsed) {
    Started();
    MyRoll(3, 1);
    ASSERT_TRUE(game->MyTurn);
    // 17 -> 20 with the 3, then 19 -> 20 with the 1.
    const std::int32_t mover = Model().TopChecker(17, true);
    auto [fx, fy] = CentreOf(mover);
    auto [tx, ty] = PointCentre(20);
    Drag(fx, fy, tx, ty);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Single, {18, 3})}), TakeSent());
    EXPECT_EQ(20, Model().Checkers[static_cast<std::size_t>(mover)].Pos);
    EXPECT_TRUE(Showing(game->UndoButton));
    const std::int32_t second = Model().TopChecker(19, true);
    std::tie(fx, fy) = CentreOf(second);
    std::tie(tx, ty) = PointCentre(20);
    Drag(fx, fy, tx, ty);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Single, {20, 1}), Msg(G::TurnOver)}), TakeSent());
    EXPECT_FALSE(game->MyTurn);
    EXPECT_FALSE(Showing(game->UndoButton));
    EXPECT_FALSE(game->Countdown->Running());
    EXPECT_EQ(2, Points(20));
    EXPECT_EQ("163", game->ScoreList->GetCellText(1, 1)) << "white's pips after 3 and 1";
    // The checker came to rest on its slot.
    const TBrick& b = *game->Board->Bricks[static_cast<std::size_t>(second)];
    EXPECT_EQ(Model().SlotPos(second).X, b.X);
    EXPECT_EQ(Model().SlotPos(second).Y, b.Y);
}

TEST_F(Gammon, ARefusedDropGoesBackAndACombinedDropSendsTwoSteps) {
    Started();
    MyRoll(6, 5);
    // 1 -> 3 is no die: back where it was picked up.
    const std::int32_t back = Model().TopChecker(1, true);
    const TBrick& b = *game->Board->Bricks[static_cast<std::size_t>(back)];
    const std::int32_t restX = b.X, restY = b.Y;
    auto [fx, fy] = CentreOf(back);
    auto [tx, ty] = PointCentre(3);
    Drag(fx, fy, tx, ty);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(restX, b.X);
    EXPECT_EQ(restY, b.Y);
    // 1 -> 12 with both dice: the lover's leap, one message a step.
    std::tie(tx, ty) = PointCentre(12);
    Drag(fx, fy, tx, ty);
    const std::vector<std::string> out = TakeSent();
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(G::Single, static_cast<std::uint8_t>(out[0][0]));
    EXPECT_EQ(2, out[0][1]);
    EXPECT_EQ(Msg(G::TurnOver), out[2]);
    EXPECT_EQ(12, Model().Checkers[static_cast<std::size_t>(back)].Pos);
}

TEST_F(Gammon, TheRightButtonMovesByTheSmallerDie) {
    Started();
    MyRoll(6, 2);
    const std::int32_t mover = Model().TopChecker(12, true);
    // A press on the bottom checker of the stack takes the top one.
    ASSERT_NE(2, mover);
    auto [x, y] = CentreOf(2);
    RightClick(x, y);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Single, {13, 2})}), TakeSent());
    EXPECT_EQ(14, Model().Checkers[static_cast<std::size_t>(mover)].Pos);
    EXPECT_EQ(0, Model().Dice[2]);
}

TEST_F(Gammon, TakingBackAHitReturnsTheHitCheckerAndTheDie) {
    Started();
    // White: one checker on 1, the rest home; black: a blot on 4, the rest on its 6.
    std::vector<TPlace> places{{true, 0, 1}, {false, 0, 4}};
    for (std::int32_t i = 1; i < 15; ++i) places.push_back({true, i, 20});
    for (std::int32_t i = 1; i < 15; ++i) places.push_back({false, i, 6});
    SetPosition(places);
    MyRoll(3, 5);
    auto [fx, fy] = CentreOf(0);
    auto [tx, ty] = PointCentre(4);
    Drag(fx, fy, tx, ty);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Single, {2, 3})}), TakeSent());
    EXPECT_EQ(25, Model().Checkers[15].Pos) << "the blot went to black's bar";
    EXPECT_EQ(21, Points(25));
    const TBrick& hit = *game->Board->Bricks[15];
    EXPECT_EQ(Model().SlotPos(15).X, hit.X);
    Click(game->UndoButton);
    // Index 0 + 1, target 4 + 2, source 1 + 2, hit 0 + 2.
    EXPECT_EQ((std::vector<std::string>{Msg(G::TakeBack, {1, 6, 3, 2})}), TakeSent());
    EXPECT_EQ(1, Model().Checkers[0].Pos);
    EXPECT_EQ(4, Model().Checkers[15].Pos);
    EXPECT_EQ(21, Points(4));
    EXPECT_EQ(0, Points(25));
    EXPECT_EQ(3, Model().Dice[1]);
    EXPECT_EQ(5, Model().Dice[2]);
    EXPECT_FALSE(Showing(game->UndoButton));
    EXPECT_EQ(Model().SlotPos(15).Y, hit.Y);
    EXPECT_TRUE(game->MyTurn);
}

TEST_F(Gammon, ARollWithoutALegalMoveEndsTheTurnAtOnce) {
    Started();
    // White on the bar against black's closed board.
    std::vector<TPlace> places{{true, 0, 0}};
    for (std::int32_t i = 1; i < 15; ++i) places.push_back({true, i, 20});
    for (std::int32_t i = 0; i < 12; ++i) places.push_back({false, i, 1 + i / 2});
    for (std::int32_t i = 12; i < 15; ++i) places.push_back({false, i, 13});
    SetPosition(places);
    Feed(Msg(G::TurnOver));
    TakeSent();
    Feed(Msg(G::Roll, {1, 3, 5}));
    EXPECT_EQ((std::vector<std::string>{Msg(G::TurnOver)}), TakeSent());
    EXPECT_FALSE(game->MyTurn);
    EXPECT_FALSE(Showing(game->UndoButton));
    EXPECT_FALSE(game->Countdown->Visible());
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(0, Model().Dice[static_cast<std::size_t>(i)]);
}

TEST_F(Gammon, TheGiveUpButtonShowsFromTheSixthTurn) {
    Started();
    for (std::int32_t turn = 1; turn <= 5; ++turn) {
        Feed(Msg(G::TurnOver));
        EXPECT_FALSE(Showing(game->GiveUpButton)) << turn;
    }
    Feed(Msg(G::TurnOver));
    EXPECT_TRUE(Showing(game->GiveUpButton));
    // A new game counts again.
    Feed(Msg(G::Lost, {1}));
    EXPECT_EQ(0, game->TurnCount);
    EXPECT_FALSE(Showing(game->GiveUpButton));
}

TEST_F(Gammon, TheCountdownWarnsInTheChatAndLeavesAtItsEnd) {
    Started();
    Feed(Msg(G::TurnOver));
    EXPECT_EQ(180, game->Countdown->Remaining());
    RunSeconds(149);
    EXPECT_NE("Hurry up: 30 seconds left for your turn!", ChatRows().back());
    RunSeconds(1);
    EXPECT_EQ("Hurry up: 30 seconds left for your turn!", ChatRows().back());
    TakeSent();
    RunSeconds(31);
    EXPECT_EQ(nullptr, hall->ActiveGame);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Leave)}), TakeSent());
}

TEST_F(Gammon, TheCrawfordGameHasNoCubeAndTheGamesAfterItHave) {
    Started(5);
    Feed(Msg(G::TurnOver));
    EXPECT_TRUE(Showing(game->Cube)) << "the cube is offered in an ordinary game";
    // The opponent reaches 4 of 5: the next game is played without doubling.
    Feed(Msg(G::Lost, {4}));
    EXPECT_EQ(4, game->OpponentScore);
    EXPECT_FALSE(game->Cube->Allowed);
    Feed(Msg(G::TurnOver));
    EXPECT_FALSE(Showing(game->Cube));
    // I win that game; the one after it has the cube again.
    Feed(Msg(G::Won));
    EXPECT_EQ(Msg(G::Won, {3}), TakeSent().back()) << "black still in white's home board";
    EXPECT_EQ(3, game->OwnScore);
    EXPECT_TRUE(game->Cube->Allowed);
    Feed(Msg(G::TurnOver));
    EXPECT_TRUE(Showing(game->Cube));
}

TEST_F(Gammon, TheCubeIsNotOfferedWhenItWouldReachTheMatchOrAgainstAComputer) {
    Started(3);
    Feed(Msg(G::Won));  // 3 points: the match is won outright
    EXPECT_EQ(3, game->OwnScore);
    EXPECT_FALSE(Showing(game->RollButton)) << "the match is over";
    game->Form->Close();
    ASSERT_NE(nullptr, Open(1, 5, {"Me", "\x02"}));
    EXPECT_TRUE(game->SeatTwoComputer);
    Feed(Msg(G::TurnOver));
    EXPECT_FALSE(Showing(game->Cube));
    // Own score 2 + cube 4 reaching 5 in a match to 5.
    game->Form->Close();
    Started(5);
    game->OwnScore = 2;
    game->Cube->Value = 4;
    EXPECT_FALSE(game->Cube->MayDouble());
    game->Cube->Value = 2;
    EXPECT_TRUE(game->Cube->MayDouble());
}

TEST_F(Gammon, ARefusedDoubleWinsTheGameForOneCubeValue) {
    Started();
    Feed(Msg(G::TurnOver));
    Click(game->Cube);
    EXPECT_EQ((std::vector<std::string>{Msg(G::DoubleOffer)}), TakeSent());
    EXPECT_TRUE(game->DoublePending);
    ASSERT_NE(nullptr, game->DoubleWait.Get());
    EXPECT_EQ("Waiting for your opponent's answer...", game->DoubleWait.Get()->Text()->Text());
    EXPECT_FALSE(Showing(game->Cube));
    // The opponent refused: the server gives me the game.
    Feed(Msg(G::Won));
    EXPECT_EQ((std::vector<std::string>{Msg(G::Won, {1})}), TakeSent());
    EXPECT_EQ(nullptr, game->DoubleWait.Get());
    EXPECT_FALSE(game->DoublePending);
    EXPECT_EQ(1, game->OwnScore);
    EXPECT_EQ("You won the game! Points won: 1.", boxes.back());
}

TEST_F(Gammon, AnAcceptedDoubleHandsTheCubeOver) {
    Started();
    Feed(Msg(G::TurnOver));
    Click(game->Cube);
    TakeSent();
    Feed(Msg(G::DoubleAccepted));
    EXPECT_EQ(2, game->Cube->Value);
    EXPECT_TRUE(game->Cube->OpponentHolds);
    EXPECT_EQ(game->Cube->HeldY, game->Cube->Frames->Top());
    EXPECT_EQ("Your double was accepted. The cube is now at 2.", boxes.back());
    EXPECT_TRUE(game->Countdown->Running());
    // The opponent doubles back: I accept, and hold the cube at 4.
    Feed(Msg(G::DoubleOffer));
    EXPECT_TRUE(game->DoubleBox->Visible());
    EXPECT_EQ("Your opponent doubles to 2. Do you accept?", game->DoubleText->Text());
    EXPECT_FALSE(Showing(game->RollButton));
    Click(game->DoubleAccept);
    EXPECT_EQ((std::vector<std::string>{Msg(G::DoubleAccepted)}), TakeSent());
    EXPECT_FALSE(game->DoubleBox->Visible());
    Feed(Msg(G::DoubleAccepted));
    EXPECT_EQ(4, game->Cube->Value);
    EXPECT_FALSE(game->Cube->OpponentHolds);
    EXPECT_EQ(game->Cube->OwnY, game->Cube->Frames->Top());
    // The cube stops at 64, whatever the wire says.
    for (std::int32_t i = 0; i < 6; ++i) Feed(Msg(G::DoubleAccepted));
    EXPECT_EQ(64, game->Cube->Value);
    EXPECT_EQ(7, game->Cube->Frames->CurrentFrame());
}

TEST_F(Gammon, RefusingTheOpponentsDoubleSendsTheLoss) {
    Started();
    Feed(Msg(G::DoubleOffer));
    Click(game->DoubleRefuse);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Lost)}), TakeSent());
    EXPECT_FALSE(game->DoubleBox->Visible());
    EXPECT_TRUE(Showing(game->OptionButton));
    // The first acceptance at 1 would have made the cube mine.
    Feed(Msg(G::DoubleOffer));
    Click(game->DoubleAccept);
    Feed(Msg(G::DoubleAccepted));
    EXPECT_FALSE(game->Cube->OpponentHolds);
    EXPECT_EQ(2, game->Cube->Value);
}

TEST_F(Gammon, TheOpponentsResignationIsAcceptedOrRefused) {
    Started();
    answers = {mbYes};
    boxes.clear();
    Feed(Msg(G::Resign, {2}));
    ASSERT_EQ(2u, boxes.size()) << "the offer, then my win";
    EXPECT_EQ("Your opponent offers to give up a Gammon game. Do you accept?", boxes[0]);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Won, {2})}), TakeSent());
    EXPECT_EQ(2, game->OwnScore);
    answers = {mbNo};
    Feed(Msg(G::Resign, {3}));
    EXPECT_EQ("Your opponent offers to give up a Backgammon game. Do you accept?", boxes.back());
    EXPECT_EQ((std::vector<std::string>{Msg(G::ResignRefused)}), TakeSent());
    EXPECT_EQ(2, game->OwnScore);
    EXPECT_FALSE(game->Countdown->Visible());
    // A kind out of range asks nothing.
    const std::size_t asked = boxes.size();
    Feed(Msg(G::Resign, {4}));
    Feed(Msg(G::Resign, {0}));
    EXPECT_EQ(asked, boxes.size());
}

TEST_F(Gammon, MyResignationOffersWhatThePositionAllows) {
    Started();
    for (std::int32_t turn = 0; turn < 6; ++turn) Feed(Msg(G::TurnOver));
    ASSERT_TRUE(Showing(game->GiveUpButton));
    Click(game->GiveUpButton);
    TGlide& menu = *game->GiveUpMenus[2];
    ASSERT_TRUE(menu.IsOpen()) << "checkers out of the home board: all three kinds";
    EXPECT_EQ("Backgammon", menu.GetItem(2)->Caption());
    menu.OnSelect(menu.GetItem(1), 0, 1);
    menu.Close();
    EXPECT_EQ((std::vector<std::string>{Msg(G::Resign, {2})}), TakeSent());
    EXPECT_FALSE(Showing(game->GiveUpButton));
    ASSERT_NE(nullptr, game->ResignWait.Get());
    // Refused: the wait goes and a notice says so.
    Feed(Msg(G::ResignRefused));
    EXPECT_EQ(nullptr, game->ResignWait.Get());
    EXPECT_EQ("Your opponent refused your offer to give up.", boxes.back());
    EXPECT_TRUE(game->Countdown->Running());
    // All home: normal and gammon; one checker off: normal alone.
    std::vector<TPlace> places;
    for (std::int32_t i = 0; i < 15; ++i) places.push_back({true, i, 20});
    for (std::int32_t i = 0; i < 15; ++i) places.push_back({false, i, 6});
    SetPosition(places);
    game->GiveUpClick();
    EXPECT_TRUE(game->GiveUpMenus[1]->IsOpen());
    game->GiveUpMenus[1]->Close();
    places[0].Pos = GammonModel::kOff;
    SetPosition(places);
    game->GiveUpClick();
    EXPECT_TRUE(game->GiveUpMenus[0]->IsOpen());
    EXPECT_FALSE(game->GiveUpMenus[2]->IsOpen());
}

TEST_F(Gammon, ALostGameAddsThePointsTimesTheCube) {
    Started();
    game->Cube->Value = 4;
    Feed(Msg(G::Lost, {2}));
    EXPECT_EQ(8, game->OpponentScore);
    EXPECT_EQ("Ann won. Points lost: 2.", boxes.back()) << "the points as the server counts them";
    EXPECT_EQ(1, game->Cube->Value);
    EXPECT_EQ("8", game->ScoreList->GetCellText(2, 0));
    EXPECT_TRUE(Showing(game->RollButton));
}

TEST_F(Gammon, OpponentMovesAreCheckedBeforeTheyTouchTheBoard) {
    Started();
    const auto before = Model().Points;
    // Black's top checker on 13 moves 5 to 8.
    Feed(Msg(G::Single, {14, 5}));
    EXPECT_EQ(24, Points(13));
    EXPECT_EQ(24, Points(8));
    auto after = Model().Points;
    // No black checker on 1 (white's there), a position past 25, distance 0 or 7, a short
    // message: each changes nothing.
    for (const std::string& bad : {Msg(G::Single, {2, 3}), Msg(G::Single, {27, 1}), Msg(G::Single, {0, 1}),
                                   Msg(G::Single, {14, 0}), Msg(G::Single, {14, 7}), Msg(G::Single, {14})}) {
        Feed(bad);
        EXPECT_EQ(after, Model().Points);
    }
    // The take-back message out of range (index 16, target 28, hit 17) changes nothing;
    // the real one restores the start.
    for (const std::string& bad : {Msg(G::TakeBack, {16, 10, 15, 1}), Msg(G::TakeBack, {1, 28, 15, 1}),
                                   Msg(G::TakeBack, {1, 10, 15, 19})}) {
        Feed(bad);
        EXPECT_EQ(after, Model().Points);
    }
    const std::int32_t moved = Model().TopChecker(8, false) - 15;
    Feed(Msg(G::TakeBack, {moved + 1, 10, 15, 1}));
    EXPECT_EQ(before, Model().Points);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Gammon, AnUnknownCodeShowsTheWrongControlBox) {
    Started();
    Feed(Msg(200, {7}));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(0u, boxes.back().find("Wrong control: 200"));
}

TEST_F(Gammon, TheConfirmationWaitsForYesOrNo) {
    Started();
    game->Confirm = true;
    MyRoll(6, 5);
    const std::int32_t mover = Model().TopChecker(1, true);
    auto [fx, fy] = CentreOf(mover);
    auto [tx, ty] = PointCentre(12);
    // No: the last step is taken back and the turn goes on.
    platform::MainLoop().Post([this] {
        EXPECT_TRUE(game->DoubleBox->Visible());
        EXPECT_EQ("Are these your moves?", game->DoubleText->Text());
        Click(game->ConfirmNo);
    });
    Drag(fx, fy, tx, ty);
    std::vector<std::string> out = TakeSent();
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(G::TakeBack, static_cast<std::uint8_t>(out[2][0]));
    EXPECT_TRUE(game->MyTurn);
    EXPECT_FALSE(game->DoubleBox->Visible());
    // Yes: the turn is over.
    EXPECT_EQ(7, Model().Checkers[static_cast<std::size_t>(mover)].Pos);
    std::tie(fx, fy) = CentreOf(mover);
    platform::MainLoop().Post([this] { Click(game->ConfirmYes); });
    RightClick(fx, fy);
    out = TakeSent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(Msg(G::TurnOver), out.back());
    EXPECT_FALSE(game->MyTurn);
}

TEST_F(Gammon, ClosingTheWindowDuringTheConfirmationEndsTheWaitWithoutTheGame) {
    Started();
    game->Confirm = true;
    MyRoll(6, 5);
    const std::int32_t mover = Model().TopChecker(1, true);
    auto [fx, fy] = CentreOf(mover);
    auto [tx, ty] = PointCentre(12);
    bool closed = false;
    platform::MainLoop().Post([this, &closed] {
        closed = true;
        game->Form->Close();
    });
    Drag(fx, fy, tx, ty);
    EXPECT_TRUE(closed);
    EXPECT_EQ(nullptr, hall->ActiveGame);
    const std::vector<std::string> out = TakeSent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(Msg(G::Leave), out.back()) << "left, and no turn-over after it";
}

TEST_F(Gammon, TheOptionsPanelSetsTheOptionsAndBlocksTheGame) {
    Started();
    Click(game->OptionButton);
    ASSERT_TRUE(game->Options->Shown);
    EXPECT_FALSE(game->Chat->Edit()->Visible());
    EXPECT_TRUE(game->Options->Anims->Checked());
    Click(game->Options->Automatic);
    EXPECT_TRUE(game->Automatic);
    Click(game->Options->Anims);
    EXPECT_FALSE(game->Anims);
    // While it shows the roll button does nothing; its Ok rolls when the button shows.
    Click(game->RollButton);
    EXPECT_TRUE(TakeSent().empty());
    Click(game->Options->Ok);
    EXPECT_FALSE(game->Options->Shown);
    EXPECT_TRUE(game->Chat->Edit()->Visible());
    EXPECT_EQ((std::vector<std::string>{Msg(G::Opening)}), TakeSent());
    // A new game switches the automatic roll off.
    Feed(Msg(G::Lost, {1}));
    EXPECT_FALSE(game->Automatic);
}

TEST_F(Gammon, SmallDiceShowWhereTheHoveredCheckersMayGo) {
    Started();
    MyRoll(3, 1);
    // Over white's 17: 20, 18 and the pair on 21.
    auto [x, y] = PointCentre(17);
    Armed();
    windows.mouseMove(game->Form->Window(), {x, y});
    EXPECT_EQ(17, game->Board->Hover);
    EXPECT_EQ(4, game->SmallDice->ShownCount());
    EXPECT_EQ(Model().SmallDiceAnchor(20).X + (Model().SmallDiceAnchor(20).Width - 18) / 2,
              game->SmallDice->Dice[0].X);
    EXPECT_EQ(3, game->SmallDice->Dice[0].Frame);
    EXPECT_EQ(game->SmallDice->Dice[2].X + 18, game->SmallDice->Dice[3].X) << "the pair meets in the middle";
    // Over the opponent's point nothing shows.
    std::tie(x, y) = PointCentre(13);
    windows.mouseMove(game->Form->Window(), {x, y});
    EXPECT_EQ(0, game->SmallDice->ShownCount());
}

TEST_F(Gammon, BearingOffTheLastCheckerWinsWithTheResultKind) {
    struct Case {
        const char* name;
        std::int32_t blackPos;  // where black's one checker left on the board stands
        std::int32_t blackOff;  // black checkers borne off
        std::int32_t kind;
    };
    const Case cases[] = {
        {"black on its bar: backgammon", 25, 0, 3},
        {"black in white's home board: backgammon", 20, 0, 3},
        {"black out of it, none off: gammon", 10, 0, 2},
        {"black has borne off: normal", 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started(7);
        std::vector<TPlace> places{{true, 0, 23}};
        for (std::int32_t i = 0; i < 15 - c.blackOff; ++i) places.push_back({false, i, i == 0 ? c.blackPos : 6});
        SetPosition(places);
        MyRoll(2, 1);
        auto [fx, fy] = CentreOf(0);
        const GammonModel::TGeometry& g = Model().Geometry;
        // Let go over the tray: outside the points, so the die that bears it off is used.
        Drag(fx, fy, g.TakeoutX + g.TakeoutWidth / 2, g.TopY + g.Height / 2);
        EXPECT_EQ((std::vector<std::string>{Msg(G::Single, {24, 2}), Msg(G::Won, {c.kind})}), TakeSent());
        EXPECT_EQ(c.kind, game->OwnScore);
        EXPECT_EQ("You won the game! Points won: " + std::to_string(c.kind) + ".", boxes.back());
        EXPECT_EQ(2, Points(1)) << "the next game starts";
        game->Form->Close();
    }
}

// The match's last game leaves its result in the window: the box stands over the final
// score (a won match offers no turn), and the table's close that follows at once takes the
// window only once the box is answered. Before, a won match showed nothing: the window
// went with the close, and only the lobby's line told the result.
TEST_F(Gammon, TheMatchsLastGameShowsItsResultBeforeTheWindowGoes) {
    struct Case {
        const char* name;
        std::int32_t length;
        std::function<void()> end;
        const char* box;
        std::int32_t own, opponent;
        bool won;
    };
    const Case cases[] = {
        {"the server gives me the game", 1, [&] { Feed(Msg(G::Won)); }, "You won the game! Points won: 3.", 3, 0, true},
        {"I accept the opponent's gammon",
         2,
         [&] {
             answers = {mbYes};
             Feed(Msg(G::Resign, {2}));
         },
         "You won the game! Points won: 2.", 2, 0, true},
        {"I bear off my last checker",
         1,
         [&] {
             std::vector<TPlace> places{{true, 0, 23}};
             for (std::int32_t i = 0; i < 15; ++i) places.push_back({false, i, i == 0 ? 10 : 6});
             SetPosition(places);
             MyRoll(2, 1);
             auto [fx, fy] = CentreOf(0);
             const GammonModel::TGeometry& g = Model().Geometry;
             Drag(fx, fy, g.TakeoutX + g.TakeoutWidth / 2, g.TopY + g.Height / 2);
         },
         "You won the game! Points won: 2.", 2, 0, true},
        {"the opponent wins it", 1, [&] { Feed(Msg(G::Lost, {1})); }, "Ann won. Points lost: 1.", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started(c.length);
        boxes.clear();
        bool windowKept = false, turnOffered = true;
        std::string score;
        OnBox = [&] {
            // The opponent's offer comes before the result.
            if (boxes.back() != c.box) return;
            turnOffered = Showing(game->RollButton) || game->Countdown->Running() || game->MyTurn;
            score = game->ScoreList->GetCellText(1, 0) + ":" + game->ScoreList->GetCellText(2, 0);
            Feed(Msg(G::Closed));
            windowKept = hall->ActiveGame == game && game->Form->Visible();
        };
        c.end();
        OnBox = nullptr;
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(c.box, boxes.back());
        if (c.won) {
            EXPECT_FALSE(turnOffered) << "the match is over";
        }
        EXPECT_EQ(std::to_string(c.own) + ":" + std::to_string(c.opponent), score);
        EXPECT_TRUE(windowKept) << "the window stays while its result is shown";
        EXPECT_EQ(nullptr, hall->ActiveGame) << "and goes with the table once it is answered";
        game = nullptr;
    }
}

TEST_F(Gammon, LosingTheFocusDropsTheDraggedCheckerOnTheLastPoint) {
    Started();
    MyRoll(4, 2);
    const std::int32_t mover = Model().TopChecker(12, true);
    auto [fx, fy] = CentreOf(mover);
    auto [tx, ty] = PointCentre(16);
    Armed();
    const platform::Window& w = game->Form->Window();
    windows.mouseMove(w, {fx, fy});
    windows.mouseDown(w, {fx, fy});
    windows.mouseMove(w, {tx, ty});
    EXPECT_EQ(16, game->Board->Hover);
    ASSERT_NE(nullptr, game->Board->Dragged);
    EXPECT_TRUE(game->Board->Clipped);
    windows.deactivateApplication();
    EXPECT_EQ(nullptr, game->Board->Dragged);
    EXPECT_FALSE(game->Board->Clipped);
    EXPECT_EQ(16, Model().Checkers[static_cast<std::size_t>(mover)].Pos);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Single, {13, 4})}), TakeSent());
}

TEST_F(Gammon, ADraggedCheckerStaysOnTheBoardAndOffTheBarStrip) {
    Started();
    MyRoll(4, 2);
    const std::int32_t mover = Model().TopChecker(12, true);
    const TBrick& b = *game->Board->Bricks[static_cast<std::size_t>(mover)];
    const std::int32_t restX = b.X, restY = b.Y;
    auto [fx, fy] = CentreOf(mover);
    Armed();
    const platform::Window& w = game->Form->Window();
    const GammonModel::TGeometry& g = Model().Geometry;
    windows.mouseMove(w, {fx, fy});
    windows.mouseDown(w, {fx, fy});
    // Far outside the board: the checker stays inside it.
    windows.mouseMove(w, {2, 590});
    EXPECT_EQ(g.LeftX, b.X);
    EXPECT_EQ(g.RightBottom() - b.Height, b.Y);
    // Into the bar strip from the left half: it jumps to the right half's edge.
    windows.mouseMove(w, {g.LeftX + 100, g.TopY + 100});
    windows.mouseMove(w, {(g.LeftRight() + g.RightX) / 2, g.TopY + 100});
    EXPECT_GE(b.X + b.Width / 2, g.RightX);
    EXPECT_EQ(g.RightX, windows.pointerPosition().x - game->Form->Left());
    // Let go where no die reaches: back to its place.
    windows.mouseUp(w, {(g.LeftRight() + g.RightX) / 2, g.TopY + 100});
    EXPECT_EQ(restX, b.X);
    EXPECT_EQ(restY, b.Y);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Gammon, AltAInTheChatSwitchesTheAutomaticRoll) {
    Started();
    ASSERT_TRUE(game->Chat->Edit()->Visible());
    game->Chat->Edit()->SetFocus();
    windows.pressKey('A', std::nullopt, ssAlt);
    EXPECT_TRUE(game->Automatic);
    // My next turn rolls by itself.
    Feed(Msg(G::OpeningSame));
    EXPECT_EQ((std::vector<std::string>{Msg(G::Opening)}), TakeSent());
    windows.pressKey('A', std::nullopt, ssAlt);
    EXPECT_FALSE(game->Automatic);
}

TEST_F(Gammon, AWatcherReadsTheMoverAndHolderBytesAndSendsNothing) {
    ASSERT_NE(nullptr, Watched());
    EXPECT_EQ(nullptr, game->Chat);
    EXPECT_TRUE(game->BannerViews.empty());
    EXPECT_FALSE(game->OptionButton->Visible());
    // Mover byte 1: black, the other colour of the watched seat; 0: white.
    Feed(Msg(G::Single, {1, 14, 5}));
    EXPECT_EQ(24, Points(13));
    EXPECT_EQ(24, Points(8));
    Feed(Msg(G::Single, {0, 2, 3}));
    EXPECT_EQ(1, Points(1));
    EXPECT_EQ(1, Points(4));
    // The take-back's byte: non-zero black.
    const std::int32_t black = Model().TopChecker(8, false) - 15;
    Feed(Msg(G::TakeBack, {1, black + 1, 10, 15, 1}));
    EXPECT_EQ(25, Points(13));
    EXPECT_EQ(23, Points(8));
    // The holder byte: non-zero, seat 2 holds the cube.
    Feed(Msg(G::DoubleAccepted, {2}));
    EXPECT_TRUE(game->Cube->OpponentHolds);
    EXPECT_EQ(2, game->Cube->Value);
    Feed(Msg(G::DoubleAccepted, {0}));
    EXPECT_FALSE(game->Cube->OpponentHolds);
    EXPECT_EQ(4, game->Cube->Value);
    // The seat byte of a lost game: 0 counts for the watched seat.
    Feed(Msg(G::Lost, {0, 1}));
    EXPECT_EQ(4, game->OwnScore);
    Feed(Msg(G::Lost, {1, 2}));
    EXPECT_EQ(2, game->OpponentScore);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(boxes.empty());
    StopWatching();
    EXPECT_TRUE(sent.empty());
}

TEST_F(Gammon, ACheckerTravelsItsArcOnTheMillisecondClockUnlessAnimationsAreOff) {
    Started();
    ASSERT_TRUE(game->Anims);
    const std::int32_t black = Model().TopChecker(13, false);
    const TBrick& b = *game->Board->Bricks[static_cast<std::size_t>(black)];
    std::vector<std::pair<std::int32_t, std::int32_t>> path;
    auto pace = game->Pace;
    game->Pace = [&](std::int64_t due) {
        path.emplace_back(b.X, b.Y);
        pace(due);
    };
    const std::int64_t start = GetMilliseconds();
    Feed(Msg(G::Single, {14, 5}));
    EXPECT_EQ(50 * 10, GetMilliseconds() - start) << "fifty points, ten milliseconds each";
    ASSERT_EQ(50u, path.size());
    // A half circle between the two slots: the middle of the path lies well off the line.
    const auto [fromX, fromY] = path.front();
    const auto [toX, toY] = path.back();
    const auto [midX, midY] = path[25];
    const double lineY = fromY + double(toY - fromY) * (midX - fromX) / std::max(1, toX - fromX);
    EXPECT_GT(std::abs(midY - lineY), 20.0);
    EXPECT_EQ(Model().SlotPos(black).X, b.X);
    EXPECT_EQ(Model().SlotPos(black).Y, b.Y);
    // A hit: the mover travels, then the hit checker to its bar.
    SetPosition({{true, 0, 5}, {false, 0, 8}});
    path.clear();
    Feed(Msg(G::Single, {9, 3}));
    EXPECT_EQ(100u, path.size());
    EXPECT_EQ(0, Model().Checkers[0].Pos);
    // Without animations the checkers jump.
    game->Anims = false;
    path.clear();
    Feed(Msg(G::Single, {6, 2}));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(3, Model().Checkers[15].Pos);
}

TEST_F(Gammon, AGrowingStackIsLaidOutAgainWithTighterSpacing) {
    Started();
    std::vector<TPlace> places{{false, 6, 18}};
    for (std::int32_t i = 0; i < 6; ++i) places.push_back({false, i, 13});
    for (std::int32_t i = 0; i < 15; ++i) places.push_back({true, i, 20});
    SetPosition(places);
    const auto lowestGap = [this] {
        return game->Board->Bricks[15]->Y - game->Board->Bricks[16]->Y;
    };
    EXPECT_EQ((180 - 32) / 6, lowestGap());
    Feed(Msg(G::Single, {19, 5}));
    EXPECT_EQ(13, Model().Checkers[21].Pos);
    EXPECT_EQ((180 - 32) / 7, lowestGap()) << "the checkers already there moved closer";
    for (std::int32_t id = 15; id <= 21; ++id) {
        const TBrick& b = *game->Board->Bricks[static_cast<std::size_t>(id)];
        EXPECT_EQ(Model().SlotPos(id).Y, b.Y) << id;
    }
}

TEST_F(Gammon, SmallDiceOfADoubleAndOfABearOff) {
    Started();
    MyRoll(2, 2);
    auto [x, y] = PointCentre(12);
    Armed();
    windows.mouseMove(game->Form->Window(), {x, y});
    ASSERT_EQ(4, game->SmallDice->ShownCount());
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(2, game->SmallDice->Dice[k].Frame);
        EXPECT_EQ(14 + 2 * static_cast<std::int32_t>(k), game->SmallDice->Dice[k].Target);
    }
    // One die used: three steps are left to show.
    const std::int32_t mover = Model().TopChecker(12, true);
    auto [fx, fy] = CentreOf(mover);
    auto [tx, ty] = PointCentre(14);
    Drag(fx, fy, tx, ty);
    std::tie(x, y) = PointCentre(12);
    windows.mouseMove(game->Form->Window(), {x, y - 40});
    windows.mouseMove(game->Form->Window(), {x, y});
    EXPECT_EQ(3, game->SmallDice->ShownCount());
    game->Form->Close();

    // Every checker home: a die that bears off shows in the tray's column, under the board.
    Started();
    std::vector<TPlace> places{{true, 0, 23}, {true, 1, 20}};
    for (std::int32_t i = 0; i < 15; ++i) places.push_back({false, i, 6});
    SetPosition(places);
    MyRoll(6, 1);
    std::tie(x, y) = PointCentre(20);
    windows.mouseMove(game->Form->Window(), {x, y});
    const GammonModel::TGeometry& g = Model().Geometry;
    const TSmalldices::TDie& off = game->SmallDice->Dice[0];
    ASSERT_TRUE(off.Shown);
    EXPECT_EQ(GammonModel::kOff, off.Target);
    EXPECT_EQ(g.TakeoutX + (g.TakeoutWidth - 18) / 2, off.X);
    EXPECT_EQ(g.Bottom() + game->SmallDice->Margin, off.Y);
    EXPECT_EQ(6, off.Frame);
}

TEST_F(Gammon, ChatLinesBannersAndTheTablesClose) {
    Started();
    // A relayed line: two bytes, the fonts, the line and its closing byte.
    Feed("\x09\x01\x01\x00\x00"s + "Ann: hello" + "\x01"s);
    EXPECT_EQ("Ann: hello", ChatRows().back());
    // Typing a line sends it as message 8.
    game->Chat->Edit()->SetFocus();
    windows.typeText("gl\r");
    const std::vector<std::string> out = TakeSent();
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(8, out[0][0]);
    EXPECT_NE(std::string::npos, out[0].find("gl"));
    // Three banner views, slots 1..3; any other slot is left alone.
    ASSERT_EQ(3u, game->BannerViews.size());
    Feed(Msg(G::Banner, {3}) + "http://127.0.0.1:1/three\x01"s);
    Feed(Msg(G::Banner, {4}) + "http://127.0.0.1:1/four\x01"s);
    EXPECT_EQ("http://127.0.0.1:1/three", game->BannerViews[2]->Url());
    EXPECT_EQ("", game->BannerViews[0]->Url());
    // The table closes: the window goes, telling the server it leaves.
    Feed(Msg(G::Closed));
    EXPECT_EQ(nullptr, hall->ActiveGame);
    EXPECT_EQ((std::vector<std::string>{Msg(G::Leave)}), TakeSent());
}

}  // namespace

}  // namespace gammon_test
