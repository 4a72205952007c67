#pragma once
#include <cstdint>

// A watched table: its player list, the table image into which the watching game's
// surfaces are shrunk, the menu and the end banner, either inside the hall or in a small
// window of its own. The hall makes and closes previews (TGames::ClosePreview); the
// watching game finds its preview by the local table number. Main thread only.

class TBaseGame;
class TForm;
class TGlide;
class TMygfx;
class TMyImage;
class TMyTimer;
class TMultilist;
class TPaint;
class TText;

class TGamePreview {
public:
    // Where the table image goes.
    TMygfx* Surface = nullptr;
    // The watching game, or none.
    TBaseGame* Game = nullptr;
    TMultilist* PlayerList = nullptr;
    // The local table number, 1-255.
    std::int32_t Table = 0;
    // The shrunk pictures of the game's surfaces, on a copy of the type's table picture.
    TMyImage* TableImage = nullptr;
    bool OwnWindow = false;
    // A preview in a window of its own: the window and its painter.
    TForm* Form = nullptr;
    TPaint* Painter = nullptr;
    TGlide* Menu = nullptr;
    // The backlog of the table's start is being replayed, or the preview waits for it.
    bool Replaying = false;
    TMyImage* EndBanner = nullptr;
    TText* EndText = nullptr;
    TMyTimer* EndTimer = nullptr;
};
