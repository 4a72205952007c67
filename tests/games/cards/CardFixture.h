#pragma once
#include "lobby/hall/BaseGame.h"
#include "tests/gfx/HeadlessGfx.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Pixel values of the card pack built by CardPackGfx: every picture is one colour that
// says which it is, so a rotated or shrunk frame still shows where it came from.
constexpr std::uint32_t BackPixel(int angleIndex) { return 0x00100000u + std::uint32_t(angleIndex) + 1; }
constexpr std::uint32_t FacePixel(int suit, int value) { return 0x00200000u + std::uint32_t(suit) * 0x100 + std::uint32_t(value); }
constexpr std::uint32_t kMarkPixel = 0x00FF00FFu;

// A card game with nothing of its own: its screen is where the cards go, and a table
// number above 0 makes it a watched table (with no preview, so never shown live).
class TCardTestGame : public TBaseGame {
public:
    explicit TCardTestGame(std::int32_t table);
    void BuildGameScreen() override {}
    void HandleNetMessage(std::string&) override {}

protected:
    ~TCardTestGame() override = default;
};

// The headless graphics layer with a card pack of game 8 in the scratch folder: Backs
// back pictures of Size x Size, thirteen faces a suit and the trick mark, each with a full
// alpha plane. The card lists and the pack are freed at the end.
class CardPackGfx : public HeadlessGfx {
protected:
    ~CardPackGfx() override;

    void OpenCardPack(int backs, int size, int facesPerSuit = 13);
    void CloseCardPack();
    // The cache pack "Data8Card.pac" in the program folder.
    std::string CachePath() const { return AppFolder + "Data8Card.pac"; }
    // Closes the cache pack as the program's end would (saving what is pending).
    void CloseCache();
    // A card game on the pack, its window shown at (100, 50); freed at the end.
    TBaseGame* OpenGame(std::int32_t table = 0);

private:
    std::string cardPack_;
    std::vector<TBaseGame*> games_;
};

}  // namespace test
