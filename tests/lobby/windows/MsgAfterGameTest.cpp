/*
 * Tests the message shown after a game. TMsgAfterGame::Create queues a box that appears on the
 * lobby window only once the hall has no active game. A text that is a language key is shown
 * through the language file. The fixture points the global GameHall at its own TGames, and clears
 * both ActiveGame and GameHall on teardown so later tests see no game.
 */
#include "lobby/windows/MsgAfterGame.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "lobby/hall/Games.h"
#include "tests/lobby/windows/ChatformFixture.h"

#include <gtest/gtest.h>

namespace msg_after_game_test {

namespace {

class MsgAfterGameTest : public test::ChatformFixture {
protected:
    MsgAfterGameTest() { GameHall = &hall; }
    ~MsgAfterGameTest() override {
        hall.ActiveGame = nullptr;
        GameHall = nullptr;
    }
    TGames hall;
};

TEST_F(MsgAfterGameTest, WaitsForTheGameToEndThenShowsItsBoxOnTheLobbyAndGoes) {
    MakeShown();
    // Only whether a game runs matters here; the object is never touched.
    alignas(std::max_align_t) static char running[1];
    hall.ActiveGame = reinterpret_cast<TBaseGame*>(running);
    TMsgAfterGame::Create("You won 3 - 1.");
    // Ten ticks of 50 ms each, 500 ms in all, with a game still running must leave no box open.
    for (int i = 0; i < 10; ++i) Advance(50);
    test::PumpPending();
    EXPECT_TRUE(Boxes(form->Painter).empty());

    hall.ActiveGame = nullptr;
    std::vector<std::string> shown;
    Advance(50);  // the box is asked for from the loop, after this answer
    // Later runs its body inside the box's modal wait, so the box is read and closed with OK
    // before PumpPending returns.
    Later([&] {
        for (TMsgform* box : Boxes(form->Painter)) {
            shown.push_back(box->Text()->Text() + " | " + box->Caption()->Text());
            EXPECT_EQ(box->Buttons().size(), 1u);
            ClickOn(form, box->Button(mbOk));
        }
    });
    test::PumpPending();
    EXPECT_EQ(shown, (std::vector<std::string>{"You won 3 - 1. | " + GetLangTextDef("Message", "System", "System")}));
    EXPECT_TRUE(Boxes(form->Painter).empty());
}

TEST_F(MsgAfterGameTest, AMessageKeyIsLookedUpInTheLanguageFile) {
    MakeShown();
    TMsgAfterGame::Create("MemberOnly");
    std::string text;
    Advance(50);
    Later([&] {
        const auto boxes = Boxes(form->Painter);
        ASSERT_EQ(boxes.size(), 1u);
        text = boxes[0]->Text()->Text();
        ClickOn(form, boxes[0]->Button(mbOk));
    });
    test::PumpPending();
    EXPECT_EQ(text, GetLangText("Message", "MemberOnly"));
}

}  // namespace

}  // namespace msg_after_game_test
