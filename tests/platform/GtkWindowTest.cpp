#include "platform/GtkWindowBackend.h"

#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gtk_window_test {

using platform::PixelImage;
using platform::Rect;

namespace {

constexpr auto kTimeout = std::chrono::seconds(30);

bool pumpUntil(const std::function<bool()>& done) { return test::PumpUntil(done, kTimeout); }

// Presents its buffer for whatever the window asks to have repainted.
struct BufferOwner : platform::WindowEvents {
    BufferOwner(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
    void paint(const Rect& area) override {
        ++paints;
        window->present(pixels, width, area);
    }
    int width, height;
    std::vector<std::uint32_t> pixels;
    platform::Window* window = nullptr;
    int paints = 0;
};

// A pattern in which every pixel of the window differs, so a shifted copy cannot pass.
std::uint32_t patternAt(int x, int y, std::uint32_t salt) {
    return (0xFFu << 24) | ((static_cast<std::uint32_t>(x) * 3 + salt) & 0xFF) << 16 |
           ((static_cast<std::uint32_t>(y) * 5) & 0xFF) << 8 | ((0x40 + salt) & 0xFF);
}

// Fills the owner's buffer with the pattern of Salt.
void fillPattern(BufferOwner& owner, std::uint32_t salt) {
    for (int y = 0; y < owner.height; ++y)
        for (int x = 0; x < owner.width; ++x)
            owner.pixels[static_cast<std::size_t>(y) * owner.width + x] = patternAt(x, y, salt);
}

// The first pixel where the screen disagrees, or "" when it shows what it should.
std::string firstMismatch(const PixelImage& screen, const PixelImage& desktop, const BufferOwner& owner,
                          const Rect& hole) {
    for (int y = 0; y < owner.height; ++y)
        for (int x = 0; x < owner.width; ++x) {
            const bool inHole = hole.contains({x, y});
            const std::uint32_t want =
                inHole ? desktop.at(x, y) : owner.pixels[static_cast<std::size_t>(y) * owner.width + x] & 0xFFFFFF;
            if (screen.at(x, y) != want) {
                std::ostringstream out;
                out << std::hex << "at " << std::dec << x << "," << y << (inHole ? " (hole)" : "") << std::hex
                    << ": screen 0x" << screen.at(x, y) << ", want 0x" << want;
                return out.str();
            }
        }
    return "";
}

TEST(GtkWindow, ShapedWindowShowsPresentedPixelsAndTheDesktopThroughItsHole) {
    // It reads the screen, and its window takes the pointer's keyboard where it lies.
    test::RealDisplay display;
    if (!display.Open({.trueColour = true})) GTEST_SKIP() << display.Missing();

    const Rect bounds{40, 30, 64, 48};
    const Rect hole{16, 12, 20, 16};
    BufferOwner owner(bounds.w, bounds.h);
    fillPattern(owner, 0);
    const PixelImage desktop = platform::CaptureScreen(bounds);

    auto window = display.System().createWindow(owner);
    owner.window = window.get();
    window->setBounds(bounds);
    window->setShape(test::ShapeAroundHole(bounds.w, bounds.h, hole));
    window->setVisible(true);

    std::string mismatch = "nothing drawn";
    const bool shown = pumpUntil([&] {
        if (owner.paints == 0) return false;
        mismatch = firstMismatch(platform::CaptureScreen(bounds), desktop, owner, hole);
        return mismatch.empty();
    });
    ASSERT_TRUE(shown) << mismatch;
    EXPECT_EQ(owner.paints, 1) << "a new window is painted once, whole";

    // update() puts a repaint on the screen before it returns, without the loop.
    fillPattern(owner, 77);
    window->invalidate(Rect{0, 0, bounds.w, bounds.h});
    window->update();
    EXPECT_EQ(owner.paints, 2);
    EXPECT_EQ(firstMismatch(platform::CaptureScreen(bounds), desktop, owner, hole), "");
}

TEST(GtkWindowSystem, ClipboardKeepsEveryByteOfItsText) {
    test::RealDisplay display;
    if (!display.Open({.lock = false})) GTEST_SKIP() << display.Missing();
    // GTK's own text reading turns CR LF into LF; the five bytes the code page leaves
    // unassigned travel as C1 controls, which some conversions drop.
    const std::string bytes = "line\r\nnext\t\x81\x8D\x8F\x90\x9D \x80\xE9\xFF";
    display.System().setClipboardText(bytes);
    EXPECT_EQ(display.System().clipboardText(), bytes);
}

TEST(GtkWindow, ChildViewsShowThroughAHoleAndOverTheContent) {
    // It reads the screen, and its window takes the pointer's keyboard where it lies.
    test::RealDisplay display;
    if (!display.Open({.trueColour = true})) GTEST_SKIP() << display.Missing();

    const Rect bounds{160, 40, 80, 60};
    const Rect hole{10, 10, 20, 15};
    const Rect overRect{50, 30, 20, 20};
    constexpr std::uint32_t kBehind = 0xD02010, kOver = 0x10C030;
    BufferOwner owner(bounds.w, bounds.h);
    fillPattern(owner, 5);
    const PixelImage desktop = platform::CaptureScreen(bounds);

    auto window = display.System().createWindow(owner);
    owner.window = window.get();
    window->setBounds(bounds);
    window->setShape(test::ShapeAroundHole(bounds.w, bounds.h, hole));
    auto behind = platform::CreateSolidChildView(*window, platform::ChildLayer::BehindContent, kBehind);
    auto over = platform::CreateSolidChildView(*window, platform::ChildLayer::OverContent, kOver);
    // The view behind is larger than its hole: the content around the hole covers it.
    behind->setBounds({hole.x - 4, hole.y - 4, hole.w + 8, hole.h + 8});
    over->setBounds(overRect);
    behind->setVisible(true);
    over->setVisible(true);
    window->setVisible(true);

    auto expected = [&](int x, int y, bool behindShown) -> std::uint32_t {
        if (overRect.contains({x, y})) return kOver;
        if (hole.contains({x, y})) return behindShown ? kBehind : desktop.at(x, y);
        return owner.pixels[static_cast<std::size_t>(y) * owner.width + x] & 0xFFFFFF;
    };
    auto mismatch = [&](bool behindShown) -> std::string {
        const PixelImage screen = platform::CaptureScreen(bounds);
        for (int y = 0; y < bounds.h; ++y)
            for (int x = 0; x < bounds.w; ++x)
                if (screen.at(x, y) != expected(x, y, behindShown)) {
                    std::ostringstream out;
                    out << "at " << x << "," << y << std::hex << ": screen 0x" << screen.at(x, y) << ", want 0x"
                        << expected(x, y, behindShown);
                    return out.str();
                }
        return "";
    };
    std::string last = "nothing drawn";
    ASSERT_TRUE(pumpUntil([&] { return owner.paints > 0 && (last = mismatch(true)).empty(); })) << last;

    // Without its view the hole shows the desktop again.
    behind->setVisible(false);
    ASSERT_TRUE(pumpUntil([&] { return (last = mismatch(false)).empty(); })) << last;
}

TEST(GtkWindowSystem, DisplayModesTheServerLacksAreRefused) {
    test::RealDisplay display;
    if (!display.Open({.lock = false})) GTEST_SKIP() << display.Missing();
    platform::WindowSystem& system = display.System();
    const platform::Size before = system.screenSize();
    const int depth = system.colourDepth();
    EXPECT_FALSE(system.setDisplayMode({before.w, before.h, depth == 16 ? 32 : 16})) << "X cannot change the depth";
    EXPECT_FALSE(system.setDisplayMode({7, 5, depth})) << "no output has a mode of 7x5";
    EXPECT_EQ(system.screenSize(), before);
    system.restoreDisplayMode();  // nothing was changed: nothing to give back
    EXPECT_EQ(system.screenSize(), before);
}

}  // namespace

}  // namespace gtk_window_test
