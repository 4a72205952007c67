#pragma once
#include <functional>
#include <string>

namespace platform {

// The platform's own question dialog with Yes and No (a question icon), for the few
// questions asked before the program's drawn windows exist. True for Yes. Without a display
// there is nobody to ask, and the answer is No. Texts are Windows-1252.
[[nodiscard]] bool AskSystemQuestion(const std::string& caption, const std::string& text);

// Tests answer the questions instead; an empty sink restores the dialog.
using QuestionSink = std::function<bool(const std::string& caption, const std::string& text)>;
void SetSystemQuestionSink(QuestionSink sink);

// The program's name as the window system shows it (task bars, window lists).
void SetProgramTitle(const std::string& cp1252);

}  // namespace platform
