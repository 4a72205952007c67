#pragma once
#include "lobby/BaseGame.h"

#include <string>

class TRollover;

// The stand-in of a game type whose game is not written yet: its window shows the type's
// background and a close button, and it leaves the table cleanly. Its table is real to
// the server, so leaving says so; the game's own messages are dropped, only the table's
// close ends it.
class TPlaceholderGame : public TBaseGame {
public:
    explicit TPlaceholderGame(const TGameParams& params);

    // The close button: layout [Game<N>] N_Close, pictures N_Closeon and N_Closeof.
    void BuildGameScreen() override;
    // 21 (the table was closed) leaves; everything else is dropped.
    void HandleNetMessage(std::string& payload) override;
    // 25 to the server unless watching, then the base's release.
    void LeaveGame() override;

    TRollover* CloseButton = nullptr;

protected:
    ~TPlaceholderGame() override;
};
