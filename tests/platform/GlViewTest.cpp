/*
 * Tests GL views over a headless window system. It covers the context check that admits only 3.3
 * core or newer, placeholder views that hold a place but never draw, and offscreen views that
 * render into their own framebuffer only while they show. It also covers composing a window's
 * picture with the views that lie over it. The fixture's 64x48 window is painted entirely in
 * 0x101010 by Presenter. Each Recorder logs every callback its view makes, so a test can compare
 * the exact sequence.
 */
#include "platform/GlView.h"

#include "platform/GlContext.h"
#include "platform/GlViewOffscreen.h"
#include "platform/HeadlessWindowBackend.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gl_view_test {

using platform::PixelImage;
using platform::Rect;

namespace {

// Paints any asked-for area from a buffer of the whole window, all 0x101010. The compose cases
// read that colour back as window content. The window must be set before the first paint, since
// paint dereferences it.
struct Presenter final : platform::WindowEvents {
    void paint(const Rect& area) override {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0x101010);
        window->present(pixels, width, area);
    }
    platform::Window* window = nullptr;
    int width = 0, height = 0;
};

// Records what a view told it and clears to its colour when asked to render.
struct Recorder final : platform::GlViewEvents {
    void glRealized(const platform::GlContextInfo& i) override {
        log.push_back("realized");
        info = i;
    }
    void glUnrealized() override { log.push_back("unrealized"); }
    void glFrame() override {
        log.push_back("frame");
        // Asking for a render from inside the frame callback is what makes the frame draw; with
        // renderEachFrame off the frame passes without one.
        if (view && renderEachFrame) view->queueRender();
    }
    void glRender(unsigned framebuffer, int width, int height) override {
        GLint bound = -1;
        // The binding read here logs " own" only when the view bound its own non-zero framebuffer
        // before calling; a render into the default one logs " other".
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        log.push_back("render " + std::to_string(width) + "x" + std::to_string(height) +
                      (bound == static_cast<GLint>(framebuffer) && framebuffer != 0 ? " own" : " other"));
        // Splits rgb into bytes, so 0x3366CC clears to 0x33/255, 0x66/255, 0xCC/255, and reading
        // the pixels back gives 0x3366CC again.
        glClearColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::vector<std::string> log;
    platform::GlContextInfo info;
    platform::GlView* view = nullptr;
    bool renderEachFrame = true;
    std::uint32_t rgb = 0x3366CC;
};

class GlViews : public ::testing::Test {
protected:
    // The presenter learns its window and size before setVisible, so any paint that follows has a
    // window to present to.
    GlViews() {
        window = windows.createWindow(presenter);
        presenter.window = window.get();
        presenter.width = 64;
        presenter.height = 48;
        window->setBounds({0, 0, 64, 48});
        window->setVisible(true);
    }
    platform::HeadlessWindowSystem windows;
    Presenter presenter;
    std::unique_ptr<platform::Window> window;
};

TEST(GlContext, OnlyA33CoreContextOrBetterWillDo) {
    struct Case {
        int major, minor;
        bool core, will;
    };
    // A context asked for 3.3 may come as an older legacy one without a word.
    for (const Case c : {Case{3, 3, true, true}, {4, 5, true, true}, {3, 2, true, false}, {3, 3, false, false},
                         {3, 0, false, false}, {2, 1, false, false}}) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + (c.core ? " core" : ""));
        platform::GlContextInfo info;
        info.major = c.major;
        info.minor = c.minor;
        info.core = c.core;
        // CheckContext gives an empty string for a usable context and a reason otherwise: 3.2
        // fails on its version even as core, and 3.3 fails without core.
        EXPECT_EQ(platform::gl_detail::CheckContext(info).empty(), c.will);
    }
}

TEST_F(GlViews, PlaceholdersTakeTheirPlaceButNeverDraw) {
    Recorder events;
    const auto never = platform::MakeNeverDrawingGlView(*window, events, {});
    EXPECT_TRUE(never->available());
    EXPECT_TRUE(never->failure().empty());
    EXPECT_FALSE(never->realized());
    never->view().setBounds({8, 8, 32, 24});
    never->view().setVisible(true);
    never->queueRender();
    PixelImage out;
    EXPECT_FALSE(never->readPixels(out));
    // A never-drawing view is never realized, so none of the calls above reach the events.
    EXPECT_TRUE(events.log.empty());
    EXPECT_EQ(never->view().bounds(), (Rect{8, 8, 32, 24}));
    EXPECT_EQ(never->view().layer(), platform::ChildLayer::OverContent);

    // An empty reason falls back to the default message, while a given reason is kept as it is.
    const auto unavailable = platform::MakeUnavailableGlView(*window, "");
    EXPECT_FALSE(unavailable->available());
    EXPECT_EQ(unavailable->failure(), "OpenGL is not available!");
    EXPECT_EQ(platform::MakeUnavailableGlView(*window, "no GLX")->failure(), "no GLX");
    // Both placeholders still count as child views of the window.
    EXPECT_EQ(platform::HeadlessWindowSystem::of(*window).childViews().size(), 2u);
}

TEST_F(GlViews, AnOffscreenViewDrawsIntoItsOwnFramebufferOnlyWhileItShows) {
    std::string why;
    ASSERT_TRUE(platform::OffscreenGlAvailable(&why)) << why;
    Recorder events;
    auto view = platform::MakeOffscreenGlView(*window, events, {true});
    events.view = view.get();
    // Realizing happens while the view is made, before any frame.
    EXPECT_EQ(events.log, (std::vector<std::string>{"realized"}));
    EXPECT_TRUE(view->available());
    // Packs the version as major*10+minor: 3.3 gives 33 and 4.5 gives 45.
    EXPECT_GE(events.info.major * 10 + events.info.minor, 33);
    EXPECT_TRUE(events.info.core);
    EXPECT_EQ(events.info.depthBits, 24);
    EXPECT_EQ(events.info.stencilBits, 8);
    PixelImage out;
    EXPECT_FALSE(view->readPixels(out)) << "nothing drawn yet";

    // No frames while the view does not show, as a screen gives none.
    EXPECT_FALSE(view->drawFrame()) << "hidden and empty";
    view->view().setBounds({16, 8, 20, 10});
    EXPECT_FALSE(view->drawFrame()) << "hidden";
    view->view().setVisible(true);
    window->minimize();
    EXPECT_FALSE(view->drawFrame()) << "minimised";
    window->restore();
    events.log.clear();
    // Only now is the view sized, shown, and in a window that is not minimised. The frame
    // therefore draws, and the render gets the view's 20x10 rather than the window's 64x48.
    ASSERT_TRUE(view->drawFrame());
    EXPECT_EQ(events.log, (std::vector<std::string>{"frame", "render 20x10 own"}));
    ASSERT_TRUE(view->readPixels(out));
    EXPECT_EQ(out.width, 20);
    EXPECT_EQ(out.height, 10);
    // The opposite corners read back the clear colour, so the whole 20x10 framebuffer was cleared.
    EXPECT_EQ(out.at(0, 0), 0x3366CCu);
    EXPECT_EQ(out.at(19, 9), 0x3366CCu);

    // A frame without a render asked for draws nothing.
    events.renderEachFrame = false;
    events.log.clear();
    EXPECT_FALSE(view->drawFrame());
    EXPECT_EQ(events.log, (std::vector<std::string>{"frame"}));

    events.log.clear();
    // The context is torn down and made anew, so unrealized comes before realized and the old
    // pixels are gone.
    view->realizeAgain();
    EXPECT_EQ(events.log, (std::vector<std::string>{"unrealized", "realized"}));
    EXPECT_FALSE(view->readPixels(out)) << "the new context has drawn nothing";
    events.log.clear();
    // Destroying the view unrealizes it once more while its Recorder still lives.
    view.reset();
    EXPECT_EQ(events.log, (std::vector<std::string>{"unrealized"}));
}

TEST_F(GlViews, AWindowsPictureShowsItsViewsOverTheContentWhereTheyLie) {
    Recorder first, second;
    second.rgb = 0xCC3300;
    auto a = platform::MakeOffscreenGlView(*window, first, {});
    auto b = platform::MakeOffscreenGlView(*window, second, {});
    first.view = a.get();
    second.view = b.get();
    a->view().setBounds({4, 4, 20, 20});
    // a covers 4..23 and b covers 14..33 on both axes. They overlap in 14..23, where b, the later
    // view, is on top.
    b->view().setBounds({14, 14, 20, 20});  // over a, made later
    for (platform::OffscreenGlView* v : {a.get(), b.get()}) {
        v->view().setVisible(true);
        ASSERT_TRUE(v->drawFrame());
    }
    windows.paintAll();
    auto& headless = platform::HeadlessWindowSystem::of(*window);
    PixelImage shot = platform::ComposeWithGlViews(headless);
    // Content pixels are compared on their low 24 bits only, while view pixels must match whole:
    // (3,3) lies left of a, (13,13) in a alone, (14,14) where b covers a, (33,33) in b's last
    // pixel, and (34,34) just past b.
    EXPECT_EQ(shot.at(3, 3) & 0xFFFFFF, 0x101010u);
    EXPECT_EQ(shot.at(4, 4), 0x3366CCu);
    EXPECT_EQ(shot.at(13, 13), 0x3366CCu);
    EXPECT_EQ(shot.at(14, 14), 0xCC3300u);
    EXPECT_EQ(shot.at(33, 33), 0xCC3300u);
    EXPECT_EQ(shot.at(34, 34) & 0xFFFFFF, 0x101010u);

    // Moved into another window, a view shows there and no longer here.
    Presenter otherPresenter;
    auto other = windows.createWindow(otherPresenter);
    otherPresenter.window = other.get();
    otherPresenter.width = otherPresenter.height = 40;
    other->setBounds({100, 0, 40, 40});
    other->setVisible(true);
    // setParent moves b to the other window, so b is drawn again before that window's picture is
    // composed.
    b->view().setParent(*other);
    ASSERT_TRUE(b->drawFrame());
    windows.paintAll();
    shot = platform::ComposeWithGlViews(headless);
    EXPECT_EQ(shot.at(20, 20), 0x3366CCu);
    // Without b, (20,20) still lies in a. (30,30) is beyond a's last pixel at 23, so it shows
    // content.
    EXPECT_EQ(shot.at(30, 30) & 0xFFFFFF, 0x101010u);
    // In its new window b keeps its bounds 14,14 20x20, so (20,20) falls inside it.
    EXPECT_EQ(platform::ComposeWithGlViews(platform::HeadlessWindowSystem::of(*other)).at(20, 20), 0xCC3300u);
    // A hidden view shows nothing.
    a->view().setVisible(false);
    // Hiding a is enough: its pixels leave the picture with no new frame drawn.
    EXPECT_EQ(platform::ComposeWithGlViews(headless).at(20, 20) & 0xFFFFFF, 0x101010u);
}

}  // namespace

}  // namespace gl_view_test
