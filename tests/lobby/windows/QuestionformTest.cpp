/*
 * Tests the question window. ShowQuestion fills in a question and two answers and shows the
 * window. The tests check the stored texts and the waiting line from the language file. Enter or
 * OK hides the window, while other keys leave both the window and the key untouched. The
 * destructor frees the window so each test builds a fresh one.
 */
#include "lobby/windows/Questionform.h"

#include "gfx/Components.h"
#include "tests/lobby/windows/ChatformFixture.h"

#include <gtest/gtest.h>

namespace questionform_test {

namespace {

class QuestionformTest : public test::ChatformFixture {
protected:
    ~QuestionformTest() override {
        if (Questionform) FreeObject(Questionform);
    }
    TQuestionform* ShowQuestion() {
        CreateQuestionform();
        Questionform->QuestionText->SetText("Which table?");
        Questionform->Answers->AddCell("Table 1");
        Questionform->Answers->AddCell("Table 2");
        Questionform->Show();
        windows.activate(Questionform->Window());
        windows.paintAll();
        return Questionform;
    }
};

TEST_F(QuestionformTest, HoldsTheQuestionTheAnswersAndTheWaitingLine) {
    ShowQuestion();
    EXPECT_EQ(Questionform->Answers->RowCount(), 2);
    // The answers are rows of column 0, so row 1 holds the second one.
    EXPECT_EQ(Questionform->Answers->GetCellText(0, 1), "Table 2");
    EXPECT_EQ(Questionform->WaitText, GetLangText("Question", "Waitanswer"));
    EXPECT_FALSE(Questionform->WaitText.empty());
    EXPECT_TRUE(Questionform->OkButton->IsShowing());
    EXPECT_TRUE(Questionform->QuestionText->IsShowing());
}

TEST_F(QuestionformTest, EnterAndOkCloseTheWindowOtherKeysDoNot) {
    ShowQuestion();
    char key = 'a';
    Questionform->FormKeyPress(key);
    EXPECT_EQ(key, 'a');
    EXPECT_TRUE(Questionform->Visible());
    windows.keyPress('\r');
    EXPECT_FALSE(Questionform->Visible());

    Questionform->Show();
    windows.activate(Questionform->Window());
    windows.paintAll();
    ClickOn(Questionform, Questionform->OkButton);
    EXPECT_FALSE(Questionform->Visible());
}

TEST_F(QuestionformTest, EnterIsConsumed) {
    ShowQuestion();
    // FormKeyPress takes the key by reference and sets a handled Enter to 0, where an 'a' came
    // back as it was.
    char key = '\r';
    Questionform->FormKeyPress(key);
    EXPECT_EQ(key, 0);
}

}  // namespace

}  // namespace questionform_test
