#pragma once
// The whole catalogue of the lobby protocol; a module that speaks only one area includes that
// area's header alone.
#include "lobby/net/LobbyMessagesBase.h"
#include "lobby/net/LobbyMessagesChat.h"
#include "lobby/net/LobbyMessagesGames.h"
#include "lobby/net/LobbyMessagesLogon.h"
#include "lobby/net/LobbyMessagesTours.h"
#include "lobby/net/LobbyMessagesUpdates.h"
#include "lobby/net/LobbyMessagesUsers.h"
#include "lobby/net/LobbyMessagesWeb.h"
