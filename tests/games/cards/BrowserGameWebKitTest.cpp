// Poker in a real window: the demo data under the test run's X server, WebKitGTK loading the
// game's page from a loopback web server, shown inside the window's drawn frame.
#include "core/MyIni.h"
#include "core/MyMem.h"
#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/GameRegistry.h"
#include "games/cards/BrowserGame.h"
#include "gfx/Components.h"
#include "gfx/Form.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/web/Browser.h"
#include "platform/GtkWindowBackend.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PackBuilder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RealDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace browser_game_web_kit_test {
namespace {

// The served page's background colour (#c03030 in the body below) as the 24-bit value the screen
// is compared with; a pixel of this value means the page itself is showing there.
constexpr std::uint32_t kPage = 0xC03030;
const std::string kDemoPack = TAV_BINARY_DIR "/data/data.pac";

// Loads a named entry of the open pack into memory and parses it as an ini file, so the demo pack
// must be opened before this is called, as SetUp does.
std::unique_ptr<TInifile> IniFromPack(const std::string& name) {
    const std::unique_ptr<TMymem> data = Mypacks().LoadToStream(name);
    return TInifile::CreateFromStream({data->GetMemory(), static_cast<std::size_t>(data->GetSize())});
}

// One pixel of the real screen at a point in screen coordinates, taken by capturing a 1x1
// rectangle there.
std::uint32_t ScreenAt(platform::Point p) { return platform::CaptureScreen({p.x, p.y, 1, 1}).at(0, 0); }

class BrowserGameWebKit : public testing::Test {
protected:
    void SetUp() override {
        // With no X display the test is skipped rather than failed; TearDown returns early on the
        // same condition, so it undoes nothing that was never set up.
        if (!display.Open({})) GTEST_SKIP() << display.Missing();
        ASSERT_TRUE(std::filesystem::exists(kDemoPack)) << "made by the build";
        // Real time: the engine's events come when they come.
        ResetMainTimer();
        InitGraphics(display.System());
        SetExeFolder(TAV_BINARY_DIR "/data/");
        AppFolder = scratch.Path();
        Mypacks().Open(kDemoPack);
        layout = IniFromPack("settings.ini");
        language = IniFromPack("text-en.ini");
        // The globals keep raw pointers into the fixture's unique_ptrs; TearDown clears them
        // before the pack they came from is closed.
        LayoutFile = layout.get();
        LanguageFile = language.get();
        SoundEnabled = false;
        options = std::make_unique<TInifile>(scratch / "Options.ini");
        OptionsIni = options.get();
        // The maker's domain is this server; test mode made no lookup, so no prefix.
        options->WriteString("Generel", "WebDomain", server.HostAndPort());
        WebHostPrefix.clear();
        SessionName = "Zo\xEB";
        WebKey = "k3y/+=";
        // The only page the server answers: no margin and a kPage background, so every painted
        // pixel of the view has that colour.
        server.SetBody("/startgame.php", "<html><body style='margin:0;background:#c03030'></body></html>");
        engine = platform::MakeWebKitEngine();
        // TearDown unsets the engine before destroying it, and only after the hall, with its games
        // and their views, is gone.
        SetWebEngine(engine.get());
        lobby = new TForm();
        lobby->SetBounds(0, 0, 200, 100);
        RegisterGames(*hall);
        hall->ReadSettings();
    }

    void TearDown() override {
        if (!display.Ready()) return;
        // The hall goes first and pending events are pumped, so no queued event reaches a freed
        // game before the lobby form and the engine are released.
        hall.reset();
        test::PumpPending();
        FreeObject(lobby);
        SetWebEngine(nullptr);
        engine.reset();
        OptionsIni = nullptr;
        options.reset();
        SessionName.clear();
        WebKey.clear();
        LayoutFile = nullptr;
        LanguageFile = nullptr;
        Mypacks().Close(kDemoPack);
        SetExeFolder("");
        ResetWindowFrames();
        DoneGraphics();
        AppFolder.clear();
        SoundEnabled = true;
        ResetMainTimer();
        display.Close();
    }

    test::RealDisplay display;
    test::ScratchFolder scratch;
    test::LoopbackHttpServer server;
    std::unique_ptr<TInifile> layout, language, options;
    std::unique_ptr<platform::WebEngine> engine;
    // Made with the fixture; SetUp registers the games in it so that FindGame can look Poker up by
    // its number.
    std::unique_ptr<TGames> hall = std::make_unique<TGames>();
    TForm* lobby = nullptr;
};

TEST_F(BrowserGameWebKit, TheGamesPageShowsInsideTheWindowsFrame) {
    // The cast yields null if nothing was created or it is not a TPoker; the ASSERT below stops
    // the test then.
    auto* game = dynamic_cast<TPoker*>(hall->CreateGame(*hall->FindGame(TPoker::Number), 2, 1, 1, 300, "", 0));
    ASSERT_NE(game, nullptr);
    // The name in Windows-1252; the address must carry its letter as the two UTF-8 bytes.
    game->GetPlayer(1)->SetName("Zo\xEB");
    game->GetPlayer(2)->SetName("Olek");
    std::vector<std::string> sent;
    game->OnSent = [&](const std::string& payload) { sent.push_back(payload); };
    game->Start();
    ASSERT_TRUE(test::PumpUntil([&] { return game->View->Loaded(); }));

    // The user's name reached the game server in UTF-8, the key encoded.
    const std::vector<test::LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // The first request the server saw is the page load, with the credentials ahead of the
    // cache-defeating Rand parameter.
    const std::string& target = requests.front().target;
    EXPECT_EQ(target.rfind("/startgame.php?game=Poker&loader=950x735&", 0), 0u) << target;
    EXPECT_NE(target.find("&gameId=18&username=Zo%C3%AB&password=k3y%2F%2B%3D&Rand="), std::string::npos) << target;

    const TForm& form = *game->Form;
    const TRect& page = game->View->AbsRect();
    // The page's rectangle is relative to the form, so the form's position is added: a form at x
    // 100 with the page from 0 to 950 gives a middle at x 575.
    const platform::Point middle{form.Left() + (page.Left + page.Right) / 2, form.Top() + (page.Top + page.Bottom) / 2};
    // The window's own picture around the page: its title bar and the frame below the page.
    const TPBitmap& drawn = *game->Screen->BackBuffer();
    // Pairs a screen point with the colour the window drew at that spot in its back buffer, masked
    // to 24 bits to compare with the screen.
    const auto frameAt = [&](int x, int y) {
        return std::pair{platform::Point{form.Left() + x, form.Top() + y}, drawn.ScanLine(y)[x] & 0xFFFFFF};
    };
    const auto title = frameAt(page.Left + 300, page.Top / 2);
    const auto below = frameAt(page.Left + 300, page.Bottom + 3);
    // The web engine and the window paint on their own time, so this waits until the page and both
    // frame points show their colours together, printing all three in hex otherwise.
    ASSERT_TRUE(test::PumpUntil([&] {
        return ScreenAt(middle) == kPage && ScreenAt(title.first) == title.second && ScreenAt(below.first) == below.second;
    })) << std::hex << "page " << ScreenAt(middle) << ", title " << ScreenAt(title.first) << " (" << title.second
        << "), below " << ScreenAt(below.first) << " (" << below.second << ")";
    // The page ends at its place: the first row under it is the window's again.
    EXPECT_EQ(ScreenAt({middle.x, form.Top() + page.Bottom - 1}), kPage);
    EXPECT_NE(ScreenAt({middle.x, form.Top() + page.Bottom + 3}), kPage);

    // Closing the window sends exactly one leave payload and clears the active game.
    game->Form->Close();
    EXPECT_EQ(sent, (std::vector<std::string>{"\x19"}));
    EXPECT_EQ(hall->ActiveGame, nullptr);
}

}  // namespace
}  // namespace browser_game_web_kit_test
