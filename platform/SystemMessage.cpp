/*
 * Routes user-facing messages and the program's exits through replaceable hooks. A message goes to
 * an installed sink, else to a modal GTK dialog, else to stderr, and both exit paths run the
 * before-exit function first. The sink, the before-exit function and the exit hook share one
 * mutex. Each call copies its function under the lock and runs it after releasing the lock, so a
 * hook may itself call the setters without deadlocking.
 */
#include "platform/SystemMessage.h"

#include "platform/GtkSetup.h"
#include "platform/Text.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex gMutex;
MessageSink gSink;
std::function<void()> gBeforeExit;
bool gFatalThrows = false;
ExitHook gExitHook;

// False without touching GTK when DISPLAY is unset or empty; otherwise whatever InitGtk reports.
bool displayAvailable() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    return InitGtk();
}

}  // namespace

void ShowSystemMessage(const std::string& caption, const std::string& text) {
    MessageSink sink;
    {
        std::lock_guard lock(gMutex);
        sink = gSink;
    }
    if (sink) {
        sink(caption, text);
        return;
    }
    const std::string utf8Caption = Cp1252ToUtf8(caption);
    const std::string utf8Text = Cp1252ToUtf8(text);
    if (displayAvailable()) {
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                                   "%s", utf8Text.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), utf8Caption.c_str());
        // Blocks in the dialog's own loop until OK is pressed; the event loop after the destroy
        // lets GTK process what the destruction queued before this returns.
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        while (gtk_events_pending()) gtk_main_iteration();
        return;
    }
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
}

void SetSystemMessageSink(MessageSink sink) {
    std::lock_guard lock(gMutex);
    gSink = std::move(sink);
}

void SetBeforeExit(std::function<void()> flush) {
    std::lock_guard lock(gMutex);
    gBeforeExit = std::move(flush);
}

void RunBeforeExit() {
    std::function<void()> flush;
    {
        std::lock_guard lock(gMutex);
        flush = gBeforeExit;
    }
    if (flush) flush();
}

void SetFatalExitThrows(bool on) { gFatalThrows = on; }

void FatalExit(const std::string& caption, const std::string& text, int code) {
    RunBeforeExit();
    ShowSystemMessage(caption, text);
    // A code of 0 is replaced by 1, so a fatal exit never reports success, whether it throws or
    // ends the process.
    if (gFatalThrows) throw FatalExitRequested(caption, text, code == 0 ? 1 : code);
    std::_Exit(code == 0 ? 1 : code);
}

void SetExitHook(ExitHook hook) {
    std::lock_guard lock(gMutex);
    gExitHook = std::move(hook);
}

void ExitProgram(int code) {
    RunBeforeExit();
    ExitHook hook;
    {
        std::lock_guard lock(gMutex);
        hook = gExitHook;
    }
    if (hook) {
        hook(code);
        return;
    }
    // _Exit runs no atexit handlers or destructors, so the open output streams are flushed here by
    // hand.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace platform
