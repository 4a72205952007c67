// Shots of the logon window and the server dialog. Each is a window of its own, so its
// painter's pixels are copied into the shot.
#include "core/MyIni.h"
#include "games/GameRegistry.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/windows/Logon.h"
#include "lobby/windows/Serverform.h"
#include "platform/HttpRecording.h"
#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace gallery {

namespace {

// The logon window in one state; Prepare brings it there.
// Done, when given, runs once the shot is taken.
void logonShot(Gallery& g, platform::HttpClient& http, const std::string& name,
               const std::function<void(TLogon*)>& prepare, const std::function<void()>& done = {}) {
    TLogon* logon = nullptr;
    g.Shot(
        name, 460, 320,
        [&](TMygfx*) {
            logon = CreateLogon(http);
            g.Keep(logon);
            logon->Show();
            g.Windows().activate(logon->Window());
            prepare(logon);
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) {
            CopyWindow(logon->Painter(), buffer);
            if (done) done();
        });
}

}  // namespace

void ShotsLogon(Gallery& g) {
    platform::HttpRecording http;
    // As the demo's options have it: the server button shows the demo lobby's house, and the
    // registry offers the test game.
    const std::string optionsText = "[Generel]\r\nServerlanguage=local\r\n";
    const std::unique_ptr<TInifile> options = TInifile::CreateFromStream(
        {reinterpret_cast<const std::uint8_t*>(optionsText.data()), optionsText.size()});
    TInifile* savedOptions = std::exchange(OptionsIni, options.get());
    TGames hall;
    RegisterGames(hall);
    hall.ReadSettings();
    TGames* savedHall = std::exchange(GameHall, &hall);
    struct Restore {
        TInifile* options;
        TGames* hall;
        ~Restore() {
            OptionsIni = options;
            GameHall = hall;
        }
    } restore{savedOptions, savedHall};
    logonShot(g, http, "logon_empty", [](TLogon*) {});
    logonShot(g, http, "logon_typed", [&](TLogon*) {
        g.Windows().typeText("Anna\r");
        g.Windows().typeText("secret");
    });
    // Control+A in the name: the whole name selected, ready to be typed over.
    logonShot(g, http, "logon_name_selected", [&](TLogon* logon) {
        logon->NameEdit()->SetText("Anna");
        g.Windows().pressKey('A', std::nullopt, platform::CtrlKey);
    });
    // The box the logon keeps up while it connects; the shot shows it without the wait.
    TMsgformRef box;
    logonShot(
        g, http, "logon_connecting",
        [&](TLogon* logon) {
            logon->NameEdit()->SetText("Anna");
            logon->PasswordEdit()->SetText("secret");
            (void)MsgBoxRefMode(logon->Painter(), "Connecttext", "System", MsgCancel, 0, 0, box, true);
        },
        [&] { CloseMsgform(box); });

    http.Queue(platform::HttpRecording::Body(
        "1;Nordstrand;nord.example;http://nord.example;en;128;-;Sydhavn;syd.example;http://syd.example;da;42;-;"
        "Mitte;mitte.example;http://mitte.example;de;7;-;Fjellet;fjell.example;http://fjell.example;no;0;-"));
    TServerform* dialog = nullptr;
    g.Shot(
        "server_dialog", 320, 330,
        [&](TMygfx*) {
            dialog = new TServerform(http);
            g.Keep(dialog);
            dialog->Show();
            g.Windows().activate(dialog->Window());
            dialog->List()->SetSelected(1);
            g.Advance(1000);  // the selection bar slides to its row
            g.Windows().paintAll();
        },
        [&](TPBitmap& buffer) { CopyWindow(dialog->Painter(), buffer); });
}

}  // namespace gallery
