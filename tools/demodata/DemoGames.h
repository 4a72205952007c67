#pragma once
#include "tools/demodata/DemoPictures.h"
#include "tools/demodata/DemoSounds.h"

#include <string>
#include <vector>

// The demo pack of one game type, "Data" + number + ".pac". Entry names carry no game
// prefix: the client opens the pack with the prefix number + "_".
struct DemoGamePack {
    int number = 0;
    std::vector<DemoPicture> pictures;
    std::vector<DemoSound> sounds;
    std::string FileName() const { return "Data" + std::to_string(number) + ".pac"; }
};

// Every game type's pack: what the game base classes load (the window's background
// "Screen", the close button, the game's message box) and then the game's own content.
std::vector<DemoGamePack> MakeDemoGamePacks();

// A game's own content, added to its pack after the common pictures (which it may
// replace by adding a picture of the same name). One function per game, in a file
// DemoGame<N>.cpp, named in the table of DemoGames.cpp.
using DemoGameContent = void (*)(DemoGamePack& pack);

// Yatzy's table, dice, roll indicator, turn bars and buttons.
void DemoGame4(DemoGamePack& pack);
