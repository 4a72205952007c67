// The lobby as a newcomer sees it after logging on to the demo lobby on the 24th of December,
// and with the demo tournament joined: the demo lobby's conversation runs on its server in
// this process, the logon window connects to it in test mode and the dispatcher builds the
// lobby from what it sends.
#include "core/MyIni.h"
#include "games/GameRegistry.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfxHost.h"
#include "lobby/calendar/Calendar.h"
#include "lobby/hall/GameSelect.h"
#include "lobby/hall/Games.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/Chatform.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "lobby/windows/Logon.h"
#include "platform/EventLoop.h"
#include "platform/FakeWebEngine.h"
#include "platform/HeadlessWindowBackend.h"
#include "platform/HttpRecording.h"
#include "platform/VirtualKeys.h"
#include "tools/demolobby/DemoLobby.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/LobbyStage.h"
#include "tools/lobbyserver/LobbyServer.h"

#include <glib.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

namespace gallery {

namespace {

// Closes whatever box is up on the logon window or the lobby, as a user who read it would.
// It runs from the main loop at every level of nesting, so a box that waits inside the
// handling of a message is closed as well.
gboolean CloseBoxes(gpointer) {
    for (TPaint* painter : {Logon ? Logon->Painter() : nullptr, LobbyPainter})
        if (painter && painter->CurrentMsgform) CloseMsgform(painter->CurrentMsgform);
    return G_SOURCE_CONTINUE;
}

// Runs the main loop until Done holds.
void PumpUntil(const std::function<bool()>& done, const std::function<std::string()>& state) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("the demo lobby did not get as far: " + state());
        platform::MainLoop().PumpOnce(true);
    }
}

}  // namespace

void ShotsDemoLobby(Gallery& g) {
    LobbyStage stage;
    platform::FakeWebEngine& engine = stage.engine;
    TGames& hall = stage.hall;
    const std::string savedFolder = AppFolder;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gallery-demolobby-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    AppFolder = folder.string() + "/";

    // Client and server share a handshake constant made for this run.
    lobbyserver::ConnectionSettings connection;
    connection.handshakeConstant = std::random_device()();
    demolobby::Settings demo;
    demo.paceMs = 0;
    demo.seed = 1;
    // The 24th: the days before it opened, wherever they hide on the lobby, and its door.
    demo.calendarDay = 24;
    demolobby::DemoLobby conversation(demo, {});
    lobbyserver::LobbyServer::Options serverOptions;
    serverOptions.record = false;
    serverOptions.systemClock = true;
    lobbyserver::LobbyServer server(connection, serverOptions, &conversation);

    auto options = std::make_unique<TInifile>((folder / "Options.ini").string());
    TInifile* savedOptions = std::exchange(OptionsIni, options.get());
    options->WriteBool("Generel", "Test", true);
    options->WriteString("Generel", "Server", "127.0.0.1");
    options->WriteString("Generel", "Ports", std::to_string(server.Port()));
    options->WriteString("Connection", "HandshakeConstant", std::to_string(connection.handshakeConstant));

    // The hall's views on the lobby's Games page, as the client's start-up hooks them in.
    hall.ReadSettings();
    InstallHallLinks();
    // The program's calendar, which the lobby's window takes its places from.
    auto calendar = std::make_unique<TCalendar>();
    TCalendar* savedCalendar = std::exchange(Calendar, calendar.get());
    auto* lobby = new TChatform();
    SoundEnabled = false;
    platform::HttpRecording http;
    TLogon* logon = CreateLogon(http);
    InstallLobbyDispatcher();
    logon->Show();
    g.Windows().activate(logon->Window());
    logon->NameEdit()->SetText("Anna");
    logon->PasswordEdit()->SetText("secret");
    // The logon waits in its box until the reply; what follows it comes in meanwhile.
    const guint closer = g_timeout_add(2, CloseBoxes, nullptr);
    logon->TryLogon();
    PumpUntil([&] {
        const TChatroom* room = Chat ? Chat->CurrentRoom() : nullptr;
        return lobby->Visible() && Chat->RoomCount() == 3 && room && room->Users && room->Users->RowCount() == 5 &&
               room->View && room->View->RowCount() >= 3;
    }, [&] {
        const TChatroom* room = Chat ? Chat->CurrentRoom() : nullptr;
        return "lobby " + std::string(lobby->Visible() ? "shown" : "hidden") + ", " +
               std::to_string(Chat ? Chat->RoomCount() : -1) + " rooms, " +
               std::to_string(room && room->Users ? room->Users->RowCount() : -1) + " users in the room, " +
               std::to_string(room && room->View ? room->View->RowCount() : -1) + " chat rows";
    });
    g_source_remove(closer);
    g.Windows().activate(lobby->Window());
    const auto click = [&](TMygfx* element) {
        const TRect& r = element->AbsRect();
        g.Windows().click(lobby->Window(), {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };
    ShootLobby(g, *lobby, engine, "lobby_demo_logon");

    // The demo tournament on Yatzy's Tours page, joined: it has started and asks for ready.
    click(hall.GameSelect->ButtonOfGame(4));
    click(hall.TourPageButton);
    PumpUntil([&] { return hall.TourList->IsShowing() && hall.TourList->RowCount() == 1; },
              [&] { return std::to_string(hall.TourList->RowCount()) + " tournaments listed"; });
    click(hall.TourJa);
    PumpUntil([&] { return hall.TourReady->IsShowing(); }, [] { return std::string("the tournament did not start"); });
    ShootLobby(g, *lobby, engine, "lobby_demo_tour_joined");

    // The line dropped on purpose and back, then the connection's figures, as typed into the
    // chat: the room tells of the reconnect, of its end, and shows the status.
    const auto enter = [&](const std::string& line) {
        if (TMyedit* edit = lobby->CurrentChatEdit()) edit->SetFocus();
        g.Windows().typeText(line);
        g.Windows().pressKey(platform::vk::Return, '\r');
    };
    const std::int32_t rowsBefore = Chat->CurrentRoom()->View->RowCount();
    enter("/hangup");
    PumpUntil([&] { return LobbyNet && LobbyNet->GetState() == TClient::Connected && LobbyNet->ReconnectCount() == 1 &&
                           Chat->CurrentRoom()->View->RowCount() >= rowsBefore + 2; },
              [&] { return "connection state " + std::to_string(LobbyNet ? LobbyNet->GetState() : -1); });
    enter("/netstatus");
    g.Advance(990);  // the last rows slide into the view
    ShootLobby(g, *lobby, engine, "lobby_demo_reconnect");

    ReleaseLobbyNet(LobbyNet);
    FreeObject(logon);
    FreeObject(lobby);
    while (platform::MainLoop().PumpOnce(false)) {
    }
    conversation.Stop();
    Calendar = savedCalendar;
    calendar.reset();
    OptionsIni = savedOptions;
    options.reset();
    AppFolder = savedFolder;
    std::filesystem::remove_all(folder);
}

}  // namespace gallery
