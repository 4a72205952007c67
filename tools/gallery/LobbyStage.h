#pragma once
// What the lobby's shots stand on: the fake web engine in use and a hall of every game type as
// the lobby's hall, the lobby's links kept; all put back as they were when the stage goes.
#include "games/GameRegistry.h"
#include "lobby/hall/Games.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/web/Browser.h"
#include "platform/FakeWebEngine.h"

#include <utility>

namespace gallery {

struct LobbyStage {
    LobbyStage() {
        SetWebEngine(&engine);
        RegisterGames(hall);
        savedHall = std::exchange(GameHall, &hall);
    }
    ~LobbyStage() {
        GameHall = savedHall;
        LobbyLinks = savedLinks;
        SetWebEngine(nullptr);
    }
    LobbyStage(const LobbyStage&) = delete;
    LobbyStage& operator=(const LobbyStage&) = delete;

    platform::FakeWebEngine engine;
    const TLobbyLinks savedLinks = LobbyLinks;
    TGames hall;
    TGames* savedHall = nullptr;
};

}  // namespace gallery
