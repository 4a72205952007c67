// PyramidsPlus' pack: the hall's frame, the solitaires' cards with the four suits' jokers and
// a back of its own (DemoGame14.cpp draws them).
#include "tools/demodata/DemoGames.h"

void DemoGame16(DemoGamePack& pack) {
    DemoHallFrame(pack);
    DemoSolitaireCards(pack, "back.r32", DemoRgb(150, 30, 40), DemoRgb(205, 80, 80), true);
}
