#include "core/MyError.h"

std::vector<std::string> ErrorLines;

std::string EscapeLogValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '\0': out += "&zero;"; break;
            case '<': out += "&lt;"; break;
            case '\r': out += "&cr;"; break;
            case '\n': out += "&nl;"; break;
            default: out += c; break;
        }
    }
    return out;
}
