/*
 * Hands a payload to the server, then to the send listener, then to any offline runner. A watched
 * table sends nothing and returns false.
 */
#include "games/board/BoardSend.h"

#include "games/common/TestGameRunner.h"
#include "lobby/hall/BaseGame.h"

bool SendBoardMessage(TBaseGame& game, const std::string& payload,
                      const std::function<void(const std::string& payload)>& onSent, TTestGameRunner* runner) {
    if (game.IsPreview()) return false;
    game.SendGame(payload);
    if (onSent) onSent(payload);
    if (runner) runner->Receive(payload);
    return true;
}
