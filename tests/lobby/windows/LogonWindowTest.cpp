#include "lobby/windows/Logon.h"

#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "platform/EventLoop.h"
#include "platform/GtkWindowBackend.h"
#include "platform/HttpRecording.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/DemoDataGraphics.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace logon_window_test {

namespace {

constexpr std::uint32_t kReturn = 0xff0d;

// Types lower-case letters and Return on the real keyboard of the X server.
bool typeKeys(const std::string& keys) {
    for (const char c : keys) {
        const std::uint32_t sym = c == '\r' ? kReturn : static_cast<std::uint8_t>(c);
        if (!platform::InjectKey(sym, true) || !platform::InjectKey(sym, false)) return false;
    }
    return true;
}

// The logon window on a real X server: the user types name and password on the keyboard,
// Enter in the password logs on, and the lobby server gets the logon message.
TEST(LogonWindow, TypedNameAndPasswordWithEnterReachTheLobbyServer) {
    // Other test programs type and point on the same X server.
    test::RealDisplay display;
    if (!display.Open({.fakeInput = true})) GTEST_SKIP() << display.Missing();
    const std::string pack = test::DemoDataGraphics::Pack();
    ASSERT_TRUE(std::filesystem::exists(pack)) << pack << " is made by the build";
    test::ScratchFolder scratch;
    const test::DemoDataGraphics graphics(display.System());
    AppFolder = scratch.Path();
    SoundEnabled = false;
    auto options = std::make_unique<TInifile>(scratch / "Options.ini");
    OptionsIni = options.get();
    const test::ConnectionSettings settings = test::LoadConnectionSettings();
    test::LoopbackLobbyServer server(settings);
    options->WriteString("Connection", "HandshakeConstant", std::to_string(settings.handshakeConstant));
    options->WriteBool("Generel", "Test", true);
    options->WriteString("Generel", "Server", "127.0.0.1");
    options->WriteString("Generel", "Ports", std::to_string(server.Port()));
    // The version exchange is over as soon as the connection is up.
    server.Send(std::string(1, static_cast<char>(LobbyMessages::Code::CompareDone)));

    platform::HttpRecording http;
    TLogon* logon = CreateLogon(http);
    logon->OnLobbyMessage = [](TMyclientsocket*, const std::string& m) {
        if (m.empty() || static_cast<std::uint8_t>(m[0]) != LobbyMessages::Code::CompareDone) return;
        Logon->SendLogonMessage();
        Logon->CloseWaitBox();  // as the dispatcher does on the logon reply
    };
    logon->Show();
    ASSERT_TRUE(test::PumpUntil([&] { return logon->Active() && logon->Painter()->BackBufferIfMade(); }))
        << "the window never became active";
    ASSERT_TRUE(platform::InjectPointerMove({logon->Left() + 20, logon->Top() + logon->Height() - 40}));
    ASSERT_TRUE(logon->NameEdit()->Focused());

    ASSERT_TRUE(typeKeys("anna\r"));
    ASSERT_TRUE(test::PumpUntil([&] { return logon->PasswordEdit()->Focused(); })) << logon->NameEdit()->Text();
    EXPECT_EQ(logon->NameEdit()->Text(), "anna");
    ASSERT_TRUE(typeKeys("secret\r"));
    ASSERT_TRUE(test::PumpUntil([&] { return server.MessageCount() >= 2; }));

    const std::vector<std::string> messages = server.Messages();
    const char F = '\x01';
    EXPECT_EQ(messages[0], std::string(1, static_cast<char>(LobbyMessages::Code::Init)));
    EXPECT_EQ(messages[1], std::string("\x04") + "0" + F + "0" + F + "anna" + F + "secret" + F + "0" + F +
                               std::to_string(GetComputerId()) + F + '\x01');
    EXPECT_EQ(SessionName, "anna");

    ReleaseLobbyNet(LobbyNet);
    FreeObject(Logon);
    test::PumpPending();
    OptionsIni = nullptr;
    options.reset();
    SessionName.clear();
}

}  // namespace

}  // namespace logon_window_test
