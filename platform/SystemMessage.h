#pragma once
#include <functional>
#include <stdexcept>
#include <string>

namespace platform {

// A plain system message box with an OK button: a GTK dialog when a display can be
// opened, a line on stderr otherwise. Texts are Windows-1252.
void ShowSystemMessage(const std::string& caption, const std::string& text);

// Tests (and the headless programs) take the messages instead; an empty sink restores
// the default.
using MessageSink = std::function<void(const std::string& caption, const std::string& text)>;
void SetSystemMessageSink(MessageSink sink);

// Runs before every deliberate exit of the program (flushes changed ini files and
// pending pack saves). One function; later registrations replace earlier ones.
void SetBeforeExit(std::function<void()> flush);
void RunBeforeExit();

// The one road out for the fatal exits: the before-exit flush, the message, then
// exit with a non-zero code. With SetFatalExitThrows(true) (tests) it throws
// FatalExitRequested after the message instead of ending the process.
[[noreturn]] void FatalExit(const std::string& caption, const std::string& text, int code = 1);
void SetFatalExitThrows(bool on);

// The one road out for the deliberate exits (the lobby closed, a restart handed over): the
// before-exit flush, then the process ends with code at once, without running the global
// destructors (the program's globals live until the process ends). With an exit hook set
// (tests) the hook is called after the flush instead, and the call returns.
void ExitProgram(int code);
using ExitHook = std::function<void(int code)>;
void SetExitHook(ExitHook hook);

struct FatalExitRequested : std::runtime_error {
    FatalExitRequested(std::string caption, std::string text, int code)
        : std::runtime_error(caption + ": " + text), caption(std::move(caption)), text(std::move(text)), code(code) {}
    std::string caption;
    std::string text;
    int code;
};

}  // namespace platform
