/*
 * Tests the lobby's web view and the helpers it uses: filling web-key placeholders, and only for
 * the maker's hosts, percent decoding, the Rand parameter, masking the key in error records, and
 * which links go to the user's own browser. BrowserTest builds a 100 by 100 view on a small window
 * and reaches its pages through the loading and shown containers, driving them with the
 * FakeWebView's finish, fail, clickLink and pageNavigates. A page loads in the loading container
 * and moves to the shown one only when it has finished, so the tests check both sides of that
 * swap, command words in clicked addresses, the history, web windows and the scroll bar.
 */
#include "lobby/web/Browser.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/User.h"
#include "lobby/web/Webform.h"
#include "platform/EventLoop.h"
#include "tests/lobby/web/WebViewFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace browser_test {

using platform::FakeWebView;

namespace {

// The logged-on user's globals for one test, put back afterwards.
struct LoggedOn {
    // Sets the logged-on user's id, web key, language and server for the filled placeholders.
    LoggedOn(std::int32_t id, std::string key, std::string language, std::int32_t server) {
        OwnUser.UserId = id;
        WebKey = std::move(key);
        LanguageCode = std::move(language);
        ServerId = server;
    }
    // Resets to fixed values, not the ones found before, and also clears SessionName and
    // MemberFlag, which tests set themselves.
    ~LoggedOn() {
        OwnUser = TUser();
        WebKey.clear();
        LanguageCode = "en";
        ServerId = 0;
        SessionName.clear();
        MemberFlag = 0;
    }
};

// Addresses carry a Rand that differs on every load, so comparisons drop it.
std::string Strip(const std::string& url) { return WithoutRand(url); }

TEST(WebAddresses, PlaceholdersCarryTheUserEncodedAndAreNeverFilledTwice) {
    // The key holds a blank, so the expected text shows it percent-encoded.
    LoggedOn user(42, "k y", "en", 3);
    // The name holds a placeholder of its own; the result shows it left as it is, since filled
    // text is not searched again.
    SessionName = "Ann B/{Login}";
    struct Case {
        const char* text;
        const char* expected;
    };
    // Placeholder names match in any letter case; an unclosed brace or an unknown name stays as
    // written.
    const Case cases[] = {
        {"{Login}", "UserID=42&Password=k%20y&Language=en&Server=3"},
        {"a.asp?{LOGIN}&x={login}", "a.asp?UserID=42&Password=k%20y&Language=en&Server=3&x=UserID=42&Password=k%20y&Language=en&Server=3"},
        {"{Info}", "Alias=Ann%20B%2F{Login}&Member=False&Gender=-1"},
        {"{Log in}{Info", "{Log in}{Info"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FillWebPlaceholders(c.text), c.expected);
    }
    // Kind 1 with the member flag set gives Member=True and Gender=0, against Member=False and
    // Gender=-1 for the default user.
    OwnUser.Kind = 1;
    MemberFlag = 1;
    EXPECT_EQ(FillWebPlaceholders("{info}"), "Alias=Ann%20B%2F{Login}&Member=True&Gender=0");
}

// The web key goes only to the maker's pages: the web host of the logon and the maker's
// domain with the hosts under it. Anything a page or server merely names has the
// placeholders taken out, however its address dresses up another host.
TEST(WebAddresses, PlaceholdersAreFilledOnlyOnTheMakersHosts) {
    LoggedOn user(42, "K3y", "en", 3);
    // The logon's web host, with a port; the cases show that letter case and port do not matter
    // when matching it.
    WebHost = "http://pages.maker.test:8080";
    struct Case {
        const char* url;
        bool maker;
    };
    // The maker's domain is that of the lookup host, "www.example.com" by default.
    const Case cases[] = {
        {"http://pages.maker.test/a?{Login}", true},
        {"HTTPS://Pages.Maker.TEST:81/a?{Login}", true},
        {"http://example.com/a?{Login}", true},
        {"https://games.example.com/a?{Login}", true},
        {"http://www.example.com/a?{Login}", true},
        {"http://badexample.com/a?{Login}", false},
        {"http://example.com.evil.test/a?{Login}", false},
        {"http://pages.maker.test@evil.test/a?{Login}", false},
        {"http://pages.maker.test:80@evil.test/a?{Login}", false},
        {"http://evil.test\\@pages.maker.test/a?{Login}", false},
        {"http://evil.test/a?back=http://pages.maker.test/{Login}", false},
        {"http://evil.test#@pages.maker.test/{Login}", false},
        {"ftp://pages.maker.test/a?{Login}", false},
        {"javascript:location='http://pages.maker.test/?{Login}'", false},
        {"/exfil?{Login}", false},
        {"pages.maker.test/a?{Login}", false},
        {"", false},
    };
    // Only the host an address actually reaches counts: a maker's name before an "@", after a
    // backslash, in the query or after a hash does not, nor does a scheme other than http or
    // https, a relative address or an empty one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsMakerAddress(c.url), c.maker);
        const std::string filled = FillWebPlaceholdersFor(c.url);
        EXPECT_EQ(filled.find("K3y") != std::string::npos, c.maker) << filled;
        // The placeholder is removed either way, filled or dropped.
        EXPECT_EQ(filled.find("{Login}"), std::string::npos) << filled;
    }
    // Login and Info go in any letter case; an unknown name in braces stays.
    EXPECT_EQ(DropWebPlaceholders("a?{login}&b={INFO}{x}"), "a?&b={x}");
    WebHost.clear();
}

TEST(WebAddresses, PercentDecodeTakesOnlyTwoDigitsOrCapitalHexLetters) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Decoding needs a percent sign and two digits or capital hex letters: a lower-case letter,
    // one digit or a lone sign stay as written, and a first sign that fails leaves the next one
    // free to decode.
    const Case cases[] = {
        {"%41", "A"}, {"%4a", "%4a"}, {"%4", "%4"}, {"%", "%"}, {"x%3Cbr%3Ey", "x<br>y"}, {"%%41", "%A"}, {"%G1", "%G1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PercentDecode(c.text), c.expected);
    }
}

TEST(WebAddresses, RandIsAddedOnceAndTakenOutForTheHistory) {
    // An address that already has Rand is left alone.
    EXPECT_EQ(WithRand("http://h/a?Rand=5"), "http://h/a?Rand=5");
    const std::string plain = WithRand("http://h/a");
    ASSERT_EQ(plain.rfind("http://h/a?Rand=", 0), 0u) << plain;
    const std::string withQuery = WithRand("http://h/a?x=1");
    ASSERT_EQ(withQuery.rfind("http://h/a?x=1&Rand=", 0), 0u) << withQuery;
    // Rand starts the query when there is none and follows an ampersand otherwise, with a value
    // below 2^30 - 1.
    EXPECT_LT(std::stoll(withQuery.substr(withQuery.find("Rand=") + 5)), (1LL << 30) - 1);

    struct Case {
        const char* url;
        const char* expected;
    };
    // Rand is matched in any letter case together with its separator; a longer name that ends in
    // "rand" is kept.
    const Case cases[] = {
        {"http://h/a?Rand=17", "http://h/a"},
        {"http://h/a?x=1&RAND=17", "http://h/a?x=1"},
        {"http://h/a?rand=17&x=1", "http://h/a?x=1"},
        {"http://h/a?x=1&rand=2&y=3", "http://h/a?x=1&y=3"},
        {"http://h/a?brand=2", "http://h/a?brand=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(WithoutRand(c.url), c.expected);
    }
}

TEST(WebAddresses, TheWebKeyIsMaskedForErrorRecords) {
    // Each Password value, in any letter case, becomes five stars; an empty value stays empty.
    EXPECT_EQ(MaskWebKey("a?UserID=1&Password=secret&x=2"), "a?UserID=1&Password=*****&x=2");
    EXPECT_EQ(MaskWebKey("a?password=s&PASSWORD=t"), "a?password=*****&PASSWORD=*****");
    EXPECT_EQ(MaskWebKey("a?Password="), "a?Password=");
}

TEST(WebAddresses, OnlyWebAddressesGoToTheUsersBrowser) {
    std::vector<std::string> opened;
    SetLinkOpener([&](const std::string& url) { opened.push_back(url); });
    // Only http and https, in any letter case, are handed on; every other scheme and the empty
    // address return false and reach no opener.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b", "", "httpx://a", "ftp://h/"})
        EXPECT_FALSE(OpenLinkExternally(url)) << url;
    EXPECT_TRUE(OpenLinkExternally("http://h/a"));
    EXPECT_TRUE(OpenLinkExternally("HTTPS://h/b"));
    SetLinkOpener(nullptr);
    // The opener gets each address as given, scheme case included.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://h/a", "HTTPS://h/b"}));
}

class BrowserTest : public test::WebViewFixture {
protected:
    // The test pages are the maker's, on host "h".
    BrowserTest() { WebHost = "http://h"; }
    // WebHost is a global, cleared for the next test.
    ~BrowserTest() override { WebHost.clear(); }

    // A web view of 100 x 100 at (10, 10) with its scroll bar, on a 200 x 150 window.
    TBrowser* NewView(std::int32_t refresh = 0) {
        // The view reads its place from the layout's Chat section and its Web entry.
        painter = NewWindow(200, 150);
        auto* b = new TBrowser(painter, "Chat", "Web", refresh);
        b->SetPosition(10, 10);
        return b;
    }
    // Shows the page now loading in view's loading container, with that height.
    static FakeWebView* Loading(TBrowser* view) {
        // Null when nothing is loading, as after a load has finished and moved to the shown side.
        if (!view->LoadingContainer()) return nullptr;
        return static_cast<FakeWebView*>(view->LoadingContainer()->Browser()->View());
    }
    static FakeWebView* Shown(TBrowser* view) {
        if (!view->ShownContainer()) return nullptr;
        return static_cast<FakeWebView*>(view->ShownContainer()->Browser()->View());
    }
    // Loads and shows url, the page being Height pixels high.
    void Open(TBrowser* view, const std::string& url, int height = 100) {
        // Navigating alone loads nothing; Show makes the view wanted, and the load starts.
        view->Navigate(url);
        view->Show();
        ASSERT_NE(Loading(view), nullptr);
        // Finishing with a height makes the page the shown one.
        ASSERT_TRUE(Loading(view)->finish(height));
    }
    std::vector<TMsgform*> Boxes() const {
        std::vector<TMsgform*> out;
        // Message boxes are children of the painter.
        for (TMygfx* child : painter->Children())
            if (auto* box = dynamic_cast<TMsgform*>(child)) out.push_back(box);
        return out;
    }

    TPaint* painter = nullptr;
};

TEST_F(BrowserTest, APageLoadsWhenWantedAndShowsOnlyOnceItHasLoaded) {
    TBrowser* view = NewView();
    // Default load flags; the reload test shows a reload uses other flags.
    EXPECT_EQ(view->NavigateFlags, 14u);
    view->Navigate("http://h/page.asp");
    // A hidden view makes no web view at all.
    EXPECT_EQ(engine.made(), 0) << "a view that is not wanted loads nothing";
    view->Show();
    FakeWebView* page = Loading(view);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->loads().size(), 1u);
    EXPECT_EQ(Strip(page->loads()[0].url), "http://h/page.asp");
    // The loaded address gets a Rand, which History leaves out.
    EXPECT_NE(page->loads()[0].url.find("?Rand="), std::string::npos);
    EXPECT_EQ(page->loads()[0].flags, 14u);
    EXPECT_TRUE(page->options().zeroMargins);
    EXPECT_EQ(page->options().backgroundRgb, 0xFFFFFFu);
    // While loading, neither the view nor the page shows or takes input.
    EXPECT_FALSE(view->Visible()) << "half loaded, the page is not shown";
    EXPECT_FALSE(page->view().visible());
    EXPECT_FALSE(page->enabled());

    int loaded = 0;
    view->OnLoaded = [&](TBrowser*) { ++loaded; };
    // Finishing fires OnLoaded once and moves the page from the loading container to the shown
    // one.
    ASSERT_TRUE(page->finish(100));
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(view->Loaded());
    EXPECT_TRUE(view->IsShowing());
    EXPECT_EQ(Shown(view), page);
    EXPECT_EQ(view->LoadingContainer(), nullptr);
    EXPECT_TRUE(page->view().visible());
    EXPECT_TRUE(page->enabled());
    // The page lies at the view's position with its size.
    EXPECT_EQ(page->view().bounds(), (platform::Rect{10, 10, 100, 100}));
    // The window's content has a hole where the page lies; elsewhere it shows.
    windows.paintAll();
    // The window's content is cut where the page lies, so the page shows through and the rest of
    // the window still paints.
    EXPECT_FALSE(WindowOf(painter).contentAt({50, 50}));
    EXPECT_TRUE(WindowOf(painter).contentAt({5, 5}));
    EXPECT_EQ(view->History(), (std::vector<std::string>{"http://h/page.asp"}));

    view->Hide();
    EXPECT_FALSE(page->view().visible());
    // Hiding hands back no control but keeps the loaded page.
    EXPECT_EQ(view->Control(), nullptr);
    view->Show();
    EXPECT_TRUE(page->view().visible()) << "a loaded page shows again at once";
    // Showing again reuses the page: still only one web view made.
    EXPECT_EQ(engine.made(), 1);
}

TEST_F(BrowserTest, AReloadSwapsInOnlyWhenDoneAndAFailedLoadKeepsTheOldPage) {
    // A refresh of 30 makes a reload timer; the run of 30010 below lets it fire once.
    TBrowser* view = NewView(30);
    Open(view, "http://h/a");
    FakeWebView* first = Shown(view);
    ASSERT_TRUE(view->ReloadTimer()->GetEnabled());

    Run(30010);
    FakeWebView* second = Loading(view);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    // The reload loads with other flags than the first load.
    EXPECT_EQ(second->loads().back().flags, 6u) << "a reload may write the cache";
    EXPECT_EQ(Shown(view), first) << "the old page stays while the new one loads";
    EXPECT_TRUE(first->view().visible());
    EXPECT_FALSE(second->view().visible());

    // A failed reload marks the view's error page and leaves the old page showing.
    ASSERT_TRUE(second->fail());
    EXPECT_TRUE(view->ErrorPage());
    EXPECT_EQ(Shown(view), first);
    EXPECT_TRUE(first->view().visible());

    // The next reload is not held back by the one that failed.
    Run(30010);
    // The failed reload does not stop the timer; a new loading view follows.
    FakeWebView* third = Loading(view);
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(third->finish(100));
    EXPECT_EQ(Shown(view), third);
    EXPECT_TRUE(third->view().visible());
    // The old shown page and the failed page are both freed once the third one shows.
    EXPECT_EQ(engine.views().size(), 1u) << "the old shown page and the failed one are gone";
}

TEST_F(BrowserTest, ABusyLoadIsRedirectedAndAnEngineFailureIsReportedWithTheKeyMasked) {
    TBrowser* view = NewView();
    view->Navigate("http://h/a");
    view->Show();
    FakeWebView* page = Loading(view);
    // A navigate while loading reuses the loading page instead of making a new one.
    view->Navigate("http://h/b?Password=secret");
    EXPECT_EQ(Loading(view), page) << "a busy loading view takes the new address";
    ASSERT_EQ(page->loads().size(), 2u);
    EXPECT_EQ(page->loads()[1].url.rfind("http://h/b?Password=secret&Rand=", 0), 0u);

    ASSERT_TRUE(page->finish(100));
    // The engine is told to refuse the next navigate with this text.
    engine.failNextNavigate = "engine down";
    view->Navigate("http://h/c?UserID=1&Password=k%20y");
    ASSERT_EQ(errorUrls.size(), 1u);
    // The error record has the key masked and the Rand added before the failure.
    EXPECT_EQ(errorUrls[0].rfind("http://h/c?UserID=1&Password=*****&Rand=", 0), 0u) << errorUrls[0];
    EXPECT_EQ(errorFlags, (std::vector<std::string>{"14"}));
    EXPECT_EQ(errorTexts, (std::vector<std::string>{"engine down"}));
    EXPECT_EQ(Shown(view), page) << "the view stays as it was";
}

TEST_F(BrowserTest, BackGoesToThePreviousPageAndCloseAndAlertAreCommandWords) {
    TBrowser* view = NewView();
    Open(view, "http://h/a");
    FakeWebView* page = Shown(view);
    bool accepted = true;

    // With one page in the history "back" only stops the navigation.
    ASSERT_TRUE(page->clickLink("http://h/x?cmdBack=true", &accepted));
    // With one page in the history there is nothing to go back to, so nothing loads.
    EXPECT_FALSE(accepted);
    EXPECT_EQ(page->loads().size(), 1u);

    // The history stores the address without its Rand.
    ASSERT_TRUE(page->clickLink("http://h/b?Rand=4", &accepted));
    EXPECT_TRUE(accepted);
    ASSERT_TRUE(page->clickLink("http://h/c", &accepted));
    EXPECT_EQ(view->History(), (std::vector<std::string>{"http://h/a", "http://h/b", "http://h/c"}));
    // Command words match in any letter case.
    ASSERT_TRUE(page->clickLink("http://h/c?cmdback=true", &accepted));
    EXPECT_FALSE(accepted);
    // Back loads the previous page in the shown view with the default flags and drops the last
    // entry.
    ASSERT_EQ(page->loads().size(), 2u) << "back loads in the shown view";
    EXPECT_EQ(Strip(page->loads()[1].url), "http://h/b");
    EXPECT_EQ(page->loads()[1].flags, 14u);
    EXPECT_EQ(view->History(), (std::vector<std::string>{"http://h/a", "http://h/b"}));

    int closes = 0;
    view->OnClose = [&](TBrowser*) { ++closes; };
    // Close cancels the navigation and fires OnClose.
    ASSERT_TRUE(page->clickLink("http://h/done.asp?CMDCLOSE=TRUE", &accepted));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(closes, 1);

    // The alert's box is modal: it is answered from the loop while it waits.
    std::string shown;
    // The alert's box is modal and waits in the loop, so the answer is posted before the click.
    platform::MainLoop().Post([&] {
        const std::vector<TMsgform*> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        shown = boxes[0]->Text()->Text();
        boxes[0]->SetResult(mbOk);
    });
    ASSERT_TRUE(page->clickLink("http://h/n.asp?cmdalert=Saved%21%3Cbr%3ESee%20you", &accepted));
    EXPECT_TRUE(accepted) << "the navigation goes on after the alert";
    // The alert's text is percent-decoded and its line-break tag becomes a carriage return and
    // line feed.
    EXPECT_EQ(shown, "Saved!\r\nSee you");
}

TEST_F(BrowserTest, HistoryDropsEverythingAfterAPageShownAgain) {
    TBrowser* view = NewView();
    Open(view, "http://h/a");
    FakeWebView* page = Shown(view);
    // The fourth address differs from the second only in letter case and Rand, so it counts as the
    // same page; the last is marked as a frame.
    for (const char* url : {"http://h/b", "http://h/c", "http://H/B?rand=9", "http://h/frame"}) {
        // A false second field marks a navigation inside a frame.
        platform::WebNavigation n{url, std::string(url) != "http://h/frame", false};
        ASSERT_TRUE(page->pageNavigates(n));
    }
    // Entries after the page shown again are cut, and the entry keeps the new spelling without
    // Rand.
    EXPECT_EQ(view->History(), (std::vector<std::string>{"http://h/a", "http://H/B"}))
        << "a page shown again cuts the later ones off; frames leave the history alone";
    // Navigate starts a fresh history with the one address.
    view->Navigate("http://h/z");
    EXPECT_EQ(view->History(), (std::vector<std::string>{"http://h/z"})) << "a new address starts a new history";
}

TEST_F(BrowserTest, WindowCommandOpensAWebWindowOrReusesAnOpenOne) {
    TBrowser* view = NewView();
    Open(view, "http://h/a");
    FakeWebView* page = Shown(view);
    bool accepted = true;

    // A width of zero, a missing height or a height with other text in it opens no window, yet
    // each such navigation is still cancelled.
    ASSERT_TRUE(page->clickLink("http://h/w.asp?cmdwindow=0,200&x=1", &accepted));
    EXPECT_FALSE(accepted);
    ASSERT_TRUE(page->clickLink("http://h/w.asp?cmdwindow=300&x=1", &accepted));
    EXPECT_FALSE(accepted);
    // The height runs to the next "&": anything else in it is no number.
    ASSERT_TRUE(page->clickLink("http://h/w.asp?cmdwindow=300,200{reuse}", &accepted));
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(OpenWebforms().empty()) << "no size, no window";

    // The placeholders reuse and Login follow a valid size.
    ASSERT_TRUE(page->clickLink("http://h/w.asp?cmdwindow=300,200&{reuse}id={Login}", &accepted));
    EXPECT_FALSE(accepted);
    ASSERT_EQ(OpenWebforms().size(), 1u);
    TWebform* web = OpenWebforms()[0];
    // The window is the browser area plus its frame: 300 + 47 wide and 200 + 19 high.
    EXPECT_EQ(web->Form()->Width(), 347);
    EXPECT_EQ(web->Form()->Height(), 219);
    // Centered on a width of 1024: (1024 - 347) / 2 = 338.
    EXPECT_EQ(web->Form()->Left(), (1024 - 347) / 2);
    // The base address is everything before the query.
    EXPECT_EQ(web->BaseUrl(), "http://h/w.asp");
    // The cmdwindow pair and reuse are removed; Login is filled with user id 0 and an empty key,
    // since no user is logged on here.
    EXPECT_EQ(web->Browser()->Url(), "http://h/w.asp?&id=UserID=0&Password=&Language=en&Server=0");
    EXPECT_EQ(web->Browser()->Width(), 300);
    EXPECT_EQ(web->Browser()->Height(), 200);
    // 347 - 16 - 8 = 323 from the left.
    EXPECT_EQ(web->CloseButton()->Left(), 347 - 16 - 8);

    // The same base address again goes to the open window.
    ASSERT_TRUE(page->clickLink("http://h/w.asp?cmdwindow=300,200&{reuse}&y=2", &accepted));
    // The base address matches the open window, which loads the new query instead of a second
    // window opening.
    EXPECT_EQ(OpenWebforms().size(), 1u);
    EXPECT_EQ(web->Browser()->Url(), "http://h/w.asp?&&y=2");

    // Once it has closed, a new one opens.
    web->Close();
    // Closing completes only once the loop has run, so time is moved on before checking.
    Run(10);
    EXPECT_TRUE(OpenWebforms().empty());
    ASSERT_TRUE(page->clickLink("http://h/w.asp?cmdwindow=300,200&{Reuse}&y=3", &accepted));
    ASSERT_EQ(OpenWebforms().size(), 1u);
    EXPECT_EQ(OpenWebforms()[0]->Browser()->Url(), "http://h/w.asp?&&y=3");
}

TEST_F(BrowserTest, AModalWebWindowIsWaitedForAndItsPageCanCloseIt) {
    TBrowser* view = NewView();
    Open(view, "http://h/a");
    FakeWebView* page = Shown(view);
    bool sawWindow = false;
    // The modal window holds the click until it closes, so its page is finished and closed from a
    // posted task.
    platform::MainLoop().Post([&] {
        ASSERT_EQ(OpenWebforms().size(), 1u);
        TWebform* web = OpenWebforms()[0];
        sawWindow = web->Form()->Visible();
        TBrowser* inner = web->Browser();
        FakeWebView* innerPage = Loading(inner);
        ASSERT_NE(innerPage, nullptr);
        ASSERT_TRUE(innerPage->finish(50));
        // cmdclose on the inner page closes the modal window, which lets the outer click return.
        ASSERT_TRUE(Shown(inner)->clickLink("http://h/close?cmdclose=true"));
    });
    bool accepted = true;
    ASSERT_TRUE(page->clickLink("http://h/m.asp?cmdwindow=200,100&{modal}", &accepted));
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(sawWindow);
    // The closed window leaves the open list once the loop runs.
    Run(10);
    EXPECT_TRUE(OpenWebforms().empty());
}

TEST_F(BrowserTest, ExternalLinksAndNewWindowsGoToTheUsersBrowser) {
    TBrowser* view = NewView();
    // With LinksExternal set, clicked web links go to the user's browser and the view stays put.
    view->LinksExternal = true;
    Open(view, "http://h/banner");
    FakeWebView* page = Shown(view);
    bool accepted = true;
    // The placeholder is dropped from a link that goes outside.
    ASSERT_TRUE(page->clickLink("http://maker/offer?{Login}", &accepted));
    EXPECT_FALSE(accepted);
    // A non-web scheme is refused and not handed on.
    ASSERT_TRUE(page->clickLink("file:///etc/passwd", &accepted));
    EXPECT_FALSE(accepted);
    // A frame loading without a click stays inside the view.
    ASSERT_TRUE(page->pageNavigates({"http://ads/frame", false, false}, &accepted));
    EXPECT_TRUE(accepted) << "a frame loading by itself is no click";
    EXPECT_EQ(externalLinks, (std::vector<std::string>{"http://maker/offer?"}));

    externalLinks.clear();
    view->LinksExternal = false;
    int asked = 0;
    bool keep = false;
    // OnNewWindow is asked for each new-window navigation; cancel decides whether it stays.
    view->OnNewWindow = [&](TBrowser*, bool& cancel) {
        ++asked;
        cancel = keep;
    };
    // Not cancelled: the address goes to the user's browser and the view does not navigate.
    ASSERT_TRUE(page->pageNavigates({"http://h/new", false, true}, &accepted));
    EXPECT_FALSE(accepted);
    keep = true;
    // Cancelled: nothing goes outside.
    ASSERT_TRUE(page->pageNavigates({"http://h/kept", false, true}, &accepted));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(externalLinks, (std::vector<std::string>{"http://h/new"}));
    // Neither new window touches the history.
    EXPECT_EQ(view->History(), (std::vector<std::string>{"http://h/banner"}));
}

// A banner of a foreign host asking for a web window gets one without the keys; a click
// to the user's own browser never carries them, not even to the maker's pages.
TEST_F(BrowserTest, ABannerGetsNoWebKeyAndTheUsersBrowserNever) {
    // A logged-on user with a web key, to check where the key turns up.
    LoggedOn user(42, "s3cret", "en", 3);
    TBrowser* view = NewView();
    view->LinksExternal = true;
    // A page on a foreign host, not yet loaded.
    view->Navigate("http://ads.test/banner");
    view->Show();
    FakeWebView* loading = Loading(view);
    ASSERT_NE(loading, nullptr);
    // The page's script moves on while it loads for the first time.
    bool accepted = true;
    // A script navigation during the first load may still open a web window.
    ASSERT_TRUE(loading->pageNavigates({"http://ads.test/exfil?{login}&cmdwindow=300,300", true, false}, &accepted));
    EXPECT_FALSE(accepted);
    ASSERT_EQ(OpenWebforms().size(), 1u);
    TBrowser* popup = OpenWebforms()[0]->Browser();
    // The window's address has the placeholder dropped, because the host is not the maker's.
    EXPECT_EQ(popup->Url(), "http://ads.test/exfil?&");
    ASSERT_NE(Loading(popup), nullptr);
    // None of the loads the window's page made carries the key.
    for (const FakeWebView::Load& load : Loading(popup)->loads())
        EXPECT_EQ(load.url.find("s3cret"), std::string::npos) << load.url;
    OpenWebforms()[0]->Close();
    Run(10);

    ASSERT_TRUE(loading->finish(50));
    FakeWebView* page = Shown(view);
    // Clicked links and new windows going outside never carry the key, even to the maker's host.
    ASSERT_TRUE(page->clickLink("http://h/offer?{Login}&{Info}", &accepted));
    EXPECT_FALSE(accepted);
    ASSERT_TRUE(page->pageNavigates({"http://h/win?{Login}", false, true}, &accepted));
    EXPECT_EQ(externalLinks, (std::vector<std::string>{"http://h/offer?&", "http://h/win?"}));
}

// A page asking for a window its frame cannot be made for gets none, and the report says
// so; nothing of the half-made window stays in the list a later "{reuse}" searches.
TEST_F(BrowserTest, AWindowThatCannotBeMadeLeavesNothingBehind) {
    TBrowser* view = NewView();
    Open(view, "http://h/a");
    FakeWebView* page = Shown(view);
    bool accepted = true;
    // This height makes a window that cannot be made; the click is still cancelled and an error
    // recorded.
    ASSERT_TRUE(page->clickLink("http://h/w.asp?cmdwindow=300,800&x=1", &accepted));
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(OpenWebforms().empty());
    ASSERT_EQ(errorTexts.size(), 1u);
    EXPECT_EQ(errorTexts[0].rfind("Incorrect rect", 0), 0u) << errorTexts[0];

    // The failed window is not in the open list, so a reuse opens a new one.
    ASSERT_TRUE(page->clickLink("http://h/w.asp?cmdwindow=300,200&{reuse}&y=2", &accepted));
    ASSERT_EQ(OpenWebforms().size(), 1u);
    EXPECT_EQ(OpenWebforms()[0]->Browser()->Url(), "http://h/w.asp?&&y=2");
}

// Addresses made of the pieces pages play with (schemes, hosts that dress up as the maker's,
// placeholders, command words with odd values, Rand, stray bytes), clicked, opened in new
// windows and navigated to by script, on a view that shows links outside and one that does
// not: nothing crashes, the web key never leaves for a foreign host or the user's browser,
// and the view still shows a page afterwards.
TEST_F(BrowserTest, OddAddressesNeverCrashAndNeverCarryTheKeyAbroad) {
    LoggedOn user(42, "s3cret", "en", 3);
    TBrowser* view = NewView();
    Open(view, "http://h/start");
    // A fixed seed makes each of the 1500 addresses the same on every run.
    std::mt19937 r(20261217);
    const auto pick = [&r](std::initializer_list<const char*> from) {
        return std::string(*(from.begin() + r() % from.size()));
    };
    const auto address = [&] {
        // Scheme, host and path pieces mixed in any combination.
        std::string a = pick({"http://", "https://", "HTTP://", "ftp://", "javascript:", "file:///", "", "//"});
        a += pick({"h", "H:80", "evil", "h@evil", "evil\\@h", "www.example.com", "x.example.com.evil", "[::1]", ""});
        a += pick({"/", "/p.asp", "#", "?", "/a/b?c=d", ""});
        // Zero to three more pieces: placeholders, command words with odd values, Rand and stray
        // bytes.
        for (int i = static_cast<int>(r() % 4); i > 0; --i) {
            a += pick({"?", "&", "{Login}", "{info}", "{LOGIN", "cmdback=true", "cmdclose=true", "cmdalert=Hi%3Cbr%3E%",
                       "cmdwindow=", "300,200", "0,5", "300,800", "99999999999,1", ",", "{modal}", "{reuse}",
                       "Rand=1", "rand=", "%41", "%", "\x01", "\xFF", " "});
        }
        return a;
    };
    // Boxes and web windows that pages open are answered and closed as they come.
    bool answering = true;
    // Reposts itself on every turn of the loop until answering is false, so the boxes and modal
    // windows that pages open never block a step.
    std::function<void()> answer = [&] {
        if (!answering) return;
        for (TWebform* w : std::vector<TWebform*>(OpenWebforms())) {
            if (!w->Closed()) {
                // Before any window closes, every load of every view to a host that is not the
                // maker's must lack the key.
                for (const FakeWebView* v : engine.views())
                    for (const FakeWebView::Load& load : v->loads())
                        if (!IsMakerAddress(load.url)) {
                            EXPECT_EQ(load.url.find("s3cret"), std::string::npos) << load.url;
                        }
                w->Close();
            }
        }
        for (TMsgform* box : Boxes())
            if (box->Result() == 0) CloseMsgform(box);
        platform::MainLoop().Post(answer);
    };
    platform::MainLoop().Post(answer);
    for (int i = 0; i < 1500; ++i) {
        view->LinksExternal = r() % 2 == 0;
        const std::string a = address();
        const std::string filled = FillWebPlaceholdersFor(a);
        // The placeholder check alone, independent of the view.
        if (!IsMakerAddress(a)) {
            ASSERT_EQ(filled.find("s3cret"), std::string::npos) << a;
        }
        FakeWebView* page = Shown(view);
        ASSERT_NE(page, nullptr);
        bool accepted = false;
        // A new-window navigation is never also top level.
        const bool topLevel = r() % 3 != 0, newWindow = r() % 4 == 0;
        ASSERT_TRUE(page->pageNavigates({a, topLevel && !newWindow, newWindow}, &accepted));
        // A page moved on inside the view: it finishes, or the view loads afresh.
        if (page->busy() && r() % 2) {
            ASSERT_TRUE(page->finish(100 + static_cast<int>(r() % 500)));
        }
        // Every 25 steps the loop runs, so closes and timers go on.
        if (i % 25 == 0) Run(10);
    }
    // The flag stops the reposting; the run lets the last posted call return.
    answering = false;
    Run(20);
    for (const std::string& link : externalLinks) EXPECT_EQ(link.find("s3cret"), std::string::npos) << link;
    for (const std::string& url : errorUrls) EXPECT_EQ(url.find("s3cret"), std::string::npos) << url;

    view->LinksExternal = false;
    // A fresh navigation must still load and show, proving the view survived.
    view->Navigate("http://h/after");
    ASSERT_NE(Loading(view), nullptr);
    ASSERT_TRUE(Loading(view)->finish(80));
    EXPECT_EQ(WithoutRand(Shown(view)->currentUrl()), "http://h/after");
    EXPECT_TRUE(view->Loaded());
}

TEST_F(BrowserTest, TheScrollBarFollowsThePageAndTheWheelScrollsBySixteen) {
    TBrowser* view = NewView();
    // A page 400 high in a view 100 high.
    Open(view, "http://h/long", 400);
    FakeWebView* page = Shown(view);
    TScrollbar* bar = view->Scrollbar();
    ASSERT_NE(bar, nullptr);
    // The bar sits to the right of the view: 10 + 100 + 4 = 114.
    EXPECT_EQ(bar->Left(), 10 + 100 + 4);
    EXPECT_EQ(bar->Top(), 10);
    EXPECT_EQ(bar->Height(), 100);
    // 400 - 100 + 1 = 301 positions.
    EXPECT_EQ(bar->Count(), 301) << "positions 0 .. scroll height - page height";
    EXPECT_EQ(bar->PageStep, 100);
    EXPECT_TRUE(bar->IsShowing());

    // Each wheel notch scrolls 16: two notches give 32.
    ASSERT_TRUE(page->turnWheel(-2));
    EXPECT_EQ(bar->Position(), 32);
    EXPECT_EQ(page->scrollTop(), 32);
    // Moving the bar scrolls the page to the same position.
    bar->SetPosition(290);
    EXPECT_EQ(page->scrollTop(), 290);
    // 290 + 5 x 16 = 370 is clamped to the last position, 300.
    ASSERT_TRUE(page->turnWheel(-5));
    EXPECT_EQ(page->scrollTop(), 300) << "never beyond the page";

    // Every second the height is measured again; the position stays where it can.
    Run(1010);
    // One height request after just over a second.
    EXPECT_EQ(page->heightRequests(), 1);
    // A new height of 350 leaves 251 positions; the old position 300 is clamped to 250.
    ASSERT_TRUE(page->answerScrollHeight(350));
    EXPECT_EQ(bar->Count(), 251);
    EXPECT_EQ(bar->Position(), 250);
    // A page shorter than the view leaves one position, 0.
    ASSERT_TRUE(page->answerScrollHeight(80));
    EXPECT_EQ(bar->Count(), 1);
    EXPECT_EQ(bar->Position(), 0);

    view->Hide();
    EXPECT_FALSE(bar->IsShowing());
    // Hiding frees the scroll timer, so nothing more is measured.
    EXPECT_EQ(view->ScrollTimer(), nullptr);
    Run(2000);
    EXPECT_EQ(page->heightRequests(), 1) << "a hidden view measures nothing";
}

// The scroll range is measured only where there is a scroll bar to keep: a view without one
// (banners, cameras) has no scroll timer; one with a bar measures while its page shows.
TEST_F(BrowserTest, OnlyAViewWithAScrollBarMeasuresItsPage) {
    TBrowser* banner = NewView();
    // Set before Open, so no scroll timer is made when the page shows.
    banner->HasScrollbar = false;
    Open(banner, "http://h/banner");
    EXPECT_TRUE(banner->IsShowing());
    EXPECT_EQ(banner->ScrollTimer(), nullptr);
    Run(3000);
    // Three seconds on, still no height request.
    EXPECT_EQ(Shown(banner)->heightRequests(), 0);

    TBrowser* page = NewView();
    Open(page, "http://h/long", 400);
    ASSERT_NE(page->ScrollTimer(), nullptr);
    EXPECT_TRUE(page->ScrollTimer()->GetEnabled());
    Run(1010);
    EXPECT_EQ(Shown(page)->heightRequests(), 1);
}

TEST_F(BrowserTest, AViewFreedInsideItsOwnCloseEventGoesSafely) {
    TBrowser* view = NewView();
    Open(view, "http://h/a");
    FakeWebView* page = Shown(view);
    // OnClose frees the very view that fires it.
    view->OnClose = [](TBrowser* sender) { FreeObject(sender); };
    // clickLink returns false because the page went with the view, and no web view is left.
    EXPECT_FALSE(page->clickLink("http://h/x?cmdclose=true")) << "the view went with the element";
    EXPECT_TRUE(engine.views().empty());
}

}  // namespace

}  // namespace browser_test
