#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture drawn by code for the demo data: 32-bit pixels (bytes blue, green, red,
// fourth byte; 0 transparent) and an optional alpha plane of levels 0..32.
struct DemoPicture {
    std::string entryName;  // "stdwindow.r32"
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> plane;
    std::vector<std::uint8_t> Body() const;  // the pixels, then the plane
};

std::vector<DemoPicture> DrawDemoPictures();

// 0x00RRGGBB from channels clamped to 0..255; black comes out as 0x010101, because pixel
// 0 is transparent.
std::uint32_t DemoRgb(int r, int g, int b);
// A framed panel with rounded corners and a vertical gradient; a masked one fades its
// outer ring through the plane.
DemoPicture DemoFramedPanel(const std::string& name, int w, int h, int radius, std::uint32_t border,
                            std::uint32_t fillTop, std::uint32_t fillBottom, bool masked);

struct RenderedFont;
// Writes Word into the picture at (X, Y), in Colour wherever the font has a glyph pixel;
// a negative X or Y centres it that way.
void DemoDrawWord(DemoPicture& p, const RenderedFont& font, const std::string& word, std::uint32_t colour, int x = -1,
                  int y = -1);

// Game N's picture (48 x 36): what the game is played with, on a framed tile.
DemoPicture DemoGameIcon(int n, std::uint32_t border, std::uint32_t top, std::uint32_t bottom, const std::string& name);

// The pictures of one group of controls, appended to Pictures.
void AddListPictures(std::vector<DemoPicture>& pictures);
void AddMessageBoxPictures(std::vector<DemoPicture>& pictures);
void AddTabPictures(std::vector<DemoPicture>& pictures);
void AddChatPictures(std::vector<DemoPicture>& pictures);
void AddGlidePictures(std::vector<DemoPicture>& pictures);
void AddSymbolPictures(std::vector<DemoPicture>& pictures);
void AddUserPictures(std::vector<DemoPicture>& pictures);
void AddLogonPictures(std::vector<DemoPicture>& pictures);
void AddLobbyPictures(std::vector<DemoPicture>& pictures);
void AddCalendarPictures(std::vector<DemoPicture>& pictures);
void AddWebPictures(std::vector<DemoPicture>& pictures);
void AddDialogPictures(std::vector<DemoPicture>& pictures);
void AddHallPictures(std::vector<DemoPicture>& pictures);
void AddUpdatePictures(std::vector<DemoPicture>& pictures);
