/*
 * Asks a Yes/No question through an installed sink or, when a display exists, a modal GTK question
 * dialog, and sets the application name GLib reports. The sink is copied under the mutex and
 * called outside it.
 */
#include "platform/SystemQuestion.h"

#include "platform/GtkSetup.h"
#include "platform/Text.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex gMutex;
QuestionSink gSink;

bool displayAvailable() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    return InitGtk();
}

}  // namespace

bool AskSystemQuestion(const std::string& caption, const std::string& text) {
    QuestionSink sink;
    {
        std::lock_guard lock(gMutex);
        sink = gSink;
    }
    if (sink) return sink(caption, text);
    // Without a display nobody can answer, so the answer is No.
    if (!displayAvailable()) return false;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                               "%s", Cp1252ToUtf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), Cp1252ToUtf8(caption).c_str());
    const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
    // Closing the dialog any other way than Yes, such as with its close button, counts as No.
    return answer == GTK_RESPONSE_YES;
}

void SetSystemQuestionSink(QuestionSink sink) {
    std::lock_guard lock(gMutex);
    gSink = std::move(sink);
}

void SetProgramTitle(const std::string& cp1252) { g_set_application_name(Cp1252ToUtf8(cp1252).c_str()); }

}  // namespace platform
