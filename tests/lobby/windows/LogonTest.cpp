#include "lobby/windows/Logon.h"

#include "core/MyStrings.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/VirtualKeys.h"
#include "tests/lobby/windows/LogonFixture.h"
#include "tests/support/LoopbackListen.h"
#include "tests/support/LoopbackLobbyServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace logon_test {

using platform::HttpRecording;
using platform::HttpReply;

namespace {

constexpr char F = '\x01';

using TLogonChecks = LogonFixture;

// Name and password are checked before anything leaves the machine; a name that passes
// becomes the session name with every capital I made small.
TEST_F(TLogonChecks, BadNamesAndPasswordsAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        const char* password;
        const char* box;          // the first box shown
        const char* sessionName;  // empty: the name was refused
    };
    const std::vector<Case> cases{
        {"", "secret", "Errorname", ""},
        {"an[na", "secret", "Illegalname", ""},
        {"bo`b", "secret", "Illegalname", ""},
        {"carl", "", "Errorpassword", ""},
        {"dora", "se,cret", "Illegalpassword", ""},
        {"dora", "a=b", "Illegalpassword", ""},
        {"dora", "~", "Illegalpassword", ""},
        {"Ian", "secret", "ErrorConnectRequest", "ian"},
        {"IAN", "secret", "ErrorConnectRequest", "iAN"},
        {"Iris Ivy", "pw", "ErrorConnectRequest", "iris ivy"},
    };
    TLogon* logon = ShowLogon();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        http.ClearRequests();
        SessionName.clear();
        logon->NameEdit()->SetText(c.name);
        logon->PasswordEdit()->SetText(c.password);
        std::string shown;
        InTheWait([&] { shown = AnswerBox(); });
        logon->TryLogon();
        EXPECT_EQ(shown, Text(c.box));
        EXPECT_EQ(SessionName, c.sessionName);
        // Refused: not even the lookup went out. Passed: the lookup failed, so no connection.
        EXPECT_EQ(http.Requests().size(), std::string(c.sessionName).empty() ? 0u : 1u);
        EXPECT_EQ(LobbyNet, nullptr);
    }
}

// Every fault of the lookup ends the attempt with its box and leaves no connection behind.
TEST_F(TLogonChecks, ALookupThatFailsShowsItsBoxAndMakesNoConnection) {
    struct Case {
        HttpReply reply;
        const char* box;
    };
    const std::vector<Case> cases{
        {HttpRecording::Failure("refused"), "ErrorConnectRequest"},
        {HttpRecording::Body("0"), "ErrorConnectInvalidRequest"},
        {HttpRecording::Body("1;lobby;9000"), "ErrorConnectInvalidCount"},
        {HttpRecording::Body("2;lobby;9000;www"), "ErrorConnectInvalidStatus"},
        {HttpRecording::Body("1;;9000;www"), "ErrorConnectInvalidServer"},
        {HttpRecording::Body("1;lobby;;www"), "ErrorConnectInvalidPorts"},
        {HttpRecording::Body("1;lobby;0,99999;www"), "ErrorConnectInvalidPorts"},
        {HttpRecording::Body("1;lobby;9000; ;"), "ErrorConnectInvalidHTTPServer"},
    };
    options->WriteString("Generel", "Server", "Nord West");
    TLogon* logon = ShowLogonAs("anna", "secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        http.ClearRequests();
        http.Queue(c.reply);
        std::string shown;
        InTheWait([&] { shown = AnswerBox(); });
        logon->TryLogon();
        EXPECT_EQ(shown, Text(c.box));
        ASSERT_EQ(http.Requests().size(), 1u);
        EXPECT_EQ(http.Requests()[0], "http://www.example.com/getserver2.php?name=Nord%20West");
        EXPECT_EQ(LobbyNet, nullptr);
    }
}

TEST_F(TLogonChecks, TestModeTakesTheServerItselfOnPort9999UnlessPortsSayOtherwise) {
    struct Case {
        const char* ports;  // none: the option is not there
        std::vector<std::uint16_t> expected;
    };
    const std::vector<Case> cases{{nullptr, {9999}}, {"7000,6999-7000", {6999, 7000}}};
    // A dotted address that the socket refuses before a packet leaves: the attempt must not
    // reach a server of this machine on those ports, such as a demo lobby on 9999, which
    // would take the knock for its client coming again and drop the client it has.
    const std::string nowhere = "127.0.0.256";
    options->WriteString("Generel", "Server", nowhere);  // read when the window is made
    TLogon* logon = ShowLogonAs("anna", "secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ports ? c.ports : "no Ports option");
        options->WriteBool("Generel", "Test", true);
        if (c.ports)
            options->WriteString("Generel", "Ports", c.ports);
        else
            options->GetSection("Generel").Put("Ports", "9999");  // as the default would
        bool seen = false;
        InTheWait([&] {
            ASSERT_NE(LobbyNet, nullptr);
            EXPECT_EQ(LobbyNet->GetHost(), nowhere);
            // The first attempt took the first port and put it at the back.
            std::vector<std::uint16_t> tried = LobbyNet->GetPorts();
            EXPECT_EQ(LobbyNet->GetPort(), c.expected.front());
            std::rotate(tried.rbegin(), tried.rbegin() + 1, tried.rend());
            EXPECT_EQ(tried, c.expected);
            EXPECT_TRUE(LobbyNet->GetAcknowledged());
            EXPECT_EQ(LobbyNet->GetVariant(), 2);
            EXPECT_EQ(LobbyNet->GetSendDelay(), 100);
            seen = true;
            Click(Logon, CurrentBox()->Button(mbCan));
        });
        logon->TryLogon();
        EXPECT_TRUE(seen);
        EXPECT_TRUE(http.Requests().empty());
        EXPECT_EQ(LobbyNet, nullptr);
    }
}

// A port list of test mode that holds no port is refused, where the connection would
// otherwise have gone to port 0.
TEST_F(TLogonChecks, TestModeWithoutAUsablePortShowsTheBoxAndMakesNoConnection) {
    TestModeTo("127.0.0.1", "0,abc,70000");
    TLogon* logon = ShowLogonAs("anna", "secret");
    std::string shown;
    InTheWait([&] { shown = AnswerBox(); });
    logon->TryLogon();
    EXPECT_EQ(shown, Text("ErrorConnectInvalidPorts"));
    EXPECT_EQ(LobbyNet, nullptr);
}

using TLogonConnection = LogonFixture;

// The logon exchange against the scripted server: Init as soon as the connection is up,
// and, once the version exchange is done, the logon message byte for byte.
TEST_F(TLogonConnection, SendsInitThenTheLogonMessageByteForByte) {
    struct Case {
        const char* storedName;  // Options.ini [Generel] Name
        std::uint8_t firstLogon;
    };
    for (const Case c : {Case{"", 1}, Case{"anna", 0}}) {
        SCOPED_TRACE(c.storedName);
        test::LoopbackLobbyServer server(settings, test::QuietServerOptions());
        TestModeTo("127.0.0.1", std::to_string(server.Port()));
        options->WriteString("Generel", "Name", c.storedName);
        Gotfrom = 17;
        TLogon* logon = ShowLogonAs("Anna", "s3cr\xE9t");
        onLobbyMessage = [](const std::string& m) {
            if (!m.empty() && static_cast<std::uint8_t>(m[0]) == LobbyMessages::Code::CompareDone)
                Logon->SendLogonMessage();
        };
        std::vector<std::string> messages;
        InTheWait([&] {
            ASSERT_TRUE(test::PumpUntil([&] { return server.MessageCount() >= 1; }));
            server.Send(std::string(1, static_cast<char>(LobbyMessages::Code::CompareDone)));
            ASSERT_TRUE(test::PumpUntil([&] { return server.MessageCount() >= 2; }));
            messages = server.Messages();
            Logon->CloseWaitBox();  // as the dispatcher does on the logon reply
        });
        logon->TryLogon();
        EXPECT_EQ(Logon->WaitBox(), nullptr);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], std::string(1, static_cast<char>(LobbyMessages::Code::Init)));
        const std::string expected = std::string("\x04") + "0" + F + "0" + F + "Anna" + F + "s3cr\xE9t" + F + "17" + F +
                                     std::to_string(GetComputerId()) + F + static_cast<char>(c.firstLogon);
        EXPECT_EQ(messages[1], expected);
        EXPECT_EQ(SessionName, "Anna");
        ASSERT_NE(LobbyNet, nullptr);  // the logon went on: the connection stays
        EXPECT_EQ(LobbyNet->GetState(), TClient::Connected);
        ReleaseLobbyNet(LobbyNet);
        FreeObject(Logon);
        test::PumpPending();
    }
}

// Cancel while the connection layer still tries releases the connection; the next
// attempt makes a new one, and cancelling a connection that is up closes it first.
TEST_F(TLogonConnection, CancelReleasesTheConnectionAndTheNextAttemptMakesANewOne) {
    TestModeTo("127.0.0.1", std::to_string(test::ClosedLoopbackPort()));
    TLogon* logon = ShowLogonAs("anna", "secret");
    TMyLink<Tnet> first;
    InTheWait([&] {
        first = LobbyNet;
        ASSERT_TRUE(first);
        EXPECT_NE(first->GetState(), TClient::Connected);
        Click(Logon, CurrentBox()->Button(mbCan));
    });
    logon->TryLogon();
    EXPECT_FALSE(first) << "the cancelled connection was not released";
    EXPECT_EQ(LobbyNet, nullptr);

    test::LoopbackLobbyServer server(settings, test::QuietServerOptions());
    TestModeTo("127.0.0.1", std::to_string(server.Port()));
    TMyLink<Tnet> second;
    InTheWait([&] {
        second = LobbyNet;
        ASSERT_TRUE(second);
        ASSERT_TRUE(test::PumpUntil([&] { return server.MessageCount() >= 1; }));
        EXPECT_EQ(second->GetState(), TClient::Connected);
        Click(Logon, CurrentBox()->Button(mbCan));
    });
    logon->TryLogon();
    EXPECT_FALSE(second);
    EXPECT_EQ(LobbyNet, nullptr);
    EXPECT_TRUE(test::PumpUntil([&] { return server.Take().clientClosed; })) << "no orderly close";
}

// A connection lost for good before the logon (the server cannot resume it) goes at once,
// and the Cancel that follows has nothing left to release.
TEST_F(TLogonConnection, AConnectionLostBeforeTheLogonIsReleased) {
    test::LoopbackLobbyServer::Options o = test::QuietServerOptions();
    o.replyOffset = 1000000;  // its resume reply claims bytes never sent
    test::LoopbackLobbyServer server(settings, o);
    TestModeTo("127.0.0.1", std::to_string(server.Port()));
    TLogon* logon = ShowLogonAs("anna", "secret");
    TMyLink<Tnet> attempt;
    InTheWait([&] {
        attempt = LobbyNet;
        ASSERT_TRUE(test::PumpUntil([&] { return server.MessageCount() >= 1; }));
        server.Drop();
        EXPECT_TRUE(test::PumpUntil([&] { return !attempt; }));
        EXPECT_EQ(LobbyNet, nullptr);
        Click(Logon, CurrentBox()->Button(mbCan));
    });
    logon->TryLogon();
    EXPECT_FALSE(attempt);
    EXPECT_EQ(LobbyNet, nullptr);
    EXPECT_EQ(server.Take().resumes, 1);
}

// The dispatcher ends the wait when it refuses the logon and closes the connection; the
// closed connection goes with the attempt.
TEST_F(TLogonConnection, AnAttemptThatEndsClosedReleasesItsConnection) {
    test::LoopbackLobbyServer server(settings, test::QuietServerOptions());
    TestModeTo("127.0.0.1", std::to_string(server.Port()));
    TLogon* logon = ShowLogonAs("anna", "secret");
    TMyLink<Tnet> attempt;
    InTheWait([&] {
        attempt = LobbyNet;
        ASSERT_TRUE(test::PumpUntil([&] { return server.MessageCount() >= 1; }));
        Logon->CloseWaitBox();
        LobbyNet->Close();
    });
    logon->TryLogon();
    EXPECT_FALSE(attempt);
    EXPECT_EQ(LobbyNet, nullptr);
}

using TLogonStart = LogonFixture;

// With both start-up switches the window logs on at its first paint; with one of them
// it waits for the user.
TEST_F(TLogonStart, BothSwitchesLogOnAtTheFirstPaintAndOneAloneDoesNot) {
    struct Case {
        const char* user;
        const char* password;
        bool logsOn;
    };
    for (const Case c : {Case{"Anna", "secret", true}, Case{"Anna", "", false}, Case{"", "secret", false}}) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        http.ClearRequests();
        StartUserName = c.user;
        StartPassword = c.password;
        TLogon* logon = ShowLogon();  // shows and paints
        std::string shown;
        InTheWait([&] { shown = AnswerBox(); });
        test::PumpPending();
        EXPECT_EQ(logon->NameEdit()->Text(), c.user);
        EXPECT_EQ(logon->PasswordEdit()->Text(), c.password);
        EXPECT_TRUE(StartPassword.empty());
        EXPECT_EQ(http.Requests().size(), c.logsOn ? 1u : 0u);
        EXPECT_EQ(shown, c.logsOn ? Text("ErrorConnectRequest") : "(no box)");
        // A second paint is no second attempt.
        http.ClearRequests();
        logon->Invalidate(0, 0, 10, 10);
        windows.paintAll();
        EXPECT_TRUE(http.Requests().empty());
        FreeObject(Logon);
        StartUserName.clear();
    }
}

TEST_F(TLogonStart, TheWindowIsBuiltFromItsLayoutAndTheOptions) {
    options->WriteString("Generel", "Name", "Bert");
    options->WriteString("Generel", "Server", "nord.example");
    TLogon* logon = ShowLogon();
    EXPECT_EQ(logon->NameEdit()->Text(), "Bert");
    EXPECT_TRUE(logon->NameEdit()->Focused());
    EXPECT_EQ(logon->PasswordEdit()->PasswordChar, '*');
    EXPECT_EQ(logon->NameEdit()->MaxLength, 16);
    EXPECT_EQ(logon->PasswordEdit()->MaxLength, 20);
    EXPECT_EQ(logon->Server(), "nord.example");
    EXPECT_EQ(logon->VersionText()->Text(), "Version 7.07.01");
    EXPECT_EQ(logon->Width(), logon->Painter()->Background()->Width());
    EXPECT_EQ(Application->MainForm(), logon);
    // Enter in the name moves on to the password; Cancel ends the client.
    windows.pressKey(platform::vk::Return, '\r');
    EXPECT_TRUE(logon->PasswordEdit()->Focused());
    Click(logon, logon->CancelButton());
    EXPECT_FALSE(logon->Visible());
    EXPECT_TRUE(Application->Terminated());
}

// Control+A selects the whole of what an edit holds, so that typing replaces it: the name
// remembered from the last logon, or a password typed wrong.
TEST_F(TLogonStart, ControlASelectsTheWholeEditSoTypingReplacesIt) {
    options->WriteString("Generel", "Name", "Bert");
    TLogon* logon = ShowLogon();
    ASSERT_TRUE(logon->NameEdit()->Focused());
    windows.pressKey('A', std::nullopt, platform::CtrlKey);
    windows.typeText("Anna");
    EXPECT_EQ(logon->NameEdit()->Text(), "Anna");
    windows.pressKey(platform::vk::Return, '\r');
    ASSERT_TRUE(logon->PasswordEdit()->Focused());
    windows.typeText("wrong");
    windows.pressKey('A', std::nullopt, platform::CtrlKey);
    windows.typeText("right");
    EXPECT_EQ(logon->PasswordEdit()->Text(), "right");
}

// Without an option the server is the layout's choice for the language, else the web host.
TEST_F(TLogonStart, TheServerDefaultsToTheLanguagesAndThenToTheWebHost) {
    TLogon* logon = ShowLogon();
    EXPECT_EQ(logon->Server(), "127.0.0.1");  // the demo layout's [Tavaline] Server-en
    FreeObject(Logon);
    LanguageCode = "xx";
    options->WriteString("Generel", "LookupHost", "https://hall.example:8443/");
    logon = ShowLogon();
    LanguageCode = "en";
    EXPECT_EQ(logon->Server(), "hall.example:8443");
}

}  // namespace

}  // namespace logon_test
