/*
 * Builds a game 8 card pack in the scratch folder, opens test games on it and tears everything
 * down. OpenCardPack writes the backs, four suits of faces, the trick mark and a screen picture,
 * each one solid colour with its plane, then opens the pack under the name "8". OpenGame points
 * the program folder at scratch so the game finds that pack. The destructor frees the games first,
 * then the card lists, the cache pack and last the card pack.
 */
#include "tests/games/cards/CardFixture.h"

#include "core/MyPack.h"
#include "core/MyStrings.h"
#include "games/cards/CardTypes.h"
#include "gfx/Form.h"

namespace test {

namespace {
// Each pixel becomes four bytes, low byte first, and a plane byte of 32 per pixel follows all the
// colours, so a 2 x 2 body is 16 colour bytes then 4 plane bytes.
Bytes solidBody(int w, int h, std::uint32_t pixel) {
    Bytes body;
    for (int i = 0; i < w * h; ++i)
        for (int b = 0; b < 4; ++b) body.push_back(static_cast<std::uint8_t>(pixel >> (8 * b)));
    body.insert(body.end(), std::size_t(w) * h, 32);
    return body;
}
// Zero-pads to two digits: 7 gives "07", 12 stays "12".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

TCardTestGame::TCardTestGame(std::int32_t table)
    : TBaseGame([table] {
          TGameParams p;
          p.GameNumber = 8;
          p.Players = 4;
          p.PlayerNo = 1;
          p.Table = table;
          return p;
      }()) {}

CardPackGfx::~CardPackGfx() {
    for (TBaseGame* game : games_) FreeObject(game);
    SetExeFolder("");
    FreeCardList();
    CloseCache();
    CloseCardPack();
}

void CardPackGfx::CloseCardPack() {
    // Clearing the path makes a second call do nothing, as when the destructor runs after a test
    // already closed the pack.
    if (!cardPack_.empty()) Mypacks().Close(cardPack_);
    cardPack_.clear();
}

void CardPackGfx::OpenCardPack(int backs, int size, int facesPerSuit) {
    PackBuilder pack;
    const auto u16 = static_cast<std::uint16_t>(size);
    for (int i = 0; i < backs; ++i)
        pack.Graphic("Back_" + twoDigits(i + 1) + ".r32", u16, u16, solidBody(size, size, BackPixel(i)));
    for (int suit = 1; suit <= 4; ++suit)
        for (int v = 1; v <= facesPerSuit; ++v)
            pack.Graphic(std::to_string(suit) + "b_" + twoDigits(v) + ".r32", u16, u16,
                         solidBody(size, size, FacePixel(suit, v)));
    pack.Graphic("Overtrick.r32", 10, 10, solidBody(10, 10, kMarkPixel));
    pack.Graphic("Screen.r32", 400, 300, solidBody(400, 300, 0x00204020));
    cardPack_ = scratch / "Data8.pac";
    WriteFile(cardPack_, pack.File());
    Mypacks().Open(cardPack_, "8");
}

TBaseGame* CardPackGfx::OpenGame(std::int32_t table) {
    // The game opens its pack by name from the program folder.
    SetExeFolder(scratch.Path());
    auto* game = new TCardTestGame(table);
    games_.push_back(game);
    game->Form->SetBounds(100, 50, 400, 300);
    game->Form->Show();
    game->Screen->Show();
    return game;
}

void CardPackGfx::CloseCache() {
    for (std::int32_t i = 0; i < Mypacks().PackCount(); ++i)
        if (Mypacks().PackAt(i).GetPath() == CachePath()) {
            Mypacks().Close(CachePath());
            return;
        }
}

}  // namespace test
