#pragma once
#include "core/MyIni.h"
#include "core/MyTimer.h"
#include "lobby/hall/BaseGame.h"
#include "lobby/hall/Games.h"
#include "tests/gfx/GfxTestSetup.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/support/ConnectionSettings.h"
#include "tests/support/LoopbackLobbyServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TClient;
class Tnet;

namespace test {

// Puts the timers on the drawing tests' virtual clock before the graphics fixture starts:
// other tests of this program leave the system clock behind.
struct GfxClockTimers {
    GfxClockTimers() { ResetMainTimer({&GfxClock(), false}); }
};

// A game of my own for the base classes' tests: it records what reaches it and can be
// told to leave from inside a call.
class TProbeGame : public TBaseGame {
public:
    explicit TProbeGame(const TGameParams& params) : TBaseGame(params), freedBefore_(Freed) { ++Made; }

    void BuildGameScreen() override {
        ++Built;
        if (LeaveWhileBuilding) LeaveGame();
    }
    void HandleNetMessage(std::string& payload) override {
        Received.push_back(payload);
        if (LeaveOnMessage) {
            LeaveGame();
            // Still whole: the release waits for the call to return.
            LeftWhileAlive = ReleaseRequested() && Screen != nullptr && Freed == freedBefore_;
        }
    }

    static inline int Made = 0;
    static inline int Freed = 0;
    int Built = 0;
    bool LeaveWhileBuilding = false;
    bool LeaveOnMessage = false;
    // Set by the last call that left inside HandleNetMessage.
    static inline bool LeftWhileAlive = false;
    std::vector<std::string> Received;

protected:
    ~TProbeGame() override { ++Freed; }

private:
    int freedBefore_;
};

// A seat that records the name changes it hears of.
class TProbePlayer : public TBasePlayer {
public:
    void NameChanged(const std::string& oldName, const std::string& newName) override {
        Changes.push_back(oldName + ">" + newName);
    }
    std::vector<std::string> Changes;
};

// Game packs for games 1..18 in a scratch program folder (a background "Screen", a close
// button, the game's message box), a layout and language file for the hall and the
// calendar, and a lobby window made first so that no game window is the main form.
class GameFixture : private GfxClockTimers, public HeadlessGfx {
protected:
    GameFixture();
    ~GameFixture() override;

    // DataN.pac in the program folder with the pictures the base classes load.
    void WriteGamePack(std::int32_t number, const std::vector<PackEntry>& extra = {});
    // The layout file is the base layout with these lines added (sections included).
    void UseLayout(const std::string& extraLines);
    // A type of the hall played by TProbeGame with TProbePlayer seats.
    TGame& ProbeType(std::int32_t number, std::int32_t minPlayers, std::int32_t maxPlayers);
    // Answers the next box shown on the painter (Ok, or Yes for a game's box), after
    // noting its text.
    void AnswerNextBox(TPaint* painter);

    // A lobby connection to a scripted server, handshake done; LobbyNet is it.
    void ConnectLobby();
    std::vector<std::string> ServerMessages() const;

    TForm* lobbyForm = nullptr;
    TPaint* lobbyPainter = nullptr;
    std::vector<std::string> boxTexts;
    std::unique_ptr<TGames> hall;
    std::unique_ptr<LoopbackLobbyServer> server;
    Tnet* net = nullptr;

private:
    std::unique_ptr<TInifile> layout_;
    std::unique_ptr<TInifile> language_;
    std::string baseLayout_;
    bool savedSound_ = false;
};

}  // namespace test
