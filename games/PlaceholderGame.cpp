/*
 * A game window with only a close button: that button or the table's close message leaves, and the
 * server hears it first unless previewing.
 */
#include "games/PlaceholderGame.h"

#include "gfx/Components.h"
#include "lobby/MessageFields.h"

TPlaceholderGame::TPlaceholderGame(const TGameParams& params) : TBaseGame(params) {}

TPlaceholderGame::~TPlaceholderGame() { FreeObject(CloseButton); }

void TPlaceholderGame::BuildGameScreen() {
    CloseButton = new TRollover(Screen, "Game" + std::to_string(GameNumber), "Close", "",
                                [this](TMyObject*) { LeaveGame(); }, GameNumber);
    CloseButton->Show();
}

void TPlaceholderGame::HandleNetMessage(std::string& payload) {
    if (TakeByte(payload) == 21) LeaveGame();
}

void TPlaceholderGame::LeaveGame() {
    // A preview sends nothing, but the base release runs either way.
    if (!IsPreview()) SendGame(std::string(1, '\x19'));
    TBaseGame::LeaveGame();
}
