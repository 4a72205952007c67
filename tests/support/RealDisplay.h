#pragma once
#include "platform/Window.h"
#include "tests/support/XServerLock.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace test {

// What a real-window test asks of the test run's X server.
struct RealDisplayNeeds {
    // It compares pixels: a display without true colour cannot serve it.
    bool trueColour = false;
    // It points and types through the X server, which needs the server's test extension.
    bool fakeInput = false;
    // It reads the screen, points or types where other tests' windows may lie: the X server's
    // lock is held while the display is open.
    bool lock = true;
};

// The GTK window system on the test run's X server, for a real-window test; where the server
// cannot serve the test, Open says so and Missing says why, for the test to skip with.
class RealDisplay {
public:
    RealDisplay() = default;
    RealDisplay(const RealDisplay&) = delete;
    RealDisplay& operator=(const RealDisplay&) = delete;

    // The window system first, then its checks, and only then the lock: a test that cannot
    // run waits for no other.
    [[nodiscard]] bool Open(const RealDisplayNeeds& needs);
    // The window system goes, then the lock.
    void Close();

    bool Ready() const { return system_ != nullptr; }
    const std::string& Missing() const { return missing_; }
    platform::WindowSystem& System() const { return *system_; }

private:
    std::optional<XServerLock> lock_;  // declared first: given back after the window system
    std::unique_ptr<platform::WindowSystem> system_;
    std::string missing_;
};

// The shape of a W x H window with a hole at Hole: the four bands around the hole.
std::array<platform::Rect, 4> ShapeAroundHole(int w, int h, const platform::Rect& hole);

}  // namespace test
