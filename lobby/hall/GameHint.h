#pragma once
#include "gfx/MyGfx.h"

#include <cstdint>

// The lobby's reminder of my running game: the picture "GameHint" over the chat view with
// the game's icon and name; a click brings the game's window to the front. It goes with the
// game. Main thread only.

class TBaseGame;
class TText;

class TGameHint : public TMyImage {
public:
    // On Painter, centred over ChatView (the painter when none) and 10 pixels below its top.
    static TGameHint* Create(TMygfx* painter, TMygfx* chatView, TBaseGame& game);

    TBaseGame* Game() const { return game_; }
    // Brings the game's window to the front and activates it.
    void BringGameToFront();

protected:
    TGameHint(TMygfx* parent, BitmapRef bitmap, TBaseGame& game);
    ~TGameHint() override;

private:
    TBaseGame* game_;
    TMyImage* icon_ = nullptr;
    TText* nameText_ = nullptr;
};
