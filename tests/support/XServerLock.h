#pragma once

namespace test {

// Real-window tests that move the X server's pointer, type on its keyboard or read the
// screen where other tests' windows may lie hold this while they run: ctest runs the test
// programs side by side on one X server. A lock file per display, taken and given back
// with the object; other processes wait for it.
class XServerLock {
public:
    XServerLock();
    ~XServerLock();
    XServerLock(const XServerLock&) = delete;
    XServerLock& operator=(const XServerLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace test
