/*
 * Builds the question window on a painter with an OK button, the question text and an answer list,
 * and reads the waiting line from the language texts. OK and Enter both just close it; filling it
 * and reading the answers is left to the dispatcher.
 */
#include "lobby/windows/Questionform.h"

#include "gfx/Components.h"
#include "gfx/MyGfx.h"

TQuestionform* Questionform = nullptr;

namespace {
constexpr const char* kSection = "Question";
}

TQuestionform::TQuestionform() {
    OnKeyPress = [this](TForm*, char& key) { FormKeyPress(key); };
    Painter = new TPaint(this, "Question");
    OkButton = new TRollover(Painter, kSection, "0_mbOk", "0_mbOk", [this](TMyObject* s) { OkClick(s); }, 0);
    OkButton->Show();
    QuestionText = TText::Create2(Painter, kSection, "Question");
    QuestionText->Show();
    Answers = new TMultilist(Painter, 1, kSection, "Answers");
    Answers->Show();
    WaitText = GetLangText(kSection, "Waitanswer");
}

TQuestionform::~TQuestionform() {
    // The global is cleared only when it still points here, so a newer window's pointer stays
    // intact.
    if (Questionform == this) Questionform = nullptr;
    FreeObject(Answers);
    FreeObject(QuestionText);
    FreeObject(OkButton);
    FreeObject(Painter);
}

void TQuestionform::FormKeyPress(char& key) {
    if (key != '\r') return;
    key = 0;
    Close();
}

void TQuestionform::OkClick(TMyObject*) { Close(); }

TQuestionform* CreateQuestionform() {
    Questionform = new TQuestionform();
    return Questionform;
}
