/*
 * Parses start switches with two small case-insensitive matchers, then lets a handed-over password
 * win.
 */
#include "lobby/TavalineMain.h"

#include "lobby/LobbyGlobals.h"
#include "platform/HandOver.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

// Only text is folded to lower case, and only ASCII letters, so prefix must be written in lower
// case; text that ends early fails the match.
bool startsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        const unsigned char a = static_cast<unsigned char>(*text);
        if (!a) return false;
        const unsigned char lower = (a >= 'A' && a <= 'Z') ? static_cast<unsigned char>(a + 32) : a;
        if (lower != static_cast<unsigned char>(*prefix)) return false;
    }
    return true;
}

bool equalsIgnoringCase(const char* text, const char* word) {
    // Once the prefix has matched, text is at least as long as word, so indexing at its length
    // stays inside the string.
    return startsWithIgnoringCase(text, word) && text[std::strlen(word)] == '\0';
}

}  // namespace

void ReadStartSwitches(int argc, char** argv) {
    DebugStart = false;
    StartUserName.clear();
    StartPassword.clear();
    constexpr std::size_t kPrefix = 9;  // "username=" and "password=" alike
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!arg) continue;
        if (equalsIgnoringCase(arg, "/debug")) {
            DebugStart = true;
        } else if (startsWithIgnoringCase(arg, "username=")) {
            StartUserName = arg + kPrefix;
        } else if (startsWithIgnoringCase(arg, "password=")) {
            char* value = arg + kPrefix;
            StartPassword = value;
            // Zeroing the value in place blanks it in argv after it has been copied.
            std::memset(value, 0, std::strlen(value));
        }
    }
    if (std::optional<std::string> handed = platform::TakeHandedOverText()) StartPassword = std::move(*handed);
}
