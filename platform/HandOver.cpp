#include "platform/HandOver.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A descriptor number as the starter writes it: decimal digits only, above the standard
// streams.
int parseDescriptor(const char* text) {
    if (!text || !*text) return -1;
    long value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) return -1;
    }
    return value > 2 ? static_cast<int>(value) : -1;
}

}  // namespace

std::optional<std::string> TakeHandedOverText() {
    const char* named = std::getenv(kHandOverVariable);
    const int fd = parseDescriptor(named);
    ::unsetenv(kHandOverVariable);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return std::nullopt;

    std::string text;
    bool tooLong = false;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        // The starter never writes more; a longer stream is not ours to trust.
        if (text.size() > kHandOverLimit) {
            tooLong = true;
            break;
        }
    }
    ::close(fd);
    if (tooLong) return std::nullopt;
    return text;
}

}  // namespace platform
