// Two clients, one race: two racing games in this process, each on a lobby connection of its
// own to a loopback server. The test plays the server between them: both get the same start,
// and each one's car states and keys go to the other with the sender's car byte. The car I
// drive on the first client is a remote car on the second, which follows it.
#include "core/MyObject.h"
#include "games/racing/Racing.h"
#include "games/racing/UnitEngine.h"
#include "lobby/net/Client.h"
#include "platform/GlView.h"
#include "scene/gl/SceneViewer.h"
#include "tests/games/GameWindowFixture.h"
#include "tests/games/racing/RaceDriver.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/LoopbackLobbyServer.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace racing_two_clients_test {

namespace {

class RacingTwoClients : public test::DiceWindow<TRacing> {
protected:
    struct Side {
        std::unique_ptr<test::LoopbackLobbyServer> server;
        TClient* client = nullptr;
        TRacing* game = nullptr;
        std::vector<std::string> sent;
    };

    RacingTwoClients() {
        SetGlViewMaker(platform::MakeNeverDrawingGlView);
        SoundEnabled = false;
        settings = test::LoadConnectionSettings();
    }
    ~RacingTwoClients() override {
        for (Side& s : sides) {
            if (s.game) FreeObject(s.game);
            if (s.client) FreeObject(s.client);
        }
        test::PumpPending();
        for (Side& s : sides) s.server.reset();
        SetGlViewMaker({});
    }

    // Seat PlayerNo of a race of Anna and Bob, on a connection of its own.
    void Open(Side& s, std::int32_t playerNo) {
        s.server = std::make_unique<test::LoopbackLobbyServer>(settings);
        s.client = new TClient();
        s.client->SetHost("127.0.0.1");
        s.client->SetPort(s.server->Port());
        s.client->SetHandshakeConstant(settings.handshakeConstant);
        s.client->SetVariant(2);
        s.client->SetAcknowledged(true);
        s.client->Open(true, false);
        ASSERT_TRUE(test::PumpUntil([&] { return s.client->GetState() == TClient::Connected; }));
        TGame& type = *hall->FindGame(TRacing::Number);
        TGameParams params;
        params.GameType = &type;
        params.Client = s.client;
        params.GameNumber = TRacing::Number;
        params.PlayerClass = type.PlayerClass;
        params.Players = 2;
        params.PlayerNo = playerNo;
        params.Seed = 9;
        params.Matchlength = 2;
        params.Level = "Harbour";
        s.game = dynamic_cast<TRacing*>(type.GameClass(params));
        ASSERT_TRUE(s.game);
        s.game->GetPlayer(1)->SetName("Anna");
        s.game->GetPlayer(2)->SetName("Bob");
        s.game->OnSent = [this, &s](const std::string& p) { Relay(s, p); };
        s.game->Start();
        ASSERT_TRUE(s.game->Engine) << s.game->BuildError;
    }
    // The server's part: a state or key goes to the other client with the sender's car.
    void Relay(Side& from, const std::string& payload) {
        from.sent.push_back(payload);
        const auto code = static_cast<std::uint8_t>(payload[0]);
        if (code != TRacing::StateCode && code != TRacing::KeyCode) return;
        Side& to = &from == &sides[0] ? sides[1] : sides[0];
        if (!to.game) return;
        const char car = static_cast<char>(from.game->PlayerNo - 1);
        to.game->ReceiveGameMessage(std::string(1, static_cast<char>(code)) + car + payload.substr(1));
    }

    test::ConnectionSettings settings;
    Side sides[2];
};

TEST_F(RacingTwoClients, TheCarIDriveFollowsOnTheOtherClientWithinTheCorrection) {
    Open(sides[0], 1);
    Open(sides[1], 2);
    TRacing& anna = *sides[0].game;
    TRacing& bob = *sides[1].game;
    // Both saw the same start slots.
    for (std::int32_t seat = 1; seat <= 2; ++seat)
        EXPECT_EQ(anna.Engine->Racer(seat - 1)->StartSlot, bob.Engine->Racer(seat - 1)->StartSlot);
    // One start for both, on the first client's view of the server's clock.
    const std::string start = std::string(1, static_cast<char>(TRacing::StartCode)) + std::to_string(anna.GetTime()) + "\x01";
    anna.ReceiveGameMessage(start);
    bob.ReceiveGameMessage(start);
    windows.activate(anna.Form->Window());
    racetest::KeyboardDriver driver;
    TRacer& mine = *anna.Engine->Racer(0);
    TRacer& mirror = *bob.Engine->Racer(0);
    ASSERT_EQ(mine.CarKind(), TCarKind::Local);
    ASSERT_EQ(mirror.CarKind(), TCarKind::Remote);
    const TVector from = mine.Position();
    float worst = 0;
    for (int step = 0; step < 1500; ++step) {
        if (anna.Started) driver.Steer(*anna.Engine);
        Advance(20);
        if (!anna.Started || !bob.Started) continue;
        const TVector off = mine.Position() - mirror.Position();
        worst = std::max({worst, std::fabs(off.X), std::fabs(off.Y), std::fabs(off.Z)});
    }
    ASSERT_TRUE(anna.Started && bob.Started);
    EXPECT_GT(Distance3(mine.Position(), from), 50.0f) << "my car hardly moved";
    EXPECT_LT(worst, 15.0f);
    EXPECT_LT(Distance3(mine.Position(), mirror.Position()), 8.0f);
    // The states went out over my connection too.
    const auto states = std::count_if(sides[0].sent.begin(), sides[0].sent.end(),
                                      [](const std::string& p) { return static_cast<std::uint8_t>(p[0]) == TRacing::StateCode; });
    EXPECT_GT(states, 0);
    ASSERT_TRUE(test::PumpUntil([&] {
        Advance(100);
        for (const std::string& m : sides[0].server->Messages())
            if (m.size() > 2 && static_cast<std::uint8_t>(m[2]) == TRacing::StateCode) return true;
        return false;
    }));
}

}  // namespace

}  // namespace racing_two_clients_test
