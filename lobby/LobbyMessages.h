#pragma once
// The whole catalogue of the lobby protocol; a module that speaks only one area includes that
// area's header alone.
#include "lobby/LobbyMessagesBase.h"
#include "lobby/LobbyMessagesChat.h"
#include "lobby/LobbyMessagesGames.h"
#include "lobby/LobbyMessagesLogon.h"
#include "lobby/LobbyMessagesTours.h"
#include "lobby/LobbyMessagesUpdates.h"
#include "lobby/LobbyMessagesUsers.h"
#include "lobby/LobbyMessagesWeb.h"
