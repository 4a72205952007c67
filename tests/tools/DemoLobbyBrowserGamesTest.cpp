// The browser games from the demo lobby as the client plays them, headless: the client's
// dispatcher and game hall on a lobby connection to the demo, the games' windows on the demo
// data and the fake web engine. BlockRovant comes from the hall's start button, Poker from a
// table Olek joins; each window sends its view to the start address, and its leave ends the
// demo's table.
#include "core/MyError.h"
#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "games/GameRegistry.h"
#include "games/cards/BrowserGame.h"
#include "lobby/hall/Games.h"
#include "lobby/net/Client.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyMessages.h"
#include "lobby/web/Browser.h"
#include "lobby/windows/LobbyDispatcher.h"
#include "platform/FakeWebEngine.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/PumpUntil.h"
#include "tests/tools/DemoLobbyConnection.h"
#include "tools/demolobby/DemoLobby.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace demo_lobby_browser_games_test {

namespace {

using namespace LobbyMessages;

class DemoLobbyBrowserGames : public test::DemoDataGfx {
protected:
    DemoLobbyBrowserGames() : options(std::make_unique<TInifile>(scratch / "Options.ini")) {
        // Real time: the connection's send timer flushes what the hall and the game send.
        ResetMainTimer();
        SetExeFolder(TAV_BINARY_DIR "/data/");
        OptionsIni = options.get();
        options->WriteString("Generel", "WebDomain", "example.test");
        SetWebEngine(&engine);
        SetWebErrorReporter([this](TMyError& record) { errors.push_back(record.Description); });
        lobbyForm = NewForm(0, 0, 200, 100);
        RegisterGames(*hall);
        hall->ReadSettings();
        GameHall = hall.get();

        settings = test::LoadConnectionSettings();
        demolobby::Settings demo;
        demo.paceMs = 0;
        demo.seed = 3;
        demoLobby.Start(settings, demo);
        net = new Tnet();
        test::AimAtLoopback(*net, settings, demoLobby.Port());
        // The hall's and the game's messages go to the client's dispatcher; the lobby
        // window's are not the test's business.
        net->OnMessage = [this](TMyclientsocket* sender, const std::string& m) {
            if (m.empty()) return;
            codes.push_back(static_cast<std::uint8_t>(m[0]));
            switch (static_cast<std::uint8_t>(m[0])) {
                case Code::Done: loggedOn = true; return;
                case Code::AddGame:
                case Code::StartGame:
                case Code::CurrentGame:
                case Code::DelGamerunning: DispatchLobbyMessage(sender, m); return;
                default: return;
            }
        };
        LobbyNet = net;
        SessionName = "Zo\xEB";
        WebKey = "demo";
        WebHostPrefix.clear();
    }
    ~DemoLobbyBrowserGames() override {
        hall.reset();
        GameHall = nullptr;
        LobbyNet = nullptr;
        if (net) FreeObject(net);
        test::PumpPending();
        demoLobby.Stop();
        SetWebErrorReporter({});
        SetWebEngine(nullptr);
        OptionsIni = nullptr;
        SessionName.clear();
        WebKey.clear();
        SetExeFolder("");
        ResetMainTimer();
    }

    void SetUp() override {
        net->Open(true, false);
        ASSERT_TRUE(test::PumpUntil([&] { return net->GetState() == TClient::Connected; }));
        send(Out::Init{});
        send(Out::CompareVersion{.Component = "tavaline", .Version = "7.07.01"});
        send(Out::Connect{.Name = "Zo\xEB", .Password = "secret", .Gotfrom = 0, .ComputerId = 1234, .FirstLogon = 1});
        ASSERT_TRUE(test::PumpUntil([&] { return loggedOn; }));
    }

    template <class M>
    void send(const M& message) {
        net->SendText(Build(message));
        net->FlushNow();
    }
    bool recorded(const std::string& line) const { return demoLobby.Recorded(line); }
    std::size_t count(std::uint8_t code) const { return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), code)); }
    // The loads the views asked the engine for.
    std::vector<std::string> Loads() const {
        std::vector<std::string> out;
        for (platform::FakeWebView* view : engine.views())
            for (const platform::FakeWebView::Load& load : view->loads()) out.push_back(load.url);
        return out;
    }

    std::unique_ptr<TInifile> options;
    platform::FakeWebEngine engine;
    std::unique_ptr<TGames> hall = std::make_unique<TGames>();
    TForm* lobbyForm = nullptr;
    test::ConnectionSettings settings;
    test::DemoLobbyLoopback demoLobby;
    Tnet* net = nullptr;
    bool loggedOn = false;
    std::vector<std::uint8_t> codes;
    std::vector<std::string> errors;
};

TEST_F(DemoLobbyBrowserGames, BlockRovantFromTheStartButtonOpensItsPageAndItsCloseEndsTheTable) {
    hall->StartHallGame(17);
    ASSERT_TRUE(test::PumpUntil([&] { return dynamic_cast<TBlockRovant*>(hall->ActiveGame) != nullptr; }));
    auto* game = static_cast<TBlockRovant*>(hall->ActiveGame);
    EXPECT_EQ(game->GetPlayer(1)->Name, "Zo\xEB");
    const std::vector<std::string> loads = Loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].rfind("http://example.test/startgame.php?game=BlockRovant&", 0), 0u) << loads[0];
    EXPECT_NE(loads[0].find("&gameId=17&username=Zo%C3%AB&password=demo&Rand="), std::string::npos) << loads[0];
    // No page answers: the window stays with its own picture.
    ASSERT_TRUE(engine.last()->fail());

    game->Form->Close();
    EXPECT_EQ(hall->ActiveGame, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] { return count(Code::DelGamerunning) == 1; }));
    EXPECT_TRUE(recorded("game over: left"));
    EXPECT_EQ(count(Code::CurrentGame), 0u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DemoLobbyBrowserGames, PokerAtAJoinedTableOpensItsPageAndLeavesOnceWhenTheTableCloses) {
    send(Out::AddGame{.Game = 18, .PlayToChoice = "300"});
    ASSERT_TRUE(test::PumpUntil([&] { return count(Code::Join) == 1; }));
    send(Out::Accept{.Game = 18, .Joiners = {"Olek"}});
    ASSERT_TRUE(test::PumpUntil([&] { return dynamic_cast<TPoker*>(hall->ActiveGame) != nullptr; }));
    auto* game = static_cast<TPoker*>(hall->ActiveGame);
    EXPECT_EQ(game->GetPlayer(2)->Name, "Olek");
    std::vector<std::string> sent;
    game->OnSent = [&](const std::string& payload) { sent.push_back(payload); };
    const std::vector<std::string> loads = Loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].rfind("http://example.test/startgame.php?game=Poker&", 0), 0u) << loads[0];

    // The table's close reaches the game as the server sends it; a close after it finds no game.
    hall->HandleOwnGameMessage("\x15");
    hall->HandleOwnGameMessage("\x15");
    EXPECT_EQ(sent, (std::vector<std::string>{"\x19"}));
    EXPECT_EQ(hall->ActiveGame, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] { return count(Code::DelGamerunning) == 1; }));
    EXPECT_TRUE(recorded("game over: left"));
    EXPECT_TRUE(engine.views().empty());
    EXPECT_TRUE(errors.empty());
}

}  // namespace

}  // namespace demo_lobby_browser_games_test
