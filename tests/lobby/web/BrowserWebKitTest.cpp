// Web views in real windows: WebKitGTK pages inside a drawn window under the test run's X
// server, served by a loopback web server, clicked and typed into through the X server.
#include "lobby/web/Browser.h"

#include "core/MyPack.h"
#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/web/Webform.h"
#include "platform/GtkWindowBackend.h"
#include "tests/lobby/web/WebViewFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace browser_web_kit_test {

namespace {

constexpr std::uint32_t kBackground = 0x406080;  // the "Webwindow" picture of the test pack
constexpr std::uint32_t kCover = 0xE0C020;       // the "Cover" picture
constexpr std::uint32_t kPage = 0xC03030;
constexpr platform::Point kForm{340, 40};

const char* const kIndex =
    "<html><body style='margin:0;background:#c03030'>"
    "<a href='/n.asp?cmdalert=Hello%3Cbr%3Ethere' "
    "style='position:absolute;left:0;top:0;width:50px;height:40px;background:#3030c0'></a>"
    "<a href='/w.asp?cmdwindow=300,200&amp;x=1' "
    "style='position:absolute;left:60px;top:0;width:50px;height:40px;background:#30c030'></a>"
    "<form action='/typed.html' style='position:absolute;left:0;top:60px;margin:0'>"
    "<input name='q' style='width:120px;height:24px' onfocus=\"new Image().src='/focused.gif'\"></form>"
    "</body></html>";

void Click(platform::Point screen) {
    platform::InjectPointerMove(screen);
    platform::InjectButton(1, true);
    platform::InjectButton(1, false);
}

void Type(unsigned keysym) {
    platform::InjectKey(keysym, true);
    platform::InjectKey(keysym, false);
}

// The engine's helper processes started by this one whose name begins with Prefix.
int WebKitChildren(const std::string& prefix = "WebKit") { return static_cast<int>(test::ChildrenNamed(prefix).size()); }

bool HasWebKitChildren() { return WebKitChildren() > 0; }

// The request targets in the order they came.
std::vector<std::string> Targets(const test::LoopbackHttpServer& server) {
    std::vector<std::string> out;
    for (const test::LoopbackHttpServer::Request& r : server.Requests()) out.push_back(r.target);
    return out;
}

std::uint32_t ScreenAt(platform::Point p) { return platform::CaptureScreen({p.x, p.y, 1, 1}).at(0, 0); }

class BrowserWebKitTest : public testing::Test {
protected:
    void SetUp() override {
        if (!display.Open({})) GTEST_SKIP() << display.Missing();
        // Real time: the engine's events come when they come, the boxes' waits tick.
        ResetMainTimer();
        InitGraphics(display.System());
        AppFolder = scratch.Path();
        data = std::make_unique<test::WebTestData>(scratch);
        engine = platform::MakeWebKitEngine();
        SetWebEngine(engine.get());
        server.SetBody("/index.html", kIndex);
        server.SetBody("/n.asp", "<html><body style='margin:0;background:#c03030'></body></html>");
        server.SetBody("/w.asp", "<html><body style='margin:0;background:#30c0c0'></body></html>");
        server.SetBody("/typed.html", "<html><body style='margin:0;background:#c03030'></body></html>");

        form = new TForm();
        form->SetBounds(kForm.x, kForm.y, 300, 250);
        form->OnKeyDown = [this](TForm*, std::uint16_t&, std::uint32_t) { ++formKeys; };
        painter = new TPaint(form, "");
        painter->SetSize(300, 250);
        form->SetBounds(kForm.x, kForm.y, 300, 250);  // a new painter centres its form
        TMyImage::CreateNamed(painter, "Webwindow")->Show();
        view = new TBrowser(painter, "Chat", "Html", 0);  // 200 x 150 at (20, 30)
        view->HasScrollbar = false;
        TMyImage* cover = TMyImage::CreateNamed(painter, "Cover");
        cover->SetPosition(170, 150);
        cover->Show();
        form->Show();
        view->Navigate(server.Url("/index.html"));
        view->Show();
    }

    void TearDown() override {
        if (!display.Ready()) return;
        for (TWebform* w : std::vector<TWebform*>(OpenWebforms())) w->Close();
        EXPECT_TRUE(test::PumpUntil([] { return OpenWebforms().empty(); }));
        while (!painter->Children().empty()) FreeObject(painter->Children().front());
        FreeObject(painter);
        FreeObject(form);
        FreeObject(watch);
        SetWebEngine(nullptr);
        engine.reset();
        // The engine's helper processes end with it; none outlives the test.
        EXPECT_TRUE(test::PumpUntil([] { return !HasWebKitChildren(); }));
        data.reset();
        ResetWindowFrames();
        DoneGraphics();
        AppFolder.clear();
        ResetMainTimer();
        display.Close();
    }

    // The page point (X, Y) on the screen.
    static platform::Point OnPage(int x, int y) { return {kForm.x + 20 + x, kForm.y + 30 + y}; }

    test::RealDisplay display;
    test::ScratchFolder scratch;
    test::LoopbackHttpServer server;
    std::unique_ptr<test::WebTestData> data;
    std::unique_ptr<platform::WebEngine> engine;
    TForm* form = nullptr;
    TPaint* painter = nullptr;
    TBrowser* view = nullptr;
    TMyTimer* watch = nullptr;
    int formKeys = 0;
};

TEST_F(BrowserWebKitTest, ThePageShowsInItsHoleUnderTheDrawnElementsOverIt) {
    ASSERT_TRUE(test::PumpUntil([&] { return view->Loaded(); }));
    EXPECT_EQ(Targets(server).at(0).rfind("/index.html?Rand=", 0), 0u);
    ASSERT_TRUE(test::PumpUntil([&] {
        return ScreenAt(OnPage(170, 100)) == kPage && ScreenAt(OnPage(170, 135)) == kCover &&
               ScreenAt({kForm.x + 5, kForm.y + 5}) == kBackground && ScreenAt(OnPage(199, 149)) == kPage;
    })) << "page " << std::hex << ScreenAt(OnPage(170, 100)) << ", cover " << ScreenAt(OnPage(170, 135))
        << ", window " << ScreenAt({kForm.x + 5, kForm.y + 5});
    // Just outside the page the window's own picture shows again.
    EXPECT_EQ(ScreenAt(OnPage(200, 100)), kBackground);
    EXPECT_EQ(ScreenAt(OnPage(100, 150)), kBackground);
}

// A second view, made only when its page is shown, draws in the first one's web process:
// each would otherwise cost a process of its own.
TEST_F(BrowserWebKitTest, EveryViewSharesOneWebProcess) {
    auto* second = new TBrowser(painter, "Chat", "Html", 0);
    second->HasScrollbar = false;
    second->SetPosition(20, 190);
    second->Navigate(server.Url("/w.asp"));
    ASSERT_TRUE(test::PumpUntil([&] { return view->Loaded(); }));
    EXPECT_EQ(second->LoadingContainer(), nullptr) << "a view not yet shown has nothing of the engine";
    second->Show();
    ASSERT_TRUE(test::PumpUntil([&] { return second->Loaded(); }));
    EXPECT_EQ(WebKitChildren("WebKitWebProces"), 1);
}

// The page tells its height as it grows, and the view's scroll range follows it.
TEST_F(BrowserWebKitTest, AGrowingPagesScrollRangeFollowsIt) {
    server.SetBody("/grow.html",
                   "<html><body style='margin:0'><div id='d' style='height:100px'></div><script>"
                   "setTimeout(function () { document.getElementById('d').style.height = '600px'; }, 300);"
                   "</script></body></html>");
    auto* page = new TBrowser(painter, "Chat", "Html", 0);  // 200 x 150, with its scroll bar
    page->Navigate(server.Url("/grow.html"));
    page->Show();
    ASSERT_TRUE(test::PumpUntil([&] { return page->Loaded(); }));
    ASSERT_NE(page->Scrollbar(), nullptr);
    EXPECT_TRUE(test::PumpUntil([&] { return page->Scrollbar()->Count() == 600 - 150 + 1; }))
        << page->Scrollbar()->Count();
}

TEST_F(BrowserWebKitTest, KeysTypedIntoThePageStayInThePage) {
    ASSERT_TRUE(test::PumpUntil([&] { return view->Loaded() && ScreenAt(OnPage(170, 100)) == kPage; }));
    form->Show();
    Click(OnPage(40, 72));
    // The field tells the server when it has the focus; keys typed before would go astray.
    ASSERT_TRUE(test::PumpUntil([&] {
        const std::vector<std::string> r = Targets(server);
        return std::find(r.begin(), r.end(), "/focused.gif") != r.end();
    }));
    for (const unsigned key : {unsigned(XK_a), unsigned(XK_b), unsigned(XK_BackSpace), unsigned(XK_c), unsigned(XK_Return)})
        Type(key);
    ASSERT_TRUE(test::PumpUntil([&] {
        const std::vector<std::string> r = Targets(server);
        return std::any_of(r.begin(), r.end(), [](const std::string& t) { return t == "/typed.html?q=ac"; });
    })) << "Backspace and Enter reached the page's field";
    EXPECT_EQ(formKeys, 0) << "the drawn window behind the page saw none of them";
    ASSERT_TRUE(test::PumpUntil([&] { return view->History().size() == 2; }));
    EXPECT_EQ(view->History()[1], server.Url("/typed.html?q=ac"));
}

TEST_F(BrowserWebKitTest, ClickedCommandWordsShowABoxAndOpenAWebWindow) {
    ASSERT_TRUE(test::PumpUntil([&] { return view->Loaded() && ScreenAt(OnPage(170, 100)) == kPage; }));
    // The alert's box waits modally; a timer answers it from inside the wait.
    std::string alert;
    watch = new TMyTimer();
    watch->SetInterval(20);
    watch->OnTimer = [&](TMyTimer*) {
        for (TMygfx* child : painter->Children())
            if (auto* box = dynamic_cast<TMsgform*>(child); box && box->Result() == 0) {
                alert = box->Text()->Text();
                box->SetResult(mbOk);
            }
    };
    watch->SetEnabled(true);
    Click(OnPage(25, 20));
    ASSERT_TRUE(test::PumpUntil([&] { return !alert.empty(); }));
    EXPECT_EQ(alert, "Hello\r\nthere");
    ASSERT_TRUE(test::PumpUntil([&] {
        const std::vector<std::string> r = Targets(server);
        return std::any_of(r.begin(), r.end(), [](const std::string& t) { return t.rfind("/n.asp", 0) == 0; });
    })) << "the navigation goes on after the box";
    // Until the alert's page stands, the index is still on screen and a click would land on a
    // page on its way out.
    ASSERT_TRUE(test::PumpUntil([&] { return view->Loaded() && ScreenAt(OnPage(85, 20)) == 0xc03030; }))
        << "the alert's page shows";

    // The alert's page went on to its own address; the links come back with the index.
    view->Navigate(server.Url("/index.html"));
    ASSERT_TRUE(test::PumpUntil([&] { return view->Loaded() && ScreenAt(OnPage(85, 20)) == 0x30c030; }));
    Click(OnPage(85, 20));
    ASSERT_TRUE(test::PumpUntil([&] { return OpenWebforms().size() == 1 && OpenWebforms()[0]->Browser()->Loaded(); }));
    TWebform* web = OpenWebforms()[0];
    EXPECT_EQ(web->Form()->Width(), 347);
    EXPECT_EQ(web->Form()->Height(), 219);
    const platform::Point inside{web->Form()->Left() + 10 + 150, web->Form()->Top() + 10 + 100};
    EXPECT_TRUE(test::PumpUntil([&] { return ScreenAt(inside) == 0x30c0c0; })) << std::hex << ScreenAt(inside);
    const std::vector<std::string> r = Targets(server);
    EXPECT_TRUE(std::none_of(r.begin(), r.end(), [](const std::string& t) { return t.find("cmdwindow") != std::string::npos; }))
        << "the command never reaches the server";
}

// A page asked for with a form: the password reaches the server in the body of a POST to
// the page's own address, in the page's encoding, never in the address; the view shows the
// answer and keeps the address in its history.
TEST_F(BrowserWebKitTest, AFormIsPostedToThePageAndStaysOutOfItsAddress) {
    server.SetBody("/user/Changelogin.asp", "<html><body style='margin:0;background:#30c030'></body></html>");
    ASSERT_TRUE(test::PumpUntil([&] { return view->Loaded(); }));
    view->Navigate(server.Url("/user/Changelogin.asp?Alias=Anna"), {{"Password", "s3cr\xE9t & =?"}});
    ASSERT_TRUE(test::PumpUntil([&] { return view->Loaded() && ScreenAt(OnPage(170, 100)) == 0x30c030; }))
        << std::hex << ScreenAt(OnPage(170, 100));
    std::vector<test::LoopbackHttpServer::Request> posts;
    for (const test::LoopbackHttpServer::Request& r : server.Requests())
        if (r.path == "/user/Changelogin.asp") posts.push_back(r);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].query.rfind("Alias=Anna&Rand=", 0), 0u) << posts[0].query;
    EXPECT_EQ(posts[0].body, "Password=s3cr%E9t+%26+%3D%3F");
    EXPECT_EQ(posts[0].headers["content-type"], "application/x-www-form-urlencoded");
    ASSERT_EQ(view->History().size(), 1u);
    EXPECT_EQ(view->History()[0].rfind(server.Url("/user/Changelogin.asp?Alias=Anna"), 0), 0u) << view->History()[0];
}

}  // namespace

}  // namespace browser_web_kit_test
