/*
 * Tests the server chooser opened from the logon window. The dialog fetches a semicolon-separated
 * list from the lookup host's getservers.php and fills one row per server. It selects the logon
 * window's current server, and OK writes the selection to the logon window, the options and
 * WebHost. A list that fails or cannot be read whole leaves the dialog empty, so OK changes
 * nothing, and Cancel and Escape only close. SetUp stores the lookup host and current server
 * before showing the logon window and creating the dialog over a recorded HTTP client. The last
 * test uses the curl client against a loopback server.
 */
#include "lobby/windows/Serverform.h"

#include "gfx/Components.h"
#include "lobby/net/LobbyLookup.h"
#include "lobby/windows/Logon.h"
#include "platform/Http.h"
#include "platform/VirtualKeys.h"
#include "tests/lobby/windows/LogonFixture.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace serverform_test {

using platform::HttpRecording;

namespace {

// A leading status field of 1 is followed by records of name, host, web address, language and user
// count, each ended by '-'. There are three servers, and the middle one is the server SetUp
// chooses.
const std::string kList =
    "1;Nord;nord.example;http://nord.example;en;12;-;Syd;syd.example;http://syd.example;da;3;-;"
    "Mitte;mitte.example;http://mitte.example;de;0;-";

// The pixels of a button's normal picture.
std::vector<std::uint32_t> pixelsOf(TRollover* button) {
    TMybitmap* b = button->GetNormalBitmap();
    b->EnsureLoaded();
    // The pixel count is taken in std::size_t, so width times height is not computed in int.
    return std::vector<std::uint32_t>(b->Pixels(), b->Pixels() + std::size_t(b->Width()) * b->Height());
}

class TServerformTest : public LogonFixture {
protected:
    void SetUp() override {
        options->WriteString("Generel", "LookupHost", "hall.example");
        options->WriteString("Generel", "Server", "syd.example");
        logon = ShowLogon();
        CreateServerform(http);
    }

    // Opens the dialog from the logon window's server button and runs Then inside it. The
    // button opens it on the press, so the user lets go of the mouse in the dialog first.
    void OpenAndThen(std::function<void()> then) {
        InTheWait([this, then] {
            windows.releaseButton(platform::MouseButton::Left);
            then();
        });
        Click(logon, logon->ServerButton());
    }

    TLogon* logon = nullptr;
};

TEST_F(TServerformTest, ListsTheServersWithTheChosenOneSelectedAndOkTakesTheSelection) {
    http.AnswerFor("http://hall.example/getservers.php", HttpRecording::Body(kList));
    const std::vector<std::uint32_t> before = pixelsOf(logon->ServerButton());
    OpenAndThen([&] {
        ASSERT_TRUE(Serverform->Visible());
        TMultilist* list = Serverform->List();
        ASSERT_EQ(list->RowCount(), 3);
        // Each row shows two leading blanks, the name and the user count in brackets; for example,
        // the first record gives "  Nord (12)".
        EXPECT_EQ(list->GetCellText(0, 0), "  Nord (12)");
        EXPECT_EQ(list->GetCell(0, 1), ServerRowText({"Syd", "syd.example", "http://syd.example", "da", 3}));
        EXPECT_EQ(list->Selected(), 1);  // the logon window's server
        EXPECT_EQ(Serverform->Hosts(), (std::vector<std::string>{"nord.example", "syd.example", "mitte.example"}));
        EXPECT_EQ(Serverform->Languages(), (std::vector<std::string>{"en", "da", "de"}));
        list->SetSelected(2);
        Click(Serverform, Serverform->OkButton());
    });
    EXPECT_FALSE(Serverform->Visible());
    EXPECT_EQ(logon->Server(), "mitte.example");
    EXPECT_EQ(options->ReadString("Generel", "Server", ""), "mitte.example");
    EXPECT_EQ(options->ReadString("Generel", "ServerLanguage", ""), "de");
    EXPECT_EQ(options->ReadString("Generel", "WWW", ""), "http://mitte.example");
    EXPECT_EQ(WebHost, "http://mitte.example");
    // The button's picture follows the chosen server, so after choosing the third server its
    // pixels must differ.
    EXPECT_NE(pixelsOf(logon->ServerButton()), before) << "the button kept the old country's symbol";
    // Only one request is made, to the lookup host's list.
    EXPECT_EQ(http.Requests(), (std::vector<std::string>{"http://hall.example/getservers.php"}));
}

// Whatever goes wrong with the list, the dialog shows nothing, and OK then only closes.
TEST_F(TServerformTest, AListThatCannotBeReadWholeShowsNothingAndOkChangesNothing) {
    struct Case {
        const char* name;
        platform::HttpReply reply;
    };
    const std::vector<Case> cases{
        {"no answer", HttpRecording::Failure("refused")},
        {"an empty body", HttpRecording::Body("")},
        {"status 2", HttpRecording::Body("2;Nord;nord;w;en;1;-")},
        {"a third server without its country", HttpRecording::Body(kList.substr(0, kList.rfind(";de;")) + ";;0;-")},
        {"a user count that is no number", HttpRecording::Body("1;Nord;nord;w;en;twelve;-")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http.Queue(HttpRecording::Body(kList));  // a good list first, so the bad one must empty it
        OpenAndThen([&] { Click(Serverform, Serverform->CancelButton()); });
        http.Queue(c.reply);
        OpenAndThen([&] {
            EXPECT_EQ(Serverform->List()->RowCount(), 0);
            EXPECT_TRUE(Serverform->Hosts().empty());
            Click(Serverform, Serverform->OkButton());
        });
        EXPECT_FALSE(Serverform->Visible());
        EXPECT_EQ(logon->Server(), "syd.example");
        // ServerLanguage is never written in these cases, since the dialog had nothing to select.
        EXPECT_EQ(options->ReadString("Generel", "ServerLanguage", ""), "");
    }
}

TEST_F(TServerformTest, CancelAndEscapeOnlyClose) {
    // Both runs select the first server before leaving, so a close that applied the selection
    // would move the server away from syd.example.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        http.Queue(HttpRecording::Body(kList));
        OpenAndThen([&] {
            Serverform->List()->SetSelected(0);
            if (escape)
                windows.pressKey(platform::vk::Escape, '\x1b');
            else
                Click(Serverform, Serverform->CancelButton());
        });
        EXPECT_FALSE(Serverform->Visible());
        EXPECT_EQ(logon->Server(), "syd.example");
        EXPECT_EQ(options->ReadString("Generel", "Server", ""), "syd.example");
    }
}

using TServerformWeb = LogonFixture;

// The list as the web host on this machine serves it, over the real HTTP client.
TEST_F(TServerformWeb, TheServerDialogAsksTheWebHostForItsList) {
    test::LoopbackHttpServer web;
    web.SetBody("/getservers.php", kList);
    options->WriteString("Generel", "LookupHost", web.HostAndPort());
    const auto curl = platform::MakeCurlHttpClient();
    TServerform* dialog = CreateServerform(*curl);
    dialog->Show();
    // The rows are there as soon as Show returns, with no pumping in between.
    EXPECT_EQ(dialog->List()->RowCount(), 3);
    // WebAddresses keeps each record's third field in list order, so the last entry is the third
    // server's.
    EXPECT_EQ(dialog->WebAddresses().back(), "http://mitte.example");
    const auto requests = web.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/getservers.php");
    FreeObject(dialog);
}

}  // namespace

}  // namespace serverform_test
