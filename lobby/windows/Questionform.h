#pragma once
#include "gfx/Form.h"

#include <string>

class TMultilist;
class TMyObject;
class TPaint;
class TRollover;
class TText;

// The question window: a question of the server with its list of answers, closed by OK or
// Enter. Layout and texts: section "Question". The dispatcher fills the question and the
// answers and shows it. Made once by the start-up.
class TQuestionform : public TForm {
public:
    TQuestionform();

    // Enter closes the window; the key goes no further.
    void FormKeyPress(char& key);
    void OkClick(TMyObject* sender);

    TPaint* Painter = nullptr;
    TRollover* OkButton = nullptr;
    TText* QuestionText = nullptr;
    TMultilist* Answers = nullptr;
    // The dispatcher's line while an answer is awaited: [Question] Waitanswer.
    std::string WaitText;

protected:
    ~TQuestionform() override;
};

// The one question window, or none before the start-up made it and after it went.
extern TQuestionform* Questionform;
TQuestionform* CreateQuestionform();
