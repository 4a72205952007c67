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
    lock_.reset();
}

}  // namespace test
