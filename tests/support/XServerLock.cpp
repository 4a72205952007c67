/*
 * Serialises tests on one X display with an flock held from construction to destruction, on a lock
 * file named after DISPLAY.
 */
#include "tests/support/XServerLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace test {

XServerLock::XServerLock() {
    const char* display = std::getenv("DISPLAY");
    std::string name = "/tmp/tavaline-tests-x";
    // Slashes become underscores so the display name stays one file name; ":0" gives
    // /tmp/tavaline-tests-x:0.lock.
    for (const char* c = display ? display : ""; *c; ++c) name += (*c == '/' ? '_' : *c);
    name += ".lock";
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;  // without a lock file the test runs unguarded
    // The wait is retried only when a signal interrupts it.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

XServerLock::~XServerLock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

}  // namespace test
