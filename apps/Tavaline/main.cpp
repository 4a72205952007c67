// The game-hall client: starts the modules in an explicit order, then hands over to the
// start-up, which ends the process itself.
#include "core/MyError.h"
#include "core/MyStrings.h"
#include "core/SaveOnExit.h"
#include "games/GameRegistry.h"
#include "games/cards/CardTypes.h"
#include "games/racing/UnitEngineSound.h"
#include "gfx/Components.h"
#include "gfx/MyGfx.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/TavalineMain.h"
#include "platform/GlView.h"
#include "platform/GtkWindowBackend.h"
#include "platform/Http.h"
#include "platform/PositionalSound.h"
#include "platform/ProcessStarter.h"
#include "platform/Sound.h"
#include "platform/SystemMessage.h"
#include "platform/WebView.h"
#include "scene/gl/SceneViewer.h"

#include <memory>
#include <stdexcept>

int main(int argc, char** argv) {
    // First of all: every later throw is recorded, and a crash leaves a record behind.
    InitExceptionCapture();
    InstallCrashRecord(ExeFolder() + "Errorlog.txt", ClientVersion);
    // Every exit from here on writes back changed ini files and packs.
    InstallSaveOnExit();

    std::unique_ptr<platform::WindowSystem> windows;
    try {
        windows = platform::makeGtkWindowSystem();
    } catch (const std::runtime_error& e) {
        platform::FatalExit(ClientTitle, std::string("The game hall needs a display: ") + e.what() + ".");
    }
    InitGraphics(*windows);

    const std::unique_ptr<platform::Sound> sound = platform::MakeOpenALSound();
    SetSoundOutput(sound.get());
    const std::unique_ptr<platform::WebEngine> web = platform::MakeWebKitEngine();
    SetWebEngine(web.get());
    SetGlViewMaker(platform::MakeGtkGlView);
    // The race's positional sound opens its output with the first race.
    SetPositionalSoundMaker([] { return platform::MakeOpenALPositional(); });
    const std::unique_ptr<platform::HttpClient> http = platform::MakeCurlHttpClient();
    const std::unique_ptr<platform::ProcessStarter> starter = platform::MakeSpawnProcessStarter();

    GameHall = new TGames();
    RegisterGames(*GameHall);

    TClientStart start;
    start.Http = http.get();
    start.Starter = starter.get();
    start.BuildCardList = [](std::int32_t number) { BuildCardList(number); };
    // Never returns: the process ends from the loop's end or from a deliberate exit inside it.
    TavalineMain(argc, argv, start);
    return 0;
}
