/*
 * Opens the GTK window system for a real-window test and checks what the test needs before it
 * takes the X server lock.
 */
#include "tests/support/RealDisplay.h"

#include "platform/GtkWindowBackend.h"

#include <stdexcept>

namespace test {

bool RealDisplay::Open(const RealDisplayNeeds& needs) {
    Close();
    missing_.clear();
    try {
        system_ = platform::makeGtkWindowSystem();
    } catch (const std::runtime_error& e) {
        missing_ = e.what();
        return false;
    }
    if (needs.trueColour && system_->colourDepth() < 24)
        missing_ = "the display has no true colour";
    else if (needs.fakeInput && !platform::InjectPointerMove({0, 0}))
        missing_ = "the X server cannot fake input";
    if (!missing_.empty()) {
        system_.reset();
        return false;
    }
    if (needs.lock) lock_.emplace();
    return true;
}

void RealDisplay::Close() {
    system_.reset();
    // In this order, the window system is gone before the lock lets another test in.
    lock_.reset();
}

// For a 100x80 window with hole {10,20,30,40}: top {0,0,100,20}, left {0,20,10,40}, right
// {40,20,60,40}, bottom {0,60,100,20}.
std::array<platform::Rect, 4> ShapeAroundHole(int w, int h, const platform::Rect& hole) {
    return {{
        {0, 0, w, hole.y},
        {0, hole.y, hole.x, hole.h},
        {hole.x + hole.w, hole.y, w - hole.x - hole.w, hole.h},
        {0, hole.y + hole.h, w, h - hole.y - hole.h},
    }};
}

}  // namespace test
