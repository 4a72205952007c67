#include "lobby/windows/Chatform.h"

#include "core/MyTimer.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/User.h"
#include "lobby/users/UserLists.h"
#include "platform/GtkWindowBackend.h"
#include "platform/SystemMessage.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/DemoDataGraphics.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace chatform_window_test {

namespace {

// The lobby on a real X server: the window shows with demo rooms, users and lines, and a
// line typed on the keyboard (through the X server's test extension) reaches the server as
// a chat line of the current room.
TEST(ChatformWindow, ALineTypedIntoTheShownLobbyReachesTheServer) {
    // Other test programs type and point on the same X server.
    test::RealDisplay display;
    if (!display.Open({.trueColour = true, .fakeInput = true})) GTEST_SKIP() << display.Missing();
    const std::string pack = test::DemoDataGraphics::Pack();
    ASSERT_TRUE(std::filesystem::exists(pack)) << pack << " is made by the build";

    test::ScratchFolder scratch;
    const test::DemoDataGraphics graphics(display.System(), scratch.Path());

    const test::ConnectionSettings settings = test::LoadConnectionSettings();
    test::LoopbackLobbyServer server(settings, test::QuietServerOptions());
    auto* net = new Tnet();
    test::AimAtLoopback(*net, settings, server.Port());
    LobbyNet = net;
    net->Open(true, false);
    ASSERT_TRUE(test::PumpUntil([&] { return net->GetState() == TClient::Connected; }));

    auto* lobby = new TChatform();
    SoundEnabled = false;
    ASSERT_TRUE(Chat->AddRoom(300, 2, "Lobby", "Forum", 0));
    ASSERT_TRUE(Chat->AddRoom(7, 0, "Bob", "Person", 0));
    Chat->ShowRoom(1);
    Chat->AddUser(300, "Alice", 13, EnsureFonts().GetFont("font2"));
    Chat->AddUser(300, "bob", 2, EnsureFonts().GetFont("font1"));
    (void)AddUserRow("Alice", 13, new TUser(1, 0, 0, 1));
    Chat->AddLine(300, 2, 1, "Alice: hello, is anybody here?");
    lobby->Show();
    ASSERT_TRUE(test::PumpUntil([&] { return lobby->Painter->BackBufferIfMade() != nullptr; }));

    // Into the window with the pointer, so that it has the keyboard, then the edit.
    const platform::Rect at = lobby->Window().bounds();
    const TRect& edit = lobby->ChatEdit->AbsRect();
    ASSERT_TRUE(platform::InjectPointerMove({at.x + edit.Left + 20, at.y + edit.Top + 5}));
    platform::InjectButton(1, true);
    platform::InjectButton(1, false);
    ASSERT_TRUE(test::PumpUntil([&] { return lobby->Active() && lobby->ChatEdit->Focused(); }))
        << "the click gave the chat edit the keyboard";

    for (const std::uint32_t key : {0x68u, 0x65u, 0x6Cu, 0x6Cu, 0x6Fu}) {  // "hello"
        ASSERT_TRUE(platform::InjectKey(key, true));
        ASSERT_TRUE(platform::InjectKey(key, false));
    }
    ASSERT_TRUE(test::PumpUntil([&] { return lobby->ChatEdit->Text() == "hello"; }))
        << "typed: \"" << lobby->ChatEdit->Text() << "\"";
    ASSERT_TRUE(platform::InjectKey(0xFF0D, true));  // Return
    ASSERT_TRUE(platform::InjectKey(0xFF0D, false));
    const std::string expected = std::string("\x08\x2C\x01") + "hello\x01";
    EXPECT_TRUE(test::PumpUntil([&] {
        const std::vector<std::string> got = server.Messages();
        return std::find(got.begin(), got.end(), expected) != got.end();
    })) << "the server got the line";
    EXPECT_EQ(lobby->ChatEdit->Text(), "");
    EXPECT_EQ(lobby->History, (std::vector<std::string>{"hello"}));

    FreeObject(lobby);
    LobbyNet = nullptr;
    FreeObject(net);
    test::PumpPending();
}

}  // namespace

}  // namespace chatform_window_test
