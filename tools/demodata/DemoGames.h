#pragma once
#include "tools/demodata/DemoPictures.h"
#include "tools/demodata/DemoSounds.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A file of a game pack taken as it stands (a text list, an ini file, a font file).
struct DemoFile {
    std::string entryName;
    std::vector<std::uint8_t> bytes;
};

// The demo pack of one game type, "Data" + number + ".pac". Entry names carry no game
// prefix: the client opens the pack with the prefix number + "_".
struct DemoGamePack {
    int number = 0;
    std::vector<DemoPicture> pictures;
    std::vector<DemoSound> sounds;
    std::vector<DemoFile> files;
    std::string FileName() const { return "Data" + std::to_string(number) + ".pac"; }
};

// Every game type's pack: what the game base classes load (the window's background
// "Screen", the close button, the game's message box) and then the game's own content.
std::vector<DemoGamePack> MakeDemoGamePacks();

// A game's own content, added to its pack after the common pictures (which it may
// replace by adding a picture of the same name). One function per game, in a file
// DemoGame<N>.cpp, named in the table of DemoGames.cpp.
using DemoGameContent = void (*)(DemoGamePack& pack);

// Quadrel's wells and panel, tiles, weight and explosion frames, status pictures, pause
// picture, level dialog, buttons and ready box.
void DemoGame1(DemoGamePack& pack);
// Puzzle's fields and panel, bubbles with their popping, blast and appearing frames, the
// launcher's positions, the line, the shot-clock, the pause picture, level dialog and buttons.
void DemoGame3(DemoGamePack& pack);
// Backgammon's board, checkers, dice, cube, buttons, double box and options panel.
void DemoGame2(DemoGamePack& pack);
// The racing game's files: the font of the names above the cars ("PlayerFont.glf"), the car
// and driver tables, the race's HUD (start lights, nitro charges, panel, bar, arrow) and the
// box its result is drawn in ("Result").
void DemoGame7(DemoGamePack& pack);
// Its tracks Harbour, Tropico and Canyon (DemoGame7Track.cpp), each with a road of its own:
// ground meshes, pictures and road maps, the tree, flag and nitro meshes and the track files.
void DemoGame7Track(DemoGamePack& pack);
// Its car "RovantCar" and driver (DemoGame7Car.cpp): the body, hood, wheel and flag meshes, the
// driver's two figures and eight frames, and the body's, wheel's and driver's pictures.
void DemoGame7Car(DemoGamePack& pack);
// The racing game's scenery (DemoGame7Scenery.cpp): "FXlist.txt" and "FX.ini" with "Dust" and
// "Nitro" and their sheets "DustFX" and "NitroFX"; for each sky "SkyHarbour", "SkyTropico" and
// "SkyCanyon" (a track's CUBEMAPS) its six faces name + "_RT" .. "_FR" and the six reflection
// faces name + "_RTr" .. "_FRr"; the still water's picture "Water".
void DemoGame7Scenery(DemoGamePack& pack);
// Ludo's board, pieces, turn markers, die, buttons, overlay and sounds.
void DemoGame6(DemoGamePack& pack);
// SuperLudo's board with its special squares, and what else it draws besides Ludo's.
void DemoGame12(DemoGamePack& pack);
// Yatzy's table, dice, roll indicator, turn bars and buttons.
void DemoGame4(DemoGamePack& pack);
// Painted's table, coloured dice, roll indicator, turn bars and buttons.
void DemoGame5(DemoGamePack& pack);
// TripleYatzy's table, dice, roll indicator, seat marker and buttons.
void DemoGame9(DemoGamePack& pack);
// Yamb's table, dice, roll indicator, seat marker, call marks and buttons.
void DemoGame10(DemoGamePack& pack);
// PowerYatzy's table, dice and power die, roll and power indicators, seat marker and buttons.
void DemoGame11(DemoGamePack& pack);
// RovantBingo's frame and board: cards, marks, reels, their symbols and blur, the pattern
// and the golden dot.
void DemoGame13(DemoGamePack& pack);
// The frame of the hall games 13 to 16 (DemoHallFrame.cpp): the window, the buttons, the
// message box, the top-3 box and the chat's pictures; a hall game's content adds its board.
void DemoHallFrame(DemoGamePack& pack);
// The frame's background in Pack (the last "screen.r32": it replaces the common one) when it
// is at least Width x Height; null when there is none that large.
DemoPicture* DemoHallScreen(DemoGamePack& pack, int width, int height);
// The window of the browser games 17 and 18 (DemoBrowserGame.cpp): the place of the game's
// web page under a title bar with the minimise and close buttons, and the close question's
// No button.
void DemoBrowserGame(DemoGamePack& pack);

// ---- What the newer dice games' packs draw alike (DemoGame5.cpp) ----

struct RenderedFont;
// The colours of a die: its edge, the top and bottom of its face, its pips; and the pips'
// radius (0: a thirteenth of the die, at least 2).
struct DemoDieLook {
    std::uint32_t edge, top, bottom, pip;
    int pipRadius = 0;
};
// The pips of Face (0..6) on a 3 x 3 grid, 0..2 each way.
const std::vector<std::pair<int, int>>& DemoDiePips(int face);
void DemoFill(DemoPicture& p, int x0, int y0, int x1, int y1, std::uint32_t colour);
// What Yatzy's and Painted's tables draw alike over their sheet's rows: the closing line at
// Bottom, the lines between the name, maximum and four seat columns from Top, and on the
// right the dice's tray and the chat's frame in Chat.
void DemoSheetColumns(DemoPicture& p, int left, int top, int bottom, int nameW, int maxW, int seatW,
                      std::uint32_t line, std::uint32_t chat);
// A W x H ring Thick pixels wide in Colour, open (transparent) inside.
DemoPicture DemoRing(const std::string& name, int w, int h, int thick, std::uint32_t colour);
// A game table's 800 x 600 "screen.r32": a felt of R, G, B, lighter at the top and darker
// at the bottom, in a gold rim.
DemoPicture DemoFeltTable(int r, int g, int b);
// A die of Size pixels showing Face (gold edged when highlighted); Blur smears the pips
// and the shift moves the die a little, for a rolling frame.
DemoPicture DemoDie(const std::string& name, int size, int face, const DemoDieLook& look, bool highlighted, int blur,
                    int shiftX, int shiftY);
// A face's roll sequence Base + "01" .. Base + Frames (two digits): other faces jolted,
// then the face plain.
void DemoAddRollingDie(std::vector<DemoPicture>& pictures, const std::string& base, int size, int face,
                       const DemoDieLook& look, int frames);
DemoPicture DemoDiceButton(const std::string& name, const std::string& word, const RenderedFont& font, bool hover,
                           int w, int h);
// The roll indicator's frame for Rolls made: "turn" + Rolls + 1.
DemoPicture DemoRollLamps(int rolls, const RenderedFont& font);
// An option's 20-pixel check box, gold rimmed (brighter when hovered), a green square inside
// when checked.
DemoPicture DemoCheckBox(const std::string& name, bool hover, bool checked);
// The gold look of a highlighted die.
DemoDieLook DemoGoldDie();
// Faces 1..Faces of a 64-pixel die: Base + face + "01".."08" roll in Look, Base + "0" + face
// is the face highlighted in Lit.
void DemoAddDice(std::vector<DemoPicture>& pictures, const std::string& base, int faces, const DemoDieLook& look,
                 const DemoDieLook& lit);
// The roll indicator, the game's Buttons (picture name and caption; a caption of two
// letters or fewer makes a small button), the symbol button and picker frame, the boxes'
// Ok and No, and the list arrows.
void DemoAddDiceControls(DemoGamePack& pack, const RenderedFont& word, const RenderedFont& small,
                         const std::vector<std::pair<std::string, std::string>>& buttons);
// ---- Ludo's board and pieces, which SuperLudo shares (DemoGame6.cpp) ----

// The 800 x 600 table with the 15 x 15 board of 32-pixel cells at 16,48: the yards, the
// ring (the start squares in their colours), the home columns and the middle. Mark draws
// what ring square N shows in its cell (column C, row R of the board).
using DemoLudoMark = void (*)(DemoPicture& p, int n, int c, int r);
DemoPicture DemoLudoTable(DemoLudoMark mark);
// A piece of colour 1..4, 84 pixels: look 1 rests, 2 and 3 pulse, 4 is a step of its walk.
DemoPicture DemoLudoPiece(const std::string& name, int colour, int look);
// The turn marker round a colour's yard.
DemoPicture DemoLudoMarker(const std::string& name, int colour);
// Each colour's pieces, Piece + colour + "0" + look, and its marker, Marker + colour.
void DemoLudoPieces(std::vector<DemoPicture>& pictures, const std::string& piece, const std::string& marker);
// The gold rim over the board's edge ("overlay").
DemoPicture DemoLudoOverlay();
// The automatic roll's box, checked and not, hovered and not ("autoon", "autoof").
void DemoLudoCheckBox(DemoGamePack& pack);
// A filled disc of Radius round Cx, Cy, cut at the picture's edges.
void DemoLudoDisc(DemoPicture& p, double cx, double cy, double radius, std::uint32_t colour);
// A star in the cell, in colour 1..4's shade (0: grey).
void DemoLudoStar(DemoPicture& p, int c, int r, int colour);
// The die's roll of each face: Base + face + "01".."08".
void DemoLudoDie(std::vector<DemoPicture>& pictures, const std::string& base);

// The card game's backs at eighteen angles, the faces of the four suits and the trick mark.
void DemoGame8Cards(DemoGamePack& pack);
// A flat card face of W x H with rounded corners: the value (1..13) of the suit (1 spades,
// 2 hearts, 3 clubs, 4 diamonds) as DemoGame8Cards draws its faces; value 0 is a joker, of
// the suit (its suit's joker) or of none (suit 0).
DemoPicture DemoCardFace(const std::string& name, int suit, int value, int w, int h);
// The solitaires' cards (DemoGame14.cpp): the 52 faces "1b_01" .. "4b_13" and the "Joker" at
// 68 x 92, the back under BackName in the colours given, and with SuitJokers the four suits'
// jokers; the board's felt with the places of the stock and the waste on the background.
void DemoSolitaireCards(DemoGamePack& pack, const std::string& backName, std::uint32_t backField,
                        std::uint32_t backLine, bool suitJokers);
// Zarvo's pack (DemoGame15.cpp): the hall's frame, the cards with their cells, the marks, the
// star and the spinners' blur.
void DemoGame15(DemoGamePack& pack);
// Pyramids' and PyramidsPlus' packs: the hall's frame and the cards.
void DemoGame14(DemoGamePack& pack);
void DemoGame16(DemoGamePack& pack);
// Spades' background, cloth, field, bid board, seat marker and buttons, with the card pictures.
void DemoGame8(DemoGamePack& pack);
