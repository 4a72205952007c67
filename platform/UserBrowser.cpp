/*
 * Starts xdg-open on an http or https address, converted to UTF-8, as a detached child. Reports
 * only whether it could be started.
 */
#include "platform/UserBrowser.h"

#include "platform/Text.h"

#include <glib.h>

#include <cctype>

namespace platform {
namespace {
bool isWebAddress(const std::string& url) {
    std::string head;
    for (std::size_t i = 0; i < url.size() && i < 8; ++i)
        head += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}
}  // namespace

bool OpenInUserBrowser(const std::string& url) {
    if (!isWebAddress(url)) return false;
    const std::string utf8 = Cp1252ToUtf8(url);
    // The address is a single argv entry with no shell in between, so its characters are never
    // interpreted; the null entry ends the list.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(utf8.c_str()), nullptr};
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib reaps the child itself.
    const gboolean started = g_spawn_async(nullptr, argv, nullptr,
                                           static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                                    G_SPAWN_STDERR_TO_DEV_NULL),
                                           nullptr, nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return started == TRUE;
}

}  // namespace platform
