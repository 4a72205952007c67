/*
 * Tests the WebKit web view on a real display. Each test opens a shaped window with a hole, puts a
 * view in the hole and loads pages from a loopback HTTP server. It then pumps events until the
 * Recorder has seen the callbacks it waits for. SetUp skips the test when no display opens.
 * TearDown drops the view, the engine and the window in that order, then waits until no WebKit
 * helper process is left. The first test checks the page's colour on screen, its measured height
 * and that no file under the user's folders changed. The second checks cancelled, script-driven,
 * file-address and failed navigations.
 */
#include "platform/WebView.h"

#include "platform/GtkWindowBackend.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace web_view_web_kit_test {

using platform::Rect;

namespace {

// Window owner that paints one fixed colour. window is set only after createWindow, which needs
// the owner first, and paint presents the whole buffer for the asked area.
struct BufferOwner final : platform::WindowEvents {
    BufferOwner(int w, int h, std::uint32_t pixel) : width(w), pixels(static_cast<std::size_t>(w) * h, pixel) {}
    void paint(const Rect& area) override { window->present(pixels, width, area); }
    int width;
    std::vector<std::uint32_t> pixels;
    platform::Window* window = nullptr;
};

// Records every callback in order for the tests to inspect. beforeNavigate cancels only when
// cancelIf is set and returns true, so without it every navigation goes ahead. completes stores -1
// for a failed load and the document height otherwise.
struct Recorder : platform::WebViewEvents {
    bool beforeNavigate(const platform::WebNavigation& n) override {
        navigations.push_back(n);
        return cancelIf && cancelIf(n);
    }
    void documentComplete(bool failed, int height) override { completes.push_back(failed ? -1 : height); }
    void scrollHeightKnown(int height) override { heights.push_back(height); }
    std::function<bool(const platform::WebNavigation&)> cancelIf;
    std::vector<platform::WebNavigation> navigations;
    std::vector<int> completes;
    std::vector<int> heights;
};

// The engine's helper processes are children of ours.
std::vector<std::string> WebKitChildren() { return test::ChildrenNamed("WebKit"); }

// Every file below the user's home, data and cache folders.
std::set<std::string> UserFiles() {
    // A set, so the snapshots before and after compare equal whatever order the folders are walked
    // in.
    std::set<std::string> out;
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        const char* dir = std::getenv(var);
        std::error_code ec;
        // Unset or missing folders are passed over; the error_code overloads make a walk error end
        // that folder's walk instead of throwing.
        if (!dir || !std::filesystem::is_directory(dir, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) out.insert(it->path().string());
    }
    return out;
}

// A window with a hole at Hole, shown, and a web engine.
class WebKitViewTest : public testing::Test {
protected:
    void SetUp() override {
        // Its pages are read off the screen, where other tests' windows may lie.
        if (!display.Open({})) GTEST_SKIP() << display.Missing();
        // The window's own colour differs from the page's, so the screen check can tell the page
        // from what lies behind it.
        owner = std::make_unique<BufferOwner>(kBounds.w, kBounds.h, 0x00102030);
        window = display.System().createWindow(*owner);
        owner->window = window.get();
        window->setBounds(kBounds);
        // The shape cuts kHole out of the window, so only the web view shows there.
        window->setShape(test::ShapeAroundHole(kBounds.w, kBounds.h, kHole));
        window->setVisible(true);
        engine = platform::MakeWebKitEngine();
    }
    void TearDown() override {
        // The view goes before the engine that made it and the window it lies in.
        view.reset();
        engine.reset();
        window.reset();
        // The helper processes end with the engine; none outlives the test.
        EXPECT_TRUE(test::PumpUntil([] { return WebKitChildren().empty(); }));
    }
    // Returns the member by reference, so a test can call navigate on it at once and keep using
    // view afterwards.
    std::unique_ptr<platform::WebView>& MakeView(platform::WebViewOptions options = {}) {
        view = engine->createView(*window, events, options);
        view->view().setBounds(kHole);
        view->view().setVisible(true);
        return view;
    }
    // PumpUntil gives false when it times out, which the ASSERTs turn into a failure.
    bool WaitForCompletes(std::size_t n) {
        return test::PumpUntil([&] { return events.completes.size() >= n; });
    }

    // Below the other real-window tests' windows: the test programs run side by side.
    static constexpr Rect kBounds{40, 700, 240, 180};
    // The hole is 160 × 120 at (20, 20) in the window, so on screen it starts at (40 + 20, 700 +
    // 20) = (60, 720).
    static constexpr Rect kHole{20, 20, 160, 120};
    test::RealDisplay display;  // given back after every window has gone
    std::unique_ptr<BufferOwner> owner;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::WebEngine> engine;
    std::unique_ptr<platform::WebView> view;
    Recorder events;
    test::LoopbackHttpServer server;
};

TEST_F(WebKitViewTest, APageShowsInTheHoleStyledAndMeasuredAndLeavesNothingBehind) {
    // Taken before any view exists, so any file the engine writes shows up in the final
    // comparison.
    const std::set<std::string> before = UserFiles();
    server.SetBody("/page.html",
                "<html><body style='background:#20a040'><div style='height:900px'></div></body></html>");
    EXPECT_TRUE(WebKitChildren().empty()) << "no engine process runs before the first view";

    platform::WebViewOptions options;
    options.zeroMargins = true;
    // With zeroMargins the body's margins are 0, so the measured height is exactly the 900-pixel
    // div.
    MakeView(options)->navigate(server.Url("/page.html?a=1"), platform::WebNoHistory | platform::WebNoReadFromCache);
    ASSERT_TRUE(WaitForCompletes(1));
    EXPECT_EQ(events.completes[0], 900) << "the body's height with its margins at 0";
    ASSERT_EQ(events.navigations.size(), 1u);
    EXPECT_EQ(events.navigations[0].url, server.Url("/page.html?a=1"));
    EXPECT_TRUE(events.navigations[0].topLevel);
    EXPECT_FALSE(events.navigations[0].newWindow);
    EXPECT_FALSE(view->busy());

    // Samples near the top-left, at the right edge halfway down and near the bottom-right corner.
    // A scroll bar over a 900-pixel page in a 120-pixel hole would cover one of these points.
    ASSERT_TRUE(test::PumpUntil([&] {
        const platform::PixelImage shot =
            platform::CaptureScreen({kBounds.x + kHole.x, kBounds.y + kHole.y, kHole.w, kHole.h});
        return shot.at(1, 1) == 0x20a040 && shot.at(kHole.w - 1, kHole.h / 2) == 0x20a040 &&
               shot.at(kHole.w - 2, kHole.h - 2) == 0x20a040;
    })) << "the page fills the hole, without scroll bars";

    // The height arrives later through scrollHeightKnown, so the test pumps until heights has an
    // entry.
    view->requestScrollHeight();
    ASSERT_TRUE(test::PumpUntil([&] { return !events.heights.empty(); }));
    EXPECT_EQ(events.heights[0], 900);
    EXPECT_EQ(UserFiles(), before) << "the engine writes nothing under the user's folders";
}

TEST_F(WebKitViewTest, RefusedNavigationsAndFailedLoadsAreReported) {
    // The page moves on by itself at once: to a refused address, then to a local file.
    server.SetBody("/start.html", "<html><body><script>location.href='/refused.html';</script>start</body></html>");
    server.SetBody("/refused.html", "<html><body>never</body></html>");
    server.SetBody("/local.html", "<html><body><script>location.href='file:///etc/hostname';</script></body></html>");
    // Cancels any address containing "refused"; the server's request list is checked at the end to
    // show it was never fetched.
    events.cancelIf = [](const platform::WebNavigation& n) { return n.url.find("refused") != std::string::npos; };
    MakeView()->navigate(server.Url("/start.html"), platform::WebNoHistory);
    ASSERT_TRUE(WaitForCompletes(1));
    // The first navigation is the one asked for; the second is the script's move to /refused.html.
    ASSERT_TRUE(test::PumpUntil([&] { return events.navigations.size() >= 2; }));
    EXPECT_EQ(events.navigations[1].url, server.Url("/refused.html"));
    EXPECT_FALSE(events.navigations[1].topLevel) << "a script moving the page on by itself";

    view->navigate(server.Url("/local.html"), platform::WebNoHistory);
    ASSERT_TRUE(WaitForCompletes(2));
    EXPECT_GE(events.completes[1], 0) << "the page itself loaded";
    // Handles pending events, so a navigation to the file address would be recorded before the
    // check below.
    test::PumpPending();
    for (const platform::WebNavigation& n : events.navigations)
        EXPECT_EQ(n.url.find("file:"), std::string::npos) << "a file address is refused without asking";

    view->navigate(server.Url("/missing.html"), platform::WebNoHistory);
    ASSERT_TRUE(WaitForCompletes(3));
    EXPECT_EQ(events.completes[2], -1) << "an error status is a failed load";

    // Nothing listens on the port of a server that has gone.
    std::string gone;
    {
        // The server ends at the closing brace, so its port no longer answers and the load must
        // fail with -1.
        test::LoopbackHttpServer other;
        gone = other.Url("/x.html");
    }
    view->navigate(gone, platform::WebNoHistory);
    ASSERT_TRUE(WaitForCompletes(4));
    EXPECT_EQ(events.completes[3], -1);
    for (const auto& r : server.Requests()) EXPECT_EQ(r.target.find("refused"), std::string::npos) << r.target;
}

}  // namespace

}  // namespace web_view_web_kit_test
