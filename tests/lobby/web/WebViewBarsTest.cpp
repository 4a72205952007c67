/*
 * Tests the tab bars that turn a Gethtml message into tabs holding either a web view or a camera
 * tile, and also tests the camera tile on its own, all on the fake web engine of WebViewFixture.
 * CameraTest builds one camera on a 300 by 250 window. WebViewBarsTest builds bars over an HTML
 * page and a camera page, each 400 by 300, and records every tab the bars pass to their select
 * handler. Each test drives the objects through their public calls, then reads the fake engine's
 * views and loads to see what was fetched.
 */
#include "lobby/web/WebViewBars.h"

#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/User.h"
#include "lobby/web/Browser.h"
#include "lobby/web/Camera.h"
#include "platform/Text.h"
#include "tests/lobby/web/WebViewFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace web_view_bars_test {

using platform::FakeWebView;

namespace {

// Returns the fake view of whatever the browser is loading now, or null when its loading container
// is empty. Tests use it to finish a load by hand.
FakeWebView* LoadingOf(TBrowser* view) {
    return view->LoadingContainer() ? static_cast<FakeWebView*>(view->LoadingContainer()->Browser()->View()) : nullptr;
}

class CameraTest : public test::WebViewFixture {
protected:
    CameraTest() {
        painter = NewWindow(300, 250);
        // The pictures and the text page take their places from the [Chat] Camera and Cameratext
        // keys of the fixture's layout. That is why the test expects 20,30 for the pictures and a
        // top of 160 for the text.
        camera = std::make_unique<TCamera>(painter, "Chat", "Camera", "camera", "http://cam/pic", "http://cam/text", 5);
    }
    // The camera is freed first, before the fixture's destructor frees the painter it was built
    // on.
    ~CameraTest() override { camera.reset(); }

    TPaint* painter = nullptr;
    std::unique_ptr<TCamera> camera;
};

class WebViewBarsTest : public test::WebViewFixture {
protected:
    WebViewBarsTest() {
        painter = NewWindow(400, 300);
        htmlPage = TMyImage::Create(painter, 400, 300);
        cameraPage = TMyImage::Create(painter, 400, 300);
        // The handler only records what it is given. Building or selecting through the bars' own
        // calls is expected to leave this list empty.
        bars = std::make_unique<TWebViewBars>(htmlPage, cameraPage, [this](TMyObject* tab) {
            selections.push_back(static_cast<TBlink*>(tab));
        });
    }
    ~WebViewBarsTest() override { bars.reset(); }

    // Wraps a bar number and its tiles into the message that Rebuild takes.
    static LobbyMessages::In::Gethtml Message(std::int64_t bar, std::vector<LobbyMessages::In::WebTile> tiles) {
        LobbyMessages::In::Gethtml m;
        m.Bar = bar;
        m.Tiles = std::move(tiles);
        return m;
    }

    TPaint* painter = nullptr;
    TMyImage* htmlPage = nullptr;
    TMyImage* cameraPage = nullptr;
    std::unique_ptr<TWebViewBars> bars;
    std::vector<TBlink*> selections;
};

TEST_F(CameraTest, OffShowsThePicturesOnceAndOnShowsThePicturePage) {
    EXPECT_FALSE(camera->Picture()->HasScrollbar);
    EXPECT_EQ(camera->Picture()->Url(), "http://cam/pic");
    EXPECT_EQ(camera->Text()->Url(), "http://cam/text");
    EXPECT_EQ(camera->Pictures()->Left(), 20);
    EXPECT_EQ(camera->Pictures()->Top(), 30);
    EXPECT_EQ(camera->Text()->Top(), 160) << "the text page has its own layout key";

    camera->Show();
    EXPECT_TRUE(camera->Shown());
    EXPECT_TRUE(camera->Pictures()->IsShowing());
    EXPECT_TRUE(camera->Pictures()->IsAnimating());
    EXPECT_FALSE(camera->Picture()->Wanted());
    EXPECT_TRUE(camera->Text()->Wanted());
    // Forty virtual ticks of 10 ms each, after which the animation is expected to rest on frame 3,
    // the last of camera1 to camera3.
    Run(400);
    EXPECT_FALSE(camera->Pictures()->IsAnimating()) << "played once, first to last";
    EXPECT_EQ(camera->Pictures()->CurrentFrame(), 3);

    FakeWebView* text = LoadingOf(camera->Text());
    ASSERT_NE(text, nullptr);
    // The text load is finished first, so the later count of views made shows only what SetOn
    // causes.
    ASSERT_TRUE(text->finish(40));
    const int textLoads = engine.made();
    camera->SetOn(true);
    EXPECT_FALSE(camera->Pictures()->IsShowing());
    EXPECT_TRUE(camera->Picture()->Wanted());
    EXPECT_GT(engine.made(), textLoads) << "switching reloads the text page";
    ASSERT_NE(LoadingOf(camera->Picture()), nullptr);
    // The picture is loaded with a Rand query added to its address.
    EXPECT_NE(LoadingOf(camera->Picture())->loads().back().url.find("http://cam/pic?Rand="), std::string::npos);

    camera->Hide();
    EXPECT_FALSE(camera->Picture()->Wanted());
    EXPECT_FALSE(camera->Text()->Wanted());
    camera->SetOn(false);
    EXPECT_FALSE(camera->Pictures()->IsShowing()) << "a hidden tile only remembers the state";
    EXPECT_FALSE(camera->On());
}

TEST_F(WebViewBarsTest, GethtmlBuildsTabsWithViewsAndCamerasAndShowsTheSelectedOne) {
    // User, language and host are set only for the build and reset right after it. The addresses
    // checked below therefore show they were filled in when the tiles were made.
    OwnUser.UserId = 7;
    LanguageCode = "en";
    // The maker's pages are on "h"; the camera's host gets no keys.
    WebHost = "http://h";
    bars->Rebuild(Message(1, {{"Forum", "Tab", "http://h/f?{Login}", 60, ""},
                              {"Cam", "Tab", "http://cam/p", 5, "http://cam/t?{Login}"},
                              {"News", "Tab", "http://h/n", 0, ""}}),
                  true);
    OwnUser = TUser();
    WebHost.clear();
    TBar* bar = bars->Bar(1);
    ASSERT_EQ(bar->TabCount(), 3);
    // Tabs count from 1 while pages count from 0, so the second tab carries the tag of page 1.
    EXPECT_EQ(bar->GetTab(2)->Tag, 1);
    std::vector<TWebPage>& pages = bars->Pages(1);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_NE(pages[0].View, nullptr);
    EXPECT_EQ(pages[0].View->Url(), "http://h/f?UserID=7&Password=&Language=en&Server=0");
    EXPECT_EQ(pages[0].View->RefreshSeconds(), 60);
    EXPECT_EQ(pages[0].View->Left(), 20) << "layout [Chat] Html";
    ASSERT_NE(pages[1].Camera, nullptr);
    EXPECT_EQ(pages[1].Camera->Picture()->Url(), "http://cam/p");
    EXPECT_EQ(pages[1].Camera->Text()->Url(), "http://cam/t?");
    EXPECT_EQ(pages[1].Camera->Picture()->Parent(), cameraPage);
    EXPECT_TRUE(selections.empty()) << "building selects nothing through the handler";
    EXPECT_EQ(bar->Selected(), 1);
    EXPECT_TRUE(pages[0].View->Wanted()) << "the shown bar shows its selected entry";
    EXPECT_TRUE(bar->IsShowing());
    EXPECT_TRUE(htmlPage->Visible());

    // The camera tab: the bar moves to the camera page, the web view goes.
    EXPECT_EQ(bars->Select(bar->GetTab(2)), 0) << "the entry that was shown";
    EXPECT_FALSE(pages[0].View->Wanted());
    EXPECT_TRUE(pages[1].Camera->Shown());
    EXPECT_EQ(bar->Parent(), cameraPage);
    EXPECT_FALSE(htmlPage->Visible());
    EXPECT_TRUE(cameraPage->Visible());

    // Switching cameras on turns the camera tile on, and the shown tile starts wanting its
    // picture.
    bars->SetCameras(true);
    EXPECT_TRUE(pages[1].Camera->On());
    EXPECT_TRUE(pages[1].Camera->Picture()->Wanted());

    // A new message replaces everything; bar 3 is no bar.
    const int live = static_cast<int>(engine.views().size());
    // A message for an unknown bar changes nothing. Only a message for bar 1 replaces its tabs and
    // pages and frees the old views.
    bars->Rebuild(Message(3, {{"X", "Tab", "http://x", 0, ""}}), false);
    EXPECT_EQ(bars->Bar(1)->TabCount(), 3);
    bars->Rebuild(Message(1, {{"Only", "Tab", "http://h/o", 0, ""}}), false);
    EXPECT_EQ(bar->TabCount(), 1);
    EXPECT_EQ(bars->Pages(1).size(), 1u);
    EXPECT_LT(static_cast<int>(engine.views().size()), live) << "the old views went";
    EXPECT_TRUE(selections.empty());
}

TEST_F(WebViewBarsTest, AGroupWithoutAPictureOfItsOwnTakesTheForumPicture) {
    bars->Rebuild(Message(2, {{"A", "Tab", "http://h/a", 0, ""}, {"B", "Nothing", "http://h/b", 0, ""}}), false);
    ASSERT_EQ(bars->Bar(2)->TabCount(), 2);
    // The name is compared in lower case, so the case used in the pack does not matter. Tile B
    // names the Nothing group, which has no pictures in the pack.
    EXPECT_EQ(platform::LowerCp1252(bars->Bar(2)->GetTab(2)->GetHoverBitmap()->Name()), "forumon.r32");
    EXPECT_FALSE(bars->Bar(2)->IsShowing()) << "a bar not shown stays hidden";
    EXPECT_FALSE(bars->Pages(2)[0].View->Wanted());
}

}  // namespace

}  // namespace web_view_bars_test
