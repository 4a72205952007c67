// Pyramids' pack and the cards both solitaires draw alike: the hall's frame, the 52 faces and
// the jokers at 68 x 92, a back, and the board's felt on the frame's field with the places of
// the stock and the waste marked. The places follow games/cards/PyramidsModel.h.
#include "tools/demodata/DemoGames.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr int kW = 68, kH = 92, kCorner = 6;
// The frame's field (DemoHallFrame.cpp) and the places under the board.
constexpr int kFieldLeft = 11, kFieldTop = 147, kFieldRight = 701, kFieldBottom = 689;
constexpr int kStockLeft = 253, kStockRight = 585, kPlaceTop = 524, kWasteLeft = 607;

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The back: a white rim round a field with a diagonal lattice and a ring in the middle.
DemoPicture back(const std::string& name, std::uint32_t field, std::uint32_t line) {
    DemoPicture p = DemoCardFace(name, 1, 1, kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint32_t& px = p.pixels[std::size_t(y) * kW + x];
            if (!px) continue;
            if (x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2) {
                px = DemoRgb(150, 150, 150);
            } else if (x < 5 || y < 5 || x >= kW - 5 || y >= kH - 5) {
                px = DemoRgb(248, 246, 240);
            } else {
                const double dx = x + 0.5 - kW / 2.0, dy = y + 0.5 - kH / 2.0, ring = std::sqrt(dx * dx + dy * dy);
                const bool lattice = (x + y) % 8 < 2 || (x - y + 800) % 8 < 2;
                px = ring > 13 && ring < 16 ? DemoRgb(240, 205, 100) : lattice ? line : field;
            }
        }
    return p;
}

// An outline of a card's place with rounded corners.
void placeOutline(DemoPicture& p, int left, int top, int right, int bottom, std::uint32_t colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double cx = std::clamp(x + 0.5, double(left + kCorner), double(right - kCorner));
            const double cy = std::clamp(y + 0.5, double(top + kCorner), double(bottom - kCorner));
            const double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy));
            if (d <= kCorner && d > kCorner - 2) p.pixels[std::size_t(y) * p.width + x] = colour;
        }
}

// The felt on the frame's field, the stock's and the waste's places outlined.
void felt(DemoGamePack& pack) {
    DemoPicture* screen = DemoHallScreen(pack, kFieldRight, kFieldBottom);
    if (!screen) return;
    DemoPicture& p = *screen;
    for (int y = kFieldTop; y < kFieldBottom; ++y)
        for (int x = kFieldLeft; x < kFieldRight; ++x) {
            const double dx = (x - 356.0) / 420, dy = (y - 400.0) / 360;
            const int shade = static_cast<int>(24 * (1 - std::min(1.0, dx * dx + dy * dy)));
            const int grain = ((x * 7 + y * 13) % 5) - 2;
            p.pixels[std::size_t(y) * p.width + x] = DemoRgb(18 + shade / 2 + grain, 86 + shade + grain, 52 + shade / 2 + grain);
        }
    const std::uint32_t line = DemoRgb(70, 140, 96);
    placeOutline(p, kStockLeft - 4, kPlaceTop - 4, kStockRight + 4, kPlaceTop + kH + 4, line);
    placeOutline(p, kWasteLeft - 4, kPlaceTop - 4, kWasteLeft + kW + 4, kPlaceTop + kH + 4, line);
}

}  // namespace

void DemoSolitaireCards(DemoGamePack& pack, const std::string& backName, std::uint32_t backField,
                        std::uint32_t backLine, bool suitJokers) {
    for (int suit = 1; suit <= 4; ++suit)
        for (int value = 1; value <= 13; ++value)
            pack.pictures.push_back(
                DemoCardFace(std::to_string(suit) + "b_" + twoDigits(value) + ".r32", suit, value, kW, kH));
    pack.pictures.push_back(DemoCardFace("joker.r32", 0, 0, kW, kH));
    if (suitJokers) {
        const char* const names[] = {"jokerspades.r32", "jokerhearts.r32", "jokerclubs.r32", "jokerdiamonds.r32"};
        for (int suit = 1; suit <= 4; ++suit) pack.pictures.push_back(DemoCardFace(names[suit - 1], suit, 0, kW, kH));
    }
    pack.pictures.push_back(back(backName, backField, backLine));
    felt(pack);
}

void DemoGame14(DemoGamePack& pack) {
    DemoHallFrame(pack);
    DemoSolitaireCards(pack, "back_01.r32", DemoRgb(30, 60, 150), DemoRgb(80, 120, 210), false);
}
