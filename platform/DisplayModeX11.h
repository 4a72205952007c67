#pragma once
#include <memory>

namespace platform::x11 {

// The size of the X screen through RandR, on the default GDK display: the primary output
// (or the first one in use) gets a mode of that size. Kept apart from the window code
// because the X headers define names (None, Status, Window) that clash with ours.
class ScreenModes {
public:
    ScreenModes();
    // Gives the desktop its own mode back.
    ~ScreenModes();
    ScreenModes(const ScreenModes&) = delete;
    ScreenModes& operator=(const ScreenModes&) = delete;

    // False, with nothing changed, when the server has no RandR 1.2, the output has no mode
    // of that size, or the server refuses it.
    [[nodiscard]] bool set(int width, int height);
    // The configuration from before the first successful set; nothing when there was none.
    void restore();

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace platform::x11
